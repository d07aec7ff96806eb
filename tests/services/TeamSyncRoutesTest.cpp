// The stand-in's team sync over loopback: creating a team project, the check's page and
// master differences and conflicts against the revision each page was synced at, merges
// that apply only on the newest revision and never over another member's lock, pulls that
// send only what was asked, and who may do what (a guest reads, a removed member nothing).
#include "AccountService.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "StandInServer.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "TeamSyncRoutes.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "support/TestSupport.h"
#include "support/TeamIndex.h"
#include "support/ZipEntries.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace teamsynctest {

using Json = nlohmann::json;
using TEntries = testsupport::TZipEntries;
using testsupport::TNode;
using testsupport::TeamMain;

// page ID -> "syncversion/ismodified" of an index, with the parent's ID for pages below one.
std::map<std::string, std::string> Stamps(const std::string& xml)
{
    // Builds one comparable line per page, such as "1/False in f" for p2 inside folder f at
    // revision 1. A text without a project element gives pugixml's null nodes, which have no
    // children, so the map comes back empty and the caller's comparison fails instead of this
    // function.
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    std::map<std::string, std::string> out;
    // A std::function, since the lambda calls itself by name to go down into nested pages.
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node parent) {
        for (pugi::xml_node e : parent.children()) {
            // Any other element is passed over together with what lies below it, so a page counts
            // only when its ancestors up to the list are pages or masters too.
            if (std::string(e.name()) != "page" && std::string(e.name()) != "master")
                continue;
            // An attribute that is absent reads as an empty text in pugixml, so an unstamped page
            // shows as "/" and cannot pass for revision 0.
            std::string text = std::string(e.attribute("syncversion").value()) + "/" + e.attribute("ismodified").value();
            // Top level pages have the pages element as parent and get no suffix. The suffix lets
            // a comparison of stamps also catch a page that moved to another folder.
            if (std::string(parent.name()) == "page")
                text += " in " + std::string(parent.attribute("ID").value());
            out[e.attribute("ID").value()] = text;
            walk(e);
        }
    };
    walk(doc.child("project").child("pages"));
    walk(doc.child("project").child("masters"));
    return out;
}

// "local add:a update:b | remote ... | conflicts n" of one part of a check payload.
std::string Lists(const Json& part)
{
    // Turns the JSON lists into one text, so a table row can state its whole expected result. With
    // p2 updated and p3 removed on the service this gives "local update:p2 remove:p3 | remote |
    // conflicts ", including the space at the end.
    std::string out;
    for (const char* side : { "local", "remote" }) {
        out += side;
        for (const char* list : { "add", "update", "remove" }) {
            std::string ids;
            for (const Json& id : part[side][list])
                ids += (ids.empty() ? "" : ",") + id.get<std::string>();
            // A list without IDs leaves no trace, so a side with nothing to do is the bare word
            // "local" or "remote".
            if (!ids.empty())
                out += std::string(" ") + list + ":" + ids;
        }
        out += " | ";
    }
    std::string conflicts;
    for (const Json& m : part["conflict"]["messages"])
        conflicts += (conflicts.empty() ? "" : "; ") + m.get<std::string>();
    // The word and its space are added even without messages, which is why expected texts end in
    // "conflicts " with a space.
    return out + "conflicts " + conflicts;
}

// Builds the diff a client sends with a pull or a merge. Local lists what the client takes from
// the service, remote what it sends there: DiffJson({ "p3" }, { "p5" }, { "p1" }, {}) takes the
// changed p3, adds p5 and updates p1. The lists without a parameter, such as local additions, are
// left empty.
Json DiffJson(const std::vector<std::string>& pageLocalUpdate, const std::vector<std::string>& pageRemoteAdd,
              const std::vector<std::string>& pageRemoteUpdate, const std::vector<std::string>& pageRemoteRemove,
              const std::vector<std::string>& masterRemoteUpdate = {})
{
    // An empty vector becomes an empty JSON array, so each side carries all three keys even when
    // nothing is listed.
    auto lists = [](std::vector<std::string> add, std::vector<std::string> update, std::vector<std::string> remove) {
        return Json { { "add", add }, { "update", update }, { "remove", remove } };
    };
    Json d;
    d["page"] = { { "local", lists({}, pageLocalUpdate, {}) }, { "remote", lists(pageRemoteAdd, pageRemoteUpdate, pageRemoteRemove) } };
    d["master"] = { { "local", lists({}, {}, {}) }, { "remote", lists({}, masterRemoteUpdate, {}) } };
    return d;
}

