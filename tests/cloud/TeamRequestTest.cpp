// The local team project store (names that carry title, document and sync ID, and never
// leave their folder) and the team request facade against the real stand-in: each call
// answers once, with the reply read as the service sends it or with a clear message.
#include "support/AccountFixture.h"
#include "support/TeamIndex.h"
#include "support/ZipEntries.h"

#include "Tavren/Tavren.AppFolders.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <httplib.h>

namespace {

// Makes a file holding the single byte "x", replacing what was there. It returns void because
// ASSERT_TRUE leaves the function with a plain return, and a failed open therefore ends only this
// helper, not the calling test. The folder must exist already, since opening a file does not
// create one.
void Touch(const QString& APath)
{
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << APath.toStdString();
    // The byte is flushed when the QFile goes out of scope, so callers can look the file up at
    // once. The replacement test later compares against exactly this content.
    file.write("x");
}

} // namespace

class TeamStoreTest : public ::testing::Test {
protected:
    // Declared before FStore, so it is constructed first and destroyed last. Keep that order: the
    // store's folder lies under GetUserDataFolder().
    DataFolderScope FHome;
    TEnterpriseFileManager FStore;
};

// Checks both directions of the naming rule: MakeFilePath joins title, document ID and sync ID
// with "_" and adds ".wft", and GetFileTitleName recovers the title from the first part.
TEST_F(TeamStoreTest, NamesCarryTitleDocumentAndSyncIDAndReadBack)
{
    const QString folder = FStore.GetFileFolder();
    EXPECT_EQ(folder, QDir(GetUserDataFolder()).filePath(QStringLiteral("enterprise")));
    // The folder has to exist on disk by now, not merely be named.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // An underscore separates the parts, so one inside a title is written as "{-}{-}{-}" and
    // turned back on reading. A title that already holds that escape is therefore not restored:
    // "a{-}{-}{-}b" reads back as "a_b". Slashes are dropped, so "a/../../x" becomes "a....x", and
    // leading dots go too. In the long case 189 + 1 + 36 + 1 + 24 + 4 bytes make exactly 255.
    struct Case {
        const char* what;
        QString title, guid, sync;
        QString name;    // the file name made
        QString back;    // the title read back
    } cases[] = {
        { "plain", "Shop", "A-1", "s1", "Shop_A-1_s1.wft", "Shop" },
        { "a title with _", "my_shop", "A-1", "", "my{-}{-}{-}shop_A-1_.wft", "my_shop" },
        { "a title with the escape", "a{-}{-}{-}b", "G", "s", "a{-}{-}{-}b_G_s.wft", "a_b" },
        { "downloaded: no document ID", "Shop", "", "s2", "Shop__s2.wft", "Shop" },
        { "a title that climbs out", "a/../../x", "G", "s", "a....x_G_s.wft", "a....x" },
        { "a hidden title", "..profile", "G", "s", "profile_G_s.wft", "profile" },
        { "nothing usable in the title", "///", "G", "s", "_G_s.wft", "" },
        // A file name holds 255 bytes: a long title gives way to the two IDs.
        { "a long title beside a GUID", QString(300, QLatin1Char('t')), QString(36, QLatin1Char('g')),
          QString(24, QLatin1Char('s')), QString(189, QLatin1Char('t')) + "_" + QString(36, QLatin1Char('g')) + "_"
                                              + QString(24, QLatin1Char('s')) + ".wft",
          QString(189, QLatin1Char('t')) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = FStore.MakeFilePath(c.title, c.guid, c.sync);
        EXPECT_EQ(QFileInfo(path).fileName(), c.name);
        // Whatever the title holds, the file must sit directly in the store folder, which is what
        // the climbing title tries to break.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
        EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(path), c.back);
        // Measured in UTF-8 bytes, not in QString characters, because the limit on a name is a
        // byte limit.
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
    }
    // Identifiers from elsewhere name no file at all unless they are plain.
    for (const QString& id : { QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a_b"), QString(65, 'a') }) {
        // The four bad IDs are a climb, a slash, the separator itself and 65 characters. Unlike
        // titles they are refused rather than cleaned, since a changed ID would no longer match in
        // a lookup. The sync ID is tried first, then the document ID.
        EXPECT_TRUE(FStore.MakeFilePath(QStringLiteral("T"), QStringLiteral("G"), id).isEmpty()) << id.toStdString();
        EXPECT_TRUE(FStore.MakeFilePath(QStringLiteral("T"), id, QStringLiteral("s")).isEmpty()) << id.toStdString();
    }
    // A name without separators has no title part, so the answer is empty rather than "plain".
    EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(QStringLiteral("/x/plain.wft")), QString());
}

