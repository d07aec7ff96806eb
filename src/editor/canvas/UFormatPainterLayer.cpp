/*
 * Lays a widget over its parent in which the style of the single selected component is painted
 * onto others, by clicking one or dragging a band around several. Opening covers the parent and
 * puts working copies of the canvas scroll bars on top, since the layer takes the mouse from the
 * real ones. A press then closes the layer, paints one component or starts a band; moves mark what
 * the band takes in, and the release applies the style. Points pass from layer to viewport to
 * scene to group coordinates.
 */
#include "editor/canvas/UFormatPainterLayer.h"

#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
constexpr QRgb kBandColor = 0xFF41C7D6;
constexpr int kBarExtent = 16;
} // namespace

TFormatPainterLayer::TFormatPainterLayer(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("FormatPainterLayer"));
    // Moves then arrive without a pressed button too, which keeps FMousePt current between clicks.
    setMouseTracking(true);
    FHScrollBar = new QScrollBar(Qt::Horizontal, this);
    FVScrollBar = new QScrollBar(Qt::Vertical, this);
    FHScrollBar->setObjectName(QStringLiteral("FormatPainterHBar"));
    FVScrollBar->setObjectName(QStringLiteral("FormatPainterVBar"));
    // Child widgets inherit the cursor, so without their own arrow the bars would show the layer's
    // cross.
    for (QScrollBar* bar : {FHScrollBar, FVScrollBar}) {
        bar->setCursor(Qt::ArrowCursor);
        bar->hide();
    }
    FHScrollBar->setFixedHeight(kBarExtent);
    FVScrollBar->setFixedWidth(kBarExtent);
    hide();
}

TWirePageWorker* TFormatPainterLayer::PageWorker() const
{
    return FPageWorker;
}

// Only stores the worker. The bars are bound to its scroll area in Open, so it has to be set
// before the layer opens.
void TFormatPainterLayer::SetPageWorker(TWirePageWorker* AValue)
{
    FPageWorker = AValue;
}

void TFormatPainterLayer::SetIsOpen(bool AValue)
{
    if (AValue == FIsOpen)
        return;
    // Set before Open or Close runs, so an OnClose handler that calls SetIsOpen(false) again
    // returns at once instead of closing twice.
    FIsOpen = AValue;
    if (AValue)
        Open();
    else
        Close();
}

void TFormatPainterLayer::MirrorBar(QScrollBar* AMirror, QScrollBar* ASource)
{
    // The old link goes first; otherwise the new range and value would be passed on to the bar
    // mirrored before.
    AMirror->disconnect(this);
    const bool shown = ASource && ASource->isVisible();
    AMirror->setVisible(shown);
    if (!ASource)
        return;
    // The source must be a descendant of the layer's parent, as mapTo requires. A bar at (300,
    // 500) in the parent, with the layer at (10, 20), lands at (290, 480). The fixed thickness
    // still wins over the source's size.
    AMirror->setGeometry(QRect(ASource->mapTo(parentWidget(), QPoint(0, 0)) - pos(), ASource->size()));
    // The range precedes the value because setValue clamps: with a fresh bar's maximum of 99, a
    // position of 800 would end up as 99.
    AMirror->setRange(ASource->minimum(), ASource->maximum());
    AMirror->setPageStep(ASource->pageStep());
    AMirror->setSingleStep(ASource->singleStep());
    AMirror->setValue(ASource->value());
    const QPointer<QScrollBar> source(ASource);
    // Connected last, so that copying the values does not scroll the canvas. The link runs one
    // way, and the guarded pointer covers a source deleted in the meantime.
    connect(AMirror, &QScrollBar::valueChanged, this, [source](int AValue) {
        if (source)
            source->setValue(AValue);
    });
}

