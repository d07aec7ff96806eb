// The stand-in's limits are fair to its other clients. Every local client connects from the
// loopback address, so a limit counted by address would be one count for all of them: the
// limits are counted by what a client cannot make another's (a phone number, an account),
// a full table forgets its oldest entry rather than refusing newcomers, and the budget of
// inflated bytes is charged with what an archive really inflates to, not what it claims.
#include "AccountService.h"
#include "StandInBounds.h"
#include "StandInServer.h"
#include "support/RawZip.h"
#include "support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <atomic>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace standinfairness {

using Json = nlohmann::json;

class StandInFairnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        TAccountService* a = FServer->accounts();
        a->SetPasswordRounds(1000);
        a->SetClock([this] { return FNow.load(); });
        a->SetCodeLog([](const std::string&) {});
        // These tests ask for a thousand numbers' codes at one moment of their clock: the
        // whole service's bound a minute (StandInBounds) is raised out of their way.
        TStandInQuotas quotas;
        quotas.codesPerMinute = 100000;
        FServer->setQuotas(quotas);
        ASSERT_GT(FServer->start(0), 0);
        Ann = a->AddUser("ann@example.com", "secret1", "Ann");
        Bob = a->AddUser("bob@example.com", "secret2", "Bob");
        AnnToken = a->NewSession(Ann);
        BobToken = a->NewSession(Bob);
    }
    void TearDown() override { FServer->stop(); }

    // The reply's status and envelope, sent from a loopback address of the test's choice.
    struct TReply {
        int status = 0;
        Json body;
    };
    template <typename TSend>
    TReply From(const char* AAddress, TSend ASend)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        client.set_interface(AAddress);
        const httplib::Result res = ASend(client);
        return res ? TReply { res->status, Json::parse(res->body, nullptr, false) } : TReply {};
    }
    TReply SendCode(const std::string& APhone, const char* AAddress = "127.0.0.1")
    {
        return From(AAddress, [&](httplib::Client& c) {
            return c.Post("/v6/user/sendcode", httplib::Headers { { "X-Forwarded-For", "10.9.8.7" } },
                          httplib::Params { { "phone", APhone } });
        });
    }
    TReply Upload(const std::string& AToken, const char* AAddress = "127.0.0.1")
    {
        return From(AAddress, [&](httplib::Client& c) {
            return c.Post("/v6/transfer/upload" + (AToken.empty() ? std::string() : "?Token=" + AToken),
                          httplib::MultipartFormDataItems { { "file", "bytes", "a.txt", "text/plain" } });
        });
    }
    static int Code(const TReply& AReply) { return AReply.body.is_object() ? AReply.body.value("code", -1) : -1; }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::atomic<std::int64_t> FNow { 1'800'000'000 };
    std::int64_t Ann = 0, Bob = 0;
    std::string AnnToken, BobToken;
};

} // namespace standinfairness

using namespace standinfairness;

// A full table takes a newcomer in place of the key whose last attempt is oldest; the keys
// it keeps are still held to their limit within the window.
TEST(StandInAttemptWindow, AFullTableForgetsItsOldestKeyRatherThanRefuseNewcomers)
{
    standinbounds::TAttemptWindow window(2, 900, 3);
    EXPECT_TRUE(window.Take("a", 1));
    EXPECT_TRUE(window.Take("b", 2));
    EXPECT_TRUE(window.Take("c", 3));
    EXPECT_TRUE(window.Take("a", 4));
    EXPECT_FALSE(window.Refuses("d", 5)) << "a newcomer to a full table";
    EXPECT_TRUE(window.Take("d", 5));
    EXPECT_TRUE(window.Refuses("a", 6)) << "a is kept, at its limit";
    EXPECT_FALSE(window.Take("a", 6));
    // "b" (last tried at 2) was forgotten: it starts a count of its own again.
    EXPECT_TRUE(window.Take("b", 7));
    EXPECT_TRUE(window.Take("b", 8));
    EXPECT_FALSE(window.Take("b", 9));
    // The window passes: the oldest attempts no longer count.
    EXPECT_TRUE(window.Take("a", 1 + 900));
}

