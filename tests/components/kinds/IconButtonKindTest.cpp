// The icon buttons and the icon bar: the layout of icon, shape, text and badge as a table,
// the placed kinds with their locked children, their stored keys (defaults left out,
// damaged values ignored), the bar spreading its buttons, and a page of them painted on a
// worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireIconButtons.h"
#include "components/kinds/UWireIcons.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/UWireShapes.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace {

using IconButtonKinds = KindFixture;

// Requires all five switches to be off on one child, so the part stays out of hit testing,
// editing, moving and linking. EXPECT rather than ASSERT lets a single run report each lock that
// is missing. The tests call it on freshly placed children and again after a reload, because the
// locks must hold in both cases.
void ExpectLocked(TWireComponent* AChild)
{
    EXPECT_FALSE(AChild->HitTest());
    EXPECT_FALSE(AChild->CanEdited());
    EXPECT_FALSE(AChild->CanMove());
    EXPECT_FALSE(AChild->IsSupportSetAsSource());
    EXPECT_FALSE(AChild->IsSupportSetAsTarget());
}

} // namespace

// Calls LayoutIconButton directly with a fixed label size, so no font and no component is involved
// and each number can be worked out by hand. The rows share a 24 x 24 icon and a 40 x 16 label; a
// row that hides the text must ignore that label size.
TEST(IconButtonLayout, SizesAndPlacesByStyleDirectionAndBadge)
{
    // For a badge 12 high, a text width of 0 gives 0 + 2 * (12 - 7.49) = 9.03, which is less than
    // the height, so the badge comes out as wide as it is high.
    const auto width = [](int) { return 0.0; }; // a badge text narrower than the pill's ends
    struct TCase {
        const char* Name;
        TWireIconButtonStyle2 Style;
        bool ShowText;
        // The side rows trace like this: the rectangle takes the same 38 square as the circle, so
        // the width is 38 + 4 + 40 = 82, and the label's top is (38 - 16) / 2 = 11. With the text
        // on the right the label starts at 38 + 4 = 42; with it on the left the shape starts at 40
        // + 4 = 44 and the icon at 44 + 7 = 51.
        TWireIconLabelDirection Direction;
        bool AlarmEmpty;
        QSizeF Size;
        QPointF Shape, Icon, Label;
        THoriAlign Align;
        // The badge ends at the right edge of the whole size, not of the shape: 82 - 13 = 69 in
        // both side rows, wherever the shape stands.
        QRectF Alarm;
        int AlarmTextSize;
    } cases[] = {
        // The circle takes the icon's diagonal with a tenth to spare: Round(24 / 0.7071 / 0.9) = 38;
        // its badge is Round(38 / 3) = 13 high.
        {"circle, no text", TWireIconButtonStyle2::ibsCircle, false, TWireIconLabelDirection::WiTextBottom, false,
         QSizeF(38, 38), QPointF(0, 0), QPointF(7, 7), QPointF(), THoriAlign::HaCenter, QRectF(38 - 13, 0, 13, 13), 8},
        // No shape: the icon's own square; the badge is 12 high (24 / 3 = 8 raised to 12).
        {"no shape, badge", TWireIconButtonStyle2::ibsNone, false, TWireIconLabelDirection::WiTextBottom, false,
         QSizeF(24, 24), QPointF(0, 0), QPointF(0, 0), QPointF(), THoriAlign::HaCenter, QRectF(12, 0, 12, 12), 7},
        // An empty badge text is a dot Round(24 / 6) = 4 raised to 6.
        {"dot", TWireIconButtonStyle2::ibsNone, false, TWireIconLabelDirection::WiTextBottom, true, QSizeF(24, 24),
         QPointF(0, 0), QPointF(0, 0), QPointF(), THoriAlign::HaCenter, QRectF(18, 0, 6, 6), 3},
        // Text 40 x 16 below: max(24, 40) + 4 wide, 16 + 24 + 4 high.
        {"text below", TWireIconButtonStyle2::ibsNone, true, TWireIconLabelDirection::WiTextBottom, false,
         QSizeF(44, 44), QPointF(10, 0), QPointF(10, 0), QPointF(2, 28), THoriAlign::HaCenter, QRectF(32, 0, 12, 12), 7},
        {"text right", TWireIconButtonStyle2::ibsRectangle, true, TWireIconLabelDirection::WiTextRight, false,
         QSizeF(82, 38), QPointF(0, 0), QPointF(7, 7), QPointF(42, 11), THoriAlign::HaLeft, QRectF(69, 0, 13, 13), 8},
        {"text left", TWireIconButtonStyle2::ibsRectangle, true, TWireIconLabelDirection::WiTextLeft, false,
         QSizeF(82, 38), QPointF(44, 0), QPointF(51, 7), QPointF(0, 11), THoriAlign::HaRight, QRectF(69, 0, 13, 13), 8},
    };
    for (const TCase& c : cases) {
        // The rows share the same checks below, so the name is what tells which row failed.
        SCOPED_TRACE(c.Name);
        TIconButtonLayoutInput in;
        in.IconSize = QSizeF(24, 24);
        in.Style = c.Style;
        in.ShowText = c.ShowText;
        in.Direction = c.Direction;
        in.LabelSize = QSizeF(40, 16);
        // The badge is on in every row; AlarmTextEmpty only chooses between the pill and the dot.
        in.ShowAlarm = true;
        in.AlarmTextEmpty = c.AlarmEmpty;
        in.AlarmTextWidth = width;
        const TIconButtonLayout l = LayoutIconButton(in);
        EXPECT_EQ(l.Size, c.Size);
        EXPECT_EQ(l.ShapePos, c.Shape);
        EXPECT_EQ(l.IconPos, c.Icon);
        // Rows without text carry filler values for the label, so its position and alignment are
        // compared only when it shows.
        if (c.ShowText) {
            EXPECT_EQ(l.LabelPos, c.Label);
            EXPECT_EQ(l.LabelAlign, c.Align);
        }
        EXPECT_EQ(l.AlarmRect, c.Alarm);
        EXPECT_EQ(l.AlarmTextSize, c.AlarmTextSize);
    }
    // A long badge text widens the pill by twice (h - g) around the text.
    TIconButtonLayoutInput in;
    // A fresh input: style, direction and ShowAlarm stay at the struct's own defaults, and the 24
    // wide layout and 12 high badge expected below rest on them.
    in.IconSize = QSizeF(24, 24);
    in.ShowText = false;
    in.AlarmTextEmpty = false;
    in.AlarmTextWidth = [](int) { return 30.0; };
    const TIconButtonLayout l = LayoutIconButton(in);
    // With h = 12, g is 0.7071 * 12 - 1 = 7.49, so the pill is 30 + 2 * 4.51 = 39.03 wide.
    const double g = std::cos(M_PI / 4) * 12 - 1;
    EXPECT_DOUBLE_EQ(l.AlarmRect.width(), 30 + 2 * (12 - g));
    // The right edge stays put and the pill grows to the left, past the icon: 24 - 39.03 = -15.03,
    // so a negative left is expected here.
    EXPECT_DOUBLE_EQ(l.AlarmRect.left(), 24 - l.AlarmRect.width());
}

