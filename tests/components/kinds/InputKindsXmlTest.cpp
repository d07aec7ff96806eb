// The stored form of the text input, text area, label-plus-input, button, radio button
// and radio button group: every key round-trips, defaults are left out and read back,
// malformed values fall back.
#include "InputKindsTestSupport.h"

#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireButtons.h"
#include "components/kinds/UWireLabels.h"

#include <QRectF>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using TInputKindsKey = TKindKey;

using TInputKindsCase = TKindCase;

// Builds the expected itemRect text with the same converter the components' stored form is checked
// against, so the table holds no hand-written copy of the format. It returns an owning string
// because the QString it comes from is a temporary.
std::string InputKindsItemRect()
{
    return RectFArrayToText({QRectF(0, 0, 50, 30), QRectF(60, 0, 40, 30)}).toStdString();
}

const std::vector<TInputKindsCase>& InputKindsCases()
{
    // Must be declared before the table and be static like it: the last case keeps only the
    // pointer from itemRect.c_str(), so the string has to live at least as long as the vector.
    static const std::string itemRect = InputKindsItemRect();
    // Each case gives a type, the platform it is made on, keys with non-default values in stored
    // form, and the keys to check for being left out. That last list omits text, status and
    // itemRect. Values are written as stored: "Your+name%21" is form-encoded "Your name!",
    // "%0D%0A" is a line break, and 4294967295 is 0xFFFFFFFF in decimal. The radio button group
    // must stay last, because the round-trip test fetches it with back().
    static const std::vector<TInputKindsCase> cases{
        {"TextInput", TWirePlatform::WtWeb,
         {{"canInput", "False"}, {"placeHolder", "Your+name%21"}, {"inputModel", "emPassword"}, {"radius", "5"},
          {"radiusIsPercent", "True"}, {"textVAlign", "VaBottom"}, {"textSize", "20"}, {"text", "secret"}},
         {"canInput", "placeHolder", "inputModel", "radius", "radiusIsPercent", "textVAlign", "textSize"}},
        {"TextArea", TWirePlatform::WtWeb,
         {{"borderVisible", "True"}, {"color", "4294967295"}, {"textSize", "18"}, {"textVAlign", "VaBottom"},
          {"text", "two%0D%0Alines"}},
         {"borderVisible", "color", "textSize", "textVAlign"}},
        {"LabelTextInput", TWirePlatform::WtDesktop,
         {{"textDirection", "tdRight"}, {"radius", "4"}, {"radiusIsPercent", "True"}, {"textVAlign", "VaMiddle"},
          {"status", "WsDisabled"}},
         {"textDirection", "radius", "radiusIsPercent", "textVAlign"}},
        {"Button", TWirePlatform::WtMobile,
         {{"textAlign", "HaRight"}, {"textSize", "20"}, {"radius", "3"}, {"radiusIsPercent", "True"},
          {"buttonStatus", "BsSelected"}, {"thickness", "3"}, {"isAutoTextColor", "True"}},
         {"textAlign", "textSize", "radius", "radiusIsPercent", "buttonStatus", "thickness", "isAutoTextColor"}},
        {"RadioButton", TWirePlatform::WtMobile,
         {{"textSize", "18"}, {"textVAlign", "VaMiddle"}, {"textDirection", "tdLeft"}, {"state", "WfDisabled"},
          {"size", "20"}},
         {"textSize", "textVAlign", "textDirection", "state", "size"}},
        {"RadioButtonGroup", TWirePlatform::WtDesktop,
         {{"textVAlign", "VaBottom"}, {"textDirection", "tdLeft"}, {"rowGap", "4"}, {"columnGap", "6"},
          {"columnCount", "2"}, {"size", "18"}, {"itemHeight", "30"}, {"itemRect", itemRect.c_str()}},
         {"textVAlign", "textDirection", "rowGap", "columnGap", "columnCount", "size", "itemHeight"}},
    };
    return cases;
}

class InputKindsXmlFixture : public ::testing::Test {
protected:
    // Runs before each test, so any one of them can be run alone.
    void SetUp() override { EnsureKindEnvironment(); }

