/*
 * Draws and lays out the push button, the single radio button and the grid of choice items behind
 * the radio button group. Property setters store a value and then ask for a repaint, a new measure
 * or a new layout. For a group the text is split into items, the layout fits them to a grid and
 * sets the group's height, and painting places each item and passes its rectangle to its link and
 * interaction entry. While stored properties are loaded, the choice kinds hold their layout back
 * by a flag; a group then lays itself out just before its next paint.
 */
#include "components/kinds/UWireButtons.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
// The border between the outer rectangle and the one inset by the thickness.
void DrawButtonBorder(QPainter& ACanvas, const QRectF& AOuter, float AThickness, float ARadius, TAlphaColor AColor)
{
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    // A pen stroke is centred on its path, so the rounded border is drawn on a rectangle inset by
    // half the thickness: at thickness 4 the inset is 2 and the stroke covers 0 to 4, staying
    // inside the outer rectangle.
    if (ARadius > 0) {
        const float h = AThickness / 2;
        ACanvas.setBrush(Qt::NoBrush);
        ACanvas.setPen(QPen(QColor::fromRgba(AColor), AThickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        ACanvas.drawRoundedRect(AOuter.adjusted(h, h, -h, -h), ARadius, ARadius);
    } else {
        // Under the odd-even rule the area inside both rectangles counts as outside, so one fill
        // paints just the ring between them and leaves the button's fill visible in the middle.
        QPainterPath frame;
        frame.setFillRule(Qt::OddEvenFill);
        frame.addRect(AOuter);
        frame.addRect(AOuter.adjusted(AThickness, AThickness, -AThickness, -AThickness));
        ACanvas.fillPath(frame, QColor::fromRgba(AColor));
    }
    ACanvas.restore();
}

// Auto size takes away both resize directions, since the size then follows the text. Turning it
// off gives both back, except on a size-locked component, whose modes stay as they are.
void ApplyButtonSizeModes(TWireComponent* ACom, bool AAutoSize)
{
    if (AAutoSize)
        ACom->SetSizeModes(TComSizeModes());
    else if (!ACom->SizeLocked())
        ACom->SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

// The height of one line of the component's font, rounded up (the "^p" measure).
float LineHeightOf(const QFont& AFont)
{
    return float(std::ceil(TextLineHeight(QFontMetricsF(AFont))));
}

} // namespace

// At most one marker is taken off, and the text is trimmed before and after: "(o) Yes" gives
// "Yes", but "(o)(o) A" gives "(o) A". A text that is nothing but a marker gives an empty string.
QString StripItemMarkers(const QString& AText)
{
    QString s = AText.trimmed();
    for (const char* marker : {"(o)", "( )", "()"})
        if (s.startsWith(QLatin1String(marker)))
            return s.mid(int(qstrlen(marker))).trimmed();
    if (s.endsWith(QLatin1Char('-')))
        for (const char* marker : {"-( )", "-()", "-(o)"}) {
            // This form wraps the text between a marker and a closing dash, and both go: "-(
            // )abc-" has 8 characters and a marker of 4, so mid takes 8 - 4 - 1 = 3 characters
            // from position 4, "abc".
            const int len = int(qstrlen(marker));
            if (s.startsWith(QLatin1String(marker)) && s.size() > len)
                return s.mid(len, s.size() - len - 1).trimmed();
        }
    return s;
}

// ---- push button ----

TWireButton::TWireButton()
    : FRadiusObject(std::make_unique<TRadiusObject>(this)), FThickness(std::make_unique<TRange>(1.f, 1.f, 16.f, 1.f))
{
}

TWireButton::~TWireButton() = default;

void TWireButton::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    const float h = GetDefaultButtonHeight();
    // The width is two and a half times the platform's height cut to a whole number, so a height
    // of 25 would give 62 and not 62.5.
    SetSize(QSizeF(std::trunc(h * 2.5f), h));
    FRadiusObject->InitValue(IsMobileDocument() ? 6 : 4, false);
    SetBorderColor(0xFF666666);
    SetTextHAlign(THoriAlign::HaCenter);
    SetTextVAlign(TVertAlign::VaMiddle);
}

void TWireButton::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireButton::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextButton];
}

