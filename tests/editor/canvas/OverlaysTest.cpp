/*
 * Drives the canvas overlays through a real page worker: the selection frame, the dimming mask
 * around an edited group, the page sizer and the auto-scroll during a drag. The tests load a small
 * page, act on it by selecting, by pointer events given in view coordinates or by calling the
 * overlay directly, and then read back rectangles, cursors, texts or painted pixels. Many
 * expectations are sums over the page's coordinates, so changing a component's bounds means
 * reworking the numbers below it. Timer steps are called by hand, which keeps the scrolling and
 * growing amounts exact.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTimer>

#include "CanvasTestSupport.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "editor/canvas/UWireSelectFrame.h"

namespace {
// F is null until Load has succeeded, so a test loads its page before it touches the frame. Com's
// result is used without a check, so the ID asked for must be on the loaded page.
struct FrameFixture : ::testing::Test {
    TCanvasFixture C;
    TWireSelectFrame* F = nullptr;
    void Load(const QString& AControls)
    {
        ASSERT_TRUE(C.Worker->LoadPage(C.AddPage(AControls, 800, 600), false, false));
        F = C.Worker->SelFrame();
    }
    TWireComponent* Com(const char* AID) { return C.Worker->RootGroup()->GetComByID(AID, false); }
    void Select(const QString& AIDs) { C.Worker->SelComsInSpecifiedGroup(QString(), AIDs); }
    QStringList Handles()
    {
        QStringList out;
        // The names pair by position with the handle list in the loop below; changing the order of
        // one means changing the other.
        const char* names[] = {"L", "T", "R", "B", "LT", "RT", "RB", "LB"};
        int i = 0;
        for (TFrameHandle h : {TFrameHandle::L, TFrameHandle::T, TFrameHandle::R, TFrameHandle::B, TFrameHandle::LT,
                               TFrameHandle::RT, TFrameHandle::RB, TFrameHandle::LB}) {
            if (F->HandleExists(h))
                out << names[i];
            // Advances for a missing handle too, otherwise the names after a gap would shift.
            ++i;
        }
        return out;
    }
};

TEST_F(FrameFixture, HandlesFollowTheSizeModes)
{
    Load(Ctl("a", "Label", 10, 10, 100, 40, 0) + Ctl("b", "Label", 200, 10, 30, 90, 1) +
         Ctl("c", "Label", 300, 10, 50, 50, 2));
    // Leaves a with sideways sizing only, which the three selections below rely on: alone it
    // offers just the two side grips.
    Com("a")->SetSizeModes(TDirection::SmHori);
    Select("a");
    EXPECT_EQ(Handles(), (QStringList{"L", "R"}));
    Select("c");
    EXPECT_EQ(Handles().size(), 8);
    // Several: a is sized sideways only, so the frame cannot get lower than a.
    Select("a,b");
    // The union of both: a spans x 10 to 110 and b 200 to 230, giving width 220; b's height of 90
    // is the larger.
    EXPECT_EQ(F->Rect(), QRectF(10, 10, 220, 90));
    EXPECT_EQ(Handles().size(), 8);
    EXPECT_EQ(F->MinSize().height(), 40);

    // All fixed: no grips and nothing armed, but the cursors still show over the corners.
    Com("a")->SetSizeModes(TComSizeModes());
    Com("b")->SetSizeModes(TComSizeModes());
    Select("a,b");
    EXPECT_TRUE(F->AllComsIsFixedSize());
    EXPECT_TRUE(Handles().isEmpty());
    // The frame's own coordinates: with a size of 220 x 90 this is its bottom right corner, and
    // (110, 45) further down is its middle.
    F->FMouseDownPos = QPointF(220, 90);
    EXPECT_FALSE(F->ConfirmSizeDirection());
    F->UpdateHotStates(QPointF(220, 90));
    EXPECT_EQ(F->Cursor(), Qt::SizeFDiagCursor);
    F->UpdateHotStates(QPointF(110, 45));
    EXPECT_EQ(F->Cursor(), Qt::ArrowCursor);
}

TEST_F(FrameFixture, GripsKeepTheirScreenSizeAndShiftDropsEdgeHover)
{
    Load(Ctl("a", "Label", 100, 100, 200, 100, 0));
    Select("a");
    // The half grip shrinks in page units as the zoom grows: 6 at 0.5, 3 at 1, 0.75 at 4. The
    // directions are cleared in each round so that FCanSize_R can only come from that round's
    // press.
    for (float z : {0.5f, 1.0f, 2.0f, 4.0f}) {
        C.Worker->SetScaleValue(z);
        EXPECT_FLOAT_EQ(F->GetGripSize2() * z, 3) << z;
        // A press on the right edge's grip arms it, at every zoom.
        F->ClearSizingDirections();
        // Two screen pixels right of the edge at half height, within the three a half grip covers:
        // x is 204 at zoom 0.5 and 200.5 at zoom 4.
        F->FMouseDownPos = QPointF(200 + 2 / z, 50);
        EXPECT_TRUE(F->ConfirmSizeDirection()) << z;
        EXPECT_TRUE(F->FCanSize_R) << z;
    }
    // The points below are meant for zoom 1, where a page unit is a screen pixel.
    C.Worker->SetScaleValue(1);
    F->UpdateHotStates(QPointF(0, 50));
    EXPECT_TRUE(F->FHot_L);
    EXPECT_EQ(F->Cursor(), Qt::SizeHorCursor);
    F->KeyDown(Qt::Key_Shift, TShiftStateFlag::ssShift);
    EXPECT_FALSE(F->FHot_L);
    EXPECT_EQ(F->Cursor(), Qt::ArrowCursor);
    // The plain grip squares catch presses just outside the frame.
    EXPECT_TRUE(F->PointInObjectLocal(QPointF(-2, -2)));
    // Half a grip is 3 here, so a point 2 outside the corner still hits, while one 6 left of the
    // edge is past the grips.
    EXPECT_FALSE(F->PointInObjectLocal(QPointF(-6, 50 - 6)));
    EXPECT_TRUE(F->IsSizeHotContainPoint(QPointF(100 - 4, 100 - 4)));
}

TEST_F(FrameFixture, SizeLabelNeedsRoom)
{
    Load(Ctl("big", "Label", 10, 10, 300, 200, 0) + Ctl("tiny", "Label", 400, 10, 12, 8, 1));
    Select("big");
    // Set by hand in place of a real sizing drag. It is set again after the second selection, so
    // the empty text there comes from the 12 x 8 frame and not from the sizing having ended.
    F->FSizing = true;
    EXPECT_EQ(F->SizeLabelText(), "300 x 200");
    Select("tiny");
    F->FSizing = true;
    EXPECT_EQ(F->SizeLabelText(), "");
    F->FSizing = false;
}

TEST_F(FrameFixture, InspectorBoundsMoveTheSelection)
{
    Load(Ctl("a", "Label", 10, 10, 50, 20, 0) + Ctl("b", "Label", 100, 50, 50, 20, 1));
    Select("a,b");
    // The value is where the left edge of the whole selection goes, not each component's x. The
    // frame starts at 10, so everything shifts by 20 and b goes from 100 to 120.
    F->ChangeSelComBound("X", 30);
    EXPECT_EQ(Com("a")->X(), 30);
    EXPECT_EQ(Com("b")->X(), 120);
    EXPECT_EQ(F->Rect().x(), 30);
    // The same for the top edge: 10 to 0 is a shift of -10, taking b from 50 to 40.
    F->ChangeSelComBound("Y", 0);
    EXPECT_EQ(Com("b")->Y(), 40);
    const QRectF before = F->Rect();
    // A zero size and an unknown property name must leave the frame as it is.
    F->ChangeSelComBound("Width", 0);
    F->ChangeSelComBound("Height", 0);
    F->ChangeSelComBound("Other", 5);
    EXPECT_EQ(F->Rect(), before);
}

TEST_F(FrameFixture, SelectionRefreshWaitsForASettledCanvas)
{
    Load(Ctl("a", "Label", 10, 10, 50, 20, 0));
    int changes = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(C.Worker, &TWirePageWorker::SelectionChanged, &listener,
                     [&](const QList<TWireComponent*>*) { ++changes; });
    // Connects a second counter from inside the loading signal, so a selection signal sent later
    // in the load would be counted even by a listener that arrived midway.
    QObject::connect(C.Worker, &TWirePageWorker::PageLoading, &listener, [&](TWirePageWorker* w, TWirePage*) {
        QObject::connect(w, &TWirePageWorker::SelectionChanged, &listener, [&] { ++changes; });
    });
    // Asks for a refresh while LoadPage is still running; the count has to be 0 after it returns.
    QObject::connect(C.Worker, &TWirePageWorker::PageLoaded, &listener,
                     [&](TWirePageWorker* w, TWirePage*) { w->UpdateSelection(true); });
    ASSERT_TRUE(C.Worker->LoadPage(C.AddPage(Ctl("b", "Label", 0, 0, 10, 10, 0), 400, 300), false, false));
    EXPECT_EQ(changes, 0) << "no refresh while the page loads";
    C.Worker->UpdateSelection(true);
    // One signal heard by two listeners, the one from before the load and the one added during it.
    EXPECT_EQ(changes, 2);
}

TEST(GroupEditMask, DimsAllButTheHoleAndEndsEditingOnAClickOutside)
{
    TCanvasFixture c;
    ASSERT_TRUE(c.Worker->LoadPage(
        c.AddPage(Ctl("G", "__group__", 100, 100, 200, 100, 0,
                      "<groupChildrenDescriptors>" + Ctl("x", "Label", 0, 0, 50, 50, 0) +
                          Ctl("y", "Label", 100, 0, 50, 50, 1) + "</groupChildrenDescriptors>"),
                  800, 600),
        false, false));
    TWireEditGroupMaskLayer* mask = c.Worker->EditGroupMaskLayer();
    EXPECT_FALSE(mask->isVisible());
    // Selecting inside the group edits it: everything else is dimmed.
    c.Worker->SelComsInSpecifiedGroup("G", "x");
    ASSERT_NE(c.Worker->ActiveGroup(), c.Worker->RootGroup());
    ASSERT_TRUE(mask->isVisible());
    const QRectF hole = mask->HollowRect();
    const QRectF content = c.Worker->ActiveGroup()->GetContentAbsoluteBounds();
    // The hole is the group's content bounds drawn in by one unit on each side.
    EXPECT_EQ(hole, content.adjusted(1, 1, -1, -1));
    EXPECT_EQ(content.topLeft(), c.Worker->ContentToScene({100, 100})) << "the children stay where they were";

    // The picture has the mask's size, and the painter is shifted so that the mask's top left
    // corner falls on pixel (0, 0). Points to be checked need the same shift, as the hole's centre
    // gets below.
    QImage image(mask->MaskRect().size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.translate(-mask->MaskRect().topLeft());
        mask->paint(&p, nullptr, nullptr);
    }
    const QPoint inside = (hole.center() - mask->MaskRect().topLeft()).toPoint();
    const QPoint outside = (QPointF(5, 5)).toPoint();
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white));
    EXPECT_LT(image.pixelColor(outside).red(), 255);
    // Black at 8 % over white leaves about 235 of 255, so the limits accept a light dimming but
    // neither none nor a strong one.
    EXPECT_GT(image.pixelColor(outside).red(), 225) << "8 % black";

    // A zero hole paints nothing, even while shown.
    mask->SetHollowRect(QRectF(0, 0, 0, 0));
    image.fill(Qt::white);
    {
        QPainter p(&image);
        mask->paint(&p, nullptr, nullptr);
    }
    EXPECT_EQ(image.pixelColor(outside), QColor(Qt::white));
    c.Worker->UpdateSelection(false);

    // A click inside the group keeps editing; a click outside with nothing selected ends it.
    c.Worker->ActiveGroup()->SelNone(true);
    // Children are placed relative to the group, so on the page x covers 100 to 150 and y 200 to
    // 250 across. The click at 175 falls in the gap between them: inside the group but on no
    // component.
    c.Click(c.ViewOf({175, 125}));
    EXPECT_EQ(c.Worker->ActiveGroup()->ID(), "G");
    c.Click(c.ViewOf({700, 500}));
    EXPECT_EQ(c.Worker->ActiveGroup(), c.Worker->RootGroup());
    EXPECT_FALSE(mask->isVisible());
    // Leaving the group also resets the hole, not just the mask's visibility.
    EXPECT_EQ(mask->HollowRect(), QRectF(0, 0, 0, 0));
}

// The overlay's picture pair: at its own size, and scaled; the hole stays clear in both.
TEST(GroupEditMask, PicturesAtOwnSizeAndScaled)
{
    TWireEditGroupMaskLayer mask;
    mask.SetMaskRect(QRectF(0, 0, 60, 40));
    mask.SetHollowRect(QRectF(20, 10, 20, 20));
    // Opaque red with full mask alpha, so pixels outside the hole can be compared exactly.
    mask.SetMaskColor(0xFFFF0000);
    mask.SetMaskAlpha(1);
    const QImage own = mask.MakeScreenshotWithNotScenceScale();
    ASSERT_EQ(own.size(), QSize(60, 40));
    EXPECT_EQ(own.pixel(5, 5), 0xFFFF0000);
    EXPECT_EQ(qAlpha(own.pixel(30, 20)), 0);
    // The factors apply per axis: 60 x 40 becomes 120 x 60, and the hole moves to x 40 to 80 and y
    // 15 to 45. Its centre is then (60, 30), and (110, 55) lies outside.
    const QImage scaled = mask.MakeScreenshotScaleSize(QSizeF(2, 1.5));
    ASSERT_EQ(scaled.size(), QSize(120, 60));
    EXPECT_EQ(scaled.pixel(110, 55), 0xFFFF0000);
    EXPECT_EQ(qAlpha(scaled.pixel(60, 30)), 0);
}

TEST(PageSizer, ResizesTheDesktopPageWithinItsBounds)
{
    TCanvasFixture c(TWirePlatform::WtDesktop, QSize(1600, 1600));
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 400, 300), false, false));
    TPageWorkerSizer* sizer = c.Worker->PageWorkerSizer();
    const TBounds& pad = c.Worker->ShellFramePadding();
    const QSizeF shell = c.Worker->SmSize();
    // The bottom strip of the frame, below the page.
    const QPointF bottom(pad.Left + 100, shell.height() - pad.Height() / 2);
    // Takes a point in the worker's own coordinates through the scene to the view, which is what
    // the pointer helpers expect.
    const auto view = [&](QPointF workerPos) { return c.Area->SceneToView(c.Worker->mapToScene(workerPos)); };
    int sized = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(c.Worker, &TWirePageWorker::ContentResized, &listener,
                     [&](TWirePageWorker*, float, float, float, float) { ++sized; });

    // A press and release without a move changes nothing.
    c.Press(view(bottom));
    ASSERT_TRUE(sizer->isVisible());
    EXPECT_TRUE(sizer->FCanSize_B);
    EXPECT_EQ(sizer->SizeText(), "400 * 300");
    c.Release(view(bottom));
    EXPECT_FALSE(sizer->isVisible());
    EXPECT_EQ(sized, 0);

    // The bottom edge goes to the pointer.
    c.Press(view(bottom));
    c.Move(view(bottom + QPointF(0, 150)));
    // The pointer's y becomes the shell's new height, and the content is that less the bottom
    // padding. The press was half the padding above the shell's edge and this offset is not kept,
    // so a move of 150 grows the shell by that much less.
    const double expected = bottom.y() + 150 - pad.Bottom;
    EXPECT_EQ(c.Worker->GetContentSize(), QSizeF(400, expected));
    c.Release(view(bottom + QPointF(0, 150)));
    EXPECT_EQ(c.Worker->GetContentSize(), QSizeF(400, expected));
    EXPECT_GT(sized, 0);

    // Never below 200 x 200 for the whole shell.
    const QSizeF now = c.Worker->SmSize();
    // Worked out again because the shell has grown; the earlier point no longer lies on the bottom
    // strip.
    const QPointF b2(pad.Left + 100, now.height() - pad.Height() / 2);
    c.Press(view(b2));
    // Asks for a negative height, so the result shows the lower limit alone.
    c.Move(view(QPointF(b2.x(), -500)));
    c.Release(view(QPointF(b2.x(), -500)));
    EXPECT_EQ(c.Worker->SmSize().height(), 200);

    // The auto-grow step: 10 units down, the view 10 (30 with Ctrl) along.
    c.Press(view(QPointF(pad.Left + 100, c.Worker->SmSize().height() - pad.Height() / 2)));
    ASSERT_TRUE(sizer->FIsMouseDown);
    // One tick goes by before the height is noted; the next must add exactly 10.
    sizer->TimerTick();
    const double h0 = c.Worker->GetContentSize().height();
    sizer->TimerTick();
    EXPECT_EQ(c.Worker->GetContentSize().height(), h0 + 10);
    sizer->KeyDown(Qt::Key_Control, TShiftStateFlag::ssCtrl);
    EXPECT_TRUE(sizer->CtrlPress());
    sizer->KeyUp(Qt::Key_Control, TShiftState());
    EXPECT_FALSE(sizer->CtrlPress());
    c.Release(view(QPointF(pad.Left + 100, 10)));
}

TEST(PageSizer, ABlockedPressWhileAGroupIsEdited)
{
    TCanvasFixture c(TWirePlatform::WtDesktop, QSize(1600, 1600));
    ASSERT_TRUE(c.Worker->LoadPage(
        c.AddPage(Ctl("G", "__group__", 10, 10, 100, 100, 0,
                      "<groupChildrenDescriptors>" + Ctl("x", "Label", 0, 0, 50, 50, 0) +
                          Ctl("y", "Label", 60, 0, 30, 30, 1) + "</groupChildrenDescriptors>"),
                  400, 300),
        false, false));
    c.Worker->SelComsInSpecifiedGroup("G", "x");
    TPageWorkerSizer* sizer = c.Worker->PageWorkerSizer();
    // Size and press point are set directly, without a pointer event. The point is on the same
    // bottom strip that arms FCanSize_B in the test above, so the refusal comes from the group
    // being edited.
    sizer->SmSetSize(c.Worker->SmSize());
    const TBounds& pad = c.Worker->ShellFramePadding();
    sizer->FMouseDownPos = QPointF(pad.Left + 100, c.Worker->SmSize().height() - pad.Height() / 2);
    EXPECT_FALSE(sizer->ConfirmSizeDirection());
}

TEST(PageContent, MobilePreviewBackgroundOnly)
{
    for (TWirePlatform p : {TWirePlatform::WtMobile, TWirePlatform::WtWeb}) {
        TCanvasFixture c(p);
        TWirePageWorkerContent* content = c.Worker->Content();
        // Differs from the white image, so any background painted here would show in the pixel
        // check.
        content->SetBackgroundColor(0xFF112233);
        QImage image(50, 50, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            content->paint(&painter, nullptr, nullptr);
        }
        EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::white)) << "nothing outside preview";
    }
}

TEST(PageSizer, StopsJustBelowFiveThousand)
{
    TCanvasFixture c(TWirePlatform::WtDesktop, QSize(1600, 1600));
    ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 0, 0, 10, 10, 0), 400, 300), false, false));
    // At a quarter size even the 5300 unit drag needs only 1325 pixels on screen.
    c.Worker->SetScaleValue(0.25f);
    const TBounds& pad = c.Worker->ShellFramePadding();
    const auto view = [&](QPointF p) { return c.Area->SceneToView(c.Worker->mapToScene(p)); };
    const QPointF bottom(pad.Left + 100, c.Worker->SmSize().height() - pad.Height() / 2);
    c.Press(view(bottom));
    c.Move(view(QPointF(bottom.x(), 4990)));
    EXPECT_EQ(c.Worker->SmSize().height(), 4990);
    c.Move(view(QPointF(bottom.x(), 5300)));
    // A height past the limit is refused, not cut to it: the shell keeps the last accepted 4990
    // and does not go on to 5000.
    EXPECT_EQ(c.Worker->SmSize().height(), 4990);
    EXPECT_EQ(c.Worker->PageWorkerSizer()->SizeText(),
              QStringLiteral("400 * %1").arg(4990 - int(pad.Bottom)));
    c.Release(view(QPointF(bottom.x(), 5300)));
    EXPECT_TRUE(c.Worker->PageWorkerSizer()->SizeText().isEmpty());
}

TEST(AutoScroll, DraggingNearTheBottomScrollsWebPages)
{
    struct Row {
        TWirePlatform Platform;
        bool Scrolls;
    };
    // Web and blank pages scroll; desktop and mobile ones must refuse, and the rest of the loop is
    // skipped for them.
    for (const Row& r : {Row{TWirePlatform::WtWeb, true}, Row{TWirePlatform::WtBlank, true},
                         Row{TWirePlatform::WtDesktop, false}, Row{TWirePlatform::WtMobile, false}}) {
        TCanvasFixture c(r.Platform);
        ASSERT_TRUE(c.Worker->LoadPage(c.AddPage(Ctl("a", "Label", 100, 400, 50, 50, 0), 1000, 3000), false, false));
        c.Worker->SelComsInSpecifiedGroup("", "a");
        // Ten view pixels above the lower edge, turned into a scene point because that is what
        // AutoScrollByDrag is given.
        const QPointF nearBottom = c.Area->ViewToScene(QPointF(300, c.Area->ClientHeight() - 10));
        const bool started = c.Worker->AutoScrollByDrag(nearBottom, 0, 5);
        EXPECT_EQ(started, r.Scrolls) << int(r.Platform);
        if (!started)
            continue;
        EXPECT_TRUE(c.Worker->IsAutoScrolling());
        EXPECT_TRUE(c.Worker->AutoScrollDirections().IsForward);
        const QPointF pos = c.Area->PosValue();
        const QPointF frame = c.Worker->SelFrame()->SmPosition();
        // The view and the frame must advance by the same 10, which keeps the dragged frame at its
        // place on screen while the page runs beneath it.
        c.Worker->AutoScrollTick();
        EXPECT_EQ(c.Area->PosValue().y() - pos.y(), 10);
        EXPECT_EQ(c.Worker->SelFrame()->SmPosition().y() - frame.y(), 10);
        c.Worker->StopAutoScroll();
        EXPECT_FALSE(c.Worker->IsAutoScrolling());
        // Away from the edges nothing scrolls.
        EXPECT_FALSE(c.Worker->AutoScrollByDrag(c.Area->ViewToScene(QPointF(300, 300)), 0, 5));
    }
}

TEST_F(FrameFixture, DraggingMovesTheFrameThenTheComponentsAsOneStep)
{
    Load(Ctl("a", "Label", 10, 10, 50, 20, 0) + Ctl("b", "Label", 100, 100, 50, 20, 1));
    C.Click(C.ViewOf({20, 15}));
    C.Click(C.ViewOf({110, 105}), TShiftStateFlag::ssLeft | TShiftStateFlag::ssShift);
    ASSERT_EQ(C.SelectedIDs(), (QStringList{"a", "b"}));
    C.Press(C.ViewOf({20, 15}));
    C.Move(C.ViewOf({25, 20}));
    C.Move(C.ViewOf({50, 35}));
    // From the press at (20, 15) to (50, 35) is (30, 20), added to the start at (10, 10). The
    // whole way from the press counts, the small first move included.
    EXPECT_EQ(F->Rect().topLeft(), QPointF(40, 30));
    EXPECT_EQ(Com("a")->X(), 10) << "components wait for the release";
    // Meanwhile a picture of the page stands for the components.
    EXPECT_TRUE(C.Worker->HasDragBackdrop());
    // The content is made transparent, not hidden, so the components still report themselves
    // visible during the drag.
    EXPECT_EQ(C.Worker->Content()->opacity(), 0);
    EXPECT_TRUE(Com("a")->isVisible());
    C.Release(C.ViewOf({50, 35}));
    EXPECT_FALSE(C.Worker->HasDragBackdrop());
    EXPECT_EQ(C.Worker->Content()->opacity(), 1);
    EXPECT_EQ(QPointF(Com("a")->X(), Com("a")->Y()), QPointF(40, 30));
    EXPECT_EQ(QPointF(Com("b")->X(), Com("b")->Y()), QPointF(130, 120));
    TUndoManager* undo = C.Worker->GetUndoManager();
    // Both components share a single entry, so one Undo below has to bring both back.
    ASSERT_EQ(undo->CurrentPage()->Count(), 1);
    undo->Undo();
    EXPECT_EQ(QPointF(Com("a")->X(), Com("a")->Y()), QPointF(10, 10));
    EXPECT_EQ(QPointF(Com("b")->X(), Com("b")->Y()), QPointF(100, 100));
    // A click that moves nothing records nothing.
    C.Click(C.ViewOf({20, 15}));
    // Still the one step from the drag: undoing it did not remove it from the count, and the click
    // added none.
    EXPECT_EQ(undo->CurrentPage()->Count(), 1);
}

TEST_F(FrameFixture, MoveSnapsToTheGrid)
{
    Load(Ctl("a", "Label", 10, 10, 50, 20, 0));
    C.Worker->Params().SetIsSnapToGrid(true);
    C.Worker->Params().SetSnapGridSize(10);
    // The grid alone (the page margins would be alignment candidates here).
    C.Worker->Params().SetIsSnapAlign(false);
    struct Row {
        QPointF Start;
        QPointF Delta;
        bool Ctrl;
        QPointF Expect;
    };
    // With both coordinates on the grid the move is cut to whole cells towards zero: 27 gives 20
    // and -13 gives -10, so (10, 10) goes to (30, 0). Ctrl skips the grid and gives (37, -3). From
    // x 13 the frame first has to reach the next line in the drag's direction: 18 falls short of
    // 20 and stays at 13, 21 stops at 20, and 9 stops at 10. Meanwhile y stays at 10 in spite of
    // the 40 asked for. From y 17, 21 likewise stops at 20.
    for (const Row& r : {Row{{10, 10}, {27, -13}, false, {30, 0}}, Row{{10, 10}, {27, -13}, true, {37, -3}},
                         Row{{13, 10}, {5, 40}, false, {13, 10}}, Row{{13, 10}, {8, 40}, false, {20, 10}},
                         Row{{13, 10}, {-4, 0}, false, {10, 10}}, Row{{10, 17}, {0, 4}, false, {10, 20}}}) {
        // The deltas count from the frame's present position, so it is put back at the row's start
        // each time.
        F->SetBounds(QRectF(r.Start, QSizeF(50, 20)));
        EXPECT_EQ(F->CalcMovePosition(r.Ctrl, float(r.Delta.x()), float(r.Delta.y()), 50, 20), r.Expect)
            << r.Start.x() << "," << r.Start.y() << " by " << r.Delta.x() << "," << r.Delta.y();
    }
}

} // namespace
