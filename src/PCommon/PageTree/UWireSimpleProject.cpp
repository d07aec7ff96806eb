/*
 * Builds the items of the page tree from the project's nodes, opens pages from it and writes the
 * order the user sees back to the document. LoadProject marks the remembered page, rebuilds the
 * items through BuildChildren and NewItem, then selects and opens one page. Clicks go through
 * HandleItemClick, and DoOpenPage tells the project manager which page is now open.
 * UpdatePageItemIndex works the other way, making the nodes follow the items. The paths share
 * FProjectStatus, which can mute clicks, and the last open page list in the options, which
 * UpdateLastOpenPage fills for the next load.
 */
#include "PCommon/PageTree/UWireSimpleProject.h"

#include <QApplication>

#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"

namespace {

struct TIconResource {
    TTreeIconType Type;
    const char* Key;
};

// AddPageTreeIcons hands each key to the resource loader as it stands, so its spelling here has to
// equal that of the resource.
const TIconResource SimpleProjectIcons[] = {
    {TTreeIconType::titWhite, "tree_icon_white"},
    {TTreeIconType::titWhiteSelected, "tree_icon_white_selected"},
    {TTreeIconType::titBlue, "tree_icon_blue"},
    {TTreeIconType::titBlueSelected, "tree_icon_blue_selected"},
    {TTreeIconType::titGreen, "tree_icon_green"},
    {TTreeIconType::titGreenSelected, "tree_icon_green_selected"},
    {TTreeIconType::titRed, "tree_icon_red"},
    {TTreeIconType::titRedSelected, "tree_icon_red_selected"},
    {TTreeIconType::titYellow, "tree_icon_yellow"},
    {TTreeIconType::titYellowSelected, "tree_icon_yellow_selected"},
    {TTreeIconType::titGray, "tree_icon_gray"},
    {TTreeIconType::titGraySelected, "tree_icon_gray_selected"},
    {TTreeIconType::titFolderWhite, "tree_folder_white"},
    {TTreeIconType::titFolderWhiteOpen, "tree_folder_white_open"},
    {TTreeIconType::titFolderBlue, "tree_folder_blue"},
    {TTreeIconType::titFolderBlueOpen, "tree_folder_blue_open"},
    {TTreeIconType::titFolderGreen, "tree_folder_green"},
    {TTreeIconType::titFolderGreenOpen, "tree_folder_green_open"},
    {TTreeIconType::titFolderRed, "tree_folder_red"},
    {TTreeIconType::titFolderRedOpen, "tree_folder_red_open"},
    {TTreeIconType::titFolderYellow, "tree_folder_yellow"},
    {TTreeIconType::titFolderYellowOpen, "tree_folder_yellow_open"},
    {TTreeIconType::titFolderGray, "tree_folder_gray"},
    {TTreeIconType::titFolderGrayOpen, "tree_folder_gray_open"},
    {TTreeIconType::titMainModule, "tree_icon_main_floder"},
};

// Both flags must be clear: a node that is not deleted itself still fails when it reports a
// deleted parent. ANode must not be null.
bool IsLiveNode(const TWireAbstractNode* ANode) { return !ANode->IsDeleted() && !ANode->IsParentDeleted(); }

// Both sides of a comparison go through this, so " AB1 " and "ab1" name the same project.
QString NormalizedProjectID(const QString& AID) { return AID.trimmed().toLower(); }

// Counts the pages in the subtree, ANode included. A folder adds nothing for itself: one holding
// three pages, one of them deleted, gives 2.
int CountPages(const TWireAbstractNode* ANode)
{
    // Ends the walk for the whole branch, so pages below a deleted node are not counted even if
    // their own flag is clear.
    if (ANode->IsDeleted())
        return 0;
    int count = ANode->IsPage() ? 1 : 0;
    for (const TWireAbstractNode* child : ANode->AllNodeItems())
        count += CountPages(child);
    return count;
}

} // namespace

