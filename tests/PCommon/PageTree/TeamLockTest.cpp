// Team page locks from the editable page tree, against the real stand-in: clicks on the
// items' lock icons, the lock actions, and the locks of what the user creates.
#include "ProjectTreeFixture.h"
#include "support/AccountFixture.h"
#include "support/ToastSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <algorithm>

#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UProjectEnterprise.Helper.h"

using namespace pagetreetest;

namespace {

// The stand-in with its account service, driven from the page-tree fixture.
class TLockService : public AccountTest {
public:
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    void TestBody() override {}
    using AccountTest::Accounts;
    using AccountTest::FServer;
    using AccountTest::SignIn;
};

using testsupport::TToastSeen;

class TeamLockTest : public ProjectTreeFixture {
protected:
    void SetUp() override
    {
        FService = std::make_unique<TLockService>();
        FService->Up();
        ASSERT_FALSE(HasFatalFailure());
        FService->FServer->setControlEnabled(true);
        ProjectTreeFixture::SetUp();
        FOldTeam = IsTeamProject();
        FOldPromptLock = GetAppOption()->IsPromptLockPage;
        FOldPromptUnlock = GetAppOption()->IsPromptUnLockPage;
        // The notices after a lock change are modal; these tests leave them off.
        GetAppOption()->IsPromptLockPage = false;
        GetAppOption()->IsPromptUnLockPage = false;

        TAccountService* a = FService->Accounts();
        AnnID = a->AddUser("ann@example.com", "secret1", "Ann");
        BobID = a->AddUser("bob@example.com", "secret2", "Bob");
        GusID = a->AddUser("gus@example.com", "secret3", "Gus");
        SeedTeamProject(a, "S1", { { AnnID, "owner" }, { BobID, "member" }, { GusID, "guest" } });

        SetTeamProject(true);
        Document->ProjectParam()->ProjectType = TWireProjectType::ptTeamProject;
        Document->EnterpriseParams()->FSyncID = QStringLiteral("S1");
        Host.resize(400, 300);
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    }

    void TearDown() override
    {
        ClearToasts();
        ProjectTreeFixture::TearDown();
        SetTeamProject(FOldTeam);
        GetAppOption()->IsPromptLockPage = FOldPromptLock;
        GetAppOption()->IsPromptUnLockPage = FOldPromptUnlock;
        FService->Down();
        FService.reset();
    }

    // Signs the member in and shows the shop project with no lock taken yet.
    void Start(const QString& AEmail, const QString& APassword)
    {
        ASSERT_TRUE(FService->SignIn(AEmail, APassword).ok);
        BuildShop();
        for (TWireAbstractNode* node : Document->MainModule()->GetAllVisibleNodes(false))
            node->SetDefaultLockInfo(true);
        Tree->activateWindow();
        (void)QTest::qWaitForWindowActive(Tree);   // toasts need an active window; offscreen may not give one
        FService->FServer->clearRecorded();
    }

    // A lock row on the stand-in, as if the member had taken it.
    void HoldOnService(TWireAbstractNode* ANode, std::int64_t AUserID)
    {
        TStandInStore& s = FService->Accounts()->Store();
        s.Transaction([&] {
            s.Exec("INSERT INTO page_locks (project_id, page_id, user_id, lock_time) VALUES ('S1', ?, ?, 0)",
                   { ANode->ID().toStdString(), AUserID });
        });
    }
    // And the same record in the tree, as a lock list brought it.
    void HoldLocally(TWireAbstractNode* ANode, std::int64_t AUserID, const QString& AName)
    {
        SetLockHolder(ANode, int(AUserID), AName);
    }

    // page ID -> holder on the stand-in
    std::map<QString, std::int64_t> ServiceLocks() { return StandInPageLocks(FService->Accounts(), "S1"); }

    // The lock requests the tree sent: each request's "pageIDs".
    QStringList Sent(const std::string& APath)
    {
        QStringList out;
        for (const StandInRequest& r : FService->FServer->recorded())
            if (r.path == APath)
                out.append(QString::fromStdString(r.fieldValue("pageIDs")));
        return out;
    }
    bool WasAsked(const std::string& APath)
    {
        for (const StandInRequest& r : FService->FServer->recorded())
            if (r.path == APath)
                return true;
        return false;
    }

