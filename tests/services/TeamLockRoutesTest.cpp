// The stand-in's page locks of team projects over loopback: who may take, see and free a
// lock, and that the holder is always the member whose session came with the request.
#include "AccountService.h"
#include "StandInServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <functional>
#include <map>
#include <string>

namespace {

using Json = nlohmann::json;

class TeamLockRoutesTest : public ::testing::Test {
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
        Gus = a->AddUser("gus@example.com", "secret3", "Gus");
        Eve = a->AddUser("eve@example.com", "secret4", "Eve");   // another team
        a->Store().Transaction([&] {
            TStandInStore& s = a->Store();
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            const std::int64_t team = s.LastInsertId();
            s.Exec("INSERT INTO teams (name) VALUES ('Other')");
            const std::int64_t other = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { team, Ann });
            s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", { team, Bob });
            s.Exec("UPDATE users SET team_id = ?, team_role = 'guest' WHERE id = ?", { team, Gus });
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { other, Eve });
            s.Exec("INSERT INTO projects (id, team_id, owner) VALUES ('S1', ?, ?)", { team, Ann });
            s.Exec("INSERT INTO contributors (project_id, user_id) VALUES ('S1', ?), ('S1', ?)", { Bob, Gus });
        });
        AnnToken = a->NewSession(Ann);
        BobToken = a->NewSession(Bob);
        GusToken = a->NewSession(Gus);
        EveToken = a->NewSession(Eve);
    }
    void TearDown() override { FServer->stop(); }

    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Post("/v6" + path + "?Token=" + token, form);
        return res ? Json::parse(res->body) : Json();
    }
    Json Get(const std::string& path, const std::string& token, const std::string& query)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get("/v6" + path + "?Token=" + token + "&" + query);
        return res ? Json::parse(res->body) : Json();
    }
    // page -> holder's user ID, as getlocks reports it
    std::map<std::string, std::int64_t> Locks(const std::string& token)
    {
        std::map<std::string, std::int64_t> out;
        const Json reply = Get("/coprojectlock/getlocks", token, "id=S1");
        for (const Json& l : reply.value("locks", Json::array()))
            out[l.value("pageID", "")] = l.value("userID", std::int64_t(0));
        return out;
    }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0, Bob = 0, Gus = 0, Eve = 0;
    std::string AnnToken, BobToken, GusToken, EveToken;
};

TEST_F(TeamLockRoutesTest, ALockHeldByAnotherMemberRefusesTheWholeRequest)
{
    EXPECT_EQ(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", "P1,P2" } })["code"], 0);
    // Bob asks for a folder with a page of Ann's inside: nothing of it is taken.
    const Json refused = Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "F1,P1,P3" } });
    EXPECT_NE(refused["code"], 0);
    EXPECT_EQ(refused["message"], "Unable to get the editing permission for this page is being edited by others.");
    const auto locks = Locks(BobToken);
    EXPECT_EQ(locks, (std::map<std::string, std::int64_t> { { "P1", Ann }, { "P2", Ann } }));
    // Asking again for one's own lock is no error.
    EXPECT_EQ(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", "P1" } })["code"], 0);

    const Json list = Get("/coprojectlock/getlocks", BobToken, "id=S1");
    ASSERT_EQ(list["locks"].size(), 2u);
    EXPECT_EQ(list["locks"][0]["name"], "Ann");
    EXPECT_EQ(list["locks"][0]["email"], "ann@example.com");
    EXPECT_FALSE(list["locks"][0]["lockTime"].get<std::string>().empty());
}

TEST_F(TeamLockRoutesTest, TheHolderIsTheSessionsMemberNeverAUserIDSent)
{
    // A user ID in the form is ignored: the lock is Bob's, whose token came with it.
    EXPECT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P1" }, { "userID", std::to_string(Ann) } })["code"], 0);
    EXPECT_EQ(Locks(AnnToken)["P1"], Bob);
    // Ann cannot free Bob's lock; freeing only ever touches the caller's own.
    EXPECT_EQ(Post("/coprojectlock/freelock", AnnToken, { { "id", "S1" }, { "pageIDs", "P1" }, { "userID", std::to_string(Bob) } })["code"], 0);
    EXPECT_EQ(Locks(AnnToken)["P1"], Bob);
    EXPECT_EQ(Post("/coprojectlock/freelock", BobToken, { { "id", "S1" }, { "pageIDs", "P1" } })["code"], 0);
    EXPECT_TRUE(Locks(AnnToken).empty());
}

