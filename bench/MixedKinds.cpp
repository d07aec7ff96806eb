// Creating and painting a page of 2,000 components of every built kind, in turn, relative
// to the same page of 2,000 base components. The kinds come from the kind table, so kinds
// built later join without a change here.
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

#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "BenchSupport.h"

namespace {

constexpr int kMixedComponents = 2000;
const QString kBaseKind = QStringLiteral("BenchBaseComponent");

// WIREFOLD_BENCH_KINDS (comma-separated type IDs) narrows the mix, to profile a few kinds.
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

// A page of the kinds in turn (one kind for the base page).
std::unique_ptr<TWireRootGroup> BuildMixedPage(BenchLayer& ALayer, const QStringList& AKinds)
{
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&ALayer)));
    root->SetSize(QSizeF(1920, 1080));
    for (int i = 0; i < kMixedComponents; ++i) {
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

struct TMixedFigures {
    double Create = 0, Paint = 0;
};

// Median creation and painting times; freeing a page is timed by neither.
TMixedFigures Measure(const QStringList& AKinds)
{
    BenchLayer layer(true);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<TWireRootGroup> root;
    std::vector<double> creates;
    for (int i = 0; i < 5; ++i) {
        root.reset();
        const auto t0 = std::chrono::steady_clock::now();
        root = BuildMixedPage(layer, AKinds);
        creates.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(creates.begin(), creates.end());
    TMixedFigures f;
    f.Create = creates[creates.size() / 2];
    f.Paint = MedianMs([&] { PaintMixedPage(root.get(), img); }, 7);
    return f;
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

void BM_CreateBaseComponents(benchmark::State& state)
{
    const QStringList kinds{kBaseKind};
    BenchLayer layer(true);
    for (auto _ : state) {
        auto root = BuildMixedPage(layer, kinds);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateBaseComponents)->Unit(benchmark::kMillisecond);

void BM_PaintMixedKinds(benchmark::State& state)
{
    BenchLayer layer(true);
    auto root = BuildMixedPage(layer, BuiltKinds());
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintMixedPage(root.get(), img);
}
BENCHMARK(BM_PaintMixedKinds)->Unit(benchmark::kMillisecond);

void BM_PaintBaseComponents(benchmark::State& state)
{
    BenchLayer layer(true);
    auto root = BuildMixedPage(layer, {kBaseKind});
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintMixedPage(root.get(), img);
}
BENCHMARK(BM_PaintBaseComponents)->Unit(benchmark::kMillisecond);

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
    TWireFactory::RegisterComponentClass<TWireComponent>(kBaseKind);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const QStringList kinds = BuiltKinds();
    const TMixedFigures base = Measure({kBaseKind});
    const TMixedFigures mixed = Measure(kinds);
    std::printf("%d components of %lld built kinds in turn: %s\n", kMixedComponents, static_cast<long long>(kinds.size()),
                qPrintable(kinds.join(QStringLiteral(", "))));
    std::printf("create: mixed %.2f ms, base %.2f ms (%.2f x)\n", mixed.Create, base.Create, mixed.Create / base.Create);
    std::printf("paint 1920 x 1080: mixed %.2f ms, base %.2f ms (%.2f x)\n", mixed.Paint, base.Paint,
                mixed.Paint / base.Paint);
    std::printf("create and paint: %.2f x\n", (mixed.Create + mixed.Paint) / (base.Create + base.Paint));
    // The base component paints nothing; a filled, bordered shape puts the paint figure in scale.
    const TMixedFigures shape = Measure({QStringLiteral("Shape")});
    std::printf("against 2,000 shapes: create %.2f x, paint %.2f x\n", mixed.Create / shape.Create,
                mixed.Paint / shape.Paint);
    // Each kind alone, to see which ones weigh on the mix.
    if (qEnvironmentVariableIsSet("WIREFOLD_BENCH_PER_KIND"))
        for (const QString& kind : kinds) {
            const TMixedFigures one = Measure({kind});
            std::printf("  %-20s create %.2f x, paint %.2f x\n", qPrintable(kind), one.Create / base.Create,
                        one.Paint / base.Paint);
        }
    benchmark::Shutdown();
    return 0;
}
