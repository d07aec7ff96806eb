// The stand-in's style libraries over loopback: a sync compares the client's library file
// with the stored styles (adds, deletions on either side, the styles the client lacks as
// a patch) and bumps the version only for a change; upload, patch, download, list, check,
// sharing under both spellings of the shared-users path, removal by owner and member, the
// styles a library may hold, and a patch unpacked while others use the store.
#include "AccountService.h"
#include "LocalClient.h"
#include "StandInServer.h"
#include "support/TestSupport.h"
#include "support/ZipEntries.h"

#include <QDirIterator>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace {

using Json = nlohmann::json;

// A library file: "s1:S" a synchronised style, "s3:N" a new one, "s1:D" a tombstone.
std::string LibXml(const std::string& styles, const std::string& name = "Mine")
{
    std::string xml = "<lib id=\"local-1\" name=\"" + name + "\" description=\"d\">";
    std::istringstream in(styles);
    std::string item;
    while (in >> item) {
        const std::string id = item.substr(0, item.find(':'));
        const char state = item.back();
        xml += "<style id=\"" + id + "\" name=\"" + id + "\" owner=\"ann@example.com\" comTypeID=\"Button\" isdeleted=\""
            + (state == 'D' ? "True" : "False") + "\" createtime=\"2026-01-01 10:00:00\" isSync=\""
            + (state == 'N' ? "False" : "True") + "\"/>";
    }
    return xml + "</lib>";
}

// The transfer archive of the styles named (each with its style file and thumbnail).
std::string StyleZip(const std::string& styles)
{
    testsupport::TZipEntries entries { { "index.xml", LibXml(styles) } };
    std::istringstream in(styles);
    std::string item;
    while (in >> item) {
        const std::string id = item.substr(0, item.find(':'));
        entries["thumbs/" + id + ".png"] = "png of " + id;
        entries[id + ".xml"] = "<style><color>" + id + "</color></style>";
    }
    return testsupport::ZipOf(entries).toStdString();
}

std::string Joined(const Json& array)
{
    std::set<std::string> ids;
    for (const Json& v : array)
        ids.insert(v.get<std::string>());
    std::string out;
    for (const std::string& id : ids)
        out += (out.empty() ? "" : " ") + id;
    return out;
}

class StyleRoutesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        ASSERT_GT(FServer->start(0), 0);
        Ann = FServer->accounts()->NewSession(FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann"));
        Bob = FServer->accounts()->NewSession(FServer->accounts()->AddUser("bob@example.com", "secret2", "Bob"));
        Eve = FServer->accounts()->NewSession(FServer->accounts()->AddUser("eve@example.com", "secret3", "Eve"));
    }
    void TearDown() override { FServer->stop(); }

    Json Parse(const httplib::Result& res) { return res ? Json::parse(res->body, nullptr, false) : Json(); }
    Json Get(const std::string& path, const std::string& token, const std::string& query = {})
    {
        httplib::Client client = LocalClient(FServer->port());
        return Parse(client.Get("/v6" + path + "?Token=" + token + (query.empty() ? "" : "&" + query)));
    }
    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        httplib::Client client = LocalClient(FServer->port());
        return Parse(client.Post("/v6" + path + "?Token=" + token, form));
    }
    Json PostFile(const std::string& path, const std::string& token, const std::string& content,
                  const httplib::MultipartFormDataItems& fields = {})
    {
        httplib::Client client = LocalClient(FServer->port());
        httplib::MultipartFormDataItems items = fields;
        items.push_back({ "file", content, "file.zip", "application/zip" });
        return Parse(client.Post("/v6" + path + "?Token=" + token, items));
    }
    std::string Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client = LocalClient(FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        return res && res->status == 200 ? res->body : std::string();
    }
    // Ann's library with the styles given, at version 1.
    std::string Uploaded(const std::string& styles)
    {
        const Json reply = PostFile("/style/upload", Ann, StyleZip(styles));
        EXPECT_EQ(reply["code"], 0) << reply.dump();
        EXPECT_EQ(reply["payload"]["version"], 1);
        return reply["payload"]["id"].get<std::string>();
    }
    Json Sync(const std::string& token, const std::string& id, int version, const std::string& styles)
    {
        return PostFile("/style/sync", token, LibXml(styles),
                        { { "id", id, "", "" }, { "version", std::to_string(version), "", "" } })["payload"];
    }
    int Version(const std::string& id)
    {
        const Json list = Get("/style/list", Ann);   // kept: the loop reads inside it
        for (const Json& lib : list["payload"]["libs"])
            if (lib["id"] == id)
                return lib["version"].get<int>();
        return -1;
    }
    // The style identifiers of the library file in a patch or download archive, with
    // "+" for each whose style file and thumbnail came along.
    std::string ArchiveStyles(const std::string& url)
    {
        if (url.empty())
            return "";
        const testsupport::TZipEntries entries = testsupport::UnzipAll(QByteArray::fromStdString(Fetch(url)));
        std::string out;
        const auto index = entries.find("index.xml");
        if (index == entries.end())
            return "no index";
        size_t at = 0;
        std::set<std::string> ids;
        while ((at = index->second.find("<style id=\"", at)) != std::string::npos) {
            at += 11;
            ids.insert(index->second.substr(at, index->second.find('"', at) - at));
        }
        for (const std::string& id : ids)
            out += (out.empty() ? "" : " ") + id
                + (entries.count(id + ".xml") && entries.count("thumbs/" + id + ".png") ? "+" : "");
        return out;
    }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::string Ann, Bob, Eve;
};

