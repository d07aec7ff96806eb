// Rebuilding the design panel for a library of 1,000 cached pictures, as the panel does
// on a library or kind change: the old sections go, one tile per resource is made and
// laid out, and the pictures of the visible band are decoded. Printed: the median time of
// a rebuild (target under 50 ms) and the pictures decoded by one rebuild against the
// tiles that meet the band plus one row (the most it may decode). Then the rebuild of one
// section of 91,178 icons, as an 8 MB library brings it: printed, the tiles it made.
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

// The panel in a scroll area of the floating panel's width, showing the kind.
void ShowPanel(TBenchLibrary& ALib, TEntityType AKind)
{
    ALib.Scroll = std::make_unique<QScrollArea>();
    ALib.Scroll->setFrameShape(QFrame::NoFrame);
    ALib.Scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ALib.Scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ALib.Scroll->resize(298 + ALib.Scroll->verticalScrollBar()->sizeHint().width(), kBandHeight);
    ALib.Panel = new TResPanel(nullptr);
    ALib.Scroll->setWidget(ALib.Panel);
    ALib.Panel->SetSelLibID(ALib.Lib.LibID());
    ALib.Panel->SetSelEntityType(AKind);
    ALib.Scroll->show();
}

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
    ShowPanel(*lib, TEntityType::rtImage);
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

constexpr int kLongSection = 91178;
std::unique_ptr<TBenchLibrary> LongLibrary;
int LongSectionTiles = 0;

std::unique_ptr<TBenchLibrary> MakeLongLibrary()
{
    auto lib = std::make_unique<TBenchLibrary>();
    lib->Lib.SetLibID(QStringLiteral("benchicons"));
    auto section = std::make_unique<TSectionData>(&lib->Lib, TEntityType::rtIcon, lib->Lib.LibID());
    section->SetSectionID(QStringLiteral("icons"));
    section->SetSectionName(QStringLiteral("Icons"));
    for (int i = 0; i < kLongSection; ++i) {
        auto res = std::make_unique<TSVGResData>();
        res->SetResID(QStringLiteral("i%1").arg(i));
        res->SetResName(QStringLiteral("Icon %1").arg(i));
        res->SetExtension(QStringLiteral(".svg"));
        res->SetNeedUpdate(false);
        section->AppendResource(std::move(res));
    }
    lib->Lib.GetEntity(TEntityType::rtIcon)->AppendSection(std::move(section));
    ShowPanel(*lib, TEntityType::rtIcon);
    return lib;
}

// One rebuild of the long section; AEveryTile makes a tile for every icon first, as the
// panel did before it made them as the view came to them (the figure to compare with).
void RebuildLongSection(benchmark::State& AState, bool AEveryTile, int& ATiles)
{
    if (!LongLibrary)
        LongLibrary = MakeLongLibrary();
    TResPanel* panel = LongLibrary->Panel;
    for (auto _ : AState) {
        panel->SetViewPort(QRectF(0, 0, LongLibrary->Scroll->viewport()->width(), kBandHeight));
        panel->setUpdatesEnabled(false);
        panel->Clear();
        panel->BuilderSections(SectionsShown(LongLibrary->Lib.GetEntity(TEntityType::rtIcon), QString()));
        if (AEveryTile)
            for (TSection* s : panel->Sections())
                while (s->GrowTiles()) {
                }
        panel->Measure();
        panel->GrowIntoView(0, kBandHeight);
        panel->setUpdatesEnabled(true);
        AState.PauseTiming();
        ATiles = int(panel->Sections().front()->Tiles().size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AState.ResumeTiming();
    }
}

int EveryTileTiles = 0;
void BM_RebuildLongIconSection(benchmark::State& AState) { RebuildLongSection(AState, false, LongSectionTiles); }
void BM_RebuildLongIconSectionEveryTile(benchmark::State& AState) { RebuildLongSection(AState, true, EveryTileTiles); }
BENCHMARK(BM_RebuildLongIconSection)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RebuildLongIconSectionEveryTile)->Unit(benchmark::kMillisecond)->Iterations(1);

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
            std::printf("tiles made for a section of %d icons: %d (every tile at once: %d)\n", kLongSection,
                        LongSectionTiles, EveryTileTiles);
            Library.reset();
            LongLibrary.reset();
        });
}
