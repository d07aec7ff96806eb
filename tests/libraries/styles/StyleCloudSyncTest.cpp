// Style libraries against the real stand-in: the first full sync uploads, a member the
// library is shared with downloads it under the owner's folder name, changes on both
// sides meet without loss, a failed step leaves the styles unsynchronised for the next
// sync, an unshared library shows as gone and then leaves, and identifiers and archive
// names from the service never reach outside the user's folder.
#include "support/AccountFixture.h"
#include "support/MemberPickerDriver.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PersonalCloudRoutes.h"
#include "Tavren/Tavren.AppFolders.h"
#include "components/kinds/KindsTestSupport.h"
#include "components/kinds/UWireButtons.h"
#include "libraries/ULibraryShareDialogs.h"
#include "libraries/styles/UComStyleLibraryDatas.h"
#include "libraries/styles/UComStyleLibrarySyncManager.h"
#include "libraries/styles/UComStyleLibrarysManager.h"
#include "libraries/styles/View.ComStyleLibraryList.h"
#include "support/ZipEntries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <set>

namespace {

// Plays several users in one process: Become switches the current user, and the same manager calls
// then act on that user's folder and session. The helpers turn the asynchronous sync and sharing
// calls into blocking ones by running the event loop until a callback or signal has fired. Styles
// are checked on libraries loaded again through the index, so an expectation sees what was saved
// and not what an open library holds in memory.
class StyleCloudSyncTest : public AccountTest {
protected:
    void SetUp() override
    {
        EnsureKindEnvironment();
        AccountTest::SetUp();
        // The manager is a singleton, so one left over from an earlier test would bring its loaded
        // libraries and current user along. Freeing it here makes the first Manager() call of the
        // test start afresh.
        TComStyleLibraryManager::FreeInstance();
        AnnID = Accounts()->AddUser("ann@example.com", "secret1", "Ann");
        BobID = Accounts()->AddUser("bob@example.com", "secret2", "Bob");
        // The user folders lie under the common style library folder and are keyed by address. As
        // every test uses the same two addresses, libraries left from another test would be loaded
        // at sign-in and would spoil the expected style sets and library counts.
        for (const char* email : {"ann@example.com", "bob@example.com"})
            QDir(GetComStyleLibrarysFolder() + UserFolderKey(QString::fromLatin1(email))).removeRecursively();
        // The last used library is kept in the application options, which freeing the manager does
        // not touch, so it is cleared separately.
        GetAppOption()->GetComStyleLibrary()->GetLastUsedLibrary()->Clear();
    }
    void TearDown() override
    {
        // The manager is the context object of the connections made in Become, whose lambdas
        // capture this fixture. Destroying it drops those connections while the fixture and its
        // message lists still exist, so it goes before the base class tears down.
        TComStyleLibraryManager::FreeInstance();
        AccountTest::TearDown();
    }

    TComStyleLibraryManager* Manager() { return TComStyleLibraryManager::I(); }

