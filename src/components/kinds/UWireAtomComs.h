#pragma once
// A light vector shape that composite kinds place inside themselves (the drop-down arrow of
// the combo box among them): one of the six shape types with a fill, an optional border
// and a right-angle turn. It is no page component; its outline is path data stretched onto
// its bounds.
#include <QGraphicsObject>
#include "components/model/UWirePageDrawn.h"
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

#include "Tavren/UWireTypes.h"
#include "components/model/UWireShapePaths.h"

class TBaseShape : public TPageDrawnItem<QGraphicsObject> {
    Q_OBJECT
public:
    explicit TBaseShape(QGraphicsItem* AParentItem = nullptr);

    TAlphaColor Color() const { return FColor; }
    void SetColor(TAlphaColor AValue);
    TAlphaColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TAlphaColor AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    float BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(float AValue);
    Qt::PenStyle BorderMode() const { return FBorderMode; }
    void SetBorderMode(Qt::PenStyle AValue);
    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    TRotationAngle Rotation() const { return FRotation; }
    void SetRotation(TRotationAngle AValue);
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue);

    // Position and size in the parent's coordinates; a rectangle rebuilds its outline.
    void SetBounds(const QRectF& ABounds);
    QSizeF Size() const { return FSize; }
    // The outline as path data coordinates (before stretching onto the bounds).
    const QPainterPath& PathData() const { return FPathData; }
    // The outline as drawn: stretched onto the bounds, inset by half the border when shown.
    QPainterPath DrawnPath() const;

    QRectF boundingRect() const override;
    void paint(QPainter* APainter, const QStyleOptionGraphicsItem* AOption, QWidget* AWidget) override;

private:
    void BuildPath();
    void UpdateStarOrTrianglePath();
    void BuildRectanglePath();

    TShapeType FShapeType = TShapeType::SbRectangle;
    TAlphaColor FBorderColor = 0xFF000000;
    bool FBorderVisible = true;
    float FRadius = 0;
    TAlphaColor FColor = 0xFFFFFFFF;
    Qt::PenStyle FBorderMode = Qt::SolidLine;
    float FBorderWidth = 1;
    TRotationAngle FRotation = TRotationAngle::TdZero;
    QPainterPath FPathData;
    QSizeF FSize{50, 50};
};

// The combo box's drop-down arrow: a black, borderless triangle with its apex down, owned
// by AOwner; the caller gives it a parent item, bounds and, when it wants, another fill.
TBaseShape* CreateDownTriangleShape(QObject* AOwner);
