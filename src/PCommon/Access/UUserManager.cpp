/*
 * Keeps the signed-in account: how it signs in and out and how it is stored between runs.
 * TUserProfile holds the known accounts and reads and writes them as JSON, with secrets going
 * through TProfileSecrets, while TUserManager holds a separate copy of the current one. Sign-in
 * replies are parsed into a TUserInfo and pass through SetCurrentUser, which updates the profile,
 * tells listeners and other instances, saves, and sets the HTTP token. Startup signs in offline
 * from the stored record and then confirms it online.
 */
#include "PCommon/Access/UUserManager.h"

#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Access/UInputChecks.h"
#include "PCommon/Access/UProfileSecrets.h"
#include "PCommon/Consts/UEnumStrUtils.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/UPlatform.Linux.h"
#include "Tavren/USysUtils.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/UWireServices.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

using TJson = nlohmann::ordered_json;

namespace {

TUserDisplayFactory& DisplayFactory()
{
    static TUserDisplayFactory factory;
    return factory;
}

QImage DefaultAvatarImage()
{
    return LoadBitmapFromResourceKey(QStringLiteral("defaultAvatar"));
}

void TellOtherInstances(bool ALogin)
{
    if (auto service = TWireServices::Support<IMultiInstanceService>())
        service->SetUserLogin(ALogin);
}

QString JsonText(const TJson& AObject, const char* AName) { return JsonMemberString(AObject, AName); }

TUserManager* gUserManager = nullptr;

// The mark of an account whose password and token are in the Secret Service.
const QString KSecretsInKeyring = QStringLiteral("keyring");

} // namespace

// OnlineLogin keeps the user offline after lhcNetworkError and asks for a new sign-in after other
// failures, so this mapping decides which happens: 1003 gives lhcAbnormalAccount, and an unlisted
// 1500 gives lhcError.
TLoginHttpCode LoginHttpCodeOf(int ACode)
{
    switch (ACode) {
    case 0: return lhcSuccess;
    case -1: return lhcNetworkError;
    case 1001: return lhcError1001;
    case 1002: return lhcError1002;
    case 1003: return lhcAbnormalAccount;
    default: return lhcError;
    }
}

// ---------------------------------------------------------------- TUserInfo

TUserInfo::TUserInfo() : FAvatarBitmap(DefaultAvatarImage()) {}

// A text that IsValidEmail rejects empties the address instead of keeping the old one. That
// matters further on: SetLastUser ignores a record without an address, and DoCheckLogin does not
// count it as signed in.
void TUserInfo::SetEmail(const QString& AValue)
{
    FEmail = IsValidEmail(AValue) ? AValue : QString();
}

// The path is stored even when the file is missing or cannot be loaded; the bitmap then stays as
// it was. Loading into a local first keeps a failed load from blanking the present picture.
void TUserInfo::SetAvatarLocalPath(const QString& AValue)
{
    FAvatarLocalPath = AValue;
    if (!AValue.isEmpty() && QFileInfo::exists(AValue)) {
        QImage image;
        if (image.load(AValue))
            FAvatarBitmap = image;
    }
}

void TUserInfo::Assign(const TUserInfo& AUserInfo)
{
    if (&AUserInfo != this)
        *this = AUserInfo;
}

// Removes identity, secrets and avatar. Fields not named here, such as FNickName and the team
// record, keep their values.
void TUserInfo::Clear()
{
    FEmail.clear();
    FPassword.clear();
    FAvatarURL.clear();
    FID.clear();
    FSID.clear();
    FAvatarLocalPath.clear();
    FUserStatus = TUserLoginStatus::None;
    FAvatarBitmap = DefaultAvatarImage();
}

// The address and the path are copied out before Clear wipes them. The path goes back through
// SetAvatarLocalPath, which reloads the bitmap that Clear replaced by the default. Logout and
// SessionEnded use this to drop the password and token while the account stays in the profile.
void TUserInfo::ClearKeepEmail()
{
    const QString email = FEmail;
    const QString avatar = FAvatarLocalPath;
    Clear();
    FEmail = email;
    SetAvatarLocalPath(avatar);
}

// Fills the record from the reply's payload.user, payload.team and payload.sid. Both object checks
// come before the first assignment, so a reply without a user throws and leaves AUserInfo
// untouched.
void TUserInfo::ParseWebSource(const TJson& AJson, TUserInfo& AUserInfo)
{
    const TJson* payload = FindJsonMember(AJson, "payload");
    if (!payload || !payload->is_object())
        throw ETavrenError(QStringLiteral("The reply holds no user."));
    const TJson* user = FindJsonMember(*payload, "user");
    if (!user || !user->is_object())
        throw ETavrenError(QStringLiteral("The reply holds no user."));
    AUserInfo.FID = QString::number(JsonMemberInt(*user, "id"));
    AUserInfo.SetEmail(JsonText(*user, "email"));
    AUserInfo.FNickName = JsonText(*user, "name");
    AUserInfo.FAvatarURL = JsonText(*user, "avatar");
    AUserInfo.FMedal = quint32(JsonMemberInt(*user, "medal"));
    AUserInfo.FPhoneNumber = JsonText(*user, "phone");
    AUserInfo.FEnterpriseInfo.FRole = RoleFromText(JsonText(*user, "teamRole"));
    AUserInfo.FEnterpriseInfo.FGroupInfo.FGroupID = qint32(JsonMemberInt(*user, "teamGroup"));
    if (const TJson* team = FindJsonMember(*payload, "team")) {
        AUserInfo.FEnterpriseInfo.FID = qint32(JsonMemberInt(*team, "id"));
        AUserInfo.FEnterpriseInfo.FCompanyInfo.FName = JsonText(*team, "name");
        AUserInfo.FEnterpriseInfo.FCompanyInfo.FHomePage = JsonText(*team, "homepage");
    } else {
        // No team in the reply: the account left one (or was removed) since it signed in.
        AUserInfo.FEnterpriseInfo.FID = 0;
        AUserInfo.FEnterpriseInfo.FCompanyInfo = {};
    }
    // A reply without a token leaves the present one in place; RefreshUserInfo relies on this when
    // it strips the key.
    if (FindJsonMember(*payload, "sid"))
        AUserInfo.FSID = JsonText(*payload, "sid");
    // Pictures are fetched over plain http; a changed address is fetched again.
    const QString before = AUserInfo.FAvatarURL;
    AUserInfo.FAvatarURL.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    if (AUserInfo.FAvatarURL != before)
        AUserInfo.FAvatarLocalPath.clear();
}

