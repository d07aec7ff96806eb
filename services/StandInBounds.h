#pragma once
// What one request may make the stand-in do: how deep its XML and JSON may nest, how many
// entries and inflated bytes its archive may hold and what they may be named, how many
// pages an index may list. Checked before anything walks, inflates or keeps what came,
// so that no single request takes the process down or holds everyone else up.
#include "PersonalCloudRoutes.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <pugixml.hpp>

namespace standinbounds {

// Inflated bytes of all entries of one uploaded archive together.
constexpr qint64 KMaxInflatedBytes = qint64(256) << 20;
// Inflated bytes of a library, style or template archive, which is read whole.
constexpr qint64 KMaxLibraryInflatedBytes = qint64(64) << 20;
// Entries of one archive.
constexpr qint64 KMaxArchiveEntries = 100000;
// Pages and masters of one project index.
constexpr size_t KMaxIndexPages = 20000;
// A project index as the stand-in writes it back.
constexpr qint64 KMaxIndexBytes = qint64(64) << 20;

// An entry name that stays inside the folder it is extracted to: not absolute, no drive,
// no back slash, no ".." component.
bool IsSafeEntryName(const QString& name);

// Refuses (a TCloudRefusal with HTTP status 400) an archive that cannot be read, holds
// more than maxEntries entries or more than maxInflated bytes once inflated, names an
// entry outside its folder or holds a symbolic link. Inflates nothing: the sizes are the
// declared ones, which reading an entry holds it to.
// Returns the inflated total.
qint64 CheckArchive(const QByteArray& archive, const std::string& what, qint64 maxInflated = KMaxInflatedBytes,
                    qint64 maxEntries = KMaxArchiveEntries);

// Bytes that one account's requests may hold inflated at once, whatever their number:
// each request's archive takes its share while it is unpacked and gives it back after.
// The share is first what the archive declares; a TUnpacked made on the same thread while
// this lives charges it with what the entries really inflate to, which an archive may
// understate. Refuses (status 429) what would go beyond the budget.
class TInflating {
public:
    static constexpr qint64 KBudget = KMaxLibraryInflatedBytes;
    TInflating(std::int64_t account, qint64 bytes);
    ~TInflating();
    TInflating(const TInflating&) = delete;
    TInflating& operator=(const TInflating&) = delete;
    // What the account holds now (for tests).
    static qint64 Held(std::int64_t account);
    // The share of the request on this thread (null without one).
    static TInflating* Current();
    // Raises the share to bytes when it is less; refuses as the constructor does.
    void Grow(qint64 bytes);

private:
    std::int64_t FAccount;
    qint64 FBytes;
    TInflating* FOuter;
};

// The entries of an archive (checked by CheckArchive first), each inflated piece by piece
// straight into a file of its own, so that what an archive holds never sits in memory
// whole. The files lie in a private folder (0700, files 0600) in this run's work folder
// that goes with this object whatever happened; an entry moved out of it stays where it went.
class TUnpacked {
public:
    // Keeps the entries that `wanted` accepts (folder entries never); refuses (400) an
    // archive that cannot be read, an entry that inflates beyond maxEntryBytes and entries
    // that inflate to more than maxInflated together.
    TUnpacked(const QString& dataFolder, const QByteArray& archive, const std::string& what,
              const std::function<bool(const QString&)>& wanted, qint64 maxEntryBytes, qint64 maxInflated);
    TUnpacked(const TUnpacked&) = delete;
    TUnpacked& operator=(const TUnpacked&) = delete;

    bool Has(const QString& name) const { return FFiles.count(name) > 0; }
    // The inflated bytes of a kept entry (empty when there is none).
    QByteArray Bytes(const QString& name) const;
    // Moves a kept entry's file to path (replacing what is there, making its folder).
    void MoveTo(const QString& name, const QString& path) const;
    // Entry name -> the file that holds it.
    const std::map<QString, QString>& Files() const { return FFiles; }

private:
    QTemporaryDir FFolder;
    std::map<QString, QString> FFiles;
};

// Attempts per key (a link, an account, a browser on a link) within a sliding window: once
// limit of them fall within windowSecs, further ones are refused until the oldest leaves
// the window. Holds at most maxKeys keys, so that the table never grows with whoever asks;
// a new key beyond them takes the place of a key below its limit (the one with the fewest
// attempts), so that filling the table locks no one else out. A key at its limit stays
// until its window ends: when every key is at its limit a new key is refused (the table is
// busy) rather than one of them forgotten.
class TAttemptWindow {
public:
    TAttemptWindow(size_t limit, std::int64_t windowSecs, size_t maxKeys = 1000);
    // Counts an attempt of key at now; false (and nothing counted) when it is refused.
    bool Take(const std::string& key, std::int64_t now);
    // Whether an attempt of key at now would be refused, counting nothing.
    bool Refuses(const std::string& key, std::int64_t now);

private:
    void Forget(std::int64_t now);
    std::map<std::string, std::deque<std::int64_t>>::iterator Evictable();

    const size_t FLimit;
    const std::int64_t FWindow;
    const size_t FMaxKeys;
    std::mutex FLock;
    std::map<std::string, std::deque<std::int64_t>> FTimes;
};

// Parses XML from a request, before anything walks the tree: refuses nesting deeper
// than the editor itself reads with status 400, and text that does not parse with the
// refusal message given.
void LoadRequestXml(pugi::xml_document& doc, const QByteArray& bytes, const std::string& unreadable);

// A refusal that the client sees as an HTTP 400 with the message.
TCloudRefusal BadRequest(const std::string& message);

} // namespace standinbounds
