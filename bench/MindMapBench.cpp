// Laying out the page mind map and the page-tree diagram of large trees: 500 and 2,000
// pages in folders of 20 (a relayout is what every edit of the map runs; the target is
// under 16 ms at 2,000 pages), and building the map from the project. Prints the relayout
// of 2,000 pages against its target.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWirePages.h"
#include "mindmap/UMindMapContent.h"
#include "mindmap/UWireDiagram.h"

namespace {

// The page count given is exact, and the folders come on top of it: 2,000 pages make 100 folders
// under the main module, so a map of the project has more nodes than pages.
struct TMapBenchProject {
    explicit TMapBenchProject(int APages)
    {
        Manager = std::make_unique<TProjectManager>();
        Manager->CreateNew(nullptr, nullptr, TWireProjectParams());
        TWireDocument* document = Manager->GetDocument();
        // Stays in scope until the constructor returns, so it spans every AddModule and AddPage
        // below.
        TNotificationSuspension suspension(document);
        TWireAbstractNode* folder = nullptr;
        for (int i = 1; i <= APages; ++i) {
            // True at i = 1, so folder is set before the first AddPage uses it. Pages 1 to 20 go
            // under "Folder 0", since 1 / 20 is 0, and page 21 opens "Folder 1".
            if (i % 20 == 1)
                folder = document->AddModule(document->MainModule(), QStringLiteral("Folder %1").arg(i / 20));
            document->AddPage(folder, QStringLiteral("Page %1").arg(i));
        }
    }
    std::unique_ptr<TProjectManager> Manager;
};

// The project and the first build stay outside the loop, so only LayoutNodes is timed, run again
// and again over the same nodes.
void BM_MindMapRelayout(benchmark::State& state)
{
    TMapBenchProject project(int(state.range(0)));
    UMindMapContent::TDiagramWorker worker;
    worker.BuildFromProject(project.Manager.get());
    for (auto _ : state)
        worker.LayoutNodes();
    state.counters["nodes"] = worker.AllNodeCount();
}
BENCHMARK(BM_MindMapRelayout)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// One worker serves every iteration, so from the second one on the time is that of building over
// an earlier map, not into a new worker.
void BM_MindMapBuild(benchmark::State& state)
{
    TMapBenchProject project(int(state.range(0)));
    UMindMapContent::TDiagramWorker worker;
    for (auto _ : state)
        worker.BuildFromProject(project.Manager.get());
}
BENCHMARK(BM_MindMapBuild)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_PageTreeDiagramBuild(benchmark::State& state)
{
    TMapBenchProject project(int(state.range(0)));
    UWireDiagram::TDiagramWorker worker;
    // The second argument picks the diagram: 0 the tree view, 1 the mind map. {2000, 1} is thus
    // the mind map of 2,000 pages.
    worker.SetMode(state.range(1) ? UWireDiagram::TDiagramMode::dmMindMap : UWireDiagram::TDiagramMode::dmTreeView);
    worker.SetEntryPage(project.Manager->GetDocument()->MainModule());
    for (auto _ : state)
        worker.BuildFromProject(false, false);
}
BENCHMARK(BM_PageTreeDiagramBuild)->Args({500, 0})->Args({500, 1})->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    GetAppOption();
    // Comes before the benchmarks run, as each of them creates a project of its own.
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    {
        // The block frees the worker, then the project, while the application object still exists.
        TMapBenchProject project(2000);
        UMindMapContent::TDiagramWorker worker;
        worker.BuildFromProject(project.Manager.get());
        // Median of 15 relayouts. The ratio printed is time over budget, so 8 ms shows as 0.50 x
        // and anything above 1 misses the target.
        const double relayout = MedianMs([&] { worker.LayoutNodes(); }, 15);
        std::printf("relayout of the mind map of 2000 pages (%d nodes): %.2f ms (target under 16 ms: %.2f x)\n",
                    worker.AllNodeCount(), relayout, relayout / 16.0);
    }
    benchmark::Shutdown();
    return 0;
}
