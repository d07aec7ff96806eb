// Creating and painting a page of 2,000 components of every built kind, in turn, relative
// to the same page of 2,000 Shapes (a filled, bordered rectangle: the plainest kind that
// paints). Then each kind alone against the same number of Shapes, slowest first, so the
// kinds that weigh on the mix stand out. The kinds come from the kind table, so kinds built
// later join without a change here.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "BenchSupport.h"

namespace {

constexpr int kMixedComponents = 2000;
// Each kind alone: fewer, so the whole list stays a short run; the Shapes it is set
// against are as many, on the same rectangles.
constexpr int kPerKindComponents = 500;
const QString kShapeKind = QStringLiteral("Shape");
constexpr double kMixedTarget = 1.5;
constexpr double kPerKindTarget = 10;

// WIREFOLD_BENCH_KINDS (comma-separated type IDs) narrows the mix, to profile a few kinds;
// WIREFOLD_BENCH_NO_REPORT leaves out the figures after the registered benchmarks.
QStringList BuiltKinds()
{
    const QString only = qEnvironmentVariable("WIREFOLD_BENCH_KINDS");
    if (!only.isEmpty())
        return only.split(u',', Qt::SkipEmptyParts);
    QStringList ids;
    for (const TWireKindRow& r : WireKindTable())
        if (r.Built)
            ids << r.TypeID;
    return ids;
}

QRectF MixedRectOf(int i)
{
    return QRectF((i * 37) % 1800, (i * 53) % 1000, 60 + i % 50, 20 + i % 30);
}

// A page of the kinds in turn (one kind for the Shapes page).
std::unique_ptr<TWireRootGroup> BuildMixedPage(BenchLayer& ALayer, const QStringList& AKinds,
                                               int ACount = kMixedComponents)
{
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&ALayer)));
    root->SetSize(QSizeF(1920, 1080));
    for (int i = 0; i < ACount; ++i) {
        TWireComponent* c = TWireFactory::CreateComponent(AKinds[i % AKinds.size()], root.get(), &ALayer, -1);
        const QRectF r = MixedRectOf(i);
        c->SetSize(r.size());
        c->SetPoisition(float(r.x()), float(r.y()));
    }
    return root;
}

void PaintMixedPage(TWireRootGroup* ARoot, QImage& AImg)
{
    AImg.fill(Qt::white);
    QPainter p(&AImg);
    PaintItemTree(p, ARoot);
}

double MsSince(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - AStart).count();
}

struct TMixedFigures {
    // The first paint of a fresh page (what opening a page costs) and the median repaint.
    double Create = 0, FirstPaint = 0, Paint = 0;
};

// Median creation, first paint and repaint times; freeing a page is timed by none.
TMixedFigures Measure(const QStringList& AKinds, int ACount, int ARuns)
{
    BenchLayer layer(true);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<TWireRootGroup> root;
    std::vector<double> creates, firsts;
    for (int i = 0; i < ARuns; ++i) {
        root.reset();
        auto t0 = std::chrono::steady_clock::now();
        root = BuildMixedPage(layer, AKinds, ACount);
        creates.push_back(MsSince(t0));
        t0 = std::chrono::steady_clock::now();
        PaintMixedPage(root.get(), img);
        firsts.push_back(MsSince(t0));
    }
    std::sort(creates.begin(), creates.end());
    std::sort(firsts.begin(), firsts.end());
    TMixedFigures f;
    f.Create = creates[creates.size() / 2];
    f.FirstPaint = firsts[firsts.size() / 2];
    f.Paint = MedianMs([&] { PaintMixedPage(root.get(), img); }, ARuns + 2);
    return f;
}

const char* Verdict(bool AMet)
{
    return AMet ? "met" : "NOT met";
}

