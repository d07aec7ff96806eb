// Sign-in, registration, refresh, nick name, logout and offline sign-in against the real
// stand-in, and the stand-in's own refusals.
#include "support/AccountFixture.h"

#include "PCommon/Access/UAccessManager.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Tavren.JsonMembers.h"
#include "Tavren/Service/UServiceClient.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <nlohmann/json.hpp>

namespace {

// Drives the user manager through registration, sign-in, refresh, rename and sign-out, checking
// both the client's current user and the rows and sessions held by the service. Requests answer
// through callbacks, so Register and Raw wait on a flag that the callbacks set and then return a
// plain result. FreeUserManager ends one program run: the next UserManager() call starts from the
// saved profile, which is how the background sign-in tests begin. Faults and replaced login routes
// go in only after the users they need exist.
struct TRegisterResult {
    bool done = false, ok = false;
    QString message;
};

// Blocks until one of the two callbacks has run. If neither comes within 10 seconds, the result
// has done and ok false and an empty message, so a caller checking ok sees a failure.
TRegisterResult Register(const QString& email, const QString& password, const QString& company = {})
{
    TUserInfo info;
    info.SetEmail(email);
    info.FPassword = password;
    info.FEnterpriseInfo.FCompanyInfo.FName = company;
    // Both callbacks share ownership of the result: one that arrives after the wait has given up
    // still writes to live memory, not to a dead stack frame.
    auto r = std::make_shared<TRegisterResult>();
    UserManager()->RegisterRequest(UserManager(), &info,
        [r](const QString& m) { r->done = true; r->message = m; },
        [r](TUserInfo*) { r->done = true; r->ok = true; });
    testsupport::waitUntil([r] { return r->done; }, 10000);
    return *r;
}

// A raw request to the stand-in, its reply text.
QString Raw(THttpRequest* request)
{
    // Held by shared pointer for the same reason as in Register: a reply may come after the wait
    // has ended.
    auto text = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    request->SuccessProc = [text, done](const QString& t) { *text = t; *done = true; };
    // A failure sets only the flag, so the caller gets an empty text at once instead of sitting
    // out the 10 seconds.
    request->FailProc = [done](THttpError) { *done = true; };
    request->Start();
    testsupport::waitUntil([done] { return *done; }, 10000);
    return *text;
}

} // namespace

