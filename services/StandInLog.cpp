#include "StandInLog.h"

#include <QByteArray>

#include <atomic>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace standinlog {

namespace {

std::atomic<bool> GFollowing { false };
std::mutex GLock;
std::string GPath;
qint64 GMaxBytes = KDefaultMaxBytes;
bool GOutputToo = false;   // standard output goes to the same file

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void KeepBounded(qint64 maxBytes)
{
    std::lock_guard<std::mutex> lock(GLock);
    struct stat error {}, named {}, output {};
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/fd/2", target, sizeof target - 1);
    if (::fstat(2, &error) != 0 || !S_ISREG(error.st_mode) || length <= 0)
        return;
    // The name must still lead to the file written (not one removed meanwhile).
    const std::string path(target, size_t(length));
    if (::stat(path.c_str(), &named) != 0 || !SameFile(error, named))
        return;
    GPath = path;
    GMaxBytes = maxBytes;
    GOutputToo = ::fstat(1, &output) == 0 && SameFile(error, output);
    GFollowing = true;
}

void Bound()
{
    if (!GFollowing.load(std::memory_order_relaxed))
        return;
    struct stat error {};
    if (::fstat(2, &error) != 0 || error.st_size <= GMaxBytes)
        return;
    std::lock_guard<std::mutex> lock(GLock);
    // Another request may have moved it aside first.
    struct stat named {};
    if (::fstat(2, &error) != 0 || error.st_size <= GMaxBytes)
        return;
    // A log that someone else moved or removed is theirs now: it is no longer followed.
    if (::stat(GPath.c_str(), &named) != 0 || !SameFile(error, named)) {
        GFollowing = false;
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string aside = GPath + ".1";
    if (std::rename(GPath.c_str(), aside.c_str()) != 0)
        return;
    const int fd = ::open(GPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        // The log stays whole where it was moved to rather than be lost.
        std::rename(aside.c_str(), GPath.c_str());
        return;
    }
    if (GOutputToo)
        ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(fd);
}

} // namespace standinlog
