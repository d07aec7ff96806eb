// Group editing: the arrange commands over the selection, the rectangles a group reports,
// its size limits from its children, and group editing mode.
#include <algorithm>
#include <cmath>

#include "Tavren/Tavren.Error.h"
#include "components/model/UEditSession.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {

// Rounds to a whole number in the current rounding mode, which by default sends ties to the even
// neighbour: 60.5 gives 60 and 61.5 gives 62.
float NearestFloat(double v)
{
    return float(std::nearbyint(v));
}

// One side of a component before and after an arrange command.
struct TSideValue {
    TWireComponent* Com;
    // Property name, here "X", "Y", "Width" or "Height". Old is used by the undo step alone; the
    // path without a session reads only Name and New.
    QString Name;
    float Old;
    float New;
};

// The sides as one property step through the page's edit session, whose redo sets them;
// off an editing canvas (no history) they are set as they are.
void SetSides(TWireGroup* AGroup, const std::vector<TSideValue>& AValues)
{
    auto cmd = std::make_unique<TPropertyCmd>();
    for (const TSideValue& v : AValues)
        cmd->AddPropValue(v.Com, v.Name, v.Old, v.New, false, false);
    if (auto session = EditSessionOf(AGroup)) {
        session->Push(std::move(cmd));
        // Returning here keeps the loop below from setting the sides a second time.
        return;
    }
    for (const TSideValue& v : AValues) {
        v.Com->SetComponentPropValue(v.Name, v.New);
        // Without a step nothing else in this function announces the new bounds, so each component
        // sends the message itself, once per side set.
        v.Com->DispatchEvent(std::make_unique<TWireComBoundsChangeMessage>());
    }
}

} // namespace

// The plain frame from position and size in the parent's coordinates; no rotation angle enters
// into it.
QRectF TWireGroup::GetRotationRect(const TWireComponent* ACom)
{
    return QRectF(QPointF(ACom->X(), ACom->Y()), QPointF(ACom->X() + ACom->Width(), ACom->Y() + ACom->Height()));
}

// Bounding box of the frames of AComs. For frames from (10, 10) to (30, 30) and from (50, 5) to
// (60, 15) it runs from (10, 5) to (60, 30).
QRectF TWireGroup::GetAvailableComsRect(const TWireComList& AComs) const
{
    if (AComs.isEmpty()) {
        // An auto-sizing group that may be empty still reports an area: FEmptyPos, which the
        // delete methods store before the children go, with FEmptySize. Other groups give a null
        // rectangle.
        if (FIsChildrenLayoutAutoSize && FIsAllowEmpty)
            return QRectF(FEmptyPos, FEmptySize);
        return QRectF();
    }
    // Starting from the first frame, not from zeros, keeps the origin out of the box. The sides
    // are compared by hand because QRectF::united passes over a null rectangle, which would lose a
    // component of zero size.
    QRectF r = GetRotationRect(AComs.first());
    double l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    for (TWireComponent* c : AComs) {
        const QRectF cr = GetRotationRect(c);
        l = std::min(l, cr.left());
        t = std::min(t, cr.top());
        rr = std::max(rr, cr.right());
        b = std::max(b, cr.bottom());
    }
    return QRectF(QPointF(l, t), QPointF(rr, b));
}

