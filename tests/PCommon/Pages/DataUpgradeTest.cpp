/*
 * Checks that pages, XML snippets and project indexes in older layouts are converted to the
 * current one. The tests go from small to large: single steps run on XML trees in memory, then
 * UpgradePageXml and UpgradeXmlData decide which steps are due, and at last whole archives are
 * zipped from stored old projects, opened, saved and opened again. Trees are printed in a raw form
 * so that results can be compared as text. A pugixml node is only a handle into its document, so a
 * step changes the tree the test still holds, and that document must outlive the nodes taken from
 * it. One index test installs a lookup for icon pictures that the conversion shares, and clears it
 * again when it ends.
 */
#include <QRegularExpression>
#include <QHash>
#include <QScopeGuard>
#include "Tavren/Tavren.AppFolders.h"
#include <functional>
#include <gtest/gtest.h>

#include "components/model/UWireGroup.h"
#include <sstream>

#include "PCommon/Pages/UComDataUpdate.h"
#include "PCommon/Pages/UComDataUpdateSupport.h"
#include "PCommon/Pages/UWireDocumentCompatibile.h"
#include "PCommon/Pages/UWirePageFactory.h"
#include "ProjectFilesTestSupport.h"

using namespace pagestest;

namespace {

// Prints without indentation or line breaks, so two trees with the same content give the same
// text. The order of attributes and children still counts: a step that adds the right elements in
// another order fails the comparison.
std::string Raw(const pugi::xml_node& ANode)
{
    std::ostringstream out;
    ANode.print(out, "", pugi::format_raw);
    return out.str();
}

// Sends the expected text through the same parser and printer as the result. pugixml puts a space
// before the slash of an empty element, which the snippets in the table do not have, so comparing
// them directly would report differences that mean nothing.
std::string Normalised(const char* AXml)
{
    pugi::xml_document doc;
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string. The XML is added to the message, as this helper has no case
    // name to show.
    EXPECT_TRUE(doc.load_string(AXml)) << AXml;
    return Raw(doc.document_element());
}

// One row of the table below. The texts are string literals, so a row owns none of them. Step
// takes its node by value, which is enough because the copy points to the same element and its
// edits land in the document.
struct TStepCase {
    const char* Name;
    std::function<void(pugi::xml_node)> Step;
    const char* Before;
    const char* After;
};

// Runs one step on the root element without asking whether it is due, so a row tests the
// conversion alone. The whole root is printed afterwards, and therefore an unwanted change beside
// the converted element shows up too.
std::string StepResult(const TStepCase& ACase)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(ACase.Before)) << ACase.Name;
    ACase.Step(doc.document_element());
    return Raw(doc.document_element());
}

using M = TComDataUpdateManager;

} // namespace

TEST(DataUpgradeTest, ColourWithAlphaSwapsRedAndBlueAndPutsTheAlphaOnTop)
{
    // 255 has only its lowest byte set. Swapping the outer colour bytes gives 0xFF0000, and alpha
    // 1.0 puts 0xFF on top, so the result is 0xFFFF0000 or 4294901760.
    EXPECT_EQ(comdataupdate::ColorWithAlpha(255, 1.0), 4294901760u);
    // Half of 255 is 127.5 and must come out as 128, so the top byte is 0x80 and the result
    // 0x800000FF. Cutting the fraction off would give 0x7F there and 2130706687 in all.
    EXPECT_EQ(comdataupdate::ColorWithAlpha(16711680, 0.5), 2147483903u);
    // The 0x7F already in the top byte of the input is dropped and not mixed with the alpha: the
    // bytes 12 34 56 become 56 34 12, and alpha 0.0 leaves 00 above them.
    EXPECT_EQ(comdataupdate::ColorWithAlpha(0x7F123456LL, 0.0), 0x00563412u);
}

