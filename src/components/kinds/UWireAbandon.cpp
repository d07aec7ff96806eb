/*
 * Draws and lays out four text-driven page items: a title, a subtitle, a form built from text
 * lines and a drop-down box. Both titles share one base that takes its size from the text. The
 * form turns each text line into a row on every reparse, and the rows then drive its height, its
 * drawing and the link areas. The drop-down keeps the shown box as item, link and entry 0 with the
 * text's lines after it, so a line's number is its place plus one. Its total height grows from a
 * stored folded height, which has to be right before the box is unfolded or measured.
 */
#include "components/kinds/UWireAbandon.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWorkerInterface.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
// Fixed colour of the form's boxes, glyphs and arrows; the form's own border colour does not reach
// them.
constexpr TAlphaColor kFormLine = 0xFF666666;
constexpr TAlphaColor kDisabled = 0xFFCCCCCC;

// A downward triangle 8 wide and 6 high with its top-left corner at the point.
void FillDownTriangle(QPainter& ACanvas, const QPointF& ATopLeft, TAlphaColor AColor)
{
    QPainterPath tri;
    tri.moveTo(ATopLeft);
    tri.lineTo(ATopLeft + QPointF(8, 0));
    tri.lineTo(ATopLeft + QPointF(4, 6));
    tri.closeSubpath();
    // The saved state keeps antialiasing, wanted here for the slanted sides, from reaching the
    // caller's straight lines.
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(tri, QColor::fromRgba(AColor));
    ACanvas.restore();
}

void StrokeBox(QPainter& ACanvas, const QRectF& ARect, TAlphaColor AColor)
{
    ACanvas.save();
    ACanvas.setPen(QPen(QColor::fromRgba(AColor), 1));
    ACanvas.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so the half-unit inset keeps the stroke inside the box: for
    // a box from 0 to 100 the path runs from 0.5 to 99.5 and covers 0 to 1 and 99 to 100.
    ACanvas.drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}
} // namespace

// ---- title and subtitle ----

void TWireTitleBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // No size direction stays open, since the text decides the size while auto size is on.
    SetSizeModes(TComSizeModes());
    SetIsAutoSize(true);
}

void TWireTitleBase::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireTitleBase::DoMeasureText()
{
    // Without auto size the present size stands, whatever the text.
    if (!IsAutoSize())
        return;
    const QFont font = CanvasFont();
    // Rounded up, as a size cut down to whole units could clip the last glyph: a width of 83.2
    // becomes 84.
    SetSize(QSizeF(std::ceil(double(TextWidthWithPadding(font, Text()))), std::ceil(double(WireTextHeight(font, Text())))));
}

void TWireTitleBase::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    // Auto size closes both directions; switching it off opens the width alone, and a locked item
    // keeps the modes it has.
    if (AValue)
        SetSizeModes(TComSizeModes());
    else if (!SizeLocked())
        SetSizeModes(TDirection::SmHori);
    MeasureTextSize();
}

void TWireTitleBase::DrawLine(QPainter& ACanvas, const QRectF& ARect)
{
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    DrawWireItemLine(ACanvas, this, ARect, GetTextHAlign(), TVertAlign::VaMiddle, Text());
    ACanvas.restore();
}

void TWireTitle::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextTitle];
}

void TWireTitle::DrawComponent(QPainter& ACanvas)
{
    DrawLine(ACanvas, GetContentRect());
}

void TWireSubtitle::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextSubTitle];
}

void TWireSubtitle::DoSetText(const QString& AValue)
{
    // An empty text brings the default back, so a subtitle set through here does not vanish from
    // the page.
    if (AValue.isEmpty())
        SetDefaultText();
    else
        FText = AValue;
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireSubtitle::DrawComponent(QPainter& ACanvas)
{
    QRectF r = LocalRect();
    // Right-aligned text ends 4 units before the edge; the other alignments use the full
    // rectangle.
    if (GetTextHAlign() == THoriAlign::HaRight)
        r.setRight(r.right() - 4);
    DrawLine(ACanvas, r);
}

// ---- form ----

TWireFormComponent::TWireFormComponent() : FGap(std::make_unique<TRange>(10.f, 2.f, 40.f, 1.f)) {}

TWireFormComponent::~TWireFormComponent() = default;

void TWireFormComponent::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetWidth(400);
    SetSizeModes(TDirection::SmHori);
    // Gives the component its first rows and, through them, its height; just the width is set by
    // hand above.
    Reparse();
}

