/*
 * Draws two tab controls, one with a row of tabs above or below its body and one with a column of
 * tabs at its side. TWireTabStrip holds the ranges and colours they share, with the setters and
 * XML keys for them; the derived classes add direction and style and do the layout. On a paint,
 * DrawComponent works out the tab sizes, draws the body, resets FTabRects and places the tabs,
 * while DrawTab paints one tab and PlaceTab records its rectangle for links. The radius limit
 * follows the tab height, so the height has to be set before the radius.
 */
#include "components/kinds/UWireTabBars.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QPainter>
#include <QPen>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {
// A tab is drawn only when it lies wholly inside the component.
bool TabFits(const QRectF& ALocal, const QRectF& ATab)
{
    // A tab that just touches the component's edge still fits. One that is cut off even slightly
    // is dropped whole, and the callers then give PlaceTab an empty rectangle for it.
    return ATab.left() >= ALocal.left() && ATab.top() >= ALocal.top() && ATab.right() <= ALocal.right()
        && ATab.bottom() <= ALocal.bottom();
}

// A range value handed in or read from a page that its bounds do not hold changes nothing.
bool TakesValue(const TRange& ARange, const TRange* AValue)
{
    // A null pointer, a NaN and an infinite value are refused too, while the bounds themselves are
    // accepted. The finite test comes before the comparisons with the bounds.
    return AValue && std::isfinite(AValue->Value()) && AValue->Value() >= ARange.Min()
        && AValue->Value() <= ARange.Max();
}

// The label in the painter's font and pen, centred both ways without wrapping.
void DrawTabLabel(QPainter& ACanvas, const QRectF& ARect, const QString& AText)
{
    // TextDontClip lets a label run past its rectangle, as happens when a fixed tab width is
    // smaller than the text.
    ACanvas.drawText(ARect, Qt::AlignCenter | Qt::TextDontClip, AText);
}
} // namespace

// Turns a backslash followed by r or R into a line break, and two backslashes followed by r or R
// into one backslash and that letter. So a\rb becomes two lines, while a\\rb becomes the plain
// text a\rb. A backslash before anything else stays as it is.
QString UnescapeTabText(const QString& AText)
{
    QString out;
    out.reserve(AText.size());
    for (int i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        // The longer sequence must be tested first. Otherwise the first backslash would be copied
        // as it is and the second, with its r, would become a line break.
        if (c == QLatin1Char('\\') && i + 2 < AText.size() && AText[i + 1] == QLatin1Char('\\')
            && (AText[i + 2] == QLatin1Char('r') || AText[i + 2] == QLatin1Char('R'))) {
            out += QLatin1Char('\\');
            out += AText[i + 2];
            i += 2;
        } else if (c == QLatin1Char('\\') && i + 1 < AText.size()
                   && (AText[i + 1] == QLatin1Char('r') || AText[i + 1] == QLatin1Char('R'))) {
            out += QStringLiteral("\r\n");
            i += 1;
        } else {
            out += c;
        }
    }
    return out;
}

// ---- both tab strips ----

TWireTabStrip::TWireTabStrip(float ATabHeight, float ATabWidthMax, float ARadiusMax)
    : FTabHeight(std::make_unique<TRange>(ATabHeight, 10.f, 100.f, 1.f)),
      FTabWidth(std::make_unique<TRange>(0.f, 0.f, ATabWidthMax, 10.f)),
      FTabEdge(std::make_unique<TRange>(0.f, 0.f, 1000.f, 4.f)),
      FRadius(std::make_unique<TRange>(0.f, 0.f, ARadiusMax, 1.f))
{
}

TWireTabStrip::~TWireTabStrip() = default;

void TWireTabStrip::InitTabStrip(float AWidth, float AHeight)
{
    SetSize(QSizeF(AWidth, AHeight));
    SetMinSize(QSizeF(10, 10));
    FCanDrawModelSkin = false;
    SetBorderColor(0xFF666666);
    // Both selected colours start from the normal ones, so these must already be set: the derived
    // Initialize methods run the base initialization before calling InitTabStrip.
    FSelectedTextColor = TextColor();
    SetSelectedColor(GetColor());
    SetIsForceHitTestInPreview(true);
}

void TWireTabStrip::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    // Virtual, so that each strip supplies its own starting text.
    SetDefaultText();
}

