// The mobile kinds: created sizes and defaults, stored keys, damaged values, the drawing
// rules that have numbers, a page of every mobile kind painted on a worker thread on every
// platform, and switches and the slider driven by real presses and drags in the preview.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Libs/KvComs/URootUI.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireMobile.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
using MobileKindFixture = KindPageFixture<TWirePlatform::WtMobile>;
using WebMobileKindFixture = KindPageFixture<TWirePlatform::WtWeb>;

// These strings are type IDs that the page looks up, so a spelling such as "Contexual ActionBar"
// has to stay as it is. This list serves just the check against the unbuilt kinds; the size table,
// the key cases and the painted page below keep lists of their own, so a new kind must be added
// there as well.
const char* const kMobileTypes[] = {"StatusBar(IOS)", "StatusBar(Android)", "NavigationBar", "Keyboard", "Switch",
                                    "SwitchIOS", "Slider", "Spinner", "Avatar(Mobile)", "QuickContact", "TimePicker",
                                    "TimePicker2", "ScopeBar", "Tabs", "Control PopOver", "TextField", "PointyButton",
                                    "Top ActionBar", "Contexual ActionBar", "LetterNavigation", "TableView"};

// Records the interactions the preview starts.
struct StartedSwitchEvents {
    // Holds the event names in the order they were started, so a test can compare the whole
    // sequence and not just the last toggle.
    QStringList Events;
    // Installs a starter that notes the event name and does nothing else, so a wired command such
    // as "Hide" is not carried out through it. The lambda keeps a pointer to this object, which
    // therefore must not be copied or moved away while it is installed.
    StartedSwitchEvents()
    {
        SetInteractionStarter(
            [this](const QString& AEvent, TWireComponent*, TInteractiveBehaviour*, TWireComponent*) { Events << AEvent; });
    }
    // The starter outlives a single test, so it is taken out here; otherwise the next started
    // interaction would write into a destroyed object.
    ~StartedSwitchEvents() { SetInteractionStarter(nullptr); }
};

// Builds a range with a new value and the limits and step of an existing one. The setters take a
// whole TRange, so a test that wants to change the value alone goes through here: RangeOf(20,
// t->ItemHeight()) keeps the item height's own minimum, maximum and frequency.
TRange RangeOf(float AValue, const TRange* ALike)
{
    return TRange(AValue, ALike->Min(), ALike->Max(), ALike->Frequency());
}
} // namespace

TEST_F(MobileKindFixture, EveryMobileKindIsBuiltWithItsSizeOnAPhonePage)
{
    // Set before the first component is added, because the created sizes below follow the page:
    // the bars come out 375 wide and QuickContact fills the full 375 x 667.
    Page.Root->SetSize(QSizeF(375, 667));
    for (const char* id : kMobileTypes)
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(id))) << id;
    // Two groups are mixed here. Bars and fields take the page width of 375 with a height of their
    // own, while the switches, the slider, the contact picture, the button, the letter strip and
    // the table have sizes that do not match the page in either direction. The letter strip and
    // the text field are 24 wide and 39 high here, and differ on a web page.
    const struct {
        const char* Type;
        QSizeF Size;
    } sizes[] = {{"StatusBar(IOS)", {375, 20}},  {"StatusBar(Android)", {375, 20}}, {"Keyboard", {375, 240}},
                 {"Switch", {78, 24}},           {"SwitchIOS", {48, 30}},          {"Slider", {240, 26}},
                 {"Spinner", {375, 39}},         {"Avatar(Mobile)", {48, 48}},     {"QuickContact", {375, 667}},
                 {"ScopeBar", {375, 48}},        {"Tabs", {375, 48}},              {"Control PopOver", {375, 48}},
                 {"TextField", {375, 39}},       {"PointyButton", {100, 24}},      {"Top ActionBar", {375, 48}},
                 {"Contexual ActionBar", {375, 48}}, {"LetterNavigation", {24, 475}}, {"TableView", {340, 328}}};
    for (const auto& s : sizes) {
        TWireComponent* c = Page.Add(QString::fromLatin1(s.Type));
        ASSERT_NE(c, nullptr) << s.Type;
        EXPECT_EQ(c->Size(), s.Size) << s.Type;
    }
    // The navigation bar keeps the least height it may have even with a lower picture.
    EXPECT_GE(Page.Add(QStringLiteral("NavigationBar"))->Height(), 48);
    // The time pickers take the page width and their picture's proportions.
    auto* picker = Page.Add(QStringLiteral("TimePicker"));
    // The bitmap is loaded explicitly before it is read, so the expected height comes from the
    // real picture and not from a number copied into the test.
    const QImage pic = [&] {
        picker->Model()->LoadAssetBitmap();
        return picker->Model()->AssetBmp();
    }();
    // Stops here without a picture, since its width of 0 would make the division below
    // meaningless.
    ASSERT_FALSE(pic.isNull());
    // The height is cut off, not rounded: a picture of 750 x 701 would give 350.5 and so a height
    // of 350.
    EXPECT_EQ(picker->Size(), QSizeF(375, std::trunc(375.0 / pic.width() * pic.height())));
    // The contact picture cannot be resized.
    EXPECT_EQ(Page.Add(QStringLiteral("Avatar(Mobile)"))->SizeModes(), TComSizeModes());
}

TEST_F(WebMobileKindFixture, OnOtherPagesBarsAre340Wide)
{
    for (const char* id : {"StatusBar(IOS)", "Keyboard", "ScopeBar", "TextField", "Top ActionBar", "Spinner"}) {
        TWireComponent* c = Page.Add(QString::fromLatin1(id));
        EXPECT_EQ(c->Width(), 340) << id;
    }
    // The platform changes more than the bar width: the letter strip is 16 wide here against 24 on
    // a phone page, and the text field 24 high against 39.
    EXPECT_EQ(Page.Add(QStringLiteral("LetterNavigation"))->Size(), QSizeF(16, 475));
    EXPECT_EQ(Page.Add(QStringLiteral("TextField"))->Height(), 24);
}

