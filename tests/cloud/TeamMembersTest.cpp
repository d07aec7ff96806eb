// Team management against the real stand-in: what each team role may do to each row, the
// in-place group and role combos, adding and removing members, groups, the team's name,
// the member picker, bad input and refusals that change nothing, and member passwords
// that never reach the log.
#include "support/AccountFixture.h"
#include "support/ComboSupport.h"
#include "support/LayoutCheck.h"
#include "support/ToastSupport.h"
#include "Tavren/LogCapture.h"

#include "PCommon/Language/UWireStrArrays.h"

#include "cloud/teamadmin/FormEnterpriseSelectMemberDlg.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"
#include "cloud/teamadmin/View.EnterpriseGroup.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"

#include <QAbstractButton>
#include <algorithm>
#include <httplib.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// SetUp registers this account with the password "owner-pw1", not KPassword, so a test that signs
// the owner in again has to choose the password by account.
const QString KOwner = QStringLiteral("owner@example.com");
// Add gives this password to the members it creates, which is what lets a test sign in later as
// one of them.
const QString KPassword = QStringLiteral("member-pw1");

// A null combo gives an empty list instead of a crash. The role tests rely on this: a row without
// a role combo compares equal to a case whose expected roles are empty.
QStringList ComboTexts(const QComboBox* ACombo)
{
    QStringList out;
    for (int i = 0; ACombo && i < ACombo->count(); ++i)
        out << ACombo->itemText(i);
    return out;
}

// The texts of the recorded toasts, used both as a condition to wait for and as the explanation
// printed when a wait fails.
QStringList Toasts()
{
    QStringList out;
    for (const testsupport::TToastSeen& t : testsupport::ShownToasts())
        out << t.Text;
    return out;
}

} // namespace

class TeamMembersTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone. Without this check
        // the registration below would run against a fixture that was not set up.
        if (HasFatalFailure())
            return;
        // The program fills the enumeration texts (the role names) as its language is applied.
        EnumStrManager()->RegisterEnumTexts();
        ASSERT_TRUE(RegisterTeamOwner(KOwner, QStringLiteral("owner-pw1"), QStringLiteral("Team One")));
        // Read right after the registration, while the owner is the signed-in account; later
        // sign-ins do not change this field.
        Owner = SignedInMemberID();
        ASSERT_GT(Owner, 0);
    }
    void TearDown() override
    {
        // The toasts are held outside the fixture, so one left here could satisfy a wait for the
        // same text in the next test.
        testsupport::ClearToasts();
        AccountTest::TearDown();
    }

    // A member added through the team client as the owner.
    qint32 Add(const QString& AEmail, TEnterpriseRole ARole, qint32 AGroup = 0)
    {
        TEnterpriseMember m;
        m.FEmail = AEmail;
        m.FName = AEmail.section('@', 0, 0);
        m.FPassword = KPassword;
        m.FRole = ARole;
        // Group 0 stands for no group, which is also the default of AGroup.
        m.FGroupInfo.FGroupID = AGroup;
        qint32 id = 0;
        bool done = false;
        QObject owner;
        // Both callbacks set done, so a refusal ends the wait at once instead of running into the
        // time limit. The ID is set by the success callback alone and stays 0 otherwise.
        EnterpriseNetManager()->AddMember(&owner, m, [&](const TEnterpriseMember& AAdded) { id = AAdded.FID; done = true; },
                                          [&](const QString&) { done = true; });
        testsupport::waitUntil([&] { return done; }, 10000);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one. The caller gets 0 after a failure and the test goes on.
        EXPECT_GT(id, 0) << AEmail.toStdString();
        return id;
    }
    // Works like Add but checks nothing itself: a refused or unanswered request gives back 0.
    qint32 AddGroup(const QString& AName)
    {
        qint32 id = 0;
        bool done = false;
        QObject owner;
        // The group is sent with ID 0; the real ID is taken from the group in the answer.
        EnterpriseNetManager()->GroupAdd(&owner, { 0, AName }, [&](const TEnterpriseGroupInfo& AGroup) { id = AGroup.FGroupID; done = true; },
                                         [&](const QString&) { done = true; });
        testsupport::waitUntil([&] { return done; }, 10000);
        return id;
    }

    // Opens the dialog for whoever is signed in at that moment, so a test that changes the account
    // has to open a new one. It returns when the members are listed, and reports trouble with
    // EXPECT because it must return the dialog.
    std::unique_ptr<TFrm_EnterpriseMemberManager> OpenManager()
    {
        auto dialog = std::make_unique<TFrm_EnterpriseMemberManager>();
        // Modal, as the window shows it: toasts go over the active modal form.
        dialog->setModal(true);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog.get());
        // Both conditions are needed: a dialog that is idle but has no rows does not count as
        // loaded. At least the signed-in user's own row is expected, so a list that stays empty
        // fails here with the model size and the toasts.
        EXPECT_TRUE(testsupport::waitUntil([&] { return !dialog->IsBusy() && dialog->Lst_Members->count() > 0; }, 10000))
            << "busy " << dialog->IsBusy() << " rows " << dialog->Lst_Members->count() << " model "
            << dialog->Presenter()->MemberList().size() << " toasts " << Toasts().join("|").toStdString();
        return dialog;
    }
    // A click on the row, as the user selects it.
    static void ClickRow(TFrm_EnterpriseMemberManager* ADialog, qint32 AID)
    {
        // RowOf finds the row by member ID, so the tests do not depend on the order of the list.
        TMemberListBoxItem* row = ADialog->RowOf(AID);
        ASSERT_NE(row, nullptr);
        // The rectangle below is in viewport coordinates, and a click on a row scrolled out of
        // view would miss it. Scrolling therefore comes before measuring.
        ADialog->Lst_Members->scrollToItem(row);
        const QRect rect = ADialog->Lst_Members->visualItemRect(row);
        // Sent to the viewport, the widget whose coordinates visualItemRect uses, 4 pixels in from
        // the left edge at half height.
        QTest::mouseClick(ADialog->Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
        ASSERT_TRUE(row->isSelected());
    }
    // Turns the helper's result into a test failure that names the entry. The testsupport
    // qualifier inside is needed, since the plain name would find this method.
    static void ChooseByKeys(QComboBox* ACombo, const QString& AText)
    {
        ASSERT_TRUE(testsupport::ChooseByKeys(ACombo, AText)) << AText.toStdString();
    }
    // The team role as the database holds it, or an empty string when there is no such user. A
    // removed member still has a row in users, so the role can be read after the removal too.
    std::string StoredRole(qint32 AID)
    {
        std::string role;
        // The read runs inside a transaction, as do the other direct uses of the store in this
        // class's tests.
        Accounts()->Store().Transaction([&] {
            if (auto row = Accounts()->Store().QueryOne("SELECT team_role FROM users WHERE id = ?", { std::int64_t(AID) }))
                role = TStandInStore::Text((*row)[0]);
        });
        return role;
    }
    std::int64_t StoredGroup(qint32 AID)
    {
        // Starts at -1 so that a missing user is not mistaken for a member without a group, which
        // is stored as 0.
        std::int64_t group = -1;
        Accounts()->Store().Transaction([&] {
            if (auto row = Accounts()->Store().QueryOne("SELECT team_group FROM users WHERE id = ?", { std::int64_t(AID) }))
                group = TStandInStore::Int((*row)[0]);
        });
        return group;
    }
    // Tells whether a recorded request's path ends in APath, so "/team/createmember" also matches
    // a path with a version prefix such as "/v6". Requests count from the last clearRecorded,
    // which a test must call first if it expects none.
    bool Requested(const std::string& APath)
    {
        // The length is compared first because the subtraction is unsigned: a path shorter than
        // APath would otherwise wrap round to a huge start position and make compare throw.
        for (const StandInRequest& r : FServer->recorded())
            if (r.path.size() >= APath.size() && r.path.compare(r.path.size() - APath.size(), APath.size(), APath) == 0)
                return true;
        return false;
    }

    qint32 Owner = 0;
};

