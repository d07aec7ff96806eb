// The page tree's shape-changing commands driven by keys and the mouse: cloning, deleting
// into the trash with the page that opens next, the tree's clipboard, moving among
// siblings, and dragging items to another place through the form's own drag.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include "PageTreeTestSupport.h"
#include "ProjectTreeFixture.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvComs/UWireForm.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "support/TestSupport.h"

using namespace pagetreetest;

namespace {

// Answers the next box with the named button and keeps its texts.
void AnswerBox(QStringList* ATexts, const QString& AButton)
{
    // The answer has to be set up before the command that opens the box, since a modal box holds
    // up its caller until it closes. ATexts is kept as a raw pointer and must live until then;
    // null means the texts are not wanted. If the named button is missing the box is rejected, so
    // the test goes on and fails in its checks instead of hanging.
    testsupport::OnModal([ATexts, AButton](QDialog* ADialog) {
        if (ATexts)
            for (QLabel* label : ADialog->findChildren<QLabel*>())
                ATexts->append(label->text());
        if (auto* button = ADialog->findChild<QAbstractButton*>(AButton))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            ADialog->reject();
    });
}

class ProjectTreeEditFixture : public ProjectTreeFixture {
protected:
    // The base class goes first, because the tree that is changed here belongs to it.
    void SetUp() override
    {
        ProjectTreeFixture::SetUp();
        // Clicks on one item in a row must not turn into a slow-click rename on a slow machine.
        Tree->SetIsUseRepeatClickRename(false);
    }
    // Selects the node's item with the arrow keys, which (unlike a click) opens nothing.
    void KeySelect(TWireAbstractNode* ANode)
    {
        PressKey(Tree, Qt::Key_Home);
        // The limit of 50 steps ends the search when the item is not shown, for example below a
        // collapsed folder. The assertion after it leaves just this helper, not the calling test.
        for (int i = 0; i < 50 && Tree->Selected() != Item(ANode); ++i)
            PressKey(Tree, Qt::Key_Down);
        ASSERT_EQ(Tree->Selected(), Item(ANode));
    }
    // The confirmation box opens and closes inside this call, so callers set up AnswerBox
    // beforehand.
    void Delete()
    {
        QTest::keyPress(Tree, Qt::Key_Delete);
        QTest::keyRelease(Tree, Qt::Key_Delete);
    }
    // The page and folder IDs of a sub-tree.
    static QStringList Ids(const TWireAbstractNode* ANode)
    {
        // The node's own ID comes first, then those of its children, depth first. Comparing two
        // such lists therefore covers the folder itself as well as its pages.
        QStringList ids{ANode->ID()};
        for (const TWireAbstractNode* child : ANode->AllNodeItems())
            ids += Ids(child);
        return ids;
    }
};

TEST_F(ProjectTreeEditFixture, CloningPutsTheClonesAfterTheLastSelectedItem)
{
    // Gives the main module Home, Shop and About, with Cart and Pay inside Shop. The positions and
    // titles expected in these tests start from that order.
    BuildShop();
    ClickItem(Tree, Item(Cart));
    PressKey(Tree, Qt::Key_D, Qt::ControlModifier);
    // One page cloned: a unique title, a new ID, opened and its rename editor shown.
    ASSERT_EQ(ItemTitles(Item(Shop)), (QStringList{"Cart", "Cart1", "Pay"}));
    // ItemTitles reads the tree's items and Titles the document's nodes. Both are compared because
    // a command has to change the two in step.
    EXPECT_EQ(Titles(Shop), ItemTitles(Item(Shop)));
    TWireAbstractNode* clone = Shop->AllNodeItems()[1];
    EXPECT_NE(clone->ID(), Cart->ID());
    EXPECT_EQ(Tree->GetCurrentOpenPage(), clone);
    EXPECT_TRUE(Tree->RenameEditor()->isVisible());
    EXPECT_TRUE(Listener.Events.contains(QStringLiteral("OnlySave:Cart"))) << "the open page is saved first";
    // Closes the rename editor so that the clicks and keys that follow go to the tree.
    PressKey(Tree->RenameEditor(), Qt::Key_Escape);

    // Two pages: both clones follow the last selected one, both selected, neither opened.
    ClickItem(Tree, Item(Cart));
    ClickItem(Tree, Item(Pay), Qt::ControlModifier);
    // The modifier of a simulated click belongs to the mouse event alone; letting go of Ctrl is an
    // event of its own, sent here as a user's hand would cause it.
    QTest::keyRelease(Tree, Qt::Key_Control);
    TWireAbstractNode* openBefore = Tree->GetCurrentOpenPage();
    PressKey(Tree, Qt::Key_D, Qt::ControlModifier);
    // Cart1 is already taken by the first clone, so Cart becomes Cart2, while Pay gets its first
    // free number, Pay1.
    EXPECT_EQ(ItemTitles(Item(Shop)), (QStringList{"Cart", "Cart1", "Pay", "Cart2", "Pay1"}));
    EXPECT_EQ(Tree->MultiSelected().count(), 2);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), openBefore);
    EXPECT_FALSE(Tree->RenameEditor()->isVisible());
    // The command must leave neither a busy status nor a wait cursor behind; overrideCursor is
    // null when none is set.
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A folder clones with its pages, all with new IDs; "clone single" refuses folders.
    ClickItem(Tree, Item(Shop));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paCloneSingle));
    PressKey(Tree, Qt::Key_D, Qt::ControlModifier);
    PressKey(Tree->RenameEditor(), Qt::Key_Escape);
    ASSERT_EQ(ItemTitles(Tree->TopItem(0)), (QStringList{"Home", "Shop", "Shop1", "About"}));
    // The main module now holds Home, Shop, Shop1 and About, so index 2 is the cloned folder.
    const TWireAbstractNode* shopClone = Document->MainModule()->AllNodeItems()[2];
    EXPECT_EQ(Titles(shopClone), Titles(Shop));
    const QStringList original = Ids(Shop);
    for (const QString& id : Ids(shopClone))
        EXPECT_FALSE(original.contains(id)) << id.toStdString();
    // A page with pages below it may be cloned alone.
    TWirePage* detail = Document->AddPage(Pay, QStringLiteral("Detail"));
    // The page was added to the document directly, so the tree is loaded again before its items
    // are used.
    Reload();
    ClickItem(Tree, Item(Pay));
    ASSERT_TRUE(Tree->CanExecuteAction(TProjectAction::paCloneSingle));
    Tree->ExecuteAction(TProjectAction::paCloneSingle);
    // Shop held Cart, Cart1, Pay, Cart2 and Pay1. The single clone goes right behind Pay, at index
    // 3, and is called Pay2 because Pay1 exists.
    const TWireAbstractNode* single = Shop->AllNodeItems()[3];
    EXPECT_EQ(single->Title(), QStringLiteral("Pay2"));
    EXPECT_TRUE(single->AllNodeItems().empty());
    EXPECT_EQ(detail->ParentNode(), Pay);
}

