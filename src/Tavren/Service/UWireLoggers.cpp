#include "Tavren/Service/UWireLoggers.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UUserAccess.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/UQueuedCall.h"

#include <QGuiApplication>
#include <QWidget>
#include <QScreen>
#include <QThread>
#include <memory>

namespace {

bool& ReportsEnabled()
{
    static bool enabled = false;
    return enabled;
}

} // namespace

void TWireLogger::SetEnabled(bool AValue)
{
    ReportsEnabled() = AValue;
}

bool TWireLogger::Enabled()
{
    return ReportsEnabled();
}

TReportFields TWireLogger::ReportFields(const QString& AModule, const QString& ADataSource,
                                        const TReportContext& AContext)
{
    TReportFields fields;
    fields.emplace_back(QStringLiteral("version"), ClientVersion());
    fields.emplace_back(QStringLiteral("module"), AModule);
    fields.emplace_back(QStringLiteral("dataSource"), ADataSource);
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
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QString();
    return StackTraceOf(current).ToString();
}

TReportContext TWireLogger::CurrentContext(const QString& AErrorTrace)
{
    TReportContext context;
    context.Email = SignedInUserEmail();
    QSize screenSize;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            screenSize = screen->size();
    context.ScreenSize = SizeToText(screenSize.isValid() ? screenSize : QSize(0, 0));
    context.Chinese = LanguageManager()->CurrentLocale() == mslChinese;
    context.ErrorTrace = AErrorTrace;
    context.System = GetOSInfoText();
    return context;
}

namespace {

// Reads the session's context and sends the report; on the main thread, where the
// window, the signed-in user and the requests live.
void SendReport(const QString& AModule, const QString& ADataSource, const QString& ATrace)
{
    try {
        if (!TWireLogger::Enabled())
            return;
        const TReportFields fields = TWireLogger::ReportFields(AModule, ADataSource, TWireLogger::CurrentContext(ATrace));
        // No answer: the reply, or a failed transfer, is of no interest here.
        TServiceClient::Send(
            MainWindowOrNone(),
            TServiceRequest(TWireAddress::FeedbackError).Post().Fields(fields).Auth(TServiceAuth::None).Busy(false),
            {});
    } catch (...) {
        // A report must never become a second failure.
        LogHandledException(QStringLiteral("TWireLogger.Submit"));
    }
}

} // namespace

void TWireLogger::Submit(const QString& AModule, const QString& ADataSource)
{
    try {
        // The trace is the handled exception's, known only on the thread that handles it.
        const QString trace = HandledExceptionTrace();
        // Work done aside (a merge on a pool thread) reports too: its report is sent from
        // the main thread, not from a thread that has no event loop to carry it.
        QCoreApplication* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            QueueCall(app, [AModule, ADataSource, trace] { SendReport(AModule, ADataSource, trace); });
            return;
        }
        SendReport(AModule, ADataSource, trace);
    } catch (...) {
        LogHandledException(QStringLiteral("TWireLogger.Submit"));
    }
}
