// Team sync of the open project against the real stand-in: the first upload, later syncs
// that bring another member's pages and send one's own, conflicts settled by the typed
// word with a backup of the side given up, and failures anywhere on the way that leave
// the project file as it was, give backups back and let the next sync recover. The other
// member is a session of its own on the stand-in, driven over HTTP.
#include "support/AccountFixture.h"
#include "support/RawZip.h"
#include "support/StallProbe.h"
#include "support/ZipEntries.h"

#include "Libs/KvComs/FormMemStrInput.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "cloud/teamsync/FormEnterpriseSyncDlg.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "cloud/teamsync/UEnterpriseSync.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "PersonalCloudRoutes.h"
#include "TeamSyncRoutes.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <httplib.h>
#include <pugixml.hpp>
#include <sstream>

namespace {

using Json = nlohmann::json;

QByteArray ReadAll(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Clicks the sync dialog's button once it shows, after the optional steps; a message box
// that shows instead (a failed check) is confirmed.
void AnswerSyncDialog(std::function<void(TFrm_EnterpriseSyncDlg*)> ABefore = {})
{
    testsupport::OnModal([ABefore](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_EnterpriseSyncDlg*>(ADialog);
        if (!dialog) {
            auto* box = qobject_cast<TFrmDialogBase*>(ADialog);
            ASSERT_NE(box, nullptr) << ADialog->metaObject()->className();
            box->SetModalResult(mrOk);
            return;
        }
        if (ABefore)
            ABefore(dialog);
        QTest::mouseClick(dialog->Btn_Sync, Qt::LeftButton);
    });
}

// Types the word into the confirmation box once it shows and presses its OK.
void AnswerConfirmation(const QString& AWord)
{
    testsupport::OnModal([AWord](QDialog* ADialog) {
        auto* box = qobject_cast<TFrm_Input*>(ADialog);
        ASSERT_NE(box, nullptr) << ADialog->metaObject()->className();
        QTest::keyClicks(box->Edit(), AWord);
        if (box->ButtonOK()->isEnabled())
            QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
        else
            box->SetModalResult(mrCancel);
    });
}

} // namespace

class TeamSyncTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        FOldTeam = IsTeamProject();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        TBackupManager::RegisterFactory();
        ASSERT_TRUE(RegisterTeamOwner(QStringLiteral("ann@example.com"), QStringLiteral("ann-pw-1"), QStringLiteral("Acme")));
        Bob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
        Accounts()->Store().Transaction([&] {
            Accounts()->Store().Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE email = 'ann@example.com'),"
                                     " team_role = 'member' WHERE id = ?", { Bob });
        });
        BobToken = Accounts()->NewSession(Bob);
        SetTeamProject(true);
        FManager = std::make_unique<TProjectManager>();
        TWireProjectParams params;
        params.FProjectTitle = QStringLiteral("Team_Shop");
        ASSERT_TRUE(FManager->CreateNew(nullptr, nullptr, params));
        // The window listens to the project: it lets a save under a new name go ahead.
        FManager->Events()->RegisterEvents(&FWindow);
        TWireDocument* document = FManager->GetDocument();
        Page1 = document->AddPage(document->MainModule(), QStringLiteral("Page 1"))->ID();
        Page2 = document->AddPage(document->MainModule(), QStringLiteral("Page 2"))->ID();
        Master = document->AddMaster(QStringLiteral("M"))->ID();
        Sync = TTeamProjectSync::Of(FManager.get());
    }
    void TearDown() override
    {
        FManager.reset();
        SetTeamProject(FOldTeam);
        AccountTest::TearDown();
    }

    // Runs one sync and waits for its end: true when it succeeded.
    bool RunSync(int ATimeoutMs = 20000)
    {
        QSignalSpy finished(Sync, &TTeamProjectSync::SyncFinished);
        Sync->EnterpriseSync();
        EXPECT_TRUE(testsupport::waitUntil([&] { return finished.count() > 0; }, ATimeoutMs));
        QCoreApplication::processEvents();
        EXPECT_EQ(finished.count(), 1) << "a sync ends exactly once";
        return finished.count() > 0 && finished.first().at(0).toBool();
    }
    // The first upload, answered in its dialog.
    void Upload()
    {
        AnswerSyncDialog();
        ASSERT_TRUE(RunSync()) << Sync->LastMessage().toStdString();
        ASSERT_FALSE(SyncID().isEmpty());
        // The pages are locked for the uploader right after; that request ends first.
        ASSERT_TRUE(testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000));
        QCoreApplication::processEvents();
        ASSERT_EQ(Post("/coprojectsync/addcontributor", GetHttpToken().toStdString(),
                       { { "id", SyncID().toStdString() }, { "email", "bob@example.com" } })["code"], 0);
        // Ann hands the pages over, so that Bob may take them.
        ASSERT_EQ(Post("/coprojectlock/freeall", GetHttpToken().toStdString(), { { "id", SyncID().toStdString() } })["code"], 0);
    }
    QString SyncID() const { return TProjectHelper::SyncID(FManager.get()); }
    TWireAbstractNode* Node(const QString& AID) const { return FManager->GetDocument()->FindNodeByID(AID); }
    bool BackupsOn() const { return dynamic_cast<TBackupManager*>(FManager->BackupManager())->GetBackupEnable(); }

    Json Post(const std::string& path, const std::string& token, const httplib::Params& form)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Post("/v6" + path + "?Token=" + token, form);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    Json Get(const std::string& path, const std::string& token, const std::string& query)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get("/v6" + path + "?Token=" + token + "&" + query);
        return res ? Json::parse(res->body, nullptr, false) : Json();
    }
    QByteArray Fetch(const std::string& url)
    {
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get(url.substr(FServer->baseUrl().toStdString().size()));
        return res ? QByteArray::fromStdString(res->body) : QByteArray();
    }
    std::int64_t Version()
    {
        return Get("/coprojectsync/hasnewerversion", BobToken, "id=" + SyncID().toStdString() + "&version=0")["payload"].value("version", -1);
    }
    testsupport::TZipEntries ServiceArchive()
    {
        const Json url = Get("/coprojectsync/download", BobToken, "ID=" + SyncID().toStdString());
        return testsupport::UnzipAll(Fetch(url.value("payload", std::string())));
    }
    // Bob changes pages (or masters) on the service: each entry gets a comment naming him.
    void BobChanges(const QStringList& APages, const QStringList& AMasters)
    {
        testsupport::TZipEntries archive = ServiceArchive();
        pugi::xml_document index;
        ASSERT_TRUE(index.load_string(archive.at("Main.wfk").c_str()));
        testsupport::TZipEntries patch;
        Json pages = Json::array(), masters = Json::array();
        auto mark = [&](const QString& AID, const std::string& AEntry, Json& AList) {
            pugi::xml_node e = index.find_node([&](pugi::xml_node n) { return QString::fromUtf8(n.attribute("ID").value()) == AID; });
            ASSERT_TRUE(e) << AID.toStdString();
            e.attribute("ismodified") = "True";
            patch[AEntry] = archive.at(AEntry) + "\n<!--Bob-->";
            AList.push_back(AID.toStdString());
        };
        for (const QString& id : APages)
            mark(id, "WFX/" + id.toStdString() + ".wfx", pages);
        for (const QString& id : AMasters)
            mark(id, "Master/" + id.toStdString() + ".wfx", masters);
        std::ostringstream out;
        index.save(out);
        patch["Main.wfk"] = out.str();
        const Json none = { { "add", Json::array() }, { "update", Json::array() }, { "remove", Json::array() } };
        Json diff;
        diff["page"] = { { "local", none }, { "remote", { { "add", Json::array() }, { "update", pages }, { "remove", Json::array() } } } };
        diff["master"] = { { "local", none }, { "remote", { { "add", Json::array() }, { "update", masters }, { "remove", Json::array() } } } };
        httplib::Client client("127.0.0.1", FServer->port());
        httplib::MultipartFormDataItems items = {
            { "id", SyncID().toStdString(), "", "" },       { "message", "Bob's", "", "" },
            { "baseVersion", std::to_string(Version()), "", "" }, { "choose", "mine", "", "" },
            { "diff", diff.dump(), "diff.json", "" },        { "file", testsupport::ZipOf(patch).toStdString(), "p.zip", "" } };
        auto res = client.Post("/v6/coprojectsync/merge?Token=" + BobToken, items);
        ASSERT_TRUE(res);
        ASSERT_EQ(Json::parse(res->body)["code"], 0) << res->body;
    }
    std::string LocalEntry(const QString& AEntry) { return testsupport::UnzipAll(ReadAll(FManager->FileName())).at(AEntry.toStdString()); }

    bool FOldTeam = false;
    IProjectEvents FWindow;
    std::unique_ptr<TProjectManager> FManager;
    TTeamProjectSync* Sync = nullptr;
    QString Page1, Page2, Master;
    std::int64_t Bob = 0;
    std::string BobToken;
};

