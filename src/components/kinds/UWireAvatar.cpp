/*
 * Builds the avatar from two child items, a background shape and an icon, and keeps them in step
 * with its properties. Initialize creates both; before that most setters only store their value,
 * and the null checks let them run. Type, colour style and shape style each have an Apply method
 * that pushes the stored fields into the children, while LayoutParts sizes and places them.
 * Loading from XML runs the same setters with layout held back, then lays everything out once.
 */
#include "components/kinds/UWireAvatar.h"

#include "components/kinds/UWireBasicControls.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"

#include <cmath>

TWireAvatarEx::TWireAvatarEx() : FAvatarTypeEnum(std::make_unique<TAvatarTypeEnum>()) {}

TWireAvatarEx::~TWireAvatarEx() = default;

void TWireAvatarEx::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    SetSize(QSizeF(120, 120));
    SetIsProportionAlways(true);
    FIsAutoDrawlSkin = false;
    FShape = new TBasicShape(this);
    // The children accept no mouse buttons, so a press passes through them to the avatar beneath.
    FShape->setAcceptedMouseButtons(Qt::NoButton);
    TRange thickness(2, 1, 16, 1);
    FShape->SetThickness(&thickness);
    FShape->SetBorderVisible(true);
    FShape->SetBackgroundColor(FAvatarBackgroundColor);
    FShape->SetBorderColor(BorderColor());
    FIcon = new TBasicIcon(this);
    FIcon->setAcceptedMouseButtons(Qt::NoButton);
    FIcon->SetColor(FAvatarColor);
    // LayoutParts does nothing until both children exist, so the size set above reaches them only
    // with this call.
    LayoutParts();
    ApplyAvatarType();
    ApplyColorStyle();
}

void TWireAvatarEx::InitInteractiveCmdsSupported()
{
    InitWirePlacementCmds(InteractiveCmdsSupported());
}

QString TWireAvatarEx::AvatarTypeIconID(TWireAvatarStyle AType)
{
    switch (AType) {
    case TAvatarTypeEnum::Person:
        return QStringLiteral("tviconfontB_E901.svg");
    case TAvatarTypeEnum::User:
        return QStringLiteral("tviconfontB_E902.svg");
    case TAvatarTypeEnum::Profile:
        return QStringLiteral("tvIonicons_F2D8.svg");
    case TAvatarTypeEnum::Doctor:
        return QStringLiteral("tviconfontB_E903.svg");
    case TAvatarTypeEnum::Secret:
        return QStringLiteral("tviconfontB_E900.svg");
    case TAvatarTypeEnum::Contact:
        // Contact shares the final return, which also serves any value without a case of its own.
        break;
    }
    return QStringLiteral("tviconfontB_E904.svg");
}

// Returns the avatar's own helper object, refreshed from FAvatarType at each call. Changing the
// style on it has no effect until it is passed to SetAvatarTypeEnum, and the next call here
// overwrites the change.
TAvatarTypeEnum* TWireAvatarEx::AvatarTypeEnum() const
{
    FAvatarTypeEnum->AvatarStyle = FAvatarType;
    return FAvatarTypeEnum.get();
}

void TWireAvatarEx::SetAvatarTypeEnum(TAvatarTypeEnum* AValue)
{
    if (AValue)
        SetAvatarType(AValue->AvatarStyle);
}

void TWireAvatarEx::SetAvatarType(TWireAvatarStyle AValue)
{
    FAvatarType = AValue;
    FAvatarTypeEnum->AvatarStyle = AValue;
    ApplyAvatarType();
}

void TWireAvatarEx::ApplyAvatarType()
{
    // "<font>_<code>.svg": the icon takes the library's vector icon when there is one.
    const QString id = AvatarTypeIconID(FAvatarType);
    // Without a library icon for the type, the icon shown so far stays.
    if (!FIcon || !BasicIconLibraryHasSvg(id))
        return;
    // Splits the ID into font and code: "tviconfontB_E901.svg" loses its 4-character ending, the
    // last underscore is at 11, so the font is "tviconfontB" and the code is hexadecimal E901,
    // which is 59649.
    const QString stem = id.chopped(4);
    const int cut = int(stem.lastIndexOf(QLatin1Char('_')));
    TSvgAssetData svg;
    svg.SetFontName(stem.left(cut));
    svg.SetFontCode(stem.mid(cut + 1).toInt(nullptr, 16));
    FIcon->SetSvgData(&svg);
    Repaint();
}

void TWireAvatarEx::SetAvatarShapeStyle(TWireAvatarShapeStyle AValue)
{
    FAvatarShapeStyle = AValue;
    EnableAvatarColorRows();
    // While a file is loading this returns at once, but ApplyShapeStyle still switches the shape
    // type; the full layout follows at the end of XMLToProperty.
    LayoutParts();
    ApplyShapeStyle();
}

void TWireAvatarEx::ApplyShapeStyle()
{
    if (!FShape)
        return;
    if (FAvatarShapeStyle == asRect) {
        FShape->SetShapeType(TBasicShapeType::SbRectangle);
    } else {
        FShape->SetShapeType(TBasicShapeType::SbEllipse);
        LayoutIconInCircle();
    }
    Repaint();
}

