// Unhandled exceptions: whatever escapes reaches the error dialog with the stack of its
// throw site, one dialog at a time, and the program goes on. The slot road runs in a
// probe process whose application object is the program's own.
#include "app/FormErrorFeedback.h"
#include "app/UWireErrorFeedBack.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "Tavren/LogCapture.h"
#include "Tavren/Net/NetFixture.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

// Outside the anonymous namespace, so that their names are in the trace.
[[gnu::noinline]] void WirefoldFeedbackTestFailsLater()
{
    throw std::runtime_error("the page list was empty");
}

// Throws the program's own error type, while the first failure is a standard exception, so both
// kinds take the same road.
[[gnu::noinline]] void WirefoldFeedbackTestFailsAgain()
{
    throw ETavrenError(QStringLiteral("second failure"));
}

class WireErrorFeedBackTest : public ::testing::Test {
protected:
    void SetUp() override { InstallWireErrorFeedBack(); }
    void TearDown() override
    {
        // The handlers are removed before the manager is freed, so that a late failure is not
        // passed to an object that no longer exists.
        TWireApplication::SetExceptionHandler(nullptr);
        SetDeferredCallFailureHandler(nullptr);
        FreeWireErrorFeedBackManager();
    }
};

TEST_F(WireErrorFeedBackTest, AnEscapedFailureOpensOneDialogWithItsThrowSiteAndTheProgramGoesOn)
{
    TLogCapture log;
    const auto logged = [&](const QString& AText) {
        return !log.Messages().filter(AText).isEmpty();
    };
    QString message, trace;
    // Becomes null when the dialog is deleted, which lets the test check that it was freed without
    // touching it.
    QPointer<QDialog> shown;
    bool ranAfter = false;
    // Set up before the failure, because the dialog then runs modally and this callback has to act
    // from inside it.
    testsupport::OnModal([&](QDialog* dialog) {
        shown = dialog;
        auto* feedback = qobject_cast<TFrm_ErrorFeedback*>(dialog);
        ASSERT_NE(feedback, nullptr);
        // Both texts are copied here, since the dialog no longer exists when they are compared.
        message = feedback->ErrorMessage();
        trace = feedback->JCLErrorMessage();
        EXPECT_TRUE(feedback->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Failures while the dialog is open show nothing more, but are logged.
        TWireApplication::HandleException(nullptr, std::make_exception_ptr(std::logic_error("ignored")));
        CallBySyncThread([] { WirefoldFeedbackTestFailsAgain(); });
        // Two failures are expected: the one handed straight to HandleException and the deferred
        // one, which needs the event loop to turn before it runs.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            return log.Messages().filter(QStringLiteral("already open")).size() == 2;
        }));
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        QTest::keyClick(feedback, Qt::Key_Escape);
    });
    CallBySyncThread([] { WirefoldFeedbackTestFailsLater(); });
    // The message is filled while the dialog is still open, so waiting for it alone would end too
    // early; the dialog must be gone as well.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !message.isEmpty() && !TWireErrorFeedBackManager::OpenDialog(); }));
    // A further deferred call has to run after the failure, which shows that the queue still
    // works. It also gives a second dialog the chance to appear before the next check.
    CallBySyncThread([&] { ranAfter = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return ranAfter; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no second dialog followed";
    EXPECT_TRUE(shown.isNull()) << "the dialog is freed when it closes";

    EXPECT_EQ(message, QStringLiteral("the page list was empty"));
    EXPECT_TRUE(trace.contains(QLatin1String("WirefoldFeedbackTestFailsLater"))) << trace.toStdString();
    EXPECT_TRUE(logged(QStringLiteral("second failure")));
    EXPECT_TRUE(logged(QStringLiteral("ignored")));
}

TEST(WireErrorFeedBackProcess, AThrowInASlotReachesTheDialogAndTheReportAndTheProgramGoesOn)
{
    testsupport::TempFolder data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.setControlEnabled(true); // keeps what arrived
    // Port 0 lets the system pick a free one; the probe learns the resulting address from its
    // arguments.
    ASSERT_GT(server.start(0), 0);

    TChildProcess probe;
    ASSERT_TRUE(probe.Start(QStringLiteral(WIREFOLD_INSTANCE_PROBE), {QStringLiteral("fail"), server.baseUrl()},
                            QProcessEnvironment::systemEnvironment(), true));
    ASSERT_TRUE(probe.WaitForFinished(60000));
    const QStringList lines = QString::fromUtf8(probe.StandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(probe.NormalExit());
    EXPECT_EQ(probe.ExitCode(), 0);
    // The lines must match exactly and in this order: "alive" after "dialog closed" shows that the
    // process went on once the dialog was answered.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("dialog closed"), QStringLiteral("alive")}));

    ASSERT_TRUE(server.waitForRequests(1, 10000));
    const StandInRequest report = server.recorded().at(0);
    EXPECT_EQ(report.path, "/feedback/error");
    EXPECT_EQ(report.fieldValue("script"), "I pressed the probe button");
    const QString error = QString::fromStdString(report.fieldValue("error"));
    // The report starts with the exception's message, followed by a blank and a line end; the name
    // of the throwing function is looked for in the rest.
    EXPECT_TRUE(error.startsWith(QLatin1String("probe failure in a slot \r\n"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("WirefoldProbeFailsInSlot"))) << error.toStdString();
    server.stop();
}
