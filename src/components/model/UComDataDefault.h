#pragma once
// The built-in default values of every component type, as the texts a component's XML
// form holds. A value equal to its default is left out of the XML and read back as it.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>
#include <string_view>

class TWireComDefaultData {
public:
    explicit TWireComDefaultData(const QString& AComTypeID = {}) : FComTypeID(AComTypeID) {}
    QString ComTypeID() const { return FComTypeID; }
    // The default text; empty when the type has none.
    QString GetDefault(const QString& APropName) const { return FValues.value(APropName); }
    // True when the default text (empty when none) equals APropValue exactly.
    bool IsDefault(const QString& APropName, const QString& APropValue) const
    {
        return FValues.value(APropName) == APropValue;
    }
    const QHash<QString, QString>& Values() const { return FValues; }
    // The default text as UTF-8 (empty when none); stays valid while the defaults live.
    std::string_view GetDefaultBytes(const QString& APropName) const
    {
        const auto it = FBytes.constFind(APropName);
        return it == FBytes.constEnd() ? std::string_view() : std::string_view(it->constData(), size_t(it->size()));
    }

private:
    friend class TWireComDefaultDataMaps;
    QString FComTypeID;
    QHash<QString, QString> FValues;
    // FValues in UTF-8: readers parse numbers from bytes, many times per component.
    QHash<QString, QByteArray> FBytes;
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
};

// The process-wide defaults, loaded from the built-in resource on first use.
const TWireComDefaultDataMaps& GetComDefaultDataMaps();
