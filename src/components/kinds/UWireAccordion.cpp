/*
 * Shows lines of text as headers and sub-items with at most one section open. The selected line
 * decides which section that is, so a new selection changes the visible rows and asks for a
 * measurement. GetSectionLayout serves both measuring and drawing. DrawComponent also sets the
 * clickable area of each line, and the preview mouse code looks points up with ItemAt: a press can
 * arm a header's link, start an interaction or move the selection.
 */
#include "components/kinds/UWireAccordion.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
constexpr float kAccordionDefaultItemHeight = 29;
// Stored row heights outside this band are refused (the kind draws one row per line).
constexpr float kAccordionMaxItemHeight = 1000;
} // namespace

// Children are clipped to the shape. The size set here is a starting point; InitModelProperties
// later takes the then current size as the default.
void TWireAccordion::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(150, 245));
    SetBorderColor(0xFF666666);
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireAccordion::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    // Without a model, or with a catalogue height of zero or less, the row height is 29.
    const qint64 catalogue = Model() ? JsonMemberInt(Model()->Data(), "itemHeight") : 0;
    FItemHeight = catalogue > 0 ? float(catalogue) : kAccordionDefaultItemHeight;
    // These become the lower limits for automatic sizing in DoMeasureText.
    FDefaultWidth = Width();
    FDefaultHeight = Height();
    SetDefaultText();
}

void TWireAccordion::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextAccordion];
}

