#pragma once
// The views over the whole project that cover the canvas: the page flow chart and the
// mind map. Their commands wait while either is open.
class TCommandCatalogue;

class IProjectViewCommandHost {
public:
    virtual ~IProjectViewCommandHost() = default;
    virtual void ShowFlowChart() = 0;
    virtual void ShowMindMap() = 0;
};

void RegisterProjectViewCommands(TCommandCatalogue& ACatalogue, IProjectViewCommandHost& AHost);
