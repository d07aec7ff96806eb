// Start-up of the model's language-bound services: catalogue titles from the message
// table, the interface language, installed fonts and the property panel map.
#include <gtest/gtest.h>

#include "FakeComponent.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "components/model/Tavren.Fonts.h"
#include "components/model/UWireComModels.h"
#include "components/model/UWireModelStartup.h"
#include "components/model/UWirePropConsts.h"

TEST(ModelStartup, CatalogueTitlesFollowTheMessageTable)
{
    GetAppOption();
    ASSERT_TRUE(LanguageManager()->LoadDefaultLanguage());
    TWireComModelManager& models = TWireComModelManager::Instance();
    models.Init(TWireComponentSkinType::WcWireframe);
    ASSERT_TRUE(models.Load());
    InitComponentModelServices();

    EXPECT_EQ(models.InterfaceLanguage(), TWireInterfaceLanguage::Other);
    EXPECT_EQ(models.LookupTitle("ComTitleAvatarMobile"), MessageTexts[msgComTitleAvatarMobile]);
    EXPECT_TRUE(models.LookupTitle("NoSuchKey").isEmpty());
    EXPECT_EQ(TPropMap::Count(), 198);
    EXPECT_FALSE(GetFontManager()->AvailableFamilies().isEmpty());

    TWireComModel* button = models.GetModel("Button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetDisplayName(), "Button");

    // A language switch: the titles are read again from the new table.
    const std::shared_ptr<const TWireMessageTexts> original = MessageTexts.Snapshot();
    TWireMessageTexts other = *original;
    other[msgComTitleButton] = QStringLiteral("Knopf");
    MessageTexts = other;
    emit GetLanguageNotifier()->LanguageChanged();
    EXPECT_EQ(button->GetDisplayName(), "Knopf");
    MessageTexts = *original;
    emit GetLanguageNotifier()->LanguageChanged();
    EXPECT_EQ(button->GetDisplayName(), "Button");

    models.SetTitleLookup({});
    models.SetPinyinInitials({});
}
