#pragma once
#include <optional>
// The host of the page worker: a graphics view whose scroll bars count page units in its
// interface (pixels inside: value × zoom), and the container widget around it. The view's
// pointer handlers are the canvas's one input router: they hit-test, hand the press to one
// receiver and keep it captured until the release, whatever other item lies under the
// pointer meanwhile.
#include <QGraphicsView>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <functional>
#include <memory>

#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/UWireTypes.h"

class QGraphicsScene;
class QMenu;
class TWireRulerManager;
class TGuideLineButton;
class TGuideLineDefaultButton;
class TGuideLineValueShower;
class TWirePageWorkerLockLayer;
class QStyle;
class TWireHoverRouter;
class TWirePageWorker;
class TWireComponent;

// A pointer position: in the scene, and in the view (which does not move when the view
// scrolls: deltas over time are taken there).
struct TInputPoint {
    QPointF Scene;
    QPointF View;
};

// Something that takes a press and keeps the pointer until the release.
class IWireInputReceiver {
public:
    virtual ~IWireInputReceiver() = default;
    virtual void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) = 0;
    virtual void InputMouseMove(TShiftState AShift, const TInputPoint& APos) = 0;
    virtual void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) = 0;
};

class TWirePageWorkScrollArea : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr int kBarExtent = 16;

    explicit TWirePageWorkScrollArea(QWidget* AParent = nullptr);
    ~TWirePageWorkScrollArea() override;

    TWirePageWorker* Worker() const;
    void SetWorker(TWirePageWorker* AWorker);
    float Zoom() const;

    // Bar values in page units.
    QPointF PosValue() const;
    void SetPosValue(const QPointF& AValue);
    void ReAlign(float AOffsetX = 0, float AOffsetY = 0);
    void ScrollBy(float ADX, float ADY);
    void ScrollTo(float AX, float AY);
    bool HasHoriScroll() const;
    bool HasVertScroll() const;
    float ClientWidth() const;
    float ClientHeight() const;
    QSizeF ContentSize() const;
    QSizeF ContentClientSizeWithoutBars() const;
    QRectF ComAvailableArea() const { return FComAvailableArea; }
    void SetComAvailableArea(const QRectF& AValue);
    bool IsPreview() const { return FIsPreview; }
    // Shows or hides both bars (the page still scrolls by wheel and panning).
    bool IsShowScrollBars() const { return FIsShowScrollBars; }
    void SetIsShowScrollBars(bool AValue);
    void SetIsPreview(bool AValue);
    // Where the previewed page's top-left lies in the area (the room around it shows the
    // view's background); (0, 0) outside the preview.
    void SetPreviewOffset(const QPoint& AOffset);
    QPoint PreviewOffset() const { return FPreviewOffset; }
    // The view position of a scene point and back.
    QPointF SceneToView(const QPointF& AScenePos) const;
    QPointF ViewToScene(const QPointF& AViewPos) const;

    // ---- the input router ----
    // The receiver of the pointer until the next release (a hand-over replaces it).
    void SetCapture(IWireInputReceiver* AReceiver, QObject* AGuard);
    void ReleaseCapture();
    IWireInputReceiver* Captured() const { return FCaptureGuard ? FCaptured : nullptr; }
    // Press, move, release and wheel as the view receives them (tests drive them directly).
    void RouteMouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AViewPos);
    void RouteMouseMove(TShiftState AShift, const QPointF& AViewPos);
    void RouteMouseUp(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AViewPos);
    void RouteDoubleClick(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AViewPos);
    // AViewPos: where the pointer is, in viewport coordinates (none: no container under it).
    void RouteWheel(int ADelta, bool AHorizontal, Qt::KeyboardModifiers AModifiers,
                    std::optional<QPointF> AViewPos = std::nullopt);
    // While set, Ctrl-less wheel scrolling is blocked by the window.
    std::function<bool()> IsWheelBlocked;

signals:
    void Scrolled(TWirePageWorkScrollArea*);
    void Resized(TWirePageWorkScrollArea*);
    void WorkerChanged(TWirePageWorkScrollArea*);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    // The pointer leaving the page ends the hover of a link drag bar.
    bool viewportEvent(QEvent* AEvent) override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    // Keys a table's cell overlay takes go to it before the window's shortcuts.
    bool event(QEvent* AEvent) override;
    // Tab stays with a table's cell overlay instead of moving the focus.
    bool focusNextPrevChild(bool ANext) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void scrollContentsBy(int ADX, int ADY) override;
    void drawForeground(QPainter* APainter, const QRectF& ARect) override;
    // The viewport's background, around the page only (see UpdateOwnBackground).
    void drawBackground(QPainter* APainter, const QRectF& ARect) override;

private:
    // Whether the view fills the viewport's background itself: only while the viewport's
    // own fill would be one opaque colour. The page covers most of the view with its own
    // opaque fill, and filling the whole view first was a large part of a repaint.
    void UpdateOwnBackground();
    // The viewport pixels the page's fill covers whole (and so leaves nothing below it).
    QRect PageCoveredPixels() const;
    bool FOwnBackground = false;
    QPoint FPreviewOffset;
    void PressComponent(TWireComponent* ACom, Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos);
    // Hands the press to an open in-place editor; false when none is open.
    bool PressComponentEditor(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos);
    void BarChanged();

    std::unique_ptr<QStyle> FBarStyle;
    std::unique_ptr<QGraphicsScene> FScene;
    std::unique_ptr<TWireHoverRouter> FHover;
    QPointer<TWirePageWorker> FWorker;
    IWireInputReceiver* FCaptured = nullptr;
    QPointer<QObject> FCaptureGuard;
    QPointer<TWireComponent> FCapturedCom;
    QPointer<QObject> FHoverMarker;
    QRectF FComAvailableArea;
    bool FIsPreview = false;
    bool FRealigning = false;
    bool FIsShowScrollBars = true;
};

