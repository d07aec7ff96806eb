// Painting a page of 2,000 components into a 1920 x 1080 picture with the subtree renderer,
// relative to painting the same rectangles with plain QPainter calls; under a GUI
// application (offscreen), as the editor paints.
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireFactory.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireRootGroup.h"
#include "BenchSupport.h"

namespace {

// Times two ways of drawing the same coloured rectangles. BuildPage makes a component tree that
// PaintTree hands to PaintItemTree, while PaintPlain calls fillRect in a loop. Both take position,
// size and colour from the same formulas on the index, so the work matches and the ratio printed
// by main shows the cost of the tree. Each paint clears the picture first, so repeated runs start
// from the same pixels.
constexpr int kComponents = 2000;


// A kind that paints a filled rectangle, like most plain kinds do.
class TBenchRect : public TWireComponent {
protected:
    void DrawComponent(QPainter& p) override { FillSolidRect(p, LocalRect(), QColor::fromRgba(GetColor())); }
};

QRectF RectOf(int i)
{
    // The steps scatter the rectangles while keeping them inside the picture: the right edge stays
    // below 1799 + 110 and the bottom below 999 + 50. For i = 100 this gives x 100, y 300, width
    // 60, height 30.
    return QRectF((i * 37) % 1800, (i * 53) % 1000, 60 + i % 50, 20 + i % 30);
}

// 2,000 components: a quarter inside 50 groups of ten, the rest on the page.
std::unique_ptr<TWireRootGroup> BuildPage(BenchLayer& layer)
{
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&layer)));
    root->SetSize(QSizeF(1920, 1080));
    TWireGroup* group = nullptr;
    for (int i = 0; i < kComponents; ++i) {
        TWireGroup* parent = root.get();
        if (i < kComponents / 4) {
            // Index 0 passes this test, so group is set before the first child needs it; indexes 0
            // to 499 make the 50 groups.
            if (i % 10 == 0) {
                group = CreateWireComponent<TWireGroup>(root.get(), QStringLiteral("__group__"), &layer, -1);
                group->SetSize(QSizeF(1920, 1080));
            }
            parent = group;
        }
        auto* c = CreateWireComponent<TBenchRect>(parent, QStringLiteral("BenchRect"), &layer, -1);
        const QRectF r = RectOf(i);
        c->SetSize(r.size());
        c->SetPoisition(float(r.x()), float(r.y()));
        // The unsigned product wraps, its low 24 bits become the colour, and the top byte makes it
        // opaque. For i = 1 the result is 0xFF3779B1. PaintPlain repeats the expression, so change
        // both together.
        c->SetColor(0xFF000000u | quint32(i * 2654435761u & 0xFFFFFFu));
    }
    return root;
}

void PaintTree(TWireGroup* root, QImage& img)
{
    img.fill(Qt::white);
    QPainter p(&img);
    PaintItemTree(p, root);
}

void PaintPlain(QImage& img)
{
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < kComponents; ++i)
        p.fillRect(RectOf(i), QColor::fromRgba(0xFF000000u | quint32(i * 2654435761u & 0xFFFFFFu)));
}


void BM_PaintTree(benchmark::State& state)
{
    BenchLayer layer(true);
    // The root is declared after the layer its components were given, so it is destroyed first.
    auto root = BuildPage(layer);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintTree(root.get(), img);
}
BENCHMARK(BM_PaintTree)->Unit(benchmark::kMillisecond);

void BM_PaintPlain(benchmark::State& state)
{
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintPlain(img);
}
BENCHMARK(BM_PaintPlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(
        argc, argv,
        [] {
            LoadWireframeCatalogue();
            return true;
        },
        [] {
            BenchLayer layer(true);
            auto root = BuildPage(layer);
            QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
            const double tree = MedianMs([&] { PaintTree(root.get(), img); }, 7);
            const double plain = MedianMs([&] { PaintPlain(img); }, 7);
            std::printf("%d components into 1920 x 1080\n", kComponents);
            std::printf("subtree renderer: %.2f ms, plain QPainter: %.2f ms (%.2f x)\n", tree, plain, tree / plain);
        });
}
