// A Table on a page loaded by the page worker: it loads and saves back the same, each
// table edit is one step of the page's history that undo and redo restore exactly, and a
// damaged table leaves the page loadable.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <functional>

#include "CanvasTestSupport.h"
#include "components/model/UEditSession.h"
#include "components/model/UWireFactory.h"
#include "components/table/UWireTable.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/interaction/UWireLinksData.h"
#include "support/PageDom.h"

namespace {

// A grid of three rows and two columns whose sizes add up to the 220 by 100 the tests give the
// component. Rows 0 and 1 of column 0 are one merged cell. Positions (1,1) and (2,0) have no cell
// element, yet tests select and read them, so loading has to fill them. The colours are decimal
// ARGB: 4294901760 is 0xFFFF0000 and 4278190335 is 0xFF0000FF.
const QString TableInner = QStringLiteral(
    "<thickness>1</thickness><tableStyle>tsTitle</tableStyle><cells>"
    "<cell rows=\"0,1\" cols=\"0,0\"><text>Merged</text><backColor>4294901760</backColor></cell>"
    "<cell rows=\"0,0\" cols=\"1,1\"><text>B</text><textColor>4278190335</textColor></cell>"
    "<cell rows=\"2,2\" cols=\"1,1\"><text>C</text></cell></cells>"
    "<rows><row height=\"30\"/><row height=\"40\"/><row height=\"30\"/></rows>"
    "<cols><col width=\"100\"/><col width=\"120\"/></cols>");

// Loads a page whose table has the ID "t" and drives edits through the table itself, while the
// page worker's undo manager records them.
struct TableCanvasFixture : ::testing::Test {
    TCanvasFixture C;
    TUndoManager& M() { return *C.Worker->GetUndoManager(); }
    // Looked up by ID at each call and not kept, so after another Load it gives the table of the
    // page now loaded. It is null when "t" is absent or is no table, which the tests check before
    // going on.
    TWireTable* Table() { return qobject_cast<TWireTable*>(C.Worker->RootGroup()->GetComByID("t", true)); }
    void SetUp() override
    {
        // Has to run before a page is loaded, because the page's XML names the class by the string
        // "Table".
        TWireFactory::RegisterComponentClass<TWireTable>(QStringLiteral("Table"));
    }
    // A failed ASSERT returns from this helper alone and the test runs on, which is one reason why
    // callers check Table() for null afterwards.
    void Load(const QString& AControls)
    {
        ASSERT_TRUE(C.Worker->LoadPage(C.AddPage(AControls, 1000, 800), false, false));
    }
    // Runs the edit as one history step and compares the page after undo and redo. The edit must
    // also report true, so one that silently does nothing fails here. The edit stays made
    // afterwards, and later calls in the same test start from its result.
    void CheckRoundTrip(const char* AName, const std::function<bool()>& AEdit)
    {
        CheckUndoRoundTrip(C.Worker, AName, [&] { ASSERT_TRUE(AEdit()) << AName; });
    }
};

TEST_F(TableCanvasFixture, APageWithATableLoadsAndSavesBackTheSame)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner) + Ctl("l", "Label", 300, 20, 50, 20, 1));
    TWireTable* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Size(), QSizeF(220, 100));
    // Both positions give the same cell object, which is how a merged cell appears in the grid.
    EXPECT_EQ(table->Facade().GetCell(0, 0), table->Facade().GetCell(1, 0));
    EXPECT_EQ(table->Facade().GetCell(2, 1)->Text(), QStringLiteral("C"));
    // The table keeps one link per row, three here, however many cells there are.
    EXPECT_EQ(table->Links()->Count(), 3);
    const QString saved = PageDom(C.Worker);

    // The saved page, loaded again, saves the same.
    QString controls;
    // Joins the XML of the components into new page content. This must happen before Load, which
    // replaces the page they live on.
    for (TWireComponent* c : C.Worker->RootGroup()->Items())
        controls += ComponentXmlText(c);
    Load(controls);
    ASSERT_NE(Table(), nullptr);
    // DomDifference gives an empty string when the two pages match, so a failure prints the
    // difference itself.
    EXPECT_EQ(DomDifference(saved, PageDom(C.Worker)), QString());
    EXPECT_EQ(Table()->GetTableMode()->Style(), TTableStyle::tsTitle);
    EXPECT_EQ(Table()->Facade().GetCell(0, 1)->TextColor(), 0xFF0000FFu);
}

