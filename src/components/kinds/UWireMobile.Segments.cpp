// The segmented mobile bars: scope bar, Android tabs and the edit-menu pop-over.
#include "components/kinds/UWireMobile.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
// Draws three horizontal bars whose items come from a comma-separated text: equal segments with a
// rounded outline, tabs with an indicator and dividers, and a pop-over assembled from pictures.
// Text setters pass through SetWireCommaItems, and DrawComponent then walks the items from left to
// right, painting each one and registering its hot area for links. The first two bars divide their
// width equally, while the pop-over shares it by character count and so depends on DoMeasureText
// having run before it paints. Range setters copy values into objects that the bar owns, and the
// XML methods store the same settings.
float SegmentBarWidth(const TWireComponent* ACom, TWireGroup* AParent)
{
    return ACom->IsMobileDocument() && AParent ? float(WirePageRootSize(AParent).width()) : 340.f;
}

// A rectangle with only the chosen corners rounded.
QPainterPath PartlyRoundedRect(const QRectF& R, double ARadius, bool ALeft, bool ARight)
{
    QPainterPath p;
    // The radius is limited to half of the shorter side, so opposite arcs cannot overlap: a 100 by
    // 40 box with a radius of 100 uses 20. A side that is not chosen gets 0, which skips its arcs
    // and leaves square corners.
    const double r = std::min({ARadius, R.width() / 2, R.height() / 2});
    const double rl = ALeft ? r : 0, rr = ARight ? r : 0;
    p.moveTo(R.left() + rl, R.top());
    p.lineTo(R.right() - rr, R.top());
    // The outline runs clockwise from the top left. Qt counts arc angles anticlockwise from three
    // o'clock, so this corner starts at 90 and sweeps by -90; the other corners follow the same
    // pattern.
    if (rr > 0)
        p.arcTo(QRectF(R.right() - 2 * rr, R.top(), 2 * rr, 2 * rr), 90, -90);
    p.lineTo(R.right(), R.bottom() - rr);
    if (rr > 0)
        p.arcTo(QRectF(R.right() - 2 * rr, R.bottom() - 2 * rr, 2 * rr, 2 * rr), 0, -90);
    p.lineTo(R.left() + rl, R.bottom());
    if (rl > 0)
        p.arcTo(QRectF(R.left(), R.bottom() - 2 * rl, 2 * rl, 2 * rl), 270, -90);
    p.lineTo(R.left(), R.top() + rl);
    if (rl > 0)
        p.arcTo(QRectF(R.left(), R.top(), 2 * rl, 2 * rl), 180, -90);
    p.closeSubpath();
    return p;
}

// Copies into the existing object, so pointers to the target stay valid; a null argument leaves
// the target as it was.
void CopyRange(TRange& ATarget, const TRange* AValue)
{
    if (AValue)
        ATarget.CopyFrom(AValue);
}
} // namespace

// ---- scope bar ----

TWireScopeBar::TWireScopeBar()
    : FThickness(std::make_unique<TRange>(1.f, 1.f, 16.f, 1.f)), FRadiusObject(std::make_unique<TRadiusObject>(this))
{
    // Starts with a radius of 100 in percent mode, not 100 pixels. XMLToProperty uses the same
    // call to set number and mode together.
    FRadiusObject->InitValue(100, true);
}

TWireScopeBar::~TWireScopeBar() = default;

void TWireScopeBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The qualified calls run the TWireComponent setters themselves and bypass any override
    // further down the hierarchy. The fill colour has an alpha of 0, so the bar starts out
    // transparent.
    TWireComponent::SetBorderColor(0xFF666666);
    TWireComponent::SetColor(0x00FFFFFF);
    FIsAutoDrawlSkin = false;
    SetSizeModes(TDirection::SmHori | TDirection::SmVert);
    SetSize(QSizeF(SegmentBarWidth(this, AParentGroup), GetDefaultBarHeight()));
    SetMinSize(QSizeF(50, 24));
    SetIsForceHitTestInPreview(true);
}

