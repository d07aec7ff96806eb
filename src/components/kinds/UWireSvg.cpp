/*
 * Shows an SVG file in the component's colour and reads it no earlier than the next paint.
 * ImportSvgFile and XMLToProperty hand a path to SetURL, while ChooseSvgFile changes the URL
 * property; SetURL stores the path and raises paSetfontIcon. PrepareDraw sees that flag, lets
 * LoadPicture fill FSvgData and clears the pending flags. DrawComponent then renders those bytes
 * at the current size, or calls DrawPlaceholder when there are none.
 */
#include "components/kinds/UWireSvg.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UEditSession.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireIconAssets.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace {
TSvgFilePicker& SvgFilePicker()
{
    // A local static is built on the first call, so the picker exists even when it is set during
    // program start. It is empty until then, which ChooseSvgFile tests for.
    static TSvgFilePicker picker;
    return picker;
}
} // namespace

void SetSvgFilePicker(TSvgFilePicker APicker)
{
    SvgFilePicker() = std::move(APicker);
}

TSvgFilePicker GetSvgFilePicker()
{
    return SvgFilePicker();
}

void TWireSvg::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                          int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // New pictures take the catalogue's size.
    SetSize(QSizeF(150, 150));
    SetColor(0xFF666666);
    SetIsProportionAlways(true);
    SetMinSize(QSizeF(8, 8));
}

void TWireSvg::SetURL(const QString& AValue)
{
    if (AValue == FURL || AValue.isEmpty() || !QFileInfo(AValue).isFile())
        return;
    FURL = AValue;
    // The bad mark must go with the old file: PrepareDraw returns early while it is set, and the
    // new file would not be read.
    FIsBadSVG = false;
    FPropChangeActions |= paSetfontIcon;
    Repaint();
}

namespace {
// A copy of the picture file in the temporary folder (none for a file that is no picture);
// a file that cannot be copied leaves the picture as it was, the callers tell the user.
QString SvgCopy(const QString& APath)
{
    // Only the extension is judged here. The contents are checked later, when LoadPicture reads
    // the copy.
    if (QFileInfo(APath).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) != 0)
        return QString();
    // The new name makes each import a different path. Picking the same file again after editing
    // it therefore passes the equality test in SetURL and is read afresh.
    const QString copy = QDir(GetTempFolder()).filePath(NewGuidStr() + QStringLiteral(".svg"));
    CopyFileForce(APath, copy);
    return copy;
}
} // namespace

void TWireSvg::ImportSvgFile(const QString& APath)
{
    if (const QString copy = SvgCopy(APath); !copy.isEmpty())
        SetURL(copy);
}

void TWireSvg::ChooseSvgFile()
{
    const QString oldURL = FURL;
    try {
        // Without a picker the path is empty, which is handled like a cancelled dialog.
        const QString chosen = SvgFilePicker() ? SvgFilePicker()() : QString();
        const QString copy = chosen.isEmpty() ? QString() : SvgCopy(chosen);
        if (!copy.isEmpty())
            ChangeProperties(this, {{QStringLiteral("URL"), copy}});
        // The notification depends on FURL itself, so a cancelled dialog, a file of another type
        // or a path that SetURL refused sends none.
        if (FURL != oldURL)
            NotifyWorkerPropertyChanged(QStringLiteral("URL"));
    } catch (...) {
        LogHandledException(QStringLiteral("TWireSvg.ChooseSvgFile"));
        TAlert::Ok(MessageTexts[msgCreateBitmapError]);
    }
}

void TWireSvg::DoDoubleClickAfterSelected()
{
    ChooseSvgFile();
}

void TWireSvg::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWireComponent::MouseDown(AButton, AShift, AX, AY);
    // A double click on the editing canvas picks the file.
    if (AButton == Qt::LeftButton && AShift.testFlag(TShiftStateFlag::ssDouble) && !GetIsPreview() && !IsPreview())
        DoDoubleClickAfterSelected();
}

void TWireSvg::SetColor(TAlphaColor AValue)
{
    // The comparison needs the old colour, so it comes before the base setter stores the new one.
    if (AValue != GetColor())
        FPropChangeActions |= paSetColor;
    TWireComponent::SetColor(AValue);
}

void TWireSvg::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* cmds = InteractiveCmdsSupported();
    InitWirePlacementCmds(cmds);
    cmds->InitSetColorCmd(GetColor());
}