TEST_F(TeamSyncTest, TheFirstUploadAndALaterSyncBringBothMembersPages)
{
    EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNeedSync);
    Upload();
    // Kept in the store of local team projects under its sync ID; every page is Ann's.
    const QString file = FManager->FileName();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(EnterpriseFileManager().GetFileFolder()).absoluteFilePath());
    EXPECT_EQ(EnterpriseFileManager().GetFilePathBySyncID(SyncID()), file);
    EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(file), QStringLiteral("Team_Shop"));
    EXPECT_EQ(Version(), 1);
    EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNone);
    EXPECT_TRUE(BackupsOn());

    // Bob changes page 2 on the service, Ann page 1 here.
    BobChanges({ Page2 }, {});
    Node(Page1)->SetTitle(QStringLiteral("Page 1 by Ann"));
    FServer->clearRecorded();
    AnswerSyncDialog([](TFrm_EnterpriseSyncDlg* ADialog) {
        // Changes on both sides but no conflict: the comment only.
        EXPECT_FALSE(ADialog->Lay_Conflict->isVisible());
        QTest::keyClicks(ADialog->Memo_Comments, QStringLiteral("  page one  "));
    });
    ASSERT_TRUE(RunSync()) << Sync->LastMessage().toStdString();
    EXPECT_EQ(Version(), 3);
    EXPECT_NE(LocalEntry(QStringLiteral("WFX/") + Page2 + QStringLiteral(".wfx")).find("<!--Bob-->"), std::string::npos);
    EXPECT_EQ(Node(Page1)->Title(), QStringLiteral("Page 1 by Ann"));
    EXPECT_EQ(Node(Page1)->SyncVersion(), 3);
    EXPECT_FALSE(Node(Page1)->IsDataModified());
    const testsupport::TZipEntries service = ServiceArchive();
    EXPECT_NE(service.at("Main.wfk").find("Page 1 by Ann"), std::string::npos);
    EXPECT_NE(service.at("WFX/" + Page2.toStdString() + ".wfx").find("<!--Bob-->"), std::string::npos);
    EXPECT_EQ(Get("/coprojectsync/revisions", BobToken, "ID=" + SyncID().toStdString())["payload"][0]["Message"], "page one");
    // The merge sent Ann's page only, never Bob's back.
    for (const StandInRequest& r : FServer->recorded())
        if (r.path == "/coprojectsync/merge")
            for (const StandInFile& f : r.files)
                if (f.field == "file") {
                    const testsupport::TZipEntries sent = testsupport::UnzipAll(QByteArray::fromStdString(f.content));
                    EXPECT_TRUE(sent.count("WFX/" + Page1.toStdString() + ".wfx"));
                    EXPECT_FALSE(sent.count("WFX/" + Page2.toStdString() + ".wfx"));
                }
    EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNone);
    EXPECT_TRUE(BackupsOn());
    EXPECT_TRUE(Sync->LastMessage().contains(QFileInfo(Sync->LastBackup()).fileName())) << Sync->LastMessage().toStdString();
}

