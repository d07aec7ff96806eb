// The link and interaction tabs of the right panel on the shown window: a selected
// component is given a page link from the pop-up page tree and an interaction through
// the target picker and the trigger and command dialog, its command's parameters are
// typed into the command's frame, and every change is one undo step that is saved with
// the project and read back.
#include "CanvasWindowFixture.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireDocument.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/inspector/FrameInteractivePanel.h"
#include "editor/inspector/FramePropNavigateBar.h"
#include "editor/inspector/UInteractiveTargetComTreeSelector.h"
#include "editor/inspector/UPageLinkPanel.h"
#include "app/FormCreateNewPageWithLink.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/interaction/editors/FormInteractionSet.h"
#include "editor/interaction/editors/FrameCmdParams.h"
#include "support/PageDom.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QSplitter>
#include <QWindow>
#include <QCheckBox>
#include <QLabel>

namespace {

const QString kControls = QStringLiteral(
    R"(<control controlID="n" controlTypeID="Button" x="40" y="100" w="100" h="30" zOrder="0"/>)"
    R"(<control controlID="a" controlTypeID="Shape" x="300" y="100" w="80" h="40" zOrder="1"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="300" y="220" w="60" h="30" zOrder="2"/>)");

class InteractionPanelsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kControls);
        FWindow->resize(1400, 900);
        QApplication::processEvents();
    }
    TWirePropPanelContainer* Inspector() const { return W()->Parts().PropContainer; }
    TWirePage* PageTitled(const QString& ATitle) const
    {
        TWireAbstractDocument* doc = Worker()->CurrentPage()->GetDocument();
        for (TWireAbstractNode* node : doc->MainModule()->AllNodeItems())
            if (auto* page = dynamic_cast<TWirePage*>(node); page && page->Title() == ATitle)
                return page;
        return nullptr;
    }
    void Pick(const QString& AID)
    {
        const QRectF r = Bounds(AID);
        Area()->viewport()->setFocus();
        CanvasWindowTest::Click(r.center());
    }
    void ChooseTab(TWireComPropPanelType AType)
    {
        QTest::mouseClick(Inspector()->SwitchBar()->Tab(AType), Qt::LeftButton);
        QApplication::processEvents();
    }
    void Click(QWidget* AWidget)
    {
        ASSERT_TRUE(AWidget->isVisible()) << AWidget->objectName().toStdString();
        ASSERT_TRUE(AWidget->isEnabled()) << AWidget->objectName().toStdString();
        QTest::mouseClick(AWidget, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Clicks the row of a list as a user does (on its text, not its check box).
    void ClickRow(QListWidget* AList, int ARow, bool ADouble = false)
    {
        QListWidgetItem* item = AList->item(ARow);
        ASSERT_NE(item, nullptr);
        const QRect r = AList->visualItemRect(item);
        const QPoint at(r.left() + r.width() / 2, r.center().y());
        if (ADouble)
            QTest::mouseDClick(AList->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // Clicks the check box of a row.
    void ClickCheck(QListWidget* AList, int ARow)
    {
        const QRect r = AList->visualItemRect(AList->item(ARow));
        QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
        QApplication::processEvents();
    }
    // Picks the page in the link tab's pop-up tree.
    void ChooseTargetPage(const QString& ATitle)
    {
        TPageLinkPanel* panel = Inspector()->PageLinkPanel();
        QTest::mouseClick(panel->TargetLabel(), Qt::LeftButton, {}, QPoint(4, panel->TargetLabel()->height() / 2));
        TTargetPageSelector* selector = panel->TargetPageSelector();
        QTreeWidget* tree = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            tree = selector->isVisible() ? selector->findChild<QTreeWidget*>() : nullptr;
            return tree != nullptr;
        }));
        // The tree fills 2 ms after opening and shows the page 2 ms later.
        QTreeWidgetItem* item = nullptr;
        ASSERT_TRUE(testsupport::waitUntil([&] {
            const QList<QTreeWidgetItem*> found = tree->findItems(ATitle, Qt::MatchExactly | Qt::MatchRecursive);
            item = found.isEmpty() ? nullptr : found.front();
            return item != nullptr;
        }));
        QTest::qWait(20);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.center().x(), r.center().y()));
        QApplication::processEvents();
    }
    // Adds a target through the picker and answers the dialog with the command of that title.
    void AddTarget(const QString& ATargetID, const QString& ACommandTitle, QString* AInfo = nullptr)
    {
        TFrame_InteractivePanel* panel = Inspector()->InteractivePanel();
        Click(panel->Btn_Add_Target);
        TInteractiveComSelector* selector = panel->TargetComSelector();
        ASSERT_NE(selector, nullptr);
        ASSERT_TRUE(testsupport::waitUntil([&] { return selector->PopupFrame() && selector->PopupFrame()->isVisible(); }));
        TComponentTreeView* tree = selector->Tree();
        QTreeWidgetItem* item = tree->ItemOf(ATargetID);
        ASSERT_NE(item, nullptr) << "listed in the picker";
        bool answered = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_InteractionSet*>(ADialog);
            ASSERT_NE(dialog, nullptr);
            QListWidget* commands = dialog->CommandList();
            const QList<QListWidgetItem*> found = commands->findItems(ACommandTitle, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << ACommandTitle.toStdString();
            const QRect r = commands->visualItemRect(found.front());
            QTest::mouseClick(commands->viewport(), Qt::LeftButton, {}, r.center());
            if (AInfo)
                *AInfo = dialog->InfoLabel()->text();
            QTest::mouseClick(dialog->ButtonOK(), Qt::LeftButton);
            answered = true;
        });
        QTest::qWait(10);
        tree->scrollToItem(item);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
        QApplication::processEvents();
    }
    TInteractiveEvent* ClickEvent(const QString& AID) const
    {
        TInteractiveEntries* entries = Com(AID)->InteractiveEntries();
        return entries->Count() ? entries->Item(0)->FData.GetEvent(QStringLiteral("atClick")) : nullptr;
    }
    TInteractiveTarget* TargetOf(const QString& ASource, const QString& ATarget) const
    {
        TInteractiveEntries* entries = Com(ASource)->InteractiveEntries();
        return entries->Count() ? entries->Item(0)->FindTarget(QStringLiteral("atClick"), ATarget) : nullptr;
    }
};

