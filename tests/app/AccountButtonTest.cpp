// The account button at the right end of the tool bar on the shown window, against the
// stand-in service: signed in it names the user and a click shows the user's information;
// signed out it is grey and a click asks the user to sign in; the red badge
// counts the unread notices and the button blinks while an important one is unread (the
// blinking timer's work is run by hand); signing out takes it all back. The window's texts
// follow a language change, and the language menu lists the offered languages.
#include "TeamStandIn.h"
#include "WindowTestSupport.h"

#include "PCommon/Language/UWireLanguage.h"
#include "app/FormMain.h"
#include "cloud/UNoticesManager.h"
#include "cloud/View.Welcome.h"
#include "editor/outline/FrameOutlineTree.h"
#include "libraries/icons/UWireReviewMessageIcon.h"
#include "support/LayoutCheck.h"
#include "support/MessageOverride.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {

class AccountButtonTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        FTeam.Start();
        TUserManager::RegisterDisplayClass([this] {
            auto display = std::make_unique<TRecordingDisplay>();
            FDisplay = display.get();
            return display;
        });
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        TNoticesManager::FreeInstance();
        FTeam.Stop();
    }
    TWireReviewMessageIcon* Avatar() const { return FWindow->Account()->UserAvatarButton(); }
    void ClickAvatar()
    {
        QTest::mouseClick(Avatar(), Qt::LeftButton, Qt::NoModifier, Avatar()->rect().center());
        QApplication::processEvents();
    }
    void AddNotice(const std::string& AID, int ALevel)
    {
        FTeam.Accounts()->AddNotice({AID, "Notice " + AID, "Text of " + AID, "", "", "", "2026-12-01T10:00:00.000Z", "", ALevel});
    }
    // One poll of the notices service, its answer waited for.
    void Poll()
    {
        const size_t before = FTeam.Server()->recorded().size();
        TNoticesManager::I()->OnTimer();
        ASSERT_TRUE(FTeam.Server()->waitForRequests(before + 1, 10000));
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        QApplication::processEvents();
    }
    bool BadgeShows(const QString& ACount) const
    {
        return FWindow->Account()->NoticeBadge() && FWindow->Account()->NoticeBadge()->isVisible()
            && FWindow->Account()->NoticeCountText()->text() == ACount;
    }

    TTeamStandIn FTeam;
    TRecordingDisplay* FDisplay = nullptr;
};

