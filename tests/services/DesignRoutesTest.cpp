// The stand-in's design service over loopback: sign-in with the account's password and a
// bearer token kept only as its hash, the seeded library with real files of every kind,
// adds that answer the stored item with a new ID, IDs percent-encoded in paths, and uploads.
#include "AccountService.h"
#include "DesignRoutes.h"
#include "StandInServer.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "support/RawZip.h"
#include "support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// Exercises the design service through real HTTP requests on a loopback port, with a new server
// and the accounts of Ann and Bob for each test. SetUp has to start the server before any helper
// runs, because the helpers build their clients from the port it got. A test usually signs in with
// Token, passes the result to Call or Upload, and feeds the IDs and addresses from the JSON reply
// into the next request or into Fetch. Success is judged by the reply's own code field, where 0
// means accepted; only Fetch goes by the HTTP status.
class DesignRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Created before the fatal assertion below: gtest runs TearDown even when SetUp fails, and
        // TearDown dereferences this pointer.
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        // Set ahead of AddUser, so the round count is in place when the two passwords arrive.
        FServer->accounts()->SetPasswordRounds(1000);
        // Port 0 leaves the choice to the system, so parallel runs do not collide; the helpers ask
        // port() for the result.
        ASSERT_GT(FServer->start(0), 0);
        FServer->accounts()->AddUser("ann@example.com", "secret1", "Ann");
        FServer->accounts()->AddUser("bob@example.com", "secret2", "Bob");
    }
    void TearDown() override { FServer->stop(); }

    // Returns the whole reply unjudged, so that callers can examine refusals too. No answer at all
    // is recorded as a failure and gives a null value.
    Json SignIn(const std::string& email, const std::string& password)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Post("/design/v1/user/signin", httplib::Params { { "email", email }, { "password", password } });
        EXPECT_TRUE(res);
        // The last argument turns parse exceptions off: a body that is not JSON becomes a
        // discarded value here.
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // For accounts that must get in. The check is EXPECT because gtest's fatal assertions need a
    // function returning void.
    std::string Token(const std::string& email, const std::string& password)
    {
        const Json reply = SignIn(email, password);
        EXPECT_EQ(reply["code"], 0) << reply.dump();
        return reply["payload"]["token"].get<std::string>();
    }
    // An empty token sends no Authorization header at all, which differs from sending an unknown
    // one. The body is ignored for GET.
    Json Call(const std::string& method, const std::string& path, const std::string& token, const std::string& body = {})
    {
        httplib::Client client("127.0.0.1", FServer->port());
        httplib::Headers headers;
        if (!token.empty())
            headers.emplace("Authorization", "Bearer " + token);
        // Whatever is neither GET nor PUT goes out as POST, so a further method needs its own
        // branch here.
        httplib::Result res = method == "GET"   ? client.Get(path, headers)
                              : method == "PUT" ? client.Put(path, headers, body, "application/json")
                                                : client.Post(path, headers, body, "application/json");
        EXPECT_TRUE(res);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    // Takes an absolute address from a reply and strips the server's base URL, since the client
    // wants only the path. Any status but 200 gives an empty string, which the callers' content
    // checks then reject.
    std::string Fetch(const std::string& url)
    {
        const std::string prefix = FServer->baseUrl().toStdString();
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(url.rfind(prefix, 0), 0u) << url;
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(url.substr(prefix.size()));
        return res && res->status == 200 ? res->body : std::string();
    }
    // Sends one multipart part called "file", with name as its file name. The bearer header is
    // always present, so a refusal is provoked with a wrong token, not an empty one.
    Json Upload(const std::string& path, const std::string& token, const std::string& name, const std::string& bytes)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        httplib::MultipartFormDataItems items { { "file", bytes, name, "application/octet-stream" } };
        auto res = client.Post(path, httplib::Headers { { "Authorization", "Bearer " + token } }, items);
        EXPECT_TRUE(res);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }

    // Declared before FServer so that it is destroyed after it: the server works in this folder.
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
};

