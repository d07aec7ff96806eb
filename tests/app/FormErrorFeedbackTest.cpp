// The error-feedback dialog against the stand-in on loopback: the report it sends, and
// what the user sees for each kind of answer.
#include "app/FormErrorFeedback.h"
#include "support/EnglishTexts.h"
#include "support/ReplyGate.h"
#include "support/TestSupport.h"
#include "Tavren/Net/NetFixture.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "Tavren/UWireServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// The pointer itself is not used again; initialising it registers the environment before main runs
// the tests. GoogleTest owns the object from then on and deletes it, so nothing here may free it.
// The tests below compare with English literals such as "Submit error".
const auto* const FormErrorFeedbackTexts = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);

// Account service for the signed-in round: it accepts a login check whatever the argument and
// supplies the address that the report's "Email" field must carry.
class FeedbackSignedIn : public IUserAccess {
public:
    bool CheckLogin(bool) override { return true; }
    QString CurrentUserEmail() const override { return QStringLiteral("ann@example.org"); }
};

} // namespace

// Fixture that points the service addresses at the local server and starts every test with no
// account service registered. A test that needs a user registers its own and takes it out again.
class FormErrorFeedbackTest : public StandInTest {
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        // "Nobody signed in" means no account service at all, whatever earlier tests of
        // the process left registered; they get theirs back afterwards.
        while (std::shared_ptr<IUserAccess> user = TWireServices::Support<IUserAccess>()) {
            // The reference kept here holds the service alive while it is out of the registry. The
            // loop ends only when the lookup returns null, so each turn has to unregister what it
            // has just found.
            FOtherUsers.push_back(user);
            TWireServices::UnRegisterService(std::static_pointer_cast<IServiceBase>(user));
        }
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer.baseUrl());
        SetServiceAddress(TServiceAddress::saIntlSupportEmail, QStringLiteral("help@example.org"));
        // Runs after both addresses are set; called earlier it would still see the previous ones.
        TURLHelper::RefreshURLs(mslEnglish);
    }
    void TearDown() override
    {
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        SetServiceAddress(TServiceAddress::saIntlSupportEmail, QString());
        // Services go back in the order in which they were taken out. GoogleTest builds a new
        // fixture for each test, so the list needs no clearing.
        for (const std::shared_ptr<IUserAccess>& user : FOtherUsers)
            TWireServices::RegisterService(std::static_pointer_cast<IServiceBase>(user));
        StandInTest::TearDown();
    }
    std::vector<std::shared_ptr<IUserAccess>> FOtherUsers;

    // Shows the dialog, sends the report and returns the text of the message box that
    // the answer brings (answered with Return); none when no box came.
    std::optional<QString> SubmitAndReadTheAnswer(TFrm_ErrorFeedback& ADialog)
    {
        // Stays empty until a box has been read, which lets callers tell "no box" from a box with
        // empty text.
        std::optional<QString> shown;
        // Armed before the click, so that a box is caught however soon the answer comes.
        testsupport::OnModal([&](QDialog* box) {
            const QList<QLabel*> labels = box->findChildren<QLabel*>();
            QStringList texts;
            for (QLabel* l : labels)
                texts << l->text();
            // The text of every label in the box is joined, one per line, so callers look for a
            // part of the result and don't compare the whole.
            shown = texts.join(QLatin1Char('\n'));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::mouseClick(ADialog.Btn_submit(), Qt::LeftButton);
        EXPECT_TRUE(ADialog.AniIndicator1()->isVisible()) << "busy while the report is under way";
        // The result of the wait is not checked here: after ten seconds without a box the function
        // returns an empty optional, and the callers assert on that.
        testsupport::waitUntil([&] { return shown.has_value(); }, 10000);
        EXPECT_FALSE(ADialog.AniIndicator1()->isVisible());
        return shown;
    }
};

TEST_F(FormErrorFeedbackTest, TheReportCarriesTheDescriptionTheFailureAndTheMachine)
{
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "nobody signed in");
        // Each round expects exactly one recorded request, so the first round's report must not be
        // counted in the second.
        FServer.clearRecorded();
        auto user = std::make_shared<FeedbackSignedIn>();
        if (signedIn)
            TWireServices::RegisterService(user);
        TFrm_ErrorFeedback dialog;
        dialog.SetErrorStr(QStringLiteral("index 3 of 2"), QStringLiteral("#0 Fails\n#1 Caller"));
        dialog.show();
        EXPECT_EQ(dialog.focusWidget(), dialog.Mem_ErrorScript());
        EXPECT_EQ(dialog.Lab_Prompt()->text(), MessageTexts[msgFeedbackPrompt]);
        EXPECT_EQ(dialog.Title(), QStringLiteral("Submit error"));
        QTest::keyClicks(dialog.Mem_ErrorScript(), QStringLiteral("I dropped a table"));

        const std::optional<QString> answer = SubmitAndReadTheAnswer(dialog);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->contains(QLatin1String("Your feedback has been submitted."))) << answer->toStdString();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog.isVisible(); })) << "a reply closes the dialog";

        ASSERT_EQ(FServer.recorded().size(), 1u);
        const StandInRequest r = FServer.recorded().at(0);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.path, "/feedback/error");
        EXPECT_EQ(r.queryValue("clientversion"), "3.6.2.1");
        std::vector<std::string> names;
        for (const auto& f : r.fields)
            names.push_back(f.first);
        // Names are compared as a sequence, so the order of the form fields matters as well as
        // their presence. Signed in, "Email" goes in at index 1, between "version" and "script",
        // which makes eight fields; otherwise there are seven and "Email" is absent, not sent
        // empty.
        std::vector<std::string> expected{"version", "script", "version-display", "screenSize", "language", "error", "system"};
        if (signedIn)
            expected.insert(expected.begin() + 1, "Email");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(r.fieldValue("version"), "3.6.2.1");
        EXPECT_EQ(r.fieldValue("version-display"), "3.6.2.1");
        EXPECT_EQ(r.fieldValue("Email"), signedIn ? "ann@example.org" : "");
        EXPECT_EQ(r.fieldValue("script"), "I dropped a table");
        // The message and the call stack are joined by a space and CR LF, while the line break
        // inside the stack stays a plain LF.
        EXPECT_EQ(r.fieldValue("error"), "index 3 of 2 \r\n#0 Fails\n#1 Caller");
        EXPECT_EQ(r.fieldValue("language"), "English");
        // Accepts "(1920,1080)" but not "(1920, 1080)": digits only, with no space after the
        // comma.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\(\\d+,\\d+\\)$"))
                        .match(QString::fromStdString(r.fieldValue("screenSize"))).hasMatch());
        EXPECT_EQ(QString::fromStdString(r.fieldValue("system")), GetOSInfoText());
        if (signedIn)
            TWireServices::UnRegisterService(user);
    }
}

