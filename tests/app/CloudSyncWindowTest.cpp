// Personal cloud sync through the window against the real stand-in on loopback. Editor A
// is the window of this process; editor B is a second process (this executable started
// again in the second editor's role) with its own home and data folders and its own
// window, signed in as the same user. Both are driven as a user does: the sync command
// from its shortcut, the progress dialog's buttons, the cloud project list from the start
// page. Neither side loses a change: edits on different pages both arrive, and a download
// over local changes keeps them in a named backup. The window's other cloud roads follow:
// the sync before a close, the cloud menus and the sync badge, a revision opened from the
// history. Team members work the same way on a team project: each edits the page whose
// lock it holds, and both end with both pages after their syncs.
#include "CloudEditorDriver.h"
#include "SecondEditorProcess.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UWireGroup.h"
#include "app/FrameStartup.h"
#include "app/FormNewProject.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/personal/UCloudStateManager.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/personal/FormCloudProgress.h"
#include "libraries/userlibs/UUserLibSync.h"
#include "editor/canvas/USyncButton.h"

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QListWidget>
#include <QToolButton>
#include <QSaveFile>
#include <QImage>
#include <httplib.h>
#include <set>
#include <nlohmann/json.hpp>

using namespace clouddriver;
using namespace secondeditor;

namespace {

// Every file under this editor's backup folder, to see whether a sync wrote one.
QStringList BackupFiles()
{
    QStringList files;
    QDirIterator it(GetBackupFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Rewrites one entry of a project file, as an editor saving that page would.
void ChangeEntry(const QString& AFile, const QString& AName, const QByteArray& AData)
{
    TZipArchive zip(ReadFile(AFile), true);
    zip.Write(AName, AData);
    ASSERT_TRUE(SaveFileAtomically(AFile, zip.Commit()));
}

// The variable that starts this executable as the second editor; it names the folder the
// two processes talk through.
const char* const KSecondEditorVariable = "WIREFOLD_CLOUD_SECOND_EDITOR";
const char* const KSecondEditorHostVariable = "WIREFOLD_CLOUD_SECOND_EDITOR_HOST";

// The second editor's side: signs in, opens its window, and carries out the commands its
// parent writes, answering each.
class CloudSecondEditor : public ::testing::Test {
public:
    void TestBody() override
    {
        const QString folder = PrepareSecondEditorSide(KSecondEditorVariable, KSecondEditorHostVariable);
        // The download's save dialog: the file of this editor.
        SelectCloudDownloadFileHook() = [folder](const QString&) { return folder + QStringLiteral("/Shop.wf"); };
        std::unique_ptr<TFrm_Main> window;
        for (int n = 1;; ++n) {
            const QString command = folder + QStringLiteral("/cmd-") + QString::number(n);
            ASSERT_TRUE(testsupport::waitUntil([&] { return QFileInfo::exists(command); }, 600000));
            const QStringList words = QString::fromUtf8(ReadFile(command)).split(QLatin1Char(' '));
            QJsonObject reply;
            if (words[0] == QLatin1String("signin") && words.size() == 3) {
                reply[QStringLiteral("ok")] = SignInThroughManager(words[1], words[2]).ok;
                window = std::make_unique<TFrm_Main>();
                window->Initialize();
                window->resize(1280, 800);
                window->show();
                EXPECT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
            } else if (words[0] == QLatin1String("open")) {
                OpenFromCloudList(window.get());
                reply[QStringLiteral("file")] =
                    window->Parts().ProjectManager ? window->Parts().ProjectManager->FileName() : QString();
            } else if (words[0] == QLatin1String("edit") && words.size() == 3) {
                reply[QStringLiteral("ok")] = !EditPage(window.get(), words[1], words[2]).isEmpty();
            } else if (words[0] == QLatin1String("sync") && words.size() == 2) {
                reply = Sync(window.get(), words[1].toLatin1().constData())->ToJson();
            } else if (words[0] == QLatin1String("teamopen") && words.size() == 2) {
                reply[QStringLiteral("ok")] = OpenTeamProject(window.get(), words[1]);
                reply[QStringLiteral("file")] =
                    window->Parts().ProjectManager ? window->Parts().ProjectManager->FileName() : QString();
            } else if (words[0] == QLatin1String("lock") && words.size() == 2) {
                reply[QStringLiteral("ok")] = TakePageLock(window.get(), words[1]);
            } else if (words[0] == QLatin1String("rename") && words.size() == 3) {
                reply[QStringLiteral("ok")] = RenameMaster(window.get(), words[1], words[2]);
            } else if (words[0] == QLatin1String("teamsync")) {
                reply = TeamSync(window.get(), words.value(1)).ToJson();
            } else if (words[0] == QLatin1String("insync")) {
                reply[QStringLiteral("text")] = SyncInStep(window.get());
            } else if (words[0] == QLatin1String("openfile")) {
                window->OpenProjectFromFile(folder + QStringLiteral("/Shop.wf"), true);
                reply[QStringLiteral("ok")] = window->Parts().PageWorker != nullptr;
            } else if (words[0] == QLatin1String("libsync")) {
                reply = SyncLibraries(window.get());
            } else if (words[0] == QLatin1String("libuse") && words.size() == 3) {
                reply[QStringLiteral("type")] = UseLibraryComponent(window.get(), words[1], words[2]);
            } else if (words[0] == QLatin1String("librename") && words.size() == 4) {
                reply[QStringLiteral("ok")] = RenameLibraryComponent(window.get(), words[1], words[2], words[3]);
            } else if (words[0] == QLatin1String("librow") && words.size() == 2) {
                reply = LibraryRowState(window.get(), words[1]);
            } else if (words[0] != QLatin1String("quit")) {
                ADD_FAILURE() << "unknown command " << words.join(QLatin1Char(' ')).toStdString();
            }
            const bool quit = words[0] == QLatin1String("quit");
            if (quit)
                window.reset();
            ASSERT_TRUE(WriteAtomically(folder + QStringLiteral("/reply-") + QString::number(n),
                                        QJsonDocument(reply).toJson()));
            if (quit)
                return;
        }
    }

private:
    // The start page's "Open", then "cloud projects...": the first row downloaded with
    // Return and opened with Yes.
    static void OpenFromCloudList(TFrm_Main* AWindow)
    {
        auto* open = AWindow->Parts().StartPage->findChild<QPushButton*>(QStringLiteral("Btn_OpenPersonal"));
        ASSERT_TRUE(open);
        bool listed = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* list = qobject_cast<TFrm_CloudProjects*>(ADialog);
            ASSERT_TRUE(list);
            ASSERT_TRUE(testsupport::waitUntil([&] { return list->Rows().size() == 1; }, 20000));
            listed = true;
            QTest::mouseClick(list->List->viewport(), Qt::LeftButton, {},
                              list->List->visualItemRect(list->List->item(0)).center());
            AnswerBoxOver(TFrm_CloudProjects::staticMetaObject, nullptr, "BtnYes");
            QTest::keyClick(list->List, Qt::Key_Return);
        });
        ASSERT_TRUE(ChooseFromMenu([&] { QTest::mouseClick(open, Qt::LeftButton); }, QStringLiteral("Mu_Cloud")));
        ASSERT_TRUE(testsupport::waitUntil([&] { return listed && AWindow->Parts().PageWorker; }, 30000));
    }
};

// Registered only in the process started as the second editor.
const bool KSecondEditorRegistered = [] {
    if (qEnvironmentVariableIsEmpty(KSecondEditorVariable))
        return false;
    ::testing::RegisterTest("CloudSecondEditor", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new CloudSecondEditor; });
    return true;
}();

} // namespace

class CloudSyncWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        TProjectManager::TUserInterface ui;
        ui.ShowSaveError = [this](const QString& AText, const QString&, const QString&) { FSaveError = AText; };
        TProjectManager::SetUserInterface(ui);
        Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        ASSERT_FALSE(GetHttpToken().isEmpty());
        FFileA = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(testsupport::WriteFixtureProject(FFileA));
        FSaveHook = SelectCloudDownloadFileHook();
    }
    void TearDown() override
    {
        FEditorB.reset();
        FManagerB.reset();
        FProjectB.reset();
        FWindow.reset();
        SetMainFormDialogs({});
        SelectCloudDownloadFileHook() = FSaveHook;
        TProjectManager::SetUserInterface({});
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        AccountTest::TearDown();
    }

    TFrm_Main* StartEditorA()
    {
        EXPECT_TRUE(ShowActiveWindow(FWindow));
        FWindow->OpenProjectFromFile(FFileA, true);
        EXPECT_NE(FWindow->Parts().PageWorker, nullptr);
        // The check after opening: the project is not in the cloud yet, nothing shows.
        EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
        return FWindow.get();
    }

    std::shared_ptr<TDialogRun> SyncA(const char* ADecision) { return Sync(FWindow.get(), ADecision); }

    // Editor B as a second process: signed in as the same user, it opens the cloud copy
    // from its cloud project list.
    TSecondEditor* StartSecondEditor()
    {
        FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KSecondEditorVariable, KSecondEditorHostVariable,
                                                   "CloudSecondEditor.Run");
        EXPECT_TRUE(FEditorB->Command(QStringLiteral("signin sam@example.com sam-pw-1")).value(QStringLiteral("ok")).toBool());
        const QString opened = FEditorB->Command(QStringLiteral("open")).value(QStringLiteral("file")).toString();
        EXPECT_TRUE(IsSameFilePath(opened, FEditorB->File())) << opened.toStdString();
        return FEditorB.get();
    }
    TDialogRun SyncB(const char* ADecision)
    {
        return TDialogRun::FromJson(FEditorB->Command(QStringLiteral("sync ") + QString::fromLatin1(ADecision)));
    }
    void EditInB(const QString& APage, const QString& ALabel)
    {
        EXPECT_TRUE(FEditorB->Command(QStringLiteral("edit %1 %2").arg(APage, ALabel)).value(QStringLiteral("ok")).toBool());
    }

    // A copy of the project beside editor A's, with its own sync manager: downloads the
    // cloud copy into its own file.
    void StartCopyB()
    {
        FFileB = FFiles.file(QStringLiteral("B/Shop.wf"));
        QDir().mkpath(QFileInfo(FFileB).absolutePath());
        const QString cloudId = TCloudStateManager::I().GetCloudIDBy(FWindow->Parts().ProjectManager->GetID(),
                                                                     FWindow->Parts().ProjectManager->GetName());
        ASSERT_FALSE(cloudId.isEmpty());
        QString url;
        QByteArray data;
        bool done = false;
        TCloudRequest::RequestDownloadURL(&FOwner, cloudId, [&](const TWireJson& r) {
            TCloudRequest::DownloadFile(&FOwner, JsonMemberString(r, "URL"), [&](const QByteArray& d) { data = d; done = true; },
                                        [&](const QString&) { done = true; }, {});
        }, [&](const QString&) { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 20000));
        ASSERT_TRUE(TProjectManager::ValidateFileFormat(data));
        ASSERT_TRUE(SaveFileAtomically(FFileB, data));
    }
    void OpenCopyB()
    {
        FManagerB.reset();
        FProjectB = std::make_unique<TProjectManager>();
        FProjectB->Events()->RegisterEvents(&FListenerB);
        ASSERT_TRUE(FProjectB->OpenProject(nullptr, nullptr, FFileB, false));
        FManagerB = std::make_unique<TCloudProjectSyncManager>();
        FManagerB->SetProjectManager(FProjectB.get());
    }
    std::shared_ptr<TDialogRun> SyncCopyB(const char* ADecision)
    {
        auto run = AnswerProgress(ADecision);
        bool answered = false;
        FManagerB->CheckSyncInfo(TSyncTrigger::stCustom, [&] { answered = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answered; }, 30000));
        return run;
    }
    // A library component: a shape named so, its thumbnail in one colour.
    static TWireUserLibComAssetEntry ShapeEntry(const QString& AName, Qt::GlobalColor AColor)
    {
        TWireUserLibComAssetEntry e;
        e.Name = AName;
        e.Source = QStringLiteral(R"(<ComponentLib version="5.3" minAllowVersion="5.3" platform="WtWeb">)"
                                  R"(<control controlID="%1" controlTypeID="Shape" x="300" y="300" w="50" h="40" zOrder="0"/>)"
                                  R"(</ComponentLib>)").arg(AName);
        e.Thumb = QImage(100, 100, QImage::Format_ARGB32);
        e.Thumb.fill(AColor);
        return e;
    }
    // Sam's library "Kit" of shapes with the names given, made on disk before the window
    // starts (in a library folder of this test's own).
    void MakeKit(const QStringList& AComponents)
    {
        UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
        TWireUserLibGroup* group = UserLibManager().Group();
        ASSERT_TRUE(group);
        TWireUserLibAsset* kit = group->CreateLib(QStringLiteral("Kit"), QStringLiteral("Shared parts"));
        ASSERT_TRUE(kit);
        for (const QString& name : AComponents)
            ASSERT_TRUE(kit->Add(ShapeEntry(name, Qt::blue)));
    }
    static std::int64_t UserIDOf(TAccountService* AAccounts, const char* AEmail)
    {
        std::int64_t id = 0;
        AAccounts->Store().Transaction([&] {
            id = TStandInStore::Int((*AAccounts->Store().QueryOne("SELECT id FROM users WHERE email = ?", {std::string(AEmail)}))[0]);
        });
        return id;
    }
    std::int64_t UserID(const char* AEmail) { return UserIDOf(Accounts(), AEmail); }
    // The accounts the stand-in shares the library with.
    std::set<std::int64_t> SharedWith(const std::string& ACloudID)
    {
        std::set<std::int64_t> out;
        Accounts()->Store().Transaction([&] {
            for (const auto& row : Accounts()->Store().Query("SELECT user_id FROM lib_shares WHERE lib_id = ?", {ACloudID}))
                out.insert(TStandInStore::Int(row[0]));
        });
        return out;
    }
    // Another account's library of shapes with the names given, published from a group
    // folder of its own (and made public); the signed-in user is Sam again afterwards.
    // Answers its cloud identifier.
    QString PublishPublicLibrary(const QString& AName, const QStringList& AComponents)
    {
        const QString cloud = PublishLibraryOf("pat@example.com", AName, AComponents);
        EXPECT_TRUE(MakePublic(cloud, "https://example.com/parts"));
        return cloud;
    }
    bool MakePublic(const QString& ACloudID, const char* APreviewURL)
    {
        httplib::Client control("127.0.0.1", FServer->port());
        const auto res = control.Post("/__standin/lib/public",
                                      nlohmann::json{{"id", ACloudID.toStdString()}, {"previewURL", APreviewURL}}.dump(),
                                      "application/json");
        return res && res->status == 200;
    }
    QString PublishLibraryOf(const char* AEmail, const QString& AName, const QStringList& AComponents)
    {
        Accounts()->AddUser(AEmail, "pat-pw-1", "Pat");
        EXPECT_TRUE(SignIn(AEmail, "pat-pw-1").ok);
        QString cloud;
        {
            TWireUserLibGroup group(FFiles.file(QStringLiteral("pat_libs")));
            group.OwnerEmail = QString::fromLatin1(AEmail);
            group.Load();
            QImage thumb(100, 100, QImage::Format_ARGB32);
            thumb.fill(Qt::darkGreen);
            TWireUserLibAsset* lib = group.CreateLib(AName, QStringLiteral("Parts for everyone"), thumb);
            EXPECT_TRUE(lib);
            for (const QString& name : AComponents)
                EXPECT_TRUE(lib && lib->Add(ShapeEntry(name, Qt::green)));
            TWireUserLibSync sync;
            sync.SetUserLibGroup(&group);
            bool done = false;
            sync.PublishUserLib(lib ? lib->Info.ID : QString(), [&](const TUserLibSyncCallBackInfo& AInfo) {
                EXPECT_EQ(AInfo.Code, 0) << AInfo.ServerMessage.toStdString();
                done = true;
            });
            EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 30000));
            cloud = lib ? lib->Info.LibID : QString();
        }
        EXPECT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        return cloud;
    }
    // "Revision history" from the cloud menu: the revision in that row (0 the newest) is
    // downloaded with its button, into the file the download hook names, and opened (Yes).
    // True once the window shows that file.
    bool OpenRevisionFromHistory(int ARow, const QString& AFile)
    {
        SelectCloudDownloadFileHook() = [AFile](const QString&) { return AFile; };
        bool downloaded = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            auto* history = qobject_cast<TFrm_CloudProjectInfoDlg*>(ADialog);
            if (!history) {
                ADD_FAILURE() << ADialog->metaObject()->className();
                ADialog->reject();
                return;
            }
            if (!testsupport::waitUntil([&] { return history->Rows().size() > size_t(ARow) && !history->IsBusy(); }, 20000)) {
                ADD_FAILURE() << "the revisions are listed";
                history->SetModalResult(mrCancel);
                return;
            }
            TFrame_CloudProjectInfoRender* row = history->Rows()[ARow];
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
            EXPECT_TRUE(testsupport::waitUntil([&] { return row->Btn_Download->isVisible(); }, 5000));
            AnswerBoxOver(TFrm_CloudProjectInfoDlg::staticMetaObject, nullptr, "BtnYes");
            downloaded = true;
            QTest::mouseClick(row->Btn_Download, Qt::LeftButton);
        });
        if (!ComeBackTo(FWindow.get())
            || !ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), QStringLiteral("Act_CloudProjectVersion")))
            return false;
        return testsupport::waitUntil([&] { return downloaded && !CloudProjectManager()->IsShown(); }, 30000)
            && FWindow->Parts().ProjectManager && IsSameFilePath(FWindow->Parts().ProjectManager->FileName(), AFile);
    }
    // The MD5 of an entry in a revision of the cloud copy.
    std::string RevisionEntryMD5(std::int64_t ARev, const QString& AName)
    {
        std::string md5;
        Accounts()->Store().Transaction([&] {
            if (auto row = Accounts()->Store().QueryOne("SELECT md5 FROM cloud_entry_spans WHERE name = ? AND since <= ?"
                                                        " AND (until IS NULL OR until > ?)",
                                                        { AName.toStdString(), ARev, ARev }))
                md5 = TStandInStore::Text((*row)[0]);
        });
        return md5;
    }
    TSyncButton* Badge() const { return FWindow->findChild<TSyncButton*>(QStringLiteral("FSyncStateBtn")); }
    // The names of the actions a menu shows, separators as "-".
    static QStringList Entries(const QMenu* AMenu)
    {
        QStringList out;
        for (QAction* a : AMenu->actions())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        return out;
    }
    int Revisions()
    {
        int n = 0;
        Accounts()->Store().Transaction([&] { n = int(TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT COUNT(*) FROM cloud_revisions"))[0])); });
        return n;
    }

    testsupport::TempFolder FFiles;
    QString FFileA, FFileB;
    QString FSaveError;
    std::unique_ptr<TFrm_Main> FWindow;
    std::unique_ptr<TProjectManager> FProjectB;
    IProjectEvents FListenerB;
    std::unique_ptr<TCloudProjectSyncManager> FManagerB;
    std::unique_ptr<TSecondEditor> FEditorB;
    std::function<QString(const QString&)> FSaveHook;
    QObject FOwner;
};

// A uploads; B downloads; A changes page 1 and B page 2; both sync; both end with both.
TEST_F(CloudSyncWindowTest, ChangesOnDifferentPagesReachBothEditors)
{
    StartEditorA();
    auto first = SyncA("BtnUpload");
    ASSERT_TRUE(first->shown);
    EXPECT_TRUE(first->upload);
    EXPECT_FALSE(first->download);
    EXPECT_TRUE(first->finish) << first->error.toStdString();
    EXPECT_EQ(first->completion, MessageTexts[msgCloudUploadFinish]);
    EXPECT_EQ(Revisions(), 1);
    EXPECT_EQ(FWindow->PersonalCloud()->PersonalCloudManager()->ProjectState(), TCloudProjectState::cpsFinish);

    TSecondEditor* b = StartSecondEditor();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(Entry(b->File(), KHome), Entry(FFileA, KHome));
    ASSERT_FALSE(EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1")).isEmpty());
    const QByteArray homeA = Entry(FFileA, KHome);
    ASSERT_TRUE(homeA.contains("EditorA1"));
    EditInB(QStringLiteral("Cart"), QStringLiteral("EditorB1"));
    const QByteArray cartB = Entry(b->File(), KCart);
    ASSERT_TRUE(cartB.contains("EditorB1"));

    auto pushA = SyncA("BtnUpload");
    EXPECT_TRUE(pushA->finish) << pushA->error.toStdString();
    EXPECT_EQ(Revisions(), 2);

    // B has both sides changed since its copy: it is asked; downloading keeps B's own
    // page (the cloud did not change it) and its earlier state in a backup.
    const TDialogRun pullB = SyncB("BtnDownload");
    ASSERT_TRUE(pullB.shown);
    EXPECT_TRUE(pullB.conflict);
    EXPECT_TRUE(pullB.finish) << pullB.error.toStdString();
    EXPECT_TRUE(pullB.completion.contains(QStringLiteral("backup"))) << pullB.completion.toStdString();
    EXPECT_EQ(Entry(b->File(), KHome), homeA);
    EXPECT_EQ(Entry(b->File(), KCart), cartB);
    const TDialogRun pushB = SyncB("BtnUpload");
    EXPECT_TRUE(pushB.finish) << pushB.error.toStdString();
    EXPECT_EQ(Revisions(), 3);

    // A gets B's page without being asked about its own. A changed nothing since its
    // upload: nothing of its own is replaced, so no backup is written or spoken of.
    const QStringList backupsBefore = BackupFiles();
    auto pullA = SyncA("BtnDownload");
    ASSERT_TRUE(pullA->shown);
    EXPECT_FALSE(pullA->conflict);
    EXPECT_FALSE(pullA->upload);
    EXPECT_TRUE(pullA->finish) << pullA->error.toStdString();
    EXPECT_EQ(pullA->completion, MessageTexts[msgCloudDownloadFinish]);
    EXPECT_EQ(BackupFiles(), backupsBefore);
    EXPECT_EQ(Entry(FFileA, KHome), homeA);
    EXPECT_EQ(Entry(FFileA, KCart), cartB);
    EXPECT_NE(FWindow->Parts().PageWorker->CurrentPage(), nullptr);

    // Both in step now: each editor's command says so.
    EXPECT_EQ(SyncInStep(FWindow.get()), MessageTexts[msgCloudProjectNoDiff]);
    EXPECT_EQ(b->Command(QStringLiteral("insync")).value(QStringLiteral("text")).toString(),
              MessageTexts[msgCloudProjectNoDiff]);
    EXPECT_TRUE(b->Finish()) << "the second editor's own checks failed";
}

// Both change page 1: the conflict shows; downloading applies the cloud's page and keeps
// the local one in the backup the completion text names.
TEST_F(CloudSyncWindowTest, AConflictKeepsTheLosingSideInANamedBackup)
{
    StartEditorA();
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    TSecondEditor* b = StartSecondEditor();
    ASSERT_FALSE(HasFailure());
    EditInB(QStringLiteral("Home"), QStringLiteral("EditorB1"));
    const QByteArray homeB = Entry(b->File(), KHome);
    ASSERT_TRUE(homeB.contains("EditorB1"));
    ASSERT_FALSE(EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1")).isEmpty());
    const QByteArray homeA = Entry(FFileA, KHome);
    ASSERT_TRUE(homeA.contains("EditorA1"));
    const TDialogRun pushB = SyncB("BtnUpload");
    ASSERT_TRUE(pushB.finish) << pushB.error.toStdString();
    EXPECT_FALSE(pushB.conflict);

    auto run = SyncA("BtnDownload");
    ASSERT_TRUE(run->shown);
    EXPECT_TRUE(run->conflict);
    EXPECT_TRUE(run->upload);
    EXPECT_TRUE(run->download);
    ASSERT_TRUE(run->finish) << run->error.toStdString();
    EXPECT_EQ(Entry(FFileA, KHome), homeB);
    // The backup named in the text holds A's page as it was.
    const QString text = FWindow->PersonalCloud()->PersonalCloudManager()->LastCompletionText();
    EXPECT_EQ(run->completion, text);
    const QString backup = text.section(QStringLiteral(": "), -1).trimmed();
    ASSERT_TRUE(QFileInfo::exists(backup)) << text.toStdString();
    EXPECT_EQ(Entry(backup, KHome), homeA);
    EXPECT_TRUE(b->Finish()) << "the second editor's own checks failed";
}

// Another device uploads while A's dialog offers its upload: A's upload is refused
// rather than overwriting it unseen, the comparison runs again and the dialog shows the
// conflict; downloading then brings the other device's page and keeps A's own (in the
// project, since the cloud did not change it, and in the backup the text names).
TEST_F(CloudSyncWindowTest, AnUploadThatAnotherDeviceOvertookShowsTheConflictInsteadOfOverwriting)
{
    StartEditorA();
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    ASSERT_FALSE(EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1")).isEmpty());
    const QByteArray homeA = Entry(FFileA, KHome);
    ASSERT_TRUE(homeA.contains("EditorA1"));
    const QByteArray cartOther = Entry(FFileA, KCart) + "<!-- the other device -->";
    const std::string localId = FWindow->Parts().ProjectManager->GetID().toStdString();
    const std::string token = GetHttpToken().toStdString();
    auto otherDevicePushes = [&] {
        TZipArchive patch;
        patch.Write(KCart, cartOther);
        const nlohmann::json diff = {
            {"index", {{"added", nlohmann::json::array()}, {"updated", {{{"name", KCart.toStdString()}}}}, {"removed", nlohmann::json::array()}}}};
        httplib::Client other("127.0.0.1", FServer->port());
        const auto res = other.Post("/v6/sync/push?Token=" + token,
                                    httplib::MultipartFormDataItems{{"title", "Shop", "", ""},
                                                                    {"patch", patch.Commit().toStdString(), "patch.zip", "application/zip"},
                                                                    {"id", localId, "", ""},
                                                                    {"diff", diff.dump(), "", ""},
                                                                    {"message", "other device", "", ""}});
        return res && nlohmann::json::parse(res->body, nullptr, false).value("code", -1) == 0;
    };

    struct TSeen {
        bool shown = false, uploadOnly = false, pushed = false, conflictAfter = false, finish = false;
        QString completion;
    };
    auto seen = std::make_shared<TSeen>();
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, seen, otherDevicePushes] {
        auto* form = qobject_cast<TForm_CloudProgress*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        seen->shown = true;
        seen->uploadOnly = form->UploadButton()->isVisible() && !form->DownloadButton()->isVisible();
        seen->pushed = otherDevicePushes();
        QTest::mouseClick(form->UploadButton(), Qt::LeftButton);
        seen->conflictAfter = testsupport::waitUntil(
            [form] {
                return form->ConflictMarker()->isVisible() && form->DownloadButton()->isVisible()
                    && form->DownloadButton()->isEnabled();
            },
            20000);
        if (seen->conflictAfter) {
            QTest::mouseClick(form->DownloadButton(), Qt::LeftButton);
            seen->finish = testsupport::waitUntil([form] { return form->FinishButton()->isVisible(); }, 20000);
            seen->completion = form->SyncMessage()->text();
        }
        QTest::mouseClick(seen->finish ? form->FinishButton() : form->CancelButton(), Qt::LeftButton);
    });
    poll->start();
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 60000));

    ASSERT_TRUE(seen->shown);
    EXPECT_TRUE(seen->uploadOnly) << "the first comparison saw only A's change";
    ASSERT_TRUE(seen->pushed);
    EXPECT_TRUE(seen->conflictAfter) << "the refused upload shows the conflict";
    EXPECT_EQ(Revisions(), 2) << "A's upload replaced nothing";
    ASSERT_TRUE(seen->finish);
    EXPECT_EQ(Entry(FFileA, KCart), cartOther);
    EXPECT_EQ(Entry(FFileA, KHome), homeA);
    const QString backup = seen->completion.section(QStringLiteral(": "), -1).trimmed();
    ASSERT_TRUE(QFileInfo::exists(backup)) << seen->completion.toStdString();
    EXPECT_EQ(Entry(backup, KHome), homeA);
}

// A download cut short gives a clear message, leaves the project as it was, and the next
// sync recovers.
TEST_F(CloudSyncWindowTest, ACutDownloadChangesNothingAndTheNextTryRecovers)
{
    StartEditorA();
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    StartCopyB();
    const QByteArray cartB = Entry(FFileB, KCart) + "<!-- B -->";
    ChangeEntry(FFileB, KCart, cartB);
    OpenCopyB();
    ASSERT_TRUE(SyncCopyB("BtnUpload")->finish);

    const QByteArray before = ReadFile(FFileA);
    StandInFault cut = MakeFault(StandInFault::Truncate);
    cut.path = "/files/cloud";
    FServer->injectFault(cut);
    auto failed = SyncA("BtnDownload");
    EXPECT_TRUE(failed->shown);
    EXPECT_FALSE(failed->finish);
    EXPECT_EQ(failed->error, MessageTexts[msgCloudProjectDownloadFailedHint]);
    EXPECT_EQ(ReadFile(FFileA), before);

    auto again = SyncA("BtnDownload");
    EXPECT_TRUE(again->finish) << again->error.toStdString();
    EXPECT_EQ(Entry(FFileA, KCart), cartB);
}

// A changed project linked to the cloud syncs before it closes, and afterwards the close
// does what it was for: the close command shows the start page, an open opens the other
// file, a new project is created, the exit closes the window. Yes uploads first, No
// closes at once. The badge on the sync button follows: finished, changed, nothing.
TEST_F(CloudSyncWindowTest, ClosingAChangedProjectSyncsItFirstAndThenDoesWhatTheCloseWasFor)
{
    StartEditorA();
    ASSERT_TRUE(Badge());
    // The check after opening found what the cloud has not seen: the whole project.
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyChange);
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyFinish);
    EXPECT_TRUE(Badge()->isVisible());
    // From here an opened project only looks up its cloud copy: the copy opened below is
    // an older state of the same cloud project, whose download would ask on opening.
    GetAppOption()->IsPromptySyncWithOpenProject = false;

    const QString other = FFiles.file(QStringLiteral("Other.wf"));
    ASSERT_TRUE(QFile::copy(FFileA, other));
    TMainFormDialogs dialogs;
    dialogs.SelectOpenFile = [other](const QString&) { return other; };
    dialogs.NewProject = [](TWireProjectType, TWireProjectParams& AParams, QString&) {
        AParams.Create(TWirePlatform::WtWeb, QSizeF());
        AParams.FDefaultPageSize = QSize(800, 600);
        return 1;
    };
    SetMainFormDialogs(dialogs);
    struct TCase {
        const char* name;
        const char* answer;   // to "Sync it now?"
        std::function<void()> close;
        std::function<bool()> done;
    };
    TFrm_Main* w = FWindow.get();
    const TCase cases[] = {
        {"close command", "BtnYes", [w] { QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier); },
         [w] { return !w->Parts().PageWorker && w->Parts().StartPage->isVisible(); }},
        {"open another file", "BtnNo", [w] { QTest::keyClick(w, Qt::Key_O, Qt::ControlModifier); },
         [w, other] { return w->Parts().ProjectManager && IsSameFilePath(w->Parts().ProjectManager->FileName(), other); }},
        {"new project", "BtnYes", [w] { QTest::keyClick(w, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier); },
         [w] { return w->Parts().PageWorker && w->Parts().ProjectManager && w->Parts().ProjectManager->FileName().isEmpty(); }},
        {"exit", "BtnNo", [w] { ASSERT_TRUE(ChooseFromLogoMenu(w, QStringLiteral("Act_Exit"))); },
         [w] { return !w->isVisible(); }},
    };
    int revisions = Revisions();
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The linked project open, with a change saved.
        if (!w->Parts().ProjectManager || !IsSameFilePath(w->Parts().ProjectManager->FileName(), FFileA)) {
            // The new project of the case before is left unsaved.
            if (w->Parts().ProjectManager && w->Parts().ProjectManager->FileName().isEmpty())
                AnswerNextBox(nullptr, "BtnNo");
            w->OpenProjectFromFile(FFileA, true);
            ASSERT_TRUE(w->Parts().PageWorker);
            ASSERT_TRUE(testsupport::waitUntil([w] { return !w->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
        }
        ASSERT_FALSE(EditPage(w, QStringLiteral("Cart"), QStringLiteral("Change%1").arg(++n)).isEmpty());
        EXPECT_EQ(Badge()->SyncState(), TSyncState::SyChange);

        QString asked;
        AnswerNextBox(&asked, c.answer);
        const bool yes = QLatin1String(c.answer) == QLatin1String("BtnYes");
        auto upload = yes ? AnswerProgress("BtnUpload") : nullptr;
        ASSERT_TRUE(ComeBackTo(w));
        c.close();
        ASSERT_TRUE(testsupport::waitUntil(c.done, 30000));
        EXPECT_EQ(asked, MessageTexts[msgEnterpriseProjectCloseSyncQuery]);
        if (upload) {
            EXPECT_TRUE(upload->finish) << upload->error.toStdString();
        }
        revisions += yes ? 1 : 0;
        EXPECT_EQ(Revisions(), revisions);
        EXPECT_FALSE(w->PersonalCloud()->PersonalCloudManager()->IsRuning());
        EXPECT_FALSE(w->PersonalCloud()->PersonalCloudManager()->IsLocked());
        // The project open now (if any) was not compared with its cloud copy.
        EXPECT_EQ(Badge()->SyncState(), TSyncState::SyNone);
    }
}

// A project made in the new-project dialog after a synced one starts with no cloud state
// of its own: the badge says nothing, and its first sync offers it as a new cloud project
// (an upload of the whole project), never as a change of the project synced before.
TEST_F(CloudSyncWindowTest, ANewProjectAfterASyncedOneIsOfferedAsANewCloudProject)
{
    TFrm_Main* w = StartEditorA();
    ASSERT_TRUE(Badge());
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    ASSERT_EQ(Badge()->SyncState(), TSyncState::SyFinish);
    const QString shopCloud = TCloudStateManager::I().GetCloudIDBy(w->Parts().ProjectManager->GetID(),
                                                                   w->Parts().ProjectManager->GetName());
    ASSERT_FALSE(shopCloud.isEmpty());
    const int revisions = Revisions();

    // Ctrl+Shift+N, the web tile, Return.
    ASSERT_TRUE(RunNewProjectDialog(w, TWirePlatform::WtWeb, [](TFrm_NewProject2* d) {
        QTest::mouseClick(d->PlatformGroup()->Item(int(TWirePlatform::WtWeb)), Qt::LeftButton);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == d ? focus : static_cast<QWidget*>(d), Qt::Key_Return);
    }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return w->Parts().PageWorker && w->Parts().ProjectManager && w->Parts().ProjectManager->FileName().isEmpty();
    }, 20000));
    TCloudProjectSyncManager* cloud = w->PersonalCloud()->PersonalCloudManager();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !cloud->IsRuning(); }, 20000));
    EXPECT_EQ(cloud->ProjectState(), TCloudProjectState::cpsNone);
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyNone);

    // The first sync asks to save the new project, then offers it whole as an upload.
    const QString fresh = FFiles.file(QStringLiteral("Fresh.wf"));
    TProjectManager::TUserInterface ui;
    ui.ShowSaveError = [this](const QString& AText, const QString&, const QString&) { FSaveError = AText; };
    ui.SelectSaveFileName = [fresh](const QString&) { return fresh; };
    TProjectManager::SetUserInterface(ui);
    QString asked;
    AnswerNextBox(&asked, "BtnYes");
    auto first = SyncA("BtnUpload");
    EXPECT_EQ(asked, MessageTexts[msgCloudSyncIsNewProjectAlert]);
    ASSERT_TRUE(first->shown) << "asked: " << asked.toStdString() << " file: "
                              << (w->Parts().ProjectManager ? w->Parts().ProjectManager->FileName().toStdString() : "none")
                              << " error: " << first->error.toStdString();
    EXPECT_TRUE(first->upload);
    EXPECT_FALSE(first->download);
    EXPECT_FALSE(first->conflict);
    EXPECT_TRUE(first->finish) << first->error.toStdString();
    ASSERT_TRUE(w->Parts().ProjectManager);
    EXPECT_TRUE(IsSameFilePath(w->Parts().ProjectManager->FileName(), fresh));
    EXPECT_EQ(Revisions(), revisions + 1);
    const QString freshCloud = TCloudStateManager::I().GetCloudIDBy(w->Parts().ProjectManager->GetID(),
                                                                    w->Parts().ProjectManager->GetName());
    EXPECT_FALSE(freshCloud.isEmpty());
    EXPECT_NE(freshCloud, shopCloud) << "a cloud project of its own";
    int cloudProjects = 0;
    Accounts()->Store().Transaction([&] {
        cloudProjects = int(TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT COUNT(*) FROM cloud_projects"))[0]));
    });
    EXPECT_EQ(cloudProjects, 2);
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyFinish);
}

