#pragma once
// The members and groups of the signed-in user's team and the team service requests that
// change them. The team management dialog, the member picker and the invitation dialog
// share it; the model owns its requests, so none answers once it is gone.
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The longest name of a member, a group or a team the dialogs accept.
constexpr int KEnterpriseNameMaxLength = 20;

class TEnterpriseMemberManagerModel : public QObject {
    Q_OBJECT
public:
    explicit TEnterpriseMemberManagerModel(QObject* AOwner = nullptr);

    std::vector<TEnterpriseMember> MemberArray() const { return FMemberList; }
    std::vector<TEnterpriseGroupInfo> Groups() const { return FGroups; }
    void SetGroups(const std::vector<TEnterpriseGroupInfo>& AValue) { FGroups = AValue; }
    // The signed-in user's team record; empty without a signed-in user.
    TEnterpriseCompanyInfo CompanyInfo() const;
    void SetCompanyInfo(const TEnterpriseCompanyInfo& AValue);

    // Replaces the list; the signed-in user's own entry hands its role and group to the
    // user's record and the permission checks.
    void RefreshMemberList(const std::vector<TEnterpriseMember>& AList);
    // Appends the member unless an equal record is listed.
    void AddMemberToList(const TEnterpriseMember& AMember);
    // Removes the equal record.
    void RemoveMemberFromList(const TEnterpriseMember& AMember);
    // Replaces every entry with the member's ID; appends it when none has it.
    void SetMemberInfo(const TEnterpriseMember& AMember);

    void RequestMemberList(TEnterpriseMembers ASuccess, TEnterpriseFail AFail);
    void RequestGroups(std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess, TEnterpriseFail AFail);
    void RequestGroupSetMember(const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup, TEnterpriseText ASuccess,
                               TEnterpriseFail AFail);
    void RequestSetRole(const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestMemberRemove(const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestCompanyEditInfo(const TEnterpriseCompanyInfo& AInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestGetInvitationLink(TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestEmailCheck(const QString& AEmail, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestMemberAdd(const TEnterpriseMember& AMember, std::function<void(const TEnterpriseMember&)> ASuccess,
                          TEnterpriseFail AFail);
    void RequestMemberEditInfo(const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestSetManager(const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestCancelManager(const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail);

private:
    std::vector<TEnterpriseMember> FMemberList;
    std::vector<TEnterpriseGroupInfo> FGroups;
};

// Whether two member records are equal in every field the service sends.
bool SameMember(const TEnterpriseMember& A, const TEnterpriseMember& B);
// The signed-in user's ID as a number (0 without a user or with a non-numeric ID).
qint32 SignedInMemberID();
// The signed-in user's team role (erGuest without a user: nothing is offered).
TEnterpriseRole SignedInTeamRole();
// The roles the signed-in user may give: an owner admin, member and guest; an admin
// member and guest; anyone else none.
std::vector<TEnterpriseRole> AssignableRoles(TEnterpriseRole AOwnRole);
