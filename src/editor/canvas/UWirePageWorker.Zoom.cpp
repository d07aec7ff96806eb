// Zoom, page size, orientation, the area where components may lie, and the page resize
// zones.
#include "editor/canvas/UWirePageWorker.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "editor/canvas/UCurvedLineAdjuster.h"
#include "components/model/UWireComponentEditor.h"

#include <QScrollBar>
#include <cmath>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/Tavren.Error.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/canvas/UWireRotateButton.h"
#include "PCommon/Language/UMessageID.h"

namespace {
// Under the default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
double RoundZoom(double v) { return std::nearbyint(v); }
} // namespace

// Turns "125%" into 1.25. Only whole numbers are read: "12.5%" or a word falls back to ACurrent,
// so such a step leaves the zoom unchanged.
float TWirePageWorker::StepValue(const QString& AText, float ACurrent)
{
    QString t = AText.trimmed();
    t.remove(QLatin1Char('%'));
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? float(n) / 100.0f : ACurrent;
}

void TWirePageWorker::ZoomIn()
{
    if (FScaleList.isEmpty())
        return;
    for (const QString& s : FScaleList) {
        const float v = StepValue(s, FScaleValue);
        // Takes the first step above the current zoom, which relies on the list being in ascending
        // order. With 50, 100 and 150% a zoom of 1.0 goes to 1.5. Steps that are not numbers equal
        // the current zoom and are passed over.
        if (v > FScaleValue) {
            SetScaleValue(v);
            return;
        }
    }
    SetScaleValue(StepValue(FScaleList.last(), FScaleValue));
}

void TWirePageWorker::ZoomOut()
{
    if (FScaleList.isEmpty())
        return;
    for (int i = 0; i < FScaleList.size(); ++i) {
        // Finds the first step not below the current zoom and takes the one before it. With 50,
        // 100 and 150%, a zoom of 1.25 stops at 150% and goes to 1.0. At the first step the zoom
        // stays there.
        if (StepValue(FScaleList[i], FScaleValue) >= FScaleValue) {
            SetScaleValue(StepValue(FScaleList[i == 0 ? 0 : i - 1], FScaleValue));
            return;
        }
    }
    SetScaleValue(StepValue(FScaleList.first(), FScaleValue));
}

// Limits the zoom, works out how far the view must shift, scales the worker and then refreshes
// what depends on the zoom. The shift needs both the old and the new scale, so everything measured
// at the old one is read before setScale.
void TWirePageWorker::SetScaleValue(float AValue)
{
    // Cuts the last character without looking at it, so the limits must end in "%": "400%" gives
    // 4.0. Decimals are accepted here, and an unreadable text counts as 0.
    const auto bound = [](const QString& s) {
        bool ok = false;
        const double n = s.left(s.size() - 1).toDouble(&ok);
        return float((ok ? n : 0) / 100.0);
    };
    float v = AValue;
    if (!FZoomRangeList.isEmpty()) {
        v = std::max(v, bound(FZoomRangeList.first()));
        v = std::min(v, bound(FZoomRangeList.last()));
    }
    const float o = float(scale());
    EndDragBackdrop();
    FScaleValue = v;
    // C: the centre of the visible part, in worker units.
    const QPointF viewCentre(FScrollArea->ClientWidth() / 2.0, FScrollArea->ClientHeight() / 2.0);
    // Depends on the worker's present transform, so it must come before setScale.
    const QPointF C = mapFromScene(FScrollArea->ViewToScene(viewCentre));
    double dx, dy;
    if (FActiveGroup && !FActiveGroup->SelItems().isEmpty()) {
        // The selection is brought into the worker's coordinates, the same ones C is in, so the
        // two can be subtracted.
        const QRectF sel = FActiveGroup->mapRectToItem(this, FActiveGroup->GetSelComsRect());
        const QPointF S = sel.topLeft();
        // The half size counts at the new zoom: with the old one the centre would land
        // (v - o) * w / 2 pixels off.
        dx = (v - o) * S.x() - (C.x() - S.x()) * o + v * sel.width() / 2;
        dy = (v - o) * S.y() - (C.y() - S.y()) * o + v * sel.height() / 2;
    } else {
        // Without a selection the point in the middle of the view stays there: going from 1 to 1.5
        // with C = 400 shifts by 200.
        dx = (v - o) * C.x();
        dy = (v - o) * C.y();
    }
    setScale(v);
    FScrollArea->ReAlign(float(dx), float(dy));
    FShellFrame->SetZoom(v);
    FSelFrame->Visual()->SyncGeometry();
    // The handles keep their screen size: their extent in page units changed.
    FCurveAdjuster->ZoomChanged();
    ShowLinkDragButtonbars();
    PlaceAssistToolbar();
    if (IComponentEditor* editor = CurrentComponentEditor())
        editor->AdjustEditorSize();
    // The mask covers the visible part of the scene, which the zoom has just changed.
    if (FEditGroupMaskLayer->isVisible())
        RefreshEditGroupMaskLayer();
    // Emitted even if the limits left the zoom as it was, so listeners may get the same value
    // twice.
    emit ZoomChanged(this, o, v);
}

