// The stand-in's personal cloud over loopback: the three-way comparison of a pre-sync
// (base revision from the client's save time, clocks aligned), pushes that build the next
// revision from the latest one, pulls that send only the asked entries, the project list
// and revisions, refusals that change nothing, revisions beyond those kept, and revisions
// stored the old way taken over.
#include "AccountService.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "support/TestSupport.h"
#include "support/ZipEntries.h"

#include <gtest/gtest.h>
#include <atomic>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <map>
#include <set>
#include <string>

namespace {

using Json = nlohmann::json;
using TEntries = testsupport::TZipEntries;

// The entry that makes an archive a project: a first push without it is refused with code 1, as
// the refusals test shows.
const std::string KMain = "Main.wfk";

// Builds a project file with pages p1 to pN and one folder after them. The folder is there to be
// left out of page counts: MainWfk(3) holds four page elements, yet the pre-sync test expects
// latestVersionPageCount to be 3.
std::string MainWfk(int pages)
{
    std::string xml = "<project version=\"2.9\" name=\"P\" ID=\"L1\"><params><projectParam platform=\"WtWeb\"/></params><pages>";
    for (int i = 1; i <= pages; ++i)
        xml += "<page name=\"p" + std::to_string(i) + "\" ID=\"p" + std::to_string(i) + "\" isfolder=\"False\"/>";
    xml += "<page name=\"F\" ID=\"f\" isfolder=\"True\"/></pages></project>";
    return xml;
}

QByteArray Zip(const TEntries& entries) { return testsupport::ZipOf(entries); }
TEntries Unzip(const QByteArray& bytes) { return testsupport::UnzipAll(bytes); }

// The index a client sends with a pre-sync: a JSON array of entry names and MD5s. The digests are
// read from a real archive of the entries by the same function that Digests uses below, so both
// speak of the same content in the same form.
std::string IndexOf(const TEntries& entries)
{
    Json index = Json::array();
    for (const TZipEntryDigest& d : ZipEntryDigests(Zip(entries)))
        index.push_back({ { "name", d.Name.toStdString() }, { "MD5", d.MD5.toStdString() } });
    return index.dump();
}

// Keeps the milliseconds, because the tests place save times only 10 ms after a revision and whole
// seconds would lose that distance. The pattern prints no time zone, so the Z for UTC is appended
// by hand.
std::string TimeText(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString()
        + "Z";
}

// "added:a,b updated:c removed:d" of a diff object, "null" for none.
std::string DiffText(const Json& diff)
{
    // Null is kept apart from an object whose three lists are empty, which yields no text at all.
    // A row that expects "null" therefore fails if the server sends an empty diff instead of none.
    if (diff.is_null())
        return "null";
    std::string out;
    for (const char* list : { "added", "updated", "removed" }) {
        // The set sorts the names, so the expected texts do not depend on the order in which the
        // server lists the entries.
        std::set<std::string> names;
        // The diff is const, and nlohmann's const operator[] needs the key to be there: a diff
        // that is not null must carry "index" with all three lists, even when some are empty.
        for (const Json& e : diff["index"][list])
            names.insert(e["name"].get<std::string>());
        if (names.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += std::string(list) + ':';
        bool first = true;
        for (const std::string& n : names) {
            out += (first ? "" : ",") + n;
            first = false;
        }
    }
    return out;
}

class PersonalCloudRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is a hook outside the server object, so it can be set before the server exists
        // and still holds when a test replaces the server by another.
        personalcloud::SetClockMs([this] { return FNowMs.load(); });
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        // Port 0 lets the system choose a free one, so tests running side by side do not collide;
        // the helpers ask the server for the port on each request. A failed assertion here keeps
        // the test body from running.
        ASSERT_GT(FServer->start(0), 0);
        Ann = FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann");
        Eve = FServer->accounts()->AddUser("eve@example.com", "secret2", "Eve");
        AnnToken = FServer->accounts()->NewSession(Ann);
        EveToken = FServer->accounts()->NewSession(Eve);
    }
    void TearDown() override
    {
        // The server stops first, since its handlers may still ask for the time. The hook holds a
        // pointer to this fixture and would outlive it, so it is cleared before the fixture goes.
        FServer->stop();
        personalcloud::SetClockMs({});
    }

