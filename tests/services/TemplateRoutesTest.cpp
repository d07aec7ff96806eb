// The stand-in's template service over loopback: the catalogue seeded from our built-in
// templates (categories by kind, lists, pages by index and size, downloads of the real
// files), and an upload that joins the list of its kind so that it can be fetched back.
#include "AccountService.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "StandInServer.h"
#include "TemplateRoutes.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "online/UWireAbstractTemplate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <QDir>
#include <QTemporaryDir>
#include <set>

namespace {

using Json = nlohmann::json;

// Each test gets its own server on loopback, with a temporary data folder and one signed-in user,
// Ann, whose token goes with the API calls. The catalogue isn't filled by SetUp: a test calls
// Seed() itself before it asks for templates.
class TemplateRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        // Port 0 leaves the choice of a free port to the system, so clients must ask
        // FServer->port(). A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_GT(FServer->start(0), 0);
        Ann = FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann");
        AnnToken = FServer->accounts()->NewSession(Ann);
    }
    void TearDown() override { FServer->stop(); }
    // Works in two steps: the built-in templates are written as files into FSeed, then
    // SeedTemplates brings them into the running server. It returns how many it added, so on a
    // fresh server that equals the size of the built-in list. The ASSERT macros need this helper
    // to return void.
    void Seed()
    {
        ASSERT_TRUE(FSeed.isValid());
        // The templates are written as projects are: with the program's document classes.
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        WriteTemplateSeed(FSeed.path());
        ASSERT_EQ(SeedTemplates(*FServer, *FServer->accounts(), FSeed.path()), int(BuiltInTemplateList().size()));
    }
    // The query is appended after the token, so pass it without a leading "?" or "&" and already
    // encoded: "id=5" gives "?Token=...&id=5". No answer gives a null value and a recorded
    // failure; a body that isn't JSON gives a discarded value instead of a parse exception.
    Json Get(const std::string& path, const std::string& query = {})
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get("/v6" + path + "?Token=" + AnnToken + (query.empty() ? "" : "&" + query));
        EXPECT_TRUE(res);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // Takes an absolute URL from a reply, checks that it begins with the server's base URL and
    // requests the remainder over loopback. No token is added here. A missing answer or a status
    // other than 200 comes back as an empty string, so callers can't tell it from an empty file.
    std::string Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        return res && res->status == 200 ? res->body : std::string();
    }
    // A set drops order and repeats, so tests that care about the number of entries compare size()
    // as well.
    std::set<std::string> Names(const Json& list)
    {
        std::set<std::string> out;
        for (const Json& t : list)
            out.insert(t["name"].get<std::string>());
        return out;
    }

    // Declared before FServer so that it is destroyed after it: the server is given this folder's
    // path.
    testsupport::TempFolder FData;
    QTemporaryDir FSeed;
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0;
    std::string AnnToken;
};

