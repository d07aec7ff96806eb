/*
 * Runs one drawing session over a component: ShowEditor loads the stored points and lays the item
 * over the work area, the pointer handlers edit FPointList, and CloseEditor hands the list back
 * through FCallback. Pointer positions go from scene to editor coordinates and then, less
 * FDrawRect's corner, to the drawing area, the system the points are kept in. The bar's buttons
 * and presses outside don't close at once: they start FTimer, whose timeout calls CloseEditor.
 * FClosed marks the end of the session, reached by CloseEditor or Discard, after which the item is
 * deleted from the event loop.
 */
#include "components/kinds/UGraffitiCanvas.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <QGraphicsScene>
#include <QPainter>
#include <cmath>

#include "Tavren/Tavren.Error.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWorkerCanvas.h"

namespace {
constexpr TAlphaColor kOutsideColor = 0xFF808080;
// Above the page, its frames and overlays.
constexpr double kEditorZ = 1e7;
} // namespace

TGraffitiCanvas::TGraffitiCanvas(TWireComponent* AOwner, IGraffitiCallback* ACallback)
    : FCallback(ACallback), FComponent(AOwner)
{
    setZValue(kEditorZ);
    // A requested close waits 100 ms, so the press handler has returned before CloseEditor runs.
    // Until then IsClosing() is true and further presses are ignored.
    FTimer.setSingleShot(true);
    FTimer.setInterval(100);
    connect(&FTimer, &QTimer::timeout, this, [this] { CloseEditor(); });
}

TGraffitiCanvas::~TGraffitiCanvas()
{
    // Covers deletion without CloseEditor or Discard. The comparison with this leaves another
    // editor registered if one has taken the place.
    if (IPageWorkerCanvas* canvas = Canvas(); canvas && canvas->CurrentComponentEditor() == this)
        canvas->SetCurrentComponentEditor(nullptr);
}

IPageWorkerCanvas* TGraffitiCanvas::Canvas() const
{
    // FComponent is a QPointer and turns null when the component is deleted, so callers must
    // expect no canvas.
    return FComponent ? WorkerCanvas(FComponent) : nullptr;
}

void TGraffitiCanvas::SetPointList(const TGraffitiPointList& AValue)
{
    // The list is emptied before AValue is read, so AValue must not refer to FPointList itself.
    // Stored points include the master indent and the editor's do not: with an indent of 5, (12,
    // 20) becomes (7, 15).
    ClearPoints();
    const float indent = float(FCallback->GetMasterIndentSize());
    for (const TGraffitiPoint& p : AValue)
        FPointList.append(p.Clone(-indent, -indent));
    update();
}

// ---- geometry ----

void TGraffitiCanvas::ShowEditor(TWireComponent* AComponent)
{
    if (!AComponent)
        throw Exception(QStringLiteral("The graffiti editor needs a component."));
    // Set before the calls below, because AdjustEditorSize finds the canvas and the drawing
    // rectangle through it.
    FComponent = AComponent;
    if (QGraphicsScene* scene = AComponent->scene(); scene && scene != this->scene())
        scene->addItem(this);
    SetPointList(FCallback->GetComponentValue().value<TGraffitiPointList>());
    AdjustEditorSize();
    setVisible(true);
}

void TGraffitiCanvas::AdjustEditorSize()
{
    IPageWorkerCanvas* canvas = Canvas();
    auto* worker = dynamic_cast<QGraphicsItem*>(canvas);
    if (!canvas || !worker || !canvas->RootGroup())
        return;
    // The available area is in the coordinates of the root group's parent, so its corner goes
    // through the scene into the worker's. With no parent it is taken as it stands.
    const QGraphicsItem* content = canvas->RootGroup()->parentItem();
    const QRectF area = canvas->GetComsAvailablePositionArea();
    const QPointF corner =
        content ? worker->mapFromScene(content->mapToScene(area.topLeft())) : area.topLeft();
    // The editor lies in the page worker's coordinates (moved to the area's corner), but
    // directly in the scene, above everything it holds.
    prepareGeometryChange();
    // The left factor applies first: an editor point is moved by the corner, then follows the
    // worker's own transform, zoom included.
    setTransform(QTransform::fromTranslate(corner.x(), corner.y()) * worker->sceneTransform());
    FSize = area.size();
    // The component's corner relative to the editor's: at (100, 80) in the worker with the area's
    // corner at (40, 20), it is (60, 60). FSize has to be set before SetDrawRectangle, which only
    // enlarges it.
    const QPointF origin = worker->mapFromScene(FComponent->mapToScene(QPointF(0, 0))) - corner;
    SetDrawRectangle(QRectF(origin, FComponent->Size()));
}

void TGraffitiCanvas::SetDrawRectangle(const QRectF& AValue)
{
    prepareGeometryChange();
    FDrawRect = AValue;
    // The editor reaches under the bar when the drawing area sits at the page's bottom.
    FSize = FSize.expandedTo(QSizeF(BarRect().right(), BarRect().bottom()));
    update();
}

