// The stand-in's library service over loopback: publishing, listing, sharing in its
// three forms, downloads, component syncs with real per-version differences, patches,
// the pictures archives hand out, what a library may hold in all, removal and public
// libraries.
#include "AccountService.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "LocalClient.h"
#include "StandInServer.h"
#include "support/RawZip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <pugixml.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <future>
#include <mutex>
#include <thread>
#include <map>
#include <set>
#include <sstream>

namespace {

using Json = nlohmann::json;

struct TCom {
    std::string id;
    bool deleted = false;
};

// A library index as the editor writes it.
std::string IndexXml(const std::string& rootId, const std::vector<TCom>& coms, const std::string& version = "1")
{
    std::string xml = "<?xml version=\"1.0\"?><lib id=\"" + rootId + "\" name=\"My%20kit\" description=\"d\" version=\""
        + version + "\">";
    for (const TCom& c : coms)
        xml += "<component id=\"" + c.id + "\" name=\"n-" + c.id + "\" isdeleted=\"" + (c.deleted ? "True" : "False")
            + "\" createtime=\"2026-01-02 03:04:05\" owner=\"1\"/>";
    return xml + "</lib>";
}

// A library zip: the index, a thumbnail, and per live component its sheet (naming a
// picture of its own) and its thumbnail.
QByteArray LibZip(const std::string& rootId, const std::vector<TCom>& coms, bool withSheets = true)
{
    TZipArchive zip;
    zip.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(IndexXml(rootId, coms)));
    zip.Write(QStringLiteral("thumb.png"), QByteArray("library-thumb"));
    for (const TCom& c : coms) {
        if (c.deleted)
            continue;
        const QString id = QString::fromStdString(c.id);
        if (withSheets)
            zip.Write(id + QStringLiteral(".xml"),
                      QStringLiteral("<ComponentLib><control URL=\"images/%1.png\"/></ComponentLib>").arg(id).toUtf8());
        zip.Write(QStringLiteral("thumbs/") + id + QStringLiteral(".png"), QByteArray("thumb-") + id.toUtf8());
        zip.Write(QStringLiteral("images/") + id + QStringLiteral(".png"), QByteArray("picture-") + id.toUtf8());
    }
    return zip.Commit();
}

std::set<std::string> Ids(const Json& list)
{
    std::set<std::string> out;
    for (const Json& v : list)
        out.insert(v.get<std::string>());
    return out;
}

// The live and deleted component IDs of an index text.
std::pair<std::set<std::string>, std::set<std::string>> IndexIds(const std::string& xml, std::string* rootId = nullptr)
{
    pugi::xml_document doc;
    doc.load_string(xml.c_str());
    if (rootId)
        *rootId = doc.document_element().attribute("id").value();
    std::set<std::string> live, deleted;
    for (pugi::xml_node n : doc.document_element().children("component"))
        (std::string(n.attribute("isdeleted").value()) == "True" ? deleted : live).insert(n.attribute("id").value());
    return { live, deleted };
}

// A component's thumbnail replaced by a pipe: an archive being written waits at it until
// the test feeds it, once per writing.
class TThumbPipe {
public:
    explicit TThumbPipe(const QString& path)
        : FPath(path.toLocal8Bit()), FMade(QFile::remove(path) && ::mkfifo(FPath.constData(), 0600) == 0)
    {
    }
    bool Made() const { return FMade; }
    // Whether an archive reads the pipe now; fd is then the end to feed.
    bool Reading(int& fd) const { return (fd = ::open(FPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }
    // A thumbnail that deflates, and the end of it.
    static bool Feed(int fd)
    {
        const std::string thumb(4096, 'a');
        ::fcntl(fd, F_SETFL, 0);
        const bool fed = ::write(fd, thumb.data(), thumb.size()) == ssize_t(thumb.size());
        ::close(fd);
        return fed;
    }

private:
    QByteArray FPath;
    bool FMade;
};

class LibraryRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        FServer->setControlEnabled(true);   // marks libraries public
        ASSERT_GT(FServer->start(0), 0);
        Ann = FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann");
        Bob = FServer->accounts()->AddUser("bob@example.com", "secret2", "Bob");
        AnnToken = FServer->accounts()->NewSession(Ann);
        BobToken = FServer->accounts()->NewSession(Bob);
    }
    void TearDown() override { FServer->stop(); }

