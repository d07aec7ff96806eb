// The design service client, caches and download queue against the stand-in: sign-in only
// over a safe address, IDs percent-encoded into paths, the bearer token kept enciphered,
// the cache files and their stale pictures, the package reader's bounds, and the queue's
// one task at a time with owners watched.
#include "DesignRoutes.h"
#include "support/AccountFixture.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UComSheetArchive.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "online/design/UDesignCache.h"
#include "online/design/UDesignSystemUtils.h"
#include "online/design/UResDownloader.h"
#include "components/kinds/KindsTestSupport.h"
#include "components/model/UWireGroup.h"
#include "support/EditingCanvas.h"
#include "support/ProjectFixture.h"

#include "Tavren/Service/UHttpUtilsEx.h"
#include "AccountService.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Gives each test a known user, a service address that points at the server's /design path, an
// empty plugin folder and an owner object. The helpers turn calls that answer through closures
// into calls that block, and they chain: SignInToken yields a token, FirstLibID turns it into a
// library ID, and ReadLib reads that library.
class DesignClientTest : public AccountTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next lines already use the account store and the
        // server's address. The folder is emptied while the cache user is set, here and in
        // TearDown alike, so both clear it under the same user.
        AccountTest::SetUp();
        Accounts()->AddUser("dana@example.com", "secret9", "Dana");
        SetServiceAddress(TServiceAddress::saDesignApiHost, FServer->baseUrl() + QStringLiteral("/design"));
        SetDesignCacheUser(QStringLiteral("dana@example.com"));
        QDir(GetPluginFolder()).removeRecursively();
        FOwner = std::make_unique<QObject>();
    }
    void TearDown() override
    {
        // Undoes SetUp in exact reverse. The owner goes first, the folder is removed while the
        // cache user is still set, and the base, which holds the server, is taken down last.
        FOwner.reset();
        QDir(GetPluginFolder()).removeRecursively();
        SetDesignCacheUser(QString());
        SetServiceAddress(TServiceAddress::saDesignApiHost, QString());
        AccountTest::TearDown();
    }

    // Runs a call and waits for its one answer: the success's JSON or the failure's text.
    struct TAnswer {
        // Rises on success and on failure, so a call that answers through both closures shows up
        // as 2. Wait returns at the first answer, so a second one is seen only if it came before
        // the test reads this.
        int Count = 0;
        bool Succeeded = false;
        TWireJson Value;
        QString Message;
    };
    std::shared_ptr<TAnswer> Wait(const std::function<void(TOnlineRequest, TRequestError)>& ACall)
    {
        // Shared with both closures by value: if the wait runs out and an answer comes later, it
        // still writes to live memory and not to a stack frame that is gone.
        auto answer = std::make_shared<TAnswer>();
        ACall(
            [answer](const TWireJson& AValue) {
                ++answer->Count;
                answer->Succeeded = true;
                answer->Value = AValue;
            },
            [answer](const QString& AMessage) {
                ++answer->Count;
                answer->Message = AMessage;
            });
        // An EXPECT and not an ASSERT, since ASSERT macros need a function that returns void.
        // After ten seconds without an answer the caller gets Count 0, Succeeded false and an
        // empty message.
        EXPECT_TRUE(testsupport::waitUntil([answer] { return answer->Count > 0; }, 10000));
        return answer;
    }
    QString SignInToken()
    {
        auto answer = Wait([&](TOnlineRequest ok, TRequestError fail) {
            TDesignUtils::Sigin(FOwner.get(), QStringLiteral("dana@example.com"), QStringLiteral("secret9"), ok, fail);
        });
        // Only records the failure and goes on, so a test that makes no sense without a token has
        // to assert on the returned string itself.
        EXPECT_TRUE(answer->Succeeded) << answer->Message.toStdString();
        return JsonMemberString(answer->Value, "token");
    }
    // Reads a library and waits for its one answer: the library read, or the failure's text.
    struct TLibAnswer {
        int Count = 0;
        // Stays null when the read fails, so tests use it as the success flag. The closure
        // receives ownership and moves it here, and the library then lives as long as this answer.
        std::unique_ptr<TLibData> Lib;
        QString Message;
        // Percentages in the order they were told, so that a test can check both their order and
        // the last value.
        std::vector<int> Progress;
    };
    std::shared_ptr<TLibAnswer> ReadLib(const QString& AToken, const QString& ALibID)
    {
        auto answer = std::make_shared<TLibAnswer>();
        TDesignUtils::RequestLibInfoByID(
            FOwner.get(), AToken, ALibID,
            [answer](std::unique_ptr<TLibData> ALib) {
                ++answer->Count;
                answer->Lib = std::move(ALib);
            },
            [answer](const QString& AMessage) {
                ++answer->Count;
                answer->Message = AMessage;
            },
            [answer](int APercent) { answer->Progress.push_back(APercent); });
        // The library or the failure ends the wait, progress does not. The final 100 may still be
        // on its way when this returns, so a test that needs it waits for it separately.
        EXPECT_TRUE(testsupport::waitUntil([answer] { return answer->Count > 0; }, 10000));
        return answer;
    }
    QString FirstLibID(const QString& AToken)
    {
        auto list = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::RequestMyLibs(FOwner.get(), AToken, ok, fail); });
        EXPECT_TRUE(list->Succeeded);
        const TWireJson* payload = FindJsonMember(list->Value, "payload");
        // The libraries sit in an array under "payload". A missing member, another type or an
        // empty array gives an empty string, which keeps the index 0 from reaching past the end.
        return payload && payload->is_array() && !payload->empty() ? JsonMemberString((*payload)[0], "_id") : QString();
    }

    // Passed as the owner by the fixture's helpers and by most direct calls. It has to outlive the
    // answers a test waits for, because a queued task whose owner is gone is not run.
    std::unique_ptr<QObject> FOwner;
};

