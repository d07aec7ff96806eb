// Link dragging on the shown window: the user presses the link bar beside a selected
// button and drags the rubber line onto a page of the page tree, onto nothing, or lets the
// pointer rest on the bar to see where its link points.
#include "CanvasWindowFixture.h"
#include "app/UPageInserter.h"
#include "app/UPageLinkBinding.h"

#include "PCommon/PageTree/UWireTreeView.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Libs/KvComs/KVControls.h"
#include "app/FrameComCatalog.h"
#include "components/kinds/UWireContentPanel.h"
#include "components/kinds/UWireScrollArea.h"
#include "components/kinds/UWireStackPanels.h"
#include "components/model/UAppRuntimeOptions.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/inspector/FrameInteractivePanel.h"
#include "editor/inspector/FramePropNavigateBar.h"
#include "editor/inspector/UPageLinkPanel.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/interaction/UWireInteractiveCommands.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/UWireLinkDragManager.h"
#include "support/PointerMoves.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <pugixml.hpp>

namespace {
const QString kButton = QStringLiteral(
    R"(<control controlID="B1" controlTypeID="Button" x="120" y="140" w="160" h="50" zOrder="1" text="Go"/>)");
} // namespace

class LinkDragWindowTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kButton);
        GetAppOption()->GetWorker()->IsDisplayBadLinkFrm = true;
        GetAppOption()->GetWorker()->IsShowComInteractiveTargetFlag = true;
        Click(Bounds(QStringLiteral("B1")).center());
    }
    QWindow* Win() const { return W()->windowHandle(); }
    TWireLinkDragButtonBar* Bar() const
    {
        for (TWireLinkDragButtonBar* bar : Worker()->LinkDragButtonbarList())
            if (bar->isVisible())
                return bar;
        return nullptr;
    }
    TWireLink* Link() const { return Com(QStringLiteral("B1"))->Links()->Item(0); }
    TWirePage* Second() const
    {
        TWireAbstractDocument* doc = W()->Parts().ProjectManager->GetDocument();
        for (TWirePage* page : doc->GetAllPages())
            if (page->Title() == QLatin1String("Second"))
                return page;
        return nullptr;
    }
    // The arrows shown that point at a page of the page tree.
    int PageIndicators() const
    {
        TWireLinkDragManager* manager = W()->Parts().Links->Manager();
        TWireLinkTargetIndicatorLayer* layer = manager ? manager->IndicatorLayer() : nullptr;
        int n = 0;
        if (layer && layer->isVisible())
            for (const TLinkTargetIndicatorRec& r : layer->Indicators())
                n += r.Visible && r.TargetIsPage ? 1 : 0;
        return n;
    }
    TWireTreeView* Tree() const
    {
        return qobject_cast<TWireTreeView*>(W()->Parts().ProjectManager->Display()->GetControl());
    }
    // The centre of the page's row, in window coordinates.
    QPoint RowCenter(TWirePage* APage) const
    {
        TWireTreeView* tree = Tree();
        const QRect r = tree->visualItemRect(tree->FindTreeViewItem(APage));
        return tree->viewport()->mapTo(W(), r.center());
    }
    QPoint WindowPointOf(const QPointF& AContent) const { return Area()->viewport()->mapTo(W(), ViewOf(AContent)); }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    // Press on the bar, moves through the points, release at the last one.
    void DragBarTo(const QList<QPoint>& AThrough)
    {
        TWireLinkDragButtonBar* bar = Bar();
        ASSERT_TRUE(bar);
        const QPoint start = bar->WindowCenter().toPoint();
        MovePointer(W(), start);
        QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, start);
        for (const QPoint& p : AThrough)
            QTest::mouseMove(Win(), p);
        QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, AThrough.last());
        // The drop runs once the release is handled.
        QApplication::processEvents();
        QApplication::processEvents();
    }
};

