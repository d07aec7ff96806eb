// The library cloud client against the stand-in: two group folders of the signed-in
// account stand for two machines (the request layer's token is process-wide); the other
// account's side is direct requests under its own session.
#include "UserLibFixtures.h"
#include "libraries/userlibs/UUserLibSync.h"
#include "support/AccountFixture.h"
#include "support/FileWrites.h"
#include "support/RawZip.h"
#include "PCommon/Pages/UWireZipArchive.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <zlib.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <set>
#include <thread>

using userlibtest::PictureEntry;

namespace {

class UserLibSyncTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, not this one. Without the
        // check the accounts below would be added to a fixture that did not come up.
        if (HasFatalFailure())
            return;
        Accounts()->AddUser("ann@example.com", "ann-pw-1", "Ann");
        // Bob's number is kept because the sharing test compares it, as text, with the UserID the
        // client reports and sends it in the unshare request.
        Bob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
        // Ann signs in before the test body runs, so each test starts with her token in force.
        ASSERT_TRUE(SignIn("ann@example.com", "ann-pw-1").ok);
        // Copied now, because Bob's later sign-in replaces the process-wide token. The sharing
        // test still needs Ann's to end the sharing while Bob is the one signed in.
        AnnToken = GetHttpToken().toStdString();
    }
    // Folders are taken below the test's temporary folder, so "one" and "two" are siblings with
    // separate indexes. With the default address they act as two machines of Ann's account;
    // another address makes a group for another account. The owner is set before the index is
    // read.
    std::unique_ptr<TWireUserLibGroup> Group(const QString& AFolder, const QString& AEmail = QStringLiteral("ann@example.com"))
    {
        auto group = std::make_unique<TWireUserLibGroup>(FFiles.file(AFolder));
        group->OwnerEmail = AEmail;
        group->Load();
        return group;
    }
    // Runs one operation and waits for its answer; counts every callback.
    TUserLibSyncCallBackInfo Run(const std::function<void(TUserLibSyncCallBack)>& AOperation)
    {
        // Both locals are captured by reference and live only as long as this call. That is why
        // Run stays until the network is idle: a late second answer should arrive while they still
        // exist and be counted.
        int calls = 0;
        TUserLibSyncCallBackInfo info;
        AOperation([&](const TUserLibSyncCallBackInfo& AInfo) {
            ++calls;
            info = AInfo;
        });
        // Waits for at least one answer, not exactly one. An operation that answers before it
        // returns ends the wait at once, and one that answers twice passes here and is caught by
        // the exact count below.
        EXPECT_TRUE(testsupport::waitUntil([&] { return calls > 0; }, 20000));
        // Nothing answers a second time.
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        // A callback may still sit in the event queue when the last request has gone, so the queue
        // is worked through once more before the calls are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        return info;
    }
    // Gives a set, so the order of the components does not matter when it is compared, and two
    // components of the same name would show as one.
    static std::set<QString> Names(TWireUserLibAsset* ALib)
    {
        std::set<QString> names;
        for (const auto& com : ALib->AssetList())
            names.insert(com->Info.Name);
        return names;
    }
    // For groups that should hold a single library. It reads the library's components as well, so
    // that the result can go straight to Names.
    static TWireUserLibAsset* Only(TWireUserLibGroup& AGroup)
    {
        EXPECT_EQ(AGroup.UserLibList().size(), 1);
        // On an empty list value(0) gives a null pointer where an index would be out of range. The
        // size expectation above does not stop the test, so callers that need the library assert
        // it themselves.
        TWireUserLibAsset* lib = AGroup.UserLibList().value(0);
        if (lib)
            lib->Load();
        return lib;
    }
    // Ann's library "Kit" with components A (naming a picture) and B, published.
    TWireUserLibAsset* PublishKit(TWireUserLibGroup& AGroup, TWireUserLibSync& ASync)
    {
        TWireUserLibAsset* lib = AGroup.CreateLib(QStringLiteral("Kit"), QStringLiteral("Shared parts"));
        EXPECT_NE(lib, nullptr);
        if (!lib)
            return nullptr;
        // The bytes are no real picture. They only have to exist as a file that the component can
        // name and the publishing can pack.
        lib->Add(PictureEntry(QStringLiteral("A"), FFiles.write(QStringLiteral("a.png"), QByteArray("png-a"))));
        lib->Add(PictureEntry(QStringLiteral("B")));
        // Publishing goes by the group's own Info.ID. The cloud's Info.LibID is filled in on the
        // same object by the time the answer arrives, which is how the callers can read it from
        // the returned pointer.
        const TUserLibSyncCallBackInfo published = Run([&](auto ADone) { ASync.PublishUserLib(lib->Info.ID, ADone); });
        EXPECT_EQ(published.Code, 0) << published.ServerMessage.toStdString();
        return lib;
    }

    // Ann's "Kit" published and made public with a preview address; Bob signed in
    // afterwards with a group of his own. Answers Ann's cloud identifier.
    QString PublicKit(std::unique_ptr<TWireUserLibGroup>& ABobGroup, TWireUserLibSync& ABobSync)
    {
        // Ann's group and client are locals and end with this call. What stays is the library in
        // the cloud and her folder on disk, so the later steps of a test see only Bob's side.
        auto ann = Group(QStringLiteral("ann"));
        TWireUserLibSync annSync;
        annSync.SetUserLibGroup(ann.get());
        TWireUserLibAsset* kit = PublishKit(*ann, annSync);
        if (!kit)
            return QString();
        // Taken by value, since the library object goes away with Ann's group at the end of this
        // method.
        const QString cloud = kit->Info.LibID;
        httplib::Client control("127.0.0.1", FServer->port());
        const auto res = control.Post("/__standin/lib/public",
                                      nlohmann::json { { "id", cloud.toStdString() }, { "previewURL", "https://example.com/kit" } }.dump(),
                                      "application/json");
        EXPECT_TRUE(res && res->status == 200);
        // Must come after the publishing, which needs Ann's token, and before Bob's client asks
        // for anything, as the sign-in replaces the token for the whole process.
        EXPECT_TRUE(SignIn("bob@example.com", "bob-pw-1").ok);
        ABobGroup = Group(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
        ABobSync.SetUserLibGroup(ABobGroup.get());
        return cloud;
    }
    // Finds a library by its cloud identifier where a group may hold several, and gives null when
    // there is none, which some tests expect. Unlike Only, it does not read the components, so
    // callers load the library before they look at them.
    static TWireUserLibAsset* ByCloudID(TWireUserLibGroup& AGroup, const QString& ACloudID)
    {
        for (TWireUserLibAsset* lib : AGroup.UserLibList())
            if (lib->Info.LibID == ACloudID)
                return lib;
        return nullptr;
    }
    int Subscriptions()
    {
        int n = 0;
        Accounts()->Store().Transaction(
            [&] { n = int(TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT COUNT(*) FROM lib_subscriptions"))[0])); });
        return n;
    }

    // Holds the group folders of a test side by side. The public thumbnails also land in here, in
    // a folder next to the groups, and the tests search it for files that should not have been
    // written.
    testsupport::TempFolder FFiles;
    std::int64_t Bob = 0;
    std::string AnnToken;
};

// Both copies start from A and B and are changed before either syncs. One then has A, B, C and two
// has B, D; after both syncs and a check each must hold B, C, D, so neither the additions nor the
// removal is lost.
TEST_F(UserLibSyncTest, PublishDownloadAndSyncBothWaysLoseNothing)
{
    auto one = Group(QStringLiteral("one"));
    // Declared after the group it points to, so it is destroyed first and never outlives that
    // group. The other tests keep the same order.
    TWireUserLibSync syncOne;
    syncOne.SetUserLibGroup(one.get());
    TWireUserLibAsset* kit = PublishKit(*one, syncOne);
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->Info.IsShared);
    EXPECT_FALSE(kit->Info.LibID.isEmpty());
    EXPECT_EQ(kit->Info.Version, QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(kit->GetPath() + QStringLiteral("/templib.zip"))) << "the publish zip goes after the upload";
    // Read back from the group index, the state holds.
    one->Load();
    // After the reload the flags come from the index on disk, so this shows that publishing wrote
    // them and did not only set them in memory.
    kit = Only(*one);
    EXPECT_TRUE(kit->Info.IsShared);
    EXPECT_FALSE(kit->Info.IsMotified);

    // A second machine of the account learns of it from the list and downloads it whole.
    auto two = Group(QStringLiteral("two"));
    TWireUserLibSync syncTwo;
    syncTwo.SetUserLibGroup(two.get());
    // The list only makes the library known and marks it as needing a download. It has to come
    // first, because it gives the second group the entry whose two identifiers the download takes.
    EXPECT_EQ(Run([&](auto ADone) { syncTwo.GetAllCloudUserLibInfo(nullptr, ADone); }).Code, 0);
    TWireUserLibAsset* copy = Only(*two);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Info.IsNeedDownLoad);
    EXPECT_EQ(copy->Info.Name, QStringLiteral("Kit"));
    const auto downloaded = Run([&](auto ADone) { syncTwo.DownloadUserLib(copy->Info.ID, copy->Info.LibID, ADone); });
    EXPECT_EQ(downloaded.Code, 0) << downloaded.ServerMessage.toStdString();
    // Looked up again after the download, with its components read afresh, so that the names below
    // are those that were unpacked to disk.
    copy = Only(*two);
    EXPECT_FALSE(copy->Info.IsNeedDownLoad);
    EXPECT_EQ(Names(copy), (std::set<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    // The picture came along and the sheet still finds it.
    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_string(copy->AssetList().front()->GetData().toUtf8().constData()));

    // Both change it: one adds C, two removes A and adds D.
    kit->Add(PictureEntry(QStringLiteral("C")));
    // A borrowed pointer into the library's own list. It is used for the removal and not touched
    // afterwards.
    TWireUserLibComAsset* a = nullptr;
    for (const auto& com : copy->AssetList())
        if (com->Info.Name == QStringLiteral("A"))
            a = com.get();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(copy->Remove(a));
    copy->Add(PictureEntry(QStringLiteral("D")));

    // One goes first and sends C on top of the version both machines share. Two's sync then meets
    // a cloud that is already ahead of its copy, and has to take in C while it sends the removal
    // of A and the addition of D.
    const auto first = Run([&](auto ADone) { syncOne.SyncUserLib(kit->Info.ID, ADone); });
    EXPECT_EQ(first.Code, 0) << first.ServerMessage.toStdString();
    const auto second = Run([&](auto ADone) { syncTwo.SyncUserLib(copy->Info.ID, ADone); });
    EXPECT_EQ(second.Code, 0) << second.ServerMessage.toStdString();
    // The first learns of the second's changes by checking.
    const auto third = Run([&](auto ADone) { syncOne.CheckSyncInfo(kit->Info.ID, ADone); });
    EXPECT_EQ(third.Code, 0) << third.ServerMessage.toStdString();

    // A, B plus C from one makes A, B, C; less A and plus D from two makes B, C, D. A would come
    // back if the removal were treated as a component that two merely lacked.
    const std::set<QString> expected { QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
    // Both groups are read from disk first, so the names, the flags and the equal versions
    // describe what was saved.
    one->Load();
    two->Load();
    EXPECT_EQ(Names(Only(*one)), expected);
    EXPECT_EQ(Names(Only(*two)), expected);
    EXPECT_FALSE(Only(*one)->Info.IsMotified);
    EXPECT_FALSE(Only(*two)->Info.IsMotified);
    EXPECT_EQ(Only(*one)->Info.Version, Only(*two)->Info.Version);
    // In step now: a check changes nothing.
    const QString version = Only(*one)->Info.Version;
    EXPECT_EQ(Run([&](auto ADone) { syncOne.CheckSyncInfo(Only(*one)->Info.ID, ADone); }).Code, 0);
    one->Load();
    EXPECT_EQ(Only(*one)->Info.Version, version);
}

// The sync fails at the step that sends the local change. The change must stay in the library and
// stay marked as unsent, also after a reload, so that the next sync sends it.
TEST_F(UserLibSyncTest, AFailedPatchUploadKeepsTheChangeForTheNextSync)
{
    auto one = Group(QStringLiteral("one"));
    TWireUserLibSync sync;
    sync.SetUserLibGroup(one.get());
    TWireUserLibAsset* kit = PublishKit(*one, sync);
    ASSERT_NE(kit, nullptr);
    kit->Add(PictureEntry(QStringLiteral("C")));
    // Limited to the one path, so any other request of the sync is answered normally and the
    // failure falls on the upload of the change.
    StandInFault drop = MakeFault(StandInFault::Drop);
    drop.path = "/lib/patch";
    FServer->injectFault(drop);
    const auto failed = Run([&](auto ADone) { sync.SyncUserLib(kit->Info.ID, ADone); });
    EXPECT_EQ(failed.Code, 1);
    EXPECT_EQ(failed.ServerMessage, MessageTexts[msgUserLibSyncFailedHint]);
    one->Load();
    kit = Only(*one);
    EXPECT_TRUE(kit->Info.IsMotified) << "the change is still to be sent";
    EXPECT_EQ(Names(kit), (std::set<QString> { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }));
    // The faults are not cleared before this retry. A fault made by MakeFault is used up by the
    // request it hit, unlike those given times = -1 in the next test.
    const auto retried = Run([&](auto ADone) { sync.SyncUserLib(kit->Info.ID, ADone); });
    EXPECT_EQ(retried.Code, 0) << retried.ServerMessage.toStdString();

    // Another machine downloads it with C.
    auto two = Group(QStringLiteral("two"));
    TWireUserLibSync syncTwo;
    syncTwo.SetUserLibGroup(two.get());
    // The second group is empty until it has asked for the list, so without this call there would
    // be nothing to download.
    Run([&](auto ADone) { syncTwo.GetAllCloudUserLibInfo(nullptr, ADone); });
    TWireUserLibAsset* copy = Only(*two);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Run([&](auto ADone) { syncTwo.DownloadUserLib(copy->Info.ID, copy->Info.LibID, ADone); }).Code, 0);
    EXPECT_EQ(Names(Only(*two)).count(QStringLiteral("C")), 1u);
}

// Every operation answers exactly once with code 1 and its own text when no reply comes,
// and at once for a library the group does not know.
TEST_F(UserLibSyncTest, FailuresAnswerOnceWithTheOperationsText)
{
    auto one = Group(QStringLiteral("one"));
    TWireUserLibSync sync;
    sync.SetUserLibGroup(one.get());
    TWireUserLibAsset* kit = PublishKit(*one, sync);
    ASSERT_NE(kit, nullptr);
    const QString id = kit->Info.ID;
    const QString cloud = kit->Info.LibID;
    // One operation, packed so that it takes only a callback, with the message it must answer when
    // it fails. The name goes into the trace, because one loop runs them all.
    struct TCase {
        const char* name;
        std::function<void(TUserLibSyncCallBack)> run;
        TWireMessageID text;
    };
    // Runs one after another on the same library, once per kind of fault. A failed unpublish or
    // remove must therefore leave the library usable for the operations of the second round.
    const std::vector<TCase> cases = {
        { "list", [&](auto d) { sync.GetAllCloudUserLibInfo(nullptr, d); }, msgUserLibGetAllCloudLibsFailedHint },
        { "check", [&](auto d) { sync.CheckSyncInfo(id, d); }, msgUserLibSyncFailedHint },
        { "sync", [&](auto d) { sync.SyncUserLib(id, d); }, msgUserLibSyncFailedHint },
        { "download", [&](auto d) { sync.DownloadUserLib(id, cloud, d); }, msgUserLibDownloadFailedHint },
        { "shared users", [&](auto d) { sync.GetShareUserList(id, cloud, d); }, msgUserLibGetShareUserListFailedHint },
        { "share", [&](auto d) { sync.ShareUser(id, cloud, QStringLiteral("bob@example.com"), d); }, msgUserLibAddShareUserFailedHint },
        { "unpublish", [&](auto d) { sync.RemovePublishUserLib(id, cloud, d); }, msgUserLibRemovePublishFailedHint },
        { "remove", [&](auto d) { sync.RemoveUserLib(id, cloud, d); }, msgUserLibRemoveFailedHint },
    };
    for (const StandInFault::Kind kind : { StandInFault::Drop, StandInFault::Garble }) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == StandInFault::Drop ? " dropped" : " garbled"));
            // The fault of the previous turn has no end of its own, so it is removed before the
            // next one is set. Otherwise a garbled turn would still meet the dropping fault.
            FServer->clearFaults();
            StandInFault fault = MakeFault(kind);
            // With -1 the fault stands until it is cleared, and with no path set it is not tied to
            // one route. An operation that makes several requests meets it at the first one.
            fault.times = -1;
            FServer->injectFault(fault);
            const auto info = Run(c.run);
            EXPECT_EQ(info.Code, 1);
            EXPECT_EQ(info.ServerMessage, MessageTexts[c.text]);
        }
    }
    // Cleared before the unknown identifiers are tried, so that their failure comes from the
    // missing library and not from the network.
    FServer->clearFaults();
    // Nothing of the library was lost on the way.
    one->Load();
    EXPECT_EQ(Names(Only(*one)), (std::set<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    // A library the group does not know.
    for (const TCase& c : { TCase { "unknown sync", [&](auto d) { sync.SyncUserLib(QStringLiteral("nope"), d); }, msgUserLibSyncFailedHint },
                            TCase { "unknown publish", [&](auto d) { sync.PublishUserLib(QStringLiteral("nope"), d); }, msgUserLibUploadFailedHint } }) {
        SCOPED_TRACE(c.name);
        const auto info = Run(c.run);
        EXPECT_EQ(info.Code, 1);
        EXPECT_EQ(info.ServerMessage, MessageTexts[c.text]);
    }
}

// Follows one shared library from both sides: Ann shares it, Bob downloads it, Ann ends the
// sharing. Bob's next list no longer names it, and his copy must be marked and hidden but neither
// deleted nor emptied.
TEST_F(UserLibSyncTest, ACopyWhoseSharingEndedSaysSo)
{
    auto ann = Group(QStringLiteral("ann"));
    TWireUserLibSync annSync;
    annSync.SetUserLibGroup(ann.get());
    TWireUserLibAsset* kit = PublishKit(*ann, annSync);
    ASSERT_NE(kit, nullptr);
    const auto shared = Run([&](auto ADone) { annSync.ShareUser(kit->Info.ID, kit->Info.LibID, QStringLiteral("bob@example.com"), ADone); });
    ASSERT_EQ(shared.Code, 0) << shared.ServerMessage.toStdString();
    ASSERT_EQ(shared.ShareUserList.size(), 1u);
    EXPECT_EQ(shared.ShareUserList[0].UserEmail, QStringLiteral("bob@example.com"));
    EXPECT_EQ(shared.ShareUserList[0].UserID, QString::number(Bob));
    // An address without an account is refused, and the list read next must still hold Bob alone.
    EXPECT_EQ(Run([&](auto ADone) { annSync.ShareUser(kit->Info.ID, kit->Info.LibID, QStringLiteral("who@example.com"), ADone); }).Code, 1);
    const auto users = Run([&](auto ADone) { annSync.GetShareUserList(kit->Info.ID, kit->Info.LibID, ADone); });
    ASSERT_EQ(users.ShareUserList.size(), 1u);
    EXPECT_EQ(kit->Info.ShareCount, 1);
    // Kept as a plain string for the direct request below, which is made after the test has moved
    // on to Bob.
    const std::string cloud = kit->Info.LibID.toStdString();

    // Bob gets it, then Ann ends the sharing.
    ASSERT_TRUE(SignIn("bob@example.com", "bob-pw-1").ok);
    auto bob = Group(QStringLiteral("bob"), QStringLiteral("bob@example.com"));
    TWireUserLibSync bobSync;
    bobSync.SetUserLibGroup(bob.get());
    Run([&](auto ADone) { bobSync.GetAllCloudUserLibInfo(nullptr, ADone); });
    TWireUserLibAsset* copy = Only(*bob);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Info.OwnerEmail, QStringLiteral("ann@example.com"));
    EXPECT_EQ(Run([&](auto ADone) { bobSync.DownloadUserLib(copy->Info.ID, copy->Info.LibID, ADone); }).Code, 0);
    EXPECT_TRUE(bob->ShowUserLibList().contains(copy));
    httplib::Client client("127.0.0.1", FServer->port());
    // Sent outside the client and with Ann's saved token, because the client would send the
    // process-wide one, which is Bob's by now.
    auto res = client.Post("/v6/lib/unshare?Token=" + AnnToken, httplib::Params { { "id", cloud }, { "userID", std::to_string(Bob) } });
    ASSERT_TRUE(res && res->status == 200);
    // The list itself succeeds with code 0. That the library is missing from it is what turns
    // Bob's copy into one whose sharing has ended.
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllCloudUserLibInfo(nullptr, ADone); }).Code, 0);
    bob->Load();
    copy = Only(*bob);
    EXPECT_TRUE(copy->Info.IsCloudDeleted);
    EXPECT_FALSE(copy->Info.IsShared);
    EXPECT_FALSE(bob->ShowUserLibList().contains(copy));
    EXPECT_TRUE(QFileInfo(copy->GetPath()).isDir()) << "the copy stays on disk";
    EXPECT_EQ(Names(copy).size(), 2u);
    // A sync of it now finds it gone (404), not a success.
    EXPECT_EQ(Run([&](auto ADone) { bobSync.CheckSyncInfo(copy->Info.ID, ADone); }).Code, 404);
}

