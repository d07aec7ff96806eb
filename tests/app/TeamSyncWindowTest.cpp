// An open team project through the window's own menus and buttons, against the real
// stand-in, with a second editor in a process of its own (this executable started again
// in the second editor's role of CloudSyncWindowTest.cpp, whose commands it carries out).
// Editor A turns its project into a team project and uploads it from the sync button;
// editor B changes a page and syncs; A opens the project again and its badge shows that
// the team has changes; A syncs from the sync button and from the cloud menu, lists the
// revisions and publishes from the menus (and from the phone preview's hint), gets a new
// share link and sends a note to reviewers from the published dialog; A changes a page
// and closes the window: the sync question comes first, the close goes on after the sync.
#include "CloudEditorDriver.h"
#include "SecondEditorProcess.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/FormPromptAgain.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PWirefold/Export/View.LocalWebServer.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "cloud/personal/FormCloudPublish.h"
#include "cloud/personal/FormShareOptions.h"
#include "editor/canvas/USyncButton.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace clouddriver;
using namespace secondeditor;

namespace {

// The second editor's role, registered by CloudSyncWindowTest.cpp in this executable.
const char* const KTeamSecondEditorVariable = "WIREFOLD_CLOUD_SECOND_EDITOR";
const char* const KTeamSecondEditorHostVariable = "WIREFOLD_CLOUD_SECOND_EDITOR_HOST";

// The names of the actions a menu shows, separators left out.
QStringList ShownEntries(const QMenu* AMenu)
{
    QStringList out;
    for (QAction* a : AMenu->actions())
        if (a->isVisible() && !a->isSeparator())
            out << a->objectName();
    return out;
}

} // namespace

class TeamSyncWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        // Sam owns a team; Bob belongs to it.
        Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        FBob = Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
        Accounts()->Store().Transaction([&] {
            TStandInStore& s = Accounts()->Store();
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            const std::int64_t team = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE email = 'sam@example.com'", {team});
            s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", {team, FBob});
        });
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        TZipArchive zip;
        for (const auto& [name, data] : testsupport::FixtureProjectEntries())
            zip.Write(name, data);
        FFile = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(SaveFileAtomically(FFile, zip.Commit()));
    }
    void TearDown() override
    {
        FEditorB.reset();
        FWindow.reset();
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }

    QToolButton* ToolButton(const char* AName) const
    {
        return FWindow->Parts().ToolBar->findChild<QToolButton*>(QString::fromLatin1(AName));
    }
    TSyncButton* Badge() const { return FWindow->findChild<TSyncButton*>(QStringLiteral("FSyncStateBtn")); }
    std::function<void()> Click(const char* AButton) const
    {
        return [this, AButton] {
            QToolButton* button = ToolButton(AButton);
            ASSERT_TRUE(button && button->isVisible() && button->isEnabled()) << AButton;
            QTest::mouseClick(button, Qt::LeftButton);
        };
    }
    std::function<void()> FromCloudMenu(const char* AAction) const
    {
        return [this, AAction] {
            ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), QString::fromLatin1(AAction)));
        };
    }
    // The visible entries of the cloud sub-menu and of the menu under the arrow beside the
    // sync button.
    std::pair<QStringList, QStringList> SyncMenus()
    {
        QStringList cloud;
        ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_CloudHot"), [](QAction*) { return false; },
                              [&cloud](QMenu* AMenu) { cloud = ShownEntries(AMenu); });
        return {cloud, SyncArrowEntries(FWindow.get())};
    }
    std::string StoredShareURL(const QString& AProject)
    {
        std::string url;
        Accounts()->Store().Transaction([&] {
            url = TStandInStore::Text(
                (*Accounts()->Store().QueryOne("SELECT share_url FROM projects WHERE id = ?", {AProject.toStdString()}))[0]);
        });
        return url;
    }
    int StoredRevisions(const QString& AProject)
    {
        int n = 0;
        Accounts()->Store().Transaction([&] {
            n = int(TStandInStore::Int((*Accounts()->Store().QueryOne(
                "SELECT COUNT(*) FROM team_revisions WHERE project_id = ?", {AProject.toStdString()}))[0]));
        });
        return n;
    }

    // What the published dialog showed and did: its link, the new link after "Reset URL"
    // with the toast that said so, and the addresses the review note went to.
    struct TPublished {
        bool Shown = false;
        QString Title, Link, NewLink, ResetToast, ReviewTo, ReviewBox;
        bool ReviewSent = false;
    };
    // Watches for the published dialog; with AAct it resets the link and sends the review
    // note, else it only reads the link; Close closes it.
    std::shared_ptr<TPublished> OnPublished(bool AAct)
    {
        auto seen = std::make_shared<TPublished>();
        auto* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, seen, AAct] {
            auto* alert = qobject_cast<TFrm_ReleaseAlert*>(QApplication::activeModalWidget());
            if (!alert || !alert->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            seen->Shown = true;
            seen->Title = alert->LabTitle()->text();
            seen->Link = alert->ShareURL();
            if (AAct) {
                testsupport::ClearToasts();
                QTest::mouseClick(alert->Btn_ResetUrl, Qt::LeftButton);
                testsupport::waitUntil([&] { return alert->ShareURL() != seen->Link; }, 20000);
                seen->NewLink = alert->ShareURL();
                if (!testsupport::ShownToasts().isEmpty())
                    seen->ResetToast = testsupport::ShownToasts().last().Text;
                testsupport::OnModal([seen](QDialog* ADialog) {
                    auto* review = qobject_cast<TForm_SendReview*>(ADialog);
                    if (!review) {
                        ADD_FAILURE() << ADialog->metaObject()->className();
                        ADialog->reject();
                        return;
                    }
                    // The team project's contributors are offered as its reviewers.
                    testsupport::waitUntil([review] { return !review->Memo_Email->toPlainText().isEmpty(); }, 20000);
                    seen->ReviewTo = review->Memo_Email->toPlainText();
                    AnswerBoxOver(TForm_SendReview::staticMetaObject, &seen->ReviewBox, "BtnOk");
                    QTest::mouseClick(review->Btn_Send, Qt::LeftButton);
                    seen->ReviewSent = testsupport::waitUntil([review] { return !review->isVisible(); }, 20000);
                });
                QTest::mouseClick(alert->Btn_Review, Qt::LeftButton);
            }
            QTest::mouseClick(alert->Btn_Close, Qt::LeftButton);
        });
        poll->start();
        return seen;
    }

    testsupport::TempFolder FFiles;
    QString FFile;
    std::int64_t FBob = 0;
    std::unique_ptr<TFrm_Main> FWindow;
    std::unique_ptr<TSecondEditor> FEditorB;
};

