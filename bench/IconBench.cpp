// Icon libraries: one search keystroke over 10,000 vector icons (the panel's search box and
// the group's own search), and painting 2,000 icon components relative to 2,000 plain
// components.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "components/kinds/UWireIcons.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "libraries/icons/FrameIconPanel.h"
#include "libraries/icons/UIconManager.h"

namespace {

constexpr int kIcons = 10000;
constexpr int kComponents = 2000;
// The moduli of 18 in MakeArchive are the length of this list, so a word added or removed means
// changing them too.
const char* const kWords[] = {"arrow", "chevron", "user", "person", "file", "folder", "home", "star", "heart",
                              "camera", "phone", "mail", "cloud", "lock", "key", "bell", "cart", "music"};

// An archive of 10,000 glyphs with about 30 characters of search words each.
QByteArray MakeArchive()
{
    TZipArchive zip;
    QString items;
    for (int i = 0; i < kIcons; ++i) {
        // The ID is the code point in hexadecimal: icon 100 is E064.svg. From icon 8192 on it has
        // five digits.
        const QString id = QString::number(0xE000 + i, 16).toUpper() + QStringLiteral(".svg");
        // A rectangle from x = 2 to x = 4..21, so there are 18 different shapes, all inside the 24
        // x 24 view box.
        zip.Write(id, QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M2 2H") +
                          QByteArray::number(4 + i % 18) + "V22H2Z\"/></svg>");
        // The three divisors combine the words differently from icon to icon, and n%5 adds a term
        // of its own. Icon 100 gets "phone,folder,key,n100", from the indices 10, 5 and 14.
        items += QStringLiteral("<item id=\"%1\"><group>Symbol</group><searchKey><enUS>%2,%3,%4,n%5</enUS></searchKey></item>")
                     .arg(id, QLatin1String(kWords[i % 18]), QLatin1String(kWords[(i / 18) % 18]),
                          QLatin1String(kWords[(i / 7) % 18]))
                     .arg(i);
    }
    // Written after the loop, because the index lists every item gathered there.
    zip.Write(QStringLiteral("index.xml"),
              QStringLiteral("<Assets><params Name=\"BenchFont\" OwnerType=\"CtSystem\" SortType=\"StNone\"/>"
                             "<groups><group name=\"Symbol\" priority=\"0\" langKey=\"IconTagSymbol\"/></groups><items>%1</items></Assets>")
                  .arg(items)
                  .toUtf8());
    return zip.Commit();
}

struct TBenchIcons {
    // Declared before the manager and so destroyed after it: the folder outlasts the manager that
    // loads from it.
    QTemporaryDir Dir;
    TIconManager Manager;
    TBenchIcons()
    {
        QFile f(Dir.filePath(QStringLiteral("svg/BenchFont.wfi2")));
        // The folder has to exist before the file can be opened in it, as opening for writing
        // creates no folders.
        QDir().mkpath(Dir.filePath(QStringLiteral("svg")));
        QDir().mkpath(Dir.filePath(QStringLiteral("png")));
        f.open(QIODevice::WriteOnly);
        f.write(MakeArchive());
        // Closing flushes the archive to disk, so that LoadLibrary below finds it complete.
        f.close();
        Manager.SetCheckFonts(false);
        Manager.IconLibrary().SetWorkerDir(Dir.filePath(QStringLiteral("png")));
        Manager.IconLibrary().SetLoadFiles({});
        Manager.SvgLibrary().SetWorkerDir(Dir.filePath(QStringLiteral("svg")));
        // The file is named without its folder and extension: BenchFont stands for
        // svg/BenchFont.wfi2.
        Manager.SvgLibrary().SetLoadFiles({QStringLiteral("BenchFont")});
        // Comes last, once both libraries have their folder and file list.
        Manager.LoadLibrary(true);
    }
};

TBenchIcons& Icons()
{
    // Built on the first call and shared from then on. Since main makes that call before the
    // benchmarks run, no timing includes writing or loading the archive.
    static TBenchIcons icons;
    return icons;
}

const QString kTyped = QStringLiteral("chevron");

// One keystroke in the panel's search box: the search and its first page of results.
double PanelKeystroke(TFrame_IconGroup& AFrame, int AChars)
{
    TKvSearchEdit* edit = AFrame.SearchEdit();
    // The text is set once, outside the timing. TimerFired is then called directly, so the nine
    // runs measure the search without the wait for the typing delay.
    edit->setText(kTyped.left(AChars));
    return MedianMs([&] { edit->TimerFired(); }, 9);
}

void BM_GroupSearchKeystroke(benchmark::State& state)
{
    const QString text = kTyped.left(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Icons().Manager.SvgLibrary().Search(text));
}
// One benchmark for each length of the typed word, from "c" to "chevron".
BENCHMARK(BM_GroupSearchKeystroke)->DenseRange(1, 7)->Unit(benchmark::kMillisecond);

// The plain component of the comparison: a single filled rectangle.
class TBenchRect : public TWireComponent {
protected:
    void DrawComponent(QPainter& p) override { p.fillRect(LocalRect(), QColor::fromRgba(GetColor())); }
};

QRectF RectOf(int i)
{
    // Spreads the components without random numbers, so both pages have the same layout. Component
    // 100 stands at (100, 300) with a side of 32. The sides are 24, 32 or 40, and the largest
    // offsets still leave each component inside the 1920 x 1080 page.
    return QRectF((i * 37) % 1800, (i * 53) % 1000, 24 + (i % 3) * 8, 24 + (i % 3) * 8);
}

std::unique_ptr<TWireRootGroup> BuildPage(BenchLayer& ALayer, bool AIcons)
{
    // The page is built on ALayer, which is only borrowed here, so the caller must keep the layer
    // alive longer than the returned root.
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&ALayer)));
    root->SetSize(QSizeF(1920, 1080));
    for (int i = 0; i < kComponents; ++i) {
        TWireComponent* c = nullptr;
        if (AIcons) {
            auto* icon = CreateWireComponent<TWireIcon>(root.get(), QStringLiteral("Icon"), &ALayer, -1);
            TSvgAssetData svg;
            svg.SetFontName(QStringLiteral("BenchFont"));
            // As 7 and 60 share no factor, this runs through 60 different glyphs, E000 to E03B.
            // The 2,000 icons therefore repeat a small set, as a real page would.
            svg.SetFontCode(0xE000 + (i * 7) % 60);
            icon->SetSvgData(&svg);
            c = icon;
        } else {
            c = CreateWireComponent<TBenchRect>(root.get(), QStringLiteral("BenchRect"), &ALayer, -1);
        }
        const QRectF r = RectOf(i);
        c->SetSize(r.size());
        c->SetPoisition(float(r.x()), float(r.y()));
        // Opaque greys in four steps, from black to 0xBDBDBD.
        c->SetColor(0xFF000000u | quint32((i % 4) * 0x3F3F3F));
    }
    return root;
}

