#pragma once
// How an event becomes a line of text.
#include "Tavren/Tavren.LoggingEvent.h"

#include <QString>

// "yyyy-MM-dd" from the numbers, whatever the user's date format.
QString LogDateText(const QDate& day);

class ILoggingFormat {
public:
    virtual ~ILoggingFormat() = default;
    virtual QString Format(const TLoggingEvent* event) = 0;
    virtual QString GetHeader() = 0;
    virtual QString GetFooter() = 0;
};

class TLoggingFormat : public ILoggingFormat {
public:
    QString GetHeader() override { return QString(); }
    QString GetFooter() override { return QString(); }
};

// "[pid ]yyyy-MM-dd HH:mm:ss Level: message"
class TNormalFileFormat : public TLoggingFormat {
public:
    QString Format(const TLoggingEvent* event) override;
};
