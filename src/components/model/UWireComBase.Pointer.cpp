// Pointer handling of components: presses, moves and releases while the page is edited
// (selection and press hand-overs) and in preview (interaction events, page links,
// mouse-over and pressed states). Qt's events only translate into these operations; hover
// enter and leave come from the canvas's hover router, which keeps one hovered component.
#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QMutex>
#include <QTimer>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireComStates.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {

// In milliseconds. HandlePreviewClick refuses a release more than 799 ms after the press, so on a
// mobile page 799 still clicks while 800 is left to the long press timer.
constexpr int kLongPressInterval = 800;

// Process-wide hooks, read and written under Lock. An empty Tick falls back to DefaultTick and an
// empty Deferred to CallByTimeOut; without a Starter an interaction is prepared but not started.
struct PointerServices {
    QMutex Lock;
    std::function<qint64()> Tick;
    TInteractionStarter Starter;
    TDeferredCaller Deferred;
    // Not owned: the setter stores the bare pointer and nothing here deletes it, so whoever sets
    // it keeps it alive until it is replaced.
    IInteractionRunner* Runner = nullptr;
};

PointerServices& Services()
{
    static PointerServices s;
    return s;
}

// Milliseconds since the first call, so a single reading means nothing by itself; callers subtract
// two of them.
qint64 DefaultTick()
{
    static QElapsedTimer timer;
    static std::once_flag once;
    // Started once for all threads. A second start would set the clock back and falsify the
    // intervals being measured.
    std::call_once(once, [] { timer.start(); });
    return timer.elapsed();
}

// Asks for the platform the page is designed for, not the machine the program runs on; it chooses
// between touch and mouse rules in preview.
bool IsMobileOrPad(const TWireComponent* ACom)
{
    return IsMobilePlatform(ACom->PagePlatform());
}

// In a release event Qt's buttons() no longer holds the button just let go, so button() is added
// to keep it in the state.
TShiftState ShiftFromEvent(const QGraphicsSceneMouseEvent* e, bool ADouble)
{
    return ShiftStateOf(e->modifiers(), e->buttons() | e->button(), ADouble);
}

// A stored delay in whole milliseconds: texts and fractions round to the nearest (ties to
// even), as the stored value is a number of any kind; what is no number waits nothing.
int RoundedDelay(const QVariant& AValue)
{
    bool ok = false;
    // Texts are read in the C locale: "1.5" means the same whatever decimal sign the user's system
    // has.
    const double ms = AValue.metaType().id() == QMetaType::QString
        ? QLocale::c().toDouble(AValue.toString().trimmed(), &ok)
        : AValue.toDouble(&ok);
    // Infinity and NaN go out here as well, since neither has an int to be converted to.
    if (!ok || !std::isfinite(ms))
        return 0;
    // Clamped first, because converting a double outside the int range is undefined. In the
    // default rounding mode 2.5 gives 2, 3.5 gives 4 and "120.6" gives 121.
    return int(std::nearbyint(std::clamp(ms, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()))));
}

} // namespace

qint64 WireTickCount()
{
    // The source is copied under the lock and called after it is released: the mutex is not
    // recursive, so a source that used these accessors would otherwise block itself.
    std::function<qint64()> tick;
    {
        QMutexLocker lock(&Services().Lock);
        tick = Services().Tick;
    }
    return tick ? tick() : DefaultTick();
}

// An empty function brings DefaultTick back. Press and release times are subtracted from each
// other, so a change of source between the two gives a meaningless interval.
void SetWireTickSource(std::function<qint64()> ASource)
{
    QMutexLocker lock(&Services().Lock);
    Services().Tick = std::move(ASource);
}

// Returns a copy, empty when none was set, which can be handed to SetWireTickSource later to put
// the former source back.
std::function<qint64()> GetWireTickSource()
{
    QMutexLocker lock(&Services().Lock);
    return Services().Tick;
}

void SetInteractionStarter(TInteractionStarter AStarter)
{
    QMutexLocker lock(&Services().Lock);
    Services().Starter = std::move(AStarter);
}

TInteractionStarter GetInteractionStarter()
{
    QMutexLocker lock(&Services().Lock);
    return Services().Starter;
}

void SetInteractionRunner(IInteractionRunner* ARunner)
{
    QMutexLocker lock(&Services().Lock);
    Services().Runner = ARunner;
}

