// The request framework and its transport against the stand-in over loopback.
#include "NetFixture.h"
#include <QBuffer>
#include <QPointer>
#include <optional>
#include <stdexcept>

using testsupport::waitUntil;

namespace {

// Sends real requests over loopback and checks both ends: what the callbacks received, kept in a
// TOutcome, and what the server recorded. A test creates a request, sets it up, starts it and then
// waits while events run, because an asynchronous reply is delivered on the main thread. Requests
// are made with new and not deleted here, since they free themselves when done; the fixture waits
// for that before it stops the server. Loops over several cases clear the faults or records of the
// round before, so that one case cannot answer for the next.
const char* const KDesktopAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/43.0.2357.130 Safari/537.36";

using SecretScope = testsupport::SignSecretScope;

// Puts a proxy into the shared request settings for the life of the scope. The destructor also
// runs when a failed ASSERT leaves the test early, so later tests do not go through the proxy. It
// clears the setting instead of restoring an earlier one, so these scopes must not be nested.
struct ProxyScope {
    explicit ProxyScope(const TProxyParams& p) { THttpRequestSetting::Instance().SetProxyParams(&p); }
    ~ProxyScope() { THttpRequestSetting::Instance().SetProxyParams(nullptr); }
};

} // namespace

TEST_F(StandInTest, GetDeliversTheTextOnTheMainThreadWithTheClientHeaders)
{
    TOutcome out;
    std::vector<QString> order;
    THttpRequest* r = NewRecordedRequest(Url("/test/echo?pre=%2B%20"), out);
    r->AddParameter("q", "a b&c");
    r->AddParameter("u", QString::fromUtf8("\u00fc"));
    r->AddHeader("X-Extra", "1");
    r->OnLoadSuccess = [&](const QString&) { order.push_back("event"); };
    // The assignment below replaces the recording callback, so a copy is kept and called from the
    // new one; otherwise nothing would reach the outcome and the wait would run out.
    auto closure = r->SuccessProc;
    r->SuccessProc = [&, closure](const QString& t) { order.push_back("closure"); closure(t); };
    r->Start();
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
    EXPECT_EQ(out.successes, 1);
    EXPECT_TRUE(out.onMainThread);
    // Both ways of listening get the same reply, the event before the closure.
    EXPECT_EQ(order, (std::vector<QString> { "event", "closure" }));
    // The echo gives back the raw query: pre keeps the form it had in the URL, while the added "a
    // b&c" is encoded to a%20b%26c. The checks on the record below see the decoded values.
    EXPECT_NE(out.text.indexOf("\"query\":\"pre=%2B%20&q=a%20b%26c&u=%C3%BC\""), -1) << qPrintable(out.text);

    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].method, "GET");
    EXPECT_EQ(rec[0].path, "/test/echo");
    EXPECT_EQ(rec[0].queryValue("pre"), "+ ");
    EXPECT_EQ(rec[0].queryValue("q"), "a b&c");
    EXPECT_EQ(rec[0].queryValue("u"), "\xC3\xBC");
    EXPECT_EQ(rec[0].header("User-Agent"), KDesktopAgent);
    EXPECT_EQ(rec[0].header("Accept-Charset"), "utf-8");
    EXPECT_EQ(rec[0].header("X-Extra"), "1");
}

