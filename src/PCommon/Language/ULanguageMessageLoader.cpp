/*
 * Reads and writes the language list, the saved choice and the texts of a pack. GetApplyLanguages
 * fills the list that CheckLanguageExist and GetLanguageID search, so it has to succeed before
 * they can find anything. LoadLanguage gets key and value pairs through ReadPack and
 * OpenPackStream, then turns them into one text per message identifier. Trouble with the list file
 * or the saved choice ends in a default or empty value, while a pack that cannot be opened raises
 * an exception to the caller.
 */
#include "PCommon/Language/ULanguageMessageLoader.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.FileReader.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.MemIniFile.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// ---- TLanguageListLoader ----------------------------------------------------------------

TLanguageListLoader::TLanguageListLoader(ILanguageDefaultLocale* defaultLocale)
    : FDefaultLocale(defaultLocale)
{
    // The raw pointer is kept for SaveLanguageTypes, so the service must outlive this loader.
    AssertCondition(defaultLocale != nullptr, QStringLiteral(__FILE__));
}

QString TLanguageListLoader::GetLanguageXmlPath()
{
    return QDir(GetLanguageFolder()).filePath(QStringLiteral("language.xml"));
}

TWireLanguageIDs TLanguageListLoader::ReadLanguageList()
{
    TWireLanguageIDs list;
    const QString path = GetLanguageXmlPath();
    if (!QFileInfo::exists(path))
        return list;
    pugi::xml_document doc;
    LoadXmlFromFile(doc, path);
    // Built-in languages go in first and win over the file: an entry with langKey "en-US" is
    // dropped, while a new key such as "fr-FR" takes fifth place. Of two equal new keys the first
    // stays, because the check also covers entries added by this loop.
    list = BuiltInLanguageList();
    for (pugi::xml_node node = doc.document_element().first_child(); node; node = node.next_sibling()) {
        // Siblings can be text or comments as well as elements; the element's name is not checked,
        // only its attributes are read.
        if (node.type() != pugi::node_element)
            continue;
        TWireLanguageID language;
        language.LangKey = ReadXmlAttrStr(node, "langKey").trimmed();
        language.LangDisplay = ReadXmlAttrStr(node, "langDisplay").trimmed();
        const bool known = std::any_of(list.begin(), list.end(),
            [&](const TWireLanguageID& entry) { return entry.LangKey == language.LangKey; });
        if (!known)
            list.push_back(language);
    }
    return list;
}

// The first successful read is kept for the life of the object, so later changes to the file do
// not show. A missing file counts as success and yields the built-in list.
TWireLanguageIDs TLanguageListLoader::GetApplyLanguages()
{
    if (FIsLoaded)
        return FLanguageList;
    try {
        TWireLanguageIDs list = ReadLanguageList();
        FLanguageList = list.empty() ? BuiltInLanguageList() : std::move(list);
        FIsLoaded = true;
        return FLanguageList;
    } catch (const std::exception& e) {
        // An unreadable list leaves the built-in languages; the next request reads again.
        TLogger::GetInstance()->Error(QStringLiteral("TLanguageIDLoader.GetLanguages ") + ExceptionMessage(e));
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TLanguageIDLoader.GetLanguages error."));
    }
    // This list is returned but not stored: after a failed read CheckLanguageExist and
    // GetLanguageID still search an empty FLanguageList.
    return BuiltInLanguageList();
}

void TLanguageListLoader::SaveLanguageTypes(const TWireLanguageIDs& languages)
{
    try {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("languages");
        for (const TWireLanguageID& language : languages) {
            // Built-in languages are left out because ReadLanguageList adds them by itself; only
            // additional ones need to be in the file.
            if (FDefaultLocale->IsDefaultLanguage(language.LangKey))
                continue;
            pugi::xml_node node = root.append_child("language");
            WriteXmlAttrStr(node, "langKey", language.LangKey);
            WriteXmlAttrStr(node, "langDisplay", language.LangDisplay);
        }
        const QString path = GetLanguageXmlPath();
        EnsureFileDirectory(path);
        SaveXmlToFile(doc, path);
    } catch (...) {
        // Writing the list is a convenience; a failure must not disturb the caller.
        LogHandledException(QStringLiteral("TLanguageListLoader.SaveLanguageTypes"));
    }
}

bool TLanguageListLoader::CheckLanguageExist(const QString& langKey)
{
    return std::any_of(FLanguageList.begin(), FLanguageList.end(),
        [&](const TWireLanguageID& entry) { return entry.LangKey == langKey; });
}

// An unknown key raises an error instead of giving an empty entry, so check with
// CheckLanguageExist first when the key may be absent.
TWireLanguageID TLanguageListLoader::GetLanguageID(const QString& langKey)
{
    for (const TWireLanguageID& entry : FLanguageList) {
        if (entry.LangKey == langKey)
            return entry;
    }
    RaiseUnknownError();
}

