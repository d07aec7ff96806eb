/*
 * Computes positions and total heights for the design panel from plain sizes, without touching a
 * widget. Both layout functions walk their input once with a running x and y and return one
 * position per input, so callers can match results by index. The clamp keeps a dragged panel
 * reachable.
 */
#include "online/design/UDesignLayout.h"

#include <algorithm>

namespace {
constexpr double KTileMargin = 12;
constexpr double KTileSpacing = 24;
constexpr double KSwatchMargin = 15;
constexpr double KEmptySwatchArea = 100;
} // namespace

TDesignLayoutResult LayoutSectionTiles(const std::vector<TDesignTileBox>& ATiles, double ASectionWidth,
                                       double AHeaderHeight)
{
    TDesignLayoutResult out;
    out.Positions.reserve(ATiles.size());
    double x = KTileMargin, y = KTileMargin, h = 0;
    for (size_t i = 0; i < ATiles.size(); ++i) {
        const TDesignTileBox& tile = ATiles[i];
        if (tile.IsRow) {
            // Rows carry no margin: heights of 40 and 50 give tops 0 and 40 and h = 90.
            if (i == 0)
                y = 0;
            out.Positions.emplace_back(0, y);
            h += tile.Size.height();
            y += tile.Size.height();
            x = 0;
            continue;
        }
        out.Positions.emplace_back(x, y);
        // Tiles 120 by 150 in a width of 300 go to x 12 and 156; then x is 300, 300 + 120 does not
        // fit, and the next row starts at y = 12 + 150 + 12 = 174.
        x += tile.Size.width() + KTileSpacing;
        // The row ends when one more tile of this width would not fit.
        if (x + tile.Size.width() > ASectionWidth) {
            h = y + tile.Size.height() + KTileMargin;
            y = h;
            x = KTileMargin;
        } else {
            h = y + tile.Size.height() + KTileMargin;
        }
    }
    out.Height = AHeaderHeight + h;
    return out;
}

TDesignLayoutResult LayoutSwatches(const std::vector<QSizeF>& ASwatches, double AAreaWidth)
{
    TDesignLayoutResult out;
    out.Positions.reserve(ASwatches.size());
    double x = KSwatchMargin, y = KSwatchMargin;
    for (const QSizeF& s : ASwatches) {
        out.Positions.emplace_back(x, y);
        // Taken before the wrap, so a wrap after the last swatch adds no empty row.
        out.Height = y + s.height() + KSwatchMargin;
        x += s.width() + KSwatchMargin;
        if (x + s.width() > AAreaWidth - KSwatchMargin) {
            y += s.height() + KSwatchMargin;
            x = KSwatchMargin;
        }
    }
    if (ASwatches.empty())
        out.Height = KEmptySwatchArea;
    return out;
}

QPointF ClampPanelPosition(const QPointF& APos, double APanelWidth, const QSizeF& AClient, double ACloseWidth,
                           double ATitleBarHeight)
{
    double x = APos.x(), y = APos.y();
    // With a panel 300 wide and a close button of 20, x may go down to -260.
    x = std::max(x, ACloseWidth + 20 - APanelWidth);
    y = std::max(y, 0.0);
    x = std::min(x, AClient.width() - 20);
    y = std::min(y, AClient.height() - ATitleBarHeight);
    return QPointF(x, y);
}
