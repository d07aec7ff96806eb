// Page images of a 200-page mobile project (150 components a page, scale 2): built
// offscreen on the render pool with all cores against one core, and against loading each
// page on the canvas and drawing it there. Prints the times and their ratios.
#include <QApplication>
#include <QStandardPaths>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchPageProject.h"
#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "components/kinds/factory/UWireKindTable.h"

namespace {

using benchpages::kPages;
using benchpages::kComponents;
using benchpages::TProject;

// Shared by the pool and the canvas, so both draw at the same scale and with the device shell, and
// their times can be compared.
TExportOptions Options()
{
    TExportOptions o;
    o.Scale = 2;
    o.IsIncludeDeviceShell = true;
    return o;
}

// Null until the setup step in main hands it to OpenProject. Pool and Canvas dereference it
// unchecked, so neither may run earlier.
TProject* GProject = nullptr;

// Returns the median of three renders in milliseconds. Gathering the inputs and making the pool
// happen before the clock starts, and 0 threads stands for all cores.
double Pool(int AThreads)
{
    const std::vector<TPageRenderInput> inputs = GProject->Inputs();
    TPageRenderPool pool(AThreads);
    qint64 pixels = 0;
    // The callback takes only the width from each result and keeps no image, so the pages'
    // pictures don't pile up here.
    return MedianMs([&] { pool.Render(inputs, Options(), [&](TPageRenderResult&& r) { pixels += r.Image.width(); }); }, 3);
}

// Loading is timed along with drawing. The pages share one worker, so each must be loaded and
// drawn before the next replaces it.
double Canvas()
{
    return MedianMs(
        [&] {
            for (TWirePage* page : GProject->Pages) {
                GProject->Worker->LoadPage(page, false, false);
                benchmark::DoNotOptimize(TExportBitmapUtil::SnapBitmapWithImg(GProject->Worker, Options()));
            }
        },
        3);
}

void BM_RenderPoolAllCores(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(Pool(0) / 1000);
}
// One iteration is enough because Pool already takes a median of three. Manual time reports that
// median instead of the whole call, which also covers the setup and all three renders.
BENCHMARK(BM_RenderPoolAllCores)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_RenderPoolOneCore(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(Pool(1) / 1000);
}
BENCHMARK(BM_RenderPoolOneCore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_CanvasSerial(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(Canvas() / 1000);
}
BENCHMARK(BM_CanvasSerial)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(argc, argv, [] { return benchpages::OpenProject(GProject); }, [] {
        // Only for the printed text and target; Pool(0) isn't given this number. With 16 cores it
        // reads 8, with 4 it reads 4.
        const int threads = std::min(QThread::idealThreadCount(), 8);
        const double all = Pool(0), one = Pool(1), canvas = Canvas();
        std::printf("%d mobile pages of %d components at scale 2 with the shell\n", kPages, kComponents);
        std::printf("render pool, %d threads: %.0f ms; one thread: %.0f ms; canvas, serial: %.0f ms\n", threads, all,
                    one, canvas);
        // The slower side is expected on top, so above 1 the first one named is faster: 8,000 ms
        // on one thread against 1,000 ms on all prints 8.00 x.
        std::printf("all cores vs one: %.2f x (target near %d); all cores vs canvas: %.2f x; one core vs canvas: %.2f x\n",
                    one / all, threads, canvas / all, canvas / one);
    });
}