// Selects rows as four different users and checks that remove, the group combo and the role combo
// appear or stay away together. The cases are grouped by user, so the thirteen of them need three
// sign-ins and four dialogs.
TEST_F(TeamMembersTest, WhatEachRoleMayDoToEachRow)
{
    const qint32 admin = Add("admin@example.com", erAdmin);
    // A second admin is needed to tell "not one's own row" from "not another admin's row": both
    // must be closed to an admin.
    const qint32 admin2 = Add("admin2@example.com", erAdmin);
    const qint32 member = Add("member@example.com", erMember);
    const qint32 guest = Add("guest@example.com", erGuest);
    // The expected entries in combo order. "Owner" is in neither list, and an admin is not offered
    // "Admin", so an admin cannot raise a member to the admin's own role.
    const QStringList ownerRoles { "Admin", "Member", "Guest" }, adminRoles { "Member", "Guest" };

    struct Case {
        const char* user;     // signed in
        qint32 row;           // selected
        // One flag covers three controls; a role that could do just one of these things would need
        // the flag split.
        bool change;          // remove, group and role
        QStringList roles;    // the role combo's entries when it shows
    } cases[] = {
        { "owner", Owner, false, {} },   // the own row, and an owner's
        { "owner", admin, true, ownerRoles },
        { "owner", member, true, ownerRoles },
        { "owner", guest, true, ownerRoles },
        { "admin", Owner, false, {} },
        { "admin", admin, false, {} },   // the own row
        { "admin", admin2, false, {} },
        { "admin", member, true, adminRoles },
        { "admin", guest, true, adminRoles },
        { "member", Owner, false, {} },
        { "member", guest, false, {} },
        { "member", member, false, {} },
        { "guest", member, false, {} },
    };
    // SetUp left the owner signed in, so the first cases run without a sign-in.
    QString signedIn = QStringLiteral("owner");
    std::unique_ptr<TFrm_EnterpriseMemberManager> dialog = OpenManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " selects member " + std::to_string(c.row));
        if (signedIn != QLatin1String(c.user)) {
            // The old dialog is destroyed before the account changes, so it is not alive while
            // another user is signed in.
            dialog.reset();
            signedIn = QLatin1String(c.user);
            const QString email = signedIn == "owner" ? KOwner : signedIn + "@example.com";
            ASSERT_TRUE(SignIn(email, signedIn == "owner" ? QStringLiteral("owner-pw1") : KPassword).ok);
            dialog = OpenManager();
        }
        ClickRow(dialog.get(), c.row);
        EXPECT_EQ(dialog->Btn_Remove->isEnabled(), c.change);
        // The combos belong to the selected row and are null when the user may not change it, so
        // their mere existence is what is checked.
        EXPECT_EQ(dialog->RowGroupCombo() != nullptr, c.change);
        EXPECT_EQ(dialog->RowRoleCombo() != nullptr, c.change);
        // When no combo is expected this compares the empty list of a null combo with the empty
        // roles of the case.
        EXPECT_EQ(ComboTexts(dialog->RowRoleCombo()), c.roles);
        // The plain role text shows exactly when the role combo does not.
        QWidget* roleText = dialog->RowOf(c.row)->Row()->findChild<QWidget*>(QStringLiteral("role"));
        // isVisibleTo asks whether the widget would show once the dialog does, so the answer does
        // not depend on the state of the window itself.
        EXPECT_EQ(roleText->isVisibleTo(dialog.get()), !c.change);
    }
}

