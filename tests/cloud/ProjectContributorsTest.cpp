// The contributors of a team project against the in-process stand-in, driven with clicks
// and keys: the contributors view of the team project list (who may invite, remove and
// hand the project over; inviting, removing, handing over; bad input and a refusing
// service) and the contributors dialog of the open project (the user's own row, the
// creator's badge, renaming, the latest-added picker, Enter only after a key-down here).
#include <gtest/gtest.h>

#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/USysUtils.h"
#include "cloud/teamadmin/FormEnterpriseProjectContributors.h"
#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "cloud/teamadmin/View.EnterpriseProjectContributors.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/ToastSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QAbstractButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <set>
#include <nlohmann/json.hpp>

namespace {

// Drives two contributor windows with simulated input and compares what the widgets show with the
// presenter's record, the toasts and the rows in the server's store. SetUp seeds one team project.
// A test then signs in as one of its people, opens a window and waits for its list before acting.
// Modal dialogs block the click that opens them, so the action meant for such a dialog is queued
// before that click. The second fixture inherits the seeding for the dialog of the open project,
// and one test runs the contributors model without a window.
const std::string KProject = "p-1";

// Runs AAction on the next shown modal dialog of the class T.
template <class T>
void OnContributorsModal(std::function<void(T*)> AAction)
{
    // Polling is needed because the click that opens the dialog does not return until the dialog
    // closes. The timer fires inside the dialog's own event loop, so this function has to be
    // called before that click.
    auto* poll = testsupport::NewModalWatch();
    poll->setInterval(5);
    // The action is copied into the handler, which runs after this function has returned.
    // Variables the action holds by reference must still exist when the dialog appears.
    QObject::connect(poll, &QTimer::timeout, [poll, AAction] {
        // The cast gives null when no modal window is active or it is of another class. In both
        // cases the timer keeps polling.
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the action runs: an action may wait and so run events itself, and a timer
        // still going would start it a second time. deleteLater leaves the handler in place until
        // it has returned.
        poll->stop();
        poll->deleteLater();
        AAction(dialog);
    });
    poll->start();
}

void ClickContributorRow(QListWidget* AList, int ARow)
{
    QListWidgetItem* item = AList->item(ARow);
    // RowOf gives -1 for someone not listed, and item(-1) is null, so a missing person fails here
    // instead of being dereferenced.
    ASSERT_TRUE(item);
    // Scrolling comes before the rectangle is read, since visualItemRect depends on the scroll
    // position. Its coordinates belong to the viewport, which is why the click goes there and not
    // to the list itself.
    AList->scrollToItem(item);
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, AList->visualItemRect(item).center());
}

QStringList ShownToastTexts()
{
    QStringList out;
    for (const testsupport::TToastSeen& t : testsupport::ShownToasts())
        out << t.Text;
    return out;
}

} // namespace

// A team: Olga owns the project p-1, Ann (team admin), Bob (member) and Gus (guest)
// contribute; Tom owns the team without contributing; Cy is a member outside the project.
class ProjectContributorsTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the accounts are used.
        if (HasFatalFailure())
            return;
        // The program's main window, over which toasts show.
        FHost.resize(400, 300);
        FHost.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FHost));
        Olga = Accounts()->AddUser("olga@example.com", "olga-pw1", "Olga");
        Ann = Accounts()->AddUser("ann@example.com", "ann-pw1", "Ann");
        Bob = Accounts()->AddUser("bob@example.com", "bob-pw1", "Bob");
        // Gus has no name, which lets a later test see him shown by his address.
        Gus = Accounts()->AddUser("gus@example.com", "gus-pw1", "");
        Tom = Accounts()->AddUser("tom@example.com", "tom-pw1", "Tom");
        Cy = Accounts()->AddUser("cy@example.com", "cy-pw1", "Cy");
        // The second value is the role in the team, not in the project: Olga owns the project and
        // is still a plain team member. The returned team id is needed for the two updates below.
        Team = SeedTeamProject(Accounts(), KProject, {{Olga, "member"}, {Ann, "admin"}, {Bob, "member"}, {Gus, "guest"}});
        // Tom and Cy are put into the team directly in the store, so they belong to it without
        // becoming contributors.
        Accounts()->Store().Transaction([&] {
            TStandInStore& s = Accounts()->Store();
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", {Team, Tom});
            s.Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id = ?", {Team, Cy});
            s.Exec("UPDATE projects SET title = 'Shop' WHERE id = ?", {KProject});
        });
        // The permission table names roles by these texts, as the program registers them.
        EnumStrManager()->RegisterEnumTexts();
        // Leaves the toast record empty, so a test can compare the full list of texts with what
        // its own actions caused.
        testsupport::ClearToasts();
    }
    void TearDown() override
    {
        testsupport::ClearToasts();
        AccountTest::TearDown();
    }

    // Signs in as the window does: the team role goes to the permission checks.
    void SignInAs(const char* AEmail, const char* APassword)
    {
        ASSERT_TRUE(SignIn(QString::fromLatin1(AEmail), QString::fromLatin1(APassword)).ok);
        // The role is read from the current user, so this must follow a successful sign-in.
        AccessManager()->SetUserRoleInfo(UserManager()->CurrentUser()->FEnterpriseInfo.FRole);
        // The project role is plain member for whoever signs in, the owner included. What differs
        // between the people is the team role and the ownership given in the project record.
        AccessManager()->SetUserProjectRoleInfo(prMember);
    }

    // The project as the team project list hands it over.
    TEnterpriseProjectInfo Project(bool AIsMine) const
    {
        TEnterpriseProjectInfo info;
        info.FServerID = QString::fromStdString(KProject);
        info.FTitle = QStringLiteral("Shop");
        // Taken as given, not worked out from the signed-in user, so the caller has to pass the
        // value that fits.
        info.FIsMine = AIsMine;
        // Olga is named as the owner whatever the store says by then, which lets tests hand over
        // an outdated record. Client records hold 32-bit ids while the store uses 64-bit ones,
        // hence the casts.
        info.FOwner = qint32(Olga);
        info.FTeamID = qint32(Team);
        return info;
    }

    std::unique_ptr<TFrm_EnterpriseProjectContributors> OpenView(const TEnterpriseProjectInfo& AInfo,
                                                                std::function<void(qint32)> AOnChangeOwner = {})
    {
        auto view = std::make_unique<TFrm_EnterpriseProjectContributors>();
        // Set before the project is handed over, because loading the list can already report a
        // different owner.
        view->OnChangeOwner = std::move(AOnChangeOwner);
        view->show();
        // The user works in it: toasts show over it.
        view->activateWindow();
        // An EXPECT and not an ASSERT, since ASSERT returns without a value and this function
        // returns one. A failure here still lets the test go on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
        view->SetProjectInfo(AInfo);
        // SetProjectInfo starts the loading. The view is returned once it is idle, so callers can
        // use its rows at once.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
        return view;
    }

    // Team management, modal as the window shows it: toasts go over it.
    static std::unique_ptr<TFrm_EnterpriseMemberManager> ShowManager()
    {
        auto manager = std::make_unique<TFrm_EnterpriseMemberManager>();
        // With the modal flag, show() blocks input to the other windows but returns at once. The
        // test can therefore go on clicking from here.
        manager->setModal(true);
        manager->show();
        manager->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(manager.get()));
        return manager;
    }

    // Finds a row by the member id stored with it and gives -1 when there is none. Row numbers
    // change when the list reloads, so tests look them up again before each use.
    static int RowOf(QListWidget* AList, qint64 AID)
    {
        for (int i = 0; i < AList->count(); ++i)
            if (TFrm_EnterpriseProjectContributors::MemberOf(AList->item(i)).FID == AID)
                return i;
        return -1;
    }

    // Reads the store behind the service, which shows what was really saved and not what the
    // window claims. The project's owner has no row in this table: a list showing Olga, Ann and
    // Bob matches the stored set of Ann and Bob.
    std::set<std::int64_t> StoredContributors()
    {
        std::set<std::int64_t> out;
        Accounts()->Store().Transaction([&] {
            for (const auto& row : Accounts()->Store().Query("SELECT user_id FROM contributors WHERE project_id = ?", {KProject}))
                out.insert(TStandInStore::Int(row[0]));
        });
        return out;
    }
    std::int64_t StoredOwner()
    {
        std::int64_t owner = 0;
        Accounts()->Store().Transaction([&] {
            // The result is dereferenced without a test, so the project row must exist.
            owner = TStandInStore::Int((*Accounts()->Store().QueryOne("SELECT owner FROM projects WHERE id = ?", {KProject}))[0]);
        });
        return owner;
    }
    // Counts requests whose path matches exactly, from the last clearRecorded on. A count of 0
    // shows that an input was refused before anything was sent.
    int RequestsTo(const std::string& APath) const
    {
        int n = 0;
        for (const StandInRequest& r : FServer->recorded())
            n += r.path == APath;
        return n;
    }

    std::int64_t Olga = 0, Ann = 0, Bob = 0, Gus = 0, Tom = 0, Cy = 0, Team = 0;
    QMainWindow FHost;
};

