// Team members through the window against the real stand-in: the team owner opens team
// management from the start page, adds a member by typing the address, gives a role and
// a group through the row's combos and removes the member again after a question; an
// account registered on its own joins through the invitation link the owner copies, and
// comes back the same way after a removal. The stand-in's store follows each step.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ComboSupport.h"

#include "Libs/KvComs/UAppStatus.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "app/FrameStartup.h"
#include "cloud/teamadmin/FormEnterpriseProjectContributors.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "support/ToastSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <httplib.h>

class TeamMembersWindowTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        if (HasFatalFailure())
            return;
        EnsureWindowEnvironment();
        ReleaseAppStatusManager();
        ASSERT_TRUE(RegisterTeamOwner(QStringLiteral("owner@example.com"), QStringLiteral("owner-pw1"), QStringLiteral("Acme")));
        bool done = false;
        QObject owner;
        EnterpriseNetManager()->GroupAdd(&owner, { 0, QStringLiteral("Design") }, [&](const TEnterpriseGroupInfo& AGroup) {
            FDesign = AGroup.FGroupID;
            done = true;
        }, [&](const QString&) { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        ASSERT_GT(FDesign, 0);
        FWindow = std::make_unique<TFrm_Main>();
        FWindow->Initialize();
        FWindow->resize(1280, 800);
        FWindow->show();
        ASSERT_TRUE(testsupport::waitUntil([] { return IsFirstShowDone(); }, 20000));
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
    void TearDown() override
    {
        FWindow.reset();
        HistoryProjectManager()->CleanAll();
        ReleaseAppStatusManager();
        AccountTest::TearDown();
    }
    // (team role, group) of the account on the stand-in; role empty when there is none.
    std::pair<std::string, std::int64_t> Stored(const std::string& AEmail)
    {
        std::pair<std::string, std::int64_t> out { std::string(), -1 };
        Accounts()->Store().Transaction([&] {
            if (auto row = Accounts()->Store().QueryOne("SELECT team_role, team_group, team_id FROM users WHERE email = ?", { AEmail }))
                out = { TStandInStore::Int((*row)[2]) > 0 ? TStandInStore::Text((*row)[0]) : std::string("none"),
                        TStandInStore::Int((*row)[1]) };
        });
        return out;
    }
    // Opens team management from the start page's team tab and runs AWork once the
    // member list has come; the dialog is closed afterwards. Failures are collected.
    void WithTeamManagement(const std::function<void(TFrm_EnterpriseMemberManager*)>& AWork)
    {
        TFrameStartup* page = FWindow->Parts().StartPage;
        ASSERT_TRUE(page);
        QTabBar* tabs = page->ProjectTypeTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        auto* button = page->findChild<QPushButton*>(QStringLiteral("Btn_TeamManager"));
        ASSERT_TRUE(button && button->isVisible());
        bool ran = false;
        testsupport::OnModal([&](QDialog* ADialog) {
            ran = true;
            auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
            if (!dialog) {
                FFailures.push_back("not the team management dialog");
                ADialog->reject();
                return;
            }
            if (testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() > 0; }, 10000))
                AWork(dialog);
            else
                FFailures.push_back("the member list");
            QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(ran);
    }
    bool Check(bool AOk, const std::string& AWhat)
    {
        if (!AOk)
            FFailures.push_back(AWhat);
        return AOk;
    }
    // A click on the member's row selects it.
    static void ClickRow(TFrm_EnterpriseMemberManager* ADialog, qint32 AMemberID)
    {
        TMemberListBoxItem* row = ADialog->RowOf(AMemberID);
        if (!row)
            return;
        const QRect rect = ADialog->Lst_Members->visualItemRect(row);
        QTest::mouseClick(ADialog->Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
    }
    // What the invited account's browser does with the link: the page, then the sign-in.
    // Answers the HTTP status of the sign-in (0: no answer).
    int JoinInBrowser(const QString& ALink, const std::string& AEmail, const std::string& APassword)
    {
        const QString base = FServer->baseUrl();
        if (!ALink.startsWith(base))
            return 0;
        const std::string target = ALink.mid(base.size()).toStdString();
        httplib::Client browser("127.0.0.1", FServer->port());
        auto page = browser.Get(target);
        if (!page || page->status != 200 || page->body.find("Acme") == std::string::npos)
            return 0;
        auto joined = browser.Post("/team/join", httplib::Params { { "code", target.substr(target.find("code=") + 5) },
                                                                   { "email", AEmail }, { "password", APassword } });
        return joined ? joined->status : 0;
    }
    static void ChooseByKeys(QComboBox* ACombo, const QString& AText)
    {
        ASSERT_TRUE(testsupport::ChooseByKeys(ACombo, AText)) << AText.toStdString();
    }

    std::unique_ptr<TFrm_Main> FWindow;
    qint32 FDesign = 0;
    std::vector<std::string> FFailures;
};

TEST_F(TeamMembersWindowTest, TheOwnerAddsAMemberGivesRoleAndGroupAndRemovesThem)
{
    QAction* action = FWindow->Action(QStringLiteral("Act_EnterpriseMember"));
    ASSERT_TRUE(action);
    EXPECT_TRUE(FWindow->Parts().Commands->Contains(action->objectName()));
    EXPECT_TRUE(action->isEnabled());
    auto* teamMenu = FWindow->findChild<QMenu*>(QStringLiteral("Mu_TeamProject"));
    ASSERT_TRUE(teamMenu);
    EXPECT_TRUE(teamMenu->actions().contains(action));

    const std::string email = "nina@example.com";
    WithTeamManagement([&](TFrm_EnterpriseMemberManager* dialog) {
        if (!Check(dialog->Lst_Members->count() == 1, "the owner's list"))
            return;

        // Add: the address, name and password typed, the role and group chosen by keys.
        testsupport::OnModal([&](QDialog* AAdd) {
            auto* add = qobject_cast<TFrm_EnterpriseAddMemberDlg*>(AAdd);
            if (!Check(add != nullptr, "the add dialog")) {
                AAdd->reject();
                return;
            }
            QTest::keyClicks(add->Edt_Email, QString::fromStdString(email));
            QTest::keyClicks(add->Edt_Name, "Nina");
            QTest::keyClicks(add->Edt_Password, "nina-pw-1");
            ChooseByKeys(add->Cmb_Role, "Member");
            ChooseByKeys(add->Cmb_Group, "Design");
            QTest::mouseClick(add->ButtonOK(), Qt::LeftButton);
        });
        QTest::mouseClick(dialog->Btn_Add, Qt::LeftButton);
        if (!Check(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() == 2; }, 10000),
                   "the new member's row"))
            return;
        Check(Stored(email) == std::make_pair(std::string("member"), std::int64_t(FDesign)), "stored as a member of Design");
        const qint32 id = dialog->Presenter()->MemberList().back().FID;

        // The row's combos: a guest, then no group.
        ClickRow(dialog, id);
        if (!Check(dialog->RowRoleCombo() && dialog->RowGroupCombo(), "the row's combos"))
            return;
        ChooseByKeys(dialog->RowRoleCombo(), "Guest");
        Check(testsupport::waitUntil([&] { return Stored(email).first == "guest" && !dialog->IsBusy(); }, 10000), "made a guest");
        ChooseByKeys(dialog->RowGroupCombo(), "None");
        Check(testsupport::waitUntil([&] { return Stored(email).second == 0 && !dialog->IsBusy(); }, 10000), "out of Design");
        Check(dialog->RowOf(id)->MemberInfo().FRole == erGuest, "the row shows a guest");

        // Remove: the question names the member; No keeps her, Yes removes her.
        Check(dialog->Btn_Remove->isEnabled(), "Remove enabled for the member");
        QString asked;
        AnswerNextBox(&asked, "BtnNo");
        QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
        Check(asked.contains(QLatin1String("Nina")), "the removal asked about Nina: " + asked.toStdString());
        Check(testsupport::waitUntil([dialog] { return !dialog->IsBusy(); }, 10000) && dialog->Lst_Members->count() == 2
                  && Stored(email).first == "guest",
              "No keeps her");
        AnswerNextBox(nullptr, "BtnYes");
        QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
        Check(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() == 1; }, 10000),
              "the row gone");
        Check(Stored(email).first == "none", "out of the team");
    });
    for (const std::string& f : FFailures)
        ADD_FAILURE() << f;
}

