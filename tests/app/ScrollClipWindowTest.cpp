// The fixed top and bottom bands of a long phone page, set with the markers beside the page
// on the shown window: a drag moves a marker (never so far that the bands exceed one
// screen), the release stores the clip area in the page as one step of the history, Ctrl+Z
// and Ctrl+Y move the markers back and forth, and the file keeps it. A page no longer than
// the screen has no markers; the running prototype hides them, and its scroll views show
// fading indicators on a phone.
#include "CanvasWindowFixture.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "components/kinds/UScrollLay.h"
#include "components/kinds/UWireScrollView.h"
#include "editor/canvas/UScrollClipManager.h"
#include "editor/canvas/UWireCanvasLayers.h"

namespace {

class ScrollClipWindowTest : public CanvasWindowTest {
protected:
    // A phone project (screen 375 x 667) whose pages are AHeight high, opened in the window.
    void OpenPhonePage(int AHeight, const QString& AControls = QString())
    {
        MainWindowTest::SetUp();
        TWorkerData* options = GetAppOption()->GetWorker();
        options->IsShowRuler = false;
        options->IsShowGuideLines = false;
        StartSignedInWindow();
        const QString path = FFiles.file(QStringLiteral("Phone.wf"));
        {
            TProjectManager manager;
            IProjectEvents listener;
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(TWirePlatform::WtMobile, QSizeF());
            params.FDefaultPageSize = QSize(375, 667);
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            for (TWirePage* page : manager.GetDocument()->GetAllPages()) {
                page->PageDocument()->SetPageSize(QSize(375, AHeight));
                page->SetIsModified(true);
            }
            FSaveAsName = path;
            ASSERT_TRUE(manager.Save());
        }
        FFile = path;
        W()->OpenProjectFromFile(path, true);
        ASSERT_TRUE(Worker());
        if (!AControls.isEmpty())
            Root()->CreateComItemsByXMLStr("<c>" + AControls + "</c>", nullptr, {},
                                           TCreateComFromXMLZOrderMode::zmForceEqual, false);
        // The whole page in the window.
        Worker()->SetScaleValue(0.5f);
        FocusPage();
    }
    TScrollClipManager* Manager() const { return W()->Parts().ScrollClipManager; }
    TClipScrollControlPoint* Top() const { return Manager()->ClipScrollWorker()->TopCtrlPoint(); }
    TClipScrollControlPoint* Bottom() const { return Manager()->ClipScrollWorker()->BottomCtrlPoint(); }
    QPointF MarkerPoint(TClipScrollControlPoint* AMarker) const
    {
        return Worker()->SceneToContent(AMarker->mapToScene(QPointF(10, 6)));
    }
    QRectF StoredClip() const { return Worker()->CurrentPage()->PageDocument()->ClipArea(); }
    // Presses the marker, moves it by ADy page units, checks what shows while it is held,
    // and lets go.
    void DragMarker(TClipScrollControlPoint* AMarker, double ADy)
    {
        const QPointF from = MarkerPoint(AMarker);
        Mouse(QEvent::MouseMove, from, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, from + QPointF(0, ADy / 2), Qt::LeftButton);
        Mouse(QEvent::MouseMove, from + QPointF(0, ADy), Qt::LeftButton);
        EXPECT_TRUE(Manager()->ClipScrollWorker()->Actived()) << "the bands show while a marker is held";
        EXPECT_TRUE(AMarker->IsLabelVisible());
        EXPECT_EQ(AMarker->LabelText(), QString::number(int(AMarker->Value())));
        Mouse(QEvent::MouseButtonRelease, from + QPointF(0, ADy), Qt::NoButton);
        QApplication::processEvents();
        EXPECT_FALSE(Manager()->ClipScrollWorker()->Actived());
        EXPECT_FALSE(AMarker->IsLabelVisible());
    }
};

TEST_F(ScrollClipWindowTest, MarkersSetTheFixedBandsOneStepEachAndTheFileKeepsThem)
{
    OpenPhonePage(1334);
    ASSERT_NE(Manager(), nullptr);
    ASSERT_TRUE(Top()->isVisible());
    ASSERT_TRUE(Bottom()->isVisible());
    EXPECT_EQ(Top()->Value(), 0);
    EXPECT_EQ(Bottom()->Value(), 1334);
    EXPECT_TRUE(StoredClip().isNull());

    // The pointer over a marker lights it.
    Mouse(QEvent::MouseMove, MarkerPoint(Top()), Qt::NoButton);
    EXPECT_EQ(Top()->FillColor(), Top()->HoverColor());

    // Pressing and letting go without moving changes nothing.
    int steps = Steps();
    DragMarker(Top(), 0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_TRUE(StoredClip().isNull());

    DragMarker(Top(), 100);
    EXPECT_NEAR(Top()->Value(), 100, 1);
    const double top = std::nearbyint(Top()->Value());
    EXPECT_EQ(StoredClip(), QRectF(QPointF(0, top), QPointF(375, 1334)));
    EXPECT_EQ(Manager()->ClipAreaRect(), StoredClip());
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Worker()->CurrentPage()->IsModified());

    // The bottom marker stops where the two bands fill one screen.
    DragMarker(Bottom(), -1000);
    EXPECT_NEAR(Bottom()->Value(), top + (1334 - 667), 0.01);
    EXPECT_EQ(StoredClip().bottom(), std::nearbyint(Bottom()->Value()));
    EXPECT_EQ(Steps(), steps + 2);
    // The top marker stops at the page's top.
    DragMarker(Top(), -500);
    EXPECT_EQ(Top()->Value(), 0);
    EXPECT_EQ(Steps(), steps + 3);

    // Undo and redo move the markers with the stored area.
    Area()->viewport()->setFocus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Top()->Value(), top);
    EXPECT_EQ(StoredClip().top(), top);
    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(StoredClip().isNull());
    EXPECT_EQ(Top()->Value(), 0);
    EXPECT_EQ(Bottom()->Value(), 1334);
    Key(Qt::Key_Y, Qt::ControlModifier);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Top()->Value(), top);
    EXPECT_NEAR(Bottom()->Value(), top + 667, 1);
    const QRectF kept = StoredClip();

    // Saved and opened again, the page keeps its bands.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(StoredClip(), kept);
    EXPECT_EQ(Top()->Value(), kept.top());
    EXPECT_EQ(Bottom()->Value(), kept.bottom());
}

