/*
 * Shows a project's pages and folders as a tree, decides which actions the user may take on them,
 * and carries those actions out. Menus and other callers go through CanExecuteAction and
 * ExecuteAction, keys go straight to the operations, and many operations ask their own predicate
 * again before they act. Creating something changes the document's nodes first, then makes the
 * items through CreatePageItem, which also asks for team locks, and then refreshes the indexes.
 * The clicked item, the multi-selection and the project status are shared by nearly all of this,
 * so their order of change matters. The Before and After hooks must be called in pairs.
 */
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/PageTree/UWireProjectTreeSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QVBoxLayout>

#include "Libs/KvComs/UAlert.h"
#include "PCommon/PageTree/FormProjectRenameDlg.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireProjectFragment.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

using namespace projecttree;

TWireProjectTree::TWireProjectTree(QWidget* AOwner, TProjectManager* AManager) : TWireSimpleProjectTree(AOwner, AManager)
{
    SetIsUseRepeatClickRename(true);
    SetDragAllowed(true);
    FIsFunctionEnabled = true;
    FPageZoomer = new TPageZoomer(this);
    // The zoomer follows the pointer over page items.
    viewport()->setMouseTracking(true);
    // The three pictures belong to the lock states an item can show: held by the user, held by
    // someone else, and free.
    AddLockBitmap(TItemLockType::ltLockMine, LoadBitmapFromResourceKey(QStringLiteral("tree_item_lock_mine")));
    AddLockBitmap(TItemLockType::ltLockOthers, LoadBitmapFromResourceKey(QStringLiteral("tree_item_lock_others")));
    AddLockBitmap(TItemLockType::ltUnlock, LoadBitmapFromResourceKey(QStringLiteral("tree_item_unlock")));
}

TWireProjectTree::~TWireProjectTree()
{
    // DisplayThumbInZoomer moves the zoomer from the tree to the window, so it would not be
    // deleted along with the tree's children. If the window has already deleted it, the guarded
    // pointer gives null and the delete does nothing.
    delete FPageZoomer.data();
    delete FConvertProjectImage;
    FConvertProjectImage = nullptr;
}

void TWireProjectTree::RegisterProjectTreeDisplay(std::function<void(TWireProjectTree*)> AOnCreated)
{
    // Registers a factory and builds nothing yet: the creator runs when the project manager wants
    // a display. Ownership passes to the caller with the unique_ptr, while AParent is the Qt
    // parent as well; deleting the tree takes it off that parent.
    TProjectManager::RegisterProjectDisplayCreator(
        [AOnCreated](TProjectManager* AManager, QWidget* AParent) -> std::unique_ptr<IProjectDisplay> {
            auto tree = std::make_unique<TWireProjectTree>(AParent, AManager);
            TWireProjectTree* created = tree.get();
            // The tree fills the panel it is given.
            if (AParent) {
                if (!AParent->layout()) {
                    auto* layout = new QVBoxLayout(AParent);
                    layout->setContentsMargins(0, 0, 0, 0);
                }
                AParent->layout()->addWidget(created);
                created->show();
                created->raise();
            }
            // The tree is also the context object of the connection, so the connection ends with
            // the tree and the captured pointer is not used after it.
            QObject::connect(created, &TWireTreeView::SelectionListChanged, created, [created, AManager] {
                AManager->Events()->DoPageSelectedChange(created->MultiSelectedDataSource());
            });
            if (AOnCreated)
                AOnCreated(created);
            return tree;
        });
}

void TWireProjectTree::SetPopupMenu(QMenu* AMenu) { FPopupMenu = AMenu; }

QMenu* TWireProjectTree::PopupMenu() const { return FPopupMenu.data(); }

// ---- items ------------------------------------------------------------------------------

void TWireProjectTree::PrepareItem(TWireTreeViewItem* AItem, bool AIsLock, bool ABranch)
{
    Q_UNUSED(ABranch);
    AItem->OnItemRename = [this](TWireTreeViewItem* ASender, const QString& ATitle) { RenameItemTitle(ASender, ATitle); };
    // CanRename judges the tree's selection and clicked item, not the item that asks, so the item
    // to be renamed has to be the clicked one.
    AItem->OnItemBeforeRename = [this](TWireTreeViewItem*, bool& ACanRename) { ACanRename = CanRename(); };
    TWireAbstractNode* node = AItem->DataSource();
    AItem->SetIsModified(node->IsModified());
    // A new node is shown as the user's at once, before the service has answered the request that
    // LockCreatedNodes sends. The node is changed first because the item takes its lock state from
    // it.
    if (IsTeamProject() && AIsLock) {
        node->SetLockInfoIsMine();
        AItem->ChangeItemLockInfo();
    }
}

TWireTreeViewItem* TWireProjectTree::CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, bool AIsLock)
{
    TWireTreeViewItem* item = TWireSimpleProjectTree::CreatePageItem(ANode, AParent, AIsLock);
    PrepareItem(item, AIsLock, false);
    // This form asks for the lock of the one node; the longer overload below covers a whole
    // branch.
    if (AIsLock)
        LockCreatedNodes(ANode, false);
    return item;
}

TWireTreeViewItem* TWireProjectTree::CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, int AIndex,
                                                     const std::function<void(TWireTreeViewItem*)>& AProc, bool AIsLock,
                                                     bool AIsSkipShowText)
{
    // The descendants are made through this override too, so each item is prepared once
    // and the branch asks for its locks once, when its top item is done.
    ++FCreateItemDepth;
    TWireTreeViewItem* item = nullptr;
    try {
        item = TWireSimpleProjectTree::CreatePageItem(ANode, AParent, AIndex, AProc, AIsLock, AIsSkipShowText);
        PrepareItem(item, AIsLock, true);
    } catch (...) {
        // The depth has to go back on failure too. Left above 0, it would never reach 0 again, and
        // later branches would be made without asking for their locks.
        --FCreateItemDepth;
        throw;
    }
    --FCreateItemDepth;
    // For a folder with two pages the depth is 1 for the folder and 2 during each page, so only
    // the folder's call comes back to 0 and sends one request for all three.
    if (AIsLock && FCreateItemDepth == 0)
        LockCreatedNodes(ANode, true);
    return item;
}

