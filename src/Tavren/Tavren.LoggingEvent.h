#pragma once
// One event to log: level, message, local time of creation, process id.
#include "Tavren/Tavren.Level.h"

#include <QDateTime>
#include <QString>
#include <exception>

class TLoggingEvent {
public:
    TLoggingEvent(const TLevel& level, const QString& message);
    // The exception is carried along, never formatted.
    TLoggingEvent(const TLevel& level, std::exception_ptr exception, const QString& message);

    const TLevel& Level() const { return *FLevel; }
    const QString& Message() const { return FMessage; }
    const QDateTime& StartTime() const { return FStartTime; }
    std::exception_ptr Exception() const { return FException; }
    int32_t ProcessId() const { return FProcessId; }
    void SetProcessId(int32_t id) { FProcessId = id; }

private:
    const TLevel* FLevel;
    QString FMessage;
    QDateTime FStartTime;
    std::exception_ptr FException;
    int32_t FProcessId = 0;
};
