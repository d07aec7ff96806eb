#pragma once
// Shared language types: built-in languages and their locale groups, the language
// error texts, the language-changed notice, the pack error, and the interfaces through
// which the language manager reaches its loaders.
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.Types.h"
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

enum class TWireLangCode { zh_CN, zh_TW, en_US, ja_JP };

enum TWireLanguageLocale { mslEnglish, mslChinese, mslJapanese };
inline constexpr int WireLanguageLocaleCount = 3;

// One language: its key ("en-US") names it in the list, the saved choice and pack names.
struct TWireLanguageID {
    TWireLangCode LangCode = TWireLangCode::en_US;
    QString LangKey;
    QString LangDisplay;
    bool operator==(const TWireLanguageID&) const = default;
};
using TWireLanguageIDs = std::vector<TWireLanguageID>;

// The four built-in languages, in this order.
extern const std::array<TWireLanguageID, 4> BuiltInLanguages;
TWireLanguageIDs BuiltInLanguageList();

// The keys of each locale group; a key is built in exactly when it stands in one of them.
extern const std::array<QStringList, WireLanguageLocaleCount> LocaleLanguageKeys;

// Indexes into LanguageErrorTexts.
enum TLanguageErrorIndex {
    leLoadDefaultLanguage = 0,
    leSwitchLanguage = 1,
    leLoadLanguageType = 2,
    leLanguageFileNotFound = 3,
    leStringResourceMissingCaption = 4,
    leStringResourceMissingHeading = 5,
    leKeywordMissing = 6,
};
using TLanguageErrorTexts = std::array<QString, 7>;
extern const TLanguageErrorTexts EnglishLanguageErrorTexts;
extern const TLanguageErrorTexts ChineseLanguageErrorTexts;
// The set in use; filled when the language manager is created. These texts never come
// from a language pack, so they can report a pack that fails to load.
extern TLanguageErrorTexts LanguageErrorTexts;
// The "keyword missing" text of the current error texts, naming the key.
QString KeywordMissingText(const QString& key);

// A built-in language pack lacks keys; the message lists them.
class TLanguageResError : public ETavrenError {
public:
    using ETavrenError::ETavrenError;
};

// The saved language choice.
class ILanguageConfig {
public:
    virtual ~ILanguageConfig() = default;
    // Empty key when nothing is saved.
    virtual TWireLanguageID GetDefaultLanguageID() = 0;
    virtual void SaveDefaultLanguage(const TWireLanguageID& language) = 0;
};

// The list of known languages.
class ILanguageListLoader {
public:
    virtual ~ILanguageListLoader() = default;
    virtual TWireLanguageIDs GetApplyLanguages() = 0;
    virtual void SaveLanguageTypes(const TWireLanguageIDs& languages) = 0;
    virtual bool CheckLanguageExist(const QString& langKey) = 0;
    virtual TWireLanguageID GetLanguageID(const QString& langKey) = 0;
};

// The texts of one language.
class ILanguageMessageLoader {
public:
    virtual ~ILanguageMessageLoader() = default;
    // Fills texts for target, with checks; a user pack takes missing texts from fallback.
    virtual void LoadLanguage(const TWireLanguageID& fallback, const TWireLanguageID& target,
                              TWireMessageTexts& texts) = 0;
    // Fills texts with the values exactly as the pack holds them.
    virtual void LoadOrignLanguage(const TWireLanguageID& language, TWireMessageTexts& texts) = 0;
    virtual bool SaveOriginLanguage(const TWireLanguageID& language, const TWireMessageTexts& texts) = 0;
    virtual QString GetMsgKey(TWireMessageID id) = 0;
};

class IMessageLoaderErrorCallback {
public:
    virtual ~IMessageLoaderErrorCallback() = default;
    virtual void CallbackLoadErrorInfo(bool isBuiltIn, const QString& errorInfo) = 0;
};

// Answers about built-in languages.
class ILanguageDefaultLocale {
public:
    virtual ~ILanguageDefaultLocale() = default;
    virtual bool IsDefaultLanguage(const QString& langKey) = 0;
    virtual TWireLanguageLocale GetLanguageLocale(const QString& langKey) = 0;
    virtual QStringList GetDefaultLanguageListByLocale(TWireLanguageLocale locale) = 0;
};

// The services passed to the loaders are not owned by them: they belong to the manager.
class ILanguageFactory {
public:
    virtual ~ILanguageFactory() = default;
    virtual std::shared_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale* locale) = 0;
    virtual std::shared_ptr<ILanguageMessageLoader> CreateMessageLoader(
        ILanguageDefaultLocale* locale, IMessageLoaderErrorCallback* errorCallback) = 0;
    virtual std::shared_ptr<ILanguageConfig> CreateConfig() = 0;
};
