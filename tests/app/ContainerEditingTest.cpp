// Containers edited on the shown window with real events: double click in, paste a child,
// move it past the edge and back, scroll with the wheel, Escape out; each step one undo
// step that Ctrl+Z and Ctrl+Y take back and put again exactly, and the saved file reopens
// as it was. Deeply nested containers load and edit.
#include "CanvasWindowFixture.h"

#include "PCommon/Language/UMessageID.h"
#include "components/kinds/UWireContainers.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireScrollView.h"
#include "editor/canvas/UUndoManager.h"
#include "support/PageDom.h"

#include <QScrollBar>
#include <QWheelEvent>
#include <functional>

namespace {

// A scroll view whose content panel is as large as the view and scrolls both ways.
QString ScrollViewXml(const QString& AID, int AX, int AY, int AW, int AH, const QString& AInner = QString(),
                      int AZ = 0)
{
    return ScrollViewControlXml(AID, AX, AY, AW, AH, AW, AH, AInner, true, AZ);
}

const QString kShape = QStringLiteral(
    R"(<control controlID="s" controlTypeID="Shape" x="20" y="40" w="60" h="30" zOrder="1"/>)");

class ContainerEditingTest : public CanvasWindowTest {
protected:
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    void DoubleClick(const QPointF& AContent)
    {
        QTest::mouseDClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, ViewOf(AContent));
        QApplication::processEvents();
    }
    void Wheel(const QPointF& AContent, int ADelta)
    {
        QWidget* vp = Area()->viewport();
        const QPointF local = ViewOf(AContent);
        QWheelEvent e(local, vp->mapToGlobal(local), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }
    // The step is one entry of the page's history: Ctrl+Z gives back the page before it,
    // Ctrl+Y the page after it.
    void CheckStep(const char* AName, const std::function<void()>& AStep)
    {
        const QString before = PageDom(Worker());
        const int steps = Steps();
        TWireGroup* activeBefore = Worker()->ActiveGroup();
        AStep();
        const QString after = PageDom(Worker());
        TWireGroup* activeAfter = Worker()->ActiveGroup();
        ASSERT_EQ(Steps(), steps + 1) << AName << ": one undo step";
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Z)";
        EXPECT_EQ(Worker()->ActiveGroup(), activeBefore) << AName << " (Ctrl+Z)";
        Key(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DomDifference(after, PageDom(Worker())).toStdString(), "") << AName << " (Ctrl+Y)";
        EXPECT_EQ(Worker()->ActiveGroup(), activeAfter) << AName << " (Ctrl+Y)";
    }
    TWireScrollView* View(const QString& AID) const { return qobject_cast<TWireScrollView*>(Com(AID)); }
};