TEST_F(DesignRoutesTest, SignInChecksThePasswordAndKeepsOnlyTheTokensHash)
{
    // The second row uses Bob's real password with Ann's address, so a password must match its own
    // account and not merely exist.
    const struct {
        const char* Email;
        const char* Password;
        bool Accepted;
    } cases[] = { { "ann@example.com", "secret1", true }, { "ann@example.com", "secret2", false },
                  { "nobody@example.com", "secret1", false }, { "", "", false } };
    for (const auto& c : cases) {
        const Json reply = SignIn(c.Email, c.Password);
        // Compares two booleans, so one line serves both outcomes: an accepted row needs code 0, a
        // refused one any other code.
        EXPECT_EQ(reply["code"] == 0, c.Accepted) << c.Email << " " << reply.dump();
        if (c.Accepted) {
            EXPECT_EQ(reply["payload"]["token"].get<std::string>().size(), 48u);
        }
    }
    const std::string token = Token("ann@example.com", "secret1");
    TStandInStore& s = FServer->accounts()->Store();
    s.Transaction([&] {
        // This would find a row if the token were stored as issued. The lookup by hash after it
        // proves that a row exists, so this one cannot pass just because the table is empty.
        EXPECT_FALSE(s.QueryOne("SELECT 1 FROM design_tokens WHERE token_hash = ?", { token }));
        EXPECT_TRUE(s.QueryOne("SELECT 1 FROM design_tokens WHERE token_hash = ?", { TAccountService::TokenHash(token) }));
    });
    // Without a token, or with the account service's own session token, nothing is served.
    EXPECT_EQ(Call("GET", "/design/v1/lib/libList", "")["code"], design::KCodeNotSignedIn);
    // A string no sign-in issued gets the same code as a missing header.
    EXPECT_EQ(Call("GET", "/design/v1/lib/libList", "wrong")["code"], design::KCodeNotSignedIn);
}

TEST_F(DesignRoutesTest, FirstSignInSeedsOneLibraryOfEveryKindWithRealFiles)
{
    const std::string token = Token("ann@example.com", "secret1");
    Token("ann@example.com", "secret1");   // a second sign-in seeds nothing more
    const Json list = Call("GET", "/design/v1/lib/libList", token);
    ASSERT_EQ(list["code"], 0);
    // Still one library after two sign-ins, so seeding is not repeated.
    ASSERT_EQ(list["payload"].size(), 1u);
    EXPECT_EQ(list["payload"][0]["name"], design::KSeedLibraryName);
    const std::string libId = list["payload"][0]["_id"];
    EXPECT_EQ(libId.size(), 24u);
    EXPECT_FALSE(list["payload"][0]["updateAt"].get<std::string>().empty());

    const Json lib = Call("GET", "/design/v1/lib/" + libId, token)["payload"];
    // The steps below index the first section of a kind without looking; these fatal assertions
    // stop the test first if a kind has none.
    for (const char* kind : { "logo", "color", "icon", "image", "fontStyle", "component", "font" }) {
        ASSERT_TRUE(lib[kind].is_array()) << kind;
        ASSERT_FALSE(lib[kind].empty()) << kind;
        EXPECT_FALSE(lib[kind][0]["items"].empty()) << kind;
    }
    // The heading's family and colour are references into the stores.
    const Json heading = lib["fontStyle"][0]["items"][0];
    // Both comparisons take the first item of the first section, so reordering the seed breaks
    // them even if the references stay valid.
    EXPECT_EQ(heading["fontFamily"], lib["font"][0]["items"][0]["_id"]);
    EXPECT_EQ(heading["textColor"], lib["color"][0]["items"][0]["_id"]);

    const std::string png = Fetch(lib["logo"][0]["items"][0]["URL"]);
    // The format is given, so a file of another type fails, and so does an empty string from a
    // failed Fetch.
    EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(png), "PNG").isNull());
    const std::string svg = Fetch(lib["icon"][0]["items"][1]["URL"]);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    const std::string gif = Fetch(lib["image"][0]["items"][1]["URL"]);
    const QImage gifImage = QImage::fromData(QByteArray::fromStdString(gif), "GIF");
    if (!gifImage.isNull()) {   // without the GIF plug-in the header is all that can be checked
        EXPECT_EQ(gifImage.size(), QSize(96, 96));
        // One sample lies in the upper half of the 96 rows and one in the lower, with different
        // colours, so a picture of a single colour fails.
        EXPECT_EQ(gifImage.pixel(3, 2), qRgb(0x33, 0x66, 0x99));
        EXPECT_EQ(gifImage.pixel(3, 60), qRgb(0xFF, 0x7F, 0x50));
    }
    EXPECT_EQ(gif.rfind("GIF89a", 0), 0u);
    const Json component = lib["component"][0]["items"][0];
    EXPECT_EQ(component["source"], "wirefold");
    const QByteArray package = QByteArray::fromStdString(Fetch(component["fileURL"]));
    // The component's file is itself a zip; its sheet is unpacked and searched for a Label
    // control.
    const QString sheet = QString::fromUtf8(ZipEntryBytes(package, QStringLiteral("index.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("controlTypeID=\"Label\"")));
    EXPECT_FALSE(Fetch(component["thumbURL"]).empty());

    // Another user sees only a library of their own.
    const std::string bob = Token("bob@example.com", "secret2");
    // Bob's token is valid, yet he gets the code an unknown ID gets, so the reply does not reveal
    // that the library exists.
    EXPECT_EQ(Call("GET", "/design/v1/lib/" + libId, bob)["code"], design::KCodeNotFound);
}

