// Team page locks in the running editor: the user clicks a page's lock icon in the page
// tree of the main window, the stand-in hands out the lock, and the editing commands of
// the open page follow whether the user holds it.
#include "app/WindowTestSupport.h"

#include "TeamStandIn.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "editor/canvas/UWirePageWorker.h"

#include <QAction>
#include <QTest>

namespace {

class TeamPageLockWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FTeam.Start();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        FTeam.Stop();
    }

    std::map<QString, std::int64_t> ServiceLocks() { return FTeam.Locks(); }

    TTeamStandIn FTeam;
};

TEST_F(TeamPageLockWindowTest, ClickingALockIconInThePageTreeTakesThePageForTheUser)
{
    TAccountService* a = FTeam.Accounts();
    const std::int64_t ann = a->AddUser("ann@example.com", "secret1", "Ann");
    SeedTeamProject(a, "S1", { { ann, "owner" } });
    ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    RegisterInstances();
    StartWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Team.wf")).isEmpty());

    // The project as the team service knows it: uploaded, nothing locked.
    TProjectManager* manager = FWindow->Parts().ProjectManager;
    TWireDocument* document = manager->GetDocument();
    document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
    document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
    SetTeamProject(true);
    auto* tree = FWindow->findChild<TWireProjectTree*>();
    ASSERT_NE(tree, nullptr);
    tree->LoadProject(true);
    for (TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
        node->SetDefaultLockInfo(true);
    tree->expandAll();
    QApplication::processEvents();

    TWirePage* open = FWindow->Parts().PageWorker->CurrentPage();
    ASSERT_NE(open, nullptr);
    QAction* selectAll = FWindow->findChild<QAction*>(QStringLiteral("Act_SelAllCom"));
    QAction* paste = FWindow->findChild<QAction*>(QStringLiteral("Act_PasteCom"));
    ASSERT_TRUE(selectAll && paste);
    FWindow->UpdateActionStates();
    EXPECT_TRUE(FWindow->Parts().PageIsLocked) << "nobody holds the open page, so the user may not edit it";
    EXPECT_FALSE(paste->isEnabled());

    TWireTreeViewItem* item = tree->FindTreeViewItem(open);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->IsLockVisible());
    EXPECT_EQ(item->LockType(), TItemLockType::ltUnlock);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->ItemLayout(item).Lock.center());
    ASSERT_TRUE(testsupport::waitUntil([&] { return open->IsLockedEditor() && !open->IsLockRequest(); }, 10000));
    EXPECT_EQ(ServiceLocks(), (std::map<QString, std::int64_t> { { open->ID(), ann } }));
    EXPECT_EQ(item->LockType(), TItemLockType::ltLockMine);
    EXPECT_EQ(item->LockHint(), "Click to end editing");

    FWindow->UpdateActionStates();
    EXPECT_FALSE(FWindow->Parts().PageIsLocked);
    EXPECT_TRUE(paste->isEnabled());
}

} // namespace
