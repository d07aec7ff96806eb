// Drawing, selection looks and hit testing of components. The component paints its skin,
// background, scroll bars and hidden-state look; selection, hover, hot areas and markers
// are drawn by the canvas overlay through AfterPaint, above the page.
#include <QColor>
#include <QCoreApplication>
#include <QPointer>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPen>
#include <QtMath>
#include <cmath>
#include <optional>

#include "Libs/KvComs/UWireHints.h"
#include "components/model/UWireFactory.h"
#include "components/model/UAppRes.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "components/model/UWireScrollBars.h"
#include "components/model/UWorkerCanvas.h"

namespace {

constexpr float kScrollBarSize = 14;
constexpr TAlphaColor kSelColor = 0xFF41C7D6;
constexpr TAlphaColor kSizeLockedColor = 0xFFFE4066;
constexpr TAlphaColor kAutoSizeColor = 0xFF0000FF;
constexpr TAlphaColor kNoShowFill = 0x30FFFF00;
constexpr TAlphaColor kNoShowStroke = 0x30000000;
constexpr TAlphaColor kPageLinkArea = 0xFFFF461F;
constexpr TAlphaColor kEntryArea = 0xFF0000FF;

QColor Argb(TAlphaColor c)
{
    return QColor::fromRgba(c);
}

void OutlineInset(QPainter& c, const QRectF& r, TAlphaColor color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(Argb(color), 1, style);
    pen.setJoinStyle(Qt::MiterJoin);
    c.setPen(pen);
    c.setBrush(Qt::NoBrush);
    c.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// What a kind's drawing may change and FillBackground puts back, compared by value and set
// only where it differs: QPainter::save copies the painter's whole state (pens, brushes,
// fonts, clip, the raster engine's fill data) and restore sets it all again, which was a
// large part of painting a page. A kind that clips saves and restores around the clip
// itself; the painter-state test over every kind holds each kind to that.
// A painter that arrives with the solid brush the drawing starts from (as the subtree
// renderer hands it over) keeps it without a copy being taken.
class TDrawStateKeeper {
public:
    TDrawStateKeeper(QPainter& APainter, const QBrush& ASolid)
        : FPainter(APainter), FSolid(ASolid), FPen(APainter.pen()), FFont(APainter.font()),
          FTransform(APainter.transform()), FOpacity(APainter.opacity()), FHints(APainter.renderHints()),
          FMode(APainter.compositionMode())
    {
        if (!(APainter.brush() == ASolid))
            FBrush = APainter.brush();
    }
    bool ArrivedSolid() const { return !FBrush; }
    ~TDrawStateKeeper()
    {
        QPainter& p = FPainter;
        p.setPen(FPen); // returns at once when equal
        if (FBrush)
            p.setBrush(*FBrush); // likewise
        else if (!(p.brush() == FSolid))
            p.setBrush(FSolid);
        if (p.font() != FFont)
            p.setFont(FFont);
        if (p.transform() != FTransform)
            p.setTransform(FTransform);
        p.setOpacity(FOpacity);
        if (const QPainter::RenderHints hints = p.renderHints(); hints != FHints) {
            p.setRenderHints(hints & ~FHints, false);
            p.setRenderHints(FHints, true);
        }
        if (p.compositionMode() != FMode)
            p.setCompositionMode(FMode);
    }
    TDrawStateKeeper(const TDrawStateKeeper&) = delete;
    TDrawStateKeeper& operator=(const TDrawStateKeeper&) = delete;

private:
    QPainter& FPainter;
    const QBrush& FSolid;
    const QPen FPen;
    std::optional<QBrush> FBrush; // empty when the painter arrived with the solid brush
    const QFont FFont;
    const QTransform FTransform;
    const qreal FOpacity;
    const QPainter::RenderHints FHints;
    const QPainter::CompositionMode FMode;
};

// Whether a link's flag is drawn, and an entry's; AfterPaint draws them only outside the run.
bool LinkFlagWanted(const TWireLink* ALink, bool AVisible)
{
    return !ALink->FArea.IsZero() && AVisible && !ALink->TargetPageID().isEmpty();
}

// The kind's name is compared last: most components have no interaction to flag.
bool EntryFlagWanted(const TInteractiveEntry* AEntry, bool AVisible, const QString& ATypeID)
{
    return !AEntry->FArea.IsZero() && AVisible && !AEntry->FData.FEventItems.Items.empty()
        && !TWireFactory::IsInvisualInteractiveCom(ATypeID);
}

// The colour the run fills a link's hot area with: a page link's, else its entry's when the
// entry has interactions; 0 for none.
TAlphaColor LinkAreaFill(const TWireLinks* ALinks, const TInteractiveEntries* AEntries, int AIndex, bool AInvisual)
{
    const TWireLink* link = ALinks->Item(AIndex);
    if (link->IsValidPageLink() && link->FLinkType == TWireLinkType::ltPageLink)
        return kPageLinkArea;
    if (!AInvisual && AIndex < AEntries->Count() && AEntries->Item(AIndex)->IsValidEntry())
        return kEntryArea;
    return 0;
}

// Whether copying the link's area to the entry would change the entry.
bool EntryAreaDiffers(const TWireLinkArea& ALink, const TWireLinkArea& AEntry)
{
    return ALink.Left != AEntry.Left || ALink.Top != AEntry.Top || ALink.Right != AEntry.Right
        || ALink.Bottom != AEntry.Bottom || ALink.Shape != AEntry.Shape;
}

} // namespace

// ---- painting ----

void TWireComponent::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (APainter)
        Paint(*APainter);
}

