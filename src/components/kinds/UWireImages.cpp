/*
 * Turns picture files into what the page canvas paints, for a still image, a cover flow and an
 * animated GIF. A path set as the URL leads to a picture, and changing the path, shape or size
 * makes the derived pictures stale. The still image borrows its source from the shared image cache
 * and keeps a second bitmap, fitted and clipped at the canvas scale, which PrepareDraw rebuilds
 * before DrawComponent paints it. The GIF loads its file in PrepareDraw as well and then lets a
 * timer advance the frames. Pictures the user picks are written to the temporary folder first, and
 * the components then point at that copy.
 */
#include "components/kinds/UWireImages.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "components/model/UEditSession.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireImageCache.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireIconAssets.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWorkerCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QPen>
#include <QTimer>
#include <algorithm>
#include <cmath>

// ---- fitting ----

TImageFitRects ComputeImageFitRects(TImageFitMode AMode, const QSizeF& ABitmap, const QSizeF& ATarget)
{
    // Source is the part of the bitmap to read and Dest the place in the target to paint it. The
    // starting pair, whole bitmap onto whole target, is already the stretch result, and it is also
    // what fit and fill return when either size is empty.
    const QRectF B(QPointF(0, 0), ABitmap), T(QPointF(0, 0), ATarget);
    // Guards the ratios below: an empty bitmap would divide by zero, and an empty target would
    // give a scale of zero, by which fill divides.
    const bool both = !B.isEmpty() && !T.isEmpty();
    TImageFitRects r{B, T};
    auto centred = [](const QSizeF& ASize, const QRectF& AIn) {
        return QRectF(AIn.left() + (AIn.width() - ASize.width()) / 2, AIn.top() + (AIn.height() - ASize.height()) / 2,
                      ASize.width(), ASize.height());
    };
    switch (AMode) {
    case TImageFitMode::fmStretch:
        break;
    case TImageFitMode::fmFit:
        if (both) {
            // The smaller ratio keeps the whole picture visible. A 200x100 bitmap in a 100x100
            // target gets min(0.5, 1) = 0.5, so Dest is 100x50 placed at y = 25.
            const qreal s = std::min(T.width() / B.width(), T.height() / B.height());
            r.Dest = centred(B.size() * s, T);
        }
        break;
    case TImageFitMode::fmFill:
        if (both) {
            // The larger ratio covers the target, and the surplus is cut from the source instead
            // of being painted outside. A 200x100 bitmap in a 100x100 target gets max(0.5, 1) = 1,
            // so Source is the 100x100 piece starting at x = 50.
            const qreal s = std::max(T.width() / B.width(), T.height() / B.height());
            r.Source = centred(T.size() / s, B);
        }
        break;
    case TImageFitMode::fmCenter: {
        // No scaling happens in this mode: a side longer than the target is cropped evenly at both
        // ends, and a shorter one is left whole. A 200x100 bitmap in a 100x120 target reads the
        // piece at x = 50, 100 wide and 100 high.
        if (both && (B.width() > T.width() || B.height() > T.height())) {
            QSizeF s = B.size();
            if (B.width() > T.width())
                s.setWidth(T.width());
            if (B.height() > T.height())
                s.setHeight(T.height());
            r.Source = centred(s, B);
        }
        // Dest has the size of the cropped source, so the pixels stay one to one. In the 100x120
        // example it is 100x100, centred at y = 10.
        const QSizeF d(std::min(T.width(), r.Source.width()), std::min(T.height(), r.Source.height()));
        r.Dest = QRectF(std::max<qreal>(0, (T.width() - d.width()) / 2), std::max<qreal>(0, (T.height() - d.height()) / 2),
                        d.width(), d.height());
        break;
    }
    case TImageFitMode::fmTile:
        // Both rectangles describe just the first tile, unscaled and cut to the target. A 30x200
        // bitmap in a 100x100 target gives 30x100; repeating it across the rest is left to
        // FitImageIntoTarget.
        if (B.width() >= T.width() && B.height() >= T.height())
            r.Source = r.Dest = T;
        else
            r.Source = r.Dest = QRectF(0, 0, std::min(T.width(), B.width()), std::min(T.height(), B.height()));
        break;
    }
    return r;
}

// Renders the bitmap into a new image of the target's size, with the uncovered area transparent. A
// target under one pixel on a side gives a null image, while a null bitmap gives a blank image of
// full size, so callers must tell the two apart.
QImage FitImageIntoTarget(const QImage& ABitmap, TImageFitMode AMode, const QSizeF& ATarget)
{
    // Fractions are cut off, so a target of 99.9 makes 99 pixels, while the fit below still works
    // with the unrounded size.
    const int w = int(std::trunc(ATarget.width())), h = int(std::trunc(ATarget.height()));
    if (w <= 0 || h <= 0)
        return QImage();
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before the painter blends
    // anything onto it.
    out.fill(Qt::transparent);
    if (ABitmap.isNull())
        return out;
    const TImageFitRects r = ComputeImageFitRects(AMode, ABitmap.size(), ATarget);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (AMode == TImageFitMode::fmTile) {
        // One texture fill instead of a draw per tile: a tiny picture in a large target
        // would otherwise take millions of draws.
        const QImage tile = ABitmap.copy(r.Source.toAlignedRect());
        // The texture starts at the image's origin, so the first tile lies in the top left corner
        // and the last ones are cut at the right and bottom edges.
        if (!tile.isNull())
            p.fillRect(QRectF(0, 0, w, h), QBrush(tile));
    } else {
        p.drawImage(r.Dest, ABitmap, r.Source);
    }
    return out;
}

// ---- placeholders ----

void DrawPictureCaption(QPainter& ACanvas, const QRectF& ABounds, const QString& ACaption)
{
    if (ACaption.isEmpty())
        return;
    QFont font = ACanvas.font();
    font.setPixelSize(12);
    const QFontMetricsF fm(font);
    const QSizeF text(fm.horizontalAdvance(ACaption), fm.height());
    // Leaves 5 pixels of white on every side of the text, so a text of 40x15 needs a box of 50x25.
    QRectF box(0, 0, text.width() + 10, text.height() + 10);
    box.moveCenter(ABounds.center());
    // Whole coordinates let the half-pixel inset of the rounded rectangle below give even edges.
    box = QRectF(std::round(box.left()), std::round(box.top()), std::round(box.width()), std::round(box.height()));
    // A caption that does not fit is left out entirely rather than clipped: the 50x25 box is not
    // drawn into bounds 45 wide.
    if (!ABounds.contains(box))
        return;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Qt::white);
    ACanvas.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    ACanvas.setFont(font);
    ACanvas.setPen(Qt::black);
    ACanvas.drawText(box, Qt::AlignCenter, ACaption);
    ACanvas.restore();
}

