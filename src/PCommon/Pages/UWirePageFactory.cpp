/*
 * Keeps the creator of the concrete factory and the single instance made from it, both behind one
 * mutex. Registering a creator drops the instance and the next request builds a new one, so a
 * pointer obtained earlier must not be kept across a registration.
 */
#include "PCommon/Pages/UWirePageFactory.h"

#include <QString>
#include <mutex>

#include "Tavren/Tavren.Error.h"

namespace {

std::mutex FactoryLock;
TProjectManagerFactory::TCreator& FactoryCreator()
{
    static TProjectManagerFactory::TCreator creator;
    return creator;
}
std::unique_ptr<TProjectManagerFactory>& FactoryInstance()
{
    static std::unique_ptr<TProjectManagerFactory> instance;
    return instance;
}

} // namespace

void TProjectManagerFactory::RegisterFactoryClass(TCreator ACreator)
{
    const std::lock_guard<std::mutex> guard(FactoryLock);
    FactoryCreator() = std::move(ACreator);
    FactoryInstance().reset();
}

TProjectManagerFactory* ProjectManagerFactory()
{
    const std::lock_guard<std::mutex> guard(FactoryLock);
    std::unique_ptr<TProjectManagerFactory>& instance = FactoryInstance();
    if (!instance) {
        if (!FactoryCreator())
            throw Exception(QStringLiteral("Instantiation class is empty"));
        // The creator runs with the lock held, so it must not register or request a factory
        // itself.
        instance = FactoryCreator()();
    }
    return instance.get();
}
