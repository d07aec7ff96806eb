// The link drag bars: where each goes around its link area, whether it may show, how the
// handle paints its link's and entry's state, and the bars the worker makes for a selection.
#include "CanvasTestSupport.h"

#include "components/model/UWireComBase.h"
#include "editor/canvas/UWireLinks.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/interaction/UWireInteractiveData.h"
#include "editor/interaction/UWireLinksData.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {
TLinkBarPlaceInput Input(double AZoom, QRectF AArea, QPointF AComPos, QSizeF AComSize, int ALinks, bool ARow)
{
    TLinkBarPlaceInput in;
    in.Zoom = AZoom;
    in.Area = AArea;
    in.ScrollClient = QRectF(0, 0, 800, 600);
    in.ComAbsolutePos = AComPos;
    in.ComSize = AComSize;
    in.LinkCount = ALinks;
    in.RowFlag = ARow;
    return in;
}
} // namespace

TEST(LinkBarPlacement, AroundTheLinkAreas)
{
    struct Case {
        const char* Name;
        TLinkBarPlaceInput In;
        QPointF Pos;
        bool CanShow;
    };
    TLinkBarPlaceInput nearTop = Input(1, {100, 0, 100, 50}, {100, 5}, {300, 50}, 3, true);
    TLinkBarPlaceInput crowdedRight = Input(1, {0, 0, 100, 20}, {100, 200}, {300, 60}, 3, false);
    TLinkBarPlaceInput pinnedRight = crowdedRight;
    crowdedRight.ScrollClient = pinnedRight.ScrollClient = QRectF(0, 0, 400, 600);
    pinnedRight.Rules.InvalidOverRight = true;
    TLinkBarPlaceInput pinnedTop = nearTop;
    pinnedTop.Rules.InvalidOverTop = true;
    TLinkBarPlaceInput assisted = Input(1, {0, 0, 100, 40}, {100, 200}, {100, 40}, 1, false);
    assisted.Rules.HasAssistToolbar = true;
    const Case cases[] = {
        // Three areas in one row: above each, centred (43.5 rounds to the even 44).
        {"row, first", Input(1, {0, 0, 100, 50}, {100, 200}, {300, 50}, 3, true), {44, -15}, true},
        {"row, second", Input(1, {100, 0, 100, 50}, {100, 200}, {300, 50}, 3, true), {144, -15}, true},
        // Near the top of the view they go below the component.
        {"row near the top", nearTop, {144, 52}, true},
        {"row, no room but pinned above", pinnedTop, {144, -15}, true},
        // One link: above its area's right end; at 200 % the gaps halve in page units.
        {"one link", Input(1, {0, 0, 100, 40}, {100, 200}, {100, 40}, 1, false), {83, -15}, true},
        {"one link at 200 %", Input(2, {0, 0, 100, 40}, {100, 200}, {100, 40}, 1, false), {92, -8}, true},
        // Several links not in a row: beside the areas, left of the component without room.
        {"beside", Input(1, {0, 0, 100, 20}, {100, 200}, {300, 60}, 3, false), {106, 4}, true},
        {"beside, no room right", crowdedRight, {-19, 4}, true},
        {"beside, pinned right", pinnedRight, {106, 4}, true},
        {"assist tool bar keeps one link beside", assisted, {106, 0}, true},
        // A bar beside an area reaching past the component cannot show.
        {"area past the right", Input(1, {250, 0, 100, 20}, {100, 200}, {300, 60}, 3, false), {356, 4}, false},
        {"empty area", Input(1, {0, 0, 0, 0}, {100, 200}, {100, 40}, 1, false), {-17, -15}, false},
    };
    for (const Case& c : cases) {
        const TLinkBarPlacement p = PlaceLinkBar(c.In);
        EXPECT_EQ(p.Pos, c.Pos) << c.Name;
        EXPECT_EQ(p.IsCanShow, c.CanShow) << c.Name;
        EXPECT_EQ(p.IsVertLayout, c.In.RowFlag) << c.Name;
    }
}

