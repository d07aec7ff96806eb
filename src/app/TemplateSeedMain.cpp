// wirefold-template-seed <folder>: writes the program's built-in templates, with their
// thumbnails and "seed.json", as the template catalogue that the service stand-in serves.
#include "PCommon/Language/ULanguageMessageLoader.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Pages/UWirePages.Desktop.h"
#include "Tavren/Tavren.Error.h"
#include "online/UWireAbstractTemplate.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: wirefold-template-seed <folder>\n");
        return 2;
    }
    // The titles and categories in English, as the shipped pack has them.
    const TWireLanguageID english{TWireLangCode::en_US, QStringLiteral("en-US"), QStringLiteral("English")};
    TLanguageMessageLoader loader(LanguageManager(), LanguageManager());
    TWireMessageTexts texts;
    loader.LoadLanguage(english, english, texts);
    MessageTexts = texts;
    TProjectManagerFactory::RegisterFactoryClass<TProjectDesktopManagerFactory>();
    try {
        WriteTemplateSeed(args.at(1));
    } catch (const ETavrenError& e) {
        std::fprintf(stderr, "wirefold-template-seed: %s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
