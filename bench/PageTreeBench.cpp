// The page tree of a project with folders of 20 pages: loading it into the tree widget,
// and writing its order back with the caption refresh (what every save and every tree edit
// runs), at 100, 200 and 400 pages so that the growth shows; beside them a plain walk over
// the same nodes, the least any loading does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>
#include <memory>

#include "BenchSupport.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "PCommon/Pages/UWirePages.h"

namespace {

struct TTreeBenchProject {
    explicit TTreeBenchProject(int APages)
    {
        TWireProjectTree::RegisterProjectTreeDisplay();
        Manager = std::make_unique<TProjectManager>();
        Manager->CreateNew(nullptr, nullptr, TWireProjectParams());
        TWireDocument* document = Manager->GetDocument();
        {
            TNotificationSuspension suspension(document);
            TWireAbstractNode* folder = nullptr;
            for (int i = 1; i < APages; ++i) {
                if (i % 20 == 1)
                    folder = document->AddModule(document->MainModule(), QStringLiteral("Folder"));
                document->AddPage(folder, QStringLiteral("Page"));
            }
        }
        Tree = dynamic_cast<TWireProjectTree*>(Manager->Display());
        Tree->LoadProject(true);
    }
    std::unique_ptr<TProjectManager> Manager;
    TWireProjectTree* Tree = nullptr;
};

void BM_LoadTree(benchmark::State& state)
{
    TTreeBenchProject project(int(state.range(0)));
    for (auto _ : state)
        project.Tree->LoadProject(true);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadTree)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WriteOrderAndCaptions(benchmark::State& state)
{
    TTreeBenchProject project(int(state.range(0)));
    for (auto _ : state) {
        project.Tree->UpdatePageItemIndex();
        project.Tree->UpdatePageIndexTile();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteOrderAndCaptions)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();

void BM_WalkNodesOnly(benchmark::State& state)
{
    TTreeBenchProject project(int(state.range(0)));
    for (auto _ : state) {
        int count = 0;
        TWireDocumentFinder::Walk(project.Manager->GetDocument()->MainModule(), [&count](TWireAbstractNode* ANode) {
            count += ANode->TitleWithIndex().size();
        });
        benchmark::DoNotOptimize(count);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkNodesOnly)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    GetAppOption();
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
