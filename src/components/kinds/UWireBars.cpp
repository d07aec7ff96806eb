/*
 * Draws four kinds of horizontal item strips from comma-separated text: a menu bar, a link bar, a
 * button bar and bread crumbs. Each one walks its items from left to right, draws an item and
 * registers its rectangle as the hot area, adding a link flag when that call answers true. Except
 * for the button bar, which divides a given width, each kind also measures its own size from the
 * items. Measuring and drawing must round text widths and add gaps alike, or the last item no
 * longer ends at the edge.
 */
#include "components/kinds/UWireBars.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "Libs/KvLib/UKvGraphics.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/USysUtils.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
// A gap range read from a file: step 4, 12 .. 40.
void ReadGapRange(TWireComXmlReader& AReader, TRange& AGap, const std::function<void(TRange*)>& ASetter)
{
    // Sets the limits before the file is read and keeps the present value.
    AGap.CopyFromNewDatas(AGap.Value(), 12, 40, 4);
    // A link bar's range is built with a minimum of 10, so its value may lie below the 12 required
    // here.
    if (AGap.Value() < 12)
        AGap.SetValue(12);
    ReadWireRangeKeeping(AReader, QStringLiteral("gap"), AGap, ASetter);
}
} // namespace

// ---- menu bar ----

void TWireMenuBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(255, GetDefaultBarHeight()));
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireMenuBar::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireMenuBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextMenuBar];
}

void TWireMenuBar::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    // The items decide the width, so new text calls for a new measurement.
    SetIsNeedMeasureSize(true);
}

// An auto-sized bar gets an empty set of size modes, since its size follows the text. Turning this
// off allows both directions again, except that a locked bar keeps the modes it has.
void TWireMenuBar::DoSetIsAutoSize(bool AValue)
{
    TWireMultiLinksTextComponent::DoSetIsAutoSize(AValue);
    if (AValue)
        SetSizeModes(TComSizeModes());
    else if (!SizeLocked())
        SetSizeModes(TDirection::SmHori | TDirection::SmVert);
}

void TWireMenuBar::DoMeasureText()
{
    // With auto size off, the size the user gave the bar is left alone.
    if (!IsAutoSize())
        return;
    const QFont font = CanvasFont();
    float w = 0;
    // The 30 is the 15 of space on each side of the text that DrawComponent leaves: a measured
    // 40.2 rounds up to 41 and adds 71 to the bar.
    for (const QString& item : Items())
        w += float(std::ceil(TextWidthWithPadding(font, item))) + 30;
    SetSize(QSizeF(w, std::nearbyint(WireTextHeight(font, QStringLiteral("^p"))) + 15));
}

void TWireMenuBar::DrawComponent(QPainter& ACanvas)
{
    const QRectF c = GetContentRect();
    FillSolidRect(ACanvas, c, QColor::fromRgba(GetColor()));
    double x = c.left();
    ApplyCanvasFont(ACanvas);
    const QStringList items = Items();
    for (int i = 0; i < items.size(); ++i) {
        const double w = std::ceil(WireTextWidth(ACanvas.font(), items.at(i))) + 30;
        // An item with no room beyond its left margin gets an empty hot area, so a place from an
        // earlier, wider layout cannot still be hit. At width 255 an item starting at 245 is
        // dropped, as 245 + 15 is past the end; x keeps growing, so the later ones are dropped
        // too.
        if (Width() <= x + 15) {
            SetWireItemHotArea(this, i, QRectF());
        } else {
            // The right edge is cut at the bar's width, so the last item that fits in part is not
            // clickable beyond the bar.
            const QRectF item(QPointF(x, c.top()), QPointF(std::min(double(Width()), x + w), c.height()));
            if (i == SelectedIndex())
                FillSolidRect(ACanvas, item, QColor::fromRgba(SelectedColor()));
            ApplyCanvasFont(ACanvas);
            const QRectF text = item.adjusted(15, 0, -15, 0);
            if (text.width() > 0)
                DrawWireItemLine(ACanvas, this, text, THoriAlign::HaLeft, TVertAlign::VaMiddle, items.at(i));
            if (SetWireItemHotArea(this, i, item))
                DrawLinkFlag(ACanvas, i);
        }
        x += w;
    }
    if (BorderVisible()) {
        ACanvas.save();
        ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), 1));
        ACanvas.setBrush(Qt::NoBrush);
        // The half-unit inset keeps the one-wide line within the bounds, as a pen is centred on
        // the rectangle it draws.
        ACanvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
        ACanvas.restore();
    }
}

// ---- link bar ----

TWireLinkBar::TWireLinkBar() : FGap(std::make_unique<TRange>(12.f, 10.f, 40.f, 4.f)) {}

TWireLinkBar::~TWireLinkBar() = default;

void TWireLinkBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // For this kind the colour is no background: DrawComponent uses it for the separators and for
    // the selected item's text.
    SetColor(0xFF666666);
    // No size modes, because DoMeasureText derives both width and height from the text.
    SetSizeModes(TComSizeModes());
    SetIsForceHitTestInPreview(true);
}

