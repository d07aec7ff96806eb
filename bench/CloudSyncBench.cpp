// Personal cloud sync of a 200-page, about 50 MB project: building the entry index,
// pushing one changed page to the local stand-in (bytes sent against that page's stored
// entries plus the index), and merging a one-page download into the project file.
#include "AccountService.h"
#include "BenchSupport.h"
#include "PCommon/Pages/UWireZipArchive.h"
#include "StandInServer.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "cloud/personal/UPersonalCloudManager.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace {

// This count serves both the page list in Main.wfk and the stored entries. The page numbers 50 and
// 100 used further down must stay below it, so that writing them replaces an entry instead of
// adding one.
constexpr int KPages = 200;

// Pads the index to three digits, so page 7 is WFX/page-007.wfx. A changed page has to go through
// this function too, as its entry is matched by name.
QString PageName(int AIndex) { return QStringLiteral("WFX/page-%1.wfx").arg(AIndex, 3, 10, QLatin1Char('0')); }

// A page of some 420 KB that deflates to about 250 KB, as page XML with pictures does.
QByteArray PageData(int AIndex, int AVersion)
{
    // The same index and version give the same bytes on every run. Page 100 seeds 791900 for
    // version 0 and 791901 for version 1, so a new version differs in content under the same name.
    QRandomGenerator random(quint32(AIndex * 7919 + AVersion));
    QByteArray out;
    out.reserve(256 * 1024);
    // Each round adds 294 bytes, 256 of them random letters, so the loop ends after 1,463 rounds
    // at 430,122 bytes. The random letters are what keeps deflate from shrinking the page to
    // almost nothing.
    while (out.size() < 420 * 1024) {
        out += "<control controlID=\"";
        for (int i = 0; i < 256; ++i)
            out += char('A' + random.bounded(26));
        out += "\" x=\"10\" y=\"20\"/>\n";
    }
    return out;
}

// The project ID written here is the BENCH that the push and the pre-sync send as their id.
QByteArray MainWfk()
{
    QByteArray xml = "<project version=\"2.9\" name=\"Bench\" ID=\"BENCH\"><params><projectParam platform=\"WtWeb\"/></params><pages>";
    for (int i = 0; i < KPages; ++i)
        xml += "<page name=\"p" + QByteArray::number(i) + "\" ID=\"" + QByteArray::number(i) + "\" isfolder=\"False\"/>";
    return xml + "</pages></project>";
}

// The folder is held next to the path because QTemporaryDir deletes it on destruction, which would
// take the file away.
struct TBenchProject {
    QTemporaryDir dir;
    QString file;
    qint64 bytes = 0;
};

// Builds the project on the first call and hands out the same one afterwards. Benchmarks call it
// ahead of their loops to keep the building untimed, and must not change its file, which the
// others read too.
TBenchProject* Project()
{
    static TBenchProject* project = [] {
        auto* p = new TBenchProject;
        TZipArchive zip;
        zip.Write(QStringLiteral("Main.wfk"), MainWfk());
        for (int i = 0; i < KPages; ++i)
            zip.Write(PageName(i), PageData(i, 0));
        const QByteArray bytes = zip.Commit();
        p->file = p->dir.filePath(QStringLiteral("bench.wf"));
        QFile f(p->file);
        f.open(QIODevice::WriteOnly);
        // The file is closed, and its buffered bytes flushed, when f goes out of scope on return,
        // before a caller opens the path.
        f.write(bytes);
        p->bytes = bytes.size();
        return p;
    }();
    return project;
}

void BM_EntryIndex(benchmark::State& state)
{
    TBenchProject* p = Project();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildEntryIndex(p->file));
    state.counters["project_MB"] = double(p->bytes) / 1e6;
}

