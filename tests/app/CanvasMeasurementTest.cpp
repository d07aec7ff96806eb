// Distances on the shown window: Ctrl held over the page measures from the selection (or
// the page) to the component under the pointer; dragging the selection measures to its
// aligned neighbours. The numbers are read from the overlay as it shows them.
#include "CanvasWindowFixture.h"

#include "Libs/KvComs/KVControls.h"
#include "editor/canvas/UMeasurementLayer.h"
#include "editor/canvas/UMeasurementManager.h"

#include <QWheelEvent>

namespace {

const QString kMeasureControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="100" y="100" w="80" h="40" zOrder="0"/>)"
    R"(<control controlID="b" controlTypeID="Shape" x="300" y="100" w="80" h="40" zOrder="1"/>)"
    R"(<control controlID="c" controlTypeID="Shape" x="100" y="250" w="80" h="40" zOrder="2"/>)"
    R"(<control controlID="d" controlTypeID="Shape" x="300" y="20" w="40" h="30" zOrder="3"/>)");

class CanvasMeasurementTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        GetAppOption()->IsOpenMeasureMent = true;
        OpenPageWith(kMeasureControls);
        Worker()->Params().SetIsSnapToGrid(false);
        Worker()->Params().SetIsSnapAlign(false);
    }
    void TearDown() override
    {
        GetAppOption()->IsOpenMeasureMent = true;
        CanvasWindowTest::TearDown();
    }
    TMeasureMentManager* M() const { return W()->Parts().MeasureManager; }
    QStringList Shown() const
    {
        QStringList texts = M()->Layer()->ShownTexts();
        texts.sort();
        return texts;
    }
    // Every number laid out, whether or not its label fits into the view.
    QStringList Texts() const
    {
        QStringList texts;
        for (const TMeasuringLineLayout& l : M()->Layer()->Lines())
            texts << l.Text;
        texts.sort();
        return texts;
    }
    // The pointer moved to a page point with Ctrl held (and whatever else is given).
    void HoverWithCtrl(const QPointF& AContent, Qt::KeyboardModifiers AMore = Qt::NoModifier)
    {
        Mouse(QEvent::MouseMove, AContent + QPointF(1, 0), Qt::NoButton, Qt::ControlModifier | AMore);
        Mouse(QEvent::MouseMove, AContent, Qt::NoButton, Qt::ControlModifier | AMore);
    }
    void WheelZoomIn()
    {
        QWidget* vp = Area()->viewport();
        const QPointF at(50, 50);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
        QApplication::processEvents();
    }
};

TEST_F(CanvasMeasurementTest, CtrlOverAComponentShowsItsDistanceFromTheSelection)
{
    ASSERT_TRUE(M());
    ASSERT_TRUE(M()->Layer());
    EXPECT_EQ(M()->Layer()->parentWidget(), Area()->viewport());
    Click({140, 120});
    ASSERT_EQ(Root()->SelItems().size(), 1);

    QTest::keyPress(Area()->viewport(), Qt::Key_Control);
    HoverWithCtrl({340, 120});
    EXPECT_TRUE(M()->IsMeasuring());
    EXPECT_TRUE(M()->Layer()->isVisible());
    EXPECT_EQ(Shown(), QStringList{"120"}) << "from a's right edge to b's left edge";
    HoverWithCtrl({140, 270});
    EXPECT_EQ(Shown(), QStringList{"110"}) << "from a's bottom to c's top";
    // Right of and above the selection: a line at d's middle each way, and a's right and top
    // edges drawn out to reach d.
    HoverWithCtrl({320, 35});
    EXPECT_EQ(Shown(), (QStringList{"120", "50"}));
    EXPECT_EQ(M()->Layer()->Cords().size(), 2u);
    HoverWithCtrl({250, 500});
    EXPECT_TRUE(Shown().isEmpty()) << "nothing under the pointer";

    QTest::keyRelease(Area()->viewport(), Qt::Key_Control);
    QApplication::processEvents();
    EXPECT_FALSE(M()->IsMeasuring());
    EXPECT_TRUE(M()->Layer()->IsEmpty());

    // Ctrl and Alt together show nothing.
    HoverWithCtrl({340, 120}, Qt::AltModifier);
    EXPECT_TRUE(M()->Layer()->IsEmpty());

    // With nothing selected the distances run to the page's edges.
    Key(Qt::Key_Escape);
    ASSERT_TRUE(Root()->SelItems().isEmpty());
    HoverWithCtrl({340, 120});
    const QSizeF page = Worker()->GetContentSize();
    QStringList edges{"300", "100", QString::number(qRound(page.width()) - 380), QString::number(qRound(page.height()) - 140)};
    edges.sort();
    EXPECT_EQ(Texts(), edges);
    EXPECT_TRUE(Shown().contains("300") && Shown().contains("100")) << "the labels in view are shown";

    // Every component of the group selected: nothing to measure against.
    Key(Qt::Key_A, Qt::ControlModifier);
    HoverWithCtrl({340, 120});
    EXPECT_TRUE(M()->Layer()->IsEmpty());
}