TEST_F(AccountButtonTest, SignedInNamedTheBadgeCountsAndBlinksSignedOutGrey)
{
    FTeam.Accounts()->AddUser("ann@example.com", "secret1", "Ann");
    ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    RegisterInstances();
    StartWindow();
    ASSERT_NE(Avatar(), nullptr);
    ASSERT_TRUE(Avatar()->isVisible());
    // The session is confirmed online after the window shows: its answer is waited for.
    ASSERT_TRUE(testsupport::waitUntil([this] { return Avatar()->Data.toString() == QStringLiteral("ann@example.com"); }, 10000));
    EXPECT_EQ(Avatar()->toolTip().toStdString(), "ann@example.com");
    EXPECT_EQ(Avatar()->Data.toString().toStdString(), "ann@example.com");
    EXPECT_FALSE(FWindow->findChild<QAction*>(QStringLiteral("Act_Login"))->isVisible());
    UserManager();
    ASSERT_NE(FDisplay, nullptr);
    ClickAvatar();
    EXPECT_EQ(FDisplay->UserInfos, 1) << "signed in, a click shows the user's information";

    // Seven ordinary notices: the badge says 7 and the button keeps still.
    for (int i = 0; i < 7; ++i)
        AddNotice("n" + std::to_string(i), 1);
    Poll();
    ASSERT_TRUE(testsupport::waitUntil([this] { return BadgeShows(QStringLiteral("7")); }));
    EXPECT_FALSE(Avatar()->IsPlay());
    // The badge lies on the button's top right corner and lets clicks through.
    QWidget* notice = FWindow->Account()->NoticeBadge();
    const QRect badge(notice->mapTo(FWindow.get(), QPoint(0, 0)), notice->size());
    const QRect button(Avatar()->mapTo(FWindow.get(), QPoint(0, 0)), Avatar()->size());
    EXPECT_TRUE(badge.intersects(button));
    EXPECT_GT(badge.center().x(), button.center().x());
    EXPECT_TRUE(FWindow->Account()->NoticeBadge()->testAttribute(Qt::WA_TransparentForMouseEvents));

    // An important one: eight unread, and the button blinks on its timer.
    AddNotice("important", 4);
    Poll();
    ASSERT_TRUE(testsupport::waitUntil([this] { return BadgeShows(QStringLiteral("8")); }));
    ASSERT_TRUE(Avatar()->IsPlay());
    EXPECT_TRUE(Avatar()->Timer()->isActive());
    const QImage shown = Avatar()->Bitmap();
    ASSERT_FALSE(shown.isNull());
    Avatar()->Tick();
    EXPECT_TRUE(Avatar()->Bitmap().isNull()) << "off";
    Avatar()->Tick();
    EXPECT_EQ(Avatar()->Bitmap(), shown) << "on again";
    // A click stops the blinking (with the picture shown) and shows the user.
    Avatar()->Tick();
    ClickAvatar();
    EXPECT_FALSE(Avatar()->IsPlay());
    EXPECT_FALSE(Avatar()->Bitmap().isNull());
    EXPECT_EQ(FDisplay->UserInfos, 2);

    // Signed out: grey, the sign-in command back and the badge away; the hint names the last
    // user, whom the sign-in dialog offers again.
    UserManager()->Logout();
    QApplication::processEvents();
    EXPECT_EQ(Avatar()->toolTip().toStdString(), "ann@example.com");
    EXPECT_EQ(Avatar()->IconBmp(), UserManager()->GetDefaultAvatarGreySmall()) << "grey while nobody is signed in";
    EXPECT_TRUE(FWindow->findChild<QAction*>(QStringLiteral("Act_Login"))->isVisible());
    EXPECT_FALSE(FWindow->Account()->NoticeBadge()->isVisible());
    EXPECT_FALSE(Avatar()->IsPlay());
    EXPECT_FALSE(TNoticesManager::I()->IsStarted());
    // Signed out, a click asks the user to sign in and shows nobody's information.
    const int asked = FDisplay->Welcomes + FDisplay->Logins;
    ClickAvatar();
    EXPECT_EQ(FDisplay->Welcomes + FDisplay->Logins, asked + 1);
    EXPECT_EQ(FDisplay->UserInfos, 2);
}

// The account dialog, opened from the account button with the editor's own dialogs, shows
// the user's avatar whole however large the picture the user chose, and nothing of it
// drawn over or cut.
TEST_F(AccountButtonTest, TheAccountDialogShowsTheWholeAvatar)
{
    RegisterAccountDisplays();
    FTeam.Accounts()->AddUser("ann@example.com", "secret1", "Ann");
    ASSERT_TRUE(TTeamStandIn::SignIn(QStringLiteral("ann@example.com"), QStringLiteral("secret1")));
    RegisterInstances();
    StartWindow();
    ASSERT_TRUE(testsupport::waitUntil([this] { return Avatar()->Data.toString() == QStringLiteral("ann@example.com"); }, 10000));
    // A photo far larger than the dialog's avatar, as a user's own picture is; it arrives
    // while the dialog is open, as a downloaded avatar does.
    const QString photo = FFiles.file(QStringLiteral("photo.png"));
    QImage picture(400, 300, QImage::Format_ARGB32);
    picture.fill(QColor(0x20, 0x90, 0xA0));
    ASSERT_TRUE(picture.save(photo));

    bool shown = false;
    QSize room, whole;
    QRgb centre = 0;
    QStringList faults;
    testsupport::OnModal([&](QDialog* ADialog) {
        if (auto* dialog = qobject_cast<TFormUserInfo1*>(ADialog)) {
            shown = true;
            testsupport::waitUntil([dialog] { return dialog->RefreshButton()->isEnabled(); }, 10000);
            UserManager()->CurrentUser()->SetAvatarLocalPath(photo);
            QTest::mouseClick(dialog->RefreshButton(), Qt::LeftButton);
            testsupport::waitUntil([dialog] { return dialog->RefreshButton()->isEnabled(); }, 10000);
            QApplication::processEvents();
            QLabel* avatar = dialog->AvatarLabel();
            room = avatar->contentsRect().size();
            whole = (QSizeF(avatar->pixmap().size()) / avatar->pixmap().devicePixelRatio()).toSize();
            const QImage drawn = avatar->grab().toImage();
            centre = drawn.pixel(drawn.width() / 2, drawn.height() / 2);
            faults = testsupport::LayoutFaults(dialog);
        }
        ADialog->reject();
    });
    ClickAvatar();
    ASSERT_TRUE(shown) << "the account dialog opened";
    EXPECT_FALSE(whole.isEmpty());
    EXPECT_TRUE(room.width() >= whole.width() && room.height() >= whole.height())
        << "the avatar label shows " << room.width() << "x" << room.height() << " of a " << whole.width() << "x"
        << whole.height() << " picture";
    EXPECT_EQ(QColor(centre), QColor(0x20, 0x90, 0xA0)) << "the user's own picture shows";
    for (const QString& fault : faults)
        ADD_FAILURE() << fault.toStdString();
}