// Another account's public library: listed as known, hidden and not downloaded, its
// thumbnail fetched beside the groups; subscribing downloads and shows it, cancelling
// removes the copy; once the service stops listing it, the entry goes too.
TEST_F(UserLibSyncTest, APublicLibraryIsListedSubscribedAndCancelled)
{
    std::unique_ptr<TWireUserLibGroup> bob;
    TWireUserLibSync bobSync;
    const QString cloud = PublicKit(bob, bobSync);
    ASSERT_FALSE(cloud.isEmpty());
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    TWireUserLibAsset* kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->Info.IsPublicLib);
    EXPECT_FALSE(kit->Info.IsAddPublicLib);
    EXPECT_TRUE(kit->Info.IsNeedDownLoad);
    EXPECT_FALSE(kit->Info.IsShow);
    EXPECT_FALSE(bob->ShowUserLibList().contains(kit));
    EXPECT_FALSE(kit->CheckPermission()) << "nobody but its owner changes a public library";
    EXPECT_EQ(kit->Info.Name, QStringLiteral("Kit"));
    EXPECT_EQ(kit->Info.OwnerEmail, QStringLiteral("ann@example.com"));
    EXPECT_EQ(kit->Info.OwnerName, QStringLiteral("Ann"));
    EXPECT_EQ(kit->Info.PreviewURL, QStringLiteral("https://example.com/kit"));
    EXPECT_FALSE(QFileInfo::exists(kit->GetPath())) << "listed only: no folder until it is subscribed";
    // Saved before the reload, because the library is looked up anew afterwards while this address
    // is still needed for the fetch.
    const QString thumbURL = kit->Info.ThumbURL;
    EXPECT_FALSE(thumbURL.isEmpty());
    bob->Load();
    kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr) << "a listed library stays known without its folder";
    const QString thumb = bob->PublicThumbFile(cloud);
    // The group lies in "bob" below the temporary folder, and the thumbnail in "publicthumb" below
    // the same folder: beside the groups and not inside one.
    EXPECT_EQ(QFileInfo(thumb).absolutePath(), QFileInfo(FFiles.file(QStringLiteral("publicthumb"))).absoluteFilePath());
    bobSync.FetchPublicThumb(cloud, thumbURL);
    // The fetch has no callback, so the file itself is watched. It must decode as a picture, since
    // a file that merely exists could still be incomplete.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QImage(thumb).isNull(); }, 20000)) << "the thumbnail comes beside the groups";

    // Subscribed: downloaded whole and shown.
    const auto subscribed = Run([&](auto ADone) { bobSync.DownloadPublicLib(kit->Info.ID, cloud, ADone); });
    EXPECT_EQ(subscribed.Code, 0) << subscribed.ServerMessage.toStdString();
    bob->Load();
    kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr);
    kit->Load();
    EXPECT_TRUE(kit->Info.IsAddPublicLib);
    EXPECT_FALSE(kit->Info.IsNeedDownLoad);
    EXPECT_TRUE(QFileInfo(kit->GetPath()).isDir()) << "subscribed: its folder";
    EXPECT_TRUE(bob->ShowUserLibList().contains(kit));
    EXPECT_EQ(Names(kit), (std::set<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    EXPECT_EQ(Subscriptions(), 1);
    // The list again keeps the subscription.
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    EXPECT_TRUE(ByCloudID(*bob, cloud)->Info.IsAddPublicLib);

    // Cancelled: the copy goes, the entry stays known for another subscription.
    kit = ByCloudID(*bob, cloud);
    // Remembered before the cancellation, so that the check below looks at the folder the copy
    // really had.
    const QString folder = kit->GetPath();
    EXPECT_EQ(Run([&](auto ADone) { bobSync.RemovePublicLib(kit->Info.ID, cloud, ADone); }).Code, 0);
    EXPECT_EQ(Subscriptions(), 0);
    kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr);
    EXPECT_FALSE(kit->Info.IsAddPublicLib);
    EXPECT_FALSE(bob->ShowUserLibList().contains(kit));
    EXPECT_FALSE(QFileInfo::exists(folder)) << "the downloaded copy is gone";

    // No longer public: the next list forgets it.
    httplib::Client control("127.0.0.1", FServer->port());
    ASSERT_TRUE(control.Post("/__standin/lib/public", nlohmann::json { { "id", cloud.toStdString() }, { "public", false } }.dump(),
                             "application/json"));
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    EXPECT_EQ(ByCloudID(*bob, cloud), nullptr);
    bob->Load();
    EXPECT_EQ(ByCloudID(*bob, cloud), nullptr);
}

