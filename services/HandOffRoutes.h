#pragma once
// The hand-off service of the stand-in, below "/vexo/api": sign-in with the account's own
// e-mail and password (its token is a bearer token of this service alone), the user's
// teams, a team's projects and app sets as a tree, a project's prototypes, new projects,
// prototype uploads (new, and new versions of one) and the question whether a stored
// prototype differs from the client's file (its MD5, compared without regard to case).
// Every call must name the client in "X-WIREFOLD-APP". Its web pages, below "/vexo", are
// placeholders; the team page sets up a team for the user whose token it is given.
// Records live in the tables "vexo_tokens", "vexo_teams", "vexo_members", "vexo_apps",
// "vexo_protos" and "vexo_versions"; files in the folder "handoff" of the data folder.
#include "StandInServer.h"

#include <cstdint>
#include <string>

class TAccountService;

void AddHandOffRoutes(StandInServer& server, TAccountService& accounts);

// Direct access for the launcher and the tests.
namespace handoff {
// A new team with the user as its member; returns its ID.
std::string AddTeam(TAccountService& accounts, std::int64_t userId, const std::string& name);
// A project (or, with isAppSet, an app set) of the team below the app set parentId (empty:
// the top level); returns its ID.
std::string AddApp(TAccountService& accounts, const std::string& teamId, const std::string& parentId,
                   const std::string& name, bool isAppSet);
// The number of stored versions of the project's prototype of that name (0: none).
int VersionCount(TAccountService& accounts, const std::string& appId, const std::string& name);
} // namespace handoff