TEST_F(FormErrorFeedbackTest, EachKindOfAnswerShowsItsMessage)
{
    // What decides whether the dialog closes is a readable reply, not success: code 4001 shows the
    // service's own message and closes it too. A body that isn't JSON, or status 500, leaves it
    // open with the support address set in SetUp.
    const struct {
        const char* what;
        int status;
        std::string body;
        const char* shown;
        bool closes;
    } cases[] = {
        {"accepted", 200, R"({"code":0,"message":""})", "Your feedback has been submitted.", true},
        {"refused by the service", 200, R"({"code":4001,"message":"Reports are paused"})", "Reports are paused", true},
        {"an answer that is not JSON", 200, "<html>proxy</html>", "Please e-mail to help@example.org", false},
        {"a server failure", 500, "broken", "Please e-mail to help@example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case is captured by value, so the handler does not depend on the loop variable.
        FServer.addRoute("POST", "/feedback/error", {[c](const StandInRequest&, StandInServer&) {
            return StandInServer::plainText(c.body, c.status);
        }});
        TFrm_ErrorFeedback dialog;
        dialog.SetErrorStr(QStringLiteral("boom"), QString());
        dialog.show();
        const std::optional<QString> answer = SubmitAndReadTheAnswer(dialog);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->contains(QLatin1String(c.shown))) << answer->toStdString();
        ASSERT_TRUE(AllRequestsGone());
        // Lets events still queued after the last request run, so that the visibility checked next
        // is the final one.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog.isVisible(), !c.closes);
    }
}

TEST_F(FormErrorFeedbackTest, ClosingWhileTheReportIsUnderWayShowsNothingLater)
{
    // Shared, because the route's handler and the test both hold the gate.
    auto gate = std::make_shared<testsupport::ReplyGate>();
    // Lives until the test returns, so an ASSERT that leaves early does not keep the handler
    // waiting at the gate.
    testsupport::OpenGateAtEnd openAtEnd{gate};
    FServer.addRoute("POST", "/feedback/error", {[gate](const StandInRequest&, StandInServer&) {
        gate->Wait();
        return StandInServer::envelope(nullptr);
    }});

    bool boxShown = false;
    {
        auto* dialog = new TFrm_ErrorFeedback;
        dialog->SetErrorStr(QStringLiteral("boom"), QString());
        dialog->show();
        QTest::mouseClick(dialog->Btn_submit(), Qt::LeftButton);
        // Makes sure the report has reached the server and is held there; without this, Escape
        // could close the dialog before anything was under way.
        ASSERT_TRUE(FServer.waitForRequests(1, 10000));
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog->isVisible());
        delete dialog; // as the manager frees it when the modal run ends
    }
    // A box that came anyway is noted and closed (the watch ends with the test).
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // Recorded separately because the box is rejected at once, so the check for an active
            // modal widget at the end would miss it.
            boxShown = true;
            box->reject();
        }
    });
    watch.start();
    // Opened only after the dialog is deleted and the watch is running, so the reply arrives with
    // no dialog left to receive it.
    gate->Open();
    ASSERT_TRUE(AllRequestsGone());
    QCoreApplication::processEvents();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(FormErrorFeedbackTest, CopyTakesOnlyADescriptionAndTheLinkOpensSupport)
{
    TFrm_ErrorFeedback dialog;
    dialog.show();
    // A known text on the clipboard shows that the first click leaves it untouched.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(dialog.Btn_Copy(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "an empty description copies nothing";
    QTest::keyClicks(dialog.Mem_ErrorScript(), QStringLiteral("It froze on save"));
    QTest::mouseClick(dialog.Btn_Copy(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("It froze on save"));

    QStringList opened;
    // The opener is replaced through the reference the function returns. The copy is put back
    // before the checks, because the temporary lambda refers to the local list and must not
    // outlive it.
    auto saved = TFrm_ErrorFeedback::SupportPageOpener();
    TFrm_ErrorFeedback::SupportPageOpener() = [&](const QString& AURL) { opened << AURL; };
    QTest::mouseClick(dialog.lab_support(), Qt::LeftButton);
    TFrm_ErrorFeedback::SupportPageOpener() = saved;
    // Comparing the whole list also proves that one click opens the page once.
    EXPECT_EQ(opened, QStringList { WireAddress(TWireAddress::Support) });
    EXPECT_TRUE(WireAddress(TWireAddress::Support).endsWith(QLatin1String("/support")));
    EXPECT_TRUE(FServer.recorded().empty()) << "nothing is sent without the button";
}