TEST_F(TableCanvasFixture, EachTableEditIsOneStepThatUndoAndRedoRestore)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner));
    ASSERT_NE(Table(), nullptr);
    // The edits below build on each other; no page is loaded between them, so row and column
    // indexes refer to the table as the earlier edits left it.
    CheckRoundTrip("type into a cell", [&] { return Table()->SetCellText(2, 0, QStringLiteral("typed")); });
    CheckRoundTrip("insert a row", [&] { return Table()->InsertRow(1, TTableInsertMode::timAppend); });
    CheckRoundTrip("insert a column", [&] { return Table()->InsertCol(0, TTableInsertMode::timPrepend, 2); });
    // The index is computed because the row inserted above has changed the count.
    CheckRoundTrip("delete the last row", [&] { return Table()->DeleteRow(Table()->Facade().TableGrid().RowCount() - 1); });
    // The original two columns are still the rightmost after the prepend above, so ColCount() - 2
    // is the original column 0, the one with the merged cell. Deleting it makes undo restore a
    // cell that spans rows as well.
    CheckRoundTrip("delete a column under the merge", [&] { return Table()->DeleteCol(Table()->Facade().TableGrid().ColCount() - 2); });
    CheckRoundTrip("resize a row", [&] { return Table()->ChangeRowHeight(0, 55); });
    CheckRoundTrip("resize every row", [&] { return Table()->ChangeRowHeight(0, 45, THotKey::tsmShift); });
    CheckRoundTrip("move a column line", [&] { return Table()->ChangeColWidth(0, 150); });
    // The row has to grow with its text, so the step must restore a height nobody set directly.
    // The check below asks for more than 5 * 12 + 12 = 72.
    CheckRoundTrip("text that needs a taller row", [&] {
        return Table()->SetCellText(0, 1, QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    });
    // The cell measured its five lines (margins included).
    EXPECT_GT(Table()->Facade().GetCell(0, 1)->TextHeight(), 5 * 12 + 12);

    // An edit that changes nothing records nothing.
    const int steps = M().CurrentPage()->Header();
    // Setting the text a cell already has returns false. So does the next line's row 99, which is
    // outside the table; neither may record a step.
    EXPECT_FALSE(Table()->SetCellText(2, 1, Table()->Facade().GetCell(2, 1)->Text()));
    EXPECT_FALSE(Table()->DeleteRow(99));
    // Header() counts the steps now applied: a recorded edit raises it by one, an undo lowers it.
    // Equal values before and after mean that no step was added.
    EXPECT_EQ(M().CurrentPage()->Header(), steps);
}

