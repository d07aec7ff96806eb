// Page locks of team projects: one member edits a page or folder at a time. The lock
// holder is always the member whose session token came with the request; a user ID in
// the request is never read. A lock held by another member refuses the whole request,
// so a folder is never half taken.
#include "StandInServer.h"
#include "AccountService.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// A namespace of its own: unity builds put this file beside the account service's.
namespace teamlockroutes {

using Json = nlohmann::ordered_json;

constexpr int KCodeRefused = 1;

struct TLockRefusal {
    int code;
    std::string message;
};

struct TLockCaller {
    std::int64_t id = 0;
    std::string name, email, role;
    std::int64_t teamId = 0;
};

std::string Param(const StandInRequest& r, const std::string& name)
{
    return r.hasField(name) ? r.fieldValue(name) : r.queryValue(name);
}

std::vector<std::string> SplitIDs(const std::string& text)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string id = text.substr(start, end - start);
        while (!id.empty() && (id.front() == ' ' || id.front() == '\t'))
            id.erase(id.begin());
        while (!id.empty() && (id.back() == ' ' || id.back() == '\t'))
            id.pop_back();
        if (!id.empty() && seen.insert(id).second)
            out.push_back(id);
        start = end + 1;
    }
    return out;
}

// The signed-in caller and the project, which must belong to the caller's team and be
// one the caller works on (owner, contributor, or a manager of the team).
TLockCaller CheckCaller(TStandInStore& s, const StandInRequest& r, const std::string& projectId)
{
    const std::string token = Param(r, "Token");
    if (token.empty())
        throw TLockRefusal { TAccountService::KCodeNotSignedIn, "Please sign in again." };
    auto session = s.QueryOne("SELECT u.id, u.name, u.email, u.team_role, u.team_id FROM sessions AS x"
                              " JOIN users AS u ON u.id = x.user_id WHERE x.token_hash = ?",
                              { TAccountService::TokenHash(token) });
    if (!session)
        throw TLockRefusal { TAccountService::KCodeNotSignedIn, "Please sign in again." };
    TLockCaller c;
    c.id = TStandInStore::Int((*session)[0]);
    c.name = TStandInStore::Text((*session)[1]);
    c.email = TStandInStore::Text((*session)[2]);
    c.role = TStandInStore::Text((*session)[3]);
    c.teamId = TStandInStore::Int((*session)[4]);
    if (c.teamId <= 0)
        throw TLockRefusal { KCodeRefused, "You have not joined a team." };
    auto project = s.QueryOne("SELECT owner FROM projects WHERE id = ? AND team_id = ?", { projectId, c.teamId });
    if (projectId.empty() || !project)
        throw TLockRefusal { KCodeRefused, "No such project." };
    const bool manager = c.role == "owner" || c.role == "admin";
    const bool owner = TStandInStore::Int((*project)[0]) == c.id;
    const bool contributor =
        s.QueryOne("SELECT 1 FROM contributors WHERE project_id = ? AND user_id = ?", { projectId, c.id }).has_value();
    if (!manager && !owner && !contributor)
        throw TLockRefusal { KCodeRefused,
                             "You don't have permission to perform the operation for you haven't joined this project." };
    return c;
}

void RequireEditor(const TLockCaller& c)
{
    if (c.role == "guest")
        throw TLockRefusal { KCodeRefused, "Guests of the team cannot edit pages." };
}

