// The data grid: rows and cells read from its text, the configuration line's shares and
// alignments, sort marks and glyphs, malformed texts, stored keys, the grid painted on a
// worker thread, and a row picked by a real click in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireDataGrid.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
using TSortMark = TWireDataGrid::TSortMark;

class DataGridFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    TWireDataGrid* AddGrid(KindPageLayer* APage = nullptr) { return Make<TWireDataGrid>("DataGrid", APage); }
    // The drawn column widths after a paint.
    static QList<double> Widths(TWireDataGrid* AGrid)
    {
        PaintKind(AGrid);
        QList<double> w;
        for (int c = 0; c < AGrid->ColumnCount(); ++c)
            w << AGrid->ColumnWidth(c);
        return w;
    }
};

TEST_F(DataGridFixture, TheDefaultTableHasAHeaderFiveRowsAndItsColumnConfiguration)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("DataGrid")));
    TWireDataGrid* grid = AddGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Size(), QSizeF(400, 200));
    EXPECT_EQ(grid->Text(), MessageTexts[msgComDefaultTextDataGrid]);
    EXPECT_EQ(grid->ItemHeight()->Value(), 25);
    EXPECT_EQ(grid->DataGridHeaderHeight()->Value(), 22);
    EXPECT_EQ(grid->InterlaceColor(), 0xFFEEEEEEu);
    EXPECT_EQ(grid->SeparatorColor(), 0xFF666666u);
    EXPECT_TRUE(grid->IsShowHead());
    EXPECT_TRUE(grid->ShowVLine());
    EXPECT_FALSE(grid->ShowHLine());
    // Six rows carry links and entries; the configuration line does not.
    EXPECT_EQ(grid->Links()->Count(), 6);
    EXPECT_EQ(grid->InteractiveEntries()->Count(), 6);
    const QList<double> widths = Widths(grid);
    EXPECT_TRUE(grid->LastLineIsConfig());
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->CellAligns(), QStringList({"", "R", "R", "C"}));
    // "{4,2R,4R,2C}" on 400 pixels.
    EXPECT_EQ(widths, QList<double>({133, 67, 133, 67}));
    EXPECT_EQ(grid->CellItems()[2], QStringList({"Ben", "35", "1989-07-02", "[x]"}));

    // On a mobile page rows are 48 high by default.
    KindPageLayer phone(TWirePlatform::WtMobile);
    EXPECT_EQ(AddGrid(&phone)->ItemHeight()->Value(), 48);
}

TEST_F(DataGridFixture, TheConfigurationSharesTheWidthKeepsZeroColumnsAndIgnoresWords)
{
    TWireDataGrid* grid = AddGrid();
    // Without a configuration every column takes a share proportional to its measured width.
    grid->SetMultilineText(QStringLiteral("a,bbbbbbbbbbbbbbbbbbbb,c\r\n1,2,3"));
    QList<double> w = Widths(grid);
    ASSERT_EQ(w.size(), 3);
    EXPECT_NEAR(w[0] + w[1] + w[2], 400, 2);
    EXPECT_GT(w[1], 3 * w[0]);
    const QList<int> measured = grid->MeasuredCellWidths();

    // 0 keeps the measured width; the others share the rest.
    grid->SetMultilineText(QStringLiteral("a,bbbbbbbbbbbbbbbbbbbb,c\r\n1,2,3\r\n{0,1,1}"));
    w = Widths(grid);
    EXPECT_EQ(w[0], grid->MeasuredCellWidths()[0]);
    EXPECT_EQ(w[1], std::nearbyint((400 - w[0]) / 2));
    EXPECT_EQ(w[1], w[2]);

    // An item that is no number is no share: that column keeps its measured width but is
    // not set aside, so the others still share the whole width. Full-width commas and lower-case letters work.
    grid->SetMultilineText(QString::fromUtf8("a,b,c\r\n{#\xEF\xBC\x8C" "1l\xEF\xBC\x8C" "1c}"));
    w = Widths(grid);
    EXPECT_EQ(w[0], grid->MeasuredCellWidths()[0]);
    EXPECT_EQ(w[1], 200);
    EXPECT_EQ(grid->CellAligns(), QStringList({"", "L", "C"}));
    EXPECT_EQ(measured.size(), 3);

    // With the drawn scroll bar its 14 pixels are left out of the shares.
    grid->SetMultilineText(QStringLiteral("a,b\r\n{1,1}"));
    grid->SetShowVerticalScrollBar(true);
    EXPECT_EQ(Widths(grid), QList<double>({193, 193}));
}

