// The cell selection (clicks with and without modifiers, bar picks, drags, keyboard moves)
// and the cell clipboard (structure copies with merges, plain text from other programs).
#include <QGuiApplication>
#include <QClipboard>

#include "TableTestSupport.h"
#include "components/table/UTableSelection.h"

using namespace tabletest;

namespace {
// Joins the indexes with commas, so that a whole selection can be compared as one short text.
QString Indexes(const std::vector<int>& A)
{
    QStringList out;
    for (int i : A)
        out << QString::number(i);
    return out.join(QLatin1Char(','));
}
} // namespace

class TableSelection : public TableTest {
public:
    void SetUp() override
    {
        TableTest::SetUp();
        // The commands and the selector take the property service in their constructors, so it has
        // to exist first. It gets pointers to both only once they are made.
        props = std::make_unique<TPropertyService>();
        commands = std::make_unique<TCommandService>(props.get(), &view);
        selector = std::make_unique<TSelectorService>(props.get());
        props->SetService(selector.get(), commands.get());
    }
    // The edit service is a singleton and outlives the fixture. Without unbinding, it would keep
    // pointers to a selector and commands that are about to be destroyed.
    void TearDown() override { TEditService::Instance().Bind(nullptr, nullptr, nullptr); }
    // Rows of 30 and columns of 100, every position its own cell, texts "r,c".
    void Load(int ARows, int ACols, std::initializer_list<TCellSpec> AMerged = {})
    {
        QString xml = QStringLiteral("<TableContent><cells>");
        // Only the merged cells are written out; loading fills the remaining positions. The text
        // goes in unescaped, so it must not contain XML markup characters.
        for (const TCellSpec& c : AMerged)
            xml += QStringLiteral("<cell rows=\"%1,%2\" cols=\"%3,%4\"><text>%5</text></cell>")
                       .arg(c.Top)
                       .arg(c.Bottom)
                       .arg(c.Left)
                       .arg(c.Right)
                       .arg(QLatin1String(c.Text));
        xml += QStringLiteral("</cells><rows>");
        for (int r = 0; r < ARows; ++r)
            xml += QStringLiteral("<row height=\"30\"/>");
        xml += QStringLiteral("</rows><cols>");
        for (int c = 0; c < ACols; ++c)
            xml += QStringLiteral("<col width=\"100\"/>");
        xml += QStringLiteral("</cols></TableContent>");
        Model().LoadContent(xml);
        // Drops what was selected in the table before, so that a test can load several tables in
        // turn.
        selector->Reset();
    }
    TDataDaoFacade& Model() const { return props->Facade(); }
    TCellWrapper* Cell(int r, int c) const { return Model().GetCell(r, c); }
    // The selected positions as "r,c" in row order.
    QString Selected() const
    {
        const TCellList cells = selector->SelectedCells();
        QStringList out;
        for (int r = 0; r < Model().MatrixCellsMap().MatrixRowCount(); ++r)
            for (int c = 0; c < Model().MatrixCellsMap().MatrixColCount(); ++c) {
                // Used without a null check, which relies on every position having a cell.
                TCellWrapper* cell = Cell(r, c);
                const TIndexRect b = cell->IndexBounds();
                // A merged cell answers at each position it covers, so it is reported only at its
                // top-left one: a cell over columns 1 to 3 of row 1 gives a single "1,1".
                if (b.Top == r && b.Left == c && std::find(cells.begin(), cells.end(), cell) != cells.end())
                    out << QStringLiteral("%1,%2").arg(r).arg(c);
            }
        return out.join(QLatin1Char(' '));
    }
    // Writes the texts from the top-left corner, one per position, and leaves positions beyond the
    // given lists alone. It sets them straight on the cells, without a command.
    void SetTexts(std::initializer_list<std::initializer_list<const char*>> ARows)
    {
        int r = 0;
        for (const auto& row : ARows) {
            int c = 0;
            for (const char* t : row)
                Cell(r, c++)->SetText(QString::fromUtf8(t));
            ++r;
        }
    }
    TEditService& Clipboard()
    {
        // Binds again at each call, because a test may have pointed the service at another table
        // in between. To keep such a binding, use Instance() directly.
        TEditService::Instance().Bind(selector.get(), commands.get(), &Model());
        return TEditService::Instance();
    }