// Looks at the dialog's own buttons and labels, not at a row: what is missing for a role is
// hidden, not just disabled. The team's name can be managed by the owner alone, the rest by owner
// and admin.
TEST_F(TeamMembersTest, TheControlsEachRoleSees)
{
    Add("admin@example.com", erAdmin);
    Add("member@example.com", erMember);
    Add("guest@example.com", erGuest);
    struct Case {
        const char* user;
        bool manage;    // add, invite, remove, group management
        bool company;   // the team's name
    } cases[] = {
        { "owner", true, true }, { "admin", true, false }, { "member", false, false }, { "guest", false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const QString user = QLatin1String(c.user);
        // Signs in for every case, the owner's included. The dialog of the previous case is
        // already gone, as it lived in the loop body.
        ASSERT_TRUE(SignIn(user == "owner" ? KOwner : user + "@example.com", user == "owner" ? QStringLiteral("owner-pw1") : KPassword).ok);
        auto dialog = OpenManager();
        // The owner and the three added members: a guest sees the whole team as well, only without
        // the means to change it.
        EXPECT_EQ(dialog->Lst_Members->count(), 4);
        EXPECT_EQ(dialog->Btn_Add->isVisibleTo(dialog.get()), c.manage);
        EXPECT_EQ(dialog->Btn_Invite->isVisibleTo(dialog.get()), c.manage);
        EXPECT_EQ(dialog->Btn_Remove->isVisibleTo(dialog.get()), c.manage);
        EXPECT_EQ(dialog->Lab_GroupManager->isVisibleTo(dialog.get()), c.manage);
        EXPECT_EQ(dialog->Lab_CompanyInfo->isVisibleTo(dialog.get()), c.company);
        // Refreshing and reading the team's name are open to all four roles, so these two checks
        // take no flag from the case.
        EXPECT_TRUE(dialog->Btn_Refresh->isVisibleTo(dialog.get()));
        EXPECT_EQ(dialog->Lab_Company->text(), "Team One");
    }
}

// Follows one member through a group change under a filter, the removal of the group, a refused
// role and an accepted one. Each step is checked in the dialog and in the database, because a
// combo may already show a value that the service has not taken.
TEST_F(TeamMembersTest, GroupAndRoleChangeInPlaceAndAFailurePutsTheRowBack)
{
    const qint32 design = AddGroup("Design");
    const qint32 sales = AddGroup("Sales");
    const qint32 member = Add("member@example.com", erMember, design);
    auto dialog = OpenManager();
    // Three entries: the one for all groups at index 0, then "Design" and "Sales". The groups have
    // to be there before findText can find one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Cmb_GroupFilter->count() == 3; }, 10000));

    // The filter on "Design": moving the member to "Sales" takes the row out of the list.
    dialog->Cmb_GroupFilter->setCurrentIndex(dialog->Cmb_GroupFilter->findText("Design"));
    // The member is in "Design" and the owner is in no group, so the filter leaves a single row.
    ASSERT_EQ(dialog->Lst_Members->count(), 1);
    ClickRow(dialog.get(), member);
    EXPECT_EQ(dialog->RowGroupCombo()->currentText(), "Design");
    ChooseByKeys(dialog->RowGroupCombo(), "Sales");
    // The row goes because the changed member no longer passes the filter; the database check
    // after it shows that the member was moved, not lost.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 0; }, 10000));
    EXPECT_EQ(StoredGroup(member), sales);

    // All groups: "None" sends group 0 and the role text loses the dash.
    dialog->Cmb_GroupFilter->setCurrentIndex(0);
    // The row was taken out and listed again since the last click, so it has to be selected anew
    // before it has a group combo.
    ClickRow(dialog.get(), member);
    ChooseByKeys(dialog->RowGroupCombo(), "None");
    // The database changes before the answer reaches the dialog. Waiting for the idle state as
    // well keeps the checks below from reading a row that is not updated yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return StoredGroup(member) == 0 && !dialog->IsBusy(); }, 10000));
    EXPECT_EQ(FServer->recorded().back().fieldValue("groupID"), "0");
    // This label is the plain role text of the row, found by its object name.
    auto* roleText = dialog->RowOf(member)->Row()->findChild<QLabel*>(QStringLiteral("role"));
    EXPECT_EQ(roleText->text(), "Member");

    // A role the service refuses (another admin took the member out of the team
    // meanwhile): the combo shows the row's role again, with the service's message.
    ClickRow(dialog.get(), member);
    // Changes the database behind the dialog's back: the dialog still lists the member and offers
    // the combos, so the refusal has to come from the service.
    Accounts()->Store().Transaction([&] {
        Accounts()->Store().Exec("UPDATE users SET team_id = 0 WHERE id = ?", { std::int64_t(member) });
    });
    ChooseByKeys(dialog->RowRoleCombo(), "Guest");
    // Waits for the service's own message. The extra output on failure tells a request that was
    // not sent from one that was answered differently.
    ASSERT_TRUE(testsupport::waitUntil([&] { return Toasts().contains("No such member."); }, 10000)) << Toasts().join("|").toStdString()
        << " last " << FServer->recorded().back().path << " combo " << dialog->RowRoleCombo()->currentText().toStdString()
        << " role " << StoredRole(member) << " busy " << dialog->IsBusy();
    // The refused role must be gone from all three places: the combo, the row's member data and
    // the database.
    EXPECT_EQ(dialog->RowRoleCombo()->currentText(), "Member");
    EXPECT_EQ(dialog->RowOf(member)->MemberInfo().FRole, erMember);
    EXPECT_EQ(StoredRole(member), "member");

    // Back in the team, the change goes through.
    Accounts()->Store().Transaction([&] {
        // The inner query takes the owner's team, so the test needs no team ID of its own.
        Accounts()->Store().Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE id = ?) WHERE id = ?",
                                 { std::int64_t(Owner), std::int64_t(member) });
    });
    // No new click is needed: the row stayed selected through the refusal and still has its combo.
    ChooseByKeys(dialog->RowRoleCombo(), "Admin");
    ASSERT_TRUE(testsupport::waitUntil([&] { return StoredRole(member) == "admin" && !dialog->IsBusy(); }, 10000));
    EXPECT_EQ(dialog->RowOf(member)->MemberInfo().FRole, erAdmin);
    EXPECT_EQ(dialog->RowRoleCombo()->currentText(), "Admin");
}

