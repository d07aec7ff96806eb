// Scrolling content in the running prototype on the shown window: the wheel over a scroll
// view scrolls its content (not the page), a drag inside it pulls the content along, a
// press on its desktop bar pages it; stopping the run leaves the page as it was.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/URootUI.h"
#include "components/kinds/UScrollLay.h"
#include "components/kinds/UWireScrollView.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "support/PageDom.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace {

class ScrollPreviewWindowTest : public CanvasWindowTest {
protected:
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

TEST_F(ScrollPreviewWindowTest, WheelDragAndBarScrollTheContentAndTheRunChangesNothing)
{
    // A view of 200 x 150 over content 400 x 600.
    OpenPageWith(ScrollViewControlXml(
        "v", 100, 100, 200, 150, 400, 600,
        R"(<control controlID="s" controlTypeID="Shape" x="10" y="10" w="60" h="30" zOrder="0"/>)", true));
    ASSERT_NE(View(), nullptr);
    const QString before = PageDom(Worker());
    const bool couldUndo = Worker()->GetUndoManager()->CanUndo();
    StartPreviewRun();
    // The run shows the page loaded anew.
    TWireScrollView* view = View();
    ASSERT_NE(view, nullptr);
    TWireScrollViewPanelContent* content = view->ContentPanelChild();
    ASSERT_NE(view->ScrollLayer(), nullptr);
    TScrollLay* layer = view->ScrollLayer();
    // Inside the view (100, 100)-(300, 250), clear of its bars.
    const QPointF inside(250, 230);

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
    for (int i = 0; i < 4; ++i)
        DragThrough(inside, {inside + QPointF(0, -60), inside + QPointF(0, -120)});
    EXPECT_EQ(content->Y(), -450);
    // Out of the view the pointer no longer pulls it.
    DragThrough(inside, {inside + QPointF(0, 10), {400, 400}, {400, 300}});
    EXPECT_EQ(content->Y(), -440);

    // A press on the vertical bar above the thumb pages up by the view's height.
    ASSERT_TRUE(layer->IsVBarVisible());
    const QRectF thumb = layer->VThumbRect();
    ASSERT_GT(thumb.top(), 2);
    const QPointF onBar = Worker()->SceneToContent(layer->mapToScene(QPointF(layer->VBarRect().center().x(), 4)));
    Click(onBar);
    EXPECT_EQ(content->Y(), -290);

    StopPreviewRun();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->ScrollLayer(), nullptr);
    EXPECT_EQ(View()->ContentPanelChild()->pos(), QPointF(0, 0));
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(Worker()->GetUndoManager()->CanUndo(), couldUndo);
}

// Content scrolled out of a scroll view's window takes no presses: a click where a hidden
// button lies reaches nothing; scrolled into the window, the same button answers.
TEST_F(ScrollPreviewWindowTest, ContentOutsideTheWindowTakesNoPresses)
{
    OpenPageWith(ScrollViewControlXml(
                     "v", 100, 100, 200, 150, 200, 600,
                     R"(<control controlID="hid" controlTypeID="Button" x="10" y="200" w="120" h="30" zOrder="0"/>)")
                 + R"(<control controlID="lab" controlTypeID="Label" x="500" y="100" w="80" h="20" zOrder="1"/>)");
    TWireComponent* button = Com("hid");
    ASSERT_NE(button, nullptr);
    TInteractiveRecord rec = button->AddInteractiveCmd(button->InteractiveEntries()->Item(0), QStringLiteral("atClick"),
                                                       Com("lab"), QStringLiteral("Change Visibility"), true);
    ASSERT_TRUE(rec.Command);
    rec.Command->PutValue(QStringLiteral("Value"), 1);
    rec.Command->PutValue(QStringLiteral("AniInterpolation"), 0);
    StartPreviewRun();
    ASSERT_TRUE(Com("lab")->isVisible());
    // The button lies at (110, 300) on the page, below the window (100 .. 250).
    Mouse(QEvent::MouseMove, {170, 315}, Qt::NoButton);
    Click({170, 315});
    QTest::qWait(300);
    EXPECT_TRUE(Com("lab")->IsShow());
    // Two notches bring it to (110, 200), inside the window.
    Wheel({250, 230}, -120);
    Wheel({250, 230}, -120);
    ASSERT_EQ(View()->ContentPanelChild()->Y(), -100);
    Mouse(QEvent::MouseMove, {170, 215}, Qt::NoButton);
    Click({170, 215});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Com("lab")->IsShow(); }, 2000));
    StopPreviewRun();
}

