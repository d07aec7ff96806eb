/*
 * Checks how an instance of a master page takes its content from the project and what it does when
 * that master cannot be used. A test stores a master page in the document, or leaves it out, and
 * lets an instance read a control element naming a master. Reading also rewrites that element in
 * place, so the tests inspect the element, the component and the document's master pages together.
 * Child identifiers are compared throughout, because instances must not share them with the master
 * or with each other. The selection look is checked separately by painting it onto a small image.
 */
#include "KindsTestSupport.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UWireMaster.h"
#include "support/ProjectFixture.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sstream>

namespace {
// A kind page that lies on a page of a real project document.
class MasterPageLayer : public KindPageLayer {
public:
    // The base class builds the root group before Doc and Page exist, so the page can be added
    // only here, once both members are ready.
    MasterPageLayer() { Page = Doc.AddPage(Doc.MainModule(), QStringLiteral("Home")); }
    // The root goes first, while Doc and Page are still alive. Left to the base destructor, the
    // components would be destroyed after the document they lie on.
    ~MasterPageLayer() override { Root.reset(); }
    // Ties the layer to a page of Doc. A plain KindPageLayer has no such override, which the test
    // without a project makes use of.
    TWirePage* GetCurrentPage() const override { return Page; }
    testsupport::TTestDocument Doc;
    TWirePage* Page = nullptr;
};

// Opens the selection look to the test.
class TMasterLookProbe : public TWireMaster {
public:
    using TWireMaster::DrawHoverBorder;
    using TWireMaster::DrawSelectedBackground;
};

class MasterKindFixture : public ::testing::Test {
protected:
    void SetUp() override { EnsureKindEnvironment(); }
    MasterPageLayer Layer;

    TWireMaster* AddMaster() { return qobject_cast<TWireMaster*>(Layer.Add(QStringLiteral("Master"))); }
    // A master page whose content is the element text.
    TWireMasterPage* MakeMasterPage(const QString& ATitle, const char* AControl)
    {
        // The document hands out the identifier, so tests put the page's ID() into the instance's
        // text instead of a fixed one.
        TWireMasterPage* m = Layer.Doc.AddMaster(ATitle);
        m->MasterDocument()->LoadFromXml(QString::fromUtf8(AControl));
        return m;
    }
    static QStringList ChildIDs(const pugi::xml_node& AControl)
    {
        // Looks at direct children in the first groupChildrenDescriptors only. A control without
        // that element gives an empty list, as pugixml lets calls on an empty node pass through.
        QStringList ids;
        for (pugi::xml_node c : AControl.child("groupChildrenDescriptors").children("control"))
            ids << QString::fromUtf8(c.attribute("controlID").value());
        return ids;
    }
};

// The width of 7000 lies above the limit of 6000 on purpose, while the height of 48 must come
// through unchanged.
const char* const kHeaderMaster = R"(<control controlID="M" controlTypeID="__group__" x="0" y="0" w="7000" h="48" zOrder="0">
  <groupChildrenDescriptors>
    <control controlID="C1" controlTypeID="Border" x="0" y="0" w="100" h="48" zOrder="0"/>
    <control controlID="C2" controlTypeID="Border" x="100" y="0" w="100" h="48" zOrder="1"/>
  </groupChildrenDescriptors></control>)";

TEST_F(MasterKindFixture, CreatedReadOnlyWithoutHandlesAndSmallWhenEmpty)
{
    TWireMaster* master = AddMaster();
    ASSERT_NE(master, nullptr);
    // The length of a GUID written without braces: 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(master->MasterID().size(), 36);
    EXPECT_EQ(master->MasterName(), QStringLiteral("Master"));
    EXPECT_EQ(master->SizeModes(), TComSizeModes());
    EXPECT_TRUE(master->IsAllowEmpty());
    EXPECT_NE(AddMaster()->MasterID(), master->MasterID());
    // Empty: as small as 10 x 10, not smaller.
    EXPECT_EQ(master->GetMinSize(), QSizeF(10, 10));
    master->SetSize(QSizeF(50, 50));
    // A width under the minimum is refused, not raised to it: 9 leaves the width at 50, while a
    // height of exactly 10 is accepted, giving 50 x 10.
    master->SetWidth(9);
    master->SetHeight(10);
    EXPECT_EQ(master->Size(), QSizeF(50, 10));
    // Placed by the user: no child may be made, deleted or edited inside.
    master->DoCreatedAsNewCom();
    EXPECT_EQ(master->EditMode(), TModeGroupEditMode::emReadonly);
    // Drops what was recorded while the master was created, so the disabled rows found below come
    // from the next call.
    Layer.Editor.Calls.clear();
    master->SetPropInitiaToInspector();
    for (const char* row : {"SizeLocked", "ExternalURL", "IsCommentCom", "RemarkText"})
        EXPECT_TRUE(Layer.Editor.Calls.contains(QStringLiteral("enable:%1=0").arg(QLatin1String(row)))) << row;
    // The identifier is always written, also one given through the group (as the page
    // worker does when it makes the instance's master page).
    static_cast<TWireGroup*>(master)->SetMasterID(QStringLiteral("6F9A7C52-0D1B-4C0E-9F3A-2B7D5E8A1C44"));
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("control");
    master->PropertyToXML(n);
    EXPECT_EQ(QString::fromUtf8(n.attribute("masterID").value()), QStringLiteral("6F9A7C52-0D1B-4C0E-9F3A-2B7D5E8A1C44"));
    EXPECT_EQ(master->MasterID(), QStringLiteral("6F9A7C52-0D1B-4C0E-9F3A-2B7D5E8A1C44"));
}

