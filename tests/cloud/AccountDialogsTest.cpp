// The welcome, user info and nick name dialogs, headless with real events, and the
// desktop display that opens them.
#include "support/AccountFixture.h"

#include "Libs/KvComs/UAlert.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/ULanguageTypes.h"
#include "cloud/FrameAllNotices.h"
#include "cloud/UNoticesManager.h"
#include "cloud/View.Welcome.h"

#include <QApplication>
#include <QDesktopServices>
#include <QList>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using testsupport::OnModal;

// Catches the addresses the dialogs hand to the desktop instead of opening a browser.
class OpenedUrlRecorder : public QObject {
    Q_OBJECT
public:
    // Registers this object for both web schemes. Qt finds the slot by its name, so the string
    // "Open" must match the slot below, and the slot must stay visible to the meta-object system.
    OpenedUrlRecorder()
    {
        for (const char* scheme : { "http", "https" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    // URL handlers apply to the whole process, so the recorder's lifetime is the span in which
    // links are caught; after it, http and https links go back to the desktop.
    ~OpenedUrlRecorder() override
    {
        for (const char* scheme : { "http", "https" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> Urls;
public Q_SLOTS:
    void Open(const QUrl& AUrl) { Urls.append(AUrl); }
};

// Each test may replace the nick name dialog and start the notices manager, which both outlive a
// single test, so the fixture puts the first back and frees the second.
class AccountDialogsTest : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The accessor gives a reference to the stored procedure; this copy keeps the original
        // while a test assigns its own.
        FNickNameProc = TFormUserInfo1::NickNameDialogProc();
    }
    void TearDown() override
    {
        TFormUserInfo1::NickNameDialogProc() = FNickNameProc;
        TNoticesManager::FreeInstance();
        AccountTest::TearDown();
    }
    // Creates the account on the test server first, then signs in to it. The nick name is "Old
    // Name" for every address. A failed ASSERT leaves only this helper, and the calling test runs
    // on.
    void SignInAs(const std::string& email)
    {
        Accounts()->AddUser(email, "pw-123456", "Old Name");
        ASSERT_TRUE(SignIn(QString::fromStdString(email), "pw-123456").ok);
    }
    // Takes the name by reference, changes it in place and returns the dialog's result, such as
    // mrOk.
    std::function<int(QString&)> FNickNameProc;
};

TEST_F(AccountDialogsTest, WelcomeAsksBeforeLeavingWithoutAnAccount)
{
    TWelcomePresenter presenter;
    presenter.CreateView(nullptr);
    auto* view = qobject_cast<TFormWelcome1*>(presenter.View());
    view->show();
    EXPECT_TRUE(view->LoginButton()->isVisible());
    EXPECT_TRUE(view->ContactButton()->isVisible()) << "English interface";
    QString asked;
    // The answer is arranged before the key press, because the box is modal and the key click does
    // not return until the box has closed.
    OnModal([&](QDialog* d) {
        // The message is recognised by its word wrap, which tells it from other labels in the box.
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->wordWrap())
                asked = l->text();
        QTest::keyClick(d, Qt::Key_Escape);   // Cancel
    });
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(asked, MessageTexts[msgUserNotLoginAppQuit]);
    EXPECT_TRUE(view->isVisible());
    OnModal([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });   // OK
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());

    // After a registration the start panel greets the user by address.
    SignInAs("greet@example.com");
    // The same view is reused after it closed. The greeting takes the address, not the nick name
    // "Old Name" the account also has.
    presenter.SetWelcomeType(WtStartUse);
    EXPECT_EQ(view->GreetingLabel()->text(), "Welcome, greet@example.com!");
}

TEST_F(AccountDialogsTest, UserInfoShowsUnreadNoticesAndRenames)
{
    SignInAs("info@example.com");
    for (const char* id : { "n1", "n2", "n3" })
        Accounts()->AddNotice({ id, id, "", "", "", "", "", "", 5 });
    TNoticesManager* notices = TNoticesManager::I();
    notices->Start();
    // Runs the timer's work by hand instead of waiting for it to fire; the notices still arrive
    // asynchronously, hence the wait for all three.
    notices->OnTimer();
    ASSERT_TRUE(testsupport::waitUntil([&] { return notices->Notices().Items.size() == 3; }, 10000));

    // Marking read happens as the list shows a notice: count the badge before that.
    TUserInfoPresenter presenter;
    presenter.CreateView(nullptr);
    auto* view = qobject_cast<TFormUserInfo1*>(presenter.View());
    EXPECT_EQ(view->Badge()->text(), "3");
    // The view is not shown yet, so isVisible would be false here; isVisibleTo asks whether the
    // badge would show along with it.
    EXPECT_TRUE(view->Badge()->isVisibleTo(view));
    EXPECT_EQ(view->TabBar()->currentIndex(), 1) << "opens on the notices when some are unread";
    EXPECT_EQ(view->NoticePanel()->List()->count(), 3);
    view->show();
    // The button being enabled is taken as the sign that loading has finished; the labels are read
    // only after that.
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->RefreshButton()->isEnabled(); }, 10000));
    EXPECT_EQ(view->EmailLabel()->text(), "info@example.com");
    EXPECT_EQ(view->NickNameLabel()->text(), "Old Name");

    // Blank and unchanged names send nothing; a new one is sent and shown.
    view->TabBar()->setCurrentIndex(0);
    // Marks where the recorded requests stand, so that only those sent from here on are counted.
    const size_t before = FServer->recorded().size();
    for (const char* typed : { "   ", "Old Name" }) {
        // Stands in for the dialog and confirms with OK, so it is the typed name, not a cancel,
        // that keeps the request from being sent.
        TFormUserInfo1::NickNameDialogProc() = [typed](QString& AName) { AName = typed; return int(mrOk); };
        QTest::mouseClick(view->findChild<QPushButton*>("BtnEdit"), Qt::LeftButton);
    }
    // A request could still be under way; counting before the services are idle could miss it.
    testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 5000);
    size_t setNames = 0;
    for (size_t i = before; i < FServer->recorded().size(); ++i)
        setNames += FServer->recorded()[i].path == "/user/setname" ? 1 : 0;
    EXPECT_EQ(setNames, 0u);
    // The blanks around the name are deliberate: the label and the signed-in user must both end up
    // with "New Name".
    TFormUserInfo1::NickNameDialogProc() = [](QString& AName) { AName = "  New Name "; return int(mrOk); };
    QTest::mouseClick(view->findChild<QPushButton*>("BtnEdit"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->NickNameLabel()->text() == "New Name"; }, 10000));
    EXPECT_EQ(UserManager()->CurrentUser()->FNickName, "New Name");
}

