// Team page locks in the running editor: the user clicks a page's lock icon in the page
// tree of the main window, the stand-in hands out the lock, and the editing commands of
// the open page follow whether the user holds it. A member made a guest meanwhile learns
// it from the next lock list: his pages are freed and covered. The owner who takes a
// member out of the team sees that member's locks go at once.
#include "app/WindowTestSupport.h"

#include "TeamStandIn.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "cloud/teamadmin/UWireEnterpriseItems.h"
#include "cloud/teamadmin/View.EnterpriseMemberManager.h"
#include "editor/canvas/UWirePageWorker.h"
#include "support/ToastSupport.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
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
    // Ann owns project S1 of her team, Bob is a member working on it: their user IDs.
    std::pair<std::int64_t, std::int64_t> AnnOwnsBobMakes()
    {
        TAccountService* a = FTeam.Accounts();
        const std::int64_t ann = a->AddUser("ann@example.com", "secret1", "Ann");
        const std::int64_t bob = a->AddUser("bob@example.com", "secret2", "Bob");
        SeedTeamProject(a, "S1", { { ann, "owner" }, { bob, "member" } });
        return { ann, bob };
    }

    // The signed-in member's window with project S1 open as the team service knows it:
    // uploaded, its pages shown free until a lock list says otherwise.
    TWireProjectTree* OpenTeamProject()
    {
        RegisterInstances();
        StartWindow();
        if (OpenNewProject(QStringLiteral("Team.wf")).isEmpty())
            return nullptr;
        TWireDocument* document = FWindow->Parts().ProjectManager->GetDocument();
        document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
        document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
        SetTeamProject(true);
        auto* tree = FWindow->findChild<TWireProjectTree*>();
        if (!tree)
            return nullptr;
        tree->LoadProject(true);
        for (TWireAbstractNode* node : document->MainModule()->GetAllVisibleNodes(false))
            node->SetDefaultLockInfo(true);
        tree->expandAll();
        QApplication::processEvents();
        return tree;
    }
    TWirePage* PageTitled(const QString& ATitle) const
    {
        for (TWireAbstractNode* node : FWindow->Parts().ProjectManager->GetDocument()->MainModule()->GetAllVisibleNodes(false))
            if (node->Title() == ATitle)
                return dynamic_cast<TWirePage*>(node);
        return nullptr;
    }
    // A click on the page's lock icon in the tree.
    static void ClickLock(TWireProjectTree* ATree, TWireAbstractNode* ANode)
    {
        TWireTreeViewItem* item = ATree->FindTreeViewItem(ANode);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsLockVisible());
        ATree->scrollToItem(item);
        QTest::mouseClick(ATree->viewport(), Qt::LeftButton, Qt::NoModifier, ATree->ItemLayout(item).Lock.center());
    }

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

