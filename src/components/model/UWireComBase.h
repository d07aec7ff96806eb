#pragma once
// The base of everything that stands on a page: identity, geometry, look, state, page
// links, interactions and the component's own "control" element.
//
// Components are built in two phases: the constructor only makes the object; the factory
// then calls Initialize (where overridden operations of the kind run) and
// AfterConstruction. Components use no pixmaps, widgets or graphics effects, so a page can
// be built and painted on a worker thread without a scene.
#include <QMetaEnum>
#include <QMetaProperty>
#include <QFlags>
#include <QImage>
#include <QPainterPath>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <typeinfo>
#include <vector>

#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWirePageDrawn.h"
#include "components/model/UWireDispatcher.h"
#include "Tavren/UWireTypes.h"
#include "components/model/UWorkerInterface.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

class QTimer;
class QGraphicsSceneMouseEvent;
class QGraphicsSceneHoverEvent;
class TWireComModel;
class TWireComState;
class TWireComStateList;
class TWireComXmlReader;
class TWireGroup;
class TWirePageDocument;

// Directions in which a component may be resized on the canvas.
enum class TDirection { SmHori = 0x1, SmVert = 0x2 };
Q_DECLARE_FLAGS(TComSizeModes, TDirection)
Q_DECLARE_OPERATORS_FOR_FLAGS(TComSizeModes)

enum class TSelectionMode { SmAuto, SmManual };

class TWireComponent;

// A callback most components never get (preview and editor hooks): one pointer until set.
// Set, tested and called as the std::function F it holds.
template <typename F>
class TLazyCallback {
public:
    TLazyCallback() = default;
    template <typename G>
    TLazyCallback& operator=(G&& ACall)
    {
        F call(std::forward<G>(ACall));
        if (call)
            FCall = std::make_unique<F>(std::move(call));
        else
            FCall.reset();
        return *this;
    }
    explicit operator bool() const { return FCall && *FCall; }
    template <typename... A>
    decltype(auto) operator()(A&&... AArgs) const
    {
        return (*FCall)(std::forward<A>(AArgs)...);
    }

private:
    std::unique_ptr<F> FCall;
};

// A range whose object is made only when someone asks for it (the inspector, undo, a
// setter taking a range): most components never do, and a page makes thousands of them.
// Until then its four numbers live inline and read and write the same.
class TLazyRange {
public:
    TLazyRange(float AValue, float AMin, float AMax, float AFrequency)
        : FValue(AValue), FMin(AMin), FMax(AMax), FFrequency(AFrequency) {}
    TLazyRange(const TLazyRange&) = delete;
    TLazyRange& operator=(const TLazyRange&) = delete;

    TRange* Get() const
    {
        if (!FRange)
            FRange = std::make_unique<TRange>(FValue, FMin, FMax, FFrequency);
        return FRange.get();
    }
    TRange* operator->() const { return Get(); }
    bool IsMade() const { return FRange != nullptr; }
    float Value() const { return FRange ? FRange->Value() : FValue; }
    void SetValue(float AValue)
    {
        if (FRange)
            FRange->SetValue(AValue);
        else
            FValue = AValue;
    }
    void CopyFrom(const TRange* ASource)
    {
        if (!ASource)
            return;
        CopyFromNewDatas(ASource->Value(), ASource->Min(), ASource->Max(), ASource->Frequency());
    }
    void CopyFromNewDatas(float AValue, float AMin, float AMax, float AFrequency)
    {
        if (FRange) {
            FRange->CopyFromNewDatas(AValue, AMin, AMax, AFrequency);
            return;
        }
        FValue = AValue;
        FMin = AMin;
        FMax = AMax;
        FFrequency = AFrequency;
    }
    float Min() const { return FRange ? FRange->Min() : FMin; }
    float Max() const { return FRange ? FRange->Max() : FMax; }
    float Frequency() const { return FRange ? FRange->Frequency() : FFrequency; }

private:
    mutable std::unique_ptr<TRange> FRange;
    float FValue, FMin, FMax, FFrequency;
};

// The clock of pointer timing (milliseconds); replaceable so tests drive it.
qint64 WireTickCount();
void SetWireTickSource(std::function<qint64()> ASource);
std::function<qint64()> GetWireTickSource();

// Starts a behaviour of an interaction; the interaction player registers itself here.
using TInteractionStarter = std::function<void(const QString& AEventType, TWireComponent* ASource,
                                               TInteractiveBehaviour* ABehaviour, TWireComponent* ARootSource)>;
void SetInteractionStarter(TInteractionStarter AStarter);
TInteractionStarter GetInteractionStarter();

// What the page worker asks of the interaction player (which registers itself here):
// whether anything runs, stopping everything, and one procedure to run once the runs
// have finished because of a termination.
class IInteractionRunner {
public:
    virtual ~IInteractionRunner() = default;
    virtual bool IsRunning() const = 0;
    virtual void TerminateAll() = 0;
    virtual void SetTerminateFinishProc(std::function<void()> AProc) = 0;
    virtual void ClearTerminateFinishProc() = 0;
};
void SetInteractionRunner(IInteractionRunner* ARunner);
// Null until the player registered.
IInteractionRunner* InteractionRunner();

// Runs a call later on the main thread, dropped when the owner goes first (by default
// CallByTimeOut); replaceable so tests run it at once.
using TDeferredCaller = std::function<void(int ADelayMs, std::function<void()> AProc, QObject* AOwner)>;
void SetWireDeferredCaller(TDeferredCaller ACaller);
TDeferredCaller GetWireDeferredCaller();
// Runs AProc after the delay through the registered deferred caller (a one-shot timer by
// default); nothing runs once AOwner is gone.
void CallWireDeferred(int ADelayMs, std::function<void()> AProc, QObject* AOwner);

// Position and size as ratios of the parent group's rectangle (proportional group resizing).
struct TRectRatios {
    float XRatio = 1, YRatio = 1, WRatio = 1, HRatio = 1;
    bool isMostRight = false;
    bool isMostBottom = false;
};

// A state kind a component supports.
class TWireComStateSupport {
public:
    QString StateType;
    QString Caption;
};

