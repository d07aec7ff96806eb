/*
 * Catches exceptions that escape event handling, logs them and shows them in a dialog.
 * TWireApplication::notify catches, HandleException passes the exception to the installed handler,
 * and the manager's ApplicationExecption logs it and queues the dialog on the event loop. Failures
 * of deferred calls reach the same manager through their own handler. The dialog, the manager and
 * the handler each live in a function-level static, so they exist from first use.
 */
#include "app/UWireErrorFeedBack.h"

#include "app/FormErrorFeedback.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

QPointer<TFrm_ErrorFeedback>& OpenErrorFeedbackForm()
{
    // The guarded pointer turns null by itself if the dialog is destroyed elsewhere, so a dead
    // form never counts as open.
    static QPointer<TFrm_ErrorFeedback> form;
    return form;
}

TWireErrorFeedBackManager*& ErrorFeedBackManagerInstance()
{
    static TWireErrorFeedBackManager* manager = nullptr;
    return manager;
}

TWireApplication::TExceptionHandler& EscapedExceptionHandler()
{
    static TWireApplication::TExceptionHandler handler;
    return handler;
}

void LogEscapedException(const QString& AMessage, const QString& ATrace, const QString& AWhat)
{
    TLogger::GetInstance()->Error(QStringLiteral("%1: %2\r\n%3").arg(AWhat, AMessage, ATrace));
}

} // namespace

// ---------------------------------------------------------------- the manager

void TWireErrorFeedBackManager::ApplicationExecption(QObject*, std::exception_ptr AE)
{
    if (!AE)
        return;
    // Taken now: the stack belongs to this exception, whatever is thrown later.
    const QString message = ExceptionMessage(AE);
    // Message and stack are turned into plain strings here, and the queued call carries only
    // these, not the exception.
    const QString trace = StackTraceOf(AE).ToString();
    LogEscapedException(message, trace, QStringLiteral("Unhandled exception"));
    // The application object is the timer's context, so the call is dropped if that object goes
    // first. The manager is looked up again when the timer fires.
    QTimer::singleShot(0, QCoreApplication::instance(), [message, trace] {
        // The manager may be gone by then (at the very end of the program).
        if (TWireErrorFeedBackManager* manager = ErrorFeedBackManagerInstance())
            manager->Show(message, trace);
    });
}

void TWireErrorFeedBackManager::Show(std::exception_ptr AE)
{
    // A null exception pointer shows nothing.
    if (AE)
        Show(ExceptionMessage(AE), StackTraceOf(AE).ToString());
}

void TWireErrorFeedBackManager::Show(const QString& AErrorStr, const QString& ATrace)
{
    // exec() below runs its own event loop, so a second failure can arrive here while the first
    // dialog is open. It is logged and the call returns at once.
    if (OpenErrorFeedbackForm()) {
        // One dialog at a time; what fails meanwhile is at least in the log.
        LogEscapedException(AErrorStr, ATrace, QStringLiteral("Error dialog already open, not shown"));
        return;
    }
    auto* form = new TFrm_ErrorFeedback(nullptr);
    OpenErrorFeedbackForm() = form;
    form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->SetErrorStr(AErrorStr, ATrace);
    // Blocks until the user closes the dialog, so its strings must be set before.
    form->exec();
    delete form;
    OpenErrorFeedbackForm() = nullptr;
}

void TWireErrorFeedBackManager::TerminteApplication(std::exception_ptr AE)
{
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), ExceptionMessage(AE));
    // Only asks the event loop to end; this call returns and the code after it still runs.
    QCoreApplication::quit();
}

TFrm_ErrorFeedback* TWireErrorFeedBackManager::OpenDialog()
{
    return OpenErrorFeedbackForm();
}

TWireErrorFeedBackManager* GetWireErrorFeedBackManager()
{
    if (!ErrorFeedBackManagerInstance())
        ErrorFeedBackManagerInstance() = new TWireErrorFeedBackManager();
    return ErrorFeedBackManagerInstance();
}

void FreeWireErrorFeedBackManager()
{
    delete ErrorFeedBackManagerInstance();
    // Reset so that a dialog still queued finds no manager and is skipped. A later
    // GetWireErrorFeedBackManager would create a new one.
    ErrorFeedBackManagerInstance() = nullptr;
}

void InstallWireErrorFeedBack()
{
    TWireErrorFeedBackManager* manager = GetWireErrorFeedBackManager();
    TWireApplication::SetExceptionHandler(
        [manager](QObject* ASender, std::exception_ptr AE) { manager->ApplicationExecption(ASender, AE); });
    // Deferred calls have no receiving object to name, so the sender is null.
    SetDeferredCallFailureHandler([manager](std::exception_ptr AE) { manager->ApplicationExecption(nullptr, AE); });
}

// ---------------------------------------------------------------- the application

TWireApplication::TWireApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TWireApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    // Letting an exception travel on through Qt's event loop isn't supported, so it is stopped
    // here. The event then counts as not handled, and the loop continues with the next one.
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (...) {
        HandleException(AReceiver, std::current_exception());
        return false;
    }
}

void TWireApplication::SetExceptionHandler(TExceptionHandler AHandler)
{
    // Replaces any earlier handler; an empty function brings back plain logging.
    EscapedExceptionHandler() = std::move(AHandler);
}

void TWireApplication::HandleException(QObject* ASender, std::exception_ptr AE)
{
    try {
        if (EscapedExceptionHandler())
            EscapedExceptionHandler()(ASender, AE);
        else
            LogEscapedException(ExceptionMessage(AE), StackTraceOf(AE).ToString(), QStringLiteral("Unhandled exception"));
    } catch (...) {
        // The handler of last resort must not become a failure of its own.
        LogHandledException(QStringLiteral("TWireApplication.HandleException"), TLevel::Error());
    }
}
