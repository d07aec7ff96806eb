/*
 * Computes column counts, gaps, a default scale and card positions for a chart of rows, from sizes
 * alone and without shared state. The gap from CalcHorizontalInterval rests on the count from
 * CalcColumnCount, and LayoutItems takes a gap as input and wraps by the real card widths.
 */
#include "flowchart/UPageFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "Tavren/Tavren.SystemUtils.h"

namespace PageFlowLayout {

int CalcColumnCount(int AWidth, int ADefaultWidth)
{
    // n cards need n + 1 gaps of at least 100: width 1000 with cards of 200 gives 900 / 300 = 3.
    return std::max(1, int(std::trunc(double(AWidth - 100) / (ADefaultWidth + 100))));
}

int CalcHorizontalInterval(int AWidth, int ADefaultWidth)
{
    const int n = CalcColumnCount(AWidth, ADefaultWidth);
    return int(std::trunc(double(AWidth - n * ADefaultWidth) / (n + 1)));
}

int AutoWrapAvailableWidth(int AAvailableWidth, int ADefaultWidth)
{
    return ADefaultWidth + 200 >= AAvailableWidth ? ADefaultWidth + 202 : AAvailableWidth;
}

float CalcDefaultPageScale(int A, QSize D, const std::function<QSize(QSize)>& AOuterSize)
{
    // Card widths from minW to maxW give six columns: for A = 1900 that is 158 to 200. If no tenth
    // lands in that range, low lies above high and their mean is used, such as 0.15 between 0.1
    // and 0.2.
    const int maxW = int(std::trunc((A - 100) / 6.0)) - 100;
    const int minW = int(std::trunc((A - 100) / 7.0)) - 99;
    auto widthAt = [&](double s) {
        return AOuterSize(QSize(int(std::trunc(D.width() * s)), int(std::trunc(D.height() * s)))).width();
    };
    double low = 0.1, high = 0.1;
    for (int i = 1; i <= 10; ++i)
        if (widthAt(i / 10.0) >= minW) {
            low = i / 10.0;
            break;
        }
    for (int i = 10; i >= 1; --i)
        if (widthAt(i / 10.0) <= maxW) {
            high = i / 10.0;
            break;
        }
    if (high - low >= -0.001)
        return float(high);
    // Two decimals, as the number is shown and stored.
    return float(StrToFloatInv(FormatFloatInv(QStringLiteral("0.00"), (low + high) / 2)));
}

TLayout LayoutItems(const std::vector<QSizeF>& ASizes, QSize A, int I, int AVertical, int ADefaultWidth)
{
    TLayout L;
    L.Cards.resize(ASizes.size());
    double x = I, y = I, rowHeight = 0;
    int row = 0, column = 0;
    std::vector<size_t> current;
    auto closeRow = [&] {
        // A row's height is known only once its last card is placed, so this must run before
        // rowHeight is reset.
        for (size_t i : current)
            L.Cards[i].Height = rowHeight;
        current.clear();
    };
    for (size_t i = 0; i < ASizes.size(); ++i) {
        const QSizeF size = ASizes[i];
        if (x + size.width() > A.width() - I) {
            x = I;
            y += std::ceil(rowHeight) + 200;
            closeRow();
            rowHeight = 0;
            ++row;
            column = 0;
        }
        rowHeight = std::max(rowHeight, size.height());
        L.Cards[i].Pos = QPoint(int(std::trunc(x)), int(std::trunc(y)));
        L.Cards[i].Row = row;
        L.Cards[i].Column = column;
        current.push_back(i);
        if (ADefaultWidth < size.width()) {
            // A wide card advances x by whole slots, keeping later cards on the grid: gap 100,
            // slot card 200, width 350 gives ceil(450 / 300) = 2 slots.
            const int n = int(std::ceil((I + size.width()) / double(I + ADefaultWidth)));
            x += n * (ADefaultWidth + I);
            column += n - 1;
        } else {
            x += I + size.width();
            column += 1;
        }
    }
    y += std::ceil(rowHeight) + AVertical;
    // The last row has no following card to close it.
    closeRow();
    L.ContentSize = QSize(A.width(), int(std::nearbyint(y)));
    L.PageColumn = CalcColumnCount(A.width(), ADefaultWidth);
    L.PageRow = row + 1;
    return L;
}

} // namespace PageFlowLayout
