#pragma once
// How this process runs: as the editor, or as the player of an exported demo package
// (an executable that carries a package at its end). Start-up decides it once; the
// services that make no sense in a player (notices, account, cloud sync) ask here.

#include <QString>

// Where a demo package was unpacked: its folder, the project file and the icons base
// folder (whose "icons" folder holds the library). All empty when there is none.
struct TAppRestoreParams {
    QString PreviewDir;
    QString ProjectPath;
    QString IconLibPath;
};

// True while the program runs as the player of an exported demo package.
bool IsPreviewAppMode();
void SetPreviewAppMode(bool AValue);
// The unpacked package of a player run (set at start-up together with the mode).
TAppRestoreParams PreviewAppRestoreParams();
void SetPreviewAppRestoreParams(const TAppRestoreParams& AParams);
