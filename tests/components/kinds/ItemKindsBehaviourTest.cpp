// How the list, menu, bar, alert, tooltip, link and progress kinds lay themselves out and
// draw, and how presses in a preview pick their items.
#include "InputKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireBars.h"
#include "components/kinds/UWireHotSpots.h"
#include "components/kinds/UWireListMenus.h"
#include "components/kinds/UWirePickers.h"
#include "components/kinds/UWireProgress.h"
#include "components/kinds/UWireSiteMap.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>

namespace {
// Shared base of the tests that need components. They make a page, create kinds on it through
// Make, paint them so that the hot areas exist, and then read those areas through HotArea.
class ItemKindsFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }

    // Creates a component by its type name and casts it to the class the test expects. A wrong
    // name or class is reported with EXPECT, since gtest's ASSERT cannot be used in a function
    // that returns a value; the caller then gets null.
    template <typename T>
    T* Make(const char* AType, KindPageLayer& APage)
    {
        auto* com = qobject_cast<T*>(APage.Add(QString::fromLatin1(AType)));
        EXPECT_NE(com, nullptr) << AType;
        return com;
    }
};

// Gives the area of one item's link in the component's own coordinates, so callers add pos() to
// get a point on the page. The area follows the last painting: paint first, and expect an empty
// rectangle for an item that was not drawn. The index must be that of an existing link.
QRectF HotArea(TWireComponent* ACom, int AIndex)
{
    return ACom->Links()->Item(AIndex)->FArea.Coords();
}

// Fully opaque colours in the form QImage::pixel returns, so kItemBlue equals the 0xFF0000FF that
// the tests pass to the colour setters.
const QRgb kItemBlue = qRgb(0, 0, 255), kItemRed = qRgb(255, 0, 0), kItemGreen = qRgb(0, 255, 0), kItemWhite = qRgb(255, 255, 255);

// Runs a real press through the preview for six kinds at once: the page is shown, the items are
// painted, and a click at the centre of an item's hot area must make that item the selected one.
TEST_F(ItemKindsFixture, PreviewPressesPickTheItemUnderThePointer)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* list = Make<TWireList>("List", page);
    // The components are placed apart from each other, so that a click meant for one does not land
    // on another.
    list->SetPoisition(10, 10);
    auto* menu = Make<TWireMenu>("Menu", page);
    menu->SetPoisition(200, 10);
    auto* bar = Make<TWireMenuBar>("MenuBar", page);
    bar->SetPoisition(10, 400);
    bar->SetSize(QSizeF(400, 30));
    auto* buttons = Make<TWireButtonBar>("ButtonBar", page);
    buttons->SetPoisition(10, 450);
    auto* links = Make<TWireLinkBar>("LinkBar", page);
    links->SetPoisition(10, 500);
    auto* crumbs = Make<TWireBreadCrumbs>("BreadCrumbs", page);
    crumbs->SetPoisition(10, 550);
    int changes = 0;
    QObject::connect(list, &TWireList::ListChanged, list, [&] { ++changes; });
    page.StartPreview();
    for (TWireComponent* c : page.Root->Items())
        PaintKind(c); // the first drawing places the items' hot areas

    // The item numbers count from 0 and are also the link indexes, so one number serves both to
    // find the area and to check the selection.
    const struct {
        TWireTextComponent* Com;
        int Item;
    } presses[] = {{list, 2}, {menu, 4}, {bar, 2}, {buttons, 1}, {links, 2}, {crumbs, 3}};
    for (const auto& p : presses) {
        SCOPED_TRACE(p.Com->TypeID().toStdString());
        const QRectF area = HotArea(p.Com, p.Item);
        // Stops here if the item has no area, because the centre of an empty rectangle would send
        // the click to a meaningless point.
        ASSERT_FALSE(area.isEmpty());
        // The hot area is relative to the component while the click is relative to the page, hence
        // the added position.
        page.ClickAt(p.Com->pos() + area.center());
        EXPECT_EQ(p.Com->SelectedIndex(), p.Item);
    }
    EXPECT_GE(changes, 1); // the list tells the combo box on every release in preview
    // The picked list row is drawn in the selected colour.
    list->SetSelectedColor(0xFF0000FF);
    // Painted again because the selection and the colour both changed after the first drawing.
    const QImage img = PaintKind(list);
    EXPECT_EQ(img.pixel(150, int(HotArea(list, 2).center().y())), kItemBlue);
}

