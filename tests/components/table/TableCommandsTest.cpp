// Table edits: every insert, delete, merge and split as a command, checked on the cell map
// it leaves, then undone and redone through the stored content back to the same XML.
#include "TableTestSupport.h"

#include <functional>

using namespace tabletest;

namespace tableedits {

using TEdit = std::function<bool(TDataDaoFacade&, ITable*)>;

// Builds an edit that creates its command only when it runs, on the table it is then given. The
// lambda captures by value, so the index list outlives this call.
template <class TCommand>
TEdit Insert(std::vector<int> AIndexes, TTableInsertMode AMode, int ANum)
{
    return [=](TDataDaoFacade& f, ITable* t) {
        TCommand cmd(&f, t);
        cmd.MultiIndexList = AIndexes;
        cmd.InsertMode = AMode;
        cmd.InsertNum = ANum;
        return cmd.Execute();
    };
}
// These are pointers to the template instances. Their parameter types are fixed, so a case can
// pass a braced list such as {1} and it converts to the index vector.
constexpr auto InsertRows = Insert<TInsertRowCommand>;
constexpr auto InsertCols = Insert<TInsertColCommand>;

// The indexes refer to rows or columns as they stood before the edit, so {0, 1} removes the first
// two, not the first and the third.
template <class TCommand>
TEdit Delete(std::vector<int> AIndexes)
{
    return [=](TDataDaoFacade& f, ITable* t) {
        TCommand cmd(&f, t);
        cmd.MultiIndexList = AIndexes;
        return cmd.Execute();
    };
}
constexpr auto DeleteRows = Delete<TDeleteRowCommand>;
constexpr auto DeleteCols = Delete<TDeleteColCommand>;

// Merges the cells of the selected rectangle, as the selection hands them over.
TEdit Merge(TIndexRect ASelection, bool AJoinText = true)
{
    // The cells are looked up when the edit runs because their pointers belong to the table being
    // edited, which does not exist yet when the case list is built.
    return [=](TDataDaoFacade& f, ITable* t) {
        TComboCellCommand cmd(&f, t);
        f.GetCellsByIndexBounds(ASelection, cmd.MultiCellList);
        cmd.IsComboText = AJoinText;
        return cmd.Execute();
    };
}

// Merges exactly the bounds given, whatever cells they cut through.
TEdit MergeBounds(TIndexRect ABounds)
{
    // Goes straight to the cell map without a command, so bounds that cut a merged cell are not
    // refused as a selection would be, and the view is not involved.
    return [=](TDataDaoFacade& f, ITable*) { return f.MatrixCellsMap().ComboCell(ABounds, true); };
}

TEdit Split(TIndexRect ASelection)
{
    return [=](TDataDaoFacade& f, ITable* t) {
        TSplitCellCommand cmd(&f, t);
        f.GetCellsByIndexBounds(ASelection, cmd.MultiCellList);
        return cmd.Execute();
    };
}

constexpr auto Prepend = TTableInsertMode::timPrepend;
constexpr auto Append = TTableInsertMode::timAppend;

// Cases fill these fields by position, so a new field must go where the initialisers below still
// match.
struct TEditCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    QString Xml;
    TEdit Edit;
    bool Changed;
    // One letter per cell in reading order, with a bar between rows. A merged cell repeats its
    // letter at each position it covers: AAB|AAC|DEF is a 2 by 2 cell at the top left and five
    // single cells.
    const char* ShapeAfter;
    // Texts by position, with commas between columns and bars between rows; a merged cell's text
    // repeats like its letter. Null skips the check.
    const char* TextsAfter = nullptr;
};

// A 3 by 3 table with a 2 by 2 merged cell at the top left.
const QString MergedTopLeft =
    TableXml({30, 30, 30}, {100, 100, 100}, {{0, 1, 0, 1, "M"}, {0, 0, 2, 2, "c"}, {2, 2, 0, 0, "x"}});
// A 3 by 3 table with a cell merged over rows 1 and 2 of the middle column.
const QString MergedMiddle =
    TableXml({30, 30, 30}, {100, 100, 100},
             {{0, 0, 0, 0, "a"}, {0, 0, 1, 1, "b"}, {1, 1, 0, 0, "d"}, {1, 2, 1, 1, "V"}});