// ---- the contributors view ----------------------------------------------------------------

TEST_F(ProjectContributorsTest, WhoMayInviteRemoveAndHandOverFollowsProjectAndTeamRole)
{
    struct Case {
        const char* Email;
        const char* Password;
        bool IsMine;
        // One flag covers four checks because the input row, the action row, the Add button and
        // the ticking of rows follow the same right.
        bool Manage; // input and action rows shown, invitation allowed, rows tickable
    };
    const Case cases[] = {
        {"olga@example.com", "olga-pw1", true, true},   // the project's owner, a plain team member
        {"ann@example.com", "ann-pw1", false, true},    // a team admin contributing
        {"tom@example.com", "tom-pw1", false, true},    // the team's owner, not contributing
        {"bob@example.com", "bob-pw1", false, false},   // a team member contributing
        {"gus@example.com", "gus-pw1", false, false},   // a guest contributing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Email);
        SignInAs(c.Email, c.Password);
        // A new view for each person, so that the rights are worked out for the user just signed
        // in.
        auto view = OpenView(Project(c.IsMine));
        // The four are Olga, Ann, Bob and Gus. Tom sees the same four although he is not among
        // them.
        ASSERT_EQ(view->Lst_Members->count(), 4) << "the list loads for everyone";
        EXPECT_EQ(view->Lab_Summary->text(), QStringLiteral("Shop, 4 member(s) in total."));
        EXPECT_EQ(view->Lay_Input->isVisibleTo(view.get()), c.Manage);
        EXPECT_EQ(view->Lay_Action->isVisibleTo(view.get()), c.Manage);
        EXPECT_EQ(view->Btn_Add->isEnabled(), c.Manage);
        // Both buttons depend on ticked rows, and after loading none is ticked, even for someone
        // who may manage.
        EXPECT_FALSE(view->Btn_Remove->isEnabled());
        EXPECT_FALSE(view->Btn_ChangeOwner->isEnabled());
        if (!c.Manage) {
            // Rows are not tickable: a click changes nothing.
            ClickContributorRow(view->Lst_Members, RowOf(view->Lst_Members, Bob));
            EXPECT_TRUE(GetCheckedMembers(view->Lst_Members).empty());
            // The tick table below needs rows that can be ticked.
            continue;
        }
        // Which ticked rows allow what.
        struct Ticks {
            std::vector<std::int64_t> Rows;
            bool Remove, Transfer;
        };
        const Ticks ticks[] = {
            {{Bob}, true, true},
            {{Bob, Gus}, true, false},     // two rows: no single new owner
            {{Olga}, false, false},        // the owner's row
            {{Olga, Bob}, false, false},   // the owner's row among others
            {{}, false, false},
        };
        for (const Ticks& t : ticks) {
            // A click toggles a row, so ticks left from the case before are cleared first. Going
            // from {Bob} to {Bob, Gus}, a click on Bob without this would untick him and leave Gus
            // alone.
            for (int i = 0; i < view->Lst_Members->count(); ++i)
                if (static_cast<TMemberListBoxItem*>(view->Lst_Members->item(i))->IsChecked())
                    ClickContributorRow(view->Lst_Members, i);
            for (std::int64_t id : t.Rows)
                ClickContributorRow(view->Lst_Members, RowOf(view->Lst_Members, id));
            EXPECT_EQ(view->Btn_Remove->isEnabled(), t.Remove) << t.Rows.size();
            EXPECT_EQ(view->Btn_ChangeOwner->isEnabled(), t.Transfer) << t.Rows.size();
        }
    }
}

