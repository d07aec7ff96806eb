#pragma once
// Enumeration and set values as the names that files store (`WtMobile`, "[fsBold,fsItalic]").
// These names never change with the language; display texts are TEnumStrManager's.
// A type works here once it is registered with Q_ENUM / Q_ENUM_NS (sets: Q_FLAG / Q_FLAG_NS
// over one bit per member, in member order).
#include "Tavren/Tavren.Error.h"
#include <QFlags>
#include <QMetaEnum>
#include <QString>
#include <type_traits>

// A set text names a value the set's type does not have.
class EPropertyConvertError : public Exception {
public:
    using Exception::Exception;
};

template <typename T>
concept TStoredEnum = std::is_enum_v<T> && bool(QtPrivate::IsQEnumHelper<T>::Value);

template <typename T>
concept TStoredSet = bool(QtPrivate::IsQEnumHelper<T>::Value) && requires { typename T::enum_type; };

namespace enumstr_detail {
// Index of the key that equals the text without regard to case; -1 when none.
int FindKeyIndex(const QMetaEnum& meta, QStringView text);
// The names of a set text: leading blanks and "[" skipped, names separated by commas,
// blanks or "]".
QStringList SplitSetText(const QString& text);
[[noreturn]] void RaiseInvalidElement(const QString& name);
} // namespace enumstr_detail

// The value whose name equals the text without regard to case; the first value when none does.
template <TStoredEnum T>
T StrToEnum(const QString& text)
{
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    const int index = enumstr_detail::FindKeyIndex(meta, text);
    return static_cast<T>(meta.value(index < 0 ? 0 : index));
}

// The stored name of a value (empty for a value outside the type).
template <TStoredEnum T>
QString EnumToStr(T value)
{
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    return QString::fromLatin1(meta.valueToKey(static_cast<int>(value)));
}

// "[a,b]": the members in member order, no blanks; the empty set gives "[]".
template <TStoredSet T>
QString SetToStr(T set)
{
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    QString result = QStringLiteral("[");
    bool first = true;
    for (int i = 0; i < meta.keyCount(); ++i) {
        const auto member = static_cast<typename T::enum_type>(meta.value(i));
        if (meta.value(i) != 0 && set.testFlag(member)) {
            if (!first)
                result += QLatin1Char(',');
            result += QString::fromLatin1(meta.key(i));
            first = false;
        }
    }
    return result + QLatin1Char(']');
}

// The set named by a set text; raises EPropertyConvertError for a name that is no member.
template <TStoredSet T>
T StrToSet(const QString& text)
{
    const QMetaEnum meta = QMetaEnum::fromType<T>();
    T result;
    for (const QString& name : enumstr_detail::SplitSetText(text)) {
        const int index = enumstr_detail::FindKeyIndex(meta, name);
        if (index < 0)
            enumstr_detail::RaiseInvalidElement(name);
        result |= static_cast<typename T::enum_type>(meta.value(index));
    }
    return result;
}
