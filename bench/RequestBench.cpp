// 1,000 small requests against the local stand-in with up to 16 in flight: prints the
// throughput in requests per second and the 99th-percentile latency.
#include "StandInServer.h"
#include "Tavren/Tavren.HttpUtils.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Measures a fixed batch of HTTP requests against a server running in the same process.
// RunRequests keeps a window of requests open: each finished one starts its successor from its own
// callback, while the caller turns the event loop until the batch is complete. The benchmark
// function runs one batch per iteration and reports it as counters and a printed line.
struct TRunResult {
    double requestsPerSecond = 0;
    double p99Ms = 0;
    // Failed requests also count in the rate and the latencies.
    int failures = 0;
};

TRunResult RunRequests(const QString& url, int total, int inFlight)
{
    std::vector<double> latencies;
    latencies.reserve(size_t(total));
    int started = 0, finished = 0, failures = 0;
    QElapsedTimer wall;
    wall.start();
    // A std::function, so that the callback can call it again. The callback holds this frame's
    // locals by reference, so the function must not return before the last one has run.
    std::function<void()> startOne = [&] {
        const qint64 begin = wall.nsecsElapsed();
        auto* r = new THttpRequest(url);
        auto done = [&, begin] {
            latencies.push_back(double(wall.nsecsElapsed() - begin) / 1e6);
            ++finished;
            if (started < total) {
                // Counted before the start, so a request finishing inside Start already sees the
                // new count.
                ++started;
                startOne();
            }
        };
        r->SuccessProc = [done](const QString&) { done(); };
        r->FailProc = [done, &failures](THttpError) { ++failures; done(); };
        r->Start();
    };
    for (; started < std::min(inFlight, total);) {
        ++started;
        startOne();
    }
    while (finished < total)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::sort(latencies.begin(), latencies.end());
    TRunResult result;
    result.requestsPerSecond = double(total) / seconds;
    // With 1,000 latencies the index is 990, the 991st smallest, leaving nine at or above it.
    result.p99Ms = latencies[std::min(latencies.size() - 1, size_t(double(latencies.size()) * 0.99))];
    result.failures = failures;
    return result;
}

// Integers only: numbers printed here must not follow the locale.
std::string Fixed1(double v)
{
    // Rounds to tenths, half up from zero: 12.36 gives 124, printed as 12.4.
    const long long tenths = (long long)(v * 10 + 0.5);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

void BM_SmallRequests(benchmark::State& state)
{
    QTemporaryDir data;
    // Declared after the directory, so it is destroyed before the directory is removed.
    StandInServer server(data.path());
    AddStandardRoutes(server);
    if (server.start(0) <= 0) {
        state.SkipWithError("cannot start the stand-in");
        return;
    }
    const QString url = server.baseUrl() + QStringLiteral("/v6/test/proxy");
    const int total = int(state.range(0));
    const int inFlight = int(state.range(1));
    TRunResult r;
    for (auto _ : state)
        r = RunRequests(url, total, inFlight);
    state.counters["req_per_s"] = r.requestsPerSecond;
    state.counters["p99_ms"] = r.p99Ms;
    state.counters["failures"] = r.failures;
    std::fputs(("requests: " + std::to_string(total) + ", in flight: up to " + std::to_string(inFlight)
                + ", requests per second: " + Fixed1(r.requestsPerSecond) + ", p99 latency: " + Fixed1(r.p99Ms)
                + " ms, failures: " + std::to_string(r.failures) + "\n").c_str(), stdout);
    server.stop();
}

} // namespace

BENCHMARK(BM_SmallRequests)->Args({ 1000, 16 })->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