// Each row starts from its own Before text, so no row relies on the result of another. Several
// snippets also hold something the step must leave alone: in 2.2 the title turns "a b" into "a+b"
// while the x element with the same text stays, and in 4.8 the image inside the panel becomes
// visible while the panel itself remains hidden. When a step changes, extend its row with such a
// neighbour, or a conversion that reaches too far goes unnoticed.
TEST(DataUpgradeTest, EachStepTurnsItsOldSnippetIntoTheNewOne)
{
    // The 2.1 step also needs the platform, so a lambda fixes it to fit the one-argument Step. On
    // mobile the old number 3 becomes AmSlideUp and 6 becomes AmFade, an unmapped 9 is kept as it
    // is, and a link without the attribute gets AmNone.
    const auto mobile = [](pugi::xml_node n) { M::Convert_2_1_AndBelow(n, TWirePlatform::WtMobile); };
    // The same number gives another result here: 3 becomes AmNone on the desktop, where mobile
    // gives AmSlideUp. Passing the wrong platform would therefore lose or invent animations.
    const auto desktop = [](pugi::xml_node n) { M::Convert_2_1_AndBelow(n, TWirePlatform::WtDesktop); };
    // Rules that are easy to miss in the rows. In 2.3 zOrder counts only control elements, so
    // "other" uses up no number, and the count starts again at 0 inside a group. In 2.6 the old
    // opacity 0.4 moves to isTransparent before opacity is set to 1; the other order would lose
    // it. In 3.5 a radio button on the right means text on the left. In 4.7 the controlProperties
    // level disappears, x stays an attribute while isShow becomes an element, and only the True
    // border flag enters borderMode. In 5.0 the two cells get editIndex 2 and 1, counting down.
    const TStepCase cases[] = {
        {"2.1 mobile", mobile, R"(<controls><links animate="3"/><links animate="6"/><links animate="9"/><links/></controls>)",
         R"(<controls><links animate="AmSlideUp"/><links animate="AmFade"/><links animate="9"/><links animate="AmNone"/></controls>)"},
        {"2.1 desktop", desktop, R"(<controls><links animate="3"/></controls>)", R"(<controls><links animate="AmNone"/></controls>)"},
        {"2.2", M::Convert_2_2_AndBelow, R"(<controls><control><title>a b</title><x>a b</x></control></controls>)",
         R"(<controls><control><title>a+b</title><x>a b</x></control></controls>)"},
        {"2.3", M::Convert_2_3_AndBelow,
         R"(<controls><control controlTypeID="A"/><other/><control controlTypeID="__group__"><controlProperties><groupChildrenDescriptors><control/></groupChildrenDescriptors></controlProperties></control></controls>)",
         R"(<controls><control controlTypeID="A" zOrder="0"/><other/><control controlTypeID="__group__" zOrder="1"><controlProperties><groupChildrenDescriptors><control zOrder="0"/></groupChildrenDescriptors></controlProperties></control></controls>)"},
        {"2.5", M::Convert_2_5_AndBelow,
         R"(<controls><control controlTypeID="Shape"><controlProperties><shapeBorderType>SbRectangle</shapeBorderType><radius>9</radius></controlProperties></control></controls>)",
         R"(<controls><control controlTypeID="Shape"><controlProperties><shapeBorderType>SbRectangle</shapeBorderType><radius>0</radius></controlProperties></control></controls>)"},
        {"2.6", M::Convert_2_6_AndBelow,
         R"(<wireup><param a="1"><b/></param><control controlTypeID="IPhone"><controlProperties><opacity>0.4</opacity></controlProperties></control></wireup>)",
         R"(<wireup><param/><control controlTypeID="IPhone"><controlProperties><opacity>1</opacity><isTransparent>0.4</isTransparent></controlProperties></control></wireup>)"},
        {"2.9 picker", M::Convert_2_9_AndBelow,
         R"(<controls><control controlTypeID="NumericStepper"><controlProperties><backgroundColor>4294967295</backgroundColor><backgroundAlpha>0.5</backgroundAlpha></controlProperties></control></controls>)",
         R"(<controls><control controlTypeID="NumericStepper"><controlProperties><backgroundColor>4294967295</backgroundColor><backgroundAlpha>1</backgroundAlpha><borderColor>0</borderColor><borderAlpha>0.5</borderAlpha><textColor>4278190080</textColor><textAlpha>1</textAlpha></controlProperties></control></controls>)"},
        {"2.9 progress", M::Convert_2_9_AndBelow,
         R"(<controls><control controlTypeID="ProgressBar"><controlProperties><backgroundColor>255</backgroundColor></controlProperties></control></controls>)",
         R"(<controls><control controlTypeID="ProgressBar"><controlProperties><backgroundColor>255</backgroundColor><borderColor>4282664004</borderColor><borderAlpha>1</borderAlpha><indicatorColor>4294901760</indicatorColor><trackColor>4294967295</trackColor></controlProperties></control></controls>)"},
        {"3.1", M::Convert_3_1_AndBelow,
         R"(<controls><control><controlProperties><links><link/></links></controlProperties></control></controls>)",
         R"(<controls><control><controlProperties><links><link linkType="ltPageLink" isApplyIncludePage="False"/></links></controlProperties></control></controls>)"},
        {"3.5 radio", M::Convert_3_5_AndBelow,
         R"(<wireup><control controlTypeID="RadioButton"><controlProperties><radioDirection>rdRadioRight</radioDirection></controlProperties></control></wireup>)",
         R"(<wireup><control controlTypeID="RadioButton"><controlProperties><textDirection>tdLeft</textDirection></controlProperties></control></wireup>)"},
        {"3.5 line caption", M::Convert_3_5_AndBelow,
         R"(<wireup><control controlTypeID="Line"><controlProperties><textSet><text> Line </text></textSet></controlProperties></control></wireup>)",
         R"(<wireup><control controlTypeID="Line"><controlProperties><textSet><text></text></textSet></controlProperties></control></wireup>)"},
        {"3.7", M::Convert_3_7_AndBelow,
         R"(<wireup><control controlTypeID="SwitchIOS"><controlProperties><switchStatus>True</switchStatus><scrollbar><verticalScrollbar><isShow>True</isShow><progress>7</progress></verticalScrollbar></scrollbar></controlProperties></control></wireup>)",
         R"(<wireup><control controlTypeID="SwitchIOS"><controlProperties><switchStatus>True</switchStatus><scrollbar><verticalScrollbar><isShow>True</isShow><progress>7</progress></verticalScrollbar></scrollbar><verticalScrollbarShow>True</verticalScrollbarShow><verticalScrollbarProgress>7</verticalScrollbarProgress><horizontalScrollbarShow>False</horizontalScrollbarShow><horizontalScrollbarProgress>0</horizontalScrollbarProgress><isOpen>True</isOpen></controlProperties></control></wireup>)"},
        {"4.1", M::Convert_4_1_AndBelow,
         R"(<wireup><control controlTypeID="LabelTextInput"><controlProperties/></control><control controlTypeID="Keyboard"><controlProperties/></control></wireup>)",
         R"(<wireup minAllowVersion="4.1"><control controlTypeID="LabelTextInput"><controlProperties><textDirection>tdLeft</textDirection></controlProperties></control><control controlTypeID="Keyboard"><controlProperties><keyboardType>ktLetter</keyboardType></controlProperties></control></wireup>)"},
        {"4.3", M::Convert_4_3_AndBelow,
         R"(<wireup><control controlTypeID="BrowserWindow"><controlProperties><links><a/><b/><c/></links></controlProperties></control></wireup>)",
         R"(<wireup><control controlTypeID="BrowserWindow"><controlProperties><links><a/></links></controlProperties></control></wireup>)"},
        {"4.4", M::Convert_4_4_AndBelow,
         R"(<wireup><control controlTypeID="Tree"><controlProperties><textSet textSize="20"/></controlProperties></control></wireup>)",
         R"(<wireup><control controlTypeID="Tree"><controlProperties><textSet textSize="20"/><iconVisible>True</iconVisible><itemHeight>36</itemHeight></controlProperties></control></wireup>)"},
        {"4.7", M::Convert_4_7_AndBelow,
         R"(<wireup><control controlTypeID="Shape" isShow="True" x="1"><controlProperties k="v"><rectangleBorderTopVisible>True</rectangleBorderTopVisible><rectangleBorderLeftVisible>False</rectangleBorderLeftVisible><basic color="5"/><textSet textSize="12"><text>Hi</text></textSet><a>1</a></controlProperties></control></wireup>)",
         R"(<wireup><control controlTypeID="Shape" x="1" k="v"><text>Hi</text><textSize>12</textSize><color>5</color><borderMode>[bmTop]</borderMode><a>1</a><isShow>True</isShow></control></wireup>)"},
        {"4.8", M::Convert_4_8_AndBelow,
         R"(<controls><control controlTypeID="Panel"><isShow>False</isShow><groupChildrenDescriptors><control controlTypeID="Image"><isShow>False</isShow></control></groupChildrenDescriptors></control></controls>)",
         R"(<controls><control controlTypeID="Panel"><isShow>False</isShow><groupChildrenDescriptors><control controlTypeID="Image"><isShow>True</isShow></control></groupChildrenDescriptors></control></controls>)"},
        {"4.9", M::Convert_4_9_AndBelow,
         R"(<wireup><control controlTypeID="AvatarEx"><avatartype>1</avatartype><groupChildrenDescriptors><control controlTypeID="Shape"><borderColor>7</borderColor></control><control controlTypeID="Icon"><URL>u</URL></control></groupChildrenDescriptors></control></wireup>)",
         R"(<wireup><control controlTypeID="AvatarEx2"><avatartype>1</avatartype><borderColor>7</borderColor><URL>u</URL><avatarType>1</avatarType></control></wireup>)"},
        {"5.0", M::Convert_5_0_AndBelow,
         R"(<wireup><control controlTypeID="Table"><rows><row/></rows><cells><cell><leftBorderColor>1</leftBorderColor><topBorderColor>2</topBorderColor><rightBorderColor>3</rightBorderColor><bottomBorderColor>4</bottomBorderColor></cell><cell/></cells></control></wireup>)",
         R"(<wireup><control controlTypeID="Table"><rows><row><isAutoRowHeight>True</isAutoRowHeight></row></rows><cells><cell><leftBorderColor>1</leftBorderColor><topBorderColor>2</topBorderColor><rightBorderColor>3</rightBorderColor><bottomBorderColor>4</bottomBorderColor><cellBorderColor>1</cellBorderColor><editIndex>2</editIndex></cell><cell><editIndex>1</editIndex></cell></cells></control></wireup>)"},
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists all failing rows, and the name
    // tells which step each belongs to.
    for (const TStepCase& c : cases)
        EXPECT_EQ(StepResult(c), Normalised(c.After)) << c.Name;
}

// Kept out of the table because this step gives the control a new identifier, which no fixed After
// text could match. The parts that can be predicted are checked one by one instead.
TEST(DataUpgradeTest, StepThreeZeroBuildsBasicAndTextSetAndRenewsIdentifiers)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        R"(<controls><control controlID="old" controlTypeID="Button"><controlProperties><backgroundColor>255</backgroundColor><backgroundAlpha>0.5</backgroundAlpha><text>Go</text><textColor>255</textColor><textAlpha>1</textAlpha><textSize>14</textSize><textStyles bold="True" underLine="False"/><links/></controlProperties></control></controls>)"));
    M::Convert_3_0_AndBelow(doc.document_element());
    const pugi::xml_node c = doc.document_element().child("control");
    // Only the change is checked, as the new identifier differs from run to run.
    EXPECT_STRNE(c.attribute("controlID").value(), "old");
    const pugi::xml_node cp = c.child("controlProperties");
    // Colour and alpha are merged into one number: 255 turns into 0xFF0000, and alpha 0.5 adds
    // 0x80 on top. The old backgroundColor element stays and takes the merged value, and the new
    // basic element below has to carry the same one.
    EXPECT_STREQ(cp.child("backgroundColor").text().get(), "2164195328"); // 0x80FF0000
    EXPECT_STREQ(cp.child("basic").attribute("color").value(), "2164195328");
    // The snippet has no border colour, so this value is a default the step supplies. The 2.9 row
    // for ProgressBar expects the same default.
    EXPECT_STREQ(cp.child("basic").attribute("borderColor").value(), "4282664004");
    const pugi::xml_node textSet = cp.child("textSet");
    EXPECT_STREQ(textSet.child("text").text().get(), "Go");
    // Here the alpha is 1, so the same source colour 255 ends as 0xFFFF0000 and not as the
    // half-transparent value of the background.
    EXPECT_STREQ(textSet.attribute("textColor").value(), "4294901760");
    EXPECT_STREQ(textSet.attribute("textSize").value(), "14");
    // The two named attributes become a list by position, bold first and underLine second.
    // Swapping them would still give a well-formed list, but with the wrong style switched on.
    EXPECT_STREQ(textSet.attribute("textStyles").value(), "[True,False]");
    // The text values must be moved and not copied. The three nodes are joined with "or", so a
    // single one left behind makes the check fail.
    EXPECT_FALSE(cp.child("text") || cp.child("textColor") || cp.child("textSize"));
    EXPECT_STREQ(cp.child("links").attribute("eventType").value(), "AtClick");
}