// A property-change listener: a method bound to an object; two are the same listener when
// both are the same.
struct TWireComPropertyChangeEvent {
    const void* Object = nullptr;
    QByteArray Method;
    std::function<void(TWireComponent* ACom, const QString& APropName, const QVariant& APropValue)> Call;
    bool operator==(const TWireComPropertyChangeEvent& o) const { return Object == o.Object && Method == o.Method; }
};

template <typename TObj>
TWireComPropertyChangeEvent MakePropertyChangeEvent(TObj* AObject,
                                                    void (TObj::*AMethod)(TWireComponent*, const QString&, const QVariant&))
{
    TWireComPropertyChangeEvent ev;
    ev.Object = AObject;
    ev.Method = QByteArray(reinterpret_cast<const char*>(&AMethod), int(sizeof(AMethod)));
    ev.Call = [AObject, AMethod](TWireComponent* c, const QString& n, const QVariant& v) { (AObject->*AMethod)(c, n, v); };
    return ev;
}

// The inspector path's change event: sender, property, value, state, undo value, whether
// the selection is to be updated.
using TWirePropertyChangeEvent = std::function<void(TWireComponent* ASender, const QString& APropName,
                                                    const QVariant& AValue, TWireComState* AState,
                                                    IUndoValuePtr AUndoValue, bool AIsUpdateSelection)>;

// Marker interfaces that component kinds implement.
class ICommentCom { public: virtual ~ICommentCom() = default; };
class IIncludePage { public: virtual ~IIncludePage() = default; virtual void ContentFit() = 0; };
// Kinds that show one child at a time. A page link set on such a kind is handed on to the
// child it shows: the link drag code calls SetLinktoChildren after it set the link's target.
class IStackCom {
public:
    virtual ~IStackCom() = default;
    virtual int GetSelectedIndex() const = 0;
    virtual void SetLinktoChildren(TWireLink* ALink) = 0;
};
class IInnerInteractiveCom { public: virtual ~IInnerInteractiveCom() = default; };
// Container kinds. The answers here are those of the plain composite base; a kind that must
// not become a popup panel or a master says so.
class ICompositeCom {
public:
    virtual ~ICompositeCom() = default;
    virtual bool IsOwnContentContainer() const { return false; }
    virtual bool AllowTransToPopup() const { return true; }
    virtual bool AllowTransToMaster() const { return true; }
};
// Components that data fill writes sample content into: the value to show, the kind of
// value they take and the property it changes (for undo and change notices).
class IAutoFitCom {
public:
    virtual ~IAutoFitCom() = default;
    virtual void SetAutoFitValue(const QVariant& AValue) = 0;
    virtual TAutoFitType GetFitType() const = 0;
    virtual QString GetFitPropName() const = 0;
};
// Text kinds also say whether they want several paragraphs.
class IAutoFitTextCom : public IAutoFitCom {
public:
    TAutoFitType GetFitType() const override { return TAutoFitType::ftText; }
    virtual bool GetNeedMultiText() const = 0;
};

// Whether the object's class derives from I, as dynamic_cast answers it. A page's
// components come in runs of one class: the answer is kept for the last class asked
// about on this thread, so a run pays for one cast.
template <typename I, typename T>
bool ClassDerivesFrom(const T* AObject)
{
    thread_local const std::type_info* lastClass = nullptr;
    thread_local bool lastAnswer = false;
    const std::type_info* cls = &typeid(*AObject);
    if (cls != lastClass) {
        lastAnswer = dynamic_cast<const I*>(AObject) != nullptr;
        lastClass = cls;
    }
    return lastAnswer;
}

// The enumeration or set of a property, also of one declared with a type name the meta
// system cannot place (an enumeration of a namespace named without it), found through
// the type's own registration; invalid for other properties.
QMetaEnum PropertyEnum(const QMetaProperty& AProp);

// Whether the item's containers cut it off at the scene point (content scrolled out of a
// scroll view's window, a child reaching out of its panel): what is not drawn there is not
// there for the pointer either. Every clipping ancestor counts, components or not.
bool IsClippedAwayAt(const QGraphicsItem* AItem, const QPointF& AScenePos);

class TWireComponent : public TWireDispatcherControl, public IPageWorkerLayerOwner {
    Q_OBJECT
    // Groups drive their children's protected hooks (shown state, editing, drawing).
    friend class TWireGroup;
    // Published properties: what properties by name reach (names looked up without regard
    // to case; the graphics item's own properties are not part of this list).
    Q_PROPERTY(UWireInteractiveTypes::TPageLinkEventType LinkEvent READ GetLinkEvent WRITE SetLinkEvent)
    Q_PROPERTY(TRange* LinkAniDuration READ GetLinkAniDuration WRITE SetLinkAniDuration)
    Q_PROPERTY(float ScaleX READ ScaleX WRITE SetScaleX)
    Q_PROPERTY(float ScaleY READ ScaleY WRITE SetScaleY)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(TRange* Alpha100 READ GetAlpha100 WRITE SetAlpha100)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString LinkContent READ GetLinkContent WRITE SetLinkContent)
    Q_PROPERTY(float X READ X WRITE SetX)
    Q_PROPERTY(float Y READ Y WRITE SetY)
    Q_PROPERTY(QString RemarkText READ RemarkText WRITE SetRemarkText)
    Q_PROPERTY(QString ExternalURL READ ExternalURL WRITE SetExternalURL)
    Q_PROPERTY(bool IsCommentCom READ IsCommentCom WRITE SetIsCommentCom)
    Q_PROPERTY(bool IsShow READ IsShow WRITE SetIsShow)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(float RotateAngle READ RotateAngle WRITE SetRotateAngle)
    Q_PROPERTY(QPointF RotationCenter READ RotationCenter WRITE SetRotationCenter)

