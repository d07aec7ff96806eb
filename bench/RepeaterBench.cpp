// Loading and painting a repeater of 1,000 cells (25 columns, 40 rows; each cell a shape and
// a label) relative to the same 1,000 cells' content stored as separate components: 1,000
// groups of the same shape and label at the same places, and the 2,000 components alone.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/kinds/UWireRepeater.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"

namespace {

// Generates page XML for the same grid of cells in three shapes, loads each into a component tree
// and paints it into a picture. ContentXml writes the shape and label shared by all three, and the
// callers differ in what they wrap around them. LoadPage and PaintPage are used both by the
// registered benchmarks and by Measure, whose figures main prints as ratios. The grid constants
// decide cell positions, repeater size and picture size together, so a change to one moves them
// all.
constexpr int kColumns = 25;
constexpr int kRows = 40;
constexpr int kCellW = 60, kCellH = 30, kGap = 10;
// 25 x 70 by 40 x 40 gives 1750 x 1600 pixels, counting one gap after the last column and row.
const QSize kPageSize(kColumns * (kCellW + kGap), kRows * (kCellH + kGap));

// Writes a shape and, 25 pixels to its right, a label, both within a cell of 60 x 30. For ID c2_3
// and repeat R the controls are c2_3s and c2_3l with repeatID RS and RL, and the label reads c2_3.
// With an empty ARepeat the repeatID attributes are left out, which is what the pages without a
// repeater need.
QString ContentXml(const QString& AID, int AX, int AY, const QString& ARepeat)
{
    return QStringLiteral(R"(<control controlID="%1s" controlTypeID="Shape" x="%2" y="%3" w="20" h="20" zOrder="0"%4>)"
                          R"(<color>4294901760</color></control>)"
                          R"(<control controlID="%1l" controlTypeID="Label" x="%5" y="%3" w="30" h="20" zOrder="1"%6>)"
                          R"(<text>%1</text></control>)")
        .arg(AID)
        .arg(AX)
        .arg(AY)
        .arg(ARepeat.isEmpty() ? QString() : QStringLiteral(R"( repeatID="%1S")").arg(ARepeat))
        .arg(AX + 25)
        .arg(ARepeat.isEmpty() ? QString() : QStringLiteral(R"( repeatID="%1L")").arg(ARepeat));
}

QString RepeaterPageXml()
{
    // Every cell carries the same repeatID RC, and its contents the same RS and RL, while the
    // control IDs differ from cell to cell.
    QString cells;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const QString id = QStringLiteral("c%1_%2").arg(r).arg(c);
            // Row 2, column 3 lies at x 210, y 80 with zOrder 53. The contents start at 0, 0
            // because they are placed relative to their cell. They are appended after the arg
            // calls, so those calls never scan them.
            cells += QStringLiteral(R"(<control controlID="%1" controlTypeID="RepeaterItem" x="%2" y="%3" w="%4" h="%5" )"
                                    R"(zOrder="%6" repeatID="RC"><row>%7</row><col>%8</col><groupChildrenDescriptors>)")
                         .arg(id)
                         .arg(c * (kCellW + kGap))
                         .arg(r * (kCellH + kGap))
                         .arg(kCellW)
                         .arg(kCellH)
                         .arg(r * kColumns + c)
                         .arg(r)
                         .arg(c)
                + ContentXml(id, 0, 0, QStringLiteral("R")) + QStringLiteral("</groupChildrenDescriptors></control>");
        }
    // One gap is taken off each way because none follows the last column or row, giving 1740 x
    // 1590. Placeholder %5 occurs twice, so a single arg sets both gaps.
    return QStringLiteral(R"(<c><control controlID="rep" controlTypeID="Repeater" x="0" y="0" w="%1" h="%2" zOrder="0">)"
                          R"(<borderVisible>False</borderVisible><itemWidth>%3</itemWidth><itemHeight>%4</itemHeight>)"
                          R"(<horiGap>%5</horiGap><vertGap>%5</vertGap><groupChildrenDescriptors>)")
               .arg(kColumns * (kCellW + kGap) - kGap)
               .arg(kRows * (kCellH + kGap) - kGap)
               .arg(kCellW)
               .arg(kCellH)
               .arg(kGap)
        + cells + QStringLiteral("</groupChildrenDescriptors></control></c>");
}

// The same content without a repeater: in groups at the cells' places, or loose on the page.
QString SeparatePageXml(bool AGrouped)
{
    // Loose components share one parent, so the zOrder 0 and 1 from ContentXml are rewritten to 2z
    // and 2z + 1: cell 53 gets 106 and 107. The replacements do not disturb each other, since the
    // first leaves an even number, which the second, looking for 1, cannot match.
    QString xml = QStringLiteral("<c>");
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const QString id = QStringLiteral("g%1_%2").arg(r).arg(c);
            // The same positions and row-by-row numbering as in RepeaterPageXml; the two must stay
            // equal for the comparison to hold.
            const int x = c * (kCellW + kGap), y = r * (kCellH + kGap), z = r * kColumns + c;
            if (AGrouped)
                xml += QStringLiteral(R"(<control controlID="%1" controlTypeID="__group__" x="%2" y="%3" w="%4" h="%5" )"
                                      R"(zOrder="%6"><groupChildrenDescriptors>)")
                           .arg(id)
                           .arg(x)
                           .arg(y)
                           .arg(kCellW)
                           .arg(kCellH)
                           .arg(z)
                    + ContentXml(id, 0, 0, QString()) + QStringLiteral("</groupChildrenDescriptors></control>");
            else
                xml += ContentXml(id, x, y, QString()).replace(QStringLiteral(R"(zOrder="0")"),
                                                                QStringLiteral(R"(zOrder="%1")").arg(2 * z))
                           .replace(QStringLiteral(R"(zOrder="1")"), QStringLiteral(R"(zOrder="%1")").arg(2 * z + 1));
        }
    return xml + QStringLiteral("</c>");
}