    static QList<TToastSeen> Toasts() { return testsupport::ShownToasts(); }
    static void ClearToasts() { testsupport::ClearToasts(); }
    // What the tree sent and showed, for a failure's message.
    std::string Seen()
    {
        QStringList lines;
        for (const StandInRequest& r : FService->FServer->recorded())
            lines << QString::fromStdString(r.path + " " + r.fieldValue("pageIDs"));
        for (const TToastSeen& t : Toasts())
            lines << "toast: " + t.Text;
        lines << QStringLiteral("team changes wait: %1").arg(Document->EnterpriseParams()->FIsModified);
        return lines.join('\n').toStdString();
    }
    static bool WaitForToast() { return testsupport::waitUntil([] { return !Toasts().isEmpty(); }, 10000); }

    void ClickLock(TWireAbstractNode* ANode)
    {
        TWireTreeViewItem* item = Item(ANode);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->IsLockVisible());
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, Tree->ItemLayout(item).Lock.center());
    }

    static bool Mine(const TWireAbstractNode* ANode) { return ANode->LockEidtorInfo().UserID != 0 && ANode->IsLockedEditor(); }

    std::unique_ptr<TLockService> FService;
    QMainWindow Host;   // toasts show over the main form
    std::int64_t AnnID = 0, BobID = 0, GusID = 0;
    bool FOldTeam = false, FOldPromptLock = true, FOldPromptUnlock = true;
};

TEST_F(TeamLockTest, ClickingTheLockIconOfAPageAnotherMemberHoldsAsksAgainAndExplains)
{
    Start("ann@example.com", "secret1");
    HoldOnService(Cart, BobID);   // the tree does not know yet
    ClickLock(Cart);
    ASSERT_TRUE(WaitForToast());
    EXPECT_EQ(Toasts().first().Text, "Unable to get the editing permission for this page is being edited by others.");
    EXPECT_TRUE(WasAsked("/coprojectsync/hasnewerversion"));
    EXPECT_TRUE(WasAsked("/coprojectlock/getlocks"));
    EXPECT_TRUE(Sent("/coprojectlock/lock").isEmpty());
    // The fresh list is in the tree: Bob's icon and hint on Cart.
    EXPECT_EQ(Cart->LockEidtorInfo().UserID, BobID);
    EXPECT_EQ(Item(Cart)->LockType(), TItemLockType::ltLockOthers);
    EXPECT_EQ(Item(Cart)->LockHint(), "Bob is editing this page.\r\nClick to get the editing permission.");
    EXPECT_EQ(Tree->MultiSelectedDataSource(), QList<TWireAbstractNode*>({ Cart }));
}

TEST_F(TeamLockTest, TheLockIconOfAFolderTakesTheFolderAndWhatNobodyHoldsBelow)
{
    Start("ann@example.com", "secret1");
    const QString shop = Shop->ID(), cart = Cart->ID(), pay = Pay->ID();

    // Nobody holds anything: one request with the folder and both pages.
    ClickLock(Shop);
    ASSERT_TRUE(testsupport::waitUntil([&] { return Mine(Shop) && Mine(Cart) && Mine(Pay); }, 10000));
    EXPECT_EQ(Sent("/coprojectlock/lock"), QStringList({ shop + "," + cart + "," + pay }));
    EXPECT_EQ(ServiceLocks(), (std::map<QString, std::int64_t> { { shop, AnnID }, { cart, AnnID }, { pay, AnnID } }));
    EXPECT_EQ(Item(Shop)->LockType(), TItemLockType::ltLockMine);
    EXPECT_FALSE(Shop->IsLockRequest());
    EXPECT_TRUE(Tree->CanExecuteAction(TProjectAction::paUnlockAllPages));

    // Ann frees all (once her changes are synced), then already holds Cart: the request
    // leaves Cart out.
    Document->EnterpriseParams()->FIsModified = false;
    Tree->ExecuteAction(TProjectAction::paUnlockAllPages);
    ASSERT_TRUE(testsupport::waitUntil([&] { return ServiceLocks().empty() && !Mine(Shop); }, 10000)) << Seen();
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paUnlockAllPages));
    HoldOnService(Cart, AnnID);
    FService->FServer->clearRecorded();
    ClickLock(Shop);
    ASSERT_TRUE(testsupport::waitUntil([&] { return Mine(Shop) && Mine(Pay); }, 10000));
    EXPECT_EQ(Sent("/coprojectlock/lock"), QStringList({ shop + "," + pay }));
}

