// Page locks of team projects: one member edits a page or folder at a time. The lock
// holder is always the member whose session token came with the request; a user ID in
// the request is never read. A lock held by another member refuses the whole request,
// so a folder is never half taken. A request names at most KMaxLockPages pages, none
// the project has deleted; a team's owner or admin may free any lock of its projects.
#include "StandInServer.h"
#include "AccountService.h"
#include "TeamSyncRoutes.h"

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// A namespace of its own: unity builds put this file beside the account service's.
namespace teamlockroutes {

using Json = nlohmann::ordered_json;

constexpr int KCodeRefused = 1;
// The most pages one lock request may name, and the most locks one member may hold on
// pages the project does not list yet (pages created since the member's last sync).
constexpr size_t KMaxLockPages = 1000;
using personalcloud::Param;

// Refuses pages the project has deleted, and more pages than one request may name or
// than a member may hold before a sync makes them known.
void CheckLockPages(TStandInStore& store, const std::string& project, std::int64_t user, const std::vector<std::string>& pages)
{
    if (pages.size() > KMaxLockPages)
        throw TCloudRefusal { KCodeRefused, "At most " + std::to_string(KMaxLockPages) + " pages can be locked at once." };
    size_t unknown = 0;
    for (const std::string& page : pages) {
        auto row = store.QueryOne("SELECT deleted FROM team_pages WHERE project_id = ? AND page_id = ?", { project, page });
        if (row && TStandInStore::Int((*row)[0]) != 0)
            throw TCloudRefusal { KCodeRefused, "The page no longer exists in the project." };
        if (!row && !store.QueryOne("SELECT 1 FROM page_locks WHERE project_id = ? AND page_id = ? AND user_id = ?",
                                    { project, page, user }))
            ++unknown;
    }
    if (unknown == 0)
        return;
    auto held = store.QueryOne("SELECT COUNT(*) FROM page_locks AS l WHERE l.project_id = ? AND l.user_id = ? AND NOT EXISTS"
                               " (SELECT 1 FROM team_pages AS p WHERE p.project_id = l.project_id AND p.page_id = l.page_id)",
                               { project, user });
    if (size_t(held ? TStandInStore::Int((*held)[0]) : 0) + unknown > KMaxLockPages)
        throw TCloudRefusal { KCodeRefused, "Too many new pages are locked: sync the project first." };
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

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore* db = &accounts.Store();
    db->Transaction([db] {
        db->Exec("CREATE TABLE IF NOT EXISTS page_locks (project_id TEXT NOT NULL, page_id TEXT NOT NULL,"
                   " user_id INTEGER NOT NULL, lock_time INTEGER NOT NULL, PRIMARY KEY (project_id, page_id))");
    });
    TAccountService* service = &accounts;

    server.addRoute("GET", "/coprojectsync/hasnewerversion", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            teamsync::CheckTeamCaller(store, r, id);
            std::int64_t clientVersion = 0;
            try {
                clientVersion = std::stoll(Param(r, "version"));
            } catch (...) {
                throw TCloudRefusal { KCodeRefused, "The project version is missing." };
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
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const teamsync::TTeamCaller c = teamsync::CheckTeamCaller(store, r, id);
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
            // The caller's own team role, as the store holds it now: a member made a guest
            // meanwhile learns it from the next lock list and stops editing.
            j["role"] = c.role;
            StandInReply reply;
            reply.body = j.dump(-1, ' ', true, Json::error_handler_t::replace);
            return reply;
        });
    } });

    server.addRoute("POST", "/coprojectlock/lock", { [db, service](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const teamsync::TTeamCaller c = teamsync::CheckTeamCaller(store, r, id);
            teamsync::RequireEditor(c);
            const std::vector<std::string> pages = SplitIDs(Param(r, "pageIDs"));
            if (pages.empty())
                throw TCloudRefusal { KCodeRefused, "No pages to lock." };
            CheckLockPages(store, id, c.id, pages);
            for (const std::string& page : pages)
                if (auto held = store.QueryOne("SELECT user_id FROM page_locks WHERE project_id = ? AND page_id = ?",
                                               { id, page });
                    held && TStandInStore::Int((*held)[0]) != c.id)
                    throw TCloudRefusal { KCodeRefused,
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
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const teamsync::TTeamCaller c = teamsync::CheckTeamCaller(store, r, id);
            for (const std::string& page : SplitIDs(Param(r, "pageIDs")))
                store.Exec("DELETE FROM page_locks WHERE project_id = ? AND page_id = ? AND user_id = ?", { id, page, c.id });
            return StandInServer::envelope(nullptr);
        });
    } });

    // A team's owner or admin frees the listed pages of a project of the team, whoever holds
    // them: a member who left a page locked (away, or gone with the machine) blocks nobody
    // for ever.
    server.addRoute("POST", "/coprojectlock/release", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const teamsync::TTeamCaller c = teamsync::CheckTeamCaller(store, r, id);
            if (!c.IsManager())
                throw TCloudRefusal { KCodeRefused, "Only the team's owner or an admin may free the locks of others." };
            const std::vector<std::string> pages = SplitIDs(Param(r, "pageIDs"));
            if (pages.empty() || pages.size() > KMaxLockPages)
                throw TCloudRefusal { KCodeRefused, "Name 1 to " + std::to_string(KMaxLockPages) + " pages to free." };
            for (const std::string& page : pages)
                store.Exec("DELETE FROM page_locks WHERE project_id = ? AND page_id = ?", { id, page });
            return StandInServer::envelope(nullptr);
        });
    } });

    server.addRoute("POST", "/coprojectlock/freeall", { [db](const StandInRequest& r, StandInServer&) {
        TStandInStore& store = *db;
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const teamsync::TTeamCaller c = teamsync::CheckTeamCaller(store, r, id);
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
