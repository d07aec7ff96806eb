// Rulers and guide lines on the shown window: Ctrl+R and Ctrl+H, a line pulled out of a
// ruler and out of the fixed handle, moved, snapped to, locked and deleted by its menu,
// dragged off the page, kept with the page through saving and reopening, and the same
// page position after zooming and scrolling.
#include "CanvasWindowFixture.h"

#include "editor/canvas/UWireRulers.h"
#include "editor/canvas/UWireSnapAlign.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace {

const QString kGuideControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="300" y="300" w="80" h="40" zOrder="0"/>)");

void SendGlobal(QWidget* AWidget, QEvent::Type AType, const QPointF& AGlobal, Qt::MouseButtons AButtons,
                Qt::MouseButton AButton = Qt::LeftButton)
{
    QMouseEvent e(AType, AWidget->mapFromGlobal(AGlobal), AGlobal, AType == QEvent::MouseMove ? Qt::NoButton : AButton,
                  AButtons, Qt::NoModifier);
    QApplication::sendEvent(AWidget, &e);
}

void Send(QWidget* AWidget, QEvent::Type AType, const QPointF& ALocal, Qt::MouseButtons AButtons,
          Qt::MouseButton AButton = Qt::LeftButton)
{
    SendGlobal(AWidget, AType, AWidget->mapToGlobal(ALocal), AButtons, AButton);
}

// A drag that stays with the widget pressed, as the pointer grab does; the points are
// given where the widget stood at the press.
void DragOn(QWidget* AWidget, const QPointF& AFrom, const QList<QPointF>& AThrough)
{
    QPointer<QWidget> w(AWidget);
    const QPointF origin = AWidget->mapToGlobal(QPointF(0, 0));
    SendGlobal(AWidget, QEvent::MouseButtonPress, origin + AFrom, Qt::LeftButton);
    for (const QPointF& p : AThrough)
        if (w)
            SendGlobal(w, QEvent::MouseMove, origin + p, Qt::LeftButton);
    if (w)
        SendGlobal(w, QEvent::MouseButtonRelease, origin + (AThrough.isEmpty() ? AFrom : AThrough.last()), Qt::NoButton);
    QApplication::processEvents();
}

class CanvasGuideLineTest : public CanvasWindowTest {
protected:
    void SetUp() override
    {
        OpenPageWith(kGuideControls);
        Worker()->Params().SetIsSnapToGrid(false);
        Worker()->Params().SetIsSnapAlign(true);
    }
    TWirePageWorkContainer* Box() const { return W()->Parts().PageWorkContainer; }
    TRuler* Hori() const { return Box()->RulerManager()->HoriRuler(); }
    TRuler* Vert() const { return Box()->RulerManager()->VertRuler(); }
    // A point of the page in a ruler strip's coordinates along it, at depth 10.
    QPointF OnHoriRuler(double AContentX) const
    {
        const QPoint g = Area()->viewport()->mapToGlobal(ViewOf({AContentX, 0}));
        return QPointF(Hori()->Content()->mapFromGlobal(g).x(), 10);
    }
    QPointF OnVertRuler(double AContentY) const
    {
        const QPoint g = Area()->viewport()->mapToGlobal(ViewOf({0, AContentY}));
        return QPointF(10, Vert()->Content()->mapFromGlobal(g).y());
    }
    // A content point in the coordinates of another widget.
    QPointF At(QWidget* AWidget, const QPointF& AContent) const
    {
        return AWidget->mapFromGlobal(Area()->viewport()->mapToGlobal(ViewOf(AContent)));
    }
    // Pulls a horizontal line out of the top ruler down to the page's y.
    TGuideLineButton* PullFromTopRuler(double AX, double AY)
    {
        const int count = int(Box()->GuideLineButtons().size());
        QWidget* strip = Hori()->Content();
        DragOn(strip, OnHoriRuler(AX), {At(strip, {AX, AY / 2}), At(strip, {AX, AY})});
        return Box()->GuideLineButtons().size() > count ? Box()->GuideLineButtons().last() : nullptr;
    }
    QList<float> Values() const
    {
        QList<float> out;
        for (const TGuideLineValue& v : Box()->GuideLineValues())
            out << v.Value;
        return out;
    }
};

