// The charts: data texts read into rows (values, colours, gaps and the palette), malformed
// texts falling back to the default data without crashing, stored keys, and every chart
// type read from a page and painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireCharts.h"
#include "support/MessageOverride.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {
using TNode = TWireChartBase::TNodeData;

// Reads the parsed rows of a chart into plain lists, so that a test can compare values, colours or
// points in one check. The usual course is to create a chart on the fixture's page, hand it a data
// text with SetMultilineText, compare the nodes made from it and, where drawing matters, paint it.
class ChartKindFixture : public KindPageFixture<TWirePlatform::WtWeb> {
protected:
    template <typename T>
    T* Chart(const char* AType)
    {
        return Make<T>(AType);
    }
    // For the column, bar and pie charts, where one row gives one number.
    static QList<float> Values(const TWireChartBase* AChart)
    {
        QList<float> v;
        for (const TNode& n : AChart->Nodes())
            v << n.NodeValue;
        return v;
    }
    static QList<TAlphaColor> Colors(const TWireChartBase* AChart)
    {
        QList<TAlphaColor> v;
        for (const TNode& n : AChart->Nodes())
            v << n.NodeColor;
        return v;
    }
    // For the line chart, where a row is a series. The points are copied into a QList so that
    // nested lists can be compared with literals.
    static QList<QList<float>> Points(const TWireChartBase* AChart)
    {
        QList<QList<float>> v;
        for (const TNode& n : AChart->Nodes())
            v << QList<float>(n.NodePoints.begin(), n.NodePoints.end());
        return v;
    }
};

// Red, orange and yellow come in this order in the palette; rows without a usable colour take from
// it. Cyan and pink are reached here by name or through the default data.
constexpr TAlphaColor kRed = 0xFFED5555, kOrange = 0xFFFC8D52, kYellow = 0xFFFFCE55, kCyan = 0xFF48CFAE,
                      kPink = 0xFFEC87BF;
// Gaps are compared with == inside the lists, so the marker must be an ordinary number: a NaN
// would not equal itself.
constexpr float kGap = TWireChartBase::kMissingPoint;

TEST_F(ChartKindFixture, EveryChartIsBuiltWithItsSizeAndDefaultData)
{
    const struct {
        const char* type;
        QSizeF size;
    } kinds[] = {{"ColumnChartEx", {190, 190}}, {"BarChartEx", {190, 190}}, {"PieChartEx", {190, 190}},
                 {"LineChartEx", {190, 190}},   {"ColumnChart", {190, 176}}, {"BarChart", {190, 176}},
                 {"PieChart", {180, 180}},      {"LineChart", {183, 164}}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        // A kind that can be created must not also be listed as unbuilt.
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(k.type)));
        TWireComponent* com = Page.Add(QString::fromLatin1(k.type));
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->Size(), k.size);
    }
    auto* column = Chart<TWireColumnChartEx>("ColumnChartEx");
    // Compared with the message table, because the default data is a message text and not a
    // constant of the chart.
    EXPECT_EQ(column->Text(), MessageTexts[msgComDefaultTextVRect]);
    EXPECT_EQ(Values(column), QList<float>({40, 70, 100, 60}));
    EXPECT_EQ(Colors(column), QList<TAlphaColor>({kOrange, kCyan, kPink, kYellow}));
    EXPECT_TRUE(column->AxisVisible());
    EXPECT_TRUE(column->BorderVisible());
    auto* pie = Chart<TWirePieChartEx>("PieChartEx");
    EXPECT_EQ(Values(pie), QList<float>({25, 5, 30, 40}));
    // The sum of the four default terms, 25 + 5 + 30 + 40, against which the slices are measured.
    EXPECT_EQ(pie->Gross(), 100.f);
    auto* line = Chart<TWireLineChartEx>("LineChartEx");
    EXPECT_EQ(line->MaxLineLength(), 5);
    // A gap keeps its place in the series: the first one has five entries though only four are
    // values, so the later points stay at their steps.
    EXPECT_EQ(Points(line), QList<QList<float>>({{20, 70, kGap, 60, 100}, {40, 45, 80, 50, 60}, {kGap, 10, 30, 35, 50}}));
    EXPECT_EQ(Colors(line), QList<TAlphaColor>({kYellow, kCyan, kPink}));
    // The charts offer exactly the five commands that move and show them, and no font rows.
    EXPECT_FALSE(column->HasPublishedProperty(QStringLiteral("Color")));
    EXPECT_TRUE(column->HasPublishedProperty(QStringLiteral("AxisVisible")));
    EXPECT_TRUE(pie->HasPublishedProperty(QStringLiteral("BorderVisible")));
    EXPECT_FALSE(line->HasPublishedProperty(QStringLiteral("BorderVisible")));
}