TEST_F(ProjectTreeEditFixture, LargeOperationsShowTheWaitNotice)
{
    // The rows sit on both sides of two limits: 10 concerned pages in a project of 20, and 5 in a
    // project of 40. With 39 pages, 5 are not yet enough, and with 19 pages not even 100 are.
    const struct {
        int Pages, Concerned;
        bool Expected;
    } table[] = {{20, 10, true}, {20, 9, false}, {19, 100, false}, {40, 5, true}, {40, 4, false}, {39, 5, false}};
    for (const auto& c : table)
        EXPECT_EQ(TWireProjectTree::IsLargeOperation(c.Pages, c.Concerned), c.Expected) << c.Pages << "/" << c.Concerned;

    // Cloning 10 of 20 pages shows it while the open page is saved; 9 of 20 do not.
    for (const int cloned : {10, 9}) {
        SCOPED_TRACE(cloned);
        // Each round starts from an empty module, as the first one leaves 30 pages behind. Home is
        // assigned anew so that the fixture does not go on pointing at the removed page.
        Manager->GetDocument()->MainModule()->RemoveAllNode(true);
        Home = Document->AddPage(Document->MainModule(), QStringLiteral("Home"));
        QList<TWireAbstractNode*> pages;
        // Nineteen pages and Home make the 20 that the limit needs.
        for (int i = 1; i < 20; ++i)
            pages.append(Document->AddPage(Document->MainModule(), QStringLiteral("P%1").arg(i)));
        Reload();
        ClickItem(Tree, Item(pages.first()));
        // The range runs from P1 to the page at index cloned - 1: for 10 that is P10, which
        // selects exactly ten pages.
        ClickItem(Tree, Item(pages.at(cloned - 1)), Qt::ShiftModifier);
        QTest::keyRelease(Tree, Qt::Key_Shift);
        ASSERT_EQ(Tree->MultiSelected().count(), cloned);
        // Drops what the clicks recorded, so the first entry afterwards comes from the clone
        // command.
        Listener.NoticeShown.clear();
        PressKey(Tree, Qt::Key_D, Qt::ControlModifier);
        ASSERT_FALSE(Listener.NoticeShown.isEmpty());
        EXPECT_EQ(Listener.NoticeShown.first(), cloned == 10);
        EXPECT_EQ(TPopInfo::Current(), nullptr) << "the notice goes when the clone is done";
        EXPECT_EQ(Document->GetAllPageCount(), 20 + cloned);
    }
}

TEST_F(ProjectTreeEditFixture, DeletingAsksThenTrashesAndOpensThePageThatTookItsPlace)
{
    BuildShop();
    Tree->OpenPage(Cart);
    ClickItem(Tree, Item(Cart));
    // Opening and clicking Cart may have recorded events. With the list cleared, the check on the
    // first event below also shows that the refused attempt reported nothing.
    Listener.Events.clear();
    QStringList asked;
    AnswerBox(&asked, QStringLiteral("BtnNo"));
    Delete();
    EXPECT_TRUE(asked.contains(QStringLiteral("Are you sure you want to delete the selected item(s)?")))
        << asked.join(" | ").toStdString();
    EXPECT_EQ(Titles(Shop), (QStringList{"Cart", "Pay"})) << "No changes nothing";

    AnswerBox(nullptr, QStringLiteral("BtnYes"));
    Delete();
    EXPECT_EQ(Titles(Shop), QStringList{"Pay"});
    EXPECT_TRUE(Cart->IsTrashNode());
    EXPECT_EQ(Listener.Events.first(), QStringLiteral("Remove:Cart"));
    // Cart stood at index 0 of Shop; after it is gone Pay has that index.
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Pay) << "the page that took its place opens";
    EXPECT_EQ(Tree->Selected(), Item(Pay));

    // The folder's last page: the folder stands in its place, so the next page after it opens.
    AnswerBox(nullptr, QStringLiteral("BtnYes"));
    // No click is needed, since the deletion before has left Pay selected.
    Delete();
    EXPECT_TRUE(Pay->IsTrashNode());
    EXPECT_EQ(Tree->GetCurrentOpenPage(), About);

    // A page that is not open: nothing else opens.
    KeySelect(Home);
    AnswerBox(nullptr, QStringLiteral("BtnYes"));
    Delete();
    EXPECT_EQ(Tree->GetCurrentOpenPage(), About);

    // Everything gone: a new page "Page" is made and opened.
    ClickItem(Tree, Item(Shop));
    ClickItem(Tree, Item(About), Qt::ControlModifier);
    QTest::keyRelease(Tree, Qt::Key_Control);
    AnswerBox(nullptr, QStringLiteral("BtnYes"));
    Delete();
    // The new page comes with its rename editor; Escape keeps the title "Page".
    PressKey(Tree->RenameEditor(), Qt::Key_Escape);
    EXPECT_EQ(Titles(Document->MainModule()), QStringList{"Page"});
    ASSERT_NE(Tree->GetCurrentOpenPage(), nullptr);
    EXPECT_EQ(Tree->GetCurrentOpenPage()->Title(), QStringLiteral("Page"));
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The main module itself can never be deleted.
    ClickItem(Tree, Tree->TopItem(0));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paDelete));
}

