/*
 * Plain records for what a role may do by itself and what it may do to holders of another role.
 * The derived types add the role that the rules belong to.
 */
#pragma once
// The rules of one team or project role as the permission table lists them.
#include "PCommon/Access/UOperationTypes.h"

#include <QtGlobal>
#include <vector>

struct TSingleOperationItem {
    qint32 FState = 0;   // 1 = allowed
    TOperationName FOperation = soNone;
};

// Both targets are filled for each item, but team questions compare FTargetTeamRole and project
// questions FTargetProjectRole.
struct TToOtherOperationItem {
    TEnterpriseRole FTargetTeamRole = erOwner;
    TEnterpriseProjectRole FTargetProjectRole = prMember;
    qint32 FState = 0;
    TOperationName FOperation = soNone;
};

class TAbstractOperationData {
public:
    virtual ~TAbstractOperationData() = default;
    std::vector<TToOtherOperationItem> FToOtherList;
    std::vector<TSingleOperationItem> FSingleList;
};

class TTeamOperationData : public TAbstractOperationData {
public:
    TEnterpriseRole FRole = erOwner;
};

class TProjectOperationData : public TAbstractOperationData {
public:
    TEnterpriseProjectRole FRole = prMember;
};