    // The token travels in the query and the form in the body. No answer gives a null Json and an
    // unreadable body a discarded one, so nothing throws in here and the caller's own checks
    // report the failure.
    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Post("/v6" + path + "?Token=" + token, form);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // The query goes behind the token as it stands, without a leading "&" and without escaping, so
    // callers may pass only values that need none, such as "title=Demo&ID=" and an id.
    Json Get(const std::string& path, const std::string& token, const std::string& query = {})
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get("/v6" + path + "?Token=" + token + (query.empty() ? "" : "&" + query));
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // Follows a link out of a reply. It must start with the server's own base URL, which is cut
    // off so that the rest can be asked of the loopback client. No token is added: the link has to
    // work by itself.
    QByteArray Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        // Finding the prefix from position 0 only is a starts-with test. The checks in this
        // function are EXPECT because gtest's ASSERT returns without a value and so cannot stand
        // in a function that returns one.
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        EXPECT_TRUE(res && res->status == 200) << url;
        return res ? QByteArray::fromStdString(res->body) : QByteArray();
    }
    // base: the revision the push's comparison saw ("" sends none, as before).
    Json Push(const std::string& token, const std::string& localId, const TEntries& patch, const Json& diff,
              const std::string& message = "m", const std::string& base = {})
    {
        httplib::Client client("127.0.0.1", FServer->port());
        const QByteArray zip = Zip(patch);
        // The patch carries the bytes of new and changed entries only. A removed entry has no
        // bytes to send and is named in the diff alone.
        httplib::MultipartFormDataItems items = {
            { "title", "Demo", "", "" },
            { "patch", zip.toStdString(), "patch.zip", "application/zip" },
            { "id", localId, "", "" },
            { "diff", diff.dump(), "", "" },
            { "message", message, "", "" },
        };
        // The field is left out altogether rather than sent empty, because a base that is sent
        // gets compared: even "x" is refused as overtaken, while a push without the field goes
        // through.
        if (!base.empty())
            items.push_back({ "baseVersion", base, "", "" });
        auto res = client.Post("/v6/sync/push?Token=" + token, items);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // Sends Ann's pre-sync with both times read from the client's clock. The skew shifts the two
    // alike, so their distance stays true: saved 60,000 ms ago on a clock an hour behind still
    // reads as 60,000 ms before currentTime, and from that the server can align the save time with
    // its own clock.
    Json PreSync(const TEntries& client, std::int64_t savedMs, std::int64_t clientSkewMs = 0,
                 const std::string& localId = "L1")
    {
        return Post("/sync/preSync", AnnToken,
                    { { "title", "Demo" }, { "index", IndexOf(client) }, { "currentTime", TimeText(FNowMs + clientSkewMs) },
                      { "updateTime", TimeText(savedMs + clientSkewMs) }, { "id", localId } });
    }
    // Pushes the whole project as a first upload: its next revision.
    std::string Upload(const TEntries& project)
    {
        // All three lists stay empty, and the entries of the archive are taken all the same. Empty
        // lists also remove nothing, so an entry left out of a second Upload stays in the project.
        Json diff;
        diff["index"] = { { "added", Json::array() }, { "updated", Json::array() }, { "removed", Json::array() } };
        const Json reply = Push(AnnToken, "L1", project, diff);
        EXPECT_EQ(reply["code"], 0) << reply.dump();
        return reply.value("ID", std::string());
    }

    // Declared before the server and so destroyed after it: the folder the server works in
    // outlasts it. It also lets a test start a second server on the same data.
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    // Milliseconds since the epoch, while replies give revision times in whole seconds, so tests
    // divide by 1000 before comparing. The value starts on a full second.
    std::atomic<std::int64_t> FNowMs { 1'800'000'000'000 };   // read by the handler threads
    std::int64_t Ann = 0, Eve = 0;
    std::string AnnToken, EveToken;
};

