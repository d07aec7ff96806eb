#pragma once
// The export hub's window commands: export, print, and the preview on a phone. Each runs
// through the hub, which reports its own failures.
class TCommandCatalogue;

void RegisterExportCommands(TCommandCatalogue& ACatalogue);