void TFormatPainterLayer::Open()
{
    // Comes before the bars, whose positions are worked out relative to the layer's own.
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    TWirePageWorkScrollArea* area = FPageWorker ? FPageWorker->ScrollArea() : nullptr;
    MirrorBar(FHScrollBar, area ? area->horizontalScrollBar() : nullptr);
    MirrorBar(FVScrollBar, area ? area->verticalScrollBar() : nullptr);
    setCursor(Qt::CrossCursor);
    raise();
    show();
    setFocus(Qt::OtherFocusReason);
}

void TFormatPainterLayer::Close()
{
    // Must run before hide(): a child of a hidden widget is not visible, so both tests would fail.
    if (TWirePageWorkScrollArea* area = FPageWorker ? FPageWorker->ScrollArea() : nullptr) {
        if (FHScrollBar->isVisible())
            area->horizontalScrollBar()->setValue(FHScrollBar->value());
        if (FVScrollBar->isVisible())
            area->verticalScrollBar()->setValue(FVScrollBar->value());
    }
    FHScrollBar->disconnect(this);
    FVScrollBar->disconnect(this);
    // Closing in the middle of a drag gets no release handling, so the scope marks are removed
    // here or they would stay on the components.
    if (FIsSelecting && FPageWorker && FPageWorker->ActiveGroup())
        for (TWireComponent* c : FPageWorker->ActiveGroup()->Items()) {
            c->SetIsInMultiSelectScope(false);
            c->update();
        }
    FIsSelecting = false;
    if (OnClose)
        OnClose();
    unsetCursor();
    hide();
}

// The viewport in layer coordinates. It is empty without a visible scroll area, and then a press
// anywhere counts as outside and closes the layer.
QRect TFormatPainterLayer::CanvasRect() const
{
    TWirePageWorkScrollArea* area = FPageWorker ? FPageWorker->ScrollArea() : nullptr;
    if (!area || !area->isVisible())
        return QRect();
    QWidget* vp = area->viewport();
    return QRect(mapFromGlobal(vp->mapToGlobal(QPoint(0, 0))), vp->size());
}

// Callers must have checked the worker and its active group. Only the corner is mapped; the size
// is divided by the zoom, so a band of 200 x 100 at zoom 2 covers 100 x 50.
QRectF TFormatPainterLayer::GroupRect() const
{
    TWirePageWorkScrollArea* area = FPageWorker->ScrollArea();
    const QPoint origin = CanvasRect().topLeft();
    const QPointF scene = area->ViewToScene(FSelRect.topLeft() - QPointF(origin));
    const QPointF tl = FPageWorker->ActiveGroup()->mapFromScene(scene);
    const float z = FPageWorker->ScaleValue();
    return QRectF(tl, QSizeF(FSelRect.width() / z, FSelRect.height() / z));
}

void TFormatPainterLayer::UpdateScope(bool AAlt)
{
    const QRectF R = GroupRect();
    for (TWireComponent* c : FPageWorker->ActiveGroup()->Items()) {
        const bool in = TWireTopLayer::InScope(c, R, AAlt);
        // Repaints only the components whose mark changes, as this runs on every move of a drag.
        if (in != c->IsInMultiSelectScope()) {
            c->SetIsInMultiSelectScope(in);
            c->update();
        }
    }
}

void TFormatPainterLayer::mousePressEvent(QMouseEvent* AEvent)
{
    FMousePt = AEvent->position();
    if (!FPageWorker || !FPageWorker->ActiveGroup())
        return;
    const QRect canvas = CanvasRect();
    if (AEvent->button() != Qt::LeftButton || !canvas.contains(AEvent->position().toPoint())) {
        SetIsOpen(false);
        return;
    }
    TWireGroup* active = FPageWorker->ActiveGroup();
    // Read anew at each press; unless exactly one component is selected there is no source.
    FCurrentSourceCom = active->SelItems().size() == 1 ? active->SelItems().first() : nullptr;
    const QPointF scene = FPageWorker->ScrollArea()->ViewToScene(AEvent->position() - QPointF(canvas.topLeft()));
    // The hit test works in root group coordinates, unlike the band, which is compared in those of
    // the active group.
    const QPointF root = FPageWorker->RootGroup()->mapFromScene(scene);
    TWireComponent* hit = FPageWorker->GetTopMostCom(float(root.x()), float(root.y()), false, true, true);
    if (!hit || hit == FPageWorker->RootGroup()) {
        FSelAnchorPoint = AEvent->position();
        FSelRect = QRectF(FSelAnchorPoint, QSizeF(0, 0));
        FIsSelecting = true;
        update();
        return;
    }
    if (hit == FCurrentSourceCom)
        return;
    FPageWorker->CopyComStyle(FCurrentSourceCom, {hit}, false);
}

