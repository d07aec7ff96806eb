#pragma once
// A file's bytes without copying them into memory: reading tens or hundreds of megabytes
// whole cost more than the work done on them. The file is mapped read-only while this
// lives; files read this way are replaced by renaming a new one over them, never
// rewritten in place, so the mapped bytes stay as they were.
#include "Tavren/Tavren.Error.h"

#include <QByteArray>
#include <QFile>
#include <QScopeGuard>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

class TMappedFile {
public:
    // Raises ETavrenError when the file cannot be opened.
    explicit TMappedFile(const QString& AFileName)
    {
        // Opened and closed here, not inside Qt: ThreadSanitizer then sees the number
        // given back, and a socket later given the same number by a library it does not
        // look into (the local web server's) reads as new rather than as this file.
        const int fd = ::open(QFile::encodeName(AFileName).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw ETavrenError(QString::fromLocal8Bit(std::strerror(errno)));
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        struct stat info {};
        if (::fstat(fd, &info) != 0)
            throw ETavrenError(QString::fromLocal8Bit(std::strerror(errno)));
        if (S_ISDIR(info.st_mode))
            throw ETavrenError(QString::fromLocal8Bit(std::strerror(EISDIR)));
        if (info.st_size <= 0)
            return;
        // Mapped here, not by QFile::map: ThreadSanitizer follows this call (not Qt's) and
        // so takes the pages as new rather than as what an earlier mapping at the same
        // address held. The mapping outlives the descriptor.
        void* data = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (data != MAP_FAILED) {
            FMap = data;
            FMapSize = size_t(info.st_size);
            FBytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(info.st_size));
            return;
        }
        // A file system that cannot map: read it.
        QFile file;
        if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            throw ETavrenError(file.errorString());
        FBytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ETavrenError(file.errorString());
    }
    ~TMappedFile()
    {
        if (FMap)
            ::munmap(FMap, FMapSize);
    }
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    // Valid while this lives; never to be kept beyond it.
    const QByteArray& Bytes() const { return FBytes; }

private:
    QByteArray FBytes;
    void* FMap = nullptr;
    size_t FMapSize = 0;
};
