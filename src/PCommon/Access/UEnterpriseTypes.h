#pragma once
// Records of team projects that the project documents keep: page lock records and the
// members of a team.
#include <QDateTime>
#include <QObject>
#include <QString>

// The roles have one definition here, light enough for the project documents; the team
// records and their JSON readers (UWireEnterpriseType.h) use the same names.
namespace AccessTypes {
Q_NAMESPACE
// Names are what the permission table and the display-text keys use.
enum TEnterpriseRole { erOwner, erAdmin, erMember, erGuest };
Q_ENUM_NS(TEnterpriseRole)
enum TEnterpriseProjectRole { prMember, prOwner };
Q_ENUM_NS(TEnterpriseProjectRole)
} // namespace AccessTypes
using AccessTypes::TEnterpriseRole;
using AccessTypes::TEnterpriseProjectRole;
using AccessTypes::erOwner;
using AccessTypes::erAdmin;
using AccessTypes::erMember;
using AccessTypes::erGuest;
using AccessTypes::prMember;
using AccessTypes::prOwner;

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
    TEnterpriseRole FRole = erMember;
};
