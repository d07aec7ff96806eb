/*
 * Finds members of a parsed JSON object by scanning them in order and converts the one found to
 * the requested type. The typed readers share one path: FindJsonMember first, then kind tests from
 * the narrowest to the widest, then the default. A value is fetched only after its kind has been
 * tested, so a member of an unexpected kind ends in the fallback, not in an exception.
 */
#include "Tavren/Tavren.JsonMembers.h"

#include <cstdint>
#include <limits>
#include <strings.h>
#include <nlohmann/json.hpp>

const TWireJson* FindJsonMember(const TWireJson& AObject, const char* AName)
{
    if (!AObject.is_object())
        return nullptr;
    for (auto it = AObject.begin(); it != AObject.end(); ++it)
        if (strcasecmp(it.key().c_str(), AName) == 0)
            return &it.value();
    return nullptr;
}

QString JsonMemberString(const TWireJson& AObject, const char* AName)
{
    const TWireJson* v = FindJsonMember(AObject, AName);
    if (!v)
        return {};
    if (v->is_string())
        return QString::fromStdString(v->get<std::string>());
    // Tested before is_number(), which is true for integers too: through a double,
    // 9007199254740993 would lose its last digit.
    if (v->is_number_integer())
        return QString::number(v->get<qint64>());
    if (v->is_number())
        return QString::number(v->get<double>(), 'g', 15);
    if (v->is_boolean())
        return v->get<bool>() ? QStringLiteral("True") : QStringLiteral("False");
    return {};
}

qint64 JsonMemberInt(const TWireJson& AObject, const char* AName, qint64 ADefault)
{
    const TWireJson* v = FindJsonMember(AObject, AName);
    if (!v)
        return ADefault;
    // is_number_integer() also holds for unsigned values, so these go first: 2^63 read as qint64
    // would turn negative, while here it gives ADefault.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? ADefault : qint64(u);
    }
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number()) {
        // The range first: converting a double outside it to an integer is undefined.
        // 2^63 itself is a double that no qint64 holds, hence the strict bound above.
        const double d = v->get<double>();
        // Written as a negation so that a NaN, which fails both comparisons, takes the default
        // too.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return ADefault;
        // The fraction is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(d);
    }
    if (v->is_string()) {
        bool ok = false;
        // " 42 " gives 42; "4.5" leaves ok false.
        const qint64 r = QString::fromStdString(v->get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? r : ADefault;
    }
    return ADefault;
}

double JsonMemberFloat(const TWireJson& AObject, const char* AName, double ADefault)
{
    const TWireJson* v = FindJsonMember(AObject, AName);
    if (!v)
        return ADefault;
    if (v->is_number())
        return v->get<double>();
    return ADefault;
}

bool JsonMemberBool(const TWireJson& AObject, const char* AName, bool ADefault)
{
    const TWireJson* v = FindJsonMember(AObject, AName);
    if (!v)
        return ADefault;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    return ADefault;
}
