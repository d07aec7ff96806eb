// The scroll layer of a running page: offsets clamped to the content, the lock, the fading
// indicators of phone pages, the desktop bars and their corner; scroll views and scroll
// areas make it on entering the preview, sync it with their content and free it after.
#include "InputKindsTestSupport.h"

#include "components/kinds/UScrollLay.h"
#include "components/kinds/UWireScrollArea.h"
#include "components/kinds/UWireScrollView.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The first tests work on a bare TScrollLay over a plain shape, so offsets, lock, fading and bar
// geometry are checked without a scroll view around them. The later tests load or place real
// scroll views and scroll areas, switch them into the preview and reach the layer through
// ScrollLayer(). In both cases scrolling shows up as a negative position of the scrolled
// component. A layer fetched from a view or area belongs to the running preview, so tests ask for
// it again after leaving.
class ScrollLayTest : public KindFixture {
protected:
    // A layer of a 200 x 200 window over a viewport component, unlocked.
    std::unique_ptr<TScrollLay> Layer(const QSizeF& AContent, bool AMobile = false)
    {
        // Each call adds a new shape and points FViewport at it, so after several calls only the
        // newest layer's viewport can be checked through this field.
        FViewport = Page.Add(QStringLiteral("Shape"));
        auto layer = std::make_unique<TScrollLay>(nullptr);
        layer->SetViewPort(FViewport);
        layer->SetLayerSize(QSizeF(200, 200));
        layer->SetViewportSize(QSizeF(200, 200));
        layer->SetMaxValue(AContent);
        layer->SetCanHoriScroll(true);
        layer->SetCanVertScroll(true);
        layer->SetIsMobilePlatform(AMobile);
        layer->SetIsLocked(false);
        return layer;
    }
    QImage Paint(TScrollLay& ALayer)
    {
        QImage img(200, 200, QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency lets the tests read an alpha of 0 as "nothing was
        // painted here".
        img.fill(Qt::transparent);
        QPainter p(&img);
        // paint is called directly, with neither a style option nor a widget, so it must manage
        // without both.
        ALayer.paint(&p, nullptr, nullptr);
        return img;
    }
    TWireComponent* FViewport = nullptr;
};

// AW and AH size the window and its border, ACW and ACH only the content panel. Content larger
// than the window is what gives a direction something to scroll.
QString ScrollViewXml(int AW, int AH, int ACW, int ACH)
{
    return QStringLiteral(R"(<c><control controlID="v" controlTypeID="ScrollView" x="10" y="10" w="%1" h="%2" zOrder="0">)"
                          R"(<groupChildrenDescriptors>)"
                          R"(<control controlID="vc" controlTypeID="ScrollViewContentPanel" x="0" y="0" w="%3" h="%4" zOrder="0">)"
                          R"(<alias>contentPanel</alias></control>)"
                          R"(<control controlID="vb" controlTypeID="Border" x="0" y="0" w="%1" h="%2" zOrder="1"><alias>borderLayer</alias></control>)"
                          R"(</groupChildrenDescriptors></control></c>)")
        .arg(AW)
        .arg(AH)
        .arg(ACW)
        .arg(ACH);
}

TEST_F(ScrollLayTest, ScrollByStaysWithinTheContentAndMovesTheViewport)
{
    struct Case {
        QSizeF Content;
        QPointF Start;
        QPointF By;
        QPointF Expected;
    };
    // The limit in each direction is content minus window, and never below 0. In the last row the
    // limits are 300 and 700, so nothing is cut: 10 - 4.6 = 5.4 and 20 + 33.4 = 53.4, which puts
    // the viewport at (-5, -53).
    const Case cases[] = {
        {{200, 300}, {0, 0}, {0, 150}, {0, 100}},      // stops at content - window
        {{200, 300}, {0, 100}, {0, -500}, {0, 0}},     // and at the top
        {{200, 150}, {0, 0}, {0, 40}, {0, 0}},         // content smaller: nothing
        {{500, 200}, {0, 0}, {120, 90}, {120, 0}},     // only the wider direction
        {{500, 900}, {10, 20}, {-4.6f, 33.4f}, {5.4f, 53.4f}},
    };
    for (const Case& c : cases) {
        auto layer = Layer(c.Content);
        // ScrollTo sets up the starting offset; only the ScrollBy after it is under test.
        layer->ScrollTo(float(c.Start.x()), float(c.Start.y()));
        layer->ScrollBy(float(c.By.x()), float(c.By.y()));
        EXPECT_FLOAT_EQ(layer->HPosition(), float(c.Expected.x()));
        EXPECT_FLOAT_EQ(layer->VPosition(), float(c.Expected.y()));
        // The viewport sits at minus the offsets, on whole pixels.
        EXPECT_EQ(FViewport->pos(), QPointF(-std::nearbyint(c.Expected.x()), -std::nearbyint(c.Expected.y())));
    }
}

TEST_F(ScrollLayTest, ALockedLayerIgnoresScrollingAndScrollToStopsAtTheContentSize)
{
    auto layer = Layer({400, 600});
    int reported = 0;
    QObject::connect(layer.get(), &TScrollLay::VerticalScrolled, layer.get(), [&] { ++reported; });
    // While locked, both ways of scrolling leave the offsets alone and no signal goes out, so the
    // counter must still be 0 afterwards.
    layer->SetIsLocked(true);
    layer->ScrollBy(0, 50);
    layer->ScrollTo(30, 40);
    EXPECT_EQ(layer->VPosition(), 0);
    EXPECT_EQ(layer->HPosition(), 0);
    EXPECT_EQ(reported, 0);
    layer->SetIsLocked(false);
    // ScrollTo takes the content size itself as its limit.
    layer->ScrollTo(1000, 550);
    // The limit here is 400, not the 400 - 200 = 200 at which ScrollBy would stop. Likewise 550
    // passes, being below 600, although ScrollBy would end at 400.
    EXPECT_EQ(layer->HPosition(), 400);
    EXPECT_EQ(layer->VPosition(), 550);
    EXPECT_EQ(reported, 1);
    // A direction that may not scroll keeps its offset.
    layer->SetCanHoriScroll(false);
    layer->ScrollTo(10, 10);
    EXPECT_EQ(layer->HPosition(), 400);
    EXPECT_EQ(layer->VPosition(), 10);
}

TEST_F(ScrollLayTest, PhoneIndicatorsShowOnScrollingAndFadeWithinOneSecond)
{
    auto layer = Layer({200, 800}, true);
    EXPECT_EQ(layer->IndicatorAlpha(), 0);
    layer->ScrollBy(0, 60);
    EXPECT_FLOAT_EQ(layer->IndicatorAlpha(), 0.3f);
    EXPECT_FLOAT_EQ(layer->TrackAlpha(), 0.3f);
    ASSERT_NE(layer->FadeTimer(), nullptr);
    EXPECT_TRUE(layer->FadeTimer()->isActive());
    EXPECT_EQ(layer->FadeTimer()->interval(), 20);
    // The indicator is painted at the right edge while it shows.
    EXPECT_GT(qAlpha(Paint(*layer).pixel(197, 30)), 0);
    // The ticks are called by hand, so the test does not wait for the timer. After 49 steps
    // something must still show; the 50th reaches exactly 0 and stops the timer, and 50 steps of
    // 20 ms make one second.
    for (int i = 0; i < 49; ++i)
        layer->FadeTick();
    EXPECT_GT(layer->IndicatorAlpha(), 0);
    layer->FadeTick();
    EXPECT_EQ(layer->IndicatorAlpha(), 0) << "gone after 50 steps of 20 ms";
    EXPECT_FALSE(layer->FadeTimer()->isActive());
    EXPECT_EQ(qAlpha(Paint(*layer).pixel(197, 30)), 0);

    // Without auto hide the indicator stays.
    auto still = Layer({200, 800}, true);
    still->SetAutoHide(false);
    still->ScrollBy(0, 60);
    EXPECT_FLOAT_EQ(still->IndicatorAlpha(), 0.3f);
    // Either no timer was made or it is not running; both mean that nothing will fade.
    EXPECT_TRUE(!still->FadeTimer() || !still->FadeTimer()->isActive());

    // With the bars switched off nothing shows.
    auto hidden = Layer({200, 800}, true);
    hidden->SetShowScrollBars(false);
    hidden->ScrollBy(0, 60);
    // Hiding the bars takes away only the indicator; the content still scrolls.
    EXPECT_EQ(hidden->VPosition(), 60);
    EXPECT_EQ(hidden->IndicatorAlpha(), 0);
}

TEST_F(ScrollLayTest, DesktopBarsShowForOverflowingDirectionsWithTheCornerInTheTrackColour)
{
    auto both = Layer({500, 600});
    ASSERT_TRUE(both->IsVBarVisible());
    ASSERT_TRUE(both->IsHBarVisible());
    // A bar is 16 wide, so with both showing each is 200 - 16 = 184 long, and a 16 by 16 corner is
    // left over. Pixel (192, 192) is its middle.
    EXPECT_EQ(both->VBarRect(), QRectF(184, 0, 16, 184));
    EXPECT_EQ(both->HBarRect(), QRectF(0, 184, 184, 16)) << "the horizontal bar keeps clear of the corner";
    const QImage img = Paint(*both);
    EXPECT_EQ(img.pixel(192, 192), QColor::fromRgba(0xFFF0F0F0).rgba());
    // The thumb follows the offset.
    const QRectF top = both->VThumbRect();
    // 400 is the largest offset, 600 - 200, so the thumb has to end exactly where the bar ends.
    both->ScrollBy(0, 400);
    EXPECT_GT(both->VThumbRect().top(), top.top());
    EXPECT_NEAR(both->VThumbRect().bottom(), both->VBarRect().bottom(), 0.01);

    auto vertOnly = Layer({200, 600});
    EXPECT_TRUE(vertOnly->IsVBarVisible());
    EXPECT_FALSE(vertOnly->IsHBarVisible());
    // With no second bar there is no corner to spare, and the bar takes the full height.
    EXPECT_EQ(vertOnly->VBarRect().height(), 200);

    auto none = Layer({200, 600});
    none->SetShowScrollBars(false);
    EXPECT_FALSE(none->IsVBarVisible());
    EXPECT_EQ(qAlpha(Paint(*none).pixel(192, 192)), 0);
}

TEST_F(ScrollLayTest, AScrollViewScrollsItsContentOnlyWhileThePageRuns)
{
    TWireComList made;
    Page.Root->CreateComItemsByXMLStr(ScrollViewXml(200, 150, 200, 600), &made, QPointF(),
                                      TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* v = qobject_cast<TWireScrollView*>(made.value(0));
    ASSERT_NE(v, nullptr);
    TWireScrollViewPanelContent* content = v->ContentPanelChild();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(v->ScrollLayer(), nullptr);
    v->SetIsPreview(true);
    TScrollLay* layer = v->ScrollLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->IsLocked());
    EXPECT_FALSE(layer->IsMobilePlatform());
    EXPECT_EQ(layer->MaxValue(), QSizeF(200, 600));
    EXPECT_EQ(layer->ViewportSize(), QSizeF(200, 150));
    // The request for 1000 is cut to 600 - 150 = 450, the content height less the window height.
    layer->ScrollBy(0, 1000);
    EXPECT_EQ(content->Y(), -450);
    EXPECT_EQ(v->VertPosition(), 450);
    // The scroll command of a running page goes through the layer too.
    v->SetVertPosition(30);
    EXPECT_EQ(content->Y(), -30);
    v->SetIsPreview(false);
    // The layer is gone now, so the pointer taken earlier must not be used again.
    EXPECT_EQ(v->ScrollLayer(), nullptr);
    EXPECT_EQ(content->pos(), QPointF(0, 0));

    // Without bars in editing there is no layer.
    v->SetShowScrollBarInEditing(false);
    v->SetIsPreview(true);
    EXPECT_EQ(v->ScrollLayer(), nullptr);
    v->SetIsPreview(false);
}

TEST_F(ScrollLayTest, OnPhonePagesTheLayerDrawsIndicatorsAndAScrollAreaPutsItsContentBack)
{
    KindPageLayer phone(TWirePlatform::WtMobile);
    TWireComList made;
    phone.Root->CreateComItemsByXMLStr(ScrollViewXml(200, 150, 200, 600), &made, QPointF(),
                                       TCreateComFromXMLZOrderMode::zmForceEqual, false);
    auto* v = qobject_cast<TWireScrollView*>(made.value(0));
    ASSERT_NE(v, nullptr);
    // Nothing in the XML names a platform: the same text on the fixture's own page gave a layer
    // that is not mobile, so the flag follows the page.
    v->SetIsPreview(true);
    ASSERT_NE(v->ScrollLayer(), nullptr);
    EXPECT_TRUE(v->ScrollLayer()->IsMobilePlatform());
    v->SetIsPreview(false);

    auto* area = qobject_cast<TWireScrollArea*>(
        Page.Root->CreateNewCom(QStringLiteral("ScrollArea"), QPointF(0, 0), QString()));
    ASSERT_NE(area, nullptr);
    area->SetSize(QSizeF(200, 150));
    area->SetCanVertScroll(true);
    TWireScrollViewPort* port = area->ViewPort();
    ASSERT_NE(port, nullptr);
    // The port is made taller than the 150 high area, leaving 500 - 150 = 350 to scroll, so the
    // step of 80 is not cut.
    port->SetSize(QSizeF(200, 500));
    area->SetIsPreview(true);
    TScrollLay* layer = area->ScrollLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ViewPort(), port);
    layer->ScrollBy(0, 80);
    EXPECT_EQ(port->Y(), -80);
    // Flags set on the area reach the layer.
    area->SetCanVertScroll(false);
    // The change arrives while the preview is running, in the same layer object, without leaving
    // and entering again.
    EXPECT_FALSE(layer->CanVertScroll());
    area->SetIsPreview(false);
    EXPECT_EQ(area->ScrollLayer(), nullptr);
    EXPECT_EQ(port->pos(), QPointF(0, 0));
}

} // namespace