TEST_F(DesignRoutesTest, AddsAnswerTheStoredItemAndTouchTheLibrary)
{
    const std::string token = Token("ann@example.com", "secret1");
    const std::string libId = Call("GET", "/design/v1/lib/libList", token)["payload"][0]["_id"];
    // Time jumps decades ahead; the session outlasts the jump.
    FServer->accounts()->SetSessionLifetime(std::int64_t(200) * 365 * 24 * 3600);
    FServer->accounts()->SetClock([] { return std::int64_t(4102444800); });   // 2100-01-01

    // Without a section ID in the path the add makes a section; with one, as in the next PUT, it
    // makes an item in that section.
    const Json section = Call("PUT", "/design/v1/lib/" + libId + "/add/color", token, R"J({"name":"Extra","desc":"More"})J");
    ASSERT_EQ(section["code"], 0) << section.dump();
    EXPECT_EQ(section["payload"]["name"], "Extra");
    EXPECT_EQ(section["payload"]["libID"], libId);
    EXPECT_TRUE(section["payload"]["items"].empty());
    const std::string sectionId = section["payload"]["_id"];

    // The body brings an "_id" of its own, which the service must replace, while the value has to
    // come back unchanged.
    const Json item = Call("PUT", "/design/v1/lib/" + libId + "/add/color/" + sectionId, token,
                           R"J({"_id":"mine","name":"3366997F","value":"rgba(51,102,153,0.50)"})J");
    ASSERT_EQ(item["code"], 0) << item.dump();
    EXPECT_NE(item["payload"]["_id"], "mine");
    EXPECT_EQ(item["payload"]["_id"].get<std::string>().size(), 24u);
    EXPECT_EQ(item["payload"]["libID"], libId);
    EXPECT_EQ(item["payload"]["value"], "rgba(51,102,153,0.50)");
    EXPECT_EQ(Call("POST", "/design/v1/lib/" + libId + "/notify", token, R"J({"updated":true})J")["code"], 0);

    const Json lib = Call("GET", "/design/v1/lib/" + libId, token)["payload"];
    // The clock stands still in 2100, so the date is exact; a library still carrying its seeding
    // time would show the day of the run.
    EXPECT_EQ(lib["updateAt"].get<std::string>().rfind("2100-01-01", 0), 0u) << lib["updateAt"];
    // The seeded section and the new one, which comes last and is therefore read at index 1.
    ASSERT_EQ(lib["color"].size(), 2u);
    EXPECT_EQ(lib["color"][1]["items"][0]["_id"], item["payload"]["_id"]);

    // Each path is appended to Ann's own library, so the cause of a refusal lies in the rest of
    // the path or in the body.
    const struct {
        std::string Path;
        std::string Body;
        int Code;
    } refused[] = {
        { "/add/colour", R"J({"name":"x"})J", design::KCodeNotFound },             // no such kind
        { "/add/color", R"J({"desc":"no name"})J", design::KCodeRefused },
        { "/add/color", "not json", design::KCodeRefused },
        { "/add/icon/" + sectionId, R"J({"name":"x"})J", design::KCodeNotFound },   // section of another kind
        { "/add/color/nosuchsection", R"J({"name":"x"})J", design::KCodeNotFound },
    };
    for (const auto& c : refused)
        EXPECT_EQ(Call("PUT", "/design/v1/lib/" + libId + c.Path, token, c.Body)["code"], c.Code) << c.Path;
}

