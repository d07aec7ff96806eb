#pragma once
// The stand-in's records in one SQLite database file (WAL mode). One connection, used
// under a lock; a multi-step change runs inside Transaction so that it lands whole.
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

// The store stayed locked longer than a request waits for it (another run on the same
// data folder, or a long transaction here): answered as "busy, try again", never as a
// failure of the service.
class EStandInBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using TSqlValue = std::variant<std::nullptr_t, std::int64_t, std::string>;
using TSqlRow = std::vector<TSqlValue>;

class TStandInStore {
public:
    // An empty path keeps the records in memory (for a server without a data folder).
    explicit TStandInStore(const QString& fileName);
    ~TStandInStore();
    TStandInStore(const TStandInStore&) = delete;
    TStandInStore& operator=(const TStandInStore&) = delete;

    // Runs the statements of `work` as one transaction; a throw rolls it back and goes on
    // to the caller. Calls may not nest. Raises EStandInBusy when the store stays taken
    // (by this process or another on the same file) for longer than the busy wait.
    void Transaction(const std::function<void()>& work);

    // How long a transaction waits for the store, in this process and across processes.
    static constexpr std::chrono::milliseconds KBusyWait { 15000 };
    void SetBusyWait(std::chrono::milliseconds wait) { FBusyWait = wait; }

    // One statement with its parameters bound in order (never pasted into the SQL).
    // Call these inside Transaction.
    std::vector<TSqlRow> Query(const std::string& sql, const std::vector<TSqlValue>& params = {});
    std::optional<TSqlRow> QueryOne(const std::string& sql, const std::vector<TSqlValue>& params = {});
    // Returns the number of changed rows.
    int Exec(const std::string& sql, const std::vector<TSqlValue>& params = {});
    std::int64_t LastInsertId() const;
    // The statements' steps run so far, every statement's together: the work the store has
    // done, which does not depend on how busy the machine is.
    std::int64_t StepsRun() const { return FSteps; }

    static std::int64_t Int(const TSqlValue& v);
    static std::string Text(const TSqlValue& v);

    // The clock (seconds since the epoch) and the session lifetime of the service that
    // owns the records, for the routes that check a session on their own.
    void SetClock(std::function<std::int64_t()> clock) { FClock = std::move(clock); }
    std::int64_t Now() const;
    // Set while requests are served, read by the handler threads.
    void SetSessionLifetime(std::int64_t seconds) { FSessionLifetime = seconds; }
    std::int64_t SessionLifetime() const { return FSessionLifetime; }

private:
    void ExecScript(const char* sql);

    sqlite3* FDb = nullptr;
    // Taken by one transaction at a time, waited for until a deadline. Not a
    // std::timed_mutex: its steady-clock wait is a call (pthread_mutex_clocklock) that
    // ThreadSanitizer does not follow, so every transaction after a wait read as a race.
    std::mutex FLock;
    std::condition_variable FFreed;
    bool FTaken = false;
    std::chrono::milliseconds FBusyWait = KBusyWait;
    std::function<std::int64_t()> FClock;
    std::atomic<std::int64_t> FSessionLifetime { 30 * 24 * 3600 };
    std::atomic<std::int64_t> FSteps { 0 };
};