TEST(DesignSecrets, PasswordGoesOnlyOverHttpsOrToThisMachine)
{
    const struct {
        const char* URL;
        bool Safe;
    } cases[] = {{"https://design.example.com/v1/user/signin", true}, {"http://127.0.0.1:8080/design/v1/user/signin", true},
                 {"http://localhost/x", true}, {"http://[::1]:9/x", true}, {"http://design.example.com/v1/user/signin", false},
                 {"http://10.0.0.1/x", false}, {"ftp://127.0.0.1/x", false}, {"", false}, {"https:///x", false}};
    // The address is added to the message so that a failing row can be told from the others; the
    // loop carries on to the remaining rows.
    for (const auto& c : cases)
        EXPECT_EQ(TDesignUtils::IsSecretSafeURL(QString::fromLatin1(c.URL)), c.Safe) << c.URL;
}

TEST(DesignSecrets, TheBearerTokenIsKeptEnciphered)
{
    TDesignUtils::StoreToken(QStringLiteral("abc123token"));
    // Reads the option itself, because StoredToken would give back the plain text. Checking that
    // it does not contain the token also catches a token stored with something merely added around
    // it.
    const QString stored = GetAppOption()->Design->LastToken;
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("abc123token")));
    EXPECT_EQ(TDesignUtils::StoredToken(), QStringLiteral("abc123token"));
    // An empty token must clear the option and not store an enciphered empty string; that way an
    // empty option means that no token is held.
    TDesignUtils::StoreToken(QString());
    EXPECT_TRUE(GetAppOption()->Design->LastToken.isEmpty());
    EXPECT_TRUE(TDesignUtils::StoredToken().isEmpty());
}

TEST_F(DesignClientTest, SignInOverAPlainRemoteAddressSendsNothing)
{
    // Replaces the address from SetUp with plain http to a remote host. TearDown clears the
    // setting, so the change does not reach the next test.
    SetServiceAddress(TServiceAddress::saDesignApiHost, QStringLiteral("http://design.example.com"));
    FServer->clearRecorded();
    auto answer = Wait([&](TOnlineRequest ok, TRequestError fail) {
        TDesignUtils::Sigin(FOwner.get(), QStringLiteral("dana@example.com"), QStringLiteral("secret9"), ok, fail);
    });
    EXPECT_FALSE(answer->Succeeded);
    EXPECT_EQ(answer->Message, MessageTexts[msgDesignSystemInsecureService]);
    EXPECT_EQ(answer->Count, 1);
}

