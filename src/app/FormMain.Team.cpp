// Team projects in the main window: a new team project, the team project list, the open
// team project's revisions, contributors and publishing, the conversion of the open
// personal project into a team project, which team project the team manager knows as
// open, the open project's sync state after opening and its sync before closing.
#include "app/FormMain.h"
#include "editor/canvas/UPageController.h"
#include "app/FrameStartup.h"
#include "PCommon/PageTree/FrameProjectPanel.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UAppMode.h"
#include "cloud/teamsync/Form.TeamProjectRevision.h"
#include "cloud/UCloudCommands.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UProjectEnterprise.Publish.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

void TFrm_Main::PublishTeamProject()
{
    if (FPageWorker)
        FPageWorker->EndEditAllGroup();
    if (!FProjectManager || !FProjectManager->GetDocument() || !FProjectManager->GetIsTeamProject())
        return;
    TTeamProjectSync* team = TTeamProjectSync::Of(FProjectManager.get());
    if (team->IsSyncing())
        return;
    QPointer<TProjectManager> project(FProjectManager.get());
    QPointer<TFrm_Main> window(this);
    const auto publish = [project, window] {
        if (project && window)
            teamproject::EnterprisePublish(project, window);
    };
    if (team->SyncState() == TEnterpriseProjectSyncState::psNeedSync || TeamSyncIDOf(FProjectManager.get()).isEmpty())
        team->EnterpriseSync(this, publish);
    else
        publish();
}

void TFrm_Main::AddTeamMenus(QMenu* ALogoMenu)
{
    auto* team = new QMenu(MessageTexts[msgProjectTypeTeam], ALogoMenu);
    team->setObjectName(QStringLiteral("Mu_TeamProject"));
    team->menuAction()->setObjectName(QStringLiteral("MenuItem_TeamProject"));
    for (const char* name : {"Act_EnterpriseNew", "Act_EnterpriseProjects", "Act_EnterpriseMember"})
        if (QAction* action = Action(QString::fromLatin1(name)))
            team->addAction(action);
    const QList<QAction*> items = ALogoMenu->actions();
    const auto after = [&items](const char* AName) -> QAction* {
        for (int i = 0; i + 1 < items.size(); ++i)
            if (items[i]->objectName() == QLatin1String(AName))
                return items[i + 1];
        return nullptr;
    };
    // The team projects follow the personal ones; the conversion comes before the backups.
    ALogoMenu->insertMenu(after("Act_ProjectOpen"), team);
    if (QAction* convert = Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"))) {
        QAction* history = Action(QStringLiteral("Act_ProjectHistory"));
        ALogoMenu->insertAction(items.contains(history) ? history : nullptr, convert);
    }
}

void TFrm_Main::FollowOpenTeamProject()
{
    if (IsPreviewAppMode())
        return;
    TTeamManager& team = TTeamManager::Instance();
    const TWireDocument* document = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (!document || !document->IsTeamProjectType()) {
        team.SetOpenProjectID(QString());
        team.SetOpenProjectFileName(QString());
        return;
    }
    team.SetOpenProjectID(TeamSyncIDOf(FProjectManager.get()));
    team.SetOpenProjectFileName(FProjectManager->FileName());
    WatchTeamSync();
    // The contributors the document lists follow the service quietly.
    if (!team.OpenProjectID().isEmpty() && !GetHttpToken().isEmpty()) {
        const auto info = OpenTeamProjectInfo(FProjectManager.get());
        team.EnterpriseContributors(this, *info, false, FProjectManager.get());
    }
}

void TFrm_Main::WatchTeamSync()
{
    // The open project's sync: a first upload names it to the team manager, every end
    // shows the merged pages and sets the commands' states again, and the badge shows
    // what the sync found out.
    TTeamProjectSync* sync = TTeamProjectSync::Of(FProjectManager.get());
    if (!sync || sync->property("followedByWindow").toBool())
        return;
    sync->setProperty("followedByWindow", true);
    sync->SetDialogParent(this);
    // A member taken out of the team keeps the unsynced work as a personal project.
    sync->SetKeepAsPersonalProc([self = QPointer<TFrm_Main>(this)] {
        if (self)
            self->SaveTeamProjectAsPersonal();
    });
    connect(sync, &TTeamProjectSync::ProjectUploaded, this,
            [](const QString& ASyncID) { TTeamManager::Instance().SetOpenProjectID(ASyncID); });
    connect(sync, &TTeamProjectSync::SyncStateChanged, this, &TFrm_Main::SetTeamSyncState);
    connect(sync, &TTeamProjectSync::SyncFinished, this, [this](bool ASucceeded, const QString&) {
        if (ASucceeded && FPageWorker)
            FPageController->OpenTreeOpenPage();
        if (FCommands)
            for (const char* name : {"Act_EnterpriseSync", "Act_EnterpriseShare", "Act_EnterpriseRevision",
                                     "Act_EnterpriseContributors"})
                FCommands->Evaluate(QString::fromLatin1(name));
    });
}