void TWireProjectTree::ItemDoubleClick(TWireTreeViewItem* AItem)
{
    if (AItem)
        AItem->SetExpanded(!AItem->isExpanded());
}

TWireTreeViewItem* TWireProjectTree::EnsureCurrentItem()
{
    // Keys and menus can act before anything was clicked; the selected item then stands in. The
    // result is still null when nothing is selected.
    if (!CurrentClickItem())
        SetCurrentClickItem(Selected());
    return CurrentClickItem();
}

void TWireProjectTree::CalcCurrentClickItem(const QPoint& AScreenPosition)
{
    // ItemAtPoint works in viewport coordinates, so the screen position is mapped to the viewport
    // and not to the tree widget.
    TWireTreeViewItem* item = ItemAtPoint(viewport()->mapFromGlobal(AScreenPosition));
    SetCurrentClickItem(item);
    // A right click inside a multi-selection keeps it, so the menu acts on all of it; outside, the
    // selection shrinks to the clicked item. Over empty space the clicked item becomes null and
    // the selection stays.
    if (item && !MultiSelected().contains(item)) {
        SetMultiSelect(false);
        SetSelected(item);
    }
}

void TWireProjectTree::contextMenuEvent(QContextMenuEvent* AEvent)
{
    // This must come before the menu opens, since the action predicates read the clicked item and
    // the selection it sets.
    CalcCurrentClickItem(AEvent->globalPos());
    if (FPopupMenu)
        FPopupMenu->popup(AEvent->globalPos());
    AEvent->accept();
}

// ---- keys ---------------------------------------------------------------------------------

void TWireProjectTree::keyPressEvent(QKeyEvent* AEvent)
{
    // Page history is handled before the base class sees the key, so Alt with an arrow does not
    // also move through the tree. The key is used up even when there is no page to go to, and it
    // works while the other functions are disabled.
    if (AEvent->modifiers() & Qt::AltModifier) {
        if (AEvent->key() == Qt::Key_Left || AEvent->key() == Qt::Key_Right) {
            if (AEvent->key() == Qt::Key_Left && PageNavigation().CanPrevious())
                OpenPreviousPage();
            else if (AEvent->key() == Qt::Key_Right && PageNavigation().CanNext())
                OpenNextPage();
            setFocus();
            AEvent->accept();
            return;
        }
    }
    TWireSimpleProjectTree::keyPressEvent(AEvent);
    if (!FIsFunctionEnabled)
        return;
    // Control and Meta count alike, so the shortcuts work with either key.
    const bool ctrl = AEvent->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = AEvent->modifiers() & Qt::ShiftModifier;
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Both modifiers are tested first; the test for Control alone would catch this case as
        // well and make a page instead of a folder.
        if (ctrl && shift)
            CreateNewModule(TCreatePositionType::cpAfter);
        else if (ctrl)
            CreateNewPage(TCreatePositionType::cpAfter, TCreateNewPageAfterOpenType::cnpOpenNewPage);
        break;
    case Qt::Key_Escape: ClearClipboard(); break;
    case Qt::Key_C:
        if (ctrl)
            Copy(true);
        break;
    case Qt::Key_D:
        if (ctrl)
            CloneItems(true);
        break;
    case Qt::Key_V:
        if (ctrl)
            Paste();
        break;
    case Qt::Key_X:
        if (ctrl)
            Cut();
        break;
    case Qt::Key_F2: RenameItem(false); break;
    default: break;
    }
}

void TWireProjectTree::keyReleaseEvent(QKeyEvent* AEvent)
{
    TWireSimpleProjectTree::keyReleaseEvent(AEvent);
    // Deleting happens on release, and the repeats sent while the key is held down are skipped, so
    // one press deletes once.
    if (AEvent->key() == Qt::Key_Delete && FIsFunctionEnabled && !AEvent->isAutoRepeat())
        DeleteItem();
}

// ---- the action table -------------------------------------------------------------------

bool TWireProjectTree::CanExecuteAction(TProjectAction AAction)
{
    switch (AAction) {
    case TProjectAction::paNewPage:
    case TProjectAction::paInsertPage:
    case TProjectAction::paNewPageFromTemplate: return CanNewPage();
    case TProjectAction::paNewChildPage: return CanNewChildPage();
    case TProjectAction::paNewModule: return CanNewModule();
    case TProjectAction::paNewChildModule: return CanNewChildModule();
    case TProjectAction::paMoveNext: return CanMoveNext();
    case TProjectAction::paMovePrivious: return CanMovePrevious();
    case TProjectAction::paCloneSingle: return CanSingleClone();
    case TProjectAction::paCopySingle: return CanSingleCopy();
    case TProjectAction::paNewClassfiyModule: return CanClassifyToNewModule();
    case TProjectAction::paDelete: return CanDelete();
    case TProjectAction::paClone: return CanClone();
    case TProjectAction::paRename: return CanRename();
    case TProjectAction::paCopy: return CanCopy();
    case TProjectAction::paPaste: return CanPaste();
    case TProjectAction::paCut: return CanCut();
    case TProjectAction::paAddTemplate: return CanAddTemplate();
    case TProjectAction::paCopyTo: return CanCopyTo();
    // Moving elsewhere takes the nodes away from where they are, so it has the same condition as
    // cutting.
    case TProjectAction::paMoveTo: return CanCut();
    case TProjectAction::paChangePageStatus: return CanChangePageStatus();
    // This is the one answer that is a state and not a permission: whether the clicked node is
    // shown now. The permission is CanShowNode, which ShowNode checks itself.
    case TProjectAction::paShowNode: return IsShowNode();
    case TProjectAction::paLockPage: return CanLockPage();
    case TProjectAction::paUnLockPage: return CanUnLockPage();
    case TProjectAction::paUnlockAllPages: return CanUnlockAllPages();
    case TProjectAction::paImportTemplate: return false;
    case TProjectAction::paCreateSpecialPage: return true;
    case TProjectAction::paImportFragment: return CanImportFragment();
    }
    return false;
}