void TWireComponent::Paint(QPainter& ACanvas)
{
    if (!IsDrawingEnabled())
        return;
    if (FIsShowInParent) {
        if (FIsUseShadowEffect)
            DrawShadow(ACanvas);
        if (FModel)
            DrawComSkin(ACanvas);
        FillBackground(ACanvas);
    } else {
        DrawNoShowState(ACanvas);
    }
}

void TWireComponent::FillBackground(QPainter& ACanvas)
{
    const QBrush& solid = KeepingItemsBrush();
    {
        TDrawStateKeeper keep(ACanvas, solid);
        PrepareDraw(ACanvas);
        if (!keep.ArrivedSolid())
            ACanvas.setBrush(solid);
        DrawComponent(ACanvas);
    }
    if (FIsShowHorizontalBar || FIsShowVerticalbar)
        DrawScrollBars(ACanvas);
    if (FParentGroup)
        UpdateDefaultLinkArea();
}

void TWireComponent::DrawComSkin(QPainter& ACanvas)
{
    if (FModel && !FModel->AssetBmp().isNull() && FIsAutoDrawlSkin)
        DrawModelSkin(ACanvas);
    else
        DrawCustomSkin(ACanvas);
}

void TWireComponent::DrawModelSkin(QPainter& ACanvas)
{
    if (!FCanDrawModelSkin || !FModel)
        return;
    const QImage s = FModel->AssetBmp();
    if (s.isNull())
        return;
    const QRectF d = LocalRect();
    const QMarginsF p = CanvasPadding();
    if (FModel->LT().width() == 0) {
        ACanvas.drawImage(d.marginsRemoved(p), s);
        return;
    }
    if (!FIsActualBorderVisible)
        return;
    const double a = d.height() - s.height();
    const double b = d.width() - s.width();
    auto piece = [&](const QRectF& src, const QRectF& dst) {
        if (!src.isEmpty() && !dst.isEmpty())
            ACanvas.drawImage(dst, s, src);
    };
    piece(FModel->LT(), FModel->LT().translated(p.left(), p.top()));
    piece(FModel->LB(), FModel->LB().translated(p.left(), a - p.bottom()));
    piece(FModel->RT(), FModel->RT().translated(b - p.right(), p.top()));
    piece(FModel->RB(), FModel->RB().translated(b - p.right(), a - p.bottom()));
    QRectF l = FModel->L();
    l.setHeight(l.height() + a - p.top() - p.bottom());
    l.translate(p.left(), p.top());
    piece(FModel->L(), l);
    QRectF t = FModel->T();
    t.setWidth(t.width() + b - p.left() - p.right());
    t.translate(p.left(), p.top());
    piece(FModel->T(), t);
    QRectF r = FModel->R();
    r.translate(b - p.right(), p.top());
    r.setHeight(l.height());
    piece(FModel->R(), r);
    QRectF bo = FModel->B();
    bo.translate(p.left(), a - p.bottom());
    bo.setWidth(t.width());
    piece(FModel->B(), bo);
}

