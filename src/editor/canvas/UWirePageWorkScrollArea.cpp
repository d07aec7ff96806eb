#include "editor/canvas/UWirePageWorkScrollArea.h"

#include "Libs/KvComs/URootUI.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UCurvedLineAdjuster.h"
#include "editor/canvas/UWireRotateButton.h"
#include "editor/canvas/UScrollClipManager.h"
#include "components/model/UWireComponentEditor.h"

#include <QGraphicsScene>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "components/model/UWireComOverlay.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/canvas/UWireShellFrame.h"
#include "editor/canvas/UWireRepeaterHandles.h"

namespace {
class TBarStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric AMetric, const QStyleOption* AOption, const QWidget* AWidget) const override
    {
        if (AMetric == PM_ScrollBarExtent)
            return TWirePageWorkScrollArea::kBarExtent;
        return QProxyStyle::pixelMetric(AMetric, AOption, AWidget);
    }
};

int Px(double AValue) { return int(std::nearbyint(AValue)); }

// The shown marker of a long page's fixed bands under a scene point, or none.
TClipScrollControlPoint* ClipMarkerAt(QGraphicsScene* AScene, const QPointF& AScenePos)
{
    for (QGraphicsItem* item : AScene->items(AScenePos))
        if (auto* marker = dynamic_cast<TClipScrollControlPoint*>(item->toGraphicsObject()); marker && marker->isVisible())
            return marker;
    return nullptr;
}
} // namespace

TWirePageWorkScrollArea::TWirePageWorkScrollArea(QWidget* AParent)
    : QGraphicsView(AParent), FBarStyle(std::make_unique<TBarStyle>()), FScene(std::make_unique<QGraphicsScene>())
{
    setScene(FScene.get());
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setFrameShape(QFrame::NoFrame);
    setDragMode(QGraphicsView::NoDrag);
    horizontalScrollBar()->setStyle(FBarStyle.get());
    verticalScrollBar()->setStyle(FBarStyle.get());
    setStyle(FBarStyle.get());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    FScene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    // The index holds only the canvas's own few items (components are found through the page
    // content, which contains them), and some of those reach everywhere: the page content and
    // the overlay are filed in every cell. A tree as deep as Qt picks by itself made each page
    // load in the run re-file them over thousands of cells; a shallow one serves a few items.
    FScene->setBspTreeDepth(4);
    // Saving and restoring the whole painter around every item was a large part of showing
    // a page: components and the canvas's own items each leave the painter as they found it.
    setOptimizationFlag(QGraphicsView::DontSavePainterState);
    UpdateOwnBackground();
}

void TWirePageWorkScrollArea::UpdateOwnBackground()
{
    QWidget* vp = viewport();
    const QBrush& fill = vp->palette().brush(vp->backgroundRole());
    // A cached background is drawn into a picture of its own, not on the viewport.
    const bool own = vp->autoFillBackground() && !vp->testAttribute(Qt::WA_StyledBackground)
        && fill.style() == Qt::SolidPattern && fill.color().alpha() == 255 && cacheMode() == QGraphicsView::CacheNone;
    if (own == FOwnBackground)
        return;
    FOwnBackground = own;
    // Qt then leaves the viewport's background to its paint event.
    vp->setAttribute(Qt::WA_OpaquePaintEvent, own);
}

QRect TWirePageWorkScrollArea::PageCoveredPixels() const
{
    const TWireShellFrame* shell = FWorker ? FWorker->ShellFrame() : nullptr;
    // The scene draws the frame only when it is shown, whole (no ancestor clips it) and
    // at full opacity; an effect would draw it through a picture of its own.
    if (!shell || !shell->isVisible() || shell->isClipped() || shell->effectiveOpacity() != 1)
        return QRect();
    for (const QGraphicsItem* i = shell; i; i = i->parentItem())
        if (i->graphicsEffect())
            return QRect();
    const QRectF page = shell->OpaquePageRect();
    const QTransform toView = shell->deviceTransform(viewportTransform());
    if (page.isEmpty() || toView.type() > QTransform::TxScale)
        return QRect();
    // The pixels inside the page's edges, less one more on each side: an edge off the pixel
    // grid is blended, and no pixel along it is left out of the fill below.
    const QRectF r = toView.mapRect(page);
    return QRect(QPoint(int(std::ceil(r.left())) + 1, int(std::ceil(r.top())) + 1),
                 QPoint(int(std::floor(r.right())) - 2, int(std::floor(r.bottom())) - 2));
}