QSizeF TWirePageWorker::GetContentSize() const
{
    return FContent->Size();
}

// Sets the page size, and from it the sizes of the root group, the content and the shell. A size
// of 0 x 0 asks for the shell's own content size.
void TWirePageWorker::SetContentSize(const QSizeF& AValue, bool AIsLoading)
{
    // One zero side alone is an error: 0 x 500 throws before anything has been changed.
    if ((AValue.width() == 0) != (AValue.height() == 0))
        throw Exception(QStringLiteral("Invalid page size."));
    // Resets the flag on every way out, including an exception from the calls below.
    struct TFlag {
        bool& F;
        TFlag(bool& f) : F(f) { F = true; }
        ~TFlag() { F = false; }
    } flag(FIsCanChangeContentSize);
    // Has to be read before the content is resized, because DoAdjustSize reports it as the old
    // size.
    const QSizeF old = GetContentSize();
    const TBounds& pad = FShellFrame->FramePadding();
    QRectF R(0, 0, AValue.width(), AValue.height());
    QSizeF S;
    Pages::TWirePageDocument* doc = FCurrentPage ? FCurrentPage->PageDocument() : nullptr;
    if (AValue.width() == 0 && AValue.height() == 0) {
        S = FShellFrame->ShellSize();
        R = QRectF(QPointF(0, 0), FShellFrame->ContentSize());
    } else {
        QSizeF base = AValue;
        // On loading, the shell is sized from the page's stored size, while the content takes
        // AValue. SetScreenOrientation therefore stores the turned size first.
        if (AIsLoading && doc && !doc->PageSize().isEmpty())
            base = QSizeF(doc->PageSize());
        // Right and Bottom cover the padding of both sides together, as the content starts at Left
        // and Top inside this size. With Left 20 and Right 40, a page 300 wide gets a shell 340
        // wide, with 20 on each side.
        S = base + QSizeF(pad.Right, pad.Bottom);
    }
    FRootGroup->SetPoisition(0, 0);
    FRootGroup->SetSize(R.size());
    FContent->setPos(RoundZoom(pad.Left) + R.left(), RoundZoom(pad.Top) + R.top());
    FContent->SetWidth(float(R.width()));
    FContent->SetHeight(float(R.height()));
    DoAdjustSize(S, old);
}

// The signal is emitted even when nothing is stored, that is without a page or while one is being
// cleared.
void TWirePageWorker::ContentSizeChanged(const QSizeF& AOld, const QSizeF& ANew)
{
    // The page keeps the size it was given (by its edge, by growing content): a reload
    // starts from the stored size.
    if (FCurrentPage && FCurrentPage->PageDocument() && FWorkerStatus != TPageWorkerStatus::WsClearingPage)
        FCurrentPage->PageDocument()->SetPageSize(QSize(RoundHalfUp(ANew.width()), RoundHalfUp(ANew.height())));
    emit ContentResized(this, float(AOld.width()), float(AOld.height()), float(ANew.width()), float(ANew.height()));
}