// Null until a runner is set. The lock covers reading the pointer, not the use the caller makes of
// it.
IInteractionRunner* InteractionRunner()
{
    QMutexLocker lock(&Services().Lock);
    return Services().Runner;
}

void SetWireDeferredCaller(TDeferredCaller ACaller)
{
    QMutexLocker lock(&Services().Lock);
    Services().Deferred = std::move(ACaller);
}

TDeferredCaller GetWireDeferredCaller()
{
    QMutexLocker lock(&Services().Lock);
    return Services().Deferred;
}

// The caller is copied under the lock and run outside it, so a caller that runs AProc at once may
// come back to these functions.
void CallWireDeferred(int ADelayMs, std::function<void()> AProc, QObject* AOwner)
{
    TDeferredCaller caller;
    {
        QMutexLocker lock(&Services().Lock);
        caller = Services().Deferred;
    }
    // AProc is moved into exactly one of the two calls and must not be used after them.
    if (caller)
        caller(ADelayMs, std::move(AProc), AOwner);
    else
        CallByTimeOut(ADelayMs, std::move(AProc), AOwner);
}

// ---- Qt event translation ----

TWireComponent::TInteractionState& TWireComponent::Interaction() const
{
    // Made at the first use, so components the pointer never reaches carry no such state. Code
    // that merely wants to look tests FInteraction itself, as RestorePropsForInteraction does.
    if (!FInteraction)
        FInteraction = std::make_unique<TInteractionState>();
    return *FInteraction;
}

void TWireComponent::mousePressEvent(QGraphicsSceneMouseEvent* AEvent)
{
    const QPointF p = AEvent->pos();
    // The remark flag is asked first and keeps the press for itself: MouseDown does not run, so
    // nothing is selected and no long press is timed.
    if (FRemarkFlagShown && RemarkFlagRect().contains(p)) {
        RemarkFlagMouseDown(AEvent->button(), ShiftFromEvent(AEvent, false), float(p.x()), float(p.y()));
        return;
    }
    MouseDown(AEvent->button(), ShiftFromEvent(AEvent, false), float(p.x()), float(p.y()));
}

// Qt sends the second press of a double click as this event instead of a press, so it has to be
// passed on to MouseDown here, marked as double.
void TWireComponent::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* AEvent)
{
    const QPointF p = AEvent->pos();
    MouseDown(AEvent->button(), ShiftFromEvent(AEvent, true), float(p.x()), float(p.y()));
}

void TWireComponent::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent)
{
    const QPointF p = AEvent->pos();
    MouseMove(ShiftFromEvent(AEvent, false), float(p.x()), float(p.y()));
}

void TWireComponent::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent)
{
    const QPointF p = AEvent->pos();
    MouseUp(AEvent->button(), ShiftFromEvent(AEvent, false), float(p.x()), float(p.y()));
}

// ---- editing and preview presses ----

