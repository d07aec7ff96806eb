#pragma once
// The real stand-in served in-process on 127.0.0.1 with its account service, the service
// addresses pointed at it, a user data folder of the test's own and a fresh user manager.
#include "AccountService.h"
#include "PCommon/Access/UUserManager.h"
#include "PCommon/DataFolderScope.h"
#include "StandInServer.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Records what the user manager asked of the dialogs and answers with scripted actions.
class TRecordingDisplay : public IUserDisplay {
public:
    int Logins = 0, Welcomes = 0, UserInfos = 0;
    std::function<void()> OnLogin;     // runs while the "dialog" is open
    std::function<void()> OnWelcome;
    void ShowUserInfo(const std::function<void(QObject*)>& ABefore, const std::function<void()>& ABack) override
    {
        ++UserInfos;
        if (ABefore)
            ABefore(nullptr);
        if (ABack)
            ABack();
    }
    void ShowWelcome(TWelcomeType, const std::function<void()>& ABack) override
    {
        ++Welcomes;
        if (OnWelcome)
            OnWelcome();
        if (ABack)
            ABack();
    }
    void ShowLogin(TLoginCallFrom, TLoginDialogType, const std::function<void(bool)>& ABack, bool) override
    {
        ++Logins;
        if (OnLogin)
            OnLogin();
        if (ABack)
            ABack(false);
    }
};

// A team in the stand-in's store: each (user, role) joins it, the first user owns the
// project AProjectID and the others contribute to it. Returns the team's ID.
inline std::int64_t SeedTeamProject(TAccountService* AAccounts, const std::string& AProjectID,
                                    const std::vector<std::pair<std::int64_t, std::string>>& AMembers)
{
    std::int64_t team = 0;
    TStandInStore& s = AAccounts->Store();
    s.Transaction([&] {
        s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
        team = s.LastInsertId();
        for (const auto& [user, role] : AMembers)
            s.Exec("UPDATE users SET team_id = ?, team_role = ? WHERE id = ?", { team, role, user });
        s.Exec("INSERT INTO projects (id, team_id, owner) VALUES (?, ?, ?)", { AProjectID, team, AMembers.front().first });
        for (size_t i = 1; i < AMembers.size(); ++i)
            s.Exec("INSERT INTO contributors (project_id, user_id) VALUES (?, ?)", { AProjectID, AMembers[i].first });
    });
    return team;
}

// The page locks the stand-in holds for a project: page ID -> holder's user ID.
inline std::map<QString, std::int64_t> StandInPageLocks(TAccountService* AAccounts, const std::string& AProjectID)
{
    std::map<QString, std::int64_t> out;
    TStandInStore& s = AAccounts->Store();
    s.Transaction([&] {
        for (const auto& row : s.Query("SELECT page_id, user_id FROM page_locks WHERE project_id = ?", { AProjectID }))
            out[QString::fromStdString(TStandInStore::Text(row[0]))] = TStandInStore::Int(row[1]);
    });
    return out;
}

// What a sign-in through the user manager answered.
struct TLoginResult {
    bool done = false, ok = false;
    QString message;
    TLoginHttpCode code = lhcSuccess;
};

// Signs in through the user manager and waits for the answer.
inline TLoginResult SignInThroughManager(const QString& email, const QString& password)
{
    TUserInfo info;
    info.SetEmail(email);
    info.FPassword = password;
    auto result = std::make_shared<TLoginResult>();
    UserManager()->LoginRequest(UserManager(), &info,
        [result](const QString& m, TLoginHttpCode c) { result->done = true; result->message = m; result->code = c; },
        [result](TUserInfo*) { result->done = true; result->ok = true; });
    testsupport::waitUntil([result] { return result->done; }, 10000);
    return *result;
}

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->setControlEnabled(true);   // the tests read the recorded requests
        Accounts()->SetPasswordRounds(1000);   // quick hashes for the tests
        Accounts()->SetCodeLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(FCodeLock);
            FCodeLines.push_back(line);
        });
        ASSERT_GT(FServer->start(0), 0);
        Point();
        FreeUserManager();
        TUserManager::RegisterDisplayClass([this] {
            auto display = std::make_unique<TRecordingDisplay>();
            FDisplay = display.get();
            return display;
        });
    }
    void TearDown() override
    {
        FreeUserManager();
        // The display made above points into this test; a later test's user manager must
        // not call it after this test is gone.
        TUserManager::RegisterDisplayClass([] { return std::make_unique<TRecordingDisplay>(); });
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        FServer->stop();
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
    }
    void Point()
    {
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer->baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
    }
    TAccountService* Accounts() const { return FServer->accounts(); }
    TRecordingDisplay* Display()
    {
        UserManager();   // makes the display
        return FDisplay;
    }

    TLoginResult SignIn(const QString& email, const QString& password) { return SignInThroughManager(email, password); }

    // Registers a new account that owns a new team and waits until it is signed in.
    bool RegisterTeamOwner(const QString& AEmail, const QString& APassword, const QString& ATeam)
    {
        TUserInfo owner;
        owner.SetEmail(AEmail);
        owner.FPassword = APassword;
        owner.FEnterpriseInfo.FCompanyInfo.FName = ATeam;
        bool done = false;
        UserManager()->RegisterRequest(UserManager(), &owner, [&](const QString&) { done = true; }, [&](TUserInfo*) { done = true; });
        return testsupport::waitUntil([&] { return done; }, 10000) && UserManager()->CurrentUser() != nullptr;
    }

    DataFolderScope FHome;
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
    TRecordingDisplay* FDisplay = nullptr;

    // The lines the service logged for codes and notes so far. They are written on the
    // service's handler threads while the test reads them.
    std::vector<std::string> CodeLines() const
    {
        std::lock_guard<std::mutex> lock(FCodeLock);
        return FCodeLines;
    }
    void ClearCodeLines()
    {
        std::lock_guard<std::mutex> lock(FCodeLock);
        FCodeLines.clear();
    }

private:
    mutable std::mutex FCodeLock;
    std::vector<std::string> FCodeLines;
};
