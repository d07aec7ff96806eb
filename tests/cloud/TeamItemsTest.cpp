// The member rows of the team lists, the collection of checked members, and the team
// dialogs' message boxes.
#include "support/TestSupport.h"

#include "Libs/KvComs/KVControls.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

namespace {

TEnterpriseMember TeamMember(const QString& AName, const QString& AEmail, TEnterpriseRole ARole = erMember)
{
    TEnterpriseMember m;
    m.FName = AName;
    m.FEmail = AEmail;
    m.FRole = ARole;
    return m;
}

// Finds a label of the row by object name. A label that isn't there gives a text such as "<missing
// role>", so the comparison fails with a readable message instead of a null access.
QString RowText(const TMemberListBoxItem& AItem, const char* APart)
{
    auto* label = AItem.Row()->findChild<QLabel*>(QString::fromLatin1(APart));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(APart));
}

class MemberListFixture : public ::testing::Test {
protected:
    MemberListFixture()
    {
        // The program fills the enumeration texts as its language is applied.
        EnumStrManager()->RegisterEnumTexts();
        // The list gets a size and is shown so that its rows have real positions for the mouse
        // clicks.
        List.resize(400, 300);
        List.show();
    }
    QListWidget List;
};

TEST_F(MemberListFixture, RowShowsBadgeNameAddressAndRole)
{
    TEnterpriseMember grouped = TeamMember("ab", "ab@example.com", erAdmin);
    grouped.FGroupInfo = { 3, "Design" };
    TEnterpriseMember ownerOfProject = TeamMember("Owen", "owen@example.com");
    // Owen is a plain team member and Cora has the team role erOwner, yet as contributors only
    // Owen is labelled owner: the project flag decides there, not the team role.
    ownerOfProject.FIsProjectOwner = true;
    TEnterpriseMember contributor = TeamMember("Cora", "cora@example.com", erOwner);
    TEnterpriseMember noGroup = TeamMember("Nina", "nina@example.com", erGuest);
    // Group ID 0 means no group, even with a name set. The expected role text therefore has no
    // "-Ignored" after it, unlike "-Design" for the first member.
    noGroup.FGroupInfo = { 0, "Ignored" };
    const struct {
        TEnterpriseMember member;
        TMemberItemType type;
        QString role;
    } cases[] = {
        { grouped, itMember, GetRoleDisplayText(erAdmin) + "-Design" },
        { noGroup, itMember, GetRoleDisplayText(erGuest) },
        { ownerOfProject, itContributor, MessageTexts[msgEnterpriseMemberRoleOwner] },
        { contributor, itContributor, QString() },
    };
    for (const auto& c : cases) {
        // Giving the list as parent adds the item to it, and the list then owns and deletes it.
        auto* item = new TMemberListBoxItem(&List);
        item->SetItemType(c.type);
        item->SetMemberInfo(c.member);
        SCOPED_TRACE(c.member.FName.toStdString());
        EXPECT_EQ(List.itemWidget(item), item->Row());
        EXPECT_EQ(RowText(*item, "name"), c.member.FName);
        EXPECT_EQ(RowText(*item, "email"), c.member.FEmail);
        EXPECT_EQ(RowText(*item, "role"), c.role);
        QString letter;
        // Returns the badge colour and fills in the letter. As this expectation may come from the
        // same function the row uses, the fixed values after the loop pin one result: "ab" gives
        // "A" and 0xFF9ACB5B.
        const quint32 color = GetNameAvatar(c.member.FName, letter);
        EXPECT_EQ(RowText(*item, "indextag"), letter);
        EXPECT_EQ(item->Row()->findChild<QLabel*>("colortag")->property("fillColor").toUInt(), color);
    }
    EXPECT_EQ(RowText(*static_cast<TMemberListBoxItem*>(List.item(0)), "indextag"), "A");
    EXPECT_EQ(static_cast<TMemberListBoxItem*>(List.item(0))->Row()->findChild<QLabel*>("colortag")
                  ->property("fillColor").toUInt(), 0xFF9ACB5Bu);

    // Writing the record again re-applies the look; the item keeps its own copy.
    auto* first = static_cast<TMemberListBoxItem*>(List.item(0));
    // This record has no group, so the role text must also lose the "-Design" of the earlier one.
    TEnterpriseMember renamed = TeamMember("Zoe", "zoe@example.com", erOwner);
    first->SetMemberInfo(renamed);
    renamed.FName = "changed after";
    EXPECT_EQ(first->MemberInfo().FName, "Zoe");
    EXPECT_EQ(RowText(*first, "name"), "Zoe");
    EXPECT_EQ(RowText(*first, "indextag"), "Z");
    EXPECT_EQ(RowText(*first, "role"), GetRoleDisplayText(erOwner));
}

