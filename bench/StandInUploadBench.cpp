// Ten 200 MiB multipart uploads to the local stand-in, recorded as in its test-control
// mode: prints the time per upload and how much the process's resident memory grew
// from the first upload to the last. It must stay flat (bodies are not kept): growth past
// the bound fails the bench, with exit code 1.
#include "BenchSupport.h"
#include "StandInServer.h"
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <malloc.h>
#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Growth that no kept body explains: a third of one upload's body, far above the
// allocator's own drift over the run.
constexpr double kGrowthBoundMiB = 64;
// Why the run failed; empty when it did not.
std::string GFailure;

long ResidentKiB()
{
    malloc_trim(0); // what the allocator could give back is not growth
    return ProcessStatusKiB("VmRSS:");
}

void BM_LargeUploads(benchmark::State& state)
{
    const size_t size = size_t(state.range(0)) << 20;
    const std::string boundary = "----wirefold-bench";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n";
    body.append(size, 'u');
    body += "\r\n--" + boundary + "--\r\n";
    const std::string contentType = "multipart/form-data; boundary=" + boundary;

    QTemporaryDir data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    server.setControlEnabled(true);
    if (server.start(0) <= 0) {
        GFailure = "the stand-in did not start";
        state.SkipWithError(GFailure.c_str());
        return;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(120);
    client.set_write_timeout(120);
    const QString stored = data.path() + QStringLiteral("/transfer");
    bool failed = false;
    const auto upload = [&] {
        // Streamed from one buffer: the stand-in drops a connection silent for 2 s.
        const auto res = client.Post(
            "/v6/transfer/upload", body.size(),
            [&](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(body.data() + offset, std::min<size_t>(length, 1u << 20));
            },
            contentType.c_str());
        failed = failed || !res || res->status != 200;
        QDir(stored).removeRecursively(); // spare the disk
    };
    upload(); // settles the allocator
    const long before = ResidentKiB();
    for (auto _ : state)
        upload();
    const long grown = ResidentKiB() - before;
    server.stop();
    if (failed) {
        GFailure = "an upload failed";
        state.SkipWithError(GFailure.c_str());
    }
    const double grownMiB = double(grown) / 1024.0;
    state.counters["resident_growth_MiB"] = grownMiB;
    state.counters["upload_MiB"] = double(state.range(0));
    std::printf("resident memory grew %.1f MiB over %lld uploads of %lld MiB (bound %.0f MiB)\n", grownMiB,
                static_cast<long long>(state.iterations()), static_cast<long long>(state.range(0)), kGrowthBoundMiB);
    if (grownMiB > kGrowthBoundMiB) {
        GFailure = "resident memory grew past its bound of " + std::to_string(int(kGrowthBoundMiB))
            + " MiB: upload bodies are kept";
        state.SkipWithError(GFailure.c_str());
    }
}

} // namespace

BENCHMARK(BM_LargeUploads)->Arg(200)->Iterations(10)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!GFailure.empty()) {
        std::fprintf(stderr, "FAILED: %s\n", GFailure.c_str());
        return 1;
    }
    return 0;
}
