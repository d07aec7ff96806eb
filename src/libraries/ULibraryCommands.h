#pragma once
// The libraries' window commands: add the selection to a user library, and walk the
// libraries of the left panel.
class TCommandCatalogue;

void RegisterLibraryCommands(TCommandCatalogue& ACatalogue);