// Revision 1 holds p1, p2, p3; revision 2 (another machine) changed p1 to "cloud". Each
// row is a client state, its save time and its clock's skew.
TEST_F(PersonalCloudRoutesTest, PreSyncComparesWithTheRevisionTheClientLastHad)
{
    const TEntries rev1 = { { KMain, MainWfk(3) }, { "WFX/p1.wfx", "one" }, { "WFX/p2.wfx", "two" }, { "WFX/p3.wfx", "three" } };
    const std::string id = Upload(rev1);
    ASSERT_EQ(id.size(), 24u);
    const std::int64_t t1 = FNowMs;
    // A minute between the revisions gives each its own time, so that a save at t1 + 10 clearly
    // falls after revision 1 and before revision 2.
    FNowMs += 60'000;
    TEntries rev2 = rev1;
    rev2["WFX/p1.wfx"] = "cloud";
    // A second upload under the same local id adds a revision to the same project, so the id must
    // not change.
    ASSERT_EQ(Upload(rev2), id);
    const std::int64_t t2 = FNowMs;
    FNowMs += 60'000;

    // Takes the entries by value and changes the copy, so rev1 and rev2 stay as they are for the
    // other rows. A name already there is overwritten, a new one is added.
    auto with = [](TEntries e, std::initializer_list<std::pair<const std::string, std::string>> changes,
                   bool dropP3 = false) {
        for (const auto& [k, v] : changes)
            e[k] = v;
        if (dropP3)
            e.erase("WFX/p3.wfx");
        return e;
    };
    // The save time is given on the server's clock; PreSync applies the skew. The push and pull
    // columns are in the form DiffText writes.
    struct Case {
        const char* what;
        TEntries client;
        std::int64_t savedMs;
        std::int64_t skewMs;
        const char* push;
        const char* pull;
    };
    // An entry is to push when the client differs from the base, and to pull when the cloud
    // differs from it. With revision 1 as base, a local page 2 goes to push and the cloud's page 1
    // to pull. A page 1 changed on both sides shows in both lists, unless both sides hold the same
    // content: then there is nothing to do.
    const Case cases[] = {
        { "revision 1 untouched, saved before revision 2", rev1, t1 + 10, 0, "null", "updated:WFX/p1.wfx" },
        { "in step with revision 2", rev2, t2 + 10, 0, "null", "null" },
        { "page 2 changed here, page 1 in the cloud", with(rev1, { { "WFX/p2.wfx", "local" } }), t1 + 10, 0,
          "updated:WFX/p2.wfx", "updated:WFX/p1.wfx" },
        { "page 1 changed on both sides", with(rev1, { { "WFX/p1.wfx", "local" } }), t1 + 10, 0, "updated:WFX/p1.wfx",
          "updated:WFX/p1.wfx" },
        // Saved after revision 2 arrived, but never synced with it: the entries it holds
        // tell that revision 1 is its base.
        { "page 2 changed here after revision 2 arrived", with(rev1, { { "WFX/p2.wfx", "local" } }), t2 + 10, 0,
          "updated:WFX/p2.wfx", "updated:WFX/p1.wfx" },
        // Page 1 changed again after syncing revision 2 holds as much of revision 1 as of
        // 2: the older base wins, and the user decides instead of a silent overwrite.
        { "page 1 changed again after revision 2", with(rev2, { { "WFX/p1.wfx", "again" } }), t2 + 10, 0,
          "updated:WFX/p1.wfx", "updated:WFX/p1.wfx" },
        { "page 1 changed alike on both sides", with(rev1, { { "WFX/p1.wfx", "cloud" } }), t1 + 10, 0, "null", "null" },
        { "page 3 removed and a page added here", with(rev2, { { "WFX/p4.wfx", "four" } }, true), t2 + 10, 0,
          "added:WFX/p4.wfx removed:WFX/p3.wfx", "null" },
        // The client's clock runs an hour behind: its save time is aligned, so revision 2
        // (added after the save) is still news to it.
        { "clock an hour behind", rev1, t1 + 10, -3'600'000, "null", "updated:WFX/p1.wfx" },
        { "clock an hour ahead, in step", rev2, t2 + 10, 3'600'000, "null", "null" },
    };
    // A pre-sync only compares, so the rows share one cloud and may run in any order: each must be
    // answered with the same id, page count and revision time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = PreSync(c.client, c.savedMs, c.skewMs);
        ASSERT_EQ(reply["code"], 0) << reply.dump();
        EXPECT_EQ(DiffText(reply["push"]), c.push);
        EXPECT_EQ(DiffText(reply["pull"]), c.pull);
        EXPECT_EQ(reply["ID"], id);
        EXPECT_EQ(reply["latestVersionPageCount"], 3);
        // The reply counts in seconds: revision 2 came at 1,800,000,060,000 ms, which is
        // 1,800,000,060 here.
        EXPECT_EQ(reply["latestVersionTime"], t2 / 1000);
    }
    // A project the cloud does not know: everything is to push, nothing to pull.
    const Json fresh = PreSync(rev1, FNowMs, 0, "L2");
    EXPECT_EQ(DiffText(fresh["push"]), "added:Main.wfk,WFX/p1.wfx,WFX/p2.wfx,WFX/p3.wfx");
    EXPECT_TRUE(fresh["pull"].is_null());
    EXPECT_EQ(fresh["ID"], "");
}

