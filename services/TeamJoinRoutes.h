#pragma once
// Joining a team through its invitation link: the link names a code the stand-in keeps
// with the team and the role it gives, so nobody can change the role by editing the
// address. The page at the link asks the invited account to sign in, then moves it into
// the team with that role. A manager can make the link anew, which ends the old one, and a
// link ends by age; a member removed earlier comes back only through a link made after the
// removal.
#include <cstdint>
#include <string>

class StandInServer;
class TStandInStore;
class TAccountService;

namespace teamjoin {

// How long an invitation link opens its page: once it is older, asking for the link makes
// a new one.
constexpr std::int64_t KLinkLifetimeSeconds = 7 * 24 * 3600;

// The invitation link of a team for a role ("admin", "member" or "guest"), its code made
// the first time it is asked for and again once the link is too old. Call inside a
// transaction of the store; now in seconds.
std::string InvitationLink(const StandInServer& server, TStandInStore& s, std::int64_t team, const std::string& role,
                           std::int64_t now);
// Makes the link of the team for the role anew: the old one opens nothing from now on.
std::string ResetInvitationLink(const StandInServer& server, TStandInStore& s, std::int64_t team,
                                const std::string& role, std::int64_t now);
// A member removed from the team may not come back through the links the team has now,
// only through one made after. Call inside a transaction of the store.
void RefuseOnCurrentLinks(TStandInStore& s, std::int64_t team, std::int64_t user);

} // namespace teamjoin

void AddTeamJoinRoutes(StandInServer& server, TAccountService& accounts);