TEST_F(TeamLockRoutesTest, CallersWithoutRightsAreRefused)
{
    struct Case {
        const char* what;
        std::string token;
        std::string project;
    } cases[] = {
        { "no session", "", "S1" },
        { "a token nobody holds", "0123456789abcdef", "S1" },
        { "a member of another team", EveToken, "S1" },
        { "a project that does not exist", AnnToken, "S9" },
        { "a guest may look but not lock", GusToken, "S1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(Post("/coprojectlock/lock", c.token, { { "id", c.project }, { "pageIDs", "P1" } })["code"], 0);
    }
    EXPECT_TRUE(Locks(AnnToken).empty());
    EXPECT_EQ(Get("/coprojectlock/getlocks", GusToken, "id=S1")["code"], 0);
    EXPECT_NE(Get("/coprojectlock/getlocks", EveToken, "id=S1")["code"], 0);
}

// The lock list names the caller's own team role, as the store holds it at the request: a
// member made a guest meanwhile learns it from the next list; nobody learns another's role.
TEST_F(TeamLockRoutesTest, TheLockListNamesTheCallersOwnRoleAsItIsNow)
{
    const struct {
        const char* what;
        const std::string& token;
        const char* role;
    } cases[] = { { "the owner", AnnToken, "owner" }, { "a member", BobToken, "member" }, { "a guest", GusToken, "guest" } };
    for (const auto& c : cases)
        EXPECT_EQ(Get("/coprojectlock/getlocks", c.token, "id=S1").value("role", ""), c.role) << c.what;

    TStandInStore& s = FServer->accounts()->Store();
    s.Transaction([&] { s.Exec("UPDATE users SET team_role = 'guest' WHERE id = ?", { Bob }); });
    EXPECT_EQ(Get("/coprojectlock/getlocks", BobToken, "id=S1").value("role", ""), "guest");
    EXPECT_EQ(Get("/coprojectlock/getlocks", AnnToken, "id=S1").value("role", ""), "owner");
    // Refused callers are told nothing of the kind.
    EXPECT_FALSE(Get("/coprojectlock/getlocks", EveToken, "id=S1").contains("role"));
}

TEST_F(TeamLockRoutesTest, FreeAllAndTheNewerVersionCheck)
{
    Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", "P1,P2" } });
    Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P3" } });
    EXPECT_EQ(Post("/coprojectlock/freeall", AnnToken, { { "id", "S1" } })["code"], 0);
    EXPECT_EQ(Locks(AnnToken), (std::map<std::string, std::int64_t> { { "P3", Bob } }));

    EXPECT_EQ(Get("/coprojectsync/hasnewerversion", AnnToken, "id=S1&version=0")["payload"]["hasNewerVersion"], false);
    FServer->accounts()->Store().Transaction([&] {
        FServer->accounts()->Store().Exec("INSERT INTO project_versions (project_id, version) VALUES ('S1', 3)");
    });
    EXPECT_EQ(Get("/coprojectsync/hasnewerversion", AnnToken, "id=S1&version=2")["payload"]["hasNewerVersion"], true);
    EXPECT_EQ(Get("/coprojectsync/hasnewerversion", AnnToken, "id=S1&version=3")["payload"]["hasNewerVersion"], false);
    EXPECT_NE(Get("/coprojectsync/hasnewerversion", EveToken, "id=S1&version=0")["code"], 0);
}

TEST_F(TeamLockRoutesTest, LocksGoWithMembershipOwnershipAndEditingRights)
{
    // Each way a member leaves a project, or may no longer edit in it, frees that member's
    // locks, and the member's lock requests are refused from then on where the right went.
    struct Case {
        const char* what;
        std::string path;
        std::function<httplib::Params()> form;
        bool lockRefusedAfter;
    } cases[] = {
        { "removed from the project", "/coprojectsync/removecontributor", [] { return httplib::Params { { "id", "S1" }, { "emails", "bob@example.com" } }; }, true },
        { "removed from the team", "/team/removemember", [this] { return httplib::Params { { "userID", std::to_string(Bob) } }; }, true },
        { "made a guest", "/team/setrole", [this] { return httplib::Params { { "userID", std::to_string(Bob) }, { "role", "guest" } }; }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bob back on the project, signed in again (a removal from the team ended his session).
        BobToken = FServer->accounts()->NewSession(Bob);
        FServer->accounts()->Store().Transaction([&] {
            TStandInStore& s = FServer->accounts()->Store();
            s.Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE id = ?), team_role = 'member' WHERE id = ?", { Ann, Bob });
            s.Exec("INSERT OR IGNORE INTO contributors (project_id, user_id) VALUES ('S1', ?)", { Bob });
        });
        ASSERT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P1,P2" } })["code"], 0);
        ASSERT_EQ(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", "P3" } })["code"], 0);
        ASSERT_EQ(Post(c.path, AnnToken, c.form())["code"], 0);
        EXPECT_EQ(Locks(AnnToken), (std::map<std::string, std::int64_t> { { "P3", Ann } }));
        EXPECT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P1" } })["code"] != 0, c.lockRefusedAfter);
        EXPECT_TRUE(Locks(AnnToken).count("P1") == 0);
        Post("/coprojectlock/freeall", AnnToken, { { "id", "S1" } });
    }

    // A new owner: the project changes hands with the previous owner's pages free.
    ASSERT_EQ(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", "P3" } })["code"], 0);
    FServer->accounts()->Store().Transaction([&] {
        TStandInStore& s = FServer->accounts()->Store();
        s.Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE id = ?), team_role = 'member' WHERE id = ?", { Ann, Bob });
        s.Exec("INSERT OR IGNORE INTO contributors (project_id, user_id) VALUES ('S1', ?)", { Bob });
    });
    BobToken = FServer->accounts()->NewSession(Bob);
    ASSERT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P4" } })["code"], 0);
    ASSERT_EQ(Post("/coprojectsync/updateowner", AnnToken, { { "id", "S1" }, { "userID", std::to_string(Bob) } })["code"], 0);
    EXPECT_EQ(Locks(AnnToken), (std::map<std::string, std::int64_t> { { "P4", Bob } }));
}

TEST_F(TeamLockRoutesTest, ATeamManagerFreesAnyLockOfTheTeamsProjects)
{
    struct Case {
        const char* what;
        std::string token;
        bool frees;
    } cases[] = {
        { "the team's owner", AnnToken, true },
        { "a member", BobToken, false },
        { "a guest", GusToken, false },
        { "an owner of another team", EveToken, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Post("/coprojectlock/freeall", BobToken, { { "id", "S1" } });
        ASSERT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P1,P2" } })["code"], 0);
        const Json reply = Post("/coprojectlock/release", c.token, { { "id", "S1" }, { "pageIDs", "P1" } });
        EXPECT_EQ(reply["code"] == 0, c.frees) << reply.dump();
        EXPECT_EQ(Locks(AnnToken), c.frees ? (std::map<std::string, std::int64_t> { { "P2", Bob } })
                                           : (std::map<std::string, std::int64_t> { { "P1", Bob }, { "P2", Bob } }));
    }
    // An admin of the team may too: Eve joins Ann's team as one.
    FServer->accounts()->Store().Transaction([&] {
        FServer->accounts()->Store().Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE id = ?), team_role = 'admin' WHERE id = ?",
                                          { Ann, Eve });
    });
    EXPECT_EQ(Post("/coprojectlock/release", EveToken, { { "id", "S1" }, { "pageIDs", "P1,P2" } })["code"], 0);
    EXPECT_TRUE(Locks(AnnToken).empty());
}

TEST_F(TeamLockRoutesTest, ALockNamesLivePagesAndABoundedNumberOfThem)
{
    FServer->accounts()->Store().Transaction([&] {
        TStandInStore& s = FServer->accounts()->Store();
        s.Exec("INSERT INTO team_pages (project_id, page_id, kind, version, deleted) VALUES ('S1', 'P1', 'page', 1, 0),"
               " ('S1', 'P2', 'page', 1, 1)");
    });
    // A page the project deleted cannot be taken, and the rest of the request goes with it.
    const Json deleted = Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P1,P2" } });
    EXPECT_NE(deleted["code"], 0);
    EXPECT_EQ(deleted["message"], "The page no longer exists in the project.");
    EXPECT_TRUE(Locks(AnnToken).empty());
    // A live page and one created since the last sync are.
    EXPECT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", "S1" }, { "pageIDs", "P1,NEW1" } })["code"], 0);

    const auto ids = [](int AFrom, int ACount) {
        std::string text;
        for (int i = AFrom; i < AFrom + ACount; ++i)
            text += (text.empty() ? "" : ",") + ("N" + std::to_string(i));
        return text;
    };
    // One request names at most 1000 pages.
    EXPECT_NE(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", ids(0, 1001) } })["code"], 0);
    EXPECT_EQ(Locks(AnnToken).size(), 2u);
    ASSERT_EQ(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", ids(0, 1000) } })["code"], 0);
    // And a member holds at most that many pages the project does not list yet.
    const Json more = Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", ids(1000, 1) } });
    EXPECT_NE(more["code"], 0);
    EXPECT_EQ(Locks(AnnToken).size(), 1002u);
    // Asking again for pages one holds already is no error.
    EXPECT_EQ(Post("/coprojectlock/lock", AnnToken, { { "id", "S1" }, { "pageIDs", ids(0, 10) } })["code"], 0);
}

} // namespace