void TWireButton::SetButtonStatus(TButtonStatus AValue)
{
    FButtonStatus = AValue;
    Repaint();
}

void TWireButton::SetRadius(TRange* AValue)
{
    if (!AValue)
        return;
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TWireButton::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

// The value goes into the range the button already owns, so a pointer handed out by Thickness()
// stays valid. An auto-sized button has to be measured again because DoMeasureText counts the
// thickness on both sides.
void TWireButton::SetThickness(TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    if (IsAutoSize())
        SetIsNeedMeasureSize(true);
    Repaint();
}

// While the text colour is chosen automatically, the stored one has no effect on drawing, so its
// inspector entry is disabled. The stored colour itself is left alone and applies again once the
// flag is off.
void TWireButton::SetIsAutoTextColor(bool AValue)
{
    FIsAutoTextColor = AValue;
    EnablePropertyInInspector(QStringLiteral("TextColor"), !AValue);
    Repaint();
}

TAlphaColor TWireButton::UsedTextColor() const
{
    if (!FIsAutoTextColor)
        return TextColor();
    return IsLightColor(GetColor()) ? 0xFF000000 : 0xFFFFFFFF;
}

// Brings the inspector entry in line with the stored flag. Loading writes that flag directly and
// not through SetIsAutoTextColor, so the entry's state has to be derived here as well.
void TWireButton::DoSetPropInitiaToInspector()
{
    TWireTextComponent::DoSetPropInitiaToInspector();
    EnablePropertyInInspector(QStringLiteral("TextColor"), !FIsAutoTextColor);
}

// Only an auto-sized button is resized here. The width is that of the widest line and the height
// that of the whole text, plus a fixed 12 and 7 and the border on both sides: a text of 40 by 16
// with a visible border of 1 gives 54 by 25.
void TWireButton::DoMeasureText()
{
    if (!IsAutoSize())
        return;
    const QFont font = CanvasFont();
    TWireTextLayout layout = TextLayout();
    // Wrapping is switched off in this local layout only, so the lines counted are those the text
    // itself breaks into; the button's own setting is untouched.
    layout.WordWrap = false;
    float w = 0;
    QStringList lines;
    SplitDelimitedText(lines, SplitModeLines, Text());
    for (const QString& line : lines)
        w = std::max(w, float(TextWidthWithPadding(font, line)));
    const float h = float(std::ceil(MeasureWireText(layout, Text(), 0).height()));
    const float border = BorderVisible() ? 2 * FThickness->Value() : 0;
    SetSize(QSizeF(w + 12 + border, h + 7 + border));
}

void TWireButton::DoSetIsAutoSize(bool AValue)
{
    TWireTextComponent::DoSetIsAutoSize(AValue);
    ApplyButtonSizeModes(this, AValue);
}

void TWireButton::DoSizeChanged()
{
    TWireTextComponent::DoSizeChanged();
    FRadiusObject->VerifyRadius();
}

// The order matters: the fill covers the whole rectangle, the border is painted over its edge, and
// the text comes last in what the border leaves free. A selected button swaps its own colour for a
// fixed fill without changing the stored one.
void TWireButton::DrawComponent(QPainter& ACanvas)
{
    const QRectF r = LocalRect();
    const TAlphaColor fill = FButtonStatus == TButtonStatus::BsSelected ? 0xFF41C7DB : GetColor();
    const float radius = FRadiusObject->UsedRadiusValue();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(QColor::fromRgba(fill));
    if (radius > 0)
        ACanvas.drawRoundedRect(r, radius, radius);
    else
        ACanvas.drawRect(r);
    ACanvas.restore();
    QRectF t = r;
    if (BorderVisible()) {
        const float th = FThickness->Value();
        t = r.adjusted(th, th, -th, -th);
        DrawButtonBorder(ACanvas, r, th, radius, BorderColor());
    }
    // Font and pen are set only now, since the fill and the border each restore the painter to the
    // state they found.
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(UsedTextColor()));
    DrawWireText(ACanvas, t, TextLayout(), Text());
}