// Replies the browser must not trust: no reply, no list, identifiers and thumbnail
// addresses that would become paths or open files. Each answers once; a bad entry is
// skipped, the rest of the list is taken, nothing lands outside the groups' folder.
TEST_F(UserLibSyncTest, ThePublicListRefusesBadRepliesAndIdentifiers)
{
    std::unique_ptr<TWireUserLibGroup> bob;
    TWireUserLibSync bobSync;
    const QString cloud = PublicKit(bob, bobSync);
    ASSERT_FALSE(cloud.isEmpty());
    // A good list comes first, so that the group knows the library. Each bad reply after it can
    // then be shown to leave that entry alone.
    ASSERT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    ASSERT_NE(ByCloudID(*bob, cloud), nullptr);

    for (const StandInFault::Kind kind : { StandInFault::Drop, StandInFault::Garble }) {
        SCOPED_TRACE(kind == StandInFault::Drop ? "dropped" : "garbled");
        StandInFault fault = MakeFault(kind);
        fault.path = "/lib/publiclibs";
        FServer->injectFault(fault);
        const auto info = Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); });
        EXPECT_EQ(info.Code, 1);
        EXPECT_EQ(info.ServerMessage, MessageTexts[msgUserLibGetAllCloudLibsFailedHint]);
        EXPECT_NE(ByCloudID(*bob, cloud), nullptr);
    }

    // The route reads this text at each request, on the server's side, while the test changes it
    // in between. One route can so give several replies in turn.
    testsupport::SharedValue<std::string> body;
    FServer->addRoute("GET", "/lib/publiclibs", { [&body](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.body = body.Get();
        return reply;
    } });
    // Code 0 without a list is no list: the known public library stays.
    body.Set(R"({"code":0,"message":""})");
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 1);
    EXPECT_NE(ByCloudID(*bob, cloud), nullptr);
    // The service's own refusal reaches the caller with its text.
    body.Set(R"({"code":7,"message":"Come back later."})");
    const auto refused = Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); });
    EXPECT_EQ(refused.Code, 7);
    EXPECT_EQ(refused.ServerMessage, QStringLiteral("Come back later."));

    const std::string thumbURL = FServer->baseUrl().toStdString() + "/lib/thumb?id=" + cloud.toStdString();
    nlohmann::json libs = nlohmann::json::array();
    // Builds an entry with the fields of a public list, owned by a third account. Only the
    // identifier, the name and the thumbnail address differ, so a refusal can be traced to one of
    // them.
    const auto entry = [](const std::string& AID, const std::string& AName, const std::string& AThumb) {
        return nlohmann::json { { "id", AID }, { "name", AName }, { "description", "" }, { "version", 1 },
                                { "SharedCount", 0 }, { "thumbURL", AThumb }, { "userID", 9 }, { "userName", "Eve" },
                                { "userEmail", "eve@example.com" }, { "isAdded", false }, { "previewURL", "" } };
    };
    // Used as a file name in the thumbnail folder, this would climb two levels:
    // publicthumb/../../escaped.png lies beside the temporary folder. The last check of the test
    // looks at exactly that path.
    libs.push_back(entry("../../escaped", "Escape", thumbURL));
    // As a file name this would mean a folder "a" with a file "b" in it, which is why the search
    // below also looks for "/a/".
    libs.push_back(entry("a/b", "Slash", thumbURL));
    // The identifier is plain, so the entry is listed. Its address points to a local file, and the
    // refusal has to come when the thumbnail is fetched, not when the list is read.
    libs.push_back(entry("Plain-1", "Local file", "file:///etc/hostname"));
    libs.push_back(entry(cloud.toStdString(), "Kit", thumbURL));
    body.Set(nlohmann::json { { "code", 0 }, { "message", "" }, { "libs", libs } }.dump());
    // Any earlier thumbnail is removed, so that its appearance further down can only come from a
    // new fetch.
    QFile::remove(bob->PublicThumbFile(cloud));
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    QStringList known;
    for (TWireUserLibAsset* lib : bob->UserLibList())
        known << lib->Info.LibID;
    // Both lists are sorted before they are compared, since the order in which a group holds its
    // libraries is not part of this test.
    known.sort();
    QStringList expected { cloud, QStringLiteral("Plain-1") };
    expected.sort();
    EXPECT_EQ(known, expected) << "identifiers that are not plain are skipped";
    // Asked for as the browser's rows come into view.
    for (TWireUserLibAsset* lib : bob->UserLibList())
        bobSync.FetchPublicThumb(lib->Info.LibID, lib->Info.ThumbURL);
    EXPECT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(bob->PublicThumbFile(cloud)); }, 20000));
    EXPECT_FALSE(QFileInfo::exists(bob->PublicThumbFile(QStringLiteral("Plain-1")))) << "only web addresses are fetched";
    QStringList written;
    for (QDirIterator it(FFiles.path(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
        const QString name = it.next();
        if (name.contains(QLatin1String("escaped")) || name.contains(QLatin1String("/a/")))
            written << name;
    }
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(',')).toStdString();
    // The recursive search above stays inside the temporary folder, so the place just outside it
    // is checked separately.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(FFiles.path()).absolutePath() + QStringLiteral("/escaped.png")));
}

