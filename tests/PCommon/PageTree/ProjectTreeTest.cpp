// The project page trees over a real project manager: loading, opening pages, the
// action table and its predicates (personal and team), new pages and folders, grouping
// with its rollback, the keys, the page history and renaming.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include "PageTreeTestSupport.h"
#include "ProjectTreeFixture.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWirePages.Desktop.h"
#include "PCommon/Pages/UWirePages.h"
#include "support/EnglishTexts.h"
#include "support/TestSupport.h"

using namespace pagetreetest;

namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test runs. The
// tests compare literal texts such as "Folder" and "Classification failed.", so the texts have to
// be in place by then. The variable exists so that the registration runs during static
// initialization.
const auto* const ProjectTreeTexts = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

// Records the commands that other trees fill in, so that the keys can be checked.
class TRecordingProjectTree : public TWireProjectTree {
public:
    using TWireProjectTree::TWireProjectTree;
    // These overrides replace the real commands, so a key leaves a line in Calls and the pages
    // stay as they were for the next key.
    void Copy(bool ABranch) override { Calls.append(ABranch ? "Copy branch" : "Copy single"); }
    void CloneItems(bool ABranch) override { Calls.append(ABranch ? "Clone branch" : "Clone single"); }
    void Paste() override { Calls.append("Paste"); }
    void Cut() override { Calls.append("Cut"); }
    void DeleteItem() override { Calls.append("Delete"); }
    QStringList Calls;
};


// BuildShop is not called here: the checks read the state that CreateNew alone leaves behind, with
// the main module as the first top item and its home page open.
TEST_F(ProjectTreeFixture, ANewProjectShowsItsHomePageOpen)
{
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Home);
    EXPECT_EQ(Tree->TopItem(0)->DataSource(), Document->MainModule());
    EXPECT_TRUE(Item(Home)->IsOpenItem());
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
    EXPECT_EQ(Tree->ItemHeight(), 24);
    EXPECT_TRUE(Tree->IsUseRepeatClickRename());
    EXPECT_FALSE(Tree->GetIconBitmap(TTreeIconType::titFolderGreenOpen).isNull());
    EXPECT_FALSE(Tree->GetLockBitmap(TItemLockType::ltLockOthers).isNull());
}

TEST_F(ProjectTreeFixture, LoadingOpensTheRememberedPageUnlessItIsHidden)
{
    BuildShop();
    // A remembered page wins only if the load makes it visible. With Cart hidden, loading without
    // ShowAll falls back to Home, the first page, while ShowAll lets Cart open after all. An ID
    // that matches no page also ends at Home.
    const struct {
        bool CartShown;
        bool ShowAll;
        QString Remembered;
        QString Opened;
    } cases[] = {
        {true, false, "Cart", "Cart"},
        {false, false, "Cart", "Home"},
        {false, true, "Cart", "Cart"},
        {true, true, "nothing", "Home"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Remembered.toStdString() + (c.CartShown ? " shown" : " hidden"));
        // The pages carry their own last-open mark. Clearing it leaves the remembered ID as the
        // thing that decides, and keeps one row from influencing the next.
        for (TWirePage* page : Document->GetAllPages())
            page->SetIsLastOpen(false);
        Cart->SetIsShowNode(c.CartShown);
        // Project IDs match trimmed and without case.
        TWireSimpleProjectTree::RememberPage(QStringLiteral("  ") + Manager->GetID().toUpper() + QStringLiteral(" "),
                                             c.Remembered == "Cart" ? Cart->ID() : QStringLiteral("gone"));
        Tree->LoadProject(c.ShowAll);
        ASSERT_NE(Tree->GetCurrentOpenPage(), nullptr);
        EXPECT_EQ(Tree->GetCurrentOpenPage()->Title(), c.Opened);
        // The item exists even when its page is hidden. In the second row both flags are false, so
        // the item must be hidden; in the third ShowAll overrides the page's own setting.
        EXPECT_EQ(Item(Cart)->isHidden(), !c.CartShown && !c.ShowAll);
    }
}

TEST_F(ProjectTreeFixture, ReadOnlyIsFinalAndAProjectWithoutPagesGetsOne)
{
    Document->MainModule()->RemoveNode(Home, true);
    // The removed page must not be reached through the fixture any more, so the pointer is cleared
    // at once.
    Home = nullptr;
    // Loading a project without pages adds one, titled "Page", and opens it, which is why the
    // count is 1 right after the removal.
    Tree->LoadProject(true);
    ASSERT_EQ(Document->GetAllPageCount(), 1);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Document->GetFirstPage());
    EXPECT_EQ(Tree->GetCurrentOpenPage()->Title(), QStringLiteral("Page"));

    // The read-only tree of pickers leaves such a project without an open page.
    Document->MainModule()->RemoveNode(Document->GetFirstPage(), true);
    // A second tree over the same manager. As a local it is destroyed before TearDown ends the
    // manager it points to.
    TWireSimpleProjectTree picker(nullptr, Manager.get());
    picker.SetIsAssociationManagerStatus(false);
    picker.LoadProject(true);
    EXPECT_EQ(picker.GetCurrentOpenPage(), nullptr);
    EXPECT_EQ(Document->GetAllPageCount(), 0);

    // Read-only is a one-way state: it survives a load, and a later request for psNormal is
    // ignored. Other states, such as psSaving, can be left again.
    Tree->SetProjectStatus(TProjectStatus::psReadonly);
    Tree->LoadProject(true);
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psReadonly);
    Tree->SetProjectStatus(TProjectStatus::psNormal);
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psReadonly);
}