void TWireScopeBar::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireScopeBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextScopeBar];
}

void TWireScopeBar::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    Repaint();
}

// A radius that suited the old size may not suit the new one, so it is verified after the base
// class has dealt with the change.
void TWireScopeBar::DoSizeChanged()
{
    TWireMultiLinksTextComponent::DoSizeChanged();
    FRadiusObject->VerifyRadius();
}

void TWireScopeBar::SetThickness(TRange* AValue)
{
    CopyRange(*FThickness, AValue);
    Repaint();
}

void TWireScopeBar::SetRadius(TRange* AValue)
{
    FRadiusObject->SetRadius(AValue);
    Repaint();
}

void TWireScopeBar::SetRadiusIsPercent(bool AValue)
{
    FRadiusObject->SetIsPercent(AValue);
    Repaint();
}

void TWireScopeBar::SetSelectedTextColor(TAlphaColor AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

void TWireScopeBar::DrawComponent(QPainter& ACanvas)
{
    const QStringList items = Items();
    const int n = int(items.size());
    // Besides having nothing to paint, an empty list would make the segment width below a division
    // by zero. Background and border are left out as well.
    if (n == 0)
        return;
    const QRectF l = LocalRect();
    const double t = FThickness->Value(), r = FRadiusObject->UsedRadiusValue();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillPath(PartlyRoundedRect(l, r, true, true), QColor::fromRgba(GetColor()));
    // Whole-pixel segments keep the edges sharp, and the remainder stays free at the right: 340
    // divided by 3 gives 113 each, which covers 339.
    const double w = std::trunc(Width() / n);
    for (int i = 0; i < n; ++i) {
        const QRectF box(i * w, 0, w, Height());
        // Only the outer ends of the bar are rounded. A single item is both first and last, so it
        // gets all four round corners.
        const bool left = i == 0, right = i == n - 1;
        // Selection is tested first, so a selected segment under the pointer keeps its selected
        // colour.
        if (i == SelectedIndex())
            ACanvas.fillPath(PartlyRoundedRect(box.toRect(), r, left, right), QColor::fromRgba(SelectedColor()));
        // The pointer's place comes from the canvas's moves (never on a worker: no hover there).
        else if (FShowHover && IsHovered() && box.contains(MousePos()))
            ACanvas.fillPath(PartlyRoundedRect(box.toRect(), r, left, right), QColor::fromRgba(FHoveredColor));
        ACanvas.save();
        ApplyCanvasFont(ACanvas);
        // Set after ApplyCanvasFont so that the selected text colour wins; the restore below stops
        // it from reaching the next item.
        if (i == SelectedIndex())
            ACanvas.setPen(QColor::fromRgba(FSelectedTextColor));
        DrawWireItemLine(ACanvas, this, box, THoriAlign::HaCenter, TVertAlign::VaMiddle, items.at(i));
        ACanvas.restore();
        if (SetWireItemHotArea(this, i, box))
            DrawLinkFlag(ACanvas, i);
    }
    // The border comes last and so covers the edges of the segment fills. The rectangle moves in
    // by half the thickness to keep the stroke inside the bar, and the radius shrinks to match: a
    // radius of 20 with a thickness of 4 draws at 18.
    if (BorderVisible()) {
        const double radius = r > t ? r - t / 2 : r;
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), t));
        ACanvas.setBrush(Qt::NoBrush);
        const QRectF b = l.adjusted(t / 2, t / 2, -t / 2, -t / 2);
        ACanvas.drawRoundedRect(b, radius, radius);
    }
    ACanvas.restore();
}

void TWireScopeBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    // Saves the number as it was set, together with the percent flag, and not the radius in use. A
    // percentage therefore stays a percentage and can adapt to another size after loading.
    r.WriteXmlFloat(QStringLiteral("radius"), FRadiusObject->Radius()->Value());
    r.WriteXmlBoolean(QStringLiteral("radiusIsPercent"), FRadiusObject->IsPercent());
    r.WriteXmlBoolean(QStringLiteral("showHover"), FShowHover);
    r.WriteXmlColor(QStringLiteral("hoveredColor"), FHoveredColor);
    r.WriteXmlColor(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

void TWireScopeBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FThickness, [this](TRange* v) { SetThickness(v); });
    const float radius = r.ReadXmlFloat(QStringLiteral("radius"));
    const bool percent = r.ReadXmlBoolean(QStringLiteral("radiusIsPercent"));
    // A negative or non-finite radius from the node is dropped and the present value kept. The
    // percent flag is applied either way, in the same call, so the number is not read under the
    // old mode.
    FRadiusObject->InitValue(std::isfinite(radius) && radius >= 0 ? radius : FRadiusObject->Radius()->Value(),
                             percent);
    SetShowHover(r.ReadXmlBoolean(QStringLiteral("showHover")));
    SetHoveredColor(r.ReadXmlColor(QStringLiteral("hoveredColor")));
    FSelectedTextColor = r.ReadXmlColor(QStringLiteral("selectedTextColor"));
}

// ---- Android tabs ----

TWireAndroidTabs::TWireAndroidTabs()
    : FThickness(std::make_unique<TRange>(1.f, 1.f, 16.f, 1.f)),
      FDividerPercentHeight(std::make_unique<TRange>(50.f, 0.f, 100.f, 10.f)),
      FIndicatorPercentWidth(std::make_unique<TRange>(100.f, 0.f, 100.f, 1.f)),
      FIndicatorHeight(std::make_unique<TRange>(3.f, 0.f, 10000.f, 1.f))
{
}

TWireAndroidTabs::~TWireAndroidTabs() = default;

void TWireAndroidTabs::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                  int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The selected colour is taken from the model manager when the tabs are created, so it is a
    // starting value that can be changed for each component.
    SetSelectedColor(TWireComModelManager::Instance().DefaultSelectedColor());
    TWireComponent::SetBorderColor(0xFF666666);
    TWireComponent::SetColor(0x00FFFFFF);
    FIsAutoDrawlSkin = false;
    SetSize(QSizeF(SegmentBarWidth(this, AParentGroup), GetDefaultBarHeight()));
    SetMinSize(QSizeF(50, 24));
    SetIsForceHitTestInPreview(true);
}

void TWireAndroidTabs::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
    // The size at this moment is remembered as the minimum for automatic sizing, so short texts do
    // not shrink the bar.
    FDefaultWidth = Width();
    FDefaultHeight = Height();
}

void TWireAndroidTabs::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextAndroidTabs];
}

void TWireAndroidTabs::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    Repaint();
}

void TWireAndroidTabs::SetThickness(TRange* AValue)
{
    CopyRange(*FThickness, AValue);
    Repaint();
}

void TWireAndroidTabs::SetIndicatorPercentWidth(TRange* AValue)
{
    CopyRange(*FIndicatorPercentWidth, AValue);
    Repaint();
}

void TWireAndroidTabs::SetIndicatorHeight(TRange* AValue)
{
    CopyRange(*FIndicatorHeight, AValue);
    Repaint();
}

void TWireAndroidTabs::SetDividerPercentHeight(TRange* AValue)
{
    CopyRange(*FDividerPercentHeight, AValue);
    Repaint();
}

void TWireAndroidTabs::SetDividerColor(TAlphaColor AValue)
{
    if (FDividerColor == AValue)
        return;
    FDividerColor = AValue;
    Repaint();
}