// Paints the fill, a cross whose ends stay 3 pixels inside the corners, and then the outline on
// top. The painter's state is restored, so callers can go on with their own pen and brush.
void DrawPicturePlaceholder(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AFill, qreal ADiagonalWidth)
{
    ACanvas.save();
    FillSolidRect(ACanvas, ARect, QColor::fromRgba(AFill));
    ACanvas.setPen(QPen(QColor::fromRgba(0xFF666666), ADiagonalWidth));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawLine(QLineF(ARect.left() + 3, ARect.top() + 3, ARect.right() - 3, ARect.bottom() - 3));
    ACanvas.drawLine(QLineF(ARect.right() - 3, ARect.top() + 3, ARect.left() + 3, ARect.bottom() - 3));
    // A crisp 1-pixel outline lies on the rectangle shrunk by half the stroke.
    ACanvas.setPen(QPen(QColor::fromRgba(0xFF666666), 1));
    ACanvas.drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}

namespace {
// Gives the import dialog the page's size. Without a layer or document the answer is a default
// QSize, which Qt treats as invalid rather than as zero by zero.
QSize PageViewSize(const TWireComponent* ACom)
{
    TWirePageDocument* doc = ACom->PageLayer() ? ACom->PageLayer()->GetPageDocument() : nullptr;
    return doc ? doc->PageSize() : QSize();
}

// A new file in the temporary folder with a fresh name and the extension (".png" form).
QString NewTempPictureFile(const QString& AExtension)
{
    // Just the folder is created here; the file itself appears when the caller saves to the
    // returned name. A dot is added where it is missing, so "png" and ".png" lead to the same kind
    // of name, and an empty extension gives a name without one.
    QDir().mkpath(GetTempFolder());
    QString ext = AExtension;
    if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    return QDir(GetTempFolder()).filePath(NewGuidStr() + ext);
}

// Holds the single picker shared by all GIF components. Returning a reference lets the setter
// replace it, and the function-local static is constructed at first use, so the order of static
// initialisation does not matter.
TGifFilePicker& GifFilePicker()
{
    static TGifFilePicker picker;
    return picker;
}
} // namespace

void SetGifFilePicker(TGifFilePicker APicker)
{
    GifFilePicker() = std::move(APicker);
}

// Hands out a copy, so a caller can keep the present picker, install another one and put the first
// back later.
TGifFilePicker GetGifFilePicker()
{
    return GifFilePicker();
}

// ---- image ----

TWireImage::TWireImage() = default;

TWireImage::~TWireImage()
{
    // Gives the cached picture back. The called method also clears the pointer, so running it here
    // after an earlier removal does not return the same reference twice.
    DoComponentRemovedUINotification();
}

void TWireImage::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    // The radius and shape objects are made before the base class initialises, so that a virtual
    // call from there finds them present; IsPlainRectangle and ShapeTypeEnum use them without a
    // null check.
    FRadiusObject = std::make_unique<TRadiusObject>(this);
    FShapeTypeEnum = std::make_unique<TShapeTypeEnum>();
    FShapeTypeEnum->SetShapeType(TShapeType::SbRectangle);
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetBorderVisible(false);
    SetSize(QSizeF(150, 150));
    SetMinSize(QSizeF(1, 1));
}

// Decides between two ways of building and bordering the picture: a plain rectangle needs no clip
// mask, while a rounded one or another shape does.
bool TWireImage::IsPlainRectangle() const
{
    return FShapeType == TShapeType::SbRectangle && FRadiusObject->Radius()->Value() == 0;
}

void TWireImage::SetURL(const QString& AValue)
{
    // An unchanged path skips the cache and just refreshes the inspector. A path for which the
    // cache has no picture ends up as an empty URL, which is how SetNewBitmap notices the failure.
    if (AValue != FURL) {
        FURL = AValue;
        const QImage* bmp = WireImageCache().GetBitmap(AValue);
        SetSourceBitmap(bmp);
        if (!bmp)
            FURL.clear();
    }
    DoSetPropInitiaToInspector();
}

// Takes over a picture that belongs to the cache and gives back the reference to the former one.
// The pointer is borrowed, so this class must not delete it or write through it.
void TWireImage::SetSourceBitmap(const QImage* ABitmap)
{
    if (FSourceBmp != ABitmap)
        WireImageCache().DecrementReference(FSourceBmp);
    FSourceBmp = ABitmap;
    // Until the inspector has been set up or the XML read, there are no rows to update. The flip
    // rows depend on a picture being present, the two radius rows on the shape being a rectangle.
    if (FHasInited) {
        const bool p = FSourceBmp != nullptr;
        for (const char* row : {"RotationAngle", "BorderVisible", "FitMode", "IsAutoSize", "ShapeTypeEnum"})
            DisplayPropertyInInspector(QString::fromLatin1(row), true, false);
        const bool rect = FShapeType == TShapeType::SbRectangle;
        DisplayPropertyInInspector(QStringLiteral("Radius"), rect, false);
        DisplayPropertyInInspector(QStringLiteral("RadiusIsPercent"), rect, false);
        EnablePropertyInInspector(QStringLiteral("FlipHorizontal"), p);
        EnablePropertyInInspector(QStringLiteral("FlipVertical"), p);
        NotifyWorkerPropertyChanged(QStringLiteral("Width"));
    }
    // The fitted bitmap is made from the old source, so it is thrown away here and built again by
    // PrepareDraw.
    DropDrawingBitmap();
    Repaint();
}

// Writes the picture to a new temporary file and shows that file. QImage::save takes the format
// from the file's suffix, so a missing or unsupported extension fails and leaves the present
// picture untouched. This sets the URL directly, whereas LoadImage goes through ChangeProperties.
bool TWireImage::SetNewBitmap(const QImage& ABitmap, const QString& AExtension)
{
    if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0)
        return false;
    const QString file = NewTempPictureFile(AExtension);
    if (!ABitmap.save(file))
        return false;
    SetURL(file);
    return FURL == file;
}

