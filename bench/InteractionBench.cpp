// The interaction player: one animation frame with 200 components animating on a page of
// 2,000, with and without repainting the view; starting (and stopping) the preview of that
// page against a fresh load of it on a canvas of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <vector>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "components/model/UWireRootGroup.h"
#include "editor/preview/UPreview.h"
#include "editor/preview/UWireInteractiveWorker.h"
#include "editor/preview/UWireTimeline.h"
#include "editor/preview/UWirePreviewController.h"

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

// Minor page faults of the process so far: on this machine a fresh page costs tens of
// microseconds, so how much new memory a side touches shows in its time.
long MinorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues[AValues.size() / 2];
}

struct TPreviewTimes {
    double StartMs = 0;
    double StopMs = 0;
    double FreshLoadMs = 0;
    double StartFaults = 0;
    double FreshLoadFaults = 0;
};

// Starting the preview of the canvas's page (the save, the preview switch and the load in
// preview, shown) and stopping it again (until the editing page is back, shown), each run
// from the page open for editing, against loading the page on a canvas of its own that
// has shown no page yet (made and shown empty untimed): what opening the page costs. The two sides take
// turns, each in turn first, so that each meets the heap as the other leaves it (whether
// freed memory is still in the heap or must be faulted in again decides a third of a
// load on this machine); each side's median.
TPreviewTimes MedianPreviewAgainstFreshLoad(TCanvas& C, int ARounds)
{
    QWidget host;
    host.resize(1960, 1140);
    std::vector<double> starts, stops, fresh, startFaults, freshFaults;
    const auto preview = [&] {
        C.Worker->LoadPage(C.Page, false, false);
        C.Show();
        const long faults = MinorFaults();
        QElapsedTimer t;
        t.start();
        auto* controller = new TWirePreviewController(&host);
        controller->SetPageWorker(C.Worker);
        controller->Start(1000);
        C.Show();
        starts.push_back(double(t.nsecsElapsed()) / 1e6);
        startFaults.push_back(double(MinorFaults() - faults));
        t.restart();
        controller->Stop();
        while (controller->IsStarted())
            QApplication::processEvents();
        C.Show();
        stops.push_back(double(t.nsecsElapsed()) / 1e6);
        delete controller;
    };
    const auto freshLoad = [&] {
        TCanvas canvas(QSize(1960, 1140), PageXml(2000, 1920, 1080));
        // Shown empty first, as the editor's canvas is before a page opens: the picture the
        // view paints into is the window's, not the load's (its first touch alone is some
        // 2,000 page faults).
        canvas.Show();
        const long faults = MinorFaults();
        QElapsedTimer t;
        t.start();
        canvas.Worker->LoadPage(canvas.Page, false, false);
        canvas.Show();
        fresh.push_back(double(t.nsecsElapsed()) / 1e6);
        freshFaults.push_back(double(MinorFaults() - faults));
    };
    for (int i = 0; i < ARounds; ++i) {
        if (i % 2 == 0) {
            freshLoad();
            preview();
        } else {
            preview();
            freshLoad();
        }
    }
    return {Median(starts), Median(stops), Median(fresh), Median(startFaults), Median(freshFaults)};
}

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    PrepareCanvasBench();
    // As in the editor: the run loads its pages with included pages and masters expanded.
    RegisterPreviewPageXmlBuilder([](TWirePage* APage) { return BuildPreviewPageXML(APage); });
    // Before the player's own page exists: its endless animations would hold every load.
    {
        TCanvas preview(QSize(1960, 1140), PageXml(2000, 1920, 1080));
        const TPreviewTimes t = MedianPreviewAgainstFreshLoad(preview, 9);
        std::printf("starting the preview of a page of 2000 %.2f ms (%.0f page faults) against a fresh canvas load of "
                    "it %.2f ms (%.0f page faults), medians of 9 alternating rounds (%.2f x, target at most 1.5 x)\n",
                    t.StartMs, t.StartFaults, t.FreshLoadMs, t.FreshLoadFaults, t.StartMs / t.FreshLoadMs);
        std::printf("stopping it again %.2f ms (%.2f x the fresh load)\n", t.StopMs, t.StopMs / t.FreshLoadMs);
    }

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
