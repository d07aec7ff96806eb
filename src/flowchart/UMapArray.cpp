/*
 * Lays out a network of lanes in the gaps between page cards and routes link lines along it.
 * RefreshMapData comes first: it turns the card rectangles into walls, puts trunk points in the
 * middle of the gaps and draws row and column lanes through them. GetLinkLinePath then picks a
 * route by the relative position of the two cards, shifts it off segments already used and records
 * it in the cache. Because each route avoids those before it, the result depends on the order of
 * the calls. Nothing is stored per map cell; walls and lanes are tested on demand.
 */
#include "flowchart/UMapArray.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Tavren/Tavren.Error.h"

namespace {

// Throws in every build, unlike assert, so callers can rely on it to stop a bad index before the
// array is touched.
void MapCheck(bool ACondition, const char* AWhat)
{
    if (!ACondition)
        throw Exception(QStringLiteral("Assertion failed: %1").arg(QLatin1String(AWhat)));
}

[[noreturn]] void MapUnknownError()
{
    throw Exception(QStringLiteral("UnKnown Error."));
}

int RoundToEvenInt(double AValue)
{
    // In the default rounding mode halves go to the even neighbour: 350.5 gives 350 and 351.5
    // gives 352.
    return int(std::nearbyint(AValue));
}

} // namespace

// ---- arrays ----

void TPageCoordinateArray::SetSize(int ARows, int AColumns)
{
    FRow = ARows;
    FColumn = AColumns;
    // Every cell is reset, so earlier coordinates do not survive a resize, even to the same size.
    FDataArray.assign(size_t(std::max(0, ARows * AColumns)), TCoordItem());
}

TCoordItem& TPageCoordinateArray::Item(int ARow, int AColumn)
{
    MapCheck(ARow >= 0 && ARow < FRow && AColumn >= 0 && AColumn < FColumn, "coordinate index");
    // Cells lie row by row. With 6 columns, row 2 and column 1 give index 13.
    return FDataArray[size_t(AColumn + ARow * FColumn)];
}

const TCoordItem& TPageCoordinateArray::Item(int ARow, int AColumn) const
{
    return const_cast<TPageCoordinateArray*>(this)->Item(ARow, AColumn);
}

void TTrunkPointArray::SetSize(int AWidth, int AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
    FDataArray.assign(size_t(std::max(0, AWidth * AHeight)), QPoint());
}

// Takes x before y, whereas the coordinate array takes the row before the column.
QPoint& TTrunkPointArray::Item(int AX, int AY)
{
    MapCheck(AX >= 0 && AX < FWidth && AY >= 0 && AY < FHeight, "trunk index");
    return FDataArray[size_t(AX + AY * FWidth)];
}

QPoint TTrunkPointArray::Item(int AX, int AY) const
{
    return const_cast<TTrunkPointArray*>(this)->Item(AX, AY);
}

// ---- TMapArray ----

void TMapArray::SetSize(int AWidth, int AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
    FWalls.clear();
    FRowLanes.clear();
    FColumnLanes.clear();
}

void TMapArray::CheckRange(int AX, int AY) const
{
    MapCheck(AX >= 0 && AX < FWidth && AY >= 0 && AY < FHeight, "map index");
}

// Only the outline of a rectangle is wall; its inside is not. The right and bottom edges count
// here, unlike in TLinkRect::Contains.
bool TMapArray::IsWall(int AX, int AY) const
{
    for (const TLinkRect& r : FWalls) {
        if ((AY == r.Top || AY == r.Bottom) && AX >= r.Left && AX <= r.Right)
            return true;
        if ((AX == r.Left || AX == r.Right) && AY >= r.Top && AY <= r.Bottom)
            return true;
    }
    return false;
}

// Tests the closed range AFrom to ATo. The first case is a column running along a side edge, the
// second one crossing a top or bottom edge. A range wholly inside a rectangle meets no edge: for
// 10,10,20,40 the column 15 from 15 to 30 is free.
bool TMapArray::HasWallInColumn(int AX, int AFrom, int ATo) const
{
    for (const TLinkRect& r : FWalls) {
        if ((AX == r.Left || AX == r.Right) && r.Top <= ATo && r.Bottom >= AFrom)
            return true;
        if (AX >= r.Left && AX <= r.Right
            && ((r.Top >= AFrom && r.Top <= ATo) || (r.Bottom >= AFrom && r.Bottom <= ATo)))
            return true;
    }
    return false;
}

