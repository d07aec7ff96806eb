// The stand-in's hand-off service over loopback: sign-in with the account's password and
// the client header, teams per user, the project tree with nested app sets, new projects,
// prototype uploads and versions, and the change check by MD5 without regard to case.
#include "AccountService.h"
#include "HandOffRoutes.h"
#include "StandInServer.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "support/RawZip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <QCryptographicHash>
#include <set>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Tests the hand-off service by sending it HTTP requests over loopback and comparing its JSON
// replies. Teams and app sets are put straight into the server's account service, while projects
// and prototypes are also made through the routes. Most calls carry this client header and a
// bearer token, and those built by Get and CreateApp a signed query as well; some tests leave one
// of these out to see the refusal it causes. IDs are gathered from the top down, team, then
// project, then prototype, because later paths are built from them.
constexpr const char* KApp = "vexo-for-wirefold|3.6.2.1|linux";

// Ann and Bob hold the numeric user IDs that AddTeam and NewSession take; requests identify a user
// by the token from TokenOf instead.
class HandOffRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        ASSERT_GT(FServer->start(0), 0);
        Ann = FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann");
        Bob = FServer->accounts()->AddUser("bob@example.com", "secret2", "Bob");
    }
    void TearDown() override { FServer->stop(); }

    // Either header can be left out on its own: app set to false drops the client's name, an empty
    // token drops the bearer line. That lets a test show which of the two a refusal is about.
    httplib::Headers Headers(const std::string& token, bool app = true) const
    {
        httplib::Headers h;
        if (app)
            h.emplace("X-WIREFOLD-APP", KApp);
        if (!token.empty())
            h.emplace("Authorization", "Bearer " + token);
        return h;
    }
    // The common end of the JSON helpers. A request without an answer is recorded as a failure and
    // yields null, and a malformed body yields a discarded value instead of a parse exception.
    static Json Parse(const httplib::Result& res)
    {
        EXPECT_TRUE(res);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // The query as the client's request layer signs it.
    std::string SignedQuery(Pairs pairs) const
    {
        // Added before the signature is taken, so the signature covers it. The sign pair itself is
        // appended only afterwards, since it cannot be part of what it signs.
        pairs.emplace_back("nonceStr", "n0nce");
        TParamHeaders list;
        // The list gets the values as they are; percent-encoding is left to the loop that writes
        // the query.
        for (const auto& [k, v] : pairs)
            list.Add(QString::fromStdString(k), QString::fromStdString(v), true);
        // The secret is read from the running server, so both sides sign with the same one.
        const QString sign = TMD5Signature().Signature(TSortSignatureSource().SortUriSource(list), FServer->signSecret());
        pairs.emplace_back("sign", sign.toStdString());
        std::string query;
        // The first pair gets "?", the others "&": clientHash=ab gives
        // ?clientHash=ab&nonceStr=n0nce&sign=... Keys are written unencoded, so they must be plain
        // words.
        for (const auto& [k, v] : pairs)
            query += (query.empty() ? "?" : "&") + k + "=" + httplib::detail::encode_query_param(v);
        return query;
    }
    // Goes out with no token and no signed query; the client header is the only thing a caller can
    // withhold.
    Json SignIn(const std::string& email, const std::string& password, bool app = true)
    {
        httplib::Client c("127.0.0.1", FServer->port());
        return Parse(c.Post("/vexo/api/user/signin", Headers({}, app), httplib::Params { { "email", email }, { "password", password } }));
    }
    // The default of -1 makes a reply without a code fail. A missing token comes back as an empty
    // string, with which Headers sends no bearer line.
    std::string TokenOf(const std::string& email, const std::string& password)
    {
        const Json j = SignIn(email, password);
        EXPECT_EQ(j.value("code", -1), 0) << j.dump();
        return j["payload"].value("token", std::string());
    }
    // Signs every call, even one without parameters, which then carries just nonceStr and sign.
    Json Get(const std::string& path, const std::string& token, Pairs query = {}, bool app = true)
    {
        httplib::Client c("127.0.0.1", FServer->port());
        return Parse(c.Get("/vexo/api" + path + SignedQuery(std::move(query)), Headers(token, app)));
    }
    // An empty parent asks for a place at the top of the tree. The signature covers only the
    // query, not the form fields in the body. Of those only the name is encoded, because it may
    // hold spaces.
    Json CreateApp(const std::string& token, const std::string& team, const std::string& parent, const std::string& name)
    {
        httplib::Client c("127.0.0.1", FServer->port());
        const std::string body = "name=" + httplib::detail::encode_query_param(name) + "&teamID=" + team + "&appSetID=" + parent
            + "&source=wirefold&type=sub-rirav-app&tagID=all";
        return Parse(c.Put("/vexo/api/app" + SignedQuery({}), Headers(token), body, "application/x-www-form-urlencoded"));
    }
    // The file is always called Shop.wf. An empty name leaves the name part out entirely, which is
    // how a test reaches the service's fallback. No signed query is sent here.
    Json Upload(const std::string& token, const std::string& path, const std::string& content, const std::string& name)
    {
        httplib::Client c("127.0.0.1", FServer->port());
        httplib::MultipartFormDataItems items { { "file", content, "Shop.wf", "application/octet-stream" } };
        if (!name.empty())
            items.push_back({ "name", name, "", "" });
        return Parse(c.Post("/vexo/api" + path, Headers(token), items));
    }
    // toHex writes lower case, so the upper flag gives the other spelling of the same digest.
    static std::string Md5(const std::string& content, bool upper)
    {
        const QByteArray hex = QCryptographicHash::hash(QByteArray::fromStdString(content), QCryptographicHash::Md5).toHex();
        return (upper ? hex.toUpper() : hex).toStdString();
    }

    // Must outlive the server that works in it, so it is declared first and destroyed last.
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0, Bob = 0;
};