TEST_F(ChartKindFixture, ValueRowsAreClampedDroppedAndColouredFromThePalette)
{
    // A decimal-comma locale must not change how the file's numbers read.
    const QLocale before;
    // Changes the default for the whole process, so it has to be put back at the end. The checks
    // in between do not end the test early; an ASSERT failing here would leave the German locale
    // to the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char* text;
        QList<float> values;
        // Traced: 150 is cut to 100, while -5 and 0 give no row. #0f0 is read as 00FF00, and a
        // third cell is ignored. In the last case the row between orange and red can take neither
        // neighbour's colour, so it gets yellow.
        QList<TAlphaColor> colors;
    } cases[] = {
        {"150,red\r\n-5\r\n0,cyan", {100}, {kRed}},
        {"50\r\n60", {50, 60}, {kRed, kOrange}},
        {"12.5,#0f0\r\n  30 , pink , ignored", {12.5f, 30}, {0xFF00FF00, kPink}},
        // Full-width commas, a colour no table knows, words for numbers, blank lines.
        {"20\xEF\xBC\x8C#123456\r\n\r\n10,mauve\r\nabc,red\r\n45", {20, 10, 45}, {0xFF123456, kRed, kOrange}},
        // A neighbour's colour is skipped: the row after a red row takes the next colour.
        {"10,orange\r\n20\r\n30,red", {10, 20, 30}, {kOrange, kYellow, kRed}},
    };
    auto* column = Chart<TWireColumnChartEx>("ColumnChartEx");
    auto* bar = Chart<TWireBarChartEx>("BarChartEx");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The casts give both list elements one type; from two different pointer types the loop
        // could not deduce its list.
        for (TWireChartBase* chart : {static_cast<TWireChartBase*>(column), static_cast<TWireChartBase*>(bar)}) {
            // Read as UTF-8 because the full-width comma takes three bytes.
            chart->SetMultilineText(QString::fromUtf8(c.text));
            EXPECT_EQ(Values(chart), c.values);
            EXPECT_EQ(Colors(chart), c.colors);
        }
    }
    // The pie keeps values above 100; its total cuts each term to 0..10000.
    auto* pie = Chart<TWirePieChartEx>("PieChartEx");
    pie->SetMultilineText(QStringLiteral("20000,red\r\n100\r\n-50"));
    // Other than in the column and bar charts, the row of -50 stays in the list; it just adds
    // nothing to the total.
    EXPECT_EQ(Values(pie), QList<float>({20000, 100, -50}));
    // 20000 counts as 10000, 100 as itself and -50 as 0.
    EXPECT_EQ(pie->Gross(), 10100.f);
    // The locale object was made before the switch, so it still holds the earlier default.
    QLocale::setDefault(before);
}