TEST_F(CanvasGuideLineTest, PulledFromTheRulerSnappedToMovedAndDeleted)
{
    ASSERT_FALSE(Box()->IsShowRuler());
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(Box()->IsShowRuler()) << "Ctrl+R shows the rulers";
    EXPECT_TRUE(Hori()->isVisible() && Vert()->isVisible());

    TGuideLineButton* line = PullFromTopRuler(100, 200);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->IsHori()) << "out of the top ruler comes a horizontal line";
    EXPECT_EQ(line->parentWidget(), Vert()->Content()) << "its handle sits on the left ruler";
    EXPECT_TRUE(Box()->IsShowGuideLines());
    EXPECT_TRUE(line->Line()->isVisible());
    ASSERT_EQ(Worker()->GuideLineList().size(), 1);
    EXPECT_EQ(Worker()->GuideLineList()[0].Value, 200);
    EXPECT_EQ(line->AbsoluteOffsetValue(), 200);
    EXPECT_TRUE(Worker()->CurrentPage()->IsModified());

    // The component's top snaps to it, without a drawn alignment line.
    DragThrough({340, 320}, {{340, 260}, {340, 222}});
    EXPECT_EQ(Bounds("a").top(), 200);

    // Its handle moves it by 30.
    DragOn(line, {10, 4}, {{10, 20}, {10, 34}});
    EXPECT_EQ(line->AbsoluteOffsetValue(), 230);
    EXPECT_EQ(Worker()->GuideLineList()[0].Value, 230);

    // Locked by its menu, it no longer moves; then it is deleted by the menu.
    QMenu* menu = W()->Parts().GuideLineMenu;
    Send(line->Line(), QEvent::MouseButtonPress, {2, 40}, Qt::RightButton, Qt::RightButton);
    Send(line->Line(), QEvent::MouseButtonRelease, {2, 40}, Qt::NoButton, Qt::RightButton);
    QApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(Box()->CurrentGuidelineButton(), line);
    menu->hide();
    W()->Action("Act_LockGuideLine")->trigger();
    EXPECT_TRUE(line->IsLocked());
    DragOn(line, {10, 4}, {{10, 40}});
    EXPECT_EQ(line->AbsoluteOffsetValue(), 230) << "a locked line stays";
    W()->Action("Act_LockGuideLine")->trigger();
    EXPECT_FALSE(line->IsLocked());

    // Dragged off the page area, it goes.
    QPointer<TGuideLineButton> gone = line;
    DragOn(line->Line(), {40, 2}, {{40, -100}, At(line->Line(), {40, -400})});
    QApplication::processEvents();
    EXPECT_TRUE(Box()->GuideLineButtons().isEmpty());
    EXPECT_TRUE(Worker()->GuideLineList().isEmpty());

    // Out of the fixed handle only after more than 3 pixels.
    TGuideLineDefaultButton* fixed = Box()->DefaultButton(true);
    ASSERT_TRUE(fixed->isVisible());
    DragOn(fixed, {4, 10}, {{4, 13}, {7, 10}});
    EXPECT_TRUE(Box()->GuideLineButtons().isEmpty());
    const QPointF to = At(fixed, {150, 100});
    DragOn(fixed, {4, 10}, {{8, 10}, to});
    ASSERT_EQ(Box()->GuideLineButtons().size(), 1);
    EXPECT_TRUE(Box()->GuideLineButtons()[0]->IsHori());
    EXPECT_EQ(Box()->GuideLineButtons()[0]->AbsoluteOffsetValue(), 150);

    Key(Qt::Key_H, Qt::ControlModifier);
    EXPECT_FALSE(Box()->IsShowGuideLines()) << "Ctrl+H hides them";
    EXPECT_FALSE(Box()->GuideLineButtons()[0]->Line()->isVisible());
}

TEST_F(CanvasGuideLineTest, KeptWithThePageAndAtTheSamePlaceAfterZoomAndScroll)
{
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_NE(PullFromTopRuler(100, 180), nullptr);
    TGuideLineDefaultButton* fixed = Box()->DefaultButton(true);
    DragOn(fixed, {4, 10}, {{9, 10}, At(fixed, {260, 100})});
    ASSERT_EQ(Values(), (QList<float>{180, 260}));

    // Zoomed in and scrolled to the right: each line keeps its page position, and its
    // position reads back the same (it used to drift by the scrolled part).
    Worker()->SetScaleValue(2);
    QApplication::processEvents();
    QScrollBar* bar = Area()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    for (double v : {0.0, 37.0, 260.0, 999.0})
        EXPECT_EQ(Box()->RulerToPageValue(true, Box()->PageToRulerValue(true, v)), v) << v;
    Box()->ResetGuideLines();
    EXPECT_EQ(Values(), (QList<float>{180, 260}));
    const QList<TGuideLineValue> snap = Worker()->GuideLineList();
    ASSERT_EQ(snap.size(), 2);
    EXPECT_NEAR(snap[1].Value, 260, 0.01) << "snapping sees the same page position";

    // Saved while scrolled, reopened: the same lines at the same places.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    QApplication::processEvents();
    EXPECT_EQ(Values(), (QList<float>{180, 260}));
    EXPECT_EQ(Worker()->GuideLineList().size(), 2);
}

