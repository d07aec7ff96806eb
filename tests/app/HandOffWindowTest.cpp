// The open project uploaded to the hand-off service through the window, against the real
// stand-in: the logo menu's entry opens the dialog, which signs in with the window's
// account; the user picks a team and a project with the mouse and the keyboard and uploads
// under the project's name. Uploading again unchanged sends nothing; after a change in the
// page tree the upload saves the project and stores a new version.
#include "WindowTestSupport.h"
#include "support/SchemeRecorder.h"

#include "AccountService.h"
#include "HandOffRoutes.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "PCommon/Pages/UWirePages.h"
#include "StandInServer.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "online/UVexoControls.h"
#include "online/ViewUploadToVexo.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <httplib.h>

using testsupport::OnModal;

class HandOffWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->setControlEnabled(true);
        ASSERT_GT(FServer->start(0), 0);
        // The window's user has an account at the stand-in; the hand-off sign-in uses it.
        FServer->accounts()->SetPasswordRounds(1000);
        Ann = FServer->accounts()->AddUser("ann@example.org", "ann-pw1", "Ann");
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer->baseUrl());
        SetServiceAddress(TServiceAddress::saHandOffApiHost, FServer->baseUrl() + QStringLiteral("/vexo/api"));
        TURLHelper::RefreshURLs(mslEnglish);
        StartSignedInWindow();
        ASSERT_TRUE(W()->isVisible());
    }
    void TearDown() override
    {
        if (FWindow)
            FWindow->Projects()->CloseProject(false);
        MainWindowTest::TearDown();
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        FServer->stop();
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        SetServiceAddress(TServiceAddress::saHandOffApiHost, QString());
        TURLHelper::RefreshURLs(mslEnglish);
    }
    TFrm_Main* W() const { return FWindow.get(); }
    size_t Calls(const std::string& APrefix) const
    {
        size_t n = 0;
        for (const StandInRequest& r : FServer->recorded())
            n += r.path.rfind("/vexo/api" + APrefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // The dialog settled: no step of the chain runs.
    static bool Idle(TForm_UploadVexo* ADialog)
    {
        return testsupport::waitUntil([&] { return !ADialog->LayWait()->isVisible(); }, 10000);
    }
    // Opens the dialog from the logo menu and runs AWork in it; then closes it.
    void WithDialog(const std::function<void(TForm_UploadVexo*)>& AWork)
    {
        bool shown = false;
        OnModal([&](QDialog* ADialog) {
            auto* d = qobject_cast<TForm_UploadVexo*>(ADialog);
            ASSERT_NE(d, nullptr) << ADialog->metaObject()->className();
            shown = true;
            AWork(d);
            if (d->isVisible())
                QTest::mouseClick(d->PnlMessage()->isVisible() ? d->BtnCancelCheck() : d->BtnCancel(), Qt::LeftButton);
        });
        // A closed dialog holds the window's commands until the window is active again.
        ASSERT_TRUE(ActivateAnew(W()));
        ASSERT_TRUE(ChooseFromLogoMenu(W(), QStringLiteral("Act_UploadToVexo")));
        EXPECT_TRUE(testsupport::waitUntil([&] { return shown && !QApplication::activeModalWidget(); }, 20000))
            << "shown " << shown << ", still open: "
            << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->metaObject()->className() : "none")
            << " " << (QApplication::activeModalWidget() ? BoxText(QApplication::activeModalWidget()).toStdString() : "");
        testsupport::StopModalWatches();
    }
    // Clicks Upload and waits for the result panel, or for the end of every request.
    static void Upload(TForm_UploadVexo* ADialog)
    {
        ASSERT_TRUE(ADialog->BtnUpload()->isEnabled());
        QTest::mouseClick(ADialog->BtnUpload(), Qt::LeftButton);
        testsupport::waitUntil([&] {
            return ADialog->PnlMessage()->isVisible()
                || (!ADialog->LayWait()->isVisible() && !ADialog->PnlProgress()->isVisible()
                    && TNetworkServiceGroup::Instance().Count() == 0);
        }, 20000);
    }

    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    std::int64_t Ann = 0;
};