TEST_F(ChartKindFixture, LineSeriesReadGapsColoursAndWordsAsPoints)
{
    auto* line = Chart<TWireLineChartEx>("LineChartEx");
    const struct {
        const char* text;
        QList<QList<float>> points;
        QList<TAlphaColor> colors;
        // Traced: a colour in last place is not a point, so "-,-,30,40,#00f" has four. An unknown
        // word reads as 0, 150 is cut to 100 and -20 to 0. A lone "pink" is a point of 0, not a
        // colour, and its series takes the palette's red.
        int longest;
    } cases[] = {
        {"-,-,30,40,#00f", {{kGap, kGap, 30, 40}}, {0xFF0000FF}, 4},
        {"10,-,30", {{10, kGap, 30}}, {kRed}, 3},
        {"10,20,banana\r\n5", {{10, 20, 0}, {5}}, {kRed, kOrange}, 3},
        {"150,-20,-,cyan", {{100, 0, kGap}}, {kCyan}, 3},
        {"pink", {{0}}, {kRed}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        line->SetMultilineText(QString::fromLatin1(c.text));
        EXPECT_EQ(Points(line), c.points);
        EXPECT_EQ(Colors(line), c.colors);
        EXPECT_EQ(line->MaxLineLength(), c.longest);
    }
    // Series of one point draw only the axes.
    line->SetMultilineText(QStringLiteral("40\r\n60,red"));
    // Set explicitly, so that the grey probe does not depend on the default.
    line->SetAxisVisible(true);
    const QImage img = PaintKind(line);
    EXPECT_TRUE(IsNearColor(img.pixel(0, 100), QColor(0x66, 0x66, 0x66), 30));
    // The second series is red, so a picture without any near-red pixel shows that a single point
    // leaves no mark.
    EXPECT_EQ(CountPixels(img, 0xFFED5555, 60), 0);
}

TEST_F(ChartKindFixture, MalformedTextsFallBackToTheDefaultDataAndNeverCrash)
{
    // 1000 rows of 1000 cells: each row takes 1000 digits, 999 commas and a line break of two,
    // 2001 characters, so the reserve covers the whole text without growing.
    QString million;
    million.reserve(2'200'000);
    for (int r = 0; r < 1000; ++r) {
        for (int c = 0; c < 1000; ++c)
            million += c ? QStringLiteral(",1") : QStringLiteral("1");
        million += QStringLiteral("\r\n");
    }
    // Per kind (column, bar, pie, line): D the default data, E no row to draw, K rows kept.
    const struct {
        const char* name;
        QString text;
        // One letter per chart kind, read by position, so "EEDK" means no rows for column and bar,
        // default data for the pie and kept rows for the line chart.
        const char* outcome;
    } cases[] = {
        {"empty", QString(), "DDDD"},
        {"blank lines", QStringLiteral("\r\n \r\n") + QChar(0x3000), "DDDD"},
        {"only zeros", QStringLiteral("0\r\n0,red"), "EEDK"},
        {"words", QStringLiteral("a,b,c\r\nd"), "EEDK"},
        {"ragged rows", QStringLiteral("10\r\n20,red,5,6,7\r\n,\r\n30,,"), "KKKK"},
        {"one long row", QStringLiteral("5,").repeated(5000) + QStringLiteral("5"), "KKKK"},
        {"a million cells", million, "DDDD"},
        {"nan and inf", QStringLiteral("nan,red\r\ninf\r\n1e999"), "EEDK"},
    };
    // The order must match the letters of the outcome strings; a kind moved here needs its letter
    // moved in every case.
    const char* types[] = {"ColumnChartEx", "BarChartEx", "PieChartEx", "LineChartEx"};
    for (int t = 0; t < 4; ++t) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(types[t]) + ": " + c.name);
            // Each case gets a chart of its own, so a text cannot profit from what an earlier one
            // left behind.
            auto* chart = qobject_cast<TWireChartBase*>(Page.Add(QString::fromLatin1(types[t])));
            ASSERT_NE(chart, nullptr);
            // Count and text are noted before the test text replaces them; a fallback has to bring
            // back exactly these.
            const size_t defaults = chart->Nodes().size();
            const QString defaultText = chart->Text();
            chart->SetMultilineText(c.text);
            // Painted before the checks, because charts without rows or with thousands of points
            // must also get through the drawing code.
            PaintKind(chart);
            switch (c.outcome[t]) {
            case 'D':
                EXPECT_EQ(chart->Text(), defaultText);
                EXPECT_EQ(chart->Nodes().size(), defaults);
                break;
            case 'E': EXPECT_TRUE(chart->Nodes().empty()); break;
            // Rows alone would not prove that the text was used, since the default data has rows
            // too; the text must differ from the default as well.
            default: EXPECT_FALSE(chart->Nodes().empty()); EXPECT_NE(chart->Text(), defaultText);
            }
        }
    }
    // When the default data itself gives nothing, the chart stays empty instead of
    // falling back again and again.
    testsupport::MessageOverride none({{msgComDefaultTextVRect, QString()}, {msgComDefaultTextPie, QStringLiteral("0")}});
    // Created while the override is in force, so the fallback it reaches for is the empty text.
    auto* column = Chart<TWireColumnChartEx>("ColumnChartEx");
    // A zero gives a column chart no row, which sends it to the default data, and that has none
    // either.
    column->SetMultilineText(QStringLiteral("0"));
    EXPECT_TRUE(column->Nodes().empty());
    // No text is set here: the pie already starts from the overridden default "0".
    auto* pie = Chart<TWirePieChartEx>("PieChartEx");
    EXPECT_TRUE(pie->Nodes().empty());
    // With no rows at all, both charts still have to draw without failing.
    PaintKind(column);
    PaintKind(pie);
}

