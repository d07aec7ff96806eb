/*
 * Shows the start, end and control points of an arrow as handles above the page and turns mouse
 * input into new positions for them. A left press stores the handle it hits in FDragType, moves
 * write that point and call FOnChanging, and the release calls FOnChanged; without a stored
 * handle, moves only refresh the highlights. The points are kept in the item's own coordinates,
 * while the absolute setters and the mouse input map from the scene. Handle sizes are divided by
 * the zoom, so hit tests, bounds and painting agree at every scale.
 */
#include "editor/canvas/UCurvedLineAdjuster.h"

#include <QPainter>
#include <cmath>

#include "components/model/UWireGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {
constexpr TAlphaColor kHandleColor = 0xFF41C7D6;
constexpr TAlphaColor kHotHandleColor = 0xFFFE4066;
// The drag guide's colour at about a quarter of its opacity (alpha 0x40 against 0xFF).
constexpr TAlphaColor kGuideColor = 0x4041C7D6;
constexpr TAlphaColor kDragGuideColor = 0xFF41C7D6;
} // namespace

TCurvedLineAdujster::TCurvedLineAdujster(TWirePageWorker* AWorker, QGraphicsItem* AParent)
    : QGraphicsObject(AParent), FPageWorker(AWorker)
{
    // Above every component of the page.
    setZValue(1e6);
    // Stays hidden until ShowSelf is called.
    setVisible(false);
}

void TCurvedLineAdujster::SetArrow(TWireComponent* AArrow)
{
    FArrow = AArrow;
    // A change of arrow abandons a running drag without calling FOnChanged. The callbacks are
    // dropped only for a null arrow; for another arrow the ones already set remain.
    FDragType = TDragType::DgNone;
    if (!AArrow) {
        FOnChanging = nullptr;
        FOnChanged = nullptr;
    }
}

double TCurvedLineAdujster::Zoom() const
{
    // Without a worker, or with a scale of zero or less, the zoom counts as 1, so callers can
    // divide by it.
    const double z = FPageWorker ? FPageWorker->ScaleValue() : 1;
    return z > 0 ? z : 1;
}

QRectF TCurvedLineAdujster::HandleBox(const QPointF& APoint) const
{
    // At zoom 2 the box is half as large in item units, which keeps its size on the screen.
    const double h = kHandleHalf / Zoom();
    return QRectF(APoint.x() - h, APoint.y() - h, 2 * h, 2 * h);
}

QRectF TCurvedLineAdujster::HoverBox(const QPointF& APoint) const
{
    const double m = kHoverMargin / Zoom();
    return HandleBox(APoint).adjusted(-m, -m, m, m);
}

TCurvedLineAdujster::TDragType TCurvedLineAdujster::HandleAt(const QPointF& AContentPos) const
{
    // The control point is tested first and wins where handles overlap, then the start point.
    // While hidden it cannot be grabbed.
    if (FIsControlPointVisible && HandleBox(FControlPoint).contains(AContentPos))
        return TDragType::DgControlPoint;
    if (HandleBox(FStartPoint).contains(AContentPos))
        return TDragType::DgStartPoint;
    if (HandleBox(FEndPoint).contains(AContentPos))
        return TDragType::DgEndPoint;
    return TDragType::DgNone;
}

bool TCurvedLineAdujster::HitsArrow(const QPointF& AScenePos) const
{
    return FArrow && FArrow->ContainSelectionPoints(FArrow->mapFromScene(AScenePos));
}

bool TCurvedLineAdujster::ArrowIsCurved() const
{
    // The cast gives null both without an arrow and for a component that is no curve line; both
    // count as not curved.
    const auto* line = dynamic_cast<const IWireCurveLine*>(FArrow.data());
    return line && line->IsCurved();
}

TCurvedLineAdujster::TPressTarget TCurvedLineAdujster::PressTargetAt(const QPointF& AScenePos) const
{
    // Handles go before the arrow, since they may lie on top of it and would otherwise be out of
    // reach there.
    if (HandleAt(mapFromScene(AScenePos)) != TDragType::DgNone)
        return TPressTarget::Handle;
    return HitsArrow(AScenePos) ? TPressTarget::Arrow : TPressTarget::Outside;
}