void TMapArray::AddColumnLane(int AX, int AFrom, int ATo)
{
    auto& list = FColumnLanes[AX];
    list.insert(std::upper_bound(list.begin(), list.end(), std::make_pair(AFrom, ATo)), std::make_pair(AFrom, ATo));
}

bool TMapArray::IsLane(int AX, int AY) const
{
    // A row lane covers the full width, so x does not matter. A column lane holds only within its
    // segments.
    if (FRowLanes.count(AY))
        return true;
    auto it = FColumnLanes.find(AX);
    if (it == FColumnLanes.end())
        return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [AY](const std::pair<int, int>& s) { return AY >= s.first && AY <= s.second; });
}

qint8 TMapArray::Item(int AX, int AY) const
{
    CheckRange(AX, AY);
    // Lanes are tested before walls, so a cell that is both counts as trunk.
    if (IsLane(AX, AY))
        return TrunkWay;
    return IsWall(AX, AY) ? WallWay : RouteWay;
}

// Finds the nearest lane from P in direction D, or P itself when it is already on one. Only lanes
// are examined, so the walk passes through walls, which lets it start inside a card.
QPoint TMapArray::WalkToTrunk(QPoint P, TMapDirection D) const
{
    CheckRange(P.x(), P.y());
    if (IsLane(P.x(), P.y()))
        return P;
    switch (D) {
    case TMapDirection::mdLeft:
    case TMapDirection::mdRight: {
        // Along a row: the nearest column lane holding this y (a row lane would have matched).
        const bool left = D == TMapDirection::mdLeft;
        std::optional<int> best;
        for (const auto& [x, segments] : FColumnLanes) {
            if (left ? x > P.x() : x < P.x())
                continue;
            if (x < 0 || x >= FWidth)
                continue;
            const bool holds = std::any_of(segments.begin(), segments.end(), [&](const std::pair<int, int>& s) {
                return P.y() >= s.first && P.y() <= s.second;
            });
            if (holds && (!best || (left ? x > *best : x < *best)))
                best = x;
        }
        // With no lane on that side, this checks a position just outside the map and therefore
        // throws, so best is not read while empty.
        if (!best)
            CheckRange(left ? -1 : FWidth, P.y());
        return QPoint(*best, P.y());
    }
    case TMapDirection::mdUp:
    case TMapDirection::mdDown: {
        const bool up = D == TMapDirection::mdUp;
        std::optional<int> best;
        auto consider = [&](int y) {
            if (y < 0 || y >= FHeight || (up ? y > P.y() : y < P.y()))
                return;
            if (!best || (up ? y > *best : y < *best))
                best = y;
        };
        // The row lanes are sorted, so the nearest one is a single lookup: the last at or above P
        // going up, the first at or below it going down.
        auto rowAt = up ? FRowLanes.upper_bound(P.y()) : FRowLanes.lower_bound(P.y());
        if (up && rowAt != FRowLanes.begin())
            consider(*std::prev(rowAt));
        if (!up && rowAt != FRowLanes.end())
            consider(*rowAt);
        if (auto it = FColumnLanes.find(P.x()); it != FColumnLanes.end())
            for (const auto& s : it->second) {
                if (P.y() >= s.first && P.y() <= s.second)
                    consider(P.y());
                else
                    consider(up ? s.second : s.first);
            }
        if (!best)
            CheckRange(P.x(), up ? -1 : FHeight);
        return QPoint(P.x(), *best);
    }
    }
    MapUnknownError();
}

// ---- TFlowChartMaps ----

void TFlowChartMaps::Clear()
{
    FTrunkArray.Clear();
    FMapData.Clear();
}