void TWirePageWorkScrollArea::drawBackground(QPainter* APainter, const QRectF& ARect)
{
    // Only the viewport's own painting: pictures of the scene never had its background.
    if (FOwnBackground && APainter->device() == viewport()) {
        const QRect all = viewport()->rect();
        const QRect page = PageCoveredPixels() & all;
        const QColor colour = viewport()->palette().color(viewport()->backgroundRole());
        APainter->save();
        APainter->resetTransform();
        APainter->setRenderHint(QPainter::Antialiasing, false);
        if (page.isEmpty()) {
            APainter->fillRect(all, colour);
        } else {
            // Above, below, then left and right of the page.
            APainter->fillRect(QRect(all.left(), all.top(), all.width(), page.top() - all.top()), colour);
            APainter->fillRect(QRect(QPoint(all.left(), page.bottom() + 1), all.bottomRight()), colour);
            APainter->fillRect(QRect(QPoint(all.left(), page.top()), QPoint(page.left() - 1, page.bottom())), colour);
            APainter->fillRect(QRect(QPoint(page.right() + 1, page.top()), QPoint(all.right(), page.bottom())), colour);
        }
        APainter->restore();
    }
    QGraphicsView::drawBackground(APainter, ARect);
}

TWirePageWorker* TWirePageWorkScrollArea::Worker() const { return FWorker; }

TWirePageWorkScrollArea::~TWirePageWorkScrollArea()
{
    // The worker asks the area while it goes: free it before the scene and the area.
    FHover.reset();
    delete FWorker.data();
    setScene(nullptr);
    FScene.reset();
}

void TWirePageWorkScrollArea::SetWorker(TWirePageWorker* AWorker)
{
    FWorker = AWorker;
    FHover = AWorker ? std::make_unique<TWireHoverRouter>(AWorker->GetRootGroup()) : nullptr;
    ReAlign();
    emit WorkerChanged(this);
}

float TWirePageWorkScrollArea::Zoom() const
{
    return FWorker ? FWorker->ScaleValue() : 1.0f;
}

bool TWirePageWorkScrollArea::HasHoriScroll() const
{
    return FWorker && FWorker->SmSize().width() * Zoom() > std::nearbyint(double(width()));
}

bool TWirePageWorkScrollArea::HasVertScroll() const
{
    return FWorker && FWorker->SmSize().height() * Zoom() > std::nearbyint(double(height()));
}

float TWirePageWorkScrollArea::ClientWidth() const
{
    return float(width() - (HasVertScroll() ? kBarExtent : 0));
}

float TWirePageWorkScrollArea::ClientHeight() const
{
    return float(height() - (HasHoriScroll() ? kBarExtent : 0));
}

QSizeF TWirePageWorkScrollArea::ContentSize() const
{
    const QSizeF w = FWorker ? FWorker->SmSize() : QSizeF();
    return QSizeF(std::max<double>(w.width(), width()), std::max<double>(w.height(), height()));
}

QSizeF TWirePageWorkScrollArea::ContentClientSizeWithoutBars() const
{
    return ContentSize() - QSizeF(HasVertScroll() ? kBarExtent : 0, HasHoriScroll() ? kBarExtent : 0);
}

QPointF TWirePageWorkScrollArea::PosValue() const
{
    const float z = Zoom();
    return QPointF(horizontalScrollBar()->value() / z, verticalScrollBar()->value() / z);
}

