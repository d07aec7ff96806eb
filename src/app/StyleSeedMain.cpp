// wirefold-style-seed <zip file>: writes our built-in style libraries, shipped beside the
// editor as "dat/comStyleLibrarys.zip".
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/factory/UWireKindTable.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireModelStartup.h"
#include "libraries/styles/UComStyleDefaultLibrarys.h"

#include <QApplication>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    // The options and logs of this run go to a folder of its own, never the builder's.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.path().toUtf8());
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: wirefold-style-seed <zip file>\n");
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
        const QByteArray zip = BuildDefaultStyleLibrarysZip();
        QSaveFile out(args.at(1));
        if (!out.open(QIODevice::WriteOnly) || out.write(zip) != zip.size() || !out.commit())
            throw ETavrenError(QStringLiteral("cannot write ") + args.at(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "wirefold-style-seed: %s\n", qPrintable(ExceptionMessage(e)));
        return 1;
    }
    return 0;
}
