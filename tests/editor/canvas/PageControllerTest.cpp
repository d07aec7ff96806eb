// The page controller binds a page worker to the project without a window: the document
// has it write the open page before a save, and its panels follow the page.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "CanvasTestSupport.h"
#include "PCommon/Pages/UWireDocumentDefaultFactory.h"
#include "PCommon/Pages/UWirePageDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "components/model/UWireComBase.h"
#include "components/model/UWireRootGroup.h"
#include "editor/canvas/UPageController.h"
#include "editor/canvas/UUndoManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "editor/interaction/UWireLinksData.h"
#include "support/EditingCanvas.h"

// Records what the controller tells a panel, one line per call.
class TRecordingPageView : public IPageView {
public:
    // Every override appends one text entry to Calls, so a test finds a call by its whole text,
    // such as "loaded Second", and can print the joined list when an expectation fails.
    void ShowPageWorker(TWirePageWorker* AWorker) override { Calls << (AWorker ? "worker" : "no worker"); }
    void PageLeaving() override { Calls << "leaving"; }
    void PageLoaded(TWirePage* APage) override { Calls << "loaded " + APage->Title(); }
    void SelectionChanged(const QList<TWireComponent*>& ASelection) override
    {
        Calls << QStringLiteral("selection %1").arg(ASelection.size());
    }
    void PropertiesChanged(const QStringList& ANames) override { Calls << "properties " + ANames.join(','); }
    void LinksChanged(TWireComponent* ACom, bool ARestored) override
    {
        // The two prefixes give different entries, "links L3" and "links restored L3".
        // QStringList::contains compares whole entries, so a search for one never matches the
        // other.
        Calls << (ARestored ? "links restored " : "links ") + ACom->ID();
    }
    QStringList Calls;
};

// Binds one controller to a new project and to an editing canvas, with the first page open and a
// second page left unopened. Members are destroyed in reverse order of declaration, so the view
// and the controller go before the canvas, the manager and the temporary directory they work with.
class PageControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureCanvasEnvironment();
        TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
        // A fatal failure here or below skips the test body, but TearDown still runs, so it has to
        // cope with a fixture that is only partly set up.
        ASSERT_TRUE(FDir.isValid());
        FManager = std::make_unique<TProjectManager>();
        // The listener agrees to every save; it is no window.
        FManager->Events()->RegisterEvents(&FListener);
        TWireProjectParams params;
        params.Create(TWirePlatform::WtWeb, QSizeF());
        params.FDefaultPageSize = QSize(800, 600);
        ASSERT_TRUE(FManager->CreateNew(nullptr, nullptr, params));
        FSecond = FManager->GetDocument()->AddPage(FManager->GetDocument()->MainModule(), QStringLiteral("Second"));
        // The call fills FArea, which owns the scroll area. FWorker is a plain pointer into that
        // canvas and must not be used once FArea is gone.
        FWorker = testsupport::MakeEditingCanvas(FArea, TWirePlatform::WtWeb, QSize(800, 600), QSize(800, 600));
        // The view is added before the project, the worker and the page, so it is already
        // listening when the page opens. Tests clear Calls before the action they examine, to drop
        // what this setup recorded.
        FController.AddView(&FView);
        FController.SetProjectManager(FManager.get());
        FController.SetPageWorker(FWorker);
        ASSERT_TRUE(FController.OpenTreeOpenPage());
    }

    void TearDown() override
    {
        // Unbinds in the reverse order of SetUp, while worker and manager both still exist; null
        // is how the controller is told to let go of either.
        FController.SetPageWorker(nullptr);
        FController.SetProjectManager(nullptr);
    }

    TWireComponent* AddLabel(const QString& AID)
    {
        QList<TWireComponent*> created;
        FWorker->CreateComInSpecifiedGroup(QString(), Ctl(AID, QStringLiteral("Label"), 10, 10, 80, 24, 0), &created);
        // Null unless exactly one component was created, so callers assert on the pointer before
        // they use it.
        return created.size() == 1 ? created.front() : nullptr;
    }

    // The saved file opened afresh and its first page loaded into a worker of its own:
    // the caption of the component, or "missing" when the page does not hold it.
    QString SavedCaption(const QString& AFile, const QString& AComID)
    {
        // A copy: the project that saved the file may hold its lock.
        const QString copy = AFile + QStringLiteral(".copy.wf");
        // Each stage that can fail returns its own text, so a failed comparison shows how far
        // reopening got. QFile::copy does not overwrite, so a second call for the same saved file
        // would end here with "not copied".
        if (!QFile::copy(AFile, copy))
            return QStringLiteral("not copied");
        TProjectManager reopened;
        IProjectEvents listener;
        reopened.Events()->RegisterEvents(&listener);
        if (!reopened.OpenProject(nullptr, nullptr, copy, false))
            return QStringLiteral("not opened");
        // Declared after the manager and before the controller: at the end of the function the
        // controller goes first, then this canvas, and the reopened project last.
        std::unique_ptr<TWirePageWorkScrollArea> area;
        TWirePageWorker* worker = testsupport::MakeEditingCanvas(area, TWirePlatform::WtWeb);
        TPageController controller;
        controller.SetProjectManager(&reopened);
        controller.SetPageWorker(worker);
        if (!controller.OpenPage(reopened.GetDocument()->GetFirstPage()))
            return QStringLiteral("not loaded");
        // The second argument makes the search go into nested groups as well as the top level.
        TWireComponent* com = worker->GetRootGroup()->GetComByID(AComID, true);
        const QString caption = com ? com->Caption() : QStringLiteral("missing");
        // The caption is already held as a string of its own, so the project can be unbound and
        // the canvas destroyed without affecting the result.
        controller.SetProjectManager(nullptr);
        return caption;
    }

    QTemporaryDir FDir;
    // Declared before the manager, which is given its address, so it outlives the manager.
    IProjectEvents FListener;
    std::unique_ptr<TProjectManager> FManager;
    TWirePage* FSecond = nullptr;
    std::unique_ptr<TWirePageWorkScrollArea> FArea;
    TWirePageWorker* FWorker = nullptr;
    TPageController FController;
    TRecordingPageView FView;
};

