/*
 * Decodes image files straight to the size they will be shown at, either on the calling thread or
 * through RunAside, which runs the same function and hands its picture to the caller's callback.
 */
#include "Libs/KvLib/UScaledPicture.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QThread>
#include <atomic>

#include "Tavren/UQueuedCall.h"

namespace {
std::atomic<qint64> GReadOnMainThread{0};
} // namespace

QImage ReadPictureToFit(const QString& AFile, const QSize& ABox)
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        ++GReadOnMainThread;
    QImageReader reader(AFile);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // An unknown size or an empty box leaves the picture at full size. A 4000x10 picture in a
    // 100x100 box scales to 100x0, which expandedTo raises to 100x1 so that no side is zero.
    if (size.isValid() && !ABox.isEmpty() && (size.width() > ABox.width() || size.height() > ABox.height()))
        reader.setScaledSize(size.scaled(ABox, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

void ReadPictureToFitAside(QObject* AContext, const QString& AFile, const QSize& ABox,
                           std::function<void(const QImage&)> ADone)
{
    RunAside(
        AContext, [AFile, ABox] { return ReadPictureToFit(AFile, ABox); },
        [done = std::move(ADone)](QImage APicture) {
            if (done)
                done(APicture);
        });
}

qint64 PicturesReadOnMainThread() { return GReadOnMainThread.load(); }
