#pragma once
// The corner radius of shaped components: a range in pixels or in percent of the
// largest radius the component allows.
#include "Tavren/UWireTypes.h"

class QObject;

class TRadiusObject {
public:
    // ACom must be a component (a TWireComponent publishing "Width" and "Height").
    explicit TRadiusObject(QObject* ACom);
    ~TRadiusObject();

    TRange* Radius() const { return FRadius; }
    void SetRadius(const TRange* AValue);
    bool IsPercent() const { return FIsPercent; }
    void SetIsPercent(bool AValue);

    void InitValue(float ARadius, bool AIsPercent);
    float UsedRadiusValue() const;
    void VerifyRadius();

private:
    float LargestRadius() const;

    TRange* FRadius;
    bool FIsPercent = false;
    QObject* FCom;
};
