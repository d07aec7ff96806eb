// A small program for the tests of running instances and of the unhandled-exception
// road: it runs the real coordination (or the real guarded application) with a real
// event loop and prints, one line each, what happened to it.
//
//   wirefold_instance_probe start <runtime folder> [<project file>]
//     The start-up road: hands the project to the instance that holds it and ends
//     ("handed-over"), or registers as a running instance with a main window, records
//     the project and prints "ready <pid>"; then prints "activate" and "open <path>" for
//     every message it receives. Commands on stdin: "count" (prints "count <n>"),
//     "quit" (ends cleanly).
//   wirefold_instance_probe fail <service base URL>
//     A slot throws; the error dialog appears, the probe describes the failure and sends
//     the report, answers the thanks box, and prints "dialog closed", then "alive" once
//     the event loop has gone on.
#include "app/FormErrorFeedback.h"
#include "app/UMultiInstanceService.h"
#include "app/UWireErrorFeedBack.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "app/UStartupServices.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void Say(const QString& ALine)
{
    std::fputs(qPrintable(ALine + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

int RunStart(const QString& AFolder, const QString& AProject)
{
    // As the program starts: the manager first, then the hand-over, then the window.
    TMultiInstanceOptions options;
    options.Folder = AFolder;
    InitMultiInstanceManager(options);
    TMultiInstanceManager* manager = GetMultiInstanceManager();
    if (HandOverToRunningInstance(AProject)) {
        Say(QStringLiteral("handed-over"));
        FreeMultiInstanceManager();
        return 0;
    }
    QMainWindow window;
    window.show();
    QObject::connect(manager->Messages(), &TInstanceMessages::ActivateRequested, [&window] {
        RestoreInstanceWindow(&window);
        Say(QStringLiteral("activate"));
    });
    QObject::connect(manager->Messages(), &TInstanceMessages::OpenProjectRequested,
                     [](const QString& APath) { Say(QStringLiteral("open ") + APath); });
    manager->CheckService();
    manager->IncrementProcessCount();
    if (!AProject.isEmpty())
        manager->SetOpenProject(AProject);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[256] = {};
        if (!std::fgets(line, sizeof line, stdin)) {
            input.setEnabled(false);
            return;
        }
        const QString command = QString::fromLatin1(line).trimmed();
        if (command == QLatin1String("count"))
            Say(QStringLiteral("count %1").arg(manager->GetProcessCount()));
        else if (command == QLatin1String("quit"))
            QCoreApplication::quit();
    });
    Say(QStringLiteral("ready %1").arg(QCoreApplication::applicationPid()));
    const int result = QApplication::exec();
    manager->DecrementProcessCount();
    FreeMultiInstanceManager();
    return result;
}

} // namespace

// Outside the anonymous namespace, so that its name is in the trace.
[[gnu::noinline]] void WirefoldProbeFailsInSlot()
{
    throw ETavrenError(QStringLiteral("probe failure in a slot"));
}

namespace {

int RunFail(const QString& AServiceURL)
{
    InitInvariantFormat();
    RegisterCallFeedback();
    RegisterBeforeRequestCallback();
    if (!LanguageManager()->LoadDefaultLanguage()) {
        Say(QStringLiteral("no language"));
        return 1;
    }
    SetServiceAddress(TServiceAddress::saIntlApiHost, AServiceURL);
    InstallWireErrorFeedBack();
    // The program's main window stays; here the dialog is the only window.
    QApplication::setQuitOnLastWindowClosed(false);

    // Answers the dialogs as a user would: describes the failure and sends it, then
    // confirms the thanks.
    QTimer responder;
    responder.setInterval(10);
    QObject::connect(&responder, &QTimer::timeout, [] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog->property("probeAnswered").toBool())
            return;
        dialog->setProperty("probeAnswered", true);
        if (auto* feedback = qobject_cast<TFrm_ErrorFeedback*>(dialog)) {
            feedback->Mem_ErrorScript()->setPlainText(QStringLiteral("I pressed the probe button"));
            QTest::mouseClick(feedback->Btn_submit(), Qt::LeftButton);
        } else {
            QTest::keyClick(dialog, Qt::Key_Return);
        }
    });
    responder.start();

    QObject trigger;
    QTimer::singleShot(0, &trigger, [] { WirefoldProbeFailsInSlot(); });
    // Watches the dialog open and close again; what runs after that runs in the
    // program's own event loop, not in the dialog's.
    bool seenOpen = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TWireErrorFeedBackManager::OpenDialog()) {
            seenOpen = true;
            return;
        }
        if (!seenOpen)
            return;
        watch.stop();
        Say(QStringLiteral("dialog closed"));
        QTimer::singleShot(0, [] {
            Say(QStringLiteral("alive"));
            QCoreApplication::quit();
        });
    });
    watch.start();
    QTimer::singleShot(30000, [] {
        Say(QStringLiteral("timeout"));
        QCoreApplication::exit(3);
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    TWireApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("start"))
        return RunStart(args.at(2), args.value(3));
    if (args.size() >= 3 && args.at(1) == QLatin1String("fail"))
        return RunFail(args.at(2));
    Say(QStringLiteral("usage: start <folder> [<project>] | fail <service URL>"));
    return 2;
}