TEST_F(ProjectTreeEditFixture, InATeamProjectTheFirstVisiblePageOfTheFolderOpens)
{
    BuildShop();
    // Signs in user 42 and sets the team flag until the test ends. The locks set below name the
    // same user, so no page is held by somebody else.
    TPageTreeTeamScope team(true);
    Document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    for (TWireAbstractNode* node : QList<TWireAbstractNode*>{Home, Shop, Cart, Pay, About})
        SetLockHolder(node, 42, "Ann");
    Document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
    Reload();
    Tree->OpenPage(About);
    // The keys leave About open while Pay is selected. Outside a team project the same situation
    // opens nothing, as the deletion test above shows.
    KeySelect(Pay);
    AnswerBox(nullptr, QStringLiteral("BtnYes"));
    Delete();
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Cart) << "not the open page, yet its folder's first page opens";
}

TEST_F(ProjectTreeEditFixture, CopiesPasteAfterTheAnchorAndStayOnTheClipboard)
{
    BuildShop();
    ClickItem(Tree, Item(Cart));
    PressKey(Tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Tree->GetClipboardItemIds(), QStringList{Cart->ID()});
    ClickItem(Tree, Item(About));
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    // The copy keeps the title Cart although Shop has a page of that name: titles have to differ
    // among siblings, not across the project.
    ASSERT_EQ(ItemTitles(Tree->TopItem(0)), (QStringList{"Home", "Shop", "About", "Cart"}));
    const TWireAbstractNode* first = Document->MainModule()->AllNodeItems()[3];
    EXPECT_EQ(Tree->GetCurrentOpenPage(), first) << "a single pasted page opens";
    // Again: a second, independent copy; the clipboard keeps its items.
    ClickItem(Tree, Item(About));
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    // The new copy again lands directly behind About and so in front of the first one. It has to
    // be called Cart1, because Cart is now taken in the main module.
    ASSERT_EQ(ItemTitles(Tree->TopItem(0)), (QStringList{"Home", "Shop", "About", "Cart1", "Cart"}));
    EXPECT_NE(Document->MainModule()->AllNodeItems()[3]->ID(), first->ID());
    EXPECT_EQ(Tree->ClipboardType(), TClipboardType::CtCopyBranch);
    // Onto the copied page itself: the copy lands right after it.
    ClickItem(Tree, Item(Cart));
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Titles(Shop), (QStringList{"Cart", "Cart1", "Pay"}));
    // Onto a folder: appended to it.
    ClickItem(Tree, Item(Shop));
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Titles(Shop), (QStringList{"Cart", "Cart1", "Pay", "Cart2"}));

    // A copied folder never pastes into its own pages.
    ClickItem(Tree, Item(Shop));
    PressKey(Tree, Qt::Key_C, Qt::ControlModifier);
    ClickItem(Tree, Item(Pay));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paPaste));
    const QStringList before = Titles(Shop);
    // Checks the shortcut as well as the state of the action, so the key cannot get round the
    // refusal.
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Titles(Shop), before);
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeEditFixture, CutItemsMoveOnPasteAndTheClipboardEmpties)
{
    BuildShop();
    ClickItem(Tree, Item(Cart));
    ClickItem(Tree, Item(Pay), Qt::ControlModifier);
    QTest::keyRelease(Tree, Qt::Key_Control);
    PressKey(Tree, Qt::Key_X, Qt::ControlModifier);
    // Cutting marks the item and leaves it where it is; the move happens on pasting.
    EXPECT_TRUE(Item(Cart)->IsCutStatus());
    ClickItem(Tree, Item(Home));
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    // The cut pages keep their order behind the anchor: Home, then Cart and Pay, then the emptied
    // Shop.
    EXPECT_EQ(ItemTitles(Tree->TopItem(0)), (QStringList{"Home", "Cart", "Pay", "Shop", "About"}));
    EXPECT_EQ(Titles(Document->MainModule()), ItemTitles(Tree->TopItem(0)));
    EXPECT_EQ(Cart->ParentNode(), Document->MainModule());
    EXPECT_TRUE(Titles(Shop).isEmpty());
    EXPECT_EQ(Tree->ClipboardType(), TClipboardType::CtNone);
    EXPECT_FALSE(Item(Cart)->IsCutStatus());
    EXPECT_EQ(Tree->MultiSelected().count(), 2);

    // Into a folder, appended; a folder never into itself or below itself.
    ClickItem(Tree, Item(About));
    PressKey(Tree, Qt::Key_X, Qt::ControlModifier);
    ClickItem(Tree, Item(Shop));
    PressKey(Tree, Qt::Key_V, Qt::ControlModifier);
    // Shop lost its pages in the first move, so About is now its one page and serves as the target
    // inside the folder below.
    EXPECT_EQ(About->ParentNode(), Shop);
    ClickItem(Tree, Item(Shop));
    PressKey(Tree, Qt::Key_X, Qt::ControlModifier);
    ClickItem(Tree, Item(About));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paPaste));
    ClickItem(Tree, Item(Shop));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paPaste));
}

