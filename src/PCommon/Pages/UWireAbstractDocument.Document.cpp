// The project document: its roots and parameters, searches, notifications, cloning
// brackets and the record of deleted nodes.
#include <QMutexLocker>
#include <QSet>
#include <algorithm>

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireAbstractDocument.Checks.h"
#include "Tavren/USysUtils.h"

namespace {

using DocumentChecks::Check;
using DocumentChecks::RaiseUnknown;

// The stepping searches GetNextNode and GetPreviousNode refuse these types as a target.
bool IsRootType(TNodeDataType AType)
{
    return AType == TNodeDataType::ndtMainModuleData || AType == TNodeDataType::ndtMasterModuleData;
}

// The first (or last) node of the type in pre-order below ANode, optionally without
// entering deleted nodes.
TWireAbstractNode* FindInSubTree(const TWireAbstractNode* ANode, TNodeDataType AType, bool ALast, bool ASkipDeleted)
{
    // ANode itself is not tested. A child is tested before its own subtree, and in last mode each
    // later hit replaces the earlier one. For a page A holding a page A1, followed by a module B,
    // the first page is A and the last is A1.
    TWireAbstractNode* result = nullptr;
    const TWireNodeList children = ANode->NodeItems();
    for (TWireAbstractNode* child : children) {
        // Skipping a deleted child drops its whole subtree, including nodes not marked as deleted
        // themselves.
        if (ASkipDeleted && child->IsDeleted())
            continue;
        if (child->NodeDataType() == AType) {
            result = child;
            if (!ALast)
                return result;
        }
        if (TWireAbstractNode* inner = FindInSubTree(child, AType, ALast, ASkipDeleted)) {
            result = inner;
            if (!ALast)
                return result;
        }
    }
    return result;
}

// Another type raises an error, so a null result of the searches means that nothing was found and
// not that the question was wrong.
void CheckSearchType(TNodeDataType AType)
{
    switch (AType) {
    case TNodeDataType::ndtPageData:
    case TNodeDataType::ndtModuleData:
    case TNodeDataType::ndtMasterPageData:
    case TNodeDataType::ndtMasterModuleData:
        return;
    default:
        RaiseUnknown();
    }
}

} // namespace

// ==== finder =============================================================================

void TWireDocumentFinder::Walk(const TWireAbstractNode* ANode, const TNodeProc& AProc)
{
    // The callback sees a node before the nodes below it. It must not destroy that node, because
    // the walk goes on into it right afterwards.
    for (TWireAbstractNode* child : ANode->NodeItems()) {
        AProc(child);
        Walk(child, AProc);
    }
}

TWireNodeList TWireDocumentFinder::GetAllNodes(const TWireAbstractNode* ANode, bool IsIncludeDeleted,
                                               TNodeDataTypes ANodeTypes, bool IsIncludeSelf)
{
    // The deleted test looks at the single node and does not stop the walk. A page without the
    // mark below a deleted folder is still returned here, whereas GetAllVisibleNodes leaves it out
    // together with its folder.
    TWireNodeList nodes;
    const auto take = [&](TWireAbstractNode* node) {
        if (ANodeTypes.Contains(node->NodeDataType()) && (IsIncludeDeleted || !node->IsDeleted()))
            nodes.append(node);
    };
    // The list holds non-const nodes, so the start node needs the cast; it passes the same type
    // and deleted tests as the others.
    if (IsIncludeSelf)
        take(const_cast<TWireAbstractNode*>(ANode));
    Walk(ANode, take);
    return nodes;
}

