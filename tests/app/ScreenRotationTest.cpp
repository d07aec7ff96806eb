// Turning a blank phone or tablet page between portrait and landscape with the button beside
// the page on the shown window: the page takes the project's screen the other way round and
// keeps it in the file, the button moves and names the way back, a page holding components
// is not turned (the user is told why), the preview shows no button, and a desktop project
// has none.
#include "CanvasWindowFixture.h"

#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "editor/canvas/UWireRotateButton.h"
#include "editor/canvas/UWireShellFrame.h"

namespace {

class ScreenRotationTest : public CanvasWindowTest {
protected:
    // A project of the platform given (screen 375 x 667) opened in the window.
    void OpenProject(TWirePlatform APlatform)
    {
        MainWindowTest::SetUp();
        TWorkerData* options = GetAppOption()->GetWorker();
        options->IsShowRuler = false;
        options->IsShowGuideLines = false;
        StartSignedInWindow();
        const QString path = FFiles.file(QStringLiteral("Turn.wf"));
        {
            TProjectManager manager;
            IProjectEvents listener;
            manager.Events()->RegisterEvents(&listener);
            TWireProjectParams params;
            params.Create(APlatform, QSizeF());
            params.FDefaultPageSize = QSize(375, 667);
            ASSERT_TRUE(manager.CreateNew(nullptr, nullptr, params));
            for (TWirePage* page : manager.GetDocument()->GetAllPages()) {
                page->PageDocument()->SetPageSize(QSize(375, 667));
                page->SetIsModified(true);
            }
            FSaveAsName = path;
            ASSERT_TRUE(manager.Save());
        }
        FFile = path;
        W()->OpenProjectFromFile(path, true);
        ASSERT_TRUE(Worker());
        Worker()->SetScaleValue(0.25f);
        FocusPage();
    }
    TWireRotateButton* Button() const { return Worker()->RotateButton(); }
    Pages::TWirePageDocument* Doc() const { return Worker()->CurrentPage()->PageDocument(); }
    // The button's centre in the view; it must lie in the view to be clicked.
    QPoint ButtonInView() const
    {
        return Area()->SceneToView(Button()->mapToScene(Button()->boundingRect().center())).toPoint();
    }
    void ClickButton()
    {
        const QPoint at = ButtonInView();
        ASSERT_TRUE(Area()->viewport()->rect().contains(at))
            << at.x() << "," << at.y() << " in " << Area()->viewport()->width() << "x" << Area()->viewport()->height();
        QTest::mouseMove(Area()->viewport(), at);
        QTest::mouseClick(Area()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // Where the button lies against the page: right of the page's top edge, or above its
    // top right corner.
    void ExpectPlacedFor(TWireScreenOrientation AOrientation)
    {
        const QRectF page(Worker()->ContentToScene(QPointF(0, 0)),
                          Worker()->ContentToScene(QPointF(Worker()->GetContentSize().width(),
                                                           Worker()->GetContentSize().height())));
        const QRectF button = Button()->mapRectToScene(Button()->boundingRect());
        const std::string where = "button at " + std::to_string(Button()->pos().x()) + "," + std::to_string(Button()->pos().y())
            + " worker " + std::to_string(Worker()->SmSize().width()) + "x" + std::to_string(Worker()->SmSize().height())
            + " pad r " + std::to_string(Worker()->ShellFramePadding().Width()) + " t "
            + std::to_string(Worker()->ShellFramePadding().Top);
        if (AOrientation == TWireScreenOrientation::WoLandscape) {
            EXPECT_GT(button.left(), page.right()) << "right of a landscape page; " << where;
            EXPECT_TRUE(Button()->toolTip() == QStringLiteral("Change to portrait"));
        } else {
            EXPECT_LT(button.bottom(), page.top()) << "above a portrait page";
            EXPECT_LE(button.right(), page.right() + 0.5);
            EXPECT_TRUE(Button()->toolTip() == QStringLiteral("Change to landscape"));
        }
    }
};

TEST_F(ScreenRotationTest, TheButtonTurnsABlankPhonePageBothWaysAndTheFileKeepsIt)
{
    OpenProject(TWirePlatform::WtMobile);
    ASSERT_NE(Button(), nullptr);
    ASSERT_TRUE(Button()->isVisible());
    ASSERT_EQ(Doc()->GetScreenOrientation(), TWireScreenOrientation::WoPortrait);
    ExpectPlacedFor(TWireScreenOrientation::WoPortrait);

    ClickButton();
    EXPECT_EQ(Doc()->GetScreenOrientation(), TWireScreenOrientation::WoLandscape);
    EXPECT_EQ(Worker()->GetContentSize(), QSizeF(667, 375));
    EXPECT_EQ(Doc()->PageSize(), QSize(667, 375));
    EXPECT_EQ(Worker()->ShellFrame()->ScreenOrientation(), TWireScreenOrientation::WoLandscape);
    EXPECT_TRUE(Button()->isEnabled()) << "the button is back on after its command";
    ExpectPlacedFor(TWireScreenOrientation::WoLandscape);

    // Saved and opened again, the page is still landscape; the button turns it back.
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(W()->Projects()->CloseProject(false));
    W()->OpenProjectFromFile(FFile, true);
    ASSERT_TRUE(Worker());
    Worker()->SetScaleValue(0.25f);
    FocusPage();
    EXPECT_EQ(Doc()->GetScreenOrientation(), TWireScreenOrientation::WoLandscape);
    EXPECT_EQ(Worker()->GetContentSize(), QSizeF(667, 375));
    ExpectPlacedFor(TWireScreenOrientation::WoLandscape);
    ClickButton();
    EXPECT_EQ(Doc()->GetScreenOrientation(), TWireScreenOrientation::WoPortrait);
    EXPECT_EQ(Worker()->GetContentSize(), QSizeF(375, 667));
    ExpectPlacedFor(TWireScreenOrientation::WoPortrait);
}

TEST_F(ScreenRotationTest, APageHoldingComponentsStaysAndSaysWhy)
{
    OpenProject(TWirePlatform::WtPad);
    ASSERT_NE(Button(), nullptr);
    Root()->CreateComItemsByXMLStr(
        QStringLiteral(R"(<c><control controlID="lab" controlTypeID="Label" x="20" y="20" w="80" h="20" zOrder="0"/></c>)"),
        nullptr, {}, TCreateComFromXMLZOrderMode::zmForceEqual, false);
    const QSizeF before = Worker()->GetContentSize();
    QString text;
    AnswerNextBox(&text, "BtnOk");
    ClickButton();
    EXPECT_EQ(text.toStdString(), "Oops! Please make sure this is a blank page before rotating it to landscape.");
    EXPECT_EQ(Doc()->GetScreenOrientation(), TWireScreenOrientation::WoPortrait);
    EXPECT_EQ(Worker()->GetContentSize(), before);
    EXPECT_TRUE(Button()->isEnabled());
}

TEST_F(ScreenRotationTest, TheRunningPrototypeShowsNoButton)
{
    OpenProject(TWirePlatform::WtMobile);
    ASSERT_TRUE(Button()->isVisible());
    StartPreviewRun();
    EXPECT_FALSE(Button()->isVisible()) << "the running prototype has no rotate button";
    StopPreviewRun();
    EXPECT_TRUE(Button()->isVisible());
}

TEST_F(ScreenRotationTest, ADesktopPageHasNoButton)
{
    OpenProject(TWirePlatform::WtDesktop);
    EXPECT_EQ(Button(), nullptr);
}

} // namespace
