#pragma once
// The web client of the team administration service: invitation link, members, company
// data, groups, library sharing, project contributors and owner, the team project list
// and the phone code of registration. Each operation sends one request tied to its
// owner and calls exactly one of its two procedures on the main thread; nothing runs
// once the owner is gone.
#include "PCommon/Access/UWireEnterpriseType.h"
#include "cloud/teamsync/UEnterprise.Data.h"

#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

using TEnterpriseFail = std::function<void(const QString& AMessage)>;
using TEnterpriseText = std::function<void(const QString& AText)>;
using TEnterpriseMembers = std::function<void(const std::vector<TEnterpriseMember>& AMembers)>;

// Starts one request: AStart is handed the two ends to give the client. Between them they
// answer at most once (AOnSuccess or AOnFail) and only while AGuard lives, and AAfter runs
// after that answer even when it throws, so that a view's busy state ends there: a handler
// that fails must not leave a dialog waiting for ever.
template <class TStart, class TSuccess, class TFail>
void StartAnsweredOnce(QObject* AGuard, TStart AStart, TSuccess AOnSuccess, TFail AOnFail, std::function<void()> AAfter)
{
    QPointer<QObject> guard(AGuard);
    auto answered = std::make_shared<bool>(false);
    const auto once = [guard, answered, AAfter](auto AHandler) {
        return [guard, answered, AAfter, AHandler](const auto&... AArgs) {
            if (!guard || *answered)
                return;
            *answered = true;
            const auto after = qScopeGuard([&guard, &AAfter] {
                if (guard && AAfter)
                    AAfter();
            });
            AHandler(AArgs...);
        };
    };
    AStart(once(std::move(AOnSuccess)), once(std::move(AOnFail)));
}

class TWireEnterpriseNetManager {
public:
    void GetInvitationLink(QObject* AOwner, TEnterpriseText ASuccesss, TEnterpriseFail AFail);
    void AddMember(QObject* AOwner, const TEnterpriseMember& AInfo, std::function<void(const TEnterpriseMember&)> ASuccess,
                   TEnterpriseFail AFail);
    // Asks whether the address has an account already; ASuccess gets the service's words
    // for it, or an empty text when it has none.
    void CheckMemberEmail(QObject* AOwner, const QString& AEmail, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void CancelMemberManager(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void CompanyEditInfo(QObject* AOwner, const TEnterpriseCompanyInfo& AInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void GetMemberList(QObject* AOwner, TEnterpriseMembers ASuccess, TEnterpriseFail AFail);
    void GetMobilePhoneCode(QObject* AOwner, const QString& APhone, TEnterpriseText ASucceed, TEnterpriseFail AFail);
    void GetProjectList(QObject* AOwner, std::function<void(const std::vector<TEnterpriseProjectInfo>&)> ASuccess,
                        TEnterpriseFail AFail);
    void GetProjectMembers(QObject* AOwner, const QString& AProjectServerID,
                           std::function<void(const std::vector<TEnterpriseMember>&, qint32 ATeamID)> ASuccess,
                           TEnterpriseFail AFail);
    void GroupAdd(QObject* AOwner, const TEnterpriseGroupInfo& AGroup, std::function<void(const TEnterpriseGroupInfo&)> ASuccess,
                  TEnterpriseFail AFail);
    void GroupGetList(QObject* AOwner, std::function<void(const std::vector<TEnterpriseGroupInfo>&)> ASuccess,
                      TEnterpriseFail AFail);
    void GroupRemove(QObject* AOwner, const TEnterpriseGroupInfo& AGroup, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void GroupSetMember(QObject* AOwner, const TEnterpriseMember& AMember, const TEnterpriseGroupInfo& AGroup,
                        TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void LibAddMember(QObject* AOwner, const QString& ALibServerID, const std::vector<TEnterpriseMember>& AUserList,
                      TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void LibAddMemberByEmail(QObject* AOwner, const QString& ALibServerID, const QString& AEmail, TEnterpriseText ASuccess,
                             TEnterpriseFail AFail);
    void LibRemoveMember(QObject* AOwner, const QString& ALibServerID, const std::vector<TEnterpriseMember>& AUserList,
                         TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void GetLibShareMemberList(QObject* AOwner, const QString& ALibServerID, TEnterpriseMembers ASuccess, TEnterpriseFail AFail);
    void ProjectAddContributor(QObject* AOwner, const QString& AProjectID, const QString& AEmail, TEnterpriseText ASuccess,
                               TEnterpriseFail AFail);
    void ProjectAddMember(QObject* AOwner, const QString& AProjectServerID, const std::vector<TEnterpriseMember>& AMember,
                          TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void ProjectChangeOwner(QObject* AOwner, const QString& AProjectServerID, const TEnterpriseMember& AMember,
                            TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void ProjectRemoveMember(QObject* AOwner, const QString& AProjectServerID, const std::vector<TEnterpriseMember>& AMember,
                             TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void RemoveMember(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void SetMemberInfo(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void SetMemberManager(QObject* AOwner, const TEnterpriseMember& AInfo, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    void SetMemberRole(QObject* AOwner, const TEnterpriseMember& AMember, TEnterpriseText ASuccess, TEnterpriseFail AFail);
    // The name a member goes by within the team's projects.
    void SetContributorName(QObject* AOwner, const QString& AEmail, const QString& AName, std::function<void()> ASuccess,
                            TEnterpriseFail AFail);
};

// The process's one client.
TWireEnterpriseNetManager* EnterpriseNetManager();
