/*
 * Decides whether the window's project may close and carries out what the close was for. A caller
 * records the purpose with SetTrigger or SetNewProjectTrigger. If the closing project then needs a
 * sync, HandCloseToSync starts one and returns true, and the close stops there. When the sync is
 * done, a zero timer runs FinishCloseAfterSync, which closes the project and acts on the recorded
 * purpose. That record, FCloseAfterSync, is the state that joins the two halves.
 */
#include "app/UWindowCloseFlow.h"

#include "app/FormMain.h"
#include "app/UPersonalCloudFlows.h"
#include "app/UProjectFlows.h"
#include "app/UTeamFlows.h"
#include "app/UWindowPreview.h"

#include "Libs/KvComs/UAlert.h"
#include "Libs/KvComs/UAppStatus.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/UAppMode.h"
#include "cloud/UCloudCommands.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"

#include <QPointer>
#include <QTimer>
#include <utility>

TWindowCloseFlow::TWindowCloseFlow(TFrm_Main& AWindow) : FWindow(AWindow) {}

// Starts from an empty record, so the parameters of an earlier new-project request can't leak into
// this close.
void TWindowCloseFlow::SetTrigger(TProjectCloseTrigger ATrigger, const QString& AFileName)
{
    FCloseAfterSync = TCloseAfterSync();
    FCloseAfterSync.Trigger = ATrigger;
    FCloseAfterSync.FileName = AFileName;
}

void TWindowCloseFlow::SetNewProjectTrigger(const TWireProjectParams& AParams, TWireProjectType AProjectType)
{
    // This must come first, because SetTrigger resets the whole record and would wipe parameters
    // stored before it.
    SetTrigger(TProjectCloseTrigger::_ctCreateNew);
    FCloseAfterSync.Params = AParams;
    FCloseAfterSync.ProjectType = AProjectType;
}

bool TWindowCloseFlow::HandCloseToSync()
{
    // The team check runs only when the personal one declined, so one close starts at most one of
    // the two syncs.
    return HandCloseToCloudSync() || HandCloseToTeamSync();
}

bool TWindowCloseFlow::QueryClose()
{
    // In preview mode there is no editing to protect: the remembered project file name is cleared
    // and saved, and the window closes without asking.
    if (IsPreviewAppMode()) {
        TAppOption* options = GetAppOption();
        options->OpenProjectFilename.clear();
        options->Save();
        RestoreAppStatus(AppStatusManager()->AppStatus());
        SetAppStatus(TWireAppStatus::asQuitApp);
        return true;
    }
    const TWireAppStatus status = AppStatusManager()->AppStatus();
    if (status == TWireAppStatus::asQuitApp)
        return true;
    // Closing during a run ends the run; the window stays for the editor.
    if (status == TWireAppStatus::asPreview) {
        FWindow.FPreview->Stop();
        return false;
    }
    // In a status other than normal, preview or quitting, the close is refused.
    if (status != TWireAppStatus::asNormal)
        return false;
    FWindow.CloseFormatPainter();
    bool canClose = true;
    // Set before CloseProject, so that a close that goes to a sync still ends in closing the
    // window afterwards.
    SetTrigger(TProjectCloseTrigger::_ctExit);
    if (FWindow.FPageWorker)
        canClose = FWindow.FProjects->CloseProject(true);
    if (canClose) {
        // Requests are aborted only once the close is certain; a refused close leaves them
        // running.
        TNetworkServiceGroup::Instance().AbortAllRequest();
        SetAppStatus(TWireAppStatus::asQuitApp);
    }
    return canClose;
}

void TWindowCloseFlow::BeforeLogout(bool& ACanLogout)
{
    // Another instance may hold projects of this user: sign out only when alone.
    if (FWindow.ProcessCount() >= 2) {
        TAlert::Ok(MessageTexts[msgUserLogoutErrorByMultiProcess]);
        ACanLogout = false;
        return;
    }
    SetTrigger(TProjectCloseTrigger::_ctLogout);
    ACanLogout = FWindow.FProjects->CloseProject(true);
}

bool TWindowCloseFlow::HandCloseToCloudSync()
{
    TCloudProjectSyncManager* cloud = FWindow.FPersonalCloud->PersonalCloudManager();
    TProjectManager* project = FWindow.FProjectManager.get();
    // Each of these conditions lets the close go on without a sync: no manager, one that is locked
    // or already running, no open pages, a project that isn't personal, or no sign-in token.
    if (IsPreviewAppMode() || !cloud || cloud->IsLocked() || cloud->IsRuning() || !FWindow.FPageWorker
        || !IsPersonalProject(project) || GetHttpToken().isEmpty())
        return false;
    // The manager gets the current project and page worker first, since the question whether a
    // sync is needed is about them.
    cloud->SetProjectManager(project);
    cloud->SetPageWorker(FWindow.FPageWorker);
    if (!cloud->NeedsSyncBeforeClose())
        return false;
    DoSyncPersonalProjectWhenClose();
    return true;
}