void TWireComponent::DrawNoShowState(QPainter& ACanvas)
{
    if (GetIsPreview() || !FIsDrawNoShowState)
        return;
    ACanvas.save();
    const QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.fillRect(r, Argb(kNoShowFill));
    QPen pen(Argb(kNoShowStroke), 1, Qt::DashLine);
    ACanvas.setPen(pen);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(r);
    ACanvas.restore();
}

QRectF TWireComponent::VerticalScrollBarRect() const
{
    if (FScrollBarRects && FScrollBarRects->Vertical)
        return *FScrollBarRects->Vertical;
    const float bw = FBorderVisible ? 1 : 0;
    const QRectF r = LocalRect();
    float h = float(r.height()) - 2 * bw;
    if (FIsShowHorizontalBar)
        h -= kScrollBarSize;
    return QRectF(r.right() - kScrollBarSize - bw, r.top() + bw, kScrollBarSize, h);
}

QRectF TWireComponent::HorizontalScrollBarRect() const
{
    if (FScrollBarRects && FScrollBarRects->Horizontal)
        return *FScrollBarRects->Horizontal;
    const float bw = FBorderVisible ? 1 : 0;
    const QRectF r = LocalRect();
    float w = float(r.width()) - 2 * bw;
    if (FIsShowVerticalbar)
        w -= kScrollBarSize;
    return QRectF(r.left() + bw, r.bottom() - kScrollBarSize - bw, w, kScrollBarSize);
}

void TWireComponent::DrawScrollBars(QPainter& ACanvas)
{
    // The painter already carries the control's absolute opacity.
    if (FIsShowVerticalbar && FShowVerticalbarAllowed)
        DrawVerticalScrollBar(ACanvas, VerticalScrollBarRect(), FVerticalProgress.Value(), 1);
    if (FIsShowHorizontalBar && FShowHorizontalBarAllowed)
        DrawHorizontalScrollBar(ACanvas, HorizontalScrollBarRect(), FHorizontalProgress.Value(), 1);
}

void TWireComponent::UpdateDefaultLinkArea()
{
    const QRectF padded = GetPaddedRect();
    if (Links()->Count() > 0)
        Links()->Item(0)->FArea.SetCoords(padded);
    if (InteractiveEntries()->Count() > 0)
        InteractiveEntries()->Item(0)->FArea.SetCoords(padded);
}

// The shadow's offset along its direction (degrees, 0 = right, clockwise on screen).
static QPointF ShadowOffsetVector(float AAngle, float ADistance)
{
    const double rad = qDegreesToRadians(double(AAngle));
    return QPointF(std::cos(rad) * ADistance, std::sin(rad) * ADistance);
}

void TWireComponent::DrawShadow(QPainter& ACanvas)
{
    const QPointF off = ShadowOffsetVector(FShadowAngle.Value(), FShadowOffset.Value());
    const QRectF r = LocalRect().translated(off);
    // Softness 0.3: a few widening rings around the offset rectangle, fading out.
    constexpr int kRings = 3;
    ACanvas.save();
    ACanvas.setPen(Qt::NoPen);
    QColor c = Argb(FShadowColor);
    const double opacity = qBound(0.0, double(FShadowBlur.Value()), 1.0);
    for (int i = kRings; i >= 0; --i) {
        QColor ring = c;
        ring.setAlphaF(float(c.alphaF() * opacity / (kRings + 1)));
        ACanvas.setBrush(ring);
        ACanvas.drawRect(r.adjusted(-i, -i, i, i));
    }
    ACanvas.restore();
}

