/*
 * Owns one permission document and answers whether a role may do an operation, alone or towards
 * another role. The class keeps no user, so the acting role comes with each call.
 */
#pragma once
// Answers from the permission table: the first rule that matches decides.
#include "PCommon/Access/UWirePermissionDocument.h"

#include <memory>

class TEnterprisePermissionConfigManager {
public:
    TEnterprisePermissionConfigManager();
    // Takes ownership of the table, which must not be null because each question reads through it.
    explicit TEnterprisePermissionConfigManager(std::unique_ptr<TPermissionDocument> ADocument);

    bool HaveTeamPermission(TEnterpriseRole ARole, TOperationName AOperation) const;
    bool HaveTeamPermisionToOther(TEnterpriseRole ARole, TEnterpriseRole AToRole, TOperationName AOperation) const;
    bool HaveProjectPermission(TEnterpriseProjectRole ARole, TOperationName AOperation) const;
    bool HaveProjectPermissionToOther(TEnterpriseProjectRole ARole, TEnterpriseProjectRole AToRole,
                                      TOperationName AOperation) const;

private:
    std::unique_ptr<TPermissionDocument> FDocument;
};
