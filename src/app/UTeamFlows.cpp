/*
 * Carries out the window's team-project commands and keeps the team manager, the sync object and
 * the window in step with the open project. Opening or converting a project leads to
 * FollowOpenTeamProject, which gives the team manager the project's ID and file name, and to
 * CheckAfterOpen, which asks for the sync state a little later. Both go through WatchTeamSync,
 * which ties the sync's signals to the window once. State lives in the window's members and the
 * team manager, so the methods test what may be absent before using it.
 */
#include "app/UTeamFlows.h"

#include "app/FormMain.h"
#include "app/FrameStartup.h"
#include "app/UPersonalCloudFlows.h"
#include "app/UProjectFlows.h"
#include "editor/canvas/UPageController.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/FrameProjectPanel.h"
#include "PCommon/Pages/UHistoryProjectManager.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireDocument.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/UAppMode.h"
#include "cloud/teamsync/UEnterprise.TeamManager.h"
#include "cloud/teamsync/UProjectEnterprise.Publish.h"
#include "cloud/teamsync/UProjectEnterprise.Sync.h"
#include "editor/canvas/UCommandCatalogue.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

TTeamFlows::TTeamFlows(TFrm_Main& AWindow) : FWindow(AWindow)
{
    // The service freed the removed member's locks: the page tree stops showing them held.
    connect(&TTeamManager::Instance(), &TTeamManager::MemberRemoved, this, [this] {
        // The manager is looked up when the signal arrives, not when it is connected, because the
        // open project may have changed or closed since. A project with an empty sync ID is
        // skipped.
        TProjectManager* manager = FWindow.FProjectManager.get();
        if (manager && manager->GetIsTeamProject() && !TeamSyncIDOf(manager).isEmpty())
            TProjectHelper::EnterpriseGetPagesLockInfo(manager);
    });
}

void TTeamFlows::PublishTeamProject()
{
    // Open edits on the canvas are ended before the project's state is read, and so before any
    // sync or publish starts.
    if (FWindow.FPageWorker)
        FWindow.FPageWorker->EndEditAllGroup();
    TProjectManager* manager = FWindow.FProjectManager.get();
    if (!manager || !manager->GetDocument() || !manager->GetIsTeamProject())
        return;
    TTeamProjectSync* team = TTeamProjectSync::Of(manager);
    if (team->IsSyncing())
        return;
    // The sync may finish long after this method has returned. Both pointers become null when
    // their object is destroyed, so a late callback does nothing instead of using a closed project
    // or window.
    QPointer<TProjectManager> project(manager);
    QPointer<TFrm_Main> window(&FWindow);
    const auto publish = [project, window] {
        if (project && window)
            teamproject::EnterprisePublish(project, window);
    };
    // A project with changes to sync, or with no sync ID yet, is synced first and publishing is
    // passed along as the follow-up. Otherwise it is published at once.
    if (team->SyncState() == TEnterpriseProjectSyncState::psNeedSync || TeamSyncIDOf(manager).isEmpty())
        team->EnterpriseSync(&FWindow, publish);
    else
        publish();
}

void TTeamFlows::AddTeamMenus(QMenu* ALogoMenu)
{
    auto* team = new QMenu(MessageTexts[msgProjectTypeTeam], ALogoMenu);
    team->setObjectName(QStringLiteral("Mu_TeamProject"));
    team->menuAction()->setObjectName(QStringLiteral("MenuItem_TeamProject"));
    for (const char* name : {"Act_EnterpriseNew", "Act_EnterpriseProjects", "Act_EnterpriseMember"})
        if (QAction* action = FWindow.Action(QString::fromLatin1(name)))
            team->addAction(action);
    // This list is a snapshot taken before anything is inserted. With New, Open, Save in the menu,
    // asking for what follows Open gives Save, and inserting before Save puts the team menu right
    // after Open. If the name is missing or is the last item the answer is null, and Qt then
    // appends at the end.
    const QList<QAction*> items = ALogoMenu->actions();
    const auto after = [&items](const char* AName) -> QAction* {
        for (int i = 0; i + 1 < items.size(); ++i)
            if (items[i]->objectName() == QLatin1String(AName))
                return items[i + 1];
        return nullptr;
    };
    // The team projects follow the personal ones; the conversion comes before the backups.
    ALogoMenu->insertMenu(after("Act_ProjectOpen"), team);
    if (QAction* convert = FWindow.Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile"))) {
        QAction* history = FWindow.Action(QStringLiteral("Act_ProjectHistory"));
        // Qt inserts before the given action, so the backups command must really be in this menu;
        // if it is not, null appends the conversion at the end.
        ALogoMenu->insertAction(items.contains(history) ? history : nullptr, convert);
    }
}

void TTeamFlows::FollowOpenTeamProject()
{
    if (IsPreviewAppMode())
        return;
    TTeamManager& team = TTeamManager::Instance();
    TProjectManager* manager = FWindow.FProjectManager.get();
    const TWireDocument* document = manager ? manager->GetDocument() : nullptr;
    if (!document || !document->IsTeamProjectType()) {
        // With no project or a personal one open, both values are emptied so the team manager does
        // not keep pointing at the team project that was open before.
        team.SetOpenProjectID(QString());
        team.SetOpenProjectFileName(QString());
        return;
    }
    team.SetOpenProjectID(TeamSyncIDOf(manager));
    team.SetOpenProjectFileName(manager->FileName());
    WatchTeamSync();
    // The contributors the document lists follow the service quietly.
    if (!team.OpenProjectID().isEmpty() && !GetHttpToken().isEmpty()) {
        // Reached only with a sync ID and a login token, so a project not yet uploaded or a
        // signed-out user causes no request.
        const auto info = OpenTeamProjectInfo(manager);
        team.EnterpriseContributors(&FWindow, *info, false, manager);
    }
}