// Runs each test against its own server with a fresh data folder. The helpers below speak to it
// over HTTP as the user whose token they are given, while accounts, teams and roles are written
// straight into the store. Ann, Bob and the guest Gus share a team; Eve belongs to another.
class TeamSyncRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        // Port 0 lets the system pick a free one, which the helpers then read from port(). A fatal
        // failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_GT(FServer->start(0), 0);
        TAccountService* a = FServer->accounts();
        Ann = a->AddUser("ann@example.com", "secret1", "Ann");
        Bob = a->AddUser("bob@example.com", "secret2", "Bob");
        Gus = a->AddUser("gus@example.com", "secret3", "Gus");
        Eve = a->AddUser("eve@example.com", "secret4", "Eve");   // another team
        a->Store().Transaction([&] {
            TStandInStore& s = a->Store();
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            // The ID has to be read before the next insert, which would replace it with the other
            // team's.
            const std::int64_t team = s.LastInsertId();
            s.Exec("INSERT INTO teams (name) VALUES ('Other')");
            const std::int64_t other = s.LastInsertId();
            // Ann is a plain member of the team, so what she may do beyond others in these tests
            // comes from owning the project she uploads, not from her team role.
            s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", { team, Ann });
            s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", { team, Bob });
            s.Exec("UPDATE users SET team_id = ?, team_role = 'guest' WHERE id = ?", { team, Gus });
            // Eve has the highest role used here, but in the other team, so her refusals show that
            // a role counts for nothing outside its own team.
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { other, Eve });
        });
        AnnToken = a->NewSession(Ann);
        BobToken = a->NewSession(Bob);
        GusToken = a->NewSession(Gus);
        EveToken = a->NewSession(Eve);
    }
    void TearDown() override { FServer->stop(); }

    // No answer at all gives a null value. Parsing runs with exceptions off, so a body that is not
    // JSON gives a discarded value rather than throwing in the middle of a test.
    Json Parse(const httplib::Result& res) { return res ? Json::parse(res->body, nullptr, false) : Json(); }
    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        // A new client for each request keeps no connection or cookie from the one before; the
        // token in the query is what tells the callers apart. It is put there unescaped, like the
        // path.
        httplib::Client client("127.0.0.1", FServer->port());
        return Parse(client.Post("/v6" + path + "?Token=" + token, form));
    }
    Json Get(const std::string& path, const std::string& token, const std::string& query = {})
    {
        httplib::Client client("127.0.0.1", FServer->port());
        // Callers pass the query without a leading "&", for example "ID=" plus the project's ID,
        // and with values that need no escaping.
        return Parse(client.Get("/v6" + path + "?Token=" + token + (query.empty() ? "" : "&" + query)));
    }
    // Each item is field name, content, file name and content type. An empty file name makes it a
    // plain form field, otherwise it is sent as a file part.
    Json Multipart(const std::string& path, const std::string& token, const httplib::MultipartFormDataItems& items)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        return Parse(client.Post("/v6" + path + "?Token=" + token, items));
    }
    QByteArray Fetch(const std::string& url)
    {
        // The service hands out absolute URLs, while the client wants a path. The search anchored
        // at position 0 checks that the URL starts with this server's base, whose length is then
        // cut off. No token is added, so a link has to work without one. The checks are not fatal
        // because gtest's ASSERT macros need a function returning void.
        const std::string prefix = FServer->baseUrl().toStdString();
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        EXPECT_TRUE(res && res->status == 200) << url;
        return res ? QByteArray::fromStdString(res->body) : QByteArray();
    }
    std::int64_t Version(const std::string& id)
    {
        // Asks as Ann, so she must still have access to the project. The 0 is the revision the
        // client claims to have; the number returned is the service's own, or -1 if the payload
        // does not carry one.
        return Get("/coprojectsync/hasnewerversion", AnnToken, "id=" + id + "&version=0")["payload"].value("version", -1);
    }

    // Ann's first upload of p1, folder f with p2 inside, p3 and master m1; Bob and Gus
    // join it as contributors.
    std::string Create()
    {
        // A node is its ID, the revision it was synced at, modified, deleted, the parent's ID,
        // whether it is a folder and whether it is a master. Revision 0 stands for a page the
        // service has not seen yet.
        const std::vector<TNode> nodes = { { "p1", 0 }, { "f", 0, false, false, "", true }, { "p2", 0, false, false, "f" },
                                           { "p3", 0 }, { "m1", 0, false, false, "", false, true } };
        // Pages lie under WFX and masters under Master, each named by its ID. Folder f appears in
        // the index alone and brings no file of its own.
        const TEntries project = { { "Main.wfk", TeamMain(nodes, 0, "") }, { "WFX/p1.wfx", "one" },
                                   { "WFX/p2.wfx", "two" },           { "WFX/p3.wfx", "three" },
                                   { "Master/m1.wfx", "master" } };
        // No project ID is sent and the index carries an empty one: the service makes the ID and
        // returns it in the payload.
        const Json reply = Multipart("/coprojectsync/push", AnnToken,
                                     { { "file", testsupport::ZipOf(project).toStdString(), "p.wft", "application/zip" },
                                       { "message", "first", "", "" } });
        EXPECT_EQ(reply["code"], 0) << reply.dump();
        const std::string id = reply["payload"].value("projectID", std::string());
        // After a failed upload there is no project to join, and the test gets the empty ID back.
        // The failure itself was recorded above without stopping, as this function returns a
        // value.
        if (!id.empty()) {
            EXPECT_EQ(Post("/coprojectsync/addcontributor", AnnToken, { { "id", id }, { "emails", "bob@example.com,gus@example.com" } })["code"], 0);
        }
        // The return value is taken by the ID, so the address of the first revision's index
        // reaches the test through this field.
        FIndexURL = reply["payload"].value("indexURL", std::string());
        return id;
    }
    // The index of a client that synced everything at revision `version`, with changes.
    std::vector<TNode> Synced(int version, std::vector<TNode> changes = {})
    {
        // Stamps all five nodes with the same revision, even those the service last changed
        // earlier. A test that needs the true stamps has to pass them as changes.
        std::vector<TNode> nodes = { { "p1", version }, { "f", version, false, false, "", true }, { "p2", version, false, false, "f" },
                                     { "p3", version }, { "m1", version, false, false, "", false, true } };
        for (const TNode& c : changes) {
            bool found = false;
            for (TNode& n : nodes)
                if (n.id == c.id) {
                    // The whole node is replaced, not just the fields that differ. A change to p2
                    // must therefore repeat its parent "f", and one to m1 its master flag, or the
                    // page would move to the top level and the master would become a page.
                    n = c;
                    found = true;
                }
            // An unknown ID is a new page: Synced(1, { { "p5", 0, true, false, "f" } }) gives the
            // five usual nodes and p5 as the sixth.
            if (!found)
                nodes.push_back(c);
        }
        return nodes;
    }
    Json Check(const std::string& token, const std::string& id, const std::vector<TNode>& nodes, int version)
    {
        // A check uploads the index alone, without page files. The client's revision and the
        // project ID travel inside the index as well as the ID in the form.
        return Multipart("/coprojectsync/check", token,
                         { { "file", TeamMain(nodes, version, id), "index.wfk", "application/octet-stream" },
                           { "id", id, "", "" } });
    }
    Json Merge(const std::string& token, const std::string& id, std::int64_t base, const Json& diff, const QByteArray& patch,
               const std::string& choose = "mine")
    {
        // The base is the revision the client's check was made against. The diff says what is to
        // happen, and the archive brings the changed index with the files of the pages the diff
        // sends.
        return Multipart("/coprojectsync/merge", token,
                         { { "id", id, "", "" }, { "message", "merged", "", "" }, { "baseVersion", std::to_string(base), "", "" },
                           { "choose", choose, "", "" }, { "diff", diff.dump(), "diff.json", "application/json" },
                           { "file", patch.toStdString(), "patch.zip", "application/zip" } });
    }

    // Declared before the server and so destroyed after it: the folder is still there while the
    // server shuts down.
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0, Bob = 0, Gus = 0, Eve = 0;
    std::string AnnToken, BobToken, GusToken, EveToken;
    std::string FIndexURL;
};

} // namespace teamsynctest