TEST_F(ProjectTreeFixture, ClickingAPageOpensItOnceAndAUserControlClickOnlyReports)
{
    BuildShop();
    ClickItem(Tree, Item(Cart));
    EXPECT_EQ(Listener.Events, QStringList{"None:Cart"});
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Cart);
    EXPECT_TRUE(Cart->IsLastOpen());
    // Cart is already open, so the second click adds no event and the list still holds the single
    // entry from the first.
    ClickItem(Tree, Item(Cart));
    EXPECT_EQ(Listener.Events, QStringList{"None:Cart"});

    // A click on a folder opens nothing; a double click folds it.
    ClickItem(Tree, Item(Shop));
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Cart);
    ASSERT_TRUE(Item(Shop)->isExpanded());
    QTest::mouseDClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, CaptionPoint(Tree, Item(Shop)));
    // The button goes up again, as a user's does (the test library keeps it down otherwise).
    QTest::mouseRelease(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, CaptionPoint(Tree, Item(Shop)));
    EXPECT_FALSE(Item(Shop)->isExpanded());
    EXPECT_EQ(Item(Shop)->IconType(), TTreeIconType::titFolderWhite);

    TWireSimpleProjectTree picker(nullptr, Manager.get());
    picker.SetIsAssociationManagerStatus(false);
    // With this set, a click is handed to OnItemClick and the open page is left alone.
    picker.SetIsUserControlClick(true);
    QStringList clicked;
    picker.OnItemClick = [&clicked](TWireTreeViewItem* AItem) { clicked.append(AItem->DataSource()->Title()); };
    // Reload loads the picker and then empties the listener's events, so the check for no events
    // at the end covers just the click on About.
    Reload(&picker);
    // Kept from before the click, to compare the same item pointer afterwards.
    TWireTreeViewItem* open = picker.OpenItem();
    ASSERT_NE(open, nullptr);
    ClickItem(&picker, Item(About, &picker));
    EXPECT_EQ(clicked, QStringList{"About"});
    EXPECT_EQ(picker.OpenItem(), open);
    EXPECT_TRUE(Listener.Events.isEmpty());
}

TEST_F(ProjectTreeFixture, ALargePageShowsTheNoticeWhileItOpens)
{
    BuildShop();
    // The rows sit on both sides of the limit: 200 components open without a notice, 201 with one.
    const struct {
        int Components;
        bool Notice;
    } cases[] = {{200, false}, {201, true}};
    for (const auto& c : cases) {
        // Cart is still open from the previous row, and opening an open page reports nothing.
        // Going to Home first makes each row open Cart afresh, and clearing the list drops the
        // sample that Home itself left.
        Tree->OpenPage(Home);
        Listener.NoticeShown.clear();
        Cart->PageDocument()->SetComponentCount(c.Components);
        Tree->OpenPage(Cart);
        // The listener samples inside the page event, so one entry means one event, with the
        // notice up or not at that moment. By the time OpenPage returns the notice must be gone.
        EXPECT_EQ(Listener.NoticeShown, QList<bool>{c.Notice});
        EXPECT_EQ(TPopInfo::Current(), nullptr);
    }
}

TEST_F(ProjectTreeFixture, NewPagesAndFoldersLandWhereTheActionSays)
{
    BuildShop();
    // Current is the item clicked before the action, Parent the node that must receive the new
    // one. An Index of -1 means the last place among the parent's children, whatever their number
    // is by then.
    struct TCase {
        TProjectAction Action;
        TWireAbstractNode* Current;
        TWireAbstractNode* Parent;
        int Index;
        bool Folder;
    };
    // The rows build on one another in one document. Shop starts as Cart, Pay; the first row
    // appends a page, the second puts one before Cart, the third adds a page below Cart itself,
    // and the last appends a folder. Reordering rows would change the titles and the count checked
    // after the loop.
    const TCase table[] = {
        {TProjectAction::paNewPage, Cart, Shop, -1, false},
        {TProjectAction::paInsertPage, Cart, Shop, 0, false},
        {TProjectAction::paNewChildPage, Cart, Cart, 0, false},
        {TProjectAction::paNewModule, Document->MainModule(), Document->MainModule(), -1, true},
        {TProjectAction::paNewModule, About, Document->MainModule(), -1, true},
        {TProjectAction::paNewChildModule, Shop, Shop, -1, true},
    };
    for (const TCase& c : table) {
        SCOPED_TRACE(int(c.Action));
        ClickItem(Tree, Item(c.Current));
        ASSERT_TRUE(Tree->CanExecuteAction(c.Action));
        // The click on the current node may have opened its page and reported that, so the list is
        // emptied before the action.
        Listener.Events.clear();
        TWireAbstractNode* created = Tree->ExecuteAction(c.Action);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->ParentNode(), c.Parent);
        const auto& siblings = c.Parent->AllNodeItems();
        // The position is taken from the document's nodes and later compared with the item's place
        // in the tree, so both sides must have put the new node at the same index.
        const int index = int(std::find(siblings.begin(), siblings.end(), created) - siblings.begin());
        EXPECT_EQ(index, c.Index < 0 ? int(siblings.size()) - 1 : c.Index);
        TWireTreeViewItem* item = Item(created);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ParentItem(), Item(c.Parent));
        EXPECT_EQ(item->SiblingIndex(), index);
        EXPECT_EQ(Tree->Selected(), item);
        EXPECT_TRUE(item->IsEditStatus());
        EXPECT_TRUE(Tree->RenameEditor()->isVisible());
        if (c.Folder) {
            EXPECT_EQ(created->PageStatus(), TWirePageStatus::psGreen);
            // A folder has no page to open, so making one sends no page event; a new page is
            // opened at once and reports itself.
            EXPECT_TRUE(Listener.Events.isEmpty());
        } else {
            EXPECT_EQ(Listener.Events, QStringList{"None:" + created->Title()});
            EXPECT_EQ(Tree->GetCurrentOpenPage(), created);
        }
        // The new item is left in rename mode. Escape closes the editor so that the next row's
        // click starts from a tree at rest.
        PressKey(Tree->RenameEditor(), Qt::Key_Escape);
        EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
    }
    // Titles in one folder stay unique: the second new page is "Page1".
    EXPECT_EQ(Titles(Shop).filter(QStringLiteral("Page")), (QStringList{"Page1", "Page"}));
    // The number counts pages at any depth and leaves out folders: Page1, Cart, the page below
    // Cart, Pay and Page make 5, though Shop has a sixth descendant, the new folder.
    EXPECT_EQ(Item(Shop)->ShowText(), QStringLiteral("Shop (5)"));
}