TEST_F(StandInTest, EveryTransportFailureReachesTheFailureCallbackOnce)
{
    StandInServer closed;
    // Port 0 lets the system pick a free port. The number is kept after the server stops, which
    // gives an address where a connection is refused.
    const int closedPort = closed.start(0);
    closed.stop();   // nothing listens there any more
    // One byte every 150 ms: each byte would restart a read time-out that only measured
    // silence, so the reply never ended.
    StandInFault trickle = MakeFault(StandInFault::Slow, 150);
    // At this pace about six bytes arrive within the 1000 ms that the case allows, so the request
    // has to fail by its total time although data keeps coming.
    trickle.chunkBytes = 1;
    // Past the bound of a text reply, announced or not.
    FServer.addRoute("GET", "/test/huge", { [](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        // Nine times 1,048,576 bytes of filler, just over the 8 MB a text reply may have.
        reply.body = "{\"code\":0,\"payload\":\"" + std::string(size_t(9) << 20, 'x') + "\"}";
        return reply;
    } });

    const struct {
        const char* name;
        std::optional<StandInFault> fault;
        QString url;
        int readTimeout;
        // Looked for inside the failure message, not compared with the whole of it, so a fragment
        // such as "larger than" is enough.
        QString message;
        THttpError error; // a time-out says so
    } cases[] = {
        { "not found", MakeFault(StandInFault::Status, 0, 404), Url("/test/echo"), 10000, "http response code = 404", hEUnKnown },
        { "server error", MakeFault(StandInFault::Status, 0, 500), Url("/test/echo"), 10000, "http response code = 500", hEUnKnown },
        { "redirect not followed", MakeFault(StandInFault::Status, 0, 302), Url("/test/echo"), 10000, "http response code = 302", hEUnKnown },
        { "no such path", std::nullopt, Url("/nothing/here"), 10000, "http response code = 404", hEUnKnown },
        { "time-out", MakeFault(StandInFault::Delay, 3000), Url("/test/echo"), 300, "No reply within 300 ms", hEConnectionTimeout },
        { "dropped", MakeFault(StandInFault::Drop), Url("/test/echo"), 10000, "", hEUnKnown },
        { "truncated", MakeFault(StandInFault::Truncate), Url("/test/echo"), 10000, "", hEUnKnown },
        { "refused", std::nullopt, QStringLiteral("http://127.0.0.1:%1/v6/test/echo").arg(closedPort), 10000, "", hEUnKnown },
        { "bad URL", std::nullopt, QStringLiteral("no scheme here"), 10000, "Invalid URL", hEUnKnown },
        { "trickles past its deadline", trickle, Url("/test/echo"), 1000, "No reply within 1000 ms", hEConnectionTimeout },
        { "larger than a reply may be", std::nullopt, Url("/test/huge"), 10000, "larger than", hEUnKnown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared at the start of a round because several cases inject nothing and need a server
        // that answers normally.
        FServer.clearFaults();
        if (c.fault)
            FServer.injectFault(*c.fault);
        TOutcome out;
        THttpRequest* r = NewRecordedRequest(c.url, out);
        r->SetReadTimeout(c.readTimeout);
        r->Start();
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }, 10000));
        // Once the request is gone it cannot deliver again, so the counts below are final and a
        // second failure would show. It also has to end before the outcome it refers to goes out
        // of scope.
        ASSERT_TRUE(AllRequestsGone());
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(out.error, c.error);
        EXPECT_TRUE(out.onMainThread);
        EXPECT_FALSE(out.message.isEmpty());
        EXPECT_NE(out.message.indexOf(c.message), -1) << qPrintable(out.message);
    }
}

TEST_F(StandInTest, SignedRequestsAreCheckedByTheService)
{
    const struct { THttpMethod method; bool rightSecret; bool valid; } cases[] = {
        { HmGET, true, true }, { HmPOST, true, true }, { HmDelete, true, true }, { HmPut, true, true },
        { HmGET, false, false }, { HmPOST, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.method) * 10 + int(c.rightSecret));
        FServer.clearRecorded();
        // Held by a pointer so that the wrong secret exists just in the cases that want it, yet
        // lasts until the end of the round, after the request was signed and sent.
        std::unique_ptr<SecretScope> wrong;
        if (!c.rightSecret)
            wrong = std::make_unique<SecretScope>("not the shared secret");
        TOutcome out;
        THttpRequest* r = NewRecordedRequest(Url("/test/signed?Token=t1"), out);
        r->SetMethod(c.method);
        r->SetSignatureMode(smSignParameter);
        r->AddParameter("clientversion", "3.6.2.1");
        r->AddFormHeader("name", "value", FhText);
        r->Start();
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
        // A rejected signature is still a completed exchange: this mode signs the request without
        // demanding a signed reply, so the success callback runs in the invalid cases too. The
        // verdict is read from the server's record and from the code at the start of the text.
        ASSERT_EQ(out.successes, 1);
        const auto rec = FServer.recorded();
        ASSERT_EQ(rec.size(), 1u);
        EXPECT_TRUE(rec[0].signatureChecked);
        EXPECT_EQ(rec[0].signatureValid, c.valid);
        EXPECT_EQ(out.text.startsWith("{\"code\":0,"), c.valid) << qPrintable(out.text);
        if (c.method == HmPOST) {
            // Only the form fields and the nonce are signed; the query stays outside.
            EXPECT_TRUE(rec[0].hasField("nonceStr"));
            EXPECT_TRUE(rec[0].hasField("sign"));
            EXPECT_FALSE(rec[0].hasQuery("sign"));
            EXPECT_EQ(rec[0].fieldValue("nonceStr").size(), 10u);
        } else {
            // Requests other than POST carry nonce and signature in the query; that includes PUT,
            // although it can have a body.
            EXPECT_TRUE(rec[0].hasQuery("nonceStr"));
            EXPECT_EQ(rec[0].queryValue("sign").size(), 32u);
        }
    }
}