public:
    static const QString RootGroupID; // "621CFE42-60CC-48BB-A615-C257C072AFEF"

    TWireComponent();
    ~TWireComponent() override;

    // ---- construction ----
    // The constructor steps of the kinds; overridden operations run here. Raises
    // "Com type ID error. " for an empty type ID before anything is set up.
    virtual void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder);
    virtual void AfterConstruction();
    bool IsCreateRuning() const { return FIsCreateRunning; }
    // Replaces the component's ID (pasted or duplicated components).
    void _ResetID_(const QString& AID)
    {
        FID = AID;
        FIDPending = false;
    }
    void _ResetID_(QString&& AID)
    {
        FID = std::move(AID);
        FIDPending = false;
    }

    // ---- identity ----
    // A new component's GUID is made on first read: one read from XML takes the stored ID.
    QString ID() const;
    const QString& TypeID() const { return FTypeID; }
    QString RepeatID() const { return FRepeatID; }
    void SetRepeatID(const QString& AValue) { FRepeatID = AValue; }
    int ZOrder() const { return FZOrder; }
    void SetZOrder(int AValue) { FZOrder = AValue; }
    TWireGroup* ParentGroup() const { return FParentGroup; }
    void SetParentGroup(TWireGroup* AGroup) { FParentGroup = AGroup; }
    IPageWorkerLayer* PageLayer() const { return FPageLayer; }
    IPageWorkerLayer* GetPageWorkerLayer() const override { return FPageLayer; }
    TWireComponent* GetOwnerComponent() override { return this; }
    TWireComModel* Model() const { return FModel; }
    QString DisplayName() const;

    // ---- page and platform ----
    bool GetIsPreview() const;
    TWirePlatform PagePlatform() const;
    bool IsMobileDocument() const;
    bool IsWebDocument() const;
    bool IsLandscapeDocument() const;
    float GetDefaultBarHeight() const { return 48; }
    float GetDefaultIconBarHeight() const { return 56; }
    float GetDefaultButtonHeight() const;
    float GetDefaultCheckBoxHeight() const;
    float GetDefaultRadioButtonHeight() const;
    float GetDefaultInputHeight() const;
    float GetDefaultItemHeight() const;
    float GetDefaultIconSize() const { return 24; }
    int GetDefaultTextSize() const;
    int MeasuredW() const { return FMeasuredW; }
    int MeasuredH() const { return FMeasuredH; }
    static QSizeF GetDefaultSize() { return QSizeF(60, 60); }

    // ---- geometry ----
    float X() const { return float(pos().x()); }
    float Y() const { return float(pos().y()); }
    float Width() const { return float(FSize.width()); }
    float Height() const { return float(FSize.height()); }
    QSizeF Size() const { return FSize; }
    QRectF LocalRect() const { return QRectF(QPointF(0, 0), FSize); }
    void SetX(float AValue);
    void SetY(float AValue);
    void SetPoisition(float AX, float AY);
    // A value below the minimum of that side is ignored while both minimum sides are set.
    virtual void SetWidth(float AValue);
    virtual void SetHeight(float AValue);
    void SetSize(const QSizeF& ASize);
    QSizeF MinSize() const { return FMinSize; }
    void SetMinSize(const QSizeF& AValue) { FMinSize = AValue; }
    virtual QSizeF GetMinSize() const { return FMinSize; }
    float ScaleX() const { return FScaleX; }
    float ScaleY() const { return FScaleY; }
    void SetScaleX(float AValue);
    void SetScaleY(float AValue);
    float RotateAngle() const { return float(rotation()); }
    void SetRotateAngle(float AValue);
    // Relative to the size: (0.5, 0.5) is the centre.
    QPointF RotationCenter() const { return FRotationCenter; }
    void SetRotationCenter(const QPointF& AValue);
    bool Visible() const { return isVisible(); }
    void SetVisible(bool AValue) { setVisible(AValue); }
    virtual QRectF GetPaintRect() const { return LocalRect(); }

    QRectF boundingRect() const override;
    // Painting leaves the painter as it found it (see FillBackground): the subtree renderer
    // paints components without saving and restoring the painter around each.
    int type() const override { return kPainterKeepingItemType; }
    // The item as a component, or null: components are the only items of their type, so a
    // type test tells them apart without a dynamic_cast.
    static TWireComponent* FromItem(QGraphicsItem* AItem)
    {
        return AItem && AItem->type() == kPainterKeepingItemType ? static_cast<TWireComponent*>(AItem) : nullptr;
    }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;
    // Whether the page's content item paints the component (with the components below),
    // rather than the scene item by item. Set on a page's root group; components take
    // their parent component's setting as they join it.
    bool IsDrawnByPage() const { return FDrawnByPage; }
    void SetDrawnByPage(bool AValue);
    // Repaints as QGraphicsItem::update does; drawn by the page, the page's content item
    // repaints the area instead (the scene keeps no painted area for the component).
    // Inline with the plain case first: components off a page (built for pictures, exports,
    // libraries) pay nothing for the page's routing.
    void update(const QRectF& ARect = QRectF())
    {
        if (FDrawnByPage)
            RepaintItemOnPage(this, ARect);
        else
            QGraphicsObject::update(ARect);
    }
    void update(qreal AX, qreal AY, qreal AW, qreal AH) { update(QRectF(AX, AY, AW, AH)); }
    // Repaints where the component and the components below it show, on its page.
    void RepaintAreaOnPage()
    {
        if (FDrawnByPage)
            RepaintItemAreaOnPage(this);
    }

    // ---- look and state ----
    virtual TAlphaColor GetColor() const { return FColor; }
    virtual void SetColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    virtual void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    virtual void SetBorderVisible(bool AValue);
    TWireComStatus2 Status() const { return FStatus; }
    virtual void SetStatus(TWireComStatus2 AValue);
    TRange* Alpha() const { return FAlpha.Get(); }
    virtual void SetAlpha(const TRange* AValue);
    TRange* GetAlpha100() const;
    void SetAlpha100(TRange* AValue);
    TRange* Rotation() const { return FRotation.Get(); }
    void SetRotation(const TRange* AValue);
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    QString Alias() const { return FAlias; }
    void SetAlias(const QString& AValue);
    QString RemarkText() const { return FRemarkText; }
    void SetRemarkText(const QString& AValue);
    QString ExternalURL() const { return FExternalURL; }
    void SetExternalURL(const QString& AValue);
    bool IsCommentCom() const { return FIsCommentCom; }
    virtual void SetIsCommentCom(bool AValue);
    bool IsShow() const { return FIsShow; }
    void SetIsShow(bool AValue);
    bool IsShowInParent() const { return FIsShowInParent; }
    bool Locked() const { return FIsLocked; }
    void SetIsLocked(bool AValue, bool AIsUpdateSel);
    bool SizeLocked() const { return FSizeLocked; }
    void SetSizeLocked(bool AValue) { DoSetSizeLocked(AValue); }
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool AValue);
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool AValue);
    TComSizeModes SizeModes() const { return FSizeModes; }
    void SetSizeModes(TComSizeModes AValue);
    bool ShowHorizontalScrollBar() const { return FIsShowHorizontalBar; }
    void SetShowHorizontalScrollBar(bool AValue);
    bool ShowVerticalScrollBar() const { return FIsShowVerticalbar; }
    void SetShowVerticalScrollBar(bool AValue);
    TRange* HScrollProgress() const { return FHorizontalProgress.Get(); }
    void SetHScrollProgress(const TRange* AValue);
    TRange* VScrollProgress() const { return FVerticalProgress.Get(); }
    void SetVScrollProgress(const TRange* AValue);
    bool UseShadowEffect() const { return FIsUseShadowEffect; }
    void SetUseShadowEffect(bool AValue);
    TAlphaColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TAlphaColor AValue);
    TRange* ShadowOffset() const { return FShadowOffset.Get(); }
    void SetShadowOffset(const TRange* AValue);
    TRange* ShadowAngle() const { return FShadowAngle.Get(); }
    void SetShadowAngle(const TRange* AValue);
    TRange* ShadowBlur() const { return FShadowBlur.Get(); }
    void SetShadowBlur(const TRange* AValue);
    bool IsEditing() const { return FIsEditing; }
    void SetIsEditing(bool AValue);
    bool IsHovered() const { return FIsHovered; }
    void SetIsHovered(bool AValue);
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool AValue) { FIsSelected = AValue; }
    bool LinkFlagVisible() const { return FLinkFlagVisible; }
    void SetLinkFlagVisible(bool AValue);
    bool InteractiveFlagVisible() const { return FInteractiveFlagVisible; }
    void SetInteractiveFlagVisible(bool AValue);
    bool RemarkFlagVisible() const { return FRemarkTextFlagVisible; }
    void SetRemarkFlagVisible(bool AValue);
    bool HintVisible() const { return FHintVisible; }
    void SetHintVisible(bool AValue);
    // Components register no hint of their own: any hint held for this object is cancelled.
    void SetHint();
    float LinkAreaOpacity() const { return FLinkAreaOpacity; }
    void SetLinkAreaOpacity(float AValue);
    bool IsMakingSnapShot() const { return FIsMakeSnapshot; }
    void SetIsMakingSnapShot(bool AValue);
    bool IsDrawNoShowState() const { return FIsDrawNoShowState; }
    virtual void SetIsDrawNoShowState(bool AValue);
    bool IsSelectedState() const { return FIsSelectedState; }
    void SetIsSelectedState(bool AValue) { FIsSelectedState = AValue; }
    bool IsDisableState() const { return FIsDisableState; }
    void SetIsDisableState(bool AValue) { FIsDisableState = AValue; }
    bool IsFocusState() const { return FIsFocusState; }
    void SetIsFocusState(bool AValue) { FIsFocusState = AValue; }
    bool IsShowLinkAreaWhenHover() const { return FIsShowLinkAreaWhenHover; }
    virtual void SetIsShowLinkAreaWhenHover(bool AValue) { FIsShowLinkAreaWhenHover = AValue; }
    bool IsForceHitTestInPreview() const { return FIsForceHitTestInPreview; }
    void SetIsForceHitTestInPreview(bool AValue) { FIsForceHitTestInPreview = AValue; }
    bool IsIgnorenalHitTestCheckInPreview() const { return FIsIgnorenalHitTestCheckInPreview; }
    void SetIsIgnorenalHitTestCheckInPreview(bool AValue) { FIsIgnorenalHitTestCheckInPreview = AValue; }
    bool HitTestChangedByIsShow() const { return FHitTestChangedByIsShow; }
    void SetHitTestChangedByIsShow(bool AValue) { FHitTestChangedByIsShow = AValue; }
    bool HitTest() const { return FHitTest; }
    // Brings the hot areas of the first link and entry to the bounds the component has now,
    // as its next paint would: what places things by them outside a paint (the link bars)
    // must not see the bounds of before a move or a size change.
    void RefreshDefaultLinkArea()
    {
        if (FParentGroup)
            UpdateDefaultLinkArea();
    }
    virtual void SetHitTest(bool AValue);
    bool IsSupportSetAsSource() const { return FIsSupportSetAsSource; }
    void SetIsSupportSetAsSource(bool AValue) { FIsSupportSetAsSource = AValue; }
    bool IsSupportSetAsTarget() const { return FIsSupportSetAsTarget; }
    void SetIsSupportSetAsTarget(bool AValue) { FIsSupportSetAsTarget = AValue; }
    bool CanEdited() const { return FCanEdited; }
    void SetCanEdited(bool AValue) { FCanEdited = AValue; }
    bool IsCanTransToOtherCom() const { return FIsCanTransToOtherCom; }
    void SetIsCanTransToOtherCom(bool AValue) { FIsCanTransToOtherCom = AValue; }
    bool IsSizingProportionAllowed() const { return FIsSizingProportionAllowed; }
    void SetIsSizingProportionAllowed(bool AValue) { FIsSizingProportionAllowed = AValue; }
    bool IsProportionAlways() const { return FIsProportionAlways; }
    void SetIsProportionAlways(bool AValue) { FIsProportionAlways = AValue; }
    TSelectionMode SelectionMode() const { return FSelectionMode; }
    void SetSelectionMode(TSelectionMode AValue) { FSelectionMode = AValue; }
    TRectRatios& RectRatios() { return FRectRatiosInGroup; }
    TAlphaColor BackgroundColor() const { return FBackgroundColor; }
    void SetHorizontalScrollBarRect(const QRectF& ARect);
    void SetNewVerticalRectF(const QRectF& ARect);

    // Drawing suspension: painting is skipped while the counter is above 0.
    void SuspendDrawing() { ++FSuspendDrawingCounter; }
    void ResumeDrawing();
    bool IsDrawingEnabled() const { return FSuspendDrawingCounter == 0; }

    // ---- drawing, selection and hit testing ----
    QRectF GetPaddedRect() const;
    virtual QRectF GetContentRect() const;
    // Kinds with a frame inside (shapes, windows) let snapping align to an inner rectangle
    // too, given relative to the component's position.
    virtual bool IsSnapAlignInnerRect() const { return false; }
    virtual QRectF GetSnapAlignInnerRect() const { return GetContentRect(); }
    float GetScrollBarSize() const;
    // Kinds that draw beyond their box (line labels) widen it; ARect is in the parent's
    // coordinates.
    virtual QRectF GetValidBound() const;
    virtual bool IntersectsWith(const QRectF& ARect) const;
    // Kinds that draw outside their bounds (captions) widen it.
    virtual QRectF GetAbsoluteRect() const;
    // The local rectangle, or within the bound gap around it.
    bool PointInObjectLocal(float AX, float AY) const;
    bool ContainSelectionPoints(const QPointF& APoint) const { return DoContainSelectionPoints(APoint); }
    virtual float GetSelectionStrokeThickness() const { return 1; }
    // The 16 x 16 square in the bottom-right corner of the link's hot area.
    QRectF GetLinkFlagRect(const TWireLink* ALink) const;
    QRectF VerticalScrollBarRect() const;
    QRectF HorizontalScrollBarRect() const;
    bool ShowVerticalbarAllowed() const { return FShowVerticalbarAllowed; }
    bool ShowHorizontalBarAllowed() const { return FShowHorizontalBarAllowed; }
    // The outline colour of selection and hover: locked size first, then auto-size.
    TAlphaColor SelectionOutlineColor() const;
    bool IsInMultiSelectScope() const { return FIsInMultiSelectScope; }
    void SetIsInMultiSelectScope(bool AValue);
    bool IsFillSelectedBackground() const { return FIsFillSelectedBackground; }
    void SetIsFillSelectedBackground(bool AValue) { FIsFillSelectedBackground = AValue; }
    int LinkAreaHoverIndex() const { return FLinkAreaHoverIndex; }
    bool IsRemarkFlagShown() const { return FRemarkFlagShown; }
    bool RemarkTextShowed() const { return FRemarkTextShowed; }
    QRectF RemarkFlagRect() const;
    void RemarkFlagMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    TLazyCallback<std::function<void(TWireComponent*, Qt::MouseButton, TShiftState, float, float)>> OnRemarkMouseDownDispatch;
    // What the canvas overlay draws above the page for this component (selection, hover,
    // hot areas and markers), in the component's local coordinates.
    void AfterPaint(QPainter& ACanvas);
    // Whether AfterPaint would draw or change anything: the overlay skips the others (most
    // components of a page) without placing the painter for them.
    bool HasAfterPaint() const;
    // The component alone, without flags and selection.
    QImage MakeShotFeatureBitmap();
    QPainterPath shape() const override;
    bool contains(const QPointF& APoint) const override;

    // ---- pointer handling and preview ----
    virtual void MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    virtual void MouseMove(TShiftState AShift, float AX, float AY);
    virtual void MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    void DispatchEditMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    void UpdatePreviewHitTest();
    bool TriggerInteraction(const QString& AEventType, const TTriggerRecord& ATrigger, bool AIsForceExecInteraction);
    virtual void StartInteraction(const QString& AEventType, TInteractiveEntry* AEntry, TWireComponent* ARootSource);
    void ApplyState(const QString& AStateType);
    void RestoreState(const QString& AStateType);
    void SaveStateOldValues();
    void RestoreAllStates();
    void RestorePropsForInteraction();
    void LongPressTimerFired();
    bool CheckDoubleClick();
    void FireClick(bool AIsDouble);
    void TriggerExternalLink();
    void HandlePreviewClick(Qt::MouseButton AButton);
    QTimer* LongPressTimer() const { return FInteraction ? FInteraction->FLongPressTimer : nullptr; }
    bool IsIgnoreLongPress() const { return FInteraction && FInteraction->FIsIgnoreLongPress; }
    void SetIsIgnoreLongPress(bool AValue) { Interaction().FIsIgnoreLongPress = AValue; }
    bool IsStopTriggerInteractionByMouseUp = false;
    bool IsInState() const { return FIsInState; }
    QPointF MousePos() const { return FInteraction ? FInteraction->FMousePos : QPointF(); }
    // A property the interactions' restore leaves as it is (a pop-up's visibility).
    void SetIgnoreRestorePropName(const QString& AValue) { Interaction().FIgnoreRestorePropName = AValue; }
    TLazyCallback<std::function<void(TWireComponent*, const TTriggerRecord&)>> OnComLinkEnter;
    TLazyCallback<std::function<void(TWireComponent*, const TTriggerRecord&)>> OnComLinkLeave;
    TLazyCallback<std::function<void(TWireComponent*, TWireLink*)>> OnTriggerLinkEvent;
    TLazyCallback<std::function<void(TWireComponent*)>> OnTriggerExternalLinkEvent;
    TLazyCallback<std::function<void(TWireComponent*, bool)>> OnInteractionFinish;
    TLazyCallback<std::function<void(TWireComponent*)>> OnBeforeStopPreviewFinished;
    virtual void doBeforeStopPreviewAction();
    virtual void doAfterInteractionFinish(bool AIsByTerminate);
    virtual bool doBeforeSkipPage() { return true; }
    virtual bool DoExecuteReturnKey() { return true; }

    // ---- property inspector hooks ----
    void DisplayPropertyInInspector(const QString& APropName, bool AVisible, bool AFlag);
    void EnablePropertyInInspector(const QString& APropName, bool AEnabled);
    void SetPropInitiaToInspector() { DoSetPropInitiaToInspector(); }
    // Whether writing the property records its own step of the page's history (the page
    // worker then records nothing for it).
    virtual bool RecordsOwnEdit(const QString&) const { return false; }

    // ---- containment, z-order, way up ----
    bool CanContainComType(const QString& ATypeID) const;
    void DoChangeZOrder(int ANewIndex);
    void BringtoFrontSelf();
    void SendToBackSelf();
    void SendBackwardSelf(int AStep);
    void BringForwardSelf(int AStep);
    // The root group of the page; raises "Root group can not be found." when there is none.
    TWireGroup* GetGroupGroup();
    QString GetGroupPathToRootGroup() const;

    // ---- properties by name ----
    // Names are looked up without regard to case among the published properties.
    QVariant GetComponentPropValue(const QString& APropName);
    void SetComponentPropValue(const QString& APropName, const QVariant& AValue);
    bool HasPublishedProperty(const QString& APropName) const;
    // The published property names of the component's class, in declaration order.
    QStringList PublishedPropertyNames() const;
    virtual void PropChangedProc(const QString& APropName, const QVariant& AValue, TWireComState* AState,
                                 IUndoValuePtr AUndoValue);
    void AddPropertyChangeNotify(const TWireComPropertyChangeEvent& AEvent);
    void RemovePropertyChangeNotify(const TWireComPropertyChangeEvent& AEvent);
    void NotifyPropertyChange(const QString& APropName, const QVariant& AValue);
    TLazyCallback<TWirePropertyChangeEvent> OnPropChanged;
    TLazyCallback<std::function<void(TWireComponent*)>> OnBeforeDestroy;

    // ---- page links and interaction entries ----
    // The links and the interaction entries, each starting as one empty item covering the
    // component; made on first use, as most components of a page have neither.
    TWireLinks* Links() const
    {
        if (!FLinks)
            MakeDefaultLinks();
        return FLinks.get();
    }
    TInteractiveEntries* InteractiveEntries() const
    {
        if (!FInteractiveEntries)
            MakeDefaultEntries();
        return FInteractiveEntries.get();
    }
    // The commands the component supports as an interaction target, made on first use
    // (most components of a page are never asked).
    TInteractiveCommandList* InteractiveCmdsSupported() const;
    // Made on first use: most components never have states.
    TWireComStateList* States() const;
    // The states a component can take, captioned in the language that holds now.
    std::vector<TWireComStateSupport> StatesSupported() const;
    std::vector<std::unique_ptr<TPropNameValue>>& InteractivePropDictionary() { return Interaction().FInteractivePropDictionary; }
    // Set when the component's preview begins: the first command that touches it then
    // starts the list of remembered values afresh.
    bool InteractionHasExecuted() const { return FInteractionHasExecuted; }
    // Shown as far as toggling commands go (pop-up kinds): flipped by each toggle.
    bool IsToggled() const { return FIsToggled; }
    void SetIsToggled(bool AValue) { FIsToggled = AValue; }
    void SetInteractionHasExecuted(bool AValue) { FInteractionHasExecuted = AValue; }
    TInteractiveRecord LastInteractiveRec;
    TPageLinkEventType GetLinkEvent() const { return Links()->EventType(); }
    void SetLinkEvent(TPageLinkEventType AValue) { Links()->SetEventType(AValue); }
    TRange* GetLinkAniDuration() const;
    void SetLinkAniDuration(TRange* AValue);
    QString GetLinkContent() const { return Links()->ToXmlStr(); }
    virtual void SetLinkContent(const QString& AValue);
    QString GetLinkListXMLStr() const { return Links()->ToXmlStr(); }
    void SetXMLStrToLinkList(const QString& AValue) { Links()->ImportFromXMLStr(AValue); }

    TWireLink* AddLink(const QString& ATargetPageID, const TWireLinkArea* AArea = nullptr);
    TInteractiveEntry* AddEntry(const TWireLinkArea* AArea = nullptr);
    void EmptyLink(const QString& ALinkTargetPageID);
    void ClearInteractiveDatas();
    TInteractiveRecord AddInteractiveCmd(TInteractiveEntry* AEntry, const QString& AEventType,
                                         TWireComponent* ATargetCom, const QString& ACmdName, bool AIsChecked);
    void RemoveInteractiveTargetByID(const QString& ATargetID);
    bool HasTerminteCmd(const TWireComponent* ATargetCom) const;
    bool HasPageLinkOrComInteraction(const TTriggerRecord& ATrigger) const;
    TWireLink* GetPageLinkByPoint(const QPointF& ALocalPoint) const;
    void FillTrigger(TTriggerRecord& ATrigger, const QPointF& AMousePos) const;
    void SyncEntryAreaFromLink(int AIndex);
    // The events the component offers, filtered by what the target accepts when given.
    void QueryInteractiveEventsSupported(std::vector<std::unique_ptr<TEventReco>>& AEvents,
                                         TWireComponent* ATargetCom);
    QString QueryCanSetAsInteractiveTarget(TInteractiveEntry* AEntry, const QString& AEventType,
                                           TWireComponent* ATargetCom, const QString& ACmdName);

    // ---- XML form ----
    virtual void PropertyToXML(pugi::xml_node AComNode);
    virtual void XMLToProperty(const pugi::xml_node& AComNode);
    void ComPropertyToXML(pugi::xml_node AComNode) { PropertyToXML(AComNode); }
    // Start loading what writing the component reads, ahead of the write: a page's
    // components lie apart in memory and a save takes them in turn. The object first, then
    // (once the object is in) the blocks it points to. No effect but on speed.
    void PrefetchObjectForWrite() const;
    void PrefetchReferencedForWrite() const;
    void ComXMLToProperty(const pugi::xml_node& AComNode) { XMLToProperty(AComNode); }
    // Writes the component into its own element and returns it.
    pugi::xml_node XmlNode();
    // Whether the component has its own element yet (XmlNode makes it on first use).
    bool HasXmlNode() const { return FXmlDocument != nullptr; }
    // Takes the state of another element of the same type; the component keeps its ID.
    // Raises "Type different, cannot set this value to component xml data." otherwise.
    void SetXmlNode(const pugi::xml_node& AValue);
    // The typed value access of the kinds, through the reader bound to the element in work.
    bool ReadXmlBoolean(const QString& APropName);
    double ReadXmlFloat(const QString& APropName);
    qint64 ReadXmlInteger(const QString& APropName);
    QString ReadXmlString(const QString& APropName);
    void WriteXmlBoolean(const QString& APropName, bool AValue);
    void WriteXmlFloat(const QString& APropName, double AValue);
    void WriteXmlInteger(const QString& APropName, qint64 AValue);
    void WriteXmlString(const QString& APropName, const QString& AValue);