// AccessManager() holds one set of roles for the whole process, so this belongs on the signed-in
// user's record: calling it on another TUserInfo would change what the signed-in user may do.
void TUserInfo::AssignMemberRoleInfo(const TEnterpriseMember& AMember)
{
    FEnterpriseInfo.FRole = AMember.FRole;
    FEnterpriseInfo.FGroupInfo.FGroupID = AMember.FGroupInfo.FGroupID;
    FEnterpriseInfo.FGroupInfo.FGroupName = AMember.FGroupInfo.FGroupName;
    AccessManager()->SetUserRoleInfo(AMember.FRole);
}

// The project role is not kept in this record; it only goes to the access manager.
void TUserInfo::AssignMemberProjectRoleInfo(const TEnterpriseMember& AMember)
{
    AccessManager()->SetUserProjectRoleInfo(AMember.FProjectRole);
}

// ---------------------------------------------------------------- TUserProfile

TUserProfile::~TUserProfile() = default;

std::unique_ptr<TUserProfile> TUserProfile::CreateProfile()
{
    return TAppOptionBase::Create<TUserProfile>();
}

QString TUserProfile::GetOptionFileName() const
{
    return QDir(GetUserDataFolder()).filePath(QStringLiteral("Wirefold.dat"));
}

QString TUserProfile::GetDefaultJSON() const
{
    return QStringLiteral("{\"lastUser\":\"\"}");
}

// Reads one stored account over a cleared record. The address has to be set before the secrets,
// because the keyring keys are built from it. A team entry that is not an object throws, and Open
// handles that for the one account.
void TUserProfile::ReadUser(const TJson& AJson, TUserInfo& AUser) const
{
    AUser.Clear();
    AUser.SetEmail(DecryptText(JsonText(AJson, "email")));
    AUser.FNickName = UrlDecodeSafe(JsonText(AJson, "nickName"));
    AUser.FID = DecryptText(JsonText(AJson, "id"));
    AUser.FAvatarURL = DecryptText(JsonText(AJson, "avatarUrl"));
    // The mark written by WriteUser selects the source; an account without it has both secrets in
    // the file itself.
    if (JsonText(AJson, "secrets") == KSecretsInKeyring) {
        // Without an answer from the Secret Service the account signs in again.
        AUser.FPassword = TProfileSecrets::Read(TProfileSecrets::PasswordKey(AUser.Email())).value_or(QString());
        AUser.FSID = TProfileSecrets::Read(TProfileSecrets::TokenKey(AUser.Email())).value_or(QString());
    } else {
        AUser.FPassword = DecryptText(JsonText(AJson, "password"));
        AUser.FSID = DecryptText(JsonText(AJson, "sid"));
    }
    AUser.SetAvatarLocalPath(DecryptText(JsonText(AJson, "avatarLocalPath")));
    AUser.FRandCount = qint32(JsonMemberInt(AJson, "rand"));
    AUser.FMedal = quint32(JsonMemberInt(AJson, "medal"));
    if (const TJson* team = FindJsonMember(AJson, "enterprise")) {
        if (!team->is_object())
            throw ETavrenError(QStringLiteral("Type error!"));
        AUser.FEnterpriseInfo.FID = qint32(JsonMemberInt(*team, "ID"));
        AUser.FEnterpriseInfo.FRole = StrToEnum<TEnterpriseRole>(DecryptText(JsonText(*team, "role")));
        AUser.FEnterpriseInfo.FGroupInfo.FGroupName = UrlDecodeSafe(JsonText(*team, "groupName"));
        AUser.FEnterpriseInfo.FGroupInfo.FGroupID = qint32(JsonMemberInt(*team, "groupID"));
        AUser.FEnterpriseInfo.FCompanyInfo.FName = UrlDecodeSafe(JsonText(*team, "company"));
    }
}

