// The component catalogue of the left panel: filling its lists from the component models
// (as at start-up, at every project open and every language change) against reading the
// models themselves, and opening each drawer entry with the panel painted against painting
// the panel alone. Prints each pair and its ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

#include "BenchSupport.h"
#include "Libs/KvComs/KVControls.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "app/FrameComCatalog.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireModelStartup.h"

namespace {

TFrame_ComCatalog* GCatalogue = nullptr;

void FillCatalogue()
{
    GCatalogue->FillCatalogLists(TWireComModelManager::Instance().Models());
}

void LoadModels()
{
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.Clear();
    models.Load();
    models.SetPlatforms(TWirePlatform::WtWeb);
}

// Every drawer entry opened in turn, the panel painted after each.
void OpenEveryEntry()
{
    TWireDrawerGroup* drawer = GCatalogue->Drawer();
    for (TWireDrawerItem* item : drawer->Items()) {
        if (!item->IsOpen())
            drawer->OpenItem(item);
        drawer->FinishAnimations();
        benchmark::DoNotOptimize(GCatalogue->grab());
    }
}

void PaintOnly()
{
    for (int i = 0; i < GCatalogue->Drawer()->Items().size(); ++i)
        benchmark::DoNotOptimize(GCatalogue->grab());
}

void BM_FillCatalogue(benchmark::State& AState)
{
    for (auto _ : AState)
        FillCatalogue();
}
BENCHMARK(BM_FillCatalogue)->Unit(benchmark::kMillisecond);

void BM_OpenEveryDrawerEntry(benchmark::State& AState)
{
    for (auto _ : AState)
        OpenEveryEntry();
}
BENCHMARK(BM_OpenEveryDrawerEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    GetAppOption();
    if (!LanguageManager()->LoadDefaultLanguage())
        return 1;
    InitComponentModelServices();
    RegisterWireKinds();
    LoadModels();

    TFrame_ComCatalog catalogue(nullptr);
    catalogue.resize(300, 700);
    catalogue.show();
    GCatalogue = &catalogue;
    FillCatalogue();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const double fill = MedianMs(FillCatalogue, 7);
    const double load = MedianMs(LoadModels, 7);
    FillCatalogue();
    std::printf("filling the catalogue lists %.2f ms, reading the component models %.2f ms (%.2f x)\n", fill, load,
                fill / load);
    const double open = MedianMs(OpenEveryEntry, 7);
    const double paint = MedianMs(PaintOnly, 7);
    std::printf("opening each of the %d drawer entries with the panel painted %.2f ms, painting the panel as often "
                "%.2f ms (%.2f x)\n", int(catalogue.Drawer()->Items().size()), open, paint, open / paint);
    benchmark::Shutdown();
    GCatalogue = nullptr;
    return 0;
}
