#pragma once
// The libraries' window commands: add the selection to a user library, and walk the
// libraries of the left panel.
class TCommandCatalogue;
class TWireUserLibAsset;

class ILibraryCommandHost {
public:
    virtual ~ILibraryCommandHost() = default;
    virtual void SwitchToNextLibrary() = 0;
    // After a component was added to the library: the panel shows it, open on that library.
    virtual void ShowAddedUserLib(TWireUserLibAsset* ALib) = 0;
};

void RegisterLibraryCommands(TCommandCatalogue& ACatalogue, ILibraryCommandHost& AHost);
