/*
 * Draws a table from delimited text: each line is a row, commas part the cells, and a last line in
 * braces sets column widths and alignment. DoSetText splits the text into FCellItems and clears
 * FIsAllow; measuring waits for the next DrawComponent, which calls DoMeasureText to fill column
 * widths, row heights and column shares. The layout methods turn these numbers into sizes, so they
 * give real results only after a measurement. Drawing also leaves FRowRatio and FColumnRadio
 * behind, which PropertyToXML stores. Most setters only change a value and repaint.
 */
#include "components/kinds/UWireDataGrid.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr TAlphaColor kGridGlyphColor = 0xFF666666;
constexpr QChar kGridFullWidthComma(0xFF0C);
constexpr double kSortArrowRoom = 16;
constexpr double kGridScrollBarWidth = 14;
constexpr int kGridFirstRowHeight = 22;
// Every cell is measured when the text changes: a text of more cells than this is refused
// for the default table, so that a pasted file of a million values cannot stall the page.
constexpr int kMaxGridCells = 50000;

// Only the first and last characters after trimming count, so "{}" is also a configuration line.
// The callers ask this of the last line alone; braces in an earlier row are plain text.
bool IsConfigLine(const QString& ALine)
{
    const QString t = ALine.trimmed();
    return t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'));
}

// Counting separators is enough to bound the cells and needs no splitting: beyond one cell per
// line, each comma of either width can add at most one. The number of lines has its own check.
bool GridTextAcceptable(const QString& AText)
{
    return WireItemCountAcceptable(AText, SplitModeLines)
        && AText.count(QLatin1Char(',')) + AText.count(kGridFullWidthComma) < kMaxGridCells;
}

int AlignFlags(THoriAlign AAlign)
{
    switch (AAlign) {
    case THoriAlign::HaCenter: return Qt::AlignHCenter;
    case THoriAlign::HaRight: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

// Only the position is rounded. The size stays as given, so a glyph keeps its proportions wherever
// its cell starts.
QRectF RoundedBox(double AX, double AY, double ASize)
{
    return QRectF(std::nearbyint(AX), std::nearbyint(AY), ASize, ASize);
}

void FillTriangle(QPainter& ACanvas, const QPointF& A, const QPointF& B, const QPointF& C)
{
    QPainterPath p(A);
    p.lineTo(B);
    p.lineTo(C);
    p.closeSubpath();
    ACanvas.fillPath(p, QColor::fromRgba(kGridGlyphColor));
}
} // namespace

// Cuts a trailing sort mark off AText and returns it: "Price ^v" gives "Price" and Both, "Price v"
// gives "Price" and Down. A single v counts only in lower case, while the pair ignores case. The
// caller passes a copy, so the stored cell keeps its mark and finds it again at the next drawing.
TWireDataGrid::TSortMark TWireDataGrid::TakeSortMark(QString& AText)
{
    TSortMark mark = TSortMark::None;
    // The pairs must be tested first: "^v" also ends in v and "v^" in ^, so the single tests would
    // take half of the mark and leave the rest in the title.
    if (AText.endsWith(QLatin1String("^v"), Qt::CaseInsensitive)
        || AText.endsWith(QLatin1String("v^"), Qt::CaseInsensitive)) {
        mark = TSortMark::Both;
        AText.chop(2);
    } else if (AText.endsWith(QLatin1Char('^'))) {
        mark = TSortMark::Up;
        AText.chop(1);
    } else if (AText.endsWith(QLatin1Char('v'))) {
        mark = TSortMark::Down;
        AText.chop(1);
    }
    AText = AText.trimmed();
    return mark;
}

TWireDataGrid::TWireDataGrid()
    : FItemHeight(std::make_unique<TRange>(25.f, 16.f, 200.f, 1.f)),
      FDataGridHeaderHeight(std::make_unique<TRange>(22.f, 1.f, 1000.f, 1.f))
{
}

TWireDataGrid::~TWireDataGrid() = default;

void TWireDataGrid::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The border colour is set before FSeparatorColor reads it, so the separator lines start in
    // the same grey as the border.
    SetBorderColor(0xFF666666);
    FSelectedTextColor = TextColor();
    FSeparatorColor = BorderColor();
    // Replaces the 25 given in the constructor with the default of this component.
    FItemHeight->SetValue(GetDefaultItemHeight());
    SetMinSize(QSizeF(10, 10));
    SetSize(QSizeF(400, 200));
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireDataGrid::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
    FIsInterLace = true;
    if (TWireComModel* m = Model()) {
        // The stripe takes its opacity from the model's background and only its RGB from the
        // interlace colour. The fraction is clamped first so that it fits one byte: 0.5 gives 128,
        // hence 0x80 in the top eight bits, and 1.5 still gives 255.
        const quint32 alpha = quint32(std::lround(std::clamp(m->GetBackgroundAlpha(), 0.f, 1.f) * 255.f));
        FInterlaceColor = (alpha << 24) | (m->GetInterlaceColor() & 0x00FFFFFFu);
    }
    FShowHeader = true;
    FShowHLine = false;
    FShowVline = true;
}