namespace {
// One entry for each kind that has stored keys to check: the type, the platform, the values in the
// form the file holds them, and the list of key names. That last list may name keys that get no
// value, such as offColor for SwitchIOS or textVAlign for TextField. Colours are decimal ARGB
// numbers: 4278190335 is 0xFF0000FF, opaque blue, and 4294901760 is 0xFFFF0000, opaque red. Pick
// values that differ from the defaults, because a default is not written and could not make the
// round trip.
std::vector<TKindCase> MobileKeyCases()
{
    const TWirePlatform m = TWirePlatform::WtMobile;
    return {
        {"StatusBar(IOS)", m, {{"ForegroundColor", "4278190335"}, {"IsAutoTextColor", "False"}},
         {"ForegroundColor", "IsAutoTextColor", "color"}},
        {"StatusBar(Android)", m, {{"color", "4294967295"}, {"IsAutoTextColor", "False"}}, {"IsAutoTextColor", "color"}},
        {"NavigationBar", m, {{"ForegroundColor", "4294901760"}}, {"ForegroundColor"}},
        {"Keyboard", m, {{"direction", "SmHori"}, {"keyboardType", "ktGridNine"}}, {"direction", "keyboardType"}},
        {"Switch", m, {{"isOpen", "False"}, {"onColor", "4278190335"}, {"offColor", "4294901760"}},
         {"isOpen", "onColor", "offColor"}},
        {"SwitchIOS", m, {{"isOpen", "False"}, {"onColor", "4278190335"}, {"borderVisible", "True"}},
         {"isOpen", "onColor", "offColor", "borderVisible"}},
        {"Slider", m, {{"progress", "70"}, {"color", "4278190335"}}, {"progress", "color"}},
        {"ScopeBar", m,
         {{"thickness", "3"}, {"radius", "5"}, {"radiusIsPercent", "False"}, {"showHover", "True"},
          {"hoveredColor", "4278190335"}, {"selectedTextColor", "4294901760"}},
         {"thickness", "radius", "radiusIsPercent", "showHover", "hoveredColor", "selectedTextColor"}},
        {"Tabs", m,
         {{"thickness", "2"}, {"indicatorPercentWidth", "50"}, {"indicatorHeight", "6"}, {"dividerPercentHeight", "30"},
          {"dividerColor", "4278190335"}, {"selectedTextColor", "4294901760"}},
         {"thickness", "indicatorPercentWidth", "indicatorHeight", "dividerPercentHeight", "dividerColor",
          "selectedTextColor"}},
        {"TextField", m,
         {{"showIcon", "False"}, {"canInput", "False"}, {"placeHolder", "Your+name+%26+town"},
          {"inputModel", "emPassword"}},
         {"showIcon", "canInput", "placeHolder", "inputModel", "textVAlign"}},
        {"PointyButton", m, {{"showMenu", "True"}, {"direction", "0"}}, {"showMenu", "direction"}},
        {"Top ActionBar", m, {{"showMenu", "False"}, {"showBack", "False"}, {"iconColor", "4278190335"}},
         {"showMenu", "showBack", "iconColor"}},
        {"TableView", m,
         {{"borderStyle", "False"}, {"itemHeight", "40"}, {"iconSize", "20"}, {"separatorColor", "4278190335"},
          {"showSeparator", "False"}, {"iconColor", "4294901760"}},
         {"borderStyle", "itemHeight", "iconSize", "separatorColor", "showSeparator", "iconColor"}},
    };
}
} // namespace

TEST_F(MobileKindFixture, KeysRoundTripAndDefaultsAreLeftOut)
{
    for (const TKindCase& c : MobileKeyCases())
        ExpectKeysRoundTrip(c, 48);
    // The place holder is written encoded and read back as typed.
    auto* field = Make<TWireTextField>("TextField");
    // The spaces and the ampersand are the point of this text: in the file a space becomes a plus
    // sign and the ampersand becomes %26.
    field->SetPlaceHolder(QStringLiteral("Your name & town"));
    TKindXml xml(field);
    EXPECT_STREQ(xml.Value("placeHolder"), "Your+name+%26+town");
    // A second, fresh field does the reading, so the text can come from the stored node alone and
    // not from what the first field was given.
    auto* back = Make<TWireTextField>("TextField");
    back->XMLToProperty(xml.Node);
    EXPECT_EQ(back->PlaceHolder(), QStringLiteral("Your name & town"));
}

// A refused value leaves the component at its default, and the writer leaves defaults out. So each
// case reads one value, writes the component again and expects the key to be missing.
TEST_F(MobileKindFixture, DamagedStoredValuesKeepTheirDefaults)
{
    // The cases cover numbers beyond their limits (150 for a progress that ends at 100, an item
    // height of 0), words where a number belongs, an unknown direction number and a colour given
    // by name. The last one, ktLetter, leaves no type to write either, unlike the unknown name
    // ktQwerty further down, which turns the keyboard to numbers.
    const struct {
        const char* Type;
        const char* Key;
        const char* Value;
    } damaged[] = {{"Slider", "progress", "150"},        {"Slider", "progress", "much"},
                   {"ScopeBar", "thickness", "99"},      {"Tabs", "indicatorHeight", "-4"},
                   {"Tabs", "dividerPercentHeight", "x"}, {"TableView", "itemHeight", "0"},
                   {"TableView", "iconSize", "5000"},     {"PointyButton", "direction", "7"},
                   {"Switch", "onColor", "blue"},        {"Keyboard", "keyboardType", "ktLetter"}};
    for (const auto& d : damaged) {
        SCOPED_TRACE(std::string(d.Type) + " " + d.Key + "=" + d.Value);
        TWireComponent* com = Page.Add(QString::fromLatin1(d.Type));
        TKindXml fixture;
        FillKindElement(fixture, {{d.Key, d.Value}}, 48);
        com->XMLToProperty(fixture.Node);
        TKindXml written(com);
        // Null means that the key was not written. The streamed value is evaluated just when the
        // check fails, and then it is not null.
        EXPECT_EQ(written.Value(d.Key), nullptr) << written.Value(d.Key);
    }
    // The file's own rules for names that are no value: the keyboard's direction reads as
    // lying, its type as numbers.
    auto* keyboard = Make<TWireKeyboard>("Keyboard");
    TKindXml odd;
    FillKindElement(odd, {{"direction", "Sideways"}, {"keyboardType", "ktQwerty"}}, 48);
    keyboard->XMLToProperty(odd.Node);
    EXPECT_EQ(keyboard->Direction(), TDirection::SmHori);
    EXPECT_EQ(keyboard->KeyboardType(), TWireKeyboard::ktNumber);
}

