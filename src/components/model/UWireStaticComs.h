/*
 * Declares the common base of static components and the border built on it. The base fixes the
 * behaviour in Initialize; the border adds thickness and dash mode, and repeats the lock and
 * hit-test settings after loading.
 */
#pragma once
// Static components only decorate a page: no hits, locked, neither source nor target of
// interactions. The border is the rectangle panels stretch over their whole area.
#include "components/model/UWireComBase.h"

class TWireStaticComBase : public TWireComponent {
    Q_OBJECT
public:
    // Overrides must call this one first, or the static settings are missing.
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
};

class TWireBorder : public TWireStaticComBase {
    Q_OBJECT
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(float Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TWireStrokeDash DashMode READ DashMode WRITE SetDashMode)
public:
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override;
    float Thickness() const { return FThickness; }
    void SetThickness(float AValue);
    TWireStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TWireStrokeDash AValue);
    void PropertyToXML(pugi::xml_node AComNode) override;
    // Thickness comes back as a whole number, and lock values in the element have no lasting
    // effect.
    void XMLToProperty(const pugi::xml_node& AComNode) override;

protected:
    void DrawComponent(QPainter& ACanvas) override;
    void DoSetIsPreview(bool AValue) override;
    QString GetDisplayName() const override;

private:
    // The value for a new border; loading an element without a thickness gives 0 instead.
    float FThickness = 1;
    TWireStrokeDash FDashMode = TWireStrokeDash::SdSolid;
};
