/*
 * Limits what an uploaded archive, an account's simultaneous unpacking, repeated attempts and
 * request XML may cost, and reports a breach by throwing TCloudRefusal or, for attempts, by a
 * bool. CheckArchive inflates nothing and returns the declared total, which can open a TInflating
 * share; TUnpacked then inflates into files and raises that share as bytes arrive. The two meet
 * through a thread-local pointer, so the share must be made first, on the same thread. Account
 * totals sit in one map under one mutex, while each TAttemptWindow has a lock and table of its
 * own.
 */
#include "StandInBounds.h"
#include "StandInDisk.h"
#include "StandInWork.h"

#include "Tavren/USysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>
#include <zip.h>

namespace standinbounds {

TCloudRefusal BadRequest(const std::string& message)
{
    return TCloudRefusal { personalcloud::KCodeRefused, message, 400 };
}

bool IsSafeEntryName(const QString& name)
{
    // An empty name fails too, which is how CheckArchive turns away an entry whose name could not
    // be read.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name.contains(QChar(0)))
        return false;
    // Whole components are compared: "a/../b" is refused, while "a..b" passes.
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

namespace {

// An archive opened for reading, discarded on every way out.
struct TReadArchive {
    zip_t* zip = nullptr;
    TReadArchive(const QByteArray& archive, const std::string& what)
    {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 leaves the buffer with the caller: libzip reads the archive's bytes in place, so
        // they must outlive this object.
        zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
        zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        zip_error_fini(&error);
        if (!zip) {
            // An opened archive takes over the source; after a failed open it still belongs to us
            // and has to be freed here.
            if (source)
                zip_source_free(source);
            throw BadRequest("The " + what + " is not a readable archive.");
        }
    }
    ~TReadArchive() { zip_discard(zip); }
    TReadArchive(const TReadArchive&) = delete;
    TReadArchive& operator=(const TReadArchive&) = delete;
};

} // namespace

qint64 CheckArchive(const QByteArray& archive, const std::string& what, qint64 maxInflated, qint64 maxEntries)
{
    if (archive.isEmpty())
        return 0;
    const TReadArchive read(archive, what);
    zip_t* zip = read.zip;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count > maxEntries)
        throw BadRequest("The " + what + " holds more than " + std::to_string(maxEntries) + " entries.");
    qint64 inflated = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!IsSafeEntryName(name))
            throw BadRequest("The " + what + " names an entry outside its folder: " + name.toStdString());
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // The upper 16 bits hold the Unix mode: 0xA1FF0000 gives 0xA1FF, whose type bits 0xA000
        // mean a symbolic link.
        if (zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            throw BadRequest("The " + what + " holds a symbolic link: " + name.toStdString());
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw BadRequest("The " + what + " is not a readable archive.");
        // Capping each size at one past the limit still trips the check but keeps the sum from
        // overflowing: with a limit of 100 and 40 so far, a declared 2^63 adds 101 and gives 141.
        inflated += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(maxInflated) + 1));
        if (inflated > maxInflated)
            throw BadRequest("The " + what + " inflates to more than " + std::to_string(maxInflated >> 20) + " MiB.");
    }
    return inflated;
}

namespace {

std::mutex GInflatingLock;
std::map<std::int64_t, qint64> GInflating;   // account -> bytes held inflated now

} // namespace

namespace {

thread_local TInflating* tInflating = nullptr;

// Adds bytes to what the account holds, unless others of its requests hold some and the
// whole would go beyond the budget (one archive alone is bounded by its own checks).
void Charge(std::int64_t account, qint64 mine, qint64 bytes)
{
    std::lock_guard<std::mutex> lock(GInflatingLock);
    qint64& held = GInflating[account];
    // With a budget of 64 MiB, a request holding 10 of its account's 50 is refused 20 more (70),
    // while one holding all 50 gets them.
    if (held > mine && held + bytes > TInflating::KBudget) {
        throw TCloudRefusal { personalcloud::KCodeRefused,
                              "Another upload of yours is being unpacked. Please try again when it is done.", 429 };
    }
    held += bytes;
}

} // namespace