TEST_F(ChartKindFixture, KeysRoundTripAndDefaultsWriteNothing)
{
    // Switches both axis and border to False, so the values read back cannot be mistaken for the
    // defaults, which are on in the column chart.
    for (const char* type : {"ColumnChartEx", "BarChartEx", "PieChartEx", "LineChartEx"})
        ExpectKeysRoundTrip({type, TWirePlatform::WtWeb, {{"axisvisible", "False"}, {"borderStyle", "False"}},
                             {"axisvisible", "borderStyle", "textVAlign"}},
                            190);
    // The data text travels as the "text" key.
    auto* bar = Chart<TWireBarChartEx>("BarChartEx");
    // The second row has no colour on purpose, to see what the palette gives after reading back.
    bar->SetMultilineText(QStringLiteral("10,red\r\n90"));
    TKindXml written(bar);
    // Starts with the default data, so values of 10 and 90 can only come from the stored text.
    auto* back = Chart<TWireBarChartEx>("BarChartEx");
    back->XMLToProperty(written.Node);
    EXPECT_EQ(Values(back), QList<float>({10, 90}));
    // Orange is not in the text. The palette is applied again on reading and passes over red, the
    // neighbour's colour, as it did for the first chart.
    EXPECT_EQ(Colors(back), QList<TAlphaColor>({kRed, kOrange}));
    // The picture charts write nothing of their own.
    for (const char* type : {"ColumnChart", "BarChart", "PieChart", "LineChart"}) {
        // The keys must be missing altogether, not present with an empty value.
        TKindXml xml(Page.Add(QString::fromLatin1(type)));
        EXPECT_EQ(xml.Value("axisvisible"), nullptr) << type;
        EXPECT_EQ(xml.Value("text"), nullptr) << type;
    }
}