void TWireLinkBar::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireLinkBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextLinkBar];
}

void TWireLinkBar::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireLinkBar::SetGAP(TRange* AValue)
{
    if (!AValue)
        return;
    // The values are copied into the bar's own range, so the caller keeps its object.
    FGap->CopyFrom(AValue);
    // The gap is part of the total width, so the bar has to be measured again.
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireLinkBar::DoMeasureText()
{
    const QFont font = CanvasFont();
    const QStringList items = Items();
    float w = 0;
    for (const QString& item : items)
        w += float(std::nearbyint(WireTextWidth(font, item)));
    // Gaps lie only between items: three items of 30 with a gap of 12 give 90 + 24 = 114. The
    // lower limit of 0 keeps an empty list from subtracting a gap.
    w += float(std::max<qsizetype>(0, items.size() - 1)) * FGap->Value();
    SetSize(QSizeF(w, std::ceil(WireTextHeight(font, QString()))));
}

void TWireLinkBar::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    const QStringList items = Items();
    const QRectF local = LocalRect();
    const float gap = FGap->Value();
    double x = 0;
    for (int i = 0; i < items.size(); ++i) {
        // Rounded to the nearest whole number just as in DoMeasureText, so the items fill the
        // measured width exactly.
        const double w = std::nearbyint(WireTextWidth(ACanvas.font(), items.at(i)));
        ACanvas.setPen(QColor::fromRgba(i == SelectedIndex() ? GetColor() : TextColor()));
        const QRectF item(QPointF(x, local.top()), QPointF(x + w, local.bottom()));
        DrawWireItemLine(ACanvas, this, item, THoriAlign::HaCenter, TVertAlign::VaMiddle, items.at(i));
        if (SetWireItemHotArea(this, i, item))
            DrawLinkFlag(ACanvas, i);
        if (i + 1 < items.size()) {
            const double bx = x + w - 1 + gap / 2;
            FillSolidRect(ACanvas, QRectF(QPointF(bx - 1, local.top() + 1), QPointF(bx + 1, local.bottom() - 1)),
                          QColor::fromRgba(GetColor()));
        }
        x += w + gap;
    }
}

void TWireLinkBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("gap"), FGap->Value());
}

void TWireLinkBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Runs after the base class has loaded its part; the range goes through SetGAP, which asks for
    // the new measurement.
    ReadGapRange(r, *FGap, [this](TRange* v) { SetGAP(v); });
}

// ---- button bar ----

TWireButtonBar::TWireButtonBar() : FThickness(std::make_unique<TRange>(1.f, 1.f, 16.f, 1.f)) {}

TWireButtonBar::~TWireButtonBar() = default;

void TWireButtonBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireMultiLinksTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    float w = 340;
    // In a mobile document the bar starts as wide as the page root; without a parent group to find
    // that root, it keeps 340.
    if (IsMobileDocument() && AParentGroup)
        w = float(WirePageRootSize(AParentGroup).width());
    SetSize(QSizeF(w, GetDefaultButtonHeight()));
    // The alpha is 0, so the bar has no visible fill until a colour is chosen.
    SetColor(0x00FFFFFF);
    SetBorderColor(0xFF666666);
    // Starts equal to the text colour, so a selected button's text looks like the others until
    // SetSelectedTextColor changes it.
    FSelectedTextColor = TextColor();
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
    SetIsForceHitTestInPreview(true);
}

void TWireButtonBar::InitModelProperties()
{
    TWireMultiLinksTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireButtonBar::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextButtonBar];
}

void TWireButtonBar::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    Repaint();
}

void TWireButtonBar::SetThickness(TRange* AValue)
{
    if (!AValue)
        return;
    FThickness->CopyFrom(AValue);
    Repaint();
}

void TWireButtonBar::SetSelectedTextColor(TAlphaColor AValue)
{
    FSelectedTextColor = AValue;
    Repaint();
}