void TWireComponent::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    if (!canvas)
        return;
    // A disabled component ignores presses both in editing and in preview; no pointer state is
    // touched either.
    if (FStatus == TWireComStatus2::WsDisabled)
        return;
    const bool isRoot = FID == RootGroupID;
    TInteractionState& pointer = Interaction();
    pointer.FLeftBtnPress = true;
    pointer.FMouseDownPoint = QPointF(AX, AY);
    const bool preview = GetIsPreview();
    if (!preview && OnComLinkLeave) {
        TTriggerRecord t;
        FillTrigger(t, pointer.FMouseDownPoint);
        OnComLinkLeave(this, t);
    }
    // While editing, a double press just marks the component selected; the hand-over to the
    // selection frame further down is for single presses.
    if (AShift.testFlag(TShiftStateFlag::ssDouble) || preview) {
        if (!isRoot)
            FIsSelected = true;
        if (preview && FIsShowInParent) {
            // Timer and connection are made once and kept; a connection per press would fire the
            // long press several times. The component is the timer's parent and destroys it.
            if (!pointer.FLongPressTimer) {
                pointer.FLongPressTimer = new QTimer(this);
                pointer.FLongPressTimer->setInterval(kLongPressInterval);
                connect(pointer.FLongPressTimer, &QTimer::timeout, this, [this] { LongPressTimerFired(); });
            }
            pointer.FLongPressTimer->start();
            // HandlePreviewClick measures the length of the press from here, and CheckDoubleClick
            // counts no first click until FHasPressed is set.
            pointer.FMouseDownTickcount = WireTickCount();
            pointer.FHasPressed = true;
            // The item under the press, not under the last move (a press may come without one).
            pointer.FMousePos = pointer.FMouseDownPoint;
            // The first link holding the point gets the item press; where links overlap, the later
            // ones are not told.
            for (int i = 0; i < Links()->Count(); ++i)
                if (Links()->Item(i)->ContainsPoint(pointer.FMousePos)) {
                    DoPreviewItemMouseDown(i);
                    break;
                }
            DoPreviewMouseDown();
            DoPreviewPress();
            ApplyState(kStateMouseDown);
        }
    } else if (!FIsEditing || !isRoot) {
        // A component being edited itself, or the root, does nothing more with a plain press.
        if (!FIsEditing && !isRoot) {
            const bool shiftOrCtrl = AShift.testFlag(TShiftStateFlag::ssShift) || AShift.testFlag(TShiftStateFlag::ssCtrl);
            if (!shiftOrCtrl) {
                DispatchEditMouseDown(AButton, AShift, AX, AY);
            } else if (!FIsSelected && ContainSelectionPoints(QPointF(AX, AY))
                       && !TWireFactory::IsInvisualInteractiveCom(FTypeID) && FParentGroup) {
                // Shift or Ctrl adds a component that is not selected yet to its group's selection
                // instead of replacing that selection.
                FParentGroup->AddComToSelItems(this);
                TWireComponent* single = FParentGroup->GetSelOneItem();
                if (!(single && TWireFactory::IsInvisualInteractiveCom(single->TypeID())))
                    FParentGroup->SelCurrentItems();
                Repaint();
            }
        }
    }
    // Whatever the press did, the hover mark goes.
    FIsHovered = false;
    Repaint();
}

// Finds who takes an editing press, in this order: this component if its own area is hit, the
// topmost sibling at that point, then the curve adjuster and the top layer.
void TWireComponent::DispatchEditMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    if (!canvas || !canvas->SelFrameHitAvailable(AButton, AShift))
        return;
    const QPointF local(AX, AY);
    if (ContainSelectionPoints(local)) {
        // A component that is not directly in the active group swallows the press: nothing is
        // selected and nobody else is asked.
        TWireGroup* active = canvas->ActiveGroup();
        if (!active || !active->Items().contains(this))
            return;
        if (FParentGroup)
            FParentGroup->SelOneItem(this);
        canvas->SelFrameMouseDownFromCom(AButton, AShift, mapToScene(local));
        return;
    }
    if (FParentGroup) {
        if (TWireComponent* top = FParentGroup->GetTopZOrderCom(mapToScene(local), true)) {
            // Each component has its own coordinates, so the point goes through the scene. The
            // sibling's MouseDown may come back to this method, now with a point inside its own
            // area.
            const QPointF p = top->mapFromScene(mapToScene(local));
            top->MouseDown(AButton, AShift, float(p.x()), float(p.y()));
            return;
        }
        // Nothing lies under the point, so the selection is dropped before the canvas tools get
        // the press.
        FParentGroup->SelNone(true);
    }
    // False from the adjuster ends the press here; the top layer then does not see it.
    if (!canvas->CurveAdjusterNotSelfAreaMouseDown(this, AButton, AShift, mapToScene(local)))
        return;
    canvas->TopLayerMouseDown(AButton, AShift, mapToScene(local));
}

