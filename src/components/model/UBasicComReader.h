#pragma once
// The per-component accessor through which component kinds read and write their values
// in the component's XML element: a value is a child element, read as the type's default
// when missing or empty, and written only when it differs from that default.
#include <QString>
#include <pugixml.hpp>
#include <string_view>

#include "Tavren/UWireTypes.h"
#include "components/model/UComDataDefault.h"

class TColorValue;

// Conversions of stored texts. Each gives ADefault for text it cannot read, never raises.
// Booleans: "True"/"False" in any case, or a number (0 false, any other true).
bool WireTextToBool(std::string_view AText, bool ADefault);
// Integers: decimal, or hexadecimal after "$" or "0x".
qint64 WireTextToInt64(std::string_view AText, qint64 ADefault);
// Floats: a point as decimal separator whatever the locale.
double WireTextToFloat(std::string_view AText, double ADefault);
// Colours: the unsigned decimal ARGB number, or hexadecimal after "0x", "$" or "#".
TAlphaColor WireTextToColor(std::string_view AText, TAlphaColor ADefault);
// Float text as files hold it: general format, 15 significant digits, a point.
QString WireFloatToText(double AValue);

class TWireComXmlReader {
public:
    // ADefaults: the type's defaults when the caller has them at hand (else found on first use).
    explicit TWireComXmlReader(const QString& ATypeID, const TWireComDefaultData* ADefaults = nullptr);

    QString TypeID() const { return FTypeID; }
    // The element to work on; a component binds its element before each pass.
    void SetComXmlNode(pugi::xml_node AXmlNode)
    {
        FXmlNode = AXmlNode;
        FBound = bool(AXmlNode);
        FChildren = nullptr;
    }

    // For a run of reads of the bound element that does not change it: the reader takes
    // the element's children once, as the run begins, instead of walking them for each
    // value. Binding another element ends the use of the list early.
    class TChildList {
    public:
        explicit TChildList(TWireComXmlReader& AReader);
        ~TChildList();
        TChildList(const TChildList&) = delete;
        TChildList& operator=(const TChildList&) = delete;

    private:
        friend class TWireComXmlReader;
        static constexpr int kCapacity = 24; // elements with more children are walked
        TWireComXmlReader& FReader;
        pugi::xml_node FEntries[kCapacity];
        int FCount = 0;
    };
    pugi::xml_node ComXmlNode() const { return FXmlNode; }
    // The bound element; raises, as every read does, when none is bound.
    pugi::xml_node BoundElement() const
    {
        CheckNode();
        return FXmlNode;
    }
    // The defaults of the reader's type.
    const TWireComDefaultData* TypeDefaults() { return Defaults(); }

    QString ReadXmlString(const QString& APropName);
    bool ReadXmlBoolean(const QString& APropName);
    float ReadXmlFloat(const QString& APropName);
    qint64 ReadXmlInteger(const QString& APropName);
    // Typed forms beyond the basic four: colours, enumerations by stored name, fills and ranges.
    TAlphaColor ReadXmlColor(const QString& APropName);
    template <typename E>
    E ReadXmlEnum(const QString& APropName, E AUnknown = E(0))
    {
        return WireEnumFromName<E>(ReadXmlString(APropName), AUnknown);
    }
    // A solid colour text or the fill's own (URL-encoded JSON) form into AFill; text that
    // reads as neither leaves the type's default in AFill.
    void ReadXmlFill(const QString& APropName, TColorValue& AFill);
    // The value of the range (bounds stay); malformed text gives the default.
    void ReadXmlRange(const QString& APropName, TRange& ARange);

    void WriteXmlString(const QString& APropName, const QString& AValue);
    void WriteXmlBoolean(const QString& APropName, bool AValue);
    void WriteXmlFloat(const QString& APropName, float AValue);
    void WriteXmlInteger(const QString& APropName, qint64 AValue);
    void WriteXmlColor(const QString& APropName, TAlphaColor AValue);
    // The same writes for the values every component has: their defaults are indexed, not
    // looked up by name, and their names are handed over as they are.
    void WriteXmlString(TComBaseProp AProp, const QString& AValue);
    void WriteXmlBoolean(TComBaseProp AProp, bool AValue);
    void WriteXmlFloat(TComBaseProp AProp, float AValue);
    void WriteXmlInteger(TComBaseProp AProp, qint64 AValue);

private:
    // A value's element name: UTF-8 as given, or the property name converted when needed.
    struct TName {
        const char* Utf8 = nullptr;
        const QString* Name = nullptr;
    };
    const TWireComDefaultData* Defaults();
    void CheckNode() const
    {
        if (!FBound)
            RaiseNotBound();
    }
    [[noreturn]] static void RaiseNotBound();
    // The child's text (empty when missing) as UTF-8 bytes inside the document.
    std::string_view ChildText(const QString& APropName) const;
    std::string_view DefaultBytes(const QString& APropName);
    // Writes ZText (zero-terminated, UTF-8) as the child's text unless it is the default text.
    void WriteText(TName AName, const TWireComDefaultValue* ADefault, std::string_view ZText);
    void WriteString(TName AName, const TWireComDefaultValue* ADefault, const QString& AValue);
    void WriteBoolean(TName AName, const TWireComDefaultValue* ADefault, bool AValue);
    void WriteFloat(TName AName, const TWireComDefaultValue* ADefault, float AValue);
    void WriteInteger(TName AName, const TWireComDefaultValue* ADefault, qint64 AValue);
    void SetChildText(TName AName, std::string_view ZText);
    const TWireComDefaultValue* Default(TComBaseProp AProp)
    {
        if (!FBaseDefaults)
            BindBaseDefaults();
        return FBaseDefaults[size_t(AProp)];
    }
    void BindBaseDefaults();
    const TWireComDefaultValue* Default(const QString& APropName)
    {
        if (!FComDefaultData)
            Defaults();
        return FComDefaultData->Find(APropName);
    }

    const TWireComDefaultData* FComDefaultData = nullptr;
    // The type's defaults of the base values (ComBasePropTable), found at the first write.
    const TWireComDefaultValue* const* FBaseDefaults = nullptr;
    pugi::xml_node FXmlNode;
    bool FBound = false; // FXmlNode is an element, kept apart to check it without a call
    const TChildList* FChildren = nullptr; // while a TChildList of the bound element lives
    QString FTypeID;
};