TEST_F(HandOffWindowTest, TheOpenProjectGoesUpOnceAndAgainOnlyAfterAChange)
{
    TAccountService& a = *FServer->accounts();
    handoff::AddTeam(a, Ann, "Acme");
    const std::string beta = handoff::AddTeam(a, Ann, "Beta");
    handoff::AddApp(a, beta, {}, "Blog", false);
    const std::string web = handoff::AddApp(a, beta, {}, "Web", true);
    const std::string shop = handoff::AddApp(a, beta, web, "Shop", false);

    const QString file = OpenNewProject(QStringLiteral("Shop.wf"));
    ASSERT_FALSE(file.isEmpty());
    W()->UpdateActionStates();
    ASSERT_TRUE(W()->Action(QStringLiteral("Act_UploadToVexo"))->isVisible());

    // First: the team and the project chosen by the user, uploaded as "Shop".
    QString message;
    WithDialog([&](TForm_UploadVexo* d) {
        ASSERT_TRUE(Idle(d));
        ASSERT_EQ(d->CmbTeam()->count(), 2);
        EXPECT_EQ(d->CmbTeam()->currentText(), QStringLiteral("Acme"));
        EXPECT_FALSE(d->BtnUpload()->isEnabled()) << "Acme has no project";
        d->CmbTeam()->setFocus();
        QTest::keyClick(d->CmbTeam(), Qt::Key_Down);
        ASSERT_TRUE(Idle(d));
        EXPECT_EQ(d->CmbTeam()->currentText(), QStringLiteral("Beta"));
        // Blog, the first project, is proposed; the user picks Shop inside the app set Web.
        ASSERT_NE(d->ProjectBox()->Selected(), nullptr);
        EXPECT_EQ(d->ProjectBox()->Selected()->Text, QStringLiteral("Blog"));
        QTest::mouseClick(d->ProjectBox(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return d->ProjectBox()->IsPopupVisible(); }, 5000));
        QTreeWidget* tree = d->ProjectBox()->TreeView();
        QTreeWidgetItem* item = d->ProjectBox()->ItemOf(FlattenTreeData(d->ProjectBox()->Data()).back());
        ASSERT_NE(item, nullptr);
        ASSERT_EQ(item->text(0), QStringLiteral("Shop"));
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        ASSERT_TRUE(Idle(d));
        EXPECT_EQ(d->ProjectBox()->Caption()->text(), QStringLiteral("Shop"));
        // No prototype yet: the project's own name is offered.
        ASSERT_EQ(d->CmbSubProject()->count(), 1);
        EXPECT_EQ(d->CmbSubProject()->currentText(), QStringLiteral("Shop"));
        Upload(d);
        ASSERT_TRUE(d->PnlMessage()->isVisible());
        message = d->LabMsg()->text();
        EXPECT_EQ(d->ProgressUpload()->value(), 100);
        EXPECT_EQ(d->BtnCheckProject()->text(), MessageTexts[msgVexoCheckProject]);
    });
    EXPECT_EQ(message, MessageTexts[msgVexoUploadSuccess]);
    EXPECT_EQ(handoff::VersionCount(a, shop, "Shop"), 1);
    EXPECT_EQ(Calls("/wirefold/prototype/new-wirefold/"), 1u);

    // Again, unchanged: the dialog starts with Beta and Shop; nothing is sent.
    QString notice;
    WithDialog([&](TForm_UploadVexo* d) {
        ASSERT_TRUE(Idle(d));
        EXPECT_EQ(d->CmbTeam()->currentText(), QStringLiteral("Beta"));
        EXPECT_EQ(d->ProjectBox()->Caption()->text(), QStringLiteral("Shop"));
        EXPECT_EQ(d->CmbSubProject()->currentText(), QStringLiteral("Shop"));
        Upload(d);
        EXPECT_FALSE(d->PnlMessage()->isVisible());
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* toast = qobject_cast<TToast*>(widget))
                notice = toast->Label()->text();
    });
    EXPECT_EQ(notice, MessageTexts[msgVexoProjectNoModify]);
    EXPECT_EQ(handoff::VersionCount(a, shop, "Shop"), 1);
    EXPECT_EQ(Calls("/wirefold/prototype/new-wirefold/") + Calls("/wirefold/prototype/update-wirefold/"), 1u) << "no file sent";
    EXPECT_EQ(Calls("/app/prototype/shouldUpdate/"), 1u);

    // A page added in the page tree: the upload saves the project and sends a new version.
    const int pages = W()->Parts().ProjectManager->GetDocument()->GetAllPageCount();
    QTest::keyClick(W()->Parts().ProjectManager->Display()->GetControl(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(W()->Parts().ProjectManager->GetDocument()->GetAllPageCount(), pages + 1);
    WithDialog([&](TForm_UploadVexo* d) {
        ASSERT_TRUE(Idle(d));
        Upload(d);
        ASSERT_TRUE(d->PnlMessage()->isVisible());
        message = d->LabMsg()->text();
    });
    EXPECT_EQ(message, MessageTexts[msgVexoUploadSuccess]);
    EXPECT_FALSE(W()->Parts().ProjectManager->CanSave()) << "saved before it went";
    EXPECT_EQ(handoff::VersionCount(a, shop, "Shop"), 2);
    EXPECT_EQ(Calls("/wirefold/prototype/update-wirefold/"), 1u);
}

TEST_F(HandOffWindowTest, AUserInNoTeamSetsOneUpFromTheTip)
{
    const QString file = OpenNewProject(QStringLiteral("Shop.wf"));
    ASSERT_FALSE(file.isEmpty());
    // The web page opened from the tip is the stand-in's, which sets the team up.
    SetServiceAddress(TServiceAddress::saIntlHandOffSite, FServer->baseUrl() + QStringLiteral("/vexo"));
    testsupport::SchemeRecorder opened;
    WithDialog([&](TForm_UploadVexo* d) {
        ASSERT_TRUE(Idle(d));
        ASSERT_TRUE(d->LayNoTeamTips()->isVisible());
        // A team of the user's own at Wirefold is no team at the hand-off service: the tip
        // says which team is missing.
        auto* tip = d->LayNoTeamTips()->findChild<QLabel*>(QStringLiteral("Tx_NoTeam"));
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(tip->isVisible());
        EXPECT_TRUE(tip->text().contains(QStringLiteral("Vexo team"))) << tip->text().toStdString();
        EXPECT_FALSE(d->BtnUpload()->isEnabled());
        QTest::mouseClick(d->BtnActive(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.Urls.isEmpty(); }, 5000));
        EXPECT_EQ(d->BtnActive()->text(), MessageTexts[msgVexoActived]);
        // What the browser would do: visit the page.
        const QUrl page = opened.Urls.first();
        httplib::Client client("127.0.0.1", FServer->port());
        auto res = client.Get((page.path() + QLatin1Char('?') + page.query(QUrl::FullyEncoded)).toStdString());
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        QTest::mouseClick(d->BtnActive(), Qt::LeftButton);
        ASSERT_TRUE(Idle(d));
        EXPECT_FALSE(d->LayNoTeamTips()->isVisible());
        EXPECT_EQ(d->CmbTeam()->count(), 1);
        EXPECT_EQ(d->CmbTeam()->currentText(), QStringLiteral("My team"));
    });
    SetServiceAddress(TServiceAddress::saIntlHandOffSite, QString());
}
