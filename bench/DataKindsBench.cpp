// The kinds drawn from data texts: a 200 x 50 data grid and 1,000-point line and column
// charts, each read from its stored element into a new component on a page and painted,
// against painting the same cells, points and columns with plain QPainter calls.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "BenchSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireFactory.h"
#include "components/model/UWireRootGroup.h"

#include <pugixml.hpp>

namespace {

// The 200 rows are data rows; the header line comes on top of them and has its own height.
constexpr int kGridRows = 200, kGridColumns = 50, kColumnWidth = 60, kRowHeight = 25, kHeaderHeight = 22;
constexpr int kChartPoints = 1000;
// Works out to 3000 x 5026: 50 columns of 60, then 22 for the header, 200 rows of 25 and 4 spare
// pixels at the bottom.
const QSize GridImageSize(kGridColumns* kColumnWidth, kHeaderHeight + kGridRows * kRowHeight + 4);
const QSize ChartImageSize(1200, 400);

// The header is the first line, followed by the data rows. No cell text holds a comma or a line
// break, so each line splits back into exactly 50 cells.
QString GridText()
{
    QStringList lines;
    QStringList header;
    for (int c = 0; c < kGridColumns; ++c)
        header << QStringLiteral("Col %1").arg(c);
    lines << header.join(QLatin1Char(','));
    for (int r = 0; r < kGridRows; ++r) {
        QStringList cells;
        // Rows 0, 3, 6 and so on up to 198 start with the mark, 67 in all; row 1 starts with r1c0.
        // PaintPlainGrid repeats this rule, so change both together.
        for (int c = 0; c < kGridColumns; ++c)
            cells << (c == 0 && r % 3 == 0 ? QStringLiteral("[x]") : QStringLiteral("r%1c%2").arg(r).arg(c));
        lines << cells.join(QLatin1Char(','));
    }
    return lines.join(QStringLiteral("\r\n"));
}

// A sine between 5 and 95 that repeats about every 232 points, so 1,000 points show a little over
// four waves. The chart texts and the plain painters share it and so draw the same data.
double PointValue(int i)
{
    return 50 + 45 * std::sin(i / 37.0);
}

// The values are cut to whole numbers, 50 for the first point, and the list ends with a colour
// word instead of a number. PaintPlainLine cuts them the same way.
QString LineChartText()
{
    QStringList points;
    for (int i = 0; i < kChartPoints; ++i)
        points << QString::number(int(PointValue(i)));
    return points.join(QLatin1Char(',')) + QStringLiteral(",cyan");
}

// One value to a line, each one higher than in the line chart: the first is 51. PaintPlainColumns
// adds the same 1.
QString ColumnChartText()
{
    QStringList rows;
    for (int i = 0; i < kChartPoints; ++i)
        rows << QString::number(1 + int(PointValue(i)));
    return rows.join(QStringLiteral("\r\n"));
}

// Builds the stored form that LoadAndPaint reads back. The text goes through UrlEncodeSafe before
// it becomes the child element's content, and the raw format adds no indentation or line breaks.
QByteArray ControlXml(const QString& AType, const QSize& ASize, const QString& AText)
{
    pugi::xml_document doc;
    pugi::xml_node c = doc.append_child("control");
    c.append_attribute("controlTypeID").set_value(AType.toUtf8().constData());
    c.append_attribute("x").set_value(0);
    c.append_attribute("y").set_value(0);
    c.append_attribute("w").set_value(ASize.width());
    c.append_attribute("h").set_value(ASize.height());
    c.append_child("text").text().set(UrlEncodeSafe(AText).toUtf8().constData());
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return QByteArray::fromStdString(out.str());
}

// Reads the element into a new component on a page and paints the page.
void LoadAndPaint(const QString& AType, const QByteArray& AXml, QImage& AImage)
{
    // Declared before the root that points to it, so it is destroyed after the root. Creating the
    // page, parsing the element and tearing everything down all fall within the time measured for
    // this function.
    BenchLayer layer(true);
    std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&layer)));
    root->SetSize(QSizeF(AImage.size()));
    TWireComponent* com = TWireFactory::CreateComponent(AType, root.get(), &layer, -1);
    pugi::xml_document doc;
    doc.load_buffer(AXml.constData(), size_t(AXml.size()));
    com->XMLToProperty(doc.document_element());
    // The same image is reused from run to run, so the previous picture is cleared first.
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    PaintItemTree(p, root.get());
}