// Fills the store with one file of each kind and checks which of them each lookup, the listing and
// the deletion accept.
TEST_F(TeamStoreTest, LookupsListingAndDeletion)
{
    const QString uploaded = FStore.MakeFilePath(QStringLiteral("Up"), QStringLiteral("G1"), QStringLiteral("S1"));
    const QString local = FStore.MakeFilePath(QStringLiteral("my_local"), QStringLiteral("G2"), QString());
    const QString downloaded = FStore.MakeFilePath(QStringLiteral("Down"), QString(), QStringLiteral("S3"));
    // Written by hand because MakeFilePath escapes underscores in titles and refuses them in IDs,
    // so it cannot produce a name of four parts.
    const QString fourParts = FStore.GetFileFolder() + QStringLiteral("/a_G4_S4_x.wft");
    for (const QString& p : { uploaded, local, downloaded, fourParts })
        Touch(p);
    Touch(FStore.GetFileFolder() + QStringLiteral("/by hand.wft"));

    EXPECT_EQ(FStore.GetFilePathBySyncID(QStringLiteral("S1")), uploaded);
    EXPECT_EQ(FStore.GetFilePathBySyncID(QStringLiteral("S4")), QString());   // four parts
    // The lookup by document ID accepts the extra part that the lookup by sync ID refuses, so the
    // same file is found one way and not the other.
    EXPECT_EQ(FStore.GetFilePathByGuid(QStringLiteral("G4")), fourParts);
    // An empty document ID is a real key here and matches "Down__S3.wft", whose middle part is
    // empty.
    EXPECT_EQ(FStore.GetFilePathByGuid(QString()), downloaded);
    // An empty sync ID finds nothing, although the file of "my_local" has an empty last part.
    EXPECT_EQ(FStore.GetFilePathBySyncID(QString()), QString());

    std::vector<std::unique_ptr<TProjectInfo>> list;
    FStore.GetLocalFileProjects(list);
    // Only the file with an empty sync ID counts as a local project. The uploaded, downloaded and
    // four-part names, and the one without separators, are all left out.
    ASSERT_EQ(list.size(), 1u);
    // The title comes back unescaped, while the path below keeps the escaped name.
    EXPECT_EQ(list[0]->FTitle, QStringLiteral("my_local"));
    EXPECT_EQ(list[0]->FLocalPath, local);
    EXPECT_TRUE(list[0]->FID.isEmpty());
    EXPECT_TRUE(list[0]->IsMine());
    EXPECT_FALSE(list[0]->IsPublished());
    EXPECT_EQ(list[0]->FLastUpdatTime, QFileInfo(local).lastModified());

    // Made read-only first, because some platforms refuse to delete such a file until its
    // permissions change; deletion has to work all the same.
    QFile::setPermissions(uploaded, QFileDevice::ReadOwner);
    EXPECT_TRUE(FStore.DeleteFileBySyncID(QStringLiteral("S1")));
    EXPECT_FALSE(QFileInfo::exists(uploaded));
    EXPECT_TRUE(FStore.DeleteFileBySyncID(QStringLiteral("S1")));   // none: nothing to delete
    EXPECT_TRUE(FStore.DeleteFileByFilePath(local));
    // A file outside the store is never deleted through it.
    const QString outside = GetUserDataFolder() + QStringLiteral("/keep.wf");
    Touch(outside);
    EXPECT_FALSE(FStore.DeleteFileByFilePath(outside));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

// Each test starts with a registered team owner and one uploaded project, whose ID is in
// FProjectID. Tests wrap the facade's callbacks in Ask, which turns an asynchronous call into a
// returned result.
class TeamRequestTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it must be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        // Has to come before the upload, which sends GetHttpToken() in its address.
        ASSERT_TRUE(RegisterTeamOwner(QStringLiteral("owner@example.com"), QStringLiteral("owner-pw1"), QStringLiteral("Team One")));
        // A team project of two pages, uploaded as the first sync does.
        const testsupport::TZipEntries project = {
            { "Main.wfk", testsupport::TeamMain({ { "p1", 0 }, { "p2", 0 } }, 0, "") }, { "WFX/p1.wfx", "one" }, { "WFX/p2.wfx", "two" } };
        // The upload goes straight over HTTP instead of through TSyncManager, so the tests do not
        // depend on the facade for their starting data.
        httplib::Client client("127.0.0.1", FServer->port());
        httplib::MultipartFormDataItems items = { { "file", testsupport::ZipOf(project).toStdString(), "p.wft", "application/zip" } };
        auto res = client.Post("/v6/coprojectsync/push?Token=" + GetHttpToken().toStdString(), items);
        // An empty result means that no reply came, and reading its body below would then be
        // invalid.
        ASSERT_TRUE(res);
        const auto reply = nlohmann::json::parse(res->body);
        FProjectID = QString::fromStdString(reply["payload"]["projectID"].get<std::string>());
        ASSERT_FALSE(FProjectID.isEmpty());
    }
    // Runs one call whose answer is a success or a failure text, and waits for it.
    template <class T>
    struct TResult {
        // Counts successes and failures together, so 1 means exactly one answer of either kind and
        // 0 means that none came in time.
        int answers = 0;
        // Value-initialised, so after a failure an int reads 0 and a pointer reads null, which no
        // success in these tests gives.
        T value {};
        QString failure;
    };
    // T is named by the caller and Call is deduced. The call gets two callbacks, one storing a
    // value and one storing a message, and callers adapt them when a facade method has another
    // signature.
    template <class T, class Call>
    TResult<T> Ask(Call call)
    {
        // Shared with both callbacks, so an answer that arrives after the wait has ended still
        // writes to live memory instead of a finished stack frame.
        auto r = std::make_shared<TResult<T>>();
        call([r](const T& v) { ++r->answers; r->value = v; }, [r](const QString& m) { ++r->answers; r->failure = m; });
        testsupport::waitUntil([r] { return r->answers > 0; }, 10000);
        // A second answer would come right behind the first.
        QCoreApplication::processEvents();
        return *r;
    }
    QObject FOwner;
    QString FProjectID;
};

