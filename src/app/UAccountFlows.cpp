// The window's account button with its notice badge, the window's answers to sign-in and
// sign-out, the language menu and the texts of the window in the current language.
#include "app/UAccountFlows.h"

#include "app/FormMain.h"
#include "app/UPersonalCloudFlows.h"
#include "online/design/UDesignSystemPluginManager.h"

#include "Libs/KvComs/KvSearchEdit.h"
#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Language/UMessageID.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/UAppMode.h"
#include "app/FrameComCatalog.h"
#include "app/FrameLibButtonBar.h"
#include "cloud/UNoticesManager.h"
#include "components/model/UWireComModels.h"
#include "editor/outline/FrameOutlineTree.h"
#include "libraries/icons/UWireReviewMessageIcon.h"
#include "libraries/userlibs/UUserLibManager.h"

#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>

namespace {
// The notices listener's number at the notices service.
constexpr int kNoticesListenerId = 1;
// The side of the notice badge in pixels. The 8px border radius in the badge's style sheet is half
// of it, which makes the square a circle, so the two change together.
constexpr int kBadgeSize = 16;
} // namespace

TAccountFlows::TAccountFlows(TFrm_Main& AWindow) : FWindow(AWindow) {}

// The button is built into a fixed 30 by 30 area on the tool bar. The other methods test
// Btn_UserAvatar for null, so a sign-in or notice change that comes before this call does no harm.
void TAccountFlows::CreateUserAvatarButton(QHBoxLayout* ABar)
{
    FWindow.Lay_User = new QWidget(FWindow.Rect_Toolbar);
    FWindow.Lay_User->setObjectName(QStringLiteral("Lay_User"));
    FWindow.Lay_User->setFixedSize(30, 30);
    auto* layout = new QHBoxLayout(FWindow.Lay_User);
    layout->setContentsMargins(0, 0, 0, 0);
    Btn_UserAvatar = new TWireReviewMessageIcon(FWindow.Lay_User);
    Btn_UserAvatar->setObjectName(QStringLiteral("Btn_UserAvatar"));
    Btn_UserAvatar->SetBitmapSize(18);
    Btn_UserAvatar->SetHoverAlpha(0.5);
    Btn_UserAvatar->setCursor(Qt::PointingHandCursor);
    layout->addWidget(Btn_UserAvatar);
    ABar->addWidget(FWindow.Lay_User);
    TUserManager* users = UserManager();
    TUserInfo* last = users->LastUser();
    // The picture comes from the last user, not the current one, so it can be set before a sign-in
    // has completed. Without a last user, or with a null picture, the grey default is used.
    Btn_UserAvatar->SetIconBmp(last && !last->AvatarBitmap().isNull() ? last->AvatarBitmap()
                                                                       : users->GetDefaultAvatarGreySmall());
    SetUserAvatarHint(last);
    connect(Btn_UserAvatar, &TKVSpeedButton::Clicked, this, [this] { UserAvatarClick(); });
}

// Accepts a null user. A user without an e-mail is treated the same way, and both get the login
// text as the hint.
void TAccountFlows::SetUserAvatarHint(TUserInfo* AUser)
{
    if (Btn_UserAvatar)
        Btn_UserAvatar->setToolTip(AUser && !AUser->Email().isEmpty() ? AUser->Email() : MessageTexts[msgLogin]);
}

// Needs both the button and a current user; without either, the picture and the hint stay as they
// are. A signed-in user with no picture of their own gets the same grey default as a signed-out
// one, but keeps their hint.
void TAccountFlows::SetUserAvatarBitmap(bool ASignedIn)
{
    TUserManager* users = UserManager();
    TUserInfo* user = users->CurrentUser();
    if (!Btn_UserAvatar || !user)
        return;
    if (ASignedIn && !user->AvatarBitmap().isNull()) {
        Btn_UserAvatar->SetIconBmp(user->AvatarBitmap());
        return;
    }
    if (!ASignedIn)
        Btn_UserAvatar->setToolTip(MessageTexts[msgLogin]);
    Btn_UserAvatar->SetIconBmp(users->GetDefaultAvatarGreySmall());
}

void TAccountFlows::UserAvatarClick()
{
    TUserManager* users = UserManager();
    // A failed or refused login ends the click here, so the code below can count on a signed-in
    // user.
    if (!Btn_UserAvatar || !users->CheckLogin(true))
        return;
    // A blinking review call only stops; otherwise the user's information opens.
    if (Btn_UserAvatar->IsPlay() && Btn_UserAvatar->PlayMode() == TWireReviewMessageIcon::TPlayMode::PmReview) {
        Btn_UserAvatar->Stop();
        return;
    }
    // Any other blinking, such as that for an important notice, ends here too, but the click still
    // goes on to the user's information.
    Btn_UserAvatar->Stop();
    users->ShowUserInfo();
}

