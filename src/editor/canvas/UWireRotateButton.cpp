/*
 * Draws a small rotate button and reports a click through OnClick. Hits are tested in scene
 * coordinates by HitScene; the press arms FPressed, moves update the hover look, and the release
 * fires if it ends on the enabled button. It starts hidden, and no hit succeeds until it is shown.
 */
#include "editor/canvas/UWireRotateButton.h"

#include <QPainter>
#include <QPainterPath>

TWireRotateButton::TWireRotateButton(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    setObjectName(QStringLiteral("Btn_RotateScreen"));
    setCursor(Qt::PointingHandCursor);
    setAcceptHoverEvents(true);
    setVisible(false);
}

void TWireRotateButton::SetHot(bool AValue)
{
    if (FIsHot == AValue)
        return;
    FIsHot = AValue;
    update();
}

bool TWireRotateButton::HitScene(const QPointF& AScenePos) const
{
    return isVisible() && boundingRect().contains(mapFromScene(AScenePos));
}

QRectF TWireRotateButton::boundingRect() const
{
    return QRectF(0, 0, kSize, kSize);
}

void TWireRotateButton::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    const QRectF r = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
    // The disabled grey wins over the hover colour.
    const QColor ink = isEnabled() ? QColor::fromRgba(FIsHot ? 0xFF41C7D6 : 0xFF666666) : QColor::fromRgba(0xFFB9B9B9);
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(QColor::fromRgba(FIsHot ? 0xFFF0F0F0 : 0xFFFAFAFA));
    APainter->drawRoundedRect(r, 4, 4);
    // A device outline turning round an arc with its arrow head.
    APainter->setPen(QPen(ink, 1.4));
    APainter->setBrush(Qt::NoBrush);
    APainter->drawRoundedRect(QRectF(8, 5, 8, 13), 1.5, 1.5);
    QPainterPath arc;
    // Qt counts angles anticlockwise from three o'clock, so the arc runs from 200 through the
    // bottom to 310 degrees. Without arcMoveTo a stray line would join (0, 0) to its start.
    arc.arcMoveTo(QRectF(3, 3, 18, 18), 200);
    arc.arcTo(QRectF(3, 3, 18, 18), 200, 110);
    APainter->drawPath(arc);
    const QPointF tip = arc.currentPosition();
    APainter->drawLine(tip, tip + QPointF(-3.5, -0.5));
    APainter->drawLine(tip, tip + QPointF(0.5, -3.5));
    APainter->restore();
}

void TWireRotateButton::InputMouseDown(Qt::MouseButton AButton, TShiftState, const TInputPoint&)
{
    FPressed = AButton == Qt::LeftButton && isEnabled();
}

void TWireRotateButton::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    // Does not clear the press, so coming back before the release still clicks.
    SetHot(HitScene(APos.Scene));
}

void TWireRotateButton::InputMouseUp(Qt::MouseButton AButton, TShiftState, const TInputPoint& APos)
{
    // A press that leaves the button before the release does not count.
    const bool click = FPressed && AButton == Qt::LeftButton && HitScene(APos.Scene) && isEnabled();
    // Cleared before OnClick runs, so the handler finds no press pending.
    FPressed = false;
    if (click && OnClick)
        OnClick();
}

#include "moc_UWireRotateButton.cpp"
