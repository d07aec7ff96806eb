/*
 * Keeps one TBasicIcon in step with the component that owns it. The setters forward colour, angle,
 * mirroring and the icon itself to it, and then Refresh updates the inspector row for the angle
 * and repaints. PrepareDraw gives the icon the component's size, and DrawComponent paints it from
 * the component's top left corner. PropertyToXML and XMLToProperty store and restore all of this;
 * reading goes through the same setters, so the basic icon and the inspector follow the stored
 * values.
 */
#include "components/kinds/UWireIcons.h"

#include "PCommon/Consts/UEnumStrUtils.h"
#include "components/model/UBasicComReader.h"
#include "components/kinds/UWireItemKinds.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <QPainter>
#include <pugixml.hpp>

namespace {
// Icon fonts that were withdrawn: icons of theirs load empty.
bool IsRetiredIconFont(const QString& AName)
{
    return AName == QLatin1String("tviconfontC") || AName == QLatin1String("tviconfontD");
}
} // namespace

TWireIcon::TWireIcon() : FIcon(std::make_unique<TBasicIcon>()) {}

TWireIcon::~TWireIcon() = default;

void TWireIcon::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0xFF666666);
    SetSize(QSizeF(GetDefaultIconSize(), GetDefaultIconSize()));
    SetMinSize(QSizeF(8, 8));
    SetIsProportionAlways(true);
    FIcon->SetSvgData(nullptr);
}

void TWireIcon::SetColor(TAlphaColor AValue)
{
    // The alpha byte is forced to FF, so 0x00123456 and 0x80123456 both become 0xFF123456. The
    // base class and the basic icon must get the same value, as the icon is painted by the latter.
    const TAlphaColor opaque = AValue | 0xFF000000u;
    TWireComponent::SetColor(opaque);
    FIcon->SetColor(opaque);
    Refresh();
}

void TWireIcon::SetRotationAngle(TRotationAngle AValue)
{
    // An unchanged angle ends here, so neither a repaint nor a property notice goes out for it.
    if (AValue == FIcon->RotationAngle())
        return;
    FIcon->SetRotationAngle(AValue);
    Refresh();
    NotifyWorkerPropertyChanged(QStringLiteral("RotationAngle"));
}

void TWireIcon::SetFlipHorizontal(bool AValue)
{
    if (AValue == FIcon->FlipHorizontal())
        return;
    FIcon->SetFlipHorizontal(AValue);
    Refresh();
}

void TWireIcon::SetFlipVertical(bool AValue)
{
    if (AValue == FIcon->FlipVertical())
        return;
    FIcon->SetFlipVertical(AValue);
    Refresh();
}

void TWireIcon::SetIconData(IIconAssetData* AValue)
{
    FIcon->SetIconData(AValue);
    Refresh();
}

void TWireIcon::SetSvgData(const ISvgAssetData* AValue)
{
    FIcon->SetSvgData(AValue);
    Refresh();
}

void TWireIcon::Refresh()
{
    // Turning applies to bitmap icons only.
    DisplayPropertyInInspector(QStringLiteral("RotationAngle"), !IsExistFontIcon(), false);
    Repaint();
}

bool TWireIcon::DoExecuteReturnKey()
{
    return false;
}

void InitIconInteractiveCmds(TInteractiveCommandList* ACmds, TAlphaColor AColor)
{
    // The list is emptied first, so commands it already held do not stay beside the ones for an
    // icon.
    ACmds->Items.clear();
    ACmds->InitVisibilityCmd();
    ACmds->InitMoveCmd();
    ACmds->InitScaleCmd();
    ACmds->InitSetColorCmd(AColor);
}

void TWireIcon::InitInteractiveCmdsSupported()
{
    InitIconInteractiveCmds(InteractiveCmdsSupported(), GetColor());
}

void TWireIcon::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    // This runs after the base class, so these two rows keep the state set here.
    DisplayPropertyInInspector(QStringLiteral("RotationAngle"), !IsExistFontIcon(), false);
    EnablePropertyInInspector(QStringLiteral("SizeLocked"), false);
}