void TWireFormComponent::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireFormComponent::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextForm];
}

void TWireFormComponent::DoSetText(const QString& AValue)
{
    // A text that fails the item check is replaced by an empty one as a whole, not shortened to
    // fit.
    FText = WireItemCountAcceptable(AValue, SplitModeLines) ? AValue : QString();
    // Links are kept per line, and ParseRows yields one row per line, so a row's index is also its
    // link's index.
    UpdateItemLinksAndEntries(SplitModeLines, true);
    SetIsNeedMeasureSize(true);
    Reparse();
    Repaint();
}

void TWireFormComponent::SetGAP(TRange* AValue)
{
    if (!AValue)
        return;
    // The values are copied into the form's own range: the caller keeps its object, and the
    // pointer GAP() hands out stays the same. The rows do not depend on the gap, so the height
    // alone is worked out again.
    FGap->CopyFrom(AValue);
    SetHeight(FormHeight());
    Repaint();
}

void TWireFormComponent::SetBorderColor(TAlphaColor AValue)
{
    SetIsNeedMeasureSize(true);
    TWireTextComponent::SetBorderColor(AValue);
}

// Reads a line as label, value and tail, split at the first and the last comma. "Name,Bob,50" is
// an input with value "Bob" and width 50, "Sex,M,F,()" a radio row with the items "M,F", and
// "City,Rome,v60" a combo with value "Rome" and width 60.
QList<TWireFormComponent::TFormRow> TWireFormComponent::ParseRows(const QString& AText, int AMinWidth)
{
    QStringList lines;
    SplitDelimitedText(lines, SplitModeLines, AText);
    QList<TFormRow> rows;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        TFormRow row;
        // An empty line still gives a row, of type FmNone: it takes up a row's height and keeps
        // the later rows in step with their links.
        if (line.isEmpty()) {
            rows << row;
            continue;
        }
        row.Width = 100;
        const int p = int(line.indexOf(QLatin1Char(','))), q = int(line.lastIndexOf(QLatin1Char(',')));
        row.Label = p < 0 ? line : line.left(p);
        bool sized = false; // the tail may give the width
        QString tail;
        if (p >= 0 && q > p) {
            // Lower case lets "[X]", "(O)" and "V60" match as well.
            tail = line.mid(q + 1).trimmed().toLower();
            const QString between = line.mid(p + 1, q - p - 1);
            if (tail == QLatin1String("()"))
                row.Type = FmRadio;
            else if (tail == QLatin1String("(o)"))
                row.Type = FmRadioSelect;
            else if (tail == QLatin1String("[]"))
                row.Type = FmCheck;
            else if (tail == QLatin1String("[x]"))
                row.Type = FmCheckSelect;
            else if (tail.startsWith(QLatin1Char('v'))) {
                // The mark is removed so that what is left can be read as a width: "v60" leaves
                // "60", and a bare "v" leaves nothing and keeps the width at 100.
                row.Type = FmCombo;
                tail.remove(0, 1);
                sized = true;
            } else if (tail.startsWith(QLatin1Char('='))) {
                row.Type = FmArea;
                tail.remove(0, 1);
                sized = true;
            } else {
                row.Type = FmInput;
                sized = true;
            }
            const bool hasNumber = std::any_of(tail.begin(), tail.end(), [](QChar c) { return c.isDigit(); });
            // A plain tail without a digit is no width but part of the value, so "Name,Bob,Smith"
            // gives "Bob,Smith" at width 100.
            row.Value = row.Type == FmInput && !hasNumber ? line.mid(p + 1) : between;
            if (sized && hasNumber) {
                bool ok = false;
                const int n = tail.trimmed().toInt(&ok);
                // A tail with digits that is not a whole number counts as 5. The cap of 100 comes
                // before the minimum, so the minimum wins: with AMinWidth 30, "50" stays 50, "250"
                // becomes 100, and "7" and "5 cm" become 30.
                row.Width = std::max(std::min(ok ? n : 5, 100), AMinWidth);
            }
        } else {
            // With one comma or none there is no tail: "Name" is an empty input and "Name,Bob" an
            // input holding "Bob".
            row.Type = FmInput;
            row.Value = p < 0 ? QString() : line.mid(p + 1);
        }
        // A line ending in "=" (not "\=") with at most one comma is a text area.
        if ((p < 0 || p == q) && line.endsWith(QLatin1Char('=')) && !line.endsWith(QLatin1String("\\="))) {
            // The mark is cut from whichever part ends the line: "Notes=" leaves the label
            // "Notes", "Notes,text=" leaves the value "text". An escaped "\=" keeps the row an
            // input, and the backslash stays in the text here.
            row.Type = FmArea;
            if (p < 0)
                row.Label.chop(1);
            else
                row.Value.chop(1);
        }
        rows << row;
    }
    return rows;
}

