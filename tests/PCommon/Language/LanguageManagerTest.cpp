/*
 * Checks how the language manager picks the start language, switches to another and reports
 * failures. TestFactory hands it a TestLoader, which can serve an English pack from memory, and
 * TestLanguageManager collects its messages in lists. The fixture supplies a data folder, clears
 * the global MessageTexts and counts LanguageChanged signals. A test that needs a further language
 * writes language.xml and the .property pack first, then builds a manager and loads the start
 * language before it switches.
 */
#include <gtest/gtest.h>
#include "PCommon/DataFolderScope.h"
#include "PCommon/Language/ULanguageFactory.h"
#include "PCommon/Language/ULanguageMessageLoader.h"
#include "PCommon/Language/UWireLanguage.h"
#include "PCommon/Language/UWireStrArrays.h"
#include "Tavren/Tavren.FileReader.h"
#include <QBuffer>
#include <QSignalSpy>

// A stand-in with the name and values of the component categories.
namespace LanguageTestEnums {
// This macro and Q_ENUM_NS let moc record the enum's name and values, so that they can be looked
// up as text at run time. Because the namespace stands in a .cpp file, the generated .moc has to
// be included at the end.
Q_NAMESPACE
enum class TWireComsClassify { WcBasic, WcInteractive, WcExtention, WcLayout, WcMobile, WcStatic, WcChart, WcComment };
Q_ENUM_NS(TWireComsClassify)
} // namespace LanguageTestEnums

namespace {

// Records what the manager would show instead of opening modal windows.
class TestLanguageManager : public TLanguageManager {
public:
    using TLanguageManager::TLanguageManager;
    // Holds one entry per call, so its size tells how many windows the user would have met.
    // LoadErrors works the same way.
    QStringList Messages;
    QStringList LoadErrors;
protected:
    void ShowLoadErrors(const QString& errorInfo) override { LoadErrors.append(errorInfo); }
    void ShowMessage(const QString& text) override { Messages.append(text); }
};

// The shipped loaders, but with an English pack of the test's own when one is given.
class TestLoader : public TLanguageMessageLoader {
public:
    TestLoader(ILanguageDefaultLocale* l, IMessageLoaderErrorCallback* c, QByteArray english)
        : TLanguageMessageLoader(l, c), FEnglish(std::move(english)) {}
protected:
    std::unique_ptr<QIODevice> GetPackResourceStream(const QString& key) override
    {
        // isNull() tells "no pack given" from "an empty pack given": an empty array that is not
        // null would still be served. Keys other than en-US go to the shipped loader.
        if (FEnglish.isNull() || key != QLatin1String("en-US"))
            return TLanguageMessageLoader::GetPackResourceStream(key);
        auto buffer = std::make_unique<QBuffer>();
        // Has to come before open(), since QBuffer ignores setData() while it is open. The buffer
        // holds its own QByteArray, so the stream may outlive the loader.
        buffer->setData(FEnglish);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
private:
    QByteArray FEnglish;
};

class TestFactory : public TLanguageFactory {
public:
    // Copied into the loader when CreateMessageLoader runs, so a test has to set it before the
    // manager asks for its loader. Left null, it selects the shipped pack.
    QByteArray English;
    std::shared_ptr<ILanguageMessageLoader> CreateMessageLoader(ILanguageDefaultLocale* l,
                                                                IMessageLoaderErrorCallback* c) override
    {
        return std::make_shared<TestLoader>(l, c, English);
    }
};

// Inserts the entries without escaping them, so they must already be well-formed XML.
QByteArray ListFile(const QString& entries)
{
    return (QStringLiteral("<languages>") + entries + QStringLiteral("</languages>")).toUtf8();
}

// The key also names the pack: the texts for de-DE are expected in language/de-DE.property.
const QByteArray GermanList = ListFile(QStringLiteral("<language langKey=\"de-DE\" langDisplay=\"Deutsch\"/>"));

class LanguageManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageTexts = TWireMessageTexts();
        // Texts of an earlier test must not make a later one pass.
        FSpy = std::make_unique<QSignalSpy>(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged);
    }
    // Reads through a new TLanguageConfig, so the answer comes from the data folder in force at
    // the time of the call, not from a value the manager holds.
    TWireLanguageID Saved() { return TLanguageConfig().GetDefaultLanguageID(); }
    int Announcements() const { return static_cast<int>(FSpy->count()); }

