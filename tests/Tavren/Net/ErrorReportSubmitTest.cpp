// Error reports sent to the stand-in's error-feedback path.
#include "NetFixture.h"
#include "support/ReplyGate.h"
#include "Tavren/Service/UUserAccess.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Service/UWireLoggers.h"
#include "app/UStartupServices.h"
#include <QDir>
#include <QMainWindow>
#include <QScopeGuard>
#include <QRegularExpression>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// The catalogue points at the stand-in, the start-up hook is in place, and the reports
// go to the catalogue's error-feedback address once the test sets it.
class ErrorReportTest : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer.baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
        TNetworkServiceGroup::Instance().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
    }
    void TearDown() override
    {
        // Reporting goes back to off, the state the first test asserts at its start. The base
        // class comes last, after everything that was set on top of it has been undone.
        TWireLogger::SetEnabled(false);
        TNetworkServiceGroup::Instance().RegisterCallback(nullptr);
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        StandInTest::TearDown();
    }
    static void UseTheFeedbackAddress() { TWireLogger::SetEnabled(true); }
};

// Answers each login check with yes and supplies the address that the report's Email field must
// show.
class TSignedInUser : public IUserAccess {
public:
    bool CheckLogin(bool) override { return true; }
    QString CurrentUserEmail() const override { return QStringLiteral("ann@example.org"); }
};

// Signs the user in for the life of the object. The same pointer is registered and unregistered,
// so the service is gone again when the scope ends.
struct SignedInScope {
    std::shared_ptr<TSignedInUser> access = std::make_shared<TSignedInUser>();
    SignedInScope() { TWireServices::RegisterService(access); }
    ~SignedInScope() { TWireServices::UnRegisterService(access); }
};

// Keeps the order in which the fields were sent, and any repeats, so a comparison with a list
// checks both.
std::vector<std::string> FieldNames(const StandInRequest& r)
{
    std::vector<std::string> names;
    for (const auto& f : r.fields)
        names.push_back(f.first);
    return names;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

} // namespace

// Outside the anonymous namespace, so that their names are in the trace.
[[gnu::noinline]] void WirefoldSubmitTestFailsWhileExporting()
{
    throw ETavrenError("disk full");
}

// Throws a standard exception and not an ETavrenError, to show that the throw site is also found
// for exceptions that are not the program's own.
[[gnu::noinline]] void WirefoldSubmitTestFailsInForeignCode()
{
    throw std::out_of_range("index 3 of 2");
}

namespace {

TEST_F(ErrorReportTest, WithoutAnAddressAReportSendsNothing)
{
    ASSERT_FALSE(TWireLogger::Enabled());
    try {
        WirefoldSubmitTestFailsWhileExporting();
    } catch (const ETavrenError& e) {
        TWireLogger::Submit("ExportApp", e.Message());
    }
    // Checked straight after Submit: no request was even started, so none can still be on its way
    // when the recorded list is found empty.
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0);
    EXPECT_TRUE(FServer.recorded().empty());
}

TEST_F(ErrorReportTest, AReportCarriesTheThrowSiteStackAndTheSession)
{
    UseTheFeedbackAddress();
    ASSERT_TRUE(TWireLogger::Enabled());
    ASSERT_EQ(WireAddress(TWireAddress::FeedbackError), FServer.baseUrl() + "/v6/feedback/error");
    const struct {
        const char* thrower;
        void (*fail)();
        bool signedIn;
    } cases[] = {
        { "WirefoldSubmitTestFailsWhileExporting", WirefoldSubmitTestFailsWhileExporting, false },
        { "WirefoldSubmitTestFailsInForeignCode", WirefoldSubmitTestFailsInForeignCode, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thrower);
        // Without this, at(0) below would return the first case's report again in the second
        // round.
        FServer.clearRecorded();
        // Filled only for the signed-in case and destroyed at the end of each round, so the user
        // does not carry over into another case.
        std::optional<SignedInScope> user;
        if (c.signedIn)
            user.emplace();
        try {
            c.fail();
        } catch (const std::exception& e) {
            TWireLogger::Submit("ExportApp", ExceptionMessage(e));
        }
        ASSERT_TRUE(FServer.waitForRequests(1, 10000));
        // The wait above shows that the report arrived; this one shows that the program's side has
        // finished with it before the next case starts.
        ASSERT_TRUE(AllRequestsGone());
        const StandInRequest r = FServer.recorded().at(0);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/feedback/error");
        EXPECT_EQ(r.queryValue("clientversion"), "3.6.2.1");
        EXPECT_TRUE(r.hasQuery("system") && r.hasQuery("lang")) << "the start-up hook saw the report";
        std::vector<std::string> expected { "version", "module", "dataSource", "version-display", "screenSize",
                                            "language", "error", "system" };
        // Index 3 lies just after "dataSource", so the order becomes version, module, dataSource,
        // Email, version-display and so on. Without a user the field is left out and not sent
        // empty.
        if (c.signedIn)
            expected.insert(expected.begin() + 3, "Email");
        EXPECT_EQ(FieldNames(r), expected);
        EXPECT_EQ(r.fieldValue("version"), "3.6.2.1");
        EXPECT_EQ(r.fieldValue("version-display"), "3.6.2.1");
        EXPECT_EQ(r.fieldValue("module"), "ExportApp");
        EXPECT_EQ(r.fieldValue("dataSource"), c.signedIn ? "index 3 of 2" : "disk full");
        EXPECT_EQ(r.fieldValue("Email"), c.signedIn ? "ann@example.org" : "");
        EXPECT_TRUE(QRegularExpression("^\\(\\d+,\\d+\\)$").match(Q(r.fieldValue("screenSize"))).hasMatch())
            << r.fieldValue("screenSize");
        EXPECT_EQ(r.fieldValue("language"), LanguageManager()->CurrentLocale() == mslChinese ? "Chinese" : "English");
        EXPECT_EQ(Q(r.fieldValue("system")), GetOSInfoText());

        const QString trace = Q(r.fieldValue("error"));
        // The thrower has already been left when Submit runs in the handler, so its name can only
        // be here if the stack was taken at the throw.
        EXPECT_TRUE(trace.contains(QLatin1String(c.thrower))) << qPrintable(trace);
        EXPECT_GT(trace.count(u'\n'), 1) << "one line per frame";
    }
    // One file for each of the two cases; clearing the recorded list does not touch them.
    EXPECT_EQ(QDir(FData.path() + "/feedback").entryList(QDir::Files).size(), 2) << "the stand-in keeps the reports";
}

