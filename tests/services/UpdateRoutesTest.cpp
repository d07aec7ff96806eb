// The stand-in's update check: the running version until a release is published (through
// the control path as a test or a script would), then the release with a file of its own
// whose digest the reply names.
#include "AccountService.h"
#include "StandInServer.h"
#include "UpdateRoutes.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Each test gets a server of its own, reached over HTTP in the same process. Check reads the
// update reply and Fetch downloads the file that reply names.
class UpdateRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server is made first and its routes are added before it starts. Control is switched
        // on because the test publishes through /__standin/update.
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->setControlEnabled(true);
        ASSERT_GT(FServer->start(0), 0);
    }
    void TearDown() override { FServer->stop(); }
    Json Check()
    {
        // The port is asked of the running server, since start(0) names no fixed one.
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get("/v6/software/checkNewerVersionForWireupV2?name=Wirefold&version=3.6.2.1&platform=linux");
        // ASSERT macros need a void function, so a failed request is noted here and a null Json
        // returned. The false argument makes a malformed body a discarded value instead of an
        // exception.
        EXPECT_TRUE(res);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    std::string Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        return res && res->status == 200 ? res->body : std::string();
    }

    // Declared before the server, so destroyed after it: the folder outlasts the server that was
    // given its path.
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
};

TEST_F(UpdateRoutesTest, TheRunningVersionUntilAReleaseIsPublished)
{
    const Json none = Check();
    // The code is asserted first because operator[] on a const Json must not be given a missing
    // key. The default of -1 makes a reply without a code fail.
    ASSERT_EQ(none.value("code", -1), 0);
    EXPECT_EQ(none["value"]["version"], "3.6.2.1");

    httplib::Client client("127.0.0.1", FServer->port());
    const auto published = client.Post("/__standin/update",
                                       R"({"version":"3.10.0.0","canAutoUpdate":true,"stars":9,"notes":"Faster pages"})",
                                       "application/json");
    ASSERT_TRUE(published);
    ASSERT_EQ(Json::parse(published->body, nullptr, false).value("code", -1), 0) << published->body;
    const Json reply = Check();
    const Json& value = reply["value"];
    EXPECT_EQ(value["version"], "3.10.0.0");
    EXPECT_EQ(value["canAutoUpdate"], true);
    EXPECT_EQ(value["stars"], 9) << "the client bounds the stars";
    EXPECT_FALSE(reply["message"].get<std::string>().empty());
    ASSERT_EQ(value["newerVersions"].size(), 1u);
    EXPECT_EQ(value["newerVersions"][0]["updateLog"], "Faster pages");
    const std::string file = Fetch(value["downloadURL"]);
    ASSERT_FALSE(file.empty());
    // The digest is computed afresh from the downloaded bytes. The comparison is exact, so the
    // reply must use lower-case hexadecimal as toHex does.
    EXPECT_EQ(value["MD5"], QCryptographicHash::hash(QByteArray::fromStdString(file), QCryptographicHash::Md5).toHex().toStdString());

    // A release whose published digest is wrong, as a forged file would look.
    TUpdateRelease forged;
    forged.version = "3.11.0.0";
    forged.md5 = "00000000000000000000000000000000";
    // Published by a direct call, with a digest chosen by the test. The reply must repeat it
    // unchanged while the file can still be downloaded.
    PublishUpdate(*FServer, *FServer->accounts(), forged);
    const Json second = Check()["value"];
    EXPECT_EQ(second["version"], "3.11.0.0");
    EXPECT_EQ(second["MD5"], forged.md5);
    EXPECT_FALSE(Fetch(second["downloadURL"]).empty());

    // Nothing to publish without a version; file names stay in their folder.
    const auto refused = client.Post("/__standin/update", R"({"stars":1})", "application/json");
    ASSERT_TRUE(refused);
    // Here the default is 0, so a reply without a code fails this check as well.
    EXPECT_NE(Json::parse(refused->body, nullptr, false).value("code", 0), 0);
    // %2F is an encoded slash, so the decoded name reads ../standin.db.
    const auto outside = client.Get("/files/update/..%2Fstandin.db");
    ASSERT_TRUE(outside);
    EXPECT_NE(outside->status, 200);
}

} // namespace
