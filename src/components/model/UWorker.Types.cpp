#include "components/model/UWorker.Types.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/model/UWorkerInterface.h"

#include <QMetaProperty>
#include <QObject>
#include <algorithm>
#include <cmath>

namespace {
int FindPropertyNoCase(const QObject* AObject, const char* AName)
{
    // From the most derived class up, so that a component's own "Width" wins over the
    // graphics item's "width".
    const QMetaObject* mo = AObject->metaObject();
    for (int i = mo->propertyCount() - 1; i >= 0; --i)
        if (qstricmp(mo->property(i).name(), AName) == 0)
            return i;
    return -1;
}

double ReadNumberProp(const QObject* AObject, const char* AName)
{
    const int i = FindPropertyNoCase(AObject, AName);
    return i < 0 ? 0.0 : AObject->metaObject()->property(i).read(AObject).toDouble();
}
} // namespace

TRadiusObject::TRadiusObject(QObject* ACom) : FRadius(new TRange(0, 0, 100000, 4)), FCom(ACom)
{
    if (!ACom || !ACom->inherits("TWireComponent")) {
        delete FRadius;
        AssertCondition(false, QStringLiteral("The radius belongs to a component."));
    }
}

TRadiusObject::~TRadiusObject()
{
    delete FRadius;
}

void TRadiusObject::SetRadius(const TRange* AValue)
{
    FRadius->CopyFrom(AValue);
    VerifyRadius();
}

void TRadiusObject::SetIsPercent(bool AValue)
{
    FIsPercent = AValue;
    VerifyRadius();
}

void TRadiusObject::InitValue(float ARadius, bool AIsPercent)
{
    FRadius->SetValue(ARadius);
    FIsPercent = AIsPercent;
    VerifyRadius();
}

float TRadiusObject::LargestRadius() const
{
    // Half the smaller side of the component.
    const double w = ReadNumberProp(FCom, "Width");
    const double h = ReadNumberProp(FCom, "Height");
    return float(std::min(w, h) / 2.0);
}

float TRadiusObject::UsedRadiusValue() const
{
    if (FIsPercent)
        return FRadius->Value() * LargestRadius() / 100.0f;
    return FRadius->Value();
}

void TRadiusObject::VerifyRadius()
{
    const float limit = FIsPercent ? 100.0f : LargestRadius();
    if (std::isnan(FRadius->Value()) || FRadius->Value() > limit)
        FRadius->SetValue(limit);
    FRadius->SetMax(limit);
    // Let the property panel show the clamped value.
    auto* owner = dynamic_cast<IPageWorkerLayerOwner*>(FCom);
    IPageWorkerLayer* layer = owner ? owner->GetPageWorkerLayer() : nullptr;
    if (layer && FindPropertyNoCase(FCom, "Radius") >= 0)
        if (IWorkerEditor* editor = layer->GetWorkerEditor())
            editor->NotifyPropertiesChange(owner->GetOwnerComponent(), {QStringLiteral("Radius")}, true);
}