// The grid's cells with plain calls: the header band, stripes, each cell's text (a box for
// the glyph cells), the column lines and the border.
void PaintPlainGrid(QImage& AImage)
{
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    QFont font;
    font.setPixelSize(12);
    p.setFont(font);
    const int W = AImage.width(), H = AImage.height();
    p.fillRect(QRect(0, 0, W, kHeaderHeight), QColor(0x99, 0x99, 0x99));
    // Shades data rows 1, 3, 5 and so on, counted from 1 below the header. The bands come before
    // the texts, which they would otherwise cover.
    for (int r = 1; r <= kGridRows; r += 2)
        p.fillRect(QRect(0, kHeaderHeight + (r - 1) * kRowHeight, W, kRowHeight), QColor(0xEE, 0xEE, 0xEE));
    p.setPen(Qt::black);
    for (int r = 0; r <= kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            // Row 0 is the header at the top; row 1 starts at 22 and row 200 at 4997, ending at
            // 5022.
            const int y = r == 0 ? 0 : kHeaderHeight + (r - 1) * kRowHeight;
            const QRectF cell(c * kColumnWidth + 6, y, kColumnWidth - 12, r == 0 ? kHeaderHeight : kRowHeight);
            // Rows count from 1 here and from 0 in GridText, hence r - 1: the boxes fall on rows
            // 1, 4, 7, where the text has its marks.
            if (r > 0 && c == 0 && (r - 1) % 3 == 0)
                p.drawRect(QRectF(cell.left(), cell.top() + 6, 13, 13));
            else
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                           r == 0 ? QStringLiteral("Col %1").arg(c) : QStringLiteral("r%1c%2").arg(r - 1).arg(c));
        }
    p.setPen(QColor(0x66, 0x66, 0x66));
    for (int c = 1; c < kGridColumns; ++c)
        p.drawLine(QPointF(c * kColumnWidth + 0.5, 1), QPointF(c * kColumnWidth + 0.5, H - 1));
    p.drawRect(QRectF(0.5, 0.5, W - 1, H - 1));
}

// The points as one stroked poly-line with the two axes.
void PaintPlainLine(QImage& AImage)
{
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double W = AImage.width() - 1, H = AImage.height() - 1;
    // The points span 90% of the width: for a 1200-pixel image the step is 1199 * 0.9 / 999, about
    // 1.08 pixels. Dividing by one less than the count puts the last point at the end of that
    // span.
    const double step = W * 0.9 / (kChartPoints - 1);
    QPainterPath path;
    for (int i = 0; i < kChartPoints; ++i) {
        // A value of 100 would reach 90% of the height, measured up from the bottom. With a
        // 400-pixel image the first value, 50, lands at y = 219.95.
        const QPointF pt(0.5 + i * step, 0.5 + H - int(PointValue(i)) / 100.0 * H * 0.9);
        // The first point only moves the pen; a line to it would start from the path's default
        // origin, the top left corner.
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setPen(QPen(QColor(0x48, 0xCF, 0xAE), 1));
    p.drawPath(path);
    // Smoothing is for the curve alone; the straight axes are drawn without it and stay one crisp
    // pixel wide.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(0x66, 0x66, 0x66));
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, H + 0.5));
    p.drawLine(QPointF(0.5, H + 0.5), QPointF(W + 0.5, H + 0.5));
}