using teamsynctest::TeamSyncRoutesTest;
using namespace teamsynctest;

TEST_F(TeamSyncRoutesTest, TheFirstUploadMakesAProjectOfTheCallersTeamAtRevisionOne)
{
    const std::string id = Create();
    // Fatal, since the requests below are all about this project and would say nothing with an
    // empty ID.
    ASSERT_EQ(id.size(), 24u);
    const std::string index = Fetch(FIndexURL).toStdString();
    // Everything was uploaded at revision 0 and comes back stamped 1 and unmodified, with p2 still
    // inside f.
    EXPECT_EQ(Stamps(index), (std::map<std::string, std::string> { { "p1", "1/False" }, { "f", "1/False" },
                                                                    { "p2", "1/False in f" }, { "p3", "1/False" },
                                                                    { "m1", "1/False" } }));
    pugi::xml_document doc;
    doc.load_string(index.c_str());
    EXPECT_EQ(std::string(doc.child("project").child("enterprise").attribute("syncid").value()), id);
    EXPECT_EQ(doc.child("project").child("enterprise").attribute("syncversion").as_int(), 1);
    EXPECT_EQ(Version(id), 1);

    // The team sees it; the project archive of the revision holds the pages.
    const Json list = Get("/coproject/list", BobToken);
    // The list is asked for by Bob, who is a contributor and not the creator, hence IsMine is
    // false further down. The size check is fatal because the entry at 0 is read next.
    ASSERT_EQ(list["payload"].size(), 1u);
    EXPECT_EQ(list["payload"][0]["ID"], id);
    EXPECT_EQ(list["payload"][0]["Title"], "Team");
    EXPECT_EQ(list["payload"][0]["IsMine"], false);
    const Json download = Get("/coprojectsync/download", BobToken, "ID=" + id);
    ASSERT_EQ(download["code"], 0) << download.dump();
    const TEntries archive = testsupport::UnzipAll(Fetch(download["payload"].get<std::string>()));
    EXPECT_EQ(archive.at("WFX/p2.wfx"), "two");
    EXPECT_EQ(Stamps(archive.at("Main.wfk")), Stamps(index));

    // A guest creates nothing, nor does a caller without a team.
    const Json guest = Multipart("/coprojectsync/push", GusToken, { { "file", testsupport::ZipOf({ { "Main.wfk", TeamMain({}, 0, "") } }).toStdString(), "p.wft", "application/zip" } });
    EXPECT_NE(guest["code"], 0);
    const std::int64_t loner = FServer->accounts()->AddUser("lou@example.com", "secret5", "Lou");
    const Json noTeam = Multipart("/coprojectsync/push", FServer->accounts()->NewSession(loner),
                                  { { "file", testsupport::ZipOf({ { "Main.wfk", TeamMain({}, 0, "") } }).toStdString(), "p.wft", "application/zip" } });
    EXPECT_NE(noTeam["code"], 0);
    // Still one project, so the refused upload of the guest left nothing behind in the team.
    EXPECT_EQ(Get("/coproject/list", AnnToken)["payload"].size(), 1u);
}

