// The single check box and the check box group: item marks, sizing and layout, stored keys,
// drawing on a worker thread, and ticking in the preview with the "Check" and "Uncheck" events.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireCheckBoxes.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {
// Adds one helper to the shared fixture: a range whose own limits are far wider than those of the
// components, so a test can hand a setter a number the component itself has to refuse.
class CheckBoxKindFixture : public KindFixture {
protected:
    // The arguments are value, minimum, maximum and step. With a maximum of 100000, a value such
    // as 65 is valid for the range itself, and only the component's own bound can reject it.
    static TRange Value(float AValue) { return TRange(AValue, 0, 100000, 1); }
};

// Records the interactions the preview starts.
struct StartedEvents {
    // Event names in the order they were started. A test clears the list between its phases so
    // that each phase compares just its own events.
    QStringList Events;
    // The starter is one shared hook, and the lambda keeps a pointer to this object. The recorder
    // must therefore stay at its address for as long as the hook is set, which is why tests hold
    // it as a plain local.
    StartedEvents()
    {
        SetInteractionStarter(
            [this](const QString& AEvent, TWireComponent*, TInteractiveBehaviour*, TWireComponent*) { Events << AEvent; });
    }
    // Takes the hook away again; otherwise an interaction started later would write into a list
    // that no longer exists.
    ~StartedEvents() { SetInteractionStarter(nullptr); }
};

// Pixels inside the rectangle close to the colour.
int CountNear(const QImage& AImage, const QRect& ARect, QColor AColor, int ATolerance = 60)
{
    int n = 0;
    // QRect's right() and bottom() name the last pixel inside, hence the inclusive loops. The
    // rectangle has to lie within the image, and an empty one counts 0.
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            if (IsNearColor(AImage.pixel(x, y), AColor, ATolerance))
                ++n;
    return n;
}

// Lists the events a component offers, in the order it reports them. An event marked IsMust gets a
// trailing "!", so one string comparison checks both the name and the flag.
QStringList EventTypes(TWireComponent* ACom)
{
    std::vector<std::unique_ptr<TEventReco>> events;
    ACom->QueryInteractiveEventsSupported(events, nullptr);
    QStringList types;
    for (const auto& e : events)
        types << e->EventType + (e->IsMust ? QStringLiteral("!") : QString());
    return types;
}

TEST(CheckBoxMarks, EachLineGivesItsStateAndShownText)
{
    // The table pins these rules: x and X both tick; blanks around the mark and at the ends go; a
    // line counts as disabled only with a dash at both ends, so "-[]Lime" and "-[x]" stay plain
    // enabled text, dashes and brackets included. Trimming happens before the closing dash is cut,
    // so "-[ ] Fig -" shows "Fig " with its last blank, while "-[]-" is a disabled item with no
    // text.
    const struct {
        const char* Line;
        TWireComStatus State;
        const char* Shown;
    } cases[] = {
        {"[x]Apple", TWireComStatus::WfSelected, "Apple"},
        {"[X] Apple", TWireComStatus::WfSelected, "Apple"},
        {"  [ ]  Pear ", TWireComStatus::WfEnabled, "Pear"},
        {"[]Plum", TWireComStatus::WfEnabled, "Plum"},
        {"-[]Fig-", TWireComStatus::WfDisabled, "Fig"},
        {"-[ ] Fig -", TWireComStatus::WfDisabled, "Fig "},
        {"-[x]Kiwi-", TWireComStatus::WfSelectedAndDisabled, "Kiwi"},
        {"-[X]Kiwi-", TWireComStatus::WfSelectedAndDisabled, "Kiwi"},
        {"-[]Lime", TWireComStatus::WfEnabled, "-[]Lime"},
        {"-[x]", TWireComStatus::WfEnabled, "-[x]"},
        {"-[]-", TWireComStatus::WfDisabled, ""},
        {"(x)Odd", TWireComStatus::WfEnabled, "(x)Odd"},
        {"", TWireComStatus::WfEnabled, ""},
    };
    for (const auto& c : cases) {
        const TCheckItemMarks m = ParseItemMarks(QString::fromLatin1(c.Line));
        // The line is added to the message because all cases share these two checks.
        EXPECT_EQ(m.State, c.State) << c.Line;
        EXPECT_EQ(m.Text, QString::fromLatin1(c.Shown)) << c.Line;
    }
}