// The columns filled and outlined, with the two axes.
void PaintPlainColumns(QImage& AImage)
{
    AImage.fill(Qt::white);
    QPainter p(&AImage);
    const double W = AImage.width(), H = AImage.height();
    // Rounded to whole pixels and at least 1. At 1200 pixels wide, 1.08 becomes 1, so the 1,000
    // columns fill the left 1,000 pixels.
    const double slot = std::max(1.0, std::nearbyint(W * 0.9 / kChartPoints));
    p.setPen(QColor(0x66, 0x66, 0x66));
    for (int i = 0; i < kChartPoints; ++i) {
        const double h = (1 + int(PointValue(i))) / 100.0 * H * 0.9;
        const QRectF r(i * slot, H - h, std::max(1.0, slot * 0.75), h);
        p.fillRect(r, QColor::fromRgba(i % 2 ? 0xFFED5555 : 0xFFFC8D52));
        // The half-pixel inset keeps the outline within the filled column. A column one pixel wide
        // shrinks to zero width here, so its outline is a single vertical line.
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, H - 0.5));
    p.drawLine(QPointF(0.5, H - 0.5), QPointF(W - 0.5, H - 0.5));
}

// Type names the kind both in the stored element and to the factory. Size is the control's size as
// well as the image's, so both sides of the comparison paint the same area.
struct TDataCase {
    const char* Name;
    QString Type;
    QSize Size;
    QString Text;
    void (*Plain)(QImage&);
};

// The position in this list is the benchmark argument. A fourth case also needs the upper bound of
// both DenseRange calls raised, while the loop in main picks it up by itself.
const std::vector<TDataCase>& Cases()
{
    static const std::vector<TDataCase> cases{
        {"data grid 200 x 50", QStringLiteral("DataGrid"), GridImageSize, GridText(), PaintPlainGrid},
        {"line chart, 1,000 points", QStringLiteral("LineChartEx"), ChartImageSize, LineChartText(), PaintPlainLine},
        {"column chart, 1,000 columns", QStringLiteral("ColumnChartEx"), ChartImageSize, ColumnChartText(),
         PaintPlainColumns},
    };
    return cases;
}

void BM_LoadAndPaintKind(benchmark::State& state)
{
    const TDataCase& c = Cases()[size_t(state.range(0))];
    // Made before the loop, so generating and encoding the text is not part of the timing.
    const QByteArray xml = ControlXml(c.Type, c.Size, c.Text);
    QImage img(c.Size, QImage::Format_ARGB32_Premultiplied);
    state.SetLabel(c.Name);
    for (auto _ : state)
        LoadAndPaint(c.Type, xml, img);
}
BENCHMARK(BM_LoadAndPaintKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_PaintPlainQPainter(benchmark::State& state)
{
    const TDataCase& c = Cases()[size_t(state.range(0))];
    // Same size and pixel format as in the kind's benchmark, so the two times differ by the work
    // and not by the target.
    QImage img(c.Size, QImage::Format_ARGB32_Premultiplied);
    state.SetLabel(c.Name);
    for (auto _ : state)
        c.Plain(img);
}
BENCHMARK(BM_PaintPlainQPainter)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    PrepareBenchProcess();
    QGuiApplication app(argc, argv);
    LoadWireframeCatalogue();
    // The kinds must be registered before the first LoadAndPaint, which creates its component by
    // type name.
    RegisterWireKinds();

    // These pairs are measured and printed before the benchmark library reads its arguments, so a
    // benchmark filter does not leave them out.
    for (const TDataCase& c : Cases()) {
        const QByteArray xml = ControlXml(c.Type, c.Size, c.Text);
        QImage img(c.Size, QImage::Format_ARGB32_Premultiplied);
        const double kind = MedianMs([&] { LoadAndPaint(c.Type, xml, img); });
        const double plain = MedianMs([&] { c.Plain(img); });
        std::printf("%s, read and painted: %.1f ms; plain QPainter: %.1f ms (%.2fx)\n", c.Name, kind, plain,
                    kind / plain);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