// The design token is taken under the signed-in editor's session, named by the hash of its
// token alone: the service ties the token to that session, and the session's token itself
// never travels there.
TEST_F(DesignClientTest, TheSignInNamesTheEditorsSessionByItsHashAlone)
{
    ASSERT_TRUE(SignIn(QStringLiteral("dana@example.com"), QStringLiteral("secret9")).ok);
    const std::string session = GetHttpToken().toStdString();
    ASSERT_FALSE(session.empty());
    ASSERT_FALSE(SignInToken().isEmpty());
    // Made with the account service's own hash function, so the match below shows that client and
    // service derive the same name from one session token.
    const std::string hash = TAccountService::TokenHash(session);
    // Counted because the checks sit inside a loop: with no sign-in request recorded they would
    // all be skipped and the test would pass without having looked at anything.
    int signIns = 0;
    for (const StandInRequest& r : FServer->recorded()) {
        if (r.path != "/design/v1/user/signin")
            continue;
        ++signIns;
        EXPECT_EQ(r.fieldValue("session"), hash);
        EXPECT_FALSE(r.hasField("Token") || r.hasQuery("Token"));
        EXPECT_EQ(r.body.find(session), std::string::npos) << "the session's token went to the design service";
    }
    EXPECT_EQ(signIns, 1);
    TStandInStore& s = Accounts()->Store();
    std::int64_t tied = 0;
    // The request alone shows what was sent; this row shows that the service kept the tie. The
    // hash is bound as a parameter, and the count is copied out because the row is read inside the
    // transaction.
    s.Transaction([&] { tied = TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM design_tokens WHERE session = ?", { hash }))[0]); });
    EXPECT_EQ(tied, 1);
}

TEST_F(DesignClientTest, CallsAnswerOnceWithPayloadOrMessage)
{
    auto wrong = Wait([&](TOnlineRequest ok, TRequestError fail) {
        TDesignUtils::Sigin(FOwner.get(), QStringLiteral("dana@example.com"), QStringLiteral("nope"), ok, fail);
    });
    EXPECT_FALSE(wrong->Succeeded);
    EXPECT_EQ(wrong->Message, QStringLiteral("Incorrect account or password."));

    const QString token = SignInToken();
    ASSERT_FALSE(token.isEmpty());
    const QString libID = FirstLibID(token);
    ASSERT_EQ(libID.size(), 24);

    auto lib = ReadLib(token, libID);
    ASSERT_TRUE(lib->Lib) << lib->Message.toStdString();
    const TLibData& data = *lib->Lib;
    EXPECT_EQ(data.LibID(), libID);
    // Read with its progress told, and kept in the cache before it was handed over.
    EXPECT_TRUE(testsupport::waitUntil([lib] { return !lib->Progress.empty() && lib->Progress.back() == 100; }, 10000));
    // Equal neighbours are allowed, a step back is not: 0, 50, 50, 100 passes and 0, 50, 40 fails.
    EXPECT_TRUE(std::is_sorted(lib->Progress.begin(), lib->Progress.end()));
    TLibData cached;
    EXPECT_TRUE(cached.Parse(GetLibIndexFile(libID)));
    // The cache file is parsed into a separate object and compared as whole JSON, so a field lost
    // on the way to disk fails here even if no line below looks at it.
    EXPECT_EQ(cached.ToJSON(), data.ToJSON());
    EXPECT_EQ(data.GetEntity(TEntityType::rtIcon)->Sections()[0]->Resources().size(), 2u);
    // The cast is not checked at run time. It relies on the rtFontStyle entity holding
    // TFontStyleResData objects; with another kind the reads below would be undefined.
    const auto* heading = static_cast<TFontStyleResData*>(data.GetEntity(TEntityType::rtFontStyle)->Sections()[0]->Resources()[0].get());
    EXPECT_EQ(heading->FontFamily(), QStringLiteral("DejaVu Sans"));
    // The colour is laid out as alpha, red, green, blue: FF is opaque, 33 is 51, 66 is 102 and 99
    // is 153.
    EXPECT_EQ(heading->TextColor(), 0xFF336699u);

    // A library reply with a non-zero code reaches the failure closure with its message.
    auto missing = ReadLib(token, QStringLiteral("000000000000000000000000"));
    EXPECT_FALSE(missing->Lib);
    EXPECT_EQ(missing->Message, QStringLiteral("The library does not exist."));
    EXPECT_EQ(missing->Count, 1);
}

TEST_F(DesignClientTest, IDsAreEncodedIntoOnePathSegment)
{
    const QString token = SignInToken();
    const QString libID = FirstLibID(token);
    // An ID that holds "/add/color" must not turn the read into another route.
    auto odd = ReadLib(token, libID + QStringLiteral("/add/color"));
    EXPECT_FALSE(odd->Lib);
    // The answer must be the one for an unknown library. Had the slashes gone through as they are,
    // the path would have named the add route for a real library and the reply would not speak of
    // a missing one.
    EXPECT_EQ(odd->Message, QStringLiteral("The library does not exist."));

    TSectionRec section{QStringLiteral("Extra"), QStringLiteral("More"), TEntityType::rtColor, libID};
    auto added = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::ResponseNewSection(FOwner.get(), token, section, ok, fail); });
    ASSERT_TRUE(added->Succeeded) << added->Message.toStdString();
    const QString sectionID = JsonMemberString(added->Value, "_id");
    // The section has to be added first, since the service gives out the ID used here. The name
    // and the value state one colour in two forms: 33, 66 and 99 in hexadecimal are 51, 102 and
    // 153, and FF is the alpha 1.00.
    TResponseResDataRec res{libID, sectionID, TEntityType::rtColor, QStringLiteral(R"J({"name":"FF336699","value":"rgba(51,102,153,1.00)"})J")};
    auto item = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::ResponseRes(FOwner.get(), token, res, ok, fail); });
    ASSERT_TRUE(item->Succeeded) << item->Message.toStdString();
    EXPECT_EQ(JsonMemberString(item->Value, "libID"), libID);
    // The change notice follows each add.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // Two adds were made, the section and the colour, so the count must reach at least 2. It
        // is read afresh from the store on each poll, as the notices can arrive after the answers
        // to the adds.
        int n = 0;
        Accounts()->Store().Transaction([&] {
            n = int(TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT notified FROM design_libs WHERE id = ?",
                                                                       {libID.toStdString()}))[0]));
        });
        return n >= 2;
    }, 10000));

    // A section ID with a "/" stays one unknown ID.
    TResponseResDataRec sneaky{libID, sectionID.left(4) + u'/' + sectionID.mid(4), TEntityType::rtColor, QStringLiteral(R"J({"name":"x"})J")};
    // The ID is the real one split after its fourth character, as abcdefgh would become abcd/efgh.
    // The reply must come from the section lookup, which shows that the request still reached the
    // route for adding a resource.
    auto refused = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::ResponseRes(FOwner.get(), token, sneaky, ok, fail); });
    EXPECT_FALSE(refused->Succeeded);
    EXPECT_EQ(refused->Message, QStringLiteral("The section does not exist."));
}