TWireAbstractNode* TWireProjectTree::ExecuteAction(TProjectAction AAction, const QVariant& AArgument)
{
    // A node is returned only by the actions that make a new page or folder through the first
    // cases below. The others return null even when they succeed, so null must not be read as
    // failure.
    if (!FIsFunctionEnabled)
        return nullptr;
    using P = TCreatePositionType;
    const auto open = TCreateNewPageAfterOpenType::cnpOpenNewPage;
    switch (AAction) {
    case TProjectAction::paNewPage:
    case TProjectAction::paNewPageFromTemplate: return CreateNewPage(P::cpAfter, open);
    case TProjectAction::paInsertPage: return CreateNewPage(P::cpInsert, open);
    case TProjectAction::paNewChildPage: return CreateNewChildPage(P::cpEnter, open);
    case TProjectAction::paNewModule: return CreateNewModule(P::cpAfter);
    case TProjectAction::paNewChildModule: return CreateNewChildModule(P::cpEnter);
    case TProjectAction::paMoveNext: MoveItemToNext(); break;
    case TProjectAction::paMovePrivious: MoveItemToPrivious(); break;
    case TProjectAction::paCloneSingle: CloneItems(false); break;
    case TProjectAction::paCopySingle: Copy(false); break;
    case TProjectAction::paNewClassfiyModule: CreateClassifyNewModule(); break;
    case TProjectAction::paDelete: DeleteItem(); break;
    case TProjectAction::paClone: CloneItems(true); break;
    case TProjectAction::paRename: RenameItem(false); break;
    case TProjectAction::paCopy: Copy(true); break;
    case TProjectAction::paPaste: Paste(); break;
    case TProjectAction::paCut: Cut(); break;
    case TProjectAction::paAddTemplate: RaiseUnknownError();
    case TProjectAction::paCopyTo: CopyTo(); break;
    case TProjectAction::paMoveTo: MoveTo(); break;
    case TProjectAction::paChangePageStatus: {
        bool ok = false;
        const int value = AArgument.toInt(&ok);
        // The value comes from outside as a variant. Anything that is not a number, or lies
        // outside psWhite to psGray, raises an error before the cast can make an invalid status of
        // it.
        if (!ok || value < int(TWirePageStatus::psWhite) || value > int(TWirePageStatus::psGray))
            RaiseUnknownError();
        ChangePageStatus(TWirePageStatus(value));
        break;
    }
    case TProjectAction::paShowNode: ShowNode(AArgument.toBool()); break;
    case TProjectAction::paLockPage:
        // With a page ID: that page, as the canvas asks for it; without: the selection.
        if (AArgument.isValid())
            LockOpenPage(AArgument.toString());
        else
            LockPage(nullptr);
        break;
    case TProjectAction::paUnLockPage: UnLockPage(nullptr); break;
    case TProjectAction::paUnlockAllPages: UnlockAllPages(); break;
    case TProjectAction::paImportTemplate:
        TProjectFragment(FProjectManager).ImportFragment(AArgument.toString());
        break;
    case TProjectAction::paCreateSpecialPage: CreateSpecialNewPage(); break;
    case TProjectAction::paImportFragment:
        if (CanImportFragment())
            TProjectFragment(FProjectManager).ImportFragment();
        break;
    }
    return nullptr;
}

// ---- team rules and predicates ----------------------------------------------------------

bool TWireProjectTree::IsMine(const TWireAbstractNode* ANode) const { return ANode && ANode->IsLockedEditor(); }

bool TWireProjectTree::IsParentEditable(const TWireAbstractNode* ANode)
{
    // The main module takes no lock, as CanLockPage shows, so nodes directly below it count as
    // having an editable parent. So does a node with no parent at all.
    const TWireAbstractNode* parent = ANode ? ANode->ParentNode() : nullptr;
    return !parent || IsMainModuleNode(parent) || parent->IsLockedEditor();
}

bool TWireProjectTree::IsSelectionEditable() const
{
    if (IsDemoPlayerMode())
        return false;
    // Deleted nodes, and nodes below a deleted parent, are passed over. An empty selection
    // therefore gives true, and callers that need one must check for it themselves.
    for (const TWireAbstractNode* node : MultiSelectedDataSource())
        if (!node->IsDeleted() && !node->IsParentDeleted() && !IsMine(node))
            return false;
    return true;
}

bool TWireProjectTree::CanNewPage()
{
    if (IsRunningWorker())
        return false;
    if (!IsTeamProject())
        return true;
    // The first selected item decides, or else the clicked one. In a team project a folder must be
    // the user's own, because the page goes into it. For a page it is the parent that counts,
    // because the new page becomes its sibling.
    TWireAbstractNode* target = nullptr;
    if (!MultiSelected().isEmpty())
        target = MultiSelected().first()->DataSource();
    else if (CurrentClickItem())
        target = CurrentClickItem()->DataSource();
    if (!target)
        return false;
    if (IsMainModuleNode(target))
        return true;
    if (dynamic_cast<const TWireModule*>(target))
        return IsMine(target);
    return IsParentEditable(target);
}

