#pragma once
// An icon library archive (".wfi2"): a zip of one entry per icon plus "index.xml", which
// names the library, its groups and its icons with their search words. The document is
// the parsed index; the load strategy holds the open archive and hands out single entries
// on demand, from any thread.
//
// Archives come from the program's folders and from demo packages, so they are read as
// untrusted: entry names must stay inside the archive, entries past kMaxIconEntryBytes
// and SVG drawings with entities or outside references are refused.
#include <QByteArray>
#include <QFile>
#include <QMetaEnum>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TZipArchive;

namespace IconLib {
Q_NAMESPACE
enum class TIconOwnerType { CtSystem, CtCustom };
Q_ENUM_NS(TIconOwnerType)
enum class TIconSortType { StNone, StTop, StMostTop };
Q_ENUM_NS(TIconSortType)
} // namespace IconLib
using IconLib::TIconOwnerType;
using IconLib::TIconSortType;

// Archive files past this size are not read.
inline constexpr qint64 kMaxIconArchiveBytes = qint64(64) << 20;
// Single icon entries past this size are refused (an icon is a few kilobytes).
inline constexpr qint64 kMaxIconEntryBytes = qint64(16) << 20;

struct TIconLibParams {
    // None when the index has no value or one of an unknown name.
    std::optional<TIconOwnerType> OwnerType;
    std::optional<TIconSortType> SortType;
    QString LibName;
};

struct TIconLibItem {
    QString ID;
    int Priority = 0;
    QString GroupName;
    QString SearchZn;
    QString SearchEn;
    QString SearchSpell;
};

class TIconLibDocument {
public:
    TIconLibParams LibParams;
    std::vector<TIconLibItem> LibItemList;

    // Parses an index. Raises Exception on a malformed index, an item of an undeclared
    // group ("<group> missing."), a group without "langKey" ("UnKnown Error."), a key
    // without a message ("Icon group %s name is null.") or a repeated group name; the
    // items read before the failure stay.
    void LoadFromBytes(const QByteArray& AXml);
    // The display name of a group key in the current language (raises as above).
    static QString GetGroupName(const QString& ALangKey);
};

// Removes every character of code 32 or below at both ends.
QString TrimIconText(const QString& AText);

class TIconLoadStrategy {
public:
    TIconLoadStrategy();
    ~TIconLoadStrategy();
    TIconLoadStrategy(const TIconLoadStrategy&) = delete;
    TIconLoadStrategy& operator=(const TIconLoadStrategy&) = delete;

    // Maps the archive file read-only and parses its index; on any failure nothing stays
    // open and the exception is passed on. Only the pages read (the directory, the index,
    // the icons extracted) take memory, shared with the file cache, instead of a copy of
    // the whole archive for as long as the library is loaded.
    void SetFilename(const QString& AFilename);
    // The same from bytes in memory.
    void SetArchiveBytes(const QByteArray& ABytes);
    // The parsed index, or null after ReleaseDocument or a failed open.
    TIconLibDocument* GetLibDocument() const { return FLibDocument.get(); }
    // The entry's bytes; raises when it is missing, too large, or an unsafe SVG drawing.
    // Serialised: the archive is read from the main thread and the preview workers.
    QByteArray ExtractAsset(const QString& AName);
    bool IsOpen() const;
    void Release();
    void ReleaseDocument() { FLibDocument.reset(); }

private:
    mutable QMutex FLoadCritical;
    // The mapped archive file that FZipFile reads, when opened from a file.
    std::unique_ptr<QFile> FMappedFile;
    std::unique_ptr<TZipArchive> FZipFile;
    std::unique_ptr<TIconLibDocument> FLibDocument;
};