void TWirePageWorkScrollArea::SetPosValue(const QPointF& AValue)
{
    if (!FWorker)
        return;
    const float z = Zoom();
    const bool both = HasHoriScroll() && HasVertScroll();
    const double maxH = FWorker->SmSize().width() + (both ? kBarExtent / z : 0);
    const double maxV = FWorker->SmSize().height() + (both ? kBarExtent / z : 0);
    // A value beyond the maximum becomes 0, not the maximum.
    const double h = HasHoriScroll() && AValue.x() <= maxH ? AValue.x() : 0;
    const double v = HasVertScroll() && AValue.y() <= maxV ? AValue.y() : 0;
    FRealigning = true;
    horizontalScrollBar()->setValue(Px(h * z));
    verticalScrollBar()->setValue(Px(v * z));
    FRealigning = false;
    ReAlign();
}

void TWirePageWorkScrollArea::ReAlign(float AOffsetX, float AOffsetY)
{
    if (!FWorker)
        return;
    const float z = Zoom();
    const bool h = HasHoriScroll(), v = HasVertScroll();
    const int oldH = horizontalScrollBar()->value(), oldV = verticalScrollBar()->value();
    const double W = FWorker->SmSize().width() * z, H = FWorker->SmSize().height() * z;
    FRealigning = true;
    setHorizontalScrollBarPolicy(h && FIsShowScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v && FIsShowScrollBars ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    const double extra = h && v ? kBarExtent : 0;
    FScene->setSceneRect(QRectF(0, 0, std::max(1.0, W + extra), std::max(1.0, H + extra)));
    const int viewW = int(ClientWidth()), viewH = int(ClientHeight());
    horizontalScrollBar()->setRange(0, std::max(0, Px(W + extra) - viewW));
    verticalScrollBar()->setRange(0, std::max(0, Px(H + extra) - viewH));
    horizontalScrollBar()->setValue(h ? Px(oldH + AOffsetX) : 0);
    verticalScrollBar()->setValue(v ? Px(oldV + AOffsetY) : 0);
    FRealigning = false;
    if (FWorker->SelFrame())
        FWorker->SelFrame()->Visual()->SyncGeometry();
    viewport()->update();
}

void TWirePageWorkScrollArea::ScrollBy(float ADX, float ADY)
{
    const float z = Zoom();
    if (HasHoriScroll())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - Px(ADX * z));
    if (HasVertScroll())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - Px(ADY * z));
}

void TWirePageWorkScrollArea::ScrollTo(float AX, float AY)
{
    const float z = Zoom();
    if (HasHoriScroll())
        horizontalScrollBar()->setValue(Px(AX * z));
    if (HasVertScroll())
        verticalScrollBar()->setValue(Px(AY * z));
}

void TWirePageWorkScrollArea::SetComAvailableArea(const QRectF& AValue)
{
    FComAvailableArea = AValue;
    viewport()->update();
}

void TWirePageWorkScrollArea::SetIsShowScrollBars(bool AValue)
{
    FIsShowScrollBars = AValue;
    ReAlign();
}

void TWirePageWorkScrollArea::SetPreviewOffset(const QPoint& AOffset)
{
    if (AOffset == FPreviewOffset)
        return;
    FPreviewOffset = AOffset;
    setViewportMargins(AOffset.x(), AOffset.y(), 0, 0);
    ReAlign();
}

void TWirePageWorkScrollArea::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    viewport()->update();
}

QPointF TWirePageWorkScrollArea::SceneToView(const QPointF& AScenePos) const
{
    return viewportTransform().map(AScenePos);
}

QPointF TWirePageWorkScrollArea::ViewToScene(const QPointF& AViewPos) const
{
    return viewportTransform().inverted().map(AViewPos);
}

void TWirePageWorkScrollArea::scrollContentsBy(int ADX, int ADY)
{
    QGraphicsView::scrollContentsBy(ADX, ADY);
    if (!FWorker)
        return;
    emit Scrolled(this);
    FWorker->Scroll();
}

void TWirePageWorkScrollArea::resizeEvent(QResizeEvent* AEvent)
{
    QGraphicsView::resizeEvent(AEvent);
    if (FWorker && !FRealigning)
        ReAlign();
    emit Resized(this);
}