QRectF TGraffitiCanvas::BarRect() const
{
    // Dividing by the zoom cancels it on the screen; the floor of 0.01 prevents division by zero.
    // At zoom 1 the bar is 76 by 28 and sits 6 below the area; at zoom 2 it is 38 by 14 and sits 3
    // below, which looks the same.
    const double z = std::max(0.01f, FCallback->GetMasterScaleValue());
    const double w = 3 * kButtonSize + 2 * kBarPadding, h = kButtonSize + 2 * kBarPadding;
    const double left = FDrawRect.left() + FDrawRect.width() - std::trunc(w / z);
    const double top = FDrawRect.top() + FDrawRect.height() + std::trunc(6 / z);
    return QRectF(left, top, w / z, h / z);
}

QRectF TGraffitiCanvas::ButtonRect(TButton AButton) const
{
    // Slots run from left to right. At zoom 1 they start 2, 26 and 50 from the bar's left edge.
    const int index = AButton == TButton::Clear ? 0 : AButton == TButton::Cancel ? 1 : 2;
    const double z = std::max(0.01f, FCallback->GetMasterScaleValue());
    const QRectF bar = BarRect();
    return QRectF(bar.left() + (kBarPadding + index * kButtonSize) / z, bar.top() + kBarPadding / z, kButtonSize / z,
                  kButtonSize / z);
}

TGraffitiCanvas::TButton TGraffitiCanvas::ButtonAt(const QPointF& APos) const
{
    // QRectF::contains counts the edges, so a point on the edge shared by two buttons goes to the
    // one listed first.
    for (TButton b : {TButton::Clear, TButton::Cancel, TButton::Ok})
        if (ButtonRect(b).contains(APos))
            return b;
    return TButton::None;
}

bool TGraffitiCanvas::InsideArea(const QPointF& APos) const
{
    // APos is relative to the drawing area. The left and top edges belong to it, the right and
    // bottom ones don't.
    return APos.x() >= 0 && APos.x() < FDrawRect.width() && APos.y() >= 0 && APos.y() < FDrawRect.height();
}

// ---- the pointer ----

void TGraffitiCanvas::InputMouseDown(Qt::MouseButton AButton, TShiftState, const TInputPoint& APos)
{
    if (FClosed || IsClosing())
        return;
    const QPointF p = mapFromScene(APos.Scene);
    // Buttons are tested first and answer to any mouse button. Drawing needs the left one, while
    // any press outside the area, the bar's padding included, closes and keeps the drawing.
    switch (ButtonAt(p)) {
    case TButton::Clear:
        ClearPoints();
        FIsDraw = false;
        update();
        return;
    case TButton::Cancel:
        StartClose(true);
        return;
    case TButton::Ok:
        StartClose(false);
        return;
    case TButton::None:
        break;
    }
    const QPointF local = p - FDrawRect.topLeft();
    if (AButton == Qt::LeftButton && InsideArea(local))
        DrawAreaMouseDown(local);
    else if (!InsideArea(local))
        StartClose(false);
}

void TGraffitiCanvas::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    if (FIsDraw)
        DrawAreaMouseMove(mapFromScene(APos.Scene) - FDrawRect.topLeft());
}

void TGraffitiCanvas::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint&)
{
    FIsDraw = false;
}

void TGraffitiCanvas::DrawAreaMouseDown(const QPointF& APos)
{
    FIsMoveOverZone = false;
    FIsDraw = true;
    // Type 1 starts a stroke, type 2 continues it with a line from the point before.
    FPointList.append({float(APos.x()), float(APos.y()), 1});
    update();
}

void TGraffitiCanvas::DrawAreaMouseMove(const QPointF& APos)
{
    // A coordinate of -1 is read as no crossing found; points on the border have none below 0.
    const auto isNone = [](const QPointF& B) { return B.x() == -1 || B.y() == -1; };
    const auto add = [this](const QPointF& P, int AType) { FPointList.append({float(P.x()), float(P.y()), AType}); };
    // In a 100 by 80 area, a stroke going from (90, 40) to (110, 40) ends at (100, 40). A return
    // from (120, 50) to (95, 50) then adds (100, 50) as type 1 and (95, 50) as type 2.
    if (InsideArea(APos)) {
        if (FIsMoveOverZone) {
            // Coming back in: a new stroke starts where the pointer crossed the border.
            const QPointF b = GraffitiBorderPoint(FDrawRect.size(), APos, FPrveDrawPoint);
            if (!isNone(b)) {
                add(b, 1);
                add(APos, 2);
            } else {
                add(APos, 1);
            }
        } else {
            add(APos, 2);
        }
        FIsMoveOverZone = false;
    } else {
        // Leaving: the stroke ends on the border; nothing is recorded outside.
        if (!FIsMoveOverZone && !FPointList.isEmpty()) {
            const TGraffitiPoint& last = FPointList.last();
            const QPointF b = GraffitiBorderPoint(FDrawRect.size(), QPointF(last.X, last.Y), APos);
            if (!isNone(b))
                add(b, 2);
        }
        // Updated on every move outside, so the way back in is measured from the latest outside
        // position and not from where the stroke left.
        FPrveDrawPoint = APos;
        FIsMoveOverZone = true;
    }
    update();
}