void TWireButton::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObject->Radius()->Value());
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    r.WriteXmlString(QStringLiteral("buttonStatus"), WireEnumName(FButtonStatus));
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    r.WriteXmlBoolean(QStringLiteral("isAutoTextColor"), FIsAutoTextColor);
}

void TWireButton::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.ReadXmlRange(QStringLiteral("radius"), *FRadiusObject->Radius());
    // The finite test is needed beside the sign test because a comparison with NaN is false. A
    // NaN, infinite or negative radius becomes 0, which DrawComponent takes as square corners.
    if (!std::isfinite(FRadiusObject->Radius()->Value()) || FRadiusObject->Radius()->Value() < 0)
        FRadiusObject->Radius()->SetValue(0);
    FRadiusObject->SetIsPercent(r.ReadXmlBoolean(QStringLiteral("radiusIsPercent")));
    FButtonStatus = r.ReadXmlEnum<TButtonStatus>(QStringLiteral("buttonStatus"));
    r.ReadXmlRange(QStringLiteral("thickness"), *FThickness);
    FIsAutoTextColor = r.ReadXmlBoolean(QStringLiteral("isAutoTextColor"));
    // The fields above were written without their setters, so the new measure is asked for once,
    // after the border thickness is in place.
    SetIsNeedMeasureSize(true);
}

// ---- one glyph beside its text ----

TWireChoiceButton::TWireChoiceButton(float AMin, float AMax) : FSize(std::make_unique<TRange>(13.f, AMin, AMax, 1.f))
{
}

TWireChoiceButton::~TWireChoiceButton() = default;

// Shared set-up, to be called from a kind's Initialize after the inherited step. FDefaultSize is
// kept apart from the current size, as loading falls back to it when the stored glyph size is
// unusable.
void TWireChoiceButton::InitChoiceButton(float AWidth)
{
    FDefaultSize = IsMobileDocument() ? 15 : 13;
    FSize->SetValue(FDefaultSize);
    SetSize(QSizeF(AWidth, GetDefaultCheckBoxHeight()));
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    SetBorderColor(0xFF666666);
    SetIsForceHitTestInPreview(true);
}

void TWireChoiceButton::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireChoiceButton::SetCheckBoxStatus(TWireComStatus AValue)
{
    if (FCheckBoxStatus == AValue)
        return;
    FCheckBoxStatus = AValue;
    Repaint();
}

void TWireChoiceButton::SetTextDirection(TWireTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    Repaint();
}

QRectF TWireChoiceButton::GetPaintRect() const
{
    return ChoicePaintRect(LocalRect(), FTextDirection, false);
}

void TWireChoiceButton::DoSetText(const QString& AValue)
{
    TWireTextComponent::DoSetText(AValue);
    // An empty text leaves the glyph on its own.
    if (AValue.isEmpty())
        FText.clear();
}

void TWireChoiceButton::DoMeasureText()
{
    TWireTextComponent::DoMeasureText();
    UpdateLayout();
}

// ---- single radio button ----

TWireRadioButton::TWireRadioButton() : TWireChoiceButton(6, 1000) {}

void TWireRadioButton::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireChoiceButton::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitChoiceButton(120);
}

// Copies into the owned range, then lets the button grow to the new glyph. During loading
// UpdateLayout returns at once, so only the value changes.
void TWireRadioButton::SetGlyphSize(TRange* AValue)
{
    if (!AValue)
        return;
    FSize->CopyFrom(AValue);
    UpdateLayout();
    Repaint();
}

QRectF ChoicePaintRect(const QRectF& ALocal, TWireTextDirection ADirection, bool ACapHeight)
{
    QRectF r = ALocal;
    if (ACapHeight && r.height() > 80)
        r.setHeight(80);
    // The side kept depends on the direction: of a rectangle from 0 to 120, tdLeft keeps 40 to
    // 120, and the other direction keeps 0 to 80. Narrower rectangles pass unchanged.
    if (r.width() > 80) {
        if (ADirection == TWireTextDirection::tdLeft)
            r.setLeft(r.right() - 80);
        else
            r.setWidth(80);
    }
    return r;
}