// Computes one target for the whole selection, then moves each component along a single axis. The
// equal-space modes go to SetComsEqualSpace, which makes its own step and leaves a selection of
// two as it is.
void TWireGroup::ChangeComsAlignment(TComsAlignment AMode)
{
    if (FSelItems.size() < 2)
        return;
    std::vector<TSideValue> sides;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (TWireComponent* c : FSelItems) {
        left = std::min(left, c->X());
        top = std::min(top, c->Y());
        right = std::max(right, c->X() + c->Width());
        bottom = std::max(bottom, c->Y() + c->Height());
    }
    const QRectF r = GetAvailableComsRect(FSelItems);
    // The centre and each half size are rounded separately, so the offset between them is whole. A
    // selection from 10 with width 101 has its centre at 60.5, taken as 60; a component 25 wide
    // has half 12.5, taken as 12, and lands at 48.
    const float cx = NearestFloat(r.width() / 2 + r.left());
    const float cy = NearestFloat(r.height() / 2 + r.top());
    if (AMode == TComsAlignment::CaEqualSpaceHori || AMode == TComsAlignment::CaEqualSpaceVert) {
        SetComsEqualSpace(AMode);
    } else {
        for (TWireComponent* c : FSelItems) {
            const bool horizontal = AMode == TComsAlignment::CaLeft || AMode == TComsAlignment::CaCenter
                || AMode == TComsAlignment::CaRight;
            const float old = horizontal ? c->X() : c->Y();
            float v = old;
            switch (AMode) {
            case TComsAlignment::CaLeft: v = left; break;
            case TComsAlignment::CaCenter: v = cx - NearestFloat(c->Width() / 2.0); break;
            case TComsAlignment::CaRight: v = right - c->Width(); break;
            case TComsAlignment::CaTop: v = top; break;
            case TComsAlignment::CaMiddle: v = cy - NearestFloat(c->Height() / 2.0); break;
            case TComsAlignment::CaBottom: v = bottom - c->Height(); break;
            default: break;
            }
            sides.push_back({c, horizontal ? QStringLiteral("X") : QStringLiteral("Y"), old, v});
        }
        // All sides go in one call, so one undo takes back the whole alignment.
        SetSides(this, sides);
    }
    if (IWorkerEditor* e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
        e->UpdateSelection(true);
    ContentChanged(TPageContentChangedType::CcComProperyChanged);
}

// Spreads the selection so that the gaps between neighbours are equal. With widths 10, 20, 10 at X
// 0, 15, 70 the free space is 70 - 10 - 20 = 40, the gap 20, and the middle one moves to 30.
void TWireGroup::SetComsEqualSpace(TComsAlignment AMode)
{
    if (FSelItems.size() < 3)
        return;
    if (AMode != TComsAlignment::CaEqualSpaceHori && AMode != TComsAlignment::CaEqualSpaceVert)
        throw Exception(QStringLiteral("Invalid params."));
    const bool hori = AMode == TComsAlignment::CaEqualSpaceHori;
    struct TCenterRec {
        TWireComponent* Com;
        float Pos;
    };
    std::vector<TCenterRec> list;
    float sum = 0;
    auto size = [hori](TWireComponent* c) { return hori ? c->Width() : c->Height(); };
    auto pos = [hori](TWireComponent* c) { return hori ? c->X() : c->Y(); };
    for (TWireComponent* c : FSelItems) {
        list.push_back({c, pos(c)});
        sum += size(c);
    }
    // Sorted by the left or top edge, so the last is the one that starts furthest along, not
    // necessarily the one that ends there. The stable sort keeps components at the same position
    // in selection order.
    std::stable_sort(list.begin(), list.end(), [](const TCenterRec& a, const TCenterRec& b) { return a.Pos < b.Pos; });
    TWireComponent* first = list.front().Com;
    TWireComponent* last = list.back().Com;
    const float inner = sum - (size(last) + size(first));
    // The gap is rounded, and what rounding leaves over falls into the last gap: 41 free over two
    // gaps gives 20 and then 21. Where the sizes exceed the span the gap is negative and the
    // components overlap evenly.
    const float gap = NearestFloat((pos(last) - (pos(first) + size(first)) - inner) / double(list.size() - 1));
    const QString prop = hori ? QStringLiteral("X") : QStringLiteral("Y");
    // The outer two stay; each one between follows the one before it by the gap.
    std::vector<TSideValue> sides{{first, prop, pos(first), pos(first)}, {last, prop, pos(last), pos(last)}};
    float end = pos(first) + size(first);
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        TWireComponent* c = list[i].Com;
        const float v = end + gap;
        sides.push_back({c, prop, pos(c), v});
        end = v + size(c);
    }
    SetSides(this, sides);
}

