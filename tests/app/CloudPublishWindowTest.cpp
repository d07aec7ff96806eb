// The personal cloud's publishing commands in the window: they are enabled by their state
// rules instead of saying they come later, and the start page's "cloud projects" entry,
// clicked as a user does, lists the user's projects from the stand-in. Publishing is no
// change of another device: the syncs after it upload without a conflict, and opening the
// project again finds it in step. The upload dialog has the keyboard in its comment: the
// blanks typed go there and Return uploads.
#include "WindowTestSupport.h"

#include "CloudEditorDriver.h"
#include "TeamStandIn.h"
#include "app/FrameStartup.h"
#include "cloud/personal/FormCloudProjects.h"
#include "cloud/personal/FormShareOptions.h"
#include "support/CloudFixture.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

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
    // Pat, signed in, with the window shown and a saved project of two pages open.
    void OpenPatsProject()
    {
        FCloud.Accounts()->AddUser("pat@example.com", "pat-pw1", "Pat");
        ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("pat@example.com"), QStringLiteral("pat-pw1")));
        RegisterInstances();
        StartWindow();
        // Wide enough for the tool bar's every button, "Share" among them.
        FWindow->resize(1920, 1000);
        ASSERT_FALSE(OpenNewProject(QStringLiteral("Shop.wf")).isEmpty());
        // The check after opening: the project is not in the cloud yet, nothing shows.
        TCloudProjectSyncManager* cloud = FWindow->PersonalCloud()->PersonalCloudManager();
        ASSERT_TRUE(testsupport::waitUntil([cloud] { return !cloud->IsRuning(); }, 20000));
    }
    // The revisions the stand-in keeps: (number, comment), oldest first.
    QList<QPair<int, QString>> Revisions()
    {
        QList<QPair<int, QString>> out;
        FCloud.Accounts()->Store().Transaction([&] {
            for (const auto& row : FCloud.Accounts()->Store().Query("SELECT rev, message FROM cloud_revisions ORDER BY rev"))
                out.append({int(TStandInStore::Int(row[0])), QString::fromStdString(TStandInStore::Text(row[1]))});
        });
        return out;
    }
    // The tool bar's "Share": the published dialog's message is read, then Close.
    QString Publish()
    {
        QString said;
        auto* poll = testsupport::NewModalWatch();
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, &said] {
            auto* alert = qobject_cast<TFrm_ReleaseAlert*>(QApplication::activeModalWidget());
            if (!alert || !alert->isVisible())
                return;
            poll->stop();
            said = alert->Txt_Msg->text();
            QTest::mouseClick(alert->Btn_Close, Qt::LeftButton);
        });
        poll->start();
        const auto stop = qScopeGuard([poll] { poll->stop(); poll->deleteLater(); });
        [&] {
            ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
            auto* share = FWindow->Parts().ToolBar->findChild<QToolButton*>(QStringLiteral("Btn_Share"));
            ASSERT_TRUE(share);
            // The project's state reaches the command once the sync that ended is known.
            ASSERT_TRUE(testsupport::waitUntil([share] { return share->isVisible() && share->isEnabled(); }, 10000))
                << share->isVisible() << share->isEnabled();
            QTest::mouseClick(share, Qt::LeftButton);
            ASSERT_TRUE(testsupport::waitUntil([&] { return !said.isEmpty() && !QApplication::activeModalWidget(); }, 30000));
        }();
        return said;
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