// The manager is kept as a plain pointer and not deleted by the tree, so it has to stay alive as
// long as the tree uses it.
TWireSimpleProjectTree::TWireSimpleProjectTree(QWidget* AOwner, TProjectManager* AManager)
    : TWireTreeView(AOwner), FProjectManager(AManager)
{
    AssertCondition(AManager != nullptr, QStringLiteral("Assertion failure (PCommon/PageTree/UWireSimpleProject)"));
    setObjectName(QStringLiteral("treeviewprojectstyle"));
    SetItemHeight(24);
    SetIsUseRepeatClickRename(false);
    SetDragFlagColor(0xFF41C7D6);
    // Chosen once, at construction: a team project gets its own colour, any other the same one as
    // the drag flag.
    SetDisableDragPromptColor(IsTeamProject() ? 0xFFFE4066 : 0xFF41C7D6);
    RegisterIcons();
}

TWireSimpleProjectTree::~TWireSimpleProjectTree() = default;

// A free function, so that trees not derived from this class can load the same icon set.
void AddPageTreeIcons(TWireTreeView* ATree)
{
    for (const TIconResource& icon : SimpleProjectIcons)
        ATree->AddIconBitmap(icon.Type, LoadBitmapFromResourceKey(QLatin1String(icon.Key)));
}

void TWireSimpleProjectTree::RegisterIcons() { AddPageTreeIcons(this); }

// Null without a manager, so callers test the result before they use it.
TWireAbstractDocument* TWireSimpleProjectTree::Document() const
{
    return FProjectManager ? FProjectManager->GetDocument() : nullptr;
}

// ---- items ------------------------------------------------------------------------------

TWireTreeViewItem* TWireSimpleProjectTree::CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent, bool AIsLock)
{
    // Makes a single item and leaves the children to the caller, as BuildChildren needs; the
    // longer overload descends by itself.
    Q_UNUSED(AIsLock);
    return NewItem(ANode, AParent, {}, false);
}

TWireTreeViewItem* TWireSimpleProjectTree::NewItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent,
                                                   const std::function<void(TWireTreeViewItem*)>& AProc,
                                                   bool AIsSkipShowText)
{
    auto* item = new TWireTreeViewItem(this);
    // The item has not been added to the tree yet, so a throw from SetDataSource has to free it
    // here.
    try {
        item->SetDataSource(ANode);
    } catch (...) {
        delete item;
        throw;
    }
    // AProc can read the data source but runs before the item is placed. The modified flag and
    // item type it might set are overwritten below.
    if (AProc)
        AProc(item);
    if (AParent)
        AParent->addChild(item);
    else
        addTopLevelItem(item);
    item->setExpanded(false);
    if (!AIsSkipShowText)
        item->CalcShowText();
    item->SetIsModified(false);
    item->SetItemType(dynamic_cast<TWireModule*>(ANode) ? TItemType::ItModule : TItemType::ItPage);
    item->ChangeItemShowInfo();
    item->ChangeItemLockInfo();
    // The call is virtual, so a derived tree handles the click by overriding LockImageClick; here
    // it does nothing.
    if (IsTeamProject())
        item->OnLockImageClick = [this](TWireTreeViewItem* AItem) { LockImageClick(AItem); };
    return item;
}

