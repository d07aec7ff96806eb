/*
 * Downloads pictures into files, with FEntries holding each file wanted and its waiters, FWaiting
 * the files not yet started, and FRunning the number on their way. Fetch records a request and
 * StartQueued fills the free places. The end of a download goes through Finished, which frees its
 * place, starts the next file and then tells the waiters.
 */
#include "Tavren/Service/UPictureQueue.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include "Tavren/Service/UHttpUtilsEx.h"
#include "Tavren/Tavren.Logger.h"

TPictureQueue& TPictureQueue::I()
{
    static TPictureQueue* queue = new TPictureQueue();
    return *queue;
}

void TPictureQueue::Fetch(const QString& AURL, const QString& AFile, QObject* AContext, std::function<void(bool)> ADone)
{
    const QString scheme = QUrl(AURL.trimmed()).scheme().toLower();
    if (AFile.isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        TLogger::GetInstance()->Warn(QStringLiteral("List picture from \"%1\" refused").arg(AURL));
        if (ADone)
            ADone(false);
        return;
    }
    // An entry already there keeps its first URL, and the new caller just joins its waiters.
    auto [at, added] = FEntries.try_emplace(AFile);
    if (added) {
        at->second.URL = AURL;
        FWaiting.push_back(AFile);
    }
    if (ADone)
        at->second.Waiters.push_back({QPointer<QObject>(AContext), AContext != nullptr, std::move(ADone)});
    StartQueued();
}

void TPictureQueue::StartQueued()
{
    // With ten files queued, four start here; the other six follow as Finished lowers FRunning.
    while (FRunning < KAtOnce && !FWaiting.empty()) {
        const QString file = FWaiting.front();
        FWaiting.pop_front();
        const auto found = FEntries.find(file);
        if (found == FEntries.end())
            continue;
        ++FRunning;
        auto* download = new TMemoryDownloader(this);
        download->Download(
            found->second.URL,
            [this, file](const QByteArray& AData) {
                QDir().mkpath(QFileInfo(file).absolutePath());
                QSaveFile out(file);
                // QSaveFile replaces the target only on commit, so a failed write leaves an
                // existing picture intact.
                const bool written = out.open(QIODevice::WriteOnly) && out.write(AData) == AData.size() && out.commit();
                if (!written)
                    TLogger::GetInstance()->Warn(QStringLiteral("List picture not written: ") + file);
                Finished(file, written);
            },
            // The downloader logged why; the row keeps the picture it shows.
            [this, file](const QString&) { Finished(file, false); }, {}, TDownloadKind::Picture);
    }
}

void TPictureQueue::Finished(const QString& AFile, bool AOk)
{
    --FRunning;
    std::vector<TWaiter> waiters;
    if (const auto found = FEntries.find(AFile); found != FEntries.end()) {
        // Taken out before the callbacks run, because one of them may Fetch the same file again.
        waiters = std::move(found->second.Waiters);
        FEntries.erase(found);
    }
    StartQueued();
    for (TWaiter& w : waiters)
        if (!w.HasContext || w.Context)
            w.Done(AOk);
}
