// The window's account handlers and its helper routines over the page worker.
#include "WindowTestSupport.h"

#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "app/FormMainHelper.h"
#include "app/UStartupServices.h"
#include "cloud/UNoticesManager.h"
#include "components/model/Tavren.Fonts.h"
#include "editor/canvas/UPageController.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireLinksData.h"
#include "components/model/UWireComBase.h"

#include <QDir>

// Each test here starts with a signed-in window already shown. The notices manager and the list of
// demo identifiers outlive a window, so TearDown resets them for the next test.
class WindowHelpersTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        StartSignedInWindow();
    }
    void TearDown() override
    {
        // The base class destroys the window here, so the notices manager is freed only once that
        // window is gone.
        MainWindowTest::TearDown();
        TNoticesManager::FreeInstance();
        SetDemoProjectIDs({});
    }
    TFrm_Main* W() const { return FWindow.get(); }
};

// Three sign-out attempts on one open project. The added page is left unsaved, so that closing the
// project has to ask.
TEST_F(WindowHelpersTest, SignOutIsRefusedBesideOtherInstancesOrWhenTheProjectStays)
{
    const QString file = WriteProject("Open.wf", {});
    W()->OpenProjectFromFile(file, true);
    TWireDocument* document = W()->Parts().ProjectManager->GetDocument();
    document->AddPage(document->MainModule(), "Unsaved");

    // FInstances is the fake that StartSignedInWindow registered; a count of 2 plays a second
    // running program. The answer is set up before the call, because the modal box opens inside
    // BeforeLogout.
    FInstances->ProcessCount = 2;
    QString text;
    AnswerNextBox(&text, "BtnOk");
    bool canLogout = true;
    W()->CloseFlow()->BeforeLogout(canLogout);
    EXPECT_FALSE(canLogout);
    EXPECT_EQ(text, MessageTexts[msgUserLogoutErrorByMultiProcess]);
    EXPECT_NE(W()->Parts().ProjectManager, nullptr);

    // With a single process left, a refusal can come only from the question about the unsaved
    // project.
    FInstances->ProcessCount = 1;
    AnswerNextBox(nullptr, "BtnCancel");
    canLogout = true;
    W()->CloseFlow()->BeforeLogout(canLogout);
    EXPECT_FALSE(canLogout) << "the user kept the project";
    EXPECT_NE(W()->Parts().ProjectManager, nullptr);

    // canLogout is still false from the refused attempt, so the true expected below must be set by
    // BeforeLogout itself.
    AnswerNextBox(nullptr, "BtnNo");
    W()->CloseFlow()->BeforeLogout(canLogout);
    EXPECT_TRUE(canLogout);
    EXPECT_EQ(W()->Parts().ProjectManager, nullptr);
}

// Both ways out are covered, AfterLogout and a change to LsLogout. The manager is started again in
// between, so that the second stop acts on a running one.
TEST_F(WindowHelpersTest, NoticesRunWhileSomeoneIsSignedIn)
{
    W()->Account()->DoLoginStateChange(LsAlreadyLoggedIn);
    EXPECT_TRUE(TNoticesManager::I()->IsStarted());
    W()->Account()->AfterLogout();
    EXPECT_FALSE(TNoticesManager::I()->IsStarted());
    W()->Account()->DoLoginStateChange(LsAlreadyLoggedIn);
    W()->Account()->DoLoginStateChange(LsLogout);
    EXPECT_FALSE(TNoticesManager::I()->IsStarted());
}

TEST_F(WindowHelpersTest, TheDemoProjectIsKnownByIdentifierFolderAndSize)
{
    QDir().mkpath(GetDemoFolder());
    const QString inDemo = QDir(GetDemoFolder()).filePath("Demo.wf");
    // QFile::copy does not overwrite, so a file left by an earlier run would make the copy below
    // fail.
    QFile::remove(inDemo);
    const QString written = WriteProject("Demo.wf", {});
    ASSERT_TRUE(QFile::copy(written, inDemo));
    const QString outside = WriteProject("Elsewhere.wf", {});

    W()->OpenProjectFromFile(inDemo, true);
    ASSERT_NE(W()->Parts().ProjectManager, nullptr);
    const QString id = W()->Parts().ProjectManager->GetID();
    EXPECT_FALSE(IsDemoProject(W()->Parts().ProjectManager)) << "not one of the demo identifiers";
    SetDemoProjectIDs({id});
    EXPECT_TRUE(IsDemoProject(W()->Parts().ProjectManager));
    // Past 40 pages it is the user's own project.
    TWireDocument* document = W()->Parts().ProjectManager->GetDocument();
    // Stops at 41 pages, the first count past the limit of 40.
    while (document->GetAllPageCount() < 41)
        document->AddPage(document->MainModule(), "More");
    EXPECT_FALSE(IsDemoProject(W()->Parts().ProjectManager));
    // The added pages are unsaved, so closing asks; BtnNo lets the project go without them.
    AnswerNextBox(nullptr, "BtnNo");
    ASSERT_TRUE(W()->Projects()->CloseProject(true));

    // The same identifier outside the demo folder is not the demo.
    SetDemoProjectIDs({QString()});
    W()->OpenProjectFromFile(outside, true);
    // With the project's own identifier registered and few pages in it, only the folder can make
    // the answer false.
    SetDemoProjectIDs({W()->Parts().ProjectManager->GetID()});
    EXPECT_FALSE(IsDemoProject(W()->Parts().ProjectManager));
    EXPECT_FALSE(IsDemoProject(nullptr));
    QFile::remove(inDemo);
}