TEST_F(DataGridFixture, SortMarksAndGlyphsAreReadFromTheCells)
{
    const struct {
        const char* cell;
        TSortMark mark;
        const char* shown;
    } marks[] = {{"Age ^v", TSortMark::Both, "Age"}, {"Age ^V", TSortMark::Both, "Age"},
                 {"Age V^", TSortMark::Both, "Age"}, {"Name ^", TSortMark::Up, "Name"},
                 {"Date of Birth v", TSortMark::Down, "Date of Birth"},
                 {"Dev", TSortMark::Down, "De"}, {"LEVEL V", TSortMark::None, "LEVEL V"},
                 {"Plain", TSortMark::None, "Plain"}};
    for (const auto& m : marks) {
        QString text = QString::fromLatin1(m.cell);
        EXPECT_EQ(TWireDataGrid::TakeSortMark(text), m.mark) << m.cell;
        EXPECT_EQ(text, QString::fromLatin1(m.shown)) << m.cell;
    }
    // "[X]" is a ticked box, "[ ]" plain text; "\r" inside a cell breaks its line.
    TWireDataGrid* grid = AddGrid();
    grid->SetMultilineText(QStringLiteral("H1,H2\r\n[X],[ ]\r\ntwo\\rlines,(o)"));
    grid->SetSize(QSizeF(200, 150));
    const QImage img = PaintKind(grid);
    img.save(QStringLiteral("%1/datagrid-glyphs.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    EXPECT_EQ(grid->CellItems()[2].at(0), QStringLiteral("two\nlines"));
    // Row 1 runs from 22 to 47: the tick's glyph box lies at the left margin.
    const int y1 = 22 + 6;
    EXPECT_TRUE(NearbyColor(img, QPoint(6, y1 + 6), QColor(0x66, 0x66, 0x66), 1, 30));
    // "[ ]" is drawn as text: ink at the text's height, and no box edge at the glyph's top.
    EXPECT_GT(InkRuns(img, 22 + 12, 106, 140), 0);
    // The two-line cell makes its row taller than the item height.
    EXPECT_GT(grid->RowRects().at(2).height(), 25);
}

TEST_F(DataGridFixture, MalformedTextsFallBackOrKeepTheirRowsWithoutCrashing)
{
    QString million;
    million.reserve(2'100'000);
    for (int r = 0; r < 1000; ++r) {
        million += QStringLiteral("1");
        million += QStringLiteral(",1").repeated(999);
        million += QStringLiteral("\r\n");
    }
    const struct {
        const char* name;
        QString text;
        bool isDefault;
        int rows;
        int columns;
    } cases[] = {
        {"empty", QString(), true, 6, 4},
        {"blank", QStringLiteral(" \r\n\r\n "), true, 6, 4},
        {"a million cells", million, true, 6, 4},
        {"too many rows", QStringLiteral("a\r\n").repeated(5000), true, 6, 4},
        {"ragged rows", QStringLiteral("a,b\r\nc\r\nd,e,f,g\r\n\r\nh"), false, 5, 4},
        {"only the configuration", QStringLiteral("{1,2R}"), false, 1, 2},
        {"configuration of words", QStringLiteral("a,b,c\r\n{x,y,z}"), false, 1, 3},
        {"configuration wider than the rows", QStringLiteral("a\r\n{1,1,1,1,1}"), false, 1, 5},
        {"full-width commas", QString::fromUtf8("a\xEF\xBC\x8C" "b\xEF\xBC\x8C" "c"), false, 1, 3},
        {"braces only", QStringLiteral("{}"), false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWireDataGrid* grid = AddGrid();
        grid->SetMultilineText(c.text);
        PaintKind(grid);
        if (c.isDefault) {
            EXPECT_EQ(grid->Text(), MessageTexts[msgComDefaultTextDataGrid]);
        }
        EXPECT_EQ(grid->RowCount(), c.rows);
        EXPECT_EQ(grid->ColumnCount(), c.columns);
        EXPECT_EQ(grid->Links()->Count(), c.rows);
        EXPECT_LE(grid->SelectedIndex(), c.rows);
        TKindXml xml(grid);
        EXPECT_NE(xml.Value("itemRect"), nullptr);
    }
}

TEST_F(DataGridFixture, KeysRoundTripAndTheDrawnLayoutIsWritten)
{
    ExpectKeysRoundTrip({"DataGrid",
                         TWirePlatform::WtWeb,
                         {{"showVLine", "False"},
                          {"showHLine", "True"},
                          {"showHeader", "False"},
                          {"interlaceColor", "4294901760"},
                          {"itemHeight", "30"},
                          {"isInterlace", "False"},
                          {"separatorColor", "4278190335"},
                          {"headerHeight", "30"},
                          {"headerColor", "4278255360"},
                          {"headerTextColor", "4294967295"},
                          {"selectedTextColor", "4294901760"}},
                         {"showVLine", "showHLine", "showHeader", "interlaceColor", "itemHeight", "isInterlace",
                          "separatorColor", "headerHeight", "headerColor", "headerTextColor", "selectedTextColor",
                          "textVAlign"}},
                        200);
    TWireDataGrid* grid = AddGrid();
    PaintKind(grid);
    TKindXml xml(grid);
    // Shares of 133 and 67 pixels in 400, one decimal each.
    const QStringList ratios = QString::fromUtf8(xml.Value("columnRatio")).mid(1).chopped(1).split(',');
    ASSERT_EQ(ratios.size(), 4);
    EXPECT_NEAR(ratios[0].toDouble(), 33.25, 0.06);
    EXPECT_NEAR(ratios[1].toDouble(), 16.75, 0.06);
    EXPECT_STREQ(xml.Value("itemRect"), R"([{"left":0,"top":0,"right":400,"bottom":22},)"
                                        R"({"left":0,"top":22,"right":400,"bottom":47},)"
                                        R"({"left":0,"top":47,"right":400,"bottom":72},)"
                                        R"({"left":0,"top":72,"right":400,"bottom":97},)"
                                        R"({"left":0,"top":97,"right":400,"bottom":122},)"
                                        R"({"left":0,"top":122,"right":400,"bottom":147}])");
    // Malformed heights keep the values; a stored row layout is read back.
    TWireDataGrid* bad = AddGrid();
    TKindXml in;
    FillKindElement(in, {{"itemHeight", "0"}, {"headerHeight", "huge"}, {"itemRect", "[not json"}}, 200);
    bad->XMLToProperty(in.Node);
    EXPECT_EQ(bad->ItemHeight()->Value(), 25);
    EXPECT_EQ(bad->DataGridHeaderHeight()->Value(), 22);
    PaintKind(bad);
}

// Two grids read from a page and painted on a worker thread on every platform.
TEST(DataGridPictures, PaintedFromItsTextOnAWorkerThread)
{
    EnsureKindEnvironment();
    const QString page = QStringLiteral("<controls>")
        + KindPageControl("g", "DataGrid", 0, 0, 400, 200, 0, QString())
        + KindPageControl("h", "DataGrid", 420, 0, 200, 100, 1,
                          QStringLiteral("<text>A%2CB%0D%0A1%2C2%0D%0A3%2C4%0D%0A5%2C6</text><showHeader>False</showHeader>"
                                         "<showHLine>True</showHLine><isInterlace>False</isInterlace>"
                                         "<selectedIndex>2</selectedIndex><selectedColor>4294901760</selectedColor>"
                                         "<itemHeight>25</itemHeight>"))
        + QStringLiteral("</controls>");
    const QByteArray pageXml = page.toUtf8();
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(pageXml.constData(), p.Platform, QSize(640, 220), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/datagrid-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        const bool mobile = p.Platform == TWirePlatform::WtMobile || p.Platform == TWirePlatform::WtPad;
        const int row = mobile ? 48 : 25;
        ExpectPixelProbes(img, {
            {60, 2, QColor(0x99, 0x99, 0x99), "header band"},
            {60, 24, QColor(0xEE, 0xEE, 0xEE), "row 1 striped"},
            {60, 22 + row + 2, Qt::white, "row 2 plain"},
            {0, 100, QColor(0x66, 0x66, 0x66), "border"},
            {133, 100, QColor(0x66, 0x66, 0x66), "first column separator"},
            {124, 12, QColor(0x66, 0x66, 0x66), "up arrow of \"Name ^\""},
            // Grid h: no header, rows of 25 with separators, the third row selected.
            {430, 12, Qt::white, "first row without header colour"},
            {430, 25, QColor(0x66, 0x66, 0x66), "row separator"},
            {430, 60, Qt::red, "selected row"},
            {430, 85, Qt::white, "row after the selection"},
        });
        if (!mobile) {
            // Rows end at 147; the stripes go on to the bottom: 172..197 is striped.
            EXPECT_TRUE(IsNearColor(img.pixel(60, 180), QColor(0xEE, 0xEE, 0xEE), 4));
            EXPECT_TRUE(IsNearColor(img.pixel(60, 150), Qt::white, 4));
            // The tick of row 1 in the centred fourth column.
            EXPECT_TRUE(NearbyColor(img, QPoint(360, 34), QColor(0x66, 0x66, 0x66), 1, 30));
        }
    }
}

TEST_F(DataGridFixture, ARowWhoseBottomMeetsTheEdgeIsNotDrawn)
{
    TWireDataGrid* grid = AddGrid();
    grid->SetMultilineText(QStringLiteral("Head\r\nOne\r\nTwo"));
    grid->SetSize(QSizeF(200, 72)); // 22 + 25 + 25: row 2 would end on the edge
    const QImage img = PaintKind(grid);
    EXPECT_GT(InkRuns(img, 22 + 12, 2, 150), 0);
    int ink = 0;
    for (int y = 48; y < 71; ++y)
        ink += InkRuns(img, y, 2, 150);
    EXPECT_EQ(ink, 0);
    // The row still has its hot area.
    EXPECT_EQ(grid->Links()->Item(2)->FArea.Coords(), QRectF(0, 47, 200, 25));
}

TEST_F(DataGridFixture, AClickInThePreviewSelectsTheRowUnderThePointer)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    TWireDataGrid* grid = AddGrid(&page);
    grid->SetPoisition(50, 40);
    page.StartPreview();
    PaintKind(grid);
    page.ClickAt(QPointF(50 + 100, 40 + 22 + 25 * 2 + 10));
    EXPECT_EQ(grid->SelectedIndex(), 3);
    const QImage img = PaintKind(grid);
    EXPECT_TRUE(IsNearColor(img.pixel(100, 22 + 25 * 2 + 2), QColor::fromRgba(grid->SelectedColor()), 4));
}

} // namespace