TEST_F(TeamSyncWindowTest, ATeamProjectIsSyncedPublishedAndClosedFromTheWindowsMenusAndButtons)
{
    FWindow = std::make_unique<TFrm_Main>();
    FWindow->Initialize();
    FWindow->resize(1280, 800);
    FWindow->show();
    ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
    // Wide enough that no tool bar button the test clicks is folded into the bar's menu.
    FWindow->resize(1920, 1080);
    ASSERT_TRUE(testsupport::waitUntil([this] { return FWindow->size() == QSize(1920, 1080); }, 5000));
    ASSERT_TRUE(ComeBackTo(FWindow.get()));
    TFrm_Main* w = FWindow.get();
    w->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(w->Parts().PageWorker);
    ASSERT_TRUE(testsupport::waitUntil([w] { return !w->PersonalCloud()->PersonalCloudManager()->IsRuning(); }, 20000));
    ASSERT_TRUE(ComeBackTo(w));
    const auto [personalCloud, personalArrow] = SyncMenus();
    EXPECT_TRUE(personalCloud.contains(QStringLiteral("Act_CloudProjectSync")));
    EXPECT_EQ(personalArrow, (QStringList{QStringLiteral("Act_CloudProjectShare"), QStringLiteral("Act_CloudProjectVersion")}));

    // The logo menu's conversion, its question answered Yes and its report OK.
    auto texts = std::make_shared<QStringList>();
    testsupport::OnModal([texts](QDialog* AQuestion) {
        texts->append(BoxText(AQuestion));
        AnswerNextBox(nullptr, "BtnOk");
        QTest::mouseClick(AQuestion->findChild<QAbstractButton*>(QStringLiteral("BtnYes")), Qt::LeftButton);
    });
    ASSERT_TRUE(ComeBackTo(w));
    ASSERT_TRUE(ChooseFromLogoMenu(w, QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    ASSERT_TRUE(testsupport::waitUntil([w] { return w->Parts().ProjectManager->GetIsTeamProject(); }, 10000));
    const QString title = w->Parts().ProjectManager->GetName();

    // The menus and the sync button run the team's commands now; Ctrl+F5 goes with them.
    ASSERT_TRUE(ComeBackTo(w));
    const auto [teamCloud, teamArrow] = SyncMenus();
    for (const char* name : {"Act_EnterpriseSync", "Act_EnterpriseShare", "Act_EnterpriseRevision", "Act_EnterpriseHelp"})
        EXPECT_TRUE(teamCloud.contains(QString::fromLatin1(name))) << name;
    for (const char* name : {"Act_CloudProjectSync", "Act_CloudProjectShare", "Act_CloudProjectVersion", "Act_CloudProjectHelp"})
        EXPECT_FALSE(teamCloud.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(teamArrow, (QStringList{QStringLiteral("Act_EnterpriseShare"), QStringLiteral("Act_EnterpriseRevision")}));
    EXPECT_EQ(w->Action(QStringLiteral("Act_EnterpriseSync"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F5")));
    EXPECT_TRUE(w->Action(QStringLiteral("Act_CloudProjectSync"))->shortcut().isEmpty());
    EXPECT_EQ(ToolButton("Btn_SyncProject")->toolTip(), QStringLiteral("Cloud sync (Ctrl+F5)"));
    // Never uploaded: the badge says there is something to sync.
    ASSERT_TRUE(Badge());
    EXPECT_TRUE(testsupport::waitUntil([this] { return Badge()->SyncState() == TSyncState::SyChange; }, 10000));

    // The first upload from the sync button.
    const TTeamSyncRun upload = TeamSync(w, QString(), Click("Btn_SyncProject"));
    ASSERT_TRUE(upload.asked);
    ASSERT_TRUE(upload.ok) << upload.message.toStdString();
    const QString syncID = TProjectHelper::SyncID(w->Parts().ProjectManager);
    ASSERT_FALSE(syncID.isEmpty());
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyFinish);
    // Bob contributes; the uploader's hold on the cart page is let go so that he may take it.
    Accounts()->Store().Transaction([&] {
        TStandInStore& s = Accounts()->Store();
        s.Exec("INSERT INTO contributors (project_id, user_id) VALUES (?, ?)", {syncID.toStdString(), FBob});
        s.Exec("DELETE FROM page_locks WHERE project_id = ? AND page_id = ?",
               {syncID.toStdString(), testsupport::fixture::Cart.toStdString()});
    });

    // A closes the project (in step with the team: nothing is asked); B changes the cart
    // page and syncs.
    QString askedOnClose;
    AnswerNextBox(&askedOnClose, "BtnNo");
    ASSERT_TRUE(ComeBackTo(w));
    QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(testsupport::waitUntil([w] { return !w->Parts().PageWorker; }, 10000));
    EXPECT_TRUE(askedOnClose.isEmpty()) << askedOnClose.toStdString();
    // The close asked nothing: the answer left waiting must not meet a later dialog.
    testsupport::StopModalWatches();
    const int revisionsBeforeB = StoredRevisions(syncID);
    FEditorB = std::make_unique<TSecondEditor>(FServer->baseUrl(), KTeamSecondEditorVariable, KTeamSecondEditorHostVariable,
                                               "CloudSecondEditor.Run");
    TSecondEditor* b = FEditorB.get();
    ASSERT_TRUE(b->Command(QStringLiteral("signin bob@example.com bob-pw-1")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(b->Command(QStringLiteral("teamopen ") + title).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(b->Command(QStringLiteral("lock Cart")).value(QStringLiteral("ok")).toBool());
    ASSERT_TRUE(b->Command(QStringLiteral("edit Cart EditorB1")).value(QStringLiteral("ok")).toBool());
    const TTeamSyncRun syncB = TTeamSyncRun::FromJson(b->Command(QStringLiteral("teamsync")));
    ASSERT_TRUE(syncB.ok) << syncB.message.toStdString();
    EXPECT_GT(StoredRevisions(syncID), revisionsBeforeB);

    // A opens it again from the start page's list: the badge shows that the team has
    // changes A has not.
    ASSERT_TRUE(OpenTeamProject(w, title));
    EXPECT_TRUE(testsupport::waitUntil([this] { return Badge()->SyncState() == TSyncState::SyChange; }, 20000));
    EXPECT_FALSE(Entry(w->Parts().ProjectManager->FileName(), KCart).contains("EditorB1"));

    // A syncs from the sync button: B's page arrives; then from the cloud menu: in step.
    const TTeamSyncRun pull = TeamSync(w, QString(), Click("Btn_SyncProject"));
    ASSERT_TRUE(pull.ok) << pull.message.toStdString();
    EXPECT_TRUE(Entry(w->Parts().ProjectManager->FileName(), KCart).contains("EditorB1"));
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyFinish);
    const TTeamSyncRun inStep = TeamSync(w, QString(), FromCloudMenu("Act_EnterpriseSync"));
    EXPECT_TRUE(inStep.ok) << inStep.message.toStdString();
    EXPECT_FALSE(inStep.asked);
    EXPECT_EQ(inStep.message, MessageTexts[msgEnterpriseProjectSyncSucceedHint]);
    EXPECT_EQ(Badge()->SyncState(), TSyncState::SyFinish);

    // The revision history from the cloud menu lists the team's revisions.
    int listed = -1;
    testsupport::OnModal([&listed](QDialog* ADialog) {
        auto* history = qobject_cast<TFormTeamProjectRevisions*>(ADialog);
        if (!history) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        testsupport::waitUntil([history] { return !history->IsBusy() && !history->Rows().empty(); }, 20000);
        listed = int(history->Rows().size());
        static_cast<QDialog*>(history)->reject();
    });
    ASSERT_TRUE(ComeBackTo(w));
    FromCloudMenu("Act_EnterpriseRevision")();
    ASSERT_TRUE(testsupport::waitUntil([&listed] { return listed >= 0; }, 30000));
    EXPECT_EQ(listed, StoredRevisions(syncID));

    // Publish from the cloud menu; in the published dialog a new link and the note to the
    // project's reviewers.
    ClearCodeLines();
    auto published = OnPublished(true);
    ASSERT_TRUE(ComeBackTo(w));
    FromCloudMenu("Act_EnterpriseShare")();
    ASSERT_TRUE(testsupport::waitUntil([&] { return published->Shown && !qobject_cast<TFrm_ReleaseAlert*>(QApplication::activeModalWidget()); }, 30000));
    EXPECT_FALSE(published->Link.isEmpty());
    EXPECT_EQ(published->Title, MessageTexts[msgPrompt]);
    EXPECT_EQ(published->NewLink.toStdString(), StoredShareURL(syncID));
    EXPECT_NE(published->NewLink, published->Link);
    EXPECT_EQ(published->ResetToast, MessageTexts[msgCloudResetURLSucceedHint]);
    EXPECT_TRUE(published->ReviewTo.contains(QLatin1String("bob@example.com"))) << published->ReviewTo.toStdString();
    EXPECT_EQ(published->ReviewBox, MessageTexts[msgEnterpriseReviewNodifySuccess]);
    EXPECT_TRUE(published->ReviewSent) << "the note went and its dialog closed";
    bool noted = false;
    for (const std::string& line : CodeLines())
        noted = noted || (line.find("review note for project " + syncID.toStdString()) != std::string::npos
                          && line.find("bob@example.com") != std::string::npos);
    EXPECT_TRUE(noted);

    // The phone preview's hint: "Publish" publishes the team project too.
    GetAppOption()->IsShowDownloadAppForm = true;
    auto again = OnPublished(false);
    testsupport::OnModal([](QDialog* ADialog) {
        auto* hint = qobject_cast<TForm_DownloadApp*>(ADialog);
        if (!hint) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        QTest::mouseClick(hint->Btn_Publish, Qt::LeftButton);
    });
    ASSERT_TRUE(ComeBackTo(w));
    Click("Btn_QRCode")();
    ASSERT_TRUE(testsupport::waitUntil([&] { return again->Shown && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_EQ(again->Link.toStdString(), StoredShareURL(syncID));

    // A changes the home page and closes the window: the sync question comes while the
    // window still shows the project; the sync sends the change; then the window closes.
    ASSERT_TRUE(ComeBackTo(w));
    ASSERT_FALSE(EditPage(w, QStringLiteral("Home"), QStringLiteral("EditorA2")).isEmpty());
    EXPECT_TRUE(testsupport::waitUntil([this] { return Badge()->SyncState() == TSyncState::SyChange; }, 10000));
    const int revisionsBeforeClose = StoredRevisions(syncID);
    struct {
        QString Text;
        bool WindowShown = false;
        int Revisions = -1;
    } asked;
    testsupport::OnModal([&](QDialog* ADialog) {
        asked.Text = BoxText(ADialog);
        asked.WindowShown = w->isVisible() && w->Parts().PageWorker;
        asked.Revisions = StoredRevisions(syncID);
        if (auto* yes = ADialog->findChild<QAbstractButton*>(QStringLiteral("BtnYes")))
            QTest::mouseClick(yes, Qt::LeftButton);
        else
            ADialog->reject();
    });
    bool syncAsked = false;
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &syncAsked] {
        auto* dialog = qobject_cast<TFrm_EnterpriseSyncDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        syncAsked = true;
        QTest::mouseClick(dialog->Btn_Sync, Qt::LeftButton);
    });
    poll->start();
    ASSERT_TRUE(ComeBackTo(w));
    ASSERT_TRUE(ChooseFromLogoMenu(w, QStringLiteral("Act_Exit")));
    ASSERT_TRUE(testsupport::waitUntil([w] { return !w->isVisible(); }, 60000));
    EXPECT_EQ(asked.Text, MessageTexts[msgEnterpriseProjectCloseSyncQuery]);
    EXPECT_TRUE(asked.WindowShown);
    EXPECT_EQ(asked.Revisions, revisionsBeforeClose);
    EXPECT_TRUE(syncAsked);
    EXPECT_GT(StoredRevisions(syncID), revisionsBeforeClose);
    EXPECT_EQ(w->Parts().PageWorker, nullptr) << "the project closed";
    EXPECT_TRUE(b->Finish()) << "the second editor's own checks failed";
}