// One page changed since the upload: the pre-sync lists it alone, and what goes out is
// that page's stored entry (copied as stored) and the index.
void BM_PushOnePage(benchmark::State& state)
{
    TBenchProject* p = Project();
    QTemporaryDir data;
    // Declared after its data folder, so the server is destroyed first and the folder outlives it.
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.accounts()->SetPasswordRounds(1000);
    if (server.start(0) <= 0) {
        state.SkipWithError("the stand-in did not start");
        return;
    }
    const std::string token = server.accounts()->NewSession(server.accounts()->AddUser("b@example.com", "bench-pw1"));
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(120);
    client.set_write_timeout(120);
    QFile in(p->file);
    in.open(QIODevice::ReadOnly);
    const QByteArray whole = in.readAll();
    const std::string emptyDiff = R"({"index":{"added":[],"updated":[],"removed":[]}})";
    httplib::MultipartFormDataItems first = { { "title", "Bench", "", "" }, { "patch", whole.toStdString(), "p.zip", "" },
                                              { "id", "BENCH", "", "" }, { "diff", emptyDiff, "", "" } };
    auto uploaded = client.Post("/v6/sync/push?Token=" + token, first);
    // An empty result means no response came, so it is tested before the status is read.
    // SkipWithError does not leave the function, hence the return.
    if (!uploaded || uploaded->status != 200) {
        state.SkipWithError("the first upload failed");
        return;
    }
    // The local change, saved after the upload.
    TZipArchive zip(whole, true);
    zip.Write(PageName(100), PageData(100, 1));
    const QByteArray changed = zip.Commit();
    const QString file = data.filePath(QStringLiteral("changed.wf"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(changed);
    // Closing flushes the archive to disk; the loop reads it back by path.
    out.close();
    const qint64 pageStored = SelectZipEntriesRaw(changed, { PageName(100) }).size();
    qint64 sent = 0, indexBytes = 0, listed = 0;
    // The patch is built and measured but not posted, so no round uploads the change that the next
    // one has to find.
    for (auto _ : state) {
        const QString index = BuildEntryIndex(file);
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + 'Z';
        auto reply = client.Post("/v6/sync/preSync?Token=" + token,
                                 httplib::Params { { "title", "Bench" }, { "index", index.toStdString() },
                                                   { "currentTime", now.toStdString() }, { "updateTime", now.toStdString() },
                                                   { "id", "BENCH" } });
        // A failed request is read as an empty object, and malformed text gives a discarded value
        // instead of an exception. Both leave names empty, which shows as pushed_entries 0.
        const nlohmann::json j = nlohmann::json::parse(reply ? reply->body : std::string("{}"), nullptr, false);
        QSet<QString> names;
        if (j.contains("push") && j["push"].is_object())
            for (const char* list : { "added", "updated" })
                for (const auto& e : j["push"]["index"][list])
                    names.insert(QString::fromStdString(e["name"].get<std::string>()));
        listed = names.size();
        const QByteArray patch = ExtractPatch(file, names);
        indexBytes = index.toUtf8().size();
        sent = patch.size() + indexBytes;
    }
    server.stop();
    state.counters["pushed_entries"] = double(listed);
    state.counters["sent_KB"] = double(sent) / 1e3;
    state.counters["page_plus_index_KB"] = double(pageStored + indexBytes) / 1e3;
    // A ratio near 1 means the patch weighs about as much as the changed page's stored entry
    // alone.
    state.counters["ratio"] = double(sent) / double(pageStored + indexBytes);
}

void BM_MergeOnePage(benchmark::State& state)
{
    TBenchProject* p = Project();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("merge.wf"));
    TZipArchive patchZip;
    patchZip.Write(PageName(50), PageData(50, 2));
    const QByteArray patch = patchZip.Commit();
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy does not overwrite, so the merged file of the last round must go first. Both
        // steps are untimed, and each merge starts from the unmerged project.
        QFile::remove(file);
        QFile::copy(p->file, file);
        state.ResumeTiming();
        MergePatchIntoFile(file, patch, {});
    }
    state.counters["project_MB"] = double(p->bytes) / 1e6;
}

// The archive work of the merge alone, without reading and writing the file.
void BM_MergeRawOnly(benchmark::State& state)
{
    TBenchProject* p = Project();
    QFile in(p->file);
    in.open(QIODevice::ReadOnly);
    const QByteArray local = in.readAll();
    TZipArchive patchZip;
    patchZip.Write(PageName(50), PageData(50, 2));
    const QByteArray patch = patchZip.Commit();
    // Both inputs are in memory and stay unchanged, so each round repeats the same merge.
    for (auto _ : state)
        benchmark::DoNotOptimize(MergeZipRaw(local, patch));
}

} // namespace

// Registered first, so by default it runs first and its call to Project builds the archive, before
// its timed loop.
BENCHMARK(BM_MergeRawOnly)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntryIndex)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushOnePage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeOnePage)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBench(argc, argv, [] { return std::make_unique<int>(1); }, [] {});
}