void TWireTabStrip::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    Repaint();
}

void TWireTabStrip::SetTabColor(TAlphaColor AValue)
{
    if (FTabColor == AValue)
        return;
    FTabColor = AValue;
    Repaint();
}

void TWireTabStrip::SetSelectedTextColor(TAlphaColor AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

void TWireTabStrip::SetColor(TAlphaColor AValue)
{
    // The selected tab joins the body: it takes the body's colour with it.
    SetSelectedColor(AValue);
    TWireMultiLinksTextComponent::SetColor(AValue);
}

// Sets the height and adjusts the radius to it. A null pointer, a value that is not finite or one
// below 1 is refused. An unchanged height is deliberately not skipped, because ReadTabStripKeys
// passes the current height again to have the radius limited.
void TWireTabStrip::SetTabHeight(TRange* AValue)
{
    if (!AValue || !std::isfinite(AValue->Value()) || AValue->Value() < 1)
        return;
    FTabHeight->CopyFrom(AValue);
    // Two corners share one tab side, so a radius may be at most half the height, in whole units:
    // a height of 25 gives a limit of 12, and a radius of 15 is then pulled down to 12.
    FRadius->SetMax(std::trunc(FTabHeight->Value() / 2));
    if (FRadius->Value() > FRadius->Max())
        FRadius->SetValue(FRadius->Max());
    Repaint();
    // The radius is announced because its limit, and perhaps its value, changed without a call to
    // SetRadius.
    NotifyWorkerPropertyChanged(QStringLiteral("Radius"));
}

void TWireTabStrip::SetTabWidth(TRange* AValue)
{
    // Zero is a valid width and means that the size is taken from the label. In the vertical strip
    // this range sets the strip's width, or the tab's length when labels run along the strip.
    if (!TakesValue(*FTabWidth, AValue) || FTabWidth->Value() == AValue->Value())
        return;
    FTabWidth->SetValue(AValue->Value());
    Repaint();
}

void TWireTabStrip::SetTabEdge(TRange* AValue)
{
    if (!TakesValue(*FTabEdge, AValue) || FTabEdge->Value() == AValue->Value())
        return;
    FTabEdge->SetValue(AValue->Value());
    Repaint();
}

void TWireTabStrip::SetRadius(TRange* AValue)
{
    // Checked against the limit that SetTabHeight last set, so a radius too large for the current
    // height is refused here rather than cut.
    if (!TakesValue(*FRadius, AValue) || FRadius->Value() == AValue->Value())
        return;
    FRadius->SetValue(AValue->Value());
    Repaint();
}

// Records where a tab lies and passes the rectangle on as its hot area; an empty rectangle stands
// for a tab that is not shown. Call it after the tab is painted, or the fill and label would cover
// the link flag.
void TWireTabStrip::PlaceTab(QPainter& ACanvas, int AIndex, const QRectF& ARect)
{
    if (AIndex >= FTabRects.size())
        FTabRects.resize(AIndex + 1);
    FTabRects[AIndex] = ARect;
    if (SetWireItemHotArea(this, AIndex, ARect))
        DrawLinkFlag(ACanvas, AIndex);
}

void TWireTabStrip::ReadTabStripKeys(TWireComXmlReader& AReader)
{
    // The height comes before the radius, as it moves the radius limit. For a page with height 40
    // and radius 18, the starting limit of 9 in the horizontal strip would refuse the radius;
    // reading the height first lifts the limit to 20.
    ReadWireRangeKeeping(AReader, QStringLiteral("tabHeight"), *FTabHeight, [this](TRange* v) { SetTabHeight(v); });
    ReadWireRangeKeeping(AReader, QStringLiteral("tabWidth"), *FTabWidth, [this](TRange* v) { SetTabWidth(v); });
    ReadWireRangeKeeping(AReader, QStringLiteral("tabEdge"), *FTabEdge, [this](TRange* v) { SetTabEdge(v); });
    ReadWireRangeKeeping(AReader, QStringLiteral("radius"), *FRadius, [this](TRange* v) { SetRadius(v); });
    SetTabColor(AReader.ReadXmlColor(QStringLiteral("tabColor")));
    SetSelectedTextColor(AReader.ReadXmlColor(QStringLiteral("selectedTextColor")));
    // Applied again last: it limits the radius.
    TRange height(FTabHeight->Value(), FTabHeight->Min(), FTabHeight->Max(), FTabHeight->Frequency());
    // A separate range is passed because SetTabHeight copies its argument into FTabHeight.
    SetTabHeight(&height);
}

void TWireTabStrip::WriteTabStripKeys(TWireComXmlReader& AReader)
{
    AReader.WriteXmlFloat(QStringLiteral("tabHeight"), FTabHeight->Value());
    AReader.WriteXmlFloat(QStringLiteral("tabWidth"), FTabWidth->Value());
    // Edge and radius are stored as whole numbers, the edge rounded and the radius cut: 7.6 is
    // written as 8 for the edge but as 7 for the radius. A fraction does not survive saving and
    // loading.
    AReader.WriteXmlInteger(QStringLiteral("tabEdge"), qint64(std::nearbyint(FTabEdge->Value())));
    AReader.WriteXmlInteger(QStringLiteral("radius"), qint64(std::trunc(FRadius->Value())));
    AReader.WriteXmlColor(QStringLiteral("tabColor"), FTabColor);
    AReader.WriteXmlColor(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

// ---- horizontal tab strip ----

TWireTabBar::TWireTabBar() : TWireTabStrip(18, 10000, 9) {}

void TWireTabBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireTabStrip::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitTabStrip(260, 120);
}

void TWireTabBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextTabBar];
}

