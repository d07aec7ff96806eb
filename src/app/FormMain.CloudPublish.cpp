// The personal cloud commands around publishing: publish and share the open project, its
// revision history, the list of the user's cloud projects, and the publish button of the
// phone-app hint.
#include "app/FormMain.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PWirefold/Export/UFunctionModules.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "app/FormMainHelper.h"
#include "cloud/FormCloudProjectInfoDlg.h"
#include "cloud/FormCloudProjects.h"
#include "cloud/UCloudStateManager.h"
#include "cloud/UPersonalCloudManager.h"
#include "cloud/UPublishManager.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QPointer>

void TFrm_Main::AddCloudPublishCommands(std::map<QString, std::function<void()>>& ACommands)
{
    ACommands["Act_CloudProjectManage"] = [this] { ShowCloudProjectList(); };
    ACommands["Act_CloudProjectShare"] = [this] { PublishPersonalProject(); };
    ACommands["Act_CloudProjectVersion"] = [this] { ShowPersonalRevisions(); };
    // A revision downloaded from the history opens like any project file.
    CloudProjectManager()->FOpenDownloadProject = [this](const QString& AFile) { OpenOrReloadProject(AFile); };
    // The phone-app hint's publish button publishes the open project, as the command does.
    if (FFunctionModules)
        FFunctionModules->OnPublishProject = [this](TProjectManager*) { PublishPersonalProject(); };
}

void TFrm_Main::UpdateCloudPublishActionStates()
{
    const bool project = FPageWorker && FProjectManager;
    for (const char* name : {"Act_CloudProjectShare", "Act_CloudProjectVersion"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(project);
}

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
    if (!FProjectManager || !FProjectManager->GetDocument() || !FPersonalCloudManager)
        return;
    if (FProjectManager->GetDocument()->IsTeamProjectType()) {
        TAlert::Ok(MessageTexts[msgCommandComesLater]);
        return;
    }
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
