#include "components/model/UAppRuntimeOptions.h"

static QVariantMap& RuntimeObject()
{
    static QVariantMap object;
    return object;
}

QVariant TAppRuntimeOptions::GetProperties(const QString& AName)
{
    const auto it = RuntimeObject().constFind(AName);
    return it == RuntimeObject().constEnd() ? QVariant() : *it;
}

void TAppRuntimeOptions::SetProperties(const QString& AName, const QVariant& Value)
{
    RuntimeObject().insert(AName, Value);
}

bool TAppRuntimeOptions::IsTrue(const QString& AName)
{
    const QVariant v = GetProperties(AName);
    return v.isValid() && v.typeId() == QMetaType::Bool && v.toBool();
}

void TAppRuntimeOptions::Reset()
{
    RuntimeObject().clear();
}

TRuntimeFlagGuard::TRuntimeFlagGuard(const QString& AName, bool AValue)
    : FName(AName), FOld(TAppRuntimeOptions::GetProperties(AName))
{
    TAppRuntimeOptions::SetProperties(FName, AValue);
}

TRuntimeFlagGuard::~TRuntimeFlagGuard()
{
    // A flag that was never set is put back as false, the value IsTrue reports for it.
    TAppRuntimeOptions::SetProperties(FName, FOld.isValid() ? FOld : QVariant(false));
}
