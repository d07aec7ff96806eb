/*
 * Implements a list and a menu whose items are the lines of one text. Setting the text swaps
 * unusable text for the default and rebuilds the item links; drawing then walks the same lines,
 * paints the rows and gives each item its hot area, so clickable areas follow the last drawing. A
 * list keeps its own size and cuts off rows that do not fit. A menu takes its height from its rows
 * in DoMeasureText, which has to count row and separator heights the way its DrawComponent does.
 */
#include "components/kinds/UWireListMenus.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
// An empty text answers false; std::all_of alone would answer true for it.
bool OnlyChar(const QString& AText, QChar AChar)
{
    return !AText.isEmpty() && std::all_of(AText.begin(), AText.end(), [&](QChar c) { return c == AChar; });
}
} // namespace

// ---- list ----

TWireList::TWireList() : FItemHeight(std::make_unique<TRange>(25.f, 16.f, 200.f, 1.f)) {}

TWireList::~TWireList() = default;

// The base call comes first because colours are read back from it below. The separator colour and
// the selected text colour are copies, so later changes of the border or text colour do not carry
// over to them.
void TWireList::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                           int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(168, 252));
    // Sets the value on the range itself and so skips the repaint and the ListChanged signal of
    // SetItemHeight.
    FItemHeight->SetValue(GetDefaultItemHeight());
    SetTextPadding(10);
    SetBorderColor(0xFF666666);
    FSeparatorColor = BorderColor();
    FSelectedTextColor = TextColor();
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireList::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

// Writes FText directly, so DoSetText can call it without starting itself again. The item links
// are not rebuilt here.
void TWireList::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextList];
}

void TWireList::Changed()
{
    emit ListChanged(this);
}

// The count is taken from FText, so the new text has to be stored there before this runs. Links
// are rebuilt after the fallback to match the lines that will be drawn, and the signal goes last
// so that listeners see the finished state.
void TWireList::DoSetText(const QString& AValue)
{
    if (IsBlankText(AValue) || !WireItemCountAcceptable(FText, SplitModeLines))
        SetDefaultText();
    UpdateItemLinksAndEntries(SplitModeLines, true);
    Repaint();
    Changed();
}

// In preview the signal is left to MouseUp, so a click that selects a row is not announced twice.
void TWireList::DoSetSelectedIndex()
{
    Repaint();
    if (!IsPreview())
        Changed();
}

// The base handler runs first, so listeners see the state it leaves. In preview each release sends
// the signal, even if the selection stayed the same.
void TWireList::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    TWireMultiLinksTextComponent::MouseUp(AButton, AShift, AX, AY);
    if (IsPreview())
        Changed();
}

void TWireList::DoSetBorderVisible(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetBorderVisible(AValue);
    FIsAutoDrawlSkin = AValue;
}

// The combo box restrictions come after the base call, so that they have the last word on what is
// shown.
void TWireList::DoSetPropInitiaToInspector()
{
    TWireMultiLinksTextComponent::DoSetPropInitiaToInspector();
    if (FIsInComboBoxChild)
        UpdateInspectorForComboBox();
}

// Null keeps the present height. The value is copied into the list's own range, so the caller's
// object is not taken over.
void TWireList::SetItemHeight(TRange* AValue)
{
    if (!AValue)
        return;
    FItemHeight->CopyFrom(AValue);
    Repaint();
    Changed();
}

// Shows or hides InterlaceColor along with the striping. There is no test for an unchanged value,
// so a repeated call still refreshes the inspector.
void TWireList::SetIsInterlace(bool AValue)
{
    FIsInterlace = AValue;
    DisplayPropertyInInspector(QStringLiteral("InterlaceColor"), AValue, true);
    Repaint();
}

void TWireList::SetInterlaceColor(TAlphaColor AValue)
{
    if (FInterlaceColor == AValue)
        return;
    FInterlaceColor = AValue;
    Repaint();
}

void TWireList::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

