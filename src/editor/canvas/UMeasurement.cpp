/*
 * Computes the numbers and positions of distance lines, and searches a group's children for
 * neighbours of a reference rectangle and for gaps that repeat. The search takes a flat list of
 * items, made from the group by MeasureItemsOf, and goes over it twice: first to choose one
 * neighbour a side by alignment, then to collect rows in which gaps are compared with the distance
 * to that neighbour. Matches end up as spacing records in the caller's TMeasureBounds. Nothing is
 * kept between calls.
 */
#include "editor/canvas/UMeasurement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"

namespace {
double MeasureRound(double AValue) { return std::nearbyint(AValue); }

// Same value as the floating-point comparison of the base library: within a ten-thousandth
// of the smaller magnitude, and never closer than a ten-thousandth.
bool SameValue(double A, double B)
{
    // The tolerance grows with the values: at 1000 it is 0.1, so 1000 and 1000.05 are the same,
    // while near zero it stays at 0.0001.
    const double eps = std::max(1e-4 * std::min(std::fabs(A), std::fabs(B)), 1e-4);
    return std::fabs(A - B) <= eps;
}

} // namespace

bool RectsOverlap(const QRectF& A, const QRectF& B)
{
    return A.left() < B.right() && B.left() < A.right() && A.top() < B.bottom() && B.top() < A.bottom();
}

// ---- records --------------------------------------------------------------------------------

int TMeasureSegment::Width() const { return int(MeasureRound(std::fabs(EndPoint.x() - StartPoint.x()))); }
// The difference is rounded, not the two ends: from 0.4 to 10.6 gives 10, though the ends would
// round to 0 and 11.
int TMeasureSegment::Height() const { return int(MeasureRound(std::fabs(EndPoint.y() - StartPoint.y()))); }

QPoint TMeasureSegment::Position() const
{
    return QPoint(int(MeasureRound(std::min(StartPoint.x(), EndPoint.x()))), int(MeasureRound(std::min(StartPoint.y(), EndPoint.y()))));
}

TMesureLineDirection TMeasureSegment::Direction() const
{
    // Whatever is not vertical counts as horizontal, slanted segments too, and two equal points
    // count as vertical.
    return SameValue(StartPoint.x(), EndPoint.x()) ? TMesureLineDirection::Vert : TMesureLineDirection::Hori;
}

TMeasureMentRec TMeasureMentRec::Create(const QPointF& AStartPoint, const QPointF& AEndPoint, float AValue)
{
    TMeasureMentRec r;
    const bool swap = AEndPoint.x() < AStartPoint.x()
        || (SameValue(AEndPoint.x(), AStartPoint.x()) && AEndPoint.y() < AStartPoint.y());
    r.StartPoint = swap ? AEndPoint : AStartPoint;
    r.EndPoint = swap ? AStartPoint : AEndPoint;
    r.Value = float(MeasureRound(std::fabs(AValue)));
    return r;
}

QString TMeasureMentRec::Text() const { return QString::number(qint64(MeasureRound(Value))); }

TExtensionCordRec TExtensionCordRec::Create(const QPointF& AStartPoint, const QPointF& AEndPoint, TMeasurePosition AMode)
{
    TExtensionCordRec r;
    r.StartPoint = AStartPoint;
    r.EndPoint = AEndPoint;
    r.Mode = AMode;
    return r;
}

void TEqualSpacingRec::ComputeValue()
{
    // The value is signed, so it relies on the points running left to right or top to bottom. The
    // two-point Create sorts them; the five-argument one takes them as they come.
    Value = float(Direction == TMesureLineDirection::Hori ? EndPoint.x() - StartPoint.x() : EndPoint.y() - StartPoint.y());
}

TEqualSpacingRec TEqualSpacingRec::Create(const QPointF& AStartPoint, const QPointF& AEndPoint)
{
    TEqualSpacingRec r;
    if (!SameValue(AStartPoint.x(), AEndPoint.x())) {
        const bool swap = AEndPoint.x() < AStartPoint.x();
        r.StartPoint = swap ? AEndPoint : AStartPoint;
        r.EndPoint = swap ? AStartPoint : AEndPoint;
        r.Direction = TMesureLineDirection::Hori;
    } else {
        const bool swap = AEndPoint.y() < AStartPoint.y();
        r.StartPoint = swap ? AEndPoint : AStartPoint;
        r.EndPoint = swap ? AStartPoint : AEndPoint;
        r.Direction = TMesureLineDirection::Vert;
    }
    r.ComputeValue();
    return r;
}