TEST_F(ContainerEditingTest, AScrollViewIsEnteredFilledScrolledAndLeftStepByStep)
{
    OpenPageWith(ScrollViewXml("v", 100, 100, 200, 150) + kShape);
    TWireScrollView* view = View("v");
    ASSERT_NE(view, nullptr);
    TWireScrollViewPanelContent* content = view->ContentPanelChild();
    ASSERT_NE(content, nullptr);
    Click({50, 55});
    Key(Qt::Key_C, Qt::ControlModifier);

    EXPECT_FALSE(content->HitTest());
    EXPECT_FALSE(view->BorderLayer()->HitTest());
    Click({200, 175});
    ASSERT_EQ(Root()->GetSelOneItem(), view);
    CheckStep("double click enters", [&] { DoubleClick({200, 175}); });
    ASSERT_EQ(Worker()->ActiveGroup(), content) << "the content panel is what the user edits";

    CheckStep("Ctrl+V pastes into the content", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    ASSERT_EQ(content->Count(), 1);
    TWireComponent* pasted = content->Items().first();
    const QPointF at = pasted->mapToScene(QPointF(0, 0));
    const QPointF grip = Worker()->SceneToContent(at) + QPointF(30, 15);

    // Past the bottom edge: the content grows below the window.
    CheckStep("drag past the bottom", [&] { DragThrough(grip, {grip + QPointF(0, 40), grip + QPointF(0, 150)}); });
    EXPECT_GT(content->Height(), view->Height());
    EXPECT_EQ(content->pos(), QPointF(0, 0));

    // The wheel scrolls the content (half the delta), not the canvas.
    const int canvasScroll = Area()->verticalScrollBar()->value();
    CheckStep("the wheel scrolls the content", [&] { Wheel({200, 175}, -120); });
    EXPECT_EQ(content->Y(), -60);
    EXPECT_EQ(Area()->verticalScrollBar()->value(), canvasScroll);
    // Never past the bottom of the content.
    for (int i = 0; i < 10; ++i)
        Wheel({200, 175}, -120);
    EXPECT_EQ(content->Y(), view->Height() - content->Height());
    for (int i = 0; i < 10; ++i)
        Wheel({200, 175}, 120);
    EXPECT_EQ(content->Y(), 0);
    Wheel({200, 175}, -120);
    ASSERT_EQ(content->Y(), -60);

    // Back up into the window, grabbed by the part the window still shows (its lower half
    // lies below the window and takes no presses).
    const QPointF now = Worker()->SceneToContent(pasted->mapToScene(QPointF(30, 5)));
    ASSERT_LT(now.y(), view->Y() + view->Height());
    CheckStep("drag back up", [&] { DragThrough(now, {now - QPointF(0, 40), now - QPointF(0, 120)}); });

    Key(Qt::Key_Escape);
    EXPECT_TRUE(content->SelItems().isEmpty());
    CheckStep("Escape leaves", [&] { Key(Qt::Key_Escape); });
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    EXPECT_EQ(content->Y(), -60) << "the content stays where it was scrolled to";
    EXPECT_EQ(content->Count(), 1);

    SaveAndReopenEqual();
    TWireScrollView* reopened = View("v");
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened->ContentPanelChild(), nullptr);
    EXPECT_EQ(reopened->ContentPanelChild()->Count(), 1);
}

TEST_F(ContainerEditingTest, APanelIsEnteredFilledAndLeftItsBorderGoingBehindAndBack)
{
    OpenPageWith(QStringLiteral(
                     R"(<control controlID="p" controlTypeID="Panel" x="100" y="100" w="200" h="150" zOrder="0">)"
                     R"(<thinkness>2</thinkness><groupChildrenDescriptors>)"
                     R"(<control controlID="p-b" controlTypeID="Border" x="0" y="0" w="200" h="150" zOrder="0" thickness="2">)"
                     R"(<alias>borderLayer</alias></control></groupChildrenDescriptors></control>)")
                 + kShape);
    auto* panel = qobject_cast<TWirePanel*>(Com("p"));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->BorderLayer(), nullptr);
    Click({50, 55});
    Key(Qt::Key_C, Qt::ControlModifier);
    Click({200, 175});
    EXPECT_EQ(panel->TipText(), MessageTexts[msgComInteractiveInfoDbClickToEdit]);

    CheckStep("double click enters", [&] { DoubleClick({200, 175}); });
    ASSERT_EQ(Worker()->ActiveGroup(), panel);
    EXPECT_EQ(panel->TipText(), MessageTexts[msgComInteractiveDragComForEdit]);
    CheckStep("Ctrl+V pastes into the panel", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    ASSERT_EQ(panel->Count(), 2);
    EXPECT_EQ(panel->Items().first(), panel->BorderLayer()) << "the border lies behind while edited";
    TWireComponent* pasted = panel->Items().last();
    const QPointF grip = Worker()->SceneToContent(pasted->mapToScene(QPointF(30, 15)));
    CheckStep("drag inside the panel", [&] { DragThrough(grip, {grip + QPointF(10, 10), grip + QPointF(20, 20)}); });
    Key(Qt::Key_Escape);
    CheckStep("Escape leaves", [&] { Key(Qt::Key_Escape); });
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    EXPECT_EQ(panel->Items().last(), panel->BorderLayer()) << "and comes back over the content";
    SaveAndReopenEqual();
}

