// The personal cloud commands around publishing: publish and share the open project, its
// revision history, the list of the user's cloud projects, and the publish button of the
// phone-app hint (which publishes a team project through the team's command).
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "app/FormMainHelper.h"
#include "cloud/personal/FormCloudProjectInfoDlg.h"
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/personal/UCloudStateManager.h"
#include "cloud/personal/UPersonalCloudManager.h"
#include "cloud/personal/UPublishManager.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QPointer>

void TFrm_Main::ShowCloudProjectList()
{
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    QPointer<TFrm_Main> self(this);
    ShowCloudProjects([self](const QString& AFile) {
        if (self)
            self->OpenOrReloadProject(AFile);
    });
}

void TFrm_Main::PublishPersonalProject()
{
    // A team project is published by the team's command.
    if (!FProjectManager || !FProjectManager->GetDocument() || !FPersonalCloudManager
        || FProjectManager->GetDocument()->IsTeamProjectType())
        return;
    if (GetHttpToken().isEmpty()) {
        TAlert::Ok(MessageTexts[msgCloudUploadNotSignedIn]);
        return;
    }
    if (FFunctionModules)
        FFunctionModules->StopMobilePreview();
    FPersonalCloudManager->SetProjectManager(FProjectManager.get());
    FPersonalCloudManager->SetPageWorker(FPageWorker);
    QPointer<TFrm_Main> self(this);
    // The check runs the continuation only when the cloud copy is up to date.
    FPersonalCloudManager->CheckSyncInfo(TSyncTrigger::stPublish, [self] {
        if (!self || !self->FProjectManager || !self->FProjectManager->GetDocument() || !self->FPersonalCloudManager
            || !self->FPageWorker)
            return;
        TCloudProjectInfo info = self->FPersonalCloudManager->ProjectInfo();
        info.Name = self->FProjectManager->GetName();
        info.platform = self->FPageWorker->ProjectParams().WirePlatform;
        const TShellOS shell = self->FProjectManager->GetDocument()->PreviewParam()->ShellOS();
        TPublishManager::PublishOpenProject(
            self, info, self->FProjectManager.get(), shell, [](const TCloudProjectInfo&) {},
            [](const QString& AMessage) { TAlert::Ok(AMessage); });
    });
}

void TFrm_Main::ShowPersonalRevisions()
{
    if (!FProjectManager || !FProjectManager->GetDocument())
        return;
    if (FProjectManager->CanSaveAs()) {
        TAlert::Ok(MessageTexts[msgCloudSyncIsNewProjectAlert]);
        return;
    }
    const QString name = FProjectManager->GetName();
    CloudProjectManager()->ShowCloudProjectInfo(IsDemoProject(FProjectManager.get()),
                                                GetProjectCloudID(FProjectManager->GetID(), name), name);
}