void TCurvedLineAdujster::UpdateHotStates(const QPointF& AScenePos)
{
    const QPointF p = mapFromScene(AScenePos);
    // The hover boxes are larger than the boxes HandleAt tests, so a point can light up slightly
    // before it can be grabbed.
    const bool c = HoverBox(FControlPoint).contains(p), s = HoverBox(FStartPoint).contains(p),
               e = HoverBox(FEndPoint).contains(p);
    // Most mouse moves change no highlight, and this spares them a repaint.
    if (c == FIsControlPointHot && s == FIsStartPointHot && e == FIsEndPointHot)
        return;
    FIsControlPointHot = c;
    FIsStartPointHot = s;
    FIsEndPointHot = e;
    update();
}

void TCurvedLineAdujster::PressOutside(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AScenePos)
{
    FDragType = TDragType::DgNone;
    // Closed before the callback runs, so the callback finds the adjuster hidden. It receives the
    // position in item coordinates.
    CloseSelf();
    if (NotSelfAreaMouseDown)
        NotSelfAreaMouseDown(AButton, AShift, mapFromScene(AScenePos));
}

void TCurvedLineAdujster::SetPoint(QPointF& APoint, const QPointF& AValue)
{
    // The bounding rectangle is computed from the points, so the scene has to be told before one
    // changes; afterwards it could no longer find the old area to repaint.
    prepareGeometryChange();
    APoint = AValue;
    update();
}

void TCurvedLineAdujster::SetStartAbsolutePoint(const QPointF& AValue)
{
    SetPoint(FStartPoint, mapFromScene(AValue));
}

void TCurvedLineAdujster::SetEndAbsolutePoint(const QPointF& AValue)
{
    SetPoint(FEndPoint, mapFromScene(AValue));
}

void TCurvedLineAdujster::SetControlAbsolutePoint(const QPointF& AValue)
{
    SetPoint(FControlPoint, mapFromScene(AValue));
}

void TCurvedLineAdujster::OffsetSelf(const QPointF& AOffset)
{
    SetControlAbsolutePoint(ControlAbsolutePoint() + AOffset);
    SetStartAbsolutePoint(StartAbsolutePoint() + AOffset);
    SetEndAbsolutePoint(EndAbsolutePoint() + AOffset);
}

void TCurvedLineAdujster::SetControlPointVisible(bool AValue)
{
    FIsControlPointVisible = AValue;
    update();
}

void TCurvedLineAdujster::ShowSelf()
{
    // Nothing is shown without a worker or while a preview runs.
    if (!FPageWorker || FPageWorker->IsPreview())
        return;
    setVisible(true);
    update();
}

void TCurvedLineAdujster::CloseSelf()
{
    // Only the visibility changes: the arrow, the points and the callbacks stay for the next
    // ShowSelf.
    setVisible(false);
}

// Lines the dragged end up with the other end, on one axis at most. With the other end at (100,
// 100), the mouse at (101, 102) and both distances within the tolerance, x becomes 100; y then
// stays 102, because the x values are already equal. Snapping both would drop one end onto the
// other.
QPointF TCurvedLineAdujster::SnapToAxis(const QPointF& AMouse, const QPointF& AOther)
{
    QPointF p = AMouse;
    if (std::abs(AMouse.x() - AOther.x()) < kSnapTolerance && p.y() != AOther.y())
        p.setX(AOther.x());
    if (std::abs(AMouse.y() - AOther.y()) < kSnapTolerance && p.x() != AOther.x())
        p.setY(AOther.y());
    return p;
}

// ---- a handle drag ----

void TCurvedLineAdujster::InputMouseDown(Qt::MouseButton AButton, TShiftState, const TInputPoint& APos)
{
    FMousePoint = mapFromScene(APos.Scene);
    // Only the left button drags a point; the right one asks for the menu.
    FDragType = AButton == Qt::LeftButton ? HandleAt(FMousePoint) : TDragType::DgNone;
}

void TCurvedLineAdujster::ShowPopupMenu(const QPointF& AScenePos, const QPoint& AGlobalPos)
{
    // A handle counts as part of the arrow, even where it reaches beyond the line.
    if (HitsArrow(AScenePos) || HandleAt(mapFromScene(AScenePos)) != TDragType::DgNone)
        ShowComPopupMenu(AGlobalPos);
    else
        ShowPagePopupMenu(AGlobalPos);
}

