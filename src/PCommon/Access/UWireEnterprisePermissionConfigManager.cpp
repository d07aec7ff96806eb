/*
 * Looks up the rules of a role and turns the one that fits into yes or no. Each public question
 * picks the team or project list of FDocument, lets FindRole find the role's entry, and hands that
 * to SingleAnswer or, with a test of the target role, to OtherAnswer. Whatever is not listed is
 * refused: a role without an entry as well as an operation without a rule.
 */
#include "PCommon/Access/UWireEnterprisePermissionConfigManager.h"

namespace {

template <class List, class Role>
const TAbstractOperationData* FindRole(const List& AList, Role ARole)
{
    // The first entry for the role wins; a second one would not be reached. The list keeps
    // ownership of what is returned.
    for (const auto& data : AList)
        if (data->FRole == ARole)
            return data.get();
    return nullptr;
}

// soNone names no operation (a misspelt one reads as it): it is never allowed.
bool SingleAnswer(const TAbstractOperationData* AData, TOperationName AOperation)
{
    if (!AData || AOperation == soNone)
        return false;
    // State 1 alone allows. The search ends at the first rule for the operation, so states 0 and
    // then 1 for it give false.
    for (const auto& item : AData->FSingleList)
        if (item.FOperation == AOperation)
            return item.FState == 1;
    return false;
}

template <class Target>
bool OtherAnswer(const TAbstractOperationData* AData, TOperationName AOperation, Target ATarget)
{
    if (!AData || AOperation == soNone)
        return false;
    // A rule for the same operation but another target is passed over, so one operation can carry
    // a different state per target role.
    for (const auto& item : AData->FToOtherList)
        if (item.FOperation == AOperation && ATarget(item))
            return item.FState == 1;
    return false;
}

} // namespace

TEnterprisePermissionConfigManager::TEnterprisePermissionConfigManager()
    : FDocument(std::make_unique<TPermissionDocument>())
{
}

TEnterprisePermissionConfigManager::TEnterprisePermissionConfigManager(std::unique_ptr<TPermissionDocument> ADocument)
    : FDocument(std::move(ADocument))
{
}

bool TEnterprisePermissionConfigManager::HaveTeamPermission(TEnterpriseRole ARole, TOperationName AOperation) const
{
    return SingleAnswer(FindRole(FDocument->GetTeamList(), ARole), AOperation);
}

bool TEnterprisePermissionConfigManager::HaveTeamPermisionToOther(TEnterpriseRole ARole, TEnterpriseRole AToRole,
                                                                  TOperationName AOperation) const
{
    return OtherAnswer(FindRole(FDocument->GetTeamList(), ARole), AOperation,
                       [AToRole](const TToOtherOperationItem& AItem) { return AItem.FTargetTeamRole == AToRole; });
}

bool TEnterprisePermissionConfigManager::HaveProjectPermission(TEnterpriseProjectRole ARole, TOperationName AOperation) const
{
    return SingleAnswer(FindRole(FDocument->GetProjectList(), ARole), AOperation);
}

bool TEnterprisePermissionConfigManager::HaveProjectPermissionToOther(TEnterpriseProjectRole ARole,
                                                                      TEnterpriseProjectRole AToRole,
                                                                      TOperationName AOperation) const
{
    return OtherAnswer(FindRole(FDocument->GetProjectList(), ARole), AOperation,
                       [AToRole](const TToOtherOperationItem& AItem) { return AItem.FTargetProjectRole == AToRole; });
}
