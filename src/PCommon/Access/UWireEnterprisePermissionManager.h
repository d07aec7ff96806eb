/*
 * Remembers one team role and one project role and answers permission questions for them. Call the
 * two setters before asking: a question reads the role stored at that moment, so a role change
 * counts from the next call on.
 */
#pragma once
// The permission answers for the signed-in user's stored team and project roles.
#include "PCommon/Access/UWireEnterprisePermissionConfigManager.h"

class TWireEnterprisePermissionManager : public IPermissionAccess {
public:
    TWireEnterprisePermissionManager();
    explicit TWireEnterprisePermissionManager(std::unique_ptr<TEnterprisePermissionConfigManager> AConfig);

    void SetUserRoleInfo(TEnterpriseRole ARole) override { FUserRole = ARole; }
    void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole) override { FProjectRole = ARole; }
    bool HaveTeamPermission(TOperationName AOperation) override;
    bool HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation) override;
    bool HaveProjectPermission(TOperationName AOperation) override;
    bool HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation) override;

private:
    // Knows nothing of the user; the two roles below supply that.
    std::unique_ptr<TEnterprisePermissionConfigManager> FConfig;
    TEnterpriseRole FUserRole = erOwner;
    TEnterpriseProjectRole FProjectRole = prMember;
};
