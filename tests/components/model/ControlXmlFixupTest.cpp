// The routines that rewrite component XML before it becomes components again: identifiers
// and targets, repeat identifiers, z-orders, content panel items and the old clip band.
#include <gtest/gtest.h>

#include "Tavren/USysUtils.h"
#include "components/model/UWireControlXmlFixup.h"

#include <QSet>
#include <QStringList>
#include <pugixml.hpp>

namespace {

// Replaces whatever the document held, so one document can serve several cases in turn; node
// handles taken before the call must not be used after it. The fatal assertion needs a function
// returning void, and it leaves only this helper: a calling test goes on after a failed parse.
void Load(pugi::xml_document& ADoc, const QString& AText)
{
    ASSERT_TRUE(ADoc.load_string(AText.toUtf8().constData())) << AText.toStdString();
}

// Searches everything below ARoot, depth first, and gives the first match; ARoot itself is not
// examined. When nothing matches, the result is a null node, which reads as empty text through
// Attr, so a missing component shows up as a failed comparison.
pugi::xml_node ControlByAlias(pugi::xml_node ARoot, const char* AAlias)
{
    return ARoot.find_node([AAlias](pugi::xml_node n) {
        return std::strcmp(n.name(), "control") == 0 && std::strcmp(n.child("alias").text().get(), AAlias) == 0;
    });
}

// A missing attribute, an empty one and a null node all give an empty string. Where the difference
// matters, the tests ask for the attribute itself instead.
QString Attr(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

// Only direct children count, in document order and not sorted by value, so the lists compared
// below show which number each sibling holds.
QStringList ZOrders(const pugi::xml_node& AParent)
{
    QStringList z;
    for (pugi::xml_node c : AParent.children("control"))
        z << Attr(c, "zOrder");
    return z;
}

// The z-orders 3, 9, 1 are out of order on purpose: numbering by document position from 5 gives 5,
// 6, 7, while numbering by rank would give 6, 7, 5. C sits inside group B to tell nested
// components from top-level ones, and B's targets cover a match in another letter case, an unknown
// identifier and an empty one.
const char* kFragment = R"(<sheet>
  <control controlID="A" controlTypeID="Shape" zOrder="3"><alias>a</alias></control>
  <control controlID="B" controlTypeID="__group__" zOrder="9"><alias>b</alias>
    <interactiveData><entry><target targetID="a"/><target targetID="OUTSIDE"/><target targetID=""/></entry></interactiveData>
    <groupChildrenDescriptors>
      <control controlID="C" controlTypeID="Shape" zOrder="0"><alias>c</alias></control>
    </groupChildrenDescriptors>
  </control>
  <control controlID="D" controlTypeID="Shape" zOrder="1"><alias>d</alias></control>
</sheet>)";

} // namespace

TEST(ControlXmlFixup, RenewedIdentifiersCarryTheTargetsAlongAndNumberTheTopLevel)
{
    struct TCase {
        int First;
        // The expected top-level z-orders after the call. A start of -1 leaves the numbers 3, 9, 1
        // as they were, while 0 is an ordinary start.
        QStringList Z;
    } cases[] = {{5, {"5", "6", "7"}}, {-1, {"3", "9", "1"}}, {0, {"0", "1", "2"}}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.First);
        QString text = QString::fromUtf8(kFragment);
        // The text is rewritten in place, so it has to be parsed afresh below before the result
        // can be looked at.
        RenewControlIDsInXML(text, t.First);
        pugi::xml_document doc;
        Load(doc, text);
        pugi::xml_node root = doc.document_element();
        QSet<QString> ids;
        for (const char* alias : {"a", "b", "c", "d"}) {
            const QString id = Attr(ControlByAlias(root, alias), "controlID");
            // The length check also catches a component that was lost, since its identifier would
            // read as empty.
            EXPECT_EQ(id.size(), 36) << alias;
            ids.insert(id);
        }
        // A set drops duplicates, so four entries mean that all four components, the nested one
        // included, got different identifiers.
        EXPECT_EQ(ids.size(), 4);
        EXPECT_FALSE(ids.contains("A"));
        EXPECT_EQ(ZOrders(root), t.Z);
        // Targets compare without regard to case: "a" named A; one outside the fragment stays.
        pugi::xml_node entry = ControlByAlias(root, "b").child("interactiveData").child("entry");
        pugi::xml_node target = entry.first_child();
        // The expected value is read back from component a, because the new identifier cannot be
        // known beforehand; what counts is that target and component still agree.
        EXPECT_EQ(Attr(target, "targetID"), Attr(ControlByAlias(root, "a"), "controlID"));
        EXPECT_EQ(Attr(target.next_sibling(), "targetID"), "OUTSIDE");
        EXPECT_EQ(Attr(ControlByAlias(root, "c"), "zOrder"), "0") << "only the top level is renumbered";
    }
}