// A cell in TableXml gives first row, last row, first column, last column and text, whereas the
// TIndexRect of a merge or split is left, top, right, bottom: {0, 2, 2, 2} is the whole last row.
const QString OneByOne = TableXml({30}, {100}, {{0, 0, 0, 0, "only"}});

} // namespace tableedits
using namespace tableedits;

class TableEditUndo : public TableTest, public ::testing::WithParamInterface<TEditCase> {};

TEST_P(TableEditUndo, EditLeavesItsCellMapAndUndoRedoRestoreTheXml)
{
    const TEditCase& c = GetParam();
    auto table = LoadTable(c.Xml);
    const QString shapeBefore = Shape(*table);
    const QString before = table->SaveContent();
    RecordingTable view;

    EXPECT_EQ(c.Edit(*table, &view), c.Changed);
    EXPECT_EQ(Shape(*table), QLatin1String(c.ShapeAfter));
    if (c.TextsAfter) {
        EXPECT_EQ(Texts(*table), QString::fromUtf8(c.TextsAfter));
    }
    const QString after = table->SaveContent();
    // The return value and the stored content have to agree: a refused edit leaves the XML exactly
    // as it was, and an accepted one alters it.
    EXPECT_EQ(after == before, !c.Changed);
    // Taken for every case, even one that names no texts, so the redo is compared with what the
    // edit really gave.
    const QString textsAfter = Texts(*table);

    // Undo and redo load into the same table object, so anything the edit left behind would show
    // as a difference in the XML or the shape.
    table->LoadContent(before); // undo
    EXPECT_EQ(table->SaveContent(), before);
    EXPECT_EQ(Shape(*table), shapeBefore);
    table->LoadContent(after); // redo
    EXPECT_EQ(table->SaveContent(), after);
    EXPECT_EQ(Shape(*table), QLatin1String(c.ShapeAfter));
    EXPECT_EQ(Texts(*table), textsAfter);
}