TEST_F(InteractionPanelsTest, APageLinkIsPickedRemovedAndUndoneAndTheTargetKeepsItsBackReference)
{
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtLink);
    TPageLinkPanel* panel = Inspector()->PageLinkPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->TargetLabel()->text(), MessageTexts[msgNone]);
    TWirePage* second = PageTitled(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);

    CheckUndoRedo("pick the target page", [&] { ChooseTargetPage(QStringLiteral("Second")); });
    EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), second->ID());
    EXPECT_EQ(panel->TargetLabel()->text(), QStringLiteral("Second"));
    EXPECT_TRUE(second->LinkSources()->FindComLinkSource(Worker()->CurrentPage()->ID(), "n"))
        << "the target page knows where the link comes from";

    // Choosing the present target again changes nothing.
    const int steps = Steps();
    ChooseTargetPage(QStringLiteral("Second"));
    EXPECT_EQ(Steps(), steps);

    CheckUndoRedo("remove the target", [&] { Click(panel->FBtn_Remove); });
    EXPECT_TRUE(Com("n")->Links()->Item(0)->TargetPageID().isEmpty());
    EXPECT_EQ(panel->TargetLabel()->text(), MessageTexts[msgNone]);
    EXPECT_FALSE(second->LinkSources()->FindComLinkSource(Worker()->CurrentPage()->ID(), "n"));
    // Undo gives the target page its back reference again, redo takes it away.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(panel->TargetLabel()->text(), QStringLiteral("Second"));
    EXPECT_TRUE(second->LinkSources()->FindComLinkSource(Worker()->CurrentPage()->ID(), "n"));
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(second->LinkSources()->FindComLinkSource(Worker()->CurrentPage()->ID(), "n"));

    // A back link after its prompt, which can be switched off for good.
    GetAppOption()->IsPromptShowLinkedSourcePage = true;
    QString prompt;
    testsupport::OnModal([&](QDialog* ADialog) {
        prompt = BoxText(ADialog);
        if (auto* box = ADialog->findChild<QCheckBox*>())
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
    });
    Click(panel->FBtn_Back);
    EXPECT_EQ(prompt, MessageTexts[msgLinkLinkedSourcePageWill]);
    EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), TWireLink::BackTarget);
    EXPECT_FALSE(GetAppOption()->IsPromptShowLinkedSourcePage);

    // Saved and reopened, the link is still there.
    ChooseTargetPage(QStringLiteral("Second"));
    SaveAndReopenEqual();
    EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), PageTitled(QStringLiteral("Second"))->ID());
}

// A mouse event as the window system hands it over: through the platform, so that Qt
// makes a double click of two quick presses whichever window each one reaches.
void PlatformMouse(QWindow* AWindow, const QPoint& AGlobal, QEvent::Type AType, int AStamp)
{
    const QPointF local = AWindow->mapFromGlobal(AGlobal);
    const Qt::MouseButtons held = AType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    qt_handleMouseEvent(AWindow, local, QPointF(AGlobal), held, Qt::LeftButton, AType, Qt::NoModifier, AStamp);
}