TEST_F(StandInTest, SignedRepliesMustVerify)
{
    const struct {
        const char* name;
        QString path;
        std::optional<StandInFault::Kind> fault;
        bool success;
    } cases[] = {
        { "signed reply", "/test/signed", std::nullopt, true },
        { "wrong signature", "/test/signed", StandInFault::BadSignature, false },
        { "garbled", "/test/signed", StandInFault::Garble, false },
        { "not JSON", "/test/text", std::nullopt, false },
        { "no signature", "/test/unsigned", std::nullopt, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault)
            FServer.injectFault(MakeFault(*c.fault));
        TOutcome out;
        THttpRequest* r = NewRecordedRequest(Url(c.path), out);
        // This mode makes the client verify the reply as well. A reply that is not JSON or bears
        // no valid signature ends in the failure callback even though the HTTP exchange itself
        // went well.
        r->SetSignatureMode(smSignParameterAndContent);
        r->Start();
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
        EXPECT_EQ(out.successes, c.success ? 1 : 0);
        EXPECT_EQ(out.failures, c.success ? 0 : 1);
        if (c.success) {
            EXPECT_NE(out.text.indexOf("\"price\":1.5"), -1) << qPrintable(out.text);
        } else {
            EXPECT_FALSE(out.message.isEmpty());
        }
        // The two cases after the garbled one set no fault of their own, so one left over would
        // hide what they test.
        FServer.clearFaults();
    }
}

TEST_F(StandInTest, HeadFillsTheResponseHeadersAndCannotBeSigned)
{
    TOutcome out;
    QString contentType;
    THttpRequest* r = NewRecordedRequest(Url("/test/echo"), out);
    r->SetMethod(HmHeader);
    auto closure = r->SuccessProc;
    // The response headers belong to the request, which is alive during its delivery but frees
    // itself afterwards, so the value is copied out inside the callback.
    r->SuccessProc = [&, r, closure](const QString& t) {
        contentType = r->ResponseHeader().GetValue("Content-Type");
        closure(t);
    };
    r->Start();
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
    EXPECT_EQ(out.successes, 1);
    // A reply to HEAD has headers but no body, so an empty text counts as success here.
    EXPECT_EQ(out.text, "");
    EXPECT_EQ(contentType, "application/json; charset=utf-8");
    ASSERT_TRUE(AllRequestsGone());

    // Drops the record of the first HEAD; otherwise the empty list expected at the end could not
    // show that the signed one was never sent.
    FServer.clearRecorded();
    TOutcome signedOut;
    THttpRequest* s = NewRecordedRequest(Url("/test/echo"), signedOut);
    s->SetMethod(HmHeader);
    s->SetSignatureMode(smSignParameter);
    s->Start();
    ASSERT_TRUE(waitUntil([&] { return signedOut.deliveries() > 0; }));
    EXPECT_EQ(signedOut.failures, 1);
    ASSERT_TRUE(AllRequestsGone());
    EXPECT_TRUE(FServer.recorded().empty());   // failed before any traffic
}