TEST_F(AccountTest, RegisterSignInRefreshRenameAndSignOut)
{
    std::vector<int> events;   // 0 login, 1 logout
    UserManager()->OnLoginStateChange = [&](TLoginStatus s) { events.push_back(s == LsAlreadyLoggedIn ? 0 : 1); };

    const TRegisterResult reg = Register("ann@example.com", "secret1", "Acme");
    // Asserted, not expected: the lines below read the user that a successful registration signs
    // in.
    ASSERT_TRUE(reg.ok) << reg.message.toStdString();
    TUserInfo* user = UserManager()->CurrentUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Email(), "ann@example.com");
    EXPECT_EQ(user->FUserStatus, TUserLoginStatus::OnlineLogin);
    EXPECT_FALSE(user->FSID.isEmpty());
    // Registration signs the user in by itself: the session token it returned is already the one
    // that HTTP requests carry.
    EXPECT_EQ(GetHttpToken(), user->FSID);
    EXPECT_EQ(user->FEnterpriseInfo.FCompanyInfo.FName, "Acme");
    EXPECT_EQ(user->FEnterpriseInfo.FRole, erOwner);
    EXPECT_TRUE(UserManager()->CheckLogin(false));
    EXPECT_EQ(SignedInUserEmail(), "ann@example.com");

    // The same address cannot register twice.
    EXPECT_EQ(Register("ann@example.com", "other12").message, "This email address is already registered.");

    // Refresh keeps the token; the stand-in sees the new nick name.
    const QString token = UserManager()->CurrentUser()->FSID;
    bool renamed = false;
    UserManager()->ResetUserNickName(UserManager(), "Annie", {}, [&] { renamed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return renamed; }, 10000));
    // Spoils the local copy on purpose. When "Annie" comes back below, it must have been fetched
    // from the service and cannot be left over from the rename.
    UserManager()->CurrentUser()->FNickName = "stale";
    bool refreshed = false;
    QString failure;
    // Both outcomes end the wait, so a failed refresh is reported with its message and not as a
    // time-out.
    UserManager()->RefreshUserInfo(UserManager(), [&] { refreshed = true; }, [&](const QString& m) { failure = m; refreshed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return refreshed; }, 10000));
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(UserManager()->CurrentUser()->FNickName, "Annie");
    EXPECT_EQ(UserManager()->CurrentUser()->FSID, token);

    // The service must know the token before the logout, or the later check that it belongs to
    // user 0 would pass without proving anything.
    ASSERT_NE(Accounts()->UserOfToken(token.toStdString()), 0);
    // The local side is cleared before Logout returns, so the checks below need no wait. The
    // service hears of it through a request, hence the waitUntil for the session's end.
    UserManager()->Logout();
    EXPECT_EQ(UserManager()->CurrentUser(), nullptr);
    EXPECT_TRUE(GetHttpToken().isEmpty());
    EXPECT_FALSE(UserManager()->CheckLogin(false));
    ASSERT_NE(UserManager()->LastUser(), nullptr);
    EXPECT_TRUE(UserManager()->LastUser()->FPassword.isEmpty()) << "a logout forgets the password";
    EXPECT_EQ(events.back(), 1);
    // The session ends at the service too: the old token opens nothing any more.
    EXPECT_TRUE(testsupport::waitUntil([&] { return Accounts()->UserOfToken(token.toStdString()) == 0; }, 10000));

    const TLoginResult again = SignIn("ann@example.com", "secret1");
    EXPECT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(Accounts()->CountRows("users"), 1);
    // One user, because the second registration was refused. One session, because the logout
    // removed the one from registration and only the new sign-in's remains.
    EXPECT_EQ(Accounts()->CountRows("sessions"), 1);
}

TEST_F(AccountTest, OfflineSignInFromTheProfileWithTheServiceStopped)
{
    Accounts()->AddUser("bob@example.com", "secret2", "Bob");
    ASSERT_TRUE(SignIn("bob@example.com", "secret2").ok);
    // The order matters: the sign-in needs the running server, and the profile has to be written
    // before the next UserManager() call reads it.
    FreeUserManager();   // the profile is written as the program ends
    FServer->stop();

    UserManager()->AutoLoginUser();
    // No wait here: AutoLoginUser takes the user from the profile straight away and confirms with
    // the service afterwards.
    TUserInfo* user = UserManager()->CurrentUser();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->Email(), "bob@example.com");
    EXPECT_EQ(user->FNickName, "Bob");
    // The background confirmation finds nobody: the user stays signed in, one more "rand".
    ASSERT_TRUE(testsupport::waitUntil([] {
        return UserManager()->CurrentUser()->FUserStatus == TUserLoginStatus::OfflineLoginError;
    }, 15000));
    EXPECT_TRUE(UserManager()->CheckLogin(false));
    EXPECT_EQ(UserManager()->CurrentUser()->FRandCount, 1);
    // An idle retry timer means that no sign-out is pending; a refusal would have started it, as
    // the next test shows.
    EXPECT_FALSE(UserManager()->RetryTimer()->isActive());
}

