// Where the flow chart's cards go: columns and gaps for a width, wide cards covering slots,
// a window too narrow for one card, the default page scale.
#include <gtest/gtest.h>

#include "flowchart/UPageFlowLayout.h"

using namespace PageFlowLayout;

namespace {

TEST(PageFlowLayout, ColumnsAndGaps)
{
    EXPECT_EQ(CalcColumnCount(1000, 190), 3);  // (1000 - 100) / 290
    EXPECT_EQ(CalcColumnCount(200, 190), 1);   // at least one
    EXPECT_EQ(CalcHorizontalInterval(1000, 190), 107);  // (1000 - 570) / 4
    EXPECT_EQ(AutoWrapAvailableWidth(350, 190), 392);
    EXPECT_EQ(AutoWrapAvailableWidth(391, 190), 391);
}

TEST(PageFlowLayout, RowsWideCardsAndRowHeights)
{
    // Default slot 100 wide, gaps 50, 800 available (rows end at 750).
    const std::vector<QSizeF> sizes = {{100, 80}, {100, 120}, {260, 90}, {100, 70}, {100, 60}};
    const TLayout L = LayoutItems(sizes, QSize(800, 800), 50, 200, 100);
    ASSERT_EQ(L.Cards.size(), 5u);
    EXPECT_EQ(L.Cards[0].Pos, QPoint(50, 50));
    EXPECT_EQ(L.Cards[1].Pos, QPoint(200, 50));
    // The wide card covers ceil((50 + 260) / 150) = 3 slots; the column advances by 2.
    EXPECT_EQ(L.Cards[2].Pos, QPoint(350, 50));
    EXPECT_EQ(L.Cards[2].Column, 2);
    EXPECT_EQ(L.Cards[3].Row, 1);
    EXPECT_EQ(L.Cards[3].Column, 0);
    EXPECT_EQ(L.Cards[3].Pos, QPoint(50, 50 + 120 + 200));
    EXPECT_EQ(L.Cards[4].Column, 1);
    EXPECT_EQ(L.Cards[4].Pos, QPoint(200, 370));
    for (int i : {0, 1, 2})
        EXPECT_EQ(L.Cards[i].Height, 120);
    EXPECT_EQ(L.Cards[4].Height, 70);
    EXPECT_EQ(L.ContentSize, QSize(800, 370 + 70 + 200));
    EXPECT_EQ(L.PageRow, 2);
    EXPECT_EQ(L.PageColumn, CalcColumnCount(800, 100));
}

TEST(PageFlowLayout, ACardThatDoesNotFitLeavesTheFirstRowEmpty)
{
    const TLayout L = LayoutItems({{500, 100}}, QSize(300, 800), 50, 200, 100);
    EXPECT_EQ(L.Cards[0].Row, 1);
    EXPECT_EQ(L.Cards[0].Pos, QPoint(50, 250));
}

TEST(PageFlowLayout, DefaultScaleFitsSixToSevenPagesARow)
{
    const auto plain = [](QSize s) { return s; };
    // 1920 wide: a page must be 161 ... 203 wide; 375 * 0.5 = 187.
    EXPECT_FLOAT_EQ(CalcDefaultPageScale(1920, QSize(375, 667), plain), 0.5f);
    // With a shell 40 wider: 0.4 gives 190, 0.5 gives 227 (too wide).
    const auto shell = [](QSize s) { return s + QSize(40, 160); };
    EXPECT_FLOAT_EQ(CalcDefaultPageScale(1920, QSize(375, 667), shell), 0.4f);
    // Even the smallest step is too wide: the smallest scale.
    EXPECT_FLOAT_EQ(CalcDefaultPageScale(1000, QSize(1000, 800), plain), 0.1f);
    // The steps jump over the band 115 ... 150 (100, then 200): the middle, to two decimals.
    EXPECT_FLOAT_EQ(CalcDefaultPageScale(1600, QSize(1000, 800), plain), 0.15f);
}

} // namespace