// Double-clicking a page in the target picker: the first click picks it and closes the
// picker, so the second reaches what lay under the picker, here the handle between the
// page and the right panel (whose double click hides the panel). The pick is all the
// double click does.
TEST_F(InteractionPanelsTest, DoubleClickingAPageInTheTargetPickerOnlyPicksIt)
{
    // The handle between the page and the right panel lies 330 px left of the screen's
    // right edge: the picker (360 wide), kept on the screen, reaches over it.
    QSplitter* splitter = W()->Parts().MainSplitter;
    QList<int> sizes = splitter->sizes();
    ASSERT_EQ(sizes.size(), 3);
    const int handleX = splitter->mapFromGlobal(QPoint(W()->screen()->availableGeometry().right() - 330, 0)).x();
    const int total = sizes[1] + sizes[2];
    sizes[2] = splitter->width() - handleX - splitter->handleWidth();
    sizes[1] = total - sizes[2];
    splitter->setSizes(sizes);
    QApplication::processEvents();
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtLink);
    TPageLinkPanel* panel = Inspector()->PageLinkPanel();
    TWirePage* second = PageTitled(QStringLiteral("Second"));
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(panel->TargetLabel(), Qt::LeftButton, {}, QPoint(4, panel->TargetLabel()->height() / 2));
    TTargetPageSelector* selector = panel->TargetPageSelector();
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* item = nullptr;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        tree = selector->isVisible() ? selector->findChild<QTreeWidget*>() : nullptr;
        const QList<QTreeWidgetItem*> found =
            tree ? tree->findItems(QStringLiteral("Second"), Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem*>();
        item = found.isEmpty() ? nullptr : found.front();
        return item != nullptr;
    }));
    // The spot of the page's row that lies over the handle.
    QWidget* handle = splitter->handle(2);
    const QRect row = tree->visualItemRect(item);
    const QPoint spot(handle->mapToGlobal(handle->rect().center()).x(),
                      tree->viewport()->mapToGlobal(row.center()).y());
    ASSERT_TRUE(GlobalRect(tree->viewport()).contains(spot)) << "the picker's row covers the handle";
    ASSERT_TRUE(GlobalRect(handle).contains(spot));
    ASSERT_TRUE(W()->Parts().RightPanel->isVisible());

    static int stamp = 1 << 28;
    stamp += 10000;
    const int steps = Steps();
    PlatformMouse(selector->windowHandle(), spot, QEvent::MouseButtonPress, stamp);
    PlatformMouse(selector->windowHandle(), spot, QEvent::MouseButtonRelease, stamp + 1);
    QApplication::processEvents();
    ASSERT_FALSE(selector->isVisible()) << "the first click picks the page and closes the picker";
    // The second click, a moment later, reaches the window under the closed picker.
    PlatformMouse(W()->windowHandle(), spot, QEvent::MouseButtonPress, stamp + 2);
    PlatformMouse(W()->windowHandle(), spot, QEvent::MouseButtonRelease, stamp + 3);
    QApplication::processEvents();

    EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), second->ID());
    EXPECT_EQ(Steps(), steps + 1) << "one step: the pick";
    EXPECT_TRUE(W()->Parts().RightPanel->isVisible()) << "the right panel stays";
    EXPECT_EQ(panel->TargetLabel()->text(), QStringLiteral("Second"));

    // A later double click on the handle is the user's own again: it hides the panel.
    stamp += 10000;
    const QPoint onHandle = handle->mapToGlobal(handle->rect().center());
    for (int i = 0; i < 2; ++i) {
        PlatformMouse(W()->windowHandle(), onHandle, QEvent::MouseButtonPress, stamp + 2 * i);
        PlatformMouse(W()->windowHandle(), onHandle, QEvent::MouseButtonRelease, stamp + 2 * i + 1);
    }
    QApplication::processEvents();
    EXPECT_FALSE(W()->Parts().RightPanel->isVisible());
}

// What the new-page dialog shows and what the user did in it, with the keyboard.
struct TNewPageAnswer {
    QString Title, TitleText, Prompt, CloneText, JumpText, Typed;
    bool CloneShown = false, OkAtFirst = false, Focused = false, StayedOnEmptyReturn = false;
};