TEST_F(LinkDragWindowTest, DraggingTheBarOntoAPageLinksItAsOneUndoStep)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    ASSERT_TRUE(Bar()) << "a selected button shows its link bar";
    ASSERT_TRUE(Tree() && Tree()->isVisible());
    const int before = Steps();
    const QPoint row = RowCenter(second);
    TWireLinkDragManager* manager = nullptr;
    // Half way the rubber line is shown and the drag flag is up; over the row it turns red.
    TWireLinkDragButtonBar* bar = Bar();
    const QPoint start = bar->WindowCenter().toPoint();
    MovePointer(W(), start);
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(Win(), (start + row) / 2);
    manager = W()->Parts().Links->Manager();
    ASSERT_TRUE(manager && manager->Sniffer());
    EXPECT_TRUE(manager->Sniffer()->isVisible());
    EXPECT_TRUE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")));
    QTest::mouseMove(Win(), row);
    EXPECT_EQ(manager->Sniffer()->ActiveItem().Kind, TLinkDragTarget::TKind::PageRow);
    EXPECT_EQ(manager->Sniffer()->LineColor().rgb(), QColor::fromRgba(0xFFFE4066).rgb());
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, row);
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_FALSE(manager->Sniffer()->isVisible());
    EXPECT_FALSE(TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")));
    EXPECT_EQ(Link()->TargetPageID(), second->ID());
    EXPECT_EQ(Link()->FTitle, second->Title());
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_TRUE(W()->Parts().PageWorker->CurrentPage()->IsModified());
    // The target page knows the link that points at it.
    ASSERT_TRUE(second->LinkSources());
    EXPECT_TRUE(second->LinkSources()->FindComLinkSource(Worker()->CurrentPage()->ID(), QStringLiteral("B1")));

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Link()->TargetPageID().isEmpty());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Link()->TargetPageID(), second->ID());

    const QString target = second->ID();
    SaveAndReopenEqual();
    TWireComponent* button = Com(QStringLiteral("B1"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->Links()->Item(0)->TargetPageID(), target);
}

TEST_F(LinkDragWindowTest, TheInspectorsLinkRowHandleDragsTheLinkOntoAPage)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    TWirePropPanelContainer* inspector = W()->Parts().PropContainer;
    QTest::mouseClick(inspector->SwitchBar()->Tab(TWireComPropPanelType::PtLink), Qt::LeftButton);
    QApplication::processEvents();
    const QList<TWireLinkDragButton*> handles = inspector->LinkDragBtnItems();
    ASSERT_EQ(handles.size(), 1);
    TWireLinkDragButton* handle = handles.first();
    ASSERT_TRUE(handle->isVisible());
    EXPECT_EQ(handle->Link(), Link());
    const int before = Steps();

    // Pressed on the row's handle, dragged over the page tree and dropped on the page.
    const QPoint start = handle->WindowCenter().toPoint();
    const QPoint row = RowCenter(second);
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, handle->rect().center());
    ASSERT_TRUE(W()->Parts().Links->Manager()->Sniffer() && W()->Parts().Links->Manager()->Sniffer()->isVisible());
    for (const QPoint& p : {start + QPoint(-40, 10), row + QPoint(10, 0), row}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFrom(W(), p)), QPointF(W()->mapToGlobal(p)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
    }
    EXPECT_EQ(W()->Parts().Links->Manager()->Sniffer()->ActiveItem().PageID, second->ID());
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, handle->mapFrom(W(), row));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(Link()->TargetPageID(), second->ID());
    EXPECT_EQ(Steps(), before + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Link()->TargetPageID(), second->ID());
}

TEST_F(LinkDragWindowTest, ADropOnNothingChangesNothingAndPromptsUntilTold)
{
    const int before = Steps();
    const QString links = Com(QStringLiteral("B1"))->GetLinkListXMLStr();
    // An empty spot of the page, far from the button.
    const QPoint empty = WindowPointOf({150, 350});
    QString text;
    // The user ticks "don't prompt again" and closes the box.
    testsupport::OnModal([&text](QDialog* ABox) {
        text = BoxText(ABox);
        if (auto* check = ABox->findChild<QCheckBox*>(QStringLiteral("CheckBox")))
            QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(4, check->height() / 2));
        if (auto* ok = ABox->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            ABox->reject();
    });
    DragBarTo({empty + QPoint(-20, -20), empty});
    EXPECT_EQ(text, MessageTexts[msgLinkNoTargetPage]);
    EXPECT_FALSE(GetAppOption()->GetWorker()->IsDisplayBadLinkFrm);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Com(QStringLiteral("B1"))->GetLinkListXMLStr(), links);
    // Told once, the next empty drop asks nothing (an open box would fail the test).
    Click(Bounds(QStringLiteral("B1")).center());
    DragBarTo({empty});
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(Com(QStringLiteral("B1"))->GetLinkListXMLStr(), links);
}