void TWireIcon::PrepareDraw(QPainter& ACanvas)
{
    TWireComponent::PrepareDraw(ACanvas);
    const QRectF r = LocalRect();
    // Only the size is passed on; DrawComponent moves the painter to the rectangle's corner, and
    // the two together make the icon fill it.
    FIcon->SetSize(r.size());
}

void TWireIcon::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    const QRectF r = LocalRect();
    ACanvas.save();
    ACanvas.translate(r.topLeft());
    FIcon->Paint(ACanvas);
    ACanvas.restore();
}

void TWireIcon::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("rotationAngle"), EnumToStr(RotationAngle()));
    pugi::xml_node icon = AComNode.child("icon");
    if (!icon)
        icon = AComNode.append_child("icon");
    // Finds the child or creates it, so writing into a node that was written before replaces the
    // text instead of adding a second child.
    auto setChild = [&icon](const char* AName, const QString& AText) {
        pugi::xml_node n = icon.child(AName);
        if (!n)
            n = icon.append_child(AName);
        n.text().set(AText.toUtf8().constData());
    };
    setChild("ID", IconData().GetID());
    setChild("iconFontName", SvgData().GetIconFontName());
    setChild("iconCode", QString::number(SvgData().GetIconFontCode()));
    // One URL is stored for both kinds of icon. The font icon is tested last and so wins over a
    // bitmap icon, and with neither an empty text is written.
    QString url;
    if (!IconData().GetID().isEmpty())
        url = IconData().GetURL();
    if (IsExistFontIcon())
        url = SvgData().GetURL();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("URL"), url);
    r.WriteXmlBoolean(QStringLiteral("flipHorizontal"), FlipHorizontal());
    r.WriteXmlBoolean(QStringLiteral("flipVertical"), FlipVertical());
}

void TWireIcon::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    // The stored colour may carry any alpha: the icon is always opaque.
    SetColor(GetColor());
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    const pugi::xml_node icon = AComNode.child("icon");
    // Without an icon node the read ends here, and the angle and mirroring keep the values they
    // had.
    if (!icon)
        return;
    const QString fontName = QString::fromUtf8(icon.child("iconFontName").text().get());
    // This return also comes before the angle and mirroring are read.
    if (IsRetiredIconFont(fontName))
        return;
    const QString url = r.ReadXmlString(QStringLiteral("URL"));
    TSvgAssetData svg;
    svg.SetFontName(fontName);
    bool ok = false;
    const int code = QString::fromUtf8(icon.child("iconCode").text().get()).toInt(&ok);
    // A text that is no number gives -1; toInt alone would give 0, which could not be told from a
    // stored 0.
    svg.SetFontCode(ok ? code : -1);
    // The URL may belong to the bitmap icon, so the vector data takes it only when it names an
    // icon itself.
    if (!svg.IsEmpty())
        svg.SetURL(url);
    SetSvgData(svg.IsEmpty() ? nullptr : &svg);
    TIconAssetData bitmap;
    bitmap.SetID(QString::fromUtf8(icon.child("ID").text().get()));
    if (!bitmap.GetID().isEmpty()) {
        // A bitmap icon the libraries do not know keeps the stored picture file.
        QImage known;
        QString knownURL;
        if (!FindLibraryPngIcon(bitmap.GetID(), known, knownURL))
            bitmap.SetURL(url);
        SetIconData(&bitmap);
    }
    r.SetComXmlNode(AComNode);
    SetRotationAngle(StrToEnum<TRotationAngle>(r.ReadXmlString(QStringLiteral("rotationAngle"))));
    SetFlipHorizontal(r.ReadXmlBoolean(QStringLiteral("flipHorizontal")));
    SetFlipVertical(r.ReadXmlBoolean(QStringLiteral("flipVertical")));
}

#include "moc_UWireIcons.cpp"
