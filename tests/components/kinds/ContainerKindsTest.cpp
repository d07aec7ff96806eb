// The panel, the composite base and the top and bottom fields: fixed children made when
// placed and bound again when read, the panel's stored keys, its tip and its border, and
// pages holding them painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/UWireContainers.h"
#include "components/model/UWireStaticComs.h"

#include <gtest/gtest.h>

namespace {

// A composite of two fixed children, registered for these tests only.
class TTestComposite : public TWireCompositeComBase {
public:
    // Sets up the composite as a registered kind would. The child map is a flat list of type and
    // alias pairs, so the four strings ask for a Shape called "one" and a Label called "two". The
    // base class is initialized first, before the map and the size are set on it.
    void Initialize(TWireGroup* AParentGroup, const QString& AComTypeID, IPageWorkerLayer* APageLayer,
                    int AZOrder) override
    {
        TWireCompositeComBase::Initialize(AParentGroup, AComTypeID, APageLayer, AZOrder);
        SetChildComMap({QStringLiteral("Shape"), QStringLiteral("one"), QStringLiteral("Label"), QStringLiteral("two")});
        SetSize(QSizeF(200, 100));
    }
};

// Makes "TestComposite" known to the factory, so the tests can place and reread it by type ID like
// a built-in kind. SetUp runs before each test, so the same name is registered again each time.
class ContainerKinds : public KindFixture {
protected:
    void SetUp() override
    {
        KindFixture::SetUp();
        // The lambda captures nothing, so the registered function doesn't depend on this fixture
        // object still being alive.
        TWireFactory::RegisterComponentClass(QStringLiteral("TestComposite"),
                                             [](TWireGroup* p, const QString& id, IPageWorkerLayer* l, int z) -> TWireComponent* {
                                                 return CreateWireComponent<TTestComposite>(p, id, l, z);
                                             });
    }
};

// Checks what the fixed children of a composite and a panel's border have in common: they take no
// hits, edits or links of their own. CanMove is not part of it; the composite test checks that
// separately. The pointer is used unchecked, so assert that it is not null before calling.
void ExpectLockedChild(TWireComponent* AChild)
{
    EXPECT_FALSE(AChild->HitTest());
    EXPECT_FALSE(AChild->CanEdited());
    EXPECT_FALSE(AChild->IsSupportSetAsSource());
    EXPECT_FALSE(AChild->IsSupportSetAsTarget());
    EXPECT_TRUE(AChild->IsIgnorenalHitTestCheckInPreview());
}

TEST_F(ContainerKinds, ACompositeMakesItsChildrenOnceAndLocksThemAlsoWhenRead)
{
    auto* com = Place<TWireCompositeComBase>("TestComposite");
    ASSERT_NE(com, nullptr);
    ASSERT_EQ(com->Count(), 2);
    EXPECT_TRUE(com->HasAllChildren());
    EXPECT_EQ(com->GetChildByAlias("two")->TypeID(), "Label");
    for (TWireComponent* c : com->Items()) {
        ExpectLockedChild(c);
        EXPECT_FALSE(c->CanMove());
    }
    // Group editing neither adds nor deletes children.
    EXPECT_EQ(com->CreateNewCom(QStringLiteral("Shape"), QPointF(), QString()), nullptr);
    EXPECT_EQ(com->EditMode(), TModeGroupEditMode::emCreateDeleteChildDeny);

    // A second composite, built from the stored form of the first.
    auto* again = qobject_cast<TWireCompositeComBase*>(Reloaded(com));
    ASSERT_NE(again, nullptr);
    // The class makes two children when placed and the XML holds two more, so making them again on
    // reading would give 4.
    ASSERT_EQ(again->Count(), 2) << "the children come from the XML, not made again";
    // The locks have to be put on children that came from XML too, not just on those the composite
    // made itself.
    for (TWireComponent* c : again->Items()) {
        ExpectLockedChild(c);
        EXPECT_FALSE(c->CanMove());
    }
    TWireComponent* one = again->GetChildByAlias("one");
    // RemoveItem takes the child out of the group without freeing it, so the test deletes it. Only
    // "two" is left then, and HasAllChildren must notice that one mapped alias has no child.
    again->RemoveItem(one);
    delete one;
    EXPECT_FALSE(again->HasAllChildren());

    // This one is never initialized, so its map starts empty. A single string is a type without
    // its alias: the call throws, and no half pair may stay in the map.
    TTestComposite odd;
    EXPECT_THROW(odd.SetChildComMap({QStringLiteral("Shape")}), Exception);
    EXPECT_TRUE(odd.ChildMap().empty());
}

TEST_F(ContainerKinds, TopAndBottomFieldsAreEmptyAllowedGroups)
{
    for (const char* type : {"TopField", "BottomField"}) {
        SCOPED_TRACE(type);
        EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QString::fromLatin1(type)));
        auto* field = Place<TWireAlignContainerGroup>(type);
        ASSERT_NE(field, nullptr);
        // These groups are valid with no children at all, so an empty one has to survive being
        // written and read back.
        EXPECT_TRUE(field->IsAllowEmpty());
        EXPECT_EQ(field->Count(), 0);
        EXPECT_NE(Reloaded(field), nullptr);
    }
}

