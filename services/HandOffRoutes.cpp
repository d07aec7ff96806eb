// The hand-off service of the stand-in. Replies are envelopes with their result under
// "payload"; a refusal has a code other than 0 and a message.
#include "HandOffRoutes.h"
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInDisk.h"
#include "StandInQuotas.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

// A namespace of its own: unity builds put this file beside the other route files.
namespace handoffroutes {

namespace {

using Json = nlohmann::ordered_json;

// The JSON calls hang below this path and the two web pages below KWeb. Neither ends in a slash,
// so what is joined to them has to begin with one.
constexpr const char* KApi = "/vexo/api";
constexpr const char* KWeb = "/vexo";
constexpr int KCodeRefused = 1;
constexpr int KCodeNotSignedIn = 401;
constexpr int KCodeUnknownClient = 400;
// Also the answer for a team or project that exists but that the caller does not belong to, so a
// reply does not tell the two cases apart.
constexpr int KCodeNotFound = 404;


// A refusal that a handler throws and the guard turns into an envelope.
struct THandOffRefusal {
    // Each throw here takes one of the KCode values; Guarded copies it and the message into the
    // envelope unchanged.
    int code;
    std::string message;
};

std::string Api(const std::string& path) { return std::string(KApi) + path; }

// Runs at registration, ahead of the routes that query these tables. IF NOT EXISTS makes it
// repeatable on a filled store, but also means that a column changed in a CREATE does not reach a
// table that is already there.
void CreateTables(TStandInStore& s)
{
    s.Transaction([&] {
        // Only the token's hash is stored. add_time is in milliseconds, which is why the queries
        // multiply the session cutoff by 1000.
        s.Exec("CREATE TABLE IF NOT EXISTS vexo_tokens (token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL,"
               " add_time INTEGER NOT NULL, session TEXT)");
        TAccountService::AddTakingSessionColumn(s, "vexo_tokens");
        s.Exec("CREATE TABLE IF NOT EXISTS vexo_teams (id TEXT PRIMARY KEY, name TEXT NOT NULL, add_time INTEGER NOT NULL)");
        // The double key lets a user be in several teams and a team have several users, while the
        // same pair cannot be entered twice.
        s.Exec("CREATE TABLE IF NOT EXISTS vexo_members (team_id TEXT NOT NULL, user_id INTEGER NOT NULL,"
               " PRIMARY KEY (team_id, user_id))");
        // parent_id is an empty string at the top level, not NULL: AppTree finds children with
        // "=", which would never match a NULL.
        s.Exec("CREATE TABLE IF NOT EXISTS vexo_apps (id TEXT PRIMARY KEY, team_id TEXT NOT NULL, parent_id TEXT NOT NULL,"
               " name TEXT NOT NULL, is_app_set INTEGER NOT NULL, type TEXT NOT NULL, add_time INTEGER NOT NULL)");
        // md5 repeats the digest of the newest version, so shouldUpdate needs no look at
        // vexo_versions. AddVersion keeps the two in step.
        s.Exec("CREATE TABLE IF NOT EXISTS vexo_protos (id TEXT PRIMARY KEY, app_id TEXT NOT NULL, name TEXT NOT NULL,"
               " md5 TEXT NOT NULL, add_time INTEGER NOT NULL, update_time INTEGER NOT NULL)");
        // Versions count from 1 within each prototype. file is a bare name inside the hand-off
        // folder, or empty when the server had no data folder at the upload.
        s.Exec("CREATE TABLE IF NOT EXISTS vexo_versions (proto_id TEXT NOT NULL, version INTEGER NOT NULL,"
               " file TEXT NOT NULL, md5 TEXT NOT NULL, add_time INTEGER NOT NULL, PRIMARY KEY (proto_id, version))");
    });
}

std::int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// The segments of the path after the route's prefix ("a/b" -> {"a", "b"}).
std::vector<std::string> Tail(const StandInRequest& r, const std::string& prefix)
{
    std::vector<std::string> out;
    // A path outside the prefix gives an empty list, which the routes' checks on the number of
    // segments turn into "does not exist".
    if (r.path.compare(0, prefix.size(), prefix) != 0)
        return out;
    std::string rest = r.path.substr(prefix.size());
    size_t start = 0;
    // For the rest "/t1" the first round finds the slash at 0 and adds nothing, the second takes
    // "t1" from 1 to 3. start then becomes 4, past the end, and the loop stops.
    while (start < rest.size()) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        // Leading, trailing and doubled slashes yield no empty segments: "/a//b/" gives "a" and
        // "b".
        if (end > start)
            out.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Changes its own copy, and only ASCII letters, which is enough for hexadecimal digests and does
// not depend on a locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The user of the request's bearer token; refuses a request without a known one.
std::int64_t Caller(TStandInStore& s, const StandInRequest& r)
{
    const std::string header = r.header("Authorization");
    const std::string prefix = "Bearer ";
    // The prefix is matched with its exact case and its space. A header that is missing, shorter
    // or of another scheme leaves the token empty, and then no query is made.
    const std::string token = header.compare(0, prefix.size(), prefix) == 0 ? header.substr(prefix.size()) : std::string();
    std::optional<TSqlRow> row;
    if (!token.empty())
        row = s.QueryOne("SELECT user_id FROM vexo_tokens WHERE token_hash = ? AND add_time > ?",
                         { TAccountService::TokenHash(token), TAccountService::SessionCutoff(s) * 1000 });
    // A missing, unknown or expired token gets the same answer. The age test is strict: with a
    // cutoff of 1000 seconds, a token of 1000000 ms is refused and one of 1000001 ms passes.
    if (!row)
        throw THandOffRefusal { KCodeNotSignedIn, "Please sign in to the hand-off service." };
    return TStandInStore::Int((*row)[0]);
}

// Throws unless the membership row exists. An unknown team and a team of others fail the same
// query, so the message is the same for both.
void CheckMember(TStandInStore& s, std::int64_t user, const std::string& team)
{
    if (!s.QueryOne("SELECT 1 FROM vexo_members WHERE team_id = ? AND user_id = ?", { team, user }))
        throw THandOffRefusal { KCodeNotFound, "The team does not exist." };
}

// The team of a project the caller may use; refuses an app set or a project of another team.
std::string CheckApp(TStandInStore& s, std::int64_t user, const std::string& app)
{
    auto row = s.QueryOne("SELECT team_id, is_app_set FROM vexo_apps WHERE id = ?", { app });
    // Another team's project is answered as one that does not exist.
    if (!row || !s.QueryOne("SELECT 1 FROM vexo_members WHERE team_id = ? AND user_id = ?", { (*row)[0], user }))
        throw THandOffRefusal { KCodeNotFound, "The project does not exist." };
    const std::string team = TStandInStore::Text((*row)[0]);
    // Tested after membership, so that only members learn that an id names an app set rather than
    // a project.
    if (TStandInStore::Int((*row)[1]) != 0)
        throw THandOffRefusal { KCodeRefused, "An app set holds no prototypes." };
    return team;
}

// Runs a handler's work in one transaction; a refusal becomes its envelope. Every call
// names its client: a request without "X-WIREFOLD-APP" is refused before anything else.
// What `prepare` does (an upload's digest and keeping) runs before, outside the store's lock.
StandInReply Guarded(TStandInStore& s, const StandInRequest& r, const std::function<Json()>& work,
                     const std::function<void()>& prepare = {})
{
    // Stands before prepare as well, so an upload from an unnamed client is neither digested nor
    // written to disk.
    if (r.header("X-WIREFOLD-APP").empty())
        return StandInServer::envelope(nullptr, KCodeUnknownClient, "Unknown client.");
    try {
        // Inside the try because an upload can be refused too, for a missing file, a bad archive
        // or a caller who is not signed in; those refusals become envelopes like the ones from
        // work.
        if (prepare)
            prepare();
        Json payload;
        // The payload is filled through the reference and wrapped only after the transaction has
        // ended, so a success envelope is not built for work that failed to commit.
        s.Transaction([&] { payload = work(); });
        return StandInServer::envelope(payload);
    } catch (const THandOffRefusal& refusal) {
        // Only THandOffRefusal is handled here; an exception of another type goes on to whoever
        // called the route.
        return StandInServer::envelope(nullptr, refusal.code, refusal.message);
    }
}

// Reads by position: id, name, is_app_set, type. A SELECT whose rows come here must keep that
// order.
Json AppJson(const TSqlRow& row)
{
    return { { "_id", TStandInStore::Text(row[0]) },
             { "name", TStandInStore::Text(row[1]) },
             { "isAppSet", TStandInStore::Int(row[2]) != 0 },
             { "type", TStandInStore::Text(row[3]) } };
}

// The apps below parent (empty: the top level) with their children, oldest first.
Json AppTree(TStandInStore& s, const std::string& team, const std::string& parent, int depth)
{
    Json list = Json::array();
    for (const auto& row : s.Query("SELECT id, name, is_app_set, type FROM vexo_apps WHERE team_id = ? AND parent_id = ?"
                                   " ORDER BY add_time, rowid", { team, parent })) {
        // An app set gets a "children" list even when it is empty, a plain project gets none.
        // Counting from depth 0, sets at depths 0 to 15 are opened; one at depth 16 is listed
        // without its children.
        Json app = AppJson(row);
        // App sets nest; a bound keeps a cycle made by hand in the store from running away.
        if (app["isAppSet"].get<bool>() && depth < 16)
            app["children"] = AppTree(s, team, app["_id"].get<std::string>(), depth + 1);
        list.push_back(std::move(app));
    }
    return list;
}

// Makes the folder when it is missing. With an empty data folder the path would be "/handoff" at
// the root, so callers first check the data folder or hold a stored, non-empty file name.
QString Folder(const StandInServer& server)
{
    const QString folder = server.dataFolder() + QStringLiteral("/handoff");
    QDir().mkpath(folder);
    return folder;
}

// The uploaded project; an archive, which others download, is checked for what it names
// and holds before it is kept.
const StandInFile& UploadedFile(const StandInRequest& r)
{
    // The first file in the field "file" decides and later ones are not looked at. The result
    // refers into the request, so it is valid only as long as the request is.
    for (const StandInFile& f : r.files)
        if (f.field == "file") {
            // These four bytes open a ZIP archive's first entry. An upload that begins otherwise
            // is accepted without the archive check.
            if (f.startsWith("PK\x03\x04")) {
                try {
                    standinbounds::CheckArchive(f.bytes(), "project file");
                } catch (const TCloudRefusal& refusal) {
                    // Translated because Guarded does not catch TCloudRefusal; the archive check's
                    // own message still reaches the client.
                    throw THandOffRefusal { KCodeRefused, refusal.message };
                }
            }
            return f;
        }
    throw THandOffRefusal { KCodeRefused, "No file received." };
}

// An uploaded prototype, checked, digested and kept under a new plain name before the
// store's lock is taken (without a data folder only its digest is kept); its file goes
// again unless its version was recorded.
struct TKeptUpload {
    // Both members are references, so the object must not outlive the request and the server it
    // was made from.
    const StandInServer& server;
    const StandInFile& file;
    // An empty name means that nothing was written to disk, and both the destructor and
    // RemoveVersionFiles rely on that.
    std::string name, md5;
    // Set by the routes once Guarded has returned with the rows committed. Until then the
    // destructor treats the file as abandoned.
    bool recorded = false;

    // If UploadedFile refuses, the constructor ends before a file is written, and there is nothing
    // for the destructor to clean up.
    TKeptUpload(const StandInServer& sv, const StandInRequest& r) : server(sv), file(UploadedFile(r))
    {
        // Taken before the data folder is checked, so shouldUpdate works even where no files are
        // stored.
        md5 = QCryptographicHash::hash(file.bytes(), QCryptographicHash::Md5).toHex().toStdString();
        if (server.dataFolder().isEmpty())
            return;
        // The client's file name plays no part in the path; it serves at most as the prototype's
        // display name.
        name = "p" + personalcloud::RandomName() + ".wf";
        file.keepAs(Folder(server) + QLatin1Char('/') + QString::fromStdString(name));
    }
    // Covers the ways out between keeping the file and recording it: a refusal over membership or
    // a quota, or a database error thrown through Guarded.
    ~TKeptUpload()
    {
        if (!recorded && !name.empty())
            QFile::remove(Folder(server) + QLatin1Char('/') + QString::fromStdString(name));
    }
    // With a copy, two destructors would answer for one file, and the unrecorded one would delete
    // what the other had recorded.
    TKeptUpload(const TKeptUpload&) = delete;
    TKeptUpload& operator=(const TKeptUpload&) = delete;
};

// A signed-in caller's upload, kept (the caller is checked first, and again with the rows).
std::unique_ptr<TKeptUpload> KeepPrototype(TStandInStore& s, const StandInServer& server, const StandInRequest& r)
{
    // A short transaction of its own, closed before the digest and the file writing begin. Without
    // it, a request that is not signed in could make the server store a file first.
    s.Transaction([&] { Caller(s, r); });
    return std::make_unique<TKeptUpload>(server, r);
}

// Adds the upload as the prototype's newest version; the versions beyond what a prototype
// keeps lose their rows, and their files are returned, to go once the rows are gone.
std::vector<std::string> AddVersion(TStandInStore& s, const std::string& proto, const TKeptUpload& upload)
{
    // COALESCE turns the missing maximum of a new prototype into 0, so its first version is 1. As
    // trimming takes the oldest, the highest number normally stays and the next follows on: 3, 4,
    // 5 lead to 6.
    const std::int64_t next = TStandInStore::Int(
        (*s.QueryOne("SELECT COALESCE(MAX(version), 0) + 1 FROM vexo_versions WHERE proto_id = ?", { proto }))[0]);
    s.Exec("INSERT INTO vexo_versions (proto_id, version, file, md5, add_time) VALUES (?, ?, ?, ?, ?)",
           { proto, next, upload.name, upload.md5, NowMs() });
    // shouldUpdate compares against this column, so it has to change in the same transaction that
    // adds the version.
    s.Exec("UPDATE vexo_protos SET md5 = ?, update_time = ? WHERE id = ?", { upload.md5, NowMs(), proto });
    std::vector<std::string> gone;
    // Newest first, skipping as many as may stay. With a limit of 3 and versions 4, 3, 2, 1, only
    // version 1 is returned. SQLite needs a LIMIT before an OFFSET, and -1 means no limit.
    for (const auto& row : s.Query("SELECT version, file FROM vexo_versions WHERE proto_id = ? ORDER BY version DESC"
                                   " LIMIT -1 OFFSET ?",
                                   { proto, upload.server.quotas().maxHandOffVersions })) {
        s.Exec("DELETE FROM vexo_versions WHERE proto_id = ? AND version = ?", { proto, TStandInStore::Int(row[0]) });
        gone.push_back(TStandInStore::Text(row[1]));
    }
    // The files are not deleted here, because the transaction is still open: if it were rolled
    // back, the old rows would return and point at missing files.
    return gone;
}

// Removes the files of versions that went, once their rows are gone for good.
void RemoveVersionFiles(const StandInServer& server, const std::vector<std::string>& files)
{
    // Versions recorded without a data folder have an empty name and are skipped, as the path
    // would otherwise be the folder itself.
    for (const std::string& name : files)
        if (!name.empty())
            QFile::remove(Folder(server) + QLatin1Char('/') + QString::fromStdString(name));
}

// The prototype must exist, since the row is used unchecked. Both callers have inserted it or
// looked it up earlier in the same transaction.
Json ProtoJson(TStandInStore& s, const std::string& proto)
{
    auto row = s.QueryOne("SELECT id, name FROM vexo_protos WHERE id = ?", { proto });
    return { { "_id", TStandInStore::Text((*row)[0]) }, { "name", TStandInStore::Text((*row)[1]) } };
}

void Register(StandInServer& server, TAccountService& accounts)
{
    // The handlers run long after this function has returned, so they copy these pointers instead
    // of referring to its locals. The account service and its store must outlive the routes.
    TStandInStore* db = &accounts.Store();
    TAccountService* service = &accounts;
    CreateTables(*db);

    // The account's own e-mail and password; the token is this service's alone.
    server.addRoute("POST", Api("/user/signin"), { [db, service](const StandInRequest& r, StandInServer&) {
        const std::string email = r.fieldValue("email");
        // Failed attempts count towards the account's limit, as at the account service.
        int refusal = 0;
        // The password is checked before Guarded opens its transaction. Without a client header or
        // an e-mail the check is skipped and user stays 0, so such a request is not counted as a
        // failed attempt.
        const std::int64_t user = r.header("X-WIREFOLD-APP").empty() || email.empty()
                                      ? 0
                                      : service->CheckPassword(email, r.fieldValue("password"), refusal);
        return Guarded(*db, r, [&]() -> Json {
            if (!user)
                throw THandOffRefusal { KCodeRefused, "Incorrect account or password." };
            // The plain token leaves in this one reply; the table receives its hash, so a lost
            // token cannot be read back and the user has to sign in again.
            const std::string token = personalcloud::NewId() + personalcloud::NewId();
            // Tied to the editor's session when it names one (by its hash): it ends with it.
            db->Exec("INSERT INTO vexo_tokens (token_hash, user_id, add_time, session) VALUES (?, ?, ?, ?)",
                     { TAccountService::TokenHash(token), user, service->Now() * 1000,
                       TAccountService::TakingSession(*db, personalcloud::Param(r, "session"), user) });
            // The membership with the lowest rowid, normally the one entered first, is the default
            // team. For a user without a team the id is empty.
            auto first = db->QueryOne("SELECT team_id FROM vexo_members WHERE user_id = ? ORDER BY rowid LIMIT 1", { user });
            return { { "token", token },
                     { "user", { { "id", user }, { "email", email },
                                 { "defaultVexoTeamID", first ? TStandInStore::Text((*first)[0]) : std::string() } } } };
        });
    } });

    server.addRoute("GET", Api("/team"), { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            Json list = Json::array();
            for (const auto& row : db->Query("SELECT t.id, t.name FROM vexo_teams t JOIN vexo_members m ON m.team_id = t.id"
                                             " WHERE m.user_id = ? ORDER BY t.add_time, t.rowid", { user }))
                list.push_back({ { "id", TStandInStore::Text(row[0]) }, { "name", TStandInStore::Text(row[1]) } });
            return list;
        });
    }, true });

