// Test entry point shared by every suite: one QApplication (offscreen unless a
// platform was asked for) so widget, painter and event-loop code all work.
#include "cloud/teamsync/UPageLockCalls.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QStandardPaths>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UProfileSecrets.h"
#include "KeptState.h"
#include "TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QThreadPool>

#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Every pass (--gtest_repeat) starts from the state a fresh process has.
class TFreshPass : public ::testing::EmptyTestEventListener {
    void OnTestIterationStart(const ::testing::UnitTest&, int) override { testsupport::ResetProcessState(); }
};

// A dialog watch a test left waiting ends with that test, not in the next one's dialog.
class TEndWatches : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::StopModalWatches(); }
};

// ctest names a sandbox per suite (WIREFOLD_TEST_SANDBOX, with HOME and the XDG folders
// below it): emptied here, so that every run starts with no data of an earlier one.
void PrepareSandbox()
{
    const QString sandbox = qEnvironmentVariable("WIREFOLD_TEST_SANDBOX");
    if (sandbox.isEmpty() || !sandbox.contains(QLatin1String("/test-sandboxes/")))
        return;
    QDir(sandbox).removeRecursively();
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = qEnvironmentVariable(name);
        if (folder.startsWith(sandbox))
            QDir().mkpath(folder);
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(sandbox))
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A modal dialog nobody answers would hold the suite until ctest's timeout with no word
// of where: after a minute it fails the running test, says which dialog it was, and closes it.
// A sanitizer build runs the program several times slower (ThreadSanitizer some ten times),
// and a dialog open over a long piece of work (a pull of tens of thousands of pages) is not
// forgotten there.
#if defined(__SANITIZE_THREAD__)
constexpr int KForgottenDialogSeconds = 600;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int KForgottenDialogSeconds = 180;
#else
constexpr int KForgottenDialogSeconds = 60;
#endif

void WatchForForgottenDialogs()
{
    auto* watch = new QTimer(qApp);
    auto since = std::make_shared<QPointer<QWidget>>();
    auto ticks = std::make_shared<int>(0);
    QObject::connect(watch, &QTimer::timeout, [since, ticks] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal != *since) {
            *since = modal;
            *ticks = 0;
            return;
        }
        if (++*ticks < KForgottenDialogSeconds)
            return;
        QStringList texts;
        for (const QLabel* label : modal->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        ADD_FAILURE() << "a modal " << modal->metaObject()->className() << " \""
                      << modal->windowTitle().toStdString() << "\" stayed open for " << KForgottenDialogSeconds << " seconds; its texts: "
                      << texts.join(QStringLiteral(" | ")).toStdString();
        *ticks = 0;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            QMetaObject::invokeMethod(dialog, "reject");
        else
            modal->close();
    });
    watch->start(1000);
}

// The offscreen platform warns on every window it cannot raise or size by hints; those
// thousands of lines would bury a failing test's own output in the CI log.
QtMessageHandler PreviousHandler = nullptr;
void DropPlatformNoise(QtMsgType AType, const QMessageLogContext& AContext, const QString& AText)
{
    if (AType == QtWarningMsg && AText.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (PreviousHandler) {
        PreviousHandler(AType, AContext, AText);
        return;
    }
    // Qt's own handler is not handed back: write what it would.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(AType, AContext, AText)));
    if (AType == QtFatalMsg)
        std::abort();
}

// Writes the line "<AHead><suite>.<test>" to stderr with calls a signal handler may make.
void WriteRunningTest(const char* AHead)
{
    (void)!::write(STDERR_FILENO, AHead, std::strlen(AHead));
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        (void)!::write(STDERR_FILENO, info->test_suite_name(), std::strlen(info->test_suite_name()));
        (void)!::write(STDERR_FILENO, ".", 1);
        (void)!::write(STDERR_FILENO, info->name(), std::strlen(info->name()));
    }
    (void)!::write(STDERR_FILENO, "\n", 1);
}

// A crash loses what the test wrote to a buffered stdout: name the running test and show
// the stack on stderr before the process dies as it would have.
void ReportCrash(int ASignal)
{
    WriteRunningTest("\n*** crashed (signal) in test: ");
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
    std::signal(ASignal, SIG_DFL);
    std::raise(ASignal);
}

// A peer process (the stand-in, a browser driver) that ends while a test writes to it
// fails that write, and the test's own checks say what went wrong, rather than the whole
// suite ending without a word. The test is named on stderr, so the write can be found.
void ReportClosedPeer(int)
{
    WriteRunningTest("\n*** wrote to a closed pipe or socket in test: ");
}

// With WIREFOLD_TEST_CPU set, each test's CPU seconds go to stderr as it ends: a line
// "CPUTEST <suite>.<test> <user> <system> <children>", for finding where a suite's time goes.
class TCpuPerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        getrusage(RUSAGE_SELF, &FSelf);
        getrusage(RUSAGE_CHILDREN, &FChildren);
    }
    void OnTestEnd(const ::testing::TestInfo& AInfo) override
    {
        rusage self {}, children {};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_CHILDREN, &children);
        std::fprintf(stderr, "CPUTEST %s.%s %.3f %.3f %.3f\n", AInfo.test_suite_name(), AInfo.name(),
                     Seconds(self.ru_utime) - Seconds(FSelf.ru_utime), Seconds(self.ru_stime) - Seconds(FSelf.ru_stime),
                     Seconds(children.ru_utime) + Seconds(children.ru_stime) - Seconds(FChildren.ru_utime)
                         - Seconds(FChildren.ru_stime));
    }

private:
    static double Seconds(const timeval& ATime) { return double(ATime.tv_sec) + double(ATime.tv_usec) / 1e6; }
    rusage FSelf {}, FChildren {};
};

} // namespace

int main(int argc, char** argv)
{
    PrepareSandbox();
    PreviousHandler = qInstallMessageHandler(DropPlatformNoise);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    for (int sig : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL})
        std::signal(sig, ReportCrash);
    std::signal(SIGPIPE, ReportClosedPeer);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests must never read or write the real user's data folders.
    QStandardPaths::setTestModeEnabled(true);
    // Nor the keyring of the desktop they run on: only a test that starts a Secret
    // Service of its own (and says so) uses one.
    TProfileSecrets::SetSecretServiceAllowed(qEnvironmentVariable("WIREFOLD_TEST_OWN_SECRET_SERVICE") == QLatin1String("1"));
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("WirefoldTests"));
    // Service calls show their busy indicator and notices as in the program.
    // Page locks go to the team service as in the program.
    const auto baseline = [] {
        RegisterCallFeedback();
        RegisterPageLockCalls();
    };
    baseline();
    testsupport::SetProcessBaseline(baseline);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshPass);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TEndWatches);
    // What a test changes of the process-wide state is given back after it.
    testsupport::KeepProgramState();
    ::testing::UnitTest::GetInstance()->listeners().Append(testsupport::NewStateKeeper());
    // The raster engine splits every large fill and image conversion into pieces for the
    // global pool and waits for them. The suites run side by side on every core, where
    // waking a thread for each piece cost more than the pieces (a third of the kinds
    // suite's time). Two threads keep a fill going beside one long task of the program's
    // own on the pool (a merge, an import), as the window must.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
    if (qEnvironmentVariableIsSet("WIREFOLD_TEST_CPU"))
        ::testing::UnitTest::GetInstance()->listeners().Append(new TCpuPerTest);
    WatchForForgottenDialogs();
    return RUN_ALL_TESTS();
}
