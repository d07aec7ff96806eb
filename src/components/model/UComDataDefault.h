#pragma once
// The built-in default values of every component type, as the texts a component's XML
// form holds. A value equal to its default is left out of the XML and read back as it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <array>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

// One default of a type, in every form a reader needs: the text, its UTF-8 bytes, and
// the text already read as a boolean, an integer and a number (as the readers would
// read it), so that a component reading a missing value parses nothing.
struct TWireComDefaultValue {
    QString Name;
    QString Text;
    QByteArray Bytes;
    bool AsBool = false;
    qint64 AsInteger = 0;
    double AsFloat = 0;
    // Whether Bytes is exactly the text the writers make of AsBool, AsInteger or AsFloat:
    // a value equal to the parsed default then writes the default text, so a writer can
    // leave it out without making its text first.
    bool BoolTextIsExact = false;
    bool IntegerTextIsExact = false;
    bool FloatTextIsExact = false;
};

// The values every component reads and writes by name (the last three are elements the
// reader hands on whole). Their defaults are found once per type (ComBasePropTable), so
// neither the reader nor the writer looks each name up for every component.
enum class TComBaseProp : quint8 {
    isShow,
    caption,
    locked,
    sizeLocked,
    color,
    borderColor,
    borderVisible,
    isAutoSize,
    status,
    opacity,
    isCommentCom,
    canMove,
    alias,
    rotation,
    externalURL,
    remarkText,
    verticalScrollbarShow,
    verticalScrollbarProgress,
    horizontalScrollbarShow,
    horizontalScrollbarProgress,
    UseShadowEffect,
    ShadowColor,
    ShadowOffset,
    ShadowAngle,
    ShadowBlur,
    states,
    links,
    interactiveData,
    Count
};
inline constexpr std::array<const char*, size_t(TComBaseProp::Count)> kComBasePropNames = {
    "isShow", "caption", "locked", "sizeLocked", "color", "borderColor", "borderVisible", "isAutoSize", "status",
    "opacity", "isCommentCom", "canMove", "alias", "rotation", "externalURL", "remarkText", "verticalScrollbarShow",
    "verticalScrollbarProgress", "horizontalScrollbarShow", "horizontalScrollbarProgress", "UseShadowEffect",
    "ShadowColor", "ShadowOffset", "ShadowAngle", "ShadowBlur", "states", "links", "interactiveData"};
// The element name of the value (ASCII, as the files spell it).
inline const char* ComBasePropName(TComBaseProp AProp)
{
    return kComBasePropNames[size_t(AProp)];
}

class TWireComDefaultData {
public:
    explicit TWireComDefaultData(const QString& AComTypeID = {}) : FComTypeID(AComTypeID) {}
    ~TWireComDefaultData();
    TWireComDefaultData(const TWireComDefaultData&) = delete;
    TWireComDefaultData& operator=(const TWireComDefaultData&) = delete;
    QString ComTypeID() const { return FComTypeID; }
    // The default text; empty when the type has none.
    QString GetDefault(const QString& APropName) const
    {
        const TWireComDefaultValue* v = Find(APropName);
        return v ? v->Text : QString();
    }
    // True when the default text (empty when none) equals APropValue exactly.
    bool IsDefault(const QString& APropName, const QString& APropValue) const
    {
        const TWireComDefaultValue* v = Find(APropName);
        return v ? v->Text == APropValue : APropValue.isEmpty();
    }
    const QHash<QString, QString>& Values() const { return FValues; }
    // The default text as UTF-8 (empty when none); stays valid while the defaults live.
    std::string_view GetDefaultBytes(const QString& APropName) const
    {
        const TWireComDefaultValue* v = Find(APropName);
        return v ? std::string_view(v->Bytes.constData(), size_t(v->Bytes.size())) : std::string_view();
    }
    // The default of the property in all its forms; null when the type has none.
    // Components look defaults up many times each while a page loads: this is a small
    // open-addressed table rather than a general hash.
    const TWireComDefaultValue* Find(QStringView APropName) const;

private:
    friend class TWireComDefaultDataMaps;
    friend class TWirePropTable;
    // Builds the lookup table from FValues; the data is not changed afterwards, so
    // worker threads read it without a lock.
    void BuildIndex();

    QString FComTypeID;
    QHash<QString, QString> FValues;
    // FValues in all forms, and an open-addressed table over them: a power-of-two number
    // of slots, at most a quarter used, each naming its value's index (-1: free).
    struct TSlot {
        quint32 Hash = 0;
        qint32 Value = -1;
    };
    std::vector<TWireComDefaultValue> FDefaults;
    std::vector<TSlot> FSlots;
    size_t FMask = 0;
    // This type's defaults of each property table's names (UWirePropTable.h), made at
    // the table's first use from any thread; a list, as there are few tables.
    struct TTableRow {
        const void* Table;
        std::unique_ptr<const TWireComDefaultValue*[]> Values;
        TTableRow* Next;
    };
    mutable std::atomic<TTableRow*> FTableRows{nullptr};
};

class TWireComDefaultDataMaps {
public:
    // Loads JSON text of the defaults format; raises on a malformed resource.
    explicit TWireComDefaultDataMaps(const QByteArray& AJsonText);

    // The defaults of the type, or those of "ComBase" when it has no entry.
    const TWireComDefaultData* GetComDefaultData(const QString& ATypeID) const;
    bool IsDefault(const QString& ATypeID, const QString& APropName, const QString& APropValue) const;
    bool HasEntry(const QString& ATypeID) const { return FComMaps.contains(ATypeID); }
    QStringList TypeIDs() const { return FOrder; }

private:
    QHash<QString, std::shared_ptr<TWireComDefaultData>> FComMaps;
    QStringList FOrder;
    // What a type without an entry reads: "ComBase", found once when loaded.
    const TWireComDefaultData* FFallback = nullptr;
};

// The process-wide defaults, loaded from the built-in resource on first use.
const TWireComDefaultDataMaps& GetComDefaultDataMaps();