void TWireTabBar::SetTabPosition(THoriAlign AValue)
{
    if (FTabPosition == AValue)
        return;
    FTabPosition = AValue;
    Repaint();
}

void TWireTabBar::SetHTabDirection(TVertDirection AValue)
{
    if (FHTabDirection == AValue)
        return;
    FHTabDirection = AValue;
    Repaint();
}

void TWireTabBar::SetTabStyle(THoriTabBarTabStyle AValue)
{
    // There is no test for an unchanged style, so each call also runs DoSetPropInitiaToInspector.
    // XMLToProperty assigns the field directly and avoids that call.
    FTabStyle = AValue;
    DoSetPropInitiaToInspector();
    Repaint();
}

// A square of 80 units at the part of the component where the tabs are. At the starting size of
// 260 by 120, x is 0, 90 or 180 for left, centre and right, and y is 0 for tabs on top or 50 for
// tabs at the bottom.
QRectF TWireTabBar::GetPaintRect() const
{
    float x = 0;
    if (FTabPosition == THoriAlign::HaCenter)
        x = float(Width() / 2 - 40);
    else if (FTabPosition == THoriAlign::HaRight)
        x = float(Width() - 80);
    const float y = FHTabDirection == TVertDirection::VdBottom ? float(Height() - 70) : 0.f;
    return QRectF(x, y, 80, 80);
}

// Builds the tab's outline as an open path from the body side, round the outer edge and back.
// Filling closes it by itself, while stroking leaves the side toward the body without a line.
QPainterPath TWireTabBar::TabPath(const QRectF& ARect) const
{
    const bool lean = FTabStyle == THoriTabBarTabStyle::csLean;
    const bool top = FHTabDirection == TVertDirection::VdTop;
    // Half a pixel in at the sides, and at the outer edge.
    const double L = ARect.left() + 0.5, R = ARect.right() - 0.5;
    const double T = top ? ARect.top() + 0.5 : ARect.top();
    const double B = top ? ARect.bottom() : ARect.bottom() - 0.5;
    const double r = FRadius->Value();
    // How far a corner curve reaches sideways, limited so that the two curves cannot cross on a
    // narrow tab. A leaning tab first gives up 20 units for its slope: at a width of 26, R - L is
    // 25, so c is at most 2.5. Below a width of 21 the term turns negative and max() makes it 0.
    const double c = std::max(0.0, lean ? std::min(r, (R - L - 20) / 2) : std::min(r, (R - L) / 2));
    // Drawn for a tab on top; a tab facing down is its mirror image.
    QPainterPath p;
    p.moveTo(L, B);
    p.lineTo(L, T + r);
    p.quadTo(L, T, L + c, T);
    if (!lean) {
        p.lineTo(R - c, T);
        p.quadTo(R, T, R, T + r);
    } else if (r > 0) {
        // The flat edge ends c / 2 before the slope begins, and the curve meets the slope r / 2
        // further down. The last line then runs to the bottom right corner.
        p.lineTo(R - 20 - c / 2, T);
        p.quadTo(R - 20, T, R - 20 + c / 2, T + r / 2);
    } else {
        p.lineTo(R - 20, T);
    }
    p.lineTo(R, B);
    // The transform maps y to T + B - y, which swaps the two edges and leaves x alone. For a tab
    // from 102 to 120, T is 102 and B is 119.5, so the rounded edge moves from 102 to 119.5.
    if (!top)
        p = QTransform(1, 0, 0, -1, 0, T + B).map(p);
    return p;
}

