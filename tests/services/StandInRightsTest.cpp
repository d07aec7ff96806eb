// Who may do what at the stand-in, probed over loopback as an outsider would: a team with
// an owner, the project's owner, a contributor, a guest contributor, a member outside the
// project and a member of another team. Keys and passwords of team projects reach only
// those who may open them; guests change nothing, also a project they still own; a member
// removed from the team loses the libraries shared with them and hands on their own;
// sessions end by age, sign-out, a new password and removal, and their rows go once
// expired; an upload commits only while its author may still edit; a library's picture is
// for those who may read the library; a share link asks for its password before it shows
// anything; kept files have names no one guesses and run no script in a browser; the data
// folder is the user's alone.
#include "AccountService.h"
#include "StandInServer.h"
#include "support/TeamIndex.h"
#include "support/TestSupport.h"
#include "support/ZipEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <atomic>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace standinrights {

using Json = nlohmann::json;
using testsupport::TeamMain;
using testsupport::TNode;

class StandInRightsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        FServer->accounts()->SetClock([this] { return FNow.load(); });
        ASSERT_GT(FServer->start(0), 0);
        TAccountService* a = FServer->accounts();
        Olga = a->AddUser("olga@example.com", "secret0", "Olga");
        Ann = a->AddUser("ann@example.com", "secret1", "Ann");
        Bob = a->AddUser("bob@example.com", "secret2", "Bob");
        Gus = a->AddUser("gus@example.com", "secret3", "Gus");
        Dan = a->AddUser("dan@example.com", "secret4", "Dan");
        Eve = a->AddUser("eve@example.com", "secret5", "Eve");
        a->Store().Transaction([&] {
            TStandInStore& s = a->Store();
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            Team = s.LastInsertId();
            s.Exec("INSERT INTO teams (name) VALUES ('Other')");
            const std::int64_t other = s.LastInsertId();
            const std::pair<std::int64_t, const char*> roles[] = { { Olga, "owner" }, { Ann, "member" }, { Bob, "member" },
                                                                    { Gus, "guest" }, { Dan, "member" } };
            for (const auto& [user, role] : roles)
                s.Exec("UPDATE users SET team_id = ?, team_role = ? WHERE id = ?", { Team, std::string(role), user });
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { other, Eve });
        });
        for (std::int64_t user : { Olga, Ann, Bob, Gus, Dan, Eve })
            Tokens[user] = a->NewSession(user);
    }
    void TearDown() override { FServer->stop(); }

    static Json Parse(const httplib::Result& res) { return res ? Json::parse(res->body, nullptr, false) : Json(); }
    httplib::Client Client() const { return httplib::Client("127.0.0.1", FServer->port()); }
    Json Post(const std::string& path, std::int64_t user, const httplib::Params& form)
    {
        return Parse(Client().Post("/v6" + path + "?Token=" + Tokens[user], form));
    }
    Json Get(const std::string& path, std::int64_t user, const std::string& query = {})
    {
        return Parse(Client().Get("/v6" + path + "?Token=" + Tokens[user] + (query.empty() ? "" : "&" + query)));
    }
    static int Code(const Json& reply) { return reply.is_object() ? reply.value("code", -1) : -1; }

    // Ann's team project of two pages, Bob and Gus its contributors; published with a
    // share password.
    std::string CreateProject()
    {
        const std::vector<TNode> nodes = { { "p1", 0 }, { "p2", 0 } };
        const testsupport::TZipEntries project = { { "Main.wfk", TeamMain(nodes, 0, "") }, { "WFX/p1.wfx", "one" },
                                                   { "WFX/p2.wfx", "two" } };
        const Json reply = Parse(Client().Post("/v6/coprojectsync/push?Token=" + Tokens[Ann],
                                               httplib::MultipartFormDataItems {
                                                   { "file", testsupport::ZipOf(project).toStdString(), "p.wft", "application/zip" } }));
        EXPECT_EQ(Code(reply), 0) << reply.dump();
        const std::string id = reply["payload"].value("projectID", std::string());
        FIndexURL = reply["payload"].value("indexURL", std::string());
        EXPECT_EQ(Code(Post("/coprojectsync/addcontributor", Ann, { { "id", id }, { "emails", "bob@example.com,gus@example.com" } })), 0);
        const Json published = Post("/coprojectsync/publish", Ann, { { "id", id } });
        EXPECT_EQ(Code(published), 0) << published.dump();
        FKey = published.value("Key", std::string());
        EXPECT_EQ(Code(Post("/coprojectsync/setpassword", Ann, { { "id", id }, { "password", "s3cret" } })), 0);
        return id;
    }
    std::vector<std::int64_t> Contributors(const std::string& id)
    {
        std::vector<std::int64_t> out;
        FServer->accounts()->Store().Transaction([&] {
            for (const auto& row : FServer->accounts()->Store().Query(
                     "SELECT user_id FROM contributors WHERE project_id = ? ORDER BY user_id", { id }))
                out.push_back(TStandInStore::Int(row[0]));
        });
        return out;
    }
    std::int64_t ProjectOwner(const std::string& id)
    {
        std::int64_t owner = 0;
        FServer->accounts()->Store().Transaction([&] {
            if (auto row = FServer->accounts()->Store().QueryOne("SELECT owner FROM projects WHERE id = ?", { id }))
                owner = TStandInStore::Int((*row)[0]);
        });
        return owner;
    }
    void SetRole(std::int64_t user, const std::string& role)
    {
        ASSERT_EQ(Code(Post("/team/setrole", Olga, { { "userID", std::to_string(user) }, { "role", role } })), 0);
    }

    // Every kind of token of a user: two account sessions, a design and a hand-off token.
    struct TTokens {
        std::string session, second, design, handoff;
    };
    // An editor's sign-in: a session, and the design and hand-off tokens taken under it (as
    // the editor names its session, by the hash of its token), or under the session `under`
    // when given ("" names none).
    TTokens SignIn(const std::string& email, const std::string& password, const std::string* under = nullptr)
    {
        TAccountService* a = FServer->accounts();
        TTokens t;
        std::int64_t user = 0;
        a->Store().Transaction([&] { user = TStandInStore::Int((*a->Store().QueryOne("SELECT id FROM users WHERE email = ?", { email }))[0]); });
        t.session = a->NewSession(user);
        t.second = a->NewSession(user);
        httplib::Client c = Client();
        httplib::Params form { { "email", email }, { "password", password } };
        if (const std::string& session = under ? *under : t.session; !session.empty())
            form.emplace("session", TAccountService::TokenHash(session));
        t.design = Parse(c.Post("/design/v1/user/signin", form))["payload"].value("token", std::string());
        t.handoff = Parse(c.Post("/vexo/api/user/signin", httplib::Headers { { "X-WIREFOLD-APP", "test" } }, form))["payload"]
                        .value("token", std::string());
        EXPECT_FALSE(t.design.empty());
        EXPECT_FALSE(t.handoff.empty());
        return t;
    }
    bool SignOut(const std::string& session)
    {
        return Code(Parse(Client().Post("/v6/user/logout?Token=" + session, httplib::Params {}))) == 0;
    }
    // "saps": which of session, second session, design token and hand-off token still open.
    std::string Open(const TTokens& t)
    {
        httplib::Client c = Client();
        std::string out;
        for (const std::string* token : { &t.session, &t.second })
            out += Code(Parse(c.Get("/v6/user/contacts?Token=" + *token))) == 0 ? "s" : "-";
        out += Code(Parse(c.Get("/design/v1/lib/libList", httplib::Headers { { "Authorization", "Bearer " + t.design } }))) == 0
            ? "d" : "-";
        auto page = c.Get("/vexo/teams/new?" + t.handoff);
        out += page && page->status == 200 ? "h" : "-";
        return out;
    }
    // Rows of a table of the store.
    std::int64_t Rows(const std::string& table)
    {
        std::int64_t n = 0;
        FServer->accounts()->Store().Transaction(
            [&] { n = TStandInStore::Int((*FServer->accounts()->Store().QueryOne("SELECT COUNT(*) FROM " + table))[0]); });
        return n;
    }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::atomic<std::int64_t> FNow { 1'800'000'000 };
    std::int64_t Team = 0, Olga = 0, Ann = 0, Bob = 0, Gus = 0, Dan = 0, Eve = 0;
    std::map<std::int64_t, std::string> Tokens;
    std::string FKey, FIndexURL;
};

} // namespace standinrights

