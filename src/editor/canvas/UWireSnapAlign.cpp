/*
 * Compares a moving rectangle, or one sized edge, with page positions, guide lines and the other
 * components, and gathers the matches in a list. Both entry points empty the list, fill it through
 * a TSnapper bound to the scene and that list, and end by adding the group offset, so the tests
 * themselves run in coordinates without it. Moving keeps every match a component gives, while
 * sizing takes at most one per component and axis. List order carries priority, so reordering
 * tests changes what wins. TWireSnapAlignLines stands apart: it holds six optional positions and
 * paints those that are set.
 */
#include "editor/canvas/UWireSnapAlign.h"

#include <QPainter>
#include <cmath>

namespace {

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int WholeInt(double AValue)
{
    return int(std::nearbyint(AValue));
}

// Near takes the full tolerance and Close half of it, both ends included. With a tolerance of 4
// and a target of 100, Near accepts 96 to 104 and Close 98 to 102. Add stores the target position,
// not the dragged one.
struct TSnapper {
    const TSnapScene& S;
    TSnapAlignList& L;
    bool Near(double A, double B) const { return B - S.Tolerance <= A && A <= B + S.Tolerance; }
    bool Close(double A, double B) const { return B - S.Tolerance / 2 <= A && A <= B + S.Tolerance / 2; }
    void Add(double AValue, TSnapAlign AAlign, bool AShowLine = true) { L.push_back({WholeInt(AValue), AAlign, AShowLine}); }
};

// Vertical ranges share a point (touching counts).
bool OverlapsVert(const TSnapItem& C, const QRectF& R)
{
    return C.Y <= R.bottom() && C.Y + C.H >= R.top();
}

bool OverlapsHori(const TSnapItem& C, const QRectF& R)
{
    return C.X <= R.right() && C.X + C.W >= R.left();
}

// One axis of a component's move candidates: the moving range [Low, Low + Len] against
// the component's [Pos, Pos + CLen].
struct TMoveAxis {
    double Low, Len, Pos, CLen, InnerLow, InnerHigh;
    bool Overlaps, HasInner, InnerLowNeedsOverlap;
    TSnapAlign ALow, AHigh, ACentre;
};

// Adds every match rather than stopping at the first, so one component can give several records
// for the same axis. The centre test comes last and therefore outranks the edge matches of the
// same component; its narrower range keeps it from taking over too easily.
void MoveAxisCandidates(TSnapper& P, const TMoveAxis& A)
{
    const double m = P.S.Margin, high = A.Low + A.Len;
    if (P.Near(A.Low, A.Pos)) P.Add(A.Pos, A.ALow);
    // Touching or spaced placement only makes sense beside the component, hence the overlap on the
    // other axis. For a component at 100 with length 50 and margin 10, a low edge at 148 gives 150
    // (flush) and one at 161 gives 160 (one margin apart).
    if (A.Overlaps) {
        if (P.Near(A.Low, A.Pos + A.CLen)) P.Add(A.Pos + A.CLen, A.ALow);
        if (P.Near(A.Low, A.Pos + A.CLen + m)) P.Add(A.Pos + A.CLen + m, A.ALow);
    }
    if (A.HasInner && (A.Overlaps || !A.InnerLowNeedsOverlap) && P.Near(A.Low, A.Pos + A.InnerLow))
        P.Add(A.Pos + A.InnerLow, A.ALow);
    if (P.Near(high, A.Pos + A.CLen)) P.Add(A.Pos + A.CLen, A.AHigh);
    if (A.Overlaps) {
        if (P.Near(high, A.Pos)) P.Add(A.Pos, A.AHigh);
        if (P.Near(high, A.Pos - m)) P.Add(A.Pos - m, A.AHigh);
    }
    if (A.HasInner && P.Near(high, A.Pos + A.InnerHigh)) P.Add(A.Pos + A.InnerHigh, A.AHigh);
    if (P.Close(A.Low + A.Len / 2, A.Pos + A.CLen / 2)) P.Add(A.Pos + A.CLen / 2, A.ACentre);
}

void MoveItemCandidates(TSnapper& P, const TSnapItem& C, const QRectF& R)
{
    using enum TSnapAlign;
    // The inner left edge counts without overlap, the inner top only with it.
    MoveAxisCandidates(P, {R.left(), R.width(), C.X, C.W, C.InnerLeft, C.InnerRight, OverlapsVert(C, R), C.HasInner,
                           false, AlLeft, AlRight, AlCenter});
    MoveAxisCandidates(P, {R.top(), R.height(), C.Y, C.H, C.InnerTop, C.InnerBottom, OverlapsHori(C, R), C.HasInner,
                           true, AlTop, AlBottom, AlMiddle});
}

// The first page position near V, of 0, m, 2m, W, W - 2m, W - m.
void SizePageCandidate(TSnapper& P, double V, double W, TSnapAlign AAlign)
{
    const double m = P.S.Margin;
    // Order decides, not distance. With a margin of 6 and a tolerance of 4, V = 4 gives 0 although
    // 6 is nearer, and the positions from the far edge work the same way.
    for (double p : {0.0, m, 2 * m, W, W - 2 * m, W - m})
        if (P.Near(V, p)) {
            P.Add(p, AAlign);
            return;
        }
}

// One axis of a component's sizing candidate; the first matching test ends the search.
struct TSizeAxis {
    double V, Pos, Len, InnerLow, InnerHigh;
    bool Overlaps, HasInner, SizingLow, SizingHigh;
};

// The component's own edges and centre are tried without any overlap; the spacing and inner edge
// tests after them need it.
void SizeItemAxis(TSnapper& P, const TSizeAxis& A, TSnapAlign AAlign)
{
    const double m = P.S.Margin;
    if (P.Near(A.V, A.Pos)) return P.Add(A.Pos, AAlign);
    if (P.Near(A.V, A.Pos + A.Len)) return P.Add(A.Pos + A.Len, AAlign);
    if (P.Close(A.V, A.Pos + A.Len / 2)) return P.Add(A.Pos + A.Len / 2, AAlign);
    if (!A.Overlaps)
        return;
    // A gap after the component suits only a sized low edge, and a gap before it only a sized high
    // edge. At Pos 100, Len 50 and margin 10, V = 161 gives 160 when SizingLow is set. When it is
    // not, the search still ends here, so a nearby inner edge is not tried.
    if (P.Near(A.V, A.Pos + A.Len + m)) {
        if (A.SizingLow)
            P.Add(A.Pos + A.Len + m, AAlign);
        return;
    }
    if (P.Near(A.V, A.Pos - m)) {
        if (A.SizingHigh)
            P.Add(A.Pos - m, AAlign);
        return;
    }
    if (P.Near(A.V, A.Pos + A.InnerHigh)) {
        if (A.HasInner)
            P.Add(A.Pos + A.InnerHigh, AAlign);
        return;
    }
    if (P.Near(A.V, A.Pos + A.InnerLow) && A.HasInner)
        P.Add(A.Pos + A.InnerLow, AAlign);
}

// The values are already rounded and the offset is whole, so the sums stay whole. It must run once
// per list, after the last candidate is added.
void AddOffset(const TSnapScene& S, TSnapAlignList& L, size_t AFrom)
{
    for (size_t i = AFrom; i < L.size(); ++i)
        L[i].Value += IsHoriSnapAlign(L[i].Align) ? S.Offset.x() : S.Offset.y();
}

} // namespace

