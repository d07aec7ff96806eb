// The inspector's refresh on a selection change, on a page of 2,000 components of four
// kinds: one selected component, and 500 of mixed kinds. The target is under 16 ms (one
// frame); the figures print as milliseconds and as a ratio of the frame. Also the outline's
// build for that page, as a ratio of building the page's components.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "PCommon/Language/UWireLanguage.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireGroup.h"
#include "editor/inspector/UPropPanelContainer.h"
#include "editor/outline/FrameOutlineTree.h"

namespace {
const char* const kKinds[] = {"Shape", "Label", "Button", "TextInput"};

QByteArray MixedPage(int ACount)
{
    QString s;
    // The kinds take turns and the positions step through the page: component 5 is a Label at
    // (185, 265). Its number fills both the ID and the zOrder, so later components lie higher.
    for (int i = 0; i < ACount; ++i)
        s += QStringLiteral(R"(<control controlID="c%1" controlTypeID="%2" x="%3" y="%4" w="80" h="30" zOrder="%1"/>)")
                 .arg(i)
                 .arg(QLatin1String(kKinds[i % 4]))
                 .arg((i * 37) % 1800)
                 .arg((i * 53) % 1000);
    return QStringLiteral(R"(<wireup version="5.3" ID="P" platform="WtWeb" defaultW="1920" defaultH="1080" )"
                          R"(measureW="1920" measureH="1080"><controls>%1</controls></wireup>)")
        .arg(s)
        .toUtf8();
}

QList<TWireComponent*> Pick(TCanvas& C, int ACount)
{
    QList<TWireComponent*> list;
    const QList<TWireComponent*> all = C.Worker->RootGroup()->Items();
    // Takes items at even steps through the page: for 500 of 2,000 the step is 4, giving items 0,
    // 4, 8 and so on. The lower bound of 1 keeps the loop moving when more are asked for than the
    // page has, and then all are returned.
    for (int i = 0; i < all.size() && list.size() < ACount; i += std::max<int>(1, int(all.size()) / ACount))
        list << all[i];
    return list;
}

struct TInspectorBench {
    // Declared first, so the canvas with its worker is destroyed after the inspector that points
    // to it.
    TCanvas Canvas{QSize(1280, 800), MixedPage(2000)};
    TWirePropPanelContainer Inspector;
    TInspectorBench()
    {
        // The page is loaded before the inspector gets the worker, so the inspector starts on a
        // complete page.
        Canvas.Worker->LoadPage(Canvas.Page, false, false);
        Inspector.resize(300, 800);
        Inspector.show();
        Inspector.SetPageWorker(Canvas.Worker);
    }
};

// Alternates between two selections of the same size, so every round is a real change.
double RefreshMs(TInspectorBench& B, int ACount)
{
    const QList<TWireComponent*> first = Pick(B.Canvas, ACount);
    QList<TWireComponent*> second = first;
    // The second selection has the same components with the first one moved to the end. With a
    // single component rotating changes nothing, so item 1 is taken in place of item 0.
    std::rotate(second.begin(), second.begin() + 1, second.end());
    if (ACount == 1)
        second = {B.Canvas.Worker->RootGroup()->Items().at(1)};
    // Loaded once outside the timing, so that the panel's first build stays out of the figures.
    B.Inspector.LoadComProperties(B.Canvas.Page, second);
    int round = 0;
    return MedianMs([&] {
        B.Inspector.LoadComProperties(B.Canvas.Page, (round++ % 2) ? first : second);
        // Runs the events the load has posted, so the layout and painting they cause count towards
        // the refresh.
        QApplication::processEvents();
    }, 9);
}

void BM_InspectorRefresh(benchmark::State& state)
{
    TInspectorBench b;
    const QList<TWireComponent*> a = Pick(b.Canvas, int(state.range(0)));
    // The step is 4 for 499 as well as for 500, so the two selections differ only in the last
    // item, number 1996. For a single component Pick would be asked for none, hence item 1.
    const QList<TWireComponent*> other = state.range(0) == 1 ? QList<TWireComponent*>{b.Canvas.Worker->RootGroup()->Items().at(1)}
                                                            : Pick(b.Canvas, int(state.range(0) - 1));
    int round = 0;
    for (auto _ : state)
        b.Inspector.LoadComProperties(b.Canvas.Page, (round++ % 2) ? a : other);
}
BENCHMARK(BM_InspectorRefresh)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_OutlineBuild(benchmark::State& state)
{
    TInspectorBench b;
    TOutlineTreeView outline;
    outline.resize(300, 600);
    outline.show();
    // The outline reads its page through the worker, so this must come before Load.
    outline.SetPageWorker(b.Canvas.Worker);
    for (auto _ : state)
        outline.Load();
}
BENCHMARK(BM_OutlineBuild)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    LanguageManager()->LoadDefaultLanguage();
    PrepareCanvasBench();
    // The kinds have to be registered before a page is loaded, since its components are created
    // from their type names.
    RegisterWireKinds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TInspectorBench b;
    std::printf("inspector refresh on a selection change, 2000 components (medians of 9, ms; ratio of 16 ms):\n");
    for (int n : {1, 500}) {
        // A refresh of 8 ms prints as 0.50 of a frame.
        const double ms = RefreshMs(b, n);
        std::printf("  %3d selected: %7.2f ms  %5.2f of a frame\n", n, ms, ms / 16.0);
    }
    TOutlineTreeView outline;
    outline.resize(300, 600);
    outline.show();
    outline.SetPageWorker(b.Canvas.Worker);
    const double tree = MedianMs([&] { outline.Load(); }, 7);
    const double page = MedianMs([&] { b.Canvas.Worker->LoadPage(b.Canvas.Page, false, false); }, 7);
    // The timing above has loaded the page anew several times since the outline was last built, so
    // it is built again here to match the components the page has now.
    outline.Load();
    std::printf("outline build, 2000 components: %.2f ms; building the page's components: %.2f ms; ratio %.2f\n",
                tree, page, page > 0 ? tree / page : 0.0);
    benchmark::Shutdown();
    return 0;
}