bool TWireProjectTree::CanNewChildPage()
{
    if (MultiSelected().count() > 1)
        return false;
    // With nothing selected the team rule has no node to judge and is skipped; more than one
    // selected node was refused above.
    if (IsTeamProject() && MultiSelected().count() == 1) {
        const TWireAbstractNode* node = MultiSelected().first()->DataSource();
        if (!IsMainModuleNode(node) && !IsMine(node))
            return false;
    }
    return !IsRunningWorker();
}

bool TWireProjectTree::CanNewModule()
{
    if (IsTeamProject() && !MultiSelected().isEmpty()) {
        const TWireAbstractNode* node = MultiSelected().first()->DataSource();
        // On the main module or directly below it a new folder needs no lock. Deeper down, both
        // the node and its parent must be the user's. The main module is tested first, so its own
        // parent is never asked for.
        const bool topLevel = IsMainModuleNode(node) || IsMainModuleNode(node->ParentNode());
        if (!topLevel && !(IsMine(node) && IsParentEditable(node)))
            return false;
    }
    return !IsRunningWorker();
}

bool TWireProjectTree::CanClassifyToNewModule()
{
    if (IsRunningWorker())
        return false;
    const TWireTreeViewItems& selected = MultiSelected();
    // Grouping needs at least two items, and the clicked one must be among them, because
    // CreateClassifyNewModule takes the folder's place from the clicked item's parent.
    if (!CurrentClickItem() || !selected.contains(CurrentClickItem()) || selected.count() < 2)
        return false;
    if (selected.first()->ItemType() == TItemType::ItModule)
        return false;
    // All items must be siblings: the new folder is made below their one common parent.
    const TWireAbstractNode* parent = selected.first()->DataSource()->ParentNode();
    for (const TWireTreeViewItem* item : selected)
        if (item->DataSource()->ParentNode() != parent)
            return false;
    // Grouping changes the parent as well as each moved node, so a team project needs the locks of
    // all of them.
    if (IsTeamProject()) {
        if (!IsParentEditable(selected.first()->DataSource()))
            return false;
        for (const TWireTreeViewItem* item : selected)
            if (!IsMine(item->DataSource()))
                return false;
    }
    return true;
}

bool TWireProjectTree::CanChangePageStatus()
{
    if (IsRunningWorker() || MultiSelected().isEmpty())
        return false;
    // The first selected node decides whether the kind of node can have a status at all; in a team
    // project the whole selection must be editable too.
    const TWireAbstractNode* first = MultiSelected().first()->DataSource();
    if (!first || IsMainModuleNode(first))
        return false;
    if (!first->IsPageOrMaster() && !dynamic_cast<const TWireModule*>(first))
        return false;
    return !IsTeamProject() || IsSelectionEditable();
}

bool TWireProjectTree::CanShowNode()
{
    // EnsureCurrentItem can set the clicked item, so asking this question may change the tree's
    // state.
    TWireTreeViewItem* current = EnsureCurrentItem();
    if (!current || IsMainModuleNode(current->DataSource()))
        return false;
    return !IsTeamProject() || IsSelectionEditable();
}

bool TWireProjectTree::IsShowNode()
{
    // Shown is the answer when there is no node to ask or the tree is busy.
    if (IsRunningWorker() || !CurrentClickItem())
        return true;
    return CurrentClickItem()->DataSource()->IsShowNode();
}

bool TWireProjectTree::CanImportFragment()
{
    // An import needs exactly one target. In a team project that is the main module, which takes
    // no lock, or a node the user holds.
    if (IsRunningWorker() || MultiSelected().count() != 1)
        return false;
    const TWireAbstractNode* node = MultiSelected().first()->DataSource();
    return !IsTeamProject() || IsMainModuleNode(node) || IsMine(node);
}

bool TWireProjectTree::CanRename()
{
    if (IsRunningWorker() || MultiSelected().count() != 1 || !CurrentClickItem())
        return false;
    const TWireAbstractNode* node = CurrentClickItem()->DataSource();
    // The main module follows opposite rules: outside a team project its title cannot be changed
    // here, while in one it always passes and RenameItem asks for the title in a dialog.
    if (!IsTeamProject())
        return !IsMainModuleNode(node);
    if (IsMainModuleNode(node) || IsDemoPlayerMode())
        return true;
    // A free node has user ID 0; testing for it keeps such a node from matching a user whose own
    // ID is 0.
    return node->LockEidtorInfo().UserID != 0 && node->LockEidtorInfo().UserID == SignedInUser().NumericID();
}

// ---- new pages and folders --------------------------------------------------------------

TWirePage* TWireProjectTree::CreateNewPage(TCreatePositionType ACreatePosition, TCreateNewPageAfterOpenType AOpenType,
                                           const std::function<void(TWirePage*)>& AProc)
{
    if (!CanNewPage())
        return nullptr;
    return DoCreateNewPage(ACreatePosition, AOpenType, AProc);
}

TWirePage* TWireProjectTree::CreateNewChildPage(TCreatePositionType ACreatePosition,
                                                TCreateNewPageAfterOpenType AOpenType,
                                                const std::function<void(TWirePage*)>& AProc)
{
    if (!CanNewChildPage())
        return nullptr;
    return DoCreateNewPage(ACreatePosition, AOpenType, AProc);
}

TWirePage* TWireProjectTree::CreateNewPageAfterOpenPage(TCreateNewPageAfterOpenType AOpenType,
                                                      const std::function<void(TWirePage*)>& AProc)
{
    // When no page is open, or the open item has no parent, the current item is left alone and the
    // page is made relative to that, as in CreateNewPage.
    TWireTreeViewItem* open = OpenItem();
    // The open page is the current item: a team project asks whether its folder is the user's.
    if (open && open->ParentItem())
        SetCurrentClickItem(open);
    else
        open = nullptr;
    if (!CanNewPage())
        return nullptr;
    return DoCreateNewPage(TCreatePositionType::cpAfter, AOpenType, AProc, open);
}

