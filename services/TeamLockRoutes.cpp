// Page locks of team projects: one member edits a page or folder at a time. The lock
// holder is always the member whose session token came with the request; a user ID in
// the request is never read. A lock held by another member refuses the whole request,
// so a folder is never half taken.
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
using personalcloud::Param;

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
            teamsync::CheckTeamCaller(store, r, id);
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
        return teamsync::Guarded(store, [&] {
            const std::string id = Param(r, "id");
            const teamsync::TTeamCaller c = teamsync::CheckTeamCaller(store, r, id);
            teamsync::RequireEditor(c);
            const std::vector<std::string> pages = SplitIDs(Param(r, "pageIDs"));
            if (pages.empty())
                throw TCloudRefusal { KCodeRefused, "No pages to lock." };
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