TEST(ControlXmlFixup, TextFormsLeaveEmptyOrBrokenTextAndControllessFragmentsAlone)
{
    // A null text, text without any element and wrongly nested tags. Each must come back unchanged
    // from all three text routines, not emptied or half rewritten.
    for (const QString& bad : {QString(), QStringLiteral("not <xml"), QStringLiteral("<a><b></a>")}) {
        QString text = bad;
        RenewControlIDsInXML(text, 0);
        RenewRepeatIDsInXML(text);
        RemoveRepeatIDsOutsideRepeaterInXML(text);
        EXPECT_EQ(text, bad);
    }
    pugi::xml_document doc;
    Load(doc, "<sheet><other zOrder=\"4\"/></sheet>");
    // Asks for numbering from 0, so the 4 would become 0 if elements other than controls were
    // numbered too.
    RenewControlIDsInNode(doc.document_element(), 0);
    EXPECT_STREQ(doc.document_element().child("other").attribute("zOrder").value(), "4");
}

// Unlike the renewal of a whole fragment, this one keeps the identifier of the element it is given
// and renews only those below it. Targets must match the old identifier in the same letter case to
// follow it.
TEST(ControlXmlFixup, SubtreeRenewalMatchesExactlyKeepsTheElementAndEmptyTargets)
{
    pugi::xml_document doc;
    Load(doc, QString::fromUtf8(kFragment));
    pugi::xml_node b = ControlByAlias(doc.document_element(), "b");
    // These two go behind the three targets already in the entry, so they are the last two of the
    // expected list. "C" names the nested component exactly, "c" only when case is ignored.
    b.child("interactiveData").child("entry").append_child("target").append_attribute("targetID").set_value("C");
    b.child("interactiveData").child("entry").append_child("target").append_attribute("targetID").set_value("c");
    RenewIDsInSubtree(b);
    EXPECT_EQ(Attr(b, "controlID"), "B");
    // Read after the renewal, as the expected value for the one target that follows the component.
    const QString c = Attr(ControlByAlias(b, "c"), "controlID");
    EXPECT_NE(c, "C");
    QStringList targets;
    for (pugi::xml_node t : b.child("interactiveData").child("entry").children("target"))
        targets << Attr(t, "targetID");
    // Only the fourth target changes. "a" stays because component A is not below b, and the empty
    // target must not be filled in.
    EXPECT_EQ(targets, (QStringList{"a", "OUTSIDE", "", c, "c"}));
}