TEST(RulerTicksTest, TicksAndLabelsFollowTheZoom)
{
    const auto count = [](const std::vector<TRulerTick>& T, double ADepth) {
        return std::count_if(T.begin(), T.end(), [&](const TRulerTick& t) { return t.Depth == ADepth; });
    };
    // Zoom 1, pixels: a tick every 10, mid ticks every 50, labels every 100.
    TRulerGeometry g{true, TWireRulerMode::rmPixel, 1, 0, 10, 1000};
    std::vector<TRulerTick> t = RulerTicks(g);
    ASSERT_EQ(t.size(), 101u);
    EXPECT_TRUE(t[0].IsOrigin);
    EXPECT_TRUE(t[0].Label.isEmpty());
    EXPECT_EQ(t[5].Depth, 9.5);
    EXPECT_EQ(t[3].Depth, 14.5);
    EXPECT_EQ(t[10].Label, "100");
    EXPECT_EQ(t[20].Label, "200");
    EXPECT_TRUE(t[99].Label.isEmpty());
    EXPECT_TRUE(t[100].Label.isEmpty()) << "too near the end of the ruler";
    g.IsHori = false;
    EXPECT_EQ(RulerTicks(g)[3].Depth, 15);
    // Zoom 0.25: labels every 20 ticks, no minor ticks; zoom 0.05: every 60, nothing else.
    g = {true, TWireRulerMode::rmPixel, 0.25, 0, 2.5, 1000};
    t = RulerTicks(g);
    EXPECT_EQ(RulerLabelStep(TWireRulerMode::rmPixel, 0.25), 20);
    EXPECT_EQ(count(t, 14.5), 0);
    const auto index = [&](int AIndex) {
        return std::find_if(t.begin(), t.end(), [&](const TRulerTick& x) { return x.Index == AIndex; })->Label;
    };
    EXPECT_EQ(index(20), "200");
    EXPECT_EQ(index(10), "") << "mid tick, no label";
    g = {true, TWireRulerMode::rmPixel, 0.05, 0, 0.5, 1000};
    t = RulerTicks(g);
    EXPECT_EQ(count(t, 9.5) + count(t, 14.5), 0);
    EXPECT_EQ(RulerLabelStep(TWireRulerMode::rmPixel, 0.05), 60);
    // Percent at 0.5: labels 20, 40 and mid ticks from 14.5; left of the origin they count up.
    g = {true, TWireRulerMode::rmPercent, 0.5, 200, 5, 800};
    t = RulerTicks(g);
    const auto at = [&](int AIndex, bool AForward) {
        return *std::find_if(t.begin(), t.end(), [&](const TRulerTick& x) {
            return x.Index == AIndex && (x.Pos >= g.Origin) == AForward;
        });
    };
    EXPECT_EQ(at(20, true).Label, "20");
    EXPECT_EQ(at(5, true).Depth, 14.5);
    EXPECT_EQ(at(20, false).Label, "20");
    // Pixels left of the origin are positive distances.
    g = {true, TWireRulerMode::rmPixel, 1, 300, 10, 1000};
    t = RulerTicks(g);
    EXPECT_EQ(std::find_if(t.begin(), t.end(), [](const TRulerTick& x) { return x.Pos == 200; })->Label, "100");
}

