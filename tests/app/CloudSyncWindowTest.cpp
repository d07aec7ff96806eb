// Personal cloud sync through the window against the real stand-in on loopback. Editor A
// is the window (the sync command from its shortcut, the dialog's buttons clicked);
// editor B works on its own copy of the project with its own project manager and sync
// manager, signed in as the same user. Neither side loses a change: edits on different
// pages both arrive, and a download over local changes keeps them in a named backup.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "cloud/FormCloudProgress.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UCloudUtils.h"
#include "cloud/UPersonalCloudManager.h"
#include "components/model/UWireComBase.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

const QString KHome = QStringLiteral("WFX/A0000000-0000-4000-8000-000000000001.wfx");
const QString KCart = QStringLiteral("WFX/A0000000-0000-4000-8000-000000000003.wfx");

QByteArray ReadFile(const QString& AName)
{
    QFile f(AName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Entry(const QString& AFile, const QString& AName)
{
    const QByteArray bytes = ReadFile(AFile);
    if (bytes.isEmpty())
        return {};
    const TZipArchive zip(bytes, false);
    return zip.Contains(AName) ? zip.Read(AName) : QByteArray();
}

// Rewrites one entry of a project file, as an editor saving that page would.
void ChangeEntry(const QString& AFile, const QString& AName, const QByteArray& AData)
{
    TZipArchive zip(ReadFile(AFile), true);
    zip.Write(AName, AData);
    ASSERT_TRUE(SaveFileAtomically(AFile, zip.Commit()));
}

// What the user did in one showing of the progress dialog.
struct TDialogRun {
    bool shown = false;
    bool upload = false, download = false, finish = false, conflict = false;
    QString completion;
    QString error;
};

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
        TZipArchive zip;
        for (const auto& [name, data] : testsupport::FixtureProjectEntries())
            zip.Write(name, data);
        FFileA = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(SaveFileAtomically(FFileA, zip.Commit()));
    }
    void TearDown() override
    {
        FManagerB.reset();
        FProjectB.reset();
        FWindow.reset();
        TProjectManager::SetUserInterface({});
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        TCloudStateManager::ReleaseInstance();
        AccountTest::TearDown();
    }

    TFrm_Main* StartEditorA()
    {
        FWindow = std::make_unique<TFrm_Main>();
        FWindow->Initialize();
        FWindow->resize(1280, 800);
        FWindow->show();
        EXPECT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
        FWindow->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
        FWindow->OpenProjectFromFile(FFileA, true);
        EXPECT_NE(FWindow->PageWorker(), nullptr);
        // The check after opening: the project is not in the cloud yet, nothing shows.
        EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloudManager()->IsRuning(); }, 20000));
        return FWindow.get();
    }

    // Answers the next progress dialog: presses ADecision ("BtnUpload" or "BtnDownload"),
    // waits for the end, reads the completion text and presses Finish. An error box on
    // the way is answered and recorded; then the dialog is cancelled.
    std::shared_ptr<TDialogRun> AnswerProgress(const char* ADecision)
    {
        auto run = std::make_shared<TDialogRun>();
        const QString decision = QString::fromLatin1(ADecision);
        auto* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, run, decision] {
            auto* form = qobject_cast<TForm_CloudProgress*>(QApplication::activeModalWidget());
            if (!form || !form->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            run->shown = true;
            run->upload = form->UploadButton()->isVisible();
            run->download = form->DownloadButton()->isVisible();
            run->conflict = form->ConflictMarker()->isVisible();
            // An error box over the dialog is read and confirmed.
            QTimer errors;
            errors.setInterval(5);
            QObject::connect(&errors, &QTimer::timeout, [&errors, run] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box || !box->isVisible() || qobject_cast<TForm_CloudProgress*>(box))
                    return;
                errors.stop();
                run->error = BoxText(box);
                if (auto* ok = box->findChild<QAbstractButton*>(QStringLiteral("BtnOk")))
                    QTest::mouseClick(ok, Qt::LeftButton);
                else
                    box->reject();
            });
            errors.start();
            QTest::mouseClick(form->findChild<QPushButton*>(decision), Qt::LeftButton);
            testsupport::waitUntil([&] { return form->FinishButton()->isVisible() || !run->error.isEmpty(); }, 20000);
            errors.stop();
            if (form->FinishButton()->isVisible()) {
                run->finish = true;
                run->completion = form->SyncMessage()->text();
                QTest::mouseClick(form->FinishButton(), Qt::LeftButton);
            } else {
                // Back to its buttons after the failure: the user gives up for now.
                testsupport::waitUntil([&] { return form->CancelButton()->isEnabled(); }, 10000);
                QTest::mouseClick(form->CancelButton(), Qt::LeftButton);
            }
        });
        poll->start();
        return run;
    }

    // The sync command from its shortcut in window A; waits until the check ended.
    std::shared_ptr<TDialogRun> SyncA(const char* ADecision)
    {
        auto run = AnswerProgress(ADecision);
        // B's dialogs took the focus; the user comes back to the window first.
        FWindow->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
        EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->IsActionListSuspended(); }, 10000));
        QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
        EXPECT_TRUE(testsupport::waitUntil([this] { return !FWindow->PersonalCloudManager()->IsRuning(); }, 30000));
        return run;
    }

    // Editor B: downloads the cloud copy into its own file and opens it.
    void StartEditorB()
    {
        FFileB = FFiles.file(QStringLiteral("B/Shop.wf"));
        QDir().mkpath(QFileInfo(FFileB).absolutePath());
        const QString cloudId = TCloudStateManager::I().GetCloudIDBy(FWindow->ProjectManager()->GetID(),
                                                                     FWindow->ProjectManager()->GetName());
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
    void OpenEditorB()
    {
        FManagerB.reset();
        FProjectB = std::make_unique<TProjectManager>();
        FProjectB->Events()->RegisterEvents(&FListenerB);
        ASSERT_TRUE(FProjectB->OpenProject(nullptr, nullptr, FFileB, false));
        FManagerB = std::make_unique<TCloudProjectSyncManager>();
        FManagerB->SetProjectManager(FProjectB.get());
    }
    std::shared_ptr<TDialogRun> SyncB(const char* ADecision)
    {
        auto run = AnswerProgress(ADecision);
        bool answered = false;
        FManagerB->CheckSyncInfo(TSyncTrigger::stCustom, [&] { answered = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return answered; }, 30000));
        return run;
    }
    // A's edit of the home page: a label, then saved.
    void EditHomeInA(const QString& AId)
    {
        QList<TWireComponent*> created;
        FWindow->PageWorker()->CreateComInSpecifiedGroup(QString(),
            QStringLiteral(R"(<control controlID="%1" controlTypeID="Label" x="40" y="40" w="160" h="30" zOrder="0"/>)").arg(AId),
            &created);
        ASSERT_EQ(created.size(), 1);
        // The window holds its commands again once it is active after the dialogs.
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
        ASSERT_TRUE(testsupport::waitUntil([this] { return !FWindow->IsActionListSuspended(); }, 10000));
        QTest::keyClick(FWindow.get(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_FALSE(FWindow->ProjectManager()->GetDocument()->IsModified()) << FSaveError.toStdString();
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
    EXPECT_EQ(FWindow->PersonalCloudManager()->ProjectState(), TCloudProjectState::cpsFinish);

    StartEditorB();
    EditHomeInA(QStringLiteral("LA"));
    const QByteArray homeA = Entry(FFileA, KHome);
    ASSERT_TRUE(homeA.contains("LA"));
    const QByteArray cartB = Entry(FFileB, KCart) + "<!-- B -->";
    ChangeEntry(FFileB, KCart, cartB);
    OpenEditorB();

    auto pushA = SyncA("BtnUpload");
    EXPECT_TRUE(pushA->finish) << pushA->error.toStdString();
    EXPECT_EQ(Revisions(), 2);

    // B has both sides changed since its copy: it is asked; downloading keeps B's own
    // page (the cloud did not change it) and its earlier state in a backup.
    auto pullB = SyncB("BtnDownload");
    ASSERT_TRUE(pullB->shown);
    EXPECT_TRUE(pullB->conflict);
    EXPECT_TRUE(pullB->finish) << pullB->error.toStdString();
    EXPECT_TRUE(pullB->completion.contains(QStringLiteral("backup"))) << pullB->completion.toStdString();
    EXPECT_EQ(Entry(FFileB, KHome), homeA);
    EXPECT_EQ(Entry(FFileB, KCart), cartB);
    auto pushB = SyncB("BtnUpload");
    EXPECT_TRUE(pushB->finish) << pushB->error.toStdString();
    EXPECT_EQ(Revisions(), 3);

    // A gets B's page without being asked about its own.
    auto pullA = SyncA("BtnDownload");
    ASSERT_TRUE(pullA->shown);
    EXPECT_FALSE(pullA->conflict);
    EXPECT_FALSE(pullA->upload);
    EXPECT_TRUE(pullA->finish) << pullA->error.toStdString();
    EXPECT_EQ(Entry(FFileA, KHome), homeA);
    EXPECT_EQ(Entry(FFileA, KCart), cartB);
    EXPECT_EQ(FWindow->PageWorker()->CurrentPage() != nullptr, true);

    // In step now: the command says so.
    QString text;
    AnswerNextBox(&text, "BtnOk");
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 20000));
    EXPECT_EQ(text, MessageTexts[msgCloudProjectNoDiff]);
}

