#include "PCommon/Pages/UProjectEnterprise.Helper.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"

namespace {

using TLockReplyProc = std::function<void(const TServiceReply& AReply, const QString& AText)>;

// One lock or version call: "Token" always in the address; the other pairs in the
// address for GET, as form fields for POST. No reply at all gives the operation's text.
void SendLockCall(TProjectManager* AOwner, const QString& AURL, THttpMethod AMethod,
          const std::vector<std::pair<QString, QString>>& APairs, TWireMessageID AFailText, TLockReplyProc AOnReply)
{
    auto* request = new THttpRequest(AURL);
    request->SetMethod(AMethod);
    for (const auto& [name, value] : APairs) {
        if (AMethod == HmGET)
            request->AddParameter(name, value);
        else
            request->AddFormHeader(name, value, FhText);
    }
    request->AddParameter(QStringLiteral("Token"), GetHttpToken());
    request->SuccessProc = [AOnReply](const QString& AText) { AOnReply(ReadServiceReply(AText), AText); };
    request->FailProc = [AOnReply, AFailText](THttpError) {
        TServiceReply reply;
        reply.Code = 1;
        reply.Message = MessageTexts[AFailText];
        AOnReply(reply, QString());
    };
    if (AOwner)
        request->AddFreeNotifySelf(AOwner);
    request->Start();
}

TEnterpriseCallBackInfo LockCallInfo(const TServiceReply& AReply)
{
    TEnterpriseCallBackInfo info;
    info.Code = AReply.Succeeded ? 0 : (AReply.Code == 0 ? 1 : AReply.Code);
    info.ServerMessage = AReply.Succeeded ? QString() : AReply.Message;
    return info;
}

QSet<QString> SplitLockIDs(const QString& APagesID)
{
    QSet<QString> ids;
    for (const QString& id : APagesID.split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids.insert(id.trimmed());
    return ids;
}

// The visible nodes below the main module whose ID is listed.
TWireNodeList ListedLockNodes(TProjectManager* AManager, const QString& APagesID)
{
    TWireNodeList nodes;
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->MainModule())
        return nodes;
    const QSet<QString> ids = SplitLockIDs(APagesID);
    for (TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
        if (ids.contains(node->ID()))
            nodes.append(node);
    return nodes;
}

void ShowLockPrompt(TWireMessageID AText, bool TAppOption::*AOption)
{
    TAppOption* options = GetAppOption();
    if (!(options->*AOption))
        return;
    bool again = true;
    TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[AText], again);
    options->*AOption = again;
}

} // namespace

// ---- the web calls ------------------------------------------------------------------------

namespace enterprisesync {

void CheckNewVersion(TProjectManager* AOwner, const QString& AProjectSyncID, int AProjectVersion,
                     TEnterpriseNewVersionProc ACallBackProc)
{
    SendLockCall(AOwner, CoProjectHasNewerVersionURL, HmGET,
         { { QStringLiteral("id"), AProjectSyncID }, { QStringLiteral("version"), QString::number(AProjectVersion) } },
         msgUserLibCheckSyncInfoFailedHint, [ACallBackProc](const TServiceReply& AReply, const QString&) {
             bool newer = false;
             if (AReply.Succeeded)
                 if (const TWireJson* payload = FindJsonMember(AReply.Envelope, "payload"))
                     newer = JsonMemberBool(*payload, "hasNewerVersion");
             if (ACallBackProc)
                 ACallBackProc(newer, LockCallInfo(AReply));
         });
}

bool ReadLockList(const QString& AReply, QList<TEnterprisePageLockInfo>& ALocks, TEnterpriseCallBackInfo& AInfo)
{
    const TServiceReply reply = ReadServiceReply(AReply);
    AInfo = LockCallInfo(reply);
    ALocks.clear();
    if (!reply.Succeeded)
        return reply.Code != -1 && reply.Code != -2;
    const TWireJson* locks = FindJsonMember(reply.Envelope, "locks");
    if (!locks || !locks->is_array())
        return true;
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
            ALocks.append(lock);
    }
    return true;
}

void GetPagesLockInfo(TProjectManager* AOwner, const QString& AProjectSyncID, TEnterpriseLockListProc ACallBackProc)
{
    SendLockCall(AOwner, TURLHelper::TEnterpriseURL->ProjectLockInfo(), HmGET, { { QStringLiteral("id"), AProjectSyncID } },
         msgEnterpriseProjectGetLockInfoFailedHint, [ACallBackProc](const TServiceReply& AReply, const QString& AText) {
             QList<TEnterprisePageLockInfo> locks;
             TEnterpriseCallBackInfo info = LockCallInfo(AReply);
             if (AReply.Succeeded)
                 ReadLockList(AText, locks, info);
             if (ACallBackProc)
                 ACallBackProc(locks, info);
         });
}

void LockPage(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& APagesID,
              TEnterpriseLockProc ACallBackProc)
{
    SendLockCall(AOwner, TURLHelper::TEnterpriseURL->ProjectLockLock(), HmPOST,
         { { QStringLiteral("id"), AProjectSyncID }, { QStringLiteral("pageIDs"), APagesID } },
         msgEnterpriseProjectLockPageFailedHint, [ACallBackProc, APagesID](const TServiceReply& AReply, const QString&) {
             if (ACallBackProc)
                 ACallBackProc(APagesID, LockCallInfo(AReply));
         });
}

