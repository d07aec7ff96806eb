// The stand-in's publishing of personal cloud projects over loopback: only the owner's
// session reaches a project, the share link and view code it hands out, what it keeps of
// passwords and settings, and the page a share link opens.
#include "support/CloudFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <mutex>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <QRegularExpression>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;

// The project is put straight into the store instead of being pushed, so these tests rest on the
// publishing routes alone. Ann owns it; Bob is signed in too but has no right to it.
class PublishRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        TAccountService* a = FServer->accounts();
        a->SetPasswordRounds(1000);
        // Set before the server starts, so no line is missed. The handler threads call it while
        // the test may be reading, hence the lock here and in Log.
        a->SetCodeLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(FLogLock);
            FLog.push_back(line);
        });
        ASSERT_GT(FServer->start(0), 0);
        Ann = a->AddUser("ann@example.com", "secret1", "Ann");
        Bob = a->AddUser("bob@example.com", "secret2", "Bob");
        AnnToken = a->NewSession(Ann);
        BobToken = a->NewSession(Bob);
        testsupport::TSeedCloudProject project;
        project.ID = Project;
        testsupport::SeedCloudProject(*FServer, Ann, project);
    }
    // The log and its lock are declared after the server and so are destroyed before it. Stopping
    // here makes sure no handler still writes to them.
    void TearDown() override { FServer->stop(); }

    Json Reply(const httplib::Result& AResult)
    {
        EXPECT_TRUE(AResult);
        return AResult ? Json::parse(AResult->body, nullptr, false) : Json();
    }
    Json Get(const std::string& APath, const std::string& AToken, const std::string& AID)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        return Reply(client.Get("/v6" + APath + "?Token=" + AToken + "&ID=" + AID));
    }
    Json Post(const std::string& APath, const std::string& AToken, const httplib::Params& AForm)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        return Reply(client.Post("/v6" + APath + "?Token=" + AToken, AForm));
    }
    // The file name and type say PNG whatever the content is, so a refusal can only come from the
    // bytes themselves.
    Json Upload(const std::string& AToken, const std::string& AContent)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        httplib::MultipartFormDataItems items = { { "file", AContent, "icon.png", "image/png" } };
        return Reply(client.Post("/v6/upload/image?Token=" + AToken, items));
    }
    // Reads the stored value past the routes, so a test sees what was really kept and not what a
    // reply claims.
    std::string Column(const std::string& AName) { return testsupport::CloudProjectColumn(*FServer, Project, AName); }
    // Opens a link as a visitor would, adding no session token. The link must begin with the
    // server's base URL. The raw result is returned because callers look at the status as well as
    // the body.
    httplib::Result Page(const std::string& AURL)
    {
        const std::string base = FServer->baseUrl().toStdString();
        EXPECT_EQ(AURL.rfind(base, 0), 0u) << AURL;
        httplib::Client client("127.0.0.1", FServer->port());
        return client.Get(AURL.substr(base.size()));
    }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    // Written by the handler threads while the test reads it.
    std::vector<std::string> Log() const
    {
        std::lock_guard<std::mutex> lock(FLogLock);
        // Returns a copy made under the lock, so the caller can go through it while handlers add
        // lines.
        return FLog;
    }
    mutable std::mutex FLogLock;
    std::vector<std::string> FLog;
    const std::string Project = "0123456789abcdef01234567";
    std::int64_t Ann = 0, Bob = 0;
    std::string AnnToken, BobToken;
};