void TFormatPainterLayer::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (FIsSelecting && FPageWorker && FPageWorker->ActiveGroup()) {
        // Normalized so that dragging up or left works: from (100, 100) to (60, 80) gives a 40 x
        // 20 box at (60, 80).
        FSelRect = QRectF(FSelAnchorPoint, AEvent->position()).normalized();
        UpdateScope(AEvent->modifiers().testFlag(Qt::AltModifier));
        // Half a pixel inwards puts the one-pixel outline on pixel centres. It follows UpdateScope
        // so that the scope is judged by the full band.
        FSelRect.adjust(0.5, 0.5, -0.5, -0.5);
        update();
    }
    FMousePt = AEvent->position();
}

void TFormatPainterLayer::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (!FIsSelecting)
        return;
    FIsSelecting = false;
    if (FPageWorker && FPageWorker->ActiveGroup() && FCurrentSourceCom) {
        // Built again from the anchor, because the last move left the rectangle inset for drawing.
        FSelRect = QRectF(FSelAnchorPoint, AEvent->position()).normalized();
        const QRectF R = GroupRect();
        const bool alt = AEvent->modifiers().testFlag(Qt::AltModifier);
        QList<TWireComponent*> targets;
        for (TWireComponent* c : FPageWorker->ActiveGroup()->Items()) {
            // The source may lie inside the band and be marked like the rest, but it is not a
            // target of its own style.
            if (c != FCurrentSourceCom && TWireTopLayer::InScope(c, R, alt))
                targets << c;
            c->SetIsInMultiSelectScope(false);
            c->update();
        }
        FPageWorker->CopyComStyle(FCurrentSourceCom, targets, false);
    } else if (FPageWorker && FPageWorker->ActiveGroup()) {
        for (TWireComponent* c : FPageWorker->ActiveGroup()->Items()) {
            c->SetIsInMultiSelectScope(false);
            c->update();
        }
    }
    update();
}

void TFormatPainterLayer::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    // A second click is a click of its own: the painter paints again.
    mousePressEvent(AEvent);
}

void TFormatPainterLayer::wheelEvent(QWheelEvent* AEvent)
{
    TWirePageWorkScrollArea* area = FPageWorker ? FPageWorker->ScrollArea() : nullptr;
    // Accepted even without a scroll area, so the wheel does not go on to the parent widget.
    AEvent->accept();
    if (!area)
        return;
    // Falls back to the horizontal delta, since some platforms swap the axes while a modifier is
    // held.
    const int delta = AEvent->angleDelta().y() != 0 ? AEvent->angleDelta().y() : AEvent->angleDelta().x();
    if (AEvent->modifiers().testFlag(Qt::ShiftModifier)) {
        if (area->HasHoriScroll())
            FHScrollBar->setValue(FHScrollBar->value() - delta / 2);
    } else if (area->HasVertScroll()) {
        // One usual notch of 120 moves the bar by 60, from 200 to 140. Setting the mirror is
        // enough, as its valueChanged drives the real bar.
        FVScrollBar->setValue(FVScrollBar->value() - delta / 2);
    }
}

void TFormatPainterLayer::paintEvent(QPaintEvent*)
{
    if (!FIsSelecting)
        return;
    QPainter p(this);
    QColor fill = QColor::fromRgba(kBandColor);
    fill.setAlphaF(0.1f);
    p.fillRect(FSelRect, fill);
    p.setPen(QPen(QColor::fromRgba(kBandColor), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(FSelRect);
}
