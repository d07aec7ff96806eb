// The built-in team and project permission table and the access manager's answers.
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Access/UWireEnterprisePermissionManager.h"
#include "PCommon/Language/UMessageID.h"

#include <gtest/gtest.h>

// Checks chosen entries of the table a default constructed config holds, for a role acting alone
// and for a role acting on another.
TEST(TeamPermissions, BuiltInTable)
{
    TEnterprisePermissionConfigManager config;
    // soNone is refused even to the team owner, so an operation without a name never passes.
    const struct { TEnterpriseRole role; TOperationName op; bool allowed; } single[] = {
        { erOwner, soTeamManager, true },      { erAdmin, soTeamManager, false },
        { erAdmin, soMemberSetAdmin, false },  { erAdmin, soMemberAdd, true },
        { erOwner, soCompanyEditInfo, true },  { erAdmin, soCompanyEditInfo, false },
        { erMember, soMemberAdd, false },      { erMember, soProjectCreate, true },
        { erGuest, soProjectCreate, false },   { erGuest, soProjectMember, true },
        { erGuest, soComStyleLibSync, true },  { erGuest, soUserLib, false },
        { erMember, soProjectPublish, false }, { erAdmin, soProjectMemberChangeOwner, true },
        { erOwner, soNone, false },
    };
    for (const auto& c : single)
        EXPECT_EQ(config.HaveTeamPermission(c.role, c.op), c.allowed) << int(c.role) << " " << int(c.op);

    // Here the answer depends on the target too, and comes apart from the one above. An admin is
    // refused soMemberSetAdmin alone but allowed it towards a member; an owner is allowed
    // soTeamManager alone but refused it towards a member. An owner may not remove another owner.
    const struct { TEnterpriseRole role, target; TOperationName op; bool allowed; } other[] = {
        { erAdmin, erMember, soMemberSetAdmin, true }, { erAdmin, erAdmin, soMemberRemove, false },
        { erAdmin, erOwner, soMemberRemove, false },   { erOwner, erAdmin, soMemberRemoveAdmin, true },
        { erOwner, erGuest, soGroupEditInfo, true },   { erMember, erGuest, soMemberRemove, false },
        { erOwner, erOwner, soMemberRemove, false },   { erOwner, erMember, soTeamManager, false },
    };
    for (const auto& c : other)
        EXPECT_EQ(config.HaveTeamPermisionToOther(c.role, c.target, c.op), c.allowed)
            << int(c.role) << " " << int(c.target) << " " << int(c.op);

    EXPECT_TRUE(config.HaveProjectPermission(prMember, soProjectPublish));
    EXPECT_FALSE(config.HaveProjectPermission(prMember, soProjectMemberInvite));
    EXPECT_TRUE(config.HaveProjectPermission(prOwner, soProjectRemove));
    // Project roles follow the same pattern: the owner can remove a member, but not a fellow
    // owner, and a member cannot remove a member.
    EXPECT_FALSE(config.HaveProjectPermissionToOther(prMember, prMember, soProjectMemberRemove));
    EXPECT_TRUE(config.HaveProjectPermissionToOther(prOwner, prMember, soProjectMemberRemove));
    EXPECT_FALSE(config.HaveProjectPermissionToOther(prOwner, prOwner, soProjectMemberRemove));
}

TEST(TeamPermissions, FirstMatchingItemDecidesAndOddItemsDeny)
{
    // The two operations listed twice have their states in opposite order. If the last item won,
    // both answers would flip; if any allowing item won, soMemberRemove would pass; if any
    // refusing item won, soMemberAdd would fail.
    auto doc = std::make_unique<TPermissionDocument>(QByteArray(R"(<permission><team>
      <role name="erMember"><single>
        <item operation="soGroupAdd" state="2"/>
        <item operation="soGroupRemove"/>
        <item operation="soGroupAddd" state="1"/>
        <item operation="soMemberAdd" state="1"/>
        <item operation="soMemberAdd" state="0"/>
        <item operation="soMemberRemove" state="0"/>
        <item operation="soMemberRemove" state="1"/>
      </single><toOther/></role></team></permission>)"));
    // The config takes over the document, so doc is empty from here on.
    TEnterprisePermissionConfigManager config(std::move(doc));
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soGroupAdd)) << "state 2";
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soGroupRemove)) << "no state";
    // The misspelt item has state 1, so looking up soNone like any other operation would find it
    // and allow.
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soNone)) << "a misspelt name is soNone";
    EXPECT_TRUE(config.HaveTeamPermission(erMember, soMemberAdd));
    EXPECT_FALSE(config.HaveTeamPermission(erMember, soMemberRemove));
    // A missing role or a missing project part gives a plain refusal, not an error.
    EXPECT_FALSE(config.HaveTeamPermission(erOwner, soMemberAdd)) << "a role the table does not list";
    EXPECT_FALSE(config.HaveProjectPermission(prOwner, soProjectOpen)) << "no project part";
}

// The order of calls matters: each answer depends on the roles set so far, and the alerts pile up
// in one list that is checked at the end.
TEST(AccessManager, StoredRolesAndAlerts)
{
    TAccessManager access;
    std::vector<QString> alerts;
    // The alert function is set on the class, not on this manager, and it refers to the local
    // list, so it has to be cleared before the list goes away.
    TAccessManager::SetAlertProc([&](const QString& text) { alerts.push_back(text); });
    // Before any role is set: team owner, project contributor.
    EXPECT_TRUE(access.HaveTeamPermission(soTeamManager, true));
    // The second argument asks for an alert on refusal; with false the refusal is silent.
    EXPECT_FALSE(access.HaveProjectPermission(soProjectRemove, false));
    EXPECT_TRUE(alerts.empty()) << "no alert without the flag";
    access.SetUserRoleInfo(erGuest);
    EXPECT_FALSE(access.HaveTeamPermission(soTeamManager, true));
    EXPECT_FALSE(access.HaveProjectPermission(soProjectRemove, true));
    // Only the project role changes. The team role is still guest, yet the project request now
    // passes, so the two roles are kept and asked separately.
    access.SetUserProjectRoleInfo(prOwner);
    EXPECT_TRUE(access.HaveProjectPermission(soProjectRemove, true));
    // Two alerts from four calls with the flag: the owner's first request and the last one were
    // allowed, and an allowed request raises none. The size is asserted before the list is
    // indexed.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], MessageTexts[msgEnterpriseNoTeamPermissions]);
    EXPECT_EQ(alerts[1], MessageTexts[msgEnterpriseNoProjectPermissions]);
    TAccessManager::SetAlertProc({});
}