// Places three of the kinds on a page and reads the state each starts with, then changes the badge
// text, the text size and the visibility of the text to see that the layout is worked out again
// after each setter.
TEST_F(IconButtonKinds, EachKindStartsAsTheCatalogueShowsItWithLockedChildren)
{
    for (const char* type : {"IconButtonCommon", "IconLabel2", "IconButton2", "AlarmIcon2", "IconBar"})
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(type))) << type;

    auto* button = Place<TWireIconButton2>("IconButton2");
    ASSERT_NE(button, nullptr);
    // Shape, icon, label and badge. Two of them are hidden here and still count, so showing or
    // hiding a part is a matter of its visibility and not of creating it.
    ASSERT_EQ(button->Count(), 4);
    ASSERT_NE(button->IconChild(), nullptr);
    // The circle rule of the layout table applied to the default icon of 24; the icon then sits at
    // (38 - 24) / 2 = 7.
    EXPECT_EQ(button->Size(), QSizeF(38, 38));
    EXPECT_EQ(button->IconChild()->pos(), QPointF(7, 7));
    EXPECT_EQ(button->ShapeChild()->ShapeType(), TShapeType::SbEllipse);
    EXPECT_TRUE(button->ShapeChild()->IsShow());
    EXPECT_FALSE(button->LabelChild()->IsShow());
    EXPECT_FALSE(button->AlarmChild()->IsShow());
    EXPECT_EQ(button->GetColor(), 0xFF444444u);
    EXPECT_EQ(button->EditMode(), TModeGroupEditMode::emReadonly);
    EXPECT_TRUE(button->SizeModes() == TComSizeModes()) << "the size follows the content";
    for (TWireComponent* c : button->Items())
        ExpectLocked(c);

    auto* alarm = Place<TWireAlarmIcon2>("AlarmIcon2");
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->Size(), QSizeF(24, 24));
    EXPECT_FALSE(alarm->ShapeChild()->IsShow());
    ASSERT_TRUE(alarm->AlarmChild()->IsShow());
    EXPECT_EQ(alarm->AlarmChild()->Text(), "2");
    // A third of 24 is 8, raised to the smallest badge height of 12, which goes with the text size
    // 7.
    EXPECT_EQ(alarm->AlarmChild()->Height(), 12);
    EXPECT_EQ(alarm->AlarmChild()->TextSize(), 7);
    EXPECT_EQ(alarm->AlarmChild()->X() + alarm->AlarmChild()->Width(), 24) << "in the top right corner";
    EXPECT_TRUE(alarm->AlarmChild()->RadiusIsPercent());
    // Clearing its text makes the badge a dot.
    alarm->SetAlarmText(QString());
    // A sixth of 24 is 4, raised to 6. The setter alone must redo the layout; nothing else is
    // called in between.
    EXPECT_EQ(alarm->AlarmChild()->Size(), QSizeF(6, 6));

    auto* label = Place<TWireIconLabel2>("IconLabel2");
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->LabelChild()->IsShow());
    // The text is measured with the fonts of the machine, so its size is read from the label and
    // the expectations are built on it instead of on fixed numbers.
    const QSizeF text = label->LabelChild()->Size();
    EXPECT_GT(text.width(), 0);
    // The "text below" rule with the measured text in place of 40 x 16; max covers a text narrower
    // than the icon.
    EXPECT_EQ(label->Size(), QSizeF(std::max(24.0, text.width()) + 4, text.height() + 24 + 4));
    EXPECT_EQ(label->LabelChild()->Y() + text.height(), label->Height());
    // A text size of 12 leaves the label on the default size; another turns that off.
    label->LabelChild()->SetUseDefaultTextSize(true);
    label->SetTextSize(12);
    EXPECT_TRUE(label->LabelChild()->UseDefaultTextSize());
    label->SetTextSize(20);
    EXPECT_FALSE(label->LabelChild()->UseDefaultTextSize());
    EXPECT_GT(label->LabelChild()->Height(), text.height()) << "the layout follows the new size";
    // 28 is the icon's 24 plus the gap of 4.
    EXPECT_EQ(label->Height(), label->LabelChild()->Height() + 28);

    // The text is hit only while it shows.
    const QPointF inText = label->LabelChild()->pos() + QPointF(2, 2);
    EXPECT_TRUE(label->IsPointInText(inText));
    label->SetShowText(false);
    EXPECT_FALSE(label->IsPointInText(inText));
    // Without a shape, hiding the text also drops the gap of 4, which leaves the bare icon.
    EXPECT_EQ(label->Size(), QSizeF(24, 24));
    EXPECT_FALSE(label->CanInputText());
}

