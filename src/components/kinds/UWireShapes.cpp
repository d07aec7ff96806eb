/*
 * Builds the outlines of partly bordered rectangles and of triangles, and implements the page
 * components that draw, edit, save and load such shapes. The path builders keep no state: the
 * drawing methods call them with the current fields on each paint, so a setter mostly stores its
 * value and asks for a repaint. Initialize has to run before the setters, drawing and XML methods,
 * because it creates the range and radius objects they dereference. Saving and loading call the
 * base class first and then use matching attribute names for the fields added here.
 */
#include "components/kinds/UWireShapes.h"

#include "Libs/KvComs/UKvRoutines.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "components/model/UAppRes.h"
#include "components/model/UBasicComReader.h"
#include "editor/canvas/UWirePageWorker.h"
#include "Tavren/Tavren.HandledException.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

// ---- picker model ----

TShapeTypeEnum::TShapeTypeEnum()
{
    // Read once from the shared picture cache: every shape has this picker.
    static const QList<QImage> icons =
        PicResRow({"ellipse", "rectangle_d", "diamound", "star", "parallelogram", "triangle"});
    Icons = icons;
}

// ---- outlines ----

namespace {
// An arc of radius AR about ACentre, angles measured clockwise on the screen in degrees.
void ShapeArc(QPainterPath& APath, const QPointF& ACentre, qreal AR, qreal AStart, qreal ASweep)
{
    // Qt counts arc angles counter-clockwise, so both angles change sign. A start of 180 with a
    // sweep of -90 runs from the left point of the circle to its bottom point. arcTo first draws a
    // straight line from the current point to the arc's start, so callers must already have
    // stopped exactly there.
    APath.arcTo(QRectF(ACentre.x() - AR, ACentre.y() - AR, 2 * AR, 2 * AR), -AStart, -ASweep);
}

// These bits are numbered differently from TShapeBorderModeFlag, where left is 1, top 2, right 4
// and bottom 8, so a set must go through SideFlags and can't simply be cast.
constexpr int kFlagTop = 1, kFlagLeft = 2, kFlagBottom = 4, kFlagRight = 8;

// Translates the set side by side. For example, bmRight has the value 4 in the set and becomes 8
// here; passed on raw, the 4 would be taken for the bottom side.
int SideFlags(TShapeBorderModes ASides)
{
    int f = 0;
    if (ASides.testFlag(TShapeBorderModeFlag::bmLeft))
        f |= kFlagLeft;
    if (ASides.testFlag(TShapeBorderModeFlag::bmTop))
        f |= kFlagTop;
    if (ASides.testFlag(TShapeBorderModeFlag::bmRight))
        f |= kFlagRight;
    if (ASides.testFlag(TShapeBorderModeFlag::bmBottom))
        f |= kFlagBottom;
    return f;
}
} // namespace

// Walks the sides in the order left, bottom, right, top. A side whose predecessor is drawn
// continues from the current point, through an arc if the corner is round; otherwise moveTo starts
// a new subpath, so a missing side leaves a real gap. The order of the blocks matters, since each
// one relies on where the one before it ended.
QPainterPath BuildShapeBorderPath(const QRectF& ARect, int ASideFlags, float ARadius)
{
    QPainterPath p;
    const qreal L = ARect.left(), T = ARect.top(), Rt = ARect.right(), B = ARect.bottom();
    // The radius can't exceed half the shorter side, or opposite arcs would overlap: in a 100 by
    // 50 rectangle a radius of 40 becomes 25.
    const qreal v = std::clamp(qreal(ARadius), qreal(0), std::min(ARect.width(), ARect.height()) / 2);
    const bool left = ASideFlags & kFlagLeft, top = ASideFlags & kFlagTop, right = ASideFlags & kFlagRight,
               bottom = ASideFlags & kFlagBottom;
    const bool round = v > 0;
    if (left) {
        // An end of the side is shortened by the radius only where the neighbouring side is drawn
        // too; otherwise the line runs right into the corner.
        p.moveTo(L, top && round ? T + v : T);
        p.lineTo(L, bottom && round ? B - v : B);
    }
    if (bottom) {
        if (!left)
            p.moveTo(L, B);
        else if (round)
            ShapeArc(p, QPointF(L + v, B - v), v, 180, -90);
        p.lineTo(right && round ? Rt - v : Rt, B);
    }
    if (right) {
        if (!bottom)
            p.moveTo(Rt, B);
        else if (round)
            ShapeArc(p, QPointF(Rt - v, B - v), v, 90, -90);
        p.lineTo(Rt, top && round ? T + v : T);
    }
    if (top) {
        if (!right)
            p.moveTo(Rt, T);
        else if (round)
            ShapeArc(p, QPointF(Rt - v, T + v), v, 0, -90);
        p.lineTo(left && round ? L + v : L, T);
        // The last arc ends at (L, T + v), the point where the left side began, so a rounded
        // border with four sides meets itself.
        if (left && round)
            ShapeArc(p, QPointF(L + v, T + v), v, -90, -90);
    }
    return p;
}

