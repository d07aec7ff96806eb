#pragma once
// The signed-in user of the process: online sign-in against the account service,
// offline sign-in of the last user from the enciphered profile file, registration,
// refreshing the user's data, the avatar, the nick name, logging out, and the notices
// of every change of the current user. The dialogs it opens are reached through
// IUserDisplay, which the dialog layer registers.
#include "Tavren/Service/UUserAccess.h"
#include "PCommon/Access/UWireEnterpriseType.h"
#include "Tavren/Tavren.SecurityOption.h"
#include "Tavren/Tavren.Types.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

class QTimer;
class TFileDownloader;

enum class TUserLoginStatus { None, OfflineLogin, OfflineLoginError, OnlineLoging, OnlineLogin };
enum TLoginStatus { LsAlreadyLoggedIn, LsLogout };
enum TUserOption { opUserInfo = 1, opLogin = 2, opWelcome = 4 };
enum TLoginDialogType { stLogin, stRegister };
enum TLoginCallFrom { CfSingleRegist, CfRegistOneMinute };
enum TWelcomeType { WtStartUse, WtWelcome };
enum TLoginHttpCode { lhcSuccess, lhcNetworkError, lhcError, lhcError1001, lhcError1002, lhcAbnormalAccount };
enum TUserChangeType { MtLogin, MtUserInfo };

// The class of a login reply's code: 0 success, -1 network, 1001, 1002, 1003 (abnormal
// account), anything else a plain error.
TLoginHttpCode LoginHttpCodeOf(int ACode);

// One account.
class TUserInfo {
public:
    TUserInfo();

    QString FID;
    QString FSID;   // the sign-in token
    QString FNickName;
    QString FPassword;
    QString FPhoneNumber;
    QString FAvatarURL;
    TUserLoginStatus FUserStatus = TUserLoginStatus::None;
    qint32 FRandCount = 0;   // login requests without a reply since the last success
    quint32 FMedal = 0;
    QString FWorkExperience;
    QString FWorkJobs;
    TEnterpriseUserInfo FEnterpriseInfo;

    QString Email() const { return FEmail; }
    // Keeps the address only when it is a valid e-mail address, else empty text.
    void SetEmail(const QString& AValue);
    QString AvatarLocalPath() const { return FAvatarLocalPath; }
    // Loads the picture when the file exists (errors ignored).
    void SetAvatarLocalPath(const QString& AValue);
    const QImage& AvatarBitmap() const { return FAvatarBitmap; }

    void Assign(const TUserInfo& AUserInfo);
    void Clear();
    // Clear, keeping the e-mail address and the avatar.
    void ClearKeepEmail();
    QString GetAccount() const { return FEmail; }
    bool HasCredentials() const { return !FEmail.isEmpty() && !FPassword.isEmpty(); }
    // Fills the record from a service reply (raises when the reply cannot be read).
    static void ParseWebSource(const nlohmann::ordered_json& AJson, TUserInfo& AUserInfo);
    void AssignMemberRoleInfo(const TEnterpriseMember& AMember);
    void AssignMemberProjectRoleInfo(const TEnterpriseMember& AMember);

private:
    QString FEmail;
    QString FAvatarLocalPath;
    QImage FAvatarBitmap;
};

class TLoginSetting {
public:
    bool ShowRegisterPanel = false;
    bool RegisterCompleteAlert = true;
    bool IsCloseBeforeAlert = true;
    void ResetLoginModeSetting()
    {
        ShowRegisterPanel = false;
        RegisterCompleteAlert = true;
        IsCloseBeforeAlert = true;
    }
};

class TUserMessage : public TMessageBase {
public:
    explicit TUserMessage(TLoginStatus AStatus) : LoginStatus(AStatus) {}
    TLoginStatus LoginStatus;
};

class TUserInfoMessage : public TMessageBase {};

// The enciphered file "Wirefold.dat" of every account that signed in here, the most
// recently used first, and which of them signed in last. Passwords and session tokens
// are kept in the desktop's Secret Service while one runs (the file marks such accounts),
// else in the file, which only its owner may read.
class TUserProfile : public TSecurityOptionBase {
    Q_OBJECT
public:
    TUserProfile() = default;
    ~TUserProfile() override;
    // Makes the profile and reads its file.
    static std::unique_ptr<TUserProfile> CreateProfile();

    QString GetOptionFileName() const override;
    QString GetDefaultJSON() const override;
    void Open() override;
    void Save() override;

    const std::vector<std::unique_ptr<TUserInfo>>& UserList() const { return FUserList; }
    TUserInfo* LastUser() const { return FLastUser; }
    // None clears the last user only; a record without e-mail changes nothing; else the
    // record's copy moves to the front and becomes the last user.
    void SetLastUser(const TUserInfo* AValue);

private:
    void ReadUser(const nlohmann::ordered_json& AJson, TUserInfo& AUser) const;
    nlohmann::ordered_json WriteUser(const TUserInfo& AUser, bool AUseKeyring) const;

    std::vector<std::unique_ptr<TUserInfo>> FUserList;
    TUserInfo* FLastUser = nullptr;
};

class TUserManager;

// The dialogs of the account, registered by the dialog layer.
class IUserDisplay {
public:
    virtual ~IUserDisplay() = default;
    // ABeforeProc receives the user info presenter before its view shows.
    virtual void ShowUserInfo(const std::function<void(QObject* APresenter)>& ABeforeProc,
                              const std::function<void()>& ABackProc) = 0;
    virtual void ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()>& ABackProc) = 0;
    // ABackProc receives whether a new account was registered.
    virtual void ShowLogin(TLoginCallFrom ACallForm, TLoginDialogType ALoginType,
                           const std::function<void(bool AIsNewRegister)>& ABackProc, bool ACloseBeforeAlert) = 0;
    // The service ended the session: says so and offers the sign-in; ABackProc runs once
    // the user signed in or declined.
    virtual void ShowSessionEnded(const std::function<void()>& ABackProc)
    {
        ShowLogin(CfSingleRegist, stLogin, [ABackProc](bool) { ABackProc(); }, true);
    }
};
using TUserDisplayFactory = std::function<std::unique_ptr<IUserDisplay>()>;

