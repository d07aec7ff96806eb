#include "components/model/UComDataDefault.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireJson.h"
#include "components/model/UAppRes.h"
#include "components/model/UBasicComReader.h"

#include <QStringList>

namespace {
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
    if (AValue.is_number_unsigned())
        return QString::number(AValue.get<quint64>());
    if (AValue.is_number_integer())
        return QString::number(AValue.get<qint64>());
    if (AValue.is_number_float())
        return FloatToStrInv(AValue.get<double>());
    throw Exception(QStringLiteral("json type not support yet."));
}

// Names are short ASCII words: a plain FNV-1a over the UTF-16 units spreads them well.
size_t NameHash(QStringView AName)
{
    quint32 h = 2166136261u;
    for (const QChar c : AName)
        h = (h ^ c.unicode()) * 16777619u;
    return h;
}
} // namespace

void TWireComDefaultData::BuildIndex()
{
    size_t size = 8;
    while (size < size_t(FValues.size()) * 2)
        size *= 2;
    FIndex.assign(size, TWireComDefaultValue());
    for (auto v = FValues.constBegin(); v != FValues.constEnd(); ++v) {
        size_t i = NameHash(v.key()) & (size - 1);
        while (!FIndex[i].Name.isNull())
            i = (i + 1) & (size - 1);
        TWireComDefaultValue& slot = FIndex[i];
        // A name must never read as a free slot.
        slot.Name = v.key().isNull() ? QStringLiteral("") : v.key();
        slot.Text = v.value();
        slot.Bytes = v.value().toUtf8();
        const std::string_view bytes(slot.Bytes.constData(), size_t(slot.Bytes.size()));
        slot.AsBool = WireTextToBool(bytes, false);
        slot.AsInteger = WireTextToInt64(bytes, 0);
        slot.AsFloat = WireTextToFloat(bytes, 0);
    }
}

const TWireComDefaultValue* TWireComDefaultData::Find(QStringView APropName) const
{
    if (FIndex.empty())
        return nullptr;
    const size_t mask = FIndex.size() - 1;
    for (size_t i = NameHash(APropName) & mask;; i = (i + 1) & mask) {
        const TWireComDefaultValue& slot = FIndex[i];
        if (slot.Name.isNull())
            return nullptr;
        if (slot.Name.size() == APropName.size() && QStringView(slot.Name) == APropName)
            return &slot;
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
}

const TWireComDefaultData* TWireComDefaultDataMaps::GetComDefaultData(const QString& ATypeID) const
{
    AssertCondition(!ATypeID.isEmpty(), QStringLiteral("Empty component type."));
    const auto it = FComMaps.constFind(ATypeID);
    if (it != FComMaps.constEnd())
        return it->get();
    const auto base = FComMaps.constFind(QStringLiteral("ComBase"));
    static const TWireComDefaultData empty;
    return base != FComMaps.constEnd() ? base->get() : &empty;
}

bool TWireComDefaultDataMaps::IsDefault(const QString& ATypeID, const QString& APropName, const QString& APropValue) const
{
    if (ATypeID.isEmpty())
        return false;
    return GetComDefaultData(ATypeID)->IsDefault(APropName, APropValue);
}

const TWireComDefaultDataMaps& GetComDefaultDataMaps()
{
    static const TWireComDefaultDataMaps maps(ReadBuiltInResource(QStringLiteral("COM_DEFAULTDATAVALUE")));
    return maps;
}
