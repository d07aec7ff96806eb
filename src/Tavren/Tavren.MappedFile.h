#pragma once
// A file's bytes without copying them into memory: reading tens or hundreds of megabytes
// whole cost more than the work done on them. The file is mapped read-only while this
// lives; files read this way are replaced by renaming a new one over them, never
// rewritten in place, so the mapped bytes stay as they were.
#include "Tavren/Tavren.Error.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/mman.h>

class TMappedFile {
public:
    // Raises ETavrenError when the file cannot be opened.
    explicit TMappedFile(const QString& AFileName) : FFile(AFileName)
    {
        if (!FFile.open(QIODevice::ReadOnly))
            throw ETavrenError(FFile.errorString());
        const qint64 size = FFile.size();
        if (size <= 0)
            return;
        // Mapped here, not by QFile::map: ThreadSanitizer follows this call (not Qt's) and
        // so takes the pages as new rather than as what an earlier mapping at the same
        // address held.
        void* data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, FFile.handle(), 0);
        if (data != MAP_FAILED) {
            FMap = data;
            FMapSize = size_t(size);
            FBytes = QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size));
        } else {
            FBytes = FFile.readAll();   // a file system that cannot map: read it
        }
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
    QFile FFile;
    QByteArray FBytes;
    void* FMap = nullptr;
    size_t FMapSize = 0;
};
