// The tree widget on its own: items over a test document, selection rules, keys, the
// slow second click with a hand-moved clock, the rename editor and the delegate's marks.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include "PageTreeTestSupport.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "support/EnglishTexts.h"
#include "support/ProjectFixture.h"
#include "support/TestSupport.h"

using namespace pagetreetest;

namespace {

// Builds a tree widget over a small in-memory document, drives it with clicks, key presses and
// direct calls, and reads back its selection, captions, icons, editor and painted pixels. The
// fixture makes the nodes first and then mirrors them as items, so a test changes a node, asks its
// item to refresh, and compares. Time comes from a clock that the tests move by hand, which makes
// click gaps exact numbers. The text environment registered here is needed because captions, hints
// and error messages are compared word for word; GoogleTest takes ownership of it.
const auto* const TreeViewTexts = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

// Each page gets a fresh id, and its title is set before it joins the parent. The caller keeps the
// pointer only to find the matching item later.
TWirePage* AddTreePage(TWireAbstractNode* AParent, const QString& ATitle)
{
    auto* page = new TWirePage(AParent, NewGuidStr());
    page->SetTitle(ATitle);
    AParent->AddNode(page, false, false);
    return page;
}

// A folder is a TWireModule with its folder flag on, so the flag is set before the node is added
// to its parent.
TWireModule* AddTreeFolder(TWireAbstractNode* AParent, const QString& ATitle)
{
    auto* folder = new TWireModule(AParent, NewGuidStr());
    folder->SetTitle(ATitle);
    folder->SetIsFolder(true);
    AParent->AddNode(folder, false, false);
    return folder;
}

// Main module > Home, Shop (folder: Cart, Pay), About.
class TreeViewFixture : public ::testing::Test {
protected:
    // The order matters: the nodes must exist before Build walks them, since a node added later
    // gets no item by itself. Expanding everything gives each item a row that can be clicked, and
    // waiting for the exposed window gives the tests real geometry to click on and grab. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override
    {
        Main = Document.MainModule();
        Home = AddTreePage(Main, QStringLiteral("Home"));
        Shop = AddTreeFolder(Main, QStringLiteral("Shop"));
        Cart = AddTreePage(Shop, QStringLiteral("Cart"));
        Pay = AddTreePage(Shop, QStringLiteral("Pay"));
        About = AddTreePage(Main, QStringLiteral("About"));
        Tree = std::make_unique<TWireTreeView>();
        Tree->resize(320, 400);
        Tree->SetClock(Clock.Function());
        MainItem = Build(Main, nullptr);
        Tree->expandAll();
        for (TWireTreeViewItem* item : Tree->AllItems())
            item->ChangeItemStatus();
        Tree->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Tree.get()));
    }

    // Works depth first: the item gets its node, is attached, and then its children are built
    // below it. The caption is calculated last, so Shop already has Cart and Pay under it when its
    // text is made.
    TWireTreeViewItem* Build(TWireAbstractNode* ANode, TWireTreeViewItem* AParent)
    {
        auto* item = new TWireTreeViewItem(Tree.get());
        item->SetDataSource(ANode);
        if (AParent)
            AParent->addChild(item);
        else
            Tree->addTopLevelItem(item);
        for (TWireAbstractNode* child : ANode->NodeItems())
            Build(child, item);
        item->CalcShowText();
        return item;
    }

    TWireTreeViewItem* Item(TWireAbstractNode* ANode) { return Tree->FindTreeViewItem(ANode); }

    // Keeps the order in which the tree reports its selection, so comparing with a list also
    // checks that order. A test that does not care about order must sort first.
    QStringList SelectedTitles() const
    {
        QStringList titles;
        for (TWireAbstractNode* node : Tree->MultiSelectedDataSource())
            titles.append(node->Title());
        return titles;
    }

    // Lets every item be renamed and records the renames.
    void AllowRenames()
    {
        // The handlers sit on each item rather than on the tree, so a test can withdraw the
        // permission of a single item afterwards.
        for (TWireTreeViewItem* item : Tree->AllItems()) {
            item->OnItemBeforeRename = [](TWireTreeViewItem*, bool& ACan) { ACan = true; };
            // Only records the request and leaves the node's title alone, so the text before the
            // arrow is still the old title, as in "Cart->Basket".
            item->OnItemRename = [this](TWireTreeViewItem* AItem, const QString& ATitle) {
                Renames.append(AItem->DataSource()->Title() + "->" + ATitle);
            };
        }
    }

    // Declared before Tree and therefore destroyed after it: the items refer to nodes of this
    // document for as long as the tree lives.
    testsupport::TTestDocument Document;
    TWireMainModule* Main = nullptr;
    TWirePage* Home = nullptr;
    TWireModule* Shop = nullptr;
    TWirePage* Cart = nullptr;
    TWirePage* Pay = nullptr;
    TWirePage* About = nullptr;
    // Also declared before Tree, which holds a function made from this clock.
    TManualClock Clock;
    std::unique_ptr<TWireTreeView> Tree;
    // Not owned here; the item belongs to the tree.
    TWireTreeViewItem* MainItem = nullptr;
    QStringList Renames;
};

