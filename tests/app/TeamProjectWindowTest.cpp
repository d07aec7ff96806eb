// Team projects through the window against the real stand-in: the team commands are
// built, the start page's "team projects" button opens the team project list, and the
// open personal project becomes a team project from the logo menu, its personal file left
// as it was; a conversion that cannot be written leaves the open project personal. The
// sync dialog takes the description typed at once and Return; a member removed from the
// team keeps the unsynced work as a personal project.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Service/UUserAccess.h"
#include "app/FrameStartup.h"
#include "cloud/teamsync/Form.TeamProjectList.h"
#include "cloud/personal/UCloudUtils.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UEnterpriseFileManager.h"
#include "CloudEditorDriver.h"

#include <QAction>
#include <QDir>
#include <QMap>
#include <QScopeGuard>
#include <QSet>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <httplib.h>
#include <pugixml.hpp>

namespace {

using clouddriver::ReadFile;

std::string ProjectTypeOf(const QByteArray& AArchive)
{
    const TZipArchive zip(AArchive, false);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(QStringLiteral("Main.wfk")));
    return index.document_element().child("params").child("projectParam").attribute("projectType").value();
}

// Whether the wait window had been drawn when a team upload left: the window under it is
// drawn again before the work of the upload (saving, packing) holds it.
class TUploadWatch : public QObject, public IBeforeRequestCallback {
public:
    explicit TUploadWatch(TTeamProjectSync* ASync) : FSync(ASync) { QCoreApplication::instance()->installEventFilter(this); }
    ~TUploadWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    // request path -> whether the wait window showing when it left had been drawn
    QMap<QString, bool> Uploads;

    void BeforeRequest(TBaseRequest* ARequest) override
    {
        for (const char* path : {"/coprojectsync/push", "/coprojectsync/merge"})
            if (ARequest->GetURL().contains(QLatin1String(path))) {
                QWidget* wait = FSync ? FSync->WaitWindow() : nullptr;
                Uploads[QLatin1String(path)] = wait && wait->isVisible() && FDrawn.contains(wait);
            }
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && AWatched->objectName() == QLatin1String("FullScreenAlert"))
            FDrawn.insert(AWatched);
        return false;
    }

private:
    QPointer<TTeamProjectSync> FSync;
    QSet<QObject*> FDrawn;
};

// Answers the boxes that come one after the other: each one's text is kept and its named
// button clicked; the next answer waits for the next box.
void AnswerBoxesInTurn(std::shared_ptr<QStringList> ATexts, QStringList AButtons)
{
    if (AButtons.isEmpty())
        return;
    const QString button = AButtons.takeFirst();
    testsupport::OnModal([ATexts, AButtons, button](QDialog* ADialog) {
        ATexts->append(BoxText(ADialog));
        QAbstractButton* b = ADialog->findChild<QAbstractButton*>(button);
        AnswerBoxesInTurn(ATexts, AButtons);
        if (b)
            QTest::mouseClick(b, Qt::LeftButton);
        else
            ADialog->reject();
    });
}

} // namespace

class TeamProjectWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        TProjectManager::TUserInterface ui;
        ui.ShowSaveError = [this](const QString& AText, const QString&, const QString&) { FSaveError = AText; };
        TProjectManager::SetUserInterface(ui);
        Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        FPersonal = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(testsupport::WriteFixtureProject(FPersonal));
        ASSERT_TRUE(ShowActiveWindow(FWindow));
    }
    void TearDown() override
    {
        FWindow.reset();
        SetMainFormDialogs({});
        TProjectManager::SetUserInterface({});
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }
    TProjectManager* Project() const { return FWindow->Parts().ProjectManager; }
    QStringList StoreFiles() const
    {
        return QDir(EnterpriseFileManager().GetFileFolder()).entryList(QDir::Files);
    }
    // Sam joins the team Acme (owned by Olga) with the role given, signed in again.
    void JoinAcme(const char* ARole)
    {
        const std::int64_t olga = Accounts()->AddUser("olga@example.com", "olga-pw-1", "Olga");
        Accounts()->Store().Transaction([&] {
            TStandInStore& s = Accounts()->Store();
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            const std::int64_t team = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { team, olga });
            s.Exec("UPDATE users SET team_id = ?, team_role = ? WHERE email = 'sam@example.com'", { team, std::string(ARole) });
        });
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
    }
    // The open personal project made a team project from the logo menu.
    void ConvertOpenProject()
    {
        auto texts = std::make_shared<QStringList>();
        AnswerBoxesInTurn(texts, {QStringLiteral("BtnYes"), QStringLiteral("BtnOk")});
        ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
        ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
        ASSERT_TRUE(Project()->GetIsTeamProject());
    }

    testsupport::TempFolder FFiles;
    QString FPersonal, FSaveError;
    std::unique_ptr<TFrm_Main> FWindow;
};

TEST_F(TeamProjectWindowTest, TheStartPageOpensTheTeamProjectListAndTheTeamCommandsAreBuilt)
{
    for (const char* name : {"Act_EnterpriseNew", "Act_EnterpriseProjects", "Act_EnterpriseSync", "Act_EnterpriseShare",
                             "Act_EnterpriseRevision", "Act_EnterpriseContributors", "Act_EnterpriseUpdateToTeamFile"}) {
        QAction* action = FWindow->Action(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        EXPECT_TRUE(FWindow->Parts().Commands->Contains(QString::fromLatin1(name))) << name;
    }
    auto* startup = FWindow->findChild<QWidget*>(QStringLiteral("FrameStartup"));
    ASSERT_TRUE(startup);
    auto* button = startup->findChild<QPushButton*>(QStringLiteral("Btn_OpenCollaboration"));
    ASSERT_TRUE(button);
    if (!button->isVisible())
        if (auto* tabs = startup->findChild<QTabWidget*>(QStringLiteral("Tab_Collaboration")))
            tabs->setCurrentIndex(1);
    bool listed = false;
    CloseTeamProjectListWhenShown(&listed);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&listed] { return listed; }, 10000));
}

// The catalogue holds no action without its command; the window's own project commands
// are built beside it.
TEST_F(TeamProjectWindowTest, EveryActionOfTheWindowRunsACommand)
{
    const QStringList own = {QStringLiteral("Act_ProjectNew"),     QStringLiteral("Act_ProjectOpen"),
                             QStringLiteral("Act_ProjectSave"),    QStringLiteral("Act_ProjectClose"),
                             QStringLiteral("Act_ProjectHistory"), QStringLiteral("Act_Exit")};
    int catalogued = 0;
    for (QAction* action : FWindow->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = action->objectName();
        if (!name.startsWith(QLatin1String("Act_")) || own.contains(name))
            continue;
        ++catalogued;
        EXPECT_TRUE(FWindow->Parts().Commands->Contains(name)) << name.toStdString();
    }
    EXPECT_GT(catalogued, 100);
}

