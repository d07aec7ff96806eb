// Service calls against the stand-in: the reply envelope, the parameters every call
// carries, the before-request hook, the busy indicator and the owner tie.
#include "NetFixture.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "app/UStartupServices.h"
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <climits>
#include <memory>
#include <stdexcept>

using testsupport::waitUntil;

namespace {

struct TCallOutcome {
    int successes = 0;
    int failures = 0;
    int errorCodes = 0;
    TWireJson reply;
    QString failMessage;
    QString errorMessage;
    int code = INT_MIN;
    bool onMainThread = true;
    bool done() const { return successes + errorCodes > 0; }
};

// Records what the call hands back; `out` must outlive the call.
THTTP* NewRecordedCall(QObject* owner, const QString& url, const THeaderParams& params, TCallOutcome& out)
{
    auto* call = new THTTP(owner, url, params);
    call->OnSuccess = [&out](const TWireJson& reply) {
        ++out.successes;
        out.reply = reply;
        out.onMainThread = out.onMainThread && OnMainThread();
    };
    call->OnFail = [&out](const QString& message) {
        ++out.failures;
        out.failMessage = message;
    };
    call->OnErrorCode = [&out](const QString& message, int code) {
        ++out.errorCodes;
        out.errorMessage = message;
        out.code = code;
        out.onMainThread = out.onMainThread && OnMainThread();
    };
    return call;
}

QString PayloadText(const TWireJson& reply, const char* part, const char* name)
{
    const auto& p = reply.at("payload").at(part);
    return p.contains(name) ? QString::fromStdString(p.at(name).get<std::string>()) : QStringLiteral("<none>");
}

std::vector<std::string> QueryNames(const StandInRequest& r)
{
    std::vector<std::string> names;
    for (const auto& q : r.query)
        names.push_back(q.first);
    return names;
}

class ServiceCallTest : public StandInTest {
protected:
    static void SetUpTestSuite()
    {
        // The messages of failed calls come from the language pack.
        static DataFolderScope data;
        ASSERT_TRUE(LanguageManager()->LoadDefaultLanguage());
    }
    void SetUp() override
    {
        StandInTest::SetUp();
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer.baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
        ASSERT_EQ(ApiBaseURL, FServer.baseUrl() + "/v6");
        TNetworkServiceGroup::Instance().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
    }
    void TearDown() override
    {
        TNetworkServiceGroup::Instance().RegisterCallback(nullptr);
        SetHttpToken(QString());
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        StandInTest::TearDown();
    }
    // Runs the call to its end; the call has freed itself (once its delivery returned)
    // when this returns true.
    static bool Finish(THTTP* call, bool post, const TCallOutcome& out)
    {
        const QPointer<THTTP> guard(call);
        post ? call->Post() : call->Get();
        return waitUntil([&] { return out.done() && guard.isNull(); });
    }

    QObject FOwner;
};

TEST_F(ServiceCallTest, GetHandsOverTheReplyAndCarriesTokenVersionAndTheHooksParameters)
{
    SetHttpToken("tok 1&x");
    TCallOutcome out;
    THTTP* call = NewRecordedCall(&FOwner, ApiBaseURL + "/test/envelope?",
        { MakeHeaderParam("id", 5), MakeHeaderParam("name", "a b&c"), MakeHeaderParam("price", 1.5),
          MakeHeaderParam("flag", true), MakeHeaderParam("", "dropped") }, out);
    ASSERT_TRUE(Finish(call, false, out));
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(out.failures + out.errorCodes, 0);
    EXPECT_TRUE(out.onMainThread);
    // The whole envelope reaches the caller.
    EXPECT_EQ(out.reply.at("code"), 0);
    EXPECT_EQ(PayloadText(out.reply, "query", "name"), "a b&c");

    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].method, "GET");
    EXPECT_EQ(QueryNames(rec[0]), (std::vector<std::string> { "id", "name", "price", "flag", "Token",
                                                               "clientversion", "system", "lang" }));
    EXPECT_EQ(rec[0].queryValue("id"), "5");
    EXPECT_EQ(rec[0].queryValue("name"), "a b&c");
    EXPECT_EQ(rec[0].queryValue("price"), "1.5");
    EXPECT_EQ(rec[0].queryValue("flag"), "True");
    EXPECT_EQ(rec[0].queryValue("Token"), "tok 1&x");
    EXPECT_EQ(rec[0].queryValue("clientversion"), "3.6.2.1");
    EXPECT_EQ(rec[0].queryValue("system"), "windows");
    EXPECT_EQ(rec[0].queryValue("lang"), "en-US");
}