TEST_F(AccountDialogsTest, UserInfoWithoutNoticesAndLogoutClosesIt)
{
    FreeUserManager();
    RegisterAccountDisplays();
    SignInAs("out@example.com");
    int quits = 0;
    // Set after FreeUserManager, since a handler put on the earlier manager would be gone with it.
    UserManager()->OnQuit = [&](QObject*) { ++quits; };
    bool sawInfo = false, sawLogin = false;
    // Dialogs open on top of each other here, so each handler arranges the answer to the next one
    // before the action that opens it: user info, logout, login, Escape, then Yes in the alert.
    OnModal([&](QDialog* d) {
        auto* view = qobject_cast<TFormUserInfo1*>(d);
        ASSERT_NE(view, nullptr);
        sawInfo = true;
        EXPECT_FALSE(view->Badge()->isVisibleTo(view));
        EXPECT_EQ(view->TabBar()->currentIndex(), 0) << "no unread notices: the profile";
        ASSERT_TRUE(testsupport::waitUntil([&] { return view->RefreshButton()->isEnabled(); }, 10000));
        // After the logout the manager asks for a new login; leaving it ends the program.
        OnModal([&](QDialog* login) {
            sawLogin = qobject_cast<TFrm_Dialog*>(login) != nullptr;
            OnModal([](QDialog* alert) { QTest::mouseClick(alert->findChild<QAbstractButton*>("BtnYes"), Qt::LeftButton); });
            QTest::keyClick(login, Qt::Key_Escape);
        });
        QTest::mouseClick(view->LogoutButton(), Qt::LeftButton);
    });
    UserManager()->ShowUserInfo();
    // The checks inside the handlers count only if the handlers ran; these flags prove that they
    // did.
    EXPECT_TRUE(sawInfo);
    EXPECT_TRUE(sawLogin);
    EXPECT_EQ(UserManager()->CurrentUser(), nullptr);
    EXPECT_EQ(quits, 1);
}

