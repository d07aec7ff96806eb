// The Table component kind: a new table, its stored form read and written back, damaged
// stored tables, and its cells, dividers and border painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "Tavren/USysUtils.h"
#include "components/table/UWireTable.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {
// Rows 30, 40, 30; columns 100 and 120. Cell (0,0) spans rows 0 and 1 and is red; in row 2
// the left cell was given a red border before the right cell a blue one.
const char* const TableInner = "<thickness>1</thickness><dashMode>SdSolid</dashMode><tableStyle>%1</tableStyle>"
                               "<cells>"
                               "<cell rows=\"0,1\" cols=\"0,0\"><text>M</text><backColor>4294901760</backColor></cell>"
                               "<cell rows=\"0,0\" cols=\"1,1\"><text>B</text></cell>"
                               "<cell rows=\"2,2\" cols=\"0,0\"><cellBorderColor>4294901760</cellBorderColor>"
                               "<editIndex>5</editIndex></cell>"
                               "<cell rows=\"2,2\" cols=\"1,1\"><cellBorderColor>4278190335</cellBorderColor>"
                               "<editIndex>7</editIndex></cell>"
                               "</cells>"
                               "<rows><row height=\"30\"/><row height=\"40\"/><row height=\"30\"/></rows>"
                               "<cols><col width=\"100\"/><col width=\"120\"/></cols>";

// Fills the templates in two steps: the style goes into the %1 of TableInner first, then the
// finished inner text and the show flag go into the page text. The two-argument arg replaces %1
// and %2 in one pass, so nothing inside the inserted table text is taken for a place marker. The
// table sits at (10,10), which every pixel probe in the painting test has to add to its table
// coordinates.
QByteArray TablePage(const char* AStyle, const char* AIsShow = "True")
{
    return QStringLiteral("<controls><control controlID=\"t\" controlTypeID=\"Table\" x=\"10\" y=\"10\" w=\"220\" "
                          "h=\"100\" zOrder=\"0\"><isShow>%2</isShow>%1</control></controls>")
        .arg(QString::fromLatin1(TableInner).arg(QLatin1String(AStyle)), QLatin1String(AIsShow))
        .toUtf8();
}

class TableKindFixture : public ::testing::Test {
protected:
    // GoogleTest constructs the fixture, Page included, before it calls SetUp, so building the
    // page layer must not depend on this environment. Tables are added from the test bodies and
    // therefore come after it.
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page{TWirePlatform::WtWeb};
    // The cast gives null when the page returns nothing or a component of another kind, so a wrong
    // registration shows up as a null table.
    TWireTable* AddTable() { return qobject_cast<TWireTable*>(Page.Add(QStringLiteral("Table"))); }
    // Prints the grid one position at a time, with commas between columns and bars between rows. A
    // merged cell is reached from each position it covers, so its text repeats: the stored table
    // gives "M,B|M,|,", with M for rows 0 and 1 of column 0.
    static QString Texts(TWireTable* ATable)
    {
        QStringList rows;
        const TDataDaoFacade& f = ATable->Facade();
        for (int r = 0; r < f.TableGrid().RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < f.TableGrid().ColCount(); ++c)
                cells << f.GetCell(r, c)->Text();
            rows << cells.join(QLatin1Char(','));
        }
        return rows.join(QLatin1Char('|'));
    }
};

TEST_F(TableKindFixture, ANewTableIsThreeByThreeWithRowLinksAndCaptions)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Table")));
    TWireTable* table = AddTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Size(), QSizeF(540, 90));
    EXPECT_EQ(Texts(table), QStringLiteral("Column 1,Column 2,Column 3|,,|,,"));
    EXPECT_EQ(table->Text(), QStringLiteral("Column 1\tColumn 2\tColumn 3"));
    EXPECT_EQ(table->Items(), QStringList({"Row 1", "Row 2", "Row 3"}));
    // The counts are asserted rather than expected because the loop below indexes both lists, one
    // link and one interactive entry for each row.
    ASSERT_EQ(table->Links()->Count(), 3);
    ASSERT_EQ(table->InteractiveEntries()->Count(), 3);
    for (int r = 0; r < 3; ++r) {
        const TWireLinkArea& area = table->Links()->Item(r)->FArea;
        // The link areas are in the table's own coordinates. Each covers the full width of its
        // row: 90 high over three rows gives tops at 0, 30 and 60.
        EXPECT_EQ(QRectF(QPointF(area.Left, area.Top), QPointF(area.Right, area.Bottom)), QRectF(0, 30 * r, 540, 30));
        EXPECT_EQ(table->InteractiveEntries()->Item(r)->FArea.Top, area.Top);
    }
    EXPECT_EQ(table->Thickness()->Value(), 1);
    EXPECT_TRUE(table->BorderVisible());
    // Tables offer neither colour nor text commands.
    EXPECT_EQ(table->InteractiveCmdsSupported()->Count(), 5);
}

