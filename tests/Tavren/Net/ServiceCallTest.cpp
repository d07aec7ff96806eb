// The service client against the stand-in: the reply envelope, the parameters every
// request carries, the before-request hook, the busy indicator, the owner tie and the
// one answer.
#include "NetFixture.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UURLHelper.h"
#include "app/UStartupServices.h"
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <climits>
#include <memory>
#include <stdexcept>

using testsupport::waitUntil;

namespace {

// Every answer a request gave, in order; `out` must outlive the request.
struct TCallOutcome {
    std::vector<TServiceResult> answers;
    // Latched by the recorder: a single answer off the main thread turns it false for good, so one
    // check at the end of a test covers every answer.
    bool onMainThread = true;
    bool done() const { return !answers.empty(); }
    int successes() const
    {
        return int(
            std::count_if(answers.begin(), answers.end(), [](const TServiceResult& r) { return r.Succeeded(); }));
    }
    // Derived from the total, so each answer counts as exactly one of the two: two answers with
    // one success leave one failure.
    int failures() const { return int(answers.size()) - successes(); }
    // Needs at least one answer, because back() on an empty vector is undefined. Tests read it
    // only after Finish or a wait has shown that an answer came.
    const TServiceResult& last() const { return answers.back(); }
};

// The outcome is held by reference, not copied. A test that has to do more in its answer calls
// Recorder(out)(AResult) inside its own lambda, so that the answer is on record before the rest of
// the lambda throws or destroys something.
TServiceAnswer Recorder(TCallOutcome& out)
{
    return [&out](const TServiceResult& AResult) {
        out.answers.push_back(AResult);
        out.onMainThread = out.onMainThread && OnMainThread();
    };
}

// The request's running call, found among the owner's children once it is sent.
QPointer<TServiceCall> CallOf(QObject* owner)
{
    // Only direct children count, and the last one is taken, so with several calls under one owner
    // this finds the newest. The QPointer turns null when the call is destroyed, which lets tests
    // watch its end without touching freed memory.
    const auto calls = owner->findChildren<TServiceCall*>(Qt::FindDirectChildrenOnly);
    return calls.isEmpty() ? nullptr : calls.back();
}

TServiceRequest Api(const QString& path)
{
    return TServiceRequest::Below(TWireAddress::ApiBase, path);
}

QString PayloadText(const TWireJson& reply, const char* part, const char* name)
{
    const auto& p = reply.at("payload").at(part);
    return p.contains(name) ? QString::fromStdString(p.at(name).get<std::string>()) : QStringLiteral("<none>");
}

// Keeps the order of arrival and any duplicates, so one comparison with an expected list proves
// the order, that nothing is missing, that nothing is extra and that no name came twice.
std::vector<std::string> QueryNames(const StandInRequest& r)
{
    std::vector<std::string> names;
    for (const auto& q : r.query)
        names.push_back(q.first);
    return names;
}

class ServiceCallTest : public StandInTest {
protected:
    // The function-local static is built on the first run and lives until the program ends, so the
    // data folder stays in place for the whole suite and after it.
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
        ASSERT_EQ(WireAddress(TWireAddress::ApiBase), FServer.baseUrl() + "/v6");
        // This hook supplies clientversion, system and lang, which the tests below expect in the
        // query. It is registered with the one shared network group, so it acts on requests that
        // do not go through the service client as well.
        TNetworkServiceGroup::Instance().RegisterCallback(std::make_shared<TBeforeRequestCallback>());
    }
    void TearDown() override
    {
        TNetworkServiceGroup::Instance().RegisterCallback(nullptr);
        SetHttpToken(QString());
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        StandInTest::TearDown();
    }
    // Sends the request and runs it to its end; the call has freed itself (once its
    // delivery returned) when this returns true.
    bool Finish(QObject* owner, TServiceRequest request, TCallOutcome& out)
    {
        TServiceClient::Send(owner, std::move(request), Recorder(out));
        // An answer is recorded while its call is still at work, so done() alone would return too
        // early. Waiting for the child to go as well makes sure that nothing refers to the outcome
        // any more and that the next CallOf cannot find this call.
        return waitUntil([&] { return out.done() && !CallOf(owner); });
    }

    // A member rather than a local, so it outlives the body of each test, and with it the outcomes
    // declared there. Tests that need to destroy the owner make one of their own.
    QObject FOwner;
};