TInflating::TInflating(std::int64_t account, qint64 bytes) : FAccount(account), FBytes(0), FOuter(tInflating)
{
    // Charged before anything else changes: if this throws, the destructor never runs, so there
    // must be nothing to give back or unlink.
    Charge(account, 0, bytes);
    FBytes = bytes;
    tInflating = this;
}

TInflating::~TInflating()
{
    // Shares on one thread must end in the reverse order of their making, or this would restore
    // the wrong one.
    tInflating = FOuter;
    std::lock_guard<std::mutex> lock(GInflatingLock);
    const auto it = GInflating.find(FAccount);
    if (it != GInflating.end() && (it->second -= FBytes) <= 0)
        GInflating.erase(it);
}

TInflating* TInflating::Current()
{
    return tInflating;
}

void TInflating::Grow(qint64 bytes)
{
    // The argument is the new whole, not an addition: a share of 10 grown to 14 charges 4, and a
    // smaller value changes nothing.
    if (bytes <= FBytes)
        return;
    Charge(FAccount, FBytes, bytes - FBytes);
    FBytes = bytes;
}

qint64 TInflating::Held(std::int64_t account)
{
    std::lock_guard<std::mutex> lock(GInflatingLock);
    const auto it = GInflating.find(account);
    return it == GInflating.end() ? 0 : it->second;
}

TUnpacked::TUnpacked(const QString& dataFolder, const QByteArray& archive, const std::string& what,
                     const std::function<bool(const QString&)>& wanted, qint64 maxEntryBytes, qint64 maxInflated)
    : FFolder(standinwork::RunFolder(dataFolder) + QStringLiteral("/unpack-XXXXXX"))
{
    // A throw from here on still removes the folder, because FFolder is already a complete member.
    if (!FFolder.isValid())
        throw std::runtime_error("cannot make a folder to unpack into: " + FFolder.errorString().toStdString());
    if (archive.isEmpty())
        return;
    const TReadArchive read(archive, what);
    const zip_int64_t count = zip_get_num_entries(read.zip, 0);
    std::vector<char> buffer(size_t(64) << 10);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(read.zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.isEmpty() || name.endsWith(QLatin1Char('/')) || !wanted(name))
            continue;
        // The file is named by the entry's index, so names from the archive never shape a path and
        // a repeated name does not clash with NewOnly.
        const QString path = FFolder.filePath(QString::number(i));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            standindisk::ThrowWriteFailure(errno, path.toStdString());
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(read.zip, zip_uint64_t(i), 0), zip_fclose);
        if (!entry)
            throw BadRequest("The " + what + " is not a readable archive.");
        qint64 size = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
            if (n < 0)
                throw BadRequest("The " + what + " is not a readable archive: " + name.toStdString());
            if (n == 0)
                break;
            size += n;
            total += n;
            // The running total covers the whole archive, so the share rises only once the total
            // passes what it already holds; Grow may throw here.
            if (TInflating* share = TInflating::Current())
                share->Grow(total);
            if (size > maxEntryBytes || total > maxInflated)
                throw BadRequest("The " + what + " inflates to more than " + std::to_string(std::min(maxEntryBytes, maxInflated) >> 20)
                                 + " MiB.");
            if (out.write(buffer.data(), n) != n)
                standindisk::ThrowWriteFailure(errno, path.toStdString());
        }
        // QFile buffers writes, so a full disk may show only now; left to the destructor, the
        // error would be lost.
        if (!out.flush())
            standindisk::ThrowWriteFailure(errno, path.toStdString());
        // An archive may name an entry twice: the later one is kept.
        const auto previous = FFiles.find(name);
        if (previous != FFiles.end())
            QFile::remove(previous->second);
        FFiles[name] = path;
    }
}

