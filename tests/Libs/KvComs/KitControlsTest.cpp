// Check box, radio button, wheel-proof combo and spin box, link label, line, progress
// bar and icon button.
#include <gtest/gtest.h>

#include "Libs/KvComs/KVControls.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

namespace {
// Delivers the event synchronously and straight to the widget, so neither focus nor a real pointer
// is needed. dy is the vertical angle delta in eighths of a degree: 120 is one notch of an
// ordinary wheel, and the sign gives the direction.
void Wheel(QWidget* w, int dy)
{
    QWheelEvent ev(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &ev);
}
} // namespace

TEST(KitBoxes, WheelNeverChangesComboOrSpinBox)
{
    TKvComboBox combo;
    combo.addItems({"a", "b", "c"});
    combo.setCurrentIndex(1);
    TKvSpinBox spin;
    spin.setRange(0, 100);
    spin.SetValue(5);
    for (int dy : {120, -120}) {
        Wheel(&combo, dy);
        Wheel(&spin, dy);
    }
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_FLOAT_EQ(spin.Value(), 5);
}

TEST(KitBoxes, SpinBoxValueOverwritesThePreviousValues)
{
    TKvSpinBox spin;
    spin.setRange(0, 100);
    // PrevList hands out a modifiable list, which is seeded here with two different values.
    // SetValue(5) has to replace both: shifting the new value in would give {2, 5} instead of {5,
    // 5}.
    spin.PrevList() = {1, 2};
    spin.SetValue(5);
    EXPECT_EQ(spin.PrevList(), QList<float>({5, 5}));
    EXPECT_FLOAT_EQ(spin.PreValue(), 5);
}

TEST(KitBoxes, AutoSizedCheckBoxGrowsWithItsCaption)
{
    // Both boxes get the same size and caption and differ only in the auto-size flag, so the
    // growth can be put down to that flag alone.
    TKvCheckBox sized, fixed;
    sized.resize(40, 20);
    fixed.resize(40, 20);
    sized.SetIsAutoSize(true);
    sized.SetText("A considerably longer caption");
    fixed.SetText("A considerably longer caption");
    EXPECT_GT(sized.width(), 100);
    EXPECT_EQ(fixed.width(), 40);
}

// The group is the pair of window and name. Buttons a and b share form1 and c sits alone on form2,
// while the three names differ only in case, so a and b exclude each other and c is independent.
TEST(KitBoxes, RadioGroupsByCaseInsensitiveNameWithinOneWindow)
{
    QWidget form1, form2;
    auto* a = new TKvRadioButton(&form1);
    auto* b = new TKvRadioButton(&form1);
    b->move(0, 30);
    auto* c = new TKvRadioButton(&form2);
    a->SetGroupName("Size");
    b->SetGroupName("SIZE");
    c->SetGroupName("size");
    form1.show();
    form2.show();
    // Counts only a's signal: nothing when c is checked, 1 after the first click, still 1 after a
    // click on the already checked button, and 2 once b takes the check away. Losing the check
    // therefore raises Change as well.
    QSignalSpy changes(a, &TKvRadioButton::Change);
    c->SetIsChecked(true);
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a->IsChecked());
    EXPECT_TRUE(c->IsChecked()) << "another window is another group";
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a->IsChecked()) << "a checked radio button stays checked";
    EXPECT_EQ(changes.count(), 1);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->IsChecked());
    EXPECT_FALSE(a->IsChecked());
    EXPECT_EQ(changes.count(), 2);
    // Space on an unchecked button checks it.
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Space);
    EXPECT_TRUE(a->IsChecked());
    EXPECT_FALSE(b->IsChecked());
}