TEST_F(MobileKindFixture, StatusBarsContrastWithTheirColourAndStretchOnlyTheirBand)
{
    auto* ios = Make<TWireIosStatusBar>("StatusBar(IOS)");
    EXPECT_EQ(ios->Band(), (QPair<double, double>(105, 250)));
    EXPECT_EQ(Make<TWireAndroidStatusBar>("StatusBar(Android)")->Band(), (QPair<double, double>(1, 222)));
    // With the automatic colour on, the foreground is worked out from the bar's own colour: white
    // gives opaque black and black gives opaque white. Once it is switched off, the stored
    // foreground colour is used as it is, even red on black.
    ios->SetColor(0xFFFFFFFF);
    EXPECT_EQ(ios->UsedForegroundColor(), 0xFF000000u);
    ios->SetColor(0xFF000000);
    EXPECT_EQ(ios->UsedForegroundColor(), 0xFFFFFFFFu);
    ios->SetIsAutoTextColor(false);
    ios->SetForegroundColor(0xFFFF0000);
    EXPECT_EQ(ios->UsedForegroundColor(), 0xFFFF0000u);
    // White bar, automatic colour: the clock and the glyphs are black.
    ios->SetIsAutoTextColor(true);
    ios->SetColor(0xFFFFFFFF);
    ios->SetSize(QSizeF(400, 40));
    const QImage img = PaintKind(ios);
    // Looks at the middle of the bar, columns 150 to 249 and rows 10 to 29. The tolerance of 60
    // lets softened edges count as black, and more than 10 such pixels is enough to tell glyphs
    // from an empty bar.
    EXPECT_GT(CountPixels(img.copy(150, 10, 100, 20), qRgb(0, 0, 0), 60), 10);
    // Taller than the picture: the picture keeps its own height, centred.
    const int h = ios->Picture().height();
    // Reads the row just above the centred picture. With a picture 20 high, (40 - 20) / 2 - 1 is
    // row 9, which must still show the white bar; a picture stretched to the full height could put
    // ink there.
    EXPECT_EQ(img.pixel(300, int(std::trunc(40.0 - h) / 2) - 1), qRgb(255, 255, 255));
}

TEST_F(MobileKindFixture, KeyboardFollowsItsDirectionAndKeepsAUserSize)
{
    // An upright page, set before the keyboard is made, since the keyboard takes its width from
    // the page.
    Page.Root->SetSize(QSizeF(375, 667));
    auto* k = Make<TWireKeyboard>("Keyboard");
    EXPECT_EQ(k->Direction(), TDirection::SmVert);
    EXPECT_EQ(k->PictureName(), QStringLiteral("iphoneKeyboard_portrait_letter.png"));
    EXPECT_TRUE(k->ShowDefaultSize() || k->Size() == QSizeF(375, 240));
    TKeyboardEnum lying;
    lying.Direction = TDirection::SmHori;
    // Changing the direction swaps the picture and, as long as the default size is in use, the
    // size too. The letter type is kept, so just the "portrait" part of the picture name becomes
    // "landscape".
    k->SetKeyBoardDirection(&lying);
    EXPECT_EQ(k->PictureName(), QStringLiteral("iphoneKeyboard_landscape_letter.png"));
    EXPECT_EQ(k->Size(), QSizeF(375, 178)); // the catalogue size, then the page width
    // Resized by the user: a new type changes only the picture.
    k->SetSize(QSizeF(300, 200));
    EXPECT_FALSE(k->ShowDefaultSize());
    k->SetKeyboardType(TWireKeyboard::ktNumber);
    EXPECT_EQ(k->Size(), QSizeF(300, 200));
    EXPECT_EQ(k->PictureName(), QStringLiteral("iphoneKeyboard_landscape_symbol.png"));
    // Stored lying on an upright page, it stays lying when asked and written.
    auto* stored = Make<TWireKeyboard>("Keyboard");
    TKindXml xml;
    FillKindElement(xml, {{"direction", "SmHori"}}, 178);
    stored->XMLToProperty(xml.Node);
    // The getter is asked first and the component is written afterwards, so a getter that turned
    // the stored direction back to the page's own would show up in the written key as well.
    EXPECT_EQ(stored->KeyBoardDirection()->Direction, TDirection::SmHori);
    EXPECT_STREQ(TKindXml(stored).Value("direction"), "SmHori");
}

