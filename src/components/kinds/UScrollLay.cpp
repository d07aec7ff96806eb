/*
 * Turns the window's mouse events into scroll positions for a viewport and draws the scroll bars
 * or indicators over it. The layer accepts no mouse buttons itself; it hooks the root UI manager,
 * so its handlers must decide whether an event is theirs. Moves refresh FFocusScrollLayer, on
 * which content drags and the wheel depend. Drags and the wheel go through ScrollBy, bar presses
 * and thumb drags straight to ApplyHPosition and ApplyVPosition, which move the viewport and emit
 * the signals. On the mobile platform a changed position also starts the fading indicators.
 */
#include "components/kinds/UScrollLay.h"

#include "Libs/KvComs/URootUI.h"
#include "components/model/UAppRuntimeOptions.h"
#include "components/model/UWireComBase.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr float kLayMobileBar = 6;
constexpr float kLayMinThumb = 10;
constexpr TAlphaColor kLayThumbColor = 0xFFC1C1C1;

QColor LayColorAt(TAlphaColor AColor, double AOpacity)
{
    QColor c = QColor::fromRgba(AColor);
    // Scales the colour's own alpha: half-transparent at an opacity of 0.4 gives about 0.2. The
    // clamp keeps the product in the range setAlphaF accepts.
    c.setAlphaF(float(std::clamp(c.alphaF() * AOpacity, 0.0, 1.0)));
    return c;
}

// The window's pixel ratio: a wheel notch moves the same distance on the screen.
double LaySceneScaleOf(const QGraphicsItem* AItem)
{
    const QGraphicsScene* scene = AItem->scene();
    if (!scene || scene->views().isEmpty())
        return 1;
    // Only the first view counts, and a ratio below 1 is raised to 1.
    return std::max(1.0, scene->views().first()->devicePixelRatioF());
}

// Along a bar of length L showing V of C at offset P: the thumb's start and length.
std::pair<double, double> LayThumbSpan(double ALength, double AViewport, double AContent, double APos)
{
    if (AContent <= 0 || ALength <= 0)
        return {0, 0};
    // A bar of 200 showing 100 of 400 has a thumb of 50. At offset 150 of the range of 300 it
    // starts halfway along the travel of 150, at 75. The thumb is at least 10 long, or as long as
    // a shorter bar, which also keeps the clamp's lower limit from exceeding its upper one.
    const double len = std::clamp(ALength * AViewport / AContent, std::min(double(kLayMinThumb), ALength), ALength);
    const double travel = ALength - len;
    const double range = AContent - AViewport;
    // Content that fits leaves no range to divide by, so its thumb stays at the start and fills
    // the bar.
    const double start = range > 0 ? travel * std::clamp(APos / range, 0.0, 1.0) : 0;
    return {start, len};
}
} // namespace

TScrollLay::TScrollLay(QGraphicsItem* AParent) : TPageDrawnItem(AParent)
{
    // Presses and hovering pass through to the items underneath, though the layer lies above them.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    // Above the content it scrolls.
    setZValue(1e6);
    // RootUI() is called first for its effect and its result dropped; the manager is asked for
    // after it. Without a manager nothing is hooked and FHooked stays as it was, so Unhook has
    // nothing to undo.
    if (TFormUIManager* ui = (RootUI(), TRootUI::Manager())) {
        ui->HookMouseDown(false, false, false, MakeMethodPointer(this, &TScrollLay::OnRootMouseDown));
        ui->HookMouseUp(false, false, false, MakeMethodPointer(this, &TScrollLay::OnRootMouseUp));
        ui->HookMouseMove(false, false, false, MakeMethodPointer(this, &TScrollLay::OnRootMouseMove));
        ui->HookMouseWheel(false, false, false, MakeMethodPointer(this, &TScrollLay::OnRootMouseWheel));
        FHooked = true;
    }
}

TScrollLay::~TScrollLay()
{
    // Set before unhooking, so that a handler still reached during the teardown returns early.
    FIsDestroying = true;
    Unhook();
}

void TScrollLay::Unhook()
{
    if (!FHooked)
        return;
    // Makes a second call do nothing. Each hook is removed with the same object and method pair it
    // was added with.
    FHooked = false;
    if (TFormUIManager* ui = TRootUI::Manager()) {
        ui->UnHookMouseDown(MakeMethodPointer(this, &TScrollLay::OnRootMouseDown));
        ui->UnHookMouseUp(MakeMethodPointer(this, &TScrollLay::OnRootMouseUp));
        ui->UnHookMouseMove(MakeMethodPointer(this, &TScrollLay::OnRootMouseMove));
        ui->UnHookMouseWheel(MakeMethodPointer(this, &TScrollLay::OnRootMouseWheel));
        // A layer that had claimed the wheel would otherwise leave the canvas unable to scroll
        // after it has gone.
        ui->StopMainMouseWheel = false;
    }
}