TEST_F(ProjectContributorsTest, TheOwnerInvitesRemovesAndHandsTheProjectOver)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto view = OpenView(Project(true));
    // A list instead of a single value, so that a second call for the same change would show.
    std::vector<qint32> handedTo;
    view->OnChangeOwner = [&handedTo](qint32 AOwner) { handedTo.push_back(AOwner); };

    // An address typed with blanks around it, then Enter: trimmed, sent, the list reloads.
    view->Edt_UserEmail->setFocus();
    QTest::keyClicks(view->Edt_UserEmail, QStringLiteral("  cy@example.com "));
    // The prompt lies over the field as a label of its own and has to give way as soon as
    // something is typed.
    EXPECT_FALSE(view->Lab_EmailPrompt->isVisibleTo(view->Edt_UserEmail));
    QTest::keyClick(view->Edt_UserEmail, Qt::Key_Return);
    // The invitation is followed by a reload, so the wait asks for an idle view and for the new
    // row count together: 4 + Cy = 5.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy() && view->Lst_Members->count() == 5; }, 10000));
    EXPECT_TRUE(StoredContributors().count(Cy));
    EXPECT_TRUE(view->Edt_UserEmail->text().isEmpty());
    EXPECT_TRUE(view->Lab_EmailPrompt->isVisibleTo(view->Edt_UserEmail));
    EXPECT_EQ(view->Lab_Summary->text(), QStringLiteral("Shop, 5 member(s) in total."));

    // Two removed at once.
    ClickContributorRow(view->Lst_Members, RowOf(view->Lst_Members, Cy));
    ClickContributorRow(view->Lst_Members, RowOf(view->Lst_Members, Gus));
    QTest::mouseClick(view->Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
    // The list still shows three people, but the owner is not stored as a contributor, so the set
    // holds two.
    EXPECT_EQ(StoredContributors(), (std::set<std::int64_t>{Ann, Bob}));
    EXPECT_EQ(RowOf(view->Lst_Members, Cy), -1);
    EXPECT_EQ(RowOf(view->Lst_Members, Gus), -1);
    EXPECT_EQ(view->Lab_Summary->text(), QStringLiteral("Shop, 3 member(s) in total."));
    // Asks whether the text is among the toasts and not whether it is the single one, because this
    // test does not clear them between its steps.
    EXPECT_TRUE(ShownToastTexts().contains(MessageTexts[msgEnterpriseProjectRemoveContributorSucceedHint]));

    // Bob becomes the owner: Olga, a plain team member, may no longer manage.
    ClickContributorRow(view->Lst_Members, RowOf(view->Lst_Members, Bob));
    // Exactly one ticked row, and not the owner's, is what enables the handover.
    ASSERT_TRUE(view->Btn_ChangeOwner->isEnabled());
    QTest::mouseClick(view->Btn_ChangeOwner, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
    EXPECT_EQ(StoredOwner(), Bob);
    // One entry with Bob's id: the listener is told once about the handover.
    EXPECT_EQ(handedTo, std::vector<qint32>{qint32(Bob)});
    EXPECT_EQ(view->Presenter()->ProjectInfo().FOwner, qint32(Bob));
    EXPECT_FALSE(view->Presenter()->ProjectInfo().FIsMine);
    // The flags are read from the rows themselves, because the presenter's record could be right
    // while the list still showed the old owner.
    const TEnterpriseMember bob = TFrm_EnterpriseProjectContributors::MemberOf(view->Lst_Members->item(RowOf(view->Lst_Members, Bob)));
    const TEnterpriseMember olga = TFrm_EnterpriseProjectContributors::MemberOf(view->Lst_Members->item(RowOf(view->Lst_Members, Olga)));
    EXPECT_TRUE(bob.FIsProjectOwner);
    EXPECT_FALSE(olga.FIsProjectOwner);
    // The rights are worked out again in the open view: Olga loses both rows without opening it
    // anew.
    EXPECT_FALSE(view->Lay_Action->isVisibleTo(view.get()));
    EXPECT_FALSE(view->Lay_Input->isVisibleTo(view.get()));
    EXPECT_TRUE(ShownToastTexts().contains(MessageTexts[msgEnterpriseProjectChangeOwnerSucceedHint]));
}

TEST_F(ProjectContributorsTest, BadAddressesAndARefusingServiceLeaveEverythingAsItWas)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto view = OpenView(Project(true));
    const std::set<std::int64_t> before = StoredContributors();
    // Forgets the request that loaded the list, so the counts below start from here.
    FServer->clearRecorded();

    // Not an address, or one over 50 characters: refused before any request.
    const QString longAddress = QString(45, QLatin1Char('a')) + QStringLiteral("@example.com");
    // The long address has 45 + 12 = 57 characters and is otherwise well formed, so its length
    // alone is what gets it refused.
    for (const QString& typed : {QStringLiteral("not-an-address"), longAddress}) {
        testsupport::ClearToasts();
        view->Edt_UserEmail->clear();
        QTest::keyClicks(view->Edt_UserEmail, typed);
        QTest::mouseClick(view->Btn_Add, Qt::LeftButton);
        // Checked without a wait: a refusal before sending leaves nothing to wait for.
        EXPECT_FALSE(view->IsBusy());
        // The whole list is compared, so one toast and no other may appear. That is why the toasts
        // are cleared on each pass.
        EXPECT_EQ(ShownToastTexts(), QStringList{MessageTexts[msgEnterpriseProjectContributorsInputUserEmailErrorHint]});
    }
    EXPECT_EQ(RequestsTo("/coprojectsync/addcontributor"), 0);

    // An address of nobody in the team: the service's own words.
    testsupport::ClearToasts();
    view->Edt_UserEmail->clear();
    QTest::keyClicks(view->Edt_UserEmail, QStringLiteral("nobody@example.com"));
    QTest::mouseClick(view->Btn_Add, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
    EXPECT_EQ(ShownToastTexts(), QStringList{QStringLiteral("Not a member of your team: nobody@example.com")});
    EXPECT_EQ(view->Lst_Members->count(), 4);

    // A service that refuses (its own words) or answers nothing usable (the fixed texts):
    // rows, owner and store unchanged.
    struct Refusal {
        const char* Path;
        // Chooses the answer: true gives a proper reply with an error code and a text, false a
        // bare 503 without a readable reply.
        bool Usable;
        QString Told;
    };
    const Refusal refusals[] = {
        {"/coprojectsync/removecontributor", true, QStringLiteral("Refused by the service.")},
        {"/coprojectsync/removecontributor", false, MessageTexts[msgEnterpriseProjectRemoveContributorFailedHint]},
        {"/coprojectsync/updateowner", true, QStringLiteral("Refused by the service.")},
        {"/coprojectsync/updateowner", false, MessageTexts[msgEnterpriseProjectChangeOwnerFailedHint]},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(std::string(c.Path) + (c.Usable ? " refused" : " unusable"));
        // Copied into a plain bool so that the route's handler holds its own value and not a
        // reference into the loop.
        const bool usable = c.Usable;
        // The same path is set twice, first for the refusal and then for the unusable answer. The
        // later route has to take over from the earlier one for the second expected text to
        // appear.
        FServer->addRoute("POST", c.Path, {[usable](const StandInRequest&, StandInServer&) {
            if (usable)
                return StandInServer::envelope(nullptr, 1, "Refused by the service.");
            // Status 503 with no body carries no words to show, so the view falls back on its
            // fixed text.
            StandInReply reply;
            reply.status = 503;
            return reply;
        }});
        testsupport::ClearToasts();
        // A failed call may leave Bob's row ticked, and clicking it again would untick him. Ticked
        // rows are therefore cleared before the next round.
        for (int i = 0; i < view->Lst_Members->count(); ++i)
            if (static_cast<TMemberListBoxItem*>(view->Lst_Members->item(i))->IsChecked())
                ClickContributorRow(view->Lst_Members, i);
        ClickContributorRow(view->Lst_Members, RowOf(view->Lst_Members, Bob));
        // Turned into a std::string so that the texts are compared and not the addresses of two
        // character arrays.
        const bool remove = std::string(c.Path) == "/coprojectsync/removecontributor";
        QTest::mouseClick(remove ? view->Btn_Remove : view->Btn_ChangeOwner, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
        EXPECT_EQ(ShownToastTexts(), QStringList{c.Told});
        EXPECT_EQ(view->Lst_Members->count(), 4);
        EXPECT_EQ(view->Presenter()->ProjectInfo().FOwner, qint32(Olga));
        EXPECT_TRUE(view->Presenter()->ProjectInfo().FIsMine);
        EXPECT_TRUE(TFrm_EnterpriseProjectContributors::MemberOf(view->Lst_Members->item(RowOf(view->Lst_Members, Olga)))
                        .FIsProjectOwner);
        // The body is usable again after a failure, so the user can retry.
        EXPECT_TRUE(view->Lay_Body->isEnabled());
    }
    // The routes set above answer in place of the service's own handlers, so the store must be the
    // same as at the start.
    EXPECT_EQ(StoredContributors(), before);
    EXPECT_EQ(StoredOwner(), Olga);
}

TEST_F(ProjectContributorsTest, TeamMembersPickedJoinOnceAndContributorsAreNotOffered)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto view = OpenView(Project(true));
    QStringList offered;
    // Queued before the click that opens the picker. The code inside runs while that click is
    // still in progress, so the variables it fills are complete once the click returns.
    OnContributorsModal<TFrm_EnterpriseSelectMemberDlg>([&](TFrm_EnterpriseSelectMemberDlg* APicker) {
        // The picker loads its own list, so the action waits until it is idle before reading rows.
        testsupport::waitUntil([&] { return !APicker->IsBusy(); }, 10000);
        for (int i = 0; i < APicker->Lst_Members->count(); ++i)
            offered << static_cast<TMemberListBoxItem*>(APicker->Lst_Members->item(i))->MemberInfo().FEmail;
        // With no row ticked there is nobody to invite, so OK stays disabled.
        EXPECT_FALSE(APicker->ButtonOK()->isEnabled());
        // Cy is ticked through the row's one tick box: the invitation follows it.
        for (int i = 0; i < APicker->Lst_Members->count(); ++i) {
            auto* row = static_cast<TMemberListBoxItem*>(APicker->Lst_Members->item(i));
            if (row->MemberInfo().FEmail == QLatin1String("cy@example.com")) {
                // The tick box is a real child widget of the row, so the click goes to that box
                // and not to the viewport. The row is scrolled into view first.
                APicker->Lst_Members->scrollToItem(row);
                QTest::mouseClick(row->Row()->findChild<QCheckBox*>(), Qt::LeftButton);
            }
        }
        // Accepting closes the picker, which lets the click that opened it return.
        QTest::mouseClick(APicker->ButtonOK(), Qt::LeftButton);
    });
    QTest::mouseClick(view->Btn_RecentAdd, Qt::LeftButton);
    // Sorted before comparing, so the order in the picker does not matter.
    offered.sort();
    // The team has six people and four contribute, which leaves Cy and Tom to offer.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("cy@example.com"), QStringLiteral("tom@example.com")}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
    EXPECT_TRUE(StoredContributors().count(Cy));
    EXPECT_EQ(view->Lst_Members->count(), 5);
    EXPECT_GE(RowOf(view->Lst_Members, Cy), 0);
    EXPECT_EQ(view->Lab_Summary->text(), QStringLiteral("Shop, 5 member(s) in total."));
    std::vector<qint32> ids;
    for (const TEnterpriseMember& m : view->Presenter()->Contributors())
        ids.push_back(m.FID);
    // Counts Cy in the presenter's own list, because a doubled entry there would also spoil the
    // total in the summary.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), qint32(Cy)), 1);
}

TEST_F(ProjectContributorsTest, TheServicesOwnerCorrectsTheRecordOnceWhileListing)
{
    SignInAs("ann@example.com", "ann-pw1");
    TEnterpriseProjectInfo info = Project(false);
    info.FOwner = qint32(Bob); // a stale record
    auto view = std::make_unique<TFrm_EnterpriseProjectContributors>();
    std::vector<qint32> handedTo;
    // Set before SetProjectInfo, because the correction comes with the answer to the first
    // listing.
    view->OnChangeOwner = [&handedTo](qint32 AOwner) { handedTo.push_back(AOwner); };
    view->show();
    view->SetProjectInfo(info);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view->IsBusy(); }, 10000));
    // The store names Olga while the record names Bob. The service's answer wins and is passed on
    // once.
    EXPECT_EQ(handedTo, std::vector<qint32>{qint32(Olga)});
    EXPECT_EQ(view->Presenter()->ProjectInfo().FOwner, qint32(Olga));
    EXPECT_EQ(view->Presenter()->ProjectInfo().FTeamID, qint32(Team));
}

