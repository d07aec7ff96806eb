/*
 * Draws one vector shape scaled onto its own bounds. The outline comes from one of the constant
 * path strings or, for a sized rectangle, from the real size and radius. The setters store a
 * value, rebuild FPathData when the outline depends on it, and request a repaint. Painting never
 * touches FPathData: DrawnPath makes a stretched copy of it, which paint then fills and strokes.
 */
#include "components/kinds/UWireAtomComs.h"

#include "components/kinds/UWirePathData.h"

#include <QPainter>
#include <QPen>

namespace {
// Outlines in small unit coordinates; the stretch onto the bounds gives them their size.
const char* const kEllipsePath =
    "M0.5,0.5 M0.5,50 C0.5,22.6619052886963 22.6619052886963,0.5 50,0.5 C77.3380966186523,0.5 99.5,22.6619052886963 "
    "99.5,50 C99.5,77.3380966186523 77.3380966186523,99.5 50,99.5 C22.6619052886963,99.5 0.5,77.3380966186523 0.5,50 Z";
// Both tables are indexed by the rotation and go clockwise in quarter turns: entry 0 points up, 1
// right, 2 down and 3 left. The order must hold, because UpdateStarOrTrianglePath picks an entry
// by number and applies no rotation of its own.
const char* const kStarPaths[] = {
    "M50,0 L66,33 L100,38 L75,63 L80,100 L50,86 L20,100 L25,63 L0,38 L34,33 L50,0Z",
    "M100,50 L67,66 L62,100 L37,75 L0,80 L14,50 L0,20 L37,25 L62,0 L66,33Z",
    "M20,0 L50,14 L80,0 L75,37 L100,62 L66,67 L50,100 L34 67 L0,62 L25,37Z",
    "M0,50 L33,34 L38,0 L63,25 L100,20 L86,50 L100,80 L63,75 L38,100 L33,66Z",
};
const char* const kTrianglePaths[] = {
    "M1,0 L2,2 L0,2Z",
    "M0,0 L2,1 L0,2Z",
    "M0,0 L2,0 L1,2Z",
    "M0,1 L2,0 L2,2Z",
};

QPainterPath PathOf(const char* AData)
{
    QPainterPath p;
    ParseWirePathData(QString::fromLatin1(AData), p);
    return p;
}
} // namespace

// A new shape starts with the unit rectangle, since that is the default type; DrawnPath stretches
// it over the default 50 by 50 size until SetBounds is called.
TBaseShape::TBaseShape(QGraphicsItem* AParentItem) : TPageDrawnItem(AParentItem)
{
    BuildPath();
}

void TBaseShape::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    update();
}

void TBaseShape::SetBorderColor(TAlphaColor AValue)
{
    FBorderColor = AValue;
    update();
}

void TBaseShape::SetBorderVisible(bool AValue)
{
    FBorderVisible = AValue;
    update();
}

// A wider border moves the outline inward and leaves the bounds alone: at width 4 on a 50 by 50
// shape, DrawnPath runs from 2 to 48.
void TBaseShape::SetBorderWidth(float AValue)
{
    prepareGeometryChange();
    FBorderWidth = AValue;
    update();
}

void TBaseShape::SetBorderMode(Qt::PenStyle AValue)
{
    FBorderMode = AValue;
    update();
}

void TBaseShape::SetRadius(float AValue)
{
    FRadius = AValue;
    // Only a rectangle carries the radius in its path; for the other types the value is just
    // stored.
    if (FShapeType == TShapeType::SbRectangle)
        BuildRectanglePath();
    update();
}

void TBaseShape::SetRotation(TRotationAngle AValue)
{
    FRotation = AValue;
    // The other types have a single outline each, so a turn does not alter their path.
    if (FShapeType == TShapeType::SbStar || FShapeType == TShapeType::SbTriangle)
        UpdateStarOrTrianglePath();
    update();
}

void TBaseShape::SetShapeType(TShapeType AValue)
{
    FShapeType = AValue;
    BuildPath();
    update();
}

void TBaseShape::SetBounds(const QRectF& ABounds)
{
    // Must come before FSize changes, because boundingRect is computed from FSize and the scene
    // needs to drop the old area first.
    prepareGeometryChange();
    setPos(ABounds.topLeft());
    FSize = ABounds.size();
    // The corners are built at the real size, so the later stretch only has to absorb the border
    // inset and the radius keeps nearly its own length. The constant outlines of the other types
    // need no rebuild for a new size.
    if (FShapeType == TShapeType::SbRectangle)
        BuildRectanglePath();
    update();
}

void TBaseShape::BuildPath()
{
    FPathData = QPainterPath();
    switch (FShapeType) {
    case TShapeType::SbEllipse:
        FPathData = PathOf(kEllipsePath);
        break;
    case TShapeType::SbRectangle:
        FPathData = PathOf("M0,0 L1,0 L1,1 L0,1Z");
        break;
    case TShapeType::SbDiamond:
        FPathData = PathOf("M1,0 L2,1 L1,2 L0,1Z");
        break;
    case TShapeType::SbParallelogram:
        FPathData = PathOf("M1,0 L4,0 L3,2 L0,2Z");
        break;
    case TShapeType::SbStar:
    case TShapeType::SbTriangle:
        UpdateStarOrTrianglePath();
        break;
    }
}

void TBaseShape::UpdateStarOrTrianglePath()
{
    // The clamp keeps the index inside the four-entry tables; a value above 3 uses the last entry
    // and a negative one the first.
    const int turn = std::clamp(int(FRotation), 0, 3);
    FPathData = PathOf(FShapeType == TShapeType::SbStar ? kStarPaths[turn] : kTrianglePaths[turn]);
}

void TBaseShape::BuildRectanglePath()
{
    const QRectF local(QPointF(0, 0), FSize);
    FPathData = QPainterPath();
    if (FRadius != 0)
        FPathData.addRoundedRect(local, FRadius, FRadius);
    else
        FPathData.addRect(local);
}

QPainterPath TBaseShape::DrawnPath() const
{
    QRectF target(QPointF(0, 0), FSize);
    if (FBorderVisible) {
        // A stroke is centred on its path, so half of it falls outside. With the default width of
        // 1 the target runs from 0.5 to 49.5, which puts the outer edge of a straight side on the
        // bounds.
        const qreal h = FBorderWidth / 2.0;
        target.adjust(h, h, -h, -h);
    }
    return StretchPathToRect(FPathData, target);
}

QRectF TBaseShape::boundingRect() const
{
    return QRectF(QPointF(0, 0), FSize);
}

void TBaseShape::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QPainterPath path = DrawnPath();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, true);
    APainter->fillPath(path, QColor::fromRgba(FColor));
    // Qt draws a pen of width 0 as a one-pixel line, so a zero width has to be skipped here to
    // give no border.
    if (FBorderVisible && FBorderWidth > 0) {
        QPen pen(QColor::fromRgba(FBorderColor), FBorderWidth, FBorderMode);
        pen.setJoinStyle(Qt::MiterJoin);
        APainter->strokePath(path, pen);
    }
    APainter->restore();
}

TBaseShape* CreateDownTriangleShape(QObject* AOwner)
{
    auto* shape = new TBaseShape();
    // This sets the QObject owner, which deletes the shape; the graphics parent that places it in
    // a scene is separate.
    shape->setParent(AOwner);
    shape->SetShapeType(TShapeType::SbTriangle);
    shape->SetRotation(TRotationAngle::TdOneHundredEighty);
    shape->SetBorderVisible(false);
    shape->SetColor(0xFF000000);
    return shape;
}

#include "moc_UWireAtomComs.cpp"