TEST_F(TeamSyncTest, AConflictIsSettledByTheTypedWordAndABackupKeepsTheOtherSide)
{
    Upload();
    BobChanges({}, { Master });
    Node(Master)->SetTitle(QStringLiteral("M by Ann"));
    ASSERT_TRUE(FManager->Save());
    const QByteArray mine = ReadAll(FManager->FileName());

    // "mine" typed while "Use theirs" is chosen does not confirm: the dialog stays; then
    // the right word does.
    int asked = 0;
    testsupport::OnModal([&asked](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_EnterpriseSyncDlg*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->Lay_Conflict->isVisible());
        ASSERT_EQ(dialog->Lst_Conflict->count(), 1);
        EXPECT_EQ(dialog->Lst_Conflict->item(0)->text(), QStringLiteral("M by Ann: changed by Bob and by you"));
        QTest::mouseClick(dialog->Radio_Theris, Qt::LeftButton);
        AnswerConfirmation(QStringLiteral("mine"));
        QTest::mouseClick(dialog->Btn_Sync, Qt::LeftButton);
        ++asked;
        EXPECT_TRUE(dialog->isVisible());
        AnswerConfirmation(QStringLiteral("THEIRS"));
        QTest::mouseClick(dialog->Btn_Sync, Qt::LeftButton);
    });
    ASSERT_TRUE(RunSync()) << Sync->LastMessage().toStdString();
    EXPECT_EQ(asked, 1);
    // Bob's master won; Ann's is in the backup written before the merge.
    EXPECT_NE(LocalEntry(QStringLiteral("Master/") + Master + QStringLiteral(".wfx")).find("<!--Bob-->"), std::string::npos);
    EXPECT_EQ(Node(Master)->Title(), QStringLiteral("M"));
    ASSERT_FALSE(Sync->LastBackup().isEmpty());
    EXPECT_TRUE(Sync->LastMessage().contains(QFileInfo(Sync->LastBackup()).fileName()));
    bool keptAnns = false;
    for (const QFileInfo& backup : QDir(QFileInfo(Sync->LastBackup()).absolutePath()).entryInfoList(QDir::Files))
        if (ReadAll(backup.absoluteFilePath()).size() > 0 && testsupport::UnzipAll(ReadAll(backup.absoluteFilePath())).count("Main.wfk")
            && testsupport::UnzipAll(ReadAll(backup.absoluteFilePath())).at("Main.wfk").find("M by Ann") != std::string::npos)
            keptAnns = true;
    EXPECT_TRUE(keptAnns) << "a backup holds Ann's master";
    EXPECT_NE(ReadAll(FManager->FileName()), mine);
    EXPECT_TRUE(BackupsOn());
}