TEST_F(ProjectTreeFixture, PredicatesOfAPersonalProject)
{
    BuildShop();
    using A = TProjectAction;
    // Grouping is refused for Home alone and allowed for Home with About, while actions that need
    // one target, such as renaming or adding a child, are refused for the pair. The main module
    // can receive a new folder but has neither a status nor a name to change here.
    const TPredicateCase cases[] = {
        {{Home}, A::paNewPage, true},
        {{Home}, A::paNewChildPage, true},
        {{Home}, A::paNewClassfiyModule, false},
        {{Home}, A::paChangePageStatus, true},
        {{Home}, A::paRename, true},
        {{Home}, A::paImportFragment, true},
        {{Home}, A::paImportTemplate, false},
        {{Home}, A::paCreateSpecialPage, true},
        {{Home, About}, A::paNewClassfiyModule, true},
        {{Home, About}, A::paNewChildPage, false},
        {{Home, About}, A::paNewChildModule, false},
        {{Home, About}, A::paRename, false},
        {{Home, About}, A::paImportFragment, false},
        {{Shop, About}, A::paNewClassfiyModule, false},
        {{Document->MainModule()}, A::paChangePageStatus, false},
        {{Document->MainModule()}, A::paRename, false},
        {{Document->MainModule()}, A::paNewModule, true},
        {{Shop}, A::paChangePageStatus, true},
    };
    CheckPredicates(cases);
    // While busy every editing action is off, but a special page may still be made.
    Select({Home});
    Tree->SetProjectStatus(TProjectStatus::psSaving);
    EXPECT_FALSE(Tree->CanExecuteAction(A::paNewPage));
    EXPECT_FALSE(Tree->CanExecuteAction(A::paRename));
    EXPECT_TRUE(Tree->CanExecuteAction(A::paCreateSpecialPage));
    EXPECT_TRUE(Tree->CanExecuteAction(A::paShowNode));
    // A refused action returns null instead of throwing, and the document is left alone.
    EXPECT_EQ(Tree->ExecuteAction(A::paNewPage), nullptr);
    Tree->SetProjectStatus(TProjectStatus::psNormal);

    // With the functions off, nothing runs though the predicates still answer.
    Tree->SetIsFunctionEnabled(false);
    // The switch is tested in ExecuteAction and in the key handling, not in the predicates. The
    // page count taken here shows that neither the direct call nor Ctrl+Enter made a page.
    const int pages = Document->GetAllPageCount();
    EXPECT_TRUE(Tree->CanExecuteAction(A::paNewPage));
    EXPECT_EQ(Tree->ExecuteAction(A::paNewPage), nullptr);
    PressKey(Tree, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Document->GetAllPageCount(), pages);
    Tree->SetIsFunctionEnabled(true);
}