TEST(ControlXmlFixup, RepeatIdentifiersLiveOnlyInRepeaterItems)
{
    // One component outside, the repeater item itself, a group within it and a shape within that
    // group. The last has the group as its nearest enclosing component, so a check of the direct
    // parent alone would miss the repeater item.
    const QString sheet = QStringLiteral(
        R"(<sheet><control controlTypeID="Shape" repeatID="r1"><alias>out</alias></control>)"
        R"(<control controlTypeID="RepeaterItem" repeatID="r2"><alias>item</alias><groupChildrenDescriptors>)"
        R"(<control controlTypeID="__group__" repeatID="r3"><alias>deep</alias><groupChildrenDescriptors>)"
        R"(<control controlTypeID="Shape" repeatID="r4"><alias>deeper</alias></control>)"
        R"(</groupChildrenDescriptors></control></groupChildrenDescriptors></control></sheet>)");
    QString text = sheet;
    RemoveRepeatIDsOutsideRepeaterInXML(text);
    pugi::xml_document doc;
    Load(doc, text);
    pugi::xml_node root = doc.document_element();
    // Tests for the attribute itself, since Attr would give the same empty text for one that was
    // emptied and not removed.
    EXPECT_FALSE(ControlByAlias(root, "out").attribute("repeatID"));
    EXPECT_EQ(Attr(ControlByAlias(root, "item"), "repeatID"), "r2");
    EXPECT_EQ(Attr(ControlByAlias(root, "deep"), "repeatID"), "r3");
    EXPECT_EQ(Attr(ControlByAlias(root, "deeper"), "repeatID"), "r4");
    // The search for a repeater item has to climb past the group in between.
    EXPECT_TRUE(IsInRepeaterItem(ControlByAlias(root, "deeper")));
    EXPECT_FALSE(IsInRepeaterItem(ControlByAlias(root, "out")));

    // Renewing, unlike removing, makes no difference between inside and outside a repeater: "out"
    // is expected to have a new identifier too, so the start is the full sheet again.
    text = sheet;
    RenewRepeatIDsInXML(text);
    Load(doc, text);
    QSet<QString> ids;
    // Starts from doc.document_element() again because the second Load discarded the nodes that
    // root referred to.
    for (const char* alias : {"out", "item", "deep", "deeper"})
        ids.insert(Attr(ControlByAlias(doc.document_element(), alias), "repeatID"));
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ids.contains("r1"));
}

TEST(ControlXmlFixup, ZOrdersRenumberDownTheTreeAndContentPanelsKeepTheirSelectedItem)
{
    pugi::xml_document doc;
    // Both levels hold equal z-orders, 7 and 7 above, 4 and 4 below. Each level has to end as 0,
    // 1, which shows that numbering starts over within every group and that ties are broken up.
    Load(doc, R"(<controls>
      <control controlTypeID="__group__" zOrder="7"><groupChildrenDescriptors>
        <control controlTypeID="Shape" zOrder="4"/><control controlTypeID="Shape" zOrder="4"/>
      </groupChildrenDescriptors></control>
      <control controlTypeID="Shape" zOrder="7"/>
    </controls>)");
    RenumberZOrdersInXML(doc.document_element());
    EXPECT_EQ(ZOrders(doc.document_element()), (QStringList{"0", "1"}));
    // Taking first_child() as the group works because pugixml, by default, drops text made of
    // white space only; the line breaks in the literal leave no nodes.
    EXPECT_EQ(ZOrders(doc.document_element().first_child().child("groupChildrenDescriptors")), (QStringList{"0", "1"}));

    // Index 2 keeps the third item and becomes 0, as that item is now the only one. Index 7 points
    // past the three items, so nothing is removed and the 7 stays.
    struct TCase {
        const char* Index;
        QStringList Kept;
        const char* IndexAfter;
    } cases[] = {{"2", {"third"}, "0"}, {"7", {"first", "second", "third"}, "7"}, {"0", {"first"}, "0"}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Index);
        Load(doc, QStringLiteral(R"(<controls><control controlTypeID="__group__"><groupChildrenDescriptors>
          <control controlTypeID="ContentPanel"><selectedIndex>%1</selectedIndex><groupChildrenDescriptors>
            <control controlTypeID="ScrollArea"><alias>first</alias></control>
            <control controlTypeID="ScrollArea"><alias>second</alias></control>
            <control controlTypeID="ScrollArea"><alias>third</alias></control>
          </groupChildrenDescriptors></control></groupChildrenDescriptors></control></controls>)")
                      .arg(QString::fromLatin1(t.Index)));
        // Called on the outermost element although the panel lies inside a group, so the routine
        // has to find panels at depth.
        KeepSelectedContentPanelItems(doc.document_element());
        // The panel has no alias, so it is found by its type instead.
        pugi::xml_node panel = doc.document_element().find_node(
            [](pugi::xml_node n) { return std::strcmp(n.attribute("controlTypeID").value(), "ContentPanel") == 0; });
        QStringList kept;
        for (pugi::xml_node c : panel.child("groupChildrenDescriptors").children("control"))
            kept << QString::fromUtf8(c.child("alias").text().get());
        EXPECT_EQ(kept, t.Kept);
        EXPECT_STREQ(panel.child("selectedIndex").text().get(), t.IndexAfter);
    }
}

