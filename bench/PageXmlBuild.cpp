// The run's page document: a page of 5,000 components that shows three other pages of
// 1,000 components each, built with the included pages expanded; and fresh identifiers for
// a pasted fragment of 5,000 components with 5,000 interaction targets. Each is printed
// beside a plain copy of what it works on, the floor it pays: the build beside a copy of
// the page, the identifiers beside a copy of the fragment.
#include <QApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "CanvasBenchSupport.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "components/model/UWireControlXmlFixup.h"

namespace {

// Sets up one in-memory project and one XML fragment, then times work on each against a plain
// pugixml copy. Project() creates the included pages, then the main page whose links carry their
// IDs; Fragment() creates the text for the identifier runs. Both are built once and shared by the
// benchmarks and by Report, which measures again with its own medians to print the ratios. The
// timed code has to leave the shared page and text as they are, or later figures would describe
// different input.
QString Page(int ACount, const QString& AExtra)
{
    // The two-string form of arg fills both places in one pass, so a percent sign followed by a
    // digit inside the generated controls is not taken for a placeholder.
    return QStringLiteral(R"(<wireup platform="WtWeb" measureW="1200" measureH="5000"><controls>%1%2</controls></wireup>)")
        .arg(benchcanvas::Controls(ACount, 1200, 5000), AExtra);
}

QString Including(int AIndex, const QString& APageID)
{
    // Index 0 gives a scroll area a0 holding a viewport v0, whose link names the page to include.
    // The index keeps these IDs distinct among the three includes.
    return QStringLiteral(R"(<control controlID="a%1" controlTypeID="ScrollArea" x="0" y="0" w="300" h="300"><groupChildrenDescriptors>)"
                          R"(<control controlID="v%1" controlTypeID="ScrollViewPort" x="0" y="0" w="300" h="300">)"
                          R"(<links><link linkType="ltIncludePage" isApplyIncludePage="True" targetPageID="%2"/></links>)"
                          R"(</control></groupChildrenDescriptors></control>)")
        .arg(AIndex)
        .arg(APageID);
}

struct TIncludingProject {
    benchcanvas::TBenchDocument Doc;
    TWirePage* Main = nullptr;

    TWirePage* Add(const QString& AXml)
    {
        // Doc makes the page and the caller gets a plain pointer. The XML is stored on both sides
        // of RecyclePage, so the store ends up holding AXml even if recycling touches the entry.
        TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("p"));
        Doc.FStore.AddResource(page->GetPath(), AXml.toUtf8());
        page->RecyclePage();
        Doc.FStore.AddResource(page->GetPath(), AXml.toUtf8());
        return page;
    }
    TIncludingProject()
    {
        // The included pages are added first because the main page's XML must contain their IDs.
        QString includes;
        for (int i = 0; i < 3; ++i)
            includes += Including(i, Add(Page(1000, QString()))->ID());
        Main = Add(Page(5000, includes));
        // Whatever the first request for the document costs is spent here, outside the timed
        // loops.
        Main->PageDocument();
    }
};

TIncludingProject& Project()
{
    // A function-local static is built on the first call and reused by every later one.
    static TIncludingProject project;
    return project;
}

void BM_CopyPage(benchmark::State& state)
{
    const pugi::xml_document& source = Project().Main->PageDocument()->XmlDocument();
    for (auto _ : state) {
        pugi::xml_document copy;
        // reset makes a deep copy of the whole tree. The copy is a local of the loop, so freeing
        // it is timed too.
        copy.reset(source);
        benchmark::DoNotOptimize(copy.first_child());
    }
}
BENCHMARK(BM_CopyPage)->Unit(benchmark::kMillisecond);

void BM_BuildPageXMLWithIncludes(benchmark::State& state)
{
    for (auto _ : state) {
        auto built = BuildPageXMLWithIncludes(Project().Main);
        benchmark::DoNotOptimize(built.get());
    }
}
BENCHMARK(BM_BuildPageXMLWithIncludes)->Unit(benchmark::kMillisecond);

const QByteArray& Fragment()
{
    static const QByteArray text = [] {
        QString fragment = QStringLiteral("<root>");
        // Since 7 and 5000 share no factor, each number from 0 to 4999 is targeted exactly once;
        // control 1000 targets number 2000. Targets are written with a capital C and the control
        // IDs with a small one, so the pairs match only when case is ignored.
        for (int i = 0; i < 5000; ++i)
            fragment += QStringLiteral(R"(<control controlID="c%1" controlTypeID="Label"><target targetID="C%2"/></control>)")
                            .arg(i)
                            .arg((i * 7) % 5000);
        fragment += QStringLiteral("</root>");
        return fragment.toUtf8();
    }();
    return text;
}

void LoadFragment(pugi::xml_document& ADoc)
{
    // load_buffer parses a copy of its own, so the shared text stays unchanged for the next call.
    ADoc.load_buffer(Fragment().constData(), size_t(Fragment().size()));
}

void BM_RenewControlIDsInNode(benchmark::State& state)
{
    for (auto _ : state) {
        // Renewing changes the document, so each iteration needs a freshly parsed one; the pause
        // keeps that parsing out of the figure.
        state.PauseTiming();
        pugi::xml_document doc;
        LoadFragment(doc);
        state.ResumeTiming();
        RenewControlIDsInNode(doc.document_element(), 0);
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_RenewControlIDsInNode)->Unit(benchmark::kMillisecond);

// The figures of one run, each beside its floor: medians of a few runs.
void Report()
{
    const pugi::xml_document& page = Project().Main->PageDocument()->XmlDocument();
    const double copy = MedianMs([&] {
        pugi::xml_document c;
        c.reset(page);
    });
    const double build = MedianMs([] { auto built = BuildPageXMLWithIncludes(Project().Main); });
    // Parsed once and never renewed itself, so each copy below starts with the original
    // identifiers.
    pugi::xml_document fragment;
    LoadFragment(fragment);
    const double copyFragment = MedianMs([&] {
        pugi::xml_document c;
        c.reset(fragment);
    });
    // Each run renews a fresh copy: the copy is timed apart and taken off.
    std::vector<double> renewTimes;
    for (int i = 0; i < 5; ++i) {
        pugi::xml_document c;
        c.reset(fragment);
        // The clock starts after the copy is made, so a sample covers the renewing alone. Of five
        // sorted samples, index 2 is the median.
        const auto t0 = std::chrono::steady_clock::now();
        RenewControlIDsInNode(c.document_element(), 0);
        renewTimes.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(renewTimes.begin(), renewTimes.end());
    const double renew = renewTimes[renewTimes.size() / 2];
    std::printf("copy of the page: %.2f ms\n", copy);
    std::printf("build with included pages: %.2f ms (%.1f x copy)\n", build, build / copy);
    std::printf("copy of the fragment: %.2f ms\n", copyFragment);
    std::printf("renew the fragment's identifiers: %.2f ms (%.1f x copy)\n", renew, renew / copyFragment);
}

} // namespace

int main(int argc, char** argv)
{
    // Test mode moves the QStandardPaths locations away from the user's own settings and data, so
    // it is switched on before anything asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    GetAppOption();
    // Builds the project ahead of the benchmarks. BM_BuildPageXMLWithIncludes calls Project()
    // inside its loop, so its first iteration would otherwise pay for the construction when it
    // runs alone.
    Project();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Report();
    benchmark::Shutdown();
    return 0;
}