TEST_F(ServiceCallTest, GetHandsOverTheReplyAndCarriesTokenVersionAndTheHooksParameters)
{
    // The space and the ampersand would split or change the query if the token went in unencoded.
    // The check further down expects exactly the same text after decoding.
    SetHttpToken("tok 1&x");
    TCallOutcome out;
    // The path already ends in a bare question mark, so the first parameter has to follow it
    // without an empty pair in between. The last parameter has an empty name and must not be sent.
    ASSERT_TRUE(Finish(&FOwner,
                       Api("/test/envelope?")
                           .Param("id", 5)
                           .Param("name", "a b&c")
                           .Param("price", 1.5)
                           .Param("flag", true)
                           .Param("", "dropped"),
                       out));
    ASSERT_EQ(out.answers.size(), 1u);
    EXPECT_TRUE(out.last().Succeeded());
    EXPECT_TRUE(out.onMainThread);
    // The whole envelope and its payload reach the caller.
    EXPECT_EQ(out.last().Reply.at("code"), 0);
    EXPECT_EQ(PayloadText(out.last().Reply, "query", "name"), "a b&c");
    EXPECT_EQ(out.last().Payload, out.last().Reply.at("payload"));

    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].method, "GET");
    // The request's own parameters come first in the order they were added, then the token, then
    // the three of the hook. The parameter without a name is absent.
    EXPECT_EQ(QueryNames(rec[0]), (std::vector<std::string> { "id", "name", "price", "flag", "Token",
                                                               "clientversion", "system", "lang" }));
    EXPECT_EQ(rec[0].queryValue("id"), "5");
    EXPECT_EQ(rec[0].queryValue("name"), "a b&c");
    EXPECT_EQ(rec[0].queryValue("price"), "1.5");
    // A bool is sent as "True" with a capital, while the numbers above are plain text with a
    // decimal point.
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
    ASSERT_TRUE(Finish(
        &FOwner, Api("/test/envelope?clientversion=3.6.2.1").Post().Param("title", "x y").Param("count", 2), out));
    EXPECT_EQ(out.successes(), 1);

    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].method, "POST");
    EXPECT_EQ(rec[0].fieldValue("title"), "x y");
    EXPECT_EQ(rec[0].fieldValue("count"), "2");
    // For a POST the parameters belong in the body alone. Were they in the address as well, the
    // field checks above would still pass, so their absence from the query is checked separately.
    EXPECT_FALSE(rec[0].hasQuery("title"));
    EXPECT_FALSE(rec[0].hasQuery("Token"));
    // The version stands first because it was in the address from the start. The hook then adds
    // only the two names that were not there yet.
    EXPECT_EQ(QueryNames(rec[0]), (std::vector<std::string> { "clientversion", "system", "lang" }));
}

TEST_F(ServiceCallTest, TheRequestIsBuiltInOnePlace)
{
    // Each row pairs a request with the query names, the Authorization header and the field "f" it
    // must produce. In the first row Query puts "id" into the address although the request is a
    // POST, while Fields goes into the body.
    const struct {
        const char* name;
        TServiceRequest request;
        std::vector<std::string> query;
        std::string authorization;
        std::string field;
    } cases[] = {
        { "pairs in the address of a POST",
          Api("/test/envelope").Post().Query("id", "7").Fields({ { "f", "v" } }),
          { "id", "Token", "clientversion", "system", "lang" },
          "",
          "v" },
        { "bearer, no token in the address", Api("/test/envelope").Auth(TServiceAuth::Bearer, "b-1"),
          { "clientversion", "system", "lang" }, "Bearer b-1", "" },
        { "no sign-in at all",
          Api("/test/envelope").Auth(TServiceAuth::None),
          { "clientversion", "system", "lang" },
          "",
          "" },
        { "url-encoded body",
          Api("/test/envelope").Post().Body(TServiceBody::UrlEncoded).Param("f", "v").Auth(TServiceAuth::None),
          { "clientversion", "system", "lang" },
          "",
          "v" },
    };
    // The token is set for every row, so where it is missing from the query, the choice made with
    // Auth kept it out and not a signed-out state.
    SetHttpToken("t");
    for (const auto& c : cases) {
        // Without this the request of an earlier row would still be at index 0, and the check for
        // exactly one request would fail from the second row on.
        FServer.clearRecorded();
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, c.request, out)) << c.name;
        EXPECT_EQ(out.successes(), 1) << c.name;
        const auto rec = FServer.recorded();
        ASSERT_EQ(rec.size(), 1u) << c.name;
        EXPECT_EQ(QueryNames(rec[0]), c.query) << c.name;
        EXPECT_EQ(rec[0].header("Authorization"), c.authorization) << c.name;
        EXPECT_EQ(rec[0].fieldValue("f"), c.field) << c.name;
    }
}