// Applies a new shell size to the worker, the frame and the project parameters, then tells the
// editor, the listeners and the page. AOldContentSize must have been read by the caller, since the
// content may already have its new size.
void TWirePageWorker::DoAdjustSize(const QSizeF& AShellSize, const QSizeF& AOldContentSize)
{
    const QSizeF shell(RoundZoom(AShellSize.width()), RoundZoom(AShellSize.height()));
    SmSetSize(shell);
    // The worker is the shell: both keep one size.
    FShellFrame->RefreshSize(shell);
    FProjectParams.PageShellSize = shell;
    // A visible sizer is in use by a resize and keeps its own size.
    if (FPageWorkerSizer && !FPageWorkerSizer->isVisible())
        FPageWorkerSizer->SmSetSize(shell);
    emit ContentResizing(this);
    const QSizeF now = GetContentSize();
    if (IComponentEditor* editor = CurrentComponentEditor())
        editor->AdjustEditorSize();
    // Sizes that arise during auto scrolling or in preview are not stored in the page.
    if (!FIsAutoScrolling && !FIsPreview)
        ContentSizeChanged(AOldContentSize, now);
    ContentChanged(this, TPageContentChangedType::CcContentPropChanged);
    SetRotateButtonVisible();
    if (FScrollArea)
        FScrollArea->ReAlign();
}

void TWirePageWorker::SetRotateButtonEnabled(bool AValue)
{
    if (FRotateButton)
        FRotateButton->setEnabled(AValue);
}

// In landscape the button stands 10 units to the right of the page; in portrait it stands 10 units
// above it, with its right edge on the page's right edge. The hint names the orientation a click
// would lead to, not the present one.
void TWirePageWorker::SetRotateButtonVisible()
{
    if (!FRotateButton)
        return;
    FRotateButton->setVisible(FCurrentPage && !FIsPreview);
    FRotateButton->setZValue(1000);
    const TBounds& pad = FShellFrame->FramePadding();
    const double w = FSize.width(), size = TWireRotateButton::kSize;
    if (GetScreenOrientation() == TWireScreenOrientation::WoLandscape) {
        FRotateButton->setPos(RoundZoom(w - pad.Width() + 10), RoundZoom(pad.Top));
        FRotateButton->setToolTip(MessageTexts[msgScreenChangeToPortrait]);
    } else {
        FRotateButton->setPos(RoundZoom(w - size - pad.Width()), RoundZoom(pad.Top - size - 10));
        FRotateButton->setToolTip(MessageTexts[msgScreenChangeToLandscape]);
    }
}

// Picks the size in a fixed order: the page's stored size, then the project's default on mobile
// and web, else the shell's own through 0 x 0. A current page is required.
void TWirePageWorker::ApplyContentSizeFromPage()
{
    Pages::TWirePageDocument* doc = FCurrentPage->PageDocument();
    const QSize P = doc->PageSize();
    const TBounds& pad = FShellFrame->FramePadding();
    const QSizeF def(FProjectParams.FDefaultPageSize);
    if (!P.isEmpty()) {
        const QSizeF base = FIsPreview ? def : QSizeF(P);
        FShellFrame->RefreshSize(base + QSizeF(pad.Right, pad.Bottom));
        SetContentSize(QSizeF(P), true);
    } else if (IsMobilePlatform(FProjectParams.WirePlatform)) {
        // A missing default falls back to the shell's own content size.
        if (def.isEmpty())
            SetContentSize(QSizeF(0, 0), false);
        else
            SetContentSize(def, true);
    } else if (FProjectParams.WirePlatform == TWirePlatform::WtWeb) {
        FShellFrame->RefreshSize(def);
        SetContentSize(def, true);
    } else {
        SetContentSize(QSizeF(0, 0), false);
    }
}