TEST_F(TeamSyncTest, AMergeWithNothingToSendSendsAnEmptyArchiveWithoutAsking)
{
    Upload();
    BobChanges({ Page2 }, {});
    FServer->clearRecorded();
    // Only the service changed: no dialog, the choice "mine", an empty comment.
    ASSERT_TRUE(RunSync()) << Sync->LastMessage().toStdString();
    bool merged = false;
    for (const StandInRequest& r : FServer->recorded())
        if (r.path == "/coprojectsync/merge") {
            merged = true;
            EXPECT_EQ(r.fieldValue("choose"), "mine");
            EXPECT_EQ(r.fieldValue("message"), "");
            const StandInFile* patch = nullptr;
            for (const StandInFile& f : r.files)
                if (f.field == "file")
                    patch = &f;
            ASSERT_NE(patch, nullptr) << "the merge names a file that exists";
            EXPECT_EQ(QByteArray::fromStdString(patch->content), EmptyZipArchive());
        }
    EXPECT_TRUE(merged);
    EXPECT_EQ(Version(), 2);
    EXPECT_NE(LocalEntry(QStringLiteral("WFX/") + Page2 + QStringLiteral(".wfx")).find("<!--Bob-->"), std::string::npos);
}

// A fault on one step; the project file stays as it was, backups come back on, the project
// needs a sync, and the next sync recovers.
TEST_F(TeamSyncTest, AFailureAnywhereLeavesTheProjectAsItWasAndTheNextSyncRecovers)
{
    Upload();
    struct Case {
        const char* what;
        std::string path;
        StandInFault::Kind kind;
        int status;
    } cases[] = {
        { "the check dropped", "/coprojectsync/check", StandInFault::Drop, 0 },
        { "the check garbled", "/coprojectsync/check", StandInFault::Garble, 0 },
        { "the pull refused", "/coprojectsync/pull", StandInFault::Status, 500 },
        { "the service stops mid-merge", "/coprojectsync/merge", StandInFault::Drop, 0 },
        { "a truncated download", "/files/team", StandInFault::Truncate, 0 },
        { "a garbled download", "/files/team", StandInFault::Garble, 0 },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BobChanges({ Page2 }, {});
        Node(Page1)->SetTitle(QStringLiteral("Ann %1").arg(++round));
        ASSERT_TRUE(FManager->Save());
        const QByteArray before = ReadAll(FManager->FileName());
        const std::int64_t version = Version();
        StandInFault fault = MakeFault(c.kind, 0, c.status);
        fault.path = c.path;
        fault.times = -1;
        FServer->injectFault(fault);
        AnswerSyncDialog();
        EXPECT_FALSE(RunSync());
        FServer->clearFaults();
        testsupport::StopModalWatches();
        EXPECT_FALSE(Sync->LastMessage().isEmpty());
        EXPECT_EQ(ReadAll(FManager->FileName()), before);
        EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNeedSync);
        EXPECT_FALSE(Sync->IsSyncing());
        EXPECT_TRUE(BackupsOn());
        EXPECT_EQ(Sync->WaitWindow(), nullptr);
        // The merge may have landed on the service before the reply was lost; either way
        // the next sync brings the file in step.
        EXPECT_GE(Version(), version);
        // A merge whose reply was lost may have landed: Ann's own change then meets
        // itself, and she keeps hers.
        AnswerSyncDialog([](TFrm_EnterpriseSyncDlg* ADialog) {
            if (ADialog->HasConflicts())
                AnswerConfirmation(QStringLiteral("mine"));
        });
        ASSERT_TRUE(RunSync()) << Sync->LastMessage().toStdString();
        testsupport::StopModalWatches();
        EXPECT_EQ(Node(Page1)->Title(), QStringLiteral("Ann %1").arg(round));
        EXPECT_NE(LocalEntry(QStringLiteral("WFX/") + Page2 + QStringLiteral(".wfx")).find("<!--Bob-->"), std::string::npos);
        EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNone);
    }
}

