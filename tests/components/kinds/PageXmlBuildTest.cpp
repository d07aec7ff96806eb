// The run's and the page flow's documents of a page: included pages and masters expanded
// with identifiers of their own, the stored page left as it was.
#include "KindsTestSupport.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UWirePageXmlBuild.h"
#include "components/model/UWireControlXmlFixup.h"
#include "support/ProjectFixture.h"

#include <QSet>
#include <sstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

// Builds pages with BuildPageXMLWithIncludes for the run and with BuildPageFlowXML for the page
// flow, then compares the component trees. Pages and masters are written as XML into a test
// document, and a page links to another by identifier, so the page shown has to be added before
// the one that shows it. The small helpers walk the result: direct components, components at any
// depth, and the view port of a named scroll area. A missing node or attribute reads as empty
// instead of failing, so the tests check counts before they index a list.
QString Attr(const pugi::xml_node& ANode, const char* AName)
{
    return QString::fromUtf8(ANode.attribute(AName).value());
}

// Takes direct children only, and only elements named control. An empty node gives an empty list,
// so a chain of child calls that finds nothing can be passed in.
QList<pugi::xml_node> Children(const pugi::xml_node& AParent)
{
    QList<pugi::xml_node> list;
    for (pugi::xml_node c : AParent.children("control"))
        list << c;
    return list;
}

// Finds components at every depth below ARoot, but does not count ARoot itself when it is one.
QList<pugi::xml_node> AllControls(const pugi::xml_node& ARoot)
{
    QList<pugi::xml_node> list;
    for (const pugi::xpath_node& n : ARoot.select_nodes(".//control"))
        list << n.node();
    return list;
}

// The view port of a scroll area that shows APageID (an applied include link unless told).
QString IncludingArea(const QString& AID, const QString& APageID, bool AApplied = true, int AX = 0)
{
    // The view port gets the area's identifier with -VP added. The three strings go in with one
    // arg call, so a percent sign inside one is not taken for a marker, and the number then fills
    // %4.
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="ScrollArea" x="%4" y="0" w="100" h="100" zOrder="0">
      <groupChildrenDescriptors>
        <control controlID="%1-VP" controlTypeID="ScrollViewPort" x="0" y="0" w="100" h="100" zOrder="0">
          <links><link linkType="ltIncludePage" isApplyIncludePage="%3" targetPageID="%2"/></links>
        </control>
      </groupChildrenDescriptors></control>)")
        .arg(AID, APageID, AApplied ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(AX);
}

// The view port lies in the area's groupChildrenDescriptors element, so the area is its parent's
// parent.
pugi::xml_node ViewPortOf(const pugi::xml_node& AControls, const QString& AAreaID)
{
    for (pugi::xml_node c : AllControls(AControls))
        if (Attr(c, "controlTypeID") == QLatin1String("ScrollViewPort")
            && Attr(c.parent().parent(), "controlID") == AAreaID)
            return c;
    // No match gives an empty node, on which Children finds nothing. A test that expects an empty
    // view port would therefore also pass with a wrong area name.
    return {};
}

class PageXmlBuildFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }

    TWirePage* AddPage(const QString& AID, const QString& AControls, const QString& ARootAttrs = QString())
    {
        TWirePage* page = Doc.AddPage(Doc.MainModule(), AID);
        // Every page gets a param element beside its controls, which shows whether a build copies
        // more of the root than the components. Both texts go in with one arg call, so a marker
        // inside the components is left alone.
        const QString xml = QStringLiteral(R"(<wireup platform="WtWeb" measureW="800" measureH="600" %2><param a="1"/>)"
                                           R"(<controls>%1</controls></wireup>)")
                                .arg(AControls, ARootAttrs);
        Doc.Store().AddResource(page->GetPath(), xml.toUtf8());
        page->RecyclePage();
        // Written once more so that this XML is the stored one whatever RecyclePage did to the
        // entry.
        Doc.Store().AddResource(page->GetPath(), xml.toUtf8());
        // AID is only the name given by the test. Links need the page's own identifier, which is
        // kept here under that name.
        IDs.insert(AID, page->ID());
        return page;
    }
    // An unknown name gives an empty string, so a page has to be added before it is asked for.
    QString ID(const QString& AName) const { return IDs.value(AName); }

    testsupport::TTestDocument Doc;
    QHash<QString, QString> IDs;
};

