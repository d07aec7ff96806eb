#pragma once
// The stand-in served in-process on 127.0.0.1, and a recorder of request outcomes.
#include "StandInServer.h"
#include "support/TestSupport.h"
#include "Tavren/Tavren.HttpUtils.h"
#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

struct TOutcome {
    int successes = 0;
    int failures = 0;
    QString text;
    THttpError error = hEUnKnown;
    QString message;
    bool onMainThread = true;
    int deliveries() const { return successes + failures; }
};

inline bool OnMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// A request whose outcome lands in `out`; `out` must outlive the request.
inline THttpRequest* NewRecordedRequest(const QString& url, TOutcome& out)
{
    auto* r = new THttpRequest(url);
    r->SuccessProc = [&out](const QString& text) {
        ++out.successes;
        out.text = text;
        out.onMainThread = out.onMainThread && OnMainThread();
    };
    r->FailProc = [&out, r](THttpError error) {
        ++out.failures;
        out.error = error;
        out.message = r->ErrorMessage();   // the request is alive while it delivers
        out.onMainThread = out.onMainThread && OnMainThread();
    };
    return r;
}

// Every request finished and freed (none of them can still deliver).
inline bool AllRequestsGone(int timeoutMs = 10000)
{
    return testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, timeoutMs);
}

class StandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddStandardRoutes(FServer);
        FServer.setControlEnabled(true);
        // Echoes what arrived, so that a test can read it from the reply too.
        FServer.addRoute("*", "/test/echo", { [](const StandInRequest& r, StandInServer&) {
            nlohmann::ordered_json p;
            p["method"] = r.method;
            p["query"] = r.rawQuery;
            return StandInServer::envelope(p);
        } });
        FServer.addRoute("*", "/test/signed", { [](const StandInRequest&, StandInServer&) {
            return StandInServer::envelope({ { "name", "x" }, { "price", 1.5 }, { "ids", { 1, 2 } } });
        }, true, true });
        FServer.addRoute("GET", "/test/text", { [](const StandInRequest&, StandInServer&) {
            return StandInServer::plainText("plain words");
        }, false, true });
        FServer.addRoute("GET", "/test/unsigned", { [](const StandInRequest&, StandInServer&) {
            return StandInServer::envelope("no signature here");
        } });
        ASSERT_GT(FServer.start(0), 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(AllRequestsGone());
        FServer.stop();
    }
    QString Url(const QString& path) const { return FServer.baseUrl() + QStringLiteral("/v6") + path; }

    testsupport::TempFolder FData;
    StandInServer FServer { FData.path() };
};