    // Members are destroyed in reverse order, so the view outlives the commands that hold its
    // address, and the property service outlives the commands and the selector.
    RecordingTable view;
    std::unique_ptr<TPropertyService> props;
    std::unique_ptr<TCommandService> commands;
    std::unique_ptr<TSelectorService> selector;
};

TEST_F(TableSelection, ShiftClicksSpanFromTheAnchorAndMergedCellsWidenTheRange)
{
    Load(4, 4);
    selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
    // The range runs from (0, 0) to (2, 1), which is three rows of two cells.
    selector->SelectCell(Cell(2, 1), THotKey::tsmShift);
    EXPECT_EQ(Selected(), "0,0 0,1 1,0 1,1 2,0 2,1");
    // A second Shift-click replaces the range instead of adding to it, so row 2 drops out and
    // column 2 comes in.
    selector->SelectCell(Cell(1, 2), THotKey::tsmShift); // the anchor is still (0, 0)
    EXPECT_EQ(Selected(), "0,0 0,1 0,2 1,0 1,1 1,2");

    // A cell spec is written top, bottom, left, right, unlike an index rectangle, so this merges
    // columns 1 to 3 of row 1.
    Load(3, 4, {{1, 1, 1, 3, "m"}});
    selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
    // The click alone would span columns 0 and 1. The merged cell reaches to column 3, so the
    // range widens and takes in (0, 2) and (0, 3) too.
    selector->SelectCell(Cell(1, 1), THotKey::tsmShift);
    EXPECT_EQ(Selected(), "0,0 0,1 0,2 0,3 1,0 1,1");
    // The widened range has no gaps: its bounds with the fill check on are columns 0 to 3 and rows
    // 0 to 1.
    EXPECT_EQ(BoundsText(Model().GetCellsIndexBounds(selector->SelectedCells(), true)), "0,0,3,1");
}

TEST_F(TableSelection, CtrlClicksPickOneByOneAndTakeCellsOutOfARange)
{
    Load(3, 3);
    selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
    selector->SelectCell(Cell(1, 1), THotKey::tsmShift);
    ASSERT_EQ(Selected(), "0,0 0,1 1,0 1,1");
    // A Ctrl-click inside the range makes its cells single picks, then takes the clicked one out.
    EXPECT_TRUE(selector->SelectCell(Cell(0, 1), THotKey::tsmCtrl));
    EXPECT_EQ(Selected(), "0,0 1,0 1,1");
    // Outside the picks a Ctrl-click adds the cell, even when it touches none of the others.
    EXPECT_TRUE(selector->SelectCell(Cell(2, 2), THotKey::tsmCtrl));
    EXPECT_EQ(Selected(), "0,0 1,0 1,1 2,2");

    // A Ctrl-click on a cell of a row picked with Ctrl changes nothing.
    selector->SelectRow(Model().GetRowData(0), THotKey::tsmNormal);
    selector->SelectRow(Model().GetRowData(2), THotKey::tsmCtrl);
    // Kept for comparison, since a refused click must leave the picks as they were and not only
    // return false.
    const QString rows = Selected();
    EXPECT_FALSE(selector->SelectCell(Cell(2, 1), THotKey::tsmCtrl));
    EXPECT_EQ(Selected(), rows);
}

TEST_F(TableSelection, RowsAndColumnsFromTheBarsAndWhatTheyLight)
{
    Load(3, 4);
    selector->SelectRow(Model().GetRowData(1), THotKey::tsmNormal);
    EXPECT_EQ(Indexes(selector->SelectedRowIndexes()), "1");
    // A picked row covers all four columns, so the column bar lights in full while the row bar
    // lights just row 1.
    EXPECT_EQ(Indexes(selector->GetColIndexesByCells()), "0,1,2,3");
    EXPECT_EQ(Indexes(selector->GetRowIndexesByCells()), "1");
    EXPECT_EQ(Selected(), "1,0 1,1 1,2 1,3");

    selector->SelectCol(Model().GetColData(0), THotKey::tsmNormal);
    // Shift spans the columns from the one picked first, so column 1 is included without being
    // clicked.
    selector->SelectCol(Model().GetColData(2), THotKey::tsmShift);
    EXPECT_EQ(Indexes(selector->SelectedColIndexes()), "0,1,2");
    EXPECT_EQ(Indexes(selector->GetRowIndexesByCells()), "0,1,2");
    // Three of the four columns are picked, which is not yet the whole table.
    EXPECT_FALSE(selector->IsSelectedAll());

    // Cells covering a whole row count as the row.
    selector->SelectCell(Cell(2, 0), THotKey::tsmNormal);
    selector->SelectCell(Cell(2, 3), THotKey::tsmShift);
    EXPECT_EQ(Indexes(selector->SelectedRowIndexes()), "2");
    // The same four cells fill no column, as each column has only one of its three cells selected.
    EXPECT_EQ(Indexes(selector->SelectedColIndexes()), "");

    selector->SelectAll();
    EXPECT_TRUE(selector->IsSelectedAll());
    EXPECT_EQ(Indexes(selector->SelectedRowIndexes()), "0,1,2");

    selector->SelectRow(Model().GetRowData(0), THotKey::tsmNormal);
    // Clearing has to empty the picked rows and columns as well as the cells, or the bars would
    // stay lit.
    selector->ClearSelected();
    EXPECT_TRUE(selector->SelectedRowIndexes().empty());
    EXPECT_TRUE(selector->SelectedRows().empty());
    EXPECT_TRUE(selector->SelectedCols().empty());
}