TEST(ContributorsModelTest, AddingDropsEarlierEntriesOfTheSameIDAndHandingOverMovesTheOwnerFlag)
{
    TEnterpriseProjectContributorsModel model;
    // Flag and role are set together so that the entries start out consistent. ChangeOwner has to
    // keep both in step.
    const auto member = [](qint32 AID, bool AOwner) {
        TEnterpriseMember m;
        m.FID = AID;
        m.FEmail = QStringLiteral("m%1@example.com").arg(AID);
        m.FIsProjectOwner = AOwner;
        m.FProjectRole = AOwner ? prOwner : prMember;
        return m;
    };
    model.RefreshMemberList({member(1, true), member(2, false), member(3, false)});
    model.AddMember({member(2, false), member(4, false)});
    std::vector<qint32> ids;
    for (const TEnterpriseMember& m : model.Contributors())
        ids.push_back(m.FID);
    // The earlier entry of 2 is dropped and the new one goes to the end: [1, 2, 3] with [2, 4]
    // added gives [1, 3, 2, 4].
    EXPECT_EQ(ids, (std::vector<qint32>{1, 3, 2, 4}));
    EXPECT_TRUE(model.CheckShareMember(member(4, false)));
    // An id that is not in the list, here 9, is passed over while 3 is still removed, leaving [1,
    // 2, 4].
    model.RemoveMember({member(3, false), member(9, false)});
    EXPECT_FALSE(model.CheckShareMember(member(3, false)));
    model.ChangeOwner(member(4, false));
    EXPECT_EQ(model.ProjectInfo().FOwner, 4);
    for (const TEnterpriseMember& m : model.Contributors()) {
        // Checks both directions: member 4 gains the flag and the role, and member 1, the owner
        // before, loses them.
        EXPECT_EQ(m.FIsProjectOwner, m.FID == 4) << m.FID;
        EXPECT_EQ(m.FProjectRole, m.FID == 4 ? prOwner : prMember) << m.FID;
    }
}