TEST_F(ContainerKinds, ANewPanelHasItsBorderAndTellsTheUserToDoubleClick)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("Panel")));
    auto* panel = Place<TWirePanel>("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Size(), QSizeF(300, 400));
    // The one child is the border, which the panel makes for itself; content comes later and is
    // counted beside it.
    ASSERT_EQ(panel->Count(), 1);
    TWireBorder* border = panel->BorderLayer();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->Alias(), "borderLayer");
    EXPECT_EQ(border->Size(), QSizeF(300, 400));
    ExpectLockedChild(border);
    EXPECT_EQ(border->BorderColor(), 0xFF666666u);
    EXPECT_EQ(border->Thickness(), 1);

    // The tip depends on the panel's state: empty at first, the double-click hint once selected,
    // the drag hint while edited with only the border inside, and empty again as soon as it holds
    // a component.
    EXPECT_EQ(panel->TipText(), QString()) << "not hovered, not selected";
    Page.Root->SelOneItem(panel);
    EXPECT_EQ(panel->TipText(), MessageTexts[msgComInteractiveInfoDbClickToEdit]);
    panel->SetIsEditing(true);
    EXPECT_EQ(panel->TipText(), MessageTexts[msgComInteractiveDragComForEdit]);
    // A dropped component goes above the border while the panel is edited.
    TWireComponent* shape = panel->CreateNewCom(QStringLiteral("Shape"), QPointF(10, 10), QString());
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(panel->TipText(), QString());
    // Item order is painting order, first item lowest. The border changes ends with the edit
    // state, so code that looks for it should use BorderLayer() and not a fixed index.
    EXPECT_EQ(panel->Items().first(), border);
    panel->SetIsEditing(false);
    EXPECT_EQ(panel->Items().last(), border) << "the outline comes back over the content";
    panel->SetIsEditing(true);
    EXPECT_EQ(panel->Items().first(), border) << "and goes behind it while edited";
    panel->SetIsEditing(false);

    panel->SetSize(QSizeF(120, 90));
    EXPECT_EQ(border->Size(), QSizeF(120, 90));
}

TEST_F(ContainerKinds, PanelKeysRoundTripWithTheirOddReadingRules)
{
    auto* panel = Place<TWirePanel>("Panel");
    ASSERT_NE(panel, nullptr);
    // Only the value 3 comes through the round trip. This range is built with an upper limit of
    // 16, yet the reread panel reports 1 to 5, so the limits belong to the panel and not to the
    // stored key.
    TRange three(3, 1, 16, 1);
    panel->SetThickness(&three);
    panel->SetDashMode(TWireStrokeDash::SdDashDot);
    TKindXml written(panel);
    // The key is stored with exactly this spelling, and the page XML in the last test uses it as
    // well. Saved pages depend on it, so it can't be changed on one side alone.
    EXPECT_STREQ(written.Value("thinkness"), "3");
    EXPECT_STREQ(written.Value("dashMode"), "SdDashDot");

    auto* again = qobject_cast<TWirePanel*>(Reloaded(panel));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Thickness()->Value(), 3);
    EXPECT_EQ(again->Thickness()->Min(), 1);
    EXPECT_EQ(again->Thickness()->Max(), 5);
    EXPECT_EQ(again->DashMode(), TWireStrokeDash::SdDashDot);
    // The panel hands both values on to its border child, which draws the outline; checking the
    // panel's own properties would not show that.
    ASSERT_NE(again->BorderLayer(), nullptr);
    EXPECT_EQ(again->BorderLayer()->Thickness(), 3);
    EXPECT_EQ(again->BorderLayer()->DashMode(), TWireStrokeDash::SdDashDot);

    // The three cases are missing keys, readable keys and unreadable ones. A null pointer means
    // the key is not written. Missing and unreadable thickness both give 0, which is below the
    // minimum of 1 seen above, so reading does not clamp to the range. Dash modes fall back to
    // SdSolid.
    struct TCase {
        const char* Thickness;
        const char* Dash;
        float Value;
        TWireStrokeDash Mode;
    } cases[] = {{nullptr, nullptr, 0, TWireStrokeDash::SdSolid},
                 {"2.5", "SdDot", 2.5f, TWireStrokeDash::SdDot},
                 {"x", "NoSuchDash", 0, TWireStrokeDash::SdSolid}};
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Thickness ? t.Thickness : "missing");
        TKindXml xml;
        if (t.Thickness)
            xml.Set("thinkness", t.Thickness);
        if (t.Dash)
            xml.Set("dashMode", t.Dash);
        auto* p = Make<TWirePanel>("Panel");
        p->XMLToProperty(xml.Node);
        EXPECT_EQ(p->Thickness()->Value(), t.Value);
        EXPECT_EQ(p->DashMode(), t.Mode);
    }
}