// Moves one component through the two side directions and checks positions relative to the
// measured label width, then turns the text off to check the icon size by itself.
TEST_F(IconButtonKinds, TextDirectionsPlaceTheLabelAndAlignItsText)
{
    auto* label = Place<TWireIconLabel2>("IconLabel2");
    ASSERT_NE(label, nullptr);
    label->SetText(QStringLiteral("Settings"));
    label->SetTextDirection(TWireIconLabelDirection::WiTextLeft);
    EXPECT_EQ(label->LabelChild()->X(), 0);
    EXPECT_EQ(label->LabelChild()->GetTextHAlign(), THoriAlign::HaRight);
    EXPECT_EQ(label->IconChild()->X(), label->LabelChild()->Width() + 4);
    label->SetTextDirection(TWireIconLabelDirection::WiTextRight);
    EXPECT_EQ(label->IconChild()->X(), 0);
    // The icon's 24 plus the gap of 4; the label's own width plays no part on this side.
    EXPECT_EQ(label->LabelChild()->X(), 28);
    EXPECT_EQ(label->LabelChild()->GetTextHAlign(), THoriAlign::HaLeft);
    EXPECT_EQ(label->Width(), label->LabelChild()->Width() + 28);
    // The icon size sizes the icon and the whole component.
    TRange big(40, 8, 1000, 2);
    label->SetStyle(TWireIconButtonStyle2::ibsCircle);
    // Hidden so that the label adds nothing to the size and the circle alone decides it.
    label->SetShowText(false);
    label->SetIconSize(&big);
    EXPECT_EQ(label->IconChild()->Size(), QSizeF(40, 40));
    EXPECT_EQ(label->Size(), QSizeF(63, 63)); // Round(40 / 0.7071 / 0.9) = Round(62.85)
}

