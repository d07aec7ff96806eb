// A template list of twenty entries whose thumbnails are small files of large pictures
// (4096 x 4096), as the new-project dialog fills it: printed, the time the window's
// thread is held while the list is made (the entries and what their pictures cost it),
// the time until every entry shows its own picture, and the heap the pictures add.
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <cstdio>
#include <malloc.h>
#include <memory>

#include "BenchSupport.h"
#include "online/UWireProjectTemplate.h"

namespace {

constexpr int kEntries = 20;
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
        const size_t before = mallinfo2().uordblks;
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
        AddedMB = (double(mallinfo2().uordblks) - double(before)) / (1024.0 * 1024.0);
        AState.PauseTiming();
        list.reset();
        AState.ResumeTiming();
    }
}
BENCHMARK(BM_TemplateListOfLargePictures)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(
        argc, argv, [] { return WritePictures(); },
        [] {
            std::printf("window's thread held while the list of %d is made: %.1f ms; every picture shown after %.1f ms; "
                        "heap added: %.1f MB\n",
                        kEntries, HeldMs, ShownMs, AddedMB);
        });
}
