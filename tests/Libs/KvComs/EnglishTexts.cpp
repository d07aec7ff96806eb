#include <gtest/gtest.h>
#include "PCommon/Language/ULanguageMessageLoader.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"

namespace {

// Forms take their captions from the message table, and the enumeration texts
// refuse a language switch that leaves any of them empty; so these tests run
// with the shipped English pack loaded, as the program does at start.
class EnglishTexts : public ::testing::Environment {
public:
    void SetUp() override
    {
        const TWireLanguageID english{TWireLangCode::en_US, QStringLiteral("en-US"), QStringLiteral("English")};
        TLanguageMessageLoader loader(LanguageManager(), LanguageManager());
        TWireMessageTexts texts;
        loader.LoadLanguage(english, english, texts);
        MessageTexts = texts;
        ASSERT_FALSE(MessageTexts[msgOK].isEmpty());
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

} // namespace
