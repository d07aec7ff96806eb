// The flat speed button and the button row, driven by real pointer events.
#include <gtest/gtest.h>

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.Error.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include "support/TestSupport.h"

namespace {
// Tests a flat button and a row of such buttons through what a user sees: tints, check state,
// popups, picture placement and painted pixels. Pointer events go straight to the widgets, and the
// tests then read the button's state, count its signals or grab its image. A button's check
// behaviour depends on its siblings, on its group number and on whether something listens to
// CheckChanged, so the tests set these up before clicking. The row creates its buttons itself, and
// its selection mode is fixed by the first choice.
QImage Icon(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    return img;
}

// Presses and releases at the centre, so the release falls inside the button and counts as a
// click.
void Click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}
} // namespace

TEST(SpeedButton, TintsFollowHoverPressAndCheckState)
{
    QWidget host;
    auto* b = new TKVSpeedButton(&host);
    b->SetBackgroundColor(0xFF102030);
    host.show();
    // Tints are built from the background colour without its alpha; the state supplies the
    // opacity: 0.1 for hover, 0.2 for pressed.
    const TColorRef rgb = AlphaColorToColorRef(0xFF102030);
    // Sent by hand and handled before sendEvent returns, so the test does not depend on where the
    // real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->DrawBackgroundColor(), ColorWithOpacity(rgb, 0.1));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->DrawBackgroundColor(), ColorWithOpacity(rgb, 0.2));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->DrawBackgroundColor(), ColorWithOpacity(rgb, 0.1));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->DrawBackgroundColor(), 0u);
    // Released outside: the leave tint; a checked button keeps its 0.1 tint on leave.
    b->SetCanChecked(true);
    b->SetIsChecked(true);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(50, 50));
    // The release fell outside the button, so the check state was not toggled.
    EXPECT_TRUE(b->IsChecked());
    EXPECT_EQ(b->DrawBackgroundColor(), ColorWithOpacity(rgb, 0.1));
}

TEST(SpeedButton, UngroupedCheckableButtonTogglesAndReportsEveryClick)
{
    QWidget host;
    auto* b = new TKVSpeedButton(&host);
    b->SetCanChecked(true);
    // Connected before the first click, so it counts both the checking and the unchecking.
    QSignalSpy spy(b, &TKVSpeedButton::CheckChanged);
    host.show();
    Click(b);
    EXPECT_TRUE(b->IsChecked());
    Click(b);
    EXPECT_FALSE(b->IsChecked());
    EXPECT_EQ(spy.count(), 2);
}

TEST(SpeedButton, GroupRulesAmongSiblings)
{
    for (bool withOtherGroup : {false, true}) {
        SCOPED_TRACE(withOtherGroup ? "with a sibling of another group" : "one group only");
        QWidget host;
        QList<TKVSpeedButton*> group;
        for (int i = 0; i < 3; ++i) {
            auto* b = new TKVSpeedButton(&host);
            b->move(30 * i, 0);
            b->SetCanChecked(true);
            b->SetGroupIndex(5);
            group << b;
        }
        if (withOtherGroup) {
            // Its group index is left at the default, which makes it a sibling outside group 5.
            auto* other = new TKVSpeedButton(&host);
            other->SetCanChecked(true);
            other->move(100, 0);
        }
        host.show();
        Click(group[0]);
        ASSERT_TRUE(group[0]->IsChecked());
        // Made after the first click, so it counts only the second one, on a button that is
        // already checked.
        QSignalSpy spy(group[0], &TKVSpeedButton::CheckChanged);
        Click(group[0]);
        // Refused without another group beside it, yet reported either way.
        EXPECT_EQ(group[0]->IsChecked(), !withOtherGroup);
        EXPECT_EQ(spy.count(), 1);
        // With the other sibling present group[0] has just been unchecked, so the exclusive choice
        // is tested only without it.
        if (!withOtherGroup) {
            Click(group[2]);
            EXPECT_TRUE(group[2]->IsChecked());
            EXPECT_FALSE(group[0]->IsChecked());
            EXPECT_FALSE(group[1]->IsChecked());
        }
    }
}

TEST(SpeedButton, NonCheckableButtonIgnoresCheckRequests)
{
    TKVSpeedButton b;
    b.SetCanChecked(true);
    EXPECT_FALSE(b.GetCanCheck()) << "no check handler assigned";
    b.SetCanChecked(false);
    // The spy doubles as the missing check handler: connecting it to the signal is what lets
    // GetCanCheck turn true further down. While checking is switched off, the listener alone is
    // not enough.
    QSignalSpy spy(&b, &TKVSpeedButton::CheckChanged);
    b.SetIsChecked(true);
    EXPECT_FALSE(b.IsChecked());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(b.GetCanCheck());
    b.SetCanChecked(true);
    EXPECT_TRUE(b.GetCanCheck());
}

