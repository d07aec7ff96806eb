/*
 * Draws the design annotations: a note with a tape strip, a numbered call-out, and two curly
 * braces with a text beside them, and sets the starting size of two picture kinds. Each kind's
 * Initialize runs its base first and then puts its own size and colours over what the base set.
 * The text kinds paint their shape in DrawComponent and then hand a rectangle to
 * DrawAnnotationText, which overrides the alignment for that one call. A note's tape setting and a
 * brace's direction are stored by PropertyToXML and come back through their setters, which repaint
 * when the value differs.
 */
#include "components/kinds/UWireAnnotations.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "PCommon/Language/UMessageID.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireComModels.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
constexpr TAlphaColor kTapeColor = 0xFFFE4066;
// The band a brace is drawn in is at most this thick; the text keeps 18 from that side.
constexpr double kBraceBand = 15;
// Three more than the band's 15, so the text keeps clear of the brace's tip.
constexpr double kBraceTextGap = 18;
} // namespace

// ---- text annotations ----

void TWireTextAnnotation::InitModelProperties()
{
    TWireTextComponent::InitModelProperties();
    // A virtual call: the note, the call-out and the braces each put in their own text here, after
    // the base has set up its properties.
    SetDefaultText();
}

void TWireTextAnnotation::DrawAnnotationText(QPainter& ACanvas, const QRectF& ARect, THoriAlign AHAlign,
                                             TVertAlign AVAlign)
{
    // A small component can leave nothing for the text: a note 24 wide or less has no room between
    // its side margins of 12.
    if (ARect.width() <= 0 || ARect.height() <= 0)
        return;
    ACanvas.save();
    ApplyCanvasFont(ACanvas);
    ACanvas.setPen(QColor::fromRgba(TextColor()));
    // A copy, so the alignments given here do not change the component's own layout settings.
    TWireTextLayout layout = TextLayout();
    layout.HAlign = AHAlign;
    layout.VAlign = AVAlign;
    DrawWireText(ACanvas, ARect, layout, Text());
    ACanvas.restore();
}

// ---- sticky note ----

void TWireStickyNote::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireTextAnnotation::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    if (Model()) {
        // The catalogue's width for this platform is what TapeRect scales against; without a
        // model, or with a width of 0 or less, it stays 109.
        const int w = Model()->GetMeasureWidthByPlatform(PagePlatform());
        if (w > 0)
            FInitWidth = float(w);
    }
    SetColor(0xFFF1C232);
    SetSize(QSizeF(109, 123));
}

void TWireStickyNote::SetDefaultText()
{
    TWireTextAnnotation::SetDefaultText();
    // Written straight to the field, over whatever the base has put there; without a model the
    // base's text stays.
    if (Model())
        FText = Model()->GetDisplayName();
}

void TWireStickyNote::SetIsShowTabBar(bool AValue)
{
    if (FIsShowTabBar == AValue)
        return;
    FIsShowTabBar = AValue;
    Repaint();
}

void TWireStickyNote::DoSetPropInitiaToInspector()
{
    EnablePropertyInInspector(QStringLiteral("RemarkText"), false);
}

QRectF TWireStickyNote::TapeRect() const
{
    // The tape keeps its share of the note, 43 parts of FInitWidth. With FInitWidth 109, a note
    // 109 wide has a tape from 33 to 76, and one 218 wide has it from 66 to 152. The height stays
    // 22 unless the note itself is lower.
    const double w = Width() * 43.0 / FInitWidth;
    return QRectF(QPointF(std::max(0.0, (Width() - w) / 2), 0),
                  QPointF(std::min(double(Width()), (Width() + w) / 2), std::min(double(Height()), 22.0)));
}

void TWireStickyNote::DrawComponent(QPainter& ACanvas)
{
    const QRectF local = LocalRect();
    // With the tape shown the paper starts at 11, half the tape's height, so the tape stands half
    // above its edge.
    FillSolidRect(ACanvas, FIsShowTabBar ? QRectF(QPointF(0, 11), local.bottomRight()) : local,
                  QColor::fromRgba(GetColor()));
    if (FIsShowTabBar)
        FillSolidRect(ACanvas, TapeRect(), QColor::fromRgba(kTapeColor));
    // Below the tape, 22 + 10; without it just the margin of 10. A note of 109 by 123 with tape
    // has its text from (12, 32) to (97, 117).
    const double top = FIsShowTabBar ? 32 : 10;
    DrawAnnotationText(ACanvas, QRectF(QPointF(12, top), QPointF(local.width() - 12, local.height() - 6)),
                       GetTextHAlign(), TVertAlign::VaTop);
}