// Needs no fixture, as the parser works on a plain string without any component or page.
TEST(ItemKindsRows, MenuLinesReadAsTheirRows)
{
    // Blank lines and lines made only of dashes or "=" are separators. Otherwise the markers are
    // peeled off from the outside in: "-x Off,F2-" loses its enclosing dashes and is disabled, "x
    // " makes it a check item, and the comma splits "Off" from the shortcut "F2". The check letter
    // works in both cases, and "Save As >" keeps the space before the arrow in its label.
    const struct {
        const char* Line;
        bool Separator, Disabled, Radio, Check, Submenu;
        const char* Label;
        const char* Shortcut;
    } cases[] = {
        {"", true, false, false, false, false, "", ""},
        {"   ", true, false, false, false, false, "", ""},
        {"---", true, false, false, false, false, "", ""},
        {"=", true, false, false, false, false, "", ""},
        {"-", true, false, false, false, false, "", ""},
        {"-Disabled Item-", false, true, false, false, false, "Disabled Item", ""},
        {"o Item1", false, false, true, false, false, "Item1", ""},
        {"X Toggle Item", false, false, false, true, false, "Toggle Item", ""},
        {"Save As >", false, false, false, false, true, "Save As ", ""},
        {"New,Ctrl+N", false, false, false, false, false, "New", "Ctrl+N"},
        {"-x Off,F2-", false, true, false, true, false, "Off", "F2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line);
        // The result is compared field by field, so a marker read as the wrong kind shows up in
        // two places: the flag it should have set and the one it did set.
        const TWireMenuRow row = ParseWireMenuRow(QString::fromLatin1(c.Line));
        EXPECT_EQ(row.Separator, c.Separator);
        EXPECT_EQ(row.Disabled, c.Disabled);
        EXPECT_EQ(row.Radio, c.Radio);
        EXPECT_EQ(row.Check, c.Check);
        EXPECT_EQ(row.Submenu, c.Submenu);
        EXPECT_EQ(row.Label, QString::fromLatin1(c.Label));
        EXPECT_EQ(row.Shortcut, QString::fromLatin1(c.Shortcut));
    }
}

// Checks how an alert splits its text: the first line is the title, the last may hold the buttons,
// and what lies between is the message. The same cases then check that links, entries and hot
// areas agree with the parsed buttons.
TEST_F(ItemKindsFixture, AlertTextsGiveTitleMessageAndButtons)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    // With two lines, the second is a button line only if it has a comma: "A message" is content,
    // "OK,Cancel" is buttons. With three, the last is the button line even without one. Only the
    // first comma separates the buttons, later ones become line breaks, so "A,B,C" gives "A" and
    // "B\nC". Blank names turn into "No" and "Yes". The bytes EF BC 8C are the full-width comma,
    // which splits as well.
    const struct {
        const char* Text;
        const char* Title;
        const char* Content;
        bool Left, Right;
        const char* LeftText;
        const char* RightText;
    } cases[] = {
        {"Only a title", "Only a title", "", false, false, "", ""},
        {"T\r\nA message", "T", "A message", false, false, "", ""},
        {"T\r\nOK,Cancel", "T", "", true, true, "OK", "Cancel"},
        {"T\r\nM\r\nOK", "T", "M", true, false, "OK", ""},
        {"T\r\nM1\r\n M2 \r\nA,B,C", "T", "M1\n M2", true, true, "A", "B\nC"},
        {"T\r\nM\r\n , ", "T", "M", true, true, "No", "Yes"},
        {"T\r\nM\xEF\xBC\x8CN", "T", "", true, true, "M", "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // A new alert for each text, so nothing parsed or drawn for one case can leak into the
        // next.
        auto* alert = Make<TWireAlert>("Alert", page);
        alert->SetText(QString::fromUtf8(c.Text));
        const TWireAlertParts& p = alert->Parts();
        EXPECT_EQ(p.Title, QString::fromUtf8(c.Title));
        EXPECT_EQ(p.Content, QString::fromUtf8(c.Content));
        // A button counts as shown only when the common flag and its own flag are both set, so the
        // parts must be read together.
        EXPECT_EQ(p.ShowButtons && p.ShowLeftButton, c.Left);
        EXPECT_EQ(p.ShowButtons && p.ShowRightButton, c.Right);
        // The name of a hidden button is left unchecked; only shown buttons have a defined text
        // here.
        if (c.Left) {
            EXPECT_EQ(p.LeftButton, QString::fromUtf8(c.LeftText));
        }
        if (c.Right) {
            EXPECT_EQ(p.RightButton, QString::fromUtf8(c.RightText));
        }
        // Two links and two entries, titled with the buttons.
        EXPECT_EQ(alert->Links()->Count(), 2);
        // Both counts stay at two even for a text without buttons, which keeps index 0 the left
        // button and index 1 the right one whatever the text says.
        EXPECT_EQ(alert->InteractiveEntries()->Count(), 2);
        PaintKind(alert);
        // A link that exists without a visible button must have an empty area, so that it cannot
        // be pressed.
        EXPECT_EQ(HotArea(alert, 0).isEmpty(), !c.Left);
        EXPECT_EQ(HotArea(alert, 1).isEmpty(), !c.Right);
        if (c.Left && !c.Right) {
            EXPECT_NEAR(HotArea(alert, 0).right(), alert->Width() - 5.5, 0.01); // one button spans the width
        }
    }
    // The default text, the inspector's texts of the choices, and an alert too low for buttons.
    auto* alert = Make<TWireAlert>("Alert", page);
    EXPECT_EQ(alert->Parts().Title, QStringLiteral("Alert"));
    EXPECT_EQ(alert->Parts().Content, QStringLiteral("Are you sure you want to exit?"));
    EXPECT_EQ(alert->GetButtonSelectionText(TWireYesAndNo::MBNo), QStringLiteral("No"));
    EXPECT_EQ(alert->GetButtonSelectionText(TWireYesAndNo::MBYes), QStringLiteral("Yes"));
    EXPECT_EQ(alert->GetButtonSelectionText(TWireYesAndNo::MBNone), MessageTexts[msgNone]);
    // A text of spaces counts as no text and brings the default back, so the alert regains two
    // buttons; the empty areas below therefore come from the low height and not from the text.
    alert->SetText(QStringLiteral("   "));
    EXPECT_EQ(alert->Text(), MessageTexts[msgComDefaultTextAlert]);
    alert->SetHeight(40);
    PaintKind(alert);
    EXPECT_TRUE(HotArea(alert, 0).isEmpty());
    EXPECT_TRUE(HotArea(alert, 1).isEmpty());
}

// Samples single pixels to see which colour wins in each row. Rows are 25 high and start at 0 with
// the border off, so row n covers the pixel lines from 25n to 25n + 24.
TEST_F(ItemKindsFixture, ListBandsSeparatorsAndHotAreasCoverTheWholeHeight)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    auto* list = Make<TWireList>("List", page);
    list->SetText(QStringLiteral("a\r\nb\r\nc"));
    list->SetSize(QSizeF(100, 160)); // room for 7 rows of 25 (less the border), 3 items
    list->SetBorderVisible(false);
    list->SetIsInterlace(true);
    list->SetInterlaceColor(0xFF00FF00);
    list->SetShowSeparator(true);
    list->SetSeparatorColor(0xFFFF0000);
    list->SetSelectedColor(0xFF0000FF);
    // Row 1 is an odd row and would get the interlace band, so selecting it shows which of the two
    // colours is painted on top.
    list->SetSelectedIndex(1);
    const QImage img = PaintKind(list);
    EXPECT_EQ(img.pixel(90, 12), kItemWhite);   // row 0: no band
    EXPECT_EQ(img.pixel(90, 37), kItemBlue);    // row 1: selected, never the interlace colour
    // 87 lies in row 3, which covers 75 to 99. The text has only three items, so the banding must
    // go on to the bottom of the list and not stop at the last item.
    EXPECT_EQ(img.pixel(90, 87), kItemGreen);   // row 3: an empty row still banded
    EXPECT_EQ(img.pixel(90, 137), kItemGreen);  // row 5
    EXPECT_EQ(img.pixel(90, 24), kItemRed);     // separator on the last pixel row of row 0
    // Row 4 covers 100 to 124, so this is its last pixel line.
    EXPECT_EQ(img.pixel(90, 124), kItemRed);    // and of the empty rows
    // The last item's row cut by the bottom edge: its hot area stops at the height.
    list->SetHeight(60);
    PaintKind(list);
    // Row 2 starts at 2 x 25 = 50 and would end at 75; with a height of 60 only 10 are left.
    EXPECT_EQ(HotArea(list, 2), QRectF(0, 50, 100, 10));
    list->SetHeight(45);
    PaintKind(list);
    // At 45 the row would start below the bottom edge. The area from the previous drawing must be
    // emptied, or the invisible item could still be pressed.
    EXPECT_TRUE(HotArea(list, 2).isEmpty());
    // Empty and blank texts bring the default items back.
    list->SetText(QString::fromUtf8("\r\n\xE3\x80\x80 "));
    // The bytes in this text are the ideographic space U+3000, so blank is judged by Unicode rules
    // and not only by the ASCII space.
    EXPECT_EQ(list->Items().size(), 4);
}