    server.addRoute("GET", Api("/wirefold/allAppAndAppSet/*"), { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            const auto tail = Tail(r, Api("/wirefold/allAppAndAppSet"));
            if (tail.size() != 1)
                throw THandOffRefusal { KCodeNotFound, "The team does not exist." };
            // Needed because the team id comes from the path: a valid token alone does not show
            // that the caller belongs to that team.
            CheckMember(*db, user, tail[0]);
            return { { "apps", AppTree(*db, tail[0], std::string(), 0) } };
        });
    }, true });

    server.addRoute("GET", Api("/wirefold/prototype/all/*"), { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            const auto tail = Tail(r, Api("/wirefold/prototype/all"));
            if (tail.size() != 1)
                throw THandOffRefusal { KCodeNotFound, "The project does not exist." };
            // Also turns away an app set, so this list is given for real projects only.
            CheckApp(*db, user, tail[0]);
            Json list = Json::array();
            for (const auto& row : db->Query("SELECT id, name FROM vexo_protos WHERE app_id = ? ORDER BY add_time, rowid",
                                             { tail[0] }))
                list.push_back({ { "_id", TStandInStore::Text(row[0]) }, { "name", TStandInStore::Text(row[1]) } });
            return list;
        });
    }, true });

    server.addRoute("PUT", Api("/app"), { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            const std::string team = r.fieldValue("teamID");
            const std::string parent = r.fieldValue("appSetID");
            std::string name = r.fieldValue("name");
            // Comes before the checks on name, quota and app set, whose messages would otherwise
            // tell an outsider something about the team.
            CheckMember(*db, user, team);
            // Refuses an empty name and one of only spaces and tabs. Other names are stored as
            // sent, with their outer spaces.
            if (name.find_first_not_of(" \t") == std::string::npos)
                throw THandOffRefusal { KCodeRefused, "A project needs a name." };
            // App sets count towards the limit along with projects. With a limit of 10, the tenth
            // entry is accepted and the next refused.
            if (TStandInStore::Int((*db->QueryOne("SELECT COUNT(*) FROM vexo_apps WHERE team_id = ?", { team }))[0])
                >= sv.quotas().maxHandOffApps)
                throw THandOffRefusal { KCodeRefused, "The team holds as many projects as a team may keep." };
            // The parent has to be an app set of the same team; otherwise the project could land
            // in another team's tree or below a plain project, where AppTree would not reach it.
            // An empty parent means the top level.
            if (!parent.empty()
                && !db->QueryOne("SELECT 1 FROM vexo_apps WHERE id = ? AND team_id = ? AND is_app_set = 1", { parent, team }))
                throw THandOffRefusal { KCodeNotFound, "The app set does not exist." };
            const std::string type = r.fieldValue("type").empty() ? std::string("app") : r.fieldValue("type");
            const std::string id = personalcloud::NewId();
            // This route always writes 0 for is_app_set; app sets are made through
            // handoff::AddApp.
            db->Exec("INSERT INTO vexo_apps (id, team_id, parent_id, name, is_app_set, type, add_time) VALUES (?, ?, ?, ?, 0, ?, ?)",
                     { id, team, parent, name, type, NowMs() });
            return { { "_id", id }, { "name", name }, { "isAppSet", false }, { "type", type } };
        });
    }, true });

    server.addRoute("POST", Api("/wirefold/prototype/new-wirefold/*"), { [db](const StandInRequest& r, StandInServer& sv) {
        // These three live outside the handlers because they link the stages: prepare fills
        // upload, work fills gone and sets done, and the code after Guarded settles the files.
        std::unique_ptr<TKeptUpload> upload;
        std::vector<std::string> gone;
        bool done = false;
        StandInReply reply = Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            const auto tail = Tail(r, Api("/wirefold/prototype/new-wirefold"));
            if (tail.size() != 1)
                throw THandOffRefusal { KCodeNotFound, "The project does not exist." };
            CheckApp(*db, user, tail[0]);
            if (TStandInStore::Int((*db->QueryOne("SELECT COUNT(*) FROM vexo_protos WHERE app_id = ?", { tail[0] }))[0])
                >= sv.quotas().maxHandOffPrototypes)
                throw THandOffRefusal { KCodeRefused, "The project holds as many prototypes as a project may keep." };
            std::string name = r.fieldValue("name");
            // The name comes from the form field, else from the uploaded file's name, else it is
            // "Prototype".
            if (name.empty())
                name = upload->file.filename.empty() ? std::string("Prototype") : upload->file.filename;
            const std::string id = personalcloud::NewId();
            // The empty md5 is not seen outside: AddVersion replaces it before this transaction
            // ends.
            db->Exec("INSERT INTO vexo_protos (id, app_id, name, md5, add_time, update_time) VALUES (?, ?, ?, '', ?, ?)",
                     { id, tail[0], name, NowMs(), NowMs() });
            gone = AddVersion(*db, id, *upload);
            done = true;
            return ProtoJson(*db, id);
        }, [&] { upload = KeepPrototype(*db, sv, r); });
        // Reached with done set only if the commit went through, as a failing one throws past this
        // point. After a refusal upload may still be null, so it is touched only in here.
        if (done) {
            upload->recorded = true;
            RemoveVersionFiles(sv, gone);
        }
        return reply;
    }, false, false, KTransferBodyLimit });

    server.addRoute("POST", Api("/wirefold/prototype/update-wirefold/*"), { [db](const StandInRequest& r, StandInServer& sv) {
        std::unique_ptr<TKeptUpload> upload;
        std::vector<std::string> gone;
        bool done = false;
        StandInReply reply = Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            const auto tail = Tail(r, Api("/wirefold/prototype/update-wirefold"));
            // Membership first: an outsider learns nothing of which prototypes exist.
            if (tail.size() != 2)
                throw THandOffRefusal { KCodeNotFound, "The prototype does not exist." };
            // Guards the project named in the path only; the prototype still has to be tied to
            // that project by the next query.
            CheckApp(*db, user, tail[0]);
            // Both ids must match. Looking up the prototype alone would let a member of one team
            // add versions to another team's prototype by naming a project of their own.
            if (!db->QueryOne("SELECT 1 FROM vexo_protos WHERE id = ? AND app_id = ?", { tail[1], tail[0] }))
                throw THandOffRefusal { KCodeNotFound, "The prototype does not exist." };
            gone = AddVersion(*db, tail[1], *upload);
            done = true;
            return ProtoJson(*db, tail[1]);
        }, [&] { upload = KeepPrototype(*db, sv, r); });
        // Same order as for a new prototype: the new file is marked as recorded first, then the
        // files of the trimmed versions go.
        if (done) {
            upload->recorded = true;
            RemoveVersionFiles(sv, gone);
        }
        return reply;
    }, false, false, KTransferBodyLimit });

    server.addRoute("GET", Api("/app/prototype/shouldUpdate/*"), { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, r, [&]() -> Json {
            const std::int64_t user = Caller(*db, r);
            const auto tail = Tail(r, Api("/app/prototype/shouldUpdate"));
            // Membership first: an outsider learns nothing of which prototypes exist.
            if (tail.size() != 2)
                throw THandOffRefusal { KCodeNotFound, "The prototype does not exist." };
            CheckApp(*db, user, tail[0]);
            const auto row = db->QueryOne("SELECT md5 FROM vexo_protos WHERE id = ? AND app_id = ?", { tail[1], tail[0] });
            if (!row)
                throw THandOffRefusal { KCodeNotFound, "The prototype does not exist." };
            // True when the client's copy differs from the newest version. Case is ignored, so
            // "AB12" against "ab12" gives false; an empty hash differs from any stored digest and
            // gives true.
            return { { "shouldUpdate", Lower(TStandInStore::Text((*row)[0])) != Lower(r.queryValue("clientHash")) } };
        });
    }, true });

    // Web pages: placeholders. The team page is given the token as its whole query and
    // sets up a team for a user who has none, as the web application would.
    server.addRoute("GET", std::string(KWeb) + "/gotoprototype", { [](const StandInRequest& r, StandInServer&) {
        // Looks nothing up and needs no sign-in; the two ids are only repeated from the query.
        return StandInServer::plainText("Prototype " + r.queryValue("prototypeID") + " of project " + r.queryValue("appID"));
    } });
    server.addRoute("GET", std::string(KWeb) + "/teams/new", { [db, service](const StandInRequest& r, StandInServer&) {
        std::int64_t user = 0;
        db->Transaction([&] {
            // Reads the token from the query instead of a header, under the same hash and age
            // rules as Caller. This page does not go through Guarded, so it needs no client header
            // and answers in plain text.
            if (auto row = db->QueryOne("SELECT user_id FROM vexo_tokens WHERE token_hash = ? AND add_time > ?",
                                        { TAccountService::TokenHash(r.rawQuery), TAccountService::SessionCutoff(*db) * 1000 }))
                user = TStandInStore::Int((*row)[0]);
        });
        if (!user)
            return StandInServer::plainText("Please sign in.", 401);
        bool member = false;
        db->Transaction([&] { member = db->QueryOne("SELECT 1 FROM vexo_members WHERE user_id = ?", { user }).has_value(); });
        // Called after the membership check's transaction has closed, since AddTeam opens its own.
        // A user who already has a team gets the same answer and no second one.
        if (!member)
            handoff::AddTeam(*service, user, "My team");
        return StandInServer::plainText("Your team is ready.");
    } });
}

} // namespace

} // namespace handoffroutes