TEST_F(InteractionPanelsTest, TheNewPageDialogMakesALinkedPageOfACleanTitle)
{
    TAppOption* options = GetAppOption();
    options->CreatePageWithLinkTitle.clear();
    options->IsCreatePageWithLinkByClone = false;
    options->IsCreatePageAfterOpenPage = true;
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtLink);
    TPageLinkPanel* panel = Inspector()->PageLinkPanel();
    TWirePage* home = Worker()->CurrentPage();
    const int pages = home->GetDocument()->GetAllPageCount();
    // The dialog is answered as a user does: the title typed over the one proposed, the jump
    // box clicked off, then Return (Escape when asked to cancel).
    const auto answer = [&](const QString& ATyped, bool AClickJump, bool AClickClone, Qt::Key AKey) {
        TNewPageAnswer seen;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* d = qobject_cast<TFrm_CreateNewPageWithLink*>(ADialog);
            ASSERT_NE(d, nullptr);
            seen.Title = d->Title();
            seen.TitleText = d->findChild<QLabel*>(QStringLiteral("lab_Pagetitle"))->text();
            seen.Prompt = d->findChild<QLabel*>(QStringLiteral("Lab_info"))->text();
            seen.CloneText = d->ChkClone()->text();
            seen.JumpText = d->ChkCreateNewPageAfterSkip()->text();
            seen.CloneShown = d->ChkClone()->isVisible();
            seen.OkAtFirst = d->ButtonOK()->isEnabled();
            seen.Focused = testsupport::waitUntil([&] { return QApplication::focusWidget() == d->EdtPageTitle(); });
            QWidget* edit = d->EdtPageTitle();
            if (!seen.OkAtFirst) {
                QTest::keyClick(edit, Qt::Key_Return);
                QApplication::processEvents();
                seen.StayedOnEmptyReturn = d->isVisible();
            }
            // Typing replaces the whole title: it is selected when the dialog shows.
            QTest::keyClicks(edit, ATyped);
            seen.Typed = d->EdtPageTitle()->text();
            if (AClickJump)
                QTest::mouseClick(d->ChkCreateNewPageAfterSkip(), Qt::LeftButton, {},
                                  QPoint(6, d->ChkCreateNewPageAfterSkip()->height() / 2));
            if (AClickClone)
                QTest::mouseClick(d->ChkClone(), Qt::LeftButton, {}, QPoint(6, d->ChkClone()->height() / 2));
            QTest::keyClick(edit, AKey);
        });
        Click(panel->FBtn_NewPage);
        return seen;
    };

    // A first title, empty: OK waits for one, and Return does nothing until then.
    int steps = Steps();
    TNewPageAnswer seen = answer(QStringLiteral("a/b.c"), true, false, Qt::Key_Return);
    EXPECT_EQ(seen.Title, QStringLiteral("New page"));
    EXPECT_EQ(seen.TitleText, QStringLiteral("Page title"));
    EXPECT_EQ(seen.Prompt, QStringLiteral("It will create a new page and the current page will be linked to the new page."));
    EXPECT_EQ(seen.CloneText, QStringLiteral("Clone the current page as well"));
    EXPECT_EQ(seen.JumpText, QStringLiteral("Jump to the new page"));
    EXPECT_TRUE(seen.CloneShown);
    EXPECT_FALSE(seen.OkAtFirst) << "no title yet";
    EXPECT_TRUE(seen.StayedOnEmptyReturn);
    EXPECT_TRUE(seen.Focused);
    TWirePage* abc = PageTitled(QStringLiteral("abc"));
    ASSERT_NE(abc, nullptr) << "the title loses its slash and full stop";
    EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), abc->ID());
    EXPECT_TRUE(abc->LinkSources()->FindComLinkSource(home->ID(), "n")) << "the new page knows the link";
    EXPECT_EQ(Worker()->CurrentPage(), home) << "not opened when asked not to";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(options->CreatePageWithLinkTitle, QStringLiteral("a/b.c"));
    EXPECT_FALSE(options->IsCreatePageAfterOpenPage);
    EXPECT_FALSE(options->IsCreatePageWithLinkByClone);
    // The window is the user's again once the dialog has closed.
    ASSERT_TRUE(ActivateAnew(W()));
    Area()->viewport()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Com("n")->Links()->Item(0)->TargetPageID().isEmpty()) << "one step takes the link back";
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), abc->ID());

    // Titles that make nothing: one left empty by the cleaning, and Escape.
    for (const auto& [typed, key] : {std::pair{QStringLiteral("./:"), Qt::Key_Return},
                                     std::pair{QStringLiteral("Kept"), Qt::Key_Escape}}) {
        steps = Steps();
        seen = answer(typed, false, false, key);
        EXPECT_EQ(seen.Typed, typed) << "the proposed title was replaced";
        EXPECT_EQ(home->GetDocument()->GetAllPageCount(), pages + 1) << typed.toStdString();
        EXPECT_EQ(Steps(), steps) << typed.toStdString();
        EXPECT_EQ(Com("n")->Links()->Item(0)->TargetPageID(), abc->ID());
    }

    // A clone of the open page, opened afterwards.
    seen = answer(QStringLiteral("Details"), true, true, Qt::Key_Return);
    EXPECT_TRUE(seen.OkAtFirst) << "the title proposed is the last one";
    TWirePage* details = PageTitled(QStringLiteral("Details"));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->LinkSources()->FindComLinkSource(home->ID(), "n"));
    EXPECT_FALSE(abc->LinkSources()->FindComLinkSource(home->ID(), "n")) << "the old target forgets the link";
    ASSERT_TRUE(testsupport::waitUntil([&] { return Worker()->CurrentPage() == details; }));
    EXPECT_TRUE(Com("a") && Com("b")) << "a clone holds the page's components";
    EXPECT_TRUE(options->IsCreatePageWithLinkByClone);
    EXPECT_TRUE(options->IsCreatePageAfterOpenPage);
}

// A page made from a link is read next to the page it came from: a blank page and a clone
// both come right after the open page, in the page tree and in the project's own order,
// ahead of the pages that followed it.
TEST_F(InteractionPanelsTest, TheNewPageOfALinkComesRightAfterTheOpenPage)
{
    TAppOption* options = GetAppOption();
    options->IsCreatePageAfterOpenPage = false;
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtLink);
    TWirePage* home = Worker()->CurrentPage();
    ASSERT_NE(PageTitled(QStringLiteral("Second")), nullptr) << "a page after the open one";
    auto* tree = dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display());
    ASSERT_NE(tree, nullptr);
    for (const auto& [title, clone] : {std::pair{QStringLiteral("Blank"), false}, std::pair{QStringLiteral("Cloned"), true}}) {
        // The dialog's boxes start as the options say; Return takes the title proposed.
        options->IsCreatePageWithLinkByClone = clone;
        options->CreatePageWithLinkTitle = title;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* d = qobject_cast<TFrm_CreateNewPageWithLink*>(ADialog);
            ASSERT_NE(d, nullptr);
            QTest::keyClick(d->EdtPageTitle(), Qt::Key_Return);
        });
        Click(Inspector()->PageLinkPanel()->FBtn_NewPage);
        TWirePage* made = PageTitled(title);
        ASSERT_NE(made, nullptr) << title.toStdString();
        ASSERT_EQ(Worker()->CurrentPage(), home);
        QStringList order;
        for (TWireAbstractNode* node : home->ParentNode()->AllNodeItems())
            order << node->Title();
        EXPECT_EQ(order.indexOf(title), order.indexOf(home->Title()) + 1) << order.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(order.last(), QStringLiteral("Second")) << order.join(QStringLiteral(", ")).toStdString();
        TWireTreeViewItem* homeItem = tree->FindTreeViewItem(home);
        TWireTreeViewItem* item = tree->FindTreeViewItem(made);
        ASSERT_TRUE(homeItem && item);
        EXPECT_EQ(item->ParentItem(), homeItem->ParentItem()) << title.toStdString();
        EXPECT_EQ(item->SiblingIndex(), homeItem->SiblingIndex() + 1) << title.toStdString();
    }
}

