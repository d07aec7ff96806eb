#pragma once
// What the stand-in keeps of each kind, so that its data folder stays bounded however long
// it runs and whoever uses it: counts and sizes per account, team and project, the age of
// what is kept only for a while, and the start-up sweep of kept files no record names.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class StandInServer;
class TStandInStore;

// The bounds, with the values a stand-in serves with; a test may set smaller ones on its
// server before it starts.
struct TStandInQuotas {
    // Revisions one project keeps (personal or team), and the bytes their kept files may
    // take together; the oldest go first, the newest always stays.
    std::int64_t maxRevisions = 200;
    qint64 maxProjectKeptBytes = qint64(4) << 30;
    // A project's archive: a push or merge that would make it larger is refused.
    qint64 maxProjectBytes = qint64(1) << 30;
    // Team projects one team keeps.
    std::int64_t maxTeamProjects = 500;
    // Style libraries one account owns.
    std::int64_t maxStyleLibraries = 200;
    // Template uploads one account keeps (listed or not), and their bytes together.
    std::int64_t maxTemplateUploads = 200;
    qint64 maxTemplateBytes = qint64(1) << 30;
    // Design service uploads one account keeps, and their bytes together; items (and
    // sections) of a library.
    std::int64_t maxDesignFiles = 2000;
    qint64 maxDesignBytes = qint64(1) << 30;
    std::int64_t maxDesignItems = 5000;
    // Hand-off: versions kept of a prototype (the oldest go), prototypes of a project,
    // projects of a team.
    std::int64_t maxHandOffVersions = 20;
    std::int64_t maxHandOffPrototypes = 500;
    std::int64_t maxHandOffApps = 500;
    // Anonymous transfers: kept for a day, and so many files and bytes together.
    std::int64_t transferAgeSecs = 24 * 3600;
    int maxTransferFiles = 10000;
    qint64 maxTransferBytes = qint64(2) << 30;
    // Temporary files (pulled patches, download archives) of a family: of one account kept
    // at once and their bytes, and the bytes of all together; the oldest go first, but none
    // before its client fetched it or had temporaryFetchSecs to: a request that would need
    // one to go is answered "busy, try again" instead. An editor that syncs its libraries at
    // start asks for one archive of each at once.
    int maxTemporariesPerAccount = 64;
    qint64 maxTemporaryBytesPerAccount = qint64(1) << 30;
    qint64 maxTemporaryBytes = qint64(2) << 30;
    std::int64_t temporaryFetchSecs = 600;
    // Publishing icons one account keeps; the oldest go first.
    int maxIconsPerAccount = 20;
    // Accounts that registration makes, and how many it makes within a minute for the
    // whole service: well below what would fill the bound within a day, so that no one
    // client takes every place while others are still to come.
    std::int64_t maxAccounts = 10000;
    std::int64_t registrationsPerMinute = 5;
    // Verification codes the whole service sends within a minute, whatever the numbers:
    // nothing sends texts here, each code is a line of the log.
    int codesPerMinute = 30;
    // A kept file that no record names is removed at start once it is this old: younger,
    // it may be one that a run beside is keeping now.
    std::int64_t sweepMarginSecs = 3600;
};


namespace standinquota {

// The revisions that go, of a project's revisions listed newest first with the bytes their
// files take (the one being added first): beyond the number a project keeps, and the oldest
// while all together take more than a project's kept bytes. Never the newest.
std::vector<std::int64_t> RevisionsBeyond(const TStandInQuotas& quotas,
                                          const std::vector<std::pair<std::int64_t, qint64>>& newestFirst);

// The size of a kept file (0 when it is gone).
qint64 FileBytes(const QString& path);

// Removes the files of a folder that are older than ageSecs, and then the oldest while more
// than maxFiles or maxBytes remain, but none younger than keepSecs. Only names that match
// `names` (wildcards) are looked at. Returns the count and bytes of those left.
struct TKeptFiles {
    int files = 0;
    qint64 bytes = 0;
};
TKeptFiles Expire(const QString& folder, std::int64_t ageSecs, int maxFiles, qint64 maxBytes,
                  const QStringList& names = {}, std::int64_t keepSecs = 0);

// Removes the kept files of the data folder that no record names and that are older than
// the sweep's margin (revision archives and indexes, template, hand-off and design files,
// the leftovers of writes cut short), and what is kept only for a while once too old.
// Returns how many files went.
int SweepKeptFiles(StandInServer& server, TStandInStore& store);

} // namespace standinquota
