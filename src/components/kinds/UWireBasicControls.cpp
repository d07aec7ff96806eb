/*
 * Paints simple shapes and icons as graphics items, and looks icons up in a replaceable,
 * process-wide library of callbacks. Each paint runs PrepareDraw, which brings cached data up to
 * date, and then DrawContent, which uses it. An icon draws from either SVG data or a bitmap, and
 * whether FSvgData is empty decides which path runs. Its setters record what changed and call
 * Invalidate; the costly loading, recolouring and turning wait until the next paint.
 */
#include "components/kinds/UWireBasicControls.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "components/model/UWireIconAssets.h"
#include "components/kinds/UWireItemKinds.h"
#include "Tavren/Tavren.HandledException.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace {
TBasicIconLibrary& BasicIconLibrary()
{
    // A function-local static is created on first use, so the library can be reached during the
    // start-up of other static objects. The reference returned lets SetBasicIconLibrary replace it
    // in place.
    static TBasicIconLibrary library;
    return library;
}
} // namespace

std::optional<QByteArray> ReadSafeSvgFile(const QString& APath)
{
    QFile file(APath);
    if (file.size() > kMaxSvgBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Asks for one byte more than the limit. Memory use stays bounded even if the file grew after
    // the size check, and an oversized read can be told from one exactly at the limit.
    const QByteArray bytes = file.read(kMaxSvgBytes + 1);
    if (!CheckSvgSource(bytes).isEmpty())
        return std::nullopt;
    // The stripped text serves purely as a test that the document can be read. The caller receives
    // the bytes as they were in the file, size attributes included.
    try {
        // The bounded reader must take it as a document.
        if (StripSvgSizeAttributes(bytes).isEmpty())
            return std::nullopt;
    } catch (const std::exception&) {
        // Not a document the bounded reader takes: refused like any unsafe file.
        LogHandledException(QStringLiteral("ReadSafeSvgFile"), TLevel::Debug());
        return std::nullopt;
    }
    return bytes;
}

void SetBasicIconLibrary(TBasicIconLibrary ALibrary)
{
    // Icons that have already loaded their SVG text keep it; the new library is consulted when
    // they next load.
    BasicIconLibrary() = std::move(ALibrary);
}

TBasicIconLibrary GetBasicIconLibrary()
{
    return BasicIconLibrary();
}

bool BasicIconLibraryHasSvg(const QString& AAssetID)
{
    // An unset callback counts as "not found". When it is set, this does the full lookup and
    // discards the text, so it costs as much as fetching the icon.
    return BasicIconLibrary().FindSvg && BasicIconLibrary().FindSvg(AAssetID).has_value();
}

bool FindLibraryPngIcon(const QString& AID, QImage& ABitmap, QString& AURL)
{
    return BasicIconLibrary().FindPng && BasicIconLibrary().FindPng(AID, ABitmap, AURL);
}

// ---- basic control ----

TAbstractBasicControl::TAbstractBasicControl(QGraphicsItem* AParentItem) : TPageDrawnItem(AParentItem) {}

void TAbstractBasicControl::SetSize(const QSizeF& ASize)
{
    if (ASize == FSize)
        return;
    // Qt requires this call before the bounding rectangle changes; otherwise the scene's index can
    // keep the old area and leave stale pixels behind.
    prepareGeometryChange();
    FSize = ASize;
    DoResized();
    Repaint();
}

void TAbstractBasicControl::paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (APainter)
        Paint(*APainter);
}

void TAbstractBasicControl::Paint(QPainter& ACanvas)
{
    // Must come first, because DrawContent of the icon reads the text, mirror flags and bitmap
    // that this step prepares.
    PrepareDraw();
    DrawContent(ACanvas);
}

// ---- shape ----

TBasicShape::TBasicShape(QGraphicsItem* AParentItem)
    : TAbstractBasicControl(AParentItem), FThickness(std::make_unique<TRange>(0.f, 0.f, 0.f, 0.f))
{
}

TBasicShape::~TBasicShape() = default;

void TBasicShape::SetBackgroundColor(TAlphaColor AValue)
{
    if (AValue == FBackgroundColor)
        return;
    FBackgroundColor = AValue;
    Repaint();
}

void TBasicShape::SetBorderColor(TAlphaColor AValue)
{
    if (AValue == FBorderColor)
        return;
    FBorderColor = AValue;
    Repaint();
}

void TBasicShape::SetBorderVisible(bool AValue)
{
    if (AValue == FBorderVisible)
        return;
    FBorderVisible = AValue;
    Repaint();
}

