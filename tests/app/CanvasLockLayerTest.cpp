// A team page closed to editing: the layer over the canvas swallows the user's presses,
// explains itself on a click and offers the lock; the rulers take no new guide line.
#include "CanvasWindowFixture.h"

#include "editor/canvas/UWireLockLayer.h"
#include "editor/canvas/UWireRulers.h"

#include <QLabel>
#include <QWindow>

namespace {

const QString kLockControls = QStringLiteral(
    R"(<control controlID="a" controlTypeID="Shape" x="100" y="100" w="80" h="40" zOrder="0"/>)");

class CanvasLockLayerTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(kLockControls); }
    TWirePageWorkContainer* Box() const { return W()->Parts().PageWorkContainer; }
    TWirePageWorkerLockLayer* Layer() const { return Box()->LockLayer(); }
    bool SelectedA() const { return Worker()->ActiveGroup()->SelItems().contains(Com("a")); }
    // A click that the window dispatches to whatever lies under the point.
    void ClickPage(const QPointF& AContent)
    {
        const QPoint at = Area()->viewport()->mapTo(W(), ViewOf(AContent));
        QTest::mouseClick(W()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    void ClickOn(QWidget* AWidget, QPoint AAt = QPoint(-1, -1))
    {
        QTest::mouseClick(AWidget, Qt::LeftButton, Qt::NoModifier, AAt.x() < 0 ? AWidget->rect().center() : AAt);
        QApplication::processEvents();
    }
    static bool Shows(QWidget* AWidget, TAlphaColor AColor) { return PaintsColour(AWidget, AColor); }
};

TEST_F(CanvasLockLayerTest, LockedPageSwallowsPressesAndExplains)
{
    Box()->ApplyPageLock(true, false);
    ASSERT_TRUE(Layer()->IsLocked());
    EXPECT_TRUE(Layer()->isVisible());
    EXPECT_EQ(Layer()->geometry(), Area()->viewport()->rect()) << "it covers the canvas";
    EXPECT_EQ(Layer()->cursor().shape(), Qt::ForbiddenCursor);

    ClickPage({140, 120});
    EXPECT_FALSE(SelectedA()) << "the press never reaches the component";
    ASSERT_TRUE(Layer()->IsInfoShown()) << "a click explains";
    EXPECT_EQ(Layer()->MessageText()->text(), "The current page can't be edited.");
    EXPECT_EQ(Layer()->LockText()->text(), "Click here to edit.");

    ClickOn(Layer()->Panel(), QPoint(20, 20));
    EXPECT_TRUE(Layer()->IsInfoShown()) << "a click on the panel leaves it open";
    ClickOn(Layer()->CloseIcon());
    EXPECT_FALSE(Layer()->IsInfoShown());

    int asked = 0;
    Layer()->OnChangeLock = [&](QObject*) { ++asked; };
    ClickPage({220, 250});
    ASSERT_TRUE(Layer()->IsInfoShown());
    ClickOn(Layer()->LockText());
    EXPECT_EQ(asked, 1);

    // The sign: orange-red when the user may not take the lock, dark grey when they may.
    Layer()->SetIsCanUnlock(false);
    EXPECT_TRUE(Shows(Layer()->LockSign(), 0xFFFD5402));
    Layer()->SetIsCanUnlock(true);
    EXPECT_TRUE(Shows(Layer()->LockSign(), 0xFF444444));
    EXPECT_FALSE(Shows(Layer()->LockSign(), 0xFFFD5402));

    // The same lock again still hides the panel.
    Layer()->SetIsLocked(true);
    EXPECT_FALSE(Layer()->IsInfoShown());

    // The rulers take no new guide line while the page is locked.
    Key(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(Box()->IsShowRuler());
    QWidget* strip = Box()->RulerManager()->HoriRuler()->Content();
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, QPoint(60, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 80), strip->mapToGlobal(QPointF(60, 80)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, QPoint(60, 80));
    EXPECT_TRUE(Box()->GuideLineButtons().isEmpty());
    EXPECT_TRUE(Box()->DefaultButton(true)->IsLocked());

    // Editable again: presses reach the page.
    Box()->ApplyPageLock(true, true);
    EXPECT_FALSE(Layer()->isVisible());
    ClickPage({140, 120});
    EXPECT_TRUE(SelectedA());
    // Outside a team project a lock notice never closes the page.
    Box()->ApplyPageLock(false, false);
    EXPECT_FALSE(Layer()->IsLocked());
}

} // namespace
