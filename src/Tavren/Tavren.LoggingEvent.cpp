/*
 * Builds log events stamped with the time of construction, not of writing; the level is held by
 * address and must outlive the event.
 */
#include "Tavren/Tavren.LoggingEvent.h"
#include "Tavren/Tavren.SystemUtils.h"

TLoggingEvent::TLoggingEvent(const TLevel& level, const QString& message)
    : FLevel(&level), FMessage(message), FStartTime(GetNow())
{
}

TLoggingEvent::TLoggingEvent(const TLevel& level, std::exception_ptr exception, const QString& message)
    : FLevel(&level), FMessage(message), FStartTime(GetNow()), FException(std::move(exception))
{
}
