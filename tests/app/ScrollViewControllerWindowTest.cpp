// The canvas bars of a scroll view whose content is edited, on the shown window: they show
// when the user double clicks into the view and go when the user leaves it; the lengthen
// and shorten buttons change the content's size (by ten with Ctrl, repeating while held,
// never below the view's size), the wheel over a bar scrolls the content; each is one step
// of the history that Ctrl+Z and Ctrl+Y take back and put again.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KVControls.h"
#include "components/kinds/UWireScrollView.h"
#include "editor/canvas/UScrollViewController.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

class ScrollViewControllerWindowTest : public CanvasWindowTest {
protected:
    void EnterView()
    {
        Click({250, 160});
        QTest::mouseDClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewOf({250, 160}));
        QTest::mouseRelease(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewOf({250, 160}));
        QApplication::processEvents();
    }
    TWireScrollViewPanelContent* Content() const
    {
        auto* v = qobject_cast<TWireScrollView*>(Com("v"));
        return v ? v->ContentPanelChild() : nullptr;
    }
    TScrollViewController* Ctrl() const { return Worker()->ScrollViewController(); }
    void ClickButton(QWidget* AButton, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::mouseClick(AButton, Qt::LeftButton, AModifiers, QPoint(7, 7));
        QApplication::processEvents();
    }
};

TEST_F(ScrollViewControllerWindowTest, ButtonsResizeTheContentOneStepEachAndTheBarsFollowTheView)
{
    OpenPageWith(ScrollViewControlXml(
        "v", 150, 100, 200, 150, 200, 150,
        R"(<control controlID="s" controlTypeID="Shape" x="20" y="20" w="60" h="30" zOrder="0"/>)", true));
    TWireScrollViewPanelContent* content = Content();
    ASSERT_NE(content, nullptr);
    EnterView();
    ASSERT_EQ(Worker()->ActiveGroup(), content);
    TScrollViewController* ctrl = Ctrl();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_TRUE(ctrl->isVisible());
    EXPECT_TRUE(ctrl->HScrollBar()->isVisible());
    EXPECT_TRUE(ctrl->VScrollBar()->isVisible());
    EXPECT_TRUE(ctrl->BottomBtn()->isVisible());
    EXPECT_EQ(ctrl->Info(), "w : 200  h : 150");
    // The bars lie along the view: the vertical one at its right, the horizontal one under it.
    const QPointF viewBottomRight = Area()->SceneToView(Worker()->ContentToScene({350, 250}));
    EXPECT_NEAR(ctrl->VScrollBar()->geometry().left(), viewBottomRight.x() - 1, 1.01);
    EXPECT_NEAR(ctrl->HScrollBar()->geometry().top(), viewBottomRight.y() - 1, 1.01);
    EXPECT_EQ(ctrl->BottomBtn()->pos(),
              QPoint(ctrl->VScrollBar()->x(), ctrl->VScrollBar()->y() + ctrl->VScrollBar()->height()));

    CheckUndoRedo("lengthen", [&] { ClickButton(ctrl->BottomBtn()); });
    EXPECT_EQ(content->Height(), 151);
    EXPECT_EQ(content->Y(), -1) << "the growing end stays in view";
    EXPECT_EQ(ctrl->Info(), "w : 200  h : 151");
    CheckUndoRedo("lengthen by ten with Ctrl", [&] { ClickButton(ctrl->RightBtn(), Qt::ControlModifier); });
    EXPECT_EQ(content->Width(), 210);
    // The growing end stays in view: the content scrolled with it.
    EXPECT_EQ(content->X(), -10);

    // Held, the button repeats after 300 ms, every 5 ms, as one step.
    const int steps = Steps();
    QTest::mousePress(ctrl->BottomBtn(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
    EXPECT_EQ(content->Height(), 152);
    QTest::qWait(200);
    EXPECT_EQ(content->Height(), 152) << "no repeat before 300 ms";
    // A loaded machine fires the 5 ms repeats late: wait for them rather than for a time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->Height() > 160; }, 10000));
    QTest::mouseRelease(ctrl->BottomBtn(), Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
    const double held = content->Height();
    EXPECT_GT(held, 160);
    EXPECT_EQ(Steps(), steps + 1);
    QTest::qWait(50);
    EXPECT_EQ(content->Height(), held) << "the release stops it";

    // Shortening stops at the view's own size; a right press does nothing.
    for (int i = 0; i < 3; ++i)
        ClickButton(ctrl->LeftBtn(), Qt::ControlModifier);
    EXPECT_EQ(content->Width(), 200);
    EXPECT_EQ(content->X(), 0);
    QTest::mouseClick(ctrl->TopBtn(), Qt::RightButton, Qt::NoModifier, QPoint(7, 7));
    EXPECT_EQ(content->Height(), held);

    // The wheel over the vertical bar scrolls the content by 30 % of the turn.
    auto wheelOnBar = [&](int ADelta) {
        QWheelEvent e(QPointF(8, 20), ctrl->VScrollBar()->mapToGlobal(QPointF(8, 20)), QPoint(), QPoint(0, ADelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(ctrl->VScrollBar(), &e);
        QApplication::processEvents();
    };
    EXPECT_EQ(content->Y(), -(held - 150)) << "lengthening kept the bottom in view";
    for (int i = 0; i < 20 && content->Y() != 0; ++i)
        wheelOnBar(120);
    ASSERT_EQ(content->Y(), 0);
    Area()->viewport()->setFocus();
    CheckUndoRedo("wheel over the bar", [&] { wheelOnBar(-120); });
    EXPECT_EQ(content->Y(), -std::min(36.0, held - 150));

    // Leaving the view puts the bars away.
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    EXPECT_FALSE(ctrl->isVisible());
    EXPECT_FALSE(ctrl->VScrollBar()->isVisible());
    EXPECT_FALSE(ctrl->BottomBtn()->isVisible());
    SaveAndReopenEqual();
}

TEST_F(ScrollViewControllerWindowTest, AtTwiceTheSizeEachPressStillAddsAWholePageUnit)
{
    OpenPageWith(ScrollViewControlXml("v", 150, 100, 200, 150, 200, 150));
    Worker()->SetScaleValue(2);
    EnterView();
    TWireScrollViewPanelContent* content = Content();
    ASSERT_EQ(Worker()->ActiveGroup(), content);
    TScrollViewController* ctrl = Ctrl();
    ASSERT_TRUE(ctrl && ctrl->isVisible());
    EXPECT_EQ(ctrl->Info(), "w : 200  h : 150") << "page units, whatever the zoom";
    CheckUndoRedo("lengthen at 200 %", [&] { ClickButton(ctrl->BottomBtn()); });
    EXPECT_EQ(content->Height(), 151);
    EXPECT_EQ(ctrl->Info(), "w : 200  h : 151");
    ClickButton(ctrl->TopBtn());
    EXPECT_EQ(content->Height(), 150);
}

} // namespace