// Every page and master of a converted project is the converting user's from the start,
// in the open project and in the team file written, before any upload.
TEST_F(TeamProjectWindowTest, AConvertedProjectGivesEveryPageItsAuthorAndTeamData)
{
    const int sam = SignedInUser().NumericID();
    ASSERT_GT(sam, 0);
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    auto texts = std::make_shared<QStringList>();
    AnswerBoxesInTurn(texts, {QStringLiteral("BtnYes"), QStringLiteral("BtnOk")});
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
    ASSERT_TRUE(Project()->GetIsTeamProject());

    TWireDocument* document = Project()->GetDocument();
    EXPECT_EQ(document->EnterpriseParams()->FAuthor, sam);
    int nodes = 0;
    std::function<void(TWireAbstractNode*)> check = [&](TWireAbstractNode* ANode) {
        for (TWireAbstractNode* child : ANode->AllNodeItems()) {
            ++nodes;
            EXPECT_EQ(child->Author(), sam) << child->Title().toStdString();
            EXPECT_EQ(child->LastEditor(), sam) << child->Title().toStdString();
            EXPECT_EQ(child->SyncVersion(), 0) << child->Title().toStdString();
            EXPECT_TRUE(child->IsDataModified()) << child->Title().toStdString();
            check(child);
        }
    };
    check(document->MainModule());
    check(document->MasterModule());
    EXPECT_EQ(nodes, 4) << "Home, Shop, Cart and the master Header";

    // The file: the project's team data and each page's and master's.
    const TZipArchive zip(ReadFile(Project()->FileName()), false);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(QStringLiteral("Main.wfk")));
    const pugi::xml_node root = index.document_element();
    EXPECT_EQ(root.child("enterprise").attribute("author").as_int(), sam);
    int written = 0;
    std::function<void(const pugi::xml_node&)> checkXml = [&](const pugi::xml_node& AParent) {
        for (const pugi::xml_node& e : AParent.children()) {
            if (std::string(e.name()) != "page" && std::string(e.name()) != "master")
                continue;
            ++written;
            EXPECT_EQ(e.attribute("author").as_int(), sam) << e.attribute("name").value();
            EXPECT_EQ(e.attribute("lasteditor").as_int(), sam) << e.attribute("name").value();
            EXPECT_FALSE(std::string(e.attribute("ismodified").value()).empty()) << e.attribute("name").value();
            checkXml(e);
        }
    };
    checkXml(root.child("pages"));
    checkXml(root.child("masters"));
    EXPECT_EQ(written, 4);
}

TEST_F(TeamProjectWindowTest, AFailedConversionLeavesTheProjectPersonalAndALaterOneWritesATeamFile)
{
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    const QByteArray personal = ReadFile(FPersonal);
    const QString oldID = Project()->GetID();
    QAction* convert = FWindow->Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
    ASSERT_TRUE(convert && convert->isEnabled());

    // The team store cannot be written (a file stands where its folder belongs): the
    // question is answered Yes, the failure told.
    const QString store = EnterpriseFileManager().GetFileFolder();
    ASSERT_TRUE(QDir(store).removeRecursively());
    {
        QFile blocker(store);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    auto texts = std::make_shared<QStringList>();
    AnswerBoxesInTurn(texts, {QStringLiteral("BtnYes"), QStringLiteral("BtnOk")});
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
    EXPECT_EQ(texts->at(1), MessageTexts[msgEnterpriseProjectConvertFailedHint]);
    EXPECT_FALSE(Project()->GetIsTeamProject());
    EXPECT_EQ(Project()->GetDocument()->ProjectParam()->ProjectType, TWireProjectType::ptPersonalProject);
    EXPECT_EQ(Project()->GetID(), oldID);
    EXPECT_EQ(Project()->FileName(), FPersonal);
    // A later save (after any change) still writes the personal project it always was.
    Project()->GetDocument()->SetIsModified(true);
    ASSERT_TRUE(FWindow->Projects()->SaveProject());
    EXPECT_EQ(ProjectTypeOf(ReadFile(FPersonal)), "ptPersonalProject");

    // With the store writable the project becomes a team project in a file of its own.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().mkpath(store));
    const QByteArray saved = ReadFile(FPersonal);
    texts->clear();
    AnswerBoxesInTurn(texts, {QStringLiteral("BtnYes"), QStringLiteral("BtnOk")});
    ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([texts] { return texts->size() == 2; }, 10000));
    EXPECT_EQ(texts->at(1), MessageTexts[msgEnterpriseProjectHelperProjectUpdateSucceedHint]);
    ASSERT_EQ(StoreFiles().size(), 1);
    const QString teamFile = QDir(store).filePath(StoreFiles().first());
    EXPECT_TRUE(teamFile.endsWith(QLatin1String(".wft")));
    EXPECT_EQ(ProjectTypeOf(ReadFile(teamFile)), "ptTeamProject");
    EXPECT_TRUE(Project()->GetIsTeamProject());
    EXPECT_EQ(Project()->FileName(), teamFile);
    EXPECT_NE(Project()->GetID(), oldID);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectFileName(), teamFile);
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectID().isEmpty()) << "not uploaded yet";
    EXPECT_EQ(ReadFile(FPersonal), saved) << "the personal file stays for normal use";
    EXPECT_FALSE(convert->isVisible()) << "a team project is not converted again";
    // The team commands follow the open team project: sync and publish now, revisions and
    // contributors only once it is on the service.
    FWindow->UpdateActionStates();
    EXPECT_TRUE(FWindow->Action(QStringLiteral("Act_EnterpriseSync"))->isEnabled());
    EXPECT_TRUE(FWindow->Action(QStringLiteral("Act_EnterpriseShare"))->isEnabled());
    EXPECT_FALSE(FWindow->Action(QStringLiteral("Act_EnterpriseRevision"))->isEnabled());
    EXPECT_FALSE(FWindow->Action(QStringLiteral("Act_CloudProjectSync"))->isEnabled());
}