TEST(LinkDragButton, PaintsTheStateOfItsLinkAndEntry)
{
    TWireLink link;
    link.FArea.SetCoords(0, 0, 50, 20);
    TInteractiveEntry entry;
    entry.FArea.SetCoords(0, 0, 50, 20);
    const auto paint = [&](bool ALinked, bool AEntered, bool AHovered, TWireLinkType AType) {
        link.SetTargetPageID(ALinked ? QStringLiteral("P2") : QString());
        link.FLinkType = AType;
        link.FIsApplyIncludePage = true;
        entry.FData.FEventItems.Items.clear();
        if (AEntered)
            entry.FData.FEventItems.Items.push_back(std::make_unique<TInteractiveEvent>());
        QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter p(&image);
        PaintLinkDragButton(p, QRectF(0, 0, 13, 13), &link, &entry, AHovered);
        p.end();
        return image;
    };
    const QRgb red = qRgb(0xFE, 0x40, 0x66), cyan = qRgb(0x41, 0xC7, 0xD6);
    // Square 11 at 1; not hovered it shrinks by 1, so the ring lies at x 2 then.
    struct Case {
        const char* Name;
        bool Linked, Entered, Hovered;
        QRgb Centre, Ring;
    };
    const QRgb translucent = qRgb(0x9F, 0x9F, 0x9F); // $60000000 over white
    const Case cases[] = {
        {"nothing set", false, false, false, translucent, qRgb(0, 0, 0)},
        {"link only", true, false, false, translucent, red},
        {"link only, hovered", true, false, true, cyan, red},
        {"entry set", false, true, true, red, qRgb(0, 0, 0)},
    };
    const auto near = [](QRgb A, QRgb B) {
        return std::abs(qRed(A) - qRed(B)) <= 2 && std::abs(qGreen(A) - qGreen(B)) <= 2
            && std::abs(qBlue(A) - qBlue(B)) <= 2;
    };
    // A ring pixel (partly covered) is reddish for a red ring, grey for a black one.
    const auto reddish = [](QRgb A) { return qRed(A) - qGreen(A) > 20; };
    for (const Case& c : cases) {
        const QImage round = paint(c.Linked, c.Entered, c.Hovered, TWireLinkType::ltPageLink);
        EXPECT_TRUE(near(round.pixel(6, 6), c.Centre)) << c.Name;
        const QImage square = paint(c.Linked, c.Entered, c.Hovered, TWireLinkType::ltIncludePage);
        EXPECT_TRUE(near(square.pixel(6, 6), c.Centre)) << c.Name;
        const int edge = c.Hovered ? 1 : 2;
        EXPECT_EQ(reddish(square.pixel(edge, 6)), c.Ring == red) << c.Name;
        // An include-page handle is square: its corner is drawn, a page link's is not.
        EXPECT_NE(square.pixel(edge, edge), qRgb(255, 255, 255)) << c.Name;
        EXPECT_EQ(round.pixel(edge, edge), qRgb(255, 255, 255)) << c.Name;
    }
    // Without a link nothing is drawn.
    QImage none(13, 13, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::white);
    QPainter p(&none);
    PaintLinkDragButton(p, QRectF(0, 0, 13, 13), nullptr, &entry, true);
    p.end();
    EXPECT_EQ(none.pixel(6, 6), qRgb(255, 255, 255));
}

TEST(LinkDragBars, OnePerLinkOfTheSingleSelectedComponent)
{
    EnsureCanvasEnvironment();
    TCanvasFixture f;
    const QString links = QStringLiteral(
        R"x(<links><link targetPageID="" linkType="ltPageLink"><area shape="0" coords="(0,0,50,40)"/></link>)x"
        R"x(<link targetPageID="" linkType="ltPageLink"><area shape="0" coords="(50,0,100,40)"/></link></links>)x");
    TWirePage* page = f.AddPage(Ctl("A", "Label", 100, 200, 100, 40, 1, links) + Ctl("B", "Label", 300, 300, 80, 30, 2),
                                800, 600);
    ASSERT_TRUE(f.Worker->LoadPage(page, false, false));
    f.Click(f.ViewOf({150, 220}));
    ASSERT_EQ(f.Worker->LinkDragButtonbarList().size(), 2);
    for (TWireLinkDragButtonBar* bar : f.Worker->LinkDragButtonbarList())
        EXPECT_TRUE(bar->isVisible());
    // In one row: above the areas, each 13 px on screen, centred on its area.
    TWireLinkDragButtonBar* first = f.Worker->LinkDragButtonbarList().first();
    const QRectF onScreen = first->sceneBoundingRect();
    EXPECT_EQ(onScreen.size(), QSizeF(13, 13));
    EXPECT_NEAR(onScreen.center().x(), f.Worker->ContentToScene({125, 0}).x(), 1);
    EXPECT_LT(onScreen.bottom(), f.Worker->ContentToScene({0, 200}).y());
    // At 200 % the bar keeps its screen size.
    f.Worker->SetScaleValue(2);
    EXPECT_EQ(f.Worker->LinkDragButtonbarList().first()->sceneBoundingRect().size(), QSizeF(13, 13));
    f.Worker->SetScaleValue(1);
    // A press on a bar goes to the bar, not to the frame or the page.
    TWireLinkDragButtonBar* bar = f.Worker->LinkDragButtonbarList().first();
    int presses = 0;
    QObject::connect(
        bar->DragEvents(), &TLinkDragEvents::Pressed, bar,
        [&](TLinkDragHandle* ABar, Qt::MouseButton, TShiftState, const QPointF&) { presses += ABar == bar; });
    const QPointF barView = f.Area->SceneToView(bar->sceneBoundingRect().center());
    f.Press(barView);
    EXPECT_EQ(f.Area->Captured(), static_cast<IWireInputReceiver*>(bar));
    f.Release(barView);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(f.SelectedIDs(), QStringList{"A"});
    // Another selection has its own bars; none leaves none.
    f.Click(f.ViewOf({320, 310}));
    EXPECT_EQ(f.Worker->LinkDragButtonbarList().size(), 1);
    f.Worker->GetActiveGroup()->SelNone(true);
    EXPECT_TRUE(f.Worker->LinkDragButtonbarList().isEmpty());
}
