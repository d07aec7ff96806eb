#pragma once
// Counts, through inotify, what happens in a folder from the moment of creation: how many
// times a file of that name was written (closed after writing, or renamed onto), and how
// many folders were made in it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

namespace testsupport {

class FolderChanges {
public:
    explicit FolderChanges(const QString& AFolder)
    {
        FFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (FFd >= 0)
            FWatch = ::inotify_add_watch(FFd, QFile::encodeName(AFolder).constData(),
                                         IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    }
    ~FolderChanges()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    bool Watching() const { return FFd >= 0 && FWatch >= 0; }
    // The times the file was written in place or replaced, up to now.
    int Writes(const QString& AName)
    {
        Drain();
        return FWrites[AName.toStdString()];
    }
    int FoldersMade()
    {
        Drain();
        return FFolders;
    }

private:
    void Drain()
    {
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(FFd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = e->len ? std::string(e->name) : std::string();
                if (e->mask & IN_ISDIR) {
                    if (e->mask & IN_CREATE)
                        ++FFolders;
                } else if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) {
                    ++FWrites[name];
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

    int FFd = -1;
    int FWatch = -1;
    std::map<std::string, int> FWrites;
    int FFolders = 0;
};

} // namespace testsupport
