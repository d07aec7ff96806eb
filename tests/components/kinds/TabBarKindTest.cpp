// The horizontal and vertical tab strips: items and labels, tab geometry and hot areas,
// the radius limit, stored keys, drawing on a worker thread and tab switching in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireTabBars.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
// Sets up the environment and a web page for tests of the two tab strips. A test adds a strip, to
// this page or to one it passes in, sets its properties and paints it, because the tab rectangles
// and the links' hot areas are read after a paint has laid them out. Stored values take another
// way in, through XMLToProperty, and must end in the same valid state. The page pictures run from
// XML to probed pixels on a worker thread, and the preview test clicks at the centres of the
// laid-out tabs.
class TabBarKindFixture : public ::testing::Test {
protected:
    // Runs before each test body, so strips added there find the environment ready. Page is a
    // member and is already built by then.
    void SetUp() override { EnsureKindEnvironment(); }
    KindPageLayer Page{TWirePlatform::WtWeb};

    // Without an argument the strip goes to the fixture's web page. The cast gives null when the
    // page returns anything but a TWireTabBar, so a test should check the pointer before relying
    // on it.
    TWireTabBar* AddTabs(KindPageLayer* APage = nullptr)
    {
        return qobject_cast<TWireTabBar*>((APage ? APage : &Page)->Add(QStringLiteral("Tab")));
    }
    TWireVerticalTabBar* AddVertical(KindPageLayer* APage = nullptr)
    {
        return qobject_cast<TWireVerticalTabBar*>((APage ? APage : &Page)->Add(QStringLiteral("VerticalTabBar")));
    }
    static TRange Value(float AValue) { return TRange(AValue, 0, 100000, 1); }
};

TEST_F(TabBarKindFixture, CreatedWithTheirDefaultTabs)
{
    // A kind listed as unbuilt would make the checks below meaningless, so both type names are
    // looked up first.
    for (const char* id : {"Tab", "VerticalTabBar"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id))) << id;
    auto* tabs = AddTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->Size(), QSizeF(260, 120));
    EXPECT_EQ(tabs->MinSize(), QSizeF(10, 10));
    // Split strictly at commas: the blanks after them stay in the items.
    EXPECT_EQ(tabs->Items(), (QStringList{"One", " Two", " Three", " Four"}));
    // Links and interactive entries keep step with the items, one of each per tab, and a link's
    // title is the item text with its leading blank.
    EXPECT_EQ(tabs->Links()->Count(), 4);
    EXPECT_EQ(tabs->InteractiveEntries()->Count(), 4);
    EXPECT_EQ(tabs->Links()->Item(1)->FTitle, QStringLiteral(" Two"));
    EXPECT_EQ(tabs->TabHeight()->Value(), 18);
    EXPECT_EQ(tabs->TabColor(), 0xFFDDDDDDu);
    EXPECT_EQ(tabs->SelectedIndex(), 0);
    // Until it is set on its own, the selected tab's text colour equals the normal text colour.
    EXPECT_EQ(tabs->SelectedTextColor(), tabs->TextColor());
    EXPECT_EQ(tabs->TabStyle(), THoriTabBarTabStyle::csSquare);

    auto* vertical = AddVertical();
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->Size(), QSizeF(200, 240));
    EXPECT_EQ(vertical->Items(), (QStringList{"Tab1", "Tab2", "Tab3", "Tab4"}));
    EXPECT_EQ(vertical->TabLabels(), vertical->Items());
    EXPECT_EQ(vertical->TabHeight()->Value(), 25);
    EXPECT_TRUE(vertical->IsInvalidDragButtonOverRight());

    // Setting the body colour selects it for the selected tab too.
    tabs->SetColor(0xFF112233u);
    EXPECT_EQ(tabs->SelectedColor(), 0xFF112233u);

    // Empty texts bring the defaults back; without commas the full-width comma splits;
    // with neither, one tab.
    const struct {
        // UTF-8 text. The third literal is split before B because B is a hex digit and would
        // otherwise be read as part of the \x8C escape; the three escaped bytes are the full-width
        // comma.
        const char* Text;
        QStringList Items;
    } texts[] = {{"", {"One", " Two", " Three", " Four"}},
                 {"Solo", {"Solo"}},
                 {"A\xEF\xBC\x8C" "B", {"A", "B"}},
                 {"A,B", {"A", "B"}}};
    for (const auto& t : texts) {
        tabs->SetText(QString::fromUtf8(t.Text));
        EXPECT_EQ(tabs->Items(), t.Items) << t.Text;
        // The links are rebuilt with every new text, so their number follows the items down to one
        // for "Solo" and back up to two.
        EXPECT_EQ(tabs->Links()->Count(), t.Items.size()) << t.Text;
    }
    vertical->SetText(QString());
    EXPECT_EQ(vertical->Text(), MessageTexts[msgComDefaultTextVerticaltab]);
}