// ---- TLanguageConfig --------------------------------------------------------------------

TLanguageConfig::TLanguageConfig()
{
    MigrateLegacyConfig();
}

QString TLanguageConfig::ConfigFileName()
{
    return QDir(GetConfigFolder()).filePath(QStringLiteral("language.property"));
}

QString TLanguageConfig::LegacyConfigFileName()
{
    return QDir(GetConfigFolder()).filePath(QStringLiteral("language.ini"));
}

void TLanguageConfig::MigrateLegacyConfig()
{
    try {
        // An existing new file means a choice was already saved and must not be overwritten. The
        // old file is left in place, so it is the new file that stops a second migration; if
        // saving fails, the next construction tries again.
        if (QFileInfo::exists(ConfigFileName()) || !QFileInfo::exists(LegacyConfigFileName()))
            return;
        TMemoryIniFile ini;
        ini.LoadFromFile(LegacyConfigFileName());
        TWireLanguageID language;
        language.LangDisplay = ini.ReadString(QStringLiteral("Default"), QStringLiteral("langDisplay"), QString());
        const QString oldKey = ini.ReadString(QStringLiteral("Default"), QStringLiteral("langKey"), QString());
        const QString trimmed = oldKey.trimmed();
        // Older files hold language names where keys are now used: "Chinese" becomes "zh-CN". A
        // value that matches none of the three names is taken over as it stands, untrimmed.
        if (trimmed == QLatin1String("Chinese"))
            language.LangKey = QStringLiteral("zh-CN");
        else if (trimmed == QLatin1String("ChineseTraditional"))
            language.LangKey = QStringLiteral("zh-TW");
        else if (trimmed == QLatin1String("English"))
            language.LangKey = QStringLiteral("en-US");
        else
            language.LangKey = oldKey;
        SaveDefaultLanguage(language);
    } catch (...) {
        // The old choice is only a preference; without it the default language applies.
        LogHandledException(QStringLiteral("TLanguageConfig.MigrateLegacyConfig"));
    }
}

TWireLanguageID TLanguageConfig::GetDefaultLanguageID()
{
    TWireLanguageID language;
    try {
        if (!QFileInfo::exists(ConfigFileName()))
            return language;
        TProperties properties;
        properties.LoadFromFile(ConfigFileName());
        language.LangKey = properties.GetProperty(QStringLiteral("langKey"));
        language.LangDisplay = properties.GetProperty(QStringLiteral("langDisplay"));
    } catch (...) {
        // An exception may come after the key was already read; resetting both fields keeps a
        // half-read choice from being returned.
        language = TWireLanguageID();
    }
    return language;
}

// Failures are logged and not reported to the caller, so a return does not prove that the choice
// was written.
void TLanguageConfig::SaveDefaultLanguage(const TWireLanguageID& language)
{
    try {
        TProperties properties;
        properties.SetProperty(QStringLiteral("langKey"), language.LangKey);
        properties.SetProperty(QStringLiteral("langDisplay"), language.LangDisplay);
        EnsureDirectory(GetConfigFolder());
        properties.SaveToFile(ConfigFileName());
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TLanguageConfig.SaveDefaultLanguage") + ExceptionMessage(e));
    } catch (...) {
        TLogger::GetInstance()->Error(QStringLiteral("TLanguageConfig.SaveDefaultLanguage"));
    }
}

// ---- TLanguageMessageLoader ---------------------------------------------------------------

const QString TLanguageMessageLoader::IgnoreDataValue = QStringLiteral("__IgnoreDataValue__");

TLanguageMessageLoader::TLanguageMessageLoader(ILanguageDefaultLocale* defaultLocale,
                                               IMessageLoaderErrorCallback* errorCallback)
    : FDefaultLocale(defaultLocale), FLoaderErrorCallback(errorCallback)
{
    AssertCondition(defaultLocale != nullptr, QStringLiteral(__FILE__));
    AssertCondition(errorCallback != nullptr, QStringLiteral(__FILE__));
}

QString TLanguageMessageLoader::GetMsgKey(TWireMessageID id)
{
    return GetMessageKey(id);
}

QString TLanguageMessageLoader::GetUserPackPath(const QString& langKey)
{
    return QDir(GetLanguageFolder()).filePath(langKey + QStringLiteral(".property"));
}

// Resource names use underscores: "zh-CN" looks for "language_zh_CN", and the error text shows
// that name in upper case.
std::unique_ptr<QIODevice> TLanguageMessageLoader::GetPackResourceStream(const QString& langKey)
{
    QString name = QStringLiteral("language_") + langKey;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    std::unique_ptr<QIODevice> stream = CreateRCDataStream(name);
    if (!stream)
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name.toUpper()));
    return stream;
}