using namespace standinrights;

TEST_F(StandInRightsTest, TheKeyAndPasswordOfATeamProjectReachOnlyThoseWhoMayOpenIt)
{
    const std::string id = CreateProject();
    ASSERT_FALSE(FKey.empty());
    const struct {
        const char* who;
        std::int64_t user;
        bool mayOpen;
    } cases[] = {
        { "the team's owner", Olga, true },   { "the project's owner", Ann, true }, { "a contributor", Bob, true },
        { "a guest contributor", Gus, true }, { "a member outside the project", Dan, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const Json list = Get("/coproject/list", c.user);
        ASSERT_EQ(Code(list), 0) << list.dump();
        ASSERT_EQ(list["payload"].size(), 1u);
        const Json& p = list["payload"][0];
        EXPECT_EQ(p["ID"], id) << "the project itself is listed to every member";
        EXPECT_EQ(p["Key"], c.mayOpen ? FKey : "");
        EXPECT_EQ(p["Password"], c.mayOpen ? "s3cret" : "");
        EXPECT_EQ(p["ShareURL"].get<std::string>().find(FKey) != std::string::npos, c.mayOpen);
        const Json fetched = Get("/coprojectsync/fetch", c.user, "Key=" + FKey);
        EXPECT_EQ(Code(fetched) == 0, c.mayOpen) << fetched.dump();
        EXPECT_EQ(fetched.contains("payload") && fetched["payload"].is_object() && fetched["payload"].contains("URL"), c.mayOpen);
    }
    EXPECT_NE(Code(Get("/coprojectsync/fetch", Eve, "Key=" + FKey)), 0) << "another team";
}

TEST_F(StandInRightsTest, GuestsChangeNothingAlsoOnAProjectTheyStillOwn)
{
    const std::string id = CreateProject();
    // The project's owner is made a guest: the project stays theirs, but only to read.
    SetRole(Ann, "guest");
    const std::vector<std::int64_t> contributors = Contributors(id);
    const struct {
        const char* what;
        const char* path;
        httplib::Params form;
    } refused[] = {
        { "add a contributor", "/coprojectsync/addcontributor", { { "id", id }, { "email", "dan@example.com" } } },
        { "remove a contributor", "/coprojectsync/removecontributor", { { "id", id }, { "email", "bob@example.com" } } },
        { "hand the project on", "/coprojectsync/updateowner", { { "id", id }, { "userID", std::to_string(Bob) } } },
        { "delete the project", "/coprojectsync/remove", { { "id", id } } },
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Code(Post(c.path, Ann, c.form)), 0);
    }
    EXPECT_EQ(Contributors(id), contributors);
    EXPECT_EQ(ProjectOwner(id), Ann);
    EXPECT_EQ(Code(Get("/coprojectsync/download", Ann, "ID=" + id)), 0) << "a guest still reads";

    // Nor is a project handed to a guest; to a member it is.
    EXPECT_NE(Code(Post("/coprojectsync/updateowner", Olga, { { "id", id }, { "userID", std::to_string(Gus) } })), 0);
    EXPECT_EQ(ProjectOwner(id), Ann);
    EXPECT_EQ(Code(Post("/coprojectsync/updateowner", Olga, { { "id", id }, { "userID", std::to_string(Bob) } })), 0);
    EXPECT_EQ(ProjectOwner(id), Bob);
}

