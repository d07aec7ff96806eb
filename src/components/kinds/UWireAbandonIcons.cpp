/*
 * Draws, sizes and stores the bitmap icon kinds. A setter that changes what goes into the
 * recoloured picture calls DropDrawing, which empties FDrawingBmp; PrepareDraw fills it again
 * through BuildDrawingBmp and DrawComponent scales it into place, so PrepareDraw has to run first.
 * The size value lives in a range object beside the component's real size: the button and the
 * alarm icon set a square from it, while the label asks for a measurement of icon and text
 * together. Loading and saving share one pair of helpers for the icon data, called after the base
 * class has done its own part.
 */
#include "components/kinds/UWireAbandonIcons.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Logger.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <pugixml.hpp>

namespace {
// Position and extent are rounded separately, so the right edge is not the rounded old right edge:
// left 1.4 and width 1.4 give 1 and 1, ending at 2, although 2.8 would round to 3.
QRectF RoundedRect(const QRectF& ARect)
{
    return QRectF(std::nearbyint(ARect.left()), std::nearbyint(ARect.top()), std::nearbyint(ARect.width()),
                  std::nearbyint(ARect.height()));
}
} // namespace

// ---- shared ----

template <class TBase>
TWireAbandonIconOf<TBase>::TWireAbandonIconOf() : FIconData(std::make_unique<TIconAssetData>())
{
}

template <class TBase>
TWireAbandonIconOf<TBase>::~TWireAbandonIconOf() = default;

// A null FDrawingBmp is the mark BuildDrawingBmp tests for, so emptying it is what forces the next
// paint to build a new picture.
template <class TBase>
void TWireAbandonIconOf<TBase>::DropDrawing()
{
    FDrawingBmp = QImage();
    this->Repaint();
}

// The object behind AValue stays the caller's; ReadIconXml passes one from its own stack. The
// mirroring flags survive a change of icon, the turn does not, so a caller that wants a turn must
// set it after this call.
template <class TBase>
void TWireAbandonIconOf<TBase>::SetIconData(IIconAssetData* AValue)
{
    if (AValue)
        FIconData->Assign(AValue);
    else
        FIconData->Clear();
    FRotationAngle = TRotationAngle::TdZero;
    DropDrawing();
}

template <class TBase>
void TWireAbandonIconOf<TBase>::SetSvgData(const ISvgAssetData* AValue)
{
    // A user choice, not a program fault: only logged.
    if (AValue)
        TLogger::GetInstance()->Info(this->TypeID() + QStringLiteral(" takes bitmap icons only; the glyph is not used."));
}

// The early return keeps the finished picture and sends no notification when the angle is the
// same.
template <class TBase>
void TWireAbandonIconOf<TBase>::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    FRotationAngle = AValue;
    this->NotifyWorkerPropertyChanged(QStringLiteral("RotationAngle"));
    DropDrawing();
}

template <class TBase>
void TWireAbandonIconOf<TBase>::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    FFlipHorizontal = AValue;
    DropDrawing();
}

template <class TBase>
void TWireAbandonIconOf<TBase>::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    DropDrawing();
}

// The base fills the inspector first, so these three settings come after its own. The kinds built
// on this class work out width and height from a size value, the label from its text as well.
template <class TBase>
void TWireAbandonIconOf<TBase>::DoSetPropInitiaToInspector()
{
    TBase::DoSetPropInitiaToInspector();
    for (const char* row : {"SizeLocked", "Width", "Height"})
        this->DisplayPropertyInInspector(QString::fromLatin1(row), false, false);
}

// Gives a null image when there is no model or the catalogue entry has too few pictures, so
// callers test the result instead of the count. AIndex counts from 0 and must not be negative.
template <class TBase>
QImage TWireAbandonIconOf<TBase>::CatalogPicture(int AIndex) const
{
    if (TWireComModel* model = this->Model())
        if (AIndex < int(model->ImageAssetData().size()))
            return model->ImageAssetData()[size_t(AIndex)]->GetResourceBitmap();
    return QImage();
}