TEST_F(TreeViewFixture, ASecondClickRenamesOnlyBetween400And2000MillisecondsAfterTheFirst)
{
    // Both limits are inclusive: 400 and 2000 arm the timer, while one millisecond outside either
    // of them, 399 or 2001, does not.
    const struct {
        qint64 Gap;
        bool Arms;
    } cases[] = {{399, false}, {400, true}, {1200, true}, {2000, true}, {2001, false}};
    AllowRenames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Gap);
        // Clears what the previous case left behind. The click on About then moves the selection
        // away, so the next click on Home counts as a first click again.
        Tree->SlowDoubleClickTimer()->stop();
        Item(Home)->CancelEditStatus();
        ClickItem(Tree.get(), Item(About));
        ClickItem(Tree.get(), Item(Home));
        Clock.Now += c.Gap;
        ClickItem(Tree.get(), Item(Home));
        // The second click only arms the timer; the editor opens when it fires. The interval is
        // checked in the refused cases too, since it does not depend on the gap.
        EXPECT_EQ(Tree->SlowDoubleClickTimer()->isActive(), c.Arms);
        EXPECT_EQ(Tree->SlowDoubleClickTimer()->interval(), 400);
        if (c.Arms) {
            // The timer is stopped and its handler called directly, so the test neither waits 400
            // real milliseconds nor risks a second firing.
            Tree->SlowDoubleClickTimer()->stop();
            Tree->SlowDoubleClickTimerFired();
        }
        EXPECT_EQ(Item(Home)->IsEditStatus(), c.Arms);
        EXPECT_EQ(Tree->RenameEditor()->isVisible(), c.Arms);
        if (c.Arms) {
            EXPECT_EQ(Tree->RenameEditor()->text(), QStringLiteral("Home"));
        }
        // Moves well past the 2000 millisecond limit, so the last click of this case cannot pair
        // with a click of the next one.
        Clock.Now += 5000;
    }
}

TEST_F(TreeViewFixture, AThirdClickCancelsTheRenameAndNoHandlerMeansNoEditor)
{
    AllowRenames();
    ClickItem(Tree.get(), Item(Cart));
    // A gap of 600 lies inside the window and arms the rename. The third click comes 100 later,
    // before the timer has fired, and stops it.
    Clock.Now += 600;
    ClickItem(Tree.get(), Item(Cart));
    ASSERT_TRUE(Tree->SlowDoubleClickTimer()->isActive());
    Clock.Now += 100;
    ClickItem(Tree.get(), Item(Cart));
    EXPECT_FALSE(Tree->SlowDoubleClickTimer()->isActive());

    // Without a handler that answers yes, nothing opens the editor.
    Item(Pay)->OnItemBeforeRename = nullptr;
    ClickItem(Tree.get(), Item(Pay));
    Clock.Now += 700;
    ClickItem(Tree.get(), Item(Pay));
    // The timer is armed even though Pay has no handler: permission is asked for only when the
    // timer fires, and there a missing handler counts as a refusal.
    ASSERT_TRUE(Tree->SlowDoubleClickTimer()->isActive());
    Tree->SlowDoubleClickTimerFired();
    EXPECT_FALSE(Item(Pay)->IsEditStatus());
    EXPECT_FALSE(Tree->RenameEditor()->isVisible());
    // Setting the edit status directly meets the same check, so this way does not open the editor
    // either.
    Item(Pay)->SetIsEditStatus(true);
    EXPECT_FALSE(Tree->RenameEditor()->isVisible());
}