void TWireList::SetSeparatorColor(TAlphaColor AValue)
{
    if (FSeparatorColor == AValue)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TWireList::SetSelectedTextColor(TAlphaColor AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

// This flag and FIsChangePropInspector can be set in either order: the second one applies the
// restrictions, because UpdateInspectorForComboBox returns early while FIsChangePropInspector is
// off.
void TWireList::SetIsInComboBoxChild(bool AValue)
{
    FIsInComboBoxChild = AValue;
    if (AValue)
        UpdateInspectorForComboBox();
}

void TWireList::SetIsChangePropInspector(bool AValue)
{
    FIsChangePropInspector = AValue;
    if (AValue)
        UpdateInspectorForComboBox();
}

void TWireList::UpdateInspectorForComboBox()
{
    if (!FIsChangePropInspector)
        return;
    // These names are plain strings, so the compiler will not notice a misspelt or renamed
    // property.
    for (const char* name : {"Color", "IsShow", "IsCommentCom", "SizeLocked", "ItemHeight", "BorderColor", "IsInterlace",
                             "InterlaceColor", "SeparatorColor", "ShowSeparator", "BorderVisible"})
        DisplayPropertyInInspector(QString::fromLatin1(name), false, true);
    for (const char* name : {"TextFontFamily", "TextSize", "StylesEnum", "TextColor", "TextHAlignEnum",
                             "FontWeightStyle", "X", "Y"})
        EnablePropertyInInspector(QString::fromLatin1(name), false);
}

// Paints from back to front: background, row bands, separators, then texts and link marks. It also
// sets the hot areas, so a change of layout reaches them only with the next drawing.
void TWireList::DrawComponent(QPainter& ACanvas)
{
    const QRectF local = LocalRect();
    FillRoundRectWithBorder(ACanvas, local, BorderColor(), 0, 1, GetColor(), BorderVisible());
    const QRectF r = BorderVisible() ? local.adjusted(1, 1, -1, -1) : local;
    const float s = ShowVerticalScrollBar() ? GetScrollBarSize() : 0;
    // At least 1, because the row height is the divisor in the band count.
    const float h = std::max(1.f, FItemHeight->Value());
    // Rounding up adds a band for a part row: 250 high with rows of 25 gives 10 bands, 252 gives
    // 11, the last one cut to a height of 2.
    const int n = std::max(0, int(std::ceil(r.height() / h)));
    const int selected = SelectedIndex();
    for (int i = 0; i < n; ++i) {
        const double top = r.top() + i * h;
        const QRectF band(r.left(), top, r.width(), std::min(top + h, r.bottom()) - top);
        // The selection wins over striping. Rows count from 0, so the second, fourth and so on are
        // striped, even where there is no item.
        if (i == selected)
            FillSolidRect(ACanvas, band, QColor::fromRgba(SelectedColor()));
        else if (FIsInterlace && i % 2 == 1)
            FillSolidRect(ACanvas, band, QColor::fromRgba(FInterlaceColor));
    }
    if (FShowSeparator)
        for (int i = 1; i <= n; ++i) {
            const double y = r.top() + i * h;
            // Leaves out a line on the bottom edge. In a bordered list 252 high with rows of 25,
            // the tenth line lies at 1 + 250 = 251, which is not less than 251.
            if (y < Height() - 1)
                DrawPixelLine(ACanvas, FSeparatorColor, true, r.left(), y, r.right(), y);
        }
    const QStringList items = Items();
    ApplyCanvasFont(ACanvas);
    const float th = WireTextHeight(ACanvas.font(), QString());
    for (int i = 0; i < items.size(); ++i) {
        const QRectF row(r.left(), r.top() + i * h, r.width(), h);
        if (row.top() < Height()) {
            ACanvas.setPen(QColor::fromRgba(i == selected ? FSelectedTextColor : TextColor()));
            // Centres the text: a row of 25 and a text height of 15 leave 5 above and below. A
            // font taller than the row makes this negative, and the text box then reaches beyond
            // the row.
            const float dy = (h - th) / 2;
            QRectF text = row.adjusted(TextPadding(), dy, -TextPadding(), -dy);
            // Only the text makes room for the scroll bar; bands and hot areas keep the full
            // width.
            text.setRight(text.right() - s);
            // A row cut by the bottom edge keeps its band but loses its text once the text box no
            // longer fits.
            if (text.bottom() < Height() && text.width() > 0)
                DrawWireItemLine(ACanvas, this, text, GetTextHAlign(), TVertAlign::VaMiddle, items.at(i));
            QRectF area = row;
            area.setBottom(std::min(area.bottom(), double(Height())));
            if (SetWireItemHotArea(this, i, area))
                DrawLinkFlag(ACanvas, i);
        } else {
            // The empty area replaces one left from an earlier drawing, so a row that is now out
            // of sight keeps no clickable place.
            SetWireItemHotArea(this, i, QRectF());
        }
    }
}

// The write calls name no node, so the reader has to be pointed at AComNode first. The attribute
// names have to match those in XMLToProperty.
void TWireList::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    r.WriteXmlBoolean(QStringLiteral("isInterlace"), FIsInterlace);
    r.WriteXmlColor(QStringLiteral("interlaceColor"), FInterlaceColor);
    r.WriteXmlColor(QStringLiteral("separatorColor"), FSeparatorColor);
    r.WriteXmlBoolean(QStringLiteral("showSeparator"), FShowSeparator);
    r.WriteXmlColor(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

void TWireList::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // An accepted height goes through SetItemHeight, so loading it also repaints and sends
    // ListChanged.
    ReadWireRangeKeeping(r, QStringLiteral("itemHeight"), *FItemHeight, [this](TRange* v) { SetItemHeight(v); });
    // Written without a repaint of its own; SetIsInterlace on the next line repaints in any case.
    FSelectedTextColor = r.ReadXmlColor(QStringLiteral("selectedTextColor"));
    SetIsInterlace(r.ReadXmlBoolean(QStringLiteral("isInterlace")));
    SetInterlaceColor(r.ReadXmlColor(QStringLiteral("interlaceColor")));
    SetSeparatorColor(r.ReadXmlColor(QStringLiteral("separatorColor")));
    SetShowSeparator(r.ReadXmlBoolean(QStringLiteral("showSeparator")));
}

// ---- menu ----

TWireMenuRow ParseWireMenuRow(const QString& ALine)
{
    // Markers are peeled off from the outside in, so the order of the steps matters. The line "-x
    // Save,Ctrl+S-" becomes a disabled, checked row with the label "Save" and the shortcut
    // "Ctrl+S".
    TWireMenuRow row;
    QString s = ALine.trimmed();
    if (s.isEmpty() || OnlyChar(s, QLatin1Char('-')) || OnlyChar(s, QLatin1Char('='))) {
        row.Separator = true;
        return row;
    }
    // Back to the line as given, since trimming served only the separator test. A leading blank
    // therefore hides the markers at the front and stays in the label.
    s = ALine;
    // Both ends need a dash: "-Paste-" is disabled, "-Paste" is a plain label. Trimming the inside
    // lets "- x Paste -" still be read as checked.
    if (s.size() > 1 && s.startsWith(QLatin1Char('-')) && s.endsWith(QLatin1Char('-'))) {
        row.Disabled = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // The blank belongs to the marker, so "Open" is not taken for a radio row.
    if (s.startsWith(QLatin1String("o "), Qt::CaseInsensitive)) {
        row.Radio = true;
        s = s.mid(2);
    } else if (s.startsWith(QLatin1String("x "), Qt::CaseInsensitive)) {
        row.Check = true;
        s = s.mid(2);
    }
    // Tested before the comma split: "View,F4>" is a submenu with the shortcut "F4", while
    // "View>,F4" keeps the > in its label.
    if (s.endsWith(QLatin1Char('>'))) {
        row.Submenu = true;
        s.chop(1);
    }
    // The first comma divides the line, so "A,B,C" gives the label "A" and the shortcut "B,C".
    const qsizetype comma = s.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        row.Shortcut = s.mid(comma + 1);
        s = s.left(comma);
    }
    row.Label = s;
    return row;
}

TWireMenu::TWireMenu() : FItemHeight(std::make_unique<TRange>(25.f, 16.f, 100.f, 1.f)) {}

TWireMenu::~TWireMenu() = default;

// Only a width is set, because DoMeasureText works out the height from the rows.
void TWireMenu::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                           int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetWidth(200);
    SetBorderColor(0xFF666666);
    FSeparatorColor = BorderColor();
    SetSizeModes(TDirection::SmHori);
    SetMinSize(QSizeF(10, 10));
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireMenu::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    // Replaces the range object made by the constructor, so a pointer to it taken before this call
    // is no longer valid.
    FItemHeight = std::make_unique<TRange>(GetDefaultItemHeight(), 16.f, 100.f, 1.f);
    SetDefaultText();
}

void TWireMenu::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextMenu];
}