// Returns at once while a picture is present, so a change of colour or default has no effect until
// DropDrawing has run. The component's own icon goes first; ADefault steps in when no icon is set
// and also when the icon yields no bitmap.
template <class TBase>
void TWireAbandonIconOf<TBase>::BuildDrawingBmp(const QImage& ADefault, TAlphaColor AColor)
{
    if (!FDrawingBmp.isNull())
        return;
    QImage source = FIconData->IsEmpty() ? QImage() : FIconData->GetBitmap();
    if (source.isNull())
        source = ADefault;
    // FDrawingBmp stays null here, the draw methods then leave the icon out, and the next
    // PrepareDraw tries again.
    if (source.isNull())
        return;
    // Every icon of the same picture, colour, turn and mirroring draws one shared picture.
    const quint64 look = quint64(AColor) | quint64(unsigned(FRotationAngle) & 0xFF) << 32
        | quint64(FFlipHorizontal) << 40 | quint64(FFlipVertical) << 41;
    // The key holds the colour in bits 0 to 31, the turn in 32 to 39 and the two mirrorings in 40
    // and 41: colour 0xFF444444 with an angle value of 0 and both mirrorings gives 0x300FF444444.
    // Anything new that changes the drawing needs its own bits, or two different looks would share
    // one picture.
    FDrawingBmp = WireSharedPicture(source, TWirePictureRecipe::IconTurned, look, [&] {
        // These kinds turn before they mirror (the icon kind mirrors first).
        QImage drawing = ReplaceBitmapColor(source, AColor);
        switch (FRotationAngle) {
        case TRotationAngle::TdNinety: RotateBitmap(drawing, 90); break;
        case TRotationAngle::TdOneHundredEighty: RotateBitmap(drawing, 180); break;
        case TRotationAngle::TdTwoHundredSeventy: RotateBitmap(drawing, 270); break;
        default: break;
        }
        // After a quarter turn, mirroring left to right equals mirroring top to bottom before it,
        // so swapping these steps with the turn would change how stored icons look.
        if (FFlipHorizontal)
            FlipBitmap(drawing, 1);
        if (FFlipVertical)
            FlipBitmap(drawing, 2);
        return drawing;
    });
}

// Existing "icon" and "ID" nodes are reused, so writing twice into the same node does not add a
// second pair. The node is a pugixml handle, so passing it by value still changes the document.
template <class TBase>
void TWireAbandonIconOf<TBase>::WriteIconXml(pugi::xml_node AComNode)
{
    TWireComXmlReader& r = *this->XmlReader();
    pugi::xml_node icon = AComNode.child("icon");
    if (!icon)
        icon = AComNode.append_child("icon");
    pugi::xml_node id = icon.child("ID");
    if (!id)
        id = icon.append_child("ID");
    id.text().set(FIconData->GetID().toUtf8().constData());
    // The ID was written straight into its nested node; the values below go through the reader,
    // which needs to be pointed at the component's node first.
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), FIconData->GetURL());
    r.WriteXmlString(QStringLiteral("rotationAngle"), EnumToStr(FRotationAngle));
    r.WriteXmlBoolean(QStringLiteral("FlipHorizontal"), FFlipHorizontal);
    r.WriteXmlBoolean(QStringLiteral("FlipVertical"), FFlipVertical);
}

// With AFlagsDirect the turn and mirroring go straight into the fields, with one DropDrawing and
// no property notification; otherwise the setters run, and an unchanged value does nothing there.
template <class TBase>
void TWireAbandonIconOf<TBase>::ReadIconXml(const pugi::xml_node& AComNode, bool AFlagsDirect)
{
    TWireComXmlReader& r = *this->XmlReader();
    r.SetComXmlNode(AComNode);
    TIconAssetData asset;
    asset.SetID(QString::fromUtf8(AComNode.child("icon").child("ID").text().get()));
    asset.SetURL(r.ReadXmlString(QStringLiteral("URL")));
    // A missing or empty ID leaves the present icon alone. The icon has to be set before the turn
    // is applied, because SetIconData puts the turn back to TdZero.
    if (!asset.GetID().isEmpty())
        SetIconData(&asset);
    const TRotationAngle angle = StrToEnum<TRotationAngle>(r.ReadXmlString(QStringLiteral("rotationAngle")));
    const bool h = r.ReadXmlBoolean(QStringLiteral("FlipHorizontal"));
    const bool v = r.ReadXmlBoolean(QStringLiteral("FlipVertical"));
    if (AFlagsDirect) {
        FRotationAngle = angle;
        FFlipHorizontal = h;
        FFlipVertical = v;
        DropDrawing();
    } else {
        SetRotationAngle(angle);
        SetFlipHorizontal(h);
        SetFlipVertical(v);
    }
}

