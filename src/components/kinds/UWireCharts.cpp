/*
 * Turns chart text into rows and paints them, and paints chart pictures whose proportions are
 * constants. Setting a text runs DoSetText, which limits and splits it, asks the kind through
 * AcceptsLines whether there is anything to draw, lets ParseNodes fill FNodeList and then gives
 * colourless rows a colour. Painting does no parsing: the data charts draw from FNodeList and the
 * component's size, and the pie and line kinds also from a total or longest row that ParseNodes
 * stores, so these values must change together with the list.
 */
#include "components/kinds/UWireCharts.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UAppRes.h"
#include "components/model/UBasicComReader.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
// QColor::fromRgba reads these as 0xAARRGGBB, so the leading FF is what makes them opaque.
constexpr TAlphaColor kChartAxisColor = 0xFF666666;
constexpr TAlphaColor kChartLightFill = 0xFFDDDDDD;
constexpr TAlphaColor kChartDarkFill = 0xFF999999;
constexpr QChar kFullWidthComma(0xFF0C);
// A data text with more values than this is refused for the default data: the charts
// draw every row on every paint, and nobody reads a chart of a hundred thousand values.
constexpr int kMaxChartValues = 10 * kMaxWireItems;

// Rounds by the current floating-point mode, which by default sends halves to the even neighbour:
// 8.5 gives 8 and 25.5 gives 26.
double Nearest(double AValue)
{
    return std::nearbyint(AValue);
}

// Rounds the edges, not the width and height, so two rectangles that share an edge still share it
// afterwards. Edges 1.4 and 3.6 become 1 and 4, a width of 3, though the width of 2.2 alone would
// round to 2.
QRectF RoundedEdges(const QRectF& ARect)
{
    return QRectF(QPointF(Nearest(ARect.left()), Nearest(ARect.top())),
                  QPointF(Nearest(ARect.right()), Nearest(ARect.bottom())));
}

// Empty fields are kept, so a field's position keeps its meaning, and even an empty line gives one
// empty field. Callers rely on that when they take the first field without a check.
QStringList ChartFields(const QString& ALine)
{
    QString line = ALine;
    line.replace(kFullWidthComma, QLatin1Char(','));
    return line.split(QLatin1Char(','));
}

// A number field as the file gives it, read the same under every locale; 0 when it is none.
float ChartNumber(const QString& AField)
{
    // A result that is NaN or infinite counts as no number too, because the values go on into sums
    // and coordinates.
    const double v = StrToFloatDefInv(AField.trimmed(), 0);
    return std::isfinite(v) ? float(v) : 0.f;
}

// Counts the separators in the raw text, in both comma forms, so an oversized text is refused
// before any list is built from it.
bool ChartTextAcceptable(const QString& AText)
{
    return WireItemCountAcceptable(AText, SplitModeLines)
        && AText.count(QLatin1Char(',')) + AText.count(kFullWidthComma) < kMaxChartValues;
}

// The flat cap ends a line exactly at its end point, and the miter join keeps corners square.
QPen ChartPen(TAlphaColor AColor, double AWidth = 1)
{
    return QPen(QColor::fromRgba(AColor), AWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}
} // namespace

// ---- the data charts ----

void TWireChartBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    FAxisVisible = true;
    SetSize(QSizeF(190, 190));
}

// The default text comes from the concrete kind's override. Those overrides assign FText and
// nothing more; the rows themselves are made in DoSetText.
void TWireChartBase::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireChartBase::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList* cmds = InteractiveCmdsSupported();
    InitWirePlacementCmds(cmds);
    cmds->InitRotateCmd();
}

// The base runs first and these text settings are switched off after it, since the painting code
// here uses none of them: the text is data and is not drawn as letters.
void TWireChartBase::DoSetPropInitiaToInspector()
{
    TWireTextComponent::DoSetPropInitiaToInspector();
    for (const char* name : {"TextFontFamily", "TextColor", "TextSize", "StylesEnum", "TextPadding", "FontWeightStyle"})
        EnablePropertyInInspector(QString::fromLatin1(name), false);
}