// In the editor as well, what a container cuts off is not there for the pointer: a press
// or a hover where a scroll view's content lies below its window, or where a panel's child
// reaches out of the panel, meets the page; on the visible part the same content answers.
TEST_F(ScrollPreviewWindowTest, InTheEditorContentCutOffByItsContainerTakesNoPresses)
{
    OpenPageWith(ScrollViewControlXml(
                     "v", 100, 100, 200, 150, 200, 600,
                     R"(<control controlID="hid" controlTypeID="Button" x="10" y="100" w="120" h="200" zOrder="0"/>)")
                 + R"(<control controlID="p" controlTypeID="Panel" x="400" y="100" w="120" h="80" zOrder="1">)"
                   R"(<groupChildrenDescriptors><control controlID="out" controlTypeID="Button" x="20" y="20" w="60" )"
                   R"(h="150" zOrder="0"/></groupChildrenDescriptors></control>)");
    ASSERT_TRUE(View() && Com("hid") && Com("p") && Com("out"));
    struct Case {
        const char* Name;
        QPointF At;
        const char* Hit; // what the pointer meets there (on the page: the container); empty: nothing
    };
    // The button in the view spans (110, 200) .. (230, 400) on the page, the window ends at
    // 250; the panel's child spans (420, 120) .. (480, 270), the panel ends at 180.
    const Case cases[] = {
        {"inside the view's window", {170, 230}, "v"},
        {"below the view's window", {170, 300}, ""},
        {"inside the panel", {450, 150}, "p"},
        {"below the panel", {450, 230}, ""},
    };
    for (const Case& c : cases) {
        Mouse(QEvent::MouseMove, c.At, Qt::NoButton);
        TWireComponent* hit = Root()->HitTestComponent(Worker()->ContentToScene(c.At));
        EXPECT_EQ(hit ? hit->ID().toStdString() : std::string(), c.Hit) << c.Name;
        Click({700, 500});
        ASSERT_TRUE(Root()->SelItems().isEmpty()) << c.Name;
        Click(c.At);
        const QString selected = Root()->SelItems().size() == 1 ? Root()->SelItems().first()->ID() : QString();
        EXPECT_EQ(selected.toStdString(), c.Hit) << c.Name << ": the press selects what it met";
    }
}

// A scroll view inside another one's content, below the outer window: a press where its
// bar lies does not page it; scrolled into the window, the same press does.
TEST_F(ScrollPreviewWindowTest, AViewScrolledOutOfItsOuterWindowTakesNoPresses)
{
    // The outer view shows (100, 100) .. (300, 250); the inner one lies at (110, 400) ..
    // (260, 500) on the page, its content 400 high.
    OpenPageWith(ScrollViewControlXml(
        "v", 100, 100, 200, 150, 200, 600,
        ScrollViewControlXml("in", 10, 300, 150, 100, 150, 400,
                             R"(<control controlID="s" controlTypeID="Shape" x="10" y="10" w="60" h="30" zOrder="0"/>)")));
    StartPreviewRun();
    auto* inner = qobject_cast<TWireScrollView*>(Com("in"));
    ASSERT_TRUE(inner && inner->ScrollLayer() && View()->ScrollLayer());
    TScrollLay* layer = inner->ScrollLayer();
    ASSERT_TRUE(layer->IsVBarVisible());
    // Below the thumb on the inner view's bar.
    const auto onBar = [&] {
        return Worker()->SceneToContent(layer->mapToScene(QPointF(layer->VBarRect().center().x(), layer->VBarRect().bottom() - 4)));
    };
    ASSERT_GT(onBar().y(), 250);
    Mouse(QEvent::MouseMove, onBar(), Qt::NoButton);
    Click(onBar());
    EXPECT_EQ(inner->ContentPanelChild()->Y(), 0) << "the hidden view took the press";
    // Five notches over the outer window bring the inner view to (110, 150) .. (260, 250).
    for (int i = 0; i < 5; ++i)
        Wheel({150, 120}, -120);
    ASSERT_EQ(View()->ContentPanelChild()->Y(), -250);
    ASSERT_LT(onBar().y(), 250);
    Mouse(QEvent::MouseMove, onBar(), Qt::NoButton);
    Click(onBar());
    EXPECT_EQ(inner->ContentPanelChild()->Y(), -100);
    StopPreviewRun();
}

} // namespace