// Bob registered on his own. The owner copies the invitation link from "Invite"; Bob's
// browser opens it and he signs in there: he is a member, and the owner's Refresh lists
// him. Removed again (after the question), the message tells that the invitation link was
// renewed; he cannot be added as a new account, and the link he kept opens nothing; the
// renewed link "Invite" copies, or one the owner makes anew at the stand-in, brings him back.
TEST_F(TeamMembersWindowTest, AnAccountJoinsThroughTheInvitationLinkAndComesBackAfterARemoval)
{
    const std::string bob = "bob@example.com";
    Accounts()->AddUser(bob, "bob-pw-1", "Bob");
    WithTeamManagement([&](TFrm_EnterpriseMemberManager* ADialog) {
        Check(ADialog->Btn_Invite->isVisible() && ADialog->Btn_Invite->isEnabled(), "Invite offered to the owner");
        const auto copyLink = [&] {
            QString copied;
            testsupport::OnModal([&](QDialog* AInvite) {
                auto* invite = qobject_cast<TFormInviteMember*>(AInvite);
                if (!invite) {
                    Check(false, "the invitation dialog");
                    AInvite->reject();
                    return;
                }
                Check(testsupport::waitUntil([invite] { return invite->Btn_Copy->isEnabled() && !invite->Edt_URL->text().isEmpty(); },
                                             10000),
                      "the link arrives");
                QTest::mouseClick(invite->Btn_Copy, Qt::LeftButton);
                copied = QGuiApplication::clipboard()->text();
                Check(copied == invite->Edt_URL->text(), "Copy puts the link on the clipboard");
                QTest::mouseClick(invite->ButtonCancel(), Qt::LeftButton);
            });
            QTest::mouseClick(ADialog->Btn_Invite, Qt::LeftButton);
            Check(!copied.isEmpty(), "a link copied");
            return copied;
        };
        const QString link = copyLink();

        Check(JoinInBrowser(link, bob, "wrong-pw") == 403, "a wrong password is refused");
        Check(Stored(bob).first == "none", "not joined with a wrong password");
        Check(JoinInBrowser(link, bob, "bob-pw-1") == 200, "Bob joins in his browser");
        Check(Stored(bob).first == "member", "Bob is a member");

        QTest::mouseClick(ADialog->Btn_Refresh, Qt::LeftButton);
        Check(testsupport::waitUntil([ADialog] { return !ADialog->IsBusy() && ADialog->Lst_Members->count() == 2; }, 10000),
              "Refresh lists Bob");
        const qint32 id = ADialog->Presenter()->MemberList().back().FID;
        TMemberListBoxItem* row = ADialog->RowOf(id);
        if (!Check(row && row->MemberInfo().FEmail == QString::fromStdString(bob), "Bob's row"))
            return;
        ClickRow(ADialog, id);
        testsupport::ClearToasts();
        AnswerNextBox(nullptr, "BtnYes");
        QTest::mouseClick(ADialog->Btn_Remove, Qt::LeftButton);
        Check(testsupport::waitUntil([ADialog] { return !ADialog->IsBusy() && ADialog->Lst_Members->count() == 1; }, 10000),
              "Bob removed");
        Check(Stored(bob).first == "none", "Bob out of the team");
        QStringList told;
        Check(testsupport::waitUntil([&] {
                  told.clear();
                  for (const testsupport::TToastSeen& t : testsupport::ShownToasts())
                      told << t.Text;
                  return told.join(QLatin1Char('\n')).contains(QLatin1String("invitation link was renewed"));
              }, 10000),
              "the removal's message tells that the invitation link was renewed: " + told.join(QLatin1String(" | ")).toStdString());
        const QString renewed = copyLink();
        Check(renewed != link, "Invite copies the renewed link");

        // Adding him as a new account: the dialog offers the invitation link before
        // anything is typed; sent anyway, the refusal shows in the dialog with what was
        // typed kept, and the link it offers is the team's.
        testsupport::OnModal([&](QDialog* AAdd) {
            auto* add = qobject_cast<TFrm_EnterpriseAddMemberDlg*>(AAdd);
            if (!Check(add != nullptr, "the add dialog")) {
                AAdd->reject();
                return;
            }
            Check(add->Btn_Invite->isVisible() && add->Btn_Invite->isEnabled(), "the invitation link offered at once");
            QTest::keyClicks(add->Edt_Email, QString::fromStdString(bob));
            QTest::keyClicks(add->Edt_Name, "Bob");
            QTest::keyClicks(add->Edt_Password, "bob-pw-2");
            QTest::mouseClick(add->ButtonOK(), Qt::LeftButton);
            Check(testsupport::waitUntil([add] { return !add->IsSubmitting() && add->Lab_Error->isVisible(); }, 10000),
                  "the refusal shows in the dialog");
            Check(add->isVisible(), "the dialog stays");
            Check(add->Lab_Error->text().contains(QLatin1String("invitation link")),
                  "the refusal points to the invitation link: " + add->Lab_Error->text().toStdString());
            Check(add->Edt_Email->text() == QString::fromStdString(bob) && add->Edt_Name->text() == QLatin1String("Bob")
                      && add->Edt_Password->text() == QLatin1String("bob-pw-2"),
                  "what was typed is kept");
            QString offered;
            testsupport::OnModal([&](QDialog* AInvite) {
                auto* invite = qobject_cast<TFormInviteMember*>(AInvite);
                if (!Check(invite != nullptr, "the invitation dialog from the add dialog")) {
                    AInvite->reject();
                    return;
                }
                Check(testsupport::waitUntil([invite] { return !invite->Edt_URL->text().isEmpty(); }, 10000), "its link");
                offered = invite->Edt_URL->text();
                QTest::mouseClick(invite->ButtonCancel(), Qt::LeftButton);
            });
            QTest::mouseClick(add->Btn_Invite, Qt::LeftButton);
            Check(offered == renewed, "the add dialog offers the team's link");
            QTest::mouseClick(add->ButtonCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(ADialog->Btn_Add, Qt::LeftButton);
        Check(Stored(bob).first == "none", "no account made, Bob still outside");

        httplib::Client browser("127.0.0.1", FServer->port());
        const auto keptPage = browser.Get(link.mid(FServer->baseUrl().size()).toStdString());
        Check(keptPage && keptPage->status == 404, "the link he kept opens nothing");
        Check(JoinInBrowser(link, bob, "bob-pw-1") == 0, "the link he kept does not bring Bob back");
        Check(Stored(bob).first == "none", "Bob still out");
        httplib::Client owner("127.0.0.1", FServer->port());
        const auto reset = owner.Post("/v6/team/resetinvitationlink?Token=" + GetHttpToken().toStdString(), httplib::Params {});
        Check(reset && reset->status == 200, "the owner makes the link anew");
        const QString fresh = copyLink();
        Check(fresh != link && fresh != renewed, "Invite copies the new link");
        Check(JoinInBrowser(fresh, bob, "bob-pw-1") == 200, "the new link brings Bob back");
        Check(Stored(bob).first == "member", "Bob a member again");
        QTest::mouseClick(ADialog->Btn_Refresh, Qt::LeftButton);
        Check(testsupport::waitUntil([ADialog] { return !ADialog->IsBusy() && ADialog->Lst_Members->count() == 2; }, 10000),
              "listed again");
    });
    for (const std::string& f : FFailures)
        ADD_FAILURE() << f;
}

// "Add": an address that has an account already is answered as soon as the user leaves
// the address box, before a name or a password is typed, with the way in (the invitation
// link); an address without an account is answered with nothing.
TEST_F(TeamMembersWindowTest, TheAddDialogSaysAnAddressHasAnAccountBeforeAskingTheRest)
{
    Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
    const auto asked = [this] {
        size_t n = 0;
        for (const StandInRequest& r : FServer->recorded())
            n += QString::fromStdString(r.path).endsWith(QLatin1String("/team/userinfo")) ? 1 : 0;
        return n;
    };
    const struct {
        const char* Email;
        bool HasAccount;
    } cases[] = {{"bob@example.com", true}, {"nina@example.com", false}};
    WithTeamManagement([&](TFrm_EnterpriseMemberManager* ADialog) {
        for (const auto& c : cases) {
            const std::string email = c.Email;
            testsupport::OnModal([&](QDialog* AAdd) {
                auto* add = qobject_cast<TFrm_EnterpriseAddMemberDlg*>(AAdd);
                if (!Check(add != nullptr, "the add dialog")) {
                    AAdd->reject();
                    return;
                }
                const size_t before = asked();
                // The keys go where the user types: the dialog in front, the box in focus.
                add->activateWindow();
                Check(testsupport::waitUntil([add] { return QApplication::activeWindow() == add; }, 10000),
                      "the add dialog is in front");
                QTest::mouseClick(add->Edt_Email, Qt::LeftButton);
                Check(testsupport::waitUntil([add] { return add->Edt_Email->hasFocus(); }, 10000), "the address box has the focus");
                QTest::keyClicks(add->Edt_Email, QString::fromStdString(email));
                QTest::keyClick(add->Edt_Email, Qt::Key_Tab);
                Check(testsupport::waitUntil(
                          [&] { return asked() > before && TNetworkServiceGroup::Instance().Count() == 0; }, 10000),
                      email + ": the stand-in is asked once the address is left (asked " + std::to_string(asked() - before)
                          + ", requests open " + std::to_string(TNetworkServiceGroup::Instance().Count()) + ", focus in "
                          + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"))
                          + ")");
                QApplication::processEvents();
                if (c.HasAccount) {
                    Check(add->Lab_Error->isVisible() && add->Lab_Error->text().contains(QLatin1String("invitation link")),
                          email + ": said at once, pointing to the invitation link: " + add->Lab_Error->text().toStdString());
                } else {
                    Check(!add->Lab_Error->isVisible(), email + ": nothing said: " + add->Lab_Error->text().toStdString());
                }
                Check(add->Edt_Name->text().isEmpty() && add->Edt_Password->text().isEmpty(),
                      email + ": before a name or password was typed");
                QTest::mouseClick(add->ButtonCancel(), Qt::LeftButton);
            });
            QTest::mouseClick(ADialog->Btn_Add, Qt::LeftButton);
        }
    });
    Check(Stored("bob@example.com").first == "none", "Bob still outside the team");
    for (const std::string& f : FFailures)
        ADD_FAILURE() << f;
}

// The prompt inside the address box of the project's members dialog (the box both
// contributor dialogs share): where the dialog is narrowed below the prompt's width it is
// cut with "…" inside the box, and the box names the whole prompt in its hint; widened
// again it reads whole.
TEST_F(TeamMembersWindowTest, TheContributorsAddressPromptIsCutWithAMarkAndNamedWholeInTheHint)
{
    const QString prompt = QStringLiteral("Type the user's Wirefold account (email address)");
    TProjectInfo project;
    project.FTitle = QStringLiteral("Shop");
    project.SetIsMine(true);
    TFrm_EnterpriseContributorsDlg dialog(FWindow.get());
    dialog.SetProjectInfo(project);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("Lab_EmailPrompt"));
    ASSERT_NE(label, nullptr);
    auto* box = qobject_cast<QLineEdit*>(label->parentWidget());
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const int whole = label->fontMetrics().horizontalAdvance(prompt);
    bool cut = false;
    for (const int width : {box->width() + whole + 200, 300}) {
        dialog.resize(width, dialog.height());
        QApplication::processEvents();
        SCOPED_TRACE(box->width());
        EXPECT_TRUE(box->rect().contains(label->geometry())) << "the prompt stays inside its box";
        EXPECT_EQ(box->toolTip(), prompt);
        if (whole <= label->contentsRect().width()) {
            EXPECT_EQ(label->text(), prompt);
        } else {
            cut = true;
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        }
    }
    EXPECT_TRUE(cut) << "the narrowed box is narrower than the prompt";
}
