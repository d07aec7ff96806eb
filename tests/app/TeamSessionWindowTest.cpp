// Sessions the service ends, met through the real window with the editor's own account
// dialogs against the stand-in. Sam, a member of Olga's team, works on a team project when
// Olga takes him out of the team (which ends his sessions). His next sync signs him out
// cleanly (the account button shows nobody signed in) and offers the sign-in; signed in
// again, the sync goes on, says he was removed and offers his work as a personal project,
// proposed in his documents folder under the project's name, saved and opened. A member
// whose session ended meets the same offer from "My team", which lists the team once he
// signed in again.
#include "CloudEditorDriver.h"
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ProjectFixture.h"

#include "Libs/KvComs/FormPromptAgain.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireDocumentReader.h"
#include "app/UAccountFlows.h"
#include "cloud/View.EnterpriseLoginRegister.h"
#include "cloud/View.Welcome.h"
#include "libraries/icons/UWireReviewMessageIcon.h"

#include <QStandardPaths>
#include <httplib.h>
#include <pugixml.hpp>

namespace {

std::string StoredProjectType(const QByteArray& AArchive)
{
    const TZipArchive zip(AArchive, false);
    pugi::xml_document index;
    LoadProjectXml(index, zip.Read(QStringLiteral("Main.wfk")));
    return index.document_element().child("params").child("projectParam").attribute("projectType").value();
}

// Answers the dialogs that come one after the other while the editor runs: the question
// after the session ended, the sign-in dialog (the password typed, "Sign in" clicked),
// and any other message box (its text kept, AOther clicked, else its OK). Each click is made from the event
// loop, since it may open the next modal dialog.
} // namespace

class TSessionResponder : public QObject {
public:
    TSessionResponder(QString APassword, const char* AOther) : FPassword(std::move(APassword)), FOther(AOther)
    {
        FPoll.setInterval(10);
        connect(&FPoll, &QTimer::timeout, this, [this] { Step(); });
        FPoll.start();
    }
    QStringList Boxes;
    int SignInDialogs = 0;
    // Whether the window showed nobody signed in while the sign-in was offered.
    bool SignedOutWhileAsked = false;
    std::function<bool()> SignedOutNow;

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || FAnswered.contains(modal))
            return;
        if (auto* form = qobject_cast<TFrm_EnterpriseLoginRegister*>(modal)) {
            TFrame_EnterpriseLogin* login = form->LoginFrame();
            if (!login || !login->isVisible())
                return;
            FAnswered << modal;
            ++SignInDialogs;
            QTest::keyClicks(login->PasswordBox(), FPassword);
            Later(login->LoginButton());
            return;
        }
        // Message boxes and questions only: other dialogs are the test's own to answer.
        const bool box = qobject_cast<TFrm_ConfirmDlg*>(modal) || qobject_cast<TFrm_PromptAgain*>(modal);
        const QString text = box ? BoxText(modal) : QString();
        if (text.isEmpty())
            return;
        FAnswered << modal;
        Boxes << text;
        const bool offer = text == MessageTexts[msgUserSessionEnded];
        if (offer && SignedOutNow)
            SignedOutWhileAsked = SignedOutNow();
        auto* button = modal->findChild<QAbstractButton*>(QString::fromLatin1(offer ? "BtnYes" : FOther));
        if (!button)
            button = modal->findChild<QAbstractButton*>(QStringLiteral("BtnOk"));
        if (button)
            Later(button);
    }
    void Later(QAbstractButton* AButton)
    {
        const QPointer<QAbstractButton> button(AButton);
        QMetaObject::invokeMethod(this, [button] {
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
        }, Qt::QueuedConnection);
    }
    QString FPassword;
    const char* FOther;
    QTimer FPoll;
    QList<QPointer<QWidget>> FAnswered;
};

class TeamSessionWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        // The editor's own account dialogs.
        RegisterAccountDisplays();
        FreeUserManager();
        FSam = Accounts()->AddUser("sam@example.com", "sam-pw-1", "Sam");
        FOlga = Accounts()->AddUser("olga@example.com", "olga-pw-1", "Olga");
        Accounts()->Store().Transaction([&] {
            TStandInStore& s = Accounts()->Store();
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            FTeam = s.LastInsertId();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", {FTeam, FOlga});
            s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", {FTeam, FSam});
        });
        ASSERT_TRUE(SignIn("sam@example.com", "sam-pw-1").ok);
        FPersonal = FFiles.file(QStringLiteral("Shop.wf"));
        ASSERT_TRUE(testsupport::WriteFixtureProject(FPersonal));
        ASSERT_TRUE(ShowActiveWindow(FWindow));
    }
    void TearDown() override
    {
        FResponder.reset();
        FWindow.reset();
        SetMainFormDialogs({});
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
        TUserManager::RegisterDisplayClass(nullptr);
    }
    // Olga takes Sam out of the team through the service, as her own editor does.
    void OlgaRemovesSam()
    {
        httplib::Client olga("127.0.0.1", FServer->port());
        auto removed = olga.Post("/v6/team/removemember?Token=" + Accounts()->NewSession(FOlga),
                                 httplib::Params {{"userID", std::to_string(FSam)}});
        ASSERT_TRUE(removed && removed->body.find("\"code\":0") != std::string::npos) << (removed ? removed->body : "");
    }
    // Whether the window shows nobody signed in: the sign-in command offered and the
    // account button grey.
    bool WindowShowsSignedOut() const
    {
        QAction* login = FWindow->findChild<QAction*>(QStringLiteral("Act_Login"));
        TWireReviewMessageIcon* avatar = FWindow->Account()->UserAvatarButton();
        return !UserManager()->CurrentUser() && login && login->isVisible()
            && avatar->IconBmp() == UserManager()->GetDefaultAvatarGreySmall();
    }
    void Respond(const char* AOther)
    {
        FResponder = std::make_unique<TSessionResponder>(QStringLiteral("sam-pw-1"), AOther);
        FResponder->SignedOutNow = [this] { return WindowShowsSignedOut(); };
    }
    TProjectManager* Project() const { return FWindow->Parts().ProjectManager; }

    testsupport::TempFolder FFiles;
    QString FPersonal;
    std::int64_t FSam = 0, FOlga = 0, FTeam = 0;
    std::unique_ptr<TFrm_Main> FWindow;
    std::unique_ptr<TSessionResponder> FResponder;
};

