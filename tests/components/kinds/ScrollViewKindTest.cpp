// The scroll view: its content panel and border made when placed and bound when read, the
// stored keys, the content panel's growth, the clip-area form, deep nesting, and pages of
// scroll views painted on a worker thread.
#include "InputKindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.Error.h"
#include "components/kinds/UWireScrollView.h"

#include <gtest/gtest.h>

namespace {

// Tests get a scroll view by placing it, which makes its content panel and border, or by reading
// XML, which brings both along as children found again by ContentPanelChild() and BorderLayer().
// Reloaded joins the two ways by writing a component and reading it back, so the stored keys can
// be compared. Content is added through the panel, which must be in editing first, and
// AdjustChildRect then fits the panel to it. The picture test reads a whole page on a worker
// thread and checks chosen pixels.
class ScrollViewKind : public KindFixture {
protected:
    // Without an argument the view goes on the fixture's page; passing a page lets a test place
    // one on another platform. Failure is recorded but does not stop the test, so null can come
    // back.
    TWireScrollView* Place(KindPageLayer* APage = nullptr)
    {
        KindPageLayer* page = APage ? APage : &Page;
        auto* v = qobject_cast<TWireScrollView*>(
            page->Root->CreateNewCom(QStringLiteral("ScrollView"), QPointF(40, 50), QString()));
        EXPECT_NE(v, nullptr);
        return v;
    }
    // The component's own XML is wrapped in a root element and read into the same page, so the
    // original stays beside the copy. Anything but exactly one component made gives null.
    TWireComponent* Reloaded(TWireComponent* ACom)
    {
        TWireComList made;
        Page.Root->CreateComItemsByXMLStr(QStringLiteral("<c>%1</c>").arg(ComponentXmlText(ACom)), &made, QPointF(),
                                          TCreateComFromXMLZOrderMode::zmAuto, false);
        return made.size() == 1 ? made.first() : nullptr;
    }
};

// Scroll views nested ADepth deep, each inside the content panel of the one around it.
QString NestedScrollViews(int ADepth)
{
    QString inner;
    // The text grows from the inside out: the last index is the innermost view, and each pass
    // wraps the text so far. So v0 is the outermost and, for a depth of 30, v29 the deepest.
    for (int i = ADepth - 1; i >= 0; --i) {
        // Each view is 4 larger than the one inside it, which sits at (2, 2), leaving 2 on every
        // side. For a depth of 30 the sides run from 24 for v29 to 140 for v0.
        const int side = 20 + ADepth * 4 - i * 4;
        inner = QStringLiteral(R"(<control controlID="v%1" controlTypeID="ScrollView" x="2" y="2" w="%2" h="%2" zOrder="0">)"
                               R"(<groupChildrenDescriptors>)"
                               R"(<control controlID="c%1" controlTypeID="ScrollViewContentPanel" x="0" y="0" w="%2" h="%2" zOrder="0">)"
                               R"(<alias>contentPanel</alias><groupChildrenDescriptors>%3</groupChildrenDescriptors></control>)"
                               R"(<control controlID="b%1" controlTypeID="Border" x="0" y="0" w="%2" h="%2" zOrder="1"><alias>borderLayer</alias></control>)"
                               R"(</groupChildrenDescriptors></control>)")
                    .arg(i)
                    .arg(side)
                    .arg(inner);
    }
    return QStringLiteral("<controls>%1</controls>").arg(inner);
}

TEST_F(ScrollViewKind, ANewScrollViewHasATransparentContentPanelOfItsSizeAndABorder)
{
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ScrollView")));
    EXPECT_FALSE(UnbuiltWireKindTypeIDs().contains(QStringLiteral("ScrollViewContentPanel")));
    TWireScrollView* v = Place();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Count(), 2);
    TWireScrollViewPanelContent* content = v->ContentPanelChild();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Alias(), "contentPanel");
    EXPECT_EQ(content->Size(), v->Size());
    EXPECT_EQ(content->GetColor(), 0u);
    EXPECT_TRUE(content->Locked());
    EXPECT_TRUE(content->IsIgnoreParentGroupEdit());
    EXPECT_EQ(content->OwnerPanel(), v);
    ASSERT_NE(v->BorderLayer(), nullptr);
    EXPECT_EQ(v->BorderLayer()->Alias(), "borderLayer");
    EXPECT_FALSE(v->BorderLayer()->HitTest());
    // The starting value depends on the page's platform: a view placed on the phone page below
    // starts with horizontal scrolling off.
    EXPECT_TRUE(v->CanHoriScroll()) << "on a web page";
    EXPECT_EQ(content->TipText(), MessageTexts[msgComInteractiveInfoDbClickToEdit]);
    // The panel's tip depends on its editing state: first how to start editing, then what to do
    // while editing.
    content->SetIsEditing(true);
    EXPECT_EQ(content->TipText(), MessageTexts[msgComInteractiveDragComForEdit]);
    content->SetIsEditing(false);

    // Resizing: an empty content panel follows; the border always covers the view.
    v->SetSize(QSizeF(120, 90));
    EXPECT_EQ(content->Size(), QSizeF(120, 90));
    EXPECT_EQ(v->BorderLayer()->Size(), QSizeF(120, 90));

    KindPageLayer phone(TWirePlatform::WtMobile);
    TWireScrollView* onPhone = Place(&phone);
    ASSERT_NE(onPhone, nullptr);
    EXPECT_FALSE(onPhone->CanHoriScroll());
}

