#include "StandInDisk.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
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