    // Signs the user in as the account code does: the manager follows and loads the
    // user's own folder.
    void Become(const QString& AEmail, std::int64_t AID)
    {
        TUserInfo user;
        user.SetEmail(AEmail);
        user.FID = QString::number(AID);
        // Each sign-in opens a new session at the service, so coming back to a user later in a
        // test does not depend on the session used before.
        user.FSID = QString::fromStdString(Accounts()->NewSession(AID));
        UserManager()->SetCurrentUser(&user);
        // Become may run several times in a test and connects again each time, so one signal can
        // be recorded more than once. SyncAll copes with that, because it only asks whether the
        // list has grown and then reads the last entry.
        QObject::connect(Manager(), &TComStyleLibraryManager::SyncEnded, Manager(),
                         [this](const QString& AText) { FSyncMessages << AText; });
        QObject::connect(Manager(), &TComStyleLibraryManager::ProblemReported, Manager(),
                         [this](const QString& AText) { FProblems << AText; });
        // The load has to come before any use of CurrentLibrary. SetUp removed the user's folder,
        // yet the tests call AddStyle right after Become without making a library first, so they
        // count on one being open from here on.
        Manager()->ValidateLoad();
        // A fatal assertion leaves only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_EQ(Manager()->CurrentUser(), AEmail);
    }
    // A full sync, waited for; its closing text.
    QString SyncAll()
    {
        // The count is taken before the sync starts, so a message from an earlier sync cannot end
        // the wait, and one sent before SyncAll even returns is still noticed. After 20 seconds
        // without a message the helper records a failure and returns an empty text, which matches
        // no expected closing text.
        const int before = FSyncMessages.size();
        Manager()->SyncAll();
        EXPECT_TRUE(testsupport::waitUntil([&] { return FSyncMessages.size() > before; }, 20000));
        return FSyncMessages.size() > before ? FSyncMessages.last() : QString();
    }
    // Captures a button of that colour into the open library; the new style's identifier.
    QString AddStyle(TAlphaColor AColor)
    {
        auto* b = qobject_cast<TWireButton*>(FPage.Add(QStringLiteral("Button")));
        b->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(AColor));
        // The new identifier is found by comparing the sets before and after the capture. Both
        // include deleted entries: if the first left them out, an old tombstone would look like
        // the style just added.
        std::set<QString> before = StyleIDs(Manager()->CurrentLibrary()->ID, true);
        Manager()->AddComStyle(b);
        for (const QString& id : StyleIDs(Manager()->CurrentLibrary()->ID, true))
            if (!before.count(id))
                return id;
        ADD_FAILURE() << "no style added";
        return {};
    }
    // The styles of a library as loaded from disk (tombstones only with AWithDeleted).
    std::set<QString> StyleIDs(const QString& ALocalID, bool AWithDeleted = false)
    {
        std::set<QString> out;
        // The library returned belongs to the caller and is discarded at the end of the call, so
        // only the identifiers are copied out. A library that cannot be loaded gives an empty set,
        // the same as one without styles.
        std::unique_ptr<TStyleLibrary> lib = Manager()->LibraryIndex()->GetStyleLibrary(ALocalID);
        if (!lib)
            return out;
        for (const auto& list : lib->ComLibraryList)
            for (const auto& e : list->ComStyleEntryList)
                if (AWithDeleted || !e->IsDeleted)
                    out.insert(e->StyleID);
        return out;
    }
    // The pointer returned points into the library now owned by AHolder. Another call with the
    // same holder loads the library again and destroys the previous one, so earlier results must
    // not be kept; the tests therefore look a style up again for each check. Null means that the
    // library or the style was not found.
    const TComStyleEntry* FindStyle(const QString& AStyleID, std::unique_ptr<TStyleLibrary>& AHolder, const QString& ALocalID)
    {
        AHolder = Manager()->LibraryIndex()->GetStyleLibrary(ALocalID);
        if (AHolder)
            for (const auto& list : AHolder->ComLibraryList)
                for (const auto& e : list->ComStyleEntryList)
                    if (e->StyleID == AStyleID)
                        return e.get();
        return nullptr;
    }
    TLibraryRec* RecByCloudID(const QString& ACloudID)
    {
        // The record stays null when the cloud identifier is unknown, which is how a test sees
        // that a library has left the index. A record found belongs to the index, so after a sync
        // that may remove it, it has to be looked up again.
        TLibraryRec* rec = nullptr;
        Manager()->LibraryIndex()->LibraryList.TryGetValue(ACloudID, rec);
        return rec;
    }
    void ShareWith(const QString& AEmail, const TLibraryRec& ARec)
    {
        bool done = false;
        // Both callbacks end the wait, so a refused share fails at once with its message instead
        // of running into the time limit of 10 seconds.
        Manager()->CloudManager()->ShareToMemberByEmail(
            nullptr, &ARec, [&](const QString& AText) { ADD_FAILURE() << AText.toStdString(); done = true; },
            [&](const QString&) { done = true; }, AEmail);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    }
    // The merged list the list dialog shows.
    std::vector<TLibraryRec> Listed()
    {
        std::vector<TLibraryRec> out;
        bool done = false;
        Manager()->CloudManager()->QueryAllLibs(
            nullptr,
            [&](const TLibraryRecList& AList) {
                // The records are copied by value, so the result stays usable whatever becomes of
                // the list passed to the callback.
                for (const auto& r : AList.Items)
                    out.push_back(*r);
                done = true;
            },
            [&](const QString& AText) { ADD_FAILURE() << AText.toStdString(); done = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        return out;
    }

    KindPageLayer FPage;
    std::int64_t AnnID = 0, BobID = 0;
    // Neither list is cleared when the user changes, so the check of FProblems late in the sharing
    // test covers the syncs of both users up to that point.
    QStringList FSyncMessages, FProblems;
};

TEST_F(StyleCloudSyncTest, TwoUsersShareALibraryAndChangesOnBothSidesMeetWithoutLoss)
{
    Become(QStringLiteral("ann@example.com"), AnnID);
    const QString a1 = AddStyle(0xFF112233);
    // The local identifier serves for both users below, because a downloaded library takes over
    // the owner's folder name. The check on Bob's record confirms this before anything is built on
    // it.
    const QString annLocal = Manager()->CurrentLibrary()->ID;
    // Only the check request when nothing changed since: here, the first sync uploads.
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    const TLibraryRec* rec = Manager()->LibraryIndex()->ItemByID(annLocal);
    ASSERT_NE(rec, nullptr);
    const QString cloudID = rec->LibID;
    ASSERT_FALSE(cloudID.isEmpty());
    // The first upload makes version 1, and the modified mark is gone, so the next sync would have
    // nothing to send for this library.
    EXPECT_EQ(rec->Version, 1);
    EXPECT_FALSE(rec->IsModify());
    std::unique_ptr<TStyleLibrary> holder;
    ASSERT_NE(FindStyle(a1, holder, annLocal), nullptr);
    EXPECT_TRUE(FindStyle(a1, holder, annLocal)->IsSync);
    ShareWith(QStringLiteral("bob@example.com"), *rec);

    // Bob's first sync downloads it into a folder of the same name, every style synced.
    Become(QStringLiteral("bob@example.com"), BobID);
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    TLibraryRec* bobs = RecByCloudID(cloudID);
    ASSERT_NE(bobs, nullptr);
    EXPECT_EQ(bobs->ID, annLocal);
    EXPECT_EQ(bobs->OwnerEmail, QStringLiteral("ann@example.com"));
    EXPECT_EQ(StyleIDs(annLocal), std::set<QString>({a1}));
    ASSERT_NE(FindStyle(a1, holder, annLocal), nullptr);
    EXPECT_TRUE(FindStyle(a1, holder, annLocal)->IsSync);
    // An entry in the library list would not prove that its files arrived, so the thumbnail and
    // the style file are checked on disk as well.
    EXPECT_TRUE(QFile::exists(FindStyle(a1, holder, annLocal)->ThumbFile()));
    EXPECT_TRUE(QFile::exists(FindStyle(a1, holder, annLocal)->FileName()));

    // Bob adds a style and syncs; Ann meanwhile deletes hers and adds another.
    Manager()->SwitchLibrary(annLocal);
    const QString b1 = AddStyle(0xFF445566);
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    Become(QStringLiteral("ann@example.com"), AnnID);
    Manager()->SwitchLibrary(annLocal);
    const QString a2 = AddStyle(0xFF778899);
    ASSERT_TRUE(FindStyle(a1, holder, annLocal));
    // The holder filled by this lookup keeps the entry alive while RemoveComStyle works on it. Ann
    // has not synced since Bob's upload, so at this point her copy knows nothing of b1.
    Manager()->RemoveComStyle(FindStyle(a1, holder, annLocal));
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    // Both sides started from {a1}. Bob uploaded {a1, b1}, while Ann holds a2 and a deleted a1.
    // Her sync has to bring in b1, send a2 and keep a1 deleted although the service still listed
    // it, which leaves {b1, a2}.
    EXPECT_EQ(StyleIDs(annLocal), std::set<QString>({b1, a2}));
    Become(QStringLiteral("bob@example.com"), BobID);
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    EXPECT_EQ(StyleIDs(annLocal), std::set<QString>({b1, a2}));
    // StyleIDs skips deleted entries, so it would not show a style file left behind. The file
    // itself must have gone from Bob's folder too.
    EXPECT_FALSE(QFile::exists(Manager()->LibraryIndex()->LibraryPath() + annLocal + QStringLiteral("/styles/") + a1
                               + QStringLiteral(".xml")));
    // Equal version numbers show that Bob's copy is in step with the service after the merge, so
    // the next sync need not fetch it again.
    EXPECT_EQ(RecByCloudID(cloudID)->Version, Listed().front().Version);
    EXPECT_TRUE(FProblems.isEmpty()) << FProblems.join('\n').toStdString();

    // Ann unshares: Bob's list shows the library as gone, and the next sync removes it.
    Become(QStringLiteral("ann@example.com"), AnnID);
    bool done = false;
    TEnterpriseMember bob;
    bob.FEmail = QStringLiteral("bob@example.com");
    // Either callback ends the wait and no error is recorded here. A failed removal would show
    // below, where Bob's list has to mark the library as gone.
    Manager()->CloudManager()->RemoveShareMembers(
        nullptr, Manager()->LibraryIndex()->ItemByID(annLocal), [&](const QString&) { done = true; },
        [&](const QString&) { done = true; }, {bob});
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
    Become(QStringLiteral("bob@example.com"), BobID);
    // Listing only marks the library as deleted and leaves the local copy alone. The record and
    // the folder are removed by the sync that follows.
    const std::vector<TLibraryRec> listed = Listed();
    const auto gone = std::find_if(listed.begin(), listed.end(), [&](const TLibraryRec& r) { return r.ID == annLocal; });
    ASSERT_NE(gone, listed.end());
    EXPECT_TRUE(gone->IsDelete);
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    EXPECT_EQ(RecByCloudID(cloudID), nullptr);
    EXPECT_FALSE(QFileInfo::exists(Manager()->LibraryIndex()->LibraryPath() + annLocal));
}

TEST_F(StyleCloudSyncTest, AFailedUploadLeavesTheStylesForTheNextSync)
{
    Become(QStringLiteral("ann@example.com"), AnnID);
    AddStyle(0xFF101010);
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    const QString local = Manager()->CurrentLibrary()->ID;
    const QString s2 = AddStyle(0xFF202020);
    StandInFault fault = MakeFault(StandInFault::Status, 0, 500);
    // The fault is bound to the upload path, so the sync gets through its other requests and fails
    // at the upload itself. Nothing takes the fault back before the next SyncAll, so the test
    // counts on its being used up by this one request.
    fault.path = "/style/patch";
    FServer->injectFault(fault);
    const QString text = SyncAll();
    EXPECT_NE(text, QStringLiteral("Sync complete."));
    // The closing text of a failed sync starts with the name of the library concerned, followed by
    // the reason.
    EXPECT_TRUE(text.startsWith(Manager()->LibraryIndex()->ItemByID(local)->Name + QStringLiteral(" : "))) << text.toStdString();
    std::unique_ptr<TStyleLibrary> holder;
    ASSERT_NE(FindStyle(s2, holder, local), nullptr);
    EXPECT_FALSE(FindStyle(s2, holder, local)->IsSync);
    // The archive packed for the upload must be removed on the failure path as well, or each
    // failed sync would leave one behind in the temporary folder.
    EXPECT_TRUE(QDir(GetTempFolder()).entryList({QStringLiteral("tmp*.zip")}, QDir::Files).isEmpty());
    // The next sync uploads it.
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    EXPECT_TRUE(FindStyle(s2, holder, local)->IsSync);
    const std::vector<TLibraryRec> listed = Listed();
    ASSERT_EQ(listed.size(), 1u);
    // The first sync made version 1, the failed one must not have raised it, and the repeated
    // upload makes version 2. Service and local record have to agree on that number.
    EXPECT_EQ(listed.front().Version, 2);
    EXPECT_EQ(Manager()->LibraryIndex()->ItemByID(local)->Version, 2);
}

TEST_F(StyleCloudSyncTest, ADownloadedLibraryWithAForeignIdentifierOrClimbingNamesStaysInside)
{
    Become(QStringLiteral("ann@example.com"), AnnID);
    // A library at the service whose archive names a climbing root identifier and entry.
    const std::string cloudID = personalcloud::NewId();
    TStandInStore& s = Accounts()->Store();
    // The rows go straight into the service's tables, so the client meets a library that none of
    // its own uploads made. The item's changed_in equals the library's version 1, and Ann is the
    // owner, so her sync finds it as a new library to download.
    s.Transaction([&] {
        s.Exec("INSERT INTO style_libs (id, owner, name, description, version, root_id) VALUES (?, ?, 'Bad', '', 1, ?)",
               {cloudID, AnnID, std::string("../../escape")});
        s.Exec("INSERT INTO style_items (lib_id, style_id, comTypeID, name, owner, isdeleted, createtime, changed_in)"
               " VALUES (?, 'okstyle', 'Button', 'ok', 'x', 0, '2026-01-01 10:00:00', 1)", {cloudID});
    });
    const QString files = FServer->dataFolder() + QStringLiteral("/styles");
    QDir().mkpath(files);
    QFile style(files + QLatin1Char('/') + QString::fromStdString(cloudID) + QStringLiteral("-okstyle.xml"));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write("<style><color>4278190335</color></style>");
    // The file is closed before the sync so that its content has reached the disk when the service
    // reads it.
    style.close();
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    TLibraryRec* rec = RecByCloudID(QString::fromStdString(cloudID));
    ASSERT_NE(rec, nullptr);
    // The climbing identifier must not become the folder name, yet the library is not refused: it
    // gets a plain local identifier, and its harmless style arrives as usual. It is looked up by
    // cloud identifier because the local one cannot be known beforehand.
    EXPECT_TRUE(IsPlainStyleID(rec->ID)) << rec->ID.toStdString();
    EXPECT_EQ(StyleIDs(rec->ID), std::set<QString>({QStringLiteral("okstyle")}));
    EXPECT_FALSE(QFileInfo::exists(GetComStyleLibrarysFolder() + QStringLiteral("escape")));
}

// The share dialog of a style library, driven with clicks: no adding before the list
// arrived, members picked from the team (no address to type), a row's check mark toggled
// by clicks, removing the only member shows the empty note.
TEST_F(StyleCloudSyncTest, TheShareDialogAddsTeamMembersAndRemovesCheckedOnes)
{
    const std::int64_t cy = Accounts()->AddUser("cy@example.com", "secret3", "Cy");
    // The picker draws on the members of the user's team projects, so all three accounts need a
    // project in common before the dialog can offer anyone.
    SeedTeamProject(Accounts(), "P1", {{AnnID, "owner"}, {BobID, "member"}, {cy, "member"}});
    Become(QStringLiteral("ann@example.com"), AnnID);
    AddStyle(0xFF303030);
    EXPECT_EQ(SyncAll(), QStringLiteral("Sync complete."));
    // The record is copied, so the dialog and the later query do not depend on the entry in the
    // index.
    const TLibraryRec rec = *Manager()->LibraryIndex()->First();
    TFrm_EnterpriseStyleShareDlg dialog(nullptr, rec);
    auto* add = dialog.findChild<QPushButton*>(QStringLiteral("Btn_Add"));
    auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("Btn_Remove"));
    auto* none = dialog.findChild<QLabel*>(QStringLiteral("Lab_NoMember"));
    auto* count = dialog.findChild<QLabel*>(QStringLiteral("Lab_ShareCount"));
    ASSERT_TRUE(add && remove && none && count);
    EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("Edt_UserEmail")), nullptr) << "style libraries go to team members only";
    EXPECT_FALSE(add->isEnabled());   // until the list has arrived
    dialog.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 10000));
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(none->isHidden());
    EXPECT_EQ(count->text(), QStringLiteral("Shares: 0"));

    // The picker offers the team but the user; Bob is picked.
    QStringList offered;
    // The driver has to be set up before the click, because the click opens a modal picker and
    // returns only when that has closed. This is also why the offered list can be read right after
    // the click without waiting.
    pickerdriver::PickMembersOnModal({QStringLiteral("bob@example.com")}, &offered);
    QTest::mouseClick(add, Qt::LeftButton);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("bob@example.com"), QStringLiteral("cy@example.com")}));
    // Being idle is not enough to wait for, as the dialog might not have begun its request yet.
    // The expected number of shares makes sure that the reloaded list has arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy() && dialog.ShareCount() == 1; }, 10000));
    EXPECT_TRUE(none->isHidden());
    EXPECT_EQ(count->text(), QStringLiteral("Shares: 1"));
    QListWidget* list = dialog.MemberList();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("bob@example.com"));
    // A member shared with already is not offered again.
    offered.clear();
    pickerdriver::PickMembersOnModal({QStringLiteral("cy@example.com")}, &offered);
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(offered, QStringList{QStringLiteral("cy@example.com")});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy() && dialog.ShareCount() == 2; }, 10000));
    EXPECT_EQ(list->count(), 2);

    // Mouse events of a list widget go to its viewport, and visualItemRect gives coordinates of
    // that viewport. Three clicks on the second row check, uncheck and check it again; one click
    // on the first row then leaves both checked, so a single removal empties the list.
    const QPoint row = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_TRUE(remove->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    EXPECT_FALSE(remove->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 10000));
    EXPECT_EQ(dialog.ShareCount(), 0);
    EXPECT_FALSE(none->isHidden());
    EXPECT_EQ(count->text(), QStringLiteral("Shares: 0"));
    bool listed = true;
    Manager()->CloudManager()->GetShareMembers(
        nullptr, &rec, [&](const QString&) { listed = false; },
        [&](const std::vector<TEnterpriseMember>& AMembers) { listed = !AMembers.empty(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !listed; }, 10000));
}