// The counterpart of ReadUser, so keys and encodings must match it: names are URL-encoded, the
// address, id, avatar fields and role go through EncryptText, and numbers are stored plain.
TJson TUserProfile::WriteUser(const TUserInfo& AUser, bool AUseKeyring) const
{
    auto enc = [this](const QString& AText) { return EncryptText(AText).toStdString(); };
    TJson j;
    j["email"] = enc(AUser.Email());
    j["nickName"] = UrlEncodeSafe(AUser.FNickName).toStdString();
    j["id"] = enc(AUser.FID);
    // The password and the token go to the Secret Service when it takes both; the file
    // keeps them (enciphered) only when there is none.
    const bool inKeyring = AUseKeyring && !AUser.Email().isEmpty()
                           && TProfileSecrets::Write(TProfileSecrets::PasswordKey(AUser.Email()), AUser.FPassword)
                           && TProfileSecrets::Write(TProfileSecrets::TokenKey(AUser.Email()), AUser.FSID);
    // The mark is written only after both secrets were taken. If either write fails, both go into
    // the file, so ReadUser never has to combine two sources for one account. Emptied secrets can
    // count as taken too, because TProfileSecrets::Write turns an empty value into a removal.
    if (inKeyring) {
        j["secrets"] = KSecretsInKeyring.toStdString();
    } else {
        j["password"] = enc(AUser.FPassword);
        j["sid"] = enc(AUser.FSID);
    }
    j["avatarUrl"] = enc(AUser.FAvatarURL);
    j["avatarLocalPath"] = enc(AUser.AvatarLocalPath());
    j["rand"] = AUser.FRandCount;
    j["medal"] = AUser.FMedal;
    j["remeberPassword"] = true;
    TJson team;
    team["ID"] = AUser.FEnterpriseInfo.FID;
    team["role"] = enc(EnumToStr(AUser.FEnterpriseInfo.FRole));
    team["groupName"] = UrlEncodeSafe(AUser.FEnterpriseInfo.FGroupInfo.FGroupName).toStdString();
    team["groupID"] = AUser.FEnterpriseInfo.FGroupInfo.FGroupID;
    team["company"] = UrlEncodeSafe(AUser.FEnterpriseInfo.FCompanyInfo.FName).toStdString();
    j["enterprise"] = team;
    return j;
}

// Rebuilds the list from the stored document. FLastUser points at an element of FUserList, so the
// two are reset together, here and in the outer catch; otherwise the pointer would dangle. One
// unreadable account costs only its own details, while a failure outside the inner try leaves an
// empty profile.
void TUserProfile::Open()
{
    FUserList.clear();
    FLastUser = nullptr;
    TSecurityOptionBase::Open();
    try {
        if (!HasData())
            return;
        const TJson& doc = Data();
        const QString lastEmail = DecryptText(JsonText(doc, "lastUser"));
        const TJson* users = FindJsonMember(doc, "users");
        if (users && users->is_array()) {
            for (const TJson& item : *users) {
                auto user = std::make_unique<TUserInfo>();
                try {
                    ReadUser(item, *user);
                } catch (const std::exception&) {
                    // What was read of the address and the avatar stays.
                    const QString email = user->Email();
                    const QString avatar = user->AvatarLocalPath();
                    user->Clear();
                    user->SetEmail(email);
                    user->SetAvatarLocalPath(avatar);
                }
                FUserList.push_back(std::move(user));
            }
        }
        for (const auto& user : FUserList) {
            if (!lastEmail.isEmpty() && user->Email() == lastEmail) {
                FLastUser = user.get();
                break;
            }
        }
    } catch (const std::exception&) {
        FUserList.clear();
        FLastUser = nullptr;
    }
}

// Builds the whole document before replacing Data(), so an exception on the way leaves the old
// data in place. Standard exceptions end in the log instead of reaching the caller, which matters
// because the manager's destructor calls this.
void TUserProfile::Save()
{
    try {
        TJson doc;
        doc["version"] = "1.0";
        doc["lastSaveDate"] = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        TJson users = TJson::array();
        const bool useKeyring = TProfileSecrets::SecretServiceRunning();
        for (const auto& user : FUserList)
            users.push_back(WriteUser(*user, useKeyring));
        doc["users"] = users;
        if (FLastUser)
            doc["lastUser"] = EncryptText(FLastUser->Email()).toStdString();
        Data() = doc;
        TSecurityOptionBase::Save();
    } catch (const std::exception& e) {
        TLogger::GetInstance()->Error(QStringLiteral("TUserProfile.Save ") + ExceptionMessage(e));
    }
}

// Puts a copy of the record at the front of the list and marks it as the last user: with accounts
// A, B, C, passing C gives C, A, B. Null only drops the mark and keeps the list; a record without
// an address changes nothing.
void TUserProfile::SetLastUser(const TUserInfo* AValue)
{
    if (!AValue) {
        FLastUser = nullptr;
        return;
    }
    if (AValue->Email().isEmpty())
        return;
    // The copy is made before the loop because AValue may itself be the list entry that is erased
    // below.
    auto copy = std::make_unique<TUserInfo>();
    copy->Assign(*AValue);
    for (auto it = FUserList.begin(); it != FUserList.end(); ++it) {
        if ((*it)->Email() == AValue->Email()) {
            FUserList.erase(it);
            break;
        }
    }
    FLastUser = copy.get();
    FUserList.insert(FUserList.begin(), std::move(copy));
}

// ---------------------------------------------------------------- TUserManager

void TUserManager::RegisterDisplayClass(TUserDisplayFactory AFactory)
{
    Q_ASSERT(AFactory);
    DisplayFactory() = std::move(AFactory);
}