TWireNodeList TWireDocumentFinder::GetAllNodesWithoutHide(const TWireAbstractNode* ANode, bool IsIncludeDeleted,
                                                          bool AIsContainParentHide, TNodeDataTypes ANodeTypes,
                                                          bool IsIncludeSelf)
{
    // The flag chooses the test: IsShowNode when it is set, IsShowNodeInTree otherwise.
    const auto shown = [AIsContainParentHide](const TWireAbstractNode* node) {
        return AIsContainParentHide ? node->IsShowNode() : node->IsShowNodeInTree();
    };
    TWireNodeList nodes;
    for (TWireAbstractNode* node : GetAllNodes(ANode, IsIncludeDeleted, ANodeTypes, IsIncludeSelf)) {
        // When the start node is not shown in the tree, nothing below it is returned, whichever
        // test applies. Only the start node itself can still pass.
        if (node != ANode && !ANode->IsShowNodeInTree())
            continue;
        if (shown(node))
            nodes.append(node);
    }
    return nodes;
}

TWireNodeList TWireDocumentFinder::GetAllPages(const TWireAbstractNode* ANode)
{
    // Deleted pages are included, and so is ANode if it is a page.
    return GetAllNodes(ANode, true, {TNodeDataType::ndtPageData}, true);
}

int TWireDocumentFinder::GetAllPageCount(const TWireAbstractNode* ANode)
{
    // Unlike GetAllPages this leaves ANode out: for a page with two pages below it the list has 3
    // entries and the count is 2. For a root module the two agree.
    return int(GetAllNodes(ANode, true, {TNodeDataType::ndtPageData}, false).size());
}

TWireNodeList TWireDocumentFinder::GetAllVisibleNodes(const TWireAbstractNode* ANode, bool IsIncludeSelf)
{
    TWireNodeList nodes;
    // A deleted start node gives an empty list even when IsIncludeSelf is set.
    if (ANode->IsDeleted())
        return nodes;
    if (IsIncludeSelf)
        nodes.append(const_cast<TWireAbstractNode*>(ANode));
    // The lambda calls itself, which needs the named std::function. A deleted child ends its
    // branch, so what lies below it is not visited.
    std::function<void(const TWireAbstractNode*)> walk = [&](const TWireAbstractNode* node) {
        for (TWireAbstractNode* child : node->NodeItems()) {
            if (child->IsDeleted())
                continue;
            nodes.append(child);
            walk(child);
        }
    };
    walk(ANode);
    return nodes;
}

int TWireDocumentFinder::GetAllVisibleNodeCount(const TWireAbstractNode* ANode, bool IsIncludeSelf,
                                                TNodeDataTypes ANodeTypes)
{
    // The types are filtered after the walk, so a page inside a folder is counted even when
    // folders are not asked for.
    const TWireNodeList nodes = GetAllVisibleNodes(ANode, IsIncludeSelf);
    return int(std::count_if(nodes.begin(), nodes.end(),
                             [&](const TWireAbstractNode* node) { return ANodeTypes.Contains(node->NodeDataType()); }));
}

TWireAbstractNode* TWireDocumentFinder::GetFirstNode(TNodeDataType ADataType, const TWireAbstractNode* ANode)
{
    CheckSearchType(ADataType);
    return FindInSubTree(ANode, ADataType, false, false);
}

TWireAbstractNode* TWireDocumentFinder::GetFirstVisibleNode(TNodeDataType ADataType, const TWireAbstractNode* ANode)
{
    CheckSearchType(ADataType);
    // FindInSubTree looks only below the start node, so the start node's own deleted mark has to
    // be tested here.
    if (ANode->IsDeleted())
        return nullptr;
    return FindInSubTree(ANode, ADataType, false, true);
}

TWireAbstractNode* TWireDocumentFinder::GetLastNode(TNodeDataType ADataType, const TWireAbstractNode* ANode)
{
    CheckSearchType(ADataType);
    return FindInSubTree(ANode, ADataType, true, false);
}