// Goes clockwise from the top edge and is closed whichever sides are in the set, so leaving out a
// side changes only the corners and not the filled area.
QPainterPath BuildShapeFillPath(const QRectF& ARect, TShapeBorderModes ASides, float ARadius)
{
    const int f = SideFlags(ASides);
    const qreal L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const qreal r = std::clamp(qreal(ARadius), qreal(0), std::min(ARect.width(), ARect.height()) / 2);
    // Each corner has its own radius, which is zero unless both adjoining sides are in the set.
    // With only left and top set, the top-left corner is round and the other three are square.
    const qreal tl = (f & kFlagLeft) && (f & kFlagTop) ? r : 0;
    const qreal tr = (f & kFlagTop) && (f & kFlagRight) ? r : 0;
    const qreal br = (f & kFlagRight) && (f & kFlagBottom) ? r : 0;
    const qreal bl = (f & kFlagBottom) && (f & kFlagLeft) ? r : 0;
    QPainterPath p;
    p.moveTo(L + tl, T);
    p.lineTo(R - tr, T);
    if (tr > 0)
        ShapeArc(p, QPointF(R - tr, T + tr), tr, -90, 90);
    p.lineTo(R, B - br);
    if (br > 0)
        ShapeArc(p, QPointF(R - br, B - br), br, 0, 90);
    p.lineTo(L + bl, B);
    if (bl > 0)
        ShapeArc(p, QPointF(L + bl, B - bl), bl, 90, 90);
    p.lineTo(L, T + tl);
    if (tl > 0)
        ShapeArc(p, QPointF(L + tl, T + tl), tl, 180, 90);
    p.closeSubpath();
    return p;
}

// For a right-angled triangle the direction moves the right angle counter-clockwise: bottom-left,
// bottom-right, top-right, top-left. For the other types it moves the apex: top, left, bottom,
// right. Isosceles and equilateral use the same points here; they differ only in the proportions
// of the rectangle, which ApplyEquilateralSize sets.
QPainterPath BuildTrianglePath(const QRectF& ARect, TTriangleType AType, TRotationAngle ADirection)
{
    const qreal L = ARect.left(), T = ARect.top(), R = ARect.right(), B = ARect.bottom();
    const QPointF C = ARect.center();
    QPolygonF pts;
    if (AType == TTriangleType::ttRightAngle) {
        switch (ADirection) {
        case TRotationAngle::TdZero: pts << QPointF(L, T) << QPointF(L, B) << QPointF(R, B); break;
        case TRotationAngle::TdNinety: pts << QPointF(L, B) << QPointF(R, B) << QPointF(R, T); break;
        case TRotationAngle::TdOneHundredEighty: pts << QPointF(R, B) << QPointF(R, T) << QPointF(L, T); break;
        case TRotationAngle::TdTwoHundredSeventy: pts << QPointF(R, T) << QPointF(L, T) << QPointF(L, B); break;
        }
    } else {
        switch (ADirection) {
        case TRotationAngle::TdZero: pts << QPointF(C.x(), T) << QPointF(R, B) << QPointF(L, B); break;
        case TRotationAngle::TdNinety: pts << QPointF(L, C.y()) << QPointF(R, B) << QPointF(R, T); break;
        case TRotationAngle::TdOneHundredEighty: pts << QPointF(C.x(), B) << QPointF(L, T) << QPointF(R, T); break;
        case TRotationAngle::TdTwoHundredSeventy: pts << QPointF(R, C.y()) << QPointF(L, T) << QPointF(L, B); break;
        }
    }
    QPainterPath p;
    // A direction outside the four cases adds no points and gives an empty path.
    if (pts.isEmpty())
        return p;
    p.addPolygon(pts);
    // addPolygon leaves the outline open; closing it gives the stroke its third edge and a proper
    // join at the first point.
    p.closeSubpath();
    return p;
}