// Two steps whose results cannot stand as plain rows or need a closer look: 3.8 reads the
// selection out of the caption text, and 4.0 gives new identifiers, which vary.
TEST(DataUpgradeTest, RadioGroupSelectsTheMarkedLineAndDuplicateIdsAreRenewed)
{
    pugi::xml_document doc;
    // The caption is percent-encoded: %0A is a line break and %28o%29 is "(o)", so it reads as the
    // three lines a, (o)b and c. The mark is on the second line, and counting from 0 gives the
    // index 1 expected below. The step has to decode the text before it splits it, since the raw
    // caption contains neither a line break nor a bracket.
    ASSERT_TRUE(doc.load_string(
        R"(<wireup><control controlTypeID="RadioButtonGroup" h="40"><controlProperties><textSet><text>a%0A%28o%29b%0Ac</text></textSet></controlProperties></control></wireup>)"));
    M::Convert_3_8_AndBelow(doc.document_element());
    EXPECT_STREQ(doc.document_element().child("control").child("controlProperties").child("selectedIndex").text().get(), "1");

    // Loading again discards the first tree, so no node taken from it may be used from here on.
    // "X" and "x" differ only in case and must count as duplicates.
    ASSERT_TRUE(doc.load_string(R"(<controls><control controlID="X"/><control controlID="x"/><control controlID="Y"/></controls>)"));
    M::Convert_4_0_AndBelow(doc.document_element());
    const pugi::xml_node first = doc.document_element().first_child();
    // The first owner of an identifier keeps it and the later one is renewed. Y, which has no
    // double, must not change either, so renewing every identifier would be wrong.
    EXPECT_STREQ(first.attribute("controlID").value(), "X");
    EXPECT_STRNE(first.next_sibling().attribute("controlID").value(), "x");
    // The step also numbers the controls from 0 in document order, so the second one gets 1.
    EXPECT_STREQ(first.next_sibling().attribute("zOrder").value(), "1");
    EXPECT_STREQ(doc.document_element().last_child().attribute("controlID").value(), "Y");
}