// Revision 2 changes p1, adds p3 and removes p2 with a patch of just two entries. What the patch
// and diff do not name, here the project file and the thumbnail, must come over from revision 1.
TEST_F(PersonalCloudRoutesTest, PushBuildsTheNextRevisionAndPullSendsOnlyTheAskedEntries)
{
    const TEntries rev1 = { { KMain, MainWfk(2) }, { "WFX/p1.wfx", "one" }, { "WFX/p2.wfx", "two" },
                            { "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/p1.png", "thumb" } };
    const std::string id = Upload(rev1);
    FNowMs += 1000;
    Json diff;
    // The braces matter to nlohmann: the innermost pair is a name and its value, the next level
    // makes an object of it, and the outer one an array. With one level fewer the list would be an
    // object instead of an array of entries.
    diff["index"] = { { "added", { { { "name", "WFX/p3.wfx" } } } },
                      { "updated", { { { "name", "WFX/p1.wfx" } } } },
                      { "removed", { { { "name", "WFX/p2.wfx" } } } } };
    const Json pushed = Push(AnnToken, "L1", { { "WFX/p1.wfx", "ONE" }, { "WFX/p3.wfx", "three" } }, diff, "second");
    ASSERT_EQ(pushed["code"], 0) << pushed.dump();
    EXPECT_EQ(pushed["ID"], id);

    const Json download = Get("/sync/download", AnnToken, "ID=" + id);
    ASSERT_EQ(download["code"], 0) << download.dump();
    const TEntries latest = Unzip(Fetch(download["URL"]));
    const TEntries expected = { { KMain, MainWfk(2) }, { "WFX/p1.wfx", "ONE" }, { "WFX/p3.wfx", "three" },
                                { "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/p1.png", "thumb" } };
    EXPECT_EQ(latest, expected);

    Json pullDiff;
    pullDiff["index"] = { { "added", { { { "name", "WFX/p3.wfx" } } } }, { "updated", { { { "name", "WFX/p1.wfx" } } } },
                          { "removed", { { { "name", "WFX/p2.wfx" } } } } };
    // The pull names p2 as removed, but there are no bytes to send for it, so the patch that comes
    // back holds only p1 and p3, both as they are in the latest revision.
    const Json pulled = Post("/sync/pull", AnnToken, { { "title", "Demo" }, { "id", "L1" }, { "diff", pullDiff.dump() } });
    ASSERT_EQ(pulled["code"], 0) << pulled.dump();
    EXPECT_EQ(pulled["ID"], id);
    const TEntries patch = Unzip(Fetch(pulled["URL"]));
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(patch, (TEntries { { "WFX/p1.wfx", "ONE" }, { "WFX/p3.wfx", "three" } }));

    // Newest first, each with its archive.
    const Json revisions = Get("/sync/revisions2", AnnToken, "title=Demo&ID=" + id);
    ASSERT_EQ(revisions["code"], 0);
    ASSERT_EQ(revisions["revisions"].size(), 2u);
    EXPECT_EQ(revisions["revisions"][0]["Message"], "second");
    EXPECT_EQ(revisions["revisions"][1]["Message"], "m");
    EXPECT_EQ(revisions["revisions"][0]["PreviewURL"], "-");
    // Revision 1 must still come back whole, with p2 and the old p1, after revision 2 removed the
    // one and changed the other.
    EXPECT_EQ(Unzip(Fetch(revisions["revisions"][1]["URL"])), rev1);
}

// A push of one changed entry does the same work in the store, which every other request
// waits for, whether the project holds a hundred entries or twenty thousand: nothing it
// does while holding the store goes through all of the project's entries.
TEST_F(PersonalCloudRoutesTest, APushOfOneEntryWorksTheStoreAlikeWhateverTheProjectsSize)
{
    TStandInStore& store = FServer->accounts()->Store();
    // The number added to 100000000 keeps nine digits up to the largest project here, so names are
    // equally long in both and only the number of entries differs.
    const auto name = [](int i) { return "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA/" + std::to_string(100000000 + i) + ".png"; };
    const auto stepsOfAOneEntryPush = [&](const std::string& localId, int entries) -> std::int64_t {
        TEntries project = { { KMain, MainWfk(1) } };
        for (int i = 0; i < entries; ++i)
            project[name(i)] = "picture " + std::to_string(i);
        Json none;
        none["index"] = { { "added", Json::array() }, { "updated", Json::array() }, { "removed", Json::array() } };
        const Json first = Push(AnnToken, localId, project, none);
        EXPECT_EQ(first["code"], 0) << first.dump().substr(0, 300);
        FNowMs += 1000;
        Json diff;
        diff["index"] = { { "added", Json::array() }, { "updated", { { { "name", name(1) } } } }, { "removed", Json::array() } };
        // The counter is read right before and right after the small push. The first upload, whose
        // work does grow with the project, and the download that checks the result stay outside
        // the measure.
        const std::int64_t before = store.StepsRun();
        const Json pushed = Push(AnnToken, localId, { { name(1), "changed" } }, diff);
        const std::int64_t steps = store.StepsRun() - before;
        EXPECT_EQ(pushed["code"], 0) << pushed.dump().substr(0, 300);
        const TEntries latest = Unzip(Fetch(Get("/sync/download", AnnToken, "ID=" + pushed.value("ID", std::string())).value("URL", std::string())));
        // One more than the pictures, for Main.wfk. A push that was quick because it dropped the
        // unchanged entries would be caught here.
        EXPECT_EQ(latest.size(), size_t(entries) + 1);
        EXPECT_EQ(latest.at(name(1)), "changed");
        EXPECT_EQ(latest.at(name(0)), "picture 0");
        return steps;
    };
    const std::int64_t small = stepsOfAOneEntryPush("L-small", 100);
    const std::int64_t large = stepsOfAOneEntryPush("L-large", 20000);
    // Shows that the counter counts at all; without it the comparison below would say nothing
    // about the work done.
    ASSERT_GT(small, 0);
    // The large project has 200 times the entries, so any pass over all of them would go far
    // beyond twice the steps. The factor of two leaves room for differences that do not grow with
    // the project.
    EXPECT_LT(large, small * 2) << "a one-entry push into 20,000 entries ran " << large << " steps in the store against "
                                << small << " into 100";
}