void TWireFormComponent::Reparse()
{
    const QFont font = CanvasFont();
    // Both the least box width and the label column are measured with the current font, so a font
    // change calls for a new parse and not just a new height.
    FRows = ParseRows(FText, int(std::ceil(WireTextWidth(font, QStringLiteral("AAA")))));
    FLabelWidth = 0;
    for (const TFormRow& r : FRows)
        FLabelWidth = std::max(FLabelWidth, int(std::ceil(WireTextWidth(font, r.Label))));
    FRowHeight = IsMobileDocument() ? 36 : 24;
    // Comes last, because FormHeight reads the rows and the row height set above.
    SetHeight(FormHeight());
}

void TWireFormComponent::DoMeasureText()
{
    Reparse();
}

float TWireFormComponent::FormHeight() const
{
    float h = 0;
    for (const TFormRow& r : FRows)
        h += r.Type == FmArea ? 3.f * FRowHeight : float(FRowHeight);
    // Gaps lie between rows only, and the check keeps an empty form from getting a negative
    // height. Three rows of 24, one of them an area, with a gap of 10 give 24 + 72 + 24 + 20 =
    // 140.
    if (!FRows.isEmpty())
        h += float(FRows.size() - 1) * std::trunc(FGap->Value());
    return h;
}

void TWireFormComponent::DrawComponent(QPainter& ACanvas)
{
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    const QFont font = ACanvas.font();
    const QPen textPen = ACanvas.pen();
    const double W = Width(), H = Height(), rh = FRowHeight;
    double y = 0;
    for (int i = 0; i < FRows.size(); ++i) {
        const TFormRow& row = FRows.at(i);
        const double lw = std::min<double>(W, FLabelWidth);
        // A row is cut at the component's bottom, and the first one starting below it ends the
        // loop: with H 60, rows of 24 and a gap of 10, the third row would start at 68, so b is 60
        // and drawing stops.
        double b = std::min(y + rh, H);
        if (b < y)
            break;
        const double m = std::trunc(rh * 0.1);
        DrawWireItemLine(ACanvas, this, QRectF(QPointF(0, y + m), QPointF(lw, b - m)), GetTextHAlign(),
                         TVertAlign::VaMiddle, row.Label);
        const double x0 = FLabelWidth + 6;
        if (row.Type == FmInput || row.Type == FmArea || row.Type == FmCombo) {
            // The width is a percentage of the room right of the labels: with W 400, a label
            // column of 60 and a width of 50, x0 is 66 and r is 50 * 334 / 100 + 66 = 233.
            double r = std::trunc(row.Width * (W - x0) / 100 + x0);
            // Done after the label is drawn, so the label stays level with the area's first row.
            if (row.Type == FmArea)
                b = std::min(b + 2 * rh, H);
            const QRectF box(QPointF(x0, y), QPointF(std::min(r, W), b));
            if (box.width() > 0) {
                // White goes under the box first, so a translucent fill colour blends with white
                // and not with what lies behind the form.
                FillSolidRect(ACanvas, box, Qt::white);
                if (row.Type == FmCombo) {
                    StrokeBox(ACanvas, box, kFormLine);
                    if (box.width() > box.height()) {
                        ACanvas.setPen(QPen(QColor::fromRgba(kFormLine), 1));
                        ACanvas.drawLine(QPointF(box.right() - 20 + 0.5, box.top()), QPointF(box.right() - 20 + 0.5, box.bottom()));
                    }
                    if (box.width() >= 20)
                        FillDownTriangle(ACanvas, QPointF(box.right() - 14, box.center().y() - 3), kFormLine);
                    // Keeps the value text clear of the arrow part, which takes the last 20 units
                    // of the box.
                    r -= 20;
                } else {
                    FillSolidRect(ACanvas, box, QColor::fromRgba(GetColor()));
                    StrokeBox(ACanvas, box, kFormLine);
                }
            }
            // The combo's divider has changed the pen, so the text pen is put back before the
            // value is drawn.
            ACanvas.setPen(textPen);
            const QRectF valueBox(QPointF(FLabelWidth + 12, y + m), QPointF(r - 6, b - m));
            if (valueBox.width() > 0) {
                if (row.Type == FmArea) {
                    TWireTextLayout layout = TextLayout();
                    layout.Font = font;
                    layout.WordWrap = true;
                    layout.HAlign = THoriAlign::HaLeft;
                    layout.VAlign = TVertAlign::VaTop;
                    DrawWireText(ACanvas, valueBox, layout, row.Value);
                } else {
                    DrawWireItemLine(ACanvas, this, valueBox, THoriAlign::HaLeft, TVertAlign::VaMiddle, row.Value);
                }
            }
        } else if (row.Type != FmNone && x0 < W) {
            const bool check = row.Type == FmCheck || row.Type == FmCheckSelect;
            // The tail sets one state for the whole row: "[x]" ticks each of its items.
            const bool on = row.Type == FmCheckSelect || row.Type == FmRadioSelect;
            double x = x0;
            for (const QString& item : row.Value.split(QLatin1Char(','))) {
                // Snapped to whole units so the glyph's thin outline stays sharp.
                const QRectF glyph = QRectF(x, y + (rh - 14) / 2, 14, 14).toRect();
                const double tw = std::ceil(WireTextWidth(font, item));
                const QRectF text(QPointF(x + 20, y + m), QPointF(std::min(x + 20 + tw, W), b - m));
                // An item whose text would start at or beyond the right edge ends the row before
                // its glyph is drawn, so no glyph stands without text.
                if (text.width() <= 0)
                    break;
                if (check)
                    DrawCheckGlyph(ACanvas, glyph, kFormLine, 1.f, on);
                else
                    DrawRadioGlyph(ACanvas, glyph, kFormLine, 1.f, on);
                ACanvas.setPen(textPen);
                ACanvas.setFont(font);
                DrawWireItemLine(ACanvas, this, text, THoriAlign::HaLeft, TVertAlign::VaMiddle, item);
                // 20 units lead from the glyph to its text and 6 separate the items, so a text 40
                // wide moves the next glyph on by 66.
                x += tw + 26;
            }
        }
        // The area spans the full width and, for a text area, its three row heights, as b has been
        // moved down by then.
        if (SetWireItemHotArea(this, i, QRectF(QPointF(0, y), QPointF(W, b))))
            DrawLinkFlag(ACanvas, i);
        // Counts from the row's real bottom, so a tall area pushes the next row down. The least
        // step of 2 puts y beyond H after a row that was cut at the bottom, which ends the loop on
        // the next pass.
        y = b + std::max(std::trunc(double(FGap->Value())), 2.0);
    }
    ACanvas.restore();
}

