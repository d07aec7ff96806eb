#pragma once
// The open project in memory: a tree of nodes (pages, folders, masters) under three roots
// (page tree, masters, trash) that the project document reaches, with the document's
// searches, notifications, cloning brackets and team records. Plain Qt Core data: no
// widget and no scene, so it can be built and walked on any thread that owns it.
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "PCommon/Access/UEnterpriseTypes.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireDocumentImages.h"
#include "PCommon/Pages/UWireDocumentPageData.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Types.h"


// A set of node types, one bit per TNodeDataType value.
class TNodeDataTypes {
public:
    constexpr TNodeDataTypes() = default;
    constexpr TNodeDataTypes(std::initializer_list<TNodeDataType> ATypes)
    {
        for (TNodeDataType type : ATypes)
            FBits |= 1u << unsigned(type);
    }
    constexpr bool Contains(TNodeDataType AType) const { return (FBits >> unsigned(AType)) & 1u; }
    constexpr bool IsEmpty() const { return FBits == 0; }
    constexpr unsigned Bits() const { return FBits; }

private:
    unsigned FBits = 0;
};

// Project data that breaks the rules of the tree (empty or repeated IDs, unknown kinds or
// statuses, folders inside themselves, more nodes or levels than a project may hold) or
// that is no well-formed XML. Its text is a detail for the log: the user is told that the
// file format is invalid.
class EProjectFormatError : public Exception {
public:
    using Exception::Exception;
};

// Bounds of what a project may hold; beyond them the data is taken as damaged.
inline constexpr int MaxProjectNodeCount = 50000;
inline constexpr int MaxProjectNodeDepth = 200;

// A node's random code, and the default codes of pages and masters read without one: ten
// characters of "A" to "Z", "a" to "z" and "1" to "9" (no "0"), other than AOld.
inline constexpr int NodeRandomCodeLength = 10;
QString NewNodeRandomCode(const QString& AOld = QString());

// Stored names of node kinds and statuses; an unknown name raises EProjectFormatError.
TNodeDataType NodeDataTypeFromName(const QString& AName);
TWirePageStatus PageStatusFromName(const QString& AName);

// The clock that stamps node dates; tests replace it. Null restores the system clock.
void SetNodeClock(std::function<QDateTime()> AClock);
std::function<QDateTime()> GetNodeClock();
QDateTime NodeNow();

// Whether the program runs as the player of a demo package (team checks let everything
// be edited then).
bool IsDemoPlayerMode();
void SetDemoPlayerMode(bool AValue);

class TWireAbstractDocument;
class TWireComponent;
class TWireAbstractPage;
class TWirePage;
class TWireMasterPage;
class TWireMainModule;
class TWireMainMasterModule;
class TWireMainTrashModule;
class TWireDeletedNodesModule;
class TWireComLinkSources;

// Sent to the observers of a node when it is freed.
class TWireNodeReleaseMessage : public TMessageBase {
public:
    explicit TWireNodeReleaseMessage(class TWireAbstractNode* ANode) : Node(ANode) {}
    class TWireAbstractNode* Node;
};

using TWireNodeList = QList<class TWireAbstractNode*>;

class TWireAbstractNode {
public:
    virtual ~TWireAbstractNode();
    TWireAbstractNode(const TWireAbstractNode&) = delete;
    TWireAbstractNode& operator=(const TWireAbstractNode&) = delete;

    // A new node of the same class under AParentNode (not yet in its list).
    virtual TWireAbstractNode* CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const = 0;