void TWireComponent::ApplyShadowEffect()
{
    prepareGeometryChange();
    Repaint();
}

// ---- after paint (the canvas overlay) ----

TAlphaColor TWireComponent::SelectionOutlineColor() const
{
    if (FSizeLocked)
        return kSizeLockedColor;
    if (FIsAutoSize)
        return kAutoSizeColor;
    return kSelColor;
}

void TWireComponent::SetIsInMultiSelectScope(bool AValue)
{
    FIsInMultiSelectScope = AValue;
    Repaint();
}

void TWireComponent::AfterPaint(QPainter& ACanvas)
{
    if (!IsDrawingEnabled() || !WorkerCanvas(this))
        return;
    // No save of the whole painter per component: each part below that changes the painter
    // saves and restores around it; pictures are drawn as the painter stands.
    if (GetIsPreview()) {
        if (FIsShowInParent)
            DrawLinkAreas(ACanvas);
    } else {
        DrawSelectionState(ACanvas);
        for (int i = 0; i < Links()->Count(); ++i) {
            // Stored data may hold more links than interaction entries: those have no area to
            // follow. A link not laid out yet has no area: copying it would empty the entry's
            // area, and an entry without one is dropped with its interactions when saved.
            if (i < InteractiveEntries()->Count() && !Links()->Item(i)->FArea.IsZero())
                SyncEntryAreaFromLink(i);
            DrawLinkFlag(ACanvas, i);
        }
        if (FRemarkFlagShown) {
            const QImage flag = GetResourceManager().GetPicRes(QStringLiteral("remarkFlag"));
            if (!flag.isNull())
                ACanvas.drawImage(RemarkFlagRect(), flag);
        }
    }
}

bool TWireComponent::HasAfterPaint() const
{
    if (!IsDrawingEnabled())
        return false;
    // The run's hot areas and the selection looks: the kinds' own selection looks (the
    // overrides of DrawSelectionState and its parts) draw only in these states too.
    // The run draws only the hot areas, of components shown in their parent; it asks for the
    // lists under the same conditions AfterPaint does.
    if (GetIsPreview()) {
        if (!FIsShowInParent || FIsCommentCom)
            return false;
        const bool invisual = TWireFactory::IsInvisualInteractiveCom(FTypeID);
        for (int i = 0; i < Links()->Count(); ++i)
            if (LinkAreaFill(Links(), InteractiveEntries(), i, invisual))
                return true;
        return false;
    }
    if (FIsInMultiSelectScope || FIsSelected || FIsHovered || FRemarkFlagShown)
        return true;
    // As AfterPaint walks them, making the lists on first use as it does.
    const TWireLinks* links = Links();
    for (int i = 0; i < links->Count(); ++i) {
        if (i >= InteractiveEntries()->Count())
            continue;
        const TWireLink* link = links->Item(i);
        const TInteractiveEntry* entry = InteractiveEntries()->Item(i);
        if (!link->FArea.IsZero() && EntryAreaDiffers(link->FArea, entry->FArea))
            return true;
        if (LinkFlagWanted(link, FLinkFlagVisible) || EntryFlagWanted(entry, FInteractiveFlagVisible, FTypeID))
            return true;
    }
    return false;
}

void TWireComponent::DrawSelectionState(QPainter& ACanvas)
{
    if (FIsInMultiSelectScope)
        DrawHoverBorder(ACanvas);
    else if (FIsSelected && !FIsMakeSnapshot && FIsFillSelectedBackground)
        DrawSelectedBackground(ACanvas);
    else if (FIsHovered)
        DrawHoverBorder(ACanvas);
}

void TWireComponent::DrawHoverBorder(QPainter& ACanvas)
{
    ACanvas.save();
    ACanvas.setOpacity(1);
    OutlineInset(ACanvas, LocalRect(), SelectionOutlineColor());
    ACanvas.restore();
}