TEST_F(ItemKindsFixture, MenuHeightCountsRowsAndSeparators)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    auto* menu = Make<TWireMenu>("Menu", page);
    // Three items and two separators, one written with dashes and one with "=".
    menu->SetText(QStringLiteral("A\r\n---\r\nB\r\n=\r\nC"));
    menu->MeasureTextSize();
    // Items count 25 each and separators 1 each: 75 + 2 = 77.
    EXPECT_EQ(menu->Height(), 3 * 25 + 2);
    // A menu read with item height 0 measures one from its font.
    TKindXml xml;
    // 0 stands for a height not yet known. It has to be replaced during measuring, otherwise the
    // menu would collapse to no height at all.
    xml.Set("itemHeight", "0");
    xml.Set("text", "A%0D%0AB");
    menu->XMLToProperty(xml.Node);
    menu->MeasureTextSize();
    EXPECT_GT(menu->ItemHeight()->Value(), 6);
    // Two rows and no separator, so the height is exactly twice the measured one.
    EXPECT_EQ(menu->Height(), 2 * menu->ItemHeight()->Value());
    // Rows below the bottom are not drawn and lose their hot areas.
    menu->SetHeight(menu->ItemHeight()->Value());
    PaintKind(menu);
    EXPECT_FALSE(HotArea(menu, 0).isEmpty());
}