void TWireTabBar::DrawTab(QPainter& ACanvas, int AIndex, const QRectF& ARect, bool ASelected)
{
    if (!TabFits(LocalRect(), ARect)) {
        // The empty rectangle replaces the tab's earlier hot area, so that no link stays active
        // where nothing is drawn.
        PlaceTab(ACanvas, AIndex, QRectF());
        return;
    }
    const bool lean = FTabStyle == THoriTabBarTabStyle::csLean;
    const QPainterPath path = TabPath(ARect);
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(path, QColor::fromRgba(ASelected ? SelectedColor() : FTabColor));
    ACanvas.strokePath(path, QPen(QColor::fromRgba(BorderColor()), 1));
    ACanvas.restore();
    if (ASelected) {
        // The selected tab opens into the body.
        const double grow = lean ? 0.5 : 0;
        // This is the one-unit row in which the body's border runs: with tabs on top and 18 high
        // it covers y 18 to 19. Painting it in the body's colour removes the border under the
        // selected tab, so the body must have been drawn before.
        const double y = FHTabDirection == TVertDirection::VdTop ? ARect.bottom() : ARect.top() - 1;
        FillSolidRect(ACanvas, QRectF(ARect.left() + 1 - grow, y, ARect.width() - 2 + 2 * grow, 1),
                      QColor::fromRgba(GetColor()));
    }
    QRectF text = ARect;
    // The slanted side takes up room on the right, so the label is centred in the width that
    // remains.
    if (lean)
        text.setRight(text.right() - 14);
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(ASelected ? FSelectedTextColor : TextColor()));
    DrawTabLabel(ACanvas, text, Items().value(AIndex));
    PlaceTab(ACanvas, AIndex, ARect);
}