// The template bodies live in this source file and the header declares these two instantiations
// extern. Another base class needs a line in both places, or its users fail to link.
template class TWireAbandonIconOf<TWireComponent>;
template class TWireAbandonIconOf<TWireTextComponent>;

// ---- icon button ----

TWireIconButton::TWireIconButton() : FIconSize(std::make_unique<TRange>(24.f, 8.f, 128.f, 2.f)) {}

TWireIconButton::~TWireIconButton() = default;

// The minimum of 8 equals the lower bound of FIconSize. The start size is a square of that range's
// value, 24 by 24 from the constructor.
void TWireIconButton::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetMinSize(QSizeF(8, 8));
    SetSize(QSizeF(FIconSize->Value(), FIconSize->Value()));
    SetSizeModes({});
    SetBorderVisible(true);
}

// Takes over the value alone; the bounds and step of AValue are ignored. The side is read back
// from FIconSize, so component and range agree. The finished picture can stay, as DrawComponent
// scales it to the current size.
void TWireIconButton::SetIconSize(const TRange* AValue)
{
    if (!AValue)
        return;
    FIconSize->SetValue(AValue->Value());
    SetSize(QSizeF(FIconSize->Value(), FIconSize->Value()));
    NotifyWorkerPropertyChanged(QStringLiteral("Width"));
    NotifyWorkerPropertyChanged(QStringLiteral("Height"));
    Repaint();
}

void TWireIconButton::SetIconBorderMode(TWireIconButtonStyle AValue)
{
    if (AValue == FIconBorderMode)
        return;
    FIconBorderMode = AValue;
    Repaint();
}

// The colour is part of the finished picture, so a repaint alone would show the old one; the
// border mode, in contrast, is drawn afresh at each paint.
void TWireIconButton::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    DropDrawing();
}

// Picture 0 of the catalogue stands in while no icon of its own is set.
void TWireIconButton::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    BuildDrawingBmp(CatalogPicture(0), FIconColor);
}

// Paints from back to front: the filled shape, the border on the same kind of shape, then the
// icon. Save and restore keep pen, brush and render hint from reaching later drawing.
void TWireIconButton::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    const QRectF r = LocalRect();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(QColor::fromRgba(GetColor()));
    switch (FIconBorderMode) {
    case TWireIconButtonStyle::ISCircle: ACanvas.drawEllipse(r); break;
    case TWireIconButtonStyle::ISRectangle: ACanvas.drawRect(r); break;
    case TWireIconButtonStyle::ISRoundRectangle: ACanvas.drawRoundedRect(r, r.width() / 8, r.width() / 8); break;
    }
    if (BorderVisible()) {
        // The pen is centred on the outline, so moving it in by half its width keeps the whole
        // stroke inside the component: at width 24 the outline runs from 0.5 to 23.5.
        const double t = r.width() > 48 ? 2 : 1;
        const QRectF b = r.adjusted(t / 2, t / 2, -t / 2, -t / 2);
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), t));
        switch (FIconBorderMode) {
        case TWireIconButtonStyle::ISCircle: ACanvas.drawEllipse(b); break;
        case TWireIconButtonStyle::ISRectangle: ACanvas.drawRect(b); break;
        case TWireIconButtonStyle::ISRoundRectangle: ACanvas.drawRoundedRect(b, b.width() / 8, b.width() / 8); break;
        }
    }
    if (FDrawingBmp.width() > 0) {
        // A fifth of the width, rounded, is left free on each side: width 24 gives 4.8, so 5, and
        // an icon 14 wide.
        const double inset = std::nearbyint(r.width() * 0.2);
        ACanvas.drawImage(r.adjusted(inset, inset, -inset, -inset), FDrawingBmp);
    }
    ACanvas.restore();
}

void TWireIconButton::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    WriteIconXml(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Written as a whole number because XMLToProperty reads it with toInt, which refuses text such
    // as "24.5".
    r.WriteXmlString(QStringLiteral("size"), QString::number(qint64(std::nearbyint(FIconSize->Value()))));
    r.WriteXmlString(QStringLiteral("buttonStyle"), EnumToStr(FIconBorderMode));
    r.WriteXmlColor(QStringLiteral("iconColor"), FIconColor);
}

