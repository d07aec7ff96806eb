/*
 * Keeps stored files within bounds of count, size and age. RevisionsBeyond works on a list alone
 * and only names the revisions to drop, so deleting them is up to its caller, while Expire reads a
 * folder and deletes from it directly. SweepKeptFiles joins the store to the disk: it collects the
 * file names the records give, removes old files outside that set, then passes the temporary and
 * transfer folders to Expire. Nothing is remembered between calls; folders and records are read
 * afresh.
 */
#include "StandInQuotas.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "StandInStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace standinquota {

std::vector<std::int64_t> RevisionsBeyond(const TStandInQuotas& quotas,
                                          const std::vector<std::pair<std::int64_t, qint64>>& newestFirst)
{
    std::vector<std::int64_t> gone;
    qint64 bytes = 0;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        // The sum includes revisions already dropped, so it never shrinks back under the bound.
        // With 4 GiB allowed and sizes of 3, 2 and 1 GiB, the sums are 3, 5 and 6: the second and
        // third both go, although 3 + 1 would fit.
        bytes += newestFirst[i].second;
        // Index 0 is exempt, so the newest stays even when it alone exceeds the bytes. With
        // maxRevisions 200, indexes 0 to 199 pass the count and 200 is the first to go.
        if (i > 0 && (!gone.empty() || std::int64_t(i) >= quotas.maxRevisions || bytes > quotas.maxProjectKeptBytes))
            gone.push_back(newestFirst[i].first);
    }
    return gone;
}

qint64 FileBytes(const QString& path)
{
    struct stat info {};
    // Any failure of stat counts as 0 bytes, not as an error.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_size) : 0;
}

TKeptFiles Expire(const QString& folder, std::int64_t ageSecs, int maxFiles, qint64 maxBytes, const QStringList& names,
                  std::int64_t keepSecs)
{
    // Read with one stat a file: the folders of revisions hold thousands, and this runs
    // whenever a temporary file is kept.
    struct TKept {
        std::string path;
        std::int64_t modified;   // nanoseconds since the epoch
        qint64 size;
    };
    std::vector<TKept> kept;
    const QByteArray base = QFile::encodeName(folder);
    std::vector<QByteArray> patterns;
    for (const QString& name : names)
        patterns.push_back(QFile::encodeName(name));
    // A folder that cannot be opened leaves the list empty, and the result is zero files and
    // bytes.
    if (DIR* dir = ::opendir(base.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || (entry->d_name[1] == '.' && entry->d_name[2] == 0)))
                continue;
            // No patterns means every name qualifies. With flags 0, a wildcard also matches a
            // leading dot, so hidden files are included.
            if (!patterns.empty()
                && std::none_of(patterns.begin(), patterns.end(),
                                [&](const QByteArray& p) { return ::fnmatch(p.constData(), entry->d_name, 0) == 0; }))
                continue;
            const std::string path = base.toStdString() + "/" + entry->d_name;
            struct stat info {};
            if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
                kept.push_back({ path, std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size) });
        }
        ::closedir(dir);
    }
    // Newest first: what stays is the newest within the bounds.
    std::sort(kept.begin(), kept.end(), [](const TKept& a, const TKept& b) { return a.modified > b.modified; });
    const std::int64_t now = std::int64_t(std::time(nullptr));
    const std::int64_t oldest = (now - ageSecs) * 1000000000;
    const std::int64_t fresh = (now - keepSecs) * 1000000000;
    TKeptFiles left;
    for (const TKept& f : kept) {
        // Tested against the files kept so far, so a removed file uses up no room. With maxBytes
        // 10 and sizes 6, 5 and 4 from newest to oldest, the 5 goes and the 4 still stays.
        const bool beyond = left.files + 1 > maxFiles || left.bytes + f.size > maxBytes;
        const bool young = keepSecs > 0 && f.modified > fresh;
        // Age is decided first and keepSecs does not override it. A young file past the bounds
        // stays and is counted, so the returned totals can exceed maxFiles and maxBytes.
        if (f.modified < oldest || (beyond && !young)) {
            ::unlink(f.path.c_str());
            continue;
        }
        ++left.files;
        left.bytes += f.size;
    }
    return left;
}

