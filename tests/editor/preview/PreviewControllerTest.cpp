// The preview controller on a phone project: links with transitions, transitions skipped
// between orientations, history steps, a missing page, and a stop in the middle.
#include "PreviewTestSupport.h"

#include <QApplication>
#include <QDialog>

#include "components/model/UWireRootGroup.h"
#include "editor/interaction/UWireLinksData.h"
#include "editor/preview/FramePreviewNavigateBar.h"
#include "editor/preview/UPreview.h"
#include "editor/preview/UWirePreviewController.h"
#include "support/TestSupport.h"

namespace {
// Both values go in through one arg call, so a percent mark inside the controls is not taken for a
// placeholder. Empty controls give a page without components.
QString PhonePage(const QString& AOrientation, const QString& AControls)
{
    return QStringLiteral(R"(<wireup version="5.3" minAllowVersion="5.3" ID="P" platform="WtMobile" )"
                          R"(defaultW="375" defaultH="667" measureW="375" measureH="667" )"
                          R"(screenOrientation="%1"><controls>%2</controls></wireup>)")
        .arg(AOrientation, AControls);
}

// SetUp leaves a preview running on page A, with B in the same orientation and C in the other, so
// a test can begin with a skip at once.
class PreviewControllerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        EnsurePreviewEnvironment();
        testsupport::LoadFixtureProject(Doc);
        Host = std::make_unique<QWidget>();
        Host->resize(1200, 800);
        Area = new TWirePageWorkScrollArea(Host.get());
        Area->setGeometry(0, 0, 1200, 800);
        Host->show();
        TWireProjectParams params;
        params.WirePlatform = TWirePlatform::WtMobile;
        params.FDefaultPageSize = QSize(375, 667);
        Worker = new TWirePageWorker(Area, QSizeF(1200, 800), params);
        Worker->setVisible(true);
        TWireTimeline::Instance()->SetManual(false);
        TWireTimeline::Instance()->SetManual(true);
        // Deferred calls go onto the same manual timeline as the animations, so one Advance drives
        // both in order and no test waits for real time.
        SetWireDeferredCaller([](int AMs, std::function<void()> AProc, QObject* AOwner) {
            TWireTimeline::Instance()->CallLater(AMs, std::move(AProc), AOwner);
        });
        // Called for its effect alone; TearDown pairs it with ReleaseInteractiveManager.
        GetInteractiveManager();
        A = AddPage("A", "WoPortrait", PreviewCtl("btn", "Button", 10, 10, 100, 40, 0));
        B = AddPage("B", "WoPortrait", PreviewCtl("lab", "Label", 10, 10, 100, 24, 0));
        C = AddPage("C", "WoLandscape", QString());
        // The page is loaded before the controller gets the worker, so A is the page the run
        // starts from and the one that Stop has to bring back.
        ASSERT_TRUE(Worker->LoadPage(A, false, false));
        Controller = new TWirePreviewController(Host.get());
        Controller->SetPageWorker(Worker);
        Controller->Start(1000);
        Controller->ReadyContinue();
        Advance(1000);
    }
    void TearDown() override
    {
        // The controller goes first, while the worker and the host it uses still exist. If an
        // assertion ended SetUp early the pointer is still null, and deleting that does nothing.
        delete Controller;
        SetWireDeferredCaller(nullptr);
        ReleaseInteractiveManager();
        Host.reset();
        TWireTimeline::Instance()->SetManual(false);
    }
    TWirePage* AddPage(const QString& ATitle, const QString& AOrientation, const QString& AControls)
    {
        TWirePage* page = Doc.AddPage(Doc.MainModule(), ATitle);
        const QByteArray xml = PhonePage(AOrientation, AControls).toUtf8();
        Doc.Store().AddResource(page->GetPath(), xml);
        page->RecyclePage();
        // Stored a second time so that the page's resource holds this XML whatever recycling the
        // page did to the entry.
        Doc.Store().AddResource(page->GetPath(), xml);
        return page;
    }
    // A null target stands for a missing page: the link then carries an ID that none of the
    // fixture's pages is meant to have.
    static TWireLink Link(TWirePage* ATarget, TWireLinkAnimateType AAnimate)
    {
        TWireLink link;
        link.SetTargetPageID(ATarget ? ATarget->ID() : QStringLiteral("gone"));
        link.FArea.SetCoords(0, 0, 100, 40);
        link.FAnimate = AAnimate;
        // Shorter than the 400 ms the first test advances, and longer than the 100 ms that the
        // stop test lets pass.
        link.FAnimateDuration = 280;
        return link;
    }
    void Advance(qint64 AMs) { TWireTimeline::Instance()->Advance(AMs); }
    QString Current() const { return Worker->CurrentPage() ? Worker->CurrentPage()->Title() : QString(); }
    // A controller that has no page view counts as not showing one.
    bool ViewShown() const { return Controller->PageView() && Controller->PageView()->isVisible(); }

    testsupport::TTestDocument Doc;
    std::unique_ptr<QWidget> Host;
    TWirePageWorkScrollArea* Area = nullptr;
    TWirePageWorker* Worker = nullptr;
    TWirePreviewController* Controller = nullptr;
    TWirePage *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(PreviewControllerTest, LinkPlaysItsTransitionOverTheLoadedPage)
{
    ASSERT_TRUE(Controller->IsStarted());
    const TWireLink push = Link(B, TWireLinkAnimateType::AmPushLeft);
    Controller->SkipPage(&push);
    EXPECT_EQ(Current(), "B") << "the new page loads at once, under the transition";
    EXPECT_TRUE(ViewShown());
    EXPECT_TRUE(Controller->IsSkipping());
    Advance(400);
    EXPECT_FALSE(ViewShown());
    EXPECT_FALSE(Controller->IsSkipping());
    // The stack holds the pages that were left, oldest first: A after this skip, then A and B
    // after the next one.
    EXPECT_EQ(Controller->History().BackStack(), QStringList{A->ID()});

    // To a page of the other orientation the page changes at once, without a transition.
    const TWireLink toLandscape = Link(C, TWireLinkAnimateType::AmPushLeft);
    Controller->SkipPage(&toLandscape);
    EXPECT_EQ(Current(), "C");
    EXPECT_FALSE(ViewShown());
    EXPECT_FALSE(Controller->IsSkipping());
    EXPECT_EQ(Controller->History().BackStack(), (QStringList{A->ID(), B->ID()}));
}

