#pragma once
// The contributors of one team project as the contributors view edits them: the project
// record and its contributor list, kept in step with what the team service answered, and
// the requests that change them.
#include "PCommon/Access/UWireEnterpriseType.h"
#include "Tavren/Service/UUserAccess.h"
#include "cloud/teamsync/UEnterprise.Data.h"
#include "cloud/teamadmin/UWireEnterpriseNetManager.h"

#include <QObject>
#include <functional>
#include <vector>

class TEnterpriseProjectContributorsModel : public QObject {
    Q_OBJECT
public:
    explicit TEnterpriseProjectContributorsModel(QObject* AOwner = nullptr);

    std::vector<TEnterpriseMember> Contributors() const { return FMemberList; }
    const TEnterpriseProjectInfo& ProjectInfo() const { return FProjectInfo; }
    void SetProjectInfo(const TEnterpriseProjectInfo& AValue) { FProjectInfo = AValue; }
    void SetTeamID(qint32 AValue) { FProjectInfo.FTeamID = AValue; }
    void SetOwner(qint32 AValue) { FProjectInfo.FOwner = AValue; }

    // Replaces the list; the signed-in user's entry hands its project role to the
    // permission checks.
    void RefreshMemberList(const std::vector<TEnterpriseMember>& AList);
    // Appends the members, dropping earlier entries with the same ID first.
    void AddMember(const std::vector<TEnterpriseMember>& AMemberList);
    // Removes the first entry with each member's ID.
    void RemoveMember(const std::vector<TEnterpriseMember>& AMemberList);
    // The member becomes the project's owner, every other entry a plain member.
    void ChangeOwner(const TEnterpriseMember& AMember);
    bool CheckShareMember(const TEnterpriseMember& AMemberInfo) const;

    // Each answers exactly once unless the model is gone; a failure gets the reply's
    // message or the request's fixed text.
    void RequestMembers(std::function<void(const std::vector<TEnterpriseMember>&, qint32 ATeamID)> ASuccess,
                        TEnterpriseFail AFail);
    void RequestAddContributor(const QString& AEmail, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestAddMembers(const std::vector<TEnterpriseMember>& AMembers, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RequestRemoveMembers(const std::vector<TEnterpriseMember>& AMembers, TEnterpriseText ASuccess,
                              TEnterpriseFail AFail);
    void RequestChangeOwner(const TEnterpriseMember& AMemberInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);

private:
    void AssignOwnProjectRole() const;

    std::vector<TEnterpriseMember> FMemberList;
    TEnterpriseProjectInfo FProjectInfo;
};