TEST_F(TableKindFixture, StoredTableReadsAndWritesBackTheSame)
{
    pugi::xml_document doc;
    // load_string parses its own copy of the text, so the temporary byte array may go at the end
    // of this statement while the document stays valid.
    ASSERT_TRUE(doc.load_string(TablePage("tsInterlace").constData()));
    const pugi::xml_node stored = doc.child("controls").child("control");
    TWireTable* table = AddTable();
    table->XMLToProperty(stored);
    EXPECT_EQ(table->Size(), QSizeF(220, 100));
    EXPECT_EQ(Texts(table), QStringLiteral("M,B|M,|,"));
    // Compares pointers: both positions of the merge must lead to one cell object, not to two
    // cells with equal content. Position (1,1) has no stored cell and still reads as an empty one.
    EXPECT_EQ(table->Facade().GetCell(0, 0), table->Facade().GetCell(1, 0));
    EXPECT_EQ(table->GetTableMode()->Style(), TTableStyle::tsInterlace);
    EXPECT_EQ(table->Items().size(), 3);

    TKindXml first(table);
    EXPECT_STREQ(first.Value("tableStyle"), "tsInterlace");
    EXPECT_STREQ(first.Value("thickness"), "1");
    // Six fields for the 3 by 2 grid, row by row and separated by tabs alone, with no mark at a
    // row's end. The merged M is counted at both of its positions.
    EXPECT_EQ(table->Text(), QStringLiteral("M\tB\tM\t\t\t"));
    TWireTable* again = AddTable();
    again->XMLToProperty(first.Node);
    TKindXml second(again);
    // The second written form is compared with the first written one, not with the handmade input,
    // so keys the input leaves out or orders differently do not matter. What counts is that
    // reading and writing again changes nothing.
    EXPECT_EQ(XmlNodeText(first.Node), XmlNodeText(second.Node));

    // Keys left out: thickness 0 (below the range), a solid line and no style.
    pugi::xml_document bare;
    pugi::xml_node node = bare.append_child("control");
    TWireTable* plain = AddTable();
    plain->XMLToProperty(node);
    EXPECT_EQ(plain->Thickness()->Value(), 0);
    EXPECT_EQ(plain->DashMode(), TWireStrokeDash::SdSolid);
    EXPECT_EQ(plain->GetTableMode()->Style(), TTableStyle::tsNone);
}

