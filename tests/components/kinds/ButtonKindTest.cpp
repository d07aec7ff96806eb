// The push button, the single radio button and the radio button group: construction,
// drawing, sizing, item layout and their behaviour in the preview.
#include "InputKindsTestSupport.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/kinds/UWireButtons.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {
// Adds a range maker to the shared kind fixture. The tests create components with AddKind, change
// them through their setters and draw them with PaintKind before they check sizes, item rectangles
// or pixels, because text-dependent geometry is checked in its state after a drawing. Keep that
// order when adding a test: setters, then a paint, then the checks.
class ButtonKindFixture : public KindFixture {
protected:
    // The first argument is what Value() gives back later, so ButtonRange(3) stands for a
    // thickness of 3.
    static TRange ButtonRange(float AValue) { return TRange(AValue, 0, 1000, 1); }
};

TEST_F(ButtonKindFixture, CreatedWithTheSizeAndLookOfItsPlatform)
{
    // Web and desktop differ only in the radio button's height, 19 against 16, while mobile and
    // pad share all their numbers.
    const struct {
        TWirePlatform Platform;
        QSizeF Button;
        float Radius;
        float RadioHeight;
        float Glyph;
    } cases[] = {
        {TWirePlatform::WtWeb, {70, 28}, 4, 19, 13},
        {TWirePlatform::WtDesktop, {70, 28}, 4, 16, 13},
        {TWirePlatform::WtMobile, {120, 48}, 6, 36, 15},
        {TWirePlatform::WtPad, {120, 48}, 6, 36, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Platform));
        // A new page per row, so that the components take their starting values from that row's
        // platform.
        KindPageLayer page(c.Platform);
        auto* button = AddKind<TWireButton>("Button", &page);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Size(), c.Button);
        EXPECT_EQ(button->Radius()->Value(), c.Radius);
        EXPECT_EQ(button->Text(), QStringLiteral("OK"));
        EXPECT_EQ(button->GetTextHAlign(), THoriAlign::HaCenter);
        EXPECT_EQ(button->GetTextVAlign(), TVertAlign::VaMiddle);
        EXPECT_EQ(button->BorderColor(), 0xFF666666u);
        EXPECT_EQ(button->Thickness()->Value(), 1);

        auto* radio = AddKind<TWireRadioButton>("RadioButton", &page);
        EXPECT_EQ(radio->Width(), 120);
        // A lower bound, not an exact height: a radio button is at least as tall as its text, so
        // the result depends on the font in use.
        EXPECT_GE(radio->Height(), c.RadioHeight);
        EXPECT_EQ(radio->GlyphSize()->Value(), c.Glyph);
        EXPECT_EQ(radio->CheckBoxStatus(), TWireComStatus::WfSelected);
        EXPECT_EQ(radio->TextDirection(), TWireTextDirection::tdRight);
        // Compared with the component's own display name instead of a literal, so the check holds
        // whatever language the name is in.
        EXPECT_EQ(radio->Text(), radio->GetModelDisplayName());
        EXPECT_TRUE(radio->IsForceHitTestInPreview());

        auto* group = AddKind<TWireRadioButtonGroup>("RadioButtonGroup", &page);
        EXPECT_EQ(group->Width(), 120);
        EXPECT_EQ(group->Items(), (QStringList{"RadioButton1", "RadioButton2", "RadioButton3"}));
        EXPECT_EQ(group->GlyphSize()->Value(), c.Glyph);
        EXPECT_EQ(group->SizeModes(), TComSizeModes(TDirection::SmHori));
        // Three items in one column leave two gaps of 10 between them: an item height of 19, for
        // example, gives 3 * 19 + 20 = 77.
        EXPECT_EQ(group->Height(), 3 * group->ItemHeight()->Value() + 2 * 10);
    }
}

TEST_F(ButtonKindFixture, EmptyTextsFollowEachKindsRule)
{
    auto* button = AddKind<TWireButton>("Button");
    button->SetText(QString());
    EXPECT_EQ(button->Text(), QString()); // emptied later: stays empty
    auto* radio = AddKind<TWireRadioButton>("RadioButton");
    radio->SetText(QString());
    EXPECT_EQ(radio->Text(), QString());
    auto* group = AddKind<TWireRadioButtonGroup>("RadioButtonGroup");
    // A line break separates the items, and the links must follow the item count: two lines give
    // two items and two links.
    group->SetText(QStringLiteral("Yes\r\nNo"));
    EXPECT_EQ(group->Items().size(), 2);
    EXPECT_EQ(group->Links()->Count(), 2);
    // Unlike the two buttons above, an emptied group goes back to its three default items. Links
    // and interactive entries have to be rebuilt with them, or they would stay at the count of the
    // two-item text.
    group->SetText(QString());
    EXPECT_EQ(group->Items(), (QStringList{"RadioButton1", "RadioButton2", "RadioButton3"}));
    EXPECT_EQ(group->Links()->Count(), 3);
    EXPECT_EQ(group->InteractiveEntries()->Count(), 3);
}