// ---- Shape and Circle ----

TWireShapeBase::TWireShapeBase() = default;
TWireShapeBase::~TWireShapeBase() = default;

// The owned objects are created before the base Initialize, so that an override reached from it
// finds them in place.
void TWireShapeBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    FRadiusObject = std::make_unique<TRadiusObject>(this);
    FRadiusObject->Radius()->CopyFromNewDatas(0, 0, FRadiusObject->Radius()->Max(), 4);
    FShapeTypeEnum = std::make_unique<TShapeTypeEnum>();
    FShapeTypeEnum->SetShapeType(TShapeType::SbRectangle);
    FShapeType = TShapeType::SbRectangle;
    FBorderModes = kAllShapeBorderSides;
    FThickness = std::make_unique<TRange>(1, 1, 16, 1);
    // A type identifier passed by the factory wins over the kind's own.
    TWireTextComponent::Initialize(AParentGroup, AComTypeID.isEmpty() ? InitTypeID() : AComTypeID, APageLayer, AZOrder);
    // Opaque grey, in the alpha, red, green, blue order that QColor::fromRgba expects when the pen
    // is made.
    SetBorderColor(0xFF666666);
    FTriangleDirection = TRotationAngle::TdZero;
    SetTextHAlign(THoriAlign::HaCenter);
    SetTextVAlign(TVertAlign::VaMiddle);
    FText.clear();
    // Inner snapping and child clipping are set by hand here because ApplyShapeType isn't called;
    // they must match what it sets for a rectangle.
    FIsSnapAlignInnerRect = true;
    SetSize(QSizeF(120, 120));
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

// FShapeType is the value that counts, and the picker model is brought in line with it at each
// call. The shape keeps ownership of the model, and changing the returned object alone doesn't
// change the shape: the value has to come back through SetShapeTypeEnum.
TShapeTypeEnum* TWireShapeBase::ShapeTypeEnum() const
{
    FShapeTypeEnum->SetShapeType(FShapeType);
    return FShapeTypeEnum.get();
}

// Only the value is taken over, not the object, and null is ignored.
void TWireShapeBase::SetShapeTypeEnum(TShapeTypeEnum* AValue)
{
    if (AValue)
        ApplyShapeType(AValue->ShapeType());
}

void TWireShapeBase::SetShapeType(TShapeType AValue)
{
    ApplyShapeType(AValue);
}

// The common route for the picker, the plain setter and loading. FShapeType must be stored first,
// because the inspector update reads it. Inner snapping and clipping of children to the shape
// apply to rectangles only.
void TWireShapeBase::ApplyShapeType(TShapeType AValue)
{
    FShapeType = AValue;
    FShapeTypeEnum->SetShapeType(AValue);
    const bool rect = AValue == TShapeType::SbRectangle;
    FIsSnapAlignInnerRect = rect;
    DoSetPropInitiaToInspector();
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, rect);
    ApplyShadowEffect();
    Repaint();
}

// The call is dropped for other shape types, which is why loading writes the field directly.
void TWireShapeBase::SetTriangleDirection(TRotationAngle AValue)
{
    if (FShapeType != TShapeType::SbTriangle)
        return;
    FTriangleDirection = AValue;
    ApplyShadowEffect();
    Repaint();
}

