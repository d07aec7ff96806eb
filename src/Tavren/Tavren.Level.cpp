/*
 * Provides the shared log levels as function-local statics, each built on its first call and kept
 * at one address, so loggers and events can hold plain pointers to them. Filtering compares only
 * the numbers; the names are for output.
 */
#include "Tavren/Tavren.Level.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <limits>

TLevel::TLevel(int32_t value, const QString& name) : FLevelValue(value), FName(name)
{
    AssertCondition(!name.isEmpty(), QStringLiteral("TLevel: the name must not be empty."));
}

const TLevel& TLevel::Off()
{
    // The largest value: a logger set to it drops Fatal, as 60000 is below 2147483647.
    static const TLevel level(std::numeric_limits<int32_t>::max(), QStringLiteral("OFF"));
    return level;
}

const TLevel& TLevel::Fatal()
{
    static const TLevel level(60000, QStringLiteral("Fatal"));
    return level;
}

const TLevel& TLevel::Error()
{
    static const TLevel level(50000, QStringLiteral("Error"));
    return level;
}

const TLevel& TLevel::Warn()
{
    static const TLevel level(40000, QStringLiteral("Warn"));
    return level;
}

const TLevel& TLevel::Info()
{
    static const TLevel level(30000, QStringLiteral("Info"));
    return level;
}

const TLevel& TLevel::Debug()
{
    static const TLevel level(20000, QStringLiteral("Debug"));
    return level;
}

const TLevel& TLevel::Trace()
{
    static const TLevel level(10000, QStringLiteral("Trace"));
    return level;
}

const TLevel& TLevel::All()
{
    // The smallest value, so a logger set to it lets any level through.
    static const TLevel level(std::numeric_limits<int32_t>::min(), QStringLiteral("ALL"));
    return level;
}