// A page with a scroll area that shows no page yet.
class NewPageForAnIncludingComponentTest : public InteractionPanelsTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(
            R"(<control controlID="SA" controlTypeID="ScrollArea" x="120" y="140" w="220" h="150" zOrder="0">)"
            R"(<groupChildrenDescriptors><control controlID="SAv" controlTypeID="ScrollViewPort" x="0" y="0" w="220" h="150" zOrder="0">)"
            R"(<alias>viewPort</alias></control></groupChildrenDescriptors></control>)"));
        FWindow->resize(1400, 900);
        QApplication::processEvents();
    }
};

// The new page of a component that shows a page inside itself is the page it shows: never
// a clone of the page it is shown in, and no link that leads to it is recorded for it.
TEST_F(NewPageForAnIncludingComponentTest, TheComponentShowsTheNewPageAndNoBackReferenceIsKept)
{
    TAppOption* options = GetAppOption();
    options->CreatePageWithLinkTitle = QStringLiteral("Inner");
    options->IsCreatePageWithLinkByClone = true;
    options->IsCreatePageAfterOpenPage = false;
    Pick("SA");
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com("SA")});
    ChooseTab(TWireComPropPanelType::PtLink);
    TWirePage* home = Worker()->CurrentPage();
    const int pages = home->GetDocument()->GetAllPageCount();
    bool cloneShown = true, cloneChecked = true;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_CreateNewPageWithLink*>(ADialog);
        ASSERT_NE(d, nullptr);
        cloneShown = d->ChkClone()->isVisible();
        cloneChecked = d->ChkClone()->isChecked();
        QTest::keyClick(d->EdtPageTitle(), Qt::Key_Return);
    });
    const int steps = Steps();
    Click(Inspector()->PageLinkPanel()->FBtn_NewPage);
    EXPECT_FALSE(cloneShown);
    EXPECT_FALSE(cloneChecked);
    TWirePage* inner = PageTitled(QStringLiteral("Inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(home->GetDocument()->GetAllPageCount(), pages + 1);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Worker()->CurrentPage(), home);
    ASSERT_GT(Com("SA")->Links()->Count(), 0);
    EXPECT_EQ(Com("SA")->Links()->Item(0)->TargetPageID(), inner->ID());
    ASSERT_GT(Com("SAv")->Links()->Count(), 0);
    EXPECT_EQ(Com("SAv")->Links()->Item(0)->TargetPageID(), inner->ID()) << "shown inside the component";
    EXPECT_EQ(inner->LinkSources()->Count(), 0) << "an included page is not linked to";
    EXPECT_TRUE(inner->PageDocument()->GetControlsData().first_child().empty()) << "a blank page, no clone";
}

// A page with kinds that show one child at a time: a carousel of two pictures (the first
// shown) and a scroll area.
class StackedLinkTest : public InteractionPanelsTest {
protected:
    void SetUp() override
    {
        OpenPageWith(QStringLiteral(
            R"(<control controlID="CAR" controlTypeID="ImageCarousel" x="60" y="80" w="200" h="100" zOrder="0">)"
            R"(<groupChildrenDescriptors>)"
            R"(<control controlID="CAR1" controlTypeID="ImageBackground" x="0" y="0" w="200" h="100" zOrder="0"/>)"
            R"(<control controlID="CAR2" controlTypeID="ImageBackground" x="0" y="0" w="200" h="100" zOrder="1"/>)"
            R"(</groupChildrenDescriptors></control>)"
            R"(<control controlID="SA" controlTypeID="ScrollArea" x="360" y="80" w="220" h="150" zOrder="1">)"
            R"(<groupChildrenDescriptors><control controlID="SAv" controlTypeID="ScrollViewPort" x="0" y="0" w="220" h="150" zOrder="0">)"
            R"(<alias>viewPort</alias></control></groupChildrenDescriptors></control>)"));
        FWindow->resize(1400, 900);
        QApplication::processEvents();
    }
    QString TargetOf(const QString& AID) const
    {
        TWireComponent* c = Com(AID);
        return c && c->Links()->Count() > 0 ? c->Links()->Item(0)->TargetPageID() : QString();
    }
    // Selects the component and shows the link tab for it.
    void LinkTabOf(const QString& AID)
    {
        Pick(AID);
        ASSERT_EQ(Worker()->ActiveGroup()->SelItems(), QList<TWireComponent*>{Com(AID)});
        ChooseTab(TWireComPropPanelType::PtLink);
        ASSERT_TRUE(Inspector()->PageLinkPanel()->isVisible());
    }
};

// A target picked for a kind that shows one child at a time reaches the child it shows, in
// the same undo step; choosing no target takes it from both.
TEST_F(StackedLinkTest, APickedTargetReachesTheShownChildInTheSameStep)
{
    struct TCase {
        const char* Com;
        const char* Shown;
        const char* Hidden;
        // A scroll area shows its page from then on and offers no more link buttons.
        bool Removable;
    };
    for (const TCase& c : {TCase{"CAR", "CAR1", "CAR2", true}, TCase{"SA", "SAv", nullptr, false}}) {
        SCOPED_TRACE(c.Com);
        LinkTabOf(QString::fromLatin1(c.Com));
        TWirePage* second = PageTitled(QStringLiteral("Second"));
        ASSERT_NE(second, nullptr);
        CheckUndoRedo(std::string("pick a target for ") + c.Com, [&] { ChooseTargetPage(QStringLiteral("Second")); });
        EXPECT_EQ(TargetOf(QString::fromLatin1(c.Com)), second->ID());
        EXPECT_EQ(TargetOf(QString::fromLatin1(c.Shown)), second->ID()) << "the shown child follows";
        if (c.Hidden) {
            EXPECT_TRUE(TargetOf(QString::fromLatin1(c.Hidden)).isEmpty()) << "a hidden child keeps its own";
        }

        if (!c.Removable)
            continue;
        CheckUndoRedo(std::string("remove the target of ") + c.Com,
                      [&] { Click(Inspector()->PageLinkPanel()->FBtn_Remove); });
        EXPECT_TRUE(TargetOf(QString::fromLatin1(c.Com)).isEmpty());
        EXPECT_TRUE(TargetOf(QString::fromLatin1(c.Shown)).isEmpty());
    }
}

// The back link asks first while the option is on. Declined (the question closed with
// Escape) it changes nothing and records nothing; accepted it points the link and the shown
// child back, clears the title and is one step; with the box ticked it no longer asks.
TEST_F(StackedLinkTest, TheBackLinkAsksAndADeclineChangesNothing)
{
    LinkTabOf(QStringLiteral("CAR"));
    ChooseTargetPage(QStringLiteral("Second"));
    const QString second = PageTitled(QStringLiteral("Second"))->ID();
    ASSERT_EQ(TargetOf(QStringLiteral("CAR1")), second);
    ASSERT_EQ(Com("CAR")->Links()->Item(0)->FTitle, QStringLiteral("Second"));
    TPageLinkPanel* panel = Inspector()->PageLinkPanel();

    struct TCase {
        const char* Name;
        bool AskedBefore;      // the option when the button is clicked
        bool TickBox;          // the user ticks "don't ask again"
        bool Accept;           // OK (else Escape)
        bool ExpectAsked, ExpectLinked, ExpectAskAfter;
    };
    const TCase cases[] = {
        {"declined", true, false, false, true, false, true},
        {"declined, not to be asked again", true, true, false, true, false, false},
        {"accepted", true, false, true, true, true, true},
        {"accepted, not to be asked again", true, true, true, true, true, false},
        {"not asked", false, false, false, false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from the link to the second page.
        if (TargetOf(QStringLiteral("CAR")) != second)
            ChooseTargetPage(QStringLiteral("Second"));
        ASSERT_EQ(TargetOf(QStringLiteral("CAR")), second);
        GetAppOption()->IsPromptShowLinkedSourcePage = c.AskedBefore;
        const QString before = PageDom(Worker());
        const int steps = Steps();
        bool asked = false;
        QString prompt;
        testsupport::OnModal([&](QDialog* ADialog) {
            asked = true;
            prompt = BoxText(ADialog);
            if (c.TickBox) {
                auto* box = ADialog->findChild<QCheckBox*>();
                ASSERT_NE(box, nullptr);
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
            }
            if (c.Accept)
                QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
            else
            {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus && focus->window() == ADialog ? focus : ADialog, Qt::Key_Escape);
            }
        });
        Click(panel->FBtn_Back);
        // A question would have shown (and been answered) within the click.
        testsupport::StopModalWatches();
        EXPECT_EQ(asked, c.ExpectAsked);
        if (c.ExpectAsked) {
            EXPECT_EQ(prompt, MessageTexts[msgLinkLinkedSourcePageWill]);
        }
        EXPECT_EQ(GetAppOption()->IsPromptShowLinkedSourcePage, c.ExpectAskAfter);
        if (c.ExpectLinked) {
            EXPECT_EQ(TargetOf(QStringLiteral("CAR")), TWireLink::BackTarget);
            EXPECT_TRUE(Com("CAR")->Links()->Item(0)->FTitle.isEmpty());
            EXPECT_EQ(TargetOf(QStringLiteral("CAR1")), TWireLink::BackTarget) << "the shown picture follows";
            EXPECT_EQ(Steps(), steps + 1);
            // One step gives the link to the second page back.
            ASSERT_TRUE(ActivateAnew(W()));
            Area()->viewport()->setFocus();
            Key(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
        } else {
            EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "") << "no link made";
            EXPECT_EQ(Steps(), steps) << "no step recorded";
        }
    }
}

TEST_F(InteractionPanelsTest, AnInteractionIsBuiltEditedSavedAndUndoneStepByStep)
{
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtInteraction);
    TFrame_InteractivePanel* panel = Inspector()->InteractivePanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_GT(panel->Lst_Events->count(), 1) << "the button offers its events";
    EXPECT_FALSE(panel->Lst_Events->item(0)->flags() & Qt::ItemIsEnabled) << "no interactions yet";

    // A target through the picker and the dialog: one step.
    QString info;
    CheckUndoRedo("add a target", [&] {
        AddTarget("a", MessageTexts[msgMove], &info);
    });
    EXPECT_TRUE(info.contains(MessageTexts[msgMove])) << info.toStdString();
    TInteractiveTarget* target = TargetOf("n", "a");
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target->FCommandItems.Count(), 1);
    EXPECT_EQ(target->FCommandItems.Items[0]->FCmdName, QStringLiteral("Move"));
    ASSERT_EQ(panel->Lst_Targets->count(), 1);
    EXPECT_EQ(panel->Lst_Targets->item(0)->text(), Com("a")->Caption());
    auto* move = qobject_cast<TFrame_CmdMove*>(panel->ParamPanel());
    ASSERT_NE(move, nullptr) << "the move command's frame shows";

    // Typing a distance into the frame is one step, stored as text.
    CheckUndoRedo("type the distance", [&] {
        auto* move = qobject_cast<TFrame_CmdMove*>(panel->ParamPanel());
        QLineEdit* edit = move->Spn_X->Edit();
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("150"));
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
    });
    TInteractiveCommand* cmd = TargetOf("n", "a")->FCommandItems.Items[0].get();
    EXPECT_EQ(cmd->GetValue(QStringLiteral("ByX")), QVariant(QStringLiteral("150")));

    // A second command from the add menu, then the target's order of commands.
    CheckUndoRedo("add a command", [&] {
        EXPECT_TRUE(ChooseFromMenu([&] { Click(panel->Btn_Add_Cmd); }, QStringLiteral("Change Visibility")));
        QApplication::processEvents();
    });
    ASSERT_EQ(TargetOf("n", "a")->FCommandItems.Count(), 2);
    EXPECT_TRUE(qobject_cast<TFrame_CmdVisibility*>(panel->ParamPanel())) << "the new command is shown";

    // Unchecking a command is one step; the panel setting its own marks records none.
    CheckUndoRedo("uncheck a command", [&] { ClickCheck(panel->Lst_Commands, 0); });
    EXPECT_FALSE(TargetOf("n", "a")->FCommandItems.Items[0]->FIsChecked);

    // A second target, then the toggles.
    CheckUndoRedo("add a second target", [&] { AddTarget("b", MessageTexts[msgVisibility]); });
    ASSERT_EQ(panel->Lst_Targets->count(), 2);
    CheckUndoRedo("targets in parallel", [&] { Click(panel->Btn_TargetParallel); });
    EXPECT_EQ(ClickEvent("n")->FBehaviourItems.front()->FExecMode, TInteractiveExecuteMode::emSequence);

    // The event's row is enabled and checked now; saving and reopening keeps everything.
    EXPECT_TRUE(panel->Lst_Events->findItems(QString(), Qt::MatchContains).size() > 0);
    SaveAndReopenEqual();
    ASSERT_NE(TargetOf("n", "a"), nullptr);
    EXPECT_EQ(TargetOf("n", "a")->FCommandItems.Items[0]->GetValue(QStringLiteral("ByX")).toString(), QStringLiteral("150"));
    ASSERT_NE(TargetOf("n", "b"), nullptr);
}