void UnLockPage(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& APagesID,
                TEnterpriseLockProc ACallBackProc)
{
    SendLockCall(AOwner, TURLHelper::TEnterpriseURL->ProjectLockUnLock(), HmPOST,
         { { QStringLiteral("id"), AProjectSyncID }, { QStringLiteral("pageIDs"), APagesID } },
         msgEnterpriseProjectUnLockPageFailedHint, [ACallBackProc, APagesID](const TServiceReply& AReply, const QString&) {
             if (ACallBackProc)
                 ACallBackProc(APagesID, LockCallInfo(AReply));
         });
}

} // namespace enterprisesync

// ---- the project's side ---------------------------------------------------------------------

QString TProjectHelper::SyncID(const TProjectManager* AManager)
{
    const TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    return document && document->EnterpriseParams() ? document->EnterpriseParams()->FSyncID : QString();
}

void TProjectHelper::EnterpriseCheckNewVersion(TProjectManager* AManager, TEnterpriseNewVersionProc ACallBackProc)
{
    const TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->EnterpriseParams())
        return;
    enterprisesync::CheckNewVersion(AManager, document->EnterpriseParams()->FSyncID,
                                    document->EnterpriseParams()->FSyncVersion, std::move(ACallBackProc));
}

void TProjectHelper::ApplyPagesLockInfo(TProjectManager* AManager, const QList<TEnterprisePageLockInfo>& ALocks)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->MainModule())
        return;
    const TWireNodeList nodes = document->MainModule()->GetAllVisibleNodes(false);
    QSet<QString> listed;
    for (const TEnterprisePageLockInfo& lock : ALocks)
        listed.insert(lock.PageID);
    // A node named in the list is told once, with its new record: a lock that stays is
    // never seen freed for a moment.
    for (TWireAbstractNode* node : nodes)
        node->SetDefaultLockInfo(!listed.contains(node->ID()));
    QHash<QString, TWireAbstractNode*> byID;
    for (TWireAbstractNode* node : nodes)
        byID.insert(node->ID(), node);
    for (const TEnterprisePageLockInfo& lock : ALocks)
        if (TWireAbstractNode* node = byID.value(lock.PageID))
            node->SetLockEidtorInfo(lock);
}

void TProjectHelper::EnterpriseGetPagesLockInfo(TProjectManager* AManager, TEnterpriseLockListProc ACallBackProc)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->MainModule())
        return;
    const QString syncID = SyncID(AManager);
    if (syncID.isEmpty()) {
        // Never uploaded: nobody else can hold anything yet.
        for (TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
            node->SetLockInfoIsMine();
        return;
    }
    if (!ACallBackProc)
        ACallBackProc = [AManager](const QList<TEnterprisePageLockInfo>& ALocks, const TEnterpriseCallBackInfo& AInfo) {
            // A failed request says nothing about the locks: the records stay as they are.
            if (AInfo.Code == 0)
                ApplyPagesLockInfo(AManager, ALocks);
        };
    enterprisesync::GetPagesLockInfo(AManager, syncID, std::move(ACallBackProc));
}

void TProjectHelper::SetPagesLockRequest(TProjectManager* AManager, const QString& APagesID)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document)
        return;
    for (const QString& id : SplitLockIDs(APagesID))
        if (TWireAbstractNode* node = document->FindNodeByID(id))
            node->SetIsLockRequest(true);
}

void TProjectHelper::FreePagesLockRequest(TProjectManager* AManager, const QString& APagesID)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document)
        return;
    for (const QString& id : SplitLockIDs(APagesID))
        if (TWireAbstractNode* node = document->FindNodeByID(id))
            node->SetIsLockRequest(false);
}

void TProjectHelper::EnterpriseLockPages(TProjectManager* AManager, const QString& APagesID,
                                         TEnterpriseLockProc ACallBackProc)
{
    if (!AManager || APagesID.isEmpty())
        return;
    SetPagesLockRequest(AManager, APagesID);
    enterprisesync::LockPage(
        AManager, SyncID(AManager), APagesID,
        [AManager, ACallBackProc](const QString& AIDs, const TEnterpriseCallBackInfo& AInfo) {
            if (ACallBackProc) {
                ACallBackProc(AIDs, AInfo);
                FreePagesLockRequest(AManager, AIDs);
            } else if (AInfo.Code != 0) {
                FreePagesLockRequest(AManager, AIDs);
                TToast::ShowToast(AInfo.ServerMessage);
            } else {
                for (TWireAbstractNode* node : ListedLockNodes(AManager, AIDs))
                    node->SetLockInfoIsMine();
                FreePagesLockRequest(AManager, AIDs);
                ShowLockPrompt(msgEnterpriseProjectHelperPageStartEditHint, &TAppOption::IsPromptLockPage);
            }
        });
}

void TProjectHelper::EnterpriseUnLockPages(TProjectManager* AManager, const QString& APagesID)
{
    if (!AManager || APagesID.isEmpty())
        return;
    SetPagesLockRequest(AManager, APagesID);
    enterprisesync::UnLockPage(AManager, SyncID(AManager), APagesID,
                               [AManager](const QString& AIDs, const TEnterpriseCallBackInfo& AInfo) {
                                   FreePagesLockRequest(AManager, AIDs);
                                   if (AInfo.Code != 0) {
                                       TToast::ShowToast(AInfo.ServerMessage);
                                   } else {
                                       // The list names the pages' folders too; a folder that
                                       // another member holds keeps that member's record.
                                       for (TWireAbstractNode* node : ListedLockNodes(AManager, AIDs))
                                           if (node->LockEidtorInfo().UserID == 0 || node->IsLockedEditor())
                                               node->SetDefaultLockInfo(true);
                                       ShowLockPrompt(msgEnterpriseProjectHelperPageEndEditHint,
                                                  &TAppOption::IsPromptUnLockPage);
                                   }
                               });
}