// The way back from SetContentSize: it starts from a shell size and subtracts the padding to get
// the page. The height loses any fraction.
void TWirePageWorker::RefreshSize(const QSizeF& ASize)
{
    FShellFrame->RefreshSize(ASize);
    const TBounds& pad = FShellFrame->FramePadding();
    QSizeF page(ASize.width() - pad.Right, std::trunc(ASize.height() - pad.Bottom));
    if (IsMobilePlatform(FProjectParams.WirePlatform)) {
        const QSizeF def(FProjectParams.FDefaultPageSize);
        // A mobile page may not become smaller than the default, whose sides swap when the page is
        // turned: a default of 375 x 667 then gives a minimum of 667 x 375.
        const bool same = GetScreenOrientation() == FProjectParams.ScreenOrientation;
        const double minW = RoundZoom(same ? def.width() : def.height());
        const double minH = RoundZoom(same ? def.height() : def.width());
        page = QSizeF(std::max(page.width(), minW), std::max(page.height(), minH));
    }
    SetContentSize(page, false);
}

void TWirePageWorker::SetViewAreaSize(const QSizeF& AValue)
{
    // A size with a zero side is ignored and the last one stays. SetScreenOrientation falls back
    // on it when the project has no default page size.
    if (AValue.width() == 0 || AValue.height() == 0)
        return;
    FViewAreaSize = AValue;
    if (IsMobilePlatform(FProjectParams.WirePlatform) && AValue.height() < 700)
        FViewAreaSize = QSizeF(AValue.width() * AValue.width() / AValue.height(), 700);
}

// The result does not depend on how the given size was turned: for portrait both 667 x 375 and 375
// x 667 give 375 x 667. An empty size gives 0 x 0.
QSizeF TWirePageWorker::ConvertMobilePageSizeByOrientation(TWireScreenOrientation AOrientation, const QSizeF& ASize)
{
    if (ASize.isEmpty())
        return QSizeF(0, 0);
    const double a = std::min(ASize.width(), ASize.height()), b = std::max(ASize.width(), ASize.height());
    return AOrientation == TWireScreenOrientation::WoPortrait ? QSizeF(a, b) : QSizeF(b, a);
}

TWireScreenOrientation TWirePageWorker::GetScreenOrientation() const
{
    return FCurrentPage ? FCurrentPage->PageDocument()->GetScreenOrientation() : TWireScreenOrientation::WoPortrait;
}

// Turns the page only on mobile platforms and only if the orientation differs, but the signal is
// emitted in any case.
void TWirePageWorker::SetScreenOrientation(TWireScreenOrientation AValue)
{
    if (FCurrentPage && IsMobilePlatform(FProjectParams.WirePlatform) && AValue != GetScreenOrientation()) {
        Pages::TWirePageDocument* doc = FCurrentPage->PageDocument();
        // The document comes first, because GetScreenOrientation reads from it and the rotate
        // button is placed by that answer during the resize below.
        doc->SetScreenOrientation(AValue);
        FShellFrame->SetScreenOrientation(AValue);
        const QSizeF def(FProjectParams.FDefaultPageSize);
        const QSizeF turned = def.isEmpty() ? FViewAreaSize : ConvertMobilePageSizeByOrientation(AValue, def);
        // A loading size is read from the page: it takes the turned size first, or the shell
        // would keep the old orientation's size around the turned page.
        doc->SetPageSize(QSize(int(RoundZoom(turned.width())), int(RoundZoom(turned.height()))));
        SetContentSize(turned, true);
        // The size is stored again from the content, since a turned size of 0 x 0 makes
        // SetContentSize use the shell's own.
        const QSizeF c = GetContentSize();
        doc->SetPageSize(QSize(int(RoundZoom(c.width())), int(RoundZoom(c.height()))));
        SetRotateButtonVisible();
    }
    emit OrientationChanged(this, AValue);
}