// The cloud commands in menus: the logo menu's cloud sub-menu and the arrow beside the
// sync button, enabled by the project; a click on the badge reaches the sync button.
// Signing out with a changed project linked to the cloud syncs it first as well; once the
// sync has ended the project closes and the sign-out goes on.
TEST_F(CloudSyncWindowTest, SigningOutWithAChangedProjectSyncsItFirstAndThenSignsOut)
{
    TFrm_Main* w = StartEditorA();
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    ASSERT_FALSE(EditPage(w, QStringLiteral("Cart"), QStringLiteral("BeforeSignOut")).isEmpty());
    const int revisions = Revisions();
    QString asked;
    AnswerNextBox(&asked, "BtnYes");
    auto upload = AnswerProgress("BtnUpload");
    ASSERT_TRUE(ComeBackTo(w));
    UserManager()->Logout();
    ASSERT_TRUE(testsupport::waitUntil([w] { return !w->Parts().PageWorker && !UserManager()->CurrentUser(); }, 30000));
    EXPECT_EQ(asked, MessageTexts[msgEnterpriseProjectCloseSyncQuery]);
    EXPECT_TRUE(upload->finish) << upload->error.toStdString();
    EXPECT_EQ(Revisions(), revisions + 1) << "the change reached the cloud before the sign-out";
    EXPECT_FALSE(w->PersonalCloud()->PersonalCloudManager()->IsLocked());
}