TEST_F(TableCanvasFixture, CellEditsThroughTheSelectionAreOneStepEach)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner));
    ASSERT_NE(Table(), nullptr);
    // Points in table coordinates: column 1 starts at 100, row 2 at 70.
    const auto pick = [&](double AX, double AY, THotKey AKey) { return Table()->SelectCell(AX, AY, AKey); };
    // Row 1 reaches from 30 to 70 and row 2 starts there, so y 40 and y 80 pick (1,1) and (2,1).
    // The selection is made inside the edit because the edit works on whatever is selected at that
    // moment.
    CheckRoundTrip("merge two cells", [&] {
        pick(110, 40, THotKey::tsmNormal);
        pick(110, 80, THotKey::tsmShift);
        return Table()->ComboCell();
    });
    // Working on cells leaves the table in cell mode, where it is not itself what is selected.
    EXPECT_FALSE(Table()->IsSelectTable());
    // The point (10, 10) falls in the cell merged over rows 0 and 1 of column 0, which comes from
    // the loaded XML and not from the merge above.
    CheckRoundTrip("split the merged cell", [&] {
        pick(10, 10, THotKey::tsmNormal);
        return Table()->SplitCell();
    });
    // The press at y 10 and the Shift press at y 80 span column 1 from its first row to its last.
    CheckRoundTrip("empty the selected cells", [&] {
        pick(110, 10, THotKey::tsmNormal);
        pick(110, 80, THotKey::tsmShift);
        return Table()->DeleteSelCellsContent();
    });
    // Tabs part the columns and line ends the rows, so this is a block of two by two. It is pasted
    // at row 2, the last one; the test asks that the paste reports a change and can be undone and
    // redone as one step.
    CheckRoundTrip("paste text from another program", [&] {
        QGuiApplication::clipboard()->setText(QStringLiteral("x\ty\r\nz\tw"));
        pick(10, 80, THotKey::tsmNormal);
        return Table()->PasteSelCellsContent();
    });
    // The copy puts (0,0) and (0,1) on the clipboard in place of the plain text from the paste
    // above, so this paste takes the path for copied cells. The target (2,0) is picked after the
    // copy, since the copy needs the source selected.
    CheckRoundTrip("paste copied cells", [&] {
        pick(10, 10, THotKey::tsmNormal);
        pick(110, 10, THotKey::tsmShift);
        Table()->CopySelCellsContent();
        pick(10, 80, THotKey::tsmNormal);
        return Table()->PasteSelCellsContent();
    });
    // Undo brings back a table with nothing selected in it, and cell mode ends on request.
    M().Undo();
    // The selection pointed into cells that the undo replaced, so both the rows and the single
    // selected cell have to be gone.
    EXPECT_TRUE(Table()->SelectedRowIndexes().empty());
    EXPECT_EQ(Table()->Selector().GetSelOneCell(), nullptr);
    pick(10, 10, THotKey::tsmNormal);
    Table()->SwitchToCheckTable();
    EXPECT_TRUE(Table()->IsSelectTable());
    EXPECT_TRUE(Table()->Selector().SelectedCells().empty());
    // In table mode no cell is selected, so there is nothing to empty and the edit reports false.
    EXPECT_FALSE(Table()->DeleteSelCellsContent());
}

TEST_F(TableCanvasFixture, TheSessionsContentStepKeepsTheEditedCellsAndMakesAContentItIsGiven)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner) + Ctl("l", "Label", 300, 20, 60, 20, 1));
    TEditSession& session = *C.Worker->EditSession();
    const QString original = PageDom(C.Worker);
    // Taken before the edit. Together with the state taken after it, this gives the pair that
    // SetContent needs to make the change later without the cells being edited.
    const TContentStatePtr before = Table()->TakeContentState();
    // An edit of the selected cells: the step finds the table as edited and keeps it, so
    // the cells stay selected for the next edit (a table read anew selects nothing).
    ASSERT_TRUE(Table()->SelectCell(110, 10, THotKey::tsmNormal));
    ASSERT_TRUE(Table()->DeleteSelCellsContent());
    // Still selected although the edit has already been recorded; a step that read the table anew
    // while being recorded would leave this empty.
    EXPECT_EQ(Table()->Selector().SelectedCells().size(), 1u);
    const QString edited = PageDom(C.Worker);
    const TContentStatePtr after = Table()->TakeContentState();
    // Puts the table back to the content in "before", which is where the handed over content has
    // to start from.
    M().Undo();
    EXPECT_EQ(DomDifference(original, PageDom(C.Worker)), QString());

    // The same content handed over while the table holds the content before: the step's
    // redo makes it, undo and redo restore it.
    CheckUndoRoundTrip(C.Worker, "content handed over",
                       [&] { EXPECT_EQ(session.SetContent(Table(), before, after), TEditResult::Applied); });
    // The round trip ends with the step redone, so the page must equal the one that the direct
    // edit produced.
    EXPECT_EQ(DomDifference(edited, PageDom(C.Worker)), QString());

    // The edit is held as a function so that it runs after the loop has read the step count.
    struct TCase {
        const char* Name;
        std::function<TEditResult()> Edit;
        TEditResult Expected;
    };
    // The last case hands over a state taken afresh from the table, which by now holds the content
    // of "after". It is Unchanged because the contents are equal. The refused cases fail on the
    // component or on the missing first state.
    const std::vector<TCase> cases = {
        {"a component that keeps no content of its own",
         [&] { return session.SetContent(C.Worker->RootGroup()->GetComByID("l", true), before, after); },
         TEditResult::Refused},
        {"no state before", [&] { return session.SetContent(Table(), nullptr, after); }, TEditResult::Refused},
        {"the same state", [&] { return session.SetContent(Table(), after, Table()->TakeContentState()); },
         TEditResult::Unchanged},
    };
    for (const TCase& c : cases) {
        // Refused and Unchanged alike must leave the history and the page as they were.
        const int steps = M().CurrentPage()->Header();
        EXPECT_EQ(c.Edit(), c.Expected) << c.Name;
        EXPECT_EQ(DomDifference(edited, PageDom(C.Worker)), QString()) << c.Name;
        EXPECT_EQ(M().CurrentPage()->Header(), steps) << c.Name;
    }
}