// A subscription whose download fails says so, and leaves nothing behind: no
// subscription in the cloud or here, the library still known and not downloaded.
TEST_F(UserLibSyncTest, ASubscriptionWhoseDownloadFailsIsTakenBack)
{
    std::unique_ptr<TWireUserLibGroup> bob;
    TWireUserLibSync bobSync;
    const QString cloud = PublicKit(bob, bobSync);
    ASSERT_FALSE(cloud.isEmpty());
    ASSERT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    TWireUserLibAsset* kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr);
    struct TCase {
        const char* path;
        StandInFault::Kind kind;
        TWireMessageID text;
    };
    // The cases follow the steps of a subscription: entering it in the cloud, asking for the
    // download, fetching the archive. In the first nothing was entered; in the later ones a
    // finished entry has to be taken back, so a count of 0 means more there.
    for (const TCase& c : { TCase { "/lib/addpubliclib", StandInFault::Drop, msgUserLibDownloadPublicLibFailedHint },
                            TCase { "/lib/download", StandInFault::Drop, msgUserLibDownloadFailedHint },
                            TCase { "/files/libfiles", StandInFault::Truncate, msgUserLibDownloadFailedHint },
                            TCase { "/files/libfiles", StandInFault::Garble, msgUserLibDownloadFailedHint } }) {
        SCOPED_TRACE(std::string(c.path) + (c.kind == StandInFault::Drop ? " dropped" : " damaged"));
        StandInFault fault = MakeFault(c.kind);
        fault.path = c.path;
        FServer->injectFault(fault);
        const auto info = Run([&](auto ADone) { bobSync.DownloadPublicLib(kit->Info.ID, cloud, ADone); });
        // Cleared before the results are checked, so that nothing of this case's fault is left for
        // the next one or for the undisturbed try at the end.
        FServer->clearFaults();
        EXPECT_EQ(info.Code, 1);
        EXPECT_EQ(info.ServerMessage, MessageTexts[c.text]);
        EXPECT_EQ(Subscriptions(), 0);
        // The state after the failure is read from disk, so a subscription mark that was saved too
        // early and corrected only in memory would show here.
        bob->Load();
        kit = ByCloudID(*bob, cloud);
        ASSERT_NE(kit, nullptr);
        kit->Load();
        EXPECT_FALSE(kit->Info.IsAddPublicLib);
        EXPECT_TRUE(kit->Info.IsNeedDownLoad);
        EXPECT_FALSE(bob->ShowUserLibList().contains(kit));
        EXPECT_TRUE(kit->AssetList().empty());
    }
    // The next try, undisturbed, subscribes.
    EXPECT_EQ(Run([&](auto ADone) { bobSync.DownloadPublicLib(kit->Info.ID, cloud, ADone); }).Code, 0);
    EXPECT_EQ(Subscriptions(), 1);
}