TEST_F(ContainerEditingTest, ScrollViewsNestedThirtyDeepLoadAndEdit)
{
    QString inner;
    for (int i = 29; i >= 1; --i)
        inner = ScrollViewXml(QStringLiteral("n%1").arg(i), 2, 2, 200 - i * 4, 200 - i * 4, inner);
    OpenPageWith(ScrollViewXml("n0", 100, 100, 220, 220, inner) + kShape);
    ASSERT_NE(View("n29"), nullptr);
    ASSERT_NE(View("n29")->ContentPanelChild(), nullptr);
    Click({50, 55});
    Key(Qt::Key_C, Qt::ControlModifier);
    Click({300, 300});
    ASSERT_EQ(Root()->GetSelOneItem(), View("n0"));
    CheckStep("double click enters the outermost", [&] { DoubleClick({300, 300}); });
    ASSERT_EQ(Worker()->ActiveGroup(), View("n0")->ContentPanelChild());
    CheckStep("Ctrl+V pastes into it", [&] { Key(Qt::Key_V, Qt::ControlModifier); });
    EXPECT_EQ(View("n0")->ContentPanelChild()->Count(), 2);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    SaveAndReopenEqual();
    EXPECT_NE(View("n29"), nullptr);
}

// The content panel's items come and go through its tool bar's commands (the tool bar
// itself is not built): each is one step that Ctrl+Z and Ctrl+Y take back and put again.
TEST_F(ContainerEditingTest, ContentPanelItemsAddedAndRemovedAreStepsOfTheHistory)
{
    OpenPageWith(kShape);
    Click({50, 55});
    Key(Qt::Key_Delete);
    auto* panel = qobject_cast<TWireContentPanel*>(
        Root()->CreateNewCom(QStringLiteral("ContentPanel"), QPointF(100, 100), QString()));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->Count(), 1);
    CheckStep("an item added", [&] { panel->DoAddItem(); });
    EXPECT_EQ(panel->Count(), 2);
    EXPECT_EQ(panel->SelectedIndex(), 1);
    CheckStep("another item added", [&] { panel->DoAddItem(); });
    panel->SetSelectedIndex(1);
    CheckStep("the selected item removed", [&] { panel->DoRemoveItem(); });
    EXPECT_EQ(panel->Count(), 2);
    EXPECT_NE(panel->SelectedItem(), nullptr);
    SaveAndReopenEqual();
    auto* reopened = qobject_cast<TWireContentPanel*>(Root()->Items().last());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Count(), 2);

    // The last item takes the panel with it, a moment later, as one step.
    Click({110, 110});
    reopened->DoRemoveItem();
    const QString id = reopened->ID();
    CheckStep("the last item takes the panel", [&] {
        reopened->DoRemoveItem();
        QTest::qWait(20);
        Click({600, 500});
    });
    EXPECT_EQ(Root()->GetComByID(id, true), nullptr);
}

// A child pasted below the window grows the content at once, so the page saved is the page
// read again (the content panel also grows to its children when a page loads).
TEST_F(ContainerEditingTest, AChildPastedBelowTheWindowGrowsTheContentAndReopensTheSame)
{
    OpenPageWith(ScrollViewXml("v", 100, 100, 200, 150) +
                 QStringLiteral(R"(<control controlID="far" controlTypeID="Shape" x="20" y="420" w="60" h="30" zOrder="1"/>)"));
    TWireScrollView* view = View("v");
    ASSERT_NE(view, nullptr);
    Click({50, 435});
    Key(Qt::Key_C, Qt::ControlModifier);
    Click({200, 175});
    DoubleClick({200, 175});
    ASSERT_EQ(Worker()->ActiveGroup(), view->ContentPanelChild());
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(view->ContentPanelChild()->Count(), 1);
    TWireComponent* pasted = view->ContentPanelChild()->Items().first();
    EXPECT_GE(view->ContentPanelChild()->Height(), pasted->Y() + pasted->Height());
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    ASSERT_EQ(Worker()->ActiveGroup(), Root());
    SaveAndReopenEqual();
}

} // namespace