void TWireChartBase::SetAxisVisible(bool AValue)
{
    FAxisVisible = AValue;
    Repaint();
}

void TWireChartBase::DoSetText(const QString& AValue)
{
    // ParseNodes appends to the node list, so it has to start empty, and a text that ends up
    // refused must not leave the previous rows on show.
    FNodeList.clear();
    ItemList().clear();
    if (IsBlankText(AValue))
        SetDefaultText();
    else
        FText = AValue;
    // The default data stands in once for a text that gives nothing to draw; should the
    // default itself give nothing, the chart stays empty rather than trying again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The size check is repeated on each attempt and comes before the splitting, so the
        // default text passes through the same steps as a text that was handed in.
        if (!ChartTextAcceptable(FText))
            SetDefaultText();
        // This changes FText itself, so the text kept by the component loses its blank lines as
        // well.
        RemoveBlankLines(FText);
        QStringList lines;
        SplitDelimitedText(lines, SplitModeLines, FText);
        // Nodes are built only for accepted lines. A refused first attempt has therefore added
        // nothing, and the second one still starts from an empty node list.
        if (AcceptsLines(lines)) {
            ItemList() = lines;
            ParseNodes(lines);
            AssignMissingColors();
            break;
        }
        SetDefaultText();
    }
    Repaint();
}

// Appends one node a row from the first field as value and the second as colour; further fields
// are ignored. A row whose value is 0 is dropped, so a blank or unreadable row takes up no slot in
// the chart.
void TWireChartBase::ParseValueRows(const QStringList& ALines, bool AClamp)
{
    FNodeList.reserve(size_t(ALines.size()));
    for (const QString& raw : ALines) {
        const QString line = raw.trimmed();
        TNodeData node;
        if (!line.isEmpty()) {
            const QStringList fields = ChartFields(line);
            node.NodeValue = ChartNumber(fields.at(0));
            if (fields.size() > 1 && !fields.at(1).isEmpty())
                node.NodeColor = GetColorByText(fields.at(1));
        }
        // Clamping comes before the zero test, and the order matters: with AClamp, 150 becomes 100
        // and stays, while -5 becomes 0 and the row is dropped.
        if (AClamp)
            node.NodeValue = std::clamp(node.NodeValue, 0.f, 100.f);
        if (node.IsInvalidate())
            FNodeList.push_back(std::move(node));
    }
}

// Walks the rows in order and passes both neighbours' colours to the palette. With three
// colourless rows, the first sees 0 on both sides, the second sees the first's new colour and 0,
// and the third sees the new colours of the second and the first.
void TWireChartBase::AssignMissingColors()
{
    int index = 0;
    const size_t n = FNodeList.size();
    for (size_t i = 0; i < n; ++i) {
        if (FNodeList[i].NodeColor != 0)
            continue;
        // The rows are treated as a ring, because the first and last pie slices touch. A single
        // row is its own neighbour on both sides.
        const TAlphaColor before = FNodeList[i == 0 ? n - 1 : i - 1].NodeColor;
        const TAlphaColor after = FNodeList[i + 1 == n ? 0 : i + 1].NodeColor;
        FNodeList[i].NodeColor = NextPaletteColor(before, after, index);
    }
}

void TWireChartBase::DrawAxes(QPainter& ACanvas, const QRectF& ARect) const
{
    if (!FAxisVisible)
        return;
    ACanvas.setPen(ChartPen(kChartAxisColor));
    ACanvas.drawLine(ARect.topLeft(), ARect.bottomLeft());
    ACanvas.drawLine(ARect.bottomLeft(), ARect.bottomRight());
}

// Skips a bar that rounds to no width or height, so a very small value leaves no stray outline
// behind.
void TWireChartBase::DrawBarRect(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor) const
{
    const QRectF r = RoundedEdges(ARect);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    FillSolidRect(ACanvas, r, QColor::fromRgba(AColor));
    if (BorderVisible()) {
        ACanvas.setPen(ChartPen(kChartAxisColor));
        ACanvas.setBrush(Qt::NoBrush);
        // Moving in by half a unit puts the one-wide pen on the middle of the edge pixels, inside
        // the filled area.
        ACanvas.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void TWireChartBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("axisvisible"), FAxisVisible);
    r.WriteXmlBoolean(QStringLiteral("borderStyle"), FIsAutoDrawlSkin);
}