TEST(DataUpgradeTest, AlertWindowContentIsWrappedIntoAPopupPanel)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        R"(<controls><control controlTypeID="AlertWindow"><controlProperties><groupChildrenDescriptors><control controlTypeID="Alert" x="5" y="6" w="100"/></groupChildrenDescriptors></controlProperties></control></controls>)"));
    M::Convert_4_5_AndBelow(doc.document_element());
    // The children are still found below controlProperties, because this step comes before 4.7,
    // which removes that level.
    const pugi::xml_node holder = doc.document_element().child("control").child("controlProperties").child("groupChildrenDescriptors");
    const pugi::xml_node popup = holder.first_child();
    EXPECT_STREQ(popup.attribute("controlTypeID").value(), "PopupPanelContent");
    // The wrapper takes over the width of the alert it encloses, so the content keeps the room it
    // had.
    EXPECT_STREQ(popup.attribute("w").value(), "100");
    // A null node means that the wrapper is the only child: the alert was moved into it, and no
    // copy stayed behind beside it.
    EXPECT_EQ(popup.next_sibling(), pugi::xml_node());
    const pugi::xml_node alert = popup.child("controlProperties").child("groupChildrenDescriptors").child("control");
    EXPECT_STREQ(alert.attribute("controlTypeID").value(), "Alert");
    EXPECT_STREQ(alert.attribute("alias").value(), "alert");
    // Positions in the wrapper count from its own corner, so the old 5 and 6 must become 0 and 0.
    // Keeping them would shift the alert inside the panel.
    EXPECT_STREQ(alert.attribute("x").value(), "0");
    EXPECT_STREQ(alert.attribute("y").value(), "0");
}