void TWireFormComponent::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Stored without its fraction, just as the layout uses it.
    r.WriteXmlInteger(QStringLiteral("gap"), qint64(std::trunc(FGap->Value())));
}

void TWireFormComponent::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The range is handed on to SetGAP, so a loaded gap also updates the form's height.
    ReadWireRangeKeeping(r, QStringLiteral("gap"), *FGap, [this](TRange* v) { SetGAP(v); });
}

// ---- old drop-down box ----

void TWireComboBox::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The qualified call runs the base setter directly, past any override.
    TWireComponent::SetColor(0xFFFFFFFF);
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    SetMinSize(QSizeF(30, 16));
    FIsAutoDrawlSkin = false;
    SetSize(QSizeF(102, GetDefaultInputHeight()));
    // The folded height is remembered as the start from which the unfolded height is built.
    FBaseHeight = Height();
    SetIsForceHitTestInPreview(true);
}

void TWireComboBox::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireComboBox::SetDefaultText()
{
    // The same single space that DoSetText puts in place of an empty or refused text.
    FText = QStringLiteral(" ");
}

float TWireComboBox::RowTextHeight(const QString& AText) const
{
    return float(std::ceil(WireTextHeight(CanvasFont(), AText)));
}

void TWireComboBox::DoSetText(const QString& AValue)
{
    // Only a folded box may pass its height on; unfolded, the height includes the list.
    if (!FDropDown)
        FBaseHeight = Height();
    FText = AValue.isEmpty() || !WireItemCountAcceptable(AValue, SplitModeLines) ? QStringLiteral(" ") : AValue;
    QStringList lines;
    SplitDelimitedText(lines, SplitModeLines, FText);
    // Link 0 is the shown box's; the lines' links follow it.
    TWireLink saved;
    // The chosen line's link is copied before the links are rebuilt, as it becomes the link of the
    // shown box below.
    const int selected = SelectedIndex();
    if (selected >= 0 && selected < Links()->Count())
        saved.Assign(*Links()->Item(selected));
    // Once link 0 is gone, the remaining links start with the first line's, which is the order the
    // per-line update works in. Three lines have four links; a new text of two lines drops the
    // box's link and leaves three.
    if (Links()->Count() > 1 && lines.size() < Links()->Count())
        Links()->FItems.erase(Links()->FItems.begin());
    UpdateItemLinksAndEntries(SplitModeLines, true);
    // The choice counts from 1, as 0 is the shown box. A choice of 5 with three lines left gives
    // index 2, the last line; a choice of 0 gives -1 and an empty shown text.
    const int lineIndex = std::min(selected - 1, int(lines.size()) - 1);
    TInteractiveEntry* entry = AddEntry();
    if (!lines.isEmpty()) {
        auto link = std::make_unique<TWireLink>();
        link->Assign(saved);
        DoInitNewLink(link.get());
        // Item and link go in at the front together, which moves each line to its place plus one
        // in both lists.
        Links()->FItems.insert(Links()->FItems.begin(), std::move(link));
        const QString shown = lineIndex >= 0 ? lines.at(lineIndex) : QString();
        ItemList().insert(0, shown);
        entry->FTitle = shown;
    } else if (Links()->Count() == 0) {
        AddLink(QString())->FTitle = MessageTexts[msgLink];
    }
    UpdateLinkStates();
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireComboBox::DoSetSelectedIndex()
{
    // A negative choice becomes 0, which stands for the shown box with no line chosen.
    if (SelectedIndex() < 0 && !ItemList().isEmpty()) {
        SetSelectedIndex(0);
        return;
    }
    // The shown line follows the choice.
    if (SelectedIndex() > 0 && SelectedIndex() < ItemList().size())
        ItemList()[0] = ItemList().at(SelectedIndex());
    UpdateLinkStates();
    Repaint();
}

void TWireComboBox::UpdateLinkStates()
{
    // Folded, the lines are not drawn, so only the shown box's link stays active.
    for (int i = 0; i < Links()->Count(); ++i)
        Links()->Item(i)->FEnabled = FDropDown || i == 0;
}

void TWireComboBox::SetIsUnfolded(bool AValue)
{
    // Set before anything else, because the link states and the measuring below read it.
    FDropDown = AValue;
    UpdateLinkStates();
    if (AValue) {
        // A box already lower than its stored base takes the lower height as base, so the list is
        // added to what is really there.
        if (Height() < FBaseHeight)
            FBaseHeight = Height();
        // Unfolded, the height follows from the number of lines, so just the width stays open;
        // folding opens both again.
        if (!SizeLocked())
            SetSizeModes(TDirection::SmHori);
    } else {
        if (!SizeLocked())
            SetSizeModes(TDirection::SmHori | TDirection::SmVert);
        EnablePropertyInInspector(QStringLiteral("Height"), true);
    }
    MeasureTextSize();
    if (IWorkerEditor* editor = WorkerEditor())
        editor->NotifyPropertiesChange(this, {QStringLiteral("Height")}, false);
    Repaint();
}

void TWireComboBox::DoMeasureText()
{
    float h = FBaseHeight;
    // The entry of the shown box is taken off the count. With a base of 24, three lines and a text
    // height of 15 the result is 24 + 3 * 17 = 75. The sample text has tall and hanging letters,
    // so rows do not depend on the lines' own words.
    if (FDropDown)
        h += float(InteractiveEntries()->Count() - 1) * (RowTextHeight(QStringLiteral("^Ljp")) + 2);
    SetHeight(std::max(h, 1.f));
}

void TWireComboBox::DoSetSizeLocked(bool AValue)
{
    TWireTextComponent::DoSetSizeLocked(AValue);
    // Unlocking restores the modes that fit the present fold state, the same ones SetIsUnfolded
    // picks.
    if (!AValue)
        SetSizeModes(FDropDown ? TComSizeModes(TDirection::SmHori) : (TDirection::SmHori | TDirection::SmVert));
}

void TWireComboBox::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    // Resizing a folded box sets a new base. Loading is left out: FDropDown is not yet restored
    // then, and an unfolded box's full height would be taken for the base.
    if (!FDropDown && !FSettingText)
        FBaseHeight = Height();
}

