// The facade's queries: cells of rows, columns and ranges, bounds and mergeability,
// merged ranges of a selection, neighbours, the table's text.
#include "TableTestSupport.h"

#include "Tavren/Tavren.Error.h"

using namespace tabletest;

using TableQueries = NewTableTest;

TEST_F(TableQueries, BoundsAndMergeability)
{
    // Filled is the bounds text when the cells have to fill their rectangle without gaps. A
    // failure gives 0,0,0,0, which is also what cell (0, 0) alone would give, so mergeability has
    // to be asked separately.
    const struct {
        const char* Name;
        TCellList Cells;
        const char* Filled;
        bool CanCombo;
    } cases[] = {
        {"side by side", {Cell(0, 0), Cell(0, 1)}, "0,0,1,0", true},
        {"diagonal", {Cell(0, 0), Cell(1, 1)}, "0,0,0,0", false},
        {"one cell", {Cell(2, 1)}, "1,2,1,2", false},
        {"L shape", {Cell(0, 0), Cell(0, 1), Cell(1, 0)}, "0,0,0,0", false},
        {"none", {}, "0,0,0,0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoundsText(table->GetCellsIndexBounds(c.Cells, true)), QLatin1String(c.Filled)) << c.Name;
        // Merging needs at least two cells that fill a rectangle: a single cell has good bounds
        // but cannot be merged, and the L shape lacks one corner of its 2 by 2 block.
        EXPECT_EQ(table->IsCanCombo(c.Cells), c.CanCombo) << c.Name;
    }
    // With false, gaps are allowed and the diagonal pair spans the whole block from (0, 0) to (1,
    // 1).
    EXPECT_EQ(BoundsText(table->GetCellsIndexBounds({Cell(0, 0), Cell(1, 1)}, false)), QStringLiteral("0,0,1,1"));
}

TEST_F(TableQueries, CellsOfRowsColumnsAndRanges)
{
    ASSERT_TRUE(table->MatrixCellsMap().ComboCell({0, 0, 1, 1}, true));
    TCellList list;
    table->GetRowCells(list, 1);
    // Row 1 begins inside the merged cell, which is listed once although it covers two of the
    // row's positions.
    EXPECT_EQ(list, (TCellList{Cell(0, 0), Cell(1, 2)}));
    table->GetColCells(list, 0);
    EXPECT_EQ(list, (TCellList{Cell(0, 0), Cell(2, 0)}));
    table->GetTableCells(list);
    // Nine positions, four of them sharing one cell, leave six cells.
    EXPECT_EQ(list.size(), 6u);
    // The range meets the merged cell only at (1, 1), and that is enough to include it.
    table->GetCellsByIndexBounds({1, 1, 2, 2}, list);
    EXPECT_EQ(list, (TCellList{Cell(0, 0), Cell(1, 2), Cell(2, 1), Cell(2, 2)}));
    // A range past the last column empties the list from the call before instead of being clipped.
    table->GetCellsByIndexBounds({0, 0, 3, 0}, list);
    EXPECT_TRUE(list.empty());
    table->GetRowCells(list, 3);
    EXPECT_TRUE(list.empty());

    std::vector<TRowData*> rows;
    // The two ends may come in either order.
    table->GetRangeRows(2, 0, rows);
    EXPECT_EQ(rows.size(), 3u);
    // Unlike the cell queries, this one adds to the list it is given, so rows already in it have
    // to be skipped.
    table->GetRangeRows(1, 2, rows);
    EXPECT_EQ(rows.size(), 3u); // nothing twice
    std::vector<TRowData*> none;
    table->GetRangeRows(1, 5, none);
    EXPECT_TRUE(none.empty());
    // The kind of the first argument decides what is fetched: a row gives the row at index 2, a
    // column the column at index 1, and a cell gives null.
    EXPECT_EQ(table->GetBaseData(table->GetRowData(0), 2, 1), table->GetRowData(2));
    EXPECT_EQ(table->GetBaseData(table->GetColData(0), 2, 1), table->GetColData(1));
    EXPECT_EQ(table->GetBaseData(Cell(2, 2), 2, 1), nullptr);
}

TEST_F(TableQueries, Neighbours)
{
    ASSERT_TRUE(table->MatrixCellsMap().ComboCell({0, 0, 1, 0}, true));
    using D = TPosDirection;
    // Where there is no neighbour the starting cell itself comes back, not null. Going up from (1,
    // 1) reaches position (0, 1), which the merged cell of row 0 covers, so that cell is found.
    const struct {
        int Row, Col;
        D Direction;
        bool Wrap;
        int ToRow, ToCol;
    } cases[] = {
        {0, 0, D::DtRight, false, 0, 2}, // from the merged cell past its right edge
        {0, 2, D::DtRight, true, 1, 0},  {0, 2, D::DtRight, false, 0, 2}, {2, 2, D::DtRight, true, 2, 2},
        {1, 0, D::DtLeft, false, 1, 0},  {1, 1, D::DtUp, false, 0, 0},    {0, 1, D::DtUp, false, 0, 1},
        {1, 1, D::DtDown, false, 2, 1},  {2, 1, D::DtDown, false, 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table->GetNeighborCellData(Cell(c.Row, c.Col), c.Direction, c.Wrap), Cell(c.ToRow, c.ToCol))
            << c.Row << "," << c.Col << " " << int(c.Direction);
    // A value outside the enum throws instead of being taken for one of the directions.
    EXPECT_THROW(table->GetNeighborCellData(Cell(0, 0), D(7), false), Exception);
}

TEST_F(TableQueries, TableTextAndMergedRanges)
{
    // Nine fields are joined by eight tabs, with no line break between the rows.
    EXPECT_EQ(table->GetTableText(), QStringLiteral("Column 1\tColumn 2\tColumn 3\t\t\t\t\t\t"));
    ASSERT_TRUE(table->MatrixCellsMap().ComboCell({0, 0, 1, 1}, false));
    // The merged cell's text is repeated at each of its four positions, so the number of fields
    // stays nine.
    EXPECT_EQ(table->GetTableText(), QStringLiteral("Column 1\tColumn 1\tColumn 3\tColumn 1\tColumn 1\t\t\t\t"));

    std::vector<TIndexRect> ranges;
    table->GetComboRanges({0, 0, 2, 2}, ranges);
    // Calling front on an empty vector is undefined, so the test has to stop here if nothing was
    // found.
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(BoundsText(ranges.front()), QStringLiteral("0,0,1,1"));
    table->GetComboRanges({1, 1, 2, 2}, ranges); // the merged cell starts outside the range
    ASSERT_FALSE(ranges.empty());
    EXPECT_EQ(BoundsText(ranges.front()), QStringLiteral("-1,0,0,0"));
}