TEST_F(HandOffRoutesTest, SignInTakesTheAccountPasswordAndTheClientHeader)
{
    // The default 0 is the failing value here: a reply without a code must not pass as a refusal.
    EXPECT_NE(SignIn("ann@example.com", "wrong").value("code", 0), 0);
    EXPECT_NE(SignIn("nobody@example.com", "secret1").value("code", 0), 0);
    // Without the client's name nothing is served, sign-in included.
    EXPECT_EQ(SignIn("ann@example.com", "secret1", false).value("code", 0), 400);

    // A user in no team gets no team to start with.
    Json j = SignIn("ann@example.com", "secret1");
    ASSERT_EQ(j.value("code", -1), 0) << j.dump();
    EXPECT_EQ(j["payload"]["user"]["id"], Ann);
    EXPECT_EQ(j["payload"]["user"]["defaultVexoTeamID"], "");
    EXPECT_EQ(j["payload"]["token"].get<std::string>().size(), 48u);

    const std::string team = handoff::AddTeam(*FServer->accounts(), Ann, "Acme");
    ASSERT_EQ(team.size(), 24u);
    // The same account signs in again and now gets the team, so the default follows the teams as
    // they are at sign-in.
    EXPECT_EQ(SignIn("ann@example.com", "secret1")["payload"]["user"]["defaultVexoTeamID"], team);

    // The token is this service's own: a session token of the account service is no bearer here.
    const std::string session = FServer->accounts()->NewSession(Ann);
    // Get adds the client header and a valid signature, so the 401 is about the token alone.
    EXPECT_EQ(Get("/team", session).value("code", 0), 401);
}