// The conversion walks down nested groups, so input depth decides how deep it goes. These cases
// fix the limit from both sides: the greatest allowed depth passes, and one level more ends in an
// Exception.
TEST(DataUpgradeTest, GroupsNestedDeeperThanPagesMayAreRefusedNotFollowed)
{
    // The old layout: a group's children inside its properties.
    const auto nested = [](int ALevels) {
        // Version 2.0 makes even the oldest step, 2.1, due, so the depth has to be checked before
        // or during the very first walk and not only in a later step.
        QByteArray data = R"(<wireup version="2.0" platform="WtMobile"><controls>)";
        for (int i = 0; i < ALevels; ++i)
            data += R"(<control controlTypeID="__group__"><controlProperties><groupChildrenDescriptors>)";
        // The innermost group holds a plain label, which does not count as a level: with ALevels
        // equal to the limit the page is still accepted.
        data += R"(<control controlTypeID="Label"><controlProperties/></control>)";
        for (int i = 0; i < ALevels; ++i)
            data += "</groupChildrenDescriptors></controlProperties></control>";
        return data + "</controls></wireup>";
    };
    bool flagged = false;
    EXPECT_NO_THROW(UpgradePageXml(nested(TWireGroup::kMaxNestingDepth), flagged));
    const struct {
        const char* Name;
        int Levels;
    } refused[] = {{"one level more than pages may nest", TWireGroup::kMaxNestingDepth + 1},
                   // Once a stack overflow in the first step's walk.
                   {"100,000 levels", 100000}};
    for (const auto& c : refused)
        EXPECT_THROW(UpgradePageXml(nested(c.Levels), flagged), Exception) << c.Name;
}

// Covers the choice of steps rather than their work: first the version test alone, then whole
// pages, then XML texts whose kind decides whether they are converted at all.
TEST(DataUpgradeTest, TheDriverRunsOnlyDueStepsAndTextsFollowTheirKind)
{
    // A missing version counts as older than every step. The step's own version is included, so
    // 3.8 data still goes through the 3.8 step, while 3.9 data does not.
    EXPECT_TRUE(M::IsStepDue(QString(), "2.1"));
    EXPECT_TRUE(M::IsStepDue(QStringLiteral("3.8"), "3.8"));
    EXPECT_FALSE(M::IsStepDue(QStringLiteral("3.9"), "3.8"));

    // Starts as true so that the false expected below proves that the call sets it, and is not
    // just the value left from before.
    bool flagged = true;
    const QByteArray current = UpgradePageXml(
        QByteArray(R"(<wireup version="5.3" minAllowVersion="4.0"><controls><control controlTypeID="Image" isShow="True"/></controls></wireup>)"),
        flagged);
    EXPECT_FALSE(flagged);
    // The isShow attribute is the marker here: the 4.7 step would turn it into an element, so
    // finding it still in place shows that this step did not run on a 5.3 page.
    EXPECT_TRUE(current.contains(R"(<control controlTypeID="Image" isShow="True" />)")) << current.toStdString();
    // The minimum version is raised from 4.0 to 5.3 even though the page's layout needed no
    // conversion.
    EXPECT_TRUE(current.contains(R"(minAllowVersion="5.3")"));

    // Without a version the page is treated as old and goes through the steps. The call reports
    // this through the flag, and the marker named by PageUpdateFlagName must not remain in the
    // returned text.
    const QByteArray old = UpgradePageXml(
        QByteArray(R"(<wireup platform="WtMobile"><controls><control controlTypeID="HelpButton"><controlProperties/></control></controls></wireup>)"),
        flagged);
    EXPECT_TRUE(flagged);
    EXPECT_FALSE(old.contains(PageUpdateFlagName));
    EXPECT_TRUE(old.contains("<controlTypeID>") || old.contains(R"(controlTypeID="Image")")) << old.toStdString();
    EXPECT_TRUE(old.contains("<isShow>True</isShow>")) << old.toStdString();

    const QString sheet = QStringLiteral(R"(<sheet version="3.0"><control controlTypeID="Button"><controlProperties/></control></sheet>)");
    const QString withPlatform = QStringLiteral(R"(<sheet version="3.0" platform="WtMobile"><control controlTypeID="Button"><controlProperties/></control></sheet>)");
    const QString bare = QStringLiteral(R"(<sheet><control controlTypeID="Button"><controlProperties/></control></sheet>)");
    // None of the three texts contains an isShow element, so finding one in the result shows that
    // the steps ran. The second argument is the kind of text.
    const auto upgraded = [](const QString& AText, int AKind) { return UpgradeXmlData(AText, AKind).contains(QStringLiteral("<isShow>")); };
    // Version and platform alone do not decide: this same text is left alone as kind 2 but
    // converted as kind 4. Kind 4 in turn needs the platform, as the sheet without one is refused
    // in the next check.
    EXPECT_FALSE(upgraded(withPlatform, 2));
    EXPECT_FALSE(upgraded(sheet, 4));
    EXPECT_TRUE(upgraded(withPlatform, 4));
    // Kind 0 goes by the version: with 3.0 the text is converted, and without a version it is left
    // alone. Kinds 1 and 3 convert the same bare text, so for them a missing version means old
    // data.
    EXPECT_TRUE(upgraded(sheet, 0));
    EXPECT_FALSE(upgraded(bare, 0));
    EXPECT_TRUE(upgraded(bare, 1));
    EXPECT_TRUE(upgraded(bare, 3));
    // The content is converted but the version on the sheet stays 3.0. A caller cannot tell from
    // that attribute whether the text has already been through the upgrade.
    EXPECT_TRUE(UpgradeXmlData(sheet, 0).contains(QStringLiteral("version=\"3.0\"")));
}

