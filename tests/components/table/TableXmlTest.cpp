// The table's XML form: a styled fixture with merged cells read, written and read again,
// the Part's reading rules on small texts, and damaged tables that must open with their
// fallbacks or be refused with a message, never crash or allocate without bound.
#include "TableTestSupport.h"

#include <QFile>
#include <functional>

#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"

using namespace tabletest;
namespace n = tablenames;

namespace {

// The folder is a string macro joined to the path at compile time. A file that doesn't open is
// recorded as a failure but doesn't stop the test, which then goes on with an empty text.
QString Fixture(const char* AName)
{
    QFile f(QStringLiteral(WIREFOLD_TEST_FIXTURES "/table/") + QLatin1String(AName));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << AName;
    return QString::fromUtf8(f.readAll());
}

// A table element of one row and column holding the given children.
QString OneCell(const QString& ACellChildren, const QString& ARow = QStringLiteral("<row/>"),
                const QString& ACol = QStringLiteral("<col/>"))
{
    // The three parts are put in by a single call, so a %1 inside the children would stay as it
    // is. The cell has no rows or cols attribute and relies on the reader to place it at 0,0.
    return QStringLiteral("<TableContent><cells><cell>%1</cell></cells><rows>%2</rows><cols>%3</cols></TableContent>")
        .arg(ACellChildren, ARow, ACol);
}

} // namespace

// Adds nothing of its own, but its base starts the component model, which the tests that create a
// TDataDaoFacade directly depend on.
class TableXmlForm : public TableTest {};

TEST_F(TableXmlForm, StyledFixtureRoundTrips)
{
    auto table = LoadTable(Fixture("styled-table.xml"));
    // The same checks run on the fixture and on its saved form, so a property lost in writing
    // fails the second run.
    const auto check = [](const TDataDaoFacade& t) {
        // A covers columns 0 and 1 of the first row, and C covers rows 1 and 2 of the first
        // column.
        EXPECT_EQ(Shape(t), QStringLiteral("AAB|CDE|CFG"));
        const TCellWrapper* title = t.GetCell(0, 0);
        EXPECT_EQ(title->Text(), QStringLiteral("Title & more"));
        EXPECT_EQ(title->FontSize(), 16);
        EXPECT_EQ(title->TextHAlign(), THoriAlign::HaLeft);
        // Colours are compared as decimal numbers: 4294901760 is 0xFFFF0000.
        EXPECT_EQ(title->TextColor(), 4294901760u);
        EXPECT_EQ(title->TextHeight(), 42.5f);
        EXPECT_TRUE(title->FontStyles().testFlag(TFontStyle::fsBold));
        EXPECT_EQ(title->BackColor(), 4294962355u); // the table's fill
        EXPECT_EQ(title->BorderColor(), 4278190080u);

        // Asked for by its lower position, the merged cell still reports its whole area: column 0,
        // rows 1 to 2.
        const TCellWrapper* tall = t.GetCell(2, 0);
        EXPECT_EQ(BoundsText(tall->IndexBounds()), QStringLiteral("0,1,0,2"));
        EXPECT_EQ(tall->BackColor(), 4278255360u);
        EXPECT_FALSE(tall->BorderVisible());
        EXPECT_EQ(tall->BorderLineWidth(), 2.0f);
        EXPECT_EQ(tall->BorderDashMode(), TWireStrokeDash::SdDash);
        EXPECT_EQ(tall->EditIndex(), 5);
        EXPECT_EQ(tall->TextVAlign(), TVertAlign::VaBottom);
        EXPECT_FALSE(tall->TextWordWrap());
        EXPECT_EQ(tall->FontStyles(), TFontStyle::fsItalic | TFontStyle::fsStrikeOut);
        EXPECT_EQ(tall->FontSize(), 9); // from its row 1

        EXPECT_EQ(t.GetCell(1, 1)->FontSize(), 9);          // row 1
        // This cell names neither value itself: the size comes from its row and the colour from
        // its column, so both layers are seen through one cell.
        EXPECT_EQ(t.GetCell(1, 1)->TextColor(), 4278190335u); // column 1
        EXPECT_EQ(t.GetTableData().ColWidths, (std::vector<float>{120, 80, 100}));
        EXPECT_EQ(t.GetTableData().RowHeights, (std::vector<float>{40, 30.5f, 30}));
        EXPECT_FALSE(t.GetRowData(0)->IsAutoHeight());
        EXPECT_TRUE(t.GetRowData(1)->IsAutoHeight());
        // The highest number stored in a cell, here that of the tall one.
        EXPECT_EQ(t.GetTopEditIndex(), 5);
    };
    check(*table);
    const QString saved = table->SaveContent();
    auto again = LoadTable(saved);
    check(*again);
    // Compared with the first save and not with the fixture, whose text may be laid out
    // differently from what the writer produces.
    EXPECT_EQ(again->SaveContent(), saved);
}

