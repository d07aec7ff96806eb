/*
 * Loads the built-in defaults from JSON and answers look-ups of them by type and property name.
 * The constructor walks the entries in file order, starts each from a copy of its base's values,
 * lays the entry's own values over them and then has BuildIndex parse each text once and hash the
 * names. Find searches that table for the accessors. After loading nothing in the index changes,
 * so pointers and views into it stay good as long as the maps do.
 */
#include "components/model/UComDataDefault.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireJson.h"
#include "components/model/UAppRes.h"
#include "components/model/UBasicComReader.h"

#include <QStringList>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>

namespace {
// Gives the text form of a JSON scalar. A string such as "0x1F" becomes the decimal "31", and one
// whose digits do not parse or overflow 64 bits becomes "0"; the prefix test is case-sensitive.
// Null, arrays and objects raise.
QString DefaultText(const TWireJson& AValue)
{
    if (AValue.is_string()) {
        const QString s = QString::fromStdString(AValue.get<std::string>());
        if (s.startsWith(QLatin1String("0x"))) {
            bool ok = false;
            const quint64 v = s.mid(2).toULongLong(&ok, 16);
            return QString::number(ok ? v : 0);
        }
        return s;
    }
    if (AValue.is_boolean())
        return AValue.get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    // Unsigned is tested first because is_number_integer is true for unsigned values as well, and
    // one above the signed range would not survive get<qint64>.
    if (AValue.is_number_unsigned())
        return QString::number(AValue.get<quint64>());
    if (AValue.is_number_integer())
        return QString::number(AValue.get<qint64>());
    if (AValue.is_number_float())
        return FloatToStrInv(AValue.get<double>());
    throw Exception(QStringLiteral("json type not support yet."));
}

// Property names are short words that differ in length or at their ends: their length
// and first and last two characters make a hash that is cheap to compute for every look-up.
[[gnu::always_inline]] inline quint32 NameHash(QStringView AName)
{
    const qsizetype n = AName.size();
    if (n == 0)
        return 0;
    const char16_t* p = AName.utf16();
    // The index tests keep a one-character name inside its view: both halves of head and tail then
    // repeat that character.
    const quint32 head = quint32(p[0]) | (quint32(p[n > 1 ? 1 : 0]) << 16);
    const quint32 tail = quint32(p[n - 1]) | (quint32(p[n > 1 ? n - 2 : 0]) << 16);
    quint32 h = quint32(n) * 0x9E3779B1u;
    h ^= head * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= tail * 0xC2B2AE3Du;
    return h ^ (h >> 15);
}

bool SameName(const QString& AName, QStringView AOther)
{
    const qsizetype n = AOther.size();
    if (AName.size() != n)
        return false;
    // Four characters at a time: names are a dozen characters or so.
    const char* a = reinterpret_cast<const char*>(AName.constData());
    const char* b = reinterpret_cast<const char*>(AOther.data());
    size_t bytes = size_t(n) * sizeof(char16_t);
    // memcpy reads at any alignment. Six characters are 12 bytes: one eight-byte step here and two
    // two-byte steps below.
    for (; bytes >= 8; bytes -= 8, a += 8, b += 8) {
        quint64 x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; bytes > 0; bytes -= 2, a += 2, b += 2) {
        quint16 x, y;
        std::memcpy(&x, a, 2);
        std::memcpy(&y, b, 2);
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

TWireComDefaultData::~TWireComDefaultData()
{
    for (TTableRow* row = FTableRows.load(std::memory_order_acquire); row;) {
        // Next is read before its row is deleted.
        TTableRow* next = row->Next;
        delete row;
        row = next;
    }
}

void TWireComDefaultData::BuildIndex()
{
    // Four slots per value, rounded up to a power of two: 4 values get 16 slots, 5 get 32. The
    // spare slots matter, as a free one is what ends the probing here and in Find.
    size_t size = 16;
    while (size < size_t(FValues.size()) * 4)
        size *= 2;
    FDefaults.clear();
    FDefaults.reserve(size_t(FValues.size()));
    FSlots.assign(size, TSlot());
    FMask = size - 1;
    for (auto v = FValues.constBegin(); v != FValues.constEnd(); ++v) {
        TWireComDefaultValue d;
        d.Name = v.key();
        d.Text = v.value();
        d.Bytes = v.value().toUtf8();
        const std::string_view bytes(d.Bytes.constData(), size_t(d.Bytes.size()));
        d.AsBool = WireTextToBool(bytes, false);
        d.AsInteger = WireTextToInt64(bytes, 0);
        d.AsFloat = WireTextToFloat(bytes, 0);
        // The parsed value is written out again and compared: a text "007" read as 7 would be
        // written "7", so its integer form is not exact.
        d.BoolTextIsExact = bytes == (d.AsBool ? std::string_view("True") : std::string_view("False"));
        char text[kFloatTextCapacity];
        d.IntegerTextIsExact = bytes == std::string_view(text, size_t(std::to_chars(text, text + sizeof text, d.AsInteger).ptr - text));
        d.FloatTextIsExact = bytes == std::string_view(text, size_t(FloatToCharsInv(d.AsFloat, text)));
        const quint32 hash = NameHash(d.Name);
        size_t i = hash & FMask;
        while (FSlots[i].Value >= 0)
            i = (i + 1) & FMask;
        FSlots[i] = TSlot{hash, qint32(FDefaults.size())};
        FDefaults.push_back(std::move(d));
    }
}

const TWireComDefaultValue* TWireComDefaultData::Find(QStringView APropName) const
{
    // Data that was never indexed, such as the static empty fallback, has no slots to probe.
    if (FSlots.empty())
        return nullptr;
    const quint32 hash = NameHash(APropName);
    for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
        const TSlot& slot = FSlots[i];
        if (slot.Value < 0)
            return nullptr;
        if (slot.Hash == hash) {
            const TWireComDefaultValue& d = FDefaults[size_t(slot.Value)];
            if (SameName(d.Name, APropName))
                return &d;
        }
    }
}

TWireComDefaultDataMaps::TWireComDefaultDataMaps(const QByteArray& AJsonText)
{
    TWireJson root;
    try {
        root = TWireJson::parse(RelaxJsonText(AJsonText).toStdString());
    } catch (const std::exception& e) {
        throw Exception(QString::fromUtf8(e.what()));
    }
    if (!root.is_array())
        throw Exception(QStringLiteral("json type not support yet."));
    for (const TWireJson& obj : root) {
        if (!obj.is_object())
            throw Exception(QStringLiteral("json type not support yet."));
        const QString id = JsonMemberString(obj, "ID");
        if (id.isEmpty())
            AssertCondition(false, QStringLiteral("A defaults entry without ID."));
        // The ComBase entry may name itself here, but it is not in the map yet, so it starts with
        // no inherited values.
        QString base = JsonMemberString(obj, "BaseID");
        if (base.isEmpty())
            base = QStringLiteral("ComBase");
        auto data = std::make_shared<TWireComDefaultData>(id);
        // A base listed later is not loaded yet and is skipped, as the format says.
        if (const auto it = FComMaps.constFind(base); it != FComMaps.constEnd())
            data->FValues = (*it)->FValues;
        for (auto m = obj.begin(); m != obj.end(); ++m) {
            if (m.key() == "ID" || m.key() == "BaseID")
                continue;
            data->FValues.insert(QString::fromStdString(m.key()), DefaultText(m.value()));
        }
        data->BuildIndex();
        if (FComMaps.contains(id))
            throw Exception(QStringLiteral("存在两个相同的Key"));
        FComMaps.insert(id, data);
        FOrder.append(id);
    }
    static const TWireComDefaultData empty;
    const auto base = FComMaps.constFind(QStringLiteral("ComBase"));
    // The raw pointer stays good because FComMaps shares ownership of the data.
    FFallback = base != FComMaps.constEnd() ? base->get() : &empty;
}

const TWireComDefaultData* TWireComDefaultDataMaps::GetComDefaultData(const QString& ATypeID) const
{
    AssertCondition(!ATypeID.isEmpty(), QStringLiteral("Empty component type."));
    const auto it = FComMaps.constFind(ATypeID);
    return it != FComMaps.constEnd() ? it->get() : FFallback;
}

bool TWireComDefaultDataMaps::IsDefault(const QString& ATypeID, const QString& APropName, const QString& APropValue) const
{
    // An empty type would trip the assertion in GetComDefaultData, so it is answered here: no
    // value counts as its default.
    if (ATypeID.isEmpty())
        return false;
    return GetComDefaultData(ATypeID)->IsDefault(APropName, APropValue);
}

const TWireComDefaultDataMaps& GetComDefaultDataMaps()
{
    // A local static is built once even when several threads arrive together; if loading raises,
    // the next call tries again.
    static const TWireComDefaultDataMaps maps(ReadBuiltInResource(QStringLiteral("COM_DEFAULTDATAVALUE")));
    return maps;
}