void TFlowChartMaps::RefreshMapData()
{
    // Routes recorded for the previous layout must not push new lines aside.
    FLinkLineCaches.Clear();
    FMapData.SetSize(Width, Height);
    const int rows = FCoordsArray.Row(), cols = FCoordsArray.Column();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (const TLinkRect& b = FCoordsArray.Item(r, c).BoundRect; !b.IsEmpty())
                FMapData.AddWall(b);
    MapCheck(HorizontalInterval != 0 && VerticalInterval != 0, "intervals");
    // Probes one point near each corner of the map. With an interval of 100 and a width of 1000
    // the x values are 98 and 901. A wall there means the cards reach into the outer margin, and
    // the layout is refused.
    const int I = HorizontalInterval;
    for (QPoint p : {QPoint(I - 2, I - 2), QPoint(Width - I + 1, I - 2), QPoint(Width - I + 1, Height - I + 1),
                     QPoint(I - 2, Height - I + 1)})
        if (FMapData.IsWallWay(p.x(), p.y()))
            throw Exception(QStringLiteral("流程图数据生成策略存在问题"));

    // One more than the cards in each direction, because the margins before the first and after
    // the last card also get trunk points.
    FTrunkArray.SetSize(cols + 1, rows + 1);
    // P is the right edge of the column before and Q the bottom of the card above, both starting
    // at the map's edge. With P = 300 and the next card's left edge at 401, the middle is 350.5
    // and rounds to 350.
    int P = 0;
    for (int c = 0; c < cols; ++c) {
        int Q = 0, x = 0;
        for (int r = 0; r < rows; ++r) {
            const TLinkRect& d = FCoordsArray.Item(r, c).DefaultRect;
            x = RoundToEvenInt((d.Left - P) / 2.0 + P);
            FTrunkArray.Item(c, r) = QPoint(x, RoundToEvenInt((d.Top - Q) / 2.0 + Q));
            Q = d.Bottom;
        }
        FTrunkArray.Item(c, rows) = QPoint(x, RoundToEvenInt((Height - Q) / 2.0 + Q));
        P = rows > 0 ? FCoordsArray.Item(0, c).DefaultRect.Right : P;
    }
    {
        const int x = RoundToEvenInt((Width - P) / 2.0 + P);
        int Q = 0;
        for (int r = 0; r < rows; ++r) {
            const TLinkRect& d = FCoordsArray.Item(r, cols - 1).DefaultRect;
            FTrunkArray.Item(cols, r) = QPoint(x, RoundToEvenInt((d.Top - Q) / 2.0 + Q));
            Q = d.Bottom;
        }
        FTrunkArray.Item(cols, rows) = QPoint(x, RoundToEvenInt((Height - Q) / 2.0 + Q));
    }
    // The lanes need the trunk points of the first row on one height and those of the first column
    // on one x. Cards that are out of line there are refused.
    for (int c = 1; c <= cols; ++c)
        if (FTrunkArray.Item(c, 0).y() != FTrunkArray.Item(0, 0).y())
            MapUnknownError();
    for (int r = 1; r <= rows; ++r)
        if (FTrunkArray.Item(0, r).x() != FTrunkArray.Item(0, 0).x())
            MapUnknownError();

    // Without cards there are no gaps to run lanes through, and the map stays without any.
    if (FTrunkArray.Width() < 2 || FTrunkArray.Height() < 2)
        return;
    for (int r = 0; r < FTrunkArray.Height(); ++r)
        for (int c = 0; c < FTrunkArray.Width(); ++c)
            if (const int y = FTrunkArray.Item(c, r).y(); y >= 0 && y < Height)
                FMapData.AddRowLane(y);
    for (int c = 0; c < FTrunkArray.Width(); ++c) {
        const int x = FTrunkArray.Item(c, 0).x();
        // Cuts the column at the inner trunk rows, so that one blocked stretch does not cost the
        // whole lane. With trunk rows 50, 500 and 950 and a height of 1000, the segments are 0 to
        // 500 and 500 to 998.
        std::vector<int> ys{0};
        for (int r = 1; r < FTrunkArray.Height() - 1; ++r)
            ys.push_back(FTrunkArray.Item(c, r).y());
        ys.push_back(Height - 1);
        for (size_t i = 1; i < ys.size(); ++i) {
            const int y1 = ys[i - 1], y2 = ys[i];
            if (FMapData.HasWallInColumn(x, y1, y2 - 1))
                continue;
            FMapData.AddColumnLane(x, y1, i + 1 == ys.size() ? Height - 2 : y2);
        }
    }
}

