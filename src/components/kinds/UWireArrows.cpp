/*
 * Draws lines and arrows as quadratic curves and keeps each component's box tight around its
 * curve. Start, end and control point are held relative to the box; UpdateCurveBounds works out
 * the curve's rectangle, moves the box there and shifts the points back, so the line stays where
 * it was. An attached handle layer holds the same points in scene coordinates: they must be pushed
 * to it before UpdateCurveBounds, which pulls them back first. FUpdatingBounds blocks re-entry
 * while the box is moved, and FIsChanging marks a drag in progress. FCoordinateContent keeps
 * points and position as one text, which undo steps use as the old value.
 */
#include "components/kinds/UWireArrows.h"
#include "components/model/UEditSession.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Libs/KvLib/UKvGraphics.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UUndoCommands.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireDispatchMessage.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr TAlphaColor kHotLineColor = 0xFF41C7D6;

// One bad coordinate resets the whole point: (NaN, 5) becomes (0, 0), so no NaN or infinity gets
// into the box sums.
QPointF FinitePoint(const QPointF& APoint)
{
    return std::isfinite(APoint.x()) && std::isfinite(APoint.y()) ? APoint : QPointF(0, 0);
}

// "(x,y)" with both numbers in the invariant float form.
QString PointFText(const QPointF& APoint)
{
    return u'(' + FloatToStrInv(APoint.x()) + u',' + FloatToStrInv(APoint.y()) + u')';
}
} // namespace

// ---- geometry ----

namespace {
// The one sampling loop of Calc and CalcBox; ASamples, when given, receives the samples.
TArrowCurveGeometry SampleArrowCurve(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd,
                                     float AThickness, TWireArrowPointShowModes AHeads, const QSizeF& AHeadSize,
                                     QList<QPointF>* ASamples)
{
    constexpr int kSampleCount = TArrowCurveGeometry::kSampleCount;
    TArrowCurveGeometry g;
    if (ASamples)
        ASamples->reserve(kSampleCount);
    const float sx = float(AStart.x()), sy = float(AStart.y());
    const float cx = float(AControl.x()), cy = float(AControl.y());
    const float ex = float(AEnd.x()), ey = float(AEnd.y());
    const float w = AThickness;
    // The bounds start from both ends because the samples stop one step short of the end point.
    // The ends count without the half thickness, the samples with it.
    float minX = std::min(sx, ex), minY = std::min(sy, ey);
    float maxX = std::max(sx, ex), maxY = std::max(sy, ey);
    // Single precision on purpose: the stored boxes of saved pages came from these sums.
    // The weights of the three points at each sample are the same for every curve: made
    // once, by the very operations the sums always used, so the samples stay bit for bit.
    struct TWeights {
        float Start, Control, End;
    };
    static const std::array<TWeights, kSampleCount> weights = [] {
        std::array<TWeights, kSampleCount> all{};
        float t = 0;
        for (TWeights& one : all) {
            // The weights of a quadratic curve, which add up to 1: at t = 0.5 they are 0.25, 0.5
            // and 0.25.
            const float u = 1 - t;
            one = {u * u, 2 * t * u, t * t};
            // Added up step by step; working t out from the index instead could round differently
            // and change the last bits of the samples.
            t += 1.f / kSampleCount;
        }
        return all;
    }();
    const auto sampleAt = [&](const TWeights& k) {
        return std::pair<float, float>(k.Start * sx + k.Control * cx + k.End * ex,
                                       k.Start * sy + k.Control * cy + k.End * ey);
    };
    // The box's loop calls nothing, so its bounds stay in registers.
    const float half = w / 2;
    for (const TWeights& k : weights) {
        const auto [px, py] = sampleAt(k);
        minX = std::min(minX, px - half);
        minY = std::min(minY, py - half);
        maxX = std::max(maxX, px + half);
        maxY = std::max(maxY, py + half);
    }
    // The sample just before the halfway point, where the label is placed. It is worked out again
    // here, so it is there even when no samples are collected.
    const auto [centerX, centerY] = sampleAt(weights[kSampleCount / 2 - 1]);
    g.CenterPoint = QPointF(centerX, centerY);
    if (ASamples)
        for (const TWeights& k : weights) {
            const auto [px, py] = sampleAt(k);
            ASamples->append(QPointF(px, py));
        }
    // Empty rectangles are skipped, so a head without a picture adds nothing to the box.
    const auto widen = [&](const QRectF& R) {
        if (R.isEmpty())
            return;
        minX = std::min(minX, float(R.left()));
        minY = std::min(minY, float(R.top()));
        maxX = std::max(maxX, float(R.right()));
        maxY = std::max(maxY, float(R.bottom()));
    };
    if (AHeads & waStartArrow)
        widen(TArrowCurveGeometry::HeadRect(AHeadSize, AStart));
    if (AHeads & waEndArrow)
        widen(TArrowCurveGeometry::HeadRect(AHeadSize, AEnd));
    // The top left corner is rounded while the right and bottom edges stay as summed, so the size
    // can be fractional here; UpdateCurveBounds rounds it later.
    QRectF r(QPointF(RoundEven(minX), RoundEven(minY)), QPointF(maxX, maxY));
    // Rounding the corner can make a flat line's box thinner than the line. A level line at y =
    // 10.2 with thickness 1 spans 9.7 to 10.7; the top becomes 10, the height about 0.7, and it is
    // raised back to 1. At most one side is raised, the width first.
    if (r.width() < w)
        r.setWidth(w);
    else if (r.height() < w)
        r.setHeight(w);
    g.CurveRect = r;
    return g;
}
} // namespace