TEST_F(TabBarKindFixture, TabHeightLimitsTheRadius)
{
    // Both pointers are cast to the common base because the elements of a braced list in a
    // range-for must share one type.
    for (TWireTabStrip* strip : {static_cast<TWireTabStrip*>(AddTabs()), static_cast<TWireTabStrip*>(AddVertical())}) {
        SCOPED_TRACE(strip->TypeID().toStdString());
        TRange r8(8, 0, 12, 1);
        strip->SetRadius(&r8);
        EXPECT_EQ(strip->Radius()->Value(), 8);
        // Emptied here so that the "changed:Radius" entry looked for below can come from
        // SetTabHeight and not from the SetRadius call above.
        Page.Editor.Calls.clear();
        TRange ten(10, 10, 100, 1);
        strip->SetTabHeight(&ten);
        // The largest radius is half the tab height: 10 / 2 = 5. The radius of 8 no longer fits
        // and is pulled down to 5, and the editor is told of it.
        EXPECT_EQ(strip->Radius()->Max(), 5);
        EXPECT_EQ(strip->Radius()->Value(), 5);
        EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:Radius")));
        // The range carried by the argument allows up to 12, but the strip's own maximum of 5 is
        // what counts.
        TRange r7(7, 0, 12, 1);
        strip->SetRadius(&r7); // above the new maximum: refused
        EXPECT_EQ(strip->Radius()->Value(), 5);
        TRange forty(40, 10, 100, 1);
        strip->SetTabHeight(&forty);
        // A taller tab raises the limit again: 40 / 2 = 20.
        EXPECT_EQ(strip->Radius()->Max(), 20);
    }
}