void TWireComponent::MouseMove(TShiftState AShift, float AX, float AY)
{
    Q_UNUSED(AShift);
    TInteractionState& pointer = Interaction();
    pointer.FMousePos = QPointF(AX, AY);
    if (!FParentGroup)
        return;
    FLinkAreaHoverIndex = -1;
    TTriggerRecord t;
    FillTrigger(t, pointer.FMousePos);
    const bool preview = GetIsPreview();
    if (InteractiveEntries()->Count() > 1) {
        // While the pointer stays inside the area of the link last hovered nothing is reported, so
        // moves within one link do not repeat the enter.
        if (!preview && !pointer.FLastHoverTriggerArea.contains(pointer.FMousePos)) {
            if (t.Link != pointer.FOldTrigger.Link || t.Entry != pointer.FOldTrigger.Entry) {
                pointer.FOldTrigger = t;
                if (OnComLinkEnter)
                    OnComLinkEnter(this, t);
            } else if (OnComLinkLeave) {
                OnComLinkLeave(this, t);
            }
        }
        TWireLink* link = Links()->GetLinkByPoint(pointer.FMousePos);
        // Without a valid link the area becomes an empty rectangle, which contains no point, so
        // the next move is examined again.
        pointer.FLastHoverTriggerArea = link && link->IsValidLink() ? link->FArea.Coords() : QRectF();
        pointer.FLastHoverTrigger = t;
    }
    pointer.FCurrentHoverTrigger = t;
    if (preview && FIsShowInParent) {
        const bool hand = HasPageLinkOrComInteraction(t) || !FExternalURL.isEmpty();
        setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // The hovered area's number is the link's position in its list; failing that, the entry's
        // position, and -1 when neither is hit.
        int index = -1;
        for (int i = 0; i < Links()->Count(); ++i)
            if (Links()->Item(i) == t.Link)
                index = i;
        if (index < 0 && t.Entry)
            index = InteractiveEntries()->GetIndexByItem(t.Entry);
        FLinkAreaHoverIndex = index;
        Repaint();
        if (!IsMobileOrPad(this) && InteractiveEntries()->Count() > 1)
            TriggerInteraction(QStringLiteral("atMouseLeave"), pointer.FLastHoverTrigger, false);
    } else {
        setCursor(Qt::ArrowCursor);
        // In manual selection the pointer may be inside the item yet outside its selectable shape;
        // then the topmost component of the active group at that point is marked instead.
        if (FSelectionMode == TSelectionMode::SmManual) {
            const bool hit = ContainSelectionPoints(pointer.FMousePos);
            FIsHovered = hit;
            if (!hit) {
                IPageWorkerCanvas* canvas = WorkerCanvas(this);
                if (TWireGroup* active = canvas ? canvas->ActiveGroup() : nullptr)
                    if (TWireComponent* top = active->GetTopZOrderCom(mapToScene(pointer.FMousePos), true))
                        top->SetIsHovered(true);
            }
        }
        Repaint();
    }
}

void TWireComponent::DoMouseEnter()
{
    if (!FParentGroup)
        return;
    FIsHovered = true;
    Repaint();
    // With several links the entered one is known only from the moves, so everything below, the
    // mouse-over state included, is skipped.
    if (Links()->Count() > 1)
        return;
    TTriggerRecord t;
    // Any point of the one link would do; the top left corner of its area serves to find the link
    // and the entry there.
    if (Links()->Count() > 0)
        FillTrigger(t, Links()->Item(0)->FArea.Coords().topLeft());
    // The leave fires with the trigger of the last move; a pointer that crosses the
    // component in one step makes no move over it, and the leave must still close what
    // the enter opened.
    Interaction().FCurrentHoverTrigger = t;
    if (GetIsPreview() && FIsShow) {
        // Pages for mobile platforms get no mouse events, but their mouse-over state is still
        // applied.
        if (!IsMobileOrPad(this)) {
            TriggerInteraction(QStringLiteral("atMouseEnter"), t, false);
            TriggerInteraction(QStringLiteral("atMouseHovered"), t, false);
        }
        ApplyState(kStateMouseOver);
    } else if (OnComLinkEnter) {
        OnComLinkEnter(this, t);
    }
}

void TWireComponent::DoMouseLeave()
{
    // Reset before the parent test, so that a component without a group loses its highlighted area
    // too.
    FLinkAreaHoverIndex = -1;
    if (!FParentGroup)
        return;
    FIsHovered = false;
    Repaint();
    if (GetIsPreview() && FIsShow) {
        if (!IsMobileOrPad(this)) {
            TriggerInteraction(QStringLiteral("atMouseLeave"), Interaction().FCurrentHoverTrigger, false);
            // The same event name is sent on entering and on leaving; whoever handles it has to
            // tell the two apart.
            TriggerInteraction(QStringLiteral("atMouseHovered"), Interaction().FCurrentHoverTrigger, false);
        }
        RestoreState(kStateMouseOver);
    }
    // Sent in preview as well as in editing, unlike the enter notice, and with an empty trigger.
    if (OnComLinkLeave)
        OnComLinkLeave(this, TTriggerRecord());
}