TEST_F(ContainerKinds, HidingAPanelPassesToItsChildrenOnlyWhenAskedTo)
{
    auto* panel = Place<TWirePanel>("Panel");
    ASSERT_NE(panel, nullptr);
    panel->SetIsEditing(true);
    TWireComponent* shape = panel->CreateNewCom(QStringLiteral("Shape"), QPointF(10, 10), QString());
    panel->SetIsEditing(false);
    panel->SetIsShow(false);
    EXPECT_FALSE(shape->IsShowInParent());
    EXPECT_FALSE(panel->BorderLayer()->IsShowInParent());
    // Shown again while passing on is still enabled, so the shape is visible before the second
    // half; otherwise the check that it stays visible would start from a hidden shape.
    panel->SetIsShow(true);

    panel->SetIsRecursionSetChildIsShow(false);
    panel->SetIsShow(false);
    EXPECT_TRUE(shape->IsShowInParent());
    // The border follows the panel even when the other children don't, or an outline would remain
    // around a hidden panel.
    EXPECT_FALSE(panel->BorderLayer()->IsShow());
}

// Pages of containers read and painted on a worker thread: the panel's border over its
// content, a border of thickness 0 drawing nothing.
TEST(ContainerKindPictures, PanelsPaintedOnAWorkerThreadOnEveryPlatform)
{
    // This is a plain TEST without the fixture, so it prepares the environment itself.
    EnsureKindEnvironment();
    // Colours are decimal ARGB: 4294901760 is 0xFFFF0000, opaque red, and 4278190335 is
    // 0xFF0000FF, opaque blue. Child positions are relative to their panel.
    const QString page = QStringLiteral(R"(<controls>
      <control controlID="P" controlTypeID="Panel" x="10" y="10" w="100" h="80" zOrder="0">
        <thinkness>3</thinkness><borderColor>4294901760</borderColor>
        <groupChildrenDescriptors>
          <control controlID="S" controlTypeID="Shape" x="20" y="20" w="40" h="30" zOrder="0"><color>4278190335</color></control>
          <control controlID="PB" controlTypeID="Border" x="0" y="0" w="100" h="80" zOrder="1"><alias>borderLayer</alias></control>
        </groupChildrenDescriptors></control>
      <control controlID="Q" controlTypeID="Panel" x="150" y="10" w="100" h="80" zOrder="1">
        <groupChildrenDescriptors>
          <control controlID="QB" controlTypeID="Border" x="0" y="0" w="100" h="80" zOrder="0"><alias>borderLayer</alias></control>
        </groupChildrenDescriptors></control>
      <control controlID="T" controlTypeID="TopField" x="10" y="120" w="100" h="40" zOrder="2"/>
    </controls>)");
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, p.Platform, QSize(270, 170), true, failure);
        // Checked before the pixels, since the image means nothing if the worker failed.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/panels-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // P starts at x = 10 with an outline 3 thick, so x = 11 is on its left edge. The shape at
        // 20,20 inside P covers 30 to 70 across and 30 to 60 down on the page, so 50,45 is inside
        // it. The point 20,50 lies between the two and shows the white background.
        EXPECT_TRUE(IsNearColor(img.pixel(11, 50), Qt::red, 8)) << std::hex << img.pixel(11, 50);
        EXPECT_TRUE(IsNearColor(img.pixel(50, 45), Qt::blue, 8)) << std::hex << img.pixel(50, 45);
        EXPECT_TRUE(IsNearColor(img.pixel(20, 50), Qt::white, 8));
        // Q was read without "thinkness": 0, no outline at all.
        for (const QPoint& at : {QPoint(150, 50), QPoint(151, 50), QPoint(200, 10), QPoint(249, 50)})
            EXPECT_TRUE(IsNearColor(img.pixel(at), Qt::white, 8)) << at.x() << "," << at.y() << " " << std::hex << img.pixel(at);
    }
}

} // namespace