void TWireAvatarEx::SetIconColorStyle(TWireAvatarColorStyle AValue)
{
    FColorStyle = AValue;
    ApplyColorStyle();
    Repaint();
}

// The black and gray styles use fixed colours and leave FAvatarBackgroundColor and FAvatarColor
// untouched, so going back to asNormal restores the user's own choice.
void TWireAvatarEx::ApplyColorStyle()
{
    if (!FShape || !FIcon)
        return;
    switch (FColorStyle) {
    case asNormal:
        FShape->SetBackgroundColor(FAvatarBackgroundColor);
        FIcon->SetColor(FAvatarColor);
        break;
    case asBlack:
        FShape->SetBackgroundColor(0xFFFFFFFF);
        FIcon->SetColor(0xFF000000);
        break;
    case asGray:
        FShape->SetBackgroundColor(0xFFCCCCCC);
        FIcon->SetColor(0xFFFFFFFF);
        break;
    }
    EnableAvatarColorRows();
}

void TWireAvatarEx::EnableAvatarColorRows()
{
    EnablePropertyInInspector(QStringLiteral("AvatarBorderColor"), FColorStyle == asNormal);
    EnablePropertyInInspector(QStringLiteral("AvatarColor"), FColorStyle == asNormal);
}

// Changes the fill of the shape; its outline colour goes through SetBorderColor instead.
void TWireAvatarEx::SetAvatarBorderColor(TAlphaColor AValue)
{
    if (FAvatarBackgroundColor == AValue)
        return;
    FAvatarBackgroundColor = AValue;
    if (FShape)
        FShape->SetBackgroundColor(AValue);
    Repaint();
}

void TWireAvatarEx::SetAvatarColor(TAlphaColor AValue)
{
    FAvatarColor = AValue;
    // The colour is remembered in every style but reaches the icon only in asNormal; otherwise
    // ApplyColorStyle brings it in on the return to that style.
    if (FColorStyle == asNormal && FIcon)
        FIcon->SetColor(AValue);
    Repaint();
}

// The range is held by the shape and not in a field here, so the result is null before Initialize.
TRange* TWireAvatarEx::Thickness() const
{
    return FShape ? FShape->Thickness() : nullptr;
}

void TWireAvatarEx::SetThickness(TRange* AValue)
{
    if (!AValue || !FShape)
        return;
    FShape->SetThickness(AValue);
    // The thickness feeds BorderAllowance, so the icon has to be sized again.
    LayoutParts();
}

void TWireAvatarEx::SetBorderColor(TAlphaColor AValue)
{
    TWireComponent::SetBorderColor(AValue);
    if (FShape)
        FShape->SetBorderColor(AValue);
}

void TWireAvatarEx::SetBorderVisible(bool AValue)
{
    TWireComponent::SetBorderVisible(AValue);
    if (!FShape)
        return;
    FShape->SetBorderVisible(AValue);
    // Refreshes the inspector rows, because the border colour and thickness are enabled only while
    // the border is visible.
    DoSetPropInitiaToInspector();
    LayoutParts();
}

void TWireAvatarEx::SetColor(TAlphaColor AValue)
{
    TWireComponent::SetColor(AValue);
    if (FShape)
        FShape->SetBackgroundColor(AValue);
}

void TWireAvatarEx::DoSetIsShowInParent(bool AValue)
{
    TWireComponent::DoSetIsShowInParent(AValue);
    // The children follow the state the base class reports after its own handling, rather than the
    // requested value.
    if (FShape)
        FShape->setVisible(IsShowInParent());
    if (FIcon)
        FIcon->setVisible(IsShowInParent());
}

void TWireAvatarEx::DoSetPropInitiaToInspector()
{
    TWireComponent::DoSetPropInitiaToInspector();
    DisplayPropertyInInspector(QStringLiteral("Color"), false, false);
    for (const char* row : {"BorderColor", "BorderVisible", "Thickness"})
        DisplayPropertyInInspector(QString::fromLatin1(row), true, false);
    const bool border = FShape && FShape->BorderVisible();
    EnablePropertyInInspector(QStringLiteral("BorderColor"), border);
    EnablePropertyInInspector(QStringLiteral("Thickness"), border);
    EnableAvatarColorRows();
}

void TWireAvatarEx::DoSizeChanged()
{
    TWireComponent::DoSizeChanged();
    LayoutParts();
}

// The total width taken from the icon's space, both sides together: a visible border of thickness
// 2 gives 4, and a hidden one still leaves 1.
float TWireAvatarEx::BorderAllowance() const
{
    return FShape && FShape->BorderVisible() ? 2 * FShape->Thickness()->Value() : 1.f;
}