namespace {

// Kept files of one folder: a name the pattern matches is one of the family's, its first
// group the name a record gives it (a longer name is what a write cut short left).
struct TKeptKind {
    const char* folder;
    // Anchored at the start only, so that a longer name still matches and can be recognised as a
    // leftover.
    const char* pattern;
    const char* names;   // the query of the names the records give
    // Another query, of texts that name files by their address ("...?name=<name>").
    const char* texts = nullptr;
};

// A folder may appear twice, because each pass judges only names its own pattern matches:
// "template-..." fails the first templates pattern, as "m" is no hex digit.
const TKeptKind KKeptKinds[] = {
    { "cloud", "^([0-9a-f]{24}-r[0-9]+-[0-9a-f]{32}\\.zip)", "SELECT archive FROM cloud_revisions" },
    { "team", "^([0-9a-f]{24}-[ri][0-9]+-[0-9a-f]{32}\\.zip)",
      "SELECT archive FROM team_revisions UNION SELECT idx FROM team_revisions" },
    { "templates", "^(t[0-9a-f]{32}\\.(wf|wz|png))", "SELECT file FROM templates UNION SELECT thumb FROM templates" },
    { "templates", "^(template-[0-9a-f]{32}\\.(zip|json))",
      "SELECT name || '.zip' FROM template_uploads UNION SELECT name || '.json' FROM template_uploads" },
    { "handoff", "^(p[0-9a-f]{32}\\.wf)", "SELECT file FROM vexo_versions" },
    // The pictures a first sign-in seeds are named by the library's items alone.
    { "design", "^(d[0-9a-f]{32}\\.[A-Za-z0-9]{1,5})", "SELECT name FROM design_files", "SELECT body FROM design_items" },
};

// Kept only for a while: temporary files of these families, and transfers.
const char* const KTemporaryFamilies[] = { "cloud", "team", "libfiles", "stylezips" };

} // namespace

int SweepKeptFiles(StandInServer& server, TStandInStore& store)
{
    const QString data = server.dataFolder();
    // Without this, the paths below would begin at the root, as in "/cloud".
    if (data.isEmpty())
        return 0;
    const TStandInQuotas& quotas = server.quotas();
    const QDateTime margin = QDateTime::currentDateTimeUtc().addSecs(-quotas.sweepMarginSecs);
    int removed = 0;
    const auto remove = [&](const QString& path) {
        if (QFile::remove(path))
            ++removed;
    };
    for (const TKeptKind& kind : KKeptKinds) {
        const QDir folder(data + QLatin1Char('/') + QLatin1String(kind.folder));
        if (!folder.exists())
            continue;
        const QRegularExpression pattern(QString::fromLatin1(kind.pattern));
        // Skipping the first character drops the "^", so the name is found anywhere in a text;
        // group 1 is still the file name.
        const QRegularExpression address(QStringLiteral("name=") + QString::fromLatin1(kind.pattern + 1));
        std::set<std::string> named;
        store.Transaction([&] {
            for (const auto& row : store.Query(kind.names))
                named.insert(TStandInStore::Text(row[0]));
            if (kind.texts)
                for (const auto& row : store.Query(kind.texts))
                    for (auto it = address.globalMatch(QString::fromStdString(TStandInStore::Text(row[0]))); it.hasNext();)
                        named.insert(it.next().captured(1).toStdString());
        });
        // Listed after the names were read: a file recorded in between looks unnamed here, and
        // only its recent modification time keeps it.
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch m = pattern.match(f.fileName());
            if (!m.hasMatch() || f.lastModified().toUTC() >= margin)
                continue;
            // A name longer than its group goes even when a record gives the shorter one.
            if (f.fileName() != m.captured(1) || !named.count(m.captured(1).toStdString()))
                remove(f.filePath());
        }
    }
    for (const char* family : KTemporaryFamilies) {
        const QString folder = data + QLatin1Char('/') + QLatin1String(family);
        // Counted before and after, since Expire reports what is left, not what it removed.
        const int before = int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
        // The count is left unbounded, so only age and bytes decide, and only names containing "~"
        // are considered; the archives checked above share some of these folders.
        Expire(folder, personalcloud::KTemporaryAgeSecs, std::numeric_limits<int>::max(), quotas.maxTemporaryBytes,
               { QStringLiteral("*~*") });
        removed += before - int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
    }
    const QString transfer = data + QStringLiteral("/transfer");
    const int before = int(QDir(transfer).entryList(QDir::Files | QDir::Hidden).size());
    // No patterns here: every regular file in the folder is subject to the bounds.
    Expire(transfer, quotas.transferAgeSecs, quotas.maxTransferFiles, quotas.maxTransferBytes);
    removed += before - int(QDir(transfer).entryList(QDir::Files | QDir::Hidden).size());
    return removed;
}

} // namespace standinquota
