// The run's page document: a page of 5,000 components that shows three other pages of
// 1,000 components each, built with the included pages expanded; and fresh identifiers for
// a pasted fragment of 5,000 components with 5,000 interaction targets. Printed beside a
// plain copy of the same page, the floor any build pays.
#include <QApplication>
#include <QStandardPaths>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "CanvasBenchSupport.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "components/model/UWireControlXmlFixup.h"

namespace {

QString Page(int ACount, const QString& AExtra)
{
    return QStringLiteral(R"(<wireup platform="WtWeb" measureW="1200" measureH="5000"><controls>%1%2</controls></wireup>)")
        .arg(benchcanvas::Controls(ACount, 1200, 5000), AExtra);
}

QString Including(int AIndex, const QString& APageID)
{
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
        TWirePage* page = Doc.AddPage(Doc.MainModule(), QStringLiteral("p"));
        Doc.FStore.AddResource(page->GetPath(), AXml.toUtf8());
        page->RecyclePage();
        Doc.FStore.AddResource(page->GetPath(), AXml.toUtf8());
        return page;
    }
    TIncludingProject()
    {
        QString includes;
        for (int i = 0; i < 3; ++i)
            includes += Including(i, Add(Page(1000, QString()))->ID());
        Main = Add(Page(5000, includes));
        Main->PageDocument();
    }
};

TIncludingProject& Project()
{
    static TIncludingProject project;
    return project;
}

void BM_CopyPage(benchmark::State& state)
{
    const pugi::xml_document& source = Project().Main->PageDocument()->XmlDocument();
    for (auto _ : state) {
        pugi::xml_document copy;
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

void BM_RenewControlIDsInNode(benchmark::State& state)
{
    QString fragment = QStringLiteral("<root>");
    for (int i = 0; i < 5000; ++i)
        fragment += QStringLiteral(R"(<control controlID="c%1" controlTypeID="Label"><target targetID="C%2"/></control>)")
                        .arg(i)
                        .arg((i * 7) % 5000);
    fragment += QStringLiteral("</root>");
    const QByteArray text = fragment.toUtf8();
    for (auto _ : state) {
        state.PauseTiming();
        pugi::xml_document doc;
        doc.load_buffer(text.constData(), size_t(text.size()));
        state.ResumeTiming();
        RenewControlIDsInNode(doc.document_element(), 0);
        benchmark::DoNotOptimize(doc.first_child());
    }
}
BENCHMARK(BM_RenewControlIDsInNode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    GetAppOption();
    Project();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