// A push names the newest revision its comparison saw: when another device pushed in
// between, it is refused and keeps nothing; named right (or not named, as an older client
// sends it) it goes through.
TEST_F(PersonalCloudRoutesTest, APushThatAnotherDeviceOvertookIsRefused)
{
    const TEntries rev1 = { { KMain, MainWfk(2) }, { "WFX/p1.wfx", "one" }, { "WFX/p2.wfx", "two" } };
    Json none;
    none["index"] = { { "added", Json::array() }, { "updated", Json::array() }, { "removed", Json::array() } };
    // A project not yet in the cloud reports revision 0, and "0" is then the right base for the
    // push that creates it.
    EXPECT_EQ(PreSync(rev1, FNowMs)["latestVersion"], 0) << "nothing in the cloud yet";
    const Json first = Push(AnnToken, "L1", rev1, none, "first", "0");
    ASSERT_EQ(first["code"], 0) << first.dump();
    const std::string id = first["ID"];
    FNowMs += 1000;
    const TEntries mine = { { KMain, MainWfk(2) }, { "WFX/p1.wfx", "mine" }, { "WFX/p2.wfx", "two" } };
    const Json seen = PreSync(mine, FNowMs);
    ASSERT_EQ(seen["latestVersion"], 1) << seen.dump();

    // The other device's push, without a base.
    FNowMs += 1000;
    ASSERT_EQ(Push(AnnToken, "L1", { { "WFX/p2.wfx", "theirs" } }, none, "other device")["code"], 0);
    // After the other device's push the newest revision is 2. So "1" is overtaken, "0" claims an
    // empty cloud, "x" is no number, and only "2" matches. It has to come last, since it creates
    // revision 3 and would make any later "2" outdated.
    const struct {
        const char* base;
        int code;
    } cases[] = { { "1", personalcloud::KCodeNewerRevision }, { "0", personalcloud::KCodeNewerRevision },
                  { "x", personalcloud::KCodeNewerRevision }, { "2", 0 } };
    // Two revisions exist before the loop and only an accepted push adds one, so the expected
    // counts run 2, 2, 2, 3.
    int revisions = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        const Json pushed = Push(AnnToken, "L1", { { "WFX/p1.wfx", "mine" } }, none, "mine", c.base);
        EXPECT_EQ(pushed["code"], c.code) << pushed.dump();
        revisions += c.code == 0 ? 1 : 0;
        EXPECT_EQ(Get("/sync/revisions2", AnnToken, "ID=" + id)["revisions"].size(), size_t(revisions));
    }
    // The accepted push sent p1 only and was built on revision 2, so p2 must be the other
    // device's.
    const TEntries latest = Unzip(Fetch(Get("/sync/download", AnnToken, "ID=" + id)["URL"]));
    EXPECT_EQ(latest.at("WFX/p1.wfx"), "mine");
    EXPECT_EQ(latest.at("WFX/p2.wfx"), "theirs") << "the other device's change is kept";
}