TEST_F(TreeViewFixture, TheRenameEditorRaisesTheRenameOnlyForANonEmptyTextOfAVisibleItem)
{
    AllowRenames();
    // The tree has one editor that serves whichever item is being renamed, so this pointer stays
    // good for Cart, Pay and About below.
    QLineEdit* editor = Tree->RenameEditor();
    EXPECT_EQ(editor->maxLength(), 60);

    // Enter with a text renames.
    Item(Cart)->SetIsEditStatus(true);
    ASSERT_TRUE(editor->isVisible());
    editor->setText(QStringLiteral("Basket"));
    PressKey(editor, Qt::Key_Return);
    EXPECT_EQ(Renames, QStringList{"Cart->Basket"});
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(Item(Cart)->IsEditStatus());

    // Enter on an empty text and Escape leave without a rename.
    Item(Pay)->SetIsEditStatus(true);
    editor->clear();
    PressKey(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    Item(Pay)->SetIsEditStatus(true);
    editor->setText(QStringLiteral("Checkout"));
    PressKey(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(Item(Pay)->IsEditStatus());
    // Still the one rename of Cart, so neither the empty text nor "Checkout" was reported.
    EXPECT_EQ(Renames.count(), 1);

    // An item scrolled out of view is not renamed when its editor closes.
    Item(About)->SetIsEditStatus(true);
    editor->setText(QStringLiteral("Team"));
    // A view 30 pixels high, scrolled to the main item at the top, leaves no room for About in the
    // last row.
    Tree->resize(320, 30);
    Tree->verticalScrollBar()->setValue(0);
    Tree->scrollToItem(MainItem);
    // Guards the check below: if About were still in view, the unchanged count would say nothing
    // about hidden items.
    ASSERT_FALSE(Tree->IsItemInVisualArea(Item(About)));
    Item(About)->SetIsEditStatus(false);
    EXPECT_EQ(Renames.count(), 1);
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TreeViewFixture, CtrlClicksJoinTheSelectionOnlyAsTheModeAllows)
{
    // Under MtSameParent, Cart is refused because it lies inside Shop, while Shop may join Home
    // although it is a folder. Under MtSameItemType it is the other way round: Shop is refused as
    // a folder and About joins as a page. MtNone sets no condition, so even Cart joins.
    const struct {
        TMultiSelectionMode Mode;
        QStringList First;
        QString Joining;
        bool Joins;
    } cases[] = {
        {TMultiSelectionMode::MtSameParent, {"Home"}, "Cart", false},
        {TMultiSelectionMode::MtSameParent, {"Home"}, "Shop", true},
        {TMultiSelectionMode::MtSameItemType, {"Home"}, "Shop", false},
        {TMultiSelectionMode::MtSameItemType, {"Home"}, "About", true},
        {TMultiSelectionMode::MtNone, {"Home"}, "Cart", true},
    };
    auto byTitle = [this](const QString& ATitle) {
        for (TWireTreeViewItem* item : Tree->AllItems())
            if (item->DataSource()->Title() == ATitle)
                return item;
        // The cast gives both returns the same type; a bare nullptr would stop the compiler from
        // deducing the lambda's return type.
        return static_cast<TWireTreeViewItem*>(nullptr);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Joining.toStdString());
        Tree->SetMultiSelectionMode(c.Mode);
        // A plain click replaces the whole selection, so each case starts from Home alone,
        // whatever the case before it selected.
        ClickItem(Tree.get(), byTitle(c.First.first()));
        ClickItem(Tree.get(), byTitle(c.Joining), Qt::ControlModifier);
        QStringList expected = c.First;
        if (c.Joins)
            expected.append(c.Joining);
        EXPECT_EQ(SelectedTitles(), expected);
    }
    // A Ctrl click on a selected item takes it out again.
    ClickItem(Tree.get(), byTitle("Cart"), Qt::ControlModifier);
    // Relies on the last case of the table, which left Home and Cart selected under MtNone; a new
    // case added at the end would change the starting point.
    EXPECT_EQ(SelectedTitles(), QStringList{"Home"});
}

TEST_F(TreeViewFixture, MultiSelectionNamesTheKindsSelected)
{
    // This mode is needed to get a mixed selection at all: Home and Shop differ in kind but share
    // the main module as parent.
    Tree->SetMultiSelectionMode(TMultiSelectionMode::MtSameParent);
    EXPECT_EQ(Tree->MultiSelection(), TMultiSelection::stNone);
    ClickItem(Tree.get(), Item(Home));
    EXPECT_EQ(Tree->MultiSelection(), TMultiSelection::stPage);
    ClickItem(Tree.get(), Item(Shop), Qt::ControlModifier);
    EXPECT_EQ(Tree->MultiSelection(), TMultiSelection::stMixed);
    ClickItem(Tree.get(), Item(Shop));
    EXPECT_EQ(Tree->MultiSelection(), TMultiSelection::stModule);
    // Shift selects the range from the anchor, the items that may join only.
    ClickItem(Tree.get(), Item(Home));
    ClickItem(Tree.get(), Item(About), Qt::ShiftModifier);
    // Cart and Pay lie between Home and About on screen but have Shop as parent, so the range
    // passes over them.
    EXPECT_EQ(SelectedTitles(), (QStringList{"Home", "Shop", "About"}));
    // Clearing must empty both the list of selected items and the single current one.
    Tree->ClearSelection();
    EXPECT_TRUE(Tree->MultiSelected().isEmpty());
    EXPECT_EQ(Tree->Selected(), nullptr);
}

TEST_F(TreeViewFixture, ArrowKeysStepThroughVisibleItemsAndShiftExtendsTheRange)
{
    // The visible rows are the main module, Home, Shop, Cart, Pay and About. Down from Shop
    // therefore enters the open folder and reaches Cart instead of going on to About.
    ClickItem(Tree.get(), Item(Home));
    PressKey(Tree.get(), Qt::Key_Down);
    EXPECT_EQ(SelectedTitles(), QStringList{"Shop"});
    PressKey(Tree.get(), Qt::Key_Down);
    EXPECT_EQ(SelectedTitles(), QStringList{"Cart"});
    PressKey(Tree.get(), Qt::Key_Up);
    PressKey(Tree.get(), Qt::Key_Up);
    EXPECT_EQ(SelectedTitles(), QStringList{"Home"});

    // A collapsed folder's pages are stepped over.
    Item(Shop)->SetExpanded(false);
    PressKey(Tree.get(), Qt::Key_Down);
    PressKey(Tree.get(), Qt::Key_Down);
    // Two steps down from Home now go to Shop and then straight to About.
    EXPECT_EQ(SelectedTitles(), QStringList{"About"});

    // Shift+Up from About takes Shop and Home along, same parent.
    PressKey(Tree.get(), Qt::Key_Up, Qt::ShiftModifier);
    PressKey(Tree.get(), Qt::Key_Up, Qt::ShiftModifier);
    // The range grew upwards from About, and the order of the result is not the point here, so the
    // titles are sorted before comparing.
    QStringList titles = SelectedTitles();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"About", "Home", "Shop"}));
    // The release of Shift is sent as an event of its own, and it ends the tree's multi-select
    // state.
    QTest::keyRelease(Tree.get(), Qt::Key_Shift);
    EXPECT_FALSE(Tree->IsMultiSelect());

    // Home and End go to the first and the last visible row and replace the range, so one selected
    // item remains.
    PressKey(Tree.get(), Qt::Key_Home);
    EXPECT_EQ(Tree->Selected(), MainItem);
    PressKey(Tree.get(), Qt::Key_End);
    EXPECT_EQ(Tree->Selected(), Item(About));
    EXPECT_EQ(Tree->MultiSelected().count(), 1);
}