namespace {

// Builds a page whose aliases tell where each component lies relative to the clip band's top edge
// at 100: "six above" starts at 94 and "seven above" at 93, the two sides of the limit for being
// taken into the band. The note at 120 lies within the band but is of a kind that is not moved.
QString LongPage(int AMeasureH, bool AWithClip, const char* APlatform = "WtMobile",
                 const char* AOrientation = "WoPortrait")
{
    // The clip attribute goes in last, at %4, and brings its own leading space to part it from
    // measureH. Its raw string needs the delimiter x because the text contains a closing bracket
    // followed by a quote, which would end a plain raw string early.
    return QStringLiteral(R"(<wireup platform="%1" screenOrientation="%2" defaultW="360" defaultH="640" measureW="360" measureH="%3"%4>
      <controls>
        <control controlTypeID="Shape" x="0" y="0" w="360" h="60" zOrder="0"><alias>top</alias></control>
        <control controlTypeID="Shape" x="10" y="100" w="100" h="50" zOrder="1"><alias>inside</alias></control>
        <control controlTypeID="Shape" x="10" y="94" w="100" h="30" zOrder="2"><alias>six above</alias></control>
        <control controlTypeID="Shape" x="10" y="93" w="100" h="30" zOrder="3"><alias>seven above</alias></control>
        <control controlTypeID="StickyNote" x="10" y="120" w="50" h="50" zOrder="4"><alias>note</alias></control>
        <control controlTypeID="Shape" x="0" y="900" w="360" h="40" zOrder="5"><alias>below</alias></control>
      </controls></wireup>)")
        .arg(QString::fromLatin1(APlatform), QString::fromLatin1(AOrientation))
        .arg(AMeasureH)
        .arg(AWithClip ? QStringLiteral(R"x( clipArea="(0,100,360,800)")x") : QString());
}

} // namespace

TEST(ControlXmlFixup, OnlyLongPhoneAndTabletPagesWithAClipBandAreConverted)
{
    // One condition changes at a time. The screen is 640 high, so 660 is still within the
    // allowance of 20 and 661 is the first height to be converted. In the landscape row the screen
    // height is 360, which leaves the page 301 taller.
    struct TCase {
        int MeasureH;
        bool Clip;
        const char* Platform;
        const char* Orientation;
        bool Converted;
    } cases[] = {
        {660, true, "WtMobile", "WoPortrait", false}, // exactly 20 taller
        {661, true, "WtMobile", "WoPortrait", true},
        {661, false, "WtMobile", "WoPortrait", false},
        {661, true, "WtPad", "WoPortrait", true},
        {661, true, "WtWeb", "WoPortrait", false},
        // A landscape page of a portrait project swaps the screen: 640 x 360.
        {661, true, "WtMobile", "WoLandscape", true},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(t.MeasureH).arg(t.Clip).arg(t.Platform, t.Orientation).toStdString());
        pugi::xml_document doc;
        Load(doc, LongPage(t.MeasureH, t.Clip, t.Platform, t.Orientation));
        // Taken from the parsed document and not from the source text, so differences in layout or
        // white space cannot disturb the comparison afterwards.
        const QString before = XmlNodeToText(doc.document_element());
        // The project's orientation is portrait in every case; only the page's own attribute
        // varies.
        ConvertOldClipAreaToScrollView(TWireScreenOrientation::WoPortrait, doc.document_element());
        // The view is recognised by its fixed alias, which no component of the test page uses.
        const bool converted = bool(ControlByAlias(doc.document_element(), kClipAreaScrollViewAlias.toUtf8().constData()));
        EXPECT_EQ(converted, t.Converted);
        if (!t.Converted) {
            // A page that does not qualify must come back exactly as it was, without partial
            // changes such as new z-orders.
            EXPECT_EQ(XmlNodeToText(doc.document_element()), before);
        }
    }
}

