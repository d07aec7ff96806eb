/*
 * Two view and presenter pairs share one pattern: the presenter creates its dialog in
 * CreateViewInstance and reaches it again by casting View(), while the dialog is given its
 * presenter through SetPresenter. Account state is not kept here. The presenters read it from
 * UserManager() when asked, so the dialogs show what the manager holds at that moment. The dialogs
 * end through SetModalResult. The nick name dialog stands apart, with no presenter of its own.
 */
#pragma once
// The welcome dialog (first use: log in or register; after a registration: a greeting),
// the user info dialog with its notices tab, the nick name dialog, and the desktop
// implementation of the account's dialogs.
#include "Libs/KvComs/UDialogForm.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/Language/ULanguageTypes.h"
#include "Tavren/Framework/__mvp.framework.h"

#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class TFrame_Notices;
class TNoticesManager;

class TWelcomePresenter;

// The dialog base, which carries the QObject, has to stay first in the base list, because moc
// requires it there. The view interface follows it.
class TFormWelcome1 : public TFrm_Dialog, public MvpFirst::IMVPView {
    Q_OBJECT
public:
    explicit TFormWelcome1(QWidget* AOwner = nullptr);
    void SetPresenter(MvpFirst::IMVPPresenter* APresenter) override;
    void SwitchPanel(TWelcomeType AWelcomeType);
    // Ends the dialog with mrOk, whereas HideView of the user info dialog ends with mrCancel. Code
    // that tests the modal result has to keep the two apart.
    void CloseView() { SetModalResult(mrOk); }

    QPushButton* RegisterButton() const { return FBtnRegister; }
    QPushButton* LoginButton() const { return FBtnLogin; }
    QPushButton* StartButton() const { return FBtnStart; }
    QPushButton* ContactButton() const { return FBtnContact; }
    QLabel* GreetingLabel() const { return FGreeting; }
    QStackedWidget* Pages() const { return FPages; }

protected:
    void InitStringResource() override;
    // In Qt both accept() and reject() end in done(), so one override here sees the dialog close
    // whichever of them was used.
    void done(int AResult) override;

private:
    TWelcomePresenter* FPresenter = nullptr;
    QStackedWidget* FPages = nullptr;
    // The empty braces set the array's pointers to null, as the other label and button fields are,
    // until the widgets are created.
    QLabel* FHome[3] {};
    QLabel* FGreeting = nullptr;
    QLabel* FStart[2] {};
    QPushButton* FGroupLink = nullptr;
    QPushButton* FBtnRegister = nullptr;
    QPushButton* FBtnLogin = nullptr;
    QPushButton* FBtnContact = nullptr;
    QPushButton* FBtnStart = nullptr;
};

class TWelcomePresenter : public MvpFirst::TMVPPresenter {
    Q_OBJECT
public:
    using TMVPPresenter::TMVPPresenter;
    TWelcomeType WelcomeType() const { return FWelcomeType; }
    void SetWelcomeType(TWelcomeType AValue);
    void UserLogin();
    void UserRegister();
    // Asks the user manager at the moment of the call and stores nothing, so the answer can change
    // while the dialog is open.
    bool GetCanClose() const { return UserManager()->CheckLogin(false); }

protected:
    QWidget* CreateViewInstance(QWidget* AParent) override;

private:
    // Gives null while there is no view, or when the view is of another class, so the result has
    // to be tested before use.
    TFormWelcome1* WelcomeView() const { return qobject_cast<TFormWelcome1*>(View()); }
    // The type that counts until SetWelcomeType is called.
    TWelcomeType FWelcomeType = WtWelcome;
};

class TFormNickName : public TFrm_Dialog {
    Q_OBJECT
public:
    explicit TFormNickName(QWidget* AOwner = nullptr);
    QString NickName() const;
    void SetNickName(const QString& AValue);
    QLineEdit* NameEdit() const { return FEdit; }

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QLabel* FLabel = nullptr;
    QLineEdit* FEdit = nullptr;
};

class TUserInfoPresenter;