    Json Get(const std::string& path, const std::string& token, const std::string& query = {})
    {
        httplib::Client client = LocalClient(FServer->port());
        auto res = client.Get("/v6" + path + "?Token=" + token + (query.empty() ? "" : "&" + query));
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        httplib::Client client = LocalClient(FServer->port());
        auto res = client.Post("/v6" + path + "?Token=" + token, form);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    Json PostFile(const std::string& path, const std::string& token, const std::string& id, const std::string& version,
                  const QByteArray& file, const std::string& fileName)
    {
        httplib::Client client = LocalClient(FServer->port());
        httplib::MultipartFormDataItems items;
        if (!id.empty())
            items.push_back({ "id", id, "", "" });
        if (!version.empty())
            items.push_back({ "version", version, "", "" });
        items.push_back({ "file", file.toStdString(), fileName, "application/octet-stream" });
        auto res = client.Post("/v6" + path + "?Token=" + token, items);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    QByteArray Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client = LocalClient(FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        EXPECT_TRUE(res && res->status == 200) << url;
        return res ? QByteArray::fromStdString(res->body) : QByteArray();
    }
    // Ann's library of components A and B, shared with Bob; answers its cloud ID.
    std::string Publish()
    {
        const Json up = PostFile("/lib/upload", AnnToken, "", "", LibZip("local-ann", { { "A" }, { "B" } }), "templib.zip");
        EXPECT_EQ(up["code"], 0) << up.dump();
        EXPECT_EQ(up["version"], 1);
        return up.value("id", std::string());
    }
    Json Sync(const std::string& token, const std::string& id, int version, const std::vector<TCom>& coms,
              const std::string& rootId = "local-x")
    {
        return PostFile("/lib/sync", token, id, std::to_string(version), QByteArray::fromStdString(IndexXml(rootId, coms)),
                        "index.xml");
    }
    int CurrentVersion(const std::string& id)
    {
        const Json list = Get("/lib/list", AnnToken);
        for (const Json& lib : list["libs"])
            if (lib["id"] == id)
                return lib["version"].get<int>();
        return -1;
    }

    QTemporaryDir FData;
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0, Bob = 0;
    std::string AnnToken, BobToken;
};

TEST_F(LibraryRoutesTest, PublishShareDownloadAndUnshare)
{
    const std::string id = Publish();
    ASSERT_FALSE(id.empty());
    const Json list = Get("/lib/list", AnnToken);
    ASSERT_EQ(list["libs"].size(), 1u);
    EXPECT_EQ(list["libs"][0]["name"], "My%20kit");
    EXPECT_EQ(list["libs"][0]["ownerEmail"], "ann@example.com");
    EXPECT_EQ(list["libs"][0]["SharedCount"], 0);
    EXPECT_EQ(list["libs"][0]["isPublic"], false);
    // Bob sees nothing of it yet: to him it does not exist.
    EXPECT_TRUE(Get("/lib/list", BobToken)["libs"].empty());
    EXPECT_EQ(Get("/lib/check", BobToken, "id=" + id + "&version=1")["code"], 404);
    EXPECT_EQ(Get("/lib/download", BobToken, "id=" + id)["code"], 404);

    // Shared by address: the reply names the account.
    const Json shared = Post("/lib/share", AnnToken, { { "id", id }, { "email", "bob@example.com" } });
    ASSERT_EQ(shared["code"], 0) << shared.dump();
    EXPECT_EQ(shared["user"]["id"], Bob);
    EXPECT_EQ(shared["user"]["email"], "bob@example.com");
    EXPECT_EQ(Post("/lib/share", AnnToken, { { "id", id }, { "email", "nobody@example.com" } })["code"], 1);
    // Only the owner shares.
    EXPECT_EQ(Post("/lib/share", BobToken, { { "id", id }, { "email", "ann@example.com" } })["code"], 1);
    for (const char* path : { "/lib/sharedusers", "/lib/SharedUsers" }) {
        const Json users = Get(path, AnnToken, "id=" + id);
        ASSERT_EQ(users["users"].size(), 1u) << path << users.dump();
        EXPECT_EQ(users["users"][0]["id"], Bob);
        EXPECT_EQ(users["users"][0]["email"], "bob@example.com");
    }
    EXPECT_EQ(Get("/lib/list", AnnToken)["libs"][0]["SharedCount"], 1);
    ASSERT_EQ(Get("/lib/list", BobToken)["libs"].size(), 1u);
    EXPECT_EQ(Get("/lib/list", BobToken)["libs"][0]["ownerEmail"], "ann@example.com");

    // Bob's download holds the whole library, named by its cloud ID.
    const Json download = Get("/lib/download", BobToken, "id=" + id);
    ASSERT_EQ(download["code"], 0) << download.dump();
    const TZipArchive zip(Fetch(download["URL"]), false);
    std::string rootId;
    EXPECT_EQ(IndexIds(zip.Read(QStringLiteral("index.xml")).toStdString(), &rootId).first, (std::set<std::string> { "A", "B" }));
    EXPECT_EQ(rootId, id);
    for (const char* entry : { "A.xml", "B.xml", "thumbs/A.png", "images/B.png", "thumb.png" })
        EXPECT_TRUE(zip.Contains(QString::fromLatin1(entry))) << entry;

    // Unshared by user ID: gone for Bob.
    EXPECT_EQ(Post("/lib/unshare", AnnToken, { { "id", id }, { "userID", std::to_string(Bob) } })["code"], 0);
    EXPECT_TRUE(Get("/lib/list", BobToken)["libs"].empty());
    EXPECT_EQ(Get("/lib/check", BobToken, "id=" + id + "&version=1")["code"], 404);

    // The third form: user IDs joined by ",".
    EXPECT_EQ(Post("/lib/share", AnnToken, { { "id", id }, { "toUsers", std::to_string(Bob) } })["code"], 0);
    EXPECT_EQ(Get("/lib/list", BobToken)["libs"].size(), 1u);
    EXPECT_EQ(Post("/lib/share", AnnToken, { { "id", id }, { "toUsers", "9999" } })["code"], 1);
}

// Each case: what happened on the service before (another member's sync and patch), the
// client's index, and what the sync must answer.
TEST_F(LibraryRoutesTest, SyncCases)
{
    struct TCase {
        const char* name;
        std::function<void(const std::string& id)> before;   // Bob's changes on the service
        int clientVersion;
        std::vector<TCom> client;
        std::set<std::string> toUpload, toDelete, patch;
        int versionAfter;
        std::set<std::string> liveAfter;   // in the merged index
    };
    const auto bobAdds = [this](const std::string& id) {
        const Json s = Sync(BobToken, id, 1, { { "A" }, { "B" }, { "C" } });
        ASSERT_EQ(Ids(s["toUpload"]), (std::set<std::string> { "C" }));
        const Json p = PostFile("/lib/patch", BobToken, id, "", LibZip("bob-local", { { "C" } }), "upload.zip");
        ASSERT_EQ(p["code"], 0) << p.dump();
        ASSERT_EQ(p["version"], 2);
    };
    const auto bobDeletesB = [this](const std::string& id) {
        const Json s = Sync(BobToken, id, 1, { { "A" }, { "B", true } });
        ASSERT_EQ(s["version"], 2);
    };
    const std::vector<TCase> cases = {
        { "nothing changed", {}, 1, { { "A" }, { "B" } }, {}, {}, {}, 1, { "A", "B" } },
        { "added here", {}, 1, { { "A" }, { "B" }, { "D" } }, { "D" }, {}, {}, 1, { "A", "B", "D" } },
        { "deleted here", {}, 1, { { "A" }, { "B", true } }, {}, {}, {}, 2, { "A" } },
        { "added there", bobAdds, 1, { { "A" }, { "B" } }, {}, {}, { "C" }, 2, { "A", "B", "C" } },
        { "deleted there", bobDeletesB, 1, { { "A" }, { "B" } }, {}, { "B" }, {}, 2, { "A" } },
        { "both sides", bobAdds, 1, { { "A", true }, { "B" }, { "D" } }, { "D" }, {}, { "C" }, 3, { "B", "C", "D" } },
        { "deleted on both", bobDeletesB, 2, { { "A" }, { "B", true } }, {}, {}, {}, 2, { "A" } },
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = Publish();
        ASSERT_EQ(Post("/lib/share", AnnToken, { { "id", id }, { "email", "bob@example.com" } })["code"], 0);
        if (c.before)
            c.before(id);
        const Json reply = Sync(AnnToken, id, c.clientVersion, c.client, "ann-local");
        ASSERT_EQ(reply["code"], 0) << reply.dump();
        EXPECT_EQ(Ids(reply["toUpload"]), c.toUpload);
        EXPECT_EQ(Ids(reply["toDelete"]), c.toDelete);
        EXPECT_EQ(reply["version"], c.versionAfter);
        EXPECT_EQ(CurrentVersion(id), c.versionAfter);
        std::string rootId;
        EXPECT_EQ(IndexIds(reply["newIndex"].get<std::string>(), &rootId).first, c.liveAfter);
        EXPECT_EQ(rootId, "ann-local") << "the merged index keeps the client's own library ID";
        if (c.patch.empty()) {
            EXPECT_EQ(reply["patchPath"], "");
        } else {
            const TZipArchive patch(Fetch(reply["patchPath"]), false);
            EXPECT_EQ(IndexIds(patch.Read(QStringLiteral("index.xml")).toStdString()).first, c.patch);
            for (const std::string& com : c.patch) {
                EXPECT_TRUE(patch.Contains(QString::fromStdString(com + ".xml")));
                EXPECT_TRUE(patch.Contains(QString::fromStdString("thumbs/" + com + ".png")));
                EXPECT_TRUE(patch.Contains(QString::fromStdString("images/" + com + ".png")));
            }
            EXPECT_FALSE(patch.Contains(QStringLiteral("A.xml"))) << "only what the client lacks";
        }
        // What was deleted here is gone from the next download.
        const Json download = Get("/lib/download", AnnToken, "id=" + id);
        const TZipArchive zip(Fetch(download["URL"]), false);
        for (const TCom& com : c.client)
            if (com.deleted) {
                EXPECT_FALSE(zip.Contains(QString::fromStdString(com.id + ".xml"))) << com.id;
            }
    }
}

TEST_F(LibraryRoutesTest, PatchesAreCheckedAndReadersChangeNothing)
{
    const std::string id = Publish();
    // A patch naming a component without its sheet is refused whole.
    const Json missing = PostFile("/lib/patch", AnnToken, id, "", LibZip("l", { { "E" } }, false), "upload.zip");
    EXPECT_EQ(missing["code"], 1);
    EXPECT_EQ(CurrentVersion(id), 1);
    // A patch with an entry that climbs out of the library folder is refused whole.
    TZipArchive evil;
    evil.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(IndexXml("l", { { "F" } })));
    evil.Write(QStringLiteral("F.xml"), QByteArray("<ComponentLib/>"));
    evil.Write(QStringLiteral("images/../../../escaped.txt"), QByteArray("x"));
    const Json refused = PostFile("/lib/patch", AnnToken, id, "", evil.Commit(), "upload.zip");
    EXPECT_NE(refused["code"], 0) << refused.dump();
    EXPECT_EQ(CurrentVersion(id), 1);
    EXPECT_FALSE(QFile::exists(FData.filePath(QStringLiteral("escaped.txt"))));
    EXPECT_FALSE(QFile::exists(FData.filePath(QStringLiteral("libs/escaped.txt"))));
    const Json patched = PostFile("/lib/patch", AnnToken, id, "", LibZip("l", { { "F" } }), "upload.zip");
    EXPECT_EQ(patched["code"], 0) << patched.dump();
    EXPECT_EQ(patched["version"], 2);
    // A patch of what the library holds already changes nothing.
    TZipArchive again;
    again.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(IndexXml("l", { { "A" } })));
    again.Write(QStringLiteral("A.xml"), QByteArray("<ComponentLib/>"));
    EXPECT_EQ(PostFile("/lib/patch", AnnToken, id, "", again.Commit(), "upload.zip")["version"], 2);
    // Nobody else patches it, and a reader's sync moves nothing into it.
    EXPECT_EQ(PostFile("/lib/patch", BobToken, id, "", LibZip("l", { { "G" } }), "upload.zip")["code"], 404);
    httplib::Client control = LocalClient(FServer->port());
    auto res = control.Post("/__standin/lib/public", Json { { "id", id }, { "previewURL", "https://example.com/p" } }.dump(),
                            "application/json");
    ASSERT_TRUE(res);
    const Json reader = Sync(BobToken, id, 2, { { "A", true }, { "Z" } });
    ASSERT_EQ(reader["code"], 0) << reader.dump();
    EXPECT_TRUE(reader["toUpload"].empty());
    EXPECT_EQ(reader["version"], 2);
    EXPECT_EQ(PostFile("/lib/patch", BobToken, id, "", LibZip("l", { { "G" } }), "upload.zip")["code"], 1);
}

