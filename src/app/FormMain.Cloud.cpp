// The personal cloud in the main window: the sync command, the check after a personal
// project opens, and the command's state.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "cloud/UPersonalCloudManager.h"
#include "editor/canvas/UCommandCatalogue.h"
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
    FPersonalCloudManager->OnStateChanged = [this] {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
    };
    FPersonalCloudManager->OnProjectReloaded = [this] { LoadCurrentPage(); };
}

void TFrm_Main::AddCloudCommands(TCommandCatalogue& ACatalogue)
{
    TWindowCommand sync;
    sync.Name = QStringLiteral("Act_CloudProjectSync");
    sync.Run = [this](const TCommandContext&) { SyncPersonalProject(); };
    // Team projects sync through the team commands; a personal sync runs one at a time.
    sync.State = [this](const TCommandContext& C) {
        return TCommandState::On(C.Worker && IsPersonalProject(C.Project) && FPersonalCloudManager
                                 && !FPersonalCloudManager->IsRuning());
    };
    sync.Follows = TCommandSignal::Project | TCommandSignal::Page;
    ACatalogue.Add(std::move(sync));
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
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stCustom, [this] {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
    });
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
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stOpen, [this] {
        if (FCommands)
            FCommands->Evaluate(QStringLiteral("Act_CloudProjectSync"));
    });
}