// The owner's own library made public stays the owner's: listed among the public
// libraries, it is not turned into a subscription the owner may no longer change or sync.
TEST_F(UserLibSyncTest, TheOwnersLibraryMadePublicStaysTheirs)
{
    auto ann = Group(QStringLiteral("ann"));
    TWireUserLibSync annSync;
    annSync.SetUserLibGroup(ann.get());
    TWireUserLibAsset* kit = PublishKit(*ann, annSync);
    ASSERT_NE(kit, nullptr);
    httplib::Client control("127.0.0.1", FServer->port());
    ASSERT_TRUE(control.Post("/__standin/lib/public", nlohmann::json { { "id", kit->Info.LibID.toStdString() } }.dump(),
                             "application/json"));
    // Ann's own library is in this reply, so the group meets an entry it already holds as its
    // owner's and must not mark it as someone else's public library.
    EXPECT_EQ(Run([&](auto ADone) { annSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    ann->Load();
    kit = Only(*ann);
    ASSERT_NE(kit, nullptr);
    EXPECT_FALSE(kit->Info.IsPublicLib);
    EXPECT_TRUE(kit->CheckPermission());
    EXPECT_TRUE(ann->ShowUserLibList().contains(kit));
    // The flags alone would not show that the library still works for its owner, so it is changed
    // and synced once more.
    kit->Add(PictureEntry(QStringLiteral("C")));
    EXPECT_EQ(Run([&](auto ADone) { annSync.SyncUserLib(kit->Info.ID, ADone); }).Code, 0);
}

// The user's own cloud list names a public library this machine only browsed (it was
// subscribed on another machine): the browsed copy becomes the subscription, keeping
// what the public list said of it, and stays so when the index is read again.
TEST_F(UserLibSyncTest, APublicLibraryTheCloudListsAsTheUsersOwnBecomesSubscribed)
{
    std::unique_ptr<TWireUserLibGroup> bob;
    TWireUserLibSync bobSync;
    const QString cloud = PublicKit(bob, bobSync);
    ASSERT_FALSE(cloud.isEmpty());
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    TWireUserLibAsset* kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr);
    ASSERT_FALSE(kit->Info.IsAddPublicLib);
    // Compared later, to show that the existing entry was converted and no second one was added
    // under the same cloud identifier.
    const int libraries = bob->UserLibList().size();

    // Filled by hand and given straight to the group, as the result of the account's own list.
    // This stands for a subscription made on another machine without needing a request. The
    // owner's name and the preview address are left out on purpose of the checks below.
    TWireUserLibSyncInfo listed;
    listed.LibID = cloud;
    listed.Name = QStringLiteral("Kit");
    listed.Version = kit->Info.Version;
    listed.OwnerEmail = QStringLiteral("ann@example.com");
    listed.isPublic = true;
    EXPECT_TRUE(bob->AfterGetAllCloudUserLibInfoComplete({ listed }));
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "read again");
        kit = ByCloudID(*bob, cloud);
        ASSERT_NE(kit, nullptr);
        EXPECT_EQ(bob->UserLibList().size(), libraries) << "no second copy";
        EXPECT_TRUE(kit->Info.IsPublicLib);
        EXPECT_TRUE(kit->Info.IsAddPublicLib);
        EXPECT_EQ(kit->Info.Name, QStringLiteral("Kit"));
        // The entry passed in carried neither a name for the owner nor a preview address. Both can
        // only be left from the earlier public list, so this shows that the two sources are merged
        // and not replaced.
        EXPECT_EQ(kit->Info.OwnerName, QStringLiteral("Ann"));
        EXPECT_EQ(kit->Info.PreviewURL, QStringLiteral("https://example.com/kit"));
        EXPECT_FALSE(kit->CheckPermission());
        bob->Load();
    }
}

