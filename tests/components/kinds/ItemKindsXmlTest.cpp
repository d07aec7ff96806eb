// The stored form of the list, menu, bar, bread-crumb, hot spot, link, tooltip, modal
// screen, alert and progress kinds: every key round-trips, defaults are left out and read
// back, and damaged values keep the previous or default value.
#include "InputKindsTestSupport.h"

#include "components/kinds/UWireBars.h"
#include "components/kinds/UWireHotSpots.h"
#include "components/kinds/UWireItemKinds.h"
#include "components/kinds/UWireListMenus.h"
#include "components/kinds/UWirePickers.h"
#include "components/kinds/UWireProgress.h"
#include "components/model/UWireComModels.h"
#include "PCommon/Language/UMessageID.h"
#include "editor/interaction/UWireLinksData.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {
using TItemKindKey = TKindKey;

using TItemKindCase = TKindCase;

const std::vector<TItemKindCase>& ItemKindCases()
{
    // Each row holds a type ID, the platform its page is made for, the keys with their values, and
    // the keys that ExpectDefaultsLeftOut gets with the case. The two key lists need not match:
    // Link lists textStyles only in the second, and HotSpot's second list is empty. Values stand
    // in the exact stored form, because the round trip compares strings: colours are decimal ARGB
    // (4278190335 is 0xFF0000FF, opaque blue), and in texts %0D%0A is a line break, %2C a comma
    // and + a space, so the date reads "1 / 2 / 2020".
    static const std::vector<TItemKindCase> cases{
        {"List", TWirePlatform::WtWeb,
         {{"itemHeight", "30"}, {"isInterlace", "True"}, {"interlaceColor", "4278190335"},
          {"separatorColor", "4294901760"}, {"showSeparator", "True"}, {"selectedTextColor", "4294967295"},
          {"text", "One%0D%0ATwo"}},
         {"itemHeight", "isInterlace", "interlaceColor", "separatorColor", "showSeparator", "selectedTextColor"}},
        {"Menu", TWirePlatform::WtDesktop,
         {{"itemHeight", "30"}, {"separatorColor", "4294901760"}, {"text", "Open%0D%0A---%0D%0AClose"}},
         {"itemHeight", "separatorColor"}},
        {"MenuBar", TWirePlatform::WtWeb, {{"text", "A%2CB"}, {"selectedColor", "4278190335"}}, {"selectedColor"}},
        {"LinkBar", TWirePlatform::WtWeb, {{"gap", "20"}, {"color", "4278190335"}}, {"gap", "color"}},
        {"ButtonBar", TWirePlatform::WtWeb,
         {{"thickness", "3"}, {"selectedTextColor", "4294901760"}, {"color", "4294967295"},
          {"borderColor", "4278190335"}},
         {"thickness", "selectedTextColor", "color", "borderColor"}},
        {"BreadCrumbs", TWirePlatform::WtWeb, {{"gap", "24"}, {"text", "a%2Cb"}}, {"gap"}},
        {"HotSpot", TWirePlatform::WtWeb, {{"color", "4278190335"}}, {}},
        {"Link", TWirePlatform::WtWeb, {{"isAutoSize", "False"}, {"text", "Go"}}, {"isAutoSize", "textStyles"}},
        {"ToolTip", TWirePlatform::WtWeb, {{"tipCornerDirection", "AdRight"}, {"text", "Hi"}},
         {"tipCornerDirection", "textAlign"}},
        {"ModalScreen", TWirePlatform::WtWeb, {{"color", "4278190335"}}, {"color"}},
        {"Alert", TWirePlatform::WtWeb, {{"selection", "MBYes"}, {"text", "T%0D%0AM%0D%0AA%2CB"}},
         {"selection", "textAlign", "textVAlign"}},
        {"ProgressBar", TWirePlatform::WtWeb,
         {{"progress", "50"}, {"barStyle", "WfStripe"}, {"trackColor", "4278190335"}, {"indicatorColor", "4294901760"}},
         {"progress", "barStyle", "trackColor", "indicatorColor"}},
        {"CircleProgressBar", TWirePlatform::WtWeb,
         {{"value", "40"}, {"thickness", "8"}, {"indicatorColor", "4278190335"}, {"trackColor", "4294901760"}},
         {"value", "thickness", "indicatorColor", "trackColor"}},
        {"NumericStepper", TWirePlatform::WtWeb, {{"text", "7"}}, {"textVAlign"}},
        {"DateTimePicker", TWirePlatform::WtWeb, {{"text", "1+%2F+2+%2F+2020"}}, {"textVAlign"}},
        {"ColorPicker", TWirePlatform::WtWeb, {{"color", "4278190335"}}, {"color"}},
        {"Search", TWirePlatform::WtWeb,
         {{"state", "CsDisabled"}, {"radius", "5"}, {"radiusIsPercent", "False"}, {"textDirection", "tdLeft"},
          {"text", "find"}},
         {"state", "radius", "radiusIsPercent", "textDirection", "text"}},
        {"SiteMap", TWirePlatform::WtWeb, {{"text", "Top%0D%0A-Leaf"}}, {"textVAlign"}},
    };
    return cases;
}

class ItemKindsXmlFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }

    // Gives the elements filled here the same 120 that the defaults test passes to
    // ExpectDefaultsLeftOut, so a test need only name the keys it cares about.
    static void FillElement(TKindXml& AXml, const std::vector<TItemKindKey>& AKeys)
    {
        FillKindElement(AXml, AKeys, 120);
    }
};

TEST_F(ItemKindsXmlFixture, EveryKindIsBuiltAndCatalogued)
{
    for (const TItemKindCase& c : ItemKindCases()) {
        const QString id = QString::fromLatin1(c.TypeID);
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(id)) << c.TypeID;
        TWireComModel* model = TWireComModelManager::Instance().GetModel(id);
        // Stops before the comparison below, which would also hold if the manager and the
        // component both had a null model.
        ASSERT_NE(model, nullptr) << c.TypeID;
        KindPageLayer page(c.Platform);
        EXPECT_EQ(page.Add(id)->Model(), model) << c.TypeID;
    }
}

TEST_F(ItemKindsXmlFixture, EveryKeyRoundTripsThroughTheFactory)
{
    for (const TItemKindCase& c : ItemKindCases()) {
        SCOPED_TRACE(c.TypeID);
        // The platform is fixed when the page layer is made, so each case needs a page of its own.
        KindPageLayer page(c.Platform);
        TKindXml fixture;
        FillElement(fixture, c.NonDefault);
        TWireComponent* com = page.Add(QString::fromLatin1(c.TypeID));
        ASSERT_NE(com, nullptr);
        com->XMLToProperty(fixture.Node);
        // Painting sits between reading and writing on purpose: if laying out or drawing a kind
        // altered a stored property, the comparison below would show it.
        PaintKind(com);
        TKindXml written(com);
        for (const TItemKindKey& k : c.NonDefault) {
            // A null value means the key was left out on writing. Since defaults are left out, a
            // value in the table must differ from its kind's default on that platform, or this
            // stops the test.
            ASSERT_NE(written.Value(k.Key), nullptr) << k.Key;
            EXPECT_STREQ(written.Value(k.Key), k.Value) << k.Key;
        }
        // The second pass reads what the component itself wrote, not the hand-made fixture, so a
        // form that the writer emits but the reader takes differently is caught as well.
        TWireComponent* again = page.Add(QString::fromLatin1(c.TypeID));
        again->XMLToProperty(written.Node);
        TKindXml rewritten(again);
        for (const TItemKindKey& k : c.NonDefault)
            EXPECT_STREQ(rewritten.Value(k.Key), written.Value(k.Key)) << k.Key;
    }
}

TEST_F(ItemKindsXmlFixture, DefaultsAreLeftOutAndMissingKeysReadAsDefaults)
{
    // Passes the whole case on, since this check needs the platform and the second key list as
    // well as the type ID.
    for (const TItemKindCase& c : ItemKindCases())
        ExpectDefaultsLeftOut(c, 120);
}