TEST_F(ProjectTreeFixture, PredicatesOfATeamProjectFollowTheLocks)
{
    BuildShop();
    // A named local, so that the team scope lasts until the end of the test and covers the reload
    // and the predicates below.
    TPageTreeTeamScope team(true);
    Document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    // In this setup 42 is the member working in the tree and 7 is somebody else. Home, Cart and
    // Pay are therefore the member's, while Shop and About are not.
    SetLockHolder(Home, 42, "Ann");
    SetLockHolder(Shop, 7);
    SetLockHolder(Cart, 42, "Ann");
    SetLockHolder(Pay, 42, "Ann");
    SetLockHolder(About, 7);
    // A project never uploaded would make every node the member's own on loading.
    Document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
    // The locks are set on the nodes first and the tree is loaded afterwards, so that its items
    // are built from them.
    Reload();
    using A = TProjectAction;
    // Two locks can matter, the node's own and its folder's. Cart and Pay belong to the member,
    // yet they cannot be grouped because that changes Shop, held by 7. Home and About lie at the
    // top level, but About is held by 7, so that pair fails as well. Unlike in a personal project,
    // the main module may be renamed.
    const TPredicateCase cases[] = {
        {{Cart}, A::paNewPage, false},        // its folder is held by Bob
        {{Home}, A::paNewPage, true},         // a top-level page
        {{Shop}, A::paNewPage, false},        // a folder held by Bob
        {{Document->MainModule()}, A::paNewPage, true},
        {{Shop}, A::paNewChildPage, false},
        {{Home}, A::paNewChildPage, true},
        {{Document->MainModule()}, A::paNewChildModule, true},
        {{Cart}, A::paNewModule, false},      // below a folder held by Bob
        {{Home}, A::paNewModule, true},
        {{Home, About}, A::paNewClassfiyModule, false},
        {{Cart, Pay}, A::paNewClassfiyModule, false},
        {{Home}, A::paRename, true},
        {{About}, A::paRename, false},
        {{Document->MainModule()}, A::paRename, true},
        {{About}, A::paChangePageStatus, false},
        {{Home}, A::paChangePageStatus, true},
        {{About}, A::paImportFragment, false},
    };
    CheckPredicates(cases);
    // A new page is locked for its maker.
    Select({Home});
    TWireAbstractNode* page = Tree->ExecuteAction(A::paNewPage);
    ASSERT_NE(page, nullptr);
    // The lock is checked twice, on the node and on the item that shows it, since the tree has to
    // pick up the lock as soon as it makes the page.
    EXPECT_TRUE(page->IsLockedEditor());
    EXPECT_EQ(Item(page)->LockType(), TItemLockType::ltLockMine);
}

TEST_F(ProjectTreeFixture, TheKeysRunTheirCommands)
{
    // A second tree over the fixture's manager. BuildShop loads this one and not the fixture's
    // Tree, so the item lookups below must name it: the same node has a different item in each
    // tree.
    TRecordingProjectTree tree(nullptr, Manager.get());
    BuildShop(&tree);
    ClickItem(&tree, Item(Cart, &tree));
    // The shortcuts for copying and cloning ask for the whole branch. The last row shows that the
    // bare letter runs no command, so an empty Call stands for an empty list.
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Call;
    } cases[] = {
        {Qt::Key_C, Qt::ControlModifier, "Copy branch"},
        {Qt::Key_D, Qt::ControlModifier, "Clone branch"},
        {Qt::Key_V, Qt::ControlModifier, "Paste"},
        {Qt::Key_X, Qt::ControlModifier, "Cut"},
        {Qt::Key_C, Qt::NoModifier, ""},
    };
    for (const auto& c : cases) {
        tree.Calls.clear();
        PressKey(&tree, c.Key, c.Modifiers);
        EXPECT_EQ(tree.Calls, c.Call.isEmpty() ? QStringList{} : QStringList{c.Call});
    }
    // Delete acts on its release.
    tree.Calls.clear();
    // Press and release are sent apart, because one combined key click could not show which half
    // runs the command.
    QTest::keyPress(&tree, Qt::Key_Delete);
    EXPECT_TRUE(tree.Calls.isEmpty());
    QTest::keyRelease(&tree, Qt::Key_Delete);
    EXPECT_EQ(tree.Calls, QStringList{"Delete"});

    // Escape empties the tree's clipboard.
    tree.ClipboardList().append(Item(Pay, &tree));
    // Cut is overridden in this class and merely records the call, so the clipboard list and its
    // type are filled by hand to give Escape something to undo.
    tree.SetClipboardType(TClipboardType::CtCut);
    PressKey(&tree, Qt::Key_Escape);
    EXPECT_EQ(tree.ClipboardType(), TClipboardType::CtNone);
    EXPECT_FALSE(Item(Pay, &tree)->IsCutStatus());

    // F2 opens the rename editor on the current item.
    PressKey(&tree, Qt::Key_F2);
    EXPECT_TRUE(tree.RenameEditor()->isVisible());
    EXPECT_EQ(tree.RenameEditor()->text(), QStringLiteral("Cart"));
    // While the editor is open it takes the keys, so it is closed before the tree gets Enter.
    PressKey(tree.RenameEditor(), Qt::Key_Escape);

    // Enter alone opens the selected page; Ctrl+Enter makes a page, Ctrl+Shift+Enter a folder.
    const int pages = Document->GetAllPageCount();
    ClickItem(&tree, Item(Pay, &tree));
    tree.SetIsUseRepeatClickRename(false);
    // The click has already opened Pay. Making About the open item and then selecting Pay
    // separates the two, so that Enter has a page to open and the check on Pay means something.
    tree.SetOpenItem(Item(About, &tree));
    tree.SetSelected(Item(Pay, &tree));
    PressKey(&tree, Qt::Key_Return);
    EXPECT_EQ(tree.GetCurrentOpenPage(), Pay);
    EXPECT_EQ(Document->GetAllPageCount(), pages);
    PressKey(&tree, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Document->GetAllPageCount(), pages + 1);
    // The new page becomes a sibling of Pay, the selected page, and opens at once.
    EXPECT_EQ(tree.GetCurrentOpenPage()->ParentNode(), Shop);
    PressKey(tree.RenameEditor(), Qt::Key_Escape);
    const int folders = int(Shop->AllNodeItems().size());
    PressKey(&tree, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    // The folder also lands in Shop, next to the page just made. The page count stays at pages +
    // 1, as a folder is no page.
    EXPECT_EQ(int(Shop->AllNodeItems().size()), folders + 1);
    EXPECT_EQ(tree.Selected()->ItemType(), TItemType::ItModule);
    EXPECT_EQ(Document->GetAllPageCount(), pages + 1);
}

