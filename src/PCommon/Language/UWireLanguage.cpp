/*
 * Chooses the language the program starts in, loads its texts into the shared MessageTexts and has
 * the rest of the program refresh what it shows. LoadDefaultLanguage and both SwitchLanguage
 * overloads go through ApplyLanguage, which loads, publishes, saves and then announces, in that
 * order. Failures travel as exceptions up to these entry points, where HandleLoadException turns
 * them into a log entry, a dialog and a false result. Errors in a pack that is not built in do not
 * stop the load: they wait in FLastErrorInfo and are shown once the language is in place.
 */
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Language/FormLanguageStringError.h"
#include "PCommon/Language/ULanguageFactory.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include <QLocale>
#include <QMessageBox>
#include <algorithm>

// A function-local static is built on the first call, so code that runs during static
// initialisation, such as the enumeration text manager, can already connect to it.
TLanguageNotifier* GetLanguageNotifier()
{
    static TLanguageNotifier notifier;
    return &notifier;
}

TLanguageManager::TLanguageManager(ILanguageFactory* factory, QObject* parent)
    : QObject(parent)
{
    AssertCondition(factory != nullptr, QStringLiteral(__FILE__));
    FConfig = factory->CreateConfig();
    FLanguageListLoader = factory->CreateListLoader(this);
    FMessageLoader = factory->CreateMessageLoader(this, this);
    // Must be set before the next statement, which picks the error texts by it. Those texts are
    // kept apart from MessageTexts because a failure can come before any language is loaded.
    FDefaultSystemLangCode = SystemLanguageCode();
    LanguageErrorTexts = (FDefaultSystemLangCode == TWireLangCode::zh_CN || FDefaultSystemLangCode == TWireLangCode::zh_TW)
        ? ChineseLanguageErrorTexts : EnglishLanguageErrorTexts;
}

TLanguageManager::~TLanguageManager() = default;

TWireLangCode TLanguageManager::SystemLanguageCode()
{
    TWireLangCode code = TWireLangCode::en_US;
    const QString language = QLocale::languageToCode(QLocale::system().language());
    if (language == QLatin1String("zh"))
        code = TWireLangCode::zh_CN;
    else if (language == QLatin1String("ja"))
        code = TWireLangCode::ja_JP;
    // This edition ships English only: the Chinese and Japanese system languages fall
    // back to English as well.
    if (code == TWireLangCode::zh_CN || code == TWireLangCode::zh_TW || code == TWireLangCode::ja_JP)
        code = TWireLangCode::en_US;
    return code;
}

bool TLanguageManager::IsDefaultLanguage(const QString& langKey)
{
    AssertCondition(!langKey.isEmpty(), QStringLiteral(__FILE__));
    return std::any_of(LocaleLanguageKeys.begin(), LocaleLanguageKeys.end(),
        [&](const QStringList& keys) { return keys.contains(langKey); });
}

// The position in LocaleLanguageKeys is taken as the locale's value, so the table must keep the
// order of TWireLanguageLocale. A key in no group ends in RaiseUnknownError, which is why the
// callers here ask IsDefaultLanguage first.
TWireLanguageLocale TLanguageManager::GetLanguageLocale(const QString& langKey)
{
    for (int i = 0; i < WireLanguageLocaleCount; ++i) {
        if (LocaleLanguageKeys[i].contains(langKey))
            return static_cast<TWireLanguageLocale>(i);
    }
    RaiseUnknownError();
}

QStringList TLanguageManager::GetDefaultLanguageListByLocale(TWireLanguageLocale locale)
{
    return LocaleLanguageKeys[locale];
}

void TLanguageManager::CallbackLoadErrorInfo(bool isBuiltIn, const QString& errorInfo)
{
    // An error in a built-in language is fatal: thrown during LoadLanguage, it leaves
    // ApplyLanguage before any shared text is replaced.
    if (isBuiltIn)
        throw TLanguageResError(errorInfo);
    FLastErrorInfo = errorInfo;
}

TWireLanguageIDs TLanguageManager::LanguageList()
{
    return FLanguageListLoader->GetApplyLanguages();
}

TWireLanguageIDs TLanguageManager::ApplyLanugageList()
{
    TWireLanguageIDs result;
    for (const TWireLanguageID& language : LanguageList()) {
        // The order of the two tests matters: a key in no locale group has to be dropped by the
        // first, since GetLanguageLocale has no answer for it.
        if (IsDefaultLanguage(language.LangKey) && GetLanguageLocale(language.LangKey) == mslEnglish)
            result.push_back(language);
    }
    return result;
}

QString TLanguageManager::LocaleFallbackKey() const
{
    switch (FCurrentLanguageLocale) {
    case mslChinese:
        return QStringLiteral("zh-CN");
    case mslJapanese:
        return QStringLiteral("ja-JP");
    case mslEnglish:
        break;
    }
    return QStringLiteral("en-US");
}