TEST_F(LibraryRoutesTest, PublicLibrariesAndRemoval)
{
    const std::string id = Publish();
    EXPECT_TRUE(Get("/lib/publiclibs", BobToken)["libs"].empty());
    httplib::Client control = LocalClient(FServer->port());
    auto res = control.Post("/__standin/lib/public", Json { { "id", id }, { "previewURL", "https://example.com/p" } }.dump(),
                            "application/json");
    ASSERT_TRUE(res && res->status == 200);
    Json publics = Get("/lib/publiclibs", BobToken);
    ASSERT_EQ(publics["libs"].size(), 1u);
    EXPECT_EQ(publics["libs"][0]["userID"], Ann);
    EXPECT_EQ(publics["libs"][0]["userEmail"], "ann@example.com");
    EXPECT_EQ(publics["libs"][0]["isAdded"], false);
    EXPECT_EQ(publics["libs"][0]["previewURL"], "https://example.com/p");
    // The picture is for those who may read the library: with a session, as the editor asks.
    EXPECT_EQ(Fetch(publics["libs"][0]["thumbURL"].get<std::string>() + "&Token=" + BobToken), QByteArray("library-thumb"));
    EXPECT_EQ(Post("/lib/addpubliclib", BobToken, { { "id", id } })["code"], 0);
    EXPECT_EQ(Get("/lib/publiclibs", BobToken)["libs"][0]["isAdded"], true);
    EXPECT_EQ(Get("/lib/download", BobToken, "id=" + id)["code"], 0);
    EXPECT_EQ(Post("/lib/removepubliclib", BobToken, { { "id", id } })["code"], 0);
    EXPECT_EQ(Get("/lib/publiclibs", BobToken)["libs"][0]["isAdded"], false);

    // Anyone but the owner only leaves it; the owner deletes it with its files.
    ASSERT_EQ(Post("/lib/share", AnnToken, { { "id", id }, { "email", "bob@example.com" } })["code"], 0);
    EXPECT_EQ(Post("/lib/remove", BobToken, { { "id", id } })["code"], 0);
    EXPECT_TRUE(Get("/lib/list", BobToken)["libs"].empty());
    EXPECT_EQ(Get("/lib/check", AnnToken, "id=" + id + "&version=1")["needSync"], false);
    EXPECT_EQ(Post("/lib/remove", AnnToken, { { "id", id } })["code"], 0);
    EXPECT_EQ(Get("/lib/check", AnnToken, "id=" + id + "&version=1")["code"], 404);
    EXPECT_EQ(Post("/lib/remove", AnnToken, { { "id", id } })["code"], 404);
    EXPECT_FALSE(QDir(FData.filePath(QStringLiteral("libs/") + QString::fromStdString(id))).exists());
    EXPECT_TRUE(Get("/lib/publiclibs", BobToken)["libs"].empty());
}