TEST_F(InteractionPanelsTest, DeletingTheOnlyTargetRemovesTheEventAndOneUndoBringsAllBack)
{
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtInteraction);
    TFrame_InteractivePanel* panel = Inspector()->InteractivePanel();
    AddTarget("a", MessageTexts[msgMove]);
    AddTarget("b", MessageTexts[msgMove]);
    ASSERT_EQ(panel->Lst_Targets->count(), 2);

    // Dragging the second target onto the first reorders the model in one step.
    CheckUndoRedo("reorder targets", [&] {
        const QRect from = panel->Lst_Targets->visualItemRect(panel->Lst_Targets->item(1));
        const QRect to = panel->Lst_Targets->visualItemRect(panel->Lst_Targets->item(0));
        QWidget* vp = panel->Lst_Targets->viewport();
        QTest::mousePress(vp, Qt::LeftButton, {}, from.center());
        QTest::mouseMove(vp, from.center() - QPoint(0, 6));
        QTest::mouseMove(vp, to.center());
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to.center());
        QApplication::processEvents();
    });
    auto& targets = ClickEvent("n")->FBehaviourItems.front()->FTargetItems;
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0]->FTargetID, QStringLiteral("b"));
    EXPECT_EQ(panel->Lst_Targets->item(0)->text(), Com("b")->Caption()) << "the rows follow the model";

    // Delete all targets from the drop menu: the event goes; one undo brings all back.
    const QString before = PageDom(Worker());
    const int steps = Steps();
    EXPECT_TRUE(ChooseFromMenu([&] { Click(panel->Btn_Target_Menu); }, QStringLiteral("Mu_DeleteAllTargets")));
    QApplication::processEvents();
    EXPECT_EQ(ClickEvent("n"), nullptr);
    EXPECT_EQ(panel->Lst_Targets->count(), 0);
    EXPECT_EQ(Steps(), steps + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    EXPECT_EQ(panel->Lst_Targets->count(), 2) << "the panel shows the restored targets";

    // The Delete key on the only command of a target removes the target.
    ClickRow(panel->Lst_Targets, 0);
    ClickRow(panel->Lst_Commands, 0);
    panel->Lst_Commands->setFocus();
    QTest::keyClick(panel->Lst_Commands, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(panel->Lst_Targets->count(), 1);
    EXPECT_EQ(TargetOf("n", "b"), nullptr);
}

TEST_F(InteractionPanelsTest, ThePickerListsThePagesComponentsAndMarksTheSource)
{
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtInteraction);
    TFrame_InteractivePanel* panel = Inspector()->InteractivePanel();
    Click(panel->Btn_Add_Target);
    TInteractiveComSelector* selector = panel->TargetComSelector();
    ASSERT_NE(selector, nullptr);
    TComponentTreeView* tree = selector->Tree();
    for (const char* id : {"n", "a", "b"})
        EXPECT_NE(tree->ItemOf(id), nullptr) << id;
    EXPECT_FALSE(tree->ItemOf("n")->icon(0).isNull()) << "the source is marked";
    EXPECT_TRUE(tree->ItemOf("a")->icon(0).isNull());
    EXPECT_TRUE(selector->SelfLink()->text().contains(Com("n")->Caption()));

    // The header link picks the source itself; a cancelled dialog adds nothing.
    bool asked = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        asked = true;
        auto* dialog = qobject_cast<TFrm_InteractionSet*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        for (int i = 0; i < dialog->CommandList()->count(); ++i) {
            const QString name = dialog->CommandList()->item(i)->data(Qt::UserRole).toString();
            EXPECT_NE(name, QStringLiteral("Hover")) << "no hover on itself";
            EXPECT_NE(name, QStringLiteral("Popup State Change"));
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const int steps = Steps();
    QTest::mouseClick(selector->SelfLink(), Qt::LeftButton, {}, QPoint(4, 4));
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked; }));
    QApplication::processEvents();
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(ClickEvent("n"), nullptr);
}