// A table made again from the element a table wrote is that table: the same element, and
// every cell laid out alike. A new table's header text stays in the middle of its row; a
// vertical alignment the table itself sets is kept.
TEST_F(TableKindFixture, ATableMadeFromTheElementItWroteIsTheSameTable)
{
    // Each table has an ID of its own.
    const auto printed = [](pugi::xml_node ANode) {
        // A pugi node is a handle, so although it is passed by value this removes the attribute
        // from the document itself. That is harmless here because printing comes after the second
        // table has read the first element.
        ANode.remove_attribute("controlID");
        std::ostringstream out;
        ANode.print(out, "", pugi::format_raw);
        return out.str();
    };
    // Describes the vertical and horizontal alignment, font weight and text height at each grid
    // position, so a layout difference that the written element does not show still makes the
    // comparison fail.
    const auto layout = [](TWireTable* ATable) {
        QStringList cells;
        const TDataDaoFacade& f = ATable->Facade();
        for (int r = 0; r < f.TableGrid().RowCount(); ++r)
            for (int c = 0; c < f.TableGrid().ColCount(); ++c) {
                const TCellWrapper* cell = f.GetCell(r, c);
                cells << QStringLiteral("%1 %2 %3 %4")
                             .arg(EnumToStr(cell->TextVAlign()), EnumToStr(cell->TextHAlign()), cell->FontWeight())
                             .arg(cell->TextHeight());
            }
        return cells.join(QLatin1Char('|'));
    };
    pugi::xml_document stored;
    // Only the opening thickness tag matches, since the closing one has a slash, so the alignment
    // key is inserted exactly once, as a child of the control.
    ASSERT_TRUE(stored.load_string(
        TablePage("tsNone").replace("<thickness>", "<textVAlign>VaBottom</textVAlign><thickness>").constData()));
    // The empty node in the first case converts to false, which leaves that table as it was
    // created. The second case is loaded from the stored element.
    const struct {
        const char* Name;
        pugi::xml_node From;
        const char* VAlign;
    } cases[] = {{"new", pugi::xml_node(), "VaMiddle"},
                 {"stored, aligned at the bottom", stored.child("controls").child("control"), "VaBottom"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TWireTable* table = AddTable();
        if (c.From)
            table->XMLToProperty(c.From);
        // Checks the starting table first. Otherwise two tables that both lost the alignment would
        // still compare as equal below.
        EXPECT_EQ(EnumToStr(table->Facade().GetCell(0, 0)->TextVAlign()), QLatin1String(c.VAlign));
        TKindXml first(table);
        TWireTable* again = AddTable();
        again->XMLToProperty(first.Node);
        TKindXml second(again);
        EXPECT_EQ(printed(second.Node), printed(first.Node));
        EXPECT_EQ(layout(again).toStdString(), layout(table).toStdString());
    }
}

TEST_F(TableKindFixture, ComponentTextWritesTheCellsOnlyWhenItsFieldsFitTheGrid)
{
    struct TCase {
        const char* Text;
        const char* Expected;
    };
    // The merged cell takes the field of its last position.
    const TCase cases[] = {{"a\tb\tc\td\te\tf", "c,b|c,d|e,f"}, {"x\ty", "M,B|M,|,"}};
    // Six fields fit the 3 by 2 grid. They are dealt out row by row, so the merged cell gets a at
    // (0,0) and then c at (1,0), and c remains. Two fields do not fit, so the texts stored in the
    // cells are kept.
    for (const TCase& c : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(TablePage("tsNone").constData()));
        pugi::xml_node stored = doc.child("controls").child("control");
        // This text element is a direct child of the control and holds the text of the whole
        // component, apart from the text elements inside the single cells.
        stored.append_child("text").text().set(c.Text);
        TWireTable* table = AddTable();
        table->XMLToProperty(stored);
        EXPECT_EQ(Texts(table), QString::fromLatin1(c.Expected)) << c.Text;
    }
}

TEST_F(TableKindFixture, DamagedStoredTablesLeaveAUsableTable)
{
    // Asks for 10000 rows by 10000 columns, 100 million positions, to make the loader apply its
    // limit on the grid size.
    QString huge = QStringLiteral("<rows>");
    for (int i = 0; i < 10000; ++i)
        huge += QStringLiteral("<row height=\"30\"/>");
    huge += QStringLiteral("</rows><cols>");
    for (int i = 0; i < 10000; ++i)
        huge += QStringLiteral("<col width=\"100\"/>");
    huge += QStringLiteral("</cols>");
    // In the overlapping case both merges claim position (1,1). The last case has unreadable and
    // reversed negative ranges and no rows or columns at all, yet must still end up with at least
    // one of each.
    const QString cases[] = {
        huge,
        // A range outside the grid, overlapping merges, negative and absurd sizes.
        "<cells><cell rows=\"0,9\" cols=\"0,9\"/></cells><rows><row height=\"30\"/></rows><cols><col width=\"50\"/></cols>",
        "<cells><cell rows=\"0,1\" cols=\"0,1\"/><cell rows=\"1,2\" cols=\"1,2\"/></cells>"
        "<rows><row height=\"30\"/><row height=\"30\"/><row height=\"30\"/></rows>"
        "<cols><col width=\"50\"/><col width=\"50\"/><col width=\"50\"/></cols>",
        "<rows><row height=\"-30\"/><row height=\"nan\"/></rows><cols><col width=\"-5\"/><col width=\"1e30\"/></cols>",
        "<cells><cell rows=\"x\" cols=\"-1,-4\"/></cells>",
    };
    for (const QString& inner : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(("<control>" + inner + "</control>").toUtf8().constData()));
        TWireTable* table = AddTable();
        // The message shows just the first 80 characters, because the huge case is about 360,000
        // characters long.
        ASSERT_NO_THROW(table->XMLToProperty(doc.document_element())) << inner.left(80).toStdString();
        EXPECT_TRUE(table->IsLoaded());
        const TTableGrid& grid = table->Facade().TableGrid();
        EXPECT_GE(grid.RowCount(), 1);
        EXPECT_GE(grid.ColCount(), 1);
        // The product is formed in 64 bits so that a grid far over the limit cannot overflow int
        // and slip under it.
        EXPECT_LE(qint64(grid.RowCount()) * grid.ColCount(), TTableGrid::MaxPositions);
        // These comparisons also fail for a NaN, so a "nan" height that got through into the
        // table's size would be noticed.
        EXPECT_GT(table->Width(), 0);
        EXPECT_GT(table->Height(), 0);
        // No position may be left without a cell, including those where a merge was refused or
        // cut, since callers such as Texts use the pointer without testing it.
        for (int r = 0; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                EXPECT_NE(table->Facade().GetCell(r, c), nullptr);
        const QImage img = PaintTreeImage(Page.Root.get(), QSize(200, 200));
        EXPECT_FALSE(img.isNull());
    }
}

