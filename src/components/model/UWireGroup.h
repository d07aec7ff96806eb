#pragma once
// Groups hold components: the child list whose order is the z-order, the selection,
// listeners told of added, removed, reordered and selected children, searches, the arrange
// commands, group editing, deleting and locking, and the creation of children from XML.
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "components/model/UWireComBase.h"

class TWireGroup;
class IPageWorkerCanvas;
class TCommandBase;
class TDeleteCmd;

enum class TGroupChildCoordinateMode { cmAbsolute, cmRelative };
enum class TComSelectionMode { CsNone, CsSameType, CsMultiType };
enum class TComsAlignment { CaLeft, CaCenter, CaRight, CaTop, CaMiddle, CaBottom, CaEqualSpaceHori, CaEqualSpaceVert };
enum class TComsSizeMode { CsShrikToSmallestHori, CsGrowToLargestHori, CsByValueHori, CsShrikToSmallestVert,
                           CsGrowToLargestVert, CsByValueVert };

using TWireComList = QList<TWireComponent*>;

// A listener method of an object; two are the same when object and method are.
template <typename... Args>
struct TGroupListener {
    const void* Object = nullptr;
    QByteArray Method;
    std::function<void(Args...)> Call;
    bool operator==(const TGroupListener& o) const { return Object == o.Object && Method == o.Method; }
};

template <typename... Args, typename TObj>
TGroupListener<Args...> MakeGroupListener(TObj* AObject, void (TObj::*AMethod)(Args...))
{
    TGroupListener<Args...> l;
    l.Object = AObject;
    l.Method = QByteArray(reinterpret_cast<const char*>(&AMethod), int(sizeof(AMethod)));
    l.Call = [AObject, AMethod](Args... a) { (AObject->*AMethod)(a...); };
    return l;
}

using TWireGroupAddChildEvent = TGroupListener<TWireGroup*, const TWireComList&>;
using TWireGroupRemoveChildEvent = TGroupListener<TWireGroup*, const TWireComList&>;
using TWireGroupChildZOrderChangedEvent = TGroupListener<TWireGroup*>;
using TWireGroupSelectedsChangedEvent = TGroupListener<>;
using TWireGroupEditChangedEvent = TGroupListener<>;
using TWireOnComCreated = std::function<void(TWireGroup* AGroup, TWireComponent* ANewCreatedCom, bool AIsSetComEventsIncludeChildren)>;
using TWireBeforeDeleteCom = std::function<void(TWireComponent* ACom, bool AIsUpdateInteraction)>;
using TWireBeforeDeleteSelComs = std::function<void(const TWireComList& AComs)>;
using TWireGroupEditingStateChange = std::function<void(QObject* ASender, bool AIsEditState)>;

// Components that release resources before they leave the page.
class IComponentDelayReleaseNotify {
public:
    virtual ~IComponentDelayReleaseNotify() = default;
    virtual void DelayReleaseNotify() = 0;
};

// A container whose content the mouse wheel scrolls while it is edited on the canvas; true
// when it took the wheel (the canvas then does not scroll).
class IEditWheelScroll {
public:
    virtual ~IEditWheelScroll() = default;
    virtual bool EditWheelScroll(const QPointF& AScenePos, int ADelta, bool AShift) = 0;
};

class TWireGroupBase : public TWireComponent {
    Q_OBJECT
};

struct TWireGroupClipChilrenRecord {
    TWireGroupBase* Group = nullptr;
    bool ClipChilrenValue = false;
};

class TWireGroup : public TWireGroupBase {
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    // Groups nest no deeper than this when read from XML; deeper input is refused.
    static constexpr int kMaxNestingDepth = 200;
    // Raises the refusal for a walk over group XML that reached ADepth levels.
    static void CheckNestingDepth(int ADepth);

    TWireGroup();
    ~TWireGroup() override;
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;

