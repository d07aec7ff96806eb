// The menus of a selected line's handles on the shown window: a right click on the line or on
// one of its handles opens the component menu, whose entries act on the line (and neither
// drags a point nor records a step); a right click beside it puts the handles away and opens
// the page menu, whose entries act on the page.
#include "CanvasWindowFixture.h"
#include "components/kinds/UWireArrows.h"
#include "editor/canvas/UCurvedLineAdjuster.h"

#include <QMenu>

namespace {

// A straight line from (100, 300) to (300, 300) and a shape beside it.
const QString kLineControls = QStringLiteral(
    R"(<control controlID="l" controlTypeID="Line" x="100" y="300" w="10" h="10" zOrder="0">)"
    R"(<startPoint>(0,0)</startPoint><endPoint>(200,0)</endPoint></control>)"
    R"(<control controlID="s" controlTypeID="Shape" x="400" y="100" w="80" h="60" zOrder="1"/>)");

class CurveAdjusterMenuTest : public CanvasWindowTest {
protected:
    void SetUp() override { OpenPageWith(kLineControls); }
    TCurvedLineAdujster* Handles() const { return Worker()->CurveAdjuster(); }
    // A right click through the window as the system delivers it, then the menu's entry.
    // Returns the name of the menu that opened.
    QString RightClickAndChoose(const QPointF& AAt, const char* AAction)
    {
        auto opened = std::make_shared<QString>();
        const bool chosen = ChooseFromMenu(
            [&] {
                QWidget* vp = Area()->viewport();
                auto* watch = new QTimer(W());
                watch->setInterval(1);
                QObject::connect(watch, &QTimer::timeout, [watch, opened] {
                    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                        *opened = menu->objectName();
                        watch->stop();
                        watch->deleteLater();
                    }
                });
                watch->start();
                QTest::mouseClick(W()->windowHandle(), Qt::RightButton, Qt::NoModifier, vp->mapTo(W(), ViewOf(AAt)));
            },
            QString::fromLatin1(AAction));
        EXPECT_TRUE(chosen) << AAction;
        QApplication::processEvents();
        return *opened;
    }
    void SelectLine()
    {
        Click({200, 300});
        ASSERT_EQ(Root()->SelItems().size(), 1);
        ASSERT_TRUE(Handles()->isVisible());
    }
};

TEST_F(CurveAdjusterMenuTest, TheLineAndItsHandlesOpenTheComponentMenuBesideItThePageMenu)
{
    const QString before = PageDom(Worker());
    SelectLine();
    const int steps = Steps();
    // On a handle: the component menu; the point stays where it was and nothing is recorded.
    auto* line = qobject_cast<TWireArrowBase*>(Com("l"));
    ASSERT_NE(line, nullptr);
    const QPointF end = line->mapToParent(line->EndPoint());
    EXPECT_EQ(RightClickAndChoose(end, "Act_CopyCom"), "Pop_coms");
    EXPECT_EQ(line->mapToParent(line->EndPoint()), end);
    EXPECT_EQ(Steps(), steps) << "a right click on a handle records nothing";
    EXPECT_TRUE(Handles()->isVisible());

    // On the line: the component menu, whose Delete takes the line away.
    EXPECT_EQ(RightClickAndChoose({160, 300}, "Act_DeleteCom"), "Pop_coms");
    EXPECT_EQ(Com("l"), nullptr);
    EXPECT_FALSE(Handles()->isVisible());

    // Beside it: the handles go and the page menu's Undo brings the line back.
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Com("l"), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Com("l"), nullptr);
    SelectLine();
    EXPECT_EQ(RightClickAndChoose({200, 420}, "Act_Redo"), "Pop_WorkPageContent");
    EXPECT_FALSE(Handles()->isVisible());
    EXPECT_EQ(Com("l"), nullptr) << "the page menu's Redo deleted the line again";
    EXPECT_EQ(RightClickAndChoose({200, 420}, "Act_Undo"), "Pop_WorkPageContent");
    ASSERT_NE(Com("l"), nullptr);
    EXPECT_EQ(DomDifference(before, PageDom(Worker())).toStdString(), "");
}

} // namespace
