/*
 * Opens a SQLite database, creates its tables where they are missing, and runs parameterised
 * statements for callers. Transaction claims the single connection for one thread, begins the
 * database transaction and then runs the caller's work, which reaches SQLite through Query.
 * QueryOne and Exec are built on Query and keep its first row or its change count. SQLite errors
 * are sorted by Fail into busy, out of space or plain failure, and those exceptions are what makes
 * Transaction roll back.
 */
#include "StandInStore.h"
#include "StandInDisk.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

// Run at each opening, so each statement has to accept a table that already exists. For the same
// reason a column added here does not reach a database file that already has the table. The NOCASE
// collation on email makes addresses that differ only in ASCII case collide in the UNIQUE check.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS teams (
  id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL DEFAULT '', homepage TEXT NOT NULL DEFAULT '',
  phone TEXT NOT NULL DEFAULT '', invitation TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS groups (
  id INTEGER PRIMARY KEY AUTOINCREMENT, team_id INTEGER NOT NULL, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  phone TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '',
  pw_hash BLOB NOT NULL, pw_salt BLOB NOT NULL, pw_rounds INTEGER NOT NULL,
  avatar TEXT NOT NULL DEFAULT '', medal INTEGER NOT NULL DEFAULT 0,
  experience TEXT NOT NULL DEFAULT '', profession TEXT NOT NULL DEFAULT '',
  team_id INTEGER NOT NULL DEFAULT 0, team_role TEXT NOT NULL DEFAULT 'owner',
  team_group INTEGER NOT NULL DEFAULT 0, contract_name TEXT NOT NULL DEFAULT '',
  abnormal TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY, user_id INTEGER NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS login_failures (
  account TEXT PRIMARY KEY COLLATE NOCASE, count INTEGER NOT NULL, first_at INTEGER NOT NULL,
  locked_until INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS codes (
  phone TEXT PRIMARY KEY, code TEXT NOT NULL, created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS notices (
  id TEXT PRIMARY KEY, title TEXT NOT NULL, content TEXT NOT NULL DEFAULT '', image TEXT NOT NULL DEFAULT '',
  thumb TEXT NOT NULL DEFAULT '', url TEXT NOT NULL DEFAULT '', level INTEGER NOT NULL DEFAULT 5,
  add_time TEXT NOT NULL, abstract TEXT NOT NULL DEFAULT '', seq INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS notice_reads (
  notice_id TEXT NOT NULL, user_id INTEGER NOT NULL, PRIMARY KEY (notice_id, user_id));
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY, team_id INTEGER NOT NULL, title TEXT NOT NULL DEFAULT '', owner INTEGER NOT NULL,
  update_time TEXT NOT NULL DEFAULT '', platform TEXT NOT NULL DEFAULT 'WtMobile',
  share_url TEXT NOT NULL DEFAULT '', share_key TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '',
  published INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS contributors (
  project_id TEXT NOT NULL, user_id INTEGER NOT NULL, PRIMARY KEY (project_id, user_id));
CREATE TABLE IF NOT EXISTS libs (lib_id TEXT PRIMARY KEY, owner INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS lib_shares (
  lib_id TEXT NOT NULL, user_id INTEGER NOT NULL, PRIMARY KEY (lib_id, user_id));
)sql";

// A database that cannot grow is out of space, as any other file of the stand-in.
[[noreturn]] void Fail(sqlite3* db, const std::string& what)
{
    const std::string message = what + ": " + (db ? sqlite3_errmsg(db) : "no database");
    // The low byte is the primary result code: an extended code such as 517 (SQLITE_BUSY_SNAPSHOT)
    // becomes 5, SQLITE_BUSY.
    const int code = db ? sqlite3_errcode(db) & 0xff : SQLITE_ERROR;
    // Locked by another connection past the busy wait: the request may try again.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw EStandInBusy(message);
    // SQLITE_IOERR covers many kinds of file error, so the system's errno decides whether this one
    // was for lack of room.
    if (code == SQLITE_FULL || (code == SQLITE_IOERR && standindisk::IsNoRoom(sqlite3_system_errno(db))))
        throw standindisk::TOutOfSpace(message);
    throw std::runtime_error(message);
}

// Finalizes on return and on a throw alike; a statement left open would keep sqlite3_close from
// closing the connection. After a failed prepare the pointer is null, which sqlite3_finalize
// accepts.
struct Statement {
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

// SQLite numbers parameters from 1, so { 7, "x" } puts 7 at the first "?" and "x" at the second. A
// placeholder without a value stays NULL, while a value without a placeholder is a range error and
// throws.
void Bind(sqlite3* db, sqlite3_stmt* s, const std::vector<TSqlValue>& params)
{
    for (size_t i = 0; i < params.size(); ++i) {
        const int at = int(i) + 1;
        int rc = SQLITE_OK;
        // Text is bound with its length, so zero bytes inside it survive, and SQLITE_TRANSIENT
        // makes SQLite take its own copy.
        if (const auto* n = std::get_if<std::int64_t>(&params[i]))
            rc = sqlite3_bind_int64(s, at, *n);
        else if (const auto* t = std::get_if<std::string>(&params[i]))
            rc = sqlite3_bind_text(s, at, t->data(), int(t->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(s, at);
        if (rc != SQLITE_OK)
            Fail(db, "bind");
    }
}

} // namespace

TStandInStore::TStandInStore(const QString& fileName)
{
    const std::string name = fileName.isEmpty() ? std::string(":memory:") : fileName.toStdString();
    // Accounts and sessions are for the user alone: the file is made, or made again, 0600
    // before the database opens it, and its journals take the same mode from it.
    if (!fileName.isEmpty()) {
        // The mode given to open counts only for a file made now; fchmod brings an existing one to
        // 0600 too.
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::fchmod(fd, 0600) != 0) {
            if (fd >= 0)
                ::close(fd);
            throw std::runtime_error("cannot make the stand-in's database " + name);
        }
        ::close(fd);
        // A journal that does not exist makes chmod fail, which is fine, so the result is not
        // looked at.
        for (const char* journal : { "-wal", "-shm", "-journal" })
            ::chmod((name + journal).c_str(), 0600);
    }
    if (sqlite3_open_v2(name.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message is copied before
        // the close frees it, and the close is done here because a constructor that throws gets no
        // destructor call.
        const std::string message = FDb ? sqlite3_errmsg(FDb) : "out of memory";
        sqlite3_close(FDb);
        throw std::runtime_error("cannot open the stand-in's database: " + message);
    }
    // Set before the first statements, since the switch to WAL can itself meet another process's
    // lock.
    sqlite3_busy_timeout(FDb, int(KBusyWait.count()));
    // With WAL, synchronous=NORMAL does not sync at each commit: a power cut may lose the latest
    // commits but leaves the database consistent.
    ExecScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    ExecScript(kSchema);
}

TStandInStore::~TStandInStore() { sqlite3_close(FDb); }

void TStandInStore::ExecScript(const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is freed unread because Fail takes the same one from the connection.
        sqlite3_free(error);
        Fail(FDb, "stand-in database");
    }
}

// FLock is held only to flip FTaken, not while work runs. A nested call would wait for its own
// caller's FTaken until the deadline and then throw EStandInBusy.
void TStandInStore::Transaction(const std::function<void()>& work)
{
    // One wait in all: for this process's other transactions, then for another process's.
    const auto deadline = std::chrono::steady_clock::now() + FBusyWait;
    {
        std::unique_lock<std::mutex> lock(FLock);
        if (!FFreed.wait_until(lock, deadline, [this] { return !FTaken; }))
            throw EStandInBusy("the stand-in's store stayed busy");
        FTaken = true;
    }
    // Declared before BEGIN so that the store is given back after a commit, a rollback or a failed
    // BEGIN. Only one place comes free, so waking one waiter is enough.
    struct TGiveBack {
        TStandInStore& store;
        ~TGiveBack()
        {
            {
                std::lock_guard<std::mutex> lock(store.FLock);
                store.FTaken = false;
            }
            store.FFreed.notify_one();
        }
    } giveBack{*this};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // SQLite gets what is left of the wait: with 15000 ms in all and 4000 spent above, about
    // 11000. The floor of 1 matters because zero or less would switch the busy handler off.
    sqlite3_busy_timeout(FDb, int(std::max<std::int64_t>(1, left.count())));
    // IMMEDIATE takes the write lock now, so a busy database shows before any of the work has run.
    // It stands outside the try because a failed BEGIN leaves nothing to roll back.
    ExecScript("BEGIN IMMEDIATE");
    try {
        work();
        ExecScript("COMMIT");
    } catch (...) {
        // SQLite may already have rolled back by itself, for instance on a full disk; the result
        // is ignored so that the first error is the one the caller sees.
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Reads the whole result into memory before returning. Only the first statement of the SQL is
// compiled.
std::vector<TSqlRow> TStandInStore::Query(const std::string& sql, const std::vector<TSqlValue>& params)
{
    Statement st;
    if (sqlite3_prepare_v2(FDb, sql.c_str(), int(sql.size()), &st.s, nullptr) != SQLITE_OK)
        Fail(FDb, "prepare");
    Bind(FDb, st.s, params);
    std::vector<TSqlRow> rows;
    for (;;) {
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            Fail(FDb, "step");
        TSqlRow row;
        const int n = sqlite3_column_count(st.s);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st.s, c)) {
            case SQLITE_INTEGER: row.emplace_back(std::int64_t(sqlite3_column_int64(st.s, c))); break;
            case SQLITE_NULL: row.emplace_back(nullptr); break;
            default: {
                // Text, blobs and reals all arrive as strings. The pointer is fetched before the
                // length because fetching may convert the value, and it is null for an empty blob.
                const auto* p = static_cast<const char*>(sqlite3_column_blob(st.s, c));
                row.emplace_back(std::string(p ? p : "", size_t(sqlite3_column_bytes(st.s, c))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    // Reached only when the statement ran to its end, so one that threw adds no steps.
    FSteps += sqlite3_stmt_status(st.s, SQLITE_STMTSTATUS_VM_STEP, 0);
    return rows;
}

// The query still runs to its end, so a broad one costs its full result although one row is kept.
std::optional<TSqlRow> TStandInStore::QueryOne(const std::string& sql, const std::vector<TSqlValue>& params)
{
    auto rows = Query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

int TStandInStore::Exec(const std::string& sql, const std::vector<TSqlValue>& params)
{
    Query(sql, params);
    // SQLite keeps this count from the latest INSERT, UPDATE or DELETE on the connection; after a
    // CREATE TABLE or SELECT it is still the earlier statement's.
    return sqlite3_changes(FDb);
}

std::int64_t TStandInStore::Now() const
{
    if (FClock)
        return FClock();
    return std::int64_t(std::time(nullptr));
}

// Belongs to the connection, so read it in the transaction that made the insert. An INSERT OR
// IGNORE that adds nothing leaves the previous id here.
std::int64_t TStandInStore::LastInsertId() const { return sqlite3_last_insert_rowid(FDb); }

// Text is read up to its first non-digit: "12ab" gives 12 and "x" gives 0. NULL gives 0 as well,
// so a caller cannot tell it from a stored zero.
std::int64_t TStandInStore::Int(const TSqlValue& v)
{
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* t = std::get_if<std::string>(&v))
        return std::strtoll(t->c_str(), nullptr, 10);
    return 0;
}

// The number 5 becomes "5"; NULL becomes an empty string.
std::string TStandInStore::Text(const TSqlValue& v)
{
    if (const auto* t = std::get_if<std::string>(&v))
        return *t;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return std::string();
}