using TLoginFailProc = std::function<void(const QString& AMessage, TLoginHttpCode ACode)>;
using TUserProc = std::function<void(TUserInfo* AUser)>;
using TMessageProc = std::function<void(const QString& AMessage)>;

class TUserManager : public QObject, public IUserAccess, public IUserInfoChange {
    Q_OBJECT
public:
    TUserManager();
    ~TUserManager() override;

    // Records how the account dialogs are made; the start-up registers it before the
    // manager is first used.
    static void RegisterDisplayClass(TUserDisplayFactory AFactory);

    bool Enabled() const { return FEnable; }
    void SetEnabled(bool AValue) { FEnable = AValue; }
    TLoginSetting& LoginSetting() { return FLoginSetting; }
    TUserInfo* CurrentUser() const { return FCurrentUser.get(); }
    TUserInfo* LastUser() const { return FUserProfile->LastUser(); }
    const std::vector<std::unique_ptr<TUserInfo>>& AllUsers() const { return FUserProfile->UserList(); }
    int UserOptions() const { return FUserOptions; }
    void SetUserOptions(int AValue) { FUserOptions = AValue; }
    IObservable* Observable() const { return FObservable.get(); }
    TUserProfile* Profile() const { return FUserProfile.get(); }
    QTimer* RetryTimer() const { return FTimer; }

    std::function<void(TLoginStatus)> OnLoginStateChange;
    std::function<void(QObject* ASender, TLoginStatus)> OnRefreshUserInfoChange;
    std::function<void(QObject* ASender)> OnQuit;
    std::function<void(TUserInfo* AUser)> OnNewRegisterUser;
    std::function<void(QObject* ASender, bool& ACanLogout)> OnBeforeLogout;
    std::function<void(QObject* ASender)> OnAfterLogout;

    void AutoLoginUser();
    bool CheckLogin(bool IsAlert) override;
    QString CurrentUserEmail() const override;
    QString CurrentUserID() const override;
    QString CurrentUserNickName() const override;
    bool IsCurrentUserTeamGuest() const override;
    void Login(std::function<void()> ASuccessProc = {}, std::function<void()> AFailProc = {});
    void RegisterUsers(std::function<void()> ASuccessProc = {}, std::function<void()> AFailProc = {});
    void LoginRequest(QObject* AComponent, TUserInfo* AUserInfo, TLoginFailProc AFailProc, TUserProc ASuccessProc);
    void RegisterRequest(QObject* AObject, TUserInfo* AUserInfo, TMessageProc AFailProc, TUserProc ASuccessProc);
    void RefreshUserInfo(QObject* AObject, std::function<void()> ASuccessProc, TMessageProc AFailProc);
    void ResetUserNickName(QObject* AObj, const QString& ANewName, TMessageProc AFailProc, std::function<void()> ASuccessProc);
    void RefreshUserAvatar();
    void Logout();
    void ShowUserInfo();
    void ResetLoginModeSetting() { FLoginSetting.ResetLoginModeSetting(); }
    const QImage& GetDefaultAvatar();
    const QImage& GetDefaultAvatarGreySmall();
    void OpenForgotPasswordUrl();
    void OpenPersonInfoUrl();
    void OpenPrivacyPolicyUrl();
    void OpenRegisterProtocolUrl();
    void OpenQQGroupUrl();
    // IUserInfoChange
    void ReloadUserInfo() override;

    // After a refused background login.
    void OnlineLoginTimer();
    void SetCurrentUser(TUserInfo* AUser);
    // Whether the sign-in is being offered after the service ended the session.
    bool IsOfferingSignIn() const { return FOfferingSignIn; }

Q_SIGNALS:
    // The sign-in offered after the service ended the session was answered: signed in
    // again (the same or another account) or not.
    void SignInAfterSessionEnded(bool ASignedIn);

private:
    // The service refused the token ARefusedToken: when it is the signed-in user's, the
    // user is signed out here too (nothing is asked, nothing is sent) and the sign-in is
    // offered.
    void SessionEnded(const QString& ARefusedToken);
    void OfferSignIn();
    void DoOfflineLogin();
    void OnlineLogin();
    bool DoCheckLogin(bool ARepeat, bool IsAlert);
    void DoLogin(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    void NotifyUserChanged(TUserChangeType AKind, TLoginStatus AStatus);
    IUserDisplay* Display();

    QImage FDefaultAvatar;
    QImage FDefaultAvatarGreySmall;
    TLoginSetting FLoginSetting;
    int FUserOptions = opUserInfo | opLogin | opWelcome;
    QTimer* FTimer = nullptr;
    std::unique_ptr<TUserProfile> FUserProfile;
    QPointer<QObject> FDownloader;
    QPointer<QObject> FUserInfoPresenter;
    std::shared_ptr<IObservable> FObservable;
    bool FEnable = true;
    bool FOfferingSignIn = false;
    std::unique_ptr<TUserInfo> FCurrentUser;
    std::unique_ptr<IUserDisplay> FUserDisplay;
};

// The process's user manager, made on first use (and registered as the account access
// of the service registry).
TUserManager* UserManager();
// Frees it (at the end of the process, and between tests).
void FreeUserManager();
