#pragma once
// The download queue of the design panel's pictures: strictly one task at a time (a file,
// then its thumbnail when that has an address of its own), each fetched into memory and
// then written atomically. A task's owner (a tile) is watched: a task whose owner went
// before it started is dropped; one whose owner went while it ran finishes without its
// callback. Only http and https addresses are fetched.
#include "online/design/UDesignTypes.h"

#include <QObject>
#include <QPointer>
#include <deque>
#include <memory>

class TDownloadQueue : public QObject {
public:
    struct TTaskEntity {
        QPointer<QObject> Owner;
        QString Filename;
        QString ThumbFilename;
        QString URL;
        QString ThumbURL;
        TCacheCallBack Callback;
    };

    // The process-wide queue.
    static TDownloadQueue* I();

    // Queues a task and starts it when the queue is idle. An absent owner raises
    // ETavrenError ("UnKnown Error.").
    void Post(QObject* AOwner, const QString& AFilename, const QString& AThumbFilename, const QString& AURL,
              const QString& AThumbURL, TCacheCallBack ACallback);
    // Drops the waiting tasks; a running task goes on and calls back, and a task posted
    // meanwhile waits for it.
    void Clear();

    bool IsRunning() const { return FRunning; }
    int WaitingCount() const { return int(FWaiting.size()); }

private:
    TDownloadQueue() = default;
    void RunNext();
    void DoRunning(std::shared_ptr<TTaskEntity> ATask);
    void Finish(const std::shared_ptr<TTaskEntity>& ATask);

    bool FRunning = false;
    std::deque<std::shared_ptr<TTaskEntity>> FWaiting;
};

// One download of the address into the file (its folder made first), tied to the owner;
// exactly one closure runs unless the owner goes first. Only http and https addresses are
// fetched; others fail.
void DownloadResFile(QObject* AOwner, const QString& AURL, const QString& AFileName,
                     std::function<void(const QString& AFileName)> ASuccess, std::function<void(const QString& AMessage)> AFailure);