TEST_F(StandInRightsTest, ARemovedMemberLosesTheTeamsLibrariesAndHandsOnTheirOwn)
{
    TStandInStore& s = FServer->accounts()->Store();
    // "ann-kit" is Ann's, shared with Bob in the team; "bob-kit" is Bob's, shared with Ann;
    // "eve-kit" is Eve's (another team), shared with Bob by address.
    s.Transaction([&] {
        for (const auto& [lib, owner] : std::vector<std::pair<std::string, std::int64_t>> { { "ann-kit", Ann }, { "bob-kit", Bob }, { "eve-kit", Eve } })
            s.Exec("INSERT INTO libs (lib_id, owner, name, version) VALUES (?, ?, ?, 1)", { lib, owner, lib });
        s.Exec("INSERT INTO lib_shares (lib_id, user_id) VALUES ('ann-kit', ?), ('bob-kit', ?), ('eve-kit', ?)", { Bob, Ann, Bob });
    });
    auto mayRead = [&](std::int64_t user, const std::string& lib) {
        return Code(Get("/lib/check", user, "id=" + lib + "&version=0")) == 0;
    };
    ASSERT_TRUE(mayRead(Bob, "ann-kit"));
    ASSERT_TRUE(mayRead(Bob, "bob-kit"));
    ASSERT_EQ(Code(Post("/team/removemember", Olga, { { "userID", std::to_string(Bob) } })), 0);
    Tokens[Bob] = FServer->accounts()->NewSession(Bob);   // signed in again, now outside the team

    const struct {
        const char* lib;
        std::int64_t user;
        bool reads;
    } cases[] = {
        { "ann-kit", Bob, false }, { "bob-kit", Bob, false }, { "eve-kit", Bob, true },
        { "ann-kit", Ann, true },  { "bob-kit", Ann, true },  { "bob-kit", Olga, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lib) + " for user " + std::to_string(c.user));
        EXPECT_EQ(mayRead(c.user, c.lib), c.reads);
    }
    std::int64_t owner = 0;
    s.Transaction([&] { owner = TStandInStore::Int((*s.QueryOne("SELECT owner FROM libs WHERE lib_id = 'bob-kit'"))[0]); });
    EXPECT_EQ(owner, Olga) << "the member who removed Bob owns his team library now";
}

TEST_F(StandInRightsTest, SessionsEndByAgeSignOutANewPasswordAndRemoval)
{
    TAccountService* a = FServer->accounts();
    const TTokens bob = SignIn("bob@example.com", "secret2");
    ASSERT_EQ(Open(bob), "ssdh");
    // Sign-out ends the session it names, no other, and the design and hand-off tokens
    // taken under it.
    EXPECT_TRUE(SignOut(bob.session));
    EXPECT_EQ(Open(bob), "-s--");

    // A new password set by the team's owner ends every token of the old one.
    const TTokens dan = SignIn("dan@example.com", "secret4");
    ASSERT_EQ(Code(Post("/team/updatemember", Olga, { { "userID", std::to_string(Dan) }, { "role", "3" }, { "name", "Dan" },
                                                      { "password", "changed4" } })),
              0);
    EXPECT_EQ(Open(dan), "----");
    EXPECT_EQ(Open(SignIn("dan@example.com", "changed4")), "ssdh");

    // So does removal from the team.
    const TTokens gus = SignIn("gus@example.com", "secret3");
    ASSERT_EQ(Code(Post("/team/removemember", Olga, { { "userID", std::to_string(Gus) } })), 0);
    EXPECT_EQ(Open(gus), "----");

    // And age: a day short of the lifetime they still open, past it none does.
    const TTokens ann = SignIn("ann@example.com", "secret1");
    FNow += TAccountService::KDefaultSessionSeconds - 24 * 3600;
    EXPECT_EQ(Open(ann), "ssdh");
    EXPECT_EQ(Code(Get("/sync/list", Ann)), 0);
    EXPECT_EQ(Code(Get("/coproject/list", Ann)), 0);
    FNow += 2 * 24 * 3600;
    EXPECT_EQ(Open(ann), "----");
    EXPECT_EQ(Code(Get("/sync/list", Ann)), TAccountService::KCodeNotSignedIn);
    EXPECT_EQ(Code(Get("/coproject/list", Ann)), TAccountService::KCodeNotSignedIn);
    EXPECT_NE(Code(Get("/coprojectsync/contributors", Ann, "id=x")), 0);
    // The lifetime is the service's setting.
    a->SetSessionLifetime(TAccountService::KDefaultSessionSeconds * 2);
    EXPECT_EQ(Open(ann), "ssdh");
}