// Each case has one fault and otherwise good values, so the message shows which check spoke. Rows,
// model and user count are compared with the numbers taken before the first case.
TEST_F(TeamMembersTest, BadInputOrARefusalChangesNothing)
{
    Add("taken@example.com", erMember);
    auto dialog = OpenManager();
    const int rows = dialog->Lst_Members->count();
    const int users = Accounts()->CountRows("users");
    struct Case {
        const char* what;
        QString email, name, password;
        QString message;
        // Separates the two kinds of refusal: with false the client must stop the input itself,
        // with true the request must arrive and the message is the service's.
        bool sent;   // reaches the service, which refuses it
    } cases[] = {
        { "an address that is none", "not-an-address", "Ann", KPassword, MessageTexts[msgUserPleaseInputCorrectEmail], false },
        { "no name", "ann@example.com", "  ", KPassword, MessageTexts[msgEnterpriseMemberNameErrorHint], false },
        { "a name over 20 characters", "ann@example.com", QString(21, 'n'), KPassword, MessageTexts[msgEnterpriseMemberNameErrorHint], false },
        { "a short password", "ann@example.com", "Ann", "abc", MessageTexts[msgUserLoginPasswordLengthError], false },
        { "an address that has an account", "taken@example.com", "Ann", KPassword,
          "This email address belongs to an account already: send it the invitation link (Invite) to bring it into the team.", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases with no name and with a name too long expect the same message, so a toast left
        // from the first would end the wait of the second too early.
        testsupport::ClearToasts();
        // Cleared for each case, so that Requested answers for this case's input and not for an
        // earlier request.
        FServer->clearRecorded();
        TEnterpriseMember m;
        m.FEmail = c.email;
        m.FName = c.name;
        m.FPassword = c.password;
        m.FRole = erMember;
        // Calls the presenter directly, past the add dialog, which shows that the checks do not
        // depend on the dialog's input fields.
        dialog->Presenter()->MemberAdd(m);
        ASSERT_TRUE(testsupport::waitUntil([&] { return Toasts().contains(c.message); }, 10000)) << Toasts().join("|").toStdString();
        EXPECT_EQ(Requested("/team/createmember"), c.sent);
        EXPECT_EQ(dialog->Lst_Members->count(), rows);
        EXPECT_EQ(dialog->Presenter()->MemberList().size(), size_t(rows));
        EXPECT_EQ(Accounts()->CountRows("users"), users);
    }

    // The same checks hold in the add dialog: OK names the fault and the dialog stays.
    TFrm_EnterpriseAddMemberDlg add({});
    add.show();
    QTest::keyClicks(add.Edt_Email, "ann@example.com");
    // Twenty-five letters are typed and the field keeps KEnterpriseNameMaxLength of them, so a
    // name that is too long cannot be entered here at all.
    QTest::keyClicks(add.Edt_Name, QString(25, 'n'));
    EXPECT_EQ(add.Edt_Name->text().size(), KEnterpriseNameMaxLength);
    // The address and the name are good by now and no password was typed, so the password length
    // is the one fault left for the label to name.
    QTest::mouseClick(add.ButtonOK(), Qt::LeftButton);
    EXPECT_TRUE(add.isVisible());
    EXPECT_EQ(add.Lab_Error->text(), MessageTexts[msgUserLoginPasswordLengthError]);

    // A team name over the limit, or none, is not sent.
    FServer->clearRecorded();
    // Twenty-one letters are one over the limit; the second call has blanks alone, which count as
    // no name.
    dialog->Presenter()->CompanyEditInfo({ QString(21, 'c'), QString(), QString() });
    dialog->Presenter()->CompanyEditInfo({ QStringLiteral("   "), QString(), QString() });
    EXPECT_FALSE(Requested("/team/updateteam"));
    EXPECT_EQ(dialog->Presenter()->CompanyInfo().FName, "Team One");
}

// Whether an address has an account is told only to a signed-in manager of a team: the
// owner hears it (with the way in, the invitation link) and hears nothing for a new
// address; a plain member and a request without a session are refused.
TEST_F(TeamMembersTest, OnlyATeamManagerIsToldWhetherAnAddressHasAnAccount)
{
    Accounts()->AddUser("bob@example.com", "bob-pw-1", "Bob");
    Add(QStringLiteral("mia@example.com"), erMember);
    // An answer with empty text means that the address has no account. Answered and Refused are
    // therefore kept apart from the text, or a refusal would look like the answer for a new
    // address.
    struct TAsked {
        bool Answered = false, Refused = false;
        QString Said;
    };
    // Asks as whoever is signed in at the time of the call, so the same question can be put as the
    // owner and later as a plain member.
    const auto ask = [](const QString& AEmail) {
        TAsked asked;
        bool done = false;
        QObject owner;
        EnterpriseNetManager()->CheckMemberEmail(
            &owner, AEmail, [&](const QString& ASaid) { asked.Answered = true, asked.Said = ASaid, done = true; },
            [&](const QString&) { asked.Refused = true, done = true; });
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 10000));
        return asked;
    };
    const TAsked bob = ask(QStringLiteral("bob@example.com"));
    EXPECT_TRUE(bob.Answered);
    EXPECT_TRUE(bob.Said.contains(QLatin1String("invitation link"))) << bob.Said.toStdString();
    const TAsked nina = ask(QStringLiteral("nina@example.com"));
    EXPECT_TRUE(nina.Answered);
    EXPECT_TRUE(nina.Said.isEmpty()) << nina.Said.toStdString();

    httplib::Client anonymous("127.0.0.1", FServer->port());
    const auto refused = anonymous.Post("/v6/team/userinfo", httplib::Params{{"email", "bob@example.com"}});
    // True when a response came at all, whatever its status; the body may not be read without it.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->body.find("registered"), std::string::npos) << "told without a session: " << refused->body;

    ASSERT_TRUE(SignIn(QStringLiteral("mia@example.com"), KPassword).ok);
    // The same address that the owner was told about above, so the difference in the answer comes
    // from the role alone.
    const TAsked byMember = ask(QStringLiteral("bob@example.com"));
    EXPECT_TRUE(byMember.Refused) << "told to a member who may not add members: " << byMember.Said.toStdString();
}

