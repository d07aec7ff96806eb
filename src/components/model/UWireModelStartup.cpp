/*
 * Hooks the component catalogue up to the language manager and starts the font and property
 * services. The look-ups are installed before FollowLanguage first runs, so the name reset finds
 * them in place.
 */
#include "components/model/UWireModelStartup.h"

#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/USysUtils.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWirePropConsts.h"

#include <QHash>
#include <QObject>
#include <mutex>

namespace {
TWireInterfaceLanguage InterfaceLanguageOf(TWireLangCode ACode)
{
    switch (ACode) {
    case TWireLangCode::zh_CN:
    case TWireLangCode::zh_TW:
        return TWireInterfaceLanguage::Chinese;
    case TWireLangCode::ja_JP:
        return TWireInterfaceLanguage::Japanese;
    case TWireLangCode::en_US:
        break;
    }
    return TWireInterfaceLanguage::Other;
}

void FollowLanguage()
{
    TWireComModelManager& models = TWireComModelManager::Instance();
    // The language is set first, so that the reset below runs with the new one.
    models.SetInterfaceLanguage(InterfaceLanguageOf(LanguageManager()->CurrentLanguageCode()));
    models.ResetComModelDispalyName();
}
} // namespace

void InitComponentModelServices()
{
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.SetTitleLookup([](const QString& AKey) {
        const int id = FindMessageID(AKey);
        // An unknown key has a negative id, which as size_t would be a huge index.
        return id < 0 ? QString() : MessageTexts[std::size_t(id)];
    });
    models.SetPinyinInitials([](const QString& AText) { return GetPinyinInitials(AText); });
    // Repeated calls redo the other steps but must not connect a second time, or each language
    // change would be handled twice.
    static std::once_flag once;
    std::call_once(once, [] {
        QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, GetLanguageNotifier(),
                         [] { FollowLanguage(); });
    });
    FollowLanguage();
    GetFontManager()->Load();
    TPropMap::Initialize();
}
