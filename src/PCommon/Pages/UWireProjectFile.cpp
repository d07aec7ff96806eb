/*
 * Saves a project by writing the new content to a temporary file beside it and renaming that over
 * the old one, so a save that fails before the rename leaves the old file untouched. On its way a
 * save asks a process-wide fault handler, guarded by a mutex, whether to act as if a stage had
 * failed. A separate pass deletes temporaries left by interrupted saves, recognising them by the
 * same prefix. Reading and saving report failure by throwing an errno value with a text. Neither
 * takes the project lock, so a caller that needs exclusion must hold it itself.
 */
#include "PCommon/Pages/UWireProjectFile.h"
#include "Tavren/Tavren.AppFolders.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex FaultLock;
// Callers hold FaultLock while they use the returned reference.
TFileWriteFault& Fault()
{
    static TFileWriteFault fault;
    return fault;
}

int InjectedError(TFileWriteStage AStage, const QString& AFileName)
{
    TFileWriteFault fault;
    {
        // The handler is copied under the lock but called outside it, so it may itself call
        // SetFileWriteFault without deadlocking.
        const std::lock_guard<std::mutex> guard(FaultLock);
        fault = Fault();
    }
    return fault ? fault(AStage, AFileName) : 0;
}

// The temporary file of a save is this, followed by six letters or digits.
QString TemporaryPrefix(const QFileInfo& ATarget)
{
    return QStringLiteral(".") + ATarget.fileName() + QLatin1Char('.');
}

[[noreturn]] void Raise(int AError, const QString& AWhat, const QString& AFileName)
{
    throw EProjectFileError(AError, QStringLiteral("%1 \"%2\": %3")
                                        .arg(AWhat, AFileName, QString::fromLocal8Bit(std::strerror(AError))));
}

} // namespace

void SetFileWriteFault(TFileWriteFault AFault)
{
    const std::lock_guard<std::mutex> guard(FaultLock);
    Fault() = std::move(AFault);
}

TFileWriteFault GetFileWriteFault()
{
    const std::lock_guard<std::mutex> guard(FaultLock);
    return Fault();
}

void WriteProjectFileAtomically(const QString& AFileName, const QByteArray& ABytes)
{
    const QFileInfo target(AFileName);
    const QString folder = target.absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    // mkostemp overwrites the six X in place, so temp then holds the real name. The same folder
    // keeps the rename within one file system.
    QByteArray temp = QFile::encodeName(folder + QLatin1Char('/') + TemporaryPrefix(target) + QStringLiteral("XXXXXX"));

    int error = InjectedError(TFileWriteStage::Create, AFileName);
    const int fd = error ? -1 : ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        Raise(error ? error : errno, QStringLiteral("Can not create a file beside"), AFileName);
    // Callers pass errno as an argument, so it is read before close and unlink can change it.
    const auto fail = [&](int AError, const QString& AWhat) {
        ::close(fd);
        ::unlink(temp.constData());
        Raise(AError, AWhat, AFileName);
    };

    // Keep the old file's permissions; a new file gets the usual ones.
    struct stat old;
    // mkostemp creates the file with mode 0600, so without this step a save would take away access
    // that others had.
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }

    qint64 done = 0;
    // One write may take only part of the data: if 4096 of 10000 bytes go out, the next round
    // starts at 4096 with 5904 left. Empty content skips the loop and gives an empty file.
    while (done < ABytes.size()) {
        if ((error = InjectedError(TFileWriteStage::Write, AFileName)) != 0)
            fail(error, QStringLiteral("Can not write"));
        const ssize_t wrote = ::write(fd, ABytes.constData() + done, size_t(ABytes.size() - done));
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            fail(errno, QStringLiteral("Can not write"));
        }
        done += wrote;
    }
    // The data is flushed before the rename, or a crash could leave the project's name on a file
    // with missing content.
    if ((error = InjectedError(TFileWriteStage::Sync, AFileName)) != 0 || ::fsync(fd) != 0)
        fail(error ? error : errno, QStringLiteral("Can not write"));
    // Does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int closeError = errno;
        ::unlink(temp.constData());
        Raise(closeError, QStringLiteral("Can not write"), AFileName);
    }
    if ((error = InjectedError(TFileWriteStage::Rename, AFileName)) != 0
        || ::rename(temp.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        const int renameError = error ? error : errno;
        ::unlink(temp.constData());
        Raise(renameError, QStringLiteral("Can not replace"), AFileName);
    }
    // The rename itself is durable only once the folder is flushed.
    const int dir = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that can not be opened or flushed does
    // not fail the save.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Returns how many files were removed. It can not tell a running save's temporary from an
// abandoned one, so it must not run during a save of the same project.
int RemoveProjectFileLeftovers(const QString& AFileName)
{
    const QFileInfo target(AFileName);
    const QString prefix = TemporaryPrefix(target);
    const QDir folder = target.absoluteDir();
    int removed = 0;
    // Compared as text: a project's name may hold characters that a name filter reads
    // as wildcards.
    for (const QFileInfo& info : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = info.fileName();
        const QString suffix = name.mid(prefix.size());
        // For "plan.x" the name ".plan.x.aB3k9Z" matches, while ".plan.x.bak" fails on its suffix
        // of three characters.
        const bool ownPattern = name.startsWith(prefix) && suffix.size() == 6
                                && std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) {
                                       // isLetterOrNumber also accepts letters such as "é", hence
                                       // the ASCII limit.
                                       return c.unicode() < 0x80 && c.isLetterOrNumber();
                                   });
        // Only the project's own kind of file: nothing a link points at, nothing else.
        if (ownPattern && !info.isSymLink() && info.isFile() && QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QByteArray ReadProjectFile(const QString& AFileName, qint64 AMaxSize)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        const int error = errno ? errno : EIO;
        Raise(error, QStringLiteral("Can not open"), AFileName);
    }
    // Checked before reading, so an oversized file is never loaded; a file of exactly AMaxSize
    // bytes passes.
    if (file.size() > AMaxSize)
        Raise(EFBIG, QStringLiteral("Can not read"), AFileName);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        Raise(EIO, QStringLiteral("Can not read"), AFileName);
    return bytes;
}

// ---- lock -------------------------------------------------------------------------------

TProjectFileLock::TProjectFileLock(const QString& AFileName)
    : FLock(std::make_unique<QLockFile>(LockFilePath(AFileName)))
{
    // Only the lock of a process that died is taken over; a live holder keeps it however
    // long the project stays open.
    FLock->setStaleLockTime(0);
}

TProjectFileLock::~TProjectFileLock() = default;

QString TProjectFileLock::LockFilePath(const QString& AFileName)
{
    return GetRuntimeFolder() + QStringLiteral("/wirefold-project-") + GetStringMD5(CanonicalFilePath(AFileName))
           + QStringLiteral(".lock");
}

// Repeated calls on a held lock succeed without locking again; a timeout of 0 returns at once when
// another holder has it.
bool TProjectFileLock::TryLock() { return FLock->isLocked() || FLock->tryLock(0); }

bool TProjectFileLock::IsLocked() const { return FLock->isLocked(); }
