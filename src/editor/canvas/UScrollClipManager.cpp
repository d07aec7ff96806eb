/*
 * Lets the user drag two markers beside a long page to fix a band at its top and bottom, and draws
 * the resulting areas during the drag. Mouse input reaches a control point, whose signals make the
 * overlay active or inactive; going inactive raises Changed, which the manager turns into
 * ClipAreaRectChanged with the old and new areas. In the other direction, ChangeLayout places the
 * markers from given values without raising Changed, so restoring a stored area is not reported as
 * an edit. The manager needs a page worker before its layout calls have an effect, and ignores
 * them during a preview.
 */
#include "editor/canvas/UScrollClipManager.h"

#include "Libs/KvComs/URootUI.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QFont>
#include <QFontDatabase>
#include <QGraphicsSimpleTextItem>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr double kClipHintFontSize = 14;
// Bands up to this height get no hint, as the text of 14 pixels would hardly fit.
constexpr double kClipMinHintHeight = 20;

QPainterPath ClipMarkerPath()
{
    // "M 0,5.5 7,0 20,0 20,11,7,11 Z": a 20 x 11 tag pointing left.
    QPainterPath p;
    p.moveTo(0, 5.5);
    p.lineTo(7, 0);
    p.lineTo(20, 0);
    p.lineTo(20, 11);
    p.lineTo(7, 11);
    p.closeSubpath();
    return p;
}

void DrawClipHint(QPainter& APainter, const QRectF& ARect, const QString& AText, const QColor& AColor)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(kClipHintFontSize));
    APainter.setFont(font);
    APainter.setPen(AColor);
    APainter.drawText(ARect, Qt::AlignCenter | Qt::TextSingleLine, AText);
}
} // namespace

// ---- TClipScrollControlPoint ----

TClipScrollControlPoint::TClipScrollControlPoint(TClipScrollWorker* AWorker, bool AIsTop)
    : QGraphicsObject(AWorker), FWorker(AWorker), FIsTop(AIsTop)
{
    // Qt delivers no mouse presses to this item; the InputMouse methods receive them instead.
    setAcceptedMouseButtons(Qt::NoButton);
    FText = new QGraphicsSimpleTextItem(this);
    QFont font = FText->font();
    font.setPixelSize(10);
    FText->setFont(font);
    // The label stands to the right of the marker, which is 20 wide, and is shown only during a
    // drag.
    FText->setPos(28, -2);
    FText->setBrush(QColor::fromRgba(FBorderColor));
    FText->setVisible(false);
}

void TClipScrollControlPoint::SetColor(TAlphaColor AValue)
{
    FColor = AValue;
    // A hovered or dragged marker keeps its present fill; the new colour appears when it returns
    // to the idle state.
    if (!FIsDrag && !FHovered)
        FFill = AValue;
    update();
}

void TClipScrollControlPoint::SetBorderColor(TAlphaColor AValue)
{
    FBorderColor = AValue;
    update();
}

void TClipScrollControlPoint::SetHovered(bool AValue)
{
    if (FHovered == AValue)
        return;
    FHovered = AValue;
    // A drag keeps its pressed colour even if the pointer leaves the marker. MouseUp then picks
    // the fill from FHovered.
    if (!FIsDrag)
        FFill = AValue ? FHoverColor : FColor;
    update();
}

QString TClipScrollControlPoint::LabelText() const
{
    const QRectF A = FWorker->SourceRect();
    const TWirePageWorkerContent* source = FWorker->SourceControl();
    const double sourceWidth = source ? source->PageRect().width() : A.width();
    // Converts the marker's value to the page's own units when the overlay's width differs from
    // the page's. With a page width of 750 and an overlay of 375, the ratio is 2 and a value of
    // 100 reads 200. The cast drops the fraction, and a zero width falls back to a ratio of 1.
    const double ratio = A.width() > 0 ? sourceWidth / A.width() : 1;
    return QString::number(int(Value() * ratio));
}

bool TClipScrollControlPoint::IsLabelVisible() const
{
    return FText->isVisible();
}

void TClipScrollControlPoint::UpdateLabel()
{
    FText->setText(LabelText());
}

void TClipScrollControlPoint::MouseDown(const QPointF& ALocal)
{
    FFill = FDownColor;
    FIsDrag = true;
    // The grab point stays in marker coordinates, so the marker does not jump under the pointer
    // when the drag starts.
    FOldPoint = ALocal;
    UpdateLabel();
    FText->setVisible(true);
    update();
    emit Pressed(this);
}