TEST_F(TreeViewFixture, EnterOpensASelectedPageButNotAFolderNorTheOpenPageAgain)
{
    int opened = 0;
    // Counts the requests, because the open item alone could not show whether a second Enter asked
    // for the same page again.
    QObject::connect(Tree.get(), &TWireTreeView::OpenPageRequested, [&opened] { ++opened; });
    ClickItem(Tree.get(), Item(Shop));
    PressKey(Tree.get(), Qt::Key_Return);
    EXPECT_EQ(Tree->OpenItem(), nullptr);
    EXPECT_EQ(opened, 0);

    ClickItem(Tree.get(), Item(Cart));
    PressKey(Tree.get(), Qt::Key_Return);
    EXPECT_EQ(Tree->OpenItem(), Item(Cart));
    // The open page is marked twice: by a bold font and by the selected variant of its status
    // icon.
    EXPECT_TRUE(Item(Cart)->IsOpenItem());
    EXPECT_TRUE(Item(Cart)->font(0).bold());
    EXPECT_EQ(Item(Cart)->IconType(), TTreeIconType::titWhiteSelected);
    EXPECT_EQ(opened, 1);
    PressKey(Tree.get(), Qt::Key_Return);
    EXPECT_EQ(opened, 1);

    // Opening another page leaves the old one in the history and unbolds it.
    Tree->SetOpenItem(Item(About));
    EXPECT_FALSE(Item(Cart)->font(0).bold());
    // The history holds node ids, not items or titles, and the page that is open now is not among
    // the previous ones.
    EXPECT_EQ(Tree->PageNavigation().PreviousPages(), QStringList{Cart->ID()});
    // Opening an item from code also selects it.
    EXPECT_EQ(Tree->Selected(), Item(About));
}