// Both change page 1: the conflict shows; downloading applies the cloud's page and keeps
// the local one in the backup the completion text names.
TEST_F(CloudSyncWindowTest, AConflictKeepsTheLosingSideInANamedBackup)
{
    StartEditorA();
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    StartEditorB();
    const QByteArray homeB = Entry(FFileB, KHome) + "<!-- B -->";
    ChangeEntry(FFileB, KHome, homeB);
    OpenEditorB();
    EditHomeInA(QStringLiteral("LA"));
    const QByteArray homeA = Entry(FFileA, KHome);
    ASSERT_TRUE(SyncB("BtnUpload")->finish);

    auto run = SyncA("BtnDownload");
    ASSERT_TRUE(run->shown);
    EXPECT_TRUE(run->conflict);
    EXPECT_TRUE(run->upload);
    EXPECT_TRUE(run->download);
    ASSERT_TRUE(run->finish) << run->error.toStdString();
    EXPECT_EQ(Entry(FFileA, KHome), homeB);
    // The backup named in the text holds A's page as it was.
    const QString text = FWindow->PersonalCloudManager()->LastCompletionText();
    EXPECT_EQ(run->completion, text);
    const QString backup = text.section(QStringLiteral(": "), -1).trimmed();
    ASSERT_TRUE(QFileInfo::exists(backup)) << text.toStdString();
    EXPECT_EQ(Entry(backup, KHome), homeA);
}

// A download cut short gives a clear message, leaves the project as it was, and the next
// sync recovers.
TEST_F(CloudSyncWindowTest, ACutDownloadChangesNothingAndTheNextTryRecovers)
{
    StartEditorA();
    ASSERT_TRUE(SyncA("BtnUpload")->finish);
    StartEditorB();
    const QByteArray cartB = Entry(FFileB, KCart) + "<!-- B -->";
    ChangeEntry(FFileB, KCart, cartB);
    OpenEditorB();
    ASSERT_TRUE(SyncB("BtnUpload")->finish);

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
