#include "components/model/UAppRuntimeOptions.h"

#include <mutex>

namespace {
// Read by components built on worker threads, written on the main thread.
struct TRuntimeObject {
    std::mutex Lock;
    QVariantMap Values;
};

TRuntimeObject& RuntimeObject()
{
    static TRuntimeObject object;
    return object;
}
} // namespace

QVariant TAppRuntimeOptions::GetProperties(const QString& AName)
{
    TRuntimeObject& r = RuntimeObject();
    std::lock_guard<std::mutex> lock(r.Lock);
    return r.Values.value(AName);
}

void TAppRuntimeOptions::SetProperties(const QString& AName, const QVariant& Value)
{
    TRuntimeObject& r = RuntimeObject();
    std::lock_guard<std::mutex> lock(r.Lock);
    r.Values.insert(AName, Value);
}

bool TAppRuntimeOptions::IsTrue(const QString& AName)
{
    const QVariant v = GetProperties(AName);
    return v.isValid() && v.typeId() == QMetaType::Bool && v.toBool();
}

void TAppRuntimeOptions::Reset()
{
    TRuntimeObject& r = RuntimeObject();
    std::lock_guard<std::mutex> lock(r.Lock);
    r.Values.clear();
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
