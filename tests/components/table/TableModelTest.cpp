// The table's layers, grid and matrix on their own: what a cell shows through the layers,
// the layout numbers, and the matrix after merges, splits, inserts and deletes.
#include "TableTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/model/UWireComModels.h"
#include "support/MessageOverride.h"

using namespace tabletest;
namespace n = tablenames;

using TableModel = NewTableTest;

// Nothing in this test sets a value or a flag, so every look getter has to fall through the layers
// to its built-in default.
TEST_F(TableModel, NewCellShowsTheBuiltInLook)
{
    const TCellWrapper* cell = Cell(1, 1);
    EXPECT_EQ(cell->BackColor(), 0xFFFFFFFF);
    EXPECT_EQ(cell->TextColor(), 0xFF000000);
    EXPECT_EQ(cell->FontSize(), 12);
    EXPECT_EQ(cell->TextHAlign(), THoriAlign::HaCenter);
    EXPECT_EQ(cell->TextVAlign(), TVertAlign::VaMiddle);
    EXPECT_TRUE(cell->TextWordWrap());
    EXPECT_TRUE(cell->BorderVisible());
    EXPECT_EQ(cell->BorderColor(), 0xFFC5C5C5);
    EXPECT_EQ(cell->BorderDashMode(), TWireStrokeDash::SdSolid);
    EXPECT_EQ(cell->BorderLineWidth(), 1.0f);
    EXPECT_EQ(cell->FontInfo().DefaultFontFamily(), TWireComModelManager::Instance().FontFamily());
    // The width is not a look value but comes from the grid: the new table is 540 wide with three
    // equal columns, so each one shows 180.
    EXPECT_EQ(cell->GetPropertyToShow(n::CellWidth).toDouble(), 180);
    // A text that was never set stays an invalid variant, not an empty string, so callers can tell
    // the two apart. The default titles fill row 0 only, which is why cell (1, 1) has none.
    EXPECT_FALSE(cell->GetPropertyToShow(n::Text).isValid());
}

