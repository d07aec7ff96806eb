// The team invitation link over loopback: the link a manager copies opens a page at the
// stand-in, and an account that signs in there joins the team with the role the link was
// made for, whatever the address or the form adds. Accounts bound to another team with
// members or projects stay where they are; one alone in an empty team of its own moves.
#include "AccountService.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using Json = nlohmann::json;

class TeamJoinRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        ASSERT_GT(FServer->start(0), 0);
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

TEST_F(TeamJoinRoutesTest, AnAccountThatSignsInJoinsWithTheLinksRoleAndARemovedMemberComesBack)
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

    // Removed by the owner, Bob joins again through the same link.
    httplib::Client client("127.0.0.1", FServer->port());
    auto removed = client.Post("/v6/team/removemember?Token=" + AnnToken, httplib::Params { { "userID", std::to_string(Bob) } });
    ASSERT_TRUE(removed);
    ASSERT_EQ(Json::parse(removed->body).value("code", -1), 0) << removed->body;
    EXPECT_EQ(Membership(Bob).first, 0);
    auto back = Join({ { "code", code }, { "email", "bob@example.com" }, { "password", "secret2" } });
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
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