TEST_F(ServiceCallTest, PostSendsParametersAsFieldsAndKeepsVersionInTheQuery)
{
    TCallOutcome out;
    // Not signed in: no token. A version already in the address is not repeated.
    THTTP* call = NewRecordedCall(&FOwner, ApiBaseURL + "/test/envelope?clientversion=3.6.2.1",
        { MakeHeaderParam("title", "x y"), MakeHeaderParam("count", 2) }, out);
    ASSERT_TRUE(Finish(call, true, out));
    EXPECT_EQ(out.successes, 1);

    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].method, "POST");
    EXPECT_EQ(rec[0].fieldValue("title"), "x y");
    EXPECT_EQ(rec[0].fieldValue("count"), "2");
    EXPECT_FALSE(rec[0].hasQuery("title"));
    EXPECT_FALSE(rec[0].hasQuery("Token"));
    EXPECT_EQ(QueryNames(rec[0]), (std::vector<std::string> { "clientversion", "system", "lang" }));
}

TEST_F(ServiceCallTest, EveryFailureReachesTheFailureCallbacksNeverSuccess)
{
    const QString unreadable = MessageTexts[msgServiceReplyUnreadable];
    const QString unknown = MessageTexts[msgRequestUnKownError];
    ASSERT_FALSE(unreadable.isEmpty());
    ASSERT_FALSE(unknown.isEmpty());
    const struct {
        const char* name;
        QString path;
        THeaderParams params;
        QString message;
        int code;
    } cases[] = {
        { "service error", "/test/envelope", { MakeHeaderParam("code", 1001), MakeHeaderParam("message", "x") }, "x", 1001 },
        { "service error without message", "/test/envelope", { MakeHeaderParam("code", 7) },
          "The service could not complete the request (code 7).", 7 },
        { "not JSON", "/test/raw", { MakeHeaderParam("body", "<html>down</html>") }, unreadable, -2 },
        { "empty", "/test/raw", { MakeHeaderParam("body", " \r\n") }, unknown, -1 },
        { "array", "/test/raw", { MakeHeaderParam("body", "[0]") }, unreadable, -2 },
        { "code as text", "/test/raw", { MakeHeaderParam("body", "{\"code\":\"0\"}") }, unreadable, -2 },
        { "fractional code", "/test/raw", { MakeHeaderParam("body", "{\"code\":0.5}") }, unreadable, -2 },
        { "huge code", "/test/raw", { MakeHeaderParam("body", "{\"code\":99999999999}") }, unreadable, -2 },
        { "huge fractional code", "/test/raw", { MakeHeaderParam("body", "{\"code\":1e300}") }, unreadable, -2 },
        { "message not text", "/test/raw", { MakeHeaderParam("body", "{\"code\":0,\"message\":[]}") }, unreadable, -2 },
        { "truncated", "/test/raw", { MakeHeaderParam("body", "{\"code\":0,\"payload\":{") }, unreadable, -2 },
        { "no such service", "/no/such/path", {}, unknown, -1 },
    };
    for (const auto& c : cases) {
        TCallOutcome out;
        THTTP* call = NewRecordedCall(&FOwner, ApiBaseURL + c.path, c.params, out);
        ASSERT_TRUE(Finish(call, false, out)) << c.name;
        EXPECT_EQ(out.successes, 0) << c.name;
        EXPECT_EQ(out.failures, 1) << c.name;
        EXPECT_EQ(out.errorCodes, 1) << c.name;
        EXPECT_EQ(out.failMessage, c.message) << c.name;
        EXPECT_EQ(out.errorMessage, c.message) << c.name;
        EXPECT_EQ(out.code, c.code) << c.name;
    }
}