TEST_F(TeamLockTest, AFolderWithAPageAnotherMemberHoldsShowsTheFolderHintAndSendsNothing)
{
    Start("ann@example.com", "secret1");
    HoldOnService(Pay, BobID);
    ClickLock(Shop);
    ASSERT_TRUE(WaitForToast());
    const TToastSeen toast = Toasts().first();
    EXPECT_EQ(toast.Text, "This folder is temporarily not editable for a child folder/page is being edited.");
    EXPECT_EQ(toast.Duration, 2000);
    EXPECT_TRUE(Sent("/coprojectlock/lock").isEmpty());
    EXPECT_EQ(Shop->LockEidtorInfo().UserID, 0);
    EXPECT_EQ(Pay->LockEidtorInfo().UserID, BobID);
}

TEST_F(TeamLockTest, UnlockingWhileLocalChangesWaitForASyncKeepsTheLock)
{
    Start("ann@example.com", "secret1");
    HoldOnService(About, AnnID);
    HoldLocally(About, AnnID, "Ann");
    Document->EnterpriseParams()->FIsModified = true;
    ClickLock(About);
    ASSERT_TRUE(WaitForToast());
    EXPECT_EQ(Toasts().first().Text, "Please sync the project before any operation.");
    EXPECT_TRUE(Mine(About));
    EXPECT_FALSE(WasAsked("/coprojectlock/freelock"));

    // Synced: the same click frees it, here and on the service.
    ClearToasts();
    Document->EnterpriseParams()->FIsModified = false;
    ClickLock(About);
    ASSERT_TRUE(testsupport::waitUntil([&] { return About->LockEidtorInfo().UserID == 0; }, 10000));
    EXPECT_EQ(Sent("/coprojectlock/freelock"), QStringList({ About->ID() }));
    EXPECT_TRUE(ServiceLocks().empty());
    EXPECT_EQ(Item(About)->LockType(), TItemLockType::ltUnlock);
}

TEST_F(TeamLockTest, AGuestsClickChangesNothing)
{
    Start("gus@example.com", "secret3");
    ClickLock(Cart);
    QTest::qWait(300);
    EXPECT_TRUE(FService->FServer->recorded().empty());
    EXPECT_TRUE(Toasts().isEmpty());
    EXPECT_EQ(Cart->LockEidtorInfo().UserID, 0);
    EXPECT_TRUE(ServiceLocks().empty());
}

TEST_F(TeamLockTest, TheLockActionsFollowTheSelectionAndTheLocks)
{
    Start("ann@example.com", "secret1");
    const TPredicateCase fresh[] = {
        { { Cart }, TProjectAction::paLockPage, true },
        { { Cart }, TProjectAction::paUnLockPage, false },
        { { Home }, TProjectAction::paUnlockAllPages, false },   // nothing of Ann's yet
    };
    CheckPredicates(fresh);

    // The lock action on a selection of two pages takes both in one request.
    Tree->SelectItems({ Item(Cart), Item(About) });
    Tree->SetCurrentClickItem(Item(Cart));
    ASSERT_EQ(Tree->MultiSelectedDataSource(), QList<TWireAbstractNode*>({ Cart, About }));
    Tree->ExecuteAction(TProjectAction::paLockPage);
    ASSERT_TRUE(testsupport::waitUntil([&] { return Mine(Cart) && Mine(About); }, 10000)) << Seen();
    EXPECT_EQ(Sent("/coprojectlock/lock"), QStringList({ Cart->ID() + "," + About->ID() }));

    HoldLocally(Pay, BobID, "Bob");
    const TPredicateCase held[] = {
        { { Cart }, TProjectAction::paLockPage, false },     // already Ann's
        { { Cart }, TProjectAction::paUnLockPage, true },
        { { Pay }, TProjectAction::paUnLockPage, false },    // Bob's
        { { Shop }, TProjectAction::paLockPage, false },     // a page below is Bob's
        { { Home }, TProjectAction::paUnlockAllPages, true },
    };
    CheckPredicates(held);

    // Without a sync ID nothing is offered.
    Document->EnterpriseParams()->FSyncID.clear();
    Select({ Home });
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paLockPage));
    EXPECT_FALSE(Tree->CanExecuteAction(TProjectAction::paUnLockPage));
}

