/*
 * Starts just enough of the program, without a window, for a command-line tool to make components,
 * then hands the output path to the caller's writer. The order matters: the environment is set
 * before the application object and the options exist, and the language, services and kinds are in
 * place before the models load.
 */
#include "app/USeedTool.h"

#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireModelStartup.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int RunSeedTool(int argc, char** argv, const char* ATool, const char* AArgument,
                const std::function<void(const QString&)>& AWrite)
{
    // Declared before the application object, so it is destroyed after it and the folder outlives
    // everything the application does.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The list includes the program name, so one argument gives a size of 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s <%s>\n", ATool, AArgument);
        return 2;
    }
    try {
        GetAppOption();
        if (!LanguageManager()->LoadDefaultLanguage())
            throw ETavrenError(QStringLiteral("the built-in language pack did not load"));
        InitComponentModelServices();
        RegisterWireKinds();
        TWireComModelManager& models = TWireComModelManager::Instance();
        models.Init(TWireComponentSkinType::WcWireframe);
        if (!models.Load())
            throw ETavrenError(QStringLiteral("the component models did not load"));
        AWrite(args.at(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", ATool, qPrintable(ExceptionMessage(e)));
        return 1;
    }
    return 0;
}
