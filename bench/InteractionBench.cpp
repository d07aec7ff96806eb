// The interaction player: one animation frame with 200 components animating on a page of
// 2,000, with and without repainting the view.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "components/model/UWireRootGroup.h"
#include "editor/preview/UPreview.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "editor/preview/UWireTimeline.h"

namespace {

// A page of 2,000 in preview, one source moving 200 targets back and forth for ever.
struct TAnimatedPage {
    TCanvas Canvas{QSize(1960, 1140), PageXml(2000, 1920, 1080)};
    TAnimatedPage()
    {
        TWireTimeline::Instance()->SetManual(true);
        GetInteractiveManager();
        Canvas.Worker->LoadPage(Canvas.Page, false, false);
        TWireComList all;
        Canvas.Worker->GetRootGroup()->GetAllChildComs(all);
        for (TWireComponent* c : all)
            c->SetIsPreview(true);
        TWireComponent* source = all.front();
        TInteractiveEntry* entry = source->InteractiveEntries()->Item(0);
        for (int i = 1; i <= 200; ++i) {
            TInteractiveRecord rec = source->AddInteractiveCmd(entry, QStringLiteral("atClick"), all[i * 9],
                                                               QStringLiteral("Move"), true);
            rec.Command->FParams.Find(QStringLiteral("AniLoop"))->Value = true;
            rec.Command->FParams.Find(QStringLiteral("AniAutoReverse"))->Value = true;
            rec.Command->FParams.Find(QStringLiteral("AniDuration"))->Value = 1000;
        }
        source->StartInteraction(QStringLiteral("atClick"), entry, nullptr);
        TWireTimeline::Instance()->Advance(20);
        Canvas.Show();
    }
    ~TAnimatedPage() { ReleaseInteractiveManager(); }
};

TAnimatedPage* Page()
{
    static TAnimatedPage* page = new TAnimatedPage();
    return page;
}

void BM_AnimationFrame200(benchmark::State& state)
{
    Page();
    for (auto _ : state)
        TWireTimeline::Instance()->Advance(TWireTimeline::KFrameMs);
    state.counters["animations"] = TWireTimeline::Instance()->RunningAnimationCount();
}
BENCHMARK(BM_AnimationFrame200)->Unit(benchmark::kMillisecond);

void BM_AnimationFrame200WithRepaint(benchmark::State& state)
{
    TAnimatedPage* p = Page();
    for (auto _ : state) {
        TWireTimeline::Instance()->Advance(TWireTimeline::KFrameMs);
        p->Canvas.Show();
    }
}
BENCHMARK(BM_AnimationFrame200WithRepaint)->Unit(benchmark::kMillisecond);

// The two snapshots of a page change against loading that page on the canvas.
void BM_TwoTransitionSnapshots(benchmark::State& state)
{
    TAnimatedPage* p = Page();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MakePageSnapshot(p->Canvas.Worker->GetRootGroup(), 0xFFFFFFFFu));
        benchmark::DoNotOptimize(MakePageSnapshot(p->Canvas.Worker->GetRootGroup(), 0xFFFFFFFFu));
    }
}
BENCHMARK(BM_TwoTransitionSnapshots)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    PrepareCanvasBench();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    TAnimatedPage* p = Page();
    const double frame = MedianMs([&] { TWireTimeline::Instance()->Advance(TWireTimeline::KFrameMs); }, 31);
    const double painted = MedianMs(
        [&] {
            TWireTimeline::Instance()->Advance(TWireTimeline::KFrameMs);
            p->Canvas.Show();
        },
        15);
    std::printf("200 animating components on a page of 2000 (%d running): a frame %.2f ms, with the repaint %.2f ms "
                "(budget 16 ms: %.2f x, %.2f x)\n",
                TWireTimeline::Instance()->RunningAnimationCount(), frame, painted, frame / 16.0, painted / 16.0);
    TCanvas load(QSize(1960, 1140), PageXml(2000, 1920, 1080));
    const double loading = MedianMs(
        [&] {
            load.Worker->LoadPage(load.Page, false, false);
            load.Show();
        },
        7);
    TWireGroup* root = p->Canvas.Worker->GetRootGroup();
    const double shots = MedianMs(
        [&] {
            MakePageSnapshot(root, 0xFFFFFFFFu);
            MakePageSnapshot(root, 0xFFFFFFFFu);
        },
        7);
    std::printf("two transition snapshots of a page of 2000 %.2f ms against loading it on the canvas %.2f ms (%.2f x, "
                "target under 0.30 x)\n",
                shots, loading, shots / loading);
    benchmark::Shutdown();
    return 0;
}
