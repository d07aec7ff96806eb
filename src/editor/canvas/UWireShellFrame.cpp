#include "editor/canvas/UWireShellFrame.h"

#include <QPainter>

#include "PCommon/Pages/UWireAbstractDocument.h"


TWireShellFrame::TWireShellFrame(QGraphicsItem* AParent, TWireWorkerParams*, TWirePlatform APlatform)
    : QGraphicsObject(AParent), FPlatform(APlatform)
{
    setZValue(-1);
    setAcceptedMouseButtons(Qt::NoButton);
    UpdatePadding();
}

void TWireShellFrame::UpdatePadding()
{
    // The device shells: a phone frame with a thick bottom (home button), a window frame
    // with a caption, and none for blank and custom pages.
    TBounds b;
    if (IsMobilePlatform(FPlatform)) {
        if (FOrientation == TWireScreenOrientation::WoLandscape)
            b = TBounds{80, 20, 160, 40};
        else
            b = TBounds{20, 80, 40, 160};
    } else if (FPlatform == TWirePlatform::WtWeb || FPlatform == TWirePlatform::WtDesktop) {
        b = TBounds{10, 40, 20, 50};
    }
    const QSizeF content = ContentSize();
    FFramePadding = b;
    if (!FShellSize.isEmpty())
        FShellSize = content + QSizeF(b.Right, b.Bottom);
}

QSizeF TWireShellFrame::ContentSize() const
{
    if (FShellSize.isEmpty())
        return QSizeF(0, 0);
    return QSizeF(FShellSize.width() - FFramePadding.Right, FShellSize.height() - FFramePadding.Bottom);
}

void TWireShellFrame::RefreshSize(const QSizeF& AShellSize)
{
    prepareGeometryChange();
    FShellSize = AShellSize;
    update();
}

void TWireShellFrame::SetPage(TWirePage* APage)
{
    FPage = APage;
    const TWireScreenOrientation o = APage && APage->PageDocument() ? APage->PageDocument()->GetScreenOrientation()
                                                                      : FDefaultOrientation;
    if (o != FOrientation) {
        prepareGeometryChange();
        FOrientation = o;
        UpdatePadding();
    }
    update();
    if (APage && OnShellChange)
        OnShellChange(this);
}

void TWireShellFrame::SetScreenOrientation(TWireScreenOrientation AValue)
{
    if (AValue == FOrientation)
        return;
    prepareGeometryChange();
    FOrientation = AValue;
    UpdatePadding();
    update();
    if (OnShellChange)
        OnShellChange(this);
}

void TWireShellFrame::SetDrawMode(TShellDrawMode AValue)
{
    FDrawMode = AValue;
    update();
    if (OnShellChange)
        OnShellChange(this);
}

void TWireShellFrame::SetOS(TShellOS AValue)
{
    FOS = AValue;
    update();
    if (OnShellChange)
        OnShellChange(this);
}

QRectF TWireShellFrame::boundingRect() const
{
    return QRectF(QPointF(0, 0), FShellSize);
}

void TWireShellFrame::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = boundingRect();
    if (r.isEmpty())
        return;
    if (FDrawMode != TShellDrawMode::SmNone && (FFramePadding.Right > 0 || FFramePadding.Bottom > 0)) {
        const TAlphaColor fill = FUseDefaultTheme ? TAlphaColor(0xFF666666) : FFillColor;
        const TAlphaColor stroke = FUseDefaultTheme ? TAlphaColor(0xFF707070) : FBorderColor;
        const double radius = IsMobilePlatform(FPlatform) ? FFramePadding.Width() / 2.0 : 5.0;
        APainter->setPen(QPen(QColor::fromRgba(stroke), 1 / std::max(0.01f, FZoom)));
        APainter->setBrush(QColor::fromRgba(fill));
        APainter->drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    const QRectF page(FFramePadding.Left, FFramePadding.Top, ContentSize().width(), ContentSize().height());
    APainter->fillRect(page, QColor::fromRgba(FPageColor));
    if (FIsShowGrid && FGridSize > 0) {
        APainter->setPen(QPen(QColor::fromRgba(FGridColor), 0));
        for (double x = page.left() + FGridSize; x < page.right(); x += FGridSize)
            APainter->drawLine(QPointF(x, page.top()), QPointF(x, page.bottom()));
        for (double y = page.top() + FGridSize; y < page.bottom(); y += FGridSize)
            APainter->drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
    }
}

// ---- TWireWorkerParams ----

void TWireWorkerParams::SetIsShowGrid(bool AValue)
{
    FIsShowGrid = AValue;
    if (FOwner)
        FOwner->ApplyParamChange();
}

void TWireWorkerParams::SetSnapGridSize(int AValue)
{
    FSnapGridSize = AValue;
    if (FOwner)
        FOwner->ApplyParamChange();
}

void TWireWorkerParams::SetBackgroundColor(TAlphaColor AValue)
{
    FBackgroundColor = AValue;
    if (FOwner)
        FOwner->ApplyParamChange();
}

void TWireWorkerParams::SetSnapLineColor(TAlphaColor AValue)
{
    FSnapLineColor = AValue;
    if (FOwner)
        FOwner->ApplySnapAlignLinesColor();
}

void TWireWorkerParams::SetIsDisplayCommentComs(bool AValue)
{
    FIsDisplayCommentComs = AValue;
    if (FOwner)
        FOwner->ApplyIsDisplayCommentComs();
}

void TWireWorkerParams::SetIsDisplayLinkArea(bool AValue)
{
    FIsDisplayLinkArea = AValue;
    if (FOwner)
        FOwner->ApplyIsDispalyLinkArea();
}

#include "moc_UWireShellFrame.cpp"