TArrowCurveGeometry TArrowCurveGeometry::Calc(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd,
                                              float AThickness, TWireArrowPointShowModes AHeads,
                                              const QSizeF& AHeadSize)
{
    QList<QPointF> samples;
    TArrowCurveGeometry g = SampleArrowCurve(AStart, AControl, AEnd, AThickness, AHeads, AHeadSize, &samples);
    g.Samples = std::move(samples);
    return g;
}

TArrowCurveGeometry TArrowCurveGeometry::CalcBox(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd,
                                                 float AThickness, TWireArrowPointShowModes AHeads,
                                                 const QSizeF& AHeadSize)
{
    // Leaves Samples empty; the arrow fills them through CurveSamples when something asks for
    // them.
    return SampleArrowCurve(AStart, AControl, AEnd, AThickness, AHeads, AHeadSize, nullptr);
}

QList<QPointF> TArrowCurveGeometry::CurveSamples(const QPointF& AStart, const QPointF& AControl, const QPointF& AEnd)
{
    QList<QPointF> samples;
    // Thickness and heads affect the box and not the samples, so these are the same points Calc
    // would give.
    SampleArrowCurve(AStart, AControl, AEnd, 0, 0, QSizeF(), &samples);
    return samples;
}

QRectF TArrowCurveGeometry::HeadRect(const QSizeF& AHeadSize, const QPointF& APoint, float APlacementAngle)
{
    // No head picture means no rectangle, which the box, the painting and the hit test all treat
    // as no head.
    if (AHeadSize.isEmpty())
        return QRectF();
    const double a = (APlacementAngle + 45) * kPi / 180;
    const double w = AHeadSize.width(), h = AHeadSize.height();
    // The point lies three quarters into the head, which is then pushed 4 units in the direction
    // of the angle plus 45. With a 16 by 16 head at (100, 100) and an angle of -45 the push is (4,
    // 0) and the rectangle starts at (92, 88).
    return QRectF(APoint.x() - 0.75 * w + 4 * std::cos(a), APoint.y() - 0.75 * h + 4 * std::sin(a), w, h);
}

// The direction from the control point to the end, in degrees, less 45. With the control at (50,
// 0), an end at (0, 0) gives -45 and one at (100, 0) gives 135.
float TArrowCurveGeometry::HeadAngle(const QPointF& APoint, const QPointF& AControl)
{
    float px = float(APoint.x());
    const float cx = float(AControl.x());
    if (cx == px) {
        // A point straight above or below the control would divide by zero, so it is moved aside
        // by 1: 50 below the control gives about 223.9.
        px += 1;
        // Still equal when the coordinate is so large that adding 1 is lost in single precision; a
        // fixed angle avoids the division.
        if (cx == px)
            return -45;
    }
    const double dx = double(px) - cx, dy = APoint.y() - AControl.y();
    const double f = dx < 0 ? std::atan(dy / dx) * 180 / kPi : 180 - std::atan(dy / -dx) * 180 / kPi;
    return float(f - 45);
}

void TArrowCurveGeometry::DefaultPoints(const QSizeF& ASize, QPointF& AStart, QPointF& AEnd, QPointF& AControl)
{
    const double w = ASize.width(), h = ASize.height();
    AStart = QPointF(0, 0);
    AEnd = QPointF(w, h);
    // For 120 by 120 the control lands at (96, 24), which bows the curve toward the top right. A
    // width of 0 would divide by zero and gives x = 0.
    AControl = QPointF(w > 0 ? 0.8 * h * h / w : 0, 0.2 * h);
}

// ---- construction ----

TWireArrowBase::TWireArrowBase() : FThickness(std::make_unique<TRange>(1.f, 1.f, 5.f, 1.f)) {}

TWireArrowBase::~TWireArrowBase()
{
    // The layer may by now serve another arrow; then it is left alone. The callbacks go before
    // CloseSelf because their QPointer still counts this object as alive while this destructor
    // runs, and closing must not call back into it.
    if (ICurveAdjuster* a = CurveAdjuster(); a && a->Arrow() == this) {
        a->SetOnChanging(nullptr);
        a->SetOnChanged(nullptr);
        a->CloseSelf();
    }
}

void TWireArrowBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    if (TWireComModelManager::Instance().ComponentSkinType() == TWireComponentSkinType::WcSketch)
        FThickness->SetValue(2);
    SetSizeModes(TComSizeModes());
    SetMinSize(QSizeF(1, 1));
    TWireTextComponent::SetColor(0xFF666666);
    SetTextHAlign(THoriAlign::HaCenter);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetSelectionMode(TSelectionMode::SmManual);
    SetIsFillSelectedBackground(false);
    // The catalogue's picture is the head, never a skin stretched over the box.
    FCanDrawModelSkin = false;
    // Loaded before the curve is worked out, since the picture's size is the head's size in the
    // geometry.
    FArrowOriginBmp = WireFirstAssetPicture(this);
    // The base's setters are named on purpose: this class's own would try to move the end points
    // to fit the new size.
    TWireTextComponent::SetWidth(120);
    TWireTextComponent::SetHeight(120);
    TArrowCurveGeometry::DefaultPoints(Size(), FStartPoint, FEndPoint, FControlPoint);
    // Called here as well because UpdateCurveBounds returns at once while the item has no parent,
    // and geometry and angles must be there all the same.
    CalcCurvePoints();
    UpdateArrowAngles();
    UpdateCurveBounds();
}

