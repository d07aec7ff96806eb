#pragma once
// The font of a text: a family, the chosen face of that family (its weight style) and the
// bold and italic flags, kept in line with the faces the font catalogue knows. Stored as
// the "font" element of a text component.
#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

#include "Tavren/UWireTypes.h"
#include "components/model/Tavren.Fonts.h"

class TWireFontInfo {
public:
    using TNotifyEvent = std::function<void(TWireFontInfo* ASender)>;

    TWireFontInfo() = default;
    TWireFontInfo(const TWireFontInfo&) = delete;
    TWireFontInfo& operator=(const TWireFontInfo&) = delete;

    QString DefaultFontFamily() const { return FDefaultFontFamily; }
    // Stores the fallback family and loads it as the current one (no family event).
    void SetDefaultFontFamily(const QString& AFamily);

    QString Family() const { return FFontInfo.Family; }
    void SetFamily(const QString& AValue);
    QString WeightStyle() const { return FFontInfo.StyleName; }
    void SetWeightStyle(const QString& AValue);
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles AValue);
    const TFontInfo& FontInfo() const { return FFontInfo; }
    TFontInfo& FontInfo() { return FFontInfo; }
    QString GetFontPostScript() const { return FFontInfo.PostScript; }
    int GetWeight() const { return FFontInfo.Weight(); }
    // The weight styles of the current family; empty when no family is loaded.
    QStringList GetWeightStyleList() const;
    const TFontFamilyMember* FamilyMembers() const { return FFamilyMembers; }

    // The "font" element's attributes.
    void PropertyToXML(pugi::xml_node AXmlNode) const;
    // Leaves the family empty: the owner assigns it (and the weight style) afterwards.
    void XMLToProperty(const pugi::xml_node& AXmlNode);

    TNotifyEvent OnFamilyChange;
    TNotifyEvent OnFontStyleChange;
    TNotifyEvent OnWeightChange;

private:
    void LoadFamily(const QString& AFamily);
    void AlignStylesWithFace();
    static void Fire(const TNotifyEvent& AEvent, TWireFontInfo* ASender)
    {
        if (AEvent)
            AEvent(ASender);
    }

    QString FDefaultFontFamily;
    TFontInfo FFontInfo;
    const TFontFamilyMember* FFamilyMembers = nullptr;
    TFontStyles FFontStyle;
};