class TFormUserInfo1 : public TFrm_Dialog, public MvpFirst::IMVPView {
    Q_OBJECT
public:
    explicit TFormUserInfo1(QWidget* AOwner = nullptr);
    ~TFormUserInfo1() override;
    void SetPresenter(MvpFirst::IMVPPresenter* APresenter) override;
    void RefreshSuccess();
    void RefreshFailure(const QString& AFailureInfo);
    void HideView() { SetModalResult(mrCancel); }
    void ShowNickName(const QString& AName);
    QObject* RequestOwner() { return this; }
    // Starts the refresh that showing the dialog runs.
    void StartRefresh();
    // The nick name dialog; tests replace it (returns the modal result and the name).
    static std::function<int(QString& AName)>& NickNameDialogProc();
    void EditNickName();

    QTabBar* TabBar() const { return FBar; }
    QLabel* Badge() const { return FBadge; }
    QLabel* EmailLabel() const { return FEmail; }
    QLabel* NickNameLabel() const { return FNickName; }
    QPushButton* RefreshButton() const { return FBtnRefresh; }
    QPushButton* LogoutButton() const { return FBtnLogout; }
    TFrame_Notices* NoticePanel() const { return FNoticePanel; }
    QLabel* AvatarLabel() const { return FAvatar; }
    // By the rule at DisplayMedals the numbering runs against the bits: a medal number of 2 shows
    // this picture alone, 1 shows the second alone, and 3 shows both.
    QLabel* FirstMedal() const { return FMedal1; }
    QLabel* SecondMedal() const { return FMedal2; }
    QLabel* HonourLabel() const { return FHonour; }
    // Medals are shown only to the Chinese locale group: bit 0 of the medal number shows
    // the second picture, bit 1 the first, and the honour label goes with either.
    void DisplayMedals(TWireLanguageLocale ALocale, quint32 AMedal);

protected:
    void InitStringResource() override;
    void showEvent(QShowEvent* AEvent) override;
    // Receives events only from objects on which this dialog was installed as a filter. Returning
    // true stops an event from reaching the watched object.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void DisplayUser();
    void UpdateBadge();

    // Null until SetPresenter has run, since the constructor is not given a presenter.
    TUserInfoPresenter* FPresenter = nullptr;
    QTabBar* FBar = nullptr;
    QStackedWidget* FPages = nullptr;
    TFrame_Notices* FNoticePanel = nullptr;
    bool FAutoSwitch = true;
    QLabel* FBadge = nullptr;
    QLabel* FAvatar = nullptr;
    QLabel* FEmail = nullptr;
    QLabel* FNickName = nullptr;
    QLabel* FHonour = nullptr;
    QLabel* FMedal1 = nullptr;
    QLabel* FMedal2 = nullptr;
    QPushButton* FBtnEdit = nullptr;
    QPushButton* FBtnRefresh = nullptr;
    QPushButton* FBtnClose = nullptr;
    QPushButton* FBtnProfile = nullptr;
    QPushButton* FBtnLogout = nullptr;
};

class TUserInfoPresenter : public MvpFirst::TMVPPresenter, public IObserver {
    Q_OBJECT
public:
    explicit TUserInfoPresenter(QObject* AOwner = nullptr);
    ~TUserInfoPresenter() override;
    // Fetched from the user manager on each call and not owned here. Ask again rather than keep
    // the pointer across a login or logout.
    TUserInfo* UserInfo() const { return UserManager()->CurrentUser(); }
    void RefreshUserInfo();
    void UpdateNickName(const QString& ANewName);
    // Only passes the request to the user manager. It does not close the dialog itself.
    void LogoutUser() { UserManager()->Logout(); }
    // Being invokable, it can be called by name through QMetaObject, which also allows a queued
    // call that runs after the current event is finished.
    Q_INVOKABLE void Hide();
    void DoObserverNotify(TMessageBase* M) override;

protected:
    QWidget* CreateViewInstance(QWidget* AParent) override;

private:
    // Follows the same rule as WelcomeView: null without a view of this class.
    TFormUserInfo1* InfoView() const { return qobject_cast<TFormUserInfo1*>(View()); }
};

// The account dialogs of the desktop program.
class TDesktopUserDisplay : public IUserDisplay {
public:
    void ShowUserInfo(const std::function<void(QObject*)>& ABeforeProc, const std::function<void()>& ABackProc) override;
    void ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()>& ABackProc) override;
    void ShowLogin(TLoginCallFrom ACallForm, TLoginDialogType ALoginType, const std::function<void(bool)>& ABackProc,
                   bool ACloseBeforeAlert) override;
    void ShowSessionEnded(const std::function<void()>& ABackProc) override;
};

// Registers the desktop account dialogs and the no-permission message box (at start-up).
void RegisterAccountDisplays();
