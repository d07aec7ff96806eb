// Opening the page flow chart of a 200-page mobile project (150 components a page) with a
// cold picture cache: the time until the cards in and near the view have their pictures
// (what the first paint shows), against loading the pictures of every card. Prints both.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchPageProject.h"
#include "BenchSupport.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "flowchart/UPageFlowContent.h"

namespace {

benchpages::TProject* GProject = nullptr;

// Milliseconds from the page list to the chart being load-done; AAll: every card loads.
double OpenChart(bool AAll, int* ALoaded = nullptr)
{
    QTemporaryDir cache;
    TPageFlowChartContent content(nullptr, cache.path());
    TPageFlowScrollView view(&content, nullptr);
    view.resize(1600, 900);
    view.show();
    QList<TWirePage*> pages(GProject->Pages.begin(), GProject->Pages.end());
    QElapsedTimer t;
    t.start();
    content.LoadPages(pages, GProject->Params, view.viewport()->width());
    bool done = false;
    if (AAll)
        content.LoadDataByBaseLine(0, content.ContentSize().height(), [&] { done = true; });
    else
        content.WaitLoadingDone([&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = t.nsecsElapsed() / 1e6;
    if (ALoaded) {
        *ALoaded = 0;
        for (TPageFlowItem* item : content.Items())
            *ALoaded += item->IsLoaded();
    }
    return ms;
}

void BM_FlowChartFirstPaint(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(MedianMs([] { OpenChart(false); }, 3) / 1000);
}
BENCHMARK(BM_FlowChartFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_FlowChartAllCards(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(MedianMs([] { OpenChart(true); }, 3) / 1000);
}
BENCHMARK(BM_FlowChartAllCards)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(argc, argv, [] { return benchpages::OpenProject(GProject); }, [] {
        int near = 0, all = 0;
        const double first = OpenChart(false, &near), whole = OpenChart(true, &all);
        std::printf("%d mobile pages of %d components, cold cache\n", benchpages::kPages, benchpages::kComponents);
        std::printf("first paint (%d cards near the view): %.0f ms; every card (%d): %.0f ms; ratio %.2f x\n", near,
                    first, all, whole, whole / first);
    });
}
