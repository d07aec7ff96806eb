#pragma once
// The window's account button with its notice badge, the window's answers to sign-in and
// sign-out, the language menu and the texts of the window in the current language.
#include <QObject>

#include "PCommon/Access/UUserManager.h"

class QHBoxLayout;
class QLabel;
class QMenu;
class QWidget;
class TFrm_Main;
class TWireReviewMessageIcon;

class TAccountFlows final : public QObject {
    Q_OBJECT
public:
    explicit TAccountFlows(TFrm_Main& AWindow);

    // The account button at the right end of the tool bar: the user's picture (grey while
    // nobody is signed in), the e-mail as its hint, a red badge with the number of unread
    // notices, blinking while an important one is unread. A click signs in or shows the user.
    void CreateUserAvatarButton(QHBoxLayout* ABar);
    TWireReviewMessageIcon* UserAvatarButton() const { return Btn_UserAvatar; }
    QWidget* NoticeBadge() const { return Rect_NoticeState; }
    QLabel* NoticeCountText() const { return Txt_NoticeCount; }
    void UserAvatarClick();
    // The user manager's sign-in state as the window shows it.
    void DoLoginStateChange(TLoginStatus AStatus);
    // After a sign-out: the user's libraries load again at the next sign-in.
    void AfterLogout();
    // The notices service reports a change: the badge and the blinking follow.
    void DoNoticesChanged();
    // The language list (kept hidden while only one language is shipped), before the
    // logo menu's exit entry.
    void CreateLanguageMenu(QMenu* ALogoMenu);
    QMenu* LanguageMenu() const { return Mu_Language; }
    void RebuildLanguageMenu();
    // Every shown text again from the current language.
    void ApplyStringResources();

private:
    void SetUserAvatarHint(TUserInfo* AUser);
    void SetUserAvatarBitmap(bool ASignedIn);

    TFrm_Main& FWindow;
    TWireReviewMessageIcon* Btn_UserAvatar = nullptr;
    QWidget* Rect_NoticeState = nullptr;
    QLabel* Txt_NoticeCount = nullptr;
    QMenu* Mu_Language = nullptr;
};