TEST_F(ServiceCallTest, RepliesWithoutCodeOrPayloadStillSucceed)
{
    for (const char* body : { "{\"code\":0}", "{}", "{\"code\":null,\"message\":null}", "\xEF\xBB\xBF{\"code\":0}" }) {
        TCallOutcome out;
        THTTP* call = NewRecordedCall(&FOwner, ApiBaseURL + "/test/raw", { MakeHeaderParam("body", QString::fromUtf8(body)) }, out);
        ASSERT_TRUE(Finish(call, false, out)) << body;
        EXPECT_EQ(out.successes, 1) << body;
        EXPECT_EQ(out.errorCodes, 0) << body;
    }
}

TEST_F(ServiceCallTest, TransportFailuresAndAnEmptyEndpoint)
{
    {
        FServer.injectFault(MakeFault(StandInFault::Status, 0, 500));
        TCallOutcome out;
        ASSERT_TRUE(Finish(NewRecordedCall(&FOwner, ApiBaseURL + "/test/envelope", {}, out), false, out));
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.failMessage, MessageTexts[msgRequestUnKownError]);
        EXPECT_EQ(out.code, -1);
    }
    {
        FServer.injectFault(MakeFault(StandInFault::Truncate));
        TCallOutcome out;
        ASSERT_TRUE(Finish(NewRecordedCall(&FOwner, ApiBaseURL + "/test/envelope", {}, out), true, out));
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.code, -1);
    }
    {
        // No address at all fails at once, without traffic.
        const size_t before = FServer.recorded().size();
        TCallOutcome out;
        THTTP* call = NewRecordedCall(&FOwner, QString(), {}, out);
        const QPointer<THTTP> guard(call);
        call->Get();
        EXPECT_TRUE(out.done());
        EXPECT_TRUE(waitUntil([&] { return guard.isNull(); }));
        EXPECT_EQ(out.failMessage, MessageTexts[msgConnectionNetworkError]);
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(FServer.recorded().size(), before);
    }
}

TEST_F(ServiceCallTest, TheIndicatorShowsOverTheCallingFormWhileTheCallRuns)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    FServer.injectFault(MakeFault(StandInFault::Delay, 200));
    TCallOutcome out;
    THTTP* call = NewRecordedCall(&form, ApiBaseURL + "/test/envelope", {}, out);
    call->Get();
    EXPECT_EQ(ProgressIndicator()->Parent(), &form);
    ASSERT_TRUE(waitUntil([&] { return out.done(); }));
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(ProgressIndicator()->Parent(), nullptr);
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);

    // A call that is asked not to show it leaves the form alone.
    TCallOutcome quiet;
    THTTP* silent = NewRecordedCall(&form, ApiBaseURL + "/test/envelope", {}, quiet);
    silent->SetShowIndicator(false);
    silent->Get();
    EXPECT_EQ(ProgressIndicator()->Parent(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return quiet.done(); }));
}

TEST_F(ServiceCallTest, ACallWhoseOwnerIsGoneCallsNothing)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    FServer.injectFault(MakeFault(StandInFault::Delay, 300));
    TCallOutcome out;
    const QPointer<THTTP> call = NewRecordedCall(owner.get(), ApiBaseURL + "/test/envelope", {}, out);
    call->Get();
    ASSERT_TRUE(FServer.waitForRequests(1, 5000));
    owner.reset();
    EXPECT_TRUE(call.isNull());
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);
    ASSERT_TRUE(AllRequestsGone());
    QCoreApplication::processEvents();
    EXPECT_EQ(out.successes + out.failures + out.errorCodes, 0);
}

