#pragma once
// Display texts of enumeration values in the current language ("Basic" for WcBasic),
// keyed by "TypeName.ValueName" and refilled on every language change. The names that
// files store are another matter (UEnumStrUtils.h).
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include <QHash>
#include <QMetaEnum>
#include <QObject>
#include <QString>

class TEnumStrManager : public QObject {
    Q_OBJECT
public:
    explicit TEnumStrManager(QObject* parent = nullptr);

    // The text of a value; raises for a type that is not registered.
    QString GetEnumNameStr(const QMetaEnum& typeInfo, int ordinal) const;
    QString GetEnumNameStr(const QString& typeName, const QString& valueName) const;
    static QString GetEnumTypeName(const QMetaEnum& typeInfo);

    template <TStoredEnum T>
    QString GetEnumStr(T value) const
    {
        const QMetaEnum meta = QMetaEnum::fromType<T>();
        return GetEnumNameStr(GetEnumTypeName(meta), QString::fromLatin1(meta.valueToKey(static_cast<int>(value))));
    }

    // Rebuilds every text from MessageTexts; raises when a value's text is empty.
    void RegisterEnumTexts();

private:
    QHash<QString, QString> FEnumStrMap;
};

// The program's display-text manager.
TEnumStrManager* EnumStrManager();
QString EnumNameStr(const QMetaEnum& typeInfo, int ordinal);