// The team's owner removes the project's owner from the team in team management: the
// project stays with the team, its owner now the one who removed her, and the contributors
// view lists no one outside the team.
TEST_F(ProjectContributorsTest, AMemberRemovedFromTheTeamNoLongerOwnsItsProjects)
{
    SignInAs("tom@example.com", "tom-pw1");
    {
        // The manager is modal and would block input to the view opened later, so this block
        // closes it first.
        auto manager = ShowManager();
        // The manager's RowOf returns the row itself, or null when it is absent, unlike the
        // fixture's function of that name, which returns an index.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !manager->IsBusy() && manager->RowOf(qint32(Olga)); }, 10000));
        TMemberListBoxItem* row = manager->RowOf(qint32(Olga));
        const QRect rect = manager->Lst_Members->visualItemRect(row);
        // Clicks 4 pixels inside the row's left edge, at half its height. The check that follows
        // shows that this was enough to enable Remove.
        QTest::mouseClick(manager->Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
        ASSERT_TRUE(manager->Btn_Remove->isEnabled());
        // The removal is asked first.
        testsupport::OnModal([](QDialog* AQuestion) {
            // If the question has no such button it is rejected, because an open modal dialog
            // would keep the click on Remove from returning.
            if (auto* yes = AQuestion->findChild<QAbstractButton*>(QStringLiteral("BtnYes")))
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                AQuestion->reject();
        });
        QTest::mouseClick(manager->Btn_Remove, Qt::LeftButton);
        // Idle alone could be true before the list has changed, so the wait also asks for Olga's
        // row to be gone.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !manager->IsBusy() && !manager->RowOf(qint32(Olga)); }, 10000));
    }
    EXPECT_EQ(StoredOwner(), Tom);
    EXPECT_FALSE(StoredContributors().count(Olga));

    // The record the view is given (Olga the owner) is corrected by the service's word.
    std::vector<qint32> handedTo;
    // The listener is passed in with the call because the correction arrives while OpenView is
    // still loading.
    auto view = OpenView(Project(false), [&handedTo](qint32 AOwner) { handedTo.push_back(AOwner); });
    EXPECT_EQ(RowOf(view->Lst_Members, Olga), -1);
    const int tom = RowOf(view->Lst_Members, Tom);
    // Stops here when Tom is missing, since the next line uses his row without a test.
    ASSERT_GE(tom, 0);
    EXPECT_TRUE(TFrm_EnterpriseProjectContributors::MemberOf(view->Lst_Members->item(tom)).FIsProjectOwner);
    EXPECT_EQ(handedTo, std::vector<qint32>{qint32(Tom)});
    EXPECT_EQ(view->Presenter()->ProjectInfo().FOwner, qint32(Tom));
    // Still four: Tom takes Olga's place beside Ann, Bob and Gus.
    EXPECT_EQ(view->Lab_Summary->text(), QStringLiteral("Shop, 4 member(s) in total."));
}

// A reply the client cannot read (a role it does not know, a role that is no text) fails
// the call: the dialog that waits for it says so and leaves its busy state, in the
// contributors view and in team management alike.
TEST_F(ProjectContributorsTest, AnUnreadableReplyEndsTheWaitWithTheFailureText)
{
    SignInAs("olga@example.com", "olga-pw1");
    // Builds a route whose answer is well formed except for the role, so a failure can be put down
    // to that one field.
    const auto broken = [](nlohmann::ordered_json ARole) {
        return StandInRoute {[ARole](const StandInRequest&, StandInServer&) {
            nlohmann::ordered_json member = {{"id", 1}, {"name", "Zed"}, {"email", "zed@example.com"}, {"role", ARole}};
            nlohmann::ordered_json payload = {{"contributors", nlohmann::ordered_json::array({member})}, {"teamID", 1}};
            return StandInServer::envelope(payload);
        }};
    };

    // The contributors view.
    FServer->addRoute("GET", "/coprojectsync/contributors", broken("boss"));
    testsupport::ClearToasts();
    auto view = OpenView(Project(true));
    // OpenView has already waited up to ten seconds, so a view still busy at this point is stuck.
    EXPECT_FALSE(view->IsBusy()) << "the view waits for ever";
    EXPECT_TRUE(view->Lay_Body->isEnabled());
    EXPECT_EQ(ShownToastTexts(), QStringList{MessageTexts[msgEnterpriseProjectGetContributorsFailedHint]});
    // The answer did hold one member, but none is shown when part of it cannot be read.
    EXPECT_EQ(view->Lst_Members->count(), 0);
    view.reset();

    // Team management: the member list's answer names a role that is no text.
    FServer->addRoute("GET", "/team/members", {[](const StandInRequest&, StandInServer&) {
        // Here the role is a number. The view above received a text that names no known role,
        // which is the other way to be unreadable.
        nlohmann::ordered_json member = {{"id", 1}, {"name", "Zed"}, {"email", "zed@example.com"}, {"role", 7}};
        return StandInServer::envelope(nlohmann::ordered_json::array({member}));
    }});
    testsupport::ClearToasts();
    auto manager = ShowManager();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !manager->IsBusy(); }, 10000)) << "team management waits for ever";
    // The toast is waited for separately, so the check does not rely on it being shown before the
    // busy state ends.
    EXPECT_TRUE(testsupport::waitUntil([&] { return ShownToastTexts().contains(MessageTexts[msgEnterpriseMemberGetListFailedHint]); }, 10000))
        << ShownToastTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(manager->Lst_Members->count(), 0);
}

