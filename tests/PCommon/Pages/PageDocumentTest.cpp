// Page and master XML documents: attribute reads with their fallbacks, the "param"
// settings, guide lines, master references and parse errors.
#include <gtest/gtest.h>

#include <QLocale>

#include "PCommon/Pages/UWirePageDocument.h"
#include "Tavren/Tavren.Error.h"

using PageDoc = Pages::TWirePageDocument;

namespace {

// Feeds small XML texts or setter calls into page and master documents and checks the result
// through getters, the saved bytes or the raw pugixml tree. PageFrom parses a text into a page
// that the test must keep alive, since pugixml nodes are mere handles into the document that owns
// them. Size, platform, orientation and clip area are root attributes, while font, background,
// remark and guide lines sit below the "param" element. Some setters also write into the controls,
// so those tests read the control elements too.
std::unique_ptr<PageDoc> PageFrom(const QByteArray& AXml)
{
    auto page = std::make_unique<PageDoc>();
    page->LoadFromStream(AXml);
    return page;
}

TEST(PageDocument, NewPageIsAnEmptyWireupWrittenWithoutDeclaration)
{
    PageDoc page;
    page.SetID("P1");
    const QByteArray bytes = page.SaveToStream();
    // The bytes open with the UTF-8 byte order mark, directly followed by the root element, and
    // the indent is two blanks.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF<wireup ID=\"P1\">\n  <controls />\n</wireup>")) << bytes.constData();
    EXPECT_FALSE(bytes.endsWith('\n'));
    PageDoc again;
    // The loader has to accept the byte order mark that the writer puts in front.
    again.LoadFromStream(bytes);
    EXPECT_EQ(again.GetID(), "P1");
    EXPECT_EQ(again.ComsCoumt(), 0);
    EXPECT_EQ(again.GetPageVersion(), QString());
}

struct ReadCase {
    const char* name;
    // Attribute text pasted into the root's start tag; empty means that the attributes are
    // missing.
    QByteArray root;
    QSize pageSize;
    TWirePlatform platform;
    TWireScreenOrientation orientation;
    QRectF clip;
};

class PageReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PageReadTest, RootAttributesFallBackWhenMissingOrUnreadable)
{
    const ReadCase& c = GetParam();
    auto pageHolder = PageFrom("<wireup " + c.root + "><controls/></wireup>");
    PageDoc& page = *pageHolder;
    EXPECT_EQ(page.PageSize(), c.pageSize);
    EXPECT_EQ(page.GetWirePlatform(), c.platform);
    EXPECT_EQ(page.GetScreenOrientation(), c.orientation);
    EXPECT_EQ(page.ClipArea(), c.clip);
}