// Copies the fit mode, and with AWholeLook also the flips, shape, rotation, radius, text flag and
// opacity. A source that is not a TWireImage changes nothing. Taking over the rotation can swap
// this component's width and height, as SetRotationAngle does for an odd number of quarter turns.
void TWireImage::TakeCropLook(const ICropImage* AFrom, bool AWholeLook)
{
    const auto* from = dynamic_cast<const TWireImage*>(AFrom);
    if (!from)
        return;
    SetFitMode(from->FFitMode);
    if (!AWholeLook)
        return;
    SetFlipHorizontal(from->FFlipHorizontal);
    SetFlipVertical(from->FFlipVertical);
    SetShapeTypeEnum(from->ShapeTypeEnum());
    SetRotationAngle(from->FRotationAngle);
    SetRadius(from->Radius());
    SetRadiusIsPercent(from->RadiusIsPercent());
    SetShowText(from->FShowText);
    SetAlpha100(from->GetAlpha100());
}

// The cheap way to invalidate: nothing is computed until the next PrepareDraw.
// RebuildDrawingBitmap does the work at once and asks for a repaint.
void TWireImage::DropDrawingBitmap()
{
    FDrawingBmp = QImage();
    FHasDrawingBmp = false;
}

void TWireImage::RebuildDrawingBitmap()
{
    DropDrawingBitmap();
    BuildDrawingBitmap();
    Repaint();
}

// Makes the fitted bitmap in the picture's own unrotated frame; DrawComponent turns it while
// painting. A non-plain shape also gets its outline in FClipMaskPath. The path is emptied first,
// so no outline of an earlier shape or size survives.
void TWireImage::BuildDrawingBitmap()
{
    FClipMaskPath = QPainterPath();
    if (!FSourceBmp || FSourceBmp->isNull()) {
        DropDrawingBitmap();
        return;
    }
    try {
        // The bitmap is made at the canvas zoom so that it stays sharp when enlarged. A scale of
        // zero, below zero or NaN fails the test and becomes 1.
        float scale = PageLayer() ? PageLayer()->GetScaleValue() : 1.0f;
        if (!(scale > 0))
            scale = 1;
        const bool quarter = FRotationAngle == TRotationAngle::TdNinety
            || FRotationAngle == TRotationAngle::TdTwoHundredSeventy;
        const qreal w = Width(), h = Height();
        // No bitmap side beyond what the decoder accepts: the scale steps down first.
        while (scale > 1 && (w * scale > kMaxImageSide || h * scale > kMaxImageSide))
            scale -= 1;
        // At 90 and 270 degrees the sides are exchanged, because the picture is fitted before it
        // is turned: a component of 100x40 at scale 1 needs a bitmap of 40x100.
        QSizeF target = quarter ? QSizeF(h * scale, w * scale) : QSizeF(w * scale, h * scale);
        target = target.boundedTo(QSizeF(kMaxImageSide, kMaxImageSide));
        // A huge component gets a smaller picture, scaled up when painted.
        const qreal pixels = target.width() * target.height();
        // The square root spreads the reduction over both sides and keeps the aspect. At four
        // times the pixel limit the factor is sqrt(1/4) = 0.5, so both sides are halved.
        if (pixels > qreal(kMaxImagePixels))
            target *= std::sqrt(qreal(kMaxImagePixels) / pixels);

        QImage work = *FSourceBmp;
        const bool plain = IsPlainRectangle();
        if (plain)
            work = work.mirrored(FFlipHorizontal, FFlipVertical);
        work = FitImageIntoTarget(work, FFitMode, target);

        if (!plain && !work.isNull()) {
            // The clip is applied in the picture's own frame, so it turns with the picture.
            const qreal r = FRadiusObject->UsedRadiusValue() * scale;
            QImage clipped(work.size(), QImage::Format_ARGB32_Premultiplied);
            clipped.fill(Qt::transparent);
            {
                // The block ends the painter before the image is replaced by its mirrored copy; an
                // image must not be reassigned while a painter is still active on it.
                QPainter p(&clipped);
                p.drawImage(QRectF(QPointF(0, 0), QSizeF(clipped.size())), work);
            }
            // The flip comes before the mask, so the picture is mirrored but the shape's outline
            // is not.
            clipped = clipped.mirrored(FFlipHorizontal, FFlipVertical);
            QRectF maskRect(QPointF(0, 0), QSizeF(clipped.size()));
            // With a border the mask moves in by half of the one-pixel stroke, scaled to bitmap
            // pixels, so that the picture ends under the middle of the line.
            if (BorderVisible())
                maskRect.adjust(0.5 * scale, 0.5 * scale, -0.5 * scale, -0.5 * scale);
            QPainterPath clip;
            BuildClipShapePath(FShapeType, maskRect, TRotationAngle::TdZero, float(r), clip);
            // The outline filled on a transparent mask; the picture keeps only where the mask has alpha.
            QImage mask(clipped.size(), QImage::Format_ARGB32_Premultiplied);
            mask.fill(Qt::transparent);
            {
                QPainter m(&mask);
                m.setRenderHint(QPainter::Antialiasing, true);
                m.fillPath(clip, Qt::black);
            }
            {
                QPainter p(&clipped);
                // DestinationIn multiplies the picture's alpha by the mask's. The antialiased rim
                // of the mask therefore becomes a soft edge, which a clip path on the painter
                // would not give.
                p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                p.drawImage(0, 0, mask);
            }
            work = clipped;
            // The outline in the component's own coordinates, for the border.
            QRectF localMask = LocalRect();
            if (BorderVisible())
                localMask.adjust(0.5, 0.5, -0.5, -0.5);
            BuildClipShapePath(FShapeType, localMask, TRotationAngle::TdZero, FRadiusObject->UsedRadiusValue(),
                               FClipMaskPath);
        }
        FDrawingBmp = work;
        FHasDrawingBmp = !work.isNull();
    } catch (const std::exception&) {
        DropDrawingBitmap();
        if (FInResize && FSourceBmp) {
            FDrawingBmp = *FSourceBmp;
            FHasDrawingBmp = true;
        }
    }
}

// The size of the picture before it is turned. It has to swap its sides for the same two angles as
// BuildDrawingBitmap, or the bitmap would be painted distorted.
QSizeF TWireImage::PictureSize() const
{
    const bool quarter = FRotationAngle == TRotationAngle::TdNinety
        || FRotationAngle == TRotationAngle::TdTwoHundredSeventy;
    return quarter ? QSizeF(Height(), Width()) : Size();
}

