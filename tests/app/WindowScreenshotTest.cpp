// The window on a real X server (a virtual one, 1920×1080): opens a project, saves the
// window's picture as a test artefact and checks pixels of the page and the tree. Runs
// only on the xcb platform (ctest starts it under xvfb-run when that is installed).
#include "WindowTestSupport.h"

#include "PCommon/PageTree/UWireTreeView.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

class WindowScreenshotTest : public MainWindowTest {};

TEST_F(WindowScreenshotTest, TheOpenProjectShowsItsPageBesideTheTree)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
    SignIn();
    const QString file = WriteProject("Shot.wf", {"Second"});
    ASSERT_FALSE(file.isEmpty());
    TFrm_Main* w = StartWindow();
    // Without a window manager nothing maximises the window: place it by hand.
    w->setWindowState(Qt::WindowNoState);
    w->setGeometry(w->screen()->geometry());
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->OpenProjectFromFile(file, true);
    ASSERT_NE(w->PageWorker(), nullptr);
    QTest::qWait(200);

    const QImage shot = w->screen()->grabWindow(w->winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    const QString folder = QStringLiteral(WIREFOLD_BINARY_DIR "/test-artefacts");
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/main-window.png")));
    const double ratio = shot.width() / double(w->width());

    const auto pixelAt = [&](QWidget* AWidget, QPointF APoint) {
        const QPoint p = (QPointF(AWidget->mapTo(w, APoint.toPoint())) * ratio).toPoint();
        return shot.pixelColor(p).rgb() & 0xFFFFFF;
    };
    // The page: the point 20 px inside its top-left corner is the page's white.
    TWirePageWorkScrollArea* area = w->PageWorkArea();
    const QPointF inPage = area->SceneToView(w->PageWorker()->ContentToScene(QPointF(20, 20)));
    EXPECT_EQ(pixelAt(area->viewport(), inPage), 0xFFFFFFu);
    // Beside the page the work area's own background shows.
    const QPointF beside = area->SceneToView(w->PageWorker()->ContentToScene(QPointF(-20, 20)));
    EXPECT_NE(pixelAt(area->viewport(), beside), 0xFFFFFFu);
    // The page tree fills its region: white, with the open page's row marked.
    auto* tree = qobject_cast<TWireTreeView*>(w->ProjectManager()->Display()->GetControl());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(w->TreeContainer()->isAncestorOf(tree));
    QWidget* rows = tree->viewport();
    EXPECT_EQ(pixelAt(rows, QPointF(rows->width() / 2.0, rows->height() - 6)), 0xFFFFFFu);
    ASSERT_NE(tree->OpenItem(), nullptr);
    const QRect open = tree->visualItemRect(tree->OpenItem());
    EXPECT_NE(pixelAt(rows, QPointF(open.right() - 4, open.center().y())), 0xFFFFFFu);
    // The tool bar on its dark fill.
    EXPECT_EQ(pixelAt(w->ToolBar(), QPointF(w->ToolBar()->width() / 2.0, 2)), 0x404040u);
}