void TWireAndroidTabs::SetSelectedTextColor(TAlphaColor AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

// Grows the bar with its text when automatic sizing is on, adding 12 pixels per item. Three items
// with a text width of 150.4 need 151 + 36 = 187, so a default width of 340 still wins. An empty
// list counts as one item.
void TWireAndroidTabs::DoMeasureText()
{
    TWireMultiLinksTextComponent::DoMeasureText();
    if (!IsAutoSize())
        return;
    const QFont font = CanvasFont();
    const int n = std::max(1, int(Items().size()));
    const double w = std::max<double>(FDefaultWidth, std::ceil(TextWidthWithPadding(font, Text())) + 12.0 * n);
    const double h = std::max<double>(FDefaultHeight, std::ceil(WireTextHeight(font, Text())));
    SetSize(QSizeF(w, h));
}

void TWireAndroidTabs::DrawComponent(QPainter& ACanvas)
{
    const QStringList items = Items();
    const int n = int(items.size());
    const QRectF c = GetContentRect();
    // ch is the height above the bottom line: a content height of 48 and a thickness of 2 leave
    // 46. Labels and divider lengths use it, whether or not the line is visible.
    const double t = FThickness->Value(), ch = c.height() - t;
    FillSolidRect(ACanvas, c, QColor::fromRgba(GetColor()));
    if (BorderVisible()) {
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), t, Qt::SolidLine, Qt::FlatCap));
        ACanvas.drawLine(QPointF(t / 2, c.bottom() - t / 2), QPointF(c.width() - t / 2, c.bottom() - t / 2));
        ACanvas.restore();
    }
    // The background and bottom line are already painted, so tabs without items still show an
    // empty bar. The return also prevents a division by zero below.
    if (n == 0)
        return;
    const double w = c.width() / n;
    double x = c.left();
    for (int i = 0; i < n; ++i) {
        // The cell gives up the divider's width, so neither the label nor the hot area reaches
        // under the divider.
        const QRectF cell(x, c.top(), w - FDividerWidth, c.height());
        if (i == SelectedIndex()) {
            // The indicator is a percentage of the full tab width and is centred in it: a tab of
            // 100 at 60 percent gives a bar 60 wide, starting 20 in. Its height is limited to the
            // content height, since the range itself allows up to 10000.
            const double iw = std::nearbyint(w * FIndicatorPercentWidth->Value() / 100);
            const double ih = std::min<double>(FIndicatorHeight->Value(), c.height());
            FillSolidRect(ACanvas, QRectF(std::nearbyint((w - iw) / 2 + x), c.bottom() - ih, iw, ih),
                          QColor::fromRgba(SelectedColor()));
        }
        // Moved on before the divider is drawn, so x now marks the boundary with the next tab. The
        // label and hot area below use cell, which still describes the current tab.
        x += w;
        // Dividers stand only between tabs, so the last one has none, and a height of 0 percent
        // turns them off. At 50 percent of a usable height of 40, the divider is 20 long.
        if (FDividerPercentHeight->Value() > 0 && i < n - 1) {
            const double dh = FDividerPercentHeight->Value() * ch / 100, th = FDividerWidth;
            // The pen is centred on its line, so going back half its width makes the stroke end
            // exactly on the rounded tab boundary.
            const double dx = std::nearbyint(x) - th / 2;
            ACanvas.save();
            ACanvas.setPen(QPen(QColor::fromRgba(FDividerColor), th, Qt::SolidLine, Qt::FlatCap));
            ACanvas.drawLine(QPointF(dx, std::nearbyint(ch / 2 - dh / 2) + th / 2),
                             QPointF(dx, std::nearbyint(ch / 2 + dh / 2) - th / 2));
            ACanvas.restore();
        }
        ACanvas.save();
        ApplyCanvasFont(ACanvas);
        if (i == SelectedIndex())
            ACanvas.setPen(QColor::fromRgba(FSelectedTextColor));
        DrawWireItemLine(ACanvas, this, QRectF(cell.left(), cell.top(), cell.width(), ch), THoriAlign::HaCenter,
                         TVertAlign::VaMiddle, items.at(i));
        ACanvas.restore();
        if (SetWireItemHotArea(this, i, cell))
            DrawLinkFlag(ACanvas, i);
    }
}