TEST_F(LinkDragWindowTest, RestingOnTheBarShowsWhereItsLinkPoints)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    const auto hoverBar = [this] {
        TWireLinkDragButtonBar* bar = Bar();
        EXPECT_TRUE(bar);
        if (bar)
            MovePointer(W(), bar->WindowCenter().toPoint());
        QApplication::processEvents();
    };
    const auto pageIndicators = [this] { return PageIndicators(); };
    // Without a link target nothing is shown.
    hoverBar();
    EXPECT_EQ(pageIndicators(), 0);

    DragBarTo({RowCenter(second)});
    ASSERT_EQ(Link()->TargetPageID(), second->ID());
    Click(Bounds(QStringLiteral("B1")).center());
    hoverBar();
    EXPECT_EQ(pageIndicators(), 1);
    // The arrow ends at the page's row.
    const TLinkTargetIndicatorRec rec = W()->Parts().Links->Manager()->IndicatorLayer()->Indicators().first();
    const QRect row = Tree()->visualItemRect(Tree()->FindTreeViewItem(second));
    EXPECT_EQ(rec.TargetBound.toRect(), QRect(Tree()->viewport()->mapTo(W(), row.topLeft()), row.size()));

    // Leaving the bar hides it; undoing the link leaves nothing to show.
    MovePointer(W(), WindowPointOf({150, 350}));
    EXPECT_EQ(pageIndicators(), 0);
    Key(Qt::Key_Z, Qt::ControlModifier);
    hoverBar();
    EXPECT_EQ(pageIndicators(), 0);
}

TEST_F(LinkDragWindowTest, PassingOverALinkedComponentShowsWhereItsLinkPoints)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    const auto pageIndicators = [this] { return PageIndicators(); };
    const QPoint away = WindowPointOf({150, 350});
    // Not linked yet: passing over the button points nowhere.
    Click({150, 350});
    MovePointer(W(), away);
    MovePointer(W(), WindowPointOf(Bounds(QStringLiteral("B1")).center()));
    EXPECT_EQ(pageIndicators(), 0);

    Click(Bounds(QStringLiteral("B1")).center());
    DragBarTo({RowCenter(second)});
    ASSERT_EQ(Link()->TargetPageID(), second->ID());
    // Unselected, the button shows its link's page when the pointer comes over it.
    Click({150, 350});
    ASSERT_TRUE(Root()->SelItems().isEmpty());
    MovePointer(W(), away);
    MovePointer(W(), WindowPointOf(Bounds(QStringLiteral("B1")).center()));
    EXPECT_EQ(pageIndicators(), 1);
    const TLinkTargetIndicatorRec rec = W()->Parts().Links->Manager()->IndicatorLayer()->Indicators().first();
    const QRect row = Tree()->visualItemRect(Tree()->FindTreeViewItem(second));
    EXPECT_EQ(rec.TargetBound.toRect(), QRect(Tree()->viewport()->mapTo(W(), row.topLeft()), row.size()));
    // Leaving it hides the arrow.
    MovePointer(W(), away);
    EXPECT_EQ(pageIndicators(), 0);
    // So does a scroll of the page under a shown arrow (zoomed in, the page scrolls).
    QWidget* vp = Area()->viewport();
    const auto wheel = [&](int ADelta) {
        const QPointF local(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(local, vp->mapToGlobal(local), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    };
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_GT(Area()->verticalScrollBar()->maximum(), 0) << "zoomed in, the page is taller than the view";
    for (int i = 0; i < 20 && Area()->verticalScrollBar()->value() > 0; ++i)
        wheel(240);
    MovePointer(W(), WindowPointOf({150, 350}));
    const QPoint over = WindowPointOf(Bounds(QStringLiteral("B1")).center());
    ASSERT_TRUE(vp->rect().contains(vp->mapFrom(W(), over)));
    MovePointer(W(), over);
    ASSERT_EQ(pageIndicators(), 1);
    const int top = Area()->verticalScrollBar()->value();
    wheel(-240);
    ASSERT_NE(Area()->verticalScrollBar()->value(), top) << "the page scrolls";
    EXPECT_EQ(pageIndicators(), 0);
}

namespace {
const QString kTwoButtons = kButton
    + QStringLiteral(R"(<control controlID="B2" controlTypeID="Button" x="320" y="220" w="100" h="40" zOrder="2" text="Target"/>)");
} // namespace

class LinkDragTargetTest : public LinkDragWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kTwoButtons);
        GetAppOption()->GetWorker()->IsShowComInteractiveTargetFlag = true;
        Click(Bounds(QStringLiteral("B1")).center());
        // The interaction dialog's answer: the first command on a click.
        W()->Parts().Links->SetTargetSelector([this](TWireComponent* ASource, TInteractiveEntry* AEntry,
                                                 const QString& ATargetID, const QString& AParamName,
                                                 const QVariant& AValue, TInteractiveRecord& ARecord) {
            ++FAsked;
            FParamName = AParamName;
            FValue = AValue;
            if (FDecline)
                return false;
            ARecord = ASource->AddInteractiveCmd(AEntry, QStringLiteral("atClick"), Com(ATargetID),
                                                 InteractiveCommandAt(0).Name, true);
            return true;
        });
    }
    int TargetCount() const
    {
        int n = 0;
        for (const auto& event : Com(QStringLiteral("B1"))->InteractiveEntries()->Item(0)->FData.FEventItems.Items)
            for (const auto& behaviour : event->FBehaviourItems)
                n += int(behaviour->FTargetItems.size());
        return n;
    }
    int FAsked = 0;
    bool FDecline = false;
    QString FParamName = QStringLiteral("unset");
    QVariant FValue;
};

