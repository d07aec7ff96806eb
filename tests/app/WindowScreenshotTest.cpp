// The window on a real X server (a virtual one, 1920×1080): opens a project, saves the
// window's picture with the other screenshots (<build>/screenshots) and checks pixels of
// the page and the tree. Runs only on the xcb platform (ctest starts it under xvfb-run
// when that is installed).
#include "WindowTestSupport.h"

#include "PCommon/PageTree/UWireTreeView.h"
#include "app/FrameComCatalog.h"
#include "components/model/UWireGroup.h"
#include "editor/canvas/UWirePageWorkScrollArea.h"
#include "editor/canvas/UWirePageWorker.h"
#include "support/LayoutCheck.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTest>

class WindowScreenshotTest : public MainWindowTest {
protected:
    // The window filling the virtual screen with the project (pages as named) open; none
    // when it could not be shown.
    TFrm_Main* ShowProject(const char* AName, const QStringList& APages)
    {
        SignIn();
        const QString file = WriteProject(QString::fromLatin1(AName), APages);
        if (file.isEmpty())
            return nullptr;
        TFrm_Main* w = StartWindow();
        // Without a window manager nothing maximises the window: place it by hand.
        w->setWindowState(Qt::WindowNoState);
        w->setGeometry(w->screen()->geometry());
        w->activateWindow();
        if (!QTest::qWaitForWindowExposed(w))
            return nullptr;
        w->OpenProjectFromFile(file, true);
        return w->Parts().PageWorker ? w : nullptr;
    }
    // The window's picture, saved as a test artefact under the name.
    QImage Shoot(TFrm_Main* AWindow, const char* AName)
    {
        FShot = AWindow->screen()->grabWindow(AWindow->winId()).toImage();
        EXPECT_TRUE(FShot.save(testsupport::ScreenshotFolder() + QLatin1Char('/') + QString::fromLatin1(AName)));
        FWindowShot = AWindow;
        return FShot;
    }
    // The colour at a point of a widget in the last picture (RGB).
    QRgb PixelAt(QWidget* AWidget, QPointF APoint) const
    {
        const double ratio = FShot.width() / double(FWindowShot->width());
        const QPoint p = (QPointF(AWidget->mapTo(FWindowShot, APoint.toPoint())) * ratio).toPoint();
        return FShot.pixelColor(p).rgb() & 0xFFFFFF;
    }

    QImage FShot;
    QWidget* FWindowShot = nullptr;
};

TEST_F(WindowScreenshotTest, TheOpenProjectShowsItsPageBesideTheTree)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
    TFrm_Main* w = ShowProject("Shot.wf", {"Second"});
    ASSERT_NE(w, nullptr);
    QTest::qWait(200);
    ASSERT_FALSE(Shoot(w, "main-window.png").isNull());
    const auto pixelAt = [this](QWidget* AWidget, QPointF APoint) { return PixelAt(AWidget, APoint); };
    // The page: the point 20 px inside its top-left corner is the page's white.
    TWirePageWorkScrollArea* area = w->Parts().PageWorkArea;
    const QPointF inPage = area->SceneToView(w->Parts().PageWorker->ContentToScene(QPointF(20, 20)));
    EXPECT_EQ(pixelAt(area->viewport(), inPage), 0xFFFFFFu);
    // Beside the page the work area's own background shows.
    const QPointF beside = area->SceneToView(w->Parts().PageWorker->ContentToScene(QPointF(-20, 20)));
    EXPECT_NE(pixelAt(area->viewport(), beside), 0xFFFFFFu);
    // The page tree fills its region: white, with the open page's row marked.
    auto* tree = qobject_cast<TWireTreeView*>(w->Parts().ProjectManager->Display()->GetControl());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(w->Parts().TreeContainer->isAncestorOf(tree));
    QWidget* rows = tree->viewport();
    EXPECT_EQ(pixelAt(rows, QPointF(rows->width() / 2.0, rows->height() - 6)), 0xFFFFFFu);
    ASSERT_NE(tree->OpenItem(), nullptr);
    const QRect open = tree->visualItemRect(tree->OpenItem());
    EXPECT_NE(pixelAt(rows, QPointF(open.right() - 4, open.center().y())), 0xFFFFFFu);
    // The tool bar on its dark fill.
    EXPECT_EQ(pixelAt(w->Parts().ToolBar, QPointF(w->Parts().ToolBar->width() / 2.0, 2)), 0x404040u);
}