TWireTreeViewItem* TWireSimpleProjectTree::CreatePageItem(TWireAbstractNode* ANode, TWireTreeViewItem* AParent,
                                                           int AIndex,
                                                           const std::function<void(TWireTreeViewItem*)>& AProc,
                                                           bool AIsLock, bool AIsSkipShowText)
{
    TWireTreeViewItem* item = NewItem(ANode, AParent, AProc, AIsSkipShowText);
    // NewItem has already appended the item, which is what -1 asks for. Any other index moves it.
    if (AIndex != -1) {
        QTreeWidgetItem* holder = item->parent();
        if (holder) {
            // The item is taken out before the count is read, so the upper bound is the append
            // position. With three other children, index 9 becomes 3 (the end) and -5 becomes 0.
            holder->takeChild(holder->indexOfChild(item));
            holder->insertChild(std::clamp(AIndex, 0, holder->childCount()), item);
        } else {
            takeTopLevelItem(indexOfTopLevelItem(item));
            insertTopLevelItem(std::clamp(AIndex, 0, topLevelItemCount()), item);
        }
    }
    // The index and the caption skip apply to the top node only: descendants are appended in node
    // order and get their captions at once.
    for (TWireAbstractNode* child : ANode->NodeItems())
        CreatePageItem(child, item, -1, AProc, AIsLock, false);
    return item;
}

// ---- loading ----------------------------------------------------------------------------

QString TWireSimpleProjectTree::RememberedPageID(const QString& AProjectID)
{
    const QString id = NormalizedProjectID(AProjectID);
    const TLastOpenPageList* list = GetAppOption()->Project->LastOpenPages;
    for (int i = list->Count() - 1; i >= 0; --i)
        if (NormalizedProjectID(list->At(i)->ProjectID) == id)
            return list->At(i)->PageID;
    return {};
}

// The entry is stored with the ID as given, since lookups normalize both sides. With 20 other
// projects listed, the new entry makes 21 and the one at index 0 goes; a project already listed is
// replaced and nothing else is dropped.
void TWireSimpleProjectTree::RememberPage(const QString& AProjectID, const QString& APageID)
{
    TLastOpenPageList* list = GetAppOption()->Project->LastOpenPages;
    const QString id = NormalizedProjectID(AProjectID);
    // Runs backwards so that a deletion does not shift the entries still to be checked.
    for (int i = list->Count() - 1; i >= 0; --i)
        if (NormalizedProjectID(list->At(i)->ProjectID) == id)
            list->Delete(i);
    auto* entry = new TLastOpenPage();
    entry->ProjectID = AProjectID;
    entry->PageID = APageID;
    list->Add(entry);
    while (list->Count() > kMaxLastOpenPages)
        list->Delete(0);
}

void TWireSimpleProjectTree::BuildChildren(TWireTreeViewItem* AParentItem, bool AIsShowAllNode, bool AIsTeam,
                                           bool AIsUnsynced)
{
    // A copy of the list, so the loop does not depend on the node's own list staying unchanged.
    const std::vector<TWireAbstractNode*> children = AParentItem->DataSource()->AllNodeItems();
    for (TWireAbstractNode* node : children) {
        TWireTreeViewItem* item = CreatePageItem(node, AParentItem, false);
        item->SetIsShowAllNode(AIsShowAllNode);
        auto* page = dynamic_cast<TWirePage*>(node);
        const bool shown = AIsShowAllNode || node->IsShowNodeInTree();
        // Only LoadProject's mark decides here. If several pages carry it, the last one reached
        // stays selected.
        if (page && page->IsLastOpen() && (!AIsTeam || IsLiveNode(node)) && shown)
            SetSelected(item);
        if (AIsTeam && AIsUnsynced)
            node->SetLockInfoIsMine();
        node->SetTitleIndex();
        BuildChildren(item, AIsShowAllNode, AIsTeam, AIsUnsynced);
        item->SetExpanded(node->IsExpanded());
        // CreatePageItem computed the caption and lock display before the lock owner, title index
        // and expansion were set, so both are refreshed.
        item->CalcShowText();
        item->ChangeItemLockInfo();
        // Such nodes are hidden, not left out: WriteOrder compares item positions with
        // AllNodeItems, and a missing item would shift all those after it.
        if ((AIsTeam && node->IsDeleted()) || !shown) {
            item->setHidden(true);
            item->SetExpanded(false);
        }
    }
}

