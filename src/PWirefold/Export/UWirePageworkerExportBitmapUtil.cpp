/*
 * Draws pages and components into QImages, apart from the screen. Page pictures take one of two
 * paths: SnapBitmapWithImg reads an ISnapshotSubject, computes an effective area and a layout by
 * plain arithmetic and then paints component by component, while SnapBitmapWithExport prepares the
 * loaded worker's own items and paints its content as one tree. Both paths change the components
 * themselves while drawing, so the changes sit in scope guards whose destructors undo them in
 * reverse order of construction. Geometry stays in unscaled page units until the scale is applied,
 * and pixel sizes are normally rounded half to even.
 */
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "Libs/KvLib/UGlobalTypes.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireGroupExtensions.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWirePageWorker.h"

namespace {

// On these three platforms components are tested against the page rectangle and, with the shell,
// clipped to it. The fixed target width in CalcPageImageLayout uses a narrower test without
// desktop.
bool IsDeviceLike(TWirePlatform P)
{
    return P == TWirePlatform::WtMobile || P == TWirePlatform::WtPad || P == TWirePlatform::WtDesktop;
}

bool IsHotSpot(const TWireComponent* ACom)
{
    return ACom->TypeID() == QLatin1String("HotSpot");
}

bool IsInvisibleInteractive(const TWireComponent* ACom)
{
    return TWireFactory::IsInvisualInteractiveCom(ACom->TypeID());
}

// Rounds to the nearest whole number, halves to the even one (banker's rounding).
double RoundHalfEven(double AValue)
{
    // Relies on the default floating-point rounding mode: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(AValue);
}

// Walks depth first, a group before its children. AGroup itself is not visited, so a caller that
// needs it must handle it separately.
template <typename F>
void ForEachComponent(TWireGroup* AGroup, const F& AVisit)
{
    for (TWireComponent* c : AGroup->Items()) {
        AVisit(c);
        if (auto* g = qobject_cast<TWireGroup*>(c))
            ForEachComponent(g, AVisit);
    }
}

// The three flags move together, so restoring them from one option value gives all three that same
// value.
void SetFlags(TWireComponent* ACom, bool AValue)
{
    ACom->SetRemarkFlagVisible(AValue);
    ACom->SetLinkFlagVisible(AValue);
    ACom->SetInteractiveFlagVisible(AValue);
}

// Records what a page image changes on the components and puts it back, also when the
// drawing throws: the virtual borders of panels, the hot spots' visibility and the
// drawing of hidden components.
class TSnapStateGuard {
public:
    explicit TSnapStateGuard(TWireRootGroup* ARoot) : FRoot(ARoot)
    {
        // The old value is stored before each change. The walk reaches nested components too,
        // which the drawing loops over the root's items don't look at one by one.
        ForEachComponent(ARoot, [this](TWireComponent* c) {
            if (auto* panel = qobject_cast<TWirePanelGroupBase*>(c)) {
                FBorders.push_back({panel, panel->VirtualBorderVisible()});
                panel->SetVirtualBorderVisible(false);
            }
            if (IsHotSpot(c)) {
                FHotSpots.push_back({c, c->isVisible()});
                c->setVisible(false);
            }
        });
        FDrawNoShow = ARoot->IsDrawNoShowState();
        ARoot->SetIsDrawNoShowState(false);
    }
    ~TSnapStateGuard()
    {
        // Without its root the guard restores nothing. The QPointer entries below also become null
        // when a component is deleted during the drawing, so those are passed over.
        if (!FRoot)
            return;
        FRoot->SetIsDrawNoShowState(FDrawNoShow);
        for (auto& [panel, value] : FBorders)
            if (panel)
                panel->SetVirtualBorderVisible(value);
        for (auto& [com, value] : FHotSpots)
            if (com)
                com->setVisible(value);
    }

private:
    QPointer<TWireRootGroup> FRoot;
    bool FDrawNoShow = true;
    std::vector<std::pair<QPointer<TWirePanelGroupBase>, bool>> FBorders;
    std::vector<std::pair<QPointer<TWireComponent>, bool>> FHotSpots;
};

void DrawBorderLine(QImage& AImage, float AScale)
{
    // Thickness follows the scale but never drops under one pixel: scale 0.4 rounds to 0 and is
    // raised to 1.
    const int t = std::max(1, int(RoundHalfEven(AScale)));
    QPainter p(&AImage);
    QPen pen(QColor::fromRgba(0xFF303030), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen straddles the rectangle's edge, so an inset of half its width keeps the whole stroke
    // inside the image. With width 100 and t = 2 the rectangle runs from 1 to 99 and the stroke
    // covers 0 to 100.
    const double h = t / 2.0;
    p.drawRect(QRectF(h, h, AImage.width() - t, AImage.height() - t));
}

} // namespace

// ---- TExportOptions ----

void TExportOptions::SetBitmapType(TBitmapType AValue)
{
    // Choosing JPG clears the stored transparency for good: going back to PNG later leaves the
    // background opaque until SetIsTransparentBackground is called again.
    FBitmapType = AValue;
    if (AValue == TBitmapType::BtJPG)
        FIsTransparentBackground = false;
}

// ---- geometry ----

QRectF ExportBitmap::CalcEffectiveArea(TWirePlatform APlatform, const QRectF& APageArea,
                                       const QList<TSnapComBound>& AComs, const TExportOptions& AOptions)
{
    // The start values make an empty list end with a negative width, which the test below turns
    // into a null rectangle. They also limit the result: the right and bottom edges never fall
    // below 0, so a single component from x = -50 to -20 gives an area from -50 to 0.
    double l = 10000, t = 10000, r = 0, b = 0;
    // One unit of tolerance on each side, so a component reaching out by a border line or a
    // rounding error still counts as inside the page.
    const QRectF grown = APageArea.adjusted(-1, -1, 1, 1);
    for (const TSnapComBound& c : AComs) {
        if (c.IsInvisibleInteractive)
            continue;
        // On device platforms a regular component that isn't wholly inside the page adds nothing,
        // not even its inner part. Comments skip that test and depend only on the option, so they
        // can extend the area beyond the page.
        if (!c.IsComment) {
            if (IsDeviceLike(APlatform) && !grown.contains(c.Bound))
                continue;
        } else if (!AOptions.IsIncludeCommentComs) {
            continue;
        }
        l = std::min(l, c.Bound.left());
        t = std::min(t, c.Bound.top());
        r = std::max(r, c.Bound.right());
        b = std::max(b, c.Bound.bottom());
    }
    if (r - l <= 0 || b - t <= 0)
        return QRectF();
    return QRectF(QPointF(l, t), QPointF(r, b));
}

// Works on copies and paints nothing: A is the page, S the shell, O the output rectangle and D the
// page's place in the output, all unscaled until k is settled near the end. V comes from
// CalcEffectiveArea and may be null, which then acts as a rectangle of zeros.
TPageImageLayout ExportBitmap::CalcPageImageLayout(TWirePlatform P, const QRectF& APageArea, const QRectF& AWorkerRect,
                                                   const TBounds& APad, const QRectF& V, const TExportOptions& o)
{
    TPageImageLayout L;
    QRectF A = APageArea;
    QRectF S = AWorkerRect;
    QRectF O;
    QPointF D;
    const TBounds& m = o.Margin;
    switch (P) {
    case TWirePlatform::WtWeb:
        // The output is at least as wide as the worker, but its height comes from the components
        // alone. With a worker width of 1000, V from -50 to 1200 with bottom 800, margins of 10
        // and a page at the origin, the output is 1250 by 820 and the page lands at (50, 10).
        if (o.IsExportValidRect) {
            if (V.left() < 0)
                A.translate(-V.left(), 0);
            const double w = std::max(double(AWorkerRect.width()), V.right()) - std::min(V.left(), 0.0);
            const double h = V.bottom() + m.Top + m.Bottom;
            O = QRectF(0, 0, w, h);
            A.translate(0, m.Top);
            D = QPointF(A.left(), m.Top);
        } else {
            O = A;
            D = A.topLeft();
        }
        break;
    case TWirePlatform::WtBlank:
        // The picture is cropped to the components plus margins. With V.left() = 30 and a left
        // margin of 10 the page lands at -20, so the leftmost component appears at x = 10.
        if (o.IsExportValidRect) {
            A.translate(-V.left() + m.Left, -V.top() + m.Top);
            O = QRectF(QPointF(V.left() - m.Left, V.top() - m.Top), QPointF(V.right() + m.Right, V.bottom() + m.Bottom));
        } else {
            O = A;
        }
        D = A.topLeft();
        break;
    case TWirePlatform::WtCustom:
        // A custom page ignores V: the output is the page itself with the margins around it.
        O = QRectF(QPointF(-m.Left, -m.Top), QPointF(A.right() + m.Right, A.bottom() + m.Bottom));
        A.translate(m.Left, m.Top);
        D = A.topLeft();
        break;
    case TWirePlatform::WtMobile:
    case TWirePlatform::WtPad:
    case TWirePlatform::WtDesktop: {
        double x0, x1, y0, y1;
        // The page is shifted by whole units of padding, while the comparisons for x0 and y0 below
        // use the untruncated values.
        const double pl = std::trunc(APad.Left), pt = std::trunc(APad.Top);
        if (o.IsIncludeDeviceShell) {
            A.translate(pl, pt);
            // Content reaching left by less than the padding stays over the shell and needs no
            // extra room: with padding 20, V.left() = -5 gives 0, while -30 gives -30.
            x0 = V.left() + APad.Left > 0 ? 0 : V.left();
            x1 = std::max(pl + V.right(), S.right());
            y0 = V.top() + APad.Top > 0 ? 0 : V.top();
            y1 = std::max(pt + V.bottom(), S.bottom());
        } else {
            x0 = std::min(V.left(), 0.0);
            x1 = std::max(A.right(), V.right());
            y0 = std::min(V.top(), 0.0);
            y1 = std::max(A.bottom(), V.bottom());
        }
        O = QRectF(0, 0, x1 - x0, y1 - y0);
        if (V.left() < 0)
            A.translate(-V.left(), 0);
        if (P == TWirePlatform::WtDesktop && V.top() < 0)
            A.translate(0, -V.top());
        if (o.IsIncludeDeviceShell) {
            // The shell is placed relative to the page after the page has moved, keeping the
            // padding between them. With padding 20 and the page moved to x = 50, the shell starts
            // at 30.
            const double sy = P == TWirePlatform::WtDesktop ? std::trunc(A.top() - APad.Top) : S.top();
            S.moveTopLeft(QPointF(std::trunc(A.left() - APad.Left), sy));
        }
        D = A.topLeft();
        break;
    }
    }
    double k = o.Scale;
    const bool device = P == TWirePlatform::WtMobile || P == TWirePlatform::WtPad;
    // On mobile and pad pages a nonzero Width replaces Scale, unless the height would then pass
    // the limit. An output of 400 by 800 with Width 800 gives k = 2; at 400 by 4000 the height
    // would be 8000, so k becomes 1.5 and the picture is 600 wide.
    if (!O.isEmpty() && o.Width != 0 && device) {
        k = o.Width / O.width();
        if (RoundHalfEven(O.height() * k) > MaxImageSide)
            k = MaxImageSide / O.height();
    }
    L.Output = O;
    L.Origin = D;
    L.PageArea = A;
    L.ShellRect = S;
    if ((O.width() == 0 || O.height() == 0) && (P == TWirePlatform::WtWeb || P == TWirePlatform::WtBlank)) {
        L.IsEmptyOutput = true;
        L.Scale = float(k);
        L.PixelSize = P == TWirePlatform::WtWeb
            ? QSize(int(std::ceil(AWorkerRect.width() * k)), int(std::ceil(k)))
            : QSize(100, 100);
        return L;
    }
    // Both sides share one factor, so the proportions hold: 12000 by 3000 at scale 1 gets k = 0.5
    // and becomes 6000 by 1500.
    if (O.width() * k > MaxImageSide || O.height() * k > MaxImageSide)
        k = std::min(MaxImageSide / O.width(), MaxImageSide / O.height());
    double w = O.width() * k, h = O.height() * k;
    if (RoundHalfEven(w) <= MaxImageSide) {
        w = RoundHalfEven(w);
        // Takes the requested width instead of the rounded product, so that a rounding error in k
        // can't cost a pixel. It doesn't apply when the height sits at the limit, because k then
        // no longer comes from Width.
        if (device && o.Width != 0 && o.Width < MaxImageSide && o.Width != w && h != MaxImageSide)
            w = o.Width;
    } else {
        w = std::trunc(w);
    }
    h = RoundHalfEven(h) <= MaxImageSide ? RoundHalfEven(h) : std::trunc(h);
    // This is the factor after all limits. Callers must use it rather than the option's Scale to
    // relate pixels to page units.
    L.Scale = float(k);
    L.PixelSize = QSize(int(std::trunc(w)), int(std::trunc(h)));
    return L;
}

// ---- TExportBitmapUtil ----

QImage TExportBitmapUtil::SnapBitmap(TWireComponent* AControl, float AScale)
{
    // A null control, an empty size and an exception all give a null image; the exception is
    // logged here and does not reach the caller.
    if (!AControl)
        return QImage();
    try {
        const QRectF bound = AControl->GetValidBound();
        // The bound's corner in the control's own coordinates.
        const QPointF corner = AControl->mapFromParent(bound.topLeft());
        const QSize size(int(RoundHalfEven(bound.width() * AScale)), int(RoundHalfEven(bound.height() * AScale)));
        if (size.isEmpty())
            return QImage();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Only the control's own flags are switched here; unlike the selection picture below, this
        // does not walk into the children of a group.
        SetFlags(AControl, false);
        {
            // The painter has its own block so that it has finished with the image before the
            // image is returned.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(AScale, AScale);
            // Comes after the scaling, so the shift is in unscaled units: a corner at (10, 5) with
            // scale 2 moves the drawing by 20 and 10 pixels and lands on the image's origin.
            p.translate(-corner);
            PaintItemTree(p, AControl);
        }
        SetFlags(AControl, GetAppOption()->GetWorker()->IsShowComLinkFlag);
        return image;
    } catch (...) {
        LogHandledException(QStringLiteral("TExportBitmapUtil.SnapBitmap"));
        return QImage();
    }
}

QImage TExportBitmapUtil::SnapBitmap(const QList<TWireComponent*>& AControls, bool AIgnoreInVisibleComs, float)
{
    // Null entries are always dropped, hidden and invisible interactive components only on
    // request. Without that request hidden ones are drawn as well, which is why the loop forces
    // them visible.
    QList<TWireComponent*> parts;
    for (TWireComponent* c : AControls)
        if (c && !(AIgnoreInVisibleComs && (!c->IsShow() || !c->isVisible() || IsInvisibleInteractive(c))))
            parts.append(c);
    if (parts.isEmpty())
        return QImage();
    // The bounds are in parent coordinates, so the union is meaningful only for components that
    // share a parent.
    QRectF u = parts.first()->GetValidBound();
    for (TWireComponent* c : parts)
        u = u.united(c->GetValidBound());
    const QSize size(int(RoundHalfEven(u.width())), int(RoundHalfEven(u.height())));
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const bool flag = GetAppOption()->GetWorker()->IsShowComInteractiveTargetFlag;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    for (TWireComponent* c : parts) {
        // Read before the overrides below, so that the end of the loop body can put both back.
        const bool visible = c->isVisible(), shown = c->IsShow();
        c->setVisible(true);
        c->SetIsShow(true);
        SetFlags(c, false);
        if (auto* g = qobject_cast<TWireGroup*>(c))
            ForEachComponent(g, [](TWireComponent* d) { SetFlags(d, false); });
        p.save();
        p.translate(-u.topLeft());
        // Qt applies the left factor first: the item is mapped into its parent and then moved by
        // the union's corner. Swapping the factors would run the shift through the item's own
        // rotation or scale.
        p.setTransform(c->itemTransform(c->parentItem()) * p.transform());
        PaintItemTree(p, c);
        p.restore();
        // The earlier flags aren't saved; the component and its descendants get the worker's
        // current option instead.
        SetFlags(c, flag);
        if (auto* g = qobject_cast<TWireGroup*>(c))
            ForEachComponent(g, [flag](TWireComponent* d) { SetFlags(d, flag); });
        c->SetIsShow(shown);
        c->setVisible(visible);
    }
    return image;
}

std::unique_ptr<TWireComSnapBmpData> TExportBitmapUtil::SnapComBmpData(TWireComponent* ACom, float AScale)
{
    if (!ACom || !ACom->IsCommentCom())
        return nullptr;
    // A failed drawing still yields an object, with a null Bitmap, so a caller has to check the
    // picture as well as the pointer.
    return std::make_unique<TWireComSnapBmpData>(SnapBitmap(ACom, AScale), ACom->pos());
}

void TExportBitmapUtil::ChangeAdditionalVisible(TWireGroup* AGroup, bool AVisible)
{
    if (!AGroup)
        return;
    // Passing true does not force the flags on; it hands the decision back to the worker's option.
    // The group's own flags stay as they are.
    const bool value = AVisible ? GetAppOption()->GetWorker()->IsShowComLinkFlag : false;
    ForEachComponent(AGroup, [value](TWireComponent* c) { SetFlags(c, value); });
}

QImage TExportBitmapUtil::SnapBitmapWithImg(TWirePageWorker* APageWorker, const TExportOptions& AOptions, float* AImgScale)
{
    TPageWorkerSnapshotSubject subject(APageWorker);
    return SnapBitmapWithImg(subject, AOptions, AImgScale);
}

QImage TExportBitmapUtil::SnapBitmapWithImg(ISnapshotSubject& ASubject, const TExportOptions& AOptions, float* AImgScale,
                                            QPointF* AOrigin)
{
    // The bounds are measured and the layout computed before the subject or any component is
    // changed, so the early returns below need no cleanup.
    TWireRootGroup* root = ASubject.SnapRootGroup();
    if (!root)
        return QImage();
    const TWirePlatform P = ASubject.SnapPlatform();
    const QRectF pageArea = ASubject.SnapPageArea();
    QList<TSnapComBound> bounds;
    // Only the root's direct items are measured; a group stands for its children through its own
    // bound.
    for (TWireComponent* c : root->Items())
        bounds.append({c->GetValidBound(), c->IsCommentCom(), IsInvisibleInteractive(c)});
    const QRectF V = ExportBitmap::CalcEffectiveArea(P, pageArea, bounds, AOptions);
    const TPageImageLayout L = ExportBitmap::CalcPageImageLayout(P, pageArea, ASubject.SnapWorkerRect(),
                                                                 ASubject.SnapShellPadding(), V, AOptions);
    const bool jpg = AOptions.BitmapType() == TBitmapType::BtJPG;
    const bool transparent = AOptions.IsTransparentBackground();
    const TAlphaColor background = ASubject.SnapPageBackground();
    if (L.PixelSize.isEmpty())
        return QImage();
    QImage image(L.PixelSize, QImage::Format_ARGB32_Premultiplied);
    // Returns before AImgScale and AOrigin are written, so callers must initialise them if they
    // read them after an empty page.
    if (L.IsEmptyOutput) {
        image.fill(QColor::fromRgba(jpg ? 0xFFFFFFFF : transparent ? 0 : background));
        return image;
    }
    if (AImgScale)
        *AImgScale = L.Scale;
    if (AOrigin)
        *AOrigin = L.Origin * L.Scale;
    const double k = L.Scale;
    const bool shellWhole = AOptions.IsIncludeDeviceShell && IsDeviceLike(P);

    // Pairs SnapBegin with SnapEnd even when painting throws. It is created before the state guard
    // and so ends after it: borders and hot spots come back first, then whatever the subject hid.
    struct TSubjectScope {
        ISnapshotSubject& S;
        explicit TSubjectScope(ISnapshotSubject& AS) : S(AS) { S.SnapBegin(); }
        ~TSubjectScope() { S.SnapEnd(); }
    } subjectScope(ASubject);
    TSnapStateGuard guard(root);

    // JPG can't hold alpha, so it starts white. On device platforms that white stays visible
    // around the page, because the background below fills only the page area.
    image.fill(jpg ? QColor(Qt::white) : QColor(Qt::transparent));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Painted before the background so that the page covers the frame where they overlap. The
    // painter is still in pixels here, hence the scale passed along.
    if (AOptions.IsIncludeDeviceShell)
        ASubject.SnapPaintShellFrame(p, L.ShellRect, float(k));
    if (!transparent) {
        const bool whole = P == TWirePlatform::WtWeb || P == TWirePlatform::WtBlank || P == TWirePlatform::WtCustom;
        // Web, blank and custom pages colour the whole output including margins, the others only
        // the page rectangle. The painter isn't scaled yet, so the rectangle is multiplied by k by
        // hand.
        const QRectF r = whole ? QRectF(QPointF(0, 0), L.Output.size()) : L.PageArea;
        p.fillRect(QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k), QColor::fromRgba(background));
    }
    p.scale(k, k);
    for (TWireComponent* c : root->Items()) {
        // Skips hot spots among the root's items; those inside groups were hidden by the state
        // guard.
        if (IsInvisibleInteractive(c) || IsHotSpot(c))
            continue;
        if (c->IsCommentCom() && !AOptions.IsIncludeCommentComs)
            continue;
        p.save();
        // With the shell, regular components are cut at the page's edge, comments are not.
        if (shellWhole && !c->IsCommentCom())
            p.setClipRect(L.PageArea, Qt::IntersectClip);
        // The clip above is set before this shift because PageArea is already in output
        // coordinates. The item's own transform then goes in front, so a point passes through
        // item, page origin and scale in that order.
        p.translate(L.Origin);
        p.setTransform(c->itemTransform(root) * p.transform());
        PaintItemTree(p, c);
        p.restore();
    }
    // DrawBorderLine opens a second painter on the same image, and Qt allows only one active
    // painter per device.
    p.end();
    if (AOptions.IsIncludeBorderLine)
        DrawBorderLine(image, float(k));
    return image;
}

