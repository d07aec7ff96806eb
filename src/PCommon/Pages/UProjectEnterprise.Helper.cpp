/*
 * Turns lock and version requests for a team project into calls of a registered service and
 * applies the replies to the page nodes. A lock or unlock request first marks the named nodes as
 * pending, then calls the service, and the reply clears the marks and updates the lock records.
 * Fetching the lock list replaces the records of the visible nodes in one go. Page IDs travel as
 * one comma-separated text, which is split again wherever nodes are looked up. The project manager
 * is passed along and the document is fetched from it anew in each step, because a reply arrives
 * later than its request.
 */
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
#include "Tavren/Tavren.JsonMembers.h"

namespace {

// Looked up for each request and empty when nobody offers the calls, so callers test the result
// before use.
std::shared_ptr<IPageLockCalls> LockCalls()
{
    return TWireServices::Support<IPageLockCalls>();
}

// Blanks around an ID are cut, empty parts skipped and repeats merged: "a, b,,a" gives a and b.
// The order of the text is lost.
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
    // Walks the main module only, so a listed master page is not returned, although the pending
    // flags can reach it through FindNodeByID.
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

// The member pointer picks which option silences the prompt, so locking and unlocking can be
// silenced separately.
void ShowLockPrompt(TWireMessageID AText, bool TAppOption::*AOption)
{
    TAppOption* options = GetAppOption();
    if (!(options->*AOption))
        return;
    bool again = true;
    TAlert::PromptAgain(TDialogButtonTypes(BtOk), MessageTexts[AText], again);
    // The dialog changes the variable through its reference. Once false is stored, the test above
    // returns before any later prompt.
    options->*AOption = again;
}

} // namespace

// ---- the project's side ---------------------------------------------------------------------

QString TProjectHelper::SyncID(const TProjectManager* AManager)
{
    const TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    return document && document->EnterpriseParams() ? document->EnterpriseParams()->FSyncID : QString();
}

void TProjectHelper::EnterpriseCheckNewVersion(TProjectManager* AManager, TEnterpriseNewVersionProc ACallBackProc)
{
    const TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    // Without a document or team data the callback does not run at all, so a caller must not wait
    // for it.
    if (!document || !document->EnterpriseParams())
        return;
    if (const auto calls = LockCalls())
        calls->CheckNewVersion(AManager, document->EnterpriseParams()->FSyncID,
                               document->EnterpriseParams()->FSyncVersion, std::move(ACallBackProc));
}

void TProjectHelper::ApplyPagesLockInfo(TProjectManager* AManager, const QList<TEnterprisePageLockInfo>& ALocks)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document || !document->MainModule())
        return;
    const TWireNodeList nodes = document->MainModule()->GetAllVisibleNodes(false);
    // With nodes A, B and C and a record for B alone, A and C are freed with a notification, while
    // B is reset quietly and gets its record in the last loop.
    QSet<QString> listed;
    for (const TEnterprisePageLockInfo& lock : ALocks)
        listed.insert(lock.PageID);
    // A node named in the list is told once, with its new record: a lock that stays is
    // never seen freed for a moment.
    for (TWireAbstractNode* node : nodes)
        node->SetDefaultLockInfo(!listed.contains(node->ID()));
    // The index is built once so that each record finds its node without another walk of the tree.
    QHash<QString, TWireAbstractNode*> byID;
    for (TWireAbstractNode* node : nodes)
        byID.insert(node->ID(), node);
    // A record for a page this copy of the project does not have finds no node and is passed over.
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
    // The default handler is chosen before the request is sent, so the service receives a usable
    // callback in both cases.
    if (!ACallBackProc)
        ACallBackProc = [AManager](const QList<TEnterprisePageLockInfo>& ALocks, const TEnterpriseCallBackInfo& AInfo) {
            // A failed request says nothing about the locks: the records stay as they are.
            if (AInfo.Code == 0)
                ApplyPagesLockInfo(AManager, ALocks);
        };
    if (const auto calls = LockCalls())
        calls->GetPagesLockInfo(AManager, syncID, std::move(ACallBackProc));
}

void TProjectHelper::SetPagesLockRequest(TProjectManager* AManager, const QString& APagesID)
{
    TWireDocument* document = AManager ? AManager->GetDocument() : nullptr;
    if (!document)
        return;
    // The search covers the whole document, master pages included, and IDs without a node are
    // ignored.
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
    // The flags go up before the call, so even an immediate reply finds them set and can clear
    // them.
    SetPagesLockRequest(AManager, APagesID);
    if (const auto calls = LockCalls())
        calls->LockPage(AManager, SyncID(AManager), APagesID,
                        [AManager, ACallBackProc](const QString& AIDs, const TEnterpriseCallBackInfo& AInfo) {
                            if (ACallBackProc) {
                                // The caller's callback runs while the nodes still count as
                                // pending; the flags fall after it returns.
                                ACallBackProc(AIDs, AInfo);
                                FreePagesLockRequest(AManager, AIDs);
                            } else if (AInfo.Code != 0) {
                                // On an error the lock records stay as they were and only the
                                // pending state ends.
                                FreePagesLockRequest(AManager, AIDs);
                                TToast::ShowToast(AInfo.ServerMessage);
                            } else {
                                // The record is set before the flag is cleared, so a page passes
                                // from pending to the user's own without looking free in between.
                                // The IDs are those the reply names, not those that were
                                // requested.
                                for (TWireAbstractNode* node : ListedLockNodes(AManager, AIDs))
                                    node->SetLockInfoIsMine();
                                FreePagesLockRequest(AManager, AIDs);
                                ShowLockPrompt(msgEnterpriseProjectHelperPageStartEditHint,
                                               &TAppOption::IsPromptLockPage);
                            }
                        });
}

void TProjectHelper::EnterpriseUnLockPages(TProjectManager* AManager, const QString& APagesID)
{
    if (!AManager || APagesID.isEmpty())
        return;
    SetPagesLockRequest(AManager, APagesID);
    if (const auto calls = LockCalls())
        calls->UnLockPage(AManager, SyncID(AManager), APagesID,
                          [AManager](const QString& AIDs, const TEnterpriseCallBackInfo& AInfo) {
                              // Nothing is pending any more whether the service agreed or refused,
                              // so the flags are cleared before the result is looked at.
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