    // A fixture element of a component 200 x 40 with the keys.
    static void FillElement(TKindXml& AXml, const std::vector<TInputKindsKey>& AKeys)
    {
        // The height of 40 matters to the radius checks below: half of the smaller side of 200 x
        // 40 is 20, the largest absolute radius that survives reading.
        FillKindElement(AXml, AKeys, 40);
    }
};

// Takes each case through read, draw and write, then feeds the written element to a second
// component and compares the two outputs. The first comparison catches keys lost or changed
// against the table, the second catches a written form that the reader takes differently.
TEST_F(InputKindsXmlFixture, EveryKeyRoundTripsThroughTheFactory)
{
    for (const TInputKindsCase& c : InputKindsCases()) {
        SCOPED_TRACE(c.TypeID);
        // A fresh page for each case, since the platform is fixed when the page is made.
        KindPageLayer page(c.Platform);
        TKindXml fixture;
        FillElement(fixture, c.NonDefault);
        TWireComponent* com = page.Add(QString::fromLatin1(c.TypeID));
        // ASSERT rather than EXPECT, because the pointer is used right after; an unknown type ends
        // the whole test, not just this case.
        ASSERT_NE(com, nullptr);
        EXPECT_EQ(com->TypeID(), QString::fromLatin1(c.TypeID));
        com->XMLToProperty(fixture.Node);
        PaintKind(com); // drawing between reading and writing changes nothing stored
        TKindXml written(com);
        for (const TInputKindsKey& k : c.NonDefault) {
            if (std::string(k.Key) == "itemRect")
                continue; // the group writes the rectangles it last drew
            // Checked first because a missing key gives null, and the key name in the message
            // tells which one was dropped.
            ASSERT_NE(written.Value(k.Key), nullptr) << k.Key;
            EXPECT_STREQ(written.Value(k.Key), k.Value) << k.Key;
        }
        // A second component read from the written element writes the same again.
        TWireComponent* again = page.Add(QString::fromLatin1(c.TypeID));
        // This component is never painted, so what it writes comes from the element alone and not
        // from a layout pass.
        again->XMLToProperty(written.Node);
        TKindXml rewritten(again);
        for (const TInputKindsKey& k : c.NonDefault)
            if (written.Value(k.Key)) {
                // itemRect takes part here if it was written: the rectangles drawn by the first
                // component must survive a read and a write unchanged.
                EXPECT_STREQ(rewritten.Value(k.Key), written.Value(k.Key)) << k.Key;
            }
    }
    // The group keeps the stored item rectangles until it draws again.
    KindPageLayer page(TWirePlatform::WtDesktop);
    TKindXml fixture;
    FillElement(fixture, InputKindsCases().back().NonDefault);
    auto* group = qobject_cast<TWireRadioButtonGroup*>(page.Add(QStringLiteral("RadioButtonGroup")));
    group->XMLToProperty(fixture.Node);
    // Read before any painting, which would replace the stored rectangles with the drawn ones.
    EXPECT_EQ(group->ItemRects(), (QList<QRectF>{QRectF(0, 0, 50, 30), QRectF(60, 0, 40, 30)}));
    TKindXml written(group);
    EXPECT_STREQ(written.Value("itemRect"), InputKindsItemRect().c_str());
}

TEST_F(InputKindsXmlFixture, DefaultsAreLeftOutAndMissingKeysReadAsDefaults)
{
    for (const TInputKindsCase& c : InputKindsCases())
        ExpectDefaultsLeftOut(c, 40);
}