    // ---- children ----
    const TWireComList& Items() const { return FItems; }
    const TWireComList& SelItems() const { return FSelItems; }
    int Count() const { return int(FItems.size()); }
    int IndexOf(const TWireComponent* ACom) const { return int(FItems.indexOf(const_cast<TWireComponent*>(ACom))); }
    bool IsRootGroup() const { return ID() == RootGroupID; }
    // Components put into this group belong to a repeater.
    bool IsInRepeater() const { return !RepeatID().isEmpty() || TypeID() == QLatin1String("RepeaterItem"); }
    // Makes the component a child at that index (clamped to the child count).
    void InsertItem(int AIndex, TWireComponent* ACom);
    // Takes the component out of the child and selection lists; the caller owns it afterwards.
    void RemoveItem(TWireComponent* ACom);
    // Moves a child and renumbers the z-orders like insert and remove.
    void MoveItem(int AFrom, int ATo);
    // Every child's z-order (from AFrom on) becomes its index. While insertions are
    // batched (TZOrderBatch) only the lowest index asked for is noted.
    void RenumberZOrders(int AFrom = 0);
    int GetComCount() const;
    int GetTotalComsCount() const { return GetComCount(); }
    int GetAllChildComCount() const { return GetComCount(); }
    // Descendants depth-first; a child group's descendants come before the group itself.
    void GetAllChildComs(TWireComList& AList) const;
    TWireGroup* RootGroup();
    virtual TWireGroup* GetChildGroupIfIgnoreSelfEdit() const;
    void Clear() {}
    virtual TWireGroup* ContentPanel() { return this; }
    virtual TWireGroup* OwnerPanel() { return ParentGroup(); }

    // ---- searches ----
    TWireComponent* GetComByID(const QString& AComID, bool AUseRecursion) const;
    virtual TWireComponent* GetComByAlias(const QString& AAlias) const;
    TWireComponent* GetTopZOrderCom(const QPointF& AAbsolutePos, bool AIsIgnoreLockedCom) const;
    TWireComponent* FindLockedComByPoint(const QPointF& APoint) const;
    virtual TWireComponent* DoFindTopInteractiveTargetCom(TWireComponent* ASelCom, const QPointF& AAbsolutePos);
    virtual void FindTopInteractiveTargetCom(const QPointF& AAbsolutePos, TWireComponent*& AResultCom);
    // The topmost hit-testable component at a scene point, at any depth, or none.
    virtual TWireComponent* HitTestComponent(const QPointF& AScenePos);

    // ---- selection ----
    void SelNone(bool AIsUpadteSelection);
    void SelOneItem(TWireComponent* ACom);
    void SelAll();
    void SelCurrentItems();
    void AddComToSelItems(TWireComponent* ACom);
    void RemoveComToSelItems(TWireComponent* ACom);
    TWireComponent* GetSelOneItem() const;
    TComSelectionMode GetComSelecionMode() const;
    bool SelItemsCanMove() const;
    bool SelItemsCanSize() const;
    void RefreshSels();
    QRectF GetSelComsRect() const { return GetAvailableComsRect(FSelItems); }
    QImage MakeScreenShotForSelComs();
    // The listed components of this group painted at scale 1 into a picture of their
    // rotated bounds; a null picture for none.
    QImage SnapComponents(const TWireComList& AComs);
    QString GetComXmlDataSheet(TWireComponent* ASourceCom);
    QString GetComsXmlDataSheet(const TWireComList& ASourceComList);
    QString GetSelComXmlDataSheets();
    // A child became hovered: the others lose their hover.
    void ChildHovered(TWireComponent* ACom);

    // ---- z-order ----
    void ChangeComsZOrder(TComsZOrderMode AMode);
    void MoveComToZOrder(TWireComponent* ACom, int AToZOrder);
    void ResetComsZOrder();
    void SetInvisualComsBringtoFront();

    // ---- listeners ----
    void AddComsAddNotify(const TWireGroupAddChildEvent& AEvent);
    void RemoveComsAddNotify(const TWireGroupAddChildEvent& AEvent);
    void AddComsRemoveNotify(const TWireGroupRemoveChildEvent& AEvent);
    void RemoveComsRemoveNotify(const TWireGroupRemoveChildEvent& AEvent);
    void AddComsZOrderChangedNotify(const TWireGroupChildZOrderChangedEvent& AEvent);
    void RemoveComsZOrderChangedNotify(const TWireGroupChildZOrderChangedEvent& AEvent);
    void AddComsSelectedChangedNotify(const TWireGroupSelectedsChangedEvent& AEvent);
    void RemoveComsSelectedChangedNotify(const TWireGroupSelectedsChangedEvent& AEvent);
    void AddGroupEditChangedNotify(const TWireGroupEditChangedEvent& AEvent);
    void RemoveGroupEditChangedNotify(const TWireGroupEditChangedEvent& AEvent);
    void NotificationComsAdd(const TWireComList& AComs);
    void NotificationComsRemove(const TWireComList& AComs);
    void NotificationComsZOrderChanged();
    void NotificationComsSelecteChanged();
    void NotificationGroupEditChanged();

