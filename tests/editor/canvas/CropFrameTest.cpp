// The crop frame and the arithmetic of a crop and a slice: handles, dragging across the
// rectangle's own edges, keeping it on the picture, the size text, the source pixels of a
// crop and the pieces of a slice, with points and rectangles outside the picture.
#include <gtest/gtest.h>

#include "PCommon/Consts/UWirefoldOptions.h"
#include "editor/canvas/UCropFrame.h"
#include "editor/canvas/UImageCropManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

namespace {

// Rectangles are compared as text so that a failure prints readable numbers. Each number has at
// most six significant digits, which drops tiny rounding differences, and an empty default
// rectangle reads "0,0 0x0".
QString Str(const QRectF& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}
// Going through QRectF keeps x, y, width and height as they are, so whole-number and floating
// rectangles can be compared with the same text.
QString Str(const QRect& R)
{
    return Str(QRectF(R));
}

// The order fixes the handle numbers used by DragHandle: 0 is the top-left corner, 1 the top edge,
// 2 the top-right corner, and so on round to 7, the left edge. The odd width of 101 is chosen to
// test the rounding of the middle points.
TEST(CropFrameGeometry, HandlesAreTwelvePixelSquaresClockwiseFromTheTopLeft)
{
    const QList<QRectF> h = TCropFrame::HandleSquares(QRectF(10, 20, 101, 50));
    ASSERT_EQ(h.size(), 8);
    // The middle points lie at the edge plus half the size, rounded to even (50.5 -> 50).
    const QPointF centres[] = {{10, 20}, {60, 20}, {111, 20}, {111, 45}, {111, 70}, {60, 70}, {10, 70}, {10, 45}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(h.at(i).size(), QSizeF(12, 12)) << i;
        EXPECT_EQ(h.at(i).center(), centres[i]) << i;
    }
}

// The size is cut to the picture's where it is larger, and the rectangle is then shifted by the
// least that brings it inside. The picture ends at 300 and 200, so a 40 x 40 rectangle at (280,
// 190) keeps its size and moves to (260, 160), while a width of 300 becomes 200.
TEST(CropFrameGeometry, TheRectangleIsCutDownAndMovedOntoThePicture)
{
    const QRectF bitmap(100, 100, 200, 100);
    struct TCase {
        const char* Name;
        QRectF In;
        QRectF Out;
    } cases[] = {
        {"inside stays", {120, 120, 50, 50}, {120, 120, 50, 50}},
        {"wider than the picture", {90, 120, 300, 20}, {100, 120, 200, 20}},
        {"before the left and top", {50, 60, 40, 40}, {100, 100, 40, 40}},
        {"beyond the right and bottom", {280, 190, 40, 40}, {260, 160, 40, 40}},
        {"larger on both axes, far out", {900, 900, 500, 500}, {100, 100, 200, 100}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Str(TCropFrame::FittedRect(c.In, bitmap)), Str(c.Out)) << c.Name;
}

// The corner or edge opposite the handle stays fixed. Dragging the bottom-right corner to (60, 70)
// leaves (100, 100) fixed, so the result spans 60 to 100 and 70 to 100, and the handle becomes 0,
// since the mouse now holds the top-left. With Shift, the top-left dragged to (150, 160) is 50 and
// 20 away from (200, 180); the larger side wins, giving 50 x 50 at (150, 130).
TEST(CropFrameGeometry, DraggingAHandleAcrossTheRectangleFollowsTheCornerUnderTheMouse)
{
    const QRectF r(100, 100, 100, 80); // right 200, bottom 180
    struct TCase {
        const char* Name;
        int Handle;
        QPointF To;
        bool Shift;
        QRectF Out;
        int HandleAfter;
    } cases[] = {
        {"bottom-right outwards", 4, {250, 200}, false, {100, 100, 150, 100}, 4},
        {"bottom-right past the left and the top", 4, {60, 70}, false, {60, 70, 40, 30}, 0},
        {"right edge past the left", 3, {80, 150}, false, {80, 100, 20, 80}, 7},
        {"top edge past the bottom", 1, {150, 190}, false, {100, 180, 100, 10}, 5},
        {"top-left past the right only", 0, {230, 120}, false, {200, 120, 30, 60}, 2},
        {"Shift squares a corner on the larger side", 4, {260, 200}, true, {100, 100, 160, 160}, 4},
        {"Shift squares the top-left against its opposite corner", 0, {150, 160}, true, {150, 130, 50, 50}, 0},
        {"Shift leaves an edge alone", 3, {260, 150}, true, {100, 100, 160, 80}, 3},
        {"a move changes nothing here", 8, {10, 10}, true, {100, 100, 100, 80}, 8},
    };
    for (const TCase& c : cases) {
        // DragHandle changes the handle it is given when the drag crosses an edge, so each case
        // works on a copy.
        int handle = c.Handle;
        EXPECT_EQ(Str(TCropFrame::DragHandle(r, handle, c.To, c.Shift)), Str(c.Out)) << c.Name;
        EXPECT_EQ(handle, c.HandleAfter) << c.Name;
    }
}

// Positions count from the picture's corner and are then divided by the scale: (120 - 100) / 2 is
// 10 and (140 - 100) / 2 is 20, while the size 200 x 60 becomes 100 x 30.
TEST(CropFrameGeometry, TheSizeTextIsInImagePixels)
{
    EXPECT_EQ(TCropFrame::SizeInfo(QRectF(120, 140, 200, 60), QRectF(100, 100, 400, 400), 2),
              QStringLiteral("x: 10\ty: 20\r\nw: 100\th: 30"));
    EXPECT_EQ(TCropFrame::SizeInfo(QRectF(100, 100, 33, 17), QRectF(100, 100, 400, 400), 1),
              QStringLiteral("x: 0\ty: 0\r\nw: 33\th: 17"));
}

// ---- the crop and the slice ----

TEST(ImageCropArithmetic, ACropOutsideThePictureTakesNothing)
{
    // The crop is the part of the asked rectangle that lies on the picture. One at (-20, -10) of
    // 50 x 40 ends at (30, 30), so 30 x 30 is left. A rectangle starting at x 300 shares just the
    // edge with the picture, which has no width and counts as nothing.
    const QSizeF image(300, 200);
    struct TCase {
        const char* Name;
        QRectF Asked;
        // Compared as text, so an empty result must be the zero rectangle: the case without width
        // expects 0,0 0x0, not 10,10 0x50.
        QRectF Area; // empty: nothing is cut
    } cases[] = {
        {"inside", {10, 20, 100, 50}, {10, 20, 100, 50}},
        {"over the top-left corner", {-20, -10, 50, 40}, {0, 0, 30, 30}},
        {"over the bottom-right corner", {280, 190, 50, 40}, {280, 190, 20, 10}},
        {"larger than the picture", {-100, -100, 600, 600}, {0, 0, 300, 200}},
        {"wholly left", {-60, 10, 50, 50}, {}},
        {"wholly below", {10, 250, 50, 50}, {}},
        {"touching the right edge only", {300, 10, 50, 50}, {}},
        {"no width", {10, 10, 0, 50}, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Str(CropAreaInImage(c.Asked, image)), Str(c.Area)) << c.Name;
}

// Each axis has its own factor. In the first check x 10 and width 20 become 40 and 80, while y 5
// and height 10 become 10 and 20.
TEST(ImageCropArithmetic, TheSourcePixelsFollowTheBitmapScale)
{
    // A 100 x 50 image showing a 400 x 100 bitmap: 4 pixels a unit across, 2 down.
    EXPECT_EQ(Str(CropSourceRect(QRectF(10, 5, 20, 10), QSizeF(100, 50), QSize(400, 100))), Str(QRect(40, 10, 80, 20)));
    // Whole numbers, kept inside the bitmap.
    EXPECT_EQ(Str(CropSourceRect(QRectF(0, 0, 100, 50), QSizeF(100, 50), QSize(33, 17))), Str(QRect(0, 0, 33, 17)));
    // A tenth of a unit is 0.01 pixel across and 0.02 down here.
    EXPECT_TRUE(CropSourceRect(QRectF(0, 0, 0.1, 0.1), QSizeF(100, 50), QSize(10, 10)).isEmpty())
        << "less than a pixel is nothing";
}

// BmH cuts at x, BmV cuts at y and BmVH does both. When four pieces are not possible, a cut at x
// is tried before one at y. For a width of 300, x 0 and x 300 allow no cut, while 299 still allows
// a single cut at x though not four pieces. If neither cut is left the result is BmCancel.
TEST(ImageCropArithmetic, ASlicePointOutsideThePictureFallsBackToTheCutItStillAllows)
{
    const QSizeF image(300, 200);
    using M = TBreakMode;
    struct TCase {
        const char* Name;
        M Mode;
        QPoint Point;
        M Result;
    } cases[] = {
        {"inside: four pieces", M::BmVH, {100, 50}, M::BmVH},
        {"right-most point the frame allows: cut at x", M::BmVH, {299, 100}, M::BmH},
        {"bottom-most point: still cut at x, tested first", M::BmVH, {100, 199}, M::BmH},
        {"x outside, y inside: cut at y", M::BmVH, {300, 100}, M::BmV},
        {"both outside: no cut", M::BmVH, {300, 200}, M::BmCancel},
        {"cut at x on the left edge: none", M::BmH, {0, 50}, M::BmCancel},
        {"cut at y inside", M::BmV, {10, 150}, M::BmV},
        {"cut at y below: none", M::BmV, {10, 200}, M::BmCancel},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EffectiveBreakMode(c.Mode, c.Point, image), c.Result) << c.Name;
}

// The point counts from the picture's corner, so (100, 50) cuts the page at x 150 and y 110. The
// bitmap has two pixels a unit, which puts its cut at (200, 100). Pieces come row by row:
// top-left, top-right, bottom-left, bottom-right.
TEST(ImageCropArithmetic, FourPiecesCoverTheImageAndItsBitmapWithoutGapOrOverlap)
{
    const QRectF bounds(50, 60, 300, 200);
    const QList<TBreakPiece> pieces = BreakPieces(TBreakMode::BmVH, QPoint(100, 50), bounds, QSize(600, 400));
    // Asserted rather than expected, because the loop below reads four pieces by index.
    ASSERT_EQ(pieces.size(), 4);
    // For each piece, first its place on the page, then its pixels in the bitmap.
    const char* expected[][2] = {{"50,60 100x50", "0,0 200x100"},
                                 {"150,60 200x50", "200,0 400x100"},
                                 {"50,110 100x150", "0,100 200x300"},
                                 {"150,110 200x150", "200,100 400x300"}};
    double area = 0;
    qint64 pixels = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Str(pieces.at(i).Bounds), QString::fromLatin1(expected[i][0])) << i;
        EXPECT_EQ(Str(pieces.at(i).Source), QString::fromLatin1(expected[i][1])) << i;
        area += pieces.at(i).Bounds.width() * pieces.at(i).Bounds.height();
        pixels += qint64(pieces.at(i).Source.width()) * pieces.at(i).Source.height();
    }
    // The pieces add up to the whole: 5000 + 10000 + 15000 + 30000 is 60000 square units. The sums
    // alone could hide a gap matched by an overlap, so the exact rectangles are checked as well.
    EXPECT_EQ(area, 300.0 * 200);
    EXPECT_EQ(pixels, 600 * 400);
    // Two pieces each way.
    const QList<TBreakPiece> sides = BreakPieces(TBreakMode::BmH, QPoint(299, 10), bounds, QSize(300, 200));
    ASSERT_EQ(sides.size(), 2);
    // The cut lies at 50 + 299, which leaves 300 - 299 for the right piece.
    EXPECT_EQ(Str(sides.at(1).Bounds), "349,60 1x200") << "one page unit wide at the right-most point";
    const QList<TBreakPiece> rows = BreakPieces(TBreakMode::BmV, QPoint(10, 20), bounds, QSize(300, 200));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(Str(rows.at(0).Source), "0,0 300x20");
    EXPECT_EQ(Str(rows.at(1).Source), "0,20 300x180");
}

// Ten of 300 units on three pixels is a tenth of a pixel. Rounded to zero it would give a piece
// with no picture, so the cut has to be kept at least one pixel away from either side.
TEST(ImageCropArithmetic, EveryPieceOfASmallBitmapKeepsAPixel)
{
    // A 3 x 3 bitmap shown 300 units wide: a cut 10 units in would round to no pixel.
    const QList<TBreakPiece> pieces = BreakPieces(TBreakMode::BmH, QPoint(10, 0), QRectF(0, 0, 300, 300), QSize(3, 3));
    ASSERT_EQ(pieces.size(), 2);
    for (const TBreakPiece& p : pieces)
        EXPECT_FALSE(p.Source.isEmpty());
    // Two pieces need a pixel each, so the result is no pieces at all rather than one empty piece.
    EXPECT_TRUE(BreakPieces(TBreakMode::BmH, QPoint(10, 0), QRectF(0, 0, 300, 300), QSize(1, 3)).isEmpty())
        << "a one-pixel-wide bitmap cannot be cut at x";
}

// ---- the frame as a widget, driven by mouse and keys ----

class CropFrameWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The slice mode is kept in the application's options, which outlive a test, so each test
        // starts from the same value.
        GetAppOption()->ClipImageBreakMode = 0;
        FHost.resize(800, 600);
        FFrame = new TCropFrame(&FHost);
        // The handlers count the signals and keep the last values, so a test can tell that nothing
        // was sent from something sent with S false, as Escape does.
        QObject::connect(FFrame, &TCropFrame::CropEnded, &FHost, [this](const QRectF& R, bool S) {
            ++FCrops;
            FLastRect = R;
            FLastSubmit = S;
        });
        QObject::connect(FFrame, &TCropFrame::BreakEnded, &FHost, [this](const QPointF& P, TBreakMode M, bool S) {
            ++FBreaks;
            FLastPoint = P;
            FLastMode = M;
            FLastSubmit = S;
        });
        FHost.show();
        FFrame->show();
        FFrame->SetScaleValue(1);
        // The picture spans 100 to 400 across and 100 to 300 down, and the crop rectangle 120 to
        // 220 and 120 to 200. The scale of 1 makes page units and image pixels equal. The numbers
        // in the tests below follow from these.
        FFrame->SetBitmapRect(QRectF(100, 100, 300, 200));
        FFrame->SetActivityRect(QRectF(0, 0, 600, 500));
        FFrame->SetCropRect(QRectF(120, 120, 100, 80));
        FFrame->setFocus();
    }
    // AButtons is what is held after the event: the left button on a press, none on a release. A
    // move names no button of its own, as Qt requires. The event is handled before sendEvent
    // returns, so a test can check the frame straight away.
    void Mouse(QEvent::Type AType, const QPointF& APos, Qt::MouseButtons AButtons,
               Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QMouseEvent e(AType, APos, FFrame->mapToGlobal(APos), AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      AButtons, AModifiers);
        QApplication::sendEvent(FFrame, &e);
    }
    void Drag(const QPointF& AFrom, const QPointF& ATo, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, AFrom, Qt::LeftButton, AModifiers);
        // A stop halfway gives the frame more than one move in a drag, so a step that added up its
        // changes wrongly would show at the end.
        Mouse(QEvent::MouseMove, (AFrom + ATo) / 2, Qt::LeftButton, AModifiers);
        Mouse(QEvent::MouseMove, ATo, Qt::LeftButton, AModifiers);
        Mouse(QEvent::MouseButtonRelease, ATo, Qt::NoButton, AModifiers);
    }

    QWidget FHost;
    TCropFrame* FFrame = nullptr;
    int FCrops = 0, FBreaks = 0;
    QRectF FLastRect;
    QPointF FLastPoint;
    TBreakMode FLastMode = TBreakMode::BmCancel;
    bool FLastSubmit = false;
};