void TWireComponent::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    Q_UNUSED(AShift);
    if (FID == RootGroupID)
        return;
    Interaction().FMousePos = QPointF(AX, AY);
    if (!GetIsPreview() || !FIsShowInParent)
        return;
    // The old values return before the mouse-over values are set. When both states change one
    // property, the other order would wipe out the mouse-over value.
    RestoreState(kStateMouseDown);
    ApplyState(kStateMouseOver);
    // The flag holds back the click alone; the states above have changed already.
    if (!IsStopTriggerInteractionByMouseUp)
        HandlePreviewClick(AButton);
    FIsSelected = false;
}

void TWireComponent::HandlePreviewClick(Qt::MouseButton AButton)
{
    TInteractionState& pointer = Interaction();
    // The trigger is found again at the release point, so a press on one link released over
    // another clicks the second.
    pointer.FCurrentHoverTrigger.Clear();
    FillTrigger(pointer.FCurrentHoverTrigger, pointer.FMousePos);
    if (IsMobileOrPad(this)) {
        // Good for one release: the length of the press is not looked at, and the flag is cleared
        // after the click.
        if (pointer.FIsIgnoreLongPress) {
            FireClick(false);
            pointer.FIsIgnoreLongPress = false;
        } else if (WireTickCount() - pointer.FMouseDownTickcount > 799) {
            return;
        } else {
            // A short press ends before the timer fires; left running, it would add a long press
            // to the click.
            if (pointer.FLongPressTimer)
                pointer.FLongPressTimer->stop();
            FireClick(false);
        }
        return;
    }
    if (AButton == Qt::LeftButton)
        FireClick(CheckDoubleClick());
    else if (AButton == Qt::RightButton)
        TriggerInteraction(QStringLiteral("atRightClick"), pointer.FCurrentHoverTrigger, false);
}

// Releases at 1000 and 1250 are 250 ms apart and make a double click. At 1000 and 1100 they are
// too close, but 1100 becomes the new first click, so one at 1300 completes the pair. Both limits,
// 150 and 400, are excluded.
bool TWireComponent::CheckDoubleClick()
{
    const qint64 now = WireTickCount();
    TInteractionState& pointer = Interaction();
    if (pointer.FDblClickCount == 1) {
        pointer.FDblClickCount = 0;
        const qint64 elapsed = now - pointer.FMouseUpTickcount;
        pointer.FMouseUpTickcount = now;
        if (elapsed > 150 && elapsed < 400)
            return true;
        pointer.FDblClickCount = 1;
        return false;
    }
    // A release with no preview press before it, such as one begun elsewhere, does not count as a
    // first click.
    if (!pointer.FHasPressed)
        return false;
    pointer.FMouseUpTickcount = now;
    pointer.FDblClickCount = 1;
    return false;
}

void TWireComponent::FireClick(bool AIsDouble)
{
    TInteractionState& pointer = Interaction();
    if (HasPageLinkOrComInteraction(pointer.FCurrentHoverTrigger)) {
        // The click goes out before the double click, and a click that follows a page link
        // suppresses the double click. The external link opens in either case.
        const bool followed = TriggerInteraction(QStringLiteral("atClick"), pointer.FCurrentHoverTrigger, false);
        if (AIsDouble && !followed)
            TriggerInteraction(QStringLiteral("atDoubleClick"), pointer.FCurrentHoverTrigger, false);
    }
    TriggerExternalLink();
}

void TWireComponent::TriggerExternalLink()
{
    if (!FExternalURL.isEmpty() && OnTriggerExternalLinkEvent)
        OnTriggerExternalLinkEvent(this);
}

void TWireComponent::LongPressTimerFired()
{
    TInteractionState& pointer = Interaction();
    // QTimer repeats until stopped; without this a held press would fire every 800 ms.
    if (pointer.FLongPressTimer)
        pointer.FLongPressTimer->stop();
    // Goes straight to the entry at the press point, so a long press does not follow a page link.
    StartInteraction(QStringLiteral("atLongPress"), InteractiveEntries()->GetEntryByMousePoint(pointer.FMouseDownPoint), nullptr);
}

