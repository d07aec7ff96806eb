/*
 * Takes the exception from std::current_exception, so callers pass none; outside a handler that is
 * null and the text after "AWhere: " is empty.
 */
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Logger.h"

#include <exception>

void LogHandledException(const QString& AWhere, const TLevel& ALevel)
{
    TLogger* log = TLogger::GetInstance();
    if (!ALevel.IsGreaterOrEqual(log->GetLevel()))
        return; // the message is not even made
    const std::exception_ptr current = std::current_exception();
    log->Log(ALevel, current, AWhere + QStringLiteral(": ") + ExceptionMessage(current));
}