// Writes a fresh button, then a changed one, reads the changed one back and writes it again, and
// last feeds broken values to another button. A value must survive both directions, not just the
// first write.
TEST_F(IconButtonKinds, KeysRoundTripAndLeaveDefaultsOut)
{
    auto* button = Place<TWireIconButton2>("IconButton2");
    ASSERT_NE(button, nullptr);
    TKindXml fresh(button);
    for (const char* key : {"style", "textDirection", "iconSize", "showText", "showAlarm", "AlarmColor", "AlarmText"})
        EXPECT_EQ(fresh.Value(key), nullptr) << key;
    // The children are written even when the button has no key of its own to store; the reload
    // further down takes them from there.
    ASSERT_TRUE(fresh.Node.child("groupChildrenDescriptors"));

    button->SetStyle(TWireIconButtonStyle2::ibsRectangle);
    button->SetTextDirection(TWireIconLabelDirection::WiTextRight);
    TRange size(32, 8, 1000, 2);
    button->SetIconSize(&size);
    button->SetShowText(true);
    button->SetShowAlarm(true);
    button->SetText(QStringLiteral("Mail"));
    auto* again = qobject_cast<TWireIconButton2*>(Reloaded(button));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->Count(), 4) << "the children come from the page, not made again";
    EXPECT_EQ(again->Style(), TWireIconButtonStyle2::ibsRectangle);
    EXPECT_EQ(again->TextDirection(), TWireIconLabelDirection::WiTextRight);
    EXPECT_EQ(again->IconSize()->Value(), 32);
    EXPECT_TRUE(again->ShowText());
    EXPECT_TRUE(again->ShowAlarm());
    EXPECT_EQ(again->Text(), "Mail");
    // The size follows from style, text and icon size, so equal sizes show that the layout of the
    // reloaded button agrees with the original.
    EXPECT_EQ(again->Size(), button->Size());
    EXPECT_EQ(again->ShapeChild()->ShapeType(), TShapeType::SbRectangle);
    for (TWireComponent* c : again->Items())
        ExpectLocked(c);
    // Written from the reloaded button: the style goes out by its name and the icon size as a
    // plain number.
    TKindXml written(again);
    EXPECT_STREQ(written.Value("style"), "ibsRectangle");
    EXPECT_STREQ(written.Value("iconSize"), "32");

    // Damaged values keep the kind's defaults.
    auto* damaged = Make<TWireIconButton2>("IconButton2");
    TKindXml bad;
    bad.Set("style", "Hexagon");
    bad.Set("textDirection", "WiTextAbove");
    bad.Set("iconSize", "huge");
    bad.Set("showText", "maybe");
    damaged->XMLToProperty(bad.Node);
    // The style is the exception to keeping the default: a placed IconButton2 starts with a
    // circle, yet an unknown name gives ibsNone.
    EXPECT_EQ(damaged->Style(), TWireIconButtonStyle2::ibsNone) << "an unknown name reads as the first value";
    EXPECT_EQ(damaged->TextDirection(), TWireIconLabelDirection::WiTextBottom);
    EXPECT_EQ(damaged->IconSize()->Value(), 24);
    // Read into the same button again: "huge" is no number at all, while this one parses but lies
    // beyond the range, and both leave 24 in place.
    bad.Set("iconSize", "100000");
    damaged->XMLToProperty(bad.Node);
    EXPECT_EQ(damaged->IconSize()->Value(), 24) << "outside the range";

    // The common button has no defaults entry: everything it stores is written.
    auto* common = Place<TWireIconButtonCommon>("IconButtonCommon");
    ASSERT_NE(common, nullptr);
    // Checked against the message table and against the literal text, so neither a wrong message
    // ID nor a changed title passes unnoticed.
    EXPECT_EQ(common->DisplayName(), MessageTexts[msgComTitleIconButtonCommon]);
    EXPECT_EQ(common->DisplayName(), "Common Icon Button");
    TKindXml all(common);
    EXPECT_STREQ(all.Value("style"), "ibsNone");
    EXPECT_STREQ(all.Value("showText"), "True");
}