// Covers both directions between an item's check state and the box in its row, and the order in
// which checked members are collected.
TEST_F(MemberListFixture, CheckedMembersComeLastToFirst)
{
    const char* names[] = { "Ann", "Ben", "Cid", "Dee" };
    std::vector<TMemberListBoxItem*> items;
    for (const char* n : names) {
        items.push_back(new TMemberListBoxItem(&List));
        items.back()->SetMemberInfo(TeamMember(n, QString::fromLatin1(n).toLower() + "@example.com"));
    }
    // A checked row of another kind is not a member.
    auto* other = new QListWidgetItem("not a member", &List);
    other->setFlags(other->flags() | Qt::ItemIsUserCheckable);
    other->setCheckState(Qt::Checked);
    // The only checked row so far is the foreign one, so the result is empty. A null list gives an
    // empty result too.
    EXPECT_TRUE(GetCheckedMembers(&List).empty());
    EXPECT_TRUE(GetCheckedMembers(nullptr).empty());

    // A click on the row's box checks the item; checking the item ticks the box.
    QTest::mouseClick(items[0]->Row()->findChild<TKvCheckBox*>("check"), Qt::LeftButton);
    EXPECT_TRUE(items[0]->IsChecked());
    items[2]->SetIsChecked(true);
    EXPECT_TRUE(items[2]->Row()->findChild<TKvCheckBox*>("check")->isChecked());
    items[3]->SetIsChecked(true);
    // Rows 0, 2 and 3 are checked and come back from the bottom up: Dee, Cid, Ann.
    std::vector<TEnterpriseMember> checked = GetCheckedMembers(&List);
    ASSERT_EQ(checked.size(), 3u);
    EXPECT_EQ(checked[0].FName, "Dee");
    EXPECT_EQ(checked[1].FName, "Cid");
    EXPECT_EQ(checked[2].FName, "Ann");

    // Dee was checked by code, which ticked the box as well, so this click clears it. Had the box
    // not followed, the click would have ticked it instead.
    QTest::mouseClick(items[3]->Row()->findChild<TKvCheckBox*>("check"), Qt::LeftButton);
    EXPECT_FALSE(items[3]->IsChecked());
    checked = GetCheckedMembers(&List);
    ASSERT_EQ(checked.size(), 2u);
    EXPECT_EQ(checked[0].FEmail, "cid@example.com");
}

TEST(TeamMessages, AlertAsksForOkAndToastShowsOnTheMainForm)
{
    QString shown;
    bool onlyOk = false;
    // Registered before the alert is raised, because ShowTeamAlert doesn't return until its dialog
    // is closed. The handler reads the dialog and then closes it with Return.
    testsupport::OnModal([&](QDialog* d) {
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == "The team is full.")
                shown = l->text();
        // isVisibleTo asks whether a button would show along with the dialog, so it doesn't depend
        // on the dialog being on screen yet. All three buttons must exist, shown or not, as the
        // results are used directly.
        onlyOk = d->findChild<QAbstractButton*>("BtnOk")->isVisibleTo(d)
            && !d->findChild<QAbstractButton*>("BtnCancel")->isVisibleTo(d)
            && !d->findChild<QAbstractButton*>("BtnYes")->isVisibleTo(d);
        QTest::keyClick(d, Qt::Key_Return);
    });
    ShowTeamAlert("The team is full.");
    EXPECT_EQ(shown, "The team is full.");
    EXPECT_TRUE(onlyOk);

    QMainWindow main;
    main.resize(800, 600);
    main.show();
    // ShowTeamToast is given no window. The main form is made active first, and the toast is then
    // looked for among its children.
    QApplication::setActiveWindow(&main);
    ShowTeamToast("Member removed");
    const QList<TToast*> toasts = main.findChildren<TToast*>();
    // Exactly one toast is required before the first is accessed, as an empty list has no element
    // 0.
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts[0]->Label()->text(), "Member removed");
}

} // namespace