void SnapMoveCandidates(const TSnapScene& AScene, const QRectF& R, TSnapAlignList& AList)
{
    AList.clear();
    TSnapper P{AScene, AList};
    const double L = R.left(), T = R.top(), w = R.width(), h = R.height(), m = AScene.Margin;
    const double W = AScene.Container.width(), H = AScene.Container.height();
    if (AScene.AllowCentre) {
        if (P.Near(L + w / 2, W / 2)) P.Add(W / 2, TSnapAlign::AlCenter);
        if (P.Near(T + h / 2, H / 2)) P.Add(H / 2, TSnapAlign::AlMiddle);
    }
    // Adds at most one page position per call, so the low edge goes before the high one: with L =
    // 2 and the right edge exactly at W, only 0 is added.
    const auto firstOf = [&](std::initializer_list<std::tuple<double, double, TSnapAlign>> ATests) {
        for (const auto& [v, p, a] : ATests)
            if (P.Near(v, p)) {
                P.Add(p, a);
                return;
            }
    };
    using enum TSnapAlign;
    firstOf({{L, 0, AlLeft}, {L, m, AlLeft}, {L, 2 * m, AlLeft}, {L + w, W - m, AlRight}, {L + w, W - 2 * m, AlRight},
             {L + w, W, AlRight}});
    firstOf({{T, 0, AlTop}, {T, m, AlTop}, {T, 2 * m, AlTop}, {T + h, H - m, AlBottom}, {T + h, H - 2 * m, AlBottom},
             {T + h, H, AlBottom}});
    for (const TGuideLineValue& g : AScene.Guides) {
        if (g.IsHori) {
            // Guide matches are recorded with the line switched off, unlike page and component
            // matches.
            if (P.Near(L, g.Value)) P.Add(g.Value, AlLeft, false);
            if (P.Near(L + w, g.Value)) P.Add(g.Value, AlRight, false);
        } else {
            if (P.Near(T, g.Value)) P.Add(g.Value, AlTop, false);
            if (P.Near(T + h, g.Value)) P.Add(g.Value, AlBottom, false);
        }
    }
    for (const TSnapItem& c : AScene.Items)
        MoveItemCandidates(P, c, R);
    AddOffset(AScene, AList, 0);
}

