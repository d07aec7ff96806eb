#pragma once
// Where the cards of the page flow chart go: rows filled from the left with gaps shared
// evenly, cards wider than a slot covering several slots, and the default page scale at
// which six to seven pages fit in a row.
#include <QPoint>
#include <QSize>
#include <QSizeF>
#include <functional>
#include <vector>

namespace PageFlowLayout {

// Cards that fit in a row of the width: at least 1.
int CalcColumnCount(int AWidth, int ADefaultWidth);
// The free width shared by the gaps around that many cards.
int CalcHorizontalInterval(int AWidth, int ADefaultWidth);
// Auto-wrap on a window too narrow for one card and its gaps lays one card per row.
int AutoWrapAvailableWidth(int AAvailableWidth, int ADefaultWidth);

// AOuterSize: the card size around a page of the given size (its device shell, or the page
// itself without one).
float CalcDefaultPageScale(int AAvailableWidth, QSize ADefaultPageSize, const std::function<QSize(QSize)>& AOuterSize);

struct TCardPlace {
    QPoint Pos;
    int Row = 0;
    int Column = 0;
    double Height = 0;  // the row's height
};

struct TLayout {
    std::vector<TCardPlace> Cards;
    QSize ContentSize;
    int PageColumn = 0;
    int PageRow = 0;
};

TLayout LayoutItems(const std::vector<QSizeF>& ACardSizes, QSize AAvailable, int AHorizontalInterval,
                    int AVerticalInterval, int ADefaultWidth);

} // namespace PageFlowLayout
