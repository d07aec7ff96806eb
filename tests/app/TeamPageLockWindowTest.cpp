// Team page locks in the running editor: the user clicks a page's lock icon in the page
// tree of the main window, the stand-in hands out the lock, and the editing commands of
// the open page follow whether the user holds it.
#include "app/WindowTestSupport.h"

#include "support/AccountFixture.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/PageTree/UWireProjectTree.h"
#include "PCommon/Pages/UDocumentParams.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "editor/canvas/UWirePageWorker.h"
#include "StandInServer.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <QAction>
#include <QTest>

namespace {

class TeamPageLockWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->accounts()->SetPasswordRounds(1000);
        ASSERT_GT(FServer->start(0), 0);
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer->baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
        FOldPrompt = GetAppOption()->IsPromptLockPage;
        GetAppOption()->IsPromptLockPage = false;
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        SetTeamProject(false);
        GetAppOption()->IsPromptLockPage = FOldPrompt;
        SetHttpToken(QString());
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        FServer->stop();
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        TURLHelper::RefreshURLs(mslEnglish);
    }

    std::map<QString, std::int64_t> ServiceLocks() { return StandInPageLocks(FServer->accounts(), "S1"); }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    bool FOldPrompt = true;
};

} // namespace

TEST_F(TeamPageLockWindowTest, ClickingALockIconInThePageTreeTakesThePageForTheUser)
{
    TAccountService* a = FServer->accounts();
    const std::int64_t ann = a->AddUser("ann@example.com", "secret1", "Ann");
    SeedTeamProject(a, "S1", { { ann, "owner" } });
    TUserInfo login;
    login.SetEmail(QStringLiteral("ann@example.com"));
    login.FPassword = QStringLiteral("secret1");
    bool signedIn = false;
    UserManager()->LoginRequest(UserManager(), &login, [](const QString&, TLoginHttpCode) {},
                                [&signedIn](TUserInfo*) { signedIn = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return signedIn; }, 10000));
    RegisterInstances();
    StartWindow();
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Team.wf")).isEmpty());

    // The project as the team service knows it: uploaded, nothing locked.
    TProjectManager* manager = FWindow->ProjectManager();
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

    TWirePage* open = FWindow->PageWorker()->CurrentPage();
    ASSERT_NE(open, nullptr);
    QAction* selectAll = FWindow->findChild<QAction*>(QStringLiteral("Act_SelAllCom"));
    QAction* paste = FWindow->findChild<QAction*>(QStringLiteral("Act_PasteCom"));
    ASSERT_TRUE(selectAll && paste);
    FWindow->UpdateActionStates();
    EXPECT_TRUE(FWindow->PageIsLocked()) << "nobody holds the open page, so the user may not edit it";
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
    EXPECT_FALSE(FWindow->PageIsLocked());
    EXPECT_TRUE(paste->isEnabled());
}