TEST_F(LinkDragTargetTest, DroppingOnAComponentAsksForTheInteractionAsOneUndoStep)
{
    // The inspector shows the source's properties while the link is dragged.
    TWirePropPanelContainer* inspector = W()->Parts().PropContainer;
    QTest::mouseClick(inspector->SwitchBar()->Tab(TWireComPropPanelType::PtProperty), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_FALSE(inspector->InteractivePanel()->isVisible());
    const int before = Steps();
    const QPoint target = WindowPointOf(Bounds(QStringLiteral("B2")).center());
    // Declined in the dialog: nothing is recorded, and the inspector stays where it was.
    FDecline = true;
    DragBarTo({target + QPoint(-30, -10), target});
    EXPECT_EQ(FAsked, 1);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(TargetCount(), 0);
    EXPECT_FALSE(inspector->InteractivePanel()->isVisible());

    FDecline = false;
    Click(Bounds(QStringLiteral("B1")).center());
    DragBarTo({target + QPoint(-30, -10), target});
    EXPECT_EQ(FAsked, 2);
    EXPECT_TRUE(FParamName.isEmpty());
    EXPECT_EQ(TargetCount(), 1);
    EXPECT_EQ(Steps(), before + 1);
    // The new interaction is shown where it can be edited.
    EXPECT_TRUE(inspector->InteractivePanel()->isVisible()) << "the inspector turns to the interaction tab";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(TargetCount(), 0);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(TargetCount(), 1);

    // Resting on the bar marks the target with the command's title.
    Click(Bounds(QStringLiteral("B1")).center());
    ASSERT_TRUE(Bar());
    MovePointer(W(), Bar()->WindowCenter().toPoint());
    TWireLinkTargetIndicatorLayer* layer = W()->Parts().Links->Manager()->IndicatorLayer();
    ASSERT_TRUE(layer && layer->isVisible());
    QList<TLinkTargetIndicatorRec> coms;
    for (const TLinkTargetIndicatorRec& r : layer->Indicators())
        if (!r.TargetIsPage && r.Visible)
            coms << r;
    ASSERT_EQ(coms.size(), 1);
    EXPECT_EQ(coms.first().InteractiveCmdText, InteractiveCommandAt(0).Title());
    const QRectF b2 = Bounds(QStringLiteral("B2"));
    EXPECT_EQ(coms.first().TargetBound.topLeft().toPoint(), WindowPointOf(b2.topLeft()));
}

TEST_F(LinkDragTargetTest, TheCommandSummaryNamesThreeTitlesPerBehaviour)
{
    TWireComponent* source = Com(QStringLiteral("B1"));
    TWireComponent* target = Com(QStringLiteral("B2"));
    TInteractiveEntry* entry = source->InteractiveEntries()->Item(0);
    EXPECT_EQ(LinkTargetCommandSummary(source, target->ID()), QString());
    QStringList titles;
    for (int i = 0; i < 4; ++i) {
        source->AddInteractiveCmd(entry, QStringLiteral("atClick"), target, InteractiveCommandAt(i).Name, true);
        titles << InteractiveCommandAt(i).Title();
    }
    EXPECT_EQ(LinkTargetCommandSummary(source, target->ID()), titles.mid(0, 3).join(QStringLiteral(" , ")) + "...");
    // A second behaviour's commands follow after " , ".
    source->AddInteractiveCmd(entry, QStringLiteral("atMouseEnter"), target, InteractiveCommandAt(5).Name, true);
    EXPECT_EQ(LinkTargetCommandSummary(source, target->ID()),
              titles.mid(0, 3).join(QStringLiteral(" , ")) + "... , " + InteractiveCommandAt(5).Title());
}

TEST(ContentPanelDropRows, RowsKeepTheirPlaceAndWidth)
{
    const QList<QRectF> rows = ContentPanelDropRows({100, 50}, 300, 3, false);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0], QRectF(110, 60, 200, 20));
    EXPECT_EQ(rows[2], QRectF(110, 120, 200, 20));
    EXPECT_EQ(ContentPanelRowAt(rows, {150, 125}), 2);
    EXPECT_EQ(ContentPanelRowAt(rows, {150, 85}), -1); // between two rows
    EXPECT_EQ(ContentPanelRowAt(rows, {320, 65}), -1); // right of the rows
    // Painted in a narrow panel the rows stay inside it.
    EXPECT_EQ(ContentPanelDropRows({100, 50}, 150, 1, true).first().width(), 140);
}