void TWireRadioButton::UpdateLayout()
{
    if (!FIsCanUpdateLayout)
        return;
    const QFont font = CanvasFont();
    const float size = FSize->Value();
    // The height must hold the taller of text line and glyph; the width holds both and the gap. A
    // text 130.2 wide with a glyph of 13 and a gap of 5 needs 131 + 13 + 5 = 149, so a button 120
    // wide grows to 149, while each side that already fits is kept.
    const float needH = std::max(LineHeightOf(font), size);
    const float needW = float(std::ceil(QFontMetricsF(font).horizontalAdvance(Text()))) + size + FTextIconGap;
    // Grows to fit, never shrinks.
    if (Height() < needH || Width() < needW)
        SetSize(QSizeF(std::max(Width(), needW), std::max(Height(), needH)));
}

// A click only ever selects: a button already selected, or in a state other than WfEnabled, is
// left as it is. Nothing here clears another radio button.
void TWireRadioButton::DoPreviewMouseDown()
{
    TWireTextComponent::DoPreviewMouseDown();
    if (FCheckBoxStatus == TWireComStatus::WfEnabled)
        SetCheckBoxStatus(TWireComStatus::WfSelected);
}

void TWireRadioButton::DrawComponent(QPainter& ACanvas)
{
    // The status is passed as its number, and the group passes 1 for its selected item and 0 for
    // the others to the same function, so the numeric values of TWireComStatus matter to the
    // drawing.
    DrawRadioButtonItem(ACanvas, this, LocalRect(), FSize.get(), int(FCheckBoxStatus), TextColor(), GetTextHAlign(),
                        FTextDirection, Text(), BorderColor(), FTextIconGap);
}

void TWireRadioButton::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("state"), WireEnumName(FCheckBoxStatus));
    r.WriteXmlString(QStringLiteral("textDirection"), WireEnumName(FTextDirection));
    r.WriteXmlFloat(QStringLiteral("size"), FSize->Value());
}

void TWireRadioButton::XMLToProperty(const pugi::xml_node& AComNode)
{
    // Layout is held back while values arrive one by one; otherwise the setters below could
    // enlarge the button from a mix of old and new values. No layout is run at the end either.
    FIsCanUpdateLayout = false;
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetCheckBoxStatus(r.ReadXmlEnum<TWireComStatus>(QStringLiteral("state")));
    SetTextDirection(r.ReadXmlEnum<TWireTextDirection>(QStringLiteral("textDirection")));
    // The size is read into a copy with the same bounds, so it can be checked before the button
    // takes it. With a minimum of 6, a value that ends up below it, or is not finite, is replaced
    // by the platform default of 13 or 15.
    TRange size(FSize->Value(), FSize->Min(), FSize->Max(), FSize->Frequency());
    r.ReadXmlRange(QStringLiteral("size"), size);
    if (!std::isfinite(size.Value()) || size.Value() < size.Min())
        size.SetValue(FDefaultSize);
    SetGlyphSize(&size);
    FIsCanUpdateLayout = true;
}

// ---- groups of radio and check items ----

TWireChoiceGroup::TWireChoiceGroup()
    : FSize(std::make_unique<TRange>(13.f, 6.f, 1000.f, 1.f)),
      FColumnCount(std::make_unique<TRange>(1.f, 1.f, 1000.f, 1.f)),
      FColumnGap(std::make_unique<TRange>(10.f, 1.f, 1000.f, 5.f)),
      FRowGap(std::make_unique<TRange>(10.f, 1.f, 1000.f, 2.f)),
      FItemHeight(std::make_unique<TRange>(16.f, 10.f, 1000.f, 1.f))
{
}

TWireChoiceGroup::~TWireChoiceGroup() = default;