// Fits the worker to a changed shell. During the first change after a load the status is set to
// loading, which keeps UpdateSelection quiet meanwhile.
void TWirePageWorker::ShellFrameChanged()
{
    if (!FCurrentPage)
        return;
    // Read before DoAdjustSize, whose content change would otherwise decide whether the page
    // counts as modified.
    const bool modified = FCurrentPage->IsModified();
    const bool loaded = FIsLoaded;
    const TPageWorkerStatus keep = FWorkerStatus;
    if (loaded)
        FWorkerStatus = TPageWorkerStatus::WsLoadingPage;
    const TBounds& pad = FShellFrame->FramePadding();
    FContent->setPos(RoundZoom(pad.Left), RoundZoom(pad.Top));
    if (FSize != FShellFrame->ShellSize()) {
        DoAdjustSize(FShellFrame->ShellSize(), GetContentSize());
        FCurrentPage->SetIsModified(modified); // a shell change does not modify the page
    }
    // The shell's frame decides where the rotate button goes.
    SetRotateButtonVisible();
    emit ShellFrameUpdated(this);
    // A change during a page load returns to the load's own status, not to a settled canvas.
    if (loaded)
        FWorkerStatus = keep == TPageWorkerStatus::WsLoadingPage ? keep : TPageWorkerStatus::WsNormal;
    // The flag is used up here: the next shell change leaves the status untouched.
    FIsLoaded = false;
}

QRectF TWirePageWorker::GetComsAvailablePositionArea() const
{
    if (!FScrollArea)
        return QRectF();
    // Origins: the worker's and the scroll area's, in content coordinates.
    const QPointF workerOrigin = SceneToContent(mapToScene(QPointF(0, 0)));
    const QPointF areaOrigin = SceneToContent(FScrollArea->ViewToScene(QPointF(0, 0)));
    const QSizeF size = FScrollArea->ContentSize();
    // Starts at the smaller origin on each axis, so the area reaches to whichever of worker and
    // view begins further left or higher up.
    QRectF r(std::min(workerOrigin.x(), areaOrigin.x()), std::min(workerOrigin.y(), areaOrigin.y()), size.width(),
             size.height());
    const TWirePlatform p = FProjectParams.WirePlatform;
    // Zoomed out, the area is centred on the page: a page 400 wide in an area 1000 wide gives a
    // left edge of -300.
    if (FScaleValue < 1 && (IsMobilePlatform(p) || p == TWirePlatform::WtWeb))
        r.moveLeft((GetContentSize().width() - r.width()) / 2);
    return r;
}

// Keeps a component inside the available area; children with relative coordinates are not limited.
QPointF TWirePageWorker::VerifyComPos(float AX, float AY, float AW, float AH)
{
    if (FActiveGroup && FActiveGroup->ChildrenCoordinateMode() == TGroupChildCoordinateMode::cmRelative)
        return QPointF(AX, AY);
    const QRectF a = GetComsAvailablePositionArea();
    double x = AX, y = AY;
    // The order decides what happens to a component larger than the area. In x the right limit is
    // applied last: 600 wide in 0 to 500 ends at -100. In y the top is applied last, so one 600
    // high ends at 0.
    x = std::max(x, a.left());
    x = std::min(x, a.right() - AW);
    y = std::min(y, a.bottom() - AH);
    y = std::max(y, a.top());
    return QPointF(x, y);
}

// The visible part of the canvas in content units. Pixels are divided by the zoom: 800 pixels at
// 0.5 show 1600 units.
QRectF TWirePageWorker::GetActualVisualWorkContentRect() const
{
    const QPointF origin = SceneToContent(FScrollArea->ViewToScene(QPointF(0, 0)));
    return QRectF(origin, QSizeF(FScrollArea->ClientWidth() / FScaleValue, FScrollArea->ClientHeight() / FScaleValue));
}

// Updates what is tied to the view rather than to the page; without it the mask would stay where
// it was before scrolling.
void TWirePageWorker::Scroll()
{
    if (FEditGroupMaskLayer && FEditGroupMaskLayer->isVisible())
        RefreshEditGroupMaskLayer();
    PlaceAssistToolbar();
    emit Scrolled(this);
}