// A public list of thousands takes in a bounded number of libraries, keeps what it could
// not list, and fetches their thumbnails a few at a time.
TEST_F(UserLibSyncTest, AVeryLongPublicListIsBoundedAndItsThumbnailsQueue)
{
    std::unique_ptr<TWireUserLibGroup> bob;
    TWireUserLibSync bobSync;
    const QString cloud = PublicKit(bob, bobSync);
    ASSERT_FALSE(cloud.isEmpty());
    ASSERT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    ASSERT_NE(ByCloudID(*bob, cloud), nullptr);
    const QStringList foldersBefore = QDir(bob->GetPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    // Each thumbnail waits at the gate for a pass of its own, so that the test sees how many
    // the client has asked for at once.
    struct TGate {
        std::mutex lock;
        std::condition_variable changed;
        // All guarded by lock. passes counts permits not yet used, arrived the requests that ever
        // came in, waiting those held at the moment, most the highest value of waiting, and served
        // the requests let through.
        int passes = 0, arrived = 0, waiting = 0, most = 0, served = 0;
    };
    // Shared with the route, which keeps its own reference and may run on the server's side while
    // the test goes on.
    auto gate = std::make_shared<TGate>();
    // Only a picture is kept as a thumbnail.
    QByteArray png;
    {
        QImage picture(2, 2, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        QBuffer out(&png);
        out.open(QIODevice::WriteOnly);
        picture.save(&out, "PNG");
    }
    FServer->addRoute("GET", "/test/thumb", { [gate, png = png.toStdString()](const StandInRequest&, StandInServer&) {
        std::unique_lock<std::mutex> guard(gate->lock);
        ++gate->arrived;
        // Counts this request as waiting and records the peak in one step under the lock, so no
        // overlap of requests is missed.
        gate->most = std::max(gate->most, ++gate->waiting);
        gate->changed.notify_all();
        // Bounded, so that no route waits past the end of the test.
        gate->changed.wait_for(guard, std::chrono::seconds(60), [&] { return gate->passes > 0; });
        // Taken under the lock that the wait gives back on waking. All waiting requests may be
        // woken by one pass, but the first to run uses it up and the others find none and go on
        // waiting.
        --gate->passes;
        --gate->waiting;
        ++gate->served;
        StandInReply reply;
        reply.contentType = "image/png";
        reply.body = png;
        return reply;
    } });
    const std::string thumb = FServer->baseUrl().toStdString() + "/test/thumb";
    nlohmann::json libs = nlohmann::json::array();
    // Ten times what the client takes in. The library already known is not among these entries, so
    // its fate shows how a cut list treats what it does not name.
    for (int i = 0; i < 2000; ++i)
        libs.push_back({ { "id", "Many-" + std::to_string(i) }, { "name", "Lib " + std::to_string(i) }, { "description", "" },
                         { "version", 1 }, { "SharedCount", 0 }, { "thumbURL", thumb + "?n=" + std::to_string(i) },
                         { "userID", 9 }, { "userName", "Eve" }, { "userEmail", "eve@example.com" },
                         { "isAdded", false }, { "previewURL", "" } });
    const std::string body = nlohmann::json { { "code", 0 }, { "message", "" }, { "libs", libs } }.dump();
    FServer->addRoute("GET", "/lib/publiclibs", { [body](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.body = body;
        return reply;
    } });
    EXPECT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    std::vector<TWireUserLibAsset*> listed;
    // The library known from the first list is public too, so it is left out by its identifier and
    // only the new ones are counted.
    for (TWireUserLibAsset* lib : bob->UserLibList())
        if (lib->Info.IsPublicLib && lib->Info.LibID != cloud)
            listed.push_back(lib);
    EXPECT_EQ(listed.size(), 200u) << "the bound";
    EXPECT_NE(ByCloudID(*bob, cloud), nullptr) << "a cut list removes nothing it did not reach";
    EXPECT_EQ(QDir(bob->GetPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), foldersBefore)
        << "a listed library gets no folder before it is subscribed";

    // Asked for all at once, the thumbnails come a few at a time: each pass is given only
    // once the client has as many waiting as its queue lets run.
    for (TWireUserLibAsset* lib : listed)
        bobSync.FetchPublicThumb(lib->Info.LibID, lib->Info.ThumbURL);
    const int total = int(listed.size());
    // Of 200 thumbnails the first 197 turns wait for 4 requests at the gate. The last three wait
    // for 3, 2 and 1, because min(4, 200 - given) falls as fewer remain. A fixed 4 would wait in
    // vain at the end.
    for (int given = 0; given < total; ++given) {
        ASSERT_TRUE(testsupport::waitUntil([&] {
            std::lock_guard<std::mutex> guard(gate->lock);
            return gate->waiting >= std::min(4, total - given);
        }, 30000)) << "pass " << given;
        std::lock_guard<std::mutex> guard(gate->lock);
        // A count and not a flag, so a pass given before a request has woken is kept and not lost.
        ++gate->passes;
        gate->changed.notify_all();
    }
    ASSERT_TRUE(testsupport::waitUntil([&] {
        std::lock_guard<std::mutex> guard(gate->lock);
        return gate->served == total;
    }, 30000));
    EXPECT_EQ(gate->arrived, total) << "each thumbnail is asked for once";
    EXPECT_EQ(gate->most, 4) << "thumbnails download a few at a time";
    // The route has served the reply before the client has saved it, so the file of the last
    // library is waited for and not checked at once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(bob->PublicThumbFile(listed.back()->Info.LibID)); }, 30000));
}

// The user's own cloud list of thousands is bounded as the public one is and worked into
// the group index in one write: the first 200 entries (one named twice) become libraries
// to download, none with a folder before its download, and they stay known when the
// index is read again; the shared library the cut list did not reach is not taken for
// one deleted in the cloud.
TEST_F(UserLibSyncTest, AVeryLongCloudListIsBoundedAndWrittenOnce)
{
    auto one = Group(QStringLiteral("one"));
    TWireUserLibSync sync;
    sync.SetUserLibGroup(one.get());
    TWireUserLibAsset* kit = PublishKit(*one, sync);
    ASSERT_NE(kit, nullptr);
    // Kept by value to tell the published library from the listed ones, and to find it again after
    // the reload.
    const QString kitID = kit->Info.ID;
    nlohmann::json libs = nlohmann::json::array();
    for (int i = 0; i < 3000; ++i) {
        // Entry 1 repeats the identifier of entry 0. The first 200 entries thus carry 0, 0, 2, 3
        // up to 199, which is 199 different ones, and "Cloud-1" does not occur at all.
        const int n = i == 1 ? 0 : i;
        libs.push_back({ { "id", "Cloud-" + std::to_string(n) }, { "name", "Lib%20" + std::to_string(10000 + n) },
                         { "description", "" }, { "version", 1 }, { "ownerEmail", "ann@example.com" },
                         { "SharedCount", 0 }, { "isPublic", false } });
    }
    const std::string body = nlohmann::json { { "code", 0 }, { "message", "" }, { "libs", libs } }.dump();
    FServer->addRoute("GET", "/lib/list", { [body](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.body = body;
        return reply;
    } });
    // Started only after the publishing, whose own writes to the index would otherwise be counted
    // with those of the list.
    testsupport::FolderChanges changes(one->GetPath());
    ASSERT_TRUE(changes.Watching());
    EXPECT_EQ(Run([&](auto ADone) { sync.GetAllCloudUserLibInfo(nullptr, ADone); }).Code, 0);
    EXPECT_EQ(changes.Writes(QStringLiteral("index.xml")), 1) << "the group index is written once";
    EXPECT_EQ(changes.FoldersMade(), 0) << "a library only listed has no folder";
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "in memory" : "read again");
        QSet<QString> listed;
        for (TWireUserLibAsset* lib : one->UserLibList())
            if (lib->Info.ID != kitID) {
                EXPECT_TRUE(lib->Info.IsNeedDownLoad);
                EXPECT_TRUE(lib->Info.IsShared);
                // The names are sent as "Lib%2010000" and so on. They begin with "Lib 1" only once
                // the percent code has become a blank, and adding 10000 gives each number taken in
                // a leading 1.
                EXPECT_TRUE(lib->Info.Name.startsWith(QStringLiteral("Lib 1"))) << lib->Info.Name.toStdString();
                listed.insert(lib->Info.LibID);
            }
        EXPECT_EQ(listed.size(), 199) << "the first 200 entries, one of them twice";
        // Entry 199 is the last one within the bound and entry 200 the first beyond it, so the cut
        // is checked on both sides. The repeated entry uses up a place without adding a library.
        EXPECT_TRUE(listed.contains(QStringLiteral("Cloud-199")));
        EXPECT_FALSE(listed.contains(QStringLiteral("Cloud-200")));
        kit = one->FindLib(kitID);
        ASSERT_NE(kit, nullptr);
        EXPECT_TRUE(kit->Info.IsShared) << "not taken for deleted";
        EXPECT_FALSE(kit->Info.IsCloudDeleted);
        one->Load();
    }
}