// Only the horizontal direction can be resized, because the height is computed from the rows. The
// layout request comes last since it needs the width and the item height set above.
void TWireChoiceGroup::InitChoiceGroup(float AWidth, float AItemHeight)
{
    FSize->SetValue(IsMobileDocument() ? 15 : 13);
    FItemHeight->SetValue(AItemHeight);
    SetWidth(AWidth);
    SetSizeModes(TDirection::SmHori);
    SetBorderColor(0xFF666666);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
    RequestItemLayout(true);
}

void TWireChoiceGroup::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireChoiceGroup::SetTextDirection(TWireTextDirection AValue)
{
    if (FTextDirection == AValue)
        return;
    FTextDirection = AValue;
    RequestItemLayout(true);
}

// Common path of the five layout setters. A null value is ignored; otherwise the owned range takes
// it in and a layout is requested, which runs at once or, during loading, waits for the next
// paint.
void TWireChoiceGroup::SetLayoutRange(TRange& ATarget, const TRange* AValue)
{
    if (!AValue)
        return;
    ATarget.CopyFrom(AValue);
    RequestItemLayout(true);
}

void TWireChoiceGroup::SetGlyphSize(TRange* AValue) { SetLayoutRange(*FSize, AValue); }
void TWireChoiceGroup::SetColumnCount(TRange* AValue) { SetLayoutRange(*FColumnCount, AValue); }
void TWireChoiceGroup::SetColumnGap(TRange* AValue) { SetLayoutRange(*FColumnGap, AValue); }
void TWireChoiceGroup::SetRowGap(TRange* AValue) { SetLayoutRange(*FRowGap, AValue); }
void TWireChoiceGroup::SetItemHeight(TRange* AValue) { SetLayoutRange(*FItemHeight, AValue); }

QRectF TWireChoiceGroup::GetPaintRect() const
{
    return ChoicePaintRect(LocalRect(), FTextDirection, true);
}

// The count is rounded as in the layout and must equal the number of items for the button to be
// allowed above them: 3 items in 3 columns allow it, 3 items in 2 columns do not.
bool TWireChoiceGroup::IsInvalidDragButtonOverTop() const
{
    return int(std::nearbyint(FColumnCount->Value())) != int(Items().size());
}

bool TWireChoiceGroup::IsInvalidDragButtonOverRight() const
{
    return int(std::nearbyint(FColumnCount->Value())) != 1;
}

void TWireChoiceGroup::DoSetText(const QString& AValue)
{
    // Replaces the inherited step: an empty text, or one of more items than a group may
    // hold (each owns a page link and an interaction entry), brings the default items back.
    if (!AValue.isEmpty() && WireItemCountAcceptable(AValue, SplitModeLines))
        FText = AValue;
    else
        SetDefaultText();
    // Links and entries are fitted to the new items first, then the derived kind is told, and the
    // layout comes last. Painting gives no hot area to an item whose index has no link or entry.
    UpdateItemLinksAndEntries(SplitModeLines, true);
    ItemsChanged();
    RequestItemLayout(true);
}

void TWireChoiceGroup::DoMeasureText()
{
    TWireMultiLinksTextComponent::DoMeasureText();
    RequestItemLayout(true);
}

// Even an immediate request is turned into a pending one while FIsCanUpdateLayout is off, so a
// setter may ask freely during loading. PrepareDraw settles whatever is pending.
void TWireChoiceGroup::RequestItemLayout(bool ANow)
{
    if (ANow && FIsCanUpdateLayout) {
        UpdateItemLayout();
        FIsResetLayout = false;
    } else {
        FIsResetLayout = true;
    }
    Repaint();
}

// A pending layout must be done before DrawComponent runs, as that walks the grid and the column
// widths that UpdateItemLayout fills.
void TWireChoiceGroup::PrepareDraw(QPainter& ACanvas)
{
    TWireMultiLinksTextComponent::PrepareDraw(ACanvas);
    if (FIsResetLayout && FIsCanUpdateLayout) {
        UpdateItemLayout();
        FIsResetLayout = false;
    }
}