namespace {

// Packs stored files of one old project into an archive in memory. In each pair the first name is
// the entry inside the archive and the second the file on disk, so a readable file name can stand
// for a page entry that is named by its identifier.
QByteArray OldProject(const QString& AFolder, const QList<QPair<QString, QString>>& AFiles)
{
    TEntries entries;
    for (const auto& [entry, file] : AFiles)
        entries.append({entry, testsupport::readFile(testsupport::fixturePath(QStringLiteral("old/") + AFolder + QLatin1Char('/') + file))});
    return ZipOf(entries);
}

// Loads a stored index as a bare tree, for tests that call UpgradeProjectIndex without opening a
// document. load_buffer copies the bytes, so the local array may go away on return. The caller has
// to keep the returned document as long as it uses nodes from it.
pugi::xml_document IndexDom(const QString& AFolder)
{
    pugi::xml_document doc;
    const QByteArray bytes = testsupport::readFile(testsupport::fixturePath(QStringLiteral("old/") + AFolder + QStringLiteral("/Main.wfk")));
    EXPECT_TRUE(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
    return doc;
}

// These must match the identifiers written in the stored index, since they serve both to build the
// page entries and to find the nodes after opening.
const QString V10Home = QStringLiteral("A1000000-0000-4000-8000-000000000001");
const QString V10Cart = QStringLiteral("A1000000-0000-4000-8000-000000000003");

} // namespace

class IndexUpgradeTest : public ProjectFilesTest {};

// Follows one project through the whole path: open with conversion, save, open the result and save
// again. The second save must equal the first, which fails if converted data is taken for old data
// and converted once more.
TEST_F(IndexUpgradeTest, AVersionOneProjectOpensUpgradedSavesCurrentAndReopensUnchanged)
{
    QByteArray archive = OldProject(QStringLiteral("v10"), {{IndexEntryName, QStringLiteral("Main.wfk")},
                                                           {PagePath(V10Home), QStringLiteral("Home.wfx")},
                                                           {PagePath(V10Cart), QStringLiteral("Cart.wfx")}});
    auto document = std::make_unique<TWireDocument>();
    document->Open(&archive, TDocumentOpenMode::omReadWrite, QStringLiteral("Renamed"));
    ASSERT_NE(document->FindNodeByID(V10Cart), nullptr);
    // The page tree must survive as well as the contents: the cart page still sits below its
    // folder.
    EXPECT_EQ(document->FindNodeByID(V10Cart)->ParentNode()->Title(), QStringLiteral("Shop"));

    QByteArray saved;
    document->Write(&saved, true, true);
    const QString index = QString::fromUtf8(EntryOf(saved, IndexEntryName));
    EXPECT_TRUE(index.contains(QStringLiteral("version=\"2.9\""))) << index.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("pageSize=\"(375,667)\""))) << index.toStdString();
    EXPECT_TRUE(index.contains(QStringLiteral("mobileType=\"wmtIOS\""))) << index.toStdString();
    // The title handed to Open is the one that is saved, not a name taken from the old data.
    EXPECT_TRUE(index.contains(QStringLiteral("filename_2_2_8=\"Renamed\""))) << index.toStdString();
    EXPECT_FALSE(index.contains(QStringLiteral("<modules"))) << index.toStdString();
    EXPECT_FALSE(index.contains(QStringLiteral("<others"))) << index.toStdString();
    // Colours are saved in an entry of their own and in the new form. The number is 0xFFFF0000,
    // the same result the first test expects for 255 with alpha 1.0.
    EXPECT_TRUE(EntryOf(saved, ColorsEntryName).contains("4294901760"));
    const QString home = QString::fromUtf8(EntryOf(saved, PagePath(V10Home)));
    EXPECT_TRUE(home.contains(QStringLiteral("version=\"5.3\""))) << home.toStdString();
    // The plus sign may be stored plain or percent-encoded, and either spelling is accepted.
    EXPECT_TRUE(home.contains(QStringLiteral("<caption>Go%2Bon</caption>")) || home.contains(QStringLiteral("Go+on")))
        << home.toStdString();
    // This is 0x800000FF, which ColorWithAlpha gives for 16711680 at alpha 0.5, now seen at the
    // end of the whole chain of steps.
    EXPECT_TRUE(home.contains(QStringLiteral("<color>2147483903</color>"))) << home.toStdString();
    EXPECT_TRUE(home.contains(QStringLiteral("animate=\"AmSlideLeft\""))) << home.toStdString();

    // Open gets a pointer to the archive and may write to it, so it works on a copy and the saved
    // bytes stay as the reference for the comparison.
    QByteArray copy = saved;
    auto reopened = std::make_unique<TWireDocument>();
    reopened->Open(&copy, TDocumentOpenMode::omReadWrite, QStringLiteral("Renamed"));
    QByteArray again;
    reopened->Write(&again, true, true);
    // Compared entry by entry and not as one archive, so a failure names the entry that changed.
    for (const QString& name : EntryNamesOf(saved))
        EXPECT_EQ(EntryOf(again, name).toStdString(), EntryOf(saved, name).toStdString()) << name.toStdString();
}

