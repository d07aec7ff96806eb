// The phone preview's server on loopback: project downloads (a 256 KiB copy) and probes
// per second with 1 and with 100 phones asking at once. The counters give requests per
// second; the ratio of the two shows what the server's pool keeps up under a crowd.
#include "PWirefold/Export/ULocalWbSvr.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <thread>
#include <vector>

namespace {

struct TServedCopy {
    TServedCopy()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        Port = probe.serverPort();
        probe.close();
        TLocalWebServerManager::SetAddressSource([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        Server = std::make_unique<TLocalWebServerManager>(quint16(Port), false);
        const QString copy = LocalPreviewCopyPath(Dir.path(), QStringLiteral("{BENCH}"), false);
        const QString source = Dir.filePath(QStringLiteral("source.wf"));
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(256 * 1024, 'p'));
        f.close();
        ReplaceFileAtomically(source, copy);
        Server->SetProject(QStringLiteral("{BENCH}"), QStringLiteral("Bench"), false, copy);
        Server->SetActive(true);
    }
    QTemporaryDir Dir;
    int Port = 0;
    std::unique_ptr<TLocalWebServerManager> Server;
};

void RunClients(benchmark::State& AState, bool ADownload)
{
    static TServedCopy served;
    const int clients = int(AState.range(0));
    const int perClient = 20;
    const std::string key = "/" + served.Server->SessionKey().toStdString();
    const std::string copy = key + "/mobilepreview", probe = key + "/";
    for (auto _ : AState) {
        std::atomic<int> failures {0};
        std::vector<std::thread> phones;
        for (int i = 0; i < clients; ++i)
            phones.emplace_back([&] {
                httplib::Client c("127.0.0.1", served.Port);
                c.set_read_timeout(30, 0);
                for (int k = 0; k < perClient; ++k) {
                    auto r = ADownload ? c.Get(copy, {{"Referer", "Wirefold"}}) : c.Get(probe);
                    if (!r || r->status != 200)
                        ++failures;
                }
            });
        for (std::thread& t : phones)
            t.join();
        if (failures)
            AState.SkipWithError("requests failed");
    }
    AState.counters["requests/s"] =
        benchmark::Counter(double(clients) * perClient, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PreviewDownloads(benchmark::State& AState)
{
    RunClients(AState, true);
}
void BM_PreviewProbes(benchmark::State& AState)
{
    RunClients(AState, false);
}
BENCHMARK(BM_PreviewDownloads)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewProbes)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