// Two editors signed in with one account: one signs out, and the other's design and
// hand-off tokens go on. A token taken naming no session of its own user (none, or
// another user's) ends with no sign-out, only with its time, a new password or removal.
TEST_F(StandInRightsTest, SigningOutEndsTheServiceTokensOfThatSessionAlone)
{
    const TTokens first = SignIn("bob@example.com", "secret2");
    const TTokens second = SignIn("bob@example.com", "secret2");
    const std::string none;
    const TTokens unnamed = SignIn("bob@example.com", "secret2", &none);
    const TTokens underAnns = SignIn("bob@example.com", "secret2", &Tokens[Ann]);
    ASSERT_TRUE(SignOut(first.session));
    ASSERT_TRUE(SignOut(Tokens[Ann]));
    const struct {
        const char* editor;
        const TTokens& tokens;
        const char* open;
    } cases[] = {
        { "the editor that signed out", first, "-s--" },
        { "the other editor", second, "ssdh" },
        { "tokens that named no session", unnamed, "ssdh" },
        { "tokens that named another user's session", underAnns, "ssdh" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        EXPECT_EQ(Open(c.tokens), c.open);
    }
    // The other editor's own sign-out ends its tokens in turn.
    ASSERT_TRUE(SignOut(second.session));
    EXPECT_EQ(Open(second), "-s--");
    // A new password ends every token of the account, tied to a session or not.
    ASSERT_EQ(Code(Post("/team/updatemember", Olga, { { "userID", std::to_string(Bob) }, { "role", "3" }, { "name", "Bob" },
                                                      { "password", "changed2" } })),
              0);
    for (const TTokens* t : { &unnamed, &underAnns })
        EXPECT_EQ(Open(*t), "----");
}

// A data folder whose design and hand-off tokens were kept before they named a session:
// served again, those tokens still open, and new ones end with their session.
TEST(StandInTokenSessions, TokensKeptBeforeTheyNamedASessionStillOpen)
{
    testsupport::TempFolder data;
    const std::string oldDesign = "old-design-token", oldHandOff = "old-hand-off-token";
    std::int64_t bob = 0;
    {
        TAccountService accounts(data.path() + QStringLiteral("/standin.db"));
        accounts.SetPasswordRounds(1000);
        bob = accounts.AddUser("bob@example.com", "secret2", "Bob");
        TStandInStore& s = accounts.Store();
        s.Transaction([&] {
            s.Exec("CREATE TABLE design_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, created INTEGER NOT NULL)");
            s.Exec("CREATE TABLE vexo_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, add_time INTEGER NOT NULL)");
            s.Exec("INSERT INTO design_tokens VALUES (?, ?, ?)", { TAccountService::TokenHash(oldDesign), bob, accounts.Now() });
            s.Exec("INSERT INTO vexo_tokens VALUES (?, ?, ?)", { TAccountService::TokenHash(oldHandOff), bob, accounts.Now() * 1000 });
        });
    }
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.accounts()->SetPasswordRounds(1000);
    ASSERT_GT(server.start(0), 0);
    httplib::Client c("127.0.0.1", server.port());
    const auto opens = [&](const std::string& design, const std::string& handoff) {
        const auto lib = c.Get("/design/v1/lib/libList", httplib::Headers { { "Authorization", "Bearer " + design } });
        const auto page = c.Get("/vexo/teams/new?" + handoff);
        const bool designOpens = lib && Json::parse(lib->body, nullptr, false).value("code", -1) == 0;
        return std::string(designOpens ? "d" : "-") + (page && page->status == 200 ? "h" : "-");
    };
    const std::string session = server.accounts()->NewSession(bob);
    const httplib::Params form { { "email", "bob@example.com" }, { "password", "secret2" },
                                 { "session", TAccountService::TokenHash(session) } };
    const auto design = c.Post("/design/v1/user/signin", form);
    const auto handoff = c.Post("/vexo/api/user/signin", httplib::Headers { { "X-WIREFOLD-APP", "test" } }, form);
    ASSERT_TRUE(design && handoff);
    const std::string newDesign = Json::parse(design->body, nullptr, false)["payload"].value("token", std::string());
    const std::string newHandOff = Json::parse(handoff->body, nullptr, false)["payload"].value("token", std::string());
    EXPECT_EQ(opens(oldDesign, oldHandOff), "dh");
    EXPECT_EQ(opens(newDesign, newHandOff), "dh");
    const auto out = c.Post("/v6/user/logout?Token=" + session, httplib::Params {});
    ASSERT_TRUE(out);
    EXPECT_EQ(opens(newDesign, newHandOff), "--");
    EXPECT_EQ(opens(oldDesign, oldHandOff), "dh") << "a token that named no session ended at a sign-out";
    server.stop();
}

TEST_F(StandInRightsTest, AShareLinkAsksForItsPasswordBeforeItShowsAnything)
{
    CreateProject();
    httplib::Client c = Client();
    const struct {
        const char* what;
        bool post;
        const char* password;
        int status;
        bool shown;
    } cases[] = {
        { "opened", false, nullptr, 200, false },
        { "a wrong password", true, "guess", 403, false },
        { "no password", true, "", 403, false },
        { "the password in the query", false, "s3cret", 200, false },
        { "the right password", true, "s3cret", 200, true },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        httplib::Result res = k.post ? c.Post("/demo/" + FKey, httplib::Params { { "password", k.password } })
                                     : c.Get("/demo/" + FKey + (k.password ? std::string("?password=") + k.password : ""));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, k.status);
        EXPECT_EQ(res->body.find("Team") != std::string::npos, k.shown) << res->body;
        EXPECT_EQ(res->body.find("title p1") != std::string::npos, k.shown) << res->body;
        EXPECT_EQ(res->body.find("name=\"password\"") != std::string::npos, !k.shown) << res->body;
    }
    // Without a password the link shows the project at once.
    ASSERT_EQ(Code(Post("/coprojectsync/setpassword", Ann, { { "id", Get("/coproject/list", Ann)["payload"][0]["ID"] }, { "password", "" } })), 0);
    auto open = c.Get("/demo/" + FKey);
    ASSERT_TRUE(open);
    EXPECT_NE(open->body.find("title p2"), std::string::npos);
}