TEST_F(TemplateRoutesTest, TheSeededCatalogueAnswersByKindWithItsFiles)
{
    Seed();
    const struct {
        const char* type;
        std::set<std::string> names;
    } kinds[] = { { "template", { "Apps", "Websites", "Dashboards" } },
                  { "sample", { "Apps", "Websites", "Dashboards" } },
                  { "page", { "Sign-in", "Settings" } },
                  { "layout", {} } };
    for (const auto& k : kinds) {
        const Json reply = Get("/template/categories", std::string("type=") + k.type);
        // The default of -1 makes a reply without a code fail, since success is 0. The layout kind
        // must succeed too, with an empty list.
        ASSERT_EQ(reply.value("code", -1), 0) << k.type;
        EXPECT_EQ(Names(reply["payload"]), k.names) << k.type;
    }

    // Held by value because the reply is a temporary; a reference into it would dangle after this
    // statement.
    const Json templates = Get("/template/templates")["payload"]["templates"];
    EXPECT_EQ(Names(templates), std::set<std::string>({ "Sign-in app", "Landing site", "Tablet dashboard" }));
    const Json samples = Get("/template/samples")["payload"]["samples"];
    EXPECT_EQ(samples.size(), 3u);
    for (const Json& t : templates) {
        // IDs as the real service makes them; the fields the client reads.
        const std::string id = t["id"];
        EXPECT_EQ(id.size(), 24u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        EXPECT_EQ(t["author_name"], "Wirefold");
        EXPECT_EQ(t["page_version"], "5.3");
        EXPECT_GT(t["page_count"].get<int>(), 0);
        EXPECT_FALSE(t["addtime"].get<std::string>().empty());
        // The thumbnail is a picture, the download a project archive.
        EXPECT_EQ(Fetch(t["thumb_URL"]).substr(1, 3), "PNG");
        // Downloading takes two requests: this reply carries only a URL, and the file is fetched
        // from there.
        const Json download = Get("/template/download", "id=" + id);
        ASSERT_EQ(download.value("code", -1), 0);
        const std::string file = Fetch(download["payload"]["URL"]);
        ASSERT_GT(file.size(), 4u);
        TZipArchive zip(QByteArray::fromStdString(file), false);
        EXPECT_TRUE(zip.Names().contains(QStringLiteral("Main.wfk")));
    }
    // A page download is asked for on its own path; a project ID there is unknown.
    const std::string projectId = templates[0]["id"];
    // Here the default is 0, the reverse of the success checks, so a reply without a code can't
    // pass for a refusal.
    EXPECT_NE(Get("/samplepage/download", "id=" + projectId).value("code", 0), 0);
    EXPECT_NE(Get("/template/download", "id=nothing").value("code", 0), 0);
}

TEST_F(TemplateRoutesTest, PageTemplatesComeByIndexAndSizeWithTheTotal)
{
    Seed();
    // Three page templates are seeded and the index counts from 1. With size 2, index 1 gives two,
    // index 2 the remaining one, and index 3 an empty page that still succeeds. Index 0 with size
    // 0 yields one entry, as does text that isn't a number; index -5 with a huge size yields all
    // three.
    const struct {
        std::string query;
        size_t count;
    } cases[] = { { "index=1&size=100", 3 }, { "index=1&size=2", 2 }, { "index=2&size=2", 1 }, { "index=3&size=2", 0 },
                  // Out-of-range values are brought into bounds.
                  { "index=0&size=0", 1 }, { "index=-5&size=100000", 3 }, { "index=x&size=y", 1 } };
    std::set<std::string> seen;
    for (const auto& c : cases) {
        const Json reply = Get("/samplepage/pages", "type=template&" + c.query);
        ASSERT_EQ(reply.value("code", -1), 0) << c.query;
        // The total counts the whole list, whatever the page holds, even when it is empty.
        EXPECT_EQ(reply["payload"]["total"], 3) << c.query;
        EXPECT_EQ(reply["payload"]["pages"].size(), c.count) << c.query;
        for (const Json& p : reply["payload"]["pages"]) {
            EXPECT_GT(p["content_category_id"].get<int>(), 0);
            seen.insert(p["id"]);
        }
    }
    // Repeats across the requests collapse in the set, so two templates sharing an ID, or an ID
    // that changed between requests, would alter this count.
    EXPECT_EQ(seen.size(), 3u);
    const Json page = Get("/samplepage/pages", "index=1&size=1")["payload"]["pages"][0];
    const Json download = Get("/samplepage/download", "id=" + page["id"].get<std::string>());
    ASSERT_EQ(download.value("code", -1), 0);
    EXPECT_FALSE(Fetch(download["payload"]["URL"]).empty());
}

TEST_F(TemplateRoutesTest, AnUploadJoinsTheListOfItsKind)
{
    Seed();
    // A template archive as the editor packs it: pages, their pictures and index, the project.
    TZipArchive zip;
    // The contents are short marker strings, not real files: p1.png must come back as the
    // thumbnail and data.wf as the download, byte for byte.
    zip.Write(QStringLiteral("pages/p1.wz"), "fragment");
    zip.Write(QStringLiteral("pages/p1.png"), "\x89PNG picture");
    zip.Write(QStringLiteral("pages/pages.xml"), "<pages><pageitem title=\"Home\" thumbfile=\"p1.png\"/></pages>");
    zip.Write(QStringLiteral("data.wf"), "the project");
    const std::string archive = zip.Commit().toStdString();
    httplib::Client client("127.0.0.1", FServer->port());
    httplib::MultipartFormDataItems items {
        { "file", archive, "t.zip", "application/zip" }, { "name", "My shop", "", "" },
        { "platform", "WtWeb", "", "" }, { "width", "1200", "", "" }, { "height", "900", "", "" },
        { "islandscape", "True", "", "" }, { "categoryID", "2", "", "" }, { "type", "ttSampleTemplate", "", "" },
        { "description", "Shop pages", "", "" }, { "pageCount", "4", "", "" }, { "author", "0", "", "" },
        { "projectVersion", "2.9", "", "" }, { "pageVersion", "5.3", "", "" } };
    // The form fields travel as text and return typed: "1200" as the number 1200, "True" as 1. The
    // type ttSampleTemplate puts the upload among the samples, and the author name is that of the
    // token's user.
    const auto res = client.Post("/v6/template/upload?Token=" + AnnToken, items);
    ASSERT_TRUE(res);
    const Json reply = Json::parse(res->body, nullptr, false);
    ASSERT_EQ(reply.value("code", -1), 0) << res->body;
    EXPECT_EQ(Fetch(reply["payload"]["URL"]).find("My shop") != std::string::npos, true);

    const Json samples = Get("/template/samples")["payload"]["samples"];
    // Three seeded samples plus the upload. This must be fatal, because back() on an empty array
    // is undefined; the new entry is expected last.
    ASSERT_EQ(samples.size(), 4u);
    const Json& mine = samples.back();
    EXPECT_EQ(mine["name"], "My shop");
    EXPECT_EQ(mine["platform"], "WtWeb");
    EXPECT_EQ(mine["width"], 1200);
    EXPECT_EQ(mine["is_landscape"], 1);
    EXPECT_EQ(mine["category_id"], 2);
    EXPECT_EQ(mine["page_count"], 4);
    EXPECT_EQ(mine["author_name"], "Ann");
    EXPECT_EQ(Fetch(mine["thumb_URL"]), "\x89PNG picture");
    const Json download = Get("/template/download", "id=" + mine["id"].get<std::string>());
    EXPECT_EQ(Fetch(download["payload"]["URL"]), "the project");
    // The project templates are untouched.
    EXPECT_EQ(Get("/template/templates")["payload"]["templates"].size(), 3u);
}

TEST_F(TemplateRoutesTest, ServedFileNamesStayInTheirFolder)
{
    // Needed for the final check, where a repeated SeedTemplates call must find everything already
    // present.
    Seed();
    httplib::Client client("127.0.0.1", FServer->port());
    for (const char* name : { "../standin.db", "..", "a/b", "" }) {
        // Encoding carries slashes and dots to the handler as part of the name, so they aren't
        // taken as URL syntax. The server must still answer, just not with 200.
        const auto res = client.Get(std::string("/files/templates?name=") + httplib::detail::encode_query_param(name));
        ASSERT_TRUE(res);
        EXPECT_NE(res->status, 200) << name;
    }
    // Seeding a second time adds nothing.
    EXPECT_EQ(SeedTemplates(*FServer, *FServer->accounts(), FSeed.path()), 0);
}

} // namespace
