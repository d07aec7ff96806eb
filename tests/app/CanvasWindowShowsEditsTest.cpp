// What the window shows follows the user's edits on the page, where the component was and
// where it is: checked on the window's own pixels (what its paint events left), not on a
// fresh rendering, so a change that was never repainted shows as the stale picture it is.
#include "CanvasWindowFixture.h"

#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UWireAbstractDocument.h"

#include <QScreen>
#include <QWindow>

namespace {

constexpr QRgb kFill = 0xFF20A060;

class CanvasWindowShowsEditsTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        // A shape (its fill is drawn by an item below the component) and a plain label.
        OpenPageWith(QStringLiteral(R"(<control controlID="a" controlTypeID="Shape" x="40" y="40" w="80" h="50" zOrder="0"/>)"
                                    R"(<control controlID="b" controlTypeID="Label" x="300" y="40" w="80" h="30" zOrder="1"/>)"));
        Com("a")->SetColor(kFill);
        Shown();
    }
    // The window's pixels once the view has painted what is pending, by its own paint events.
    QImage Shown()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return W()->windowHandle()->screen()->grabWindow(W()->winId()).toImage();
    }
    // A click on the empty page: the selection's own looks leave the shape's pixels alone.
    void Deselect()
    {
        Click({600, 400});
        ASSERT_TRUE(Worker()->ActiveGroup()->SelItems().isEmpty());
    }
    bool FilledAt(const QImage& AShot, const QPointF& AContent) const
    {
        return AShot.pixel(Area()->viewport()->mapTo(W(), ViewOf(AContent))) == kFill;
    }
};

TEST_F(CanvasWindowShowsEditsTest, DeleteUndoRedoAndDragShowWhereTheShapeWasAndIs)
{
    QImage shot = Shown();
    ASSERT_TRUE(FilledAt(shot, {80, 65})) << "the shape is shown";

    Click({80, 65});
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Com("a"), nullptr);
    EXPECT_FALSE(FilledAt(Shown(), {80, 65})) << "Delete: gone from the window";

    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Com("a"), nullptr);
    Deselect();
    EXPECT_TRUE(FilledAt(Shown(), {80, 65})) << "Ctrl+Z: shown again";

    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(FilledAt(Shown(), {80, 65})) << "Ctrl+Y: gone again";
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Com("a"), nullptr);
    Deselect();

    // Dragged 150 to the right: shown where it was dropped, and no longer where it was.
    DragThrough({60, 50}, {{110, 55}, {160, 58}, {210, 50}});
    ASSERT_EQ(Com("a")->X(), 190);
    Deselect();
    shot = Shown();
    EXPECT_FALSE(FilledAt(shot, {50, 65})) << "where it was";
    EXPECT_TRUE(FilledAt(shot, {230, 65})) << "where it is";

    // Arrow keys move the selection: the window follows.
    Click({230, 65});
    const double y = Com("a")->Y();
    Key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(Com("a")->Y(), y + 10);
    Deselect();
    shot = Shown();
    EXPECT_TRUE(FilledAt(shot, {230, 95})) << "moved down by the arrow";
    EXPECT_FALSE(FilledAt(shot, {230, 45})) << "and gone from the top it left";
}

// Another page opened from the page tree while a component is selected (its frame and
// handles drawn): nothing of that selection stays in the window, which shows the new page
// as a fresh rendering of the view does, around where the frame was.
TEST_F(CanvasWindowShowsEditsTest, APageChangeLeavesNoFrameOrHandleOfTheSelectionBehind)
{
    Click({80, 65});
    ASSERT_EQ(Worker()->ActiveGroup()->SelItems().size(), 1);
    ASSERT_TRUE(Worker()->SelFrame()->Visible());
    // The frame and its handles, with room for the handles' squares, in window pixels.
    const QRect around = QRect(Area()->viewport()->mapTo(W(), ViewOf({40, 40})),
                               Area()->viewport()->mapTo(W(), ViewOf({120, 90})))
                             .adjusted(-8, -8, 8, 8);
    const QImage before = Shown();
    auto* tree = dynamic_cast<TWireProjectTree*>(W()->Parts().ProjectManager->Display());
    ASSERT_NE(tree, nullptr);
    TWirePage* second = nullptr;
    for (TWirePage* page : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (page->Title() == QLatin1String("Second"))
            second = page;
    ASSERT_NE(second, nullptr);
    const QRect caption = tree->ItemLayout(tree->FindTreeViewItem(second)).Text;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(caption.left() + 4, caption.center().y()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return Worker()->CurrentPage() == second; }));
    EXPECT_FALSE(Worker()->SelFrame()->Visible());
    const QImage shot = Shown();
    const QImage fresh = W()->grab().toImage().convertToFormat(shot.format());
    // The screen's grab ends at the screen's edge, which a window wider than the screen
    // passes: the frame's surroundings must lie in both pictures.
    ASSERT_TRUE(shot.rect().contains(around) && fresh.rect().contains(around));
    int stale = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            stale += shot.pixel(x, y) != fresh.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(stale, 0) << "pixels of the old selection left around " << around.x() << "," << around.y();
    EXPECT_NE(before.copy(around), shot.copy(around)) << "the window changed where the frame was";
}

} // namespace