TEST_F(TableCanvasFixture, UndoRestoresTheRowsLinksAndTheTableSize)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner));
    TWireTable* table = Table();
    // Set on the link directly and not through an edit, so undo can bring it back only if the
    // deletion took the link's target along in its record.
    table->Links()->Item(2)->SetTargetPageID(QStringLiteral("target-page"));
    const QSizeF size = table->Size();
    ASSERT_TRUE(table->DeleteRow(2));
    EXPECT_EQ(Table()->Links()->Count(), 2);
    // The deleted row was 30 high: 100 - 30 = 70, with the width untouched.
    EXPECT_EQ(Table()->Size(), QSizeF(220, 70));
    M().Undo();
    ASSERT_EQ(Table()->Links()->Count(), 3);
    // A count of three alone would also be met by a fresh, empty link; the target shows that it is
    // the old one.
    EXPECT_EQ(Table()->Links()->Item(2)->TargetPageID(), QStringLiteral("target-page"));
    EXPECT_EQ(Table()->Size(), size);
    EXPECT_EQ(Table()->Items().size(), 3);
}

TEST_F(TableCanvasFixture, ADamagedTableLeavesThePageLoadable)
{
    // The damage in turn: a cell beyond the rows, with a negative row height and no columns; two
    // cells that claim the same position (1,1), with a column without width; sizes claimed by
    // attributes with no row or column elements; stray text and a cell without a range.
    const QString damaged[] = {
        QStringLiteral("<cells><cell rows=\"0,5\" cols=\"3,9\"/></cells><rows><row height=\"-1\"/></rows>"),
        QStringLiteral("<cells><cell rows=\"0,1\" cols=\"0,1\"/><cell rows=\"1,1\" cols=\"1,1\"/></cells>"
                       "<rows><row height=\"30\"/><row height=\"30\"/></rows><cols><col width=\"9\"/><col/></cols>"),
        QStringLiteral("<rows rows=\"10000\"/><cols cols=\"10000\"/>"),
        QStringLiteral("<cells>not a cell<cell/></cells>"),
    };
    for (const QString& inner : damaged) {
        Load(Ctl("t", "Table", 20, 20, 220, 100, 0, inner) + Ctl("l", "Label", 300, 20, 50, 20, 1));
        ASSERT_NE(Table(), nullptr) << inner.toStdString();
        // The label follows the table in the page, so finding it shows that loading went on past
        // the damage.
        EXPECT_NE(C.Worker->RootGroup()->GetComByID("l", true), nullptr);
        EXPECT_TRUE(Table()->IsLoaded());
        EXPECT_GT(Table()->Width(), 0);
        // The table still takes edits, and undo still restores it.
        const QString before = PageDom(C.Worker);
        // Row 0 has to exist even when the XML held no usable row, or this insert would be
        // refused.
        ASSERT_TRUE(Table()->InsertRow(0, TTableInsertMode::timAppend));
        M().Undo();
        EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString()) << inner.toStdString();
    }
}