TEST_F(CheckBoxKindFixture, CreatedWithTheSizeOfItsPlatform)
{
    // Guards the rest of the test: a kind still listed as unbuilt would have no behaviour of its
    // own to check.
    for (const char* id : {"CheckBox", "CheckBoxGroup"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id))) << id;
    const struct {
        TWirePlatform Platform;
        // Box is compared exactly, Height only as a lower limit, since a tall font may push the
        // component above it.
        float Box, Height;
    } cases[] = {{TWirePlatform::WtDesktop, 13, 16},
                 {TWirePlatform::WtWeb, 13, 19},
                 {TWirePlatform::WtMobile, 15, 36},
                 {TWirePlatform::WtPad, 15, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Platform));
        KindPageLayer page(c.Platform);
        auto* box = AddKind<TWireCheckBox>("CheckBox", &page);
        ASSERT_NE(box, nullptr);
        // Painting runs the layout, so the sizes are read only afterwards.
        PaintKind(box);
        EXPECT_EQ(box->Width(), 140);
        EXPECT_GE(box->Height(), c.Height);
        EXPECT_EQ(box->GlyphSize()->Value(), c.Box);
        EXPECT_EQ(box->Gap()->Value(), 5);
        EXPECT_EQ(box->CheckBoxStatus(), TWireComStatus::WfSelected);
        EXPECT_EQ(box->TextDirection(), TWireTextDirection::tdRight);
        EXPECT_EQ(box->Text(), MessageTexts[msgComDefaultTextCheckBox]);
        EXPECT_EQ(box->BorderColor(), 0xFF666666u);

        auto* group = AddKind<TWireCheckBoxGroup>("CheckBoxGroup", &page);
        ASSERT_NE(group, nullptr);
        PaintKind(group);
        EXPECT_EQ(group->Width(), 150);
        EXPECT_EQ(group->GlyphSize()->Value(), c.Box);
        EXPECT_GE(group->ItemHeight()->Value(), c.Height);
        const float ih = group->ItemHeight()->Value();
        // Three items in one column with two row gaps of 10. At an item height of 19 this gives 3
        // * 19 + 20 = 77. The height is built from the measured item height because the font may
        // have raised it.
        EXPECT_EQ(group->Height(), 3 * ih + 2 * 10);
        // Being ticked and being selected are separate: the second default item is ticked, yet no
        // index is selected.
        EXPECT_EQ(group->SelectedIndex(), -1);
        EXPECT_EQ(group->Items(), (QStringList{"[]Checkbox1", "[x]Checkbox2", "-[]Checkbox3-"}));
        // The third item is disabled but its mark is empty, so it counts as not ticked.
        EXPECT_EQ(group->CheckedList(), (QList<bool>{false, true, false}));
        EXPECT_EQ(group->ItemState(2), TWireComStatus::WfDisabled);
        EXPECT_EQ(group->Links()->Count(), 3);
        EXPECT_EQ(group->InteractiveEntries()->Count(), 3);
        EXPECT_EQ(group->SizeModes(), TComSizeModes(TDirection::SmHori));
    }
    // Both offer "Check" and "Uncheck", which an interaction must keep, and "OnLoad".
    const QStringList events{"atCheckedChangeTrue!", "atCheckedChangeFalse!", "atLoad"};
    EXPECT_EQ(EventTypes(AddKind<TWireCheckBox>("CheckBox")), events);
    EXPECT_EQ(EventTypes(AddKind<TWireCheckBoxGroup>("CheckBoxGroup")), events);
}