TEST_F(ScrollClipWindowTest, APageOfOneScreenHasNoMarkers)
{
    OpenPhonePage(667);
    ASSERT_NE(Manager(), nullptr);
    EXPECT_FALSE(Top()->isVisible());
    EXPECT_FALSE(Bottom()->isVisible());
    EXPECT_TRUE(Manager()->ClipAreaRect().isEmpty());
}

TEST_F(ScrollClipWindowTest, TheRunHidesTheMarkersAndAPhoneScrollViewShowsFadingIndicators)
{
    OpenPhonePage(1334, ScrollViewControlXml("v", 40, 100, 200, 150, 200, 600));
    ASSERT_TRUE(Top()->isVisible());
    StartPreviewRun();
    EXPECT_FALSE(Top()->isVisible());
    EXPECT_FALSE(Manager()->ClipScrollWorker()->isVisible());

    auto* view = qobject_cast<TWireScrollView*>(Com("v"));
    ASSERT_NE(view, nullptr);
    TScrollLay* layer = view->ScrollLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->IsMobilePlatform());
    EXPECT_FALSE(layer->CanHoriScroll()) << "a phone's scroll view scrolls up and down";
    const QPointF inside(140, 200);
    DragThrough(inside, {inside + QPointF(0, -20), inside + QPointF(0, -60)});
    EXPECT_EQ(view->ContentPanelChild()->Y(), -60);
    EXPECT_FLOAT_EQ(layer->IndicatorAlpha(), 0.3f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return layer->IndicatorAlpha() == 0; }, 3000)) << "faded";

    StopPreviewRun();
    EXPECT_TRUE(Top()->isVisible());
    EXPECT_TRUE(Manager()->Enabled());
    auto* again = qobject_cast<TWireScrollView*>(Com("v"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ScrollLayer(), nullptr);
    EXPECT_EQ(again->ContentPanelChild()->pos(), QPointF(0, 0));
}

