/*
 * Holds a project as a tree of nodes, in which a parent owns its children and each node finds its
 * document by climbing to its root. Inserting and removing are the two basic tree changes: they
 * keep the list flags and the document's node count right, and cloning, moving and trashing are
 * built on them. Changes pass through SetIsModified, which renews a node's random code, dates and
 * editor and tells the document's observers. Pages add content that is read from the data store on
 * first use and can be dropped again once the store holds it. Team projects also carry lock
 * records, authorship stamps and deletion marks, so many methods branch on the project type.
 */
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWireAbstractDocument.Checks.h"

#include <QBuffer>
#include <QMutexLocker>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <mutex>

#include "Tavren/Service/UUserAccess.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.HandledException.h"

namespace {

const QString PageVersion = QStringLiteral("5.3");
// Side of the square thumbnail in pixels. SetThumb copies a picture of exactly this size as it is
// and fits all others into the square.
constexpr int ThumbSide = 160;

using DocumentChecks::Check;
using DocumentChecks::RaiseUnknown;

// Titles lose leading and trailing blanks and control characters; U+3000 and U+00A0
// are kept, as users type them on purpose.
QString TrimTitle(const QString& AText)
{
    // Two indexes close in from both ends and the text is cut once. For a blank, a tab, "Ab" and a
    // blank, first stops at 2 and last at 4, which leaves "Ab". If nothing but blanks is given,
    // first reaches last, the second loop does not run and the result is empty.
    qsizetype first = 0;
    qsizetype last = AText.size();
    while (first < last && AText.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && AText.at(last - 1).unicode() <= 0x20)
        --last;
    return AText.mid(first, last - first);
}

// Guards the function object that ClockFunction returns. Take it before calling ClockFunction,
// because that hands out a reference to shared state.
std::mutex ClockLock;
std::function<QDateTime()>& ClockFunction()
{
    // A function-local static is built on first use, so the clock can be asked for during the
    // start-up of other static objects.
    static std::function<QDateTime()> clock;
    return clock;
}

// While this is on, SetLockInfoIsMine leaves lock records alone and IsLockedEditor answers true
// for every node.
std::atomic<bool> DemoPlayerMode{false};

// Turns a name stored in a project into its enum value. E(0) is only a placeholder for the failed
// case and never reaches the caller: an unknown name throws, with AWhat naming the kind of value
// in the message.
template <typename E>
E StoredEnum(const QString& AName, const char* AWhat)
{
    bool ok = false;
    const E value = WireEnumFromName<E>(AName, E(0), &ok);
    if (!ok)
        throw EProjectFormatError(QStringLiteral("Unknown %1 \"%2\" in the project.").arg(QLatin1String(AWhat), AName));
    return value;
}

// Keeps the order of ANodes and puts no comma at the end; if no node passes the filter the result
// is empty.
QString JoinIDs(const TWireNodeList& ANodes, const std::function<bool(const TWireAbstractNode*)>& AFilter)
{
    QStringList ids;
    for (const TWireAbstractNode* node : ANodes)
        if (AFilter(node))
            ids.append(node->ID());
    return ids.join(QLatin1Char(','));
}

} // namespace

QString NewNodeRandomCode(const QString& AOld)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
    // The subtraction drops the terminating zero of the literal. What remains is 26 capitals, 26
    // small letters and the digits 1 to 9, so 61 characters; the digit 0 is left out.
    constexpr int size = int(sizeof alphabet) - 1;
    static_assert(size == 61);
    QString code;
    // Draws again until the code differs from the old one. Thumbnails are matched to their page by
    // comparing codes, so a repeated code would hide a change.
    do {
        code.clear();
        code.reserve(NodeRandomCodeLength);
        for (int i = 0; i < NodeRandomCodeLength; ++i)
            code += QChar::fromLatin1(alphabet[QRandomGenerator::global()->bounded(size)]);
    } while (code == AOld);
    return code;
}

TNodeDataType NodeDataTypeFromName(const QString& AName) { return StoredEnum<TNodeDataType>(AName, "node kind"); }
TWirePageStatus PageStatusFromName(const QString& AName) { return StoredEnum<TWirePageStatus>(AName, "page status"); }

// Replaces the time source for all nodes. An empty function brings back the system clock, as
// NodeNow tests for it.
void SetNodeClock(std::function<QDateTime()> AClock)
{
    std::lock_guard<std::mutex> guard(ClockLock);
    ClockFunction() = std::move(AClock);
}

std::function<QDateTime()> GetNodeClock()
{
    std::lock_guard<std::mutex> guard(ClockLock);
    return ClockFunction();
}

// The clock function runs while ClockLock is held, and std::mutex is not recursive. An installed
// clock must therefore not call NodeNow, SetNodeClock or GetNodeClock itself.
QDateTime NodeNow()
{
    std::lock_guard<std::mutex> guard(ClockLock);
    return ClockFunction() ? ClockFunction()() : QDateTime::currentDateTime();
}

bool IsDemoPlayerMode() { return DemoPlayerMode.load(); }
void SetDemoPlayerMode(bool AValue) { DemoPlayerMode.store(AValue); }

// ==== TWireAbstractNode ===================================================================

TWireAbstractNode::TWireAbstractNode(TWireAbstractNode* AParentNode, const QString& AID, TNodeDataType AType)
    : FID(AID), FParentNode(AParentNode), FNodeDataType(AType)
{
    // IDs come from project files too: an empty one is damaged data, not a slip.
    if (AID.isEmpty())
        throw EProjectFormatError(QStringLiteral("A project node has no ID."));
    FRandomCode = NewNodeRandomCode();
    // The receiver hears of this node when it is added; a lock event for a half-built
    // node would reach it before the node exists for it.
    SetDefaultLockInfo(false);
}

TWireAbstractNode::~TWireAbstractNode()
{
    // FObservable is made on the first call of Observable, so a node that nobody ever observed
    // sends no release message.
    if (FObservable) {
        TWireNodeReleaseMessage message(this);
        try {
            FObservable->NotifyObservers(&message, false);
        } catch (...) {
            // A destructor must not throw; an observer's failure ends here.
            LogHandledException(QStringLiteral("TWireAbstractNode.~TWireAbstractNode"));
        }
    }
    // Has to run while FParentNode still points to a living parent, because the document is found
    // through it.
    ReleaseFromDocument();
    // The list is emptied before the children die, so nothing that runs during their destruction
    // can find a half-deleted child here. Each child's destructor climbs through FParentNode, so
    // this node must outlive them all.
    const std::vector<TWireAbstractNode*> children = std::move(FNodeItems);
    FNodeItems.clear();
    for (TWireAbstractNode* child : children)
        delete child;
}

// Clone registers copied pages and masters with the document's hubs; this takes a dying node out
// again, so that the hubs keep no pointer to it. Folders are not registered and are skipped.
void TWireAbstractNode::ReleaseFromDocument()
{
    TWireAbstractDocument* document = GetDocument();
    if (document && IsPageOrMaster())
        if (TWireCloneNodeHubs* hubs = document->ExistingCloneHubs())
            hubs->ForgetItem(this);
}

IObservable* TWireAbstractNode::Observable()
{
    if (!FObservable)
        FObservable = CreateObservable();
    return FObservable.get();
}

// Climbs until a node answers for itself. A node without a parent gives null here, which is the
// normal state of a detached subtree, so callers have to expect it.
TWireAbstractDocument* TWireAbstractNode::GetDocument() const
{
    return FParentNode ? FParentNode->GetDocument() : nullptr;
}