TEST_F(TableKindFixture, PaintsCellsDividersAndBorderOnAWorkerThread)
{
    std::string failure;
    const QImage img = PaintPageXmlOnWorker(TablePage("tsNone").constData(), TWirePlatform::WtWeb, QSize(260, 130),
                                            failure);
    // An error on the worker arrives as text in failure. Stopping here keeps it from being buried
    // under a row of failed pixel probes.
    ASSERT_EQ(failure, "");
    img.save(QStringLiteral("%1/table-page.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const QColor grey(0xC5, 0xC5, 0xC5), red(Qt::red), blue(Qt::blue), white(Qt::white);
    // Probes are page pixels, the table coordinate plus 10. The row edges at 30 and 70 fall on
    // pixel rows 40 and 80, and the column edge at 100 on pixel column 110. At (110,95) the two
    // cells of row 2 meet, and blue with edit index 7 beats red with 5.
    ExpectPixelProbes(img, {
        {100, 70, red, "merged cell fill"},
        {50, 40, red, "no divider across the merged cell"},
        {170, 40, grey, "1-pixel divider at y 30 drawn on pixel row 30"},
        {170, 39, white, "above the divider"},
        {170, 41, white, "below the divider"},
        {110, 25, grey, "divider between the columns"},
        {110, 95, blue, "shared edge: the later styled cell wins"},
        {50, 80, red, "top edge of the left cell of row 2, styled after the merged cell"},
        {170, 80, blue, "top edge of the right cell of row 2"},
        {5, 50, white, "outside the table"},
    }, 30);
    EXPECT_FALSE(IsNearColor(img.pixel(10, 50), white, 30)) << "outer border";
    // The last pixel column of the table is 10 + 220 - 1 = 229. The cell at this height has no
    // fill, so the colour has to come from the border.
    EXPECT_FALSE(IsNearColor(img.pixel(229, 50), white, 30)) << "outer border, right";

    const QImage hidden = PaintPageXmlOnWorker(TablePage("tsHiddenLine").constData(), TWirePlatform::WtWeb,
                                               QSize(260, 130), failure);
    ASSERT_EQ(failure, "");
    // The same two points were grey in the first picture, so the table style alone accounts for
    // the change.
    ExpectPixelProbes(hidden, {{170, 40, white, "no row divider"}, {110, 25, white, "no column divider"}}, 30);
    EXPECT_FALSE(IsNearColor(hidden.pixel(10, 50), white, 30)) << "the border stays";
}

// Links and entries are kept as objects, while captions follow the position: the row that was
// third keeps its link but is now called "Row 2".
TEST_F(TableKindFixture, DeletingARowKeepsTheOtherRowsLinksAndCaptions)
{
    TWireTable* table = AddTable();
    // The pointers are taken before the deletion so the checks can tell a surviving object from a
    // new one with equal values.
    TWireLink* first = table->Links()->Item(0);
    TWireLink* last = table->Links()->Item(2);
    TInteractiveEntry* lastEntry = table->InteractiveEntries()->Item(2);
    ASSERT_TRUE(table->DeleteRow(1));
    ASSERT_EQ(table->Links()->Count(), 2);
    ASSERT_EQ(table->InteractiveEntries()->Count(), 2);
    EXPECT_EQ(table->Links()->Item(0), first);
    EXPECT_EQ(table->Links()->Item(1), last);
    EXPECT_EQ(table->InteractiveEntries()->Item(1), lastEntry);
    // The kept link moves up with its row, from 60 to 30.
    EXPECT_EQ(table->Links()->Item(1)->FArea.Top, 30);
    EXPECT_EQ(table->Items(), QStringList({"Row 1", "Row 2"}));
    EXPECT_EQ(table->Size(), QSizeF(540, 60));
    // Only rows 0 and 1 are left, so index 7 is refused and reported by the return value.
    EXPECT_FALSE(table->DeleteRow(7));
}

TEST_F(TableKindFixture, RowAndColumnSizesStopTheTableAt6000)
{
    struct TCase {
        const char* What;
        bool IsRow;
        float Pos, Value;
        THotKey Key;
        float Expected; // of every row (column) for a modifier, else of row (column) 0
    };
    // The limit counts from the table's position and is shared by its 10 rows or columns: (6000 -
    // 100) / 10 = 590 for rows and (6000 - 1000) / 10 = 500 for columns. With Ctrl, 100 + 10 * 50
    // = 600 stays below 6000, so 50 is taken as asked.
    const TCase cases[] = {
        {"rows with Shift", true, 100, 700, THotKey::tsmShift, 590},
        {"rows with Ctrl, within the limit", true, 100, 50, THotKey::tsmCtrl, 50},
        {"one row is not limited by the others", true, 100, 700, THotKey::tsmNormal, 700},
        {"columns with Shift", false, 1000, 900, THotKey::tsmShift, 500},
    };
    for (const TCase& c : cases) {
        TWireTable* table = AddTable();
        ASSERT_TRUE(table->InsertRow(2, TTableInsertMode::timAppend, 7));
        ASSERT_TRUE(table->InsertCol(2, TTableInsertMode::timAppend, 7));
        ASSERT_EQ(table->Facade().TableGrid().RowCount(), 10);
        // The position has to be set before the resize, because the room left up to 6000 depends
        // on it. Only the axis under test is moved.
        table->SetPoisition(c.IsRow ? 0 : c.Pos, c.IsRow ? c.Pos : 0);
        if (c.IsRow)
            EXPECT_TRUE(table->ChangeRowHeight(0, c.Value, c.Key)) << c.What;
        else
            EXPECT_TRUE(table->ChangeColWidth(0, c.Value, c.Key)) << c.What;
        const std::vector<float>& sizes = c.IsRow ? table->GetTableMode()->RowHeights : table->GetTableMode()->ColWidths;
        // Shift and Ctrl cases check all ten sizes, while the plain case checks just the row that
        // was changed.
        const int n = c.Key == THotKey::tsmNormal ? 1 : int(sizes.size());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(sizes[size_t(i)], c.Expected) << c.What << " #" << i;
        // The table mode keeps its totals as unrounded numbers, and the component's own size is
        // that total rounded to a whole number.
        EXPECT_EQ(c.IsRow ? table->Height() : table->Width(),
                  std::nearbyint(c.IsRow ? table->GetTableMode()->TableHeight : table->GetTableMode()->TableWidth))
            << c.What;
    }
}

TEST_F(TableKindFixture, TheCellClipboardLetsGoOfADeletedTable)
{
    TWireTable* table = AddTable();
    ASSERT_NE(table, nullptr);
    table->SelectAll();
    table->CopySelCellsContent();
    // The copied text has tabs between cells and a carriage return with line feed between rows,
    // with none after the last. An empty row of three cells is therefore two tabs.
    EXPECT_EQ(TEditService::Instance().CopyText(), QStringLiteral("Column 1\tColumn 2\tColumn 3\r\n\t\t\r\n\t\t"));
    delete table;
    // A paste or a key reaching the clipboard now finds no table rather than a freed one.
    EXPECT_FALSE(TEditService::Instance().PasteSelCellsContent());
    EXPECT_FALSE(TEditService::Instance().SwitchSelect(9));
}

} // namespace