// Works in three stages, each raising its own error: mark the remembered page, rebuild the items,
// select and open. Without a document it returns and leaves the present items alone.
void TWireSimpleProjectTree::LoadProject(bool AIsShowAllNode)
{
    SetProjectStatus(TProjectStatus::psOpening);
    // Puts the status back on every way out, including the early return and a raised error.
    struct TRestore {
        TWireSimpleProjectTree* Tree;
        ~TRestore() { Tree->SetProjectStatus(TProjectStatus::psNormal); }
    } restore{this};

    TWireAbstractDocument* document = Document();
    if (!document)
        return;
    const bool team = IsTeamProject();
    try {
        // The mark must be set before the items are built, because BuildChildren selects by it. A
        // page that is hidden, or deleted in a team project, is passed over and the first page is
        // used instead.
        const QString pageID = RememberedPageID(FProjectManager->GetID());
        TWirePage* page = pageID.isEmpty() ? nullptr : document->FindPageByID(pageID);
        if (page && (AIsShowAllNode || page->IsShowNode()) && (!team || IsLiveNode(page)))
            page->SetIsLastOpen(true);
    } catch (...) {
        RaiseTavrenError(QStringLiteral("SetlastOpenPage Error!"));
    }

    try {
        setUpdatesEnabled(false);
        // clear() destroys the items, so the selection is dropped while they still exist.
        SetMultiSelect(false);
        ClearSelection();
        clear();
        TWireMainModule* main = document->MainModule();
        TWireTreeViewItem* mainItem = CreatePageItem(main, nullptr, false);
        mainItem->SetIsShowAllNode(AIsShowAllNode);
        const bool unsynced = team && document->EnterpriseParams()->FSyncID.isEmpty();
        BuildChildren(mainItem, AIsShowAllNode, team, unsynced);
        mainItem->SetExpanded(main->IsExpanded());
        mainItem->CalcShowText();
        setUpdatesEnabled(true);
    } catch (...) {
        setUpdatesEnabled(true);
        RaiseTavrenError(QStringLiteral("InitTreeView Error!"));
    }

    try {
        // A lambda, because the answer is needed again after the create action below, which may
        // have added a page.
        auto firstPage = [&]() -> TWirePage* { return team ? document->GetFirstVisiblePage() : document->GetFirstPage(); };
        if (!Selected())
            if (TWireTreeViewItem* item = FindTreeViewItem(firstPage()))
                SetSelected(item);
        // No page could be selected. The base ExecuteAction does nothing, so only a derived tree
        // can create one here; otherwise the root stays selected.
        if (!Selected()) {
            SetSelected(TopItem(0));
            ExecuteAction(TProjectAction::paCreateSpecialPage);
            if (TWireTreeViewItem* item = FindTreeViewItem(firstPage()))
                SetSelected(item);
        }
        if (Selected() && Selected()->ItemType() == TItemType::ItPage)
            OpenPage(dynamic_cast<TWirePage*>(Selected()->DataSource()));
    } catch (...) {
        RaiseTavrenError(QStringLiteral("SetSelectedAndOpenStatus Error!"));
    }
}

// ---- clicks and opening -----------------------------------------------------------------

void TWireSimpleProjectTree::ItemClick(TWireTreeViewItem* AItem)
{
    // ClickTypes is a bit set: the default 3 (1 | 2) accepts both kinds of click, while 2 alone
    // ignores single clicks.
    if (FClickTypes & int(TTreeClickType::tctClick))
        HandleItemClick(AItem);
}

void TWireSimpleProjectTree::ItemDoubleClick(TWireTreeViewItem* AItem)
{
    if (FClickTypes & int(TTreeClickType::tctDoubleClick))
        HandleItemClick(AItem);
}