// ---- settings ----

void TScrollLay::SetLayerSize(const QSizeF& AValue)
{
    if (AValue == FLayerSize)
        return;
    // Qt has to hear of a geometry change before the size changes, or the scene's index would keep
    // the old bounds.
    prepareGeometryChange();
    FLayerSize = AValue;
    update();
}

void TScrollLay::SetViewportSize(const QSizeF& AValue)
{
    FViewportSize = AValue;
    update();
}

void TScrollLay::SetMaxValue(const QSizeF& AValue)
{
    // These are the content's full width and height, not the last offsets: they are compared with
    // the viewport to tell whether there is anything to scroll.
    FHorMax = float(AValue.width());
    FVerMax = float(AValue.height());
    update();
}

void TScrollLay::SetIsMobilePlatform(bool AValue)
{
    FIsMobilePlatform = AValue;
    update();
}

void TScrollLay::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    update();
}

void TScrollLay::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    update();
}

void TScrollLay::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    if (!AValue) {
        // Clears an indicator caught in the middle of its fade. The timer exists only once
        // ShowIndicators has needed it.
        FIndicatorAlpha = 0;
        if (FFadeTimer)
            FFadeTimer->stop();
    }
    update();
}

void TScrollLay::SetHPosition(float AValue)
{
    // The value is taken without clamping; the range is up to the caller.
    ApplyHPosition(AValue);
}

void TScrollLay::SetVPosition(float AValue)
{
    ApplyVPosition(AValue);
}

void TScrollLay::SetTrackAlpha(float AValue)
{
    FTrackAlpha = AValue;
    update();
}

void TScrollLay::SetIndicatorAlpha(float AValue)
{
    FIndicatorAlpha = AValue;
    update();
}

void TScrollLay::SetTrackColor(TAlphaColor AValue)
{
    FTrackColor = AValue;
    update();
}

void TScrollLay::SetIndicatorColor(TAlphaColor AValue)
{
    FIndicatorColor = AValue;
    update();
}

void TScrollLay::SetTrackMode(TMobileScrollTrackMode AValue)
{
    FTrackMode = AValue;
    update();
}

void TScrollLay::SetMobileOS(TShellOS AValue)
{
    FMobileOS = AValue;
    update();
}

// ---- scrolling ----

bool TScrollLay::ApplyHPosition(float AValue)
{
    // An unchanged position emits nothing and returns false, which callers use to tell whether
    // anything moved. It also ends the loop when a slot sets the same value again.
    if (AValue == FHPosition)
        return false;
    FHPosition = AValue;
    // The content moves against the position and in whole units: 12.6 puts it at -13 while
    // FHPosition keeps the fraction. The other axis stays as it is.
    if (FViewport)
        FViewport->SetPoisition(-float(std::nearbyint(AValue)), FViewport->Y());
    emit HorizontalScrolled(this);
    update();
    return true;
}

bool TScrollLay::ApplyVPosition(float AValue)
{
    if (AValue == FVPosition)
        return false;
    FVPosition = AValue;
    if (FViewport)
        FViewport->SetPoisition(FViewport->X(), -float(std::nearbyint(AValue)));
    emit VerticalScrolled(this);
    update();
    return true;
}

void TScrollLay::ScrollBy(float ADX, float ADY)
{
    if (FIsLocked)
        return;
    // While the indicators are still visible both axes stay marked; otherwise only an axis that
    // moves here is. The mobile painter draws a bar only for a marked axis.
    const bool shown = FIndicatorAlpha > 0;
    FHoriValueIsChange = shown;
    FVertValueIsChange = shown;
    bool changed = false;
    if (FHorMax > FViewportSize.width() && FCanHoriScroll) {
        const float h = std::clamp(FHPosition + ADX, 0.0f, MaxH());
        if (ApplyHPosition(h)) {
            FHoriValueIsChange = true;
            changed = true;
        }
    }
    if (FVerMax > FViewportSize.height() && FCanVertScroll) {
        // With MaxV() at 300, a step of 50 from 280 stops at 300. The next one changes nothing, so
        // it emits no signal and doesn't bring the indicators back.
        const float v = std::clamp(FVPosition + ADY, 0.0f, MaxV());
        if (ApplyVPosition(v)) {
            FVertValueIsChange = true;
            changed = true;
        }
    }
    if (FIsMobilePlatform && changed)
        ShowIndicators();
}

