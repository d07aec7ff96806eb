// The graffiti's in-place editor on the shown window, driven by the user's pointer: a double
// click opens it, strokes drawn with the mouse are cut at the drawing area's border, and
// OK (or a press on the grey), Cancel and Clear end it; a kept drawing is one undo step.
#include "CanvasWindowFixture.h"
#include "components/kinds/UGraffitiCanvas.h"
#include "components/kinds/UWireGraffiti.h"
#include "support/PageDom.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace {

const QString kGraffitiControls = QStringLiteral(
    R"(<control controlID="g" controlTypeID="Graffiti" x="50" y="60" w="200" h="150" zOrder="0"/>)"
    R"(<control controlID="s" controlTypeID="Shape" x="400" y="100" w="80" h="60" zOrder="1"/>)");

class CanvasGraffitiTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(kGraffitiControls); }
    TWireGraffiti* G() const { return qobject_cast<TWireGraffiti*>(Com(QStringLiteral("g"))); }
    TGraffitiCanvas* Editor() const { return dynamic_cast<TGraffitiCanvas*>(Worker()->CurrentComponentEditor()); }
    int Steps() const { return Worker()->GetUndoManager()->CurrentPage()->Header(); }
    // Lets the editor's delayed close and the window's idle work run.
    static void Idle(int AMs = 150)
    {
        QEventLoop loop;
        QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void OpenEditor()
    {
        DoubleClick({150, 135});
        ASSERT_TRUE(Editor()) << "the double click opens the editor";
    }
    // A button of the editor's bar, in page content coordinates.
    QPointF ButtonAt(TGraffitiCanvas::TButton AButton) const
    {
        return Worker()->SceneToContent(Editor()->mapToScene(Editor()->ButtonRect(AButton).center()));
    }
};

TEST_F(CanvasGraffitiTest, StrokesDrawnWithTheMouseAreKeptInOneUndoStep)
{
    const QString before = PageDom(Worker());
    const int steps = Steps();
    OpenEditor();
    // The drawing area is the graffiti's rectangle.
    EXPECT_EQ(Worker()->SceneToContent(Editor()->mapToScene(Editor()->DrawRect().topLeft())), QPointF(50, 60));
    // Drawing-area (20, 20) is page (70, 80).
    DragThrough({70, 80}, {{100, 90}, {130, 100}});
    EXPECT_EQ(Editor()->PointList().size(), 3);
    // A click without a move is a stroke of one point.
    Click({60, 180});
    // A press on the grey beside the area keeps the drawing.
    Click({350, 400});
    Idle();
    EXPECT_FALSE(Worker()->CurrentComponentEditor());
    EXPECT_EQ(G()->PointListContent(), QStringLiteral("(22,22,1)|(52,32,2)|(82,42,2)|(12,122,1)"));
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Worker()->CurrentPage()->IsModified());

    // Opened again, the drawing shows where it was drawn.
    OpenEditor();
    EXPECT_EQ(Editor()->PointList().first().X, 20);
    EXPECT_EQ(Editor()->PointList().first().Y, 20);
    // Cancel drops what was drawn meanwhile.
    DragThrough({100, 150}, {{120, 160}});
    Click(ButtonAt(TGraffitiCanvas::TButton::Cancel));
    Idle();
    EXPECT_FALSE(Worker()->CurrentComponentEditor());
    EXPECT_EQ(G()->PointList().size(), 4);
    EXPECT_EQ(Steps(), steps + 1);

    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(G()->PointList().isEmpty());
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
}

TEST_F(CanvasGraffitiTest, StrokesLeavingTheAreaEndOnItsBorderAndStartAgainWhereTheyComeBack)
{
    OpenEditor();
    // Out through the right edge (page x 250) while moving up, back in lower down.
    DragThrough({230, 100}, {{240, 95}, {270, 85}, {280, 120}, {240, 130}, {230, 135}});
    const TGraffitiPointList& p = Editor()->PointList();
    ASSERT_EQ(p.size(), 6);
    const auto expect = [&](int i, double x, double y, int type) {
        EXPECT_NEAR(p[i].X, x, 1e-3) << i;
        EXPECT_NEAR(p[i].Y, y, 1e-3) << i;
        EXPECT_EQ(p[i].CoordinateType, type) << i;
    };
    expect(0, 180, 40, 1);
    expect(1, 190, 35, 2);
    expect(2, 200, 35 - 10.0 / 3, 2); // the crossing on the right edge
    expect(3, 200, 70 - 10.0 / 4, 1); // a new stroke where it came back
    expect(4, 190, 70, 2);
    expect(5, 180, 75, 2);

    // Clear, then OK: an empty drawing, kept as one step only when there was one before.
    const int steps = Steps();
    Click(ButtonAt(TGraffitiCanvas::TButton::Clear));
    EXPECT_TRUE(Editor()->PointList().isEmpty());
    Click(ButtonAt(TGraffitiCanvas::TButton::Ok));
    Idle();
    EXPECT_FALSE(Worker()->CurrentComponentEditor());
    EXPECT_EQ(G()->PointListContent(), QString());
    EXPECT_EQ(Steps(), steps);
}

TEST_F(CanvasGraffitiTest, TheBarKeepsItsScreenSizeAndSavingKeepsTheOpenDrawing)
{
    OpenEditor();
    Worker()->SetScaleValue(2);
    QApplication::processEvents();
    ASSERT_TRUE(Editor());
    const QRectF ok = Editor()->ButtonRect(TGraffitiCanvas::TButton::Ok);
    const QRectF inScene = Editor()->mapRectToScene(ok);
    EXPECT_NEAR(inScene.width(), TGraffitiCanvas::kButtonSize, 0.01);
    // Right-aligned with the drawing area, six screen pixels under it.
    const QRectF area = Editor()->mapRectToScene(Editor()->DrawRect());
    const QRectF bar = Editor()->mapRectToScene(Editor()->BarRect());
    EXPECT_NEAR(bar.right(), area.right(), 2);
    EXPECT_NEAR(bar.top() - area.bottom(), 6, 1);
    Worker()->SetScaleValue(1);
    QApplication::processEvents();

    DragThrough({70, 80}, {{90, 100}});
    // Saving closes the editor and keeps what was drawn.
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(Worker()->CurrentComponentEditor());
    EXPECT_EQ(G()->PointList().size(), 2);
    SaveAndReopenEqual();
    EXPECT_EQ(G()->PointListContent(), QStringLiteral("(22,22,1)|(42,42,2)"));
}

} // namespace