TEST_F(LinkDragTargetTest, ADropOnAContentPanelRowNamesTheItem)
{
    TWireComponent* panel = W()->Parts().Inserter->MakeComponentByType(QStringLiteral("ContentPanel"), QPointF(60, 240));
    ASSERT_TRUE(panel);
    auto* group = qobject_cast<TWireGroup*>(panel);
    ASSERT_TRUE(group && group->Count() > 0);
    const int last = group->Count() - 1;
    FValue = QVariant();
    Click(Bounds(QStringLiteral("B1")).center());
    const QPointF corner = WindowPointOf(QPointF(panel->X(), panel->Y()));
    // Between the panel's edge and its first row nothing is chosen: nothing happens.
    DragBarTo({corner.toPoint() + QPoint(4, 4)});
    EXPECT_EQ(FAsked, 0);
    Click(Bounds(QStringLiteral("B1")).center());
    const QPoint row = (corner + QPointF(10 + 100, 10 + 30 * last + 10)).toPoint();
    DragBarTo({row + QPoint(-40, 0), row});
    EXPECT_EQ(FAsked, 1);
    EXPECT_EQ(FParamName, QStringLiteral("SelecedIndex"));
    EXPECT_EQ(FValue, QVariant(qint32(last)));
}

TEST_F(LinkDragTargetTest, AStackPanelShowsTheItemOfTheSquareUnderTheLinkAndTakesItsNumber)
{
    auto* stack = qobject_cast<TWireStackPanel*>(
        W()->Parts().Inserter->MakeComponentByType(QStringLiteral("StackPanel"), QPointF(60, 260)));
    ASSERT_TRUE(stack);
    stack->SetItemCount(3);
    stack->SetItemIndex(0);
    const int shown = stack->ItemIndex();
    const QPointF corner = WindowPointOf(QPointF(stack->X(), stack->Y()));
    const QList<QRectF> squares = stack->ChildLaySniffRects();
    const QPoint third = (corner + squares[2].center()).toPoint();
    const QPoint gap = (corner + QPointF(squares[0].left() - 5, squares[0].top())).toPoint();

    // Over the third square the panel shows its third item; beside the squares its own again.
    Click(Bounds(QStringLiteral("B1")).center());
    TWireLinkDragButtonBar* bar = Bar();
    ASSERT_TRUE(bar);
    const QPoint start = bar->WindowCenter().toPoint();
    MovePointer(W(), start);
    QTest::mousePress(Win(), Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(Win(), third + QPoint(-40, 0));
    QTest::mouseMove(Win(), third);
    EXPECT_EQ(stack->ItemIndex(), 2);
    EXPECT_TRUE(W()->Parts().Links->Manager()->Sniffer()->ActiveItem().SubSquares);
    EXPECT_EQ(W()->Parts().Links->Manager()->Sniffer()->ActiveItem().SubIndex, 2);
    QTest::mouseMove(Win(), gap);
    EXPECT_EQ(stack->ItemIndex(), shown);
    // Dropped beside the squares: nothing is asked and the panel keeps its item.
    QTest::mouseRelease(Win(), Qt::LeftButton, Qt::NoModifier, gap);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(FAsked, 0);
    EXPECT_EQ(stack->ItemIndex(), shown);
    EXPECT_FALSE(stack->IsSniffing());

    // Dropped on the third square: the panel is the target with the item's index, and it
    // shows its own item again.
    Click(Bounds(QStringLiteral("B1")).center());
    DragBarTo({third + QPoint(-40, 0), third});
    EXPECT_EQ(FAsked, 1);
    EXPECT_EQ(FParamName, QStringLiteral("SelecedIndex"));
    EXPECT_EQ(FValue, QVariant(qint32(2)));
    EXPECT_EQ(stack->ItemIndex(), shown);
    EXPECT_FALSE(stack->IsSniffing());
}

TEST_F(LinkDragWindowTest, RetargetingMovesTheBackReference)
{
    TWirePage* second = Second();
    TWirePage* home = Worker()->CurrentPage();
    ASSERT_TRUE(second && home && second != home);
    const QString pageID = home->ID();
    DragBarTo({RowCenter(second)});
    ASSERT_EQ(Link()->TargetPageID(), second->ID());
    Click(Bounds(QStringLiteral("B1")).center());
    DragBarTo({RowCenter(home)});
    EXPECT_EQ(Link()->TargetPageID(), home->ID());
    EXPECT_FALSE(second->LinkSources()->FindComLinkSource(pageID, QStringLiteral("B1")));
    EXPECT_TRUE(home->LinkSources()->FindComLinkSource(pageID, QStringLiteral("B1")));
}

TEST_F(LinkDragWindowTest, TheTargetPageCardOpensThePageWhenClicked)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    DragBarTo({RowCenter(second)});
    ASSERT_EQ(Link()->TargetPageID(), second->ID());
    // The page-link tab asks for the card while the pointer rests on the link's row.
    W()->Parts().Links->ShowTargetPageThumb(Link(), QPointF(200, 200), true);
    TWireLinkTargetPageThumbPanel* card = Worker()->LinkTargetPageThumbPanel();
    ASSERT_TRUE(card && card->isVisible());
    EXPECT_EQ(card->TargetPageID(), second->ID());
    QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(110, 110));
    QApplication::processEvents();
    EXPECT_EQ(Worker()->CurrentPage(), second);
    // Hiding it again.
    W()->Parts().Links->ShowTargetPageThumb(nullptr, QPointF(), false);
    if (TWireLinkTargetPageThumbPanel* again = Worker()->LinkTargetPageThumbPanel()) {
        EXPECT_FALSE(again->isVisible());
    }
}

