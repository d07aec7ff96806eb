#pragma once
// A zip archive held in memory. Archives come from users' files, so opening one checks
// what it declares before anything is inflated: the number of entries, each entry's and
// the total unpacked size, how far an entry and the whole archive claim to inflate, and
// entry names (none may
// climb out of a folder or start at the root, and no two may be the same). Reading an
// entry never inflates more than it declared.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "Tavren/Tavren.Error.h"

struct zip;
struct zip_source;

// An archive that cannot be read or breaks the bounds above. Its text is the library's
// detail, for the log: callers show the user their own message.
class EZipArchiveError : public Exception {
public:
    using Exception::Exception;
};

// An archive refused for what it declares it holds: too many entries, or more unpacked
// bytes than its bounds allow (none of it was inflated).
class EZipArchiveBoundError : public EZipArchiveError {
public:
    using EZipArchiveError::EZipArchiveError;
};

inline constexpr qint64 MaxZipEntryCount = 200000;
inline constexpr qint64 MaxZipEntrySize = qint64(512) << 20;
inline constexpr qint64 MaxZipTotalSize = qint64(2) << 30;
// An entry larger than this may inflate at most MaxZipInflateRatio times its stored size:
// real pages and pictures stay far below, a crafted one is refused before it is inflated.
inline constexpr qint64 MaxZipPlainInflatedSize = qint64(16) << 20;
inline constexpr qint64 MaxZipInflateRatio = 200;
// The same over the whole archive: many entries each below the bound above may together
// unpack to no more than MaxZipInflateRatio times the archive's size, once they pass this.
inline constexpr qint64 MaxZipPlainTotalSize = qint64(64) << 20;
// Entries are written at this deflate level (a third faster than the highest for ~1% size).
inline constexpr int ZipCompressionLevel = 6;

// Whether an entry name stays inside the archive's own tree.
bool IsSafeZipEntryName(const QString& AName);

class TZipArchive {
public:
    // Opens the archive in ABytes; a writable archive returns its new bytes from Commit.
    TZipArchive(const QByteArray& ABytes, bool AWritable);
    // A new, empty, writable archive.
    TZipArchive();
    ~TZipArchive();
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    bool IsWritable() const { return FWritable; }
    // An entry of exactly that name.
    bool Contains(const QString& AName) const;
    // An entry of that name, letter case ignored.
    bool ContainsNoCase(const QString& AName) const;
    // The names of the entries in archive order.
    QStringList Names() const;
    // The entry's bytes; raises EZipArchiveError when it is missing or damaged.
    QByteArray Read(const QString& AName) const;
    // Removes every entry of that name (case ignored) and appends the new one, deflated at
    // the level (0 stores it: pictures that are compressed already). A Unix mode (such as
    // 0100755 for a program) is stored with the entry when given.
    void Write(const QString& AName, const QByteArray& AData, int ALevel = ZipCompressionLevel, quint32 AUnixMode = 0);
    // Removes every entry of that name, case ignored.
    void Remove(const QString& AName);
    // Writes the changes and returns the whole archive; the object is closed afterwards.
    QByteArray Commit();

private:
    void Open(const QByteArray& ABytes, bool AWritable);
    void OpenOrRelease(const QByteArray& ABytes, bool AWritable);
    void Release();
    void CheckDeclaredContent();
    // Deletes every entry of the name, case ignored; true when one was there.
    bool DeleteAllNoCase(const QByteArray& AName);
    [[noreturn]] void RaiseZipError(const QString& AWhat) const;

    zip* FZip = nullptr;
    zip_source* FSource = nullptr;
    bool FWritable = false;
    bool FChanged = false;
    // The bytes the archive reads from, and every buffer handed to it for new entries:
    // the library refers to them until the archive is closed.
    QByteArray FOriginal;
    QList<QByteArray> FAdded;
    // What was written since opening, by lower-case name: the library cannot read an
    // entry back before the archive is closed.
    QHash<QString, QByteArray> FOverlay;
    // The entries' indexes by name with ASCII letters lowered, as the library's search that
    // ignores case compares them; made at the first write or removal. That search reads
    // every name, so filling a large archive took time in the square of its entries.
    QHash<QByteArray, QList<quint64>> FNoCaseIndex;
    bool FNoCaseIndexMade = false;
};

// The number of entries that the archive's directory declares, or -1 when the bytes hold
// no zip directory.
qint64 DeclaredZipEntryCount(const QByteArray& ABytes);

// Writes the entries that the filter accepts (every entry without one) below the folder,
// keeping their paths; folder entries only make their folders. Each name is joined to the
// folder and the cleaned result must still lie inside it: a name that would leave it
// raises EZipArchiveError before anything of that entry is written. Returns the number
// of files written.
int ExtractArchiveInto(const TZipArchive& AArchive, const QString& AFolder,
                       const std::function<bool(const QString& AEntryName)>& AFilter = {});
