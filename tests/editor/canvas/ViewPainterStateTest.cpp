// The canvas's view paints its items without saving and restoring the painter around each
// (components keep it themselves): every other item the canvas puts in its scene (the page
// content and shell, the overlay, the selection frame, the rubber band, the group mask,
// guides, handles, the curve adjuster, link buttons) must leave the painter as it found it,
// or what it left would change how the next item draws.
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <typeinfo>

#include "CanvasTestSupport.h"
#include "Libs/KvLib/UGlobalTypes.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireCanvasLayers.h"
#include "support/PainterStateCheck.h"

namespace {

// Every item of the scene that is not a component, each painted as the view paints it:
// the differences each left, one line per item and painter.
std::string ItemsThatChangeThePainter(QGraphicsScene* AScene)
{
    std::string found;
    int painted = 0;
    for (QGraphicsItem* item : AScene->items()) {
        if (item->type() == kPainterKeepingItemType)
            continue;
        ++painted;
        if (const std::string lines = testsupport::PaintLeavesPainter(item); !lines.empty())
            found += std::string(typeid(*item).name()) + ": " + lines;
    }
    EXPECT_GT(painted, 8) << "the canvas's own items were painted";
    return found;
}

} // namespace

TEST(CanvasViewPainterState, EveryItemButTheComponentsLeavesThePainterAsItFoundIt)
{
    for (const TWirePlatform platform : {TWirePlatform::WtWeb, TWirePlatform::WtMobile, TWirePlatform::WtDesktop}) {
        SCOPED_TRACE(int(platform));
        TCanvasFixture c(platform);
        ASSERT_TRUE(c.Worker->LoadPage(
            c.AddPage(Ctl("a", "Label", 40, 40, 120, 40, 0) + Ctl("b", "Label", 300, 200, 120, 60, 1)
                          + Ctl("G", "__group__", 100, 300, 200, 100, 2,
                                "<groupChildrenDescriptors>" + Ctl("x", "Label", 0, 0, 50, 50, 0)
                                    + Ctl("y", "Label", 100, 0, 50, 50, 1) + "</groupChildrenDescriptors>"),
                      800, 600),
            false, false));
        QGraphicsScene* scene = c.Area->scene();

        // A selection with its frame and grips, and hover outlines on the overlay.
        c.Worker->SelComsInSpecifiedGroup(QString(), QStringLiteral("a,b"));
        EXPECT_EQ(ItemsThatChangeThePainter(scene), std::string()) << "with a selection";

        // The rubber band, halfway through a drag over empty page.
        c.Worker->RootGroup()->SelNone(true);
        c.Press(c.ViewOf({500, 40}));
        c.Move(c.ViewOf({560, 90}));
        c.Move(c.ViewOf({620, 140}));
        EXPECT_EQ(ItemsThatChangeThePainter(scene), std::string()) << "while a band is dragged";
        c.Release(c.ViewOf({620, 140}));

        // Editing inside a group: the mask dims all but the group.
        c.Worker->SelComsInSpecifiedGroup(QStringLiteral("G"), QStringLiteral("x"));
        ASSERT_TRUE(c.Worker->EditGroupMaskLayer()->isVisible());
        EXPECT_EQ(ItemsThatChangeThePainter(scene), std::string()) << "while a group is edited";
    }
}