TEqualSpacingRec TEqualSpacingRec::Create(const QPointF& AMinStartPoint, const QPointF& AMaxStartPoint,
                                          const QPointF& AMinEndPoint, const QPointF& AMaxEndPoint,
                                          TMesureLineDirection ADirection)
{
    TEqualSpacingRec r;
    r.Direction = ADirection;
    if (ADirection == TMesureLineDirection::Hori) {
        // The line sits halfway through the joint extent: edges spanning y 0 to 40 and 20 to 100
        // give (0 + 100) / 2 = 50.
        const double y = MeasureRound((std::min(AMinStartPoint.y(), AMinEndPoint.y()) + std::max(AMaxStartPoint.y(), AMaxEndPoint.y())) / 2);
        r.StartPoint = QPointF(AMinStartPoint.x(), y);
        r.EndPoint = QPointF(AMaxEndPoint.x(), y);
    } else {
        const double x = MeasureRound((std::min(AMinStartPoint.x(), AMinEndPoint.x()) + std::max(AMaxStartPoint.x(), AMaxEndPoint.x())) / 2);
        r.StartPoint = QPointF(x, AMinStartPoint.y());
        r.EndPoint = QPointF(x, AMinEndPoint.y());
    }
    r.ComputeValue();
    return r;
}

void TEqualSpacingRec::Assign(const TEqualSpacingRec& ARec, const QPointF& AOffset, float AScale)
{
    // Scaling comes before the offset, so AOffset is in the scaled coordinates.
    StartPoint = ARec.StartPoint * AScale + AOffset;
    EndPoint = ARec.EndPoint * AScale + AOffset;
    Direction = ARec.Direction;
    Value = ARec.Value;
}

QString TEqualSpacingRec::Text() const { return QString::number(qint64(MeasureRound(Value))); }

void SortByDirection(TSortBoundsList& AList, TMeasurePosition APosition)
{
    // On the left and top the edge facing the reference is the right or bottom one, so the largest
    // value is nearest; on the other two sides the smallest left or top is.
    std::stable_sort(AList.begin(), AList.end(), [APosition](const QRectF& A, const QRectF& B) {
        switch (APosition) {
        case TMeasurePosition::left: return A.right() > B.right();
        case TMeasurePosition::top: return A.bottom() > B.bottom();
        case TMeasurePosition::right: return A.left() < B.left();
        case TMeasurePosition::bottom: return A.top() < B.top();
        }
        return false;
    });
}

// ---- relations ------------------------------------------------------------------------------

bool IsNear(float ATolerance, float A, float B)
{
    // Both bounds are excluded: with tolerance 15, 114 is near 100 and 115 is not.
    if (ATolerance > 0)
        return A > B - ATolerance && A < B + ATolerance;
    return SameValue(A, B);
}

// The upper bound comes before the lower one in the argument list; both ends belong to the range.
bool IsInRange(float AValue, float AHigh, float ALow) { return ALow <= AValue && AValue <= AHigh; }

bool SpansOverlap(float ALowA, float AHighA, float ALowB, float AHighB) { return ALowA <= AHighB && ALowB <= AHighA; }

bool AreRectsTouching(const QRectF& B, const QRectF& R)
{
    // The test is not symmetric: the ends of R are checked against the extent of B, so the
    // argument order matters.
    const auto inX = [&B](double AX) { return IsInRange(float(AX), float(B.right()), float(B.left())); };
    const auto inY = [&B](double AY) { return IsInRange(float(AY), float(B.bottom()), float(B.top())); };
    if ((SameValue(R.bottom(), B.top()) || SameValue(R.top(), B.bottom())) && (inX(R.left()) || inX(R.right())))
        return true;
    return (SameValue(R.right(), B.left()) || SameValue(R.left(), B.right())) && (inY(R.top()) || inY(R.bottom()));
}

