#include "components/kinds/UWireAbandonIcons.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "Tavren/Tavren.Logger.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <cmath>
#include <pugixml.hpp>

namespace {
QRectF RoundedRect(const QRectF& ARect)
{
    return QRectF(std::nearbyint(ARect.left()), std::nearbyint(ARect.top()), std::nearbyint(ARect.width()),
                  std::nearbyint(ARect.height()));
}
} // namespace

// ---- shared ----

TWireAbandonIconBase::TWireAbandonIconBase() : FIconData(std::make_unique<TIconAssetData>()) {}

TWireAbandonIconBase::~TWireAbandonIconBase() = default;

void TWireAbandonIconBase::DropDrawing()
{
    FDrawingBmp = QImage();
    Repaint();
}

void TWireAbandonIconBase::SetIconData(IIconAssetData* AValue)
{
    if (AValue)
        FIconData->Assign(AValue);
    else
        FIconData->Clear();
    FRotationAngle = TRotationAngle::TdZero;
    DropDrawing();
}

void TWireAbandonIconBase::SetSvgData(const ISvgAssetData* AValue)
{
    // A user choice, not a program fault: only logged.
    if (AValue)
        TLogger::GetInstance()->Info(TypeID() + QStringLiteral(" takes bitmap icons only; the glyph is not used."));
}

void TWireAbandonIconBase::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    FRotationAngle = AValue;
    NotifyWorkerPropertyChanged(QStringLiteral("RotationAngle"));
    DropDrawing();
}

void TWireAbandonIconBase::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    FFlipHorizontal = AValue;
    DropDrawing();
}

void TWireAbandonIconBase::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    DropDrawing();
}

void TWireAbandonIconBase::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    for (const char* row : {"SizeLocked", "Width", "Height"})
        DisplayPropertyInInspector(QString::fromLatin1(row), false, false);
}

QImage TWireAbandonIconBase::CatalogPicture(int AIndex) const
{
    if (TWireComModel* model = Model())
        if (AIndex < int(model->ImageAssetData().size()))
            return model->ImageAssetData()[size_t(AIndex)]->GetResourceBitmap();
    return QImage();
}

void TWireAbandonIconBase::BuildDrawingBmp(const QImage& ADefault, TAlphaColor AColor)
{
    if (!FDrawingBmp.isNull())
        return;
    QImage source = FIconData->IsEmpty() ? QImage() : FIconData->GetBitmap();
    if (source.isNull())
        source = ADefault;
    if (source.isNull())
        return;
    // These kinds turn before they mirror (the icon kind mirrors first).
    QImage drawing = ReplaceBitmapColor(source, AColor);
    switch (FRotationAngle) {
    case TRotationAngle::TdNinety: RotateBitmap(drawing, 90); break;
    case TRotationAngle::TdOneHundredEighty: RotateBitmap(drawing, 180); break;
    case TRotationAngle::TdTwoHundredSeventy: RotateBitmap(drawing, 270); break;
    default: break;
    }
    if (FFlipHorizontal)
        FlipBitmap(drawing, 1);
    if (FFlipVertical)
        FlipBitmap(drawing, 2);
    FDrawingBmp = drawing;
}

void TWireAbandonIconBase::WriteIconXml(pugi::xml_node AComNode)
{
    TWireComXmlReader& r = *XmlReader();
    pugi::xml_node icon = AComNode.child("icon");
    if (!icon)
        icon = AComNode.append_child("icon");
    pugi::xml_node id = icon.child("ID");
    if (!id)
        id = icon.append_child("ID");
    id.text().set(FIconData->GetID().toUtf8().constData());
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), FIconData->GetURL());
    r.WriteXmlString(QStringLiteral("rotationAngle"), EnumToStr(FRotationAngle));
    r.WriteXmlBoolean(QStringLiteral("FlipHorizontal"), FFlipHorizontal);
    r.WriteXmlBoolean(QStringLiteral("FlipVertical"), FFlipVertical);
}

