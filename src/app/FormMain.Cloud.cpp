// The personal cloud in the main window: the sync command, the check after a personal
// project opens, and the command's state.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "cloud/UPersonalCloudManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>

namespace {

bool IsPersonalProject(const TProjectManager* AManager)
{
    return AManager && AManager->GetDocument() && !AManager->GetDocument()->IsTeamProjectType();
}

} // namespace

void TFrm_Main::CreatePersonalCloud()
{
    FPersonalCloudManager = new TCloudProjectSyncManager(this);
    FPersonalCloudManager->SetDialogParent(this);
    FPersonalCloudManager->OnStateChanged = [this] { UpdateActionStates(); };
    FPersonalCloudManager->OnProjectReloaded = [this] { LoadCurrentPage(); };
}

void TFrm_Main::AddCloudCommands(std::map<QString, std::function<void()>>& ACommands)
{
    ACommands["Act_CloudProjectSync"] = [this] { SyncPersonalProject(); };
}

void TFrm_Main::UpdateCloudActionStates()
{
    // Team projects sync through the team commands; a personal sync runs one at a time.
    if (QAction* sync = Action(QStringLiteral("Act_CloudProjectSync")))
        sync->setEnabled(FPageWorker && IsPersonalProject(FProjectManager.get()) && FPersonalCloudManager
                         && !FPersonalCloudManager->IsRuning());
}

void TFrm_Main::SyncPersonalProject()
{
    if (!FPersonalCloudManager || !FPageWorker || !IsPersonalProject(FProjectManager.get()))
        return;
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    FPersonalCloudManager->SetProjectManager(FProjectManager.get());
    FPersonalCloudManager->SetPageWorker(FPageWorker);
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stCustom, [this] { UpdateActionStates(); });
}

void TFrm_Main::CheckPersonalCloudAfterOpen()
{
    if (!FPersonalCloudManager || !FPageWorker || !IsPersonalProject(FProjectManager.get()))
        return;
    FPersonalCloudManager->SetProjectManager(FProjectManager.get());
    FPersonalCloudManager->SetPageWorker(FPageWorker);
    // Without an account there is no cloud to ask.
    if (GetHttpToken().isEmpty())
        return;
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stOpen, [this] { UpdateActionStates(); });
}