void TWireSvg::LoadPicture()
{
    const QFileInfo info(FURL);
    // A file already read is not read again, and a missing or empty file leaves the data as it
    // was.
    if (!info.isFile() || info.size() <= 0 || FLoadedURL == FURL)
        return;
    if (const std::optional<QByteArray> bytes = ReadSafeSvgFile(FURL)) {
        FSvgData = *bytes;
        FLoadedURL = FURL;
    } else {
        // Data and path are cleared together, so FLoadedURL does not name a file whose bytes are
        // not held. With the data gone, DrawComponent turns to the placeholder.
        FSvgData.clear();
        FLoadedURL.clear();
        FIsBadSVG = true;
    }
}

void TWireSvg::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    if (FIsBadSVG)
        return;
    if (FURL.isEmpty()) {
        FSvgData.clear();
        FLoadedURL.clear();
        return;
    }
    if (FPropChangeActions & paSetfontIcon)
        LoadPicture();
    // This drops paSetColor as well. A new colour needs no reloading, since DrawComponent passes
    // the current one to the renderer at each paint.
    FPropChangeActions = 0;
}

void TWireSvg::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    if (FURL.isEmpty() || FSvgData.isEmpty()) {
        DrawPlaceholder(ACanvas);
        return;
    }
    // The picture keeps its own view box, so it fits the component.
    const QRectF content = GetContentRect();
    // Rounded up so that a partly covered last row or column is still rendered: content of 149.2
    // by 80.5 gives an image of 150 by 81, drawn unscaled from the top left corner.
    const QSize size(int(std::ceil(content.width())), int(std::ceil(content.height())));
    const QImage picture = RenderSvgImage(FSvgData, size, GetColor());
    if (!picture.isNull())
        ACanvas.drawImage(content.topLeft(), picture);
}

void TWireSvg::DrawPlaceholder(QPainter& ACanvas)
{
    const QColor border = QColor::fromRgba(BorderColor());
    const QRectF content = GetContentRect();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(border, 0.5));
    FillSolidRect(ACanvas, content, Qt::white);
    ACanvas.drawLine(content.topLeft() + QPointF(3, 3), content.bottomRight() - QPointF(3, 3));
    ACanvas.drawLine(content.topRight() + QPointF(-3, 3), content.bottomLeft() + QPointF(3, -3));
    const double thickness = 1;
    ACanvas.setPen(QPen(border, thickness));
    ACanvas.drawRect(content.adjusted(0.5, 0.5, -0.5, -0.5));

    // The label's font and size are measured once per caption.
    const QString caption = DisplayName();
    // The test on the pixel size lets the first paint measure even an empty caption, which equals
    // the initial FLabelCaption.
    if (caption != FLabelCaption || FLabelFont.pixelSize() != 12) {
        FLabelFont = ACanvas.font();
        FLabelFont.setFamily(QFont().defaultFamily());
        FLabelFont.setPixelSize(12);
        const QFontMetricsF fm(FLabelFont);
        FLabelSize = QSizeF(fm.horizontalAdvance(caption), fm.height());
        FLabelCaption = caption;
    }
    ACanvas.setFont(FLabelFont);
    const QSizeF text = FLabelSize;
    // Five units of padding surround the text on each side. In a component of 150 by 150, a text
    // of 40 by 14 gets a box at (50, 63) that is 50 wide and 24 high.
    const QRectF label(std::round((Width() - text.width()) / 2 - 5), std::round((Height() - text.height()) / 2 - 5),
                       std::round(text.width() + 10), std::round(text.height() + 10));
    const QRectF inner = LocalRect().adjusted(thickness, thickness, -thickness, -thickness);
    // A label box that does not fit inside the border is left out whole, so a small component
    // shows just the cross and the frame.
    if (inner.contains(label)) {
        const QRectF box = label.adjusted(0.5, 0.5, -0.5, -0.5);
        ACanvas.setPen(Qt::NoPen);
        ACanvas.setBrush(FIsBadSVG ? QColor::fromRgba(0xFFFF0000) : QColor(Qt::white));
        ACanvas.drawRoundedRect(box, 2, 2);
        ACanvas.setPen(Qt::black);
        ACanvas.drawText(box, Qt::AlignCenter, caption);
    }
    // Moved in by half the line's thickness, so that the stroke lies inside the component; the
    // size test below avoids a rectangle without extent.
    const QRectF outline = LocalRect().adjusted(thickness / 2, thickness / 2, -thickness / 2, -thickness / 2);
    if (Width() > thickness && Height() > thickness) {
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(border, thickness));
        ACanvas.drawRect(outline);
    }
    ACanvas.restore();
}

void TWireSvg::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), FURL);
}

void TWireSvg::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Going through SetURL means that a page naming a file that is gone leaves the current
    // picture, and that reading waits for the next paint.
    SetURL(r.ReadXmlString(QStringLiteral("URL")));
}

#include "moc_UWireSvg.cpp"