// What opens is the selected item; AItem only goes to the callback and the signal. In user control
// mode the tree opens nothing itself and leaves that to the listeners.
void TWireSimpleProjectTree::HandleItemClick(TWireTreeViewItem* AItem)
{
    if (FProjectStatus == TProjectStatus::psSuspended)
        return;
    TWireTreeViewItem* selected = Selected();
    if (!selected || selected->ItemType() != TItemType::ItPage)
        return;
    if (!FIsUserControlClick) {
        SetOpenItem(selected);
        setFocus();
        return;
    }
    if (OnItemClick)
        OnItemClick(AItem);
    emit ItemClicked(AItem);
}

void TWireSimpleProjectTree::DoOpenPage()
{
    TWireTreeView::DoOpenPage();
    TWireTreeViewItem* item = OpenItem();
    if (!item || item->ItemType() == TItemType::ItModule)
        return;
    auto* page = dynamic_cast<TWirePage*>(item->DataSource());
    if (!page)
        return;
    bool notice = false;
    // The limit is exclusive: 200 components show no notice, 201 do.
    if (FIsAssociationManagerStatus && FProjectStatus != TProjectStatus::psSuspended
        && FProjectManager->WorkerStatus() == TWorkerStatus::psNormal && page->PageDocument()
        && page->PageDocument()->ComponentCount() > kLargePageComponents) {
        QWidget* form = MainWindowOrNone();
        TPopInfo::ShowPopInfo(form ? form : window(), MessageTexts[msgProjectOpeningPage], QString());
        notice = true;
    }
    // Takes the notice down even if the page change event throws, and only if this call put it up.
    struct TRelease {
        bool Shown;
        ~TRelease()
        {
            if (Shown)
                TPopInfo::ReleaseSelf();
        }
    } release{notice};
    if (FIsAssociationManagerStatus) {
        // The event comes first, so if it throws the page is not marked as last open.
        FProjectManager->Events()->DoProjectPageChangeEvent(page, TPageChangeMode::PmNone);
        page->SetIsLastOpen(true);
    }
    if (Selected() != item)
        SetSelected(item);
}

void TWireSimpleProjectTree::OpenPage(TWirePage* APage)
{
    TWireTreeViewItem* item = FindTreeViewItem(APage);
    if (!APage || !item)
        return;
    if (item == OpenItem() && item == Selected()) {
        // Tests only the item's top left corner; scrollToItem below brings in one that is partly
        // cut off.
        if (!viewport()->rect().contains(visualItemRect(item).topLeft())) {
            ForgetSelectedItem();
            SetSelected(item);
        }
        scrollToItem(item);
        return;
    }
    // Starts at the item itself, so a page with subpages is unfolded along with its ancestors.
    for (TWireTreeViewItem* p = item; p; p = p->ParentItem())
        if (!p->isExpanded())
            p->SetExpanded(true);
    SetMultiSelect(false);
    if (!Selected() || Selected()->DataSource() != APage)
        SetSelected(item);
    if (OpenItem() != item)
        SetOpenItem(item);
    ForgetSelectedItem();
    SetSelected(item);
}

void TWireSimpleProjectTree::OpenPage(const QString& APageID)
{
    if (TWireAbstractDocument* document = Document())
        OpenPage(document->FindPageByID(APageID));
}

void TWireSimpleProjectTree::EnsurePageVisualArea(TWirePage* APage)
{
    // Null stands for the page now open; if a folder or nothing is open, the call has no effect.
    if (!APage && OpenItem() && OpenItem()->ItemType() == TItemType::ItPage)
        APage = dynamic_cast<TWirePage*>(OpenItem()->DataSource());
    if (APage)
        OpenPage(APage);
}

// ---- selection queries ------------------------------------------------------------------

void TWireSimpleProjectTree::RefreshSelectedPages()
{
    // GetSelectedPages returns this stored list without refreshing it, so it can lag behind the
    // selection until this or one of the count methods runs.
    FSelectedPageItems = MultiSelectedDataSource();
}

int TWireSimpleProjectTree::GetSelectedPageCount()
{
    RefreshSelectedPages();
    int count = 0;
    for (const TWireAbstractNode* node : FSelectedPageItems)
        count += CountPages(node);
    return count;
}