void TWireStickyNote::PropertyToXML(pugi::xml_node AComNode)
{
    TWireTextAnnotation::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    // The reader works on one current node, so it is pointed at this component's node before the
    // own key is written.
    r.SetComXmlNode(AComNode);
    r.WriteXmlBoolean(QStringLiteral("isShowTabBar"), FIsShowTabBar);
}

void TWireStickyNote::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireTextAnnotation::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetIsShowTabBar(r.ReadXmlBoolean(QStringLiteral("isShowTabBar")));
}

// ---- call-out ----

void TWireCallOut::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                              int AZOrder)
{
    TWireTextAnnotation::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0xFFFFCC00);
    // Both sides are below 30, so a new call-out starts as a circle.
    SetSize(QSizeF(28, 28));
    SetMinSize(QSizeF(24, 24));
    SetText(QStringLiteral("1"));
}

void TWireCallOut::SetDefaultText()
{
    TWireTextAnnotation::SetDefaultText();
    // Replaces the text the base has just set; Initialize sets the same "1" through SetText.
    FText = QStringLiteral("1");
}

void TWireCallOut::DrawComponent(QPainter& ACanvas)
{
    const QRectF local = LocalRect();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(QColor::fromRgba(GetColor()));
    // The shape follows the size at each painting: 28 by 28 gives a circle, 30 by 28 a rectangle
    // with corners of radius 12.
    if (IsRound())
        ACanvas.drawEllipse(local);
    else
        ACanvas.drawRoundedRect(local, 12, 12);
    ACanvas.restore();
    // The number starts at a fixed offset from the top left corner instead of being centred; at 28
    // by 28 that leaves it 18 by 23.
    DrawAnnotationText(ACanvas, local.adjusted(10, 5, 0, 0), THoriAlign::HaLeft, TVertAlign::VaTop);
}

// ---- curly braces ----

void TWireCurlyBrace::InitBrace(const QSizeF& ASize)
{
    SetSize(ASize);
    SetMinSize(QSizeF(10, 10));
    SetColor(0xFF666666);
    SetTextHAlign(THoriAlign::HaCenter);
}

void TWireCurlyBrace::SetDefaultText()
{
    FText = MessageTexts[msgComDefaultTextHcurly];
}

// Builds the outline as two rounded ends, two straight runs and a tip in the middle. Upright on
// the left of a 100 by 180 component it starts at (0.5, 0.5), bends to (7.5, 7.5), runs down to
// 84, points to (14.5, 90), goes on from 96 and mirrors the start down to (0.5, 179.5).
void TWireCurlyBrace::DrawBrace(QPainter& ACanvas, bool AVertical, bool AFar)
{
    // Worked out along the brace (a) and across it (c), then laid across or upright.
    const double along = AVertical ? Height() : Width();
    const double across = AVertical ? Width() : Height();
    // A component thinner than 15 gives the brace all it has: across 10, the band runs from 0.5 to
    // 9.5 on either side.
    const double band = std::min(kBraceBand, across);
    // The halves put the line of width 1 on pixel centres. On the far side of 100 the band runs
    // from 85.5 to 99.5.
    const double c0 = AFar ? std::max(0.0, across - kBraceBand) + 0.5 : 0.5;
    const double c1 = AFar ? across - 0.5 : band - 0.5;
    const double a0 = 0.5, a1 = along - 0.5;
    const double h = c1 - c0;
    const double ca = std::nearbyint((a0 + a1) / 2);
    const double cc = std::nearbyint((c0 + c1) / 2) + (AFar ? 0.5 : -0.5);
    // The outer edge is away from the text; the tip points at it.
    const double outer = AFar ? c1 : c0, tip = AFar ? c0 : c1;
    // Swaps the two axes for an upright brace, so the path below is written once for both kinds.
    auto pt = [AVertical](double a, double c) { return AVertical ? QPointF(c, a) : QPointF(a, c); };
    QPainterPath p;
    p.moveTo(pt(a0, outer));
    p.quadTo(pt(a0, cc), pt(a0 + h / 2, cc));
    p.lineTo(pt(ca - 6, cc));
    p.lineTo(pt(ca, tip));
    p.lineTo(pt(ca + 6, cc));
    p.lineTo(pt(a1 - h / 2, cc));
    p.quadTo(pt(a1, cc), pt(a1, outer));
    // Kept for BracePath, which is therefore empty until the first painting and follows a new size
    // or direction at the next one.
    FBracePath = p;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.strokePath(p, QPen(QColor::fromRgba(GetColor()), 1));
    ACanvas.restore();
}