void TBasicShape::SetRadiusX(float AValue)
{
    if (AValue == FRadiusX)
        return;
    FRadiusX = AValue;
    Repaint();
}

void TBasicShape::SetRadiusY(float AValue)
{
    if (AValue == FRadiusY)
        return;
    FRadiusY = AValue;
    Repaint();
}

void TBasicShape::SetShapeType(TBasicShapeType AValue)
{
    if (AValue == FShapeType)
        return;
    FShapeType = AValue;
    Repaint();
}

void TBasicShape::SetThickness(const TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TBasicShape::DrawContent(QPainter& ACanvas)
{
    const QRectF r = boundingRect();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(QColor::fromRgba(FBackgroundColor));
    if (FShapeType == TBasicShapeType::SbEllipse)
        ACanvas.drawEllipse(r);
    else
        ACanvas.drawRect(r);
    const double t = FThickness->Value();
    // The test on t matters because Qt draws a pen of width 0 as a one-pixel line, so a border of
    // no thickness would still show.
    if (FBorderVisible && t > 0) {
        // A stroke spreads evenly to both sides of its path, so the path moves in by half the
        // thickness to stay inside the item. For 100 x 40 and thickness 4 it runs from 2 to 98 and
        // from 2 to 38, and the stroke covers the outer 4 pixels.
        const QRectF b = r.adjusted(t / 2, t / 2, -t / 2, -t / 2);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(FBorderColor), t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        if (FShapeType == TBasicShapeType::SbEllipse)
            ACanvas.drawEllipse(b);
        else
            ACanvas.drawRect(b);
    }
    ACanvas.restore();
}

// ---- icon ----

TBasicIcon::TBasicIcon(QGraphicsItem* AParentItem)
    : TAbstractBasicControl(AParentItem), FIconData(std::make_unique<TIconAssetData>()),
      FSvgData(std::make_unique<TSvgAssetData>())
{
    FSvgData->Clear();
}

TBasicIcon::~TBasicIcon() = default;

void TBasicIcon::SetColor(TAlphaColor AValue)
{
    // Forces the colour to be opaque by setting the alpha byte: 0x80FF0000 is stored as
    // 0xFFFF0000.
    FColor = AValue | 0xFF000000u;
    FPropChangeActions |= paSetColor;
    Invalidate();
}

void TBasicIcon::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    FFlipHorizontal = AValue;
    FPropChangeActions |= paSetFlipHorizontal;
    Invalidate();
}

void TBasicIcon::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    FPropChangeActions |= paSetFlipVertical;
    Invalidate();
}

void TBasicIcon::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    FRotationAngle = AValue;
    FPropChangeActions |= paSetRotation;
    Invalidate();
}

void TBasicIcon::SetSvgData(const ISvgAssetData* AValue)
{
    // Set for null as well. PrepareDraw loads the text when it finds this flag and the SVG data is
    // not empty.
    FPropChangeActions |= paSetfontIcon;
    if (AValue) {
        FIconData->Clear();
        FSvgData->Assign(AValue);
    } else {
        FSvgData->Clear();
    }
    Invalidate();
}

void TBasicIcon::SetIconData(IIconAssetData* AValue)
{
    if (AValue) {
        // Clearing the SVG data switches the icon to the bitmap path and lets Invalidate below
        // drop the old drawing, so that the new bitmap is prepared. Passing null clears the bitmap
        // data but leaves an SVG in place.
        FSvgData->Clear();
        FIconData->Assign(AValue);
    } else {
        FIconData->Clear();
    }
    Invalidate();
}

void TBasicIcon::SetSvgImageVisible(bool AValue)
{
    // Has no effect until an SVG has been prepared for drawing once. Hiding lasts until a property
    // change is pending, since PrepareDraw then makes the picture visible again.
    if (FHasSvgImage)
        FSvgImageVisible = AValue;
    Repaint();
}

void TBasicIcon::Invalidate()
{
    // Emptying FDrawingBmp is what makes PrepareBitmap rebuild it with the current colour, flips
    // and angle. With SVG data present the bitmap is not drawn, so it is left alone.
    if (FSvgData->IsEmpty()) {
        FSvgImageVisible = false;
        FDrawingBmp = QImage();
    }
    Repaint();
}