TEST_F(CheckBoxKindFixture, SingleBoxGrowsToItsTextAndShrinksToItsBoxWithout)
{
    auto* box = AddKind<TWireCheckBox>("CheckBox");
    box->SetText(QStringLiteral("A much longer label than the default one, to make it grow"));
    PaintKind(box);
    const QFont font = box->CanvasFont();
    // Box of 13, gap of 5, then the padded text. The font is read from the component so that the
    // expected width follows the machine's own metrics.
    const float need = 13 + 5 + TextWidthWithPadding(font, box->Text());
    EXPECT_EQ(box->Width(), need);
    box->SetText(QStringLiteral("Short"));
    PaintKind(box);
    EXPECT_EQ(box->Width(), need); // never shrinks while it has a text

    // Here the range carries the limits 6 to 64, and 30 lies inside them.
    TRange big(30, 6, 64, 1);
    box->SetGlyphSize(&big);
    // Read without painting first: the setter itself has to make room for the larger box.
    EXPECT_GE(box->Height(), 30);
    // Values outside the box's own bounds change nothing.
    for (float bad : {-3.f, 5.f, 65.f, 100000.f}) {
        // The same number goes to both setters. 5 is too small for the box but equals the gap
        // already set, so the gap reads 5 either way; 65 has to be refused by both.
        TRange r = Value(bad);
        box->SetGlyphSize(&r);
        box->SetGap(&r);
    }
    EXPECT_EQ(box->GlyphSize()->Value(), 30);
    EXPECT_EQ(box->Gap()->Value(), 5);

    box->SetText(QString());
    PaintKind(box);
    EXPECT_TRUE(box->Text().isEmpty());
    // Without a text, the gap and the text width drop out and the component becomes a square of
    // the box size, 30 by 30.
    EXPECT_EQ(box->Size(), QSizeF(30, 30));

    // The catalogue picture takes the glyph's end, at most 80 wide.
    box->SetSize(QSizeF(200, 30));
    EXPECT_EQ(box->GetPaintRect(), QRectF(0, 0, 80, 30));
    box->SetTextDirection(TWireTextDirection::tdLeft);
    // With the text on the left the box stands at the right end, so the 80 wide cut starts at 200
    // - 80 = 120.
    EXPECT_EQ(box->GetPaintRect(), QRectF(120, 0, 80, 30));
}

