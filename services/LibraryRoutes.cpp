// The library service of the stand-in: component libraries shared with team members.
// Replies carry their fields at the top level beside "code" and "message".
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "StandInStore.h"

#include <string>
#include <vector>

// Named, not anonymous: the stand-in's route files are compiled together.
namespace libraryroutes {

using Json = nlohmann::ordered_json;
using personalcloud::Param;

constexpr int KCodeRefused = TAccountService::KCodeRefused;

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        const auto b = item.find_first_not_of(" \t\r\n");
        item = b == std::string::npos ? std::string() : item.substr(b, item.find_last_not_of(" \t\r\n") - b + 1);
        if (!item.empty())
            out.push_back(item);
        start = end + 1;
    }
    return out;
}

std::int64_t TeamOf(TStandInStore& s, std::int64_t user)
{
    auto row = s.QueryOne("SELECT team_id FROM users WHERE id = ?", { user });
    return row ? TStandInStore::Int((*row)[0]) : 0;
}

// The first member who shares a library owns its sharing.
void LibOwned(TStandInStore& s, std::int64_t user, const std::string& lib)
{
    if (TeamOf(s, user) <= 0)
        throw TCloudRefusal { KCodeRefused, "You are not a member of a team." };
    if (lib.empty())
        throw TCloudRefusal { KCodeRefused, "No such library." };
    auto owner = s.QueryOne("SELECT owner FROM libs WHERE lib_id = ?", { lib });
    if (!owner)
        s.Exec("INSERT INTO libs (lib_id, owner) VALUES (?, ?)", { lib, user });
    else if (TStandInStore::Int((*owner)[0]) != user)
        throw TCloudRefusal { KCodeRefused, "Only the library's owner may change its sharing." };
}

StandInHandler Handler(TStandInStore& store, std::function<StandInReply(const StandInRequest&, TStandInStore&, std::int64_t)> work)
{
    return [&store, work](const StandInRequest& r, StandInServer&) {
        return personalcloud::Guarded(store, [&] { return work(r, store, personalcloud::CallerOf(store, r)); });
    };
}

StandInHandler ShareChange(TStandInStore& store, bool share)
{
    return Handler(store, [share](const StandInRequest& r, TStandInStore& s, std::int64_t user) {
        const std::string lib = Param(r, "id");
        LibOwned(s, user, lib);
        const std::int64_t team = TeamOf(s, user);
        for (const std::string& email : SplitList(Param(r, "emails"))) {
            auto m = s.QueryOne("SELECT id FROM users WHERE email = ? AND team_id = ?", { email, team });
            if (!m)
                throw TCloudRefusal { KCodeRefused, "Not a member of your team: " + email };
            if (share)
                s.Exec("INSERT OR IGNORE INTO lib_shares (lib_id, user_id) VALUES (?, ?)", { lib, TStandInStore::Int((*m)[0]) });
            else
                s.Exec("DELETE FROM lib_shares WHERE lib_id = ? AND user_id = ?", { lib, TStandInStore::Int((*m)[0]) });
        }
        return StandInServer::envelope(nullptr);
    });
}


void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore& store = accounts.Store();
    server.addRoute("POST", "/lib/share", { ShareChange(store, true) });
    server.addRoute("POST", "/lib/unshare", { ShareChange(store, false) });
    server.addRoute("GET", "/lib/SharedUsers", { Handler(store, [](const StandInRequest& r, TStandInStore& s, std::int64_t user) {
        const std::string lib = Param(r, "id");
        LibOwned(s, user, lib);
        auto users = Json::array();
        for (const auto& row : s.Query("SELECT user_id FROM lib_shares WHERE lib_id = ? ORDER BY user_id", { lib }))
            users.push_back(TAccountService::MemberRecord(s, TStandInStore::Int(row[0])));
        return personalcloud::TopLevel({ { "users", users } });
    }) });
}

} // namespace libraryroutes

void AddLibraryRoutes(StandInServer& server, TAccountService& accounts)
{
    libraryroutes::Register(server, accounts);
}