TEST_F(DesignClientTest, AFailedAddNamesItsKind)
{
    SetServiceAddress(TServiceAddress::saDesignApiHost, FServer->baseUrl() + QStringLiteral("/design"));
    // Nothing else is requested between this line and the upload, so the fault falls on the
    // upload. The made-up token and IDs do not matter, because the expected text is built from the
    // client's message and the entity kind.
    FServer->injectFault(MakeFault(StandInFault::Drop));
    TResponseResDataRec res{QStringLiteral("lib1"), QStringLiteral("sec1"), TEntityType::rtIcon, QStringLiteral("{}")};
    auto answer = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::ResponseRes(FOwner.get(), QStringLiteral("t"), res, ok, fail); });
    EXPECT_FALSE(answer->Succeeded);
    // The message text carries a %s where the kind's name goes, so the same text serves for each
    // kind and the expected string has to be filled in the same way.
    EXPECT_EQ(answer->Message,
              QString(MessageTexts[msgDesignSystemUploadResourceFailt]).replace(QLatin1String("%s"), TDesignUtils::EntityTypeText(TEntityType::rtIcon)));
}

TEST_F(DesignClientTest, CacheKeepsTheListAndDropsWhatLeftIt)
{
    TDesignResourceCache cache;
    cache.Load();
    EXPECT_TRUE(cache.Libs().empty());
    EXPECT_FALSE(cache.SaveLibs());   // an empty list writes nothing
    EXPECT_FALSE(QFileInfo::exists(GetIndexFile()));

    const std::vector<TLibRec> first{{QStringLiteral("libA"), QStringLiteral("A"), {}, false},
                                     {QStringLiteral("libB"), QStringLiteral("B"), {}, false}};
    cache.SetLibs(first);
    ASSERT_TRUE(cache.SaveLibs());
    for (const char* id : {"libA", "libB"}) {
        // mkpath creates missing parents too. It has to run before the open, since QFile creates a
        // file but no folder. The files stay empty because only their presence is checked.
        QDir().mkpath(GetLibThumbFolder(QString::fromLatin1(id)));
        QFile f(GetResFile(QString::fromLatin1(id), QStringLiteral("r1"), QStringLiteral(".png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A second object, so that what it knows can only have come from the saved file and not from
    // the first cache's memory.
    TDesignResourceCache again;
    again.Load();
    ASSERT_EQ(again.Libs().size(), 2u);
    // No entry was selected: the first becomes the selected one.
    EXPECT_EQ(again.SelectedLibID(), QStringLiteral("libA"));
    // Both entries were saved with the flag false, so loading must have set it; the flag and
    // SelectedLibID have to agree.
    EXPECT_TRUE(again.Libs()[0].IsChecked);
    EXPECT_EQ(again.SelectedType(), TEntityType::rtLogo);

    // A list from the service without libB removes libB's folder; libA keeps its files.
    again.SetLibs({{QStringLiteral("libA"), QStringLiteral("A"), {}, true}, {QStringLiteral("libC"), QStringLiteral("C"), {}, false}});
    EXPECT_TRUE(QFileInfo::exists(GetResFile(QStringLiteral("libA"), QStringLiteral("r1"), QStringLiteral(".png"))));
    EXPECT_FALSE(QDir(GetLibFolder(QStringLiteral("libB"))).exists());

    // A list entry whose ID is no plain name never becomes a folder to delete.
    const QString outside = GetPluginFolder() + QStringLiteral("../keep");
    QDir().mkpath(outside);
    // Two calls are needed: the first brings the odd ID into the list, the second drops it.
    // Dropping an entry is the step that removed libB's folder above, so this is where a wrong
    // path would be deleted.
    again.SetLibs({{QStringLiteral("../keep"), QStringLiteral("X"), {}, false}});
    again.SetLibs({{QStringLiteral("libA"), QStringLiteral("A"), {}, false}});
    EXPECT_TRUE(QDir(outside).exists());
    // The folder lies outside the plugin folder, so the clean-up in TearDown does not reach it.
    QDir(outside).removeRecursively();
}

TEST_F(DesignClientTest, ChangedAddressesGoStaleAndRemovedResourcesLoseTheirFiles)
{
    const char* before = R"J({"_id": "lib1", "image": [{"_id": "s1", "items": [
        {"_id": "same", "URL": "https://x.example.com/a.png"},
        {"_id": "moved", "URL": "https://x.example.com/b.png"},
        {"_id": "gone", "URL": "https://x.example.com/c.png"}]},
        {"_id": "s2", "items": [{"_id": "sectiongone", "URL": "https://x.example.com/d.svg"}]}]})J";
    // Against the first text, "same" keeps its address, "moved" goes from b.png to b2.png, "gone"
    // has left its section, "new" has come in, and section s2 has left together with its one item.
    const char* after = R"J({"_id": "lib1", "image": [{"_id": "s1", "items": [
        {"_id": "same", "URL": "https://x.example.com/a.png"},
        {"_id": "moved", "URL": "https://x.example.com/b2.png"},
        {"_id": "new", "URL": "https://x.example.com/e.png"}]}]})J";
    TLibData oldLib, newLib;
    oldLib.Parse(TWireJson::parse(before));
    newLib.Parse(TWireJson::parse(after));
    QStringList ids;
    CompareLibImages(&oldLib, &newLib, ids);
    // Only IDs missing from the new library are listed, in the old library's order, and an item
    // counts as missing when its whole section has gone. A changed address does not put an ID
    // here.
    EXPECT_EQ(ids, QStringList({QStringLiteral("gone"), QStringLiteral("sectiongone")}));
    // The stale marks are read from the new library, since that is the one kept after a refresh.
    // This pointer is into newLib and is good only while newLib lives.
    const TSectionData* s = newLib.GetEntity(TEntityType::rtImage)->Sections()[0].get();
    EXPECT_FALSE(static_cast<TImageResData*>(s->GetResource(QStringLiteral("same")))->NeedUpdate());
    EXPECT_TRUE(static_cast<TImageResData*>(s->GetResource(QStringLiteral("moved")))->NeedUpdate());
    EXPECT_TRUE(static_cast<TImageResData*>(s->GetResource(QStringLiteral("new")))->NeedUpdate());

    // ClearCacheByDelIDs is given resource IDs alone, so the library whose files it removes must
    // be set beforehand.
    TDesignImgCache::I()->SetLibID(QStringLiteral("lib1"));
    QDir().mkpath(GetLibThumbFolder(QStringLiteral("lib1")));
    for (const QString& file : {GetResFile(QStringLiteral("lib1"), QStringLiteral("gone"), QStringLiteral(".png")),
                                GetThumbFile(QStringLiteral("lib1"), QStringLiteral("gone"), QStringLiteral(".png")),
                                GetResFile(QStringLiteral("lib1"), QStringLiteral("sectiongone"), QStringLiteral(".svg")),
                                GetResFile(QStringLiteral("lib1"), QStringLiteral("same"), QStringLiteral(".png"))}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
    }
    // The IDs carry no extension, yet the .png, its thumbnail and the .svg must all go. The extra
    // "../same" is not a plain name and must leave the file of "same" in place.
    TDesignImgCache::I()->ClearCacheByDelIDs(ids + QStringList{QStringLiteral("../same")});
    EXPECT_FALSE(QFileInfo::exists(GetResFile(QStringLiteral("lib1"), QStringLiteral("gone"), QStringLiteral(".png"))));
    EXPECT_FALSE(QFileInfo::exists(GetThumbFile(QStringLiteral("lib1"), QStringLiteral("gone"), QStringLiteral(".png"))));
    EXPECT_FALSE(QFileInfo::exists(GetResFile(QStringLiteral("lib1"), QStringLiteral("sectiongone"), QStringLiteral(".svg"))));
    EXPECT_TRUE(QFileInfo::exists(GetResFile(QStringLiteral("lib1"), QStringLiteral("same"), QStringLiteral(".png"))));
    // I() gives access to one shared cache, so its library is cleared here and does not carry over
    // into the next test.
    TDesignImgCache::I()->Clear();
}