// Finds one size v for the whole selection and sets it on every component in a single step. AValue
// counts only in the two by-value modes.
void TWireGroup::ChangeComsSize(TComsSizeMode AMode, float AValue)
{
    if (FSelItems.isEmpty())
        return;
    const bool hori = AMode == TComsSizeMode::CsShrikToSmallestHori || AMode == TComsSizeMode::CsGrowToLargestHori
        || AMode == TComsSizeMode::CsByValueHori;
    auto size = [hori](TWireComponent* c) { return hori ? c->Width() : c->Height(); };
    float v = 0;
    switch (AMode) {
    case TComsSizeMode::CsShrikToSmallestHori:
    case TComsSizeMode::CsShrikToSmallestVert:
        // The selection is not empty at this point, which dereferencing the iterator depends on.
        v = size(*std::min_element(FSelItems.begin(), FSelItems.end(),
                                   [&](TWireComponent* a, TWireComponent* b) { return size(a) < size(b); }));
        break;
    case TComsSizeMode::CsGrowToLargestHori:
    case TComsSizeMode::CsGrowToLargestVert:
        v = size(*std::max_element(FSelItems.begin(), FSelItems.end(),
                                   [&](TWireComponent* a, TWireComponent* b) { return size(a) < size(b); }));
        break;
    case TComsSizeMode::CsByValueHori:
    case TComsSizeMode::CsByValueVert: {
        if (AValue <= 0)
            return;
        IPageWorkerCanvas* canvas = Canvas();
        const QRectF area = canvas ? canvas->GetComsAvailablePositionArea() : QRectF();
        // The component that starts furthest along meets the edge of the area first, so it alone
        // limits the size for all. With the edge at 1000, that component at 900 and 200 asked for,
        // every component gets 100.
        TWireComponent* m = FSelItems.first();
        for (TWireComponent* c : FSelItems)
            if ((hori ? c->X() : c->Y()) > (hori ? m->X() : m->Y()))
                m = c;
        v = AValue;
        const double edge = hori ? area.right() : area.bottom();
        const float mp = hori ? m->X() : m->Y();
        // The canvas test matters: without one the area is empty and its edge of 0 would limit
        // every value.
        if (canvas && edge < AValue + mp)
            v = float(edge - mp);
        break;
    }
    }
    std::vector<TSideValue> sides;
    for (TWireComponent* c : FSelItems) {
        // Such a component gets v for both width and height, whichever direction the mode names.
        const bool both = c->IsProportionAlways();
        if (hori || both)
            sides.push_back({c, QStringLiteral("Width"), c->Width(), v});
        if (!hori || both)
            sides.push_back({c, QStringLiteral("Height"), c->Height(), v});
    }
    SetSides(this, sides);
    if (IWorkerEditor* e = PageLayer() ? PageLayer()->GetWorkerEditor() : nullptr)
        e->UpdateSelection(true);
    ContentChanged(TPageContentChangedType::CcComProperyChanged);
}

// Bounds in scene coordinates. Each child's local rectangle is mapped through its own transform,
// unlike in GetAvailableComsRect. An empty group that may be empty answers with the root's area,
// any other empty group with a null rectangle.
QRectF TWireGroup::GetContentAbsoluteBounds()
{
    if (FItems.isEmpty() && FIsAllowEmpty) {
        TWireGroup* root = RootGroup();
        return root->mapRectToScene(root->LocalRect());
    }
    // A true union of the children (the children may all lie left of or above 0).
    QRectF r;
    for (TWireComponent* c : FItems)
        r = r.isNull() ? c->mapRectToScene(c->LocalRect()) : r.united(c->mapRectToScene(c->LocalRect()));
    return r;
}

// With relative child coordinates the editing area is the group itself; otherwise it is the whole
// root group.
QRectF TWireGroup::GetEditingRect()
{
    if (FChildrenCoordinateMode == TGroupChildCoordinateMode::cmRelative)
        return mapRectToScene(LocalRect());
    TWireGroup* root = RootGroup();
    return root->mapRectToScene(root->LocalRect());
}

// SetWidth and SetHeight come here once the new size is in place. During editing the children keep
// their bounds.
void TWireGroup::AdjustChildrenBounds()
{
    if (IsEditing() || !FIsChildrenLayoutAutoSize)
        return;
    IPageWorkerCanvas* canvas = Canvas();
    if (!canvas)
        return;
    for (TWireComponent* c : FItems)
        canvas->AdjustComBound(c, this);
}

void TWireGroup::SetWidth(float AValue)
{
    const float old = Width();
    TWireComponent::SetWidth(AValue);
    // Compares against the width read back, not AValue, so a call that leaves the width unchanged
    // does not touch the children. Nor are they touched while IsCreateRuning() holds.
    if (old != Width() && FIsAllowChildChangeByResize && !IsCreateRuning())
        AdjustChildrenBounds();
}

void TWireGroup::SetHeight(float AValue)
{
    const float old = Height();
    TWireComponent::SetHeight(AValue);
    // A resize that changes both sides adjusts the children twice, once from each setter.
    if (old != Height() && FIsAllowChildChangeByResize && !IsCreateRuning())
        AdjustChildrenBounds();
}