TEST_F(IndexUpgradeTest, AnOpenThatMayNotWriteConvertsOldDataInMemoryAndLeavesTheArchiveAsItWas)
{
    QByteArray archive = OldProject(QStringLiteral("v10"), {{IndexEntryName, QStringLiteral("Main.wfk")},
                                                           {PagePath(V10Home), QStringLiteral("Home.wfx")}});
    // QByteArray shares its data until one side writes. If Open changed the archive, that one
    // would detach and this copy would keep the old bytes.
    const QByteArray before = archive;
    TWireDocument document;
    document.Open(&archive, TDocumentOpenMode::omRead, QString());
    EXPECT_EQ(archive, before);
    // What it reads is today's layout: the page as a converted read-write open gives it.
    QByteArray converted = before;
    // A second document takes the read-write path on its own copy, so the expected page comes from
    // the conversion itself and no expected text has to be kept up to date here.
    TWireDocument reference;
    reference.Open(&converted, TDocumentOpenMode::omReadWrite, QString());
    ASSERT_NE(document.FindNodeByID(V10Home), nullptr);
    // Identifiers the conversion gives are new each time.
    const auto pageText = [](TWireDocument& ADocument) {
        // Identifiers are replaced by a fixed word, since two conversions of the same page never
        // agree on them. The pattern takes upper-case hex digits in groups of 8, 4, 4, 4 and 12.
        // The cast is valid only because V10Home is known to be a page and not a folder.
        return QString::fromUtf8(static_cast<TWirePage*>(ADocument.FindNodeByID(V10Home))->PageDocument()->SaveToStream())
            .replace(QRegularExpression(QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")),
                     QStringLiteral("ID"))
            .toStdString();
    };
    EXPECT_EQ(pageText(document), pageText(reference));
    // The index has to be converted in memory as well, not only the page.
    EXPECT_EQ(document.PageParam()->Version, reference.PageParam()->Version);
}

// A backup index takes a subset of the steps, so this test checks both what must happen and what
// must not. The strategy is null, as no archive stands behind the tree.
TEST_F(IndexUpgradeTest, ABackupRunsOnlyTheStepsThatConcernBackups)
{
    pugi::xml_document doc = IndexDom(QStringLiteral("v15"));
    const pugi::xml_node root = doc.document_element();
    // As version 1.0 the backup is due for every step; only those for backups run.
    root.child("params").child("projectParam").attribute("version").set_value("1.0");
    UpgradeProjectIndex(root, TDocumentType::dtBackup, TDocumentOpenMode::omReadWrite, QStringLiteral("Team Shop"), nullptr);
    EXPECT_STREQ(root.child("images").child("image").attribute("key").value(), "08332C69A77B3D73376DF2FC43D9B0C0.png");
    const pugi::xml_node project = root.child("params").child("projectParam");
    // The platform belongs on projectParam after the upgrade, and the root must no longer have
    // one, as checked further down.
    EXPECT_STREQ(project.attribute("platform").value(), "WtPad");
    EXPECT_STREQ(project.attribute("projectType").value(), "ptTeamProject");
    // The next test upgrades the same stored index as a normal project and does get a mobileType,
    // so its absence here comes from the document type and not from the data.
    EXPECT_FALSE(project.attribute("mobileType")) << "1.8 is not a backup step";
    EXPECT_FALSE(project.attribute("minAllowVersion")) << "2.0 is not a backup step";
    EXPECT_FALSE(root.attribute("platform"));
    // The deleted folder leaves a flat record of itself and of its synchronised page;
    // the old flat records are regrouped in reverse order.
    QStringList deleted;
    for (const pugi::xml_node n : root.child("deletes").child("pages").children())
        deleted.append(QString::fromUtf8(n.attribute("name").value()));
    // The order is part of the check, because the list is compared element by element.
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("Second"), QStringLiteral("First"), QStringLiteral("Known"), QStringLiteral("Gone")}));
    QStringList tree;
    for (const pugi::xml_node n : root.child("pages").children())
        tree.append(QString::fromUtf8(n.attribute("name").value()) + QLatin1Char(':') + QString::fromUtf8(n.attribute("isfolder").value()));
    // Name and folder flag are joined to compare both at once. Only the kept page may remain, so
    // deleted items must have left the normal tree and not just been copied to the other list.
    EXPECT_EQ(tree, QStringList{QStringLiteral("Kept:False")});
}