// Eve uses the right title, local id and project id throughout, so only the owner check can turn
// her away.
TEST_F(PersonalCloudRoutesTest, ListExistsAndDeleteKeepToTheOwner)
{
    const std::string id = Upload({ { KMain, MainWfk(4) }, { "WFX/p1.wfx", "one" } });
    const Json list = Get("/sync/list", AnnToken);
    ASSERT_EQ(list["projects"].size(), 1u);
    EXPECT_EQ(list["projects"][0]["ID"], id);
    EXPECT_EQ(list["projects"][0]["Title"], "Demo");
    // No field of the push names the platform; the value matches the projectParam in the uploaded
    // Main.wfk.
    EXPECT_EQ(list["projects"][0]["Platform"], "WtWeb");
    EXPECT_EQ(list["projects"][0]["LatestVersionTime"], FNowMs / 1000);
    EXPECT_EQ(Get("/sync/list", EveToken)["projects"].size(), 0u);

    EXPECT_EQ(Post("/sync/exists", AnnToken, { { "title", "Demo" }, { "id", "L1" } })["exist"], true);
    EXPECT_EQ(Post("/sync/exists", EveToken, { { "title", "Demo" }, { "id", "L1" } })["exist"], false);

    EXPECT_NE(Get("/sync/delete", EveToken, "ID=" + id)["code"], 0);
    EXPECT_NE(Get("/sync/download", EveToken, "ID=" + id)["code"], 0);
    // Ann's delete succeeding also shows that Eve's attempt before it left the project in place.
    EXPECT_EQ(Get("/sync/delete", AnnToken, "ID=" + id)["code"], 0);
    const Json gone = Post("/sync/exists", AnnToken, { { "title", "Demo" }, { "id", "L1" } });
    // Asking for a project that is gone is no error: the code is 0 and only "exist" turns false.
    EXPECT_EQ(gone["code"], 0);
    EXPECT_EQ(gone["exist"], false);
    // This was the only project in the store, so any row left here would be an entry that outlived
    // its project.
    EXPECT_EQ(FServer->accounts()->CountRows("cloud_entry_spans"), 0);
}

