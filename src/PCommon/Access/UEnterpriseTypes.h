#pragma once
// Records of team projects that the project documents keep: page lock records and the
// members of a team.
#include <QDateTime>
#include <QString>

enum class TEnterpriseRole { erOwner, erAdmin, erMember, erGuest };

// Who holds the lock of a page or folder; UserID 0 means nobody.
struct TEnterprisePageLockInfo {
    QString PageID;
    int UserID = 0;
    QString UserName;
    QString UserEmail;
    QDateTime LockTime;
};

struct TEnterpriseMemberInfo {
    QString FEmail;
    QString FName;
    int FID = 0;
    TEnterpriseRole FRole = TEnterpriseRole::erMember;
};
