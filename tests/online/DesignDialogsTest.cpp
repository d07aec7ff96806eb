// The new-section box and the colour selector of the design-system panel, driven by keys
// and clicks.
#include "online/design/FormColorSelect.h"
#include "online/design/FormNewSection.h"

#include "Libs/KvComs/UWireColorsManager.h"
#include "components/kinds/KindsTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Drives the two dialogs as a user would, with synthetic keys and clicks, and reads the outcome
// from their getters and result(). The new-section tests type into the name box and check when OK
// and Return are accepted. The colour-selector tests put favourites into the shared colours
// manager, hand over a component with SetSelCom, then inspect the swatches made from both sources.
// SetSelCom comes after the favourites are in place, and a swatch's index tells its source:
// component colours first, favourites behind them.
TEST(DesignNewSectionDialog, BlanksKeepOkOffAndReturnCannotCloseWithThem)
{
    TForm_NewSection dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QLineEdit* edit = dlg.Edit();
    EXPECT_TRUE(edit->hasFocus()) << "the name box takes the focus when the box shows";
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    QTest::keyClicks(edit, QStringLiteral("   "));
    EXPECT_FALSE(dlg.ButtonOK()->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "Return with a name of blanks does not close the box";
    EXPECT_EQ(dlg.result(), mrNone);
    QTest::keyClicks(edit, QStringLiteral("Brand"));
    EXPECT_TRUE(dlg.ButtonOK()->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), mrOk);
    // The three blanks typed earlier are still in the box, so its text is "   Brand" and the
    // getter has to drop them.
    EXPECT_EQ(dlg.SectionName(), QStringLiteral("Brand")) << "the name is trimmed";
}

TEST(DesignNewSectionDialog, ANameLongerThanTwentyCharactersCannotBeTyped)
{
    TForm_NewSection dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClicks(dlg.Edit(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // Of the 26 letters typed, the first 20 stay, a to t; the rest are refused as they are typed
    // and do not push out earlier ones.
    EXPECT_EQ(dlg.SectionName(), QStringLiteral("abcdefghijklmnopqrst"));
    QTest::keyClick(dlg.Edit(), Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), mrCancel);
}

class DesignColorSelector : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureKindEnvironment();
        // The favourites belong to the shared colours manager, not to the dialog. They are cleared
        // before and after each test, because the tests count swatches exactly.
        ColorsManager().FavoriteColors().clear();
    }
    void TearDown() override { ColorsManager().FavoriteColors().clear(); }
    void AddFavourite(TAlphaColor AColor)
    {
        auto value = std::make_unique<TColorValue>();
        value->Color = AColor;
        // The list owns its entries, so the new value is moved in. The order of the calls is the
        // order of the favourite swatches.
        ColorsManager().FavoriteColors().push_back(std::move(value));
    }
    KindPageLayer Page;
};

TEST_F(DesignColorSelector, OffersTheComponentsColoursOpaqueThenFavouritesAndReturnsTheTickedOnes)
{
    TWireComponent* label = Page.Add(QStringLiteral("Label"));
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->HasPublishedProperty(QStringLiteral("Color")));
    // A semi-transparent colour is offered, and returned, fully opaque.
    label->SetComponentPropValue(QStringLiteral("Color"), QVariant::fromValue<quint32>(0x80336699u));
    AddFavourite(0xFF112233);
    AddFavourite(0xFFFFFFFF);

    TForm_ColorSelector dlg;
    dlg.SetSelCom(label);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    const auto& swatches = dlg.ColorControls();
    // Counts the listed colour properties this label really publishes. Favourites start at index
    // ownCount, so the total is ownCount plus the two added above.
    int ownCount = 0;
    for (const QString& name : TForm_ColorSelector::ColorPropertyNames())
        ownCount += label->HasPublishedProperty(name) ? 1 : 0;
    ASSERT_EQ(int(swatches.size()), ownCount + 2);
    // The alpha byte 80 has become FF while 336699 is kept.
    EXPECT_EQ(swatches.front()->Color(), 0xFF336699u) << "the first listed property is Color";
    EXPECT_EQ(swatches.front()->parentWidget(), dlg.ComColorArea());
    EXPECT_EQ(swatches[size_t(ownCount)]->parentWidget(), dlg.GlobalColorArea());

    EXPECT_FALSE(dlg.BtnOk()->isEnabled());
    QTest::keyClick(&dlg, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible()) << "nothing ticked: Return does not close the selector";
    // Tick the favourite 0xFF112233 and the label's colour, untick and tick again.
    QTest::mouseClick(swatches[size_t(ownCount)], Qt::LeftButton);
    EXPECT_TRUE(dlg.BtnOk()->isEnabled());
    QTest::mouseClick(swatches[size_t(ownCount)], Qt::LeftButton);
    EXPECT_FALSE(dlg.BtnOk()->isEnabled()) << "unticking the only ticked swatch disables OK again";
    QTest::mouseClick(swatches[size_t(ownCount)], Qt::LeftButton);
    QTest::mouseClick(swatches.front(), Qt::LeftButton);
    // The favourite was ticked first and the label's colour second, yet the result follows swatch
    // order.
    EXPECT_EQ(dlg.Colors(), (std::vector<TAlphaColor>{0xFF336699u, 0xFF112233u}))
        << "the component's colours come first, whatever the order of ticking";
    QTest::mouseClick(dlg.BtnOk(), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), mrOk);
}

TEST_F(DesignColorSelector, AComponentWithoutColoursShowsAnEmptyArea100High)
{
    AddFavourite(0xFF00FF00);
    TForm_ColorSelector dlg;
    dlg.SetSelCom(nullptr);
    // With no component the upper area holds no swatch and keeps its least height; the favourite
    // still gets its swatch below.
    EXPECT_EQ(dlg.ComColorArea()->height(), 100);
    ASSERT_EQ(dlg.ColorControls().size(), 1u);
    // Five favourites: the fifth opens a second row, the area grows to hold it.
    TForm_ColorSelector five;
    for (int i = 0; i < 4; ++i)
        AddFavourite(0xFF000000u + TAlphaColor(i));
    // This dialog was constructed when there was one favourite, and four more came afterwards. It
    // must still show five, so the list may not be read at construction.
    five.SetSelCom(nullptr);
    ASSERT_EQ(five.ColorControls().size(), 5u);
    // A swatch is 70 high with 15 around it: the second row starts at 15 + 70 + 15 = 100, and the
    // area ends at 100 + 70 + 15 = 185.
    EXPECT_EQ(five.ColorControls()[4]->pos(), QPoint(15, 100));
    EXPECT_EQ(five.GlobalColorArea()->height(), 185);
}