TEST_F(CanvasGuideLineTest, EachPageHasItsOwnLinesAndALineLetsTheGripsThrough)
{
    Key(Qt::Key_R, Qt::ControlModifier);
    TWirePage* first = Worker()->CurrentPage();
    TWirePage* second = nullptr;
    for (TWirePage* p : W()->Parts().ProjectManager->GetDocument()->GetAllPages())
        if (p->Title() == "Second")
            second = p;
    ASSERT_TRUE(first && second);
    // A vertical line exactly through a's right edge, where its right grip sits.
    TGuideLineDefaultButton* fixed = Box()->DefaultButton(true);
    DragOn(fixed, {4, 10}, {{9, 10}, At(fixed, {380, 100})});
    ASSERT_EQ(Values(), QList<float>{380});

    ASSERT_TRUE(OpenPageFromTree(second));
    EXPECT_TRUE(Box()->GuideLineButtons().isEmpty()) << "the second page has none";
    EXPECT_TRUE(Worker()->GuideLineList().isEmpty());
    ASSERT_TRUE(OpenPageFromTree(first));
    ASSERT_EQ(Values(), QList<float>{380}) << "back on the first page, its line is back";

    // The press on the line over the selected component's right grip sizes the component.
    Click({340, 320});
    ASSERT_TRUE(Worker()->ActiveGroup()->SelItems().contains(Com("a")));
    TGuideLine* line = Box()->GuideLineButtons()[0]->Line();
    ASSERT_TRUE(line->isVisible());
    const QPointF grip = At(line, {380, 320});
    ASSERT_TRUE(line->rect().contains(grip.toPoint()));
    DragOn(line, grip, {grip + QPointF(10, 0), grip + QPointF(40, 0)});
    EXPECT_EQ(Bounds("a").width(), 120) << "the frame took the drag";
    EXPECT_EQ(Values(), QList<float>{380}) << "the line stayed";
}

TEST_F(CanvasGuideLineTest, RulerMenuSwitchesToPercentWhereNoDistanceLabelShows)
{
    Key(Qt::Key_R, Qt::ControlModifier);
    QWidget* strip = Hori()->Content();
    // Ticks every 10 from the page's edge: a full one at 100, a mid one at 50.
    const QImage painted = strip->grab().toImage();
    const int origin = int(std::nearbyint(Box()->RulerOrigin(true)));
    ASSERT_LT(origin + 100, painted.width());
    EXPECT_EQ(painted.pixel(origin - 1 + 100, 2), 0xFFB9B9B9u);
    EXPECT_EQ(painted.pixel(origin - 1 + 50, 5), 0xFFFFFFFFu) << "a mid tick starts lower";
    EXPECT_EQ(painted.pixel(origin - 1 + 50, 12), 0xFFB9B9B9u);
    if (origin > 0) {
        EXPECT_EQ(painted.pixel(origin - 1, 5), 0xFFFE4066u) << "the origin tick";
    }

    // While a line is dragged in pixel mode its distance from the page's edge shows.
    TGuideLineDefaultButton* fixed = Box()->DefaultButton(true);
    const QPointF origin0 = fixed->mapToGlobal(QPointF(0, 0));
    SendGlobal(fixed, QEvent::MouseButtonPress, origin0 + QPointF(4, 10), Qt::LeftButton);
    SendGlobal(fixed, QEvent::MouseMove, origin0 + QPointF(9, 10), Qt::LeftButton);
    SendGlobal(fixed, QEvent::MouseMove, fixed->mapToGlobal(At(fixed, {120, 100})), Qt::LeftButton);
    EXPECT_TRUE(Box()->ValueShower()->isVisible());
    EXPECT_EQ(Box()->ValueShower()->Text(), "120");
    SendGlobal(fixed, QEvent::MouseButtonRelease, fixed->mapToGlobal(At(fixed, {120, 100})), Qt::NoButton);
    EXPECT_FALSE(Box()->ValueShower()->isVisible());

    ASSERT_TRUE(ChooseFromMenu(
        [&] {
            QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, strip->mapTo(W(), QPoint(200, 10)));
        },
        QStringLiteral("Act_RulerModePercent")));
    EXPECT_EQ(Box()->RulerManager()->RulerMode(), TWireRulerMode::rmPercent);
    EXPECT_TRUE(W()->Action("Act_RulerModePercent")->isChecked());
    DragOn(fixed, {4, 10}, {{9, 10}, At(fixed, {200, 100})});
    EXPECT_EQ(Box()->GuideLineButtons().size(), 2);
    DragOn(Box()->GuideLineButtons()[1], {4, 4}, {{14, 4}});
    EXPECT_FALSE(Box()->ValueShower()->isVisible());
    EXPECT_EQ(Box()->GuideLineButtons()[1]->AbsoluteOffsetValue(), 210) << "the page value is kept in pixels";
}

} // namespace