TEST_F(HandOffRoutesTest, TeamsAndTheProjectTreeBelongToTheirMembers)
{
    const std::string ann = TokenOf("ann@example.com", "secret1");
    const std::string bob = TokenOf("bob@example.com", "secret2");
    EXPECT_EQ(Get("/team", ann)["payload"], Json::array());
    // An empty token sends no bearer line and gives 401; the next call has the token but no client
    // header and gives 400.
    EXPECT_EQ(Get("/team", {}).value("code", 0), 401);
    EXPECT_EQ(Get("/team", ann, {}, false).value("code", 0), 400);

    TAccountService& a = *FServer->accounts();
    const std::string acme = handoff::AddTeam(a, Ann, "Acme");
    handoff::AddTeam(a, Bob, "Other");
    // Builds Web > Phone > Shop, with Blog beside Web at the top. Each parent comes first because
    // its ID is an argument for the child.
    const std::string web = handoff::AddApp(a, acme, {}, "Web", true);
    const std::string phone = handoff::AddApp(a, acme, web, "Phone", true);
    const std::string shop = handoff::AddApp(a, acme, phone, "Shop", false);
    const std::string blog = handoff::AddApp(a, acme, {}, "Blog", false);

    const Json teams = Get("/team", ann)["payload"];
    // Bob's team exists as well, so a list that ignored membership would hold two.
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0]["id"], acme);
    EXPECT_EQ(teams[0]["name"], "Acme");

    const Json tree = Get("/wirefold/allAppAndAppSet/" + acme, ann, { { "source", "wirefold" }, { "needAppSet", "true" } });
    ASSERT_EQ(tree.value("code", -1), 0) << tree.dump();
    // A reference into tree, which therefore has to stay alive as long as apps is used.
    const Json& apps = tree["payload"]["apps"];
    // Phone and Shop appear only beneath Web, so two entries remain at the top, in the order they
    // were added.
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0]["_id"], web);
    EXPECT_EQ(apps[0]["isAppSet"], true);
    EXPECT_TRUE(apps[0].contains("type"));
    EXPECT_EQ(apps[0]["children"][0]["_id"], phone);
    EXPECT_EQ(apps[0]["children"][0]["children"][0]["_id"], shop);
    EXPECT_EQ(apps[0]["children"][0]["children"][0]["isAppSet"], false);
    EXPECT_EQ(apps[1]["_id"], blog);
    // A project has no children key at all, not an empty list.
    EXPECT_FALSE(apps[1].contains("children"));

    // Another team's tree and projects are not Bob's to see.
    EXPECT_NE(Get("/wirefold/allAppAndAppSet/" + acme, bob).value("code", 0), 0);
    EXPECT_NE(Get("/wirefold/prototype/all/" + blog, bob).value("code", 0), 0);
    // The request layer signs the calls; an unsigned one is refused.
    httplib::Client c("127.0.0.1", FServer->port());
    // Bypasses Get but keeps both headers, which leaves the missing signature as the cause.
    EXPECT_EQ(Parse(c.Get("/vexo/api/team", Headers(ann))).value("code", 0), 10003);
}

TEST_F(HandOffRoutesTest, NewProjectsJoinTheTreeAtTheTopOrInTheirAppSet)
{
    const std::string ann = TokenOf("ann@example.com", "secret1");
    TAccountService& a = *FServer->accounts();
    const std::string acme = handoff::AddTeam(a, Ann, "Acme");
    const std::string web = handoff::AddApp(a, acme, {}, "Web", true);

    const Json top = CreateApp(ann, acme, "", "Shop");
    ASSERT_EQ(top.value("code", -1), 0) << top.dump();
    EXPECT_EQ(top["payload"]["name"], "Shop");
    EXPECT_EQ(top["payload"]["isAppSet"], false);
    const Json inner = CreateApp(ann, acme, web, "Blog");
    ASSERT_EQ(inner.value("code", -1), 0) << inner.dump();

    const Json apps = Get("/wirefold/allAppAndAppSet/" + acme, ann)["payload"]["apps"];
    // Web was there first, then Shop joined it; Blog went into Web and does not count here.
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[1]["_id"], top["payload"]["_id"]);
    ASSERT_EQ(apps[0]["children"].size(), 1u);
    EXPECT_EQ(apps[0]["children"][0]["_id"], inner["payload"]["_id"]);

    // A parent that is no app set of the team, a blank name, a team not one's own: refused.
    EXPECT_NE(CreateApp(ann, acme, top["payload"]["_id"], "X").value("code", 0), 0);
    // The name is not empty as sent, so a check of its length alone would let it through.
    EXPECT_NE(CreateApp(ann, acme, "", "  ").value("code", 0), 0);
    const std::string other = handoff::AddTeam(a, Bob, "Other");
    EXPECT_NE(CreateApp(ann, other, "", "X").value("code", 0), 0);
}

