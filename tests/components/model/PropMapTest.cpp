// The property panel's map: table order, look-ups without regard to case, and titles
// that follow the language.
#include <gtest/gtest.h>

#include "FakeComponent.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "components/model/UWirePropConsts.h"

#include <QSet>
#include <stdexcept>

namespace {
// Gives each test a loaded language and a filled map. The message table and the map are shared by
// the process, so a test that changes the texts has to put them back itself.
class PropMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs once per process. A failed load is remembered too, so each later test throws here
        // instead of checking a map without texts.
        static const bool loaded = LanguageManager()->LoadDefaultLanguage();
        if (!loaded)
            throw std::runtime_error("the built-in language pack did not load");
        TPropMap::Initialize();
    }
};

TEST_F(PropMap, TableOrderNamesEditorsAndFlags)
{
    const std::vector<TPropMapEntry> items = TPropMap::GetItems();
    // Stops the test on a wrong size, since the rows below index the table directly.
    ASSERT_EQ(items.size(), 198u);
    for (int i = 0; i < int(items.size()); ++i) {
        EXPECT_EQ(items[i].Index, i);
        EXPECT_FALSE(items[i].Name.isEmpty());
        EXPECT_FALSE(items[i].CategoryID.isEmpty()) << items[i].Name.toStdString();
        EXPECT_FALSE(items[i].PropControlClassName.isEmpty());
    }
    // The positions count from 1 while Index counts from 0: row 165 is read from items[164].
    const struct { int pos; const char* name; const char* title; const char* editor; const char* category; bool s; bool c; float tw; float is; } rows[] = {
        { 1, "Caption", "Caption", "TEdit", "Basic", false, false, 0, 0 },
        { 8, "X", "X", "TKvSpinBox", "Basic", true, false, 12, 92 },
        { 13, "Color", "Color", "TKvComboColorBox", "Basic", true, true, 0, 0 },
        { 27, "UseShadowEffect", "Shadow", "TCheckBox", "Shadow", false, true, 0, 0 },
        { 61, "TextFontFamily", "", "TFontSelector", "Text", false, true, 0, 96 },
        { 63, "TextSize", "", "TNumberComboEdit", "Text", true, true, 0, 52 },
        { 151, "ShowScrollBars", "Show scrollbars", "TCheckBox", "Interactions", false, false, 0, 0 },
        { 165, "HCurlyDirection", "Direction", "TKvComboBox", "Extension", false, true, 0, 0 },
        { 196, "ScrollSpeed", "Scroll speed (px/s)", "TKvSpinBox", "Extension", false, true, 0, 0 },
        { 198, "ColorValue", "Test colour property", "TKvComboColorBox", "Extension", false, true, 0, 0 },
    };
    for (const auto& r : rows) {
        const TPropMapEntry& e = items[r.pos - 1];
        EXPECT_EQ(e.Name, r.name) << r.pos;
        // Trimmed because a title may consist of blanks only, which then matches the empty text in
        // the rows.
        EXPECT_EQ(e.Title.trimmed(), r.title) << r.pos;
        EXPECT_EQ(e.PropControlClassName, r.editor) << r.pos;
        EXPECT_EQ(e.CategoryID, r.category) << r.pos;
        EXPECT_EQ(e.IsSupportState, r.s) << r.pos;
        EXPECT_EQ(e.IsSupportStyleCopy, r.c) << r.pos;
        EXPECT_EQ(e.TitleWidth, r.tw) << r.pos;
        EXPECT_EQ(e.PropItemSize, r.is) << r.pos;
    }
    // Every title is English text.
    for (const TPropMapEntry& e : items)
        for (QChar ch : e.Title + e.CategoryID)
            EXPECT_LT(ch.unicode(), 0x80) << e.Name.toStdString();
}

