// Decoding and caching 200 distinct pictures through the image cache (read, digest,
// decode, store; then every second one asked for again and all given back), relative to
// decoding the same files alone with QImage (the pictures held in both cases).
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

#include "components/kinds/UWireImageCache.h"
#include "BenchSupport.h"

namespace {

constexpr int kPictures = 200;

// 200 distinct 256 x 192 PNG files, each with its own colours.
QStringList WritePictures(const QString& AFolder)
{
    QStringList files;
    for (int i = 0; i < kPictures; ++i) {
        QImage img(256, 192, QImage::Format_ARGB32);
        img.fill(QColor::fromRgb(quint32(i * 2654435761u) & 0xFFFFFFu));
        QPainter p(&img);
        for (int k = 0; k < 12; ++k)
            p.fillRect((i * 7 + k * 19) % 220, (k * 23 + i) % 160, 30, 20, QColor::fromRgb(quint32(k * 40503u + i)));
        p.end();
        const QString file = QDir(AFolder).filePath(QStringLiteral("p%1.png").arg(i));
        img.save(file);
        files << file;
    }
    return files;
}

void LoadThroughCache(const QStringList& AFiles)
{
    TWireImageCache cache;
    std::vector<const QImage*> held;
    held.reserve(size_t(AFiles.size()) * 2);
    for (const QString& f : AFiles)
        held.push_back(cache.GetBitmap(f));
    // A second component on every other picture: a hit, no decoding.
    for (int i = 0; i < AFiles.size(); i += 2)
        held.push_back(cache.GetBitmap(AFiles[i]));
    for (const QImage* b : held)
        cache.DecrementReference(b);
}

// The pictures are held until all are decoded, as the components on a page hold theirs.
void DecodeAlone(const QStringList& AFiles)
{
    std::vector<QImage> held;
    held.reserve(size_t(AFiles.size()));
    for (const QString& f : AFiles)
        held.emplace_back(f);
    benchmark::DoNotOptimize(held);
}

const QStringList& Pictures()
{
    static QTemporaryDir dir;
    static const QStringList files = WritePictures(dir.path());
    return files;
}

void BM_ImageCache(benchmark::State& state)
{
    for (auto _ : state)
        LoadThroughCache(Pictures());
}
BENCHMARK(BM_ImageCache)->Unit(benchmark::kMillisecond);

void BM_QImageAlone(benchmark::State& state)
{
    for (auto _ : state)
        DecodeAlone(Pictures());
}
BENCHMARK(BM_QImageAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    const QStringList& files = Pictures();
    const double cached = MedianMs([&] { LoadThroughCache(files); }, 7);
    const double alone = MedianMs([&] { DecodeAlone(files); }, 7);
    std::printf("%d distinct pictures (and 100 repeated requests)\n", kPictures);
    std::printf("image cache: %.2f ms, QImage alone: %.2f ms (%.2f x)\n", cached, alone, cached / alone);
    benchmark::Shutdown();
    return 0;
}
