// A table's model: reading a 100 x 100 table from its XML (against a 10 x 10 one: the
// ratio shows whether reading stays linear in the cells), and one cell edit recorded for
// undo on a 100 x 100 table (the table's content before and after, as undo steps keep it)
// against the same edit unrecorded. Target for the recorded edit: 16 ms. And the Table
// component: a 100 x 100 table read into a Table on a page and painted, against painting
// the same cells with plain QPainter calls (fill, text, dividers, border).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchSupport.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/model/UWireComModels.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"
#include "components/table/UTableDaos.h"
#include "components/table/UWireTable.h"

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

// The table's stored form as a Table component's element.
QString TableComponentXml(int N)
{
    QString xml = TableXml(N);
    xml.replace(QStringLiteral("TableContent>"), QStringLiteral("control>"));
    return xml;
}

// Reads the table into a new Table on a page and paints the page.
void LoadAndPaintTable(const QByteArray& AXml, QImage& AImage)
{
    BenchLayer layer(true);
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&layer)));
    root->SetSize(QSizeF(AImage.size()));
    TWireComponent* table = TWireFactory::CreateComponent(QStringLiteral("Table"), root.get(), &layer, -1);
    pugi::xml_document doc;
    doc.load_buffer(AXml.constData(), size_t(AXml.size()));
    table->XMLToProperty(doc.document_element());
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    PaintItemTree(p, root.get());
}

// The same cells with plain QPainter calls: each cell filled and its text drawn centred,
// a divider per grid position, the outer border.
void PaintPlainTable(int N, QImage& AImage)
{
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
            const QRectF cell(c * 80, r * 30, 80, 30);
            p.fillRect(cell, Qt::white);
            p.setPen(Qt::black);
            p.drawText(cell.adjusted(5, 5, -5, -5), Qt::AlignCenter | Qt::TextWordWrap,
                       QStringLiteral("r%1c%2").arg(r).arg(c));
            p.setPen(QPen(QColor(0xC5, 0xC5, 0xC5), 1));
            p.drawLine(QPointF(cell.left(), cell.bottom() + 0.5), QPointF(cell.right(), cell.bottom() + 0.5));
            p.drawLine(QPointF(cell.right() + 0.5, cell.top()), QPointF(cell.right() + 0.5, cell.bottom()));
        }
    p.setPen(Qt::black);
    p.drawRect(QRectF(0.5, 0.5, N * 80 - 1, N * 30 - 1));
}

const QSize TableImageSize(100 * 80, 100 * 30);

void BM_LoadAndPaintTableComponent(benchmark::State& state)
{
    const QByteArray xml = TableComponentXml(100).toUtf8();
    QImage img(TableImageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        LoadAndPaintTable(xml, img);
}
BENCHMARK(BM_LoadAndPaintTableComponent)->Unit(benchmark::kMillisecond);

void BM_PaintTablePlainQPainter(benchmark::State& state)
{
    QImage img(TableImageSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        PaintPlainTable(100, img);
}
BENCHMARK(BM_PaintTablePlainQPainter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QGuiApplication app(argc, argv);
    LoadWireframeCatalogue();
    RegisterWireKinds();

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
    QImage img(TableImageSize, QImage::Format_ARGB32_Premultiplied);
    const QByteArray component = TableComponentXml(100).toUtf8();
    const double component100 = MedianMs([&] { LoadAndPaintTable(component, img); });
    const double plain100 = MedianMs([&] { PaintPlainTable(100, img); });
    std::printf("Table component 100 x 100, read and painted: %.1f ms; plain QPainter cells: %.1f ms (%.2fx)\n",
                component100, plain100, component100 / plain100);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Selecting every cell of a 100 x 100 table and asking what the inspector asks after it
// (fully selected rows and columns, rows and columns to light): target under 30 ms.
void BM_SelectAllCells(benchmark::State& state)
{
    TPropertyService props;
    props.Facade().LoadContent(TableXml(100));
    TSelectorService selector(&props);
    for (auto _ : state) {
        selector.SelectAll();
        benchmark::DoNotOptimize(selector.IsSelectedAll());
        benchmark::DoNotOptimize(selector.SelectedRowIndexes());
        benchmark::DoNotOptimize(selector.SelectedColIndexes());
        benchmark::DoNotOptimize(selector.GetRowIndexesByCells());
        benchmark::DoNotOptimize(selector.GetColIndexesByCells());
    }
}
BENCHMARK(BM_SelectAllCells)->Unit(benchmark::kMillisecond);