struct TSyncCase {
    const char* Name;
    // What happened at the service since Ann's version 1 (through Bob, who shares it).
    std::function<void(StyleRoutesTest&, const std::string& AID)> Before;
    const char* Client;        // Ann's library file at version 1
    const char* ToUpload;
    const char* ToDelete;
    const char* Patch;         // styles of the patch archive ("" for no patch)
    int Version;               // after the sync
    const char* Stored;        // live styles at the service afterwards
};

TEST_F(StyleRoutesTest, SyncCasesFollowTheDeletionAndAdditionRules)
{
    const auto bobAdds = [](StyleRoutesTest& t, const std::string& id) {
        ASSERT_EQ(t.PostFile("/style/patch", t.Bob, StyleZip("s4:N"), { { "id", id, "", "" } })["payload"]["version"], 2);
    };
    const auto bobDeletesS2 = [](StyleRoutesTest& t, const std::string& id) {
        ASSERT_EQ(t.Sync(t.Bob, id, 1, "s1:S s2:D")["version"], 2);
    };
    const auto both = [&](StyleRoutesTest& t, const std::string& id) {
        bobAdds(t, id);
        ASSERT_EQ(t.Sync(t.Bob, id, 2, "s1:S s2:D s4:S")["version"], 3);
    };
    const TSyncCase cases[] = {
        { "nothing changed", {}, "s1:S s2:S", "", "", "", 1, "s1 s2" },
        { "a style added on the client", {}, "s1:S s2:S s3:N", "s3", "", "", 1, "s1 s2" },
        { "a style deleted on the client", {}, "s1:D s2:S", "", "", "", 2, "s2" },
        { "a style added at the service", bobAdds, "s1:S s2:S", "", "", "s4+", 2, "s1 s2 s4" },
        { "a style deleted at the service", bobDeletesS2, "s1:S s2:S", "", "s2", "", 2, "s1" },
        { "a deleted style the client never synced", bobDeletesS2, "s1:S s2:N", "", "s2", "", 2, "s1" },
        { "a synced style the service never got", {}, "s1:S s2:S s9:S", "s9", "", "", 1, "s1 s2" },
        { "changes on both sides", both, "s1:D s2:S s3:N", "s3", "s2", "s4+", 4, "s4" },
    };
    for (const TSyncCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string id = Uploaded("s1:N s2:N");
        ASSERT_EQ(Post("/style/share", Ann, { { "id", id }, { "emails", "bob@example.com" } })["code"], 0);
        if (c.Before)
            c.Before(*this, id);
        const Json reply = Sync(Ann, id, 1, c.Client);
        EXPECT_EQ(Joined(reply["toUpload"]), c.ToUpload);
        EXPECT_EQ(Joined(reply["toDelete"]), c.ToDelete);
        EXPECT_EQ(ArchiveStyles(reply["patchPath"].get<std::string>()), c.Patch);
        EXPECT_EQ(reply["version"], c.Version);
        EXPECT_EQ(Version(id), c.Version);
        const Json download = Get("/style/download", Ann, "id=" + id)["payload"];
        std::string stored = ArchiveStyles(download["URL"].get<std::string>());
        std::string plain;
        for (char ch : stored)
            if (ch != '+')
                plain += ch;
        EXPECT_EQ(plain, c.Stored);
    }
}

