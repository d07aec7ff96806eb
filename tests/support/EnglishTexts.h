#pragma once
// Forms take their captions from the message table, and the enumeration texts refuse a
// language switch that leaves any of them empty; so suites with forms run with the
// shipped English pack loaded, as the program does at start. A suite registers it once:
//   const auto* const registered = ::testing::AddGlobalTestEnvironment(new testsupport::EnglishTexts);
#include <gtest/gtest.h>
#include "PCommon/Language/ULanguageMessageLoader.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"

namespace testsupport {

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

} // namespace testsupport
