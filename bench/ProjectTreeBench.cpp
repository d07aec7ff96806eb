// The node tree of a 2,000-page project: building it (folders of 20 pages), finding
// nodes by ID, and bulk changes with notifications suspended, against half and double
// the size so that the growth shows (a linear operation doubles with the size).
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "Tavren/USysUtils.h"

namespace {

// A document without a store: new pages take empty data.
class TBenchDocument : public TWireAbstractDocument {
public:
    TBenchDocument() { CreateModules(); }
    IDocumentDataStore* GetDataStore() override { return nullptr; }
    void ResolvePageImages(TWireAbstractPage*) override {}
    void SavePageToDataStore(TWireAbstractPage*) override {}
};

void BuildTree(TBenchDocument& ADocument, int APages, std::vector<QString>* AIDs)
{
    TNotificationSuspension suspension(&ADocument);
    TWireAbstractNode* folder = nullptr;
    for (int i = 0; i < APages; ++i) {
        if (i % 20 == 0) {
            folder = new TWireModule(ADocument.MainModule(), NewGuidStr());
            folder->SetTitle(QStringLiteral("Folder"));
            ADocument.MainModule()->AddNode(folder, true, false);
        }
        auto* page = new TWirePage(folder, NewGuidStr());
        page->SetTitle(QStringLiteral("Page"));
        folder->AddNode(page, true, false);
        if (AIDs)
            AIDs->push_back(page->ID());
    }
}

void BM_BuildTree(benchmark::State& state)
{
    for (auto _ : state) {
        TBenchDocument document;
        BuildTree(document, int(state.range(0)), nullptr);
        benchmark::DoNotOptimize(document.NodeCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildTree)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FindNodeByID(benchmark::State& state)
{
    TBenchDocument document;
    std::vector<QString> ids;
    BuildTree(document, int(state.range(0)), &ids);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.FindPageByID(ids[next]));
        next = (next + 7919) % ids.size();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindNodeByID)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity();

// Every page marked modified and renamed, with notifications suspended (as an open or a
// bulk edit does); the cost per page must not grow with the tree.
void BM_SuspendedChanges(benchmark::State& state)
{
    TBenchDocument document;
    BuildTree(document, int(state.range(0)), nullptr);
    const QList<TWirePage*> pages = document.GetAllPages();
    int round = 0;
    for (auto _ : state) {
        TNotificationSuspension suspension(&document);
        const QString title = QStringLiteral("Renamed %1").arg(++round);
        for (TWirePage* page : pages) {
            page->SetTitle(title);
            page->SetIsModified(true);
        }
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SuspendedChanges)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