// A library download whose archive holds a climbing name (relative, absolute, with a
// backslash, with a drive) or a link entry is refused: nothing is written anywhere, the
// subscription is taken back, and the library is not marked downloaded.
TEST_F(UserLibSyncTest, ALibraryDownloadWithClimbingOrLinkEntriesWritesNothing)
{
    std::unique_ptr<TWireUserLibGroup> bob;
    TWireUserLibSync bobSync;
    const QString cloud = PublicKit(bob, bobSync);
    ASSERT_FALSE(cloud.isEmpty());
    ASSERT_EQ(Run([&](auto ADone) { bobSync.GetAllPublicLibInfo(nullptr, ADone); }).Code, 0);
    TWireUserLibAsset* kit = ByCloudID(*bob, cloud);
    ASSERT_NE(kit, nullptr);
    const QByteArray index = R"(<?xml version="1.0"?><ComponentLibIndex/>)";
    // Packs an entry with a correct checksum and size. The archive must be refused for the entry's
    // name, and a wrong checksum would give it another reason to fail.
    const auto stored = [](const QByteArray& AName, const QByteArray& AData) {
        testsupport::TRawEntry e;
        e.Name = AName;
        e.Data = AData;
        e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
        e.DeclaredSize = quint32(AData.size());
        return e;
    };
    TZipArchive link;
    link.Write(QStringLiteral("index.xml"), index);
    // The mode is octal for a symbolic link with full permissions, and the data of such an entry
    // is its target. Unpacked as a link, escape.xml would point to /tmp.
    link.Write(QStringLiteral("escape.xml"), "/tmp", ZipCompressionLevel, 0120777);
    // Each archive has a plain index.xml first and the bad entry second. A reader that unpacks
    // entry by entry would get past the first, so the bad entry has to make the whole download
    // fail.
    const struct {
        const char* what;
        QByteArray zip;
    } cases[] = {
        { "../x", testsupport::RawZip({ stored("index.xml", index), stored("../escape.xml", "<x/>") }) },
        { "absolute", testsupport::RawZip({ stored("index.xml", index), stored("/tmp/escape.xml", "<x/>") }) },
        { "..\\x", testsupport::RawZip({ stored("index.xml", index), stored("..\\escape.xml", "<x/>") }) },
        { "C:/x", testsupport::RawZip({ stored("index.xml", index), stored("C:/escape.xml", "<x/>") }) },
        { "a link", link.Commit() },
    };
    QByteArray served;
    FServer->addRoute("GET", "/files/libfiles", { [&served](const StandInRequest&, StandInServer&) {
        StandInReply reply;
        reply.contentType = "application/zip";
        reply.body = served.toStdString();
        return reply;
    } });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        served = c.zip;
        const auto info = Run([&](auto ADone) { bobSync.DownloadPublicLib(kit->Info.ID, cloud, ADone); });
        EXPECT_EQ(info.Code, 1);
        EXPECT_EQ(Subscriptions(), 0);
        QStringList escaped;
        // Starts one level above the temporary folder, because a climbing name would end up
        // outside the group. QDir::System makes the search list links without a target as well.
        for (QDirIterator it(QFileInfo(FFiles.path()).absolutePath(), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            if (const QString name = it.next(); name.contains(QLatin1String("escape")))
                escaped << name;
        EXPECT_TRUE(escaped.isEmpty()) << escaped.join(QLatin1Char(',')).toStdString();
        // The absolute name is checked by its exact path, since the temporary folder need not lie
        // directly below /tmp.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escape.xml")));
        // Read from disk again, so that a refused archive leaves no saved mark of a finished
        // download, and the next case starts from a library still to be downloaded.
        bob->Load();
        kit = ByCloudID(*bob, cloud);
        ASSERT_NE(kit, nullptr);
        kit->Load();
        EXPECT_TRUE(kit->Info.IsNeedDownLoad);
    }
}

} // namespace
