// Pages of groups built from XML: the z-order modes, masters, the round trip, bad input,
// painting on a worker thread and hit testing through nested, rotated and scaled groups.
#include "CanvasFake.h"

#include "Tavren/Tavren.Error.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireGroupPictures.h"
#include "components/model/UWireStaticComs.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace {

void EnsureGroupKinds()
{
    EnsureComponentEnvironment();
    static bool done = false;
    if (!done) {
        TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("Master"));
        TWireFactory::RegisterComponentClass<TWireBorder>(QStringLiteral("Border"));
        done = true;
    }
}

// Identity and geometry of every control, depth-first, with its depth; children of master
// instances are left out (they get fresh identifiers on every read).
QStringList Skeleton(const pugi::xml_node& AControls, int ADepth = 0)
{
    QStringList out;
    for (pugi::xml_node c = AControls.child("control"); c; c = c.next_sibling("control")) {
        QStringList parts;
        for (const char* a : {"controlID", "controlTypeID", "x", "y", "w", "h", "zOrder", "masterID", "thickness", "dashMode"})
            parts << QString::fromUtf8(c.attribute(a).value());
        out << QString::number(ADepth) + QLatin1Char('|') + parts.join(QLatin1Char('|'));
        if (QString::fromUtf8(c.attribute("controlTypeID").value()) != QLatin1String("Master"))
            out << Skeleton(c.child("groupChildrenDescriptors"), ADepth + 1);
    }
    return out;
}

QString WritePage(TWireGroup* ARoot, pugi::xml_document& AOut)
{
    pugi::xml_node controls = AOut.append_child("controls");
    for (TWireComponent* c : ARoot->Items())
        c->PropertyToXML(controls.append_child("control"));
    std::ostringstream s;
    controls.print(s, "", pugi::format_raw);
    return QString::fromStdString(s.str());
}

const char* kMasterControl = R"(<control controlID="M-ROOT" controlTypeID="__group__" x="0" y="0" w="100" h="40" zOrder="0">
  <groupChildrenDescriptors>
    <control controlID="M-A" controlTypeID="TestKind" x="0" y="0" w="60" h="40" zOrder="0"/>
    <control controlID="M-B" controlTypeID="TestKind" x="60" y="0" w="40" h="40" zOrder="1"/>
  </groupChildrenDescriptors></control>)";

QString FixturePage()
{
    const QString inner = Ctl("G2", "__group__", 10, 10, 80, 40, 0,
                              "<groupChildrenDescriptors>" + Ctl("K3", "TestKind", 0, 0, 40, 40, 0)
                                  + Ctl("K4", "TestKind", 40, 0, 40, 40, 1) + "</groupChildrenDescriptors>");
    return "<controls>" + Ctl("K1", "TestKind", 0, 0, 50, 30, 0, "<color>4294901760</color>")
        + Ctl("G1", "__group__", 100, 100, 200, 100, 1,
              "<groupChildrenDescriptors>" + inner + Ctl("K5", "TestKind", 100, 0, 50, 50, 1)
                  + R"(<control controlID="B1" controlTypeID="Border" x="0" y="60" w="200" h="40" zOrder="2" thickness="2" dashMode="SdDash"/>)"
                  + "</groupChildrenDescriptors>")
        + R"(<control controlID="MI1" controlTypeID="Master" x="400" y="0" w="100" h="40" zOrder="2" masterID="MASTER-1"/>)"
        + "</controls>";
}

// The fixture page read into the canvas's root group (with the master it names).
void ReadFixturePage(FakeCanvasLayer& ACanvas, pugi::xml_document& AInput)
{
    ACanvas.AddMaster("MASTER-1", kMasterControl);
    ASSERT_TRUE(AInput.load_string(FixturePage().toUtf8().constData()));
    ACanvas.Root->CreateComItemsByXMLNode(AInput.document_element(), nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                          false);
}

} // namespace