TWireAbstractNode* TWireDocumentFinder::GetNextNode(const TWireAbstractNode* ANode, TNodeDataType ADataType)
{
    Check(ANode != nullptr && !IsRootType(ADataType));
    if (TWireAbstractNode* inner = FindInSubTree(ANode, ADataType, false, false))
        return inner;
    // When nothing lies below ANode, the search looks at the siblings after it, then at those
    // after its parent, and so on up to the root. The ancestors themselves are not candidates,
    // because they come before ANode.
    for (const TWireAbstractNode* node = ANode; node->ParentNode(); node = node->ParentNode()) {
        const TWireNodeList siblings = node->ParentNode()->NodeItems();
        for (qsizetype i = siblings.indexOf(const_cast<TWireAbstractNode*>(node)) + 1; i < siblings.size(); ++i) {
            if (TWireAbstractNode* inner = FindInSubTree(siblings[i], ADataType, false, false))
                return inner;
            if (siblings[i]->NodeDataType() == ADataType)
                return siblings[i];
        }
    }
    return nullptr;
}

TWireAbstractNode* TWireDocumentFinder::GetPreviousNode(const TWireAbstractNode* ANode, TNodeDataType ADataType)
{
    Check(ANode != nullptr && !IsRootType(ADataType));
    // Walks backwards through the tree order: the last match inside an earlier sibling, then that
    // sibling, then the parent. If page P holds A and B, and A holds A1, all of them pages,
    // stepping back from B gives A1, A and P in turn.
    for (const TWireAbstractNode* node = ANode; node->ParentNode(); node = node->ParentNode()) {
        TWireAbstractNode* parent = node->ParentNode();
        const TWireNodeList siblings = parent->NodeItems();
        for (qsizetype i = siblings.indexOf(const_cast<TWireAbstractNode*>(node)) - 1; i >= 0; --i) {
            if (TWireAbstractNode* inner = FindInSubTree(siblings[i], ADataType, true, false))
                return inner;
            if (siblings[i]->NodeDataType() == ADataType)
                return siblings[i];
        }
        // The parent is tested after the earlier siblings, since it stands before all its
        // children.
        if (parent->NodeDataType() == ADataType)
            return parent;
    }
    return nullptr;
}

// ==== notification adapter ===============================================================

IDocumentNotify* TWireDocumentNotifyAdapter::Target(bool AIsForce) const
{
    // Null means that nobody is to be told: no listener is registered, or updates are suspended
    // and the call is not forced. Calls made during a suspension are dropped and not repeated
    // later.
    if (!FDocumentNotify || !(AIsForce || FDocument->CanUpdate()))
        return nullptr;
    return FDocumentNotify;
}

void TWireDocumentNotifyAdapter::NotfiyAddNode(TWireAbstractNode* ANode)
{
    if (IDocumentNotify* target = Target(false))
        target->NotfiyAddNode(ANode);
}

void TWireDocumentNotifyAdapter::NotifyRemoveNode(TWireAbstractNode* ANode, bool AIsForceNotify)
{
    // The force flag decides here whether the message goes out at all; the listener receives true
    // in either case.
    if (IDocumentNotify* target = Target(AIsForceNotify))
        target->NotifyRemoveNode(ANode, true);
}

void TWireDocumentNotifyAdapter::NotifyMoveToTrashNode(TWireAbstractNode* ANode, bool AIsForceNotify)
{
    if (IDocumentNotify* target = Target(AIsForceNotify))
        target->NotifyMoveToTrashNode(ANode, true);
}

void TWireDocumentNotifyAdapter::NotifyModifiedChange(TWireAbstractNode* ANode)
{
    if (IDocumentNotify* target = Target(false))
        target->NotifyModifiedChange(ANode);
}

void TWireDocumentNotifyAdapter::NotifyTitleChange(TWireAbstractNode* ANode)
{
    if (IDocumentNotify* target = Target(false))
        target->NotifyTitleChange(ANode);
}

void TWireDocumentNotifyAdapter::NotifyNodeLockChange(TWireAbstractNode* ANode)
{
    if (IDocumentNotify* target = Target(false))
        target->NotifyNodeLockChange(ANode);
}

void TWireDocumentNotifyAdapter::NotifyTrashChange()
{
    if (IDocumentNotify* target = Target(false))
        target->NotifyTrashChange();
}

// ==== clone hubs =========================================================================

void TWireCloneNodeHubs::BeforeClone()
{
    // Brackets may nest, and only the outermost one starts with empty lists. An inner one adds to
    // what the outer one has collected.
    if (FReferenceCount == 0) {
        FCloneNewItems.clear();
        FIdDictionary.clear();
    }
    ++FReferenceCount;
}

