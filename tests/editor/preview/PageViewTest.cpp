// The transition view in manual time.
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "editor/preview/UPreview.h"

namespace {

using A = TWireLinkAnimateType;

// Each test gets a fresh 400 by 300 view in manual time, so transitions move on only through
// Advance, and Ends counts the PageSkipped signals.
class PageView : public ::testing::Test {
public:
    void SetUp() override
    {
        // Switching off first makes the next call a real change of mode, even if manual time was
        // still on.
        TWireTimeline::Instance()->SetManual(false);
        TWireTimeline::Instance()->SetManual(true);
        Host.resize(400, 300);
        View = new TPageView(&Host);
        View->setGeometry(0, 0, 400, 300);
        Host.show();
        QObject::connect(View, &TPageView::PageSkipped, View, [this] { ++Ends; });
    }
    void TearDown() override { TWireTimeline::Instance()->SetManual(false); }
    void Advance(qint64 AMs) { TWireTimeline::Instance()->Advance(AMs); }
    QWidget Host;
    TPageView* View = nullptr;
    int Ends = 0;
};

TEST_F(PageView, TransitionsMoveTheImagesAndEndOnce)
{
    // The expected state at half time; distances follow the view's size, so a push left brings the
    // next page from x 400 to 200 while the current one goes from 0 to -200.
    struct Case {
        const char* Name;
        A Type;
        QPoint NextHalf, CurrentHalf;
        double NextOpacityHalf, CurrentOpacityHalf;
    };
    const Case cases[] = {
        {"push left", A::AmPushLeft, {200, 0}, {-200, 0}, 1, 1},
        {"push right", A::AmPushRight, {-200, 0}, {200, 0}, 1, 1},
        {"push up", A::AmPushUp, {0, 150}, {0, -150}, 1, 1},
        {"push down", A::AmPushDown, {0, -150}, {0, 150}, 1, 1},
        {"slide left: the current page stays", A::AmSlideLeft, {200, 0}, {0, 0}, 1, 1},
        {"slide down", A::AmSlideDown, {0, -150}, {0, 0}, 1, 1},
        {"fade: one out, one in", A::AmFade, {0, 0}, {0, 0}, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one view, so positions and the count go back to zero before each skip.
        View->Clear();
        View->CurrentImg()->move(0, 0);
        View->NextImg()->move(0, 0);
        Ends = 0;
        View->Skip(c.Type, 200, 0);
        Advance(100);
        EXPECT_EQ(View->NextImg()->pos(), c.NextHalf);
        EXPECT_EQ(View->CurrentImg()->pos(), c.CurrentHalf);
        EXPECT_NEAR(View->NextImg()->Opacity(), c.NextOpacityHalf, 0.01);
        EXPECT_NEAR(View->CurrentImg()->Opacity(), c.CurrentOpacityHalf, 0.01);
        EXPECT_EQ(Ends, 0);
        Advance(100);
        EXPECT_EQ(Ends, 1);
        EXPECT_EQ(View->NextImg()->pos(), QPoint(0, 0));
        // Time well past the end would bring out a second report.
        Advance(500);
        EXPECT_EQ(Ends, 1);
    }
}

TEST_F(PageView, NoTransitionEndsInTheCallAndADelayWaits)
{
    View->Skip(A::AmNone, 200, 0);
    EXPECT_EQ(Ends, 1);
    View->Skip(A::AmIris, 200, 0);
    EXPECT_EQ(Ends, 2);

    // The delay comes before the duration: 299 ms is one short of the start, 400 ms is 100 into
    // the 200 ms push, hence x 200, and 500 ms ends it.
    View->Skip(A::AmPushLeft, 200, 300);
    Advance(299);
    EXPECT_TRUE(View->IsWaiting());
    EXPECT_EQ(Ends, 2);
    Advance(101);
    EXPECT_EQ(View->NextImg()->pos(), QPoint(200, 0));
    Advance(100);
    EXPECT_EQ(Ends, 3);

    // A new skip during the wait replaces the waiting one: one end only.
    View->Skip(A::AmPushLeft, 100, 300);
    Advance(100);
    View->Skip(A::AmNone, 100, 50);
    // Long enough for the replaced skip too, which had 200 ms of waiting and 100 ms of movement
    // left; had it survived, Ends would be 5.
    Advance(1000);
    EXPECT_EQ(Ends, 4);
    // Stopped while it moves: it stays where it is and never reports.
    View->Skip(A::AmPushUp, 200, 0);
    Advance(50);
    View->Stop();
    const QPoint at = View->NextImg()->pos();
    Advance(1000);
    EXPECT_EQ(View->NextImg()->pos(), at);
    EXPECT_EQ(Ends, 4);
}

TEST_F(PageView, SnapshotsAreCroppedNeverStretched)
{
    // Source is in bitmap pixels: the largest area with the control's proportions, taken from the
    // top left. A 400 by 400 bitmap for a 4:3 control gives 400 by 300.
    struct Case {
        QSizeF Bitmap, Control;
        QRectF Source;
    };
    const Case cases[] = {
        {{800, 600}, {400, 300}, {0, 0, 800, 600}},   // twice as large: drawn whole, scaled down
        {{400, 400}, {400, 300}, {0, 0, 400, 300}},   // taller: cut at the bottom
        {{600, 300}, {400, 300}, {0, 0, 400, 300}},   // wider: cut at the right
        {{200, 150}, {400, 300}, {0, 0, 200, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPreviewImg::SourceRect(c.Bitmap, c.Control), c.Source);
    // A control without width has no proportions to crop to, so the result is an empty rectangle.
    EXPECT_EQ(TPreviewImg::SourceRect({100, 100}, {0, 10}), QRectF());

    // A snapshot twice the size shows whole in the view.
    QImage shot(800, 600, QImage::Format_ARGB32);
    shot.fill(Qt::white);
    shot.setPixelColor(799, 599, Qt::red);
    for (int y = 590; y < 600; ++y)
        for (int x = 790; x < 800; ++x)
            shot.setPixelColor(x, y, Qt::red);
    View->Clear();
    View->SetCurrentPageBmp(shot);
    // At half scale the red 10 by 10 corner covers x 395 to 399 and y 295 to 299, so (398, 298) is
    // red; drawn unscaled, that point would be white.
    const QImage seen = View->grab().toImage();
    EXPECT_EQ(seen.pixelColor(398, 298), QColor(Qt::red));
    EXPECT_EQ(seen.pixelColor(200, 150), QColor(Qt::white));
}

} // namespace