TEST_F(TableCanvasFixture, TheCellsLookIsReadAndSetByNameForTheSelection)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner));
    TWireTable* table = Table();
    // Cell (0,0) spans rows 0 and 1 (30 and 40) and is red; cell (0,1) is blue text.
    table->SelectCell(110, 10, THotKey::tsmNormal);
    // The value read is that of the selected cell, so the selection has to be made before every
    // read. 4278190335 in the XML is 0xFF0000FF.
    EXPECT_EQ(table->GetComponentPropValue(QStringLiteral("TextColor")).toUInt(), 0xFF0000FFu);
    table->SelectCell(10, 10, THotKey::tsmNormal);
    EXPECT_EQ(table->GetComponentPropValue(QStringLiteral("CellFillColor")).toUInt(), 0xFFFF0000u);
    // The merged cell reports the sum of its rows, 30 + 40 = 70, and not the height of its first
    // row.
    EXPECT_EQ(table->CellHeight()->Value(), 70);
    EXPECT_EQ(table->CellWidth()->Value(), 100) << "one range object: it holds the value read last";

    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        {"CellFillColor", QVariant(quint32(0xFF00FF00))}, {"CellLineColor", QVariant(quint32(0xFF123456))},
        {"CellLineVisible", QVariant(false)},             {"TextColor", QVariant(quint32(0xFF654321))},
        {"TextSize", QVariant(22)},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // The cell at (110, 80) is (2,1). It is selected within the edit, because the undo and
        // redo of the previous case leave nothing selected and the setter works on the selection.
        CheckRoundTrip(c.name, [&] {
            Table()->SelectCell(110, 80, THotKey::tsmNormal);
            Table()->SetComponentPropValue(name, c.value);
            return true;
        });
        // Selected again, as the redo that ended the round trip has replaced the cells.
        Table()->SelectCell(110, 80, THotKey::tsmNormal);
        EXPECT_EQ(Table()->GetComponentPropValue(name), c.value) << c.name;
        // Only the selected cell took it.
        Table()->SelectCell(10, 80, THotKey::tsmNormal);
        // The cell at (10, 80) is (2,0), in the same row; a setter that worked on the row or the
        // whole table would show here.
        EXPECT_NE(Table()->GetComponentPropValue(name), c.value) << c.name;
    }
}

TEST_F(TableCanvasFixture, TheCellsTextStylesAreTheTablesStyleRow)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner));
    CheckRoundTrip("bold cell", [&] {
        Table()->SelectCell(110, 80, THotKey::tsmNormal);
        // Styles are set as text, the names in brackets, and must arrive as a flag on the cell.
        Table()->SetComponentPropValue(QStringLiteral("StylesEnum"), QStringLiteral("[fsBold]"));
        return true;
    });
    EXPECT_TRUE(Table()->Facade().GetCell(2, 1)->FontStyles().testFlag(TFontStyle::fsBold));
    EXPECT_FALSE(Table()->Facade().GetCell(2, 0)->FontStyles().testFlag(TFontStyle::fsBold));
    // CellStylesEnum describes the selected cell, so the cell is picked anew before it is read.
    Table()->SelectCell(110, 80, THotKey::tsmNormal);
    EXPECT_TRUE(Table()->CellStylesEnum()->FontStyles().testFlag(TFontStyle::fsBold));
}