bool TLanguageManager::LoadDefaultLanguage()
{
    try {
        if (FLanguageListLoader->GetApplyLanguages().empty())
            throw ETavrenError(LanguageErrorTexts[leLoadLanguageType]);
        const TWireLanguageID saved = FConfig->GetDefaultLanguageID();
        // GetLanguageID is asked only for a key the list knows; an empty saved key, or one whose
        // pack is gone, goes on to the default choice below.
        bool accepted = !saved.LangKey.isEmpty() && FLanguageListLoader->CheckLanguageExist(saved.LangKey);
        TWireLanguageID target;
        if (accepted) {
            target = FLanguageListLoader->GetLanguageID(saved.LangKey);
            // A saved Chinese or Japanese choice gives way: this edition ships English only.
            if (IsDefaultLanguage(target.LangKey) && GetLanguageLocale(target.LangKey) != mslEnglish)
                accepted = false;
        }
        if (!accepted) {
            QString key = QStringLiteral("en-US");
            if (FDefaultSystemLangCode == TWireLangCode::zh_CN || FDefaultSystemLangCode == TWireLangCode::zh_TW)
                key = QStringLiteral("zh-CN");
            else if (FDefaultSystemLangCode == TWireLangCode::ja_JP)
                key = QStringLiteral("ja-JP");
            target = FLanguageListLoader->GetLanguageID(key);
        }
        ApplyLanguage(target);
        if (!FLastErrorInfo.isEmpty())
            ShowLoadErrors(FLastErrorInfo);
        return true;
    } catch (const std::exception& e) {
        HandleLoadException(e);
        return false;
    }
}

bool TLanguageManager::SwitchLanguage(const QString& langKey)
{
    if (!FLanguageListLoader->CheckLanguageExist(langKey))
        return false;
    return SwitchLanguage(FLanguageListLoader->GetLanguageID(langKey));
}

bool TLanguageManager::SwitchLanguage(const TWireLanguageID& language)
{
    try {
        ApplyLanguage(language);
        if (!FLastErrorInfo.isEmpty())
            ShowLoadErrors(FLastErrorInfo);
        return true;
    } catch (const std::exception& e) {
        HandleLoadException(e);
        return false;
    }
}

void TLanguageManager::ApplyLanguage(const TWireLanguageID& target)
{
    if (!FLanguageListLoader->CheckLanguageExist(target.LangKey))
        throw ETavrenError(KeywordMissingText(target.LangKey));
    // Choosing the current language again neither reloads, saves nor notifies. At start-up
    // FCurrenLanguage has an empty key, so the first language gets past this test.
    if (target.LangKey == FCurrenLanguage.LangKey)
        return;
    const TWireLanguageID fallback = FLanguageListLoader->GetLanguageID(LocaleFallbackKey());
    // Loading into a local table keeps the old texts and the old language intact when LoadLanguage
    // throws; shared state changes only after it returns.
    TWireMessageTexts texts;
    FMessageLoader->LoadLanguage(fallback, target, texts);
    MessageTexts = texts;
    FCurrenLanguage = target;
    FCurrentLanguageLocale = mslEnglish;
    FConfig->SaveDefaultLanguage(FCurrenLanguage);
    // Comes last because listeners read MessageTexts and the current language inside this call.
    NotifyLanguageChanged();
}

void TLanguageManager::NotifyLanguageChanged()
{
    Q_EMIT GetLanguageNotifier()->LanguageChanged();
}

void TLanguageManager::HandleLoadException(const std::exception& e)
{
    TLogger::GetInstance()->Error(ExceptionMessage(e));
    if (const auto* resError = dynamic_cast<const TLanguageResError*>(&e))
        ShowLoadErrors(resError->Message());
    else if (const auto* tavrenError = dynamic_cast<const ETavrenError*>(&e))
        ShowMessage(tavrenError->Message());
    else
        ShowMessage(LanguageErrorTexts[leLoadDefaultLanguage]);
}

void TLanguageManager::ShowLoadErrors(const QString& errorInfo)
{
    TFrmLanguageStringError form;
    form.setWindowTitle(LanguageErrorTexts[leStringResourceMissingCaption]);
    form.SetHeading(LanguageErrorTexts[leStringResourceMissingHeading]);
    form.SetErrorText(errorInfo);
    form.exec();
    // Without this the next successful switch would show the same report again.
    FLastErrorInfo.clear();
}

void TLanguageManager::ShowMessage(const QString& text)
{
    QMessageBox::critical(nullptr, QString(), text);
}

TLanguageManager* LanguageManager()
{
    // Declared before the manager so that it is built first and destroyed last.
    static TLanguageFactory factory;
    static std::unique_ptr<TLanguageManager> manager = std::make_unique<TLanguageManager>(&factory);
    return manager.get();
}

#include "moc_UWireLanguage.cpp"