// ---- TPageWorkerSnapshotSubject ----

TWireRootGroup* TPageWorkerSnapshotSubject::SnapRootGroup() const
{
    return FWorker->GetRootGroup();
}

QRectF TPageWorkerSnapshotSubject::SnapPageArea() const
{
    return QRectF(QPointF(0, 0), FWorker->GetContentSize());
}

QRectF TPageWorkerSnapshotSubject::SnapWorkerRect() const
{
    return QRectF(QPointF(0, 0), FWorker->SmSize());
}

TBounds TPageWorkerSnapshotSubject::SnapShellPadding() const
{
    return FWorker->ShellFramePadding();
}

TWirePlatform TPageWorkerSnapshotSubject::SnapPlatform() const
{
    return FWorker->ProjectParams().WirePlatform;
}

TAlphaColor TPageWorkerSnapshotSubject::SnapPageBackground() const
{
    return FWorker->Params().BackgroundColor();
}

// Expects a painter in pixels and ARect in unscaled units. Only the rectangle's corner is used,
// its size is not; without a shell frame nothing is drawn.
void TPageWorkerSnapshotSubject::SnapPaintShellFrame(QPainter& APainter, const QRectF& ARect, float AScale)
{
    TWireShellFrame* frame = FWorker->ShellFrame();
    if (!frame)
        return;
    APainter.save();
    APainter.scale(AScale, AScale);
    APainter.translate(ARect.topLeft());
    PaintItemTree(APainter, frame);
    APainter.restore();
}