void TWirePageWorker::ScrollToSelFrame()
{
    if (!FSelFrame->Visible())
        return;
    // Both rectangles are taken in scene coordinates so that they can be compared. A frame that is
    // fully visible causes no scrolling.
    const QRectF frame = FContent->mapRectToScene(FSelFrame->Rect());
    const QRectF visible = FScrollArea->mapToScene(FScrollArea->viewport()->rect()).boundingRect();
    if (visible.contains(frame))
        return;
    // The distance between the two top-left corners, in page units.
    const QPointF d = (visible.topLeft() - frame.topLeft()) / FScaleValue;
    FScrollArea->ScrollBy(float(d.x()), float(d.y()));
}

void TWirePageWorker::ReAlignScroll()
{
    FScrollArea->ReAlign();
}

// APoint is in the worker's coordinates. On mobile platforms the zone is the strip below the page,
// whatever the x; on the desktop platform it is the frame outside the page, without the parts left
// of or above it. Elsewhere the page has no such zone.
bool TWirePageWorker::IsInPageResizeArea(const QPointF& APoint) const
{
    const TWirePlatform p = FProjectParams.WirePlatform;
    const TBounds& pad = FShellFrame->FramePadding();
    if (IsMobilePlatform(p))
        return APoint.y() >= FSize.height() - pad.Height() && APoint.y() <= FSize.height();
    if (p == TWirePlatform::WtDesktop) {
        const QRectF inner(pad.Left, pad.Top, FSize.width(), FSize.height());
        const QRectF page(FContent->pos(), FContent->Size());
        return inner.contains(APoint) && !page.contains(APoint);
    }
    return false;
}

// Finds the resize grip under the pointer and sets the cursor to match. P is in the worker's
// coordinates.
void TWirePageWorker::UpdateHotStates(const QPointF& P)
{
    const TBounds& pad = FShellFrame->FramePadding();
    const double W = FSize.width(), H = FSize.height(), pw = pad.Width(), ph = pad.Height();
    const TWirePlatform p = FProjectParams.WirePlatform;
    const bool webLike = p == TWirePlatform::WtDesktop || p == TWirePlatform::WtWeb;
    const auto hot = [&](QRectF r) {
        InflateGripHitRect(r);
        return r.contains(P);
    };
    bool corner = false, right = false, bottom = false;
    if (webLike) {
        // The corner takes twice the frame's thickness, and the two side strips end where it
        // begins. With a worker of 800 x 600 and thicknesses of 10 it covers 780 to 800 by 580 to
        // 600, before the grips are inflated.
        corner = hot(QRectF(QPointF(W - 2 * pw, H - 2 * ph), QPointF(W, H)));
        right = hot(QRectF(QPointF(W - pw, pad.Top), QPointF(W, H - 2 * ph)));
        bottom = hot(QRectF(QPointF(pad.Left, H - ph), QPointF(W - 2 * pw, H)));
    } else {
        // In landscape the paddings swap roles: Top serves as the left inset and the width as the
        // strip's height.
        const bool landscape = GetScreenOrientation() == TWireScreenOrientation::WoLandscape;
        bottom = hot(QRectF(QPointF(landscape ? pad.Top : pad.Left, landscape ? H - pw : H - ph), QPointF(W, H)));
    }
    // Compared before the new states are stored, so a repaint is asked for only when a grip
    // changes.
    if (corner != FHot_RB || right != FHot_R || bottom != FHot_B)
        update();
    FHot_RB = corner;
    FHot_R = right;
    FHot_B = bottom;
    // Inflated grips may overlap; the corner then wins over the right side, and the right side
    // over the bottom.
    FHotCursor = corner ? Qt::SizeFDiagCursor : right ? Qt::SizeHorCursor : bottom ? Qt::SizeVerCursor : Qt::ArrowCursor;
    if (FScrollArea)
        FScrollArea->viewport()->setCursor(FHotCursor);
}
