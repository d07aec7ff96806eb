/*
 * Appends log text to a file, each Print passing through a queue that is written out before the
 * call returns. Print and Flush take the lock and then call WriteQueue, which relies on it being
 * held. Failures are swallowed.
 */
#include "Tavren/Tavren.PrintWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TAbstractPrintWriter::Println(const QString& text) { Print(text + QStringLiteral("\r\n")); }

TQueuePrintWriter::TQueuePrintWriter(const QString& fileName) : FFilename(fileName) {}

TQueuePrintWriter::~TQueuePrintWriter() { Flush(); }

void TQueuePrintWriter::Print(const QString& text)
{
    QMutexLocker lock(&FCriticalSection);
    FQueue.push_back(text);
    WriteQueue();
}

void TQueuePrintWriter::Flush()
{
    QMutexLocker lock(&FCriticalSection);
    WriteQueue();
}

void TQueuePrintWriter::WriteQueue()
{
    if (FQueue.empty())
        return;
    // Any failure drops the pending lines: logging never fails its caller.
    QFile file(FFilename);
    // The folder is made just when the file is missing, which spares the check on later lines.
    if (!file.exists()) {
        const QString folder = QFileInfo(FFilename).absolutePath();
        if (!QDir().mkpath(folder)) {
            FQueue.clear();
            return;
        }
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        FQueue.clear();
        return;
    }
    while (!FQueue.empty()) {
        const QByteArray bytes = FQueue.front().toUtf8();
        // Taken off the queue before writing, so a line that fails is not tried again.
        FQueue.pop_front();
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            FQueue.clear();
            break;
        }
    }
    file.close();
}