TEST_F(TableSelection, PositionsFindTheirRowAndColumn)
{
    const std::vector<float> edges{30, 60, 90};
    // The edges are the far ends of the rows or columns. Values before zero, past the last edge,
    // or not a number give -1.
    const std::pair<double, int> cases[] = {{0, 0}, {30, 0}, {45, 1}, {60, 2}, {90, 2}, {91, -1}, {-1, -1},
                                            {std::nan(""), -1}};
    for (const auto& [value, index] : cases)
        EXPECT_EQ(TSelectorService::IndexAtPosition(edges, value), index) << value;
    // A value on a shared edge has no fixed side: 60 gives index 2 with three edges but 1 with
    // four. Callers must not count on either neighbour there.
    EXPECT_EQ(TSelectorService::IndexAtPosition({30, 60, 90, 120}, 60), 1);
    EXPECT_EQ(TSelectorService::IndexAtPosition({}, 0), -1);

    Load(3, 3);
    // Columns are 100 wide and rows 30 high, so x 150 and y 45 fall in column 1 and row 1.
    EXPECT_TRUE(selector->SelectCell(150.0, 45.0, THotKey::tsmNormal));
    EXPECT_EQ(Selected(), "1,1");
    // The table ends at x 300. A click past it is refused, and the selection stays instead of
    // being cleared.
    EXPECT_FALSE(selector->SelectCell(350.0, 45.0, THotKey::tsmNormal));
    EXPECT_EQ(Selected(), "1,1");
}

TEST_F(TableSelection, DragsOverCellsAndBarsSelectRanges)
{
    Load(4, 4);
    TCellWrapper* pressed = Cell(1, 1);
    selector->SelectCell(pressed, THotKey::tsmNormal);
    // Inside the pressed cell nothing changes; past it the range follows the pointer.
    EXPECT_FALSE(selector->SelectRangeCellByMove(pressed, 50, 15));
    // The position is relative to the pressed cell, whose corner is at (100, 30): adding (150, 45)
    // gives (250, 75), which is column 2 and row 2.
    EXPECT_TRUE(selector->SelectRangeCellByMove(pressed, 150, 45)); // over (2, 2)
    EXPECT_EQ(Selected(), "1,1 1,2 2,1 2,2");
    // False means that the range did not change, so a caller can skip the redraw while the pointer
    // stays within one cell.
    EXPECT_FALSE(selector->SelectRangeCellByMove(pressed, 160, 50)); // still (2, 2)
    EXPECT_TRUE(selector->SelectRangeCellByMove(pressed, -50, -15)); // back over (0, 0)
    // The pressed cell remains a corner of the range, which now lies on its other side; the cells
    // to the right and below are let go.
    EXPECT_EQ(Selected(), "0,0 0,1 1,0 1,1");
    EXPECT_FALSE(selector->SelectRangeCellByMove(pressed, 1000, 15)); // outside the table

    selector->ClearSelected();
    TRowData* row = Model().GetRowData(0);
    // Row 0 starts at the top, so y 75 is in the third row, between 60 and 90. The x value plays
    // no part in the result.
    EXPECT_TRUE(selector->SelectRangeRowByMove(row, 10, 75)); // down to row 2
    EXPECT_EQ(Indexes(selector->SelectedRowIndexes()), "0,1,2");
    EXPECT_FALSE(selector->SelectRangeRowByMove(row, 10, 80)); // still row 2
    // Four columns of 100 and three rows of 30 make up the rectangle.
    EXPECT_EQ(selector->SelectedRangeRect(), QRectF(0, 0, 400, 90));
}