TEST_F(ServiceCallTest, EveryFailureIsOneFailureAnswerNeverSuccess)
{
    // The expected texts are read from the loaded language pack. They must not be empty, or a
    // failure that carried no message at all would compare as equal.
    const QString unreadable = MessageTexts[msgServiceReplyUnreadable];
    const QString unknown = MessageTexts[msgRequestUnKownError];
    ASSERT_FALSE(unreadable.isEmpty());
    ASSERT_FALSE(unknown.isEmpty());
    // The envelope path builds a reply from the code and message given to it, while the raw path
    // sends the body as it is. A code from the service is passed on unchanged, and other failures
    // get one of the two constants. A body of nothing but white space counts as no reply, not as
    // an unreadable one.
    const struct {
        const char* name;
        QString path;
        THeaderParams params;
        // A refusal without a message still gets a text, made from its code: 7 gives "(code 7)". A
        // message of the wrong type spoils the reply even when its code is 0.
        QString message;
        // The code has to be a whole number that fits an int. 99999999999 is above 2147483647, so
        // the reply is refused as unreadable instead of being cut down to some other code, and 0.5
        // must not be rounded to the 0 of a success.
        int code;
    } cases[] = {
        { "service error",
          "/test/envelope",
          { MakeHeaderParam("code", 1001), MakeHeaderParam("message", "x") },
          "x",
          1001 },
        { "service error without message",
          "/test/envelope",
          { MakeHeaderParam("code", 7) },
          "The service could not complete the request (code 7).",
          7 },
        { "not JSON", "/test/raw", { MakeHeaderParam("body", "<html>down</html>") }, unreadable, KServiceUnreadable },
        { "empty", "/test/raw", { MakeHeaderParam("body", " \r\n") }, unknown, KServiceNoReply },
        { "array", "/test/raw", { MakeHeaderParam("body", "[0]") }, unreadable, KServiceUnreadable },
        { "code as text",
          "/test/raw",
          { MakeHeaderParam("body", "{\"code\":\"0\"}") },
          unreadable,
          KServiceUnreadable },
        { "fractional code",
          "/test/raw",
          { MakeHeaderParam("body", "{\"code\":0.5}") },
          unreadable,
          KServiceUnreadable },
        { "huge code",
          "/test/raw",
          { MakeHeaderParam("body", "{\"code\":99999999999}") },
          unreadable,
          KServiceUnreadable },
        { "huge fractional code",
          "/test/raw",
          { MakeHeaderParam("body", "{\"code\":1e300}") },
          unreadable,
          KServiceUnreadable },
        { "message not text",
          "/test/raw",
          { MakeHeaderParam("body", "{\"code\":0,\"message\":[]}") },
          unreadable,
          KServiceUnreadable },
        { "truncated",
          "/test/raw",
          { MakeHeaderParam("body", "{\"code\":0,\"payload\":{") },
          unreadable,
          KServiceUnreadable },
        { "no such service", "/no/such/path", {}, unknown, KServiceNoReply },
    };
    for (const auto& c : cases) {
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, Api(c.path).Params(c.params), out)) << c.name;
        ASSERT_EQ(out.answers.size(), 1u) << c.name;
        EXPECT_FALSE(out.last().Succeeded()) << c.name;
        EXPECT_EQ(out.last().Message, c.message) << c.name;
        EXPECT_EQ(out.last().Code, c.code) << c.name;
    }
    // A failure text of the request's own replaces what the transport or an unreadable
    // reply would say, never the service's own refusal.
    for (const auto& [path, params, expected] : std::vector<std::tuple<QString, THeaderParams, QString>> {
             { "/test/raw", { MakeHeaderParam("body", "<html/>") }, "ours" },
             { "/no/such/path", {}, "ours" },
             { "/test/envelope", { MakeHeaderParam("code", 9), MakeHeaderParam("message", "theirs") }, "theirs" } }) {
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, Api(path).Params(params).FailText("ours"), out)) << qPrintable(path);
        EXPECT_EQ(out.last().Message, expected) << qPrintable(path);
    }
}