// Bob edits the open page when the owner, at her own machine, makes him a guest of the
// team. His next lock list (here: he clicks the lock of another page to take it too) tells
// him: the page he held is freed on the service, his editor covers it as a page he does
// not hold, the other page is not taken, and a message says a guest can only view.
TEST_F(TeamPageLockWindowTest, AMemberMadeAGuestIsToldByTheNextLockListAndHisPagesAreFreedAndCovered)
{
    const std::int64_t bob = AnnOwnsBobMakes().second;
    TAccountService* a = FTeam.Accounts();
    ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("bob@example.com"), QStringLiteral("secret2")));
    TWireProjectTree* tree = OpenTeamProject();
    ASSERT_NE(tree, nullptr);
    TWirePage* open = FWindow->Parts().PageWorker->CurrentPage();
    TWirePage* other = PageTitled(QStringLiteral("Second"));
    ASSERT_TRUE(open && other && open != other);
    QAction* paste = FWindow->findChild<QAction*>(QStringLiteral("Act_PasteCom"));
    ASSERT_NE(paste, nullptr);

    // Bob takes the open page and edits it.
    ClickLock(tree, open);
    ASSERT_TRUE(testsupport::waitUntil([&] { return open->IsLockedEditor() && !open->IsLockRequest(); }, 10000));
    ASSERT_EQ(ServiceLocks(), (std::map<QString, std::int64_t> { { open->ID(), bob } }));
    FWindow->UpdateActionStates();
    ASSERT_FALSE(FWindow->Parts().PageIsLocked);
    ASSERT_TRUE(paste->isEnabled());

    // The owner makes him a guest on the service.
    TStandInStore& store = a->Store();
    store.Transaction([&] { store.Exec("UPDATE users SET team_role = 'guest' WHERE id = ?", { bob }); });
    testsupport::ClearToasts();

    ClickLock(tree, other);
    const QString told = MessageTexts[msgEnterpriseBecameGuestHint];
    const auto toldGuest = [&] {
        for (const testsupport::TToastSeen& t : testsupport::ShownToasts())
            if (t.Text == told)
                return true;
        return false;
    };
    ASSERT_TRUE(testsupport::waitUntil([&] { return toldGuest() && ServiceLocks().empty(); }, 10000))
        << "told: " << toldGuest() << ", locks left on the service: " << ServiceLocks().size();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !open->IsLockRequest() && !other->IsLockRequest(); }, 10000));
    EXPECT_FALSE(open->IsLockedEditor());
    EXPECT_FALSE(other->IsLockedEditor());
    EXPECT_EQ(tree->FindTreeViewItem(open)->LockType(), TItemLockType::ltUnlock);
    EXPECT_EQ(tree->FindTreeViewItem(other)->LockType(), TItemLockType::ltUnlock);
    EXPECT_TRUE(FWindow->Parts().PageIsLocked) << "the page he held is covered now";
    EXPECT_FALSE(paste->isEnabled());
}

// Ann, the owner, has the project open while Bob holds its second page. She takes Bob out
// of the team in team management: her page tree shows the page free as soon as the removal
// is done, without reopening the project.
TEST_F(TeamPageLockWindowTest, TheOwnerWhoRemovesAMemberSeesHisLocksFreedAtOnce)
{
    const std::int64_t bob = AnnOwnsBobMakes().second;
    ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    TWireProjectTree* tree = OpenTeamProject();
    ASSERT_NE(tree, nullptr);
    TWirePage* held = PageTitled(QStringLiteral("Second"));
    ASSERT_NE(held, nullptr);
    FTeam.HoldOnService(held, bob);
    // The lock list the editor asks for when the project opens.
    TProjectHelper::EnterpriseGetPagesLockInfo(FWindow->Parts().ProjectManager);
    ASSERT_TRUE(testsupport::waitUntil([&] { return held->LockEidtorInfo().UserID == bob; }, 10000));
    ASSERT_EQ(tree->FindTreeViewItem(held)->LockType(), TItemLockType::ltLockOthers);

    std::vector<std::string> failures;
    bool ran = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        ran = true;
        auto* dialog = qobject_cast<TFrm_EnterpriseMemberManager*>(ADialog);
        if (!dialog) {
            failures.push_back("not the team management dialog");
            ADialog->reject();
            return;
        }
        if (!testsupport::waitUntil([&] { return !dialog->IsBusy() && dialog->RowOf(qint32(bob)); }, 10000)) {
            failures.push_back("Bob's row");
        } else {
            const QRect rect = dialog->Lst_Members->visualItemRect(dialog->RowOf(qint32(bob)));
            QTest::mouseClick(dialog->Lst_Members->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
            AnswerNextBox(nullptr, "BtnYes");
            QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
            if (!testsupport::waitUntil([&] { return !dialog->IsBusy() && !dialog->RowOf(qint32(bob)); }, 10000))
                failures.push_back("Bob's row gone");
        }
        QTest::mouseClick(dialog->ButtonCancel(), Qt::LeftButton);
    });
    ASSERT_TRUE(ChooseFromLogoSubMenu(FWindow.get(), QStringLiteral("Mu_TeamProject"), QStringLiteral("Act_EnterpriseMember")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return ran; }, 10000));
    for (const std::string& f : failures)
        ADD_FAILURE() << f;
    EXPECT_TRUE(ServiceLocks().empty()) << "the service freed Bob's lock with his membership";
    EXPECT_TRUE(testsupport::waitUntil([&] { return held->LockEidtorInfo().UserID == 0; }, 10000));
    EXPECT_EQ(tree->FindTreeViewItem(held)->LockType(), TItemLockType::ltUnlock);
}

} // namespace