TEST_F(ScrollViewKind, KeysRoundTripAndAClipAreaAlwaysScrollsVertically)
{
    TWireScrollView* v = Place();
    ASSERT_NE(v, nullptr);
    {
        // Only values that differ from the stored default are written. A key that is absent
        // therefore stands for its default, and changing a default would change the meaning of
        // pages already stored.
        TKindXml written(v);
        EXPECT_STREQ(written.Value("canHoriScroll"), "True") << "differs from the stored default";
        EXPECT_EQ(written.Value("canVertScroll"), nullptr);
        EXPECT_EQ(written.Value("showScrollBars"), nullptr);
    }
    // Horizontal scrolling set to false equals its stored default, so it comes back through a
    // missing key, while the other two now differ from what a new view leaves out.
    v->SetCanHoriScroll(false);
    v->SetCanVertScroll(false);
    v->SetShowScrollBars(false);
    auto* again = qobject_cast<TWireScrollView*>(Reloaded(v));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->CanHoriScroll());
    EXPECT_FALSE(again->CanVertScroll());
    EXPECT_FALSE(again->ShowScrollBars());
    // The count must be 2 and not 4: reading must not add a fresh panel and border to those in the
    // XML.
    ASSERT_EQ(again->Count(), 2) << "the children come from the XML";
    EXPECT_NE(again->ContentPanelChild(), nullptr);
    EXPECT_NE(again->BorderLayer(), nullptr);
    EXPECT_FALSE(again->IsClipArea());

    TKindXml clip;
    clip.Set("canVertScroll", "False");
    // isClipArea is an attribute of the control's node, so it is added directly. It outranks the
    // stored canVertScroll, which says False here and still reads as true.
    clip.Node.append_attribute("isClipArea").set_value("True");
    auto* c = Make<TWireScrollView>("ScrollView");
    c->XMLToProperty(clip.Node);
    EXPECT_TRUE(c->IsClipArea());
    EXPECT_TRUE(c->CanVertScroll());
    TKindXml rewritten(c);
    EXPECT_FALSE(rewritten.Node.attribute("isClipArea")) << "the view does not write the flag itself";
}

