// A timed backup of a generated 200-page project after a one-page change, against a
// full rewrite of the same project (what a backup cost before unchanged entries were
// copied from the last saved archive).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

#include "BenchProject.h"
#include "BenchSupport.h"
#include "PCommon/Pages/UWireBackup.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePages.h"
#include "PCommon/Pages/UWireProjectFile.h"

namespace {

using namespace benchproject;

TProjectManager* gManager = nullptr;
QString gFolder;
int gChange = 0;

// One page changes, as an edit on the canvas would leave it.
void ChangeOnePage()
{
    TWirePage* page = gManager->GetDocument()->GetFirstPage();
    page->PageDocument()->GetControlsData().append_child("control").append_attribute("n") = ++gChange;
    page->SetIsModified(true);
}

void TimedBackup()
{
    ChangeOnePage();
    auto* backups = dynamic_cast<TBackupManager*>(gManager->BackupManager());
    if (!backups || !backups->ForceBackupEntry(TBackupMode::bmNormal))
        std::abort();
}

void FullRewrite()
{
    ChangeOnePage();
    QByteArray archive;
    gManager->GetDocument()->Write(&archive, true, false);
    WriteProjectFileAtomically(gFolder + QStringLiteral("/rewrite.wf"), archive);
}

void BM_TimedBackupAfterOnePageChange(benchmark::State& state)
{
    for (auto _ : state)
        TimedBackup();
}
BENCHMARK(BM_TimedBackupAfterOnePageChange)->Unit(benchmark::kMillisecond);

void BM_FullRewrite(benchmark::State& state)
{
    for (auto _ : state)
        FullRewrite();
}
BENCHMARK(BM_FullRewrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    gFolder = folder.path();
    // Backups go below a home of their own, never into the user's folder.
    qputenv("HOME", gFolder.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (gFolder + QStringLiteral("/data")).toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TBackupManager::RegisterFactory();

    const QString path = gFolder + QStringLiteral("/bench.wf");
    WriteProjectFileAtomically(path, BuildProject(gFolder));
    TProjectManager manager;
    if (!manager.OpenProject(nullptr, nullptr, path, false))
        return 1;
    gManager = &manager;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const double backup = MedianMs(TimedBackup, 7);
    const double rewrite = MedianMs(FullRewrite, 7);
    std::printf("timed backup after a one-page change %.0f ms, full rewrite %.0f ms: %.2f of the rewrite\n", backup,
                rewrite, backup / rewrite);
    benchmark::Shutdown();
    gManager = nullptr;
    return 0;
}
