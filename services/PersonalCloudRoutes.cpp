// The sync routes of the personal cloud. A pre-sync finds the revision the client last
// had (its base) from the time its file was saved, with the clocks of both sides
// aligned, and answers what exists only locally ("push") and only in the cloud ("pull")
// relative to that base. Entries that are alike on both sides are in neither list.
#include "PersonalCloudRoutes.h"
#include "AccountService.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "StandInWork.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "StandInDisk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cctype>
#include <chrono>
#include <mutex>
#include <set>
#include <vector>

namespace personalcloud {

namespace {

std::mutex GClockLock;
std::function<std::int64_t()> GClock;

// Page count and platform of a project archive, from its "Main.wfk".
struct TArchiveFacts {
    std::int64_t pageCount = 0;
    std::string platform = "WtMobile";
};

void CountPages(const pugi::xml_node& AParent, std::int64_t& ACount)
{
    for (pugi::xml_node page : AParent.children("page")) {
        if (QString::fromUtf8(page.attribute("isfolder").value()).compare(QStringLiteral("True"), Qt::CaseInsensitive) != 0)
            ++ACount;
        CountPages(page, ACount);
    }
}

TArchiveFacts ReadFacts(const QByteArray& AArchive)
{
    QByteArray main;
    try {
        main = ZipEntryBytes(AArchive, QStringLiteral("Main.wfk"));
    } catch (const EZipRawError& e) {
        throw TCloudRefusal { KCodeRefused, "The project archive is not readable: " + e.Message().toStdString() };
    }
    pugi::xml_document doc;
    standinbounds::LoadRequestXml(doc, main, "The project index Main.wfk is not readable.");
    TArchiveFacts facts;
    const pugi::xml_node project = doc.child("project");
    CountPages(project.child("pages"), facts.pageCount);
    const std::string platform = project.child("params").child("projectParam").attribute("platform").value();
    if (!platform.empty())
        facts.platform = platform;
    return facts;
}

using TIndex = std::map<std::string, std::string>;   // entry name -> MD5

// What one account keeps: projects (their revisions: the server's quotas).
constexpr std::int64_t KMaxProjects = 500;

TIndex ParseClientIndex(const std::string& AText)
{
    Json index = Json::parse(AText, nullptr, false);
    if (!index.is_array())
        throw TCloudRefusal { KCodeRefused, "The file index is not readable." };
    TIndex out;
    for (const Json& e : index) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("MD5") || !e["MD5"].is_string())
            throw TCloudRefusal { KCodeRefused, "The file index is not readable." };
        std::string md5 = e["MD5"].get<std::string>();
        for (char& c : md5)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        out[e["name"].get<std::string>()] = md5;
    }
    return out;
}

// What changed from AFrom to ATo, leaving out every entry that AOther already holds as
// ATo has it (and removals that AOther has made too). Null when nothing is left.
Json Diff(const TIndex& AFrom, const TIndex& ATo, const TIndex& AOther)
{
    Json added = Json::array(), updated = Json::array(), removed = Json::array();
    for (const auto& [name, md5] : ATo) {
        auto other = AOther.find(name);
        if (other != AOther.end() && other->second == md5)
            continue;
        auto from = AFrom.find(name);
        if (from == AFrom.end())
            added.push_back({ { "name", name } });
        else if (from->second != md5)
            updated.push_back({ { "name", name } });
    }
    for (const auto& [name, md5] : AFrom)
        if (!ATo.count(name) && AOther.count(name))
            removed.push_back({ { "name", name } });
    if (added.empty() && updated.empty() && removed.empty())
        return nullptr;
    Json diff;
    diff["index"] = { { "added", added }, { "updated", updated }, { "removed", removed } };
    return diff;
}

// The entry names of one list ("added", "updated" or "removed") of a diff text.
std::vector<std::string> DiffNames(const Json& ADiff, const char* AList)
{
    std::vector<std::string> out;
    if (!ADiff.is_object() || !ADiff.contains("index") || !ADiff["index"].is_object())
        return out;
    const Json& index = ADiff["index"];
    if (!index.contains(AList) || !index[AList].is_array())
        return out;
    for (const Json& e : index[AList])
        if (e.is_object() && e.contains("name") && e["name"].is_string())
            out.push_back(e["name"].get<std::string>());
    return out;
}

Json ParseDiff(const std::string& AText)
{
    if (AText.empty())
        return nullptr;
    Json diff = Json::parse(AText, nullptr, false);
    if (diff.is_discarded())
        throw TCloudRefusal { KCodeRefused, "The diff is not readable." };
    return diff;
}

// A client time "yyyy-MM-ddTHH:mm:ss.zzzZ" in milliseconds; refuses another form.
std::int64_t ClientTimeMs(const std::string& AText, const char* AField)
{
    QDateTime t = QDateTime::fromString(QString::fromStdString(AText), Qt::ISODateWithMs);
    if (!t.isValid())
        throw TCloudRefusal { KCodeRefused, std::string("The field ") + AField + " is not a time." };
    return t.toMSecsSinceEpoch();
}