// Follows one caption edit through the component, the saved file and a second project that reads
// the file, then repeats the save with the controller unbound and bound again to show that it is
// the controller that carries edits into the document.
TEST_F(PageControllerTest, TheDocumentSavesTheOpenPagesEditsWithoutAWindow)
{
    TWireComponent* label = AddLabel(QStringLiteral("L1"));
    ASSERT_NE(label, nullptr);
    FController.AssignProperty({label}, QStringLiteral("Caption"), QStringLiteral("kept"), nullptr, true);
    ASSERT_EQ(label->Caption(), "kept");
    // The edit has moved the page's history away from its saved position; the save below has to
    // bring the two together again.
    EXPECT_FALSE(FWorker->GetUndoManager()->CurrentPage()->IsOnSavedState());

    const QString file = FDir.filePath(QStringLiteral("Saved.wf"));
    ASSERT_TRUE(FManager->SaveAsTo(file));
    EXPECT_TRUE(FWorker->GetUndoManager()->CurrentPage()->IsOnSavedState()) << "the save reached the page's history";
    EXPECT_EQ(SavedCaption(file, QStringLiteral("L1")), "kept");

    // Without a provider nothing writes the page: an edit after the first save stays out
    // of the document until the controller is its provider again.
    TWirePage* home = FWorker->CurrentPage();
    FController.AssignProperty({label}, QStringLiteral("Caption"), QStringLiteral("later"), nullptr, true);
    // Only the project is unbound. The worker keeps the page and its edited label, so "later" now
    // exists on the canvas but not in the page document.
    FController.SetProjectManager(nullptr);
    // The save still succeeds without a provider. It writes what the document already holds, which
    // is the caption "kept" from the first save.
    ASSERT_TRUE(FManager->SaveAsTo(FDir.filePath(QStringLiteral("Unbound.wf"))));
    EXPECT_TRUE(home->PageDocument()->WriteToString().contains(QStringLiteral("kept")));
    EXPECT_FALSE(home->PageDocument()->WriteToString().contains(QStringLiteral("later")));
    FController.SetProjectManager(FManager.get());
    // Binding and saving once more is enough: the edit made before the controller was unbound now
    // reaches the document, with no need to repeat it.
    ASSERT_TRUE(FManager->SaveAsTo(FDir.filePath(QStringLiteral("Bound.wf"))));
    EXPECT_TRUE(home->PageDocument()->WriteToString().contains(QStringLiteral("later")));
}