void TCurvedLineAdujster::ShowComPopupMenu(const QPoint& AGlobalPos)
{
    if (FComPopupMenu)
        FComPopupMenu->popup(AGlobalPos);
}

void TCurvedLineAdujster::ShowPagePopupMenu(const QPoint& AGlobalPos)
{
    if (FPagePopupMenu)
        FPagePopupMenu->popup(AGlobalPos);
}

void TCurvedLineAdujster::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    // Comes before the drag test, so highlights also follow a mouse that drags nothing.
    UpdateHotStates(APos.Scene);
    if (FDragType == TDragType::DgNone)
        return;
    const QPointF m = mapFromScene(APos.Scene);
    // Announced before any point is written, for the same reason as in SetPoint.
    prepareGeometryChange();
    if (ArrowIsCurved()) {
        // A straight line stays straight: its ends snap to each other's axes and the control
        // point keeps to the middle.
        if (FDragType == TDragType::DgControlPoint)
            FControlPoint = m;
        else if (FDragType == TDragType::DgStartPoint)
            FStartPoint = SnapToAxis(m, FEndPoint);
        else
            FEndPoint = SnapToAxis(m, FStartPoint);
        FControlPoint = CurveMidPoint(FStartPoint, FEndPoint);
    } else if (FDragType == TDragType::DgControlPoint) {
        FControlPoint = m;
    } else if (FDragType == TDragType::DgStartPoint) {
        FStartPoint = m;
    } else {
        FEndPoint = m;
    }
    update();
    // The points are already in place, so the callback can read the new shape; the worker hears of
    // the change after it. Both happen at every move of a drag.
    if (FOnChanging)
        FOnChanging();
    if (FPageWorker)
        FPageWorker->ContentChanged(FPageWorker, TPageContentChangedType::CcComProperyChanged);
}

void TCurvedLineAdujster::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint&)
{
    if (FDragType == TDragType::DgNone)
        return;
    // Cleared before the callback, so the callback no longer sees a drag. Releasing a grabbed
    // handle calls it even if the mouse never moved.
    FDragType = TDragType::DgNone;
    update();
    if (FOnChanged)
        FOnChanged();
}

// ---- painting ----

QRectF TCurvedLineAdujster::boundingRect() const
{
    // The control point counts even while its handle is hidden, because the guide lines still run
    // to it. The extra margin, one pixel at the current zoom, leaves room for the pen.
    QRectF r = HoverBox(FStartPoint) | HoverBox(FEndPoint) | HoverBox(FControlPoint);
    const double pad = 1 / Zoom();
    return r.adjusted(-pad, -pad, pad, pad);
}

void TCurvedLineAdujster::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!APainter)
        return;
    QPainter& p = *APainter;
    const double z = Zoom();
    const double stroke = 1 / z;
    // The view does not save the painter around its items: each leaves it as it found it.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The guide lines turn opaque while the control point is being dragged.
    p.setPen(QPen(QColor::fromRgba(FDragType == TDragType::DgControlPoint ? kDragGuideColor : kGuideColor), stroke));
    p.drawLine(FControlPoint, FStartPoint);
    p.drawLine(FControlPoint, FEndPoint);
    const double h = kHandleHalf / z;
    // The drawn mark is about half the size of the grab box: its side 2h loses h/2 on each side
    // and leaves h, and at zoom 1 another half pixel goes on each side.
    const auto shrunk = [&](const QPointF& APoint) {
        const double extra = z == 1 ? 0.5 : 0;
        const double in = h / 2 + extra;
        return HandleBox(APoint).adjusted(in, in, -in, -in);
    };
    if (FIsControlPointVisible) {
        const QColor c = QColor::fromRgba(FIsControlPointHot ? kHotHandleColor : kHandleColor);
        p.setPen(QPen(c, stroke));
        p.setBrush(c);
        p.drawRect(shrunk(FControlPoint));
    }
    const auto end = [&](const QPointF& APoint, bool AHot) {
        p.setPen(QPen(QColor::fromRgba(0xFF000000), stroke));
        p.setBrush(QColor::fromRgba(AHot ? kHotHandleColor : kHandleColor));
        p.drawEllipse(shrunk(APoint));
    };
    end(FStartPoint, FIsStartPointHot);
    end(FEndPoint, FIsEndPointHot);
    p.restore();
}