// Wrong share passwords are limited: five from one browser on a link, twenty on one link
// from anyone, within a quarter of an hour. Every local client has the loopback address: a
// browser is told apart by the cookie the link's page gave it, so one browser's wrong tries
// lock out neither another browser nor its own tries of another link; browsers without the
// cookie share one count per link; a forwarded address changes nothing; after the window
// tries are taken again.
TEST_F(StandInRightsTest, AShareLinkTakesOnlySoManyWrongPasswords)
{
    CreateProject();
    const std::string first = FKey;
    CreateProject();
    const std::string second = FKey;
    ASSERT_NE(first, second);
    httplib::Client c = Client();
    // A browser: the cookie the link's page gives it.
    const auto browser = [&](const std::string& key) {
        const httplib::Result page = c.Get("/demo/" + key);
        const std::string cookie = page ? page->get_header_value("Set-Cookie") : std::string();
        EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
        return cookie.substr(0, cookie.find(';'));
    };
    const std::string a = browser(first), b = browser(first), d = browser(first), e = browser(first), f = browser(first);
    ASSERT_FALSE(a.empty());
    ASSERT_NE(a, b);
    const char* const KLocked = "Too many wrong passwords";
    const struct {
        const char* what;
        std::string cookie;
        std::string key;
        const char* password;
        int times;
        int status;
        const char* shows;   // a part of each answer's page
        httplib::Headers more = {};
    } steps[] = {
        { "five wrong tries of one browser", a, first, "guess", 5, 403, "not right" },
        { "that browser, even with the right password", a, first, "s3cret", 1, 429, KLocked },
        { "that browser, claiming another address", a, first, "s3cret", 1, 429, KLocked, { { "X-Forwarded-For", "10.1.2.3" } } },
        { "that browser on another link", a, second, "s3cret", 1, 200, "title p1" },
        { "another browser", b, first, "s3cret", 1, 200, "title p1" },
        { "five wrong tries without the cookie", "", second, "guess", 5, 403, "not right" },
        { "again without the cookie", "", second, "s3cret", 1, 429, KLocked },
        { "a browser with its cookie on that link", b, second, "s3cret", 1, 200, "title p1" },
        { "fifteen more wrong tries of three browsers", b, first, "guess", 5, 403, "not right" },
        { "", d, first, "guess", 5, 403, "not right" },
        { "", e, first, "guess", 5, 403, "not right" },
        { "a browser that never tried, on a link tried twenty times", f, first, "s3cret", 1, 429, KLocked },
    };
    const auto tryWith = [&](const std::string& cookie, const std::string& key, const char* password, httplib::Headers headers) {
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        const httplib::Result res = c.Post("/demo/" + key, headers, httplib::Params { { "password", password } });
        return std::make_pair(res ? res->status : 0, res ? res->body : std::string());
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.what) + " " + step.cookie);
        for (int i = 0; i < step.times; ++i) {
            const auto [status, body] = tryWith(step.cookie, step.key, step.password, step.more);
            EXPECT_EQ(status, step.status) << i;
            EXPECT_NE(body.find(step.shows), std::string::npos) << body;
        }
        EXPECT_EQ(Code(Get("/sync/list", Bob)), 0) << "another user's request";
    }
    FNow += 15 * 60;
    const auto [status, body] = tryWith(a, first, "s3cret", {});
    EXPECT_EQ(status, 200) << "the window has passed";
    EXPECT_NE(body.find("title p1"), std::string::npos) << body;
}

// A link tried twenty times stays locked for its window however many links of his own a
// caller floods the count with: they take one another's places, never the locked link's.
TEST_F(StandInRightsTest, AFloodOfOtherLinksDoesNotUnlockALinkTriedTooOften)
{
    CreateProject();
    const std::string target = FKey;
    httplib::Client c = Client();
    const auto browser = [&] {
        const httplib::Result page = c.Get("/demo/" + target);
        const std::string cookie = page ? page->get_header_value("Set-Cookie") : std::string();
        return cookie.substr(0, cookie.find(';'));
    };
    const auto tryWith = [&](const std::string& cookie, const std::string& key, const char* password) {
        httplib::Headers headers;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        const httplib::Result res = c.Post("/demo/" + key, headers, httplib::Params { { "password", password } });
        return res ? res->status : 0;
    };
    // Twenty wrong tries, five from each of four browsers.
    for (int b = 0; b < 4; ++b) {
        const std::string cookie = browser();
        ASSERT_FALSE(cookie.empty());
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(tryWith(cookie, target, "guess"), 403) << b << " " << i;
    }
    ASSERT_EQ(tryWith(browser(), target, "s3cret"), 429);

    // Eve's own published links, each with a password, more than the count holds links;
    // one wrong try of each.
    constexpr int KFlood = 1500;
    TStandInStore& s = FServer->accounts()->Store();
    s.Transaction([&] {
        for (int i = 0; i < KFlood; ++i)
            s.Exec("INSERT INTO cloud_projects (id, owner, local_id, title, published, share_key, password)"
                   " VALUES (?, ?, ?, 'flood', 1, ?, 'x')",
                   { "flood" + std::to_string(i), Eve, "local" + std::to_string(i), "floodkey" + std::to_string(i) });
    });
    for (int i = 0; i < KFlood; ++i)
        ASSERT_EQ(tryWith("", "floodkey" + std::to_string(i), "guess"), 403) << "a flood link is counted as any other: " << i;

    EXPECT_EQ(tryWith(browser(), target, "s3cret"), 429) << "the flood made room by forgetting the locked link";
    FNow += 15 * 60;
    EXPECT_EQ(tryWith(browser(), target, "s3cret"), 200) << "the window has passed";
}