// A signed-in status without a current user matches neither branch. Only the two calls at the end
// run then, with the user libraries switched off and the login text as the hint.
void TAccountFlows::DoLoginStateChange(TLoginStatus AStatus)
{
    TUserManager* users = UserManager();
    TUserInfo* user = users->CurrentUser();
    TNoticesManager* notices = TNoticesManager::I();
    if (AStatus == LsAlreadyLoggedIn && user) {
        if (QAction* login = FWindow.Action(QStringLiteral("Act_Login")))
            login->setVisible(false);
        if (Btn_UserAvatar) {
            SetUserAvatarBitmap(true);
            Btn_UserAvatar->Data = user->Email();
        }
        // The library is built only when LoadUserLibs reports true. AfterLogout resets
        // FUserLibHasLoaded, so that the next sign-in can load again.
        if (FWindow.LoadUserLibs())
            UserLibManager().BuildLibrary(true, QString());
        // The listener is registered before Start, so that a change reported during the start
        // already reaches DoNoticesChanged. In preview mode it is registered too, but the service
        // is not started from here.
        notices->RegisterNotifiction(this, kNoticesListenerId, [this](TNoticesManager*) { DoNoticesChanged(); });
        if (!IsPreviewAppMode())
            notices->Start();
        AccessManager()->SetUserRoleInfo(user->FEnterpriseInfo.FRole);
    } else if (AStatus == LsLogout) {
        if (QAction* login = FWindow.Action(QStringLiteral("Act_Login")))
            login->setVisible(true);
        if (Btn_UserAvatar) {
            SetUserAvatarBitmap(false);
            // The blinking is stopped directly, because the notices service is stopped a few lines
            // below and may report no further change that would end it.
            Btn_UserAvatar->Stop();
            Btn_UserAvatar->Data = QVariant();
        }
        UserLibManager().Clear();
        notices->Stop();
        // The signed-out user's notices are not this window's any more.
        if (Rect_NoticeState)
            Rect_NoticeState->hide();
    }
    // Runs for every status, and passes true only for a signed-in status that has a user. Any
    // other combination switches the user libraries off.
    TDesignSystemPluginManager::I()->SwitchUserLib(AStatus == LsAlreadyLoggedIn && user);
    // Comes last and reads the current user afresh, so its hint replaces the one
    // SetUserAvatarBitmap may have set above.
    SetUserAvatarHint(users->CurrentUser());
}

void TAccountFlows::AfterLogout()
{
    FWindow.FUserLibHasLoaded = false;
    TNoticesManager::I()->Stop();
}

// Shows the badge for one or more unread notices and hides it for none. Only an unread count
// together with a notice of Level2 or Level3 leaves the button blinking; the other paths past the
// button check end in Stop.
void TAccountFlows::DoNoticesChanged()
{
    TNoticesManager* notices = TNoticesManager::I();
    if (!Btn_UserAvatar)
        return;
    const int unread = notices->NotReadedCount();
    if (unread > 0) {
        // The badge is made at the first unread notice and reused afterwards. Its label is created
        // in the same block, so testing Rect_NoticeState alone also covers Txt_NoticeCount.
        if (!Rect_NoticeState) {
            // A red circle over the button's top right corner; the pointer goes through it.
            Rect_NoticeState = new QWidget(FWindow.Lay_User);
            Rect_NoticeState->setObjectName(QStringLiteral("Rect_NoticeState"));
            Rect_NoticeState->setFixedSize(kBadgeSize, kBadgeSize);
            Rect_NoticeState->setAttribute(Qt::WA_TransparentForMouseEvents);
            Rect_NoticeState->setStyleSheet(
                QStringLiteral("QWidget#Rect_NoticeState { background: #FE4066; border-radius: 8px; }"));
            auto* layout = new QHBoxLayout(Rect_NoticeState);
            layout->setContentsMargins(0, 0, 0, 0);
            Txt_NoticeCount = new QLabel(Rect_NoticeState);
            Txt_NoticeCount->setObjectName(QStringLiteral("Txt_NoticeCount"));
            Txt_NoticeCount->setAlignment(Qt::AlignCenter);
            Txt_NoticeCount->setAttribute(Qt::WA_TransparentForMouseEvents);
            Txt_NoticeCount->setStyleSheet(QStringLiteral("color: #FAFAFA; font-size: 10px; background: transparent;"));
            layout->addWidget(Txt_NoticeCount);
        }
        Txt_NoticeCount->setText(QString::number(unread));
        // The badge sits on the button's corner, inside the user area so it is never cut.
        const QPoint corner = Btn_UserAvatar->mapTo(FWindow.Lay_User, QPoint(Btn_UserAvatar->width() - 9, -4));
        // The clamp keeps the whole badge inside the 30 pixel area. For a button 30 wide at the
        // area's origin, the corner is x = 30 - 9 = 21 and y = -4; x is limited to 30 - 16 = 14
        // and y is raised to 0.
        Rect_NoticeState->move(qBound(0, corner.x(), FWindow.Lay_User->width() - kBadgeSize), qMax(0, corner.y()));
        Rect_NoticeState->show();
        Rect_NoticeState->raise();
        // The early return is what keeps the blinking alive, since falling through would reach the
        // Stop at the end.
        if (notices->HasNoticeByLevels({Level2, Level3})) {
            Btn_UserAvatar->Play();
            return;
        }
    } else if (Rect_NoticeState) {
        Rect_NoticeState->hide();
    }
    Btn_UserAvatar->Stop();
}

