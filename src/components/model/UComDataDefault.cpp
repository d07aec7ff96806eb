#include "components/model/UComDataDefault.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/UWireJson.h"
#include "components/model/UAppRes.h"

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
} // namespace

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
        for (auto v = data->FValues.constBegin(); v != data->FValues.constEnd(); ++v)
            data->FBytes.insert(v.key(), v.value().toUtf8());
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