// Items fill the grid row by row, so the cell in row r and column col holds item r * c + col: with
// 5 items in 2 columns the last one, index 4, sits in row 2, column 0, and the cell beside it
// stays empty.
void TWireChoiceGroup::UpdateItemLayout()
{
    if (!FIsCanUpdateLayout)
        return;
    const QFont font = CanvasFont();
    const int c = std::max(1, int(std::nearbyint(FColumnCount->Value())));
    const QStringList items = Items();
    FGridData.FitData(&items, c, TGridData::TDataFitMode::dfLefRight);
    FGridBounds.Clear();
    const int rows = FGridData.RowCount();

    const float floor = std::max(LineHeightOf(font), FSize->Value());
    // An item may not be lower than its text line or its glyph. The raised value replaces the
    // stored one and is announced as a property change: with a line of 19 and a glyph of 13, an
    // item height of 16 becomes 19. A later, smaller font does not bring it down again here.
    if (FItemHeight->Value() < floor) {
        FItemHeight->SetValue(floor);
        NotifyWorkerPropertyChanged(QStringLiteral("ItemHeight"));
    }

    if (c < 2) {
        for (int r = 0; r < rows; ++r)
            FGridBounds.SetCell(r, 0, Width());
    } else {
        // All cells of a column get the width of its widest item, so the next column starts at one
        // position in every row. With a glyph of 13, texts 40 and 52 wide need 58 and 70, and the
        // column takes 70. An item with no shown text asks for no width.
        for (int col = 0; col < c; ++col) {
            float widest = 0;
            for (int r = 0; r < rows; ++r) {
                if (!FGridData.GetCell(r, col).isValid())
                    continue;
                const QString text = ShownItemText(r * c + col);
                const float w = text.isEmpty() ? 0 : FSize->Value() + 5 + float(TextWidthWithPadding(font, text));
                widest = std::max(widest, w);
            }
            for (int r = 0; r < rows; ++r)
                if (FGridData.GetCell(r, col).isValid())
                    FGridBounds.SetCell(r, col, widest);
        }
    }
    // Gaps lie only between rows: 3 rows of 16 with a gap of 10 give 48 + 20 = 68. With no rows
    // the sum is minus one gap, which the lower bound turns into 0.
    const float h = rows * FItemHeight->Value() + (rows - 1) * FRowGap->Value();
    SetHeight(std::max(h, 0.f));
}

void TWireChoiceGroup::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    // The rectangles are rebuilt on every paint, so ItemRects and the stored "itemRect" reflect
    // the last one drawn.
    FItemRect.clear();
    const int count = int(Items().size());
    const float itemH = FItemHeight->Value();
    const bool oneColumn = std::nearbyint(FColumnCount->Value()) < 2;
    float y = 0;
    int i = 0;
    // Here i runs through the items in step with the cells, and both loops stop at the last item,
    // so unfilled cells at the end of the last row draw nothing.
    for (int r = 0; r < FGridData.RowCount() && i < count; ++r) {
        float x = 0;
        const QVariantList* row = FGridData.GetRow(r);
        for (int c = 0; c < row->size() && i < count; ++c, ++i) {
            const float w = oneColumn ? Width() : FGridBounds.GetCell(r, c).toFloat();
            const QRectF item(x, y, w, itemH);
            DrawItem(ACanvas, item, i, ShownItemText(i));
            if (i < Links()->Count() && i < InteractiveEntries()->Count()) {
                // The link's area is set first because the interaction entry takes its own from
                // the link; the flag is drawn after both.
                Links()->Item(i)->FArea.SetCoords(item);
                SyncEntryAreaFromLink(i);
                DrawLinkFlag(ACanvas, i);
            }
            FItemRect.append(item);
            x += w + FColumnGap->Value();
        }
        y += itemH + FRowGap->Value();
    }
}

void TWireChoiceGroup::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("textDirection"), WireEnumName(FTextDirection));
    r.WriteXmlFloat(QStringLiteral("rowGap"), FRowGap->Value());
    r.WriteXmlFloat(QStringLiteral("columnGap"), FColumnGap->Value());
    r.WriteXmlFloat(QStringLiteral("columnCount"), FColumnCount->Value());
    r.WriteXmlFloat(QStringLiteral("size"), FSize->Value());
    r.WriteXmlFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    r.WriteXmlString(QStringLiteral("itemRect"), RectFArrayToText(FItemRect));
}