TEST_F(ScrollViewKind, TheContentPanelGrowsToItsChildrenWithoutMovingThemOnScreen)
{
    TWireScrollView* v = Place();
    ASSERT_NE(v, nullptr);
    TWireScrollViewPanelContent* content = v->ContentPanelChild();
    content->SetIsEditing(true);
    TWireComponent* shape = content->CreateNewCom(QStringLiteral("Shape"), QPointF(20, 20), QString());
    ASSERT_NE(shape, nullptr);
    const QPointF onScreen = shape->scenePos();
    struct TCase {
        QPointF MoveTo;
        bool Hori;
        QSizeF Grown;
        QPointF ContentAt;
    } cases[] = {
        // Beyond the bottom right: the panel grows, stays where it is.
        {{280, 330}, true, {280 + shape->Width(), 330 + shape->Height()}, {0, 0}},
        // Left of and above the panel: the panel grows that way and moves, the shape stays.
        {{-30, -10}, true, {}, {-30, -10}},
    };
    // The right and bottom edges stay where the first row put them, while the origin moves to
    // (-30, -10), so the panel gains 30 in width and 10 in height.
    cases[1].Grown = QSizeF(cases[0].Grown.width() + 30, cases[0].Grown.height() + 10);
    for (const TCase& t : cases) {
        shape->SetPoisition(float(t.MoveTo.x()), float(t.MoveTo.y()));
        // Taken after the move and before the adjustment, so only a shift caused by
        // AdjustChildRect could make the check fail. When the panel's origin moves, the child's
        // own position must change by the opposite amount.
        const QPointF at = shape->scenePos();
        content->AdjustChildRect();
        EXPECT_EQ(content->Size(), t.Grown);
        EXPECT_EQ(content->pos(), t.ContentAt);
        EXPECT_EQ(shape->scenePos(), at) << "nothing moves on the screen";
        // The remembered bounds have to follow the new position and size as well.
        EXPECT_EQ(content->OldBoundBeforeEdit(), QRectF(content->pos(), content->Size()));
    }
    Q_UNUSED(onScreen);

    // Without horizontal scrolling, a child left of the panel does not widen it to the left.
    TWireScrollView* fixed = Place();
    fixed->SetCanHoriScroll(false);
    TWireScrollViewPanelContent* c2 = fixed->ContentPanelChild();
    c2->SetIsEditing(true);
    TWireComponent* s2 = c2->CreateNewCom(QStringLiteral("Shape"), QPointF(20, 20), QString());
    // The shape now starts 30 left of the panel. With horizontal scrolling off, the panel keeps
    // its origin and the shape its negative x, where the view above would have moved both.
    s2->SetPoisition(-30, 10);
    c2->AdjustChildRect();
    EXPECT_EQ(c2->pos(), QPointF(0, 0));
    EXPECT_EQ(s2->X(), -30);
}

TEST_F(ScrollViewKind, LeavingThePreviewPutsTheContentBack)
{
    TWireScrollView* v = Place();
    ASSERT_NE(v, nullptr);
    // The panel is moved by hand, like content scrolled down by 60.
    v->ContentPanelChild()->SetPoisition(0, -60);
    v->SetIsPreview(true);
    EXPECT_FALSE(v->ContentPanelChild()->HitTest());
    v->SetIsPreview(false);
    // The panel returns to the origin, not to the -60 it had on entering the preview.
    EXPECT_EQ(v->ContentPanelChild()->pos(), QPointF(0, 0));
}

TEST_F(ScrollViewKind, ThirtyLevelsLoadTwoHundredAreRefused)
{
    TWireComList made;
    Page.Root->CreateComItemsByXMLStr(NestedScrollViews(30), &made, QPointF(), TCreateComFromXMLZOrderMode::zmForceEqual,
                                      false);
    ASSERT_EQ(made.size(), 1);
    // v29 is the innermost view, so finding it with its panel and border shows that reading
    // reached the bottom of the nesting.
    TWireComponent* deepest = Page.Root->GetComByID(QStringLiteral("v29"), true);
    ASSERT_NE(deepest, nullptr);
    auto* view = qobject_cast<TWireScrollView*>(deepest);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view->ContentPanelChild(), nullptr);
    EXPECT_NE(view->BorderLayer(), nullptr);

    KindPageLayer other;
    // Too deep a nesting ends in an exception, not in a shortened tree. The test fixes no exact
    // limit, only that 30 levels pass and 200 do not.
    EXPECT_THROW(other.Root->CreateComItemsByXMLStr(NestedScrollViews(200), nullptr, QPointF(),
                                                    TCreateComFromXMLZOrderMode::zmForceEqual, false),
                 Exception);
}

