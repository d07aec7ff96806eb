#pragma once
// What a run of the stand-in writes while it serves requests, kept apart from every other
// run on the same data folder: a work folder of its own ("<data>/work/<id>", held by a
// lock on "<id>.lock" for as long as the run lives) for spooled request parts and unpacked
// archives; the bytes request bodies hold at once; kept files read without a copy.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace standinwork {

// A run's hold on its work folder: the lock on "<id>.lock", taken before the folder is made
// and given up after it is removed, when the last holder lets go.
struct TRunHold {
    int fd = -1;
    QString folder, lock;
    TRunHold() = default;
    ~TRunHold();
    TRunHold(const TRunHold&) = delete;
    TRunHold& operator=(const TRunHold&) = delete;
};

// This process's hold on its work folder below the data folder (the system's temporary
// folder for a stand-in without one), made and locked when none is held. A server holds
// it for as long as it lives.
std::shared_ptr<TRunHold> HoldRun(const QString& dataFolder);

// This process's work folder below the data folder: the one held, or one made then and kept
// until the process ends normally.
QString RunFolder(const QString& dataFolder);

// Removes the work folders of runs that ended without removing theirs: those whose lock
// no living process holds. Returns how many went.
int ClearAbandonedRuns(const QString& dataFolder);

// A file kept in the data folder, mapped read-only: its bytes without a copy in the
// process's own memory. Raises std::runtime_error when it cannot be read.
class TMappedFile {
public:
    explicit TMappedFile(const QString& path);
    ~TMappedFile();
    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    // Valid while this object lives; empty for an empty file.
    QByteArray Bytes() const;
    qint64 Size() const { return qint64(FSize); }

private:
    void* FMap = nullptr;
    size_t FSize = 0;
};

// The bytes request bodies hold at once, all requests together: in memory and spooled,
// each within a limit of its own.
class TStandInHeld {
public:
    TStandInHeld(size_t inMemory, size_t spooled) : FLimit { inMemory, spooled } { }
    // Takes n bytes of the pool; false (and nothing taken) when that would pass its limit.
    bool Take(bool spooled, size_t n);
    void Give(bool spooled, size_t n);
    size_t Held() const;

private:
    mutable std::mutex FLock;
    size_t FLimit[2];
    size_t FHeld[2] = { 0, 0 };
};

} // namespace standinwork

// A large part of a request body, written to a file of the run's work folder as it arrives;
// the file goes with this object unless the part was kept elsewhere.
class StandInSpooled {
public:
    // Raises std::runtime_error when no file can be made in folder.
    explicit StandInSpooled(const QString& folder);
    ~StandInSpooled();
    StandInSpooled(const StandInSpooled&) = delete;
    StandInSpooled& operator=(const StandInSpooled&) = delete;

    // False when the bytes cannot be written (a full disk).
    bool Write(const char* data, size_t n);
    bool Finish();
    size_t Size() const { return FSize; }
    // The bytes, mapped on first use.
    QByteArray Bytes() const;
    // The first n bytes (what a record of the request keeps).
    std::string Head(size_t n) const;
    // Moves the file to path; raises std::runtime_error when it cannot.
    void MoveTo(const QString& path);

private:
    bool Flush();

    int FFd = -1;
    std::string FPath;
    size_t FSize = 0;
    std::string FBuffer;
    bool FMoved = false;
    mutable std::mutex FMapLock;
    mutable void* FMap = nullptr;
};