TEST_F(StyleRoutesTest, UploadPatchDownloadAndCheckKeepTheLibrary)
{
    const std::string id = Uploaded("s1:N s2:N");
    // The download keeps the uploaded library's own identifier and every style's files.
    const Json download = Get("/style/download", Ann, "id=" + id)["payload"];
    const testsupport::TZipEntries entries =
        testsupport::UnzipAll(QByteArray::fromStdString(Fetch(download["URL"].get<std::string>())));
    ASSERT_TRUE(entries.count("index.xml"));
    EXPECT_NE(entries.at("index.xml").find("id=\"local-1\""), std::string::npos);
    EXPECT_EQ(entries.at("s1.xml"), "<style><color>s1</color></style>");
    EXPECT_EQ(entries.at("thumbs/s2.png"), "png of s2");

    EXPECT_EQ(Get("/style/check", Ann, "id=" + id + "&version=1")["payload"]["needSync"], false);
    // A patch of a style the service has adds nothing and changes no version.
    EXPECT_EQ(PostFile("/style/patch", Ann, StyleZip("s1:N"), { { "id", id, "", "" } })["payload"]["version"], 1);
    EXPECT_EQ(PostFile("/style/patch", Ann, StyleZip("s3:N"), { { "id", id, "", "" } })["payload"]["version"], 2);
    EXPECT_EQ(Get("/style/check", Ann, "id=" + id + "&version=1")["payload"]["needSync"], true);
    EXPECT_EQ(Get("/style/check", Ann, "id=" + id + "&version=2")["payload"]["needSync"], false);
    // A renamed library file renames the library for its owner.
    EXPECT_EQ(PostFile("/style/sync", Ann, LibXml("s1:S s2:S s3:S", "Renamed"),
                       { { "id", id, "", "" }, { "version", "2", "", "" } })["payload"]["version"], 3);
    EXPECT_EQ(Get("/style/list", Ann)["payload"]["libs"][0]["name"], "Renamed");

    // Refusals: nobody else's library, a missing one, and no session.
    EXPECT_NE(Get("/style/check", Eve, "id=" + id + "&version=1")["code"], 0);
    EXPECT_NE(Get("/style/check", Ann, "id=nope&version=1")["code"], 0);
    EXPECT_NE(Get("/style/list", "bad-token")["code"], 0);
    EXPECT_NE(PostFile("/style/upload", Ann, "not a zip")["code"], 0);
}

