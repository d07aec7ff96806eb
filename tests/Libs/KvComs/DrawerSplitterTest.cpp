// The drawer's open/close arithmetic and slides, and the splitter's neighbour, limits and grip.
#include <gtest/gtest.h>

#include "Libs/KvComs/KVControls.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include "support/TestSupport.h"

namespace {
// A drawer of 200 by 300 with three items, the middle one holding a list that can scroll. The host
// owns the group through Qt's parent link, so the plain pointers need no deleting.
struct Drawer {
    QWidget host;
    TWireDrawerGroup* group;
    QList<TWireDrawerItem*> items;
    QListWidget* scroll;
    Drawer()
    {
        host.resize(200, 300);
        group = new TWireDrawerGroup(&host);
        group->resize(200, 300);
        scroll = new QListWidget;
        items << group->AddItem("one", new QWidget) << group->AddItem("two", scroll) << group->AddItem("three", new QWidget);
        host.show();
    }
    QList<int> ys() const
    {
        QList<int> out;
        for (auto* i : items)
            out << i->y();
        return out;
    }
};
} // namespace

TEST(Drawer, ClosedItemsStackFromTheTop)
{
    Drawer d;
    // A closed item is just its title, 30 high, so the tops lie at 0, 30 and 60. An index of -1
    // means that no item is open.
    EXPECT_EQ(d.ys(), QList<int>({0, 30, 60}));
    for (auto* i : d.items)
        EXPECT_EQ(i->height(), 30);
    EXPECT_EQ(d.group->OpenItemIndex(), -1);
}

TEST(Drawer, OpeningAnItemSlidesTheTitlesToTheirPlaces)
{
    struct Case {
        int open;
        QList<int> ys;
        int openHeight;
    };
    // The open item gets what the other two titles leave: 300 - 2 * 30 = 240. Opening item 1 at y
    // 30 pushes item 2 to 30 + 240 = 270. The last item has nothing below it, so no top moves.
    for (const Case& c : {Case{1, {0, 30, 270}, 240}, Case{0, {0, 240, 270}, 240}, Case{2, {0, 30, 60}, 240}}) {
        SCOPED_TRACE(c.open);
        Drawer d;
        QSignalSpy opened(d.group, &TWireDrawerGroup::ItemOpened);
        QTest::mouseClick(d.items[c.open]->Title(), Qt::LeftButton, {}, QPoint(5, 5));
        // The signal comes with the click, while the slide is still running.
        EXPECT_EQ(opened.count(), 1);
        EXPECT_GT(d.group->RunningAnimations(), 0);
        // Jumps to the end of the slides, so the positions can be checked without waiting for real
        // time.
        d.group->FinishAnimations();
        EXPECT_EQ(d.group->RunningAnimations(), 0);
        EXPECT_EQ(d.ys(), c.ys);
        EXPECT_EQ(d.items[c.open]->height(), c.openHeight);
        EXPECT_EQ(d.group->OpenItemIndex(), c.open);
    }
}