TEST(KitBoxes, RadioDataValueAndLinkedAction)
{
    QWidget form;
    auto* a = new TKvRadioButton(&form);
    auto* b = new TKvRadioButton(&form);
    a->SetData(true);
    EXPECT_TRUE(a->IsChecked());
    // A string is not converted, not even "yes": it counts as false, and Data then reads back that
    // Boolean rather than the string.
    a->SetData(QStringLiteral("yes"));
    EXPECT_FALSE(a->IsChecked()) << "anything but a Boolean unchecks";
    EXPECT_EQ(a->Data(), QVariant(false));
    QAction action;
    action.setCheckable(true);
    b->SetAction(&action);
    // Connected after SetAction, so whatever the linking itself raises is not counted. The two
    // signals expected are the check that comes from the action and the uncheck made on the
    // button.
    QSignalSpy changes(b, &TKvRadioButton::Change);
    action.setChecked(true);
    EXPECT_TRUE(b->IsChecked());
    // The link works in both directions: the action's state reached the button above, and here the
    // button's state reaches the action. The action's answer must not raise a further Change.
    b->SetIsChecked(false);
    EXPECT_FALSE(action.isChecked());
    EXPECT_EQ(changes.count(), 2);
    a->SetIsChecked(true);
    EXPECT_FALSE(b->IsChecked());
}

TEST(KitLabel, LinkLookFollowsTheHover)
{
    // The hovered look is the same in both cases. Only the underline after leaving depends on the
    // flag, while the colour goes back to the normal one either way.
    struct Case {
        bool always;
        bool underlinedAfterLeave;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        TKvlabel label;
        label.setText("link");
        // Set explicitly so that the colour expected after the leave is known. The hover colour is
        // not set in this test, so the 0xFFFE4066 below is the label's own link colour.
        label.SetFontNormalColor(0xFF000000);
        label.SetIsLink(true);
        label.SetIsUnderLineAlways(c.always);
        // Enter and leave are built by hand and sent directly, so the label need not be shown and
        // the real pointer position has no influence.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(&label, &enter);
        EXPECT_TRUE(label.IsUnderlined());
        EXPECT_EQ(label.FontColor(), 0xFFFE4066u);
        EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        EXPECT_EQ(label.IsUnderlined(), c.underlinedAfterLeave);
        EXPECT_EQ(label.FontColor(), 0xFF000000u);
    }
}

TEST(KitLine, SegmentByLineType)
{
    TKvLine line;
    line.resize(50, 20);
    // A pen of width 2 moves the segment inwards by half its width, so that the stroke is not cut
    // off at the edge: 50 by 20 pixels give x from 1 to 49 and y from 1 to 19.
    line.SetStroke(QPen(Qt::black, 2));
    const QLineF diagonal(1, 1, 49, 19);
    // Top and Left run along their edges. Bottom and Right give the same segment as Diagonal, from
    // the upper left to the lower right corner.
    const std::pair<TLineType, QLineF> cases[] = {
        {TLineType::Top, QLineF(1, 1, 49, 1)},   {TLineType::Left, QLineF(1, 1, 1, 19)},
        {TLineType::Bottom, diagonal},           {TLineType::Right, diagonal},
        {TLineType::Diagonal, diagonal},
    };
    for (const auto& [type, segment] : cases) {
        line.SetLineType(type);
        EXPECT_EQ(line.LineSegment(), segment);
    }
    line.SetLineType(TLineType::Top);
    const QImage shot = line.grab().toImage();
    // The stroke covers the rows around y = 1, so (25, 1) lies on the black line and (25, 15) well
    // below it. A lightness below 128 means the darker half of the scale.
    EXPECT_LT(QColor(shot.pixel(25, 1)).lightness(), 128);
    EXPECT_NE(shot.pixel(25, 15), shot.pixel(25, 1)) << "nothing drawn away from the top edge";
}