TEST_F(TeamRequestTest, TheListDownloadsAndRevisionsOfATeamProject)
{
    std::vector<QString> titles;
    auto list = Ask<int>([&](auto ok, auto fail) {
        // The list holds unique_ptr elements and cannot be copied into a TResult, so the titles
        // are taken inside the callback and only the count goes through Ask.
        TSyncManager::LoadProjectInfoList(&FOwner, [&titles, ok](std::vector<std::unique_ptr<TProjectInfo>>& AList) {
            for (const auto& p : AList)
                titles.push_back(p->FID + QLatin1Char(' ') + p->FTitle + (p->IsMine() ? QStringLiteral(" mine") : QString()));
            ok(int(AList.size()));
        }, fail);
    });
    EXPECT_EQ(list.answers, 1);
    EXPECT_EQ(titles, std::vector<QString> { FProjectID + QStringLiteral(" Team mine") });

    // With no document ID the name takes the form "Team__<project ID>.wft", which lets the lookup
    // by sync ID find the file after the download.
    const QString target = EnterpriseFileManager().MakeFilePath(QStringLiteral("Team"), QString(), FProjectID);
    auto url = Ask<QString>([&](auto ok, auto fail) {
        TSyncManager::GetProjectDownloadURL(&FOwner, target, FProjectID, [ok](const QString& AURL, const QString&) { ok(AURL); }, fail);
    });
    ASSERT_TRUE(url.failure.isEmpty()) << url.failure.toStdString();
    auto saved = Ask<QString>([&](auto ok, auto fail) { TSyncManager::DownladProject(&FOwner, target, url.value, ok, {}, fail); });
    ASSERT_EQ(saved.value, target);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(testsupport::UnzipAll(file.readAll()).at("WFX/p2.wfx"), "two");
    EXPECT_EQ(EnterpriseFileManager().GetFilePathBySyncID(FProjectID), target);

    auto revisions = Ask<std::vector<TProjectHistoryVersionInfo>>(
        [&](auto ok, auto fail) { TSyncManager::GetProjectHistoryVersion(&FOwner, FProjectID, ok, fail); });
    // Fatal, because the lines below index the first element. The single upload in SetUp gives a
    // single revision, numbered 1.
    ASSERT_EQ(revisions.value.size(), 1u);
    EXPECT_EQ(revisions.value[0].Version, 1);
    EXPECT_EQ(revisions.value[0].Owner, QStringLiteral("owner"));
    EXPECT_TRUE(revisions.value[0].SyncTime.isValid());
    // The revision's pages hold no page data: it is not kept as a project.
    const QString kept = GetUserDataFolder() + QStringLiteral("/revision.wf");
    // DownladProject above kept a project with the same plain-text pages; DownloadRevision looks
    // into the pages and refuses it, leaving no file at the target.
    auto revision = Ask<QString>([&](auto ok, auto fail) {
        TSyncManager::DownloadRevision(&FOwner, kept, revisions.value[0].DownloadURL, ok, {}, fail);
    });
    EXPECT_EQ(revision.answers, 1);
    EXPECT_TRUE(revision.value.isEmpty());
    EXPECT_EQ(revision.failure, MessageTexts[msgCloudDownloadNotProject]);
    EXPECT_FALSE(QFileInfo::exists(kept));

    auto members = Ask<std::optional<TEnterpriseMemberList>>(
        [&](auto ok, auto fail) { TSyncManager::GetContributorsInfo(&FOwner, FProjectID, ok, fail); });
    // The optional must be checked before it is dereferenced below.
    ASSERT_TRUE(members.value.has_value());
    ASSERT_EQ(members.value->size(), 1u);
    EXPECT_EQ((*members.value)[0].FEmail, QStringLiteral("owner@example.com"));
}

