#pragma once
// Writers that put log lines into a file.
#include <QMutex>
#include <QString>
#include <deque>

class TAbstractPrintWriter {
public:
    virtual ~TAbstractPrintWriter() = default;
    virtual void Print(const QString& text) = 0;
    // The text followed by CR LF.
    virtual void Println(const QString& text);
};

// Appends every line to the file at once (open, write, flush, close), under a
// lock of its own so that lines from several threads never interleave.
class TQueuePrintWriter : public TAbstractPrintWriter {
public:
    explicit TQueuePrintWriter(const QString& fileName);
    ~TQueuePrintWriter() override;
    void Print(const QString& text) override;
    void Flush();
    const QString& FileName() const { return FFilename; }

private:
    void WriteQueue(); // with the lock held
    QMutex FCriticalSection;
    std::deque<QString> FQueue;
    QString FFilename;
};
