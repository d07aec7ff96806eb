#pragma once
// The team service for window tests: the stand-in served on 127.0.0.1 with the service
// addresses pointed at it, its requests recorded, the modal lock notices off, and members
// who sign in through the real login request.
#include "support/AccountFixture.h"
#include "PCommon/Consts/UWirefoldOptions.h"
#include "PCommon/Pages/UWireAbstractDocument.h"
#include "StandInServer.h"
#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Libs/KvLib/UGlobalTypes.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

class TTeamStandIn {
public:
    void Start()
    {
        FServer = std::make_unique<StandInServer>(FData.path());
        AddStandardRoutes(*FServer);
        FServer->setControlEnabled(true);
        FServer->accounts()->SetPasswordRounds(1000);
        ASSERT_GT(FServer->start(0), 0);
        SetServiceAddress(TServiceAddress::saIntlApiHost, FServer->baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
        GetAppOption()->IsPromptLockPage = false;
    }
    // After the window is gone.
    void Stop()
    {
        testsupport::waitUntil([] { return TNetworkServiceGroup::Instance().Count() == 0; }, 10000);
        if (FServer)
            FServer->stop();
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
        TURLHelper::RefreshURLs(mslEnglish);
    }
    // Signs the member in, as the login dialog does; false when no answer came.
    static bool SignIn(const QString& AEmail, const QString& APassword)
    {
        TUserInfo login;
        login.SetEmail(AEmail);
        login.FPassword = APassword;
        bool signedIn = false;
        UserManager()->LoginRequest(UserManager(), &login, [](const QString&, TLoginHttpCode) {},
                                    [&signedIn](TUserInfo*) { signedIn = true; });
        return testsupport::waitUntil([&] { return signedIn; }, 10000);
    }
    // A lock row on the stand-in, as if the member had taken the page.
    void HoldOnService(const TWireAbstractNode* ANode, std::int64_t AUserID, const std::string& AProjectID = "S1")
    {
        TStandInStore& s = Accounts()->Store();
        s.Transaction([&] {
            s.Exec("INSERT INTO page_locks (project_id, page_id, user_id, lock_time) VALUES (?, ?, ?, 0)",
                   { AProjectID, ANode->ID().toStdString(), AUserID });
        });
    }
    // page ID -> holder on the stand-in
    std::map<QString, std::int64_t> Locks(const std::string& AProjectID = "S1")
    {
        return StandInPageLocks(Accounts(), AProjectID);
    }
    bool Asked(const std::string& APath) const
    {
        for (const StandInRequest& r : FServer->recorded())
            if (r.path == APath)
                return true;
        return false;
    }
    TAccountService* Accounts() const { return FServer->accounts(); }
    StandInServer* Server() const { return FServer.get(); }

private:
    testsupport::TempFolder FData;
    std::unique_ptr<StandInServer> FServer;
};