void TWireLine::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                           int AZOrder)
{
    TWireArrowBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // A line differs from an arrow by having no heads at the start; they can be switched on later
    // like an arrow's.
    SetArrowPointShowModes(0);
    // New lines are straight; a stored line says otherwise in its own key.
    SetIsCurved(true);
}

// ---- the handle layer ----

ICurveAdjuster* TWireArrowBase::CurveAdjuster() const
{
    // The raw interface pointer is given out only while the guard object is set, so callers go
    // through here and not through the field.
    return FCurveAdjusterGuard ? FCurveAdjuster : nullptr;
}

bool TWireArrowBase::IsAttached() const
{
    ICurveAdjuster* a = CurveAdjuster();
    // One layer can move on to another arrow, so holding a pointer to it is not enough: it must
    // also name this arrow as its own.
    return a && a->Arrow() == this;
}

void TWireArrowBase::SetCurveAdjuster(ICurveAdjuster* AAdjuster)
{
    FCurveAdjuster = AAdjuster;
    FCurveAdjusterGuard = AAdjuster ? AAdjuster->AsObject() : nullptr;
    if (!AAdjuster)
        return;
    // Stays true after the layer is gone. The start and end setters ignore their values until this
    // has been set once.
    FAdjusterEverAttached = true;
    // Points and rectangle are handed over before the new callbacks are set, so this first push
    // does not come back through them as a drag.
    PushPointsToAdjuster();
    RefreshAdjusterRect();
    // The layer can outlive the arrow, so the callbacks hold a QPointer and do nothing once it is
    // gone.
    QPointer<TWireArrowBase> self(this);
    AAdjuster->SetOnChanging([self] {
        if (self)
            self->AdjusterChanging();
    });
    AAdjuster->SetOnChanged([self] {
        if (self)
            self->AdjusterChanged();
    });
    // The text an undo step would return to if the next thing to happen is a drag.
    FCoordinateContent = MakeCoordinateContent();
    update();
}

void TWireArrowBase::PushPointsToAdjuster()
{
    if (!IsAttached())
        return;
    ICurveAdjuster* a = CurveAdjuster();
    // The layer works in scene coordinates and the arrow in its own, so the pushed values depend
    // on where the box stands and must be sent again after each move.
    a->SetControlAbsolutePoint(mapToScene(FControlPoint));
    a->SetStartAbsolutePoint(mapToScene(FStartPoint));
    a->SetEndAbsolutePoint(mapToScene(FEndPoint));
}

void TWireArrowBase::PullPointsFromAdjuster()
{
    // The caller must have checked IsAttached; a missing layer is not tested for here.
    ICurveAdjuster* a = CurveAdjuster();
    FControlPoint = mapFromScene(a->ControlAbsolutePoint());
    FStartPoint = mapFromScene(a->StartAbsolutePoint());
    FEndPoint = mapFromScene(a->EndAbsolutePoint());
}

void TWireArrowBase::RefreshAdjusterRect()
{
    if (IsAttached())
        CurveAdjuster()->SetArrowRect(mapRectToParent(LocalRect()));
}

void TWireArrowBase::AdjusterChanging()
{
    if (!IsAttached())
        return;
    // While this is set the label is not painted and UpdateCurveBounds does not bring the
    // selection frame back. The box itself stays put until the drag ends.
    FIsChanging = true;
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
        canvas->SetSelFrameShown(false);
    PullPointsFromAdjuster();
    // The curve may leave the box while it is dragged: the painted area follows it.
    prepareGeometryChange();
    // Follows prepareGeometryChange because boundingRect takes in the curve's rectangle, which
    // changes here.
    CalcCurvePoints();
    UpdateArrowAngles();
    update();
}

void TWireArrowBase::AdjusterChanged()
{
    if (!IsAttached())
        return;
    // Taken before UpdateCurveBounds writes the new text; it is the undo value for the whole drag,
    // as AdjusterChanging leaves the text alone.
    const QString old = FCoordinateContent;
    // Cleared before UpdateCurveBounds, which shows the selection frame again only when no drag is
    // going on.
    FIsChanging = false;
    UpdateCurveBounds();
    WHVisibleOnInspector();
    DispatchEvent(std::make_unique<TWireArrowPointChangedMessage>(FStartPoint, FEndPoint, FControlPoint));
    // A press on a handle that ends where it began leaves the text as it was and adds no step.
    if (FCoordinateContent != old)
        AddCoordinateUndo(old);
}