void TClipScrollControlPoint::MouseMove(const QPointF& ALocal)
{
    // The drag limits below need the screen height, which comes from this size. The test precedes
    // the drag test, so a missing size raises an error for any move; InputMouseMove catches and
    // logs it.
    if (FWorker->ProjectDefaultSize().isEmpty())
        RaiseError(QStringLiteral("ProjectDefaultSize missed."));
    if (!FIsDrag)
        return;
    const QRectF A = FWorker->SourceRect();
    // The scroll reach: the fixed bands together never exceed one screen.
    const double d = A.height() - FWorker->ScreenHeight();
    const double h = kHeight;
    // ALocal is relative to the marker's current position, so the distance from the grab point is
    // added to y. Grabbed at 4 with y at 100, a pointer 30 lower gives 34 - 4 + 100 = 130; after
    // the move the local point is 4 again and y stays at 130.
    double y = ALocal.y() - FOldPoint.y() + this->y();
    if (FIsTop) {
        const double bottomY = FWorker->BottomCtrlPoint()->y();
        // For a page of 2000 and a screen of 800, d is 1200. With the bottom marker at 1900 the
        // top one stops at 700, and the bands of 700 and 100 fill the screen exactly. The outer
        // bound is applied last, so the end of the page wins if the two limits conflict.
        y = std::max(std::min(y, bottomY - d), -h / 2);
    } else {
        const double topY = FWorker->TopCtrlPoint()->y();
        y = std::min(std::max(y, topY + d), FWorker->boundingRect().height() - h / 2);
    }
    // The marker moves before the label is updated, so that the text shows the limited position
    // rather than the pointer's.
    setY(y);
    UpdateLabel();
    emit Dragged(this);
}

void TClipScrollControlPoint::MouseUp()
{
    FIsDrag = false;
    FFill = FHovered ? FHoverColor : FColor;
    FText->setVisible(false);
    update();
    // Emitted last, when the drag flag is already cleared, since the overlay reports the new clip
    // area from this signal.
    emit Released(this);
}

void TClipScrollControlPoint::InputMouseDown(Qt::MouseButton AButton, TShiftState, const TInputPoint& APos)
{
    if (AButton != Qt::LeftButton)
        return;
    MouseDown(mapFromScene(APos.Scene));
}