// Derives the size modes and the minimum size from the children; CreationWalk calls it after each
// child it reads into a group other than the root. Take a fixed child of 80 by 30 and one
// resizable only horizontally, minimum 20 by 10, now 100 by 40: the group gets SmHori and a
// minimum of 80 by 40.
void TWireGroup::ConfirmSizeModeAndMinSize()
{
    if (!FIsChildrenLayoutAutoSize)
        return;
    const bool adopt = TypeID() != QLatin1String("Master") && !dynamic_cast<ICompositeCom*>(this);
    TComSizeModes modes;
    double minW = 0, minH = 0;
    for (TWireComponent* c : FItems) {
        const TComSizeModes m = c->SizeModes();
        const QSizeF cm = c->GetMinSize();
        const bool h = m.testFlag(TDirection::SmHori), v = m.testFlag(TDirection::SmVert);
        // In a direction a child cannot be resized in, its present size counts towards the
        // minimum; in one it can, only its own minimum does.
        if (!h && !v) {
            minW = std::max(minW, double(c->Width()));
            minH = std::max(minH, double(c->Height()));
        } else if (h && !v) {
            minW = std::max(minW, cm.width());
            minH = std::max(minH, std::max(cm.height(), double(c->Height())));
            // Modes are added up: one child resizable in a direction is enough for the group to be
            // so too.
            modes |= TDirection::SmHori;
        } else if (v && !h) {
            minW = std::max(minW, std::max(cm.width(), double(c->Width())));
            minH = std::max(minH, cm.height());
            modes |= TDirection::SmVert;
        } else {
            minW = std::max(minW, cm.width());
            minH = std::max(minH, cm.height());
            modes |= TDirection::SmHori | TDirection::SmVert;
        }
    }
    if (adopt)
        SetSizeModes(modes);
    // Fractions are cut off, and the minimum is stored even where the modes are not adopted.
    FMinSize = QSizeF(std::trunc(minW), std::trunc(minH));
}

void TWireGroup::doSetIsEditing(bool AValue)
{
    TWireComponent::doSetIsEditing(AValue);
    if (!FIsStopEditChangedNotify)
        NotificationGroupEditChanged();
    // The stop flag holds for one change only and is cleared whether or not it was set.
    FIsStopEditChangedNotify = false;
    if (AValue) {
        FGroupClipchildrenRecordList.clear();
        // Children being edited are never cut off by their containers.
        for (TWireGroup* g = this; g; g = g->ParentGroup()) {
            // The old flag must be recorded before the next line clears it. The list covers this
            // group and all its ancestors, and leaving the mode restores from it.
            FGroupClipchildrenRecordList.push_back({g, bool(g->flags() & QGraphicsItem::ItemClipsChildrenToShape)});
            g->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
        }
    } else {
        for (const auto& rec : FGroupClipchildrenRecordList)
            if (rec.Group)
                rec.Group->setFlag(QGraphicsItem::ItemClipsChildrenToShape, rec.ClipChilrenValue);
        FGroupClipchildrenRecordList.clear();
    }
    // Called last, when the clipping flags already match the new state.
    if (OnEditingStateChange)
        OnEditingStateChange(this, AValue);
}

// Ends editing of the canvas's active group, which need not be this one.
void TWireGroup::OnSelfDblClick()
{
    IPageWorkerCanvas* canvas = Canvas();
    if (!canvas || GetIsPreview())
        return;
    TWireGroup* active = canvas->ActiveGroup();
    if (active && active->IsEditing())
        canvas->EndEditGroup(active);
}

void TWireGroup::EndEditGroupByClick(float AX, float AY)
{
    IPageWorkerCanvas* canvas = Canvas();
    if (!canvas || GetIsPreview())
        return;
    TWireGroup* active = canvas->ActiveGroup();
    if (!active || !active->IsEditing())
        return;
    // The test uses the box around all the children, so a click in a gap between them, or on the
    // box's edge, keeps editing going.
    if (!GetAvailableComsRect(active->Items()).contains(QPointF(AX, AY)))
        canvas->EndEditGroup(active);
}

void TWireGroup::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    // The base handler runs afterwards in every case, also when GroupMouseDown returns early.
    GroupMouseDown(AButton, AShift, AX, AY);
    TWireComponent::MouseDown(AButton, AShift, AX, AY);
}

void TWireGroup::GroupMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    // Presses on empty parts of a group (or on locked children) start the page worker's
    // own selection handling.
    IPageWorkerCanvas* canvas = Canvas();
    if (!canvas || AShift.testFlag(TShiftStateFlag::ssDouble) || GetIsPreview())
        return;
    const QPointF p(AX, AY);
    // A press on an unlocked child that takes hits is left to that child.
    for (TWireComponent* c : FItems)
        if (GetRotationRect(c).contains(p) && c->HitTest() && !c->Locked())
            return;
    // Outside editing only a group that is not active passes the press on, and the shift state
    // must be exactly ssLeft: left with a modifier key held is not enough.
    if (!IsEditing() && (IsActiveGroup() || AShift != TShiftState(TShiftStateFlag::ssLeft)))
        return;
    // The point arrives in this group's coordinates, while the canvas is given scene coordinates.
    canvas->MouseDown(AButton, AShift, mapToScene(p));
}