void TPageWorkerSnapshotSubject::SnapBegin()
{
    // There is room for one saved grid value, so begin and end must alternate: a second SnapBegin
    // would store the already hidden grid as the original.
    FGrid = FWorker->Params().IsShowGrid();
    FWorker->Params().SetIsShowGrid(false);
    TExportBitmapUtil::ChangeAdditionalVisible(FWorker->GetRootGroup(), false);
}

void TPageWorkerSnapshotSubject::SnapEnd()
{
    TExportBitmapUtil::ChangeAdditionalVisible(FWorker->GetRootGroup(), true);
    FWorker->Params().SetIsShowGrid(FGrid);
}

// ---- whole-page picture ----

namespace {

// Puts the worker and every component back as they were, also when drawing throws: the
// components' visibility and opacity are saved properties of the page.
class TWholePageGuard {
public:
    explicit TWholePageGuard(TWirePageWorker* AWorker) : FWorker(AWorker)
    {
        // Must be built before PrepareWholePageComponents and the background change, or it would
        // record the altered values as the originals. It holds a plain pointer, so the worker has
        // to outlive it.
        FBackground = AWorker->Params().BackgroundColor();
        FGrid = AWorker->Params().IsShowGrid();
        ForEachComponent(AWorker->GetRootGroup(), [this](TWireComponent* c) {
            FStates.push_back({c, c->isVisible(), c->opacity()});
        });
    }
    ~TWholePageGuard()
    {
        for (const TState& s : FStates)
            if (s.Com) {
                s.Com->setVisible(s.Visible);
                s.Com->setOpacity(s.Opacity);
                SetFlags(s.Com, true);
            }
        FWorker->Params().SetBackgroundColor(FBackground);
        FWorker->Params().SetIsShowGrid(FGrid);
    }

private:
    struct TState {
        QPointer<TWireComponent> Com;
        bool Visible;
        qreal Opacity;
    };
    TWirePageWorker* FWorker;
    TAlphaColor FBackground = 0;
    bool FGrid = false;
    std::vector<TState> FStates;
};

// The bounding box of every component, children of groups at their place on the page.
QRectF AllComponentsBound(TWireGroup* AGroup)
{
    // Nothing is filtered: hidden components and comments that are later left out still enlarge
    // the box. The start values matter as limits too, since the right and bottom edges never fall
    // below -1.
    double l = 6000, t = 6000, r = -1, b = -1;
    bool any = false;
    std::function<void(TWireGroup*, QPointF)> visit = [&](TWireGroup* g, QPointF AOffset) {
        for (TWireComponent* c : g->Items()) {
            const QRectF v = c->GetValidBound().translated(AOffset);
            l = std::min(l, v.left());
            t = std::min(t, v.top());
            r = std::max(r, v.right());
            b = std::max(b, v.bottom());
            any = true;
            // A child's bound is relative to its group, so the positions add up on the way down: a
            // group at (100, 50) with a child at (10, 10) puts that child at (110, 60). Only
            // positions are added, not rotation or scale.
            if (auto* child = qobject_cast<TWireGroup*>(c))
                visit(child, AOffset + c->pos());
        }
    };
    visit(AGroup, QPointF(0, 0));
    return any ? QRectF(QPointF(l, t), QPointF(r, b)) : QRectF();
}

// Makes every component it reaches visible, then hides those the options exclude. It records
// nothing itself and depends on a TWholePageGuard being alive. AContent is in page coordinates, so
// it is tested against the root's items only.
void PrepareWholePageComponents(TWireGroup* AGroup, const TExportOptions& o, bool AIsRoot, const QRectF& AContent)
{
    for (TWireComponent* c : AGroup->Items()) {
        SetFlags(c, false);
        c->setVisible(true);
        // The walk doesn't enter an excluded comment, so its children keep their own state and are
        // hidden along with it.
        if (c->IsCommentCom() && !o.IsIncludeCommentComs) {
            c->setVisible(false);
            continue;
        }
        if (o.IsIncludeOverBoundsCommentComs)
            c->setOpacity(1);
        else if (AIsRoot && c->IsCommentCom() && !AContent.contains(c->mapRectToParent(c->LocalRect())))
            c->setVisible(false);
        if (auto* g = qobject_cast<TWireGroup*>(c))
            PrepareWholePageComponents(g, o, false, AContent);
    }
}

} // namespace