// Copies into the shape's own range, so the caller keeps its object; null changes nothing.
void TWireShapeBase::SetThickness(const TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TWireShapeBase::SetDashMode(TWireStrokeDash AValue)
{
    if (FDashMode == AValue)
        return;
    FDashMode = AValue;
    Repaint();
}

void TWireShapeBase::SetRadius(const TRange* AValue)
{
    if (!AValue)
        return;
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TWireShapeBase::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TWireShapeBase::SetBorderMode(TShapeBorderModes AValue)
{
    if (FBorderModes == AValue)
        return;
    FBorderModes = AValue;
    Repaint();
}

QRectF TWireShapeBase::GetSnapAlignInnerRect() const
{
    // The margin stays 0 when the page layer isn't a TWirePageWorker. With a margin of 10, a
    // content rectangle from 0 to 120 becomes 10 to 110 on both axes.
    int margin = 0;
    if (auto* worker = dynamic_cast<TWirePageWorker*>(PageLayer()))
        margin = worker->SnapAlignMargin();
    return GetContentRect().adjusted(margin, margin, -margin, -margin);
}

void TWireShapeBase::DoSizeChanged()
{
    // The check lets a size change arrive before Initialize has created the radius object.
    if (FRadiusObject)
        FRadiusObject->VerifyRadius();
}

// Radius, border sides and scroll bars are offered for rectangles only, and a progress value only
// while its bar is shown as well.
void TWireShapeBase::DoSetPropInitiaToInspector()
{
    TWireTextComponent::DoSetPropInitiaToInspector();
    const bool rect = FShapeType == TShapeType::SbRectangle;
    EnablePropertyInInspector(QStringLiteral("TriangleDirection"), FShapeType == TShapeType::SbTriangle);
    for (const char* name : {"BorderMode", "ShowHorizontalScrollBar", "ShowVerticalScrollBar", "RadiusIsPercent", "Radius"})
        EnablePropertyInInspector(QString::fromLatin1(name), rect);
    EnablePropertyInInspector(QStringLiteral("HScrollProgress"), rect && ShowHorizontalScrollBar());
    EnablePropertyInInspector(QStringLiteral("VScrollProgress"), rect && ShowVerticalScrollBar());
}

// The scroll bar permissions and rectangles are set before the base class draws; fill, border and
// text follow in that order, so the text lies on top.
void TWireShapeBase::DrawComponent(QPainter& ACanvas)
{
    const bool rect = FShapeType == TShapeType::SbRectangle;
    FShowHorizontalBarAllowed = rect;
    FShowVerticalbarAllowed = rect;
    const qreal W = Width(), H = Height();
    const bool hBar = rect && ShowHorizontalScrollBar(), vBar = rect && ShowVerticalScrollBar();
    const qreal s = GetScrollBarSize();
    // With both bars shown, each stops short of the bottom-right corner by the bar size, so they
    // don't overlap there.
    if (hBar && vBar) {
        SetHorizontalScrollBarRect(QRectF(QPointF(0, H - s), QPointF(W - s, H)));
        SetNewVerticalRectF(QRectF(QPointF(W - s, 0), QPointF(W, H - s)));
    } else if (hBar) {
        SetHorizontalScrollBarRect(QRectF(QPointF(0, H - s), QPointF(W, H)));
    } else if (vBar) {
        SetNewVerticalRectF(QRectF(QPointF(W - s, 0), QPointF(W, H)));
    }
    TWireTextComponent::DrawComponent(ACanvas);

    const qreal thick = FThickness->Value();
    QPen pen(QColor::fromRgba(BorderColor()), thick, DashModeToStrokeDash(FDashMode));
    pen.setJoinStyle(Qt::MiterJoin);
    QRectF R = LocalRect();
    // A stroke is centred on its path, so the path moves in by half the thickness: with thickness
    // 4 in a 120 box it runs from 2 to 118 and the straight edges paint 0 to 120.
    if (BorderVisible())
        R.adjust(thick / 2, thick / 2, -thick / 2, -thick / 2);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = QColor::fromRgba(GetColor());
    if (rect) {
        // Flat caps end an open side exactly at the end of its path instead of running on past it.
        pen.setCapStyle(Qt::FlatCap);
        const float r = FRadiusObject->UsedRadiusValue();
        // The fill covers the full rectangle while the border path is inset, so the fill needs a
        // larger radius to keep its corners from showing outside the border. With radius 10,
        // thickness 2 and a 120 box it is min(14, 60) = 14.
        const qreal fillRadius = r > 0 ? std::min(qreal(r) + 2 * thick, std::min(W, H) / 2) : 0;
        ACanvas.fillPath(BuildShapeFillPath(LocalRect(), FBorderModes, float(fillRadius)), fill);
        if (BorderVisible())
            ACanvas.strokePath(BuildShapeBorderPath(R, SideFlags(FBorderModes), r), pen);
    } else {
        // The outline is kept in FPathData, which PathData() hands out; the rectangle branch
        // doesn't touch it.
        BuildClipShapePath(FShapeType, R, FTriangleDirection, FRadiusObject->UsedRadiusValue(), FPathData);
        ACanvas.fillPath(FPathData, fill);
        if (BorderVisible())
            ACanvas.strokePath(FPathData, pen);
    }
    ACanvas.restore();

    // The second half of the thickness is taken off here, so text begins at the inner edge of the
    // border: with thickness 4 in a 120 box, from 4 to 116.
    QRectF textRect = R;
    if (BorderVisible())
        textRect.adjust(thick / 2, thick / 2, -thick / 2, -thick / 2);
    if (vBar)
        textRect.setRight(textRect.right() - 14);
    if (hBar)
        textRect.setBottom(textRect.bottom() - 14);
    if (!Text().isEmpty()) {
        ACanvas.save();
        ApplyCanvasFont(ACanvas);
        DrawWireText(ACanvas, textRect, TextLayout(), Text());
        ACanvas.restore();
    }
}

void TWireShapeBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("shapeBorderType"), EnumToStr(FShapeType));
    // This attribute holds the direction here, whereas TWireTriangle stores its type under the
    // same name and its direction under triangleDirection. XMLToProperty below reads it back as a
    // direction, so both must change together.
    r.WriteXmlString(QStringLiteral("triangleType"), EnumToStr(FTriangleDirection));
    r.WriteXmlString(QStringLiteral("dashMode"), EnumToStr(FDashMode));
    r.WriteXmlString(QStringLiteral("borderMode"), SetToStr(FBorderModes));
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObject->Radius()->Value());
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
}

void TWireShapeBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The copy starts from the current range, and the result goes through SetThickness like any
    // other change.
    TRange thickness;
    thickness.CopyFrom(FThickness.get());
    r.ReadXmlRange(QStringLiteral("thickness"), thickness);
    SetThickness(&thickness);
    // Value and percent flag are both read before InitValue, which takes them together.
    const float radius = r.ReadXmlFloat(QStringLiteral("radius"));
    const bool percent = r.ReadXmlBoolean(QStringLiteral("radiusIsPercent"));
    FRadiusObject->InitValue(radius, percent);
    SetDashMode(StrToStrokeDash(r.ReadXmlString(QStringLiteral("dashMode"))));
    ApplyShapeType(StrToEnum<TShapeType>(r.ReadXmlString(QStringLiteral("shapeBorderType"))));
    // Stored whatever the shape type is.
    FTriangleDirection = StrToEnum<TRotationAngle>(r.ReadXmlString(QStringLiteral("triangleType")));
    // This value stands if StrToSet throws, since the assignment below is then never made.
    TShapeBorderModes sides = kAllShapeBorderSides;
    try {
        sides = StrToSet<TShapeBorderModes>(r.ReadXmlString(QStringLiteral("borderMode")));
    } catch (const std::exception&) {
        // A side name the set does not know: the page still loads, with every side drawn.
        LogHandledException(QStringLiteral("TWireShapeBase.XMLToProperty"), TLevel::Debug());
    }
    SetBorderMode(sides);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, FShapeType == TShapeType::SbRectangle);
}

void TWireCircle::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    // The base sets up a rectangle and creates the picker model that SetShapeType writes to, so
    // the switch to an ellipse must come after it. The switch also turns off inner snapping and
    // child clipping.
    TWireShapeBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetShapeType(TShapeType::SbEllipse);
}

// ---- Triangle ----

TWireTriangle::TWireTriangle() = default;
TWireTriangle::~TWireTriangle() = default;

void TWireTriangle::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    // Created before the base Initialize because boundingRect reads the thickness whenever the
    // border is visible.
    FThickness = std::make_unique<TRange>(1, 1, 16, 1);
    FDashMode = TWireStrokeDash::SdSolid;
    FTriangleDirection = TRotationAngle::TdZero;
    FTriangleType = TTriangleType::ttRightAngle;
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(GetDefaultSize());
}

void TWireTriangle::SetTriangleType(TTriangleType AValue)
{
    if (FTriangleType == AValue)
        return;
    // Stored before the resize, since ApplyEquilateralSize does nothing unless the field already
    // says equilateral. Leaving that type keeps the current size and only releases the fixed
    // proportions.
    FTriangleType = AValue;
    if (AValue == TTriangleType::ttEquilateral)
        ApplyEquilateralSize();
    SetIsProportionAlways(AValue == TTriangleType::ttEquilateral);
    Repaint();
}