TEST_F(TabBarKindFixture, HorizontalTabsAreLaidFromTheirTextAndHideWhenTheyDoNotFit)
{
    auto* tabs = AddTabs();
    tabs->SetText(QStringLiteral("Alpha,Be,Gamma"));
    // The rectangles read below are placed by the paint, so each change of text, style or position
    // in this test is followed by another one.
    PaintKind(tabs);
    const QFont font = tabs->CanvasFont();
    // Expected tab widths, measured with the strip's own font: the text width rounded to a whole
    // pixel plus 16. Taking them from the font keeps the test independent of the fonts installed.
    QList<float> w;
    for (const char* t : {"Alpha", "Be", "Gamma"})
        w << float(std::nearbyint(WireTextWidth(font, QString::fromLatin1(t)))) + 16;
    ASSERT_EQ(tabs->TabRects().size(), 3);
    // Left aligned: each tab overlaps the one before it by one pixel.
    EXPECT_EQ(tabs->TabRects()[0], QRectF(0, 0, w[0], 18));
    EXPECT_EQ(tabs->TabRects()[1], QRectF(w[0] - 1, 0, w[1], 18));
    // Three tabs overlap twice, by one pixel each time, hence the 2 taken off the sum.
    EXPECT_EQ(tabs->TabRects()[2].right(), w[0] + w[1] + w[2] - 2);
    // A link's hot area has to match the drawn tab exactly, or a press near an edge would reach
    // the neighbour.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->Links()->Item(i)->FArea.Coords(), tabs->TabRects()[i]) << i;

    // Leaning tabs are 26 wider than their text and overlap by 10; right aligned from the edge.
    tabs->SetTabStyle(THoriTabBarTabStyle::csLean);
    tabs->SetTabPosition(THoriAlign::HaRight);
    TRange edge(8, 0, 1000, 4);
    tabs->SetTabEdge(&edge);
    tabs->SetHTabDirection(TVertDirection::VdBottom);
    PaintKind(tabs);
    // w already holds the 16 of a square tab, so 10 more makes the 26 of a leaning one. The last
    // tab ends 8 before the right edge at 260, and its top is 120 - 18 = 102 because the tabs now
    // run along the bottom.
    EXPECT_EQ(tabs->TabRects()[2], QRectF(260 - 8 - (w[2] + 10), 120 - 18, w[2] + 10, 18));
    EXPECT_EQ(tabs->TabRects()[1].right(), tabs->TabRects()[2].left() + 10);

    // Wide fixed tabs: those that do not fit wholly are not drawn and have no hot area.
    tabs->SetTabStyle(THoriTabBarTabStyle::csSquare);
    tabs->SetTabPosition(THoriAlign::HaLeft);
    // The edge of 8 and the bottom position set above still apply to these fixed tabs.
    TRange wide(120, 0, 10000, 10);
    tabs->SetTabWidth(&wide);
    PaintKind(tabs);
    EXPECT_EQ(tabs->TabRects()[0], QRectF(8, 102, 120, 18));
    // The second tab starts at 8 + 120 - 1 = 127 and ends at 247. A third would run from 246 to
    // 366, past the strip's width of 260, so its rectangle and hot area are left empty.
    EXPECT_EQ(tabs->TabRects()[1], QRectF(127, 102, 120, 18));
    EXPECT_TRUE(tabs->TabRects()[2].isEmpty());
    EXPECT_TRUE(tabs->Links()->Item(2)->FArea.Coords().isEmpty());

    // A selection past the last tab is the last tab; -1 selects none.
    tabs->SetSelectedIndex(9);
    // Three tabs have the indexes 0 to 2, so 9 is brought down to 2.
    EXPECT_EQ(tabs->SelectedIndex(), 2);
    tabs->SetSelectedIndex(-1);
    const QImage none = PaintKind(tabs);
    // The point lies in the first tab, which spans 8 to 128 across and 102 to 120 down. A selected
    // tab would be painted in the body colour there.
    EXPECT_NE(none.pixel(12, 110), tabs->GetColor()); // the first tab keeps the tab colour
}