// Runs `work` in one transaction; a refusal becomes its envelope.
StandInReply Guarded(TStandInStore& s, const std::function<StandInReply()>& work)
{
    StandInReply reply;
    try {
        s.Transaction([&] { reply = work(); });
    } catch (const TLockRefusal& refusal) {
        return StandInServer::envelope(nullptr, refusal.code, refusal.message);
    }
    return reply;
}

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore* db = &accounts.Store();
    db->Transaction([db] {
        db->Exec("CREATE TABLE IF NOT EXISTS page_locks (project_id TEXT NOT NULL, page_id TEXT NOT NULL,"
                   " user_id INTEGER NOT NULL, lock_time INTEGER NOT NULL, PRIMARY KEY (project_id, page_id))");
        // The revision the service holds of each team project (0 until a sync pushes one).
        db->Exec("CREATE TABLE IF NOT EXISTS project_versions (project_id TEXT PRIMARY KEY,"
                   " version INTEGER NOT NULL DEFAULT 0)");
    });
    TAccountService* service = &accounts;

    server.addRoute("GET", "/coprojectsync/hasnewerversion", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return Guarded(store, [&] {
            const std::string id = Param(r, "id");
            CheckCaller(store, r, id);
            std::int64_t clientVersion = 0;
            try {
                clientVersion = std::stoll(Param(r, "version"));
            } catch (...) {
                throw TLockRefusal { KCodeRefused, "The project version is missing." };
            }
            std::int64_t version = 0;
            if (auto row = store.QueryOne("SELECT version FROM project_versions WHERE project_id = ?", { id }))
                version = TStandInStore::Int((*row)[0]);
            Json p;
            p["hasNewerVersion"] = version > clientVersion;
            p["version"] = version;
            return StandInServer::envelope(p);
        });
    } });

    server.addRoute("GET", "/coprojectlock/getlocks", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return Guarded(store, [&] {
            const std::string id = Param(r, "id");
            CheckCaller(store, r, id);
            Json locks = Json::array();
            for (const auto& row : store.Query("SELECT l.page_id, l.user_id, u.name, u.email, l.lock_time"
                                               " FROM page_locks AS l JOIN users AS u ON u.id = l.user_id"
                                               " WHERE l.project_id = ? ORDER BY l.page_id",
                                               { id })) {
                Json l;
                l["pageID"] = TStandInStore::Text(row[0]);
                l["userID"] = TStandInStore::Int(row[1]);
                l["name"] = TStandInStore::Text(row[2]);
                l["email"] = TStandInStore::Text(row[3]);
                l["lockTime"] = TAccountService::IsoTimeText(TStandInStore::Int(row[4]));
                locks.push_back(l);
            }
            // The lock list travels beside the envelope's payload, as the team service sends it.
            Json j;
            j["code"] = 0;
            j["message"] = "";
            j["payload"] = nullptr;
            j["locks"] = locks;
            StandInReply reply;
            reply.body = j.dump(-1, ' ', true, Json::error_handler_t::replace);
            return reply;
        });
    } });

    server.addRoute("POST", "/coprojectlock/lock", { [db, service](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const TLockCaller c = CheckCaller(store, r, id);
            RequireEditor(c);
            const std::vector<std::string> pages = SplitIDs(Param(r, "pageIDs"));
            if (pages.empty())
                throw TLockRefusal { KCodeRefused, "No pages to lock." };
            for (const std::string& page : pages)
                if (auto held = store.QueryOne("SELECT user_id FROM page_locks WHERE project_id = ? AND page_id = ?",
                                               { id, page });
                    held && TStandInStore::Int((*held)[0]) != c.id)
                    throw TLockRefusal { KCodeRefused,
                                         "Unable to get the editing permission for this page is being edited by others." };
            const std::int64_t now = service->Now();
            for (const std::string& page : pages)
                store.Exec("INSERT OR IGNORE INTO page_locks (project_id, page_id, user_id, lock_time) VALUES (?, ?, ?, ?)",
                           { id, page, c.id, now });
            return StandInServer::envelope(nullptr);
        });
    } });

    // Frees the caller's own locks among the listed pages; pages that another member holds
    // or that nobody holds stay as they are.
    server.addRoute("POST", "/coprojectlock/freelock", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const TLockCaller c = CheckCaller(store, r, id);
            for (const std::string& page : SplitIDs(Param(r, "pageIDs")))
                store.Exec("DELETE FROM page_locks WHERE project_id = ? AND page_id = ? AND user_id = ?", { id, page, c.id });
            return StandInServer::envelope(nullptr);
        });
    } });

    server.addRoute("POST", "/coprojectlock/freeall", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const TLockCaller c = CheckCaller(store, r, id);
            store.Exec("DELETE FROM page_locks WHERE project_id = ? AND user_id = ?", { id, c.id });
            return StandInServer::envelope(nullptr);
        });
    } });
}

} // namespace teamlockroutes

void AddTeamLockRoutes(StandInServer& server, TAccountService& accounts)
{
    teamlockroutes::Register(server, accounts);
}