TEST_F(ServiceCallTest, RepliesWithoutCodeOrPayloadStillSucceed)
{
    // A missing code, a null code and a null message all count as success. None of these bodies
    // has a payload, so Payload is a JSON null, which an answer has to expect before it reads
    // members from it.
    for (const char* body : { "{\"code\":0}", "{}", "{\"code\":null,\"message\":null}", "\xEF\xBB\xBF{\"code\":0}" }) {
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, Api("/test/raw").Param("body", QString::fromUtf8(body)), out)) << body;
        EXPECT_EQ(out.successes(), 1) << body;
        EXPECT_EQ(out.failures(), 0) << body;
        EXPECT_TRUE(out.last().Payload.is_null()) << body;
    }
}

TEST_F(ServiceCallTest, TransportFailuresAndAnEmptyAddress)
{
    {
        // The HTTP status decides before the body does: with a 500 the call reports that there was
        // no reply, whatever the body might hold.
        FServer.injectFault(MakeFault(StandInFault::Status, 0, 500));
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, Api("/test/envelope"), out));
        EXPECT_EQ(out.successes(), 0);
        EXPECT_EQ(out.last().Message, MessageTexts[msgRequestUnKownError]);
        EXPECT_EQ(out.last().Code, KServiceNoReply);
    }
    {
        // Here the transfer itself is cut short, which counts as no reply. The "truncated" row of
        // the failure test differs: its body arrives completely and is merely broken JSON, which
        // counts as unreadable.
        FServer.injectFault(MakeFault(StandInFault::Truncate));
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, Api("/test/envelope").Post(), out));
        EXPECT_EQ(out.successes(), 0);
        EXPECT_EQ(out.last().Code, KServiceNoReply);
    }
    {
        // An address the region does not have fails at once, without traffic.
        TURLHelper::FinalizeUnit();
        // After these two calls the catalogue has no addresses until RefreshURLs runs again, which
        // SetUp does for the next test. That is why this block comes last.
        TURLHelper::InitializeUnit();
        const size_t before = FServer.recorded().size();
        TCallOutcome out;
        // There is no wait after this call: the failure is delivered inside Send. A caller
        // therefore has to be ready for its answer before Send returns.
        TServiceClient::Send(&FOwner, TServiceRequest(TWireAddress::UserRefresh), Recorder(out));
        EXPECT_TRUE(out.done());
        EXPECT_EQ(out.last().Message, MessageTexts[msgConnectionNetworkError]);
        EXPECT_EQ(out.last().Code, KServiceNoReply);
        EXPECT_EQ(FServer.recorded().size(), before);
    }
}