// Upload (revision 1), a change uploaded (2), "Share" publishes, another change: its sync
// offers the upload, no conflict, and it makes revision 3; the project opened again is in
// step with the cloud.
TEST_F(CloudPublishWindowTest, PublishingCountsAsNoChangeOfAnotherDevice)
{
    OpenPatsProject();
    ASSERT_FALSE(HasFatalFailure());
    const QString file = FWindow->Parts().ProjectManager->FileName();
    auto first = clouddriver::Sync(FWindow.get(), "BtnUpload");
    ASSERT_TRUE(first->finish) << first->error.toStdString();
    ASSERT_FALSE(clouddriver::EditPage(FWindow.get(), QStringLiteral("Second"), QStringLiteral("Change1")).isEmpty());
    auto second = clouddriver::Sync(FWindow.get(), "BtnUpload");
    ASSERT_TRUE(second->finish) << second->error.toStdString();
    EXPECT_FALSE(second->conflict);
    ASSERT_EQ(Revisions().size(), 2);

    EXPECT_EQ(Publish(), MessageTexts[msgCloudPublishCompleted]);

    ASSERT_FALSE(clouddriver::EditPage(FWindow.get(), QStringLiteral("Second"), QStringLiteral("Change2")).isEmpty());
    auto third = clouddriver::Sync(FWindow.get(), "BtnUpload");
    EXPECT_TRUE(third->shown);
    EXPECT_FALSE(third->conflict) << third->message.toStdString();
    EXPECT_TRUE(third->upload);
    EXPECT_FALSE(third->download);
    EXPECT_TRUE(third->finish) << third->error.toStdString();
    ASSERT_EQ(Revisions().size(), 3);

    // Opened again: in step, no dialog asks anything.
    FWindow->OpenProjectFromFile(file, true);
    ASSERT_NE(FWindow->Parts().PageWorker, nullptr);
    TCloudProjectSyncManager* cloud = FWindow->PersonalCloud()->PersonalCloudManager();
    ASSERT_TRUE(testsupport::waitUntil([cloud] { return !cloud->IsRuning(); }, 30000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(cloud->ProjectState(), TCloudProjectState::cpsFinish);
    EXPECT_EQ(clouddriver::SyncInStep(FWindow.get()), MessageTexts[msgCloudProjectNoDiff]);
}

// The upload dialog opens with the keyboard in its comment: "a b" typed at once stays
// there (the blank presses no button), and Return uploads with that comment.
TEST_F(CloudPublishWindowTest, TheUploadDialogTakesTheCommentTypedAtOnceAndReturnUploads)
{
    OpenPatsProject();
    ASSERT_FALSE(HasFatalFailure());
    QString focused, typed, completion;
    bool stayed = false;
    testsupport::OnModal([&](QDialog* ADialog) {
        auto* form = qobject_cast<TForm_CloudProgress*>(ADialog);
        if (!form) {
            ADD_FAILURE() << ADialog->metaObject()->className();
            ADialog->reject();
            return;
        }
        testsupport::waitUntil([form] { return form->isActiveWindow(); }, 5000);
        // The keys go where the dialog's keyboard is.
        const auto keyboard = [form]() -> QWidget* { return form->focusWidget() ? form->focusWidget() : form; };
        focused = keyboard()->objectName();
        QTest::keyClicks(keyboard(), QStringLiteral("a b"));
        stayed = form->isVisible();
        typed = form->CommentEdit()->text();
        if (!form->isVisible())
            return;
        QTest::keyClick(keyboard(), Qt::Key_Return);
        testsupport::waitUntil([form] { return form->FinishButton()->isVisible() || !form->isVisible(); }, 30000);
        if (form->isVisible()) {
            completion = form->SyncMessage()->text();
            QTest::mouseClick(form->FinishButton(), Qt::LeftButton);
        }
    });
    ASSERT_TRUE(clouddriver::ComeBackTo(FWindow.get()));
    QTest::keyClick(FWindow.get(), Qt::Key_F5, Qt::ControlModifier);
    TCloudProjectSyncManager* cloud = FWindow->PersonalCloud()->PersonalCloudManager();
    ASSERT_TRUE(testsupport::waitUntil([cloud] { return !cloud->IsRuning(); }, 30000));
    EXPECT_EQ(focused, QStringLiteral("CommentEdit"));
    EXPECT_TRUE(stayed) << "a blank typed closed the dialog";
    EXPECT_EQ(typed, QStringLiteral("a b"));
    EXPECT_EQ(completion, MessageTexts[msgCloudUploadFinish]);
    const auto revisions = Revisions();
    ASSERT_EQ(revisions.size(), 1);
    EXPECT_EQ(revisions.first().second, QStringLiteral("a b"));
}

} // namespace