TEST_F(ItemKindsFixture, BarsLayTheirItemsOutSideBySide)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    // A menu bar narrower than its items leaves the late items undrawn.
    auto* bar = Make<TWireMenuBar>("MenuBar", page);
    bar->SetSize(QSizeF(90, 30));
    PaintKind(bar);
    EXPECT_FALSE(HotArea(bar, 0).isEmpty());
    EXPECT_TRUE(HotArea(bar, 3).isEmpty());
    // The text is split at the commas without trimming, so the later items keep their leading
    // space. Items that do not fit are still in the list; they only lack a hot area.
    EXPECT_EQ(bar->Items(), (QStringList{"File", " Edit", " View", " Help"}));
    // Auto size leaves room beyond the drawn items.
    bar->SetIsAutoSize(true);
    // Auto size takes effect when the text is measured, so this has to come before the painting
    // that places the items again.
    bar->MeasureTextSize();
    PaintKind(bar);
    EXPECT_GT(bar->Width(), HotArea(bar, 3).right());
    // Full-width commas split when there is no plain comma.
    bar->SetText(QString::fromUtf8("A\xEF\xBC\x8C" "B"));
    EXPECT_EQ(bar->Items().size(), 2);

    auto* buttons = Make<TWireButtonBar>("ButtonBar", page);
    // 301 does not divide evenly by three, so rounding each button separately could leave the last
    // one short of the edge or past it.
    buttons->SetWidth(301);
    buttons->SetBorderVisible(true);
    PaintKind(buttons);
    // The border moves the outer edge in by half a pixel: 301 - 0.5 = 300.5. Without a border, as
    // checked below, the buttons run from exactly 0 to 301.
    EXPECT_EQ(HotArea(buttons, 2).right(), 301 - 0.5);
    buttons->SetBorderVisible(false);
    PaintKind(buttons);
    EXPECT_EQ(HotArea(buttons, 0).left(), 0);
    EXPECT_EQ(HotArea(buttons, 2).right(), 301);

    auto* links = Make<TWireLinkBar>("LinkBar", page);
    links->MeasureTextSize();
    PaintKind(links);
    EXPECT_EQ(HotArea(links, 1).left() - HotArea(links, 0).right(), 12); // the gap
    // The bar ends where its last link ends, with no gap after it; the tolerance of 1 leaves room
    // for rounding the width.
    EXPECT_NEAR(links->Width(), HotArea(links, 2).right(), 1);

    auto* crumbs = Make<TWireBreadCrumbs>("BreadCrumbs", page);
    crumbs->MeasureTextSize();
    const QImage img = PaintKind(crumbs);
    const QRectF last = HotArea(crumbs, 3);
    EXPECT_NEAR(crumbs->Width(), last.right(), 1);
    // The last crumb is black and not underlined: no ink on its bottom row.
    int underline = 0;
    // Counts the inked pixels on the line just above the bottom of the last crumb. An underline
    // would fill nearly the whole width, so staying below half rules it out while still allowing a
    // few pixels of letter shapes.
    for (int x = int(last.left()); x < int(last.right()); ++x)
        underline += qAlpha(img.pixel(x, int(last.bottom()) - 1)) > 0;
    EXPECT_LT(underline, int(last.width()) / 2);
}

