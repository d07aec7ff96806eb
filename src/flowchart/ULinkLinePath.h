#pragma once
// One routed connecting line of the page flow chart (an orthogonal polyline from a link
// area to another card), the cache of the segments routed so far, and the lines of each
// page.
#include <QHash>
#include <QPoint>
#include <memory>
#include <vector>

class TWirePage;

enum class TLinkPathPointKind : quint8 { MoveTo, LineTo };

struct TLinkPathPoint {
    TLinkPathPointKind Kind = TLinkPathPointKind::MoveTo;
    QPoint Point;
    bool operator==(const TLinkPathPoint&) const = default;
};

// An integer rectangle by its edges: contains (x, y) when Left <= x < Right and
// Top <= y < Bottom.
struct TLinkRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Contains(QPoint P) const { return Left <= P.x() && P.x() < Right && Top <= P.y() && P.y() < Bottom; }
    TLinkRect Inflated(int ADx, int ADy) const { return {Left - ADx, Top - ADy, Right + ADx, Bottom + ADy}; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QPoint Center() const { return QPoint(Left + (Right - Left) / 2, Top + (Bottom - Top) / 2); }
    bool operator==(const TLinkRect&) const = default;
};

class TLinkLinePath {
public:
    void Clear();
    void MoveTo(QPoint APoint) { FPathList.push_back({TLinkPathPointKind::MoveTo, APoint}); }
    void LineTo(QPoint APoint) { FPathList.push_back({TLinkPathPointKind::LineTo, APoint}); }
    int Count() const { return int(FPathList.size()); }
    // Raises for an index outside the path.
    const TLinkPathPoint& Item(int AIndex) const;
    void SetItem(int AIndex, const TLinkPathPoint& AValue);
    QPoint FirstPoint() const { return FPathList.empty() ? QPoint() : FPathList.front().Point; }
    QPoint LastPoint() const { return FPathList.empty() ? QPoint() : FPathList.back().Point; }
    TLinkRect StartRect;
    bool IsAdjustLine = false;
    // The start rectangle grown by 1, and every segment grown across its direction.
    void BuildLinkArea();
    bool ContainPoint(QPoint APoint) const;
    const std::vector<TLinkRect>& LinkAreas() const { return FLinkArea; }

private:
    std::vector<TLinkPathPoint> FPathList;
    std::vector<TLinkRect> FLinkArea;
};

// The segments of one direction, keyed by their fixed coordinate: per key the disjoint
// closed intervals of the other coordinate, sorted.
class TLinkSortList {
public:
    // A conflict: a segment on the same line whose closed range meets [AFrom, ATo].
    bool HasLine(int AKey, int AFrom, int ATo) const;
    // Nothing when it conflicts.
    void Add(int AKey, int AFrom, int ATo);
    void Clear() { FLines.clear(); }
    int Count() const;

private:
    QHash<int, std::vector<std::pair<int, int>>> FLines;
};

class TLinkLineCaches {
public:
    // Every LineTo of the path as a segment from the point before it.
    void AddLinkLine(const TLinkLinePath* APath);
    // Vertical and horizontal segments are kept; others are dropped.
    void AddLine(QPoint AStart, QPoint AEnd);
    bool HasLine(QPoint AStart, QPoint AEnd) const;
    void Clear();
    int VerticalCount() const { return FVerticalLines.Count(); }
    int HorizontalCount() const { return FHorizontalLines.Count(); }

private:
    TLinkSortList FVerticalLines;    // keyed by x
    TLinkSortList FHorizontalLines;  // keyed by y
};

// The lines that start on one page's card.
class TPageLinkLineList {
public:
    explicit TPageLinkLineList(TWirePage* APage) : FPage(APage) {}
    TWirePage* Page() const { return FPage; }
    void Add(std::unique_ptr<TLinkLinePath> APath) { FItems.push_back(std::move(APath)); }
    const std::vector<std::unique_ptr<TLinkLinePath>>& Items() const { return FItems; }
    // The last path whose hit areas hold the point.
    TLinkLinePath* FinLinkLinePath(QPoint APoint) const;

private:
    TWirePage* FPage;
    std::vector<std::unique_ptr<TLinkLinePath>> FItems;
};

class TDocumentLinkLines {
public:
    void AddLinePath(TWirePage* APage, std::unique_ptr<TLinkLinePath> APath);
    TPageLinkLineList* GetLineListByPage(TWirePage* APage) const;
    // The page lists from the last to the first, the paths of each from the last.
    TLinkLinePath* FinLinkLinePath(QPoint APoint) const;
    const std::vector<std::unique_ptr<TPageLinkLineList>>& Lists() const { return FLists; }
    void Clear() { FLists.clear(); }

private:
    std::vector<std::unique_ptr<TPageLinkLineList>> FLists;
};