QImage SnapBitmapWithExport(TWirePageWorker* W, const TExportOptions& o, QPointF* AOffset)
{
    try {
        TWholePageGuard guard(W);
        TWireRootGroup* root = W->GetRootGroup();
        const TWirePlatform P = W->ProjectParams().WirePlatform;
        const double q = 1.0, k = o.Scale / q;
        const bool transparent = o.IsTransparentBackground();
        const QSizeF content = W->GetContentSize(), worker = W->SmSize();
        const TBounds pad = W->ShellFramePadding();
        const QRectF R = AllComponentsBound(root);
        const bool empty = R.isNull();
        QPointF offset = R.topLeft();
        double Wd = 0, Hd = 0;
        QRectF T;
        // Chooses between painting the shell frame with the content and painting the content
        // alone. The device cases below overwrite this start value; web, blank and custom pages
        // keep it.
        bool drawWorker = !transparent;
        const bool over = o.IsIncludeOverBoundsComs || o.IsIncludeOverBoundsCommentComs;
        switch (P) {
        case TWirePlatform::WtWeb:
            Hd = empty ? 100 : std::max(R.bottom(), 1.0);
            T = QRectF(QPointF(0, 0), worker);
            Wd = worker.width();
            offset = QPointF(0, 0);
            if (over && !empty) {
                // With components from x = -40 to 1300 and a worker 1200 wide, the picture is 1340
                // wide, the page is drawn 40 to the right, and the offset's x is -40.
                Wd = std::max(R.right(), worker.width()) - std::min(R.left(), 0.0);
                T.translate(std::max(0.0, -R.left()), 0);
                offset.setX(std::min(R.left(), 0.0));
            }
            break;
        case TWirePlatform::WtBlank:
            if (empty) {
                Wd = Hd = 100;
                T = QRectF(QPointF(0, 0), worker);
            } else {
                Wd = std::max(R.width(), 1.0);
                Hd = std::max(R.height(), 1.0);
                // Moves the page so that the top-left corner of the components' box falls on the
                // picture's origin; R.topLeft() is the matching offset.
                T = QRectF(-R.topLeft(), worker);
            }
            break;
        case TWirePlatform::WtCustom:
            Wd = content.width();
            Hd = content.height();
            T = QRectF(0, 0, Wd, Hd);
            break;
        case TWirePlatform::WtMobile:
        case TWirePlatform::WtPad:
        case TWirePlatform::WtDesktop:
            if (o.IsIncludeOverBoundsComs && o.IsIncludeDeviceShell) {
                // In page coordinates the shell spans from -pad.Left to worker.width() - pad.Left.
                // With padding 20, a worker width of 400 and components from -50 to 300 this gives
                // 380 + 50 = 430, and T starts at 30, so the shell fills 30 to 430.
                Wd = std::max(worker.width() - pad.Left, R.right()) + (R.left() >= -pad.Left ? pad.Left : std::abs(R.left()));
                Hd = std::max(worker.height() - pad.Top, R.bottom()) + (R.top() >= -pad.Top ? pad.Top : std::abs(R.top()));
                T = QRectF(QPointF(R.left() + pad.Left < 0 ? std::abs(R.left()) - pad.Left : 0,
                                   R.top() + pad.Top < 0 ? std::abs(R.top()) - pad.Top : 0),
                           worker);
                offset = QPointF(-pad.Left, -pad.Top);
                drawWorker = true;
            } else if (o.IsIncludeOverBoundsComs) {
                Wd = std::max(R.right(), content.width()) - std::min(R.left(), 0.0);
                Hd = std::max(R.bottom(), content.height());
                T = QRectF(QPointF(R.left() < 0 ? -R.left() : 0, R.top() < 0 ? -R.top() : 0), content);
                offset = QPointF(std::min(R.left(), 0.0), std::min(R.top(), 0.0));
                drawWorker = false;
            } else if (o.IsIncludeDeviceShell) {
                Wd = worker.width();
                Hd = worker.height();
                T = QRectF(0, 0, Wd, Hd);
                offset = QPointF(-pad.Left, -pad.Top);
                drawWorker = true;
            } else {
                Wd = content.width();
                Hd = content.height();
                T = QRectF(0, 0, Wd, Hd);
                offset = QPointF(0, 0);
                drawWorker = false;
            }
            break;
        }
        // Written before the size check, so the offset is set even when a null image follows.
        if (AOffset)
            *AOffset = offset;
        const double Wu = Wd, Hu = Hd;
        Wd *= k;
        Hd *= k;
        const QSize size(int(RoundHalfEven(Wd * q)), int(RoundHalfEven(Hd * q)));
        if (size.isEmpty())
            return QImage();
        T = QRectF(T.left() * o.Scale, T.top() * o.Scale, T.width() * o.Scale, T.height() * o.Scale);
        // Alpha 0 makes the content paint no page colour of its own; the first guard brings the
        // real colour back.
        if (transparent)
            W->Params().SetBackgroundColor(0x00FFFFFF);
        // The content rectangle gets one extra unit at the right and bottom, so a comment that
        // ends just past the edge isn't dropped.
        PrepareWholePageComponents(root, o, true, QRectF(0, 0, content.width() + 1, content.height() + 1));
        W->Params().SetIsShowGrid(false);
        // Has to follow PrepareWholePageComponents, which would otherwise make the hidden hot
        // spots visible again. Being destroyed first, it returns them to the prepared state, and
        // the outer guard then to the original one.
        TSnapStateGuard hidden(root);

        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(o.BitmapType() == TBitmapType::BtJPG ? QColor(Qt::white) : QColor(Qt::transparent));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        TWirePageWorkerContent* c = W->Content();
        // Without the worker's frame the page background is filled here, while the painter is
        // still in pixels and T already scaled.
        if (!drawWorker && !transparent)
            p.fillRect(T, QColor::fromRgba(W->Params().BackgroundColor()));
        p.save();
        p.translate(T.topLeft());
        p.scale(o.Scale, o.Scale);
        if (drawWorker && W->ShellFrame())
            PaintItemTree(p, W->ShellFrame());
        // The frame is painted from the worker's origin, so the content moves to its own position
        // to line up with it.
        if (drawWorker)
            p.translate(c->pos());
        PaintItemTree(p, c);
        p.restore();
        if (o.IsIncludeBorderLine) {
            const int t = std::max(1, int(RoundHalfEven(k)));
            QRectF r(QPointF(R.left() < 0 ? R.left() : T.left() / k, R.top() < 0 ? R.top() : T.top() / k),
                     QSizeF(RoundHalfEven(Wu) - t / 2.0, RoundHalfEven(Hu) - t / 2.0));
            r.translate(t / 2.0, t / 2.0);
            if (P == TWirePlatform::WtBlank && !empty)
                r = R;
            p.setPen(QPen(QColor::fromRgba(0xFF303030), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k));
        }
        const QString mark = o.Watermark.trimmed();
        // A mark of blanks only draws nothing. Drawn last, in half-transparent white, it lies over
        // both the page and the border.
        if (!mark.isEmpty()) {
            QFont font;
            font.setPointSizeF(36);
            p.save();
            p.scale(k, k);
            p.setFont(font);
            p.setPen(QColor::fromRgba(0x88FFFFFF));
            // Dividing by k turns pixels back into the scaled painter's units, so text and
            // distances grow with the picture: 1200 pixels at k = 2 are 600 units, and the text
            // box ends at 570.
            const double bottom = image.height() / k - 30;
            const double top = bottom - QFontMetricsF(font).height();
            p.drawText(QRectF(QPointF(30, top), QPointF(image.width() / k - 30, bottom)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, mark);
            p.restore();
        }
        return image;
    } catch (const std::exception& e) {
        // Both guards are locals of the try block, so unwinding has already restored the worker
        // when this runs. Exceptions not derived from std::exception pass through without a log
        // entry.
        TLogger::GetInstance()->Error(QStringLiteral("UWirePageworkerExportBitmapUtil.SnapBitmapWithExport: ")
                                      + ExceptionMessage(e));
        throw;
    }
}

void RegisterExportSnapshotHooks()
{
    TWirePageWorker::SetScreenShotHook([](TWirePageWorker* W, float AScale, bool AOnlyContent, bool ATransparent) {
        TExportOptions o;
        o.Scale = AScale;
        o.IsIncludeDeviceShell = !AOnlyContent;
        // The option defaults to true, so a screenshot would get a frame line without this. Other
        // options keep their defaults: comments are included, but those reaching outside the
        // content are hidden.
        o.IsIncludeBorderLine = false;
        o.SetIsTransparentBackground(ATransparent);
        return SnapBitmapWithExport(W, o);
    });
}