// The second component has one target inside the page and one outside it. A copy must redirect the
// first to the copied label and leave the second as it is.
const char* const kTwoLabels = R"(
    <control controlID="Q1" controlTypeID="Label" x="1" y="2" w="30" h="20" zOrder="0"/>
    <control controlID="Q2" controlTypeID="Button" x="40" y="2" w="30" h="20" zOrder="1">
      <interactives><entry><event type="atClick"><target targetID="Q1"/><target targetID="ELSEWHERE"/></event></entry></interactives>
    </control>)";

// A page shown by two panels is copied under both, each copy with identifiers of its own and
// its interaction targets following them; the stored pages do not change.
TEST_F(PageXmlBuildFixture, IncludedPageIsCopiedUnderEveryPanelWithOwnIdentifiers)
{
    AddPage(QStringLiteral("Q"), QString::fromUtf8(kTwoLabels));
    const QString q = ID(QStringLiteral("Q"));
    TWirePage* p = AddPage(QStringLiteral("P"), IncludingArea(QStringLiteral("A"), q) + IncludingArea(QStringLiteral("B"), q, true, 200));
    // Taken before either build and compared after both, so a build that writes into the stored
    // page is noticed.
    const QByteArray before = p->PageDocument()->SaveToStream();

    for (const bool flow : {false, true}) {
        SCOPED_TRACE(flow ? "page flow" : "run");
        const auto built = flow ? BuildPageFlowXML(p) : BuildPageXMLWithIncludes(p);
        const pugi::xml_node controls = built->document_element().child("controls");
        // Gathers the identifiers from both panels. Two components under two panels must give four
        // different ones, so neither panel may reuse those of the other.
        QSet<QString> ids;
        for (const char* area : {"A", "B"}) {
            const QList<pugi::xml_node> copies = Children(ViewPortOf(controls, QString::fromLatin1(area)).child("groupChildrenDescriptors"));
            ASSERT_EQ(copies.size(), 2);
            EXPECT_EQ(Attr(copies[0], "controlTypeID"), QStringLiteral("Label"));
            EXPECT_EQ(Attr(copies[0], "zOrder"), QStringLiteral("0"));
            EXPECT_EQ(Attr(copies[1], "zOrder"), QStringLiteral("1"));
            for (const pugi::xml_node& c : copies) {
                // 36 characters is the length of a GUID written with hyphens and without braces.
                // The stored Q1 and Q2 have two, so an identifier taken over unchanged fails here.
                EXPECT_EQ(Attr(c, "controlID").size(), 36);
                ids.insert(Attr(c, "controlID"));
            }
            const pugi::xml_node targets = copies[1].child("interactives").child("entry").child("event");
            // The targets keep their order: the first stood for Q1 and now names this panel's own
            // copy of the label.
            EXPECT_EQ(Attr(targets.first_child(), "targetID"), Attr(copies[0], "controlID"));
            EXPECT_EQ(Attr(targets.last_child(), "targetID"), QStringLiteral("ELSEWHERE"));
        }
        EXPECT_EQ(ids.size(), 4);
        // The page's own components keep theirs; the root keeps its attributes.
        EXPECT_EQ(Attr(Children(controls).at(0), "controlID"), QStringLiteral("A"));
        EXPECT_EQ(Attr(built->document_element(), "measureH"), QStringLiteral("600"));
        // The page flow keeps the other elements of the root, while the run's document leaves
        // param out.
        EXPECT_EQ(bool(built->document_element().child("param")), flow);
    }
    EXPECT_EQ(p->PageDocument()->SaveToStream(), before);
}