void TClipScrollControlPoint::InputMouseMove(TShiftState, const TInputPoint& APos)
{
    try {
        MouseMove(mapFromScene(APos.Scene));
    } catch (const std::exception& e) {
        // Nothing moves; the drag goes on until the release.
        TLogger::GetInstance()->Error(QStringLiteral("TClipScrollControlPoint.MouseMove: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TClipScrollControlPoint::InputMouseUp(Qt::MouseButton, TShiftState, const TInputPoint&)
{
    // Only a drag begun by MouseDown is ended here, so a stray release does not report a change.
    // Any button's release ends it.
    if (FIsDrag)
        MouseUp();
}

void TClipScrollControlPoint::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, true);
    APainter->setBrush(QColor::fromRgba(FFill));
    APainter->setPen(QPen(QColor::fromRgba(FBorderColor), 1));
    APainter->drawPath(ClipMarkerPath());
    APainter->restore();
}

// ---- TClipScrollWorker ----

TClipScrollWorker::TClipScrollWorker(QGraphicsItem* AParent) : QGraphicsObject(AParent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    // Over the page content, under nothing the page worker shows above it.
    setZValue(50);
    FTopCtrlPoint = new TClipScrollControlPoint(this, true);
    FBottomCtrlPoint = new TClipScrollControlPoint(this, false);
    for (TClipScrollControlPoint* p : {FTopCtrlPoint, FBottomCtrlPoint}) {
        connect(p, &TClipScrollControlPoint::Pressed, this, [this] {
            // Being active is what makes paint draw the areas, so they are visible only while a
            // marker is held. The markers are child items and are drawn regardless.
            SetActived(true);
            emit MarkerPressed(this);
            update();
        });
        connect(p, &TClipScrollControlPoint::Released, this, [this] {
            // This raises Changed, so the new clip area is reported before MarkerReleased goes
            // out.
            SetActived(false);
            emit MarkerReleased(this);
            update();
        });
        connect(p, &TClipScrollControlPoint::Dragged, this, [this] { update(); });
    }
}

void TClipScrollWorker::SetSourceControl(TWirePageWorkerContent* AValue)
{
    FSourceControl = AValue;
    ResetLayout(true);
    setVisible(true);
}

QRectF TClipScrollWorker::SourceRect() const
{
    if (!FSourceControl)
        return QRectF();
    QRectF a = FSourceControl->PageRect();
    // The offsets shift and resize the page's rectangle in the coordinates of the source control;
    // the size offset leaves the top left corner where the translation put it.
    a.translate(FPosOffset);
    a.setSize(a.size() + FSizeOffset);
    return a;
}

double TClipScrollWorker::ScreenHeight() const
{
    // With a default size of 375 x 812, a page 375 wide has a screen height of 812, and one 812
    // wide has 375. Any other width also yields 375. Rounding keeps a small fraction in the width
    // from changing the result.
    const QRectF A = SourceRect();
    // A page as wide as the default height lies on its side: its screen is the default width.
    return std::nearbyint(A.width()) != FProjectDefaultSize.width() ? FProjectDefaultSize.width()
                                                                    : FProjectDefaultSize.height();
}

QRectF TClipScrollWorker::ClipAreaRect() const
{
    // Whole numbers are reported even when a drag ends between them: markers at 99.6 and 1900.2
    // give 100 and 1900. The room for the markers is taken off, leaving the page's width.
    const double top = std::nearbyint(FTopCtrlPoint->Value());
    const double bottom = std::nearbyint(FBottomCtrlPoint->Value());
    return QRectF(QPointF(0, top), QPointF(FSize.width() - kMarkerRoom, bottom));
}

void TClipScrollWorker::SetClipAreaRect(const QRectF& AValue)
{
    // A null area means no bands, so the markers go to the two ends of the page.
    if (AValue.isNull()) {
        FTopCtrlPoint->SetValue(0);
        FBottomCtrlPoint->SetValue(float(FSize.height()));
    } else {
        FTopCtrlPoint->SetValue(float(AValue.top()));
        FBottomCtrlPoint->SetValue(float(AValue.bottom()));
    }
    UpdateMarkersVisible();
    update();
}

QRectF TClipScrollWorker::ViewportRect() const
{
    const QRectF A = SourceRect();
    const double T = FTopCtrlPoint->Value(), B = FBottomCtrlPoint->Value();
    // The part of the scrolling area that one screen shows between the bands. For a page of 2000,
    // a screen of 800 and markers at 100 and 1900, the height is 800 - 100 - 100 = 600. The result
    // is null when the bands leave no room, or when this height reaches that of the clip area and
    // nothing is left to scroll.
    const QRectF V(0, T, A.width(), ScreenHeight() - T - (A.height() - B));
    if (V.width() <= 0 || V.height() <= 0 || V.height() >= ClipAreaRect().height())
        return QRectF();
    return V;
}

void TClipScrollWorker::ResetLayout(bool AIsInitCtrlPointValue)
{
    if (AIsInitCtrlPointValue)
        ChangeLayout(true, 0, float(FSize.height()));
    else
        ChangeLayout(false, 0, 0);
}

void TClipScrollWorker::ChangeLayout(bool AChangeValue, float ATopPointValue, float ABottomPointValue)
{
    if (!FSourceControl)
        return;
    const QRectF A = SourceRect();
    QGraphicsItem* parent = parentItem();
    // The source control and the overlay may have different parents, so the position goes through
    // scene coordinates.
    const QPointF at = FSourceControl->mapToScene(A.topLeft());
    // Qt must hear of the change before FSize alters the item's extent, or the old area may not be
    // repainted.
    prepareGeometryChange();
    setPos(parent ? parent->mapFromScene(at) : at);
    FSize = QSizeF(A.width() + kMarkerRoom, A.height());
    FTopCtrlPoint->setX(A.width());
    FBottomCtrlPoint->setX(A.width());
    if (AChangeValue) {
        FTopCtrlPoint->SetValue(ATopPointValue);
        // Two zeros stand for a page without bands, so the bottom marker goes to the page's end:
        // on a page of 2000 they give 0 and 2000.
        FBottomCtrlPoint->SetValue(ATopPointValue == 0 && ABottomPointValue == 0 ? float(A.height()) : ABottomPointValue);
    }
    setVisible(true);
    // Comes after the new values because the test reads the clip area they define.
    UpdateMarkersVisible();
    update();
}

void TClipScrollWorker::UpdateMarkersVisible()
{
    // Only a page longer than one screen has anything to fix.
    const bool shown = FIsCtrlPointVisible && !ClipAreaRect().isEmpty() && SourceRect().height() > ScreenHeight();
    FTopCtrlPoint->setVisible(shown);
    FBottomCtrlPoint->setVisible(shown);
}

void TClipScrollWorker::SetActived(bool AValue)
{
    FActived = AValue;
    // Raised on each call with false, even if the overlay was inactive already, so Reset also
    // causes a report.
    if (!AValue)
        emit Changed(this);
    update();
}

void TClipScrollWorker::SetIsAreaVisible(bool AValue)
{
    FIsAreaVisible = AValue;
    update();
}

void TClipScrollWorker::SetIsShowClipAreaOnly(bool AValue)
{
    FIsShowClipAreaOnly = AValue;
    update();
}

void TClipScrollWorker::SetIsCtrlPointVisible(bool AValue)
{
    FIsCtrlPointVisible = AValue;
    UpdateMarkersVisible();
}

void TClipScrollWorker::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!FActived)
        return;
    QPainter& p = *APainter;
    p.save();
    const QRectF C = ClipAreaRect();
    const double W = FSize.width() - kMarkerRoom;
    if (FIsAreaVisible)
        p.fillRect(QRectF(QPointF(C.left(), std::nearbyint(C.top())), QPointF(C.right(), std::nearbyint(C.bottom())))
                       .adjusted(0.5, 0.5, -0.5, -0.5),
                   QColor::fromRgba(FClipAreaColor));
    // Drawn over the clip area's fill, so the part visible on one screen stands out from the rest
    // of the scrolling content.
    const QRectF V = ViewportRect();
    if (!V.isEmpty()) {
        if (FIsAreaVisible && !FIsShowClipAreaOnly)
            p.fillRect(V, QColor::fromRgba(FScrollViewAreaColor));
        p.setPen(QPen(QColor::fromRgba(FClipLineColor), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(V);
        if (V.height() > kClipMinHintHeight)
            DrawClipHint(p, V, MessageTexts[msgClipRectScrollViewAreaHint], Qt::black);
    }
    // The line marks the upper edge of the bottom band and is left out when that band is empty.
    // Both sides are rounded so that a fraction does not produce a line at the page's end.
    if (std::nearbyint(C.bottom()) < std::nearbyint(FSize.height())) {
        p.setPen(QPen(QColor::fromRgba(FClipLineColor), 1));
        p.drawLine(QPointF(0, C.bottom()), QPointF(W, C.bottom()));
    }
    // Without a top band this rectangle has no height, so neither a fill nor a hint appears.
    const QRectF top(QPointF(C.left(), 0), QPointF(C.right(), C.top()));
    if (FIsAreaVisible)
        p.fillRect(top, QColor::fromRgba(FFixViewAreaColor));
    if (top.height() > kClipMinHintHeight)
        DrawClipHint(p, top, MessageTexts[msgClipRectFixTopHint], Qt::white);
    const QRectF bottom(QPointF(C.left(), C.bottom()), QPointF(C.right(), FSize.height()));
    if (FIsAreaVisible)
        p.fillRect(bottom, QColor::fromRgba(FFixViewAreaColor));
    if (bottom.height() > kClipMinHintHeight)
        DrawClipHint(p, bottom, MessageTexts[msgClipRectFixBottomHint], Qt::white);
    p.restore();
}

// ---- TScrollClipManager ----

TScrollClipManager::TScrollClipManager(QObject* AOwner) : QObject(AOwner) {}

TScrollClipManager::~TScrollClipManager()
{
    Unbind();
}

void TScrollClipManager::Unbind()
{
    // The overlay's own signals are not disconnected here; only the worker's ClipAreaChanged is.
    if (FPageWorker)
        disconnect(FPageWorker, &TWirePageWorker::ClipAreaChanged, this, nullptr);
}

void TScrollClipManager::SetPageWorker(TWirePageWorker* AValue)
{
    Unbind();
    FPageWorker = AValue;
    if (!AValue)
        return;
    // One overlay per worker: it goes with the worker's items.
    auto* worker = new TClipScrollWorker(AValue);
    FClipScrollWorker = worker;
    worker->SetIsAreaVisible(true);
    connect(worker, &TClipScrollWorker::MarkerPressed, this, [this] {
        emit MarkerPressed(this);
        if (FPageWorker && FPageWorker->ShellFrame())
            FPageWorker->ShellFrame()->stackBefore(FPageWorker->Content());
    });
    connect(worker, &TClipScrollWorker::MarkerReleased, this, [this] {
        if (FPageWorker && FPageWorker->ShellFrame())
            FPageWorker->ShellFrame()->stackBefore(FPageWorker->Content());
    });
    // Undo and redo of a clip change bring the markers to the stored clip area.
    connect(AValue, &TWirePageWorker::ClipAreaChanged, this, [this] {
        // A worker being destroyed may still signal, and in preview the markers are placed again
        // when it ends, so both cases are skipped.
        if (!FPageWorker || FIsPreview || !FClipScrollWorker
            || FPageWorker->WorkerStatus() == TPageWorkerStatus::WsDestroy)
            return;
        if (Pages::TWirePageDocument* doc = FPageWorker->CurrentPage() ? FPageWorker->CurrentPage()->PageDocument() : nullptr) {
            const QRectF clip = doc->ClipArea();
            ChangeLayout(float(clip.top()), float(clip.bottom()));
            // Makes the restored area the starting point, so the next drag reports it as the old
            // value.
            FOldClipAreaRectValue = ClipAreaRect();
        }
    });
    Reset();
    // Heard from here on: the first reset reports no change.
    connect(worker, &TClipScrollWorker::Changed, this, &TScrollClipManager::ReportChange);
}

void TScrollClipManager::Reset()
{
    if (FIsPreview || !FClipScrollWorker || !FPageWorker)
        return;
    TClipScrollWorker* w = FClipScrollWorker;
    w->setVisible(true);
    w->SetActived(false);
    // Puts the shell frame behind the page content; in Qt, stackBefore places an item beneath its
    // sibling.
    if (FPageWorker->ShellFrame())
        FPageWorker->ShellFrame()->stackBefore(FPageWorker->Content());
    // Must precede SetSourceControl, whose layout compares the page with the screen height derived
    // from this size.
    w->SetProjectDefaultSize(FPageWorker->ProjectParams().FDefaultPageSize);
    w->SetSourceControl(FPageWorker->Content());
    // The layout above was asked for the height known before it measured the page. FSize is
    // current now, so the null area moves the bottom marker to the actual end.
    w->SetClipAreaRect(QRectF());
}

void TScrollClipManager::ChangeLayout(float ATopPointValue, float ABottomPointValue)
{
    if (FIsPreview || !FClipScrollWorker)
        return;
    FClipScrollWorker->ChangeLayout(true, ATopPointValue, ABottomPointValue);
}

float TScrollClipManager::TopValue() const
{
    return FClipScrollWorker ? FClipScrollWorker->TopCtrlPoint()->Value() : 0;
}

float TScrollClipManager::BottomValue() const
{
    return FClipScrollWorker ? FClipScrollWorker->BottomCtrlPoint()->Value() : 0;
}

QRectF TScrollClipManager::ClipAreaRect() const
{
    // Visibility is tested relative to the overlay, so hiding the whole overlay for a preview does
    // not by itself make the area null.
    if (!FClipScrollWorker || !FClipScrollWorker->TopCtrlPoint()->isVisibleTo(FClipScrollWorker))
        return QRectF();
    return FClipScrollWorker->ClipAreaRect();
}

bool TScrollClipManager::IsCtrlPointVisible() const
{
    return FClipScrollWorker && FClipScrollWorker->IsCtrlPointVisible();
}

void TScrollClipManager::SetIsCtrlPointVisible(bool AValue)
{
    if (FIsPreview || !FClipScrollWorker)
        return;
    FClipScrollWorker->SetIsCtrlPointVisible(AValue);
}

void TScrollClipManager::SetIsPreview(bool AValue)
{
    // Stored even without an overlay. While it is true, Reset, ChangeLayout and
    // SetIsCtrlPointVisible return without effect.
    FIsPreview = AValue;
    if (FClipScrollWorker)
        FClipScrollWorker->setVisible(!AValue);
}

void TScrollClipManager::ReportChange()
{
    const QRectF now = ClipAreaRect();
    const QRectF old = FOldClipAreaRectValue;
    // Updated before the signal, so a report raised by a listener starts from the current area.
    // The signal goes out even if both areas are equal; listeners compare for themselves.
    FOldClipAreaRectValue = now;
    emit ClipAreaRectChanged(this, old, now);
}

#include "moc_UScrollClipManager.cpp"
