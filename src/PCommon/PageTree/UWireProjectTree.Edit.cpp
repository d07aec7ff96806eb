// The page tree's commands that change its shape: cloning, deleting, the tree's own
// clipboard (copy, cut, paste), moving among siblings, and dropping dragged items.
#include <QApplication>
#include <QHash>
#include <algorithm>
#include <memory>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/FormProjectPaste.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/PageTree/UWireProjectTreeSupport.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Tavren.HandledException.h"

using namespace projecttree;

namespace {

// The wait notice of a large operation, shown for the scope or until released.
class TLargeOperationNotice {
public:
    // With AShow false nothing is shown and nothing is released later, so callers build the notice
    // unconditionally and pass the result of IsLargeOperation. The notice hangs on the active or
    // main form, or on the tree's own window when there is no such form.
    TLargeOperationNotice(QWidget* ATree, bool AShow, const QString& AText) : FShown(AShow)
    {
        if (!FShown)
            return;
        QWidget* form = GetActiveOrMainForm();
        TPopInfo::ShowPopInfo(form ? form : ATree->window(), AText, QString());
    }
    ~TLargeOperationNotice() { Release(); }
    // A copy would release the same notice a second time.
    TLargeOperationNotice(const TLargeOperationNotice&) = delete;
    TLargeOperationNotice& operator=(const TLargeOperationNotice&) = delete;
    // Clears FShown, so the notice is taken down at most once and the destructor has nothing left
    // to do after an early release. Failure paths call this before they open a message box.
    void Release()
    {
        if (FShown)
            TPopInfo::ReleaseSelf();
        FShown = false;
    }

private:
    bool FShown;
};

// A message box shown without the wait cursor of the operation that failed.
void ShowFailure(const QString& AContext, const QString& ADetail, const QString& AText)
{
    TWireLogger::Submit(AContext, ADetail);
    QApplication::restoreOverrideCursor();
    TAlert::Ok(AText);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Pages the clipboard's items stand for: the page itself and every page below it.
int PagesConcerned(const TWireTreeViewItems& AItems)
{
    int count = 0;
    for (const TWireTreeViewItem* item : AItems) {
        const TWireAbstractNode* node = item->DataSource();
        // A page counts itself, a folder doesn't; what lies below is added in both cases. A page
        // with three pages below it gives 4, a folder with the same three gives 3.
        count += (node->IsPage() ? 1 : 0) + node->GetAllNodeCount(false, true, {TNodeDataType::ndtPageData});
    }
    return count;
}

// The view forgets whether an item was expanded once it leaves the tree, so moves keep the
// expansion of the moved sub-trees themselves.
class TExpansionKeeper {
public:
    // Records the item and its whole sub-tree. A second call for the same item overwrites the
    // first state, so this has to run before the item is taken out of the tree.
    void Remember(TWireTreeViewItem* AItem)
    {
        FExpanded.insert(AItem, AItem->isExpanded());
        for (int i = 0; i < AItem->childCount(); ++i)
            Remember(AItem->ChildItem(i));
    }
    void Restore()
    {
        // The keys are plain pointers: no recorded item may be deleted before this runs. Items
        // that are in no tree at this moment are passed over, and those already in the right state
        // are left alone.
        for (auto it = FExpanded.cbegin(); it != FExpanded.cend(); ++it)
            if (it.key()->treeWidget() && it.key()->isExpanded() != it.value())
                it.key()->setExpanded(it.value());
    }

private:
    QHash<TWireTreeViewItem*, bool> FExpanded;
};

// Null for a top-level item, in which case MoveToIndex and Detach do nothing.
QTreeWidgetItem* Holder(TWireTreeViewItem* AItem) { return AItem->parent(); }

// Moves an item to another index under its own parent.
void MoveToIndex(TWireTreeViewItem* AItem, int AIndex, TExpansionKeeper& AKeeper)
{
    QTreeWidgetItem* holder = Holder(AItem);
    if (!holder)
        return;
    AKeeper.Remember(AItem);
    holder->takeChild(holder->indexOfChild(AItem));
    // The index counts among the children without the item, which is already out, so it is also
    // the place the item ends up at: in A B C D, moving B to 2 gives A C B D. An index past either
    // end is clamped.
    holder->insertChild(std::clamp(AIndex, 0, holder->childCount()), AItem);
}

// takeChild hands the item over without deleting it, so whoever detaches an item must insert it
// somewhere again.
void Detach(TWireTreeViewItem* AItem)
{
    if (QTreeWidgetItem* holder = Holder(AItem))
        holder->takeChild(holder->indexOfChild(AItem));
}

// Clones the items' nodes under AParent inside one cloning bracket, so links among the
// clones point to the clones. What was made before a failure is left in AClones.
void CloneUnder(TWireAbstractDocument* ADocument, const TWireTreeViewItems& AItems, bool ABranch, bool ALockMine,
                TWireAbstractNode* AParent, QList<TWireAbstractNode*>& AClones)
{
    // One bracket spans the whole loop. With a bracket for each item, links between two items of
    // the same selection would not be resolved together.
    TCloneBracket bracket(ADocument->CloneHubs());
    for (TWireTreeViewItem* item : AItems) {
        std::unique_ptr<TWireAbstractNode> clone(item->DataSource()->Clone(ABranch, true));
        // The exception, rather than a skipped item, makes the caller take back the clones already
        // made, so a selection is cloned as a whole or not at all.
        if (!clone)
            throw Exception(QStringLiteral("Page Item is nil"));
        if (ALockMine)
            clone->SetLockInfoIsMine();
        // The clone stays owned here until AddNode has returned. If AddNode throws, the clone is
        // destroyed and never enters AClones, so that list holds just the nodes that were added.
        AParent->AddNode(clone.get(), true, true);
        AClones.append(clone.release());
    }
}

// The clones' items (with their sub-trees) under AParentItem from AIndex on (-1 appends),
// collapsed; every item made is collected in ACreated.
TWireTreeViewItems CreateCloneItems(TWireProjectTree* ATree, const QList<TWireAbstractNode*>& AClones,
                                    TWireTreeViewItem* AParentItem, int AIndex, TWireTreeViewItems& ACreated)
{
    TWireTreeViewItems tops;
    for (TWireAbstractNode* clone : AClones) {
        // ACreated is filled by the callback while the items are being made, not from the return
        // value. If a later clone throws, the caller still knows the items that DropClones has to
        // delete.
        TWireTreeViewItem* item = ATree->CreatePageItem(
            clone, AParentItem, AIndex, [&ACreated](TWireTreeViewItem* AItem) { ACreated.append(AItem); }, true, false);
        item->setExpanded(false);
        item->CalcShowText();
        tops.append(item);
        // Keeps the clones in list order: starting at 3, two clones get 3 and 4. With -1 each one
        // is appended behind the one before, which gives the same order.
        if (AIndex >= 0)
            ++AIndex;
    }
    return tops;
}

// New items become the selection; one new page is opened.
void SelectNewItems(TWireProjectTree* ATree, const TWireTreeViewItems& ATops)
{
    ATree->SetMultiSelect(false);
    ATree->SelectItems(ATops);
    // Several new items, or a single new folder, leave the open page as it is.
    if (ATops.count() == 1 && ATops.first()->ItemType() == TItemType::ItPage)
        ATree->SetOpenItem(ATops.first());
    // CanClone and CanDelete want the clicked item to be among the selected ones, so it has to
    // follow the new selection.
    ATree->SetCurrentClickItem(ATree->Selected());
}

// Takes back a failed clone: the items made (last first) and the clones under AParent.
void DropClones(TWireTreeViewItems& ACreated, const QList<TWireAbstractNode*>& AClones, TWireAbstractNode* AParent)
{
    // Deleting a tree item deletes its children too. Going back from the last one made removes
    // children before their parent; in the other direction the list would still point to children
    // that are already gone.
    for (auto it = ACreated.crbegin(); it != ACreated.crend(); ++it)
        delete *it;
    // CloneItems reads the empty list afterwards as the sign that the cloning failed.
    ACreated.clear();
    // Nodes that are not under AParent are left out, as RemoveNode is asked of AParent itself.
    for (TWireAbstractNode* clone : AClones)
        if (clone->ParentNode() == AParent)
            AParent->RemoveNode(clone, true);
}

} // namespace

// Both numbers must be high enough together: 10 pages concerned in a project of 20, or 5 in a
// project of 40. Five pages in a project of 39 are not yet a large operation.
bool TWireProjectTree::IsLargeOperation(int AProjectPages, int APagesConcerned)
{
    return (AProjectPages > 19 && APagesConcerned > 9) || (AProjectPages > 39 && APagesConcerned > 4);
}

// ---- predicates ---------------------------------------------------------------------------

bool TWireProjectTree::IsSiblingSelection() const
{
    const TWireTreeViewItems& selected = MultiSelected();
    if (selected.isEmpty())
        return false;
    // The first item sets the parent that all others must share. One main module in the selection
    // is enough for a no, and so is an empty selection.
    TWireTreeViewItem* parent = selected.first()->ParentItem();
    for (const TWireTreeViewItem* item : selected)
        if (item->ParentItem() != parent || IsMainModuleNode(item->DataSource()))
            return false;
    return true;
}

bool TWireProjectTree::CanClone()
{
    TWireTreeViewItem* current = CurrentClickItem();
    if (IsRunningWorker() || !current || IsMainModuleNode(current->DataSource()))
        return false;
    const TWireTreeViewItems& selected = MultiSelected();
    if (!selected.contains(current))
        return false;
    // CloneItems puts all clones under one parent, behind the last selected item, so items from
    // different parents can't be cloned in one go.
    for (const TWireTreeViewItem* item : selected)
        if (item->ParentItem() != current->ParentItem())
            return false;
    if (!IsTeamProject())
        return true;
    const TWireAbstractNode* first = selected.first()->DataSource();
    if (IsMainModuleNode(first))
        return false;
    // Directly under the main module a team project asks for no lock. Deeper down, the parent has
    // to be editable and each selected node has to be the user's own.
    if (IsMainModuleNode(first->ParentNode()))
        return true;
    if (!IsParentEditable(first))
        return false;
    for (const TWireTreeViewItem* item : selected)
        if (!IsMine(item->DataSource()))
            return false;
    return true;
}

namespace {
// No folder among the items, and at least one of them with pages of its own below it.
bool IsSinglePageSelection(const TWireTreeViewItems& AItems)
{
    bool withChildren = false;
    for (const TWireTreeViewItem* item : AItems) {
        if (item->ItemType() == TItemType::ItModule)
            return false;
        withChildren = withChildren || !item->DataSource()->AllNodeItems().empty();
    }
    return withChildren;
}
} // namespace

// For a page with nothing below it, cloning the page alone and cloning its branch give the same
// result, so the single form asks for at least one item with nodes below. CanSingleCopy applies
// the same test.
bool TWireProjectTree::CanSingleClone() { return CanClone() && IsSinglePageSelection(MultiSelected()); }

bool TWireProjectTree::CanDelete()
{
    TWireTreeViewItem* current = CurrentClickItem();
    if (IsRunningWorker() || !current || !MultiSelected().contains(current))
        return false;
    // One main module in the selection blocks the deletion of the whole selection, not just of
    // that item.
    for (const TWireTreeViewItem* item : MultiSelected())
        if (IsMainModuleNode(item->DataSource()))
            return false;
    if (!IsTeamProject())
        return true;
    return IsParentEditable(MultiSelected().first()->DataSource()) && IsSelectionEditable();
}

// Copying leaves the source nodes as they are, so no lock is asked even in a team project. CanCut
// adds the lock tests, because a cut takes nodes away from their parent.
bool TWireProjectTree::CanCopy() { return !IsRunningWorker() && CurrentClickItem() && IsSiblingSelection(); }

bool TWireProjectTree::CanCopyTo() { return CanCopy() && (!IsTeamProject() || IsSelectionEditable()); }

bool TWireProjectTree::CanSingleCopy()
{
    if (IsRunningWorker() || !CurrentClickItem() || MultiSelected().isEmpty())
        return false;
    TWireTreeViewItem* parent = MultiSelected().first()->ParentItem();
    for (const TWireTreeViewItem* item : MultiSelected())
        if (item->ParentItem() != parent)
            return false;
    return IsSinglePageSelection(MultiSelected());
}

bool TWireProjectTree::CanCut()
{
    if (!CanCopy())
        return false;
    return !IsTeamProject() || (IsParentEditable(MultiSelected().first()->DataSource()) && IsSelectionEditable());
}

bool TWireProjectTree::CanPaste()
{
    try {
        TWireTreeViewItem* current = CurrentClickItem();
        TWireTreeViewItems& clipboard = ClipboardList();
        if (IsRunningWorker() || !current || clipboard.isEmpty())
            return false;
        const TWireAbstractNode* currentNode = current->DataSource();
        TWireTreeViewItem* parent = clipboard.first()->ParentItem();
        for (const TWireTreeViewItem* item : clipboard) {
            // Copy and Cut took siblings, but the items may have been moved since. DoPasetCut
            // relies on a common parent: after a failure it puts everything back under the first
            // item's parent.
            if (item->ParentItem() != parent)
                return false;
            const TWireAbstractNode* node = item->DataSource();
            // A branch may be pasted onto the very item it was copied from, but not onto an item
            // deeper inside that branch.
            if (ClipboardType() == TClipboardType::CtCopyBranch && node != currentNode
                && node->IsSelfOrAncestorOf(currentNode))
                return false;
            // Stricter than for a branch copy: the cut item itself is refused as well. DoPasetCut
            // detaches the cut items and needs the current item, or its parent, to stay in the
            // tree as the place to insert at.
            if (ClipboardType() == TClipboardType::CtCut && node->IsSelfOrAncestorOf(currentNode))
                return false;
        }
        if (!IsTeamProject() || IsMainModuleNode(currentNode))
            return true;
        // The lock asked for is that of the node which receives the items: a folder takes them in
        // itself, while for a page they go in beside it, under its parent.
        if (current->ItemType() == TItemType::ItModule)
            return IsMine(currentNode);
        return IsParentEditable(currentNode);
    } catch (...) {
        // An exception is logged and answered with a no, so callers of this predicate never see
        // it.
        LogHandledException(QStringLiteral("TWireProjectTree.CanPaste"));
        return false;
    }
}

// ---- cloning ------------------------------------------------------------------------------

void TWireProjectTree::CloneItems(bool ACloneBranch)
{
    if (!CanClone())
        return;
    TWireAbstractDocument* document = Document();
    // Declared outside the block because the decision to start renaming is made after the cloning
    // status has ended.
    TWireTreeViewItems created;
    {
        TProjectTreeStatusScope status(this, TProjectStatus::psCloning);
        TProjectTreeWaitCursor wait;
        TLargeOperationNotice notice(this, IsLargeOperation(document->GetAllPageCount(), GetSelectedPageCount()),
                                     MessageTexts[msgProjectCloningPage]);
        // The open page is asked to save before anything is cloned, since the clones are made from
        // the nodes' data.
        if (TWireTreeViewItem* open = OpenItem())
            if (auto* page = dynamic_cast<TWirePage*>(open->DataSource()))
                FProjectManager->Events()->DoProjectPageChangeEvent(page, TPageChangeMode::PmOnlySave);
        CopyMultiSelectedToInternal();
        // A copy of its own, as SelectNewItems replaces the selection before the operation is
        // over.
        const TWireTreeViewItems snapshot = InternalMultiSelected();
        TWireTreeViewItem* parentItem = snapshot.first()->ParentItem();
        TWireAbstractNode* parentNode = parentItem->DataSource();
        QList<TWireAbstractNode*> clones;
        try {
            CloneUnder(document, snapshot, ACloneBranch, true, parentNode, clones);
            // The clones go in as one block behind the last item of the snapshot: if that one
            // stands at index 4, two clones take 5 and 6.
            const TWireTreeViewItems tops =
                CreateCloneItems(this, clones, parentItem, snapshot.last()->SiblingIndex() + 1, created);
            notice.Release();
            SelectNewItems(this, tops);
        } catch (const std::exception& e) {
            // Items and nodes are taken back before the message box opens, so the user doesn't see
            // half a result behind it.
            DropClones(created, clones, parentNode);
            notice.Release();
            ShowFailure(QStringLiteral("TWireProjectTree.CloneItems"), ExceptionMessage(e),
                        MessageTexts[msgProjectCloneError]);
        }
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    setFocus();
    // Empty after a failure, since DropClones clears the list; renaming starts only when there is
    // a new item to rename.
    if (!created.isEmpty())
        RenameItem(false);
}

// Clones the open page without the pages below it and puts the clone directly behind it. False
// means that nothing was added. AProc may be empty; otherwise it gets the clone once its node and
// its item both exist, but before the page is opened.
bool TWireProjectTree::CloneCurrentPage(const std::function<void(TWirePage*)>& AProc,
                                        TCreateNewPageAfterOpenType AOpenType, const QString& ATitle)
{
    if (!CanClone())
        return false;
    TWireTreeViewItem* open = OpenItem();
    auto* page = open ? dynamic_cast<TWirePage*>(open->DataSource()) : nullptr;
    if (!page || !page->ParentNode())
        return false;
    TWireTreeViewItem* item = nullptr;
    {
        TProjectTreeStatusScope status(this, TProjectStatus::psCloning);
        FProjectManager->Events()->DoProjectPageChangeEvent(page, TPageChangeMode::PmOnlySave);
        std::unique_ptr<TWireAbstractNode> clone(page->Clone(false, true));
        if (!clone)
            return false;
        // Set before the node is added and its item made, so the new row starts out with this
        // title.
        if (!ATitle.isEmpty())
            clone->SetTitle(ATitle);
        page->ParentNode()->AddNode(clone.get(), true, true);
        // The document's node tree has the clone by now, so the pointer is let go here. The cast
        // holds because the source is a page.
        auto* cloned = static_cast<TWirePage*>(clone.release());
        item = CreatePageItem(cloned, open->ParentItem(), open->SiblingIndex() + 1, {}, true, false);
        if (AProc)
            AProc(cloned);
        doItemsLayout();
    }
    // The clone's row follows the open page's: the project keeps that order too.
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    // With another open type the clone is just added, and the page that was open stays open.
    if (AOpenType == TCreateNewPageAfterOpenType::cnpOpenNewPage) {
        SetMultiSelect(false);
        SetSelected(item);
        SetOpenItem(item);
        item->SetIsEditStatus(true);
    }
    return true;
}

// ---- deleting -----------------------------------------------------------------------------

void TWireProjectTree::DeleteItem()
{
    if (!CanDelete())
        return;
    TAlert::YesNo(MessageTexts[msgSureWantToDeleteSingle]);
    setFocus();
    // YesNo leaves its answer in AlertModalResult; anything but yes or OK cancels. The focus goes
    // back to the tree before the test, so it returns there after a no as well.
    if (AlertModalResult != mrYes && AlertModalResult != mrOk)
        return;
    bool needsNewPage = false;
    {
        TProjectTreeWaitCursor wait;
        TProjectTreeStatusScope status(this, TProjectStatus::psDeleting);
        CopyMultiSelectedToInternal();
        const TWireTreeViewItems snapshot = InternalMultiSelected();
        // Parent and index have to be read now: the items are gone by the time OpenPageAfterDelete
        // looks for a page near the same place.
        TWireTreeViewItem* parentItem = snapshot.first()->ParentItem();
        const int firstIndex = snapshot.first()->SiblingIndex();
        for (TWireTreeViewItem* item : snapshot) {
            // The open item is let go before it is deleted, or the tree would keep pointing to it.
            if (item == OpenItem())
                SetOpenItem(nullptr);
            TWireAbstractNode* node = item->DataSource();
            if (auto* page = dynamic_cast<TWirePage*>(node)) {
                FProjectManager->Events()->DoProjectPageChangeEvent(page, TPageChangeMode::PmRemove);
                PageNavigation().RemovePage(page->ID());
            }
            // The pages below disappear together with their ancestor without being in the snapshot
            // themselves, so each gets its own removal event, and the open page may be one of
            // them.
            for (TWireAbstractNode* below : node->GetAllNodes(false, {TNodeDataType::ndtPageData})) {
                FProjectManager->Events()->DoProjectPageChangeEvent(below, TPageChangeMode::PmRemove);
                if (OpenItem() && OpenItem()->DataSource() == below)
                    SetOpenItem(nullptr);
            }
            node->MoveToTrash();
            // Deletes the child items as well. The node is no longer needed through the item at
            // this point, as MoveToTrash has already run.
            delete item;
        }
        ClearSelection();
        OpenPageAfterDelete(parentItem, firstIndex);
        if (OpenItem())
            SetSelected(OpenItem());
        else
            needsNewPage = true;
    }
    // Reached when no page could be opened. The clicked item was deleted with the selection, so
    // the top item takes its place as the position CreateNewPage starts from. This runs after the
    // deleting status has ended.
    if (needsNewPage) {
        SetCurrentClickItem(TopItem(0));
        CreateNewPage(TCreatePositionType::cpAfter, TCreateNewPageAfterOpenType::cnpOpenNewPage);
    }
    doItemsLayout();
    setFocus();
}

namespace {
// Looks at direct children only and doesn't enter folders. A null parent gives null.
TWireTreeViewItem* FirstVisiblePageChild(TWireTreeViewItem* AParent)
{
    for (int i = 0; AParent && i < AParent->childCount(); ++i) {
        TWireTreeViewItem* child = AParent->ChildItem(i);
        if (!child->isHidden() && child->ItemType() == TItemType::ItPage)
            return child;
    }
    return nullptr;
}

// Searches depth first, in display order: a folder's pages come before the folder's next sibling.
// A hidden item is passed over together with everything below it.
TWireTreeViewItem* FirstVisiblePageBelow(TWireTreeViewItem* AItem)
{
    for (int i = 0; AItem && i < AItem->childCount(); ++i) {
        TWireTreeViewItem* child = AItem->ChildItem(i);
        if (child->isHidden())
            continue;
        if (child->ItemType() == TItemType::ItPage)
            return child;
        if (TWireTreeViewItem* found = FirstVisiblePageBelow(child))
            return found;
    }
    return nullptr;
}
} // namespace

void TWireProjectTree::OpenPageAfterDelete(TWireTreeViewItem* AParentItem, int AIndex)
{
    TWireAbstractDocument* document = Document();
    if (!document)
        return;
    if (IsTeamProject()) {
        TWireTreeViewItem* found = nullptr;
        // Goes outward from the place of the deletion: first the pages directly in the old parent,
        // then those directly in its parent, and so on up. If no level has a visible page of its
        // own, the whole tree is searched from the top item.
        for (TWireTreeViewItem* holder = AParentItem; holder && !found; holder = holder->ParentItem())
            found = FirstVisiblePageChild(holder);
        if (!found)
            found = FirstVisiblePageBelow(TopItem(0));
        if (found)
            OpenPage(dynamic_cast<TWirePage*>(found->DataSource()));
        return;
    }
    // If the open page was not among the deleted ones, it stays open.
    if (OpenItem() || !AParentItem)
        return;
    TWireTreeViewItem* candidate = AParentItem;
    // After the deletion the next sibling has moved up to AIndex. From A B C, deleting B at 1
    // picks C, now at 1. Deleting C at 2 leaves two children, so B at 1 is picked. With no
    // children left the parent itself remains the candidate.
    if (AIndex < AParentItem->childCount())
        candidate = AParentItem->ChildItem(AIndex);
    else if (AIndex > 0 && AIndex - 1 < AParentItem->childCount())
        candidate = AParentItem->ChildItem(AIndex - 1);
    TWireAbstractNode* node = candidate->DataSource();
    TWireAbstractNode* page = nullptr;
    if (candidate->ItemType() == TItemType::ItPage)
        page = node;
    else if (!(page = node->GetNextNode(TNodeDataType::ndtPageData)))
        page = node->GetPreviousNode(TNodeDataType::ndtPageData);
    if (!page)
        page = document->GetFirstPage();
    // With no page in the document the cast gives null, nothing is opened, and DeleteItem goes on
    // to create a new page.
    if (auto* open = dynamic_cast<TWirePage*>(page))
        OpenPage(open);
}

// ---- the clipboard ------------------------------------------------------------------------

void TWireProjectTree::Copy(bool ACopyBranch)
{
    if (!CanCopy())
        return;
    ClearClipboard();
    CopyMultiSelectedToInternal();
    // The clipboard holds the tree items themselves, not clones. DoPasteCopy clones their nodes at
    // paste time, so edits made in between are pasted too. It also leaves the clipboard filled, so
    // a copy can be pasted more than once.
    ClipboardList() = InternalMultiSelected();
    SetClipboardType(ACopyBranch ? TClipboardType::CtCopyBranch : TClipboardType::CtCopySingle);
}

void TWireProjectTree::Cut()
{
    if (!CanCut())
        return;
    ClearClipboard();
    CopyMultiSelectedToInternal();
    ClipboardList() = InternalMultiSelected();
    // Cutting only marks the items: they stay where they are until DoPasetCut moves them.
    SetClipboardType(TClipboardType::CtCut);
}

QStringList TWireProjectTree::GetClipboardItemIds() const
{
    QStringList ids;
    for (const TWireTreeViewItem* item : ClipboardList())
        ids.append(item->DataSource()->ID());
    return ids;
}

// Copies or cuts the selection, lets the user choose a target in a dialog and pastes there as if
// that target had been clicked. The clipboard is empty afterwards, also when the dialog was
// cancelled.
void TWireProjectTree::PasteToChosenTarget(bool ACopy)
{
    if (ACopy)
        Copy(true);
    else
        Cut();
    if (ClipboardList().isEmpty())
        return;
    QString target;
    {
        TFrmProjectPaste dialog(window(), ACopy ? TClipboardType::CtCopyBranch : TClipboardType::CtCut, this);
        if (dialog.exec() == mrOk)
            target = dialog.TargetNodeID();
    }
    TWireAbstractDocument* document = Document();
    // The dialog gives only an ID, which is turned back into a node and then into its item. A
    // cancelled dialog leaves the ID empty; then, as with an ID that isn't found, nothing is
    // pasted.
    TWireAbstractNode* node = document && !target.isEmpty() ? document->MainModule()->FindNodeByID(target) : nullptr;
    if (TWireTreeViewItem* item = node ? FindTreeViewItem(node) : nullptr) {
        // DoPasteCopy anchors on the last selected item if there is one. Without clearing the
        // selection, the copy would land beside its source instead of at the chosen target.
        // DoPasetCut looks only at the clicked item, so a cut doesn't need this.
        if (ACopy)
            ClearSelection();
        SetCurrentClickItem(item);
        Paste();
    }
    ClearClipboard();
}

void TWireProjectTree::Paste()
{
    if (!CanPaste())
        return;
    {
        TProjectTreeStatusScope status(this, TProjectStatus::psPasting);
        setUpdatesEnabled(false);
        // Turns painting on again through its destructor, also when a paste ends with an
        // exception.
        struct TUpdates {
            QWidget* Tree;
            ~TUpdates() { Tree->setUpdatesEnabled(true); }
        } updates{this};
        switch (ClipboardType()) {
        case TClipboardType::CtCopyBranch: DoPasteCopy(true); break;
        case TClipboardType::CtCopySingle: DoPasteCopy(false); break;
        case TClipboardType::CtCut: DoPasetCut(); break;
        case TClipboardType::CtNone: break;
        }
    }
    setFocus();
}

void TWireProjectTree::DoPasteCopy(bool ABranch)
{
    TWireAbstractDocument* document = Document();
    TWireTreeViewItems clipboard = ClipboardList();
    TProjectTreeWaitCursor wait;
    TLargeOperationNotice notice(this, IsLargeOperation(document->GetAllPageCount(), PagesConcerned(clipboard)),
                                 MessageTexts[msgProjectCopyingPage]);
    TWireTreeViewItem* current = CurrentClickItem();
    // The last selected item decides the place, the clicked item decides the manner. If a page was
    // clicked, the clones go in behind the anchor under its parent; an anchor at index 2 puts them
    // at 3 and on. Otherwise they are appended inside the anchor.
    TWireTreeViewItem* anchor = MultiSelected().isEmpty() ? current : MultiSelected().last();
    const bool afterAnchor = current->ItemType() == TItemType::ItPage && anchor->ParentItem();
    TWireTreeViewItem* target = afterAnchor ? anchor->ParentItem() : anchor;
    TWireAbstractNode* targetNode = target->DataSource();
    // The items were selected in any order; sorted by index, the clones come out in the order the
    // tree shows.
    SortItemsByIndex(clipboard, true);
    QList<TWireAbstractNode*> clones;
    TWireTreeViewItems created;
    try {
        CloneUnder(document, clipboard, ABranch, false, targetNode, clones);
        const TWireTreeViewItems tops =
            CreateCloneItems(this, clones, target, afterAnchor ? anchor->SiblingIndex() + 1 : -1, created);
        SelectNewItems(this, tops);
        doItemsLayout();
    } catch (const std::exception& e) {
        // Clears both the items and the nodes made so far. The clipboard is kept, so the user can
        // paste again.
        DropClones(created, clones, targetNode);
        notice.Release();
        ShowFailure(QStringLiteral("TWireProjectTree.DoPasteCopy"), ExceptionMessage(e),
                    MessageTexts[msgProjectClonePageError]);
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
}

void TWireProjectTree::DoPasetCut()
{
    TWireAbstractDocument* document = Document();
    TWireTreeViewItems clipboard = ClipboardList();
    TLargeOperationNotice notice(this, IsLargeOperation(document->GetAllPageCount(), PagesConcerned(clipboard)),
                                 MessageTexts[msgProjectMovingPage]);
    TProjectTreeWaitCursor wait;
    TWireTreeViewItem* current = CurrentClickItem();
    // A clicked page gets the items behind it, as its siblings; a clicked folder gets them at its
    // end.
    const bool afterCurrent = current->ItemType() == TItemType::ItPage && current->ParentItem();
    TWireTreeViewItem* target = afterCurrent ? current->ParentItem() : current;
    TWireTreeViewItem* sourceParent = clipboard.first()->ParentItem();
    SortItemsByIndex(clipboard, false);
    // Ascending by former index, for putting everything back.
    TWireTreeViewItems recorded;
    QList<int> recordedIndexes;
    // The list was sorted in descending order, so walking it backwards gives ascending order: 5, 2
    // is recorded as 2, 5.
    for (auto it = clipboard.crbegin(); it != clipboard.crend(); ++it) {
        recorded.append(*it);
        recordedIndexes.append((*it)->SiblingIndex());
    }
    TExpansionKeeper keeper;
    // Recorded for all items before the first one is detached, as detaching loses the state.
    for (TWireTreeViewItem* item : recorded)
        keeper.Remember(item);
    try {
        int placed = 0;
        for (TWireTreeViewItem* item : recorded) {
            Detach(item);
            if (afterCurrent) {
                // The current item's index is looked up again each time, since taking out a
                // sibling above shifts it. From A B C D with A and B cut and D clicked: without A,
                // D is at 2 and A goes to 3; without B, D is at 1 and B goes to 1 + 1 + 1 = 3,
                // giving C D A B.
                target->insertChild(target->indexOfChild(current) + 1 + placed, item);
                ++placed;
                target->DataSource()->SetIsModified(true);
                item->DataSource()->SetIsModified(true);
            } else {
                target->addChild(item);
                target->DataSource()->SetIsModified(true);
                item->DataSource()->MoveToParent(target->DataSource());
            }
        }
        if (sourceParent)
            sourceParent->DataSource()->SetIsModified(true);
        keeper.Restore();
        SetMultiSelect(false);
        SelectItems(recorded);
    } catch (const std::exception& e) {
        for (int i = 0; i < recorded.count(); ++i) {
            Detach(recorded.at(i));
            // The former index is capped at the number of children there now, as insertChild
            // ignores an index beyond the end.
            if (sourceParent)
                sourceParent->insertChild(std::min(recordedIndexes.at(i), sourceParent->childCount()), recorded.at(i));
            // Items the loop had not reached still have their old parent node, so only the others
            // are moved back.
            if (sourceParent && recorded.at(i)->DataSource()->ParentNode() != sourceParent->DataSource())
                recorded.at(i)->DataSource()->MoveToParent(sourceParent->DataSource());
        }
        keeper.Restore();
        doItemsLayout();
        notice.Release();
        ShowFailure(QStringLiteral("TWireProjectTree.DoPasetCut"), ExceptionMessage(e),
                    MessageTexts[msgProjectMovePageError]);
    }
    // A cut is used up by one paste, whether it succeeded or was taken back.
    ClearClipboard();
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    notice.Release();
    doItemsLayout();
}

// ---- moving among siblings ----------------------------------------------------------------

namespace {
// The selection sorted by index when it all hangs under the first one's parent; empty otherwise.
TWireTreeViewItems SortedSiblings(TWireTreeView* ATree)
{
    // Sorts a copy, so the tree's own selection keeps its order. Top-level items have no parent
    // and give an empty list as well, which means a non-empty result comes with a parent to move
    // in.
    TWireTreeViewItems items = ATree->MultiSelected();
    if (items.isEmpty())
        return {};
    ATree->SortItemsByIndex(items, true);
    TWireTreeViewItem* parent = items.first()->ParentItem();
    if (!parent)
        return {};
    for (const TWireTreeViewItem* item : items)
        if (item->ParentItem() != parent)
            return {};
    return items;
}

// The nearest sibling shown above (AStep -1) or below (+1) the index.
TWireTreeViewItem* VisibleSibling(TWireTreeViewItem* AParent, int AFrom, int AStep)
{
    // Starts at the neighbour and passes over hidden items: from 4 with step -1 it tries 3, 2, 1,
    // 0. Null when it runs past either end.
    for (int i = AFrom + AStep; i >= 0 && i < AParent->childCount(); i += AStep)
        if (!AParent->ChildItem(i)->isHidden())
            return AParent->ChildItem(i);
    return nullptr;
}
} // namespace

bool TWireProjectTree::CanMoveNodeUp()
{
    if (IsRunningWorker())
        return false;
    const TWireTreeViewItems items = SortedSiblings(this);
    if (items.isEmpty())
        return false;
    // Outside team projects the direct neighbour is enough, hidden or not. In a team project a
    // visible one is required, the same one MoveSelection then trades places with.
    if (!IsTeamProject())
        return items.first()->SiblingIndex() > 0;
    return IsParentEditable(items.first()->DataSource()) && IsSelectionEditable()
           && VisibleSibling(items.first()->ParentItem(), items.first()->SiblingIndex(), -1);
}

bool TWireProjectTree::CanMoveNodeDown()
{
    if (IsRunningWorker())
        return false;
    const TWireTreeViewItems items = SortedSiblings(this);
    if (items.isEmpty())
        return false;
    TWireTreeViewItem* parent = items.first()->ParentItem();
    // The mirror of moving up: what counts is the last selected item and whether something follows
    // it.
    if (!IsTeamProject())
        return items.last()->SiblingIndex() < parent->childCount() - 1;
    return IsParentEditable(items.first()->DataSource()) && IsSelectionEditable()
           && VisibleSibling(parent, items.last()->SiblingIndex(), 1);
}

void TWireProjectTree::MoveNodeUp()
{
    if (CanMoveNodeUp())
        MoveSelection(true);
}

void TWireProjectTree::MoveNodeDown()
{
    if (CanMoveNodeDown())
        MoveSelection(false);
}

// Must be called only after CanMoveNodeUp or CanMoveNodeDown said yes: the sorted list is taken to
// be non-empty and the neighbour to exist, without another test.
void TWireProjectTree::MoveSelection(bool AUp)
{
    {
        TProjectTreeStatusScope status(this, TProjectStatus::psMoving);
        CopyMultiSelectedToInternal();
        TWireTreeViewItems items = SortedSiblings(this);
        TWireTreeViewItem* parent = items.first()->ParentItem();
        QList<int> indexes;
        // In the order of the selection, not of the sorted items, because ReinsertMultiSelected
        // works with the selection.
        for (const TWireTreeViewItem* item : MultiSelected())
            indexes.append(item->SiblingIndex());
        const bool team = IsTeamProject();
        const int n = int(items.count());
        TExpansionKeeper keeper;
        try {
            // Every step counts from where the items stood before the move.
            QList<int> before;
            for (const TWireTreeViewItem* item : items)
                before.append(item->SiblingIndex());
            if (AUp) {
                TWireTreeViewItem* above =
                    team ? VisibleSibling(parent, before.first(), -1) : parent->ChildItem(before.first() - 1);
                if (team) {
                    const int k = above->SiblingIndex();
                    // The selected items become one block starting where the visible neighbour
                    // stood, and the neighbour follows it. With V at 0, a hidden H at 1 and A, B
                    // selected at 2 and 3: A goes to 0, B to 1, V to 2, giving A B V H.
                    for (int i = 0; i < n; ++i) {
                        MoveToIndex(items.at(i), k + i, keeper);
                        items.at(i)->DataSource()->SetIsModified(true);
                    }
                    MoveToIndex(above, k + n, keeper);
                } else {
                    // Each item goes one place up, then the neighbour takes the last item's old
                    // place. From P A B with A and B selected: B to 1 gives P B A, A to 0 gives A
                    // P B, P to 2 gives A B P.
                    for (int i = n - 1; i >= 0; --i) {
                        MoveToIndex(items.at(i), before.at(i) - 1, keeper);
                        items.at(i)->DataSource()->SetIsModified(true);
                    }
                    MoveToIndex(above, before.last(), keeper);
                }
            } else {
                TWireTreeViewItem* below =
                    team ? VisibleSibling(parent, before.last(), 1) : parent->ChildItem(before.last() + 1);
                const int step = team ? below->SiblingIndex() - before.first() : 1;
                // With step 1, from A B N with A and B selected: B to 2 gives A N B, A to 1 gives
                // N A B, and N is then already at 0.
                for (int i = n - 1; i >= 0; --i) {
                    MoveToIndex(items.at(i), before.at(i) + step, keeper);
                    items.at(i)->DataSource()->SetIsModified(true);
                }
                MoveToIndex(below, before.first(), keeper);
            }
            // Restored only after the last move, since MoveToIndex takes the neighbour out of the
            // tree too.
            keeper.Restore();
            doItemsLayout();
            SetMultiSelect(false);
            // Selects the snapshot taken at the start, so the same items stay selected and the
            // command can be repeated.
            SelectItems(InternalMultiSelected());
        } catch (...) {
            ReinsertMultiSelected(parent, indexes);
            keeper.Restore();
        }
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
}

// ---- dragging and dropping ----------------------------------------------------------------

bool TWireProjectTree::CanStartDrag() const
{
    const TWireTreeViewItems& snapshot = InternalMultiSelected();
    if (snapshot.isEmpty() || IsMainModuleNode(snapshot.first()->DataSource()))
        return false;
    // Up to 100 items can be dragged; 101 are refused with a message that names the limit.
    if (snapshot.count() >= 101) {
        TAlert::Ok(QString(MessageTexts[msgProjectDragCountMoreThanSizeAlert])
                       .replace(QStringLiteral("%d"), QString::number(100)));
        return false;
    }
    if (IsTeamProject()) {
        const TWireAbstractNode* parent = snapshot.first()->DataSource()->ParentNode();
        // A drag takes nodes away from their parent, so in a team project the parent's lock
        // counts, except for the main module. The two refusals show different texts to tell the
        // parent's lock from that of the items.
        if (!IsMainModuleNode(parent) && !IsMine(parent)) {
            TToast::ShowToast(MessageTexts[msgEnterpriseProjectTreeCannotMoveByParentLock]);
            return false;
        }
        if (!IsSelectionEditable()) {
            TToast::ShowToast(MessageTexts[msgEnterpriseProjectTreeCannotMoveByLock]);
            return false;
        }
    }
    return true;
}

bool TWireProjectTree::CanExpandOnDragOver(TWireTreeViewItem* AItem) const
{
    // Pages don't open under the pointer, and neither does the main module.
    return AItem && AItem->ItemType() == TItemType::ItModule && !IsMainModuleNode(AItem->DataSource());
}

bool TWireProjectTree::CanDrop()
{
    const TDragData& data = DragData();
    if (!data.ParentItem || !data.DestItem)
        return false;
    if (!IsOwnDragSource(data.DragSource)) {
        // A page from the recycle bin goes where the user may add pages.
        ITrashDisplay* trash = ProjectManager() ? ProjectManager()->TrashDisplay() : nullptr;
        if (!trash || !trash->DraggedNode(data.DragSource))
            return false;
        if (!IsTeamProject() || IsMainModuleNode(data.ParentItem->DataSource()))
            return true;
        return IsMine(data.ParentItem->DataSource());
    }
    if (DragList().isEmpty())
        return false;
    for (TWireTreeViewItem* item : DragList()) {
        // Refuses a drop on one of the dragged items themselves.
        if (item == data.DestItem)
            return false;
        // Climbs from the receiving parent to the top. Meeting a dragged item on the way means the
        // drop would go into that item's own sub-tree, which is detached during the move.
        for (TWireTreeViewItem* p = data.ParentItem; p; p = p->ParentItem())
            if (p == item)
                return false;
    }
    if (!IsTeamProject())
        return true;
    if (IsMainModuleNode(data.DestItem->DataSource()) || IsMainModuleNode(data.ParentItem->DataSource()))
        return true;
    // Entering an item asks for the lock of that item, dropping beside it for the lock of the
    // parent both will share.
    return data.DragMarker == TDragMarker::DmEnter ? IsMine(data.DestItem->DataSource())
                                                   : IsMine(data.ParentItem->DataSource());
}

void TWireProjectTree::DoDrop(const QVariant& ASource)
{
    if (IsOwnDragSource(ASource)) {
        MoveDraggedItems();
        return;
    }
    ITrashDisplay* trash = ProjectManager() ? ProjectManager()->TrashDisplay() : nullptr;
    TWireAbstractNode* node = trash ? trash->DraggedNode(ASource) : nullptr;
    // Copied, so the place of the drop stays fixed while restoring changes the tree and the
    // selection.
    const TDragData data = DragData();
    if (!node || !data.ParentItem || !data.DestItem)
        return;
    // -1 appends. A drop after an item at index 2 gives 3. Entering an expanded folder that has
    // children gives 0, the row right below it; a collapsed or empty folder gets the node at its
    // end.
    int index = -1;
    if (data.DragMarker == TDragMarker::DmAfter && data.DestItem != data.ParentItem)
        index = data.ParentItem->indexOfChild(data.DestItem) + 1;
    else if (data.DragMarker == TDragMarker::DmEnter && data.DestItem->isExpanded() && data.DestItem->childCount() > 0)
        index = 0;
    TWireAbstractNode* restored = RestoreTrashNode(node, data.ParentItem->DataSource(), index);
    if (!restored)
        return;
    // Called only once the clone is in the tree. After a failed restore the recycle bin is left
    // alone.
    trash->EnableDragAndRemoveSelectedItems();
    if (auto* page = dynamic_cast<TWirePage*>(restored))
        OpenPage(page);
}

bool TWireProjectTree::IsAcceptedDragSource(const QVariant& ASource) const
{
    // Judges the source only; whether it may be dropped at a certain place is decided by CanDrop.
    if (IsOwnDragSource(ASource))
        return true;
    ITrashDisplay* trash = ProjectManager() ? ProjectManager()->TrashDisplay() : nullptr;
    return trash && trash->DraggedNode(ASource);
}

// Restores by cloning: ANode itself is not changed, and taking it out of the bin is left to the
// caller. Returns the clone, or null when the target has no item in the tree or the cloning failed
// and was taken back.
TWireAbstractNode* TWireProjectTree::RestoreTrashNode(TWireAbstractNode* ANode, TWireAbstractNode* ATarget, int AIndex)
{
    TWireAbstractDocument* document = ProjectManager() ? ProjectManager()->GetDocument() : nullptr;
    TWireTreeViewItem* parentItem = ATarget ? FindTreeViewItem(ATarget) : nullptr;
    if (!document || !ANode || !parentItem)
        return nullptr;
    QList<TWireAbstractNode*> clones;
    TWireTreeViewItems created;
    try {
        {
            // The inner block ends the bracket once the node is cloned and added, before any item
            // is made for it, as CloneUnder does.
            TCloneBracket bracket(document->CloneHubs());
            std::unique_ptr<TWireAbstractNode> clone(ANode->Clone(true, true));
            if (!clone)
                throw Exception(QStringLiteral("Page Item is nil"));
            if (IsTeamProject())
                clone->SetLockInfoIsMine();
            ATarget->AddNode(clone.get(), true, true);
            clones.append(clone.release());
        }
        const TWireTreeViewItems tops = CreateCloneItems(this, clones, parentItem, AIndex, created);
        // Opened so that the restored item is in sight when it is selected.
        if (!parentItem->isExpanded())
            parentItem->SetExpanded(true);
        SelectNewItems(this, tops);
    } catch (const std::exception& e) {
        DropClones(created, clones, ATarget);
        ShowFailure(QStringLiteral("TWireProjectTree.RestoreTrashNode"), ExceptionMessage(e),
                    MessageTexts[msgProjectCloneError]);
        return nullptr;
    }
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    doItemsLayout();
    // Exactly one clone was made, as each failure has returned already.
    return clones.first();
}

void TWireProjectTree::MoveDraggedItems()
{
    // Works in two stages: first the items are rearranged, then MoveItemsToParent moves their
    // nodes. A failure in the first stage therefore has only items to put back.
    TWireTreeViewItems items = DragList();
    if (items.isEmpty())
        return;
    const TDragData data = DragData();
    TWireTreeViewItem* oldParent = items.first()->ParentItem();
    setUpdatesEnabled(false);
    SortItemsByIndex(items, true);
    QList<int> indexes;
    TExpansionKeeper keeper;
    for (TWireTreeViewItem* item : items) {
        // Index and expansion are recorded in sorted order before anything is detached, so each
        // index belongs to the item at the same position in the list.
        indexes.append(item->SiblingIndex());
        keeper.Remember(item);
    }
    // Read before the detaching, which can take away the destination's last child.
    const bool destExpanded = data.DestItem->isExpanded() && data.DestItem->childCount() > 0;
    try {
        // All items leave first, so the destination's index below no longer counts them. From A B
        // C D with A and B dropped after C: C is then at 0, the items go to 1 and 2, giving C A B
        // D.
        for (TWireTreeViewItem* item : items)
            Detach(item);
        TWireTreeViewItem* parent = data.ParentItem;
        if (data.DragMarker == TDragMarker::DmAfter && data.DestItem != data.ParentItem) {
            const int at = parent->indexOfChild(data.DestItem) + 1;
            for (int i = 0; i < items.count(); ++i)
                parent->insertChild(at + i, items.at(i));
        } else if (data.DragMarker == TDragMarker::DmEnter && destExpanded) {
            for (int i = 0; i < items.count(); ++i)
                parent->insertChild(i, items.at(i));
        } else {
            for (TWireTreeViewItem* item : items)
                parent->addChild(item);
        }
    } catch (...) {
        ReinsertItems(oldParent, items, indexes);
        keeper.Restore();
        setUpdatesEnabled(true);
        return;
    }
    keeper.Restore();
    // A parent that lost its last child is collapsed, so it doesn't count as expanded when it gets
    // children again.
    if (oldParent && oldParent->childCount() == 0)
        oldParent->setExpanded(false);
    setUpdatesEnabled(true);
    MoveItemsToParent(items, data.ParentItem);
    SetMultiSelect(false);
    SelectItems(items);
    doItemsLayout();
}

void TWireProjectTree::MoveItemsToParent(const TWireTreeViewItems& AItems, TWireTreeViewItem* AParent)
{
    // The items already hang in their new place; here the nodes follow, and only then are the page
    // indexes renewed.
    for (TWireTreeViewItem* item : AItems)
        item->DataSource()->MoveToParent(AParent->DataSource());
    UpdatePageItemIndex();
    UpdatePageIndexTile();
    if (TWireTreeViewItem* root = TopItem(0))
        root->CalcShowText();
    // After a drag the clipboard's items may no longer share one parent, which CanPaste requires,
    // so an earlier copy or cut ends with the drop.
    ClearClipboard();
}