TEST_F(ProjectTreeFixture, AltArrowsWalkThePageHistory)
{
    BuildShop();
    // Home is already open after loading and gets no second entry. Once Cart is open, the pages
    // behind it are Home and About, oldest first.
    Tree->OpenPage(Home);
    Tree->OpenPage(About);
    Tree->OpenPage(Cart);
    PressKey(Tree, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), About);
    PressKey(Tree, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Home);
    EXPECT_FALSE(Tree->PageNavigation().CanPrevious());
    // Nothing lies before Home, so this third step back changes nothing and must not lose the
    // forward steps that the next lines take.
    PressKey(Tree, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Home);
    PressKey(Tree, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), About);
    PressKey(Tree, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(Tree->GetCurrentOpenPage(), Cart);
    EXPECT_FALSE(Tree->PageNavigation().CanNext());
    // Having walked back and forward again, the history is the same as before the first key:
    // walking moves through it and adds no entries.
    EXPECT_EQ(Tree->PageNavigation().PreviousPages(), (QStringList{Home->ID(), About->ID()}));
}

TEST_F(ProjectTreeFixture, GroupingMovesTheSelectionIntoANewFolder)
{
    BuildShop();
    ClickItem(Tree, Item(Home));
    // The Ctrl click adds About to the selection and keeps Home, giving grouping its two nodes.
    ClickItem(Tree, Item(About), Qt::ControlModifier);
    QTest::keyRelease(Tree, Qt::Key_Control);
    auto* folder = dynamic_cast<TWireModule*>(Tree->ExecuteAction(TProjectAction::paNewClassfiyModule));
    // Only the creating actions return what they made; the new folder is the selection.
    EXPECT_EQ(folder, nullptr);
    TWireTreeViewItem* folderItem = Tree->Selected();
    ASSERT_NE(folderItem, nullptr);
    TWireAbstractNode* node = folderItem->DataSource();
    EXPECT_EQ(node->Title(), QStringLiteral("Folder"));
    EXPECT_EQ(node->PageStatus(), TWirePageStatus::psGreen);
    // The moved nodes keep their order, and document and tree are compared separately because each
    // has to be changed. The top level began as Home, Shop, About; taking two out and appending
    // the folder leaves Shop, Folder.
    EXPECT_EQ(Titles(node), (QStringList{"Home", "About"}));
    EXPECT_EQ(ItemTitles(folderItem), (QStringList{"Home", "About"}));
    EXPECT_EQ(Titles(Document->MainModule()), (QStringList{"Shop", "Folder"}));
    // The new folder waits for its name, yet the project is back to normal, so an open editor does
    // not count as a busy state.
    EXPECT_TRUE(folderItem->IsEditStatus());
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
}

TEST_F(ProjectTreeFixture, AFailedGroupingPutsTreeAndProjectBack)
{
    BuildShop();
    // A folder as deep as a project allows cannot go one level deeper.
    TWireAbstractNode* deep = Document->AddModule(Document->MainModule(), QStringLiteral("Deep"));
    // Always the deepest folder so far. The loop adds MaxProjectNodeDepth - 1 folders below Deep,
    // so the chain including Deep is MaxProjectNodeDepth long.
    TWireAbstractNode* level = deep;
    for (int i = 0; i < MaxProjectNodeDepth - 1; ++i)
        level = Document->AddModule(level, QStringLiteral("L%1").arg(i));
    // Nodes added straight to the document have no items yet; loading again makes those that the
    // clicks below need.
    Reload();
    // Taken after Deep was added, so it reads Home, Shop, About, Deep. Both the nodes and the
    // items have to match it after the failure.
    const QStringList before = Titles(Document->MainModule());
    ClickItem(Tree, Item(Home));
    ClickItem(Tree, Item(deep), Qt::ControlModifier);
    QTest::keyRelease(Tree, Qt::Key_Control);
    // The predicate does not look at the depth, so the action starts and fails while it runs,
    // which is the case that needs the rollback.
    ASSERT_TRUE(Tree->CanExecuteAction(TProjectAction::paNewClassfiyModule));
    QStringList shown;
    // The message is modal and holds up ExecuteAction, so the handler must be in place before the
    // call. It collects the label texts and rejects the dialog, which lets the call return.
    testsupport::OnModal([&shown](QDialog* ADialog) {
        for (QLabel* label : ADialog->findChildren<QLabel*>())
            shown.append(label->text());
        ADialog->reject();
    });
    Tree->ExecuteAction(TProjectAction::paNewClassfiyModule);
    EXPECT_TRUE(shown.contains(QStringLiteral("Classification failed."))) << shown.join(" | ").toStdString();
    EXPECT_EQ(Titles(Document->MainModule()), before);
    EXPECT_EQ(ItemTitles(Tree->TopItem(0)), before);
    EXPECT_EQ(deep->ParentNode(), Document->MainModule());
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
    // The failure path must also take back the busy cursor, or it would stay over the whole
    // application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProjectTreeFixture, HidingFromTheDemoAndStatusColoursChangeTheSelection)
{
    BuildShop();
    ClickItem(Tree, Item(Cart));
    EXPECT_TRUE(Tree->CanExecuteAction(TProjectAction::paShowNode));
    // The second argument is the new value: false hides the page from the demo, true shows it
    // again.
    Tree->ExecuteAction(TProjectAction::paShowNode, false);
    EXPECT_FALSE(Cart->IsShowNode());
    EXPECT_EQ(Item(Cart)->ShowMarkWidth(), 16);
    // For this action the predicate tells whether the selection is shown, not whether the action
    // may run. It answers false here, and the next call with true still works.
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paShowNode));
    Tree->ExecuteAction(TProjectAction::paShowNode, true);
    EXPECT_TRUE(Cart->IsShowNode());

    // Cart stays selected and Pay joins it, so one status change has to reach both pages.
    ClickItem(Tree, Item(Pay), Qt::ControlModifier);
    QTest::keyRelease(Tree, Qt::Key_Control);
    Tree->ExecuteAction(TProjectAction::paChangePageStatus, int(TWirePageStatus::psRed));
    EXPECT_EQ(Cart->PageStatus(), TWirePageStatus::psRed);
    EXPECT_EQ(Pay->PageStatus(), TWirePageStatus::psRed);
    EXPECT_EQ(Item(Cart)->IconType(), TTreeIconType::titRed);
    // The Ctrl click opened Pay.
    EXPECT_EQ(Item(Pay)->IconType(), TTreeIconType::titRedSelected);
    // The status travels as an int, and one outside the known values is refused with an exception.
    // An action this tree does not carry out throws too, unlike one that is merely switched off,
    // which returns null.
    EXPECT_THROW(Tree->ExecuteAction(TProjectAction::paChangePageStatus, 9), Exception);
    EXPECT_THROW(Tree->ExecuteAction(TProjectAction::paAddTemplate), Exception);
}

