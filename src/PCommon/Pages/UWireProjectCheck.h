#pragma once
// Whether bytes from outside (a pulled patch merged into the project, a team merge, a
// downloaded project) would open as a project, before they replace the file on disk.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Why the archive would not open, read as the project reader reads a project (the index,
// every page and master it lists, the configuration files), with each page or master
// entry named in ABrought read as one too, listed or not; empty when it opens. AProgress
// is told the entries of ABrought read so far, of all (any thread may run the check).
QString ProjectArchiveProblem(const QByteArray& AArchive, const QStringList& ABrought = {},
                              const std::function<void(int ADone, int ATotal)>& AProgress = {});
// The same for the archive in a file, read without copying it into memory (a download
// may be far larger than what the check reads of it).
QString ProjectFileProblem(const QString& AFileName);

// Why a download that is to replace a project or become one may not: as above, and it
// must bring every page and master its index lists. Opening a project makes each one it
// lacks a new blank page, which is a repair for a local file but would silently blank
// pages that the service merely failed to send.
QString DownloadedProjectProblem(const QByteArray& AArchive);
QString DownloadedProjectFileProblem(const QString& AFileName);
// What the user is told of a download refused with AProblem (from the two above): that it
// came incomplete when it lacks pages, AOtherwise for any other problem.
QString DownloadRefusalText(const QString& AProblem, const QString& AOtherwise);

// The most entries an archive from the service may hold: a project of ten thousand pages
// with their thumbnails and pictures stays below; what is far beyond would take minutes
// to merge.
inline constexpr qint64 MaxServiceArchiveEntries = 50000;

// Why the archive from the service is refused before anything is read from it (too many
// entries, or no archive); empty when it may be read.
QString ServiceArchiveProblem(const QByteArray& AArchive);