TEST_F(TableXmlForm, WrittenFormFollowsTheFlags)
{
    TDataDaoFacade table;
    // Gives one cell a measured height, so that the written and the left-out form of textHeight
    // can be seen in the same document.
    table.GetCell(1, 1)->SetTextHeight(44);
    pugi::xml_document doc;
    LoadXmlFromText(doc, table.SaveContent());
    const pugi::xml_node root = doc.child("TableContent");
    const pugi::xml_node first = root.child("cells").child("cell");
    // A cell of a single row still writes both ends of its range.
    EXPECT_STREQ(first.attribute("rows").value(), "0,0");
    EXPECT_STREQ(first.child("text").text().get(), "Column+1");
    EXPECT_FALSE(first.child("textHeight"));
    EXPECT_FALSE(first.child("backColor"));
    // These three are written for a cell that sets none of them, while backColor above is left
    // out. Reading them back is what the second half of the test is about.
    EXPECT_TRUE(first.child("textStyles") && first.child("fontFamily") && first.child("fontWeight"));
    EXPECT_TRUE(first.child("font").attribute("family"));
    // An empty cell writes no text; a measured one its height.
    pugi::xml_node fifth = first;
    // Cells are written row by row, so in a table of three columns the cell (1,1) has the index 1
    // * 3 + 1 = 4, four steps from the first.
    for (int i = 0; i < 4; ++i)
        fifth = fifth.next_sibling("cell");
    EXPECT_FALSE(fifth.child("text"));
    EXPECT_STREQ(fifth.child("textHeight").text().get(), "44");
    const pugi::xml_node row = root.child("rows").child("row");
    EXPECT_STREQ(row.attribute("height").value(), "30");
    EXPECT_STREQ(row.child("isAutoRowHeight").text().get(), "True");
    EXPECT_STREQ(root.child("cols").child("col").attribute("width").value(), "180");

    // Read back, "[]" turns the styles flag on while an empty family leaves its flag off.
    auto back = LoadTable(table.SaveContent());
    // The flags of the table read back therefore differ from those of the new one, and the final
    // comparison shows that the written text is the same even so.
    EXPECT_TRUE(back->GetRowData(0)->IsFontStylesEnable());
    EXPECT_FALSE(back->GetRowData(0)->IsFontFamilyEnable());
    EXPECT_EQ(Texts(*back), Texts(table));
    // Written again, the table read back writes what it was read from: the weight that no
    // layer set stays empty.
    EXPECT_EQ(back->SaveContent(), table.SaveContent());
}

TEST_F(TableXmlForm, ReadingRulesOfSmallElements)
{
    // The second entry is used again by its index below, so new entries belong at the end.
    const struct {
        const char* Name;
        QString Xml;
        const char* Shape;
    } shapes[] = {
        {"two-part ranges", TableXml({30, 30, 30}, {100, 100, 100}, {{0, 1, 0, 2}}), "AAA|AAA|BCD"},
        {"one-part range", QStringLiteral("<TableContent><cells><cell rows=\"2\" cols=\"1,1\"><text>q</text></cell>"
                                          "</cells><rows><row/><row/><row/></rows><cols><col/><col/></cols>"
                                          "</TableContent>"),
         "AB|CD|EF"},
    };
    for (const auto& s : shapes)
        EXPECT_EQ(Shape(*LoadTable(s.Xml)), QLatin1String(s.Shape)) << s.Name;
    auto oneParted = LoadTable(shapes[1].Xml);
    // The range "2" has no second part and is not taken as row 2: it falls back to row 0, while
    // "1,1" holds for the column. The text therefore lands at (0,1).
    EXPECT_EQ(oneParted->GetCell(0, 1)->Text(), QStringLiteral("q"));

    // Neither alignment word is known, and the row and column carry no attributes, so the values
    // below are the reader's fallbacks.
    auto defaults = LoadTable(OneCell(QStringLiteral("<textHAlign>Centre</textHAlign><textVAlign>x</textVAlign>")));
    EXPECT_EQ(defaults->GetTableData().RowHeights.front(), 30);
    // The fallback for a column without a width is 100, not the 180 that a new table writes for
    // its first column.
    EXPECT_EQ(defaults->GetTableData().ColWidths.front(), 100);
    EXPECT_TRUE(defaults->GetRowData(0)->IsAutoHeight());
    EXPECT_EQ(defaults->GetCell(0, 0)->TextHAlign(), THoriAlign::HaLeft);
    EXPECT_EQ(defaults->GetCell(0, 0)->TextVAlign(), TVertAlign::VaTop);
    // Parts that aren't numbers count as 0, the same result as for a range with one part.
    EXPECT_EQ(TTableUtils::GetIndexRange(QStringLiteral("a,b")), TIndexRange(0, 0));
    EXPECT_EQ(TTableUtils::GetIndexRange(QStringLiteral("3,4")), TIndexRange(3, 4));
}

