/*
 * Gives the splitters, scroll bars and rules their starting size, their drawing and, for the last
 * two, their XML storage. Each Initialize runs its base version first and then sets the stretch
 * direction and sizes, so the more derived values win. The setters copy into a range the component
 * already owns and request a repaint, and loading from XML goes through these same setters.
 * Drawing works from the current size and values on each call, so there is no cached picture to
 * keep in step.
 */
#include "components/kinds/UWireBarsAndRules.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include "components/kinds/UWireItemKinds.h"
#include "components/model/UBasicComReader.h"
#include "components/model/UWireScrollBars.h"

#include <QPainter>
#include <QPen>
#include <cmath>

namespace {
constexpr TAlphaColor kSplitterStroke = 0xFF666666;

// Two edge lines and three 2 x 2 grip dots; AVertical turns the horizontal bar by 90 degrees.
void DrawSplitter(QPainter& ACanvas, const QRectF& ALocal, bool AVertical)
{
    // The half-pixel insets put the one-pixel lines on pixel centres, so they stay sharp. A 180 x
    // 10 bar at the origin becomes 0.5 to 179.5 across and 1.5 to 8.5 down, and its lines fill
    // exactly rows 1 and 8.
    const QRectF r = AVertical ? ALocal.adjusted(1.5, 0.5, -1.5, -0.5) : ALocal.adjusted(0.5, 1.5, -0.5, -1.5);
    const QColor c = QColor::fromRgba(kSplitterStroke);
    ACanvas.save();
    ACanvas.setPen(QPen(c, 1, Qt::SolidLine, Qt::FlatCap));
    if (AVertical) {
        ACanvas.drawLine(r.topLeft(), r.bottomLeft());
        ACanvas.drawLine(r.topRight(), r.bottomRight());
    } else {
        ACanvas.drawLine(r.topLeft(), r.topRight());
        ACanvas.drawLine(r.bottomLeft(), r.bottomRight());
    }
    const QPointF m = r.center();
    // The offsets are the dots' leading edges, chosen so that the group is centred: around a
    // middle of 90 the dots cover 84 to 86, 89 to 91 and 94 to 96. Across the bar, the -1 centres
    // a dot of size 2. Rounding keeps the dots on whole pixels when the centre is fractional.
    for (const double d : {-6.0, -1.0, 4.0}) {
        const QPointF at = AVertical ? QPointF(m.x() - 1, m.y() + d) : QPointF(m.x() + d, m.y() - 1);
        FillSolidRect(ACanvas, QRectF(std::round(at.x()), std::round(at.y()), 2, 2), c);
    }
    ACanvas.restore();
}
} // namespace

// ---- splitters ----

void TWireHSplitter::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmHori);
    SetSize(QSizeF(180, 10));
}

void TWireHSplitter::DrawComponent(QPainter& ACanvas)
{
    DrawSplitter(ACanvas, LocalRect(), false);
}

void TWireVSplitter::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmVert);
    SetSize(QSizeF(10, 180));
}

void TWireVSplitter::DrawComponent(QPainter& ACanvas)
{
    DrawSplitter(ACanvas, LocalRect(), true);
}

// ---- scroll bars ----

TWireHorizontalScrollBar::TWireHorizontalScrollBar() : FProgress(std::make_unique<TRange>(0.f, 0.f, 100.f, 10.f)) {}

TWireHorizontalScrollBar::~TWireHorizontalScrollBar() = default;

void TWireHorizontalScrollBar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                          IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmHori);
    SetSize(QSizeF(200, 14));
    SetMinSize(QSizeF(44, 14));
}

void TWireHorizontalScrollBar::SetProgress(const TRange* AValue)
{
    // A null range is ignored and the current progress stays. Otherwise the content is copied into
    // the existing object, so pointers handed out by Progress() remain valid.
    if (!AValue)
        return;
    FProgress->CopyFrom(AValue);
    Repaint();
}

void TWireHorizontalScrollBar::DrawComponent(QPainter& ACanvas)
{
    TWireComponent::DrawComponent(ACanvas);
    // Virtual call: the vertical bar replaces just this step and keeps the base drawing before it.
    DrawScrollBar(ACanvas);
}

void TWireHorizontalScrollBar::DrawScrollBar(QPainter& ACanvas)
{
    // The painter already carries the component's opacity.
    DrawHorizontalScrollBar(ACanvas, LocalRect(), FProgress->Value(), 1);
}

void TWireHorizontalScrollBar::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    // Just the current value is written; the limits of the range are not stored and come from the
    // constructor.
    r.WriteXmlFloat(QStringLiteral("progress"), FProgress->Value());
}