// A handle reaches 6 units to each side of its corner. Both presses here fall within the handle's
// square, and what decides is whether they lie outside or inside the rectangle.
TEST_F(CropFrameWidget, TheOuterHalfOfAHandleResizesTheInnerHalfMoves)
{
    // Bottom-right corner at (220, 200): a press just outside it resizes.
    Drag(QPointF(223, 203), QPointF(263, 243));
    // The corner goes to the mouse itself, not by the distance dragged: 263 - 120 is 143, where
    // adding the 40 dragged would give 140.
    EXPECT_EQ(Str(FFrame->CropRect()), "120,120 143x123");
    EXPECT_FALSE(FFrame->IsButtonDown());
    EXPECT_EQ(FFrame->FocusIndex(), -1);
    // Just inside the corner the rectangle moves, and not off the picture.
    Drag(QPointF(258, 238), QPointF(458, 438));
    // A move by 200 would put the left edge at 320. The size is kept, so the limits are 400 - 143,
    // which is 257, and 300 - 123, which is 177.
    EXPECT_EQ(Str(FFrame->CropRect()), "257,177 143x123") << "stopped at the picture's right and bottom";
}

// The old top-left (120, 120) stays fixed, so the first drag spans 105 to 120 and 110 to 120. The
// second takes the new top-left from 3 units outside it, with (120, 120) now the opposite corner,
// and the mouse at (0, 0) is held to the picture's corner at (100, 100).
TEST_F(CropFrameWidget, DraggingTheCornerPastTheOppositeEdgesTurnsAroundTheOldTopLeft)
{
    Drag(QPointF(223, 203), QPointF(105, 110));
    EXPECT_EQ(Str(FFrame->CropRect()), "105,110 15x10");
    // Dragging with the mouse far outside the picture keeps to its edges.
    Drag(QPointF(102, 107), QPointF(0, 0));
    EXPECT_EQ(Str(FFrame->CropRect()), "100,100 20x20");
}

