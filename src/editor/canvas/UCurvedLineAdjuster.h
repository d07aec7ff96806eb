#pragma once
// The handles of the single selected arrow or line: its start and end as circles and, for a
// bent line, its control point as a square with guide lines to the ends. The page worker owns
// one and lends it to whichever line is selected. It lies in the page content, so its points
// are content points and its sizes are divided by the zoom to stay constant on screen.
#include <QGraphicsObject>
#include <QPointF>
#include <QMenu>
#include <QPointer>
#include <QRectF>
#include <functional>

#include "components/model/UWireComBase.h"
#include "components/model/UWireCurveLine.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "Libs/KvLib/UGlobalTypes.h"

class TWirePageWorker;

class TCurvedLineAdujster : public QGraphicsObject, public ICurveAdjuster, public IWireInputReceiver, public TControlScreenshots<TCurvedLineAdujster> {
    Q_OBJECT
public:
    enum class TDragType { DgNone, DgControlPoint, DgStartPoint, DgEndPoint };
    // Handle half-size and hover margin in screen pixels; snapping distance in page units.
    static constexpr double kHandleHalf = 7;
    static constexpr double kHoverMargin = 2;
    static constexpr double kSnapTolerance = 10;

    explicit TCurvedLineAdujster(TWirePageWorker* AWorker, QGraphicsItem* AParent);

    TWirePageWorker* PageWorker() const { return FPageWorker; }
    // Binds the handles to the line (none: unbound). The line is told separately.
    void SetArrow(TWireComponent* AArrow);
    TDragType DragType() const { return FDragType; }
    bool ControlPointVisible() const { return FIsControlPointVisible; }
    QRectF ArrowRect() const { return FArrowRect; }
    // Content points.
    QPointF ControlPoint() const { return FControlPoint; }
    QPointF StartPoint() const { return FStartPoint; }
    QPointF EndPoint() const { return FEndPoint; }
    bool IsControlPointHot() const { return FIsControlPointHot; }
    bool IsStartPointHot() const { return FIsStartPointHot; }
    bool IsEndPointHot() const { return FIsEndPointHot; }
    // The handles keep their screen size: their extent in page units changes with the zoom.
    void ZoomChanged()
    {
        prepareGeometryChange();
        update();
    }
    // Moves all three points by the offset (scene units).
    void OffsetSelf(const QPointF& AOffset);

    // What a press at the scene point falls on: a handle, the line, or neither.
    enum class TPressTarget { Handle, Arrow, Outside };
    TPressTarget PressTargetAt(const QPointF& AScenePos) const;
    // Hover over the handles (scene point).
    void UpdateHotStates(const QPointF& AScenePos);
    // A press outside the handles and the line: the handles close and the listener hears of it.
    void PressOutside(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos);
    std::function<void(Qt::MouseButton, TShiftState, const QPointF&)> NotSelfAreaMouseDown;

    // The menus a right click on the handles shows: the component menu on the line (or one of
    // its handles), the page menu beside it. The window lends its own two.
    QMenu* ComPopupMenu() const { return FComPopupMenu; }
    QMenu* PagePopupMenu() const { return FPagePopupMenu; }
    void SetComPopupMenu(QMenu* AValue) { FComPopupMenu = AValue; }
    void SetPagePopupMenu(QMenu* AValue) { FPagePopupMenu = AValue; }
    // Pops the menu that the scene point calls for up at the screen point.
    void ShowPopupMenu(const QPointF& AScenePos, const QPoint& AGlobalPos);
    void ShowComPopupMenu(const QPoint& AGlobalPos);
    void ShowPagePopupMenu(const QPoint& AGlobalPos);

    // ---- ICurveAdjuster ----
    QObject* AsObject() override { return this; }
    TWireComponent* Arrow() const override { return FArrow; }
    QPointF StartAbsolutePoint() const override { return mapToScene(FStartPoint); }
    QPointF EndAbsolutePoint() const override { return mapToScene(FEndPoint); }
    QPointF ControlAbsolutePoint() const override { return mapToScene(FControlPoint); }
    void SetStartAbsolutePoint(const QPointF& AValue) override;
    void SetEndAbsolutePoint(const QPointF& AValue) override;
    void SetControlAbsolutePoint(const QPointF& AValue) override;
    void SetArrowRect(const QRectF& AValue) override { FArrowRect = AValue; }
    void SetControlPointVisible(bool AValue) override;
    void ShowSelf() override;
    void CloseSelf() override;
    bool IsShown() const override { return isVisible(); }
    void SetOnChanging(std::function<void()> AHandler) override { FOnChanging = std::move(AHandler); }
    void SetOnChanged(std::function<void()> AHandler) override { FOnChanged = std::move(AHandler); }

    // ---- IWireInputReceiver: a handle drag ----
    void InputMouseDown(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseMove(TShiftState AShift, const TInputPoint& APos) override;
    void InputMouseUp(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos) override;

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

    // Where a moving end goes for the pointer, snapped to the other end's axes.
    static QPointF SnapToAxis(const QPointF& AMouse, const QPointF& AOther);

private:
    double Zoom() const;
    QRectF HandleBox(const QPointF& APoint) const;
    QRectF HoverBox(const QPointF& APoint) const;
    TDragType HandleAt(const QPointF& AContentPos) const;
    bool HitsArrow(const QPointF& AScenePos) const;
    bool ArrowIsCurved() const;
    void SetPoint(QPointF& APoint, const QPointF& AValue);

    TWirePageWorker* FPageWorker;
    QPointer<TWireComponent> FArrow;
    std::function<void()> FOnChanging, FOnChanged;
    QPointF FControlPoint, FStartPoint, FEndPoint;
    TDragType FDragType = TDragType::DgNone;
    bool FIsControlPointHot = false, FIsStartPointHot = false, FIsEndPointHot = false;
    bool FIsControlPointVisible = true;
    QRectF FArrowRect;
    QPointF FMousePoint;
    QPointer<QMenu> FComPopupMenu, FPagePopupMenu;
};