// Each refusal answers a code other than 0 with a message and leaves the cloud as it was.
TEST_F(PersonalCloudRoutesTest, RefusalsChangeNothing)
{
    const std::string id = Upload({ { KMain, MainWfk(1) }, { "WFX/p1.wfx", "one" } });
    Json emptyDiff;
    emptyDiff["index"] = { { "added", Json::array() }, { "updated", Json::array() }, { "removed", Json::array() } };
    // The request is kept as a function and sent inside the loop, so that a failure is reported
    // under the name of its row.
    struct Case {
        const char* what;
        std::function<Json()> call;
        int code;
    };
    // Push zips whatever it is given, so the row with a patch that is no archive has to build its
    // request itself.
    httplib::Client raw("127.0.0.1", FServer->port());
    const Case cases[] = {
        { "no session", [&] { return Post("/sync/preSync", "", { { "index", "[]" } }); }, TAccountService::KCodeNotSignedIn },
        { "index not JSON", [&] { return Post("/sync/preSync", AnnToken, { { "index", "{" }, { "currentTime", TimeText(FNowMs) }, { "updateTime", TimeText(FNowMs) }, { "id", "L1" } }); }, 1 },
        { "time not a time", [&] { return Post("/sync/preSync", AnnToken, { { "index", "[]" }, { "currentTime", "yesterday" }, { "updateTime", TimeText(FNowMs) }, { "id", "L1" } }); }, 1 },
        { "patch not a zip", [&] {
              httplib::MultipartFormDataItems items = { { "title", "Demo", "", "" }, { "patch", "not a zip", "p.zip", "" },
                                                        { "id", "L1", "", "" }, { "diff", emptyDiff.dump(), "", "" } };
              auto res = raw.Post("/v6/sync/push?Token=" + AnnToken, items);
              return res ? Json::parse(res->body) : Json();
          }, 1 },
        { "archive without Main.wfk", [&] { return Push(AnnToken, "L9", { { "WFX/x.wfx", "x" } }, emptyDiff); }, 1 },
        { "pull of an unknown project", [&] { return Post("/sync/pull", AnnToken, { { "id", "nope" }, { "diff", "{}" } }); }, 1 },
        { "revisions of another user's project", [&] { return Get("/sync/revisions2", EveToken, "ID=" + id); }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = c.call();
        // A reply object without a code counts as 0 and so fails, since each row expects a
        // refusal.
        EXPECT_EQ(reply.value("code", 0), c.code) << reply.dump();
        EXPECT_FALSE(reply.value("message", std::string()).empty());
    }
    // Still the one project and one revision of the first upload: the refused push under L9 must
    // not leave a project without a revision behind.
    EXPECT_EQ(FServer->accounts()->CountRows("cloud_projects"), 1);
    EXPECT_EQ(FServer->accounts()->CountRows("cloud_revisions"), 1);
}

// Entry name -> MD5 of a project's entries, as a revision of it holds them.
std::map<std::string, std::string> Digests(const TEntries& entries)
{
    std::map<std::string, std::string> out;
    for (const TZipEntryDigest& d : ZipEntryDigests(Zip(entries)))
        out[d.Name.toStdString()] = d.MD5.toStdString();
    return out;
}

// Beyond the 200 revisions kept, the oldest go with the rows of their entries; an entry
// unchanged since before them is still in every revision kept, and a client at the oldest
// kept revision compares with it.
TEST_F(PersonalCloudRoutesTest, RevisionsBeyondThoseKeptTakeTheirRowsAlong)
{
    // Revision n differs from its neighbours only in turn.wfx, whose content is the number itself,
    // so each revision can be told from any other.
    const auto revision = [](int n) {
        return TEntries { { KMain, MainWfk(1) }, { "WFX/still.wfx", "as ever" }, { "WFX/turn.wfx", std::to_string(n) } };
    };
    const std::string id = Upload(revision(1));
    const std::int64_t first = FNowMs;
    Json none;
    none["index"] = { { "added", Json::array() }, { "updated", Json::array() }, { "removed", Json::array() } };
    // These 204 pushes lead to revision 205, one second apart: revision n arrives at first + (n -
    // 1) * 1000.
    for (int n = 2; n <= 205; ++n) {
        FNowMs += 1000;
        ASSERT_EQ(Push(AnnToken, "L1", { { "WFX/turn.wfx", std::to_string(n) } }, none)["code"], 0) << n;
    }
    EXPECT_EQ(Get("/sync/revisions2", AnnToken, "ID=" + id)["revisions"].size(), 200u);
    TStandInStore& store = FServer->accounts()->Store();
    // With 200 kept out of 205, revisions 1 to 5 are gone. Checked are the oldest one left, one in
    // the middle and the newest.
    for (int n : { 6, 100, 205 }) {
        SCOPED_TRACE(n);
        std::map<std::string, std::string> entries;
        store.Transaction([&] { entries = personalcloud::RevisionEntries(store, id, n); });
        EXPECT_EQ(entries, Digests(revision(n)));
    }
    // The two unchanged entries once; the changing one for each revision kept.
    EXPECT_EQ(FServer->accounts()->CountRows("cloud_entry_spans"), 202);
    // Revision 6 arrived at first + 5000, so a save 10 ms later makes it the base. Only turn.wfx
    // has changed since, and nothing was changed here.
    const Json oldest = PreSync(revision(6), first + 5000 + 10);
    ASSERT_EQ(oldest["code"], 0) << oldest.dump();
    EXPECT_EQ(DiffText(oldest["push"]), "null");
    EXPECT_EQ(DiffText(oldest["pull"]), "updated:WFX/turn.wfx");
}

// A database whose revisions were stored the old way, every entry's row again for every
// revision, is taken over when the stand-in starts on it: every revision holds what it
// held, a pre-sync and a pull answer as before, and pushes go on from it.
TEST_F(PersonalCloudRoutesTest, RevisionsStoredTheOldWayAreTakenOver)
{
    const TEntries rev1 = { { KMain, MainWfk(3) }, { "WFX/p1.wfx", "one" }, { "WFX/p2.wfx", "two" }, { "WFX/p3.wfx", "three" } };
    const std::string id = Upload(rev1);
    const std::int64_t t1 = FNowMs;
    FNowMs += 60'000;
    Json diff;
    diff["index"] = { { "added", Json::array() }, { "updated", { { { "name", "WFX/p1.wfx" } } } },
                      { "removed", { { { "name", "WFX/p3.wfx" } } } } };
    ASSERT_EQ(Push(AnnToken, "L1", { { "WFX/p1.wfx", "cloud" } }, diff)["code"], 0);
    const std::int64_t t2 = FNowMs;
    FNowMs += 60'000;
    diff["index"] = { { "added", { { { "name", "WFX/p3.wfx" } } } }, { "updated", Json::array() }, { "removed", Json::array() } };
    // Page 3 returns with the content it had in revision 1, so it is held in revisions 1 and 3 but
    // not in 2. The takeover must keep that gap and not join the two stretches into one.
    ASSERT_EQ(Push(AnnToken, "L1", { { "WFX/p3.wfx", "three" } }, diff)["code"], 0);
    FNowMs += 60'000;
    const TEntries rev2 = { { KMain, MainWfk(3) }, { "WFX/p1.wfx", "cloud" }, { "WFX/p2.wfx", "two" } };
    const TEntries rev3 = { { KMain, MainWfk(3) }, { "WFX/p1.wfx", "cloud" }, { "WFX/p2.wfx", "two" }, { "WFX/p3.wfx", "three" } };

    // The rows as the stand-in stored them before: one per entry per revision.
    TStandInStore& store = FServer->accounts()->Store();
    store.Transaction([&] {
        store.Exec("CREATE TABLE cloud_entries (project_id TEXT NOT NULL, rev INTEGER NOT NULL, name TEXT NOT NULL,"
                   " md5 TEXT NOT NULL, PRIMARY KEY (project_id, rev, name))");
        for (const auto& [rev, entries] : { std::pair { 1, rev1 }, std::pair { 2, rev2 }, std::pair { 3, rev3 } })
            for (const auto& [name, md5] : Digests(entries))
                store.Exec("INSERT INTO cloud_entries (project_id, rev, name, md5) VALUES (?, ?, ?, ?)", { id, rev, name, md5 });
        // With the new table gone, the old rows are the only source left: what the restarted
        // server answers must come from taking them over.
        store.Exec("DROP TABLE cloud_entry_spans");
    });
    FServer->stop();
    // The old server is destroyed before the new one is made, so that two never work on the same
    // folder at once.
    FServer.reset();
    FServer = std::make_unique<StandInServer>(FData.path());
    AddStandardRoutes(*FServer);
    ASSERT_GT(FServer->start(0), 0);

    // The earlier store reference died with the first server, so everything from here on goes
    // through this one. Ann's token still works after the restart.
    TStandInStore& taken = FServer->accounts()->Store();
    // Starts as true, so the check after the loop can pass only if the query really ran and found
    // no such table.
    bool oldTable = true;
    for (const auto& [rev, entries] : { std::pair { 1, rev1 }, std::pair { 2, rev2 }, std::pair { 3, rev3 } }) {
        SCOPED_TRACE(rev);
        std::map<std::string, std::string> held;
        taken.Transaction([&] {
            held = personalcloud::RevisionEntries(taken, id, rev);
            oldTable = taken.QueryOne("SELECT 1 FROM sqlite_master WHERE name = 'cloud_entries'").has_value();
        });
        EXPECT_EQ(held, Digests(entries));
    }
    EXPECT_FALSE(oldTable);
    // From revision 1 only p1 is news, because p3 is back with its old content. From revision 2,
    // which lacks p3, the same cloud gives p3 as added. Mixed up revisions would show in these
    // rows.
    const struct {
        const char* what;
        TEntries client;
        std::int64_t savedMs;
        const char* push;
        const char* pull;
    } cases[] = {
        { "at revision 1", rev1, t1 + 10, "null", "updated:WFX/p1.wfx" },
        { "at revision 2 with page 2 changed", { { KMain, MainWfk(3) }, { "WFX/p1.wfx", "cloud" }, { "WFX/p2.wfx", "mine" } },
          t2 + 10, "updated:WFX/p2.wfx", "added:WFX/p3.wfx" },
        { "in step", rev3, FNowMs, "null", "null" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Json reply = PreSync(c.client, c.savedMs);
        ASSERT_EQ(reply["code"], 0) << reply.dump();
        EXPECT_EQ(DiffText(reply["push"]), c.push);
        EXPECT_EQ(DiffText(reply["pull"]), c.pull);
        EXPECT_EQ(reply["latestVersion"], 3);
    }
    Json pullDiff;
    pullDiff["index"] = { { "added", { { { "name", "WFX/p3.wfx" } } } }, { "updated", { { { "name", "WFX/p1.wfx" } } } },
                          { "removed", Json::array() } };
    const Json pulled = Post("/sync/pull", AnnToken, { { "id", "L1" }, { "diff", pullDiff.dump() } });
    ASSERT_EQ(pulled["code"], 0) << pulled.dump();
    EXPECT_EQ(Unzip(Fetch(pulled["URL"])), (TEntries { { "WFX/p1.wfx", "cloud" }, { "WFX/p3.wfx", "three" } }));

    // A push on top: the unchanged entries carry on, the changed one starts anew.
    diff["index"] = { { "added", Json::array() }, { "updated", { { { "name", "WFX/p2.wfx" } } } }, { "removed", Json::array() } };
    ASSERT_EQ(Push(AnnToken, "L1", { { "WFX/p2.wfx", "four" } }, diff)["code"], 0);
    TEntries rev4 = rev3;
    rev4["WFX/p2.wfx"] = "four";
    // The push above came at FNowMs and revision 3 a minute earlier, so a save 10 ms before now
    // lies between them and revision 3 is the base.
    const Json after = PreSync(rev3, FNowMs - 10);
    EXPECT_EQ(DiffText(after["push"]), "null");
    EXPECT_EQ(DiffText(after["pull"]), "updated:WFX/p2.wfx");
    std::map<std::string, std::string> held;
    // The numbering goes on from the revisions taken over, so the new one is 4.
    taken.Transaction([&] { held = personalcloud::RevisionEntries(taken, id, 4); });
    EXPECT_EQ(held, Digests(rev4));
}

} // namespace