TEST_F(ItemKindsFixture, TooltipTipsLinksHotSpotsAndModalScreens)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    using D = TWireTooltip::TAroundDirection;
    const QRectF r(0, 0, 100, 50);
    // Each direction has one point inside the tip and one at about the same edge but away from the
    // tip. The pair shows that the body is set back along the side the tip is on: for AdTop, (50,
    // 3) is in the path and (20, 3) is not.
    const struct {
        D Dir;
        QPointF InTip, Outside;
    } tips[] = {{D::AdLeftTop, {18, 4}, {50, 3}},     {D::AdTop, {50, 3}, {20, 3}},
                {D::AdRightTop, {81, 4}, {50, 3}},    {D::AdRight, {98, 25}, {98, 5}},
                {D::AdRightBottom, {81, 46}, {50, 47}}, {D::AdBottom, {50, 47}, {20, 47}},
                {D::AdLeftBottom, {18, 46}, {50, 47}}, {D::AdLeft, {2, 25}, {2, 5}}};
    for (const auto& t : tips) {
        SCOPED_TRACE(WireEnumName(t.Dir).toStdString());
        // The path is built from a rectangle and a direction alone, so no tooltip component is
        // needed for these checks.
        const QPainterPath p = TWireTooltip::BuildBubblePath(r, t.Dir);
        EXPECT_TRUE(p.contains(t.InTip));
        EXPECT_FALSE(p.contains(t.Outside));
        EXPECT_TRUE(p.contains(r.center()));
        EXPECT_FALSE(p.contains(QPointF(0.5, 0.5))); // rounded corners
    }
    auto* tip = Make<TWireTooltip>("ToolTip", page);
    EXPECT_EQ(tip->Size(), QSizeF(100, 48));
    EXPECT_EQ(tip->Text(), QStringLiteral("Tooltip"));

    // A centred auto-sized link keeps its centre as its text grows.
    auto* link = Make<TWireALink>("Link", page);
    link->SetTextHAlign(THoriAlign::HaCenter);
    link->SetPoisition(100, 100);
    link->MeasureTextSize();
    // Taken after the first measuring, when the width already fits the default text, so only the
    // growth of the new text is compared.
    const double centre = link->X() + link->Width() / 2;
    link->SetText(QStringLiteral("A much longer link text"));
    link->MeasureTextSize();
    EXPECT_GT(link->Width(), 100);
    // As the width grows, x has to move left by half the difference; keeping x fixed would push
    // the centre to the right.
    EXPECT_NEAR(link->X() + link->Width() / 2, centre, 1);

    // A hot spot is tinted while editing only.
    auto* spot = Make<TWireHotSpot>("HotSpot", page);
    EXPECT_EQ(spot->Size(), QSizeF(48, 48));
    const QImage edit = PaintKind(spot);
    // QImage::pixel gives the colour unpremultiplied, so red still reads 255 although the tint is
    // nearly transparent, with an alpha of 0x20, or 32 of 255.
    EXPECT_EQ(qRed(edit.pixel(24, 24)), 255);
    EXPECT_EQ(qAlpha(edit.pixel(24, 24)), 0x20);
    spot->SetIsPreview(true);
    // In preview nothing is painted at all, so what lies under the spot shows through unchanged.
    EXPECT_EQ(qAlpha(PaintKind(spot).pixel(24, 24)), 0);

    auto* screen = Make<TWireModalScreen>("ModalScreen", page);
    EXPECT_EQ(screen->Size(), QSizeF(320, 240));
    // Black with an alpha of 0x66, which is 102 of 255 or 40 percent, so the page behind stays
    // visible but dimmed.
    EXPECT_EQ(PaintKind(screen).pixel(10, 10), 0x66000000u);
    KindPageLayer phone(TWirePlatform::WtMobile);
    // On a phone page the screen takes the size of the page instead of the fixed 320 x 240 it has
    // on a web page.
    EXPECT_EQ(phone.Add(QStringLiteral("ModalScreen"))->Size(), phone.Root->Size());
}

