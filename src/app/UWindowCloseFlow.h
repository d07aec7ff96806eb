#pragma once
// Closing the window's project for something that follows: the close command, an open, a
// new project, the exit, a sign-out. A saved project with changes its cloud copy or its
// team has not seen syncs first; what the close was for is carried out once that sync
// has ended.
#include <QObject>
#include <QString>

#include "PCommon/Pages/UWirePagesTypes.h"
#include "Tavren/UWireTypes.h"

class TFrm_Main;

class TWindowCloseFlow final : public QObject {
    Q_OBJECT
public:
    explicit TWindowCloseFlow(TFrm_Main& AWindow);

    // What the next close of the project is for.
    void SetTrigger(TProjectCloseTrigger ATrigger, const QString& AFileName = QString());
    // The next close is for a new project made from these parameters.
    void SetNewProjectTrigger(const TWireProjectParams& AParams, TWireProjectType AProjectType);
    // A saved project whose cloud copy or team has not seen its changes: true when the
    // close went to that sync, which closes the project afterwards.
    bool HandCloseToSync();
    // Whether the window may close now (the project closed, with its prompt and sync).
    bool QueryClose();
    // Whether the user may sign out now: only alone, and with the project closed.
    void BeforeLogout(bool& ACanLogout);

private:
    // A saved personal project with changes its cloud copy has not seen syncs before it
    // closes: true when the close went to that sync, which closes the project afterwards.
    bool HandCloseToCloudSync();
    // A saved team project with changes the team has not seen, or never uploaded, asks
    // to be synced before it closes: true when the close went to that sync, which
    // carries out the close once it has ended.
    bool HandCloseToTeamSync();
    void DoSyncPersonalProjectWhenClose();
    void FinishCloseAfterSync();

    struct TCloseAfterSync {
        TProjectCloseTrigger Trigger = TProjectCloseTrigger::_ctCustom;
        QString FileName;
        TWireProjectParams Params;
        TWireProjectType ProjectType = TWireProjectType::ptPersonalProject;
    };
    TFrm_Main& FWindow;
    TCloseAfterSync FCloseAfterSync;
};