TWireAbstractNode* TWireAbstractNode::GetRootNode() const
{
    return FParentNode ? FParentNode->GetRootNode() : nullptr;
}

// A node that belongs to no document may be changed freely; only a document can hold updates back.
bool TWireAbstractNode::CanUpdate() const
{
    const TWireAbstractDocument* document = GetDocument();
    return !document || document->CanUpdate();
}

bool TWireAbstractNode::IsTeamDocument() const
{
    const TWireAbstractDocument* document = GetDocument();
    return document && document->IsTeamProjectType();
}

// Starts with this node and works up to the root, so each ancestor is reported as well.
void TWireAbstractNode::NotifyTitleChangeUp()
{
    TWireAbstractDocument* document = GetDocument();
    if (!document)
        return;
    for (TWireAbstractNode* node = this; node; node = node->FParentNode)
        document->Notification()->NotifyTitleChange(node);
}

void TWireAbstractNode::NotifyModifiedChange()
{
    if (TWireAbstractDocument* document = GetDocument())
        document->Notification()->NotifyModifiedChange(this);
}

// Checks CanUpdate itself, because the lock setters call it directly. NotifyModifiedChange has no
// such check and relies on SetIsModified for it.
void TWireAbstractNode::NotifyLockChange()
{
    TWireAbstractDocument* document = GetDocument();
    if (document && document->CanUpdate())
        document->Notification()->NotifyNodeLockChange(this);
}

void TWireAbstractNode::SetTitle(const QString& AValue)
{
    if (AValue.isEmpty() || AValue == FTitle)
        return;
    FTitle = TrimTitle(AValue);
    if (TWireAbstractDocument* document = GetDocument())
        document->Notification()->NotifyTitleChange(this);
    SetIsModified(true);
    FIsSpecialModified = true;
}

// The flag is stored in every case, but while the document holds updates back nothing else
// happens: no notice, no new code, no date. Clearing the flag sends the notice and stops there;
// only setting it renews code, date and editor.
void TWireAbstractNode::SetIsModified(bool AValue)
{
    FIsModified = AValue;
    if (!CanUpdate())
        return;
    NotifyModifiedChange();
    if (!AValue)
        return;
    // The new code no longer equals the FThumbCode of a page, which is how IsNeedMakeThumb learns
    // that the picture is out of date.
    FRandomCode = NewNodeRandomCode(FRandomCode);
    SetIsDataModified(true);
    FModifiedDate = NodeNow();
    // Without a signed-in user the previous editor stays on record.
    const TSignedInUser user = SignedInUser();
    if (user.IsSignedIn())
        FLastEditor = user.NumericID();
}

void TWireAbstractNode::SetIsDataModified(bool AValue)
{
    FIsDataModified = AValue;
    FModifiedDate = NodeNow();
}

// A deleted node is also collapsed. Taking the mark away does not expand it again.
void TWireAbstractNode::SetIsDeleted(bool AValue)
{
    FIsDeleted = AValue;
    if (AValue)
        FIsExpanded = false;
}

void TWireAbstractNode::SetPageStatus(TWirePageStatus AValue)
{
    if (FPageStatus == AValue)
        return;
    FPageStatus = AValue;
    SetIsModified(true);
}

// A root is level 0 and its direct children are level 1. CheckInsertable builds its depth test on
// this.
int TWireAbstractNode::Level() const
{
    int level = 0;
    for (const TWireAbstractNode* node = FParentNode; node; node = node->FParentNode)
        ++level;
    return level;
}

// Outside team projects this is the plain child list. In a team project children marked as deleted
// are left out, and a node that is deleted or lies below a deleted one reports no children at all.
// The list is a copy, so a caller may remove nodes while walking it.
TWireNodeList TWireAbstractNode::NodeItems() const
{
    if (!IsTeamProject())
        return TWireNodeList(FNodeItems.begin(), FNodeItems.end());
    TWireNodeList items;
    if (FIsDeleted || IsParentDeleted())
        return items;
    for (TWireAbstractNode* child : FNodeItems)
        if (!child->FIsDeleted)
            items.append(child);
    return items;
}

TWireNodeList TWireAbstractNode::NodeItemsWithoutHide() const
{
    TWireNodeList items;
    if (!IsShowNodeInTree())
        return items;
    for (TWireAbstractNode* child : NodeItems())
        if (child->FIsShowNode)
            items.append(child);
    return items;
}

// A single hidden ancestor hides the whole branch. The loop ends at the node without a parent
// before looking at its flag, so a root always counts as shown.
bool TWireAbstractNode::IsShowNodeInTree() const
{
    for (const TWireAbstractNode* node = this; node->FParentNode; node = node->FParentNode)
        if (!node->FIsShowNode)
            return false;
    return true;
}

bool TWireAbstractNode::IsParentDeleted() const
{
    for (const TWireAbstractNode* node = FParentNode; node; node = node->FParentNode)
        if (node->FIsDeleted)
            return true;
    return false;
}

bool TWireAbstractNode::IsTrashNode() const
{
    const TWireAbstractDocument* document = GetDocument();
    return document && GetRootNode() == document->TrashModule();
}

// A node counts as its own ancestor here, which lets one test refuse both a move into itself and a
// move into a descendant. A null node gives false.
bool TWireAbstractNode::IsSelfOrAncestorOf(const TWireAbstractNode* ANode) const
{
    for (const TWireAbstractNode* node = ANode; node; node = node->FParentNode)
        if (node == this)
            return true;
    return false;
}

QString TWireAbstractNode::GetTreePath(const QString& ADelimiter) const
{
    return FParentNode ? FParentNode->GetTreePath(ADelimiter) + ADelimiter + FTitle : FTitle;
}

// With index "2.1" and title "Home" the result is "2.1 Home". The bare title is used for deleted
// nodes, for nodes without a document or index, and when the project has index titles switched
// off.
QString TWireAbstractNode::TitleWithIndex() const
{
    if (FIsDeleted || IsParentDeleted())
        return FTitle;
    const TWireAbstractDocument* document = GetDocument();
    if (!document || !document->ProjectParam()->Params.FIsShowIndexTitle || FIndexTitle.isEmpty())
        return FTitle;
    return FIndexTitle + QLatin1Char(' ') + FTitle;
}

// Builds on the parent's index, so parents must be numbered before their children. The third child
// of a node with index "2" becomes "2.3", while children of a root, whose index is empty, start at
// "1". A deleted team node is not in NodeItems and gets position 0, which TitleWithIndex does not
// show.
void TWireAbstractNode::SetTitleIndex()
{
    if (!FParentNode) {
        FIndexTitle.clear();
        return;
    }
    const QString position = QString::number(FParentNode->NodeItems().indexOf(this) + 1);
    const QString& parentIndex = FParentNode->FIndexTitle;
    FIndexTitle = parentIndex.isEmpty() ? position : parentIndex + QLatin1Char('.') + position;
}

// Looks through the descendants but not at the node itself, and reads FNodeItems directly, so
// nodes marked as deleted are found too. The result is null if no ID matches.
TWireAbstractNode* TWireAbstractNode::FindNodeByID(const QString& AID) const
{
    // Iterative pre-order, so that no tree shape can exhaust the stack.
    std::vector<std::pair<const TWireAbstractNode*, size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next == node->FNodeItems.size()) {
            stack.pop_back();
            continue;
        }
        // The position is moved on before the child is pushed. emplace_back may reallocate the
        // stack, after which the references node and next are no longer valid.
        TWireAbstractNode* child = node->FNodeItems[next++];
        if (child->FID == AID)
            return child;
        stack.emplace_back(child, 0);
    }
    return nullptr;
}