// Revision 2 (Bob): p2 changed, p3 deleted, p4 added, m1 changed. Each row is Ann's index
// against it, synced at revision 1 unless it says otherwise.
TEST_F(TeamSyncRoutesTest, TheCheckFindsDifferencesAndConflictsAgainstTheRevisionEachPageWasSyncedAt)
{
    const std::string id = Create();
    // Bob's index still lists p3 as an unchanged page. Its deletion is told by the diff alone,
    // which names p3 in its remove list.
    const TEntries patch = { { "Main.wfk", TeamMain(Synced(1, { { "p2", 1, true, false, "f" }, { "p4", 0, true },
                                                               { "m1", 1, true, false, "", false, true } }), 1, id) },
                             { "WFX/p2.wfx", "two by Bob" }, { "WFX/p4.wfx", "four" }, { "Master/m1.wfx", "master by Bob" } };
    const Json merged = Merge(BobToken, id, 1, DiffJson({}, { "p4" }, { "p2" }, { "p3" }, { "m1" }), testsupport::ZipOf(patch));
    ASSERT_EQ(merged["code"], 0) << merged.dump();
    ASSERT_EQ(Version(id), 2);

    struct Case {
        const char* what;
        std::vector<TNode> index;
        int version;
        std::string pages, masters;
        int code;
    } cases[] = {
        { "nothing changed here", Synced(1), 1, "local update:p2 remove:p3 | remote | conflicts ",
          "local update:m1 | remote | conflicts ", 0 },
        { "p1 changed here", Synced(1, { { "p1", 1, true } }), 1, "local update:p2 remove:p3 | remote update:p1 | conflicts ",
          "local update:m1 | remote | conflicts ", 0 },
        { "p2 changed on both sides", Synced(1, { { "p2", 1, true, false, "f" } }), 1,
          "local remove:p3 | remote | conflicts title p2: changed by Bob and by you", "local update:m1 | remote | conflicts ", 0 },
        { "p2 deleted here", Synced(1, { { "p2", 1, false, true, "f" } }), 1,
          "local remove:p3 | remote | conflicts title p2: changed by Bob and deleted by you",
          "local update:m1 | remote | conflicts ", 0 },
        { "p3 changed here, deleted there", Synced(1, { { "p3", 1, true } }), 1,
          "local update:p2 | remote | conflicts title p3: deleted by Bob and changed by you",
          "local update:m1 | remote | conflicts ", 0 },
        { "a new page here", Synced(1, { { "p5", 0, true } }), 1, "local update:p2 remove:p3 | remote add:p5 | conflicts ",
          "local update:m1 | remote | conflicts ", 0 },
        { "both changed the master", Synced(1, { { "m1", 1, true, false, "", false, true } }), 1,
          "local update:p2 remove:p3 | remote | conflicts ", "local | remote | conflicts title m1: changed by Bob and by you", 0 },
        { "in step with revision 2", Synced(2, { { "p3", 1, false, true }, { "p4", 2 } }), 2, "local | remote | conflicts ",
          "local | remote | conflicts ", 2 },
        { "in step, one page changed", Synced(2, { { "p3", 1, false, true }, { "p4", 2, true } }), 2,
          "local | remote update:p4 | conflicts ", "local | remote | conflicts ", 0 },
    };
    // The last two rows keep p3 in the client's index, marked as deleted. The service no longer
    // has it either, so the two agree and p3 appears on neither side.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TNode> index = c.index;
        // p4 is new to a client at revision 1: it is on the service only.
        if (c.version == 1)
            index.erase(std::remove_if(index.begin(), index.end(), [](const TNode& n) { return n.id == "p4"; }), index.end());
        const Json reply = Check(AnnToken, id, index, c.version);
        // Code 0 means there is something to sync and 2 that there is nothing: the row in step
        // with revision 2 gets 2, and the same index with p4 modified gets 0.
        ASSERT_EQ(reply["code"], c.code) << reply.dump();
        std::string pages = Lists(reply["payload"]["page"]);
        if (c.version == 1) {
            // Every row at revision 1 also lacks p4.
            EXPECT_NE(pages.find("add:p4"), std::string::npos);
            // Takes out the six characters and the space after them, so "local add:p4 update:p2"
            // becomes "local update:p2" and the rows need not repeat p4.
            pages.replace(pages.find("add:p4"), 7, "");
        }
        // A page in conflict is named in the message alone and is left out of both sides' lists
        // until one is chosen. With p2 changed on both sides, "local" holds just the removal of
        // p3.
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(Lists(reply["payload"]["master"]), c.masters);
        // The revision compared against, not the client's own: it is 2 for clients at revision 1
        // too, and is what a merge then has to give as its base.
        EXPECT_EQ(reply["payload"]["base_version"], 2);
    }

    // The sides of a conflict: "mine" sends the local change, "theirs" takes the service's.
    const Json conflict = Check(AnnToken, id, Synced(1, { { "p2", 1, true, false, "f" } }), 1)["payload"]["page"]["conflict"];
    EXPECT_EQ(conflict["mine"]["remote"]["update"], Json::array({ "p2" }));
    // The opposite side must be present as an empty array; a null would fail the comparison.
    EXPECT_EQ(conflict["mine"]["local"]["update"], Json::array());
    EXPECT_EQ(conflict["theirs"]["local"]["update"], Json::array({ "p2" }));
    EXPECT_EQ(conflict["theirs"]["remote"]["update"], Json::array());
}