// The fields are set directly and followed by a single repaint. The names read here must stay the
// same as those in PropertyToXML; the border flag is stored under "borderStyle".
void TWireChartBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    FAxisVisible = r.ReadXmlBoolean(QStringLiteral("axisvisible"));
    FIsAutoDrawlSkin = r.ReadXmlBoolean(QStringLiteral("borderStyle"));
    Repaint();
}

// ---- column and bar charts ----

void TWireRectChartBase::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextVRect];
}

// Uses 90 percent of each side, leaving room at the top and right, and splits every slot into a
// quarter gap and three quarters column. At 190 wide with four rows the plot is 171, a slot 43,
// the gap 11 and a column 32, so the first column runs from 11 to 43 and the next starts at 54.
void TWireColumnChartEx::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    if (!FNodeList.empty()) {
        const double plotW = Nearest(r.width() * 0.9), plotH = Nearest(r.height() * 0.9);
        const double slot = Nearest(plotW / double(FNodeList.size()));
        const double gap = Nearest(slot * 0.25), barW = Nearest(slot * 0.75);
        double x = gap;
        for (const TNodeData& node : FNodeList) {
            if (!node.IsInvalidate())
                continue;
            const double h = node.NodeValue / 100.0 * plotH;
            const QRectF column(x, r.bottom() - h, barW, h);
            x = Nearest(column.right()) + gap;
            DrawBarRect(ACanvas, column, node.NodeColor);
        }
    }
    DrawAxes(ACanvas, r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// The column layout turned on its side: slots come from the height and values set the width. Bars
// are stacked upwards from the bottom edge, so the rows are walked in reverse to show the first
// one on top.
void TWireBarChartEx::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    if (!FNodeList.empty()) {
        const double plotH = Nearest(r.height() * 0.9);
        const double slot = Nearest(plotH / double(FNodeList.size()));
        const double plotW = Nearest(r.width() * 0.9);
        const double gap = Nearest(slot * 0.25), barH = Nearest(slot * 0.75);
        double offset = gap;
        // The last row is the bottom bar.
        for (auto it = FNodeList.rbegin(); it != FNodeList.rend(); ++it) {
            if (!it->IsInvalidate())
                continue;
            const double w = it->NodeValue / 100.0 * plotW;
            const QRectF bar(r.left(), r.bottom() - offset - barH, w, barH);
            // The offset is the distance from the bottom edge to the underside of the next bar.
            // With height 190, gap 11 and bar height 32, the first bar's top is at 147 and the
            // next offset is 190 - 147 + 11 = 54.
            offset = r.height() - bar.top() + gap;
            DrawBarRect(ACanvas, bar, it->NodeColor);
        }
    }
    DrawAxes(ACanvas, r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---- pie chart ----

void TWirePieChartEx::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextPie];
}

// Only the first field of a line counts, so a colour has no effect. The sum is kept in double to
// limit rounding over many rows.
float TWirePieChartEx::CalcGross(const QStringList& ALines)
{
    double gross = 0;
    for (const QString& line : ALines)
        gross += std::clamp(ChartNumber(ChartFields(line).at(0)), 0.f, 10000.f);
    return float(gross);
}

// A total of 0 is refused because each slice's angle is its value divided by the total; DoSetText
// then turns to the default data.
bool TWirePieChartEx::AcceptsLines(const QStringList& ALines) const
{
    return !ALines.isEmpty() && CalcGross(ALines) != 0;
}

// Values are not cut to 100 here, since they are shares and not percentages: rows 300 and 100 give
// slices of 270 and 90 degrees.
void TWirePieChartEx::ParseNodes(const QStringList& ALines)
{
    FGross = CalcGross(ALines);
    ParseValueRows(ALines, false);
}