// Checks the spread with one formula after each change to the margin or the size, then checks that
// the bar takes no further child and that a reload keeps the buttons where they were.
TEST_F(IconButtonKinds, TheIconBarSpreadsItsFourButtonsAndKeepsThemLocked)
{
    auto* bar = Place<TWireIconbar>("IconBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Size(), QSizeF(300, 56));
    ASSERT_EQ(bar->Count(), 4);
    EXPECT_TRUE(bar->HasAllChildren());
    const auto expectCells = [bar](double AMargin) {
        // Equal cells between the margins, each button centred in its own. With margin 10 on a 300
        // wide bar a cell is 280 / 4 = 70. The lambda reads the bar's current size, so it can be
        // reused after a resize.
        const double cell = (bar->Width() - 2 * AMargin) / 4;
        for (int i = 0; i < 4; ++i) {
            TWireComponent* b = bar->Items()[i];
            EXPECT_EQ(b->TypeID(), "IconButtonCommon");
            // Rounded to whole pixels as one sum; rounding the cell first would let an error build
            // up from button to button.
            EXPECT_EQ(b->X(), std::nearbyint((cell - b->Width()) / 2 + AMargin + i * cell)) << i;
            EXPECT_EQ(b->Y(), std::nearbyint((bar->Height() - b->Height()) / 2)) << i;
        }
    };
    expectCells(0);
    const QSizeF buttonSize = bar->Items()[0]->Size();
    TRange margin(10, 0, 1000, 10);
    bar->SetHoriMargin(&margin);
    expectCells(10);
    // The same rule called directly with fixed numbers: x is (70 - 30) / 2 + 10 = 30 and y is (56
    // - 44) / 2 = 6.
    EXPECT_EQ(IconbarButtonPos(QSizeF(300, 56), 10, 4, 0, QSizeF(30, 44)), QPointF(30, 6));
    bar->SetSize(QSizeF(400, 80));
    expectCells(10);
    EXPECT_EQ(bar->Items()[0]->Size(), buttonSize) << "the buttons keep their size";

    for (TWireComponent* c : bar->Items())
        ExpectLocked(c);
    EXPECT_EQ(bar->CreateNewCom(QStringLiteral("Shape"), QPointF(), QString()), nullptr);
    auto* again = qobject_cast<TWireIconbar*>(Reloaded(bar));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->Count(), 4);
    EXPECT_EQ(again->HoriMargin()->Value(), 0) << "the margin is not stored";
    for (int i = 0; i < 4; ++i) {
        ExpectLocked(again->Items()[i]);
        // The reloaded bar has margin 0, so spreading anew at 400 wide would use cells of 100
        // instead of 95 and move the buttons. Equal positions show that the stored ones are kept
        // on reading.
        EXPECT_EQ(again->Items()[i]->pos(), bar->Items()[i]->pos());
    }
}