TEST_F(TabBarKindFixture, VerticalTabsStackDownTheStripAndTurnTheirLabels)
{
    // Each pair of backslashes in these literals is one in the text. A backslash with r or R
    // becomes a line break, a doubled backslash becomes a single one and protects the r after it,
    // and a lone backslash at the end stays.
    const struct {
        const char* In;
        const char* Out;
    } escapes[] = {{"One\\rTwo", "One\r\nTwo"}, {"One\\RTwo", "One\r\nTwo"}, {"One\\\\rTwo", "One\\rTwo"},
                   {"Plain", "Plain"},          {"End\\", "End\\"},          {"\\r", "\r\n"}};
    for (const auto& e : escapes)
        EXPECT_EQ(UnescapeTabText(QString::fromLatin1(e.In)), QString::fromLatin1(e.Out)) << e.In;

    auto* vertical = AddVertical();
    vertical->SetText(QStringLiteral("Short,Two\\rlines,Third"));
    EXPECT_EQ(vertical->TabLabels().at(1), QStringLiteral("Two\r\nlines"));
    TRange edge(8, 0, 1000, 4);
    vertical->SetTabEdge(&edge);
    PaintKind(vertical);
    const QFont font = vertical->CanvasFont();
    // The strip is as wide as its widest label plus 16. The value is worked out from "Short"
    // alone, so if the texts change, the widest one has to be measured here.
    const float strip = float(std::nearbyint(WireTextWidth(font, QStringLiteral("Short")))) + 16;
    EXPECT_EQ(vertical->ItemWidth(), strip);
    ASSERT_EQ(vertical->TabRects().size(), 3);
    EXPECT_EQ(vertical->TabRects()[0], QRectF(0, 8, strip, 25));
    // Tabs stack with an overlap of one pixel: 8 + 25 - 1 = 32.
    EXPECT_EQ(vertical->TabRects()[1], QRectF(0, 32, strip, 25));
    // The content keeps 2 pixels free on each side of the body: it starts at strip + 2, its width
    // loses 4, and its height is 240 - 4 = 236.
    EXPECT_EQ(vertical->GetContentRect(), QRectF(strip + 2, 2, 200 - strip - 4, 236));

    // Labels along the strip: the strip is the tab height wide, each tab as long as its text.
    vertical->SetTabDirection(TWireVerticalTabBar::FromEnd);
    vertical->SetVTabDirection(THoriDirection::HdRight);
    PaintKind(vertical);
    // With turned labels the two measures swap roles: the tab height of 25 becomes the strip's
    // width, and the text length plus 16 becomes each tab's height.
    EXPECT_EQ(vertical->ItemWidth(), 25);
    EXPECT_EQ(vertical->TabRects()[0].left(), 200 - 25);
    EXPECT_EQ(vertical->TabRects()[0].height(),
              float(std::nearbyint(WireTextWidth(font, QStringLiteral("Short")))) + 16);

    // Too many to fit: the rest have no hot area.
    TRange tall(100, 10, 100, 1);
    vertical->SetTabDirection(TWireVerticalTabBar::FromBeginning);
    vertical->SetTabHeight(&tall);
    PaintKind(vertical);
    // With the edge at 8 and a height of 100, the tabs cover 8 to 108 and 107 to 207. The third
    // would reach 306, beyond the strip's height of 240.
    EXPECT_FALSE(vertical->TabRects()[1].isEmpty());
    EXPECT_TRUE(vertical->TabRects()[2].isEmpty());
    EXPECT_TRUE(vertical->Links()->Item(2)->FArea.Coords().isEmpty());
}

TEST_F(TabBarKindFixture, KeysRoundTripAndDefaultsWriteNothing)
{
    // Each case names a kind, a platform, stored values that differ from the defaults, and a list
    // of keys. The text has a value but is not in that list, while selectedColor is in the list
    // without a value.
    const std::vector<TKindCase> cases{
        {"Tab", TWirePlatform::WtWeb,
         {{"direction", "VdBottom"}, {"tabPosition", "HaCenter"}, {"tabStyle", "csLean"}, {"radius", "6"},
          {"tabColor", "4278190335"}, {"tabEdge", "8"}, {"tabHeight", "30"}, {"tabWidth", "70"},
          {"selectedTextColor", "4294901760"}, {"text", "A%2CB%2CC"}, {"selectedIndex", "2"}},
         {"direction", "tabPosition", "tabStyle", "radius", "tabColor", "tabEdge", "tabHeight", "tabWidth",
          "selectedTextColor", "selectedColor", "selectedIndex"}},
        {"VerticalTabBar", TWirePlatform::WtWeb,
         {{"direction", "HdRight"}, {"tabDirection", "FromEnd"}, {"radius", "11"}, {"tabColor", "4278190335"},
          {"tabEdge", "12"}, {"tabHeight", "40"}, {"tabWidth", "90"}, {"selectedTextColor", "4294901760"},
          {"text", "A%2CB"}},
         {"direction", "tabDirection", "radius", "tabColor", "tabEdge", "tabHeight", "tabWidth", "selectedTextColor",
          "selectedColor", "selectedIndex"}},
    };
    for (const TKindCase& c : cases)
        ExpectKeysRoundTrip(c, 200);
    // The radius read before the tab height that makes room for it is kept.
    auto* vertical = AddVertical();
    TKindXml xml;
    FillKindElement(xml, cases[1].NonDefault, 200);
    vertical->XMLToProperty(xml.Node);
    EXPECT_EQ(vertical->Radius()->Value(), 11);
    // The maximum follows the stored tab height: 40 / 2 = 20, so the radius of 11 fits.
    EXPECT_EQ(vertical->Radius()->Max(), 20);
    EXPECT_EQ(vertical->TabDirection(), TWireVerticalTabBar::FromEnd);
    // The defaults resource's own name for labels across the strip reads as such.
    TKindXml old;
    // The strip is still FromEnd from the load above, so ending at FromBeginning shows that
    // "SmHori" was understood and not skipped.
    FillKindElement(old, {{"tabDirection", "SmHori"}}, 200);
    vertical->XMLToProperty(old.Node);
    EXPECT_EQ(vertical->TabDirection(), TWireVerticalTabBar::FromBeginning);
}

