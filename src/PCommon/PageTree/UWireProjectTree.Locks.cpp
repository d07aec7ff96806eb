// Team page locks from the page tree: the lock actions, the lock icon's click, and asking
// for the locks of what the user creates.
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/PageTree/UWireProjectTreeSupport.h"

#include <QPointer>
#include <QStringList>

#include "Libs/KvComs/UPromptWindows.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UUserAccess.h"

using namespace projecttree;

namespace {

constexpr int KChildLockHintMs = 2000;

bool HasTeamSyncID(const TProjectManager* AManager) { return !TProjectHelper::SyncID(AManager).isEmpty(); }

// Local changes wait for a team sync.
bool IsTeamSyncPending(const TProjectManager* AManager)
{
    // A missing manager, document or set of team parameters counts as nothing pending, so the
    // callers need no checks of their own before asking.
    const TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    return document && document->EnterpriseParams() && document->EnterpriseParams()->FIsModified;
}

void LockToast(TWireMessageID AText, int ADuration = 0) { TToast::ShowToast(MessageTexts[AText], true, ADuration); }

// The IDs of the node's ancestors from its parent up to (not including) the main module.
QStringList LockAncestorIDs(const TWireAbstractNode* ANode)
{
    // The nearest folder comes first: a page in folder B, itself in folder A under the main
    // module, gives B, A. A null node gives an empty list.
    QStringList ids;
    for (const TWireAbstractNode* p = ANode ? ANode->ParentNode() : nullptr; p && !IsMainModuleNode(p); p = p->ParentNode())
        ids.append(p->ID());
    return ids;
}

// The descendants' IDs in post-order: for each child, the IDs below it, then its own.
void AppendPostOrderLockIDs(const TWireAbstractNode* ANode, QStringList& AIDs)
{
    // Children A (holding a1 and a2) and B give a1, a2, A, B. ANode's own ID is left out;
    // LockCreatedNodes puts it in front itself.
    for (const TWireAbstractNode* child : ANode->AllNodeItems()) {
        AppendPostOrderLockIDs(child, AIDs);
        AIDs.append(child->ID());
    }
}

} // namespace

bool TWireProjectTree::IsMyLock(const TWireAbstractNode* ANode)
{
    // A node that nobody holds carries user ID 0. Without the test for 0, a user whose numeric ID
    // is 0 would appear to hold every free node.
    const int me = SignedInUser().NumericID();
    return ANode && me != 0 && ANode->LockEidtorInfo().UserID == me;
}

// ---- predicates ----------------------------------------------------------------------------

bool TWireProjectTree::CanLockPage()
{
    if (!IsTeamProject() || !HasTeamSyncID(FProjectManager) || IsRunningWorker() || !CurrentClickItem()
        || MultiSelected().isEmpty())
        return false;
    // The clicked item answers for CanLockCurrentPage, while the whole selection is checked only
    // for holders.
    const TWireAbstractNode* current = CurrentClickItem()->DataSource();
    if (!current || IsMainModuleNode(current))
        return false;
    // One held node refuses the whole selection, even when the holder is the user. DoLockPage
    // relies on this false answer to reach its hints.
    for (const TWireAbstractNode* node : MultiSelectedDataSource())
        if (node->LockEidtorInfo().UserID != 0)
            return false;
    return current->CanLockCurrentPage();
}

bool TWireProjectTree::CanUnLockPage()
{
    if (!IsTeamProject() || !HasTeamSyncID(FProjectManager) || IsRunningWorker() || !CurrentClickItem()
        || MultiSelected().isEmpty())
        return false;
    // Only the clicked node has to be the user's. Selected nodes held by others do not block the
    // action, because UnLockPage passes over them.
    return IsMyLock(CurrentClickItem()->DataSource());
}

bool TWireProjectTree::CanUnlockAllPages()
{
    // The sync ID and pending changes are not looked at here. UnlockAllPages tests them itself and
    // answers with a toast, so the action stays available and the user learns why nothing was
    // freed.
    const TWireDocument* document = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!IsTeamProject() || !document || !document->MainModule())
        return false;
    for (const TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
        if (IsMyLock(node))
            return true;
    return false;
}

// ---- locking ---------------------------------------------------------------------------------