// Maps the unrotated picture onto the component's rectangle. A rotation about the origin moves the
// picture outside, and the translation brings it back. At 90 degrees a point (x, y) goes to (Width
// - y, x), so the picture's top left corner lands at the component's top right.
QTransform TWireImage::PictureTransform() const
{
    QTransform t;
    switch (FRotationAngle) {
    case TRotationAngle::TdZero:
        break;
    case TRotationAngle::TdNinety:
        t.translate(Width(), 0);
        t.rotate(90);
        break;
    case TRotationAngle::TdOneHundredEighty:
        t.translate(Width(), Height());
        t.rotate(180);
        break;
    case TRotationAngle::TdTwoHundredSeventy:
        t.translate(0, Height());
        t.rotate(270);
        break;
    }
    return t;
}

void TWireImage::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    // Builds the bitmap lazily, so several property changes in a row that merely drop it cost one
    // build. Without a source the flag stays false, and the call returns early at each draw.
    if (!FHasDrawingBmp)
        BuildDrawingBitmap();
}

void TWireImage::DrawComponent(QPainter& ACanvas)
{
    const QRectF R = GetContentRect();
    // Chooses between placeholder and picture for the whole method; the caption further down
    // depends on it too.
    const bool hasPicture = FHasDrawingBmp && !FDrawingBmp.isNull();
    if (!hasPicture) {
        ACanvas.save();
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor::fromRgba(0xFF666666), 0.5);
        ACanvas.setPen(pen);
        ACanvas.setBrush(QColor::fromRgba(GetColor()));
        switch (FShapeType) {
        case TShapeType::SbEllipse: {
            ACanvas.drawEllipse(R);
            // The cross is inset by a fifth on each side so that its ends stay inside the ellipse.
            // They lie at 0.6 of each half axis, and 0.36 + 0.36 = 0.72 is below 1.
            const qreal dx = R.width() * 0.2, dy = R.height() * 0.2;
            const QRectF in = R.adjusted(dx, dy, -dx, -dy);
            ACanvas.drawLine(in.topLeft(), in.bottomRight());
            ACanvas.drawLine(in.topRight(), in.bottomLeft());
            break;
        }
        case TShapeType::SbRectangle:
            ACanvas.setRenderHint(QPainter::Antialiasing, false);
            DrawPicturePlaceholder(ACanvas, R, GetColor(), 0.5);
            break;
        default: {
            QPainterPath outline;
            BuildClipShapePath(FShapeType, R, TRotationAngle::TdZero, FRadiusObject->UsedRadiusValue(), outline);
            ACanvas.setBrush(Qt::NoBrush);
            ACanvas.drawPath(outline);
            break;
        }
        }
        ACanvas.restore();
    } else if (IsShow() || !GetIsPreview()) {
        // On the canvas the picture is painted even when the component is set not to show; in
        // preview it is left out.
        ACanvas.save();
        ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The flag combines the rotation with the painter's present transform. Replacing that
        // transform would lose the component's position and the zoom.
        ACanvas.setTransform(PictureTransform(), true);
        // The bitmap may have more or fewer pixels than the component, depending on zoom and
        // limits; painting into PictureSize brings it back to component units.
        ACanvas.drawImage(QRectF(QPointF(0, 0), PictureSize()), FDrawingBmp);
        ACanvas.restore();
    }
    if (FShowText && !hasPicture)
        DrawPictureCaption(ACanvas, LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), Caption());
    if (BorderVisible()) {
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(0xFF666666), 1));
        ACanvas.setBrush(Qt::NoBrush);
        if (IsPlainRectangle()) {
            // Shrinking by half a pixel on both sides leaves nothing of a side that is 1 or less,
            // so such a component gets no border line.
            if (Width() > 1 && Height() > 1)
                ACanvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
        } else {
            ACanvas.setRenderHint(QPainter::Antialiasing, true);
            // The outline was made in the component's coordinates and is drawn after the picture's
            // transform has been restored, so it does not turn with the picture.
            ACanvas.drawPath(FClipMaskPath);
        }
        ACanvas.restore();
    }
}

// Changes the angle and, for an odd number of quarter turns, exchanges width and height around the
// centre. The enum's values count quarter turns, so a difference of 1 or 3 means the sides change
// places and 2 means they do not.
void TWireImage::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    const float w = Width(), h = Height();
    const int diff = std::abs(int(AValue) - int(FRotationAngle));
    FRotationAngle = AValue;
    NotifyWorkerPropertyChanged(QStringLiteral("RotationAngle"));
    // Before initialisation the size is left alone, because a stored size already belongs to the
    // stored angle.
    if ((diff == 1 || diff == 3) && FHasInited) {
        const qreal cx = X() + w / 2.0, cy = Y() + h / 2.0;
        // A component at (10, 20) of 100x40 has its centre at (60, 40). Turned to 40x100 it moves
        // to (40, -10), rounded to whole units, and the canvas may then correct the position.
        QPointF pos(std::nearbyint(cx - h / 2.0), std::nearbyint(cy - w / 2.0));
        if (IPageWorkerCanvas* canvas = WorkerCanvas(this))
            pos = canvas->VerifyComPos(float(pos.x()), float(pos.y()), h, w);
        SetPoisition(float(pos.x()), float(pos.y()));
        SetSize(QSizeF(h, w));
    }
    RebuildDrawingBitmap();
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                                              QStringLiteral("Height")}, false);
}

// The wrapper is brought into line with FShapeType at each read, so FShapeType is the value that
// counts. The returned object stays owned by the component.
TShapeTypeEnum* TWireImage::ShapeTypeEnum() const
{
    FShapeTypeEnum->SetShapeType(FShapeType);
    return FShapeTypeEnum.get();
}

void TWireImage::SetShapeTypeEnum(TShapeTypeEnum* AValue)
{
    if (AValue)
        SetShapeType(AValue->ShapeType());
}

void TWireImage::SetShapeType(TShapeType AValue)
{
    FShapeType = AValue;
    FShapeTypeEnum->SetShapeType(AValue);
    // The radius has a meaning just for a rectangle that has a picture, so both rows are disabled
    // otherwise.
    const bool radiusRows = AValue == TShapeType::SbRectangle && FSourceBmp;
    EnablePropertyInInspector(QStringLiteral("Radius"), radiusRows);
    EnablePropertyInInspector(QStringLiteral("RadiusIsPercent"), radiusRows);
    RebuildDrawingBitmap();
}

