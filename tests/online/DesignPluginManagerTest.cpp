// The design panel's manager: where the floating panel first shows and how it is kept
// inside the window, hiding during preview, the page worker watched, the web home page,
// and a drop without a page.
#include "PCommon/Consts/UWirefoldOptions.h"
#include "components/kinds/KindsTestSupport.h"
#include "online/design/UDesignSystemPluginManager.h"
#include "support/EditingCanvas.h"
#include "support/TestSupport.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Exercises the panel's single manager with a fake panel in place of the real one. The fixture
// installs a factory, so ShowView creates a TFakePanel inside a 1000 x 700 window, and it records
// visibility changes in FVisible. The stored position lives in the program options and decides
// where a panel shows, so it is reset around every test. The factory has to be set before a panel
// is first shown, and the manager is disposed of before the window goes.
class TFakePanel : public QWidget, public IDesignPanelView {
public:
    explicit TFakePanel(QWidget* AParent) : QWidget(AParent) { resize(200, 300); }
    void SwitchUserLib(bool ALoad) override { Switches.push_back(ALoad); }
    std::vector<bool> Switches;
};

// Collects the addresses the program asks the desktop to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name, "Open", so it must remain a slot with that name and
    // a single QUrl argument.
    void Open(const QUrl& AUrl) { Opened << AUrl; }
};

class DesignPluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty point means that no place is stored yet, which lets the first show go by the
        // trigger control.
        GetAppOption()->Design->LastPosition = QPointF();
        TDesignSystemPluginManager::SetViewFactory([](QWidget* AParent) { return new TFakePanel(AParent); });
        FWindow = std::make_unique<QWidget>();
        FWindow->resize(1000, 700);
        FWindow->show();
        Manager()->OnVisibleChanged = [this](bool AVisible) { FVisible.push_back(AVisible); };
    }
    void TearDown() override
    {
        // The manager's callback captures the fixture, so the manager goes first, while the
        // fixture and its window still exist.
        TDesignSystemPluginManager::DisposeOfSelf();
        TDesignSystemPluginManager::SetViewFactory({});
        FWindow.reset();
        GetAppOption()->Design->LastPosition = QPointF();
    }
    TDesignSystemPluginManager* Manager() { return TDesignSystemPluginManager::I(); }

    std::unique_ptr<QWidget> FWindow;
    std::vector<bool> FVisible;
};

TEST_F(DesignPluginManagerTest, FirstShowMeetsTheTriggerThenKeepsItsPlace)
{
    auto* trigger = new QWidget(FWindow.get());
    trigger->setGeometry(600, 20, 40, 30);
    Manager()->SetTriggerControl(trigger);
    Manager()->ShowView(FWindow.get());
    QWidget* view = Manager()->View();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    // The trigger's right edge is 600 + 40 = 640 and its bottom 20 + 30 = 50. The panel, 200 wide,
    // aligns its right edge there and sits 5 below, at (440, 55).
    EXPECT_EQ(view->pos(), QPoint(640 - view->width(), 55));
    EXPECT_EQ(GetAppOption()->Design->LastPosition, QPointF(640 - view->width(), 55));
    EXPECT_EQ(FVisible, std::vector<bool>{true});

    Manager()->HideView();
    EXPECT_FALSE(view->isVisible());
    // Moving the trigger must have no effect now: the first show stored a place, and that wins.
    trigger->move(10, 10);
    Manager()->ShowView(FWindow.get());
    EXPECT_EQ(view->pos(), QPoint(640 - view->width(), 55));
    EXPECT_EQ(FVisible, (std::vector<bool>{true, false, true}));

    Manager()->SwitchUserLib(true);
    EXPECT_EQ(static_cast<TFakePanel*>(view)->Switches, std::vector<bool>{true});
}

TEST_F(DesignPluginManagerTest, AStoredPlaceBeyondTheWindowIsPulledBackInside)
{
    // The window leaves at least 30 of the panel in view at the right and bottom: 1000 - 30 = 970
    // and 700 - 30 = 670. A place on the limit stays, and so do the slightly negative ones.
    const struct {
        QPointF Stored;
        QPoint Shown;
    } cases[] = {{QPointF(990, 690), QPoint(970, 670)}, {QPointF(970, 100), QPoint(970, 100)},
                 {QPointF(-50, -20), QPoint(-50, -20)}, {QPointF(100, 2000), QPoint(100, 670)}};
    for (const auto& c : cases) {
        // A fresh manager makes each case a first show that has to take its place from the
        // options.
        TDesignSystemPluginManager::DisposeOfSelf();
        GetAppOption()->Design->LastPosition = c.Stored;
        Manager()->ShowView(FWindow.get());
        ASSERT_NE(Manager()->View(), nullptr);
        EXPECT_EQ(Manager()->View()->pos(), c.Shown) << c.Stored.x() << "," << c.Stored.y();
        // Removes this case's panel from the shared window before the next manager makes its own.
        delete Manager()->View();
    }
}

TEST_F(DesignPluginManagerTest, PreviewHidesAndRestoresWhatWasShown)
{
    Manager()->Preview(true);   // no panel yet: nothing happens
    Manager()->ShowView(FWindow.get());
    QWidget* view = Manager()->View();
    Manager()->Preview(true);
    EXPECT_FALSE(view->isVisible());
    Manager()->Preview(false);
    EXPECT_TRUE(view->isVisible());
    Manager()->HideView();
    // The panel was already hidden by the user, so the end of this preview must not bring it back.
    Manager()->Preview(true);
    Manager()->Preview(false);
    EXPECT_FALSE(view->isVisible());
}

TEST_F(DesignPluginManagerTest, ThePageWorkerGoingHidesThePanel)
{
    EnsureKindEnvironment();
    std::unique_ptr<TWirePageWorkScrollArea> area;
    TWirePageWorker* worker = testsupport::MakeEditingCanvas(area, TWirePlatform::WtWeb);
    Manager()->SetPageWorker(worker);
    Manager()->ShowView(FWindow.get());
    // Drops the entry made by ShowView, so what follows holds only the change caused by losing the
    // page.
    FVisible.clear();
    // The worker goes with its scroll area. Nobody tells the manager, which has to notice by
    // itself, forget the pointer and hide the panel.
    area.reset();
    EXPECT_EQ(Manager()->PageWorker(), nullptr);
    EXPECT_FALSE(Manager()->View()->isVisible());
    EXPECT_EQ(FVisible, std::vector<bool>{false});
    // Without a page a drop makes nothing.
    TColorResData color;
    EXPECT_EQ(Manager()->CreateComByRes(&color, QPointF(1, 1)), nullptr);
}

TEST_F(DesignPluginManagerTest, HomeOpensTheServicesPageMarkedAsFromTheApp)
{
    TUrlCatcher catcher;
    // Both schemes are caught, so the test does not depend on which one the address uses, and no
    // browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    GetAppOption()->Design->IsPromptDesignSystemGoHome = true;
    Manager()->GoHome(false);
    // The handlers are removed before the first ASSERT, which could leave the test early while
    // they still point to the local catcher.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0].query(), QStringLiteral("hmsr=wirefoldapp"));
    // GoHome(false) must leave the prompt setting as it was.
    EXPECT_TRUE(GetAppOption()->Design->IsPromptDesignSystemGoHome);
}

} // namespace

#include "DesignPluginManagerTest.moc"