TEST(Drawer, ClickingTheOpenTitleClosesAllWithoutAnimation)
{
    Drawer d;
    d.group->SetOpenItemIndex(1);
    d.group->FinishAnimations();
    // The spy is made after the item was opened by code, so it counts just the closing click.
    QSignalSpy opened(d.group, &TWireDrawerGroup::ItemOpened);
    QTest::mouseClick(d.items[1]->Title(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(d.group->RunningAnimations(), 0);
    EXPECT_EQ(d.ys(), QList<int>({0, 30, 60}));
    EXPECT_EQ(d.items[1]->height(), 30);
    // ItemOpened is raised for closing as well and carries the clicked item, so a listener cannot
    // take it to mean that the item is now open.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().value<QObject*>(), d.items[1]);
    d.group->SetOpenItemIndex(-1);
    EXPECT_EQ(d.group->OpenItemIndex(), -1);
}

TEST(Drawer, HostedScrollBoxHidesItsBarsWhileSliding)
{
    Drawer d;
    d.group->SetOpenItemIndex(1);
    // The slide is still running here. The bars must be off until FinishAnimations, after which
    // the policy is as needed again.
    EXPECT_EQ(d.scroll->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    d.group->FinishAnimations();
    EXPECT_EQ(d.scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(Drawer, TitleArrowAndTextRules)
{
    TWireDrawerTitle title;
    // Closed, the triangle has its tip at (2.5, 2.5) and points right. Open, its right angle sits
    // in the lower right corner at (5, 5).
    EXPECT_EQ(title.ArrowPath(), QPolygonF({QPointF(0, 0), QPointF(0, 5), QPointF(2.5, 2.5)}));
    title.SetIsOpen(true);
    EXPECT_EQ(title.ArrowPath(), QPolygonF({QPointF(0, 5), QPointF(5, 5), QPointF(5, 0)}));
    TWireDrawerItem item;
    // A closed item is as high as its title, so both heights must follow the new value.
    item.SetTitleHeight(25);
    EXPECT_EQ(item.height(), 25);
    EXPECT_EQ(item.Title()->height(), 25);
}

namespace {
// A parent with a left panel, a left splitter and the rest of the room.
struct Split {
    QWidget parent;
    QWidget* left;
    TKVSplitter* bar;
    // The bar starts right at the panel's edge, x 100, and both are aligned left, so the panel is
    // the neighbour that a drag resizes.
    Split(float minSize, float maxSize)
    {
        parent.resize(500, 300);
        left = new QWidget(&parent);
        left->setGeometry(0, 0, 100, 300);
        SetControlAlign(left, TAlignLayout::Left);
        bar = new TKVSplitter(&parent);
        bar->setGeometry(100, 0, 5, 300);
        bar->SetMinSize(minSize);
        bar->SetMaxSize(maxSize);
        parent.show();
    }
    // A full press, move and release in the bar's own coordinates. x 2 lies inside the 5 pixel
    // bar, and a positive dx widens the left panel.
    void drag(int dx)
    {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 150));
        QTest::mouseMove(bar, QPoint(2 + dx, 150));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(2 + dx, 150));
    }
};
} // namespace

TEST(Splitter, DragResizesTheNeighbourWithinItsLimits)
{
    struct Case {
        const char* name;
        float min, max;
        int dx;
        int width;
    };
    // The panel starts 100 wide. 100 + 80 = 180 is cut to 120, and 100 - 95 = 5 is raised to 20.
    // With a maximum of 0 the minimum wins, so the limits must be applied in that order.
    const Case cases[] = {
        {"free", 20, 300, 50, 150},
        {"stops at the maximum", 20, 120, 80, 120},
        {"stops at the minimum", 20, 300, -95, 20},
        {"a form that leaves the maximum at 0 keeps the minimum", 20, 0, 50, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Split s(c.min, c.max);
        QSignalSpy change(s.bar, &TKVSplitter::Change);
        s.drag(c.dx);
        EXPECT_EQ(s.left->width(), c.width);
        EXPECT_EQ(s.bar->x(), c.width) << "the bar keeps to its neighbour";
        // A whole drag raises Change once.
        EXPECT_EQ(change.count(), 1);
    }
}

TEST(Splitter, MaximumIsLoweredToWhatFits)
{
    // The maximum is far beyond the parent's width and is corrected at the press, before any
    // movement. At 475 the bar ends at 480, which leaves the minimum of 20 beside it.
    Split s(20, 10000);
    QTest::mousePress(s.bar, Qt::LeftButton, {}, QPoint(2, 150));
    // 500 - 20 - (100 + 5) + 100 = 475.
    EXPECT_FLOAT_EQ(s.bar->MaxSize(), 475);
    QTest::mouseMove(s.bar, QPoint(600, 150));
    // A second move beyond the limit must leave the panel at 475.
    QTest::mouseMove(s.bar, QPoint(610, 150));
    EXPECT_EQ(s.left->width(), 475);
    QTest::mouseRelease(s.bar, Qt::LeftButton, {}, QPoint(610, 150));
}

TEST(Splitter, GripArrowFollowsThePosition)
{
    QWidget parent;
    parent.resize(400, 300);
    auto* bar = new TKVSplitter(&parent);
    bar->setGeometry(0, 0, 5, 300);
    // At x 0 there is no room left of the bar, so the arrow points right, the way it can open.
    // Away from the edge it points back towards the edge.
    EXPECT_EQ(bar->GripArrow(), TSplitterArrow::Right);
    bar->move(50, 0);
    EXPECT_EQ(bar->GripArrow(), TSplitterArrow::Left);
    // The bar was 5 by 300. Turning it keeps 5 as the thickness, now its height, and leaves the
    // width at 5 until the geometry is set.
    bar->SetAlign(TAlignLayout::Bottom);
    EXPECT_EQ(bar->size(), QSize(5, 5)) << "the thickness is kept";
    EXPECT_FALSE(bar->IsGripVerticallyCentred());
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
    bar->setGeometry(0, 200, 400, 5);
    EXPECT_EQ(bar->GripArrow(), TSplitterArrow::Down);
    // 295 + 5 = 300 puts the bar against the parent's bottom edge, so the arrow turns to point up.
    bar->move(0, 295);
    EXPECT_EQ(bar->GripArrow(), TSplitterArrow::Up);
    // The arrow is drawn white in the middle of the grip.
    parent.show();
    const QImage grip = bar->Grip()->grab().toImage();
    EXPECT_EQ(QColor(grip.pixel(grip.width() / 2, grip.height() / 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(grip.pixel(1, 1)), QColor::fromRgba(0xFF41C7D6));
}

TEST(Splitter, WithoutDragTheGripStillRaisesTheDoubleClick)
{
    Split s(20, 300);
    s.bar->SetDragAvailable(false);
    EXPECT_EQ(s.bar->cursor().shape(), Qt::ArrowCursor);
    // With dragging off the same gesture must leave the panel at its starting width of 100.
    s.drag(50);
    EXPECT_EQ(s.left->width(), 100);
    QSignalSpy dbl(s.bar, &TKVSplitter::DblClick);
    // One click on the grip is enough to raise DblClick here.
    QTest::mouseClick(s.bar->Grip(), Qt::LeftButton, {}, QPoint(2, 10));
    EXPECT_EQ(dbl.count(), 1);
}

TEST(Splitter, RightAndBottomBarsMoveTheirNeighbourToKeepItsFarEdge)
{
    struct Case {
        TAlignLayout align;
        QRect neighbour, bar;
        QPoint drag;
        QRect expected;
    };
    const Case cases[] = {
        // A right panel 100 wide at x 400; dragging the bar 30 left widens it to 130.
        {TAlignLayout::Right, {400, 0, 100, 300}, {395, 0, 5, 300}, {-30, 0}, {370, 0, 130, 300}},
        // A bottom panel 80 high; dragging the bar 20 down shrinks it to 60.
        {TAlignLayout::Bottom, {0, 220, 500, 80}, {0, 215, 500, 5}, {0, 20}, {0, 240, 500, 60}},
        // A top panel grows with the bar.
        {TAlignLayout::Top, {0, 0, 500, 50}, {0, 50, 500, 5}, {0, 25}, {0, 0, 500, 75}},
    };
    for (const Case& c : cases) {
        QWidget parent;
        parent.resize(500, 300);
        auto* panel = new QWidget(&parent);
        panel->setGeometry(c.neighbour);
        SetControlAlign(panel, c.align);
        auto* bar = new TKVSplitter(&parent);
        // Comes before setGeometry because changing the alignment can resize the bar.
        bar->SetAlign(c.align);
        bar->setGeometry(c.bar);
        bar->SetMinSize(20);
        bar->SetMaxSize(400);
        parent.show();
        // Two pixels in from the corner lies inside the 5 pixel thickness whether the bar is
        // upright or lying.
        const QPoint start(2, 2);
        QTest::mousePress(bar, Qt::LeftButton, {}, start);
        // The neighbour must be known as soon as the bar is pressed, since the moves that follow
        // resize it.
        EXPECT_EQ(bar->Neighbour(), panel);
        QTest::mouseMove(bar, start + c.drag);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, start + c.drag);
        // The far edge stays put: 370 + 130 = 500 for the right panel and 240 + 60 = 300 for the
        // bottom one. The top panel keeps y 0 and grows to 50 + 25 = 75.
        EXPECT_EQ(panel->geometry(), c.expected);
    }
}