// A merge whose result passes the check but then does not reload is a failed sync: the
// file goes back to what it was before the merge, the open project is the user's own,
// and the next sync brings the other member's pages after all. No archive is known that
// passes the check and fails to reload, so the reload is made to fail.
TEST_F(TeamSyncTest, AMergeThatDoesNotReloadRestoresTheFileAndFails)
{
    Upload();
    BobChanges({ Page2 }, {});
    Node(Page1)->SetTitle(QStringLiteral("Ann's page"));
    ASSERT_TRUE(FManager->Save());
    const QByteArray before = ReadAll(FManager->FileName());
    int reopens = 0;
    QByteArray reopened;
    TProjectManager::SetReopenHook([&](const QString& AFileName) {
        if (++reopens == 1) {
            reopened = ReadAll(AFileName);
            throw ETavrenError(QStringLiteral("The merged project does not reload."));
        }
    });
    const auto unhook = qScopeGuard([] { TProjectManager::SetReopenHook({}); });
    AnswerSyncDialog();
    EXPECT_FALSE(RunSync());
    testsupport::StopModalWatches();
    TProjectManager::SetReopenHook({});
    EXPECT_EQ(reopens, 2) << "the failed reload, then the reload of the file put back";
    EXPECT_NE(reopened, before) << "the merge had written its result";
    EXPECT_NE(testsupport::UnzipAll(reopened).at("WFX/" + Page2.toStdString() + ".wfx").find("<!--Bob-->"), std::string::npos);
    EXPECT_EQ(Sync->LastMessage(), MessageTexts[msgEnterpriseProjectMergeFailedHint]);
    EXPECT_EQ(ReadAll(FManager->FileName()), before) << "the file as it was before the merge";
    ASSERT_NE(Node(Page1), nullptr);
    EXPECT_EQ(Node(Page1)->Title(), QStringLiteral("Ann's page"));
    EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNeedSync);
    EXPECT_FALSE(Sync->IsSyncing());
    EXPECT_TRUE(BackupsOn());

    AnswerSyncDialog([](TFrm_EnterpriseSyncDlg* ADialog) {
        if (ADialog->HasConflicts())
            AnswerConfirmation(QStringLiteral("mine"));
    });
    ASSERT_TRUE(RunSync()) << Sync->LastMessage().toStdString();
    testsupport::StopModalWatches();
    EXPECT_EQ(Node(Page1)->Title(), QStringLiteral("Ann's page"));
    EXPECT_NE(LocalEntry(QStringLiteral("WFX/") + Page2 + QStringLiteral(".wfx")).find("<!--Bob-->"), std::string::npos);
}