void TScrollLay::ScrollTo(float AX, float AY)
{
    if (FIsLocked)
        return;
    const float x = std::clamp(AX, 0.0f, std::max(0.0f, FHorMax));
    const float y = std::clamp(AY, 0.0f, std::max(0.0f, FVerMax));
    bool changed = false;
    if (FCanHoriScroll) {
        // The mark follows this call alone, unlike in ScrollBy, where visible indicators keep
        // both. An axis that can't scroll keeps its earlier mark.
        FHoriValueIsChange = ApplyHPosition(x);
        changed = changed || FHoriValueIsChange;
    }
    if (FCanVertScroll) {
        FVertValueIsChange = ApplyVPosition(y);
        changed = changed || FVertValueIsChange;
    }
    if (FIsMobilePlatform && changed)
        ShowIndicators();
}

bool TScrollLay::IsScrollable() const
{
    const bool wider = FHorMax > FViewportSize.width();
    const bool higher = FVerMax > FViewportSize.height();
    return (wider || higher) && (FCanHoriScroll || FCanVertScroll);
}

void TScrollLay::ShowIndicators()
{
    if (FVerMax <= FViewportSize.height() || FAniDuration == 0)
        return;
    if (!FShowScrollBars) {
        FTrackAlpha = 0;
        FIndicatorAlpha = 0;
        update();
        return;
    }
    // Each scroll starts again from full strength with the step count at zero, so continued
    // scrolling holds off the fade. Without FAutoHide no timer is started here.
    FTrackAlpha = FStartAlpha;
    FIndicatorAlpha = FStartAlpha;
    FFadeTicks = 0;
    if (FAutoHide) {
        if (!FFadeTimer) {
            // Created on first use and owned by the layer, so that it is deleted with it.
            FFadeTimer = new QTimer(this);
            FFadeTimer->setInterval(kFadeInterval);
            connect(FFadeTimer, &QTimer::timeout, this, [this] { FadeTick(); });
        }
        FFadeTimer->start();
    }
    update();
}

void TScrollLay::FadeTick()
{
    if (FIndicatorAlpha > 0) {
        // From the count of steps, so that the last one lands on 0 exactly.
        ++FFadeTicks;
        // With a duration of 500 and an interval of 50 there are 10 steps: the fourth leaves 0.6
        // of FStartAlpha and the tenth 0. If the division isn't even, the last step would fall
        // below 0, hence the limit.
        const float steps = FAniDuration / kFadeInterval;
        const float alpha = FStartAlpha * (1 - float(FFadeTicks) / steps);
        FTrackAlpha = std::max(0.0f, alpha);
        FIndicatorAlpha = std::max(0.0f, alpha);
        update();
    }
    if (FIndicatorAlpha <= 0 && FFadeTimer)
        FFadeTimer->stop();
}

// ---- desktop bars ----

bool TScrollLay::IsVBarVisible() const
{
    // Content exactly as high as the viewport has no bar. Neither visibility test looks at a
    // rectangle, so the two bar rectangles can each ask about the other bar without recursion.
    return !FIsMobilePlatform && FCanVertScroll && FVerMax > FViewportSize.height() && FShowScrollBars;
}

bool TScrollLay::IsHBarVisible() const
{
    return !FIsMobilePlatform && FCanHoriScroll && FHorMax > FViewportSize.width() && FShowScrollBars;
}

QRectF TScrollLay::VBarRect() const
{
    // An empty rectangle stands for no bar, and the thumb, press and paint code test for that.
    if (!IsVBarVisible())
        return QRectF();
    const double bottom = IsHBarVisible() ? kBarSize : 0;
    return QRectF(FLayerSize.width() - kBarSize, 0, kBarSize, std::max(0.0, FLayerSize.height() - bottom));
}

QRectF TScrollLay::HBarRect() const
{
    if (!IsHBarVisible())
        return QRectF();
    // Beside a vertical bar the horizontal one keeps clear of the corner.
    const double right = IsVBarVisible() ? kBarSize : 0;
    return QRectF(0, FLayerSize.height() - kBarSize, std::max(0.0, FLayerSize.width() - right), kBarSize);
}

