#pragma once
// The preview's window commands: run the prototype, and full screen.
class TCommandCatalogue;

void RegisterPreviewCommands(TCommandCatalogue& ACatalogue);
