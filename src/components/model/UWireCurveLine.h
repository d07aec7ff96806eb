#pragma once
// Arrows and lines are edited by their end and control points through a handle layer the
// canvas owns and lends to the single selected one. The kinds sit above the model and the
// canvas beside them, so both sides meet through these two interfaces.
#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <functional>

class QObject;
class TWireComponent;

// Where a straight line's control point is held: halfway between its ends.
inline QPointF CurveMidPoint(const QPointF& A, const QPointF& B)
{
    const double minX = std::min(A.x(), B.x()), maxX = std::max(A.x(), B.x());
    const double minY = std::min(A.y(), B.y()), maxY = std::max(A.y(), B.y());
    return QPointF(minX + (maxX - minX) / 2, minY + (maxY - minY) / 2);
}

// The canvas's handle layer. "Absolute" points are scene points.
class ICurveAdjuster {
public:
    virtual ~ICurveAdjuster() = default;
    // For guarding the pointer the line keeps.
    virtual QObject* AsObject() = 0;
    // The line the handles belong to now.
    virtual TWireComponent* Arrow() const = 0;
    virtual QPointF StartAbsolutePoint() const = 0;
    virtual QPointF EndAbsolutePoint() const = 0;
    virtual QPointF ControlAbsolutePoint() const = 0;
    virtual void SetStartAbsolutePoint(const QPointF& AValue) = 0;
    virtual void SetEndAbsolutePoint(const QPointF& AValue) = 0;
    virtual void SetControlAbsolutePoint(const QPointF& AValue) = 0;
    virtual void SetArrowRect(const QRectF& AValue) = 0;
    virtual void SetControlPointVisible(bool AValue) = 0;
    virtual void ShowSelf() = 0;
    virtual bool IsShown() const = 0;
    virtual void CloseSelf() = 0;
    // Raised at every drag step and once when the drag ends.
    virtual void SetOnChanging(std::function<void()> AHandler) = 0;
    virtual void SetOnChanged(std::function<void()> AHandler) = 0;
};

// What the canvas asks of an arrow or line.
class IWireCurveLine {
public:
    virtual ~IWireCurveLine() = default;
    // Hands the line the handle layer; the line copies its points into it and listens to it.
    virtual void SetCurveAdjuster(ICurveAdjuster* AAdjuster) = 0;
    // True means straight: the control point is held at the middle of the ends.
    virtual bool IsCurved() const = 0;
    // Off while the selection frame drags the line: the label is not drawn meanwhile.
    virtual void SetIsDrawTextAllowed(bool AValue) = 0;
    // Enables the inspector's size rows that fit the line's direction.
    virtual void WHVisibleOnInspector() = 0;
};