void TWireProjectTree::LockPage(TWireAbstractNode* ANode)
{
    if (!IsTeamProject() || !FProjectManager)
        return;
    // Locking is a chain of two requests, and each step starts in the reply to the one before:
    // first the version check, then the list of current locks, then DoLockPage. A failed step ends
    // the chain with no lock asked for.
    TProjectManager* manager = FProjectManager;
    if (!HasTeamSyncID(manager)) {
        // Never uploaded: every page is the user's own already.
        TProjectHelper::EnterpriseGetPagesLockInfo(manager);
        return;
    }
    // The node is looked up again by ID when the replies are in: it may be gone by then.
    const QString nodeID = ANode ? ANode->ID() : QString();
    // The replies can come after the tree is gone. The QPointer is null by then, and both
    // callbacks test it before they touch anything else.
    QPointer<TWireProjectTree> self(this);
    TProjectHelper::EnterpriseCheckNewVersion(manager, [self, manager, nodeID](bool AHasNewVersion,
                                                                               const TEnterpriseCallBackInfo& AInfo) {
        if (!self)
            return;
        if (AInfo.Code != 0) {
            TToast::ShowToast(AInfo.ServerMessage);
            return;
        }
        // A project that is behind the service takes no lock; the user gets the hint and the lock
        // list is not even fetched.
        if (AHasNewVersion) {
            LockToast(msgEnterpriseProjectTreeCannotLockByNewVersionHint);
            return;
        }
        TProjectHelper::EnterpriseGetPagesLockInfo(
            manager, [self, manager, nodeID](const QList<TEnterprisePageLockInfo>& ALocks,
                                             const TEnterpriseCallBackInfo& AListInfo) {
                if (!self || AListInfo.Code != 0)
                    return;
                // DoLockPage judges by the holders kept on the nodes, so the fresh list has to be
                // applied before it runs.
                TProjectHelper::ApplyPagesLockInfo(manager, ALocks);
                // The list may have said the user is a guest now: a guest takes no page.
                if (SignedInUser().IsTeamGuest)
                    return;
                // An empty ID stands for the selection and goes on as null. A node that was named
                // but has gone meanwhile ends the action here, rather than falling back to
                // whatever is selected.
                if (nodeID.isEmpty()) {
                    self->DoLockPage(nullptr);
                } else if (TWireDocument* document = manager->GetDocument()) {
                    if (TWireAbstractNode* node = document->FindNodeByID(nodeID))
                        self->DoLockPage(node);
                }
            });
    });
}

void TWireProjectTree::DoLockPage(TWireAbstractNode* ANode)
{
    // CanLockPage looks at the tree's selection and clicked item, not at ANode. That is why
    // LockOpenPage and LockImageClick select the item before they call LockPage with its node.
    if (CanLockPage()) {
        QStringList ids;
        if (!ANode) {
            CopyMultiSelectedToInternal();
            const TWireTreeViewItems snapshot = InternalMultiSelected();
            if (snapshot.isEmpty())
                return;
            // Only the first item is asked here; the loop below checks each node for a running
            // lock request.
            if (!snapshot.first()->DataSource()->CanLockCurrentPage()) {
                LockToast(msgEnterpriseProjectTreeCannotLockByLockHint);
                return;
            }
            for (const TWireTreeViewItem* item : snapshot) {
                const TWireAbstractNode* node = item->DataSource();
                // One node with a lock request already under way drops the whole action. Nothing
                // has been sent at this point, so the IDs gathered so far are simply forgotten.
                if (node->IsLockRequest())
                    return;
                // The result is added as one entry and the join below puts commas between entries.
                // Empty results are left out so that the joined list gets no blank entry.
                const QString nodeIDs = node->GetAllVisibleNoLockNodesID(true);
                if (!nodeIDs.isEmpty())
                    ids.append(nodeIDs);
            }
        } else {
            if (ANode->IsLockRequest())
                return;
            if (!ANode->CanLockCurrentPage()) {
                LockToast(msgEnterpriseProjectTreeCannotLockByLockHint);
                return;
            }
            const QString nodeIDs = ANode->GetAllVisibleNoLockNodesID(true);
            if (!nodeIDs.isEmpty())
                ids.append(nodeIDs);
        }
        if (!ids.isEmpty())
            TProjectHelper::EnterpriseLockPages(FProjectManager, ids.join(QLatin1Char(',')));
        return;
    }
    // From here on nothing is locked and only the fitting hint is chosen. A node the user already
    // holds shows none, since there is nothing to tell.
    if (!ANode) {
        LockToast(msgEnterpriseProjectTreeCannotLockByLockHint);
    } else if (ANode->LockEidtorInfo().UserID != 0) {
        if (!IsMyLock(ANode))
            LockToast(msgEnterpriseProjectTreeCannotLockByLockHint);
    } else {
        // Nobody holds the node itself: somebody holds a node below it.
        LockToast(ANode->NodeDataType() == TNodeDataType::ndtModuleData ? msgEnterpriseProjectTreeCannotLockGroupByChildLockHint
                                                                     : msgEnterpriseProjectTreeCannotLockPageByChildLockHint,
              KChildLockHintMs);
    }
}

// ---- unlocking -------------------------------------------------------------------------------