void TWireTabBar::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    const QFont font = ACanvas.font();
    const bool lean = FTabStyle == THoriTabBarTabStyle::csLean;
    const bool top = FHTabDirection == TVertDirection::VdTop;
    const QStringList items = Items();
    const int n = int(items.size());
    const float tabH = FTabHeight->Value();
    const float overlap = lean ? 10 : 1;
    QList<float> widths;
    widths.reserve(n);
    float total = 0;
    for (const QString& item : items) {
        // A fixed width applies to all tabs alike. Otherwise a text 40.4 wide gives a tab of 56,
        // or of 66 for the leaning style, whose slope needs more room.
        const float w = FTabWidth->Value() != 0 ? FTabWidth->Value()
                                                : float(std::nearbyint(WireTextWidth(font, item))) + (lean ? 26 : 16);
        widths.append(w);
        total += w;
    }
    // Neighbours share the overlap, so n tabs lose it n - 1 times: three tabs of 50 take 148
    // units, or 130 when leaning. For an empty list max() stops the count from going negative.
    total -= std::max(0, n - 1) * overlap;

    // The body below (or above) the row of tabs.
    const QRectF local = LocalRect();
    QRectF body = top ? QRectF(0, tabH, local.width(), local.height() - tabH)
                      : QRectF(0, 0, local.width(), local.height() - tabH);
    if (body.height() > 0) {
        FillSolidRect(ACanvas, body, QColor::fromRgba(GetColor()));
        if (ShowVerticalScrollBar()) {
            // Taken from the full body, before the rectangle is shrunk for the border line.
            const float bar = GetScrollBarSize() + 1;
            SetNewVerticalRectF(QRectF(body.right() - bar, body.top(), bar, body.height()));
        }
        // Half a unit in, so that the one-unit line covers whole pixels inside the body.
        body.adjust(0.5, 0.5, -0.5, -0.5);
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        ACanvas.setBrush(Qt::NoBrush);
        // With the border hidden, the line between the body and the tabs is still drawn.
        if (BorderVisible())
            ACanvas.drawRect(body);
        else if (top)
            ACanvas.drawLine(body.topLeft(), body.topRight());
        else
            ACanvas.drawLine(body.bottomLeft(), body.bottomRight());
        ACanvas.restore();
    }

    // x is the right edge of the last tab, as the layout runs from right to left. With a width of
    // 260, a total of 148 and an edge of 4, it is 152, 204 or 256, which puts the first tab at 4,
    // 56 or 108. The centred row ignores the edge.
    float x = FTabPosition == THoriAlign::HaLeft     ? total + FTabEdge->Value()
              : FTabPosition == THoriAlign::HaCenter ? float(std::nearbyint((local.width() + total) / 2))
                                                     : float(local.width() - FTabEdge->Value());
    const float tabTop = top ? 0 : float(local.height() - tabH);
    // A fresh list removes the rectangles of the last paint, including those of tabs that no
    // longer exist.
    FTabRects = QList<QRectF>(n);
    QRectF selected;
    const int sel = SelectedIndex();
    // Laid from the last tab to the first, so that each overlaps the one after it.
    for (int i = n - 1; i >= 0; --i) {
        const QRectF tab(x - widths[i], tabTop, widths[i], tabH);
        // The next tab to the left ends one overlap inside this one: if this tab starts at 100 in
        // the leaning style, its neighbour ends at 110 and is painted over it.
        x = x - widths[i] + overlap;
        if (i == sel)
            selected = tab;
        else
            DrawTab(ACanvas, i, tab, false);
    }
    // The selected tab is painted last so that it lies over both neighbours. A selected index
    // outside the list draws no selected tab.
    if (sel >= 0 && sel < n)
        DrawTab(ACanvas, sel, selected, true);
}

void TWireTabBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTabStrip::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("direction"), WireEnumName(FHTabDirection));
    r.WriteXmlString(QStringLiteral("tabPosition"), WireEnumName(FTabPosition));
    r.WriteXmlString(QStringLiteral("tabStyle"), WireEnumName(FTabStyle));
    WriteTabStripKeys(r);
}

void TWireTabBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTabStrip::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetHTabDirection(r.ReadXmlEnum<TVertDirection>(QStringLiteral("direction")));
    SetTabPosition(r.ReadXmlEnum<THoriAlign>(QStringLiteral("tabPosition")));
    // Set directly, so that loading a page does not go through the inspector call in SetTabStyle.
    FTabStyle = r.ReadXmlEnum<THoriTabBarTabStyle>(QStringLiteral("tabStyle"));
    ReadTabStripKeys(r);
}

// ---- vertical tab strip ----

TWireVerticalTabBar::TWireVerticalTabBar() : TWireTabStrip(25, 1000, 12) {}

void TWireVerticalTabBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                     IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTabStrip::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitTabStrip(200, 240);
}

void TWireVerticalTabBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextVerticaltab];
}

void TWireVerticalTabBar::SetVTabDirection(THoriDirection AValue)
{
    if (FVTabDirection == AValue)
        return;
    FVTabDirection = AValue;
    Repaint();
}

void TWireVerticalTabBar::SetTabDirection(TTabDirection AValue)
{
    if (FTabDirection == AValue)
        return;
    FTabDirection = AValue;
    Repaint();
}

void TWireVerticalTabBar::DoSetText(const QString& AValue)
{
    TWireTabStrip::DoSetText(AValue);
    // The labels are rebuilt after the base class has taken the new text, one for each item in the
    // same order. DrawComponent compares the two counts before it uses them.
    FTabLabels.clear();
    for (const QString& item : Items())
        FTabLabels.append(UnescapeTabText(item));
}

QRectF TWireVerticalTabBar::GetPaintRect() const
{
    return QRectF(FVTabDirection == THoriDirection::HdRight ? float(Width() - 80) : 0.f, 0, 80, 80);
}