// The timer is only set up here: OnlineLogin starts it after a refused sign-in, and
// OnlineLoginTimer stops it on its first tick. The display is made now if a factory is already
// registered; otherwise Display() makes it when first needed.
TUserManager::TUserManager()
    : FUserProfile(TUserProfile::CreateProfile()), FObservable(CreateObservable())
{
    FTimer = new QTimer(this);
    FTimer->setInterval(100);
    FTimer->setSingleShot(false);
    connect(FTimer, &QTimer::timeout, this, &TUserManager::OnlineLoginTimer);
    FLoginSetting.ResetLoginModeSetting();
    if (DisplayFactory())
        FUserDisplay = DisplayFactory()();
    connect(&TServiceSession::Instance(), &TServiceSession::SessionEnded, this, &TUserManager::SessionEnded);
}

// With nobody signed in, the null clears the last-user mark, so the saved file names no last user
// while the accounts stay listed. The record is handed to the profile before it is released.
TUserManager::~TUserManager()
{
    FUserProfile->SetLastUser(FCurrentUser.get());
    FCurrentUser.reset();
    FUserProfile->Save();
}

IUserDisplay* TUserManager::Display()
{
    if (!FUserDisplay && DisplayFactory())
        FUserDisplay = DisplayFactory()();
    return FUserDisplay.get();
}

const QImage& TUserManager::GetDefaultAvatar()
{
    if (FDefaultAvatar.isNull())
        FDefaultAvatar = LoadBitmapFromResourceKey(QStringLiteral("defaultAvatar"));
    return FDefaultAvatar;
}

const QImage& TUserManager::GetDefaultAvatarGreySmall()
{
    if (FDefaultAvatarGreySmall.isNull())
        FDefaultAvatarGreySmall = LoadBitmapFromResourceKey(QStringLiteral("defaultAvatar_grey_s"));
    return FDefaultAvatarGreySmall;
}

// The offline step makes the stored user available at once, and the online step then checks the
// account with the service. If the offline step leaves no user, no request is sent.
void TUserManager::AutoLoginUser()
{
    if (!FEnable)
        return;
    DoOfflineLogin();
    if (FCurrentUser)
        OnlineLogin();
}

// Signs in from the stored record without asking the service. It does nothing when the current
// user's status is already past None, or when there is no last user with credentials.
void TUserManager::DoOfflineLogin()
{
    TUserInfo* last = FUserProfile->LastUser();
    if ((FCurrentUser && FCurrentUser->FUserStatus != TUserLoginStatus::None) || !last || !last->HasCredentials())
        return;
    // SetCurrentUser reorders the profile's list and erases the entry that last points to, so it
    // is given a separate copy.
    TUserInfo copy;
    copy.Assign(*last);
    copy.FUserStatus = TUserLoginStatus::OfflineLogin;
    SetCurrentUser(&copy);
    NotifyUserChanged(MtLogin, LsAlreadyLoggedIn);
}

// Sends the current user's credentials to the service. After a failure a user who is still present
// gets the status OfflineLoginError; a network error ends there, while a refusal starts the 100 ms
// timer that leads to OnlineLoginTimer and the sign-in dialog. The delay lets the reply's callback
// return before that dialog opens.
void TUserManager::OnlineLogin()
{
    if (!FCurrentUser)
        return;
    FCurrentUser->FUserStatus = TUserLoginStatus::OnlineLoging;
    // The failure callback tests FCurrentUser because LoginRequest signs the user out before
    // reporting an unreadable reply. Neither callback needs its own check that the manager still
    // exists: LoginRequest makes it before calling them.
    LoginRequest(this, FCurrentUser.get(),
        [this](const QString&, TLoginHttpCode ACode) {
            if (FCurrentUser)
                FCurrentUser->FUserStatus = TUserLoginStatus::OfflineLoginError;
            if (ACode != lhcSuccess && ACode != lhcNetworkError)
                FTimer->start();
        },
        [this](TUserInfo* AUser) {
            AUser->FUserStatus = TUserLoginStatus::OnlineLogin;
            SetCurrentUser(AUser);
        });
}

// Returns whether someone is signed in, offline included. IsAlert permits dialogs; without it none
// is opened. If nobody signs in through the welcome dialog, the call ends there instead of opening
// the sign-in dialog as well.
bool TUserManager::CheckLogin(bool IsAlert)
{
    // Nobody ever signed in here: only the welcome dialog may change that.
    if ((FUserOptions & opWelcome) && !FUserProfile->LastUser()) {
        if (!IsAlert)
            return false;
        if (IUserDisplay* display = Display())
            display->ShowWelcome(WtWelcome, {});
        if (!FCurrentUser || FCurrentUser->Email().isEmpty())
            return false;
    }
    return DoCheckLogin(true, IsAlert);
}

// A user in the OfflineLogin state also starts an online attempt, whose outcome is not waited for.
// Other states do not, so a check made during OnlineLoging sends no second request. After Login
// the method calls itself with both flags false, which limits it to one dialog.
bool TUserManager::DoCheckLogin(bool ARepeat, bool IsAlert)
{
    if (FCurrentUser && !FCurrentUser->Email().isEmpty()) {
        if (FCurrentUser->FUserStatus == TUserLoginStatus::OfflineLogin)
            OnlineLogin();
        return true;
    }
    if (IsAlert && ARepeat) {
        ResetLoginModeSetting();
        Login();
        return DoCheckLogin(false, false);
    }
    return false;
}

QString TUserManager::CurrentUserEmail() const
{
    return FCurrentUser ? FCurrentUser->Email() : QString();
}