// The key alone decides the source: a built-in language comes from the resources even if a user
// file of that name exists. A missing user file raises its own error, whereas one that cannot be
// opened or read gives a null stream, which ReadPack turns into an exception.
std::unique_ptr<QIODevice> TLanguageMessageLoader::OpenPackStream(const QString& langKey)
{
    if (FDefaultLocale->IsDefaultLanguage(langKey))
        return GetPackResourceStream(langKey);
    const QString path = GetUserPackPath(langKey);
    if (!QFileInfo::exists(path))
        throw ETavrenError(LanguageErrorTexts[leLanguageFileNotFound]);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    // The content is copied into memory because the local QFile is closed on return; the caller
    // then owns a stream that no longer depends on the file.
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return nullptr;
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

QHash<QString, QString> TLanguageMessageLoader::ReadPack(const QString& langKey)
{
    std::unique_ptr<QIODevice> stream = OpenPackStream(langKey);
    if (!stream)
        RaiseUnknownError();
    TProperties properties;
    // Every text as the pack writes it: "Failed to load image. " is followed by a reason.
    properties.SetKeepTrailingBlanks(true);
    properties.LoadFromStream(*stream);
    QHash<QString, QString> values;
    values.reserve(properties.GetCount());
    // QHash::insert replaces an earlier value, so if two items share a name the later one counts.
    for (int i = 0; i < properties.GetCount(); ++i)
        values.insert(properties.Item(i).Name, properties.Item(i).Value);
    return values;
}

// The fallback must be a built-in language: the inner call uses it as its own target, and only a
// built-in target ends the recursion. Both packs are read before the loop starts, so a pack that
// fails to open leaves the caller's texts untouched.
void TLanguageMessageLoader::LoadLanguage(const TWireLanguageID& fallback, const TWireLanguageID& target,
                                          TWireMessageTexts& texts)
{
    const bool isBuiltIn = FDefaultLocale->IsDefaultLanguage(target.LangKey);
    TWireMessageTexts fallbackTexts;
    // These texts come back fully processed, with markers cleared and line breaks converted. Keys
    // missing from the fallback pack are reported by this inner call, with isBuiltIn true.
    if (!isBuiltIn)
        LoadLanguage(fallback, fallback, fallbackTexts);

    const QHash<QString, QString> pack = ReadPack(target.LangKey);
    QString errorInfo;
    for (std::size_t i = 0; i < WireMessageCount; ++i) {
        const auto id = static_cast<TWireMessageID>(i);
        const QString key = GetMsgKey(id);
        QString value = pack.value(key);
        // An absent key and an empty value count alike as missing. A user pack then takes the
        // fallback text; a built-in pack keeps an empty one.
        if (value.isEmpty()) {
            errorInfo += KeywordMissingText(key) + QStringLiteral("\r\n");
            if (!isBuiltIn)
                value = fallbackTexts[i];
        }
        // This has to follow the missing check: the marker is not empty, so the key is not
        // reported, and only then does the text become empty.
        if (value.trimmed() == IgnoreDataValue)
            value.clear();
        // Packs spell a line break as the four characters \r\n; here they become a real CR LF, two
        // characters.
        value.replace(QLatin1String("\\r\\n"), QLatin1String("\r\n"));
        texts[i] = value;
    }
    // One call reports all missing keys together, after texts is completely filled, so the result
    // stands even if the callback raises.
    if (!errorInfo.isEmpty() && FLoaderErrorCallback)
        FLoaderErrorCallback->CallbackLoadErrorInfo(isBuiltIn, errorInfo);
}

// Nothing is checked or converted here: markers and written-out line breaks stay, and a missing
// key gives an empty text without a report.
void TLanguageMessageLoader::LoadOrignLanguage(const TWireLanguageID& language, TWireMessageTexts& texts)
{
    const QHash<QString, QString> pack = ReadPack(language.LangKey);
    for (std::size_t i = 0; i < WireMessageCount; ++i)
        texts[i] = pack.value(GetMsgKey(static_cast<TWireMessageID>(i)));
}

// Writes the texts as given to the user pack path and returns false after logging any failure.
// Every identifier gets an entry, including those with an empty text.
bool TLanguageMessageLoader::SaveOriginLanguage(const TWireLanguageID& language, const TWireMessageTexts& texts)
{
    try {
        TMemoryIniFile ini(TTextEncoding::Utf16LE);
        // Message keys keep their case and are looked up by exact text, so the ini must not merge
        // names that differ only in case.
        ini.SetCaseSensitive(true);
        for (std::size_t i = 0; i < WireMessageCount; ++i)
            ini.WriteString(QStringLiteral("Messages"), GetMsgKey(static_cast<TWireMessageID>(i)), texts[i]);
        const QString path = GetUserPackPath(language.LangKey);
        EnsureFileDirectory(path);
        ini.SaveToFile(path);
        return true;
    } catch (...) {
        LogHandledException(QStringLiteral("TLanguageMessageLoader.SaveOriginLanguage"));
        return false;
    }
}