TEST_F(TableXmlForm, DamagedTablesOpenWithFallbacks)
{
    // Ranges are cut to the grid, and a cell with nothing left is dropped. In the 2 by 2 table,
    // rows 5 to 9 lie outside and "lost" goes. Rows -4 to 0 are cut to row 0, so "kept" stands at
    // (0,1). Columns -3 to -1 end before the grid and "gone" goes. The range up to 2000000000
    // shrinks to the one position there is, so no work may depend on the declared size.
    const struct {
        const char* Name;
        QString Xml;
        const char* Shape;
        const char* Texts;
    } cases[] = {
        {"ranges outside the grid",
         TableXml({30, 30}, {100, 100}, {{5, 9, 5, 9, "lost"}, {-4, 0, 1, 1, "kept"}, {1, 1, -3, -1, "gone"}}),
         "AB|CD", ",kept|,"},
        {"overlapping merges keep the earlier cell whole",
         TableXml({30, 30, 30}, {100, 100, 100}, {{0, 1, 0, 1, "first"}, {1, 2, 1, 2, "second"}, {0, 0, 1, 1, "third"}}),
         "AAB|AAC|DEF", "first,first,|first,first,|,,"},
        {"overlap whose top-left is free keeps that position",
         TableXml({30, 30, 30}, {100, 100, 100}, {{1, 2, 1, 2, "first"}, {0, 1, 0, 1, "second"}}),
         "ABC|DEE|FEE", "second,,|,first,first|,first,first"},
        {"no rows", QStringLiteral("<TableContent><cols><col width=\"50\"/></cols></TableContent>"), "A", ""},
        {"no columns", QStringLiteral("<TableContent><rows><row/><row/></rows></TableContent>"), "A|B", "|"},
        {"huge declared ranges",
         TableXml({30}, {100}, {{0, 2000000000, 0, 2000000000, "big"}}), "A", "big"},
        {"negative and zero sizes",
         QStringLiteral("<TableContent><rows><row height=\"-30\"/><row height=\"0\"/></rows>"
                        "<cols><col width=\"-1\"/><col width=\"1e30\"/></cols></TableContent>"),
         "AB|CD", ",|,"},
    };
    for (const auto& c : cases) {
        auto table = LoadTable(c.Xml);
        // In the first overlap, "second" starts at (1,1) and "third" at (0,1), both taken by
        // "first", so they are dropped and the free positions get empty cells. In the other one,
        // "second" starts at the free (0,0) but meets "first" at (1,1), so it shrinks to its
        // top-left position. A missing list of rows or columns counts as one row or one column.
        EXPECT_EQ(Shape(*table), QLatin1String(c.Shape)) << c.Name;
        // A merged cell shows its text at each position it covers, which is why "first" is
        // expected four times.
        EXPECT_EQ(Texts(*table), QLatin1String(c.Texts)) << c.Name;
        // Sizes of -30, 0 and -1 must have been replaced by something above zero. The exact value
        // is not fixed here.
        for (float h : table->GetTableData().RowHeights)
            EXPECT_GT(h, 0) << c.Name;
        for (float w : table->GetTableData().ColWidths)
            EXPECT_GT(w, 0) << c.Name;
        // What opened saves and opens again the same.
        const QString saved = table->SaveContent();
        EXPECT_EQ(LoadTable(saved)->SaveContent(), saved) << c.Name;
    }
}