    // Declared first, so HOME points to the new folder before the other members exist and is
    // restored after they are gone.
    DataFolderScope FData;
    TestFactory FFactory;
    std::unique_ptr<QSignalSpy> FSpy;
};

TEST_F(LanguageManagerTest, FirstStartAppliesAndSavesEnglish)
{
    TestLanguageManager manager(&FFactory);
    EXPECT_TRUE(manager.CurrentLanguageID().LangKey.isEmpty());
    ASSERT_TRUE(manager.LoadDefaultLanguage());
    EXPECT_EQ(manager.CurrentLanguageID().LangKey, QStringLiteral("en-US"));
    EXPECT_EQ(manager.CurrentLocale(), mslEnglish);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Saved(), (TWireLanguageID{TWireLangCode::en_US, QStringLiteral("en-US"), QStringLiteral("English")}));
    EXPECT_EQ(MessageTexts[msgOK], QStringLiteral("OK"));
    EXPECT_EQ(MessageTexts[msgCancel], QStringLiteral("Cancel"));
    // The first load counts as a change too, which is why a test expects 2 after its first switch.
    EXPECT_EQ(Announcements(), 1);
    EXPECT_TRUE(manager.Messages.isEmpty());
    EXPECT_TRUE(manager.LoadErrors.isEmpty());
    EXPECT_EQ(LanguageErrorTexts, EnglishLanguageErrorTexts) << "the system language here is never Chinese";
}

// A saved de-DE is applied because the list and its pack are there. The built-in zh-CN, zh-TW and
// ja-JP and the unknown xx-XX end in en-US, and the language applied is saved in turn, so a stored
// zh-CN becomes en-US.
TEST_F(LanguageManagerTest, SavedChoiceDecidesTheStartLanguage)
{
    const struct { const char* saved; const char* applied; } cases[] = {
        {"zh-CN", "en-US"}, {"zh-TW", "en-US"}, {"ja-JP", "en-US"}, {"xx-XX", "en-US"}, {"de-DE", "de-DE"},
    };
    for (const auto& c : cases) {
        // Nested inside the fixture's folder: it takes over HOME for one round and then puts the
        // fixture's path back.
        DataFolderScope data;
        MessageTexts = TWireMessageTexts();
        data.Write(QStringLiteral("language/language.xml"), GermanList);
        data.Write(QStringLiteral("language/de-DE.property"), "Cancel=Abbrechen\r\n");
        // Each case saves the same code, en_US, with a different key. That de-DE is still applied
        // shows that the key decides.
        TLanguageConfig().SaveDefaultLanguage({TWireLangCode::en_US, QLatin1String(c.saved), QStringLiteral("x")});
        TestLanguageManager manager(&FFactory);
        ASSERT_TRUE(manager.LoadDefaultLanguage()) << c.saved;
        EXPECT_EQ(manager.CurrentLanguageID().LangKey, QLatin1String(c.applied)) << c.saved;
        EXPECT_EQ(Saved().LangKey, QLatin1String(c.applied)) << c.saved;
        EXPECT_EQ(manager.CurrentLocale(), mslEnglish);
        if (QLatin1String(c.applied) == QLatin1String("de-DE")) {
            EXPECT_EQ(MessageTexts[msgCancel], QStringLiteral("Abbrechen"));
            EXPECT_EQ(MessageTexts[msgOK], QStringLiteral("OK")) << "English fills the keys the pack lacks";
            ASSERT_EQ(manager.LoadErrors.size(), 1) << "the missing keys are shown once";
            EXPECT_TRUE(manager.LoadErrors[0].startsWith(QStringLiteral("Keyword: OK is missing\r\n")));
            // The space after Cancel limits the match to that key, so longer keys beginning with
            // it do not count.
            EXPECT_FALSE(manager.LoadErrors[0].contains(QStringLiteral("Keyword: Cancel ")));
        } else {
            EXPECT_TRUE(manager.LoadErrors.isEmpty());
        }
    }
}