TEST_F(CheckBoxKindFixture, GroupLaysItsItemsOutAndKeepsColumnsWithinTheItems)
{
    auto* group = AddKind<TWireCheckBoxGroup>("CheckBoxGroup");
    // The third line has no mark and the fourth is ticked and disabled, so the list below mixes
    // all ways an item can count: no mark reads as false, a disabled tick still as true.
    group->SetText(QStringLiteral("[x]Apple\r\n[]Pear\r\nPlum\r\n-[x]Fig-"));
    PaintKind(group);
    // Four items in one column, item height 19 on a web page, row gap 10.
    EXPECT_EQ(group->ItemHeight()->Value(), 19);
    EXPECT_EQ(group->Height(), 4 * 19 + 3 * 10);
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, false, false, true}));
    // The upper limit of the column count follows the number of items.
    EXPECT_EQ(group->ColumnCount()->Max(), 4);
    // Each item's link area must equal its drawn rectangle, or a press in the preview would hit a
    // different item from the one seen.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(group->Links()->Item(i)->FArea.Coords(), group->ItemRects().at(i)) << i;

    TRange two(2, 1, 1000, 1);
    group->SetColumnCount(&two);
    PaintKind(group);
    // Four items over two columns need two rows, so the height falls from 106 to 2 * 19 + 10 = 48.
    EXPECT_EQ(group->GridData().RowCount(), 2);
    EXPECT_EQ(group->Height(), 2 * 19 + 10);
    // The first column is as wide as its widest shown text, marks left out.
    const QFont font = group->CanvasFont();
    // Items fill row by row: the first column holds items 0 and 2, Apple and Plum, and the second
    // holds Pear and Fig. Hence these two texts decide its width.
    const float col0 = 13 + 5 + std::max(TextWidthWithPadding(font, "Apple"), TextWidthWithPadding(font, "Plum"));
    EXPECT_EQ(group->ItemRects().at(0), QRectF(0, 0, col0, 19));
    // The second column starts one column gap, 10 by default, after the first.
    EXPECT_EQ(group->ItemRects().at(1).left(), col0 + 10);

    // No more columns than items; fewer items lower the count with them.
    TRange many(9, 1, 1000, 1);
    group->SetColumnCount(&many);
    // Nine is lowered to the item count instead of being refused. The range passed in allows up to
    // 1000, so the limit comes from the group.
    EXPECT_EQ(group->ColumnCount()->Value(), 4);
    EXPECT_FALSE(group->IsInvalidDragButtonOverTop());
    EXPECT_TRUE(group->IsInvalidDragButtonOverRight());
    group->SetText(QStringLiteral("[]One\r\n[]Two"));
    // Checked without painting: setting the text alone lowers both the limit and the value, from 4
    // to 2.
    EXPECT_EQ(group->ColumnCount()->Value(), 2);
    EXPECT_EQ(group->ColumnCount()->Max(), 2);
    EXPECT_EQ(group->Links()->Count(), 2);

    // A font taller than the item height raises it at the next layout, and the inspector hears of it.
    Page.Editor.Calls.clear();
    group->SetTextSize(40);
    PaintKind(group);
    // The line height is rounded up to whole units, so the tallest glyphs still fit in the row.
    EXPECT_GE(group->ItemHeight()->Value(), float(std::ceil(TextLineHeight(QFontMetricsF(group->CanvasFont())))));
    EXPECT_GT(group->ItemHeight()->Value(), 19);
    // The call log was emptied just before the font change, so this entry stems from the new
    // layout.
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:ItemHeight")));

    // An empty text brings the default items back.
    group->SetText(QString());
    EXPECT_EQ(group->Text(), MessageTexts[msgComDefaultTextCheckBoxGroup]);
}

TEST_F(CheckBoxKindFixture, KeysRoundTripAndDefaultsWriteNothing)
{
    // Item texts are stored percent-encoded: %5B and %5D are the brackets and %0D%0A is the line
    // break. The group's text thus decodes to the three lines "[x]A", "[]B" and "C".
    const std::vector<TKindCase> cases{
        {"CheckBox", TWirePlatform::WtWeb,
         {{"state", "WfDisabled"}, {"textDirection", "tdLeft"}, {"gap", "12"}, {"size", "20"}, {"text", "Agree"}},
         {"state", "textDirection", "gap", "size"}},
        {"CheckBoxGroup", TWirePlatform::WtWeb,
         {{"rowGap", "4"}, {"columnGap", "30"}, {"textDirection", "tdLeft"}, {"size", "16"}, {"itemHeight", "24"},
          {"columnCount", "2"}, {"text", "%5Bx%5DA%0D%0A%5B%5DB%0D%0AC"}},
         {"rowGap", "columnGap", "textDirection", "size", "itemHeight", "columnCount", "selectedIndex", "textVAlign"}},
    };
    for (const TKindCase& c : cases)
        ExpectKeysRoundTrip(c, 120);
    // What the keys set.
    auto* group = AddKind<TWireCheckBoxGroup>("CheckBoxGroup");
    // Loads the same values into a fresh group, since a round trip alone would not show that each
    // key reaches the right property.
    TKindXml xml;
    FillKindElement(xml, cases[1].NonDefault, 120);
    group->XMLToProperty(xml.Node);
    PaintKind(group);
    EXPECT_EQ(group->Items(), (QStringList{"[x]A", "[]B", "C"}));
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, false, false}));
    EXPECT_EQ(group->ColumnCount()->Value(), 2);
    // Three items in two columns take two rows: 2 * 24 plus one row gap of 4 makes 52.
    EXPECT_EQ(group->Height(), 2 * 24 + 4);
    EXPECT_EQ(group->TextDirection(), TWireTextDirection::tdLeft);
    // The drawn item rectangles are written as a list of rounded rectangles.
    TKindXml written(group);
    EXPECT_TRUE(QString::fromUtf8(written.Value("itemRect")).startsWith(QStringLiteral("[{\"left\":0,\"top\":0,")));
}