TEST_F(WindowScreenshotTest, TheCatalogueBesideAPageBuiltFromIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
    TFrm_Main* w = ShowProject("Built.wf", {});
    ASSERT_NE(w, nullptr);
    // The page is built from the catalogue: a button by double-click, a rectangle shape
    // from the drawer's first list, the button selected last.
    TFrame_ComCatalog* cat = w->Parts().ComCatalog;
    ASSERT_TRUE(cat->isVisible());
    TComCatalogList* basic = cat->BasicList();
    QListWidgetItem* button = nullptr;
    for (int i = 0; i < basic->count(); ++i)
        if (TFrame_ComCatalog::TypeIDOfItem(basic->item(i)) == "Button")
            button = basic->item(i);
    ASSERT_NE(button, nullptr);
    QTest::mouseDClick(basic->viewport(), Qt::LeftButton, Qt::NoModifier, basic->visualItemRect(button).center());
    QTest::qWait(200);
    TWireGroup* root = w->Parts().PageWorker->RootGroup();
    ASSERT_EQ(root->Count(), 1);
    TWireComponent* placed = root->Items().first();
    ASSERT_EQ(w->Parts().PageWorker->ActiveGroup()->SelItems().size(), 1);

    ASSERT_FALSE(Shoot(w, "catalogue-and-page.png").isNull());
    const auto pixelAt = [this](QWidget* AWidget, QPointF APoint) { return PixelAt(AWidget, APoint); };
    // The catalogue: the button's entry shows its picture (more than one colour in its cell).
    const QRect cell = basic->visualItemRect(button);
    QSet<QRgb> colours;
    for (int y = cell.top() + 2; y < cell.bottom() - 1; y += 2)
        for (int x = cell.left() + 2; x < cell.right() - 1; x += 2)
            colours << pixelAt(basic->viewport(), QPointF(x, y));
    EXPECT_GT(colours.size(), 1) << "the entry's picture";
    // The open drawer entry's list shows its entries' pictures too.
    TComCatalogList* open = cat->DrawerLists().value(cat->Drawer()->OpenItemIndex());
    ASSERT_NE(open, nullptr);
    ASSERT_GT(open->count(), 0);
    const QRect first = open->visualItemRect(open->item(0));
    QSet<QRgb> drawerColours;
    for (int y = first.top() + 2; y < first.bottom() - 1; y += 3)
        for (int x = first.left() + 2; x < first.right() - 1; x += 3)
            drawerColours << pixelAt(open->viewport(), QPointF(x, y));
    EXPECT_GT(drawerColours.size(), 2) << "a drawer entry's picture and name";
    // The selection frame outlines the new button in the frame's cyan (its line, between
    // the grips of the top edge).
    TWirePageWorkScrollArea* area = w->Parts().PageWorkArea;
    const QPointF edge = area->SceneToView(
        w->Parts().PageWorker->ContentToScene(QPointF(placed->X() + placed->Width() / 4, placed->Y())));
    bool cyan = false;
    for (int dy = -2; dy <= 2 && !cyan; ++dy) {
        const QColor c = QColor::fromRgb(pixelAt(area->viewport(), edge + QPointF(0, dy)));
        cyan = c.blue() > c.red() + 40 && c.green() > c.red() + 40;
    }
    EXPECT_TRUE(cyan) << "the selection frame along the button's top edge";
}
