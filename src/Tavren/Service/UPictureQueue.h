#pragma once
// Pictures that lists show (thumbnails of templates, sample projects and libraries) are
// fetched through one small queue, a few at a time, each into its file: a list of hundreds
// never starts a download (and a thread) per row at once, and a file asked for twice is
// fetched once.
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class TPictureQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int KAtOnce = 4;
    static TPictureQueue& I();

    // Fetches AURL (http or https) into AFile, whole or not at all. ADone, when given,
    // hears whether the file came, on this thread, unless AContext went first; a file
    // already on its way is not asked for again, its caller only waits for it too.
    void Fetch(const QString& AURL, const QString& AFile, QObject* AContext = nullptr,
               std::function<void(bool AOk)> ADone = {});
    int Running() const { return FRunning; }
    int Waiting() const { return int(FWaiting.size()); }

private:
    TPictureQueue() = default;
    struct TWaiter {
        QPointer<QObject> Context;
        bool HasContext = false;
        std::function<void(bool)> Done;
    };
    struct TEntry {
        QString URL;
        std::vector<TWaiter> Waiters;
    };
    void StartQueued();
    void Finished(const QString& AFile, bool AOk);
    // By file: those waiting and those on their way.
    std::map<QString, TEntry> FEntries;
    std::deque<QString> FWaiting;
    int FRunning = 0;
};