// The expected maps follow from where an edit lands. Inserting before row 1 falls inside M, which
// covers rows 0 and 1, so M grows to three rows: AAB|AAC|AAD|EFG. Inserting before row 0 only
// moves M down. Deleting row 1 shrinks M to one row. Deleting every row keeps row 0, and a table
// with a single row refuses the deletion. MergeBounds over MergedMiddle cuts V: its text joins the
// merged cell, and its position in row 2 becomes an empty single cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableEditUndo,
    ::testing::Values(
        // rows
        TEditCase{"InsertRowInsideMergedCell", MergedTopLeft, InsertRows({1}, Prepend, 1), true,
                  "AAB|AAC|AAD|EFG", "M,M,c|M,M,|M,M,|x,,"},
        TEditCase{"InsertRowAboveMergedCell", MergedTopLeft, InsertRows({0}, Prepend, 1), true, "ABC|DDE|DDF|GHI"},
        TEditCase{"AppendThreeRowsAfterLastRow", MergedTopLeft, InsertRows({2}, Append, 3), true,
                  "AAB|AAC|DEF|GHI|JKL|MNO"},
        TEditCase{"DeleteOneRowOfMergedCell", MergedTopLeft, DeleteRows({1}), true, "AAB|CDE", "M,M,c|x,,"},
        TEditCase{"DeleteBothRowsOfMergedCell", MergedTopLeft, DeleteRows({0, 1}), true, "ABC", "x,,"},
        TEditCase{"DeleteLastRow", MergedTopLeft, DeleteRows({2}), true, "AAB|AAC"},
        TEditCase{"DeleteEveryRowKeepsTheFirst", MergedTopLeft, DeleteRows({0, 1, 2}), true, "AAB", "M,M,c"},
        // columns
        TEditCase{"InsertColumnInsideMergedCell", MergedTopLeft, InsertCols({1}, Prepend, 1), true,
                  "AAAB|AAAC|DEFG"},
        TEditCase{"AppendColumnAfterMergedCell", MergedTopLeft, InsertCols({1}, Append, 2), true,
                  "AABCD|AAEFG|HIJKL"},
        TEditCase{"DeleteFirstColumnOfMergedCell", MergedTopLeft, DeleteCols({0}), true, "AB|AC|DE", "M,c|M,|,"},
        TEditCase{"DeleteMiddleColumnCrossingMergedCell", MergedMiddle, DeleteCols({1}), true, "AB|CD|EF",
                  "a,|d,|,"},
        // merge and split
        TEditCase{"MergeWholeTable", MergedTopLeft, Merge({0, 0, 2, 2}), true, "AAA|AAA|AAA", nullptr},
        TEditCase{"MergeLastRow", MergedTopLeft, Merge({0, 2, 2, 2}), true, "AAB|AAC|DDD", "M,M,c|M,M,|x,x,x"},
        TEditCase{"MergeSelectionNotTilingIsRefused", MergedTopLeft, Merge({1, 1, 2, 2}), false, "AAB|AAC|DEF"},
        TEditCase{"MergeCuttingThroughMergedCellAbsorbsItWhole", MergedMiddle, MergeBounds({0, 0, 1, 1}), true,
                  "AAB|AAC|DEF", "a  b  d  V,a  b  d  V,|a  b  d  V,a  b  d  V,|,,"},
        TEditCase{"MergeWithoutJoiningKeepsFirstText", MergedMiddle, Merge({0, 0, 1, 0}, false), true,
                  "AAB|CDE|FDG", "a,a,|d,V,|,V,"},
        TEditCase{"SplitMergedCell", MergedTopLeft, Split({0, 0, 1, 1}), true, "ABC|DEF|GHI", "M,,c|,,|x,,"},
        TEditCase{"SplitSingleCellIsRefused", MergedTopLeft, Split({2, 2, 2, 2}), false, "AAB|AAC|DEF"},
        // a table of one cell
        TEditCase{"OneByOneAppendRow", OneByOne, InsertRows({0}, Append, 1), true, "A|B", "only|"},
        TEditCase{"OneByOnePrependColumn", OneByOne, InsertCols({0}, Prepend, 1), true, "AB", ",only"},
        TEditCase{"OneByOneDeleteRowIsRefused", OneByOne, DeleteRows({0}), false, "A"},
        TEditCase{"OneByOneDeleteColumnIsRefused", OneByOne, DeleteCols({0}), false, "A"},
        TEditCase{"OneByOneMergeIsRefused", OneByOne, Merge({0, 0, 0, 0}), false, "A"},
        TEditCase{"OneByOneSplitIsRefused", OneByOne, Split({0, 0, 0, 0}), false, "A"}),
    [](const ::testing::TestParamInfo<TEditCase>& info) { return std::string(info.param.Name); });

// ---- the commands' own rules ----

class TableCommands : public NewTableTest {
protected:
    // Collects the column widths left to right, so a test can compare the whole grid in one
    // expectation.
    std::vector<float> Widths() const
    {
        std::vector<float> w;
        for (const auto& col : table->TableGrid().Cols())
            w.push_back(col->ItemValue());
        return w;
    }
    // Logs the calls the commands make on it, in order. The log grows through the whole test, so
    // clear Calls before checking a later step on its own.
    RecordingTable view;
};

TEST_F(TableCommands, BatchSizeRefusesBelowTwentyAndReportsTheAreaOnce)
{
    TBatchAdjustGridCommand cmd(table.get(), &view);
    cmd.IsAdjustRow = true;
    cmd.MultiIndexList = {0, 1};
    cmd.NewValue = 19;
    EXPECT_FALSE(cmd.Execute());
    // The refused value leaves the row at its starting height of 30.
    EXPECT_EQ(table->GetRowData(0)->ItemValue(), 30);
    EXPECT_TRUE(view.Calls.isEmpty());

    cmd.NewValue = 40;
    EXPECT_TRUE(cmd.Execute());
    for (int i : {0, 1}) {
        EXPECT_EQ(table->GetRowData(i)->ItemValue(), 40);
        EXPECT_FALSE(table->GetRowData(i)->IsAutoHeight());
    }
    // Two rows at 40 and the untouched one at 30 make 110. Both rows changed, yet the view hears
    // of it once.
    EXPECT_EQ(table->GetTableData().TableHeight, 110);
    EXPECT_EQ(view.Calls, QStringList{QStringLiteral("TableAreaChanged")});

    EXPECT_TRUE(cmd.Redo()); // the revert
    EXPECT_EQ(table->GetRowData(0)->ItemValue(), 30);
    EXPECT_EQ(table->GetTableData().TableHeight, 90);
}