// ---- the contributors dialog of the open project -----------------------------------------

class OpenProjectContributorsTest : public ProjectContributorsTest {
protected:
    std::unique_ptr<TFrm_EnterpriseContributorsDlg> OpenDialog(bool AIsMine)
    {
        TProjectInfo info;
        info.FID = QString::fromStdString(KProject);
        info.FTitle = QStringLiteral("Shop");
        info.SetIsMine(AIsMine);
        auto dialog = std::make_unique<TFrm_EnterpriseContributorsDlg>();
        // The project is set before the dialog is shown, unlike in OpenView, which shows its
        // window first.
        dialog->SetProjectInfo(info);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // The first row signals that loading has finished, so this helper suits projects with at
        // least one person to list.
        EXPECT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() > 0; }, 10000));
        return dialog;
    }
    // Looks rows up by address. It hides the inherited RowOf, which takes an id, so the tests of
    // this fixture work with addresses. The rows must be TMemberItem objects, because the cast is
    // not checked.
    static int RowOf(QListWidget* AList, const QString& AEmail)
    {
        for (int i = 0; i < AList->count(); ++i)
            if (static_cast<TMemberItem*>(AList->item(i))->MemberInfo().FEmail == AEmail)
                return i;
        return -1;
    }
};

TEST_F(OpenProjectContributorsTest, TheOwnersOwnRowCanBeNeitherRemovedNorRenamed)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto dialog = OpenDialog(true);
    EXPECT_EQ(dialog->Title(), QStringLiteral("Project member-Shop"));
    EXPECT_EQ(dialog->Lab_Summary->text(), QStringLiteral("4 member(s) in total."));
    ASSERT_TRUE(dialog->Lay_Action->isVisibleTo(dialog.get()));
    ASSERT_TRUE(dialog->Lay_Input->isVisibleTo(dialog.get()));
    struct Case {
        const char* Email;
        const char* Text;
        // Covers both Remove and Rename, which are enabled or disabled together for the current
        // row.
        bool Allowed;
    };
    const Case cases[] = {
        {"olga@example.com", "Olga  \u00B7 Creator", false},   // the user's own row, the creator's badge
        {"bob@example.com", "Bob", true},
        {"gus@example.com", "gus@example.com", true},           // no name: shown by address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Email);
        const int row = RowOf(dialog->Lst_Members, QString::fromLatin1(c.Email));
        ASSERT_GE(row, 0);
        // The expected text contains a middle dot outside ASCII, so it is decoded as UTF-8 and not
        // as Latin-1.
        EXPECT_EQ(dialog->Lst_Members->item(row)->text(), QString::fromUtf8(c.Text));
        ClickContributorRow(dialog->Lst_Members, row);
        EXPECT_EQ(dialog->Btn_Remove->isEnabled(), c.Allowed);
        EXPECT_EQ(dialog->Btn_ModifyName->isEnabled(), c.Allowed);
    }
    // A double click on the own row opens no rename dialog; Remove there sends nothing.
    FServer->clearRecorded();
    const int own = RowOf(dialog->Lst_Members, QStringLiteral("olga@example.com"));
    // The loop above ended on Gus, whose row may be removed. The owner's row has to be current
    // again, or Remove would act on him.
    ClickContributorRow(dialog->Lst_Members, own);
    bool renameShown = false;
    // Should the rename dialog open after all, it is noted and cancelled, so the test fails with a
    // message instead of hanging in the double click.
    OnContributorsModal<TFormSetContributorName>([&renameShown](TFormSetContributorName* ADialog) {
        renameShown = true;
        ADialog->SetModalResult(mrCancel);
    });
    QTest::mouseDClick(dialog->Lst_Members->viewport(), Qt::LeftButton, {},
                       dialog->Lst_Members->visualItemRect(dialog->Lst_Members->item(own)).center());
    QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
    // Lets queued events run before checking, so that a late dialog or request would still be
    // noticed.
    QApplication::processEvents();
    EXPECT_FALSE(renameShown);
    EXPECT_EQ(RequestsTo("/coprojectsync/removecontributor"), 0);
    EXPECT_EQ(dialog->Lst_Members->count(), 4);
}

