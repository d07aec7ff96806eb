#pragma once
// The views over the whole project that cover the canvas: the page flow chart and the
// mind map. Their commands wait while either is open.
class TCommandCatalogue;

void RegisterProjectViewCommands(TCommandCatalogue& ACatalogue);
