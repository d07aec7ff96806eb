#pragma once
// Team projects on the stand-in: who the caller is within the team, and what the caller's
// role allows. Shared by the route files of team sync and of page locks.
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "StandInStore.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <string>

class TAccountService;

namespace teamsync {

// The folder (below the data folder) of revision archives, indexes and pulled patches.
constexpr const char* KFolder = "team";

// The signed-in caller as a member of the team of a project.
struct TTeamCaller {
    std::int64_t id = 0;
    std::string name, email, role;   // role: owner, admin, member or guest (of the team)
    std::int64_t teamId = 0;
    bool projectOwner = false;
    bool contributor = false;

    bool IsManager() const { return role == "owner" || role == "admin"; }
};

// The caller of a request; refuses without a session or without a team.
TTeamCaller TeamCallerOf(TStandInStore& s, const StandInRequest& r);
// The caller, who must work on the project: its owner, a contributor, or a manager of the
// project's team. A member removed from the team or the project is refused.
TTeamCaller CheckTeamCaller(TStandInStore& s, const StandInRequest& r, const std::string& projectId);
// Guests of a team read, but change nothing: no sync upload, lock or publication.
void RequireEditor(const TTeamCaller& c);

// The kept file of the project's newest revision.
QString LatestTeamArchivePath(TStandInStore& s, const StandInServer& server, const std::string& projectId);

// Runs work in one transaction; a refusal becomes an envelope with its code and message.
StandInReply Guarded(TStandInStore& s, const std::function<StandInReply()>& work);
// Runs work, which takes the store's transactions itself; a refusal becomes an envelope.
StandInReply Refusing(const std::function<StandInReply()>& work);

} // namespace teamsync

void AddTeamSyncRoutes(StandInServer& server, TAccountService& accounts);