// A width of 640.5 is stored as 641 and a height of 480.4 as 480.
TEST_F(WindowHelpersTest, ThePageSizeIsStoredRoundedHalfUpAndTheAreaFollowsTheZoom)
{
    TWireProjectParams params;
    params.Create(TWirePlatform::WtWeb, QSizeF());
    params.FDefaultPageSize = QSize(800, 600);
    W()->Projects()->CreateProjectFromParams(params, false, TWireProjectType::ptPersonalProject);
    TWirePageWorker* worker = W()->Parts().PageWorker;
    ASSERT_NE(worker, nullptr);
    worker->SetContentSize(QSizeF(640.5, 480.4), false);
    W()->Parts().PageController->StorePageSize();
    EXPECT_EQ(worker->CurrentPage()->PageDocument()->PageSize(), QSize(641, 480));

    EXPECT_TRUE(ComAvailableArea(worker, W()->Parts().PageWorkArea).isEmpty()) << "no limit at 100 %";
    // Measured before the zoom changes, this is the base that the halved area is compared with.
    const QRectF full = worker->GetComsAvailablePositionArea();
    ASSERT_FALSE(full.isEmpty());
    worker->SetScaleValue(0.5f);
    const QRectF half = ComAvailableArea(worker, W()->Parts().PageWorkArea);
    EXPECT_DOUBLE_EQ(half.width(), full.width() / 2);
    EXPECT_DOUBLE_EQ(half.height(), full.height() / 2);
}

// The icon families are counted separately: both counts must add up to all available families,
// which shows that no ordinary font was dropped.
TEST_F(WindowHelpersTest, UsableFontFamiliesLeaveOutTheIconFonts)
{
    const QStringList families = GetUsableFontFamilies(GetFontManager());
    for (const QString& family : families)
        EXPECT_FALSE(IsBuiltInIconFontName(family)) << family.toStdString();
    QStringList icons;
    for (const QString& family : GetFontManager()->AvailableFamilies())
        if (IsBuiltInIconFontName(family))
            icons << family;
    EXPECT_EQ(families.size() + icons.size(), GetFontManager()->AvailableFamilies().size());
    EXPECT_TRUE(GetUsableFontFamilies(nullptr).isEmpty());
}

TEST_F(WindowHelpersTest, PageLinksKeepTheirBackReferencesInTheTargetPages)
{
    const QString file = WriteProject("Links.wf", {"Target"});
    W()->OpenProjectFromFile(file, true);
    TWirePageWorker* worker = W()->Parts().PageWorker;
    ASSERT_NE(worker, nullptr);
    TWireDocument* document = W()->Parts().ProjectManager->GetDocument();
    TWirePage* home = worker->CurrentPage();
    // The project's first page comes from its creation, so the added "Target" page is at index 1.
    TWirePage* target = document->FindPageByID(document->GetAllPages().at(1)->ID());
    ASSERT_NE(home, target);

    QList<TWireComponent*> created;
    worker->CreateComInSpecifiedGroup(QString(),
        R"(<control controlID="L1" controlTypeID="Label" x="10" y="10" w="80" h="24" zOrder="0"/>)", &created);
    ASSERT_EQ(created.size(), 1);
    TWireComponent* com = created.front();
    // The component's link list takes ownership of the link; the returned pointer serves to check
    // the link after each step.
    const auto addLink = [com](const QString& ATarget) {
        auto link = std::make_unique<TWireLink>();
        link->SetTargetPageID(ATarget);
        return com->Links()->Add(std::move(link));
    };
    TWireLink* toTarget = addLink(target->ID());
    TWireLink* back = addLink(TWireLink::BackTarget);
    TWireLink* dead = addLink(QStringLiteral("00000000-0000-4000-8000-00000000DEAD"));

    // Passing true enters the component as a link source in the target page, and also clears links
    // whose page no longer exists.
    home->UpdateComLinkSources(com, true);
    EXPECT_NE(target->LinkSources()->FindComLinkSource(home->ID(), com->ID()), nullptr);
    EXPECT_EQ(back->TargetPageID(), TWireLink::BackTarget) << "the way back is no page reference";
    EXPECT_TRUE(dead->TargetPageID().isEmpty()) << "a link to a deleted page is cleared";
    // Passing false removes only the back reference. The link keeps its target, which the last
    // checks rely on.
    home->UpdateComLinkSources(com, false);
    EXPECT_EQ(target->LinkSources()->FindComLinkSource(home->ID(), com->ID()), nullptr);

    // Deleting a page clears the links that lead to it, but not on that page itself.
    W()->Parts().PageController->ClearLinksToPage(home->ID());
    // This link leads to the target page, so clearing the links to the home page must leave it
    // alone.
    EXPECT_EQ(toTarget->TargetPageID(), target->ID());
    W()->Parts().PageController->ClearLinksToPage(target->ID());
    EXPECT_TRUE(toTarget->TargetPageID().isEmpty());
}