void TWireAvatarEx::LayoutParts()
{
    // FLoadingProperty stops the setters called by XMLToProperty from laying out with half-loaded
    // values.
    if (!FShape || !FIcon || FLoadingProperty)
        return;
    const float b = BorderAllowance();
    FShape->setVisible(IsShowInParent());
    // Shown again on each pass, so an icon hidden below for lack of room comes back once there is
    // enough.
    FIcon->setVisible(IsShowInParent());
    FShape->setPos(0, 0);
    FShape->SetSize(Size());
    const double sw = FShape->Width(), sh = FShape->Height();
    // At 120 by 120 with thickness 2, b is 4 and the icon is 116 * 0.85 = 98.6 on each side. As a
    // bust it then sits at x = 11 (10.7 rounded) and y = 120 - 98.6 - 2 = 19.4.
    FIcon->SetSize(QSizeF((sw - b) * 0.85, (sh - b) * 0.85));
    // In effect this holds when the two border sides alone are wider than the shape: thickness 16
    // takes 32, more than a width of 30.
    if (FShape->BorderVisible() && 2 * FShape->Thickness()->Value() + FIcon->Width() > sw) {
        FIcon->setVisible(false);
    } else if (FAvatarShapeStyle == asCircle) {
        LayoutIconInCircle();
    } else {
        // Centred across and resting on the inner bottom edge, as a bust.
        FIcon->setPos(std::nearbyint((sw - FIcon->Width()) / 2), sh - FIcon->Height() - b / 2);
    }
    Repaint();
}

void TWireAvatarEx::LayoutIconInCircle()
{
    if (!FShape || !FIcon)
        return;
    const float b = BorderAllowance();
    const double sw = FShape->Width(), sh = FShape->Height();
    // The largest square inside a circle has a side of the radius times the square root of 2. For
    // 120 with an allowance of 4 that is 58 * 1.414, about 82, centred at about 19.
    FIcon->SetSize(QSizeF((sw - b) / 2 * std::sqrt(2.0), (sh - b) / 2 * std::sqrt(2.0)));
    FIcon->setPos((sw - FIcon->Width()) / 2, (sh - FIcon->Height()) / 2);
}

// Needs Initialize to have run, since the shape and the icon are read without a null check.
void TWireAvatarEx::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("avatarType"), WireEnumName(FAvatarType));
    r.WriteXmlString(QStringLiteral("avatarColorStyle"), WireEnumName(FColorStyle));
    r.WriteXmlString(QStringLiteral("avatarShapeStyle"), WireEnumName(FAvatarShapeStyle));
    r.WriteXmlColor(QStringLiteral("avatarColor"), FAvatarColor);
    r.WriteXmlFloat(QStringLiteral("thickness"), FShape->Thickness()->Value());
    r.WriteXmlColor(QStringLiteral("avatarBackgroundColor"), FAvatarBackgroundColor);
    // An existing icon node is reused, as are its children, so saving into the same node twice
    // does not add duplicates.
    pugi::xml_node icon = AComNode.child("icon");
    if (!icon)
        icon = AComNode.append_child("icon");
    const TSvgAssetData& svg = FIcon->SvgData();
    auto set = [&icon](const char* AName, const QString& AValue) {
        pugi::xml_node n = icon.child(AName);
        if (!n)
            n = icon.append_child(AName);
        n.text().set(AValue.toUtf8().constData());
    };
    set("ID", QString());
    set("iconFontName", svg.GetIconFontName());
    set("iconCode", QString::number(svg.GetIconFontCode()));
    if (!svg.IsEmpty())
        r.WriteXmlString(QStringLiteral("URL"), svg.GetURL());
}

void TWireAvatarEx::XMLToProperty(const pugi::xml_node& AComNode)
{
    FLoadingProperty = true;
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Comes before the icon node is read: the type first brings its library icon, and a stored
    // icon then replaces it. When the node is absent or empty, the type's icon remains.
    SetAvatarType(r.ReadXmlEnum<TWireAvatarStyle>(QStringLiteral("avatarType")));
    SetAvatarColor(r.ReadXmlColor(QStringLiteral("avatarColor")));
    SetIconColorStyle(r.ReadXmlEnum<TWireAvatarColorStyle>(QStringLiteral("avatarColorStyle")));
    SetAvatarShapeStyle(r.ReadXmlEnum<TWireAvatarShapeStyle>(QStringLiteral("avatarShapeStyle")));
    SetAvatarBorderColor(r.ReadXmlColor(QStringLiteral("avatarBackgroundColor")));
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FShape->Thickness(),
                         [this](TRange* v) { FShape->SetThickness(v); });
    if (pugi::xml_node icon = AComNode.child("icon")) {
        TSvgAssetData svg;
        svg.SetFontName(QString::fromUtf8(icon.child("iconFontName").text().get()));
        bool ok = false;
        // The code is decimal here, as PropertyToXML writes it, unlike the hexadecimal code in the
        // library IDs.
        const int code = QString::fromUtf8(icon.child("iconCode").text().get()).toInt(&ok);
        // toInt answers 0 on failure, so text that is not a number is turned into -1 to keep it
        // apart from a real 0.
        svg.SetFontCode(ok ? code : -1);
        if (!svg.IsEmpty()) {
            svg.SetURL(r.ReadXmlString(QStringLiteral("URL")));
            FIcon->SetSvgData(&svg);
        }
    }
    // The flag must be cleared first, or LayoutParts would return without placing anything.
    FLoadingProperty = false;
    LayoutParts();
}

#include "moc_UWireAvatar.cpp"