TEST_F(TableSelection, KeyboardMovesOnlyASingleCellAndDeletedCellsLeave)
{
    Load(2, 3);
    selector->SelectCell(Cell(0, 2), THotKey::tsmNormal);
    EXPECT_TRUE(selector->SwitchSelect(TPosDirection::DtRight, true)); // wraps to the next row
    EXPECT_EQ(Selected(), "1,0");
    EXPECT_FALSE(selector->SwitchSelect(TPosDirection::DtDown, false)); // at the edge
    // Ctrl adds a second cell. With two selected there is no single start for a keyboard move, so
    // the next call does nothing.
    selector->SelectCell(Cell(1, 1), THotKey::tsmCtrl);
    EXPECT_FALSE(selector->SwitchSelect(TPosDirection::DtUp, false)); // two cells
    EXPECT_EQ(Selected(), "1,0 1,1");

    // The list starts with a rectangle of its own to show that the call adds to it: one already
    // there and two selected cells make three.
    std::vector<QRectF> rects{QRectF(1, 2, 3, 4)};
    selector->SelectedMuitRects(rects);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], QRectF(1, 2, 3, 4));
    EXPECT_EQ(rects[2], QRectF(100, 30, 100, 30));

    TDeleteRowCommand& del = commands->DeleteRowCommand();
    del.MultiIndexList = {1};
    ASSERT_TRUE(del.Execute());
    // Both selected cells were in the deleted row. This call has to come before the selection is
    // read again, as it takes out cells that no longer belong to the table.
    selector->FilterInvalidCell();
    EXPECT_TRUE(selector->SelectedCells().empty());
    EXPECT_EQ(selector->GetSelOneCell(), nullptr);
}

TEST_F(TableSelection, TheEditingRectangleGrowsOverNeighbours)
{
    Load(3, 3);
    // Without word wrap a long text grows sideways, so the rectangle takes in cells to the right:
    // a need of 250 takes three columns of 100.
    props->AplayVariantProperty(Cell(0, 0), tablenames::TextWordWrap, false);
    EXPECT_EQ(selector->GetExtendEditingRect(Cell(0, 0), 250), QRectF(0, 0, 300, 30));
    // At the table's edge the room doubles.
    EXPECT_EQ(selector->GetExtendEditingRect(Cell(0, 0), 500), QRectF(0, 0, 600, 30));
    // With word wrap on, the width stays and the rectangle grows downwards: a need of 70 takes
    // three rows of 30.
    props->AplayVariantProperty(Cell(0, 1), tablenames::TextWordWrap, true);
    EXPECT_EQ(selector->GetExtendEditingRect(Cell(0, 1), 70), QRectF(100, 0, 100, 90));
    EXPECT_EQ(selector->GetExtendEditingRect(nullptr, 70), QRectF());
}