TEST_F(HandOffRoutesTest, PrototypesKeepAVersionPerUploadAndTheCheckComparesDigestsIgnoringCase)
{
    const std::string ann = TokenOf("ann@example.com", "secret1");
    TAccountService& a = *FServer->accounts();
    const std::string acme = handoff::AddTeam(a, Ann, "Acme");
    const std::string shop = handoff::AddApp(a, acme, {}, "Shop", false);
    const std::string set = handoff::AddApp(a, acme, {}, "Set", true);

    const Json made = Upload(ann, "/wirefold/prototype/new-wirefold/" + shop, "first", "Home");
    ASSERT_EQ(made.value("code", -1), 0) << made.dump();
    const std::string proto = made["payload"]["_id"];
    EXPECT_EQ(made["payload"]["name"], "Home");
    // Without a name the prototype takes the file's.
    EXPECT_EQ(Upload(ann, "/wirefold/prototype/new-wirefold/" + shop, "x", "")["payload"]["name"], "Shop.wf");
    // An app set holds no prototypes.
    EXPECT_NE(Upload(ann, "/wirefold/prototype/new-wirefold/" + set, "x", "A").value("code", 0), 0);

    const Json list = Get("/wirefold/prototype/all/" + shop, ann, { { "source", "wirefold" } })["payload"];
    // The two accepted uploads in the order they came, which puts the first prototype at index 0.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["_id"], proto);

    const std::string check = "/app/prototype/shouldUpdate/" + shop + "/" + proto;
    // The stored content is "first". Its digest in either case means no update, that of "second"
    // means one, and an empty hash counts as different.
    const struct {
        std::string hash;
        bool update;
    } cases[] = { { Md5("first", true), false }, { Md5("first", false), false }, { Md5("second", true), true }, { "", true } };
    for (const auto& c : cases) {
        const Json j = Get(check, ann, { { "clientHash", c.hash }, { "source", "wirefold" } });
        ASSERT_EQ(j.value("code", -1), 0) << j.dump();
        EXPECT_EQ(j["payload"]["shouldUpdate"], c.update) << c.hash;
    }
    // Asking whether to update records no version.
    EXPECT_EQ(handoff::VersionCount(a, shop, "Home"), 1);

    const Json updated = Upload(ann, "/wirefold/prototype/update-wirefold/" + shop + "/" + proto, "second", "");
    ASSERT_EQ(updated.value("code", -1), 0) << updated.dump();
    EXPECT_EQ(updated["payload"]["_id"], proto);
    // The upload gave no name, yet the new version is counted under "Home": the prototype kept its
    // name.
    EXPECT_EQ(handoff::VersionCount(a, shop, "Home"), 2);
    // The digest that called for an update before now matches, so the check compares with the
    // latest version.
    EXPECT_EQ(Get(check, ann, { { "clientHash", Md5("second", true) } })["payload"]["shouldUpdate"], false);
    // A project archive naming an entry outside its folder is never kept for others.
    const std::string climbing =
        testsupport::RawZip({ testsupport::StoredEntry("Main.wfk", "<project/>"), testsupport::StoredEntry("../x", "x") })
            .toStdString();
    EXPECT_NE(Upload(ann, "/wirefold/prototype/update-wirefold/" + shop + "/" + proto, climbing, "").value("code", 0), 0);
    // A refused upload leaves the count at two.
    EXPECT_EQ(handoff::VersionCount(a, shop, "Home"), 2);
    // A prototype of another project is not found under this one.
    const std::string blog = handoff::AddApp(a, acme, {}, "Blog", false);
    // Blog is in the same team and open to Ann, so the refusal comes from the prototype not being
    // in it.
    EXPECT_NE(Upload(ann, "/wirefold/prototype/update-wirefold/" + blog + "/" + proto, "x", "").value("code", 0), 0);
    EXPECT_NE(Get("/app/prototype/shouldUpdate/" + blog + "/" + proto, ann).value("code", 0), 0);
}