TEST(SpeedButton, PopupWinsOverMenuAndCheckableButtonsOpenNeither)
{
    QWidget host;
    host.resize(300, 300);
    auto* b = new TKVSpeedButton(&host);
    auto* popup = new QWidget(&host);
    popup->resize(40, 40);
    popup->hide();
    QMenu menu;
    menu.addAction("x");
    b->SetDropDownPopup(popup);
    b->SetDropDownMenu(&menu);
    host.show();
    Click(b);
    EXPECT_TRUE(popup->isVisible());
    // The popup opens at the button's lower left corner: the button lies at (0, 0) and is 24 high.
    EXPECT_EQ(popup->pos(), QPoint(0, 24));
    EXPECT_FALSE(menu.isVisible());
    popup->hide();
    b->SetDropDownPopup(nullptr);
    Click(b);
    // The menu is still open after the click has returned, so opening it must not block until it
    // closes.
    EXPECT_TRUE(menu.isVisible());
    // Hidden again so that the last check sees only what the next click does.
    menu.hide();
    b->SetCanChecked(true);
    Click(b);
    EXPECT_FALSE(menu.isVisible());
}

TEST(SpeedButton, ClickRunsTheAssignedAction)
{
    QWidget host;
    auto* b = new TKVSpeedButton(&host);
    QAction action;
    QSignalSpy spy(&action, &QAction::triggered);
    b->SetAction(&action);
    host.show();
    Click(b);
    EXPECT_EQ(spy.count(), 1);
}

TEST(SpeedButton, IconAndArrowPlacement)
{
    struct Case {
        QSize button, icon;
        int bitmapSize;
        bool arrow;
        QRectF picture, arrowRect;
    };
    // The picture is scaled to the bitmap size with its proportions kept and then centred: 32 x 16
    // becomes 16 x 8, at x (24 - 16) / 2 = 4 and y (24 - 8) / 2 = 8. With an arrow the picture
    // keeps to the left, at x 4 instead of the centred 12, and the arrow is centred in height: (24
    // - 4) / 2 = 10. Without one the arrow rectangle is empty.
    const Case cases[] = {
        {{24, 24}, {32, 32}, 16, false, {4, 4, 16, 16}, {}},
        {{24, 24}, {32, 16}, 16, false, {4, 8, 16, 8}, {}},
        {{40, 24}, {16, 16}, 16, true, {4, 4, 16, 16}, {28, 10, 7, 4}},
        {{25, 25}, {16, 16}, 16, false, {4, 4, 16, 16}, {}}, // 4.5 rounds to the even 4
    };
    for (const Case& c : cases) {
        TKVSpeedButton b;
        b.resize(c.button);
        b.SetBitmap(Icon(c.icon.width(), c.icon.height()));
        b.SetBitmapSize(c.bitmapSize);
        b.SetArrowVisible(c.arrow);
        EXPECT_EQ(b.PictureRect(), c.picture);
        EXPECT_EQ(b.ArrowRect(), c.arrowRect);
    }
}

TEST(SpeedButton, EmptyIconPaintsOnlyTintAndBorder)
{
    TKVSpeedButton b;
    b.resize(40, 24);
    b.SetArrowVisible(true);
    b.SetBorderVisible(true);
    b.SetBorderColor(0xFF0000FF);
    // Without an icon the arrow is left out too, even though it is switched on.
    EXPECT_TRUE(b.PictureRect().isNull());
    const QImage shot = b.grab().toImage();
    // Border on the edge, nothing where an arrow would be.
    EXPECT_EQ(QColor(shot.pixel(0, 12)).blue(), 255);
    // Pixel (30, 12) lies inside the arrow rectangle that a 40 x 24 button with an icon has, x 28
    // to 35 and y 10 to 14.
    EXPECT_EQ(qAlpha(shot.pixel(30, 12)), qAlpha(shot.pixel(10, 12)));
    EXPECT_NE(QColor(shot.pixel(30, 12)), QColor(0xFF41C7D6));
}

TEST(SpeedButton, CheckedButtonShowsTheCheckBitmapAndItsBorder)
{
    QWidget host;
    host.resize(24, 24);
    auto* b = new TKVSpeedButton(&host);
    QImage normal(16, 16, QImage::Format_ARGB32);
    normal.fill(Qt::green);
    QImage checked(16, 16, QImage::Format_ARGB32);
    checked.fill(Qt::blue);
    b->SetBitmap(normal);
    b->SetCheckBitmap(checked);
    b->SetCheckBitmap(QImage()); // ignored
    b->SetCanChecked(true);
    // Grabbed before checking, to show that the check bitmap does not replace the normal one too
    // early.
    EXPECT_EQ(QColor(b->grab().toImage().pixel(12, 12)), QColor(Qt::green));
    b->SetIsChecked(true);
    const QImage shot = b->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(12, 12)), QColor(Qt::blue));
    // This border comes with the checked state; the test never switches a border on.
    EXPECT_EQ(QColor(shot.pixel(0, 12)), QColor::fromRgba(0xFF909090));
}

