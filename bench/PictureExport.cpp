// Picture export of a 200-page mobile project (150 components a page, scale 2) into an
// empty folder with a cold page image cache, against rendering the same page images alone
// on the render pool. Prints both times and their ratio (target at most 1.5).
#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "BenchPageProject.h"
#include "CanvasBenchSupport.h"
#include "PWirefold/Caches/UWireCache.h"
#include "PWirefold/Caches/UWireCacheAdapter.h"
#include "PWirefold/Export/UExportUtils.h"
#include "components/kinds/factory/UWireKindTable.h"

namespace {

using benchpages::kComponents;
using benchpages::kPages;
// Compares a complete picture export with bare rendering of the same pages. ImagesAlone feeds the
// project's inputs to a render pool and drops the results; Export sets up a cache manager and runs
// a TExportPicture job into a temporary folder. Both read GProject, which is null until the first
// callback in main has passed it to OpenProject, so nothing may be measured before that.
benchpages::TProject* GProject = nullptr;

TExportOptions ImageOptions()
{
    TExportOptions o;
    // Has to equal the scale set in Export, or the two times would cover images of different
    // sizes.
    o.Scale = 2;
    o.IsIncludeDeviceShell = false;
    o.IsIncludeBorderLine = false;
    o.IsIncludeCommentComs = false;
    o.IsExportValidRect = false;
    o.SetIsTransparentBackground(false);
    return o;
}

double ImagesAlone()
{
    const std::vector<TPageRenderInput> inputs = GProject->Inputs();
    TPageRenderPool pool;
    return MedianMs([&] { pool.Render(inputs, ImageOptions(), [](TPageRenderResult&& r) { benchmark::DoNotOptimize(r.Image); }); },
                    3);
}

double Export()
{
    return MedianMs(
        [&] {
            // New folders for each run keep the cache cold and the target empty. They are declared
            // before the manager, so they are removed after it is gone.
            QTemporaryDir cache, target;
            TWireCacheManager manager(cache.path());
            manager.WaitForCleanUp();
            SetCacheManager(&manager);
            manager.SetCacheAdapter(std::make_unique<TWireCacheAdapter>(GProject->Worker, &GProject->Doc));
            QList<TWireAbstractNode*> nodes;
            for (TWirePage* page : GProject->Pages)
                nodes.append(page);
            TExportPicture job(GProject->Worker, nodes);
            TExportPictureSetting s;
            s.FilePath = target.path();
            s.Scale = 2;
            job.SetSetting(s);
            bool ok = false;
            job.SuccessProc = [&] { ok = true; };
            job.Start();
            // The flag is read straight after Start, so this relies on the job being finished when
            // Start returns. A failed run prints a message, but its time still enters the median.
            if (!ok || job.WrittenFiles().size() != kPages)
                std::fprintf(stderr, "the export did not write every page\n");
            // The manager is a local of this lambda, so the global pointer is cleared before it
            // goes out of scope.
            SetCacheManager(nullptr);
        },
        3);
}

void BM_PictureExport(benchmark::State& state)
{
    // Export returns milliseconds and SetIterationTime takes seconds: 1500 becomes 1.5. Each call
    // is already a median of three runs, hence the single iteration.
    for (auto _ : state)
        state.SetIterationTime(Export() / 1000);
}
BENCHMARK(BM_PictureExport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_PageImagesAlone(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(ImagesAlone() / 1000);
}
BENCHMARK(BM_PageImagesAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(argc, argv, [] { return benchpages::OpenProject(GProject); }, [] {
        const double images = ImagesAlone(), exported = Export();
        std::printf("%d mobile pages of %d components at scale 2\n", kPages, kComponents);
        std::printf(
            "page images alone: %.0f ms; picture export (cold cache, PNG files): %.0f ms; export / images: %.2f x (target at most 1.5 x)\n",
            images, exported, exported / images);
    });
}
