#pragma once
// Every exception that no operation caught ends here: the application object catches
// what escapes an event or a slot, the deferred calls hand over what escapes them, and
// the error-feedback manager shows the error-feedback dialog for it. The program then
// goes on with the state the failed operation left.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QObject;
class TFrm_ErrorFeedback;

class TWireErrorFeedBackManager {
public:
    TWireErrorFeedBackManager() = default;
    TWireErrorFeedBackManager(const TWireErrorFeedBackManager&) = delete;
    TWireErrorFeedBackManager& operator=(const TWireErrorFeedBackManager&) = delete;

    // The handler of unhandled exceptions: takes the message and the throw-site stack at
    // once, and shows the dialog from the event loop (never inside the failed delivery).
    void ApplicationExecption(QObject* ASender, std::exception_ptr AE);
    // Shows the dialog at once (modal) for an exception or a text; returns when it closed.
    // While a dialog is open, another failure is only logged.
    void Show(std::exception_ptr AE);
    void Show(const QString& AErrorStr, const QString& ATrace = QString());
    // Shows the message in a plain message box, then asks the application to quit.
    void TerminteApplication(std::exception_ptr AE);

    // The dialog now open, or none.
    static TFrm_ErrorFeedback* OpenDialog();
};

// The process-wide manager, created on first use.
TWireErrorFeedBackManager* GetWireErrorFeedBackManager();
void FreeWireErrorFeedBackManager();

// Points the application's handler and the deferred calls' failure handler at the
// manager (the main routine calls it once, after the language is loaded).
void InstallWireErrorFeedBack();

// The program's application object: every event delivery is guarded, so that an
// exception escaping an event handler or a slot reaches the handler instead of ending
// the process.
class TWireApplication : public QApplication {
public:
    TWireApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    using TExceptionHandler = std::function<void(QObject* ASender, std::exception_ptr AE)>;
    // The handler of escaped exceptions; without one they are logged.
    static void SetExceptionHandler(TExceptionHandler AHandler);
    // Runs the handler for an exception caught at the application's edge; never throws.
    static void HandleException(QObject* ASender, std::exception_ptr AE);
};
