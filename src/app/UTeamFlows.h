#pragma once
// Team projects in the main window: a new team project, the team project list, the open
// team project's revisions, contributors and publishing, the conversion of the open
// personal project into a team project, which team project the team manager knows as
// open, and the open project's sync state after opening.
#include <QObject>
#include <QString>

#include "cloud/UCloudCommands.h"

class QMenu;
class TFrm_Main;

class TTeamFlows final : public QObject, public ITeamCommandHost {
    Q_OBJECT
public:
    explicit TTeamFlows(TFrm_Main& AWindow);

    // The logo menu's team sub-menu (new, list) and its conversion entry.
    void AddTeamMenus(QMenu* ALogoMenu);
    // Tells the team manager which team project is open (none when a personal one is).
    void FollowOpenTeamProject();
    // The window follows the open team project's sync (its ends and its state).
    void WatchTeamSync();
    // A team project just opened: its state on the service is worked out for the badge.
    void CheckAfterOpen();

    // ITeamCommandHost
    void PublishTeamProject() override;
    void ConvertToTeamProject() override;
    void CreateNewProject(TWireProjectType AProjectType) override;
    void OpenOrReloadProject(const QString& AFileName) override;
    void TeamInfoChanged() override;

private:
    TFrm_Main& FWindow;
};