TEST_F(TableSelection, CopiedCellsBecomeTabAndLineText)
{
    struct Case {
        const char* name;
        // The case picks its cells through a function, because they exist only after Load has
        // built the table for that case.
        std::function<void(TableSelection&)> select;
        const char* text;
    };
    // Fields are parted by tabs and lines by CR LF, with none after the last line. The merged cell
    // gives one field although it covers two columns, and unselected cells inside the bounds leave
    // empty fields, so the others keep their columns.
    const Case cases[] = {
        {"block", [](TableSelection& t) {
             t.selector->SelectCell(t.Cell(0, 0), THotKey::tsmNormal);
             t.selector->SelectCell(t.Cell(1, 1), THotKey::tsmShift);
         }, "a\tb\r\nc\td"},
        {"merged row", [](TableSelection& t) { t.selector->SelectRow(t.Model().GetRowData(2), THotKey::tsmNormal); },
         "m\tx"},
        {"two apart", [](TableSelection& t) {
             t.selector->SelectCell(t.Cell(0, 0), THotKey::tsmNormal);
             t.selector->SelectCell(t.Cell(1, 1), THotKey::tsmCtrl);
         }, "a\t\r\n\td"},
    };
    for (const Case& c : cases) {
        // Each case loads the table again, so no selection or text is left from the one before.
        Load(3, 3, {{2, 2, 0, 1, "m"}});
        SetTexts({{"a", "b"}, {"c", "d"}});
        Cell(2, 2)->SetText(QStringLiteral("x"));
        c.select(*this);
        Clipboard().CopySelCellsContent();
        // The copy has to reach both the service's own text and the system clipboard, where other
        // programs read it.
        EXPECT_EQ(TEditService::Instance().CopyText(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(c.text)) << c.name;
    }
}

TEST_F(TableSelection, ACopyPastesAsWholeTilesWithItsMergesAndStyles)
{
    Load(4, 4, {{0, 0, 0, 1, "m"}});
    Cell(1, 0)->SetText(QStringLiteral("p"));
    Cell(1, 1)->SetText(QStringLiteral("q"));
    props->AplayVariantProperty(Cell(1, 0), tablenames::TextColor, quint32(0xFF112233));
    selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
    // The selection holds three cells but spans two rows by two columns; that block is the tile
    // repeated below.
    selector->SelectCell(Cell(1, 1), THotKey::tsmShift);
    Clipboard().CopySelCellsContent();
    ASSERT_EQ(TEditService::Instance().CopyText(), "m\r\np\tq");

    // Into a 3 by 3 selection one whole copy fits.
    auto other = std::make_unique<TPropertyService>();
    RecordingTable otherView;
    TCommandService otherCommands(other.get(), &otherView);
    TSelectorService otherSelector(other.get());
    other->SetService(&otherSelector, &otherCommands);
    otherSelector.SelectCell(other->Facade().GetCell(0, 0), THotKey::tsmNormal);
    otherSelector.SelectCell(other->Facade().GetCell(2, 2), THotKey::tsmShift);
    // Pointing the singleton at the second table keeps the copy it holds, which is what lets cells
    // pass between tables. These services are locals, so the service has to be bound elsewhere
    // before they go.
    TEditService::Instance().Bind(&otherSelector, &otherCommands, &other->Facade());
    EXPECT_TRUE(TEditService::Instance().PasteSelCellsContent());
    EXPECT_EQ(Shape(other->Facade()), "AAB|CDE|FGH");
    // A 2 by 2 tile fits once into 3 by 3. The leftover row and column are not filled in part, so
    // Column 3 keeps its text.
    EXPECT_EQ(Texts(other->Facade()), "m,m,Column 3|p,q,|,,");
    EXPECT_EQ(other->Facade().GetCell(1, 0)->TextColor(), 0xFF112233u);

    // Into 4 by 4 four copies, each with the merge.
    selector->SelectAll();
    // Clipboard() binds the first table again. Two tiles fit each way, and pasting over the source
    // cells is allowed.
    EXPECT_TRUE(Clipboard().PasteSelCellsContent());
    EXPECT_EQ(Shape(Model()), "AABB|CDEF|GGHH|IJKL");
    EXPECT_EQ(Texts(Model()), "m,m,m,m|p,q,p,q|m,m,m,m|p,q,p,q");

    // One copied cell: every selected cell takes its text and text style, not its fill.
    selector->SelectCell(Cell(1, 0), THotKey::tsmNormal);
    // The fill is set before copying, so its absence in the target shows that it was left out on
    // purpose.
    props->AplayVariantProperty(Cell(1, 0), tablenames::CellFillColor, quint32(0xFFFF0000));
    Clipboard().CopySelCellsContent();
    selector->SelectCell(Cell(3, 2), THotKey::tsmNormal);
    selector->SelectCell(Cell(3, 3), THotKey::tsmShift);
    EXPECT_TRUE(Clipboard().PasteSelCellsContent());
    EXPECT_EQ(Cell(3, 3)->Text(), "p");
    EXPECT_EQ(Cell(3, 3)->TextColor(), 0xFF112233u);
    EXPECT_NE(Cell(3, 3)->BackColor(), 0xFFFF0000u);
}

TEST_F(TableSelection, TextFromOtherProgramsFillsLinesAndFields)
{
    struct Case {
        const char* name;
        const char* text;
        int toRow, toCol; // the selection from (0, 0)
        const char* texts;
    };
    // A block spreads past a one-cell selection, and a line break at the end adds no row. A single
    // text fills all nine selected cells. In the last case the empty middle field still holds its
    // column, so b lands in column 2.
    const Case cases[] = {
        {"block into one cell", "1\t2\r\n3\t4\r\n", 0, 0, "1,2,|3,4,|,,"},
        {"lines of this system", "1\t2\n3\t4\n", 0, 0, "1,2,|3,4,|,,"},
        {"short first line", "1\r\n2\t3", 0, 0, "1,,|2,3,|,,"},
        {"one text into nine", "x", 2, 2, "x,x,x|x,x,x|x,x,x"},
        {"fields trimmed", " a \t\tb", 0, 0, "a,,b|,,|,,"},
    };
    for (const Case& c : cases) {
        Load(3, 3);
        selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
        selector->SelectCell(Cell(c.toRow, c.toCol), THotKey::tsmShift);
        // This puts foreign text on the system clipboard, so the paste must use it and not cells
        // copied earlier.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.text));
        EXPECT_TRUE(Clipboard().PasteSelCellsContent()) << c.name;
        EXPECT_EQ(Texts(Model()), c.texts) << c.name;
    }

    // Over a merged cell the field of its top-left position stays.
    Load(2, 2, {{0, 0, 0, 1, "old"}});
    selector->SelectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("L\tR\r\nc\td"));
    EXPECT_TRUE(Clipboard().PasteSelCellsContent());
    // L and R both aim at the merged cell. R belongs to the position it covers but does not start
    // at, so it is dropped and not written over L.
    EXPECT_EQ(Texts(Model()), "L,L|c,d");

    // With no text on the clipboard there is nothing to paste, and the call reports false.
    QGuiApplication::clipboard()->setText(QString());
    EXPECT_FALSE(Clipboard().PasteSelCellsContent());
    // Without a bound table, pastes and key moves must return false instead of using null
    // pointers.
    TEditService::Instance().Bind(nullptr, nullptr, nullptr);
    EXPECT_FALSE(TEditService::Instance().PasteSelCellsContent());
    EXPECT_FALSE(TEditService::Instance().SwitchSelect(9));
}