TEST_F(PreviewControllerTest, HistoryStepsNeverPlayATransitionAndCancelOne)
{
    const TWireLink push = Link(B, TWireLinkAnimateType::AmSlideUp);
    Controller->SkipPage(&push);
    ASSERT_TRUE(ViewShown());
    // Back in the middle of the transition: the pictures go, the page is A again.
    Controller->doNavigate(TNavigateType::stBack);
    // Checked without an Advance in between: the step back has to remove the view and load A
    // within the call itself.
    EXPECT_FALSE(ViewShown());
    EXPECT_EQ(Current(), "A");
    EXPECT_EQ(Controller->History().ForwardStack(), QStringList{B->ID()});
    // Runs past the 280 ms the cancelled slide would have taken, so a late end of it could not go
    // unnoticed.
    Advance(1000);
    EXPECT_FALSE(ViewShown());
    EXPECT_FALSE(Controller->IsSkipping());
    Controller->doNavigate(TNavigateType::stForward);
    EXPECT_EQ(Current(), "B");
    EXPECT_FALSE(ViewShown());
}

TEST_F(PreviewControllerTest, MissingPageSaysSoAndKeepsTheHistory)
{
    QString text;
    // Set up before the skip, because a modal dialog holds the call until it is closed. The
    // handler closes it, and text stays empty if no dialog appears.
    testsupport::OnModal([&](QDialog* ADialog) {
        text = QStringLiteral("shown");
        ADialog->reject();
    });
    const TWireLink gone = Link(nullptr, TWireLinkAnimateType::AmPushLeft);
    Controller->SkipPage(&gone);
    EXPECT_EQ(text, "shown");
    EXPECT_EQ(Current(), "A");
    // A was never left, so the failed skip must not record it as a page to go back to.
    EXPECT_TRUE(Controller->History().BackStack().isEmpty());
    EXPECT_FALSE(Controller->IsSkipping());
}

TEST_F(PreviewControllerTest, StopDuringATransitionRestoresTheEditor)
{
    Worker->SetScaleValue(1); // the editor's zoom before the run is kept by the controller
    const TWireLink push = Link(B, TWireLinkAnimateType::AmPushLeft);
    Controller->SkipPage(&push);
    ASSERT_TRUE(ViewShown());
    int ended = 0;
    // Connected only after the run has started, so the count covers just the end that Stop brings
    // about.
    QObject::connect(Controller, &TWirePreviewController::PreviewEnded, Controller, [&] { ++ended; });
    Controller->Stop();
    // Only 100 of the transition's 280 ms pass, so the view is gone because of Stop and not
    // because the push ran out.
    Advance(100);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Worker->IsPreview());
    EXPECT_FALSE(ViewShown());
    EXPECT_EQ(Current(), "A") << "the editor's page comes back";
    EXPECT_FALSE(Controller->IsStarted());
    // Gives calls still waiting on the timeline time to run; none of them may put the restored
    // page's components back into preview.
    Advance(2000);
    for (TWireComponent* c : Worker->GetRootGroup()->Items())
        EXPECT_FALSE(c->GetIsPreview());
}

} // namespace