// Scroll views read from a page and painted on a worker thread: the content shows through
// the window, clipped to it; a view without border shows a dashed grey outline.
TEST(ScrollViewKindPictures, PaintedOnAWorkerThreadOnEveryPlatform)
{
    EnsureKindEnvironment();
    // The first view's window covers x 10 to 110 and y 10 to 90. Its panel sits 40 higher, so the
    // shape lands at y 10 - 40 + 60 = 30 and would run on to 130. The outline's colour is stored
    // on the view itself, while the thickness stands on the border child.
    const QString page = QStringLiteral(R"(<controls>
      <control controlID="V" controlTypeID="ScrollView" x="10" y="10" w="100" h="80" zOrder="0">
        <borderColor>4294901760</borderColor>
        <groupChildrenDescriptors>
          <control controlID="C" controlTypeID="ScrollViewContentPanel" x="0" y="-40" w="100" h="200" zOrder="0">
            <alias>contentPanel</alias><groupChildrenDescriptors>
              <control controlID="S" controlTypeID="Shape" x="20" y="60" w="40" h="100" zOrder="0"><color>4278190335</color></control>
            </groupChildrenDescriptors></control>
          <control controlID="B" controlTypeID="Border" x="0" y="0" w="100" h="80" zOrder="1" thickness="1"><alias>borderLayer</alias></control>
        </groupChildrenDescriptors></control>
      <control controlID="W" controlTypeID="ScrollView" x="150" y="10" w="100" h="80" zOrder="1">
        <borderVisible>False</borderVisible>
        <groupChildrenDescriptors>
          <control controlID="WC" controlTypeID="ScrollViewContentPanel" x="0" y="0" w="100" h="80" zOrder="0"><alias>contentPanel</alias></control>
          <control controlID="WB" controlTypeID="Border" x="0" y="0" w="100" h="80" zOrder="1"><alias>borderLayer</alias></control>
        </groupChildrenDescriptors></control>
    </controls>)");
    for (const TKindTestPlatform& p : KindTestPlatforms) {
        SCOPED_TRACE(p.Name);
        std::string failure;
        const QImage img = PaintGroupXmlOnWorker(page, p.Platform, QSize(270, 110), false, failure);
        // Stops before any pixel is read if the worker reported a problem.
        ASSERT_TRUE(failure.empty()) << failure;
        img.save(QStringLiteral("%1/scrollviews-%2.png").arg(QLatin1String(WIREFOLD_BINARY_DIR), QLatin1String(p.Name)));
        // The border child's red outline over the content.
        EXPECT_TRUE(IsNearColor(img.pixel(10, 50), Qt::red, 8)) << std::hex << img.pixel(10, 50);
        // The shape shows from content y 60 - 40 = 20 on, cut at the window's bottom (90).
        EXPECT_TRUE(IsNearColor(img.pixel(50, 10 + 25), Qt::blue, 8)) << std::hex << img.pixel(50, 35);
        // Row 25 is inside the window but above the shape's top at 30, which proves the panel's
        // offset of -40 is applied. Row 95 would still be shape without the cut at 90.
        EXPECT_TRUE(IsNearColor(img.pixel(50, 10 + 15), Qt::white, 8));
        EXPECT_TRUE(IsNearColor(img.pixel(50, 10 + 85), Qt::white, 8)) << "clipped below the window";
        // W has no border: the dashed grey outline shows along its edge somewhere.
        int grey = 0;
        for (int x = 150; x < 250; ++x)
            grey += IsNearColor(img.pixel(x, 10), QColor(0xB9, 0xB9, 0xB9), 12) ? 1 : 0;
        EXPECT_GT(grey, 20);
        // The upper bound tells dashes from a solid line, which would turn nearly all of the 100
        // pixels grey.
        EXPECT_LT(grey, 90);
    }
}

} // namespace
