// Scrolling content in the running prototype on the shown window: the wheel over a scroll
// view scrolls its content (not the page), a drag inside it pulls the content along, a
// press on its desktop bar pages it; stopping the run leaves the page as it was.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/URootUI.h"
#include "components/kinds/UScrollLay.h"
#include "components/kinds/UWireScrollView.h"
#include "editor/preview/UWirePreviewController.h"
#include "support/PageDom.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

QString ScrollViewXml(int AX, int AY, int AW, int AH, int ACW, int ACH)
{
    return QStringLiteral(
               R"(<control controlID="v" controlTypeID="ScrollView" x="%1" y="%2" w="%3" h="%4" zOrder="0">)"
               R"(<groupChildrenDescriptors>)"
               R"(<control controlID="v-c" controlTypeID="ScrollViewContentPanel" x="0" y="0" w="%5" h="%6" zOrder="0">)"
               R"(<alias>contentPanel</alias><groupChildrenDescriptors>)"
               R"(<control controlID="s" controlTypeID="Shape" x="10" y="10" w="60" h="30" zOrder="0"/>)"
               R"(</groupChildrenDescriptors></control>)"
               R"(<control controlID="v-b" controlTypeID="Border" x="0" y="0" w="%3" h="%4" zOrder="1" thickness="1">)"
               R"(<alias>borderLayer</alias></control></groupChildrenDescriptors></control>)")
        .arg(AX)
        .arg(AY)
        .arg(AW)
        .arg(AH)
        .arg(ACW)
        .arg(ACH);
}

class ScrollPreviewWindowTest : public CanvasWindowTest {
protected:
    TWirePreviewController* Preview() const { return W()->PreviewController(); }
    void StartRun()
    {
        Key(Qt::Key_F5);
        ASSERT_TRUE(Preview());
        ASSERT_TRUE(Worker()->IsPreview());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Preview()->Prompt(); }, 5000));
        QTest::qWait(1100);
    }
    void StopRun()
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : W(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Worker()->IsPreview(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !W()->PreviewController(); }, 5000));
    }
    void Wheel(const QPointF& AContent, int ADelta, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QWidget* vp = Area()->viewport();
        const QPointF local = ViewOf(AContent);
        Mouse(QEvent::MouseMove, AContent, Qt::NoButton);
        QWheelEvent e(local, vp->mapToGlobal(local), QPoint(), QPoint(0, ADelta), Qt::NoButton, AModifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }
    TWireScrollView* View() const { return qobject_cast<TWireScrollView*>(Com("v")); }
};

} // namespace

TEST_F(ScrollPreviewWindowTest, WheelDragAndBarScrollTheContentAndTheRunChangesNothing)
{
    // A view of 200 x 150 over content 400 x 600.
    OpenPageWith(ScrollViewXml(100, 100, 200, 150, 400, 600));
    TWireScrollView* view = View();
    ASSERT_NE(view, nullptr);
    TWireScrollViewPanelContent* content = view->ContentPanelChild();
    const QString before = PageDom(Worker());
    const bool couldUndo = Worker()->GetUndoManager()->CanUndo();
    StartRun();
    ASSERT_NE(view->ScrollLayer(), nullptr);
    TScrollLay* layer = view->ScrollLayer();
    const QPointF inside(180, 160);

    // One notch towards the user: the content goes up 50, the page stays.
    const int page = Area()->verticalScrollBar()->value();
    Wheel(inside, -120);
    EXPECT_EQ(content->Y(), -50);
    EXPECT_EQ(Area()->verticalScrollBar()->value(), page);
    // Shift turns it sideways.
    Wheel(inside, -120, Qt::ShiftModifier);
    EXPECT_EQ(content->X(), -50);
    EXPECT_EQ(content->Y(), -50);
    // Outside the view the wheel is the page's again.
    ASSERT_TRUE(TRootUI::Manager());
    EXPECT_TRUE(TRootUI::Manager()->StopMainMouseWheel);
    Wheel({600, 500}, -120);
    EXPECT_EQ(content->Y(), -50);
    EXPECT_FALSE(TRootUI::Manager()->StopMainMouseWheel);

    // A drag inside the view pulls the content along with the pointer.
    DragThrough(inside, {inside + QPointF(-10, -20), inside + QPointF(-30, -70)});
    EXPECT_EQ(content->Y(), -120);
    EXPECT_EQ(content->X(), -80);
    // Never beyond its far edge.
    DragThrough(inside, {inside + QPointF(0, -100), inside + QPointF(0, -140), inside + QPointF(0, -700)});
    EXPECT_EQ(content->Y(), -450);

    // A press on the vertical bar above the thumb pages up by the view's height.
    ASSERT_TRUE(layer->IsVBarVisible());
    const QRectF thumb = layer->VThumbRect();
    ASSERT_GT(thumb.top(), 2);
    const QPointF onBar = Worker()->SceneToContent(layer->mapToScene(QPointF(layer->VBarRect().center().x(), 4)));
    Click(onBar);
    EXPECT_EQ(content->Y(), -300);

    StopRun();
    EXPECT_EQ(view->ScrollLayer(), nullptr);
    EXPECT_EQ(content->pos(), QPointF(0, 0));
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Worker()->GetUndoManager()->CanUndo(), couldUndo);
}