// Which links expand: only the first link, only an applied include link, and never a page
// already being expanded (the run); the page flow shows a page in itself one level deep.
TEST_F(PageXmlBuildFixture, IncludeTargetsAndSelfInclusion)
{
    AddPage(QStringLiteral("Q"), QString::fromUtf8(kTwoLabels));
    const QString q = ID(QStringLiteral("Q"));
    // Added with a plain label first, because the XML that makes P show itself needs an identifier
    // that exists only once the page has been added.
    TWirePage* p = AddPage(QStringLiteral("P"), QStringLiteral("<control controlID=\"L\" controlTypeID=\"Label\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>"));
    // P itself now: a panel that shows P, one that shows Q unapplied, one with Q as second link.
    const QString self = p->ID();
    // The include link is applied and names a real page, but it stands behind a page link. It must
    // not expand.
    const QString second = QStringLiteral(R"(<control controlID="S" controlTypeID="__group__" x="0" y="0" w="9" h="9">
        <groupChildrenDescriptors><control controlID="S1" controlTypeID="ScrollViewPort" x="0" y="0" w="9" h="9">
          <links><link linkType="ltPageLink" targetPageID="%1"/><link linkType="ltIncludePage" isApplyIncludePage="True" targetPageID="%1"/></links>
        </control></groupChildrenDescriptors></control>)").arg(q);
    const QString xml = QStringLiteral(R"(<wireup platform="WtWeb" measureW="800" measureH="600"><controls>%1%2%3</controls></wireup>)")
                            .arg(IncludingArea(QStringLiteral("SELF"), self), IncludingArea(QStringLiteral("U"), q, false), second);
    // Replaces the content in the page's open document, which is the one both builds read. The
    // identifier stays the same.
    p->PageDocument()->LoadFromStream(xml.toUtf8());

    const auto run = BuildPageXMLWithIncludes(p);
    const pugi::xml_node runControls = run->document_element().child("controls");
    // P is already being expanded when its own panel is reached, so the run leaves the panel
    // empty.
    EXPECT_TRUE(Children(ViewPortOf(runControls, QStringLiteral("SELF")).child("groupChildrenDescriptors")).isEmpty());
    EXPECT_TRUE(Children(ViewPortOf(runControls, QStringLiteral("U")).child("groupChildrenDescriptors")).isEmpty());
    // Three outer components with one view port each make six. Any more would mean that one of the
    // links was expanded.
    EXPECT_EQ(AllControls(runControls).size(), 6);

    const auto flow = BuildPageFlowXML(p);
    const pugi::xml_node flowControls = flow->document_element().child("controls");
    const QList<pugi::xml_node> once = Children(ViewPortOf(flowControls, QStringLiteral("SELF")).child("groupChildrenDescriptors"));
    // The copy holds P's three outer components: SELF, U and S.
    ASSERT_EQ(once.size(), 3);
    // Inside the copy of itself the page is not shown again.
    for (const pugi::xml_node& c : once)
        for (const pugi::xml_node& inner : AllControls(c))
            if (Attr(inner, "controlTypeID") == QLatin1String("ScrollViewPort")) {
                EXPECT_TRUE(Children(inner.child("groupChildrenDescriptors")).isEmpty());
            }
}

