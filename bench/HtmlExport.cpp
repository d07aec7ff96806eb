// The HTML package of a 200-page mobile project (150 components a page, each page with a
// link and a show/hide interaction) against drawing its page pictures alone on the same
// render pool. Prints both times and their ratio (target at most 1.3).
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchPageProject.h"
#include "BenchSupport.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "PWirefold/Export/UWireExportHtml.h"
#include "components/kinds/factory/UWireKindTable.h"

namespace {

// Gives the two extra controls for one page. The first arg fills both places marked %1, the second
// the link's target: for APage 5 the controls are link5 and toggle5, and the link leads to P6. The
// toggle acts on c3, so the page needs a control with that ID.
QString Interactions(int APage)
{
    return QStringLiteral(
               R"X(<control controlID="link%1" controlTypeID="Shape" x="10" y="620" w="100" h="30" zOrder="900">)X"
               R"X(<links><link targetPageID="P%2" linkType="ltPageLink"><area shape="0" coords="(0,0,100,30)"/></link></links></control>)X"
               R"X(<control controlID="toggle%1" controlTypeID="Shape" x="120" y="620" w="100" h="30" zOrder="901"><interactiveData><entry title="">)X"
               R"X(<area shape="0" alt="" coords="(0,0,100,30)"/><events title=""><event eventType="atClick" isChecked="True">)X"
               R"X(<behaviour title="" isChecked="True" isWait="False" isLoop="False" execMode="emParallel">)X"
               R"X(<target targetID="c3" isChecked="True" isAutoRecovery="False" isLoop="False" execMode="emSequence">)X"
               R"X(<command name="Change Visibility" isChecked="True" descrition=""><param name="Value" value="2" varType="3" description=""/>)X"
               R"X(</command></target></behaviour></event></events></entry></interactiveData></control>)X")
        .arg(APage)
        .arg(APage + 1);
}

// Shared by the measurements below and filled by setUp in main, so nothing here may run before it.
// The pointer is set by OpenProject, and the shared_ptr that setUp returns carries the project on
// to RunBench.
benchpages::TProject* GProject = nullptr;
QByteArray GTemplate;
QByteArray GSource;

// The project archive: the index and every page under "WFX/".
QByteArray SourceArchive()
{
    TZipArchive zip;
    zip.Write(IndexEntryName, "<project name=\"Bench\"/>");
    // The page ID becomes the entry name, so a page with ID P7 is stored as "WFX/P7.wfx".
    for (TWirePage* page : GProject->Pages)
        zip.Write(QStringLiteral("WFX/") + page->ID() + QStringLiteral(".wfx"),
                  GProject->Doc.FStore.LoadResource(page->GetPath()));
    return zip.Commit();
}

double PicturesAlone()
{
    // The inputs and the pool are made outside the timed lambda, so the median of three covers the
    // rendering alone.
    const std::vector<TPageRenderInput> inputs = GProject->Inputs();
    TPageRenderPool pool;
    return MedianMs(
        [&] {
            // Each picture is dropped once its width is read. Nothing is encoded or kept, which
            // makes this the baseline for the package.
            pool.Render(inputs, HtmlPackage::PageOptions(),
                        [&](TPageRenderResult&& r) { benchmark::DoNotOptimize(r.Image.width()); });
        },
        3);
}

double Package()
{
    // Collected before the timing, as in PicturesAlone, so that the ratio compares like with like.
    const std::vector<TPageRenderInput> inputs = GProject->Inputs();
    return MedianMs([&] { benchmark::DoNotOptimize(HtmlPackage::Export(GTemplate, GSource, THtmlOptions(), inputs).size()); },
                    3);
}

void BM_PicturesAlone(benchmark::State& state)
{
    // SetIterationTime takes seconds while the measurements return milliseconds, hence the
    // division.
    for (auto _ : state)
        state.SetIterationTime(PicturesAlone() / 1000);
}
// One iteration is enough, since it already reports the median of three full renderings.
BENCHMARK(BM_PicturesAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_HtmlPackage(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(Package() / 1000);
}
BENCHMARK(BM_HtmlPackage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    const auto setUp = []() -> std::shared_ptr<benchpages::TProject> {
        // The project has to be open before SourceArchive runs, because that reads the pages
        // through GProject.
        auto project = benchpages::OpenProject(GProject, &Interactions);
        QFile templateFile(QStringLiteral(WIREFOLD_HTML_TEMPLATE));
        // Without the template there is no package to build, so setUp prints the path and returns
        // null instead of a project.
        if (!templateFile.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "The web player template is missing: %s\n", WIREFOLD_HTML_TEMPLATE);
            return nullptr;
        }
        GTemplate = templateFile.readAll();
        GSource = SourceArchive();
        return project;
    };
    return RunBench(argc, argv, setUp, [] {
        const double pictures = PicturesAlone(), package = Package();
        // The two stages of the package: drawing and encoding on the pool, packing on one thread.
        std::vector<THtmlPage> pages;
        const double drawing = MedianMs(
            [&] {
                // Emptied on each run, so that after the median the vector holds one set of pages,
                // that of the last run, for AddPages below.
                pages.clear();
                // Unlike in PicturesAlone, the pool is started and the inputs are gathered inside
                // the timing, so this figure includes both.
                TPageRenderPool pool;
                // RenderPage takes the place of the pool's default drawing, and each result is
                // moved into a package page. The callback appends without a lock, which holds only
                // while Render hands over its results one at a time.
                pool.Render(
                    GProject->Inputs(), HtmlPackage::PageOptions(),
                    [&](TPageRenderResult&& r) { pages.push_back(HtmlPackage::ToPackagePage(std::move(r))); },
                    &HtmlPackage::RenderPage);
            },
            3);
        const double text =
            MedianMs([&] { benchmark::DoNotOptimize(HtmlPackage::BuildText(GTemplate, GSource, THtmlOptions()).size()); }, 3);
        // Built once more outside the timing, because the measurement above kept only the size.
        // The three AddPages runs all start from this same text package.
        const QByteArray textPackage = HtmlPackage::BuildText(GTemplate, GSource, THtmlOptions());
        const double adding =
            MedianMs([&] { benchmark::DoNotOptimize(HtmlPackage::AddPages(textPackage, pages).size()); }, 3);
        std::printf("%d mobile pages of %d components, a link and an interaction each\n", benchpages::kPages,
                    benchpages::kComponents);
        // Pictures in 400 ms and a package in 500 ms would print 1.25 x, within the target.
        std::printf("page pictures alone: %.0f ms; HTML package: %.0f ms; %.2f x (target at most 1.3 x)\n", pictures, package,
                    package / pictures);
        // One more export just for its size, as Package() discards the bytes it makes.
        const QByteArray sample = HtmlPackage::Export(GTemplate, GSource, THtmlOptions(), GProject->Inputs());
        std::printf("package size: %.1f MB\n", double(sample.size()) / (1 << 20));
        std::printf("of the package: drawing and encoding %.0f ms; packing the text %.0f ms (meanwhile), adding the pages %.0f ms\n",
                    drawing, text, adding);
    });
}