TEST_F(ProjectTreeEditFixture, CtrlArrowsMoveTheSelectionAmongItsSiblings)
{
    BuildShop();
    TWirePage* ship = Document->AddPage(Shop, QStringLiteral("Ship"));
    TWireModule* sub = Document->AddModule(Shop, QStringLiteral("Sub"));
    Document->AddPage(sub, QStringLiteral("Inner"));
    // Shop now holds Cart, Pay, Ship and Sub, and Sub holds Inner.
    Reload();
    // The rows run one after another on the same tree, so each starts from the order the row
    // before expects. Moving Pay and Ship up puts Cart behind them, and the second row undoes
    // that. In the last row Pay is already at the end, so Sub does not move past it either.
    const struct {
        QList<TWireAbstractNode*> Selection;
        Qt::Key Key;
        QStringList Expected;
    } table[] = {
        {{Pay, ship}, Qt::Key_Up, {"Pay", "Ship", "Cart", "Sub"}},
        {{Pay, ship}, Qt::Key_Down, {"Cart", "Pay", "Ship", "Sub"}},
        {{Cart, Pay}, Qt::Key_Down, {"Ship", "Cart", "Pay", "Sub"}},
        {{sub}, Qt::Key_Up, {"Ship", "Cart", "Sub", "Pay"}},
        {{Pay, sub}, Qt::Key_Down, {"Ship", "Cart", "Sub", "Pay"}},  // nothing below: no move
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.Expected.join(',').toStdString());
        Select(c.Selection);
        PressKey(Tree, c.Key, Qt::ControlModifier);
        QTest::keyRelease(Tree, Qt::Key_Control);
        EXPECT_EQ(ItemTitles(Item(Shop)), c.Expected);
        EXPECT_EQ(Titles(Shop), c.Expected) << "the order is written into the nodes";
        // The moved items stay selected, so that a further key press would move the same group.
        EXPECT_EQ(Tree->MultiSelected().count(), c.Selection.count());
    }
    // A moved folder keeps its expansion.
    EXPECT_TRUE(Item(sub)->isExpanded());
    // The top item never moves.
    ClickItem(Tree, Tree->TopItem(0));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paMovePrivious));
}

