#pragma once
// The one place where the program asks whether the signed-in user may perform a team
// operation; it forwards to the permission answers and, when asked, tells the user in a
// message box that the operation is not allowed.
#include "PCommon/Access/UOperationTypes.h"

#include <QString>
#include <functional>
#include <memory>

class TAccessManager {
public:
    TAccessManager();
    explicit TAccessManager(std::unique_ptr<IPermissionAccess> APermissionAccess);

    // How a refusal is shown; the dialog layer sets it (a message box with OK).
    static void SetAlertProc(std::function<void(const QString& AText)> AProc);

    void SetUserRoleInfo(TEnterpriseRole ARole);
    void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole);
    bool HaveTeamPermission(TOperationName AOperation, bool AIsAlertPrompt);
    bool HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation, bool AIsAlertPrompt);
    bool HaveProjectPermission(TOperationName AOperation, bool AIsAlertPrompt);
    bool HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation, bool AIsAlertPrompt);
    // Project permission, falling back to the team role for projects of the user's own
    // team.
    bool HaveTeamProjectPermission(TOperationName AOperation, qint32 AProjectTeamID, bool AIsAlertPrompt);

private:
    bool Answer(bool AAllowed, bool AIsAlertPrompt, int AMessage);
    std::unique_ptr<IPermissionAccess> FPermissionAccess;
};

// The process's access manager, made on first use.
TAccessManager* AccessManager();
