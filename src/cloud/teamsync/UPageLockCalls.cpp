#include "cloud/teamsync/UPageLockCalls.h"

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Service/UUserAccess.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "cloud/teamsync/UEnterprise.SyncManager.h"

#include <QDateTime>

namespace {

TEnterpriseCallBackInfo LockCallInfo(const TServiceResult& AResult)
{
    TEnterpriseCallBackInfo info;
    // The team views read 1 as "no answer from the service".
    info.Code = AResult.Succeeded() ? 0 : AResult.Code == KServiceNoReply ? 1 : AResult.Code;
    info.ServerMessage = AResult.Succeeded() ? QString() : AResult.Message;
    return info;
}

QList<TEnterprisePageLockInfo> LockList(const TWireJson& AReply)
{
    QList<TEnterprisePageLockInfo> list;
    const TWireJson* locks = FindJsonMember(AReply, "locks");
    if (!locks || !locks->is_array())
        return list;
    for (const TWireJson& entry : *locks) {
        if (!entry.is_object())
            continue;
        TEnterprisePageLockInfo lock;
        lock.PageID = JsonMemberString(entry, "pageID");
        lock.UserID = int(JsonMemberInt(entry, "userID"));
        lock.UserName = JsonMemberString(entry, "name");
        lock.UserEmail = JsonMemberString(entry, "email");
        lock.LockTime = QDateTime::fromString(JsonMemberString(entry, "lockTime"), Qt::ISODateWithMs);
        // A time without a zone is the service's UTC.
        if (lock.LockTime.isValid() && lock.LockTime.timeSpec() == Qt::LocalTime)
            lock.LockTime.setTimeSpec(Qt::UTC);
        if (!lock.PageID.isEmpty())
            list.append(lock);
    }
    return list;
}

// The lock list names the caller's team role as the service holds it now. A member made a
// guest meanwhile changes nothing from now on: the pages he held are freed for the others,
// and they go out of the list he is shown, so his editor covers them as it covers any page
// he does not hold.
void FollowTeamRole(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& ARole,
                    QList<TEnterprisePageLockInfo>& ALocks)
{
    TUserInfo* user = UserManager()->CurrentUser();
    const TEnterpriseRole role = RoleFromText(ARole);
    // An unknown text (or none, from an older service) tells nothing.
    if (!user || RoleToText(role) != ARole)
        return;
    const bool becameGuest = role == erGuest && user->FEnterpriseInfo.FRole != erGuest;
    user->FEnterpriseInfo.FRole = role;
    if (role != erGuest)
        return;
    const int me = SignedInUser().NumericID();
    const qsizetype held = ALocks.removeIf([me](const TEnterprisePageLockInfo& ALock) { return ALock.UserID == me; });
    if (held > 0)
        TSyncManager::FreeUserAllLockPages(AOwner, AProjectSyncID, [](const TEnterpriseCallBackInfo& AInfo) {
            // The pages stay covered here; the next lock list frees them again.
            if (AInfo.Code != 0)
                TLogger::GetInstance()->Warn(QStringLiteral("Freeing a guest's page locks: ") + AInfo.ServerMessage);
        });
    if (becameGuest)
        TToast::ShowToast(MessageTexts[msgEnterpriseBecameGuestHint], true);
}

// A lock or version call: the pairs in the address for GET, as form fields for POST; no
// reply at all gives the operation's own text. The project manager owns it.
TServiceRequest LockRequest(TWireAddress AAddress, TWireMessageID AFailText, const TServicePairs& APairs)
{
    return TServiceRequest(AAddress).Fields(APairs).Busy(false).FailText(MessageTexts[AFailText]);
}

class TPageLockCalls : public IPageLockCalls {
public:
    void CheckNewVersion(TProjectManager* AOwner, const QString& AProjectSyncID, int AProjectVersion,
                         TEnterpriseNewVersionProc ACallBackProc) override
    {
        TServiceClient::Send(AOwner,
                             LockRequest(TWireAddress::CoProjectHasNewerVersion, msgUserLibCheckSyncInfoFailedHint,
                                         { { QStringLiteral("id"), AProjectSyncID },
                                           { QStringLiteral("version"), QString::number(AProjectVersion) } }),
                             [ACallBackProc](const TServiceResult& AResult) {
                                 const bool newer
                                     = AResult.Succeeded() && JsonMemberBool(AResult.Payload, "hasNewerVersion");
                                 if (ACallBackProc)
                                     ACallBackProc(newer, LockCallInfo(AResult));
                             });
    }

    void GetPagesLockInfo(TProjectManager* AOwner, const QString& AProjectSyncID,
                          TEnterpriseLockListProc ACallBackProc) override
    {
        TServiceClient::Send(AOwner,
                             LockRequest(TWireAddress::EnterpriseProjectLockInfo,
                                         msgEnterpriseProjectGetLockInfoFailedHint,
                                         { { QStringLiteral("id"), AProjectSyncID } }),
                             [AOwner, AProjectSyncID, ACallBackProc](const TServiceResult& AResult) {
                                 QList<TEnterprisePageLockInfo> locks
                                     = AResult.Succeeded() ? LockList(AResult.Reply) : QList<TEnterprisePageLockInfo>();
                                 if (AResult.Succeeded())
                                     FollowTeamRole(AOwner, AProjectSyncID, JsonMemberString(AResult.Reply, "role"), locks);
                                 if (ACallBackProc)
                                     ACallBackProc(locks, LockCallInfo(AResult));
                             });
    }

    void LockPage(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& APagesID,
                  TEnterpriseLockProc ACallBackProc) override
    {
        SendLock(AOwner, TWireAddress::EnterpriseProjectLockLock, msgEnterpriseProjectLockPageFailedHint,
                 AProjectSyncID, APagesID, std::move(ACallBackProc));
    }

    void UnLockPage(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& APagesID,
                    TEnterpriseLockProc ACallBackProc) override
    {
        SendLock(AOwner, TWireAddress::EnterpriseProjectLockUnLock, msgEnterpriseProjectUnLockPageFailedHint,
                 AProjectSyncID, APagesID, std::move(ACallBackProc));
    }

private:
    static void SendLock(TProjectManager* AOwner, TWireAddress AAddress, TWireMessageID AFailText,
                         const QString& AProjectSyncID, const QString& APagesID, TEnterpriseLockProc ACallBackProc)
    {
        TServiceClient::Send(
            AOwner,
            LockRequest(AAddress, AFailText,
                        { { QStringLiteral("id"), AProjectSyncID }, { QStringLiteral("pageIDs"), APagesID } })
                .Post(),
            [ACallBackProc, APagesID](const TServiceResult& AResult) {
                if (ACallBackProc)
                    ACallBackProc(APagesID, LockCallInfo(AResult));
            });
    }
};

} // namespace

void RegisterPageLockCalls()
{
    if (!TWireServices::Support<IPageLockCalls>())
        TWireServices::RegisterService(std::make_shared<TPageLockCalls>());
}
