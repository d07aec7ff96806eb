#include "PageTestSupport.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <mutex>
#include <stdexcept>

void EnsureComponentEnvironment()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The options and the language choice live in the user data folder: give this test
        // process a folder of its own, then start up as the program does (options, then
        // the start language) on the main thread.
        static testsupport::TempFolder home;
        qputenv("HOME", home.path().toUtf8());
        testsupport::StartComponentModel();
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