// Takes one member in and out again through the dialog and then renames the team. The address and
// the team name are given with blanks around them, to show that they are trimmed before they are
// sent or shown.
TEST_F(TeamMembersTest, AddRemoveAndRenameTheTeam)
{
    auto dialog = OpenManager();
    int renamed = 0;
    // Counts the calls, so a rename reported twice would not pass as one.
    dialog->OnCompanyInfoChange = [&] { ++renamed; };
    TEnterpriseMember m;
    m.FEmail = QStringLiteral(" new@example.com ");
    m.FName = QStringLiteral("Newcomer");
    m.FPassword = KPassword;
    m.FRole = erGuest;
    dialog->Presenter()->MemberAdd(m);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 2 && !dialog->IsBusy(); }, 10000));
    // The new member is expected at the end of the model's list, after the owner.
    const TEnterpriseMember added = dialog->Presenter()->MemberList().back();
    EXPECT_EQ(added.FEmail, "new@example.com");
    EXPECT_EQ(added.FRole, erGuest);
    // The password was needed for the request alone; the member kept in the list comes without it.
    EXPECT_TRUE(added.FPassword.isEmpty());
    EXPECT_EQ(StoredRole(added.FID), "guest");

    ClickRow(dialog.get(), added.FID);
    // The removal is asked first.
    testsupport::OnModal([](QDialog* AQuestion) {
        if (auto* yes = AQuestion->findChild<QAbstractButton*>(QStringLiteral("BtnYes")))
            QTest::mouseClick(yes, Qt::LeftButton);
        else
            AQuestion->reject();
    });
    // The answer to the question had to be arranged before this click, because the click opens a
    // modal dialog and returns after that is closed. If the expected button is not found, the
    // handler rejects the dialog so that the test does not hang.
    QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 1 && !dialog->IsBusy(); }, 10000));
    EXPECT_EQ(StoredRole(added.FID), "owner");   // out of the team: a team of one's own again
    // The selected row is gone and no other takes its place, so there is nothing to remove.
    EXPECT_FALSE(dialog->Btn_Remove->isEnabled());

    dialog->Presenter()->CompanyEditInfo({ QStringLiteral(" Team Two "), QString(), QStringLiteral("https://example.com") });
    ASSERT_TRUE(testsupport::waitUntil([&] { return renamed == 1; }, 10000));
    // The trimmed name has to arrive in the dialog's label, in the signed-in user's own record and
    // in the request.
    EXPECT_EQ(dialog->Lab_Company->text(), "Team Two");
    EXPECT_EQ(UserManager()->CurrentUser()->FEnterpriseInfo.FCompanyInfo.FName, "Team Two");
    EXPECT_EQ(FServer->recorded().back().fieldValue("name"), "Team Two");
}