QRectF TScrollLay::VThumbRect() const
{
    const QRectF bar = VBarRect();
    if (bar.isEmpty())
        return QRectF();
    // The thumb is inset by 3 on both sides across the bar, while along it LayThumbSpan has the
    // full length to work with.
    const auto [start, len] = LayThumbSpan(bar.height(), FViewportSize.height(), FVerMax, FVPosition);
    return QRectF(bar.left() + 3, bar.top() + start, bar.width() - 6, len);
}

QRectF TScrollLay::HThumbRect() const
{
    const QRectF bar = HBarRect();
    if (bar.isEmpty())
        return QRectF();
    const auto [start, len] = LayThumbSpan(bar.width(), FViewportSize.width(), FHorMax, FHPosition);
    return QRectF(bar.left() + start, bar.top() + 3, len, bar.height() - 6);
}

// ---- the window's pointer ----

TScrollLay* TScrollLay::FindFocusLayer(const QPointF& AScenePos) const
{
    QGraphicsScene* s = scene();
    if (!s)
        return nullptr;
    for (QGraphicsItem* item : ItemsAtOnPage(s, AScenePos)) {
        if (!item->isVisible())
            continue;
        // The first component (or layer) under the pointer decides; overlays of the canvas
        // that are neither are looked through.
        if (!dynamic_cast<TWireComponent*>(item->toGraphicsObject()) && !dynamic_cast<TScrollLay*>(item->toGraphicsObject()))
            continue;
        // Climbing from the item finds the innermost layer that can scroll. One whose content fits
        // is passed over, so an outer view gets the pointer. The layer must also contain the
        // point, since a child can reach beyond its owner's view.
        for (QGraphicsItem* p = item; p; p = p->parentItem()) {
            auto* owner = dynamic_cast<IScrollLayOwner*>(p->toGraphicsObject());
            TScrollLay* layer = owner ? owner->ScrollLayer() : nullptr;
            if (layer && layer->isVisible() && layer->IsScrollable()
                && layer->mapRectToScene(layer->boundingRect()).contains(AScenePos))
                return layer;
        }
        // A component without a usable layer ends the search: a view lying beneath it doesn't
        // scroll through it.
        return nullptr;
    }
    return nullptr;
}

void TScrollLay::OnRootMouseDown(QObject*, Qt::MouseButton AButton, TShiftState, float AX, float AY)
{
    if (FIsDestroying || !isVisible() || AButton != Qt::LeftButton)
        return;
    const QPointF scenePos(AX, AY);
    // The hook reports presses from the whole window, so the layer tests its own bounds, less one
    // scene unit on each side.
    const QRectF abs = mapRectToScene(boundingRect()).adjusted(1, 1, -1, -1);
    // A view cut off by its container (scrolled out of an outer view's window) is not
    // there for the press.
    if (!abs.contains(scenePos) || IsClippedAwayAt(this, scenePos))
        return;
    const QPointF local = mapFromScene(scenePos);
    // A press on a bar holds its thumb or pages towards the pointer.
    for (const bool vert : {true, false}) {
        const QRectF bar = vert ? VBarRect() : HBarRect();
        if (bar.isEmpty() || !bar.contains(local))
            continue;
        const QRectF thumb = vert ? VThumbRect() : HThumbRect();
        const double at = vert ? local.y() : local.x();
        const double thumbStart = vert ? thumb.top() : thumb.left();
        const double thumbEnd = vert ? thumb.bottom() : thumb.right();
        if (at >= thumbStart && at <= thumbEnd) {
            // 1 means the vertical thumb, 2 the horizontal and 0 none. The grab is the distance
            // into the thumb: pressing at 90 on one that starts at 75 stores 15, so that it
            // doesn't jump when the drag begins.
            FThumbDrag = vert ? 1 : 2;
            FThumbGrab = float(at - thumbStart);
        } else if (!FIsLocked) {
            // A page is one viewport: with a height of 100, a press below the thumb goes from 150
            // to 250, limited by MaxV().
            const float page = float(vert ? FViewportSize.height() : FViewportSize.width());
            const float step = at < thumbStart ? -page : page;
            if (vert)
                ApplyVPosition(std::clamp(FVPosition + step, 0.0f, MaxV()));
            else
                ApplyHPosition(std::clamp(FHPosition + step, 0.0f, MaxH()));
        }
        // A press on a bar never sets FPress, so it can't drag the content as well.
        return;
    }
    FPress = true;
    FDownPos = local;
}