// ---- languages and texts ------------------------------------------------------------------

void TAccountFlows::RebuildLanguageMenu()
{
    // ApplyStringResources calls this as well, possibly before the menu has been created.
    if (!Mu_Language)
        return;
    Mu_Language->setUpdatesEnabled(false);
    Mu_Language->clear();
    const QString current = LanguageManager()->CurrentLanguageID().LangKey;
    // A project manager without a document counts as no project, so the languages stay selectable
    // then.
    const bool noProject = !FWindow.FProjectManager || !FWindow.FProjectManager->GetDocument();
    for (const TWireLanguageID& language : LanguageManager()->ApplyLanugageList()) {
        QAction* item = Mu_Language->addAction(language.LangDisplay);
        item->setData(language.LangKey);
        item->setCheckable(true);
        item->setChecked(language.LangKey == current);
        // The texts of an open project's pages are not switched under it.
        item->setEnabled(noProject);
        // The key is copied because the lambda runs long after the loop's language reference has
        // gone.
        const QString key = language.LangKey;
        connect(item, &QAction::triggered, this, [key] {
            // The switch waits for the event loop. SwitchLanguage can lead through LanguageChanged
            // and ApplyStringResources back to RebuildLanguageMenu, whose clear() deletes the
            // menu's actions; run directly, that would delete the action still emitting this
            // signal.
            QTimer::singleShot(0, LanguageManager(), [key] { LanguageManager()->SwitchLanguage(key); });
        });
    }
    Mu_Language->setUpdatesEnabled(true);
    // One language is shipped: the menu waits for the others.
    Mu_Language->menuAction()->setVisible(false);
}

void TAccountFlows::ApplyStringResources()
{
    // Every action and menu entry that remembers its message.
    for (QAction* a : FWindow.findChildren<QAction*>()) {
        // Actions without a "textId" property give an invalid value and keep their text. A missing
        // "textSuffix" reads as an empty string, so nothing is appended.
        const QVariant id = a->property("textId");
        if (id.isValid())
            a->setText(MessageTexts[id.toInt()] + a->property("textSuffix").toString());
    }
    // These three stay registered as commands, but their actions are hidden again at every pass.
    for (const char* name : {"Act_UserFeedback", "Act_ImportSketch", "Act_LinkedIn"})
        if (QAction* a = FWindow.Action(QString::fromLatin1(name)))
            a->setVisible(false);
    if (Mu_Language)
        Mu_Language->setTitle(MessageTexts[msgLanguage]);
    if (FWindow.FComCatalog)
        FWindow.FComCatalog->SearchEdit()->SetPromptText(MessageTexts[msgMainSearchComponents]);
    FWindow.SetMainHints();
    // The sync button's hint names the sync command of the open project's kind.
    FWindow.FPersonalCloud->UpdateSyncActions();
    // The rebuild also moves the check mark to the language that has just become current.
    RebuildLanguageMenu();
    TWireComModelManager::Instance().ResetComModelDispalyName();
    TWireComModelManager::Instance().LoadQuickSearchEntry();
    SetUserAvatarHint(UserManager()->CurrentUser());
    if (FWindow.FOutline)
        FWindow.FOutline->ResetStringResource();
    if (FWindow.FLibsButtonBar)
        FWindow.FLibsButtonBar->ResetString();
    FWindow.FillCatalogLists();
    // Texts that follow a state (group or ungroup, edit or end editing) follow it again.
    for (const QString& name : {QStringLiteral("Act_Group"), QStringLiteral("Act_EditGroup")})
        FWindow.FCommands->Evaluate(name);
}

void TAccountFlows::CreateLanguageMenu(QMenu* ALogoMenu)
{
    Mu_Language = new QMenu(MessageTexts[msgLanguage], ALogoMenu);
    Mu_Language->setObjectName(QStringLiteral("Mu_Language"));
    // The menu and its action are separate objects, so each gets the name and can be found by it.
    Mu_Language->menuAction()->setObjectName(QStringLiteral("Mu_Language"));
    // The menu goes in front of the exit entry. Should that action not exist, Qt appends the menu
    // at the end instead.
    ALogoMenu->insertMenu(FWindow.Action(QStringLiteral("Act_Exit")), Mu_Language);
    RebuildLanguageMenu();
    // With this object as the context, the connection ends when it is destroyed. From here on each
    // language change renews the texts, and the menu with them.
    connect(GetLanguageNotifier(), &TLanguageNotifier::LanguageChanged, this, [this] { ApplyStringResources(); });
}
