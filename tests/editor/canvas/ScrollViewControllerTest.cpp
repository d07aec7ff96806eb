// The scroll view controller on its own: bars placed along the view and moved to its other
// side at the canvas's edges, buttons at the bars' ends, the size text in page units, and
// the content's size held between the view's and 6,000 page units.
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "Libs/KvComs/KVControls.h"
#include "editor/canvas/UScrollViewController.h"

namespace {

class ScrollViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Host.resize(400, 300);
        Host.show();
        Ctrl = new TScrollViewController(&Host);
        Ctrl->SetShown(true);
    }
    QWidget Host;
    TScrollViewController* Ctrl = nullptr;
};

TEST_F(ScrollViewControllerTest, BarsFollowTheViewAndFlipAtTheCanvasEdges)
{
    struct Case {
        QRectF Bound;
        QRect VBar;
        QRect HBar;
    };
    const Case cases[] = {
        {{50, 50, 200, 100}, {250, 66, 16, 68}, {66, 150, 168, 16}},
        // Touching the bottom edge: the horizontal bar goes above the view.
        {{50, 180, 200, 110}, {250, 196, 16, 78}, {66, 164, 168, 16}},
        // Touching the right edge: the vertical bar goes to its left.
        {{180, 50, 210, 100}, {164, 66, 16, 68}, {196, 150, 178, 16}},
    };
    for (const Case& c : cases) {
        Ctrl->SetContentSize(QSizeF(c.Bound.width() + 2, c.Bound.height() + 2));
        Ctrl->SetBoundRect(c.Bound);
        EXPECT_EQ(Ctrl->VScrollBar()->geometry(), c.VBar);
        EXPECT_EQ(Ctrl->HScrollBar()->geometry(), c.HBar);
        EXPECT_EQ(Ctrl->LeftBtn()->pos(), c.HBar.topLeft() - QPoint(16, 0));
        EXPECT_EQ(Ctrl->RightBtn()->pos(), c.HBar.topLeft() + QPoint(c.HBar.width(), 0));
        EXPECT_EQ(Ctrl->TopBtn()->pos(), c.VBar.topLeft() - QPoint(0, 16));
        EXPECT_EQ(Ctrl->BottomBtn()->pos(), c.VBar.topLeft() + QPoint(0, c.VBar.height()));
        EXPECT_EQ(Ctrl->LeftBtn()->size(), QSize(14, 14));
    }
    // A bar the view does not scroll is hidden with its buttons.
    Ctrl->SetIsShowHScrollBar(false);
    EXPECT_FALSE(Ctrl->HScrollBar()->isVisible());
    EXPECT_FALSE(Ctrl->LeftBtn()->isVisible());
    EXPECT_TRUE(Ctrl->TopBtn()->isVisible());
    EXPECT_EQ(Ctrl->HScrollValue(), 0);
}

TEST_F(ScrollViewControllerTest, TheSizeTextIsInPageUnitsAndTheContentStaysWithinItsLimits)
{
    Ctrl->SetScaleValue(2);
    Ctrl->SetContentSize(QSizeF(750, 3248));
    EXPECT_EQ(Ctrl->Info(), "w : 375  h : 1624");

    Ctrl->SetScaleValue(1);
    Ctrl->SetBoundRect(QRectF(20, 20, 198, 148));
    Ctrl->SetContentSize(QSizeF(5995, 200));
    QSizeF reported;
    Ctrl->ApplyContentSize = [&](const QSizeF& ASize) { return reported = ASize; };
    int ends = 0;
    QObject::connect(Ctrl, &TScrollViewController::ContentSizingEnded, Ctrl, [&] { ++ends; });
    QTest::mouseClick(Ctrl->RightBtn(), Qt::LeftButton, Qt::ControlModifier, QPoint(7, 7));
    EXPECT_EQ(reported.width(), 6000) << "never beyond 6,000 page units";
    EXPECT_EQ(Ctrl->ContentSize().width(), 6000);
    EXPECT_EQ(ends, 1);
    for (int i = 0; i < 8; ++i)
        QTest::mouseClick(Ctrl->TopBtn(), Qt::LeftButton, Qt::ControlModifier, QPoint(7, 7));
    EXPECT_EQ(Ctrl->ContentSize().height(), 148) << "never smaller than the view";
    // A right press only stops: nothing changes, nothing is reported.
    QTest::mouseClick(Ctrl->BottomBtn(), Qt::RightButton, Qt::NoModifier, QPoint(7, 7));
    EXPECT_EQ(Ctrl->ContentSize().height(), 148);
    EXPECT_EQ(ends, 9);
    EXPECT_FALSE(Ctrl->IsPressed());

    // Ctrl pressed while the button is held steps by ten from then on; letting it go, by one.
    QTest::mousePress(Ctrl->BottomBtn(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
    EXPECT_EQ(Ctrl->Step(), 1);
    QTest::keyPress(Ctrl->BottomBtn(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Ctrl->Step(), 10);
    QTest::keyRelease(Ctrl->BottomBtn(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Ctrl->Step(), 1);
    QTest::mouseRelease(Ctrl->BottomBtn(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
    EXPECT_FALSE(Ctrl->AutoTimer()->isActive());
}

} // namespace
