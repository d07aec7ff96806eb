// A table's model: reading a 100 x 100 table from its XML (against a 10 x 10 one: the
// ratio shows whether reading stays linear in the cells), and one cell edit recorded for
// undo on a 100 x 100 table (the table's content before and after, as undo steps keep it)
// against the same edit unrecorded. Target for the recorded edit: 16 ms.
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireComModels.h"
#include "components/table/UTableDaos.h"

namespace {

// An N x N table with a text in every cell and a few merged cells.
QString TableXml(int N)
{
    QString xml = QStringLiteral("<TableContent><cells>");
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            if (r % 10 == 1 && c % 10 == 1)
                continue; // covered by the merged cell to its upper left
            const bool merged = r % 10 == 0 && c % 10 == 0;
            xml += QStringLiteral("<cell rows=\"%1,%2\" cols=\"%3,%4\"><text>r%1c%3</text></cell>")
                       .arg(r)
                       .arg(merged ? r + 1 : r)
                       .arg(c)
                       .arg(merged ? c + 1 : c);
        }
    xml += QStringLiteral("</cells><rows>");
    for (int r = 0; r < N; ++r)
        xml += QStringLiteral("<row height=\"30\"/>");
    xml += QStringLiteral("</rows><cols>");
    for (int c = 0; c < N; ++c)
        xml += QStringLiteral("<col width=\"80\"/>");
    return xml + QStringLiteral("</cols></TableContent>");
}

void BM_LoadTable(benchmark::State& state)
{
    const QString xml = TableXml(int(state.range(0)));
    for (auto _ : state) {
        TDataDaoFacade table;
        table.LoadContent(xml);
        benchmark::DoNotOptimize(table.GetCell(0, 0));
    }
}
BENCHMARK(BM_LoadTable)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// One cell's text colour set through its command; with recording, the table's content is
// taken before and after, as an undo step keeps it.
void CellEdit(benchmark::State& state, bool ARecord)
{
    TDataDaoFacade table;
    table.LoadContent(TableXml(100));
    TSetCellPropCommand cmd(&table, nullptr);
    cmd.PropName = tablenames::TextColor;
    quint32 colour = 0xFF000000;
    for (auto _ : state) {
        cmd.MultiCellList = {table.GetCell(50, 50)};
        cmd.PropValue = ++colour;
        if (ARecord) {
            const TTableContent before = table.TakeContent();
            cmd.Execute();
            const TTableContent after = table.TakeContent();
            benchmark::DoNotOptimize(before.IsEmpty() || after.IsEmpty());
        } else {
            cmd.Execute();
        }
    }
}
void BM_CellEditRecorded(benchmark::State& state) { CellEdit(state, true); }
void BM_CellEditPlain(benchmark::State& state) { CellEdit(state, false); }
BENCHMARK(BM_CellEditRecorded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CellEditPlain)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QGuiApplication app(argc, argv);
    GetAppOption();
    TWireComModelManager::Instance().Init(TWireComponentSkinType::WcWireframe);
    TWireComModelManager::Instance().Load();

    const double load10 = MedianMs([] {
        TDataDaoFacade t;
        t.LoadContent(TableXml(10));
    });
    const QString xml100 = TableXml(100);
    const double load100 = MedianMs([&] {
        TDataDaoFacade t;
        t.LoadContent(xml100);
    });
    std::printf("load 100 x 100 against 10 x 10: %.1fx (100x the cells)\n", load100 / load10);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