TEST_F(LanguageManagerTest, SwitchAnnouncesOnceAndRefillsEveryText)
{
    FData.Write(QStringLiteral("language/language.xml"), GermanList);
    QByteArray german;
    for (std::size_t i = 0; i < WireMessageCount; ++i) {
        // Builds a complete pack in which each text names its key: OK gives the line "OK=de OK". A
        // text left over from English is then easy to spot.
        const QString key = GetMessageKey(static_cast<TWireMessageID>(i));
        german += (key + QStringLiteral("=de ") + key + QStringLiteral("\r\n")).toUtf8();
    }
    FData.Write(QStringLiteral("language/de-DE.property"), german);

    TestLanguageManager manager(&FFactory);
    ASSERT_TRUE(manager.LoadDefaultLanguage());
    // A copy, so it stays English when the switch replaces the texts.
    const TWireMessageTexts english = *MessageTexts.Snapshot();
    EXPECT_EQ(EnumStrManager()->GetEnumStr(LanguageTestEnums::TWireComsClassify::WcBasic), MessageTexts[msgBasic]);

    QStringList textsSeenByListener;
    // Ties the connection to this test. Declared after the list, it is destroyed before it, so the
    // global notifier cannot call the lambda once the captured locals are gone.
    QObject context;
    QObject::connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, &context,
                     [&] { textsSeenByListener.append(MessageTexts[msgOK]); });
    ASSERT_TRUE(manager.SwitchLanguage(QStringLiteral("de-DE")));
    EXPECT_EQ(Announcements(), 2);
    EXPECT_EQ(textsSeenByListener, QStringList{QStringLiteral("de OK")}) << "listeners see the new texts";
    for (std::size_t i = 0; i < WireMessageCount; ++i) {
        const QString key = GetMessageKey(static_cast<TWireMessageID>(i));
        EXPECT_EQ(MessageTexts[i], QStringLiteral("de ") + key);
    }
    EXPECT_EQ(EnumStrManager()->GetEnumNameStr(QStringLiteral("TWireComsClassify"), QStringLiteral("WcBasic")),
              QStringLiteral("de Basic")) << "display texts follow the switch";
    EXPECT_EQ(manager.CurrentLocale(), mslEnglish) << "the locale does not follow the language";
    EXPECT_EQ(Saved().LangKey, QStringLiteral("de-DE"));

    // Asking for the current language succeeds and asking for an unknown one fails, but neither
    // announces a change or shows a message, so the count stays at 2.
    EXPECT_TRUE(manager.SwitchLanguage(QStringLiteral("de-DE"))) << "the current language";
    EXPECT_FALSE(manager.SwitchLanguage(QStringLiteral("fr-FR"))) << "an unknown key";
    EXPECT_EQ(Announcements(), 2);
    EXPECT_TRUE(manager.Messages.isEmpty());

    ASSERT_TRUE(manager.SwitchLanguage(QStringLiteral("en-US")));
    EXPECT_TRUE(*MessageTexts.Snapshot() == english);
    EXPECT_EQ(Announcements(), 3);
}

// Here de-DE is listed but has no pack file, which gives a different message from a built-in
// language that cannot be loaded. In each case the texts, the current language and the saved
// choice must stay as they were.
TEST_F(LanguageManagerTest, FailedSwitchKeepsTheTextsAndSaysWhy)
{
    FData.Write(QStringLiteral("language/language.xml"),
                ListFile(QStringLiteral("<language langKey=\"de-DE\" langDisplay=\"Deutsch\"/>")));
    TestLanguageManager manager(&FFactory);
    ASSERT_TRUE(manager.LoadDefaultLanguage());
    const TWireMessageTexts before = *MessageTexts.Snapshot();

    const struct { const char* key; const char* message; } cases[] = {
        {"de-DE", "Language file not found."},
        {"zh-CN", "Error loading default language."},  // built in, but not shipped
        {"ja-JP", "Error loading default language."},
    };
    for (const auto& c : cases) {
        // Messages pile up in the manager across the rounds, so the list is emptied before each
        // attempt.
        manager.Messages.clear();
        EXPECT_FALSE(manager.SwitchLanguage(QLatin1String(c.key))) << c.key;
        EXPECT_EQ(manager.Messages, QStringList{QLatin1String(c.message)}) << c.key;
        EXPECT_TRUE(*MessageTexts.Snapshot() == before) << c.key;
        EXPECT_EQ(manager.CurrentLanguageID().LangKey, QStringLiteral("en-US"));
        EXPECT_EQ(Saved().LangKey, QStringLiteral("en-US"));
    }
    // The single announcement is the one from the start.
    EXPECT_EQ(Announcements(), 1);
}