// Someone outside the team learns nothing of what it holds: a prototype that exists, one
// that does not and a project that does not get the same answer.
TEST_F(HandOffRoutesTest, AnOutsiderCannotTellWhichPrototypesExist)
{
    const std::string ann = TokenOf("ann@example.com", "secret1");
    const std::string bob = TokenOf("bob@example.com", "secret2");
    TAccountService& a = *FServer->accounts();
    const std::string acme = handoff::AddTeam(a, Ann, "Acme");
    // Gives Bob a team, so that his refusals cannot come from having none.
    handoff::AddTeam(a, Bob, "Other");
    const std::string shop = handoff::AddApp(a, acme, {}, "Shop", false);
    const Json made = Upload(ann, "/wirefold/prototype/new-wirefold/" + shop, "first", "Home");
    ASSERT_EQ(made.value("code", -1), 0) << made.dump();
    const std::string proto = made["payload"]["_id"];

    const std::string unknown = "0123456789abcdef01234567";
    // In order: both exist, only the project exists, neither exists.
    const std::pair<std::string, std::string> targets[] = { { shop, proto }, { shop, unknown }, { unknown, unknown } };
    // Sets merge equal texts, so one entry after three rounds means the replies agree to the last
    // character, message included.
    std::set<std::string> checks, uploads;
    for (const auto& [app, id] : targets) {
        const Json check = Get("/app/prototype/shouldUpdate/" + app + "/" + id, bob, { { "clientHash", Md5("first", true) } });
        const Json upload = Upload(bob, "/wirefold/prototype/update-wirefold/" + app + "/" + id, "mine", "");
        // Needed beside the size checks: three identical successes would also merge into one
        // entry.
        EXPECT_NE(check.value("code", 0), 0);
        EXPECT_NE(upload.value("code", 0), 0);
        checks.insert(check.dump());
        uploads.insert(upload.dump());
    }
    EXPECT_EQ(checks.size(), 1u) << *checks.begin();
    EXPECT_EQ(uploads.size(), 1u) << *uploads.begin();
    // Bob's upload to the real prototype must not have added a version either.
    EXPECT_EQ(handoff::VersionCount(a, shop, "Home"), 1);
}

TEST_F(HandOffRoutesTest, TheTeamPageSetsUpATeamForTheUserOfTheToken)
{
    const std::string ann = TokenOf("ann@example.com", "secret1");
    httplib::Client c("127.0.0.1", FServer->port());
    // The page takes the token as the bare query string, without headers or signature. This one
    // has the length of a real token but was never issued, so length alone is not enough.
    auto bad = c.Get("/vexo/teams/new?" + std::string(48, 'a'));
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 401);
    auto ok = c.Get("/vexo/teams/new?" + ann);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // The visit itself made the team, seen here through the signed API; no AddTeam call is
    // involved.
    const Json teams = Get("/team", ann)["payload"];
    ASSERT_EQ(teams.size(), 1u);
    // Once is enough: a second visit makes no second team.
    c.Get("/vexo/teams/new?" + ann);
    EXPECT_EQ(Get("/team", ann)["payload"].size(), 1u);
}

} // namespace
