#pragma once
// The file and resource side of the language system: which languages exist
// ("language.xml"), which one the user chose ("language.property"), and the texts of one
// language pack (built into the program, or a user's "<key>.property" file).
#include "PCommon/Language/ULanguageTypes.h"
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <memory>

// A built-in resource that the program does not carry.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

class TLanguageListLoader : public ILanguageListLoader {
public:
    explicit TLanguageListLoader(ILanguageDefaultLocale* defaultLocale);

    TWireLanguageIDs GetApplyLanguages() override;
    void SaveLanguageTypes(const TWireLanguageIDs& languages) override;
    bool CheckLanguageExist(const QString& langKey) override;
    TWireLanguageID GetLanguageID(const QString& langKey) override;

protected:
    virtual QString GetLanguageXmlPath();

private:
    TWireLanguageIDs ReadLanguageList();

    bool FIsLoaded = false;
    TWireLanguageIDs FLanguageList;
    ILanguageDefaultLocale* FDefaultLocale;
};

class TLanguageConfig : public ILanguageConfig {
public:
    // Carries an older "language.ini" choice over into "language.property" once.
    TLanguageConfig();

    TWireLanguageID GetDefaultLanguageID() override;
    void SaveDefaultLanguage(const TWireLanguageID& language) override;

    static QString ConfigFileName();
    static QString LegacyConfigFileName();

private:
    void MigrateLegacyConfig();
};

class TLanguageMessageLoader : public ILanguageMessageLoader {
public:
    TLanguageMessageLoader(ILanguageDefaultLocale* defaultLocale, IMessageLoaderErrorCallback* errorCallback);

    void LoadLanguage(const TWireLanguageID& fallback, const TWireLanguageID& target,
                      TWireMessageTexts& texts) override;
    void LoadOrignLanguage(const TWireLanguageID& language, TWireMessageTexts& texts) override;
    bool SaveOriginLanguage(const TWireLanguageID& language, const TWireMessageTexts& texts) override;
    QString GetMsgKey(TWireMessageID id) override;

    // The value a pack gives to declare an empty text that is not missing.
    static const QString IgnoreDataValue;

protected:
    virtual QString GetUserPackPath(const QString& langKey);
    // The built-in pack of a language; raises EResNotFound when the program has none.
    virtual std::unique_ptr<QIODevice> GetPackResourceStream(const QString& langKey);

private:
    std::unique_ptr<QIODevice> OpenPackStream(const QString& langKey);
    // key -> value of the pack; raises "UnKnown Error." when the pack yields no stream.
    QHash<QString, QString> ReadPack(const QString& langKey);

    ILanguageDefaultLocale* FDefaultLocale;
    IMessageLoaderErrorCallback* FLoaderErrorCallback;
};