    // ---- group editing ----
    void ChangeComsAlignment(TComsAlignment AMode);
    void SetComsEqualSpace(TComsAlignment AMode);
    void ChangeComsSize(TComsSizeMode AMode, float AValue);
    virtual QRectF GetAvailableComsRect(const TWireComList& AComs) const;
    static QRectF GetRotationRect(const TWireComponent* ACom);
    virtual QRectF GetEditingRect();
    virtual QRectF GetContentAbsoluteBounds();
    virtual void AdjustChildrenBounds();
    void ConfirmSizeModeAndMinSize();
    void EndEditGroupByClick(float AX, float AY);
    void OnSelfDblClick();
    virtual bool IsActiveGroup() const;
    virtual void OffsetSelection(float AX, float AY, bool ADoChange);
    virtual void RefreshSelectFrame();
    virtual void AdjustChildRect() {}
    virtual void doChildComMoved(TWireComponent*) {}
    virtual void doChildComSized(TWireComponent*) {}
    virtual void DoCreatedAsNewCom() {}
    virtual void doAfterNewComCreated();
    virtual void ApplyMasterShowState();
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;

    // ---- deleting and locking ----
    bool CanDeleteChildCom() const;
    void BeforeDelComs(const TWireComList* AComs);
    // The user deletes the selection: one step of the history through the page's edit
    // session (a group left with one child, or none, is dissolved in the same step).
    void DeleteSelComs();
    // Takes the selection off without a record; a group left with one child is dissolved,
    // the group itself stays even when emptied.
    void RemoveSelComs();
    // The user deletes one child: one step through the page's edit session.
    void DeleteChild(TWireComponent* ACom, bool AAutoUnGroup, bool AIsUpdateInteraction);
    // Deletes one child without a record.
    void DeleteCom2(TWireComponent* ACom, bool AAutoUnGroup, bool AIsUpdateInteraction);
    // Deletes every child without a record (a page being cleared or read again).
    void DeleteAllComs(bool ADelayFreeCom);
    // Deletes several children at once, without an undo step (undo and redo use it).
    void DeleteComs2(const TWireComList& AComs, bool AAutoUnGroup);
    // The user's locks: each one step through the page's edit session.
    void LockComs();
    void LockComsSizeSwitch();
    void UnLockCom(TWireComponent* ACom);
    void UnLockComSize(TWireComponent* ACom);
    // Moves the group's children into its parent at the group's place, keeping their page
    // positions, and frees the group; the children freed. (What the canvas's ungrouping
    // does to the tree.)
    static TWireComList DissolveGroup(TWireGroup* AGroup);

    // ---- creating children and the group XML ----
    // Makes a new child of the kind, without a record.
    virtual TWireComponent* CreateNewCom(const QString& ATypeID, const QPointF& APos, const QString& AAlias);
    // On the root of a mobile or pad page, a new docking kind goes to its edge.
    void DockMobileCom(TWireComponent* ACom);
    void CreateComItemsByXMLStr(const QString& AXMLStr, TWireComList* AResultList, const QPointF& AOffsetPos,
                                TCreateComFromXMLZOrderMode AZOrderMode, bool AIsForceAsRepeater);
    void CreateComItemsByXMLNode(pugi::xml_node AComItemsNode, TWireComList* AResultList, const QPointF& AOffsetPos,
                                 TCreateComFromXMLZOrderMode AZOrderMode, bool AIsForceAsRepeater);
    // Copies (components of a sheet) made by the user: one add step through the page's edit
    // session, whose redo makes them; AList gets the components that stand afterwards.
    void CloneCom(const QPointF& AOffset);
    void ImportCom(const QString& AXMLDataStr, TWireComList& AList, const QPointF& APos);
    void ResolveChildNodes();
    void PropertyToXML(pugi::xml_node AComNode) override;
    // Writes each child, in order, as a "control" element appended to AParent.
    void ChildrenToXML(pugi::xml_node AParent) const;
    void XMLToProperty(const pugi::xml_node& AComNode) override;
    QString MasterID() const { return FMasterID; }
    // The master page whose content a master instance shows.
    void SetMasterID(const QString& AValue) { FMasterID = AValue; }