// Sheets that share a picture, name it in another spelling or twice, and pictures whose
// names end alike: a download and a sync's patch hold each picture a sheet names once, by
// its exact name, and none that no sheet of theirs names.
TEST_F(LibraryRoutesTest, ArchivesHoldEachPictureTheirSheetsNameOnce)
{
    const std::map<std::string, std::string> sheets = {
        { "S1", "<ComponentLib><control URL=\"images/shared.png\"/></ComponentLib>" },
        { "S2", "<ComponentLib><URL>images/shared.png</URL></ComponentLib>" },
        { "S3", "<ComponentLib><URL> images\\shared.png </URL><URL>images/shared.png</URL></ComponentLib>" },
        { "D", "<ComponentLib><URL>images/data.png</URL></ComponentLib>" },
        { "E", "<ComponentLib><URL>images/a.png</URL><URL>images/gone.png</URL></ComponentLib>" },
    };
    std::vector<TCom> all;
    TZipArchive upload;
    for (const auto& [id, sheet] : sheets) {
        all.push_back({ id });
        upload.Write(QString::fromStdString(id + ".xml"), QByteArray::fromStdString(sheet));
        upload.Write(QString::fromStdString("thumbs/" + id + ".png"), QByteArray::fromStdString("thumb-" + id));
    }
    upload.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(IndexXml("local-ann", all)));
    for (const char* picture : { "shared.png", "data.png", "a.png" })
        upload.Write(QStringLiteral("images/") + QLatin1String(picture), QByteArray("picture ") + picture);
    const Json made = PostFile("/lib/upload", AnnToken, "", "", upload.Commit(), "templib.zip");
    ASSERT_EQ(made["code"], 0) << made.dump();
    const std::string id = made["id"];

    // The entries of an archive in its order, a name as often as it is there.
    const auto names = [](const QByteArray& zip) {
        std::multiset<std::string> out;
        for (const QString& name : TZipArchive(zip, false).Names())
            out.insert(name.toStdString());
        return out;
    };
    const struct {
        const char* name;
        std::set<std::string> held;   // the components the client holds; all of them for a download
        std::multiset<std::string> pictures;
    } cases[] = {
        { "a download", {}, { "images/a.png", "images/data.png", "images/shared.png" } },
        { "a patch of a picture's name that ends another's", { "S1", "S2", "S3", "E" }, { "images/data.png" } },
        { "a patch of two sheets naming one picture", { "S1", "D", "E" }, { "images/shared.png" } },
        { "a patch of the sheets naming a picture and its name's end", { "S2", "S3" },
          { "images/a.png", "images/data.png", "images/shared.png" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray zip;
        std::set<std::string> lacking;
        if (c.held.empty()) {
            const Json download = Get("/lib/download", AnnToken, "id=" + id);
            ASSERT_EQ(download["code"], 0) << download.dump();
            zip = Fetch(download["URL"]);
            for (const auto& [com, sheet] : sheets)
                lacking.insert(com);
        } else {
            std::vector<TCom> client;
            for (const std::string& com : c.held)
                client.push_back({ com });
            const Json sync = Sync(AnnToken, id, 1, client);
            ASSERT_EQ(sync["code"], 0) << sync.dump();
            zip = Fetch(sync["patchPath"]);
            for (const auto& [com, sheet] : sheets)
                if (!c.held.count(com))
                    lacking.insert(com);
        }
        std::multiset<std::string> pictures;
        for (const std::string& name : names(zip)) {
            if (name.rfind("images/", 0) == 0) {
                pictures.insert(name);
            } else if (name != "index.xml" && name != "thumb.png") {
                EXPECT_TRUE(lacking.count(QFileInfo(QString::fromStdString(name)).completeBaseName().toStdString())) << name;
            }
        }
        EXPECT_EQ(pictures, c.pictures);
        const TZipArchive archive(zip, false);
        for (const std::string& com : lacking) {
            EXPECT_EQ(archive.Read(QString::fromStdString(com + ".xml")).toStdString(), sheets.at(com));
            EXPECT_EQ(archive.Read(QString::fromStdString("thumbs/" + com + ".png")).toStdString(), "thumb-" + com);
        }
        for (const std::string& picture : c.pictures)
            EXPECT_EQ(archive.Read(QString::fromStdString(picture)).toStdString(), "picture " + picture.substr(7));
    }
}

// However many patches bring it, a library holds at most 10,000 components and 256 MiB
// of files: a patch beyond either is refused whole, with a message the editor shows, and
// keeps nothing; one within both goes through.
TEST_F(LibraryRoutesTest, ALibraryHoldsBoundedComponentsAndBytesInAll)
{
    const auto sheetsZip = [](const std::string& prefix, int count) {
        std::vector<TCom> coms;
        TZipArchive zip;
        for (int i = 0; i < count; ++i) {
            coms.push_back({ prefix + std::to_string(i) });
            zip.Write(QString::fromStdString(coms.back().id + ".xml"), QByteArray("<ComponentLib/>"));
        }
        zip.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(IndexXml("local-ann", coms)));
        return zip.Commit();
    };
    // One component whose sheet names 60 MiB of pictures (zeros, deflated once).
    const testsupport::TRawEntry zeros = testsupport::DeflatedEntry("zeros", QByteArray(10 << 20, '\0'));
    const auto picturesZip = [&](const std::string& com) {
        QByteArray sheet = "<ComponentLib>";
        QList<testsupport::TRawEntry> entries;
        for (int i = 0; i < 6; ++i) {
            const QByteArray name = QByteArray::fromStdString(com) + "-" + QByteArray::number(i) + ".png";
            sheet += "<URL>images/" + name + "</URL>";
            entries.append(testsupport::Renamed(zeros, "images/" + name));
        }
        entries.prepend(testsupport::DeflatedEntry(QByteArray::fromStdString(com) + ".xml", sheet + "</ComponentLib>"));
        entries.prepend(testsupport::DeflatedEntry("index.xml", QByteArray::fromStdString(IndexXml("l", { { com } }))));
        return testsupport::RawZip(entries);
    };
    const auto folderBytes = [this](const std::string& lib) {
        qint64 total = 0;
        QDirIterator it(FData.filePath(QStringLiteral("libs/") + QString::fromStdString(lib)), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            total += it.nextFileInfo().size();
        return total;
    };

    const Json many = PostFile("/lib/upload", AnnToken, "", "", sheetsZip("a", 6000), "templib.zip");
    ASSERT_EQ(many["code"], 0) << many.dump();
    const std::string manyId = many["id"];
    const Json big = PostFile("/lib/upload", AnnToken, "", "", picturesZip("p0"), "templib.zip");
    ASSERT_EQ(big["code"], 0) << big.dump();
    const std::string bigId = big["id"];
    const struct {
        const char* name;
        std::string lib;
        QByteArray patch;
        bool accepted;
        const char* message;
    } cases[] = {
        { "5,000 components more", manyId, sheetsZip("b", 5000), false, "at most 10000 components" },
        { "4,000 components more", manyId, sheetsZip("c", 4000), true, "" },
        { "a component more", manyId, sheetsZip("d", 1), false, "at most 10000 components" },
        { "pictures up to 120 MiB", bigId, picturesZip("p1"), true, "" },
        { "pictures up to 180 MiB", bigId, picturesZip("p2"), true, "" },
        { "pictures up to 240 MiB", bigId, picturesZip("p3"), true, "" },
        { "pictures up to 300 MiB", bigId, picturesZip("p4"), false, "at most 256 MiB" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int version = CurrentVersion(c.lib);
        const qint64 bytes = folderBytes(c.lib);
        const Json reply = PostFile("/lib/patch", AnnToken, c.lib, "", c.patch, "upload.zip");
        if (c.accepted) {
            EXPECT_EQ(reply["code"], 0) << reply.dump();
            EXPECT_EQ(CurrentVersion(c.lib), version + 1);
        } else {
            EXPECT_EQ(reply["code"], 1) << reply.dump();
            EXPECT_NE(reply.value("message", std::string()).find(c.message), std::string::npos) << reply.dump();
            EXPECT_EQ(CurrentVersion(c.lib), version);
            EXPECT_EQ(folderBytes(c.lib), bytes) << "a refused patch keeps nothing";
        }
    }
}

// A download that reaches a component's files after another request deleted them starts
// again from the rows: it answers the library as it is after the deletion. The download is
// held at a pipe in place of a thumbnail until the deletion is done.
TEST_F(LibraryRoutesTest, ADownloadOvertakenByADeletionStartsAgain)
{
    const std::string id = Publish();
    const TThumbPipe pipe(FData.filePath(QStringLiteral("libs/%1/thumbs/A.png").arg(QString::fromStdString(id))));
    ASSERT_TRUE(pipe.Made());
    const auto feed = [&](int fd) { return TThumbPipe::Feed(fd); };
    const auto reading = [&](int& fd) { return pipe.Reading(fd); };
    std::future<Json> download = std::async(std::launch::async, [&] { return Get("/lib/download", AnnToken, "id=" + id); });
    int fd = -1;
    ASSERT_TRUE(testsupport::waitUntil([&] { return reading(fd); }, 30000)) << "the download never read A's thumbnail";
    // Meanwhile B is deleted, its sheet and thumbnail with it.
    EXPECT_EQ(Sync(AnnToken, id, 1, { { "A" }, { "B", true } })["version"], 2);
    EXPECT_TRUE(feed(fd));
    // Whatever reads the pipe from now on is fed, until the download answers.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        if (reading(fd))
            feed(fd);
        return download.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }, 60000));
    const Json reply = download.get();
    ASSERT_EQ(reply["code"], 0) << reply.dump();
    const TZipArchive zip(Fetch(reply["URL"]), false);
    const auto [live, deleted] = IndexIds(zip.Read(QStringLiteral("index.xml")).toStdString());
    EXPECT_EQ(live, (std::set<std::string> { "A" }));
    EXPECT_EQ(deleted, (std::set<std::string> { "B" }));
    EXPECT_TRUE(zip.Contains(QStringLiteral("thumbs/A.png")));
    EXPECT_FALSE(zip.Contains(QStringLiteral("B.xml")));
}