QString TUserManager::CurrentUserID() const
{
    return FCurrentUser ? FCurrentUser->FID : QString();
}

QString TUserManager::CurrentUserNickName() const
{
    return FCurrentUser ? FCurrentUser->FNickName : QString();
}

bool TUserManager::IsCurrentUserTeamGuest() const
{
    return FCurrentUser && FCurrentUser->FEnterpriseInfo.FRole == erGuest;
}

// With FEnable off neither callback runs, so a caller cannot count on hearing back. RegisterUsers
// goes to DoLogin without this check.
void TUserManager::Login(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    if (!FEnable)
        return;
    DoLogin(std::move(ASuccessProc), std::move(AFailProc));
}

void TUserManager::RegisterUsers(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    DoLogin(std::move(ASuccessProc), std::move(AFailProc));
}

// Shows the dialog and reports through the callbacks. When the dialog answers, CheckLogin(false)
// decides between failure and success. On success the order is ASuccessProc, then the welcome for
// a new registration, then OnNewRegisterUser. With no display the failure callback runs at once.
void TUserManager::DoLogin(std::function<void()> ASuccessProc, std::function<void()> AFailProc)
{
    IUserDisplay* display = Display();
    if (!display) {
        if (AFailProc)
            AFailProc();
        return;
    }
    const bool registerFirst = FLoginSetting.ShowRegisterPanel;
    display->ShowLogin(registerFirst ? CfRegistOneMinute : CfSingleRegist, registerFirst ? stRegister : stLogin,
        [this, ASuccessProc, AFailProc](bool AIsNewRegister) {
            if (!CheckLogin(false)) {
                if (AFailProc)
                    AFailProc();
                return;
            }
            if (ASuccessProc)
                ASuccessProc();
            if (AIsNewRegister && FLoginSetting.RegisterCompleteAlert)
                if (IUserDisplay* d = Display())
                    d->ShowWelcome(WtStartUse, {});
            if (OnNewRegisterUser && AIsNewRegister)
                OnNewRegisterUser(FCurrentUser.get());
        },
        FLoginSetting.IsCloseBeforeAlert);
}

namespace {

// A signed account request: the sign-in token travels only where a call names it.
TServiceRequest AccountRequest(TWireAddress AAddress)
{
    return TServiceRequest(AAddress).Signed(smSignParameterAndContent).Auth(TServiceAuth::None).Busy(false);
}

QString MacText() { return TLinuxPlatform::GetInstance().GetMacAddress(); }

} // namespace

// Sends the credentials and makes the answered account the current one. AFailProc hears of a
// service failure or an unreadable reply; the latter also signs out the present user. ASuccessProc
// receives FCurrentUser, not the record passed in, after SetCurrentUser has saved and announced
// it.
void TUserManager::LoginRequest(QObject* AComponent, TUserInfo* AUserInfo, TLoginFailProc AFailProc, TUserProc ASuccessProc)
{
    // The record is copied: the callbacks fill the copy and hand it on.
    auto record = std::make_shared<TUserInfo>();
    record->Assign(*AUserInfo);
    TUserInfo* origin = AUserInfo;
    // The reply can arrive after the manager is gone, so the callback tests this pointer before
    // using any member.
    QPointer<QObject> alive(this);
    const QString email = record->Email();
    TServiceRequest request = AccountRequest(TWireAddress::UserLogin);
    request.Post().Param(QStringLiteral("account"), email.isEmpty() ? record->FPhoneNumber : email);
    if (!email.isEmpty())
        request.Param(QStringLiteral("email"), email);
    // Half of FRandCount is sent, rounded down: counts 2 and 3 both send 1. The count rises by one
    // when no reply comes for the current user and returns to 0 after a sign-in.
    request.Param(QStringLiteral("password"), record->FPassword)
        .Param(QStringLiteral("mac"), MacText())
        .Param(QStringLiteral("platform"), GetClientOSName())
        .Param(QStringLiteral("rand"), QString::number(record->FRandCount / 2))
        .FailText(MessageTexts[msgConnectionNetworkError]);
    TServiceClient::Send(AComponent, std::move(request),
                         [this, alive, record, origin, AFailProc, ASuccessProc](const TServiceResult& AResult) {
                             if (!alive)
                                 return;
                             if (AResult.Code == KServiceNoReply) {
                                 // The count is the current user's when it is the one being signed in.
                                 if (FCurrentUser
                                     && (origin == FCurrentUser.get() || FCurrentUser->Email() == origin->Email()))
                                     ++FCurrentUser->FRandCount;
                             }
                             if (!AResult.Succeeded()) {
                                 if (AFailProc)
                                     AFailProc(AResult.Message, LoginHttpCodeOf(AResult.Code));
                                 return;
                             }
                             try {
                                 TUserInfo::ParseWebSource(AResult.Reply, *record);
                             } catch (const std::exception&) {
                                 SetCurrentUser(nullptr);
                                 if (AFailProc)
                                     AFailProc(MessageTexts[msgUserParseNetworkDataError], lhcNetworkError);
                                 return;
                             }
                             record->FRandCount = 0;
                             record->FUserStatus = TUserLoginStatus::OnlineLogin;
                             SetCurrentUser(record.get());
                             if (ASuccessProc)
                                 ASuccessProc(FCurrentUser.get());
                         });
}

