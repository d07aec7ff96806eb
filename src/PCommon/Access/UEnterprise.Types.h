#pragma once
// The records of team-sync replies: callback results, page locks, sync check results and
// the members as team sync lists them.
#include "PCommon/Access/UEnterpriseTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <nlohmann/json_fwd.hpp>

struct TEnterpriseCallBackInfo {
    qint32 Code = 0;   // 0 = success
    QString ServerMessage;
};

struct TSyncInfo {
    QStringList AddPages;
    QStringList UpdatePages;
    QStringList RemovePages;
};

struct TSyncConflictPagesInfo {
    TSyncInfo LocalInfo;
    TSyncInfo RemoteInfo;
};

struct TSyncConflictInfo {
    TSyncConflictPagesInfo MinSyncInfo;      // when the user keeps their own version
    TSyncConflictPagesInfo TheirsSyncInfo;   // when the user takes the service's version
    QStringList ServerMessage;               // one line per conflict
};

// "Local" lists name what the local copy takes from the service, "remote" lists what
// the service takes from the local copy.
struct TSyncCheckInfo {
    qint32 BaseVersion = 0;
    QStringList Meta;
    QString ShareURL;
    TSyncConflictInfo PageConflictInfo;
    TSyncInfo PageLocalInfo;
    TSyncInfo PageRemoteInfo;
    TSyncConflictInfo MasterConflictInfo;
    TSyncInfo MasterLocalInfo;
    TSyncInfo MasterRemoteInfo;

    bool PageHasConflict() const { return !PageConflictInfo.ServerMessage.isEmpty(); }
    bool MasterHasConflict() const { return !MasterConflictInfo.ServerMessage.isEmpty(); }
    bool IsNeedUploadData() const
    {
        return !PageRemoteInfo.AddPages.isEmpty() || !PageRemoteInfo.UpdatePages.isEmpty()
            || !PageRemoteInfo.RemovePages.isEmpty();
    }
    // Whether the local copy holds work of its own since the last sync: pages or masters
    // the service would take from it, or a conflict. Without any, a merge only brings
    // others' changes and replaces nothing of the user's.
    bool HasLocalChanges() const
    {
        return IsNeedUploadData() || !MasterRemoteInfo.AddPages.isEmpty() || !MasterRemoteInfo.UpdatePages.isEmpty()
            || !MasterRemoteInfo.RemovePages.isEmpty() || PageHasConflict() || MasterHasConflict();
    }
    bool IsNeedDownloadData() const
    {
        return !PageLocalInfo.AddPages.isEmpty() || !PageLocalInfo.UpdatePages.isEmpty()
            || !MasterLocalInfo.AddPages.isEmpty() || !MasterLocalInfo.UpdatePages.isEmpty();
    }
};

// A member as team-sync replies give it (the record the project documents keep); each
// key is read only when it is there, and the role text as the team records read it.
TEnterpriseMemberInfo ReadEnterpriseMemberInfo(const nlohmann::ordered_json& AJson);