void TWireComboBox::DoSetPropInitiaToInspector()
{
    // Unfolding is offered only when there is at least one line besides the shown item.
    EnablePropertyInInspector(QStringLiteral("IsUnfolded"), ItemList().size() > 1);
}

void TWireComboBox::DrawComponent(QPainter& ACanvas)
{
    const double W = Width(), H = Height(), bh = FBaseHeight;
    // Comes first because items.at() below needs an index inside the list, and a shorter text can
    // leave the choice beyond its end.
    if (SelectedIndex() >= ItemList().size())
        SetSelectedIndex(0);
    const TAlphaColor border = Status() == TWireComStatus2::WsDisabled ? kDisabled : BorderColor();
    FillSolidRect(ACanvas, LocalRect(), Qt::white);
    FillSolidRect(ACanvas, QRectF(QPointF(0, 0), QPointF(W - 20, bh)), QColor::fromRgba(GetColor()));
    StrokeBox(ACanvas, QRectF(0, 0, W, bh), border);
    if (W > 20) {
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(border), 1));
        ACanvas.drawLine(QPointF(W - 20 + 0.5, 0), QPointF(W - 20 + 0.5, bh));
        ACanvas.restore();
    }
    // Centres the arrow, 6 high, on a whole unit: a base of 24 puts its top at 9.
    if (W > 15)
        FillDownTriangle(ACanvas, QPointF(W - 14, std::nearbyint((bh - 6) / 2)), border);
    // Folded, the whole component answers for link 0; unfolded, only the box does, as each line
    // gets its own area below.
    SetWireItemHotArea(this, 0, FDropDown ? QRectF(0, 0, W, bh) : LocalRect());
    const QStringList items = ItemList();
    if (items.isEmpty())
        return;
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    const QColor text = QColor::fromRgba(Status() == TWireComStatus2::WsDisabled ? kDisabled : TextColor());
    ACanvas.setPen(text);
    // A choice of 0 means no line is chosen, and the box stays without text.
    if (SelectedIndex() > 0)
        DrawWireItemLine(ACanvas, this, QRectF(QPointF(4, 0), QPointF(W - 24, bh)), THoriAlign::HaLeft,
                         TVertAlign::VaMiddle, items.at(SelectedIndex()));
    if (FDropDown) {
        double y = bh;
        const double h = RowTextHeight(QStringLiteral("^p"));
        // Starts at 1, since item 0 is the shown box; the same index picks the text, the highlight
        // and the link.
        for (int i = 1; i < items.size(); ++i) {
            const QRectF row(0, y, W, h);
            if (i == SelectedIndex())
                FillSolidRect(ACanvas, row, QColor::fromRgba(SelectedColor()));
            ACanvas.setPen(text);
            DrawWireItemLine(ACanvas, this, row.adjusted(4, 0, 0, 0), THoriAlign::HaLeft, TVertAlign::VaMiddle,
                             items.at(i));
            SetWireItemHotArea(this, i, row);
            // The 2 units between lines match the step that DoMeasureText adds per line.
            y += h + 2;
        }
        // Drawn after the rows, so the highlight of a chosen line cannot cover the frame.
        StrokeBox(ACanvas, QRectF(QPointF(0, bh), QPointF(W, H)), border);
    }
    ACanvas.restore();
}