// Works like LoginRequest with the registration fields, and signs the new account in from the same
// reply. An unreadable reply is only reported here; a user signed in until then stays.
void TUserManager::RegisterRequest(QObject* AObject, TUserInfo* AUserInfo, TMessageProc AFailProc, TUserProc ASuccessProc)
{
    auto record = std::make_shared<TUserInfo>();
    record->Assign(*AUserInfo);
    QPointer<QObject> alive(this);
    TServiceRequest request = AccountRequest(TWireAddress::UserRegisterNew);
    request.Post()
        .Param(QStringLiteral("name"), record->FEnterpriseInfo.FCompanyInfo.FName)
        .Param(QStringLiteral("experience"), record->FWorkExperience)
        .Param(QStringLiteral("profession"), record->FWorkJobs)
        .Param(QStringLiteral("email"), record->Email())
        .Param(QStringLiteral("password"), record->FPassword)
        .Param(QStringLiteral("mac"), MacText())
        .Param(QStringLiteral("platform"), GetClientOSName())
        .FailText(MessageTexts[msgUserNetworkError]);
    TServiceClient::Send(AObject, std::move(request),
                         [this, alive, record, AFailProc, ASuccessProc](const TServiceResult& AResult) {
                             if (!alive)
                                 return;
                             if (!AResult.Succeeded()) {
                                 if (AFailProc)
                                     AFailProc(AResult.Message);
                                 return;
                             }
                             try {
                                 TUserInfo::ParseWebSource(AResult.Reply, *record);
                             } catch (const std::exception&) {
                                 if (AFailProc)
                                     AFailProc(MessageTexts[msgUserLoginFailed]);
                                 return;
                             }
                             record->FUserStatus = TUserLoginStatus::OnlineLogin;
                             SetCurrentUser(record.get());
                             if (ASuccessProc)
                                 ASuccessProc(FCurrentUser.get());
                         });
}

// Fetches the account's details again by its token. FCurrentUser is tested both before sending and
// in the reply, since a sign-out may happen between the two; either way AFailProc is told.
void TUserManager::RefreshUserInfo(QObject* AObject, std::function<void()> ASuccessProc, TMessageProc AFailProc)
{
    if (!FCurrentUser) {
        if (AFailProc)
            AFailProc(MessageTexts[msgUserRefreshUserInfoError]);
        return;
    }
    QPointer<QObject> alive(this);
    TServiceRequest request = AccountRequest(TWireAddress::UserRefresh);
    request.Query(QStringLiteral("Token"), FCurrentUser->FSID).FailText(MessageTexts[msgConnectionNetworkError]);
    TServiceClient::Send(
        AObject ? AObject : this, std::move(request),
        [this, alive, ASuccessProc, AFailProc](const TServiceResult& AResult) {
            if (!alive)
                return;
            if (!AResult.Succeeded()) {
                if (AFailProc)
                    AFailProc(AResult.Message);
                return;
            }
            if (!FCurrentUser) {
                if (AFailProc)
                    AFailProc(MessageTexts[msgUserRefreshUserInfoError]);
                return;
            }
            TJson reply = AResult.Reply;
            try {
                // A refresh never changes the sign-in token.
                if (TJson* payload = const_cast<TJson*>(FindJsonMember(reply, "payload"));
                    payload && payload->is_object())
                    for (auto it = payload->begin(); it != payload->end(); ++it)
                        if (QString::fromStdString(it.key()).compare(QLatin1String("sid"), Qt::CaseInsensitive) == 0) {
                            payload->erase(it);
                            break;
                        }
                TUserInfo::ParseWebSource(reply, *FCurrentUser);
            } catch (const std::exception&) {
                if (AFailProc)
                    AFailProc(MessageTexts[msgUserRefreshUserInfoError]);
                return;
            }
            FCurrentUser->FUserStatus = TUserLoginStatus::OnlineLogin;
            // Passing the current user's own pointer skips the copy in SetCurrentUser but still
            // runs the profile update, the notifications and the save.
            SetCurrentUser(FCurrentUser.get());
            if (ASuccessProc)
                ASuccessProc();
        });
}

// The name changes locally only after the service has accepted it, so a refusal leaves the record
// and the profile as they were. If the user signed out meanwhile, the profile is still saved and
// ASuccessProc still runs.
void TUserManager::ResetUserNickName(QObject* AObj, const QString& ANewName, TMessageProc AFailProc,
                                     std::function<void()> ASuccessProc)
{
    QPointer<QObject> alive(this);
    TServiceClient::Send(
        AObj, TServiceRequest(TWireAddress::UserResetNickName).Post().Param(QStringLiteral("name"), ANewName),
        ServiceAnswer(
            [this, alive, ANewName, ASuccessProc](const TWireJson&) {
                if (!alive)
                    return;
                if (FCurrentUser) {
                    FCurrentUser->FNickName = ANewName;
                    FUserProfile->SetLastUser(FCurrentUser.get());
                }
                FUserProfile->Save();
                if (ASuccessProc)
                    ASuccessProc();
            },
            MessageOnly(AFailProc)));
}