TEST_F(MasterKindFixture, ReadingTakesContentSizeAndTitleFromTheMasterWithFreshIDs)
{
    TWireMasterPage* page = MakeMasterPage(QStringLiteral("Header"), kHeaderMaster);
    // The instance claims a size of 1 x 1 and has no children, so the size and content found after
    // reading can only come from the master page.
    const QString text = QStringLiteral(R"(<control controlID="I" controlTypeID="Master" x="5" y="5" w="1" h="1" zOrder="0" masterID="%1"/>)")
                             .arg(page->ID());
    QList<QStringList> seen;
    // The same master is read twice to show that each instance gets child identifiers of its own.
    for (int i = 0; i < 2; ++i) {
        // A pugixml node is only a handle into its document, so the document has to live as long
        // as n is read.
        pugi::xml_document doc;
        doc.load_string(text.toUtf8().constData());
        pugi::xml_node n = doc.document_element();
        TWireMaster* master = AddMaster();
        master->XMLToProperty(n);
        EXPECT_EQ(master->MasterID(), page->ID());
        EXPECT_EQ(master->MasterName(), QStringLiteral("Header"));
        // The master's size, limited to 6000.
        EXPECT_STREQ(n.attribute("w").value(), "6000");
        EXPECT_STREQ(n.attribute("h").value(), "48");
        EXPECT_EQ(master->Size(), QSizeF(6000, 48));
        const QStringList ids = ChildIDs(n);
        ASSERT_EQ(ids.size(), 2);
        EXPECT_FALSE(ids.contains(QStringLiteral("C1")));
        // z-orders stay.
        EXPECT_STREQ(n.child("groupChildrenDescriptors").last_child().attribute("zOrder").value(), "1");
        seen << ids;
    }
    EXPECT_TRUE(QSet<QString>(seen[0].begin(), seen[0].end()).intersect(QSet<QString>(seen[1].begin(), seen[1].end())).isEmpty());
    // The master itself keeps its identifiers.
    EXPECT_EQ(ChildIDs(page->MasterDocument()->MasterCtrlData()), (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
    // Reading an instance of a master that exists adds no further master page.
    EXPECT_EQ(Layer.Doc.MasterModule()->ToArray().size(), 1);
}

TEST_F(MasterKindFixture, AnInstanceOfAMissingOrDeletedMasterBecomesANewMaster)
{
    TWireMasterPage* deleted = MakeMasterPage(QStringLiteral("Gone"), kHeaderMaster);
    // The page is flagged, not removed, so its identifier can still be pasted below; a lookup that
    // ignored the flag would find it.
    deleted->SetIsDeleted(true);
    const char* pasted = R"(<control controlID="P" controlTypeID="Master" x="0" y="0" w="120" h="30" zOrder="0" masterID="%1">
      <groupChildrenDescriptors><control controlID="K" controlTypeID="Border" x="0" y="0" w="120" h="30" zOrder="0"/></groupChildrenDescriptors></control>)";
    QStringList created;
    // The unknown identifier comes twice because a second paste must not join the master made by
    // the first; each of the three gets its own.
    for (const QString& id : {QStringLiteral("NO-SUCH-MASTER"), QStringLiteral("NO-SUCH-MASTER"), deleted->ID()}) {
        SCOPED_TRACE(id.toStdString());
        // Counted anew in each pass, since every earlier paste has already added a page.
        const int before = Layer.Doc.MasterModule()->ToArray().size();
        pugi::xml_document doc;
        doc.load_string(QString::fromUtf8(pasted).arg(id).toUtf8().constData());
        pugi::xml_node n = doc.document_element();
        TWireMaster* master = AddMaster();
        master->XMLToProperty(n);
        // Each paste adds one master page, whose content is the pasted instance.
        EXPECT_EQ(Layer.Doc.MasterModule()->ToArray().size(), before + 1);
        TWireMasterPage* added = Layer.Doc.FindMasterByID(master->MasterID());
        ASSERT_NE(added, nullptr);
        EXPECT_NE(master->MasterID(), id);
        // The element has to carry the new identifier as well, or saving it would still name the
        // master that cannot be used.
        EXPECT_EQ(QString::fromUtf8(n.attribute("masterID").value()), master->MasterID());
        const pugi::xml_node control = added->MasterDocument()->MasterCtrlData();
        EXPECT_STREQ(control.attribute("w").value(), "120");
        // The new master page keeps the pasted identifier K, and the instance is the one that is
        // renumbered.
        EXPECT_EQ(ChildIDs(control), QStringList{QStringLiteral("K")});
        // The instance holds one copy of the content, under fresh identifiers.
        EXPECT_EQ(n.select_nodes("groupChildrenDescriptors").size(), 1u);
        EXPECT_EQ(ChildIDs(n).size(), 1);
        EXPECT_NE(ChildIDs(n).value(0), QStringLiteral("K"));
        EXPECT_EQ(master->Size(), QSizeF(120, 30));
        created << master->MasterID();
    }
    EXPECT_EQ(QSet<QString>(created.begin(), created.end()).size(), 3);
}

TEST_F(MasterKindFixture, WithoutAProjectOnlyTheIdentifiersAreRenewed)
{
    // Used in place of the fixture's layer, which has a project page. With no master to look up,
    // the identifier X and the size of 40 x 20 stay as the element gives them.
    KindPageLayer bare;
    TWireMaster* master = qobject_cast<TWireMaster*>(bare.Add(QStringLiteral("Master")));
    pugi::xml_document doc;
    doc.load_string(R"(<control controlID="I" controlTypeID="Master" x="0" y="0" w="40" h="20" zOrder="0" masterID="X">
      <groupChildrenDescriptors><control controlID="K" controlTypeID="Border" x="0" y="0" w="40" h="20" zOrder="0"/></groupChildrenDescriptors></control>)");
    pugi::xml_node n = doc.document_element();
    master->XMLToProperty(n);
    EXPECT_EQ(master->MasterID(), QStringLiteral("X"));
    EXPECT_EQ(master->Size(), QSizeF(40, 20));
    EXPECT_NE(ChildIDs(n).value(0), QStringLiteral("K"));
}

TEST_F(MasterKindFixture, SelectionLookIsDashedInTheMastersColours)
{
    // Created by class instead of through Add, since the factory would give a plain master whose
    // drawing methods the test cannot call.
    auto* master = CreateWireComponent<TMasterLookProbe>(Layer.Root.get(), QStringLiteral("Master"), &Layer, -1);
    master->SetSize(QSizeF(40, 30));
    auto paint = [&](bool ASelected) {
        QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        if (ASelected)
            master->DrawSelectedBackground(p);
        else
            master->DrawHoverBorder(p);
        return img;
    };
    // The last row sets both flags and expects a third colour, so a locked size takes precedence
    // over auto size.
    const struct {
        bool sizeLocked, autoSize;
        QRgb colour;
    } cases[] = {{false, false, 0xFFFF33CC}, {false, true, 0xFF0000FF}, {true, true, 0xFFFE4066}};
    for (const auto& k : cases) {
        master->SetSizeLocked(k.sizeLocked);
        master->SetIsAutoSize(k.autoSize);
        EXPECT_EQ(master->MasterSelectionColor(), k.colour);
        const QImage hover = paint(false);
        // Dashed: the top row holds the colour and gaps of white.
        int coloured = 0, blank = 0;
        // Only exact matches count. A pixel blended between the two colours falls into neither
        // group, so the checks ask for more than five of each and not for a total of 40.
        for (int x = 0; x < 40; ++x) {
            if (hover.pixel(x, 0) == k.colour)
                ++coloured;
            else if (hover.pixel(x, 0) == 0xFFFFFFFFu)
                ++blank;
        }
        EXPECT_GT(coloured, 5);
        EXPECT_GT(blank, 5);
        // The centre stays white because the hover look draws the border alone.
        EXPECT_EQ(hover.pixel(20, 15), 0xFFFFFFFFu);
    }
    // Selected: the inside tinted pink at a tenth of its strength.
    master->SetSizeLocked(false);
    master->SetIsAutoSize(false);
    const QColor inside = QColor::fromRgba(paint(true).pixel(20, 15));
    EXPECT_EQ(inside.red(), 255);
    // A tenth of 0xFF33CC over white: green loses 204 / 10 = 20 and becomes 235, blue loses 51 /
    // 10 = 5 and becomes 250. Red is 255 in both colours and must match exactly; the others may be
    // 2 off through rounding.
    EXPECT_NEAR(inside.green(), 255 - (255 - 0x33) / 10, 2);
    EXPECT_NEAR(inside.blue(), 255 - (255 - 0xCC) / 10, 2);
}

} // namespace
