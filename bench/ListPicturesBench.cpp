// A template list of twenty entries whose thumbnails are small files of large pictures
// (4096 x 4096), as the new-project dialog fills it: printed, the time the window's
// thread is held while the list is made (the entries and what their pictures cost it),
// the time until every entry shows its own picture, and the heap the pictures add.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QListWidget>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "BenchSupport.h"
#include "Libs/KvLib/UKvGraphics.h"
#include "online/UWireProjectTemplate.h"

namespace {

constexpr int kEntries = 20;

// The heap in use, the large blocks mapped on their own (a picture's pixels) included.
double HeapMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}
std::vector<TAbstractTemplate> Templates;
double HeldMs = 0, ShownMs = 0, AddedMB = 0;

bool WritePictures()
{
    QImage large(4096, 4096, QImage::Format_RGB32);
    large.fill(QColor(0x30, 0x90, 0xD0));
    for (int i = 0; i < kEntries; ++i) {
        TAbstractTemplate t;
        t.FID = QStringLiteral("large%1").arg(i);
        t.FTitle = QStringLiteral("Large %1").arg(i);
        t.FTemplateType = TWireTemplateType::ttProjectTemplate;
        QDir().mkpath(QFileInfo(t.LocalThumbPath()).absolutePath());
        if (!large.save(t.LocalThumbPath(), "PNG"))
            return false;
        Templates.push_back(t);
    }
    return true;
}

void BM_TemplateListOfLargePictures(benchmark::State& AState)
{
    const QImage placeholder = TTemplateListItem::PlaceholderPicture();
    for (auto _ : AState) {
        const double before = HeapMB();
        auto list = std::make_unique<QListWidget>();
        QElapsedTimer timer;
        timer.start();
        std::vector<TTemplateListItem*> items;
        for (const TAbstractTemplate& t : Templates)
            items.push_back(new TTemplateListItem(list.get(), t));
        HeldMs = double(timer.nsecsElapsed()) / 1e6;
        const auto allShown = [&] {
            for (TTemplateListItem* item : items)
                if (item->Bitmap() == placeholder)
                    return false;
            return true;
        };
        while (!allShown())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ShownMs = double(timer.nsecsElapsed()) / 1e6;
        AddedMB = HeapMB() - before;
        AState.PauseTiming();
        list.reset();
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateListOfLargePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

// The figure to compare with: each picture decoded whole on the window's thread and fitted
// to the list's room there, as the entries did before.
double WholeHeldMs = 0, WholeAddedMB = 0;
void BM_TemplateListDecodedWhole(benchmark::State& AState)
{
    for (auto _ : AState) {
        const double before = HeapMB();
        QElapsedTimer timer;
        timer.start();
        std::vector<QImage> kept;
        std::vector<QIcon> icons;
        for (const TAbstractTemplate& t : Templates) {
            kept.emplace_back(t.LocalThumbPath());
            icons.emplace_back(QPixmap::fromImage(FitPictureToArea(kept.back(), TTemplateListItem::ThumbSize())));
        }
        WholeHeldMs = double(timer.nsecsElapsed()) / 1e6;
        WholeAddedMB = HeapMB() - before;
    }
}
BENCHMARK(BM_TemplateListDecodedWhole)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(
        argc, argv, [] { return WritePictures(); },
        [] {
            std::printf("window's thread held while the list of %d is made: %.1f ms; every picture shown after %.1f ms; "
                        "heap added: %.1f MB\n",
                        kEntries, HeldMs, ShownMs, AddedMB);
            std::printf("decoded whole on the window's thread: held %.1f ms, heap added %.1f MB\n", WholeHeldMs,
                        WholeAddedMB);
        });
}