// Downloads the picture to the temporary folder, then copies it to the user folder under the MD5
// of the address, which gives each account its own file name. It returns at once while FDownloader
// marks a running download, so repeated SetCurrentUser calls do not start several.
void TUserManager::RefreshUserAvatar()
{
    if (!FCurrentUser || FCurrentUser->FAvatarURL.isEmpty() || FDownloader)
        return;
    const QString emailHash = GetStringMD5(FCurrentUser->Email());
    auto* download = new TFileDownloader(FCurrentUser->FAvatarURL);
    download->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    download->SetSavePath(QDir(GetTempFolder()).filePath(emailHash + QStringLiteral(".png")));
    // Kept only when it is a picture of a picture's weight.
    ExpectPicture(download);
    // A guard object marks the running download; it goes with the download.
    auto* guard = new QObject(this);
    FDownloader = guard;
    download->AddFreeNotifySelf(guard);
    QPointer<QObject> alive(this);
    download->OnCompleteProc = [this, alive, download, guard, emailHash] {
        if (!alive)
            return;
        guard->deleteLater();
        if (FCurrentUser && QFileInfo::exists(download->SavePath())) {
            try {
                const QString target = QDir(GetUserFolder()).filePath(
                    emailHash + QLatin1Char('.') + QFileInfo(download->SavePath()).suffix());
                CopyFileForce(download->SavePath(), target);
                FCurrentUser->SetAvatarLocalPath(target);
                FUserProfile->SetLastUser(FCurrentUser.get());
            } catch (const std::exception&) {
                // With an empty path, the next SetCurrentUser finds no file and asks for the
                // picture again.
                FCurrentUser->SetAvatarLocalPath(QString());
            }
        }
        NotifyUserChanged(MtUserInfo, LsAlreadyLoggedIn);
    };
    download->OnFailedProc = [alive, guard] {
        if (alive)
            guard->deleteLater();
    };
    download->Start();
}

// Sign-ins and sign-outs end here; null signs out. The profile gets the record before listeners
// are told about it. Saving and setting the HTTP token come last in both cases, so signing out
// leaves an empty token.
void TUserManager::SetCurrentUser(TUserInfo* AUser)
{
    if (AUser) {
        // Switching to another address first announces a sign-out of the old account; the same
        // address again, as after an online confirmation, does not.
        if (FCurrentUser && FCurrentUser.get() != AUser && FCurrentUser->Email() != AUser->Email()) {
            FUserProfile->SetLastUser(FCurrentUser.get());
            NotifyUserChanged(MtLogin, LsLogout);
        }
        // The existing object is refilled instead of replaced, so pointers to the current user
        // stay valid across an account switch.
        if (!FCurrentUser)
            FCurrentUser = std::make_unique<TUserInfo>();
        if (FCurrentUser.get() != AUser)
            FCurrentUser->Assign(*AUser);
        FUserProfile->SetLastUser(FCurrentUser.get());
        if (!QFileInfo::exists(FCurrentUser->AvatarLocalPath()))
            RefreshUserAvatar();
        NotifyUserChanged(MtLogin, LsAlreadyLoggedIn);
        TellOtherInstances(true);
    } else if (FCurrentUser) {
        // Listeners are told before the record is released, so they can still read the user who is
        // leaving.
        FUserProfile->SetLastUser(FCurrentUser.get());
        NotifyUserChanged(MtLogin, LsLogout);
        FCurrentUser.reset();
        TellOtherInstances(false);
    }
    FUserProfile->Save();
    SetHttpToken(FCurrentUser ? FCurrentUser->FSID : QString());
}

// A standard exception from a handler is logged and goes no further, so SetCurrentUser still
// reaches its save and token steps. The direct handler runs before the observers; if it throws,
// the observers are not notified.
void TUserManager::NotifyUserChanged(TUserChangeType AKind, TLoginStatus AStatus)
{
    try {
        if (AKind == MtLogin) {
            if (OnLoginStateChange)
                OnLoginStateChange(AStatus);
            FObservable->NotifyObservers(new TUserMessage(AStatus), true);
        } else {
            if (OnRefreshUserInfoChange)
                OnRefreshUserInfoChange(this, AStatus);
            FObservable->NotifyObservers(new TUserInfoMessage, true);
        }
    } catch (const std::exception&) {
        TLogger::GetInstance()->Error(AKind == MtLogin ? QStringLiteral("UserManager.NotifyUserChanged.MtLogin error")
                                                       : QStringLiteral("UserManager.NotifyUserChanged.MtUserInfo error"));
    }
}

// Signs out here first and tells the service afterwards. CheckLogin(false) makes sure there is a
// current user for the steps below, and OnBeforeLogout can stop the sign-out by setting canLogout
// to false.
void TUserManager::Logout()
{
    if (!CheckLogin(false))
        return;
    bool canLogout = true;
    if (OnBeforeLogout)
        OnBeforeLogout(this, canLogout);
    if (!canLogout)
        return;
    if (OnLoginStateChange)
        OnLoginStateChange(LsLogout);
    // The token is copied out because ClearKeepEmail empties it. The request below must carry it
    // explicitly, since SetCurrentUser(nullptr) has cleared the HTTP token by then.
    const QString token = FCurrentUser->FSID;
    // The stored password goes: the next start cannot sign this user in offline.
    FCurrentUser->ClearKeepEmail();
    SetCurrentUser(nullptr);
    // The session ends at the service too: a token left behind would still open the
    // account. Nothing waits for the answer.
    if (!token.isEmpty()) {
        TServiceClient::Send(
            this, AccountRequest(TWireAddress::UserLogout).Post().Query(QStringLiteral("Token"), token),
            [](const TServiceResult& AResult) {
                if (AResult.Succeeded())
                    return;
                // Signed out here all the same; the user hears that the session may still
                // be open, and why.
                TLogger::GetInstance()->Warn(QStringLiteral("TUserManager.Logout: the service did not end the session (")
                                             + AResult.Message + u')');
                TServiceClient::ShowFailure(TServiceResult::Failure(
                    AResult.Code, FillPercent(MessageTexts[msgUserLogoutNotEnded], { AResult.Message })));
            });
    }
    // Hide is called by name through the meta-object system, so the presenter must expose it as a
    // slot or invokable method.
    if (FUserInfoPresenter)
        QMetaObject::invokeMethod(FUserInfoPresenter, "Hide", Qt::DirectConnection);
    if (OnAfterLogout)
        OnAfterLogout(this);
}