TEST_F(TableSelection, TabWrapsAndEnterGoesDown)
{
    Load(2, 2);
    selector->SelectCell(Cell(0, 1), THotKey::tsmNormal);
    // The service takes key codes: 9 is Tab, which moves right and wraps from the end of row 0 to
    // the start of row 1.
    EXPECT_TRUE(Clipboard().SwitchSelect(9));
    EXPECT_EQ(Selected(), "1,0");
    selector->SelectCell(Cell(0, 1), THotKey::tsmNormal);
    // 13 is Enter, which keeps the column and goes one row down.
    EXPECT_TRUE(Clipboard().SwitchSelect(13));
    EXPECT_EQ(Selected(), "1,1");
    EXPECT_FALSE(Clipboard().SwitchSelect(39)); // right, no wrap at the last column
}

TEST_F(TableSelection, APasteThatCannotMergeEveryTileChangesNothing)
{
    Load(3, 3, {{0, 0, 0, 1, "m"}});
    selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
    selector->SelectCell(Cell(1, 1), THotKey::tsmShift);
    // The copy is two columns wide and carries the merge of its first row.
    Clipboard().CopySelCellsContent();
    // From column 2 the copy's merge would reach past the table's last column.
    selector->SelectCell(Cell(1, 2), THotKey::tsmNormal);
    // Both are kept, since a paste could fail after it has already merged cells or written texts.
    const QString shape = Shape(Model()), texts = Texts(Model());
    // The tile would need columns 2 and 3, and the table ends at column 2. The whole paste is
    // refused, including the parts that would have fitted.
    EXPECT_FALSE(Clipboard().PasteSelCellsContent());
    EXPECT_EQ(Shape(Model()), shape);
    EXPECT_EQ(Texts(Model()), texts);
}

TEST_F(TableSelection, LinesReachingFarPastTheTableFillOnlyItsCells)
{
    Load(3, 2);
    QStringList lines;
    // Far more lines than the three rows, and a third field for a table of two columns, so both
    // directions overflow.
    for (int i = 0; i < 100000; ++i)
        lines << QStringLiteral("r%1\tc%1\textra").arg(i);
    selector->SelectCell(Cell(0, 0), THotKey::tsmNormal);
    QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
    EXPECT_TRUE(Clipboard().PasteSelCellsContent());
    // Lines from r3 on and every third field are dropped, and the table is not enlarged to hold
    // them.
    EXPECT_EQ(Texts(Model()), "r0,c0|r1,c1|r2,c2");
}

