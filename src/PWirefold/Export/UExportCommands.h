#pragma once
// The export hub's window commands: export, print, and the preview on a phone. Each runs
// through the hub, which reports its own failures.
class TCommandCatalogue;
class TFunctionModules;

class IExportCommandHost {
public:
    virtual ~IExportCommandHost() = default;
    virtual TFunctionModules* CommandFunctionModules() const = 0;
};

void RegisterExportCommands(TCommandCatalogue& ACatalogue, IExportCommandHost& AHost);
