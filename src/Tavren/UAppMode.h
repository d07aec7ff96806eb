#pragma once
// How this process runs: as the editor, or as the player of an exported demo package
// (an executable that carries a package at its end). Start-up decides it once; the
// services that make no sense in a player (notices, account, cloud sync) ask here.

// True while the program runs as the player of an exported demo package.
bool IsPreviewAppMode();
void SetPreviewAppMode(bool AValue);