TEST_F(ProjectTreeFixture, RenamingKeepsToValidTitlesOfAtMostSixtyCharacters)
{
    BuildShop();
    ClickItem(Tree, Item(Cart));
    // Each row starts from the title the previous one left. Spaces around "Basket" are trimmed, 60
    // characters are accepted, and 61 are dropped without a message, so the 60 b's stay. The last
    // two rows hold invalid names: the title stays as well, but an alert appears.
    const struct {
        QString Typed;
        QString Title;
        bool Alert;
    } cases[] = {
        {"  Basket ", "Basket", false},
        {QString(60, QLatin1Char('b')), QString(60, QLatin1Char('b')), false},
        {QString(61, QLatin1Char('c')), QString(60, QLatin1Char('b')), false},
        {"Bad/Name", QString(60, QLatin1Char('b')), true},
        {".hidden", QString(60, QLatin1Char('b')), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        Listener.Events.clear();
        Tree->RenameItemTitle(Item(Cart), c.Typed);
        EXPECT_EQ(Cart->Title(), c.Title);
        // The item may show something before the title, so just the end of its text is compared.
        EXPECT_EQ(Item(Cart)->ShowText().endsWith(c.Title), true);
        QWidget* alert = Tree->window()->findChild<QWidget*>(QStringLiteral("__PROJECT_RENAME_ALERT__"));
        EXPECT_EQ(alert != nullptr, c.Alert);
        // The alert is found by name below the window, so one left over would be found again in
        // the next row. Deleting a null pointer does nothing.
        delete alert;
    }
    // The editor takes no more than 60 characters, and Enter renames through the same road.
    PressKey(Tree, Qt::Key_F2);
    QLineEdit* editor = Tree->RenameEditor();
    ASSERT_TRUE(editor->isVisible());
    editor->clear();
    // Typing goes through the editor's own limit: of 70 characters sent, the first 60 stay.
    QTest::keyClicks(editor, QString(70, QLatin1Char('x')));
    EXPECT_EQ(editor->text().length(), 60);
    editor->setText(QStringLiteral("Checkout"));
    PressKey(editor, Qt::Key_Return);
    EXPECT_EQ(Cart->Title(), QStringLiteral("Checkout"));
    EXPECT_TRUE(Cart->IsSpecialModified());
    // The list was emptied in the last row, whose name was refused, so the single entry comes from
    // Enter in the editor.
    EXPECT_EQ(Listener.Events, QStringList{"Rename:Checkout"});
}

TEST_F(ProjectTreeFixture, TheTreeOrderIsWrittenIntoTheNodesAndTheOpenPageRemembered)
{
    BuildShop();
    // Move About before Home among the items only; the nodes follow on the next write.
    TWireTreeViewItem* root = Tree->TopItem(0);
    TWireTreeViewItem* about = Item(About);
    // takeChild detaches the item without destroying it, so the same pointer can go back in at
    // another place.
    root->takeChild(root->indexOfChild(about));
    root->insertChild(0, about);
    TWireTreeViewItem* pay = Item(Pay);
    // Pay changes its parent and not just its position, so the write has to move the node out of
    // Shop and into the main module.
    Item(Shop)->takeChild(Item(Shop)->indexOfChild(pay));
    root->addChild(pay);
    Tree->UpdatePageItemIndex();
    EXPECT_EQ(Titles(Document->MainModule()), (QStringList{"About", "Home", "Shop", "Pay"}));
    EXPECT_EQ(Titles(Shop), QStringList{"Cart"});
    EXPECT_EQ(Pay->ParentNode(), Document->MainModule());

    // A tree in step with its nodes leaves them untouched.
    Document->SetIsModified(false);
    // With every flag cleared first, a flag set afterwards can come only from the second write.
    for (TWireAbstractNode* node : Document->GetAllNodes({TNodeDataType::ndtPageData, TNodeDataType::ndtModuleData}))
        node->SetIsModified(false);
    Tree->UpdatePageItemIndex();
    EXPECT_FALSE(Cart->IsModified());
    EXPECT_FALSE(About->IsModified());

    // The last open page of at most 20 projects is kept, newest last.
    for (int i = 0; i < 21; ++i)
        TWireSimpleProjectTree::RememberPage(QStringLiteral("P%1").arg(i), QStringLiteral("X"));
    // The loop stored P0 to P20, 21 projects, so P0 has already dropped out. This project's entry
    // is the next one over the limit and pushes out P1, which leaves P2 at index 0 and this
    // project at index 19.
    Tree->OpenPage(Cart);
    Tree->UpdateLastOpenPage();
    const TLastOpenPageList* list = GetAppOption()->Project->LastOpenPages;
    ASSERT_EQ(list->Count(), 20);
    EXPECT_EQ(list->At(19)->PageID, Cart->ID());
    EXPECT_EQ(list->At(0)->ProjectID, QStringLiteral("P2"));
    EXPECT_EQ(TWireSimpleProjectTree::RememberedPageID(Manager->GetID()), Cart->ID());
}

TEST_F(ProjectTreeFixture, SelectedPageCountsSkipDeletedPages)
{
    BuildShop();
    // The deleted page stays a node of Shop, so the counts have to leave it out by themselves.
    Document->AddPage(Shop, QStringLiteral("Gift"))->SetIsDeleted(true);
    Reload();
    ClickItem(Tree, Item(Shop));
    // Selecting a folder counts the pages inside it: Cart and Pay, without Gift.
    EXPECT_EQ(Tree->GetSelectedPageCount(), 2);
    EXPECT_EQ(Tree->GetSelectedModuleWithoutChildCount(), 1);
    ClickItem(Tree, Item(About), Qt::ControlModifier);
    EXPECT_EQ(Tree->GetSelectedPageCount(), 3);
    // The count follows folders down to their pages and gives Cart, Pay and About, so 3.
    // GetSelectedPages returns the selected nodes themselves, Shop and About, so 2.
    EXPECT_EQ(Tree->GetSelectedPages().count(), 2);
}

TEST_F(ProjectTreeFixture, TheSizeWarningDependsOnThePlatform)
{
    // The warning starts at 60 pages for the web and at 100 for mobile. The rows must stay in
    // rising order of Pages, since the loop adds pages and never removes them.
    const struct {
        TWirePlatform Platform;
        int Pages;
        bool Warn;
    } cases[] = {
        {TWirePlatform::WtWeb, 59, false}, {TWirePlatform::WtWeb, 60, true},
        {TWirePlatform::WtMobile, 99, false}, {TWirePlatform::WtMobile, 100, true},
    };
    for (const auto& c : cases) {
        while (Document->GetAllPageCount() < c.Pages)
            Document->AddPage(Document->MainModule(), QString());
        // The platform is changed in the live project parameters, and the tree must read it at
        // each call.
        Document->ProjectParam()->Params.WirePlatform = c.Platform;
        EXPECT_EQ(Tree->IsSavePropAlert(), c.Warn) << c.Pages;
    }
}

} // namespace

