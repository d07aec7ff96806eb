#pragma once
// Joining a team through its invitation link: the link names a code the stand-in keeps
// with the team and the role it gives, so nobody can change the role by editing the
// address. The page at the link asks the invited account to sign in, then moves it into
// the team with that role. A manager can make the link anew, which ends the old one, and a
// link ends by age; removing a member makes the team's links anew, so that the removed
// member comes back only through a link made after the removal, with whatever account.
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
// Makes every link the team has anew, after a member was removed: the links the member
// may have kept open nothing, whichever account they sign in with (a refusal per account
// would not stop a second account). Call inside a transaction of the store.
void RenewLinksAfterRemoval(TStandInStore& s, std::int64_t team, std::int64_t now);

} // namespace teamjoin

void AddTeamJoinRoutes(StandInServer& server, TAccountService& accounts);
