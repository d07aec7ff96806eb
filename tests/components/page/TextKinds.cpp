/*
 * Prepares the shared state the text tests rely on: component classes are registered once per
 * process, while the font check repeats on each call.
 */
#include "TextKinds.h"

#include "PageTestSupport.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireFactory.h"

#include <mutex>

void EnsureTextEnvironment()
{
    EnsureComponentEnvironment();
    static std::once_flag once;
    std::call_once(once, [] {
        TWireFactory::RegisterComponentClass<TTestLabelCom>(QStringLiteral("Button"));
        TWireFactory::RegisterComponentClass<TTestPlainTextCom>(QStringLiteral("TextArea"));
        TWireFactory::RegisterComponentClass<TTestPanelCom>(QStringLiteral("Panel"));
        TWireFactory::RegisterComponentClass<TTestPopupKindCom>(QStringLiteral("PopupMenu"));
    });
    GetFontManager()->SetLoaderFactory({});
    // Loading is skipped while the test font is present, so repeated calls cost little.
    if (!GetFontManager()->ContainFamily(KTestFont))
        GetFontManager()->Load();
}

#include "moc_TextKinds.cpp"
