// The scroll clip editor on a page worker: the screen height of a landscape page is the
// default width, a release without a move reports the same area again, the viewport of the
// screen fits between the markers, the preview leaves the markers alone, and a drag
// without a default page size moves nothing.
#include <gtest/gtest.h>

#include "CanvasTestSupport.h"
#include "Tavren/Tavren.Error.h"
#include "editor/canvas/UScrollClipManager.h"

namespace {

struct TReport {
    int Count = 0;
    QRectF Old, New;
};

} // namespace

TEST(ScrollClip, ScreenHeightReportsAndViewportOfALongPage)
{
    TCanvasFixture c(TWirePlatform::WtMobile, QSize(800, 600), QSize(375, 667));
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(QString(), 375, 1334), false, false));
    TScrollClipManager manager;
    manager.SetPageWorker(c.Worker);
    TReport report;
    QObject::connect(&manager, &TScrollClipManager::ClipAreaRectChanged, &manager,
                     [&](TScrollClipManager*, const QRectF& AOld, const QRectF& ANew) {
                         ++report.Count;
                         report.Old = AOld;
                         report.New = ANew;
                     });
    TClipScrollWorker* w = manager.ClipScrollWorker();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ScreenHeight(), 667);
    EXPECT_EQ(w->boundingRect().size(), QSizeF(375 + 24, 1334));
    EXPECT_TRUE(w->TopCtrlPoint()->isVisible());
    EXPECT_EQ(manager.ClipAreaRect(), QRectF(QPointF(0, 0), QPointF(375, 1334)));

    // Press and release without a move: the same area is reported again as new.
    TClipScrollControlPoint* top = w->TopCtrlPoint();
    top->MouseDown(QPointF(5, 6));
    top->MouseUp();
    EXPECT_EQ(report.Count, 1);
    top->MouseDown(QPointF(5, 6));
    top->MouseUp();
    EXPECT_EQ(report.Count, 2);
    EXPECT_EQ(report.Old, report.New);

    // Bands of 100 and 200: the screen's scrolling part is 667 - 300 high at the top of
    // the clip area.
    manager.ChangeLayout(100, 1134);
    EXPECT_EQ(w->ViewportRect(), QRectF(0, 100, 375, 367));
    // Bands of one screen together leave no viewport.
    manager.ChangeLayout(100, 767);
    EXPECT_TRUE(w->ViewportRect().isEmpty());

    // In the preview nothing moves the markers.
    manager.SetIsPreview(true);
    EXPECT_FALSE(w->isVisible());
    manager.ChangeLayout(0, 0);
    manager.Reset();
    manager.SetIsCtrlPointVisible(false);
    EXPECT_EQ(top->Value(), 100);
    EXPECT_TRUE(w->IsCtrlPointVisible());
    manager.SetIsPreview(false);
    EXPECT_TRUE(w->isVisible());
}

TEST(ScrollClip, ALandscapePageTakesTheDefaultWidthAsItsScreen)
{
    TCanvasFixture c(TWirePlatform::WtMobile, QSize(800, 600), QSize(375, 667));
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(QString(), 667, 800), false, false));
    TScrollClipManager manager;
    manager.SetPageWorker(c.Worker);
    TClipScrollWorker* w = manager.ClipScrollWorker();
    EXPECT_EQ(w->ScreenHeight(), 375);
    EXPECT_TRUE(w->TopCtrlPoint()->isVisible()) << "800 is longer than a screen of 375";
    // Dragging the bottom marker up stops where both bands fill one screen.
    TClipScrollControlPoint* bottom = w->BottomCtrlPoint();
    bottom->MouseDown(QPointF(5, 6));
    bottom->MouseMove(QPointF(5, 6 - 700));
    bottom->MouseUp();
    EXPECT_EQ(bottom->Value(), 800 - 375);
}

TEST(ScrollClip, WithoutADefaultPageSizeADragMovesNothing)
{
    TCanvasFixture c(TWirePlatform::WtMobile, QSize(800, 600), QSize(375, 667));
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(QString(), 375, 1334), false, false));
    TScrollClipManager manager;
    manager.SetPageWorker(c.Worker);
    TClipScrollWorker* w = manager.ClipScrollWorker();
    w->SetProjectDefaultSize(QSize());
    TClipScrollControlPoint* top = w->TopCtrlPoint();
    top->MouseDown(QPointF(5, 6));
    try {
        top->MouseMove(QPointF(5, 106));
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "ProjectDefaultSize missed.");
    }
    EXPECT_EQ(top->Value(), 0);
    // Through the canvas the failure is logged and the drag goes on harmlessly.
    EXPECT_NO_THROW(top->InputMouseMove(TShiftState(), {top->mapToScene(QPointF(5, 106)), QPointF()}));
    EXPECT_EQ(top->Value(), 0);
    top->MouseUp();
}