namespace {
// Stands in for a callout panel and records the last offset the button sent. It starts at -1,
// which differs from every offset expected below, and it does not own the panel widget.
struct Callout : ICalloutPanel {
    Callout(QWidget* p, TCalloutSide s) : panel(p), side(s) {}
    QWidget* panel;
    TCalloutSide side;
    double offset = -1;
    QWidget* CalloutWidget() override { return panel; }
    TCalloutSide CalloutSide() const override { return side; }
    double CalloutWidth() const override { return 12; }
    void SetCalloutOffset(double v) override { offset = v; }
};
} // namespace

TEST(SpeedButton, CalloutPointerFollowsTheButton)
{
    QWidget host;
    host.resize(400, 400);
    auto* panel = new QWidget(&host);
    panel->setGeometry(100, 100, 200, 200);
    auto* b = new TKVSpeedButton(&host);
    b->setGeometry(150, 60, 24, 24);
    host.show();
    Callout top(panel, TCalloutSide::Top);
    b->SetCalloutPanel(&top);
    EXPECT_DOUBLE_EQ(top.offset, 56); // centre x 162 is 62 in the panel, minus half the callout
    b->move(170, 60);
    // Moving the button is enough to update the offset: the centre is now 170 + 12 = 182, so 182 -
    // 100 - 6 = 76.
    EXPECT_DOUBLE_EQ(top.offset, 76);
    Callout left(panel, TCalloutSide::Left);
    b->SetCalloutPanel(&left);
    // A side callout uses the vertical centre: 60 + 12 = 72, less the panel's top 100 and half the
    // callout 6, gives -34. Negative offsets are passed on, not clamped to 0.
    EXPECT_DOUBLE_EQ(left.offset, -34);
    // The callouts are destroyed before host and its button, so the button must let go of them
    // first.
    b->SetCalloutPanel(nullptr);
}

TEST(ButtonRow, ItemCountSelectionAndMode)
{
    TKvButtonGroup row;
    // Both sizes are set before the items are made, as the new buttons take them over.
    row.ButtonSize = 30;
    row.ButtonBitmapSize = 20;
    QSignalSpy change(&row, &TKvButtonGroup::Change);
    row.SetItemCount(3);
    ASSERT_EQ(row.Items().size(), 3);
    EXPECT_EQ(row.Items()[0]->size(), QSize(30, 30));
    EXPECT_EQ(row.Items()[0]->BitmapSize(), 20);
    EXPECT_TRUE(row.Items()[2]->CanChecked());
    EXPECT_EQ(row.SelectedIndex(), -1);
    row.SetSelectedIndex(1);
    EXPECT_EQ(row.SelectedIndex(), 1);
    // The spy has been listening since before the items were added, so adding them reported no
    // change.
    EXPECT_EQ(change.count(), 1);
    TKVSpeedButton* first = row.Items()[0];
    row.SetItemCount(1);
    ASSERT_EQ(row.Items().size(), 1);
    // Shrinking removes buttons from the end and keeps the first object instead of building a new
    // row.
    EXPECT_EQ(row.Items()[0], first);
    row.SetItemCount(0);
    EXPECT_TRUE(row.Items().isEmpty());
    // The buttons are deleted at once, not left for the event loop.
    EXPECT_TRUE(row.children().isEmpty());
}

TEST(ButtonRow, MultiSelectModeIsChosenOnce)
{
    TKvButtonGroup row;
    // Choosing false explicitly already uses up the one change, although repeating the same value
    // is allowed.
    row.SetIsMultiSelect(false);
    row.SetIsMultiSelect(false);
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { row.SetIsMultiSelect(true); }),
              "IsMultiSelect property can change once only.");
    EXPECT_FALSE(row.IsMultiSelect());

    TKvButtonGroup multi;
    multi.SetIsMultiSelect(true);
    multi.SetItemCount(3);
    // Items get their own index as group number, so checking one does not uncheck another.
    EXPECT_EQ(multi.Items()[2]->GroupIndex(), 2);
    multi.SetSelectedIndex(0);
    // In multi-select mode setting a selected index checks nothing, and reading it gives -1 even
    // when a button is checked.
    EXPECT_FALSE(multi.Items()[0]->IsChecked());
    multi.Items()[0]->SetIsChecked(true);
    EXPECT_EQ(multi.SelectedIndex(), -1);
}