bool GetRectRelation(const QRectF& B, const QRectF& R, int& ACode)
{
    constexpr float kTolerance = 15;
    const std::array<double, 3> bx{B.left(), B.center().x(), B.right()}, rx{R.left(), R.center().x(), R.right()};
    const std::array<double, 3> by{B.top(), B.center().y(), B.bottom()}, ry{R.top(), R.center().y(), R.bottom()};
    // (line of B, line of R) in the order the tests run: 0 left/top, 1 centre, 2 right/bottom.
    static constexpr std::array<std::pair<int, int>, 9> xOrder{
        {{1, 1}, {1, 0}, {1, 2}, {0, 1}, {0, 0}, {0, 2}, {2, 1}, {2, 0}, {2, 2}}};
    static constexpr std::array<std::pair<int, int>, 9> yOrder{
        {{1, 1}, {1, 0}, {1, 2}, {0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 1}, {2, 2}}};
    // The first pair within tolerance wins, not the closest one, and the x lines run before the y
    // lines, so a rectangle near in both directions gets an x code.
    for (const auto& [i, j] : xOrder)
        if (IsNear(kTolerance, float(bx[size_t(i)]), float(rx[size_t(j)]))) {
            // i is the line of B and j that of R: both centres give 1 + 1 + 3 = 5, and B's left
            // near R's right gives 1 + 0 + 6 = 7.
            ACode = 1 + i + 3 * j;
            return true;
        }
    for (const auto& [i, j] : yOrder)
        if (IsNear(kTolerance, float(by[size_t(i)]), float(ry[size_t(j)]))) {
            // Same scheme, moved up by 9: two bottom edges give 10 + 2 + 6 = 18.
            ACode = 10 + i + 3 * j;
            return true;
        }
    return false;
}

// ---- neighbours and equal spacings ------------------------------------------------------------

std::vector<TMeasureItem> MeasureItemsOf(const TWireGroup* AGroup)
{
    std::vector<TMeasureItem> items;
    if (!AGroup)
        return items;
    items.reserve(size_t(AGroup->Items().size()));
    for (TWireComponent* c : AGroup->Items())
        items.push_back({QRectF(c->X(), c->Y(), c->Width(), c->Height()), c->Locked(), c->IsSelected(),
                         dynamic_cast<TWireInvisualInteractiveCom*>(c) != nullptr});
    return items;
}

namespace {
enum TSide { sAbove, sBelow, sLeft, sRight };

// The slot of a code within its side: the exact alignments first, then all others.
int SlotOf(int ACode)
{
    // Codes 1 and 10 pair the left or top lines, 5 and 14 the centres, 9 and 18 the right or
    // bottom lines.
    switch (ACode) {
    case 1: case 10: return 0;
    case 5: case 14: return 1;
    case 9: case 18: return 2;
    default: return 3;
    }
}

bool IsNearer(TSide ASide, const QRectF& B, const QRectF& AOld)
{
    switch (ASide) {
    case sAbove: return B.bottom() > AOld.bottom();
    case sBelow: return B.top() < AOld.top();
    case sLeft: return B.right() > AOld.right();
    case sRight: return B.left() < AOld.left();
    }
    return false;
}

// The gap between the inner rectangle (the reference side) and the outer one.
double Gap(TSide ASide, const QRectF& AInner, const QRectF& AOuter)
{
    // AInner lies on the reference side: an inner top of 100 and an outer bottom of 80 give 20.
    // Overlapping rectangles give a negative gap.
    switch (ASide) {
    case sAbove: return AInner.top() - AOuter.bottom();
    case sBelow: return AOuter.top() - AInner.bottom();
    case sLeft: return AInner.left() - AOuter.right();
    case sRight: return AOuter.left() - AInner.right();
    }
    return 0;
}

// APrev is nearer to the reference than C, so above and to the left the two change places; the
// first edge is then the upper or left one and the computed value comes out positive.
TEqualSpacingRec SpacingRec(TSide ASide, const QRectF& APrev, const QRectF& C)
{
    const auto vert = [](const QRectF& U, const QRectF& L) {
        return TEqualSpacingRec::Create(U.bottomLeft(), U.bottomRight(), L.topLeft(), L.topRight(), TMesureLineDirection::Vert);
    };
    const auto hori = [](const QRectF& A, const QRectF& B) {
        return TEqualSpacingRec::Create(A.topRight(), A.bottomRight(), B.topLeft(), B.bottomLeft(), TMesureLineDirection::Hori);
    };
    switch (ASide) {
    case sAbove: return vert(C, APrev);
    case sBelow: return vert(APrev, C);
    case sLeft: return hori(C, APrev);
    case sRight: return hori(APrev, C);
    }
    return {};
}
} // namespace