TEST_F(TableCommands, DraggingAColumnBorderGivesTheNextColumnTheDifference)
{
    TAdjustBetweenColCommand cmd(table.get(), &view);
    cmd.AdjustIndex = 0;
    cmd.NewValue = 200;
    EXPECT_TRUE(cmd.Execute());
    // Columns start at 180 each. Widening the first by 20 takes 20 from the second, so the table
    // stays 540 wide.
    EXPECT_EQ(Widths(), (std::vector<float>{200, 160, 180}));
    EXPECT_EQ(table->GetTableData().TableWidth, 540);

    // The last column has no neighbour to take from, so the table itself grows by 230 - 180 = 50,
    // from 540 to 590.
    cmd.AdjustIndex = 2;
    cmd.NewValue = 230;
    EXPECT_TRUE(cmd.Execute());
    EXPECT_EQ(table->GetTableData().TableWidth, 590);
    cmd.NewValue = 19;
    EXPECT_FALSE(cmd.Execute());
}

TEST_F(TableCommands, TableWidthScalesColumnsNoneBelowTwenty)
{
    const struct {
        float NewWidth;
        // From 540, a width of 600 gives 200 each. 61 does not divide evenly, so one column takes
        // the extra unit and the sum stays 61. 50 would give less than 17 each, so each column
        // stops at 20 and the table ends at 60.
        std::vector<float> Widths;
    } cases[] = {{600, {200, 200, 200}}, {61, {20, 21, 20}}, {50, {20, 20, 20}}};
    for (const auto& c : cases) {
        // Each width needs a new table, because scaling starts from the current column widths.
        table = std::make_unique<TDataDaoFacade>();
        TChangeTableWidthCommand cmd(table.get(), &view);
        cmd.NewValue = c.NewWidth;
        EXPECT_TRUE(cmd.Execute()) << c.NewWidth;
        EXPECT_EQ(Widths(), c.Widths) << c.NewWidth;
    }
    // The last case left the table 60 wide, so asking for 60 changes nothing and Execute returns
    // false.
    TChangeTableWidthCommand same(table.get(), &view);
    same.NewValue = 60;
    EXPECT_FALSE(same.Execute());
}

TEST_F(TableCommands, TableHeightChangesOnlyTheLastRow)
{
    TChangeTableHeightCommand cmd(table.get(), &view);
    cmd.NewValue = 120;
    EXPECT_TRUE(cmd.Execute());
    // The rows total 90, so the missing 30 all goes to the last row, which becomes 60 and gives up
    // automatic height. Redo puts both its height and that flag back.
    EXPECT_EQ(table->GetRowData(2)->ItemValue(), 60);
    EXPECT_FALSE(table->GetRowData(2)->IsAutoHeight());
    EXPECT_EQ(table->GetRowData(1)->ItemValue(), 30);
    EXPECT_TRUE(cmd.Redo());
    EXPECT_EQ(table->GetRowData(2)->ItemValue(), 30);
    EXPECT_TRUE(table->GetRowData(2)->IsAutoHeight());
}

TEST_F(TableCommands, InsertPlacesNewRowsBeforeFirstOrAfterLastSelected)
{
    TRowData* oldRow1 = table->GetRowData(1);
    TInsertRowCommand cmd(table.get(), &view);
    // The list is out of order on purpose of the check: the lowest index, 1, decides the place.
    // Three rows go in before it, so old row 1 ends at index 4, still the same TRowData object.
    cmd.MultiIndexList = {2, 1};
    cmd.InsertMode = Prepend;
    cmd.InsertNum = 3;
    EXPECT_TRUE(cmd.Execute());
    EXPECT_EQ(table->GetRowData(4), oldRow1);
    EXPECT_EQ(table->GetTableData().RowCount, 6);

    table = std::make_unique<TDataDaoFacade>();
    TRowData* oldRow2 = table->GetRowData(2);
    TInsertRowCommand append(table.get(), &view);
    // Appending goes by the highest index, so the new row lands after row 2 and old row 2 keeps
    // its place.
    append.MultiIndexList = {0, 2};
    append.InsertMode = Append;
    append.InsertNum = 1;
    EXPECT_TRUE(append.Execute());
    EXPECT_EQ(table->GetRowData(2), oldRow2);
    EXPECT_EQ(table->GetTableData().RowCount, 4);

    // With no rows selected there is nothing to insert next to, and Execute returns false.
    TInsertRowCommand none(table.get(), &view);
    EXPECT_FALSE(none.Execute());
}