// Writes FText only. Rows and cells are not rebuilt here; DoSetText splits the text after calling
// this.
void TWireDataGrid::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextDataGrid];
}

// Colours and heights that have no effect while their switch is off are disabled in the inspector.
// SetIsShowHead and SetIsInterlace call this again after a change to keep the two in step.
void TWireDataGrid::DoSetPropInitiaToInspector()
{
    TWireMultiLinksTextComponent::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("InterlaceColor"), FIsInterLace);
    for (const char* name : {"HeaderColor", "HeaderTextColor", "DataGridHeaderHeight"})
        EnablePropertyInInspector(QString::fromLatin1(name), FShowHeader);
}

void TWireDataGrid::DoSetIsAutoSize(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetIsAutoSize(AValue);
    ApplyWireAutoSizeModes(this, AValue);
}

// ---- text ----

void TWireDataGrid::DoSetText(const QString& AValue)
{
    // Marks all measurements as stale; the next DrawComponent measures again.
    FIsAllow = false;
    if (IsBlankText(AValue) || !GridTextAcceptable(FText))
        SetDefaultText();
    UpdateItemLinksAndEntries(SplitModeLines, true);
    QStringList& lines = ItemList();
    if (!lines.isEmpty() && IsConfigLine(lines.last())) {
        // The configuration line is no row: it has no link and no interaction entry.
        const int rows = int(lines.size()) - 1;
        while (Links()->Count() > rows)
            Links()->FItems.pop_back();
        while (InteractiveEntries()->Count() > rows)
            InteractiveEntries()->FItems.pop_back();
        // Done in the item list itself, before the loop below splits it, so that full-width commas
        // part the configuration into columns like plain ones.
        lines.last().replace(kGridFullWidthComma, QLatin1Char(','));
        if (rows == 0) {
            // Only the configuration: one empty row above it.
            FText = QStringLiteral("\r\n") + FText;
            // The second pass finds the empty row above the configuration, so rows is 1 and it
            // does not come back here. That pass does all the remaining work, hence the return.
            DoSetText(FText);
            return;
        }
    }
    // The configuration line is kept as the last entry, so indexes here match those of the item
    // list. DoMeasureText leaves it out of FRowCount, and loops over rows must stop at FRowCount,
    // not at the size of this list.
    FCellItems.clear();
    FCellItems.reserve(size_t(lines.size()));
    for (QString line : lines) {
        // The two typed characters backslash and r become a real line break inside the cell, which
        // makes its row taller. Only the loop's copy changes; the item list keeps the typed form.
        line.replace(QLatin1String("\\r"), QLatin1String("\n")).replace(QLatin1String("\\R"), QLatin1String("\n"));
        QStringList cells;
        SplitDelimitedText(cells, SplitModeCommas, line);
        FCellItems.push_back(std::move(cells));
    }
    Repaint();
}

