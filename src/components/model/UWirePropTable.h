#pragma once
// A fixed list of property names that a component reads together from its element.
// Reading a page asks every component for the same two dozen values: instead of one
// search of the element's children and one defaults look-up per value, the element's
// children are sorted into the list in one pass (a table look-up per child, no string
// made of its name), and the defaults of the listed names are found once per type.
#include <QByteArray>
#include <QString>
#include <array>
#include <initializer_list>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "components/model/UComDataDefault.h"

class TWireComXmlReader;

// How a stored text reads, a missing or empty one as the type's default (ADefault: null
// when the type has none). One rule for the reader's by-name reads and the table's.
inline bool WireDefaultBool(const TWireComDefaultValue* ADefault);
inline qint64 WireDefaultInteger(const TWireComDefaultValue* ADefault);
inline double WireDefaultFloat(const TWireComDefaultValue* ADefault);
inline QString WireDefaultText(const TWireComDefaultValue* ADefault);

// A place in a table: its number, or a base value's (ComBasePropTable lists them in
// TComBaseProp's order).
struct TWirePropIndex {
    TWirePropIndex(int AIndex) : Index(size_t(AIndex)) {}
    TWirePropIndex(TComBaseProp AProp) : Index(size_t(AProp)) {}
    size_t Index;
};

class TWirePropTable {
public:
    static constexpr int kCapacity = 40;
    // ANames: plain ASCII names, each listed once, at most kCapacity of them.
    TWirePropTable(std::initializer_list<const char*> ANames) : TWirePropTable(ANames.begin(), ANames.size()) {}
    TWirePropTable(const char* const* ANames, size_t ACount);
    TWirePropTable(const TWirePropTable&) = delete;
    TWirePropTable& operator=(const TWirePropTable&) = delete;

    int Size() const { return int(FNames.size()); }
    const QString& Name(int AIndex) const { return FNames[size_t(AIndex)].Text; }
    // The index of the name (zero-terminated UTF-8), -1 when it is not listed.
    int IndexOf(const char* AName) const;
    // The type's defaults of the listed names, in list order (null where the type has
    // none). Found at the first use per type and kept with the type's defaults; safe
    // from any thread.
    const TWireComDefaultValue* const* DefaultsOf(const TWireComDefaultData* ADefaults) const;

private:
    struct TName {
        QString Text;
        QByteArray Bytes;
    };
    std::vector<TName> FNames;
    // Open-addressed on length and end characters: each slot names an index (-1: free).
    std::vector<qint8> FSlots;
    size_t FMask = 0;
};

// The bound element's children named in a table, with the type's defaults for them.
// The first child of a repeated name counts, as in the reader's by-name reads. Holds the
// children, not their texts: a value is read when asked for.
class TWirePropRow {
public:
    // Raises as the reader's reads do when no element is bound.
    TWirePropRow(TWireComXmlReader& AReader, const TWirePropTable& ATable);
    TWirePropRow(const TWirePropRow&) = delete;
    TWirePropRow& operator=(const TWirePropRow&) = delete;

    pugi::xml_node Child(TWirePropIndex AAt) const { return pugi::xml_node(FChildren[AAt.Index]); }
    // The child's text inside the document (empty when the child is missing).
    std::string_view Text(TWirePropIndex AAt) const
    {
        pugi::xml_node_struct* c = FChildren[AAt.Index];
        return c ? std::string_view(pugi::xml_node(c).text().get()) : std::string_view();
    }
    // A missing child (most of them: elements keep only what differs from the type's
    // defaults) reads its default here, without a call.
    bool Boolean(TWirePropIndex AAt) const
    {
        return FChildren[AAt.Index] ? StoredBoolean(AAt) : WireDefaultBool(FDefaults[AAt.Index]);
    }
    qint64 Integer(TWirePropIndex AAt) const
    {
        return FChildren[AAt.Index] ? StoredInteger(AAt) : WireDefaultInteger(FDefaults[AAt.Index]);
    }
    float Float(TWirePropIndex AAt) const
    {
        return FChildren[AAt.Index] ? StoredFloat(AAt) : float(WireDefaultFloat(FDefaults[AAt.Index]));
    }
    QString String(TWirePropIndex AAt) const
    {
        return FChildren[AAt.Index] ? StoredString(AAt) : WireDefaultText(FDefaults[AAt.Index]);
    }

private:
    // The same for a child that is there (its text may still be empty).
    bool StoredBoolean(TWirePropIndex AAt) const;
    qint64 StoredInteger(TWirePropIndex AAt) const;
    float StoredFloat(TWirePropIndex AAt) const;
    QString StoredString(TWirePropIndex AAt) const;

    const TWireComDefaultValue* const* FDefaults;
    // Plain pointers: the handles' constructors are calls into the library, and a page
    // makes a row of them per component.
    std::array<pugi::xml_node_struct*, TWirePropTable::kCapacity> FChildren{};
};

inline bool WireDefaultBool(const TWireComDefaultValue* ADefault)
{
    return ADefault && ADefault->AsBool;
}

inline qint64 WireDefaultInteger(const TWireComDefaultValue* ADefault)
{
    return ADefault ? ADefault->AsInteger : 0;
}

inline double WireDefaultFloat(const TWireComDefaultValue* ADefault)
{
    return ADefault ? ADefault->AsFloat : 0;
}

inline QString WireDefaultText(const TWireComDefaultValue* ADefault)
{
    return ADefault ? ADefault->Text : QString();
}

// The values every component reads and writes, in TComBaseProp's order.
const TWirePropTable& ComBasePropTable();