// A download or a sync whose archive is overtaken by a deletion again at every fresh start
// gives up after a few: it is answered "busy, try again", never as a failure of the
// service. Each writing is held at a pipe in place of a thumbnail while a component further
// on is deleted.
TEST_F(LibraryRoutesTest, AnArchiveOvertakenAgainAndAgainAsksToTryAgain)
{
    const struct {
        const char* name;
        bool download;
    } cases[] = { { "a download", true }, { "a sync's patch", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = Publish();
        std::vector<TCom> live = { { "A" }, { "B" } };
        std::vector<TCom> more;
        for (int i = 0; i < 12; ++i)
            more.push_back({ "X" + std::to_string(i) });
        ASSERT_EQ(PostFile("/lib/patch", AnnToken, id, "", LibZip("l", more), "upload.zip")["code"], 0);
        live.insert(live.end(), more.begin(), more.end());
        const TThumbPipe pipe(FData.filePath(QStringLiteral("libs/%1/thumbs/A.png").arg(QString::fromStdString(id))));
        ASSERT_TRUE(pipe.Made());

        std::future<Json> answer = std::async(std::launch::async, [&] {
            return c.download ? Get("/lib/download", AnnToken, "id=" + id) : Sync(AnnToken, id, 2, {});
        });
        const auto answered = [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
        // The archive being written: a file of its own beside the kept ones until it is whole.
        const QDir kept(FData.filePath(QStringLiteral("libfiles")));
        const auto beingWritten = [&] { return kept.entryList({ QStringLiteral("*.zip.*") }, QDir::Files); };
        size_t deleted = 0;
        for (;;) {
            int fd = -1;
            ASSERT_TRUE(testsupport::waitUntil([&] { return pipe.Reading(fd) || answered(); }, 60000))
                << "the archive was never written";
            if (fd < 0)
                break;
            const QStringList writing = beingWritten();
            ASSERT_EQ(writing.size(), 1);
            // The next component after A goes while the archive waits at A's thumbnail; a
            // sync that lacks nothing deletes it.
            ASSERT_LT(2 + deleted, live.size()) << "the archive started again without end";
            live[2 + deleted].deleted = true;
            const Json gone = Sync(AnnToken, id, 2, live);
            ASSERT_EQ(gone["code"], 0) << gone.dump();
            EXPECT_EQ(gone["patchPath"], "");
            ++deleted;
            EXPECT_TRUE(TThumbPipe::Feed(fd));
            // This writing is over (whole, or given up) before the pipe is looked at again.
            ASSERT_TRUE(testsupport::waitUntil([&] { return !beingWritten().contains(writing.front()) || answered(); }, 60000));
        }
        const Json reply = answer.get();
        EXPECT_EQ(reply.value("code", -1), KCodeBusy) << reply.dump();
        EXPECT_EQ(reply.value("message", std::string()), KBusyMessage);
        EXPECT_GE(deleted, 2u) << "it never started again";
    }
}

// Members patch and sync one library all at once: pictures are replaced and sheets deleted
// while other syncs and downloads write archives of them. Every request is answered: done,
// or, when the files kept changing under it, "busy, try again" - never a failure of the
// service.
TEST_F(LibraryRoutesTest, PatchesAndSyncsOfOneLibraryAtOnceAreAnsweredOrAskToTryAgain)
{
    const std::string id = Publish();
    const std::int64_t cara = FServer->accounts()->AddUser("cara@example.com", "secret3", "Cara");
    const std::vector<std::string> tokens = { AnnToken, BobToken, FServer->accounts()->NewSession(cara) };
    for (const char* email : { "bob@example.com", "cara@example.com" })
        ASSERT_EQ(Post("/lib/share", AnnToken, { { "id", id }, { "email", email } })["code"], 0);

    // A patch of one new component whose sheet names the pictures every component shares,
    // brought again (of another size each time) so that they are replaced in the library.
    constexpr int KPictures = 6;
    const auto patchOf = [](const std::string& com, unsigned seed) {
        TZipArchive zip;
        zip.Write(QStringLiteral("index.xml"), QByteArray::fromStdString(IndexXml("l", { { com } })));
        QString sheet = QStringLiteral("<ComponentLib>");
        for (int k = 0; k < KPictures; ++k) {
            sheet += QStringLiteral("<URL>images/shared-%1.png</URL>").arg(k);
            zip.Write(QStringLiteral("images/shared-%1.png").arg(k),
                      testsupport::Incompressible(qsizetype(32 << 10) + qsizetype((seed * 7 + unsigned(k)) % 64) * 512, seed + unsigned(k)));
        }
        zip.Write(QString::fromStdString(com + ".xml"), (sheet + QStringLiteral("</ComponentLib>")).toUtf8());
        zip.Write(QString::fromStdString("thumbs/" + com + ".png"), testsupport::Incompressible(8 << 10, seed));
        zip.Write(QStringLiteral("thumb.png"), testsupport::Incompressible(qsizetype(4 << 10) + qsizetype(seed % 32) * 64, seed));
        return zip.Commit();
    };
    struct TAnswer {
        std::string what;
        int status = 0;
        Json body;
    };
    std::mutex lock;
    std::vector<TAnswer> answers;
    // Each answer is noted, and the archive it names fetched as the editor fetches it.
    const auto note = [&](const std::string& what, const httplib::Result& res) {
        const Json body = res ? Json::parse(res->body, nullptr, false) : Json();
        {
            std::lock_guard<std::mutex> hold(lock);
            answers.push_back({ what, res ? res->status : 0, body });
        }
        const std::string url = body.is_object() ? body.value(what == "/lib/sync" ? "patchPath" : "URL", std::string()) : std::string();
        if (url.find("/files/") != std::string::npos) {
            httplib::Client client = LocalClient(FServer->port());
            client.set_read_timeout(120);
            const auto fetched = client.Get(url.substr(url.find("/files/")));
            std::lock_guard<std::mutex> hold(lock);
            answers.push_back({ "fetch after " + what, fetched ? fetched->status : 0, Json::object({ { "code", 0 } }) });
        }
    };
    const auto post = [&](const std::string& path, const std::string& token, const httplib::MultipartFormDataItems& items) {
        httplib::Client client = LocalClient(FServer->port());
        client.set_read_timeout(120);
        note(path, client.Post("/v6" + path + "?Token=" + token, items));
    };
    constexpr int KRounds = 30;
    std::vector<std::thread> members;
    for (size_t m = 0; m < tokens.size(); ++m) {
        // One editor of the member patches: a new component each round, and every other
        // round a sync that deletes the one it added before, its sheet and thumbnail with it.
        members.emplace_back([&, m] {
            for (int i = 0; i < KRounds; ++i) {
                const std::string com = "m" + std::to_string(m) + "-" + std::to_string(i);
                post("/lib/patch", tokens[m], { { "id", id, "", "" },
                                               { "file", patchOf(com, unsigned(m * 1000 + size_t(i))).toStdString(), "upload.zip",
                                                 "application/octet-stream" } });
                if (i % 2 == 1) {
                    const std::string gone = "m" + std::to_string(m) + "-" + std::to_string(i - 1);
                    post("/lib/sync", tokens[m], { { "id", id, "", "" },
                                                  { "file", IndexXml("l", { { gone, true } }), "index.xml", "text/xml" } });
                }
            }
        });
        // Another editor of the member syncs from nothing, which takes every component, and
        // downloads the library.
        members.emplace_back([&, m] {
            for (int i = 0; i < KRounds; ++i) {
                post("/lib/sync", tokens[m], { { "id", id, "", "" }, { "file", IndexXml("l", {}), "index.xml", "text/xml" } });
                httplib::Client client = LocalClient(FServer->port());
                client.set_read_timeout(120);
                note("/lib/download", client.Get("/v6/lib/download?Token=" + tokens[m] + "&id=" + id));
            }
        });
    }
    for (std::thread& t : members)
        t.join();

    std::map<std::string, int> done;
    for (const TAnswer& a : answers) {
        SCOPED_TRACE(a.what);
        ASSERT_EQ(a.status, 200) << a.body.dump();
        ASSERT_TRUE(a.body.is_object());
        const int code = a.body.value("code", -1);
        if (code == KCodeBusy) {
            EXPECT_EQ(a.body.value("message", std::string()), KBusyMessage);
        } else {
            ASSERT_EQ(code, 0) << a.body.dump();
            ++done[a.what];
        }
    }
    // The library took every patch and deletion: what was asked of it is in it.
    EXPECT_EQ(done["/lib/patch"], int(tokens.size()) * KRounds);
    const Json last = Sync(AnnToken, id, 1, {});
    ASSERT_EQ(last["code"], 0) << last.dump();
    std::set<std::string> live = IndexIds(last["newIndex"].get<std::string>()).first;
    for (size_t m = 0; m < tokens.size(); ++m)
        for (int i = 0; i < KRounds; ++i)
            EXPECT_EQ(live.count("m" + std::to_string(m) + "-" + std::to_string(i)), i % 2 == 0 && i + 1 < KRounds ? 0u : 1u)
                << m << " " << i;
}

} // namespace