TEST_F(ScrollClipWindowTest, APageGrownByItsEdgeKeepsItsHeightAcrossPagesAndInTheFile)
{
    OpenPhonePage(1334);
    TWirePage* home = Worker()->CurrentPage();
    const TBounds& pad = Worker()->ShellFramePadding();
    const QPointF strip = Worker()->SceneToContent(
        Worker()->mapToScene(QPointF(pad.Left + 100, Worker()->SmSize().height() - pad.Height() / 2)));
    ASSERT_TRUE(Area()->viewport()->rect().contains(ViewOf(strip)));
    DragThrough(strip, {strip + QPointF(0, 50), strip + QPointF(0, 100)});
    const int grown = int(std::nearbyint(Worker()->GetContentSize().height()));
    ASSERT_GT(grown, 1334);
    EXPECT_EQ(home->PageDocument()->PageSize(), QSize(375, grown));

    // Another page and back: the page loads at the size it was given.
    // The tree's own key adds the page, as a user types it; it is given its size while
    // the home page is shown again.
    TWireAbstractDocument* doc = W()->Parts().ProjectManager->GetDocument();
    const QList<TWirePage*> before = doc->GetAllPages();
    QWidget* tree = W()->Parts().ProjectManager->Display()->GetControl();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Return, Qt::ControlModifier);
    TWirePage* second = nullptr;
    for (TWirePage* page : doc->GetAllPages())
        if (!before.contains(page))
            second = page;
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(OpenPageFromTree(home));
    second->PageDocument()->SetPageSize(QSize(375, 1334));
    ASSERT_TRUE(OpenPageFromTree(second));
    EXPECT_EQ(std::nearbyint(Worker()->GetContentSize().height()), 1334);
    ASSERT_TRUE(OpenPageFromTree(home));
    EXPECT_EQ(std::nearbyint(Worker()->GetContentSize().height()), grown);

    FocusPage();
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    EXPECT_EQ(std::nearbyint(Worker()->GetContentSize().height()), grown) << "the file keeps the height";
}

TEST_F(ScrollClipWindowTest, GrowingThePageKeepsTheFixedBottomBandsHeight)
{
    OpenPhonePage(1334);
    DragMarker(Bottom(), -200);
    const double band = 1334 - Bottom()->Value();
    ASSERT_NEAR(band, 200, 1);
    // The strip of the frame below the page, dragged down by 100.
    const TBounds& pad = Worker()->ShellFramePadding();
    const QPointF strip = Worker()->SceneToContent(
        Worker()->mapToScene(QPointF(pad.Left + 100, Worker()->SmSize().height() - pad.Height() / 2)));
    ASSERT_TRUE(Area()->viewport()->rect().contains(ViewOf(strip))) << "the strip is on the screen";
    DragThrough(strip, {strip + QPointF(0, 50), strip + QPointF(0, 100)});
    const double height = Worker()->GetContentSize().height();
    ASSERT_GT(height, 1334);
    EXPECT_NEAR(height - Bottom()->Value(), band, 1) << "the bottom band keeps its height";
    EXPECT_EQ(StoredClip().bottom(), std::nearbyint(Bottom()->Value()));
    EXPECT_EQ(Manager()->ClipScrollWorker()->boundingRect().height(), height);
}

} // namespace