void TWireComponent::DrawSelectedBackground(QPainter& ACanvas)
{
    ACanvas.save();
    ACanvas.setOpacity(1);
    OutlineInset(ACanvas, LocalRect(), SelectionOutlineColor());
    ACanvas.restore();
}

void TWireComponent::DrawLinkAreas(QPainter& ACanvas)
{
    if (FIsCommentCom)
        return;
    const bool invisual = TWireFactory::IsInvisualInteractiveCom(FTypeID);
    for (int i = 0; i < Links()->Count(); ++i) {
        const TWireLink* link = Links()->Item(i);
        const QRectF r = link->FArea.Coords();
        float opacity = FIsShow ? FLinkAreaOpacity : 0;
        if (FIsShowLinkAreaWhenHover && i == FLinkAreaHoverIndex && FIsShow)
            opacity = 0.3f;
        ACanvas.save();
        ACanvas.setOpacity(ACanvas.opacity() * opacity);
        if (const TAlphaColor fill = LinkAreaFill(Links(), InteractiveEntries(), i, invisual))
            ACanvas.fillRect(r, Argb(fill));
        ACanvas.restore();
    }
}

void TWireComponent::DrawLinkFlag(QPainter& ACanvas, int AIndex)
{
    if (AIndex < 0 || AIndex >= Links()->Count() || AIndex >= InteractiveEntries()->Count())
        return;
    const TWireLink* link = Links()->Item(AIndex);
    const TInteractiveEntry* entry = InteractiveEntries()->Item(AIndex);
    const float zoom = FPageLayer && FPageLayer->GetScaleValue() > 0 ? FPageLayer->GetScaleValue() : 1;
    const QRectF local = LocalRect();
    auto scaled = [zoom](const QImage& img) {
        return QSizeF(std::nearbyint(img.width() / zoom), std::nearbyint(img.height() / zoom));
    };
    const bool preview = GetIsPreview();
    if (!preview && LinkFlagWanted(link, FLinkFlagVisible)) {
        const QImage img = GetResourceManager().GetPicRes(
            link->TargetPageID() == TWireLink::BackTarget ? QStringLiteral("linkedSource") : QStringLiteral("linkFlag"));
        const QSizeF sz = scaled(img);
        const QRectF area = link->FArea.Coords();
        const QRectF r(area.right() - 2 - sz.width(), area.bottom() - 2 - sz.height(), sz.width(), sz.height());
        if (!img.isNull() && local.contains(r))
            ACanvas.drawImage(r, img);
    }
    if (!preview && EntryFlagWanted(entry, FInteractiveFlagVisible, FTypeID)) {
        const QImage img = GetResourceManager().GetPicRes(QStringLiteral("entryFlag"));
        const QSizeF sz = scaled(img);
        const QRectF area = entry->FArea.Coords();
        const QRectF r(area.right() - 2 - sz.width(), area.top() + 2, sz.width(), sz.height());
        if (!img.isNull() && local.contains(r))
            ACanvas.drawImage(r, img);
    }
}

// ---- remark flag and hint ----

QRectF TWireComponent::RemarkFlagRect() const
{
    const QImage flag = GetResourceManager().GetPicRes(QStringLiteral("remarkFlag"));
    const QSizeF size = flag.isNull() ? QSizeF(16, 16) : QSizeF(flag.size());
    return QRectF(GetContentRect().topLeft(), size);
}

void TWireComponent::UpdateRemarkFlag()
{
    const bool shown = FRemarkTextFlagVisible && !FRemarkText.isEmpty();
    if (shown && !FRemarkFlagShown)
        FRemarkTextShowed = false;
    FRemarkFlagShown = shown;
    if (shown && scene()) // cursors matter only on a shown page (never on worker-built ones)
        setCursor(GetIsPreview() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    SetHint();
    Repaint();
}

void TWireComponent::RemarkFlagMouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    FRemarkTextShowed = !FRemarkTextShowed;
    if (OnRemarkMouseDownDispatch)
        OnRemarkMouseDownDispatch(this, AButton, AShift, AX, AY);
}

void TWireComponent::SetHintVisible(bool AValue)
{
    FHintVisible = AValue;
    SetHint();
}

