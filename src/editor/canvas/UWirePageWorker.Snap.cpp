// The page worker's side of snap alignment: the picture of the active group that the
// candidates are found in, and the alignment lines.
#include "editor/canvas/UWirePageWorker.h"

#include <cmath>

#include "components/model/UWireGroup.h"

// Builds the picture once and then returns the kept one, so a drag does not walk all components at
// every mouse move. The kept picture does not follow later changes: it has to be emptied when the
// selection, the components or the guides change. The returned reference points into it.
const TSnapScene& TWirePageWorker::SnapScene()
{
    if (FSnapScene)
        return *FSnapScene;
    TSnapScene s;
    TWireGroup* g = FActiveGroup;
    // Children with relative coordinates align within the group's size, the others within the
    // page.
    const bool relative = g && g->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmRelative;
    s.Page = GetContentSize();
    s.Container = relative ? QSizeF(g->Width(), g->Height()) : s.Page;
    const TWirePlatform p = FProjectParams.WirePlatform;
    s.AllowCentre = relative || p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad
        || p == TWirePlatform::WtWeb || p == TWirePlatform::WtDesktop;
    s.Tolerance = float(FSnapAlignTolerance);
    s.Margin = float(FSnapAlignMargin);
    s.Guides = FGuideLineList;
    if (g) {
        // Rounded to whole units; under the default rounding mode halves go to the even number, so
        // 10.5 becomes 10 and 11.5 becomes 12.
        s.Offset = QPoint(int(std::nearbyint(g->PosOffset().x())), int(std::nearbyint(g->PosOffset().y())));
        const TWireComList& items = g->Items();
        s.HasComponents = !items.isEmpty();
        // Tells whether the last component in the list is itself a candidate. The first operand
        // keeps last() from being called on an empty list.
        s.LastIsItem = s.HasComponents && !items.last()->IsSelected();
        s.Items.reserve(size_t(items.size()));
        for (TWireComponent* c : items) {
            // The selected components are the ones being moved or sized; left in, they would align
            // with themselves.
            if (c->IsSelected())
                continue;
            TSnapItem it{c->X(), c->Y(), c->Width(), c->Height()};
            if (c->IsSnapAlignInnerRect()) {
                const QRectF I = c->GetSnapAlignInnerRect();
                it.HasInner = true;
                // The inner rectangle is stored as four edges, unlike the outer one with its width
                // and height. QRectF's right() is left plus width, so no unit is lost.
                it.InnerLeft = float(I.left());
                it.InnerTop = float(I.top());
                it.InnerRight = float(I.right());
                it.InnerBottom = float(I.bottom());
            }
            s.Items.push_back(it);
        }
    }
    FSnapScene = std::move(s);
    return *FSnapScene;
}

// The result goes into FSnapAlignList, which IsSnapAlignHori and ShowSnapAlignLines read, so this
// has to run before them.
void TWirePageWorker::ComputeSnapMoveCandidates(const QRectF& ARect)
{
    SnapMoveCandidates(SnapScene(), ARect, FSnapAlignList);
}

// Fills the same list as the move does, so the lines follow whichever of the two ran last.
void TWirePageWorker::ComputeSnapSizeCandidates(const QRectF& ARect, int AFlags, const QPointF& AEdge,
                                                const TSizingEdges& AEdges)
{
    SnapSizeCandidates(SnapScene(), ARect, AFlags, float(AEdge.x()), float(AEdge.y()), AEdges, FSnapAlignList);
}

bool TWirePageWorker::IsSnapAlignHori() const
{
    return std::any_of(FSnapAlignList.begin(), FSnapAlignList.end(),
                       [](const TSnapAlignRec& r) { return IsHoriSnapAlign(r.Align); });
}

// Draws what the last candidate search left in the list. It does not call HideAll, which is left
// to HideSnapAlignlines. Outside relative groups the extent starts at minus the frame padding,
// because the content begins inside the shell: with paddings of 20 and 60 it starts at (-20, -60).
void TWirePageWorker::ShowSnapAlignLines(bool ASizing)
{
    if (!FSnapAlignLines || !FActiveGroup)
        return;
    // With relative children the lines span the group, else the whole worker.
    if (FActiveGroup->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmRelative)
        FSnapAlignLines->SetExtent(FActiveGroup->PosOffset(), QSizeF(FActiveGroup->Width(), FActiveGroup->Height()));
    else
        FSnapAlignLines->SetExtent(QPointF(-ShellFramePadding().Left, -ShellFramePadding().Top), FSize);
    using L = TWireSnapAlignLines;
    for (const TSnapAlignRec& r : FSnapAlignList) {
        if (!r.IsShowLine)
            continue;
        // While sizing, only AlLeft and AlTop records get a line; the continue keeps the others
        // from reaching the switch below.
        if (ASizing) {
            if (r.Align == TSnapAlign::AlLeft)
                FSnapAlignLines->Place(L::Left, float(r.Value));
            else if (r.Align == TSnapAlign::AlTop)
                FSnapAlignLines->Place(L::Top, float(r.Value));
            continue;
        }
        switch (r.Align) {
        case TSnapAlign::AlLeft: FSnapAlignLines->Place(L::Left, float(r.Value)); break;
        case TSnapAlign::AlRight: FSnapAlignLines->Place(L::Right, float(r.Value)); break;
        case TSnapAlign::AlCenter: FSnapAlignLines->Place(L::Center, float(r.Value)); break;
        case TSnapAlign::AlTop: FSnapAlignLines->Place(L::Top, float(r.Value)); break;
        case TSnapAlign::AlBottom: FSnapAlignLines->Place(L::Bottom, float(r.Value)); break;
        case TSnapAlign::AlMiddle: FSnapAlignLines->Place(L::Middle, float(r.Value)); break;
        }
    }
}

void TWirePageWorker::HideSnapAlignlines()
{
    if (FSnapAlignLines)
        FSnapAlignLines->HideAll();
}

void TWirePageWorker::ApplySnapAlignLinesColor()
{
    if (FSnapAlignLines && FParams)
        FSnapAlignLines->SetColor(FParams->SnapLineColor());
}
