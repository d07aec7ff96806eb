// The personal cloud's publishing commands in the window: they are enabled by their state
// rules instead of saying they come later, and the start page's "cloud projects" entry,
// clicked as a user does, lists the user's projects from the stand-in.
#include "WindowTestSupport.h"

#include "TeamStandIn.h"
#include "app/FrameStartup.h"
#include "cloud/personal/FormCloudProjects.h"
#include "support/CloudFixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

namespace {

class CloudPublishWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FCloud.Start();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        FCloud.Stop();
    }
    TTeamStandIn FCloud;
};

TEST_F(CloudPublishWindowTest, TheCommandsFollowTheProjectAndTheStartPageListsTheCloudProjects)
{
    TAccountService* a = FCloud.Accounts();
    const std::int64_t pat = a->AddUser("pat@example.com", "pat-pw1", "Pat");
    testsupport::TSeedCloudProject seed;
    seed.ID = "c0c0c0c0c0c0c0c0c0c0c0c0";
    seed.Title = "Shop in the cloud";
    testsupport::SeedCloudProject(*FCloud.Server(), pat, seed);
    ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("pat@example.com"), QStringLiteral("pat-pw1")));
    RegisterInstances();
    StartWindow();

    const QStringList commands = {QStringLiteral("Act_CloudProjectManage"), QStringLiteral("Act_CloudProjectShare"),
                                  QStringLiteral("Act_CloudProjectVersion")};
    for (const QString& name : commands) {
        QAction* action = FWindow->findChild<QAction*>(name);
        ASSERT_TRUE(action) << name.toStdString();
        EXPECT_TRUE(FWindow->Parts().Commands->Contains(name)) << name.toStdString();
    }
    // Without a project only the list of cloud projects can be asked for.
    FWindow->UpdateActionStates();
    EXPECT_TRUE(FWindow->findChild<QAction*>(commands[0])->isEnabled());
    EXPECT_FALSE(FWindow->findChild<QAction*>(commands[1])->isEnabled());
    EXPECT_FALSE(FWindow->findChild<QAction*>(commands[2])->isEnabled());

    // The start page: "Open" and then "cloud projects..." shows the user's projects.
    TFrameStartup* page = FWindow->Parts().StartPage;
    ASSERT_TRUE(page);
    auto* open = page->findChild<QPushButton*>(QStringLiteral("Btn_OpenPersonal"));
    ASSERT_TRUE(open);
    QStringList listed;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* list = qobject_cast<TFrm_CloudProjects*>(ADialog);
        ASSERT_TRUE(list);
        EXPECT_TRUE(testsupport::waitUntil([&] { return !list->Rows().empty(); }, 20000));
        for (const TCloudProjectInfo& p : list->Rows())
            listed << p.Name;
        QTest::keyClick(list, Qt::Key_Escape);
    });
    ASSERT_TRUE(ChooseFromMenu([&] { QTest::mouseClick(open, Qt::LeftButton); }, QStringLiteral("Mu_Cloud")));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !listed.isEmpty(); }, 30000));
    EXPECT_EQ(listed, QStringList{QStringLiteral("Shop in the cloud")});

    // With a project the publishing commands are on.
    ASSERT_FALSE(OpenNewProject(QStringLiteral("Local.wf")).isEmpty());
    FWindow->UpdateActionStates();
    for (const QString& name : commands)
        EXPECT_TRUE(FWindow->findChild<QAction*>(name)->isEnabled()) << name.toStdString();
}

} // namespace