void TWireHorizontalScrollBar::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("progress"), *FProgress, [this](TRange* v) { SetProgress(v); });
}

void TWireVerticalScrollbar::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID,
                                        IPageWorkerLayer* APageLayer, int AZOrder)
{
    // The horizontal setup runs first and leaves horizontal stretching and a minimum width of 44,
    // so the direction, minimum and size must all be set again below. The minimum comes before the
    // size because the new width of 14 is less than the old minimum.
    TWireHorizontalScrollBar::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmVert);
    SetMinSize(QSizeF(14, 45));
    SetSize(QSizeF(14, 200));
}

void TWireVerticalScrollbar::DrawScrollBar(QPainter& ACanvas)
{
    DrawVerticalScrollBar(ACanvas, LocalRect(), Progress()->Value(), 1);
}

// ---- rules ----

TWireRuleBase::TWireRuleBase() : FThickness(std::make_unique<TRange>(2.f, 1.f, 12.f, 1.f)) {}

TWireRuleBase::~TWireRuleBase() = default;

void TWireRuleBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                               int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetColor(0xFF666666);
    FCanDrawModelSkin = false;
}

void TWireRuleBase::SetDashMode(TWireStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TWireRuleBase::SetThickness(const TRange* AValue)
{
    if (!AValue)
        return;
    // Takes over the number alone, unlike SetProgress, which hands the whole range to CopyFrom.
    // The limits given in the constructor are not replaced by those of AValue.
    FThickness->SetValue(AValue->Value());
    Repaint();
}

QPen TWireRuleBase::RulePen() const
{
    // Qt measures its built-in dash patterns in pen widths, so a thicker rule also gets longer
    // dashes and gaps. The flat cap keeps the line from growing past its end points.
    return QPen(QColor::fromRgba(GetColor()), FThickness->Value(), DashModeToStrokeDash(FDashMode), Qt::FlatCap);
}

void TWireRuleBase::PropertyToXML(pugi::xml_node AComNode)
{
    TWireComponent::PropertyToXML(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    r.WriteXmlFloat(QStringLiteral("thickness"), FThickness->Value());
    // The pattern is stored as text from WireEnumName and read back by ReadXmlEnum under the same
    // key, so both must agree on the names.
    r.WriteXmlString(QStringLiteral("dashMode"), WireEnumName(FDashMode));
}

void TWireRuleBase::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireComponent::XMLToProperty(AComNode);
    TWireComXmlReader& r = *XmlReader();
    r.SetComXmlNode(AComNode);
    ReadWireRangeKeeping(r, QStringLiteral("thickness"), *FThickness, [this](TRange* v) { SetThickness(v); });
    // SdSolid is passed as the fallback, the same pattern a new rule starts with.
    SetDashMode(r.ReadXmlEnum<TWireStrokeDash>(QStringLiteral("dashMode"), TWireStrokeDash::SdSolid));
}

void TWireHRule::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    TWireRuleBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmHori);
    SetSize(QSizeF(120, 12));
}

void TWireHRule::DrawComponent(QPainter& ACanvas)
{
    const double t = Thickness()->Value();
    // Centres the line on a whole pixel edge, which suits even thicknesses: at height 12 and
    // thickness 2, y is 6 and the line fills rows 5 and 6. An odd thickness needs a pixel centre,
    // so thickness 1 gives 6.5 and fills row 6. The fraction is cut off before the test, so 2.5
    // counts as even.
    double y = std::round(Height() / 2.0);
    if (int(std::trunc(t)) % 2 == 1)
        y += 0.5;
    ACanvas.save();
    ACanvas.setPen(RulePen());
    // Each end is drawn in by half the thickness: a rule 120 wide and 2 thick runs from 1 to 119.
    ACanvas.drawLine(QPointF(t / 2, y), QPointF(Width() - t / 2, y));
    ACanvas.restore();
}

void TWireVRule::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                            int AZOrder)
{
    TWireRuleBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetSizeModes(TDirection::SmVert);
    SetMinSize(QSizeF(10, 10));
    SetSize(QSizeF(12, 120));
}

void TWireVRule::DrawComponent(QPainter& ACanvas)
{
    const double t = Thickness()->Value();
    // Same pixel alignment as the horizontal rule, but the odd case moves the other way: at width
    // 12 and thickness 1, x becomes 5.5 and the line fills column 5, not column 6.
    double x = std::round(Width() / 2.0);
    if (int(std::trunc(t)) % 2 == 1)
        x -= 0.5;
    ACanvas.save();
    ACanvas.setPen(RulePen());
    ACanvas.drawLine(QPointF(x, t / 2), QPointF(x, Height() - t / 2));
    ACanvas.restore();
}

#include "moc_UWireBarsAndRules.cpp"
