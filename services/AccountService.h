#pragma once
// The stand-in's account, notice and team service over its SQLite store: sign-in with
// salted PBKDF2 password hashes and a per-account limit on failed attempts, sessions
// whose tokens are kept only as hashes, verification codes written to the log, notices
// with a read mark per user, and the team administration paths.
#include "StandInStore.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>

class StandInServer;

struct TStandInNotice {
    std::string id, title, content, image, thumb, url, addTime, abstract;
    int level = 5;   // as the service sends it: 1, 3, 4 or 5
};

class TAccountService {
public:
    // Sign-in refusal codes.
    static constexpr int KCodeWrongPassword = 1001;
    static constexpr int KCodeLocked = 1002;
    static constexpr int KCodeAbnormal = 1003;
    static constexpr int KCodeNotSignedIn = 10001;
    static constexpr int KCodeRefused = 1;

    // Failed sign-ins of one account within KFailureWindow seconds lock it for KLockSeconds.
    static constexpr int KMaxFailures = 5;
    static constexpr int KFailureWindow = 900;
    static constexpr int KLockSeconds = 900;
    static constexpr int KCodeIntervalSeconds = 60;
    // Members one team (its owner's account) may hold, whether created or joined.
    static constexpr std::int64_t KMaxTeamMembers = 500;

    explicit TAccountService(const QString& databaseFile);

    // Seconds since the epoch; tests move time on.
    // Set while requests are served: the handler threads read it under FClockLock.
    void SetClock(std::function<std::int64_t()> clock)
    {
        std::lock_guard<std::mutex> lock(FClockLock);
        FClock = std::move(clock);
    }
    // How long a session (and a design or hand-off token) lasts after its sign-in.
    static constexpr std::int64_t KDefaultSessionSeconds = 30 * 24 * 3600;
    void SetSessionLifetime(std::int64_t seconds) { FStore.SetSessionLifetime(seconds); }
    // PBKDF2 rounds of passwords set from now on (stored per user).
    void SetPasswordRounds(int rounds) { FRounds = rounds; }
    // Where verification codes are written (stderr unless set).
    void SetCodeLog(std::function<void(const std::string& line)> log) { FCodeLog = std::move(log); }

    // Direct access for the launcher and the tests.
    std::int64_t AddUser(const std::string& email, const std::string& password, const std::string& name = {});
    void SetAbnormal(const std::string& email, const std::string& message);
    void AddNotice(const TStandInNotice& notice);
    std::string LastCode(const std::string& phone);
    int CountRows(const std::string& table);
    TStandInStore& Store() { return FStore; }

    void Register(StandInServer& server);

    std::int64_t Now() const
    {
        std::function<std::int64_t()> clock;
        {
            std::lock_guard<std::mutex> lock(FClockLock);
            clock = FClock;
        }
        return clock();
    }
    // A time as the services send it: ISO 8601 in UTC.
    static std::string IsoTimeText(std::int64_t secs);
    // How a session token is kept in the store (only its hash is ever stored).
    static std::string TokenHash(const std::string& token);
    // The user of a session token, or 0 (also once the session expired).
    std::int64_t UserOfToken(const std::string& token);
    // The same inside a transaction of the store.
    static std::int64_t SessionUser(TStandInStore& s, const std::string& token);
    // Sign-ins before this time (seconds) no longer count.
    static std::int64_t SessionCutoff(TStandInStore& s);
    // Ends every session and every design and hand-off token of the user; call inside a
    // transaction.
    static void EndSessionsOf(TStandInStore& s, std::int64_t userId);
    // The design and hand-off services keep tokens of their own, each taken by a signed-in
    // editor: the table gets a "session" column (the hash of the session that took the
    // token, null when none was named) in databases written before it had one.
    static void AddTakingSessionColumn(TStandInStore& s, const char* table);
    // The session a token is taken with, named by the hash of its token (TokenHash: the
    // session's token itself stays with the account service): that hash when it is a live
    // session of userId, else null (the token then lasts until its time, a new password or
    // the account's removal). Call inside a transaction.
    static TSqlValue TakingSession(TStandInStore& s, const std::string& sessionHash, std::int64_t userId);
    std::string NewSession(std::int64_t userId);
    // Deletes the sessions, design and hand-off tokens and verification codes whose time
    // has passed. Sweep does it at most every KSweepSeconds (call it inside a transaction
    // where rows are added); SweepNow at once, in a transaction of its own (at start).
    static constexpr std::int64_t KSweepSeconds = 3600;
    // A verification code is good for this long.
    static constexpr std::int64_t KCodeLifetimeSeconds = 600;
    void Sweep(TStandInStore& s);
    void SweepNow();
    // Whether the team holds as many members as it may; call inside a transaction.
    static bool TeamIsFull(TStandInStore& s, std::int64_t teamId);
    static constexpr const char* KTeamFullMessage = "Your team has as many members as a team may hold.";
    // A user as the team paths list members (null for an unknown ID); call inside a transaction.
    static nlohmann::ordered_json MemberRecord(TStandInStore& s, std::int64_t userId);
    // Checks an account's (e-mail or phone) password under the limit on failed attempts:
    // the user's ID, or 0 with the refusal code (KCodeWrongPassword or KCodeLocked).
    std::int64_t CheckPassword(const std::string& account, const std::string& password, int& refusal);
    std::string HashPassword(const std::string& password, const std::string& salt, int rounds) const;
    int Rounds() const { return FRounds; }
    void LogCode(const std::string& line) { FCodeLog(line); }

private:
    TStandInStore FStore;
    mutable std::mutex FClockLock;
    std::function<std::int64_t()> FClock;
    std::function<void(const std::string&)> FCodeLog;
    int FRounds = 60000;
    // When the last sweep ran (the service's clock).
    std::atomic<std::int64_t> FLastSweep { 0 };
};
