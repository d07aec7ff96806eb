// Opening and saving a generated 200-page project (about 30 MB of page XML, 20 MB of
// images, a thumbnail per page): the open against inflating every entry and parsing its
// XML with pugixml alone, a save after a one-page change against a full rewrite, and the
// peak memory of an open.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <string>

#include "BenchProject.h"
#include "BenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Pages/UWireDocument.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWireProjectFile.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/USysUtils.h"

namespace {

using namespace benchproject;

// Builds one project archive in memory and measures opening and saving it from there. main owns
// the bytes and publishes them through gArchive, so the pointer must be set before any benchmark
// runs. Each open works on its own copy of the array, which keeps the shared archive unchanged
// between runs. The same program also has a second role: started with --peak-open and a path, it
// opens that file once, prints its memory use and exits before any project is built.
QByteArray* gArchive = nullptr;
QString gFolder;

// The floor for an open: every entry is read, but just those with the three listed endings are
// parsed, so images cost their reading alone.
void InflateAndParse()
{
    const TZipArchive zip(*gArchive, false);
    for (const QString& name : zip.Names()) {
        const QByteArray bytes = zip.Read(name);
        if (name.endsWith(QLatin1String(".wfx")) || name.endsWith(QLatin1String(".xml"))
            || name.endsWith(QLatin1String(".wfk"))) {
            pugi::xml_document xml;
            benchmark::DoNotOptimize(xml.load_buffer(bytes.constData(), size_t(bytes.size())));
        }
    }
}

// The document receives the address of the caller's array in read-write mode. Callers therefore
// pass an array of their own that outlives the document, never the shared archive.
std::unique_ptr<TWireDocument> OpenProject(QByteArray& AArchive)
{
    auto document = std::make_unique<TWireDocument>();
    document->Open(&AArchive, TDocumentOpenMode::omReadWrite, QStringLiteral("Bench"));
    return document;
}

// A save as the manager does it: the changes into a copy of the archive, the copy to
// disk. Only the save is timed; the open before it is not.
double TimedSave(bool AOnePage)
{
    // QByteArray shares its data until one side is written to, so this is cheap and a write
    // through the document cannot reach gArchive.
    QByteArray archive = *gArchive;
    const auto document = OpenProject(archive);
    if (AOnePage) {
        TWirePage* page = document->GetFirstPage();
        // One empty element is the whole change; the page is then flagged as modified by hand.
        page->PageDocument()->GetControlsData().append_child("control");
        page->SetIsModified(true);
    }
    const auto t0 = std::chrono::steady_clock::now();
    // The one-page save starts from the existing archive and passes false to Write, while the full
    // rewrite starts from an empty array and passes true. If writing forces the shared bytes to be
    // duplicated, that falls inside the timed part.
    QByteArray copy = AOnePage ? archive : QByteArray();
    document->Write(&copy, !AOnePage, true);
    WriteProjectFileAtomically(gFolder + QStringLiteral("/saved.wf"), copy);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Every sample opens a new document, so the change of one run does not pile up in the next. The
// middle of five sorted times is returned.
double MedianSave(bool AOnePage)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i)
        times.push_back(TimedSave(AOnePage));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BM_InflateAndParse(benchmark::State& state)
{
    for (auto _ : state)
        InflateAndParse();
}
BENCHMARK(BM_InflateAndParse)->Unit(benchmark::kMillisecond);

void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        QByteArray archive = *gArchive;
        // The returned document is a temporary, so destroying it is part of each iteration.
        benchmark::DoNotOptimize(OpenProject(archive));
    }
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    // The peak memory of an open is measured in a fresh process that does nothing else.
    if (argc == 3 && std::string(argv[1]) == "--peak-open") {
        QFile file(QString::fromLocal8Bit(argv[2]));
        file.open(QIODevice::ReadOnly);
        QByteArray bytes = file.readAll();
        // Taken after the file has been read, so the archive's bytes belong to the baseline and
        // not to the cost of the open.
        const long before = ProcessStatusKiB("VmRSS:");
        const auto document = OpenProject(bytes);
        // VmHWM is the highest resident size since the process started, which is why this needs a
        // process of its own. A baseline of 100 MB and a peak of 180 MB would print 80 MB above.
        const long peak = ProcessStatusKiB("VmHWM:");
        std::printf("open peak memory: %.1f MB resident, %.1f MB above the %.1f MB before the open "
                    "(which already held the archive read from disk)\n",
                    peak / 1024.0, (peak - before) / 1024.0, before / 1024.0);
        return 0;
    }
    QTemporaryDir folder;
    gFolder = folder.path();
    QByteArray archive = BuildProject(gFolder);
    gArchive = &archive;
    // Counts the page XML at its inflated size, not as stored in the archive. The scope releases
    // the reader before the benchmarks begin.
    qint64 xmlBytes = 0;
    {
        const TZipArchive zip(archive, false);
        for (const QString& name : zip.Names())
            if (name.endsWith(QLatin1String(".wfx")))
                xmlBytes += zip.Read(name).size();
    }
    std::printf("project: %d pages, %.1f MB page XML, %.1f MB images, archive %.1f MB\n", kPages,
                xmlBytes / 1048576.0, kPages * kImageBytes / 1048576.0, archive.size() / 1048576.0);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    {
        const QString path = gFolder + QStringLiteral("/bench.wf");
        // The child process cannot see this process's memory, so the archive goes to disk for it.
        WriteProjectFileAtomically(path, archive);
        // Flushed so that the lines buffered so far appear before the output of the child, which
        // execute forwards to the same console and waits for.
        std::fflush(stdout);
        QProcess::execute(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-open"), path});
    }

    const double alone = MedianMs(InflateAndParse, 5);
    const double open = MedianMs(
        [&] {
            QByteArray copy = archive;
            // The result is dropped at once, so each sample includes closing the document, as in
            // BM_Open.
            OpenProject(copy);
        },
        5);
    const double onePage = MedianSave(true);
    const double complete = MedianSave(false);
    std::printf("open %.0f ms, inflate + parse alone %.0f ms: %.2f x (target below 2)\n", open, alone, open / alone);
    std::printf("save after a one-page change %.0f ms, full rewrite %.0f ms: %.2f of the rewrite\n", onePage, complete,
                onePage / complete);
    benchmark::Shutdown();
    return 0;
}
