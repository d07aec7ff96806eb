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

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "PWirefold/Export/UPageRenderPool.h"
#include "PWirefold/Export/UWirePageworkerExportBitmapUtil.h"
#include "components/kinds/factory/UWireKindTable.h"

namespace {

constexpr int kPages = 200;
constexpr int kComponents = 150;

QString PageControls(int APage)
{
    static const char* kinds[] = {"Label", "Button", "Shape", "TextInput", "CheckBox", "Circle", "ProgressBar", "RadioButton"};
    QString s;
    for (int i = 0; i < kComponents; ++i) {
        const int x = (i * 37 + APage * 11) % 260, y = (i * 53 + APage * 7) % 600;
        s += QStringLiteral(R"(<control controlID="c%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%1"/>)")
                 .arg(i)
                 .arg(QLatin1String(kinds[(i + APage) % 8]))
                 .arg(x)
                 .arg(y)
                 .arg(60 + i % 50)
                 .arg(20 + i % 30);
    }
    return s;
}

struct TProject {
    benchcanvas::TBenchDocument Doc;
    std::unique_ptr<TWirePageWorkScrollArea> Area;
    TWirePageWorker* Worker = nullptr;
    TWireProjectParams Params;
    std::vector<TWirePage*> Pages;

    TProject()
    {
        Area = std::make_unique<TWirePageWorkScrollArea>();
        Area->resize(900, 700);
        Area->show();
        Params.WirePlatform = TWirePlatform::WtMobile;
        Params.FDefaultPageSize = QSize(375, 667);
        Worker = new TWirePageWorker(Area.get(), QSizeF(900, 700), Params);
        Worker->setVisible(true);
        for (int p = 0; p < kPages; ++p) {
            const QByteArray xml = QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtMobile" )"
                                                  R"(defaultW="375" defaultH="667" measureW="375" measureH="667" )"
                                                  R"(screenOrientation="WoPortrait"><controls>%1</controls></wireup>)")
                                       .arg(PageControls(p))
                                       .toUtf8();
            TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Page %1").arg(p));
            Doc.FStore.AddResource(page->GetPath(), xml);
            page->RecyclePage();
            Doc.FStore.AddResource(page->GetPath(), xml);
            Pages.push_back(page);
        }
    }
    ~TProject() { Area.reset(); }

    std::vector<TPageRenderInput> Inputs()
    {
        std::vector<TPageRenderInput> in;
        for (TWirePage* page : Pages)
            in.push_back(TPageRenderInput::FromPage(page, Params, &Worker->Params()));
        return in;
    }
};

TExportOptions Options()
{
    TExportOptions o;
    o.Scale = 2;
    o.IsIncludeDeviceShell = true;
    return o;
}

TProject* GProject = nullptr;

double Pool(int AThreads)
{
    const std::vector<TPageRenderInput> inputs = GProject->Inputs();
    TPageRenderPool pool(AThreads);
    qint64 pixels = 0;
    return MedianMs([&] { pool.Render(inputs, Options(), [&](TPageRenderResult&& r) { pixels += r.Image.width(); }); }, 3);
}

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchcanvas::PrepareCanvasBench();
    RegisterWireKinds();
    TProject project;
    GProject = &project;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const int threads = std::min(QThread::idealThreadCount(), 8);
    const double all = Pool(0), one = Pool(1), canvas = Canvas();
    std::printf("%d mobile pages of %d components at scale 2 with the shell\n", kPages, kComponents);
    std::printf("render pool, %d threads: %.0f ms; one thread: %.0f ms; canvas, serial: %.0f ms\n", threads, all, one,
                canvas);
    std::printf("all cores vs one: %.2f x (target near %d); all cores vs canvas: %.2f x; one core vs canvas: %.2f x\n",
                one / all, threads, canvas / all, canvas / one);
    GProject = nullptr;
    benchmark::Shutdown();
    return 0;
}