void TWireCloneNodeHubs::AfterClone()
{
    // A closing call without an opening one is ignored, so the count cannot fall below zero.
    if (FReferenceCount <= 0)
        return;
    // After two opening calls the first closing call returns here and the second one rewrites the
    // links, when the clones of both levels are known.
    if (--FReferenceCount > 0)
        return;
    try {
        ResetNewPageID();
    } catch (...) {
        // The lists are emptied on failure too, so they hold no nodes of the failed run, and the
        // error goes on to the caller.
        FCloneNewItems.clear();
        FIdDictionary.clear();
        throw;
    }
    FCloneNewItems.clear();
    FIdDictionary.clear();
}

void TWireCloneNodeHubs::AddNewItem(TWireAbstractNode* ANode)
{
    Check(ANode != nullptr);
    // Letting in pages and masters alone is what makes the unchecked cast in ResetNewPageID valid.
    if (ANode->IsPageOrMaster() && !FCloneNewItems.contains(ANode))
        FCloneNewItems.append(ANode);
}

// Has to wait until cloning is complete, because a link may lead to a page that was cloned after
// the page holding the link.
void TWireCloneNodeHubs::ResetNewPageID()
{
    for (TWireAbstractNode* item : std::as_const(FCloneNewItems)) {
        auto* clone = static_cast<TWireAbstractPage*>(item);
        TWireAbstractPageDocument* pageDocument = clone->AbstractPageDocument();
        if (!pageDocument)
            continue;
        pageDocument->TraversalAllLink([&](const QString& AComID, pugi::xml_node ALink) {
            const QString oldID = ReadXmlAttrStr(ALink, "targetPageID");
            // A link to a page outside the cloned set keeps its target. If A and B are cloned as
            // A2 and B2, a link from A2 to B is turned to B2, while one to C still leads to C.
            if (oldID.isEmpty() || !FIdDictionary.contains(oldID))
                return;
            const QString newID = FIdDictionary.value(oldID);
            WriteXmlAttrStr(ALink, "targetPageID", newID);
            auto* target = dynamic_cast<TWirePage*>(FDocument->FindAllPageByID(newID));
            if (!target)
                return;
            // The target page records which component on which page links to it.
            // CleanLinkPageReferenceWhenRemovePage relies on these records to find the links when
            // the target is removed.
            TWireComLinkSource* source = target->LinkSources()->CreateComLinkSource();
            source->SetComID(AComID);
            source->SetSourcePageID(clone->ID());
        });
    }
}

// ==== deleted nodes ======================================================================

TWireDeletedNodeData* TWireDeletedNodesModule::FindNodeData(const QString& AID, const TWireDeletedNodeList& AItems)
{
    // The returned pointer belongs to the list and is valid as long as the item stays in it.
    for (const auto& item : AItems)
        if (item->ID == AID)
            return item.get();
    return nullptr;
}

void TWireDeletedNodesModule::AddDeleteNodeByNode(const TWireAbstractNode* ANode)
{
    // Children are handled before the node's own test, so a synchronised page below a folder that
    // was not synchronised still gets its record.
    for (const TWireAbstractNode* child : ANode->NodeItems())
        AddDeleteNodeByNode(child);
    // A node with sync version 0 leaves no record, and a node recorded before is not added a
    // second time.
    if (ANode->SyncVersion() == 0 || FindNodeData(ANode->ID(), FPageItems))
        return;
    // The values are copied because the record has to outlast the node.
    auto data = std::make_unique<TWireDeletedNodeData>();
    data->ID = ANode->ID();
    data->Title = ANode->Title();
    data->IsFloder = ANode->IsFolder();
    data->IsDeleted = true;
    data->Author = ANode->Author();
    data->SyncVersion = ANode->SyncVersion();
    data->IsModified = true;
    data->LastEditor = ANode->LastEditor();
    data->CreatedateDate = ANode->CreateDate();
    data->ModifiedDate = ANode->ModifiedDate();
    data->NodeDataType = ANode->NodeDataType();
    FPageItems.push_back(std::move(data));
}

