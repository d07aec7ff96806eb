/*
 * Holds the team's member list and splits the work on it in two: the list methods change only
 * local data, and the request methods only hand a call to the team service with this model as its
 * owner. A request never touches the list by itself, so the caller applies the change in its
 * success callback. The team record and the signed-in user's role are not stored here but read
 * from and written to the user's own record. The free functions give the role rules that the input
 * checks build on.
 */
#include "cloud/teamadmin/Model.EnterpriseMemberManager.h"

#include "PCommon/Access/UUserManager.h"
#include "Tavren/Service/UUserAccess.h"

#include <algorithm>

namespace {

// Null both without a user manager and without a signed-in user, so callers test one pointer. It
// is looked up anew on each call instead of being kept, as the user can change.
TUserInfo* SignedInUserRecord() { return UserManager() ? UserManager()->CurrentUser() : nullptr; }

} // namespace

bool SameMember(const TEnterpriseMember& A, const TEnterpriseMember& B)
{
    // The ID alone is not enough here: two records of one member with different roles or groups
    // count as different. The password is not compared, so a record with it cleared still equals
    // one that has it.
    return A.FID == B.FID && A.FName == B.FName && A.FEmail == B.FEmail && A.FRole == B.FRole
        && A.FGroupInfo.FGroupID == B.FGroupInfo.FGroupID && A.FGroupInfo.FGroupName == B.FGroupInfo.FGroupName
        && A.FIsProjectOwner == B.FIsProjectOwner && A.FProjectRole == B.FProjectRole;
}

qint32 SignedInMemberID() { return SignedInUser().NumericID(); }

TEnterpriseRole SignedInTeamRole()
{
    const TUserInfo* user = SignedInUserRecord();
    return user ? user->FEnterpriseInfo.FRole : erGuest;
}

// The owner role is in neither list, so it cannot be given this way. The empty result for other
// roles makes NewMemberInputError refuse whatever role is asked for.
std::vector<TEnterpriseRole> AssignableRoles(TEnterpriseRole AOwnRole)
{
    switch (AOwnRole) {
    case erOwner:
        return { erAdmin, erMember, erGuest };
    case erAdmin:
        return { erMember, erGuest };
    default:
        return {};
    }
}

TEnterpriseMemberManagerModel::TEnterpriseMemberManagerModel(QObject* AOwner) : QObject(AOwner) {}

// Returns a copy; an edit reaches the user's record only through SetCompanyInfo.
TEnterpriseCompanyInfo TEnterpriseMemberManagerModel::CompanyInfo() const
{
    const TUserInfo* user = SignedInUserRecord();
    return user ? user->FEnterpriseInfo.FCompanyInfo : TEnterpriseCompanyInfo();
}

void TEnterpriseMemberManagerModel::SetCompanyInfo(const TEnterpriseCompanyInfo& AValue)
{
    // Without a signed-in user there is nowhere to keep the value, and it is dropped.
    if (TUserInfo* user = SignedInUserRecord())
        user->FEnterpriseInfo.FCompanyInfo = AValue;
}

void TEnterpriseMemberManagerModel::RefreshMemberList(const std::vector<TEnterpriseMember>& AList)
{
    // The list is replaced before the user is looked at, so it is up to date even when the method
    // returns early below.
    FMemberList = AList;
    const qint32 me = SignedInMemberID();
    TUserInfo* user = SignedInUserRecord();
    // An ID of 0 means there is no usable number; without this test an entry with ID 0 would pass
    // for the user.
    if (!user || me == 0)
        return;
    for (const TEnterpriseMember& m : FMemberList)
        if (m.FID == me) {
            user->AssignMemberRoleInfo(m);
            break;
        }
}

void TEnterpriseMemberManagerModel::AddMemberToList(const TEnterpriseMember& AMember)
{
    // Compares whole records, unlike SetMemberInfo: a listed ID with another role is appended as a
    // second entry.
    if (std::none_of(FMemberList.begin(), FMemberList.end(), [&](const TEnterpriseMember& m) { return SameMember(m, AMember); }))
        FMemberList.push_back(AMember);
}

void TEnterpriseMemberManagerModel::RemoveMemberFromList(const TEnterpriseMember& AMember)
{
    // Takes out at most one entry, and only one that agrees in every field SameMember compares, so
    // pass the record as it is listed.
    const auto it = std::find_if(FMemberList.begin(), FMemberList.end(),
                                 [&](const TEnterpriseMember& m) { return SameMember(m, AMember); });
    if (it != FMemberList.end())
        FMemberList.erase(it);
}

void TEnterpriseMemberManagerModel::SetMemberInfo(const TEnterpriseMember& AMember)
{
    bool found = false;
    // The loop goes on after a match so that duplicates of the ID all get the new record.
    for (TEnterpriseMember& m : FMemberList)
        if (m.FID == AMember.FID) {
            m = AMember;
            found = true;
        }
    if (!found)
        FMemberList.push_back(AMember);
}

void TEnterpriseMemberManagerModel::RequestMemberList(TEnterpriseMembers ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GetMemberList(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestGroups(std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess,
                                                  TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GroupGetList(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestGroupSetMember(const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup,
                                                          TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    // The member goes out as given and the new group travels beside it, whereas RequestSetRole
    // takes the new role from the member record itself.
    EnterpriseNetManager()->GroupSetMember(this, AMember, AGroup, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestSetRole(const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->SetMemberRole(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestMemberRemove(const TEnterpriseMember& AMember, TEnterpriseText ASuccess,
                                                        TEnterpriseFail AFail)
{
    EnterpriseNetManager()->RemoveMember(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestCompanyEditInfo(const TEnterpriseCompanyInfo& AInfo, TEnterpriseText ASuccess,
                                                           TEnterpriseFail AFail)
{
    EnterpriseNetManager()->CompanyEditInfo(this, AInfo, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestGetInvitationLink(TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GetInvitationLink(this, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestEmailCheck(const QString& AEmail, TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->CheckMemberEmail(this, AEmail, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestMemberAdd(const TEnterpriseMember& AMember,
                                                     std::function<void(const TEnterpriseMember&)> ASuccess, TEnterpriseFail AFail)
{
    // The success callback gets a member record, not a text, because the caller needs what the
    // service assigned to list the new member.
    EnterpriseNetManager()->AddMember(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestMemberEditInfo(const TEnterpriseMember& AMember, TEnterpriseText ASuccess,
                                                          TEnterpriseFail AFail)
{
    EnterpriseNetManager()->SetMemberInfo(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestSetManager(const TEnterpriseMember& AMember, TEnterpriseText ASuccess,
                                                      TEnterpriseFail AFail)
{
    EnterpriseNetManager()->SetMemberManager(this, AMember, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseMemberManagerModel::RequestCancelManager(const TEnterpriseMember& AMember, TEnterpriseText ASuccess,
                                                         TEnterpriseFail AFail)
{
    EnterpriseNetManager()->CancelMemberManager(this, AMember, std::move(ASuccess), std::move(AFail));
}