TEST_F(MobileKindFixture, SwitchAndSliderGeometry)
{
    auto* ios = Make<TWireIosSwitch>("SwitchIOS");
    ios->SetSize(QSizeF(60, 30));
    // The knob is as high as the switch less a margin of 1.5 on both sides: 30 - 3 = 27. Switched
    // on, it sits at the right end, at 60 - 27 - 1.5 = 31.5; switched off, its left edge is the
    // margin itself.
    EXPECT_EQ(ios->KnobRect(), QRectF(31.5, 1.5, 27, 27));
    ios->SetIsOpen(false);
    EXPECT_EQ(ios->KnobRect().left(), 1.5);
    auto* slider = Make<TWireSlider>("Slider");
    // The knob's centre travels over the slider's width less the knob: 240 - 26 = 214. At the
    // default progress of 30 that is 64.2, rounded to 64, plus half the knob. The centre therefore
    // runs from 13 at progress 0 to 227 at 100.
    EXPECT_EQ(slider->KnobCentre(), 77); // Round(214 x 0.3) + 13
    slider->SetColor(0xFF0000FF);
    TRange none = RangeOf(0, slider->Progress());
    slider->SetProgress(&none);
    QImage img = PaintKind(slider);
    // Rows 12 and 13 are the middle of the 26 high slider, where the line runs. At progress 0 the
    // knob's centre is at 13, so from column 20 on no part of the line may still have the slider's
    // colour.
    EXPECT_EQ(CountPixels(img.copy(20, 12, 200, 2), qRgb(0, 0, 255)), 0);
    EXPECT_GT(CountPixels(img.copy(30, 12, 200, 2), qRgb(0x66, 0x66, 0x66)), 100);
    TRange full = RangeOf(100, slider->Progress());
    slider->SetProgress(&full);
    img = PaintKind(slider);
    // At full progress the knob's centre is at 227, so the first 200 columns lie on the coloured
    // side and no grey may be left in them.
    EXPECT_EQ(CountPixels(img.copy(0, 12, 200, 2), qRgb(0x66, 0x66, 0x66)), 0);
    // The Android switch: "ON" on the right half in the "on" colour, "OFF" on the left.
    auto* android = Make<TWireAndroidSwitch>("Switch");
    img = PaintKind(android);
    // The switch is 78 wide, so column 60 is in the right half and column 10 in the left. Row 4 is
    // near the top edge, away from the words in the middle.
    EXPECT_EQ(img.pixel(60, 4), qRgb(0x41, 0xC7, 0xDB));
    EXPECT_EQ(img.pixel(10, 4), qRgb(0xDD, 0xDD, 0xDD));
    android->SetIsOpen(false);
    img = PaintKind(android);
    // Switched off, the halves change roles: the left one takes the "off" colour and the right one
    // goes back to the light grey of the idle half.
    EXPECT_EQ(img.pixel(10, 4), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(img.pixel(60, 4), qRgb(0xDD, 0xDD, 0xDD));
}

TEST_F(MobileKindFixture, SegmentedBarsLayTheirItemsOut)
{
    auto* scope = Make<TWireScopeBar>("ScopeBar");
    // The text is split at the commas and the pieces are not trimmed, so the second and third
    // items keep their leading space.
    EXPECT_EQ(scope->Items(), (QStringList{"Label1", " Label2", " Label3"}));
    EXPECT_EQ(scope->UsedRadius(), 24); // 100 % of half of 48
    // An empty text is not kept: the bar goes back to its sample text, so it has items to show
    // again.
    scope->SetText(QString());
    EXPECT_EQ(scope->Text(), QStringLiteral("Label1, Label2, Label3"));

    auto* tabs = Make<TWireAndroidTabs>("Tabs");
    // 340 wide with four items makes cells of 85, from which the divider and indicator columns
    // below are worked out. Changing this width means changing them all.
    tabs->SetSize(QSizeF(340, 48));
    tabs->SetBorderColor(0xFF00FF00);
    tabs->SetDividerColor(0xFFFF0000);
    tabs->SetSelectedColor(0xFF0000FF);
    const QImage img = PaintKind(tabs);
    // The saved picture is there to be looked at; no check depends on it.
    img.save(QStringLiteral("%1/mobile-tabs.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // Dividers at 84.5, 169.5 and 254.5 from 12.5 to 34.5 (the pixel columns 84, 169, 254).
    for (int x : {84, 169, 254}) {
        // Row 20 lies on the divider, while rows 11 and 35 lie just beyond its two ends, so both
        // its place and its length are checked.
        EXPECT_EQ(img.pixel(x, 20), qRgb(255, 0, 0)) << x;
        EXPECT_NE(img.pixel(x, 11), qRgb(255, 0, 0)) << x;
        EXPECT_NE(img.pixel(x, 35), qRgb(255, 0, 0)) << x;
    }
    // The indicator: 85 wide and 3 high at the selected cell's foot.
    EXPECT_EQ(img.pixel(2, 46), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(84, 46), qRgb(0, 0, 255));
    EXPECT_NE(img.pixel(86, 46), qRgb(0, 0, 255));
    EXPECT_NE(img.pixel(40, 44), qRgb(0, 0, 255));
    // The link area of the second item starts where its cell starts, at 85, but is 84 wide, one
    // less than the step from cell to cell.
    EXPECT_EQ(tabs->Links()->Item(1)->FArea.Coords(), QRectF(85, 0, 84, 48));

    auto* pop = Make<TWireControlPopOver>("Control PopOver");
    PaintKind(pop);
    // The count takes the three item texts without the commas between them: 6 + 10 + 5 = 21
    // characters.
    EXPECT_EQ(pop->CharacterCount(), QStringLiteral("Selectselect allpaste").size());
    pop->SetText(QString());
    EXPECT_EQ(pop->Items().size(), 3);
}

TEST_F(MobileKindFixture, TextFieldChecksNumbersAndShowsItsPlaceHolder)
{
    auto* f = Make<TWireTextField>("TextField");
    // Set before the texts, because the input model decides what SetText accepts.
    f->SetInputModel(TEditInputModel::emNumber);
    // A text that is no number is replaced as a whole by "123"; its good characters are not picked
    // out, so "12a" does not become "12". A minus sign is taken at the front and refused in the
    // middle. An empty text, an unfinished "0." and leading zeros are kept as typed, which lets a
    // number be entered step by step.
    const struct {
        const char* In;
        const char* Out;
    } numbers[] = {{"12a", "123"}, {"-0.5", "-0.5"}, {"10", "10"}, {"", ""}, {"0.", "0."}, {"1-2", "123"}, {"007", "007"}};
    for (const auto& n : numbers) {
        f->SetText(QString::fromLatin1(n.In));
        EXPECT_EQ(f->Text(), QString::fromLatin1(n.Out)) << n.In;
    }
    f->SetInputModel(TEditInputModel::emPassword);
    // Three blanks, not an empty text: the place holder must still appear, so a text of nothing
    // but blanks counts as empty for it.
    f->SetText(QStringLiteral("   "));
    f->SetPlaceHolder(QStringLiteral("Name"));
    f->SetSize(QSizeF(200, 36));
    QImage img = PaintKind(f);
    // The copied area stops at column 170, where the space for the icon begins, and at row 30,
    // above the bracket's line. So the grey that is counted comes from the place holder and not
    // from the icon or the bracket.
    EXPECT_GT(CountPixels(img.copy(0, 0, 170, 30), qRgb(0xAA, 0xAA, 0xAA), 40), 5);
    // Without the icon the bracket runs the whole width.
    f->SetShowIcon(false);
    img = PaintKind(f);
    EXPECT_EQ(img.pixel(199, 33), qRgb(0x66, 0x66, 0x66));
    f->SetShowIcon(true);
    img = PaintKind(f);
    // With the icon shown, the bracket of a 200 wide field gives up the last 30 columns: 169 is
    // its last one and 185 lies in the icon's space.
    EXPECT_EQ(img.pixel(169, 33), qRgb(0x66, 0x66, 0x66));
    EXPECT_NE(img.pixel(185, 33), qRgb(0x66, 0x66, 0x66));
}

TEST_F(MobileKindFixture, PointyButtonSizesItselfAndDrawsItsMenu)
{
    auto* b = Make<TWirePointyButton>("PointyButton");
    b->SetShowMenu(true);
    EXPECT_EQ(b->ShowMenuSize(), 8);
    b->SetIsAutoSize(true);
    PaintKind(b);
    // The expected width is measured with the button's own font after painting, so it holds
    // whatever font the machine supplies.
    const int padded = TextWidthWithPadding(b->CanvasFont(), b->Text());
    EXPECT_EQ(b->Width(), padded + 51);
    // Automatic sizing has to be off before the button is given 200 x 60, or painting would fit
    // the width to the text again and move the triangle.
    b->SetIsAutoSize(false);
    b->SetTextSize(48);
    b->SetShowMenu(true);
    EXPECT_EQ(b->ShowMenuSize(), 16);
    b->SetSize(QSizeF(200, 60));
    const QImage img = PaintKind(b);
    // The 16 x 16 triangle ends 10 from the right end.
    EXPECT_EQ(img.pixel(200 - 10 - 16 + 2, 30), qRgb(0, 0, 0));
}

TEST_F(MobileKindFixture, ActionBarsAndLetterStrip)
{
    auto* bar = Make<TWireTopActionBar>("Top ActionBar");
    // Checked with an assertion that ends the test, because the links are reached by index from
    // here on.
    ASSERT_EQ(bar->Links()->Count(), 2);
    EXPECT_EQ(bar->Links()->Item(0)->FTitle, QStringLiteral("Back"));
    EXPECT_EQ(bar->Links()->Item(1)->FTitle, QStringLiteral("Menu"));
    EXPECT_EQ(bar->Text(), QStringLiteral("Action Bar"));
    bar->SetSize(QSizeF(300, 30));
    PaintKind(bar);
    // The back link is a square as high as the bar, so a bar 30 high gives 30 x 30. The areas are
    // read after painting.
    EXPECT_EQ(bar->Links()->Item(0)->FArea.Coords().size(), QSizeF(30, 30));
    bar->SetShowBack(false);
    PaintKind(bar);
    // Hiding the back button empties the areas of its link and of its interactive entry, but the
    // link stays in the list, so "Menu" keeps index 1.
    EXPECT_TRUE(bar->Links()->Item(0)->FArea.Coords().isEmpty());
    EXPECT_EQ(bar->InteractiveEntries()->Item(0)->FArea.Coords(), QRectF());
    // Reading fills empty link titles.
    bar->Links()->Item(1)->FTitle.clear();
    // Written while the title is empty, so reading this node back cannot supply "Menu" by itself.
    TKindXml xml(bar);
    bar->XMLToProperty(xml.Node);
    EXPECT_EQ(bar->Links()->Item(1)->FTitle, QStringLiteral("Menu"));

    EXPECT_EQ(TWireLetterNavigation::LetterFontSize(475), 14);
    // Even a strip just 5 high gives a letter size of 1 and not 0.
    EXPECT_EQ(TWireLetterNavigation::LetterFontSize(5), 1);

    // The contextual bar drops select all below 120, cut below 80, paste below 40.
    auto* ctx = Make<TWireContextBar>("Contexual ActionBar");
    // On a white bar, whatever is not exactly white counts as ink below.
    ctx->SetColor(0xFFFFFFFF);
    const struct {
        int Width;
        bool Paste, Cut, All;
    } widths[] = {{130, true, true, true}, {100, true, true, false}, {60, true, false, false}, {30, false, false, false}};
    for (const auto& w : widths) {
        ctx->SetWidth(float(w.Width));
        // The minimum size is lowered before the size is set, so that no minimum keeps the bar
        // from getting as narrow as 30.
        ctx->SetMinSize(QSizeF(1, 1));
        ctx->SetSize(QSizeF(w.Width, 48));
        const QImage img = PaintKind(ctx);
        // Tells whether something is drawn in the 32 x 32 box that ends at the given column; its
        // top of 8 centres it in the height of 48. The boxes stand 40 apart, an icon and a gap of
        // 8. At a width of 100 the paste box starts at 60 and the cut box at 20, while the one for
        // select all would start at -20. A box that starts left of the bar counts as not drawn.
        auto inked = [&](double ARight) {
            const QRect box(int(ARight) - 32, 8, 32, 32);
            return box.left() >= 0 && CountPixels(img.copy(box), qRgb(255, 255, 255), 0) < 32 * 32;
        };
        EXPECT_EQ(inked(w.Width - 8), w.Paste) << w.Width;
        EXPECT_EQ(inked(w.Width - 48), w.Cut) << w.Width;
        EXPECT_EQ(inked(w.Width - 88), w.All) << w.Width;
    }
}

TEST_F(MobileKindFixture, TableViewMarkersRowsAndHotAreas)
{
    // A known marker is the last two characters of a line and is cut off without trimming, so
    // "Folder2 -P" keeps its trailing space and "Done-v" needs none before the marker. An unknown
    // ending such as "-x" stays part of the text.
    const struct {
        const char* Line;
        const char* Text;
        TWireTableView::TMarker Marker;
    } lines[] = {{"Folder2 -P", "Folder2 ", TWireTableView::MkDoc},
                 {"Folder1 ->", "Folder1 ", TWireTableView::MkGt},
                 {"Note -x", "Note -x", TWireTableView::MkNone},
                 {"Done-v", "Done", TWireTableView::MkCheck}};
    for (const auto& l : lines) {
        const auto [text, marker] = TWireTableView::SplitMarker(QString::fromLatin1(l.Line));
        EXPECT_EQ(text, QString::fromLatin1(l.Text)) << l.Line;
        EXPECT_EQ(marker, l.Marker) << l.Line;
    }
    auto* t = Make<TWireTableView>("TableView");
    EXPECT_EQ(t->Height(), 328);
    EXPECT_EQ(t->Items().size(), 9);
    // Line breaks and blanks alone count as no text, so the nine sample rows stay.
    t->SetText(QStringLiteral("  \r\n "));
    EXPECT_EQ(t->Items().size(), 9);
    t->SetSize(QSizeF(200, 100));
    PaintKind(t);
    // The rows are 36 high and start 1 below the top. In a height of 100 the third begins at 73
    // and is partly visible; the fourth would begin at 109, so from there on the hot areas must be
    // empty.
    EXPECT_FALSE(t->Links()->Item(2)->FArea.Coords().isEmpty());
    for (int i = 3; i < 9; ++i)
        EXPECT_TRUE(t->Links()->Item(i)->FArea.Coords().isEmpty()) << i;
    TRange rows = RangeOf(20, t->ItemHeight());
    t->SetItemHeight(&rows);
    // Lowering the row height pulls the icon size and its upper limit down to 20 with it, so an
    // icon cannot become taller than its row.
    EXPECT_EQ(t->IconSize()->Value(), 20);
    EXPECT_EQ(t->IconSize()->Max(), 20);
}

TEST(MobileKindsPage, EveryMobileKindPaintsOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    const QString blue = QStringLiteral("4278190335");
    // The controls stand at fixed places, given as left, top, width and height, and the checks
    // further down add offsets inside a control to its corner. Moving or resizing a control here
    // means changing its pixels there.
    QString page = QStringLiteral("<c>");
    page += KindPageControl("A", "StatusBar(IOS)", 10, 10, 340, 20, 0, "<color>" + blue + "</color>");
    page += KindPageControl("B", "StatusBar(Android)", 10, 40, 340, 20, 1, "");
    // 4292730333 is 0xFFDDDDDD, the light grey expected for the idle half of the switch, and the
    // same number colours the action bar below.
    page += KindPageControl("C", "Switch", 400, 10, 78, 24, 2, "<color>4292730333</color>");
    page += KindPageControl("D", "SwitchIOS", 500, 10, 48, 30, 3, "<isOpen>False</isOpen>");
    page += KindPageControl("E", "Slider", 10, 70, 240, 26, 4, "");
    page += KindPageControl("F", "Spinner", 10, 110, 200, 30, 5, "");
    page += KindPageControl("G", "Avatar(Mobile)", 300, 100, 48, 48, 6, "");
    page += KindPageControl("H", "ScopeBar", 10, 160, 300, 40, 7, "<selectedColor>" + blue + "</selectedColor>");
    page += KindPageControl("I", "Tabs", 10, 210, 340, 48, 8, "<selectedColor>" + blue + "</selectedColor>");
    page += KindPageControl("J", "Control PopOver", 10, 270, 340, 48, 9, "");
    // The text is stored empty on purpose, so that the place holder is drawn.
    page += KindPageControl("K", "TextField", 10, 330, 300, 36, 10, "<placeHolder>Name</placeHolder><text></text>");
    page += KindPageControl("L", "PointyButton", 350, 330, 100, 24, 11, "<color>" + blue + "</color>");
    page += KindPageControl("M", "Top ActionBar", 10, 380, 340, 48, 12, "<color>4292730333</color>");
    page += KindPageControl("N", "Contexual ActionBar", 10, 440, 340, 48, 13, "");
    page += KindPageControl("O", "LetterNavigation", 1000, 10, 16, 475, 14, "<color>4284900966</color>");
    page += KindPageControl("P", "TableView", 400, 60, 200, 200, 15, "<selectedIndex>0</selectedIndex><selectedColor>" + blue + "</selectedColor>");
    page += KindPageControl("Q", "NavigationBar", 10, 500, 340, 48, 16, "");
    page += KindPageControl("R", "Keyboard", 400, 500, 342, 240, 17, "");
    page += KindPageControl("S", "QuickContact", 650, 10, 150, 230, 18, "");
    page += KindPageControl("T", "TimePicker", 820, 10, 150, 140, 19, "");
    page += KindPageControl("U", "TimePicker2", 820, 300, 150, 190, 20, "");
    page += QStringLiteral("</c>");
    const QRgb white = qRgb(255, 255, 255), grey = qRgb(0x66, 0x66, 0x66), on = qRgb(0x41, 0xC7, 0xDB);
    for (const TKindTestPlatform& pf : KindTestPlatforms) {
        SCOPED_TRACE(pf.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, pf.Platform, QSize(1040, 760), true, failure);
        // Without a painted page the pixel checks make no sense, so a failure ends the test here
        // and the remaining platforms are not tried.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/mobilekinds-page-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(pf.Name)));
        auto some = [&](const QRect& ARect, QRgb AColor, int ATolerance = 0) {
            return CountPixels(img.copy(ARect), AColor, ATolerance);
        };
        // Status bars: the blue one and the black one, each with its glyphs.
        EXPECT_GT(some(QRect(10, 10, 340, 20), qRgb(0, 0, 255)), 340 * 5);
        // Black must cover more than a quarter of the 340 x 20 bar, and the next check wants less
        // than the full area, which shows that the glyphs are drawn on top of it.
        EXPECT_GT(some(QRect(10, 40, 340, 20), qRgb(0, 0, 0)), 340 * 5);
        EXPECT_LT(some(QRect(10, 40, 340, 20), qRgb(0, 0, 0)), 340 * 20);
        // Android switch on, iOS switch off.
        EXPECT_EQ(img.pixel(460, 14), on);
        EXPECT_EQ(img.pixel(410, 14), qRgb(0xDD, 0xDD, 0xDD));
        EXPECT_EQ(img.pixel(540, 25), qRgb(0xDD, 0xDD, 0xDD));
        EXPECT_EQ(img.pixel(508, 25), white); // the knob on the left
        // Slider at 30 %: coloured line up to the knob at 10 + 77, grey after it.
        EXPECT_TRUE(NearbyColor(img, QPoint(40, 83), on));
        EXPECT_EQ(img.pixel(200, 83), grey);
        EXPECT_EQ(img.pixel(10 + 77, 83), on);
        // Spinner underline and corner triangle.
        EXPECT_EQ(img.pixel(100, 139), grey);
        EXPECT_EQ(img.pixel(207, 137), grey);
        // Contact: grey frame, blue corner.
        EXPECT_EQ(img.pixel(300, 120), grey);
        EXPECT_TRUE(NearbyColor(img, QPoint(345, 145), on));
        // Scope bar: the first item selected in blue.
        EXPECT_EQ(img.pixel(40, 165), qRgb(0, 0, 255));
        // Tabs: the indicator under the first cell, a divider after it.
        EXPECT_EQ(img.pixel(50, 256), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(10 + 84, 230), grey);
        // Pop-over: pictures drawn across the strip.
        EXPECT_LT(some(QRect(10, 270, 340, 40), white), 340 * 40);
        // Text field: the bracket and the grey place holder.
        EXPECT_EQ(img.pixel(10, 363), grey);
        EXPECT_GT(some(QRect(10, 330, 250, 30), qRgb(0xAA, 0xAA, 0xAA), 40), 5);
        // Pointy button filled blue.
        EXPECT_EQ(img.pixel(356, 336), qRgb(0, 0, 255));
        // Action bar: grey bar with the chevron.
        EXPECT_EQ(img.pixel(200, 384), qRgb(0xDD, 0xDD, 0xDD));
        EXPECT_GT(some(QRect(20, 392, 24, 24), qRgb(0, 0, 0), 80), 10);
        // Contextual bar: the separator after the check mark.
        EXPECT_EQ(img.pixel(10 + 8 + 32 + 8, 464), grey);
        // Letter strip: grey letters.
        EXPECT_GT(some(QRect(1000, 10, 16, 475), grey, 60), 100);
        // Table view: the first row selected, a separator under it.
        EXPECT_EQ(img.pixel(500, 62), qRgb(0, 0, 255));
        // The table's top is at 60, its rows start 1 below that and are 36 high, so the separators
        // lie at 97 and 133.
        EXPECT_TRUE(NearbyColor(img, QPoint(420, 60 + 1 + 72), grey, 1, 0));
        EXPECT_TRUE(NearbyColor(img, QPoint(420, 60 + 1 + 36), grey, 1, 0));
        // Navigation bar, keyboard and the picture kinds show their pictures.
        EXPECT_LT(some(QRect(10, 500, 340, 48), white), 340 * 48);
        EXPECT_LT(some(QRect(400, 500, 640, 240), white), 640 * 240);
        for (const QRect& r : {QRect(650, 10, 150, 230), QRect(820, 10, 150, 140), QRect(820, 300, 150, 190)})
            EXPECT_LT(some(r, white), r.width() * r.height());
    }
}

TEST(MobileKindsPreview, SwitchesToggleAndFireWithRealPresses)
{
    EnsureKindEnvironment();
    // Declared before the page, so it is destroyed after it and the starter stays valid as long as
    // the page can start interactions.
    StartedSwitchEvents started;
    KindPreviewPage page(TWirePlatform::WtMobile);
    auto* target = page.Add(QStringLiteral("Label"));
    // Moved far from both switches, so that no press below lands on it.
    target->SetPoisition(600, 600);
    auto* android = qobject_cast<TWireAndroidSwitch*>(page.Add(QStringLiteral("Switch")));
    auto* ios = qobject_cast<TWireIosSwitch*>(page.Add(QStringLiteral("SwitchIOS")));
    ASSERT_TRUE(android && ios);
    android->SetPoisition(10, 10);
    ios->SetPoisition(10, 100);
    // Both switches get a command for both events; a toggle in either direction then has something
    // to start and shows up in the record.
    for (TWireComponent* s : {static_cast<TWireComponent*>(android), static_cast<TWireComponent*>(ios)})
        for (const char* event : {"atSwitchOn", "atSwitchOff"})
            s->AddInteractiveCmd(s->InteractiveEntries()->Item(0), QString::fromLatin1(event), target,
                                 QStringLiteral("Hide"), true);
    // The events a switch offers: on and off, which an interaction must name, and load.
    std::vector<std::unique_ptr<TEventReco>> events;
    android->QueryInteractiveEventsSupported(events, nullptr);
    QStringList offered;
    // The exclamation mark stands for IsMust, so one list comparison checks the names, their order
    // and which of them are required.
    for (const auto& e : events)
        offered << e->EventType + (e->IsMust ? QStringLiteral("!") : QString());
    EXPECT_EQ(offered, (QStringList{"atSwitchOn!", "atSwitchOff!", "atLoad"}));

    page.StartPreview();
    page.ClickAt(QPointF(50, 22));
    EXPECT_FALSE(android->IsOpen());
    // Two quick presses at the same place would be taken as a double click, so the test waits
    // longer than Qt's usual interval.
    QTest::qWait(500); // no double click
    page.ClickAt(QPointF(50, 22));
    EXPECT_TRUE(android->IsOpen());
    page.ClickAt(QPointF(30, 115));
    EXPECT_FALSE(ios->IsOpen());
    EXPECT_EQ(started.Events, (QStringList{"atSwitchOff", "atSwitchOn", "atSwitchOff"}));
    const QImage img = PaintKind(android);
    EXPECT_EQ(img.pixel(60, 4), qRgb(0x41, 0xC7, 0xDB));
    // Outside the preview a press does not toggle.
    for (TWireComponent* c : page.Root->Items())
        c->SetIsPreview(false);
    page.Preview = false;
    QTest::qWait(500);
    page.ClickAt(QPointF(30, 115));
    EXPECT_FALSE(ios->IsOpen());
}

TEST(MobileKindsPreview, TheSliderFollowsARealDragBeyondItsEnds)
{
    EnsureKindEnvironment();
    RootUI(); // the manager whose flag stops the preview scrolling during a drag
    KindPreviewPage page(TWirePlatform::WtMobile);
    auto* slider = qobject_cast<TWireSlider*>(page.Add(QStringLiteral("Slider")));
    ASSERT_NE(slider, nullptr);
    slider->SetPoisition(100, 100);
    page.StartPreview();
    QWidget* port = page.View.viewport();
    // Simulated mouse events take viewport coordinates, while the slider's place is known in scene
    // coordinates, so the points are converted here.
    auto at = [&](double x, double y) { return page.View.mapFromScene(QPointF(x, y)); };
    // A press at x 5 (left of half the knob) gives 0.
    MovePointer(port, at(105, 113));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(105, 113));
    EXPECT_EQ(slider->Progress()->Value(), 0);
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_TRUE(TRootUI::Manager()->StopScrollWhenDrag);
    // Dragged to the middle, then beyond the right end and below the slider.
    QTest::mouseMove(port, at(100 + 120, 113));
    // The pointer's column in the slider is divided by the knob's travel of 214 without taking off
    // half the knob, so the middle of the slider gives 56.07 and not 50. The tolerance covers the
    // float value.
    EXPECT_NEAR(slider->Progress()->Value(), 120.0 / 214 * 100, 0.01);
    QTest::mouseMove(port, at(100 + 400, 200));
    // 400 / 214 is far above 1 and is held at 100. The point is also below the slider's bottom
    // edge at 126, so the drag goes on although the pointer has left the component.
    EXPECT_EQ(slider->Progress()->Value(), 100);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(100 + 400, 200));
    // The release happens outside the slider as well, and must still end the drag and let the
    // preview scroll again.
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_FALSE(TRootUI::Manager()->StopScrollWhenDrag);
    // After the release a move changes nothing; a press at 230 of 240 gives 100.
    QTest::mouseMove(port, at(150, 113));
    // Had the drag still been on, column 50 would have given about 23.
    EXPECT_EQ(slider->Progress()->Value(), 100);
    // Put back to 10 so that the next press has a change to show; at 100 the check would pass
    // without it. The press at 230 gives 230 / 214, about 107 %, which is held at 100.
    TRange low(10, 0, 100, 10);
    slider->SetProgress(&low);
    QTest::qWait(500);
    MovePointer(port, at(330, 113));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at(330, 113));
    EXPECT_EQ(slider->Progress()->Value(), 100);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at(330, 113));
}

