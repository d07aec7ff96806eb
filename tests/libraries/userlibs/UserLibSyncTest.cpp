// The library cloud client against the stand-in: two group folders of the signed-in
// account stand for two machines (the request layer's token is process-wide); the other
// account's side is direct requests under its own session.
#include "UserLibFixtures.h"
#include "libraries/userlibs/UUserLibSync.h"
#include "support/AccountFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <httplib.h>
#include <pugixml.hpp>
#include <set>

using userlibtest::PictureEntry;

namespace {

class UserLibSyncTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        Accounts()->AddUser("ann@example.com", "ann-pw-1", "Ann");
        Bob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
        ASSERT_TRUE(SignIn("ann@example.com", "ann-pw-1").ok);
        AnnToken = GetHttpToken().toStdString();
    }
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
        int calls = 0;
        TUserLibSyncCallBackInfo info;
        AOperation([&](const TUserLibSyncCallBackInfo& AInfo) {
            ++calls;
            info = AInfo;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return calls > 0; }, 20000));
        // Nothing answers a second time.
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        QCoreApplication::processEvents();
        EXPECT_EQ(calls, 1);
        return info;
    }
    static std::set<QString> Names(TWireUserLibAsset* ALib)
    {
        std::set<QString> names;
        for (const auto& com : ALib->AssetList())
            names.insert(com->Info.Name);
        return names;
    }
    static TWireUserLibAsset* Only(TWireUserLibGroup& AGroup)
    {
        EXPECT_EQ(AGroup.UserLibList().size(), 1);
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
        lib->Add(PictureEntry(QStringLiteral("A"), FFiles.write(QStringLiteral("a.png"), QByteArray("png-a"))));
        lib->Add(PictureEntry(QStringLiteral("B")));
        const TUserLibSyncCallBackInfo published = Run([&](auto ADone) { ASync.PublishUserLib(lib->Info.ID, ADone); });
        EXPECT_EQ(published.Code, 0) << published.ServerMessage.toStdString();
        return lib;
    }

    testsupport::TempFolder FFiles;
    std::int64_t Bob = 0;
    std::string AnnToken;
};

TEST_F(UserLibSyncTest, PublishDownloadAndSyncBothWaysLoseNothing)
{
    auto one = Group(QStringLiteral("one"));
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
    kit = Only(*one);
    EXPECT_TRUE(kit->Info.IsShared);
    EXPECT_FALSE(kit->Info.IsMotified);

    // A second machine of the account learns of it from the list and downloads it whole.
    auto two = Group(QStringLiteral("two"));
    TWireUserLibSync syncTwo;
    syncTwo.SetUserLibGroup(two.get());
    EXPECT_EQ(Run([&](auto ADone) { syncTwo.GetAllCloudUserLibInfo(nullptr, ADone); }).Code, 0);
    TWireUserLibAsset* copy = Only(*two);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Info.IsNeedDownLoad);
    EXPECT_EQ(copy->Info.Name, QStringLiteral("Kit"));
    const auto downloaded = Run([&](auto ADone) { syncTwo.DownloadUserLib(copy->Info.ID, copy->Info.LibID, ADone); });
    EXPECT_EQ(downloaded.Code, 0) << downloaded.ServerMessage.toStdString();
    copy = Only(*two);
    EXPECT_FALSE(copy->Info.IsNeedDownLoad);
    EXPECT_EQ(Names(copy), (std::set<QString> { QStringLiteral("A"), QStringLiteral("B") }));
    // The picture came along and the sheet still finds it.
    pugi::xml_document sheet;
    ASSERT_TRUE(sheet.load_string(copy->AssetList().front()->GetData().toUtf8().constData()));

    // Both change it: one adds C, two removes A and adds D.
    kit->Add(PictureEntry(QStringLiteral("C")));
    TWireUserLibComAsset* a = nullptr;
    for (const auto& com : copy->AssetList())
        if (com->Info.Name == QStringLiteral("A"))
            a = com.get();
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(copy->Remove(a));
    copy->Add(PictureEntry(QStringLiteral("D")));

    const auto first = Run([&](auto ADone) { syncOne.SyncUserLib(kit->Info.ID, ADone); });
    EXPECT_EQ(first.Code, 0) << first.ServerMessage.toStdString();
    const auto second = Run([&](auto ADone) { syncTwo.SyncUserLib(copy->Info.ID, ADone); });
    EXPECT_EQ(second.Code, 0) << second.ServerMessage.toStdString();
    // The first learns of the second's changes by checking.
    const auto third = Run([&](auto ADone) { syncOne.CheckSyncInfo(kit->Info.ID, ADone); });
    EXPECT_EQ(third.Code, 0) << third.ServerMessage.toStdString();

    const std::set<QString> expected { QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D") };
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

TEST_F(UserLibSyncTest, AFailedPatchUploadKeepsTheChangeForTheNextSync)
{
    auto one = Group(QStringLiteral("one"));
    TWireUserLibSync sync;
    sync.SetUserLibGroup(one.get());
    TWireUserLibAsset* kit = PublishKit(*one, sync);
    ASSERT_NE(kit, nullptr);
    kit->Add(PictureEntry(QStringLiteral("C")));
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
    const auto retried = Run([&](auto ADone) { sync.SyncUserLib(kit->Info.ID, ADone); });
    EXPECT_EQ(retried.Code, 0) << retried.ServerMessage.toStdString();

    // Another machine downloads it with C.
    auto two = Group(QStringLiteral("two"));
    TWireUserLibSync syncTwo;
    syncTwo.SetUserLibGroup(two.get());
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
    struct TCase {
        const char* name;
        std::function<void(TUserLibSyncCallBack)> run;
        TWireMessageID text;
    };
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
            FServer->clearFaults();
            StandInFault fault = MakeFault(kind);
            fault.times = -1;
            FServer->injectFault(fault);
            const auto info = Run(c.run);
            EXPECT_EQ(info.Code, 1);
            EXPECT_EQ(info.ServerMessage, MessageTexts[c.text]);
        }
    }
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
    EXPECT_EQ(Run([&](auto ADone) { annSync.ShareUser(kit->Info.ID, kit->Info.LibID, QStringLiteral("who@example.com"), ADone); }).Code, 1);
    const auto users = Run([&](auto ADone) { annSync.GetShareUserList(kit->Info.ID, kit->Info.LibID, ADone); });
    ASSERT_EQ(users.ShareUserList.size(), 1u);
    EXPECT_EQ(kit->Info.ShareCount, 1);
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
    auto res = client.Post("/v6/lib/unshare?Token=" + AnnToken, httplib::Params { { "id", cloud }, { "userID", std::to_string(Bob) } });
    ASSERT_TRUE(res && res->status == 200);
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

} // namespace
