// Quitting with requests in flight: a suite of its own, since the request layer stays
// shut down for the rest of the process afterwards.
#include "StandInServer.h"
#include "support/TestSupport.h"
#include "Tavren/Tavren.HttpUtils.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

TEST(RequestQuit, ShutdownStopsAndJoinsEveryRequestThread)
{
    testsupport::TempFolder data;
    StandInServer server(data.path());
    server.setControlEnabled(true);   // requests are recorded for tests only
    server.addRoute("GET", "/held", { [](const StandInRequest&, StandInServer&) { return StandInServer::envelope(1); } });
    server.addRoute("GET", "/quick", { [](const StandInRequest&, StandInServer&) { return StandInServer::envelope(2); } });
    ASSERT_GT(server.start(0), 0);
    StandInFault hold = MakeFault(StandInFault::Delay, 60000);
    hold.path = "/held";
    hold.times = -1;
    server.injectFault(hold);

    int deliveries = 0;
    for (int i = 0; i < 6; ++i) {
        auto* r = new THttpRequest(server.baseUrl() + "/v6/held");
        r->SuccessProc = [&](const QString&) { ++deliveries; };
        r->FailProc = [&](THttpError) { ++deliveries; };
        r->Start();
    }
    // Two more whose replies are ready but never handed over: the main thread is busy
    // quitting, so their threads wait for a delivery that must be given up.
    for (int i = 0; i < 2; ++i) {
        auto* r = new THttpRequest(server.baseUrl() + "/v6/quick");
        r->SuccessProc = [&](const QString&) { ++deliveries; };
        r->Start();
    }
    ASSERT_TRUE(server.waitForRequests(8, 10000));
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 8);

    QElapsedTimer clock;
    clock.start();
    TNetworkServiceGroup::Instance().Shutdown();
    // Far below the 60 s the held replies would take: the exchanges were aborted.
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(deliveries, 0);

    // A request started after the shutdown delivers nothing and is freed at once.
    auto* late = new THttpRequest(server.baseUrl() + "/v6/quick");
    late->SuccessProc = [&](const QString&) { ++deliveries; };
    late->Start();
    TNetworkServiceGroup::Instance().Shutdown();
    EXPECT_EQ(TNetworkServiceGroup::Instance().Count(), 0);
    EXPECT_EQ(deliveries, 0);
    server.stop();
}