TEST_F(ButtonKindFixture, ButtonFillBorderAndTextColourByStatus)
{
    auto* button = AddKind<TWireButton>("Button");
    // The size fixes the probes below: in 200 x 60 the last column is 199 and the last row 59.
    button->SetSize(QSizeF(200, 60));
    TRange zero = ButtonRange(0);
    // With a radius the corner pixels would not be plain border colour, and the corner checks
    // below would fail.
    button->SetRadius(&zero);
    button->SetColor(0xFFEEEEEEu);
    button->SetBorderColor(0xFF0000FFu);
    // Large letters with straight stems, so that the text colour shows unblended.
    button->SetTextSize(40);
    button->SetText(QStringLiteral("HH"));

    // Normal and focused look the same; selected changes the fill only.
    button->SetButtonStatus(TButtonStatus::BsNormal);
    const QImage normal = PaintKind(button);
    button->SetButtonStatus(TButtonStatus::BsFocused);
    // Compares the whole pictures, so a focus mark anywhere on the button would fail here.
    EXPECT_EQ(PaintKind(button), normal);
    button->SetButtonStatus(TButtonStatus::BsSelected);
    const QImage selected = PaintKind(button);
    selected.save(QStringLiteral("%1/button-selected.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    // Column 5 lies inside the border and left of the centred letters, so it shows the fill alone.
    EXPECT_EQ(normal.pixel(5, 30), 0xFFEEEEEEu);
    EXPECT_EQ(selected.pixel(5, 30), 0xFF41C7DBu);
    // A crisp 1-pixel border on the outermost pixels.
    EXPECT_EQ(normal.pixel(0, 30), 0xFF0000FFu);
    EXPECT_EQ(normal.pixel(199, 30), 0xFF0000FFu);
    EXPECT_EQ(normal.pixel(100, 59), 0xFF0000FFu);
    EXPECT_EQ(normal.pixel(1, 30), 0xFFEEEEEEu);
    // Square corners without radius.
    EXPECT_EQ(normal.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(normal.pixel(199, 59), 0xFF0000FFu);
    // Thickness 3: three border pixels, then the fill.
    TRange three = ButtonRange(3);
    button->SetThickness(&three);
    const QImage thick = PaintKind(button);
    for (int x : {0, 1, 2})
        EXPECT_EQ(thick.pixel(x, 30), 0xFF0000FFu) << x;
    // The button is still selected here, so the selection colour follows the border, not the
    // button's own 0xFFEEEEEE.
    EXPECT_EQ(thick.pixel(3, 30), 0xFF41C7DBu);

    // Automatic text colour: black on light, white on dark fills, judged by the colour
    // itself even while selected; the text colour row is disabled meanwhile.
    button->SetButtonStatus(TButtonStatus::BsNormal);
    // Red is the button's own text colour. It may show only in the row without automatic colour;
    // the other two must replace it with white or black.
    button->SetTextColor(0xFFFF0000u);
    const struct {
        bool Auto;
        TAlphaColor Fill;
        TAlphaColor Text;
    } cases[] = {{false, 0xFF333333u, 0xFFFF0000u}, {true, 0xFF333333u, 0xFFFFFFFFu}, {true, 0xFFEEEEEEu, 0xFF000000u}};
    for (const auto& c : cases) {
        // Cleared in each round, so that the enable call found below comes from this round's
        // setters. In the third row the automatic colour is already on, and the call is still
        // expected again.
        Page.Editor.Calls.clear();
        button->SetIsAutoTextColor(c.Auto);
        button->SetColor(c.Fill);
        EXPECT_EQ(button->UsedTextColor(), c.Text);
        EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("enable:TextColor=%1").arg(c.Auto ? 0 : 1)));
        const QImage img = PaintKind(button);
        // A count instead of one probe, because the exact place of the letters depends on the
        // font. The border is blue, so it cannot be mistaken for any of the three text colours.
        EXPECT_GT(CountPixels(img, c.Text, 2), 20) << std::hex << c.Text;
    }
}

TEST_F(ButtonKindFixture, ButtonAutoSizeCountsTheBorderAndKeepsItsCentre)
{
    auto* button = AddKind<TWireButton>("Button");
    button->SetText(QStringLiteral("Continue"));
    button->SetPoisition(300, 100);
    button->SetIsAutoSize(true);
    PaintKind(button);
    const QFont font = button->CanvasFont();
    const float w = float(TextWidthWithPadding(font, QStringLiteral("Continue")));
    const float h = float(std::ceil(QFontMetricsF(font).height()));
    // The 2 is the border of 1 on both sides; 12 and 7 are the fixed room around the text. A text
    // measured 60 wide would give a button 74 wide.
    EXPECT_EQ(button->Size(), QSizeF(w + 12 + 2, h + 7 + 2));
    TRange three = ButtonRange(3);
    button->SetThickness(&three);
    PaintKind(button);
    const QSizeF withBorder = button->Size();
    // Taken while the border of 3 still counts, to compare with the centre after the button has
    // shrunk.
    const float centreX = button->X() + button->Width() / 2;
    button->SetBorderVisible(false);
    PaintKind(button);
    // A hidden border takes no room, whatever its thickness: 3 on both sides makes 6 less in width
    // and height.
    EXPECT_EQ(withBorder.width() - button->Width(), 6);
    EXPECT_EQ(withBorder.height() - button->Height(), 6);
    // Being 6 narrower, the button has to move right by 3 to keep its centre; the half pixel
    // leaves room for rounding.
    EXPECT_NEAR(button->X() + button->Width() / 2, centreX, 0.5);
    // While the text decides the size, no direction is left for resizing by hand.
    EXPECT_EQ(button->SizeModes(), TComSizeModes());
    // Resizing re-validates the radius.
    button->SetIsAutoSize(false);
    TRange big = ButtonRange(40);
    button->SetRadius(&big);
    button->SetSize(QSizeF(60, 10));
    // Half of the shorter side is the limit: with a height of 10, the radius of 40 asked for ends
    // as 5.
    EXPECT_EQ(button->Radius()->Value(), 5);
}

TEST_F(ButtonKindFixture, RadioButtonDrawsItsGlyphAndGrowsToItsText)
{
    auto* radio = AddKind<TWireRadioButton>("RadioButton");
    // The border colour also paints the dot, so blue at the glyph's centre means checked.
    radio->SetBorderColor(0xFF0000FFu);
    radio->SetText(QStringLiteral("Option"));
    TRange size(20, 6, 1000, 1);
    radio->SetGlyphSize(&size);
    radio->SetSize(QSizeF(150, 30));
    // The centre of the glyph: the dot when checked, white otherwise; faded to 40 % when
    // disabled (blue over the white circle).
    const struct {
        TWireComStatus Status;
        // The faded value is 40 % blue over white: red and green become 255 * 0.6 = 153, and blue
        // stays 255.
        QRgb Centre;
    } cases[] = {{TWireComStatus::WfSelected, qRgb(0, 0, 255)},
                 {TWireComStatus::WfEnabled, qRgb(255, 255, 255)},
                 {TWireComStatus::WfSelectedAndDisabled, qRgb(153, 153, 255)},
                 {TWireComStatus::WfDisabled, qRgb(255, 255, 255)}};
    for (const auto& c : cases) {
        radio->SetCheckBoxStatus(c.Status);
        // The four pixels around the centre of the 20 x 20 glyph are checked together: columns 9
        // and 10, rows 14 and 15.
        const QImage img = PaintKind(radio);
        // Glyph square 20 x 20 at the left, vertically centred: rows 5 to 24.
        EXPECT_EQ(CountPixels(img.copy(9, 14, 2, 2), c.Centre, 2), 4) << int(c.Status);
    }
    // The outline is faded too.
    EXPECT_EQ(CountPixels(PaintKind(radio), 0xFF0000FFu, 2), 0);
    // Text on the left puts the glyph at the right end.
    radio->SetCheckBoxStatus(TWireComStatus::WfSelected);
    radio->SetTextDirection(TWireTextDirection::tdLeft);
    const QImage left = PaintKind(radio);
    // The glyph now covers columns 130 to 149 of the 150, which puts its centre at 140.
    EXPECT_EQ(left.pixel(140, 15), 0xFF0000FFu);
    EXPECT_NE(left.pixel(10, 15), 0xFF0000FFu);
    // The rectangle ends at the right edge, 70 + 80 = 150, and leaves out the unused left part.
    EXPECT_EQ(radio->GetPaintRect(), QRectF(70, 0, 80, 30));

    // Grows to a longer text and a larger glyph, never shrinks.
    radio->SetSize(QSizeF(30, 10));
    radio->SetText(QStringLiteral("A much longer option"));
    PaintKind(radio);
    const QFontMetricsF fm(radio->CanvasFont());
    // The text width is rounded up before the glyph's 20 and the gap of 5 are added: 131.2 would
    // give 132 + 25 = 157.
    EXPECT_EQ(radio->Width(), float(std::ceil(fm.horizontalAdvance(radio->Text()))) + 20 + 5);
    EXPECT_EQ(radio->Height(), std::max(20.f, float(std::ceil(fm.height()))));
    radio->SetText(QStringLiteral("x"));
    PaintKind(radio);
    // One letter would need far less than 100, so the width must still be the one the long text
    // asked for.
    EXPECT_GT(radio->Width(), 100);
}

TEST_F(ButtonKindFixture, GroupLaysItsItemsOutInRowsAndColumns)
{
    auto* group = AddKind<TWireRadioButtonGroup>("RadioButtonGroup");
    // Two items carry old check markers, so that the width check further down shows they do not
    // count in the measured text.
    group->SetText(QStringLiteral("(o)Apple\r\n-( )Pear-\r\nPlum\r\nFig\r\nKiwi"));
    TRange one(1, 1, 1000, 1);
    group->SetColumnCount(&one);
    PaintKind(group);
    // An assertion that ends the test, since the rectangles are read by index later on.
    ASSERT_EQ(group->ItemRects().size(), 5);
    for (const QRectF& r : group->ItemRects())
        EXPECT_EQ(r.width(), group->Width());
    const float ih = group->ItemHeight()->Value();
    EXPECT_EQ(group->Height(), 5 * ih + 4 * 10);

    TRange two(2, 1, 1000, 1);
    group->SetColumnCount(&two);
    PaintKind(group);
    // Items fill row by row: five in two columns make rows of 2, 2 and 1.
    EXPECT_EQ(group->GridData().RowCount(), 3);
    EXPECT_EQ(group->GridData().GetRow(2)->size(), 1);
    EXPECT_EQ(group->Height(), 3 * ih + 2 * 10);
    const QList<QRectF> rects = group->ItemRects();
    ASSERT_EQ(rects.size(), 5);
    // Column widths: glyph + 5 + the widest padded item text of the column, markers stripped.
    const QFont font = group->CanvasFont();
    const float glyph = group->GlyphSize()->Value();
    // Column 0 holds items 0, 2 and 4, and the widest of them sets the width for the whole column.
    const float col0 = glyph + 5 + std::max({TextWidthWithPadding(font, "Apple"), TextWidthWithPadding(font, "Plum"),
                                             TextWidthWithPadding(font, "Kiwi")});
    EXPECT_EQ(rects[0], QRectF(0, 0, col0, ih));
    EXPECT_EQ(rects[1].left(), col0 + 10);
    EXPECT_EQ(rects[2], QRectF(0, ih + 10, col0, ih));
    // The fifth item stands in the third row, below two item heights and two gaps: 58 for an item
    // height of 19.
    EXPECT_EQ(rects[4].top(), 2 * (ih + 10));
    // The links' hot areas are the item rectangles.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(group->Links()->Item(i)->FArea.Coords(), rects[i]) << i;

    // Glyph size above the item height raises it; lowering the size leaves it.
    Page.Editor.Calls.clear();
    TRange big(40, 6, 1000, 1);
    group->SetGlyphSize(&big);
    // An item must have room for its glyph, so the height is pulled up to 40, and the editor is
    // told so that its row for the height shows the new value.
    EXPECT_EQ(group->ItemHeight()->Value(), 40);
    EXPECT_TRUE(Page.Editor.Calls.contains(QStringLiteral("changed:ItemHeight")));
    TRange small(10, 6, 1000, 1);
    group->SetGlyphSize(&small);
    EXPECT_EQ(group->ItemHeight()->Value(), 40);

    // Link drag buttons: not to the right unless one column, not above unless one row.
    const struct {
        int Columns;
        bool Right, Top;
    } rules[] = {{1, false, true}, {2, true, true}, {5, true, false}};
    for (const auto& r : rules) {
        TRange c(float(r.Columns), 1, 1000, 1);
        // With five items, 5 columns make a single row, the case in which the answer for the top
        // turns around.
        group->SetColumnCount(&c);
        EXPECT_EQ(group->IsInvalidDragButtonOverRight(), r.Right) << r.Columns;
        EXPECT_EQ(group->IsInvalidDragButtonOverTop(), r.Top) << r.Columns;
    }

    // Only click and load as a source; the common list as a target.
    std::vector<std::unique_ptr<TEventReco>> events;
    group->QueryInteractiveEventsSupported(events, nullptr);
    QStringList types;
    for (const auto& e : events)
        types << e->EventType;
    // Comparing the lists checks the order of the events as well as their number.
    EXPECT_EQ(types, (QStringList{"atClick", "atLoad"}));
}

// The markers are plain text work, so no page or component is needed. Spaces around the marker and
// the name go too; a dash form without its closing dash, as in "-( )Pear", or an unknown mark, as
// in "(x)Odd", stays whole.
TEST(ButtonKindMarkers, OldCheckMarkersAreStrippedAndDecideNothing)
{
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {{"(o)Apple", "Apple"}, {"( )Apple", "Apple"}, {"()Apple", "Apple"}, {"  (o) Apple ", "Apple"},
                 {"-( )Pear-", "Pear"}, {"-()Pear-", "Pear"}, {"-(o)Pear-", "Pear"}, {"-( )Pear", "-( )Pear"},
                 {"Plain", "Plain"}, {"(x)Odd", "(x)Odd"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StripItemMarkers(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
}

TEST_F(ButtonKindFixture, PreviewPressesCheckRadioButtonsAndPickGroupItems)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* unchecked = AddKind<TWireRadioButton>("RadioButton", &page);
    unchecked->SetPoisition(10, 10);
    unchecked->SetCheckBoxStatus(TWireComStatus::WfEnabled);
    auto* disabled = AddKind<TWireRadioButton>("RadioButton", &page);
    disabled->SetPoisition(10, 60);
    disabled->SetCheckBoxStatus(TWireComStatus::WfDisabled);
    auto* group = AddKind<TWireRadioButtonGroup>("RadioButtonGroup", &page);
    group->SetPoisition(300, 10);
    group->SetBorderColor(0xFF0000FFu);
    // Started after the components are placed and have their status, so the clicks below meet the
    // finished page.
    page.StartPreview();
    // The first drawing places the items' hot areas.
    QImage before = PaintKind(group);
    EXPECT_EQ(group->SelectedIndex(), 0);

    // Page coordinates: 5 pixels right of and below the first radio button's corner at (10, 10).
    page.ClickAt(QPointF(15, 15));
    EXPECT_EQ(unchecked->CheckBoxStatus(), TWireComStatus::WfSelected);
    page.ClickAt(QPointF(15, 15)); // a checked button stays checked
    EXPECT_EQ(unchecked->CheckBoxStatus(), TWireComStatus::WfSelected);
    page.ClickAt(QPointF(15, 65));
    EXPECT_EQ(disabled->CheckBoxStatus(), TWireComStatus::WfDisabled);

    // A press on the third item selects it, and the dot moves there.
    const QRectF third = group->ItemRects().at(2);
    // Item rectangles count from the group's own corner, so its position on the page is added
    // before the click.
    page.ClickAt(QPointF(300, 10) + third.center());
    EXPECT_EQ(group->SelectedIndex(), 2);
    const QImage after = PaintKind(group);
    after.save(QStringLiteral("%1/radiogroup-preview.png").arg(QLatin1String(WIREFOLD_BINARY_DIR)));
    const float g = group->GlyphSize()->Value();
    // The glyph starts at the item's left edge, so half its size gives the dot's column; the row
    // is the middle of the item.
    const QPoint dot0(int(g / 2), int(group->ItemRects().at(0).center().y()));
    const QPoint dot2(int(g / 2), int(third.center().y()));
    EXPECT_EQ(before.pixel(dot0), 0xFF0000FFu);
    // The old dot must be gone, not just a new one added: the first item's centre turns from blue
    // to white.
    EXPECT_EQ(after.pixel(dot0), 0xFFFFFFFFu);
    EXPECT_EQ(after.pixel(dot2), 0xFF0000FFu);
}

} // namespace