TEST_F(CloudSyncWindowTest, TheCloudMenusHoldTheCommandsAndTheBadgeLetsClicksThrough)
{
    EnsureWindowEnvironment();
    FWindow = std::make_unique<TFrm_Main>();
    FWindow->Initialize();
    FWindow->resize(1280, 800);
    FWindow->show();
    ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    const QStringList cloudEntries = {QStringLiteral("Act_CloudProjectManage"), QStringLiteral("-"),
                                      QStringLiteral("Act_CloudProjectSync"),   QStringLiteral("Act_CloudProjectShare"),
                                      QStringLiteral("Act_CloudProjectVersion")};
    // Without a project only the list of cloud projects can be asked for.
    QStringList shown;
    std::map<QString, bool> enabled;
    const auto inspect = [&](QMenu* AMenu) {
        shown = Entries(AMenu);
        for (QAction* a : AMenu->actions())
            enabled[a->objectName()] = a->isEnabled();
    };
    EXPECT_FALSE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), [](QAction*) { return false; }, inspect));
    EXPECT_EQ(shown.mid(0, cloudEntries.size()), cloudEntries);
    EXPECT_TRUE(shown.contains(QStringLiteral("Act_CloudProjectHelp")));
    EXPECT_TRUE(enabled[QStringLiteral("Act_CloudProjectManage")]);
    EXPECT_FALSE(enabled[QStringLiteral("Act_CloudProjectSync")]);
    EXPECT_FALSE(enabled[QStringLiteral("Act_CloudProjectShare")]);
    EXPECT_FALSE(enabled[QStringLiteral("Act_CloudProjectVersion")]);

    FWindow->OpenProjectFromFile(FFileA, true);
    ASSERT_TRUE(FWindow->Parts().PageWorker);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    enabled.clear();
    EXPECT_FALSE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), [](QAction*) { return false; }, inspect));
    for (const QString& name : cloudEntries)
        if (name != QLatin1String("-")) {
            EXPECT_TRUE(enabled[name]) << name.toStdString();
        }

    // The arrow beside the sync button: publish and the revision history.
    EXPECT_EQ(SyncArrowEntries(FWindow.get()),
              (QStringList{QStringLiteral("Act_CloudProjectShare"), QStringLiteral("Act_CloudProjectVersion")}));

    // A click where the badge sits runs the sync: the project goes to the cloud.
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    ASSERT_TRUE(Badge());
    auto run = AnswerProgress("BtnUpload");
    const QPoint at = Badge()->mapTo(FWindow.get(), Badge()->rect().center());
    QTest::mouseClick(FWindow->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(testsupport::waitUntil([&] { return run->finish || !run->error.isEmpty(); }, 30000));
    EXPECT_TRUE(run->finish) << run->error.toStdString();
    EXPECT_EQ(Revisions(), 1);
    ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyFinish);
}

