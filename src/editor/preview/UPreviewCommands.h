#pragma once
// The preview's window commands: run the prototype, and full screen.
class TCommandCatalogue;

class IPreviewCommandHost {
public:
    virtual ~IPreviewCommandHost() = default;
    // The preview may start: none runs, and the last one has wound down.
    virtual bool PreviewStartable() const = 0;
    virtual void RunPreviewCommand() = 0;
    virtual void ToggleFullScreen() = 0;
};

void RegisterPreviewCommands(TCommandCatalogue& ACatalogue, IPreviewCommandHost& AHost);