TEST_F(StandInRightsTest, OnlyAManagerOrTheProjectsOwnerNamesAMember)
{
    CreateProject();
    const struct {
        const char* who;
        std::int64_t caller;
        const char* member;
        bool named;
    } cases[] = {
        { "the team's owner names anyone", Olga, "dan@example.com", true },
        { "an administrator names anyone", Dan, "bob@example.com", true },
        { "the project's owner names a contributor", Ann, "bob@example.com", true },
        { "anyone names themselves", Bob, "bob@example.com", true },
        { "the project's owner names no other member", Ann, "olga@example.com", false },
        { "a contributor names no one else", Bob, "ann@example.com", false },
        { "a guest names no one", Gus, "bob@example.com", false },
        { "a guest not even themselves", Gus, "gus@example.com", false },
        { "another team's owner", Eve, "bob@example.com", false },
    };
    ASSERT_EQ(Code(Post("/team/setadmin", Olga, { { "userID", std::to_string(Dan) } })), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const std::string name = std::string("Name by ") + std::to_string(c.caller);
        EXPECT_EQ(Code(Post("/user/updatecontractname", c.caller, { { "email", c.member }, { "name", name } })) == 0, c.named);
        std::string stored;
        FServer->accounts()->Store().Transaction([&] {
            stored = TStandInStore::Text((*FServer->accounts()->Store().QueryOne("SELECT contract_name FROM users WHERE email = ?",
                                                                                 { std::string(c.member) }))[0]);
        });
        EXPECT_EQ(stored == name, c.named);
    }
}

TEST_F(StandInRightsTest, KeptFilesHaveUnguessableNamesAndRunNoScriptInABrowser)
{
    CreateProject();
    // A team revision's index, and a picture of the design service's seeded library (an SVG).
    const std::string index = FIndexURL.substr(FServer->baseUrl().size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("name=[^&]*-[0-9a-f]{32}\\.zip$")).match(QString::fromStdString(index)).hasMatch())
        << index;
    httplib::Client c = Client();
    const std::string design =
        Parse(c.Post("/design/v1/user/signin", httplib::Params { { "email", "ann@example.com" }, { "password", "secret1" } }))["payload"]
            .value("token", std::string());
    const httplib::Headers bearer { { "Authorization", "Bearer " + design } };
    const Json libs = Parse(c.Get("/design/v1/lib/libList", bearer));
    ASSERT_EQ(Code(libs), 0);
    const Json lib = Parse(c.Get("/design/v1/lib/" + libs["payload"][0]["_id"].get<std::string>(), bearer));
    const std::string svg = lib["payload"]["icon"][0]["items"][0]["URL"].get<std::string>().substr(FServer->baseUrl().size());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("name=d[0-9a-f]{32}\\.svg$")).match(QString::fromStdString(svg)).hasMatch()) << svg;

    // A template upload and a transfer upload: the names their replies give.
    const QByteArray templ = testsupport::ZipOf({ { "data.wf", "project" } });
    const Json uploaded = Parse(c.Post("/v6/template/upload?Token=" + Tokens[Ann],
                                       httplib::MultipartFormDataItems { { "file", templ.toStdString(), "t.zip", "application/zip" } }));
    ASSERT_EQ(Code(uploaded), 0) << uploaded.dump();
    const std::string stored = uploaded["payload"].value("name", std::string());
    const Json transferred = Parse(c.Post("/v6/transfer/upload", httplib::MultipartFormDataItems { { "file", "bytes", "a.txt", "text/plain" } }));
    const std::string transfer = transferred["payload"]["files"][0].value("name", std::string());
    const struct {
        std::string name;
        const char* pattern;
        std::string path;   // where it is served
        std::string guessed;   // a name a counter would have given
    } named[] = {
        { stored, "^template-[0-9a-f]{32}$", "/files/templates?name=" + stored + ".zip", "/files/templates?name=template-1.zip" },
        { transfer, "^[0-9a-f]{32}-a\\.txt$", "/transfer/file?name=" + transfer, "/transfer/file?name=1-a.txt" },
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.name);
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(n.pattern)).match(QString::fromStdString(n.name)).hasMatch());
        const auto served = c.Get(n.path);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->status, 200);
        const auto guessed = c.Get(n.guessed);
        ASSERT_TRUE(guessed);
        EXPECT_EQ(guessed->status, 404);
    }

    for (const std::string& path : { index, svg }) {
        SCOPED_TRACE(path);
        auto res = c.Get(path);
        ASSERT_TRUE(res && res->status == 200);
        EXPECT_EQ(res->get_header_value("Content-Security-Policy"), "sandbox");
        EXPECT_EQ(res->get_header_value("X-Content-Type-Options"), "nosniff");
    }
    EXPECT_EQ(c.Get(svg)->get_header_value("Content-Type"), "image/svg+xml");
}