// A revision downloaded from the history, chosen in the cloud menu, comes back through
// the window's handler: over the open project's own file it reloads the project, to
// another file it opens that file.
TEST_F(CloudSyncWindowTest, ARevisionFromTheHistoryReloadsTheOpenProjectOrOpensItsFile)
{
    StartEditorA();
    const QByteArray homeFirst = Entry(FFileA, KHome);
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    const QString label = EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1"));
    ASSERT_FALSE(label.isEmpty());
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    ASSERT_EQ(Revisions(), 2);
    // Leaving the project for another file does not ask about its cloud copy here.
    GetAppOption()->IsPromptSyncWithClose = false;

    struct TCase {
        QString target;
        QString expectedOpen;
    };
    const QString copy = FFiles.file(QStringLiteral("Revision one.wf"));
    const TCase cases[] = {{FFileA, FFileA}, {copy, copy}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        ASSERT_TRUE(OpenRevisionFromHistory(1, c.target));
        EXPECT_TRUE(IsSameFilePath(FWindow->Parts().ProjectManager->FileName(), c.expectedOpen));
        EXPECT_EQ(Entry(c.target, KHome), homeFirst);
        // The window shows the revision: the label of the later one is gone.
        ASSERT_TRUE(FWindow->Parts().PageWorker && FWindow->Parts().PageWorker->CurrentPage());
        EXPECT_EQ(FWindow->Parts().PageWorker->GetActiveGroup()->GetComByID(label, true), nullptr);
    }
}

// An earlier revision downloaded from the history opens as it is: no download over it is
// offered and it is no changed project. Its sync asks plainly whether it becomes the
// newest revision: Cancel leaves the cloud alone, Upload makes it the newest.
TEST_F(CloudSyncWindowTest, AnEarlierRevisionOpensAsItIsAndBecomesTheNewestOnlyWhenAsked)
{
    StartEditorA();
    const QByteArray homeFirst = Entry(FFileA, KHome);
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    ASSERT_FALSE(EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1")).isEmpty());
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    ASSERT_EQ(Revisions(), 2);
    GetAppOption()->IsPromptySyncWithOpenProject = true;
    GetAppOption()->IsPromptSyncWithClose = true;

    // Any progress dialog that comes up meanwhile is counted and cancelled.
    int offered = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&offered] {
        auto* form = qobject_cast<TForm_CloudProgress*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        ++offered;
        QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
    });
    watch.start();
    const QString copy = FFiles.file(QStringLiteral("Revision one.wf"));
    ASSERT_TRUE(OpenRevisionFromHistory(1, copy));
    ASSERT_TRUE(testsupport::waitUntil([this] {
        return !FWindow->PersonalCloud()->PersonalCloudManager()->IsRuning() && TNetworkServiceGroup::Instance().Count() == 0;
    }, 30000));
    watch.stop();
    EXPECT_EQ(offered, 0) << "no download over the revision is offered";
    EXPECT_EQ(Entry(copy, KHome), homeFirst);
    EXPECT_FALSE(FWindow->Parts().ProjectManager->GetDocument()->IsModified());
    EXPECT_FALSE(FWindow->PersonalCloud()->PersonalCloudManager()->NeedsSyncBeforeClose()) << "nothing changed, nothing to sync on close";

    const QString question = FillPercent(MessageTexts[msgCloudRevisionMakeNewestQuery], { FWindow->Parts().ProjectManager->GetName() });
    auto cancelled = SyncA("BtnCancelSync");
    ASSERT_TRUE(cancelled->shown);
    EXPECT_EQ(cancelled->message, question);
    EXPECT_TRUE(cancelled->upload);
    EXPECT_FALSE(cancelled->download) << "the newest is not merged into an earlier revision";
    EXPECT_EQ(Revisions(), 2);

    auto newest = SyncA("BtnUpload");
    EXPECT_EQ(newest->message, question);
    EXPECT_TRUE(newest->finish) << newest->error.toStdString();
    ASSERT_EQ(Revisions(), 3);
    EXPECT_EQ(RevisionEntryMD5(3, KHome), RevisionEntryMD5(1, KHome));
    EXPECT_NE(RevisionEntryMD5(3, KHome), RevisionEntryMD5(2, KHome));
    EXPECT_EQ(Entry(copy, KHome), homeFirst);
    EXPECT_EQ(SyncInStep(FWindow.get()), MessageTexts[msgCloudProjectNoDiff]);
}

