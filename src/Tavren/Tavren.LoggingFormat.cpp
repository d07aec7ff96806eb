#include "Tavren/Tavren.LoggingFormat.h"

QString TNormalFileFormat::Format(const TLoggingEvent* event)
{
    if (!event)
        return QString();
    const QDateTime& t = event->StartTime();
    const QDate d = t.date();
    const QTime h = t.time();
    // Built from numbers, not from the user's date format.
    QString line;
    if (event->ProcessId() != 0)
        line += QString::number(event->ProcessId()) + u' ';
    line += QStringLiteral("%1-%2-%3 %4:%5:%6 ")
                .arg(d.year(), 4, 10, QLatin1Char('0'))
                .arg(d.month(), 2, 10, QLatin1Char('0'))
                .arg(d.day(), 2, 10, QLatin1Char('0'))
                .arg(h.hour(), 2, 10, QLatin1Char('0'))
                .arg(h.minute(), 2, 10, QLatin1Char('0'))
                .arg(h.second(), 2, 10, QLatin1Char('0'));
    line += event->Level().ToString() + QStringLiteral(": ") + event->Message();
    return line;
}