TEST_F(TableModel, ShownValuePassesCellRowsColumnsTableAndStyle)
{
    using F = TTableFlag;
    // A layer keeps the value and its flag separately, and setting one does not set the other, so
    // the helper writes both.
    const auto setOn = [](TBaseDataEnable& ALayer, quint32 AColour) {
        ALayer.SetVariantProperty(n::CellFillColor, AColour);
        ALayer.SetFlag(F::BackColor, true);
    };
    setOn(*table->GetRowData(0), 0xFF000001);
    // Column 2 crosses row 0 at cell (0, 2), which makes that cell the one place where the order
    // of row and column can be seen.
    setOn(*table->GetColData(2), 0xFF000002);
    setOn(*Cell(0, 1), 0xFF000003);
    EXPECT_EQ(Cell(0, 0)->BackColor(), 0xFF000001u); // the row
    EXPECT_EQ(Cell(0, 2)->BackColor(), 0xFF000002u); // the column wins over the row
    EXPECT_EQ(Cell(0, 1)->BackColor(), 0xFF000003u); // the cell's own
    // Cell (1, 0) lies in neither the coloured row nor the coloured column, so it must stay white.
    EXPECT_EQ(Cell(1, 0)->BackColor(), 0xFFFFFFFFu);

    // Expected fill of the first cell in each row: interlace tints row 1 and leaves rows 0 and 2
    // white, the title style tints row 0 alone, and the hidden-line style tints none.
    const struct {
        TTableStyle Style;
        quint32 Row0, Row1, Row2;
    } styles[] = {{TTableStyle::tsInterlace, 0xFFFFFFFF, 0xFFEEEEEE, 0xFFFFFFFF},
                  {TTableStyle::tsTitle, 0xFF999999, 0xFFFFFFFF, 0xFFFFFFFF},
                  {TTableStyle::tsHiddenLine, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& s : styles) {
        // Each style gets a fresh table, because the row, column and cell fills set above would
        // win over the style's tint and hide it.
        table = std::make_unique<TDataDaoFacade>();
        table->GetTableData().SetStyle(s.Style);
        EXPECT_EQ(Cell(0, 0)->BackColor(), s.Row0) << int(s.Style);
        EXPECT_EQ(Cell(1, 0)->BackColor(), s.Row1) << int(s.Style);
        EXPECT_EQ(Cell(2, 0)->BackColor(), s.Row2) << int(s.Style);
    }
    // A cell merged over rows 0 and 1 takes the tint of its top row.
    table->GetTableData().SetStyle(TTableStyle::tsInterlace);
    // An index rectangle is written left, top, right, bottom, so this one is column 0 over rows 0
    // and 1.
    ASSERT_TRUE(table->MatrixCellsMap().ComboCell({0, 0, 0, 1}, true));
    // Position (1, 0) now answers with the merged cell and loses the tint of row 1, while its
    // unmerged neighbour (1, 1) keeps it.
    EXPECT_EQ(Cell(1, 0)->BackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(Cell(1, 1)->BackColor(), 0xFFEEEEEEu);
    // With the table's fill set the style tints nothing.
    setOn(table->GetTableData(), 0xFF123456);
    EXPECT_EQ(Cell(1, 1)->BackColor(), 0xFF123456u);
}

TEST_F(TableModel, LayerValuesFlagsAndEditIndexes)
{
    TRowData& row = *table->GetRowData(0);
    // The third argument is an edit index. The line colour stores it, but the text colour below
    // does not, so 9 is dropped and 7 stays.
    row.SetVariantProperty(n::CellLineColor, quint32(0xFF00FF00), 7);
    EXPECT_EQ(row.GetEditIndex(), 7);
    row.SetVariantProperty(n::TextColor, quint32(0xFF00FF00), 9);
    EXPECT_EQ(row.GetEditIndex(), 7);

    // Enabling the line width by name must leave both the property and the row's edit index
    // reported as enabled.
    row.SetPropertyEnable(n::CellLineWidth, true);
    EXPECT_TRUE(row.IsPropertyEnable(n::CellLineWidth));
    EXPECT_TRUE(row.IsEditIndexEnable());
    // A name without a flag of its own is ignored when enabled, so it reads back as disabled
    // instead of failing.
    row.SetPropertyEnable(QStringLiteral("Unknown"), true);
    EXPECT_FALSE(row.IsPropertyEnable(QStringLiteral("Unknown")));

    // Values are freer than flags: any name can be stored and read back, and a name that was never
    // stored gives an invalid variant.
    row.SetVariantProperty(QStringLiteral("Custom"), 5);
    EXPECT_EQ(row.GetVariantProperty(QStringLiteral("Custom")).toInt(), 5);
    EXPECT_FALSE(row.GetVariantProperty(QStringLiteral("Other")).isValid());
    // Neither row has a text size of its own, so the two compare equal. A null partner counts as
    // different and is not dereferenced.
    EXPECT_TRUE(row.ComparePropertyWith(n::TextSize, table->GetRowData(1)));
    EXPECT_FALSE(row.ComparePropertyWith(n::TextSize, nullptr));

    // Text can change how tall a cell has to be and its colour cannot, so only the first is a text
    // height property.
    EXPECT_TRUE(TTableUtils::IsTextHeightProp(n::Text));
    EXPECT_FALSE(TTableUtils::IsTextHeightProp(n::TextColor));
    // Row 0 is 540 wide and 30 high. Its left and top edges belong to it, the right and bottom
    // edges do not, so a point on a shared border is not claimed by the row above.
    EXPECT_TRUE(row.Contains(0, 0));
    EXPECT_FALSE(row.Contains(540, 0));
    EXPECT_FALSE(row.Contains(0, 30));
}

TEST_F(TableModel, CellTextChangesNotifyAndPasteTurnsOnTheTextFlags)
{
    TCellWrapper* source = Cell(0, 0);
    source->SetVariantProperty(n::TextSize, 20);
    source->SetVariantProperty(n::TextColor, quint32(0xFFAA0000));
    // The source gets a style text but no FontStyles flag, unlike size and colour below. The paste
    // must still turn that flag on in the target.
    source->SetVariantProperty(n::TextFontStyles, QStringLiteral("[fsBold,fsUnderline]"));
    source->SetFlag(TTableFlag::FontSize, true);
    source->SetFlag(TTableFlag::TextColor, true);

    TCellWrapper* target = Cell(2, 2);
    int notified = 0;
    // The paste writes several properties, yet the callback may run only once for the whole of it.
    target->OnTextPropertyChange = [&](TCellData*) { ++notified; };
    target->PasteTextFrom(*source);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(target->Text(), QStringLiteral("Column 1"));
    EXPECT_EQ(target->FontSize(), 20);
    EXPECT_EQ(target->TextColor(), 0xFFAA0000u);
    // The bracketed list is parsed into a set, so both names in it must arrive.
    EXPECT_EQ(target->FontStyles(), TFontStyle::fsBold | TFontStyle::fsUnderline);
    EXPECT_TRUE(target->IsFontSizeEnable() && target->IsFontStylesEnable());
    // A fill is not part of the text, so the paste must leave the target's fill flag alone.
    EXPECT_FALSE(target->IsBackColorEnable());

    target->SetVariantProperty(n::TextColor, quint32(1));
    EXPECT_EQ(notified, 1); // colour does not shape the text
    // Size and text each shape the text and notify once, which takes the count from 1 to 3.
    target->SetVariantProperty(n::TextSize, 9);
    target->SetText(QStringLiteral("x"));
    EXPECT_EQ(notified, 3);
    target->SetVariantProperty(n::Text, QVariant()); // Null: stored, no effect
    EXPECT_EQ(notified, 3);
    EXPECT_EQ(target->Text(), QStringLiteral("x"));
}

TEST_F(TableModel, CopyOfACellKeepsWhatItShows)
{
    // The size is set on the row layer, not on the cell, so the copy can only get 30 by resolving
    // what the cell shows.
    table->GetRowData(0)->SetVariantProperty(n::TextSize, 30);
    table->GetRowData(0)->SetFlag(TTableFlag::FontSize, true);
    const auto copy = Cell(0, 1)->CopyCellData();
    EXPECT_EQ(copy->Text(), QStringLiteral("Column 2"));
    EXPECT_EQ(copy->GetVariantProperty(n::TextSize).toInt(), 30);
    // The resolved values are stored in the copy without raising flags. Whoever uses the copy has
    // to turn them on.
    EXPECT_EQ(copy->Flags(), 0);
}

TEST_F(TableModel, NewGridLayout)
{
    const TTableData& t = table->GetTableData();
    EXPECT_EQ(t.RowCount, 3);
    EXPECT_EQ(t.ColCount, 3);
    EXPECT_EQ(t.TableWidth, 540);
    EXPECT_EQ(t.TableHeight, 90);
    EXPECT_EQ(t.TableMinHeight, 80);
    // The edges are running sums of the column widths and row heights: 180, 360, 540 and 30, 60,
    // 90.
    EXPECT_EQ(t.ColsRightX, (std::vector<float>{180, 360, 540}));
    EXPECT_EQ(t.RowsBottomY, (std::vector<float>{30, 60, 90}));
    // The arguments are row, then column, while the rectangle is x, y, width, height: column 2
    // starts at 360 and row 1 at 30.
    EXPECT_EQ(t.GetCellArea(1, 2), QRectF(360, 30, 180, 30));
    EXPECT_EQ(t.GetColArea(1), QRectF(180, 0, 180, 90));
    // An index below zero or one past the end gives an empty rectangle instead of reading outside
    // the edge lists.
    EXPECT_EQ(t.GetCellArea(-1, 0), QRectF());
    EXPECT_EQ(t.GetCellArea(0, 3), QRectF());
    EXPECT_EQ(t.GetRowArea(3), QRectF());
}

TEST_F(TableModel, GridInsertAndDelete)
{
    TTableGrid& grid = table->TableGrid();
    // The last column gets a width unlike the others, so that the source of an inserted column's
    // width can be told.
    grid.GetCol(2)->SetItemValue(50);
    EXPECT_TRUE(grid.DoInsertCol(0));
    EXPECT_EQ(grid.GetCol(0)->ItemValue(), 180);
    // An index equal to the count appends. No column stands at that position to copy from, so the
    // new one takes the width of the last column, 50.
    EXPECT_TRUE(grid.DoInsertCol(grid.ColCount()));
    EXPECT_EQ(grid.GetCol(grid.ColCount() - 1)->ItemValue(), 50);
    // Valid insert positions run from 0 to the count inclusive; anything beyond is refused.
    EXPECT_FALSE(grid.DoInsertCol(-1));
    EXPECT_FALSE(grid.DoInsertCol(grid.ColCount() + 1));

    // A new row takes its template's height and auto height, and the table layer's look.
    grid.GetRow(0)->SetIsAutoHeight(false);
    grid.GetRow(0)->SetVariantProperty(n::TextColor, quint32(0xFF0000FF));
    grid.GetRow(0)->SetFlag(TTableFlag::TextColor, true);
    // Row 0 is blue and the table layer green, so the colour found in the new row tells which of
    // the two it was taken from.
    table->GetTableData().SetVariantProperty(n::TextColor, quint32(0xFF00FF00));
    EXPECT_TRUE(grid.DoInsertRow(1));
    EXPECT_FALSE(grid.GetRow(1)->IsAutoHeight());
    EXPECT_EQ(grid.GetRow(1)->GetVariantProperty(n::TextColor).toUInt(), 0xFF00FF00u);
    // Only the value is taken over. The flag stays off, although the template row has it on.
    EXPECT_FALSE(grid.GetRow(1)->IsFlag(TTableFlag::TextColor));

    // Until the next layout pass the rows below keep their old positions.
    EXPECT_EQ(grid.GetRow(2)->ItemIndex(), 1);
    // The layout pass renumbers the rows, so the former row 1 reports index 2 only from here on.
    // Run it before relying on ItemIndex after an insert or delete.
    grid.Calculate();
    EXPECT_EQ(grid.GetRow(2)->ItemIndex(), 2);

    // Rows go from the end until one is left. The grid refuses to delete that one, so a table
    // cannot end up without rows.
    while (grid.RowCount() > 1)
        EXPECT_TRUE(grid.DoDeleteRow(grid.RowCount() - 1));
    EXPECT_FALSE(grid.DoDeleteRow(0));
}

TEST_F(TableModel, DefaultCellsTakeTheLanguagesColumnTitles)
{
    // Shape gives one letter for each distinct cell and a bar between rows, so nine different
    // letters mean that nothing is merged.
    EXPECT_EQ(Shape(*table), QStringLiteral("ABC|DEF|GHI"));
    EXPECT_EQ(Texts(*table), QStringLiteral("Column 1,Column 2,Column 3|,,|,,"));
    {
        // Two titles do not match three columns, so the row is left blank as a whole instead of
        // being filled with the two that exist.
        testsupport::MessageOverride two(msgComDefaultTextTable, QStringLiteral("One,Two"));
        TDataDaoFacade other;
        EXPECT_EQ(Texts(other), QStringLiteral(",,|,,|,,"));
    }
    // Positions outside the matrix give null, and callers have to check for it.
    EXPECT_EQ(table->GetCell(0, -1), nullptr);
    EXPECT_EQ(table->GetCell(3, 0), nullptr);
}

TEST_F(TableModel, MergeJoinsTextsAndSplitGivesPositionsBack)
{
    TMatrixCellsMap& m = table->MatrixCellsMap();
    // The colour marks the top-left cell, so that the test can see whether its own look survives
    // the merge and the split.
    Cell(0, 0)->SetVariantProperty(n::TextColor, quint32(0xFF00AA00));
    Cell(0, 0)->SetFlag(TTableFlag::TextColor, true);
    ASSERT_TRUE(m.ComboCell({0, 0, 1, 1}, true));
    TCellWrapper* merged = Cell(0, 0);
    EXPECT_EQ(BoundsText(merged->IndexBounds()), QStringLiteral("0,0,1,1"));
    // Texts are joined with two spaces. The two empty cells of row 1 add neither text nor
    // separators.
    EXPECT_EQ(merged->Text(), QStringLiteral("Column 1  Column 2"));
    // Two columns of 180 and two rows of 30 give 360 by 60.
    EXPECT_EQ(merged->Area(), QRectF(0, 0, 360, 60));
    EXPECT_EQ(merged->RowCount(), 2);

    ASSERT_TRUE(m.SplitCell(merged));
    EXPECT_EQ(Shape(*table), QStringLiteral("ABC|DEF|GHI"));
    // The merged cell object itself stays at the top-left position, so pointers to it remain
    // valid; the other three positions get new cells.
    EXPECT_EQ(Cell(0, 0), merged);
    EXPECT_EQ(merged->TextColor(), 0xFF00AA00u);
    // A split does not undo the joining of texts: all of it stays top left, and Column 2 does not
    // return to (0, 1).
    EXPECT_EQ(Texts(*table), QStringLiteral("Column 1  Column 2,,Column 3|,,|,,"));
    // A cell that covers a single position has nothing to split.
    EXPECT_FALSE(m.SplitCell(Cell(2, 2)));

    table = std::make_unique<TDataDaoFacade>();
    // With false as the second argument the texts are not joined, and only the one of the top-left
    // cell is kept.
    ASSERT_TRUE(table->MatrixCellsMap().ComboCell({0, 0, 1, 1}, false));
    EXPECT_EQ(Cell(0, 0)->Text(), QStringLiteral("Column 1"));
    // Column 3 is past the last one and column -1 before the first; a rectangle that leaves the
    // matrix is refused, not clipped.
    EXPECT_FALSE(table->MatrixCellsMap().ComboCell({0, 0, 3, 0}, true));
    EXPECT_FALSE(table->MatrixCellsMap().ComboCell({-1, 0, 0, 0}, true));
}

TEST_F(TableModel, NewCellsInheritFontsOfTheirRowsAndColumns)
{
    TRowData* row = table->GetRowData(1);
    row->SetVariantProperty(n::TextFontStyles, QStringLiteral("[fsItalic]"));
    row->SetFlag(TTableFlag::FontStyles, true);
    // The insert goes through the command and not the bare grid, because the cells of the new
    // column have to be made as well.
    TInsertColCommand insert(table.get(), nullptr);
    insert.MultiIndexList = {0};
    ASSERT_TRUE(insert.Execute());
    EXPECT_EQ(Cell(1, 0)->FontStyles(), TFontStyles(TFontStyle::fsItalic));
    EXPECT_TRUE(Cell(1, 0)->IsFontStylesEnable());
    // The style is looked up row by row: row 0 has none, so the new cell in it stays plain.
    EXPECT_EQ(Cell(0, 0)->FontStyles(), TFontStyles());
}

TEST_F(TableModel, ARowStyleTextNamingNoStyleLeavesNoPositionWithoutACell)
{
    TRowData* row = table->GetRowData(0);
    // One name in the list is known and one is not, which makes the whole text unreadable as a
    // style set.
    row->SetVariantProperty(n::TextFontStyles, QStringLiteral("[fsBold,Heavy]"));
    row->SetFlag(TTableFlag::FontStyles, true);
    TInsertColCommand insert(table.get(), nullptr);
    insert.MultiIndexList = {0};
    ASSERT_TRUE(insert.Execute());
    // Checked before the cell is used, since a failed style lookup must not keep the new cell from
    // being placed.
    ASSERT_NE(Cell(0, 0), nullptr);
    // The bad list counts as no style at all; fsBold is not picked out of it.
    EXPECT_EQ(Cell(0, 0)->FontStyles(), TFontStyles());
    // Four columns by three rows need twelve distinct cells, A to L.
    EXPECT_EQ(Shape(*table), QStringLiteral("ABCD|EFGH|IJKL"));
}

TEST_F(TableModel, OldBorderCellsDrawTheirOwnSides)
{
    // Only the top side has a colour of its own. 4278190335 is 0xFF0000FF, which differs from the
    // default line colour.
    auto t = LoadTable(QStringLiteral("<TableContent><cells><cell rows=\"0,0\" cols=\"0,0\">"
                                      "<topBorderColor>4278190335</topBorderColor></cell></cells>"
                                      "<rows><row/></rows><cols><col/></cols></TableContent>"));
    const TCellWrapper* cell = t->GetCell(0, 0);
    // A per-side border element is enough to mark the loaded cell as an old version.
    ASSERT_TRUE(cell->IsOldVersion());
    EXPECT_EQ(cell->GetCellLine(TPosDirection::DtUp).Color, 4278190335u);
    // A side that the XML does not name falls back to the default border colour.
    EXPECT_EQ(cell->GetCellLine(TPosDirection::DtLeft).Color, 0xFFC5C5C5u);
    EXPECT_EQ(Cell(0, 0)->GetCellLine(TPosDirection::DtUp).Color, 0xFFC5C5C5u);
    // Saving drops the per-side form.
    EXPECT_FALSE(t->SaveContent().contains(QStringLiteral("topBorder")));
}