// True means that a page link has been scheduled, not that an interaction ran. With a link in the
// trigger and no force, the entry's interaction starts for enter and leave alone.
bool TWireComponent::TriggerInteraction(const QString& AEventType, const TTriggerRecord& ATrigger,
                                        bool AIsForceExecInteraction)
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    if (canvas && canvas->IsLoadingContentPanelData())
        return false;
    if (!ATrigger.Link || AIsForceExecInteraction) {
        StartInteraction(AEventType, ATrigger.Entry, nullptr);
        return false;
    }
    bool result = false;
    const TPageLinkEventType ev = Links()->EventType();
    const bool match = (AEventType == QLatin1String("atClick") && ev == TPageLinkEventType::AtClick)
        || (AEventType == QLatin1String("atRightClick") && ev == TPageLinkEventType::AtRightClick)
        || (AEventType == QLatin1String("atDoubleClick") && ev == TPageLinkEventType::AtDoubleClick);
    if (match && !dynamic_cast<IIncludePage*>(this)) {
        result = true;
        TWireLink* link = ATrigger.Link;
        // The handler is looked up when the delayed call runs, not when it is scheduled. The link
        // is held by plain pointer and must still exist then.
        CallWireDeferred(10, [this, link] {
            if (OnTriggerLinkEvent)
                OnTriggerLinkEvent(this, link);
        }, this);
    }
    if (AEventType == QLatin1String("atMouseEnter") || AEventType == QLatin1String("atMouseLeave"))
        StartInteraction(AEventType, ATrigger.Entry, nullptr);
    return result;
}

void TWireComponent::StartInteraction(const QString& AEventType, TInteractiveEntry* AEntry, TWireComponent* ARootSource)
{
    if (!AEntry || AEntry->FData.FEventItems.Items.empty())
        return;
    TInteractiveBehaviour* behaviour = nullptr;
    // The first checked event of this type decides, and just its first behaviour is used; if that
    // event has no behaviour, later ones of the same type are not tried.
    for (const auto& ev : AEntry->FData.FEventItems.Items) {
        if (ev->FIsChecked && ev->FEventType == AEventType) {
            if (!ev->FBehaviourItems.empty())
                behaviour = ev->FBehaviourItems.front().get();
            break;
        }
    }
    if (!behaviour)
        return;
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    TWireGroup* root = canvas ? canvas->RootGroup() : nullptr;
    if (!root)
        return;
    // Target IDs are turned into components at every start, because a page's components may have
    // been replaced since the last one.
    for (const auto& target : behaviour->FTargetItems) {
        TWireComponent* com = target->FTargetID == root->ID() ? root : root->GetComByID(target->FTargetID, true);
        if (!com)
            return; // a missing target: the interaction does not start
        target->SetTargetCom(com);
        target->SetSourceCom(this);
        target->SetRootSourceCom(ARootSource);
    }
    // The delay is worked out once for each command here, so the run finds a whole number of
    // milliseconds, whatever kind of value is stored.
    for (const auto& target : behaviour->FTargetItems)
        for (const auto& cmd : target->FCommandItems.Items)
            cmd->FUsedDelay = RoundedDelay(cmd->GetValue(QStringLiteral("Delay")));
    DoBeforeStartInteraction();
    TInteractionStarter starter;
    {
        // Copied under the lock and called without it, as the starter may itself use the deferred
        // caller or the tick.
        QMutexLocker lock(&Services().Lock);
        starter = Services().Starter;
    }
    if (starter)
        starter(AEventType, this, behaviour, ARootSource);
}

// ---- preview ----

void TWireComponent::SetIsPreview(bool AValue)
{
    // Needed for more than speed: entering twice would save the preview's hit test and visibility
    // as the values to go back to.
    if (FIsPreview == AValue)
        return;
    FIsPreview = AValue;
    Interaction().FCurrentHoverTrigger.Clear();
    FLinkAreaHoverIndex = -1;
    DoSetIsPreview(AValue);
}

void TWireComponent::DoSetIsPreview(bool AValue)
{
    if (AValue) {
        // Kept until the preview ends, as interactions may hide or show the component meanwhile.
        FOldHitTest_ForPreview = FHitTest;
        FOldIsShow_ForPreview = FIsShow;
        if (FIsShowInParent)
            UpdatePreviewHitTest();
        else
            SetHitTest(false);
        FInteractionHasExecuted = true;
        FIsToggled = false;
        SaveStateOldValues();
    } else {
        // FIsPreview is already false here, so SetHitTest takes the saved value as it is instead
        // of masking it with the visibility.
        FIsShow = FOldIsShow_ForPreview;
        FIsShowInParent = FParentGroup ? FIsShow && FParentGroup->IsShowInParent() : FIsShow;
        SetHitTest(FOldHitTest_ForPreview);
        RestorePropsForInteraction();
        // Runs after the interaction properties, so where both hold a value for one property, the
        // state's old value stands.
        RestoreAllStates();
        Repaint();
    }
}