TEST_F(TeamLockTest, TheLockActionNamingAPageTakesThatPageWhateverIsSelected)
{
    // The page on the canvas asks for its own lock while the tree shows another selection.
    Start("ann@example.com", "secret1");
    Tree->SelectItems({ Item(Shop), Item(About) });
    Tree->SetCurrentClickItem(Item(Shop));
    Tree->ExecuteAction(TProjectAction::paLockPage, Cart->ID());
    ASSERT_TRUE(testsupport::waitUntil([&] { return Mine(Cart) && !Cart->IsLockRequest(); }, 10000)) << Seen();
    EXPECT_EQ(Sent("/coprojectlock/lock"), QStringList({ Cart->ID() }));
    EXPECT_EQ(ServiceLocks(), (std::map<QString, std::int64_t> { { Cart->ID(), AnnID } }));
    EXPECT_FALSE(Mine(Shop));
    EXPECT_FALSE(Mine(About));
    EXPECT_EQ(Tree->MultiSelectedDataSource(), QList<TWireAbstractNode*>({ Cart }));

    // Another member's page: asked again, explained, nothing sent.
    HoldOnService(Pay, BobID);
    FService->FServer->clearRecorded();
    Tree->ExecuteAction(TProjectAction::paLockPage, Pay->ID());
    ASSERT_TRUE(WaitForToast());
    EXPECT_EQ(Toasts().first().Text, "Unable to get the editing permission for this page is being edited by others.");
    EXPECT_TRUE(Sent("/coprojectlock/lock").isEmpty());
    EXPECT_EQ(Pay->LockEidtorInfo().UserID, BobID);
}

TEST_F(TeamLockTest, WhatTheUserCreatesAsksForItsLockOnce)
{
    Start("ann@example.com", "secret1");
    HoldOnService(Shop, AnnID);
    HoldLocally(Shop, AnnID, "Ann");
    Select({ Shop });
    TWirePage* page = Tree->CreateNewChildPage(TCreatePositionType::cpEnter, TCreateNewPageAfterOpenType::cnpNotOpenNewPage);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(Mine(page)) << "a new page is the user's own at once";
    ASSERT_TRUE(testsupport::waitUntil([&] { return ServiceLocks().count(page->ID()) == 1; }, 10000));
    EXPECT_EQ(Sent("/coprojectlock/lock"), QStringList({ page->ID() }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page->IsLockRequest(); }, 10000));

    // A cloned branch asks once, for the folder and everything below it in post-order.
    HoldLocally(Cart, AnnID, "Ann");
    HoldLocally(Pay, AnnID, "Ann");
    FService->FServer->clearRecorded();
    Select({ Shop });
    Tree->CloneItems(true);
    const auto& top = Document->MainModule()->AllNodeItems();
    const auto at = std::find(top.begin(), top.end(), Shop);
    ASSERT_TRUE(at != top.end() && at + 1 != top.end());
    TWireAbstractNode* clone = *(at + 1);
    ASSERT_EQ(clone->AllNodeItems().size(), 3u);   // Cart, Pay and the page made above
    ASSERT_TRUE(testsupport::waitUntil([&] { return !Sent("/coprojectlock/lock").isEmpty(); }, 10000));
    QStringList expected { clone->ID() };
    for (const TWireAbstractNode* child : clone->AllNodeItems())
        expected.append(child->ID());
    EXPECT_EQ(Sent("/coprojectlock/lock"), QStringList({ expected.join(',') }));
}

} // namespace