TEST_F(CropFrameWidget, ArrowsMoveAndEnterOrEscapeOnReleaseEndTheCrop)
{
    // An arrow moves the rectangle by 1, with Shift by 10, so x goes from 120 to 121 and y from
    // 120 to 130.
    QTest::keyClick(FFrame, Qt::Key_Right);
    QTest::keyClick(FFrame, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Str(FFrame->CropRect()), "121,130 100x80");
    QTest::keyClick(FFrame, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(FFrame, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(FFrame, Qt::Key_Left, Qt::ShiftModifier);
    // Three steps of 10 from 121 would reach 91, left of the picture, so the last one stops at its
    // edge.
    EXPECT_EQ(FFrame->CropRect().left(), 100) << "kept on the picture";
    QTest::keyClick(FFrame, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(FCrops, 0) << "Enter with Ctrl held does nothing";
    QTest::keyClick(FFrame, Qt::Key_Return);
    EXPECT_EQ(FCrops, 1);
    EXPECT_TRUE(FLastSubmit);
    EXPECT_EQ(Str(FLastRect), Str(FFrame->CropRect()));
    // Escape ends the crop through the same signal as Enter, so the count rises too and the flag
    // alone tells them apart.
    QTest::keyClick(FFrame, Qt::Key_Escape);
    EXPECT_EQ(FCrops, 2);
    EXPECT_FALSE(FLastSubmit);
}

TEST_F(CropFrameWidget, ADoubleClickInsideConfirmsTheCrop)
{
    // Qt sends a double click as press, release, double click, release. The frame therefore
    // handles an ordinary click first, and that click must not end the crop or move the rectangle.
    const auto doubleClick = [this](const QPointF& AAt) {
        Mouse(QEvent::MouseButtonPress, AAt, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, AAt, Qt::NoButton);
        Mouse(QEvent::MouseButtonDblClick, AAt, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, AAt, Qt::NoButton);
    };
    // This point is on the picture but outside the crop rectangle, so being on the picture is not
    // enough.
    doubleClick(QPointF(300, 250));
    EXPECT_EQ(FCrops, 0) << "outside the rectangle";
    doubleClick(QPointF(150, 150));
    EXPECT_EQ(FCrops, 1);
    EXPECT_TRUE(FLastSubmit);
}

TEST_F(CropFrameWidget, WhileDraggingTheSizeShowsInImagePixels)
{
    FFrame->SetScaleValue(2);
    FFrame->SetCropRect(QRectF(100, 100, 200, 100));
    // The rectangle starts at the picture's corner, so the position is zero, and the scale of 2
    // halves 200 x 100.
    EXPECT_EQ(FFrame->Info(), QStringLiteral("x: 0\ty: 0\r\nw: 100\th: 50"));
}

TEST_F(CropFrameWidget, InSliceModeTheGuideLinesFollowTheMouseOnThePictureAndAClickSlices)
{
    FFrame->SetCropType(TCropType::ctBreak);
    // Asserted because both lines are used through their pointers from here on.
    ASSERT_TRUE(FFrame->HortLine() && FFrame->VertLine());
    EXPECT_TRUE(FFrame->HortLine()->isVisible());
    EXPECT_TRUE(FFrame->VertLine()->isVisible());
    // The point is rounded to whole units, 200.4 down and 150.6 up, so the one-pixel lines lie
    // exactly on the cut.
    Mouse(QEvent::MouseMove, QPointF(200.4, 150.6), Qt::NoButton);
    EXPECT_EQ(FFrame->BreakPoint(), QPointF(200, 151));
    // Each line runs along the picture, not the whole frame: 200 is the picture's height and, for
    // the other line, 300 its width.
    EXPECT_EQ(FFrame->VertLine()->geometry(), QRect(200, 100, 1, 200));
    EXPECT_EQ(FFrame->HortLine()->geometry(), QRect(100, 151, 300, 1));
    // Outside the picture but inside the page area the point stays on the picture's edge.
    Mouse(QEvent::MouseMove, QPointF(550, 450), Qt::NoButton);
    // The picture's right and bottom edges.
    EXPECT_EQ(FFrame->BreakPoint(), QPointF(400, 300));
    // A cut at y only hides the vertical line and is remembered.
    FFrame->SetBreakMode(TBreakMode::BmV);
    EXPECT_FALSE(FFrame->VertLine()->isVisible());
    EXPECT_TRUE(FFrame->HortLine()->isVisible());
    EXPECT_EQ(GetAppOption()->ClipImageBreakMode, int(TBreakMode::BmV));
    // The move brings the point to the place of the click first, as a real mouse would.
    Mouse(QEvent::MouseMove, QPointF(250, 160), Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, QPointF(250, 160), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, QPointF(250, 160), Qt::NoButton);
    EXPECT_EQ(FBreaks, 1);
    EXPECT_TRUE(FLastSubmit);
    EXPECT_EQ(FLastMode, TBreakMode::BmV);
    // The point is given in the frame's coordinates, not counted from the picture's corner as
    // BreakPieces takes it; from that corner it would be (150, 60).
    EXPECT_EQ(FLastPoint, QPointF(250, 160));
    // The mode chosen above was stored in the options, so it is put back for whatever runs next.
    GetAppOption()->ClipImageBreakMode = 0;
}

// With this attribute Qt passes mouse events to the widget beneath. Slice mode stays on meanwhile,
// so ending the suspension brings the lines back without choosing the mode again.
TEST_F(CropFrameWidget, SuspendedTheFrameLetsTheMouseThroughAndHidesTheLines)
{
    FFrame->SetCropType(TCropType::ctBreak);
    FFrame->SetIsSuspended(true);
    EXPECT_TRUE(FFrame->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(FFrame->HortLine()->isVisible());
    FFrame->SetIsSuspended(false);
    EXPECT_FALSE(FFrame->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(FFrame->HortLine()->isVisible());
}

} // namespace
