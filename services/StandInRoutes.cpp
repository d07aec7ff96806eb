// The service paths the client calls, by the path that follows the API version prefix.
// Later features add theirs here.
#include "StandInServer.h"
#include "AccountService.h"
#include <nlohmann/json.hpp>

void AddServiceCallRoutes(StandInServer& server);   // ServiceCallRoutes.cpp
void AddTransferRoutes(StandInServer& server);      // TransferRoutes.cpp
void AddArticleRoutes(StandInServer& server);       // ArticleRoutes.cpp
void AddPhotoSearchRoutes(StandInServer& server);   // PhotoSearchRoutes.cpp
void AddTeamLockRoutes(StandInServer& server, TAccountService& accounts);   // TeamLockRoutes.cpp
void AddPersonalCloudRoutes(StandInServer& server, TAccountService& accounts);   // PersonalCloudRoutes.cpp
void AddPublishRoutes(StandInServer& server, TAccountService& accounts);    // PublishRoutes.cpp
void AddTeamSyncRoutes(StandInServer& server, TAccountService& accounts);   // TeamSyncRoutes.cpp
void AddTemplateRoutes(StandInServer& server, TAccountService& accounts);   // TemplateRoutes.cpp
void AddUpdateRoutes(StandInServer& server, TAccountService& accounts);     // UpdateRoutes.cpp
void AddLibraryRoutes(StandInServer& server, TAccountService& accounts);    // LibraryRoutes.cpp
void AddDesignRoutes(StandInServer& server, TAccountService& accounts);     // DesignRoutes.cpp
void AddStyleRoutes(StandInServer& server, TAccountService& accounts);      // StyleRoutes.cpp
void AddHandOffRoutes(StandInServer& server, TAccountService& accounts);    // HandOffRoutes.cpp
void AddTeamJoinRoutes(StandInServer& server, TAccountService& accounts);   // TeamJoinRoutes.cpp

void AddStandardRoutes(StandInServer& server)
{
    AddServiceCallRoutes(server);
    // Proxy settings test: any envelope with code 0 tells the client the proxy works.
    server.addRoute("GET", "/test/proxy", { [](const StandInRequest&, StandInServer&) {
        return StandInServer::envelope("proxy ok");
    } });
    // The bare host, as the reachability probe asks for it.
    server.addRoute("GET", "/", { [](const StandInRequest&, StandInServer&) {
        return StandInServer::plainText("wirefold-services");
    } });
    AddTransferRoutes(server);
    AddArticleRoutes(server);
    AddPhotoSearchRoutes(server);
    if (!server.accounts()) {
        const QString folder = server.dataFolder();
        server.setAccounts(std::make_shared<TAccountService>(
            folder.isEmpty() ? QString() : folder + QStringLiteral("/standin.db")));
    }
    server.accounts()->Register(server);
    AddTeamLockRoutes(server, *server.accounts());
    AddTeamSyncRoutes(server, *server.accounts());
    AddPersonalCloudRoutes(server, *server.accounts());
    AddPublishRoutes(server, *server.accounts());
    AddTemplateRoutes(server, *server.accounts());
    AddUpdateRoutes(server, *server.accounts());
    AddLibraryRoutes(server, *server.accounts());
    AddDesignRoutes(server, *server.accounts());
    AddStyleRoutes(server, *server.accounts());
    AddHandOffRoutes(server, *server.accounts());
    AddTeamJoinRoutes(server, *server.accounts());
}