// Works on FText and ignores the argument, so the new text must already be stored. Blank text or
// an unacceptable number of lines gives way to the default before the links and entries are
// matched to the lines.
void TWireAccordion::DoSetText(const QString&)
{
    if (IsBlankText(FText) || !WireItemCountAcceptable(FText, SplitModeLines))
        SetDefaultText();
    UpdateItemLinksAndEntries(SplitModeLines, true);
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireAccordion::SetSeparatorColor(TAlphaColor AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TWireAccordion::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

// The model skin is shown and hidden together with the border.
void TWireAccordion::DoSetBorderVisible(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetBorderVisible(AValue);
    FCanDrawModelSkin = AValue;
    Repaint();
}

// Forgets an armed link press, which would otherwise still hold back the selection in
// DoPreviewItemMouseDown.
void TWireAccordion::DoSetIsPreview(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetIsPreview(AValue);
    FDownPosHasTrigger = false;
}

// Sections count from 1; 0 means none is open, and sub-items ahead of the first header belong to
// 0. For header, sub, sub, header, sub with index 2 selected, the lines fall into sections 1, 1,
// 1, 2, 2, section 1 is open, and 2 headers plus 2 sub-items make 4 visible rows. Selecting a
// header opens its section as well.
TWireAccordion::TSectionLayout TWireAccordion::GetSectionLayout() const
{
    TSectionLayout l;
    const QStringList items = Items();
    const int selected = SelectedIndex();
    std::vector<int> sectionOf(size_t(items.size()), 0);
    for (int i = 0; i < items.size(); ++i) {
        if (!IsSubItem(items.at(i)))
            ++l.HeaderCount;
        sectionOf[size_t(i)] = l.HeaderCount;
    }
    l.OpenSection = selected >= 0 && selected < items.size() ? sectionOf[size_t(selected)] : 0;
    l.VisibleRows = l.HeaderCount;
    if (l.OpenSection > 0)
        for (int i = 0; i < items.size(); ++i)
            l.VisibleRows += IsSubItem(items.at(i)) && sectionOf[size_t(i)] == l.OpenSection;
    return l;
}

void TWireAccordion::DoMeasureText()
{
    const QFont font = CanvasFont();
    // Computed in all size modes, because DrawComponent indents sub-items by it.
    FIndentation = std::ceil(WireTextWidth(font, QStringLiteral("DD")));
    if (IsAutoSize()) {
        float w = FDefaultWidth;
        for (const QString& item : Items())
            w = std::max(w, float(std::ceil(WireTextWidth(font, item))));
        // Two spare rows are added: with rows of 29 and a default height of 245, 4 visible rows
        // need 174 and stay at 245, while 8 need 290.
        const float h = std::max(FDefaultHeight, float(GetSectionLayout().VisibleRows + 2) * FItemHeight);
        SetSize(QSizeF(w, h));
        SetSizeModes(TComSizeModes());
    } else if (!SizeLocked()) {
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    }
    Repaint();
}

// One pass down the lines, with y as the top of the next row and header as the number of the
// current section. Rows that do not fit completely are not painted.
void TWireAccordion::DrawComponent(QPainter& ACanvas)
{
    const QRectF local = LocalRect();
    FillRoundRectWithBorder(ACanvas, local, BorderColor(), 0, 1, GetColor(), BorderVisible());
    const QRectF a = local.adjusted(1, 1, -1, -1);
    const double h = FItemHeight;
    const double s = ShowVerticalScrollBar() ? GetScrollBarSize() : 0;
    const QStringList items = Items();
    const TSectionLayout layout = GetSectionLayout();
    const int selected = SelectedIndex();
    ApplyCanvasFont(ACanvas);
    double y = a.top();
    int header = 0;
    double contentTop = -1, contentBottom = a.bottom();
    for (int i = 0; i < items.size(); ++i) {
        const QString& line = items.at(i);
        QRectF row;
        if (IsSubItem(line)) {
            if (layout.OpenSection == 0 || header != layout.OpenSection) {
                // An empty area keeps a hidden line from catching clicks at the place it had when
                // its section was open.
                SetWireItemHotArea(this, i, QRectF());
                continue;
            }
            row = QRectF(a.left(), y + 1, a.width() - s, h - 2);
            if (y + h <= a.bottom()) {
                if (i == selected)
                    FillSolidRect(ACanvas, row, QColor::fromRgba(SelectedColor()));
                ACanvas.setPen(QColor::fromRgba(TextColor()));
                // Sub-items leave room for the scroll bar and are indented; mid(1) drops the
                // leading marker character.
                const QRectF text(a.left() + FIndentation, y, a.width() - s - FIndentation, h);
                if (text.width() > 0)
                    DrawWireItemLine(ACanvas, this, text, GetTextHAlign(), TVertAlign::VaMiddle, line.mid(1));
            }
            y += h;
        } else {
            ++header;
            const bool afterOpen = layout.OpenSection > 0 && header > layout.OpenSection;
            if (layout.OpenSection > 0 && header == layout.OpenSection + 1) {
                // The later headers gather at the bottom; the open section takes the room between.
                contentBottom = y;
                // The extra h taken off here is given back by the y + h below, so the last header
                // ends at the bottom edge. With a from 1 to 244, rows of 29 and the 4 rows of the
                // layout example, y is 88 and room is 98; y becomes 186 and the last header runs
                // from 215 to 244.
                const double room = a.height() - h * layout.VisibleRows - h;
                if (room > 0)
                    y += room;
                else
                    y += a.height() - std::nearbyint(a.height() / h) * h;
                contentBottom = std::min(y + h, a.bottom());
            }
            row = QRectF(a.left(), afterOpen ? y + h : y, a.width(), h);
            if (!BorderVisible())
                row.adjust(1, 0, -1, 0);
            if (row.bottom() <= a.bottom()) {
                if (header == layout.OpenSection)
                    FillSolidRect(ACanvas, row, QColor::fromRgba(SelectedColor()));
                if (FShowSeparator) {
                    // Lines run below the headers up to the open one and above the later ones, so
                    // the open content has a line on both sides. With no section open, they all
                    // run above.
                    const double ly = header <= layout.OpenSection ? row.bottom() : row.top();
                    DrawPixelLine(ACanvas, FSeparatorColor, true, a.left(), ly, a.right(), ly);
                }
                ACanvas.setPen(QColor::fromRgba(TextColor()));
                const QRectF text = row.adjusted(5, 0, -5, 0);
                if (text.width() > 0)
                    DrawWireItemLine(ACanvas, this, text, GetTextHAlign(), TVertAlign::VaMiddle, line);
            }
            y += h;
            // The content of the open section starts right under its header.
            if (header == layout.OpenSection)
                contentTop = y;
        }
        QRectF area = row;
        // The clickable area ends at the inner bottom edge, and a row that starts below that edge
        // gets none.
        if (area.top() >= a.bottom())
            area = QRectF();
        else
            area.setBottom(std::min(area.bottom(), a.bottom()));
        if (SetWireItemHotArea(this, i, area))
            DrawLinkFlag(ACanvas, i);
        // DrawLinkFlag works on the same painter, so the font is set again for the next line.
        ApplyCanvasFont(ACanvas);
    }
    // The base draws the bar there after this drawing; with no open section it spans A.
    if (contentTop < 0 || contentBottom <= contentTop) {
        // The extra 1 cancels the 1 taken off below, so the bar runs over the full inner height.
        // This case also covers an open section with no room left for its content.
        contentTop = a.top() + 1;
        contentBottom = a.bottom();
    }
    if (ShowVerticalScrollBar())
        SetNewVerticalRectF(QRectF(a.right() - s, contentTop - 1, s, contentBottom - contentTop + 1));
}

// ---- preview ----

int TWireAccordion::ItemAt(const QPointF& APoint, bool* AByEntry) const
{
    // Links are searched before entries, so a point inside both counts as a link hit. AByEntry may
    // be null, as in MouseUp.
    if (AByEntry)
        *AByEntry = false;
    for (int i = 0; i < Links()->Count(); ++i)
        if (Links()->Item(i)->ContainsPoint(APoint))
            return i;
    for (int i = 0; i < InteractiveEntries()->Count(); ++i)
        if (InteractiveEntries()->Item(i)->ContainsPoint(APoint)) {
            if (AByEntry)
                *AByEntry = true;
            return i;
        }
    return -1;
}

// A header whose link has a target page arms FDownPosHasTrigger; otherwise a hit through an entry
// starts its "atClick" interaction. The base call comes last, so the flag is settled before the
// base handles the press.
void TWireAccordion::MouseDown(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (GetIsPreview() && IsShowInParent()) {
        bool byEntry = false;
        FDownIndex = ItemAt(QPointF(AX, AY), &byEntry);
        FDownPosHasTrigger = false;
        if (FDownIndex >= 0 && FDownIndex < Items().size()) {
            const bool isHeader = !IsSubItem(Items().at(FDownIndex));
            if (isHeader && FDownIndex < Links()->Count()
                && !Links()->Item(FDownIndex)->TargetPageID().isEmpty()) {
                FDownPosHasTrigger = true;
            } else if (byEntry) {
                TInteractiveEntry* entry = InteractiveEntries()->Item(FDownIndex);
                if (entry->FData.GetEvent(QStringLiteral("atClick")))
                    StartInteraction(QStringLiteral("atClick"), entry, this);
            }
        }
    }
    TWireMultiLinksTextComponent::MouseDown(AButton, AShift, AX, AY);
}

// A release on another line than the press is swallowed and the base never sees it. A press that
// hit no line leaves FDownIndex at -1, and its release goes on to the base.
void TWireAccordion::MouseUp(Qt::MouseButton AButton, TShiftState AShift, float AX, float AY)
{
    if (GetIsPreview() && FDownIndex >= 0 && ItemAt(QPointF(AX, AY)) != FDownIndex) {
        FDownIndex = -1;
        return;
    }
    FDownIndex = -1;
    TWireMultiLinksTextComponent::MouseUp(AButton, AShift, AX, AY);
}

// A press on a header that leads to another page must not open or close a section as well.
void TWireAccordion::DoPreviewItemMouseDown(int AIndex)
{
    if (GetIsPreview() && IsShowInParent() && FDownPosHasTrigger)
        return;
    SetSelectedIndex(AIndex);
}

// The selection decides how many rows are visible, and so the automatic height.
void TWireAccordion::DoSetSelectedIndex()
{
    SetIsNeedMeasureSize(true);
    Repaint();
}

// ---- stored form ----

void TWireAccordion::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("itemHeight"), FItemHeight);
    r.WriteXmlColor(QStringLiteral("separatorColor"), FSeparatorColor);
    r.WriteXmlBoolean(QStringLiteral("showSeparator"), FShowSeparator);
}

void TWireAccordion::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The present height goes in as the range's value, with 1 to 1000 as the limits; the field
    // changes through the callback.
    ReadWireRangeKeeping(r, QStringLiteral("itemHeight"), TRange(FItemHeight, 1, kAccordionMaxItemHeight, 1),
                         [this](TRange* v) { FItemHeight = v->Value(); });
    FSeparatorColor = r.ReadXmlColor(QStringLiteral("separatorColor"));
    FShowSeparator = r.ReadXmlBoolean(QStringLiteral("showSeparator"));
    // Row height counts in the measured height, so it is measured again after loading.
    SetIsNeedMeasureSize(true);
    Repaint();
}

#include "moc_UWireAccordion.cpp"