// Reads one entry per column: a trailing C, L or R sets the alignment and the number is the
// column's share. "{0,1,3R}" locks the first column at its measured width and gives the others
// shares 1 and 3, the last one right aligned. Needs FCellWidth filled, FColumnScale and
// FCellAlignCfg sized to FColumnCount and FLockCellWidth at zero, as DoMeasureText leaves them
// before the call. Shares are brought to a sum of 100 afterwards, by the caller.
void TWireDataGrid::ApplyConfigLine(const QString& ALine)
{
    QString cfg = ALine;
    cfg.remove(QLatin1Char('{')).remove(QLatin1Char('}')).replace(kGridFullWidthComma, QLatin1Char(','));
    static const QRegularExpression letters(QStringLiteral("[A-Z,a-z]"));
    const QStringList items = cfg.split(QLatin1Char(','));
    for (int i = 0; i < FColumnCount; ++i) {
        if (i >= items.size()) {
            // A column without an entry is locked too: its share stays 0 and its measured width is
            // taken out of the space that the shares divide.
            FLockCellWidth += FCellWidth[i];
            continue;
        }
        const QString& item = items[i];
        if (!item.isEmpty()) {
            const QChar last = item.back().toUpper();
            if (last == QLatin1Char('C') || last == QLatin1Char('L') || last == QLatin1Char('R'))
                FCellAlignCfg[i] = QString(last);
        }
        QString number = QString(item).remove(letters).trimmed();
        // An entry with only a letter, such as "C", is an alignment without a share, so it locks
        // the column at its measured width.
        if (number.isEmpty())
            number = QStringLiteral("0");
        double share = 0;
        if (!TryStrToFloatInv(number, share) || !std::isfinite(share))
            continue; // no number: drawn at its measured width, not counted as locked
        if (share == 0)
            FLockCellWidth += FCellWidth[i];
        else
            FColumnScale[i] = share;
    }
}

// Works out all sizes that depend on the text and font, in a fixed order: cell widths and row
// heights, then the automatic size, then the configuration, then the shares. The configuration
// needs the measured widths, and the shares must be complete before they can be brought to 100.
void TWireDataGrid::DoMeasureText()
{
    FIsAllow = true;
    const QStringList& lines = ItemList();
    FLstIsCfg = !lines.isEmpty() && IsConfigLine(lines.last());
    FColumnCount = 0;
    // The configuration line counts here as well, so "{50,25,25}" above rows of two cells gives
    // three columns.
    for (const QStringList& row : FCellItems)
        FColumnCount = std::max(FColumnCount, int(row.size()));
    FRowCount = int(FCellItems.size()) - (FLstIsCfg ? 1 : 0);
    FCellWidth = QList<int>(FColumnCount, 0);
    FRowHeight.clear();
    const QFontMetricsF fm(CanvasFont());
    const double margin = Margin();
    for (int r = 0; r < FRowCount; ++r) {
        int height = kGridFirstRowHeight;
        QStringList& row = FCellItems[size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            row[c] = row[c].trimmed();
            // An empty cell is measured as a space, so it still has the height of a line of text.
            // The width gets the margin on both sides: text 50.2 wide with a margin of 6 makes a
            // column of 63.
            const QRectF box = fm.boundingRect(QRectF(), Qt::AlignLeft, row[c].isEmpty() ? QStringLiteral(" ") : row[c]);
            FCellWidth[c] = std::max(FCellWidth[c], int(std::ceil(box.width() + 2 * margin)));
            height = std::max(height, int(std::ceil(box.height())));
        }
        FRowHeight << height;
    }
    // Comes before the shares because the fallback below may need the new width. Heights go
    // through BodyRowHeight, so the item height counts as a minimum here too.
    if (IsAutoSize()) {
        double h = 0;
        for (int r = 0; r < FRowCount; ++r)
            h += BodyRowHeight(r);
        SetSize(QSizeF(std::accumulate(FCellWidth.begin(), FCellWidth.end(), 0), h));
    }
    FColumnScale = QList<double>(FColumnCount, 0.0);
    FCellAlignCfg = QStringList(FColumnCount, QString());
    FLockCellWidth = 0;
    if (FLstIsCfg)
        ApplyConfigLine(lines.last());
    FTextMeasureWidth = std::accumulate(FCellWidth.begin(), FCellWidth.end(), 0);
    const double sum = std::accumulate(FColumnScale.begin(), FColumnScale.end(), 0.0);
    // Shares may have any sum: 1 and 3 become 25 and 75. A sum of zero cannot be scaled and takes
    // the other branch.
    if (sum != 100 && sum != 0) {
        for (double& s : FColumnScale)
            s *= 100 / sum;
    } else if (sum == 0 && FColumnCount > 0) {
        // Without any share no column stays locked. All of them divide the full width in
        // proportion to their text: measured widths of 60 and 140 become 30 and 70 percent.
        FLockCellWidth = 0;
        // With no measured width there is nothing to be proportional to, and the division below
        // would be by zero, so the columns share equally.
        if (FTextMeasureWidth == 0) {
            FTextMeasureWidth = int(std::nearbyint(Width()));
            for (double& s : FColumnScale)
                s = 100.0 / FColumnCount;
        } else {
            for (int c = 0; c < FColumnCount; ++c)
                FColumnScale[c] = FCellWidth[c] * 100.0 / FTextMeasureWidth;
        }
    }
}

