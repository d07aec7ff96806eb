// The invitation link's page: "GET /team/join?code=..." names the team and the role and
// asks the invited account to sign in; "POST /team/join" (code, email, password) checks the
// password under the sign-in's limit on failed attempts and moves the account into the
// team. An account alone in a team of its own with no projects (one registered with a
// company name) leaves that empty team; any other team membership is kept and the join
// refused, so that no one's projects or members are orphaned.
#include "TeamJoinRoutes.h"
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"

#include <optional>

namespace publishroutes {
std::string HtmlText(const std::string& text);               // PublishRoutes.cpp
StandInReply HtmlPage(const std::string& html, int status);   // PublishRoutes.cpp
}

// A namespace of its own: unity builds put this file beside the account service's.
namespace teamjoin {

namespace {

using publishroutes::HtmlText;

// created: when the code was made (seconds). A refusal names an account that a link's code
// no longer takes in (it was removed while the code was in force).
void EnsureTable(TStandInStore& s)
{
    s.Exec("CREATE TABLE IF NOT EXISTS team_invitations (code TEXT PRIMARY KEY, team_id INTEGER NOT NULL,"
           " role TEXT NOT NULL, created INTEGER NOT NULL DEFAULT 0, UNIQUE (team_id, role))");
    s.Exec("CREATE TABLE IF NOT EXISTS team_link_refusals (code TEXT NOT NULL, user_id INTEGER NOT NULL,"
           " PRIMARY KEY (code, user_id))");
}

// Links of databases written before links had an age get one from now: they keep opening
// their page for a whole lifetime.
void MigrateTable(TStandInStore& s, std::int64_t now)
{
    bool dated = false;
    for (const TSqlRow& column : s.Query("PRAGMA table_info(team_invitations)"))
        dated = dated || TStandInStore::Text(column[1]) == "created";
    if (!dated)
        s.Exec("ALTER TABLE team_invitations ADD COLUMN created INTEGER NOT NULL DEFAULT 0");
    s.Exec("UPDATE team_invitations SET created = ? WHERE created = 0", { now });
}

// A new code for the team's link for the role; the old code and its refusals go.
std::string NewCode(TStandInStore& s, std::int64_t team, const std::string& role, std::int64_t now)
{
    s.Exec("DELETE FROM team_link_refusals WHERE code IN (SELECT code FROM team_invitations WHERE team_id = ? AND role = ?)",
           { team, role });
    const std::string code = personalcloud::NewId();
    s.Exec("INSERT OR REPLACE INTO team_invitations (code, team_id, role, created) VALUES (?, ?, ?, ?)",
           { code, team, role, now });
    return code;
}

std::string LinkOf(const StandInServer& server, const std::string& code)
{
    return server.baseUrl().toStdString() + "/team/join?code=" + code;
}

std::string RoleTitle(const std::string& role)
{
    if (role == "admin")
        return "Admin";
    if (role == "guest")
        return "Guest";
    return "Member";
}

// With a policy of its own: the server's default for what users uploaded (a sandbox)
// would stop a browser from sending the form.
StandInReply Page(const std::string& title, const std::string& body, int status = 200)
{
    return publishroutes::HtmlPage("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlText(title)
                                       + "</title></head><body><h1>" + HtmlText(title) + "</h1>" + body + "</body></html>",
                                   status);
}

struct TInvitation {
    std::int64_t team = 0;
    std::string teamName, role;
};

// The invitation of a code still in force.
std::optional<TInvitation> FindInvitation(TStandInStore& s, const std::string& code, std::int64_t now)
{
    if (code.empty())
        return std::nullopt;
    EnsureTable(s);
    auto row = s.QueryOne("SELECT i.team_id, t.name, i.role FROM team_invitations AS i JOIN teams AS t ON t.id = i.team_id"
                          " WHERE i.code = ? AND i.created > ?", { code, now - KLinkLifetimeSeconds });
    if (!row)
        return std::nullopt;
    return TInvitation { TStandInStore::Int((*row)[0]), TStandInStore::Text((*row)[1]), TStandInStore::Text((*row)[2]) };
}

// The sign-in form that joins; AError, when given, says why the last try was refused.
StandInReply JoinForm(const std::string& code, const TInvitation& AInvitation, const std::string& AError, int AStatus)
{
    std::string body = "<p>You are invited to join the team \"" + HtmlText(AInvitation.teamName) + "\" as "
        + RoleTitle(AInvitation.role) + ". Sign in with your Wirefold account to accept.</p>";
    if (!AError.empty())
        body += "<p class=\"error\">" + HtmlText(AError) + "</p>";
    body += "<form method=\"post\" action=\"/team/join\"><input type=\"hidden\" name=\"code\" value=\"" + HtmlText(code)
        + "\"><p><label>Email <input type=\"email\" name=\"email\"></label></p>"
          "<p><label>Password <input type=\"password\" name=\"password\"></label></p>"
          "<p><button type=\"submit\">Join the team</button></p></form>";
    return Page("Join " + AInvitation.teamName, body, AStatus);
}

StandInReply NoInvitation()
{
    return Page("Invitation", "<p>This invitation link is not valid or has expired. Ask the team's owner for a new one.</p>",
                404);
}

} // namespace

std::string InvitationLink(const StandInServer& server, TStandInStore& s, std::int64_t team, const std::string& role,
                           std::int64_t now)
{
    EnsureTable(s);
    auto row = s.QueryOne("SELECT code FROM team_invitations WHERE team_id = ? AND role = ? AND created > ?",
                          { team, role, now - KLinkLifetimeSeconds });
    return LinkOf(server, row ? TStandInStore::Text((*row)[0]) : NewCode(s, team, role, now));
}

std::string ResetInvitationLink(const StandInServer& server, TStandInStore& s, std::int64_t team,
                                const std::string& role, std::int64_t now)
{
    EnsureTable(s);
    return LinkOf(server, NewCode(s, team, role, now));
}

void RenewLinksAfterRemoval(TStandInStore& s, std::int64_t team, std::int64_t now)
{
    EnsureTable(s);
    for (const TSqlRow& row : s.Query("SELECT role FROM team_invitations WHERE team_id = ?", { team }))
        NewCode(s, team, TStandInStore::Text(row[0]), now);
}

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore& store = accounts.Store();
    store.Transaction([&] {
        EnsureTable(store);
        MigrateTable(store, accounts.Now());
    });