QByteArray TUnpacked::Bytes(const QString& name) const
{
    const auto it = FFiles.find(name);
    if (it == FFiles.end())
        return QByteArray();
    QFile file(it->second);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the unpacked " + name.toStdString());
    return file.readAll();
}

// The map keeps the old path, so Bytes must be read before the move. An unknown name does nothing.
void TUnpacked::MoveTo(const QString& name, const QString& path) const
{
    const auto it = FFiles.find(name);
    if (it == FFiles.end())
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Same file system as the data folder: a rename, never a copy.
    if (std::rename(QFile::encodeName(it->second).constData(), QFile::encodeName(path).constData()) != 0)
        throw std::runtime_error("cannot keep " + path.toStdString());
}

// At least one key is allowed, since a table of none would refuse every newcomer.
TAttemptWindow::TAttemptWindow(size_t limit, std::int64_t windowSecs, size_t maxKeys)
    : FLimit(limit), FWindow(windowSecs), FMaxKeys(std::max<size_t>(1, maxKeys))
{
}

void TAttemptWindow::Forget(std::int64_t now)
{
    for (auto it = FTimes.begin(); it != FTimes.end();) {
        // Times are appended in order, so the oldest is in front: with a window of 60, an attempt
        // at 100 counts until 159 and goes at 160.
        while (!it->second.empty() && now - it->second.front() >= FWindow)
            it->second.pop_front();
        // Keys without attempts are erased, which lets Evictable call back() on any deque.
        it = it->second.empty() ? FTimes.erase(it) : std::next(it);
    }
}

// Called under FLock, after Forget. The key a newcomer may take the place of: of the keys
// below their limit the one with the fewest attempts (then the one tried longest ago). A
// key at its limit is never forgotten while its window runs, or filling the table would
// lift its bound; and forgetting the one with the fewest costs a flood of keys at least as
// many attempts as it gives back. End when every key is at its limit.
std::map<std::string, std::deque<std::int64_t>>::iterator TAttemptWindow::Evictable()
{
    auto chosen = FTimes.end();
    for (auto it = FTimes.begin(); it != FTimes.end(); ++it) {
        if (it->second.size() >= FLimit)
            continue;
        if (chosen == FTimes.end() || it->second.size() < chosen->second.size()
            || (it->second.size() == chosen->second.size() && it->second.back() < chosen->second.back()))
            chosen = it;
    }
    return chosen;
}

// Gives the answer Take would, without evicting; another thread may use up the last attempt before
// a later Take.
bool TAttemptWindow::Refuses(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(FLock);
    Forget(now);
    const auto it = FTimes.find(key);
    if (it != FTimes.end())
        return it->second.size() >= FLimit;
    return FLimit == 0 || (FTimes.size() >= FMaxKeys && Evictable() == FTimes.end());
}

bool TAttemptWindow::Take(const std::string& key, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(FLock);
    Forget(now);
    auto found = FTimes.find(key);
    if (found != FTimes.end()) {
        // A refused attempt is not recorded, so retrying does not lengthen the wait.
        if (found->second.size() >= FLimit)
            return false;
        found->second.push_back(now);
        return true;
    }
    // A new key has no count to compare, so a limit of 0 needs its own refusal.
    if (FLimit == 0)
        return false;
    if (FTimes.size() >= FMaxKeys) {
        const auto evicted = Evictable();
        if (evicted == FTimes.end())
            return false;   // every key is at its limit: the newcomer waits for a window to end
        FTimes.erase(evicted);
    }
    FTimes[key].push_back(now);
    return true;
}

void LoadRequestXml(pugi::xml_document& doc, const QByteArray& bytes, const std::string& unreadable)
{
    const TXmlReadResult read = ParseBoundedXml(doc, bytes);
    // Excessive depth gets the parser's own reason; other failures get the caller's text.
    if (read.TooDeep)
        throw BadRequest(read.Reason().toStdString());
    if (!read)
        throw TCloudRefusal { personalcloud::KCodeRefused, unreadable };
}

} // namespace standinbounds