// Every chart type read from a page and painted on a worker thread, with probes of its
// columns, bars, slices, lines and axes.
TEST(ChartKindPictures, EveryTypePaintsFromItsStoredDataOnAWorkerThread)
{
    // This test has no fixture to prepare the environment, so it does so itself before the page is
    // read.
    EnsureKindEnvironment();
    // The first eight controls have no text and show default data or their picture. The last two
    // store theirs percent-encoded: "100%2Cred" is "100,red", and %0D%0A is the line break between
    // two rows.
    const char* page = R"X(<controls>
      <control controlID="c" controlTypeID="ColumnChartEx" x="0" y="0" w="190" h="190" zOrder="0"/>
      <control controlID="b" controlTypeID="BarChartEx" x="200" y="0" w="190" h="190" zOrder="1"/>
      <control controlID="p" controlTypeID="PieChartEx" x="400" y="0" w="190" h="190" zOrder="2"/>
      <control controlID="l" controlTypeID="LineChartEx" x="600" y="0" w="190" h="190" zOrder="3"/>
      <control controlID="C" controlTypeID="ColumnChart" x="0" y="200" w="190" h="176" zOrder="4"/>
      <control controlID="B" controlTypeID="BarChart" x="200" y="200" w="190" h="176" zOrder="5"/>
      <control controlID="P" controlTypeID="PieChart" x="400" y="200" w="180" h="180" zOrder="6"/>
      <control controlID="L" controlTypeID="LineChart" x="600" y="200" w="183" h="164" zOrder="7"/>
      <control controlID="n" controlTypeID="ColumnChartEx" x="800" y="0" w="100" h="100" zOrder="8">
        <text>100%2Cred</text><axisvisible>False</axisvisible><borderVisible>False</borderVisible></control>
      <control controlID="o" controlTypeID="PieChartEx" x="800" y="200" w="100" h="100" zOrder="9">
        <text>50%2C%23ff0000%0D%0A50%2C%230000ff</text><borderVisible>False</borderVisible></control>
    </controls>)X";
    const QColor axis(0x66, 0x66, 0x66);
    // The same probes serve all platforms, so the charts must not change with the platform.
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, p.Platform, QSize(920, 400), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // Saved before the probes, so the picture is there to look at when one of them fails.
        img.save(QStringLiteral("%1/charts-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // Probes use page coordinates, so a bar probe at x 230 lies 30 inside the chart placed at
        // 200. Column places and heights follow from the data: 11 + 43 * i gives the left edges,
        // and 40 of 100 on a full height of 171 gives 68. The first column therefore ends near row
        // 121, and row 110 above it is white.
        ExpectPixelProbes(img, {
            // Columns of 32 from x 11, 54, 97 and 140, heights 68, 120, 171 and 103.
            {27, 180, QColor(0xFC, 0x8D, 0x52), "first column"},
            {27, 110, Qt::white, "above the first column"},
            {70, 80, QColor(0x48, 0xCF, 0xAE), "second column"},
            {113, 25, QColor(0xEC, 0x87, 0xBF), "third column, full height"},
            {156, 150, QColor(0xFF, 0xCE, 0x55), "fourth column"},
            {0, 100, axis, "column chart's left axis"},
            {100, 189, axis, "column chart's bottom axis"},
            // Bars: the first row on top.
            {230, 34, QColor(0xFC, 0x8D, 0x52), "first row's bar on top"},
            {280, 34, Qt::white, "right of the first bar"},
            {230, 163, QColor(0xFF, 0xCE, 0x55), "last row's bar at the bottom"},
            {360, 120, QColor(0xEC, 0x87, 0xBF), "the full bar"},
            // Pie slices clockwise from 12 o'clock: orange, cyan, pink, yellow.
            {530, 60, QColor(0xFC, 0x8D, 0x52), "orange quarter"},
            {554, 104, QColor(0x48, 0xCF, 0xAE), "cyan slice"},
            {513, 152, QColor(0xEC, 0x87, 0xBF), "pink slice"},
            {438, 74, QColor(0xFF, 0xCE, 0x55), "yellow slice"},
            {401, 1, Qt::white, "outside the pie"},
            {600, 100, axis, "line chart's left axis"},
            // Picture charts.
            {40, 330, QColor(0xDD, 0xDD, 0xDD), "picture column 1"},
            {73, 330, QColor(0x99, 0x99, 0x99), "picture column 2"},
            {0, 300, axis, "picture column chart's axis"},
            {240, 237, QColor(0xDD, 0xDD, 0xDD), "picture bar 1"},
            {240, 268, QColor(0x99, 0x99, 0x99), "picture bar 2"},
            {601, 300, axis, "picture line chart's axis"},
            // Axes and border off: the full red column reaches the corners.
            {850, 99, QColor(0xED, 0x55, 0x55), "column without axis"},
            {800, 99, Qt::white, "no bottom axis"},
            {809, 50, Qt::white, "gap before the column"},
            {850, 5, Qt::white, "above the full column"},
            {875, 250, Qt::red, "right half of a two-slice pie"},
            {860, 230, Qt::red, "right half"},
            {825, 250, Qt::blue, "left half"},
            {840, 270, Qt::blue, "left half again"},
        });
        EXPECT_TRUE(NearbyColor(img, QPoint(11, 150), axis, 1, 10)) << "column border";
        // The line chart's steps are 43 wide: the yellow series climbs from (0.5, 155.5)
        // to (43.5, 70.5); the pink one starts at the second step.
        EXPECT_TRUE(NearbyColor(img, QPoint(600 + 22, 113), QColor(0xFF, 0xCE, 0x55), 1, 60));
        // The yellow series drops 85 pixels of y for 50 units, 1.7 per unit. The pink value of 10
        // therefore lies 17 below yellow's 20, at 155.5 + 17 = 172.5.
        EXPECT_TRUE(NearbyColor(img, QPoint(600 + 44, 172), QColor(0xEC, 0x87, 0xBF), 1, 60));
        // The pink series opens with a gap, so no pink may show before its second step.
        EXPECT_FALSE(NearbyColor(img, QPoint(600 + 5, 180), QColor(0xEC, 0x87, 0xBF), 2, 30));
        // The picture pie shows its catalogue picture.
        int ink = 0;
        // Each third pixel in both directions gives 60 x 60 = 3600 samples of the 180 x 180 chart;
        // a sample counts as ink when it is visibly darker than white.
        for (int y = 200; y < 380; y += 3)
            for (int x = 400; x < 580; x += 3)
                ink += qGray(img.pixel(x, y)) < 250;
        // A low bar, enough to tell a drawn picture from an empty area without fixing its
        // contents.
        EXPECT_GT(ink, 20);
    }
}

} // namespace
