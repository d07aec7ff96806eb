#pragma once
// The routing grid of the page flow chart: card outlines are walls, the middle lines of the
// gaps between rows and columns are lanes (trunks). A line leaves its link area sideways or
// up and down to the nearest lane, follows lanes and enters its target card at an edge; the
// path's shape follows from where the two cards lie, and its inner segments are then moved
// apart from the segments of earlier lines.
//
// The map answers per cell (free, wall, lane) like a pixel map of the whole chart, but keeps
// only the lanes and the cards: a chart of 200 desktop pages is tens of thousands of pixels
// high, far too large to hold byte by byte for each layout.
#include <QPoint>
#include <QSize>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "flowchart/ULinkLinePath.h"

enum class TMapDirection { mdLeft = 0, mdUp = 1, mdRight = 2, mdDown = 3 };

struct TCoordItem {
    TLinkRect BoundRect;    // the card's bounds
    TLinkRect DefaultRect;  // the card's slot in the default layout
    TLinkRect ActualRect;   // the card's display (page picture or device shell)
};

class TPageCoordinateArray {
public:
    void SetSize(int ARows, int AColumns);
    int Row() const { return FRow; }
    int Column() const { return FColumn; }
    // Asserts both ranges.
    TCoordItem& Item(int ARow, int AColumn);
    const TCoordItem& Item(int ARow, int AColumn) const;

private:
    int FRow = 0, FColumn = 0;
    std::vector<TCoordItem> FDataArray;
};

class TTrunkPointArray {
public:
    void SetSize(int AWidth, int AHeight);
    void Clear() { SetSize(0, 0); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    QPoint& Item(int AX, int AY);
    QPoint Item(int AX, int AY) const;

private:
    int FWidth = 0, FHeight = 0;
    std::vector<QPoint> FDataArray;
};

// Cell values: 0 free, 1 wall (a card's outline), 2 lane.
class TMapArray {
public:
    static constexpr qint8 RouteWay = 0, WallWay = 1, TrunkWay = 2;
    void SetSize(int AWidth, int AHeight);
    void Clear() { SetSize(0, 0); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Asserts 0 <= x < Width and 0 <= y < Height.
    qint8 Item(int AX, int AY) const;
    bool IsTrunkWay(int AX, int AY) const { return Item(AX, AY) == TrunkWay; }
    bool IsWallWay(int AX, int AY) const { return Item(AX, AY) == WallWay; }
    bool IsRouteWay(int AX, int AY) const { return Item(AX, AY) == RouteWay; }

    void AddWall(const TLinkRect& AOutline) { FWalls.push_back(AOutline); }
    bool IsWall(int AX, int AY) const;
    // A wall cell at x in [AFrom, ATo].
    bool HasWallInColumn(int AX, int AFrom, int ATo) const;
    void AddRowLane(int AY) { FRowLanes.insert(AY); }
    void AddColumnLane(int AX, int AFrom, int ATo);
    bool IsLane(int AX, int AY) const;
    // The nearest lane cell from the point in the direction, the point itself included;
    // raises when the walk leaves the map.
    QPoint WalkToTrunk(QPoint APoint, TMapDirection ADirection) const;

private:
    void CheckRange(int AX, int AY) const;
    int FWidth = 0, FHeight = 0;
    std::vector<TLinkRect> FWalls;
    std::set<int> FRowLanes;
    // Per x the laid column segments (closed y ranges), sorted.
    std::map<int, std::vector<std::pair<int, int>>> FColumnLanes;
};

class TFlowChartMaps {
public:
    int HorizontalInterval = 0;
    int VerticalInterval = 0;
    int Width = 0;
    int Height = 0;
    QSize DefaultPageSize;

    TPageCoordinateArray& Coords() { return FCoordsArray; }
    const TMapArray& MapData() const { return FMapData; }
    const TTrunkPointArray& TrunkArray() const { return FTrunkArray; }
    TLinkLineCaches& LinkLineCaches() { return FLinkLineCaches; }

    void Clear();
    // Walls, lane crossings and lanes from the coordinate array; raises for a layout whose
    // margins are not free.
    void RefreshMapData();
    // The line from the link area on one card to another card, adjusted, with its hit
    // areas, and entered in the line cache; the caller owns it.
    std::unique_ptr<TLinkLinePath> GetLinkLinePath(const TLinkRect& AStartRect, int AStartRow, int AStartColumn,
                                                   int AEndRow, int AEndColumn);

    // Moves the inner segments of the path sideways until none lies on an earlier line.
    void AdjustLinkLine(TLinkLinePath& APath) const;
    // The first offset from the base (0, +20, -20, ..., the step halving down to 5 while
    // the offset stays under the limit) at which the segment, moved across its direction,
    // meets no cached segment; 0 when none is free.
    int FindFreeOffset(QPoint AStart, QPoint AEnd, bool AVertical, int ABase, int ALimit) const;

private:

    TMapArray FMapData;
    TPageCoordinateArray FCoordsArray;
    TLinkLineCaches FLinkLineCaches;
    TTrunkPointArray FTrunkArray;
};
