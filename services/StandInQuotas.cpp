#include "StandInQuotas.h"
#include "PersonalCloudRoutes.h"
#include "StandInServer.h"
#include "StandInStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>
#include <set>

namespace standinquota {

std::vector<std::int64_t> RevisionsBeyond(const TStandInQuotas& quotas,
                                          const std::vector<std::pair<std::int64_t, qint64>>& newestFirst)
{
    std::vector<std::int64_t> gone;
    qint64 bytes = 0;
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        bytes += newestFirst[i].second;
        if (i > 0 && (!gone.empty() || std::int64_t(i) >= quotas.maxRevisions || bytes > quotas.maxProjectKeptBytes))
            gone.push_back(newestFirst[i].first);
    }
    return gone;
}

qint64 FileBytes(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

void Expire(const QString& folder, std::int64_t ageSecs, int maxFiles, qint64 maxBytes, bool (*mine)(const QString& name))
{
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(-ageSecs);
    int files = 0;
    qint64 bytes = 0;
    // Newest first: what stays is the newest within the bounds.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time)) {
        if (mine && !mine(f.fileName()))
            continue;
        ++files;
        bytes += f.size();
        if (f.lastModified().toUTC() < oldest || files > maxFiles || bytes > maxBytes)
            QFile::remove(f.filePath());
    }
}

namespace {

// Kept files of one folder: a name the pattern matches is one of the family's, its first
// group the name a record gives it (a longer name is what a write cut short left).
struct TKeptKind {
    const char* folder;
    const char* pattern;
    const char* names;   // the query of the names the records give
    // Another query, of texts that name files by their address ("...?name=<name>").
    const char* texts = nullptr;
};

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

bool IsTemporary(const QString& name) { return name.contains(QLatin1Char('~')); }

} // namespace

int SweepKeptFiles(StandInServer& server, TStandInStore& store)
{
    const QString data = server.dataFolder();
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
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
            const QRegularExpressionMatch m = pattern.match(f.fileName());
            if (!m.hasMatch() || f.lastModified().toUTC() >= margin)
                continue;
            if (f.fileName() != m.captured(1) || !named.count(m.captured(1).toStdString()))
                remove(f.filePath());
        }
    }
    for (const char* family : KTemporaryFamilies) {
        const QString folder = data + QLatin1Char('/') + QLatin1String(family);
        const int before = int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
        Expire(folder, personalcloud::KTemporaryAgeSecs, std::numeric_limits<int>::max(), quotas.maxTemporaryBytes, IsTemporary);
        removed += before - int(QDir(folder).entryList(QDir::Files | QDir::Hidden).size());
    }
    const QString transfer = data + QStringLiteral("/transfer");
    const int before = int(QDir(transfer).entryList(QDir::Files | QDir::Hidden).size());
    Expire(transfer, quotas.transferAgeSecs, quotas.maxTransferFiles, quotas.maxTransferBytes);
    removed += before - int(QDir(transfer).entryList(QDir::Files | QDir::Hidden).size());
    return removed;
}

} // namespace standinquota