void TWirePieChartEx::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    if (FGross != 0) {
        const QPointF c = r.center();
        const double rx = Width() / 2.0, ry = Height() / 2.0;
        const QRectF oval(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
        // Gives the point on the ellipse at an angle. Screen y grows downwards, so increasing
        // angles run clockwise and -90 is the top.
        const auto at = [&](double ADegrees) {
            const double a = qDegreesToRadians(ADegrees);
            return QPointF(c.x() + rx * std::cos(a), c.y() + ry * std::sin(a));
        };
        double start = -90;
        ACanvas.setPen(Qt::NoPen);
        for (const TNodeData& node : FNodeList) {
            // With a total of 4, a value of 1 sweeps 90 degrees: the first slice goes from the
            // top, -90, to the right, 0, and the next one starts there.
            const double sweep = double(node.NodeValue) / FGross * 360.0;
            QPainterPath slice(c);
            slice.lineTo(at(start));
            // Angles here run clockwise on the screen; the painter's run the other way.
            slice.arcTo(oval, -start, -sweep);
            slice.lineTo(at(start + sweep));
            slice.lineTo(c);
            ACanvas.setBrush(QColor::fromRgba(node.NodeColor));
            ACanvas.drawPath(slice);
            start += sweep;
        }
    }
    if (BorderVisible()) {
        ACanvas.setPen(ChartPen(BorderColor()));
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// ---- line chart ----

void TWireLineChartEx::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextLine];
}

// Each line of text becomes one poly-line, and its fields are the points from left to right. The
// longest row is remembered because it sets the horizontal step for all lines, so equal positions
// in different rows share the same x.
void TWireLineChartEx::ParseNodes(const QStringList& ALines)
{
    FMaxLineLength = 0;
    const auto pointOf = [](const QString& AField) {
        const QString t = AField.trimmed();
        // The marker is 101, just above the clamped range, so a real value can never be taken for
        // a gap.
        if (t == QLatin1String("-"))
            return kMissingPoint;
        return std::clamp(ChartNumber(t), 0.f, 100.f);
    };
    FNodeList.reserve(size_t(ALines.size()));
    for (const QString& raw : ALines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        TNodeData node;
        QStringList fields = ChartFields(line);
        if (fields.size() > 1) {
            const QString last = fields.last();
            // The last field is taken as a colour only when it is recognised as one and another
            // field stands before it; otherwise it stays a point. With "red" a known key,
            // "10,-,30,red" gives the points 10, gap, 30 and a length of 3.
            if (!last.isEmpty() && (FindColorByKey(last) != 0 || IsHexColorText(last))) {
                node.NodeColor = GetColorByText(last);
                fields.removeLast();
            }
        }
        node.NodePoints.reserve(size_t(fields.size()));
        for (const QString& f : fields)
            node.NodePoints.push_back(pointOf(f));
        FMaxLineLength = std::max(FMaxLineLength, int(node.NodePoints.size()));
        FNodeList.push_back(std::move(node));
    }
}

void TWireLineChartEx::DrawComponent(QPainter& ACanvas)
{
    const QRectF p = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    // Fewer than two points make no line, and would make the step a division by zero.
    if (FMaxLineLength >= 2) {
        const double plotH = Nearest(p.height() * 0.9);
        // The step divides by the intervals, one fewer than the points: on a plot base 189 wide,
        // four points give 170.1 / 3, rounded to 57.
        const double step = Nearest(p.width() * 0.9 / double(FMaxLineLength - 1));
        ACanvas.setRenderHint(QPainter::Antialiasing, true);
        ACanvas.setBrush(Qt::NoBrush);
        for (const TNodeData& node : FNodeList) {
            const std::vector<float>& pts = node.NodePoints;
            if (pts.size() < 2)
                continue;
            QPainterPath path;
            double x = p.left();
            size_t i = 0;
            // Leading gaps still move x on, so the line begins under its own position and not at
            // the axis. A row made up of gaps alone draws nothing.
            while (i < pts.size() && pts[i] >= kMissingPoint) {
                x += step;
                ++i;
            }
            if (i == pts.size())
                continue;
            path.moveTo(x, p.bottom() - pts[i] / 100.0 * plotH);
            x += step;
            for (++i; i < pts.size(); ++i) {
                // A gap inside the line adds no point, so the neighbours on either side are joined
                // by a straight segment. Because the step is rounded, many points can run past the
                // plot: 114 points on a width of 189 get step 2 instead of 1.505 and would reach
                // 226, so those beyond the right edge are left out.
                if (pts[i] < kMissingPoint && x < p.right())
                    path.lineTo(x, p.bottom() - plotH * pts[i] / 100.0);
                x += step;
            }
            ACanvas.setPen(ChartPen(node.NodeColor));
            ACanvas.drawPath(path);
        }
        // Smoothing is meant for the slanted lines; it is switched off again so that the axes stay
        // sharp.
        ACanvas.setRenderHint(QPainter::Antialiasing, false);
    }
    DrawAxes(ACanvas, p);
}