TEST_F(AccountTest, RefusedBackgroundSignInSignsOutAndAsksAgain)
{
    Accounts()->AddUser("cy@example.com", "secret3");
    ASSERT_TRUE(SignIn("cy@example.com", "secret3").ok);
    FreeUserManager();
    // Set after the profile was saved, so the stored password is still right and the background
    // sign-in is refused for the account's state alone.
    Accounts()->SetAbnormal("cy@example.com", "This account is frozen.");

    int quits = 0;
    UserManager()->OnQuit = [&](QObject*) { ++quits; };
    UserManager()->AutoLoginUser();
    ASSERT_NE(UserManager()->CurrentUser(), nullptr);
    // A refusal does not sign the user out inside the reply's handler; it starts this timer, whose
    // handler does.
    ASSERT_TRUE(testsupport::waitUntil([] { return UserManager()->RetryTimer()->isActive(); }, 10000));
    // Called directly so that the sign-out and the login dialog happen at a known point, and the
    // checks can follow without another wait.
    UserManager()->OnlineLoginTimer();   // what the 100 ms timer runs
    EXPECT_EQ(UserManager()->CurrentUser(), nullptr);
    EXPECT_EQ(Display()->Logins, 1);
    EXPECT_EQ(quits, 1) << "declining the login dialog ends the program";
}

// A signed reply with code -1 is the service saying it could not be reached behind it:
// a network error, so a background sign-in keeps the user signed in offline.
TEST_F(AccountTest, ASignedReplyWithCodeMinusOneKeepsTheBackgroundSignInOffline)
{
    Accounts()->AddUser("cal@example.com", "secret3b");
    ASSERT_TRUE(SignIn("cal@example.com", "secret3b").ok);
    FreeUserManager();
    // Takes the place of the real login route, so it is added only after the genuine sign-in
    // above. It also answers the direct SignIn at the end of the test.
    FServer->addRoute("POST", "/user/login", { [](const StandInRequest&, StandInServer&) {
        return StandInServer::envelope(nlohmann::ordered_json::object(), -1, "Gateway unreachable.");
    }, true, true });

    UserManager()->AutoLoginUser();
    ASSERT_TRUE(testsupport::waitUntil([] {
        // The null check matters: were the user wrongly signed out, the test should time out here
        // and not crash on a null pointer.
        return UserManager()->CurrentUser()
            && UserManager()->CurrentUser()->FUserStatus == TUserLoginStatus::OfflineLoginError;
    }, 10000));
    EXPECT_FALSE(UserManager()->RetryTimer()->isActive()) << "no sign-out is scheduled";
    QTest::qWait(150);   // past the 100 ms a refusal would wait before signing out
    EXPECT_TRUE(UserManager()->CheckLogin(false));
    EXPECT_EQ(UserManager()->CurrentUser()->Email(), "cal@example.com");

    // Asked directly, the caller hears a network error with the service's message.
    const TLoginResult direct = SignIn("cal@example.com", "secret3b");
    EXPECT_FALSE(direct.ok);
    EXPECT_EQ(direct.code, lhcNetworkError);
    EXPECT_EQ(direct.message, "Gateway unreachable.");
}

TEST_F(AccountTest, RefusalsMapToTheirCodesAndFailedSignInsLockTheAccount)
{
    Accounts()->AddUser("dee@example.com", "secret4");
    Accounts()->AddUser("eve@example.com", "secret5");
    Accounts()->SetAbnormal("eve@example.com", "Unusual activity.");
    // The service may read its clock from the server's thread while the test moves it, hence the
    // atomic. Time stands still unless the test advances it, so the lock cannot run out by itself.
    std::atomic<std::int64_t> now { 1700000000 };
    Accounts()->SetClock([&now] { return now.load(); });

    // An unknown address and a wrong password give the same code and text, so the reply does not
    // tell which addresses exist. An abnormal account answers with the text set for it.
    const struct { const char* email; const char* password; TLoginHttpCode code; const char* message; } cases[] = {
        { "nobody@example.com", "whatever", lhcError1001, "Incorrect account or password." },
        { "dee@example.com", "wrong-1", lhcError1001, "Incorrect account or password." },
        { "eve@example.com", "secret5", lhcAbnormalAccount, "Unusual activity." },
    };
    for (const auto& c : cases) {
        const TLoginResult r = SignIn(c.email, c.password);
        EXPECT_FALSE(r.ok) << c.email;
        EXPECT_EQ(r.code, c.code) << c.email;
        EXPECT_EQ(r.message, c.message) << c.email;
    }
    // The "wrong-1" case above was the first failure for this account. These four make five, after
    // which even the right password gets lhcError1002.
    for (int i = 0; i < 4; ++i)
        SignIn("dee@example.com", "wrong");
    const TLoginResult locked = SignIn("dee@example.com", "secret4");
    EXPECT_EQ(locked.code, lhcError1002) << "the right password is refused while locked";
    // Failures are counted per account. The code is also not lhcAbnormalAccount, although this
    // account is abnormal: with a wrong password, the password refusal wins.
    EXPECT_EQ(SignIn("eve@example.com", "nope").code, lhcError1001) << "another account is not locked";
    // One second past the end of the lock, reached without real waiting.
    now += TAccountService::KLockSeconds + 1;
    EXPECT_TRUE(SignIn("dee@example.com", "secret4").ok);
    EXPECT_EQ(UserManager()->CurrentUser()->Email(), "dee@example.com");
}