// ---- layout ----

double TWireDataGrid::Margin() const
{
    // The catalogue gives the grid one "padding" for every side of a cell.
    if (const TWireComModel* m = Model())
        return double(JsonMemberInt(m->Data(), "padding", 6));
    return 6;
}

double TWireDataGrid::GlyphSize() const
{
    return IsMobileDocument() ? 15 : 13;
}

double TWireDataGrid::ScrollBarWidth() const
{
    return ShowVerticalScrollBar() ? kGridScrollBarWidth : 0;
}

// A share of 0 means the fixed measured width; other columns divide what the locked ones and the
// scroll bar leave. In a grid 400 wide with 60 locked and no scroll bar, shares of 25 and 75 give
// 85 and 255. When the locked columns take more than the grid has, the result is 0, not negative.
// Header widths are cut to whole pixels, body widths rounded.
double TWireDataGrid::ColumnWidth(int AColumn, bool AHeaderRow) const
{
    if (AColumn < 0 || AColumn >= FColumnCount || AColumn >= FColumnScale.size())
        return 0;
    const double share = FColumnScale[AColumn];
    if (share == 0)
        return FCellWidth[AColumn];
    const double w = (Width() - FLockCellWidth - ScrollBarWidth()) * share / 100;
    return std::max(0.0, AHeaderRow ? std::trunc(w) : std::nearbyint(w));
}

// The item height is a minimum: a row measured at 40 stays 40 with an item height of 25. Measured
// rows are at least 22, so a smaller item height does not shrink them.
double TWireDataGrid::BodyRowHeight(int ARow) const
{
    const double measured = ARow < FRowHeight.size() ? FRowHeight[ARow] : kGridFirstRowHeight;
    return std::max(measured, double(FItemHeight->Value()));
}

// The header grows with its text in the same way, but is capped at the grid's height so that its
// background cannot run out below.
double TWireDataGrid::HeaderRowHeight() const
{
    const double measured = FRowHeight.isEmpty() ? kGridFirstRowHeight : FRowHeight[0];
    return std::min(std::max(measured, double(FDataGridHeaderHeight->Value())), double(Height()));
}

// The column's letter from the configuration wins; without one the alignment of the whole grid
// applies.
THoriAlign TWireDataGrid::ColumnAlign(int AColumn) const
{
    const QString a = AColumn < FCellAlignCfg.size() ? FCellAlignCfg[AColumn] : QString();
    if (a == QLatin1String("C"))
        return THoriAlign::HaCenter;
    if (a == QLatin1String("L"))
        return THoriAlign::HaLeft;
    if (a == QLatin1String("R"))
        return THoriAlign::HaRight;
    return GetTextHAlign();
}

// ---- drawing ----