TEST_F(OpenProjectContributorsTest, TheOwnerRemovesAndRenamesAContributor)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto dialog = OpenDialog(true);

    // Rename Bob by a double click: a blank name cannot be sent; a name is.
    int row = RowOf(dialog->Lst_Members, QStringLiteral("bob@example.com"));
    ClickContributorRow(dialog->Lst_Members, row);
    bool blankRefused = false;
    OnContributorsModal<TFormSetContributorName>([&blankRefused](TFormSetContributorName* ADialog) {
        EXPECT_EQ(ADialog->Lab_Account->text(), QStringLiteral("bob@example.com"));
        EXPECT_EQ(ADialog->Edt_Name->text(), QStringLiteral("Bob"));
        // Selects the present name so that the blanks replace it. Typed after it, they would leave
        // "Bob" in the field and a name that can be sent.
        QTest::keyClick(ADialog->Edt_Name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("   "));
        // Three blanks count as empty, so the name is judged without its surrounding blanks. The
        // result is kept and checked once the dialog has closed.
        blankRefused = !ADialog->ButtonOK()->isEnabled();
        ADialog->Edt_Name->selectAll();
        // Typed with a blank on each side, to be stored as "Robert".
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral(" Robert "));
        QTest::keyClick(ADialog->Edt_Name, Qt::Key_Return);
    });
    QTest::mouseDClick(dialog->Lst_Members->viewport(), Qt::LeftButton, {},
                       dialog->Lst_Members->visualItemRect(dialog->Lst_Members->item(row)).center());
    EXPECT_TRUE(blankRefused);
    // Needs no wait: the double click returned when the rename dialog closed, and the row already
    // carries the new name.
    EXPECT_EQ(dialog->Lst_Members->item(row)->text(), QStringLiteral("Robert"));
    std::string stored;
    Accounts()->Store().Transaction([&] {
        stored = TStandInStore::Text((*Accounts()->Store().QueryOne("SELECT contract_name FROM users WHERE id = ?", {Bob}))[0]);
    });
    EXPECT_EQ(stored, "Robert");

    // Remove Gus.
    ClickContributorRow(dialog->Lst_Members, RowOf(dialog->Lst_Members, QStringLiteral("gus@example.com")));
    // No question is answered here, unlike the removal from the team: the click alone sends the
    // request.
    QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 3; }, 10000));
    EXPECT_EQ(RowOf(dialog->Lst_Members, QStringLiteral("gus@example.com")), -1);
    // The rows, the dialog's own member list and the summary have to agree: 4 - 1 = 3.
    EXPECT_EQ(dialog->MemberList().size(), 3);
    EXPECT_EQ(dialog->Lab_Summary->text(), QStringLiteral("3 member(s) in total."));
    EXPECT_FALSE(StoredContributors().count(Gus));

    // The service lists Bob by the name set for him: the dialog opened again shows it.
    dialog.reset();
    auto again = OpenDialog(true);
    // Looked up anew, because the row number belonged to the dialog that was closed.
    row = RowOf(again->Lst_Members, QStringLiteral("bob@example.com"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(again->Lst_Members->item(row)->text(), QStringLiteral("Robert"));
    EXPECT_EQ(static_cast<TMemberItem*>(again->Lst_Members->item(row))->MemberInfo().FName, QStringLiteral("Robert"));
}

TEST_F(OpenProjectContributorsTest, AFailedRenameOrRemovalShowsWhyAndChangesNothing)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto dialog = OpenDialog(true);
    const int row = RowOf(dialog->Lst_Members, QStringLiteral("bob@example.com"));
    ClickContributorRow(dialog->Lst_Members, row);

    // Makes the given path answer with an error code and a text. The route stays in place for the
    // rest of the test.
    const auto refuse = [this](const char* APath) {
        FServer->addRoute("POST", APath, {[](const StandInRequest&, StandInServer&) {
            return StandInServer::envelope(nullptr, 1, "Refused by the service.");
        }});
    };
    refuse("/user/updatecontractname");
    bool stayedOpen = false, told = false;
    OnContributorsModal<TFormSetContributorName>([&](TFormSetContributorName* ADialog) {
        ADialog->Edt_Name->selectAll();
        QTest::keyClicks(ADialog->Edt_Name, QStringLiteral("Robert"));
        QTest::mouseClick(ADialog->ButtonOK(), Qt::LeftButton);
        // Waits inside the dialog for the toast, which proves that the refusal has arrived before
        // the dialog's state is read.
        told = testsupport::waitUntil([] { return ShownToastTexts() == QStringList{QStringLiteral("Refused by the service.")}; }, 10000);
        // Read before the cancel below, which closes the dialog in either case.
        stayedOpen = ADialog->isVisible();
        // The refused dialog stays open by itself, so it has to be closed here, or the click on
        // Rename would not return.
        ADialog->SetModalResult(mrCancel);
    });
    QTest::mouseClick(dialog->Btn_ModifyName, Qt::LeftButton);
    EXPECT_TRUE(told);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialog->Lst_Members->item(row)->text(), QStringLiteral("Bob"));
    // Bob's row is still the current one after the cancelled rename, so Remove can act on it
    // without another click.
    ASSERT_TRUE(dialog->Btn_Remove->isEnabled());

    // The rename left a toast with the very text awaited below. Without clearing it, that wait
    // could end before the removal was answered.
    testsupport::ClearToasts();
    // The rename dialog was the active window, so this one is made active again before the next
    // step.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    refuse("/coprojectsync/removecontributor");
    QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([] { return ShownToastTexts() == QStringList{QStringLiteral("Refused by the service.")}; }, 10000));
    EXPECT_EQ(dialog->Lst_Members->count(), 4);
    EXPECT_TRUE(StoredContributors().count(Bob));
}

TEST_F(OpenProjectContributorsTest, ANonOwnerSeesTheListWithoutInputOrActions)
{
    // Bob contributes and is a plain team member, so neither ownership nor a team role gives him
    // the right to manage.
    SignInAs("bob@example.com", "bob-pw1");
    auto dialog = OpenDialog(false);
    EXPECT_EQ(dialog->Lst_Members->count(), 4);
    EXPECT_FALSE(dialog->Lay_Action->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Lay_Input->isVisibleTo(dialog.get()));
}

