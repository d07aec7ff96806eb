/*
 * Registers the two commands that open the project-wide views; both share one state rule and call
 * back into the host.
 */
#include "flowchart/UFlowChartCommands.h"

#include "editor/canvas/UCommandCatalogue.h"

void RegisterProjectViewCommands(TCommandCatalogue& ACatalogue, IProjectViewCommandHost& AHost)
{
    // The stored lambdas keep this pointer, so the host must outlive the commands in the
    // catalogue.
    IProjectViewCommandHost* host = &AHost;
    const auto rule = [](const TCommandContext& C) {
        return TCommandState::On(C.HasDocument && !C.Host->CoveringViewShown());
    };
    TWindowCommand chart;
    chart.Name = QStringLiteral("Act_ShowFlowChart");
    chart.Run = [host](const TCommandContext&) { host->ShowFlowChart(); };
    chart.State = rule;
    ACatalogue.Add(std::move(chart));
    TWindowCommand map;
    map.Name = QStringLiteral("Act_MindMap");
    map.Run = [host](const TCommandContext&) { host->ShowMindMap(); };
    map.State = rule;
    ACatalogue.Add(std::move(map));
}