void TWireImage::SetRadius(const TRange* AValue)
{
    if (!AValue)
        return;
    FRadiusObject->SetRadius(AValue);
    RebuildDrawingBitmap();
}

void TWireImage::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    RebuildDrawingBitmap();
}

void TWireImage::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    FFlipHorizontal = AValue;
    RebuildDrawingBitmap();
}

void TWireImage::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    RebuildDrawingBitmap();
}

void TWireImage::SetFitMode(TImageFitMode AValue)
{
    if (AValue == FFitMode)
        return;
    FFitMode = AValue;
    RebuildDrawingBitmap();
}

void TWireImage::SetShowText(bool AValue)
{
    FShowText = AValue;
    Repaint();
}

void TWireImage::DoSizeChanged()
{
    // A size can be set before Initialize has made the radius object, and then there is nothing to
    // adapt.
    if (!FRadiusObject)
        return;
    // The radius is checked against the new size before the next build uses it.
    FRadiusObject->VerifyRadius();
    FInResize = true;
    DropDrawingBitmap();
    FInResize = false;
}

// With auto size on, the component takes the picture's pixel size and gives up its size modes.
// Turning it off returns both directions, unless the size is locked.
void TWireImage::DoSetIsAutoSize(bool AValue)
{
    TWireComponent::DoSetIsAutoSize(AValue);
    if (AValue) {
        SetSizeModes(TComSizeModes());
        if (FSourceBmp && !FSourceBmp->isNull())
            SetSize(QSizeF(FSourceBmp->size()));
    } else if (!SizeLocked()) {
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    }
}

void TWireImage::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    // Most rows make sense just with a picture. IsAutoSize is also refused inside a repeat,
    // matching XMLToProperty, which turns it off there.
    const bool p = FSourceBmp && !FURL.isEmpty();
    for (const char* row : {"RotationAngle", "BorderVisible", "FitMode", "FlipHorizontal", "FlipVertical"})
        EnablePropertyInInspector(QString::fromLatin1(row), p);
    const bool radius = p && FShapeType == TShapeType::SbRectangle;
    EnablePropertyInInspector(QStringLiteral("Radius"), radius);
    EnablePropertyInInspector(QStringLiteral("RadiusIsPercent"), radius);
    EnablePropertyInInspector(QStringLiteral("IsAutoSize"), p && RepeatID().isEmpty());
    DisplayPropertyInInspector(QStringLiteral("ShowText"), !p, false);
    // From here on, changes of the source update the inspector, and quarter turns exchange the
    // sides.
    FHasInited = true;
}

// Derives the height from the present width and the picture's aspect: a 400x200 picture at width
// 100 gives a height of 50. Without a picture the size stays as it is.
void TWireImage::FitToWidth()
{
    if (FSourceBmp && !FSourceBmp->isNull())
        SetHeight(Width() * FSourceBmp->height() / FSourceBmp->width());
}

void TWireImage::FitToHeight()
{
    if (FSourceBmp && !FSourceBmp->isNull())
        SetWidth(Height() * FSourceBmp->width() / FSourceBmp->height());
}

void TWireImage::ActualSize()
{
    if (FSourceBmp && !FSourceBmp->isNull())
        SetSize(QSizeF(FSourceBmp->size()));
}

// Shows an existing file cropped to fill. A missing file changes neither the mode nor the picture.
// The size is taken after SetURL, because ActualSize reads the new source.
void TWireImage::SetAutoFitValue(const QVariant& AValue)
{
    const QString file = AValue.toString();
    if (!QFileInfo::exists(file))
        return;
    SetFitMode(TImageFitMode::fmFill);
    SetURL(file);
    if (IsAutoSize())
        ActualSize();
}

QList<TWireComAssistActionKind> TWireImage::GetAssistActionKinds() const
{
    using K = TWireComAssistActionKind;
    // Without a picture, loading one is the sole action offered. Crop and break are held back
    // inside a repeat.
    if (FURL.isEmpty())
        return {K::asImg};
    if (RepeatID().isEmpty())
        return {K::asCrop, K::asBreak, K::asImg, K::asRotation, K::asHFlip, K::asVFlip};
    return {K::asImg, K::asRotation, K::asHFlip, K::asVFlip};
}

void TWireImage::ChangeByAssist(const QString& APropName, const QVariant& AValue)
{
    // The change tells the component's listeners itself; the inspector is told here.
    ChangeProperties(this, {{APropName, AValue}});
    NotifyWorkerPropertyChanged(APropName);
}

void TWireImage::SetAssistValue(TWireComAssistActionKind AKind, const QVariant&)
{
    using K = TWireComAssistActionKind;
    switch (AKind) {
    case K::asImg:
        LoadImage();
        break;
    case K::asRotation:
        // The next quarter turn, going from 270 degrees back to zero: (3 + 1) % 4 = 0. The value
        // travels as the enum's text, the same form that the XML uses.
        ChangeByAssist(QStringLiteral("RotationAngle"), EnumToStr(TRotationAngle((int(FRotationAngle) + 1) % 4)));
        break;
    case K::asHFlip: ChangeByAssist(QStringLiteral("FlipHorizontal"), !FFlipHorizontal); break;
    case K::asVFlip: ChangeByAssist(QStringLiteral("FlipVertical"), !FFlipVertical); break;
    default:
        break; // crop and slice belong to the page canvas
    }
}

void TWireImage::DoComponentRemovedUINotification()
{
    DropDrawingBitmap();
    WireImageCache().DecrementReference(FSourceBmp);
    FSourceBmp = nullptr;
}

bool TWireImage::DoExecuteReturnKey()
{
    LoadImage();
    return false;
}

void TWireImage::DoDoubleClickAfterSelected()
{
    LoadImage();
}

