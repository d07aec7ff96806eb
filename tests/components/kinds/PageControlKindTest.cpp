// The page indicators: the five-dot picture and the configurable indicator with its sizing,
// dot links, stored keys, drawing on a worker thread and dot selection in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "components/kinds/UWirePageControls.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
// Checks two page indicators: TWirePageControl with its fixed size, and TWirePageControl2, whose
// size, links and interactive entries follow from its dot count, dot size and gap. AddIndicator
// puts the second kind on a page, and the tests then change it through its setters, through stored
// XML keys or by a press in the preview. The painting test stands outside the fixture and loads
// both kinds from page XML instead. In the preview the component must be painted before it is
// pressed, because painting places the hot areas.
class PageControlFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page{TWirePlatform::WtWeb};

    TWirePageControl2* AddIndicator(KindPageLayer* APage = nullptr)
    {
        // Null for APage means the fixture's own page. The cast gives null if Add returned another
        // kind, which the first test checks before it goes on.
        return qobject_cast<TWirePageControl2*>((APage ? APage : &Page)->Add(QStringLiteral("PageControlEx")));
    }
    // The other three numbers stay the same even for values such as -4 or 100000 that lie outside
    // 0 to 1000, so only the first one differs between good and bad input.
    static TRange Value(float AValue) { return TRange(AValue, 0, 1000, 1); }
    // Puts the link titles and the entry titles in one list with a bar between them, so a single
    // compare covers the count and order of both. Three dots give 1, 2, 3, |, 1, 2, 3.
    static QStringList Titles(TWirePageControl2* ACom)
    {
        QStringList t;
        for (int i = 0; i < ACom->Links()->Count(); ++i)
            t << ACom->Links()->Item(i)->FTitle;
        t << QStringLiteral("|");
        for (int i = 0; i < ACom->InteractiveEntries()->Count(); ++i)
            t << ACom->InteractiveEntries()->Item(i)->FTitle;
        return t;
    }
};

TEST_F(PageControlFixture, SizedFromItsDotsWithOneLinkPerDot)
{
    auto* old = qobject_cast<TWirePageControl*>(Page.Add(QStringLiteral("PageControl")));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->Size(), QSizeF(80, 12));
    EXPECT_EQ(old->SizeModes(), TComSizeModes());

    auto* dots = AddIndicator();
    ASSERT_NE(dots, nullptr);
    // Five dots of 10 with gaps of 30 and a half gap on either side.
    EXPECT_EQ(dots->Size(), QSizeF(200, 40));
    // The left margin is half the gap of 30. Both margins together make up the last 30 of the
    // width: 50 + 120 + 30 = 200.
    EXPECT_EQ(dots->StartLeft(), 15);
    EXPECT_EQ(dots->SizeModes(), TComSizeModes(TDirection::SmVert));
    // The index counts from 0, so 3 is the fourth dot.
    EXPECT_EQ(dots->SelectedIndex(), 3);
    EXPECT_EQ(dots->GetColor(), 0xFF999999u);
    EXPECT_EQ(dots->SelectedColor(), 0xFF41C7DBu);
    EXPECT_EQ(dots->Items(), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Titles(dots), QStringList({"1", "2", "3", "4", "5", "|", "1", "2", "3", "4", "5"}));

    // Dots of 40 or more have no side margin.
    TRange big = Value(40);
    dots->SetDotSize(&big);
    // 200 for the dots and 120 for the gaps make 320. With the margins of smaller dots it would be
    // 350.
    EXPECT_EQ(dots->Width(), 5 * 40 + 4 * 30);
    EXPECT_EQ(dots->StartLeft(), 0);

    // Fewer dots than the selected index: the selection moves to the last dot, surplus links go.
    TRange three = Value(3);
    dots->SetColumnCount(&three);
    // The selection was 3, and the last of three dots has index 2.
    EXPECT_EQ(dots->SelectedIndex(), 2);
    EXPECT_EQ(Titles(dots), QStringList({"1", "2", "3", "|", "1", "2", "3"}));
    EXPECT_EQ(dots->Width(), 3 * 40 + 2 * 30);

    // Values outside the ranges change nothing.
    for (float bad : {-4.f, 0.f, 21.f, 100000.f}) {
        // 0 and 21 are both refused, so a valid count lies within 1 to 20. The count of 3 set
        // above must outlast all four calls.
        TRange r = Value(bad);
        dots->SetColumnCount(&r);
    }
    TRange negative = Value(-10);
    dots->SetDotSize(&negative);
    dots->SetGap(&negative);
    EXPECT_EQ(dots->ColumnCount()->Value(), 3);
    EXPECT_EQ(dots->DotSize()->Value(), 40);
    EXPECT_EQ(dots->Gap()->Value(), 30);
}