// The base restores the stored width and height first. A missing or non-integer size becomes 32,
// not the 24 a new button starts with.
void TWireIconButton::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    ReadIconXml(AComNode, true);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    bool ok = false;
    const int size = r.ReadXmlString(QStringLiteral("size")).toInt(&ok);
    // The icon size only: the stored width and height stay.
    FIconSize->SetValue(float(ok ? size : 32));
    FIconBorderMode = StrToEnum<TWireIconButtonStyle>(r.ReadXmlString(QStringLiteral("buttonStyle")));
    FIconColor = r.ReadXmlColor(QStringLiteral("iconColor"));
    // The colour was read after ReadIconXml had dropped the picture, so it is dropped once more to
    // keep none in the former colour.
    DropDrawing();
}

// ---- alarm icon ----

TWireAlarmIcon::TWireAlarmIcon() : FSize(std::make_unique<TRange>(28.f, 48.f, 96.f, 4.f)) {}

TWireAlarmIcon::~TWireAlarmIcon() = default;

// The model skin is switched off because DrawComponent paints the frame itself from a cropped
// catalogue picture. The side is read back from FSize after it is set.
void TWireAlarmIcon::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FCanDrawModelSkin = false;
    FSize->SetValue(GetDefaultButtonHeight());
    SetSize(QSizeF(FSize->Value(), FSize->Value()));
    SetSizeModes({});
}

// Copies the value alone and keeps the component square. XMLToProperty ends here too, which
// overrides any width and height the base has just read.
void TWireAlarmIcon::SetAlarmSize(const TRange* AValue)
{
    if (!AValue)
        return;
    FSize->SetValue(AValue->Value());
    SetSize(QSizeF(FSize->Value(), FSize->Value()));
    Repaint();
}

// A square of two sevenths of the height in the top right corner: a size of 56 by 56 gives side 16
// at (40, 0).
QRectF TWireAlarmIcon::BadgeRect(const QSizeF& ASize)
{
    const double a = ASize.height() * 2 / 7;
    return QRectF(ASize.width() - a, 0, a, a);
}

// Half a badge side is taken off both dimensions, and the rest is pushed to the left and bottom
// edges. For 56 by 56 that is 48 by 48 at (0, 8), so the badge overlaps the frame's top right
// corner by 8 by 8.
QRectF TWireAlarmIcon::FrameRect(const QSizeF& ASize)
{
    const double a = ASize.height() * 2 / 7;
    QRectF frame = QRectF(QPointF(0, 0), ASize).adjusted(a / 4, a / 4, -a / 4, -a / 4);
    frame.moveTopLeft(QPointF(0, a / 2));
    return RoundedRect(frame);
}

// A margin of 12 inside the frame, or 4 when 12 would leave nothing. Size 56 gives 24 by 24 at
// (12, 20); size 28 has a frame of 24, which 12 on both sides uses up, so the icon becomes 16 by
// 16 at (4, 8).
QRectF TWireAlarmIcon::IconRect(const QSizeF& ASize)
{
    const QRectF frame = FrameRect(ASize);
    QRectF icon = frame.adjusted(12, 12, -12, -12);
    if (icon.width() <= 0 || icon.height() <= 0)
        icon = frame.adjusted(4, 4, -4, -4);
    return RoundedRect(icon);
}

// Catalogue picture 2 is the default icon and picture 1 the blank badge. The badge does not depend
// on icon, turn or mirroring, so DropDrawing leaves it in place.
void TWireAlarmIcon::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    BuildDrawingBmp(CatalogPicture(2), 0xFF999999);
    if (FDrawingMsgBmp.isNull()) {
        const QImage source = CatalogPicture(1);
        if (!source.isNull())
            // The badge is the same on every alarm icon: drawn once.
            FDrawingMsgBmp = WireSharedPicture(source, TWirePictureRecipe::AlarmBadge, 0, [&] {
                // The conversion gives a separate image in a format QPainter can paint on, which
                // indexed images are not.
                QImage badge = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                QPainter p(&badge);
                QFont font = p.font();
                // The font size counts in pixels of the source picture; the digit shrinks along
                // with the badge when DrawComponent scales it.
                font.setPixelSize(30);
                p.setFont(font);
                p.setPen(Qt::white);
                p.drawText(badge.rect(), Qt::AlignCenter, QStringLiteral("2"));
                // The painter has to let go of the image before the image is returned.
                p.end();
                return badge;
            });
    }
}