// A pulled team archive with tens of thousands of extra entries is read, merged and
// checked aside: the window runs its events all along (the longest stall of the main
// thread, measured by a timer of the test's own, stays short), the wait window shows the
// progress, and the merged pages arrive.
TEST_F(TeamSyncTest, APulledArchiveOfManyEntriesIsMergedWhileTheWindowRuns)
{
    Upload();
    BobChanges({ Page2 }, {});
    constexpr int KExtra = 30000;
    QList<testsupport::TRawEntry> extra;
    for (int i = 0; i < KExtra; ++i)
        extra << testsupport::StoredEntry("Config/extra/" + QByteArray::number(i) + ".bin", "x");
    // Every team archive the stand-in hands out brings the extra entries along.
    FServer->addRoute("GET", "/files/team", { [extra](const StandInRequest& r, StandInServer& sv) {
        QByteArray kept = personalcloud::ReadKeptFile(sv, r.queryValue("name"), teamsync::KFolder);
        // An index alone goes as it is.
        if (kept.startsWith("PK")) {
            QList<testsupport::TRawEntry> entries = extra;
            for (const auto& [name, data] : testsupport::UnzipAll(kept))
                entries << testsupport::StoredEntry(QByteArray::fromStdString(name), QByteArray::fromStdString(data));
            kept = testsupport::RawZip(entries);
        }
        StandInReply reply;
        reply.contentType = "application/octet-stream";
        reply.body = kept.toStdString();
        return reply;
    } });
    QStringList progress;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (TFullScreenAlertWindow* alert = Sync->WaitWindow())
            if (const QString shown = alert->PromptDetail()->text(); !shown.isEmpty() && !progress.contains(shown))
                progress << shown;
    });
    watch.start(1);
    testsupport::StallProbe probe;
    ASSERT_TRUE(RunSync(300000)) << Sync->LastMessage().toStdString();
    EXPECT_LT(probe.LongestMs(), testsupport::KMaxWindowStallMs) << "the window kept running its events";
    watch.stop();
    EXPECT_FALSE(progress.isEmpty()) << "the wait window shows how far the merge is";
    for (const QString& shown : progress)
        EXPECT_TRUE(shown.endsWith(QLatin1Char('%'))) << shown.toStdString();
    EXPECT_NE(LocalEntry(QStringLiteral("WFX/") + Page2 + QStringLiteral(".wfx")).find("<!--Bob-->"), std::string::npos);
    EXPECT_EQ(Sync->SyncState(), TEnterpriseProjectSyncState::psNone);
}

TEST_F(TeamSyncTest, CancellingAndTheBackgroundCheckGiveBackupsBack)
{
    Upload();
    Node(Page1)->SetTitle(QStringLiteral("changed"));
    testsupport::OnModal([](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_EnterpriseSyncDlg*>(ADialog);
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->Btn_Cancel, Qt::LeftButton);
    });
    EXPECT_FALSE(RunSync());
    EXPECT_TRUE(BackupsOn());
    EXPECT_EQ(Version(), 1);

    QSignalSpy state(Sync, &TTeamProjectSync::SyncStateChanged);
    Sync->EnterpriseCheckProjectSyncState();
    ASSERT_TRUE(testsupport::waitUntil([&] { return state.count() > 0; }, 10000));
    EXPECT_EQ(state.last().at(0).value<TEnterpriseProjectSyncState>(), TEnterpriseProjectSyncState::psNeedSync);
    EXPECT_TRUE(BackupsOn());
}

TEST_F(TeamSyncTest, AFailedLockRefreshKeepsThePreviousLocks)
{
    Upload();
    TEnterprisePageLockInfo bob;
    bob.PageID = Page2;
    bob.UserID = int(Bob);
    bob.UserName = QStringLiteral("Bob");
    Node(Page2)->SetLockEidtorInfo(bob);
    FServer->clearRecorded();
    StandInFault fault = MakeFault(StandInFault::Garble);
    fault.path = "/coprojectlock/getlocks";
    FServer->injectFault(fault);
    TProjectHelper::EnterpriseGetPagesLockInfo(FManager.get());
    ASSERT_TRUE(FServer->waitForRequests(1, 10000));
    // Once the request has been answered and handled, nothing may have changed.
    ASSERT_TRUE(testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Node(Page2)->LockEidtorInfo().UserID, int(Bob));
    EXPECT_EQ(Node(Page2)->LockEidtorInfo().UserName, QStringLiteral("Bob"));
}

