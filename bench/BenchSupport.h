#pragma once
// What the benchmarks share: a page layer without a canvas, a median timer and the
// process's memory figures.
#include <QApplication>
#include <QByteArray>
#include <QStandardPaths>
#include <QtGlobal>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWorkerInterface.h"

class BenchLayer : public IPageWorkerLayer {
public:
    explicit BenchLayer(bool APreview = false) : FPreview(APreview) {}
    bool GetIsPreview() const override { return FPreview; }
    TWirePlatform GetPageDocumentPlatform() const override { return TWirePlatform::WtWeb; }
    TWirePageDocument* GetPageDocument() const override { return nullptr; }
    float GetScaleValue() const override { return 1; }
    IWorkerEditor* GetWorkerEditor() const override { return nullptr; }
    TWirePage* GetCurrentPage() const override { return nullptr; }

private:
    bool FPreview;
};

// Before the application object: settings in test folders, and no display needed
// unless the caller chose a platform.
inline void PrepareBenchProcess()
{
    QStandardPaths::setTestModeEnabled(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The frame of a bench's main(): the process prepared, the application object, ASetUp
// (after the application object; what it returns is held until the end, and an empty
// result ends the bench with exit code 1), the registered benchmarks, then AReport printing
// the bench's own figures.
template <typename TSetUp, typename TReport>
int RunBench(int argc, char** argv, TSetUp ASetUp, TReport AReport)
{
    PrepareBenchProcess();
    QApplication app(argc, argv);
    const auto held = ASetUp();
    if (!held)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    AReport();
    benchmark::Shutdown();
    return 0;
}

// After the application object: the options and the wireframe component catalogue that
// every kind reads its defaults from.
inline void LoadWireframeCatalogue()
{
    GetAppOption();
    TWireComModelManager::Instance().Init(TWireComponentSkinType::WcWireframe);
    TWireComModelManager::Instance().Load();
}

// The median of a few timed runs, in milliseconds.
template <typename F>
double MedianMs(F f, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it is missing.
inline long ProcessStatusKiB(const char* AField)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(AField, 0) == 0)
            return std::stol(line.substr(std::string(AField).size()));
    return -1;
}
