/*
 * Sets up static components and implements the border: its drawing, its setters and its XML form.
 * Each override calls its base first and then applies its own values, so that the static settings
 * have the last word. The setters repaint on a change, while loading writes the border's own
 * fields directly.
 */
#include "components/model/UWireStaticComs.h"

#include <QMetaEnum>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "PCommon/Language/UMessageID.h"

void TWireStaticComBase::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                                    int AZOrder)
{
    TWireComponent::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetHitTest(false);
    SetIsLocked(true, false);
    SetHitTestChangedByIsShow(false);
}

void TWireBorder::Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer, int AZOrder)
{
    TWireStaticComBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
    // A new border draws nothing until it is made visible, although its thickness starts at 1.
    SetBorderVisible(false);
    SetBorderColor(0xFF000000);
    SetCaption(MessageTexts[msgBorder]);
}

QString TWireBorder::GetDisplayName() const
{
    return MessageTexts[msgBorder];
}

void TWireBorder::SetThickness(float AValue)
{
    // A value that is not a number always counts as a change.
    if (FThickness == AValue)
        return;
    FThickness = AValue;
    Repaint();
}

void TWireBorder::SetDashMode(TWireStrokeDash AValue)
{
    if (FDashMode == AValue)
        return;
    FDashMode = AValue;
    Repaint();
}

void TWireBorder::DrawComponent(QPainter& ACanvas)
{
    TWireStaticComBase::DrawComponent(ACanvas);
    // A zero width would be the painter's one-pixel pen: no thickness draws nothing.
    if (!BorderVisible() || !(FThickness > 0))
        return;
    // The pen is centred on its path, so the path moves in by half: thickness 4 on a 100 x 50 area
    // draws from (2, 2) to (98, 48) and the stroke stays inside.
    const double h = FThickness / 2.0;
    QPen pen(QColor::fromRgba(BorderColor()), FThickness, DashModeToStrokeDash(FDashMode));
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    ACanvas.save();
    ACanvas.setPen(pen);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(LocalRect().adjusted(h, h, -h, -h));
    ACanvas.restore();
}

void TWireBorder::DoSetIsPreview(bool AValue)
{
    TWireStaticComBase::DoSetIsPreview(AValue);
    SetHitTest(false); // preview must not make the border clickable
}

void TWireBorder::PropertyToXML(pugi::xml_node AComNode)
{
    TWireStaticComBase::PropertyToXML(AComNode);
    // Only the whole part is stored: 2.7 is written as 2.
    AComNode.append_attribute("thickness").set_value(static_cast<long long>(std::trunc(FThickness)));
    const QMetaEnum meta = QMetaEnum::fromType<TWireStrokeDash>();
    // Stored by the enumerator's name, so renaming one makes older pages fall back to solid.
    AComNode.append_attribute("dashMode").set_value(meta.valueToKey(int(FDashMode)));
}

void TWireBorder::XMLToProperty(const pugi::xml_node& AComNode)
{
    TWireStaticComBase::XMLToProperty(AComNode);
    // A missing thickness reads as 0, which draws nothing.
    FThickness = float(AComNode.attribute("thickness").as_int(0));
    const QMetaEnum meta = QMetaEnum::fromType<TWireStrokeDash>();
    bool ok = false;
    // A missing or unknown name leaves ok false and selects the solid line.
    const int v = meta.keyToValue(AComNode.attribute("dashMode").value(), &ok);
    FDashMode = ok ? TWireStrokeDash(v) : TWireStrokeDash::SdSolid;
    // The lock is the static component's own, whatever the element says.
    SetIsLocked(true, false);
    SetHitTest(false);
}

#include "moc_UWireStaticComs.cpp"