// The five ways of choosing z-orders and identifiers for components read into a group that
// already holds E0..E3: the sheet holds X1 (stored z-order 1) and X2 (stored z-order 3).
TEST(GroupXml, ZOrderModes)
{
    EnsureGroupKinds();
    using M = TCreateComFromXMLZOrderMode;
    struct Case {
        M Mode;
        QStringList Expected; // "new" for a fresh identifier
    };
    const std::vector<Case> cases{
        {M::zmForceEqual, {"E0", "X1", "E1", "X2", "E2", "E3"}},
        {M::zmForceEqualEx, {"E0", "X1", "E1", "X2", "E2", "E3"}},
        {M::zmReference, {"E0", "E1", "new", "E2", "E3", "new"}},
        {M::zmReferenceEx, {"E0", "E1", "X1", "E2", "E3", "X2"}},
        {M::zmAuto, {"E0", "E1", "E2", "E3", "new", "new"}},
    };
    for (const Case& c : cases) {
        FakeCanvasLayer canvas;
        QString base = "<controls>";
        for (int i = 0; i < 4; ++i)
            base += Ctl(QStringLiteral("E%1").arg(i), "TestKind", i * 10, 0, 10, 10, i);
        canvas.Root->CreateComItemsByXMLStr(base + "</controls>", nullptr, {}, M::zmForceEqual, false);
        TWireComList made;
        canvas.Root->CreateComItemsByXMLStr(
            "<sheet>" + Ctl("X1", "TestKind", 0, 0, 5, 5, 1) + Ctl("X2", "TestKind", 0, 0, 5, 5, 3) + "</sheet>", &made, {},
            c.Mode, false);
        QStringList ids = ChildIDs(canvas.Root.get());
        for (QString& id : ids)
            if (id.size() == 36)
                id = QStringLiteral("new");
        EXPECT_EQ(ids, c.Expected) << "mode " << int(c.Mode);
        EXPECT_EQ(made.size(), 2);
        EXPECT_EQ(TreeFault(canvas.Root.get()), QString()) << "mode " << int(c.Mode);
    }
}