TEST_F(ItemKindsXmlFixture, DamagedValuesKeepThePreviousOrDefaultValue)
{
    // One web page serves every block below; each block adds its own components, so a damaged
    // value in one does not carry over to the next.
    KindPageLayer page(TWirePlatform::WtWeb);
    {
        auto* list = qobject_cast<TWireList*>(page.Add(QStringLiteral("List")));
        TKindXml xml;
        // The three keys fail in different ways: a height of -40 is refused and stays 25, an index
        // of 99 is cut to the last item, and a word that is no truth value leaves the flag false.
        FillElement(xml, {{"itemHeight", "-40"}, {"selectedIndex", "99"}, {"isInterlace", "perhaps"}});
        list->XMLToProperty(xml.Node);
        EXPECT_EQ(list->ItemHeight()->Value(), 25);
        EXPECT_EQ(list->SelectedIndex(), 3); // clamped to the last of the four default items
        EXPECT_FALSE(list->IsInterlace());
        // This goes into the same list that has already read the first element, so it meets a
        // component in use and not a new one. The index -7 is followed only by painting, which
        // must cope with whatever index results.
        TKindXml wild;
        FillElement(wild, {{"itemHeight", "NaN"}, {"selectedIndex", "-7"}});
        list->XMLToProperty(wild.Node);
        EXPECT_EQ(list->ItemHeight()->Value(), 25);
        PaintKind(list);
    }
    {
        // A huge item list would make a page link per line: the default items come back.
        QString huge;
        // The line breaks are percent-encoded, so the reader sees 100000 lines only after
        // decoding; the encoded text is about 1.4 million characters long.
        for (int i = 0; i < 100000; ++i)
            huge += QStringLiteral("Row") + QString::number(i) + QStringLiteral("%0D%0A");
        const struct {
            const char* ID;
            TWireMessageID Default;
        } lineKinds[] = {{"List", msgComDefaultTextList}, {"Menu", msgComDefaultTextMenu}, {"Alert", msgComDefaultTextAlert}};
        for (const auto& k : lineKinds) {
            SCOPED_TRACE(k.ID);
            auto* com = qobject_cast<TWireTextComponent*>(page.Add(QString::fromLatin1(k.ID)));
            TKindXml xml;
            // The element is filled without keys first and the text set afterwards, from a named
            // string that outlives the read, so the pointer given to Set stays valid throughout.
            FillElement(xml, {});
            const std::string text = huge.toStdString();
            xml.Set("text", text.c_str());
            com->XMLToProperty(xml.Node);
            EXPECT_EQ(com->Text(), MessageTexts[k.Default]);
            // The link count must follow the restored default text; links made from the refused
            // text would run to 100000.
            EXPECT_LE(com->Links()->Count(), 10);
            PaintKind(com);
        }
        // These four kinds part their items at commas, not line breaks, so the same flood is built
        // with %2C.
        QString commas;
        for (int i = 0; i < 100000; ++i)
            commas += QStringLiteral("B") + QString::number(i) + QStringLiteral("%2C");
        for (const char* id : {"MenuBar", "LinkBar", "ButtonBar", "BreadCrumbs"}) {
            SCOPED_TRACE(id);
            auto* com = qobject_cast<TWireTextComponent*>(page.Add(QString::fromLatin1(id)));
            TKindXml xml;
            FillElement(xml, {});
            const std::string text = commas.toStdString();
            xml.Set("text", text.c_str());
            com->XMLToProperty(xml.Node);
            // Items and links are both bounded, because a bar could drop the surplus items and
            // still keep a link for each of them.
            EXPECT_LE(com->Items().size(), 4);
            EXPECT_LE(com->Links()->Count(), 4);
            PaintKind(com);
        }
    }
    {
        auto* menu = qobject_cast<TWireMenu*>(page.Add(QStringLiteral("Menu")));
        TKindXml xml;
        // Decoded, the text is a line break, an ideographic space (U+3000) and an ordinary space.
        // It is not empty, so a test for length alone would let it through.
        FillElement(xml, {{"itemHeight", "-3"}, {"text", "%0D%0A%E3%80%80%20"}});
        menu->XMLToProperty(xml.Node);
        EXPECT_EQ(menu->ItemHeight()->Value(), 25);
        EXPECT_EQ(menu->Text(), MessageTexts[msgComDefaultTextMenu]); // a blank text is the default
    }
    {
        auto* gaps = qobject_cast<TWireLinkBar*>(page.Add(QStringLiteral("LinkBar")));
        // The minimum is 10 on a new link bar and 12 once an element has been read, so it has to
        // be checked on both sides of the read.
        EXPECT_EQ(gaps->GAP()->Min(), 10);
        TKindXml xml;
        FillElement(xml, {{"gap", "400"}});
        gaps->XMLToProperty(xml.Node);
        EXPECT_EQ(gaps->GAP()->Min(), 12);
        // A gap of 400 gives 12, not the upper limit: the value is replaced, not clamped. The
        // bread crumbs below get the same 12 from -8.
        EXPECT_EQ(gaps->GAP()->Value(), 12);
        auto* crumbs = qobject_cast<TWireBreadCrumbs*>(page.Add(QStringLiteral("BreadCrumbs")));
        TKindXml negative;
        FillElement(negative, {{"gap", "-8"}});
        crumbs->XMLToProperty(negative.Node);
        EXPECT_EQ(crumbs->GAP()->Value(), 12);
    }
    {
        auto* tip = qobject_cast<TWireTooltip*>(page.Add(QStringLiteral("ToolTip")));
        TKindXml xml;
        // An unknown enumeration name must still leave a valid member: AdLeftTop for the tip here,
        // and MBNone for the alert's selection further down.
        FillElement(xml, {{"tipCornerDirection", "AdNowhere"}});
        tip->XMLToProperty(xml.Node);
        EXPECT_EQ(tip->TooltipDirection(), TWireTooltip::TAroundDirection::AdLeftTop);
        auto* alert = qobject_cast<TWireAlert*>(page.Add(QStringLiteral("Alert")));
        TKindXml sel;
        FillElement(sel, {{"selection", "MBMaybe"}});
        alert->XMLToProperty(sel.Node);
        EXPECT_EQ(alert->BtnSelection(), TWireYesAndNo::MBNone);
    }
    {
        auto* bar = qobject_cast<TWireProgressBar*>(page.Add(QStringLiteral("ProgressBar")));
        TKindXml xml;
        FillElement(xml, {{"progress", "250"}, {"barStyle", "WfZigZag"}});
        bar->XMLToProperty(xml.Node);
        // Unlike the list's index, progress is not clamped: 250 gives 30, not the top of the
        // range. The ring likewise answers -5 with 70 and a thickness of 99 with 5.
        EXPECT_EQ(bar->Progress()->Value(), 30);
        EXPECT_EQ(bar->BarStyle(), TWireProgressBar::TWireProgressStyle::WfBar);
        auto* ring = qobject_cast<TWireCircleProgresser*>(page.Add(QStringLiteral("CircleProgressBar")));
        TKindXml bad;
        FillElement(bad, {{"value", "-5"}, {"thickness", "99"}});
        ring->XMLToProperty(bad.Node);
        EXPECT_EQ(ring->Progress()->Value(), 70);
        EXPECT_EQ(ring->Thickness()->Value(), 5);
        PaintKind(ring);
    }
    {
        auto* search = qobject_cast<TWireSearchBox*>(page.Add(QStringLiteral("Search")));
        TKindXml xml;
        FillElement(xml, {{"state", "CsAsleep"}, {"radius", "-9"}, {"textDirection", "sideways"}});
        search->XMLToProperty(xml.Node);
        EXPECT_EQ(search->BoxStatus(), TWireComStatus1::CsEnabled);
        // Only the lower bound of the radius is pinned, so either a default or a clamped value
        // satisfies this; painting then uses the result.
        EXPECT_GE(search->Radius()->Value(), 0);
        EXPECT_EQ(search->TextDirection(), TWireTextDirection::tdRight);
        PaintKind(search);
    }
}

} // namespace
