/*
 * Starts the component model once per process and then binds the type names the page tests use to
 * classes, so that every fixture may call it freely; concurrent first callers wait until the
 * registration is complete.
 */
#include "PageTestSupport.h"

#include "support/ComponentEnvironment.h"

#include <mutex>

void EnsureComponentEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
        StartComponentModel();
        // The base kind stands in for kinds that add nothing to the base's element.
        for (const char* id : {"HotSpot", "Label", "Image"})
            TWireFactory::RegisterComponentClass<TWireComponent>(QString::fromLatin1(id));
        TWireFactory::RegisterComponentClass<TTestKindCom>(QStringLiteral("TestKind"));
        TWireFactory::RegisterComponentClass<TClickOnlyTargetCom>(QStringLiteral("ClickOnlyTarget"));
        TWireFactory::RegisterComponentClass<TTestPopupCom>(QStringLiteral("PopupPanel"));
        TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("__group__"));
    });
}

#include "moc_PageTestSupport.cpp"