void TWirePageWorkScrollArea::drawForeground(QPainter* APainter, const QRectF&)
{
    if (FComAvailableArea.isEmpty() || FIsPreview)
        return;
    QRectF r(std::nearbyint(FComAvailableArea.left()), std::nearbyint(FComAvailableArea.top()),
             std::nearbyint(FComAvailableArea.width()), std::nearbyint(FComAvailableArea.height()));
    r.adjust(0, -2, 0, 2);
    r.adjust(0.5, 0.5, -0.5, -0.5);
    APainter->save();
    APainter->resetTransform();
    APainter->setPen(QPen(QColor::fromRgba(0x80FFFFFF), 1));
    APainter->setBrush(Qt::NoBrush);
    APainter->drawRect(r);
    APainter->restore();
}

// ---- the input router ----

void TWirePageWorkScrollArea::SetCapture(IWireInputReceiver* AReceiver, QObject* AGuard)
{
    FCaptured = AReceiver;
    FCaptureGuard = AGuard;
    FCapturedCom = nullptr;
}

void TWirePageWorkScrollArea::ReleaseCapture()
{
    FCaptured = nullptr;
    FCaptureGuard = nullptr;
    FCapturedCom = nullptr;
}

void TWirePageWorkScrollArea::PressComponent(TWireComponent* ACom, Qt::MouseButton AButton, TShiftState AShift,
                                             const QPointF& AScenePos)
{
    QPointer<TWireComponent> com(ACom);
    const QPointF local = ACom->mapFromScene(AScenePos);
    ACom->MouseDown(AButton, AShift, float(local.x()), float(local.y()));
    // A component that handed the press over (to the frame, the top layer) no longer holds it.
    if (!Captured() && com)
        FCapturedCom = com;
}

bool TWirePageWorkScrollArea::PressComponentEditor(Qt::MouseButton AButton, TShiftState AShift, const TInputPoint& APos)
{
    auto* editor = dynamic_cast<IWireInputReceiver*>(FWorker->CurrentComponentEditor());
    if (!editor)
        return false;
    SetCapture(editor, dynamic_cast<QObject*>(FWorker->CurrentComponentEditor()));
    editor->InputMouseDown(AButton, AShift, APos);
    return true;
}