// Rows of sessions, design and hand-off tokens and verification codes go once expired:
// from time to time as new ones come, and at the start; those still in force stay.
TEST_F(StandInRightsTest, ExpiredSessionsTokensAndCodesAreDeleted)
{
    TAccountService* a = FServer->accounts();
    const auto sendCode = [&](const std::string& phone) {
        return Code(Parse(Client().Post("/v6/user/sendcode", httplib::Params { { "phone", phone } })));
    };
    const TTokens bob = SignIn("bob@example.com", "secret2");
    ASSERT_EQ(sendCode("13800000001"), 0);
    const std::int64_t sessions = Rows("sessions");
    ASSERT_GE(sessions, 8);
    // A code goes after its lifetime; sessions and tokens stay within theirs.
    FNow += std::max(TAccountService::KSweepSeconds, TAccountService::KCodeLifetimeSeconds);
    a->NewSession(Ann);
    EXPECT_EQ(Rows("sessions"), sessions + 1);
    EXPECT_EQ(Rows("design_tokens"), 1);
    EXPECT_EQ(Rows("vexo_tokens"), 1);
    EXPECT_EQ(Rows("codes"), 0);
    ASSERT_EQ(sendCode("13800000002"), 0);
    EXPECT_EQ(Rows("codes"), 1);
    // Past the session lifetime, everything from before goes.
    FNow += TAccountService::KDefaultSessionSeconds;
    const std::string fresh = a->NewSession(Ann);
    EXPECT_EQ(Rows("sessions"), 1);
    EXPECT_EQ(Rows("codes"), 0);
    EXPECT_EQ(Rows("design_tokens"), 0);
    EXPECT_EQ(Rows("vexo_tokens"), 0);
    EXPECT_EQ(a->UserOfToken(fresh), Ann);
    EXPECT_EQ(Open(bob), "----");

    // Rows that expired while no one served the records go when it starts.
    a->Store().Transaction([&] {
        a->Store().Exec("INSERT INTO sessions (token_hash, user_id, created) VALUES ('old', ?, 1000)", { Bob });
        a->Store().Exec("INSERT INTO codes (phone, code, created) VALUES ('13800000003', '123456', 1000)");
    });
    FServer->stop();
    FServer = std::make_unique<StandInServer>(FData.path());
    AddStandardRoutes(*FServer);
    ASSERT_GT(FServer->start(0), 0);
    EXPECT_EQ(Rows("sessions"), 1) << "the session still in force stays";
    EXPECT_EQ(Rows("codes"), 0);
}

// A merge or a first upload is worked out outside the store's lock; the author made a guest
// or removed meanwhile commits nothing: no revision, no project, no kept file.
TEST_F(StandInRightsTest, AnUploadCommitsOnlyWhileItsAuthorMayStillEdit)
{
    const std::string id = CreateProject();
    // Set by the stand-in's handler thread, read and changed by the test's.
    testsupport::SharedValue<std::string> hooked;
    testsupport::SharedValue<std::function<void()>> change;
    FServer->setBeforeCommit([&](const std::string& path) {
        hooked.Set(path);
        if (const std::function<void()> meanwhile = change.Get())
            meanwhile();
    });
    // A member of the team and contributor of the project, signed in.
    int members = 0;
    const auto newMember = [&] {
        const std::string email = "m" + std::to_string(++members) + "@example.com";
        const std::int64_t user = FServer->accounts()->AddUser(email, "secret9", "M");
        FServer->accounts()->Store().Transaction([&] {
            FServer->accounts()->Store().Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", { Team, user });
        });
        Tokens[user] = FServer->accounts()->NewSession(user);
        EXPECT_EQ(Code(Post("/coprojectsync/addcontributor", Ann, { { "id", id }, { "emails", email } })), 0);
        return user;
    };
    const auto merge = [&](std::int64_t user) {
        const std::vector<TNode> index = { { "p1", 1, true }, { "p2", 1 } };
        const testsupport::TZipEntries patch = { { "Main.wfk", TeamMain(index, 1, id) }, { "WFX/p1.wfx", "one, changed" } };
        const Json diff = { { "page", { { "remote", { { "update", { "p1" } } } } } } };
        return Parse(Client().Post("/v6/coprojectsync/merge?Token=" + Tokens[user],
                                   httplib::MultipartFormDataItems {
                                       { "id", id, "", "" }, { "baseVersion", "1", "", "" }, { "message", "m", "", "" },
                                       { "diff", diff.dump(), "diff.json", "application/json" },
                                       { "file", testsupport::ZipOf(patch).toStdString(), "patch.zip", "application/zip" } }));
    };
    const auto push = [&](std::int64_t user) {
        const testsupport::TZipEntries project = { { "Main.wfk", TeamMain({ { "p1", 0 } }, 0, "") }, { "WFX/p1.wfx", "one" } };
        return Parse(Client().Post("/v6/coprojectsync/push?Token=" + Tokens[user],
                                   httplib::MultipartFormDataItems {
                                       { "file", testsupport::ZipOf(project).toStdString(), "p.wft", "application/zip" } }));
    };
    const auto keptFiles = [&] { return QDir(FData.path() + QStringLiteral("/team")).entryList(QDir::Files).size(); };
    const auto makeGuest = [&](std::int64_t user) { SetRole(user, "guest"); };
    const auto remove = [&](std::int64_t user) {
        EXPECT_EQ(Code(Post("/team/removemember", Olga, { { "userID", std::to_string(user) } })), 0);
    };
    const struct {
        const char* what;
        bool first;
        std::function<void(std::int64_t)> meanwhile;
        int code;
    } cases[] = {
        { "a merge by a member made a guest", false, makeGuest, 1 },
        { "a merge by a member removed", false, remove, TAccountService::KCodeNotSignedIn },
        { "a first upload by a member made a guest", true, makeGuest, 1 },
        { "a first upload by a member removed", true, remove, TAccountService::KCodeNotSignedIn },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t member = newMember();
        const std::int64_t projects = Rows("projects"), revisions = Rows("team_revisions");
        const qsizetype files = keptFiles();
        hooked.Set({});
        change.Set([&] { c.meanwhile(member); });
        const Json reply = c.first ? push(member) : merge(member);
        change.Set(nullptr);
        EXPECT_EQ(hooked.Get(), c.first ? "/coprojectsync/push" : "/coprojectsync/merge") << "the change came between start and commit";
        EXPECT_EQ(Code(reply), c.code) << reply.dump();
        EXPECT_EQ(Rows("projects"), projects);
        EXPECT_EQ(Rows("team_revisions"), revisions);
        EXPECT_EQ(keptFiles(), files);
    }
    // Without a change meanwhile, both commit.
    const std::int64_t member = newMember();
    EXPECT_EQ(Code(merge(member)), 0);
    EXPECT_EQ(Code(push(member)), 0);
    EXPECT_EQ(Rows("team_revisions"), 3);
}