TEST_F(PublishRoutesTest, EveryRouteWantsASessionAndTheOwner)
{
    const std::string png = testsupport::SolidPngBytes(Qt::red).toStdString();
    // The token is left open, so each route can be run with no session, a made-up one, Bob's and
    // Ann's. OwnerOnly tells routes that touch a project from those that need just any session.
    struct Call {
        const char* Name;
        std::function<Json(const std::string& AToken)> Run;
        bool OwnerOnly;
    };
    // An uploaded image belongs to no project, so Bob's upload succeeds where his other calls get
    // code 1.
    const std::vector<Call> calls = {
        { "publish", [&](const std::string& t) { return Get("/sync/publish", t, Project); }, true },
        { "unpublish", [&](const std::string& t) { return Get("/sync/unpublish", t, Project); }, true },
        { "setpassword", [&](const std::string& t) { return Post("/sync/setpassword", t, { { "ID", Project }, { "password", "pw" } }); }, true },
        { "config", [&](const std::string& t) { return Post("/sync/config", t, { { "ID", Project }, { "config", "{}" } }); }, true },
        { "resetshareinfo", [&](const std::string& t) { return Post("/sync/resetshareinfo", t, { { "ID", Project } }); }, true },
        { "reviewnotify", [&](const std::string& t) { return Post("/project/reviewnotify", t, { { "id", Project }, { "content", "c" }, { "emails", "x@example.com" } }); }, true },
        { "upload", [&](const std::string& t) { return Upload(t, png); }, false },
    };
    for (const Call& c : calls) {
        EXPECT_EQ(c.Run("")["code"], TAccountService::KCodeNotSignedIn) << c.Name;
        EXPECT_EQ(c.Run("not-a-session")["code"], TAccountService::KCodeNotSignedIn) << c.Name;
        EXPECT_EQ(c.Run(BobToken)["code"], c.OwnerOnly ? 1 : 0) << c.Name;
    }
    // Bob's refused calls changed nothing of Ann's project.
    EXPECT_EQ(Column("published"), "0");
    EXPECT_EQ(Column("share_key"), "");
    EXPECT_EQ(Column("password"), "");
    EXPECT_TRUE(Log().empty());
    // Ann's calls get a loop of their own after the checks above: they publish the project and set
    // its password, which would hide any change made by a refused call.
    for (const Call& c : calls)
        EXPECT_EQ(c.Run(AnnToken)["code"], 0) << c.Name;
}

TEST_F(PublishRoutesTest, PublishingHandsOutOneLinkUntilItIsReset)
{
    const Json first = Get("/sync/publish", AnnToken, Project);
    ASSERT_EQ(first["code"], 0) << first.dump();
    const std::string key = first["Key"];
    // Six capital letters or digits, and nothing around them: the key becomes the last part of the
    // share link.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{6}$")).match(QString::fromStdString(key)).hasMatch()) << key;
    EXPECT_EQ(first["ShareURL"], FServer->baseUrl().toStdString() + "/demo/" + key);
    EXPECT_EQ(first["Password"], "");
    EXPECT_TRUE(first["Config"].is_null());
    // The link opens a page with the titles of the pages, not of folders or the trash.
    auto page = Page(first["ShareURL"]);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<h1>Demo Shop</h1>"), std::string::npos);
    EXPECT_NE(page->body.find("<li>Home</li>"), std::string::npos);
    EXPECT_NE(page->body.find("<li>Cart</li>"), std::string::npos);
    EXPECT_EQ(page->body.find("<li>Shop</li>"), std::string::npos);
    // Looks for the bare word rather than a list item, so the title of the trashed page may not
    // show up anywhere on the page.
    EXPECT_EQ(page->body.find("Old"), std::string::npos);

    // Publishing again keeps the link; unpublishing closes the page but keeps the link.
    EXPECT_EQ(Get("/sync/publish", AnnToken, Project)["Key"], key);
    EXPECT_EQ(Get("/sync/unpublish", AnnToken, Project)["code"], 0);
    EXPECT_EQ(Page(first["ShareURL"])->status, 404);
    // Unpublishing leaves the key in the store, which is why publishing once more hands out the
    // same link.
    EXPECT_EQ(Column("share_key"), key);
    EXPECT_EQ(Get("/sync/publish", AnnToken, Project)["Key"], key);

    // A reset answers under "payload" with a new link; the old one leads nowhere.
    const Json reset = Post("/sync/resetshareinfo", AnnToken, { { "ID", Project } });
    ASSERT_EQ(reset["code"], 0);
    const std::string newKey = reset["payload"]["Key"];
    EXPECT_NE(newKey, key);
    EXPECT_EQ(reset["payload"]["URL"], FServer->baseUrl().toStdString() + "/demo/" + newKey);
    // The project is still published, so the 404 comes from the key having changed. The new link
    // opens at once, without another publish.
    EXPECT_EQ(Page(first["ShareURL"])->status, 404);
    EXPECT_EQ(Page(reset["payload"]["URL"])->status, 200);
    EXPECT_EQ(Get("/sync/publish", AnnToken, Project)["Key"], newKey);
}