    // ---- identity and flags
    const QString& ID() const { return FID; }
    const QString& Title() const { return FTitle; }
    virtual void SetTitle(const QString& AValue);
    bool IsModified() const { return FIsModified; }
    virtual void SetIsModified(bool AValue);
    const QString& RandomCode() const { return FRandomCode; }
    void SetRandomCode(const QString& AValue) { FRandomCode = AValue; }
    bool IsSpecialModified() const { return FIsSpecialModified; }
    void SetIsSpecialModified(bool AValue) { FIsSpecialModified = AValue; }
    TNodeDataType NodeDataType() const { return FNodeDataType; }
    bool IsExpanded() const { return FIsExpanded; }
    void SetIsExpanded(bool AValue) { FIsExpanded = AValue; }
    TWirePageStatus PageStatus() const { return FPageStatus; }
    void SetPageStatus(TWirePageStatus AValue);
    const QDateTime& CreateDate() const { return FCreateDate; }
    void SetCreateDate(const QDateTime& AValue) { FCreateDate = AValue; }
    int Author() const { return FAuthor; }
    void SetAuthor(int AValue) { FAuthor = AValue; }
    bool IsDataModified() const { return FIsDataModified; }
    void SetIsDataModified(bool AValue);
    const QDateTime& ModifiedDate() const { return FModifiedDate; }
    void SetModifiedDate(const QDateTime& AValue) { FModifiedDate = AValue; }
    bool IsDeleted() const { return FIsDeleted; }
    void SetIsDeleted(bool AValue);
    bool IsFolder() const { return FIsFolder; }
    void SetIsFolder(bool AValue) { FIsFolder = AValue; }
    bool IsShowNode() const { return FIsShowNode; }
    void SetIsShowNode(bool AValue) { FIsShowNode = AValue; }
    int SyncVersion() const { return FSyncVersion; }
    void SetSyncVersion(int AValue) { FSyncVersion = AValue; }
    int LastEditor() const { return FLastEditor; }
    void SetLastEditor(int AValue) { FLastEditor = AValue; }
    bool IsLockRequest() const { return FIsLockRequest; }
    void SetIsLockRequest(bool AValue) { FIsLockRequest = AValue; }
    const QString& IndexTitle() const { return FIndexTitle; }
    // Subject for observers of this node, made on first request.
    IObservable* Observable();

    // ---- place in the tree
    TWireAbstractNode* ParentNode() const { return FParentNode; }
    virtual TWireAbstractDocument* GetDocument() const;
    virtual TWireAbstractNode* GetRootNode() const;
    virtual bool IsRootNode() const { return false; }
    int Level() const;
    // The children without filtering.
    const std::vector<TWireAbstractNode*>& AllNodeItems() const { return FNodeItems; }
    // The children; in a team project without deleted ones (none below a deleted node).
    TWireNodeList NodeItems() const;
    // The children shown in the tree (also without deleted ones in a team project).
    TWireNodeList NodeItemsWithoutHide() const;
    bool IsShowNodeInTree() const;
    bool IsParentDeleted() const;
    bool IsTrashNode() const;
    bool IsPage() const { return FNodeDataType == TNodeDataType::ndtPageData; }
    bool IsMaster() const { return FNodeDataType == TNodeDataType::ndtMasterPageData; }
    bool IsPageOrMaster() const { return IsPage() || IsMaster(); }
    // Whether ANode is this node or lies below it.
    bool IsSelfOrAncestorOf(const TWireAbstractNode* ANode) const;

    // ---- paths and titles
    // The data-store path of the node.
    virtual QString GetPath() const = 0;
    virtual QString GetTreePath(const QString& ADelimiter) const;
    QString TitleWithIndex() const;
    void SetTitleIndex();

