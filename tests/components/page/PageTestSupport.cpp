#include "PageTestSupport.h"

#include <mutex>

void EnsureComponentEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TWireComModelManager& m = TWireComModelManager::Instance();
        m.Init(TWireComponentSkinType::WcWireframe);
        m.Load();
        // The base kind stands in for kinds that add nothing to the base's element.
        for (const char* id : {"HotSpot", "Label", "Image"})
            TWireFactory::RegisterComponentClass<TWireComponent>(QString::fromLatin1(id));
        TWireFactory::RegisterComponentClass<TTestKindCom>(QStringLiteral("TestKind"));
        TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("__group__"));
    });
}
