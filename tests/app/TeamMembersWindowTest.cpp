// Team members through the window against the real stand-in: the team owner opens team
// management from the start page, adds a member by typing the address, gives a role and
// a group through the row's combos and removes the member again; the stand-in's store
// follows each step.
#include "WindowTestSupport.h"
#include "support/AccountFixture.h"
#include "support/ComboSupport.h"

#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "app/FrameStartup.h"
#include "cloud/UWireEnterpriseItems.h"
#include "cloud/UWireEnterpriseNetManager.h"
#include "cloud/View.EnterpriseMemberManager.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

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
    static void ChooseByKeys(QComboBox* ACombo, const QString& AText)
    {
        ASSERT_TRUE(testsupport::ChooseByKeys(ACombo, AText)) << AText.toStdString();
    }

    std::unique_ptr<TFrm_Main> FWindow;
    qint32 FDesign = 0;
};

TEST_F(TeamMembersWindowTest, TheOwnerAddsAMemberGivesRoleAndGroupAndRemovesThem)
{
    QAction* action = FWindow->Action(QStringLiteral("Act_EnterpriseMember"));
    ASSERT_TRUE(action);
    EXPECT_TRUE(FWindow->Commands()->Contains(action->objectName()));
    EXPECT_TRUE(action->isEnabled());
    auto* teamMenu = FWindow->findChild<QMenu*>(QStringLiteral("Mu_TeamProject"));
    ASSERT_TRUE(teamMenu);
    EXPECT_TRUE(teamMenu->actions().contains(action));

    TFrameStartup* page = FWindow->StartPage();
    ASSERT_TRUE(page);
    QTabBar* tabs = page->ProjectTypeTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    auto* button = page->findChild<QPushButton*>(QStringLiteral("Btn_TeamManager"));
    ASSERT_TRUE(button && button->isVisible());

    const std::string email = "nina@example.com";
    std::vector<std::string> failures;
    bool ran = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        ran = true;
        auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
        if (!dialog) {
            failures.push_back("not the team management dialog");
            ADialog->reject();
            return;
        }
        const auto check = [&](bool AOk, const std::string& AWhat) {
            if (!AOk)
                failures.push_back(AWhat);
            return AOk;
        };
        const auto close = [dialog] { QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton); };
        if (!check(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() == 1; }, 10000),
                   "the owner's list"))
            return close();

        // Add: the address, name and password typed, the role and group chosen by keys.
        testsupport::OnModal([&](QDialog* AAdd) {
            auto* add = qobject_cast<TFrm_EnterpriseAddMemberDlg*>(AAdd);
            if (!check(add != nullptr, "the add dialog")) {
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
        if (!check(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() == 2; }, 10000),
                   "the new member's row"))
            return close();
        check(Stored(email) == std::make_pair(std::string("member"), std::int64_t(FDesign)), "stored as a member of Design");
        const qint32 id = dialog->Presenter()->MemberList().back().FID;

        // The row's combos: a guest, then no group.
        TMemberListBoxItem* row = dialog->RowOf(id);
        const QRect rect = dialog->Lst_Members->visualItemRect(row);
        QTest::mouseClick(dialog->Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
        if (!check(dialog->RowRoleCombo() && dialog->RowGroupCombo(), "the row's combos"))
            return close();
        ChooseByKeys(dialog->RowRoleCombo(), "Guest");
        check(testsupport::waitUntil([&] { return Stored(email).first == "guest" && !dialog->IsBusy(); }, 10000), "made a guest");
        ChooseByKeys(dialog->RowGroupCombo(), "None");
        check(testsupport::waitUntil([&] { return Stored(email).second == 0 && !dialog->IsBusy(); }, 10000), "out of Design");
        check(dialog->RowOf(id)->MemberInfo().FRole == erGuest, "the row shows a guest");

        // Remove.
        check(dialog->Btn_Remove->isEnabled(), "Remove enabled for the member");
        QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
        check(testsupport::waitUntil([dialog] { return !dialog->IsBusy() && dialog->Lst_Members->count() == 1; }, 10000),
              "the row gone");
        check(Stored(email).first == "none", "out of the team");
        close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(ran);
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
}