namespace {
// A content panel with one item whose view port shows no page yet.
const QString kContentPanel = QStringLiteral(
    R"(<control controlID="CP" controlTypeID="ContentPanel" x="120" y="140" w="220" h="150" zOrder="1"><groupChildrenDescriptors>)"
    R"(<control controlID="A1" controlTypeID="ScrollArea" x="0" y="0" w="220" h="150" zOrder="0"><alias>Layer 1</alias>)"
    R"(<groupChildrenDescriptors><control controlID="A1v" controlTypeID="ScrollViewPort" x="0" y="0" w="220" h="150" zOrder="0">)"
    R"(<alias>viewPort</alias></control></groupChildrenDescriptors></control></groupChildrenDescriptors></control>)");
} // namespace

// A page link dragged from a content panel goes on to the item it shows: the item includes
// the page and is named after it; undo takes both back; a link to the page being edited
// leaves the panel showing what it showed.
class ContentPanelLinkDragTest : public LinkDragWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kContentPanel);
        GetAppOption()->GetWorker()->IsDisplayBadLinkFrm = true;
        Click(Bounds(QStringLiteral("CP")).center());
    }
    TWireLink* PanelLink() const
    {
        TWireComponent* panel = Com(QStringLiteral("CP"));
        return panel && panel->Links()->Count() > 0 ? panel->Links()->Item(0) : nullptr;
    }
    TWireLink* ItemLink() const
    {
        TWireComponent* port = Com(QStringLiteral("A1v"));
        return port && port->Links()->Count() > 0 ? port->Links()->Item(0) : nullptr;
    }
};

