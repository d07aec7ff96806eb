#pragma once
// Writing project files so that nothing is ever half-written: the bytes go to a new file
// beside the target, are flushed to the disk and only then renamed over the old file.
// The system's error code is kept, so the save can tell the user why it failed.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "Tavren/Tavren.Error.h"

class QLockFile;

class EProjectFileError : public ETavrenError {
public:
    EProjectFileError(int AErrorCode, const QString& AMessage) : ETavrenError(AMessage), FErrorCode(AErrorCode) {}
    // The errno value of the failing call.
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

enum class TFileWriteStage { Create, Write, Sync, Rename };

// Tests replace the system at a stage: a non-zero result fails that stage with this error
// code. Null restores the plain behaviour.
using TFileWriteFault = std::function<int(TFileWriteStage AStage, const QString& AFileName)>;
void SetFileWriteFault(TFileWriteFault AFault);
TFileWriteFault GetFileWriteFault();

// Raises EProjectFileError; the old file is then untouched and no temporary file is left.
void WriteProjectFileAtomically(const QString& AFileName, const QByteArray& ABytes);

// Removes what saves of AFileName killed before their rename left beside it: the hidden
// files named after the project as the save names its temporary file (a dot, the file
// name, a dot and six letters or digits), regular files only. Returns how many went.
int RemoveProjectFileLeftovers(const QString& AFileName);

// The largest project file read into memory.
inline constexpr qint64 MaxProjectFileSize = qint64(2) << 30;

// Reads a whole file, refusing files beyond the bound; raises EProjectFileError.
QByteArray ReadProjectFile(const QString& AFileName, qint64 AMaxSize);

// Held while a project is open, so that a second instance sees the file as in use. The
// lock file lives in the runtime folder, named after the digest of the canonical path.
class TProjectFileLock {
public:
    explicit TProjectFileLock(const QString& AFileName);
    ~TProjectFileLock();
    TProjectFileLock(const TProjectFileLock&) = delete;
    TProjectFileLock& operator=(const TProjectFileLock&) = delete;
    // False when another live process holds it.
    bool TryLock();
    bool IsLocked() const;
    static QString LockFilePath(const QString& AFileName);

private:
    std::unique_ptr<QLockFile> FLock;
};