TWirePage* TWireProjectTree::DoCreateNewPage(TCreatePositionType ACreatePosition,
                                             TCreateNewPageAfterOpenType AOpenType,
                                             const std::function<void(TWirePage*)>& AProc, TWireTreeViewItem* AAfter)
{
    TWireTreeViewItem* current = EnsureCurrentItem();
    TWireAbstractDocument* document = Document();
    if (!current || !document)
        return nullptr;
    TWirePage* page = nullptr;
    TWireTreeViewItem* item = nullptr;
    {
        // The status holds only for this block. It has to be over before SetIsEditStatus below,
        // because the rename editor asks whether the tree is idle.
        TProjectTreeStatusScope status(this, TProjectStatus::psNewing);
        TWireTreeViewItem* target = current;
        bool pageClicked = false;
        // A clicked page passes the new one on to its parent, which makes them siblings. A clicked
        // folder takes the page itself, and so does any item with cpEnter.
        if (ACreatePosition != TCreatePositionType::cpEnter && current->ItemType() == TItemType::ItPage
            && current->ParentItem()) {
            target = current->ParentItem();
            pageClicked = true;
        }
        SetMultiSelect(false);
        page = document->AddPage(target->DataSource(), QString());
        item = CreatePageItem(page, target, true);
        // Moves the finished item in front of the clicked page. When the new N stands last in A,
        // B, N and B was clicked, B has index 1, so N is taken out and put back at 1: A, N, B.
        // Taking N from behind B leaves B's index valid.
        if (ACreatePosition == TCreatePositionType::cpInsert && pageClicked) {
            const int index = target->indexOfChild(current);
            target->takeChild(target->indexOfChild(item));
            target->insertChild(index, item);
        } else if (ACreatePosition == TCreatePositionType::cpAfter && AAfter && AAfter->ParentItem() == target) {
            // The index of AAfter is read after the new item has been taken out, so it fits the
            // shortened list. With A, B, C, N and A open, N goes to 0 + 1: A, N, B, C.
            target->takeChild(target->indexOfChild(item));
            target->insertChild(target->indexOfChild(AAfter) + 1, item);
        }
        // The caller's function runs while the tree is still in the psNewing status, before the
        // page is selected or opened.
        if (AProc)
            AProc(page);
        target->SetExpanded(true);
    }
    // Runs after the item has reached its final place, since the moves above changed the order of
    // the items only.
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    if (AOpenType == TCreateNewPageAfterOpenType::cnpOpenNewPage) {
        SetMultiSelect(false);
        SetSelected(item);
        // The canvas shows the new page, so the tree must name it as the open one too:
        // saving writes the canvas into the page the tree calls open.
        SetOpenItem(item);
        item->SetIsEditStatus(true);
    }
    return page;
}

TWireModule* TWireProjectTree::CreateNewModule(TCreatePositionType ACreatePosition)
{
    if (!CanNewModule())
        return nullptr;
    return DoCreateNewModule(ACreatePosition);
}

TWireModule* TWireProjectTree::CreateNewChildModule(TCreatePositionType ACreatePosition)
{
    if (!CanNewChildModule())
        return nullptr;
    return DoCreateNewModule(ACreatePosition);
}