namespace {

TEST_F(ProjectTreeFixture, ImportedNodesGetItemsAndTheFirstPageAmongThemOpens)
{
    BuildShop();
    // What an import adds under Shop: a folder holding a page, then a page.
    TWireModule* kit = Document->AddModule(Shop, QStringLiteral("Kit"));
    TWirePage* button = Document->AddPage(kit, QStringLiteral("Button"));
    TWirePage* card = Document->AddPage(Shop, QStringLiteral("Card"));
    // The two calls form a pair around an import. The cursor and the image checked below have to
    // be gone once the second one returns.
    Tree->BeforeImportFragment();
    // Only the topmost imported nodes are passed; Button gets its item through Kit, its folder.
    Tree->AfterImportFragment(Shop, {kit, card});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Tree->ConvertProjectImage(), nullptr);
    ASSERT_NE(Item(button), nullptr);
    EXPECT_EQ(Item(button)->ParentItem(), Item(kit));
    EXPECT_EQ(ItemTitles(Item(Shop)), (QStringList{"Cart", "Pay", "Kit", "Card"}));
    // The page opened becomes the selection and the current item.
    EXPECT_EQ(Tree->GetCurrentOpenPage(), button);
    EXPECT_EQ(Tree->MultiSelected(), TWireTreeViewItems{Item(button)});
    EXPECT_EQ(Tree->CurrentClickItem(), Item(button));
    EXPECT_EQ(Listener.Events, QStringList{"None:Button"});
    // Folders are not counted: Cart, Pay, Button and Card make 4.
    EXPECT_EQ(Item(Shop)->ShowText(), QStringLiteral("Shop (4)"));

    // Folders without pages leave no page open; a node of another parent is refused.
    TWireModule* empty = Document->AddModule(Shop, QStringLiteral("Empty"));
    Tree->BeforeImportFragment();
    Tree->AfterImportFragment(Shop, {empty});
    // Button was open until now, so the import itself closes it, and the empty folder becomes the
    // selection instead.
    EXPECT_EQ(Tree->GetCurrentOpenPage(), nullptr);
    EXPECT_EQ(Tree->MultiSelected(), TWireTreeViewItems{Item(empty)});
    TWirePage* stray = Document->AddPage(Document->MainModule(), QStringLiteral("Stray"));
    Tree->BeforeImportFragment();
    // Stray lies under the main module and not under Shop. The refusal must still take back the
    // cursor set by BeforeImportFragment, and it must leave no item behind.
    EXPECT_THROW(Tree->AfterImportFragment(Shop, {stray}), Exception);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Item(stray), nullptr);
}