TEST_F(AccountTest, RepliesWithoutAValidSignatureAreRefused)
{
    Accounts()->AddUser("fay@example.com", "secret6");
    for (auto kind : { StandInFault::BadSignature, StandInFault::Garble }) {
        StandInFault fault = MakeFault(kind);
        // Limits the fault to the login call, leaving other paths alone.
        fault.path = "/user/login";
        FServer->injectFault(fault);
        const TLoginResult r = SignIn("fay@example.com", "secret6");
        EXPECT_FALSE(r.ok);
        // A reply that fails the signature check counts as a network error, not as a refusal by
        // the service, because its contents cannot be believed.
        EXPECT_EQ(r.code, lhcNetworkError);
        EXPECT_EQ(UserManager()->CurrentUser(), nullptr);
    }
    // A reply the stand-in did not sign at all.
    FServer->addRoute("POST", "/user/login", { [](const StandInRequest&, StandInServer&) {
        // The body has the shape of a successful login, with a user and a session id, so a client
        // that skipped the signature check would sign in here.
        return StandInServer::envelope({ { "user", { { "id", 1 }, { "email", "fay@example.com" } } }, { "sid", "x" } });
    }, false, false });
    EXPECT_EQ(SignIn("fay@example.com", "secret6").code, lhcNetworkError);
    EXPECT_EQ(UserManager()->CurrentUser(), nullptr);
}

TEST_F(AccountTest, TheStandInRefusesUnsignedAccountCalls)
{
    Accounts()->AddUser("gil@example.com", "secret7");
    // Built by hand, bypassing the user manager, with the credentials of the user added above. The
    // refusal is therefore not about an unknown account.
    auto* request = new THttpRequest(WireAddress(TWireAddress::UserLogin));
    request->SetMethod(HmPOST);
    request->AddFormHeader("email", "gil@example.com", FhText);
    request->AddFormHeader("account", "gil@example.com", FhText);
    request->AddFormHeader("password", "secret7", FhText);
    const TServiceReply reply = ReadServiceReply(Raw(request));
    EXPECT_FALSE(reply.Succeeded);
    EXPECT_EQ(reply.Code, 10003);
    // The call was turned away before the login could open a session.
    EXPECT_EQ(Accounts()->CountRows("sessions"), 0);

    // Paths that need a session refuse a call without one.
    auto* notices = new THttpRequest(WireAddress(TWireAddress::NoticeAllNotices));
    EXPECT_EQ(ReadServiceReply(Raw(notices)).Code, TAccountService::KCodeNotSignedIn);
}