// The tree inside a form with the program's own drag, for the time of a test.
class TTreeInForm {
public:
    // Takes the tree as the form's central widget, which also makes it a child of the form. The
    // form has to be on screen before mouse positions mean anything, hence the wait. The check is
    // an EXPECT because an ASSERT returns from its function in a way a constructor does not allow.
    explicit TTreeInForm(TWireProjectTree* ATree) : FTree(ATree)
    {
        Form.setCentralWidget(ATree);
        Form.resize(360, 520);
        Form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
    ~TTreeInForm()
    {
        // The body of the destructor runs before Form is destroyed. A tree that was still its
        // child then would be deleted with it, although the fixture goes on using the tree.
        Form.takeCentralWidget();
        FTree->setParent(nullptr);
    }
    TWireForm Form;

private:
    // Not owned; it is kept to cut the parent link at the end.
    TWireProjectTree* FTree;
};

// Plays a drag with single mouse events, so a test can look at the form and the drop target
// between press, moves and release.
class ProjectTreeDragFixture : public ProjectTreeEditFixture {
protected:
    // The form gives the tree back before the manager frees it.
    void TearDown() override
    {
        Host.reset();
        ProjectTreeEditFixture::TearDown();
    }
    void Send(QEvent::Type AType, const QPoint& AViewportPoint, Qt::MouseButtons AButtons)
    {
        QWidget* vp = Tree->viewport();
        const QPoint global = vp->mapToGlobal(AViewportPoint);
        // Follows Qt's rules for mouse events: a move names no button as its cause and lists the
        // held ones in AButtons, and a release no longer lists the button that went up. The global
        // point is worked out from the same viewport point so that the two positions agree.
        QMouseEvent e(AType, QPointF(AViewportPoint), QPointF(global),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
        // Delivered at once and not queued, so the caller can check the effect on its next line.
        QApplication::sendEvent(vp, &e);
    }
    // A point over the item: in its lower or upper half, at the given distance right of its caption.
    QPoint Over(TWireAbstractNode* ANode, bool ALowerHalf, int ARightOfCaption)
    {
        // The distance counts from the left edge of the item's own rectangle, so a negative value
        // points at the outer levels. The height stays two pixels inside the row, clear of its
        // neighbours.
        const QRect row = Tree->visualItemRect(Item(ANode));
        return QPoint(row.left() + ARightOfCaption, ALowerHalf ? row.bottom() - 2 : row.top() + 2);
    }
    // Presses on the item, pulls it out of the press square and moves over the target point.
    void StartDrag(TWireAbstractNode* ANode)
    {
        // A move of 3 pixels each way must not start the drag yet, while 6 must. Host has to exist
        // before this is called, since its form is asked in between.
        const QPoint start = CaptionPoint(Tree, Item(ANode));
        Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        Send(QEvent::MouseMove, start + QPoint(3, 3), Qt::LeftButton);
        EXPECT_FALSE(Host->Form.IsDragDrop()) << "still inside the press square";
        Send(QEvent::MouseMove, start + QPoint(6, 6), Qt::LeftButton);
    }
    void MoveTo(const QPoint& APoint) { Send(QEvent::MouseMove, APoint, Qt::LeftButton); }
    void Release(const QPoint& APoint)
    {
        Send(QEvent::MouseButtonRelease, APoint, Qt::NoButton);
        // Lets work that the drop has posted run before the checks.
        QApplication::processEvents();
    }
    std::unique_ptr<TTreeInForm> Host;
};

TEST_F(ProjectTreeDragFixture, DraggingMovesItemsWhereTheDropLineShows)
{
    BuildShop();
    Host = std::make_unique<TTreeInForm>(Tree);
    const int indent = Tree->indentation();

    // About into the folder, behind Cart.
    StartDrag(About);
    ASSERT_TRUE(Host->Form.IsDragDrop());
    EXPECT_EQ(Tree->DragList(), TWireTreeViewItems{Item(About)});
    // Half an indent to the right is still on Cart's own level, and the lower half means behind
    // it. DestItem is thus the neighbour, Cart, and ParentItem the folder that receives the page.
    const QPoint behindCart = Over(Cart, true, indent / 2);
    MoveTo(behindCart);
    MoveTo(behindCart + QPoint(1, 0));
    EXPECT_EQ(Tree->DragData().DragMarker, TDragMarker::DmAfter);
    EXPECT_EQ(Tree->DragData().DestItem, Item(Cart));
    EXPECT_EQ(Tree->DragData().ParentItem, Item(Shop));
    EXPECT_TRUE(Tree->IsDropLineShown());
    EXPECT_TRUE(Tree->CanDrop());
    Release(behindCart);
    EXPECT_FALSE(Host->Form.IsDragDrop());
    // Items and nodes are both checked, as the drop has to change the tree and the document alike.
    EXPECT_EQ(ItemTitles(Item(Shop)), (QStringList{"Cart", "About", "Pay"}));
    EXPECT_EQ(Titles(Shop), (QStringList{"Cart", "About", "Pay"}));
    EXPECT_EQ(About->ParentNode(), Shop);
    EXPECT_EQ(Tree->MultiSelected(), TWireTreeViewItems{Item(About)});
    EXPECT_EQ(Tree->DragData().DestItem, nullptr) << "the target is cleared after the drop";

    // Far right of Home: into Home as its child page.
    StartDrag(Pay);
    // More than one indent to the right turns "behind the item" into "inside it", even though Home
    // is a page and not a folder.
    const QPoint intoHome = Over(Home, true, 2 * indent + 10);
    MoveTo(intoHome);
    MoveTo(intoHome + QPoint(1, 0));
    EXPECT_EQ(Tree->DragData().DragMarker, TDragMarker::DmEnter);
    EXPECT_EQ(Tree->DragData().DestItem, Item(Home));
    Release(intoHome);
    EXPECT_EQ(Pay->ParentNode(), Home);

    // One level left of Cart over its lower half: back out of the folder, behind it.
    StartDrag(Cart);
    // One indent to the left leaves Cart's level. The target becomes its folder Shop, and the page
    // is dropped behind that in the main module.
    const QPoint outward = Over(Cart, true, -indent);
    MoveTo(outward);
    MoveTo(outward + QPoint(1, 0));
    EXPECT_EQ(Tree->DragData().DestItem, Item(Shop));
    EXPECT_EQ(Tree->DragData().ParentItem, Tree->TopItem(0));
    Release(outward);
    // About and Pay are absent because the two earlier drags took them into Shop and Home.
    EXPECT_EQ(Titles(Document->MainModule()), (QStringList{"Home", "Shop", "Cart"}));
}

TEST_F(ProjectTreeDragFixture, ADropIntoItsOwnSubTreeIsRefusedAndChangesNothing)
{
    BuildShop();
    Host = std::make_unique<TTreeInForm>(Tree);
    const QStringList before = Titles(Document->MainModule());
    StartDrag(Shop);
    ASSERT_TRUE(Host->Form.IsDragDrop());
    const QPoint intoCart = Over(Cart, true, 2 * Tree->indentation() + 10);
    MoveTo(intoCart);
    MoveTo(intoCart + QPoint(1, 0));
    // The target is still worked out as Cart; the refusal comes from CanDrop, since Cart lies
    // inside the dragged Shop.
    EXPECT_EQ(Tree->DragData().DestItem, Item(Cart));
    EXPECT_FALSE(Tree->CanDrop());
    // The button goes up over the refused target, so the release itself has to leave the nodes
    // alone.
    Release(intoCart);
    EXPECT_EQ(Titles(Document->MainModule()), before);
    EXPECT_EQ(Cart->ParentNode(), Shop);
    EXPECT_EQ(Shop->ParentNode(), Document->MainModule());
}

TEST_F(ProjectTreeDragFixture, OverAHundredItemsOrTheTopItemStartNoDrag)
{
    TWireModule* big = Document->AddModule(Document->MainModule(), QStringLiteral("Big"));
    QList<TWireAbstractNode*> pages;
    // One page more than the 100 allowed.
    for (int i = 0; i < 101; ++i)
        pages.append(Document->AddPage(big, QStringLiteral("P%1").arg(i)));
    Reload();
    Host = std::make_unique<TTreeInForm>(Tree);
    // The list is built on the spot and handed over whole, which selects all pages without 101
    // clicks.
    Tree->SelectItems([&] {
        TWireTreeViewItems items;
        for (TWireAbstractNode* page : pages)
            items.append(Item(page));
        return items;
    }());
    // The mouse events need a point inside the viewport, so the first page has to be in view.
    Tree->scrollToItem(Item(pages.first()));
    QStringList shown;
    // Set up before the move, because the notice opens while the move is being handled.
    AnswerBox(&shown, QStringLiteral("BtnOk"));
    const QPoint start = CaptionPoint(Tree, Item(pages.first()));
    // Pressing on an item that is already selected must keep the whole selection; if it shrank to
    // this one page, the limit would not be reached.
    Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    Send(QEvent::MouseMove, start + QPoint(8, 8), Qt::LeftButton);
    EXPECT_TRUE(shown.contains(QStringLiteral("The number of dragged nodes should be no more than 100.")))
        << shown.join(" | ").toStdString();
    EXPECT_FALSE(Host->Form.IsDragDrop());
    // Ends the press, so the try with the top item starts with no button held.
    Release(start);

    ClickItem(Tree, Tree->TopItem(0));
    const QPoint top = CaptionPoint(Tree, Tree->TopItem(0));
    Send(QEvent::MouseButtonPress, top, Qt::LeftButton);
    Send(QEvent::MouseMove, top + QPoint(8, 8), Qt::LeftButton);
    EXPECT_FALSE(Host->Form.IsDragDrop());
    Release(top);
}

TEST_F(ProjectTreeDragFixture, TheDropTargetFollowsThePointerOnTheIndentScale)
{
    BuildShop();
    Host = std::make_unique<TTreeInForm>(Tree);
    const int indent = Tree->indentation();
    TWireTreeViewItem* cart = Item(Cart);
    // The left edge of Cart's level on the indent scale. The table walks the pointer across it:
    // with an indent of 20, cartX + 20 is still behind Cart and cartX + 21 goes into it, while
    // cartX - 1 already means behind Shop. At 0 and further left the top item is both target and
    // parent.
    const int cartX = (TWireTreeView::ItemLevel(cart) - 1) * indent;
    const struct {
        int PointerX;
        TDragMarker Marker;
        TWireTreeViewItem* Dest;
        TWireTreeViewItem* Parent;
    } table[] = {
        {cartX + indent + 1, TDragMarker::DmEnter, cart, cart},
        {cartX + indent, TDragMarker::DmAfter, cart, Item(Shop)},
        {cartX + 1, TDragMarker::DmAfter, cart, Item(Shop)},
        {cartX, TDragMarker::DmAfter, cart, Item(Shop)},
        {cartX - 1, TDragMarker::DmAfter, Item(Shop), Tree->TopItem(0)},
        {0, TDragMarker::DmAfter, Tree->TopItem(0), Tree->TopItem(0)},
        {-50, TDragMarker::DmAfter, Tree->TopItem(0), Tree->TopItem(0)},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.PointerX);
        // Asks for the target directly, without a mouse or a running drag, so the pointer position
        // can be set to the pixel.
        Tree->ResolveDropTarget(cart, c.PointerX);
        EXPECT_EQ(Tree->DragData().DragMarker, c.Marker);
        EXPECT_EQ(Tree->DragData().DestItem, c.Dest);
        EXPECT_EQ(Tree->DragData().ParentItem, c.Parent);
    }
    // The drop line: into an item starts one indent and 20 further right; behind an
    // expanded folder it runs below the folder's last shown item.
    Tree->ResolveDropTarget(cart, cartX + indent + 1);
    const QRect cartRow = Tree->visualItemRect(cart);
    EXPECT_EQ(Tree->DropLine().p1().x(), cartRow.left() + indent + 20);
    // The position lies on Shop's own level, so the drop goes behind the folder. Its pages are
    // shown, so the line has to run under Pay, the last of them, and not under Shop's own row.
    Tree->ResolveDropTarget(Item(Shop), (TWireTreeView::ItemLevel(Item(Shop)) - 1) * indent + 1);
    EXPECT_EQ(Tree->DropLine().p1().y(), Tree->visualItemRect(Item(Pay)).bottom() + 1);
}

} // namespace