TEST_F(ItemKindsFixture, ProgressBarsFillToTheirValue)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    auto* bar = Make<TWireProgressBar>("ProgressBar", page);
    // An odd width makes the half-way point whole: 0.5 x (201 - 1) = 100. The samples at 99 and
    // 101 lie on either side of it and avoid the edge itself.
    bar->SetSize(QSizeF(201, 20));
    bar->SetBorderVisible(true);
    bar->SetIndicatorColor(0xFF0000FF);
    TRange v(0, 0, 100, 10);
    bar->SetProgress(&v);
    QImage img = PaintKind(bar);
    // At 0 not a single pixel may have the indicator colour, not even a thin line at the start.
    EXPECT_EQ(CountPixels(img, 0xFF0000FF), 0);
    v.SetValue(50);
    bar->SetProgress(&v);
    img = PaintKind(bar);
    EXPECT_EQ(img.pixel(99, 10), kItemBlue); // up to 0.5 x (width - 1) = 100
    EXPECT_EQ(img.pixel(101, 10), kItemWhite);

    // Stripes: one stretched picture when narrow, a tile remade with the height when wide.
    bar->SetBarStyle(TWireProgressBar::TWireProgressStyle::WfStripe);
    bar->SetSize(QSizeF(12, 20));
    PaintKind(bar);
    // At a width of 12 the bar draws its stripes without the tile, so none is kept.
    EXPECT_TRUE(bar->StripeTile().isNull());
    bar->SetSize(QSizeF(300, 20));
    PaintKind(bar);
    ASSERT_FALSE(bar->StripeTile().isNull());
    EXPECT_EQ(bar->StripeTile().height(), 20);
    bar->SetHeight(30);
    PaintKind(bar);
    // The tile made for a height of 20 no longer fits a bar of 30. Its height has to follow the
    // bar, or the stripes would be cut off or leave a bare strip.
    EXPECT_EQ(bar->StripeTile().height(), 30);

    auto* ring = Make<TWireCircleProgresser>("CircleProgressBar", page);
    ring->SetIndicatorColor(0xFF0000FF);
    ring->SetTrackColor(0xFFFF0000);
    TRange full(100, 0, 100, 10);
    ring->SetProgress(&full);
    img = PaintKind(ring);
    // Points on the ring near the top, right, bottom and left. All four being blue shows that a
    // full value closes the circle without a gap.
    for (const QPoint p : {QPoint(30, 2), QPoint(57, 30), QPoint(30, 57), QPoint(2, 30)})
        EXPECT_EQ(img.pixel(p), kItemBlue) << p.x() << "," << p.y();
    TRange none(0, 0, 100, 10);
    ring->SetProgress(&none);
    img = PaintKind(ring);
    EXPECT_EQ(CountPixels(img, 0xFF0000FF), 0);
    // With the value at 0, the top point shows the track, so no stub of the indicator is left
    // there.
    EXPECT_EQ(img.pixel(30, 2), kItemRed);
}