TEST(KitProgressBar, ClampBarAndCaption)
{
    struct Case {
        float min, value;
        float expectValue;
        int barWidth;
        const char* caption;
    };
    // The width is the value's share of the maximum times 98, rounded: 5.5 gives 5.39 and so 5,
    // and 20 gives 19.6 and so 20. The share is taken from zero, not from the minimum, otherwise
    // the value 20 with minimum 20 would give an empty bar. Captions have at most two decimals and
    // drop a zero before the point.
    const Case cases[] = {
        {0, 150, 100, 98, "100%"}, {0, 5.5f, 5.5f, 5, "5.5%"}, {0, 0.5f, 0.5f, 0, ".5%"},
        {0, 0, 0, 0, "0%"},        {20, 10, 20, 20, "20%"},     {0, 12.345f, 12.345f, 12, "12.35%"},
    };
    for (const Case& c : cases) {
        TKvProgressBar bar; // 100 wide: 98 inside the margins
        QSignalSpy change(&bar, &TKvProgressBar::Change);
        bar.SetMinValue(c.min);
        bar.SetValue(c.value);
        EXPECT_FLOAT_EQ(bar.Value(), c.expectValue);
        EXPECT_EQ(bar.BarWidth(), c.barWidth);
        EXPECT_EQ(bar.Caption(), QString(c.caption));
        // One Change for each of the two setter calls, also where the value was clamped, as with
        // 150 or with 10 below the minimum of 20.
        EXPECT_EQ(change.count(), 2);
    }
    TKvProgressBar none;
    // A maximum of 0 leaves nothing to divide by, and the bar has to come out empty instead of
    // with an undefined width.
    none.SetMaxValue(0);
    EXPECT_EQ(none.BarWidth(), 0);
    EXPECT_EQ(none.Caption(), "0%");
}

TEST(KitProgressBar, PaintsTheBarInItsColour)
{
    TKvProgressBar bar;
    // Without the caption no text can fall on the sampled pixels. With the value at 50, x = 20
    // lies in the bar, x = 80 in the track and x = 0 on the border.
    bar.SetShowValue(false);
    bar.SetValue(50);
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 10)), QColor::fromRgba(0xFFFACF4E));
    EXPECT_EQ(QColor(shot.pixel(80, 10)), QColor(Qt::white)) << "the track keeps a plain fill until coloured";
    EXPECT_EQ(QColor(shot.pixel(0, 10)), QColor::fromRgba(0xFF41C7D6)) << "border";
    bar.SetTrackColor(0xFF102030);
    EXPECT_EQ(QColor(bar.grab().toImage().pixel(80, 10)), QColor::fromRgba(0xFF102030));
}

TEST(KitIconButton, ModalResultClosesTheDialogButEnterOnlyClicks)
{
    QDialog dlg;
    auto* b = new TKvIconButton(&dlg);
    b->SetModalResult(6);
    QSignalSpy clicked(b, &TKvIconButton::Clicked);
    // exec blocks in its own event loop, so the input is queued beforehand and runs once the
    // dialog is open.
    QTimer::singleShot(0, [&] {
        b->setFocus();
        // Return raises Clicked but leaves the dialog open. Only the mouse click passes the modal
        // result on, which is why exec returns 6 and two clicks are counted.
        QTest::keyClick(b, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 10));
    });
    EXPECT_EQ(dlg.exec(), 6);
    EXPECT_EQ(clicked.count(), 2);
}

TEST(KitIconButton, AutoSizeCountsTheIconOnlyWhenVisible)
{
    TKvIconButton b;
    b.SetText("Go");
    b.SetBitmapSize(40);
    b.SetAutoSize(true);
    const QSize withIcon = b.size();
    b.SetIconVisible(false);
    const QSize without = b.size();
    // The text is the same both times and cancels out: the icon adds its 40 pixels plus 3 more in
    // width. The height is 40 plus 12 with the icon and follows the text without it.
    EXPECT_EQ(withIcon.width() - without.width(), 43);
    EXPECT_EQ(withIcon.height(), 52);
    EXPECT_LT(without.height(), 40);
}

TEST(KitIconButton, HoverAnimatesTheBackgroundColour)
{
    TKvIconButton b;
    b.SetFillColor(0xFF000000);
    b.SetHoverColor(0xFFFFFFFF);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&b, &enter);
    ASSERT_EQ(b.Animation()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(b.Animation()->duration(), 100);
    // Moves the animation to its end by hand, so the test does not depend on real time.
    b.Animation()->setCurrentTime(100);
    EXPECT_EQ(b.BackgroundColor(), 0xFFFFFFFFu);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    // Halfway back the colour lies somewhere between the two, so only the difference from the
    // hover colour is checked. The exact fill colour is due at the end, at 100.
    b.Animation()->setCurrentTime(50);
    EXPECT_NE(b.BackgroundColor(), 0xFFFFFFFFu);
    b.Animation()->setCurrentTime(100);
    EXPECT_EQ(b.BackgroundColor(), 0xFF000000u);
}