// ==== document ===========================================================================

TWireAbstractDocument::TWireAbstractDocument()
    : FPageParam(std::make_unique<TWirePageParam>()),
      FProjectParam(std::make_unique<TWireProjectParam>()),
      FPreviewParam(std::make_unique<TWirePreviewParam>()),
      FColorParams(std::make_unique<TWireColorParams>()),
      FEnterpriseParam(std::make_unique<TWireEnterpriseParam>())
{
    // TWirePreviewParam::Assign leaves the version alone, so this value survives when other
    // settings are copied in.
    FPreviewParam->FVersion = QStringLiteral("1.0");
    FColorParams->FVersion = QStringLiteral("1.0");
    auto set = std::make_shared<TWireDocumentPageDataManagement>();
    set->SetWorkerMode(TPageDataManagementWorkerMode::wmManualManagement);
    // The callback captures the document, so cleaning of page data must not be triggered after the
    // document is gone.
    set->RegisterCleanPageDataEvent([this](TWireAbstractPage* APage) { SavePageToDataStore(APage); });
    FPageDataManagement = std::move(set);
}

TWireAbstractDocument::~TWireAbstractDocument() = default;

// The roots do not exist before this call. IsModified copes with that, but searches such as
// FindNodeByID use the roots without a test and need them.
void TWireAbstractDocument::CreateModules()
{
    FDeletedModule = std::make_unique<TWireDeletedNodesModule>();
    FMainModule = std::make_unique<TWireMainModule>(this);
    FMasterModule = std::make_unique<TWireMainMasterModule>(this);
    FTrashModule = std::make_unique<TWireMainTrashModule>(this);
}

bool TWireAbstractDocument::IsModified() const
{
    return (MainModule() && MainModule()->IsModified()) || (MasterModule() && MasterModule()->IsModified())
        || (TrashModule() && TrashModule()->IsModified());
}

void TWireAbstractDocument::SetIsModified(bool AValue)
{
    if (MainModule())
        MainModule()->SetIsModified(AValue);
}

// Suspensions are counted, so nested ones end with the last matching restart.
void TWireAbstractDocument::SuspendNotification() { ++FRefUpdateCount; }

void TWireAbstractDocument::RestartNotification()
{
    // A surplus restart is ignored. A negative count would otherwise cancel out the next
    // suspension.
    if (FRefUpdateCount >= 1)
        --FRefUpdateCount;
}

TWireDocumentNotifyAdapter* TWireAbstractDocument::Notification()
{
    // The lock keeps two threads from making two adapters on first use. It covers the creation
    // only, not what the caller does with the adapter.
    QMutexLocker locker(&FLock);
    if (!FNotifyAdapter)
        FNotifyAdapter = std::make_unique<TWireDocumentNotifyAdapter>(this);
    return FNotifyAdapter.get();
}

void TWireAbstractDocument::RegisterDocumentNotify(IDocumentNotify* ADocumentNotify)
{
    Notification()->RegisterDocumentNotify(ADocumentNotify);
}

TWireCloneNodeHubs* TWireAbstractDocument::CloneHubs()
{
    // Made on first use under the same lock as the notification adapter, so nested clone brackets
    // share one hub and its count.
    QMutexLocker locker(&FLock);
    if (!FCloneHubs)
        FCloneHubs = std::make_unique<TWireCloneNodeHubs>(this);
    return FCloneHubs.get();
}

void TWireAbstractDocument::CountNodes(int ADelta) { FNodeCount += ADelta; }

TWireAbstractNode* TWireAbstractDocument::FindNodeByID(const QString& AID) const
{
    // The main module is searched first and the masters after it; nodes in the trash module are
    // not found.
    if (TWireAbstractNode* node = MainModule()->FindNodeByID(AID))
        return node;
    return MasterModule()->FindNodeByID(AID);
}