TEST_F(ItemKindsFixture, PickersDrawTheirPartsAndTheSearchBoxFollowsItsStatus)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    auto* stepper = Make<TWireNumericStepper>("NumericStepper", page);
    EXPECT_EQ(stepper->Size(), QSizeF(75, 24));
    EXPECT_EQ(stepper->Text(), QStringLiteral("3"));
    stepper->SetWidth(20);
    stepper->SetColor(0xFF00FF00);
    QImage img = PaintKind(stepper);
    // 20 x 24 is the whole picture, so a digit, an arrow or the green set above would lower the
    // count. At this width the stepper leaves its parts out.
    EXPECT_EQ(CountPixels(img, 0xFFFFFFFF), 20 * 24); // only the white background

    auto* date = Make<TWireDateTimePicker>("DateTimePicker", page);
    EXPECT_EQ(date->Size(), QSizeF(96, 24));
    // Larger than the picture box, so its place can be worked out: left 200 - 64 = 136 and top
    // (100 - 64) / 2 = 18, the corner of the area copied below.
    date->SetSize(QSizeF(200, 100));
    img = PaintKind(date);
    // The 64 x 64 picture box sits at the right, vertically centred: nothing above it.
    EXPECT_EQ(qAlpha(img.pixel(190, 10)), 0);
    EXPECT_NE(CountPixels(img.copy(136, 18, 64, 64), 0xFFFFFFFF), 64 * 64);

    auto* search = Make<TWireSearchBox>("Search", page);
    EXPECT_EQ(search->Text(), QString());
    search->SetBorderColor(0xFFFF0000);
    search->SetColor(0xFFFFFFFF);
    img = PaintKind(search);
    // The magnifier picture is available once the box has been painted, so this check has to
    // follow PaintKind.
    ASSERT_FALSE(search->DrawnMagnifier().isNull());
    EXPECT_GT(CountPixels(img.copy(8, 4, 16, 16), 0xFFFF0000, 40), 3);
    search->SetBoxStatus(TWireComStatus1::CsDisabled);
    // Changing the status drops the kept picture. Otherwise the next drawing would show the
    // magnifier in the colour of the old status.
    EXPECT_TRUE(search->DrawnMagnifier().isNull());
    img = PaintKind(search);
    EXPECT_EQ(CountPixels(img.copy(8, 4, 16, 16), 0xFFFF0000, 40), 0); // faded now
    // An absolute radius follows half the smaller side after a resize; a percentage stays.
    search->SetRadiusIsPercent(false);
    search->SetSize(QSizeF(120, 31));
    // Half of 31 is 15.5, and the radius ends up at the whole number below it.
    EXPECT_EQ(search->Radius()->Value(), 15);
    search->SetRadiusIsPercent(true);
    // 50 as an absolute radius would be cut to 20 at a height of 40, so its staying at 50 after
    // the resize shows that percentages are exempt from the cut.
    TRange half(50, 0, 100, 1);
    search->SetRadius(&half);
    search->SetSize(QSizeF(120, 40));
    EXPECT_EQ(search->Radius()->Value(), 50);
}

