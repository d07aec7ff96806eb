/*
 * Puts the stored role of the current user into each permission question and passes it on to
 * FConfig. The two team questions use FUserRole and the two project questions FProjectRole; the
 * answer comes back unchanged.
 */
#include "PCommon/Access/UWireEnterprisePermissionManager.h"

TWireEnterprisePermissionManager::TWireEnterprisePermissionManager()
    : FConfig(std::make_unique<TEnterprisePermissionConfigManager>())
{
}

// AConfig must not be null, because each question goes through it.
TWireEnterprisePermissionManager::TWireEnterprisePermissionManager(std::unique_ptr<TEnterprisePermissionConfigManager> AConfig)
    : FConfig(std::move(AConfig))
{
}

bool TWireEnterprisePermissionManager::HaveTeamPermission(TOperationName AOperation)
{
    return FConfig->HaveTeamPermission(FUserRole, AOperation);
}

bool TWireEnterprisePermissionManager::HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation)
{
    return FConfig->HaveTeamPermisionToOther(FUserRole, AToRole, AOperation);
}

bool TWireEnterprisePermissionManager::HaveProjectPermission(TOperationName AOperation)
{
    return FConfig->HaveProjectPermission(FProjectRole, AOperation);
}

bool TWireEnterprisePermissionManager::HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation)
{
    return FConfig->HaveProjectPermissionToOther(FProjectRole, AToRole, AOperation);
}