TEST_F(PropMap, LookUpsFindTheFirstEntryWithoutRegardToCase)
{
    TPropMapEntry e;
    ASSERT_TRUE(TPropMap::GetItem("caption", e));
    EXPECT_EQ(e.Name, "Caption");
    EXPECT_EQ(e.Index, 0);
    ASSERT_TRUE(TPropMap::GetItem("HCURLYDIRECTION", e));
    // The name also stands at index 164, row 165 of the table test; the look-up must stop at the
    // earlier entry.
    EXPECT_EQ(e.Index, 93);
    EXPECT_FALSE(TPropMap::GetItem("NoSuchProperty", e));
    EXPECT_EQ(TPropMap::FindPropControlClassName("NoSuchProperty"), "");
    EXPECT_EQ(TPropMap::FindPropControlClassName("textcolor"), "TKvComboColorBox");
    // An unknown name answers false, like a property that does not support copying, so the two
    // cannot be told apart here.
    const struct { const char* name; bool copy; } copies[] = {
        { "Caption", false }, { "Color", true }, { "HCurlyDirection", true }, { "IndicatorColor", true },
        { "TrackColor", true }, { "Text", false }, { "NoSuchProperty", false },
    };
    for (const auto& c : copies)
        EXPECT_EQ(TPropMap::GetIsSupportStyleCopy(c.name), c.copy) << c.name;
    EXPECT_EQ(TPropMap::GetFirstItem().Name, "Caption");
}

TEST_F(PropMap, ALanguageSwitchChangesTitlesAndSectionsOnly)
{
    const std::shared_ptr<const TWireMessageTexts> original = MessageTexts.Snapshot();
    const std::vector<TPropMapEntry> before = TPropMap::GetItems();
    TWireMessageTexts other = *original;
    other[msgPropTitleCaption] = QStringLiteral("Beschriftung");
    other[msgPropGroupIdBase] = QStringLiteral("Grundlegend");
    MessageTexts = other;
    // Replacing the texts is only half of a switch; this signal is what makes the map read its
    // titles and sections again.
    emit GetLanguageNotifier()->LanguageChanged();
    const std::vector<TPropMapEntry> after = TPropMap::GetItems();
    // Restored before the first assertion, because a failing ASSERT leaves the function at once
    // and would hand the changed texts to later tests.
    MessageTexts = *original;
    emit GetLanguageNotifier()->LanguageChanged();

    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[0].Title, "Beschriftung");
    EXPECT_EQ(after[0].CategoryID, "Grundlegend");
    // Entry 13 shares its section text with entry 0, so one changed message must reach both.
    EXPECT_EQ(after[13].CategoryID, "Grundlegend");
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Index, before[i].Index);
        EXPECT_EQ(after[i].Name, before[i].Name);
        EXPECT_EQ(after[i].PropControlClassName, before[i].PropControlClassName);
        EXPECT_EQ(after[i].IsSupportState, before[i].IsSupportState);
        EXPECT_EQ(after[i].IsSupportStyleCopy, before[i].IsSupportStyleCopy);
        EXPECT_EQ(after[i].TitleWidth, before[i].TitleWidth);
        EXPECT_EQ(after[i].PropItemSize, before[i].PropItemSize);
    }
    // Confirms that the second signal brought the old titles back.
    EXPECT_EQ(TPropMap::GetItems()[0].Title, before[0].Title);
}

TEST_F(PropMap, AnEmptySectionTextIsAProgrammingError)
{
    const std::shared_ptr<const TWireMessageTexts> original = MessageTexts.Snapshot();
    TWireMessageTexts broken = *original;
    broken[msgPropGroupIdCell].clear();
    MessageTexts = broken;
    // Rebuild is called directly, as no signal is sent here, so the exception arrives in the test
    // and does not pass through a signal's delivery.
    EXPECT_THROW(TPropMap::Rebuild(), std::exception);
    MessageTexts = *original;
    // Putting the texts back does not by itself repair the map after the failed rebuild; it has to
    // be built again for the tests that follow.
    TPropMap::Rebuild();
    EXPECT_EQ(TPropMap::Count(), 198);
}

} // namespace