TEST_F(CheckBoxKindFixture, BadStoredValuesKeepThePreviousOnes)
{
    const struct {
        const char* Key;
        const char* Value;
    } boxCases[] = {{"size", "-4"}, {"size", "65"}, {"size", "big"}, {"gap", "-1"}, {"gap", "1e9"}, {"gap", "nan"}};
    // A new component per case with one stored key, so a refused value cannot leak into the next
    // case and the other properties must read their defaults.
    for (const auto& c : boxCases) {
        SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
        auto* box = AddKind<TWireCheckBox>("CheckBox");
        TKindXml xml;
        FillKindElement(xml, {{c.Key, c.Value}}, 19);
        box->XMLToProperty(xml.Node);
        PaintKind(box);
        EXPECT_EQ(box->GlyphSize()->Value(), 13);
        EXPECT_EQ(box->Gap()->Value(), 5);
        EXPECT_TRUE(box->Text().isEmpty()); // no stored text: the box stands alone
        // With no text to show, the size shrinks to the default box of 13, which also proves that
        // the bad size was not used for the layout.
        EXPECT_EQ(box->Size(), QSizeF(13, 13));
    }

    const struct {
        const char* Key;
        const char* Value;
    } groupCases[] = {{"columnCount", "-3"}, {"columnCount", "0"},   {"columnCount", "100000"}, {"columnCount", "x"},
                      {"rowGap", "-10"},     {"columnGap", "nan"},   {"itemHeight", "-19"},     {"itemHeight", "5"},
                      {"size", "0"},         {"size", "1e12"},       {"selectedIndex", "99"},   {"selectedIndex", "-7"},
                      {"itemRect", "[{\"left\":"}};
    for (const auto& c : groupCases) {
        SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
        auto* group = AddKind<TWireCheckBoxGroup>("CheckBoxGroup");
        TKindXml xml;
        FillKindElement(xml, {{c.Key, c.Value}}, 77);
        group->XMLToProperty(xml.Node);
        PaintKind(group);
        EXPECT_EQ(group->ColumnCount()->Value(), 1);
        EXPECT_EQ(group->RowGap()->Value(), 10);
        EXPECT_EQ(group->ColumnGap()->Value(), 10);
        EXPECT_EQ(group->ItemHeight()->Value(), 19);
        EXPECT_EQ(group->GlyphSize()->Value(), 13);
        // No text is stored in these cases, so the default items apply, with only the second one
        // ticked.
        EXPECT_EQ(group->CheckedList(), (QList<bool>{false, true, false}));
        EXPECT_LT(group->SelectedIndex(), 3);
        // The default layout again: 3 * 19 + 2 * 10.
        EXPECT_EQ(group->Height(), 77);
    }

    // Empty, blank and huge item lists: the default items, and a bounded number of links.
    QString huge;
    for (int i = 0; i < 100000; ++i)
        huge += QStringLiteral("[x]Row") + QString::number(i) + QStringLiteral("%0D%0A");
    // Has to outlive the loop below, which holds only a pointer to its characters.
    const std::string hugeText = huge.toStdString();
    // An unknown name reads as the first value of its enumeration.
    {
        auto* box = AddKind<TWireCheckBox>("CheckBox");
        TKindXml xml;
        FillKindElement(xml, {{"state", "WfHalf"}, {"textDirection", "tdUp"}}, 19);
        box->XMLToProperty(xml.Node);
        // A bad name differs from a bad number: it does not keep the previous value. A new box is
        // ticked with its text on the right, yet it ends up enabled and with its text on the left.
        EXPECT_EQ(box->CheckBoxStatus(), TWireComStatus::WfEnabled);
        EXPECT_EQ(box->TextDirection(), TWireTextDirection::tdLeft);
    }
    for (const char* text : {"", "%0D%0A%0D%0A", hugeText.c_str()}) {
        auto* group = AddKind<TWireCheckBoxGroup>("CheckBoxGroup");
        TKindXml xml;
        FillKindElement(xml, {{"text", text}}, 77);
        group->XMLToProperty(xml.Node);
        PaintKind(group);
        // Three is the number of default items. The list of 100000 rows must not create a link or
        // a state for each row.
        EXPECT_LE(group->Links()->Count(), 3);
        EXPECT_LE(group->Items().size(), 3);
        EXPECT_LE(group->CheckedList().size(), 3);
    }
}