TEST_F(PageControlFixture, KeysRoundTripAndDefaultsWriteNothing)
{
    auto* fresh = AddIndicator();
    TKindXml defaults(fresh);
    // Value gives null for a key that was not written, so an untouched indicator stores none of
    // these.
    for (const char* key : {"gap", "size", "columnCount", "selectedIndex", "shapeType", "selectedColor", "color",
                            "borderVisible"})
        EXPECT_EQ(defaults.Value(key), nullptr) << key;

    TKindXml fixture;
    // These values have to differ from the defaults. A default is not written, and the compare at
    // the end would then find no key.
    fixture.Set("gap", "12");
    fixture.Set("size", "20");
    fixture.Set("columnCount", "7");
    fixture.Set("selectedIndex", "6");
    fixture.Set("shapeType", "stSquare");
    fixture.Set("selectedColor", "4294901760");
    fixture.Set("color", "4278190335");
    fixture.Set("borderVisible", "True");
    auto* read = AddIndicator();
    // Index 6 is valid only with the seven dots read from the same node. Checked against the
    // default five dots, whose last index is 4, it would be refused.
    read->XMLToProperty(fixture.Node);
    EXPECT_EQ(read->Gap()->Value(), 12);
    EXPECT_EQ(read->DotSize()->Value(), 20);
    EXPECT_EQ(read->DotCount(), 7);
    EXPECT_EQ(read->SelectedIndex(), 6);
    EXPECT_EQ(read->PageContrlShape(), TWirePageControlShape::stSquare);
    // 4294901760 is 0xFFFF0000, opaque red with the alpha in the top byte.
    EXPECT_EQ(read->SelectedColor(), 0xFFFF0000u);
    EXPECT_EQ(read->Links()->Count(), 7);
    EXPECT_EQ(read->InteractiveEntries()->Count(), 7);
    // 140 for the dots, 72 for the gaps and 12 for the two half gaps at the sides make 224.
    EXPECT_EQ(read->Width(), 7 * 20 + 6 * 12 + 12);
    TKindXml written(read);
    for (const char* key : {"gap", "size", "columnCount", "selectedIndex", "shapeType", "selectedColor", "color",
                            "borderVisible"})
        EXPECT_STREQ(written.Value(key), fixture.Value(key)) << key;
}