QString FilesFolder(const StandInServer& server, const char* family)
{
    QString folder = server.dataFolder();
    if (folder.isEmpty())
        folder = QDir::tempPath() + QStringLiteral("/wirefold-standin-%1").arg(QCoreApplication::applicationPid());
    folder += QLatin1Char('/') + QLatin1String(family);
    QDir().mkpath(folder);
    return folder;
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != ".."
        && name.find('\0') == std::string::npos;
}

Json ProjectJson(const TCloudProjectRow& p, TStandInStore& s)
{
    Json j;
    j["ID"] = p.id;
    j["Title"] = p.title;
    j["Key"] = p.shareKey;
    j["Published"] = p.published;
    j["Version"] = "2.9";
    j["PageVersion"] = "5.3";
    j["ShareURL"] = p.shareUrl;
    j["Password"] = p.password;
    j["Platform"] = p.platform;
    if (auto row = s.QueryOne("SELECT add_time FROM cloud_revisions WHERE project_id = ? AND rev = ?", { p.id, p.latestRev }))
        j["LatestVersionTime"] = TStandInStore::Int((*row)[0]) / 1000;
    return j;
}

TCloudProjectRow RowOf(const TSqlRow& row)
{
    TCloudProjectRow p;
    p.id = TStandInStore::Text(row[0]);
    p.owner = TStandInStore::Int(row[1]);
    p.localId = TStandInStore::Text(row[2]);
    p.title = TStandInStore::Text(row[3]);
    p.platform = TStandInStore::Text(row[4]);
    p.published = TStandInStore::Int(row[5]) != 0;
    p.shareKey = TStandInStore::Text(row[6]);
    p.shareUrl = TStandInStore::Text(row[7]);
    p.password = TStandInStore::Text(row[8]);
    p.config = TStandInStore::Text(row[9]);
    p.latestRev = TStandInStore::Int(row[10]);
    return p;
}

constexpr const char* KProjectColumns =
    "SELECT id, owner, local_id, title, platform, published, share_key, share_url, password, config, latest_rev"
    " FROM cloud_projects";

std::int64_t LatestTimeSecs(TStandInStore& s, const TCloudProjectRow& p)
{
    auto row = s.QueryOne("SELECT add_time FROM cloud_revisions WHERE project_id = ? AND rev = ?", { p.id, p.latestRev });
    return row ? TStandInStore::Int((*row)[0]) / 1000 : 0;
}

std::int64_t LatestPageCount(TStandInStore& s, const TCloudProjectRow& p)
{
    auto row = s.QueryOne("SELECT page_count FROM cloud_revisions WHERE project_id = ? AND rev = ?", { p.id, p.latestRev });
    return row ? TStandInStore::Int((*row)[0]) : 0;
}

QSet<QString> NameSet(const std::vector<std::string>& ANames)
{
    QSet<QString> out;
    for (const std::string& n : ANames)
        out.insert(QString::fromStdString(n));
    return out;
}

} // namespace

void SetClockMs(std::function<std::int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(GClockLock);
    GClock = std::move(clock);
}