TEST_F(TeamSyncRoutesTest, AMergeAppliesTheClientsPagesToTheNewestRevisionOnly)
{
    const std::string id = Create();
    // Ann changes p1 and adds p5 into folder f after p2.
    const std::vector<TNode> annIndex = Synced(1, { { "p1", 1, true }, { "p5", 0, true, false, "f" } });
    // The archive holds the index and the two pages Ann sends. Her index lists the other pages as
    // well, but their files are not needed.
    const TEntries annPatch = { { "Main.wfk", TeamMain(annIndex, 1, id) }, { "WFX/p1.wfx", "one by Ann" }, { "WFX/p5.wfx", "five" } };

    // Bob merges first (p3); Ann's merge against revision 1 is then refused, and changes nothing.
    const TEntries bobPatch = { { "Main.wfk", TeamMain(Synced(1, { { "p3", 1, true } }), 1, id) }, { "WFX/p3.wfx", "three by Bob" } };
    ASSERT_EQ(Merge(BobToken, id, 1, DiffJson({}, {}, { "p3" }, {}), testsupport::ZipOf(bobPatch))["code"], 0);
    // Ann's p1 and p5 do not overlap with Bob's p3. The refusal rests on the revision alone: her
    // base is 1 and the newest is 2.
    const Json stale = Merge(AnnToken, id, 1, DiffJson({}, { "p5" }, { "p1" }, {}), testsupport::ZipOf(annPatch));
    EXPECT_NE(stale["code"], 0);
    EXPECT_EQ(stale["message"], "The project was changed by another member since your check. Please sync again.");
    EXPECT_EQ(Version(id), 2);

    // A page another member holds is not changed by a merge either.
    ASSERT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", id }, { "pageIDs", "p1" } })["code"], 0);
    // The base is right this time, so Bob's lock on p1 is the one thing in the way. The new page
    // p5 is held back with it.
    const Json locked = Merge(AnnToken, id, 2, DiffJson({ "p3" }, { "p5" }, { "p1" }, {}), testsupport::ZipOf(annPatch));
    EXPECT_EQ(locked["message"], "title p1 is being edited by Bob.");
    EXPECT_EQ(Version(id), 2);
    // Without this the same merge further down would be refused again.
    ASSERT_EQ(Post("/coprojectlock/freelock", BobToken, { { "id", id }, { "pageIDs", "p1" } })["code"], 0);

    // Pulled first: only Bob's p3 and the index come down.
    const Json pull = Multipart("/coprojectsync/pull", AnnToken,
                                { { "id", id, "", "" }, { "message", "", "", "" }, { "baseVersion", "2", "", "" },
                                  { "choose", "mine", "", "" },
                                  { "diff", DiffJson({ "p3" }, { "p5" }, { "p1" }, {}).dump(), "diff.json", "application/json" } });
    // A pull takes the same diff as the merge that follows and reads its local side: p3 is sent
    // down, while p1 and p5, which the client is to send up, are not.
    ASSERT_EQ(pull["code"], 0) << pull.dump();
    const TEntries pulled = testsupport::UnzipAll(Fetch(pull["payload"]["patch"].get<std::string>()));
    std::set<std::string> pulledNames;
    for (const auto& [name, content] : pulled)
        pulledNames.insert(name);
    EXPECT_EQ(pulledNames, (std::set<std::string> { "Main.wfk", "WFX/p3.wfx" }));
    EXPECT_EQ(pulled.at("WFX/p3.wfx"), "three by Bob");

    // The very diff and archive refused under the lock. The index inside still has revision 1
    // stamps, which does not matter as long as the base is the newest revision.
    const Json merged = Merge(AnnToken, id, 2, DiffJson({ "p3" }, { "p5" }, { "p1" }, {}), testsupport::ZipOf(annPatch));
    ASSERT_EQ(merged["code"], 0) << merged.dump();
    EXPECT_EQ(Version(id), 3);
    const std::string index = Fetch(merged["payload"]["index"].get<std::string>()).toStdString();
    // Only what this merge sent gets the new revision 3. Page p3 stays at 2 although Ann's index
    // had it at 1, so stamps of untouched pages come from the service and not from the upload.
    EXPECT_EQ(Stamps(index), (std::map<std::string, std::string> { { "p1", "3/False" }, { "f", "1/False" },
                                                                    { "p2", "1/False in f" }, { "p5", "3/False in f" },
                                                                    { "p3", "2/False" }, { "m1", "1/False" } }));
    const TEntries archive = testsupport::UnzipAll(Fetch(Get("/coprojectsync/download", AnnToken, "ID=" + id)["payload"].get<std::string>()));
    EXPECT_EQ(archive.at("WFX/p1.wfx"), "one by Ann");
    EXPECT_EQ(archive.at("WFX/p3.wfx"), "three by Bob");
    EXPECT_EQ(archive.at("WFX/p5.wfx"), "five");
    EXPECT_EQ(archive.at("WFX/p2.wfx"), "two");

    // Bob, synced at revision 2, now only pulls Ann's work.
    const Json bobCheck = Check(BobToken, id, Synced(2, { { "p1", 1 }, { "p2", 1, false, false, "f" }, { "f", 1, false, false, "", true },
                                                        { "m1", 1, false, false, "", false, true } }), 2);
    // Bob's index gives each page its true stamp, with p3 at 2 and the rest at 1. Page p1 is now
    // at 3 against his 1 and p5 is unknown to him, so both come down, and he has nothing to send.
    EXPECT_EQ(Lists(bobCheck["payload"]["page"]), "local add:p5 update:p1 | remote | conflicts ");

    const Json revisions = Get("/coprojectsync/revisions", BobToken, "ID=" + id);
    // Newest first: entry 0 is revision 3 and entry 2 the first upload.
    ASSERT_EQ(revisions["payload"].size(), 3u);
    EXPECT_EQ(revisions["payload"][0]["Author"], "Ann");
    EXPECT_EQ(revisions["payload"][0]["Message"], "merged");
    EXPECT_EQ(revisions["payload"][2]["Message"], "first");
    // Each revision keeps its own archive, so the first still has the old p1 after Ann's merge
    // replaced it.
    EXPECT_EQ(testsupport::UnzipAll(Fetch(revisions["payload"][2]["URL"].get<std::string>())).at("WFX/p1.wfx"), "one");
}