TEST_F(PublishRoutesTest, PasswordsAndSettingsAreCheckedBeforeTheyAreKept)
{
    struct PasswordCase {
        const char* Password;
        bool Kept;
    };
    // Blanks are refused, and so is a length of 13, while 12 still passes. An empty password is
    // accepted and kept. The literal with byte escapes is split in two because c and d are hex
    // digits and would otherwise be read as part of the last escape.
    const PasswordCase passwords[] = { { "s3cret", true }, { "", true }, { "ab cd", false },
                                       { "ab\xE3\x80\x80" "cd", false }, { "1234567890123", false },
                                       { "123456789012", true } };
    for (const PasswordCase& c : passwords) {
        // Sets a known password before each row, so that a refused one can be seen to have left it
        // alone. Otherwise the check would depend on the row before.
        Post("/sync/setpassword", AnnToken, { { "ID", Project }, { "password", "before" } });
        const Json reply = Post("/sync/setpassword", AnnToken, { { "ID", Project }, { "password", c.Password } });
        EXPECT_EQ(reply["code"] == 0, c.Kept) << c.Password;
        EXPECT_EQ(Column("password"), c.Kept ? std::string(c.Password) : std::string("before")) << c.Password;
    }
    // The last row of the table was kept, so its password is the one publishing reports; a row
    // added after it changes this value.
    EXPECT_EQ(Get("/sync/publish", AnnToken, Project)["Password"], "123456789012");

    struct ConfigCase {
        const char* Config;
        bool Kept;
    };
    // Only a JSON object is taken: "[1,2]" is valid JSON and is refused all the same.
    const ConfigCase configs[] = { { "{\"showQRCode\":true,\"logo\":\"http://x/l.png\"}", true },
                                   { "not json", false }, { "[1,2]", false }, { "", false } };
    for (const ConfigCase& c : configs) {
        const std::string before = Column("config");
        const Json reply = Post("/sync/config", AnnToken, { { "ID", Project }, { "config", c.Config } });
        EXPECT_EQ(reply["code"] == 0, c.Kept) << c.Config;
        if (!c.Kept) {
            // Compared only for refused settings. The accepted ones are checked below through the
            // reply of a publish.
            EXPECT_EQ(Column("config"), before) << c.Config;
        }
    }
    const Json published = Get("/sync/publish", AnnToken, Project);
    // Settings are sent as text but come back as a JSON object, so single values can be read from
    // the reply.
    EXPECT_EQ(published["Config"]["showQRCode"], true);
    EXPECT_EQ(published["Config"]["logo"], "http://x/l.png");
}

TEST_F(PublishRoutesTest, IconsAreKeptAndServedAndReviewNotesGoToTheLog)
{
    const std::string png = testsupport::SolidPngBytes(Qt::blue).toStdString();
    const Json kept = Upload(AnnToken, png);
    ASSERT_EQ(kept["code"], 0) << kept.dump();
    auto served = Page(kept["URL"]);
    ASSERT_TRUE(served);
    // The image is served byte for byte as it was uploaded, not encoded anew.
    EXPECT_EQ(served->body, png);
    // Both go up under the same PNG name and type as the good icon, so the content decides.
    for (const std::string& bad : { std::string(), std::string("GIF89a not an icon") })
        EXPECT_NE(Upload(AnnToken, bad)["code"], 0) << bad;

    const Json sent = Post("/project/reviewnotify", AnnToken,
                           { { "id", Project }, { "content", "Please review." }, { "emails", "a@example.com,b@example.com" } });
    EXPECT_EQ(sent["code"], 0);
    const std::vector<std::string> log = Log();
    // Exactly one line: the uploads before it, kept or refused, write nothing to this log.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(Project), std::string::npos);
    EXPECT_NE(log[0].find("a@example.com,b@example.com"), std::string::npos);
    EXPECT_NE(log[0].find("Please review."), std::string::npos);
}

} // namespace