TEST_F(TabBarKindFixture, BadStoredValuesKeepThePreviousOnes)
{
    // Covers negative numbers, values just outside the range, huge ones, "nan" and plain words.
    // The radius of 50 is more than half the tab height of either strip.
    const struct {
        const char* Key;
        const char* Value;
    } cases[] = {{"tabHeight", "-5"},  {"tabHeight", "5"},     {"tabHeight", "1e9"}, {"tabHeight", "tall"},
                 {"tabWidth", "-10"},  {"tabWidth", "100001"}, {"tabEdge", "-4"},    {"tabEdge", "nan"},
                 {"radius", "-1"},     {"radius", "50"},       {"selectedIndex", "99"}};
    for (const char* id : {"Tab", "VerticalTabBar"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(id) + " " + c.Key + "=" + c.Value);
            // A new strip for each case, so that a value wrongly accepted in one cannot hide in
            // the next.
            auto* strip = qobject_cast<TWireTabStrip*>(Page.Add(QString::fromLatin1(id)));
            // Read from the strip before loading because the defaults differ: 18 for the
            // horizontal strip and 25 for the vertical one.
            const float height = strip->TabHeight()->Value();
            TKindXml xml;
            FillKindElement(xml, {{c.Key, c.Value}}, 200);
            strip->XMLToProperty(xml.Node);
            PaintKind(strip);
            // All four sizes are checked in every case, so a bad value that spills over into
            // another property is caught as well.
            EXPECT_EQ(strip->TabHeight()->Value(), height);
            EXPECT_EQ(strip->TabWidth()->Value(), 0);
            EXPECT_EQ(strip->TabEdge()->Value(), 0);
            EXPECT_EQ(strip->Radius()->Value(), 0);
            // Whether the old index is kept or 99 is cut to the last tab is left open; it must not
            // point past the items.
            EXPECT_LT(strip->SelectedIndex(), int(strip->Items().size()));
            EXPECT_EQ(strip->Links()->Count(), strip->Items().size());
        }

    // Empty and huge item lists: the defaults, and a bounded number of links.
    QString huge;
    // Builds 100000 items, each with its own escaped comma: 888890 characters in all.
    for (int i = 0; i < 100000; ++i)
        huge += QStringLiteral("T") + QString::number(i) + QStringLiteral("%2C");
    // Must outlive the loop below, which holds a pointer into it through c_str().
    const std::string hugeText = huge.toStdString();
    for (const char* id : {"Tab", "VerticalTabBar"})
        for (const char* text : {"", hugeText.c_str()}) {
            auto* strip = qobject_cast<TWireTabStrip*>(Page.Add(QString::fromLatin1(id)));
            TKindXml xml;
            FillKindElement(xml, {{"text", text}}, 200);
            strip->XMLToProperty(xml.Node);
            PaintKind(strip);
            // Neither text is taken: the overlong list is not cut short but replaced by the
            // default four tabs, as the empty one is.
            EXPECT_EQ(strip->Items().size(), 4) << id;
            EXPECT_EQ(strip->Links()->Count(), 4) << id;
        }
}