void TWireMenu::DoSetText(const QString& AValue)
{
    if (IsBlankText(AValue) || !WireItemCountAcceptable(FText, SplitModeLines))
        SetDefaultText();
    UpdateItemLinksAndEntries(SplitModeLines, true);
    Repaint();
}

// Asks for measuring and not just a repaint, because the row height decides the height of the
// whole menu.
void TWireMenu::SetItemHeight(TRange* AValue)
{
    if (!AValue)
        return;
    FItemHeight->CopyFrom(AValue);
    SetIsNeedMeasureSize(true);
}

void TWireMenu::SetSeparatorColor(TAlphaColor AValue)
{
    if (FSeparatorColor == AValue)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TWireMenu::DoMeasureText()
{
    const QFont font = CanvasFont();
    // Without a positive height, one is made from the rounded text height plus 6, so 14.3 gives
    // 20. It is stored before the sum below uses it.
    if (FItemHeight->Value() <= 0)
        FItemHeight->SetValue(float(std::nearbyint(WireTextHeight(font, QStringLiteral("^p")))) + 6);
    // A picture that is missing has height 0; the lower limit of 1 still gives separators some
    // room.
    const float sep = float(std::max(1, TWireComModelManager::Instance().CommonPiece(QStringLiteral("HLine_1")).height()));
    // Four items of 25 and one separator of 1 add up to 101.
    float h = 0;
    for (const QString& line : Items())
        h += ParseWireMenuRow(line).Separator ? sep : FItemHeight->Value();
    SetHeight(h);
}

// Marks and label are placed from the left, arrow and shortcut from the right. The label starts at
// 26, clear of the widest mark, which ends at 21.
void TWireMenu::DrawItem(QPainter& ACanvas, const QRectF& ARect, const TWireMenuRow& ARow)
{
    ApplyCanvasFont(ACanvas);
    if (ARow.Disabled)
        ACanvas.setPen(QColor::fromRgba(0xFFCCCCCC));
    const double mid = (ARect.top() + ARect.bottom()) / 2;
    const TWireComModelManager& models = TWireComModelManager::Instance();
    // The greyed pictures are made at the first disabled row: most menus never draw one,
    // and recolouring three pictures per new menu made creating menus slow.
    if (ARow.Disabled && FDisabledDot.isNull()) {
        // FDisabledDot stands for all three pictures in the test above, so they have to be made
        // together.
        FDisabledArrow = WireRecolouredPicture(models.CommonPiece(QStringLiteral("separator")), 0xFFCCCCCC);
        FDisabledCheck = WireRecolouredPicture(models.CommonPiece(QStringLiteral("CheckMark")), 0xFFCCCCCC);
        FDisabledDot = WireRecolouredPicture(models.CommonPiece(QStringLiteral("Dot")), 0xFFCCCCCC);
    }
    if (ARow.Radio || ARow.Check) {
        // The dot takes 8 by 8 and the check mark 16 by 16, both centred on the middle of the row.
        QRectF mark = ARow.Radio ? QRectF(QPointF(ARect.left() + 5, mid - 4), QPointF(ARect.left() + 13, mid + 4))
                                 : QRectF(QPointF(ARect.left() + 5, mid - 8), QPointF(ARect.left() + 21, mid + 8));
        // In a very narrow menu the mark is squeezed, and it is left out when no width remains.
        mark.setRight(std::min(mark.right(), double(Width())));
        const QImage pic = ARow.Disabled ? (ARow.Radio ? FDisabledDot : FDisabledCheck)
                                         : models.CommonPiece(ARow.Radio ? QStringLiteral("Dot") : QStringLiteral("CheckMark"));
        if (!pic.isNull() && mark.width() > 0)
            ACanvas.drawImage(mark, pic);
    }
    const QRectF label(QPointF(ARect.left() + 26, ARect.top()), ARect.bottomRight());
    if (label.width() > 0)
        DrawWireItemLine(ACanvas, this, label, THoriAlign::HaLeft, TVertAlign::VaMiddle, ARow.Label);
    if (ARow.Submenu) {
        const QImage arrow = ARow.Disabled ? FDisabledArrow : models.CommonPiece(QStringLiteral("separator"));
        if (!arrow.isNull()) {
            // An arrow wider than the row starts at 0 and not left of the menu.
            const double left = std::max(0.0, ARect.right() - arrow.width());
            ACanvas.drawImage(QPointF(left, std::round(mid - arrow.height() / 2.0)), arrow);
        }
    }
    if (!ARow.Shortcut.isEmpty()) {
        const double w = std::ceil(WireTextWidth(ACanvas.font(), ARow.Shortcut));
        // Starts the text width plus 12 before the row's end: a row ending at 194 and a text 40
        // wide give 142.
        const QRectF cut(QPointF(std::max(0.0, ARect.right() - w - 12), ARect.top()), ARect.bottomRight());
        DrawWireItemLine(ACanvas, this, cut, THoriAlign::HaLeft, TVertAlign::VaMiddle, ARow.Shortcut);
    }
}

void TWireMenu::DrawComponent(QPainter& ACanvas)
{
    const QRectF local = LocalRect();
    FillRoundRectWithBorder(ACanvas, local, BorderColor(), 0, 1, GetColor(), BorderVisible());
    const float h = std::max(1.f, FItemHeight->Value());
    const float sep = float(std::max(1, TWireComModelManager::Instance().CommonPiece(QStringLiteral("HLine_1")).height()));
    const QStringList items = Items();
    const int last = int(items.size()) - 1;
    double y = 0;
    // Declared outside the loop because the clearing loop at the end goes on from the row where
    // drawing stopped.
    int i = 0;
    for (; i < items.size() && y <= local.bottom(); ++i) {
        const TWireMenuRow row = ParseWireMenuRow(items.at(i));
        if (row.Separator) {
            DrawPixelLine(ACanvas, FSeparatorColor, true, local.left() + 3, y + 1, local.right() - 3, y + 1);
            // A separator uses up an item index but gets no clickable area.
            SetWireItemHotArea(this, i, QRectF());
            y += sep;
            continue;
        }
        if (i == SelectedIndex()) {
            // The fill of the first and last row is shortened by BorderWeigh so that it does not
            // cover the border.
            double top = y, bottom = y + h;
            if (i == 0)
                top += BorderWeigh;
            else if (i == last)
                bottom -= BorderWeigh;
            FillSolidRect(ACanvas, QRectF(QPointF(BorderWeigh, top), QPointF(Width() - BorderWeigh, bottom)),
                          QColor::fromRgba(SelectedColor()));
        }
        // The content ends 6 before the right edge, while the hot area runs to the full width.
        DrawItem(ACanvas, QRectF(QPointF(local.left(), y), QPointF(local.right() - 6, y + h)), row);
        if (SetWireItemHotArea(this, i, QRectF(QPointF(local.left(), y), QPointF(Width(), y + h))))
            DrawLinkFlag(ACanvas, i);
        y += h;
    }
    // Rows below the bottom are not drawn and have no hot area.
    for (; i < items.size(); ++i)
        SetWireItemHotArea(this, i, QRectF());
}

void TWireMenu::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("itemHeight"), FItemHeight->Value());
    r.WriteXmlColor(QStringLiteral("separatorColor"), FSeparatorColor);
}

void TWireMenu::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // 0 asks for the measured height at the next measuring; other values out of range keep
    // the height the menu had.
    TRange v(FItemHeight->Value(), FItemHeight->Min(), FItemHeight->Max(), FItemHeight->Frequency());
    // Reading into a copy keeps an unusable value away from FItemHeight; only the value is taken
    // over, not the limits.
    r.ReadXmlRange(QStringLiteral("itemHeight"), v);
    // With limits of 16 and 100, 0 and 40 are taken and 12 is not. The isfinite test keeps out NaN
    // and infinity.
    if (std::isfinite(v.Value()) && (v.Value() == 0 || (v.Value() >= v.Min() && v.Value() <= v.Max())))
        FItemHeight->SetValue(v.Value());
    SetSeparatorColor(r.ReadXmlColor(QStringLiteral("separatorColor")));
    // The height went straight into the range, past SetItemHeight, so measuring has to be asked
    // for here.
    SetIsNeedMeasureSize(true);
}

#include "moc_UWireListMenus.cpp"