// The badge goes last because it overlaps the frame.
void TWireAlarmIcon::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    const QSizeF size = LocalRect().size();
    const QImage frame = CatalogPicture(0);
    // The source crop leaves out 25 pixels at the left and top and 100 at the right and bottom: a
    // picture 400 wide is used from 25 to 300. The lower limit of 1 keeps the crop from vanishing
    // for pictures of 125 pixels or less.
    if (!frame.isNull())
        DrawBitmapInRect(ACanvas, frame, QRectF(25, 25, qMax(1, frame.width() - 125), qMax(1, frame.height() - 125)),
                         FrameRect(size));
    if (FDrawingBmp.width() > 0)
        ACanvas.drawImage(IconRect(size), FDrawingBmp);
    if (FDrawingMsgBmp.width() > 0)
        ACanvas.drawImage(BadgeRect(size), FDrawingMsgBmp);
}

void TWireAlarmIcon::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    WriteIconXml(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("Size"), FSize->Value());
}

void TWireAlarmIcon::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    ReadIconXml(AComNode, false);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Width and height always follow the size: an element without a usable one keeps the
    // size the icon has, so a stray stored width or height does not survive into the next save.
    bool ok = false;
    float value = r.ReadXmlString(QStringLiteral("Size")).trimmed().toFloat(&ok);
    // Written as a negated test so that NaN, which toFloat accepts as text, is refused along with
    // zero and negative values.
    if (!ok || !(value > 0))
        value = FSize->Value();
    // The temporary range borrows the bounds of FSize, but SetAlarmSize takes nothing from it
    // except the value.
    TRange size(value, FSize->Min(), FSize->Max(), FSize->Frequency());
    SetAlarmSize(&size);
}

// ---- icon label ----

TWireIconLabel::TWireIconLabel() : FIconSize(std::make_unique<TRange>(24.f, 8.f, 128.f, 2.f)) {}

TWireIconLabel::~TWireIconLabel() = default;

// Sets no size, since that depends on the text and comes from DoMeasureText.
void TWireIconLabel::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes({});
    SetBorderVisible(false);
    SetTextSize(GetDefaultTextSize());
}

// The default text is set after the base has run, so it replaces whatever text the base left.
void TWireIconLabel::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireIconLabel::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextIconLabel];
}

// The component's size also depends on the text, so this asks for a measurement instead of setting
// a square as the button does.
void TWireIconLabel::SetIconSize(const TRange* AValue)
{
    if (!AValue)
        return;
    FIconSize->SetValue(AValue->Value());
    SetIsNeedMeasureSize(true);
    NotifyWorkerPropertyChanged(QStringLiteral("Width"));
    NotifyWorkerPropertyChanged(QStringLiteral("Height"));
    Repaint();
}

// Icon above text and icon beside text need different sizes, hence the new measurement. The
// finished picture is not affected.
void TWireIconLabel::SetTextDirection(TWireIconLabelDirection AValue)
{
    FDirection = AValue;
    SetIsNeedMeasureSize(true);
    Repaint();
}

// The icon is tinted with the component's colour, so the finished picture goes stale with it; the
// text has its own colour.
void TWireIconLabel::SetColor(TAlphaColor AValue)
{
    TWireTextComponent::SetColor(AValue);
    DropDrawing();
}

// With icon 24 and text 40 by 16, text below gives 44 by 44 and text at the side 68 by 24. The 4
// along the icon and text is the gap LabelTextRect leaves, so both must change together.
QSizeF TWireIconLabel::MeasuredSize(float AIconSize, TWireIconLabelDirection ADirection, int ATextWidth, int ATextHeight)
{
    const double s = AIconSize;
    if (ADirection == TWireIconLabelDirection::WiTextBottom)
        return QSizeF(std::max(s, double(ATextWidth)) + 4, ATextHeight + s + 4);
    return QSizeF(s + ATextWidth + 4, std::max(s, double(ATextHeight) + 4));
}