void TWireArrowBase::AddCoordinateUndo(const QString& AOld)
{
    IPageWorkerCanvas* canvas = WorkerCanvas(this);
    auto session = EditSessionOf(this);
    if (!canvas || !session)
        return;
    // The drag showed the line as it went: the step's redo sets where it ended.
    session->CommitLiveEdit(this, {{QStringLiteral("CoordinateContent"), AOld}});
    canvas->SetCurrentPageModified();
}

void TWireArrowBase::WHVisibleOnInspector()
{
    // Despite the name, FIsCurved true means a straight line. A bent one keeps the size modes and
    // inspector rows it has.
    if (!FIsCurved)
        return;
    // An upright line can change its height and a level one its width; on a slanted line both rows
    // are greyed. The comparison is exact, so ends at x = 10 and x = 10.5 count as slanted.
    if (FStartPoint.x() == FEndPoint.x()) {
        SetSizeModes(TDirection::SmVert);
        EnablePropertyInInspector(QStringLiteral("Width"), false);
        EnablePropertyInInspector(QStringLiteral("Height"), true);
    } else if (FStartPoint.y() == FEndPoint.y()) {
        SetSizeModes(TDirection::SmHori);
        EnablePropertyInInspector(QStringLiteral("Width"), true);
        EnablePropertyInInspector(QStringLiteral("Height"), false);
    } else {
        SetSizeModes(TComSizeModes());
        EnablePropertyInInspector(QStringLiteral("Width"), false);
        EnablePropertyInInspector(QStringLiteral("Height"), false);
    }
}

void TWireArrowBase::DoPositionChanged()
{
    TWireTextComponent::DoPositionChanged();
    // While the box is re-placed around the curve the points are not yet shifted.
    if (FUpdatingBounds)
        return;
    // The text names the position too: a later handle drag's undo must not move the line
    // back to where it stood before it was moved.
    FCoordinateContent = MakeCoordinateContent();
    if (!IsAttached())
        return;
    // The points relative to the box have not changed, but their scene positions have, and the
    // handles must follow.
    PushPointsToAdjuster();
    RefreshAdjusterRect();
}

void TWireArrowBase::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    RefreshAdjusterRect();
}

// ---- points ----

void TWireArrowBase::SetControlPoint(const QPointF& AValue)
{
    FControlPoint = FinitePoint(AValue);
    // Handed to the layer before UpdateCurveBounds, which pulls the points back from it and would
    // otherwise restore the old control point.
    if (IsAttached())
        CurveAdjuster()->SetControlAbsolutePoint(mapToScene(FControlPoint));
    UpdateCurveBounds();
}

void TWireArrowBase::SetEnd(QPointF& AField, const QPointF& AValue, void (ICurveAdjuster::*AHandle)(const QPointF&))
{
    // Without a handle layer so far the value is dropped; code that must set the ends earlier
    // writes the fields, as XMLToProperty does.
    if (!FAdjusterEverAttached)
        return;
    AField = FinitePoint(AValue);
    // Same order as in SetControlPoint: the handle gets the point first, or the pull in
    // UpdateCurveBounds would undo the change.
    if (IsAttached())
        (CurveAdjuster()->*AHandle)(mapToScene(AField));
    UpdateCurveBounds();
}

void TWireArrowBase::SetStartPoint(const QPointF& AValue)
{
    SetEnd(FStartPoint, AValue, &ICurveAdjuster::SetStartAbsolutePoint);
}

void TWireArrowBase::SetEndPoint(const QPointF& AValue)
{
    SetEnd(FEndPoint, AValue, &ICurveAdjuster::SetEndAbsolutePoint);
}

QString TWireArrowBase::MakeCoordinateContent() const
{
    // The order is control, start, end, position, and SetCoordinateContent reads the parts by
    // index.
    return PointFText(FControlPoint) + u'|' + PointFText(FStartPoint) + u'|' + PointFText(FEndPoint) + u'|'
        + PointFText(pos());
}

void TWireArrowBase::SetCoordinateContent(const QString& AValue)
{
    const QStringList parts = AValue.split(u'|');
    const auto point = [&](int AIndex) {
        // A missing part counts as (0, 0), so a text cut short still sets all three points and the
        // position.
        return FinitePoint(AIndex < parts.size() ? TextToPointF(parts[AIndex]) : QPointF(0, 0));
    };
    FControlPoint = point(0);
    FStartPoint = point(1);
    FEndPoint = point(2);
    const QPointF position = point(3);
    // Keeps DoPositionChanged from rewriting the text and pushing points halfway through.
    FUpdatingBounds = true;
    SetPoisition(float(position.x()), float(position.y()));
    FUpdatingBounds = false;
    // Comes after the position is set, as the scene coordinates depend on it, and before
    // UpdateCurveBounds, which reads the points back from the layer.
    PushPointsToAdjuster();
    UpdateCurveBounds();
}

// ---- keeping the box tight ----

QSizeF TWireArrowBase::HeadSize() const
{
    return FArrowOriginBmp.isNull() ? QSizeF() : QSizeF(FArrowOriginBmp.size());
}

bool TWireArrowBase::TCurveInputs::operator==(const TCurveInputs& AOther) const
{
    // Compared coordinate by coordinate because QPointF's own == is fuzzy, and a tiny move would
    // then keep the old curve.
    const auto same = [](const QPointF& A, const QPointF& B) { return A.x() == B.x() && A.y() == B.y(); };
    return same(Start, AOther.Start) && same(Control, AOther.Control) && same(End, AOther.End)
        && Thickness == AOther.Thickness && Heads == AOther.Heads && HeadSize.width() == AOther.HeadSize.width()
        && HeadSize.height() == AOther.HeadSize.height();
}