    // ---- searches over the sub-tree
    TWireAbstractNode* FindNodeByID(const QString& AID) const;
    bool IsExistNode(const QString& AID) const { return FindNodeByID(AID) != nullptr; }
    virtual TWireNodeList GetAllNodes(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const;
    int GetAllNodeCount(bool IsIncludeSelf, bool IsIncludeDeleted, TNodeDataTypes ANodeTypes) const;
    virtual TWireNodeList GetAllNodesWithoutHide(bool IsIncludeSelf, bool IsIncludeDeleted, bool IsContainParentHide,
                                                 TNodeDataTypes ANodeTypes) const;
    TWireNodeList GetAllVisibleNodes(bool IsIncludeSelf) const;
    int GetAllVisibleNodeCount(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const;
    TWireAbstractNode* GetFirstNode(TNodeDataType ADataType) const;
    TWireAbstractNode* GetFirstVisibleNode(TNodeDataType ADataType) const;
    TWireAbstractNode* GetLastNode(TNodeDataType ADataType) const;
    TWireAbstractNode* GetPreviousNode(TNodeDataType ADataType) const;
    TWireAbstractNode* GetNextNode(TNodeDataType ADataType) const;
    TWireNodeList GetAllParentsAndChildrenNode() const;
    QString GetAllVisibleMyLockNodesID(bool IsIncludeSelf) const;
    QString GetAllVisibleNoLockNodesID(bool IsIncludeSelf) const;

    // ---- changes
    void AddNode(TWireAbstractNode* ANode, bool AutoRename, bool IsModify);
    virtual void InsertNode(int AIndex, TWireAbstractNode* ANode, bool IsModify, bool AutoRename);
    // Without IsNeedFree the caller owns the removed node afterwards.
    virtual void RemoveNode(TWireAbstractNode* ANode, bool IsNeedFree);
    virtual void RemoveAllNode(bool IsNeedFree);
    void MoveToParent(TWireAbstractNode* AParentNode);
    void MoveToTrash();
    // A copy under the same parent, not yet in its list (the caller adds or frees it);
    // none when cloning failed.
    virtual TWireAbstractNode* Clone(bool ADeep, bool IsChangeID) const;
    virtual void AssignNodeData(const TWireAbstractNode* ASource);
    QString GetUniqueTitle(const TWireAbstractNode* ANode) const;
    // Folders have no page data; they only take the team stamps.
    virtual void CreateNew();

    // ---- team lock record
    const TEnterprisePageLockInfo& LockEidtorInfo() const { return FLockEditor; }
    void SetLockEidtorInfo(const TEnterprisePageLockInfo& AValue);
    void SetDefaultLockInfo(bool IsNotify);
    void SetLockInfoIsMine();
    virtual bool IsLockedEditor() const;
    bool CanLockCurrentPage() const;

protected:
    TWireAbstractNode(TWireAbstractNode* AParentNode, const QString& AID, TNodeDataType AType);

    bool CanUpdate() const;
    bool IsTeamDocument() const;
    void NotifyTitleChangeUp();
    void NotifyModifiedChange();
    void NotifyLockChange();
    void StampTeamCreation();
    // The number of nodes of the sub-tree, this node included.
    int SubTreeCount() const;

    QString FID;
    QString FTitle;
    QDateTime FCreateDate;
    QString FRandomCode;
    bool FIsExpanded = false;
    TWireAbstractNode* FParentNode = nullptr;
    std::vector<TWireAbstractNode*> FNodeItems;
    TWirePageStatus FPageStatus = TWirePageStatus::psWhite;
    bool FIsDeleted = false;
    QDateTime FModifiedDate;
    bool FIsFolder = false;
    bool FIsDataModified = false;
    int FAuthor = 0;
    int FSyncVersion = 0;
    int FLastEditor = 0;
    TEnterprisePageLockInfo FLockEditor;
    bool FIsLockRequest = false;
    bool FIsShowNode = true;
    QString FIndexTitle;
    bool FIsModified = true;
    bool FIsSpecialModified = false;
    TNodeDataType FNodeDataType;
    std::shared_ptr<IObservable> FObservable;

    // The node hangs below one of a document's roots (counted in the document).
    bool FInTree = false;
    // The node stands in its parent's child list.
    bool FInList = false;

private:
    void ReleaseFromDocument();
    void SetInTree(bool AValue);
    int SubTreeHeight() const;
    // Raises EProjectFormatError when ANode cannot go below this node.
    void CheckInsertable(const TWireAbstractNode* ANode) const;
    bool HasOtherChildTitled(const QString& ATitle, const TWireAbstractNode* AExcept) const;
};

// One incoming link: component ComID on page SourcePageID links to the owning page.
class TWireComLinkSource {
public:
    explicit TWireComLinkSource(TWireComLinkSources* ALinkSources) : FLinkSources(ALinkSources) {}
    const QString& SourcePageID() const { return FSourcePageID; }
    void SetSourcePageID(const QString& AValue);
    const QString& ComID() const { return FComID; }
    void SetComID(const QString& AValue);
    TWireComLinkType ComLinkType() const { return FComLinkType; }
    void SetComLinkType(TWireComLinkType AValue) { FComLinkType = AValue; }
    bool IsEqual(const TWireComLinkSource* AOther) const;
    bool IsEqualQuery(const QString& ASourcePageID, const QString& AComID) const;
    bool IsValid() const { return !FSourcePageID.isEmpty(); }

private:
    TWireComLinkSources* FLinkSources;
    QString FSourcePageID;
    QString FComID;
    TWireComLinkType FComLinkType = TWireComLinkType::cltPageLink;
};

class TWireComLinkSources {
public:
    explicit TWireComLinkSources(TWireAbstractPage* AAbstractPage) : FAbstractPage(AAbstractPage) {}
    TWireAbstractPage* AbstractPage() const { return FAbstractPage; }
    int Count() const { return int(FComLinkSources.size()); }
    TWireComLinkSource* Items(int AIndex) const { return FComLinkSources.at(size_t(AIndex)).get(); }

    TWireComLinkSource* CreateComLinkSource();
    TWireComLinkSource* FindComLinkSource(const QString& ASourcePageID, const QString& AComID) const;
    TWireComLinkSource* FindComLinkSource(const TWireComLinkSource* ASource) const;
    TWireComLinkSource* GetComLinkSource(const QString& ASourcePageID, const QString& AComID);
    void UpdateComLinkSource(const TWireComLinkSource* ASource);
    void RemoveComLinkSource(TWireComLinkSource* ASource);
    void CheckAndCleanEqualLinkSource();
    void CleanAllLinkSource() { FComLinkSources.clear(); }
    void CleanInvalidLinkSource();
    bool HaveSourceLink() const { return !FComLinkSources.empty(); }

private:
    void MarkPageModified();

    std::vector<std::unique_ptr<TWireComLinkSource>> FComLinkSources;
    TWireAbstractPage* FAbstractPage;
};

class TWireAbstractPage : public TWireAbstractNode {
public:
    ~TWireAbstractPage() override;

    // A new empty page document of this page's kind.
    virtual std::unique_ptr<TWireAbstractPageDocument> CreatePageDocument() const = 0;
    // Loads the page document on first use.
    TWireAbstractPageDocument* AbstractPageDocument();
    // Without loading.
    TWireAbstractPageDocument* LoadedPageDocument() const { return FAbstractPageDocument.get(); }
    virtual void LoadPage();
    virtual void RecyclePage();
    virtual void LoadThumb();
    void CreateNew() override;
    // The page's XML: the loaded document, else the stored entry.
    virtual QByteArray SaveToStream() const;
    virtual void BeforeUpdateData() {}
    virtual void AfterUpdateData() {}
    virtual QString GetThumbPath() const;

    const QImage& Thumb();
    // A null image drops the thumbnail; any other is kept at 160 x 160.
    void SetThumb(const QImage& AValue);
    const QString& ThumbCode() const { return FThumbCode; }
    void SetThumbCode(const QString& AValue) { FThumbCode = AValue; }
    bool IsNeedMakeThumb();
    bool IsLoaded() const { return FIsLoaded; }
    bool IsLoadedThumb() const { return FIsLoadedThumb; }
    void SetIsLoadedThumb(bool AValue) { FIsLoadedThumb = AValue; }
    TDocumentImageList* ImageList() const { return FImageList.get(); }
    TWireComLinkSources* LinkSources() const { return FLinkSources.get(); }
    QPointF LastPagePosition() const { return FPageLastPosition; }
    void SetLastPagePosition(const QPointF& AValue) { FPageLastPosition = AValue; }
    bool IsLoadToWorker() const { return FIsLoadToWorker; }
    void SetIsLoadToWorker(bool AValue);

    void AssignNodeData(const TWireAbstractNode* ASource) override;

protected:
    TWireAbstractPage(TWireAbstractNode* AParentNode, const QString& AID, TNodeDataType AType);
    void ReplacePageDocument(std::unique_ptr<TWireAbstractPageDocument> ADocument);
    IDocumentPageDataManagement* PageSet() const;
    void EnterPageSet();
    void LeavePageSet();

    bool FIsLoaded = false;
    bool FIsLoadedThumb = false;
    std::unique_ptr<TWireAbstractPageDocument> FAbstractPageDocument;
    QImage FThumb;
    QString FThumbCode;
    std::unique_ptr<TWireComLinkSources> FLinkSources;
    std::unique_ptr<TDocumentImageList> FImageList;
    QPointF FPageLastPosition;
    bool FIsLoadToWorker = false;
    // The set the page entered, so that a freed page never stays listed there.
    std::weak_ptr<IDocumentPageDataManagement> FEnteredSet;
};

class TWirePage : public TWireAbstractPage {
public:
    TWirePage(TWireAbstractNode* AParentNode, const QString& AID);
    TWireAbstractNode* CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const override;
    QString GetPath() const override;
    std::unique_ptr<TWireAbstractPageDocument> CreatePageDocument() const override;
    void CreateNew() override;
    void AfterUpdateData() override;

    Pages::TWirePageDocument* PageDocument();
    bool IsLastOpen() const { return FIsLastOpen; }
    void SetIsLastOpen(bool AValue);
    // The masters the page's components refer to, in order of first use.
    QList<TWireMasterPage*> GetUsingMasters();
    // The pages a component of this page links to learn (AAdd) or forget that the link
    // comes from here; a link to a page no longer in the project is cleared.
    void UpdateComLinkSources(TWireComponent* ACom, bool AAdd);
    // After the component's links were replaced wholesale (undo, redo): every page forgets
    // the component, then the pages of its links now learn it.
    void RenewComLinkSources(TWireComponent* ACom);
    // The component's links were changed from AOldLinks (their XML, empty when unknown):
    // its new targets learn it, and old targets it no longer links to forget it.
    void ComLinksChanged(TWireComponent* ACom, const QString& AOldLinks);
    // The components' links are being assigned anew, ABefore holding each one's links
    // before (their XML, in the components' order; missing ones unknown): every target
    // page, old and new, is told.
    void ComsLinksAssigned(const QList<TWireComponent*>& AComs, const QList<QVariant>& ABefore);

private:
    bool FIsLastOpen = false;
};

class TWireMasterPage : public TWireAbstractPage {
public:
    TWireMasterPage(TWireAbstractNode* AParentNode, const QString& AID);
    TWireAbstractNode* CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const override;
    QString GetPath() const override;
    QString GetTreePath(const QString& ADelimiter) const override;
    std::unique_ptr<TWireAbstractPageDocument> CreatePageDocument() const override;
    void CreateNew() override;
    void AssignNodeData(const TWireAbstractNode* ASource) override;

    TWireMasterDocument* MasterDocument();
    // Page ID -> number of instances of this master on that page, in insertion order.
    const QList<QPair<QString, int>>& PageReferences() const { return FPageReferences; }
    int PageReference(const QString& APageID) const;
    bool HasPageReference(const QString& APageID) const { return PageReference(APageID) >= 0; }
    void AddPageReference(const QString& APageID, int ARefCount);
    void RemovePageReference(const QString& APageID);
    QStringList ToPageReferenceArray() const;
    void CleanupPageReferences();

private:
    QList<QPair<QString, int>> FPageReferences;
};

class TWireAbstractModule : public TWireAbstractNode {
protected:
    using TWireAbstractNode::TWireAbstractNode;
};

class TWireModule : public TWireAbstractModule {
public:
    TWireModule(TWireAbstractNode* AParentNode, const QString& AID);
    TWireAbstractNode* CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const override;
    QString GetPath() const override { return QStringLiteral("WFX"); }

protected:
    TWireModule(TWireAbstractNode* AParentNode, const QString& AID, TNodeDataType AType);
};

class TWireAbstractMainModule : public TWireModule {
public:
    bool IsRootNode() const override { return true; }
    bool IsLockedEditor() const override { return true; }
    TWireAbstractDocument* GetDocument() const override { return FDocument; }
    TWireAbstractNode* GetRootNode() const override { return const_cast<TWireAbstractMainModule*>(this); }
    TWireAbstractNode* CreateInstance(TWireAbstractNode*, const QString&) const override;

protected:
    TWireAbstractMainModule(TWireAbstractDocument* ADocument, TNodeDataType AType);
    TWireAbstractDocument* FDocument;
};

class TWireMainModule : public TWireAbstractMainModule {
public:
    explicit TWireMainModule(TWireAbstractDocument* ADocument);
};

class TWireMainTrashModule : public TWireAbstractMainModule {
public:
    explicit TWireMainTrashModule(TWireAbstractDocument* ADocument);
    QString GetTreePath(const QString& ADelimiter) const override;
};

class TWireMainMasterModule : public TWireAbstractModule {
public:
    explicit TWireMainMasterModule(TWireAbstractDocument* ADocument);
    TWireAbstractNode* CreateInstance(TWireAbstractNode*, const QString&) const override;
    QString GetPath() const override { return QStringLiteral("Master"); }
    bool IsRootNode() const override { return true; }
    bool IsLockedEditor() const override { return true; }
    TWireAbstractDocument* GetDocument() const override { return FDocument; }
    TWireAbstractNode* GetRootNode() const override { return const_cast<TWireMainMasterModule*>(this); }

    TAssetSortType SortType() const { return FSortType; }
    void SetSortType(TAssetSortType AValue);
    void Sort();
    QList<TWireMasterPage*> ToArray() const;

private:
    TWireAbstractDocument* FDocument;
    TAssetSortType FSortType = TAssetSortType::stSortByName;
};

// ---- document --------------------------------------------------------------------------

// The receiver of the document's tree events.
class IDocumentNotify {
public:
    virtual ~IDocumentNotify() = default;
    virtual void NotfiyAddNode(TWireAbstractNode* ANode) = 0;
    virtual void NotifyRemoveNode(TWireAbstractNode* ANode, bool Flag) = 0;
    virtual void NotifyMoveToTrashNode(TWireAbstractNode* ANode, bool Flag) = 0;
    virtual void NotifyModifiedChange(TWireAbstractNode* ANode) = 0;
    virtual void NotifyTitleChange(TWireAbstractNode* ANode) = 0;
    virtual void NotifyNodeLockChange(TWireAbstractNode* ANode) = 0;
    virtual void NotifyTrashChange() = 0;
};

enum class TDocumentUpdateEventType { etDocumentUpgradeData, etDocumentReadData };

// Receives the progress of upgrades while a project is opened.
class IDocumentUpdateNotify {
public:
    virtual ~IDocumentUpdateNotify() = default;
    virtual void PrepareUpdate(bool AIsOldVersion) = 0;
    virtual void StartUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void ProgressUpdate(TDocumentUpdateEventType AEventType, int APercent) = 0;
};

// The page data and thumbnails of unloaded pages, by their archive path.
class IDocumentDataStore {
public:
    virtual ~IDocumentDataStore() = default;
    virtual bool IsExist(const QString& APath) const = 0;
    virtual QByteArray LoadResource(const QString& APath) const = 0;
    virtual void AddResource(const QString& APath, const QByteArray& AData) = 0;
    virtual void RemoveResource(const QString& APath) = 0;
};

// Passes events on to the one registered receiver while the document allows them.
class TWireDocumentNotifyAdapter : public IDocumentNotify {
public:
    explicit TWireDocumentNotifyAdapter(TWireAbstractDocument* ADocument) : FDocument(ADocument) {}
    void RegisterDocumentNotify(IDocumentNotify* ADocumentNotify) { FDocumentNotify = ADocumentNotify; }
    IDocumentNotify* Receiver() const { return FDocumentNotify; }

    void NotfiyAddNode(TWireAbstractNode* ANode) override;
    // With AIsForceNotify also while notifications are suspended.
    void NotifyRemoveNode(TWireAbstractNode* ANode, bool AIsForceNotify) override;
    void NotifyMoveToTrashNode(TWireAbstractNode* ANode, bool AIsForceNotify) override;
    void NotifyModifiedChange(TWireAbstractNode* ANode) override;
    void NotifyTitleChange(TWireAbstractNode* ANode) override;
    void NotifyNodeLockChange(TWireAbstractNode* ANode) override;
    void NotifyTrashChange() override;

private:
    IDocumentNotify* Target(bool AIsForce) const;

    TWireAbstractDocument* FDocument;
    IDocumentNotify* FDocumentNotify = nullptr;
};

// Old -> new IDs of the pages and masters cloned inside (nested) cloning brackets; when
// the outermost bracket closes, the clones' links are re-targeted once, so that pages
// cloned together point at each other's clones.
class TWireCloneNodeHubs {
public:
    explicit TWireCloneNodeHubs(TWireAbstractDocument* ADocument) : FDocument(ADocument) {}
    void BeforeClone();
    void AfterClone();
    bool IsCloning() const { return FReferenceCount > 0; }
    void AddNewItem(TWireAbstractNode* ANode);
    void AddIDPair(const QString& AOldID, const QString& ANewID) { FIdDictionary.insert(AOldID, ANewID); }
    QString GetNewID(const QString& AOldID) const { return FIdDictionary.value(AOldID); }
    // Forgets a clone that is freed before the bracket closes.
    void ForgetItem(TWireAbstractNode* ANode) { FCloneNewItems.removeAll(ANode); }

private:
    void ResetNewPageID();

    TWireAbstractDocument* FDocument;
    int FReferenceCount = 0;
    QList<TWireAbstractNode*> FCloneNewItems;
    QHash<QString, QString> FIdDictionary;
};

// Opens a cloning bracket for the guard's lifetime.
class TCloneBracket {
public:
    explicit TCloneBracket(TWireCloneNodeHubs* AHubs) : FHubs(AHubs) { FHubs->BeforeClone(); }
    ~TCloneBracket() { FHubs->AfterClone(); }
    TCloneBracket(const TCloneBracket&) = delete;
    TCloneBracket& operator=(const TCloneBracket&) = delete;

private:
    TWireCloneNodeHubs* FHubs;
};

class TWireDeletedNodeData {
public:
    QString ID;
    QString Title;
    bool IsFloder = false;
    bool IsDeleted = false;
    int LastEditor = 0;
    bool IsModified = false;
    QDateTime ModifiedDate;
    QDateTime CreatedateDate;
    int Author = 0;
    int SyncVersion = 0;
    TNodeDataType NodeDataType = TNodeDataType::ndtPageData;
};

using TWireDeletedNodeList = std::vector<std::unique_ptr<TWireDeletedNodeData>>;

// Team projects: the nodes deleted since the last synchronisation.
class TWireDeletedNodesModule {
public:
    TWireDeletedNodeList& PageItems() { return FPageItems; }
    TWireDeletedNodeList& MasterItems() { return FMasterItems; }
    static TWireDeletedNodeData* FindNodeData(const QString& AID, const TWireDeletedNodeList& AItems);
    void AddDeleteNodeByNode(const TWireAbstractNode* ANode);

private:
    TWireDeletedNodeList FPageItems;
    TWireDeletedNodeList FMasterItems;
};

using TNodeProc = std::function<void(TWireAbstractNode*)>;

// The walks over the tree. Every walk goes over NodeItems (a team project never enters
// deleted nodes) and lists nodes in pre-order.
class TWireDocumentFinder {
public:
    static TWireNodeList GetAllNodes(const TWireAbstractNode* ANode, bool IsIncludeDeleted, TNodeDataTypes ANodeTypes,
                                     bool IsIncludeSelf);
    static TWireNodeList GetAllNodesWithoutHide(const TWireAbstractNode* ANode, bool IsIncludeDeleted,
                                                bool AIsContainParentHide, TNodeDataTypes ANodeTypes,
                                                bool IsIncludeSelf);
    static TWireNodeList GetAllPages(const TWireAbstractNode* ANode);
    static int GetAllPageCount(const TWireAbstractNode* ANode);
    static TWireNodeList GetAllVisibleNodes(const TWireAbstractNode* ANode, bool IsIncludeSelf);
    static int GetAllVisibleNodeCount(const TWireAbstractNode* ANode, bool IsIncludeSelf, TNodeDataTypes ANodeTypes);
    static TWireAbstractNode* GetFirstNode(TNodeDataType ADataType, const TWireAbstractNode* ANode);
    static TWireAbstractNode* GetFirstVisibleNode(TNodeDataType ADataType, const TWireAbstractNode* ANode);
    static TWireAbstractNode* GetLastNode(TNodeDataType ADataType, const TWireAbstractNode* ANode);
    static TWireAbstractNode* GetNextNode(const TWireAbstractNode* ANode, TNodeDataType ADataType);
    static TWireAbstractNode* GetPreviousNode(const TWireAbstractNode* ANode, TNodeDataType ADataType);
    // Pre-order over NodeItems below ANode (not ANode itself).
    static void Walk(const TWireAbstractNode* ANode, const TNodeProc& AProc);
};

class TWireAbstractDocument {
public:
    TWireAbstractDocument();
    virtual ~TWireAbstractDocument();
    TWireAbstractDocument(const TWireAbstractDocument&) = delete;
    TWireAbstractDocument& operator=(const TWireAbstractDocument&) = delete;

    // ---- supplied by the concrete document
    virtual IDocumentDataStore* GetDataStore() = 0;
    virtual TWireMainModule* GetMainModule() const { return FMainModule.get(); }
    virtual TWireMainMasterModule* GetMasterModule() const { return FMasterModule.get(); }
    virtual TWireMainTrashModule* GetTrashModule() const { return FTrashModule.get(); }
    virtual TWireDeletedNodesModule* GetDeletedModule() const { return FDeletedModule.get(); }
    // Right after a page document was read from the data store.
    virtual void ResolvePageImages(TWireAbstractPage* APage) = 0;
    // The unload handler of the loaded-page set (called in automatic mode only).
    virtual void SavePageToDataStore(TWireAbstractPage* APage) = 0;
    // Told when a page becomes the last open one.
    virtual void SetLastOpenPage(TWirePage* APage) { Q_UNUSED(APage); }

    TWireMainModule* MainModule() const { return GetMainModule(); }
    TWireMainMasterModule* MasterModule() const { return GetMasterModule(); }
    TWireMainTrashModule* TrashModule() const { return GetTrashModule(); }
    TWireDeletedNodesModule* DeletedModule() const { return GetDeletedModule(); }

    // ---- modification and notification
    bool IsModified() const;
    void SetIsModified(bool AValue);
    void SuspendNotification();
    void RestartNotification();
    bool CanUpdate() const { return FRefUpdateCount == 0; }
    TWireDocumentNotifyAdapter* Notification();
    void RegisterDocumentNotify(IDocumentNotify* ADocumentNotify);
    void RegisterUpdateNotify(IDocumentUpdateNotify* AUpdateNotify) { FDocumentUpdateNotify = AUpdateNotify; }
    IDocumentUpdateNotify* UpdateNotify() const { return FDocumentUpdateNotify; }

    // ---- parameters and collections
    TWirePageParam* PageParam() const { return FPageParam.get(); }
    TWireProjectParam* ProjectParam() const { return FProjectParam.get(); }
    TWirePreviewParam* PreviewParam() const { return FPreviewParam.get(); }
    TWireColorParams* ColorParams() const { return FColorParams.get(); }
    TWireEnterpriseParam* EnterpriseParams() const { return FEnterpriseParam.get(); }
    IDocumentPageDataManagement* PageDataManagement() const { return FPageDataManagement.get(); }
    std::weak_ptr<IDocumentPageDataManagement> PageDataManagementRef() const { return FPageDataManagement; }
    TWireCloneNodeHubs* CloneHubs();
    TWireCloneNodeHubs* ExistingCloneHubs() const { return FCloneHubs.get(); }
    // IDs of the pages and masters removed since the last write.
    QStringList& RemoveItems() { return FRemoveItems; }
    bool IsTeamProjectType() const { return FProjectParam->ProjectType == TWireProjectType::ptTeamProject; }

    // ---- finding
    TWireAbstractNode* FindNodeByID(const QString& AID) const;
    TWirePage* FindPageByID(const QString& AID) const;
    TWireMasterPage* FindMasterByID(const QString& AID) const;
    TWirePage* FindAllPageByID(const QString& AID) const;
    TWireNodeList GetAllNodes(TNodeDataTypes ANodeTypes) const;
    QList<TWirePage*> GetAllPages() const;
    int GetAllPageCount() const;
    QList<TWirePage*> GetAllPagesWithoutHide(bool AIsContainParentHide) const;
    TWirePage* GetFirstPage() const;
    TWirePage* GetFirstVisiblePage() const;
    // Pre-order over the page tree (and the trash when asked) and the masters.
    void TraverseAllNodes(const TNodeProc& AProc, TNodeDataTypes ADataTypes, bool ATraverseRecovery) const;
    void TraverseAllPages(const std::function<void(TWirePage*)>& AProc) const;
    // Raises EProjectFormatError when an ID is empty or held by two nodes of the tree.
    void CheckNodeIDs() const;

    // ---- creating nodes
    TWirePage* AddPage(TWireAbstractNode* AParentNode, const QString& ATitle);
    TWireModule* AddModule(TWireAbstractNode* AParentNode, const QString& ATitle);
    TWireMasterPage* AddMaster(const QString& ATitle);

    // ---- masters and links
    void RefreshMasterReferenceInPage(TWirePage* APage);
    void RemoveMasterReferenceByRemovePageID(const QString& APageID);
    void CleanLinkPageReferenceWhenRemovePage(TWireAbstractPage* APage);
    [[noreturn]] void AssertAllNodeModifiedEqualFalse() const;

    // ---- bookkeeping of the nodes in the tree (kept by the nodes)
    int NodeCount() const { return FNodeCount; }
    void CountNodes(int ADelta);

protected:
    // The concrete document calls it once from its constructor.
    void CreateModules();

private:
    TWireAbstractNode* AddNodeOfType(TWireAbstractNode* AParentNode, const QString& ATitle, TNodeDataType AType);

    int FRefUpdateCount = 0;
    QRecursiveMutex FLock;
    std::unique_ptr<TWireDocumentNotifyAdapter> FNotifyAdapter;
    std::shared_ptr<IDocumentPageDataManagement> FPageDataManagement;
    IDocumentUpdateNotify* FDocumentUpdateNotify = nullptr;
    std::unique_ptr<TWireCloneNodeHubs> FCloneHubs;
    QStringList FRemoveItems;
    std::unique_ptr<TWirePageParam> FPageParam;
    std::unique_ptr<TWireProjectParam> FProjectParam;
    std::unique_ptr<TWirePreviewParam> FPreviewParam;
    std::unique_ptr<TWireColorParams> FColorParams;
    std::unique_ptr<TWireEnterpriseParam> FEnterpriseParam;
    int FNodeCount = 0;
    // Declared last so that the tree goes first, while everything it may touch exists.
    std::unique_ptr<TWireDeletedNodesModule> FDeletedModule;
    std::unique_ptr<TWireMainModule> FMainModule;
    std::unique_ptr<TWireMainMasterModule> FMasterModule;
    std::unique_ptr<TWireMainTrashModule> FTrashModule;
};

// Suspends the document's notifications for the guard's lifetime.
class TNotificationSuspension {
public:
    explicit TNotificationSuspension(TWireAbstractDocument* ADocument) : FDocument(ADocument)
    {
        if (FDocument)
            FDocument->SuspendNotification();
    }
    ~TNotificationSuspension()
    {
        if (FDocument)
            FDocument->RestartNotification();
    }
    TNotificationSuspension(const TNotificationSuspension&) = delete;
    TNotificationSuspension& operator=(const TNotificationSuspension&) = delete;

private:
    TWireAbstractDocument* FDocument;
};