// The widget the main window places in its centre: the scroll area with the rulers along
// its top and left and the guide lines pulled out of them; presses on the empty area go to
// the worker.
class TWirePageWorkContainer : public QWidget {
    Q_OBJECT
public:
    // AScrollArea: the view to hold (a subclass of the caller's); none makes a plain one.
    explicit TWirePageWorkContainer(QWidget* AParent = nullptr, TWirePageWorkScrollArea* AScrollArea = nullptr);
    ~TWirePageWorkContainer() override;
    TWirePageWorkScrollArea* ScrollArea() const { return FScrollArea; }
    TWirePageWorker* Worker() const;
    void SetWorker(TWirePageWorker* AWorker);
    void ShowWorker();
    QSizeF GetViewAreaSize() const;
    QRectF GetViewRect() const;
    QSizeF GetWorkerVirtualZoomSize() const;
    QSizeF ContentAreaSize(bool AIsIncludeScrollBar) const;

signals:
    void Scrolled(TWirePageWorkScrollArea*);
    void ViewResized(TWirePageWorkScrollArea*);

public:
    // ---- rulers ----
    TWireRulerManager* RulerManager() const { return FRulerManager.get(); }
    bool IsShowRuler() const;
    void SetIsShowRuler(bool AValue);
    // Puts the rulers' painted strips under the page after a scroll, resize or zoom.
    void LayoutRulers();
    // Page position <-> position along a ruler (ruler-content coordinates).
    double PageToRulerValue(bool AIsHori, double AValue) const;
    double RulerToPageValue(bool AIsHori, double AValue) const;
    // A global point along a ruler, in that ruler's content coordinates.
    double GlobalToRuler(bool AIsHori, const QPointF& AGlobal) const;
    // The page origin along a ruler.
    double RulerOrigin(bool AIsHori) const;

    // ---- guide lines ----
    TAlphaColor GuideLineColor() const { return FGuideLineColor; }
    void SetGuideLineColor(TAlphaColor AValue);
    bool IsShowGuideLines() const { return FIsShowGuideLines; }
    void SetIsShowGuideLines(bool AValue);
    QMenu* GuideLinePopupMenu() const { return FGuideLinePopupMenu; }
    void SetGuideLinePopupMenu(QMenu* AValue) { FGuideLinePopupMenu = AValue; }
    TGuideLineButton* CurrentGuidelineButton() const;
    void SetCurrentGuidelineButton(TGuideLineButton* AValue);
    const QList<TGuideLineButton*>& GuideLineButtons() const { return FButtons; }
    TGuideLineDefaultButton* DefaultButton(bool AIsHori) const { return AIsHori ? FDefaultHoriButton : FDefaultVertButton; }
    TGuideLineValueShower* ValueShower() const { return FGuideLineValueShower; }
    // A value in ruler coordinates.
    TGuideLineButton* CreateGuideLine(const TGuideLineValue& AValue, bool AShowAfterCreate);
    void AddGuideLine(const TGuideLineValue& AValue) { CreateGuideLine(AValue, false); }
    // Values in page coordinates, as the page stores them.
    void LoadGuideLines(const QList<TGuideLineValue>& AValues);
    QList<TGuideLineValue> GuideLineValues() const;
    void DeleteGuideLine();
    void LockGuideLine();
    void DeleteAllGuideLines();
    void RemoveGuideLine(TGuideLineButton* AButton);
    // After a zoom change every line goes back to its page position.
    void ResetGuideLines();
    void LayoutGuideLines();
    // The positions the worker snaps to, in page coordinates.
    void SyncGuideLineList();
    // A guide line was added, moved, locked or removed: the page is modified.
    void GuideLinesChanged();

    // ---- the team page lock ----
    TWirePageWorkerLockLayer* LockLayer() const { return FLockLayer; }
    // A page-locked notice: in a team project the page, the rulers and every guide-line
    // handle close to editing unless the user may edit; elsewhere all open again.
    void ApplyPageLock(bool AIsTeamProject, bool AIsCanEdit);

signals:
    void GuideLinesShownChanged(TWirePageWorkContainer*, bool);
    void GuideLineValueChanged(TGuideLineButton*, double);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void AttachWorker(TWirePageWorker* AWorker);
    void SavePageGuideLines();
    void LoadPageGuideLines();

    TWirePageWorkScrollArea* FScrollArea;
    std::unique_ptr<TWireRulerManager> FRulerManager;
    QList<TGuideLineButton*> FButtons;
    TGuideLineDefaultButton* FDefaultHoriButton = nullptr;
    TGuideLineDefaultButton* FDefaultVertButton = nullptr;
    QPointer<QObject> FCurrentGuideLineButton;
    TAlphaColor FGuideLineColor = 0xFF41C7D6;
    bool FIsShowGuideLines = false;
    QMenu* FGuideLinePopupMenu = nullptr;
    TGuideLineValueShower* FGuideLineValueShower = nullptr;
    QPointer<TWirePageWorker> FAttached;
    TWirePageWorkerLockLayer* FLockLayer = nullptr;
};