// Handles a token that the service refused. A token other than the current one is ignored, so a
// late refusal of an earlier session does not sign out a user who has signed in again.
void TUserManager::SessionEnded(const QString& ARefusedToken)
{
    if (!FCurrentUser || ARefusedToken.isEmpty() || FCurrentUser->FSID != ARefusedToken)
        return;
    TLogger::GetInstance()->Info(QStringLiteral("TUserManager: the service ended the session of ") + FCurrentUser->Email());
    // Nothing can be synced or signed out of at the service any more: the sign-out here
    // asks nothing and sends nothing. The stored password goes, as with any sign-out.
    FCurrentUser->ClearKeepEmail();
    SetCurrentUser(nullptr);
    if (FUserInfoPresenter)
        QMetaObject::invokeMethod(FUserInfoPresenter, "Hide", Qt::DirectConnection);
    if (OnAfterLogout)
        OnAfterLogout(this);
    // Offered once the reply that told it has been answered.
    if (!FOfferingSignIn) {
        // Stays set until the offer is over, so another ended session meanwhile does not queue a
        // second dialog.
        FOfferingSignIn = true;
        QTimer::singleShot(0, this, &TUserManager::OfferSignIn);
    }
}

// Offers a fresh sign-in, unless someone has signed in since, there is no display or FEnable is
// off. Both paths clear the flag and emit SignInAfterSessionEnded with whether there is a user
// now, so a listener also gets an answer when no dialog was shown.
void TUserManager::OfferSignIn()
{
    IUserDisplay* display = Display();
    if (FCurrentUser || !display || !FEnable) {
        FOfferingSignIn = false;
        Q_EMIT SignInAfterSessionEnded(FCurrentUser != nullptr);
        return;
    }
    ResetLoginModeSetting();
    QPointer<TUserManager> self(this);
    display->ShowSessionEnded([self] {
        if (!self)
            return;
        self->FOfferingSignIn = false;
        Q_EMIT self->SignInAfterSessionEnded(self->FCurrentUser != nullptr);
    });
}

// The first callback stores the presenter so that Logout and SessionEnded can hide it. The second
// offers a sign-in if nobody is signed in, and raises OnQuit when that still leaves no user.
void TUserManager::ShowUserInfo()
{
    IUserDisplay* display = Display();
    if (!display)
        return;
    display->ShowUserInfo([this](QObject* APresenter) { FUserInfoPresenter = APresenter; },
                          [this] {
                              if (!CheckLogin(true) && OnQuit)
                                  OnQuit(this);
                          });
}

void TUserManager::OpenForgotPasswordUrl()
{
    ShellOpenEx(WireAddress(TWireAddress::ForgotPassword, { GetClientOSName() }), false);
}

void TUserManager::OpenPersonInfoUrl()
{
    ShellOpenEx(WireAddress(TWireAddress::AccountPage, { FCurrentUser ? FCurrentUser->FSID : QString() }), false);
}

void TUserManager::OpenPrivacyPolicyUrl()
{
    ShellOpenEx(WireAddress(TWireAddress::Privacy), false);
}
void TUserManager::OpenRegisterProtocolUrl()
{
    ShellOpenEx(WireAddress(TWireAddress::UserPolicy), false);
}
void TUserManager::OpenQQGroupUrl()
{
    ShellOpenEx(WireAddress(TWireAddress::SupportGroup), false);
}

void TUserManager::ReloadUserInfo()
{
    RefreshUserInfo(nullptr, {}, {});
}

// Follows a refused online sign-in. The timer repeats, so it is stopped first; otherwise it could
// fire again while the sign-in dialog is open. The refused user is signed out, and a new sign-in
// that fails ends in OnQuit.
void TUserManager::OnlineLoginTimer()
{
    FTimer->stop();
    SetCurrentUser(nullptr);
    ResetLoginModeSetting();
    Login({}, [this] {
        if (OnQuit)
            OnQuit(this);
    });
}

// gUserManager is assigned only when the constructor has returned, so nothing run by the
// constructor may call this function, or it would begin a second manager.
TUserManager* UserManager()
{
    if (!gUserManager) {
        gUserManager = new TUserManager;
        TWireServices::RegisterService(static_cast<IUserAccess*>(gUserManager));
    }
    return gUserManager;
}

// The registration is removed first, so the service lookup no longer offers a manager that is
// being destroyed. Deleting it runs the destructor, which saves the profile. The pointer is
// cleared only afterwards, and a later UserManager() call would build a new manager.
void FreeUserManager()
{
    if (!gUserManager)
        return;
    TWireServices::UnRegisterService(static_cast<IUserAccess*>(gUserManager));
    delete gUserManager;
    gUserManager = nullptr;
}

#include "moc_UUserManager.cpp"
