/*
 * Measures a disk's room, judges it against a reserve and writes files by way of a temporary
 * neighbour, so that the target name leads to the old content or the new. IntoReserve works on a
 * TDiskSpace its caller supplies, from ReadSpace for instance. Write failures travel as errno
 * values to ThrowWriteFailure, which picks the exception type.
 */
#include "StandInDisk.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace standindisk {

bool IsNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

void ThrowWriteFailure(int error, const std::string& what)
{
    if (IsNoRoom(error))
        throw TOutOfSpace("no room to write " + what + ": " + std::strerror(error));
    throw std::runtime_error("cannot write " + what + ": " + std::strerror(error));
}

TDiskSpace ReadSpace(const QString& folder)
{
    struct statvfs fs {};
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return {};
    return { qint64(fs.f_bavail) * qint64(fs.f_frsize), qint64(fs.f_blocks) * qint64(fs.f_frsize) };
}

qint64 DefaultReserve(qint64 total)
{
    return std::max(qint64(1) << 30, total / 20);
}

bool IntoReserve(const TDiskSpace& space, qint64 reserve, qint64 more)
{
    if (space.free < 0)
        return false;
    // For a 100 GiB disk the default reserve is 5 GiB, so 6 free and 2 more to write leave 4 and
    // answer true.
    const qint64 kept = reserve < 0 ? DefaultReserve(std::max<qint64>(space.total, 0)) : reserve;
    return space.free - std::max<qint64>(more, 0) < kept;
}

void SaveWholeFile(const QString& path, const char* data, qint64 size)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        ThrowWriteFailure(errno, path.toStdString());
    int error = 0;
    for (qint64 done = 0; done < size && error == 0;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        else
            done += n;
    }
    // Synced before the rename, or a crash could leave the name on a file whose data never reached
    // the disk.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // The descriptor is closed even after a failure, and the first error is the one reported.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        ThrowWriteFailure(error, path.toStdString());
    }
}

} // namespace standindisk