protected:
    // ---- hooks of the kinds ----
    virtual void DoSetIsShowInParent(bool AValue);
    // After the width or the height changed.
    virtual void DoSizeChanged() {}
    // After the position changed through SetX, SetY or SetPoisition.
    virtual void DoPositionChanged() {}
    virtual void DoDrawingResumed() {}
    virtual void DoInitNewLink(TWireLink* ALink);
    virtual void PrepareDraw(QPainter&) {}
    virtual void DrawComponent(QPainter&) {}
    virtual void Paint(QPainter& ACanvas);
    void FillBackground(QPainter& ACanvas);
    void RefreshLinkArea(QPainter& ACanvas) { FillBackground(ACanvas); }
    void DrawComSkin(QPainter& ACanvas);
    void DrawModelSkin(QPainter& ACanvas);
    virtual void DrawCustomSkin(QPainter&) {}
    void DrawNoShowState(QPainter& ACanvas);
    virtual void DrawSelectionState(QPainter& ACanvas);
    virtual void DrawHoverBorder(QPainter& ACanvas);
    virtual void DrawSelectedBackground(QPainter& ACanvas);
    void DrawLinkAreas(QPainter& ACanvas);
    void DrawLinkFlag(QPainter& ACanvas, int AIndex);
    void DrawScrollBars(QPainter& ACanvas);
    void DrawShadow(QPainter& ACanvas);
    // Sets the hot areas of the first link and entry to the padded rectangle.
    virtual void UpdateDefaultLinkArea();
    virtual bool DoContainSelectionPoints(const QPointF& APoint) const;
    virtual void DoSetIsPreview(bool AValue);
    virtual void DoBeforeStartInteraction() {}
    virtual void DoPreviewItemMouseDown(int) {}
    virtual void DoPreviewMouseDown() {}
    virtual void DoPreviewPress() {}
    // Qt's pointer events only translate into the operations above.
    void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* AEvent) override;
    bool FIsAutoDrawlSkin = true;
    bool FCanDrawModelSkin = true;
    bool FIsActualBorderVisible = true;
    bool FShowHorizontalBarAllowed = true, FShowVerticalbarAllowed = true;
    virtual void DoSetIsShow(bool) {}
    virtual void doSetIsEditing(bool) {}
    virtual void DoSetSizeLocked(bool AValue);
    virtual void DoSetIsAutoSize(bool) {}
    virtual void DoSetBorderVisible(bool) {}
    virtual void DoSetLinkAreaOpacity() {}
    virtual void DoSetPropInitiaToInspector();
    virtual void InitModelProperties();
    virtual void InitInteractiveCmdsSupported();
    virtual void DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents);
    virtual void DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents);
    virtual QString GetDisplayName() const;
    virtual void UpdateRemarkFlag();
    virtual void AfterConstructionHook() {}
    // Whether the component is one of the pop-up panel kinds (unique targets per event).
    virtual bool IsPopupPanelKind() const { return false; }

    void Repaint();
    // A component below one the scene does not draw is not drawn by the scene either: its
    // page's content item paints the whole tree (see SetDrawnByPage).
    QVariant itemChange(GraphicsItemChange AChange, const QVariant& AValue) override;
    // As QGraphicsItem's; drawn by the page, the old bounds are repainted now and the new
    // ones once the change is done.
    void prepareGeometryChange();
    // The drop shadow is painted under the component (no graphics effect), so it shows in
    // screenshots and worker-thread pictures too.
    void ApplyShadowEffect();
    TWireComXmlReader* XmlReader() const { return FXmlReader ? &*FXmlReader : nullptr; }
    // Turns the item about its rotation centre (see UpdateItemTransform).
    void SetItemRotation(qreal AAngle);
    // The kind's own padding, read from its catalogue entry rather than kept per component.
    QMarginsF CanvasPadding() const;
    IWorkerEditor* WorkerEditor() const;
    // Tells the page editor that a published property changed.
    void NotifyWorkerPropertyChanged(const QString& APropName, bool AForce = false);

    QSizeF FMinSize{4, 4};
    bool FIsDrawNoShowState = true;
    bool FIsShowInParent = true;