TEST_F(OpenProjectContributorsTest, EnterInvitesOnlyAfterItWentDownInThisDialog)
{
    SignInAs("olga@example.com", "olga-pw1");
    auto dialog = OpenDialog(true);
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The field needs the focus for the keys typed next, and the address has to be complete, so
    // that nothing but the missing key-down can hold the invitation back.
    dialog->Edt_Email->setFocus();
    QTest::keyClicks(dialog->Edt_Email, QStringLiteral("cy@example.com"));
    // The key went down elsewhere (the dialog that opened this one): only its release
    // arrives here.
    FServer->clearRecorded();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers at once and does not take the event over, so an object on the stack is
    // right here.
    QApplication::sendEvent(dialog->Edt_Email, &release);
    QApplication::processEvents();
    EXPECT_EQ(RequestsTo("/coprojectsync/addcontributor"), 0);
    EXPECT_FALSE(StoredContributors().count(Cy));

    // Down and up here: the invitation goes, and the list reloads with Cy.
    QTest::keyClick(dialog->Edt_Email, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 5; }, 10000));
    // Exactly one: the press and the release of the same key must not both send the invitation.
    EXPECT_EQ(RequestsTo("/coprojectsync/addcontributor"), 1);
    EXPECT_TRUE(StoredContributors().count(Cy));
    EXPECT_TRUE(dialog->Edt_Email->text().isEmpty());
}

TEST_F(OpenProjectContributorsTest, ThePickerOffersOnlyNewContactsAndClosesWhenEveryInvitationWent)
{
    // Two more members outside the project make three to invite.
    const std::int64_t dee = Accounts()->AddUser("dee@example.com", "dee-pw1", "Dee");
    const std::int64_t eve = Accounts()->AddUser("eve@example.com", "eve-pw1", "Eve");
    Accounts()->Store().Transaction([&] {
        // The two new accounts get the same team and role as Cy, which makes them contacts who do
        // not contribute yet.
        Accounts()->Store().Exec("UPDATE users SET team_id = ?, team_role = 'member' WHERE id IN (?, ?)", {Team, dee, eve});
    });
    SignInAs("olga@example.com", "olga-pw1");
    auto dialog = OpenDialog(true);

    // The first Invite press: one of the four invitations is refused; its row stays.
    const auto setTeam = [this](std::int64_t AUser, std::int64_t ATeam) {
        // Moves one user into or out of the team in the store while the picker is open, so its
        // list is out of date when Invite is pressed.
        Accounts()->Store().Transaction(
            [&] { Accounts()->Store().Exec("UPDATE users SET team_id = ? WHERE id = ?", {ATeam, AUser}); });
    };
    QStringList offered;
    QString leftRow;
    int leftAfterFailure = -1;
    bool openAfterFailure = false, closedAfterRetry = false;
    OnContributorsModal<TFrm_EnterpriseAddContributorDlg>([&](TFrm_EnterpriseAddContributorDlg* APicker) {
        // The picker fills its list after it opens, so rows are read once there are some.
        testsupport::waitUntil([&] { return APicker->Lst_Members->count() > 0; }, 10000);
        for (int i = 0; i < APicker->Lst_Members->count(); ++i)
            offered << static_cast<TMemberItem*>(APicker->Lst_Members->item(i))->MemberInfo().FEmail;
        EXPECT_FALSE(APicker->Btn_Invite->isEnabled());
        // Rows start unticked, so one click on each ticks all four.
        for (int i = 0; i < APicker->Lst_Members->count(); ++i)
            ClickContributorRow(APicker->Lst_Members, i);
        EXPECT_TRUE(APicker->Btn_Invite->isEnabled());
        // Eve left the team meanwhile: the service refuses her invitation.
        setTeam(eve, 0);
        QTest::mouseClick(APicker->Btn_Invite, Qt::LeftButton);
        // Three invitations succeed and their rows go, leaving 4 - 3 = 1. The toast is awaited
        // too, because the rows and the message need not change at the same moment.
        testsupport::waitUntil([&] { return APicker->Lst_Members->count() == 1 && !testsupport::ShownToasts().isEmpty(); }, 10000);
        leftAfterFailure = APicker->Lst_Members->count();
        // Without exactly one row the address stays empty, and the comparison further down reports
        // it.
        if (leftAfterFailure == 1)
            leftRow = static_cast<TMemberItem*>(APicker->Lst_Members->item(0))->MemberInfo().FEmail;
        openAfterFailure = APicker->isVisible() && APicker->AddCount() == 1;
        // Back in the team, her row (still ticked) goes with a second press.
        setTeam(eve, Team);
        // The row is not clicked again, since a click would untick it and leave nobody to invite.
        QTest::mouseClick(APicker->Btn_Invite, Qt::LeftButton);
        closedAfterRetry = testsupport::waitUntil([&] { return !APicker->isVisible(); }, 10000);
    });
    QTest::mouseClick(dialog->Btn_RecentAdd, Qt::LeftButton);
    offered.sort();
    // Eight people are in the team now and four contribute, which leaves these four.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("cy@example.com"), QStringLiteral("dee@example.com"),
                                    QStringLiteral("eve@example.com"), QStringLiteral("tom@example.com")}))
        << "contributors are never offered";
    EXPECT_EQ(leftAfterFailure, 1);
    EXPECT_EQ(leftRow, QStringLiteral("eve@example.com"));
    EXPECT_TRUE(openAfterFailure);
    EXPECT_TRUE(closedAfterRetry);
    // The four listed at first and the four invited make eight.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 8; }, 10000)) << "the list reloads";
    // Seven ids for eight rows, because Olga as the owner is not stored among the contributors.
    EXPECT_EQ(StoredContributors(), (std::set<std::int64_t>{Ann, Bob, Gus, Cy, dee, eve, Tom}));

    // Everyone contributes now: the picker says so.
    bool noneShown = false;
    OnContributorsModal<TFrm_EnterpriseAddContributorDlg>([&](TFrm_EnterpriseAddContributorDlg* APicker) {
        // The list stays empty here, so the wait is for the label and not for a first row.
        noneShown = testsupport::waitUntil([&] { return APicker->Lab_None->isVisible(); }, 10000);
        EXPECT_EQ(APicker->Lst_Members->count(), 0);
        // Closes the picker so that the click on the button that opened it can return.
        QTest::mouseClick(APicker->Btn_Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(dialog->Btn_RecentAdd, Qt::LeftButton);
    EXPECT_TRUE(noneShown);
}