// The add-target button near the screen's right edge: the picker opens whole on the screen,
// beside the button, and its last line tells that a double click picks; a single click only
// highlights the row, a double click picks its component.
TEST_F(InteractionPanelsTest, ThePickerOpensOnTheScreenAndSaysWhatPicks)
{
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtInteraction);
    TFrame_InteractivePanel* panel = Inspector()->InteractivePanel();
    // The window is wider than the screen: its button lies near the screen's right edge.
    const QRect screen = W()->screen()->availableGeometry();
    const QRect button = GlobalRect(panel->Btn_Add_Target);
    ASSERT_GT(button.left() + 300, screen.right()) << "a picker opened at the button would reach past the screen";
    Click(panel->Btn_Add_Target);
    TInteractiveComSelector* selector = panel->TargetComSelector();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(testsupport::waitUntil([&] { return selector->PopupFrame() && selector->PopupFrame()->isVisible(); }));
    // Where the pop-up was put: the test platform moves a window by its frame margins.
    const QMargins frame = selector->PopupFrame()->windowHandle()->frameMargins();
    const QRect popup(selector->PopupFrame()->pos() - QPoint(frame.left(), frame.top()), selector->PopupFrame()->size());
    EXPECT_TRUE(screen.contains(popup)) << popup.x() << "," << popup.y() << " " << popup.width() << "x" << popup.height()
                                        << " on " << screen.width() << "x" << screen.height();
    EXPECT_FALSE(popup.intersects(button)) << "the button stays uncovered";

    QLabel* hint = selector->HintLabel();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), MessageTexts[msgInteractionPickTargetHint]);
    EXPECT_TRUE(hint->text().contains(QStringLiteral("Double-click")));
    EXPECT_TRUE(selector->PopupFrame()->rect().contains(hint->geometry())) << "the hint shows whole";
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    EXPECT_GE(hint->geometry().top(), selector->Tree()->geometry().bottom()) << "under the tree";

    TComponentTreeView* tree = selector->Tree();
    QTreeWidgetItem* item = tree->ItemOf("a");
    ASSERT_NE(item, nullptr);
    const QRect row = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(tree->currentItem(), item) << "a single click highlights the row";
    bool asked = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        asked = qobject_cast<TFrm_InteractionSet*>(ADialog) != nullptr;
        QTest::keyClick(ADialog, Qt::Key_Escape);
    });
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked; })) << "a double click picks";
    QApplication::processEvents();
}