// Decides whether a component takes the pointer in preview. Locked components, and those told to
// skip the check, keep the hit test they have.
void TWireComponent::UpdatePreviewHitTest()
{
    if (FIsLocked || FIsIgnorenalHitTestCheckInPreview)
        return;
    // Only a component inside a plain group can be passed over; the others are asked
    // nothing, so entering the run makes no empty link, state or interaction lists for them.
    const bool inPlainGroup =
        FParentGroup && FParentGroup->TypeID() == QLatin1String("__group__") && FParentGroup->ParentGroup();
    if (inPlainGroup && !FIsForceHitTestInPreview && !dynamic_cast<IInnerInteractiveCom*>(this)) {
        bool hasPageLink = false;
        for (const auto& l : Links()->FItems)
            if (l->IsValidPageLink() && l->FLinkType == TWireLinkType::ltPageLink)
                hasPageLink = true;
        const int stateCount = FStates ? FStates->Count() : 0;
        // True only when there are states and all are checked: with two states and one unchecked,
        // the states alone do not keep the component hittable.
        bool allStatesChecked = stateCount > 0;
        for (int i = 0; i < stateCount; ++i)
            allStatesChecked = allStatesChecked && FStates->Item(i)->IsChecked();
        if (!hasPageLink && !InteractiveEntries()->HasAvailableEntry() && FExternalURL.isEmpty() && !allStatesChecked) {
            SetHitTest(false);
            return;
        }
    }
    SetHitTest(true);
}

void TWireComponent::doBeforeStopPreviewAction()
{
    if (OnBeforeStopPreviewFinished)
        OnBeforeStopPreviewFinished(this);
}

void TWireComponent::doAfterInteractionFinish(bool AIsByTerminate)
{
    if (OnInteractionFinish)
        OnInteractionFinish(this, AIsByTerminate);
}

// ---- states ----

void TWireComponent::ApplyState(const QString& AStateType)
{
    if (dynamic_cast<ICompositeCom*>(this))
        return;
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    if (canvas && canvas->IsLoadingContentPanelData())
        return;
    // Several states may name one property; they are written in list order, so the last checked
    // one of this type stands.
    for (int i = 0; i < States()->Count(); ++i) {
        TWireComState* s = States()->Item(i);
        if (s->IsChecked() && s->StateType() == AStateType) {
            SetComponentPropValue(s->PropName(), s->Value());
            FIsInState = true;
        }
    }
}

void TWireComponent::RestoreState(const QString& AStateType)
{
    if (dynamic_cast<ICompositeCom*>(this))
        return;
    for (int i = 0; i < States()->Count(); ++i) {
        TWireComState* s = States()->Item(i);
        // The old values are those SaveStateOldValues took on entering the preview, not the values
        // just before the state was applied.
        if (s->IsChecked() && s->StateType() == AStateType)
            SetComponentPropValue(s->PropName(), s->OldValue());
    }
    FIsInState = false;
}

void TWireComponent::SaveStateOldValues()
{
    if (dynamic_cast<ICompositeCom*>(this))
        return;
    // A component without states has no list to make here.
    for (int i = 0; FStates && i < FStates->Count(); ++i) {
        TWireComState* s = FStates->Item(i);
        if (s->IsChecked())
            s->SetOldValue(GetComponentPropValue(s->PropName()));
    }
    FIsInState = false;
}

void TWireComponent::RestoreAllStates()
{
    if (dynamic_cast<ICompositeCom*>(this))
        return;
    for (int i = 0; FStates && i < FStates->Count(); ++i) {
        TWireComState* s = FStates->Item(i);
        if (s->IsChecked())
            SetComponentPropValue(s->PropName(), s->OldValue());
    }
    FIsInState = false;
}

void TWireComponent::RestorePropsForInteraction()
{
    // No pointer state means no interaction has recorded a property, so there is nothing to put
    // back and none is made for it.
    if (!FInteraction)
        return;
    for (const auto& pv : FInteraction->FInteractivePropDictionary)
        if (pv->PropName != FInteraction->FIgnoreRestorePropName)
            SetComponentPropValue(pv->PropName, pv->Value);
}