TEST_F(ServiceCallTest, ClosuresMayDestroyTheOwnerOrFail)
{
    {
        // The success closure closes the form that made the call.
        auto owner = std::make_unique<QObject>();
        int calls = 0;
        auto* call = new THTTP(owner.get(), ApiBaseURL + "/test/envelope");
        call->OnSuccess = [&](const TWireJson&) {
            ++calls;
            owner.reset();
        };
        call->OnFail = [&](const QString&) { ++calls; };
        call->Get();
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
        ASSERT_TRUE(AllRequestsGone());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(owner);
    }
    {
        // A success closure that throws turns the call into a failure with its message.
        TCallOutcome out;
        THTTP* call = NewRecordedCall(&FOwner, ApiBaseURL + "/test/envelope", {}, out);
        call->OnSuccess = [](const TWireJson&) { throw std::runtime_error("payload has no items"); };
        ASSERT_TRUE(Finish(call, false, out));
        EXPECT_EQ(out.failMessage, "payload has no items");
        EXPECT_EQ(out.code, -2);
    }
}

TEST_F(ServiceCallTest, TheHookAddsItsParametersOnlyToServiceRequests)
{
    const struct {
        const char* name;
        QString url;
        bool api;
    } cases[] = {
        { "service API", ApiBaseURL + "/test/envelope?a=1", true },
        { "same host, not the API", FServer.baseUrl() + "/test/envelope?a=1", false },
    };
    for (const auto& c : cases) {
        FServer.clearRecorded();
        TOutcome out;
        NewRecordedRequest(c.url, out)->Start();
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; })) << c.name;
        const auto rec = FServer.recorded();
        ASSERT_EQ(rec.size(), 1u) << c.name;
        if (c.api) {
            EXPECT_EQ(QueryNames(rec[0]), (std::vector<std::string> { "a", "clientversion", "system", "lang" })) << c.name;
            EXPECT_EQ(rec[0].queryValue("lang"), "en-US");
        } else {
            EXPECT_EQ(QueryNames(rec[0]), (std::vector<std::string> { "a" })) << c.name;
        }
    }

    // The hook runs before signing, so its parameters are signed too.
    FServer.clearRecorded();
    TOutcome signedOut;
    THttpRequest* r = NewRecordedRequest(ApiBaseURL + "/test/signed", signedOut);
    r->SetSignatureMode(smSignParameter);
    r->Start();
    ASSERT_TRUE(waitUntil([&] { return signedOut.deliveries() > 0; }));
    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_TRUE(rec[0].signatureValid);
    EXPECT_TRUE(rec[0].hasQuery("system"));

    // Before the catalogue is built there is no service address, and nothing matches.
    TURLHelper::FinalizeUnit();
    TURLHelper::InitializeUnit();
    FServer.clearRecorded();
    TOutcome early;
    NewRecordedRequest(FServer.baseUrl() + "/v6/test/envelope", early)->Start();
    ASSERT_TRUE(waitUntil([&] { return early.deliveries() > 0; }));
    EXPECT_EQ(QueryNames(FServer.recorded().at(0)), std::vector<std::string>());
}

TEST_F(ServiceCallTest, CallsWithoutOwnerBelongToTheMainWindowOnceThereIsOne)
{
    {
        TCallOutcome out;
        THTTP* call = NewRecordedCall(nullptr, ApiBaseURL + "/test/envelope", {}, out);
        EXPECT_EQ(call->parent(), QCoreApplication::instance());
        ASSERT_TRUE(Finish(call, false, out));
    }
    FServer.clearRecorded();
    auto main = std::make_unique<QMainWindow>();
    TCallOutcome out;
    THTTP* call = NewRecordedCall(nullptr, ApiBaseURL + "/test/envelope", {}, out);
    EXPECT_EQ(call->parent(), main.get());
    FServer.injectFault(MakeFault(StandInFault::Delay, 300));
    call->Get();
    ASSERT_TRUE(FServer.waitForRequests(1, 5000));
    // Closing the main window ends the calls it holds, silently.
    main.reset();
    ASSERT_TRUE(AllRequestsGone());
    QCoreApplication::processEvents();
    EXPECT_EQ(out.successes + out.errorCodes, 0);
}

} // namespace