// The direction names the side of the text, so WiTextLeft puts the icon at the right: at x 44 in a
// component 68 wide with icon 24. The default case is text below, with the icon centred at the
// top.
QRectF TWireIconLabel::IconSquare(const QSizeF& ASize, float AIconSize, TWireIconLabelDirection ADirection)
{
    const double s = AIconSize, W = ASize.width(), H = ASize.height();
    switch (ADirection) {
    case TWireIconLabelDirection::WiTextLeft: return QRectF(W - s, (H - s) / 2, s, s);
    case TWireIconLabelDirection::WiTextRight: return QRectF(0, (H - s) / 2, s, s);
    default: return QRectF((W - s) / 2, 0, s, s);
    }
}

// Takes what the icon and the gap of 4 leave: for 68 by 24 with icon 24, x runs from 0 to 40 with
// the text left and from 28 to 68 with it right.
QRectF TWireIconLabel::LabelTextRect(const QSizeF& ASize, float AIconSize, TWireIconLabelDirection ADirection)
{
    const double s = AIconSize, W = ASize.width(), H = ASize.height();
    switch (ADirection) {
    case TWireIconLabelDirection::WiTextLeft: return QRectF(QPointF(0, 0), QPointF(W - s - 4, H));
    case TWireIconLabelDirection::WiTextRight: return QRectF(QPointF(s + 4, 0), QPointF(W, H));
    default: return QRectF(QPointF(0, s + 4), QPointF(W, H));
    }
}

// Text measures are rounded up, so 40.2 becomes 41 and the last fraction of a pixel is not cut
// off.
void TWireIconLabel::DoMeasureText()
{
    const QFont font = CanvasFont();
    const int tw = int(std::ceil(double(TextWidthWithPadding(font, Text()))));
    const int th = int(std::ceil(double(WireTextHeight(font, Text()))));
    SetSize(MeasuredSize(FIconSize->Value(), FDirection, tw, th));
}

void TWireIconLabel::PrepareDraw(QPainter& ACanvas)
{
    TWireTextComponent::PrepareDraw(ACanvas);
    BuildDrawingBmp(CatalogPicture(0), GetColor());
}

void TWireIconLabel::DrawComponent(QPainter& ACanvas)
{
    TWireTextComponent::DrawComponent(ACanvas);
    const QSizeF size = LocalRect().size();
    const float s = FIconSize->Value();
    if (!FDrawingBmp.isNull() && FDrawingBmp.width() > 0) {
        QRectF icon = IconSquare(size, s, FDirection);
        // The border shows as catalogue picture 0 in its own colours behind the icon, which
        // shrinks by a tenth on each side: an icon of 40 is drawn 32 wide.
        if (BorderVisible()) {
            const QImage frame = CatalogPicture(0);
            if (!frame.isNull())
                ACanvas.drawImage(icon, frame);
            icon.adjust(s / 10, s / 10, -s / 10, -s / 10);
        }
        ACanvas.drawImage(icon, FDrawingBmp);
    }
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(TextColor()));
    ACanvas.drawText(LabelTextRect(size, s, FDirection), Qt::AlignCenter | Qt::TextSingleLine, Text());
    ACanvas.restore();
}

void TWireIconLabel::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    WriteIconXml(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("iconDirection"), EnumToStr(FDirection));
    r.WriteXmlString(QStringLiteral("size"), QString::number(qint64(std::nearbyint(FIconSize->Value()))));
}

// Values go into FIconSize directly, so the measurement is requested by hand here.
void TWireIconLabel::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetTextDirection(StrToEnum<TWireIconLabelDirection>(r.ReadXmlString(QStringLiteral("iconDirection"))));
    bool ok = false;
    const int size = r.ReadXmlString(QStringLiteral("size")).toInt(&ok);
    // Stored icon labels keep to the narrower range of the older editor.
    FIconSize->SetFrequency(4);
    // The bounds come before the value, so SetValue meets the range of 8 to 64 and not the
    // constructor's 8 to 128. They stay in force after loading.
    FIconSize->SetMin(8);
    FIconSize->SetMax(64);
    FIconSize->SetValue(float(ok ? size : 32));
    SetIsNeedMeasureSize(true);
    ReadIconXml(AComNode, false);
}

// ---- avatar ----

void TWireAvatar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    // The size is set after the base call so that it replaces any size set there.
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(200, 180));
}

#include "moc_UWireAbandonIcons.cpp"