TEST_F(AccountButtonTest, TheWindowsTextsFollowALanguageChange)
{
    StartSignedInWindow();
    // The language menu offers the shipped languages, the current one checked, and stays
    // hidden while only one is shipped.
    QMenu* languages = FWindow->Account()->LanguageMenu();
    ASSERT_NE(languages, nullptr);
    EXPECT_FALSE(languages->menuAction()->isVisible());
    const TWireLanguageIDs offered = LanguageManager()->ApplyLanugageList();
    ASSERT_EQ(languages->actions().size(), int(offered.size()));
    for (QAction* item : languages->actions())
        EXPECT_EQ(item->isChecked(), item->data().toString() == LanguageManager()->CurrentLanguageID().LangKey);
    EXPECT_EQ(languages->title().toStdString(), "Language");

    // A switch that brings other texts: menus, commands, the outline and the account button follow.
    testsupport::MessageOverride texts({{msgUndo, QStringLiteral("Rückgängig")},
                                        {msgMainOpenProject, QStringLiteral("Öffnen")},
                                        {msgProjectNewPage, QStringLiteral("Neue Seite")},
                                        {msgComOutline, QStringLiteral("Gliederung")},
                                        {msgLanguage, QStringLiteral("Sprache")},
                                        {msgOutlineShowHierarchyLines, QStringLiteral("Hierarchielinien")}});
    emit GetLanguageNotifier()->LanguageChanged();
    QApplication::processEvents();
    EXPECT_EQ(FWindow->findChild<QAction*>(QStringLiteral("Act_Undo"))->text(), QStringLiteral("Rückgängig"));
    EXPECT_EQ(FWindow->findChild<QAction*>(QStringLiteral("Act_ProjectOpen"))->text(), QStringLiteral("Öffnen..."));
    EXPECT_EQ(FWindow->findChild<QAction*>(QStringLiteral("Mu_ProjectNewPage"))->text(), QStringLiteral("Neue Seite\tCtrl+Enter"))
        << "the entry keeps its shortcut";
    EXPECT_EQ(languages->title(), QStringLiteral("Sprache"));
    EXPECT_EQ(FWindow->Parts().Outline->findChild<QLabel*>(QStringLiteral("Lab_Title"))->text(), QStringLiteral("Gliederung"));
    bool found = false;
    for (QAction* a : FWindow->Parts().Outline->OptionsMenu()->actions())
        found = found || a->text() == QStringLiteral("Hierarchielinien");
    EXPECT_TRUE(found);
    EXPECT_FALSE(FWindow->findChild<QAction*>(QStringLiteral("Act_ImportSketch"))->isVisible());
}

} // namespace