// Both kinds loaded from a page and painted on a worker thread, as quick previews do.
TEST(TabBarPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // A plain TEST has no SetUp, so the environment is prepared here, before the worker thread
    // needs it.
    EnsureKindEnvironment();
    // Fixed tab sizes, so that the layout does not depend on the fonts.
    const char* page = R"X(<controls>
      <control controlID="H" controlTypeID="Tab" x="10" y="10" w="260" h="120" zOrder="0">
        <text>A%2CB%2CC</text><tabWidth>60</tabWidth><tabHeight>20</tabHeight><tabColor>4294901760</tabColor>
        <selectedIndex>1</selectedIndex><borderColor>4278190335</borderColor></control>
      <control controlID="V" controlTypeID="VerticalTabBar" x="300" y="10" w="200" h="240" zOrder="1">
        <text>X%2CY%2CZ</text><tabWidth>60</tabWidth><tabHeight>30</tabHeight><tabColor>4278255360</tabColor>
        <selectedIndex>0</selectedIndex><borderColor>4278190335</borderColor></control>
      <control controlID="B" controlTypeID="Tab" x="10" y="160" w="260" h="90" zOrder="2">
        <text>A%2CB</text><tabWidth>60</tabWidth><tabHeight>20</tabHeight><tabColor>4294901760</tabColor>
        <direction>VdBottom</direction><tabPosition>HaRight</tabPosition><selectedIndex>0</selectedIndex>
        <color>4294967040</color><borderColor>4278190335</borderColor></control>
      <control controlID="L" controlTypeID="Tab" x="10" y="270" w="260" h="60" zOrder="3">
        <text>A%2CB</text><tabWidth>60</tabWidth><tabHeight>20</tabHeight><tabColor>4294901760</tabColor>
        <tabStyle>csLean</tabStyle><selectedIndex>1</selectedIndex><borderColor>4278190335</borderColor></control>
      <control controlID="R" controlTypeID="VerticalTabBar" x="300" y="270" w="200" h="60" zOrder="4">
        <text>X%2CY</text><tabWidth>30</tabWidth><tabHeight>30</tabHeight><tabColor>4278255360</tabColor>
        <direction>HdRight</direction><tabDirection>FromEnd</tabDirection><selectedIndex>1</selectedIndex>
        <borderColor>4278190335</borderColor></control>
    </controls>)X";
    for (const TKindTestPlatform& platform : KindTestPlatforms) {
        SCOPED_TRACE(platform.Name);
        // Created anew for each platform, so the check below sees this run's message alone.
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform.Platform, QSize(520, 340), failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/tab-strips-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(platform.Name)));
        // Each probe is written as the control's origin plus an offset inside it. The stored
        // colours are decimal ARGB: 4294901760 is red, 4278255360 green, 4278190335 blue and
        // 4294967040 yellow. Bottom tabs 20 high in a strip 90 high cover 70 to 90, so offset 80
        // hits a tab and 69 the seam above it.
        ExpectPixelProbes(img, {
            // Horizontal: tabs A 0..60, B 59..119 (selected, in the body's white), C 118..178.
            {10 + 6, 10 + 10, Qt::red, "tab A"},
            {10 + 65, 10 + 10, Qt::white, "tab B, selected"},
            {10 + 124, 10 + 10, Qt::red, "tab C"},
            {10 + 200, 10 + 10, Qt::white, "past the last tab"},
            {10 + 30, 10, Qt::blue, "tab A's top edge"},
            {10 + 6, 10 + 20, Qt::blue, "the body's edge under tab A"},
            {10 + 89, 10 + 20, Qt::white, "the selected tab opening into the body"},
            {10, 10 + 80, Qt::blue, "the body's left edge"},
            {10 + 130, 10 + 80, Qt::white, "the body"},
            // Vertical: tabs X 0..30 (selected), Y 29..59, Z 58..88, the strip 60 wide.
            {300 + 6, 10 + 15, Qt::white, "tab X, selected"},
            {300 + 6, 10 + 44, Qt::green, "tab Y"},
            {300 + 6, 10 + 73, Qt::green, "tab Z"},
            {300 + 30, 10, Qt::blue, "tab X's top edge"},
            {300, 10 + 44, Qt::blue, "tab Y's outer edge"},
            {300 + 6, 10 + 150, Qt::white, "below the tabs"},
            {300 + 60, 10 + 150, Qt::blue, "the body's left edge"},
            {300 + 130, 10 + 150, Qt::white, "the body"},
            // Tabs along the bottom, at the right: B 200..260 then A 141..201 selected in yellow.
            {10 + 250, 160 + 80, Qt::red, "tab B at the bottom right"},
            // A stored body colour leaves the stored (or default) selected colour as it is.
            {10 + 150, 160 + 80, Qt::white, "tab A, selected"},
            {10 + 150, 160 + 69, Qt::yellow, "the selected tab opening into the body"},
            {10 + 100, 160 + 80, Qt::white, "left of the tabs"},
            {10 + 100, 160 + 30, Qt::yellow, "the body above the tabs"},
            // Leaning tabs overlap by 10: A 0..60 under B 50..110 (selected); their right sides slant.
            {10 + 5, 270 + 12, Qt::red, "leaning tab A"},
            {10 + 58, 270 + 2, Qt::white, "above tab A's slanted side"},
            {10 + 80, 270 + 12, Qt::white, "leaning tab B, selected"},
            {10 + 108, 270 + 2, Qt::white, "beside tab B's slanted side"},
            // Labels along the strip on the right: tabs X 0..30 and Y 29..59 down the right edge.
            {300 + 200 - 5, 270 + 15, Qt::green, "tab X along the right edge"},
            {300 + 200 - 5, 270 + 45, Qt::white, "tab Y, selected"},
            {300 + 100, 270 + 30, Qt::white, "the body left of the strip"},
        });
    }
}