namespace {

// The paste-target box: the texts of its items, whether OK takes each, then a click on
// the target's caption and on OK (or Cancel without a target).
struct TTargetChoice {
    // Titles whose click left OK disabled, in the order they were tried.
    QStringList Refused;
    bool OkAtStart = false;
    // Title of the item selected when the box opened, or empty if there was none.
    QString Initial;
};
void ChooseTarget(TTargetChoice* AChoice, const QString& ATarget, const QStringList& AProbe)
{
    // Runs once the box is open, after this function has returned. The titles are therefore
    // captured by value, and the caller's AChoice has to live until the box closes.
    testsupport::OnModal([AChoice, ATarget, AProbe](QDialog* ADialog) {
        auto* tree = ADialog->findChild<TWireTreeView*>(QStringLiteral("TreeView"));
        auto* ok = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnOk"));
        if (!tree || !ok) {
            ADialog->reject();
            return;
        }
        AChoice->OkAtStart = ok->isEnabled();
        AChoice->Initial = tree->Selected() ? tree->Selected()->DataSource()->Title() : QString();
        // Finds the first item with the title, so a title that occurs twice in the tree means the
        // earlier one.
        auto itemOf = [tree](const QString& ATitle) -> TWireTreeViewItem* {
            for (TWireTreeViewItem* item : tree->AllItems())
                if (item->DataSource()->Title() == ATitle)
                    return item;
            return nullptr;
        };
        // The target comes last, so it is the selected item when OK is clicked. A title that
        // matches no item, such as the empty one used for Cancel, is passed over.
        for (const QString& title : AProbe + QStringList{ATarget}) {
            TWireTreeViewItem* item = itemOf(title);
            if (!item)
                continue;
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, CaptionPoint(tree, item));
            if (!ok->isEnabled())
                AChoice->Refused.append(title);
        }
        // Also rejects when OK refuses the target, so the box cannot stay open and block the test.
        if (ATarget.isEmpty() || !ok->isEnabled())
            ADialog->reject();
        else
            QTest::mouseClick(ok, Qt::LeftButton);
    });
}

