/*
 * Maps a fixed list of property names to small numbers and uses those numbers to read an element's
 * values. The constructor fills a hash table that IndexOf probes, and DefaultsOf keeps one array
 * of defaults per table in a linked list on the type's default data. A TWirePropRow joins the two:
 * it sorts the element's children by index, then its Stored reads choose between a child's text
 * and the default at the same index.
 */
#include "components/model/UWirePropTable.h"
#include "components/model/UBasicComReader.h"
#include "Tavren/Tavren.Error.h"

#include <cstring>
#include <memory>
#include <span>

namespace {
quint32 PropNameHash(const char* AName, size_t ASize)
{
    if (ASize == 0)
        return 0;
    // For "Left" these are 'L', 't' and the 'f' at index 2; names that agree in length and these
    // three characters collide, and probing separates them.
    const quint32 ends = quint32(quint8(AName[0])) | (quint32(quint8(AName[ASize - 1])) << 8)
                         | (quint32(quint8(AName[ASize / 2])) << 16);
    quint32 h = (quint32(ASize) * 0x9E3779B1u) ^ (ends * 0x85EBCA77u);
    // The slot mask keeps only low bits, so high bits are folded into them.
    return h ^ (h >> 15);
}

} // namespace

TWirePropTable::TWirePropTable(const char* const* ANames, size_t ACount)
{
    AssertCondition(ACount <= size_t(kCapacity), QStringLiteral("Too many names in a property table."));
    size_t size = 16;
    // 24 names need 96 slots, so size goes 16, 32, 64, 128. A power of two makes FMask work as a
    // modulo, and the free slots end every probe.
    while (size < ACount * 4)
        size *= 2;
    FSlots.assign(size, qint8(-1));
    FMask = size - 1;
    for (const char* name : std::span(ANames, ACount)) {
        // IndexOf already works here because FSlots and FMask are set before the loop.
        AssertCondition(IndexOf(name) < 0, QStringLiteral("A property table lists a name twice."));
        const size_t n = std::strlen(name);
        // Only for ASCII do the Latin-1 text and the UTF-8 bytes compared by IndexOf agree.
        for (size_t i = 0; i < n; ++i)
            AssertCondition(quint8(name[i]) < 0x80, QStringLiteral("A property table name is not plain ASCII."));
        size_t slot = PropNameHash(name, n) & FMask;
        while (FSlots[slot] >= 0)
            slot = (slot + 1) & FMask;
        FSlots[slot] = qint8(FNames.size());
        FNames.push_back(TName{QString::fromLatin1(name, qsizetype(n)), QByteArray(name, qsizetype(n))});
    }
}

int TWirePropTable::IndexOf(const char* AName) const
{
    const size_t n = std::strlen(AName);
    for (size_t slot = PropNameHash(AName, n) & FMask;; slot = (slot + 1) & FMask) {
        const int index = FSlots[slot];
        if (index < 0)
            return -1;
        const QByteArray& name = FNames[size_t(index)].Bytes;
        if (size_t(name.size()) == n && std::memcmp(name.constData(), AName, n) == 0)
            return index;
    }
}

const TWireComDefaultValue* const* TWirePropTable::DefaultsOf(const TWireComDefaultData* ADefaults) const
{
    // Full capacity, so every valid index of any table reads null here.
    static const TWireComDefaultValue* const kNone[kCapacity] = {};
    if (!ADefaults)
        return kNone;
    using TRow = TWireComDefaultData::TTableRow;
    TRow* head = ADefaults->FTableRows.load(std::memory_order_acquire);
    for (const TRow* row = head; row; row = row->Next)
        if (row->Table == this)
            return row->Values.get();
    // First use for this type: resolve and publish. Two threads may both get here; each
    // publishes a row and either serves, as both hold the same values.
    auto row = std::make_unique<TRow>();
    row->Table = this;
    row->Values = std::make_unique<const TWireComDefaultValue*[]>(FNames.size());
    for (size_t i = 0; i < FNames.size(); ++i)
        row->Values[i] = ADefaults->Find(FNames[i].Text);
    row->Next = head;
    // A failed exchange reloads row->Next with the current head, so the empty body simply retries.
    while (!ADefaults->FTableRows.compare_exchange_weak(row->Next, row.get(), std::memory_order_acq_rel,
                                                         std::memory_order_acquire)) {
    }
    // The list now owns the row, and later calls return this same array.
    return row.release()->Values.get();
}

TWirePropRow::TWirePropRow(TWireComXmlReader& AReader, const TWirePropTable& ATable)
    : FDefaults(ATable.DefaultsOf(AReader.TypeDefaults()))
{
    const pugi::xml_node element = AReader.BoundElement();
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        const int index = ATable.IndexOf(c.name());
        // Keeps the first of repeated children.
        if (index >= 0 && !FChildren[size_t(index)])
            FChildren[size_t(index)] = c.internal_object();
    }
}

bool TWirePropRow::StoredBoolean(TWirePropIndex AAt) const
{
    const std::string_view t = Text(AAt);
    return t.empty() ? WireDefaultBool(FDefaults[AAt.Index]) : WireTextToBool(t, false);
}

qint64 TWirePropRow::StoredInteger(TWirePropIndex AAt) const
{
    const std::string_view t = Text(AAt);
    return t.empty() ? WireDefaultInteger(FDefaults[AAt.Index]) : WireTextToInt64(t, 0);
}

float TWirePropRow::StoredFloat(TWirePropIndex AAt) const
{
    const std::string_view t = Text(AAt);
    return float(t.empty() ? WireDefaultFloat(FDefaults[AAt.Index]) : WireTextToFloat(t, 0));
}

QString TWirePropRow::StoredString(TWirePropIndex AAt) const
{
    const std::string_view t = Text(AAt);
    return t.empty() ? WireDefaultText(FDefaults[AAt.Index]) : QString::fromUtf8(t.data(), qsizetype(t.size()));
}

const TWirePropTable& ComBasePropTable()
{
    // The list order must match TComBaseProp, whose values are cast directly to indexes.
    static const TWirePropTable table(kComBasePropNames.data(), kComBasePropNames.size());
    return table;
}