TWirePage* TWireAbstractDocument::FindAllPageByID(const QString& AID) const
{
    TWireAbstractNode* node = MainModule()->FindNodeByID(AID);
    // A folder with this ID gives null, and the test makes the cast valid. Deleted pages are
    // returned as well, unlike in FindPageByID for team projects.
    return node && node->IsPage() ? static_cast<TWirePage*>(node) : nullptr;
}

TWirePage* TWireAbstractDocument::FindPageByID(const QString& AID) const
{
    TWirePage* page = FindAllPageByID(AID);
    // In a team project a page counts as absent when it or one of its parents is deleted. In other
    // projects it is still returned, so callers there have to look at the mark themselves.
    if (page && IsTeamProjectType() && (page->IsDeleted() || page->IsParentDeleted()))
        return nullptr;
    return page;
}

TWireMasterPage* TWireAbstractDocument::FindMasterByID(const QString& AID) const
{
    TWireAbstractNode* node = MasterModule()->FindNodeByID(AID);
    // The kind is tested first, so a master folder or an unknown ID gives null and the cast at the
    // end is valid. The rule for deleted nodes is the one of FindPageByID.
    if (!node || !node->IsMaster())
        return nullptr;
    if (IsTeamProjectType() && (node->IsDeleted() || node->IsParentDeleted()))
        return nullptr;
    return static_cast<TWireMasterPage*>(node);
}

TWireNodeList TWireAbstractDocument::GetAllNodes(TNodeDataTypes ANodeTypes) const
{
    // Deleted nodes and the main module itself are left out.
    return TWireDocumentFinder::GetAllNodes(MainModule(), false, ANodeTypes, false);
}

QList<TWirePage*> TWireAbstractDocument::GetAllPages() const
{
    QList<TWirePage*> pages;
    // Deleted pages of the main module are part of the result; callers who want none of them have
    // to filter.
    for (TWireAbstractNode* node : TWireDocumentFinder::GetAllPages(MainModule()))
        pages.append(static_cast<TWirePage*>(node));
    return pages;
}

int TWireAbstractDocument::GetAllPageCount() const { return TWireDocumentFinder::GetAllPageCount(MainModule()); }

QList<TWirePage*> TWireAbstractDocument::GetAllPagesWithoutHide(bool AIsContainParentHide) const
{
    QList<TWirePage*> pages;
    for (TWireAbstractNode* node :
         TWireDocumentFinder::GetAllNodesWithoutHide(MainModule(), false, AIsContainParentHide,
                                                     {TNodeDataType::ndtPageData}, false))
        pages.append(static_cast<TWirePage*>(node));
    return pages;
}

TWirePage* TWireAbstractDocument::GetFirstPage() const
{
    // A cast of null stays null, so a project without pages gives null. The page may be a deleted
    // one.
    return static_cast<TWirePage*>(MainModule()->GetFirstNode(TNodeDataType::ndtPageData));
}

TWirePage* TWireAbstractDocument::GetFirstVisiblePage() const
{
    return static_cast<TWirePage*>(MainModule()->GetFirstVisibleNode(TNodeDataType::ndtPageData));
}

void TWireAbstractDocument::TraverseAllNodes(const TNodeProc& AProc, TNodeDataTypes ADataTypes,
                                             bool ATraverseRecovery) const
{
    // The walks start below the roots and would not hand one out, so asking for a root type is
    // refused instead of silently finding nothing.
    Check(!ADataTypes.Contains(TNodeDataType::ndtMainModuleData)
          && !ADataTypes.Contains(TNodeDataType::ndtMasterModuleData));
    if (!AProc)
        return;
    // No types given means pages and modules; masters have to be asked for.
    if (ADataTypes.IsEmpty())
        ADataTypes = {TNodeDataType::ndtPageData, TNodeDataType::ndtModuleData};
    const auto visit = [&](TWireAbstractNode* node) {
        if (ADataTypes.Contains(node->NodeDataType()))
            AProc(node);
    };
    // Pages and modules share one walk, so they arrive mixed in tree order. Masters follow in a
    // walk of their own.
    if (ADataTypes.Contains(TNodeDataType::ndtPageData) || ADataTypes.Contains(TNodeDataType::ndtModuleData)) {
        TWireDocumentFinder::Walk(MainModule(), visit);
        // The trash is visited for pages and modules only: a search for masters alone ignores
        // ATraverseRecovery.
        if (ATraverseRecovery)
            TWireDocumentFinder::Walk(TrashModule(), visit);
    }
    if (ADataTypes.Contains(TNodeDataType::ndtMasterPageData))
        TWireDocumentFinder::Walk(MasterModule(), visit);
}