void SnapSizeCandidates(const TSnapScene& AScene, const QRectF& R, int AFlags, float AX, float AY,
                        const TSizingEdges& AEdges, TSnapAlignList& AList)
{
    AList.clear();
    if (!AScene.HasComponents)
        return;
    TSnapper P{AScene, AList};
    const bool hori = AFlags & sfHori, vert = AFlags & sfVert;
    // The page and guide rules are repeated before every component and a later record wins
    // on its axis: running them once, just before the group's last component, gives the
    // same result without a list of n copies.
    const auto pageAndGuides = [&] {
        // A sized edge is reported by axis alone: AlLeft stands for x and AlTop for y, even when
        // the right or bottom edge is the one being sized.
        if (hori)
            SizePageCandidate(P, AX, AScene.Page.width(), TSnapAlign::AlLeft);
        if (vert)
            SizePageCandidate(P, AY, AScene.Page.height(), TSnapAlign::AlTop);
        for (const TGuideLineValue& g : AScene.Guides) {
            if (g.IsHori && P.Near(AX, g.Value))
                P.Add(g.Value, TSnapAlign::AlLeft);
            else if (!g.IsHori && P.Near(AY, g.Value))
                P.Add(g.Value, TSnapAlign::AlTop);
        }
    };
    const auto item = [&](const TSnapItem& C) {
        if (hori)
            SizeItemAxis(P, {AX, C.X, C.W, C.InnerLeft, C.InnerRight, OverlapsVert(C, R), C.HasInner, AEdges.Left, AEdges.Right},
                         TSnapAlign::AlLeft);
        if (vert)
            SizeItemAxis(P, {AY, C.Y, C.H, C.InnerTop, C.InnerBottom, OverlapsHori(C, R), C.HasInner, AEdges.Top, AEdges.Bottom},
                         TSnapAlign::AlTop);
    };
    const size_t n = AScene.Items.size();
    // With three items and LastIsItem set, the order is items 0 and 1, page and guides, then item
    // 2, which can override them. Without LastIsItem, page and guides follow all the items and
    // outrank them.
    const size_t before = AScene.LastIsItem && n > 0 ? n - 1 : n;
    for (size_t i = 0; i < before; ++i)
        item(AScene.Items[i]);
    pageAndGuides();
    if (before < n)
        item(AScene.Items[n - 1]);
    AddOffset(AScene, AList, 0);
}

// ---- TWireSnapAlignLines ----

TWireSnapAlignLines::TWireSnapAlignLines()
{
    // Presses are left to the items underneath, so the lines never catch a drag.
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(QGraphicsItem::ItemHasNoContents, false);
}

void TWireSnapAlignLines::SetExtent(const QPointF& AStart, const QSizeF& AExtent)
{
    // boundingRect is worked out from the extent and the values, so the scene must be told before
    // they change, or it goes on using the old area.
    prepareGeometryChange();
    FStart = AStart;
    FExtent = AExtent;
    update();
}

void TWireSnapAlignLines::Place(TLine ALine, float AValue)
{
    prepareGeometryChange();
    FValues[ALine] = AValue;
    update();
}

void TWireSnapAlignLines::HideAll()
{
    bool any = false;
    for (auto& v : FValues)
        any |= v.has_value();
    // Nothing shown means no area to give up, which spares a repaint.
    if (!any)
        return;
    prepareGeometryChange();
    for (auto& v : FValues)
        v.reset();
    update();
}

void TWireSnapAlignLines::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    update();
}

// The line must have a value, since the optional is read unchecked. The test against Center relies
// on the enum listing the three vertical lines first. Callers use the scene coordinates as the
// item's own, so the item has to stay at the scene origin without a transform.
QLineF TWireSnapAlignLines::SceneLine(int ALine) const
{
    const float v = *FValues[size_t(ALine)];
    QLineF l = ALine <= Center ? QLineF(v, FStart.y(), v, FStart.y() + FExtent.height())
                               : QLineF(FStart.x(), v, FStart.x() + FExtent.width(), v);
    if (FContent)
        l = QLineF(FContent->mapToScene(l.p1()), FContent->mapToScene(l.p2()));
    return l;
}

QRectF TWireSnapAlignLines::boundingRect() const
{
    QRectF r;
    for (int i = 0; i < 6; ++i)
        if (FValues[size_t(i)]) {
            const QLineF l = SceneLine(i);
            // A straight line has no width or height of its own; the extra unit on each side gives
            // it an area and covers the shift of up to half a unit in paint.
            r |= QRectF(l.p1(), l.p2()).normalized().adjusted(-1, -1, 1, 1);
        }
    return r;
}

void TWireSnapAlignLines::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    APainter->save();
    for (int i = 0; i < 6; ++i) {
        if (!FValues[size_t(i)])
            continue;
        const bool centre = i == Center || i == Middle;
        // SetColor does not reach the two centre lines, which keep their fixed colour.
        QPen pen(QColor::fromRgba(centre ? 0xFFFE4066 : FColor), 1);
        pen.setCosmetic(true);
        APainter->setPen(pen);
        QLineF l = SceneLine(i);
        // On the pixel grid, one screen pixel wide.
        const auto snap = [](double v) { return std::floor(v) + 0.5; };
        // Only the coordinate across the line is moved: 12.3 becomes 12.5, while the ends keep
        // their exact length.
        if (i <= Center)
            l = QLineF(snap(l.x1()), l.y1(), snap(l.x2()), l.y2());
        else
            l = QLineF(l.x1(), snap(l.y1()), l.x2(), snap(l.y2()));
        APainter->drawLine(l);
    }
    APainter->restore();
}