void TWireArrowBase::CalcCurvePoints()
{
    const TCurveInputs inputs{FStartPoint, FControlPoint, FEndPoint, FThickness->Value(), FArrowPointShowModes,
                              HeadSize()};
    // Placing a line asks again and again for the curve it already has.
    if (FGeometryInputs == inputs)
        return;
    // Replaces the whole geometry, samples included, so CurvePoints collects them afresh for the
    // new curve.
    FGeometry = TArrowCurveGeometry::CalcBox(inputs.Start, inputs.Control, inputs.End, inputs.Thickness, inputs.Heads,
                                             inputs.HeadSize);
    FGeometryInputs = inputs;
}

const QList<QPointF>& TWireArrowBase::CurvePoints() const
{
    // Samples are made on the first request after a change, since the box does not need them. The
    // list is empty before the first CalcCurvePoints, and the reference returned is good only
    // until the geometry is replaced.
    if (FGeometry.Samples.isEmpty() && FGeometryInputs)
        FGeometry.Samples =
            TArrowCurveGeometry::CurveSamples(FGeometryInputs->Start, FGeometryInputs->Control, FGeometryInputs->End);
    return FGeometry.Samples;
}

void TWireArrowBase::UpdateCurveBounds()
{
    // Without a parent there is nothing to place the box in; the second test stops the position
    // and size changes made below from starting this again.
    if (!parentItem() || FUpdatingBounds)
        return;
    // While attached, the layer's points win over the fields.
    if (IsAttached())
        PullPointsFromAdjuster();
    CalcCurvePoints();
    const QPointF corner = mapToParent(FGeometry.CurveRect.topLeft());
    const QPointF q(RoundEven(corner.x()), RoundEven(corner.y()));
    // How far the points must shift so the line stays still. With the box at (100, 100) and the
    // curve's rectangle starting at (-1, -1), the box goes to (99, 99) and the shift is (1, 1): a
    // start at (0, 0) becomes (1, 1), which is still (100, 100) in the parent. Must be worked out
    // before the position changes.
    const QPointF d(RoundEven(X() - q.x()), RoundEven(Y() - q.y()));
    FUpdatingBounds = true;
    prepareGeometryChange();
    SetPoisition(float(q.x()), float(q.y()));
    // The box follows the curve: the line's own width and height rules do not apply here.
    TWireTextComponent::SetWidth(float(RoundEven(FGeometry.CurveRect.width())));
    TWireTextComponent::SetHeight(float(RoundEven(FGeometry.CurveRect.height())));
    FUpdatingBounds = false;
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                                              QStringLiteral("Height")},
                                       false);
    // Until here the points still belong to the old position, which is why the guard is up during
    // the move.
    FControlPoint += d;
    FStartPoint += d;
    FEndPoint += d;
    FCoordinateContent = MakeCoordinateContent();
    // The curve's rectangle moves along with the points, so it is worked out again in the new
    // coordinates.
    CalcCurvePoints();
    // Only a selected line has a frame to bring back; reading a page refreshes nothing.
    if (IPageWorkerCanvas* canvas = WorkerCanvas(this); canvas && IsSelected() && !FIsChanging)
        canvas->SetSelFrameShown(true);
    if (IsAttached()) {
        // The layer still holds what was pulled or pushed before the box was rounded into place,
        // so points and rectangle go out again.
        PushPointsToAdjuster();
        RefreshAdjusterRect();
        CurveAdjuster()->ShowSelf();
    }
    UpdateArrowAngles();
    update();
}

void TWireArrowBase::UpdateArrowAngles()
{
    // An empty picture tells PrepareDraw to make the head again with the new angle.
    FStartArrowBmp = QImage();
    FEndArrowBmp = QImage();
    FStartRotationAngle = TArrowCurveGeometry::HeadAngle(FStartPoint, FControlPoint);
    FEndRotationAngle = TArrowCurveGeometry::HeadAngle(FEndPoint, FControlPoint);
}

// ---- setters ----

void TWireArrowBase::SetThickness(TRange* AValue)
{
    if (!AValue)
        return;
    // The values are copied into the arrow's own range; the caller's object is not kept.
    FThickness->CopyFrom(AValue);
    // The thickness is part of the box, so the box is placed anew, unlike for a dash mode or a
    // label colour.
    UpdateCurveBounds();
    Repaint();
}

