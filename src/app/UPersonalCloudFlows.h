#pragma once
// The personal cloud in the main window: the sync command, the check after a personal
// project opens, publishing, revisions and the cloud project list; the sync-state badge;
// and which commands, personal or team, the sync and publish entries run for the open
// project.
#include <QObject>
#include <QString>
#include <optional>

#include "cloud/UCloudCommands.h"
#include "PCommon/Pages/UWirePages.h"

class QMenu;
class TFrm_Main;
class TSyncButton;

class TPersonalCloudFlows final : public QObject, public ICloudCommandHost {
    Q_OBJECT
public:
    explicit TPersonalCloudFlows(TFrm_Main& AWindow);

    // Makes the sync manager and the sync button's badge (the tool bar stands by then).
    void Create();
    // The logo menu's cloud sub-menu and the sync button's menu (publish, revisions).
    void AddCloudMenus(QMenu* ALogoMenu);
    // The existence and pull check of a personal project just opened (signed in only).
    void CheckAfterOpen();
    // The sync-state badge on the sync button follows the sync manager, or for a team
    // project what its sync last found out (nothing before that).
    void UpdateSyncBadge();
    void SetTeamSyncState(TEnterpriseProjectSyncState AState);
    // A project just made or opened: its team sync has found out nothing yet.
    void ForgetTeamSyncState() { FTeamSyncState.reset(); }
    // The sync, publish, revision and help entries of the menus, the sync and share
    // buttons and Ctrl+F5 run the personal cloud's commands or, for a team project, the
    // team's.
    void UpdateSyncActions();

    // ICloudCommandHost
    TCloudProjectSyncManager* PersonalCloudManager() const override { return FManager; }
    // Syncs the open personal project with its cloud copy, as the sync command does.
    void SyncPersonalProject() override;
    void PublishPersonalProject() override;
    void ShowPersonalRevisions() override;
    void ShowCloudProjectList() override;
    void OpenOrReloadProject(const QString& AFileName) override;

private:
    // After a sync check: the sync command's state follows the sync manager's.
    void EvaluateSyncCommand();

    TFrm_Main& FWindow;
    TCloudProjectSyncManager* FManager = nullptr;
    TSyncButton* FSyncStateBtn = nullptr;
    std::optional<TEnterpriseProjectSyncState> FTeamSyncState;
};