TEST_F(AccountDialogsTest, FirstStartOffersWelcomeAndDecliningLeavesNobodySignedIn)
{
    FreeUserManager();
    RegisterAccountDisplays();
    int welcomes = 0;
    OnModal([&](QDialog* d) {
        ++welcomes;
        EXPECT_NE(qobject_cast<TFormWelcome1*>(d), nullptr);
        // Return confirms the question that Escape raises, so the welcome dialog really closes.
        OnModal([](QDialog* alert) { QTest::keyClick(alert, Qt::Key_Return); });
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(UserManager()->CheckLogin(true));
    // Exactly one: after declining, the dialog is not offered again.
    EXPECT_EQ(welcomes, 1);
}

TEST_F(AccountDialogsTest, MedalsShowOnlyForTheChineseGroupByTheirBits)
{
    SignInAs("medal@example.com");
    // Both medal bits are set, so medals staying hidden below is due to the language and not to an
    // empty number.
    UserManager()->CurrentUser()->FMedal = 3;
    TUserInfoPresenter presenter;
    presenter.CreateView(nullptr);
    auto* view = qobject_cast<TFormUserInfo1*>(presenter.View());
    view->show();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->RefreshButton()->isEnabled(); }, 10000));
    // The English interface shows no medal, whatever the number; the avatar is the
    // built-in picture while the account has none of its own.
    EXPECT_TRUE(view->FirstMedal()->isHidden());
    EXPECT_TRUE(view->SecondMedal()->isHidden());
    EXPECT_TRUE(view->HonourLabel()->isHidden());
    ASSERT_FALSE(view->AvatarLabel()->pixmap().isNull());
    EXPECT_EQ(view->AvatarLabel()->pixmap().toImage().size(), UserManager()->GetDefaultAvatar().size());
    EXPECT_FALSE(UserManager()->GetDefaultAvatar().isNull());
    EXPECT_FALSE(UserManager()->GetDefaultAvatarGreySmall().isNull());
    // A click on the avatar opens the account page, as the profile link does.
    {
        // Lives only in this block, so links are caught just for these two clicks.
        OpenedUrlRecorder opened;
        QTest::mouseClick(view->AvatarLabel(), Qt::LeftButton);
        QTest::mouseClick(view->findChild<QPushButton*>("BtnProfile"), Qt::LeftButton);
        ASSERT_EQ(opened.Urls.size(), 2);
        EXPECT_TRUE(opened.Urls[0].toString().contains("/redirect/account")) << opened.Urls[0].toString().toStdString();
        EXPECT_EQ(opened.Urls[0], opened.Urls[1]);
    }

    // Bit 1 shows the second medal and bit 2 the first, so 3 shows both; 4 has neither bit and
    // shows nothing.
    const struct {
        TWireLanguageLocale locale;
        quint32 medal;
        bool first, second;
    } cases[] = {
        { mslChinese, 0, false, false },
        { mslChinese, 1, false, true },
        { mslChinese, 2, true, false },
        { mslChinese, 3, true, true },
        { mslChinese, 4, false, false },
        { mslJapanese, 3, false, false },
    };
    // One view goes through all cases in order, so a case must also hide what the one before
    // showed, as 4 does after 3.
    for (const auto& c : cases) {
        view->DisplayMedals(c.locale, c.medal);
        SCOPED_TRACE(testing::Message() << "locale " << c.locale << " medal " << c.medal);
        // isHidden reads the widget's own state, whatever its parents show; the honour label goes
        // with either medal.
        EXPECT_EQ(!view->FirstMedal()->isHidden(), c.first);
        EXPECT_EQ(!view->SecondMedal()->isHidden(), c.second);
        EXPECT_EQ(!view->HonourLabel()->isHidden(), c.first || c.second);
        EXPECT_EQ(view->HonourLabel()->text(), MessageTexts[msgUserHonour]);
    }
    // The last case hid both medals, yet their pictures stay loaded and must differ from each
    // other.
    EXPECT_FALSE(view->FirstMedal()->pixmap().isNull());
    EXPECT_FALSE(view->SecondMedal()->pixmap().isNull());
    EXPECT_NE(view->FirstMedal()->pixmap().toImage(), view->SecondMedal()->pixmap().toImage());
}

#include "AccountDialogsTest.moc"
