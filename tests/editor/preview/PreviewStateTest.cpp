// The canvas entering and leaving the run: preview flags, page loads while interactions
// run, on-load interactions and the stop pass.
#include "PreviewTestSupport.h"

#include "components/model/UWireGroup.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UWireSelectFrame.h"
#include "editor/interaction/UWireInteractiveData.h"

namespace {
class PreviewStateTest : public TPlayerFixture {
public:
    void SetUp() override
    {
        TPlayerFixture::SetUp();
        // The worker's after-load delay runs on the manual clock too.
        SetWireDeferredCaller([](int AMs, std::function<void()> AProc, QObject* AOwner) {
            TWireTimeline::Instance()->CallLater(AMs, std::move(AProc), AOwner);
        });
        LoadControls(PreviewCtl("A", "Button", 10, 10, 100, 40, 0) + PreviewCtl("B", "Label", 10, 100, 100, 24, 1)
                     + PreviewCtl("C", "Label", 10, 200, 100, 24, 2));
        // LoadControls flags the components itself: the worker's own switch is under test.
        TWireComList all;
        Worker->GetRootGroup()->GetAllChildComs(all);
        for (TWireComponent* c : all)
            c->SetIsPreview(false);
        FPage = Worker->CurrentPage();
    }
    void TearDown() override
    {
        SetWireDeferredCaller(nullptr);
        TPlayerFixture::TearDown();
    }
    TWirePage* FPage = nullptr;
};

TEST_F(PreviewStateTest, EnteringAndLeavingFlagsEveryComponentAndClearsTheSelection)
{
    Worker->GetRootGroup()->SelOneItem(Com("A"));
    ASSERT_EQ(Worker->GetRootGroup()->SelItems().size(), 1);
    Worker->SetIsPreview(true);
    EXPECT_TRUE(Worker->IsPreview());
    EXPECT_TRUE(Worker->GetRootGroup()->SelItems().isEmpty());
    EXPECT_FALSE(Worker->SelFrame()->Visible());
    EXPECT_EQ(Worker->PageBeforePreview(), FPage);
    for (const char* id : {"A", "B", "C"})
        EXPECT_TRUE(Com(id)->GetIsPreview()) << id;
    // A second switch changes nothing.
    Worker->SetIsPreview(true);
    EXPECT_EQ(Worker->PageBeforePreview(), FPage);
    Worker->SetIsPreview(false);
    for (const char* id : {"A", "B", "C"})
        EXPECT_FALSE(Com(id)->GetIsPreview()) << id;
    EXPECT_TRUE(Worker->Params().IsDisplayCommentComs()) << "markup shows again in the editor";
}

TEST_F(PreviewStateTest, LoadingInPreviewOnlyWhilePreviewingAndAfterInteractionsStopped)
{
    EXPECT_THROW(Worker->LoadPageInPreviewState(nullptr, nullptr, 0, false, false), std::exception)
        << "outside preview it refuses, even without a page";
    Worker->SetIsPreview(true);
    int after = 0;
    Worker->LoadPageInPreviewState(nullptr, [&] { ++after; }, 0, false, false);
    EXPECT_EQ(after, 0) << "without a page nothing happens";

    // A delayed after-procedure waits its delay.
    Worker->LoadPageInPreviewState(FPage, [&] { ++after; }, 500, true, false);
    EXPECT_EQ(after, 0);
    Advance(499);
    EXPECT_EQ(after, 0);
    Advance(1);
    EXPECT_EQ(after, 1);
    for (const char* id : {"A", "B", "C"})
        EXPECT_TRUE(Com(id)->GetIsPreview()) << "the loaded page runs: " << id;

    // With an interaction running, the load waits for it to stop, and the delay goes.
    Add(Com("A"), Com("B"), QStringLiteral("Move"));
    Fire(Com("A"));
    Advance(20);
    ASSERT_TRUE(Manager->IsRunning());
    Worker->LoadPageInPreviewState(FPage, [&] { ++after; }, 500, true, false);
    Advance(50);
    EXPECT_FALSE(Manager->IsRunning());
    EXPECT_EQ(after, 2) << "run without its delay once everything stopped";
}

TEST_F(PreviewStateTest, OnLoadStartsTheFirstEntryOnlyAndTheStopPassEnds)
{
    // A's first entry hides B on load; a second entry would hide C.
    TWireComponent* a = Com("A");
    Add(a, Com("B"), QStringLiteral("Change Visibility"), QStringLiteral("atLoad"));
    TInteractiveEntries* entries = a->InteractiveEntries();
    const int before = entries->Count();
    entries->Add(std::make_unique<TInteractiveEntry>());
    ASSERT_EQ(entries->Count(), before + 1);
    a->AddInteractiveCmd(entries->Item(before), QStringLiteral("atLoad"), Com("C"), QStringLiteral("Change Visibility"),
                         true);
    Worker->SetIsPreview(true);
    Worker->StartOnLoadInteraction(nullptr);
    Advance(2000);
    EXPECT_FALSE(Com("B")->IsShow());
    EXPECT_TRUE(Com("C")->IsShow()) << "only the first entry starts on load";

    int finished = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(Worker, &TWirePageWorker::PreviewStopReady, &listener, [&](TWirePageWorker*) { ++finished; });
    Worker->BeforeStopPreviewAction();
    Advance(100);
    EXPECT_EQ(finished, 1);
    // Leaving puts back what the run changed.
    Worker->RestoreComsPropsForInteraction(Worker->GetRootGroup());
    Worker->SetIsPreview(false);
    EXPECT_TRUE(Com("B")->IsShow());
}

TEST_F(PreviewStateTest, StopPassOnAnEmptyPageEndsAtOnce)
{
    LoadControls(QString());
    Worker->SetIsPreview(true);
    int finished = 0;
    QObject listener; // its connections end before the locals they capture go
    QObject::connect(Worker, &TWirePageWorker::PreviewStopReady, &listener, [&](TWirePageWorker*) { ++finished; });
    Worker->BeforeStopPreviewAction();
    EXPECT_EQ(finished, 1);
}

} // namespace
