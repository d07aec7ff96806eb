/*
 * Declares the vocabulary of permission questions: an enumeration of operations and an abstract
 * class that answers whether the current roles allow one. An implementation is told the user's
 * team and project roles and is then asked about an operation, alone or against another person's
 * role. TAccessManager owns such an object and forwards to it.
 */
#pragma once
// The operations that team and project roles may be allowed, and the answers for the
// signed-in user's current roles.
#include "PCommon/Access/UWireEnterpriseType.h"

#include <QObject>

namespace OperationTypes {
Q_NAMESPACE
// The permission table names operations by these value names.
enum TOperationName {
    soNone,
    soIconLib,
    soExportPicture,
    soExportHtml,
    soExportApp,
    soExportTree,
    soExportPageFlowPicture,
    soPrint,
    soCloudSync,
    soCloudRelease,
    soCopyAsBitmap,
    soSaveAsImage,
    soUserLib,
    soRevision,
    soEnterprise,
    soComStyleLibManager,
    soComStyleLibAdd,
    soComStyleLibUpdate,
    soComStyleLibRemove,
    soComStyleLibShare,
    soComStyleLibSync,
    soComStyleAdd,
    soComStyleRemove,
    soTeamManager,
    soMemberAdd,
    soMemberRemove,
    soMemberEditInfo,
    soMemberSetAdmin,
    soMemberRemoveAdmin,
    soMemberIncrease,
    soCompanyEditInfo,
    soGroupEditInfo,
    soGroupAdd,
    soGroupRemove,
    soGroupMember,
    soProjectCreate,
    soProjectPublish,
    soProjectNotify,
    soProjectShare,
    soProjectPassword,
    soProjectCopyURL,
    soProjectOpen,
    soProjectRevision,
    soProjectRemove,
    soProjectMember,
    soProjectMemberInvite,
    soProjectMemberRemove,
    soProjectMemberChangeOwner,
    soUploadVexo,
};
// Registers the enumeration with Qt's meta-object system, which can turn a value into its name and
// back; renaming a value therefore changes the text by which it is looked up.
Q_ENUM_NS(TOperationName)
} // namespace OperationTypes
using namespace OperationTypes;

class IPermissionAccess {
public:
    // Virtual because TAccessManager deletes the implementation through a pointer to this
    // interface.
    virtual ~IPermissionAccess() = default;
    virtual void SetUserRoleInfo(TEnterpriseRole ARole) = 0;
    virtual void SetUserProjectRoleInfo(TEnterpriseProjectRole ARole) = 0;
    virtual bool HaveTeamPermission(TOperationName AOperation) = 0;
    virtual bool HaveTeamPermisionToOther(TEnterpriseRole AToRole, TOperationName AOperation) = 0;
    virtual bool HaveProjectPermission(TOperationName AOperation) = 0;
    virtual bool HaveProjectPermissionToOther(TEnterpriseProjectRole AToRole, TOperationName AOperation) = 0;
};