void TWireChoiceGroup::XMLToProperty(const pugi::xml_node& AComNode)
{
    // With the flag off, each setter below only marks the layout as pending. Otherwise the items
    // would be laid out again for every value read, and an item height could be raised against a
    // glyph size or font about to be replaced.
    FIsCanUpdateLayout = false;
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetTextDirection(r.ReadXmlEnum<TWireTextDirection>(QStringLiteral("textDirection")));
    // Malformed or out-of-range values keep what the group had.
    const auto readRange = [&](const char* AKey, TRange* ATarget, void (TWireChoiceGroup::*ASetter)(TRange*)) {
        // The call through the member pointer is still virtual, so a derived group's own
        // SetColumnCount is the one that runs.
        ReadWireRangeKeeping(r, QString::fromLatin1(AKey), *ATarget, [&](TRange* AValue) { (this->*ASetter)(AValue); });
    };
    readRange("rowGap", FRowGap.get(), &TWireChoiceGroup::SetRowGap);
    readRange("columnGap", FColumnGap.get(), &TWireChoiceGroup::SetColumnGap);
    readRange("columnCount", FColumnCount.get(), &TWireChoiceGroup::SetColumnCount);
    readRange("size", FSize.get(), &TWireChoiceGroup::SetGlyphSize);
    readRange("itemHeight", FItemHeight.get(), &TWireChoiceGroup::SetItemHeight);
    FIsCanUpdateLayout = true;
    // One layout with all values in place is left to the next paint. Until then the rectangles
    // read from the file stand in for drawn ones.
    FIsResetLayout = true;
    FItemRect = TextToRectFArray(r.ReadXmlString(QStringLiteral("itemRect")));
}

// ---- radio button group ----

void TWireRadioButtonGroup::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                       IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireChoiceGroup::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitChoiceGroup(120, GetDefaultRadioButtonHeight());
}

// Writes FText directly, without splitting items or fitting links; DoSetText relies on this when
// it falls back to the default and does those steps itself afterwards.
void TWireRadioButtonGroup::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextRadioButtonGroup];
}

// An index outside the items gives an empty string, which the layout counts as no width.
QString TWireRadioButtonGroup::ShownItemText(int AIndex) const
{
    const QStringList items = Items();
    return AIndex >= 0 && AIndex < items.size() ? StripItemMarkers(items[AIndex]) : QString();
}

// Selection is decided by index alone, so a SelectedIndex that matches no item leaves every glyph
// unselected.
void TWireRadioButtonGroup::DrawItem(QPainter& ACanvas, const QRectF& AItemRect, int AIndex, const QString& AShown)
{
    DrawRadioButtonItem(ACanvas, this, AItemRect, FSize.get(), AIndex == SelectedIndex() ? 1 : 0, TextColor(),
                        GetTextHAlign(), FTextDirection, AShown, BorderColor(), FTextIconGap);
}

// The inherited list is not called, so the group offers just these two events, neither of them
// mandatory. They are appended, and the caller's vector owns them.
void TWireRadioButtonGroup::DoQueryInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    auto add = [&](const char* type, TWireMessageID caption) {
        auto reco = std::make_unique<TEventReco>();
        reco->EventType = QString::fromLatin1(type);
        reco->EventCaption = MessageTexts[caption];
        reco->IsMust = false;
        AEvents.push_back(std::move(reco));
    };
    add("atClick", msgEventClick);
    add("atLoad", msgEventLoad);
}

// The qualified call is bound to the base class; an unqualified one would be virtual and come back
// to the two-event list above.
void TWireRadioButtonGroup::DoQueryTargetInteractiveEvents(std::vector<std::unique_ptr<TEventReco>>& AEvents)
{
    // As a target the group answers the common list, not its own two events.
    TWireComponent::DoQueryInteractiveEvents(AEvents);
}

#include "moc_UWireButtons.cpp"
