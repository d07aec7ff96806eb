// The update check of the stand-in, from the table "update_release" (one row at most).
#include "UpdateRoutes.h"
#include "AccountService.h"
#include "StandInDisk.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>

namespace updates {

namespace {

using Json = nlohmann::ordered_json;

// Check answers with this version for as long as the table holds no row, which clients read as no
// update.
constexpr const char* KRunningVersion = "3.6.2.1";

QString Folder(const StandInServer& server)
{
    const QString folder = server.dataFolder() + QStringLiteral("/update");
    QDir().mkpath(folder);
    return folder;
}

// Runs at each start: IF NOT EXISTS leaves a release published in an earlier run in place. The
// CHECK on id holds the table to one row, so Check can select without a WHERE clause.
void CreateTables(TStandInStore& s)
{
    s.Transaction([&] {
        s.Exec("CREATE TABLE IF NOT EXISTS update_release (id INTEGER PRIMARY KEY CHECK (id = 1), version TEXT NOT NULL,"
               " file TEXT NOT NULL, md5 TEXT NOT NULL, can_auto INTEGER NOT NULL, stars INTEGER NOT NULL,"
               " notes TEXT NOT NULL, add_time INTEGER NOT NULL)");
    });
}

// The presence of a row alone decides the answer; no versions are compared here. The indexes into
// the row follow the order of the SELECT list (0 version, 1 file, 2 md5, 3 can_auto, 4 stars, 5
// notes, 6 add_time), so a column added in the middle shifts those after it.
StandInReply Check(TStandInStore& s, const StandInServer& server)
{
    // The row is taken out of the transaction, so the reply is built after the transaction has
    // ended.
    std::optional<TSqlRow> row;
    s.Transaction([&] { row = s.QueryOne("SELECT version, file, md5, can_auto, stars, notes, add_time FROM update_release"); });
    Json value = { { "version", KRunningVersion } };
    std::string message = "Wirefold is up to date.";
    if (row) {
        const std::string version = TStandInStore::Text((*row)[0]);
        const std::string base = server.baseUrl().toStdString();
        // add_time holds milliseconds since the epoch, as Publish writes it; 0 would read
        // "1970-01-01T00:00:00Z".
        const std::string added = QDateTime::fromMSecsSinceEpoch(TStandInStore::Int((*row)[6]), Qt::UTC)
                                      .toString(Qt::ISODate)
                                      .toStdString();
        // The download address must keep the form that the file route serves and that Publish
        // returns: base, "/files/update/", stored file name.
        value = { { "version", version },
                  { "downloadURL", base + "/files/update/" + TStandInStore::Text((*row)[1]) },
                  { "canAutoUpdate", TStandInStore::Int((*row)[3]) != 0 },
                  { "pageURL", base + "/download" },
                  { "stars", TStandInStore::Int((*row)[4]) },
                  { "MD5", TStandInStore::Text((*row)[2]) },
                  { "newerVersions", Json::array({ { { "version", version }, { "addTime", added },
                                                     { "updateLog", TStandInStore::Text((*row)[5]) } } }) } };
        message = "Wirefold " + version + " is available.";
    }
    // This family answers under "value" rather than "payload".
    StandInReply reply;
    reply.body = Json({ { "code", 0 }, { "message", message }, { "value", value } }).dump();
    return reply;
}

// The file is named by the last segment of its address, as clients name their download.
StandInReply ServeFile(const StandInRequest& r, StandInServer& server)
{
    const std::string prefix = "/files/update/";
    // "/files/update/wirefold-3.7.bin" gives "wirefold-3.7.bin". The size test comes first because
    // substr throws when its start lies past the end; a path that is no longer than the prefix
    // gives an empty name and is refused below.
    const std::string name = r.path.size() > prefix.size() ? r.path.substr(prefix.size()) : std::string();
    // The name is joined to the folder's path as it stands, so a separator or a dot name could
    // lead out of the folder.
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        return StandInServer::failure(400, "Bad file name.");
    QFile file(Folder(server) + QLatin1Char('/') + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return StandInServer::failure(404, "No such file.");
    const QByteArray bytes = file.readAll();
    StandInReply reply;
    reply.contentType = "application/octet-stream";
    reply.body.assign(bytes.constData(), size_t(bytes.size()));
    return reply;
}

} // namespace

// Writes the file first and records it after, so that a check running in between still gives the
// earlier answer rather than the address of a file not yet written. The new row replaces the
// earlier one, while the earlier release's file stays in the folder.
std::string Publish(StandInServer& server, TAccountService& accounts, const TUpdateRelease& release)
{
    // A small file of its own; a "version" of odd characters never names a file.
    std::string safe;
    // "3.7.0-b1" becomes "3.7.0__1". Versions that differ only in replaced characters share a file
    // name, and the later one overwrites the file. With the fixed start and end, the name always
    // passes the test in ServeFile.
    for (char c : release.version)
        safe += (c >= '0' && c <= '9') || c == '.' ? c : '_';
    const std::string name = "wirefold-" + safe + ".bin";
    QByteArray bytes;
    // The content depends on the version alone, so publishing the same version again gives the
    // same bytes and the same digest.
    for (int i = 0; i < 64; ++i)
        bytes += QByteArray::fromStdString("Wirefold " + release.version + " update, line " + std::to_string(i) + "\n");
    standindisk::SaveWholeFile(Folder(server) + QLatin1Char('/') + QString::fromStdString(name), bytes.constData(),
                               bytes.size());
    // A digest given by the caller is stored unchecked and may differ from the file's; an empty
    // one is replaced by the MD5 of the bytes just written, in hexadecimal.
    const std::string md5 = release.md5.empty()
                                ? QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString()
                                : release.md5;
    TStandInStore& s = accounts.Store();
    s.Transaction([&] {
        s.Exec("INSERT OR REPLACE INTO update_release (id, version, file, md5, can_auto, stars, notes, add_time)"
               " VALUES (1, ?, ?, ?, ?, ?, ?, ?)",
               { release.version, name, md5, std::int64_t(release.canAutoUpdate ? 1 : 0), std::int64_t(release.stars),
                 release.notes, std::int64_t(QDateTime::currentMSecsSinceEpoch()) });
    });
    return server.baseUrl().toStdString() + "/files/update/" + name;
}

// The routes keep plain pointers to the account service and its store, so both must outlive the
// server's use of these routes. The table is made before the routes that query it are added.
void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore* db = &accounts.Store();
    TAccountService* service = &accounts;
    CreateTables(*db);
    server.addRoute("GET", "/software/checkNewerVersionForWireupV2",
                    { [db](const StandInRequest&, StandInServer& sv) { return Check(*db, sv); } });
    server.addRoute("GET", "/files/update/*", { ServeFile });
    server.addRoute("POST", "/__standin/update", { [service](const StandInRequest& r, StandInServer& sv) {
        // With exceptions off, malformed JSON gives a discarded value, which is no object and so
        // gets the same answer as a missing version.
        const auto j = nlohmann::json::parse(r.body, nullptr, false);
        if (!j.is_object() || !j.contains("version") || !j["version"].is_string())
            return StandInServer::envelope(nullptr, 400, "A version is needed.");
        TUpdateRelease release;
        release.version = j["version"].get<std::string>();
        release.canAutoUpdate = j.value("canAutoUpdate", false);
        release.stars = j.value("stars", 3);
        release.notes = j.value("notes", std::string());
        release.md5 = j.value("MD5", std::string());
        return StandInServer::envelope({ { "URL", Publish(sv, *service, release) } });
    } });
}

} // namespace updates

void AddUpdateRoutes(StandInServer& server, TAccountService& accounts)
{
    updates::Register(server, accounts);
}

std::string PublishUpdate(StandInServer& server, TAccountService& accounts, const TUpdateRelease& release)
{
    return updates::Publish(server, accounts, release);
}
