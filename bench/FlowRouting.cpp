// Routing the page flow chart: 200 cards in rows of 6 and 600 links (a cycle through all
// pages, self-links and random links), the grid built and every line routed and adjusted.
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "flowchart/UMapArray.h"

namespace {

constexpr int kPages = 200, kCols = 6, kLinks = 600;
constexpr int HI = 100, VI = 200, W = 190, H = 340;

int RouteAll()
{
    // Rounds up, so 200 cards in 6 columns take 34 rows and the grid has 204 cells.
    const int rows = (kPages + kCols - 1) / kCols;
    TFlowChartMaps m;
    m.HorizontalInterval = HI;
    m.VerticalInterval = VI;
    m.DefaultPageSize = QSize(W, H);
    m.Width = HI + kCols * (W + HI);
    // Each row adds H + VI, the gap after the last row comes off again, and HI is the margin above
    // and below: 100 + 34 * 540 - 200 + 100 = 18360.
    m.Height = HI + rows * (H + VI) - VI + HI;
    m.Coords().SetSize(rows, kCols);
    for (int i = 0; i < rows * kCols; ++i) {
        const int r = i / kCols, c = i % kCols, left = HI + c * (W + HI), top = HI + r * (H + VI);
        TCoordItem& item = m.Coords().Item(r, c);
        item.DefaultRect = TLinkRect{left, top, left + W, top + H};
        // The 4 cells past the last card keep only their default rectangle.
        if (i < kPages)
            item.BoundRect = item.ActualRect = item.DefaultRect;
    }
    m.RefreshMapData();
    // A fixed seed, so each run routes the same links.
    QRandomGenerator rng(200);
    int points = 0;
    for (int n = 0; n < kLinks; ++n) {
        const int from = n % kPages;
        // Links 0 to 199 form the cycle, 199 leading back to 0. After that, each n divisible by 20
        // links a page to itself and the rest go to a random page.
        const int to = n < kPages ? (from + 1) % kPages : n % 20 == 0 ? from : int(rng.bounded(kPages));
        const TLinkRect card = m.Coords().Item(from / kCols, from % kCols).ActualRect;
        // The offsets stay within 10..139 and 10..309, so the 40 x 20 link area lies inside its
        // 190 x 340 card.
        const int x = card.Left + 10 + (n * 37) % (W - 60), y = card.Top + 10 + (n * 53) % (H - 40);
        auto path = m.GetLinkLinePath(TLinkRect{x, y, x + 40, y + 20}, from / kCols, from % kCols, to / kCols, to % kCols);
        points += path->Count();
    }
    return points;
}

void BM_Route200Pages600Links(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(RouteAll());
}
BENCHMARK(BM_Route200Pages600Links)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The peak never falls, so this reading already includes the benchmarks run above.
    const long before = ProcessStatusKiB("VmHWM:");
    const double ms = MedianMs([] { benchmark::DoNotOptimize(RouteAll()); }, 5);
    std::printf("grid and routing of %d pages with %d links: %.2f ms (peak memory %ld KiB before, %ld KiB after)\n",
                kPages, kLinks, ms, before, ProcessStatusKiB("VmHWM:"));
    benchmark::Shutdown();
    return 0;
}