// ---- closing ----

void TGraffitiCanvas::StartClose(bool ACancelled)
{
    // Kept in a field because the timer's call to CloseEditor carries no argument.
    FIsCancelled = ACancelled;
    FIsDraw = false;
    FTimer.start();
}

void TGraffitiCanvas::CloseEditor()
{
    if (FClosed)
        return;
    // Set before the callbacks, so a nested call to CloseEditor or Discard returns at once. The
    // value is committed before BeforeCloseEditor, and FComponent is tested again because it may
    // be deleted in between.
    FClosed = true;
    FTimer.stop();
    if (!FIsCancelled && FComponent)
        FCallback->SetComponentValue(QVariant::fromValue(FPointList));
    FIsCancelled = false;
    if (FComponent)
        FCallback->BeforeCloseEditor();
    if (IPageWorkerCanvas* canvas = Canvas(); canvas && canvas->CurrentComponentEditor() == this)
        canvas->SetCurrentComponentEditor(nullptr);
    setVisible(false);
    // Deletion is deferred because this may be running inside the item's own timer handler.
    deleteLater();
}

void TGraffitiCanvas::Discard()
{
    if (FClosed)
        return;
    FClosed = true;
    FTimer.stop();
    if (IPageWorkerCanvas* canvas = Canvas(); canvas && canvas->CurrentComponentEditor() == this)
        canvas->SetCurrentComponentEditor(nullptr);
    // Cleared only after the canvas lookup, which goes through it. No callback is made here, so
    // the points are dropped.
    FComponent = nullptr;
    setVisible(false);
    deleteLater();
}

// ---- painting ----

void TGraffitiCanvas::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!APainter)
        return;
    QPainter& p = *APainter;
    const QRectF a = FDrawRect;
    const double w = FSize.width(), h = FSize.height();
    const QColor grey = QColor::fromRgba(kOutsideColor);
    p.save();
    p.setOpacity(1);
    // Four bands surround the white area without overlapping it. In a 400 by 300 editor with a 100
    // by 80 area at (60, 60), they are 60 high above, 60 wide left, 240 wide right and 160 high
    // below.
    FillSolidRect(p, QRectF(0, 0, w, a.top()), grey);
    FillSolidRect(p, QRectF(0, a.top(), a.left(), a.height()), grey);
    FillSolidRect(p, QRectF(a.right(), a.top(), w - a.right(), a.height()), grey);
    FillSolidRect(p, QRectF(0, a.bottom(), w, h - a.bottom()), grey);
    p.restore();
    FillSolidRect(p, a, Qt::white);
    p.save();
    // Without the clip, a thick pen would spill over the border on points close to it.
    p.setClipRect(a);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor::fromRgba(FCallback->GetStrokeColor()), FCallback->GetStrokeThickness(), Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    DrawGraffitiStrokes(p, FPointList, a.topLeft());
    p.restore();
    // The bar keeps its screen size at any zoom.
    const QRectF bar = BarRect();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0xCC, 0xCC, 0xCC), 0));
    p.setBrush(Qt::white);
    // Works out at 3 screen pixels: at zoom 2 the bar is 14 high, so the radius is 3 * 14 / 28 =
    // 1.5 units.
    p.drawRoundedRect(bar, 3 * bar.height() / (kButtonSize + 2 * kBarPadding),
                      3 * bar.height() / (kButtonSize + 2 * kBarPadding));
    for (TButton b : {TButton::Clear, TButton::Cancel, TButton::Ok})
        PaintButton(p, b);
    p.restore();
}

void TGraffitiCanvas::PaintButton(QPainter& APainter, TButton AButton) const
{
    const QRectF r = ButtonRect(AButton);
    // 16-pixel glyphs of our own in the middle of each button.
    const double s = r.width() / kButtonSize;
    const QPointF c = r.center();
    const auto at = [&](double x, double y) { return c + QPointF(x * s, y * s); };
    APainter.save();
    QPen pen(QColor(0x44, 0x44, 0x44), 2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (AButton) {
    case TButton::Ok:
        pen.setColor(QColor(0x2E, 0x9E, 0x4F));
        APainter.setPen(pen);
        APainter.drawPolyline(QPolygonF{at(-6, 0), at(-2, 5), at(7, -5)});
        break;
    case TButton::Cancel:
        pen.setColor(QColor(0xD2, 0x3F, 0x3F));
        APainter.setPen(pen);
        APainter.drawLine(at(-5, -5), at(5, 5));
        APainter.drawLine(at(5, -5), at(-5, 5));
        break;
    case TButton::Clear:
        APainter.setPen(pen);
        APainter.setBrush(QColor(0xF4, 0xB6, 0xC2));
        APainter.drawPolygon(QPolygonF{at(-7, 2), at(1, -6), at(7, 0), at(-1, 8)});
        APainter.drawLine(at(-3, -2), at(3, 4));
        break;
    case TButton::None:
        break;
    }
    APainter.restore();
}