TEST_F(TableCommands, MergeOfAnLShapeIsRefused)
{
    TComboCellCommand cmd(table.get(), &view);
    // The three cells span a 2 by 2 rectangle but leave out (1, 1), so they do not fill it. A
    // refusal changes no cell and reports nothing.
    cmd.MultiCellList = {table->GetCell(0, 0), table->GetCell(0, 1), table->GetCell(1, 0)};
    EXPECT_FALSE(cmd.Execute());
    EXPECT_EQ(Shape(*table), QStringLiteral("ABC|DEF|GHI"));
    EXPECT_TRUE(view.Calls.isEmpty());
}

TEST_F(TableCommands, MergeAndSplitReportToTheTable)
{
    TComboCellCommand merge(table.get(), &view);
    merge.MultiCellList = {table->GetCell(0, 0), table->GetCell(0, 1)};
    EXPECT_TRUE(merge.Execute());
    EXPECT_EQ(view.Calls, (QStringList{QStringLiteral("RefreshSelect"), QStringLiteral("PropertyChanged:Text"),
                                       QStringLiteral("MatrixChanged")}));
    view.Calls.clear();
    TSplitCellCommand split(table.get(), &view);
    split.MultiCellList = {table->GetCell(0, 0)};
    EXPECT_TRUE(split.Execute());
    // A split sends the same three reports as a merge, then clears the selection and announces the
    // text again. The comparison is of the whole list, so order counts.
    EXPECT_EQ(view.Calls, (QStringList{QStringLiteral("RefreshSelect"), QStringLiteral("PropertyChanged:Text"),
                                       QStringLiteral("MatrixChanged"), QStringLiteral("ClearSelect"),
                                       QStringLiteral("PropertyChanged:Text")}));
}

TEST_F(TableCommands, PasteTransactionReportsOnceOnlyWhenTheLastMergeChanged)
{
    TComboCellCommand merge(table.get(), &view);
    // Between BeginTransation and EndTransation the merges take effect at once but their reports
    // are held back, and the end sends a single MatrixChanged for both.
    merge.BeginTransation();
    merge.MultiCellList = {table->GetCell(0, 0), table->GetCell(0, 1)};
    EXPECT_TRUE(merge.Execute());
    merge.MultiCellList = {table->GetCell(1, 0), table->GetCell(1, 1)};
    EXPECT_TRUE(merge.Execute());
    EXPECT_TRUE(view.Calls.isEmpty());
    merge.EndTransation();
    EXPECT_EQ(view.Calls.count(QStringLiteral("MatrixChanged")), 1);

    view.Calls.clear();
    merge.BeginTransation();
    merge.MultiCellList = {table->GetCell(2, 0), table->GetCell(2, 1)};
    EXPECT_TRUE(merge.Execute());
    // The refused merge does not cancel the pending report: the one before it changed the table,
    // so the end still sends MatrixChanged once.
    merge.MultiCellList = {table->GetCell(2, 2), table->GetCell(1, 2), table->GetCell(0, 0)};
    EXPECT_FALSE(merge.Execute()); // not a rectangle: IsChanged keeps the last value
    merge.EndTransation();
    EXPECT_EQ(view.Calls.count(QStringLiteral("MatrixChanged")), 1);
}

TEST_F(TableCommands, CoarserLayerValueShowsThroughFinerOnes)
{
    TSetCellPropCommand cell(table.get(), &view);
    cell.PropName = tablenames::CellFillColor;
    cell.PropValue = quint32(0xFFFF0000);
    cell.MultiCellList = {table->GetCell(1, 1)};
    EXPECT_TRUE(cell.Execute());
    TSetRowPropCommand row(table.get(), &view);
    row.PropName = tablenames::CellFillColor;
    row.PropValue = quint32(0xFF00FF00);
    row.MultiIndexList = {2};
    EXPECT_TRUE(row.Execute());
    EXPECT_EQ(table->GetCell(1, 1)->BackColor(), 0xFFFF0000);
    EXPECT_EQ(table->GetCell(2, 0)->BackColor(), 0xFF00FF00);

    // The table-wide colour replaces both the cell's own red and row 2's green, so all nine cells
    // read blue. Row 2's colour is switched off rather than left to compete.
    TSetTablePropCommand whole(table.get(), &view);
    whole.TableData = &table->GetTableData();
    whole.PropName = tablenames::CellFillColor;
    whole.PropValue = quint32(0xFF0000FF);
    EXPECT_TRUE(whole.Execute());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(table->GetCell(r, c)->BackColor(), 0xFF0000FF) << r << "," << c;
    EXPECT_FALSE(table->GetRowData(2)->IsBackColorEnable());
    // One report for each of the three commands, however many cells each one reached.
    EXPECT_EQ(view.Calls.count(QStringLiteral("PropertyChanged:CellFillColor")), 3);
}

