/*
 * Keeps one current font face in step with a chosen family, style flags and weight style. Each
 * setter looks for a matching face among the loaded family's members, copies it into FFontInfo and
 * fires the change events; bold and italic are then aligned with the face after a family or
 * weight-style change. The default family is the fallback for families not found, so it should be
 * set first. The face can also be stored as XML attributes and read back.
 */
#include "components/model/UBasicFontInfo.h"

#include "PCommon/Consts/UWireInteractiveTypes.h"

using X = TInteractiveText;

void TWireFontInfo::SetDefaultFontFamily(const QString& AFamily)
{
    FDefaultFontFamily = AFamily;
    LoadFamily(AFamily);
}

void TWireFontInfo::SetFamily(const QString& AValue)
{
    // Compares with the family held in FFontInfo, which can differ from the last one asked for
    // when the default family stepped in.
    if (AValue == FFontInfo.Family)
        return;
    LoadFamily(AValue);
    Fire(OnFamilyChange, this);
}

void TWireFontInfo::LoadFamily(const QString& AFamily)
{
    TFontManager* fonts = GetFontManager();
    FFamilyMembers = fonts->FindFamilyMember(AFamily);
    if (!FFamilyMembers)
        FFamilyMembers = fonts->FindFamilyMember(FDefaultFontFamily);
    // With neither family found, only the family name is cleared; the other face data stay as they
    // were.
    if (!FFamilyMembers) {
        FFontInfo.Family.clear();
    } else {
        const TFontInfo* face = FFamilyMembers->GetFontInfoByStyle(FFontStyle);
        // The family's default face steps in when it has none for the current style.
        FFontInfo.Assign(face ? face : FFamilyMembers->Default());
    }
    Fire(OnWeightChange, this);
    AlignStylesWithFace();
}

void TWireFontInfo::SetFontStyle(TFontStyles AValue)
{
    if (AValue == FFontStyle)
        return;
    // Stored before AlignStylesWithFace can call back with the same flags, and kept even if no
    // face matches.
    FFontStyle = AValue;
    if (FFamilyMembers) {
        if (const TFontInfo* face = FFamilyMembers->GetFontInfoByStyle(AValue))
            FFontInfo.Assign(face);
        Fire(OnWeightChange, this);
    }
    Fire(OnFontStyleChange, this);
}

void TWireFontInfo::SetWeightStyle(const QString& AValue)
{
    if (AValue.isEmpty() || AValue == FFontInfo.StyleName)
        return;
    if (FFamilyMembers)
        if (const TFontInfo* face = FFamilyMembers->GetFontInfoByWeightStyle(AValue))
            FFontInfo.Assign(face);
    AlignStylesWithFace();
}

// Changes just the bold and italic flags and keeps the others. SetFontStyle returns at once when
// nothing differs, so no event is fired then.
void TWireFontInfo::AlignStylesWithFace()
{
    TFontStyles styles = FFontStyle;
    styles.setFlag(TFontStyle::fsBold, FFontInfo.IsBold);
    styles.setFlag(TFontStyle::fsItalic, FFontInfo.IsItalic);
    SetFontStyle(styles);
}

QStringList TWireFontInfo::GetWeightStyleList() const
{
    return FFamilyMembers ? FFamilyMembers->WeightStyles() : QStringList();
}

void TWireFontInfo::PropertyToXML(pugi::xml_node AXmlNode) const
{
    auto put = [&](const char* name, const QString& value) {
        // An existing attribute is reused, so saving twice to one node leaves no duplicates.
        pugi::xml_attribute a = AXmlNode.attribute(name);
        if (!a)
            a = AXmlNode.append_attribute(name);
        a.set_value(value.toUtf8().constData());
    };
    put("family", X::UrlEncode(FFontInfo.Family));
    put("displayName", X::UrlEncode(FFontInfo.DisplayName));
    put("postScript", X::UrlEncode(FFontInfo.PostScript));
    put("weightStyle", X::UrlEncode(FFontInfo.StyleName));
    put("weight", QString::number(FFontInfo.Weight()));
    put("isBold", X::BoolText(FFontInfo.IsBold));
    put("isItalic", X::BoolText(FFontInfo.IsItalic));
}

// Fills FFontInfo alone: no event fires, and the style flags and loaded members wait for the owner
// to set the family.
void TWireFontInfo::XMLToProperty(const pugi::xml_node& AXmlNode)
{
    FFontInfo.Family = X::UrlDecode(X::Attr(AXmlNode, "family"));
    FFontInfo.DisplayName = X::UrlDecode(X::Attr(AXmlNode, "displayName"));
    FFontInfo.PostScript = X::UrlDecode(X::Attr(AXmlNode, "postScript"));
    bool ok = false;
    const int weight = X::Attr(AXmlNode, "weight").toInt(&ok);
    // A missing or non-numeric weight is passed on as 0.
    FFontInfo.SetWeight(ok ? weight : 0);
    FFontInfo.IsBold = X::ParseBool(X::Attr(AXmlNode, "isBold"));
    FFontInfo.IsItalic = X::ParseBool(X::Attr(AXmlNode, "isItalic"));
    // The owner assigns the family itself, which then always loads its faces.
    FFontInfo.Family.clear();
}