void TWireImage::LoadImage()
{
    QImage bitmap;
    QString fileName;
    bool originSize = false;
    // The dialog fills its results by reference. A null bitmap or an empty file name leaves the
    // component's properties unchanged.
    ShowImportImageDialog(IsMobilePlatform(PagePlatform()), bitmap, fileName, originSize, false, PageViewSize(this));
    if (!bitmap.isNull() && bitmap.width() > 0 && bitmap.height() > 0 && !fileName.isEmpty()) {
        // The picture goes to a file of its own, which the change then shows.
        const QString file = NewTempPictureFile(QFileInfo(fileName).suffix());
        if (bitmap.save(file)) {
            TPropValues values{{QStringLiteral("URL"), file}};
            // When the original size is wanted, it goes into the same ChangeProperties call as the
            // URL, so picture and size change together.
            if (originSize)
                values << qMakePair(QStringLiteral("Width"), QVariant(float(bitmap.width())))
                       << qMakePair(QStringLiteral("Height"), QVariant(float(bitmap.height())));
            ChangeProperties(this, values);
            if (originSize && FSourceBmp)
                if (IWorkerEditor* editor = WorkerEditor())
                    editor->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
        }
    }
    DropDrawingBitmap();
    Repaint();
}

void TWireImage::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The node is set after the base class has written, so the following writes go to this
    // component whatever node the base class left selected. The same order holds for reading.
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("rotationAngle"), EnumToStr(FRotationAngle));
    r.WriteXmlString(QStringLiteral("clipShapeType"), EnumToStr(FShapeType));
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObject->Radius()->Value());
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    r.WriteXmlString(QStringLiteral("URL"), FURL);
    r.WriteXmlBoolean(QStringLiteral("flipHorizontal"), FFlipHorizontal);
    r.WriteXmlBoolean(QStringLiteral("flipVertical"), FFlipVertical);
    r.WriteXmlString(QStringLiteral("fitMode"), EnumToStr(FFitMode));
    r.WriteXmlBoolean(QStringLiteral("showText"), FShowText);
}

void TWireImage::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    if (!RepeatID().isEmpty())
        SetIsAutoSize(false);
    // The angle is read before FHasInited is set. Otherwise SetRotationAngle would exchange the
    // width and height that the base class has just read.
    SetRotationAngle(StrToEnum<TRotationAngle>(r.ReadXmlString(QStringLiteral("rotationAngle"))));
    FShapeType = StrToEnum<TShapeType>(r.ReadXmlString(QStringLiteral("clipShapeType")));
    FShapeTypeEnum->SetShapeType(FShapeType);
    FRadiusObject->InitValue(r.ReadXmlFloat(QStringLiteral("radius")), r.ReadXmlBoolean(QStringLiteral("radiusIsPercent")));
    FHasInited = true;
    // These fields are assigned directly instead of through their setters, each of which would
    // rebuild the bitmap. SetURL follows last, when everything the build depends on is known.
    FFlipHorizontal = r.ReadXmlBoolean(QStringLiteral("flipHorizontal"));
    FFlipVertical = r.ReadXmlBoolean(QStringLiteral("flipVertical"));
    FFitMode = StrToEnum<TImageFitMode>(r.ReadXmlString(QStringLiteral("fitMode")));
    FShowText = r.ReadXmlBoolean(QStringLiteral("showText"));
    SetURL(r.ReadXmlString(QStringLiteral("URL")));
    // A loaded image starts without a border, as a new one does, whatever the base class has read.
    SetBorderVisible(false);
    DropDrawingBitmap();
}

// ---- cover flow ----

void TWireCoverFlow::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FIsAutoDrawlSkin = false;
    // The first image asset supplies the background, and its scale-9 rectangle marks where the
    // cover lies in it. An empty rectangle leaves FPictureRect at its former value.
    if (Model() && !Model()->ImageAssetData().empty()) {
        const TWireModelAssetData& asset = *Model()->ImageAssetData().front();
        FBgBmp = asset.GetResourceBitmap();
        const QRectF s9 = asset.Scale9();
        if (s9.width() > 0 && s9.height() > 0)
            FPictureRect = s9;
    }
    SetSize(QSizeF(482, 197));
}

void TWireCoverFlow::SetURL(const QString& AValue)
{
    if (AValue != FURL) {
        FURL = AValue;
        QImage picture;
        QFile f(AValue);
        // A file that is missing, too large or cannot be decoded leaves a null picture, which
        // clears both the URL and the cover. The picture is held by value here and does not go
        // through the image cache.
        if (!AValue.isEmpty() && f.size() <= kMaxImageFileBytes && f.open(QIODevice::ReadOnly))
            picture = DecodeWireImage(f.readAll());
        if (picture.isNull())
            FURL.clear();
        SetCoverPicture(picture);
    }
    DoSetPropInitiaToInspector();
}

void TWireCoverFlow::SetCoverPicture(const QImage& ABitmap)
{
    FImage = ABitmap;
    if (!ABitmap.isNull() && FHasInited)
        NotifyWorkerPropertyChanged(QStringLiteral("Width"));
    Repaint();
}

QRectF TWireCoverFlow::BackgroundRect() const
{
    QRectF R = GetContentRect();
    // Keeps the bar's height plus a gap of 2 free at the bottom: a bar of 10 takes 12 off the
    // background.
    if (ShowHorizontalScrollBar())
        R.setBottom(R.bottom() - (GetScrollBarSize() + 2));
    return R;
}

QRectF TWireCoverFlow::CoverRect() const
{
    const QRectF R = BackgroundRect();
    // The cover's place is given in background pixels and scaled separately for each axis. A
    // background of 1000x400 painted at 500x200 turns a cover at (100, 50) of 200x200 into (50,
    // 25) of 100x100. Without a background the two constants serve as its size.
    const qreal bw = FBgBmp.isNull() ? 993 : FBgBmp.width(), bh = FBgBmp.isNull() ? 406 : FBgBmp.height();
    const qreal sx = R.width() / bw, sy = R.height() / bh;
    return QRectF(R.left() + FPictureRect.left() * sx, R.top() + FPictureRect.top() * sy, FPictureRect.width() * sx,
                  FPictureRect.height() * sy);
}

void TWireCoverFlow::DrawComponent(QPainter& ACanvas)
{
    const QRectF R = BackgroundRect();
    if (!FBgBmp.isNull())
        ACanvas.drawImage(R, FBgBmp);
    if (!FImage.isNull()) {
        ACanvas.save();
        ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        ACanvas.drawImage(CoverRect(), FImage);
        ACanvas.restore();
    }
    if (ShowHorizontalScrollBar()) {
        const qreal s = GetScrollBarSize();
        // Painting also places the scroll bar: the middle two thirds of the width along the bottom
        // edge, so a width of 480 gives 80 to 400.
        SetHorizontalScrollBarRect(QRectF(QPointF(Width() / 6, Height() - s), QPointF(Width() * 5 / 6, Height())));
    }
}