TEST_F(MobileKindFixture, NewBarsDockToThePageEdgesOnMobilePagesOnly)
{
    Page.Root->SetSize(QSizeF(375, 667));
    // Creates through CreateNewCom with the point (50, 60), unlike the other tests, which use
    // Page.Add. That point is away from the edges, so a component found at an edge has been docked
    // there.
    auto create = [](KindPageLayer& APage, const char* AType) {
        return APage.Root->CreateNewCom(QString::fromLatin1(AType), QPointF(50, 60), QString());
    };
    // The bars are created on the same page one after another, and each goes to the top left
    // corner even though an earlier bar is already there.
    for (const char* top : {"StatusBar(IOS)", "StatusBar(Android)", "Top ActionBar", "Contexual ActionBar"}) {
        TWireComponent* c = create(Page, top);
        ASSERT_NE(c, nullptr) << top;
        EXPECT_EQ(c->pos(), QPointF(0, 0)) << top;
        EXPECT_EQ(c->Width(), 375) << top;
    }
    auto* keyboard = qobject_cast<TWireKeyboard*>(create(Page, "Keyboard"));
    ASSERT_NE(keyboard, nullptr);
    // The height keeps the proportions of 342 x 240 at the page width: 375 x 240 / 342 = 263.16,
    // rounded to 263, which puts the top at 667 - 263 = 404.
    EXPECT_EQ(keyboard->Size(), QSizeF(375, std::nearbyint(375.0 * 240 / 342)));
    EXPECT_EQ(keyboard->pos(), QPointF(0, 667 - keyboard->Height()));
    auto* nav = qobject_cast<TWireNavigationBar*>(create(Page, "NavigationBar"));
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->Height(), nav->CalRatioHeightBySpecifiedWidth(375));
    EXPECT_EQ(nav->pos(), QPointF(0, 667 - nav->Height()));
    TWireComponent* strip = create(Page, "LetterNavigation");
    EXPECT_EQ(strip->pos(), QPointF(375 - strip->Width(), 0));
    // The strip docks to the right edge and is stretched to the page height, in place of the 475
    // it has when added directly.
    EXPECT_EQ(strip->Height(), 667);
    // Inside a group, and on other pages, they stay where they were put.
    KindPageLayer web(TWirePlatform::WtWeb);
    EXPECT_EQ(create(web, "StatusBar(IOS)")->pos(), QPointF(50, 60));
    EXPECT_EQ(create(web, "Keyboard")->pos(), QPointF(50, 60));
}

