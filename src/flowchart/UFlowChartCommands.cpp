#include "flowchart/UFlowChartCommands.h"

#include "editor/canvas/UCommandCatalogue.h"

void RegisterProjectViewCommands(TCommandCatalogue& ACatalogue)
{
    const auto rule = [](const TCommandContext& C) {
        return TCommandState::On(C.HasDocument && !C.Host->CoveringViewShown());
    };
    TWindowCommand chart;
    chart.Name = QStringLiteral("Act_ShowFlowChart");
    chart.Run = [](const TCommandContext& C) { C.Host->ShowFlowChart(); };
    chart.State = rule;
    ACatalogue.Add(std::move(chart));
    TWindowCommand map;
    map.Name = QStringLiteral("Act_MindMap");
    map.Run = [](const TCommandContext& C) { C.Host->ShowMindMap(); };
    map.State = rule;
    ACatalogue.Add(std::move(map));
}