TEST_F(TableCanvasFixture, ACellHeightSpreadsOverTheRowsOfAMergedCell)
{
    // Rows 30 and 30 under one merged cell, a third row of 30.
    const QString inner = QStringLiteral(
        "<thickness>1</thickness><cells><cell rows=\"0,1\" cols=\"0,0\"/></cells>"
        "<rows><row height=\"30\"/><row height=\"30\"/><row height=\"30\"/></rows><cols><col width=\"100\"/></cols>");
    // Gives the stored row heights as one text such as "40,30,30", so one comparison shows how a
    // height was spread.
    const auto heights = [&] {
        QStringList out;
        for (int r = 0; r < Table()->Facade().TableGrid().RowCount(); ++r)
            out << QString::number(Table()->Facade().GetRowData(r)->ItemValue());
        return out.join(QLatin1Char(','));
    };
    // The merged cell is 30 + 30 = 60 high. Asking for 70 adds the missing 10 to its first row
    // alone. Asking for 30 leaves both rows at 20, so the cell ends at 40 and not at the height
    // asked for. The third row stays at 30 in both cases.
    const struct {
        float value;
        const char* rows;
    } cases[] = {{70, "40,30,30"}, {30, "20,20,30"}};
    for (const auto& c : cases) {
        // A new page for each case, so that the second starts from 30,30,30 and not from the first
        // one's result.
        Load(Ctl("t", "Table", 20, 20, 100, 90, 0, inner));
        Table()->SelectCell(10, 10, THotKey::tsmNormal);
        CheckRoundTrip("cell height", [&] { return Table()->SetCellSize(c.value, true); });
        EXPECT_EQ(heights(), QString::fromLatin1(c.rows)) << c.value;
    }
    // With the third row touched too it takes the share: Trunc (70 / 2).
    Load(Ctl("t", "Table", 20, 20, 100, 90, 0, inner));
    Table()->SelectCell(10, 10, THotKey::tsmNormal);
    // The third row starts at 60, so y 75 lies in it.
    Table()->SelectCell(10, 75, THotKey::tsmCtrl);
    Table()->SelectCell(10, 10, THotKey::tsmCtrl);
    Table()->SelectCell(10, 10, THotKey::tsmCtrl);
    ASSERT_TRUE(Table()->SetCellSize(70, true));
    // The merged cell's rows add up to the 70 asked for, 40 + 30, while the third row, outside the
    // merge, gets 35.
    EXPECT_EQ(heights(), "40,30,35");
    // Past 6000 nothing changes.
    EXPECT_FALSE(Table()->SetCellSize(5000, true));
    EXPECT_EQ(heights(), "40,30,35");
}

TEST_F(TableCanvasFixture, AnInspectorEditOfTheCellsIsUndoneIntoThoseCellsWhateverIsSelectedLater)
{
    Load(Ctl("t", "Table", 20, 20, 220, 100, 0, TableInner));
    Table()->SelectCell(110, 80, THotKey::tsmNormal);
    const QString before = PageDom(C.Worker);
    const int steps = M().CurrentPage()->Header();
    // This goes through the page worker as a property change of the component, although the
    // property belongs to the selected cell (2,1). The table has to supply the step itself, since
    // a plain property step would write to whichever cell is selected when it is undone.
    C.Worker->AssignComPropValue({Table()}, QStringLiteral("CellFillColor"), quint32(0xFF00FF00), nullptr, false);
    EXPECT_EQ(M().CurrentPage()->Header(), steps + 1) << "one step, the table's own";
    const QString after = PageDom(C.Worker);
    // Guards the comparisons below, which would pass emptily if the edit had changed nothing.
    ASSERT_NE(before, after);
    // Another cell selected by the time of the undo: the edited one gets its colour back.
    Table()->SelectCell(10, 10, THotKey::tsmNormal);
    M().Undo();
    EXPECT_EQ(DomDifference(before, PageDom(C.Worker)), QString());
    M().Redo();
    EXPECT_EQ(DomDifference(after, PageDom(C.Worker)), QString());
}