void TWireHCurly::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireCurlyBrace::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // Set after the base's Initialize, with a height taken from the default input height plus 12.
    InitBrace(QSizeF(180, GetDefaultInputHeight() + 12));
}

void TWireHCurly::SetHCurlyDirection(TWireHCurlyDir AValue)
{
    if (FHCurlyDirection == AValue)
        return;
    FHCurlyDirection = AValue;
    Repaint();
}

void TWireHCurly::DrawComponent(QPainter& ACanvas)
{
    const bool bottom = FHCurlyDirection == DrBottom;
    // A brace at the bottom is the far one; its text is then aligned to the bottom of the space
    // above, so it stays next to the tip. At the top both are mirrored.
    DrawBrace(ACanvas, false, bottom);
    const QRectF local = LocalRect();
    if (bottom)
        DrawAnnotationText(ACanvas, QRectF(QPointF(0, 0), QPointF(local.width(), local.height() - kBraceTextGap)),
                           THoriAlign::HaCenter, TVertAlign::VaBottom);
    else
        DrawAnnotationText(ACanvas, QRectF(QPointF(0, kBraceTextGap), local.bottomRight()), THoriAlign::HaCenter,
                           TVertAlign::VaTop);
}

void TWireHCurly::PropertyToXML(pugi::xml_node AComNode)
{
    TWireCurlyBrace::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The direction is stored by its enum name, so renaming a value would change what saved pages
    // hold.
    r.WriteXmlString(QStringLiteral("direction"), WireEnumName(FHCurlyDirection));
}

void TWireHCurly::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireCurlyBrace::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetHCurlyDirection(r.ReadXmlEnum<TWireHCurlyDir>(QStringLiteral("direction")));
}

void TWireVCurly::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                             int AZOrder)
{
    TWireCurlyBrace::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    InitBrace(QSizeF(100, 180));
}

void TWireVCurly::SetVCurlyDirection(TWireVCurlyDir AValue)
{
    if (FVCurlyDirection == AValue)
        return;
    FVCurlyDirection = AValue;
    Repaint();
}

void TWireVCurly::DrawComponent(QPainter& ACanvas)
{
    const bool right = FVCurlyDirection == DrRight;
    DrawBrace(ACanvas, true, right);
    const QRectF local = LocalRect();
    // At 100 wide the text gets 0 to 82 beside a right brace and 18 to 100 beside a left one,
    // aligned toward the tip and centred in height like the tip itself.
    if (right)
        DrawAnnotationText(ACanvas, QRectF(QPointF(0, 0), QPointF(local.width() - kBraceTextGap, local.height())),
                           THoriAlign::HaRight, TVertAlign::VaMiddle);
    else
        DrawAnnotationText(ACanvas, QRectF(QPointF(kBraceTextGap, 0), local.bottomRight()), THoriAlign::HaLeft,
                           TVertAlign::VaMiddle);
}

void TWireVCurly::PropertyToXML(pugi::xml_node AComNode)
{
    TWireCurlyBrace::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // The same key as in the horizontal brace, but with the names of this kind's own enum.
    r.WriteXmlString(QStringLiteral("direction"), WireEnumName(FVCurlyDirection));
}

void TWireVCurly::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireCurlyBrace::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    SetVCurlyDirection(r.ReadXmlEnum<TWireVCurlyDir>(QStringLiteral("direction")));
}

// ---- pictures ----

void TWireRedX::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                           int AZOrder)
{
    // The base is called directly: a picture kind has no text, colour or stored key of its own
    // here, just a starting size.
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(120, 120));
}

void TWireScratchOut::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                 int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSize(QSizeF(265, 132));
}

#include "moc_UWireAnnotations.cpp"