TEST_F(TableXmlForm, OversizedOrUnreadableTablesAreRefusedAndTheTableStays)
{
    // 10,000 rows by 10,000 columns declared: refused before anything is allocated.
    QString rows, cols;
    // Each element has six characters, so seven per row is enough to append them without growing
    // the buffer.
    rows.reserve(10000 * 7);
    for (int i = 0; i < 10000; ++i) {
        rows += QStringLiteral("<row/>");
        cols += QStringLiteral("<col/>");
    }
    // The text itself is small, but it would ask for 100 million cells.
    const QString huge = QStringLiteral("<TableContent><rows>%1</rows><cols>%2</cols></TableContent>").arg(rows, cols);
    const struct {
        const char* Name;
        QString Xml;
        const char* Message;
    } cases[] = {
        {"10,000 x 10,000", huge, "The table is too large: 10000 rows by 10000 columns"},
        {"bad style name", OneCell(QStringLiteral("<textStyles>[fsBold,Bold]</textStyles>")),
         "Invalid property element: Bold"},
        {"bad style name of a row", OneCell(QString(), QStringLiteral("<row><textStyles>[x]</textStyles></row>")),
         "Invalid property element: x"},
    };
    for (const auto& c : cases) {
        // A new table for each case, because a refused read may already have changed it. Just the
        // size check promises to leave it untouched.
        TDataDaoFacade table;
        // Caught by hand and not with EXPECT_THROW, since the message is compared and the table is
        // looked at afterwards.
        try {
            table.LoadContent(c.Xml);
            ADD_FAILURE() << c.Name << " was read";
        } catch (const Exception& e) {
            // Compares the beginning only, so the message may go on after the expected words.
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.Message))) << c.Name << ": " << e.Message().toStdString();
        }
        // Every position still has its cell and the table can be used and saved.
        for (int r = 0; r < table.MatrixCellsMap().MatrixRowCount(); ++r)
            for (int col = 0; col < table.MatrixCellsMap().MatrixColCount(); ++col)
                ASSERT_NE(table.GetCell(r, col), nullptr) << c.Name;
        // Saving goes through the cells, so this also shows that the table left behind by a
        // refused read can still be written.
        EXPECT_FALSE(table.SaveContent().isEmpty()) << c.Name;
    }
    // The size check came first: the table was not touched at all.
    TDataDaoFacade intact;
    // The comparison goes through the saved text, which covers sizes, cells and properties at
    // once.
    const QString before = intact.SaveContent();
    EXPECT_THROW(intact.LoadContent(huge), ETavrenError);
    EXPECT_EQ(intact.SaveContent(), before);
}

// The content keeps each cell's element until the cell changes: every way of changing a
// cell must show in the next take, and the take must read back to what the model holds.
TEST_F(TableXmlForm, TakenContentFollowsEveryCellChange)
{
    // Each change starts from a new 3 by 3 table and names a fragment that the next take must
    // contain. The fragments are chosen so that the change produces them: no cell can carry
    // rows="3,3" while the rows are 0 to 2, and it appears once a row is inserted above.
    const struct {
        const char* Name;
        std::function<void(TDataDaoFacade&)> Change;
        const char* Shows;
    } cases[] = {
        {"text", [](TDataDaoFacade& t) { t.GetCell(1, 1)->SetText(QStringLiteral("typed")); }, "<text>typed</text>"},
        {"text height", [](TDataDaoFacade& t) { t.GetCell(1, 1)->SetTextHeight(61); }, "<textHeight>61</textHeight>"},
        {"flag", [](TDataDaoFacade& t) { t.GetCell(1, 1)->SetFlag(TTableFlag::FontSize, true); },
         "<fontSize>12</fontSize>"},
        {"value", [](TDataDaoFacade& t) {
             // The flag lets the cell's own colour be written, and the value then decides what is
             // written.
             t.GetCell(1, 1)->SetFlag(TTableFlag::TextColor, true);
             t.GetCell(1, 1)->SetVariantProperty(n::TextColor, quint32(77));
         }, "<textColor>77</textColor>"},
        {"font", [](TDataDaoFacade& t) { t.GetCell(1, 1)->FontInfo().SetFontStyle(TFontStyle::fsUnderline); },
         "<textStyles>[fsUnderline]</textStyles>"},
        {"edit index", [](TDataDaoFacade& t) {
             // The third argument is the edit index, and it is this 9 that the case looks for, not
             // the colour.
             t.GetCell(1, 1)->SetVariantProperty(n::CellLineColor, quint32(5), 9);
             t.GetCell(1, 1)->SetFlag(TTableFlag::BorderColor, true);
         }, "<editIndex>9</editIndex>"},
        {"bounds", [](TDataDaoFacade& t) { t.MatrixCellsMap().ComboCell({1, 1, 2, 2}, true); },
         "<cell rows=\"1,2\" cols=\"1,2\">"},
        {"row inserted above", [](TDataDaoFacade& t) { t.TableGrid().DoInsertRow(0); t.MatrixCellsMap().ReBuild(); },
         "<cell rows=\"3,3\" cols=\"1,1\">"},
    };
    for (const auto& c : cases) {
        TDataDaoFacade table;
        // Taken before the change so that the cells' elements already exist. Without this the
        // second take would build them new, and an element that wasn't renewed would go unnoticed.
        const TTableContent before = table.TakeContent();
        c.Change(table);
        const QString after = table.TakeContent().Text();
        // The first content must still hold the old text after the model has changed, or this
        // comparison would fail.
        EXPECT_NE(after, before.Text()) << c.Name;
        EXPECT_TRUE(after.contains(QLatin1String(c.Shows))) << c.Name << ": " << after.toStdString();
        // Two saves are compared, not the save with the taken text, because reading can turn flags
        // on. From the first reading onwards the form has to stay the same.
        EXPECT_EQ(LoadTable(after)->SaveContent(), LoadTable(LoadTable(after)->SaveContent())->SaveContent())
            << c.Name;
    }
}