TEST_F(TeamSyncRoutesTest, AMergeWithNothingToSendTakesAnEmptyArchiveAndKeepsTheRevision)
{
    const std::string id = Create();
    // The archive has no entries, not even an index. That is accepted here because the diff lists
    // nothing; with a page in the diff an archive without an index is refused.
    const QByteArray empty = EmptyZipArchive();
    const Json reply = Merge(AnnToken, id, 1, DiffJson({}, {}, {}, {}), empty);
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    // A merge that changes nothing makes no new revision, but still answers with the address of
    // the current index, read below.
    EXPECT_EQ(Version(id), 1);
    EXPECT_EQ(Stamps(Fetch(reply["payload"]["index"].get<std::string>()).toStdString()).at("p2"), "1/False in f");
    // Without the file field at all, the merge is refused.
    const Json missing = Multipart("/coprojectsync/merge", AnnToken,
                                   { { "id", id, "", "" }, { "baseVersion", "1", "", "" }, { "choose", "mine", "", "" },
                                     { "diff", DiffJson({}, {}, {}, {}).dump(), "diff.json", "application/json" } });
    EXPECT_NE(missing["code"], 0);
}

TEST_F(TeamSyncRoutesTest, ABadPatchChangesNothing)
{
    const std::string id = Create();
    // An index that fits the diff used below, so that each row is wrong in one respect of its
    // archive.
    const std::string main = TeamMain(Synced(1, { { "p1", 1, true } }), 1, id);
    struct Case {
        const char* what;
        QByteArray patch;
    } cases[] = {
        { "not an archive", QByteArray("garbage, not a zip") },
        { "no index", testsupport::ZipOf({ { "WFX/p1.wfx", "x" } }) },
        { "the page is missing", testsupport::ZipOf({ { "Main.wfk", main } }) },
        { "an entry outside the project", testsupport::ZipOf({ { "Main.wfk", main }, { "WFX/p1.wfx", "x" }, { "../evil", "x" } }) },
        { "an unreadable index", testsupport::ZipOf({ { "Main.wfk", "<project" }, { "WFX/p1.wfx", "x" } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The base is the newest revision and nobody holds p1, which leaves the archive as the
        // reason for the refusal.
        const Json reply = Merge(AnnToken, id, 1, DiffJson({}, {}, { "p1" }, {}), c.patch);
        EXPECT_NE(reply["code"], 0);
        EXPECT_FALSE(reply.value("message", std::string()).empty());
        // Also keeps the rows independent: had one been applied, base 1 would be outdated and the
        // next row refused for that reason instead.
        EXPECT_EQ(Version(id), 1);
    }
    const Json badDiff = Multipart("/coprojectsync/merge", AnnToken,
                                   { { "id", id, "", "" }, { "baseVersion", "1", "", "" }, { "diff", "{not json", "d.json", "" },
                                     { "file", EmptyZipArchive().toStdString(), "p.zip", "application/zip" } });
    EXPECT_NE(badDiff["code"], 0);
    // The stored page is read back as well, since an unchanged revision number alone would not
    // show that its content was left alone.
    EXPECT_EQ(testsupport::UnzipAll(Fetch(Get("/coprojectsync/download", AnnToken, "ID=" + id)["payload"].get<std::string>())).at("WFX/p1.wfx"), "one");
}

TEST_F(TeamSyncRoutesTest, EveryRouteChecksTheSessionAndTheTeamRight)
{
    const std::string id = Create();
    const std::string index = TeamMain(Synced(1), 1, id);
    const QByteArray patch = testsupport::ZipOf({ { "Main.wfk", TeamMain(Synced(1, { { "p1", 1, true } }), 1, id) }, { "WFX/p1.wfx", "x" } });
    const Json diff = DiffJson({}, {}, { "p1" }, {});
    // What each caller may do: read (check, download, revisions), write (merge, lock),
    // publish (publish, password, settings) and remove.
    auto rights = [&](const std::string& token) {
        // One character for each request in a fixed order, the letter if it was allowed and a dash
        // if not, so "rrr----" reads and does nothing else. Merge is not among them: an allowed
        // one would make revision 2 and leave base 1 outdated for the next caller.
        std::string out;
        // Code 2 counts as allowed because the index sent here is in step with the project, so a
        // permitted check answers that there is nothing to sync. An answer without a code counts
        // as refused.
        auto ok = [](const Json& j) { return j.value("code", -1) == 0 || j.value("code", -1) == 2; };
        out += ok(Multipart("/coprojectsync/check", token, { { "file", index, "i.wfk", "" }, { "id", id, "", "" } })) ? "r" : "-";
        out += ok(Get("/coprojectsync/download", token, "ID=" + id)) ? "r" : "-";
        out += ok(Get("/coprojectsync/revisions", token, "ID=" + id)) ? "r" : "-";
        out += ok(Post("/coprojectlock/lock", token, { { "id", id }, { "pageIDs", "p3" } })) ? "w" : "-";
        // The lock is given back at once. If it stayed, the next caller would be refused for a
        // page held by someone else rather than for a lack of rights.
        Post("/coprojectlock/freelock", token, { { "id", id }, { "pageIDs", "p3" } });
        out += ok(Post("/coprojectsync/setpassword", token, { { "id", id }, { "password", "abc" } })) ? "p" : "-";
        out += ok(Post("/coprojectsync/config", token, { { "ID", id }, { "config", "{\"a\":1}" } })) ? "p" : "-";
        out += ok(Post("/coprojectsync/publish", token, { { "id", id } })) ? "p" : "-";
        return out;
    };
    const std::int64_t loner = FServer->accounts()->AddUser("lou@example.com", "secret5", "Lou");
    const std::int64_t dan = FServer->accounts()->AddUser("dan@example.com", "secret6", "Dan");
    // Rex and Kim work on the project until the team's administrator Max removes Rex from
    // the team and makes Kim a guest.
    const std::int64_t rex = FServer->accounts()->AddUser("rex@example.com", "secret7", "Rex");
    const std::int64_t kim = FServer->accounts()->AddUser("kim@example.com", "secret8", "Kim");
    const std::int64_t admin = FServer->accounts()->AddUser("max@example.com", "secret9", "Max");
    FServer->accounts()->Store().Transaction([&] {
        for (const auto& [user, role] : std::vector<std::pair<std::int64_t, const char*>> {
                 { dan, "member" }, { rex, "member" }, { kim, "member" }, { admin, "admin" } })
            FServer->accounts()->Store().Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE id = ?), team_role = ?"
                                              " WHERE id = ?", { Ann, std::string(role), user });
    });
    // Dan and Max are left out on purpose. Dan shows that membership of the team gives no access
    // to a project by itself, Max that an administrator needs no place on it.
    ASSERT_EQ(Post("/coprojectsync/addcontributor", AnnToken, { { "id", id }, { "emails", "rex@example.com,kim@example.com" } })["code"], 0);
    // Opened before the removal, so that a session from that time is tried afterwards too.
    const std::string rexBefore = FServer->accounts()->NewSession(rex);
    const std::string maxToken = FServer->accounts()->NewSession(admin);
    // Shows that Rex could do everything beforehand; otherwise the dashes expected later would not
    // prove that the removal took his rights.
    ASSERT_EQ(rights(rexBefore), "rrrwppp");
    ASSERT_EQ(Post("/team/removemember", maxToken, { { "userID", std::to_string(rex) } })["code"], 0);
    ASSERT_EQ(Post("/team/setrole", maxToken, { { "userID", std::to_string(kim) }, { "role", "guest" } })["code"], 0);
    // Built after the removal and the change of role, so the sessions opened inside the table for
    // Kim and Rex are new ones made after it.
    struct Case {
        const char* what;
        std::string token;
        const char* rights;
    } cases[] = {
        { "the owner", AnnToken, "rrrwppp" },
        { "a contributor", BobToken, "rrrwppp" },
        { "a guest reads only", GusToken, "rrr----" },
        { "a contributor made a guest reads only", FServer->accounts()->NewSession(kim), "rrr----" },
        { "a member removed from the team, their old session", rexBefore, "-------" },
        { "a member removed from the team, signed in again", FServer->accounts()->NewSession(rex), "-------" },
        { "the team's administrator", maxToken, "rrrwppp" },
        { "a member not on the project", FServer->accounts()->NewSession(dan), "-------" },
        { "another team", EveToken, "-------" },
        { "no team", FServer->accounts()->NewSession(loner), "-------" },
        { "no session", "", "-------" },
        { "a token nobody holds", "0123456789abcdef", "-------" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rights(c.token), c.rights);
    }
    // A guest's merge is refused; so is everything once a member is removed from the project.
    EXPECT_NE(Merge(GusToken, id, 1, diff, patch)["code"], 0);
    // A lock on a page other than the p3 that rights() takes and frees, so it is still held when
    // Bob is removed.
    ASSERT_EQ(Post("/coprojectlock/lock", BobToken, { { "id", id }, { "pageIDs", "p2" } })["code"], 0);
    ASSERT_EQ(Post("/coprojectsync/removecontributor", AnnToken, { { "id", id }, { "email", "bob@example.com" } })["code"], 0);
    // The same token that had full rights in the table: they are looked up at each request, not
    // fixed when the session begins.
    EXPECT_EQ(rights(BobToken), "-------");
    EXPECT_NE(Merge(BobToken, id, 1, diff, patch)["code"], 0);
    // The removed member's lock went with him.
    EXPECT_TRUE(Get("/coprojectlock/getlocks", AnnToken, "id=" + id)["locks"].empty());
    // Passwords, settings and publishing were allowed many times above and merges refused, and
    // none of it made a new revision.
    EXPECT_EQ(Version(id), 1);
    // Only the owner (or a team manager) removes the project.
    ASSERT_EQ(Post("/coprojectsync/addcontributor", AnnToken, { { "id", id }, { "email", "bob@example.com" } })["code"], 0);
    // Bob is a contributor again and may write and publish, but removing the project takes more
    // than that. He has to try before Ann, while the project still exists.
    EXPECT_NE(Post("/coprojectsync/remove", BobToken, { { "id", id } })["code"], 0);
    EXPECT_EQ(Post("/coprojectsync/remove", AnnToken, { { "id", id } })["code"], 0);
    EXPECT_TRUE(Get("/coproject/list", AnnToken)["payload"].empty());
    EXPECT_NE(Get("/coprojectsync/download", AnnToken, "ID=" + id)["code"], 0);
}

TEST_F(TeamSyncRoutesTest, PublishingShareLinkAndPassword)
{
    const std::string id = Create();
    // A contributor may publish, not just the owner. The reply has Key and ShareURL at its top
    // level, while the later reset answers inside a payload with a lower case key.
    const Json published = Post("/coprojectsync/publish", BobToken, { { "id", id } });
    ASSERT_EQ(published["code"], 0) << published.dump();
    const std::string key = published["Key"].get<std::string>();
    EXPECT_EQ(key.size(), 6u);
    EXPECT_EQ(published["ShareURL"], FServer->baseUrl().toStdString() + "/demo/" + key);
    EXPECT_EQ(published["URL"], published["ShareURL"]);
    httplib::Client client("127.0.0.1", FServer->port());
    // Requested without a token: the key in the address is enough to open the shared page.
    auto page = client.Get("/demo/" + key);
    ASSERT_TRUE(page && page->status == 200);
    EXPECT_NE(page->body.find("title p2"), std::string::npos);

    const Json fetched = Get("/coprojectsync/fetch", GusToken, "Key=" + key);
    ASSERT_EQ(fetched["code"], 0) << fetched.dump();
    EXPECT_EQ(fetched["payload"]["ID"], id);
    EXPECT_EQ(fetched["payload"]["Title"], "Team");
    EXPECT_EQ(testsupport::UnzipAll(Fetch(fetched["payload"]["URL"].get<std::string>())).at("WFX/p1.wfx"), "one");
    // The key alone does not fetch the project archive. Eve gives the right one but belongs to
    // another team.
    EXPECT_NE(Get("/coprojectsync/fetch", EveToken, "Key=" + key)["code"], 0);

    // The longest password accepted, 50 characters. It is also the one still stored at the end, as
    // the two attempts after it are refused for their length of 51 and for the space.
    EXPECT_EQ(Post("/coprojectsync/setpassword", AnnToken, { { "id", id }, { "password", std::string(50, 'x') } })["code"], 0);
    EXPECT_NE(Post("/coprojectsync/setpassword", AnnToken, { { "id", id }, { "password", std::string(51, 'x') } })["code"], 0);
    EXPECT_NE(Post("/coprojectsync/setpassword", AnnToken, { { "id", id }, { "password", "a b" } })["code"], 0);
    // Settings must be a JSON object: an array is valid JSON but refused, while {"a":1} is
    // accepted elsewhere in these tests.
    EXPECT_NE(Post("/coprojectsync/config", AnnToken, { { "ID", id }, { "config", "[1]" } })["code"], 0);

    const Json reset = Post("/coprojectsync/resetshareinfo", AnnToken, { { "ID", id } });
    ASSERT_EQ(reset["code"], 0);
    // A reset replaces the key, so the share address changes with it.
    EXPECT_NE(reset["payload"]["key"], key);
    EXPECT_EQ(reset["payload"]["URL"], FServer->baseUrl().toStdString() + "/demo/" + reset["payload"]["key"].get<std::string>());

    const Json unpublished = Post("/coprojectsync/unpublish", AnnToken, { { "id", id } });
    EXPECT_EQ(unpublished["code"], 0);
    // Unpublishing reports the password still in force, which shows that neither the refused
    // passwords nor the new key altered it.
    EXPECT_EQ(unpublished["Password"], std::string(50, 'x'));
    EXPECT_EQ(Get("/coproject/list", AnnToken)["payload"][0]["Published"], false);

    // Ann may rename Bob as a plain member, because he is in her team; Eve is not, and the same
    // request for her is refused.
    EXPECT_EQ(Post("/user/updatecontractname", AnnToken, { { "email", "bob@example.com" }, { "name", "Robert" } })["code"], 0);
    EXPECT_NE(Post("/user/updatecontractname", AnnToken, { { "email", "eve@example.com" }, { "name", "X" } })["code"], 0);
}
