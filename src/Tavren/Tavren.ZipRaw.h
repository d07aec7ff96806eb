#pragma once
// Archive-to-archive work on zip files that never inflates and deflates an entry again:
// entries are copied as they are stored. A sync sends and merges only the entries that
// changed, and a project of many megabytes must merge a one-page change quickly; the
// editor and the local service share these so that both sides build archives alike.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <vector>

#include "Tavren/Tavren.Error.h"

struct zip_source;

// The whole content of a zip source that an archive has been written into; raises
// EZipRawError when it cannot be read back.
QByteArray ReadZipSourceBytes(zip_source* ASource);

// An archive these functions cannot read or write; the text is the library's detail.
class EZipRawError : public ETavrenError {
public:
    using ETavrenError::ETavrenError;
};

struct TZipEntryDigest {
    QString Name;
    QString MD5;   // of the entry's inflated bytes, upper-case hexadecimal
};

// The MD5 of every file entry, in archive order; folder entries are left out, and so is
// every entry below one of the folders in AExcludeFolders (names without a final "/").
// Refuses archives with more than AMaxEntries entries or an entry that declares more
// than AMaxEntryBytes, before inflating it.
std::vector<TZipEntryDigest> ZipEntryDigests(const QByteArray& AArchive, const QSet<QString>& AExcludeFolders = {},
                                             qint64 AMaxEntries = 200000, qint64 AMaxEntryBytes = qint64(512) << 20);

// The inflated bytes of the entry of exactly that name; raises EZipRawError when it is
// missing, damaged or declares more than AMaxBytes.
QByteArray ZipEntryBytes(const QByteArray& AArchive, const QString& AName, qint64 AMaxBytes = qint64(64) << 20);

// A new archive: ABase's entries in their order, where an entry that APatch also holds
// takes APatch's data and one named in ARemove is left out, followed by APatch's other
// entries. An empty ABase is an empty archive. Both inputs are read, never changed.
QByteArray MergeZipRaw(const QByteArray& ABase, const QByteArray& APatch, const QSet<QString>& ARemove = {});

// The same merge written straight to AFileName, replacing it only once the new archive
// is whole (a temporary file beside it is renamed over it). Never writes an archive
// without entries.
void MergeZipRawToFile(const QByteArray& ABase, const QByteArray& APatch, const QSet<QString>& ARemove,
                       const QString& AFileName);

// A new archive of the entries of ASource whose names are in ANames, in ASource's order.
QByteArray SelectZipEntriesRaw(const QByteArray& ASource, const QSet<QString>& ANames);

// ABase with the entry AName holding AData (deflated, after the others), every other entry
// copied as stored. An empty ABase gives an archive of that one entry.
QByteArray ReplaceZipEntry(const QByteArray& ABase, const QString& AName, const QByteArray& AData);

// The same, read from the archive file AArchiveFile: only its directory and that entry
// are read, never the whole file.
QByteArray ZipFileEntryBytes(const QString& AArchiveFile, const QString& AName, qint64 AMaxBytes = qint64(64) << 20);

// A new archive of the entries (name, bytes) in order, each deflated.
QByteArray MakeZipArchive(const QList<QPair<QString, QByteArray>>& AEntries);

// One entry of WriteZipArchiveFile: the content of File when it names one, else Bytes.
// With FromArchive, File is an archive and its entry of the same name is copied as it is
// stored (left out when the archive holds none).
struct TZipFileEntry {
    QString Name;
    QString File;
    QByteArray Bytes;
    bool FromArchive = false;
};

// A new archive of the entries in order (a name again is left out), each deflated or
// copied as stored, written straight to AFileName (replacing it once whole; no bytes when
// no entry is left). A file entry is read piece by piece while the archive is written,
// so that neither it nor the archive is ever held in memory whole; a file that cannot be
// read then raises EZipRawError and leaves AFileName as it was.
void WriteZipArchiveFile(const QString& AFileName, const std::vector<TZipFileEntry>& AEntries);

// A well-formed archive without entries (the writers above give no bytes for one), for a
// transfer whose file field must always carry an archive.
QByteArray EmptyZipArchive();