void Paint(TWireGroup* ARoot, QImage& AImg)
{
    // The clearing is part of the timing for both pages, so it pulls their ratio slightly towards
    // 1.
    AImg.fill(Qt::white);
    QPainter p(&AImg);
    PaintItemTree(p, ARoot);
}

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    LoadWireframeCatalogue();
    RegisterIconLibraryLookups();
    TBenchIcons& icons = Icons();
    // The bench's own manager answers the icon components' look-ups.
    TBasicIconLibrary lookups;
    // The lambda keeps a reference to the static from Icons(), which outlives main, so the look-up
    // stays valid for as long as the components use it.
    lookups.FindSvg = [&icons](const QString& AID) { return icons.Manager.FindSvgContents(AID); };
    SetBasicIconLibrary(lookups);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("%d vector icons\n", int(icons.Manager.SvgLibrary().GetAllAssets().size()));
    TFrame_IconGroup frame(nullptr, &icons.Manager, true);
    frame.resize(320, 700);
    // The library has to be built before the first search is timed.
    frame.BuildLibrary();
    double worst = 0;
    for (int n = 1; n <= kTyped.size(); ++n) {
        const double ms = PanelKeystroke(frame, n);
        // The slowest prefix is what counts against the target, not the average.
        worst = std::max(worst, ms);
        std::printf("keystroke \"%s\": %.2f ms (%d results)\n", qPrintable(kTyped.left(n)), ms,
                    int(frame.SearchEdit()->SearchResults().size()));
    }
    std::printf("slowest search keystroke in the panel: %.2f ms (target under 16 ms)\n", worst);

    // Declared before the two pages, so it is destroyed after them.
    BenchLayer layer(true);
    auto iconsPage = BuildPage(layer, true);
    auto plainPage = BuildPage(layer, false);
    QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    Paint(iconsPage.get(), img); // the first paint reads the glyphs
    // With the glyphs already read, this measures repeated painting and not loading.
    const double iconMs = MedianMs([&] { Paint(iconsPage.get(), img); }, 7);
    const double plainMs = MedianMs([&] { Paint(plainPage.get(), img); }, 7);
    std::printf("%d icon components: %.2f ms, %d plain components: %.2f ms (%.1f x)\n", kComponents, iconMs,
                kComponents, plainMs, iconMs / plainMs);
    benchmark::Shutdown();
    return 0;
}