// Sends a known password through an add and an edit, each first with a fault and then without,
// since failures are the case in which request details get logged. Then the log and the dialog's
// member list are searched for it.
TEST_F(TeamMembersTest, MemberPasswordsNeverReachTheLog)
{
    const QString secret = QStringLiteral("Sup3r-Secret-pw");
    auto dialog = OpenManager();
    // The capture begins after the dialog has loaded, so the messages come from the requests
    // below.
    TLogCapture log;
    TEnterpriseMember m;
    m.FEmail = QStringLiteral("pw@example.com");
    m.FName = QStringLiteral("Pat");
    m.FPassword = secret;
    m.FRole = erMember;
    // Once answered by a broken service (which the request layer logs), once taken.
    FServer->injectFault(MakeFault(StandInFault::Status, 0, 500));
    dialog->Presenter()->MemberAdd(m);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog->IsBusy(); }, 10000));
    // Another address, so the second try stands apart from whatever the failed one did.
    m.FEmail = QStringLiteral("pw2@example.com");
    dialog->Presenter()->MemberAdd(m);
    // Two rows are the owner and the second address: the failed add has left no row behind.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog->Lst_Members->count() == 2 && !dialog->IsBusy(); }, 10000));
    TEnterpriseMember edited = dialog->Presenter()->MemberList().back();
    // The new password contains the old one, "Sup3r-Secret-pw" within "Sup3r-Secret-pw2", so a
    // single search finds both.
    edited.FPassword = secret + "2";
    FServer->injectFault(MakeFault(StandInFault::Garble));
    dialog->Presenter()->MemberEditInfo(edited);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog->IsBusy(); }, 10000));
    // The same edit again, now without a fault. The success toast is awaited because the number of
    // rows does not change.
    dialog->Presenter()->MemberEditInfo(edited);
    ASSERT_TRUE(testsupport::waitUntil([&] { return Toasts().contains(MessageTexts[msgEnterpriseMemberSetInfoSucceedHint]); }, 10000));

    // Without this the loop below would pass on an empty capture and prove nothing.
    EXPECT_FALSE(log.Messages().isEmpty());   // the failures were logged
    for (const QString& line : log.Messages())
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // CodeLines is searched as well as the captured messages, so the password must be absent from
    // both.
    for (const std::string& line : CodeLines())
        EXPECT_EQ(line.find(secret.toStdString()), std::string::npos) << line;
    // Nor does the dialog keep it.
    for (const TEnterpriseMember& kept : dialog->Presenter()->MemberList())
        EXPECT_TRUE(kept.FPassword.isEmpty());
}

