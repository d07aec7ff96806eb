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
// Message identifiers by key, built once.
const QHash<QString, int>& MessageIdsByKey()
{
    static const QHash<QString, int> ids = [] {
        QHash<QString, int> h;
        for (std::size_t i = 0; i < WireMessageCount; ++i)
            h.insert(GetMessageKey(TWireMessageID(i)), int(i));
        return h;
    }();
    return ids;
}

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
    models.SetInterfaceLanguage(InterfaceLanguageOf(LanguageManager()->CurrentLanguageCode()));
    models.ResetComModelDispalyName();
}
} // namespace

void InitComponentModelServices()
{
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.SetTitleLookup([](const QString& AKey) {
        const auto it = MessageIdsByKey().constFind(AKey);
        return it == MessageIdsByKey().constEnd() ? QString() : MessageTexts[std::size_t(*it)];
    });
    models.SetPinyinInitials([](const QString& AText) { return GetPinyinInitials(AText); });
    static std::once_flag once;
    std::call_once(once, [] {
        QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, GetLanguageNotifier(),
                         [] { FollowLanguage(); });
    });
    FollowLanguage();
    GetFontManager()->Load();
    TPropMap::Initialize();
}
