/*
 * Answers permission questions by passing them to an IPermissionAccess and sending its yes or no
 * through Answer, which may also show a refusal text. Roles given to the two setters are handed on
 * to that object; nothing of them is kept here. The way a refusal is shown is shared by all
 * managers in the process, while the permission object belongs to one manager.
 */
#include "PCommon/Access/UAccessManager.h"

#include "PCommon/Access/UUserManager.h"
#include "PCommon/Access/UWireEnterprisePermissionManager.h"
#include "PCommon/Language/UMessageID.h"

namespace {

// The function-local static is built on first use, so SetAlertProc works however early it is
// called; until then the function is empty and Answer stays silent.
std::function<void(const QString&)>& AlertProc()
{
    static std::function<void(const QString&)> proc;
    return proc;
}

} // namespace

TAccessManager::TAccessManager() : FPermissionAccess(std::make_unique<TWireEnterprisePermissionManager>()) {}

// APermissionAccess must not be null, since questions are forwarded to it without a check.
TAccessManager::TAccessManager(std::unique_ptr<IPermissionAccess> APermissionAccess)
    : FPermissionAccess(std::move(APermissionAccess))
{
}

void TAccessManager::SetAlertProc(std::function<void(const QString&)> AProc)
{
    AlertProc() = std::move(AProc);
}

void TAccessManager::SetUserRoleInfo(TEnterpriseRole ARole) { FPermissionAccess->SetUserRoleInfo(ARole); }

void TAccessManager::SetUserProjectRoleInfo(TEnterpriseProjectRole ARole)
{
    FPermissionAccess->SetUserProjectRoleInfo(ARole);
}

bool TAccessManager::Answer(bool AAllowed, bool AIsAlertPrompt, int AMessage)
{
    if (!AAllowed && AIsAlertPrompt && AlertProc())
        AlertProc()(MessageTexts[TWireMessageID(AMessage)]);
    return AAllowed;
}

bool TAccessManager::HaveTeamPermission(TOperationName AOperation, bool AIsAlertPrompt)
{
    return Answer(FPermissionAccess->HaveTeamPermission(AOperation), AIsAlertPrompt, msgEnterpriseNoTeamPermissions);
}

bool TAccessManager::HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation, bool AIsAlertPrompt)
{
    return Answer(FPermissionAccess->HaveTeamPermisionToOther(AToRole, AOperation), AIsAlertPrompt,
                  msgEnterpriseNoTeamPermissions);
}

bool TAccessManager::HaveProjectPermission(TOperationName AOperation, bool AIsAlertPrompt)
{
    return Answer(FPermissionAccess->HaveProjectPermission(AOperation), AIsAlertPrompt, msgEnterpriseNoProjectPermissions);
}

bool TAccessManager::HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation,
                                                  bool AIsAlertPrompt)
{
    return Answer(FPermissionAccess->HaveProjectPermissionToOther(AToRole, AOperation), AIsAlertPrompt,
                  msgEnterpriseNoProjectPermissions);
}

bool TAccessManager::HaveTeamProjectPermission(TOperationName AOperation, qint32 AProjectTeamID, bool AIsAlertPrompt)
{
    // Both inner questions are asked without a prompt, so a refusal shows one message at most.
    // With AProjectTeamID 7, a user of team 7 refused by the project role is judged by the team
    // role, while a user of team 8 stays refused.
    bool result = HaveProjectPermission(AOperation, false);
    // A team manager may act on every project of the own team.
    const TUserInfo* user = UserManager()->CurrentUser();
    if (!result && user && AProjectTeamID == user->FEnterpriseInfo.FID)
        result = HaveTeamPermission(AOperation, false);
    return Answer(result, AIsAlertPrompt, msgEnterpriseNoProjectPermissions);
}

TAccessManager* AccessManager()
{
    static TAccessManager* manager = new TAccessManager;
    return manager;
}
