#pragma once
// Page locks of the open team project: asking the team service whether a newer revision
// exists, fetching every member's locks, taking and freeing locks, and keeping the nodes'
// lock records and pending flags in step with the replies. It lives beside the project
// manager so that the page tree (which sits below the team-sync code) can call it.
//
// Every operation is asynchronous: the request is tied to the project manager (nothing
// runs once the project is closed) and its callback runs on the main thread.
#include <QList>
#include <QString>
#include <functional>

#include "PCommon/Access/UEnterprise.Types.h"
#include "Tavren/UWireServices.h"

class TProjectManager;

using TEnterpriseNewVersionProc = std::function<void(bool AHasNewVersion, const TEnterpriseCallBackInfo& AInfo)>;
using TEnterpriseLockListProc =
    std::function<void(const QList<TEnterprisePageLockInfo>& ALocks, const TEnterpriseCallBackInfo& AInfo)>;
using TEnterpriseLockProc = std::function<void(const QString& APagesID, const TEnterpriseCallBackInfo& AInfo)>;

// The team service's lock and version calls. The team-sync feature offers them through
// the service registry (this layer sends no request of its own); without them no call is
// made and no callback runs.
class IPageLockCalls : public virtual IServiceBase {
public:
    virtual void CheckNewVersion(TProjectManager* AOwner, const QString& AProjectSyncID, int AProjectVersion,
                                 TEnterpriseNewVersionProc ACallBackProc)
        = 0;
    virtual void GetPagesLockInfo(TProjectManager* AOwner, const QString& AProjectSyncID,
                                  TEnterpriseLockListProc ACallBackProc)
        = 0;
    virtual void LockPage(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& APagesID,
                          TEnterpriseLockProc ACallBackProc)
        = 0;
    virtual void UnLockPage(TProjectManager* AOwner, const QString& AProjectSyncID, const QString& APagesID,
                            TEnterpriseLockProc ACallBackProc)
        = 0;
};

class TProjectHelper {
public:
    TProjectHelper() = delete;

    // The project's sync ID; empty when it was never uploaded (or without a document).
    static QString SyncID(const TProjectManager* AManager);

    static void EnterpriseCheckNewVersion(TProjectManager* AManager, TEnterpriseNewVersionProc ACallBackProc);
    // Without a sync ID every visible page is marked as the user's own and no callback
    // runs. Without a callback the reply replaces every page's lock record.
    static void EnterpriseGetPagesLockInfo(TProjectManager* AManager, TEnterpriseLockListProc ACallBackProc = {});
    // A callback replaces the default handling (toast on error, the pages marked as the
    // user's own on success); the pending flags are cleared either way.
    static void EnterpriseLockPages(TProjectManager* AManager, const QString& APagesID,
                                    TEnterpriseLockProc ACallBackProc = {});
    static void EnterpriseUnLockPages(TProjectManager* AManager, const QString& APagesID);
    static void SetPagesLockRequest(TProjectManager* AManager, const QString& APagesID);
    static void FreePagesLockRequest(TProjectManager* AManager, const QString& APagesID);
    // Gives each node below the main module whose ID a record names that record, after
    // freeing all of them.
    static void ApplyPagesLockInfo(TProjectManager* AManager, const QList<TEnterprisePageLockInfo>& ALocks);
};