void TWireTriangle::SetTriangleDirection(TRotationAngle AValue)
{
    if (FTriangleDirection == AValue)
        return;
    FTriangleDirection = AValue;
    // Turning can swap which dimension is the full side, so an equilateral triangle is fitted
    // again; other types keep their size.
    ApplyEquilateralSize();
    Repaint();
}

void TWireTriangle::SetThickness(const TRange* AValue)
{
    if (!AValue || FThickness->Value() == AValue->Value())
        return;
    // boundingRect depends on the thickness, and Qt must be told before the bounds change, or the
    // scene keeps using the old area. Only the value is copied, not the limits of the range.
    prepareGeometryChange();
    FThickness->SetValue(AValue->Value());
    Repaint();
}

void TWireTriangle::SetDashMode(TWireStrokeDash AValue)
{
    if (FDashMode == AValue)
        return;
    FDashMode = AValue;
    Repaint();
}

// Keeps the dimension along the base and derives the other as the height of an equilateral
// triangle, by Pythagoras. A width of 40 gives the root of 1600 - 400, about 34.64, so the height
// becomes 35.
void TWireTriangle::ApplyEquilateralSize()
{
    if (FTriangleType != TTriangleType::ttEquilateral)
        return;
    // Rounded half to even, as the default rounding mode does.
    auto side = [](double s) { return double(std::nearbyint(std::sqrt(s * s - (s / 2) * (s / 2)))); };
    // In these two directions the base is vertical, so the height is the side. Turning a 40 by 35
    // triangle to 90 degrees keeps the height of 35 and makes the width 30.
    if (FTriangleDirection == TRotationAngle::TdNinety || FTriangleDirection == TRotationAngle::TdTwoHundredSeventy)
        SetSize(QSizeF(side(Height()), Height()));
    else
        SetSize(QSizeF(Width(), side(Width())));
    // The size changed as a side effect of another property, so the editor is told about both
    // dimensions if there is one.
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
}

QRectF TWireTriangle::boundingRect() const
{
    QRectF r = TWireComponent::boundingRect();
    if (BorderVisible()) {
        // Thickness 2 widens the area by 9 on each side.
        const qreal grow = 4.5 * FThickness->Value();
        r.adjust(-grow, -grow, grow, grow);
    }
    return r;
}

void TWireTriangle::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(BuildTrianglePath(LocalRect(), FTriangleType, FTriangleDirection), QColor::fromRgba(GetColor()));
    if (BorderVisible()) {
        const qreal t = FThickness->Value();
        QPen pen(QColor::fromRgba(BorderColor()), t, DashModeToStrokeDash(FDashMode));
        pen.setJoinStyle(Qt::MiterJoin);
        // The border gets its own path in a rectangle inset by half the thickness. The inset
        // applies to the box rather than to each edge, so the mitred tips of sharp corners can
        // still pass it, within the area boundingRect reserves.
        ACanvas.strokePath(BuildTrianglePath(LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2), FTriangleType,
                                             FTriangleDirection),
                           pen);
    }
    ACanvas.restore();
}

void TWireTriangle::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("triangleType"), EnumToStr(FTriangleType));
    r.WriteXmlString(QStringLiteral("triangleDirection"), EnumToStr(FTriangleDirection));
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    r.WriteXmlString(QStringLiteral("dashMode"), EnumToStr(FDashMode));
}

void TWireTriangle::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Direction and type are written to the fields directly, because the setters would refit an
    // equilateral triangle and change its size during loading.
    FTriangleDirection = StrToEnum<TRotationAngle>(r.ReadXmlString(QStringLiteral("triangleDirection")));
    FTriangleType = StrToEnum<TTriangleType>(r.ReadXmlString(QStringLiteral("triangleType")));
    // Must come before the thickness is read, since that changes boundingRect.
    prepareGeometryChange();
    // The stored thickness stands as it is, outside the range's bounds too.
    r.ReadXmlRange(QStringLiteral("thickness"), *FThickness);
    FDashMode = StrToStrokeDash(r.ReadXmlString(QStringLiteral("dashMode")));
    // SetTriangleType was bypassed, so the proportion lock is set here to match the loaded type.
    SetIsProportionAlways(FTriangleType == TTriangleType::ttEquilateral);
    Repaint();
}

#include "moc_UWireShapes.cpp"
