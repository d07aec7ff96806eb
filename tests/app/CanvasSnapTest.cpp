// Dragging and sizing with the mouse on the shown window snap to the neighbours' edges,
// and the alignment lines show while the button is down.
#include "CanvasWindowFixture.h"

#include "editor/canvas/UWireSnapAlign.h"

namespace {

// Drags and resizes component b with simulated mouse events and checks where its edges land. The
// three components are placed so that a drop a few pixels off meets a's left edge or c's top or
// left edge. Alignment lines are read between the last move and the release, the resulting bounds
// after it.
const QString kSnapControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="100" y="100" w="80" h="40" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="300" y="300" w="80" h="40" zOrder="1"/>)"
    R"(<control controlID="c" controlTypeID="Shape" x="400" y="200" w="80" h="40" zOrder="2"/>)");

class CanvasSnapTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kSnapControls);
        // With grid snapping off, only alignment or the raw pointer position can decide where an
        // edge lands, so an unsnapped 103 stays 103.
        Worker()->Params().SetIsSnapToGrid(false);
        Worker()->Params().SetIsSnapAlign(true);
    }
    TWireSnapAlignLines* Lines() const { return Worker()->SnapAlignLines(); }
};

TEST_F(CanvasSnapTest, MovingSnapsToANeighboursEdgeAndShowsTheLine)
{
    Click({340, 320});
    // Towards a's left edge, 3 px off, below it.
    Mouse(QEvent::MouseMove, {340, 320}, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, {340, 320}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {250, 260}, Qt::LeftButton);
    // The press was 40 right of and 20 below b's corner, so this puts the corner at (103, 201)
    // before snapping pulls it to (100, 200).
    Mouse(QEvent::MouseMove, {143, 221}, Qt::LeftButton);
    EXPECT_TRUE(Lines()->isVisible() && Lines()->IsShown(TWireSnapAlignLines::Left));
    EXPECT_EQ(Lines()->Value(TWireSnapAlignLines::Left), 100);
    EXPECT_EQ(Worker()->SelFrame()->Rect().left(), 100);
    Mouse(QEvent::MouseButtonRelease, {143, 221}, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(Lines()->IsShown(TWireSnapAlignLines::Left)) << "the lines go with the release";
    EXPECT_EQ(Bounds("b"), QRectF(100, 200, 80, 40)) << "left on a's left, top on c's top";

    // Ctrl held while dragging moves freely.
    Mouse(QEvent::MouseButtonPress, {140, 221}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {150, 230}, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, {143, 231}, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, {143, 231}, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(Bounds("b").left(), 103);
    // Undoing puts b back at 100, so the next drag repeats the same 3 px offset with only the snap
    // setting changed.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bounds("b").left(), 100);

    // Snapping switched off: the mouse decides.
    Worker()->Params().SetIsSnapAlign(false);
    DragThrough({140, 221}, {{150, 230}, {143, 231}});
    EXPECT_EQ(Bounds("b").left(), 103);
}

TEST_F(CanvasSnapTest, SizingSnapsTheMovingEdge)
{
    // The pointer moves by (-100, -99), which gives (200, 201); only the top needs snapping.
    DragThrough({340, 320}, {{300, 260}, {240, 221}});
    ASSERT_EQ(Bounds("b"), QRectF(200, 200, 80, 40)) << "its top on c's top";
    // The right grip towards c's left edge: 3 px short of it snaps onto it.
    const QPointF grip = Worker()->SelFrame()->Rect().topLeft()
        + Worker()->SelFrame()->HandlePoint(TFrameHandle::R);
    Mouse(QEvent::MouseMove, grip, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    Mouse(QEvent::MouseMove, grip + QPointF(8, 0), Qt::LeftButton);
    Mouse(QEvent::MouseMove, QPointF(397, grip.y()), Qt::LeftButton);
    EXPECT_TRUE(Lines()->IsShown(TWireSnapAlignLines::Left));
    // The line stands at c's left edge, although it is b's right edge that moves.
    EXPECT_EQ(Lines()->Value(TWireSnapAlignLines::Left), 400);
    Mouse(QEvent::MouseButtonRelease, QPointF(397, grip.y()), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(Bounds("b"), QRectF(200, 200, 200, 40));
    // Two gestures were made, the move and the sizing, however many mouse moves each took.
    EXPECT_EQ(Worker()->GetUndoManager()->CurrentPage()->Header(), 2);
}

} // namespace