// ---- picture charts ----

namespace {
// The picture charts' two axes, 2 pixels wide, along the left and bottom.
void DrawPictureAxes(QPainter& ACanvas, double AW, double AH)
{
    ACanvas.setPen(ChartPen(kChartAxisColor, 2));
    ACanvas.setBrush(Qt::NoBrush);
    // One path for both axes lets the pen join them in a clean corner. Starting 1 in from the edge
    // keeps the two-wide pen inside the component.
    QPainterPath axes(QPointF(1, 1));
    axes.lineTo(1, AH - 1);
    axes.lineTo(AW - 1, AH - 1);
    ACanvas.drawPath(axes);
}

void DrawPictureBar(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AFill)
{
    ACanvas.setPen(ChartPen(kChartAxisColor));
    ACanvas.setBrush(QColor::fromRgba(AFill));
    ACanvas.drawRect(ARect);
}
} // namespace

void TWireColumnChart::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(190, 176));
}

void TWireColumnChart::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const double W = r.width(), H = r.height();
    // At the starting size of 190 by 176 a column is 27 wide. The lefts are then 27, 60, 108 and
    // 141, two pairs with 6 between the partners, and the heights before the outline allowance are
    // 88, 110, 154 and 132.
    const double cw = Nearest((W - 2) / 7);
    const struct {
        double Left, Fraction;
        TAlphaColor Fill;
    } columns[] = {{cw, 0.5, kChartLightFill},
                   {2 * cw + 6, 0.625, kChartDarkFill},
                   {4 * cw, 0.875, kChartLightFill},
                   {5 * cw + 6, 0.75, kChartDarkFill}};
    for (const auto& c : columns)
        DrawPictureBar(ACanvas, QRectF(r.left() + c.Left + 0.5, r.bottom() - H * c.Fraction + 0.5, cw, H * c.Fraction - 1),
                       c.Fill);
    // The axes come last so that they cover the feet of the columns.
    DrawPictureAxes(ACanvas, W, H);
}

void TWireBarChart::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(190, 176));
}

void TWireBarChart::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const double W = r.width(), H = r.height();
    // The bars follow the same pattern along the height: at 176 high a bar is 25 thick and the
    // tops are 25, 56, 100 and 131, with lengths as fractions of the width.
    const double bh = Nearest((H - 2) / 7);
    const struct {
        double Top, Fraction;
        TAlphaColor Fill;
    } bars[] = {{bh, 0.5, kChartLightFill},
                {2 * bh + 6, 0.625, kChartDarkFill},
                {4 * bh, 0.875, kChartLightFill},
                {5 * bh + 6, 0.75, kChartDarkFill}};
    for (const auto& b : bars)
        DrawPictureBar(ACanvas, QRectF(r.left() + 1, r.top() + b.Top + 0.5, W * b.Fraction + 0.5, bh), b.Fill);
    DrawPictureAxes(ACanvas, W, H);
}

void TWirePieChart::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(180, 180));
}

void TWireLineChart::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(183, 164));
}

void TWireLineChart::DrawComponent(QPainter& ACanvas)
{
    DrawPictureAxes(ACanvas, Width(), Height());
}

#include "moc_UWireCharts.cpp"
