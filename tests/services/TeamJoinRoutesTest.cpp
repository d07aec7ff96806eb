// The team invitation link over loopback: the link a manager copies opens a page at the
// stand-in, and an account that signs in there joins the team with the role the link was
// made for, whatever the address or the form adds. Accounts bound to another team with
// members or projects stay where they are; one alone in an empty team of its own moves.
// A manager makes the link anew, which ends the old one; a link ends by age; an account
// removed from the team comes back only through a link made after its removal. The page
// works in a real browser.
#include "AccountService.h"
#include "TeamJoinRoutes.h"
#include "StandInServer.h"
#include "support/TestSupport.h"
#include "support/WebBrowser.h"

#include <gtest/gtest.h>
#include <atomic>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using Json = nlohmann::json;

class TeamJoinRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartServer();
        TAccountService* a = FServer->accounts();
        Ann = a->AddUser("ann@example.com", "secret1", "Ann");
        Bob = a->AddUser("bob@example.com", "secret2", "Bob");
        Carl = a->AddUser("carl@example.com", "secret3", "Carl");
        Dora = a->AddUser("dora@example.com", "secret4", "Dora");
        a->Store().Transaction([&] {
            TStandInStore& s = a->Store();
            // The team's name is shown on the page: markup in it stays text.
            s.Exec("INSERT INTO teams (name) VALUES ('Acme <b>&</b>')");
            Team = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { Team, Ann });
            // Carl registered with a company name of his own and is alone in it.
            s.Exec("INSERT INTO teams (name) VALUES ('Carl Co')");
            CarlTeam = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { CarlTeam, Carl });
            s.Exec("INSERT INTO groups (team_id, name) VALUES (?, 'Solo')", { CarlTeam });
            // Dora's team has a project.
            s.Exec("INSERT INTO teams (name) VALUES ('Dora Co')");
            DoraTeam = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { DoraTeam, Dora });
            s.Exec("INSERT INTO projects (id, team_id, owner) VALUES ('D1', ?, ?)", { DoraTeam, Dora });
        });
        AnnToken = a->NewSession(Ann);
    }
    void TearDown() override { FServer->stop(); }

    // A stand-in on the data folder, on the test's clock from the first (what it finds in
    // its database is brought up to date by that clock).
    void StartServer()
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        auto accounts = std::make_shared<TAccountService>(FData.path() + QStringLiteral("/standin.db"));
        accounts->SetClock([this] { return FNow.load(); });
        accounts->SetPasswordRounds(1000);
        FServer->setAccounts(accounts);
        AddStandardRoutes(*FServer);
        ASSERT_GT(FServer->start(0), 0);
    }
    // A reply's envelope (null when none came).
    static Json Envelope(const httplib::Result& ARes) { return ARes ? Json::parse(ARes->body, nullptr, false) : Json(); }
    // A manager's call: the link made anew.
    Json ResetLink(const std::string& AToken)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        return Envelope(client.Post("/v6/team/resetinvitationlink?Token=" + AToken, httplib::Params {}));
    }
    std::string Removed(std::int64_t AUser)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        const Json reply = Envelope(client.Post("/v6/team/removemember?Token=" + AnnToken,
                                                httplib::Params { { "userID", std::to_string(AUser) } }));
        return reply.is_object() ? reply.dump() : std::string("no reply");
    }
    int PageStatus(const std::string& ATarget)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(ATarget);
        return res ? res->status : 0;
    }
    // A join with the account's right password.
    int JoinStatus(const std::string& ACode, const char* AEmail, const char* APassword)
    {
        auto res = Join({ { "code", ACode }, { "email", AEmail }, { "password", APassword } });
        return res ? res->status : 0;
    }
    // Places an account in the team with a role, as a manager would have.
    void PutInTeam(std::int64_t AUser, const std::string& ARole)
    {
        FServer->accounts()->Store().Transaction([&] {
            FServer->accounts()->Store().Exec("UPDATE users SET team_id = ?, team_role = ? WHERE id = ?", { Team, ARole, AUser });
        });
    }

    // The invitation link as the team management dialog gets it.
    std::string Link()
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get("/v6/team/invitationlink?Token=" + AnnToken);
        return res ? Json::parse(res->body).value("payload", std::string()) : std::string();
    }
    // The link's path and query, as a browser asks for them.
    std::string Target(const std::string& ALink) const
    {
        const std::string base = FServer->baseUrl().toStdString();
        return ALink.rfind(base, 0) == 0 ? ALink.substr(base.size()) : std::string();
    }
    static std::string CodeOf(const std::string& ALink) { return ALink.substr(ALink.find("code=") + 5); }
    httplib::Result Join(const httplib::Params& AForm)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        return client.Post("/team/join", AForm);
    }
    // (team, role) of an account on the stand-in.
    std::pair<std::int64_t, std::string> Membership(std::int64_t AUser)
    {
        std::pair<std::int64_t, std::string> out;
        FServer->accounts()->Store().Transaction([&] {
            auto row = FServer->accounts()->Store().QueryOne("SELECT team_id, team_role FROM users WHERE id = ?", { AUser });
            out = { TStandInStore::Int((*row)[0]), TStandInStore::Text((*row)[1]) };
        });
        return out;
    }
    bool TeamExists(std::int64_t ATeam)
    {
        bool found = false;
        FServer->accounts()->Store().Transaction(
            [&] { found = FServer->accounts()->Store().QueryOne("SELECT 1 FROM teams WHERE id = ?", { ATeam }).has_value(); });
        return found;
    }

    testsupport::TempFolder FData;
    std::atomic<std::int64_t> FNow { 1'800'000'000 };
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0, Bob = 0, Carl = 0, Dora = 0, Team = 0, CarlTeam = 0, DoraTeam = 0;
    std::string AnnToken;
};