void TWindowCloseFlow::DoSyncPersonalProjectWhenClose()
{
    // The check may outlast this object, so both the callback and the timer test the guarded
    // pointer before using it.
    QPointer<TWindowCloseFlow> self(this);
    FWindow.FPersonalCloud->PersonalCloudManager()->CheckSyncInfo(TSyncTrigger::stClose, [self] {
        // The close runs once the check's dialogs have ended and the close that started
        // the check has returned.
        if (self)
            QTimer::singleShot(0, self.data(), [self] {
                if (self)
                    self->FinishCloseAfterSync();
            });
    });
}

void TWindowCloseFlow::FinishCloseAfterSync()
{
    // The record is taken out and reset before the project closes, so the purpose is carried out
    // once and a later sync finds nothing left over.
    const TCloseAfterSync after = std::exchange(FCloseAfterSync, TCloseAfterSync());
    TCloudProjectSyncManager* cloud = FWindow.FPersonalCloud->PersonalCloudManager();
    // No second sync starts while the project closes.
    cloud->Locked();
    const bool closed = FWindow.FProjects->CloseProject(false);
    cloud->UnLocked();
    // The project stayed open, so the open, new project, exit or sign-out is dropped as well.
    if (!closed)
        return;
    switch (after.Trigger) {
    case TProjectCloseTrigger::_ctCreateNew:
        FWindow.FProjects->CreateProjectFromParams(after.Params, false, after.ProjectType);
        break;
    case TProjectCloseTrigger::_ctOpenFile: FWindow.FProjects->DoOpenProjectFromFile(after.FileName, true); break;
    case TProjectCloseTrigger::_ctCustom: break; // the start page shows with no project open
    // The window closes from a later timer, not from inside this call, which still runs in the
    // project's close.
    case TProjectCloseTrigger::_ctExit: QTimer::singleShot(10, &FWindow, [this] { FWindow.close(); }); break;
    case TProjectCloseTrigger::_ctLogout: UserManager()->Logout(); break;
    }
}

bool TWindowCloseFlow::HandCloseToTeamSync()
{
    TProjectManager* project = FWindow.FProjectManager.get();
    TWireDocument* document = project ? project->GetDocument() : nullptr;
    if (IsPreviewAppMode() || !document || !project->GetIsTeamProject() || !document->EnterpriseParams()
        || GetHttpToken().isEmpty() || !GetAppOption()->IsPromptSyncWithClose)
        return false;
    // An empty FSyncID means the project was never uploaded, so it asks to be pushed even when
    // FIsModified is false. With an ID set, only a modified project asks.
    const TWireEnterpriseParam* params = document->EnterpriseParams();
    const bool uploaded = !params->FSyncID.isEmpty();
    TTeamProjectSync* sync = TTeamProjectSync::Of(project);
    if ((uploaded && !params->FIsModified) || sync->IsSyncing())
        return false;
    TAppOption* options = GetAppOption();
    bool again = options->IsPromptSyncWithClose;
    const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo,
                                           MessageTexts[uploaded ? msgEnterpriseProjectCloseSyncQuery
                                                                 : msgEnterpriseProjectClosePushQuery],
                                           again);
    // Stored whatever the answer was. Once it is false, the test at the top skips the question and
    // the sync on later closes.
    options->IsPromptSyncWithClose = again;
    // With any other answer the project closes without a sync.
    if (answer != mrYes && answer != mrOk)
        return false;
    // The close goes on once the sync has ended (and what it was for with it: an open, a
    // new project, the exit). A sync that failed leaves the project open, and the next
    // sync closes nothing.
    QPointer<TWindowCloseFlow> self(this);
    QPointer<TTeamProjectSync> watched(sync);
    sync->SetCloseProc([self, watched] {
        // Later: the sync is still inside this call, and the close frees it.
        if (self)
            QTimer::singleShot(0, self.data(), [self, watched] {
                // Cleared before the project closes, so the same sync object can't run this close
                // a second time.
                if (watched)
                    watched->SetCloseProc({});
                if (self)
                    self->FinishCloseAfterSync();
            });
    });
    // Connected before the sync starts, so that even an early end is seen. The connection serves
    // one end only. After a failure the close procedure is removed from a timer, once the signal
    // has returned.
    connect(sync, &TTeamProjectSync::SyncFinished, this, [watched](bool ASucceeded, const QString&) {
        if (!ASucceeded && watched)
            QTimer::singleShot(0, watched.data(), [watched] {
                if (watched)
                    watched->SetCloseProc({});
            });
    }, Qt::SingleShotConnection);
    FWindow.FTeam->WatchTeamSync();
    sync->EnterpriseSync(&FWindow);
    return true;
}