    server.addRoute("GET", "/team/join", { [&store, &accounts](const StandInRequest& r, StandInServer&) {
        const std::string code = r.queryValue("code");
        std::optional<TInvitation> invitation;
        store.Transaction([&] { invitation = FindInvitation(store, code, accounts.Now()); });
        return invitation ? JoinForm(code, *invitation, std::string(), 200) : NoInvitation();
    } });

    server.addRoute("POST", "/team/join", { [&store, &accounts](const StandInRequest& r, StandInServer&) {
        const std::string code = personalcloud::Param(r, "code");
        std::optional<TInvitation> invitation;
        store.Transaction([&] { invitation = FindInvitation(store, code, accounts.Now()); });
        if (!invitation)
            return NoInvitation();
        const std::string email = personalcloud::Param(r, "email");
        int refusal = 0;
        const std::int64_t user = email.empty() ? 0 : accounts.CheckPassword(email, personalcloud::Param(r, "password"), refusal);
        if (refusal == TAccountService::KCodeLocked)
            return JoinForm(code, *invitation, "Too many failed sign-ins. Please try again later.", 403);
        if (!user)
            return JoinForm(code, *invitation, "Incorrect account or password.", 403);
        StandInReply reply;
        store.Transaction([&] {
            // The link may have been made anew or grown too old since the form was shown.
            if (!FindInvitation(store, code, accounts.Now())) {
                reply = NoInvitation();
                return;
            }
            if (store.QueryOne("SELECT 1 FROM team_link_refusals WHERE code = ? AND user_id = ?", { code, user })) {
                reply = JoinForm(code, *invitation,
                                 "You were removed from this team. Ask its owner or an administrator for a new invitation link.",
                                 403);
                return;
            }
            auto row = store.QueryOne("SELECT team_id, abnormal FROM users WHERE id = ?", { user });
            if (!row || !TStandInStore::Text((*row)[1]).empty()) {
                reply = JoinForm(code, *invitation, "This account cannot join a team.", 403);
                return;
            }
            const std::int64_t current = TStandInStore::Int((*row)[0]);
            if (current == invitation->team) {
                reply = Page("Join " + invitation->teamName,
                             "<p>You are a member of the team \"" + HtmlText(invitation->teamName) + "\" already.</p>");
                return;
            }
            if (TAccountService::TeamIsFull(store, invitation->team)) {
                reply = JoinForm(code, *invitation, TAccountService::KTeamFullMessage, 403);
                return;
            }
            if (current > 0) {
                const auto others = store.QueryOne("SELECT COUNT(*) FROM users WHERE team_id = ? AND id <> ?", { current, user });
                const auto projects = store.QueryOne("SELECT COUNT(*) FROM projects WHERE team_id = ?", { current });
                if (TStandInStore::Int((*others)[0]) > 0 || TStandInStore::Int((*projects)[0]) > 0) {
                    reply = JoinForm(code, *invitation,
                                     "Your account belongs to another team that has members or projects; it cannot join this one.",
                                     409);
                    return;
                }
                // An empty team of the account's own goes: nothing of anyone else's is in it.
                store.Exec("DELETE FROM groups WHERE team_id = ?", { current });
                store.Exec("DELETE FROM team_link_refusals WHERE code IN (SELECT code FROM team_invitations WHERE team_id = ?)",
                           { current });
                store.Exec("DELETE FROM team_invitations WHERE team_id = ?", { current });
                store.Exec("DELETE FROM teams WHERE id = ?", { current });
            }
            store.Exec("UPDATE users SET team_id = ?, team_role = ?, team_group = 0 WHERE id = ?",
                       { invitation->team, invitation->role, user });
            reply = Page("Join " + invitation->teamName,
                         "<p>You joined the team \"" + HtmlText(invitation->teamName) + "\" as " + RoleTitle(invitation->role)
                             + ". Its projects show in Wirefold once you refresh your account or sign in again.</p>");
        });
        return reply;
    } });
}

} // namespace teamjoin

void AddTeamJoinRoutes(StandInServer& server, TAccountService& accounts)
{
    teamjoin::Register(server, accounts);
}