TEST(GroupXml, ZOrderBeyondTheChildCountAppends)
{
    EnsureGroupKinds();
    FakeCanvasLayer canvas;
    canvas.Root->CreateComItemsByXMLStr("<c>" + Ctl("A", "TestKind", 0, 0, 5, 5, 0) + Ctl("B", "TestKind", 0, 0, 5, 5, 40)
                                            + Ctl("C", "TestKind", 0, 0, 5, 5, 0) + "</c>",
                                        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    EXPECT_EQ(ChildIDs(canvas.Root.get()), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(canvas.Root->Items().last()->ZOrder(), 2);
}

// Children read in any order of stored z-orders end numbered by their place, both in the
// group and in the graphics stacking, into an empty group and beside children it holds.
TEST(GroupXml, ChildrenTakeTheirPlaceAsZOrderWhateverOrderTheyComeIn)
{
    EnsureGroupKinds();
    struct Case {
        const char* name;
        int existing;            // E0.. already in the group
        std::vector<int> stored; // the stored z-orders of X0..
        QStringList expected;
        int popup = -1; // X<popup> is a pop-up kind, which goes in front of the rest
    };
    const std::vector<Case> cases{
        {"in order", 0, {0, 1, 2, 3}, {"X0", "X1", "X2", "X3"}},
        {"reversed", 0, {3, 2, 1, 0}, {"X3", "X0", "X2", "X1"}},
        {"appended, then one earlier", 0, {0, 1, 2, 1}, {"X0", "X3", "X1", "X2"}},
        {"earlier, then appended", 0, {0, 0, 2, 3}, {"X1", "X0", "X2", "X3"}},
        {"beside children", 3, {3, 4, 1}, {"E0", "X2", "E1", "E2", "X0", "X1"}},
        {"all before the children", 2, {0, 0}, {"X1", "X0", "E0", "E1"}},
        {"a pop-up kind among them", 0, {0, 1, 2}, {"X1", "X2", "X0"}, 0},
        {"a pop-up kind beside children", 2, {0, 3}, {"E0", "E1", "X1", "X0"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCanvasLayer canvas;
        if (c.existing > 0) {
            QString base = "<controls>";
            for (int i = 0; i < c.existing; ++i)
                base += Ctl(QStringLiteral("E%1").arg(i), "TestKind", i * 10, 0, 10, 10, i);
            canvas.Root->CreateComItemsByXMLStr(base + "</controls>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                                false);
        }
        QString sheet = "<controls>";
        for (size_t i = 0; i < c.stored.size(); ++i)
            sheet += Ctl(QStringLiteral("X%1").arg(i), int(i) == c.popup ? "PopupPanel" : "TestKind", 0, 0, 5, 5,
                         c.stored[i]);
        canvas.Root->CreateComItemsByXMLStr(sheet + "</controls>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual,
                                            false);
        EXPECT_EQ(ChildIDs(canvas.Root.get()), c.expected);
        EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
        // The stacking Qt paints by follows the list.
        const QList<QGraphicsItem*> stacked = canvas.Root->childItems();
        ASSERT_EQ(stacked.size(), c.expected.size());
        for (qsizetype i = 0; i < stacked.size(); ++i)
            EXPECT_EQ(dynamic_cast<TWireComponent*>(stacked[i])->ID(), c.expected[i]) << i;
    }
}

// One sheet of runs of types and classes, read into the page's root group and into a group
// on it: what each child is (a group reads its own children) and whether the group takes
// its type follow every change of run. Only the page takes a pop-up panel; a group stops
// at one and reads nothing after it.
TEST(GroupXml, RunsOfTypesAndClassesInOneSheet)
{
    EnsureGroupKinds();
    const QString sheet = "<c>" + Ctl("K1", "TestKind", 0, 0, 5, 5, 0)
        + Ctl("G1", "__group__", 0, 0, 20, 20, 1, "<groupChildrenDescriptors>" + Ctl("G1a", "TestKind", 0, 0, 5, 5, 0)
                                                      + "</groupChildrenDescriptors>")
        + Ctl("K2", "TestKind", 0, 0, 5, 5, 2)
        + R"(<control controlID="B1" controlTypeID="Border" x="0" y="0" w="9" h="9" zOrder="3"/>)"
        + Ctl("G2", "__group__", 0, 0, 20, 20, 4,
              "<groupChildrenDescriptors>" + Ctl("G2a", "TestKind", 0, 0, 5, 5, 0) + Ctl("G2b", "Border", 5, 0, 5, 5, 1)
                  + "</groupChildrenDescriptors>")
        + Ctl("K3", "TestKind", 0, 0, 5, 5, 5) + Ctl("P", "PopupPanel", 0, 0, 5, 5, 6)
        + Ctl("K4", "TestKind", 0, 0, 5, 5, 7) + "</c>";
    const struct {
        const char* name;
        bool intoGroup;
        QStringList expected;
    } cases[] = {
        {"into the page", false, {"K1", "G1", "K2", "B1", "G2", "K3", "K4", "P"}},
        {"into a group", true, {"K1", "G1", "K2", "B1", "G2", "K3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCanvasLayer canvas;
        TWireGroup* target = canvas.Root.get();
        if (c.intoGroup) {
            Load(canvas, Ctl("HOST", "__group__", 0, 0, 100, 100, 0));
            target = qobject_cast<TWireGroup*>(canvas.Root->Items().value(0));
            ASSERT_NE(target, nullptr);
        }
        target->CreateComItemsByXMLStr(sheet, nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
        EXPECT_EQ(ChildIDs(target), c.expected);
        const QHash<QString, QStringList> children{{"G1", {"G1a"}}, {"G2", {"G2a", "G2b"}}};
        for (TWireComponent* child : target->Items()) {
            auto* g = qobject_cast<TWireGroup*>(child);
            EXPECT_EQ(g != nullptr, children.contains(child->ID())) << child->ID().toStdString();
            if (g) {
                EXPECT_EQ(ChildIDs(g), children.value(child->ID())) << child->ID().toStdString();
            }
        }
        EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
    }
}

// A page with nested groups, a border and a master instance reads into the tree and writes
// back the same controls; the master's children come from the master page, freshly named.
TEST(GroupXml, RoundTripWithNestedGroupsAndMasters)
{
    EnsureGroupKinds();
    FakeCanvasLayer canvas;
    pugi::xml_document input;
    ASSERT_NO_FATAL_FAILURE(ReadFixturePage(canvas, input));
    EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
    EXPECT_EQ(canvas.Root->GetAllChildComCount(), 10); // 8 stored and the master page's 2

    auto* g1 = qobject_cast<TWireGroup*>(canvas.Root->GetComByID("G1", false));
    ASSERT_TRUE(g1);
    auto* g2 = qobject_cast<TWireGroup*>(g1->GetComByID("G2", false));
    ASSERT_TRUE(g2);
    EXPECT_EQ(ChildIDs(g2), (QStringList{"K3", "K4"}));
    EXPECT_EQ(canvas.Root->GetComByID("K4", true)->ParentGroup(), g2);
    auto* border = qobject_cast<TWireBorder*>(canvas.Root->GetComByID("B1", true));
    ASSERT_TRUE(border);
    EXPECT_EQ(border->Thickness(), 2);
    EXPECT_EQ(border->DashMode(), TWireStrokeDash::SdDash);
    auto* master = qobject_cast<TWireGroup*>(canvas.Root->GetComByID("MI1", false));
    ASSERT_TRUE(master);
    ASSERT_EQ(master->Count(), 2);
    EXPECT_NE(master->Items()[0]->ID(), QStringLiteral("M-A")); // fresh identifiers
    EXPECT_EQ(master->Items()[1]->Width(), 40);

    pugi::xml_document w1;
    WritePage(canvas.Root.get(), w1);
    EXPECT_EQ(Skeleton(w1.document_element()), Skeleton(input.document_element()));

    // The written page reads again into the same page.
    FakeCanvasLayer again;
    again.AddMaster("MASTER-1", kMasterControl);
    again.Root->CreateComItemsByXMLNode(w1.document_element(), nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    pugi::xml_document w2;
    WritePage(again.Root.get(), w2);
    EXPECT_EQ(Skeleton(w2.document_element()), Skeleton(w1.document_element()));
    EXPECT_EQ(again.Root->GetAllChildComCount(), canvas.Root->GetAllChildComCount());
}

TEST(GroupXml, MasterInsideAGroupAndMissingMastersStopCleanly)
{
    EnsureGroupKinds();
    FakeCanvasLayer canvas;
    // A master page that holds an instance of itself: masters live only in root groups, so
    // the walk stops at the inner instance instead of expanding it again.
    canvas.AddMaster("SELF", R"(<control controlID="S" controlTypeID="__group__" x="0" y="0" w="10" h="10" zOrder="0">
        <groupChildrenDescriptors>
          <control controlID="S1" controlTypeID="TestKind" x="0" y="0" w="5" h="5" zOrder="0"/>
          <control controlID="S2" controlTypeID="Master" x="0" y="0" w="5" h="5" zOrder="1" masterID="SELF"/>
          <control controlID="S3" controlTypeID="TestKind" x="0" y="0" w="5" h="5" zOrder="2"/>
        </groupChildrenDescriptors></control>)");
    canvas.Root->CreateComItemsByXMLStr(
        R"(<c><control controlID="M" controlTypeID="Master" x="0" y="0" w="10" h="10" zOrder="0" masterID="SELF"/>
              <control controlID="U" controlTypeID="Master" x="0" y="0" w="10" h="10" zOrder="1" masterID="UNKNOWN"/></c>)",
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* m = qobject_cast<TWireGroup*>(canvas.Root->GetComByID("M", false));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Count(), 1); // S1 only: the walk stopped at the nested master
    auto* unknown = qobject_cast<TWireGroup*>(canvas.Root->GetComByID("U", false));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->Count(), 0);
    EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
}

TEST(GroupXml, BadInputFailsClearly)
{
    EnsureGroupKinds();
    {
        // An unknown kind ends the walk with the factory's message; what came before stays.
        FakeCanvasLayer canvas;
        const QString msg = testsupport::MessageOf<Exception>([&] {
            canvas.Root->CreateComItemsByXMLStr("<c>" + Ctl("A", "TestKind", 0, 0, 5, 5, 0) + Ctl("B", "NoSuchKind", 0, 0, 5, 5, 1)
                                                    + Ctl("C", "TestKind", 0, 0, 5, 5, 2) + "</c>",
                                                nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
        });
        EXPECT_EQ(msg, QStringLiteral("NoSuchKind not found."));
        EXPECT_EQ(ChildIDs(canvas.Root.get()), QStringList{"A"});
    }
    {
        // A group nested 10,000 deep is refused, not walked into a stack overflow.
        FakeCanvasLayer canvas;
        std::string deep;
        const int depth = 10000;
        for (int i = 0; i < depth; ++i)
            deep += "<control controlID=\"D" + std::to_string(i)
                + "\" controlTypeID=\"__group__\" x=\"0\" y=\"0\" w=\"10\" h=\"10\" zOrder=\"0\"><groupChildrenDescriptors>";
        for (int i = 0; i < depth; ++i)
            deep += "</groupChildrenDescriptors></control>";
        const QString text = QStringLiteral("<c>") + QString::fromStdString(deep) + QStringLiteral("</c>");
        const QString msg = testsupport::MessageOf<Exception>([&] {
            canvas.Root->CreateComItemsByXMLStr(text, nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
        });
        EXPECT_TRUE(msg.contains(QStringLiteral("nested too deeply"))) << msg.toStdString();
        EXPECT_EQ(TreeFault(canvas.Root.get()), QString());
    }
    {
        // A missing or unreadable "zOrder" counts as 0; malformed text raises from the parser.
        FakeCanvasLayer canvas;
        canvas.Root->CreateComItemsByXMLStr(
            R"(<c><control controlID="A" controlTypeID="TestKind" x="0" y="0" w="5" h="5"/>
                  <control controlID="B" controlTypeID="TestKind" x="0" y="0" w="5" h="5" zOrder="top"/></c>)",
            nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
        EXPECT_EQ(ChildIDs(canvas.Root.get()), (QStringList{"B", "A"}));
        EXPECT_NE(testsupport::MessageOf<Exception>([&] {
                      canvas.Root->CreateComItemsByXMLStr("<c><control", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
                  }),
                  QStringLiteral("<no exception>"));
    }
}

TEST(GroupXml, DeferredChildrenAndIncludedPagesAndRepeaterItems)
{
    EnsureGroupKinds();
    TWireFactory::RegisterComponentClass<TWireGroup>(QStringLiteral("RepeaterItem"));
    FakeCanvasLayer canvas;
    // A sheet pasted as repeater content turns plain groups into repeater items.
    TWireComList made;
    canvas.Root->CreateComItemsByXMLStr("<c>" + Ctl("G", "__group__", 0, 0, 10, 10, 0) + "</c>", &made, {},
                                        TCreateComFromXMLZOrderMode::zmAuto, true);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made[0]->TypeID(), QStringLiteral("RepeaterItem"));

    // A group whose first link shows an included page stores no children.
    auto* g = qobject_cast<TWireGroup*>(made[0]);
    g->CreateComItemsByXMLStr("<c>" + Ctl("K", "TestKind", 0, 0, 5, 5, 0) + "</c>", nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    g->Links()->Item(0)->FIsApplyIncludePage = true;
    pugi::xml_document doc;
    g->PropertyToXML(doc.append_child("control"));
    EXPECT_FALSE(doc.document_element().child("groupChildrenDescriptors"));
}

// Quick previews: a page of groups read from XML on a worker thread with no scene and no
// canvas, painted there by the one subtree renderer (transform, opacity, z-order).
TEST(GroupXml, PaintPageOfGroupsOnWorkerThread)
{
    EnsureGroupKinds();
    const QString page = "<controls>" + Ctl("R", "TestKind", 0, 0, 40, 40, 0, "<color>4294901760</color>")
        + Ctl("G", "__group__", 50, 0, 60, 40, 1,
              "<groupChildrenDescriptors>" + Ctl("B", "TestKind", 0, 0, 30, 40, 0, "<color>4278190335</color>")
                  + Ctl("C", "TestKind", 20, 0, 40, 40, 1, "<color>4278255360</color><opacity>0.5</opacity>")
                  + "</groupChildrenDescriptors>")
        + Ctl("H", "TestKind", 0, 0, 10, 10, 2, "<color>4278190080</color><isShow>False</isShow>") + "</controls>";
    QImage image;
    std::string failure;
    std::thread worker([&] {
        try {
            FakePageLayer layer;
            layer.Preview = true; // no hidden-state look in a preview picture
            std::unique_ptr<TWireRootGroup> root(TWireRootGroup::Create(nullptr, static_cast<IPageWorkerLayer*>(&layer)));
            root->SetSize(QSizeF(120, 40));
            root->CreateComItemsByXMLStr(page, nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
            image = QImage(120, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            PaintItemTree(p, root.get());
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    worker.join();
    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));     // R
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));       // H is hidden
    EXPECT_EQ(image.pixelColor(60, 20), QColor(0, 0, 255));     // B inside the group
    const QColor mixed = image.pixelColor(75, 20);              // C half over B
    EXPECT_NEAR(mixed.green(), 128, 3);
    EXPECT_NEAR(mixed.blue(), 127, 3);
    const QColor overWhite = image.pixelColor(100, 20);          // C half over white
    EXPECT_EQ(overWhite.green(), 255);
    EXPECT_NEAR(overWhite.red(), 127, 3);
}

// Hit testing answers the topmost hit-testable component through nested, rotated and
// scaled groups.
TEST(GroupXml, HitTestThroughTransformedGroups)
{
    EnsureGroupKinds();
    FakeCanvasLayer canvas;
    const QString page = "<controls>" + Ctl("A", "TestKind", 0, 0, 100, 100, 0)
        + Ctl("G1", "__group__", 200, 100, 200, 100, 1,
              "<rotation>90</rotation><groupChildrenDescriptors>" + Ctl("B", "TestKind", 0, 0, 100, 100, 0)
                  + Ctl("C", "TestKind", 100, 0, 100, 100, 1) + "</groupChildrenDescriptors>")
        + Ctl("G0", "__group__", 400, 300, 400, 300, 2,
              "<groupChildrenDescriptors>"
                  + Ctl("G2", "__group__", 100, 0, 100, 50, 0,
                        "<groupChildrenDescriptors>" + Ctl("E", "TestKind", 0, 0, 50, 50, 0)
                            + Ctl("D", "TestKind", 50, 0, 50, 50, 1) + "</groupChildrenDescriptors>")
                  + "</groupChildrenDescriptors>")
        + Ctl("F", "TestKind", 550, 320, 20, 20, 3) + "</controls>";
    canvas.Root->CreateComItemsByXMLStr(page, nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* g1 = canvas.Root->GetComByID("G1", false);
    g1->SetRotateAngle(90);
    auto* g2 = canvas.Root->GetComByID("G2", true);
    g2->SetScaleX(2);
    g2->SetScaleY(2);
    // Every component takes hits here (as inside edited groups).
    TWireComList all;
    canvas.Root->GetAllChildComs(all);
    for (TWireComponent* c : all)
        c->SetHitTest(true);

    struct Row {
        QPointF P;
        const char* Expected;
    };
    const std::vector<Row> rows{
        {{50, 50}, "A"},    {{300, 100}, "B"}, {{300, 200}, "C"},   {{380, 150}, ""}, // outside the rotated group
        {{550, 350}, "E"},  {{650, 350}, "D"}, {{560, 330}, "F"},   {{750, 350}, "G0"},
        {{650, 420}, "G0"}, {{900, 700}, ""},
    };
    for (const Row& r : rows) {
        TWireComponent* hit = canvas.Root->HitTestComponent(r.P);
        EXPECT_EQ(hit ? hit->ID() : QString(), QString::fromLatin1(r.Expected)) << r.P.x() << "," << r.P.y();
    }
    // A child that takes no hits leaves the point to its group.
    canvas.Root->GetComByID("D", true)->SetHitTest(false);
    EXPECT_EQ(canvas.Root->HitTestComponent({650, 350})->ID(), QStringLiteral("G2"));
}

TEST(GroupXml, GroupPicturesCropAndScale)
{
    EnsureGroupKinds();
    FakeCanvasLayer canvas;
    canvas.Root->SetSize(QSizeF(100, 50));
    Load(canvas, Ctl("R", "TestKind", 10, 10, 20, 20, 0, "<color>4294901760</color>"));
    const QImage whole = PaintGroupToBitmap(canvas.Root.get(), QRectF(), 0xFFFFFFFF, 2);
    ASSERT_EQ(whole.size(), QSize(200, 100));
    EXPECT_EQ(whole.pixelColor(40, 40), QColor(255, 0, 0));
    EXPECT_EQ(whole.pixelColor(100, 40), QColor(Qt::white));
    const QImage part = PaintGroupToBitmap(canvas.Root.get(), QRectF(10, 10, 20, 20), 0xFFFFFFFF, 2);
    ASSERT_EQ(part.size(), QSize(40, 40));
    EXPECT_EQ(part.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_TRUE(PaintRootGroupToBitmap(canvas.Root.get(), QRectF(), QSizeF(), 1, 0xFFFFFFFF).isNull());
    const QImage clipped = PaintRootGroupToBitmap(canvas.Root.get(), QRectF(80, 30, 40, 40), QSizeF(), 1, 0xFFFFFFFF);
    EXPECT_EQ(clipped.size(), QSize(20, 20)); // cut at the group's edge
}

// A component without its own element yet is written as its element would be written,
// nested groups with it, and is left without one; asked again once it has its element,
// the text is the same.
TEST(GroupXml, ComponentTextWithoutAnElementOfItsOwn)
{
    EnsureGroupKinds();
    FakeCanvasLayer canvas;
    pugi::xml_document input;
    ASSERT_NO_FATAL_FAILURE(ReadFixturePage(canvas, input));
    ASSERT_EQ(canvas.Root->Count(), 3);
    for (TWireComponent* c : canvas.Root->Items()) {
        ASSERT_FALSE(c->HasXmlNode()) << qPrintable(c->ID());
        const QString scratch = ComponentXmlText(c);
        EXPECT_FALSE(c->HasXmlNode()) << qPrintable(c->ID());
        EXPECT_TRUE(scratch.startsWith(QStringLiteral("<control controlID=\"%1\"").arg(c->ID()))) << qPrintable(scratch);
        std::ostringstream own;
        c->XmlNode().print(own, "", pugi::format_raw);
        EXPECT_EQ(scratch, QString::fromStdString(own.str())) << qPrintable(c->ID());
        EXPECT_EQ(ComponentXmlText(c), scratch) << qPrintable(c->ID());
    }
    // The group's text holds its nested group and their members.
    const QString group = ComponentXmlText(canvas.Root->GetComByID("G1", false));
    for (const char* id : {"G2", "K3", "K4", "K5", "B1"})
        EXPECT_TRUE(group.contains(QStringLiteral("controlID=\"%1\"").arg(QLatin1String(id)))) << id;
}