void FindEqualSpacings(const std::vector<TMeasureItem>& AItems, const QRectF& R, TMeasureBounds* AResult,
                       bool AAddSelection, const QRectF& ASelectionRect)
{
    if (!AResult)
        return;
    AResult->Clear();
    // Preferred neighbours: four slots a side, by alignment class.
    std::array<std::array<const QRectF*, 4>, 4> preferred{};
    const QPointF rc = R.center();
    for (const TMeasureItem& it : AItems) {
        if (it.Locked || it.Selected || it.Invisual)
            continue;
        const QRectF& B = it.Bounds;
        if (AreRectsTouching(B, R))
            continue;
        // At the early return below the result is still empty, and the selection rectangle is not
        // added either.
        const QPointF bc = B.center();
        // A component centred on the reference hides every neighbour and every mark.
        if (SameValue(bc.x(), rc.x()) && SameValue(bc.y(), rc.y()))
            return;
        int code = 0;
        if (RectsOverlap(B, R) || !GetRectRelation(B, R, code))
            continue;
        // Codes 1 to 9 come from x lines and place the item above or below; the others place it
        // left or right.
        const TSide side = code <= 9 ? (B.bottom() < R.top() ? sAbove : sBelow) : (B.right() < R.left() ? sLeft : sRight);
        // Slots hold pointers into AItems, so the list must stay unchanged during the search.
        const QRectF*& slot = preferred[side][size_t(SlotOf(code))];
        if (!slot || IsNearer(side, B, *slot))
            slot = &B;
    }
    // Rows of candidates on each side (invisible interactive components count here).
    std::array<TSortBoundsList, 4> rows;
    for (const TMeasureItem& it : AItems) {
        if (it.Locked || it.Selected)
            continue;
        const QRectF& B = it.Bounds;
        // An item joins a side only if its extent across that side meets the reference's; one
        // standing diagonally off a corner joins no row.
        const bool hSpan = SpansOverlap(float(B.left()), float(B.right()), float(R.left()), float(R.right()));
        const bool vSpan = SpansOverlap(float(B.top()), float(B.bottom()), float(R.top()), float(R.bottom()));
        if (B.bottom() < R.top()) {
            if (hSpan)
                rows[sAbove].push_back(B);
        } else if (B.top() > R.bottom()) {
            if (hSpan)
                rows[sBelow].push_back(B);
        } else if (B.right() < R.left()) {
            if (vSpan)
                rows[sLeft].push_back(B);
        } else if (B.left() > R.right()) {
            if (vSpan)
                rows[sRight].push_back(B);
        }
    }
    // The chain walk below needs each row nearest first.
    SortByDirection(rows[sAbove], TMeasurePosition::top);
    SortByDirection(rows[sBelow], TMeasurePosition::bottom);
    SortByDirection(rows[sLeft], TMeasurePosition::left);
    SortByDirection(rows[sRight], TMeasurePosition::right);
    for (TSide side : {sAbove, sBelow, sLeft, sRight}) {
        const QRectF* N = nullptr;
        // The slot order decides, not the distance: a neighbour aligned at left or top wins over a
        // nearer one aligned at the centre.
        for (const QRectF* s : preferred[side])
            if (s) {
                N = s;
                break;
            }
        if (!N || N->isEmpty())
            continue;
        AResult->ComRelativeBounds.push_back(*N);
        const double s = Gap(side, R, *N);
        const TSortBoundsList& row = rows[side];
        if (row.size() < 2)
            continue;
        // The first rectangle at the reference gap opens the chain; each further one marks.
        const QRectF* prev = &R;
        for (const QRectF& C : row) {
            // Rectangles whose gap does not match are skipped without moving prev. On the right,
            // with R ending at 100 and a neighbour from 120 to 160, s is 20; a next one starting
            // at 185 has a gap of 25, within 15 of 20, and gets a mark from 160 to 185.
            if (!IsNear(15, float(s), float(Gap(side, *prev, C))))
                continue;
            if (prev != &R)
                AResult->EqualSpacingRecs.push_back(SpacingRec(side, *prev, C));
            prev = &C;
        }
    }
    if (AAddSelection)
        AResult->ComRelativeBounds.push_back(ASelectionRect);
}

void FindEqualSpacings(const TWireGroup* AGroup, const QRectF& R, TMeasureBounds* AResult, bool AAddSelection)
{
    if (!AResult)
        return;
    // A null group gives an empty list and a null selection rectangle.
    FindEqualSpacings(MeasureItemsOf(AGroup), R, AResult, AAddSelection, AGroup ? AGroup->GetSelComsRect() : QRectF());
}
