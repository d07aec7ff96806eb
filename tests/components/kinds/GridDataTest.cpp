/*
 * Fills a grid of variant cells from lists and by single writes, then reads it back as rows,
 * columns and JSON; a last test paints password dots and measures them. Rows may differ in length,
 * and the column count is that of the longest row. Fitting a list replaces the earlier content,
 * but a refused call leaves it alone. Reading past the end gives an invalid value or a null list,
 * while a negative index throws. The dots are checked by scanning one pixel row of a transparent
 * image for ink.
 */
#include "components/kinds/UWireGridData.h"

#include "InputKindsTestSupport.h"
#include "Tavren/Tavren.Error.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace {
using TGridRows = std::vector<std::vector<int>>;

// The grid's rows as numbers (-1 for an invalid cell).
TGridRows GridDataRows(TGridData& AGrid)
{
    TGridRows rows;
    for (int r = 0; r < AGrid.RowCount(); ++r) {
        std::vector<int> row;
        // The row pointer is used without a null check because r stays below RowCount. Rows are
        // not padded here, so a short row stays short in the comparison.
        for (const QVariant& v : *AGrid.GetRow(r))
            row.push_back(v.isValid() ? v.toInt() : -1);
        rows.push_back(row);
    }
    return rows;
}

QVariantList GridDataNumbers(int ACount)
{
    // Counting from 1 makes each value equal to its place in the list and keeps it apart from the
    // -1 that marks an invalid cell. A count of 0 gives an empty list.
    QVariantList values;
    for (int i = 1; i <= ACount; ++i)
        values.append(i);
    return values;
}

// Paints password dots in black with a 20-pixel font into a transparent 150 x 20 image.
QImage GridDataDots(const QString& AText, TTextAlign AAlign, const QRectF& ARect)
{
    // The image is wider than the rectangle the dots get, which leaves room for a dot drawn past
    // the right edge to show up.
    QImage img(150, 20, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the ink checks read alpha, so it has to be cleared
    // first.
    img.fill(Qt::transparent);
    QPainter p(&img);
    QFont f;
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(QColor(0, 0, 255));
    DrawPasswordDots(p, ARect, AText, AAlign, 1);
    return img;
}
} // namespace

TEST(GridData, FitsValuesRowByRowOrColumnByColumn)
{
    using M = TGridData::TDataFitMode;
    // Filling downward first needs the number of rows, rounded up: 5 values in 2 columns make 3
    // rows, so the first column takes 1 to 3 and the second 4 and 5. The last column may be short,
    // which shortens the lower rows. Fewer values than columns give only as many columns as there
    // are values: 3 values in 5 columns make 3.
    const struct {
        int Count, Columns;
        M Mode;
        TGridRows Rows;
        int ColumnCount;
    } cases[] = {
        {5, 2, M::dfLefRight, {{1, 2}, {3, 4}, {5}}, 2},
        {5, 2, M::dfTopBottom, {{1, 4}, {2, 5}, {3}}, 2},
        {7, 3, M::dfTopBottom, {{1, 4, 7}, {2, 5}, {3, 6}}, 3},
        {7, 3, M::dfLefRight, {{1, 2, 3}, {4, 5, 6}, {7}}, 3},
        {3, 5, M::dfLefRight, {{1, 2, 3}}, 3},
        {3, 1, M::dfTopBottom, {{1}, {2}, {3}}, 1},
        {0, 2, M::dfLefRight, {}, 0},
        {0, 2, M::dfTopBottom, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Count << " values in " << c.Columns << " columns, mode " << int(c.Mode));
        TGridData grid;
        grid.SetCell(0, 0, QStringLiteral("left over")); // fitting starts from an empty grid
        const QVariantList values = GridDataNumbers(c.Count);
        grid.FitData(&values, c.Columns, c.Mode);
        EXPECT_EQ(GridDataRows(grid), c.Rows);
        EXPECT_EQ(grid.RowCount(), int(c.Rows.size()));
        EXPECT_EQ(grid.ColumnCount(), c.ColumnCount);
    }
    // Strings become string cells.
    TGridData grid;
    const QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The third string starts the second row, so "c" is found at row 1, column 0.
    grid.FitData(&items, 2, M::dfLefRight);
    EXPECT_EQ(grid.GetCell(1, 0), QVariant(QStringLiteral("c")));
    // The type is checked as well, so the cell must hold a string itself and not merely something
    // that compares equal to one.
    EXPECT_EQ(grid.GetCell(0, 1).typeId(), QMetaType::QString);
}

// A bad column count has to be refused before the old content is cleared, otherwise the grid would
// be empty after the exception.
TEST(GridData, BadColumnCountsAndMissingListsLeaveTheGridAsItWas)
{
    TGridData grid;
    const QVariantList values = GridDataNumbers(4);
    grid.FitData(&values, 2, TGridData::TDataFitMode::dfLefRight);
    for (int columns : {0, -3}) {
        // The message is checked as well as the type, which a plain EXPECT_THROW would not do. The
        // failure line is reached only when FitData returns normally.
        try {
            grid.FitData(&values, columns, TGridData::TDataFitMode::dfTopBottom);
            ADD_FAILURE() << "no error for " << columns << " columns";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Incorrect ColumnCount"));
        }
        EXPECT_EQ(GridDataRows(grid), (TGridRows{{1, 2}, {3, 4}}));
    }
    // The casts choose between the two overloads, as a bare nullptr would fit both. The first call
    // also passes 0 columns and must not throw: with no list, the column count does not matter.
    grid.FitData(static_cast<const QVariantList*>(nullptr), 0, TGridData::TDataFitMode::dfLefRight);
    grid.FitData(static_cast<const QStringList*>(nullptr), 3, TGridData::TDataFitMode::dfLefRight);
    EXPECT_EQ(GridDataRows(grid), (TGridRows{{1, 2}, {3, 4}}));
}