void TTeamFlows::WatchTeamSync()
{
    // The open project's sync: a first upload names it to the team manager, every end
    // shows the merged pages and sets the commands' states again, and the badge shows
    // what the sync found out.
    TTeamProjectSync* sync = TTeamProjectSync::Of(FWindow.FProjectManager.get());
    // The mark is kept on the sync object itself, so a repeated call for the same project stops
    // here. ConvertToTeamProject, for example, gets here twice, through FollowOpenTeamProject and
    // CheckAfterOpen; without the mark each signal would be handled twice.
    if (!sync || sync->property("followedByWindow").toBool())
        return;
    sync->setProperty("followedByWindow", true);
    sync->SetDialogParent(&FWindow);
    // A member taken out of the team keeps the unsynced work as a personal project.
    sync->SetKeepAsPersonalProc([window = QPointer<TFrm_Main>(&FWindow)] {
        if (window)
            window->SaveTeamProjectAsPersonalFile(true);
    });
    connect(sync, &TTeamProjectSync::ProjectUploaded, this,
            [](const QString& ASyncID) { TTeamManager::Instance().SetOpenProjectID(ASyncID); });
    connect(sync, &TTeamProjectSync::SyncStateChanged, FWindow.FPersonalCloud.get(),
            &TPersonalCloudFlows::SetTeamSyncState);
    // The page is reopened only after a successful sync, but the commands are evaluated after a
    // failed one too, since their states may depend on the sync having ended.
    connect(sync, &TTeamProjectSync::SyncFinished, this, [this](bool ASucceeded, const QString&) {
        if (ASucceeded && FWindow.FPageWorker)
            FWindow.FPageController->OpenTreeOpenPage();
        if (FWindow.FCommands)
            for (const char* name : {"Act_EnterpriseSync", "Act_EnterpriseShare", "Act_EnterpriseRevision",
                                     "Act_EnterpriseContributors"})
                FWindow.FCommands->Evaluate(QString::fromLatin1(name));
    });
}

void TTeamFlows::CheckAfterOpen()
{
    if (IsPreviewAppMode() || !FWindow.FProjectManager || !FWindow.FProjectManager->GetIsTeamProject())
        return;
    WatchTeamSync();
    // Once the window shows the project: whether the team has changes it has not, or it
    // changes the team has not seen.
    QPointer<TProjectManager> manager(FWindow.FProjectManager.get());
    // The manager is also the timer's context object: if the project is closed within the 100 ms,
    // the call is dropped.
    QTimer::singleShot(100, manager, [manager] {
        if (manager)
            TTeamProjectSync::Of(manager)->EnterpriseCheckProjectSyncState();
    });
}

void TTeamFlows::ConvertToTeamProject()
{
    TProjectManager* manager = FWindow.FProjectManager.get();
    if (!manager || !manager->GetDocument() || manager->GetIsTeamProject())
        return;
    // The open page's components are saved before the conversion, which works on the project
    // manager and not on the canvas.
    if (FWindow.FPageWorker)
        FWindow.FPageWorker->SavePageComsData(true);
    const QString teamFile = teamproject::EnterpriseUpdateToTeamFile(manager, true);
    if (teamFile.isEmpty()) {
        // A failed conversion reloaded the personal file: its pages are drawn again.
        FWindow.FPageController->OpenTreeOpenPage();
        FWindow.FProjects->UpdateCaption();
        return;
    }
    // The team file is the open project's file now, reloaded as a team project.
    SetCurrentProjectType(TWireProjectType::ptTeamProject);
    // The type and the recorded file name are switched before the page is reopened and the caption
    // redrawn, so both already run with the team project as the current one.
    HistoryProjectManager()->SetCurrentProjectFileName(teamFile);
    FWindow.FPageController->OpenTreeOpenPage();
    FWindow.FProjects->UpdateCaption();
    if (FWindow.Frame_ProjectPanel)
        FWindow.Frame_ProjectPanel->AfterCreateProjectAction();
    // The team manager must know the new ID and file name before the delayed check of the sync
    // state is started.
    FollowOpenTeamProject();
    CheckAfterOpen();
    if (FWindow.FCommands)
        FWindow.FCommands->Evaluate(QStringLiteral("Act_EnterpriseUpdateToTeamFile"));
    // Emitted last, so listeners find the caption, panel, team manager and command state already
    // updated.
    emit FWindow.ProjectStateChanged();
}

void TTeamFlows::CreateNewProject(TWireProjectType AProjectType)
{
    FWindow.FProjects->CreateNewProject(AProjectType);
}

void TTeamFlows::OpenOrReloadProject(const QString& AFileName)
{
    FWindow.FProjects->OpenOrReloadProject(AFileName);
}

void TTeamFlows::TeamInfoChanged()
{
    // Team changes are shown by running the start page's login handling again; while there is no
    // start page, nothing needs refreshing.
    if (FWindow.FStartPage)
        FWindow.FStartPage->DoUserLogin();
}