void TWireArrowBase::SetDashMode(TWireStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TWireArrowBase::SetTextBackgroundColor(TAlphaColor AValue)
{
    FTextBackgroundColor = AValue;
    Repaint();
}

void TWireArrowBase::SetTextBorderColor(TAlphaColor AValue)
{
    FTextBorderColor = AValue;
    Repaint();
}

void TWireArrowBase::SetArrowPointShowModes(TWireArrowPointShowModes AValue)
{
    // Other bits are dropped. The box is placed anew because a shown head widens it.
    FArrowPointShowModes = AValue & (waStartArrow | waEndArrow);
    UpdateCurveBounds();
    Repaint();
}

void TWireArrowBase::SetIsTextPosCenter(bool AValue)
{
    FIsTextPosCenter = AValue;
    Repaint();
}

void TWireArrowBase::SetIsDrawTextAllowed(bool AValue)
{
    FIsDrawTextAllowed = AValue;
    Repaint();
}

void TWireArrowBase::SetColor(TAlphaColor AValue)
{
    TWireTextComponent::SetColor(AValue);
    // The cached heads are already coloured, so they are dropped and made again at the next
    // painting.
    FStartArrowBmp = QImage();
    FEndArrowBmp = QImage();
    Repaint();
}

// True makes the line straight by putting the control point at the middle of the two ends. False
// leaves the control where it is, so the line looks the same until the control is moved.
void TWireArrowBase::SetIsCurved(bool AValue)
{
    const QString old = FCoordinateContent;
    FIsCurved = AValue;
    if (AValue)
        SetControlPoint(CurveMidPoint(FStartPoint, FEndPoint));
    if (ICurveAdjuster* a = CurveAdjuster())
        a->SetControlPointVisible(!AValue);
    // Brought up to date here too, for the case where UpdateCurveBounds returned early, so the
    // comparison below sees the present points.
    FCoordinateContent = MakeCoordinateContent();
    // Setting up a new line is no user step.
    if (FCoordinateContent != old && !IsCreateRuning() && !old.isEmpty())
        AddCoordinateUndo(old);
    Repaint();
}

void TWireArrowBase::SetWidth(float AValue)
{
    if (Width() == AValue)
        return;
    TWireTextComponent::SetWidth(AValue);
    if (FUpdatingBounds)
        return;
    // The end lying further right moves and the other stays: from (0, 0) to (120, 40), a width of
    // 200 takes the end to (200, 40). The end setters then fit the box to the curve, so the final
    // width comes from there.
    if (FEndPoint.x() >= FStartPoint.x())
        SetEndPoint(QPointF(AValue, FEndPoint.y()));
    else
        SetStartPoint(QPointF(AValue, FStartPoint.y()));
    // Moving one end takes a straight line's control off the middle, so it is centred again.
    if (FAdjusterEverAttached && FIsCurved)
        SetControlPoint(CurveMidPoint(FStartPoint, FEndPoint));
}

void TWireArrowBase::SetHeight(float AValue)
{
    if (Height() == AValue)
        return;
    TWireTextComponent::SetHeight(AValue);
    if (FUpdatingBounds)
        return;
    // As in SetWidth, with the lower end moving: from (0, 0) to (120, 40), a height of 80 takes
    // the end to (120, 80).
    if (FEndPoint.y() >= FStartPoint.y())
        SetEndPoint(QPointF(FEndPoint.x(), AValue));
    else
        SetStartPoint(QPointF(FStartPoint.x(), AValue));
    if (FAdjusterEverAttached && FIsCurved)
        SetControlPoint(CurveMidPoint(FStartPoint, FEndPoint));
}

// ---- label ----

bool TWireArrowBase::IsDefaultText(const QString& AText) const
{
    // Without a model only an empty text counts; with one, the catalogue name matches in any case.
    return AText.isEmpty() || (Model() && AText.compare(Model()->GetDisplayName(), Qt::CaseInsensitive) == 0);
}

void TWireArrowBase::DoSetText(const QString& AValue)
{
    TWireTextComponent::DoSetText(AValue);
    // The catalogue's name never shows as a label.
    if (IsDefaultText(FText))
        FText.clear();
    // An empty rectangle stands for not measured; DrawComponent and GetValidBound work it out when
    // they need it.
    FTextRect = QRectF();
    Repaint();
}

void TWireArrowBase::CalcTextRect()
{
    const QFontMetricsF fm(CanvasFont());
    // Leaves 6 on each side of the text and 3 above and below. A text 40.3 wide in a font 16 high
    // gives a box of 53 by 22, centred on the curve's middle or on the start point.
    const double w = std::ceil(fm.horizontalAdvance(FText)) + 12;
    const double h = std::ceil(fm.height()) + 6;
    const QPointF c = FIsTextPosCenter ? FGeometry.CenterPoint : FStartPoint;
    FTextRect = QRectF(RoundEven(c.x() - w / 2), RoundEven(c.y() - h / 2), w, h);
}

// ---- hit testing and bounds ----

bool TWireArrowBase::HitsAt(const std::function<bool(const QRectF&)>& ATest) const
{
    const double t = FThickness->Value();
    // Gives thin lines a wider grip: at thickness 1 each sample gets a square reaching 7 to each
    // side, at 5 one reaching 3.
    const double inflate = t < 8 ? 8 - t : 0;
    for (const QPointF& s : CurvePoints())
        if (ATest(QRectF(s, s).adjusted(-inflate, -inflate, inflate, inflate)))
            return true;
    // These rectangles date from the last painting or measuring. They can be null, so the tests
    // passed in must refuse a null rectangle.
    return ATest(FTextRect) || ATest(FStartArrowRect) || ATest(FEndArrowRect);
}

bool TWireArrowBase::DoContainSelectionPoints(const QPointF& APoint) const
{
    return HitsAt([&](const QRectF& R) { return !R.isNull() && R.contains(APoint); });
}

bool TWireArrowBase::contains(const QPointF& APoint) const
{
    // Presses on the empty part of the box reach what lies under the line.
    return DoContainSelectionPoints(APoint);
}

bool TWireArrowBase::IntersectsWith(const QRectF& ARect) const
{
    // The rectangle asked about is in the parent's coordinates, so each part of the line is mapped
    // there first.
    return HitsAt([&](const QRectF& R) { return !R.isNull() && mapRectToParent(R).intersects(ARect); });
}

QRectF TWireArrowBase::GetValidBound() const
{
    QRectF r = TWireTextComponent::GetValidBound();
    if (FText.isEmpty())
        return r;
    // Measured on demand, since the bounds can be asked for before the first painting.
    if (FTextRect.isEmpty())
        const_cast<TWireArrowBase*>(this)->CalcTextRect();
    // Each side grows only where the label sticks out: with the box at x = 100 and a label
    // starting at -10, the left edge goes to 90 and the right one stays.
    if (FTextRect.left() < 0)
        r.setLeft(X() + FTextRect.left());
    if (FTextRect.top() < 0)
        r.setTop(Y() + FTextRect.top());
    if (FTextRect.right() > Width())
        r.setRight(r.right() + (FTextRect.right() - Width()));
    if (FTextRect.bottom() > Height())
        r.setBottom(r.bottom() + (FTextRect.bottom() - Height()));
    return r;
}

QRectF TWireArrowBase::boundingRect() const
{
    // The curve's rectangle is added because the curve can lie outside the box during a drag;
    // without it the painting would be clipped there.
    QRectF r = TWireTextComponent::boundingRect() | FGeometry.CurveRect.adjusted(-1, -1, 1, 1);
    if (!FTextRect.isEmpty())
        r |= FTextRect;
    return r;
}

QPainterPath TWireArrowBase::GetSelectionPath() const
{
    // Built from the exact curve, not from the samples, and in the arrow's own coordinates.
    QPainterPath path(FStartPoint);
    path.quadTo(FControlPoint, FEndPoint);
    return path;
}

float TWireArrowBase::GetSelectionStrokeThickness() const
{
    return FThickness->Value();
}

// ---- painting ----

void TWireArrowBase::PrepareDraw(QPainter& ACanvas)
{
    TWireTextComponent::PrepareDraw(ACanvas);
    if (FArrowOriginBmp.isNull())
        return;
    const auto make = [&](QImage& ACache, float AAngle) {
        if (!ACache.isNull())
            return;
        // Starts from the catalogue picture each time, so repeated colours and angles do not wear
        // the image down. The cache stays until SetColor or UpdateArrowAngles empties it.
        ACache = WireRecolouredPicture(FArrowOriginBmp, GetColor());
        RotateBitmap(ACache, AAngle);
    };
    if (FArrowPointShowModes & waStartArrow)
        make(FStartArrowBmp, FStartRotationAngle);
    if (FArrowPointShowModes & waEndArrow)
        make(FEndArrowBmp, FEndRotationAngle);
}

void TWireArrowBase::DrawSelectionState(QPainter&)
{
    // The line's own highlight colour shows the selection.
}

// Hovering shows through the line's colour in DrawComponent instead.
void TWireArrowBase::DrawHoverBorder(QPainter&) {}

void TWireArrowBase::DrawComponent(QPainter& ACanvas)
{
    TWireTextComponent::DrawComponent(ACanvas);
    // Selected with its handles hidden (being moved), the line shows the highlight itself.
    const bool hot = !GetIsPreview() && (IsHovered() || (IsSelected() && IsAttached() && !CurveAdjuster()->IsShown()));
    QPen pen(QColor::fromRgba(hot ? kHotLineColor : GetColor()));
    pen.setWidthF(FThickness->Value());
    pen.setStyle(DashModeToStrokeDash(FDashMode));
    // Flat ends stop at the end points, so the line does not reach further under the heads.
    pen.setCapStyle(Qt::FlatCap);
    QPointF s = FStartPoint, c = FControlPoint, e = FEndPoint;
    // A one-pixel straight line sits on the pixel grid so it stays crisp.
    if (FIsCurved && int(std::trunc(pen.widthF())) % 2 == 1) {
        const auto snap = [](const QPointF& P) { return QPointF(std::trunc(P.x()) + 0.5, std::trunc(P.y()) - 0.5); };
        s = snap(s);
        c = snap(c);
        e = snap(e);
    }
    QPainterPath path(s);
    path.quadTo(c, e);
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(pen);
    ACanvas.drawPath(path);
    const auto head = [&](const QImage& ABmp, const QPointF& APoint, QRectF& AStore) {
        // Stored even when there is no picture to draw, as HitsAt uses it for presses on the head.
        AStore = TArrowCurveGeometry::HeadRect(HeadSize(), APoint);
        if (!ABmp.isNull() && !AStore.isEmpty())
            ACanvas.drawImage(AStore, ABmp);
    };
    // Cleared first, so a head that has been switched off no longer answers to presses.
    FStartArrowRect = QRectF();
    FEndArrowRect = QRectF();
    if (FArrowPointShowModes & waStartArrow)
        head(FStartArrowBmp, FStartPoint, FStartArrowRect);
    if (FArrowPointShowModes & waEndArrow)
        head(FEndArrowBmp, FEndPoint, FEndArrowRect);
    ApplyCanvasFont(ACanvas);
    // During a drag the label is left out and comes back once AdjusterChanged has cleared the
    // flag.
    if (!FIsDrawTextAllowed || FText.isEmpty() || IsDefaultText(FText) || FIsChanging)
        return;
    // Measured at each painting, so a changed font or a moved curve needs no notice of its own.
    CalcTextRect();
    const double half = pen.widthF() / 2;
    const QRectF box = FTextRect.adjusted(half, half, -half, -half);
    ACanvas.setPen(QPen(QColor::fromRgba(FTextBorderColor), 1));
    ACanvas.setBrush(QColor::fromRgba(FTextBackgroundColor));
    ACanvas.drawRoundedRect(box, 5, 5);
    ACanvas.setPen(QColor::fromRgba(TextColor()));
    int align = Qt::AlignVCenter | Qt::TextSingleLine;
    switch (GetTextHAlign()) {
    case THoriAlign::HaLeft: align |= Qt::AlignLeft; break;
    case THoriAlign::HaRight: align |= Qt::AlignRight; break;
    default: align |= Qt::AlignHCenter; break;
    }
    // The 6 taken off on each side matches the 12 that CalcTextRect adds to the width.
    ACanvas.drawText(FTextRect.adjusted(6, 0, -6, 0), align, FText);
}

// ---- stored keys ----

void TWireArrowBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The points are stored as whole numbers, so a saved 12.4 comes back as 12, while the
    // coordinate text for undo keeps the fraction.
    const auto intPoint = [](const QPointF& P) { return PointToText(QPoint(RoundEven(P.x()), RoundEven(P.y()))); };
    r.WriteXmlString(QStringLiteral("controlPoint"), intPoint(FControlPoint));
    r.WriteXmlString(QStringLiteral("startPoint"), intPoint(FStartPoint));
    r.WriteXmlString(QStringLiteral("endPoint"), intPoint(FEndPoint));
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    r.WriteXmlString(QStringLiteral("dashMode"), WireEnumName(FDashMode));
    r.WriteXmlColor(QStringLiteral("textBackgroundColor"), FTextBackgroundColor);
    r.WriteXmlColor(QStringLiteral("textBorderColor"), FTextBorderColor);
    r.WriteXmlString(QStringLiteral("showStartArrow"),
                     (FArrowPointShowModes & waStartArrow) ? QStringLiteral("1") : QStringLiteral("0"));
    r.WriteXmlString(QStringLiteral("showEndArrow"),
                     (FArrowPointShowModes & waEndArrow) ? QStringLiteral("1") : QStringLiteral("0"));
    r.WriteXmlBoolean(QStringLiteral("isCurved"), FIsCurved);
    r.WriteXmlBoolean(QStringLiteral("isTextPosCenter"), FIsTextPosCenter);
}

void TWireArrowBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Read into the fields: the point setters wait for a handle layer, and a line that never
    // had one (a mirrored repeater cell) would lose its points.
    FStartPoint = FinitePoint(TextToPointF(r.ReadXmlString(QStringLiteral("startPoint"))));
    FEndPoint = FinitePoint(TextToPointF(r.ReadXmlString(QStringLiteral("endPoint"))));
    FControlPoint = FinitePoint(TextToPointF(r.ReadXmlString(QStringLiteral("controlPoint"))));
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FThickness, [this](TRange* v) { FThickness->CopyFrom(v); });
    FDashMode = r.ReadXmlEnum<TWireStrokeDash>(QStringLiteral("dashMode"), TWireStrokeDash::SdSolid);
    FTextBackgroundColor = r.ReadXmlColor(QStringLiteral("textBackgroundColor"));
    FTextBorderColor = r.ReadXmlColor(QStringLiteral("textBorderColor"));
    TWireArrowPointShowModes heads = 0;
    // Exactly "1" switches a head on; a missing key or another value leaves it off.
    if (r.ReadXmlString(QStringLiteral("showStartArrow")) == QStringLiteral("1"))
        heads |= waStartArrow;
    if (r.ReadXmlString(QStringLiteral("showEndArrow")) == QStringLiteral("1"))
        heads |= waEndArrow;
    FArrowPointShowModes = heads;
    FIsCurved = r.ReadXmlBoolean(QStringLiteral("isCurved"));
    // For a straight line the stored control point gives way to the middle of the ends. Going
    // through SetIsCurved instead could record an undo step while a page is being read.
    if (FIsCurved)
        FControlPoint = CurveMidPoint(FStartPoint, FEndPoint);
    if (ICurveAdjuster* a = CurveAdjuster(); a && a->Arrow() == this)
        a->SetControlPointVisible(!FIsCurved);
    FIsTextPosCenter = r.ReadXmlBoolean(QStringLiteral("isTextPosCenter"));
    FTextRect = QRectF();
    // The fields were written past the layer, so it gets them before UpdateCurveBounds pulls;
    // otherwise the points just read would be lost.
    PushPointsToAdjuster();
    UpdateCurveBounds();
    Repaint();
}