void TFrm_Main::CheckTeamProjectAfterOpen()
{
    if (IsPreviewAppMode() || !FProjectManager || !FProjectManager->GetIsTeamProject())
        return;
    WatchTeamSync();
    // Once the window shows the project: whether the team has changes it has not, or it
    // changes the team has not seen.
    QPointer<TProjectManager> manager(FProjectManager.get());
    QTimer::singleShot(100, manager, [manager] {
        if (manager)
            TTeamProjectSync::Of(manager)->EnterpriseCheckProjectSyncState();
    });
}

bool TFrm_Main::HandCloseToTeamSync()
{
    TWireDocument* document = FProjectManager ? FProjectManager->GetDocument() : nullptr;
    if (IsPreviewAppMode() || !document || !FProjectManager->GetIsTeamProject() || !document->EnterpriseParams()
        || GetHttpToken().isEmpty() || !GetAppOption()->IsPromptSyncWithClose)
        return false;
    const TWireEnterpriseParam* params = document->EnterpriseParams();
    const bool uploaded = !params->FSyncID.isEmpty();
    TTeamProjectSync* sync = TTeamProjectSync::Of(FProjectManager.get());
    if ((uploaded && !params->FIsModified) || sync->IsSyncing())
        return false;
    TAppOption* options = GetAppOption();
    bool again = options->IsPromptSyncWithClose;
    const int answer = TAlert::PromptAgain(TDialogButtonTypes(BtYes) | BtNo,
                                           MessageTexts[uploaded ? msgEnterpriseProjectCloseSyncQuery
                                                                 : msgEnterpriseProjectClosePushQuery],
                                           again);
    options->IsPromptSyncWithClose = again;
    if (answer != mrYes && answer != mrOk)
        return false;
    // The close goes on once the sync has ended (and what it was for with it: an open, a
    // new project, the exit). A sync that failed leaves the project open, and the next
    // sync closes nothing.
    QPointer<TFrm_Main> self(this);
    QPointer<TTeamProjectSync> watched(sync);
    sync->SetCloseProc([self, watched] {
        // Later: the sync is still inside this call, and the close frees it.
        if (self)
            QTimer::singleShot(0, self.data(), [self, watched] {
                if (watched)
                    watched->SetCloseProc({});
                if (self)
                    self->FinishCloseAfterSync();
            });
    });
    connect(sync, &TTeamProjectSync::SyncFinished, this, [watched](bool ASucceeded, const QString&) {
        if (!ASucceeded && watched)
            QTimer::singleShot(0, watched.data(), [watched] {
                if (watched)
                    watched->SetCloseProc({});
            });
    }, Qt::SingleShotConnection);
    WatchTeamSync();
    sync->EnterpriseSync(this);
    return true;
}

void TFrm_Main::ConvertToTeamProject()
{
    if (!FProjectManager || !FProjectManager->GetDocument() || FProjectManager->GetIsTeamProject())
        return;
    if (FPageWorker)
        FPageWorker->SavePageComsData(true);
    const QString teamFile = teamproject::EnterpriseUpdateToTeamFile(FProjectManager.get(), true);
    if (teamFile.isEmpty()) {
        // A failed conversion reloaded the personal file: its pages are drawn again.
        FPageController->OpenTreeOpenPage();
        UpdateCaption();
        return;
    }
    // The team file is the open project's file now, reloaded as a team project.
    SetCurrentProjectType(TWireProjectType::ptTeamProject);
    HistoryProjectManager()->SetCurrentProjectFileName(teamFile);
    FPageController->OpenTreeOpenPage();
    UpdateCaption();
    if (Frame_ProjectPanel)
        Frame_ProjectPanel->AfterCreateProjectAction();
    FollowOpenTeamProject();
    CheckTeamProjectAfterOpen();
    if (FCommands)
        FCommands->Evaluate(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
    emit ProjectStateChanged();
}

void TFrm_Main::TeamInfoChanged()
{
    if (FStartPage)
        FStartPage->DoUserLogin();
}