// Works the group dialog with keys and clicks: names that must not be added, one that is, then a
// refused and an accepted removal.
TEST_F(TeamMembersTest, GroupsAreAddedByNameAndRemoved)
{
    AddGroup("Design");
    TFrm_EnterpriseGroupInfoDlg dialog;
    int changes = 0;
    // Despite its name the callback also comes after an addition: the count is 1 once "Sales" is
    // added and 2 after its removal. The refused removal must leave it unchanged.
    dialog.OnGroupRemove = [&] { ++changes; };
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    (void)QTest::qWaitForWindowActive(&dialog);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dialog.IsBusy(); }, 10000));
    ASSERT_EQ(dialog.Lst_Groups->count(), 1);

    // Blanks add nothing, by the button or by Enter; a name stops at 20 characters.
    QTest::keyClicks(dialog.Edt_Name, "   ");
    EXPECT_FALSE(dialog.Btn_Add->isEnabled());
    // Enter is a second way to add and has to apply the same check as the disabled button; a
    // dialog that is not busy has started no request.
    QTest::keyClick(dialog.Edt_Name, Qt::Key_Return);
    EXPECT_FALSE(dialog.IsBusy());
    dialog.Edt_Name->clear();
    // Twenty-nine characters are typed, and the first twenty, "A very long group na", remain.
    QTest::keyClicks(dialog.Edt_Name, "A very long group name indeed");
    EXPECT_EQ(dialog.Edt_Name->text(), "A very long group na");
    dialog.Edt_Name->clear();

    QTest::keyClicks(dialog.Edt_Name, "Sales");
    QTest::keyClick(dialog.Edt_Name, Qt::Key_Return);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Lst_Groups->count() == 2 && !dialog.IsBusy(); }, 10000));
    EXPECT_EQ(dialog.Lst_Groups->item(1)->text(), "Sales");
    EXPECT_TRUE(dialog.Edt_Name->text().isEmpty());
    // The new group is listed but not selected, so there is nothing to remove yet.
    EXPECT_FALSE(dialog.Btn_Remove->isEnabled());
    EXPECT_EQ(changes, 1);

    // A removal the service refuses (the group went meanwhile) keeps the list; a taken
    // one drops the row.
    const QRect first = dialog.Lst_Groups->visualItemRect(dialog.Lst_Groups->item(0));
    // Both rectangles are taken while the two rows are listed. The second stays right after the
    // refused removal, because that leaves the list as it was.
    const QRect second = dialog.Lst_Groups->visualItemRect(dialog.Lst_Groups->item(1));
    QTest::mouseClick(dialog.Lst_Groups->viewport(), Qt::LeftButton, {}, first.center());
    ASSERT_TRUE(dialog.Btn_Remove->isEnabled());
    // Deletes the group in the database while the dialog still lists it, so the service has to
    // refuse the removal.
    Accounts()->Store().Transaction([&] { Accounts()->Store().Exec("DELETE FROM groups WHERE name = 'Design'"); });
    QTest::mouseClick(dialog.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return Toasts().contains("No such group."); }, 10000)) << Toasts().join("|").toStdString();
    EXPECT_FALSE(dialog.IsBusy());
    EXPECT_EQ(dialog.Lst_Groups->count(), 2);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(dialog.Lst_Groups->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseClick(dialog.Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return dialog.Lst_Groups->count() == 1 && !dialog.IsBusy(); }, 10000));
    // "Design" stays listed although the database no longer has it: an accepted removal drops its
    // own row and does not load the list again.
    EXPECT_EQ(dialog.Lst_Groups->item(0)->text(), "Design");
    EXPECT_EQ(changes, 2);

    // The model replaces a group with the same ID rather than listing it twice.
    TEnterpriseGroupModel model;
    model.AddGroup({ 7, "A" });
    model.AddGroup({ 7, "B" });
    // The later name wins, so adding a group under a known ID works as a rename.
    ASSERT_EQ(model.Groups().size(), 1u);
    EXPECT_EQ(model.Groups()[0].FGroupName, "B");
}