TEST_F(ContentPanelLinkDragTest, TheShownItemIncludesTheDroppedPage)
{
    TWirePage* second = Second();
    TWirePage* home = Worker()->CurrentPage();
    ASSERT_TRUE(second && home && second != home);
    ASSERT_TRUE(Bar()) << "a selected content panel shows its link bar";
    const int before = Steps();
    DragBarTo({RowCenter(second)});
    ASSERT_TRUE(PanelLink() && ItemLink());
    EXPECT_EQ(PanelLink()->TargetPageID(), second->ID());
    EXPECT_EQ(PanelLink()->FLinkType, TWireLinkType::ltIncludePage);
    EXPECT_EQ(ItemLink()->TargetPageID(), second->ID());
    EXPECT_EQ(ItemLink()->FLinkType, TWireLinkType::ltIncludePage);
    EXPECT_TRUE(ItemLink()->FIsApplyIncludePage);
    EXPECT_EQ(Com(QStringLiteral("A1"))->Alias(), second->Title());
    EXPECT_EQ(Steps(), before + 1);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(PanelLink() == nullptr || PanelLink()->TargetPageID().isEmpty());
    EXPECT_TRUE(ItemLink()->TargetPageID().isEmpty());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(ItemLink()->TargetPageID(), second->ID());

    // A page cannot show itself: the panel keeps its page.
    Click(Bounds(QStringLiteral("CP")).center());
    DragBarTo({RowCenter(home)});
    EXPECT_EQ(PanelLink()->TargetPageID(), second->ID());
    EXPECT_EQ(ItemLink()->TargetPageID(), second->ID());

    const QString target = second->ID();
    SaveAndReopenEqual();
    ASSERT_TRUE(ItemLink());
    EXPECT_EQ(ItemLink()->TargetPageID(), target);
}

// An empty page, for a content panel the user places from the catalogue.
class FreshContentPanelTest : public LinkDragWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QString());
        GetAppOption()->GetWorker()->IsDisplayBadLinkFrm = true;
    }
    // Places the kind as the user does: its drawer entry opened, then a double click on it.
    TWireComponent* PlaceFromCatalogue(const QString& ATypeID)
    {
        TFrame_ComCatalog* catalogue = W()->Parts().ComCatalog;
        const QList<TComCatalogList*> drawers = catalogue->DrawerLists();
        for (TComCatalogList* list : catalogue->AllLists())
            for (int i = 0; i < list->count(); ++i) {
                QListWidgetItem* entry = list->item(i);
                if (TFrame_ComCatalog::TypeIDOfItem(entry) != ATypeID)
                    continue;
                const int drawer = int(drawers.indexOf(list));
                if (drawer >= 0 && catalogue->Drawer()->OpenItemIndex() != drawer) {
                    TWireDrawerTitle* title = catalogue->Drawer()->Items()[drawer]->Title();
                    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(20, title->height() / 2));
                    catalogue->Drawer()->FinishAnimations();
                    QApplication::processEvents();
                }
                if (!list->isVisible())
                    return nullptr;
                list->scrollToItem(entry);
                QApplication::processEvents();
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(entry).center());
                QApplication::processEvents();
                const auto& sel = Worker()->ActiveGroup()->SelItems();
                return sel.size() == 1 ? sel.first() : nullptr;
            }
        return nullptr;
    }
};