TEST_F(IndexUpgradeTest, ANormalOldIndexAlsoGetsItsMobileTypeAndLosesTheLinkSources)
{
    QByteArray archive = ZipOf({{LinkSourceEntryName, QByteArray("<LinkSources/>")}, {PreviewEntryName, QByteArray("<previews/>")}});
    auto strategy = ProjectManagerFactory()->CreateDocumentStrategy();
    // The strategy works on the archive between BeforeSave and AfterSave. The upgrade removes the
    // link source entry through it, so both the upgrade and the IsExist question have to come
    // before AfterSave.
    strategy->BeforeSave(&archive, TDocumentOpenMode::omReadWrite);
    pugi::xml_document doc = IndexDom(QStringLiteral("v15"));
    UpgradeProjectIndex(doc.document_element(), TDocumentType::dtNormal, TDocumentOpenMode::omReadWrite, QStringLiteral("Team Shop"),
                        strategy.get());
    EXPECT_FALSE(strategy->IsExist(LinkSourceEntryName));
    strategy->AfterSave();
    const pugi::xml_node project = doc.document_element().child("params").child("projectParam");
    EXPECT_STREQ(project.attribute("mobileType").value(), "wmtPad");
    EXPECT_STREQ(project.attribute("minAllowVersion").value(), "2.1");
    EXPECT_STREQ(doc.document_element().child("pages").child("page").attribute("status").value(), "psWhite");

    // A current or newer index is left as it is.
    for (const char* version : {"2.9", "3.0"}) {
        pugi::xml_document current;
        const std::string text = std::string(R"(<project><params><projectParam version=")") + version
                                 + R"("/></params><modules/></project>)";
        ASSERT_TRUE(current.load_string(text.c_str()));
        UpgradeProjectIndex(current.document_element(), TDocumentType::dtNormal, TDocumentOpenMode::omReadWrite, QString(), nullptr);
        EXPECT_EQ(Raw(current.document_element()), Normalised(text.c_str())) << version;
    }
}

TEST_F(IndexUpgradeTest, OldBitmapIconsTheLibraryKnowsBecomePicturesAndThePageReopensAsSaved)
{
    const QString iconsPage = QStringLiteral("A2000000-0000-4000-8000-000000000001");
    // The libraries know "Back.png" only.
    QImage back(6, 4, QImage::Format_ARGB32);
    back.fill(0xFF336699);
    QStringList asked;
    // The lookup is shared by all conversions in the process. The lambda holds references to two
    // locals of this test, so it must not stay installed once they are gone.
    SetUpgradeIconPictureLookup([&](const QString& AID) {
        asked << AID;
        return AID == QLatin1String("Back.png") ? back : QImage();
    });
    // Declared after the image and the list, and therefore destroyed before them, so the lookup is
    // cleared while both still exist. It also runs when an ASSERT leaves the test early.
    const auto restore = qScopeGuard([] { SetUpgradeIconPictureLookup({}); });
    QByteArray archive = OldProject(QStringLiteral("v10icons"), {{IndexEntryName, QStringLiteral("Main.wfk")},
                                                                {PagePath(iconsPage), QStringLiteral("Icons.wfx")}});
    auto document = std::make_unique<TWireDocument>();
    document->Open(&archive, TDocumentOpenMode::omReadWrite, QStringLiteral("Icons"));
    QByteArray saved;
    document->Write(&saved, true, true);
    // Each bitmap icon is asked for once and in page order. The third icon is a glyph with a code
    // and no bitmap name, so it must not appear here.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Back.png"), QStringLiteral("Gone.png")}));

    pugi::xml_document page;
    const QByteArray pageBytes = EntryOf(saved, PagePath(iconsPage));
    ASSERT_TRUE(page.load_buffer(pageBytes.constData(), size_t(pageBytes.size()))) << pageBytes.toStdString();
    // By place: the upgrade gives the controls new identifiers.
    QHash<QString, pugi::xml_node> controls;
    for (const pugi::xpath_node& c : page.select_nodes("//control"))
        controls.insert(QString::fromUtf8(c.node().attribute("x").value()), c.node());
    // The map is keyed by the x attribute, so three entries also prove that the three positions
    // differ. The handles in it point into the page document above, which has to stay alive.
    ASSERT_EQ(controls.size(), 3) << pageBytes.toStdString();
    // The known icon keeps its reference and gains the picture, written as a PNG file.
    const QString url = QString::fromUtf8(controls[QStringLiteral("10")].child("URL").text().get());
    ASSERT_FALSE(url.isEmpty()) << pageBytes.toStdString();
    // The page stores the path of a picture file in the temporary folder, and the checks below
    // read that file straight from disk.
    EXPECT_TRUE(url.startsWith(GetTempFolder())) << url.toStdString();
    const QImage written(url);
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), back.size());
    // PNG keeps pixels without loss, so the colour can be compared exactly.
    EXPECT_EQ(written.pixel(0, 0), back.pixel(0, 0));
    EXPECT_STREQ(controls[QStringLiteral("10")].child("icon").child("ID").text().get(), "Back.png");
    // An icon the libraries do not know, and a glyph, stay as they were.
    EXPECT_FALSE(controls[QStringLiteral("50")].child("URL"));
    EXPECT_STREQ(controls[QStringLiteral("50")].child("icon").child("ID").text().get(), "Gone.png");
    EXPECT_FALSE(controls[QStringLiteral("90")].child("URL"));
    EXPECT_STREQ(controls[QStringLiteral("90")].child("icon").child("iconCode").text().get(), "59648");

    // Reopened and saved again: the same page, and no new picture.
    asked.clear();
    QByteArray copy = saved;
    auto reopened = std::make_unique<TWireDocument>();
    reopened->Open(&copy, TDocumentOpenMode::omReadWrite, QStringLiteral("Icons"));
    QByteArray again;
    reopened->Write(&again, true, true);
    for (const QString& name : EntryNamesOf(saved))
        EXPECT_EQ(EntryOf(again, name).toStdString(), EntryOf(saved, name).toStdString()) << name.toStdString();
    EXPECT_TRUE(asked.isEmpty());
}