TEST_F(PageControlFixture, BadStoredValuesKeepThePreviousOnes)
{
    // The cases mix values out of range, text that is no number and an unknown shape. A stored nan
    // needs care of its own, since every ordering comparison with it is false and a check for too
    // small or too large lets it through.
    const struct {
        const char* Key;
        const char* Value;
    } cases[] = {
        {"columnCount", "-3"},     {"columnCount", "0"},   {"columnCount", "100000"}, {"columnCount", "many"},
        {"size", "-10"},           {"size", "1e9"},        {"gap", "-1"},             {"gap", "nan"},
        {"selectedIndex", "99"},   {"selectedIndex", "-7"}, {"shapeType", "stHexagon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
        // A new indicator for each case, so one bad value cannot hide the effect of the next.
        auto* dots = AddIndicator();
        TKindXml fixture;
        fixture.Set(c.Key, c.Value);
        dots->XMLToProperty(fixture.Node);
        // Everything is checked for each key, so a refused value must leave the other properties,
        // the links and the width alone too.
        EXPECT_EQ(dots->DotCount(), 5);
        EXPECT_EQ(dots->DotSize()->Value(), 10);
        EXPECT_EQ(dots->Gap()->Value(), 30);
        EXPECT_EQ(dots->SelectedIndex(), 3);
        EXPECT_EQ(dots->PageContrlShape(), TWirePageControlShape::stRound);
        EXPECT_EQ(dots->Links()->Count(), 5);
        EXPECT_EQ(dots->Width(), 200);
    }
}

// Both kinds loaded from a page and painted on a worker thread, as quick previews do.
TEST(PageControlPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // This test does not use the fixture, so it prepares the environment itself.
    EnsureKindEnvironment();
    // B keeps the default dot size and gap, which puts its first dot 15 from its left edge. C has
    // squares of 20 with gaps of 10, so its first one starts 5 in.
    const char* page = R"X(<controls>
      <control controlID="A" controlTypeID="PageControl" x="10" y="10" w="80" h="12" zOrder="0"></control>
      <control controlID="B" controlTypeID="PageControlEx" x="10" y="40" w="200" h="40" zOrder="1">
        <selectedIndex>1</selectedIndex><selectedColor>4294901760</selectedColor><color>4278190335</color></control>
      <control controlID="C" controlTypeID="PageControlEx" x="10" y="100" w="200" h="20" zOrder="2">
        <shapeType>stSquare</shapeType><size>20</size><gap>10</gap><columnCount>3</columnCount>
        <selectedIndex>0</selectedIndex><selectedColor>4278255360</selectedColor><color>4278190080</color>
        <borderVisible>True</borderVisible><borderColor>4294901760</borderColor></control>
    </controls>)X";
    for (const TWirePlatform platform : {TWirePlatform::WtDesktop, TWirePlatform::WtWeb, TWirePlatform::WtMobile,
                                         TWirePlatform::WtPad}) {
        SCOPED_TRACE(int(platform));
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform, QSize(260, 140), failure);
        // The failure text is brought back from the worker and judged here, before the image is
        // used.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/page-indicators-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)).arg(int(platform)));
        // The places follow from the layout. B's first dot is centred at 10 + 15 + 5 = 30 and the
        // second 40 further on, at 70. C's first square runs from 15 to 35 and its second starts
        // at 45, so its centre is 55.
        const struct {
            int x, y;
            QColor color;
            const char* what;
        } probes[] = {
            {16, 16, QColor(0xDD, 0xDD, 0xDD), "first dot of the picture"},
            {10 + 51 + 6, 16, QColor(0x41, 0xC7, 0xD6), "fourth dot of the picture, highlighted"},
            {10 + 79, 16, Qt::white, "past the picture's last dot"},
            {10 + 15 + 5, 60, Qt::blue, "first dot, unselected"},
            {10 + 55 + 5, 60, Qt::red, "second dot, selected"},
            {10 + 35, 60, Qt::white, "the gap between dots"},
            {10 + 5 + 2, 100 + 2, Qt::green, "a square dot's corner"},
            {10 + 5, 100 + 10, Qt::red, "a square dot's outline"},
            {10 + 35 + 10, 110, Qt::black, "second square dot"},
        };
        // EXPECT lets the other probes run after a miss, and the message gives the pixel found in
        // hexadecimal.
        for (const auto& p : probes)
            EXPECT_TRUE(IsNearColor(img.pixel(p.x, p.y), p.color, 40))
                << p.what << " at " << p.x << "," << p.y << ": " << std::hex << img.pixel(p.x, p.y);
    }
}

TEST_F(PageControlFixture, APressOnADotInThePreviewSelectsIt)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* dots = AddIndicator(&page);
    // The indicator's offset on the page has to be added to its own coordinates when the click is
    // aimed below.
    dots->SetPoisition(100, 100);
    page.StartPreview();
    const QImage before = PaintKind(dots); // the drawing places the dots' hot areas
    // The dots at index 1 and 3 are read further down, so a wrong count must end the test here.
    ASSERT_EQ(dots->DotRects().size(), 5);
    // The hot areas reach the full height and are at least 40 wide.
    const QRectF hot = dots->Links()->Item(1)->FArea.Coords();
    EXPECT_EQ(hot.top(), 0);
    EXPECT_EQ(hot.height(), 40);
    // Dots of 10 with gaps of 30 repeat every 40, so areas of 40 meet without overlapping.
    EXPECT_EQ(hot.width(), 40);
    // Near the bottom edge of dot 1's hot area, well outside the dot itself.
    page.ClickAt(QPointF(100, 100) + QPointF(dots->DotRects().at(1).center().x() + 12, 37));
    // The press was 12 beside the dot's centre and 37 down. The dot reaches only 5 from its
    // centre, while the hot area reaches 20 to each side and is 40 high.
    EXPECT_EQ(dots->SelectedIndex(), 1);
    const QImage after = PaintKind(dots);
    after.save(QStringLiteral("%1/page-indicator-preview.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const QPoint dot1 = dots->DotRects().at(1).center().toPoint();
    const QPoint dot3 = dots->DotRects().at(3).center().toPoint();
    // Dot 1 goes from the plain to the selected colour, and dot 3 goes back to plain, so the
    // selection moves and does not add up.
    EXPECT_EQ(before.pixel(dot1), 0xFF999999u);
    EXPECT_EQ(after.pixel(dot1), 0xFF41C7DBu);
    EXPECT_EQ(after.pixel(dot3), 0xFF999999u);
}

} // namespace