std::int64_t NowMs()
{
    {
        std::lock_guard<std::mutex> lock(GClockLock);
        if (GClock)
            return GClock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string Param(const StandInRequest& r, const std::string& name)
{
    return r.hasField(name) ? r.fieldValue(name) : r.queryValue(name);
}

std::vector<std::string> SplitList(const std::string& text)
{
    constexpr const char* KSpace = " \t\r\n";
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t first = text.find_first_not_of(KSpace, start);
        if (first != std::string::npos && first < end)
            out.push_back(text.substr(first, text.find_last_not_of(KSpace, end - 1) - first + 1));
        start = end + 1;
    }
    return out;
}

std::int64_t CallerOf(TStandInStore& s, const StandInRequest& r)
{
    const std::int64_t user = TAccountService::SessionUser(s, Param(r, "Token"));
    if (!user)
        throw TCloudRefusal { TAccountService::KCodeNotSignedIn, "Please sign in again." };
    return user;
}

TCloudProjectRow ProjectById(TStandInStore& s, std::int64_t owner, const std::string& cloudId)
{
    auto row = cloudId.empty() ? std::nullopt
                               : s.QueryOne(std::string(KProjectColumns) + " WHERE id = ? AND owner = ?", { cloudId, owner });
    if (!row)
        throw TCloudRefusal { KCodeRefused, "The cloud project does not exist." };
    return RowOf(*row);
}

std::optional<TCloudProjectRow> ProjectByLocalId(TStandInStore& s, std::int64_t owner, const std::string& localId)
{
    if (localId.empty())
        return std::nullopt;
    auto row = s.QueryOne(std::string(KProjectColumns) + " WHERE local_id = ? AND owner = ?", { localId, owner });
    if (!row)
        return std::nullopt;
    return RowOf(*row);
}

StandInReply TopLevel(Json fields)
{
    Json j;
    j["code"] = 0;
    j["message"] = "";
    for (auto it = fields.begin(); it != fields.end(); ++it)
        j[it.key()] = it.value();
    StandInReply reply;
    reply.body = j.dump(-1, ' ', true, Json::error_handler_t::replace);
    return reply;
}

StandInReply Guarded(TStandInStore& s, const std::function<StandInReply()>& work)
{
    return Refusing([&] {
        StandInReply reply;
        s.Transaction([&] { reply = work(); });
        return reply;
    });
}

StandInReply Refusing(const std::function<StandInReply()>& work)
{
    StandInReply reply;
    try {
        reply = work();
    } catch (const TCloudRefusal& refusal) {
        Json j;
        j["code"] = refusal.code;
        j["message"] = refusal.message;
        reply = StandInReply();
        reply.status = refusal.status;
        reply.body = j.dump(-1, ' ', true, Json::error_handler_t::replace);
    }
    return reply;
}

QString FilePath(const StandInServer& server, const std::string& name, const char* family)
{
    return FilesFolder(server, family) + QLatin1Char('/') + QString::fromStdString(name);
}

std::string FileUrl(const StandInServer& server, const std::string& name, const char* family)
{
    return server.baseUrl().toStdString() + "/files/" + family + "?name=" + name;
}

std::string KeptFileName(const std::string& prefix)
{
    return prefix + "-" + RandomName() + ".zip";
}

std::string KeepFile(const StandInServer& server, const std::string& prefix, const QByteArray& bytes, const char* family)
{
    const std::string name = KeptFileName(prefix);
    standindisk::SaveWholeFile(FilePath(server, name, family), bytes.constData(), bytes.size());
    return name;
}

namespace {

// The name prefix of a new temporary file of ownerId for the account:
// "<ownerId>~<kind>-a<account>". The family's files past their age go first, then the
// oldest beyond the family's bytes and the account's count and bytes that had their time
// to be fetched; when the account or the family is still at its bound, the request is
// answered busy rather than a fresh file of anyone's going.
std::string TemporaryPrefix(const StandInServer& server, std::int64_t account, const std::string& ownerId,
                            const std::string& kind, const char* family)
{
    const QString folder = FilesFolder(server, family);
    const TStandInQuotas& quotas = server.quotas();
    const standinquota::TKeptFiles all = standinquota::Expire(folder, KTemporaryAgeSecs, std::numeric_limits<int>::max(),
                                                              quotas.maxTemporaryBytes, { QStringLiteral("*~*") },
                                                              quotas.temporaryFetchSecs);
    const std::string prefix = ownerId + "~" + kind + "-a" + std::to_string(account);
    const standinquota::TKeptFiles mine =
        standinquota::Expire(folder, KTemporaryAgeSecs, quotas.maxTemporariesPerAccount - 1, quotas.maxTemporaryBytesPerAccount,
                             { QString::fromStdString("*~*-a" + std::to_string(account) + "-*") }, quotas.temporaryFetchSecs);
    if (mine.files >= quotas.maxTemporariesPerAccount || mine.bytes >= quotas.maxTemporaryBytesPerAccount
        || all.bytes >= quotas.maxTemporaryBytes)
        throw EStandInBusy("temporary files of account " + std::to_string(account) + " or of " + family + " at their bound");
    return prefix;
}

} // namespace

std::string KeepTemporaryArchive(const StandInServer& server, std::int64_t account, const std::string& ownerId,
                                 const std::string& kind, const std::vector<TZipFileEntry>& entries, const char* family)
{
    const std::string name = TemporaryPrefix(server, account, ownerId, kind, family) + "-" + RandomName() + ".zip";
    try {
        WriteZipArchiveFile(FilePath(server, name, family), entries);
    } catch (const EZipRawError& e) {
        for (const TZipFileEntry& entry : entries)
            if (!entry.File.isEmpty() && !QFileInfo::exists(entry.File))
                throw TArchiveSourceGone {};
        throw std::runtime_error("cannot write " + name + ": " + e.Message().toStdString());
    }
    return name;
}

void RemoveFilesOf(const StandInServer& server, const std::string& ownerId, const char* family)
{
    // Owner IDs are plain names without "~" or wildcards, so the pattern matches only theirs.
    if (!IsPlainName(ownerId) || ownerId.find_first_of("~*?[") != std::string::npos)
        return;
    const QDir folder(FilesFolder(server, family));
    for (const QString& name : folder.entryList({ QString::fromStdString(ownerId) + QStringLiteral("~*") }, QDir::Files))
        QFile::remove(folder.filePath(name));
}

QByteArray ReadKeptFile(const StandInServer& server, const std::string& name, const char* family)
{
    if (name.empty())
        return {};
    QFile file(FilePath(server, name, family));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + name);
    return file.readAll();
}

StandInReply ServeKeptFile(const StandInRequest& r, const StandInServer& server, const char* family,
                           const std::string& contentType)
{
    const std::string name = r.queryValue("name");
    if (!IsPlainName(name))
        return StandInServer::failure(400, "Bad file name.");
    const QString path = FilePath(server, name, family);
    StandInReply reply = StandInServer::fileReply(path, contentType);
    // A temporary archive that is being fetched had its time: from now on it may give way
    // to its account's next ones (the reply holds the file open, so its fetch goes on
    // whatever becomes of the name), while those not fetched yet keep theirs.
    if (reply.file && name.find('~') != std::string::npos) {
        const QDateTime had = QDateTime::currentDateTimeUtc().addSecs(-server.quotas().temporaryFetchSecs - 1);
        if (reply.file->fileTime(QFileDevice::FileModificationTime) > had)
            reply.file->setFileTime(had, QFileDevice::FileModificationTime);
    }
    return reply;
}