// A key at its limit is not forgotten to make room, however many newcomers fill the table:
// they take the places of keys below their limit (those with the fewest attempts first),
// and once every key is at its limit a newcomer is refused until a window ends.
TEST(StandInAttemptWindow, AKeyAtItsLimitStaysUntilItsWindowEndsHoweverFullTheTable)
{
    standinbounds::TAttemptWindow window(3, 900, 4);
    for (std::int64_t t = 1; t <= 3; ++t)
        ASSERT_TRUE(window.Take("target", t));
    ASSERT_TRUE(window.Take("half", 4));
    ASSERT_TRUE(window.Take("half", 5));
    // A flood of single attempts, each a key of its own, far more than the table holds.
    for (int i = 0; i < 50; ++i) {
        const std::string key = "flood" + std::to_string(i);
        EXPECT_FALSE(window.Refuses(key, 10 + i)) << key;
        EXPECT_TRUE(window.Take(key, 10 + i)) << key;
    }
    EXPECT_TRUE(window.Refuses("target", 100));
    EXPECT_FALSE(window.Take("target", 100)) << "the flood lifted the key's bound";
    // The key with two attempts outlived the single ones: one attempt is left to it.
    EXPECT_TRUE(window.Take("half", 101));
    EXPECT_FALSE(window.Take("half", 102));

    // The two flood keys left bring every key to its limit.
    const struct {
        const char* key;
        bool taken;
    } fill[] = { { "flood48", true }, { "flood48", true }, { "flood48", false },
                 { "flood49", true }, { "flood49", true }, { "flood49", false } };
    for (const auto& f : fill)
        EXPECT_EQ(window.Take(f.key, 110), f.taken) << f.key;
    EXPECT_TRUE(window.Refuses("newcomer", 120)) << "every key is at its limit: the table is busy";
    EXPECT_FALSE(window.Take("newcomer", 120));
    EXPECT_FALSE(window.Take("target", 120));

    // The target's attempts leave the window first: its place is free again.
    EXPECT_TRUE(window.Take("newcomer", 3 + 900));
}

// Codes are limited per number: one number asked for too often is refused, whatever the
// address it is asked from or claims; another number, and a thousand others after it, are
// sent their codes meanwhile.
TEST_F(StandInFairnessTest, VerificationCodesAreLimitedPerNumber)
{
    const std::string many = "13800000001";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Code(SendCode(many)), 0) << i;
        EXPECT_NE(Code(SendCode(many)), 0) << "the same number again within a minute";
        FNow += TAccountService::KCodeIntervalSeconds;
    }
    const TReply refused = SendCode(many);
    EXPECT_NE(Code(refused), 0);
    EXPECT_NE(refused.body.value("message", std::string()).find("Too many codes"), std::string::npos) << refused.body.dump();
    EXPECT_NE(Code(SendCode(many, "127.0.0.2")), 0) << "another address asks for the same number";
    EXPECT_EQ(Code(SendCode("13800000002")), 0) << "another number";
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(Code(SendCode("139" + std::to_string(10000000 + i))), 0) << i;
}

// Uploads are limited per account, whatever address they come from; another account, and
// uploads without a session, are served meanwhile, and so are the account's other requests.
TEST_F(StandInFairnessTest, TransferUploadsAreLimitedPerAccount)
{
    std::string name;
    for (int i = 0; i < 120; ++i) {
        const TReply kept = Upload(AnnToken);
        ASSERT_EQ(kept.status, 200) << i << kept.body.dump();
        name = kept.body["payload"]["files"][0].value("name", std::string());
    }
    const TReply refused = Upload(AnnToken);
    EXPECT_EQ(refused.status, 429);
    EXPECT_NE(refused.body.value("message", std::string()).find("Too many uploads"), std::string::npos) << refused.body.dump();
    EXPECT_EQ(Upload(AnnToken, "127.0.0.2").status, 429) << "another address, the same account";
    EXPECT_EQ(QDir(FData.path() + QStringLiteral("/transfer")).entryList(QDir::Files).size(), 120);
    EXPECT_EQ(Upload(BobToken).status, 200);
    EXPECT_EQ(Upload(std::string()).status, 200);
    httplib::Client client("127.0.0.1", FServer->port());
    const auto file = client.Get("/v6/transfer/file?name=" + name + "&Token=" + AnnToken);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
    EXPECT_EQ(file->body, "bytes");
}

// An archive whose entries claim a byte each is charged with what they really inflate to:
// beside another upload of the same account it is refused, and it gives back its share.
TEST_F(StandInFairnessTest, TheInflationBudgetIsChargedWithWhatAnArchiveReallyInflatesTo)
{
    testsupport::TRawEntry picture = testsupport::DeflatedEntry("images/big.png", QByteArray(40 << 20, 'p'));
    picture.DeclaredSize = 1;
    const std::string archive =
        testsupport::RawZip({ testsupport::DeflatedEntry("index.xml", "<lib id=\"L\" name=\"Claims\"/>"), picture }).toStdString();
    const auto upload = [&] {
        httplib::Client client("127.0.0.1", FServer->port());
        const httplib::Result res = client.Post("/v6/lib/upload?Token=" + AnnToken,
                                                httplib::MultipartFormDataItems { { "file", archive, "lib.zip", "application/zip" } });
        return res ? Json::parse(res->body, nullptr, false) : Json();
    };
    using standinbounds::TInflating;
    {
        // Another upload of Ann's holds 30 MiB meanwhile.
        const TInflating other(Ann, qint64(30) << 20);
        const Json refused = upload();
        EXPECT_NE(refused.value("message", std::string()).find("Another upload of yours"), std::string::npos) << refused.dump();
        EXPECT_EQ(TInflating::Held(Ann), qint64(30) << 20) << "the refused upload gave its share back";
    }
    EXPECT_EQ(TInflating::Held(Ann), 0);
    EXPECT_TRUE(QDir(FData.path() + QStringLiteral("/unpack")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}