// A page of icon buttons read and painted on a worker thread: the circle's outline, the
// badge's red and the bar's buttons.
TEST(IconButtonKindPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    // Made on the main thread as a user places them, then read and painted elsewhere.
    QString controls;
    {
        // The page lives only in this block; what reaches the worker thread is the text in
        // controls and no component.
        KindPageLayer page;
        TWireComponent* button = page.Root->CreateNewCom(QStringLiteral("IconButton2"), QPointF(10, 10), QString());
        TWireComponent* alarm = page.Root->CreateNewCom(QStringLiteral("AlarmIcon2"), QPointF(80, 10), QString());
        TWireComponent* bar = page.Root->CreateNewCom(QStringLiteral("IconBar"), QPointF(10, 80), QString());
        ASSERT_TRUE(button && alarm && bar);
        // The form of arg with several arguments replaces all the markers in one pass, so a
        // percent sign inside one component's XML is not taken for a marker.
        controls = QStringLiteral("<controls>%1%2%3</controls>")
                       .arg(ComponentXmlText(button), ComponentXmlText(alarm), ComponentXmlText(bar));
    }
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(controls, p.Platform, QSize(320, 150), false, failure);
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/icon-buttons-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // The circle's dark outline on its left edge, white inside it.
        int darkest = 255;
        // Row 29 is the middle of the button: 10 + 38 / 2. Its left edge is at x = 10, and taking
        // the darkest of four pixels allows for smoothing that spreads the outline.
        for (int x = 9; x <= 12; ++x)
            darkest = std::min(darkest, qGray(img.pixel(x, 29)));
        EXPECT_LT(darkest, 0xA0);
        // Four pixels inside the edge, but still left of the icon, which starts at 10 + 7 = 17.
        EXPECT_TRUE(IsNearColor(img.pixel(14, 29), Qt::white, 8));
        // The badge: red in the alarm icon's top right corner, beside its white "2".
        EXPECT_TRUE(IsNearColor(img.pixel(94, 16), Qt::red, 60)) << std::hex << img.pixel(94, 16);
        // Each of the bar's buttons draws its icon placeholder in its cell.
        int inked = 0;
        // Without a margin the cells are 300 / 4 = 75 wide, and 28 is half the bar's height. The
        // break leaves only the x loop, so a cell counts at most once and a total of 4 means that
        // no cell is blank.
        for (int cell = 0; cell < 4; ++cell)
            for (int x = 10 + cell * 75; x < 10 + (cell + 1) * 75; ++x)
                if (!IsNearColor(img.pixel(x, 80 + 28), Qt::white, 8)) {
                    ++inked;
                    break;
                }
        EXPECT_EQ(inked, 4);
    }
}