void TWireComponent::SetHint()
{
    CancelObjectHint(this);
}

// ---- geometry ----

QRectF TWireComponent::GetPaddedRect() const
{
    return LocalRect().marginsRemoved(CanvasPadding());
}

QRectF TWireComponent::GetContentRect() const
{
    QRectF r = GetPaddedRect();
    if (FModel)
        r.adjust(FModel->L().width(), FModel->T().height(), -FModel->R().width(), -FModel->B().height());
    return r;
}

float TWireComponent::GetScrollBarSize() const
{
    return (FIsShowHorizontalBar || FIsShowVerticalbar) ? kScrollBarSize : 0;
}

QRectF TWireComponent::GetValidBound() const
{
    const QRectF bounds = mapRectToParent(LocalRect());
    return QRectF(QPointF(X(), Y()), bounds.bottomRight());
}

bool TWireComponent::IntersectsWith(const QRectF& ARect) const
{
    return QRectF(X(), Y(), Width(), Height()).intersects(ARect);
}

QRectF TWireComponent::GetAbsoluteRect() const
{
    const QRectF r = mapRectToScene(LocalRect());
    const double gx = FBoundGap * FScaleX, gy = FBoundGap * FScaleY;
    return r.adjusted(-gx, -gy, gx, gy);
}

bool TWireComponent::PointInObjectLocal(float AX, float AY) const
{
    const QRectF r = LocalRect();
    const double g = FBoundGap;
    if (r.contains(AX, AY))
        return true;
    // The gap strips around the rectangle, half-open so that neighbouring strips never
    // both claim a point on their shared edge.
    auto in = [AX, AY](double l, double t, double rr, double b) { return AX >= l && AX < rr && AY >= t && AY < b; };
    return in(r.left() - g, r.top() - g, r.right() + g, r.top()) || in(r.left() - g, r.bottom(), r.right() + g, r.bottom() + g)
        || in(r.left() - g, r.top(), r.left(), r.bottom()) || in(r.right(), r.top(), r.right() + g, r.bottom());
}

bool TWireComponent::DoContainSelectionPoints(const QPointF& APoint) const
{
    return LocalRect().contains(APoint);
}

QRectF TWireComponent::GetLinkFlagRect(const TWireLink* ALink) const
{
    if (!ALink)
        return QRectF();
    const QRectF a = ALink->FArea.Coords();
    return QRectF(a.right() - 16, a.bottom() - 16, 16, 16);
}

bool IsClippedAwayAt(const QGraphicsItem* AItem, const QPointF& AScenePos)
{
    // The clip path holds the cuts of all ancestors, in the item's own coordinates.
    return AItem && AItem->isClipped() && !AItem->clipPath().contains(AItem->mapFromScene(AScenePos));
}

QPainterPath TWireComponent::shape() const
{
    QPainterPath path;
    path.addRect(LocalRect().adjusted(-FBoundGap, -FBoundGap, FBoundGap, FBoundGap));
    return path;
}

bool TWireComponent::contains(const QPointF& APoint) const
{
    return PointInObjectLocal(float(APoint.x()), float(APoint.y()));
}

QRectF TWireComponent::boundingRect() const
{
    QRectF r = LocalRect().adjusted(-FBoundGap, -FBoundGap, FBoundGap, FBoundGap);
    if (FIsUseShadowEffect) {
        const QPointF off = ShadowOffsetVector(FShadowAngle.Value(), FShadowOffset.Value());
        r |= LocalRect().translated(off).adjusted(-4, -4, 4, 4);
    }
    return r;
}

// ---- pictures ----