void TBasicIcon::LoadSvgText()
{
    const QString url = FSvgData->GetURL();
    if (!url.isEmpty() && QFileInfo(url).isFile() && url != FSvgTag) {
        if (const std::optional<QByteArray> text = ReadSafeSvgFile(url)) {
            FSvgText = *text;
            FSvgTag = url;
            return;
        }
    }
    // The library's icon of the font reference; without one the picture stays as it was.
    const QString id = FSvgData->GetIconFontName() + QLatin1Char('_')
        + QStringLiteral("%1").arg(FSvgData->GetIconFontCode(), 4, 16, QLatin1Char('0')).toUpper()
        + QStringLiteral(".svg");
    // The id is the font name, an underscore and the code as at least four upper-case hex digits:
    // a font named X with code 0xE5 gives X_00E5.svg.
    if (BasicIconLibrary().FindSvg)
        if (const std::optional<QByteArray> text = BasicIconLibrary().FindSvg(id))
            FSvgText = *text;
}

void TBasicIcon::PrepareBitmap()
{
    // An existing drawing is reused until Invalidate empties it, so repeated paints do not repeat
    // the work below.
    if (!FDrawingBmp.isNull() || FIconData->IsEmpty())
        return;
    QImage bitmap = FIconData->GetBitmap();
    if (bitmap.isNull()) {
        QString url;
        if (FindLibraryPngIcon(FIconData->GetID(), bitmap, url)) {
            // The library's bitmap is stored back in the icon data, together with its address.
            FIconData->SetBitmap(bitmap);
            FIconData->SetURL(url);
        }
    }
    if (bitmap.isNull())
        return;
    // The order of the steps is part of the result: flipping horizontally and then turning by 90
    // degrees gives the same picture as turning first and flipping vertically, so swapping them
    // would change icons that use both.
    QImage drawing = WireRecolouredPicture(bitmap, FColor);
    if (FFlipHorizontal)
        FlipBitmap(drawing, 1);
    if (FFlipVertical)
        FlipBitmap(drawing, 2);
    switch (FRotationAngle) {
    case TRotationAngle::TdNinety: RotateBitmap(drawing, 90); break;
    case TRotationAngle::TdOneHundredEighty: RotateBitmap(drawing, 180); break;
    case TRotationAngle::TdTwoHundredSeventy: RotateBitmap(drawing, 270); break;
    default: break;
    }
    FDrawingBmp = drawing;
}

void TBasicIcon::PrepareDraw()
{
    if (FSvgData->IsEmpty()) {
        // The change flags are not cleared on this path. A flip set while a bitmap is shown
        // therefore stays pending and is applied if the icon later gets an SVG.
        PrepareBitmap();
        return;
    }
    FHasSvgImage = true;
    if (FPropChangeActions & paSetFlipVertical)
        FSvgMirrorV = FFlipVertical;
    if (FPropChangeActions & paSetFlipHorizontal)
        FSvgMirrorH = FFlipHorizontal;
    if (FPropChangeActions & paSetfontIcon)
        LoadSvgText();
    if (FPropChangeActions != 0) {
        // Cleared after all the tests above have run, so several changes made between two paints
        // are applied together.
        FPropChangeActions = 0;
        FSvgImageVisible = true;
    }
}

void TBasicIcon::DrawContent(QPainter& ACanvas)
{
    const QRectF r = boundingRect();
    if (!FSvgData->IsEmpty()) {
        // The vector picture, in the icon's colour and mirrored as set.
        if (!SvgImageVisible() || FSvgText.isEmpty())
            return;
        // Rendered afresh on each paint at the item's size rounded up, so 23.4 x 16 gives a 24 x
        // 16 picture and no edge is cut off.
        const QImage picture =
            RenderSvgImage(FSvgText, QSize(int(std::ceil(r.width())), int(std::ceil(r.height()))), FColor);
        if (picture.isNull())
            return;
        ACanvas.drawImage(r.topLeft(), picture.mirrored(FSvgMirrorH, FSvgMirrorV));
        return;
    }
    if (FDrawingBmp.isNull()) {
        // Without a bitmap, an outlined box in the icon's colour stands in for it. Line and
        // corners follow the width: 32 gives a line of 1 and a radius of 4, while 80 gives 2 and
        // 10.
        const double t = r.width() > 64 ? 2 : 1;
        ACanvas.save();
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(FColor), t));
        const double radius = r.width() / 8;
        ACanvas.drawRoundedRect(r.adjusted(t / 2, t / 2, -t / 2, -t / 2), radius, radius);
        ACanvas.restore();
        return;
    }
    // The bitmap is scaled to fill the whole item, so its proportions follow those of the item.
    if (FDrawingBmp.width() > 0)
        ACanvas.drawImage(r, FDrawingBmp);
}

#include "moc_UWireBasicControls.cpp"