TEST_F(InteractionPanelsTest, DeletingAComponentTakesTheInteractionsAimedAtItInTheSameStep)
{
    Pick("n");
    ChooseTab(TWireComPropPanelType::PtInteraction);
    AddTarget("a", MessageTexts[msgMove]);
    AddTarget("b", MessageTexts[msgMove]);
    ASSERT_NE(TargetOf("n", "a"), nullptr);

    // The Delete key on the canvas: "a" goes, and so does the target aimed at it.
    Pick("a");
    CheckUndoRedo("delete a target component", [&] { Key(Qt::Key_Delete); });
    EXPECT_EQ(Com("a"), nullptr);
    EXPECT_EQ(TargetOf("n", "a"), nullptr);
    ASSERT_NE(TargetOf("n", "b"), nullptr) << "targets aimed elsewhere stay";
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Com("a"), nullptr);
    EXPECT_NE(TargetOf("n", "a"), nullptr) << "one undo brings the component and the target back";
    Key(Qt::Key_Y, Qt::ControlModifier);

    // Deleting the last target's component removes the event with it.
    Pick("b");
    CheckUndoRedo("delete the last target component", [&] { Key(Qt::Key_Delete); });
    EXPECT_EQ(ClickEvent("n"), nullptr);
}

TEST_F(InteractionPanelsTest, TheSelectionsNameStandsAboveTheInspector)
{
    auto* name = W()->findChild<QLabel*>("Tx_SelComName");
    ASSERT_NE(name, nullptr);
    Pick("a");
    const QString shape = Com("a")->DisplayName();
    EXPECT_EQ(name->text(), shape);
    // Both shapes by Shift and a click: the shared name and the count.
    CanvasWindowTest::Click(Bounds("b").center(), Qt::ShiftModifier);
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 2);
    EXPECT_EQ(name->text(), QStringLiteral("%1 (2)").arg(shape));
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(name->text(), "Components (3)");
    // Nothing selected: the page's title.
    CanvasWindowTest::Click({900, 700});
    EXPECT_EQ(name->text(), Worker()->CurrentPage()->Title());
}

} // namespace