TEST_F(TeamJoinRoutesTest, TheLinksPageAsksToSignInAndNamesTheTeamAndRole)
{
    const std::string link = Link();
    ASSERT_FALSE(Target(link).empty()) << link;
    EXPECT_EQ(Link(), link) << "the team keeps one link for members";
    httplib::Client client("127.0.0.1", FServer->port());
    auto page = client.Get(Target(link));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("Acme &lt;b&gt;&amp;&lt;/b&gt;"), std::string::npos) << page->body;
    EXPECT_EQ(page->body.find("<b>&</b>"), std::string::npos);
    EXPECT_NE(page->body.find("as Member"), std::string::npos);
    EXPECT_NE(page->body.find("name=\"password\""), std::string::npos);

    // A code the stand-in never gave, or none (a team without a link yet), opens nothing.
    for (const std::string& target : { std::string("/team/join?code=0123456789abcdef01234567"), std::string("/team/join?code="),
                                       std::string("/team/join") }) {
        auto none = client.Get(target);
        ASSERT_TRUE(none) << target;
        EXPECT_EQ(none->status, 404) << target;
    }
}

TEST_F(TeamJoinRoutesTest, AnAccountThatSignsInJoinsWithTheLinksRole)
{
    const std::string code = CodeOf(Link());
    struct Case {
        const char* what;
        httplib::Params form;
        int status;
        std::pair<std::int64_t, std::string> bob;   // Bob's membership afterwards
    } cases[] = {
        { "a wrong password", { { "code", code }, { "email", "bob@example.com" }, { "password", "wrong" } }, 403, { 0, "owner" } },
        { "another code", { { "code", "0123456789abcdef01234567" }, { "email", "bob@example.com" }, { "password", "secret2" } }, 404,
          { 0, "owner" } },
        // A role the form adds is not the link's: the link was made for members.
        { "the right password", { { "code", code }, { "email", "bob@example.com" }, { "password", "secret2" }, { "role", "owner" } },
          200, { Team, "member" } },
        { "again, once a member", { { "code", code }, { "email", "bob@example.com" }, { "password", "secret2" } }, 200, { Team, "member" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto res = Join(c.form);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << res->body;
        EXPECT_EQ(Membership(Bob), c.bob);
    }

}

// Removing a member or a guest makes the team's link anew: the link they kept opens
// nothing, neither for them nor for a second account one of them registers; the link the
// managers get now takes in anyone, the removed ones too.
TEST_F(TeamJoinRoutesTest, ARemovedAccountComesBackOnlyThroughALinkMadeAfter)
{
    ASSERT_EQ(JoinStatus(CodeOf(Link()), "bob@example.com", "secret2"), 200);
    const std::int64_t gus = FServer->accounts()->AddUser("gus@example.com", "secret5", "Gus");
    PutInTeam(gus, "guest");
    const struct {
        const char* who;
        std::int64_t user;
        const char* email;
        const char* password;
        const char* second;   // an account of theirs registered on its own
    } removed[] = { { "a member", Bob, "bob@example.com", "secret2", "bob2@example.com" },
                    { "a guest", gus, "gus@example.com", "secret5", "gus2@example.com" } };
    for (const auto& r : removed) {
        SCOPED_TRACE(r.who);
        const std::string kept = CodeOf(Link());
        const std::int64_t second = FServer->accounts()->AddUser(r.second, "second-pw", "Second");
        const std::string reply = Removed(r.user);
        ASSERT_NE(reply.find("\"code\":0"), std::string::npos) << reply;
        EXPECT_EQ(PageStatus("/team/join?code=" + kept), 404) << "the kept link opens nothing";
        const struct {
            const char* email;
            const char* password;
            std::int64_t user;
        } tries[] = { { r.email, r.password, r.user }, { r.second, "second-pw", second },
                      { "carl@example.com", "secret3", Carl } };
        for (const auto& t : tries) {
            SCOPED_TRACE(t.email);
            EXPECT_EQ(JoinStatus(kept, t.email, t.password), 404);
            EXPECT_NE(Membership(t.user).first, Team);
        }
        const std::string renewed = CodeOf(Link());
        EXPECT_NE(renewed, kept);
        EXPECT_EQ(JoinStatus(renewed, r.second, "second-pw"), 200) << "the link made after the removal";
        EXPECT_EQ(Membership(second), std::make_pair(Team, std::string("member")));
    }
    EXPECT_EQ(Membership(Carl).first, CarlTeam);

    const std::string fresh = CodeOf(ResetLink(AnnToken).value("payload", std::string()));
    for (const auto& r : removed) {
        SCOPED_TRACE(r.who);
        EXPECT_EQ(JoinStatus(fresh, r.email, r.password), 200);
        EXPECT_EQ(Membership(r.user), std::make_pair(Team, std::string("member")));
    }
}

// Only a manager makes the link anew; the old one then opens nothing, the new one does.
TEST_F(TeamJoinRoutesTest, AManagerMakesTheLinkAnewAndTheOldOneOpensNothing)
{
    const std::string old = Link();
    PutInTeam(Bob, "member");
    const std::string bobToken = FServer->accounts()->NewSession(Bob);
    httplib::Client client("127.0.0.1", FServer->port());
    EXPECT_NE(Envelope(client.Get("/v6/team/invitationlink?Token=" + bobToken)).value("code", -1), 0) << "a member gets no link";
    EXPECT_NE(ResetLink(bobToken).value("code", -1), 0);
    EXPECT_EQ(Link(), old) << "nor makes it anew";

    const Json reset = ResetLink(AnnToken);
    ASSERT_EQ(reset.value("code", -1), 0) << reset.dump();
    const std::string fresh = reset.value("payload", std::string());
    ASSERT_FALSE(Target(fresh).empty()) << fresh;
    EXPECT_NE(fresh, old);
    EXPECT_EQ(Link(), fresh) << "the team's link is the new one";

    EXPECT_EQ(PageStatus(Target(old)), 404);
    EXPECT_EQ(JoinStatus(CodeOf(old), "carl@example.com", "secret3"), 404);
    EXPECT_EQ(Membership(Carl).first, CarlTeam);
    EXPECT_EQ(PageStatus(Target(fresh)), 200);
    EXPECT_EQ(JoinStatus(CodeOf(fresh), "carl@example.com", "secret3"), 200);
    EXPECT_EQ(Membership(Carl), std::make_pair(Team, std::string("member")));
}

// A link opens its page for its lifetime; once older, it opens nothing and the manager is
// given a new one.
TEST_F(TeamJoinRoutesTest, ALinkOpensItsPageForItsLifetimeOnly)
{
    const std::string old = Link();
    FNow += teamjoin::KLinkLifetimeSeconds - 3600;
    EXPECT_EQ(PageStatus(Target(old)), 200);
    EXPECT_EQ(Link(), old);
    FNow += 2 * 3600;
    EXPECT_EQ(PageStatus(Target(old)), 404);
    EXPECT_EQ(JoinStatus(CodeOf(old), "bob@example.com", "secret2"), 404);
    EXPECT_EQ(Membership(Bob).first, 0);
    const std::string fresh = Link();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(JoinStatus(CodeOf(fresh), "bob@example.com", "secret2"), 200);
}

// A database kept before links had an age: its link opens the page, and is the team's
// link still, for a whole lifetime from the upgrade.
TEST_F(TeamJoinRoutesTest, TheLinkOfAnOlderDatabaseKeepsWorking)
{
    const std::string code = "abcdefabcdefabcdefabcdef";
    FServer->stop();
    TStandInStore& s = FServer->accounts()->Store();
    s.Transaction([&] {
        s.Exec("DROP TABLE team_invitations");
        s.Exec("DROP TABLE team_link_refusals");
        s.Exec("CREATE TABLE team_invitations (code TEXT PRIMARY KEY, team_id INTEGER NOT NULL, role TEXT NOT NULL,"
               " UNIQUE (team_id, role))");
        s.Exec("INSERT INTO team_invitations (code, team_id, role) VALUES (?, ?, 'member')", { code, Team });
    });
    FServer.reset();
    StartServer();
    EXPECT_EQ(PageStatus("/team/join?code=" + code), 200);
    EXPECT_EQ(CodeOf(Link()), code);
    FNow += teamjoin::KLinkLifetimeSeconds - 3600;
    EXPECT_EQ(JoinStatus(code, "bob@example.com", "secret2"), 200);
    EXPECT_EQ(Membership(Bob), std::make_pair(Team, std::string("member")));
}

// Wrong passwords given on the join form count toward the account's sign-in lock.
TEST_F(TeamJoinRoutesTest, TheJoinFormsWrongPasswordsLockTheAccount)
{
    const std::string code = CodeOf(Link());
    for (int i = 0; i < TAccountService::KMaxFailures; ++i)
        ASSERT_EQ(JoinStatus(code, "bob@example.com", "wrong"), 403) << i;
    auto locked = Join({ { "code", code }, { "email", "bob@example.com" }, { "password", "secret2" } });
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->status, 403);
    EXPECT_NE(locked->body.find("Too many failed sign-ins"), std::string::npos) << locked->body;
    EXPECT_EQ(Membership(Bob).first, 0);
    int refusal = 0;
    EXPECT_EQ(FServer->accounts()->CheckPassword("bob@example.com", "secret2", refusal), 0);
    EXPECT_EQ(refusal, TAccountService::KCodeLocked);
}

// The page and its answers set a policy of their own that lets the form be sent back here;
// in a browser the form is filled in, sent, and the account joins.
TEST_F(TeamJoinRoutesTest, TheJoinPageWorksInABrowser)
{
    const std::string link = Link();
    httplib::Client client("127.0.0.1", FServer->port());
    for (const httplib::Result& page : { client.Get(Target(link)),
                                         client.Post("/team/join", httplib::Params { { "code", CodeOf(link) } }) }) {
        ASSERT_TRUE(page);
        const std::string policy = page->get_header_value("Content-Security-Policy");
        EXPECT_NE(policy.find("form-action 'self'"), std::string::npos) << policy;
        EXPECT_EQ(policy.find("sandbox"), std::string::npos) << policy;
    }

    testsupport::TWebBrowser browser;
    QString why;
    if (!browser.Start(why))
        GTEST_SKIP() << "No browser test: " << why.toStdString();
    browser.Open(link);
    ASSERT_TRUE(browser.WaitFor("return String(document.querySelector('input[name=password]') !== null)", "true"));
    browser.Type("input[name=email]", "bob@example.com");
    browser.Type("input[name=password]", "secret2");
    browser.Click("button[type=submit]");
    EXPECT_TRUE(browser.WaitFor("return String(document.body.innerText.indexOf('You joined the team') >= 0)", "true"))
        << browser.Script("return document.body.innerText");
    EXPECT_EQ(Membership(Bob), std::make_pair(Team, std::string("member")));
}

TEST_F(TeamJoinRoutesTest, OnlyAnEmptyTeamOfOnesOwnIsLeftForTheInvitingTeam)
{
    const std::string code = CodeOf(Link());
    auto carl = Join({ { "code", code }, { "email", "carl@example.com" }, { "password", "secret3" } });
    ASSERT_TRUE(carl);
    EXPECT_EQ(carl->status, 200);
    EXPECT_EQ(Membership(Carl), std::make_pair(Team, std::string("member")));
    EXPECT_FALSE(TeamExists(CarlTeam)) << "his empty team goes";

    auto dora = Join({ { "code", code }, { "email", "dora@example.com" }, { "password", "secret4" } });
    ASSERT_TRUE(dora);
    EXPECT_EQ(dora->status, 409);
    EXPECT_EQ(Membership(Dora), std::make_pair(DoraTeam, std::string("owner")));
    EXPECT_TRUE(TeamExists(DoraTeam));
}

} // namespace