std::string NewId()
{
    return QUuid::createUuid().toRfc4122().toHex().left(24).toStdString();
}

std::string RandomName()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex().toStdString();
}

std::string RevisionArchiveName(TStandInStore& s, const std::string& projectId, std::int64_t rev)
{
    if (rev <= 0)
        return {};
    auto row = s.QueryOne("SELECT archive FROM cloud_revisions WHERE project_id = ? AND rev = ?", { projectId, rev });
    if (!row)
        throw TCloudRefusal { KCodeRefused, "The revision does not exist." };
    return TStandInStore::Text((*row)[0]);
}



std::map<std::string, std::string> RevisionEntries(TStandInStore& s, const std::string& projectId, std::int64_t rev)
{
    std::map<std::string, std::string> out;
    for (const auto& row : s.Query("SELECT name, md5 FROM cloud_entry_spans WHERE project_id = ? AND since <= ?"
                                   " AND (until IS NULL OR until > ?)",
                                   { projectId, rev, rev }))
        out[TStandInStore::Text(row[0])] = TStandInStore::Text(row[1]);
    return out;
}

namespace {

// Of the entries named (in either list), those the latest revision holds: their spans are
// still open. One look-up by the key per name, however many entries the project holds: the
// "+" keeps the store from taking the index of open spans instead, which holds every entry.
TIndex LatestEntriesNamed(TStandInStore& s, const std::string& projectId, const TIndex& pushed,
                          const std::set<std::string>& removed)
{
    TIndex out;
    const auto look = [&](const std::string& name) {
        if (const auto row = s.QueryOne("SELECT md5 FROM cloud_entry_spans WHERE project_id = ? AND name = ? AND +until IS NULL",
                                        { projectId, name }))
            out[name] = TStandInStore::Text((*row)[0]);
    };
    for (const auto& entry : pushed)
        look(entry.first);
    for (const std::string& name : removed)
        look(name);
    return out;
}

// An entry as one revision after another holds it alike: from revision `since` up to,
// not including, `until` (still held by the latest revision when there is none).
struct TSpan {
    std::string name, md5;
    std::int64_t since = 0;
    std::optional<std::int64_t> until;
};

std::vector<TSpan> ProjectSpans(TStandInStore& s, const std::string& projectId)
{
    std::vector<TSpan> out;
    for (auto& row : s.Query("SELECT name, md5, since, until FROM cloud_entry_spans WHERE project_id = ?", { projectId })) {
        TSpan span { std::move(std::get<std::string>(row[0])), std::move(std::get<std::string>(row[1])),
                     TStandInStore::Int(row[2]), std::nullopt };
        if (!std::holds_alternative<std::nullptr_t>(row[3]))
            span.until = TStandInStore::Int(row[3]);
        out.push_back(std::move(span));
    }
    return out;
}

// Revisions kept the old way, every entry's row again for every revision, become spans:
// one project at a time, each in a transaction of its own, so that a start that stops
// half-way goes on with the projects left at the next start.
void MigrateEntryRows(TStandInStore& s)
{
    bool old = false;
    s.Transaction([&] { old = s.QueryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'cloud_entries'").has_value(); });
    if (!old)
        return;
    for (;;) {
        bool more = false;
        s.Transaction([&] {
            const auto next = s.QueryOne("SELECT project_id FROM cloud_entries LIMIT 1");
            if (!next)
                return;
            more = true;
            const std::string project = TStandInStore::Text((*next)[0]);
            const auto latest = s.QueryOne("SELECT latest_rev FROM cloud_projects WHERE id = ?", { project });
            if (latest) {
                // The spans open after the revision walked last, with the revision they began in.
                std::map<std::string, std::pair<std::string, std::int64_t>> open;
                const auto close = [&](const std::string& name, const std::pair<std::string, std::int64_t>& span,
                                       std::int64_t until) {
                    s.Exec("INSERT INTO cloud_entry_spans (project_id, name, md5, since, until) VALUES (?, ?, ?, ?, ?)",
                           { project, name, span.first, span.second, until });
                };
                std::int64_t previous = -1;
                for (const auto& revRow :
                     s.Query("SELECT DISTINCT rev FROM cloud_entries WHERE project_id = ? ORDER BY rev", { project })) {
                    const std::int64_t rev = TStandInStore::Int(revRow[0]);
                    if (previous >= 0 && rev != previous + 1) {
                        for (const auto& [name, span] : open)
                            close(name, span, previous + 1);
                        open.clear();
                    }
                    TIndex entries;
                    for (auto& row : s.Query("SELECT name, md5 FROM cloud_entries WHERE project_id = ? AND rev = ?",
                                             { project, rev }))
                        entries[TStandInStore::Text(row[0])] = TStandInStore::Text(row[1]);
                    for (auto it = open.begin(); it != open.end();) {
                        const auto now = entries.find(it->first);
                        if (now != entries.end() && now->second == it->second.first) {
                            entries.erase(now);
                            ++it;
                        } else {
                            close(it->first, it->second, rev);
                            it = open.erase(it);
                        }
                    }
                    for (auto& [name, md5] : entries)
                        open[name] = { std::move(md5), rev };
                    previous = rev;
                }
                const std::int64_t latestRev = TStandInStore::Int((*latest)[0]);
                for (const auto& [name, span] : open) {
                    if (previous >= latestRev)
                        s.Exec("INSERT INTO cloud_entry_spans (project_id, name, md5, since) VALUES (?, ?, ?, ?)",
                               { project, name, span.first, span.second });
                    else
                        close(name, span, previous + 1);
                }
            }
            s.Exec("DELETE FROM cloud_entries WHERE project_id = ?", { project });
        });
        if (!more)
            break;
    }
    s.Transaction([&] { s.Exec("DROP TABLE cloud_entries"); });
}

void CreateTables(TStandInStore& s)
{
    s.Transaction([&s] {
        s.Exec("CREATE TABLE IF NOT EXISTS cloud_projects (id TEXT PRIMARY KEY, owner INTEGER NOT NULL,"
               " local_id TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', platform TEXT NOT NULL DEFAULT 'WtMobile',"
               " published INTEGER NOT NULL DEFAULT 0, share_key TEXT NOT NULL DEFAULT '',"
               " share_url TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '', config TEXT NOT NULL DEFAULT '',"
               " latest_rev INTEGER NOT NULL DEFAULT 0, UNIQUE (owner, local_id))");
        // add_time in milliseconds since the epoch; archive is the kept file's name.
        s.Exec("CREATE TABLE IF NOT EXISTS cloud_revisions (project_id TEXT NOT NULL, rev INTEGER NOT NULL,"
               " add_time INTEGER NOT NULL, message TEXT NOT NULL DEFAULT '', archive TEXT NOT NULL,"
               " page_count INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (project_id, rev))");
        // The MD5 of each entry of a project's revisions: one row for a run of revisions
        // that hold the entry alike, so that a push adds rows only for what it changed.
        s.Exec("CREATE TABLE IF NOT EXISTS cloud_entry_spans (project_id TEXT NOT NULL, name TEXT NOT NULL,"
               " md5 TEXT NOT NULL, since INTEGER NOT NULL, until INTEGER, PRIMARY KEY (project_id, name, since))");
        s.Exec("CREATE INDEX IF NOT EXISTS cloud_entry_spans_until ON cloud_entry_spans (project_id, until)");
    });
    MigrateEntryRows(s);
}

// The revision the client last had. Only revisions added at or before the client's save
// time (in the service's clock) can be it (candidates, in order); of those, the one whose
// entries the client holds most of. A tie goes to the older one: then both sides' changes
// of an entry show as a conflict the user decides, rather than one side silently
// replacing the other. Each span the client holds alike counts once for every candidate
// it covers, so the spans are walked once, however many revisions there are.
std::int64_t BaseRevision(const std::vector<std::int64_t>& candidates, const std::vector<TSpan>& spans, const TIndex& client)
{
    if (candidates.empty())
        return 0;
    std::vector<std::int64_t> change(candidates.size() + 1, 0);
    for (const TSpan& span : spans) {
        const auto held = client.find(span.name);
        if (held == client.end() || held->second != span.md5)
            continue;
        const auto from = std::lower_bound(candidates.begin(), candidates.end(), span.since);
        const auto to = span.until ? std::lower_bound(from, candidates.end(), *span.until) : candidates.end();
        ++change[size_t(from - candidates.begin())];
        --change[size_t(to - candidates.begin())];
    }
    std::int64_t best = 0, bestScore = -1, score = 0;
    for (size_t i = 0; i < candidates.size(); ++i) {
        score += change[i];
        if (score > bestScore) {
            best = candidates[i];
            bestScore = score;
        }
    }
    return best;
}

// The entries of revision rev (none for revision 0) and of the latest revision.
TIndex EntriesAt(const std::vector<TSpan>& spans, std::int64_t rev)
{
    TIndex out;
    for (const TSpan& span : spans)
        if (rev > 0 && span.since <= rev && (!span.until || *span.until > rev))
            out[span.name] = span.md5;
    return out;
}

TIndex LatestOf(const std::vector<TSpan>& spans)
{
    TIndex out;
    for (const TSpan& span : spans)
        if (!span.until)
            out[span.name] = span.md5;
    return out;
}

StandInReply PreSync(const StandInRequest& r, TStandInStore& s)
{
    // The rows are read in one transaction; the client's index is read and compared after it.
    return Refusing([&] {
        TIndex client;
        std::optional<TCloudProjectRow> project;
        std::vector<std::int64_t> candidates;
        std::vector<TSpan> spans;
        std::int64_t pageCount = 0, latestTime = 0;
        s.Transaction([&] {
            const std::int64_t owner = CallerOf(s, r);
            const std::int64_t clientNow = ClientTimeMs(Param(r, "currentTime"), "currentTime");
            const std::int64_t clientSaved = ClientTimeMs(Param(r, "updateTime"), "updateTime");
            const std::int64_t savedAt = clientSaved + (NowMs() - clientNow);
            project = ProjectByLocalId(s, owner, Param(r, "id"));
            if (!project)
                return;
            for (const auto& row : s.Query("SELECT rev FROM cloud_revisions WHERE project_id = ? AND add_time <= ? ORDER BY rev",
                                           { project->id, savedAt }))
                candidates.push_back(TStandInStore::Int(row[0]));
            spans = ProjectSpans(s, project->id);
            pageCount = LatestPageCount(s, *project);
            latestTime = LatestTimeSecs(s, *project);
        });
        client = ParseClientIndex(Param(r, "index"));
        Json fields;
        if (!project) {
            fields["push"] = Diff({}, client, {});
            fields["pull"] = nullptr;
            fields["ID"] = "";
            fields["latestVersionPageCount"] = 0;
            fields["latestVersionTime"] = 0;
            fields["latestVersion"] = 0;
            return TopLevel(fields);
        }
        const TIndex base = EntriesAt(spans, BaseRevision(candidates, spans, client));
        const TIndex latest = LatestOf(spans);
        fields["push"] = Diff(base, client, latest);
        fields["pull"] = Diff(base, latest, client);
        fields["ID"] = project->id;
        fields["latestVersionPageCount"] = pageCount;
        fields["latestVersionTime"] = latestTime;
        // The revision this comparison saw; a push names it back.
        fields["latestVersion"] = project->latestRev;
        return TopLevel(fields);
    });
}

StandInReply Push(const StandInRequest& r, TStandInStore& s, StandInServer& server)
{
    // The rows are read and written in short transactions; digesting, merging and keeping
    // the archive run between them, outside the store's lock, so that one large push holds
    // up no one else. Only the patch's entries are digested, and only their rows (and those
    // of the entries it removes) are read and written: the merged archive's other entries
    // are the latest revision's, whose spans stay open. What a push does under the lock
    // grows with what it changes, never with the project's entries.
    return Refusing([&] {
        const std::string localId = Param(r, "id");
        std::int64_t owner = 0;
        std::optional<TCloudProjectRow> project;
        std::string baseArchive;
        s.Transaction([&] {
            owner = CallerOf(s, r);
            project = ProjectByLocalId(s, owner, localId);
            if (!project)
                return;
            baseArchive = RevisionArchiveName(s, project->id, project->latestRev);
        });
        if (localId.empty())
            throw TCloudRefusal { KCodeRefused, "The project ID is missing." };
        const StandInFile* patch = nullptr;
        for (const StandInFile& f : r.files)
            if (f.field == "patch")
                patch = &f;
        if (!patch)
            throw TCloudRefusal { KCodeRefused, "No patch received." };
        const QByteArray patchBytes = patch->bytes();
        standinbounds::CheckArchive(patchBytes, "patch");
        const Json diff = ParseDiff(Param(r, "diff"));
        // A push that names the revision its comparison saw never replaces a newer one
        // unseen (another device pushed meanwhile). One without it is taken as before.
        if ((r.hasField("baseVersion") || r.hasQuery("baseVersion"))
            && Param(r, "baseVersion") != std::to_string(project ? project->latestRev : 0))
            throw TCloudRefusal { KCodeNewerRevision, "The cloud copy changed since your comparison. Please sync again." };
        TCloudProjectRow p;
        if (project) {
            p = *project;
        } else {
            p.id = NewId();
            p.owner = owner;
            p.localId = localId;
        }
        // What the push changes: its entries (the first of a name, as the merge takes it), and
        // the entries it removes that it does not hold.
        TIndex pushed;
        try {
            for (const TZipEntryDigest& e :
                 ZipEntryDigests(patchBytes, { QString::fromLatin1(KThumbnailFolder) }, standinbounds::KMaxArchiveEntries))
                pushed.emplace(e.Name.toStdString(), e.MD5.toStdString());
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The patch is not a readable archive: " + e.Message().toStdString() };
        }
        const QSet<QString> removedNames = NameSet(DiffNames(diff, "removed"));
        std::set<std::string> removed;
        for (const QString& name : removedNames)
            if (!pushed.count(name.toStdString()))
                removed.insert(name.toStdString());
        // The latest revision's digests of just those entries.
        TIndex latest;
        if (project)
            s.Transaction([&] { latest = LatestEntriesNamed(s, p.id, pushed, removed); });
        // The merged archive is written straight to the revision's file and read from there:
        // neither it nor the one it is merged into is held in memory.
        const std::int64_t rev = p.latestRev + 1;
        const std::string archive = KeptFileName(p.id + "-r" + std::to_string(rev));
        struct TUnlessKept {
            QString path;
            bool kept = false;
            ~TUnlessKept()
            {
                if (!kept)
                    QFile::remove(path);
            }
        } written { FilePath(server, archive) };
        // Nothing changed: no revision, and no copy of every entry's row; a new title is kept.
        if (project && p.latestRev > 0
            && std::none_of(removed.begin(), removed.end(), [&](const std::string& name) { return latest.count(name) > 0; })
            && std::all_of(pushed.begin(), pushed.end(), [&](const auto& e) {
                   const auto it = latest.find(e.first);
                   return it != latest.end() && it->second == e.second;
               })) {
            if (const std::string title = Param(r, "title"); title != p.title)
                s.Transaction([&] { s.Exec("UPDATE cloud_projects SET title = ? WHERE id = ?", { title, p.id }); });
            return TopLevel({ { "ID", p.id } });
        }
        std::optional<standinwork::TMappedFile> merged;
        try {
            std::optional<standinwork::TMappedFile> base;
            if (!baseArchive.empty())
                base.emplace(FilePath(server, baseArchive));
            MergeZipRawToFile(base ? base->Bytes() : QByteArray(), patchBytes, removedNames, written.path);
            merged.emplace(written.path);
        } catch (const EZipRawError& e) {
            throw TCloudRefusal { KCodeRefused, "The patch is not a readable archive: " + e.Message().toStdString() };
        }
        if (merged->Size() > server.quotas().maxProjectBytes)
            throw TCloudRefusal { KCodeRefused, "The project would be larger than the "
                                                    + std::to_string(server.quotas().maxProjectBytes >> 20)
                                                    + " MiB a cloud project may take." };
        standinbounds::CheckArchive(merged->Bytes(), "project", std::numeric_limits<qint64>::max());
        const TArchiveFacts facts = ReadFacts(merged->Bytes());
        const qint64 archiveBytes = merged->Size();
        merged.reset();
        const std::string title = Param(r, "title");
        std::vector<std::string> trimmed;
        try {
            s.Transaction([&] {
                // Another push of the same project came first: this one's base is gone.
                const auto now = ProjectByLocalId(s, owner, localId);
                if (now.has_value() != project.has_value() || (now && now->latestRev != p.latestRev))
                    throw TCloudRefusal { KCodeNewerRevision, "The cloud project changed meanwhile. Please sync again." };
                if (!project
                    && TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM cloud_projects WHERE owner = ?", { owner }))[0])
                        >= KMaxProjects)
                    throw TCloudRefusal { KCodeRefused, "Your cloud holds as many projects as an account may keep.", 403 };
                // The oldest revisions beyond those a project keeps, in number and in bytes, go.
                std::vector<std::pair<std::int64_t, qint64>> held { { rev, archiveBytes } };
                std::map<std::int64_t, std::string> names;
                const QString folder = QFileInfo(written.path).path() + QLatin1Char('/');
                for (const auto& row : s.Query("SELECT rev, archive FROM cloud_revisions WHERE project_id = ? ORDER BY rev DESC",
                                               { p.id })) {
                    names[TStandInStore::Int(row[0])] = TStandInStore::Text(row[1]);
                    held.emplace_back(TStandInStore::Int(row[0]),
                                      standinquota::FileBytes(folder + QString::fromStdString(TStandInStore::Text(row[1]))));
                }
                const std::vector<std::int64_t> gone = standinquota::RevisionsBeyond(server.quotas(), held);
                for (const std::int64_t old : gone) {
                    trimmed.push_back(names[old]);
                    s.Exec("DELETE FROM cloud_revisions WHERE project_id = ? AND rev = ?", { p.id, old });
                }
                // Spans that ended before the oldest revision kept go with them.
                if (!gone.empty())
                    s.Exec("DELETE FROM cloud_entry_spans WHERE project_id = ? AND until <= ?",
                           { p.id, held[held.size() - gone.size() - 1].first });
                if (project)
                    s.Exec("UPDATE cloud_projects SET title = ?, platform = ?, latest_rev = ? WHERE id = ?",
                           { title, facts.platform, rev, p.id });
                else
                    s.Exec("INSERT INTO cloud_projects (id, owner, local_id, title, platform, latest_rev) VALUES (?, ?, ?, ?, ?, ?)",
                           { p.id, owner, localId, title, facts.platform, rev });
                s.Exec("INSERT INTO cloud_revisions (project_id, rev, add_time, message, archive, page_count) VALUES (?, ?, ?, ?, ?, ?)",
                       { p.id, rev, NowMs(), Param(r, "message"), archive, facts.pageCount });
                // Only what changed from the latest revision (whose rows are as read: the
                // check above saw no push in between) ends a span or begins one, each found by
                // the key ("+": not through the index of every open span).
                for (const auto& [name, md5] : latest)
                    if (const auto it = pushed.find(name); it == pushed.end() || it->second != md5)
                        s.Exec("UPDATE cloud_entry_spans SET until = ? WHERE project_id = ? AND name = ? AND +until IS NULL",
                               { rev, p.id, name });
                for (const auto& [name, md5] : pushed)
                    if (const auto it = latest.find(name); it == latest.end() || it->second != md5)
                        s.Exec("INSERT INTO cloud_entry_spans (project_id, name, md5, since) VALUES (?, ?, ?, ?)",
                               { p.id, name, md5, rev });
            });
        } catch (...) {
            QFile::remove(FilePath(server, archive));
            throw;
        }
        written.kept = true;
        for (const std::string& f : trimmed)
            QFile::remove(FilePath(server, f));
        return TopLevel({ { "ID", p.id } });
    });
}

StandInReply Pull(const StandInRequest& r, TStandInStore& s, StandInServer& server)
{
    // The rows are read under the store's lock; the patch is written outside it, entry by
    // entry from the kept archive, which is never read whole.
    return Refusing([&] {
        return WithFreshRows([&] {
            std::optional<TCloudProjectRow> project;
            std::int64_t caller = 0;
            std::string archive;
            s.Transaction([&] {
                caller = CallerOf(s, r);
                project = ProjectByLocalId(s, caller, Param(r, "id"));
                if (!project)
                    throw TCloudRefusal { KCodeRefused, "The cloud project does not exist." };
                archive = RevisionArchiveName(s, project->id, project->latestRev);
            });
            const Json diff = ParseDiff(Param(r, "diff"));
            QSet<QString> names = NameSet(DiffNames(diff, "added"));
            names.unite(NameSet(DiffNames(diff, "updated")));
            std::vector<TZipFileEntry> entries;
            if (!archive.empty())
                for (const QString& name : names)
                    entries.push_back({ name, FilePath(server, archive), {}, true });
            const std::string name = KeepTemporaryArchive(server, caller, project->id, "pull", entries);
            return TopLevel({ { "ID", project->id }, { "URL", FileUrl(server, name) } });
        });
    });
}

void Register(StandInServer& server, TAccountService& accounts)
{
    TStandInStore* db = &accounts.Store();
    CreateTables(*db);

    server.addRoute("POST", "/sync/preSync", { [db](const StandInRequest& r, StandInServer&) { return PreSync(r, *db); } });
    server.addRoute("POST", "/sync/push",
                    { [db](const StandInRequest& r, StandInServer& sv) { return Push(r, *db, sv); }, false, false,
                      KTransferBodyLimit });
    server.addRoute("POST", "/sync/pull", { [db](const StandInRequest& r, StandInServer& sv) { return Pull(r, *db, sv); } });

    server.addRoute("POST", "/sync/exists", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const std::int64_t owner = CallerOf(*db, r);
            const auto project = ProjectByLocalId(*db, owner, Param(r, "id"));
            return TopLevel({ { "exist", project.has_value() }, { "ID", project ? project->id : std::string() } });
        });
    } });

    server.addRoute("GET", "/sync/list", { [db](const StandInRequest& r, StandInServer&) {
        return Guarded(*db, [&] {
            const std::int64_t owner = CallerOf(*db, r);
            Json projects = Json::array();
            for (const auto& row : db->Query(std::string(KProjectColumns) + " WHERE owner = ? ORDER BY rowid", { owner }))
                projects.push_back(ProjectJson(RowOf(row), *db));
            return TopLevel({ { "projects", projects } });
        });
    } });

    server.addRoute("GET", "/sync/delete", { [db](const StandInRequest& r, StandInServer& sv) {
        std::vector<std::string> files;
        std::optional<TCloudProjectRow> deleted;
        StandInReply reply = Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), Param(r, "ID"));
            deleted = p;
            for (const auto& row : db->Query("SELECT archive FROM cloud_revisions WHERE project_id = ?", { p.id }))
                files.push_back(TStandInStore::Text(row[0]));
            db->Exec("DELETE FROM cloud_entry_spans WHERE project_id = ?", { p.id });
            db->Exec("DELETE FROM cloud_revisions WHERE project_id = ?", { p.id });
            db->Exec("DELETE FROM cloud_projects WHERE id = ?", { p.id });
            return TopLevel();
        });
        // The archives and pulled patches go once the rows are gone for good.
        for (const std::string& f : files)
            QFile::remove(FilePath(sv, f));
        if (deleted)
            RemoveFilesOf(sv, deleted->id);
        return reply;
    } });

    server.addRoute("GET", "/sync/download", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), Param(r, "ID"));
            auto row = db->QueryOne("SELECT archive FROM cloud_revisions WHERE project_id = ? AND rev = ?", { p.id, p.latestRev });
            if (!row)
                throw TCloudRefusal { KCodeRefused, "The cloud project holds no revision." };
            return TopLevel({ { "URL", FileUrl(sv, TStandInStore::Text((*row)[0])) } });
        });
    } });

    server.addRoute("GET", "/sync/revisions2", { [db](const StandInRequest& r, StandInServer& sv) {
        return Guarded(*db, [&] {
            const TCloudProjectRow p = ProjectById(*db, CallerOf(*db, r), Param(r, "ID"));
            Json revisions = Json::array();
            for (const auto& row : db->Query("SELECT add_time, message, archive FROM cloud_revisions WHERE project_id = ?"
                                             " ORDER BY rev DESC",
                                             { p.id })) {
                const QDateTime at = QDateTime::fromMSecsSinceEpoch(TStandInStore::Int(row[0]), Qt::UTC);
                revisions.push_back({ { "AddTime", at.toString(Qt::ISODateWithMs).toStdString() },
                                      { "Message", TStandInStore::Text(row[1]) },
                                      { "URL", FileUrl(sv, TStandInStore::Text(row[2])) },
                                      { "PreviewURL", "-" } });
            }
            return TopLevel({ { "revisions", revisions } });
        });
    } });

    server.addRoute("GET", "/files/cloud", { [](const StandInRequest& r, StandInServer& sv) {
        return ServeKeptFile(r, sv, KFolder);
    } });
}

} // namespace

} // namespace personalcloud

void AddPersonalCloudRoutes(StandInServer& server, TAccountService& accounts)
{
    personalcloud::Register(server, accounts);
}
