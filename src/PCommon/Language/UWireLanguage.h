#pragma once
// The language manager: chooses the start language, switches on request, saves the
// choice, and announces every switch to the whole program.
//
// Code that shows texts listens for the announcement and sets its texts again:
//   connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, &X::InitStringResource);
// The announcement runs synchronously inside the switch, so every listener has refreshed
// its texts when SwitchLanguage returns.
#include "PCommon/Language/ULanguageTypes.h"
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// The program-wide channel of language-change notices.
class TLanguageNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void LanguageChanged();
};
TLanguageNotifier* GetLanguageNotifier();

class TLanguageManager : public QObject, public IMessageLoaderErrorCallback, public ILanguageDefaultLocale {
    Q_OBJECT
public:
    explicit TLanguageManager(ILanguageFactory* factory, QObject* parent = nullptr);
    ~TLanguageManager() override;

    // Chooses and applies the start language; false when it cannot (the program then ends).
    bool LoadDefaultLanguage();
    // False at once, without a message, for a key the language list does not know.
    bool SwitchLanguage(const QString& langKey);
    // True when the language was applied or already current.
    bool SwitchLanguage(const TWireLanguageID& language);

    bool IsDefaultLanguage(const QString& langKey) override;
    TWireLanguageLocale GetLanguageLocale(const QString& langKey) override;
    QStringList GetDefaultLanguageListByLocale(TWireLanguageLocale locale) override;
    void CallbackLoadErrorInfo(bool isBuiltIn, const QString& errorInfo) override;

    const TWireLanguageID& CurrentLanguageID() const { return FCurrenLanguage; }
    TWireLangCode CurrentLanguageCode() const { return FCurrenLanguage.LangCode; }
    TWireLanguageLocale CurrentLocale() const { return FCurrentLanguageLocale; }
    TWireLangCode DefaultSystemLangCode() const { return FDefaultSystemLangCode; }
    // Every known language.
    TWireLanguageIDs LanguageList();
    // The languages offered to the user: built-in ones of the English locale group.
    TWireLanguageIDs ApplyLanugageList();

    // The system's language, as the platform locale tells it.
    static TWireLangCode SystemLanguageCode();

protected:
    // Logs and shows the failure of a load or switch.
    virtual void HandleLoadException(const std::exception& e);
    // Shows the missing-key report of a language pack.
    virtual void ShowLoadErrors(const QString& errorInfo);
    // The synchronous message box of a failed load.
    virtual void ShowMessage(const QString& text);

private:
    void ApplyLanguage(const TWireLanguageID& target);
    void NotifyLanguageChanged();
    QString LocaleFallbackKey() const;

    std::shared_ptr<ILanguageConfig> FConfig;
    std::shared_ptr<ILanguageMessageLoader> FMessageLoader;
    std::shared_ptr<ILanguageListLoader> FLanguageListLoader;
    TWireLanguageLocale FCurrentLanguageLocale = mslEnglish;
    TWireLangCode FDefaultSystemLangCode = TWireLangCode::en_US;
    TWireLanguageID FCurrenLanguage;
    QString FLastErrorInfo;
};

// The program's language manager, created on first use.
TLanguageManager* LanguageManager();