void BM_CreateMixedKinds(benchmark::State& state)
{
    const QStringList kinds = BuiltKinds();
    BenchLayer layer(true);
    for (auto _ : state) {
        auto root = BuildMixedPage(layer, kinds);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateMixedKinds)->Unit(benchmark::kMillisecond);

void BM_CreateShapes(benchmark::State& state)
{
    const QStringList kinds{kShapeKind};
    BenchLayer layer(true);
    for (auto _ : state) {
        auto root = BuildMixedPage(layer, kinds);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateShapes)->Unit(benchmark::kMillisecond);

void BM_PaintMixedKinds(benchmark::State& state)
{
    BenchLayer layer(true);
    auto root = BuildMixedPage(layer, BuiltKinds());
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintMixedPage(root.get(), img);
}
BENCHMARK(BM_PaintMixedKinds)->Unit(benchmark::kMillisecond);

// The first paint of a freshly built page: what every kind does once, on top of a repaint.
void BM_FirstPaintMixedKinds(benchmark::State& state)
{
    const QStringList kinds = BuiltKinds();
    BenchLayer layer(true);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        state.PauseTiming();
        auto root = BuildMixedPage(layer, kinds);
        state.ResumeTiming();
        PaintMixedPage(root.get(), img);
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPaintMixedKinds)->Unit(benchmark::kMillisecond);

void BM_PaintShapes(benchmark::State& state)
{
    BenchLayer layer(true);
    auto root = BuildMixedPage(layer, {kShapeKind});
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintMixedPage(root.get(), img);
}
BENCHMARK(BM_PaintShapes)->Unit(benchmark::kMillisecond);

struct TKindFigures {
    QString Kind;
    double Create = 0, FirstPaint = 0, Paint = 0;
};

void Report()
{
    const QStringList kinds = BuiltKinds();
    const TMixedFigures shapes = Measure({kShapeKind}, kMixedComponents, 5);
    const TMixedFigures mixed = Measure(kinds, kMixedComponents, 5);
    std::printf("%d components of %lld built kinds in turn: %s\n", kMixedComponents, static_cast<long long>(kinds.size()),
                qPrintable(kinds.join(QStringLiteral(", "))));
    std::printf("%d Shapes: create %.2f ms, first paint %.2f ms, paint %.2f ms\n", kMixedComponents, shapes.Create,
                shapes.FirstPaint, shapes.Paint);
    std::printf("%d mixed:  create %.2f ms, first paint %.2f ms, paint %.2f ms\n", kMixedComponents, mixed.Create,
                mixed.FirstPaint, mixed.Paint);
    const double create = mixed.Create / shapes.Create, first = mixed.FirstPaint / shapes.FirstPaint,
                 paint = mixed.Paint / shapes.Paint;
    std::printf("mixed / Shapes: create %.2f x, first paint %.2f x, paint %.2f x (target <= %.1f x each: %s)\n", create,
                first, paint, kMixedTarget, Verdict(create <= kMixedTarget && first <= kMixedTarget && paint <= kMixedTarget));

    // Each kind alone against as many Shapes, slowest paint first.
    const TMixedFigures few = Measure({kShapeKind}, kPerKindComponents, 3);
    std::vector<TKindFigures> rows;
    for (const QString& kind : kinds) {
        const TMixedFigures one = Measure({kind}, kPerKindComponents, 3);
        rows.push_back({kind, one.Create / few.Create, one.FirstPaint / few.FirstPaint, one.Paint / few.Paint});
    }
    std::sort(rows.begin(), rows.end(), [](const TKindFigures& a, const TKindFigures& b) {
        return std::max(a.Paint, a.FirstPaint) > std::max(b.Paint, b.FirstPaint);
    });
    std::printf("each kind alone, %d of it / %d Shapes (%.2f ms create, %.2f ms first paint, %.2f ms paint):\n",
                kPerKindComponents, kPerKindComponents, few.Create, few.FirstPaint, few.Paint);
    std::printf("  %-22s %8s %12s %8s\n", "kind", "create", "first paint", "paint");
    QStringList over;
    for (const TKindFigures& r : rows) {
        std::printf("  %-22s %7.2fx %11.2fx %7.2fx\n", qPrintable(r.Kind), r.Create, r.FirstPaint, r.Paint);
        if (r.Create > kPerKindTarget || r.FirstPaint > kPerKindTarget || r.Paint > kPerKindTarget)
            over << r.Kind;
    }
    std::printf("kinds over %.0f x a Shape: %lld%s%s (target: none: %s)\n", kPerKindTarget,
                static_cast<long long>(over.size()), over.isEmpty() ? "" : ": ", qPrintable(over.join(QStringLiteral(", "))),
                Verdict(over.isEmpty()));
}

} // namespace

int main(int argc, char** argv)
{
    // Text kinds lay out text: a GUI application, shown nowhere.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    LoadWireframeCatalogue();
    RegisterWireKinds();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Profiling one benchmark wants none of the report's runs.
    if (!qEnvironmentVariableIsSet("WIREFOLD_BENCH_NO_REPORT"))
        Report();
    benchmark::Shutdown();
    return 0;
}