// Looks for a free parallel position near ABase. It tries 0, 20, -20, 40, -40 and so on while the
// offset stays below ALimit, then starts again with step 10 and after that 5. When nothing is free
// it returns 0, and the line shares its lane with another.
int TFlowChartMaps::FindFreeOffset(QPoint S, QPoint E, bool AVertical, int ABase, int ALimit) const
{
    int step = 20, k = 1, offset = 0;
    bool plus = true;
    while (step > 4) {
        const QPoint a = AVertical ? QPoint(ABase + offset, S.y()) : QPoint(S.x(), ABase + offset);
        const QPoint b = AVertical ? QPoint(ABase + offset, E.y()) : QPoint(E.x(), ABase + offset);
        if (!FLinkLineCaches.HasLine(a, b))
            return offset;
        if (plus) {
            offset = step * k;
            plus = false;
        } else {
            offset = -step * k;
            plus = true;
            ++k;
        }
        if (std::abs(offset) >= ALimit) {
            step /= 2;
            offset = 0;
            k = 1;
        }
    }
    return 0;
}

void TFlowChartMaps::AdjustLinkLine(TLinkLinePath& APath) const
{
    const int n = APath.Count();
    // Straight lines keep their place. Their ends are tied to the link area and the facing edge of
    // the target.
    if (!APath.IsAdjustLine || n <= 2)
        return;
    // prev holds the corner as first routed and cur the same corner after earlier shifts. The
    // offset is measured from prev, so shifts do not add up.
    QPoint prev = APath.Item(1).Point, cur = prev;
    for (int i = 2; i < n; ++i) {
        const QPoint next = APath.Item(i).Point;
        QPoint a = cur, b = next;
        if (prev.x() == next.x()) {
            // Half the gap less 10 keeps shifted lines away from the cards. An interval of 100
            // gives a limit of 40, so the offset stays under 40.
            const int off = FindFreeOffset(cur, next, true, prev.x(), int(std::trunc(HorizontalInterval / 2.0 - 10)));
            a = QPoint(prev.x() + off, cur.y());
            b = QPoint(prev.x() + off, next.y());
        } else if (prev.y() == next.y()) {
            const int off = FindFreeOffset(cur, next, false, prev.y(), int(std::trunc(VerticalInterval / 2.0)) - 10);
            a = QPoint(cur.x(), prev.y() + off);
            b = QPoint(next.x(), prev.y() + off);
        }
        // Both ends of a segment move together, and b carries the shift on to the next corner. If
        // (50,40) to (50,90) moves by 20, the corners become (70,40) and (70,90), and the next
        // segment starts at (70,90). Point 0, the centre of the link area, is never moved.
        APath.SetItem(i - 1, {APath.Item(i - 1).Kind, a});
        prev = next;
        cur = b;
    }
    APath.SetItem(n - 1, {APath.Item(n - 1).Kind, cur});
}