TEST_F(StyleRoutesTest, SharingListsTheLibraryForMembersUntilUnsharedOrRemoved)
{
    const std::string id = Uploaded("s1:N");
    EXPECT_TRUE(Get("/style/list", Bob)["payload"]["libs"].empty());
    // Two members in one comma-separated value; an unknown address changes nothing.
    EXPECT_NE(Post("/style/share", Ann, { { "id", id }, { "emails", "bob@example.com,nobody@example.com" } })["code"], 0);
    EXPECT_TRUE(Get("/style/list", Bob)["payload"]["libs"].empty());
    ASSERT_EQ(Post("/style/share", Ann, { { "id", id }, { "emails", "bob@example.com, eve@example.com" } })["code"], 0);
    const Json bobs = Get("/style/list", Bob)["payload"]["libs"];
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_EQ(bobs[0]["ownerEmail"], "ann@example.com");
    EXPECT_EQ(bobs[0]["sharedCount"], 2);
    EXPECT_EQ(bobs[0]["name"], "Mine");
    // Only the owner changes the sharing.
    EXPECT_NE(Post("/style/unshare", Bob, { { "id", id }, { "emails", "eve@example.com" } })["code"], 0);
    for (const char* path : { "/style/sharedUsers", "/style/sharedusers" }) {
        const Json users = Get(path, Ann, "id=" + id)["payload"]["users"];
        ASSERT_EQ(users.size(), 2u) << path;
        EXPECT_EQ(users[0]["email"], "bob@example.com");
        EXPECT_TRUE(users[0].contains("teamRole"));
    }
    ASSERT_EQ(Post("/style/unshare", Ann, { { "id", id }, { "emails", "eve@example.com" } })["code"], 0);
    EXPECT_TRUE(Get("/style/list", Eve)["payload"]["libs"].empty());
    EXPECT_NE(Get("/style/download", Eve, "id=" + id)["code"], 0);
    // A member's remove only drops the share; the owner's removes the library.
    ASSERT_EQ(Post("/style/remove", Bob, { { "id", id } })["code"], 0);
    EXPECT_TRUE(Get("/style/list", Bob)["payload"]["libs"].empty());
    EXPECT_EQ(Get("/style/list", Ann)["payload"]["libs"].size(), 1u);
    ASSERT_EQ(Post("/style/remove", Ann, { { "id", id } })["code"], 0);
    EXPECT_TRUE(Get("/style/list", Ann)["payload"]["libs"].empty());
    EXPECT_NE(Get("/style/check", Ann, "id=" + id + "&version=1")["code"], 0);
}

// "s0:N s1:N ..." for count new styles from first on.
std::string NewStyles(int first, int count)
{
    std::string out;
    for (int i = first; i < first + count; ++i)
        out += (out.empty() ? "s" : " s") + std::to_string(i) + ":N";
    return out;
}

// A library holds at most 5,000 styles: an upload or a patch beyond that is refused whole,
// with a message the editor shows, before anything of it is kept; one up to it is taken.
TEST_F(StyleRoutesTest, ALibraryHoldsAtMost5000Styles)
{
    const std::string message = "at most 5000 styles";
    const auto styleFiles = [this] { return QDir(FData.path() + QStringLiteral("/styles")).entryList(QDir::Files).size(); };
    // Style files and thumbnails of 5,001 styles; and a library file alone naming 20,000.
    for (const std::string& zip : { StyleZip(NewStyles(0, 5001)),
                                    testsupport::ZipOf({ { "index.xml", LibXml(NewStyles(0, 20000)) } }).toStdString() }) {
        const Json refused = PostFile("/style/upload", Ann, zip);
        EXPECT_EQ(refused["code"], 1) << refused.dump().substr(0, 300);
        EXPECT_NE(refused.value("message", std::string()).find(message), std::string::npos) << refused.dump().substr(0, 300);
        EXPECT_EQ(styleFiles(), 0);
        EXPECT_TRUE(Get("/style/list", Ann)["payload"]["libs"].empty());
    }

    const std::string id = Uploaded(NewStyles(0, 4999));
    const Json beyond = PostFile("/style/patch", Ann, StyleZip(NewStyles(4999, 2)), { { "id", id, "", "" } });
    EXPECT_EQ(beyond["code"], 1) << beyond.dump();
    EXPECT_NE(beyond.value("message", std::string()).find(message), std::string::npos) << beyond.dump();
    EXPECT_EQ(Version(id), 1);
    const Json up = PostFile("/style/patch", Ann, StyleZip(NewStyles(4999, 1)), { { "id", id, "", "" } });
    EXPECT_EQ(up["payload"]["version"], 2) << up.dump();
    const std::string download = Fetch(Get("/style/download", Ann, "id=" + id)["payload"]["URL"].get<std::string>());
    const testsupport::TZipEntries entries = testsupport::UnzipAll(QByteArray::fromStdString(download));
    EXPECT_EQ(entries.size(), 10001u);
    EXPECT_EQ(entries.at("s4999.xml"), "<style><color>s4999</color></style>");
    EXPECT_EQ(entries.at("thumbs/s0.png"), "png of s0");
}