void TWireCoverFlow::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("HScrollProgress"), ShowHorizontalScrollBar());
    FHasInited = true;
}

void TWireCoverFlow::LoadImage()
{
    QImage bitmap;
    QString fileName;
    bool originSize = false;
    // The choice of original size is not used for a cover, as the picture is scaled into
    // CoverRect.
    ShowImportImageDialog(IsMobilePlatform(PagePlatform()), bitmap, fileName, originSize, false, PageViewSize(this));
    if (!bitmap.isNull() && !fileName.isEmpty()) {
        // A picture that cannot be kept in a file clears the cover, as one that cannot be read.
        const QString target = NewTempPictureFile(QFileInfo(fileName).suffix());
        ChangeProperties(this, {{QStringLiteral("URL"), bitmap.save(target) ? target : QString()}});
    }
    DoSetPropInitiaToInspector();
}

bool TWireCoverFlow::DoExecuteReturnKey()
{
    LoadImage();
    return false;
}

void TWireCoverFlow::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), FURL);
}

void TWireCoverFlow::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetURL(r.ReadXmlString(QStringLiteral("URL")));
}

// ---- GIF player ----

TWireGifPlayer::TWireGifPlayer(QObject* AOwner) : QObject(AOwner)
{
    FTimer = new QTimer(this);
    // The timer fires once per frame, because the frames of a GIF can have different delays;
    // ScheduleNext starts it again with the delay of the frame now shown.
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, [this] {
        // The frame has to come first: if it cannot be read, NextFrame stops the play, and
        // ScheduleNext then finds FPlaying false and does not restart the timer.
        NextFrame();
        ScheduleNext();
    });
}

TWireGifPlayer::~TWireGifPlayer() = default;

// Loads the file and decodes its first frame, answering whether there is one to show. Play is
// stopped by the Clear, so the caller has to start it again.
bool TWireGifPlayer::LoadFromFile(const QString& AFileName)
{
    Clear();
    QImageReader probe(AFileName, "gif");
    const QSize screen = probe.size();
    // The size is checked before any frame is decoded, so an oversized file costs no image memory.
    // The product is taken in 64 bits because two large sides could overflow an int.
    if (!probe.canRead() || !screen.isValid() || screen.width() > kMaxImageSide || screen.height() > kMaxImageSide
        || qint64(screen.width()) * screen.height() > kMaxImagePixels)
        return false;
    auto movie = std::make_unique<QMovie>(AFileName, QByteArray("gif"));
    // Frames are decoded again on every round instead of being kept, which holds memory down for
    // long animations.
    movie->setCacheMode(QMovie::CacheNone);
    if (!movie->isValid())
        return false;
    FMovie = std::move(movie);
    FScreenSize = screen;
    FFrameCount = std::max(0, FMovie->frameCount());
    NextFrame();
    return !FFrame.isNull();
}

void TWireGifPlayer::Clear()
{
    Stop();
    FMovie.reset();
    FFrame = QImage();
    FScreenSize = QSize();
    FFrameCount = 0;
    // -1 stands for no frame, since frame numbers start at 0.
    FCurrent = -1;
}

void TWireGifPlayer::Play()
{
    // Without a movie there is nothing to play, and a second call while playing must not restart
    // the running delay.
    if (!FMovie || FPlaying)
        return;
    FPlaying = true;
    ScheduleNext();
}

void TWireGifPlayer::Stop()
{
    FPlaying = false;
    FTimer->stop();
}

void TWireGifPlayer::ScheduleNext()
{
    if (!FPlaying || !FMovie)
        return;
    // At least 10 ms pass between frames, so a file with a delay of 0 cannot keep the event loop
    // busy without a pause.
    FTimer->start(std::max(10, FMovie->nextFrameDelay()));
}

void TWireGifPlayer::NextFrame()
{
    if (!FMovie)
        return;
    // After the last frame the first jump fails and the second starts over at frame 0, so the
    // animation repeats until it is stopped.
    if (!FMovie->jumpToNextFrame() && !FMovie->jumpToFrame(0)) {
        // A frame that cannot be read ends the play; the last good frame stays.
        Stop();
        return;
    }
    const QImage frame = FMovie->currentImage();
    // An empty image does not replace the shown frame, which avoids a blank flash.
    if (!frame.isNull())
        FFrame = frame;
    FCurrent = FMovie->currentFrameNumber();
    emit FrameShown();
}

// ---- GIF kind ----

TWireGif::TWireGif() = default;

TWireGif::~TWireGif()
{
    // The player is a child object that QObject deletes later, so its timer is stopped here,
    // before this part of the component is gone. It is null if Initialize was not called.
    if (FPlayer)
        FPlayer->Stop();
}

void TWireGif::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                          int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FPlayer = new TWireGifPlayer(this);
    connect(FPlayer, &TWireGifPlayer::FrameShown, this, [this] { Repaint(); });
    SetSize(QSizeF(150, 150));
}

// Just marks the file as not loaded; PrepareDraw reads it. Unlike TWireImage, a path that cannot
// be read stays in the URL.
void TWireGif::SetURL(const QString& AValue)
{
    if (AValue != FURL) {
        FURL = AValue;
        FIsLoaded = false;
    }
    DoSetPropInitiaToInspector();
}

// Answers 0 for an acceptable file, 1 when it is missing or no regular file, 2 when it has too
// many bytes, and 3 when it cannot be read, is too large in pixels or has too many frames. The
// cheap checks come first. ASize stays zero unless at least one frame was counted.
int TWireGif::ValidateGIF(const QString& AFileName, QSize& ASize)
{
    ASize = QSize(0, 0);
    const QFileInfo info(AFileName);
    if (!info.exists() || !info.isFile())
        return 1;
    if (info.size() > kMaxGifBytes)
        return 2;
    QImageReader reader(AFileName, "gif");
    if (!reader.canRead())
        return 3;
    const QSize screen = reader.size();
    if (!screen.isValid() || screen.width() > kMaxImageSide || screen.height() > kMaxImageSide)
        return 3;
    // Counting frames reads through the file, which the byte limit above keeps small.
    const int frames = reader.imageCount();
    if (frames > kMaxGifFrames || frames < 0)
        return 3;
    if (frames > 0)
        ASize = screen;
    return 0;
}

