// Laying out and painting 2,000 labels (the Label kind) of mixed sizes into a 1920 x 1080
// picture, a new text each round, relative to QPainter::drawText of the same strings at the
// same places; and a quick preview of a 500-component page, from the start of the load to
// the picture.
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <pugixml.hpp>

#include "BenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UWireQuickPreviewWorkerLayer.h"
#include "components/kinds/UWireLabels.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWirePageDocument_new.h"
#include "components/model/UWireRootGroup.h"

namespace {

// Index formulas give each label its place, text size and words, and both painters call the same
// functions, so the label tree and the plain drawText loop work from equal input. BuildPage
// creates the labels once; LayoutAndPaint then changes their texts and paints the tree, while
// DrawTextPlain keeps no components at all. The preview path is separate: PreviewPage writes the
// page as XML, and QuickPreviewMs loads it and pumps events until the layer reports that it is
// done. main prepares options, language, models, fonts and kinds first, runs the registered
// benchmarks, then measures again for the printed ratios.
constexpr int kComponents = 2000;
const QString kFont = QStringLiteral("DejaVu Sans");

// Label 100 gets x = 3700 % 1800 = 100, y = 5300 % 1000 = 300, width 90 and height 40. x stays
// below 1800 and y below 1000, so the top left corner falls inside the picture.
QRectF RectOf(int i)
{
    return QRectF((i * 37) % 1800, (i * 53) % 1000, 80 + i % 90, 20 + i % 40);
}
// Pixel sizes cycle from 10 to 30. The height table in LineHeightOf relies on index 20 giving the
// largest.
int SizeOf(int i)
{
    return 10 + i % 21;
}
// A text of one to nine words; the round's number ends it, so that no round finds its texts
// laid out by an earlier one.
QString TextOf(int i, int round)
{
    static const char* words[] = { "Save", "the", "form", "before", "leaving", "this", "page", "now", "Settings", "x" };
    QString s;
    // TextOf(11, 3) takes 11 % 9 + 1 = 3 words starting at words[1], which gives "the form before
    // 3".
    for (int w = 0; w <= i % 9; ++w)
        s += QString::fromLatin1(words[(i + w) % 10]) + QLatin1Char(' ');
    return s + QString::number(round);
}

std::unique_ptr<TWireRootGroup> BuildPage(BenchLayer& layer)
{
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&layer)));
    root->SetSize(QSizeF(1920, 1080));
    for (int i = 0; i < kComponents; ++i) {
        // The cast is unchecked, so the kind name has to stay one that the factory builds as a
        // TWireLabel. LayoutAndPaint casts the root's items the same way and needs them all to be
        // labels.
        auto* c = static_cast<TWireLabel*>(TWireFactory::CreateComponent(QStringLiteral("Label"), root.get(), &layer, -1));
        const QRectF r = RectOf(i);
        // Just the place is taken from the rectangle; its width and height are used in
        // PreviewPage.
        c->SetPoisition(float(r.x()), float(r.y()));
        c->SetTextFontFamily(kFont);
        c->SetTextSize(SizeOf(i));
    }
    return root;
}

// New texts (so every label measures and lays its text out again), then the page painted.
void LayoutAndPaint(TWireRootGroup* root, QImage& img, int round)
{
    int i = 0;
    for (TWireComponent* c : root->Items()) {
        // Adding the round to the index changes the words and the length as well as the final
        // number: label 0 in round 1 reads "the form 1".
        static_cast<TWireLabel*>(c)->SetText(TextOf(i + round, round));
        ++i;
    }
    img.fill(Qt::white);
    QPainter p(&img);
    PaintItemTree(p, root);
}

// The same strings in the same font, each on one line at the label's place and line height.
// The line height of each text size, as the label sizes itself.
double LineHeightOf(int i)
{
    // Filled on the first call and kept, so later rounds pay for a lookup instead of font metrics.
    // The index is the pixel size itself, 0 to 30; entry 0 just keeps the two aligned and is
    // measured at 1, because Qt requires a pixel size above zero.
    static const std::vector<double> heights = [] {
        std::vector<double> h;
        for (int size = 0; size <= SizeOf(20); ++size) {
            QFont f(kFont);
            f.setPixelSize(std::max(size, 1));
            h.push_back(std::ceil(QFontMetricsF(f).height()));
        }
        return h;
    }();
    return heights[size_t(SizeOf(i))];
}

void DrawTextPlain(QImage& img, int round)
{
    img.fill(Qt::white);
    QPainter p(&img);
    QFont f(kFont);
    for (int i = 0; i < kComponents; ++i) {
        f.setPixelSize(SizeOf(i));
        p.setFont(f);
        p.setPen(Qt::black);
        const QRectF r = RectOf(i);
        // The rectangle reaches to the right edge of the picture instead of the label's width, so
        // a long text is not cut at that width.
        const QRectF line(r.x(), r.y(), 1920 - r.x(), LineHeightOf(i));
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, TextOf(i + round, round));
    }
}