// Checks first which members are listed for given options, then how clicks on rows turn into the
// result, and last what the dialog shows when the list cannot be loaded.
TEST_F(TeamMembersTest, ThePickerListsTheTeamLessTheGivenMembers)
{
    const qint32 a = Add("a@example.com", erMember);
    const qint32 b = Add("b@example.com", erGuest);
    struct Case {
        const char* what;
        bool containSelf;
        // The members the caller has already; they are left out of the list.
        std::vector<qint32> given;
        // Compared in order, so the rows must come with the owner first and then the members as
        // they were added.
        std::vector<qint32> listed;
    } cases[] = {
        { "the whole team but the user", false, {}, { a, b } },
        { "the user too", true, {}, { Owner, a, b } },
        { "less those the caller has", true, { a }, { Owner, b } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFrm_EnterpriseSelectMemberDlg picker;
        TSelectMemberDlgInfo info;
        info.FTitle = QStringLiteral("Add members");
        info.FIsContainSelf = c.containSelf;
        for (qint32 id : c.given) {
            TEnterpriseMember m;
            // Only the ID is filled in, which shows that the members to leave out are matched by
            // ID and not by address or name.
            m.FID = id;
            info.FAddMembers.push_back(m);
        }
        // The options are set before the dialog is shown and its list awaited.
        picker.InitDlgInfo(info);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !picker.IsBusy(); }, 10000));
        EXPECT_EQ(picker.Title(), "Add members");
        std::vector<qint32> listed;
        for (int i = 0; i < picker.Lst_Members->count(); ++i)
            listed.push_back(static_cast<TMemberListBoxItem*>(picker.Lst_Members->item(i))->MemberInfo().FID);
        EXPECT_EQ(listed, c.listed);
        // Nothing is ticked when the dialog opens, so there is nothing to confirm.
        EXPECT_FALSE(picker.ButtonOK()->isEnabled());
    }

    // Ticking rows by clicks: OK follows, and the picked members come back.
    TFrm_EnterpriseSelectMemberDlg picker;
    // Default options leave the user out, so the two rows are the members a and b.
    picker.InitDlgInfo({});
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker.Lst_Members->count() == 2; }, 10000));
    // Clicks 4 pixels in from the right edge of the row, to show that the row itself toggles the
    // tick.
    const auto click = [&](int ARow) {
        const QRect rect = picker.Lst_Members->visualItemRect(picker.Lst_Members->item(ARow));
        QTest::mouseClick(picker.Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    };
    click(0);
    click(1);
    EXPECT_TRUE(picker.ButtonOK()->isEnabled());
    // The second click on the same row takes its tick away, so one member remains.
    click(1);
    ASSERT_EQ(picker.SelectMembers().size(), 1u);
    EXPECT_EQ(picker.SelectMembers()[0].FID, a);
    EXPECT_EQ(picker.SelectMembers()[0].FEmail, "a@example.com");
    click(0);
    EXPECT_FALSE(picker.ButtonOK()->isEnabled());

    // A refused list shows its message in the dialog.
    FServer->injectFault(MakeFault(StandInFault::Drop));
    TFrm_EnterpriseSelectMemberDlg failed;
    // The dialog was neither given options nor shown: creating it is enough to start the loading.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failed.IsBusy(); }, 10000));
    // isHidden and not isVisible, because nothing inside a dialog that was never shown counts as
    // visible.
    EXPECT_FALSE(failed.Lab_Hint->isHidden());
    EXPECT_EQ(failed.Lab_Hint->text(), MessageTexts[msgEnterpriseMemberGetListFailedHint]);
    EXPECT_EQ(failed.Lst_Members->count(), 0);
}

// A member's row shows one tick box, the row's own (the list draws none under it): a click
// on it ticks the member and a second one unticks it; OK follows, and the members the
// picker gives back after OK are the ticked ones.
TEST_F(TeamMembersTest, ThePickersOneTickBoxPerRowPicksTheMember)
{
    const qint32 a = Add("a@example.com", erMember);
    const qint32 b = Add("b@example.com", erGuest);
    TFrm_EnterpriseSelectMemberDlg picker;
    picker.InitDlgInfo({});
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    ASSERT_TRUE(testsupport::waitUntil([&] { return picker.Lst_Members->count() == 2; }, 10000));
    // Lets pending layout and show events run before the tick boxes are measured and clicked.
    QApplication::processEvents();
    const auto box = [&](int ARow) {
        return static_cast<TMemberListBoxItem*>(picker.Lst_Members->item(ARow))->Row()->findChild<QCheckBox*>();
    };
    // Takes just the faults that speak of tick boxes or check boxes; other layout faults do not
    // fail this test.
    for (const QString& fault : testsupport::LayoutFaults(&picker))
        EXPECT_FALSE(fault.contains(QStringLiteral("tick box")) || fault.contains(QStringLiteral("check box"))) << fault.toStdString();
    const auto picked = [&] {
        std::vector<qint32> ids;
        for (const TEnterpriseMember& m : picker.SelectMembers())
            ids.push_back(m.FID);
        return ids;
    };
    // Each step is one click on the tick box of a row and builds on the steps before it. The
    // result is in the order of ticking, not of the rows: b and then a gives { b, a }, and
    // unticking b leaves { a }.
    struct Step {
        const char* what;
        int row;
        std::vector<qint32> picked;
    } steps[] = {
        { "the second member ticked", 1, { b } },
        { "both ticked", 0, { b, a } },
        { "the second unticked", 1, { a } },
        { "none ticked", 0, {} },
        { "the first ticked again", 0, { a } },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(box(s.row) && box(s.row)->isVisible());
        QTest::mouseClick(box(s.row), Qt::LeftButton);
        EXPECT_EQ(picked(), s.picked);
        // The box of each row is checked after every step, so a click that also changed the other
        // row would be noticed.
        EXPECT_EQ(box(0)->isChecked(), std::count(s.picked.begin(), s.picked.end(), a) == 1);
        EXPECT_EQ(box(1)->isChecked(), std::count(s.picked.begin(), s.picked.end(), b) == 1);
        EXPECT_EQ(picker.ButtonOK()->isEnabled(), !s.picked.empty());
    }
    QTest::mouseClick(picker.ButtonOK(), Qt::LeftButton);
    EXPECT_EQ(picker.ModalResult(), mrOk);
    // Read after OK has ended the dialog: the choice must outlast it, since a caller asks for the
    // members afterwards.
    EXPECT_EQ(picked(), std::vector<qint32>{ a });
}