void TWireAbstractDocument::TraverseAllPages(const std::function<void(TWirePage*)>& AProc) const
{
    if (!AProc)
        return;
    // Asking for pages alone is what makes the cast in the callback valid. Pages in the trash are
    // not visited.
    TraverseAllNodes([&](TWireAbstractNode* node) { AProc(static_cast<TWirePage*>(node)); },
                     {TNodeDataType::ndtPageData}, false);
}

void TWireAbstractDocument::CheckNodeIDs() const
{
    // One set serves all three roots, so an ID used by a page and again by a master or a node in
    // the trash is refused too.
    QSet<QString> seen;
    for (const TWireAbstractNode* root :
         {static_cast<const TWireAbstractNode*>(MainModule()), static_cast<const TWireAbstractNode*>(TrashModule()),
          static_cast<const TWireAbstractNode*>(MasterModule())}) {
        // A stack of its own replaces recursion, so a very deeply nested project cannot exhaust
        // the call stack. The roots are only starting points, and their own IDs are not checked.
        std::vector<const TWireAbstractNode*> stack{root};
        while (!stack.empty()) {
            const TWireAbstractNode* node = stack.back();
            stack.pop_back();
            for (const TWireAbstractNode* child : node->AllNodeItems()) {
                if (child->ID().isEmpty())
                    throw EProjectFormatError(QStringLiteral("A project node has no ID."));
                // An ID names the node's entries in the archive ("WFX/<ID>.wfx"): one that
                // holds a separator or a control character would name another entry.
                for (const QChar c : child->ID())
                    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
                        throw EProjectFormatError(
                            QStringLiteral("The project holds the node ID \"%1\", which is no name.").arg(child->ID()));
                // A node reached a second time would fail here as well, so the walk cannot run in
                // circles.
                if (seen.contains(child->ID()))
                    throw EProjectFormatError(
                        QStringLiteral("The project holds the node ID \"%1\" twice.").arg(child->ID()));
                seen.insert(child->ID());
                stack.push_back(child);
            }
        }
    }
}

TWireAbstractNode* TWireAbstractDocument::AddNodeOfType(TWireAbstractNode* AParentNode, const QString& ATitle,
                                                        TNodeDataType AType)
{
    // The parent is needed twice: the new node is constructed with it and is entered in its list
    // further down.
    Check(AParentNode != nullptr);
    QString title = ATitle;
    TWireAbstractNode* node = nullptr;
    switch (AType) {
    case TNodeDataType::ndtPageData:
        if (title.isEmpty())
            title = MessageTexts[msgPage];
        node = new TWirePage(AParentNode, NewGuidStr());
        break;
    case TNodeDataType::ndtMasterPageData:
        // Masters are accepted directly below the master module only, not inside another node.
        Check(AParentNode == MasterModule());
        if (title.isEmpty())
            title = MessageTexts[msgMaster];
        node = new TWireMasterPage(AParentNode, NewGuidStr());
        break;
    case TNodeDataType::ndtModuleData:
        if (title.isEmpty())
            title = MessageTexts[msgModule];
        node = new TWireModule(AParentNode, NewGuidStr());
        break;
    default:
        RaiseUnknown();
    }
    try {
        node->CreateNew();
        {
            // The listener has not heard of the node yet, so the changes of title and folder mark
            // stay silent. The block ends the suspension before the node is announced.
            TNotificationSuspension suspension(this);
            node->SetTitle(title);
            if (AType == TNodeDataType::ndtModuleData)
                node->SetIsFolder(true);
        }
        AParentNode->AddNode(node, true, true);
        // Announced after the node is in its parent's list, so a listener that looks it up there
        // finds it.
        Notification()->NotfiyAddNode(node);
    } catch (...) {
        // The failure may have come after the node was added, so it is taken out of the parent
        // before it is deleted. Otherwise the list would keep a pointer to freed memory.
        AParentNode->RemoveNode(node, false);
        delete node;
        throw;
    }
    return node;
}