TEST_F(CanvasMeasurementTest, NumbersStayInPageUnitsAtEveryZoom)
{
    Click({140, 120});
    while (Worker()->ScaleValue() < 2)
        WheelZoomIn();
    ASSERT_FLOAT_EQ(Worker()->ScaleValue(), 2);
    HoverWithCtrl({340, 120});
    EXPECT_EQ(Texts(), QStringList{"120"});
    // The line runs on screen from a's right edge to b's left edge, at b's middle.
    ASSERT_EQ(M()->Layer()->Lines().size(), 1u);
    const TMeasuringLineLayout& line = M()->Layer()->Lines().front();
    const QPointF from = Area()->SceneToView(Worker()->ContentToScene({180, 120}));
    EXPECT_NEAR(line.Bounds.left(), from.x(), 1);
    EXPECT_NEAR(line.Bounds.width(), 240, 1) << "120 page units at 200 %";
    EXPECT_NEAR(line.Bounds.center().y(), from.y(), 1);

    // A wheel turn drops the overlay.
    WheelZoomIn();
    EXPECT_TRUE(M()->Layer()->IsEmpty());
}

TEST_F(CanvasMeasurementTest, TheStatusBarSwitchTurnsMeasuringOffAndOn)
{
    TKVSpeedButton* button = W()->findChild<TKVSpeedButton*>(QStringLiteral("Btn_MeasureMentSwitch"));
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    EXPECT_TRUE(button->IsChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(button->IsChecked());
    EXPECT_FALSE(GetAppOption()->IsOpenMeasureMent) << "the choice goes to the options";

    Click({140, 120});
    HoverWithCtrl({340, 120});
    EXPECT_TRUE(M()->Layer()->IsEmpty());
    EXPECT_FALSE(M()->IsMeasuring());

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(GetAppOption()->IsOpenMeasureMent);
    HoverWithCtrl({340, 120});
    EXPECT_EQ(Shown(), QStringList{"120"});
}

TEST_F(CanvasMeasurementTest, DraggingTheSelectionMeasuresToItsAlignedNeighbours)
{
    Click({140, 120});
    Mouse(QEvent::MouseMove, {140, 120}, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, {140, 120}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {141, 121}, Qt::LeftButton);
    EXPECT_TRUE(M()->Layer()->IsEmpty()) << "one pixel is no drag yet";
    Mouse(QEvent::MouseMove, {142, 120}, Qt::LeftButton);
    ASSERT_TRUE(Worker()->SelFrame()->Moving());
    EXPECT_EQ(Shown(), (QStringList{"110", "118"})) << "to b on the right, to c below";
    Mouse(QEvent::MouseButtonRelease, {142, 120}, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_TRUE(M()->Layer()->IsEmpty()) << "the release with a selection clears it";
    EXPECT_EQ(Bounds("a"), QRectF(102, 100, 80, 40));
}

} // namespace