TEST_F(DesignClientTest, PackageReaderTakesBareNamesOnlyAndBothSeparators)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    {
        // The inner block closes the file, and so flushes it, before PackComSheet reads the
        // picture.
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PNGDATA");
    }
    const QString sheet = QStringLiteral("<sheet><control><URL>%1</URL></control></sheet>").arg(picture);
    TZipArchive written;
    PackComSheet(written, sheet);
    const QString package = dir.filePath(QStringLiteral("good.zip"));
    WriteFileAtomically(package, written.Commit());
    const QString read = ReadComPackage(package);
    EXPECT_TRUE(read.contains(GetTempFolder())) << read.toStdString();

    // Made elsewhere with "\" between the folder and the name: read too.
    TZipArchive backslash;
    // The sheet names the picture by its bare name; the reader looks it up in the picture folder
    // and puts the full path of a copy in its place.
    backslash.Write(QStringLiteral("index.xml"), "<sheet><control><URL>x.png</URL></control></sheet>");
    backslash.Write(QLatin1String(KComSheetPictureFolder) + QStringLiteral("\\x.png"), "X");
    const QString other = dir.filePath(QStringLiteral("other.zip"));
    WriteFileAtomically(other, backslash.Commit());
    const QString read2 = ReadComPackage(other);
    // Unpacked into the panel's folder; the sheet names the page store's copy, which
    // outlives that folder.
    const QString unpacked = QDir(DesignUnpackFolder()).filePath(QStringLiteral("x.png"));
    ASSERT_TRUE(QFileInfo::exists(unpacked));
    // The key is worked out from the unpacked file, so this has to come before
    // ClearDesignUnpackFolder deletes it.
    const QString kept = QDir(TWireDocument::ImageCacheFolder()).filePath(TWireDocument::ImageKeyOfFile(unpacked));
    EXPECT_TRUE(read2.contains(kept)) << read2.toStdString();
    ClearDesignUnpackFolder();
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    EXPECT_EQ(ReadFileBytes(kept), QByteArray("X"));

    // A picture name that climbs out of the folder is refused before anything is written.
    TZipArchive evil;
    evil.Write(QStringLiteral("index.xml"), "<sheet><control><URL>../../escape.png</URL></control></sheet>");
    const QString bad = dir.filePath(QStringLiteral("bad.zip"));
    WriteFileAtomically(bad, evil.Commit());
    // The two kinds of failure differ: a package with a bad picture name throws, while a package
    // file that does not exist gives an empty string. Callers have to handle both.
    EXPECT_THROW(ReadComPackage(bad), Exception);
    EXPECT_FALSE(QFileInfo::exists(QDir(GetTempFolder()).filePath(QStringLiteral("../../escape.png"))));
    EXPECT_TRUE(ReadComPackage(dir.filePath(QStringLiteral("missing.zip"))).isEmpty());
}