TEST_F(ProjectTreeEditFixture, CopyToAndMoveToPasteWhereTheBoxSays)
{
    BuildShop();
    // The last target is kept in the application's options, where an earlier test may have left
    // one; the first box must open without it.
    GetAppOption()->GetProject()->LastMoveToPageID.clear();
    ClickItem(Tree, Item(Cart));
    TTargetChoice choice;
    ChooseTarget(&choice, QStringLiteral("About"), {QStringLiteral("Cart"), QStringLiteral("Shop")});
    ASSERT_TRUE(Tree->CanExecuteAction(TProjectAction::paCopyTo));
    Tree->ExecuteAction(TProjectAction::paCopyTo);
    EXPECT_EQ(choice.Initial, QStringLiteral("Cart")) << "the open page is chosen at first";
    // Shop was tried as well and is missing here, so a folder is accepted as the target of a copy.
    EXPECT_EQ(choice.Refused, QStringList{"Cart"}) << "a copy never goes onto its own page";
    EXPECT_EQ(Titles(Document->MainModule()), (QStringList{"Home", "Shop", "About", "Cart"}));
    EXPECT_EQ(Titles(Shop), (QStringList{"Cart", "Pay"}));
    EXPECT_EQ(Tree->ClipboardType(), TClipboardType::CtNone);
    EXPECT_EQ(GetAppOption()->GetProject()->LastMoveToPageID, About->ID());

    // Moving the folder: neither it nor anything below it is a target; the box opens on the
    // target chosen last time.
    ClickItem(Tree, Item(Shop));
    // Refused is appended to and not replaced, so the titles from the first box have to go.
    choice = {};
    ChooseTarget(&choice, QStringLiteral("About"), {QStringLiteral("Shop"), QStringLiteral("Pay")});
    Tree->ExecuteAction(TProjectAction::paMoveTo);
    EXPECT_EQ(choice.Initial, QStringLiteral("About"));
    EXPECT_EQ(choice.Refused, (QStringList{"Shop", "Pay"}));
    // The order was Home, Shop, About, Cart. Shop leaves its place and goes in again behind About,
    // in front of the copied Cart.
    EXPECT_EQ(Titles(Document->MainModule()), (QStringList{"Home", "About", "Shop", "Cart"})) << "right after the page";
    EXPECT_EQ(Titles(Shop), (QStringList{"Cart", "Pay"}));

    // Cancel changes nothing and empties the clipboard.
    ClickItem(Tree, Item(Pay));
    choice = {};
    ChooseTarget(&choice, QString(), {});
    Tree->ExecuteAction(TProjectAction::paMoveTo);
    EXPECT_EQ(Pay->ParentNode(), Shop);
    EXPECT_EQ(Tree->ClipboardType(), TClipboardType::CtNone);
}

TEST_F(ProjectTreeEditFixture, F2OnATeamProjectsTopItemAsksForTheNameInABox)
{
    BuildShop();
    TPageTreeTeamScope team(true);
    Document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    Document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
    Reload();
    ClickItem(Tree, Tree->TopItem(0));
    bool refusedBadName = false;
    bool promptShown = false;
    // The box is served while the key press below is still being handled, so capturing the local
    // flags by reference is enough. If the edit or the button is missing, both flags stay false
    // and the checks fail.
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* edit = ADialog->findChild<QLineEdit*>(QStringLiteral("Edt_ProjectTitle"));
        auto* ok = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnOk"));
        if (!edit || !ok) {
            ADialog->reject();
            return;
        }
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("Shop."));
        // Read before Return is pressed, so the hint has to appear while the name is being typed.
        promptShown = TPromptMessage::Current() && TPromptMessage::Current()->isVisible();
        QTest::keyClick(edit, Qt::Key_Return);
        refusedBadName = ADialog->isVisible() && !ok->isEnabled();
        // The box has to stay usable after a refused name: the text is replaced and the second
        // Return closes it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("  Spring shop  "));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    PressKey(Tree, Qt::Key_F2);
    EXPECT_TRUE(refusedBadName) << "a name ending with a full stop keeps OK off, Return too";
    EXPECT_TRUE(promptShown);
    // The blanks at both ends are dropped, and the name goes into the main module as well as the
    // project's parameters.
    EXPECT_EQ(Document->MainModule()->Title(), QStringLiteral("Spring shop"));
    EXPECT_EQ(Document->ProjectParam()->Title, QStringLiteral("Spring shop"));
    EXPECT_FALSE(Tree->RenameEditor()->isVisible());
}

} // namespace

