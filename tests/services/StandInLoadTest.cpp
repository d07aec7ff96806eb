// The stand-in under load on 127.0.0.1: many sign-ins at once and many notice reads, with
// no error, no lost session and no lost read mark. Bounded in count and time.
#include "AccountService.h"
#include "StandInServer.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "support/SignedForm.h"
#include "support/TestSupport.h"

#include <httplib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>

using testsupport::SignedForm;

// Runs in two phases, each with threads of its own: the sign-ins fill the tokens vector, and the
// reads then use those tokens. The threads only count errors in atomics; the assertions run on the
// test's own thread once all have joined.
TEST(StandInLoad, ConcurrentSignInsAndNoticeReads)
{
    // Declared before the server, so it is destroyed after it: the folder outlives the server that
    // keeps its data there.
    testsupport::TempFolder data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    TAccountService& accounts = *server.accounts();
    accounts.SetPasswordRounds(2000);
    constexpr int kUsers = 200;
    constexpr int kReads = 2000;
    for (int i = 0; i < kUsers; ++i)
        accounts.AddUser("user" + std::to_string(i) + "@example.com", "password" + std::to_string(i));
    // Each notice read below expects a payload of exactly five entries, so this count and that
    // check must change together. The first notice, "n0", is the one the users later mark as read.
    for (int n = 0; n < 5; ++n)
        accounts.AddNotice({ "n" + std::to_string(n), "Notice " + std::to_string(n), "Text", "", "", "", "", "", n == 0 ? 1 : 5 });
    // Port 0 lets the system pick a free port; start returns the one to connect to.
    const int port = server.start(0);
    ASSERT_GT(port, 0);

    // 200 sign-ins at once, each on a connection of its own.
    std::vector<std::string> tokens(kUsers);
    std::atomic<int> errors { 0 };
    {
        std::vector<std::thread> threads;
        // i is captured by value, because the loop goes on changing its variable while the threads
        // run. The tokens vector already has its full size, so each thread writes an element of
        // its own without a lock.
        for (int i = 0; i < kUsers; ++i)
            threads.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(10);
                client.set_read_timeout(60);
                const QString email = QStringLiteral("user%1@example.com").arg(i);
                const auto res = client.Post("/v6/user/login",
                    SignedForm({ { "account", email }, { "email", email }, { "password", QStringLiteral("password%1").arg(i) },
                                 { "mac", "00-00" }, { "platform", "windows" }, { "rand", "0" } }),
                    "application/x-www-form-urlencoded");
                // The order matters: without a response there is nothing to dereference, and the
                // signature is checked over the raw body, before it is parsed.
                if (!res || res->status != 200 || !TSignature().IsValidSignature(QString::fromStdString(res->body))) {
                    ++errors;
                    return;
                }
                const auto j = nlohmann::json::parse(res->body, nullptr, false);
                if (j.is_discarded() || j.value("code", -1) != 0) {
                    ++errors;
                    return;
                }
                tokens[size_t(i)] = j["payload"].value("sid", std::string());
            });
        // The threads must be joined before this block ends: destroying a joinable std::thread
        // terminates the process.
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(errors.load(), 0);
    // A set drops duplicates, so two users given the same token would leave 199 entries instead of
    // 200.
    EXPECT_EQ(std::set<std::string>(tokens.begin(), tokens.end()).size(), size_t(kUsers)) << "one distinct session each";
    EXPECT_EQ(accounts.CountRows("sessions"), kUsers);

    // 2,000 notice reads by 20 clients, and one mark-read per user.
    std::atomic<int> readErrors { 0 };
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < 20; ++t)
            threads.emplace_back([&, t] {
                httplib::Client client("127.0.0.1", port);
                // One connection serves the thread's requests in turn, unlike the sign-ins, which
                // open one each.
                client.set_keep_alive(true);
                client.set_read_timeout(60);
                for (int k = 0; k < kReads / 20; ++k) {
                    // Thread t starts at user t * 100, modulo 200: even threads read as users 0 to
                    // 99, odd ones as 100 to 199. Each token is thus used by ten threads, once by
                    // each.
                    const std::string& token = tokens[size_t((t * 100 + k) % kUsers)];
                    const auto res = client.Get("/v6/message/all?Token=" + token);
                    const auto j = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
                    // The missing response is tested first: j is then null, and calling value on
                    // it would throw inside the thread.
                    if (!res || j.is_discarded() || j.value("code", -1) != 0 || j["payload"].size() != 5)
                        ++readErrors;
                }
                // Steps of 20 split the users without overlap: thread 3 marks for users 3, 23, and
                // so on up to 183. Each user marks "n0" once, hence the 200 rows expected in
                // notice_reads.
                for (int u = t; u < kUsers; u += 20) {
                    const auto res = client.Post("/v6/message/setreaded?Token=" + tokens[size_t(u)], "messageID=n0",
                                                 "application/x-www-form-urlencoded");
                    if (!res || res->body.find("\"code\":0") == std::string::npos)
                        ++readErrors;
                }
            });
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(readErrors.load(), 0);
    EXPECT_EQ(accounts.CountRows("notice_reads"), kUsers);
    server.stop();
}

TEST(StandInLoad, ConcurrentWrongPasswordsGetNoMoreChecksThanTheLimit)
{
    testsupport::TempFolder data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    TAccountService& accounts = *server.accounts();
    accounts.SetPasswordRounds(2000);
    accounts.AddUser("ann@example.com", "the right one");
    const int port = server.start(0);
    ASSERT_GT(port, 0);

    // 100 wrong passwords at once, each on a connection of its own: the lock check and the
    // count of an attempt were apart, so many passed the check before any was counted.
    constexpr int kAttempts = 100;
    std::atomic<int> checked { 0 };
    std::atomic<int> locked { 0 };
    std::atomic<int> other { 0 };
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < kAttempts; ++i)
            threads.emplace_back([&, i] {
                httplib::Client client("127.0.0.1", port);
                client.set_connection_timeout(10);
                client.set_read_timeout(60);
                const auto res = client.Post("/v6/user/login",
                    SignedForm({ { "email", "ann@example.com" }, { "password", QStringLiteral("wrong%1").arg(i) } }),
                    "application/x-www-form-urlencoded");
                const auto j = res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
                // A missing or unreadable reply becomes -1 and is counted under other, so the
                // three counters add up to kAttempts.
                const int code = j.is_object() ? j.value("code", -1) : -1;
                if (code == TAccountService::KCodeWrongPassword)
                    ++checked;
                else if (code == TAccountService::KCodeLocked)
                    ++locked;
                else
                    ++other;
            });
        for (auto& t : threads)
            t.join();
    }
    EXPECT_EQ(other.load(), 0);
    // The count must be exact, whatever order the threads arrive in: with a limit of 5, 5 replies
    // would say wrong password and 95 locked.
    EXPECT_EQ(checked.load(), TAccountService::KMaxFailures);
    EXPECT_EQ(locked.load(), kAttempts - TAccountService::KMaxFailures);

    // The account stays locked for the right password too.
    httplib::Client client("127.0.0.1", port);
    const auto res = client.Post("/v6/user/login",
        SignedForm({ { "email", "ann@example.com" }, { "password", "the right one" } }), "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(nlohmann::json::parse(res->body, nullptr, false).value("code", -1), TAccountService::KCodeLocked);
    server.stop();
}
