/*
 * Gives a running process a locked work folder, sweeps away the folders of ended runs, maps files
 * into memory, counts the bytes that requests hold, and spools request parts to disk. HoldRun and
 * RunFolder share the process's holds, keyed by work root, under one mutex. Runs in different
 * processes tell each other apart only by flock on the lock files, which is what
 * ClearAbandonedRuns tests. A spooled part is filled by Write and completed by Finish before its
 * bytes are read or its file is moved.
 */
#include "StandInWork.h"
#include "StandInDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standinwork {

namespace {

// Without a data folder the process id is part of the path, so process 4242 works in
// "wirefold-standin-4242/work" below the temporary folder and does not share a root with other
// live processes.
QString WorkRoot(const QString& dataFolder)
{
    const QString data = dataFolder.isEmpty()
        ? QDir::tempPath() + QStringLiteral("/wirefold-standin-%1").arg(QCoreApplication::applicationPid())
        : dataFolder;
    return data + QStringLiteral("/work");
}

// The same file as the path names: a lock taken on a file that a sweep removed meanwhile
// holds nothing.
bool StillNamed(int fd, const QString& path)
{
    // Device and inode together identify a file; the path alone could by now name a new file made
    // after the old one was removed.
    struct stat byFd {}, byName {};
    return ::fstat(fd, &byFd) == 0 && ::stat(QFile::encodeName(path).constData(), &byName) == 0
        && byFd.st_dev == byName.st_dev && byFd.st_ino == byName.st_ino;
}

std::shared_ptr<TRunHold> MakeHold(const QString& root)
{
    QDir().mkpath(root);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto hold = std::make_shared<TRunHold>();
        // Process 4242 with the random number 0x1f gets "4242-0000001f". The random part keeps a
        // reused process id from meeting an old run's name.
        const QString id = QStringLiteral("%1-%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        hold->lock = root + QLatin1Char('/') + id + QStringLiteral(".lock");
        hold->folder = root + QLatin1Char('/') + id;
        // O_EXCL makes the call fail on a name already in use rather than open another run's lock
        // file.
        hold->fd = ::open(QFile::encodeName(hold->lock).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (hold->fd < 0) {
            if (errno == EEXIST)
                continue;
            throw std::runtime_error("cannot make the run's lock " + hold->lock.toStdString());
        }
        if (::flock(hold->fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(hold->fd, hold->lock)) {
            // A sweep of another run took it between its making and its lock: another name.
            hold->folder.clear();
            hold->lock.clear();
            continue;
        }
        // The folder is made only once the lock is held: a sweep takes a folder without a lock
        // file for an abandoned one.
        if (!QDir().mkpath(hold->folder))
            throw std::runtime_error("cannot make the run's folder " + hold->folder.toStdString());
        ::chmod(QFile::encodeName(hold->folder).constData(), 0700);
        return hold;
    }
    throw std::runtime_error("cannot make a work folder below " + root.toStdString());
}

// Whether the hold's folder and lock are still there (a test may empty a data folder).
bool Intact(const TRunHold& hold)
{
    return QFileInfo(hold.folder).isDir() && StillNamed(hold.fd, hold.lock);
}

// Guards both maps below.
std::mutex GRunsLock;
// Weak, so the map does not prolong a hold: it ends with its last holder, and the next request for
// that root makes a new one.
std::map<QString, std::weak_ptr<TRunHold>> GRuns;      // work root -> this process's hold
std::map<QString, std::shared_ptr<TRunHold>> GKept;    // holds no holder asked for, kept to the end

} // namespace

TRunHold::~TRunHold()
{
    QDir(folder).removeRecursively();
    QFile::remove(lock);
    if (fd >= 0)
        ::close(fd);
}

std::shared_ptr<TRunHold> HoldRun(const QString& dataFolder)
{
    const QString root = WorkRoot(dataFolder);
    // Held across MakeHold too, so two threads asking at once get the same hold and not two
    // folders.
    std::lock_guard<std::mutex> lock(GRunsLock);
    std::shared_ptr<TRunHold> hold = GRuns[root].lock();
    if (!hold) {
        hold = MakeHold(root);
        GRuns[root] = hold;
    }
    return hold;
}

QString RunFolder(const QString& dataFolder)
{
    const QString root = WorkRoot(dataFolder);
    std::lock_guard<std::mutex> lock(GRunsLock);
    std::shared_ptr<TRunHold> hold = GRuns[root].lock();
    // A folder that went is made again, with its lock.
    if (!hold || !Intact(*hold)) {
        hold = MakeHold(root);
        GRuns[root] = hold;
        // The caller receives only a path, so without this reference the hold would end on return
        // and take the folder with it.
        GKept[root] = hold;
    }
    return hold->folder;
}

// Meant to be able to run beside live runs, this process's own included: flock belongs to the open
// file, so a second open of the same lock file here is refused like one from elsewhere.
int ClearAbandonedRuns(const QString& dataFolder)
{
    const QString root = WorkRoot(dataFolder);
    const QDir dir(root);
    int cleared = 0;
    for (const QString& name : dir.entryList({ QStringLiteral("*.lock") }, QDir::Files | QDir::Hidden)) {
        const QString lock = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A living run holds its lock: its folder stays.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, lock)) {
            // Drops the five characters of ".lock": "4242-0000001f.lock" leads to the folder
            // "4242-0000001f". The folder goes first, so a sweep cut short leaves the lock file
            // for a later one to find.
            QDir(dir.filePath(name.chopped(5))).removeRecursively();
            QFile::remove(lock);
            ++cleared;
        }
        ::close(fd);
    }
    // A folder without its lock file is no living run's: a run makes its lock first.
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!QFileInfo::exists(dir.filePath(name + QStringLiteral(".lock")))) {
            QDir(dir.filePath(name)).removeRecursively();
            ++cleared;
        }
    return cleared;
}