    // ---- fields exposed as properties ----
    bool IsStopZOrdeChangedNotify() const { return FIsStopZOrderChangedNotify; }
    void SetIsStopZOrdeChangedNotify(bool AValue) { FIsStopZOrderChangedNotify = AValue; }
    bool IsStopEditChangedNotify() const { return FIsStopEditChangedNotify; }
    void SetIsStopEditChangedNotify(bool AValue) { FIsStopEditChangedNotify = AValue; }
    bool ImmediatelyResolveChildNodes() const { return FImmediatelyResolveChildNodes; }
    void SetImmediatelyResolveChildNodes(bool AValue) { FImmediatelyResolveChildNodes = AValue; }
    bool IsAllowChildChangeByResize() const { return FIsAllowChildChangeByResize; }
    void SetIsAllowChildChangeByResize(bool AValue) { FIsAllowChildChangeByResize = AValue; }
    TModeGroupEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TModeGroupEditMode AValue) { FEditMode = AValue; }
    bool IsForceCreateChild() const { return FIsForceCreateChild; }
    void SetIsForceCreateChild(bool AValue) { FIsForceCreateChild = AValue; }
    bool IsChildrenLayoutAutoSize() const { return FIsChildrenLayoutAutoSize; }
    void SetIsChildrenLayoutAutoSize(bool AValue) { FIsChildrenLayoutAutoSize = AValue; }
    TGroupChildCoordinateMode ChildrenCoordinateMode() const { return FChildrenCoordinateMode; }
    void SetChildrenCoordinateMode(TGroupChildCoordinateMode AValue) { FChildrenCoordinateMode = AValue; }
    bool IsAllowEmpty() const { return FIsAllowEmpty; }
    void SetIsAllowEmpty(bool AValue) { FIsAllowEmpty = AValue; }
    QSizeF EmptySize() const { return FEmptySize; }
    void SetEmptySize(const QSizeF& AValue) { FEmptySize = AValue; }
    QPointF EmptyPos() const { return FEmptyPos; }
    void SetEmptyPos(const QPointF& AValue) { FEmptyPos = AValue; }
    QPointF PosOffset() const { return FPosOffSet; }
    void SetPosOffset(const QPointF& AValue) { FPosOffSet = AValue; }
    bool IsIgnoreParentGroupEdit() const { return FIsIgnoreParentGroupEdit; }
    void SetIsIgnoreParentGroupEdit(bool AValue) { FIsIgnoreParentGroupEdit = AValue; }
    QRectF OldBoundBeforeEdit() const { return FOldBoundBeforeEdit; }
    void SetOldBoundBeforeEdit(const QRectF& AValue) { FOldBoundBeforeEdit = AValue; }
    QPointF ItemsOldAvailablePosBeforeEdit() const { return FItemsOldAvailablePosBeforeEdit; }
    void SetItemsOldAvailablePosBeforeEdit(const QPointF& AValue) { FItemsOldAvailablePosBeforeEdit = AValue; }
    QPointF MousePoint() const { return FMousePoint; }
    const std::vector<TWireGroupClipChilrenRecord>& ClipRecords() const { return FGroupClipchildrenRecordList; }
    TWireOnComCreated OnComCreated;
    TWireBeforeDeleteCom OnBeforeDeleteCom;
    TWireBeforeDeleteSelComs OnBeforeDeleteSelComs;
    TWireGroupEditingStateChange OnEditingStateChange;
    std::function<void()> OnSelectedItemChange;

    void MouseMove(TShiftState AShift, float AX, float AY) override;
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY) override;
    void GroupMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    bool doBeforeSkipPage() override;
    void SetIsDrawNoShowState(bool AValue) override;
    void SetIsShowLinkAreaWhenHover(bool AValue) override;