TEST_F(TreeViewFixture, IconsFollowTheNodeKindStatusAndState)
{
    // A folder's icon depends on its status and on whether it is expanded; a page's icon depends
    // on its status and on whether it is the open page. Each row lists the four results for one
    // status.
    const struct {
        TWirePageStatus Status;
        TTreeIconType Folder, FolderOpen, Page, PageOpen;
    } cases[] = {
        {TWirePageStatus::psWhite, TTreeIconType::titFolderWhite, TTreeIconType::titFolderWhiteOpen, TTreeIconType::titWhite, TTreeIconType::titWhiteSelected},
        {TWirePageStatus::psBlue, TTreeIconType::titFolderBlue, TTreeIconType::titFolderBlueOpen, TTreeIconType::titBlue, TTreeIconType::titBlueSelected},
        {TWirePageStatus::psGreen, TTreeIconType::titFolderGreen, TTreeIconType::titFolderGreenOpen, TTreeIconType::titGreen, TTreeIconType::titGreenSelected},
        {TWirePageStatus::psRed, TTreeIconType::titFolderRed, TTreeIconType::titFolderRedOpen, TTreeIconType::titRed, TTreeIconType::titRedSelected},
        {TWirePageStatus::psYellow, TTreeIconType::titFolderYellow, TTreeIconType::titFolderYellowOpen, TTreeIconType::titYellow, TTreeIconType::titYellowSelected},
        {TWirePageStatus::psGray, TTreeIconType::titFolderGray, TTreeIconType::titFolderGrayOpen, TTreeIconType::titGray, TTreeIconType::titGraySelected},
    };
    for (const auto& c : cases) {
        Shop->SetPageStatus(c.Status);
        Cart->SetPageStatus(c.Status);
        // Expanding and collapsing refresh the folder's icon themselves, so no ChangeItemStatus
        // call is needed for Shop.
        Item(Shop)->SetExpanded(false);
        EXPECT_EQ(Item(Shop)->IconType(), c.Folder);
        Item(Shop)->SetExpanded(true);
        EXPECT_EQ(Item(Shop)->IconType(), c.FolderOpen);
        // The case before left Cart open. Opening Home takes that mark away, so the plain page
        // icon can be checked first.
        Tree->SetOpenItem(Item(Home));
        Item(Cart)->ChangeItemStatus();
        EXPECT_EQ(Item(Cart)->IconType(), c.Page);
        Tree->SetOpenItem(Item(Cart));
        EXPECT_EQ(Item(Cart)->IconType(), c.PageOpen);
    }
    // The main module has an icon of its own, outside the status table.
    EXPECT_EQ(MainItem->IconType(), TTreeIconType::titMainModule);

    // Only pages and folders make items.
    TWireMasterPage* master = Document.AddMaster(QStringLiteral("Header"));
    // The item is a local, so it is gone before the fixture destroys the tree.
    TWireTreeViewItem item(Tree.get());
    EXPECT_EQ(testsupport::MessageOf<Exception>([&] { item.SetDataSource(master); }), QStringLiteral("UnKnown Error."));
}

