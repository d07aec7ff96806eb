// Rebuilding the design panel for a library of 1,000 cached pictures, as the panel does
// on a library or kind change: the old sections go, one tile per resource is made and
// laid out, and the pictures of the visible band are decoded. Printed: the median time of
// a rebuild (target under 50 ms) and the pictures decoded by one rebuild against the
// tiles that meet the band plus one row (the most it may decode).
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "BenchSupport.h"
#include "online/design/UDesignLayout.h"
#include "online/design/UDesignPluginComponents.h"

namespace {

constexpr int kResources = 1000;
constexpr int kBandHeight = 480;

struct TBenchLibrary {
    QTemporaryDir Folder;
    TLibData Lib;
    std::unique_ptr<QScrollArea> Scroll;
    TResPanel* Panel = nullptr;
};

std::unique_ptr<TBenchLibrary> Library;
qint64 DecodedPerRebuild = 0;
int TilesInBandPlusRow = 0;

std::unique_ptr<TBenchLibrary> MakeLibrary()
{
    auto lib = std::make_unique<TBenchLibrary>();
    SetDesignCacheUser(QStringLiteral("bench@example.com"));
    lib->Lib.SetLibID(QStringLiteral("benchlib"));
    // 20 sections of 50 distinct 120 x 90 pictures, each its own file.
    for (int s = 0; s < 20; ++s) {
        auto section = std::make_unique<TSectionData>(&lib->Lib, TEntityType::rtImage, lib->Lib.LibID());
        section->SetSectionID(QStringLiteral("section%1").arg(s));
        section->SetSectionName(QStringLiteral("Section %1").arg(s));
        for (int i = 0; i < kResources / 20; ++i) {
            const int n = s * 50 + i;
            QImage img(120, 90, QImage::Format_ARGB32);
            img.fill(QColor::fromRgb(quint32(n * 2654435761u) & 0xFFFFFFu));
            QPainter(&img).fillRect(n % 80, n % 60, 40, 30, Qt::white);
            const QString file = lib->Folder.filePath(QStringLiteral("p%1.png").arg(n));
            img.save(file);
            auto res = std::make_unique<TBitmapResData>();
            res->SetResID(QStringLiteral("p%1").arg(n));
            res->SetResName(QStringLiteral("Picture %1").arg(n));
            res->SetExtension(QStringLiteral(".png"));
            res->SetFileName(file);
            res->SetNeedUpdate(false);
            section->AppendResource(std::move(res));
        }
        lib->Lib.GetEntity(TEntityType::rtImage)->AppendSection(std::move(section));
    }
    lib->Scroll = std::make_unique<QScrollArea>();
    lib->Scroll->setFrameShape(QFrame::NoFrame);
    lib->Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lib->Scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lib->Scroll->resize(298 + lib->Scroll->verticalScrollBar()->sizeHint().width(), kBandHeight);
    lib->Panel = new TResPanel(nullptr);
    lib->Scroll->setWidget(lib->Panel);
    lib->Panel->SetSelLibID(lib->Lib.LibID());
    lib->Panel->SetSelEntityType(TEntityType::rtImage);
    lib->Scroll->show();
    return lib;
}

// One rebuild as the frame runs it.
void Rebuild(TBenchLibrary& ALib)
{
    TResPanel* panel = ALib.Panel;
    panel->SetViewPort(QRectF(0, 0, ALib.Scroll->viewport()->width(), kBandHeight));
    panel->setUpdatesEnabled(false);
    panel->Clear();
    panel->BuilderSections(SectionsShown(ALib.Lib.GetEntity(TEntityType::rtImage), QString()));
    panel->Measure();
    panel->setUpdatesEnabled(true);
    panel->LoadResWhenInViewPort(0, kBandHeight);
}

void BM_RebuildThousandPictures(benchmark::State& AState)
{
    for (auto _ : AState) {
        const qint64 before = DesignTileDecodeCount();
        Rebuild(*Library);
        DecodedPerRebuild = DesignTileDecodeCount() - before;
        AState.PauseTiming();
        // The freed sections go as the event loop runs, as in the panel.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AState.ResumeTiming();
    }
    // The limit: the tiles that meet the band, plus one more row of them.
    int inBand = 0, perRow = 0, rowTop = -1;
    for (TSection* s : Library->Panel->Sections())
        for (TCustomResource* t : s->Tiles()) {
            const int top = t->mapTo(Library->Panel, QPoint(0, 0)).y();
            if (TileMeetsBand(top, t->height(), 0, kBandHeight))
                ++inBand;
            if (rowTop < 0)
                rowTop = top;
            if (top == rowTop)
                ++perRow;
        }
    TilesInBandPlusRow = inBand + perRow;
}
BENCHMARK(BM_RebuildThousandPictures)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return RunBench(
        argc, argv,
        [] {
            Library = MakeLibrary();
            return Library.get() != nullptr;
        },
        [] {
            std::printf("pictures decoded by one rebuild: %lld (at most %d: the tiles in the band plus one row)\n",
                        static_cast<long long>(DecodedPerRebuild), TilesInBandPlusRow);
            Library.reset();
        });
}