namespace handoff {

// The team and its first member are written together, since a team without members could not be
// reached through any route. The tables must exist, so AddHandOffRoutes has to run first.
std::string AddTeam(TAccountService& accounts, std::int64_t userId, const std::string& name)
{
    TStandInStore& s = accounts.Store();
    const std::string id = personalcloud::NewId();
    s.Transaction([&] {
        s.Exec("INSERT INTO vexo_teams (id, name, add_time) VALUES (?, ?, ?)", { id, name, QDateTime::currentMSecsSinceEpoch() });
        s.Exec("INSERT INTO vexo_members (team_id, user_id) VALUES (?, ?)", { id, userId });
    });
    return id;
}

// Writes the row as given: unlike the PUT route, it checks neither the name, the parent, the team
// nor the quota. An empty parentId puts the entry at the top level.
std::string AddApp(TAccountService& accounts, const std::string& teamId, const std::string& parentId,
                   const std::string& name, bool isAppSet)
{
    TStandInStore& s = accounts.Store();
    const std::string id = personalcloud::NewId();
    s.Transaction([&] {
        s.Exec("INSERT INTO vexo_apps (id, team_id, parent_id, name, is_app_set, type, add_time) VALUES (?, ?, ?, ?, ?, ?, ?)",
               { id, teamId, parentId, name, std::int64_t(isAppSet ? 1 : 0), std::string(isAppSet ? "app-set" : "app"),
                 QDateTime::currentMSecsSinceEpoch() });
    });
    return id;
}

// Names are not unique within a project, so prototypes sharing one are counted together: 2 and 3
// versions give 5. COUNT returns a row even when nothing matches, so an unknown name gives 0.
int VersionCount(TAccountService& accounts, const std::string& appId, const std::string& name)
{
    TStandInStore& s = accounts.Store();
    int n = 0;
    s.Transaction([&] {
        n = int(TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM vexo_versions v JOIN vexo_protos p ON p.id = v.proto_id"
                                                " WHERE p.app_id = ? AND p.name = ?", { appId, name }))[0]));
    });
    return n;
}

} // namespace handoff

void AddHandOffRoutes(StandInServer& server, TAccountService& accounts)
{
    handoffroutes::Register(server, accounts);
}