// Upload, download and conflict: each dialog shows its texts whole, its line breaks as
// line breaks, with room for its details and its closing text.
TEST_F(CloudSyncWindowTest, EachPersonalSyncDialogShowsItsTextsWhole)
{
    StartEditorA();
    const auto whole = [](const TDialogRun& ARun) {
        EXPECT_TRUE(ARun.shown);
        EXPECT_TRUE(ARun.finish) << ARun.error.toStdString();
        EXPECT_FALSE(ARun.texts.isEmpty());
        for (const QString& text : ARun.texts)
            EXPECT_FALSE(text.contains(QLatin1String("\\n"))) << text.toStdString();
        EXPECT_TRUE(ARun.cut.isEmpty()) << ARun.cut.join(QLatin1String(" | ")).toStdString();
    };
    {
        SCOPED_TRACE("upload");
        auto upload = SyncA("BtnUpload");
        whole(*upload);
        EXPECT_TRUE(upload->texts.contains(MessageTexts[msgCloudNoCloudData]));
    }
    StartCopyB();
    ChangeEntry(FFileB, KCart, Entry(FFileB, KCart) + "<!-- B -->");
    OpenCopyB();
    ASSERT_TRUE(SyncCopyB("BtnUpload")->finish);
    {
        SCOPED_TRACE("download");
        auto download = SyncA("BtnDownload");
        whole(*download);
        EXPECT_TRUE(download->download);
    }
    ASSERT_FALSE(EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1")).isEmpty());
    FManagerB.reset();
    ChangeEntry(FFileB, KHome, Entry(FFileB, KHome) + "<!-- B -->");
    OpenCopyB();
    ASSERT_TRUE(SyncCopyB("BtnUpload")->finish);
    {
        SCOPED_TRACE("conflict");
        auto conflict = SyncA("BtnDownload");
        whole(*conflict);
        EXPECT_TRUE(conflict->conflict);
    }
}

// A team project between two editors, each in its own process with its own data folders:
// A makes its project a team project of the team B belongs to and uploads it; B opens it
// from the start page's team project list; each takes the lock of one page and edits it;
// both sync; both end with both pages.
TEST_F(CloudSyncWindowTest, TeamMembersEditingDifferentPagesBothEndWithBothPages)
{
    // Sam owns a team; Bob belongs to it.
    const std::int64_t bob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
    Accounts()->Store().Transaction([&] {
        TStandInStore& s = Accounts()->Store();
        s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
        const std::int64_t team = s.LastInsertId();
        s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE email = 'sam@example.com'", { team });
        s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", { team, bob });
    });
    ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
    StartEditorA();
    ASSERT_FALSE(HasFailure());

    // The logo menu's conversion, its question answered Yes and its report OK.
    auto texts = std::make_shared<QStringList>();
    testsupport::OnModal([texts](QDialog* AQuestion) {
        texts->append(BoxText(AQuestion));
        testsupport::OnModal([texts](QDialog* AReport) {
            texts->append(BoxText(AReport));
            if (auto* ok = AReport->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                AReport->reject();
        });
        if (auto* yes = AQuestion->findChild<QAbstractButton*>(QStringLiteral("BtnYes")))
            QTest::mouseClick(yes, Qt::LeftButton);
        else
            AQuestion->reject();
    });
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
    ASSERT_EQ(texts->at(1), MessageTexts[msgEnterpriseProjectHelperProjectUpdateSucceedHint]);
    ASSERT_TRUE(FWindow->Parts().ProjectManager->GetIsTeamProject());
    QString fileA = FWindow->Parts().ProjectManager->FileName();
    const QString title = FWindow->Parts().ProjectManager->GetName();

    // The first upload: the sync dialog's button.
    const TTeamSyncRun upload = TeamSync(FWindow.get());
    ASSERT_TRUE(upload.asked);
    ASSERT_TRUE(upload.ok) << upload.message.toStdString();
    EXPECT_EQ(upload.message, MessageTexts[msgEnterpriseProjectPushSucceedHint]);
    const QString syncID = TProjectHelper::SyncID(FWindow->Parts().ProjectManager);
    ASSERT_FALSE(syncID.isEmpty());
    // Bob contributes to it; the uploader's hold on the cart page is let go on the service
    // so that Bob may take it.
    QString cartID;
    for (TWirePage* p : FWindow->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (p->Title() == QLatin1String("Cart"))
            cartID = p->ID();
    ASSERT_FALSE(cartID.isEmpty());
    Accounts()->Store().Transaction([&] {
        TStandInStore& s = Accounts()->Store();
        s.Exec("INSERT INTO contributors (project_id, user_id) VALUES (?, ?)", { syncID.toStdString(), bob });
        s.Exec("DELETE FROM page_locks WHERE project_id = ? AND page_id = ?", { syncID.toStdString(), cartID.toStdString() });
    });

    // B opens it from its team project list.
    FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KSecondEditorVariable, KSecondEditorHostVariable,
                                                   "CloudSecondEditor.Run");
    TSecondEditor* b = FEditorB.get();
    ASSERT_TRUE(b->Command(QStringLiteral("signin bob@example.com bob-pw-1")).value(QStringLiteral("ok")).toBool());
    const QJsonObject opened = b->Command(QStringLiteral("teamopen ") + title);
    ASSERT_TRUE(opened.value(QStringLiteral("ok")).toBool());
    const QString fileB = opened.value(QStringLiteral("file")).toString();
    ASSERT_FALSE(fileB.isEmpty());

    // Each holds its page's lock and edits it.
    ASSERT_TRUE(TakePageLock(FWindow.get(), QStringLiteral("Home")));
    ASSERT_FALSE(EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("EditorA1")).isEmpty());
    ASSERT_TRUE(b->Command(QStringLiteral("lock Cart")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(b->Command(QStringLiteral("edit Cart EditorB1")).value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(StandInPageLocks(Accounts(), syncID.toStdString())[cartID], bob);

    // Both sync, A once more to take what B sent after it.
    const TTeamSyncRun syncA = TeamSync(FWindow.get());
    EXPECT_TRUE(syncA.ok) << syncA.message.toStdString();
    EXPECT_FALSE(syncA.conflict);
    // Only sent: a sync like any other, with no word of a download or a backup, long
    // enough to read.
    EXPECT_EQ(syncA.message, MessageTexts[msgEnterpriseProjectSyncSucceedHint]);
    EXPECT_GE(syncA.toastMs, 3000);
    const TTeamSyncRun syncB = TTeamSyncRun::FromJson(b->Command(QStringLiteral("teamsync")));
    EXPECT_TRUE(syncB.ok) << syncB.message.toStdString();
    EXPECT_FALSE(syncB.conflict);
    // B's page comes down to A, which changed nothing since its sync: nothing of A's is
    // replaced, so no backup is written and the toast speaks of none.
    const QStringList backupsBefore = BackupFiles();
    const TTeamSyncRun againA = TeamSync(FWindow.get());
    EXPECT_TRUE(againA.ok) << againA.message.toStdString();
    EXPECT_TRUE(againA.backup.isEmpty()) << againA.backup.toStdString();
    EXPECT_EQ(againA.message, MessageTexts[msgEnterpriseProjectSyncSucceedHint]);
    EXPECT_EQ(BackupFiles(), backupsBefore);
    // The cart page's card names Bob, who changed it last, and A's own page names A.
    const QString lastEditor = MessageTexts[msgEnterpriseProjectTreeLastEditor];
    EXPECT_EQ(PageCardAuthor(FWindow.get(), QStringLiteral("Cart")), QString(lastEditor).replace(QStringLiteral("%s"), QStringLiteral("Bob")));
    EXPECT_EQ(PageCardAuthor(FWindow.get(), QStringLiteral("Home")),
              QString(lastEditor).replace(QStringLiteral("%s"), SignedInUser().NickName));
    // The first upload moved A's file into the store under the project's service ID.
    fileA = FWindow->Parts().ProjectManager->FileName();
    for (const QString& file : { fileA, fileB }) {
        EXPECT_TRUE(Entry(file, KHome).contains("EditorA1")) << file.toStdString();
        EXPECT_TRUE(Entry(file, KCart).contains("EditorB1")) << file.toStdString();
    }

    // Both rename the one master. A's sync sends its title; B's asks about the conflict,
    // "theirs" typed takes A's, and the backup written before the merge keeps B's.
    ASSERT_TRUE(RenameMaster(FWindow.get(), QStringLiteral("Header"), QStringLiteral("HeaderA")));
    ASSERT_TRUE(b->Command(QStringLiteral("rename Header HeaderB")).value(QStringLiteral("ok")).toBool());
    const TTeamSyncRun masterA = TeamSync(FWindow.get());
    EXPECT_TRUE(masterA.ok) << masterA.message.toStdString();
    EXPECT_FALSE(masterA.conflict);
    const TTeamSyncRun masterB = TTeamSyncRun::FromJson(b->Command(QStringLiteral("teamsync theirs")));
    ASSERT_TRUE(masterB.asked);
    EXPECT_TRUE(masterB.conflict);
    EXPECT_EQ(masterB.conflicts.size(), 1) << masterB.conflicts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(masterB.ok) << masterB.message.toStdString();
    EXPECT_TRUE(Entry(fileB, QStringLiteral("Main.wfk")).contains("HeaderA"));
    EXPECT_FALSE(Entry(fileB, QStringLiteral("Main.wfk")).contains("HeaderB"));
    // B's own master was replaced: the backup is named as the personal sync names it,
    // where it lies and how it comes back, and the longer text stays longer.
    ASSERT_FALSE(masterB.backup.isEmpty());
    EXPECT_EQ(masterB.message, MessageTexts[msgEnterpriseProjectSyncSucceedHint] + QLatin1Char('\n')
                                   + FillPercent(MessageTexts[msgCloudSyncBackupKept], {masterB.backup}));
    EXPECT_GE(masterB.toastMs, std::min(15000, 60 * int(masterB.message.size())));
    EXPECT_GT(masterB.toastMs, syncA.toastMs);
    bool keptB = false;
    for (const QFileInfo& backup : QDir(QFileInfo(masterB.backup).absolutePath()).entryInfoList(QDir::Files))
        keptB = keptB || Entry(backup.absoluteFilePath(), QStringLiteral("Main.wfk")).contains("HeaderB");
    EXPECT_TRUE(keptB) << "a backup holds B's master";
    EXPECT_TRUE(b->Finish()) << "the second editor's own checks failed";
}

// The owner's road for a new team member, two editors in their own processes: the owner
// adds the member to the team in team management (address, name, password, role and
// group), then to the uploaded project through the contributors view (the address typed,
// Enter); the member signs in with that password in his own editor, sees the project in
// the team project list, opens it and takes a page; the owner removes him in the same
// view. The removed member's requests are refused and the page he held is free again.
TEST_F(CloudSyncWindowTest, TheOwnerAddsAMemberToAProjectAndRemovesThemAgain)
{
    Accounts()->Store().Transaction([&] {
        TStandInStore& s = Accounts()->Store();
        s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
        s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE email = 'sam@example.com'", { s.LastInsertId() });
    });
    ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
    qint32 design = 0;
    bool grouped = false;
    EnterpriseNetManager()->GroupAdd(&FOwner, { 0, QStringLiteral("Design") }, [&](const TEnterpriseGroupInfo& AGroup) {
        design = AGroup.FGroupID;
        grouped = true;
    }, [&](const QString&) { grouped = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return grouped; }, 10000));
    ASSERT_GT(design, 0);
    StartEditorA();
    ASSERT_FALSE(HasFailure());

    // Sam adds Bob to the team as a member of Design.
    ASSERT_TRUE(AddTeamMember(FWindow.get(), QStringLiteral("bob@example.com"), QStringLiteral("Bob"),
                              QStringLiteral("bob-pw-1"), QStringLiteral("Member"), QStringLiteral("Design")));
    std::int64_t bob = 0;
    Accounts()->Store().Transaction([&] {
        const auto row = Accounts()->Store().QueryOne("SELECT id, team_role, team_group FROM users WHERE email = 'bob@example.com'");
        ASSERT_TRUE(row.has_value());
        bob = TStandInStore::Int((*row)[0]);
        EXPECT_EQ(TStandInStore::Text((*row)[1]), "member");
        EXPECT_EQ(TStandInStore::Int((*row)[2]), design);
    });
    ASSERT_GT(bob, 0);
    // Back in the window, whose commands a dialog held until now.
    ASSERT_TRUE(ComeBackTo(FWindow.get()));

    // The project becomes a team project and goes up.
    auto texts = std::make_shared<QStringList>();
    testsupport::OnModal([texts](QDialog* AQuestion) {
        texts->append(BoxText(AQuestion));
        testsupport::OnModal([texts](QDialog* AReport) {
            texts->append(BoxText(AReport));
            if (auto* ok = AReport->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                AReport->reject();
        });
        if (auto* yes = AQuestion->findChild<QAbstractButton*>(QStringLiteral("BtnYes")))
            QTest::mouseClick(yes, Qt::LeftButton);
        else
            AQuestion->reject();
    });
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000)) << texts->join(QLatin1Char('|')).toStdString();
    const QString title = FWindow->Parts().ProjectManager->GetName();
    const TTeamSyncRun upload = TeamSync(FWindow.get());
    ASSERT_TRUE(upload.ok) << upload.message.toStdString();
    const std::string syncID = TProjectHelper::SyncID(FWindow->Parts().ProjectManager).toStdString();
    ASSERT_FALSE(syncID.empty());
    const auto contributes = [&] {
        bool found = false;
        Accounts()->Store().Transaction([&] {
            found = Accounts()->Store()
                        .QueryOne("SELECT 1 FROM contributors WHERE project_id = ? AND user_id = ?", { syncID, bob })
                        .has_value();
        });
        return found;
    };
    // The uploader holds every page; the cart page is let go so that Bob may take it.
    QString cartID;
    for (TWirePage* p : FWindow->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (p->Title() == QLatin1String("Cart"))
            cartID = p->ID();
    ASSERT_FALSE(cartID.isEmpty());
    Accounts()->Store().Transaction([&] {
        Accounts()->Store().Exec("DELETE FROM page_locks WHERE project_id = ? AND page_id = ?", { syncID, cartID.toStdString() });
    });

    // Sam adds Bob by his address in the contributors view.
    int rowsAfterAdd = 0;
    ASSERT_TRUE(WithContributorsView(FWindow.get(), [&rowsAfterAdd](TFrm_EnterpriseProjectContributors* AView) {
        ASSERT_TRUE(AView->Lay_Input->isVisible());
        AView->Edt_UserEmail->setFocus();
        QTest::keyClicks(AView->Edt_UserEmail, QStringLiteral("bob@example.com"));
        QTest::keyClick(AView->Edt_UserEmail, Qt::Key_Return);
        testsupport::waitUntil([AView] { return !AView->IsBusy() && AView->Lst_Members->count() == 2; }, 20000);
        rowsAfterAdd = AView->Lst_Members->count();
    }));
    EXPECT_EQ(rowsAfterAdd, 2);
    ASSERT_TRUE(contributes());

    // "Project members..." in the cloud sub-menu lists both with their names, the creator
    // marked; Sam's own row cannot be removed. The list it loaded is the document's now.
    QStringList rows;
    bool listed = false, ownRemovable = true, otherRemovable = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* d = qobject_cast<TFrm_EnterpriseContributorsDlg*>(ADialog);
        if (!d) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        listed = true;
        testsupport::waitUntil([d] { return d->Lst_Members->count() == 2; }, 20000);
        QListWidget* list = d->Lst_Members;
        for (int i = 0; i < list->count(); ++i) {
            rows << list->item(i)->text();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
            const bool own = static_cast<TMemberItem*>(list->item(i))->MemberInfo().FEmail == QLatin1String("sam@example.com");
            (own ? ownRemovable : otherRemovable) = d->Btn_Remove->isEnabled();
        }
        QTest::mouseClick(d->Btn_Close, Qt::LeftButton);
    });
    // The contributors view took the window's commands while it was up: the user comes
    // back to the window before the menu answers again.
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), QStringLiteral("Act_EnterpriseContributors")));
    ASSERT_TRUE(listed) << "the open project's contributors dialog showed";
    rows.sort();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Bob"), QStringLiteral("Sam  \u00B7 Creator")}));
    EXPECT_FALSE(ownRemovable);
    EXPECT_TRUE(otherRemovable);
    QStringList documentList;
    for (const TEnterpriseMemberInfo& m : FWindow->Parts().ProjectManager->GetDocument()->EnterpriseParams()->FMemberList)
        documentList << m.FEmail;
    documentList.sort();
    EXPECT_EQ(documentList, (QStringList{QStringLiteral("bob@example.com"), QStringLiteral("sam@example.com")}));

    // Bob, in his own process, finds the project in his team project list, opens it and
    // takes the cart page.
    FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KSecondEditorVariable, KSecondEditorHostVariable,
                                               "CloudSecondEditor.Run");
    TSecondEditor* b = FEditorB.get();
    ASSERT_TRUE(b->Command(QStringLiteral("signin bob@example.com bob-pw-1")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(b->Command(QStringLiteral("teamopen ") + title).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(b->Command(QStringLiteral("lock Cart")).value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(StandInPageLocks(Accounts(), syncID)[cartID], bob);

    // Sam removes him: his row ticked, Remove.
    int rowsAfterRemove = -1;
    ASSERT_TRUE(WithContributorsView(FWindow.get(), [&rowsAfterRemove](TFrm_EnterpriseProjectContributors* AView) {
        const int row = ContributorRow(AView, QStringLiteral("bob@example.com"));
        ASSERT_GE(row, 0);
        QListWidget* list = AView->Lst_Members;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_TRUE(AView->Btn_Remove->isEnabled());
        QTest::mouseClick(AView->Btn_Remove, Qt::LeftButton);
        testsupport::waitUntil([AView] { return !AView->IsBusy(); }, 20000);
        rowsAfterRemove = AView->Lst_Members->count();
    }));
    EXPECT_EQ(rowsAfterRemove, 1);
    EXPECT_FALSE(contributes());
    EXPECT_EQ(StandInPageLocks(Accounts(), syncID).count(cartID), 0u) << "the removed member's page is free";

    // Bob's next sync is refused with the service's reason.
    const TTeamSyncRun refused = TTeamSyncRun::FromJson(b->Command(QStringLiteral("teamsync")));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QLatin1String("permission"))) << refused.message.toStdString();
    EXPECT_EQ(refused.alert, refused.message) << "the refusal is shown to him";
    EXPECT_EQ(StandInPageLocks(Accounts(), syncID).count(cartID), 0u);
    EXPECT_TRUE(b->Finish()) << "the second editor's own checks failed";
}

// A uploads a library and shares it with B, a member of A's team picked in the row's
// share dialog; B finds it with the panel's sync and places a component of it; A renames
// a component and syncs; B syncs and has the new name; A ends the sharing in the share
// dialog and B's copy, after B's next sync, says so in the library manager.
TEST_F(CloudSyncWindowTest, ALibrarySharedWithAnotherAccountFollowsItsOwnersChanges)
{
    const std::int64_t bob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
    const std::int64_t cy = Accounts()->AddUser("cy@example.com", "cy-pw-1", "Cy");
    SeedTeamProject(Accounts(), "P-lib", {{UserID("sam@example.com"), "owner"}, {bob, "member"}, {cy, "member"}});
    const auto resetRoot = qScopeGuard([] { UserLibManager().SetRootFolder(QString()); });
    ASSERT_NO_FATAL_FAILURE(MakeKit({QStringLiteral("Card"), QStringLiteral("Badge")}));
    StartEditorA();
    EXPECT_EQ(UploadLibrary(FWindow.get(), QStringLiteral("Kit")), MessageTexts[msgUserLibUploadSucceedHint]);
    TWireUserLibAsset* kit = UserLibManager().LoadedGroup()->UserLibList().value(0);
    ASSERT_TRUE(kit);
    ASSERT_TRUE(kit->Info.IsShared);
    const std::string cloudId = kit->Info.LibID.toStdString();
    EXPECT_EQ(ShareLibrary(FWindow.get(), QStringLiteral("Kit"), {QStringLiteral("bob@example.com")}),
              QStringList{QStringLiteral("bob@example.com")});
    EXPECT_EQ(SharedWith(cloudId), std::set<std::int64_t>{bob});
    EXPECT_EQ(LibraryRowState(FWindow.get(), QStringLiteral("Kit")).value(QStringLiteral("shares")).toString(),
              QStringLiteral("Shares: 1"));

    FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KSecondEditorVariable, KSecondEditorHostVariable,
                                               "CloudSecondEditor.Run");
    TSecondEditor* b = FEditorB.get();
    ASSERT_TRUE(b->Command(QStringLiteral("signin bob@example.com bob-pw-1")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(SaveFileAtomically(b->File(), ReadFile(FFileA)));
    ASSERT_TRUE(b->Command(QStringLiteral("openfile")).value(QStringLiteral("ok")).toBool());
    const QJsonArray first = {QStringLiteral("Badge"), QStringLiteral("Card")};
    QJsonObject synced = b->Command(QStringLiteral("libsync"));
    EXPECT_EQ(synced.value(QStringLiteral("report")).toString(), QString());
    EXPECT_EQ(synced.value(QStringLiteral("libs")).toObject().value(QStringLiteral("Kit")).toArray(), first);
    EXPECT_EQ(b->Command(QStringLiteral("libuse Kit Card")).value(QStringLiteral("type")).toString(), QStringLiteral("Shape"));

    // A's change reaches B.
    ASSERT_TRUE(RenameLibraryComponent(FWindow.get(), QStringLiteral("Kit"), QStringLiteral("Card"), QStringLiteral("Cardx")));
    const QJsonArray renamed = {QStringLiteral("Badge"), QStringLiteral("Cardx")};
    QJsonObject ownSync = SyncLibraries(FWindow.get());
    EXPECT_EQ(ownSync.value(QStringLiteral("report")).toString(), QString());
    EXPECT_EQ(ownSync.value(QStringLiteral("libs")).toObject().value(QStringLiteral("Kit")).toArray(), renamed);
    synced = b->Command(QStringLiteral("libsync"));
    EXPECT_EQ(synced.value(QStringLiteral("report")).toString(), QString());
    EXPECT_EQ(synced.value(QStringLiteral("libs")).toObject().value(QStringLiteral("Kit")).toArray(), renamed);

    // A ends the sharing: B keeps its copy, struck out with the reason.
    EXPECT_EQ(ShareLibrary(FWindow.get(), QStringLiteral("Kit"), {QStringLiteral("bob@example.com")}, true), QStringList());
    EXPECT_TRUE(SharedWith(cloudId).empty());
    b->Command(QStringLiteral("libsync"));
    const QJsonObject row = b->Command(QStringLiteral("librow Kit"));
    EXPECT_TRUE(row.value(QStringLiteral("found")).toBool());
    EXPECT_TRUE(row.value(QStringLiteral("struck")).toBool());
    EXPECT_EQ(row.value(QStringLiteral("hint")).toString(), MessageTexts[msgUserLibShareCanceled]);
    EXPECT_FALSE(row.value(QStringLiteral("sync")).toBool());
    EXPECT_TRUE(row.value(QStringLiteral("delete")).toBool());
    EXPECT_TRUE(b->Finish());
}

// One account on two machines: each renames another component of the shared library and
// syncs; after the first synced again both hold both new names and nothing was lost.
TEST_F(CloudSyncWindowTest, ALibraryChangedOnTwoMachinesLosesNothing)
{
    const auto resetRoot = qScopeGuard([] { UserLibManager().SetRootFolder(QString()); });
    ASSERT_NO_FATAL_FAILURE(MakeKit({QStringLiteral("Card"), QStringLiteral("Badge"), QStringLiteral("Chip")}));
    StartEditorA();
    ASSERT_EQ(UploadLibrary(FWindow.get(), QStringLiteral("Kit")), MessageTexts[msgUserLibUploadSucceedHint]);
    FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KSecondEditorVariable, KSecondEditorHostVariable,
                                               "CloudSecondEditor.Run");
    TSecondEditor* b = FEditorB.get();
    ASSERT_TRUE(b->Command(QStringLiteral("signin sam@example.com sam-pw-1")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(SaveFileAtomically(b->File(), ReadFile(FFileA)));
    ASSERT_TRUE(b->Command(QStringLiteral("openfile")).value(QStringLiteral("ok")).toBool());
    const QJsonObject first = b->Command(QStringLiteral("libsync"));
    EXPECT_EQ(first.value(QStringLiteral("libs")).toObject().value(QStringLiteral("Kit")).toArray(),
              (QJsonArray{QStringLiteral("Badge"), QStringLiteral("Card"), QStringLiteral("Chip")}));

    ASSERT_TRUE(RenameLibraryComponent(FWindow.get(), QStringLiteral("Kit"), QStringLiteral("Card"), QStringLiteral("Cardx")));
    EXPECT_TRUE(b->Command(QStringLiteral("librename Kit Badge Badgex")).value(QStringLiteral("ok")).toBool());
    const QJsonObject mine = SyncLibraries(FWindow.get());
    EXPECT_EQ(mine.value(QStringLiteral("report")).toString(), QString());
    const QJsonObject theirs = b->Command(QStringLiteral("libsync"));
    EXPECT_EQ(theirs.value(QStringLiteral("report")).toString(), QString());
    const QJsonObject again = SyncLibraries(FWindow.get());
    const QJsonArray both = {QStringLiteral("Badgex"), QStringLiteral("Cardx"), QStringLiteral("Chip")};
    EXPECT_EQ(theirs.value(QStringLiteral("libs")).toObject().value(QStringLiteral("Kit")).toArray(), both);
    EXPECT_EQ(again.value(QStringLiteral("libs")).toObject().value(QStringLiteral("Kit")).toArray(), both);
    EXPECT_TRUE(b->Finish());
}

// The panel's "Subscribe" opens the public libraries: another account's public library is
// listed with its thumbnail; a subscription whose download fails says so and leaves the
// row as it was; the next one downloads the library, which then shows in the panel and
// places its components on the page; the cancelled subscription takes it away again.
TEST_F(CloudSyncWindowTest, APublicLibrarySubscribedInTheBrowserIsUsedFromThePanel)
{
    const auto resetRoot = qScopeGuard([] { UserLibManager().SetRootFolder(QString()); });
    UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
    const QString cloud = PublishPublicLibrary(QStringLiteral("Parts"), {QStringLiteral("Gear"), QStringLiteral("Bolt")});
    ASSERT_FALSE(cloud.isEmpty());
    StartEditorA();

    StandInFault lost = MakeFault(StandInFault::Drop);
    lost.path = "/lib/download";
    FServer->injectFault(lost);
    const TPublicLibRun failed = BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"));
    FServer->clearFaults();
    EXPECT_TRUE(failed.Listed);
    EXPECT_TRUE(failed.ThumbShown) << "the downloaded thumbnail replaces the built-in picture";
    EXPECT_EQ(failed.Toast, MessageTexts[msgUserLibDownloadFailedHint]);
    EXPECT_EQ(failed.Link, MessageTexts[msgUserLibDownloadPublicLibs]);
    EXPECT_FALSE(failed.Badge);
    EXPECT_TRUE(GridNames(OpenLibraryGrid(FWindow.get(), QStringLiteral("Parts"))).isEmpty()) << "nothing half there";

    const TPublicLibRun subscribed = BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"));
    EXPECT_EQ(subscribed.Toast, MessageTexts[msgUserLibDOwnloadPublicLibSucceedHint]);
    EXPECT_EQ(subscribed.Link, MessageTexts[msgUserLibRemovePublicLibs]);
    EXPECT_TRUE(subscribed.Badge);
    EXPECT_EQ(GridNames(OpenLibraryGrid(FWindow.get(), QStringLiteral("Parts"))),
              (QStringList{QStringLiteral("Bolt"), QStringLiteral("Gear")}));
    EXPECT_EQ(UseLibraryComponent(FWindow.get(), QStringLiteral("Parts"), QStringLiteral("Gear")), QStringLiteral("Shape"));
    // Someone else's library: F2 renames nothing in it.
    EXPECT_FALSE(RenameLibraryComponent(FWindow.get(), QStringLiteral("Parts"), QStringLiteral("Bolt"), QStringLiteral("Nut")));

    // Shown again, the subscription is known; cancelled, the library leaves the panel.
    const TPublicLibRun cancelled = BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"));
    EXPECT_EQ(cancelled.Toast, MessageTexts[msgUserLibRemovePublicLibSucceedHint]);
    EXPECT_EQ(cancelled.Link, MessageTexts[msgUserLibDownloadPublicLibs]);
    EXPECT_FALSE(cancelled.Badge);
    EXPECT_EQ(OpenLibraryGrid(FWindow.get(), QStringLiteral("Parts")), nullptr);
    // The panel's sync leaves a library that is only browsed alone.
    EXPECT_EQ(SyncLibraries(FWindow.get()).value(QStringLiteral("report")).toString(), QString());
    EXPECT_EQ(OpenLibraryGrid(FWindow.get(), QStringLiteral("Parts")), nullptr);
}

// What the browser says when it lists nothing or the list fails, and its preview link,
// which hands only web addresses to the web browser.
TEST_F(CloudSyncWindowTest, ThePublicLibraryBrowserSaysWhatItListsAndPreviewsOnlyWebAddresses)
{
    const auto resetRoot = qScopeGuard([] { UserLibManager().SetRootFolder(QString()); });
    UserLibManager().SetRootFolder(FFiles.file(QStringLiteral("user_libs")));
    const QString cloud = PublishLibraryOf("pat@example.com", QStringLiteral("Parts"), {QStringLiteral("Gear")});
    ASSERT_FALSE(cloud.isEmpty());
    StartEditorA();
    EXPECT_EQ(BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"), TPublicLibClick::None).Note,
              MessageTexts[msgUserLibNoLibsHint]);
    StandInFault lost = MakeFault(StandInFault::Drop);
    lost.path = "/lib/publiclibs";
    FServer->injectFault(lost);
    EXPECT_EQ(BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"), TPublicLibClick::None).Note,
              MessageTexts[msgUserLibGetAllCloudLibsFailedHint]);

    ASSERT_TRUE(MakePublic(cloud, "https://example.com/parts"));
    TPublicLibRun run = BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"), TPublicLibClick::Preview);
    EXPECT_TRUE(run.Listed);
    EXPECT_EQ(run.Note, QString());
    EXPECT_EQ(run.Opened, QStringList{QStringLiteral("https://example.com/parts")});
    ASSERT_TRUE(MakePublic(cloud, "file:///etc/passwd"));
    run = BrowsePublicLibrary(FWindow.get(), QStringLiteral("Parts"), TPublicLibClick::Preview);
    EXPECT_TRUE(run.Listed);
    EXPECT_TRUE(run.Opened.isEmpty()) << "a local file is not handed to the desktop";
}