// The first upload's dialog has the keyboard in its description: "a b" typed at once
// (its blank never presses a button), Return confirms, and the revision carries it. The
// result's toast stays long enough to read.
TEST_F(TeamProjectWindowTest, TheSyncDialogTakesTheDescriptionTypedAtOnceAndReturnConfirms)
{
    JoinAcme("member");
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    ConvertOpenProject();
    ASSERT_FALSE(HasFatalFailure());

    TTeamProjectSync* sync = TTeamProjectSync::Of(Project());
    QSignalSpy finished(sync, &TTeamProjectSync::SyncFinished);
    bool asked = false;
    QString focused;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* dialog = qobject_cast<TFrm_EnterpriseSyncDlg*>(ADialog);
        if (!dialog) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        asked = true;
        testsupport::waitUntil([dialog] { return dialog->isActiveWindow(); }, 5000);
        // The keys go where the dialog's keyboard is.
        const auto keyboard = [dialog]() -> QWidget* { return dialog->focusWidget() ? dialog->focusWidget() : dialog; };
        focused = keyboard()->objectName();
        QTest::keyClicks(keyboard(), QStringLiteral("a b"));
        if (dialog->isVisible())
            QTest::keyClick(keyboard(), Qt::Key_Return);
    });
    testsupport::ClearToasts();
    ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() > 0; }, 30000));
    EXPECT_TRUE(asked);
    EXPECT_EQ(focused, QStringLiteral("Memo_Comments"));
    EXPECT_TRUE(finished.first().at(0).toBool()) << sync->LastMessage().toStdString();
    const QString syncID = TProjectHelper::SyncID(Project());
    ASSERT_FALSE(syncID.isEmpty());
    std::string message = "<none>";
    Accounts()->Store().Transaction([&] {
        if (auto row = Accounts()->Store().QueryOne("SELECT message FROM team_revisions WHERE project_id = ? ORDER BY rev DESC",
                                                    { syncID.toStdString() }))
            message = TStandInStore::Text((*row)[0]);
    });
    EXPECT_EQ(message, "a b");

    // The toast that tells the result stays for a time that grows with its text.
    int shownMs = 0;
    for (const testsupport::TToastSeen& toast : testsupport::ShownToasts())
        if (toast.Text == sync->LastMessage())
            shownMs = toast.Duration;
    EXPECT_GE(shownMs, 3000);
    EXPECT_GE(shownMs, 60 * int(sync->LastMessage().size()));
}