qint64 FolderBytes(const QString& folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += it.nextFileInfo().size();
    return total;
}

// A patch is unpacked between two short transactions of its own: held by the test from
// just after the patch's first one (its session check), the store keeps it from nothing
// but adding its rows. Should the patch's second transaction come first all the same
// (the test's thread not run meanwhile), the case is tried again.
TEST_F(StyleRoutesTest, APatchIsUnpackedWhileAnotherHoldsTheStore)
{
    // 1,900 styles of 32 KiB each: some 60 MiB to unpack.
    testsupport::TZipEntries files;
    std::string styles;
    for (int i = 0; i < 1900; ++i) {
        const std::string id = "p" + std::to_string(i);
        styles += (styles.empty() ? "" : " ") + id + ":N";
        files[id + ".xml"] = "<style>" + std::string(32 << 10, char('a' + i % 26)) + "</style>";
    }
    files["index.xml"] = LibXml(styles);
    const std::string patch = testsupport::ZipOf(files).toStdString();
    TAccountService& accounts = *FServer->accounts();
    TStandInStore& store = accounts.Store();
    for (int attempt = 1;; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string id = Uploaded("s1:N");
        const qint64 before = FolderBytes(FData.path());
        std::mutex lock;
        std::condition_variable checked;
        int checks = 0;
        bool held = false, overtaken = false;
        // The clock of session checks, which each transaction of the patch makes first.
        accounts.SetClock([&] {
            std::lock_guard<std::mutex> guard(lock);
            overtaken = overtaken || (++checks > 1 && !held);
            checked.notify_all();
            return std::int64_t(std::time(nullptr));
        });
        std::future<Json> patched =
            std::async(std::launch::async, [&] { return PostFile("/style/patch", Ann, patch, { { "id", id, "", "" } }); });
        {
            std::unique_lock<std::mutex> guard(lock);
            ASSERT_TRUE(checked.wait_for(guard, std::chrono::seconds(60), [&] { return checks > 0; }));
        }
        bool unpacked = false;
        std::int64_t version = 0;
        store.Transaction([&] {
            {
                std::lock_guard<std::mutex> guard(lock);
                held = true;
            }
            unpacked = testsupport::waitUntil([&] { return FolderBytes(FData.path()) - before >= 1900 * (32 << 10); }, 60000);
            version = TStandInStore::Int((*store.QueryOne("SELECT version FROM style_libs WHERE id = ?", { id }))[0]);
        });
        const Json reply = patched.get();
        accounts.SetClock([] { return std::int64_t(std::time(nullptr)); });
        EXPECT_EQ(reply["payload"]["version"], 2) << reply.dump();
        // Written by the stand-in's handler thread, under the lock.
        const bool wasOvertaken = [&] {
            std::lock_guard<std::mutex> guard(lock);
            return overtaken;
        }();
        if (wasOvertaken && attempt < 3)
            continue;
        EXPECT_FALSE(wasOvertaken) << "the test's thread never ran between the patch's transactions";
        EXPECT_TRUE(unpacked) << "the patch did not unpack while the store was held";
        EXPECT_EQ(version, 1) << "the patch held the store until its rows were added";
        break;
    }
}

} // namespace
