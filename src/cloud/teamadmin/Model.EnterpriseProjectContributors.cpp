/*
 * Keeps one project's contributor list and project record, and passes changes on to the team
 * service. Requests take the server ID from the project record at the moment of the call, so
 * SetProjectInfo has to come first. They leave the local data alone; the caller applies an
 * accepted change with the list methods. Refreshing the list or changing the owner also copies the
 * signed-in user's project role into the user's record, which lives outside this model.
 */
#include "cloud/teamadmin/Model.EnterpriseProjectContributors.h"

#include "PCommon/Access/UUserManager.h"

#include <algorithm>

TEnterpriseProjectContributorsModel::TEnterpriseProjectContributorsModel(QObject* AOwner) : QObject(AOwner) {}

// Const because only the shared user record changes, not the model. Without a user, with an ID of
// 0 or with no matching entry, the role held so far stays.
void TEnterpriseProjectContributorsModel::AssignOwnProjectRole() const
{
    const qint32 self = SignedInUser().NumericID();
    TUserInfo* user = UserManager() ? UserManager()->CurrentUser() : nullptr;
    if (!user || self == 0)
        return;
    for (const TEnterpriseMember& m : FMemberList)
        if (m.FID == self) {
            user->AssignMemberProjectRoleInfo(m);
            return;
        }
}

void TEnterpriseProjectContributorsModel::RefreshMemberList(const std::vector<TEnterpriseMember>& AList)
{
    // The list must be in place first, since the role is looked up in it.
    FMemberList = AList;
    AssignOwnProjectRole();
}

void TEnterpriseProjectContributorsModel::AddMember(const std::vector<TEnterpriseMember>& AMemberList)
{
    // Removing first lets new data replace old without doubling an ID: 3, 5, 8 plus 5, 9 becomes
    // 3, 8, 5, 9. Duplicates inside the given list itself are all inserted.
    RemoveMember(AMemberList);
    FMemberList.insert(FMemberList.end(), AMemberList.begin(), AMemberList.end());
}

void TEnterpriseProjectContributorsModel::RemoveMember(const std::vector<TEnterpriseMember>& AMemberList)
{
    for (const TEnterpriseMember& gone : AMemberList) {
        const auto it = std::find_if(FMemberList.begin(), FMemberList.end(),
                                     [&gone](const TEnterpriseMember& m) { return m.FID == gone.FID; });
        // An ID that is not listed is skipped, and the rest of the given members are still
        // handled.
        if (it != FMemberList.end())
            FMemberList.erase(it);
    }
}

void TEnterpriseProjectContributorsModel::ChangeOwner(const TEnterpriseMember& AMember)
{
    FProjectInfo.FOwner = AMember.FID;
    // Compared with the signed-in user's ID, so handing the project to someone else turns the flag
    // off.
    FProjectInfo.FIsMine = AMember.FID == SignedInUser().NumericID();
    // Every entry is rewritten, which leaves no second owner: passing the project from 7 to 9
    // makes 7 prMember and 9 prOwner. A new owner who is not listed is not added.
    for (TEnterpriseMember& m : FMemberList) {
        m.FIsProjectOwner = m.FID == AMember.FID;
        m.FProjectRole = m.FIsProjectOwner ? prOwner : prMember;
    }
    // Runs after the loop because it copies the role just written there.
    AssignOwnProjectRole();
}

bool TEnterpriseProjectContributorsModel::CheckShareMember(const TEnterpriseMember& AMemberInfo) const
{
    // Only the ID counts, so a member whose name or role has changed is still recognised.
    return std::any_of(FMemberList.begin(), FMemberList.end(),
                       [&AMemberInfo](const TEnterpriseMember& m) { return m.FID == AMemberInfo.FID; });
}

void TEnterpriseProjectContributorsModel::RequestMembers(
    std::function<void(const std::vector<TEnterpriseMember>&, qint32)> ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->GetProjectMembers(this, FProjectInfo.FServerID, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestAddContributor(const QString& AEmail, TEnterpriseText ASuccess,
                                                                TEnterpriseFail AFail)
{
    EnterpriseNetManager()->ProjectAddContributor(this, FProjectInfo.FServerID, AEmail, std::move(ASuccess),
                                                  std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestAddMembers(const std::vector<TEnterpriseMember>& AMembers,
                                                            TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->ProjectAddMember(this, FProjectInfo.FServerID, AMembers, std::move(ASuccess), std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestRemoveMembers(const std::vector<TEnterpriseMember>& AMembers,
                                                               TEnterpriseText ASuccess, TEnterpriseFail AFail)
{
    EnterpriseNetManager()->ProjectRemoveMember(this, FProjectInfo.FServerID, AMembers, std::move(ASuccess),
                                                std::move(AFail));
}

void TEnterpriseProjectContributorsModel::RequestChangeOwner(const TEnterpriseMember& AMemberInfo, TEnterpriseText ASuccess,
                                                             TEnterpriseFail AFail)
{
    EnterpriseNetManager()->ProjectChangeOwner(this, FProjectInfo.FServerID, AMemberInfo, std::move(ASuccess),
                                               std::move(AFail));
}

#include "moc_Model.EnterpriseProjectContributors.cpp"