void TWirePageWorkScrollArea::RouteMouseDown(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AViewPos)
{
    if (!FWorker)
        return;
    const TInputPoint pt{ViewToScene(AViewPos), AViewPos};
    ReleaseCapture();
    // In the preview, kinds that watch presses outside themselves (open pop-ups) see each
    // one first, in the page's scene coordinates.
    if (FWorker->IsPreview())
        if (TFormUIManager* ui = TRootUI::Manager())
            ui->ExecHookMouseDown(AButton, AShift, float(pt.Scene.x()), float(pt.Scene.y()));
    if (!FWorker)
        return;
    // An open in-place editor takes every press until it closes.
    if (PressComponentEditor(AButton, AShift, pt))
        return;
    if (FWorker->IsDragging()) {
        SetCapture(FWorker->Content(), FWorker->Content());
        FWorker->Content()->InputMouseDown(AButton, AShift, pt);
        return;
    }
    // The portrait/landscape button lies beside the page: its click is its own.
    if (TWireRotateButton* rotate = FWorker->RotateButton(); rotate && rotate->HitScene(pt.Scene)) {
        SetCapture(rotate, rotate);
        rotate->InputMouseDown(AButton, AShift, pt);
        return;
    }
    // The markers of a long page's fixed bands lie beside the page, over everything.
    if (!FWorker->IsPreview())
        if (TClipScrollControlPoint* marker = ClipMarkerAt(scene(), pt.Scene)) {
            SetCapture(marker, marker);
            marker->InputMouseDown(AButton, AShift, pt);
            return;
        }
    TWireSelectFrame* frame = FWorker->SelFrame();
    // The handles of a selected repeater lie around and over its frame.
    if (THander* handles = frame->RepeaterHandles();
        handles && !FWorker->IsPreview() && frame->Visible() && handles->HitTest(pt.Scene)) {
        SetCapture(handles, handles);
        handles->InputMouseDown(AButton, AShift, pt);
        return;
    }
    // The link drag bars lie beside the frame and over the page: a press on one starts a
    // link drag, which keeps the pointer until the release wherever it goes.
    if (TWireLinkDragButtonBar* bar = FWorker->LinkDragButtonbarAt(pt.Scene)) {
        SetCapture(bar, bar);
        bar->InputMouseDown(AButton, AShift, pt);
        return;
    }
    // A table's cell overlay lies over its table: presses on its bars and cells are its own.
    if (ITableEditor* editor = frame->TableEditor();
        editor && editor->IsShown() && !FWorker->IsPreview() && editor->HitTest(pt.Scene)) {
        SetCapture(editor, editor->AsObject());
        editor->InputMouseDown(AButton, AShift, pt);
        return;
    }
    // The handles of a selected line lie over everything; a press beside both them and the
    // line puts them away and goes to what lies under the pointer, not to the line's frame.
    if (TCurvedLineAdujster* adjuster = FWorker->CurveAdjuster();
        adjuster && adjuster->isVisible() && !FWorker->IsPreview()) {
        switch (adjuster->PressTargetAt(pt.Scene)) {
        case TCurvedLineAdujster::TPressTarget::Handle:
            SetCapture(adjuster, adjuster);
            adjuster->InputMouseDown(AButton, AShift, pt);
            return;
        case TCurvedLineAdujster::TPressTarget::Outside:
            adjuster->PressOutside(AButton, AShift, pt.Scene);
            if (TWireComponent* com = FWorker->GetRootGroup()->HitTestComponent(pt.Scene))
                PressComponent(com, AButton, AShift, pt.Scene);
            else
                FWorker->MouseDown(AButton, AShift, pt.Scene);
            return;
        case TCurvedLineAdujster::TPressTarget::Arrow:
            break;
        }
    }
    if (frame->Visible() && !FWorker->IsPreview()) {
        const QPointF local = FWorker->SceneToContent(pt.Scene) - frame->SmPosition();
        // The frame lies over the selected components: presses inside it and on its grips are its own.
        if (frame->PointInObjectLocal(local)) {
            SetCapture(frame, frame);
            frame->InputMouseDown(AButton, AShift, pt);
            return;
        }
    }
    if (TWireComponent* com = FWorker->GetRootGroup()->HitTestComponent(pt.Scene)) {
        PressComponent(com, AButton, AShift, pt.Scene);
        return;
    }
    FWorker->MouseDown(AButton, AShift, pt.Scene);
}

void TWirePageWorkScrollArea::RouteMouseMove(TShiftState AShift, const QPointF& AViewPos)
{
    if (!FWorker)
        return;
    const TInputPoint pt{ViewToScene(AViewPos), AViewPos};
    // In the preview, kinds that follow the pointer anywhere (scroll layers) see each move.
    if (FWorker->IsPreview())
        if (TFormUIManager* ui = TRootUI::Manager()) {
            ui->ExecHookMouseMove(AShift, float(pt.Scene.x()), float(pt.Scene.y()));
            if (!FWorker)
                return;
        }
    if (IWireInputReceiver* r = Captured()) {
        r->InputMouseMove(AShift, pt);
        return;
    }
    if (FCapturedCom) {
        const QPointF local = FCapturedCom->mapFromScene(pt.Scene);
        FCapturedCom->MouseMove(AShift, float(local.x()), float(local.y()));
        return;
    }
    TClipScrollControlPoint* marker = FWorker->IsPreview() ? nullptr : ClipMarkerAt(scene(), pt.Scene);
    if (auto* old = qobject_cast<TClipScrollControlPoint*>(FHoverMarker.data()); old && old != marker)
        old->SetHovered(false);
    if (marker)
        marker->SetHovered(true);
    FHoverMarker = marker;
    if (TWireRotateButton* rotate = FWorker->RotateButton())
        rotate->SetHot(rotate->HitScene(pt.Scene));
    FWorker->UpdateLinkDragButtonbarHover(pt.Scene);
    if (FHover && !FWorker->IsDragging())
        FHover->PointerMoved(pt.Scene);
    if (ITableEditor* editor = FWorker->SelFrame()->TableEditor(); editor && editor->IsShown() && !FWorker->IsPreview())
        editor->InputHover(pt);
    TWireSelectFrame* frame = FWorker->SelFrame();
    if (frame->Visible())
        frame->UpdateHotStates(FWorker->SceneToContent(pt.Scene) - frame->SmPosition());
    if (THander* handles = frame->RepeaterHandles(); handles && frame->Visible() && !FWorker->IsPreview()) {
        const Qt::CursorShape cursor = handles->PointerMoved(pt.Scene);
        if (handles->Gaper()->isVisible())
            viewport()->setCursor(cursor);
    }
    if (TCurvedLineAdujster* adjuster = FWorker->CurveAdjuster(); adjuster && adjuster->isVisible())
        adjuster->UpdateHotStates(pt.Scene);
    const TWirePlatform p = FWorker->GetPageDocumentPlatform();
    const bool sizable = p == TWirePlatform::WtMobile || p == TWirePlatform::WtPad || p == TWirePlatform::WtDesktop;
    if (FWorker->HasCurrentPage() && !FWorker->IsPreview() && sizable
        && FWorker->ActiveGroup() == FWorker->RootGroup() && AShift == TShiftState())
        FWorker->UpdateHotStates(FWorker->mapFromScene(pt.Scene));
}