QRectF TWireVerticalTabBar::GetContentRect() const
{
    // FItemWidth is the strip width that DrawComponent found at its last paint. After a change of
    // text or font this rectangle therefore follows only once the component has been painted
    // again.
    const float strip = FItemWidth;
    QRectF body = FVTabDirection == THoriDirection::HdLeft ? QRectF(strip, 0, Width() - strip, Height())
                                                           : QRectF(0, 0, Width() - strip, Height());
    return body.adjusted(2, 2, -2, -2);
}

// Gives the width of the column of tabs. With labels along the strip, the tab height is measured
// across it and so becomes the width. Otherwise a fixed tab width is used, or else the widest
// single line of all labels plus 16: a widest line of 41.6 gives 58.
float TWireVerticalTabBar::StripWidth(const QFont& AFont) const
{
    if (FTabDirection == FromEnd)
        return FTabHeight->Value();
    if (FTabWidth->Value() != 0)
        return FTabWidth->Value();
    float widest = 0;
    for (const QString& label : FTabLabels)
        for (const QString& line : label.split(QStringLiteral("\r\n")))
            widest = std::max(widest, WireTextWidth(AFont, line));
    return float(std::nearbyint(widest)) + 16;
}

void TWireVerticalTabBar::DrawTab(QPainter& ACanvas, int AIndex, const QRectF& ARect, bool ASelected)
{
    const bool left = FVTabDirection == THoriDirection::HdLeft;
    const float r = FRadius->Value();
    // The fill with its outer corners rounded (the inner side square).
    auto outerRounded = [&](const QRectF& ARectF, float ARadius) {
        QPainterPath p;
        // The whole rectangle is rounded first, then joined with a square-cornered half on the
        // body side, which fills the two inner corners again.
        p.addRoundedRect(ARectF, ARadius, ARadius);
        const QRectF inner = left ? QRectF(ARectF.center().x(), ARectF.top(), ARectF.width() / 2, ARectF.height())
                                  : QRectF(ARectF.left(), ARectF.top(), ARectF.width() / 2, ARectF.height());
        QPainterPath square;
        square.addRect(inner);
        return p.united(square);
    };
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    const TAlphaColor fill = ASelected ? SelectedColor() : FTabColor;
    // The fill's radius is one greater than the outline's, so its corner is cut a little deeper
    // and does not show outside the line. A radius of 0 stays square.
    ACanvas.fillPath(outerRounded(ARect, r > 0 ? r + 1 : 0), QColor::fromRgba(fill));
    if (ASelected) {
        // The selected tab opens into the body.
        const QRectF join = left ? QRectF(ARect.right() - 3, ARect.top() + 1, 3, ARect.height() - 2)
                                 : QRectF(ARect.left(), ARect.top() + 1, 3, ARect.height() - 2);
        FillSolidRect(ACanvas, join, QColor::fromRgba(fill));
    }
    // The label, turned a quarter for tabs whose labels read along the strip.
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(ASelected ? FSelectedTextColor : TextColor()));
    QRectF label = ARect;
    if (FTabDirection == FromEnd) {
        // Width and height are swapped for the turned label: a tab 25 wide and 60 high gives a
        // text box 60 by 25. On the left the origin moves to the bottom left corner and the text
        // reads upwards; on the right it moves to the top right corner and the text reads
        // downwards.
        label = QRectF(0, 0, ARect.height(), ARect.width());
        if (left) {
            ACanvas.translate(ARect.left(), ARect.bottom());
            ACanvas.rotate(-90);
        } else {
            ACanvas.translate(ARect.right(), ARect.top());
            ACanvas.rotate(90);
        }
    }
    DrawTabLabel(ACanvas, label, FTabLabels.value(AIndex));
    // The turn has to be undone here, as the outline below uses the component's own coordinates.
    ACanvas.restore();
    // The outline on every side but the one toward the body.
    const QRectF edge = ARect.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    // x0 is the side toward the body and x1 the outer side; dir points from the outer side
    // inwards, so one path serves both directions. For a left tab from 0 to 58 they are 57.5, 0.5
    // and 1. The path starts and ends at x0 and is not closed.
    const double x0 = left ? edge.right() : edge.left();
    const double x1 = left ? edge.left() : edge.right();
    const double dir = left ? 1 : -1;
    outline.moveTo(x0, edge.top());
    outline.lineTo(x1 + dir * r, edge.top());
    outline.quadTo(x1, edge.top(), x1, edge.top() + r);
    outline.lineTo(x1, edge.bottom() - r);
    outline.quadTo(x1, edge.bottom(), x1 + dir * r, edge.bottom());
    outline.lineTo(x0, edge.bottom());
    ACanvas.strokePath(outline, QPen(QColor::fromRgba(BorderColor()), 1));
    ACanvas.restore();
}