void TWireDataGrid::DrawComponent(QPainter& ACanvas)
{
    // The size test also catches row heights that no longer match the rows, which the loops below
    // would otherwise mix up.
    if (!FIsAllow || FRowHeight.size() != FRowCount)
        DoMeasureText();
    const QRectF local = LocalRect();
    const double W = local.width(), H = local.height();
    FillSolidRect(ACanvas, local, QColor::fromRgba(GetColor()));
    if (!FCellItems.empty() && FRowCount > 0) {
        ApplyCanvasFont(ACanvas);
        const double headerH = FShowHeader ? HeaderRowHeight() : 0;
        if (FShowHeader)
            FillSolidRect(ACanvas, QRectF(0, 0, std::trunc(W), headerH), QColor::fromRgba(FHeaderColor));
        // The bar starts below the header and uses the same width that ColumnWidth takes off the
        // columns.
        if (ShowVerticalScrollBar())
            SetNewVerticalRectF(QRectF(QPointF(W - kGridScrollBarWidth, headerH), QPointF(W, H)));
        // Painting order matters from here on: stripes and horizontal lines come first, the
        // selected row covers them, and text and vertical lines go on top.
        if (FIsInterLace)
            DrawInterlace(ACanvas, headerH);
        if (FShowHLine)
            DrawHorizontalLines(ACanvas, headerH);

        // Rows: hot areas, link flags and the selected row.
        FRowRatio = QList<QRectF>(FRowCount);
        double y = 0;
        // Goes through all rows, even those below the bottom edge. These get an empty hot area, so
        // no place from an earlier layout stays active for them.
        for (int r = 0; r < FRowCount; ++r) {
            const bool header = r == 0 && FShowHeader;
            const double h = header ? headerH : BodyRowHeight(r);
            if (r == SelectedIndex() && !header && y < H)
                FillSolidRect(ACanvas, QRectF(0, y, W, std::min(h, H - y)), QColor::fromRgba(SelectedColor()));
            if (r < Links()->Count()) {
                QRectF area = y >= H ? QRectF() : QRectF(QPointF(0, y), QPointF(W, std::min(y + h, H)));
                if (r == 0 && !area.isEmpty())
                    area.translate(0, 0.01);
                FRowRatio[r] = area;
                if (SetWireItemHotArea(this, r, area))
                    DrawLinkFlag(ACanvas, r);
            }
            y += h;
        }

        // Cells, column by column.
        FColumnRadio = QList<double>(FColumnCount, 0.0);
        double x = 0;
        for (int c = 0; c < FColumnCount; ++c) {
            const double cw = ColumnWidth(c);
            // Share of the whole width in percent, kept for PropertyToXML. It differs from
            // FColumnScale, which divides only the space left by locked columns.
            FColumnRadio[c] = W > 0 ? cw * 100 / W : 0;
            double cy = 0;
            for (int r = 0; r < FRowCount; ++r) {
                const double body = BodyRowHeight(r);
                const double h = (r == 0 && FShowHeader) ? headerH : body;
                if (cy + (r == 0 ? body : h) >= H)
                    break;
                // The first row goes through DrawHeaderCell even when no header is shown, so its
                // sort marks work in both cases; only its height and text colour differ.
                if (r == 0)
                    DrawHeaderCell(ACanvas, c, x, ColumnWidth(c, true), h);
                else
                    DrawCell(ACanvas, r, c, x, cy, cw, h);
                cy += h;
            }
            x += cw;
        }
        if (FShowVline)
            DrawVerticalLines(ACanvas);
    }
    if (BorderVisible()) {
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.drawRect(local.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

// Visits rows from the top and goes on past the last one in steps of the item height, so stripes
// and lines fill the empty space below the data. In a grid 100 high with a header of 22 and rows
// of 25 the tops are 0, 22, 47, 72 and 97. The last visited row may reach past the bottom; cutting
// it is up to AVisit.
void TWireDataGrid::WalkRowsToBottom(double AHeaderHeight,
                                     const std::function<void(int, double, double)>& AVisit) const
{
    const double H = Height();
    double y = 0;
    for (int i = 0; y < H; ++i) {
        const double h = i < FRowCount ? ((i == 0 && FShowHeader) ? AHeaderHeight : BodyRowHeight(i))
                                       : double(FItemHeight->Value());
        // Without progress in y the loop would never end.
        if (h <= 0)
            break;
        AVisit(i, y, h);
        y += h;
    }
}

void TWireDataGrid::DrawInterlace(QPainter& ACanvas, double AHeaderHeight)
{
    const double W = Width(), H = Height();
    const QColor stripe = QColor::fromRgba(FInterlaceColor);
    WalkRowsToBottom(AHeaderHeight, [&](int AIndex, double AY, double AHeight) {
        // Odd rows are striped, so a header, being row 0, keeps its own colour. The last stripe is
        // cut at the bottom edge.
        if (AIndex % 2 == 1)
            FillSolidRect(ACanvas, QRectF(0, AY, W, std::min(AHeight, H - AY)), stripe);
    });
}

void TWireDataGrid::DrawHorizontalLines(QPainter& ACanvas, double AHeaderHeight)
{
    const double W = Width(), H = Height();
    ACanvas.setPen(QPen(QColor::fromRgba(FSeparatorColor), 1));
    WalkRowsToBottom(AHeaderHeight, [&](int, double AY, double AHeight) {
        // The line lies below its row; the half pixel centres a pen of width 1 on one row of
        // pixels.
        const double y = AY + AHeight;
        if (y < H)
            ACanvas.drawLine(QPointF(0.5, y + 0.5), QPointF(W - 0.5, y + 0.5));
    });
}

void TWireDataGrid::DrawVerticalLines(QPainter& ACanvas)
{
    const double H = Height();
    ACanvas.setPen(QPen(QColor::fromRgba(FSeparatorColor), 1, Qt::SolidLine, Qt::FlatCap));
    double sum = 0;
    // Lines stand between columns only, so the last column gets none. The sum uses the same body
    // widths as the cells, which keeps lines and text together.
    for (int c = 0; c + 1 < FColumnCount; ++c) {
        sum += ColumnWidth(c);
        const double x = std::nearbyint(sum) + 0.5;
        ACanvas.drawLine(QPointF(x, 1), QPointF(x, H - 1));
    }
}

// Draws a cell that holds just "[]", "[x]", "()" or "(o)", in either case, as a check box or radio
// button; the forms of three characters are the marked ones. Returns false for other text,
// including "[ ]", and the caller then draws it as text.
bool TWireDataGrid::DrawGlyphText(QPainter& ACanvas, const QString& AText, const QRectF& ABox) const
{
    const QString t = AText.toLower();
    if (t == QLatin1String("[]") || t == QLatin1String("[x]"))
        DrawCheckGlyph(ACanvas, ABox, kGridGlyphColor, 1, t.size() == 3);
    else if (t == QLatin1String("()") || t == QLatin1String("(o)"))
        DrawRadioGlyph(ACanvas, ABox, kGridGlyphColor, 1, t.size() == 3);
    else
        return false;
    return true;
}

void TWireDataGrid::DrawCell(QPainter& ACanvas, int ARow, int AColumn, double AX, double AY, double AWidth,
                             double AHeight)
{
    const QStringList& row = FCellItems[size_t(ARow)];
    // Rows may have fewer cells than the grid has columns; the missing ones stay blank.
    if (AColumn >= row.size())
        return;
    const QString text = row[AColumn].trimmed();
    if (text.isEmpty())
        return;
    const double margin = Margin(), gs = GlyphSize();
    const THoriAlign align = ColumnAlign(AColumn);
    // The glyph box is placed for plain text as well, because it also serves as the width test.
    // With margin 6 and glyph size 13, a right-aligned column 15 wide puts the box 4 left of the
    // column, and nothing is drawn.
    double left = AX + margin;
    if (align == THoriAlign::HaCenter)
        left = AX + std::trunc((AWidth - gs) / 2);
    else if (align == THoriAlign::HaRight)
        left = AX + AWidth - margin - gs;
    const QRectF box = RoundedBox(left, AY + std::trunc((AHeight - gs) / 2), gs);
    if (box.left() < AX)
        return; // the column is too narrow for anything
    if (DrawGlyphText(ACanvas, text, box))
        return;
    ACanvas.setPen(QColor::fromRgba(ARow == SelectedIndex() ? FSelectedTextColor : TextColor()));
    ACanvas.drawText(QRectF(AX + margin, AY, AWidth - 2 * margin, AHeight), AlignFlags(align) | Qt::AlignVCenter, text);
}

// Like DrawCell, but takes a sort mark off the text and draws it as triangles at the right. The
// text area is cut at the grid's right edge, since the last column may end beyond it.
void TWireDataGrid::DrawHeaderCell(QPainter& ACanvas, int AColumn, double AX, double AWidth, double AHeight)
{
    const QStringList& row = FCellItems.front();
    if (AColumn >= row.size())
        return;
    QString text = row[AColumn].trimmed();
    if (text.isEmpty())
        return;
    const double margin = Margin(), gs = GlyphSize(), W = Width();
    QRectF rect(QPointF(AX + margin, 0),
                QPointF(std::trunc(std::min(AX + margin + AWidth, W)) - margin, std::min(AHeight, double(Height()))));
    if (rect.width() <= 0)
        return;
    const TSortMark mark = TakeSortMark(text);
    // Makes room for the arrow before the text is aligned, so right-aligned titles do not run
    // under it.
    if (mark != TSortMark::None)
        rect.setRight(rect.right() - kSortArrowRoom);
    const THoriAlign align = ColumnAlign(AColumn);
    double left = rect.left();
    if (align == THoriAlign::HaRight)
        left = rect.right() - gs - margin;
    else if (align == THoriAlign::HaCenter)
        left = rect.left() + (rect.width() - gs) / 2;
    // The width is tested again because the arrow's room may have used it up. The text is then
    // left out while the arrow is still drawn.
    if (!DrawGlyphText(ACanvas, text, RoundedBox(left, (AHeight - gs) / 2, gs)) && rect.width() > 0) {
        ACanvas.setPen(QColor::fromRgba(FShowHeader ? FHeaderTextColor : TextColor()));
        ACanvas.drawText(rect, AlignFlags(align) | Qt::AlignVCenter, text);
    }
    if (mark == TSortMark::None)
        return;
    // The arrow is 10 wide and starts 2 right of the shortened text area, within the 16 set aside.
    // In a header 22 high t and b are 7 and 15, so a single triangle spans 8 to 14.
    const double l = rect.right() + 2, r = rect.right() + 12, cx = (l + r) / 2;
    double t = std::nearbyint((AHeight - 8) / 2), b = std::nearbyint((AHeight + 8) / 2);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    if (mark == TSortMark::Down) {
        FillTriangle(ACanvas, {l, t + 1}, {r, t + 1}, {cx, b - 1});
    } else if (mark == TSortMark::Up) {
        FillTriangle(ACanvas, {cx, t + 1}, {r, b - 1}, {l, b - 1});
    } else {
        // Two triangles need more height: in the same header they run from 6 to 10 and from 12 to
        // 16, with a gap of 2 around the middle.
        t -= 1;
        b += 1;
        const double cy = (t + b) / 2;
        FillTriangle(ACanvas, {cx, t}, {r, cy - 1}, {l, cy - 1});
        FillTriangle(ACanvas, {cx, b}, {r, cy + 1}, {l, cy + 1});
    }
    ACanvas.restore();
}

// ---- setters ----

void TWireDataGrid::SetItemHeight(const TRange* AValue)
{
    if (!AValue)
        return;
    // BodyRowHeight reads this range at every call, so the measured heights stay valid and a
    // repaint is enough.
    FItemHeight->CopyFrom(AValue);
    Repaint();
}

void TWireDataGrid::SetDataGridHeaderHeight(const TRange* AValue)
{
    if (!AValue)
        return;
    FDataGridHeaderHeight->SetValue(AValue->Value());
    Repaint();
}

void TWireDataGrid::SetIsShowHead(bool AValue)
{
    if (FShowHeader == AValue)
        return;
    // The new value must be stored before the inspector is refreshed, because the refresh reads
    // it.
    FShowHeader = AValue;
    Repaint();
    DoSetPropInitiaToInspector();
}

void TWireDataGrid::SetHeaderColor(TAlphaColor AValue)
{
    ChangeAndRepaint(FHeaderColor, AValue);
}

void TWireDataGrid::SetHeaderTextColor(TAlphaColor AValue)
{
    ChangeAndRepaint(FHeaderTextColor, AValue);
}

void TWireDataGrid::SetIsInterlace(bool AValue)
{
    if (FIsInterLace == AValue)
        return;
    FIsInterLace = AValue;
    Repaint();
    DoSetPropInitiaToInspector();
}

void TWireDataGrid::SetInterlaceColor(TAlphaColor AValue)
{
    ChangeAndRepaint(FInterlaceColor, AValue);
}

void TWireDataGrid::SetShowVLine(bool AValue)
{
    ChangeAndRepaint(FShowVline, AValue);
}

void TWireDataGrid::SetShowHLine(bool AValue)
{
    ChangeAndRepaint(FShowHLine, AValue);
}

void TWireDataGrid::SetSeparatorColor(TAlphaColor AValue)
{
    ChangeAndRepaint(FSeparatorColor, AValue);
}

void TWireDataGrid::SetSelectedTextColor(TAlphaColor AValue)
{
    ChangeAndRepaint(FSelectedTextColor, AValue);
}

// ---- stored form ----

void TWireDataGrid::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("showVLine"), FShowVline);
    r.WriteXmlBoolean(QStringLiteral("showHLine"), FShowHLine);
    r.WriteXmlBoolean(QStringLiteral("showHeader"), FShowHeader);
    r.WriteXmlColor(QStringLiteral("interlaceColor"), FInterlaceColor);
    r.WriteXmlInteger(QStringLiteral("itemHeight"), qint64(std::nearbyint(FItemHeight->Value())));
    r.WriteXmlBoolean(QStringLiteral("isInterlace"), FIsInterLace);
    r.WriteXmlColor(QStringLiteral("separatorColor"), FSeparatorColor);
    r.WriteXmlInteger(QStringLiteral("headerHeight"), qint64(std::nearbyint(FDataGridHeaderHeight->Value())));
    r.WriteXmlColor(QStringLiteral("headerColor"), FHeaderColor);
    r.WriteXmlColor(QStringLiteral("headerTextColor"), FHeaderTextColor);
    // The ratios come from the last drawing, so a grid not yet drawn writes none. XMLToProperty
    // does not read them back: column widths follow from the text again.
    if (!FColumnRadio.isEmpty()) {
        QStringList ratios;
        for (double v : FColumnRadio)
            ratios << FormatFloatInv(QStringLiteral("#.#"), v);
        r.WriteXmlString(QStringLiteral("columnRatio"), QLatin1Char('{') + ratios.join(QLatin1Char(',')) + QLatin1Char('}'));
    }
    r.WriteXmlString(QStringLiteral("itemRect"), RectFArrayToText(FRowRatio));
    r.WriteXmlColor(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

void TWireDataGrid::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Fields are set directly, not through the setters, so loading ends in a single repaint.
    FShowVline = r.ReadXmlBoolean(QStringLiteral("showVLine"));
    FShowHLine = r.ReadXmlBoolean(QStringLiteral("showHLine"));
    FShowHeader = r.ReadXmlBoolean(QStringLiteral("showHeader"));
    FInterlaceColor = r.ReadXmlColor(QStringLiteral("interlaceColor"));
    // Stored heights are taken within their fixed limits; others keep the value.
    ReadWireRangeKeeping(r, QStringLiteral("itemHeight"), *FItemHeight,
                         [this](TRange* v) { FItemHeight->SetValue(v->Value()); });
    FIsInterLace = r.ReadXmlBoolean(QStringLiteral("isInterlace"));
    FSeparatorColor = r.ReadXmlColor(QStringLiteral("separatorColor"));
    ReadWireRangeKeeping(r, QStringLiteral("headerHeight"), *FDataGridHeaderHeight,
                         [this](TRange* v) { FDataGridHeaderHeight->SetValue(v->Value()); });
    FHeaderColor = r.ReadXmlColor(QStringLiteral("headerColor"));
    FHeaderTextColor = r.ReadXmlColor(QStringLiteral("headerTextColor"));
    // These areas hold until the next drawing, which works them out again from the row heights.
    FRowRatio = TextToRectFArray(r.ReadXmlString(QStringLiteral("itemRect")));
    FSelectedTextColor = r.ReadXmlColor(QStringLiteral("selectedTextColor"));
    // The text and font may have changed with the load, so the next drawing must measure again.
    FIsAllow = false;
    Repaint();
}

#include "moc_UWireDataGrid.cpp"