// Other packs have their gaps filled from English, but a gap in English has nothing behind it. The
// load fails as a whole, and nothing is applied, saved or announced, not even the two texts the
// pack does hold.
TEST_F(LanguageManagerTest, IncompleteBuiltInPackStopsTheStart)
{
    FFactory.English = "OK=OK\r\nCancel=Cancel\r\n";
    TestLanguageManager manager(&FFactory);
    EXPECT_FALSE(manager.LoadDefaultLanguage());
    ASSERT_EQ(manager.LoadErrors.size(), 1);
    EXPECT_TRUE(manager.LoadErrors[0].startsWith(QStringLiteral("Keyword: Yes is missing\r\nKeyword: No is missing\r\n")));
    EXPECT_TRUE(manager.CurrentLanguageID().LangKey.isEmpty());
    EXPECT_TRUE(MessageTexts[msgOK].isEmpty()) << "nothing applied";
    EXPECT_TRUE(Saved().LangKey.isEmpty());
    EXPECT_EQ(Announcements(), 0);
}

TEST_F(LanguageManagerTest, EmptyDisplayTextFailsTheSwitch)
{
    FData.Write(QStringLiteral("language/language.xml"), GermanList);
    // With this value the key yields no display text for TBackupMode.bmNormal, where a key left
    // out would have been filled from English.
    FData.Write(QStringLiteral("language/de-DE.property"), "BackupNormalMode=__IgnoreDataValue__\r\n");
    TestLanguageManager manager(&FFactory);
    ASSERT_TRUE(manager.LoadDefaultLanguage());
    EXPECT_FALSE(manager.SwitchLanguage(QStringLiteral("de-DE")));
    EXPECT_EQ(manager.Messages, QStringList{QStringLiteral("Error loading default language.")});
    try {
        // The switch reports just a general message. Calling the registration directly, on the
        // texts in place after that switch, brings out the exception that names the enum value.
        EnumStrManager()->RegisterEnumTexts();
        FAIL() << "an empty display text must raise";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Key: TBackupMode.bmNormal not set data values."));
    }
}

TEST_F(LanguageManagerTest, LocaleGroupsAndOfferedLanguages)
{
    FData.Write(QStringLiteral("language/language.xml"), GermanList);
    TestLanguageManager manager(&FFactory);
    // de-DE has no pack file in this test and the other built-in packs are not shipped, so English
    // alone is offered. LanguageList() still holds the four built-in languages plus de-DE, which
    // makes five.
    const TWireLanguageIDs offered = manager.ApplyLanugageList();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].LangKey, QStringLiteral("en-US"));
    EXPECT_EQ(manager.LanguageList().size(), 5u);

    // The locale is compared for built-in keys alone; the others must throw. The en-us row shows
    // that keys are matched with exact case.
    const struct { const char* key; bool builtIn; TWireLanguageLocale locale; } cases[] = {
        {"en-US", true, mslEnglish}, {"zh-CN", true, mslChinese}, {"zh-TW", true, mslChinese},
        {"ja-JP", true, mslJapanese}, {"de-DE", false, mslEnglish}, {"en-us", false, mslEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.IsDefaultLanguage(QLatin1String(c.key)), c.builtIn) << c.key;
        if (c.builtIn)
            EXPECT_EQ(manager.GetLanguageLocale(QLatin1String(c.key)), c.locale) << c.key;
        else
            EXPECT_THROW(manager.GetLanguageLocale(QLatin1String(c.key)), Exception) << c.key;
    }
    EXPECT_EQ(manager.GetDefaultLanguageListByLocale(mslChinese), (QStringList{QStringLiteral("zh-CN"), QStringLiteral("zh-TW")}));
    EXPECT_EQ(TLanguageManager::SystemLanguageCode(), TWireLangCode::en_US);
}

// Uses no fixture, since the lookup has to fail whatever language is loaded.
TEST(EnumStrManager, UnregisteredTypeRaises)
{
    try {
        EnumStrManager()->GetEnumNameStr(QStringLiteral("TNoSuchType"), QStringLiteral("nsValue"));
        FAIL() << "an unregistered type must raise";
    } catch (const Exception& e) {
        // The text says that the enum type is not registered, and it gives the type and the value
        // joined by a dot.
        EXPECT_EQ(e.Message(), QStringLiteral("枚举类型: TNoSuchType.nsValue未注册"));
    }
}

} // namespace

#include "LanguageManagerTest.moc"