TWireNodeList TWireAbstractNode::GetAllNodes(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const
{
    // The fixed true asks for deleted nodes as well; GetAllNodeCount lets its caller choose.
    return TWireDocumentFinder::GetAllNodes(this, true, ANodeTypes, IsIncludeSelf);
}

int TWireAbstractNode::GetAllNodeCount(bool IsIncludeSelf, bool IsIncludeDeleted, TNodeDataTypes ANodeTypes) const
{
    return int(TWireDocumentFinder::GetAllNodes(this, IsIncludeDeleted, ANodeTypes, IsIncludeSelf).size());
}

TWireNodeList TWireAbstractNode::GetAllNodesWithoutHide(bool IsIncludeSelf, bool IsIncludeDeleted,
                                                        bool IsContainParentHide, TNodeDataTypes ANodeTypes) const
{
    return TWireDocumentFinder::GetAllNodesWithoutHide(this, IsIncludeDeleted, IsContainParentHide, ANodeTypes,
                                                       IsIncludeSelf);
}

TWireNodeList TWireAbstractNode::GetAllVisibleNodes(bool IsIncludeSelf) const
{
    return TWireDocumentFinder::GetAllVisibleNodes(this, IsIncludeSelf);
}

int TWireAbstractNode::GetAllVisibleNodeCount(bool IsIncludeSelf, TNodeDataTypes ANodeTypes) const
{
    return TWireDocumentFinder::GetAllVisibleNodeCount(this, IsIncludeSelf, ANodeTypes);
}

TWireAbstractNode* TWireAbstractNode::GetFirstNode(TNodeDataType ADataType) const
{
    return TWireDocumentFinder::GetFirstNode(ADataType, this);
}

TWireAbstractNode* TWireAbstractNode::GetFirstVisibleNode(TNodeDataType ADataType) const
{
    return TWireDocumentFinder::GetFirstVisibleNode(ADataType, this);
}

TWireAbstractNode* TWireAbstractNode::GetLastNode(TNodeDataType ADataType) const
{
    return TWireDocumentFinder::GetLastNode(ADataType, this);
}

TWireAbstractNode* TWireAbstractNode::GetPreviousNode(TNodeDataType ADataType) const
{
    return TWireDocumentFinder::GetPreviousNode(this, ADataType);
}

TWireAbstractNode* TWireAbstractNode::GetNextNode(TNodeDataType ADataType) const
{
    return TWireDocumentFinder::GetNextNode(this, ADataType);
}

// Returns the whole visible branch this node belongs to, beginning at the folder or page directly
// below the main module. Nodes in other trees, such as the trash, get an empty list.
TWireNodeList TWireAbstractNode::GetAllParentsAndChildrenNode() const
{
    const TWireAbstractDocument* document = GetDocument();
    if (!FParentNode || !document)
        return {};
    const TWireAbstractNode* top = this;
    // In another tree the climb ends at that tree's root, whose parent is null, and the test after
    // the loop then fails.
    while (top->FParentNode && top->FParentNode != document->MainModule())
        top = top->FParentNode;
    if (top->FParentNode != document->MainModule())
        return {};
    return top->GetAllVisibleNodes(true);
}

// Outside team projects, and in demo player mode, IsLockedEditor is true for every node, so all
// visible IDs are listed.
QString TWireAbstractNode::GetAllVisibleMyLockNodesID(bool IsIncludeSelf) const
{
    return JoinIDs(GetAllVisibleNodes(IsIncludeSelf), [](const TWireAbstractNode* n) { return n->IsLockedEditor(); });
}

QString TWireAbstractNode::GetAllVisibleNoLockNodesID(bool IsIncludeSelf) const
{
    // A user ID of 0 means that nobody holds the lock.
    return JoinIDs(GetAllVisibleNodes(IsIncludeSelf),
                   [](const TWireAbstractNode* n) { return n->FLockEditor.UserID == 0; });
}

// ---- tree changes ---------------------------------------------------------------------

int TWireAbstractNode::SubTreeCount() const
{
    int count = 1;
    for (const TWireAbstractNode* child : FNodeItems)
        count += child->SubTreeCount();
    return count;
}

// A node without children has height 0, a folder that holds only pages has height 1.
int TWireAbstractNode::SubTreeHeight() const
{
    int height = 0;
    for (const TWireAbstractNode* child : FNodeItems)
        height = std::max(height, child->SubTreeHeight() + 1);
    return height;
}

// The flag says that the nodes are part of the document's total. It must be the same throughout a
// subtree, because InsertNode and RemoveNode look only at its top node.
void TWireAbstractNode::SetInTree(bool AValue)
{
    FInTree = AValue;
    for (TWireAbstractNode* child : FNodeItems)
        child->SetInTree(AValue);
}

// Throws before anything has changed, so a refused insertion leaves the tree as it was.
void TWireAbstractNode::CheckInsertable(const TWireAbstractNode* ANode) const
{
    if (ANode->IsSelfOrAncestorOf(this))
        throw EProjectFormatError(QStringLiteral("The folder \"%1\" cannot be placed inside itself.").arg(ANode->FTitle));
    if (ANode->IsRootNode())
        throw EProjectFormatError(QStringLiteral("A root of the project cannot be placed in the tree."));
    // Tests the deepest level the subtree would reach. Below a node at level 2, a folder that
    // holds only pages would reach 2 + 1 + 1 = 4.
    if (Level() + 1 + ANode->SubTreeHeight() > MaxProjectNodeDepth)
        throw EProjectFormatError(
            QStringLiteral("The project nests folders deeper than %1 levels.").arg(MaxProjectNodeDepth));
    const TWireAbstractDocument* document = GetDocument();
    // Only nodes that are new to the tree are counted against the limit. Those already in it are
    // part of NodeCount.
    if (FInTree && !ANode->FInTree && document
        && document->NodeCount() + ANode->SubTreeCount() > MaxProjectNodeCount)
        throw EProjectFormatError(
            QStringLiteral("The project holds more than %1 pages and folders.").arg(MaxProjectNodeCount));
}

// The comparison is exact, so "Home" and "home" do not clash, and a deleted child does not block
// its title.
bool TWireAbstractNode::HasOtherChildTitled(const QString& ATitle, const TWireAbstractNode* AExcept) const
{
    for (const TWireAbstractNode* child : FNodeItems)
        if (child != AExcept && !child->FIsDeleted && child->FTitle == ATitle)
            return true;
    return false;
}

QString TWireAbstractNode::GetUniqueTitle(const TWireAbstractNode* ANode) const
{
    // Default options keep \d to ASCII digits: full-width digits are part of the name.
    static const QRegularExpression trailingNumber(QStringLiteral("[0-9]\\d*$"));
    const QString title = ANode->FTitle;
    const QRegularExpressionMatch match = trailingNumber.match(title);
    // A trailing number is cut off before counting. With "Page12" the base is "Page", and the
    // search tries "Page", "Page1", "Page2" and so on until one is free. A title made only of
    // digits has an empty base, so it is tried whole first and then "1", "2" and so on.
    const QString base = match.hasMatch() ? title.left(match.capturedStart()) : title;
    QString candidate = base.isEmpty() ? title : base;
    // A title that IsValidFileName refuses gets a "1" at the end and, if that does not help, an
    // underscore in front.
    if (!IsValidFileName(candidate, false)) {
        candidate += QLatin1Char('1');
        if (!IsValidFileName(candidate, false))
            candidate.prepend(QLatin1Char('_'));
    }
    for (int counter = 1; HasOtherChildTitled(candidate, ANode); ++counter)
        candidate = base + QString::number(counter);
    return candidate;
}

// The index -1 is out of range, which InsertNode takes as "append".
void TWireAbstractNode::AddNode(TWireAbstractNode* ANode, bool AutoRename, bool IsModify)
{
    InsertNode(-1, ANode, IsModify, AutoRename);
}

// Puts a node under this one or moves a child within the list; from then on this node owns it. A
// refusal by CheckInsertable comes before any change, so on that exception the caller still owns
// the node.
void TWireAbstractNode::InsertNode(int AIndex, TWireAbstractNode* ANode, bool IsModify, bool AutoRename)
{
    Check(ANode != nullptr);
    CheckInsertable(ANode);
    // The node itself does not count as a namesake: re-inserting a child must not rename it.
    if (AutoRename && HasOtherChildTitled(ANode->FTitle, ANode))
        ANode->SetTitle(GetUniqueTitle(ANode));

    int oldIndex = -1;
    // Only a listed node can be a child already; a fresh one is not searched for, which
    // keeps building a large folder linear.
    const auto found = ANode->FInList && ANode->FParentNode == this
        ? std::find(FNodeItems.begin(), FNodeItems.end(), ANode)
        : FNodeItems.end();
    if (found != FNodeItems.end()) {
        oldIndex = int(found - FNodeItems.begin());
        FNodeItems.erase(found);
    }
    const bool team = IsTeamDocument();
    // In a team project a child that is inserted again keeps its place and AIndex is ignored.
    // Otherwise AIndex refers to the list without the node: moving A in A, B, C to index 2 finds
    // only B and C left, so A goes to the end.
    int index = (team && oldIndex >= 0) ? oldIndex : AIndex;
    if (index < 0 || index >= int(FNodeItems.size()))
        index = int(FNodeItems.size());
    FNodeItems.insert(FNodeItems.begin() + index, ANode);
    ANode->FParentNode = this;
    ANode->FInList = true;
    // The subtree is counted once, when it enters the tree. The flag is set after the count and
    // keeps a later move within the tree from counting again.
    if (FInTree && !ANode->FInTree) {
        if (TWireAbstractDocument* document = GetDocument())
            document->CountNodes(ANode->SubTreeCount());
        ANode->SetInTree(true);
    }

    // Without IsModify the insertion itself sets no modified flag or date and sends no title
    // notices up the tree.
    if (IsModify) {
        if (team) {
            ANode->SetIsDataModified(true);
            ANode->FModifiedDate = NodeNow();
            // Putting a node into a team project's tree takes back its deletion mark.
            ANode->FIsDeleted = false;
        }
        SetIsModified(true);
        if (CanUpdate())
            NotifyTitleChangeUp();
    }
}

// Detaches a direct child and, with IsNeedFree, deletes it with its whole subtree. Without it the
// caller becomes the owner of a node that has no parent. A node that is not in the list is
// ignored.
void TWireAbstractNode::RemoveNode(TWireAbstractNode* ANode, bool IsNeedFree)
{
    const auto found = std::find(FNodeItems.begin(), FNodeItems.end(), ANode);
    if (found == FNodeItems.end())
        return;
    TWireAbstractDocument* document = GetDocument();
    // Done while the child still has its parent, because the modified notice reaches the document
    // only through it.
    ANode->SetIsModified(true);
    FNodeItems.erase(found);
    ANode->FInList = false;
    if (ANode->FInTree) {
        if (document)
            document->CountNodes(-ANode->SubTreeCount());
        ANode->SetInTree(false);
    }

    if (IsNeedFree) {
        if (document) {
            // Children before their parent, then the node itself.
            TWireNodeList postOrder;
            std::function<void(TWireAbstractNode*)> collect = [&](TWireAbstractNode* node) {
                for (TWireAbstractNode* child : node->NodeItems())
                    collect(child);
                postOrder.append(node);
            };
            collect(ANode);
            for (TWireAbstractNode* node : postOrder) {
                // Pages and masters are noted by ID, each once, since the nodes themselves are
                // about to be deleted. Folders are not noted.
                if (node->IsPageOrMaster() && !document->RemoveItems().contains(node->FID))
                    document->RemoveItems().append(node->FID);
                document->Notification()->NotifyRemoveNode(node, true);
            }
        }
        // Freed while its parent is still known, so that it can leave the document's books.
        delete ANode;
        SetIsModified(true);
    } else {
        // From here the detached subtree has no document. The parent is not marked as modified on
        // this path; MoveToParent does that itself.
        ANode->FParentNode = nullptr;
    }
    if (!document || document->CanUpdate())
        NotifyTitleChangeUp();
}

void TWireAbstractNode::RemoveAllNode(bool IsNeedFree)
{
    // Runs backwards so that a removal does not shift the entries still to come. The second test
    // keeps the index valid should the list shrink by more than one entry while a removal sends
    // its notices.
    for (int i = int(FNodeItems.size()) - 1; i >= 0; --i)
        if (i < int(FNodeItems.size()))
            RemoveNode(FNodeItems[size_t(i)], IsNeedFree);
}

// Moving to the present parent only marks the node as modified and keeps its position. A null
// parent is ignored.
void TWireAbstractNode::MoveToParent(TWireAbstractNode* AParentNode)
{
    if (!AParentNode)
        return;
    if (AParentNode == FParentNode) {
        SetIsModified(true);
        return;
    }
    // CheckInsertable would refuse this too, but only after RemoveNode had already detached the
    // node, which would then belong to nobody.
    if (IsSelfOrAncestorOf(AParentNode))
        throw EProjectFormatError(QStringLiteral("The folder \"%1\" cannot be placed inside itself.").arg(FTitle));
    if (TWireAbstractNode* oldParent = FParentNode) {
        oldParent->SetIsModified(true);
        oldParent->RemoveNode(this, false);
    }
    // No renaming takes place, so the target may end up with two children of the same title.
    AParentNode->AddNode(this, false, true);
    SetIsModified(true);
    AParentNode->SetIsModified(true);
}

// Takes the pages out of this subtree, frees its folders and puts the pages side by side into the
// trash. Called on a folder it deletes that folder, so the caller must not use the pointer
// afterwards.
void TWireAbstractNode::MoveToTrash()
{
    if (IsTrashNode())
        return;
    TWireAbstractDocument* document = GetDocument();
    if (!document)
        return;
    // The trash holds pages only, flat: a page that holds a folder (a damaged index can
    // say so) is refused before anything moves.
    for (const TWireAbstractNode* node : TWireDocumentFinder::GetAllNodes(this, true, {TNodeDataType::ndtPageData}, true))
        for (const TWireAbstractNode* child : node->FNodeItems)
            if (!child->IsPage())
                throw EProjectFormatError(
                    QStringLiteral("The page \"%1\" holds a folder and cannot go to the trash.").arg(node->FTitle));
    // Comes first, while the subtree is still complete; afterwards the pages are detached and the
    // folders freed.
    if (document->IsTeamProjectType())
        document->DeletedModule()->AddDeleteNodeByNode(this);

    TWireNodeList pages;
    // Works from the bottom up and from the last child to the first. Pages are detached and kept
    // in the list, while folders stay in place until RemoveAllNode frees them, by then empty of
    // pages.
    std::function<void(TWireAbstractNode*)> collect = [&](TWireAbstractNode* node) {
        const TWireNodeList children = node->NodeItems();
        for (int i = int(children.size()) - 1; i >= 0; --i) {
            TWireAbstractNode* child = children[i];
            collect(child);
            if (child->IsPage()) {
                // Holds because the recursive call has just taken out or freed everything below
                // the child.
                Check(child->FNodeItems.empty());
                pages.append(child);
                document->Notification()->NotifyMoveToTrashNode(child, true);
                node->RemoveNode(child, false);
            }
        }
        node->RemoveAllNode(true);
    };
    collect(this);

    // Kept in a local variable, because RemoveNode clears FParentNode or deletes this object, and
    // the parent is needed for the last notices.
    TWireAbstractNode* formerParent = FParentNode;
    if (IsPage()) {
        pages.append(this);
        if (formerParent)
            formerParent->RemoveNode(this, false);
    } else if (formerParent) {
        // Frees this folder: nothing of it may be touched afterwards.
        formerParent->RemoveNode(this, true);
    }

    // The pages were gathered backwards. A folder with page A, a subfolder with page B, and page C
    // gives C, B, A, so the reversal restores A, B, C and also puts a page before the pages it
    // held.
    std::reverse(pages.begin(), pages.end());
    TWireMainTrashModule* trash = document->TrashModule();
    for (TWireAbstractNode* page : pages) {
        Check(page->FNodeItems.empty());
        // These pages have no parent at this point, so MoveToParent goes straight to adding them
        // to the trash.
        page->MoveToParent(trash);
        Check(page->FNodeItems.empty());
    }
    document->Notification()->NotifyTrashChange();
    if (formerParent && document->CanUpdate())
        formerParent->NotifyTitleChangeUp();
}

// The modified date is copied from the creation date instead of reading the clock twice, so the
// two are equal on a new node.
void TWireAbstractNode::StampTeamCreation()
{
    FAuthor = SignedInUser().NumericID();
    FCreateDate = NodeNow();
    FModifiedDate = FCreateDate;
    FIsDeleted = false;
    FSyncVersion = 0;
    FLastEditor = FAuthor;
}

// Copies a node and, with ADeep, its subtree. The result already points to the original's parent
// but is not in that parent's list, so the caller owns it and has to insert it. Any failure gives
// null instead of an exception.
TWireAbstractNode* TWireAbstractNode::Clone(bool ADeep, bool IsChangeID) const
{
    const QString newID = IsChangeID ? NewGuidStr() : FID;
    TWireAbstractNode* clone = nullptr;
    try {
        // The original's parent is handed over so that the copy can reach the document while its
        // data is assigned.
        clone = CreateInstance(FParentNode, newID);
        clone->AssignNodeData(this);
        if (IsTeamDocument()) {
            clone->StampTeamCreation();
            clone->SetIsModified(true);
            clone->SetLockInfoIsMine();
        }
        if (ADeep) {
            for (const TWireAbstractNode* child : NodeItems()) {
                TWireAbstractNode* childClone = child->Clone(true, IsChangeID);
                // A child that failed comes back as null; throwing here gives up the whole copy
                // instead of returning one with gaps.
                if (!childClone)
                    throw Exception(QStringLiteral("UnKnown Error."));
                try {
                    clone->AddNode(childClone, true, true);
                } catch (...) {
                    // The refused child is not yet owned by the clone, so it has to be freed here.
                    delete childClone;
                    throw;
                }
            }
        }
        if (clone->IsPageOrMaster())
            if (TWireAbstractDocument* document = GetDocument()) {
                document->CloneHubs()->AddIDPair(FID, newID);
                document->CloneHubs()->AddNewItem(clone);
            }
    } catch (...) {
        // Deleting the clone also frees the child copies already attached to it, and each copied
        // page or master leaves the hubs through its destructor.
        delete clone;
        clone = nullptr;
    }
    TWireAbstractDocument* document = GetDocument();
    // The title notices for the ancestors and the source go out even if copying failed. The notice
    // about a new node needs a clone.
    if (document && document->CanUpdate()) {
        for (TWireAbstractNode* node = FParentNode; node; node = node->FParentNode)
            document->Notification()->NotifyTitleChange(node);
        document->Notification()->NotifyTitleChange(const_cast<TWireAbstractNode*>(this));
    }
    if (clone && document)
        document->Notification()->NotfiyAddNode(clone);
    return clone;
}

// Copies title, expansion, status and visibility. ID, dates, deletion mark and lock stay those of
// the new node, and FIsFolder follows from its own type, not from the source.
void TWireAbstractNode::AssignNodeData(const TWireAbstractNode* ASource)
{
    Check(ASource != nullptr);
    FTitle = ASource->FTitle;
    FIsExpanded = ASource->FIsExpanded;
    FPageStatus = ASource->FPageStatus;
    FIsShowNode = ASource->FIsShowNode;
    FIsFolder = FNodeDataType == TNodeDataType::ndtModuleData;
}

void TWireAbstractNode::CreateNew()
{
    if (IsTeamDocument()) {
        StampTeamCreation();
        FIsModified = true;
    }
    SetLockInfoIsMine();
}

// ---- team lock record -----------------------------------------------------------------

void TWireAbstractNode::SetDefaultLockInfo(bool IsNotify)
{
    FLockEditor.PageID.clear();
    FLockEditor.UserName.clear();
    FLockEditor.UserEmail.clear();
    FLockEditor.UserID = 0;
    FLockEditor.LockTime = NodeNow();
    if (IsNotify)
        NotifyLockChange();
}

void TWireAbstractNode::SetLockEidtorInfo(const TEnterprisePageLockInfo& AValue)
{
    FLockEditor = AValue;
    NotifyLockChange();
}

// Does nothing outside team documents or in demo player mode. Without a signed-in user only PageID
// is filled in, and the notice still goes out.
void TWireAbstractNode::SetLockInfoIsMine()
{
    if (IsDemoPlayerMode() || !IsTeamDocument())
        return;
    FLockEditor.PageID = FID;
    const TSignedInUser user = SignedInUser();
    if (user.IsSignedIn()) {
        FLockEditor.UserID = user.NumericID();
        FLockEditor.UserName = user.NickName;
        FLockEditor.UserEmail = user.Email;
        FLockEditor.LockTime = NodeNow();
    }
    NotifyLockChange();
}

// Outside team projects there are no locks to respect, so the answer is true. Otherwise the lock
// holder's number is compared as text with the signed-in user's ID.
bool TWireAbstractNode::IsLockedEditor() const
{
    if (IsTeamProject() && !IsDemoPlayerMode())
        return QString::number(FLockEditor.UserID) == SignedInUser().ID;
    return true;
}

// The node itself must be free, and a lock held by the current user also counts as taken. Visible
// nodes below it may be locked by that user, but not by anyone else. Deleted nodes pass without a
// test.
bool TWireAbstractNode::CanLockCurrentPage() const
{
    if (FIsDeleted)
        return true;
    if (FLockEditor.UserID != 0)
        return false;
    const int me = SignedInUser().NumericID();
    for (const TWireAbstractNode* node : GetAllVisibleNodes(false))
        if (node->FLockEditor.UserID != 0 && node->FLockEditor.UserID != me)
            return false;
    return true;
}

// ==== incoming links =====================================================================

void TWireComLinkSource::SetSourcePageID(const QString& AValue)
{
    FSourcePageID = AValue;
    FLinkSources->UpdateComLinkSource(this);
}

void TWireComLinkSource::SetComID(const QString& AValue)
{
    FComID = AValue;
    FLinkSources->UpdateComLinkSource(this);
}

bool TWireComLinkSource::IsEqual(const TWireComLinkSource* AOther) const
{
    return AOther && AOther->FSourcePageID == FSourcePageID && AOther->FComID == FComID;
}

bool TWireComLinkSource::IsEqualQuery(const QString& ASourcePageID, const QString& AComID) const
{
    return FSourcePageID == ASourcePageID && FComID == AComID;
}

void TWireComLinkSources::MarkPageModified()
{
    if (FAbstractPage)
        FAbstractPage->SetIsModified(true);
}

// The list owns the entry. Each entry is allocated separately, so the returned pointer stays valid
// while the list grows.
TWireComLinkSource* TWireComLinkSources::CreateComLinkSource()
{
    FComLinkSources.push_back(std::make_unique<TWireComLinkSource>(this));
    return FComLinkSources.back().get();
}

TWireComLinkSource* TWireComLinkSources::FindComLinkSource(const QString& ASourcePageID, const QString& AComID) const
{
    for (const auto& source : FComLinkSources)
        if (source->IsEqualQuery(ASourcePageID, AComID))
            return source.get();
    return nullptr;
}

// Unlike the search by two IDs, this one never matches a source that is not valid.
TWireComLinkSource* TWireComLinkSources::FindComLinkSource(const TWireComLinkSource* ASource) const
{
    if (!ASource || !ASource->IsValid())
        return nullptr;
    for (const auto& source : FComLinkSources)
        if (source->IsEqual(ASource))
            return source.get();
    return nullptr;
}

// Finds or creates, so asking twice for the same pair of IDs does not add a second entry.
TWireComLinkSource* TWireComLinkSources::GetComLinkSource(const QString& ASourcePageID, const QString& AComID)
{
    if (TWireComLinkSource* found = FindComLinkSource(ASourcePageID, AComID))
        return found;
    TWireComLinkSource* source = CreateComLinkSource();
    source->SetSourcePageID(ASourcePageID);
    source->SetComID(AComID);
    return source;
}

void TWireComLinkSources::UpdateComLinkSource(const TWireComLinkSource* ASource)
{
    if (!FindComLinkSource(ASource))
        MarkPageModified();
}

void TWireComLinkSources::RemoveComLinkSource(TWireComLinkSource* ASource)
{
    // Matches by address, not by content, so an equal entry elsewhere in the list stays. ASource
    // is destroyed by the erase.
    const auto found = std::find_if(FComLinkSources.begin(), FComLinkSources.end(),
                                    [ASource](const auto& source) { return source.get() == ASource; });
    if (found == FComLinkSources.end())
        return;
    FComLinkSources.erase(found);
    MarkPageModified();
}

// Keeps the first of several equal entries. With A, B, A the entry at index 2 equals the one at
// index 0 and goes, leaving A, B. Going backwards, an erase shifts only entries that were already
// tested.
void TWireComLinkSources::CheckAndCleanEqualLinkSource()
{
    for (int i = int(FComLinkSources.size()) - 1; i >= 1; --i) {
        for (int j = 0; j < i; ++j) {
            if (FComLinkSources[size_t(j)]->IsEqual(FComLinkSources[size_t(i)].get())) {
                FComLinkSources.erase(FComLinkSources.begin() + i);
                MarkPageModified();
                break;
            }
        }
    }
}

void TWireComLinkSources::CleanInvalidLinkSource()
{
    if (!FAbstractPage)
        return;
    // Needs the page's content, so this loads the page if it is not in memory.
    const QSet<QString> ids = FAbstractPage->AbstractPageDocument()->GetAllComIds();
    // Backwards, because RemoveComLinkSource erases from the same list.
    for (int i = int(FComLinkSources.size()) - 1; i >= 0; --i)
        if (!ids.contains(FComLinkSources[size_t(i)]->ComID()))
            RemoveComLinkSource(FComLinkSources[size_t(i)].get());
}

// ==== pages ==============================================================================

TWireAbstractPage::TWireAbstractPage(TWireAbstractNode* AParentNode, const QString& AID, TNodeDataType AType)
    : TWireAbstractNode(AParentNode, AID, AType),
      FLinkSources(std::make_unique<TWireComLinkSources>(this)),
      FImageList(std::make_unique<TDocumentImageList>(false))
{
}

TWireAbstractPage::~TWireAbstractPage()
{
    // Uses the reference kept since the page entered the set, so no path through the document is
    // needed here. The set may have gone first, and then lock gives null.
    if (const auto set = FEnteredSet.lock())
        set->RemoveLoadedPage(this);
}

IDocumentPageDataManagement* TWireAbstractPage::PageSet() const
{
    const TWireAbstractDocument* document = GetDocument();
    return document ? document->PageDataManagement() : nullptr;
}

void TWireAbstractPage::EnterPageSet()
{
    const TWireAbstractDocument* document = GetDocument();
    // Master pages do not enter the set.
    if (!document || !IsPage())
        return;
    TLoadPageDataBracket bracket(document->PageDataManagement());
    document->PageDataManagement()->AddLoadedPage(this);
    FEnteredSet = document->PageDataManagementRef();
}

void TWireAbstractPage::LeavePageSet()
{
    if (!IsPage())
        return;
    if (IDocumentPageDataManagement* set = PageSet()) {
        TLoadPageDataBracket bracket(set);
        set->RemoveLoadedPage(this);
    }
}

// Reads the content on first use. A content object put in by ReplacePageDocument is returned as it
// is, even if the page does not count as loaded. The page keeps ownership, and RecyclePage makes
// the pointer invalid.
TWireAbstractPageDocument* TWireAbstractPage::AbstractPageDocument()
{
    if (!FIsLoaded && !FAbstractPageDocument)
        LoadPage();
    return FAbstractPageDocument.get();
}

void TWireAbstractPage::ReplacePageDocument(std::unique_ptr<TWireAbstractPageDocument> ADocument)
{
    FAbstractPageDocument = std::move(ADocument);
}

// Moves the page's data from the store into memory, or starts a new page if the store has no
// entry. After a successful read the only copy is the one in memory, which is why RecyclePage
// insists on a saved entry.
void TWireAbstractPage::LoadPage()
{
    if (FIsLoaded)
        return;
    TWireAbstractDocument* document = GetDocument();
    IDocumentDataStore* store = document ? document->GetDataStore() : nullptr;
    const QString path = GetPath();
    if (store && store->IsExist(path)) {
        // Read into a local object first: if reading throws, the page is still unloaded and can be
        // tried again.
        auto pageDocument = CreatePageDocument();
        pageDocument->LoadFromStream(store->LoadResource(path));
        // The stored entry goes only once the page holds its data: a page that cannot be
        // read keeps its entry and is written back unchanged.
        store->RemoveResource(path);
        // The node's ID wins over whatever ID the stored data carries.
        pageDocument->SetID(FID);
        FAbstractPageDocument = std::move(pageDocument);
        document->ResolvePageImages(this);
        FIsLoaded = true;
    } else {
        CreateNew();
    }
    EnterPageSet();
}

void TWireAbstractPage::RecyclePage()
{
    if (!FIsLoaded)
        return;
    TWireAbstractDocument* document = GetDocument();
    IDocumentDataStore* store = document ? document->GetDataStore() : nullptr;
    // Loading removed the stored entry, so without a fresh one the content would be lost when it
    // is dropped here.
    if (!store || !store->IsExist(GetPath()))
        throw Exception(QStringLiteral("You must before save page data to data store."));
    FAbstractPageDocument.reset();
    FIsModified = false;
    FIsLoaded = false;
    LeavePageSet();
}

void TWireAbstractPage::LoadThumb()
{
    if (FIsLoadedThumb)
        return;
    // Set before the attempt, so that a missing or unreadable thumbnail is not looked for again on
    // each access.
    FIsLoadedThumb = true;
    try {
        TWireAbstractDocument* document = GetDocument();
        IDocumentDataStore* store = document ? document->GetDataStore() : nullptr;
        const QString path = GetThumbPath();
        if (!store || !store->IsExist(path))
            return;
        const QByteArray bytes = store->LoadResource(path);
        store->RemoveResource(path);
        FThumb = QImage::fromData(bytes);
    } catch (...) {
        // A thumbnail that cannot be read counts as absent.
        FThumb = QImage();
    }
}

void TWireAbstractPage::CreateNew()
{
    auto pageDocument = CreatePageDocument();
    pageDocument->SetPageVersion(PageVersion);
    pageDocument->SetMinAllowVersion(PageVersion);
    pageDocument->SetID(FID);
    FAbstractPageDocument = std::move(pageDocument);
    FIsModified = true;
    FIsLoaded = true;
    // A new page has no stored thumbnail, so none is to be looked for.
    FIsLoadedThumb = true;
    if (IsTeamDocument()) {
        StampTeamCreation();
        FIsModified = true;
    }
}

// A loaded page is written from memory, any other is passed on as the bytes in the store. This
// lets an unloaded page be copied without loading it. If there is neither, the result is empty.
QByteArray TWireAbstractPage::SaveToStream() const
{
    if (FIsLoaded && FAbstractPageDocument)
        return FAbstractPageDocument->SaveToStream();
    TWireAbstractDocument* document = GetDocument();
    IDocumentDataStore* store = document ? document->GetDataStore() : nullptr;
    return store && store->IsExist(GetPath()) ? store->LoadResource(GetPath()) : QByteArray();
}

QString TWireAbstractPage::GetThumbPath() const
{
    return QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/") + FID + QStringLiteral(".png");
}

const QImage& TWireAbstractPage::Thumb()
{
    LoadThumb();
    return FThumb;
}

void TWireAbstractPage::SetThumb(const QImage& AValue)
{
    if (AValue.isNull()) {
        FThumb = QImage();
        return;
    }
    if (AValue.width() == ThumbSide && AValue.height() == ThumbSide) {
        FThumb = AValue.copy();
    } else {
        // Scaled into the square, centred on a transparent ground.
        const QImage scaled = AValue.scaled(ThumbSide, ThumbSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage square(ThumbSide, ThumbSide, QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        // The offsets centre the picture. A source of 320 by 200 is scaled to 160 by 100 and drawn
        // at 0, 30, with transparent strips of 30 pixels above and below.
        painter.drawImage((ThumbSide - scaled.width()) / 2, (ThumbSide - scaled.height()) / 2, scaled);
        painter.end();
        FThumb = square;
    }
    FIsLoadedThumb = true;
    // Records which state of the page the picture shows. While updates are held back the old code
    // stays.
    if (CanUpdate())
        FThumbCode = FRandomCode;
}

bool TWireAbstractPage::IsNeedMakeThumb()
{
    return Thumb().isNull() || FThumbCode != FRandomCode;
}

void TWireAbstractPage::SetIsLoadToWorker(bool AValue)
{
    // Only a page whose content is in memory can change its canvas state.
    Check(FIsLoaded);
    FIsLoadToWorker = AValue;
    if (!IsPage())
        return;
    IDocumentPageDataManagement* set = PageSet();
    if (!set)
        return;
    // A page on the canvas stays out of the set, so no trim can unload the page being edited.
    TLoadPageDataBracket bracket(set);
    if (AValue) {
        set->RemoveLoadedPage(this);
    } else {
        set->AddLoadedPage(this);
        FEnteredSet = GetDocument()->PageDataManagementRef();
    }
}

void TWireAbstractPage::AssignNodeData(const TWireAbstractNode* ASource)
{
    const auto* source = dynamic_cast<const TWireAbstractPage*>(ASource);
    Check(source != nullptr);
    TWireAbstractNode::AssignNodeData(ASource);
    if (!source->FThumb.isNull())
        FThumb = source->FThumb.copy();
    // The content travels as bytes, so the copy shares no objects with its source, and a source
    // that is not loaded stays that way. Empty bytes leave the fresh document as it is.
    const QByteArray bytes = source->SaveToStream();
    auto pageDocument = CreatePageDocument();
    if (!bytes.isEmpty())
        pageDocument->LoadFromStream(bytes);
    FAbstractPageDocument = std::move(pageDocument);
    FIsLoaded = true;
    // Keeps LoadThumb from replacing the copied picture, or its absence, with one from the store.
    FIsLoadedThumb = true;
    FImageList->Clear();
    FImageList->AddRange(*source->FImageList);
}

TWirePage::TWirePage(TWireAbstractNode* AParentNode, const QString& AID)
    : TWireAbstractPage(AParentNode, AID, TNodeDataType::ndtPageData)
{
}

TWireAbstractNode* TWirePage::CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const
{
    return new TWirePage(AParentNode, AID);
}

QString TWirePage::GetPath() const { return QStringLiteral("WFX/") + FID + QStringLiteral(".wfx"); }

std::unique_ptr<TWireAbstractPageDocument> TWirePage::CreatePageDocument() const
{
    return std::make_unique<Pages::TWirePageDocument>();
}

Pages::TWirePageDocument* TWirePage::PageDocument()
{
    // The cast rests on CreatePageDocument making this type, so ReplacePageDocument must be given
    // the same type for a page.
    return static_cast<Pages::TWirePageDocument*>(AbstractPageDocument());
}

// Takes its starting values from the project's settings. LoadPage also comes here when the store
// has no entry for the page.
void TWirePage::CreateNew()
{
    TWireAbstractPage::CreateNew();
    auto* page = static_cast<Pages::TWirePageDocument*>(FAbstractPageDocument.get());
    if (const TWireAbstractDocument* document = GetDocument()) {
        const TWireProjectParams& params = document->ProjectParam()->Params;
        page->SetPageVersion(PageVersion);
        page->SetWirePlatform(params.WirePlatform);
        page->SetDefaultPageSize(params.FDefaultPageSize);
        page->SetPageSize(params.FDefaultPageSize);
        // Orientation and page ratio are taken over for phone and tablet projects only.
        if (params.WirePlatform == TWirePlatform::WtMobile || params.WirePlatform == TWirePlatform::WtPad) {
            page->SetScreenOrientation(params.ScreenOrientation);
            page->SetMobilePageRatio(params.PageRatio);
        }
        page->SetBackgroundColor(params.FBackgroundColor);
        page->SetFontSize(params.FDefaultFontSize);
        page->SetFontFamily(params.FDefaultFontFamily);
    }
    SetLockInfoIsMine();
}

void TWirePage::AfterUpdateData()
{
    if (TWireAbstractDocument* document = GetDocument())
        document->RefreshMasterReferenceInPage(this);
}

void TWirePage::SetIsLastOpen(bool AValue)
{
    FIsLastOpen = AValue;
    if (AValue)
        if (TWireAbstractDocument* document = GetDocument())
            document->SetLastOpenPage(this);
}

QList<TWireMasterPage*> TWirePage::GetUsingMasters()
{
    QList<TWireMasterPage*> masters;
    const TWireAbstractDocument* document = GetDocument();
    if (!document)
        return masters;
    // Loads the page if necessary. IDs that are not found among the masters are skipped without an
    // error.
    for (const QString& id : PageDocument()->GetAllRefMasterID()) {
        auto* master = dynamic_cast<TWireMasterPage*>(document->MasterModule()->FindNodeByID(id));
        if (master)
            masters.append(master);
    }
    return masters;
}

TWireMasterPage::TWireMasterPage(TWireAbstractNode* AParentNode, const QString& AID)
    : TWireAbstractPage(AParentNode, AID, TNodeDataType::ndtMasterPageData)
{
}

TWireAbstractNode* TWireMasterPage::CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const
{
    return new TWireMasterPage(AParentNode, AID);
}

QString TWireMasterPage::GetPath() const { return QStringLiteral("Master/") + FID + QStringLiteral(".wfx"); }

QString TWireMasterPage::GetTreePath(const QString& ADelimiter) const
{
    Q_UNUSED(ADelimiter);
    return FTitle;
}

std::unique_ptr<TWireAbstractPageDocument> TWireMasterPage::CreatePageDocument() const
{
    return std::make_unique<TWireMasterDocument>();
}

TWireMasterDocument* TWireMasterPage::MasterDocument()
{
    return static_cast<TWireMasterDocument*>(AbstractPageDocument());
}

void TWireMasterPage::CreateNew()
{
    TWireAbstractPage::CreateNew();
    // The base class stamps a creation date in team documents only, but masters need one
    // everywhere because they can be sorted by it.
    FCreateDate = NodeNow();
}

void TWireMasterPage::AssignNodeData(const TWireAbstractNode* ASource)
{
    TWireAbstractPage::AssignNodeData(ASource);
    if (const auto* source = dynamic_cast<const TWireMasterPage*>(ASource))
        FPageReferences = source->FPageReferences;
}

int TWireMasterPage::PageReference(const QString& APageID) const
{
    for (const auto& [pageID, count] : FPageReferences)
        if (pageID == APageID)
            return count;
    // Tells a page that is not recorded from one recorded with a count of 0.
    return -1;
}

// Replaces the count instead of adding to it: a recorded 2 followed by a call with 3 gives 3.
void TWireMasterPage::AddPageReference(const QString& APageID, int ARefCount)
{
    bool found = false;
    for (auto& [pageID, count] : FPageReferences)
        if (pageID == APageID) {
            count = ARefCount;
            found = true;
        }
    if (!found)
        FPageReferences.append({APageID, ARefCount});
    SetIsModified(true);
}

void TWireMasterPage::RemovePageReference(const QString& APageID)
{
    const qsizetype before = FPageReferences.size();
    FPageReferences.removeIf([&](const QPair<QString, int>& ref) { return ref.first == APageID; });
    if (FPageReferences.size() != before)
        SetIsModified(true);
}

QStringList TWireMasterPage::ToPageReferenceArray() const
{
    QStringList ids;
    for (const auto& reference : FPageReferences)
        ids.append(reference.first);
    return ids;
}

void TWireMasterPage::CleanupPageReferences()
{
    const TWireAbstractDocument* document = GetDocument();
    if (!document)
        return;
    // Walks a copy of the IDs, since RemovePageReference changes the list. Only the main module is
    // searched, so a page that has gone to the trash loses its reference.
    for (const QString& pageID : ToPageReferenceArray())
        if (!document->MainModule()->FindNodeByID(pageID))
            RemovePageReference(pageID);
}

// ==== modules ============================================================================

TWireModule::TWireModule(TWireAbstractNode* AParentNode, const QString& AID)
    : TWireModule(AParentNode, AID, TNodeDataType::ndtModuleData)
{
}

TWireModule::TWireModule(TWireAbstractNode* AParentNode, const QString& AID, TNodeDataType AType)
    : TWireAbstractModule(AParentNode, AID, AType)
{
}

TWireAbstractNode* TWireModule::CreateInstance(TWireAbstractNode* AParentNode, const QString& AID) const
{
    return new TWireModule(AParentNode, AID);
}

// A root has no parent and holds the document pointer itself, for the nodes below to find. It
// counts as in the tree from the start, so whatever is inserted below it is added to the
// document's count.
TWireAbstractMainModule::TWireAbstractMainModule(TWireAbstractDocument* ADocument, TNodeDataType AType)
    : TWireModule(nullptr, NewGuidStr(), AType), FDocument(ADocument)
{
    FInTree = true;
}

// A root is built from a document, not from a parent and an ID, so it cannot be copied through
// Clone.
TWireAbstractNode* TWireAbstractMainModule::CreateInstance(TWireAbstractNode*, const QString&) const
{
    RaiseUnknown();
}

TWireMainModule::TWireMainModule(TWireAbstractDocument* ADocument)
    : TWireAbstractMainModule(ADocument, TNodeDataType::ndtMainModuleData)
{
}

TWireMainTrashModule::TWireMainTrashModule(TWireAbstractDocument* ADocument)
    : TWireAbstractMainModule(ADocument, TNodeDataType::ndtMainRecoveryModuleData)
{
}

// A trash titled "Old" gives "[Old]"; the brackets set it apart from an ordinary folder.
QString TWireMainTrashModule::GetTreePath(const QString& ADelimiter) const
{
    Q_UNUSED(ADelimiter);
    return QLatin1Char('[') + FTitle + QLatin1Char(']');
}

TWireMainMasterModule::TWireMainMasterModule(TWireAbstractDocument* ADocument)
    : TWireAbstractModule(nullptr, NewGuidStr(), TNodeDataType::ndtMasterModuleData), FDocument(ADocument)
{
    FInTree = true;
}

TWireAbstractNode* TWireMainMasterModule::CreateInstance(TWireAbstractNode*, const QString&) const
{
    RaiseUnknown();
}

void TWireMainMasterModule::SetSortType(TAssetSortType AValue)
{
    FSortType = AValue;
    Sort();
}

// Reorders the child list itself, so NodeItems and ToArray follow the new order.
void TWireMainMasterModule::Sort()
{
    // Masters created less than a day apart count as equal; that relation is not
    // transitive, so a stable insertion sort (which never needs it to be) orders them.
    const auto before = [this](const TWireAbstractNode* a, const TWireAbstractNode* b) {
        if (FSortType == TAssetSortType::stSortByName)
            return a->Title().compare(b->Title(), Qt::CaseInsensitive) < 0;
        // Older masters come first. Two made at 10:00 and 20:00 on one day are within 86,400,000
        // milliseconds and keep their present order, while two made two days apart are put in
        // order.
        return qAbs(a->CreateDate().msecsTo(b->CreateDate())) >= qint64(24) * 3600 * 1000
            && a->CreateDate() < b->CreateDate();
    };
    for (size_t i = 1; i < FNodeItems.size(); ++i) {
        TWireAbstractNode* item = FNodeItems[i];
        size_t j = i;
        // Entries that belong behind the item move one place right until its place is free. The
        // test is strict, so equal entries never pass each other.
        while (j > 0 && before(item, FNodeItems[j - 1])) {
            FNodeItems[j] = FNodeItems[j - 1];
            --j;
        }
        FNodeItems[j] = item;
    }
}

// Children that are not master pages are left out by the cast.
QList<TWireMasterPage*> TWireMainMasterModule::ToArray() const
{
    QList<TWireMasterPage*> masters;
    for (TWireAbstractNode* node : NodeItems())
        if (auto* master = dynamic_cast<TWireMasterPage*>(node))
            masters.append(master);
    return masters;
}