private:
    int PropertyIndex(const QString& APropName) const;
    void UpdateItemTransform();
    void MoveTo(const QPointF& APos);
    void AddDefaultInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents);
    void WriteStates(pugi::xml_node AComNode);
    void ReadStates(const pugi::xml_node& AStatesNode);

    // Whether its repaints go through the page now (drawn by it, and not held).
    bool RepaintsOnPage() const { return FDrawnByPage && !PageRepaintsHeldCount; }
    // prepareGeometryChange for a resize that repaints its new bounds itself (RepaintResized).
    void PrepareResize()
    {
        if (RepaintsOnPage())
            RepaintItemOnPage(this);
        QGraphicsObject::prepareGeometryChange();
    }
    void RepaintResized()
    {
        if (RepaintsOnPage())
            RepaintItemOnPage(this);
    }
    friend void RepaintItemAreaOnPageLater(QGraphicsObject* AItem);
    friend struct TQueuedPageRepaints;

    bool FPageRepaintQueued = false;
    bool FDrawnByPage = false; // mirrors ItemHasNoContents, which only SetDrawnByPage sets
    mutable std::optional<TWireComXmlReader> FXmlReader; // held in place: one allocation less per component
    IPageWorkerLayer* FPageLayer = nullptr;
    std::unique_ptr<std::vector<TWireComPropertyChangeEvent>> FPropertyChangeEventList; // made for the first listener
    std::unique_ptr<pugi::xml_document> FXmlDocument;
    TWireGroup* FParentGroup = nullptr;
    QSizeF FSize{0, 0};
    TWireComModel* FModel = nullptr;
    TRectRatios FRectRatiosInGroup;
    // Scroll bars placed by the kind rather than along the edges: few kinds do.
    struct TScrollBarRects {
        std::optional<QRectF> Horizontal, Vertical;
    };
    std::unique_ptr<TScrollBarRects> FScrollBarRects;
    mutable std::unique_ptr<TInteractiveCommandList> FInteractiveCmdsSupported;
    mutable std::unique_ptr<TWireComStateList> FStates; // see States()
    TLazyRange FLinkAniDuration{400.f, 0.f, 1000000.f, 100.f}, FLinkAniAutoDelay{0.f, 0.f, 1000000.f, 100.f};
    TLazyRange FShadowOffset{3.f, 0.f, 10.f, 1.f}, FShadowAngle{45.f, 0.f, 360.f, 45.f}, FShadowBlur{0.5f, 0.f, 1.f, 0.1f};
    TLazyRange FRotation{0.f, -360.f, 360.f, 1.f};
    mutable std::unique_ptr<TInteractiveEntries> FInteractiveEntries; // see InteractiveEntries()
    QString FCaption, FAlias, FRemarkText, FExternalURL;
    mutable QString FID;
    mutable std::unique_ptr<TWireLinks> FLinks; // see Links()
    // What the first use of the links and entries starts them from, as they stood when
    // the component was made: the component's size (and FDefaultLinkAnimate, the links'
    // transition, with the four-byte values below).
    QSizeF FDefaultAreaSize;
    // SetAlpha's work from the four numbers of a range.
    void ApplyAlpha(float AValue, float AMin, float AMax, float AFrequency);
    void MakeDefaultLinks() const;
    void MakeDefaultEntries() const;
    TWireLink* AddLinkCovering(const QString& ATargetPageID, const TWireLinkArea* AArea, const QRectF& ARect);
    TInteractiveEntry* AddEntryCovering(const TWireLinkArea* AArea, const QRectF& ARect);
    QString FTypeID;
    TLazyRange FVerticalProgress{0.f, 0.f, 100.f, 10.f}, FHorizontalProgress{0.f, 0.f, 100.f, 10.f};
    TLazyRange FAlpha{1.f, 0.f, 1.f, 0.1f}, FAlpha100{100.f, 0.f, 100.f, 10.f};
    QString FRepeatID;
    QPointF FRotationCenter{0.5, 0.5};
    // What the pointer did over the component (presses, clicks, hovered links) and what
    // a preview's interactions changed and restore: made at the first pointer event or
    // interaction, which most components of a page never get.
    struct TInteractionState {
        QPointF FMousePos, FMouseDownPoint;
        qint64 FMouseDownTickcount = 0, FMouseUpTickcount = 0;
        bool FHasPressed = false;
        int FDblClickCount = 0;
        bool FLeftBtnPress = false;
        QTimer* FLongPressTimer = nullptr;
        bool FIsIgnoreLongPress = false;
        TTriggerRecord FCurrentHoverTrigger, FLastHoverTrigger, FOldTrigger;
        QRectF FLastHoverTriggerArea;
        std::vector<std::unique_ptr<TPropNameValue>> FInteractivePropDictionary;
        QString FIgnoreRestorePropName;
    };
    TInteractionState& Interaction() const;
    mutable std::unique_ptr<TInteractionState> FInteraction;
    // The four-byte values together, two to a word.
    TComSizeModes FSizeModes = TDirection::SmHori | TDirection::SmVert;
    TComSizeModes FNormalSizeMode = TDirection::SmHori | TDirection::SmVert;
    float FBoundGap = 1;
    TSelectionMode FSelectionMode = TSelectionMode::SmAuto;
    float FLinkAreaOpacity = 0;
    TAlphaColor FCmdsInitialColor = 0xFFFFFFFF;
    TAlphaColor FBackgroundColor = 0xFFFFFFFF;
    TAlphaColor FShadowColor = 0xFF000000;
    TAlphaColor FColor = 0xFFFFFFFF;
    TAlphaColor FBorderColor = 0xFF666666;
    int FZOrder = 0;
    TWireComStatus2 FStatus = TWireComStatus2::WsEnabled;
    TWireLinkAnimateType FDefaultLinkAnimate = TWireLinkAnimateType::AmNone;
    int FMeasuredW = 0, FMeasuredH = 0;
    int FSuspendDrawingCounter = 0;
    float FScaleX = 1, FScaleY = 1;
    int FLinkAreaHoverIndex = -1;
    // The flags together, where they take a byte each rather than a word.
    bool FIsCreateRunning = true;
    bool FIsShowInView = true;
    bool FHintVisible = true;
    bool FRemarkTextFlagVisible = true;
    bool FIsEditing = false;
    bool FLinkFlagVisible = true;
    bool FIsSelected = false;
    bool FIsMakeSnapshot = false;
    bool FIsShowLinkAreaWhenHover = false;
    bool FInteractiveFlagVisible = true;
    bool FIsSupportSetAsSource = true, FIsSupportSetAsTarget = true;
    bool FIsDisableState = false, FIsSelectedState = false, FIsFocusState = false;
    bool FCanEdited = true;
    bool FIsForceHitTestInPreview = false, FIsIgnorenalHitTestCheckInPreview = false;
    bool FIsCanTransToOtherCom = true;
    bool FIsUseShadowEffect = false;
    bool FIsHovered = false;
    bool FIsShow = true;
    bool FHitTestChangedByIsShow = true;
    bool FHitTest = true;
    bool FSizeLocked = false;
    bool FIsLocked = false;
    bool FIsCommentCom = false;
    bool FBorderVisible = true;
    bool FIsAutoSize = false;
    bool FCanMove = true;
    bool FIsShowHorizontalBar = false, FIsShowVerticalbar = false;
    mutable bool FIDPending = false;
    bool FIsSizingProportionAllowed = true;
    bool FIsProportionAlways = false;
    bool FIsInMultiSelectScope = false;
    bool FIsFillSelectedBackground = true;
    bool FRemarkFlagShown = false;
    bool FRemarkTextShowed = false;
    bool FIsPreview = false;
    bool FOldHitTest_ForPreview = true, FOldIsShow_ForPreview = true;
    bool FInteractionHasExecuted = false, FIsToggled = false;
    bool FIsInState = false;
    bool FItemTransformMade = false; // see UpdateItemTransform
};

// Builds a component of class T in both phases (construction, then Initialize and
// AfterConstruction, where the kind's overridden operations run).
template <typename T>
T* CreateWireComponent(TWireGroup* AParentGroup, const QString& ATypeID, IPageWorkerLayer* APageLayer, int AZOrder)
{
    auto com = std::make_unique<T>();
    com->Initialize(AParentGroup, ATypeID, APageLayer, AZOrder);
    com->AfterConstruction();
    return com.release();
}