// Turns the result into a yes or no and tells the user the reason. All causes behind code 3 share
// one message.
bool TWireGif::CheckGifFile(const QString& AFileName, QSize& ASize)
{
    switch (ValidateGIF(AFileName, ASize)) {
    case 0:
        return true;
    case 1:
        TAlert::Ok(MessageTexts[msgGifLoadFileFailedHint]);
        return false;
    case 2:
        TAlert::Ok(MessageTexts[msgGifMaxFileSizeHint]);
        return false;
    default:
        TAlert::Ok(MessageTexts[msgGifMaxFrameCountHint]);
        return false;
    }
}

QSize TWireGif::SourceBitmapSize() const
{
    // Zero until a file is loaded, which the sizing methods below take as a sign to leave the size
    // alone.
    return FPlayer && FPlayer->FrameCount() > 0 ? FPlayer->ScreenSize() : QSize(0, 0);
}

void TWireGif::UpdateAutoSize()
{
    if (!IsAutoSize())
        return;
    const QSize s = SourceBitmapSize();
    if (!s.isEmpty())
        SetSize(QSizeF(s));
    if (IWorkerEditor* editor = WorkerEditor())
        editor->UpdateSelection(false);
}

void TWireGif::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    // An empty URL also empties the player, so the former animation neither stays in memory nor
    // keeps its timer running.
    if (FURL.isEmpty()) {
        FPlayer->Clear();
        FIsLoaded = false;
        return;
    }
    // A file that does not exist yet is looked for again at the next draw.
    if (FIsLoaded || !QFileInfo::exists(FURL))
        return;
    try {
        if (FPlayer->LoadFromFile(FURL)) {
            UpdateAutoSize();
            FIsLoaded = true;
            // Preview may have begun before the file was loaded, when Play had no movie and did
            // nothing, so the start is made up for here.
            if (GetIsPreview() && IsShow())
                FPlayer->Play();
            Repaint();
        }
    } catch (const std::exception&) {
        // A file the decoder chokes on leaves the kind unloaded.
        LogHandledException(QStringLiteral("TWireGif.PrepareDraw"));
    }
}

void TWireGif::DrawComponent(QPainter& ACanvas)
{
    if (FURL.isEmpty()) {
        const QRectF r = GetContentRect();
        DrawPicturePlaceholder(ACanvas, r, 0xFFFFFFFF, 1);
        DrawPictureCaption(ACanvas, r.adjusted(0.5, 0.5, -0.5, -0.5), QStringLiteral("Gif"));
        return;
    }
    // With a URL but no decoded frame nothing is painted; the placeholder belongs to the empty
    // URL.
    const QImage& frame = FPlayer->CurrentFrame();
    if (frame.isNull())
        return;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const TImageFitRects r = ComputeImageFitRects(TImageFitMode::fmFit, frame.size(), Size());
    ACanvas.drawImage(r.Dest, frame, r.Source);
    ACanvas.restore();
}

// Entering preview plays the animation if the component is shown, and leaving it stops it at the
// present frame.
void TWireGif::DoSetIsPreview(bool AValue)
{
    TWireComponent::DoSetIsPreview(AValue);
    if (AValue && IsShow())
        FPlayer->Play();
    else if (!AValue)
        FPlayer->Stop();
}

void TWireGif::DoSetIsShowInParent(bool AValue)
{
    TWireComponent::DoSetIsShowInParent(AValue);
    // A component that becomes visible during preview starts here; Play ignores the call if the
    // animation is already running.
    if (AValue && IsPreview() && !FURL.isEmpty())
        FPlayer->Play();
}

void TWireGif::DoSetIsAutoSize(bool AValue)
{
    TWireComponent::DoSetIsAutoSize(AValue);
    if (!AValue) {
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
        return;
    }
    SetSizeModes(TComSizeModes());
    // Without a loaded file there is no size to take yet; PrepareDraw calls UpdateAutoSize once it
    // has loaded one.
    if (FPlayer && FPlayer->FrameCount() > 0)
        UpdateAutoSize();
}

void TWireGif::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("IsAutoSize"), !FURL.isEmpty());
}

void TWireGif::FitToWidth()
{
    const QSize s = SourceBitmapSize();
    if (!FURL.isEmpty() && !s.isEmpty())
        SetHeight(Width() * s.height() / s.width());
}

void TWireGif::FitToHeight()
{
    const QSize s = SourceBitmapSize();
    if (!FURL.isEmpty() && !s.isEmpty())
        SetWidth(Height() * s.width() / s.height());
}

void TWireGif::ActualSize()
{
    const QSize s = SourceBitmapSize();
    if (!s.isEmpty())
        SetSize(QSizeF(s));
}

void TWireGif::LoadImage()
{
    const QString oldURL = FURL;
    QString path;
    QSize size;
    try {
        // With no picker installed, the choice counts as empty and nothing changes.
        const QString chosen = GifFilePicker() ? GifFilePicker()() : QString();
        if (!chosen.isEmpty()) {
            QDir().mkpath(GetTempFolder());
            const QString target = QDir(GetTempFolder()).filePath(NewGuidStr() + QStringLiteral(".gif"));
            // The file is copied first and the copy is checked, so what passed the check is what
            // the component will show, even if the user's own file changes later.
            CopyFileForce(chosen, target);
            if (CheckGifFile(target, size))
                path = target;
        }
    } catch (const std::exception& e) {
        // A failed copy or check is logged and handled like a cancelled choice.
        TLogger::GetInstance()->Warn(QStringLiteral("TWireGif.LoadImage: %1").arg(ExceptionMessage(e)));
        path.clear();
    }
    if (!path.isEmpty()) {
        // The picture's own size comes with it, in the same step.
        TPropValues values;
        if (!size.isEmpty())
            values << qMakePair(QStringLiteral("Width"), QVariant(float(size.width())))
                   << qMakePair(QStringLiteral("Height"), QVariant(float(size.height())));
        values << qMakePair(QStringLiteral("URL"), QVariant(path));
        ChangeProperties(this, values);
        // Tells the inspector just when the change took effect and the URL really differs.
        if (FURL != oldURL)
            NotifyWorkerPropertyChanged(QStringLiteral("URL"));
    }
    Repaint();
}

void TWireGif::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), FURL);
}

void TWireGif::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Reading the document does not decode the animation; that waits until the component is first
    // drawn.
    SetURL(r.ReadXmlString(QStringLiteral("URL")));
}

#include "moc_UWireImages.cpp"