TEST_F(DesignRoutesTest, EncodedIDsStayOneSegment)
{
    const std::string token = Token("ann@example.com", "secret1");
    const std::string libId = Call("GET", "/design/v1/lib/libList", token)["payload"][0]["_id"];
    // An ID holding "/" reaches the service as one unknown ID, never as a path to another
    // library's route.
    EXPECT_EQ(Call("GET", "/design/v1/lib/" + libId + "%2Fadd", token)["code"], design::KCodeNotFound);
    const Json sections = Call("GET", "/design/v1/lib/" + libId, token)["payload"]["color"];
    const std::string sectionId = sections[0]["_id"];
    // Splits a real section ID: one starting 01234567 travels as 0123%2F4567. A service that
    // dropped the slash would find the section and accept the item.
    const Json item = Call("PUT", "/design/v1/lib/" + libId + "/add/color/" + sectionId.substr(0, 4) + "%2F" + sectionId.substr(4),
                           token, R"J({"name":"x"})J");
    EXPECT_EQ(item["code"], design::KCodeNotFound);
}

TEST_F(DesignRoutesTest, UploadsAnswerTheirAddresses)
{
    const std::string token = Token("ann@example.com", "secret1");
    const Json picture = Upload("/design/v1/uploadFiles", token, "shot.png", "\x89PNG-bytes");
    ASSERT_EQ(picture["code"], 0) << picture.dump();
    // One byte for the \x89 escape, which ends at P because that is no hex digit, and nine for
    // "PNG-bytes": ten.
    EXPECT_EQ(picture["payload"]["size"], 10);
    EXPECT_EQ(Fetch(picture["payload"]["url"]), "\x89PNG-bytes");
    EXPECT_EQ(picture["payload"]["thumbURL"], picture["payload"]["url"]);

    const std::string zip = ReplaceZipEntry(EmptyZipArchive(), QStringLiteral("index.xml"), "<sheet/>").toStdString();
    const Json package = Upload("/design/v1/uploadComponentFiles", token, "com.zip", zip);
    ASSERT_EQ(package["code"], 0) << package.dump();
    // Both sides are strings with a length, so zero bytes inside the archive are compared too.
    EXPECT_EQ(Fetch(package["payload"]["URL"]), zip);
    // The file name is the same as before, so it is the content that decides.
    EXPECT_EQ(Upload("/design/v1/uploadComponentFiles", token, "com.zip", "not a zip")["code"], design::KCodeRefused);
    // A package that names an entry outside its folder is never kept for others.
    const std::string climbing =
        testsupport::RawZip({ testsupport::StoredEntry("index.xml", "<sheet/>"), testsupport::StoredEntry("../../x.png", "x") })
            .toStdString();
    // The archive also holds an index.xml like the accepted one, which leaves the climbing entry
    // as the reason.
    const Json refused = Upload("/design/v1/uploadComponentFiles", token, "com.zip", climbing);
    EXPECT_EQ(refused["code"], design::KCodeRefused) << refused.dump();
    EXPECT_EQ(Upload("/design/v1/uploadFiles", "wrong", "shot.png", "x")["code"], design::KCodeNotSignedIn);
}

} // namespace
