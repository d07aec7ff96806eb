#pragma once
// The personal cloud of the stand-in: each signed-in user's projects, every revision kept
// as a whole archive with the MD5 of each entry, so that a sync compares indexes and
// moves only the entries that differ. Shared by the route files of the family.
#include "StandInServer.h"
#include "StandInStore.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TAccountService;

// A refused request: answered with this code and message at the top level of the reply.
struct TCloudRefusal {
    int code;
    std::string message;
    int status = 200;   // the HTTP status it is sent with
};

// The project fields the family reads.
struct TCloudProjectRow {
    std::string id, localId, title, platform, shareKey, shareUrl, password, config;
    std::int64_t owner = 0, latestRev = 0;
    bool published = false;
};

namespace personalcloud {

using Json = nlohmann::ordered_json;

constexpr int KCodeRefused = 1;
// A push whose comparison saw an older revision than the newest: the client syncs again.
constexpr int KCodeNewerRevision = 3;
// The folder (below the data folder) of revision archives and pulled patches.
constexpr const char* KFolder = "cloud";
// The thumbnail folder of a project archive: thumbnails are drawn again, never synced.
constexpr const char* KThumbnailFolder = "9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E";

// The value of a form field, else of the query parameter of that name.
std::string Param(const StandInRequest& r, const std::string& name);
// The items of a comma-separated field, each trimmed of white space; empty ones dropped.
std::vector<std::string> SplitList(const std::string& text);
// The signed-in caller's user ID; refuses without a valid session.
std::int64_t CallerOf(TStandInStore& s, const StandInRequest& r);
// The caller's project by its cloud ID; refuses an unknown one or one of another user.
TCloudProjectRow ProjectById(TStandInStore& s, std::int64_t owner, const std::string& cloudId);
std::optional<TCloudProjectRow> ProjectByLocalId(TStandInStore& s, std::int64_t owner, const std::string& localId);
// A reply of the family: the fields beside "code" and "message" at the top level.
StandInReply TopLevel(Json fields = Json::object());
// Runs work in one transaction of the store; a refusal becomes its reply.
StandInReply Guarded(TStandInStore& s, const std::function<StandInReply()>& work);
// Runs work, which takes the store's transactions itself; a refusal becomes its reply.
StandInReply Refusing(const std::function<StandInReply()>& work);
// Where a kept file of a family lies ("<data>/<family>/<name>"), and the address at which
// the client downloads it ("/files/<family>?name=<name>").
QString FilePath(const StandInServer& server, const std::string& name, const char* family = KFolder);
std::string FileUrl(const StandInServer& server, const std::string& name, const char* family = KFolder);
// The name of a new kept file: "<prefix>-<random>.zip".
std::string KeptFileName(const std::string& prefix);
// Keeps bytes as a new file of the family; returns its name.
std::string KeepFile(const StandInServer& server, const std::string& prefix, const QByteArray& bytes,
                     const char* family = KFolder);
QByteArray ReadKeptFile(const StandInServer& server, const std::string& name, const char* family = KFolder);
// Writes an archive of the entries as a new temporary file (a pulled patch, a download
// archive) of the project or library ownerId for the signed-in account, named
// "<ownerId>~<kind>-a<account>-...", each file entry read as it is written (see
// WriteZipArchiveFile): no transaction may be open, and nothing of it is held in memory
// whole. Returns its name. Such files of the family older than KTemporaryAgeSecs go
// whenever another is kept, and so do the oldest of the account's beyond a few and of the
// family beyond a size, once their client had its time to fetch them (the quotas'
// temporaryFetchSecs); till then a request that would need one to go raises
// EStandInBusy. All of an owner's go with it. Raises TArchiveSourceGone when a file it
// names went away while it was written.
constexpr std::int64_t KTemporaryAgeSecs = 3600;
struct TArchiveSourceGone {};
std::string KeepTemporaryArchive(const StandInServer& server, std::int64_t account, const std::string& ownerId,
                                 const std::string& kind, const std::vector<TZipFileEntry>& entries,
                                 const char* family = KFolder);
// Runs work, which reads its rows in a short transaction and then writes an archive from
// the files they name outside it, again when a file went away in between: the change
// that removed it changed the rows too, and the next run reads them afresh. When others
// keep changing them, the request is answered "busy, try again" (EStandInBusy), as one
// that waited too long for the store: nothing failed, the client only asks again later.
constexpr int KFreshRowsAttempts = 5;
template <class TWork>
auto WithFreshRows(TWork work) -> decltype(work())
{
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const TArchiveSourceGone&) {
            if (attempt == KFreshRowsAttempts)
                throw EStandInBusy("the files of an archive kept changing while it was written");
        }
    }
}
// Removes the temporary files of the family that belong to ownerId.
void RemoveFilesOf(const StandInServer& server, const std::string& ownerId, const char* family = KFolder);
// Serves a kept file of the family by the "name" in the query; plain names only.
StandInReply ServeKeptFile(const StandInRequest& r, const StandInServer& server, const char* family,
                           const std::string& contentType = "application/zip");
// A new identifier: 24 lower-case hexadecimal characters.
std::string NewId();
// The kept file of a revision's archive (empty for revision 0, the empty project).
std::string RevisionArchiveName(TStandInStore& s, const std::string& projectId, std::int64_t rev);
// 128 bits from the system's secure generator as 32 lower-case hexadecimal characters: the
// part of a kept file's name that no one guesses (its address is all a download needs).
std::string RandomName();
// Entry name -> MD5 of a revision.
std::map<std::string, std::string> RevisionEntries(TStandInStore& s, const std::string& projectId, std::int64_t rev);

// The clock of revisions, in milliseconds since the epoch; tests set their own.
void SetClockMs(std::function<std::int64_t()> clock);
std::int64_t NowMs();

} // namespace personalcloud

void AddPersonalCloudRoutes(StandInServer& server, TAccountService& accounts);