// A library's picture is shown to those who may read the library (its owner, those it is
// shared with, anyone signed in for a public one), never without a session.
TEST_F(StandInRightsTest, ALibrarysPictureIsForThoseWhoMayReadIt)
{
    TStandInStore& s = FServer->accounts()->Store();
    s.Transaction([&] {
        s.Exec("INSERT INTO libs (lib_id, owner, name, version) VALUES ('ann-kit', ?, 'Kit', 1)", { Ann });
        s.Exec("INSERT INTO libs (lib_id, owner, name, version, is_public) VALUES ('eve-kit', ?, 'Public', 1, 1)", { Eve });
        s.Exec("INSERT INTO lib_shares (lib_id, user_id) VALUES ('ann-kit', ?)", { Bob });
    });
    for (const char* lib : { "ann-kit", "eve-kit" }) {
        ASSERT_TRUE(QDir().mkpath(FData.path() + QStringLiteral("/libs/") + QLatin1String(lib)));
        FData.write(QStringLiteral("libs/%1/thumb.png").arg(QLatin1String(lib)), QByteArray("picture of ") + lib);
    }
    const struct {
        const char* lib;
        std::int64_t user;   // 0: no session
        bool shown;
    } cases[] = {
        { "ann-kit", Ann, true },  { "ann-kit", Bob, true },  { "ann-kit", Dan, false },
        { "ann-kit", 0, false },   { "eve-kit", Dan, true },  { "eve-kit", 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lib) + " for user " + std::to_string(c.user));
        const auto res = Client().Get(std::string("/lib/thumb?id=") + c.lib + (c.user ? "&Token=" + Tokens[c.user] : std::string()));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status == 200 && res->body == std::string("picture of ") + c.lib, c.shown) << res->body;
        if (!c.shown) {
            EXPECT_NE(Code(Parse(res)), 0) << res->body;
        }
    }
}

// The real stand-in, as scripts/run.sh starts it: what it finds in its data folder and
// what it writes there is closed to other users.
TEST(StandInDataFolder, IsTheUsersAlone)
{
    const QString bin = qEnvironmentVariable("WIREFOLD_SERVICES_BIN");
    if (bin.isEmpty() || !QFileInfo(bin).isExecutable())
        GTEST_SKIP() << "WIREFOLD_SERVICES_BIN names no stand-in binary";
    testsupport::TempFolder root;
    const QString data = root.file(QStringLiteral("standin"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/cloud")));
    const QString old = root.write(QStringLiteral("standin/cloud/old.zip"), "old");
    for (const QString& path : { data, data + QStringLiteral("/cloud") })
        ::chmod(QFile::encodeName(path).constData(), 0755);
    ::chmod(QFile::encodeName(old).constData(), 0644);

    QProcess standin;
    standin.start(bin, { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data });
    ASSERT_TRUE(standin.waitForStarted(20000));
    QByteArray out;
    ASSERT_TRUE(testsupport::waitUntil([&] {
        standin.waitForReadyRead(100);
        out += standin.readAllStandardOutput();
        return out.contains("listening on");
    }, 20000)) << out.toStdString();
    const int port = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(QString::fromLatin1(out)).captured(1).toInt();
    // A file written after the start (a transfer upload needs no session).
    httplib::Client c("127.0.0.1", port);
    auto res = c.Post("/transfer/upload", httplib::MultipartFormDataItems { { "file", "bytes", "a.bin", "application/octet-stream" } });
    ASSERT_TRUE(res && res->status == 200);
    standin.terminate();
    ASSERT_TRUE(standin.waitForFinished(20000));

    QStringList open;
    int files = 0;
    QDirIterator it(data, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    auto check = [&](const QString& path, bool dir) {
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
        if ((st.st_mode & 0777) != (dir ? 0700u : 0600u))
            open << path + QStringLiteral(" %1").arg(st.st_mode & 0777, 0, 8);
    };
    check(data, true);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        check(info.filePath(), info.isDir());
        files += info.isFile() ? 1 : 0;
    }
    EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
    EXPECT_GE(files, 3) << "the old file, the database and the upload";
}