namespace {

class ProjectTreeZoomerFixture : public ProjectTreeEditFixture {
protected:
    void SetUp() override
    {
        ProjectTreeEditFixture::SetUp();
        // The two options belong to the application and not to the test, so their values are kept
        // before being switched on and put back in TearDown, which also runs after a failed
        // assertion.
        FShowThumb = GetAppOption()->GetProject()->IsShowPageThumb;
        FLeftPanel = GetAppOption()->IsLeftPanelVisible;
        GetAppOption()->GetProject()->IsShowPageThumb = true;
        GetAppOption()->IsLeftPanelVisible = true;
    }
    void TearDown() override
    {
        GetAppOption()->GetProject()->IsShowPageThumb = FShowThumb;
        GetAppOption()->IsLeftPanelVisible = FLeftPanel;
        ProjectTreeEditFixture::TearDown();
    }
    void Hover(TWireAbstractNode* ANode)
    {
        const QPoint at = CaptionPoint(Tree, Item(ANode));
        // The detour of one pixel makes the second move a real change of position, even when the
        // pointer already stands on the caption.
        QTest::mouseMove(Tree->viewport(), at + QPoint(1, 0));
        QTest::mouseMove(Tree->viewport(), at);
    }
    TPageZoomer* Zoomer() const { return Tree->PageZoomer(); }
    // One plain colour throughout, so a pixel taken from the painted pop-up shows whether the
    // picture was drawn there.
    static QImage Picture(int AWidth, int AHeight)
    {
        QImage image(AWidth, AHeight, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        return image;
    }

private:
    bool FShowThumb = true;
    bool FLeftPanel = true;
};

TEST_F(ProjectTreeZoomerFixture, HoveringAPageShowsItsThumbnailBesideTheTree)
{
    BuildShop();
    Cart->SetThumb(Picture(200, 300));
    Pay->SetThumb(Picture(100, 50));
    ASSERT_NE(Zoomer(), nullptr);
    Hover(Cart);
    ASSERT_TRUE(Zoomer()->isVisible());
    // Measured against the stored thumbnail and not against 200 by 300, so the check holds
    // whatever size SetThumb keeps.
    EXPECT_EQ(Zoomer()->size(), Cart->Thumb().size() + QSize(24, 24));
    EXPECT_EQ(Zoomer()->Title(), QStringLiteral("Cart"));
    EXPECT_EQ(Zoomer()->pos(), QPoint(Tree->width() + 6, 0));
    // The pop-up is sized around its picture, which keeps its aspect inside.
    Zoomer()->SetBitmap(Picture(200, 300));
    EXPECT_EQ(Zoomer()->size(), QSize(224, 324));
    // The height is 324 less 46 above and 12 below, which gives 266. Keeping the ratio of 200 to
    // 300 makes the width 177, and the picture is centred across the 224.
    EXPECT_EQ(Zoomer()->ImageRect(), QRect((224 - 177) / 2, 46, 177, 266));
    const QImage painted = Zoomer()->grab().toImage();
    EXPECT_EQ(painted.pixelColor(Zoomer()->ImageRect().center()), QColor(Qt::darkCyan));

    // A folder, a page without a thumbnail and leaving the tree hide it.
    Hover(Shop);
    EXPECT_FALSE(Zoomer()->isVisible());
    Hover(Cart);
    Hover(About);
    EXPECT_FALSE(Zoomer()->isVisible());
    // Shows the pop-up again first, since About has just hidden it and leaving the tree would
    // otherwise prove nothing.
    Hover(Cart);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Tree, &leave);
    EXPECT_FALSE(Zoomer()->isVisible());

    // With the left panel hidden it stands at 6; with thumbnails off nothing changes.
    GetAppOption()->IsLeftPanelVisible = false;
    Hover(Cart);
    EXPECT_EQ(Zoomer()->pos().x(), 6);
    GetAppOption()->GetProject()->IsShowPageThumb = false;
    Hover(Pay);
    EXPECT_TRUE(Zoomer()->isVisible());
    // Pay has a thumbnail of its own, so with thumbnails on the title would have changed.
    EXPECT_EQ(Zoomer()->Title(), QStringLiteral("Cart")) << "an open pop-up is not touched either";
    GetAppOption()->GetProject()->IsShowPageThumb = true;

    // A deny rectangle over its place keeps the previous state.
    Tree->CloseZoomer();
    // The left panel is still switched off, so the pop-up would stand at the left edge, where this
    // rectangle overlaps it. The state kept is the hidden one from CloseZoomer; the second
    // rectangle lies far away and does not hinder it.
    Tree->DisplayThumbInZoomer(Pay, QRect(QPoint(0, 0), QSize(50, 50)));
    EXPECT_FALSE(Zoomer()->isVisible());
    Tree->DisplayThumbInZoomer(Pay, QRect(QPoint(2000, 2000), QSize(50, 50)));
    EXPECT_TRUE(Zoomer()->isVisible());
}

TEST_F(ProjectTreeZoomerFixture, ATeamProjectAddsTheLastEditorAndTheTime)
{
    BuildShop();
    TPageTreeTeamScope team(true);
    Document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    Document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
    Reload();
    Cart->SetThumb(Picture(200, 300));
    // 42 is the user signed in by the team scope, whose nickname Ann is expected in the author
    // line.
    Cart->SetLastEditor(42);
    Hover(Cart);
    ASSERT_TRUE(Zoomer()->isVisible());
    EXPECT_EQ(Zoomer()->size(), Cart->Thumb().size() + QSize(72, 72));
    EXPECT_EQ(Zoomer()->Author(), QStringLiteral("Last editor: Ann"));
    EXPECT_EQ(Zoomer()->ModifiedTime(), Cart->ModifiedDate());
    Zoomer()->SetBitmap(Picture(200, 300));
    // The margin is 72 here in place of 24: 200 + 72 gives 272 and 300 + 72 gives 372.
    EXPECT_EQ(Zoomer()->size(), QSize(272, 372));
    // The result is 266 again, as in the pop-up without an editor line: the 48 extra pixels of
    // height go below the picture, where 60 are kept free in place of 12.
    EXPECT_EQ(Zoomer()->ImageRect().height(), 372 - 60 - 46);
}

} // namespace