TEST_F(StandInTest, CancelledOrOrphanedRequestsDeliverNothingAndEndPromptly)
{
    for (const bool byOwner : { false, true }) {
        SCOPED_TRACE(byOwner ? "owner destroyed" : "cancelled");
        FServer.clearRecorded();
        // Held far longer than the wait below: only an abort ends the exchange in time.
        FServer.injectFault(MakeFault(StandInFault::Delay, 20000));
        TOutcome out;
        auto owner = std::make_unique<QObject>();
        THttpRequest* r = NewRecordedRequest(Url("/test/echo"), out);
        // Ties the request to the owner: destroying that object has to end the request just as
        // Cancel does.
        r->AddFreeNotifySelf(owner.get());
        r->Start();
        // The server must have the request before it is stopped, so that a waiting exchange is
        // aborted and not one that has yet to connect.
        ASSERT_TRUE(FServer.waitForRequests(1, 5000));
        if (byOwner)
            owner.reset();
        else
            r->Cancel();
        EXPECT_TRUE(AllRequestsGone(5000));
        // Runs what may still be queued for the main thread, so that a delivery posted before the
        // stop would show in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(out.deliveries(), 0);
        FServer.clearFaults();
    }
}

TEST_F(StandInTest, AThrowingCallbackIsContained)
{
    int calls = 0;
    auto* r = new THttpRequest(Url("/test/echo"));
    r->SuccessProc = [&](const QString&) {
        ++calls;
        // The exception must not leave the event loop that runs the callback, and the request must
        // still be freed, which the wait for an empty group checks.
        throw std::runtime_error("callback failure");
    };
    r->Start();
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    ASSERT_TRUE(AllRequestsGone());

    TOutcome out;
    // A second, ordinary request shows that delivery still works after the throw.
    NewRecordedRequest(Url("/test/echo"), out)->Start();
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
    EXPECT_EQ(out.successes, 1);
}