TWirePage* TWireAbstractDocument::AddPage(TWireAbstractNode* AParentNode, const QString& ATitle)
{
    return static_cast<TWirePage*>(AddNodeOfType(AParentNode, ATitle, TNodeDataType::ndtPageData));
}

TWireModule* TWireAbstractDocument::AddModule(TWireAbstractNode* AParentNode, const QString& ATitle)
{
    return static_cast<TWireModule*>(AddNodeOfType(AParentNode, ATitle, TNodeDataType::ndtModuleData));
}

TWireMasterPage* TWireAbstractDocument::AddMaster(const QString& ATitle)
{
    return static_cast<TWireMasterPage*>(AddNodeOfType(MasterModule(), ATitle, TNodeDataType::ndtMasterPageData));
}

void TWireAbstractDocument::RefreshMasterReferenceInPage(TWirePage* APage)
{
    Check(APage != nullptr);
    // The page's own count of each master is the truth, and the masters' records are brought in
    // line with it. With records of 2 for M1 and 1 for M2 and a page that now holds M1 three
    // times, M1 is set to 3 and M2 loses its record.
    const QMap<QString, int> references = APage->PageDocument()->GetMasterReference();
    for (auto it = references.cbegin(); it != references.cend(); ++it) {
        // In a team project a deleted master counts as missing here, so a page that still uses it
        // raises the error.
        TWireMasterPage* master = FindMasterByID(it.key());
        if (!master)
            RaiseUnknown();
        // An unchanged count is not written again.
        if (master->PageReference(APage->ID()) != it.value())
            master->AddPageReference(APage->ID(), it.value());
    }
    // The first loop sees only masters the page still uses, so records of masters it no longer
    // uses are cleared here.
    for (TWireMasterPage* master : MasterModule()->ToArray())
        if (master->HasPageReference(APage->ID()) && !references.contains(master->ID()))
            master->RemovePageReference(APage->ID());
}

void TWireAbstractDocument::RemoveMasterReferenceByRemovePageID(const QString& APageID)
{
    // Masters keep their records by page ID, so the ID is enough and the page itself need not
    // exist any more.
    for (TWireMasterPage* master : MasterModule()->ToArray())
        master->RemovePageReference(APageID);
}

void TWireAbstractDocument::CleanLinkPageReferenceWhenRemovePage(TWireAbstractPage* APage)
{
    Check(APage != nullptr);
    // The page's own list of link sources names the pages to visit, which spares a search through
    // the whole project.
    TWireComLinkSources* sources = APage->LinkSources();
    for (int i = 0; i < sources->Count(); ++i) {
        auto* source = dynamic_cast<TWireAbstractPage*>(FindNodeByID(sources->Items(i)->SourcePageID()));
        // A source page that is gone, or an ID that belongs to a folder, is skipped.
        if (!source)
            continue;
        source->AbstractPageDocument()->TraversalAllLink([&](const QString&, pugi::xml_node ALink) {
            // Links of the source page to other pages keep their target; a cleared link stays in
            // place with an empty target.
            if (ReadXmlAttrStr(ALink, "targetPageID") == APage->ID())
                WriteXmlAttrStr(ALink, "targetPageID", QString());
        });
        // Marks the source page as changed, because the links are rewritten directly in its XML.
        source->SetIsModified(true);
    }
}

void TWireAbstractDocument::AssertAllNodeModifiedEqualFalse() const
{
    RaiseUnknown();
}
