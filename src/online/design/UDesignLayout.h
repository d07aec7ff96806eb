#pragma once
// The geometry of the design-system panel, kept free of widgets so that it can be checked
// on its own: where the tiles of a section go, where the colour selector's swatches go,
// and which tiles lie in the visible band of the scrolled panel.
#include <QPointF>
#include <QSizeF>
#include <vector>

// One tile of a section as the layout sees it: its size, and whether it is a full-width
// row (a text style) rather than a grid tile.
struct TDesignTileBox {
    QSizeF Size;
    bool IsRow = false;
};

struct TDesignLayoutResult {
    std::vector<QPointF> Positions; // one per input, in its order
    double Height = 0;              // the whole height the layout needs
};

// Grid tiles from (12, 12) with 24 between them and 12 below each row; rows stack from the
// top without gaps. AHeaderHeight is added to the height (the section's title bar).
TDesignLayoutResult LayoutSectionTiles(const std::vector<TDesignTileBox>& ATiles, double ASectionWidth,
                                       double AHeaderHeight);

// The colour selector's swatches: from (15, 15), 15 apart, wrapping before the right
// margin of 15; an empty area is 100 high.
TDesignLayoutResult LayoutSwatches(const std::vector<QSizeF>& ASwatches, double AAreaWidth);

// A tile from ATop to ATop + AHeight meets the band [ABandTop, ABandBottom] (touching edges
// do not count): it holds a decoded picture exactly then.
inline bool TileMeetsBand(double ATop, double AHeight, double ABandTop, double ABandBottom)
{
    return ATop < ABandBottom && ATop + AHeight > ABandTop;
}

// Where a panel dragged by its title bar may go inside its window's client area: the
// close button plus 20 stays inside on the left, 20 on the right, the title bar at the
// bottom, and the top stays inside.
QPointF ClampPanelPosition(const QPointF& APos, double APanelWidth, const QSizeF& AClient, double ACloseWidth,
                           double ATitleBarHeight);
