/*
 * Collects what an error report consists of: the address it goes to, its named fields and the
 * trace of the exception being handled. The address is one value shared by the whole process,
 * empty until SetURL is called. The trace and the other details reach ReportFields through its
 * arguments.
 */
#include "Tavren/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/UHttpUtilsEx.h"

namespace {

QString& ReportURL()
{
    static QString url;
    return url;
}

} // namespace

void TWireLogger::SetURL(const QString& AURL)
{
    ReportURL() = AURL;
}

QString TWireLogger::URL()
{
    return ReportURL();
}

TReportFields TWireLogger::ReportFields(const QString& AModule, const QString& ADataSource,
                                        const TReportContext& AContext)
{
    TReportFields fields;
    fields.emplace_back(QStringLiteral("version"), ClientVersion());
    fields.emplace_back(QStringLiteral("module"), AModule);
    fields.emplace_back(QStringLiteral("dataSource"), ADataSource);
    // The Email field is left out altogether when there is no address, so readers of the list
    // cannot rely on field positions.
    if (!AContext.Email.isEmpty())
        fields.emplace_back(QStringLiteral("Email"), AContext.Email);
    fields.emplace_back(QStringLiteral("version-display"), ClientVersion());
    fields.emplace_back(QStringLiteral("screenSize"), AContext.ScreenSize);
    fields.emplace_back(QStringLiteral("language"), AContext.Chinese ? QStringLiteral("Chinese") : QStringLiteral("English"));
    fields.emplace_back(QStringLiteral("error"), AContext.ErrorTrace);
    fields.emplace_back(QStringLiteral("system"), AContext.System);
    return fields;
}

QString TWireLogger::HandledExceptionTrace()
{
    // There is a current exception only while a catch block is running; called elsewhere, this
    // returns an empty string.
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QString();
    return StackTraceOf(current).ToString();
}