void TWireAbandonIconBase::ReadIconXml(const pugi::xml_node& AComNode, bool AFlagsDirect)
{
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    TIconAssetData asset;
    asset.SetID(QString::fromUtf8(AComNode.child("icon").child("ID").text().get()));
    asset.SetURL(r.ReadXmlString(QStringLiteral("URL")));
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

// ---- icon button ----

TWireIconButton::TWireIconButton() : FIconSize(std::make_unique<TRange>(24.f, 8.f, 128.f, 2.f)) {}

TWireIconButton::~TWireIconButton() = default;

void TWireIconButton::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetMinSize(QSizeF(8, 8));
    SetSize(QSizeF(FIconSize->Value(), FIconSize->Value()));
    SetSizeModes({});
    SetBorderVisible(true);
}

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

void TWireIconButton::SetIconColor(TAlphaColor AValue)
{
    FIconColor = AValue;
    DropDrawing();
}

void TWireIconButton::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    BuildDrawingBmp(CatalogPicture(0), FIconColor);
}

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
    r.WriteXmlString(QStringLiteral("size"), QString::number(qint64(std::nearbyint(FIconSize->Value()))));
    r.WriteXmlString(QStringLiteral("buttonStyle"), EnumToStr(FIconBorderMode));
    r.WriteXmlColor(QStringLiteral("iconColor"), FIconColor);
}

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
    DropDrawing();
}

// ---- alarm icon ----

TWireAlarmIcon::TWireAlarmIcon() : FSize(std::make_unique<TRange>(28.f, 48.f, 96.f, 4.f)) {}

TWireAlarmIcon::~TWireAlarmIcon() = default;

void TWireAlarmIcon::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FCanDrawModelSkin = false;
    FSize->SetValue(GetDefaultButtonHeight());
    SetSize(QSizeF(FSize->Value(), FSize->Value()));
    SetSizeModes({});
}

void TWireAlarmIcon::SetAlarmSize(const TRange* AValue)
{
    if (!AValue)
        return;
    FSize->SetValue(AValue->Value());
    SetSize(QSizeF(FSize->Value(), FSize->Value()));
    Repaint();
}

QRectF TWireAlarmIcon::BadgeRect(const QSizeF& ASize)
{
    const double a = ASize.height() * 2 / 7;
    return QRectF(ASize.width() - a, 0, a, a);
}

QRectF TWireAlarmIcon::FrameRect(const QSizeF& ASize)
{
    const double a = ASize.height() * 2 / 7;
    QRectF frame = QRectF(QPointF(0, 0), ASize).adjusted(a / 4, a / 4, -a / 4, -a / 4);
    frame.moveTopLeft(QPointF(0, a / 2));
    return RoundedRect(frame);
}

QRectF TWireAlarmIcon::IconRect(const QSizeF& ASize)
{
    const QRectF frame = FrameRect(ASize);
    QRectF icon = frame.adjusted(12, 12, -12, -12);
    if (icon.width() <= 0 || icon.height() <= 0)
        icon = frame.adjusted(4, 4, -4, -4);
    return RoundedRect(icon);
}

void TWireAlarmIcon::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    BuildDrawingBmp(CatalogPicture(2), 0xFF999999);
    if (FDrawingMsgBmp.isNull()) {
        QImage badge = CatalogPicture(1);
        if (!badge.isNull()) {
            badge = badge.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&badge);
            QFont font = p.font();
            font.setPixelSize(30);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(badge.rect(), Qt::AlignCenter, QStringLiteral("2"));
            p.end();
            FDrawingMsgBmp = badge;
        }
    }
}

void TWireAlarmIcon::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    const QSizeF size = LocalRect().size();
    const QImage frame = CatalogPicture(0);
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
    if (AComNode.child("Size")) {
        TRange size(r.ReadXmlFloat(QStringLiteral("Size")), FSize->Min(), FSize->Max(), FSize->Frequency());
        SetAlarmSize(&size);
    }
}

// ---- avatar ----

void TWireAvatar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(200, 180));
}

#include "moc_UWireAbandonIcons.cpp"