std::unique_ptr<TLinkLinePath> TFlowChartMaps::GetLinkLinePath(const TLinkRect& A, int AStartRow, int AStartColumn,
                                                               int AEndRow, int AEndColumn)
{
    const TLinkRect S = FCoordsArray.Item(AStartRow, AStartColumn).ActualRect;
    const TLinkRect T = FCoordsArray.Item(AEndRow, AEndColumn).ActualRect;
    const QPoint C = A.Center(), Sc = S.Center(), Tc = T.Center();
    auto path = std::make_unique<TLinkLinePath>();
    path->StartRect = A;
    path->MoveTo(C);
    // Grown by 1 because Contains leaves out the right and bottom edges, and a line may end
    // exactly on them.
    const TLinkRect T1 = T.Inflated(1, 1);
    auto onTarget = [&](QPoint E) { return T1.Contains(E); };
    const TMapArray& map = FMapData;
    if (AStartRow == AEndRow && AStartColumn == AEndColumn) {
        const TMapDirection D = C.x() < Sc.x() ? TMapDirection::mdLeft : TMapDirection::mdRight;
        const int ex = D == TMapDirection::mdLeft ? S.Left : S.Right;
        // Aims halfway between the link and the farther edge, so the loop returns well apart from
        // where it left. For a card from 0 to 100, a link at 20 comes back at 60 and one at 70 at
        // 35.
        const int ey = C.y() < Sc.y() ? int(std::trunc((C.y() + S.Bottom) / 2.0)) : int(std::trunc((C.y() + S.Top) / 2.0));
        const QPoint E(ex, ey);
        path->LineTo(map.WalkToTrunk(C, D));
        path->LineTo(map.WalkToTrunk(E, D));
        path->LineTo(E);
        path->IsAdjustLine = true;
    } else if (AStartColumn == AEndColumn) {
        const bool below = AEndRow > AStartRow;
        bool straight = false;
        // A straight drop is allowed only between neighbouring rows, and only from the half of the
        // card that faces the target. Otherwise the line leaves at the nearer side and enters the
        // target's side at mid-height.
        if (std::abs(AStartRow - AEndRow) == 1 && (below ? Sc.y() < C.y() : Sc.y() >= C.y())) {
            const QPoint E(C.x(), below ? T.Top : T.Bottom);
            if (onTarget(E)) {
                path->LineTo(E);
                straight = true;
            }
        }
        if (!straight) {
            const TMapDirection D = C.x() < Sc.x() ? TMapDirection::mdLeft : TMapDirection::mdRight;
            const QPoint W = map.WalkToTrunk(C, D);
            path->LineTo(W);
            path->LineTo(QPoint(W.x(), Tc.y()));
            path->LineTo(QPoint(D == TMapDirection::mdLeft ? T.Left : T.Right, Tc.y()));
            path->IsAdjustLine = true;
        }
    } else if (AStartRow == AEndRow) {
        bool clear = true;
        // Cards in between block a straight line. For neighbouring columns the loop does not run
        // and the way is clear.
        for (int c = std::min(AStartColumn, AEndColumn) + 1; c < std::max(AStartColumn, AEndColumn); ++c)
            clear = clear && FCoordsArray.Item(AStartRow, c).BoundRect.IsEmpty();
        bool straight = false;
        if (clear) {
            const QPoint E(AStartColumn < AEndColumn ? T.Left : T.Right, C.y());
            if (onTarget(E)) {
                path->LineTo(E);
                straight = true;
            }
        }
        if (!straight) {
            const TMapDirection D = C.y() < Sc.y() ? TMapDirection::mdUp : TMapDirection::mdDown;
            const QPoint W = map.WalkToTrunk(C, D);
            path->LineTo(W);
            path->LineTo(QPoint(Tc.x(), W.y()));
            path->LineTo(QPoint(Tc.x(), D == TMapDirection::mdUp ? T.Top : T.Bottom));
            path->IsAdjustLine = true;
        }
    } else {
        // Cards in different rows and columns are joined by two walks: sideways from the link to
        // W1, and from the target's edge back to W2. With W1 (50,120), W2 (600,450) and E
        // (600,500), the line turns at (50,120), (50,450) and (600,450).
        const TMapDirection D1 = C.x() < Sc.x() ? TMapDirection::mdLeft : TMapDirection::mdRight;
        const QPoint W1 = map.WalkToTrunk(C, D1);
        const bool below = AStartRow < AEndRow;
        const QPoint E(Tc.x(), below ? T.Top : T.Bottom);
        const QPoint W2 = map.WalkToTrunk(E, below ? TMapDirection::mdUp : TMapDirection::mdDown);
        path->LineTo(W1);
        path->LineTo(QPoint(W1.x(), W2.y()));
        path->LineTo(W2);
        path->LineTo(E);
        path->IsAdjustLine = true;
    }
    // This order matters. The hit areas need the final points, and the path enters the cache last
    // so that it does not count as an obstacle to itself.
    AdjustLinkLine(*path);
    path->BuildLinkArea();
    FLinkLineCaches.AddLinkLine(path.get());
    return path;
}