TEST_F(TreeViewFixture, FolderCaptionsCountTheirLivePages)
{
    EXPECT_EQ(Item(Shop)->ShowText(), QStringLiteral("Shop (2)"));
    // The four are Home, Cart, Pay and About: pages inside folders count and the folder itself
    // does not. Only the end is compared, because the fixture does not set the main module's
    // title.
    EXPECT_EQ(MainItem->ShowText().endsWith(QStringLiteral(" (4)")), true);
    Pay->SetIsShowNode(false);
    // The caption is a stored text, so it has to be calculated again after each change to a node.
    Item(Shop)->CalcShowText();
    EXPECT_EQ(Item(Shop)->ShowText(), QStringLiteral("Shop (2)"));
    // The preview counts only the pages it shows.
    Tree->SetIsPreview(true);
    Item(Shop)->CalcShowText();
    EXPECT_EQ(Item(Shop)->ShowText(), QStringLiteral("Shop (1)"));
    Tree->SetIsPreview(false);
    Cart->SetIsDeleted(true);
    Pay->SetIsDeleted(true);
    Item(Shop)->CalcShowText();
    // With no page left to count, the brackets go as well, and the caption is not "Shop (0)".
    EXPECT_EQ(Item(Shop)->ShowText(), QStringLiteral("Shop"));
}

TEST_F(TreeViewFixture, HidingChildrenCollapsesThemAndTheirNodes)
{
    // The node keeps an expanded flag apart from the item's own. Both are set first, so that
    // finding them false later proves that hiding the children changed them.
    Shop->SetIsExpanded(true);
    Item(Shop)->SetExpanded(true);
    Item(Shop)->SetChildrenVisible(false);
    EXPECT_TRUE(Item(Cart)->isHidden());
    EXPECT_TRUE(Item(Pay)->isHidden());
    EXPECT_FALSE(Item(Shop)->isExpanded());
    EXPECT_FALSE(Shop->IsExpanded());
    Item(Shop)->SetChildrenVisible(true);
    EXPECT_FALSE(Item(Cart)->isHidden());
}

