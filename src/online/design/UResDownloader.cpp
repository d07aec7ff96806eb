#include "online/design/UResDownloader.h"

#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "Tavren/USysUtils.h"
#include "cloud/personal/UCloudUtils.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// Fetches the address, as the kind of download it claims to be, and writes the file
// atomically; ADone runs once with whether the file was written. Tied to AOwner: its
// destruction cancels the transfer. Data goes through a file beside the target, never
// whole into memory; a picture is read in memory to be checked as one.
void FetchInto(QObject* AOwner, const QString& AURL, const QString& AFileName,
               std::function<void(bool AOk, const QString& AMessage)> ADone, TDownloadKind AKind = TDownloadKind::Data)
{
    if (AFileName.isEmpty() || !IsHttpURL(AURL)) {
        // Answered later, as a download would be: never inside the caller's own call.
        QTimer::singleShot(0, AOwner, [ADone] { ADone(false, QStringLiteral("No address to fetch.")); });
        return;
    }
    if (AKind == TDownloadKind::Data) {
        try {
            EnsureFileDirectory(AFileName);
        } catch (const ETavrenError& e) {
            LogHandledException(QStringLiteral("TDownloadQueue.Download"));
            QTimer::singleShot(0, AOwner, [ADone, message = e.Message()] { ADone(false, message); });
            return;
        }
        TCloudRequest::DownloadFileTo(
            AOwner, AURL, AFileName, {}, [ADone] { ADone(true, QString()); }, {},
            [ADone](const QString& AMessage) { ADone(false, AMessage); }, {});
        return;
    }
    auto* download = new TMemoryDownloader(AOwner);
    download->Download(
        AURL,
        [AFileName, ADone](const QByteArray& AData) {
            try {
                EnsureFileDirectory(AFileName);
                WriteFileAtomically(AFileName, AData);
            } catch (const ETavrenError& e) {
                LogHandledException(QStringLiteral("TDownloadQueue.Download"));
                ADone(false, e.Message());
                return;
            }
            ADone(true, QString());
        },
        [ADone](const QString& AMessage) { ADone(false, AMessage); }, {}, AKind);
}

} // namespace

TDownloadQueue* TDownloadQueue::I()
{
    // Lives until the program ends; the application takes it along.
    static QPointer<TDownloadQueue> queue;
    if (!queue) {
        queue = new TDownloadQueue();
        if (QCoreApplication::instance())
            queue->setParent(QCoreApplication::instance());
    }
    return queue;
}

void TDownloadQueue::Post(QObject* AOwner, const QString& AFilename, const QString& AThumbFilename, const QString& AURL,
                          const QString& AThumbURL, TCacheCallBack ACallback)
{
    if (!AOwner)
        throw ETavrenError(QStringLiteral("UnKnown Error."));
    auto task = std::make_shared<TTaskEntity>();
    task->Owner = AOwner;
    task->Filename = AFilename;
    task->ThumbFilename = AThumbFilename;
    task->URL = AURL;
    task->ThumbURL = AThumbURL;
    task->Callback = std::move(ACallback);
    FWaiting.push_back(std::move(task));
    if (!FRunning)
        RunNext();
}

void TDownloadQueue::Clear()
{
    FWaiting.clear();
}

void TDownloadQueue::RunNext()
{
    // Tasks whose owner went while they waited are dropped unrun.
    while (!FWaiting.empty() && !FWaiting.front()->Owner)
        FWaiting.pop_front();
    if (FWaiting.empty()) {
        FRunning = false;
        return;
    }
    FRunning = true;
    std::shared_ptr<TTaskEntity> task = FWaiting.front();
    FWaiting.pop_front();
    DoRunning(std::move(task));
}

void TDownloadQueue::DoRunning(std::shared_ptr<TTaskEntity> ATask)
{
    const bool needThumb = !ATask->ThumbURL.isEmpty() && ATask->ThumbURL != ATask->URL;
    const QPointer<TDownloadQueue> self(this);
    FetchInto(this, ATask->URL, ATask->Filename, [self, ATask, needThumb](bool, const QString&) {
        if (!self)
            return;
        if (!needThumb) {
            self->Finish(ATask);
            return;
        }
        FetchInto(
            self, ATask->ThumbURL, ATask->ThumbFilename,
            [self, ATask](bool, const QString&) {
                if (self)
                    self->Finish(ATask);
            },
            TDownloadKind::Picture);
    });
}

void TDownloadQueue::Finish(const std::shared_ptr<TTaskEntity>& ATask)
{
    // A failed download is no error here: the callback sees which files exist.
    if (ATask->Owner && ATask->Callback) {
        try {
            ATask->Callback(ATask->Filename, ATask->ThumbFilename);
        } catch (const std::exception&) {
            LogHandledException(QStringLiteral("TDownloadQueue.Finish"));
        }
    }
    RunNext();
}

void DownloadResFile(QObject* AOwner, const QString& AURL, const QString& AFileName,
                     std::function<void(const QString& AFileName)> ASuccess, std::function<void(const QString& AMessage)> AFailure)
{
    FetchInto(AOwner, AURL, AFileName, [AFileName, ASuccess, AFailure](bool AOk, const QString& AMessage) {
        if (AOk) {
            if (ASuccess)
                ASuccess(AFileName);
        } else if (AFailure) {
            AFailure(AMessage);
        }
    });
}