TWireModule* TWireProjectTree::DoCreateNewModule(TCreatePositionType ACreatePosition)
{
    TWireTreeViewItem* current = EnsureCurrentItem();
    TWireAbstractDocument* document = Document();
    if (!current || !document)
        return nullptr;
    TWireModule* module = nullptr;
    TWireTreeViewItem* item = nullptr;
    {
        TProjectTreeStatusScope status(this, TProjectStatus::psNewing);
        TWireTreeViewItem* target = nullptr;
        switch (ACreatePosition) {
        case TCreatePositionType::cpEnter: target = current; break;
        case TCreatePositionType::cpAfter:
        case TCreatePositionType::cpInsert:
            // Unlike a new page, a new folder lands beside a clicked folder and not inside it: the
            // target is the clicked item's parent. The main module and an item without a parent
            // have no level above to use, so they take it themselves.
            target = IsMainModuleNode(current->DataSource()) || !current->ParentItem() ? current : current->ParentItem();
            break;
        default: RaiseUnknownError();
        }
        module = document->AddModule(target->DataSource(), QString());
        module->SetPageStatus(TWirePageStatus::psGreen);
        // The item is made with locking on, so a new folder in a team project is shown as the
        // user's at once and its lock is asked for.
        item = CreatePageItem(module, target, true);
        target->SetExpanded(true);
        // Lays out the new row now, so that it has its place before it is selected and its editor
        // opens below.
        doItemsLayout();
        SetMultiSelect(false);
        SetSelected(item);
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    setFocus();
    // The status scope has ended above, so CanRename finds the tree idle and lets the editor open.
    item->SetIsEditStatus(true);
    return module;
}

TWirePage* TWireProjectTree::CreateSpecialNewPage()
{
    TWireTreeViewItem* current = EnsureCurrentItem();
    TWireAbstractDocument* document = Document();
    if (!current || !document)
        return nullptr;
    TProjectTreeStatusScope status(this, TProjectStatus::psNewing);
    SetMultiSelect(false);
    // The page goes below the clicked item itself, even when that is a page, and is neither
    // selected nor opened for renaming. There is no predicate in front: only a missing item or
    // document stops it.
    TWirePage* page = document->AddPage(current->DataSource(), QString());
    CreatePageItem(page, current, true);
    doItemsLayout();
    return page;
}

TWireModule* TWireProjectTree::CreateClassifyNewModule()
{
    if (!CanClassifyToNewModule())
        return nullptr;
    TWireTreeViewItem* current = CurrentClickItem();
    TWireAbstractDocument* document = Document();
    TProjectTreeStatusScope status(this, TProjectStatus::psClassifing);
    // Both lists are taken before anything moves: the items in snapshot and the nodes from
    // GetSelectedPages. The steps below deselect items and change the parents of nodes, so the
    // live selection could not be walked meanwhile.
    RefreshSelectedPages();
    CopyMultiSelectedToInternal();
    const TWireTreeViewItems snapshot = InternalMultiSelected();
    const QList<TWireAbstractNode*> nodes = GetSelectedPages();
    TWireTreeViewItem* parentItem = current->ParentItem();
    TProjectTreeWaitCursor wait;

    // What moved, so that a failure can put everything back: items with their index, and
    // nodes with their parent and index.
    TWireTreeViewItems movedItems;
    QList<int> movedIndexes;
    // Where a node stood just before it was removed. The entries are only valid when undone in
    // reverse, as each index counts the siblings left at that moment.
    struct TNodePlace {
        TWireAbstractNode* Node;
        TWireAbstractNode* Parent;
        int Index;
    };
    QList<TNodePlace> movedNodes;
    TWireModule* module = nullptr;
    TWireTreeViewItem* folderItem = nullptr;
    try {
        // CanClassifyToNewModule has made sure that there are at least two nodes and that they
        // share this parent.
        TWireAbstractNode* parentNode = nodes.first()->ParentNode();
        module = document->AddModule(parentNode, QString());
        module->SetPageStatus(TWirePageStatus::psGreen);
        // Going backwards while always inserting at 0 keeps the order: C, then B, then A gives A,
        // B, C in the folder.
        for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
            TWireAbstractNode* node = *it;
            TWireAbstractNode* oldParent = node->ParentNode();
            const auto& siblings = oldParent->AllNodeItems();
            // The index is taken while the node is still among its siblings. For A, B, C taken
            // from the back it is 2, 1, 0.
            const int oldIndex = int(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
            oldParent->RemoveNode(node, false);
            movedNodes.append({node, oldParent, oldIndex});
            module->InsertNode(0, node, true, true);
        }
        setUpdatesEnabled(false);
        // Only the folder's own lock is asked for. In a team project the moved nodes are already
        // the user's, as the predicate required.
        folderItem = CreatePageItem(module, parentItem, true);
        for (TWireTreeViewItem* item : snapshot) {
            QTreeWidgetItem* holder = item->parent();
            movedIndexes.append(item->SiblingIndex());
            movedItems.append(item);
            SetItemSelected(item, false);
            // An item must leave its old parent first, because addChild does not take over an item
            // that still has one.
            if (holder)
                holder->takeChild(holder->indexOfChild(item));
            folderItem->addChild(item);
        }
        folderItem->SetExpanded(true);
        setUpdatesEnabled(true);
        module->SetIsModified(true);
        UpdatePageItemIndex();
        UpdatePageIndexTile();
        doItemsLayout();
        SetMultiSelect(false);
        SetSelected(folderItem);
        // The rename editor asks whether the tree is idle, so the status goes back first.
        SetProjectStatus(TProjectStatus::psNormal);
        folderItem->SetIsEditStatus(true);
        return module;
    } catch (...) {
        // Updates may have been switched off when the error came, so they are switched on again
        // before the tree is put back.
        setUpdatesEnabled(true);
        // The items first leave the folder and then return to their old parent. An item that still
        // has a parent would not be inserted, and neither would one with an index past the end,
        // hence the min.
        if (parentItem) {
            for (TWireTreeViewItem* item : movedItems)
                if (QTreeWidgetItem* holder = item->parent())
                    holder->takeChild(holder->indexOfChild(item));
            for (int i = 0; i < movedItems.count(); ++i)
                parentItem->insertChild(std::min(movedIndexes.at(i), parentItem->childCount()), movedItems.at(i));
        }
        // The node tree goes back too, or the project would keep a folder the tree never shows.
        {
            TNotificationSuspension suspension(document);
            // Undoes the removals in reverse, last one first. After A, B, C were taken at 0, 1, 2
            // from the back, A returns to 0, B to 1 and C to 2.
            for (auto it = movedNodes.crbegin(); it != movedNodes.crend(); ++it) {
                // A node that was removed but did not get into the folder has no parent now and
                // needs no second removal.
                if (TWireAbstractNode* holder = it->Node->ParentNode())
                    holder->RemoveNode(it->Node, false);
                it->Parent->InsertNode(it->Index, it->Node, false, false);
            }
        }
        // Deleting a tree item deletes its children too, so the moved items had to leave the
        // folder before this. When the error came before the folder had an item, the pointer is
        // null and nothing happens.
        delete folderItem;
        if (module && module->ParentNode())
            module->ParentNode()->RemoveNode(module, true);
        // The wait cursor is taken away while the alert is open and then set again, so that the
        // number of override cursors is the same as before when the wait object ends. The error
        // stops here: the caller gets null.
        QApplication::restoreOverrideCursor();
        TAlert::Ok(MessageTexts[msgProjectClassifyNewModuleError]);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    return nullptr;
}

// ---- hiding, status colours, history ------------------------------------------------------

void TWireProjectTree::ShowNode(bool AIsShow)
{
    if (!CanShowNode())
        return;
    // Works on a copy of the selection, which the changes below do not disturb.
    CopyMultiSelectedToInternal();
    for (TWireTreeViewItem* item : InternalMultiSelected()) {
        TWireAbstractNode* node = item->DataSource();
        // Nodes already in the wanted state are skipped, so they are not marked as modified for
        // nothing.
        if (node->IsShowNode() == AIsShow)
            continue;
        node->SetIsShowNode(AIsShow);
        item->ChangeItemShowInfo();
        node->SetIsModified(true);
    }
}

void TWireProjectTree::ChangePageStatus(TWirePageStatus AStatus)
{
    if (!CanChangePageStatus())
        return;
    // GetSelectedPages returns the list that this call brings up to date, so the order of the two
    // matters.
    RefreshSelectedPages();
    for (TWireAbstractNode* node : GetSelectedPages()) {
        node->SetPageStatus(AStatus);
        // The node keeps its new status even when the tree has no item for it; there is then just
        // nothing to repaint.
        if (TWireTreeViewItem* item = FindTreeViewItem(node))
            item->ChangeItemStatus();
    }
}

void TWireProjectTree::OpenNextPage()
{
    const QString id = PageNavigation().GetNextPageID();
    TWireAbstractNode* open = GetCurrentOpenPage();
    TWireAbstractDocument* document = Document();
    // Nothing is opened when the history has no next page or already points at the open one.
    if (id.isEmpty() || !document || (open && open->ID() == id))
        return;
    if (auto* page = dynamic_cast<TWirePage*>(document->MainModule()->FindNodeByID(id)))
        OpenPage(page);
}

void TWireProjectTree::OpenPreviousPage()
{
    const QString id = PageNavigation().GetPreviousPageID();
    TWireAbstractNode* open = GetCurrentOpenPage();
    TWireAbstractDocument* document = Document();
    if (id.isEmpty() || !document || (open && open->ID() == id))
        return;
    // The history holds only IDs. One that no longer leads to a node, or leads to something other
    // than a page, gives null and the step back is dropped.
    auto* page = dynamic_cast<TWirePage*>(document->MainModule()->FindNodeByID(id));
    if (!page)
        return;
    // Read before OpenPage, after which the open page is a different one.
    const QString remembered = open ? open->ID() : QString();
    OpenPage(page);
    if (!remembered.isEmpty()) {
        // Going back from B to A takes B out of the previous pages and makes it the next one, so
        // that Alt+Right leads to B again and another step back does not return to it.
        PageNavigation().RemovePreviousPage(remembered, false);
        PageNavigation().SetNextOpenPage(remembered);
    }
}

// ---- renaming -----------------------------------------------------------------------------

void TWireProjectTree::RenameItem(bool IsMacEnterRename)
{
    if (!CanRename())
        return;
    TWireTreeViewItem* current = CurrentClickItem();
    // The project's own title in a team project is asked for in a box, not in the tree.
    if (IsTeamProject() && IsMainModuleNode(current->DataSource())) {
        // Enter as the rename key does not open the dialog; only the explicit rename action does.
        if (IsMacEnterRename)
            return;
        QWidget* form = MainWindowOrNone();
        TFrm_ProjectRenameDlg dialog(form ? form : window());
        dialog.SetProjectTilte(current->DataSource()->Title());
        if (dialog.exec() == mrOk)
            RenameItemTitle(TopItem(0), dialog.GetProjectTilte());
        return;
    }
    // Editing in the row ends in the item's OnItemRename, which leads to RenameItemTitle just as
    // the dialog does.
    current->SetIsEditStatus(true);
}

void TWireProjectTree::RenameItemTitle(TWireTreeViewItem* AItem, const QString& ATitle)
{
    // CanRename is asked again because this is also the handler of the row editor, and the tree's
    // state may have changed while it was open.
    if (!AItem || !CanRename())
        return;
    TWireAbstractNode* node = AItem->DataSource();
    const QString title = ATitle.trimmed();
    // Nothing is stored in this case and CalcShowText brings back the text from the unchanged
    // node. A title of blanks alone is dropped silently, while one that is not a valid file name
    // also shows the alert.
    if (title.isEmpty() || !IsValidFileName(ATitle, false)) {
        if (!title.isEmpty())
            ShowRenameAlert(AItem, MessageTexts[msgProjectRenamePageErrorByFormat]);
        AItem->CalcShowText();
    } else if (ATitle.length() > kMaxRenameLength) {
        AItem->CalcShowText();
    } else {
        node->SetTitle(title);
        node->SetIsSpecialModified(true);
        TWireAbstractDocument* document = Document();
        // The main module's title is the project's title. In a team project it is copied into the
        // project parameters and flagged there, after SetTitle, because it is read back from the
        // node.
        if (IsMainModuleNode(node) && document && document->IsTeamProjectType()) {
            document->EnterpriseParams()->FIsProjectTitleModified = true;
            document->ProjectParam()->Title = node->Title();
        }
        // Only pages raise the rename event; folders and the main module do not.
        if (auto* page = dynamic_cast<TWirePage*>(node))
            FProjectManager->Events()->DoProjectPageChangeEvent(page, TPageChangeMode::PmRename);
        AItem->CalcShowText();
        doItemsLayout();
    }
    setFocus();
}

void TWireProjectTree::ShowRenameAlert(TWireTreeViewItem* AItem, const QString& AText)
{
    QWidget* form = window();
    // One alert at a time: the previous one is found by its object name among the window's direct
    // children and deleted before the new one takes the name.
    if (QWidget* old = form->findChild<QWidget*>(RenameAlertName, Qt::FindDirectChildrenOnly))
        delete old;
    auto* alert = new TPageRenameAlert(form);
    alert->setObjectName(RenameAlertName);
    alert->CalloutOffset = 28;
    // The text is measured before the alert is placed, since the branch for the bottom of the tree
    // needs its height.
    alert->MeasureText(AText);
    const QRect row = visualItemRect(AItem);
    // Two positions of the same row: in the window, where the alert is placed, and in the tree,
    // where the room below is measured.
    const QPoint corner = viewport()->mapTo(form, row.topLeft());
    const int yInTree = viewport()->mapTo(this, row.topLeft()).y();
    // With rows 24 high the limit is int(2.5 * 24) = 60: a row whose top is less than 60 above the
    // tree's lower edge gets the alert above it, with the callout at the bottom. Other rows get it
    // below.
    if (height() - yInTree < int(2.5 * ItemHeight())) {
        alert->CalloutPosition = TCalloutPosition::cpBottom;
        alert->move(corner.x() - 20, corner.y() - alert->height());
    } else {
        alert->move(corner.x() - 20, corner.y() + row.height());
    }
    alert->ShowAlert(AText);
}

// ---- hooks of the project manager ---------------------------------------------------------

void TWireProjectTree::UpdatePageModified(TWireAbstractNode* APageItem)
{
    // This hook and the two after it refresh the item from its node and do nothing for a node that
    // has no item.
    if (TWireTreeViewItem* item = FindTreeViewItem(APageItem))
        item->SetIsModified(APageItem->IsModified());
}

void TWireProjectTree::UpdatePageItemTitle(TWireAbstractNode* APageItem)
{
    if (TWireTreeViewItem* item = FindTreeViewItem(APageItem))
        item->CalcShowText();
}

void TWireProjectTree::UpdateItemLockInfo(TWireAbstractNode* AItem)
{
    if (TWireTreeViewItem* item = FindTreeViewItem(AItem))
        item->ChangeItemLockInfo();
}

void TWireProjectTree::BeforeSave()
{
    // Must be followed by AfterSave. Override cursors form a stack, so a missing call would leave
    // the wait cursor on and the tree in the psSaving status.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SetProjectStatus(TProjectStatus::psSaving);
    UpdatePageItemIndex();
}

void TWireProjectTree::AfterSave()
{
    QApplication::restoreOverrideCursor();
    SetProjectStatus(TProjectStatus::psNormal);
}

void TWireProjectTree::BeforeImportFragment()
{
    // Set before the early return on purpose: AfterImportFragment takes one override cursor off in
    // every case, also when there was no window to cover.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QWidget* form = MainWindowOrNone();
    if (!form)
        return;
    // A picture left from an earlier import is removed first; deleting null is harmless.
    delete FConvertProjectImage;
    FConvertProjectImage = new QLabel(form);
    // A still picture of the window is laid over it, so the tree's changes stay hidden until
    // AfterImportFragment deletes the label. The label is not shown yet, so it is not part of its
    // own picture.
    FConvertProjectImage->setPixmap(form->grab());
    FConvertProjectImage->setGeometry(form->rect());
    FConvertProjectImage->show();
    FConvertProjectImage->raise();
}

void TWireProjectTree::AfterImportFragment(TWireAbstractNode* AParentItem, const QList<TWireAbstractNode*>& ASourceList)
{
    // The cleanup sits in a destructor so that it runs on every way out: after success, on a null
    // parent, and when an error is thrown below.
    struct TFinish {
        TWireProjectTree* Tree;
        ~TFinish()
        {
            delete Tree->FConvertProjectImage;
            Tree->FConvertProjectImage = nullptr;
            QApplication::restoreOverrideCursor();
        }
    } finish{this};
    if (!AParentItem)
        return;
    TWireTreeViewItem* parentItem = FindTreeViewItem(AParentItem);
    if (!parentItem)
        RaiseUnknownError();
    DoCreateTreeItemBySourceList(parentItem, ASourceList, true);
    UpdatePageIndexTile();
}

void TWireProjectTree::DoCreateTreeItemBySourceList(TWireTreeViewItem* AParentItem,
                                                    const QList<TWireAbstractNode*>& ANodes, bool AIsOpen)
{
    // All nodes are checked before the first item is made, so a wrong parent raises the error
    // while the tree is still unchanged.
    for (const TWireAbstractNode* node : ANodes)
        if (node->ParentNode() != AParentItem->DataSource())
            RaiseUnknownError();
    TWireTreeViewItems collected;
    TWireTreeViewItems tops;
    try {
        // The callback gathers the created items for the clean-up below, while tops keeps only
        // those for the given nodes.
        for (TWireAbstractNode* node : ANodes)
            tops.append(CreatePageItem(node, AParentItem, -1,
                                       [&collected](TWireTreeViewItem* AItem) { collected.append(AItem); }, true, false));
    } catch (...) {
        setUpdatesEnabled(false);
        // Only items whose parent was not created here are deleted, because each takes its
        // children with it. For a folder with two new pages that is the folder alone. The error
        // then goes on to the caller.
        for (auto it = collected.crbegin(); it != collected.crend(); ++it)
            if (!(*it)->parent() || !collected.contains(static_cast<TWireTreeViewItem*>((*it)->parent())))
                delete *it;
        setUpdatesEnabled(true);
        throw;
    }
    AParentItem->SetExpanded(true);
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    SetMultiSelect(false);
    SelectItems(tops);
    if (AIsOpen) {
        // The first page found in order becomes the open one: with an empty folder, a folder
        // holding P, and page Q, that is P. Without any page the open item is set to null.
        TWireTreeViewItem* open = nullptr;
        for (TWireTreeViewItem* top : tops) {
            TWireAbstractNode* node = top->DataSource();
            TWireAbstractNode* page = node->IsPage() ? node : node->GetFirstNode(TNodeDataType::ndtPageData);
            if (page) {
                open = FindTreeViewItem(page);
                break;
            }
        }
        SetOpenItem(open);
    }
    // The clicked item follows the new selection, so that the predicates do not judge by the item
    // clicked before.
    SetCurrentClickItem(Selected());
    doItemsLayout();
    setFocus();
}

bool TWireProjectTree::IsSavePropAlert() const
{
    const TWireAbstractDocument* document = Document();
    if (!document)
        return false;
    // The limit depends on the platform: a project of 75 pages gives true for web and blank
    // projects, which start at 60, and false for the others, which start at 100.
    const int pages = document->GetAllPageCount();
    const TWirePlatform platform = document->ProjectParam()->Params.WirePlatform;
    if (platform == TWirePlatform::WtWeb || platform == TWirePlatform::WtBlank)
        return pages >= 60;
    return pages >= 100;
}

#include "moc_UWireProjectTree.cpp"