TEST_F(TreeViewFixture, TheDelegatePaintsTheMarksWhereItsLayoutSays)
{
    // The icon is one flat colour, so a single pixel at its centre is enough to recognise it.
    QImage orange(16, 16, QImage::Format_ARGB32);
    orange.fill(QColor(0xFF00A050));
    Tree->AddIconBitmap(TTreeIconType::titWhite, orange);
    // Each icon type can be registered once; a second picture for the same type throws.
    EXPECT_THROW(Tree->AddIconBitmap(TTreeIconType::titWhite, orange), Exception);
    Item(Home)->ChangeItemStatus();
    // The modified flag and the hidden node give the row both marks, so the layout has a place for
    // each of them.
    Item(Home)->SetIsModified(true);
    Home->SetIsShowNode(false);
    Item(Home)->ChangeItemShowInfo();
    QApplication::processEvents();

    const TTreeItemLayout layout = Tree->ItemLayout(Item(Home));
    EXPECT_EQ(layout.ShowMark.width(), 16);
    // From left to right the row holds the show mark, the text and the modified mark, without
    // overlap.
    EXPECT_GT(layout.Modified.left(), layout.Text.right());
    EXPECT_GT(layout.Text.left(), layout.ShowMark.right());
    // The layout rectangles are in viewport coordinates, so the viewport is grabbed and not the
    // whole widget with its frame.
    QImage shot = Tree->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(layout.Icon.center()), QColor(0xFF00A050));
    EXPECT_EQ(shot.pixelColor(layout.Modified.center()), QColor(0xFFFF8A00));

    // The cut look halves the icon's opacity; the modified mark goes while renaming.
    Tree->ClipboardList().append(Item(Home));
    // The list is filled first; setting the type to CtCut then marks the items in it as cut.
    Tree->SetClipboardType(TClipboardType::CtCut);
    EXPECT_TRUE(Item(Home)->IsCutStatus());
    shot = Tree->viewport()->grab().toImage();
    // At half opacity the icon mixes with the background, so the exact colour can no longer
    // appear.
    EXPECT_NE(shot.pixelColor(layout.Icon.center()), QColor(0xFF00A050));
    Tree->ClearClipboard();
    EXPECT_FALSE(Item(Home)->IsCutStatus());
    EXPECT_EQ(Tree->ClipboardType(), TClipboardType::CtNone);
    // Without the handlers the edit status would be refused and the modified mark would stay.
    AllowRenames();
    Item(Home)->SetIsEditStatus(true);
    shot = Tree->viewport()->grab().toImage();
    EXPECT_NE(shot.pixelColor(layout.Modified.center()), QColor(0xFFFF8A00));
}

TEST_F(TreeViewFixture, LockIconsAndHintsFollowTheLockRecordInTeamProjects)
{
    TPageTreeTeamScope team(true);
    // One picture serves all three lock types, since the checks read the type and the hint and not
    // the pixels.
    QImage lock(16, 16, QImage::Format_ARGB32);
    lock.fill(Qt::red);
    Tree->AddLockBitmap(TItemLockType::ltUnlock, lock);
    Tree->AddLockBitmap(TItemLockType::ltLockMine, lock);
    Tree->AddLockBitmap(TItemLockType::ltLockOthers, lock);
    // Holder 0 means nobody, 42 is taken as the current user, and 7 is somebody else, whose name
    // appears in the hint.
    const struct {
        int User;
        TItemLockType Type;
        QString Hint;
    } cases[] = {
        {0, TItemLockType::ltUnlock, "None.\r\nClick to get the editing permission."},
        {42, TItemLockType::ltLockMine, "Click to end editing"},
        {7, TItemLockType::ltLockOthers, "Bob is editing this page.\r\nClick to get the editing permission."},
    };
    for (const auto& c : cases) {
        SetLockHolder(Cart, c.User);
        // The item takes over the lock record when asked, so this call follows each change of the
        // holder.
        Item(Cart)->ChangeItemLockInfo();
        EXPECT_TRUE(Item(Cart)->IsLockVisible());
        EXPECT_EQ(Item(Cart)->LockType(), c.Type);
        EXPECT_EQ(Item(Cart)->LockHint(), c.Hint);
    }
    MainItem->ChangeItemLockInfo();
    // The main module shows no lock, even in a team project.
    EXPECT_FALSE(MainItem->IsLockVisible());

    // A press on the lock icon reports the item instead of selecting it.
    TWireTreeViewItem* clicked = nullptr;
    Item(Cart)->OnLockImageClick = [&clicked](TWireTreeViewItem* AItem) { clicked = AItem; };
    ClickItem(Tree.get(), Item(Home));
    // Clicks the centre of the lock rectangle. Home was selected just before, so its staying
    // selected shows that the press was not treated as an ordinary click.
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, Tree->ItemLayout(Item(Cart)).Lock.center());
    EXPECT_EQ(clicked, Item(Cart));
    EXPECT_EQ(SelectedTitles(), QStringList{"Home"});
}