// Invisible interactive components of an included page: among the built page's top-level
// components in the run, left out of the page flow. The flow keeps a content panel's
// selected item only.
TEST_F(PageXmlBuildFixture, PopupsAndContentPanelItemsPerForm)
{
    // One popup and one plain label, so the two builds can be told apart by where each of them
    // ends up.
    AddPage(QStringLiteral("Q"), QStringLiteral(R"(<control controlID="POP" controlTypeID="PopupPanel" x="0" y="0" w="9" h="9"/>
        <control controlID="QL" controlTypeID="Label" x="0" y="0" w="9" h="9"/>)"));
    // %1 makes the identifiers of each panel different and %2 is the stored selection. The panel
    // has three items, so 2 is a valid index and 7 is not.
    const QString panel = QStringLiteral(R"(<control controlID="CP%1" controlTypeID="ContentPanel" x="0" y="0" w="9" h="9">
        <selectedIndex>%2</selectedIndex><groupChildrenDescriptors>
        <control controlID="I0-%1" controlTypeID="ScrollArea"/><control controlID="I1-%1" controlTypeID="ScrollArea"/>
        <control controlID="I2-%1" controlTypeID="ScrollArea"/></groupChildrenDescriptors></control>)");
    TWirePage* p = AddPage(QStringLiteral("P"), IncludingArea(QStringLiteral("A"), ID(QStringLiteral("Q"))) + panel.arg(QStringLiteral("a"), QStringLiteral("2"))
                                                    + panel.arg(QStringLiteral("b"), QStringLiteral("7")));

    const auto run = BuildPageXMLWithIncludes(p);
    const QList<pugi::xml_node> top = Children(run->document_element().child("controls"));
    // The scroll area and the two panels are P's own, and the fourth is the popup lifted out of
    // the included page.
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(Attr(top.last(), "controlTypeID"), QStringLiteral("PopupPanel"));
    // The lifted popup is numbered after the page's own components 0, 1 and 2.
    EXPECT_EQ(Attr(top.last(), "zOrder"), QStringLiteral("3"));
    // Only the label is left in the view port, so the popup was moved and not copied twice.
    EXPECT_EQ(Children(ViewPortOf(run->document_element(), QStringLiteral("A")).child("groupChildrenDescriptors")).size(), 1);

    const auto flow = BuildPageFlowXML(p);
    const pugi::xml_node controls = flow->document_element().child("controls");
    EXPECT_EQ(Children(controls).size(), 3);
    for (const pugi::xml_node& c : AllControls(controls))
        EXPECT_NE(Attr(c, "controlTypeID"), QStringLiteral("PopupPanel"));
    // Skips the scroll area, which comes first, and leaves the two content panels.
    const QList<pugi::xml_node> panels = Children(controls).mid(1);
    const QList<pugi::xml_node> kept = Children(panels[0].child("groupChildrenDescriptors"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(Attr(kept[0], "controlID"), QStringLiteral("I2-a"));
    // Item 2 is now the only one and stands at place 0, so the stored index has to change with it.
    // Left at 2 it would point past the end.
    EXPECT_STREQ(panels[0].child("selectedIndex").text().get(), "0");
    // Index 7 names no item, so there is nothing to single out: all three items stay and the index
    // is not touched.
    EXPECT_EQ(Children(panels[1].child("groupChildrenDescriptors")).size(), 3);
    EXPECT_STREQ(panels[1].child("selectedIndex").text().get(), "7");
}

// A master instance becomes a plain group of fresh copies of its master's components; one
// whose master is gone becomes an empty group. The group keeps its own identifier.
TEST_F(PageXmlBuildFixture, MastersBecomeGroups)
{
    TWireMasterPage* master = Doc.AddMaster(QStringLiteral("Header"));
    // The instance is expected to take the components inside M and not M itself. The target on C2
    // shows whether references follow the new identifiers.
    master->MasterDocument()->LoadFromXml(QStringLiteral(R"(<control controlID="M" controlTypeID="__group__" x="0" y="0" w="200" h="48">
      <groupChildrenDescriptors>
        <control controlID="C1" controlTypeID="Border" x="0" y="0" w="100" h="48"/>
        <control controlID="C2" controlTypeID="Border" x="100" y="0" w="100" h="48"><target targetID="C1"/></control>
      </groupChildrenDescriptors></control>)"));
    // The instance comes with old content: a stale attribute and a nested instance of the same
    // master. None of it may reach the result, which is made from the master alone.
    const QString instance = QStringLiteral(R"(<control controlID="%1" controlTypeID="Master" masterID="%2" x="0" y="0" w="200" h="48">
        <groupChildrenDescriptors stale="1"><control controlID="OLD" controlTypeID="Master" masterID="%2"/></groupChildrenDescriptors></control>)");
    // The second instance names an identifier that no master in this document was given.
    TWirePage* p = AddPage(QStringLiteral("P"), instance.arg(QStringLiteral("I1"), master->ID())
                                                    + instance.arg(QStringLiteral("I2"), QStringLiteral("F0000000-0000-4000-8000-00000000DEAD")));
    for (const bool flow : {false, true}) {
        SCOPED_TRACE(flow ? "page flow" : "run");
        const auto built = flow ? BuildPageFlowXML(p) : BuildPageXMLWithIncludes(p);
        const QList<pugi::xml_node> top = Children(built->document_element().child("controls"));
        ASSERT_EQ(top.size(), 2);
        EXPECT_EQ(Attr(top[0], "controlTypeID"), QStringLiteral("__group__"));
        EXPECT_EQ(Attr(top[0], "controlID"), QStringLiteral("I1"));
        const QList<pugi::xml_node> kids = Children(top[0].child("groupChildrenDescriptors"));
        // Two components as in the master, so the nested OLD instance was dropped and not expanded
        // as well.
        ASSERT_EQ(kids.size(), 2);
        EXPECT_NE(Attr(kids[0], "controlID"), QStringLiteral("C1"));
        // C2's target pointed to C1 and now has to name the new copy of C1 in the same group.
        EXPECT_EQ(Attr(kids[1].child("target"), "targetID"), Attr(kids[0], "controlID"));
        EXPECT_FALSE(top[0].child("groupChildrenDescriptors").attribute("stale"));
        EXPECT_EQ(Attr(top[1], "controlTypeID"), QStringLiteral("__group__"));
        // With no master to copy from, the old content is not used in its place.
        EXPECT_TRUE(Children(top[1].child("groupChildrenDescriptors")).isEmpty());
    }
}

// Pages that each include the next twice would double with every level: the build stops
// copying at its limit and still gives a page.
TEST_F(PageXmlBuildFixture, RunawayInclusionIsCapped)
{
    // Without a limit each level would be shown twice as often as the one before. The labels alone
    // would number 1 + 2 + 4 and so on up to 2 to the power of 24, which is 33,554,431.
    const int levels = 24;
    QString next;
    TWirePage* first = nullptr;
    // Runs from the innermost page outwards, because each page needs the identifier of the next
    // one. The last page made, L0, is the one that is built.
    for (int i = levels; i >= 0; --i) {
        const QString name = QStringLiteral("L%1").arg(i);
        QString controls = QStringLiteral("<control controlID=\"T\" controlTypeID=\"Label\" x=\"0\" y=\"0\" w=\"9\" h=\"9\"/>");
        // The innermost page has nothing to include and holds only its label.
        if (!next.isEmpty())
            controls += IncludingArea(QStringLiteral("A"), next) + IncludingArea(QStringLiteral("B"), next);
        first = AddPage(name, controls);
        next = first->ID();
    }
    const auto built = BuildPageXMLWithIncludes(first);
    const int count = AllControls(built->document_element()).size();
    // The lower bound shows that the build went through many levels before it stopped and did not
    // simply refuse to expand.
    EXPECT_GT(count, 1000);
    // A page here has at most five components, so the 10 leaves room for about two pages beyond
    // the limit.
    EXPECT_LE(count, kMaxIncludedControls + 10);
}

// The run loads a page with nothing to expand from its stored components, without a copy,
// only where the build would give those same components; every page that needs the build
// gets it.
TEST_F(PageXmlBuildFixture, TheRunSkipsTheCopyOnlyWhereTheBuildChangesNothing)
{
    // The z-orders 7 and 3 do not match the places of the components. Such a page still counts as
    // stored, because the numbers are put in order when it is loaded.
    const QString group = QStringLiteral(R"(<control controlID="G" controlTypeID="__group__" x="0" y="0" w="90" h="40" zOrder="7">
        <groupChildrenDescriptors>%1<control controlID="G2" controlTypeID="Label" x="5" y="5" w="9" h="9" zOrder="3"/>
        </groupChildrenDescriptors></control>)");
    TWireMasterPage* master = Doc.AddMaster(QStringLiteral("Header"));
    master->MasterDocument()->LoadFromXml(QStringLiteral(R"(<control controlID="M" controlTypeID="__group__" x="0" y="0" w="200" h="48">
      <groupChildrenDescriptors><control controlID="C1" controlTypeID="Border" x="0" y="0" w="100" h="48"/></groupChildrenDescriptors></control>)"));
    TWirePage* included = AddPage(QStringLiteral("Inc"), QString::fromLatin1(kTwoLabels));
    // Placed inside a group by its case, so a check of the top-level components alone would miss
    // it.
    const QString nestedMaster = QStringLiteral(R"(<control controlID="I" controlTypeID="Master" masterID="%1" x="0" y="0" w="200" h="48"/>)")
                                     .arg(master->ID());
    struct TCase {
        const char* Name;
        QString Controls;
        QString RootAttrs;
        const char* Platform;
        bool AsStored;
    };
    // The clip band attributes are the same in three cases and only the platform decides: the web
    // page loads as stored, the phone and tablet pages need the build. An include link that is not
    // applied also goes through the build, although it expands nothing.
    const TCase cases[] = {
        {"plain components, a group, interactions, z-orders out of order",
         QString::fromLatin1(kTwoLabels) + group.arg(QStringLiteral(R"(<control controlID="G1" controlTypeID="Button" x="0" y="0" w="9" h="9" zOrder="9"/>)")),
         QString(), "WtWeb", true},
        {"a web page with a clip band", QString::fromLatin1(kTwoLabels),
         QStringLiteral(R"x(defaultW="360" defaultH="640" clipArea="(0,100,360,300)")x"), "WtWeb", true},
        {"an empty page", QString(), QString(), "WtWeb", true},
        {"an applied include", IncludingArea(QStringLiteral("A"), included->ID()), QString(), "WtWeb", false},
        {"an include link not applied", IncludingArea(QStringLiteral("A"), included->ID(), false), QString(), "WtWeb", false},
        {"a master inside a group", group.arg(nestedMaster), QString(), "WtWeb", false},
        {"an old phone page's clip band", QString::fromLatin1(kTwoLabels),
         QStringLiteral(R"x(defaultW="360" defaultH="640" clipArea="(0,100,360,300)")x"), "WtMobile", false},
        {"an old tablet page's clip band", QString::fromLatin1(kTwoLabels),
         QStringLiteral(R"x(defaultW="360" defaultH="640" clipArea="(0,100,360,300)")x"), "WtPad", false},
        {"an element that is not a component among the components",
         group.arg(QStringLiteral(R"(<note text="x"/>)")), QString(), "WtWeb", false},
    };
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TWirePage* p = AddPage(QStringLiteral("P%1").arg(++n), c.Controls, c.RootAttrs);
        // AddPage writes WtWeb into every page, so the platform of the case is set afterwards in
        // the open document.
        p->PageDocument()->XmlDocument().document_element().attribute("platform").set_value(c.Platform);
        // 700 is more than the default height of 640 in the clip band cases, which makes those
        // pages longer than one screen.
        p->PageDocument()->XmlDocument().document_element().attribute("measureH").set_value("700");
        EXPECT_EQ(PageBuildsAsStored(p), c.AsStored);
        const auto run = BuildPreviewPageXML(p);
        // A null result tells the caller to load the stored components, so it must come exactly
        // where PageBuildsAsStored says yes.
        EXPECT_EQ(run == nullptr, c.AsStored);
        if (!c.AsStored)
            continue;
        // What the canvas then loads is what the build would have given it.
        pugi::xml_document stored;
        // The components are copied into a document of their own, so the renumbering below does
        // not change the page.
        pugi::xml_node controls = stored.append_copy(p->PageDocument()->GetControlsData());
        // The build numbers the z-orders by place. Without the same step here, the case with its
        // numbers out of order would differ from the built page.
        RenumberZOrdersInXML(controls);
        const auto built = BuildPageXMLWithIncludes(p);
        std::ostringstream a, b;
        controls.print(a);
        built->document_element().child("controls").print(b);
        // Comparing the printed text covers the order of elements, every attribute and the nesting
        // in one step.
        EXPECT_EQ(a.str(), b.str());
    }
}

// The run turns the clip band of an old long phone page into a scroll view; the page flow
// does not.
TEST_F(PageXmlBuildFixture, RunConvertsOldClipBand)
{
    // The label at y 120 lies inside the band, which starts at 100.
    TWirePage* p = AddPage(QStringLiteral("P"), QStringLiteral(R"(<control controlID="IN" controlTypeID="Label" x="10" y="120" w="50" h="20" zOrder="0"/>)"),
                           QStringLiteral(R"x(defaultW="360" defaultH="640" clipArea="(0,100,360,300)")x"));
    p->PageDocument()->XmlDocument().document_element().attribute("platform").set_value("WtMobile");
    // The width equals the default of 360, while the height set next is 700 against a default of
    // 640. Only the length goes beyond the screen.
    p->PageDocument()->XmlDocument().document_element().attribute("measureW").set_value("360");
    p->PageDocument()->XmlDocument().document_element().attribute("measureH").set_value("700");
    const auto run = BuildPageXMLWithIncludes(p);
    const QList<pugi::xml_node> top = Children(run->document_element().child("controls"));
    // The scroll view is the only component left at the top, so the label no longer stands there
    // itself.
    ASSERT_EQ(top.size(), 1);
    EXPECT_EQ(Attr(top[0], "controlTypeID"), QStringLiteral("ScrollView"));
    const auto flow = BuildPageFlowXML(p);
    // The page flow keeps the label as the first top-level component, with the identifier it was
    // stored with.
    EXPECT_EQ(Attr(flow->document_element().child("controls").child("control"), "controlID"), QStringLiteral("IN"));
}

// In a team project a deleted page, or one under a deleted folder, is not shown; in a
// personal project the same page is.
TEST_F(PageXmlBuildFixture, DeletedTeamPagesAreNotIncluded)
{
    TWirePage* q = AddPage(QStringLiteral("Q"), QString::fromUtf8(kTwoLabels));
    TWirePage* p = AddPage(QStringLiteral("P"), IncludingArea(QStringLiteral("A"), q->ID()));
    // The mark is set before the first build, so the two counts below differ only by the kind of
    // project.
    q->SetIsDeleted(true);
    // Builds anew at each call, so it sees the project type that holds at that moment. The count
    // is 2 when Q is shown and 0 when its panel stays empty.
    const auto shown = [&] {
        const auto built = BuildPageXMLWithIncludes(p);
        return int(Children(ViewPortOf(built->document_element(), QStringLiteral("A")).child("groupChildrenDescriptors")).size());
    };
    EXPECT_EQ(shown(), 2);
    // Nothing else changes between the two counts, so this alone must make the deleted page
    // disappear.
    Doc.ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    EXPECT_EQ(shown(), 0);
}

} // namespace