protected:
    QString GetDisplayName() const override;
    void DoSetIsShowInParent(bool AValue) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetLinkAreaOpacity() override;
    void doSetIsEditing(bool AValue) override;
    void DrawSelectionState(QPainter& ACanvas) override;
    IPageWorkerCanvas* Canvas() const;
    // Removes one child, freed at once.
    void RemoveChild(TWireComponent* ACom, bool AAutoUnGroup);
    void DetachAndFree(TWireComponent* ACom);
    // After children went: renumber, and dissolve a group left with one child (AAutoUnGroup).
    void ChildrenRemoved(bool AAutoUnGroup);
    void DeleteSelectedInto(TDeleteCmd* ACommand);
    // The step that deletes the selection, dissolving what the deletion leaves too small.
    std::unique_ptr<TCommandBase> DeleteSelStep();
    void ContentChanged(TPageContentChangedType AType);

private:
    void CreationWalk(TWireGroup* ATop, pugi::xml_node AN, TWireComList* AResultList, const QPointF& AOffsetPos,
                      TCreateComFromXMLZOrderMode AZOrderMode, bool AIsForceAsRepeater, int ADepth);
    void ExpandMaster(TWireGroup* ATop, TWireGroup* AMaster, int ADepth);
    void PrepareDelayRelease(TWireComponent* ACom);

    // Many children inserted in one go renumber the group once: each renumbering moves
    // every later child in the scene's stacking order.
    class TZOrderBatch {
    public:
        explicit TZOrderBatch(TWireGroup* AGroup);
        ~TZOrderBatch() { Finish(); }
        TZOrderBatch(const TZOrderBatch&) = delete;
        TZOrderBatch& operator=(const TZOrderBatch&) = delete;
        void Finish();

    private:
        TWireGroup* FGroup;
        bool FDone = false;
    };

    bool FIsStopZOrderChangedNotify = false;
    // The child at the index takes the index as its z-order and stacking value.
    void NumberChild(int AIndex);
    int FZOrderBatchDepth = 0;
    int FZOrderBatchFrom = -1; // -1: nothing to renumber
    bool FZOrderBatchUpdate = false; // children numbered during the batch: repaint at its end
    // Set when a pop-up kind (TWireFactory::IsInvisualInteractiveCom) first becomes a
    // child; a component's type never changes, so while false no child is one.
    bool FMayHoldInvisualComs = false;
    std::vector<TWireGroupAddChildEvent> FAddChildEvents;
    std::vector<TWireGroupRemoveChildEvent> FRemoveChildEvents;
    std::vector<TWireGroupChildZOrderChangedEvent> FChangeChildZOrderEvents;
    std::vector<TWireGroupSelectedsChangedEvent> FSelChangedEvents;
    std::vector<TWireGroupEditChangedEvent> FEditChangedEvents;
    TWireComList FItems;
    TWireComList FSelItems;
    QPointF FMousePoint;
    bool FIsChildrenLayoutAutoSize = true;
    QRectF FOldBoundBeforeEdit;
    QPointF FItemsOldAvailablePosBeforeEdit;
    TModeGroupEditMode FEditMode = TModeGroupEditMode::emNormal;
    bool FIsAllowEmpty = false;
    TGroupChildCoordinateMode FChildrenCoordinateMode = TGroupChildCoordinateMode::cmAbsolute;
    QPointF FPosOffSet;
    bool FIsIgnoreParentGroupEdit = false;
    QPointF FEmptyPos;
    QSizeF FEmptySize{50, 50};
    bool FIsForceCreateChild = false;
    bool FIsAllowChildChangeByResize = true;
    std::vector<TWireGroupClipChilrenRecord> FGroupClipchildrenRecordList;
    bool FImmediatelyResolveChildNodes = true;
    bool FIsStopEditChangedNotify = false;
    QString FMasterID;
    // The group's own element when its children wait to be resolved.
    std::unique_ptr<pugi::xml_document> FDeferredChildren;
};

// While one lives on this thread, master instances read from XML keep their children's
// identifiers: undo and redo put back the components that were, and links and
// interactions elsewhere name them.
class TKeepControlIDs {
public:
    TKeepControlIDs();
    ~TKeepControlIDs();
    TKeepControlIDs(const TKeepControlIDs&) = delete;
    TKeepControlIDs& operator=(const TKeepControlIDs&) = delete;
    static bool Active();

private:
    bool FOld;
};