TEST_F(TreeViewFixture, AFreedItemLeavesEveryReferenceOfTheTree)
{
    // Puts Cart into each place where the tree remembers items: the selection, the last clicked
    // item, the open item and the clipboard.
    ClickItem(Tree.get(), Item(Cart));
    Tree->SetOpenItem(Item(Cart));
    Tree->ClipboardList().append(Item(Cart));
    Tree->ClipboardList().append(Item(Pay));
    Tree->SetClipboardType(TClipboardType::CtCut);
    delete Item(Cart);
    EXPECT_EQ(Tree->OpenItem(), nullptr);
    EXPECT_EQ(Tree->CurrentClickItem(), nullptr);
    EXPECT_TRUE(Tree->MultiSelected().isEmpty());
    // The whole clipboard is dropped, not just the freed entry, so Pay loses its cut mark too.
    EXPECT_TRUE(Tree->ClipboardList().isEmpty());
    EXPECT_FALSE(Item(Pay)->IsCutStatus());
}

TEST_F(TreeViewFixture, ReinsertingPutsItemsAtTheGivenIndexesAndStopsAtTheFirstBadOne)
{
    // The two lists run in parallel, item by item: Pay goes to 0 and Cart to 1, which swaps their
    // first order.
    Tree->ReinsertItems(Item(Shop), {Item(Pay), Item(Cart)}, {0, 1});
    EXPECT_EQ(Item(Shop)->child(0), Item(Pay));
    EXPECT_EQ(Item(Shop)->child(1), Item(Cart));
    // The pointers are kept because Cart will end up outside the tree and must still be reachable
    // to be deleted.
    TWireTreeViewItem* pay = Item(Pay);
    TWireTreeViewItem* cart = Item(Cart);
    // Once Pay is back, Shop has one child, so index 5 lies past the end.
    Tree->ReinsertItems(Item(Shop), {pay, cart}, {0, 5});
    // Both were detached; the first went in, the second's index was refused.
    EXPECT_EQ(Item(Shop)->childCount(), 1);
    EXPECT_EQ(Item(Shop)->child(0), pay);
    // A detached item has no parent to free it, so the test does.
    delete cart;

    TWireTreeViewItems items{Item(About), Item(Home), Item(Shop)};
    // With true the items come out in ascending tree order, whatever order they were given in.
    Tree->SortItemsByIndex(items, true);
    EXPECT_EQ(items, (TWireTreeViewItems{Item(Home), Item(Shop), Item(About)}));
}

TEST_F(TreeViewFixture, VisualAreaDetailSaysWhichSideAnItemHangsOver)
{
    // Room for three rows of 24 pixels plus the frame at top and bottom. The tree has six rows, so
    // the main module and About cannot both be in view.
    Tree->resize(320, 3 * 24 + 2 * Tree->frameWidth());
    Tree->scrollToItem(MainItem);
    EXPECT_EQ(Tree->IsItemInVisualAreaDetail(MainItem), TItemInVisualAreaMode::amContain);
    EXPECT_EQ(Tree->IsItemInVisualAreaDetail(Item(About)), TItemInVisualAreaMode::amDownOver);
    Tree->scrollToItem(Item(About));
    // After scrolling to the last row the same item is out on the other side, above the view.
    EXPECT_EQ(Tree->IsItemInVisualAreaDetail(MainItem), TItemInVisualAreaMode::amUpOver);
    EXPECT_FALSE(Tree->IsItemInVisualArea(MainItem));
    EXPECT_TRUE(Tree->IsItemInVisualArea(Item(About)));
}

} // namespace