// Takes one project through its life in order: publish, set a password, reset the address, fetch
// by key, unpublish, release locks, remove. Each step relies on the state left by those before it.
TEST_F(TeamRequestTest, PublishingPasswordShareLinkAndRemoval)
{
    TProjectInfo project;
    project.FID = FProjectID;
    int changes = 0;
    // Counts change notices, to show that publishing reports its updates to listeners and does not
    // just set fields.
    project.AddEvent(QStringLiteral("Change"), { this, 1, [&changes](QObject*) { ++changes; } });
    auto published = Ask<TProjectInfo*>([&](auto ok, auto fail) {
        // The failure callback also passes the project, which the wrapper drops to fit Ask.
        TSyncManager::PublishedProject(&FOwner, &project, ok, [fail](const QString& m, TProjectInfo*) { fail(m); });
    });
    ASSERT_EQ(published.value, &project) << published.failure.toStdString();
    EXPECT_TRUE(project.IsPublished());
    EXPECT_EQ(project.Key().size(), 6);
    EXPECT_TRUE(project.ShareURL().endsWith(QStringLiteral("/demo/") + project.Key()));
    EXPECT_EQ(project.FQRCodeURL, project.ShareURL());
    EXPECT_GE(changes, 3);
    // Kept to show further down that the reset hands out a different key.
    const QString key = project.Key();

    auto password = Ask<int>([&](auto ok, auto fail) {
        // Success carries no value here, so the wrapper answers 1 to tell it from the default 0.
        TSyncManager::ChangeSharePassword(&FOwner, FProjectID, QStringLiteral("pw12"), [ok] { ok(1); }, fail);
    });
    EXPECT_EQ(password.value, 1);
    // The blank in "a b" makes the password unacceptable; the call must still answer, once and
    // with a text.
    auto badPassword = Ask<int>([&](auto ok, auto fail) {
        TSyncManager::ChangeSharePassword(&FOwner, FProjectID, QStringLiteral("a b"), [ok] { ok(1); }, fail);
    });
    EXPECT_EQ(badPassword.answers, 1);
    EXPECT_FALSE(badPassword.failure.isEmpty());

    // This method has a single callback, so the outcome is read from Code, with 0 for success, and
    // the failure callback goes unused.
    auto reset = Ask<TCloudProjectResetURLCallBackInfo>([&](auto ok, auto) { TSyncManager::ResetCloudURL(&FOwner, FProjectID, ok); });
    EXPECT_EQ(reset.value.Code, 0);
    EXPECT_EQ(reset.value.Key.size(), 6);
    EXPECT_NE(reset.value.Key, key);
    EXPECT_TRUE(reset.value.URL.endsWith(reset.value.Key));

    // Uses the new key from the reset, and must lead to the same project.
    auto fetched = Ask<TWireJson>([&](auto ok, auto fail) { TSyncManager::GetProjectDownloadURLByKey(&FOwner, reset.value.Key, ok, fail); });
    EXPECT_EQ(JsonMemberString(fetched.value, "ID"), FProjectID);

    // The same method works as a switch: the project is published at this point, so the call
    // withdraws it.
    auto unpublished = Ask<TProjectInfo*>([&](auto ok, auto fail) {
        TSyncManager::PublishedProject(&FOwner, &project, ok, [fail](const QString& m, TProjectInfo*) { fail(m); });
    });
    EXPECT_EQ(unpublished.value, &project);
    EXPECT_FALSE(project.IsPublished());

    auto freed = Ask<TEnterpriseCallBackInfo>([&](auto ok, auto) { TSyncManager::FreeUserAllLockPages(&FOwner, FProjectID, ok); });
    EXPECT_EQ(freed.value.Code, 0);

    auto removed = Ask<TProjectInfo*>([&](auto ok, auto fail) { TSyncManager::RemoveCloudProject(&FOwner, &project, ok, fail); });
    EXPECT_EQ(removed.value, &project);
    // Asking for the removed project proves that it is gone on the service, not only in the local
    // object.
    auto gone = Ask<QString>([&](auto ok, auto fail) {
        TSyncManager::GetProjectDownloadURL(&FOwner, QString(), FProjectID, [ok](const QString& AURL, const QString&) { ok(AURL); }, fail);
    });
    EXPECT_TRUE(gone.value.isEmpty());
    EXPECT_EQ(gone.failure, QStringLiteral("No such project."));
}