// Checks the tree built from an outline text, where leading dashes give the depth, then its stored
// rectangles, the outlines that are refused, and finally how column widths are shared between
// parent and children.
TEST_F(ItemKindsFixture, SiteMapBuildsOneTreeOrShowsTheErrorBox)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    auto* map = Make<TWireSiteMap>("SiteMap", page);
    // Measuring has to come before the nodes are read, as the tests here do after each change of
    // the text.
    map->MeasureTextSize();
    const auto& nodes = map->Nodes();
    ASSERT_EQ(nodes.size(), 7u);
    EXPECT_FALSE(map->IsErrorTree());
    EXPECT_EQ(nodes[0].Text, QStringLiteral("Home"));
    // Children are given as indexes into the node list, which follows the order of the lines. The
    // root with its four children and the two below node 1 make up the 7 nodes.
    EXPECT_EQ(nodes[0].Children, (std::vector<int>{1, 4, 5, 6}));
    EXPECT_EQ(nodes[1].Children, (std::vector<int>{2, 3}));
    EXPECT_EQ(nodes[3].Text, QStringLiteral("Product2"));
    EXPECT_EQ(nodes[4].Text, QStringLiteral(" About us\r\nCompany")); // two lines in its box
    // Levels count from 0 at the root, so Home, its children and the two products reach 2.
    EXPECT_EQ(map->MaxLevel, 2);
    // Written after drawing: one rectangle per line, in line order.
    PaintKind(map);
    TKindXml xml(map);
    ASSERT_NE(xml.Value("itemRect"), nullptr);
    const QList<QRectF> rects = TextToRectFArray(QString::fromUtf8(xml.Value("itemRect")));
    ASSERT_EQ(rects.size(), 7);
    EXPECT_EQ(rects[0].top(), 0);
    // Nodes 2 and 3 share a parent, and siblings run from left to right in line order.
    EXPECT_LT(rects[2].left(), rects[3].left());
    // Links, nodes and stored rectangles share one index, so a press on a box can be matched to
    // its line.
    EXPECT_EQ(HotArea(map, 5), rects[5]);

    // A single line: one box 80 wide (60 drawn), at least 50 high.
    map->SetText(QStringLiteral("Only"));
    map->MeasureTextSize();
    EXPECT_EQ(map->Size(), QSizeF(60, 50));

    // Valid means one root without dashes and no line more than one level deeper than the line
    // before. "--Deep" under "Home" skips a level, "A" and "B" are two roots, a blank line breaks
    // the outline, and "-A" starts below the root level. Going back up, as from "--C" to "-D", is
    // allowed.
    const struct {
        const char* Text;
        bool Valid;
    } outlines[] = {{"Home\r\n--Deep", false},  {"A\r\nB", false},         {"A\r\n-B\r\n---C", false},
                    {"A\r\n-B\r\n\r\n-C", false}, {"A\r\n-B\r\n--C\r\n-D\r\n--E", true}, {"-A\r\nB", false}};
    for (const auto& o : outlines) {
        SCOPED_TRACE(o.Text);
        map->SetText(QString::fromLatin1(o.Text));
        map->MeasureTextSize();
        EXPECT_EQ(!map->IsErrorTree(), o.Valid);
        if (!o.Valid) {
            // An invalid outline is replaced by one node holding the message, with a single link
            // to match. ASSERT guards the access to node 0 that follows.
            ASSERT_EQ(map->Nodes().size(), 1u);
            EXPECT_EQ(map->Nodes()[0].Text, MessageTexts[msgComDefaultTextSiteMapErrorPrompt]);
            EXPECT_EQ(map->Links()->Count(), 1);
            EXPECT_EQ(map->Text(), QString::fromLatin1(o.Text)); // the text is kept for correcting
        }
    }
    // A wide parent centres a narrow child under itself; wide children widen the parent's column.
    map->SetText(QStringLiteral("A very very long parent title\r\n-c"));
    map->MeasureTextSize();
    const auto& wide = map->Nodes();
    // The root's column starts at 0, so half its width is its centre, and the only child's column
    // must have the same centre.
    EXPECT_NEAR(wide[1].ColumnLeft + wide[1].ColumnWidth / 2, wide[0].ColumnWidth / 2, 0.5);
    map->SetText(QStringLiteral("P\r\n-child one is long\r\n-child two is long"));
    map->MeasureTextSize();
    const auto& narrow = map->Nodes();
    // The children's columns touch each other: the parent's column is exactly their sum, with
    // nothing added between them.
    EXPECT_EQ(narrow[0].ColumnWidth, narrow[1].ColumnWidth + narrow[2].ColumnWidth);
}

TEST_F(ItemKindsFixture, PreviewPressOnAnAlertButtonFollowsThatButtonsLink)
{
    KindPreviewPage page(TWirePlatform::WtWeb);
    auto* alert = Make<TWireAlert>("Alert", page);
    alert->SetPoisition(20, 20);
    // Link 0 belongs to the left button and link 1 to the right one, so different targets show
    // which button was pressed.
    alert->Links()->Item(0)->SetTargetPageID(QStringLiteral("page-no"));
    alert->Links()->Item(1)->SetTargetPageID(QStringLiteral("page-yes"));
    QStringList followed;
    // The handler only records the target, so the test can check the order of the presses without
    // any page being opened.
    alert->OnTriggerLinkEvent = [&](TWireComponent*, TWireLink* ALink) { followed << ALink->TargetPageID(); };
    page.StartPreview();
    // Without this drawing the buttons would have no hot areas to aim at.
    PaintKind(alert);
    page.ClickAt(alert->pos() + HotArea(alert, 1).center());
    // Lets the event loop run between the presses, so the first one can be handled before the
    // second arrives.
    QTest::qWait(100);
    page.ClickAt(alert->pos() + HotArea(alert, 0).center());
    // Links may be followed some time after the click, so this keeps handling events until both
    // are recorded and gives up after 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return followed.size() >= 2; }, 5000));
    // The right button was pressed first, so the targets come in the order of the presses and not
    // in the order of the links.
    EXPECT_EQ(followed, (QStringList{"page-yes", "page-no"}));
}

} // namespace