TEST_F(TabBarKindFixture, APressOnATabInThePreviewSwitchesToIt)
{
    // The test needs a page that can run a preview, so both strips go here and not to the
    // fixture's page.
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* tabs = AddTabs(&page);
    tabs->SetPoisition(10, 10);
    tabs->SetText(QStringLiteral("A,B,C"));
    // Strong tab colours make the states easy to tell apart, since a selected tab takes the body's
    // white.
    tabs->SetTabColor(0xFFFF0000u);
    auto* vertical = AddVertical(&page);
    vertical->SetPoisition(400, 10);
    vertical->SetText(QStringLiteral("X,Y,Z"));
    vertical->SetTabColor(0xFF00FF00u);
    page.StartPreview();
    // Without this paint the rectangles would not be there to aim at and the clicks would find no
    // tab.
    PaintKind(tabs); // places the tabs' hot areas
    PaintKind(vertical);

    // Tab rectangles are relative to the strip, so its position on the page is added to get the
    // point to click.
    page.ClickAt(QPointF(10, 10) + tabs->TabRects().at(2).center());
    EXPECT_EQ(tabs->SelectedIndex(), 2);
    page.ClickAt(QPointF(400, 10) + vertical->TabRects().at(1).center());
    EXPECT_EQ(vertical->SelectedIndex(), 1);
    // A press on the body switches nothing.
    page.ClickAt(QPointF(10 + 130, 10 + 80));
    // Offset 80 is well below the 18 high tabs, so the selection made by the first click must
    // survive.
    EXPECT_EQ(tabs->SelectedIndex(), 2);

    const QImage after = PaintKind(tabs);
    after.save(QStringLiteral("%1/tab-strip-preview.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const QRectF first = tabs->TabRects().at(0), third = tabs->TabRects().at(2);
    // y = 9 is half the tab height, and 3 pixels in from the left edge the probe is past the
    // border. The first tab has lost the selection and shows red again; the third is white.
    EXPECT_EQ(after.pixel(QPoint(int(first.left()) + 3, 9)), 0xFFFF0000u);
    EXPECT_EQ(after.pixel(QPoint(int(third.left()) + 3, 9)), 0xFFFFFFFFu);
    const QImage side = PaintKind(vertical);
    const QRectF y = vertical->TabRects().at(1), z = vertical->TabRects().at(2);
    // The probe sits 4 pixels from the strip's outer edge and 6 below the tab's centre. Y is
    // selected and therefore white, while Z keeps the green tab colour.
    EXPECT_EQ(side.pixel(QPoint(4, int(y.center().y()) + 6)), 0xFFFFFFFFu);
    EXPECT_EQ(side.pixel(QPoint(4, int(z.center().y()) + 6)), 0xFF00FF00u);
}

} // namespace