void TWireAndroidTabs::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    r.WriteXmlFloat(QStringLiteral("indicatorPercentWidth"), FIndicatorPercentWidth->Value());
    r.WriteXmlFloat(QStringLiteral("indicatorHeight"), FIndicatorHeight->Value());
    r.WriteXmlFloat(QStringLiteral("dividerPercentHeight"), FDividerPercentHeight->Value());
    r.WriteXmlColor(QStringLiteral("dividerColor"), FDividerColor);
    r.WriteXmlColor(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

void TWireAndroidTabs::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FThickness, [this](TRange* v) { SetThickness(v); });
    ReadWireRangeKeeping(r, QStringLiteral("indicatorPercentWidth"), *FIndicatorPercentWidth,
                         [this](TRange* v) { SetIndicatorPercentWidth(v); });
    ReadWireRangeKeeping(r, QStringLiteral("indicatorHeight"), *FIndicatorHeight,
                         [this](TRange* v) { SetIndicatorHeight(v); });
    ReadWireRangeKeeping(r, QStringLiteral("dividerPercentHeight"), *FDividerPercentHeight,
                         [this](TRange* v) { SetDividerPercentHeight(v); });
    SetDividerColor(r.ReadXmlColor(QStringLiteral("dividerColor")));
    FSelectedTextColor = r.ReadXmlColor(QStringLiteral("selectedTextColor"));
}

// ---- control pop-over ----

void TWireControlPopOver::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                     int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    if (const TWireComModel* model = Model()) {
        const auto& assets = model->ImageAssetData();
        // Pictures are fetched by position, and a missing one becomes a null image instead of an
        // access past the end. The order is fixed: pointer, left part, middle part, right part,
        // separator.
        auto at = [&](size_t i) { return i < assets.size() ? assets[i]->GetResourceBitmap() : QImage(); };
        FSelectedThumb = at(0);
        FSelectedLeft = at(1);
        FSelectedCenter = at(2);
        FSelectedRight = at(3);
        const QImage line = at(4);
        if (!line.isNull())
            FSepartorBmp = WireRecolouredPicture(line, 0xFFFFFFFF);
        FLeftBox = assets.size() > 1 ? assets[1]->Scale9() : QRectF();
    }
    // An empty rectangle has a right side of 0, so this covers both a missing second picture and
    // one without a usable box.
    if (FLeftBox.right() <= 0)
        FLeftBox = QRectF(QPointF(7, 7), QPointF(110, 31));
    FIsAutoDrawlSkin = false;
    SetSizeModes(TDirection::SmHori);
    SetSize(QSizeF(SegmentBarWidth(this, AParentGroup), 48));
    SetIsForceHitTestInPreview(true);
}

void TWireControlPopOver::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireControlPopOver::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextControlPopOver];
}

void TWireControlPopOver::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    // The character count depends on the items, and DrawComponent shares out the width by it, so a
    // new text needs a new measurement.
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireControlPopOver::PrepareDraw(QPainter& ACanvas)
{
    TWireMultiLinksTextComponent::PrepareDraw(ACanvas);
    // A count of 0 means that nothing has been measured yet. Without this step DrawComponent would
    // return at once and leave the pop-over blank.
    if (FCharacterCount == 0)
        DoMeasureText();
}

// Counts the characters of all items and, with automatic sizing, sets the size. The count is taken
// before the size check because DrawComponent needs it for fixed sizes too. "Cut", "Copy" and
// "Paste" give 3 + 4 + 5 = 12.
void TWireControlPopOver::DoMeasureText()
{
    TWireMultiLinksTextComponent::DoMeasureText();
    const QFont font = CanvasFont();
    FCharacterCount = 0;
    double total = 0;
    for (const QString& item : Items()) {
        // An empty item is treated as one letter wide, so it still gets a visible box.
        // DrawComponent applies the same minimum of 1 to its length; if the two differed, the
        // boxes would no longer fill the width.
        if (item.isEmpty()) {
            total += std::ceil(WireTextWidth(font, QStringLiteral("a"))) + 20;
            FCharacterCount += 1;
        } else {
            total += std::ceil(TextWidthWithPadding(font, item)) + 20;
            FCharacterCount += int(item.size());
        }
    }
    // The 40 added here is the same 40 that DrawComponent sets aside for the right end piece.
    if (IsAutoSize())
        SetSize(QSizeF(total + 40, std::nearbyint(WireTextHeight(font, QStringLiteral("a"))) + 26));
}

