#pragma once
// The scrolling machinery that scroll areas and scroll views put over themselves while the
// page runs: it slides their content (its viewport control) behind the fixed window by
// negative offsets. The content follows a drag and the wheel; desktop pages get two bars,
// phone and tablet pages thin indicators that appear while scrolling and fade out. The
// pointer reaches it through the window's global hooks (scene coordinates), so every layer
// decides for itself whether it is the one under the pointer.
#include <QGraphicsObject>
#include "components/model/UWirePageDrawn.h"
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <algorithm>
#include <functional>

#include "Tavren/UWireTypes.h"

class QTimer;
class TScrollLay;
class TWireComponent;

enum class TMobileScrollTrackMode { StLine, StGroove, StNone };

// A container that may carry a scroll layer while the page runs.
class IScrollLayOwner {
public:
    virtual ~IScrollLayOwner() = default;
    virtual TScrollLay* ScrollLayer() const = 0;
};

class TScrollLay : public TPageDrawnItem<QGraphicsObject> {
    Q_OBJECT
public:
    static constexpr float kBarSize = 16;
    static constexpr int kFadeInterval = 20;
    static constexpr int kWheelStep = 50;

    explicit TScrollLay(QGraphicsItem* AParent);
    ~TScrollLay() override;

    // Offsets change by (dx, dy), never past the content's edges; nothing while locked.
    void ScrollBy(float ADX, float ADY);
    // Offsets become (x, y), limited to the content size; nothing while locked.
    void ScrollTo(float AX, float AY);

    // The layer covers its owner: the owner passes its size.
    QSizeF LayerSize() const { return FLayerSize; }
    void SetLayerSize(const QSizeF& AValue);
    QSizeF ViewportSize() const { return FViewportSize; }
    void SetViewportSize(const QSizeF& AValue);
    QSizeF MaxValue() const { return QSizeF(FHorMax, FVerMax); }
    void SetMaxValue(const QSizeF& AValue);
    TWireComponent* ViewPort() const { return FViewport; }
    void SetViewPort(TWireComponent* AValue) { FViewport = AValue; }
    bool IsMobilePlatform() const { return FIsMobilePlatform; }
    void SetIsMobilePlatform(bool AValue);
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    float HPosition() const { return FHPosition; }
    void SetHPosition(float AValue);
    float VPosition() const { return FVPosition; }
    void SetVPosition(float AValue);
    float TrackAlpha() const { return FTrackAlpha; }
    void SetTrackAlpha(float AValue);
    float IndicatorAlpha() const { return FIndicatorAlpha; }
    void SetIndicatorAlpha(float AValue);
    TAlphaColor TrackColor() const { return FTrackColor; }
    void SetTrackColor(TAlphaColor AValue);
    TAlphaColor IndicatorColor() const { return FIndicatorColor; }
    void SetIndicatorColor(TAlphaColor AValue);
    TMobileScrollTrackMode TrackMode() const { return FTrackMode; }
    void SetTrackMode(TMobileScrollTrackMode AValue);
    TShellOS MobileOS() const { return FMobileOS; }
    void SetMobileOS(TShellOS AValue);
    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue) { FAutoHide = AValue; }
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue) { FIsLocked = AValue; }
    QObject* PageWorker() const { return FPageWorker; }
    void SetPageWorker(QObject* AValue) { FPageWorker = AValue; }
    bool IsPressed() const { return FPress; }
    TScrollLay* FocusScrollLayer() const { return FFocusScrollLayer; }
    QTimer* FadeTimer() const { return FFadeTimer; }

signals:
    void VerticalScrolled(TScrollLay* ASender);
    void HorizontalScrolled(TScrollLay* ASender);

public:
    // Desktop bars: shown as the content, the allowed directions and ShowScrollBars say.
    bool IsVBarVisible() const;
    bool IsHBarVisible() const;
    QRectF VBarRect() const;
    QRectF HBarRect() const;
    QRectF VThumbRect() const;
    QRectF HThumbRect() const;
    // The fade's one step (its timer runs it every 20 ms).
    void FadeTick();
    // Whether the layer may take a scroll at all: content beyond its window in some
    // direction it may scroll.
    bool IsScrollable() const;

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FLayerSize); }
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    void OnRootMouseDown(QObject* ASender, Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    void OnRootMouseUp(QObject* ASender, Qt::MouseButton AButton, TShiftState AShift, float AX, float AY);
    void OnRootMouseMove(QObject* ASender, TShiftState AShift, float AX, float AY);
    void OnRootMouseWheel(QObject* ASender, TShiftState AShift, int AWheelDelta, bool& AHandled);
    void Unhook();
    // The innermost layer under a scene point that may scroll, or none.
    TScrollLay* FindFocusLayer(const QPointF& AScenePos) const;
    // Stores an offset, moves the viewport control and reports it; false when unchanged.
    bool ApplyHPosition(float AValue);
    bool ApplyVPosition(float AValue);
    void ShowIndicators();
    void PaintMobileIndicators(QPainter& APainter) const;
    void PaintDesktopBars(QPainter& APainter) const;
    float MaxH() const { return std::max(0.0f, FHorMax - float(FViewportSize.width())); }
    float MaxV() const { return std::max(0.0f, FVerMax - float(FViewportSize.height())); }

    TAlphaColor FTrackColor = 0xFFF0F0F0;
    TAlphaColor FIndicatorColor = 0xFF000000;
    float FTrackAlpha = 0;
    float FIndicatorAlpha = 0;
    float FVerMax = 0;
    float FHorMax = 0;
    float FVPosition = 0;
    float FHPosition = 0;
    QSizeF FViewportSize;
    QSizeF FLayerSize;
    bool FIsMobilePlatform = false;
    TMobileScrollTrackMode FTrackMode = TMobileScrollTrackMode::StNone;
    TShellOS FMobileOS = TShellOS::SoIOS;
    QTimer* FFadeTimer = nullptr;
    int FFadeTicks = 0;
    bool FAutoHide = true;
    bool FShowScrollBars = true;
    QPointer<TWireComponent> FViewport;
    float FAniDuration = 1000;
    float FStartAlpha = 0.3f;
    bool FPress = false;
    QPointF FDownPos;
    bool FIsLocked = true;
    bool FCanVertScroll = false;
    bool FCanHoriScroll = false;
    bool FVertValueIsChange = false;
    bool FHoriValueIsChange = false;
    QPointer<TScrollLay> FFocusScrollLayer;
    QPointer<QObject> FPageWorker;
    bool FIsDestroying = false;
    bool FHooked = false;
    // A desktop bar's thumb held: 1 vertical, 2 horizontal; the grab point along the bar.
    int FThumbDrag = 0;
    float FThumbGrab = 0;
    // Wheel turns smaller than a notch (touchpads) add up to whole notches.
    int FWheelRest = 0;
};
