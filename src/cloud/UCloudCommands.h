#pragma once
// The personal cloud's and the team's window commands: sync, publish, revisions, the
// cloud and team project lists, the team's members and contributors, and turning the open
// personal project into a team project.
#include <QString>
#include <memory>

#include "PCommon/Pages/UWirePagesTypes.h"

class TCommandCatalogue;
class TCloudProjectSyncManager;
class TProjectInfo;
class TProjectManager;

// What the personal cloud's commands ask of the window.
class ICloudCommandHost {
public:
    virtual ~ICloudCommandHost() = default;
    // The personal cloud's sync of the open project; none before the window made it.
    virtual TCloudProjectSyncManager* PersonalCloudManager() const = 0;
    virtual void SyncPersonalProject() = 0;
    virtual void PublishPersonalProject() = 0;
    virtual void ShowPersonalRevisions() = 0;
    virtual void ShowCloudProjectList() = 0;
    // Opens a downloaded project file, or reloads it when it is the open one.
    virtual void OpenOrReloadProject(const QString& AFileName) = 0;
};

// What the team's commands ask of the window.
class ITeamCommandHost {
public:
    virtual ~ITeamCommandHost() = default;
    // Publishes the open team project, syncing it first when the team has not seen all of it.
    virtual void PublishTeamProject() = 0;
    virtual void ConvertToTeamProject() = 0;
    virtual void CreateNewProject(TWireProjectType AProjectType) = 0;
    // Opens a downloaded project file, or reloads it when it is the open one.
    virtual void OpenOrReloadProject(const QString& AFileName) = 0;
    // The team's name or members changed: the start page shows them afresh.
    virtual void TeamInfoChanged() = 0;
};

void RegisterCloudCommands(TCommandCatalogue& ACatalogue, ICloudCommandHost& AHost);
void RegisterTeamCommands(TCommandCatalogue& ACatalogue, ITeamCommandHost& AHost);

// A project of the user's own (not a team project) is open.
bool IsPersonalProject(const TProjectManager* AManager);
// The open team project's place on the service; empty before its first upload.
QString TeamSyncIDOf(const TProjectManager* AManager);
// The open team project as the team dialogs take it.
std::unique_ptr<TProjectInfo> OpenTeamProjectInfo(const TProjectManager* AManager);