// Both kinds loaded from a page and painted on a worker thread, as quick previews do.
TEST(CheckBoxPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    // This test uses no fixture, so it has to set up the environment itself before anything is
    // loaded.
    EnsureKindEnvironment();
    // Blue boxes ticked, a red one unticked, a faded one disabled; a group of a ticked, an
    // unticked and a ticked disabled item, 20 high with gaps of 10.
    const char* page = R"X(<controls>
      <control controlID="A" controlTypeID="CheckBox" x="10" y="10" w="140" h="19" zOrder="0">
        <borderColor>4278190335</borderColor><text>On</text><size>13</size></control>
      <control controlID="B" controlTypeID="CheckBox" x="10" y="40" w="140" h="19" zOrder="1">
        <state>WfEnabled</state><borderColor>4294901760</borderColor><text>Off</text><size>13</size></control>
      <control controlID="C" controlTypeID="CheckBox" x="10" y="70" w="140" h="19" zOrder="2">
        <state>WfDisabled</state><borderColor>4278190335</borderColor><size>13</size></control>
      <control controlID="D" controlTypeID="CheckBox" x="10" y="100" w="140" h="19" zOrder="3">
        <textDirection>tdLeft</textDirection><borderColor>4278190335</borderColor><size>13</size><text>Left</text></control>
      <control controlID="G" controlTypeID="CheckBoxGroup" x="200" y="10" w="150" h="80" zOrder="4">
        <borderColor>4278190335</borderColor><size>13</size><itemHeight>40</itemHeight>
        <text>%5Bx%5DA%0D%0A%5B%5DB%0D%0A-%5Bx%5DC-</text></control>
    </controls>)X";
    for (const TKindTestPlatform& platform : KindTestPlatforms) {
        SCOPED_TRACE(platform.Name);
        std::string failure;
        const QImage img = PaintPageXmlOnWorker(page, platform.Platform, QSize(380, 200), failure);
        // Stops here when the worker reports a failure, as the pixel checks below need a finished
        // picture.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/check-boxes-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(platform.Name)));
        // A box of 13 in a component 19 high (or taller to fit its text) starts at its left edge.
        auto boxAt = [](int AX, int AY, int AHeight) { return QRect(AX, AY + (AHeight - 13) / 2, 13, 13); };
        // Cuts two pixels from every side, leaving 9 by 9, so the coloured outline is not counted
        // as part of a tick.
        auto interior = [](const QRect& ABox) { return ABox.adjusted(2, 2, -2, -2); };
        // The box is centred in the height: (19 - 13) / 2 = 3, so the first one starts at y = 13.
        const QRect a = boxAt(10, 10, 19), b = boxAt(10, 40, 19), c = boxAt(10, 70, 19);
        // The boxes' left edges in their colours, the disabled one at 40 % over white.
        EXPECT_TRUE(IsNearColor(img.pixel(a.left(), a.center().y()), Qt::blue, 40));
        // The page stores colours as decimal ARGB: 4278190335 is 0xFF0000FF, opaque blue, and
        // 4294901760 is 0xFFFF0000, opaque red.
        EXPECT_TRUE(IsNearColor(img.pixel(b.left(), b.center().y()), Qt::red, 40));
        // Blue at 40 % over white keeps 60 % of the white in red and green: 0.6 * 255 = 153.
        EXPECT_TRUE(IsNearColor(img.pixel(c.left(), c.center().y()), QColor(153, 153, 255), 40))
            << std::hex << img.pixel(c.left(), c.center().y());
        // The tick inside the ticked box only.
        EXPECT_GT(CountNear(img, interior(a), Qt::blue), 3);
        EXPECT_EQ(CountNear(img, interior(b), Qt::red), 0);
        EXPECT_EQ(CountNear(img, interior(c), Qt::blue, 30), 0);
        // Text on the left: the box stands at the right end.
        const QRect d = boxAt(150 - 13, 100, 19);
        // The component spans x from 10 to 150, so its box covers 137 to 149 and right() is 149.
        EXPECT_TRUE(IsNearColor(img.pixel(d.right(), d.center().y()), Qt::blue, 40));
        EXPECT_GT(CountNear(img, interior(d), Qt::blue), 3);
        // The left end, where the box would stand with the text on the right, must show no blue.
        EXPECT_EQ(CountNear(img, QRect(10, 100, 8, 19), Qt::blue, 30), 0);
        // The group's items 40 high, one below the other with a gap of 10.
        const QRect g0 = boxAt(200, 10, 40), g1 = boxAt(200, 60, 40), g2 = boxAt(200, 110, 40);
        // Items step by 40 + 10, giving tops of 10, 60 and 110. Each box sits (40 - 13) / 2 = 13
        // lower, rounded down.
        EXPECT_TRUE(IsNearColor(img.pixel(g0.left(), g0.center().y()), Qt::blue, 40));
        EXPECT_TRUE(IsNearColor(img.pixel(g1.left(), g1.center().y()), Qt::blue, 40));
        EXPECT_TRUE(IsNearColor(img.pixel(g2.left(), g2.center().y()), QColor(153, 153, 255), 40));
        EXPECT_GT(CountNear(img, interior(g0), Qt::blue), 3);
        // For a check that something is absent, the wider tolerance is the stricter one: even a
        // pale blue pixel would be counted.
        EXPECT_EQ(CountNear(img, interior(g1), Qt::blue, 100), 0);
        EXPECT_GT(CountNear(img, interior(g2), QColor(153, 153, 255), 50), 3);
        // Together with the line above: the disabled item's tick is there, but only in the faded
        // colour.
        EXPECT_EQ(CountNear(img, interior(g2), Qt::blue, 30), 0);
    }
}