// The preview window that routes hovering to components is not built yet: the pointer's
// entering and moves come here as the canvas's overlay hands them on.
TEST(MobileKindsPreview, TheScopeBarShowsTheItemUnderThePointer)
{
    EnsureKindEnvironment();
    KindPreviewPage page(TWirePlatform::WtMobile);
    auto* scope = qobject_cast<TWireScopeBar*>(page.Add(QStringLiteral("ScopeBar")));
    ASSERT_NE(scope, nullptr);
    scope->SetSize(QSizeF(300, 40));
    scope->SetColor(0xFFFFFFFF);
    scope->SetHoveredColor(0xFFFF0000);
    page.StartPreview();
    scope->DoMouseEnter();
    // At 300 wide the three items are 100 each, so column 150 is in the middle one.
    scope->MouseMove({}, 150, 20);
    EXPECT_EQ(PaintKind(scope).pixel(150, 10), qRgb(255, 255, 255)); // hover off: nothing
    // No new move is sent after this: the item under the pointer was already noted while hovering
    // was off, and switching it on is enough to show it.
    scope->SetShowHover(true);
    QImage img = PaintKind(scope);
    EXPECT_EQ(img.pixel(130, 10), qRgb(255, 0, 0)); // the middle item under the pointer
    EXPECT_NE(img.pixel(250, 10), qRgb(255, 0, 0)); // the last one not
    scope->MouseMove({}, 250, 20);
    img = PaintKind(scope);
    EXPECT_NE(img.pixel(130, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(250, 10), qRgb(255, 0, 0));
    scope->DoMouseLeave();
    // Leaving must clear the noted item, or the last one would stay red without a pointer over it.
    EXPECT_NE(PaintKind(scope).pixel(250, 10), qRgb(255, 0, 0));
}

TEST_F(MobileKindFixture, InspectorRowsFollowTheSwitchesThatRuleThem)
{
    auto* bar = Make<TWireIosStatusBar>("StatusBar(IOS)");
    // Cleared before each step, so that a call found afterwards comes from that step and not from
    // creating the component.
    Page.Editor.Calls.clear();
    bar->SetPropInitiaToInspector();
    // The automatic colour is on by default, so the row of the foreground colour starts disabled.
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:ForegroundColor=0")));
    Page.Editor.Calls.clear();
    bar->SetIsAutoTextColor(false);
    // The row is enabled by the setter itself, without filling the inspector again.
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:ForegroundColor=1")));
    // A number field tells the inspector that its text changed when it replaced it.
    auto* field = Make<TWireTextField>("TextField");
    field->SetInputModel(TEditInputModel::emNumber);
    Page.Editor.Calls.clear();
    field->SetText(QStringLiteral("x1"));
    // The inspector still shows the typed "x1", so it has to be told that the field now holds
    // another text.
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:Text")));
    EXPECT_EQ(field->Text(), QStringLiteral("123"));
}