void TWireButtonBar::DrawComponent(QPainter& ACanvas)
{
    const QRectF l = LocalRect();
    const QStringList items = Items();
    // At least 1, so an empty list does not divide by zero.
    const int n = std::max<int>(1, int(items.size()));
    const double w = std::nearbyint(l.width() / n);
    FillSolidRect(ACanvas, l, QColor::fromRgba(GetColor()));
    // A hidden border counts as 0, which lets the buttons use the full height.
    const double t = BorderVisible() ? FThickness->Value() : 0;
    double x = t / 2;
    for (int i = 0; i < items.size(); ++i) {
        // The inset of half the thickness keeps the outer half of the stroke inside the bar.
        QRectF button(x, l.top() + t / 2, w, l.height() - t);
        // The last button absorbs what rounding the width left over: 340 across 6 items gives 57
        // each, and with a border of 1 the last one runs from 285.5 to 339.5, only 54 wide.
        if (i == items.size() - 1)
            button.setRight(l.right() - t / 2);
        // This equals the right edge of the button just placed, so neighbours share an edge and
        // their borders overlap into a single line.
        x = (i + 1) * w + t / 2;
        if (i == SelectedIndex())
            FillSolidRect(ACanvas, button, QColor::fromRgba(SelectedColor()));
        if (BorderVisible()) {
            ACanvas.save();
            ACanvas.setPen(QPen(QColor::fromRgba(BorderColor()), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            ACanvas.setBrush(Qt::NoBrush);
            ACanvas.drawRect(button);
            ACanvas.restore();
        }
        ApplyCanvasFont(ACanvas);
        if (i == SelectedIndex())
            ACanvas.setPen(QColor::fromRgba(FSelectedTextColor));
        DrawWireItemLine(ACanvas, this, button, THoriAlign::HaCenter, TVertAlign::VaMiddle, items.at(i));
        if (SetWireItemHotArea(this, i, button))
            DrawLinkFlag(ACanvas, i);
    }
}

void TWireButtonBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireMultiLinksTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    r.WriteXmlColor(QStringLiteral("selectedTextColor"), FSelectedTextColor);
}

void TWireButtonBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireMultiLinksTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FThickness, [this](TRange* v) { SetThickness(v); });
    SetSelectedTextColor(r.ReadXmlColor(QStringLiteral("selectedTextColor")));
}

// ---- bread crumbs ----

TWireBreadCrumbs::TWireBreadCrumbs() : FGap(std::make_unique<TRange>(12.f, 12.f, 40.f, 4.f)) {}

TWireBreadCrumbs::~TWireBreadCrumbs() = default;

void TWireBreadCrumbs::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                  IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireTextComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // The size comes from the crumbs alone, so there are no size modes.
    SetSizeModes(TComSizeModes());
    SetIsForceHitTestInPreview(true);
}

void TWireBreadCrumbs::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    SetDefaultText();
}

void TWireBreadCrumbs::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextBreadCrumbs];
}

void TWireBreadCrumbs::DoSetText(const QString& AValue)
{
    SetWireCommaItems(this, AValue, FText);
    Repaint();
}

void TWireBreadCrumbs::SetGAP(TRange* AValue)
{
    if (!AValue)
        return;
    FGap->CopyFrom(AValue);
    // A new gap changes the width that DoMeasureText computes.
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TWireBreadCrumbs::DoMeasureText()
{
    const QFont font = CanvasFont();
    const QImage sep = TWireComModelManager::Instance().CommonPiece(QStringLiteral("separator"));
    const QStringList items = Items();
    float w = 0;
    for (const QString& item : items)
        w += float(std::ceil(WireTextWidth(font, item)));
    w += float(std::max<qsizetype>(0, items.size() - 1)) * FGap->Value();
    // The taller of the separator image and the text decides the height; a null image has height
    // 0, so the text wins then.
    const float h = std::max(float(sep.height()), float(std::ceil(WireTextHeight(font, QString()))));
    SetSize(QSizeF(w, h));
}

void TWireBreadCrumbs::DrawComponent(QPainter& ACanvas)
{
    ApplyCanvasFont(ACanvas);
    const double th = std::ceil(WireTextHeight(ACanvas.font(), QString()));
    const QImage sep = TWireComModelManager::Instance().CommonPiece(QStringLiteral("separator"));
    const QStringList items = Items();
    const float gap = FGap->Value();
    double x = 0;
    for (int i = 0; i < items.size(); ++i) {
        const bool last = i == items.size() - 1;
        QFont font = CanvasFont();
        // The last crumb is plain black text while the ones before it look like links. Underlining
        // does not change the text width, so the measurement made without it still fits.
        font.setUnderline(!last);
        ACanvas.setFont(font);
        ACanvas.setPen(QColor::fromRgba(last ? 0xFF000000 : TextColor()));
        const double w = std::ceil(WireTextWidth(font, items.at(i)));
        // Centres the text line when the separator makes the strip taller, rounded down to a whole
        // position: height 20 and text 15 give 2.
        const double top = std::floor((Height() - th) / 2);
        const QRectF item(x, top, w, th);
        DrawWireItemLine(ACanvas, this, item, THoriAlign::HaLeft, TVertAlign::VaMiddle, items.at(i));
        if (SetWireItemHotArea(this, i, item))
            DrawLinkFlag(ACanvas, i);
        // Centres the image in the gap on whole pixels to keep it sharp: with the item ending at
        // 40, a gap of 12 and an image 5 wide, 43.5 becomes 44. A missing image leaves the gap
        // blank.
        if (!last && !sep.isNull())
            ACanvas.drawImage(QPointF(std::round(item.right() + gap / 2 - sep.width() / 2.0),
                                      std::round((Height() - sep.height()) / 2.0)),
                              sep);
        x += w + gap;
    }
}

void TWireBreadCrumbs::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("gap"), FGap->Value());
}

void TWireBreadCrumbs::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Shares the limits of the link bar, 12 to 40 in steps of 4, which are also the ones this
    // range is built with.
    ReadGapRange(r, *FGap, [this](TRange* v) { SetGAP(v); });
}

#include "moc_UWireBars.cpp"