TEST_F(PageControllerTest, TheTreeOpensAndRemovesPagesThroughTheController)
{
    TWirePage* home = FWorker->CurrentPage();
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home, FSecond);
    ASSERT_NE(AddLabel(QStringLiteral("L2")), nullptr);

    // A click in the tree opens the page, writing the one left; the panels follow.
    FView.Calls.clear();
    // Raises the project event directly, as a tree would, so the controller's subscription is
    // tested without any tree.
    FManager->Events()->DoProjectPageChangeEvent(FSecond, TPageChangeMode::PmNone);
    EXPECT_EQ(FWorker->CurrentPage(), FSecond);
    EXPECT_TRUE(FView.Calls.contains("leaving")) << FView.Calls.join('|').toStdString();
    EXPECT_TRUE(FView.Calls.contains("loaded Second")) << FView.Calls.join('|').toStdString();

    FManager->Events()->DoProjectPageChangeEvent(home, TPageChangeMode::PmNone);
    ASSERT_EQ(FWorker->CurrentPage(), home);
    // Returning to the page built its components anew, so the label is looked up by its ID and no
    // pointer from before the switch is reused.
    TWireComponent* label = FWorker->GetRootGroup()->GetComByID(QStringLiteral("L2"), true);
    ASSERT_NE(label, nullptr) << "the page was written before it was left";

    // A page that leaves the project takes the open page's links to it along.
    auto link = std::make_unique<TWireLink>();
    link->SetTargetPageID(FSecond->ID());
    // Add takes ownership of the link and returns a plain pointer, which stays usable for the
    // check after the event.
    TWireLink* toSecond = label->Links()->Add(std::move(link));
    // The test raises the removal event and does not remove the page itself, so the emptied target
    // ID below comes from the controller's answer to the event.
    FManager->Events()->DoProjectPageEvent(FSecond, TWirePageEvent::evtRemovePage);
    EXPECT_TRUE(toSecond->TargetPageID().isEmpty());
    EXPECT_EQ(FWorker->CurrentPage(), home);

    // Another project opening unloads the page.
    FManager->Events()->DoProjectClearCurrentPageEvent();
    EXPECT_EQ(FWorker->CurrentPage(), nullptr);
    EXPECT_EQ(FController.OpenedPage(), nullptr);
}

TEST_F(PageControllerTest, ChangedLinksAreOneStepAndTheTargetPageLearnsWhereTheyComeFrom)
{
    TWirePage* home = FWorker->CurrentPage();
    TWireComponent* label = AddLabel(QStringLiteral("L3"));
    ASSERT_NE(label, nullptr);
    // Creating the label may itself have moved the history, so the test compares against this
    // starting position and not against a fixed number.
    const int steps = FWorker->GetUndoManager()->CurrentPage()->Header();
    FView.Calls.clear();
    const QString target = FSecond->ID();
    // The target ID is captured by value, so the callback does not depend on the page object.
    // Whatever it does to the links counts as a single undo step.
    FController.ChangeComLinks(label, [target](TWireLinks* ALinks) {
        auto link = std::make_unique<TWireLink>();
        link->SetTargetPageID(target);
        ALinks->Add(std::move(link));
    });
    EXPECT_EQ(FWorker->GetUndoManager()->CurrentPage()->Header(), steps + 1);
    // A link source is found by the linking page's ID together with the component's ID.
    EXPECT_NE(FSecond->LinkSources()->FindComLinkSource(home->ID(), QStringLiteral("L3")), nullptr);
    EXPECT_TRUE(FView.Calls.contains("links L3")) << FView.Calls.join('|').toStdString();

    FWorker->GetUndoManager()->Undo();
    // Undo may have replaced the component object, so the label is fetched again before it is
    // used.
    label = FWorker->GetRootGroup()->GetComByID(QStringLiteral("L3"), true);
    ASSERT_NE(label, nullptr);
    // HistoryReplayed takes no component. The label is selected first, and the view is then
    // expected to hear of restored links for exactly that label.
    FWorker->GetActiveGroup()->SelOneItem(label);
    FController.HistoryReplayed();
    EXPECT_EQ(FSecond->LinkSources()->FindComLinkSource(home->ID(), QStringLiteral("L3")), nullptr)
        << "the restored links no longer reach the page";
    EXPECT_TRUE(FView.Calls.contains("links restored L3")) << FView.Calls.join('|').toStdString();
}