TEST_F(ProjectTreeFixture, SavingBracketsTheTreeAndWritesItsOrderFirst)
{
    BuildShop();
    TWireTreeViewItem* root = Tree->TopItem(0);
    // The inner takeChild runs first, so About is out of the list when it goes in at 0. Only the
    // items are reordered; the nodes still read Home, Shop, About.
    root->insertChild(0, root->takeChild(root->indexOfChild(Item(About))));
    Tree->BeforeSave();
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psSaving);
    EXPECT_EQ(Titles(Document->MainModule()), (QStringList{"About", "Home", "Shop"}));
    // The numbering is written along with the order and starts at 1 for the topmost node.
    EXPECT_EQ(About->IndexTitle(), QStringLiteral("1"));
    // Between BeforeSave and AfterSave the saving status keeps editing actions off, so the nodes
    // cannot change under the save.
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paNewPage));
    Tree->AfterSave();
    EXPECT_EQ(Tree->GetProjectStatus(), TProjectStatus::psNormal);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ProjectTreeFixture, ATeamProjectNeverUploadedMakesEveryNodeTheMembersOwnOnLoading)
{
    BuildShop();
    TPageTreeTeamScope team(true);
    Document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    SetLockHolder(Cart, 7);
    Cart->SetIsDeleted(true);
    // FSyncID is not set here, unlike in the test of the locks above, so this load takes the path
    // that gives the member the nodes. Shop and About had no holder set by the test and come out
    // locked for the member.
    Reload();
    EXPECT_TRUE(Shop->IsLockedEditor());
    EXPECT_TRUE(About->IsLockedEditor());
    EXPECT_EQ(Item(About)->LockType(), TItemLockType::ltLockMine);
    // A deleted page stays in the tree, hidden.
    ASSERT_NE(Item(Cart), nullptr);
    // Reload asks for hidden pages too, and that still does not bring a deleted one into view.
    EXPECT_TRUE(Item(Cart)->isHidden());
}

TEST_F(ProjectTreeFixture, ARightClickMakesTheItemUnderThePointerCurrent)
{
    BuildShop();
    ClickItem(Tree, Item(Home));
    ClickItem(Tree, Item(About), Qt::ControlModifier);
    QTest::keyRelease(Tree, Qt::Key_Control);
    // On a selected item the selection stays; on another one it becomes the selection.
    Tree->CalcCurrentClickItem(Tree->viewport()->mapToGlobal(CaptionPoint(Tree, Item(Home))));
    // About was clicked last, so the current item has moved to the one under the pointer without
    // touching the two selected items. The method takes global coordinates, hence the mapping from
    // the viewport.
    EXPECT_EQ(Tree->CurrentClickItem(), Item(Home));
    EXPECT_EQ(Tree->MultiSelected().count(), 2);
    Tree->CalcCurrentClickItem(Tree->viewport()->mapToGlobal(CaptionPoint(Tree, Item(Pay))));
    EXPECT_EQ(Tree->CurrentClickItem(), Item(Pay));
    EXPECT_EQ(Tree->MultiSelected(), TWireTreeViewItems{Item(Pay)});
    // Renaming needs a single selected node, so this holds only because the selection shrank from
    // two items to Pay.
    EXPECT_TRUE(Tree->CanExecuteAction(TProjectAction::paRename));
}

} // namespace

namespace {

TEST_F(ProjectTreeFixture, TheManagersTreeFillsItsPanelAndReportsSelectionChanges)
{
    // Declared before the manager, so that on leaving the test the panel outlives the tree placed
    // in it.
    QWidget panel;
    panel.resize(300, 500);
    TWireProjectTree* hosted = nullptr;
    // Replaces the creator registered in SetUp. The callback hands over the new tree while
    // CreateNew runs, and TearDown clears the creator again before the captured local could be
    // used by another test.
    TWireProjectTree::RegisterProjectTreeDisplay([&hosted](TWireProjectTree* ATree) { hosted = ATree; });
    auto manager = std::make_unique<TProjectManager>();
    manager->Events()->RegisterEvents(&Listener);
    ASSERT_TRUE(manager->CreateNew(&panel, nullptr, TWireProjectParams()));
    ASSERT_NE(hosted, nullptr);
    // The tree has several base classes, and the cast picks the IProjectDisplay part, so that both
    // sides compare the same kind of pointer.
    EXPECT_EQ(static_cast<IProjectDisplay*>(hosted), manager->Display());
    EXPECT_EQ(hosted->GetParent(), &panel);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The panel was sized before the tree existed and is shown afterwards; the tree has to cover
    // its full area.
    EXPECT_EQ(hosted->geometry(), panel.rect());
    // Creating and showing the project may already have reported selections, and the last entry
    // must come from the click.
    Listener.Selections.clear();
    ClickItem(hosted, hosted->TopItem(0));
    EXPECT_EQ(Listener.Selections.last(), manager->GetDocument()->MainModule()->Title());
    // The project's end frees the tree and leaves the panel.
    manager.reset();
    EXPECT_EQ(panel.findChild<TWireProjectTree*>(), nullptr);
}

} // namespace