// The team component library's share dialog is the same design over the team service's
// library sharing: a team member added by address is listed, another picked from the
// team (the one listed already not offered), and both removed again.
TEST_F(StyleCloudSyncTest, TheTeamLibraryShareDialogListsAddsAndRemovesTeamMembers)
{
    const std::int64_t cy = Accounts()->AddUser("cy@example.com", "secret3", "Cy");
    SeedTeamProject(Accounts(), "P1", {{AnnID, "owner"}, {BobID, "member"}, {cy, "member"}});
    Become(QStringLiteral("ann@example.com"), AnnID);
    TFrm_EnterpriseLibShareDlg dialog(nullptr, QStringLiteral("lib-1"), QStringLiteral("Kit"));
    auto* pick = dialog.findChild<QPushButton*>(QStringLiteral("Btn_RecentAdd"));
    ASSERT_TRUE(pick);
    EXPECT_FALSE(pick->isEnabled());   // until the list has arrived
    dialog.show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 10000));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("Lab_Name"))->text(), QStringLiteral("Kit"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edt_UserEmail"));
    QTest::keyClicks(edit, QStringLiteral("bob@example.com"));
    // The Return key submits the typed address, so no button is needed for this way of adding.
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy() && dialog.ShareCount() == 1; }, 10000));
    QListWidget* list = dialog.MemberList();
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("bob@example.com"));

    QStringList offered;
    // Bob has just been listed and Ann is the user herself, so Cy is the only one of the three
    // left to offer.
    pickerdriver::PickMembersOnModal({QStringLiteral("cy@example.com")}, &offered);
    QTest::mouseClick(pick, Qt::LeftButton);
    EXPECT_EQ(offered, QStringList{QStringLiteral("cy@example.com")});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy() && dialog.ShareCount() == 2; }, 10000));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->data(Qt::UserRole).toString(), QStringLiteral("cy@example.com"));
    int stored = 0;
    // The rows are counted in the service's own table, so the check does not rest on what the
    // dialog shows.
    Accounts()->Store().Transaction(
        [&] { stored = int(TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT COUNT(*) FROM lib_shares WHERE lib_id = 'lib-1'"))[0])); });
    EXPECT_EQ(stored, 2);

    // The clicks only set check marks and remove no rows, so the count and the row positions stay
    // valid throughout the loop.
    for (int i = 0; i < list->count(); ++i)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Btn_Remove")), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 10000));
    EXPECT_EQ(dialog.ShareCount(), 0);
    EXPECT_EQ(list->count(), 0);
}

// Another account signing in while the full sync waits for the cloud list: the plan made
// for the first account is not worked on the index (it would delete its libraries).
TEST_F(StyleCloudSyncTest, AFullSyncStopsWhenTheAccountChangesBeforeItsSteps)
{
    Become(QStringLiteral("ann@example.com"), AnnID);
    testsupport::TempFolder folder;
    // This index has its own temporary folder and is separate from the manager's, so the deletions
    // tried here cannot touch Ann's library.
    TStyleLibraryIndex index(folder.path());
    auto rec = std::make_unique<TLibraryRec>();
    rec->ID = QStringLiteral("L1");
    // The record has a cloud identifier that the service does not know. To the plan that means a
    // library deleted in the cloud, whose local copy is to be removed.
    rec->LibID = QStringLiteral("gone-from-the-cloud");
    rec->Name = QStringLiteral("Kept");
    index.LibraryList.Items.push_back(std::move(rec));
    QDir().mkpath(folder.file(QStringLiteral("L1")));
    TComStyleLibraryCloudManager cloud(&index);
    QString user = QStringLiteral("ann@example.com");
    // The cloud manager asks for the current user through this callback, so changing the captured
    // variable is enough to imitate a new sign-in. The real session remains Ann's, so the requests
    // themselves still succeed.
    cloud.CurrentUser = [&user] { return user; };
    QString text;
    cloud.SyncAllLibs([&](const QString& AText) { text = AText; }, [&](const QString& AText) { text = AText; }, {});
    // The user changes after the sync has started but before the event loop runs in waitUntil, so
    // the answer with the cloud list is handled under the other account.
    user = QStringLiteral("bob@example.com");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 10000));
    EXPECT_EQ(text, QStringLiteral("Another account signed in during the synchronization; it was stopped."));
    EXPECT_EQ(index.Count(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("L1"))));
    // The same plan for an unchanged account deletes the local copy of the gone library.
    user = QStringLiteral("ann@example.com");
    text.clear();
    cloud.SyncAllLibs([&](const QString& AText) { text = AText; }, [&](const QString& AText) { text = AText; }, {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 10000));
    EXPECT_EQ(text, QStringLiteral("Sync complete."));
    EXPECT_EQ(index.Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("L1"))));
}