// Replies a real service could send that lack what the client must have.
TEST(TeamSyncReplies, ACheckReplyWithMissingOrMalformedFieldsIsRefused)
{
    const char* good = R"({"base_version":3,"ShareURL":"","page":{"local":{"add":["a"],"update":[],"remove":[]},
        "remote":{"add":[],"update":["b"],"remove":[]},"conflict":{"mine":{"local":{},"remote":{"update":["c"]}},
        "theirs":{"local":{"update":["c"]},"remote":{}},"messages":["c: changed by Bob and by you"]}},
        "master":{"local":{},"remote":{}}})";
    TSyncCheckInfo info;
    ASSERT_TRUE(TWireEnterpriseSync::ReadCheckInfo(TWireJson::parse(good), info));
    EXPECT_EQ(info.BaseVersion, 3);
    EXPECT_EQ(info.PageLocalInfo.AddPages, QStringList { QStringLiteral("a") });
    EXPECT_EQ(info.PageRemoteInfo.UpdatePages, QStringList { QStringLiteral("b") });
    EXPECT_TRUE(info.PageHasConflict());
    EXPECT_EQ(info.PageConflictInfo.TheirsSyncInfo.LocalInfo.UpdatePages, QStringList { QStringLiteral("c") });
    const char* bad[] = {
        R"({"ShareURL":"","page":{},"master":{}})",
        R"({"base_version":"3","page":{},"master":{}})",
        R"({"base_version":3,"master":{}})",
        R"({"base_version":3,"page":{"local":{"add":"a"}},"master":{}})",
        R"({"base_version":3,"page":{"local":{"add":[1]}},"master":{}})",
        R"({"base_version":3,"page":{},"master":{"conflict":{"messages":"x"}}})",
        R"([1])",
    };
    for (const char* reply : bad)
        EXPECT_FALSE(TWireEnterpriseSync::ReadCheckInfo(TWireJson::parse(reply), info)) << reply;

    // The lists a merge sends: the plain list first, then the chosen side without repeats.
    TSyncCheckInfo c;
    c.PageLocalInfo.UpdatePages = { QStringLiteral("x"), QStringLiteral("c") };
    c.PageRemoteInfo.UpdatePages = { QStringLiteral("y") };
    c.PageConflictInfo.ServerMessage = { QStringLiteral("c") };
    c.PageConflictInfo.TheirsSyncInfo.LocalInfo.UpdatePages = { QStringLiteral("c"), QStringLiteral("d") };
    c.PageConflictInfo.MinSyncInfo.RemoteInfo.UpdatePages = { QStringLiteral("c") };
    const auto theirs = TTeamProjectSync::MergeLists(c, false);
    EXPECT_EQ(theirs.PageLocal.UpdatePages, (QStringList { QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("d") }));
    EXPECT_EQ(theirs.PageRemote.UpdatePages, QStringList { QStringLiteral("y") });
    const auto mine = TTeamProjectSync::MergeLists(c, true);
    EXPECT_EQ(mine.PageRemote.UpdatePages, (QStringList { QStringLiteral("y"), QStringLiteral("c") }));
    EXPECT_EQ(TTeamProjectSync::DiffJson(mine),
              QByteArray(R"({"page":{"local":{"add":[],"update":["x","c"],"remove":[]},"remote":{"add":[],"update":["y","c"],"remove":[]}},)"
                         R"("master":{"local":{"add":[],"update":[],"remove":[]},"remote":{"add":[],"update":[],"remove":[]}}})"));
}

// A stand-in whose push answers code 0 without the new project's index.
class TeamPushReplyTest : public AccountTest {};

TEST_F(TeamPushReplyTest, APushReplyWithoutAnIndexFailsWithAMessage)
{
    StandInServer fake;
    fake.addRoute("POST", "/coprojectsync/push", { [](const StandInRequest&, StandInServer&) {
        return StandInServer::envelope({ { "projectID", "0123456789abcdef01234567" } });
    }, false, false, KTransferBodyLimit });
    ASSERT_GT(fake.start(0), 0);
    SetServiceAddress(TServiceAddress::saIntlApiHost, fake.baseUrl());
    TURLHelper::RefreshURLs(mslEnglish);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.wft"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(testsupport::ZipOf({ { "Main.wfk", "<project/>" } }));
    out.close();
    QObject owner;
    int answers = 0;
    TEnterpriseCallBackInfo result;
    TWireEnterpriseSync::Push(&owner, QString(), file,
                              [&](const QString&, const std::optional<QByteArray>& AIndex, const TEnterpriseCallBackInfo& AResult) {
                                  ++answers;
                                  result = AResult;
                                  EXPECT_FALSE(AIndex.has_value());
                              });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answers > 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.ServerMessage, MessageTexts[msgEnterpriseProjectUploadFailedHint]);
    fake.stop();
    Point();
}
