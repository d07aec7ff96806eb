// The anchor point picker: its square sizing and cell layout, the arrows it shows for each
// choice, clicks, the points a layout mode refuses, and the two stored orders.
#include <QApplication>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "Tavren/Tavren.Error.h"
#include "editor/interaction/editors/FramePointPanel.h"

namespace {

using P = TPointType;

// Returns a panel owned by the caller's host, so the pointer is good only while that host lives.
// The host is shown before the panel is resized because hidden widgets get no resize event until
// they are shown, and the panel corrects its size only once events have run.
TPointPanel* ShownPanel(QWidget& AHost, int ASide)
{
    auto* panel = new TPointPanel(&AHost);
    AHost.resize(200, 200);
    AHost.show();
    panel->resize(ASide, ASide);
    QApplication::processEvents();
    return panel;
}

} // namespace

TEST(PointPanelTest, StaysSquareAtAMultipleOfThreeWithCellsSharingTheirBorders)
{
    QWidget host;
    TPointPanel* panel = ShownPanel(host, 50);
    // 50 is cut to 48, the next lower multiple of three. Cells start every 16 pixels but are 17
    // wide, so neighbours overlap by one pixel; the middle one is at (16, 16).
    EXPECT_EQ(panel->size(), QSize(48, 48));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel->Button(static_cast<P>(i))->geometry(), QRect((i % 3) * 16, (i / 3) * 16, 17, 17)) << i;
    // The width of 60 does not matter: a height of 31 is cut to 30.
    panel->resize(60, 31);
    QApplication::processEvents();
    EXPECT_EQ(panel->size(), QSize(30, 30)) << "the height sets the side";
}

TEST(PointPanelTest, ArrowsPointAwayFromTheChosenPoint)
{
    QWidget host;
    TPointPanel* panel = ShownPanel(host, 48);
    panel->SetSelPointType(P::ptCenter);
    // Directions in screen terms, where y grows downwards, so (0, -1) points up. The chosen centre
    // has the null direction.
    const QPoint outward[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel->Button(static_cast<P>(i))->Arrow(), outward[i]) << i;

    // With a corner chosen only the three cells touching it get arrows; the chosen cell and the
    // five further off get none.
    panel->SetSelPointType(P::ptTopLeft);
    EXPECT_EQ(panel->Button(P::ptTop)->Arrow(), QPoint(1, 0));
    EXPECT_EQ(panel->Button(P::ptLeft)->Arrow(), QPoint(0, 1));
    EXPECT_EQ(panel->Button(P::ptCenter)->Arrow(), QPoint(1, 1));
    for (P far : {P::ptTopRight, P::ptRight, P::ptBottomLeft, P::ptBottom, P::ptBottomRight, P::ptTopLeft})
        EXPECT_TRUE(panel->Button(far)->Arrow().isNull()) << static_cast<int>(far);

    // Without edge cells the corner across the row and the column are next.
    panel->SetButtonsLayoutMode(TPointButtonsLayoutMode::plCorner);
    EXPECT_EQ(panel->Button(P::ptTopRight)->Arrow(), QPoint(1, 0));
    EXPECT_EQ(panel->Button(P::ptBottomLeft)->Arrow(), QPoint(0, 1));
    EXPECT_EQ(panel->Button(P::ptCenter)->Arrow(), QPoint(1, 1));
    EXPECT_TRUE(panel->Button(P::ptBottomRight)->Arrow().isNull());
    // isVisible tells hidden cells apart only because the host is shown; in a hidden host it is
    // false for each cell.
    EXPECT_FALSE(panel->Button(P::ptTop)->isVisible());

    // The top right cell had an arrow a moment ago, so a null one now shows that the change of
    // mode clears arrows already set.
    panel->SetButtonsMode(TPointButtonsMode::pbRotate);
    EXPECT_TRUE(panel->Button(P::ptTopRight)->Arrow().isNull());
}

TEST(PointPanelTest, ArrowOutlineFillsTheCellsInnerSquare)
{
    // A box away from the origin shows a path that was scaled but not moved into place.
    const QRectF box(10, 20, 9, 9);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPainterPath path = PointPanel::ArrowPath(QPoint(dx, dy), box);
            if (dx == 0 && dy == 0) {
                EXPECT_TRUE(path.isEmpty());
                continue;
            }
            EXPECT_EQ(path.elementCount(), 8) << "seven points, closed";
            // The tolerance allows for rounding in the path's computed coordinates.
            EXPECT_NEAR(path.boundingRect().left(), box.left(), 1e-9);
            EXPECT_NEAR(path.boundingRect().right(), box.right(), 1e-9);
            EXPECT_NEAR(path.boundingRect().bottom(), box.bottom(), 1e-9);
        }
    // The left arrow's tip is its first point, on the left edge at half height.
    const QPainterPath left = PointPanel::ArrowPath(QPoint(-1, 0), box);
    // Half height is 20 + 9 / 2 = 24.5.
    EXPECT_EQ(QPointF(left.elementAt(0)), QPointF(10, 24.5));
}