QImage TWireComponent::MakeShotFeatureBitmap()
{
    const bool oldSelected = FIsSelected;
    const bool oldLink = FLinkFlagVisible, oldEntry = FInteractiveFlagVisible, oldRemark = FRemarkTextFlagVisible;
    const bool oldShowInParent = FIsShowInParent;
    // Whatever happens, each flag gets its own saved visibility back.
    struct Restore {
        TWireComponent* C;
        bool Selected, Link, Entry, Remark, ShowInParent;
        ~Restore()
        {
            C->FIsSelected = Selected;
            C->FLinkFlagVisible = Link;
            C->FInteractiveFlagVisible = Entry;
            C->FRemarkTextFlagVisible = Remark;
            C->FIsShowInParent = ShowInParent;
        }
    } restore{this, oldSelected, oldLink, oldEntry, oldRemark, oldShowInParent};
    FIsSelected = false;
    FLinkFlagVisible = FInteractiveFlagVisible = FRemarkTextFlagVisible = false;
    FIsShowInParent = true;
    QImage img(int(std::nearbyint(Width())), int(std::nearbyint(Height())), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Paint(p);
    return img;
}

// ---- drawn by the page ----

namespace {
// Marks the flags the page set itself on items that are not components: only those are
// taken off again when the items leave the page.
constexpr int kFlaggedByPageKey = 0x57460001;

QList<QPointer<QGraphicsObject>>& QueuedPageRepaints()
{
    static QList<QPointer<QGraphicsObject>> list;
    return list;
}

bool DrawnByPage(const QGraphicsItem* AItem) { return AItem->flags() & QGraphicsItem::ItemHasNoContents; }

void MarkDrawnByPage(QGraphicsItem* AItem, bool AValue)
{
    if (TWireComponent* com = TWireComponent::FromItem(AItem)) {
        com->SetDrawnByPage(AValue);
        return;
    }
    // Another item below a component (a shape, a scroll layer): painted with it. It moves
    // itself, unlike components, so its moves are told to itemChange.
    constexpr QGraphicsItem::GraphicsItemFlags added = QGraphicsItem::ItemHasNoContents
                                                       | QGraphicsItem::ItemSendsGeometryChanges;
    if (AValue) {
        if (DrawnByPage(AItem))
            return;
        const QGraphicsItem::GraphicsItemFlags own = AItem->flags();
        AItem->setFlags(own | added);
        AItem->setData(kFlaggedByPageKey, uint(added & ~own));
    } else {
        const QVariant flagged = AItem->data(kFlaggedByPageKey);
        if (!flagged.isValid())
            return;
        AItem->setFlags(AItem->flags() & ~QGraphicsItem::GraphicsItemFlags(flagged.toUInt()));
        AItem->setData(kFlaggedByPageKey, QVariant());
    }
    for (QGraphicsItem* child : AItem->childItems())
        MarkDrawnByPage(child, AValue);
}
} // namespace

struct TQueuedPageRepaints {
    static void Run()
    {
        const QList<QPointer<QGraphicsObject>> list = std::exchange(QueuedPageRepaints(), {});
        for (const QPointer<QGraphicsObject>& item : list)
            if (item) {
                if (TWireComponent* com = TWireComponent::FromItem(item.data()))
                    com->FPageRepaintQueued = false;
                RepaintItemAreaOnPage(item.data());
            }
    }
};

void RepaintItemOnPage(QGraphicsItem* AItem, const QRectF& ALocal)
{
    if (!DrawnByPage(AItem)) {
        AItem->update(ALocal);
        return;
    }
    if (PageRepaintsHeldCount || !AItem->isVisible() || !AItem->scene())
        return;
    QGraphicsItem* page = AItem->parentItem();
    while (page && DrawnByPage(page))
        page = page->parentItem();
    if (page)
        page->update(AItem->mapRectToItem(page, ALocal.isNull() ? AItem->boundingRect() : ALocal));
}

void RepaintItemAreaOnPage(QGraphicsItem* AItem)
{
    if (!PageRepaintsHeldCount && DrawnByPage(AItem))
        RepaintItemOnPage(AItem, AItem->boundingRect() | AItem->childrenBoundingRect());
}

void RepaintItemAreaOnPageLater(QGraphicsObject* AItem)
{
    if (PageRepaintsHeldCount || !AItem || !DrawnByPage(AItem) || !AItem->scene())
        return;
    if (TWireComponent* com = TWireComponent::FromItem(AItem)) {
        if (std::exchange(com->FPageRepaintQueued, true))
            return;
    } else if (QueuedPageRepaints().contains(AItem)) {
        return;
    }
    if (QueuedPageRepaints().isEmpty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &TQueuedPageRepaints::Run, Qt::QueuedConnection);
    QueuedPageRepaints().append(AItem);
}

void RepaintItemOnPageForChange(QGraphicsItem* AItem, QGraphicsItem::GraphicsItemChange AChange,
                                const QVariant& AValue)
{
    if (PageRepaintsHeldCount || !DrawnByPage(AItem))
        return;
    switch (AChange) {
    // The scene tells every item it takes in that it shows, once, at its first drawing after:
    // only a real change of showing repaints, where it was now or where it is once shown.
    case QGraphicsItem::ItemVisibleChange:
        if (AValue.toBool() != AItem->isVisible()) {
            if (AValue.toBool())
                RepaintItemAreaOnPageLater(AItem->toGraphicsObject());
            else
                RepaintItemAreaOnPage(AItem);
        }
        break;
    case QGraphicsItem::ItemPositionChange:
    case QGraphicsItem::ItemTransformChange:
    case QGraphicsItem::ItemRotationChange:
    case QGraphicsItem::ItemScaleChange:
    case QGraphicsItem::ItemTransformOriginPointChange:
    case QGraphicsItem::ItemParentChange:
    case QGraphicsItem::ItemPositionHasChanged:
    case QGraphicsItem::ItemTransformHasChanged:
    case QGraphicsItem::ItemRotationHasChanged:
    case QGraphicsItem::ItemScaleHasChanged:
    case QGraphicsItem::ItemTransformOriginPointHasChanged:
    case QGraphicsItem::ItemParentHasChanged:
    case QGraphicsItem::ItemZValueHasChanged:
    case QGraphicsItem::ItemOpacityHasChanged:
        RepaintItemAreaOnPage(AItem);
        break;
    default:
        break;
    }
}

QList<QGraphicsItem*> ItemsAtOnPage(QGraphicsScene* AScene, const QPointF& AScenePos)
{
    QList<QGraphicsItem*> out;
    for (QGraphicsItem* item : AScene->items(AScenePos, Qt::IntersectsItemShape, Qt::DescendingOrder)) {
        // A page's content item paints its components' trees in its own paint: they stack
        // right above it.
        const QList<QGraphicsItem*> children = item->childItems();
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            if (TWireComponent* com = TWireComponent::FromItem(*it); com && com->IsDrawnByPage() && !DrawnByPage(item))
                out += ItemsAtInTree(com, AScenePos);
        out.append(item);
    }
    return out;
}

void TWireComponent::SetDrawnByPage(bool AValue)
{
    if (FDrawnByPage == AValue)
        return;
    FDrawnByPage = AValue;
    setFlag(ItemHasNoContents, AValue);
    for (QGraphicsItem* child : childItems())
        MarkDrawnByPage(child, AValue);
}

void TWireComponent::prepareGeometryChange()
{
    if (RepaintsOnPage()) {
        RepaintItemOnPage(this);
        RepaintItemAreaOnPageLater(this);
    }
    QGraphicsObject::prepareGeometryChange();
}

QVariant TWireComponent::itemChange(GraphicsItemChange AChange, const QVariant& AValue)
{
    // Qt tells a component of every step of its setting up: off a page, nothing to route.
    if (!FDrawnByPage)
        return TWireDispatcherControl::itemChange(AChange, AValue);
    if (AChange == ItemChildAddedChange || AChange == ItemChildRemovedChange) {
        // The child as Qt gives it: a QGraphicsItem pointer.
        if (QGraphicsItem* child = *static_cast<QGraphicsItem* const*>(AValue.constData()))
            MarkDrawnByPage(child, AChange == ItemChildAddedChange);
    } else {
        RepaintItemOnPageForChange(this, AChange, AValue);
    }
    return TWireDispatcherControl::itemChange(AChange, AValue);
}