// Undo and redo read the whole table anew; the cells they replace are freed, so a session of
// steps on a large table does not keep a table's worth of cells alive per step. The cells
// picked before a step and the merges retired by edits are let go of safely.
TEST_F(TableCanvasFixture, UndoAndRedoFreeTheCellsTheyReplace)
{
    // 900 cells of one position each, enough that cells left over from a step show up clearly in
    // the counts.
    constexpr int N = 30;
    QString cells, rows, cols;
    for (int r = 0; r < N; ++r) {
        rows += QStringLiteral("<row height=\"20\"/>");
        cols += QStringLiteral("<col width=\"30\"/>");
        for (int c = 0; c < N; ++c)
            cells += QStringLiteral("<cell rows=\"%1,%1\" cols=\"%2,%2\"><text>%1.%2</text></cell>").arg(r).arg(c);
    }
    Load(Ctl("t", "Table", 0, 0, 30 * N, 20 * N, 0,
             QStringLiteral("<thickness>1</thickness><cells>%1</cells><rows>%2</rows><cols>%3</cols>")
                 .arg(cells, rows, cols)));
    ASSERT_NE(Table(), nullptr);
    // The reference is used across all the steps below, so this test relies on undo and redo
    // refilling the same map and not putting another in its place.
    const TMatrixCellsMap& matrix = Table()->Facade().MatrixCellsMap();
    ASSERT_EQ(int(matrix.CurrentCells().size()), N * N);
    const QString original = PageDom(C.Worker);
    // A press in the middle of a cell (texts may have made rows taller than stored).
    const auto pick = [&](int ARow, int ACol, THotKey AKey) {
        // Taken from the cell's present area and not computed from the row height of 20, which a
        // taller text may have made wrong.
        const QPointF at = Table()->Facade().GetCell(ARow, ACol)->Area().center();
        return Table()->SelectCell(at.x(), at.y(), AKey);
    };

    // Two steps: a typed cell, then cells (0,0) to (1,1) merged.
    ASSERT_TRUE(Table()->SetCellText(5, 5, QStringLiteral("typed")));
    const QString typed = PageDom(C.Worker);
    pick(0, 0, THotKey::tsmNormal);
    pick(1, 1, THotKey::tsmShift);
    ASSERT_TRUE(Table()->ComboCell());
    const QString merged = PageDom(C.Worker);
    // Four cells became one, so three fewer are left: 900 - 3 = 897.
    ASSERT_EQ(int(matrix.CurrentCells().size()), N * N - 3);

    // Called right after an undo or redo, never right after an edit, because a merge may leave
    // retired cells behind until a step replaces the table's cells. The text of (5,5) tells the
    // two states around the typing apart, as their cell counts are both 900.
    const auto check = [&](const char* AWhen, const QString& AExpected, int ACells, const QString& AText55) {
        EXPECT_EQ(DomDifference(AExpected, PageDom(C.Worker)), QString()) << AWhen;
        EXPECT_EQ(int(matrix.CurrentCells().size()), ACells) << AWhen;
        EXPECT_EQ(matrix.InvalidCellCount(), 0) << AWhen << ": the replaced cells are freed";
        EXPECT_EQ(Table()->Facade().GetCell(5, 5)->Text(), AText55) << AWhen;
    };
    // Four steps a cycle make 80 in all. If a step kept the cells it replaced, about 900 would
    // pile up each time.
    for (int cycle = 0; cycle < 20; ++cycle) {
        SCOPED_TRACE(cycle);
        // A cell picked before each step: the step lets go of it.
        pick(2, 3, THotKey::tsmNormal);
        M().Undo();
        check("merge undone", typed, N * N, QStringLiteral("typed"));
        pick(2, 3, THotKey::tsmNormal);
        M().Undo();
        check("typing undone", original, N * N, QStringLiteral("5.5"));
        M().Redo();
        check("typing redone", typed, N * N, QStringLiteral("typed"));
        M().Redo();
        check("merge redone", merged, N * N - 3, QStringLiteral("typed"));
        // After the redo both positions must share one object again, although it is not the object
        // from before the undo.
        EXPECT_EQ(Table()->Facade().GetCell(1, 1), Table()->Facade().GetCell(0, 0));
    }
    // The table still takes edits through what is picked after the steps.
    pick(2, 3, THotKey::tsmNormal);
    // Picking has to work on the cells the last redo made; the text "2.3" below shows that the
    // press reached row 2, column 3.
    ASSERT_NE(Table()->Selector().GetSelOneCell(), nullptr);
    EXPECT_EQ(Table()->Selector().GetSelOneCell()->Text(), QStringLiteral("2.3"));
    EXPECT_TRUE(Table()->DeleteSelCellsContent());
    EXPECT_EQ(Table()->Facade().GetCell(2, 3)->Text(), QString());
}

} // namespace
