/*
 * Holds the constant tables of built-in languages, their locale groups and the English and Chinese
 * error texts, plus the error set in use. Code elsewhere reads these by position, so the order of
 * entries must follow the enums in the header.
 */
#include "PCommon/Language/ULanguageTypes.h"

const std::array<TWireLanguageID, 4> BuiltInLanguages = {{
    {TWireLangCode::zh_CN, QStringLiteral("zh-CN"), QStringLiteral("简体中文")},
    {TWireLangCode::zh_TW, QStringLiteral("zh-TW"), QStringLiteral("繁體中文")},
    {TWireLangCode::en_US, QStringLiteral("en-US"), QStringLiteral("English")},
    {TWireLangCode::ja_JP, QStringLiteral("ja-JP"), QStringLiteral("日本語")},
}};

TWireLanguageIDs BuiltInLanguageList()
{
    return TWireLanguageIDs(BuiltInLanguages.begin(), BuiltInLanguages.end());
}

// Indexed by TWireLanguageLocale: mslChinese is 1 and gives both "zh-CN" and "zh-TW".
const std::array<QStringList, WireLanguageLocaleCount> LocaleLanguageKeys = {{
    {QStringLiteral("en-US")},
    {QStringLiteral("zh-CN"), QStringLiteral("zh-TW")},
    {QStringLiteral("ja-JP")},
}};

// Entries stand in TLanguageErrorIndex order; the Chinese set must match it, and both need "%s" in
// the last text.
const TLanguageErrorTexts EnglishLanguageErrorTexts = {
    QStringLiteral("Error loading default language."),
    QStringLiteral("Error switching language."),
    QStringLiteral("Error loading language type."),
    QStringLiteral("Language file not found."),
    QStringLiteral("String resource is missing"),
    QStringLiteral("Failed to load Wirefold string resource as the following resource is missing:"),
    QStringLiteral("Keyword: %s is missing"),
};

const TLanguageErrorTexts ChineseLanguageErrorTexts = {
    QStringLiteral("加载默认语言出错"),
    QStringLiteral("Wirefold切换语言环境出错"),
    QStringLiteral("获取语言类型出错"),
    QStringLiteral("语言文件未找到"),
    QStringLiteral("字符串资源缺失"),
    QStringLiteral("获取Wirefold所需要的字符串资源失败，以下字符串资源缺失："),
    QStringLiteral("关键字:  %s 缺失"),
};

// Holds seven empty strings until a set is assigned.
TLanguageErrorTexts LanguageErrorTexts;

// Works on a copy, so the template keeps its placeholder: with the English set, key "OK" gives
// "Keyword: OK is missing".
QString KeywordMissingText(const QString& key)
{
    QString text = LanguageErrorTexts[leKeywordMissing];
    return text.replace(QLatin1String("%s"), key);
}