TEST_F(TableCommands, BorderEditsTakeTheTopEditIndex)
{
    TSetCellPropCommand cmd(table.get(), &view);
    cmd.MultiCellList = {table->GetCell(0, 0)};
    cmd.TopIndex = 7;
    cmd.PropName = tablenames::TextColor;
    cmd.PropValue = quint32(0xFF112233);
    cmd.Execute();
    // A text colour is no border edit, so TopIndex is ignored and the table's index stays 0. The
    // line colour below does store 7, in the cell and in the table.
    EXPECT_EQ(table->GetTopEditIndex(), 0);
    cmd.PropName = tablenames::CellLineColor;
    cmd.Execute();
    EXPECT_EQ(table->GetCell(0, 0)->EditIndex(), 7);
    EXPECT_EQ(table->GetTopEditIndex(), 7);
}

TEST_F(TableCommands, FittingRowsToTextIgnoresCellsSpanningRows)
{
    table->GetCell(0, 0)->SetTextHeight(55);
    table->GetCell(1, 1)->SetTextHeight(12);
    // This merge is only preparation, so it gets no view and leaves nothing in the log.
    TComboCellCommand merge(table.get(), nullptr);
    merge.MultiCellList = {table->GetCell(1, 2), table->GetCell(2, 2)};
    ASSERT_TRUE(merge.Execute());
    // Set on a cell that now covers rows 1 and 2. If the fit counted it, one of them would have to
    // grow.
    table->GetCell(1, 2)->SetTextHeight(200);

    TAdjustByTextComamnd fit(table.get(), &view);
    fit.MultiIndexList = {0, 1, 2};
    EXPECT_TRUE(fit.Execute());
    EXPECT_EQ(table->GetRowData(0)->ItemValue(), 55);
    // Row 0 grows to its text height of 55, while row 1, with a text of only 12, stays at 30.
    EXPECT_EQ(table->GetRowData(1)->ItemValue(), 30);

    table->GetRowData(0)->SetIsAutoHeight(false);
    table->GetCell(0, 0)->SetTextHeight(80);
    // Recovery does two things: it turns automatic height back on and fits the row again, here to
    // the new text height of 80.
    TRecoveryAutoHeightCommand recover(table.get(), &view);
    recover.MultiIndexList = {0};
    EXPECT_TRUE(recover.Execute());
    EXPECT_TRUE(table->GetRowData(0)->IsAutoHeight());
    EXPECT_EQ(table->GetRowData(0)->ItemValue(), 80);
}

TEST_F(TableCommands, CellsHeldAcrossAReloadAreOutsideTheTable)
{
    ASSERT_TRUE(table->MatrixCellsMap().ComboCell({0, 0, 1, 1}, true));
    // Held across the reload to show that an old pointer can still be asked about its state,
    // though it no longer stands for a cell of the table.
    TCellWrapper* held = Cell(0, 0);
    const QString content = table->SaveContent();
    table->LoadContent(content); // as an undo does
    EXPECT_FALSE(held->IsEnable());
    EXPECT_EQ(BoundsText(held->IndexBounds()), QStringLiteral("0,0,0,0"));
    EXPECT_EQ(held->Area(), QRectF());
    TSplitCellCommand split(table.get(), &view);
    split.MultiCellList = {held};
    EXPECT_FALSE(split.Execute());
    // Comparing with a fresh load of the same content shows that the refused split did not touch
    // the reloaded table.
    EXPECT_EQ(table->SaveContent(), LoadTable(content)->SaveContent());
}