TEST_F(StandInTest, BodiesFollowTheBodyType)
{
    testsupport::TempFolder files;
    const QString upload = files.write("report.txt", QByteArray("0123456789"));

    struct Case { const char* name; THttpMethod method; TBodyType bodyType; bool withFile; QByteArray raw; };
    const Case cases[] = {
        { "multipart", HmPOST, btFormData, true, {} },
        { "url-encoded", HmPOST, btFormUrlencoded, false, {} },
        { "raw JSON", HmPOST, btRaw, false, R"({"k":[1,2]})" },
        { "put", HmPut, btRaw, false, "put body" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FServer.clearRecorded();
        TOutcome out;
        THttpRequest* r = NewRecordedRequest(Url("/test/echo?in=query"), out);
        r->SetMethod(c.method);
        r->SetBodyType(c.bodyType);
        // An empty raw body selects the form cases; the others hand over their bytes as they are
        // and add no fields.
        if (c.raw.isEmpty()) {
            r->AddFormHeader("a", "x y", FhText);
            r->AddFormHeader("b", "1&2", FhText);
            if (c.withFile) {
                r->AddFormHeader("ignored", "stream", FhStream);   // no part for it
                r->AddFormHeader("file", upload, FhFile);
            }
        } else {
            r->SetBody(c.raw);
        }
        r->Start();
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
        ASSERT_EQ(out.successes, 1) << qPrintable(out.message);
        const auto rec = FServer.recorded();
        ASSERT_EQ(rec.size(), 1u);
        // Parameters in the URL stay there for each body type and are not moved into the form.
        EXPECT_EQ(rec[0].queryValue("in"), "query");
        if (c.bodyType == btFormData) {
            EXPECT_EQ(rec[0].fields, (StandInPairs { { "a", "x y" }, { "b", "1&2" } }));
            ASSERT_EQ(rec[0].files.size(), 1u);
            EXPECT_EQ(rec[0].files[0].field, "file");
            // The part carries the bare file name, without the local folder it was read from.
            EXPECT_EQ(rec[0].files[0].filename, "report.txt");
            EXPECT_EQ(rec[0].files[0].content, "0123456789");
        } else if (c.bodyType == btFormUrlencoded) {
            // A form body writes a space as a plus sign, where the query uses %20. The ampersand
            // in 1&2 has to become %26, giving 1%262, or the server would see a further field.
            EXPECT_EQ(rec[0].body, "a=x+y&b=1%262");
            EXPECT_EQ(rec[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
        } else {
            EXPECT_EQ(rec[0].method, c.method == HmPut ? "PUT" : "POST");
            EXPECT_EQ(QByteArray::fromStdString(rec[0].body), c.raw);
            // A raw body gets this type whatever it contains: "put body" is not JSON and is sent
            // under it too.
            EXPECT_EQ(rec[0].header("Content-Type"), "application/json");
        }
    }
}

TEST_F(StandInTest, AMissingUploadFileFailsTheRequest)
{
    TOutcome out;
    THttpRequest* r = NewRecordedRequest(Url("/test/echo"), out);
    r->SetMethod(HmPOST);
    r->AddFormHeader("file", FData.file("absent.bin"), FhFile);
    // Naming a missing file is not refused when the field is added; the error arrives through the
    // failure callback after the start, with the file's name in the message.
    r->Start();
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
    EXPECT_EQ(out.failures, 1);
    EXPECT_NE(out.message.indexOf("absent.bin"), -1) << qPrintable(out.message);
}

TEST_F(StandInTest, SynchronousRequestsDeliverBeforeStartReturns)
{
    TOutcome out;
    THttpRequest* r = NewRecordedRequest(Url("/test/echo"), out);
    r->SetRequestMode(dmSynchronize);
    r->Start();
    // No wait is needed: in this mode the callbacks run inside Start. The request has freed itself
    // by then, so the pointer must not be used any more.
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0);
}

TEST_F(StandInTest, RequestsGoThroughTheConfiguredProxy)
{
    TProxyParams proxy;
    proxy.ProxyType = PtHttpProxy;
    proxy.IpAddress = "127.0.0.1";
    // The test server plays the proxy itself and notes in its record that a request came to it
    // that way.
    proxy.Port = FServer.port();
    {
        // The inner block ends the scope before TestProxy is called, so the calls below depend on
        // the proxy passed to them and not on the shared settings.
        ProxyScope scope(proxy);
        TOutcome out;
        // A host that cannot resolve: only the proxy can answer it.
        NewRecordedRequest("http://service.wirefold.invalid/v6/test/echo", out)->Start();
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
        EXPECT_EQ(out.successes, 1) << qPrintable(out.message);
        const auto rec = FServer.recorded();
        ASSERT_EQ(rec.size(), 1u);
        EXPECT_TRUE(rec[0].viaProxy);
    }

    EXPECT_EQ(THttpService::TestProxy(proxy, "http://service.wirefold.invalid/v6/test/proxy"),
              R"({"code":0,"message":"","payload":"proxy ok"})");
    StandInServer closed;
    proxy.Port = closed.start(0);
    closed.stop();
    // A proxy that cannot be reached gives an empty text, not an exception.
    EXPECT_EQ(THttpService::TestProxy(proxy, "http://service.wirefold.invalid/v6/test/proxy"), "");
    EXPECT_EQ(THttpService::TestURLConnection(Url("/anything")), "wirefold-services");
}

TEST_F(StandInTest, ResettingBetweenTestsEndsARequestThatWaitsForItsDelivery)
{
    // The reply is ready at once, but this thread does not run events: the request's
    // thread waits for its delivery while the reset waits for that thread.
    TOutcome out;
    NewRecordedRequest(Url("/test/echo"), out)->Start();
    // This waits for the server without running events. Using waitUntil here would let the reply
    // be delivered and remove the very situation under test.
    ASSERT_TRUE(FServer.waitForRequests(1, 5000));
    // Reopen has to release the thread that waits for its delivery, or the two would wait for each
    // other without end. The count is checked right after it, so the request must be gone when the
    // call returns.
    TNetworkServiceGroup::Instance().Reopen();
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0);
    // A delivery still queued from before the reset would run now; it must not reach the outcome.
    QCoreApplication::processEvents();
    EXPECT_EQ(out.deliveries(), 0);

    // Requests are taken again afterwards.
    TOutcome next;
    NewRecordedRequest(Url("/test/echo"), next)->Start();
    ASSERT_TRUE(waitUntil([&] { return next.deliveries() > 0; }));
    EXPECT_EQ(next.successes, 1);
}
