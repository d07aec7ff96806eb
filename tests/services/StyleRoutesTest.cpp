// The stand-in's style libraries over loopback: a sync compares the client's library file
// with the stored styles (adds, deletions on either side, the styles the client lacks as
// a patch) and bumps the version only for a change; upload, patch, download, list, check,
// sharing under both spellings of the shared-users path, and removal by owner and member.
#include "AccountService.h"
#include "StandInServer.h"
#include "support/TestSupport.h"
#include "support/ZipEntries.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <functional>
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
        httplib::Client client("127.0.0.1", FServer->port());
        return Parse(client.Get("/v6" + path + "?Token=" + token + (query.empty() ? "" : "&" + query)));
    }
    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        return Parse(client.Post("/v6" + path + "?Token=" + token, form));
    }
    Json PostFile(const std::string& path, const std::string& token, const std::string& content,
                  const httplib::MultipartFormDataItems& fields = {})
    {
        httplib::Client client("127.0.0.1", FServer->port());
        httplib::MultipartFormDataItems items = fields;
        items.push_back({ "file", content, "file.zip", "application/zip" });
        return Parse(client.Post("/v6" + path + "?Token=" + token, items));
    }
    std::string Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client("127.0.0.1", FServer->port());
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

} // namespace
