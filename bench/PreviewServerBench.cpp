// The phone preview's server on loopback: project downloads (a 256 KiB copy) and probes
// per second with 1 and with 100 phones asking at once. The counters give requests per
// second; the ratio of the two, printed at the end with the failed requests, shows what
// the server keeps up under a crowd. A failed request fails the bench (exit code 1).
#include "PWirefold/Export/ULocalWbSvr.h"

#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <httplib.h>
#include <map>
#include <thread>
#include <vector>

namespace {

// Starts one local server in the process and lets threads play the phones. RunClients does the
// work for both benchmarks: each thread sends its requests one after another, and the results go
// to the benchmark counter and to GTallies. After the benchmarks main reads GTallies to compare
// the crowd with the single phone and to choose the exit code. The server is created on first use
// and shared by all the runs.
constexpr int kCopyBytes = 256 * 1024;

struct TServedCopy {
    TServedCopy()
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe is closed again so that the server
        // can listen on the same number.
        probe.listen(QHostAddress::LocalHost, 0);
        Port = probe.serverPort();
        probe.close();
        // Set before the server is constructed, so the loopback address is the one it finds from
        // the start.
        TLocalWebServerManager::SetAddressSource([] { return QStringList{QStringLiteral("127.0.0.1")}; });
        Server = std::make_unique<TLocalWebServerManager>(quint16(Port), false);
        const QString copy = LocalPreviewCopyPath(Dir.path(), QStringLiteral("{BENCH}"), false);
        const QString source = Dir.filePath(QStringLiteral("source.wf"));
        QFile f(source);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(kCopyBytes, 'p'));
        f.close();
        // The file is put in place before SetProject names it and before the server is made
        // active, so the first download already finds it.
        ReplaceFileAtomically(source, copy);
        Server->SetProject(QStringLiteral("{BENCH}"), QStringLiteral("Bench"), false, copy);
        Server->SetActive(true);
    }
    // Members are destroyed in reverse order, so the server goes before the folder that holds its
    // file.
    QTemporaryDir Dir;
    int Port = 0;
    std::unique_ptr<TLocalWebServerManager> Server;
};

// Per kind of request and number of phones: requests answered and the time they took.
struct TTally {
    // Sums over every call of the benchmark function, including the short trial calls the library
    // uses to choose an iteration count. Requests and seconds grow together, so their quotient
    // remains a valid rate.
    double Requests = 0;
    double Seconds = 0;
    int Failed = 0;
};
// Keyed by download or probe, then by the number of phones: {true, 100} holds the downloads of the
// crowd.
std::map<std::pair<bool, int>, TTally> GTallies;

void RunClients(benchmark::State& AState, bool ADownload)
{
    // Constructed before the timed loop, so starting the server is not measured.
    static TServedCopy served;
    const int clients = int(AState.range(0));
    const int perClient = 20;
    const std::string key = "/" + served.Server->SessionKey().toStdString();
    const std::string copy = key + "/mobilepreview", probe = key + "/";
    TTally& tally = GTallies[{ADownload, clients}];
    for (auto _ : AState) {
        const auto t0 = std::chrono::steady_clock::now();
        // Atomic because all the phone threads may add to it at once.
        std::atomic<int> failures {0};
        std::vector<std::thread> phones;
        for (int i = 0; i < clients; ++i)
            phones.emplace_back([&] {
                httplib::Client c("127.0.0.1", served.Port);
                // A request that stalls for 30 seconds turns into a failure, so it cannot hold up
                // the join below for good.
                c.set_read_timeout(30, 0);
                for (int k = 0; k < perClient; ++k) {
                    auto r = ADownload ? c.Get(copy, {{"Referer", "Wirefold"}}) : c.Get(probe);
                    // An answer counts when it is whole: the copy's every byte.
                    if (!r || r->status != 200 || (ADownload && r->body.size() != size_t(kCopyBytes)))
                        ++failures;
                }
            });
        for (std::thread& t : phones)
            t.join();
        // Wall time from before the first thread starts until the last has joined, so thread start
        // and connecting are included.
        tally.Seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        tally.Requests += double(clients) * perClient;
        // Added before the error is reported, so failures reach the exit code in main.
        tally.Failed += failures;
        if (failures)
            AState.SkipWithError("requests failed");
    }
    // The library multiplies this per-iteration count by the iterations and divides by the time.
    // With 100 phones one iteration is 2000 requests, so 5 iterations in 2 seconds show 5000
    // requests/s.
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
// Real time is needed because the benchmark thread mostly waits in join while other threads do the
// work; its own CPU time would say little.
BENCHMARK(BM_PreviewDownloads)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewProbes)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    int failed = 0;
    for (const bool download : {true, false}) {
        const auto one = GTallies.find({download, 1}), crowd = GTallies.find({download, 100});
        // A benchmark filter can leave out one of the pair. Skipping it here avoids using an end
        // iterator or dividing by zero.
        if (one == GTallies.end() || crowd == GTallies.end() || one->second.Seconds <= 0 || crowd->second.Seconds <= 0)
            continue;
        const double single = one->second.Requests / one->second.Seconds;
        const double many = crowd->second.Requests / crowd->second.Seconds;
        std::printf("%s: 100 phones %.0f requests/s, one phone %.0f requests/s (%.2f x), %d failed\n",
                    download ? "downloads" : "probes", many, single, many / single,
                    one->second.Failed + crowd->second.Failed);
    }
    // Goes through every tally, so failures count even for a pair skipped above.
    for (const auto& [key, tally] : GTallies)
        failed += tally.Failed;
    benchmark::Shutdown();
    if (failed > 0) {
        std::fprintf(stderr, "FAILED: %d requests were not answered\n", failed);
        return 1;
    }
    return 0;
}