void TScrollLay::OnRootMouseUp(QObject*, Qt::MouseButton, TShiftState, float, float)
{
    // No position or button is checked, so a release outside the layer ends the drag too.
    FPress = false;
    FThumbDrag = 0;
}

void TScrollLay::OnRootMouseMove(QObject*, TShiftState, float AX, float AY)
{
    if (FIsDestroying)
        return;
    if (TFormUIManager* ui = TRootUI::Manager(); ui && ui->StopScrollWhenDrag)
        return;
    const QPointF scenePos(AX, AY);
    // Refreshed with no button held as well, because the wheel handler goes by the layer found at
    // the last move.
    FFocusScrollLayer = FindFocusLayer(scenePos);
    const QPointF local = mapFromScene(scenePos);
    if (FThumbDrag != 0 && !FIsLocked) {
        const bool vert = FThumbDrag == 1;
        const QRectF bar = vert ? VBarRect() : HBarRect();
        const QRectF thumb = vert ? VThumbRect() : HThumbRect();
        const double travel = vert ? bar.height() - thumb.height() : bar.width() - thumb.width();
        if (travel > 0) {
            // On a bar of 200 with a thumb of 50 the travel is 150. With a grab of 15 and the
            // pointer at 105, the thumb starts at 90, a ratio of 0.6, so a MaxV() of 300 gives
            // position 180.
            const double start = (vert ? local.y() - bar.top() : local.x() - bar.left()) - FThumbGrab;
            const double ratio = std::clamp(start / travel, 0.0, 1.0);
            if (vert)
                ApplyVPosition(float(std::nearbyint(ratio * MaxV())));
            else
                ApplyHPosition(float(std::nearbyint(ratio * MaxH())));
        }
        // Ahead of the focus test below, so a held thumb still follows a pointer that has left the
        // layer.
        return;
    }
    // A press in nested views can set FPress in several layers; only the one in focus scrolls.
    if (!FPress || FFocusScrollLayer != this)
        return;
    // Start minus current: pulling the content up from 60 to 50 gives 10 and raises the position.
    // A vertical move needs no test here, as ScrollBy makes it.
    const float dy = float(FDownPos.y() - local.y());
    const float dx = FCanHoriScroll ? float(FDownPos.x() - local.x()) : 0.0f;
    if (dx == 0 && dy == 0)
        return;
    ScrollBy(dx, dy);
    // The content moved under the pointer: the next step is measured from here.
    FDownPos = mapFromScene(scenePos);
}

void TScrollLay::OnRootMouseWheel(QObject*, TShiftState AShift, int AWheelDelta, bool&)
{
    if (FIsLocked || FIsDestroying)
        return;
    TFormUIManager* ui = TRootUI::Manager();
    if (!ui)
        return;
    if (!FFocusScrollLayer) {
        ui->StopMainMouseWheel = false;
        return;
    }
    // Another layer has the wheel, and StopMainMouseWheel is left for that one to set.
    if (FFocusScrollLayer != this)
        return;
    const QPointF mouse(ui->GlobalX(), ui->GlobalY());
    // The focus dates from the last move, and the layer may have shifted since then, so the
    // pointer is checked again.
    if (!mapRectToScene(boundingRect()).contains(mouse)) {
        ui->StopMainMouseWheel = false;
        return;
    }
    // Over this layer the wheel is its own: the canvas stays where it is.
    ui->StopMainMouseWheel = true;
    // A notch is 120, and finer devices send parts of it: three events of 40 make one notch.
    // Division truncates towards zero, so -150 yields one notch and leaves -30 for the next event.
    FWheelRest += AWheelDelta;
    const int notches = FWheelRest / 120;
    if (notches == 0)
        return;
    FWheelRest -= notches * 120;
    // A turn towards the user (negative delta) scrolls the content up.
    const int dir = notches < 0 ? 1 : -1;
    // The ratio's fraction is dropped: 1.5 moves one kWheelStep per notch, 2 moves two. As the
    // ratio is at least 1, truncation never gives 0.
    const float step = float(kWheelStep * std::trunc(LaySceneScaleOf(this) * dir)) * float(std::abs(notches));
    const bool sideways = AShift.testFlag(TShiftStateFlag::ssShift) || AShift.testFlag(TShiftStateFlag::ssHorizontal);
    // A sideways turn scrolls vertically when the layer has no horizontal scrolling.
    if (sideways && FCanHoriScroll)
        ScrollBy(step, 0);
    else if (FCanVertScroll)
        ScrollBy(0, step);
}

// ---- painting ----