// Puts each fault on the address request, then checks two calls that must fail on their own
// without any fault.
TEST_F(TeamRequestTest, BrokenRepliesAnswerOnceWithAMessage)
{
    struct Case {
        const char* what;
        StandInFault fault;
    } cases[] = {
        { "garbled", MakeFault(StandInFault::Garble) },
        { "dropped", MakeFault(StandInFault::Drop) },
        { "a server error", MakeFault(StandInFault::Status, 0, 500) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied because the table entry is const and the path still has to be set.
        StandInFault fault = c.fault;
        fault.path = "/coprojectsync/download";
        FServer->injectFault(fault);
        auto url = Ask<QString>([&](auto ok, auto fail) {
            TSyncManager::GetProjectDownloadURL(&FOwner, QString(), FProjectID, [ok](const QString& AURL, const QString&) { ok(AURL); }, fail);
        });
        EXPECT_EQ(url.answers, 1);
        EXPECT_TRUE(url.value.isEmpty());
        EXPECT_FALSE(url.failure.isEmpty());
        // Cleared on each pass so that a fault cannot carry over into the next case or the calls
        // after the loop.
        FServer->clearFaults();
    }
    // A download that is no web address is never requested.
    auto notWeb = Ask<QString>([&](auto ok, auto fail) {
        TSyncManager::DownladProject(&FOwner, GetUserDataFolder() + QStringLiteral("/x.wft"), QStringLiteral("file:///etc/passwd"), ok, {}, fail);
    });
    EXPECT_EQ(notWeb.failure, MessageTexts[msgRequestFileDownloadError]);
    EXPECT_FALSE(QFileInfo::exists(GetUserDataFolder() + QStringLiteral("/x.wft")));

    // The view settings stop at the first failed step: without an icon nothing follows.
    FServer->clearRecorded();
    THtmlOptions options;
    // This file is never created, so the icon step is the one that fails.
    options.BrowserIcon = GetUserDataFolder() + QStringLiteral("/missing.png");
    auto config = Ask<int>([&](auto ok, auto fail) {
        TSyncManager::SetHTMLConfig(&FOwner, FProjectID, QStringLiteral("pw"), options, [ok] { ok(1); }, fail);
    });
    EXPECT_EQ(config.answers, 1);
    EXPECT_FALSE(config.failure.isEmpty());
    // Neither the settings nor the password request may have reached the service since the record
    // was cleared.
    for (const StandInRequest& r : FServer->recorded()) {
        EXPECT_NE(r.path, "/coprojectsync/config");
        EXPECT_NE(r.path, "/coprojectsync/setpassword");
    }
}

TEST_F(TeamRequestTest, ReplacingALocalCopyKeepsItUntilTheNewOneIsWhole)
{
    const QString target = EnterpriseFileManager().MakeFilePath(QStringLiteral("Team"), QString(), FProjectID);
    // Touch does not create folders, so the store folder is made sure of first.
    QDir().mkpath(EnterpriseFileManager().GetFileFolder());
    Touch(target);
    // Fetched once, before any fault is set, and reused for all three downloads.
    auto url = Ask<QString>([&](auto ok, auto fail) {
        TSyncManager::GetProjectDownloadURL(&FOwner, target, FProjectID, [ok](const QString& AURL, const QString&) { ok(AURL); }, fail);
    });
    ASSERT_FALSE(url.value.isEmpty());
    // One reply is cut short and the other never completes; both must give the same message and
    // leave the old "x" in place.
    for (StandInFault::Kind kind : { StandInFault::Truncate, StandInFault::Drop }) {
        StandInFault fault = MakeFault(kind);
        // Aimed at the file transfer itself, not at the request that hands out the address.
        fault.path = "/files/team";
        FServer->injectFault(fault);
        auto failed = Ask<QString>([&](auto ok, auto fail) { TSyncManager::DownladProject(&FOwner, target, url.value, ok, {}, fail); });
        EXPECT_EQ(failed.answers, 1);
        EXPECT_EQ(failed.failure, MessageTexts[msgRequestFileDownloadError]);
        EXPECT_EQ(testsupport::readFile(target), QByteArray("x")) << "the old copy stays whole";
        FServer->clearFaults();
    }
    // With the faults cleared, the same address now succeeds, and the "x" gives way to the real
    // project.
    auto saved = Ask<QString>([&](auto ok, auto fail) { TSyncManager::DownladProject(&FOwner, target, url.value, ok, {}, fail); });
    EXPECT_EQ(saved.value, target);
    EXPECT_EQ(testsupport::UnzipAll(testsupport::readFile(target)).at("WFX/p1.wfx"), "one");
    // Only the target is left in the folder: no side file stays behind.
    EXPECT_EQ(QDir(EnterpriseFileManager().GetFileFolder()).entryList(QDir::Files).size(), 1);
}