TEST(GridData, CellsRowsAndColumnsInsideAndOutsideTheData)
{
    TGridData grid;
    grid.SetCell(0, 0, 1);
    // A row far past the end appends one row: callers fill rows in order.
    grid.SetCell(3, 0, 2);
    // The row went to index 1, not 3, and no empty rows were put in between.
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.GetCell(1, 0), QVariant(2));
    // A column past the end pads the row with invalid cells.
    grid.SetCell(1, 3, 9);
    EXPECT_EQ(GridDataRows(grid), (TGridRows{{1}, {2, -1, -1, 9}}));
    // The second row alone sets this count; the first still has one cell.
    EXPECT_EQ(grid.ColumnCount(), 4);
    grid.SetCell(1, 1, 5); // replaces
    EXPECT_EQ(grid.GetCell(1, 1), QVariant(5));

    // Outside the data: invalid values and null lists, no failure.
    EXPECT_FALSE(grid.GetCell(0, 2).isValid());
    EXPECT_FALSE(grid.GetCell(7, 0).isValid());
    EXPECT_EQ(grid.GetRow(2), nullptr);
    EXPECT_EQ(grid.GetColumn(4), nullptr);
    // A column has one entry for each row, so the short first row supplies an invalid value.
    // Column 4 above is null because no row reaches it.
    const auto column = grid.GetColumn(3);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(*column, (QVariantList{QVariant(), QVariant(9)}));
    // The row is the grid's own.
    grid.GetRow(0)->append(4);
    // Appending through the pointer lengthened the row without SetCell, so a caller holding a row
    // can change the grid.
    EXPECT_EQ(grid.GetCell(0, 1), QVariant(4));
    // Negative indexes are errors.
    EXPECT_THROW(grid.GetCell(-1, 0), std::out_of_range);
    EXPECT_THROW(grid.GetCell(0, -1), std::out_of_range);
    EXPECT_THROW(grid.GetRow(-1), std::out_of_range);

    // Rows are written at their own length, without padding, and an invalid cell inside a row
    // becomes null.
    EXPECT_EQ(grid.AsJSON(), QStringLiteral(R"({"rows":[[1,4],[2,5,null,9]]})"));
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_EQ(grid.AsJSON(), QStringLiteral(R"({"rows":[]})"));
}

// A 20-pixel font gives dots of 9 pixels at a pitch of 10; the rectangle from x 10 to 130
// holds 12 of them.
TEST(GridData, PasswordDotsFillTheRectangleFromTheAlignedStart)
{
    const QRectF rect(10, 0, 120, 20);
    const QString twenty(20, QLatin1Char('x'));
    // Short texts start where their whole pitch fits the alignment. Four dots take 40 of the 120
    // pixels, so centred they start at 10 + 80 / 2 = 50; two trailing ones start at 130 - 20 =
    // 110. Twenty would need 200 pixels, so 12 are drawn from the left edge whatever the
    // alignment.
    const struct {
        TTextAlign Align;
        const char* Name;
        QString Text;
        int Dots;
        int FirstInk;
    } cases[] = {
        {TTextAlign::Leading, "leading, overflowing", twenty, 12, 10},
        {TTextAlign::Center, "centred, overflowing", twenty, 12, 10},
        {TTextAlign::Trailing, "trailing, overflowing", twenty, 12, 10},
        {TTextAlign::Leading, "leading, short", QStringLiteral("abc"), 3, 10},
        {TTextAlign::Center, "centred, short", QStringLiteral("abcd"), 4, 50},
        {TTextAlign::Trailing, "trailing, short", QStringLiteral("ab"), 2, 110},
        {TTextAlign::Leading, "empty", QString(), 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage img = GridDataDots(c.Text, c.Align, rect);
        // Row 9 runs through the middle of the dots. The one-pixel gap between neighbours makes
        // each dot a run of its own, so runs count dots.
        EXPECT_EQ(InkRuns(img, 9), c.Dots);
        int first = -1, last = -1;
        // Only pixels more than half opaque count as ink, so a faint smoothed edge does not shift
        // the first or last position.
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, 9)) > 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_EQ(first, c.FirstInk);
        // Without dots, first is still -1 and the probes below would test an arbitrary pixel. With
        // dots, first + 4 is the middle of a dot 9 pixels wide.
        if (c.Dots > 0) {
            EXPECT_LT(last, 130); // nothing past the right edge
            // Dots are drawn in the pen's colour, centred vertically (rows 5 to 13).
            EXPECT_EQ(img.pixel(first + 4, 9), qRgb(0, 0, 255));
            EXPECT_EQ(qAlpha(img.pixel(first + 4, 2)), 0);
            EXPECT_EQ(qAlpha(img.pixel(first + 4, 17)), 0);
        }
    }
}