TEST(ControlXmlFixup, TheClipBandBecomesAScrollViewAndThePageBelowMovesUp)
{
    pugi::xml_document doc;
    Load(doc, LongPage(1000, true));
    ConvertOldClipAreaToScrollView(TWireScreenOrientation::WoPortrait, doc.document_element());
    pugi::xml_node controls = doc.document_element().child("controls");
    // Band (0,100)-(360,800) grown by 3: (-3,97)-(363,803); D = 360 x 640, M = 360 x 1000.
    pugi::xml_node view = ControlByAlias(controls, kClipAreaScrollViewAlias.toUtf8().constData());
    ASSERT_TRUE(view);
    EXPECT_EQ(view.parent(), controls);
    EXPECT_EQ(Attr(view, "controlTypeID"), "ScrollView");
    // The view itself keeps the band's own left, top and width, 0, 100 and 360; the margin of 3 on
    // each side shows only in the panel's size and in the height.
    EXPECT_EQ(Attr(view, "x"), "0");
    EXPECT_EQ(Attr(view, "y"), "100");
    EXPECT_EQ(Attr(view, "w"), "360");
    // The grown band is 803 - 97 = 706 high, so 1000 - 706 = 294 of the page lies outside it. The
    // screen has 640 - 294 = 346 left for the band, and taking off both margins gives 340.
    EXPECT_EQ(Attr(view, "h"), QString::number(640 - (1000 - 706) - 6));
    EXPECT_EQ(Attr(view, "isClipArea"), "True");
    EXPECT_STREQ(view.child("canHoriScroll").text().get(), "False");
    pugi::xml_node panel = view.child("groupChildrenDescriptors").child("control");
    EXPECT_EQ(Attr(panel, "controlTypeID"), "ScrollViewContentPanel");
    // The panel spans the grown band: 363 - (-3) = 366 wide and 803 - 97 = 706 high. It is higher
    // than the view's 340, which is what there is to scroll.
    EXPECT_EQ(Attr(panel, "w"), "366");
    EXPECT_EQ(Attr(panel, "h"), "706");
    EXPECT_STREQ(panel.child("caption").text().get(), "UnKown...");
    // The scroll setting belongs to the view alone, where it was checked above.
    EXPECT_FALSE(panel.child("canHoriScroll"));
    pugi::xml_node content = panel.child("groupChildrenDescriptors");
    QStringList moved;
    for (pugi::xml_node c : content.children("control"))
        moved << QString::fromUtf8(c.child("alias").text().get());
    // Moved components keep their order. "seven above" misses the limit by one, and the note stays
    // on the page although it lies inside the band.
    EXPECT_EQ(moved, (QStringList{"inside", "six above"}));
    // Positions become relative to the band's original top at 100, not the grown one at 97: 100 -
    // 100 = 0 and 94 - 100 = -6. A negative position is a valid outcome here.
    EXPECT_EQ(Attr(ControlByAlias(content, "inside"), "y"), "0");
    EXPECT_EQ(Attr(ControlByAlias(content, "six above"), "y"), "-6");

    QStringList page;
    for (pugi::xml_node c : controls.children("control"))
        page << QString::fromUtf8(c.child("alias").text().get());
    // The view takes the place of the first component moved out.
    EXPECT_EQ(page, (QStringList{"top", QString(kClipAreaScrollViewAlias), "seven above", "note", "below"}));
    // Two components left and one view came in, so the page's five are numbered again without
    // gaps, in document order.
    EXPECT_EQ(ZOrders(controls), (QStringList{"0", "1", "2", "3", "4"}));
    // The mark is written for notes and ordinary components alike, with "False" spelled out and
    // not left away.
    EXPECT_STREQ(ControlByAlias(controls, "note").child("_isCommentCom_").text().get(), "True");
    EXPECT_STREQ(ControlByAlias(controls, "top").child("_isCommentCom_").text().get(), "False");
    EXPECT_EQ(Attr(ControlByAlias(controls, "note"), "y"), "120") << "notes stay where they are";
    // L = 640 + 97 - (1000 - 706) = 443: "below" at 900 goes to 443 + (900 - 803) = 540.
    EXPECT_EQ(Attr(ControlByAlias(controls, "below"), "y"), "540");
    // What lies above the band does not move; only components below it close up.
    EXPECT_EQ(Attr(ControlByAlias(controls, "top"), "y"), "0");
}