std::unique_ptr<TWireRootGroup> LoadPage(BenchLayer& ALayer, const QString& AXml)
{
    // The root is given a pointer to the layer, so the layer has to outlive it. Callers declare
    // the layer first, which makes the root go first.
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&ALayer)));
    root->SetSize(QSizeF(kPageSize));
    root->CreateComItemsByXMLStr(AXml, nullptr, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual, false);
    return root;
}

void PaintPage(TWireRootGroup* ARoot, QImage& AImg)
{
    // Clearing to white is part of the timed paint for every variant. The painter ends when it
    // leaves scope, before the picture is filled again.
    AImg.fill(Qt::white);
    QPainter p(&AImg);
    PaintItemTree(p, ARoot);
}

struct TFigures {
    double Load = 0, Paint = 0;
};

TFigures Measure(const QString& AXml)
{
    BenchLayer layer(true);
    QImage img(kPageSize, QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<TWireRootGroup> root;
    TFigures f;
    f.Load = MedianMs([&] {
        // Drops the previous page before loading the next, so two never exist at once. From the
        // second run on, the time therefore includes destroying a page, unlike in BM_Load1000.
        root.reset();
        root = LoadPage(layer, AXml);
    });
    // Paints the page left by the last load run, so the loading above must come first.
    f.Paint = MedianMs([&] { PaintPage(root.get(), img); }, 7);
    return f;
}

// False selects the grouped page; the loose one is measured by main alone.
QString PageXml(bool ARepeater)
{
    return ARepeater ? RepeaterPageXml() : SeparatePageXml(true);
}

void BM_Load1000(benchmark::State& state, bool ARepeater)
{
    const QString xml = PageXml(ARepeater);
    BenchLayer layer(true);
    for (auto _ : state) {
        auto root = LoadPage(layer, xml);
        benchmark::DoNotOptimize(root.get());
        // Destroying the page is kept out of the load time. The layer and the XML are made once,
        // before the loop.
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
// The captured flag picks the page, and the name beside it labels the result.
BENCHMARK_CAPTURE(BM_Load1000, Repeater, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load1000, Groups, false)->Unit(benchmark::kMillisecond);

void BM_Paint1000(benchmark::State& state, bool ARepeater)
{
    BenchLayer layer(true);
    // Loaded before the loop, so the iterations measure painting alone.
    auto root = LoadPage(layer, PageXml(ARepeater));
    QImage img(kPageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintPage(root.get(), img);
}
BENCHMARK_CAPTURE(BM_Paint1000, Repeater, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Paint1000, Groups, false)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QGuiApplication app(argc, argv);
    // The page XML names its controls by type, so the catalogue and the kinds are set up before
    // the first page is loaded.
    LoadWireframeCatalogue();
    RegisterWireKinds();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // The page really holds 1,000 cells of two components each.
    {
        BenchLayer layer(true);
        auto root = LoadPage(layer, RepeaterPageXml());
        // The first item is read only when the root holds exactly one, and the cast gives null for
        // any other class. Either case prints 0 cells, which shows that the figures below do not
        // describe a full repeater.
        auto* repeater = root->Count() == 1 ? qobject_cast<TWireRepeater*>(root->Items().first()) : nullptr;
        const qsizetype cells = repeater ? repeater->Cells().size() : 0;
        std::printf("repeater cells loaded: %lld of %d\n", static_cast<long long>(cells), kRows * kColumns);
    }
    // Each call makes its own layer, picture and page, so the three variants share no components.
    const TFigures repeater = Measure(RepeaterPageXml());
    const TFigures grouped = Measure(SeparatePageXml(true));
    const TFigures loose = Measure(SeparatePageXml(false));
    std::printf("load: repeater %.2f ms, 1,000 groups %.2f ms (%.2f x), 2,000 loose components %.2f ms (%.2f x)\n",
                repeater.Load, grouped.Load, repeater.Load / grouped.Load, loose.Load, repeater.Load / loose.Load);
    std::printf("paint %d x %d: repeater %.2f ms, 1,000 groups %.2f ms (%.2f x), loose %.2f ms (%.2f x)\n",
                kPageSize.width(), kPageSize.height(), repeater.Paint, grouped.Paint, repeater.Paint / grouped.Paint,
                loose.Paint, repeater.Paint / loose.Paint);
    // Below 1 the repeater is cheaper overall: 4 + 2 ms against 5 + 3 ms prints 0.75 x.
    std::printf("load and paint against 1,000 groups: %.2f x\n",
                (repeater.Load + repeater.Paint) / (grouped.Load + grouped.Paint));
    benchmark::Shutdown();
    return 0;
}