void TWireProjectTree::UnLockPage(TWireAbstractNode* ANode)
{
    if (!CanUnLockPage())
        return;
    // With local changes waiting, the locks are kept, so a page is not freed before its changes
    // have been synced.
    if (IsTeamSyncPending(FProjectManager)) {
        LockToast(msgEnterpriseProjectTreeCannotLockBySyncHint);
        return;
    }
    QStringList ids;
    const TWireAbstractNode* anchor = nullptr;
    if (ANode) {
        if (ANode->IsLockRequest())
            return;
        const QString mine = ANode->GetAllVisibleMyLockNodesID(true);
        if (!mine.isEmpty())
            ids.append(mine);
        anchor = ANode;
    } else {
        CopyMultiSelectedToInternal();
        const TWireTreeViewItems snapshot = InternalMultiSelected();
        for (const TWireTreeViewItem* item : snapshot) {
            const TWireAbstractNode* node = item->DataSource();
            if (node->IsLockRequest())
                return;
            // The clicked node being the user's was enough to get here, so the rest of the
            // selection may still hold nodes of others or free ones.
            if (IsMyLock(node)) {
                const QString mine = node->GetAllVisibleMyLockNodesID(true);
                if (!mine.isEmpty())
                    ids.append(mine);
            }
        }
        if (!snapshot.isEmpty())
            anchor = snapshot.first()->DataSource();
    }
    // The folders above go with it: a folder taken with the page is freed with it.
    if (!ids.isEmpty() && anchor)
        ids.append(LockAncestorIDs(anchor));
    if (!ids.isEmpty())
        TProjectHelper::EnterpriseUnLockPages(FProjectManager, ids.join(QLatin1Char(',')));
}

void TWireProjectTree::UnlockAllPages()
{
    if (!CanUnlockAllPages())
        return;
    if (IsTeamSyncPending(FProjectManager) || !HasTeamSyncID(FProjectManager)) {
        LockToast(msgEnterpriseProjectTreeCannotLockBySyncHint);
        return;
    }
    QStringList ids;
    // Every node is tested on its own, so unlike in UnLockPage no ancestors are added: a folder
    // goes into the list only when it is the user's and among the visible nodes.
    for (const TWireAbstractNode* node : FProjectManager->GetDocument()->MainModule()->GetAllVisibleNodes(false))
        if (IsMyLock(node))
            ids.append(node->ID());
    if (!ids.isEmpty())
        TProjectHelper::EnterpriseUnLockPages(FProjectManager, ids.join(QLatin1Char(',')));
}

// ---- the lock icon -------------------------------------------------------------------------

void TWireProjectTree::SelectLockItem(TWireTreeViewItem* AItem)
{
    // The lock predicates read both the selection and the clicked item, so both must end up on
    // AItem alone. Multi-selection is switched off first so that the old items do not stay
    // selected beside it.
    SetMultiSelect(false);
    ClearSelection();
    SetSelected(AItem);
    SetCurrentClickItem(AItem);
}

void TWireProjectTree::LockOpenPage(const QString& APageID)
{
    // Each lookup gives null when the one before it failed, so an empty or unknown page ID, or a
    // node without an item, ends at the single test below.
    TWireDocument* document = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    TWireAbstractNode* node = document && !APageID.isEmpty() ? document->FindNodeByID(APageID) : nullptr;
    TWireTreeViewItem* item = node ? FindTreeViewItem(node) : nullptr;
    if (!item || !IsTeamProject())
        return;
    // The lock goes to the page on the canvas, whatever the tree had selected.
    SelectLockItem(item);
    LockPage(node);
}

void TWireProjectTree::LockImageClick(TWireTreeViewItem* AItem)
{
    if (!AItem || !IsTeamProject())
        return;
    // Selecting comes before the guest test, so a guest's click on the icon still selects the row.
    SelectLockItem(AItem);
    if (SignedInUser().IsTeamGuest)
        return;
    if (!HasTeamSyncID(FProjectManager)) {
        LockToast(msgEnterpriseProjectTreeCannotLockBySyncHint);
        return;
    }
    // Saving may rebuild nothing in the tree, but the item is not trusted past it.
    TWireAbstractNode* node = AItem->DataSource();
    const QString nodeID = node ? node->ID() : QString();
    if (FProjectManager->CanSave())
        FProjectManager->Save();
    node = FProjectManager->GetDocument() ? FProjectManager->GetDocument()->FindNodeByID(nodeID) : nullptr;
    // Clicking the icon again while a request is under way does nothing.
    if (!node || node->IsLockRequest())
        return;
    // A lock held by someone else also goes to LockPage, which ends in the hint when the fresh
    // list still names that holder.
    if (IsMyLock(node))
        UnLockPage(node);
    else
        LockPage(node);
}

// ---- what the user creates ----------------------------------------------------------------

void TWireProjectTree::LockCreatedNodes(TWireAbstractNode* ANode, bool ABranch)
{
    // A project that was never uploaded has no locks on the service to take.
    if (!ANode || !IsTeamProject() || !HasTeamSyncID(FProjectManager))
        return;
    // The created node leads and its descendants follow in post-order: folder F with page a in
    // subfolder A, then page B, sends F, a, A, B.
    QStringList ids { ANode->ID() };
    if (ABranch)
        AppendPostOrderLockIDs(ANode, ids);
    TProjectManager* manager = FProjectManager;
    TProjectHelper::EnterpriseLockPages(manager, ids.join(QLatin1Char(',')),
                                        [manager](const QString& AIDs, const TEnterpriseCallBackInfo&) {
                                            // The reply's result is not looked at, so the request
                                            // is released after a failure as well as after a
                                            // success.
                                            TProjectHelper::FreePagesLockRequest(manager, AIDs);
                                        });
}