TEST_F(ErrorReportTest, AReportIsSentInTheBackgroundAndItsAnswerIgnored)
{
    UseTheFeedbackAddress();
    // The service holds its answer until the test lets it go, then answers with a failure.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    // A failed ASSERT leaves the test at once; this object then still opens the gate, so that the
    // route's handler does not go on waiting.
    testsupport::OpenGateAtEnd openAtEnd { gate };
    // The handler holds its own share of the gate, which therefore lives as long as the route
    // does.
    FServer.addRoute("POST", "/feedback/error", { [gate](const StandInRequest&, StandInServer&) {
        gate->Wait();
        StandInReply reply = StandInServer::plainText("not today", 500);
        return reply;
    } });

    try {
        WirefoldSubmitTestFailsWhileExporting();
    } catch (...) {
        // A catch-all handler has no message to pass on, so the report is sent with an empty
        // "dataSource".
        TWireLogger::Submit("ExportTree");
    }
    // Submit has returned while the service still holds the report.
    ASSERT_TRUE(FServer.waitForRequests(1, 10000));
    EXPECT_EQ(FServer.recorded().at(0).fieldValue("module"), "ExportTree");
    EXPECT_EQ(FServer.recorded().at(0).fieldValue("dataSource"), "");
    // The count is certain, not a matter of timing: the answer cannot come before the gate is
    // opened below.
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 1) << "still under way";
    gate->Open();
    EXPECT_TRUE(AllRequestsGone()) << "the failed answer ends the report quietly";
}

// A failure handled on a thread of its own (a merge done aside) is reported as one on the
// main thread is: with its own throw site, sent and ended from the main thread, whose
// event loop carries the request to its end.
std::atomic<int> ThreadWarnings { 0 };
// The handler that was in place before; every message is handed on to it, so the counting hides
// nothing from the output.
QtMessageHandler PassedOn = nullptr;
// Counts the warnings Qt gives when objects of different threads are tied together. Messages can
// come from either thread, hence the atomic counter.
void CountThreadWarnings(QtMsgType AType, const QMessageLogContext& AContext, const QString& AText)
{
    if (AText.contains(QLatin1String("different thread")))
        ++ThreadWarnings;
    PassedOn(AType, AContext, AText);
}

TEST_F(ErrorReportTest, AReportFromAnotherThreadIsSentFromTheMainThread)
{
    UseTheFeedbackAddress();
    // The program's main window, which owns the reports' requests.
    QMainWindow window;
    ThreadWarnings = 0;
    PassedOn = qInstallMessageHandler(CountThreadWarnings);
    // Puts the earlier handler back on every way out, also when an ASSERT ends the test early.
    const auto restore = qScopeGuard([] { qInstallMessageHandler(PassedOn); });
    std::thread worker([] {
        try {
            WirefoldSubmitTestFailsWhileExporting();
        } catch (const ETavrenError& e) {
            TWireLogger::Submit("MergeAside", e.Message());
        }
    });
    // The main thread is blocked here, so Submit must return on the worker without waiting for it.
    // The request is carried on afterwards, during the waits below.
    worker.join();
    ASSERT_TRUE(testsupport::waitUntil([this] { return !FServer.recorded().empty(); }, 10000));
    EXPECT_TRUE(AllRequestsGone()) << "the report's request came to its end";
    EXPECT_EQ(ThreadWarnings.load(), 0) << "nothing of the report was made on the other thread for the window";
    const StandInRequest r = FServer.recorded().at(0);
    EXPECT_EQ(r.path, "/feedback/error");
    EXPECT_EQ(r.fieldValue("module"), "MergeAside");
    EXPECT_EQ(r.fieldValue("dataSource"), "disk full");
    // The trace names the function that threw on the worker, although the report was sent from the
    // main thread.
    EXPECT_TRUE(Q(r.fieldValue("error")).contains(QLatin1String("WirefoldSubmitTestFailsWhileExporting"))) << r.fieldValue("error");
}

} // namespace
