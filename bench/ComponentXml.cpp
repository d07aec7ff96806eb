// Reading and writing a page of 20,000 components: pugixml's parse of the page, building
// the components from their elements, and writing them back. Prints the last two relative
// to the parse time of the same page.
#include <QCoreApplication>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <fstream>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireGroup.h"
#include "Tavren/Serial/Tavren.XmlBlockReuse.h"
#include "BenchSupport.h"

namespace {

constexpr int kComponents = 20000;


// A page like the ones users keep: mostly plain components, some with changed values,
// every tenth with a page link, every twentieth with an interaction.
std::string MakePage()
{
    std::string s = "<wireup version=\"5.3\" minAllowVersion=\"5.3\" platform=\"WtWeb\"><controls controlCount=\"20000\">";
    for (int i = 0; i < kComponents; ++i) {
        const std::string id = "00000000-0000-4000-8000-" + std::to_string(100000000000LL + i);
        s += "<control controlID=\"" + id + "\" controlTypeID=\"HotSpot\" x=\"" + std::to_string(i % 1000)
            + "\" y=\"" + std::to_string(i / 10) + "\" w=\"100\" h=\"28\" zOrder=\"" + std::to_string(i) + "\">";
        if (i % 3 == 0)
            s += "<caption>Item+" + std::to_string(i) + "</caption><color>4294901760</color>";
        if (i % 7 == 0)
            s += "<opacity>0.5</opacity><locked>True</locked>";
        if (i % 10 == 0)
            s += "<links eventType=\"AtClick\" animate=\"AmNone\" animateAutoDelay=\"0\" animateDuration=\"500\">"
                 "<link targetPageID=\"PAGE-1\" linkType=\"ltPageLink\" isApplyIncludePage=\"False\" title=\"Link\">"
                 "<area shape=\"0\" alt=\"\" ID=\"{A}\" coords=\"(0,0,100,28)\"/></link></links>";
        if (i % 20 == 0)
            s += "<interactiveData><entry title=\"\"><area shape=\"0\" alt=\"\" ID=\"{B}\" coords=\"(0,0,100,28)\"/>"
                 "<events title=\"\"><event eventType=\"atClick\" isChecked=\"True\"><behaviour title=\"\" isChecked=\"True\" "
                 "isWait=\"False\" isLoop=\"False\" execMode=\"emParallel\"><target targetID=\"" + id + "\" isChecked=\"True\" "
                 "isAutoRecovery=\"False\" isLoop=\"False\" execMode=\"emSequence\"><command name=\"Move\" isChecked=\"True\" "
                 "descrition=\"\"><param name=\"ByX\" value=\"200\" varType=\"3\" description=\"\"/></command></target>"
                 "</behaviour></event></events></entry></interactiveData>";
        s += "</control>";
    }
    s += "</controls></wireup>";
    return s;
}

const std::string& Page()
{
    static const std::string page = MakePage();
    return page;
}

void Parse(pugi::xml_document& doc)
{
    doc.load_buffer(Page().data(), Page().size());
}

// The page's top-level controls read by the root group's creation walk, as a page load does.
std::unique_ptr<TWireGroup> Build(const pugi::xml_document& doc, BenchLayer& layer)
{
    std::unique_ptr<TWireGroup> root(CreateWireComponent<TWireGroup>(nullptr, QStringLiteral("__group__"), &layer, -1));
    root->CreateComItemsByXMLNode(doc.child("wireup").child("controls"), nullptr, QPointF(),
                                  TCreateComFromXMLZOrderMode::zmForceEqual, false);
    return root;
}

// Resident memory of the process in bytes (Linux).
long ResidentBytes()
{
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * 4096;
}

// A save as the editor makes it: the page's document keeps its controls element, whose
// old children (the previous save's) give way to the components' elements.
void Write(TWireGroup& root, pugi::xml_document& out)
{
    TXmlBlockReuse reuse;
    pugi::xml_node controls = out.child("wireup").child("controls");
    if (!controls)
        controls = out.append_child("wireup").append_child("controls");
    while (controls.first_child())
        controls.remove_child(controls.first_child());
    root.ChildrenToXML(controls);
}

void BM_ParsePage(benchmark::State& state)
{
    for (auto _ : state) {
        pugi::xml_document doc;
        Parse(doc);
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

void BM_BuildComponents(benchmark::State& state)
{
    pugi::xml_document doc;
    Parse(doc);
    BenchLayer layer;
    for (auto _ : state) {
        auto root = Build(doc, layer);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildComponents)->Unit(benchmark::kMillisecond);

void BM_WriteComponents(benchmark::State& state)
{
    pugi::xml_document doc;
    Parse(doc);
    BenchLayer layer;
    auto root = Build(doc, layer);
    pugi::xml_document out;
    Parse(out);
    for (auto _ : state) {
        Write(*root, out);
        benchmark::DoNotOptimize(out.first_child());
    }
}
BENCHMARK(BM_WriteComponents)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    // Components read the user's options when they are made: load them once up front, from
    // a throwaway folder rather than the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    LoadWireframeCatalogue();
    TWireFactory::RegisterComponentClass<TWireComponent>(QStringLiteral("HotSpot"));

    Page(); // made once, outside every timing

    // Memory first, in a fresh heap: what one page of components adds to the process.
    double perComponent = 0;
    {
        BenchLayer layer;
        pugi::xml_document doc;
        Parse(doc);
        const long before = ResidentBytes();
        auto root = Build(doc, layer);
        perComponent = double(ResidentBytes() - before) / kComponents;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    BenchLayer layer;
    const double parse = MedianMs([] {
        pugi::xml_document doc;
        Parse(doc);
    });
    pugi::xml_document doc;
    Parse(doc);
    // Each run starts from an empty page: freeing the previous page is not building one.
    std::unique_ptr<TWireGroup> root;
    std::vector<double> buildTimes;
    for (int i = 0; i < 5; ++i) {
        root.reset();
        const auto t0 = std::chrono::steady_clock::now();
        root = Build(doc, layer);
        buildTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(buildTimes.begin(), buildTimes.end());
    const double build = buildTimes[buildTimes.size() / 2];

    pugi::xml_document out;
    Parse(out); // the page as loaded: its first save replaces the elements read from the file
    Write(*root, out);
    const double write = MedianMs([&] { Write(*root, out); });
    std::printf("%d components, page of %zu bytes\n", kComponents, Page().size());
    std::printf("pugixml parse: %.2f ms\n", parse);
    std::printf("build from elements: %.2f ms (%.1f x parse)\n", build, build / parse);
    std::printf("write to elements:   %.2f ms (%.1f x parse)\n", write, write / parse);
    std::printf("resident memory per component: %.0f bytes (the component object %zu)\n", perComponent,
                sizeof(TWireComponent));
    benchmark::Shutdown();
    return 0;
}