// A call the service does not answer in time says that it timed out, never that the error
// is unknown: a request and an upload alike. A call with a failure text of its own keeps it.
TEST_F(ServiceCallTest, ATimeOutSaysThatItTimedOut)
{
    const QString timedOut = MessageTexts[msgRequestConnectTimeOut];
    // Pins the text itself, so that an unloaded pack, or a slot holding the text for an unknown
    // error, cannot let the rows below pass.
    ASSERT_EQ(timedOut, QStringLiteral("Connection timeout"));
    const struct {
        const char* what;
        TServiceRequest request;
        QString message;
    } cases[] = {
        { "a request", Api("/test/envelope").Timeouts(10000, 300), timedOut },
        { "an upload", Api("/test/envelope").Post().Body(TServiceBody::Upload).Param("f", "v").Timeouts(10000, 300),
          timedOut },
        { "a call with its own text", Api("/test/envelope").Timeouts(10000, 300).FailText("Not listed."),
          QStringLiteral("Not listed.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FServer.clearFaults();
        FServer.injectFault(MakeFault(StandInFault::Delay, 3000));
        TCallOutcome out;
        ASSERT_TRUE(Finish(&FOwner, c.request, out));
        ASSERT_EQ(out.answers.size(), 1u);
        EXPECT_EQ(out.last().Code, KServiceNoReply);
        EXPECT_EQ(out.last().Message, c.message);
    }
}

// The preparation of a reply runs on the request's thread, before the answer, which finds
// what it made; one that throws makes the answer a failure with the call's own text.
TEST_F(ServiceCallTest, APreparationRunsOffTheWindowsThreadBeforeTheAnswer)
{
    // One run prepares a value and the other throws, with the same request, so the two outcomes
    // differ only by what the preparation did.
    for (const bool throws : { false, true }) {
        SCOPED_TRACE(throws ? "throws" : "prepares");
        // Starts at -1 so that a preparation that never ran can be told from one on the main
        // thread (0) and one off it (1). It is shared and atomic because another thread writes it.
        auto offMain = std::make_shared<std::atomic<int>>(-1);
        // A plain string without a lock is enough only because the preparation has finished before
        // the answer reads it. Reading it earlier on the main thread would be a data race.
        auto made = std::make_shared<QString>();
        QString found;
        TCallOutcome out;
        TServiceClient::Send(&FOwner,
                             Api("/test/echo").FailText("Not read.").Prepare([offMain, made, throws](const TServiceResult& AResult) {
                                 *offMain = OnMainThread() ? 0 : 1;
                                 if (throws)
                                     throw std::runtime_error("no records in it");
                                 *made = JsonMemberString(AResult.Payload, "method");
                             }),
                             [&](const TServiceResult& AResult) {
                                 // Copied inside the answer and not after the wait, which proves
                                 // that the value was ready when the answer ran.
                                 found = *made;
                                 Recorder(out)(AResult);
                             });
        ASSERT_TRUE(waitUntil([&] { return out.done() && !CallOf(&FOwner); }));
        EXPECT_EQ(*offMain, 1);
        ASSERT_EQ(out.answers.size(), 1u);
        if (throws) {
            // The reply itself was fine, yet the code says unreadable, and the message is the
            // request's own failure text instead of the text of the exception.
            EXPECT_EQ(out.last().Code, KServiceUnreadable);
            EXPECT_EQ(out.last().Message, QStringLiteral("Not read."));
        } else {
            EXPECT_TRUE(out.last().Succeeded());
            EXPECT_EQ(found, QStringLiteral("GET"));
        }
    }
}

TEST_F(ServiceCallTest, TheIndicatorShowsOverTheCallingFormWhileTheCallRuns)
{
    QWidget form;
    form.resize(300, 200);
    form.show();
    FServer.injectFault(MakeFault(StandInFault::Delay, 200));
    TCallOutcome out;
    bool indicatorGoneWhenAnswered = false;
    TServiceClient::Send(&form, Api("/test/envelope"), [&](const TServiceResult& AResult) {
        // Sampled inside the answer, because after the wait the indicator would be gone in either
        // order and the check would prove nothing.
        indicatorGoneWhenAnswered = ProgressIndicator()->Indicator() == nullptr;
        Recorder(out)(AResult);
    });
    // Checked straight after Send, with no event processing in between: the busy state begins
    // inside the call.
    EXPECT_EQ(ProgressIndicator()->Parent(), &form);
    ASSERT_TRUE(waitUntil([&] { return out.done(); }));
    EXPECT_EQ(out.successes(), 1);
    // The busy state ends before the answer runs.
    EXPECT_TRUE(indicatorGoneWhenAnswered);
    EXPECT_EQ(ProgressIndicator()->Parent(), nullptr);

    // A request that is asked not to show it leaves the form alone.
    TCallOutcome quiet;
    TServiceClient::Send(&form, Api("/test/envelope").Busy(false), Recorder(quiet));
    EXPECT_EQ(ProgressIndicator()->Parent(), nullptr);
    // The running call refers to the local outcome and belongs to the local form, so it has to
    // finish before the test returns.
    ASSERT_TRUE(waitUntil([&] { return quiet.done(); }));
}

TEST_F(ServiceCallTest, ARequestWhoseOwnerIsGoneAnswersNothing)
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    FServer.injectFault(MakeFault(StandInFault::Delay, 300));
    TCallOutcome out;
    TServiceClient::Send(owner.get(), Api("/test/envelope"), Recorder(out));
    const QPointer<TServiceCall> call = CallOf(owner.get());
    ASSERT_TRUE(call);
    ASSERT_TRUE(FServer.waitForRequests(1, 5000));
    owner.reset();
    // The call is a child of its owner, so it is destroyed inside reset() and not at some later
    // turn of the event loop.
    EXPECT_TRUE(call.isNull());
    // The busy indicator goes with the owner.
    EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);
    ASSERT_TRUE(AllRequestsGone());
    // A delivery already posted to the main thread would run here. Only after this does an empty
    // outcome show that the answer was really dropped.
    QCoreApplication::processEvents();
    EXPECT_TRUE(out.answers.empty());
}