// A team upload, the first and a later one: once the sync dialog has closed, the window
// shows the wait window, drawn, before the upload's work and the upload itself start.
TEST_F(TeamProjectWindowTest, TheWindowIsDrawnUnderTheWaitWindowBeforeATeamUploadLeaves)
{
    JoinAcme("member");
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    ConvertOpenProject();
    ASSERT_FALSE(HasFatalFailure());
    auto watch = std::make_shared<TUploadWatch>(TTeamProjectSync::Of(Project()));
    TNetworkServiceGroup::Instance().RegisterCallback(watch);
    const auto unwatch = qScopeGuard([] { TNetworkServiceGroup::Instance().RegisterCallback(nullptr); });
    const clouddriver::TTeamSyncRun upload = clouddriver::TeamSync(FWindow.get());
    ASSERT_TRUE(upload.ok) << upload.message.toStdString();
    ASSERT_FALSE(clouddriver::EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("Later")).isEmpty());
    const clouddriver::TTeamSyncRun later = clouddriver::TeamSync(FWindow.get());
    ASSERT_TRUE(later.ok) << later.message.toStdString();
    EXPECT_TRUE(later.asked);
    ASSERT_TRUE(watch->Uploads.contains(QStringLiteral("/coprojectsync/push")));
    ASSERT_TRUE(watch->Uploads.contains(QStringLiteral("/coprojectsync/merge")));
    EXPECT_TRUE(watch->Uploads.value(QStringLiteral("/coprojectsync/push"))) << "the first upload";
    EXPECT_TRUE(watch->Uploads.value(QStringLiteral("/coprojectsync/merge"))) << "a later one";
}

// Sam works on a team project and is taken out of the team meanwhile. His next sync says
// why it is refused and offers to keep the work: Yes saves it as a personal project.
TEST_F(TeamProjectWindowTest, AMemberRemovedFromTheTeamKeepsUnsyncedWorkAsAPersonalProject)
{
    JoinAcme("member");
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    ConvertOpenProject();
    ASSERT_FALSE(HasFatalFailure());
    const clouddriver::TTeamSyncRun upload = clouddriver::TeamSync(FWindow.get());
    ASSERT_TRUE(upload.ok) << upload.message.toStdString();
    ASSERT_FALSE(clouddriver::EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("KeepMe")).isEmpty());

    // Olga removes Sam from the team.
    std::int64_t sam = 0, olga = 0;
    Accounts()->Store().Transaction([&] {
        sam = TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT id FROM users WHERE email = 'sam@example.com'"))[0]);
        olga = TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT id FROM users WHERE email = 'olga@example.com'"))[0]);
    });
    httplib::Client olgaClient("127.0.0.1", FServer->port());
    auto removed = olgaClient.Post("/v6/team/removemember?Token=" + Accounts()->NewSession(olga),
                                   httplib::Params { { "userID", std::to_string(sam) } });
    ASSERT_TRUE(removed && removed->body.find("\"code\":0") != std::string::npos) << (removed ? removed->body : "");
    // The removal ended Sam's sessions: he signs in again, as the editor asks him to.
    ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);

    const QString personal = FFiles.file(QStringLiteral("Kept.wf"));
    TMainFormDialogs dialogs = MainFormDialogs();
    dialogs.SelectSaveFile = [personal](const QString&, const QString&) { return personal; };
    SetMainFormDialogs(dialogs);
    QString offer;
    AnswerNextBox(&offer, "BtnYes");
    TTeamProjectSync* sync = TTeamProjectSync::Of(Project());
    QSignalSpy finished(sync, &TTeamProjectSync::SyncFinished);
    ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([&] { return finished.count() > 0 && QFileInfo::exists(personal); }, 30000))
        << offer.toStdString();
    EXPECT_FALSE(finished.first().at(0).toBool());
    EXPECT_TRUE(offer.contains(sync->LastMessage())) << offer.toStdString();
    EXPECT_TRUE(offer.contains(MessageTexts[msgEnterpriseSyncLeftTeamQuery])) << offer.toStdString();
    EXPECT_EQ(ProjectTypeOf(ReadFile(personal)), "ptPersonalProject");
    EXPECT_TRUE(clouddriver::Entry(personal, clouddriver::KHome).contains("KeepMe"));
}