TEST_F(StyleCloudSyncTest, PlanAndMergeFollowTheirTables)
{
    testsupport::TempFolder folder;
    TStyleLibraryIndex index(folder.path());
    const auto add = [&](const char* AID, const char* ALibID, int AVersion, bool AModified, const char* AName) {
        auto r = std::make_unique<TLibraryRec>();
        r->ID = QString::fromLatin1(AID);
        r->LibID = QString::fromLatin1(ALibID);
        r->Version = AVersion;
        r->Name = QString::fromLatin1(AName);
        r->SetIsModify(AModified);
        index.LibraryList.Items.push_back(std::move(r));
    };
    // Each record stands for one case against the cloud list below: no cloud identifier, equal
    // versions, an older version (1 against 2), equal versions but modified here, missing from the
    // cloud, and equal versions with a different name.
    add("L-new", "", 0, false, "new");
    add("L-same", "c-same", 3, false, "same");
    add("L-behind", "c-behind", 1, false, "behind");
    add("L-modified", "c-mod", 2, true, "modified");
    add("L-gone", "c-gone", 1, false, "gone");
    add("L-renamed", "c-ren", 1, false, "Local name");
    TLibraryRecList cloud;
    ReadCloudLibraryList(TWireJson::parse(R"({"libs":[
        {"id":"c-down","name":"Down%20load","version":4,"ownerEmail":"o@example.com","sharedCount":2,"description":""},
        {"id":"c-same","name":"same","version":3,"ownerEmail":"me@example.com","sharedCount":0,"description":""},
        {"id":"c-behind","name":"behind","version":2,"ownerEmail":"me@example.com","sharedCount":0,"description":""},
        {"id":"c-mod","name":"modified","version":2,"ownerEmail":"me@example.com","sharedCount":0,"description":""},
        {"id":"c-ren","name":"Cloud name","version":1,"ownerEmail":"other@example.com","sharedCount":1,"description":""}]})"),
                         cloud);
    ASSERT_EQ(cloud.Count(), 5);
    // Names come percent-encoded from the service and are decoded while the list is read, so
    // "Down%20load" becomes "Down load".
    EXPECT_EQ(cloud.Items[0]->Name, QStringLiteral("Down load"));

    // L-same and L-renamed get no step, because their versions match and neither is marked
    // modified; a differing name alone does not cause a sync. L-modified is synced although both
    // sides are at version 2, because of its local change.
    std::vector<TLibraryRec> plan = TComStyleLibraryCloudManager::PlanFullSync(index, cloud);
    QStringList steps;
    for (const TLibraryRec& r : plan)
        steps << QStringLiteral("%1:%2").arg(r.ID.isEmpty() ? r.LibID : r.ID).arg(int(r.SyncType));
    // new (0), download (3), sync (2), deleted (1, its cloud identifier cleared).
    EXPECT_EQ(steps.join(' '), QStringLiteral("L-new:0 c-down:3 L-behind:2 L-modified:2 L-gone:1"));
    // The plan holds copies, so clearing the identifier here leaves the index as it was. The merge
    // below still finds L-gone with its cloud identifier and can mark it as deleted.
    EXPECT_TRUE(plan.back().LibID.isEmpty());

    const std::unique_ptr<TLibraryRecList> merged =
        TComStyleLibraryCloudManager::MergeForDisplay(index, cloud, QStringLiteral("me@example.com"));
    // The map only borrows the records, which belong to the merged list. The key is the local
    // identifier where there is one, otherwise the cloud identifier, as for c-down.
    std::map<QString, const TLibraryRec*> byName;
    for (const auto& r : merged->Items)
        byName[r->ID.isEmpty() ? r->LibID : r->ID] = r.get();
    // Six local records and five cloud ones make seven rows: four of the cloud libraries match a
    // local record and share its row, and only c-down adds one.
    ASSERT_EQ(merged->Count(), 7);
    EXPECT_TRUE(byName.at(QStringLiteral("L-new"))->IsNew);
    EXPECT_TRUE(byName.at(QStringLiteral("L-gone"))->IsDelete);
    EXPECT_TRUE(byName.at(QStringLiteral("c-down"))->ID.isEmpty());
    EXPECT_FALSE(byName.at(QStringLiteral("L-same"))->IsModify());
    EXPECT_TRUE(byName.at(QStringLiteral("L-modified"))->IsModify());
    // Renamed here by someone who does not own it: the cloud name stays, marked modified.
    EXPECT_EQ(byName.at(QStringLiteral("L-renamed"))->Name, QStringLiteral("Cloud name"));
    EXPECT_TRUE(byName.at(QStringLiteral("L-renamed"))->IsModify());
    EXPECT_EQ(byName.at(QStringLiteral("L-renamed"))->SharedCount, 1);
}