void TScrollLay::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (FIsMobilePlatform)
        PaintMobileIndicators(*APainter);
    else
        PaintDesktopBars(*APainter);
}

void TScrollLay::PaintDesktopBars(QPainter& APainter) const
{
    // Nothing is drawn before the layer has a height and content has been set.
    if (FLayerSize.height() == 0 || FVerMax == 0)
        return;
    const bool v = IsVBarVisible(), h = IsHBarVisible();
    if (!v && !h)
        return;
    APainter.save();
    APainter.setPen(Qt::NoPen);
    for (const bool vert : {true, false}) {
        const QRectF bar = vert ? VBarRect() : HBarRect();
        if (bar.isEmpty())
            continue;
        APainter.setBrush(QColor::fromRgba(FTrackColor));
        APainter.drawRect(bar);
        APainter.setBrush(QColor::fromRgba(kLayThumbColor));
        const QRectF thumb = vert ? VThumbRect() : HThumbRect();
        APainter.drawRoundedRect(thumb, 3, 3);
    }
    // The corner between two bars, or beside the one bar, takes the track colour.
    APainter.setBrush(QColor::fromRgba(FTrackColor));
    APainter.drawRect(QRectF(FLayerSize.width() - kBarSize, FLayerSize.height() - kBarSize, kBarSize, kBarSize));
    APainter.restore();
}

void TScrollLay::PaintMobileIndicators(QPainter& APainter) const
{
    const double H = FLayerSize.height(), W = FLayerSize.width();
    if (FVerMax <= 0 || H <= 0 || W <= 0)
        return;
    // Content height over layer height: 400 in 100 gives 4, so the indicator is 100 / 4 = 25 long,
    // and at position 150 it starts at 37.5.
    const double ratioV = FVerMax / H;
    // Zero here means no content width, and the horizontal bar is then skipped below.
    const double ratioH = FHorMax > 0 ? FHorMax / W : 0;
    if (!std::isfinite(ratioV) || ratioV <= 0)
        return;
    // Value 0 gives rounded ends, any other square ones. A missing or non-numeric value also
    // converts to 0.
    const bool ios = TAppRuntimeOptions::GetProperties(QStringLiteral("previewAppOS")).toInt() == 0;
    const double radius = ios ? 3 : 0;
    const double opacity = effectiveOpacity();
    APainter.save();
    APainter.setPen(Qt::NoPen);
    auto paintBar = [&](const QRectF& ABar, const QRectF& AIndicator, bool AVertical) {
        const QColor track = LayColorAt(FTrackColor, opacity * FTrackAlpha);
        switch (FTrackMode) {
        case TMobileScrollTrackMode::StGroove:
            APainter.setBrush(track);
            APainter.drawRoundedRect(ABar, radius, radius);
            break;
        case TMobileScrollTrackMode::StLine:
            APainter.setBrush(track);
            // One unit wide along the middle: a bar from 94 to 100 gets its line from 96.5 to
            // 97.5.
            if (AVertical)
                APainter.drawRect(QRectF(ABar.center().x() - 0.5, ABar.top() + 0.5, 1, ABar.height() - 1));
            else
                APainter.drawRect(QRectF(ABar.left() + 0.5, ABar.center().y() - 0.5, ABar.width() - 1, 1));
            break;
        case TMobileScrollTrackMode::StNone:
            break;
        }
        // Drawn after the track so that it lies on top, and in every track mode, StNone included.
        APainter.setBrush(LayColorAt(FIndicatorColor, opacity * FIndicatorAlpha));
        APainter.drawRoundedRect(AIndicator, radius, radius);
    };
    // The mark set by the last scroll decides here, so a purely vertical scroll brings up no
    // horizontal indicator.
    if (FCanVertScroll && FVertValueIsChange && FShowScrollBars) {
        const QRectF bar(W - kLayMobileBar, 0, kLayMobileBar, H);
        const QRectF ind(bar.left(), std::abs(FVPosition) / ratioV, kLayMobileBar, H / ratioV);
        paintBar(bar, ind, true);
    }
    if (ratioH > 0 && std::isfinite(ratioH) && FCanHoriScroll && FHoriValueIsChange && FShowScrollBars) {
        const QRectF bar(0, H - kLayMobileBar, W, kLayMobileBar);
        const QRectF ind(std::abs(FHPosition) / ratioH, bar.top(), W / ratioH, kLayMobileBar);
        paintBar(bar, ind, false);
    }
    APainter.restore();
}

#include "moc_UScrollLay.cpp"