// Fixed page settings for the preview layer, with the same picture size and font as the label
// benchmark.
class PreviewDocument : public TWirePageDocument {
public:
    TWireScreenOrientation GetScreenOrientation() const override { return TWireScreenOrientation::WoPortrait; }
    QSize PageSize() const override { return QSize(1920, 1080); }
    TWirePlatform GetWirePlatform() const override { return TWirePlatform::WtWeb; }
    int FontSize() const override { return 0; }
    QString FontFamily() const override { return kFont; }
};

pugi::xml_document PreviewPage()
{
    QString controls;
    for (int i = 0; i < 500; ++i) {
        const QRectF r = RectOf(i);
        // The text has to be the last argument: its spaces become %20, which a later arg() call
        // would take for a placeholder. Every tenth control is a Panel, which makes 50 panels and
        // 450 labels.
        controls += QStringLiteral(R"(<control controlID="C%1" controlTypeID="%2" x="%3" y="%4" w="%5" h="%6" zOrder="%1"><text>%7</text></control>)")
                        .arg(i)
                        .arg(i % 10 == 0 ? "Panel" : "Label")
                        .arg(r.x())
                        .arg(r.y())
                        .arg(r.width())
                        .arg(r.height())
                        .arg(QString(TextOf(i, 0)).replace(' ', QStringLiteral("%20")));
    }
    pugi::xml_document doc;
    doc.load_string(("<wireup><controls>" + controls + "</controls></wireup>").toUtf8().constData());
    return doc;
}

double QuickPreviewMs(const pugi::xml_document& doc)
{
    PreviewDocument page;
    TWireQuickPreviewWorkerLayer layer;
    bool done = false;
    // Set before the load starts, so that its end cannot be missed; the wait below finishes once
    // this handler has run. The page is declared before the layer that receives its pointer, and
    // so outlives it.
    layer.OnLoadDoneEvent = [&](TWireQuickPreviewWorkerLayer*) { done = true; };
    layer.LoadPageData(nullptr, &page);
    const auto t0 = std::chrono::steady_clock::now();
    layer.StartCreateComponent(doc);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_TextComponents(benchmark::State& state)
{
    // BuildPage hands the root a pointer to this layer. Declared first, the layer is destroyed
    // after the page.
    BenchLayer layer(true);
    auto root = BuildPage(layer);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state)
        LayoutAndPaint(root.get(), img, ++round);
}
BENCHMARK(BM_TextComponents)->Unit(benchmark::kMillisecond);

void BM_DrawTextPlain(benchmark::State& state)
{
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    for (auto _ : state)
        DrawTextPlain(img, ++round);
}
BENCHMARK(BM_DrawTextPlain)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QGuiApplication app(argc, argv);
    GetAppOption();
    LanguageManager()->LoadDefaultLanguage();
    TWireComModelManager::Instance().Init(TWireComponentSkinType::WcWireframe);
    TWireComModelManager::Instance().Load();
    GetFontManager()->Load();
    // Kinds are registered before the first BuildPage call, which asks the factory for a component
    // by its kind name.
    RegisterWireKinds();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    BenchLayer layer(true);
    auto root = BuildPage(layer);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int round = 0;
    // One counter runs through both measurements, so no round number comes up twice and the labels
    // get a changed text on each run.
    const double components = MedianMs([&] { LayoutAndPaint(root.get(), img, ++round); }, 7);
    const double plain = MedianMs([&] { DrawTextPlain(img, ++round); }, 7);
    // The same labels painted again with their texts unchanged (a repaint).
    const double repaint = MedianMs(
        [&] {
            img.fill(Qt::white);
            QPainter p(&img);
            PaintItemTree(p, root.get());
        },
        7);
    std::printf("%d labels into 1920 x 1080, a new text each round\n", kComponents);
    std::printf("layout and paint: %.2f ms, QPainter::drawText: %.2f ms (%.2f x)\n", components, plain,
                components / plain);
    std::printf("repaint with the texts unchanged: %.2f ms (%.2f x drawText)\n", repaint, repaint / plain);
    const pugi::xml_document page = PreviewPage();
    QuickPreviewMs(page); // warm-up: pictures and fonts loaded once
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(QuickPreviewMs(page));
    // With five sorted times, index 2 is the median, so one slow run does not move the result.
    std::sort(times.begin(), times.end());
    std::printf("quick preview of a 500-component page, start to picture: %.2f ms\n", times[2]);
    benchmark::Shutdown();
    return 0;
}
