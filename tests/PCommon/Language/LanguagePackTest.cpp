/*
 * Checks how a message identifier ends up as a translated text: the key table names it, a language
 * pack supplies the value, and a loader fills an array indexed by identifier. Around that stand
 * the list of languages from language.xml and the saved choice with its older ini form. PackOf and
 * FullPack put packs together; user packs are written into a data folder, while FakeEnglishLoader
 * swaps the built-in English one in memory. The loader tests share a fixture whose callback
 * gathers the missing-key reports of successive loads until it is cleared.
 */
#include <gtest/gtest.h>
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/ULanguageMessageLoader.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.FileReader.h"
#include "Tavren/USysUtils.h"
#include <QBuffer>
#include <QSet>

namespace {

// Answers as the language manager does, without the manager.
class BuiltInLocale : public ILanguageDefaultLocale {
public:
    // Looks the key up in the row of each locale. The comparison is exact and case-sensitive, so
    // "en-us" or a key with blanks round it does not count as a default language.
    bool IsDefaultLanguage(const QString& key) override
    {
        for (const QStringList& keys : LocaleLanguageKeys)
            if (keys.contains(key))
                return true;
        return false;
    }
    TWireLanguageLocale GetLanguageLocale(const QString&) override { return mslEnglish; }
    // The locale is used directly as an index, so the key table needs a row for any locale passed
    // in.
    QStringList GetDefaultLanguageListByLocale(TWireLanguageLocale locale) override { return LocaleLanguageKeys[locale]; }
};

// Keeps the reports in the order they arrive, so a test can check how often the loader called as
// well as what it said.
class RecordingCallback : public IMessageLoaderErrorCallback {
public:
    void CallbackLoadErrorInfo(bool isBuiltIn, const QString& info) override
    {
        Calls.append({isBuiltIn, info});
    }
    QList<QPair<bool, QString>> Calls;
};

// A loader whose built-in English pack is a text of the test's own.
class FakeEnglishLoader : public TLanguageMessageLoader {
public:
    using TLanguageMessageLoader::TLanguageMessageLoader;
    // Null means "use the shipped pack". An empty but non-null array would count as a pack of the
    // test's own with no lines in it.
    QByteArray EnglishPack;
protected:
    // Replaces the stream for en-US alone; other keys go to the base class, so packs that are not
    // built in still fail the way the real loader makes them fail.
    std::unique_ptr<QIODevice> GetPackResourceStream(const QString& key) override
    {
        if (key != QLatin1String("en-US") || EnglishPack.isNull())
            return TLanguageMessageLoader::GetPackResourceStream(key);
        auto buffer = std::make_unique<QBuffer>();
        // The data has to be set before the buffer is opened, because an open QBuffer refuses new
        // data. The buffer holds its own byte array, so the stream stays valid independently of
        // EnglishPack.
        buffer->setData(EnglishPack);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
};

const TWireLanguageID English{TWireLangCode::en_US, QStringLiteral("en-US"), QStringLiteral("English")};
// Carries the code en_US although its key is de-DE: the key is what tells it apart.
// SavedListHoldsOnlyUserLanguages expects the same code on the entry read back from the file.
const TWireLanguageID German{TWireLangCode::en_US, QStringLiteral("de-DE"), QStringLiteral("Deutsch")};

// Writes one "Key=Value" line per row, in the given order, as UTF-8 without a byte-order mark.
// Nothing is escaped, so a value with a real line break would split into two lines; tests write
// the characters \r\n as text instead.
QByteArray PackOf(const QList<QPair<QString, QString>>& rows)
{
    QByteArray bytes;
    for (const auto& row : rows)
        bytes += (row.first + QLatin1Char('=') + row.second + QStringLiteral("\r\n")).toUtf8();
    return bytes;
}

// A complete pack: every key with "<Key> text", then the given overrides.
QByteArray FullPack(const QList<QPair<QString, QString>>& overrides = {}, const QSet<QString>& without = {})
{
    QList<QPair<QString, QString>> rows;
    // Casting the counter to an identifier relies on the identifiers running from 0 to
    // WireMessageCount - 1 without gaps.
    for (std::size_t i = 0; i < WireMessageCount; ++i) {
        const QString key = GetMessageKey(static_cast<TWireMessageID>(i));
        if (!without.contains(key))
            rows.append({key, key + QStringLiteral(" text")});
    }
    // Overrides follow the generated lines, so an overridden key stands in the pack twice and the
    // later line has to win: "Cancel=Cancel text" and then "Cancel=Abbrechen" gives "Abbrechen".
    // The without set filters just the generated lines, not the overrides.
    rows += overrides;
    return PackOf(rows);
}

// A fresh data folder, the English error texts and a loader's two collaborators.
class LanguagePack : public ::testing::Test {
protected:
    // These texts live outside the fixture, so they are set again before each test;
    // MissingPacksFailAsTheirKindSays compares the English wording.
    void SetUp() override { LanguageErrorTexts = EnglishLanguageErrorTexts; }
    DataFolderScope data;
    BuiltInLocale locale;
    RecordingCallback callback;
};

TEST(MessageTable, KeysAreTheIdentifierNamesWithoutPrefix)
{
    const struct { TWireMessageID id; const char* key; } cases[] = {
        {msgOK, "OK"}, {msgCancel, "Cancel"}, {msgYesIKnow, "YesIKnow"},
        {msgDragAppendRow, "DragAppendRow"}, {msgWirefoldCloud, "WirefoldCloud"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMessageKey(c.id), QLatin1String(c.key));
    // Identifiers count from 0, so the last one is the count less one. A new identifier behind
    // msgWirefoldCloud breaks this line.
    EXPECT_EQ(static_cast<std::size_t>(msgWirefoldCloud), WireMessageCount - 1) << "WirefoldCloud closes the list";
    // Pins the numeric values 0 to 8. Swapping two identifiers together with their keys would pass
    // the name checks above but fail here.
    const char* firstNine[] = {"OK", "Cancel", "Yes", "No", "YesIKnow", "Confirm", "Help", "Exit", "Close"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(GetMessageKey(static_cast<TWireMessageID>(i)), QLatin1String(firstNine[i]));
}

TEST(MessageTable, EnglishPackDefinesExactlyTheKnownKeys)
{
    // The resource name has an underscore where the language key "en-US" has a hyphen.
    std::unique_ptr<QIODevice> stream = CreateRCDataStream(QStringLiteral("language_en_US"));
    ASSERT_TRUE(stream) << "the English pack is built in";
    const QByteArray bytes = stream->readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "UTF-8 with a byte-order mark";
    EXPECT_TRUE(bytes.contains("\r\n"));
    // In a file with CR LF ends a blank line reads \r\n\r\n, so two line feeds side by side mean
    // an empty line ended by LF alone.
    EXPECT_FALSE(bytes.contains("\n\n")) << "CR LF line ends only";

    // The stream has been read to its end, so the parser gets the same bytes through a buffer.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TProperties pack;
    pack.LoadFromStream(buffer);
    QSet<QString> known;
    for (std::size_t i = 0; i < WireMessageCount; ++i) {
        const QString key = GetMessageKey(static_cast<TWireMessageID>(i));
        known.insert(key);
        // Together with the loop below this makes the two key sets equal. An empty value fails
        // too, so a text that is meant to be blank needs a marker in the pack, such as the
        // __IgnoreDataValue__ used further down.
        EXPECT_FALSE(pack.GetProperty(key).isEmpty()) << "no English text for " << key.toStdString();
    }
    for (int i = 0; i < pack.GetCount(); ++i)
        EXPECT_TRUE(known.contains(pack.Item(i).Name)) << "stale pack line " << pack.Item(i).Name.toStdString();
}

TEST(LanguageList, BuiltInsFirstFileEntriesAppendedOnce)
{
    DataFolderScope data;
    BuiltInLocale locale;
    {
        TLanguageListLoader loader(&locale);
        // The lookup does not load the list by itself; it answers from what GetApplyLanguages has
        // read. A missing language.xml counts as a successful read, so afterwards the built-in
        // ja-JP is known.
        EXPECT_FALSE(loader.CheckLanguageExist(QStringLiteral("en-US"))) << "nothing is known before the list is read";
        const TWireLanguageIDs list = loader.GetApplyLanguages();
        ASSERT_EQ(list.size(), 4u) << "no language.xml: the built-in languages";
        EXPECT_EQ(list, BuiltInLanguageList());
        EXPECT_TRUE(loader.CheckLanguageExist(QStringLiteral("ja-JP")));
        EXPECT_THROW(loader.GetLanguageID(QStringLiteral("de-DE")), Exception);
    }
    // Covers a free root name, a key that is already built in, a comment node, blanks round key
    // and name, a repeated key and a missing name. Four built-in languages plus de-DE and fr-FR
    // make the six expected below.
    data.Write(QStringLiteral("language/language.xml"),
        "<?xml version=\"1.0\"?>\n<anyroot>\n"
        "  <language langKey=\"en-US\" langDisplay=\"Englisch\"/>\n"
        "  <!-- a comment is no entry -->\n"
        "  <language langKey=\" de-DE \" langDisplay=\" Deutsch \"/>\n"
        "  <language langKey=\"de-DE\" langDisplay=\"Second\"/>\n"
        "  <language langKey=\"fr-FR\"/>\n"
        "</anyroot>\n");
    // A new loader, because the first one keeps the list it has already read.
    TLanguageListLoader loader(&locale);
    const TWireLanguageIDs list = loader.GetApplyLanguages();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[2].LangDisplay, QStringLiteral("English")) << "a file entry never replaces a built-in one";
    EXPECT_EQ(list[4].LangKey, QStringLiteral("de-DE"));
    EXPECT_EQ(list[4].LangDisplay, QStringLiteral("Deutsch")) << "trimmed; the first of two entries wins";
    EXPECT_EQ(list[5].LangKey, QStringLiteral("fr-FR"));
    EXPECT_TRUE(list[5].LangDisplay.isEmpty());
    EXPECT_EQ(loader.GetLanguageID(QStringLiteral("de-DE")).LangDisplay, QStringLiteral("Deutsch"));
}

TEST(LanguageList, UnreadableListGivesBuiltInsAndIsReadAgain)
{
    DataFolderScope data;
    BuiltInLocale locale;
    // The text breaks off inside an attribute, so it cannot be parsed as XML, unlike the absent
    // file of the test above.
    const QString path = data.Write(QStringLiteral("language/language.xml"), "<languages><language langKey=");
    TLanguageListLoader loader(&locale);
    EXPECT_EQ(loader.GetApplyLanguages(), BuiltInLanguageList());
    EXPECT_FALSE(loader.CheckLanguageExist(QStringLiteral("en-US"))) << "a failed read is not cached";

    data.Write(QStringLiteral("language/language.xml"), "<languages><language langKey=\"de-DE\" langDisplay=\"Deutsch\"/></languages>");
    EXPECT_EQ(loader.GetApplyLanguages().size(), 5u) << "the next request reads the file again";
    EXPECT_TRUE(loader.CheckLanguageExist(QStringLiteral("de-DE")));
}

TEST(LanguageList, SavedListHoldsOnlyUserLanguages)
{
    DataFolderScope data;
    BuiltInLocale locale;
    TWireLanguageIDs languages = BuiltInLanguageList();
    languages.push_back(German);
    // The loader is a temporary and keeps nothing for the checks, which have to find German in the
    // file itself.
    TLanguageListLoader(&locale).SaveLanguageTypes(languages);

    pugi::xml_document doc;
    LoadXmlFromFile(doc, QDir(GetLanguageFolder()).filePath(QStringLiteral("language.xml")));
    EXPECT_STREQ(doc.document_element().name(), "languages");
    int count = 0;
    for (pugi::xml_node node : doc.document_element().children("language")) {
        ++count;
        EXPECT_EQ(ReadXmlAttrStr(node, "langKey"), German.LangKey);
        EXPECT_EQ(ReadXmlAttrStr(node, "langDisplay"), German.LangDisplay);
    }
    // Without this count the checks in the loop would pass on a file with no language element at
    // all.
    EXPECT_EQ(count, 1);
    TLanguageListLoader reader(&locale);
    EXPECT_EQ(reader.GetApplyLanguages().back(), (TWireLanguageID{TWireLangCode::en_US, German.LangKey, German.LangDisplay}));
}

TEST(LanguageConfig, SavedChoiceRoundTripsAndLegacyChoiceMigratesOnce)
{
    const struct { const char* oldKey; const char* newKey; } cases[] = {
        {"Chinese", "zh-CN"}, {"ChineseTraditional", "zh-TW"}, {" English ", "en-US"}, {"de-DE", "de-DE"},
    };
    for (const auto& c : cases) {
        // Each case needs its own folder: once a choice has been migrated it is the saved one, and
        // the next old file would be ignored.
        DataFolderScope data;
        data.Write(QStringLiteral("config/language.ini"),
            QStringLiteral("[Default]\r\nlangKey=%1\r\nlangDisplay=Shown Name\r\n").arg(QLatin1String(c.oldKey)).toUtf8());
        TLanguageConfig config;
        const TWireLanguageID saved = config.GetDefaultLanguageID();
        EXPECT_EQ(saved.LangKey, QLatin1String(c.newKey)) << c.oldKey;
        EXPECT_EQ(saved.LangDisplay, QStringLiteral("Shown Name"));
        EXPECT_TRUE(QFileInfo::exists(TLanguageConfig::LegacyConfigFileName())) << "the old file stays";
    }

    DataFolderScope data;
    EXPECT_TRUE(TLanguageConfig().GetDefaultLanguageID().LangKey.isEmpty()) << "nothing saved";
    TLanguageConfig().SaveDefaultLanguage(German);
    // Written after German was saved, so both an old and a new choice exist; had the old file won,
    // the key would be zh-CN.
    data.Write(QStringLiteral("config/language.ini"), "[Default]\r\nlangKey=Chinese\r\n");
    TLanguageConfig config;
    EXPECT_EQ(config.GetDefaultLanguageID().LangKey, German.LangKey) << "an existing choice is never overwritten";
    TProperties file;
    file.LoadFromFile(TLanguageConfig::ConfigFileName());
    // Stops the test before Item(0) and Item(1) are read from a shorter list.
    ASSERT_EQ(file.GetCount(), 2);
    EXPECT_EQ(file.Item(0).Name, QStringLiteral("langKey"));
    EXPECT_EQ(file.Item(1).Name, QStringLiteral("langDisplay"));
}

TEST_F(LanguagePack, UserPackFallsBackAndReportsMissingKeys)
{
    FakeEnglishLoader loader(&locale, &callback);
    loader.EnglishPack = FullPack();
    // The mark and the comment line come first and must not disturb the keys. OK and Yes are left
    // out, Exit is empty, Help holds the marker for a blank text, and Close holds a backslash
    // escape as plain characters.
    data.Write(QStringLiteral("language/de-DE.property"),
        QByteArray("\xEF\xBB\xBF; comment line\r\n") +
        FullPack({{QStringLiteral("Cancel"), QStringLiteral("Abbrechen")},
                  {QStringLiteral("Help"), QStringLiteral("__IgnoreDataValue__")},
                  {QStringLiteral("Exit"), QString()},
                  {QStringLiteral("Close"), QStringLiteral("Zeile eins\\r\\nZeile zwei")}},
                 {QStringLiteral("OK"), QStringLiteral("Yes")}));

    TWireMessageTexts texts;
    loader.LoadLanguage(English, German, texts);
    EXPECT_EQ(texts[msgOK], QStringLiteral("OK text")) << "missing key: the fallback language's text";
    EXPECT_EQ(texts[msgYes], QStringLiteral("Yes text"));
    EXPECT_EQ(texts[msgExit], QStringLiteral("Exit text")) << "an empty value counts as missing";
    EXPECT_EQ(texts[msgCancel], QStringLiteral("Abbrechen"));
    // The marker prevents the fallback: without it the text would be "Help text", and Help would
    // be reported with the others.
    EXPECT_EQ(texts[msgHelp], QString()) << "declared empty";
    EXPECT_EQ(texts[msgClose], QStringLiteral("Zeile eins\r\nZeile zwei"));
    ASSERT_EQ(callback.Calls.size(), 1);
    EXPECT_FALSE(callback.Calls[0].first);
    // The three keys have the identifiers 0, 2 and 7. They come in one call, whose flag is false
    // because the pack is a user's.
    EXPECT_EQ(callback.Calls[0].second,
        QStringLiteral("Keyword: OK is missing\r\nKeyword: Yes is missing\r\nKeyword: Exit is missing\r\n"))
        << "one line per key, in identifier order";

    TWireMessageTexts raw;
    // A raw load takes the German pack alone, so the missing OK stays empty instead of coming from
    // English.
    loader.LoadOrignLanguage(German, raw);
    EXPECT_EQ(raw[msgClose], QStringLiteral("Zeile eins\\r\\nZeile zwei")) << "a raw load keeps the escape";
    EXPECT_EQ(raw[msgHelp], QStringLiteral("__IgnoreDataValue__"));
    EXPECT_EQ(raw[msgOK], QString());
}

TEST_F(LanguagePack, BuiltInPackReportsWithoutFallback)
{
    FakeEnglishLoader loader(&locale, &callback);
    // The second argument drops the generated AniDelayPlay line as well, so the marker is its one
    // line in the pack. Both texts end up empty, but just Confirm is reported.
    loader.EnglishPack = FullPack({{QStringLiteral("AniDelayPlay"), QStringLiteral("__IgnoreDataValue__")}},
                                  {QStringLiteral("Confirm"), QStringLiteral("AniDelayPlay")});
    TWireMessageTexts texts;
    loader.LoadLanguage(English, English, texts);
    EXPECT_TRUE(texts[msgConfirm].isEmpty());
    EXPECT_TRUE(texts[msgAniDelayPlay].isEmpty());
    ASSERT_EQ(callback.Calls.size(), 1);
    EXPECT_TRUE(callback.Calls[0].first);
    EXPECT_EQ(callback.Calls[0].second, QStringLiteral("Keyword: Confirm is missing\r\n"));

    callback.Calls.clear();
    // The base class reads the shipped pack. The same array is filled again, so "OK text" from the
    // first load has to be overwritten.
    TLanguageMessageLoader shipped(&locale, &callback);
    shipped.LoadLanguage(English, English, texts);
    EXPECT_TRUE(callback.Calls.isEmpty()) << "the shipped English pack is complete";
    EXPECT_EQ(texts[msgOK], QStringLiteral("OK"));
    EXPECT_EQ(texts[msgSet], QStringLiteral("Options"));
    EXPECT_EQ(texts[msgModule], QStringLiteral("Folder"));
    EXPECT_EQ(texts[msgDragAppendRow], QStringLiteral("Click to insert a row\r\ndrag to insert multiple rows"));
    EXPECT_TRUE(texts[msgAniDelayPlay].isEmpty());
    EXPECT_FALSE(texts[msgTransToImageTips].isEmpty()) << "blanks round the equals sign";
    EXPECT_FALSE(texts[msgTransToImageTips].startsWith(QLatin1Char(' ')));
    // Texts keep their blanks at the end: a reason follows them.
    EXPECT_EQ(texts[msgProjectOpenErrorByExtractImage], QStringLiteral("Failed to load image. "));
    EXPECT_TRUE(texts[msgProjectReadErrorByFileIsOccupied].endsWith(QLatin1String("in use by another program. ")));
    EXPECT_EQ(texts[msgProjectPageTrash], QStringLiteral("Recycle Bin"));
}

TEST_F(LanguagePack, TextsKeepTheirTrailingBlanksButNotTheBlanksAfterTheEqualsSign)
{
    FakeEnglishLoader loader(&locale, &callback);
    // Blanks and tabs after the equals sign go, those at the end stay. The marker is still
    // recognised with a blank behind it, and a value made of blanks counts as missing.
    loader.EnglishPack = FullPack({{QStringLiteral("Confirm"), QStringLiteral(" \tSure?  ")},
                                   {QStringLiteral("AniDelayPlay"), QStringLiteral("__IgnoreDataValue__ ")},
                                   {QStringLiteral("Cancel"), QStringLiteral("   ")}},
                                  {});
    TWireMessageTexts texts;
    loader.LoadLanguage(English, English, texts);
    EXPECT_EQ(texts[msgConfirm], QStringLiteral("Sure?  "));
    EXPECT_TRUE(texts[msgAniDelayPlay].isEmpty());
    EXPECT_TRUE(texts[msgCancel].isEmpty());
    ASSERT_EQ(callback.Calls.size(), 1);
    EXPECT_EQ(callback.Calls[0].second, QStringLiteral("Keyword: Cancel is missing\r\n"));

    // Other property files keep trimming their values.
    TProperties plain;
    QBuffer buffer;
    buffer.setData("langKey = en-US \r\n");
    buffer.open(QIODevice::ReadOnly);
    plain.LoadFromStream(buffer);
    // The blank before the equals sign must go as well, or looking up langKey would find nothing.
    EXPECT_EQ(plain.GetProperty(QStringLiteral("langKey")), QStringLiteral("en-US"));
}

TEST_F(LanguagePack, MissingPacksFailAsTheirKindSays)
{
    TLanguageMessageLoader loader(&locale, &callback);
    TWireMessageTexts texts;
    try {
        loader.LoadLanguage(English, German, texts);
        // FAIL leaves the test by returning, not by throwing, so the handler below cannot swallow
        // it.
        FAIL() << "a user pack without file must fail";
    } catch (const ETavrenError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Language file not found."));
    }
    for (const char* key : {"zh-CN", "zh-TW", "ja-JP"}) {
        // All three carry the code zh_CN; the key picks the pack. A missing built-in pack raises
        // EResNotFound, where a missing user file raised ETavrenError.
        const TWireLanguageID language{TWireLangCode::zh_CN, QLatin1String(key), QString()};
        EXPECT_THROW(loader.LoadLanguage(English, language, texts), EResNotFound) << key << " is not shipped";
    }
    EXPECT_TRUE(callback.Calls.isEmpty());
}

TEST_F(LanguagePack, SavedOriginPackReadsBackAsUserPack)
{
    TLanguageMessageLoader loader(&locale, &callback);
    TWireMessageTexts raw;
    loader.LoadOrignLanguage(English, raw);
    // The umlaut lies outside ASCII, so a wrong encoding on either side would show in the final
    // comparison.
    raw[msgOK] = QStringLiteral("Jawohl ä");
    ASSERT_TRUE(loader.SaveOriginLanguage(German, raw));

    const QByteArray bytes = testsupport::readFile(QDir(GetLanguageFolder()).filePath(QStringLiteral("de-DE.property")));
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE")) << "UTF-16 with a byte-order mark";
    TWireMessageTexts back;
    loader.LoadOrignLanguage(German, back);
    // Compares all texts, so markers and escapes from the English pack have to survive saving and
    // reading unchanged.
    EXPECT_EQ(back, raw);
}

} // namespace