int TWireSimpleProjectTree::GetSelectedModuleWithoutChildCount()
{
    RefreshSelectedPages();
    int count = 0;
    // Looks at the selected nodes alone, so folders nested inside a selected folder are not
    // counted.
    for (const TWireAbstractNode* node : FSelectedPageItems)
        if (dynamic_cast<const TWireModule*>(node))
            ++count;
    return count;
}

TWireAbstractNode* TWireSimpleProjectTree::GetCurrentOpenPage()
{
    TWireTreeViewItem* item = OpenItem();
    if (item && item->DataSource() && item->DataSource()->IsPage())
        return item->DataSource();
    return nullptr;
}

// ---- order, captions, status ------------------------------------------------------------

void TWireSimpleProjectTree::WriteOrder(TWireTreeViewItem* AItem)
{
    // The items are the model and the nodes follow. For nodes A, B, C and items C, A, B, the first
    // round moves C to index 0, and A and B are then already in place.
    TWireAbstractNode* node = AItem->DataSource();
    node->SetIsExpanded(AItem->isExpanded());
    node->SetTitleIndex();
    // Only nodes out of place move, so that an unchanged tree leaves every node as it was.
    for (int i = 0; i < AItem->childCount(); ++i) {
        TWireAbstractNode* child = AItem->ChildItem(i)->DataSource();
        // Fetched anew in each round, since the move below changes the list.
        const std::vector<TWireAbstractNode*>& current = node->AllNodeItems();
        if (child->ParentNode() == node && i < int(current.size()) && current[size_t(i)] == child)
            continue;
        // Removal comes first so that index i counts positions without the child, which may come
        // from this parent or another.
        if (TWireAbstractNode* oldParent = child->ParentNode())
            oldParent->RemoveNode(child, false);
        node->InsertNode(i, child, false, false);
    }
    // Descends only once this level is in order, so each child sets its title index at its final
    // position.
    for (int i = 0; i < AItem->childCount(); ++i)
        WriteOrder(AItem->ChildItem(i));
}

void TWireSimpleProjectTree::UpdatePageItemIndex()
{
    TWireTreeViewItem* root = TopItem(0);
    if (!root || !root->DataSource())
        return;
    TNotificationSuspension suspension(Document());
    WriteOrder(root);
}

// Recomputes captions only; the node order and title indices are written by UpdatePageItemIndex.
void TWireSimpleProjectTree::UpdatePageIndexTile()
{
    TWireTreeViewItem* root = TopItem(0);
    if (!root)
        return;
    TNotificationSuspension suspension(Document());
    setUpdatesEnabled(false);
    const TWireTreeViewItems items = AllItems();
    for (TWireTreeViewItem* item : items)
        if (item != root)
            item->CalcShowText();
    root->CalcShowText();
    setUpdatesEnabled(true);
    viewport()->update();
}

// Failures are logged, not raised. If writing the order fails, the page is not remembered either.
void TWireSimpleProjectTree::UpdateLastOpenPage()
{
    try {
        UpdatePageItemIndex();
        if (FProjectManager && OpenItem() && OpenItem()->DataSource())
            RememberPage(FProjectManager->GetID(), OpenItem()->DataSource()->ID());
    } catch (...) {
        TWireLogger::Submit(QStringLiteral("TWireSimpleProjectTree.UpdateLastOpenPage"),
                            ExceptionMessage(std::current_exception()));
    }
}

void TWireSimpleProjectTree::SetProjectStatus(TProjectStatus AStatus)
{
    // Read-only is final for this method: later calls, including the return to normal at the end
    // of LoadProject or a status scope, are ignored.
    if (FProjectStatus == TProjectStatus::psReadonly)
        return;
    FProjectStatus = AStatus;
}

#include "moc_UWireSimpleProject.cpp"
