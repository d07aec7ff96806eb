#include "app/UStartupServices.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "Tavren/Wirefold.Version.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Logger.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Service/UWireLoggers.h"
#include "cloud/FormProxy.h"
#include "cloud/View.Welcome.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireModelStartup.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Numbers in files and requests use a point, whatever the user's locale.
    InitInvariantFormat();

    SetLogFolder(GetLogsFolder());
    SetDefaultLogLevel(TLevel::Info());
    SetLogProcessId(int32_t(QCoreApplication::applicationPid()));
    RegisterBeforeRequestHook();
    RegisterCallFeedback();
    TLogger::GetInstance()->Info(QStringLiteral("application start."));

    // The language decides the service region, so the addresses exist only after it.
    if (!LanguageManager()->LoadDefaultLanguage())
        return 1;
    TWireLogger::SetURL(FeedbackErrorURL);
    // Catalogue titles, fonts and the property panel follow the language from here on.
    InitComponentModelServices();
    RegisterWireKinds();
    // The account asks for its dialogs through the display registered here, and every
    // request goes through the proxy the user set.
    RegisterAccountDisplays();
    ApplyStoredProxyParams();

    std::printf("Wirefold %s: the editor window is not built yet.\n", qPrintable(WirefoldVersion()));
    return 0;
}