TEST(PointPanelTest, ClickChoosesOnceAndAlwaysTakesTheFocus)
{
    QWidget host;
    TPointPanel* panel = ShownPanel(host, 48);
    // hasFocus is true only in the active window, so the focus check at the end depends on this.
    host.activateWindow();
    QSignalSpy changes(panel, &TPointPanel::PointChanged);
    QTest::mouseClick(panel->Button(P::ptBottom), Qt::LeftButton);
    EXPECT_EQ(panel->SelPointType(), P::ptBottom);
    EXPECT_EQ(changes.count(), 1);
    // Each cell holds the chosen point itself, since its arrow depends on it, so a choice has to
    // reach all nine.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel->Button(static_cast<P>(i))->SelPointType(), P::ptBottom);
    // Taking the focus away first makes the second click win it back, although that click changes
    // no point.
    panel->clearFocus();
    QTest::mouseClick(panel->Button(P::ptBottom), Qt::LeftButton);
    EXPECT_EQ(changes.count(), 1) << "the chosen cell again changes nothing";
    EXPECT_TRUE(panel->hasFocus());
}

TEST(PointPanelTest, HiddenPointsAreRefusedAndNothingChanges)
{
    QWidget host;
    TPointPanel* panel = ShownPanel(host, 48);
    // This mode hides the corners and keeps the edges and the centre, so the initial choice of the
    // centre remains allowed.
    panel->SetButtonsLayoutMode(TPointButtonsLayoutMode::plBorder);
    EXPECT_THROW(panel->SetSelPointType(P::ptTopLeft), Exception);
    EXPECT_EQ(panel->SelPointType(), P::ptCenter);
    panel->SetSelPointType(P::ptTop);
    // Switching to corners only would hide the chosen edge cell.
    EXPECT_THROW(panel->SetButtonsLayoutMode(TPointButtonsLayoutMode::plCorner), Exception);
    // Both the mode and the choice are as before, so the refusal has to come before either is
    // written.
    EXPECT_EQ(panel->ButtonsLayoutMode(), TPointButtonsLayoutMode::plBorder);
    EXPECT_EQ(panel->SelPointType(), P::ptTop);
    EXPECT_FALSE(panel->Button(P::ptTopLeft)->isVisible());
    EXPECT_TRUE(panel->Button(P::ptCenter)->isVisible());
}

TEST(PointPanelTest, StoredOrdersMapByName)
{
    struct Row {
        int Stored;
        P Resize, Scale;
    };
    // The resize order has the four corners at 0 to 3 and the centre at 4. The scale order puts
    // the centre at 0, which moves the corners to 1 to 4. From 5 on both agree. A stored 3 is thus
    // bottom right for resizing but bottom left for scaling.
    const Row rows[] = {{0, P::ptTopLeft, P::ptCenter},     {1, P::ptTopRight, P::ptTopLeft},
                        {2, P::ptBottomLeft, P::ptTopRight}, {3, P::ptBottomRight, P::ptBottomLeft},
                        {4, P::ptCenter, P::ptBottomRight},  {5, P::ptLeft, P::ptLeft},
                        {6, P::ptRight, P::ptRight},         {7, P::ptTop, P::ptTop},
                        {8, P::ptBottom, P::ptBottom}};
    for (const Row& r : rows) {
        // Each row is checked both ways, so a stored number survives being loaded into the picker
        // and written back.
        EXPECT_EQ(PointPanel::FromResizeDirection(r.Stored), r.Resize) << r.Stored;
        EXPECT_EQ(PointPanel::ToResizeDirection(r.Resize), r.Stored) << r.Stored;
        EXPECT_EQ(PointPanel::FromScaleDirection(r.Stored), r.Scale) << r.Stored;
        EXPECT_EQ(PointPanel::ToScaleDirection(r.Scale), r.Stored) << r.Stored;
    }
    // A custom centre and damaged numbers show the centre.
    for (int odd : {9, -1, 200}) {
        // 9 is the first number past the last point, 8, and -1 the first below 0, so both ends of
        // the range are covered.
        EXPECT_EQ(PointPanel::FromResizeDirection(odd), P::ptCenter);
        EXPECT_EQ(PointPanel::FromScaleDirection(odd), P::ptCenter);
    }
}