TEST_F(TeamSessionWindowTest, ARemovedMemberIsSignedOutOffersTheSignInAndKeepsHisWorkAsAPersonalProject)
{
    FWindow->OpenProjectFromFile(FPersonal, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    {
        // The open project made a team project (Yes, then the report's OK) and uploaded.
        Respond("BtnYes");
        ASSERT_TRUE(ChooseFromLogoMenu(FWindow.get(), QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
        ASSERT_TRUE(testsupport::waitUntil([this] { return Project()->GetIsTeamProject(); }, 10000));
        FResponder.reset();
    }
    const clouddriver::TTeamSyncRun upload = clouddriver::TeamSync(FWindow.get());
    ASSERT_TRUE(upload.ok) << upload.message.toStdString();
    ASSERT_FALSE(clouddriver::EditPage(FWindow.get(), QStringLiteral("Home"), QStringLiteral("KeepMe")).isEmpty());
    const QString title = Project()->GetName();
    const QString teamFile = Project()->FileName();

    OlgaRemovesSam();
    ASSERT_FALSE(HasFatalFailure());
    // Where the work is saved: the user's choice, proposed in his documents folder under
    // the project's own name (he takes what is proposed).
    QString proposed;
    TMainFormDialogs dialogs = MainFormDialogs();
    dialogs.SelectSaveFile = [&proposed](const QString&, const QString& AProposed) {
        proposed = AProposed;
        return AProposed;
    };
    SetMainFormDialogs(dialogs);
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    Respond("BtnYes");
    ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    const QString expected = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(SafeFileComponent(title) + QStringLiteral(".wf"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return Project() && Project()->FileName() == expected; }, 60000))
        << FResponder->Boxes.join(QStringLiteral(" | ")).toStdString() << " proposed " << proposed.toStdString();

    // Signed out when the service ended the session, and asked to sign in, once.
    ASSERT_GE(FResponder->Boxes.size(), 2) << FResponder->Boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(FResponder->Boxes.at(0), MessageTexts[msgUserSessionEnded]);
    EXPECT_TRUE(FResponder->SignedOutWhileAsked);
    EXPECT_EQ(FResponder->SignInDialogs, 1);
    ASSERT_TRUE(UserManager()->CurrentUser());
    EXPECT_EQ(UserManager()->CurrentUser()->Email(), QStringLiteral("sam@example.com"));
    // Signed in again, the same sync said he was removed and offered his work.
    EXPECT_EQ(FResponder->Boxes.at(1), MessageTexts[msgEnterpriseSyncRemovedFromTeam] + QStringLiteral("\r\n")
                                           + MessageTexts[msgEnterpriseSyncLeftTeamQuery]);
    EXPECT_EQ(FResponder->Boxes.size(), 2) << FResponder->Boxes.join(QStringLiteral(" | ")).toStdString();
    // Saved where proposed, and open in the window as a personal project with his work.
    EXPECT_EQ(proposed, expected);
    EXPECT_FALSE(Project()->GetIsTeamProject());
    EXPECT_EQ(StoredProjectType(clouddriver::ReadFile(expected)), "ptPersonalProject");
    EXPECT_TRUE(clouddriver::Entry(expected, clouddriver::KHome).contains("KeepMe"));
    EXPECT_TRUE(QFileInfo::exists(teamFile)) << "the team copy stays where it was";
}

// Sam's session ended at the service (he was taken out of the team and came back by the
// invitation link meanwhile): "My team" does not work with it, the editor signs him out,
// and once he signed in again from the offer, "My team" lists his team.
TEST_F(TeamSessionWindowTest, MyTeamWithAnEndedSessionOffersTheSignInAndWorksAfterIt)
{
    OlgaRemovesSam();
    ASSERT_FALSE(HasFatalFailure());
    Accounts()->Store().Transaction([&] {
        Accounts()->Store().Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", {FTeam, FSam});
    });
    ASSERT_TRUE(UserManager()->CurrentUser()) << "the editor still holds the ended session";
    Respond("BtnOk");
    QStringList others;
    const auto openMyTeam = [this, &others](int* AListed) {
        testsupport::OnModal([AListed, &others](QDialog* ADialog) {
            auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
            if (!dialog) {
                others << QString::fromLatin1(ADialog->metaObject()->className()) + QLatin1Char(' ') + BoxText(ADialog);
                ADialog->reject();
                return;
            }
            testsupport::waitUntil([dialog] { return !dialog->IsBusy(); }, 20000);
            *AListed = dialog->Lst_Members->count();
            QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
        });
        ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
        ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_TeamProject"),
                                          QStringLiteral("Act_EnterpriseMember")));
    };
    int listed = -1;
    openMyTeam(&listed);
    ASSERT_TRUE(testsupport::waitUntil([this] { return FResponder->SignInDialogs == 1 && UserManager()->CurrentUser(); }, 30000))
        << FResponder->Boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(FResponder->SignedOutWhileAsked);
    EXPECT_TRUE(FResponder->Boxes.contains(MessageTexts[msgUserSessionEnded]))
        << FResponder->Boxes.join(QStringLiteral(" | ")).toStdString();

    // Signed in again: "My team" lists Olga and Sam.
    ASSERT_TRUE(testsupport::waitUntil([] { return !QApplication::activeModalWidget(); }, 20000));
    listed = -1;
    openMyTeam(&listed);
    ASSERT_TRUE(testsupport::waitUntil([&listed] { return listed >= 0; }, 30000)) << others.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(listed, 2);
}