void TWireComboBox::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("state"), WireEnumName(Status()));
    r.WriteXmlBoolean(QStringLiteral("unfolded"), FDropDown);
    // A folded box stores its present height, an unfolded one the height it will fold back to.
    r.WriteXmlFloat(QStringLiteral("baseHeight"), FDropDown ? FBaseHeight : Height());
}

void TWireComboBox::XMLToProperty(const pugi::xml_node& AComNode)
{
    // Keeps DoSizeChanged from taking the loaded height as base until the stored one is read
    // below.
    FSettingText = true;
    TWireTextComponent::XMLToProperty(AComNode);
    FSettingText = false;
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetStatus(r.ReadXmlEnum<TWireComStatus2>(QStringLiteral("state")));
    const bool unfolded = r.ReadXmlBoolean(QStringLiteral("unfolded"));
    const QString base = r.ReadXmlString(QStringLiteral("baseHeight"));
    bool ok = false;
    const float stored = base.trimmed().toFloat(&ok);
    const float measure = IsMobileDocument() ? 36.f : 24.f;
    if (base.isEmpty())
        FBaseHeight = unfolded ? measure : (Height() > 0 ? Height() : measure);
    else
        FBaseHeight = ok && std::isfinite(stored) && stored > 0 ? stored : Height();
    // Must follow the base height, from which it measures the component.
    SetIsUnfolded(unfolded);
}

#include "moc_UWireAbandon.cpp"