TEST_F(AccountTest, PasswordsAndTokensStayOutOfTheDatabaseAndTheProfile)
{
    ASSERT_TRUE(Register("hal@example.com", "TopSecret9").ok);
    // Copied now, because FreeUserManager below destroys the user that holds it.
    const QString token = UserManager()->CurrentUser()->FSID;
    FreeUserManager();
    // The server is stopped and destroyed first, so that nothing is writing to the database while
    // its bytes are searched.
    FServer->stop();
    FServer.reset();
    // SQLite's write-ahead log is searched too: recent rows can sit there before they reach the
    // main database file.
    for (const QString& file : { FData.file("standin.db"), FData.file("standin.db-wal"),
                                 QDir(GetUserDataFolder()).filePath("Wirefold.dat") }) {
        const QByteArray bytes = testsupport::readFile(file);
        EXPECT_FALSE(bytes.contains("TopSecret9")) << file.toStdString();
        EXPECT_FALSE(bytes.contains(token.toLatin1())) << file.toStdString();
        // The address may stand in clear in the database but not in the profile, so this check
        // bites only for the .dat file.
        EXPECT_FALSE(bytes.contains("hal@example.com") && file.endsWith(".dat")) << file.toStdString();
    }
    FServer = std::make_unique<StandInServer>(FData.path());   // TearDown stops it
}

TEST_F(AccountTest, VerificationCodesAreLoggedForTheLocalUser)
{
    auto* request = new THttpRequest(WireAddress(TWireAddress::EnterpriseSendCode));
    request->SetMethod(HmPOST);
    request->AddFormHeader("phone", "13800000000", FhText);
    EXPECT_TRUE(ReadServiceReply(Raw(request)).Succeeded);
    const std::string code = Accounts()->LastCode("13800000000");
    ASSERT_EQ(code.size(), 6u);
    const std::vector<std::string> lines = CodeLines();
    // One request logs one line. Asserted because the next line indexes into the list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(code), std::string::npos);
    auto* again = new THttpRequest(WireAddress(TWireAddress::EnterpriseSendCode));
    again->SetMethod(HmPOST);
    again->AddFormHeader("phone", "13800000000", FhText);
    EXPECT_EQ(ReadServiceReply(Raw(again)).Code, TAccountService::KCodeRefused) << "one code a minute";
}

TEST_F(AccountTest, TeamManagersActOnEveryProjectOfTheirOwnTeamOnly)
{
    ASSERT_TRUE(Register("boss@example.com", "boss-pw1", "Own Team").ok);
    const qint32 ownTeam = UserManager()->CurrentUser()->FEnterpriseInfo.FID;
    // A real team id is positive; ownTeam + 1 then serves below as the id of some other team.
    ASSERT_GT(ownTeam, 0);
    std::vector<QString> alerts;
    TAccessManager::SetAlertProc([&](const QString& text) { alerts.push_back(text); });
    TAccessManager* access = AccessManager();
    // The two roles are chosen to disagree: a team admin may remove a project, a plain project
    // member may not. The answer thus shows which role was asked.
    access->SetUserRoleInfo(erAdmin);
    access->SetUserProjectRoleInfo(prMember);
    EXPECT_TRUE(access->HaveTeamProjectPermission(soProjectRemove, ownTeam, true));
    EXPECT_FALSE(access->HaveTeamProjectPermission(soProjectRemove, ownTeam + 1, true))
        << "another team's project never asks the team role";
    EXPECT_TRUE(access->HaveTeamProjectPermission(soProjectOpen, ownTeam + 1, true)) << "the project role allows it";
    // Three permissions were asked and one refused; only the refusal raised an alert.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], MessageTexts[msgEnterpriseNoProjectPermissions]);
    // The member list's record of the user passes its role on.
    TEnterpriseMember me;
    me.FRole = erGuest;
    // Called on the user, yet it changes what the access manager answers: the admin role set above
    // gives way to guest, which may not create projects.
    UserManager()->CurrentUser()->AssignMemberRoleInfo(me);
    EXPECT_FALSE(access->HaveTeamPermission(soProjectCreate, false));
    // The guest role would otherwise stay in the access manager after this test.
    access->SetUserRoleInfo(erOwner);
    // The alert procedure refers to the local list, so it must be taken out before the test
    // returns.
    TAccessManager::SetAlertProc({});
}