// The clip area is written as two corners, not as a corner and a size: (1.5,2,30,40) is 28.5 wide
// and 38 high. Missing and unreadable values end in the same fallbacks: size 0 x 0, mobile,
// portrait and an empty rectangle. "WtTablet" is no known platform name, so it reads as WtMobile.
// The first text needs the delimiter x because it contains a closing bracket followed by a quote,
// which would end a plain raw string.
INSTANTIATE_TEST_SUITE_P(
    Fallbacks, PageReadTest,
    ::testing::Values(
        ReadCase{"Present",
                 R"x(measureW="375" measureH="667" platform="WtWeb" screenOrientation="WoLandscape" clipArea="(1.5,2,30,40)")x",
                 QSize(375, 667), TWirePlatform::WtWeb, TWireScreenOrientation::WoLandscape,
                 QRectF(QPointF(1.5, 2), QPointF(30, 40))},
        ReadCase{"Missing", "", QSize(0, 0), TWirePlatform::WtMobile, TWireScreenOrientation::WoPortrait, QRectF()},
        ReadCase{"Unreadable", R"(measureW="wide" platform="WtTablet" screenOrientation="Upside" clipArea="nope")",
                 QSize(0, 0), TWirePlatform::WtMobile, TWireScreenOrientation::WoPortrait, QRectF()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageDocument, WritesRootAttributesInTheInvariantFormat)
{
    // German writes a decimal comma. A writer that followed the locale would give "1,5" for the
    // ratio, and in the clip area the comma would be taken for the separator between numbers.
    QLocale::setDefault(QLocale(QLocale::German));
    PageDoc page;
    page.SetPageSize(QSize(360, 640));
    page.SetDefaultPageSize(QSize(375, 667));
    page.SetWirePlatform(TWirePlatform::WtPad);
    page.SetScreenOrientation(TWireScreenOrientation::WoLandscape);
    page.SetMobilePageRatio(1.5f);
    page.SetClipArea(QRectF(QPointF(0.5, 1), QPointF(2, 3)));
    page.SetComponentCount(3);
    // The default locale is shared by the whole process, so it is set back before the checks,
    // which could otherwise end the test early or affect later ones.
    QLocale::setDefault(QLocale::c());
    const pugi::xml_node root = page.XmlDocument().document_element();
    EXPECT_STREQ(root.attribute("measureW").value(), "360");
    EXPECT_STREQ(root.attribute("defaultH").value(), "667");
    EXPECT_STREQ(root.attribute("platform").value(), "WtPad");
    EXPECT_STREQ(root.attribute("screenOrientation").value(), "WoLandscape");
    EXPECT_STREQ(root.attribute("mobileScreenScale").value(), "1.5");
    EXPECT_STREQ(root.attribute("clipArea").value(), "(0.5,1,2,3)");
    EXPECT_EQ(page.ComponentCount(), 3);
    EXPECT_EQ(page.DefaultPageSize(), QSize(375, 667));
    EXPECT_FLOAT_EQ(page.MobilePageRatio(), 1.5f);
}

TEST(PageDocument, FontSizeKeepsZeroAndGivesFollowersThePlatformSize)
{
    // Control a follows the default size, b has its own, and c has neither element and counts as a
    // follower.
    auto pageHolder = PageFrom(R"(<wireup platform="WtMobile"><controls>
        <control controlID="a"><textSize>9</textSize><useDefaultTextSize>True</useDefaultTextSize></control>
        <control controlID="b"><textSize>9</textSize><useDefaultTextSize>False</useDefaultTextSize></control>
        <control controlID="c"/>
        </controls></wireup>)");
    PageDoc& page = *pageHolder;
    EXPECT_EQ(page.FontSize(), 0);
    // Zero stands for "use the platform's size". The page keeps 0 while following controls get the
    // real number, 14 on mobile; c gains a textSize element it did not have.
    page.SetFontSize(0);
    EXPECT_EQ(page.FontSize(), 0);
    pugi::xml_node controls = page.GetControlsData();
    EXPECT_STREQ(controls.find_child_by_attribute("controlID", "a").child_value("textSize"), "14");
    EXPECT_STREQ(controls.find_child_by_attribute("controlID", "b").child_value("textSize"), "9");
    EXPECT_STREQ(controls.find_child_by_attribute("controlID", "c").child_value("textSize"), "14");

    page.SetWirePlatform(TWirePlatform::WtWeb);
    // The same zero now gives 12, because the size is taken from the platform in force, which is
    // why the platform is set first.
    page.SetFontSize(0);
    EXPECT_STREQ(controls.find_child_by_attribute("controlID", "a").child_value("textSize"), "12");
    page.SetFontSize(16);
    EXPECT_EQ(page.FontSize(), 16);

    auto oddHolder = PageFrom("<wireup><param><fontSize>big</fontSize></param></wireup>");
    PageDoc& odd = *oddHolder;
    // An unreadable size gives the mobile default of 14, unlike a missing one, which reads as 0.
    EXPECT_EQ(odd.FontSize(), 14);
}

TEST(PageDocument, FontFamilyReachesOnlyFontsThatFollowTheDefault)
{
    // Control a has no useDefaultFontFamily attribute and counts as following; b opts out with
    // "False".
    auto pageHolder = PageFrom(R"(<wireup><controls>
        <control controlID="a"><font family="Old"/></control>
        <control controlID="b"><font family="Own" useDefaultFontFamily="False"/></control>
        </controls></wireup>)");
    PageDoc& page = *pageHolder;
    page.SetFontFamily("Noto Sans");
    EXPECT_EQ(page.FontFamily(), "Noto Sans");
    pugi::xml_node controls = page.GetControlsData();
    // The controls hold the name in URL form, with "+" for the blank, while FontFamily() returns
    // it readable.
    EXPECT_STREQ(controls.find_child_by_attribute("controlID", "a").child("font").attribute("family").value(),
                 "Noto+Sans");
    EXPECT_STREQ(controls.find_child_by_attribute("controlID", "b").child("font").attribute("family").value(), "Own");
}

TEST(PageDocument, BackgroundColourMustBeOpaqueAndZeroRemovesIt)
{
    PageDoc page;
    EXPECT_EQ(page.BackgroundColor(), 0u);
    page.SetBackgroundColor(0xFF112233);
    EXPECT_EQ(page.BackgroundColor(), 0xFF112233u);
    // Stored as an unsigned decimal: 0xFF112233 is 4279312947.
    EXPECT_STREQ(page.ParamData().child_value("backgroundColor"), "4279312947");
    page.SetBackgroundColor(0x80112233);
    // With an alpha of 0x80 the colour is not opaque and reads as 0, the same as no colour, yet
    // its element stays. Setting 0 is what removes the element.
    EXPECT_EQ(page.BackgroundColor(), 0u);
    EXPECT_TRUE(page.ParamData().child("backgroundColor"));
    page.SetBackgroundColor(0);
    EXPECT_FALSE(page.ParamData().child("backgroundColor"));
    // Older files wrote colours as signed numbers.
    auto signedColourHolder = PageFrom("<wireup><param><backgroundColor>-1</backgroundColor></param></wireup>");
    PageDoc& signedColour = *signedColourHolder;
    // -1 has all 32 bits set, which gives opaque white.
    EXPECT_EQ(signedColour.BackgroundColor(), 0xFFFFFFFFu);
}

TEST(PageDocument, RemarkIsStoredUrlEncoded)
{
    PageDoc page;
    EXPECT_EQ(page.Remark(), QString());
    // The text mixes blanks, "&", "/" and a letter outside ASCII, which URL encoding has to carry
    // through unchanged.
    page.SetRemark("a & b/ü");
    EXPECT_EQ(page.Remark(), "a & b/ü");
    EXPECT_STRNE(page.ParamData().child_value("remark"), "a & b/ü");
}

TEST(PageDocument, GuideLinesRoundTripAndReadNoneWithoutTheirElement)
{
    PageDoc page;
    // No value means that the guideLines element is missing, which is not the same as an empty
    // list.
    EXPECT_FALSE(page.GuideLineValueList().has_value());
    // Reading has a side effect: a new page has no "param" element, and asking for the guide lines
    // creates it.
    EXPECT_TRUE(page.XmlDocument().document_element().child("param"));

    const QList<TGuideLineValue> lines{{true, false, 12.5f}, {false, true, 300.f}};
    page.SetGuideLineValueList(lines);
    EXPECT_EQ(page.GuideLineValueList().value(), lines);
    // An empty list still writes the element, so it comes back as a list with no lines.
    page.SetGuideLineValueList({});
    ASSERT_TRUE(page.GuideLineValueList().has_value());
    EXPECT_TRUE(page.GuideLineValueList()->isEmpty());

    auto defaultsHolder = PageFrom("<wireup><param><guideLines><guideLine/></guideLines></param></wireup>");
    PageDoc& defaults = *defaultsHolder;
    // A guide line without attributes reads as true, false and position 0.
    EXPECT_EQ(defaults.GuideLineValueList().value(), QList<TGuideLineValue>({TGuideLineValue{true, false, 0.f}}));
}

TEST(PageDocument, MasterReferencesLinksAndComponentIDs)
{
    // M1 is used once at the top and once inside the group. One control has an empty ID and a
    // blank masterID, and must appear in neither the IDs nor the references.
    auto pageHolder = PageFrom(R"(<wireup><controls>
        <control controlID="m1" controlTypeID="Master" masterID="M1" x="50" y="40" w="10" h="10"/>
        <control controlID="g" controlTypeID="__group__" x="-5" y="0" w="1" h="1">
          <control controlID="m2" controlTypeID="Master" masterID="M2"/>
          <control controlID="m1b" controlTypeID="Master" masterID="M1"/>
          <control controlID="" controlTypeID="Master" masterID="  "/>
          <control controlID="btn"><links><link targetPageID="P9"/><link targetPageID="P8"/></links></control>
        </control>
        </controls></wireup>)");
    PageDoc& page = *pageHolder;
    // Each master is listed once, in document order, while GetMasterReference counts every use,
    // including those inside groups.
    EXPECT_EQ(page.GetAllRefMasterID(), QStringList({"M1", "M2"}));
    const QMap<QString, int> references = page.GetMasterReference();
    EXPECT_EQ(references.value("M1"), 2);
    EXPECT_EQ(references.value("M2"), 1);
    EXPECT_EQ(page.GetAllComIds(), QSet<QString>({"m1", "g", "m2", "m1b", "btn"}));
    QStringList links;
    // The callback gets the ID of the control that holds the link, not that of the group around
    // it.
    page.TraversalAllLink([&](const QString& com, pugi::xml_node link) {
        links.append(com + ">" + QString::fromUtf8(link.attribute("targetPageID").value()));
    });
    EXPECT_EQ(links, QStringList({"btn>P9", "btn>P8"}));
    // m1 spans (50,40) to (60,50) and the group (-5,0) to (-4,1), so the union runs from (-5,0) to
    // (60,50).
    EXPECT_EQ(page.GetValidRectWithXML(), QRectF(QPointF(-5, 0), QPointF(60, 50)));
    // The controls inside the group are not counted, only m1 and g.
    EXPECT_EQ(page.ComsCoumt(), 2);
    EXPECT_EQ(PageDoc().GetValidRectWithXML(), QRectF());
}

TEST(PageDocument, ParseErrorsRaiseForPagesAndMastersAndKeepNothingHalfRead)
{
    PageDoc page;
    page.SetID("kept");
    // The failed load must not touch the page that was there before, so the old ID survives.
    EXPECT_THROW(page.LoadFromStream("<wireup><controls>"), ETavrenError);
    EXPECT_EQ(page.GetID(), "kept");

    TWireMasterDocument master;
    EXPECT_THROW(master.LoadFromStream("<master><controls></master>"), ETavrenError);
    EXPECT_THROW(master.LoadFromXml("<control"), ETavrenError);
}

TEST(MasterDocument, NewMasterHoldsOneEmptyControlThatLoadFromXmlReplaces)
{
    TWireMasterDocument master;
    EXPECT_TRUE(master.SaveToStream().startsWith("\xEF\xBB\xBF<master>\n  <controls>\n    <control />"));
    // A mark on the old control; it would still be there if LoadFromXml merged into the control
    // instead of replacing it.
    master.MasterCtrlData().append_attribute("stale") = "1";
    master.LoadFromXml(R"(<control controlID="X3" controlTypeID="__group__"><child/></control>)");
    // Fetched anew, because a handle taken before the load would refer to the replaced control.
    const pugi::xml_node control = master.MasterCtrlData();
    EXPECT_STREQ(control.attribute("controlID").value(), "X3");
    EXPECT_FALSE(control.attribute("stale"));
    EXPECT_TRUE(control.child("child"));

    TWireMasterDocument bare;
    // This master has no controls element at all, and MasterCtrlData still has to give a usable
    // control placed under the controls element.
    bare.LoadFromStream("<master ID=\"M\"/>");
    EXPECT_TRUE(bare.MasterCtrlData());
    EXPECT_EQ(bare.GetControlsData().child("control"), bare.MasterCtrlData());
}

} // namespace
