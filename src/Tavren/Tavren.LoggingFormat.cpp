/*
 * Turns an event into one line of text, building date and time from padded numbers so that the
 * locale has no say.
 */
#include "Tavren/Tavren.LoggingFormat.h"

QString LogDateText(const QDate& day)
{
    // The arguments after each number are width, base and fill: month 3 becomes "03".
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString TNormalFileFormat::Format(const TLoggingEvent* event)
{
    if (!event)
        return QString();
    const QDateTime& t = event->StartTime();
    const QTime h = t.time();
    QString line;
    // 0 is the event's initial process id and means no prefix.
    if (event->ProcessId() != 0)
        line += QString::number(event->ProcessId()) + u' ';
    line += LogDateText(t.date());
    line += QStringLiteral(" %1:%2:%3 ")
                .arg(h.hour(), 2, 10, QLatin1Char('0'))
                .arg(h.minute(), 2, 10, QLatin1Char('0'))
                .arg(h.second(), 2, 10, QLatin1Char('0'));
    line += event->Level().ToString() + QStringLiteral(": ") + event->Message();
    return line;
}