// Which row buttons of the library list show and work, by the record's state.
TEST(StyleLibraryRowButtons, FollowTheRecordsStateOwnerAndPermissions)
{
    const QString me = QStringLiteral("me@example.com");
    // Each row gives the record's state, the two permissions and then the four expected results.
    // Visibility and enabling of the share button are separate results: with "shared with me" and
    // "no share permission" the button is hidden yet still counts as enabled, while for a library
    // gone from the cloud it shows but is disabled.
    struct {
        const char* Name;
        bool IsDelete, IsNew;
        const char* LibID;
        const char* Owner;
        bool CanSync, CanShare;
        bool Edit, Sync, ShareVisible, ShareEnabled;
    } const cases[] = {
        {"gone from the cloud", true, false, "c1", "me@example.com", true, true, false, false, true, false},
        {"only here", false, true, "", "me@example.com", true, true, true, true, false, false},
        {"mine in step", false, false, "c1", "me@example.com", true, true, true, true, true, true},
        {"shared with me", false, false, "c1", "other@example.com", true, true, true, true, false, true},
        {"no sync permission", false, false, "c1", "me@example.com", false, true, true, false, true, true},
        {"no share permission", false, false, "c1", "me@example.com", true, false, true, true, false, true},
    };
    for (const auto& c : cases) {
        TLibraryRec rec;
        rec.IsDelete = c.IsDelete;
        rec.IsNew = c.IsNew;
        rec.LibID = QString::fromLatin1(c.LibID);
        rec.OwnerEmail = QString::fromLatin1(c.Owner);
        const TLibraryRowButtons b = LibraryRowButtons(rec, me, c.CanSync, c.CanShare);
        // The expectations are not fatal and carry the name of the row, so one run reports every
        // case that differs.
        EXPECT_EQ(b.EditEnabled, c.Edit) << c.Name;
        EXPECT_EQ(b.SyncEnabled, c.Sync) << c.Name;
        EXPECT_EQ(b.ShareVisible, c.ShareVisible) << c.Name;
        EXPECT_EQ(b.ShareEnabled, c.ShareEnabled) << c.Name;
    }
}

} // namespace