TEST_F(InputKindsXmlFixture, MalformedValuesFallBack)
{
    KindPageLayer page(TWirePlatform::WtWeb);
    {
        auto* input = qobject_cast<TWireTextInput*>(page.Add(QStringLiteral("TextInput")));
        TKindXml xml;
        // Each value breaks its key in its own way: an unknown enum name, a word for a number, a
        // word and a number for booleans, and a percent sign not followed by two hex digits.
        FillElement(xml, {{"inputModel", "emTelepathy"}, {"radius", "wide"}, {"radiusIsPercent", "maybe"},
                          {"placeHolder", "100%+sure%zz"}, {"canInput", "7"}});
        input->XMLToProperty(xml.Node);
        EXPECT_EQ(input->InputModel(), TEditInputModel::emText);
        EXPECT_EQ(input->Radius()->Value(), 0);
        EXPECT_FALSE(input->RadiusIsPercent());
        // Text that fails to decode is kept as it is.
        EXPECT_EQ(input->PlaceHolder(), QStringLiteral("100%+sure%zz"));
        // "7" is not one of the stored boolean words, yet the result is true here while "maybe"
        // gave false above: each key falls back to its own default, not to a common one.
        EXPECT_TRUE(input->CanInput());
        EXPECT_TRUE(input->CanInputTextWhenPreview());
        // A radius beyond half the smaller side is cut to it.
        TKindXml big;
        FillElement(big, {{"radius", "500"}});
        input->XMLToProperty(big.Node);
        // 500 is cut to min(200, 40) / 2 = 20. With radiusIsPercent missing from this element, the
        // radius counts as an absolute length.
        EXPECT_EQ(input->Radius()->Value(), 20);
        PaintKind(input);
    }
    {
        auto* button = qobject_cast<TWireButton*>(page.Add(QStringLiteral("Button")));
        TKindXml xml;
        FillElement(xml, {{"buttonStatus", "BsExploded"}, {"thickness", "thick"}, {"radius", "-4"}});
        button->XMLToProperty(xml.Node);
        EXPECT_EQ(button->ButtonStatus(), TButtonStatus::BsNormal);
        EXPECT_EQ(button->Thickness()->Value(), 1);
        // A negative number parses but lies below the range, so it is raised to 0 and not replaced
        // by some other value.
        EXPECT_EQ(button->Radius()->Value(), 0);
        PaintKind(button);
    }
    {
        auto* radio = qobject_cast<TWireRadioButton*>(page.Add(QStringLiteral("RadioButton")));
        TKindXml xml;
        FillElement(xml, {{"state", "WfSideways"}, {"textDirection", "up"}, {"size", "NaN"}});
        radio->XMLToProperty(xml.Node);
        EXPECT_EQ(radio->CheckBoxStatus(), TWireComStatus::WfEnabled); // an unknown name is the first value
        // The case table lists tdLeft as a non-default value for this kind, so an unknown name
        // does not restore the default direction; it gives tdLeft.
        EXPECT_EQ(radio->TextDirection(), TWireTextDirection::tdLeft);
        // Compared with the range's own minimum, so the check holds whatever that minimum is;
        // "NaN" must not get through as a size.
        EXPECT_GE(radio->GlyphSize()->Value(), radio->GlyphSize()->Min());
        PaintKind(radio);
    }
    {
        auto* group = qobject_cast<TWireRadioButtonGroup*>(page.Add(QStringLiteral("RadioButtonGroup")));
        TKindXml xml;
        // Zero columns, a word for a gap, a negative height, broken rectangle text and an empty
        // direction are read together, so one bad key must not stop the others from falling back.
        FillElement(xml, {{"columnCount", "0"}, {"rowGap", "lots"}, {"itemHeight", "-20"}, {"itemRect", "[{garbage"},
                          {"textDirection", ""}});
        group->XMLToProperty(xml.Node);
        EXPECT_EQ(group->ColumnCount()->Value(), 1);
        EXPECT_EQ(group->RowGap()->Value(), 10);
        EXPECT_GE(group->ItemHeight()->Value(), 10);
        // Broken rectangle text gives an empty list, not a partly read one, and the group must
        // still be able to draw itself from that state.
        EXPECT_TRUE(group->ItemRects().isEmpty());
        const QImage img = PaintKind(group);
        EXPECT_GT(img.height(), 1);
    }
    {
        auto* pair = qobject_cast<TWireLabelTextInput*>(page.Add(QStringLiteral("LabelTextInput")));
        TKindXml xml;
        FillElement(xml, {{"textDirection", "tdSideways"}, {"radius", "1e9"}});
        pair->XMLToProperty(xml.Node);
        EXPECT_EQ(pair->TextDirection(), TWireTextDirection::tdLeft);
        // "1e9" is cut to half the height, 40 / 2 = 20, unlike the word "wide" above, which gave
        // 0.
        EXPECT_EQ(pair->Radius()->Value(), 20);
        PaintKind(pair);
    }
}

} // namespace