// A content panel just placed shows no page. Selected, it offers its link point; the point
// dragged onto a page of the page tree makes the panel show that page, one undo step.
TEST_F(FreshContentPanelTest, APanelJustPlacedTakesItsPageThroughItsLinkPoint)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    TWireComponent* panel = PlaceFromCatalogue(QStringLiteral("ContentPanel"));
    ASSERT_TRUE(panel) << "the content panel is in the catalogue and placed by a double click";
    ASSERT_EQ(panel->TypeID(), QStringLiteral("ContentPanel"));
    // The link tab has no target row for it; its greyed rows point to the link point.
    TWirePropPanelContainer* inspector = W()->Parts().PropContainer;
    QTest::mouseClick(inspector->SwitchBar()->Tab(TWireComPropPanelType::PtLink), Qt::LeftButton);
    QApplication::processEvents();
    TPageLinkPanel* links = inspector->PageLinkPanel();
    EXPECT_FALSE(links->TargetRect()->isEnabled());
    EXPECT_EQ(links->TargetRect()->toolTip(), QStringLiteral("Drag \"link point\" to a target page and set it as content."));
    EXPECT_EQ(links->Toolbar()->toolTip(), links->TargetRect()->toolTip());
    ASSERT_TRUE(Bar()) << "a content panel just placed shows its link point";
    const int before = Steps();
    DragBarTo({RowCenter(second)});
    ASSERT_GT(panel->Links()->Count(), 0);
    EXPECT_EQ(panel->Links()->Item(0)->TargetPageID(), second->ID());
    auto* shown = qobject_cast<TWireScrollArea*>(qobject_cast<TWireContentPanel*>(panel)->SelectedItem());
    ASSERT_TRUE(shown && shown->ViewPort());
    ASSERT_GT(shown->ViewPort()->Links()->Count(), 0);
    EXPECT_EQ(shown->ViewPort()->Links()->Item(0)->TargetPageID(), second->ID()) << "the shown item includes the page";
    EXPECT_EQ(Steps(), before + 1);
}

// The run shows the page a content panel's item includes, as components of their own.
TEST_F(ContentPanelLinkDragTest, TheRunShowsTheIncludedPage)
{
    TWirePage* second = Second();
    ASSERT_TRUE(second);
    DragBarTo({RowCenter(second)});
    ASSERT_TRUE(ItemLink() && ItemLink()->TargetPageID() == second->ID());
    pugi::xml_document label;
    ASSERT_TRUE(label.load_string(R"(<control controlID="L2" controlTypeID="Label" x="10" y="12" w="80" h="20" zOrder="0"/>)"));
    pugi::xml_node controls = second->PageDocument()->GetControlsData();
    ASSERT_TRUE(controls);
    controls.append_copy(label.document_element());

    StartPreviewRun();
    auto* port = qobject_cast<TWireGroup*>(Com(QStringLiteral("A1v")));
    ASSERT_TRUE(port);
    ASSERT_EQ(port->Items().size(), 1);
    TWireComponent* shown = port->Items().at(0);
    EXPECT_EQ(shown->TypeID(), QStringLiteral("Label"));
    EXPECT_NE(shown->ID(), QStringLiteral("L2"));
    // Where the included page has it (a label settles its own height about its middle).
    EXPECT_EQ(shown->X(), 10);
    EXPECT_NEAR(shown->Y() + shown->Height() / 2, 22, 1);
    EXPECT_TRUE(shown->isVisible());
    StopPreviewRun();
    // The stored page keeps its own component and the edited page holds no copy.
    EXPECT_FALSE(Root()->GetComByID(shown->ID(), true));
    EXPECT_STREQ(second->PageDocument()->GetControlsData().child("control").attribute("controlID").value(), "L2");
}