TEST_F(ServiceCallTest, AnswersMayDestroyTheOwnerAndAThrowingAnswerBecomesTheFailure)
{
    {
        // The answer closes the form that sent the request: it runs once all the same.
        auto owner = std::make_unique<QObject>();
        int calls = 0;
        // The lambda destroys the owner, and with it the call whose answer is still running.
        // Delivery must therefore not touch the call after the answer returns.
        TServiceClient::Send(owner.get(), Api("/test/envelope"), [&](const TServiceResult&) {
            ++calls;
            owner.reset();
        });
        ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
        ASSERT_TRUE(AllRequestsGone());
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(owner);
    }
    {
        // A success answer that throws is answered once more, with the failure it became:
        // the caller's failure path ends the busy state it began.
        QWidget form;
        form.show();
        bool viewBusy = true;
        TCallOutcome out;
        TServiceClient::Send(&form, Api("/test/envelope"), [&](const TServiceResult& AResult) {
            // Recorded before the throw, so the outcome keeps both the success and the failure
            // that follows it.
            Recorder(out)(AResult);
            if (AResult.Succeeded())
                throw std::runtime_error("payload has no items");
            // Reached only by the second answer, since the first one leaves by the exception.
            viewBusy = false;
        });
        ASSERT_TRUE(waitUntil([&] { return out.answers.size() == 2; }));
        ASSERT_TRUE(AllRequestsGone());
        QCoreApplication::processEvents();
        // The count is checked again after the requests are gone and pending events have run,
        // because a third answer could come only after the wait above had ended.
        ASSERT_EQ(out.answers.size(), 2u);
        EXPECT_TRUE(out.answers[0].Succeeded());
        EXPECT_EQ(out.answers[1].Code, KServiceUnreadable);
        // This request has no failure text of its own, and the text of the exception becomes the
        // message.
        EXPECT_EQ(out.answers[1].Message, "payload has no items");
        EXPECT_FALSE(viewBusy);
        EXPECT_EQ(ProgressIndicator()->Indicator(), nullptr);
    }
    {
        // A failure answer that throws is not answered again.
        TCallOutcome out;
        TServiceClient::Send(&FOwner, Api("/no/such/path"), [&](const TServiceResult& AResult) {
            Recorder(out)(AResult);
            // This answer already is the failure, so there is nothing left to turn it into.
            // Answering again would call the same throwing code once more.
            throw std::runtime_error("the view is gone");
        });
        ASSERT_TRUE(waitUntil([&] { return out.done(); }));
        ASSERT_TRUE(AllRequestsGone());
        QCoreApplication::processEvents();
        EXPECT_EQ(out.answers.size(), 1u);
    }
}

TEST_F(ServiceCallTest, TheHookAddsItsParametersOnlyToServiceRequests)
{
    // Both rows ask the same host. Only the part below ApiBase separates them, so a hook that
    // compared hosts alone would fail the second row.
    const struct {
        const char* name;
        QString url;
        bool api;
    } cases[] = {
        { "service API", WireAddress(TWireAddress::ApiBase) + "/test/envelope?a=1", true },
        { "same host, not the API", FServer.baseUrl() + "/test/envelope?a=1", false },
    };
    for (const auto& c : cases) {
        FServer.clearRecorded();
        TOutcome out;
        // Started directly and not through TServiceClient::Send, so the parameters found in the
        // query come from the hook and not from the client.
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
    TCallOutcome signedOut;
    ASSERT_TRUE(Finish(&FOwner, Api("/test/signed").Signed(smSignParameter), signedOut));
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
    // Every address begins with an empty string. A hook that compared with the empty service
    // address by prefix alone would add its parameters here.
    EXPECT_EQ(QueryNames(FServer.recorded().at(0)), std::vector<std::string>());
}

TEST_F(ServiceCallTest, RequestsWithoutOwnerBelongToTheMainWindowOnceThereIsOne)
{
    {
        TCallOutcome out;
        TServiceClient::Send(nullptr, Api("/test/envelope"), Recorder(out));
        // With no main window the call hangs on the application object, so it still has an owner
        // that ends it.
        EXPECT_TRUE(CallOf(QCoreApplication::instance()));
        ASSERT_TRUE(waitUntil([&] { return out.done(); }));
    }
    FServer.clearRecorded();
    // The window is only created, never shown. Its existence is enough for the next request
    // without an owner to become its child.
    auto main = std::make_unique<QMainWindow>();
    TCallOutcome out;
    FServer.injectFault(MakeFault(StandInFault::Delay, 300));
    TServiceClient::Send(nullptr, Api("/test/envelope"), Recorder(out));
    EXPECT_TRUE(CallOf(main.get()));
    ASSERT_TRUE(FServer.waitForRequests(1, 5000));
    // Closing the main window ends the requests it holds, silently.
    main.reset();
    ASSERT_TRUE(AllRequestsGone());
    QCoreApplication::processEvents();
    EXPECT_TRUE(out.answers.empty());
}

} // namespace