// The descriptor is closed by hand on each path; the mapping stays valid without it.
TMappedFile::TMappedFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    FSize = size_t(info.st_size);
    // mmap refuses a length of zero, so an empty file gets no mapping and is not an error.
    if (FSize > 0) {
        FMap = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, fd, 0);
        // MAP_FAILED is not a null pointer; turning it into one lets the later checks test FMap
        // alone.
        if (FMap == MAP_FAILED)
            FMap = nullptr;
    }
    ::close(fd);
    if (FSize > 0 && !FMap)
        throw std::runtime_error("cannot map " + path.toStdString());
}

TMappedFile::~TMappedFile()
{
    if (FMap)
        ::munmap(FMap, FSize);
}

QByteArray TMappedFile::Bytes() const
{
    // fromRawData does not copy, so the array and its shared copies point into the mapping and
    // must not outlive this object.
    return FMap ? QByteArray::fromRawData(static_cast<const char*>(FMap), qsizetype(FSize)) : QByteArray();
}

// The two pools are counted apart. With a limit of 100 and 70 held, 30 more fit and 40 are
// refused. Comparing n with the room left avoids a sum that could overflow, and the min keeps the
// unsigned subtraction from wrapping.
bool TStandInHeld::Take(bool spooled, size_t n)
{
    std::lock_guard<std::mutex> lock(FLock);
    size_t& held = FHeld[spooled ? 1 : 0];
    if (n > FLimit[spooled ? 1 : 0] - std::min(held, FLimit[spooled ? 1 : 0]))
        return false;
    held += n;
    return true;
}

void TStandInHeld::Give(bool spooled, size_t n)
{
    std::lock_guard<std::mutex> lock(FLock);
    size_t& held = FHeld[spooled ? 1 : 0];
    // Giving back more than is held stops at zero rather than wrapping to a huge count.
    held -= std::min(held, n);
}

size_t TStandInHeld::Held() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FHeld[0] + FHeld[1];
}

} // namespace standinwork

namespace {

// Written to the file in pieces of this size.
constexpr size_t KSpoolPiece = size_t(256) << 10;

} // namespace

StandInSpooled::StandInSpooled(const QString& folder)
{
    // mkostemp replaces the X characters in this string, which is why it must be writable and why
    // it holds the real path afterwards.
    std::string pattern = QFile::encodeName(folder + QStringLiteral("/part-XXXXXX")).toStdString();
    FFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (FFd < 0)
        throw std::runtime_error("cannot spool a request part into " + folder.toStdString());
    ::fchmod(FFd, 0600);
    FPath = pattern;
}

StandInSpooled::~StandInSpooled()
{
    if (FMap)
        ::munmap(FMap, FSize);
    if (FFd >= 0)
        ::close(FFd);
    // After a rename the file belongs to its new place; otherwise the spool is deleted here, also
    // when MoveTo made a copy.
    if (!FMoved)
        ::unlink(FPath.c_str());
}

// One write may take only part of the buffer or be interrupted by a signal, so it loops until all
// is out. The buffer is emptied only on success.
bool StandInSpooled::Flush()
{
    size_t done = 0;
    while (done < FBuffer.size()) {
        const ssize_t n = ::write(FFd, FBuffer.data() + done, FBuffer.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    FBuffer.clear();
    return true;
}

// Small chunks are gathered until 256 KiB are waiting, then written together. FSize counts bytes
// still in the buffer, so the file can be shorter than Size() until Finish.
bool StandInSpooled::Write(const char* data, size_t n)
{
    FBuffer.append(data, n);
    FSize += n;
    return FBuffer.size() < KSpoolPiece || Flush();
}

bool StandInSpooled::Finish()
{
    return Flush();
}

// Call after Finish: the mapping has FSize bytes and shows only what reached the file. The lock
// lets concurrent readers share one mapping, which lives as long as this object.
QByteArray StandInSpooled::Bytes() const
{
    std::lock_guard<std::mutex> lock(FMapLock);
    if (FSize == 0)
        return QByteArray();
    if (!FMap) {
        void* map = ::mmap(nullptr, FSize, PROT_READ, MAP_PRIVATE, FFd, 0);
        if (map == MAP_FAILED)
            throw std::runtime_error("cannot read a spooled request part");
        FMap = map;
    }
    return QByteArray::fromRawData(static_cast<const char*>(FMap), qsizetype(FSize));
}

std::string StandInSpooled::Head(size_t n) const
{
    const QByteArray bytes = Bytes();
    // Asking for more than there is gives the whole part: 10 bytes with n = 64 yield 10.
    return std::string(bytes.constData(), std::min(size_t(bytes.size()), n));
}

void StandInSpooled::MoveTo(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    // A rename replaces a file already at the target and leaves the open descriptor and any
    // mapping usable.
    if (::rename(FPath.c_str(), target.constData()) == 0) {
        FMoved = true;
        return;
    }
    // Another file system (a stand-in without a data folder): copied, then the spool goes.
    const QByteArray bytes = Bytes();
    standindisk::SaveWholeFile(path, bytes.constData(), bytes.size());
}