void TWirePageWorkScrollArea::RouteMouseUp(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AViewPos)
{
    if (!FWorker)
        return;
    const TInputPoint pt{ViewToScene(AViewPos), AViewPos};
    if (IWireInputReceiver* r = Captured()) {
        ReleaseCapture();
        r->InputMouseUp(AButton, AShift, pt);
        return;
    }
    if (QPointer<TWireComponent> com = FCapturedCom) {
        ReleaseCapture();
        const QPointF local = com->mapFromScene(pt.Scene);
        com->MouseUp(AButton, AShift, float(local.x()), float(local.y()));
    }
    if (FWorker && FWorker->IsPreview())
        if (TFormUIManager* ui = TRootUI::Manager())
            ui->ExecHookMouseUp(AButton, AShift, float(pt.Scene.x()), float(pt.Scene.y()));
}

void TWirePageWorkScrollArea::RouteDoubleClick(Qt::MouseButton AButton, TShiftState AShift, const QPointF& AViewPos)
{
    if (!FWorker)
        return;
    const QPointF scene = ViewToScene(AViewPos);
    if (PressComponentEditor(AButton, AShift, {scene, AViewPos}))
        return;
    if (ITableEditor* editor = FWorker->SelFrame()->TableEditor();
        editor && editor->IsShown() && !FWorker->IsPreview() && editor->HitTest(scene)) {
        editor->InputDoubleClick({scene, AViewPos});
        return;
    }
    if (TWireComponent* com = FWorker->GetRootGroup()->HitTestComponent(scene)) {
        const QPointF local = com->mapFromScene(scene);
        QPointer<TWireComponent> guard(com);
        com->MouseDown(AButton, AShift | TShiftStateFlag::ssDouble, float(local.x()), float(local.y()));
        // On the selected component, the double click opens its text where it takes one.
        if (guard && AButton == Qt::LeftButton && FWorker)
            FWorker->SelComDblClick(com, scene);
        return;
    }
    FWorker->DblClick(scene);
}

