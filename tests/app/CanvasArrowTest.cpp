// The handles of a selected arrow or line on the shown window, driven by the user's pointer:
// dragging an end or the control point bends the curve in one undo step, straight lines snap
// their ends to each other's axes, the handles keep their screen size at every zoom, and a
// press beside the line puts them away.
#include "CanvasWindowFixture.h"
#include "components/kinds/UWireArrows.h"
#include "editor/canvas/UCurvedLineAdjuster.h"
#include "support/PageDom.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace {

// A bent arrow from (100, 100) to (260, 220) through (260, 100); a straight line from
// (100, 300) to (300, 300); a shape beside them.
const QString kArrowControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Arrow" x="100" y="100" w="10" h="10" zOrder="0">)"
    R"(<startPoint>(0,0)</startPoint><endPoint>(160,120)</endPoint><controlPoint>(160,0)</controlPoint></control>)"
    R"(<control controlID="l" controlTypeID="Line" x="100" y="300" w="10" h="10" zOrder="1">)"
    R"(<startPoint>(0,0)</startPoint><endPoint>(200,0)</endPoint></control>)"
    R"(<control controlID="s" controlTypeID="Shape" x="400" y="100" w="80" h="60" zOrder="2"/>)");

class CanvasArrowTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(kArrowControls); }
    TWireArrowBase* Line(const char* AID) const { return qobject_cast<TWireArrowBase*>(Com(QLatin1String(AID))); }
    TCurvedLineAdujster* Handles() const { return Worker()->CurveAdjuster(); }
    // A point of the line on the page.
    static QPointF PageOf(TWireArrowBase* ALine, const QPointF& APoint) { return ALine->mapToParent(APoint); }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    static void ExpectAt(const QPointF& AActual, const QPointF& AExpected)
    {
        EXPECT_NEAR(AActual.x(), AExpected.x(), 0.6) << AActual.x() << "," << AActual.y();
        EXPECT_NEAR(AActual.y(), AExpected.y(), 0.6) << AActual.x() << "," << AActual.y();
    }
};

TEST_F(CanvasArrowTest, DraggingAnEndBendsTheArrowInOneUndoStep)
{
    TWireArrowBase* a = Line("a");
    ASSERT_TRUE(a);
    const QString before = PageDom(Worker());
    const QString coordinates = a->CoordinateContent();
    // A click on the curve (t = 1/2) selects the arrow and lends it the handles.
    Click({220, 130});
    ASSERT_EQ(Root()->SelItems(), QList<TWireComponent*>{a});
    ASSERT_TRUE(Handles()->isVisible());
    EXPECT_EQ(Handles()->Arrow(), a);
    EXPECT_TRUE(Handles()->ControlPointVisible());
    const int steps = Steps();

    Mouse(QEvent::MouseMove, {260, 220}, Qt::NoButton);
    EXPECT_TRUE(Handles()->IsEndPointHot());
    Mouse(QEvent::MouseButtonPress, {260, 220}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {280, 230}, Qt::LeftButton);
    // While a handle is dragged the curve follows and the selection frame is away.
    EXPECT_TRUE(a->IsChanging());
    EXPECT_FALSE(Worker()->SelFrame()->Visible());
    ExpectAt(PageOf(a, a->EndPoint()), {280, 230});
    Mouse(QEvent::MouseMove, {300, 240}, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {300, 240}, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(a->IsChanging());
    EXPECT_TRUE(Worker()->SelFrame()->Visible());
    ExpectAt(PageOf(a, a->EndPoint()), {300, 240});
    ExpectAt(PageOf(a, a->StartPoint()), {100, 100});
    ExpectAt(PageOf(a, a->ControlPoint()), {260, 100});
    // The box still hugs the curve.
    EXPECT_EQ(a->CurveRect().topLeft(), QPointF(0, 0));
    EXPECT_NE(a->CoordinateContent(), coordinates);
    EXPECT_EQ(Steps(), steps + 1);

    // Dragging the control point bends it further, a step of its own.
    DragThrough({260, 100}, {{240, 80}, {230, 60}});
    ExpectAt(PageOf(a, a->ControlPoint()), {230, 60});
    EXPECT_EQ(Steps(), steps + 2);
    // The window's commands follow the page when the event loop idles.
    QEventLoop idle;
    QTimer::singleShot(10, &idle, &QEventLoop::quit);
    idle.exec();

    Key(Qt::Key_Z, Qt::ControlModifier);
    ExpectAt(PageOf(a, a->ControlPoint()), {260, 100});
    ExpectAt(PageOf(a, a->EndPoint()), {300, 240});
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(a->CoordinateContent(), coordinates);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
    // The handles follow the undone points.
    ExpectAt(Handles()->EndAbsolutePoint(), Worker()->ContentToScene({260, 220}));
}

TEST_F(CanvasArrowTest, StraightLinesSnapTheirEndsToTheOtherEndsAxes)
{
    TWireArrowBase* l = Line("l");
    ASSERT_TRUE(l && l->IsCurved());
    Click({200, 300});
    ASSERT_TRUE(Handles()->isVisible());
    // A straight line has no control handle.
    EXPECT_FALSE(Handles()->ControlPointVisible());

    // Within 10 units of the end's x, the start makes the line exactly vertical.
    DragThrough({100, 300}, {{200, 260}, {295, 240}});
    ExpectAt(PageOf(l, l->StartPoint()), {300, 240});
    ExpectAt(PageOf(l, l->ControlPoint()), {300, 270});
    // Near in both axes only the x snap applies: the ends never fall onto each other.
    DragThrough({300, 240}, {{304, 290}, {306, 305}});
    ExpectAt(PageOf(l, l->StartPoint()), {300, 305});
    ExpectAt(PageOf(l, l->EndPoint()), {300, 300});
    // Away from both axes the end goes where the pointer is.
    DragThrough({300, 305}, {{250, 250}});
    ExpectAt(PageOf(l, l->StartPoint()), {250, 250});
    ExpectAt(PageOf(l, l->ControlPoint()), {275, 275});
    SaveAndReopenEqual();
}

TEST_F(CanvasArrowTest, HandlesKeepTheirScreenSizeAndAPressBesideThemPutsThemAway)
{
    TWireArrowBase* a = Line("a");
    Worker()->SetScaleValue(2);
    QApplication::processEvents();
    Click({220, 130});
    ASSERT_TRUE(Handles()->isVisible());
    // At zoom 2, six screen pixels beside the start point are three page units: still the handle.
    DragThrough({97, 100}, {{90, 95}, {80, 90}});
    ExpectAt(PageOf(a, a->StartPoint()), {80, 90});
    Worker()->SetScaleValue(1);
    QApplication::processEvents();

    // A press on the empty part of the arrow's box goes to the page: handles away, nothing selected.
    Click({120, 200});
    EXPECT_FALSE(Handles()->isVisible());
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    // Selecting the shape afterwards leaves the handles away.
    Click({220, 130});
    ASSERT_TRUE(Handles()->isVisible());
    Click({440, 130});
    EXPECT_EQ(Root()->SelItems(), QList<TWireComponent*>{Com(QStringLiteral("s"))});
    EXPECT_FALSE(Handles()->isVisible());
}

} // namespace
