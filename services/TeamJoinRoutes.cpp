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
std::string HtmlText(const std::string& text);   // PublishRoutes.cpp
}

// A namespace of its own: unity builds put this file beside the account service's.
namespace teamjoin {

namespace {

using publishroutes::HtmlText;

void EnsureTable(TStandInStore& s)
{
    s.Exec("CREATE TABLE IF NOT EXISTS team_invitations (code TEXT PRIMARY KEY, team_id INTEGER NOT NULL,"
           " role TEXT NOT NULL, UNIQUE (team_id, role))");
}

std::string RoleTitle(const std::string& role)
{
    if (role == "admin")
        return "Admin";
    if (role == "guest")
        return "Guest";
    return "Member";
}

StandInReply Page(const std::string& title, const std::string& body, int status = 200)
{
    StandInReply reply = StandInServer::plainText("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + HtmlText(title)
                                                      + "</title></head><body><h1>" + HtmlText(title) + "</h1>" + body
                                                      + "</body></html>",
                                                  status);
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

struct TInvitation {
    std::int64_t team = 0;
    std::string teamName, role;
};

std::optional<TInvitation> FindInvitation(TStandInStore& s, const std::string& code)
{
    if (code.empty())
        return std::nullopt;
    EnsureTable(s);
    auto row = s.QueryOne("SELECT i.team_id, t.name, i.role FROM team_invitations AS i JOIN teams AS t ON t.id = i.team_id"
                          " WHERE i.code = ?", { code });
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
    return Page("Invitation", "<p>This invitation link is not valid. Ask the team's owner for a new one.</p>", 404);
}

} // namespace

std::string InvitationLink(const StandInServer& server, TStandInStore& s, std::int64_t team, const std::string& role)
{
    EnsureTable(s);
    std::string code;
    if (auto row = s.QueryOne("SELECT code FROM team_invitations WHERE team_id = ? AND role = ?", { team, role }))
        code = TStandInStore::Text((*row)[0]);
    if (code.empty()) {
        code = personalcloud::NewId();
        s.Exec("INSERT INTO team_invitations (code, team_id, role) VALUES (?, ?, ?)", { code, team, role });
    }
    return server.baseUrl().toStdString() + "/team/join?code=" + code;
}

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore& store = accounts.Store();
    store.Transaction([&] { EnsureTable(store); });

    server.addRoute("GET", "/team/join", { [&store](const StandInRequest& r, StandInServer&) {
        const std::string code = r.queryValue("code");
        std::optional<TInvitation> invitation;
        store.Transaction([&] { invitation = FindInvitation(store, code); });
        return invitation ? JoinForm(code, *invitation, std::string(), 200) : NoInvitation();
    } });

    server.addRoute("POST", "/team/join", { [&store, &accounts](const StandInRequest& r, StandInServer&) {
        const std::string code = personalcloud::Param(r, "code");
        std::optional<TInvitation> invitation;
        store.Transaction([&] { invitation = FindInvitation(store, code); });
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