void TWirePageWorkScrollArea::RouteWheel(int ADelta, bool AHorizontal, Qt::KeyboardModifiers AModifiers,
                                         std::optional<QPointF> AViewPos)
{
    if (!FWorker)
        return;
    const bool ctrl = AModifiers.testFlag(Qt::ControlModifier);
    // An edited container that scrolls its own content takes the wheel first.
    if (!ctrl && AViewPos && !FWorker->IsPreview()) {
        const QPointF scene = ViewToScene(*AViewPos);
        const bool shift = AModifiers.testFlag(Qt::ShiftModifier) || AHorizontal;
        for (TWireGroup* g = FWorker->ActiveGroup(); g; g = g->ParentGroup())
            if (auto* scroll = dynamic_cast<IEditWheelScroll*>(g))
                if (scroll->EditWheelScroll(scene, ADelta, shift))
                    return;
    }
    // In the preview a scroll layer under the pointer takes the wheel, and the page stays.
    if (!ctrl && FWorker->IsPreview())
        if (TFormUIManager* ui = TRootUI::Manager()) {
            if (AViewPos) {
                const QPointF scene = ViewToScene(*AViewPos);
                ui->ExecHookMouseMove(ShiftStateOf(AModifiers, Qt::NoButton), float(scene.x()), float(scene.y()));
            }
            TShiftState shift = ShiftStateOf(AModifiers, Qt::NoButton);
            if (AHorizontal)
                shift |= TShiftStateFlag::ssHorizontal;
            bool handled = false;
            // Only a hook that takes this turn keeps the page still.
            ui->StopMainMouseWheel = false;
            ui->ExecHookMouseWheel(shift, ADelta, handled);
            if (ui->StopMainMouseWheel || !FWorker)
                return;
        }
    if (IsWheelBlocked && IsWheelBlocked() && !ctrl)
        return;
    if (ctrl) {
        if (ADelta < 0)
            FWorker->ZoomOut();
        else
            FWorker->ZoomIn();
        return;
    }
    const float z = Zoom();
    if (AModifiers.testFlag(Qt::ShiftModifier) || AHorizontal) {
        if (HasHoriScroll())
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - Px(ADelta / 2.0 * z));
        return;
    }
    if (HasVertScroll())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - Px(ADelta / 2.0 * z));
}

void TWirePageWorkScrollArea::mousePressEvent(QMouseEvent* AEvent)
{
    RouteMouseDown(AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), AEvent->position());
}

void TWirePageWorkScrollArea::mouseMoveEvent(QMouseEvent* AEvent)
{
    RouteMouseMove(ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), AEvent->position());
}

void TWirePageWorkScrollArea::mouseReleaseEvent(QMouseEvent* AEvent)
{
    RouteMouseUp(AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons()), AEvent->position());
}

void TWirePageWorkScrollArea::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    RouteDoubleClick(AEvent->button(), ShiftStateOf(AEvent->modifiers(), AEvent->buttons(), true), AEvent->position());
}

bool TWirePageWorkScrollArea::viewportEvent(QEvent* AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (type == QEvent::PaletteChange || type == QEvent::StyleChange || type == QEvent::Polish)
        UpdateOwnBackground();
    if (type == QEvent::Leave && FWorker && !Captured())
        FWorker->UpdateLinkDragButtonbarHover(std::nullopt);
    return QGraphicsView::viewportEvent(AEvent);
}

void TWirePageWorkScrollArea::wheelEvent(QWheelEvent* AEvent)
{
    const QPoint d = AEvent->angleDelta();
    const bool horizontal = d.y() == 0 && d.x() != 0;
    RouteWheel(horizontal ? d.x() : d.y(), horizontal, AEvent->modifiers(), AEvent->position());
    AEvent->accept();
}

namespace {
ITableEditor* ShownTableEditor(TWirePageWorker* AWorker)
{
    if (!AWorker || AWorker->IsPreview())
        return nullptr;
    ITableEditor* editor = AWorker->SelFrame()->TableEditor();
    return editor && editor->IsShown() ? editor : nullptr;
}
} // namespace

bool TWirePageWorkScrollArea::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ShortcutOverride)
        if (ITableEditor* editor = ShownTableEditor(FWorker); editor && editor->WantsKey(static_cast<QKeyEvent*>(AEvent))) {
            AEvent->accept();
            return true;
        }
    return QGraphicsView::event(AEvent);
}

bool TWirePageWorkScrollArea::focusNextPrevChild(bool ANext)
{
    if (ShownTableEditor(FWorker))
        return false;
    return QGraphicsView::focusNextPrevChild(ANext);
}

void TWirePageWorkScrollArea::keyPressEvent(QKeyEvent* AEvent)
{
    if (ITableEditor* editor = ShownTableEditor(FWorker); editor && editor->KeyPress(AEvent))
        return;
    // Arrow and page keys belong to the window's move and size commands, not to scrolling.
    if (FWorker && FWorker->SelFrame()->Visible())
        FWorker->SelFrame()->KeyDown(AEvent->key(), ShiftStateOf(AEvent->modifiers(), Qt::NoButton));
    QWidget::keyPressEvent(AEvent);
}

#include "moc_UWirePageWorkScrollArea.cpp"