TEST_F(CheckBoxKindFixture, PressesInThePreviewTickUntickAndFireTheirEvents)
{
    // Declared before the page and so destroyed after it, which keeps the recorder in place for as
    // long as the page exists.
    StartedEvents started;
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* target = page.Add(QStringLiteral("Label"));
    // Far from every point pressed below, so the label cannot catch a press.
    target->SetPoisition(600, 600);
    auto* box = AddKind<TWireCheckBox>("CheckBox", &page);
    box->SetPoisition(10, 10);
    box->SetCheckBoxStatus(TWireComStatus::WfEnabled);
    for (const char* event : {"atCheckedChangeTrue", "atCheckedChangeFalse"})
        box->AddInteractiveCmd(box->InteractiveEntries()->Item(0), QString::fromLatin1(event), target,
                               QStringLiteral("Hide"), true);
    auto* disabled = AddKind<TWireCheckBox>("CheckBox", &page);
    disabled->SetPoisition(10, 60);
    disabled->SetCheckBoxStatus(TWireComStatus::WfDisabled);
    // The disabled box gets a command too. Its silence later is then due to its state and not to
    // having nothing to start.
    disabled->AddInteractiveCmd(disabled->InteractiveEntries()->Item(0), QStringLiteral("atCheckedChangeTrue"), target,
                                QStringLiteral("Hide"), true);
    auto* group = AddKind<TWireCheckBoxGroup>("CheckBoxGroup", &page);
    group->SetPoisition(300, 10);
    group->SetText(QStringLiteral("[]Apple\r\n[x]Pear\r\n-[]Plum-"));
    // Opaque blue, so that the ticks can be counted in the pictures taken before and after.
    group->SetBorderColor(0xFF0000FFu);
    for (int i = 0; i < 3; ++i)
        for (const char* event : {"atCheckedChangeTrue", "atCheckedChangeFalse"})
            group->AddInteractiveCmd(group->InteractiveEntries()->Item(i), QString::fromLatin1(event), target,
                                     QStringLiteral("Hide"), true);
    // Commands are added and states set before the preview starts; from here on, only presses
    // change the ticks.
    page.StartPreview();
    const QImage before = PaintKind(group); // places the items' hot areas

    const QPointF boxCentre = QPointF(10, 10) + QPointF(6, box->Height() / 2);
    page.ClickAt(boxCentre);
    EXPECT_EQ(box->CheckBoxStatus(), TWireComStatus::WfSelected);
    // 40 further right is x = 56, past the box, which ends at 23, and past the gap of 5. The whole
    // component reacts, not just the box.
    page.ClickAt(boxCentre + QPointF(40, 0)); // on the text, not the box
    EXPECT_EQ(box->CheckBoxStatus(), TWireComStatus::WfEnabled);
    page.ClickAt(QPointF(15, 60 + disabled->Height() / 2));
    EXPECT_EQ(disabled->CheckBoxStatus(), TWireComStatus::WfDisabled);
    // Three presses but two events: the disabled box neither changes nor starts anything.
    EXPECT_EQ(started.Events, (QStringList{"atCheckedChangeTrue", "atCheckedChangeFalse"}));

    started.Events.clear();
    const QPointF origin(300, 10);
    // Item rectangles are relative to the group, so its position is added to get a point on the
    // page.
    page.ClickAt(origin + group->ItemRects().at(0).center());
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, true, false}));
    page.ClickAt(origin + group->ItemRects().at(1).center());
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, false, false}));
    page.ClickAt(origin + group->ItemRects().at(2).center()); // disabled: stays as it is
    EXPECT_EQ(group->CheckedList(), (QList<bool>{true, false, false}));
    QTest::qWait(500); // no double click: the same item pressed again after a pause
    page.ClickAt(origin + group->ItemRects().at(0).center());
    EXPECT_EQ(group->CheckedList(), (QList<bool>{false, false, false}));
    // Four presses, three events: item 0 ticked, item 1 unticked, item 0 unticked. The press on
    // the disabled item leaves no entry.
    EXPECT_EQ(started.Events, (QStringList{"atCheckedChangeTrue", "atCheckedChangeFalse", "atCheckedChangeFalse"}));
    // The ticks follow on the canvas; the text keeps its marks.
    page.ClickAt(origin + group->ItemRects().at(0).center());
    const QImage after = PaintKind(group);
    after.save(QStringLiteral("%1/check-box-group-preview.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // A strip inside the first item's box, in the group's own coordinates. For an item 19 high the
    // centre is cut to 9, so the strip covers rows 5 to 13 and columns 2 to 10, clear of the
    // outline on all sides.
    const QRect tick0 = QRect(0, int(group->ItemRects().at(0).center().y()) - 4, 13, 9).adjusted(2, 0, -2, 0);
    // The first item started without a tick, so the strip must be empty of blue in the early
    // picture for the later count to mean anything.
    EXPECT_EQ(CountNear(before, tick0, Qt::blue), 0);
    EXPECT_GT(CountNear(after, tick0, Qt::blue), 3);
    // The item is ticked on the canvas by now, yet its line still reads "[]": preview presses
    // change the state list, not the stored text.
    EXPECT_EQ(group->Items().at(0), QStringLiteral("[]Apple"));
}

} // namespace
