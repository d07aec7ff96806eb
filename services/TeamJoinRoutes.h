#pragma once
// Joining a team through its invitation link: the link names a code the stand-in keeps
// with the team and the role it gives, so nobody can change the role by editing the
// address. The page at the link asks the invited account to sign in, then moves it into
// the team with that role; a member removed earlier comes back the same way.
#include <cstdint>
#include <string>

class StandInServer;
class TStandInStore;
class TAccountService;

namespace teamjoin {

// The invitation link of a team for a role ("admin", "member" or "guest"), its code made
// the first time it is asked for. Call inside a transaction of the store.
std::string InvitationLink(const StandInServer& server, TStandInStore& s, std::int64_t team, const std::string& role);

} // namespace teamjoin

void AddTeamJoinRoutes(StandInServer& server, TAccountService& accounts);