void TWireVerticalTabBar::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    const QFont font = ACanvas.font();
    const bool left = FVTabDirection == THoriDirection::HdLeft;
    const QRectF local = LocalRect();
    const float strip = StripWidth(font);
    // Stored for GetContentRect, which has no painter font to measure the labels with.
    FItemWidth = strip;

    QRectF body = left ? QRectF(strip, 0, local.width() - strip, local.height())
                       : QRectF(0, 0, local.width() - strip, local.height());
    if (body.width() > 0) {
        if (ShowVerticalScrollBar()) {
            const float bar = GetScrollBarSize() + 1;
            SetNewVerticalRectF(QRectF(body.right() - bar, body.top(), bar, body.height()));
        }
        body.adjust(0.5, 0.5, -0.5, -0.5);
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        ACanvas.setBrush(Qt::NoBrush);
        if (BorderVisible()) {
            ACanvas.drawRect(body);
            // The fill comes after the line here, so it is drawn in by another half unit and
            // leaves the border visible.
            body.adjust(0.5, 0.5, -0.5, -0.5);
        } else {
            const double x = left ? body.left() : body.right();
            ACanvas.drawLine(QPointF(x, body.top()), QPointF(x, body.bottom()));
            // Shifts the fill half a unit away from the tabs, past the separating line, and the
            // next step gives back the height lost above. For tabs on the left the fill runs from
            // strip + 1 to the right edge, over the full height.
            body.translate(left ? 0.5 : -0.5, 0);
            body.adjust(0, -0.5, 0, 0.5);
        }
        ACanvas.restore();
        FillSolidRect(ACanvas, body, QColor::fromRgba(GetColor()));
    }

    const QStringList items = Items();
    const int n = int(items.size());
    FTabRects = QList<QRectF>(n);
    // The loop reads FTabLabels by item index, so the counts must agree. If they differ, no tab is
    // drawn and the rectangles stay empty.
    if (FTabLabels.size() != n)
        return;
    float y = FTabEdge->Value();
    const float x = left ? 0 : float(local.width() - strip);
    for (int i = 0; i < n; ++i) {
        float h = FTabHeight->Value();
        // With labels along the strip the tab's length comes from the fixed tab width or from the
        // label's own width plus 16, so tabs may differ in length.
        if (FTabDirection == FromEnd)
            h = FTabWidth->Value() != 0 ? FTabWidth->Value()
                                        : float(std::nearbyint(WireTextWidth(font, FTabLabels[i]))) + 16;
        const QRectF tab(x, y, strip, h);
        // The loop goes on after a tab that does not fit, so that the hot areas of the tabs after
        // it are updated as well.
        if (TabFits(local, tab)) {
            DrawTab(ACanvas, i, tab, i == SelectedIndex());
            PlaceTab(ACanvas, i, tab);
        } else {
            PlaceTab(ACanvas, i, QRectF());
        }
        // Neighbours share one unit, so that their outlines fall on the same line: with an edge of
        // 4 and a height of 25 the tabs start at 4, 28 and 52.
        y = float(tab.bottom()) - 1;
    }
}

void TWireVerticalTabBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTabStrip::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlString(QStringLiteral("direction"), WireEnumName(FVTabDirection));
    // Labels across the strip are what a missing or unknown name reads as: left out.
    if (FTabDirection != FromBeginning)
        r.WriteXmlString(QStringLiteral("tabDirection"), WireEnumName(FTabDirection));
    WriteTabStripKeys(r);
}

void TWireVerticalTabBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTabStrip::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetVTabDirection(r.ReadXmlEnum<THoriDirection>(QStringLiteral("direction")));
    SetTabDirection(r.ReadXmlEnum<TTabDirection>(QStringLiteral("tabDirection")));
    // The shared keys come last, and their reading ends by limiting the radius to the height that
    // was loaded.
    ReadTabStripKeys(r);
}

#include "moc_UWireTabBars.cpp"