TEST_F(DesignClientTest, QueueRunsOneTaskAtATimeAndWatchesOwners)
{
    const QString token = SignInToken();
    const QString libID = FirstLibID(token);
    auto lib = ReadLib(token, libID);
    ASSERT_TRUE(lib->Lib);
    TLibData& data = *lib->Lib;
    std::vector<TImageResData*> pictures;
    // Logos, icons and images are all read as TImageResData, which the unchecked cast below relies
    // on. Other kinds, such as font styles, must not be added to this list.
    for (TEntityType kind : {TEntityType::rtLogo, TEntityType::rtIcon, TEntityType::rtImage})
        for (const auto& section : data.GetEntity(kind)->Sections())
            for (const auto& res : section->Resources())
                pictures.push_back(static_cast<TImageResData*>(res.get()));
    ASSERT_GE(pictures.size(), 4u);

    FServer->setControlEnabled(true);
    FServer->clearRecorded();
    // The closures hold this by reference, so the test has to wait for its answers before the
    // vector goes out of scope.
    std::vector<QString> order;
    auto gone = std::make_unique<QObject>();
    TDesignImgCache::I()->SetLibID(libID);
    // The second task's owner goes while it waits: it never runs.
    TDesignImgCache::I()->QueryImageCache(FOwner.get(), pictures[0], [&](const QString& f, const QString&) { order.push_back(f); });
    TDesignImgCache::I()->QueryImageCache(gone.get(), pictures[1], [&](const QString& f, const QString&) { order.push_back(f); });
    TDesignImgCache::I()->QueryImageCache(FOwner.get(), pictures[2], [&](const QString& f, const QString&) { order.push_back(f); });
    TDesignImgCache::I()->QueryImageCache(FOwner.get(), pictures[3], [&](const QString& f, const QString&) { order.push_back(f); });
    EXPECT_TRUE(TDownloadQueue::I()->IsRunning());
    // No events have been processed since the queries were made, so the first task is still
    // running and the second still waiting when its owner is destroyed.
    gone.reset();
    ASSERT_TRUE(testsupport::waitUntil([&] { return order.size() == 3; }, 10000));
    EXPECT_EQ(order, (std::vector<QString>{pictures[0]->FileName(), pictures[2]->FileName(), pictures[3]->FileName()}));
    for (const QString& f : order)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // Shows that the second task was not run at all: a download whose callback was merely held
    // back would have left a file.
    EXPECT_FALSE(QFileInfo::exists(pictures[1]->FileName()));
    // The last callback can come before the queue marks itself idle, so idleness is waited for
    // separately.
    EXPECT_TRUE(testsupport::waitUntil([] { return !TDownloadQueue::I()->IsRunning(); }, 10000));

    // Once current, the files are handed over at once.
    pictures[0]->SetNeedUpdate(false);
    bool atOnce = false;
    TDesignImgCache::I()->QueryImageCache(FOwner.get(), pictures[0], [&](const QString&, const QString&) { atOnce = true; });
    // Checked with no wait in between, so the callback must have run inside QueryImageCache itself
    // and not through the queue.
    EXPECT_TRUE(atOnce);
    EXPECT_THROW(TDownloadQueue::I()->Post(nullptr, QString(), QString(), QString(), QString(), {}), ETavrenError);

    // Clear while a task runs: that task still calls back, the waiting one never starts.
    std::vector<QString> more;
    // Only picture 0 was marked current. Pictures 2 and 3 are still marked as needing an update,
    // so they go through the queue again although their files are already on disk.
    TDesignImgCache::I()->QueryImageCache(FOwner.get(), pictures[2], [&](const QString& f, const QString&) { more.push_back(f); });
    TDesignImgCache::I()->QueryImageCache(FOwner.get(), pictures[3], [&](const QString& f, const QString&) { more.push_back(f); });
    TDownloadQueue::I()->Clear();
    EXPECT_EQ(TDownloadQueue::I()->WaitingCount(), 0);
    // Waits for the queue to be idle as well as for the first file; stopping at the first callback
    // could miss the second task starting late.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !more.empty() && !TDownloadQueue::I()->IsRunning(); }, 10000));
    EXPECT_EQ(more, std::vector<QString>{pictures[2]->FileName()});
    TDesignImgCache::I()->Clear();
}