void TWireControlPopOver::DrawComponent(QPainter& ACanvas)
{
    if (FCharacterCount <= 0)
        return;
    const QStringList items = Items();
    const int n = int(items.size());
    const QRectF c = GetContentRect();
    // u is the width for one character after padding, end piece and separators are taken off. With
    // a width of 340, three items, separators of 1 and 12 characters it is (340 - 103) / 12 =
    // 19.75. It turns negative when the pop-over is too narrow.
    const double u = (c.width() - (20.0 * n + 40 + n * FSepatorWidth)) / FCharacterCount;
    double x = c.left();
    // The save and restore are there to read the component's font without leaving its settings on
    // the canvas. The font is then set again for each item.
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    const QFont font = ACanvas.font();
    ACanvas.restore();
    for (int i = 0; i < n; ++i) {
        const int len = std::max(1, int(items.at(i).size()));
        // The box is 22 wider than its characters need, but x later steps back by 2, so neighbours
        // overlap slightly and each item uses the 20 allowed for in u. A "Cut" at 19.75 per
        // character is 81.25 wide. The bottom 8 pixels are left for the pointer.
        const QRectF box(x, c.top(), len * u + 22, c.height() - 8);
        // A pop-over too narrow for its items leaves the boxes out rather than mirror them.
        if (box.width() > 0) {
            // The pointer is drawn before the box, so the box covers the one row of pixels where
            // they meet: the picture is 9 high in a strip of 8. It is centred under the selected
            // item, or starts at the left edge if the box is narrower than the picture.
            if (i == SelectedIndex() && !FSelectedThumb.isNull()) {
                const double tw = FSelectedThumb.width();
                const double tx = box.width() <= tw ? box.left() : box.left() + (box.width() - tw) / 2;
                ACanvas.drawImage(QRectF(tx, c.height() - 9, tw, 9), FSelectedThumb);
            }
            if (i == 0)
                DrawBitmapInRect(ACanvas, FSelectedLeft, FLeftBox, box, BpAllSides, true, false, false, false, true);
            else if (!FSelectedCenter.isNull())
                ACanvas.drawImage(box, FSelectedCenter);
            // The padding also shapes the hot area, which is this inner rectangle and not the
            // whole box.
            const QRectF text = box.adjusted(10, 6, -10, -6);
            ACanvas.save();
            ACanvas.setFont(font);
            ACanvas.setPen(QColor::fromRgba(TextColor()));
            DrawWireItemLine(ACanvas, this, text, THoriAlign::HaCenter, TVertAlign::VaMiddle, items.at(i));
            ACanvas.restore();
            if (SetWireItemHotArea(this, i, text))
                DrawLinkFlag(ACanvas, i);
        } else {
            // The item is still reported, with an empty rectangle, so an area from an earlier and
            // wider layout does not remain clickable.
            SetWireItemHotArea(this, i, QRectF());
        }
        x = x + box.width() - 2;
        const QRectF sep(x, c.top(), FSepatorWidth, box.height());
        if (sep.height() > 0) {
            // The black strip lies under the separator picture, so a separator is visible even
            // when that picture is missing.
            FillSolidRect(ACanvas, sep, Qt::black);
            if (!FSepartorBmp.isNull())
                ACanvas.drawImage(sep, FSepartorBmp,
                                  QRectF(QPointF(0.5, 1.5), QPointF(FSepartorBmp.width(), FSepartorBmp.height())));
        }
        x += FSepatorWidth;
    }
    // The end piece takes whatever width the items left over, which makes up for fractions in u.
    // It is omitted if nothing remains.
    const QRectF cap(x, c.top(), Width() - x, c.height() - 8);
    if (cap.width() > 0 && cap.height() > 0 && !FSelectedRight.isNull())
        ACanvas.drawImage(cap, FSelectedRight);
}