TEST_F(DesignClientTest, AComponentUploadsItsPictureAndPackageAndLeavesNoTemporaryFile)
{
    EnsureKindEnvironment();
    testsupport::TTestDocument doc;
    testsupport::LoadFixtureProject(doc);
    std::unique_ptr<TWirePageWorkScrollArea> area;
    TWirePageWorker* worker = testsupport::MakeEditingCanvas(area, TWirePlatform::WtWeb);
    const QByteArray xml = QByteArrayLiteral(
        R"X(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtWeb" defaultW="1024" defaultH="768" )X"
        R"X(measureW="1024" measureH="768" screenOrientation="WoPortrait"><controls>)X"
        R"X(<control controlID="l1" controlTypeID="Label" x="10" y="10" w="120" h="30" zOrder="0"/>)X"
        R"X(</controls></wireup>)X");
    TWirePage* page = doc.AddPage(doc.MainModule(), QStringLiteral("Upload"));
    doc.Store().AddResource(page->GetPath(), xml);
    page->RecyclePage();
    // Stored again after RecyclePage, so that this XML is in the store when LoadPage reads the
    // page, whatever RecyclePage did with the first copy.
    doc.Store().AddResource(page->GetPath(), xml);
    ASSERT_TRUE(worker->LoadPage(page, false, false));
    TWireComponent* label = worker->RootGroup()->GetComByID(QStringLiteral("l1"), true);
    ASSERT_NE(label, nullptr);
    worker->RootGroup()->SelOneItem(label);

    const QString token = SignInToken();
    // Taken after the sign-in and right before the upload, so files left by earlier steps do not
    // count. The same list is compared again after the success and after the failure.
    const QStringList tempBefore = QDir(GetTempFolder()).entryList(QDir::Files);
    auto answer = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::UploadComSource(FOwner.get(), token, label, ok, fail); });
    ASSERT_TRUE(answer->Succeeded) << answer->Message.toStdString();
    const TWireJson& body = answer->Value;
    EXPECT_EQ(JsonMemberString(body, "source"), QStringLiteral("wirefold"));
    EXPECT_EQ(JsonMemberString(body, "extension"), QStringLiteral(".zip"));
    // Without a caption the picture is named by the component's kind.
    EXPECT_EQ(JsonMemberString(body, "fileName"), label->Caption().isEmpty() ? QStringLiteral("Label.png") : label->Caption() + QStringLiteral(".png"));
    // Compared with the width of the loaded component and not with the 120 in the XML, rounded
    // because the reply holds whole numbers.
    EXPECT_EQ(JsonMemberInt((*FindJsonMember(body, "dimensions")), "width"), std::lround(label->Width()));
    EXPECT_GT(JsonMemberInt(body, "size"), 0);
    const QString thumb = JsonMemberString(body, "URL");
    // The picture serves as its own thumbnail, so these two addresses are the same, while fileURL
    // names the package and must differ.
    EXPECT_EQ(thumb, JsonMemberString(body, "thumbURL"));
    EXPECT_NE(JsonMemberString(body, "fileURL"), thumb);
    EXPECT_TRUE(JsonMemberString(body, "fileURL").startsWith(FServer->baseUrl()));
    EXPECT_EQ(QDir(GetTempFolder()).entryList(QDir::Files), tempBefore);

    // A failed package upload reports it and deletes the package as well.
    FServer->injectFault([] {
        // Tied to the package's path, so the fault does not hit another request made by the same
        // call. The lambda is run on the spot only to set the path before the fault is handed
        // over.
        StandInFault f = MakeFault(StandInFault::Drop);
        f.path = "/design/v1/uploadComponentFiles";
        return f;
    }());
    auto failed = Wait([&](TOnlineRequest ok, TRequestError fail) { TDesignUtils::UploadComSource(FOwner.get(), token, label, ok, fail); });
    EXPECT_FALSE(failed->Succeeded);
    EXPECT_EQ(failed->Message, MessageTexts[msgDesignSystemUploadComResourceFailt]);
    EXPECT_EQ(QDir(GetTempFolder()).entryList(QDir::Files), tempBefore);
    // Takes the canvas down while the document and the page it shows still exist.
    area.reset();
}

} // namespace
