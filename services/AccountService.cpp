/*
 * Answers the sign-in, notice, team, group and team-project calls from one database. Register
 * attaches a handler to each path, and most handlers go through withUser, which turns the "Token"
 * parameter into a user row and runs the work in one transaction, where a thrown TRefusal becomes
 * the reply. Sign-in, registration and code sending need no session and open their own
 * transactions; the first two hash the password before or between them. A session is a random
 * token whose hash alone is stored, and the helpers that take a store expect the caller to have
 * opened the transaction. Role ranks decide who may act on whom, so the team check has to come
 * before any rank check.
 */
#include "AccountService.h"
#include "TeamJoinRoutes.h"

#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "StandInServer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <map>
#include <deque>
#include <regex>
#include <stdexcept>

using Json = nlohmann::ordered_json;

namespace {

// The longest account text a sign-in is counted under (an address has at most 254).
constexpr size_t KMaxAccountBytes = 254;
// Verification codes one number may be sent within KCodeNumberWindow seconds, and how many
// numbers are remembered. Counted by number, the one thing of the request that a local
// client cannot make another's (every local client has the loopback address).
constexpr size_t KCodesPerNumber = 5;
constexpr std::int64_t KCodeNumberWindow = 600;
constexpr size_t KCodeNumbers = 1000;
// The whole service's codes are counted over this many seconds (TStandInQuotas::codesPerMinute).
constexpr std::int64_t KServiceCodeWindow = 60;

// When the codes the service sent lately were sent, oldest first: a bound for all numbers
// together, so that asking for many numbers' codes fills neither the log nor the disk.
class TCodesSent {
public:
    // Counts a code sent now, unless `limit` were sent within the window.
    bool Take(std::int64_t now, int limit)
    {
        // Counting and adding happen under one lock; two requests at once could otherwise both
        // take the last free place.
        std::lock_guard<std::mutex> lock(FLock);
        // A clock set back (by a test) forgets what seems to lie ahead.
        while (!FTimes.empty() && (now - FTimes.front() >= KServiceCodeWindow || FTimes.back() > now))
            FTimes.pop_front();
        // The queue is now empty or holds times from the last 60 seconds: if the newest entry lies
        // ahead of now, the loop pops from the front until that entry is gone too, which empties
        // the queue. A negative limit counts as 0 and refuses every code. With a limit of 2 and
        // codes sent at 100 and 130, a request at 159 is refused and one at 160 passes, because
        // 160 - 100 reaches the window.
        if (FTimes.size() >= size_t(std::max(0, limit)))
            return false;
        // A refused request is not recorded, so asking again and again does not lengthen the wait.
        FTimes.push_back(now);
        return true;
    }

private:
    // Guards FTimes, since one object serves all requests of the route.
    std::mutex FLock;
    // Held in memory alone, so the count starts from nothing when the service restarts.
    std::deque<std::int64_t> FTimes;
};

// Returns two characters for each byte: 24 bytes make a session token of 48 characters, 8 bytes an
// invitation of 16. If the generator fails it throws, so no caller goes on with a token of zero
// bytes.
std::string RandomHex(int bytes)
{
    std::string raw(size_t(bytes), '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), bytes) != 1)
        throw std::runtime_error("no random bytes");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The loop variable must be unsigned: a negative char shifted right would index before the
    // start of digits. The high half comes first, so the byte 0x3F becomes "3f".
    for (unsigned char c : raw) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// The same text gives the same 64 lower-case characters each time, which lets a session be found
// by comparing the stored hash with the hash of the token presented.
std::string Sha256Hex(const std::string& text)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : digest) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Strips spaces, tabs and line ends from both sides and keeps those inside. Text made of nothing
// else becomes empty, which is what the callers' empty checks rely on.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    // For " ab " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Tests the length before the pattern, so text over 50 bytes does not reach the regex. The part
// after the last dot needs at least two letters. The text must be trimmed already, since a space
// anywhere fails the match.
bool ValidEmail(const std::string& email)
{
    static const std::regex pattern(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,}$)");
    return email.size() <= 50 && std::regex_match(email, pattern);
}

// Accepts exactly eleven digits beginning with 1. Spaces, dashes or a leading plus sign are
// refused rather than removed, so one number has one spelling in the codes table and in the counts
// kept by number.
bool ValidPhone(const std::string& phone)
{
    static const std::regex pattern(R"(^1\d{10}$)");
    return std::regex_match(phone, pattern);
}

// Turns request text into a number and gives def for empty text, text that is no number, trailing
// characters and values too large for the type. Callers that look up a row pass -1, so unreadable
// text ends in the same refusal as an unknown id.
std::int64_t ToInt(const std::string& text, std::int64_t def = 0)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used);
        // stoll stops at the first character it cannot use: "12x" yields 12 with used at 2 of 3,
        // and so counts as unreadable here.
        return used == text.size() ? v : def;
    } catch (...) {
        return def;
    }
}

// Team roles: wire text and rank (lower ranks more).
const char* const kRoles[] = { "owner", "admin", "member", "guest" };

// The position in kRoles is the rank, and the role numbers in requests are that rank plus one. The
// permission checks compare with 0, 1 and 3 directly, so reordering the array changes who may do
// what. Unknown text ranks 3, like a guest, which gives it the fewest rights.
int RoleRank(const std::string& role)
{
    for (int i = 0; i < 4; ++i)
        if (role == kRoles[i])
            return i;
    return 3;
}

// Lets a handler read a parameter without caring whether it came in the body or in the query
// string; the body wins when both hold it.
std::string Param(const StandInRequest& r, const std::string& name)
{
    return r.hasField(name) ? r.fieldValue(name) : r.queryValue(name);
}

// Names of members, groups and teams: 1 to this many characters.
constexpr size_t kMaxTeamNameLength = 20;

// Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx. The two
// bytes C3 A9 of one accented letter count as 1. A name of 20 characters can therefore take up to
// 80 bytes. The encoding itself is not checked.
size_t Utf8Length(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// A member who leaves the team, or may no longer edit in it, leaves its pages free.
void FreeTeamLocksOf(TStandInStore& s, std::int64_t user, std::int64_t team)
{
    // The projects are chosen by their own team_id, not by the user's, so this also works after
    // the user's row has been moved out of the team. Locks on projects outside this team stay.
    s.Exec("DELETE FROM page_locks WHERE user_id = ? AND project_id IN (SELECT id FROM projects WHERE team_id = ?)", { user, team });
}

// Builds a reply with no payload; the reason travels in the envelope's code and message. The HTTP
// status is left as the envelope sets it, and withUser overwrites it from TRefusal.
StandInReply Refuse(int code, const std::string& message)
{
    return StandInServer::envelope(nullptr, code, message);
}

// A refusal raised inside a transaction; the handler turns it into its envelope.
struct TRefusal {
    // The code inside the envelope, which is separate from the HTTP status below.
    int code;
    std::string message;
    int status = 200;   // the HTTP status it is sent with
};

// One row of users without its password columns. A teamId of 0 means no team and a group of 0
// means no group. The role carries weight only together with a team, because users without one are
// stored as 'owner'. A non-empty abnormal text blocks sign-in and is shown as the reason.
struct TUserRow {
    std::int64_t id = 0;
    std::string email, phone, name, avatar, role, abnormal;
    std::int64_t medal = 0, teamId = 0, group = 0;
};

// ReadUser takes these columns by position, so the order here and the indexes there must change
// together. The password columns are left out on purpose of use: CheckPassword reads them with a
// query of its own.
const char* const kUserColumns = "id, email, phone, name, avatar, medal, team_id, team_role, team_group, abnormal";

// Expects a row selected with kUserColumns and nothing before it; extra columns could only follow
// the tenth.
TUserRow ReadUser(const TSqlRow& row)
{
    TUserRow u;
    u.id = TStandInStore::Int(row[0]);
    u.email = TStandInStore::Text(row[1]);
    u.phone = TStandInStore::Text(row[2]);
    u.name = TStandInStore::Text(row[3]);
    u.avatar = TStandInStore::Text(row[4]);
    u.medal = TStandInStore::Int(row[5]);
    u.teamId = TStandInStore::Int(row[6]);
    u.role = TStandInStore::Text(row[7]);
    u.group = TStandInStore::Int(row[8]);
    u.abnormal = TStandInStore::Text(row[9]);
    return u;
}

// The condition is pasted into the SQL text, so callers pass fixed text with question marks and
// hand the values over in params. Gives no value when nothing matches. A condition that could
// match several users leaves open which one comes back.
std::optional<TUserRow> FindUser(TStandInStore& s, const std::string& where, const std::vector<TSqlValue>& params)
{
    auto row = s.QueryOne(std::string("SELECT ") + kUserColumns + " FROM users WHERE " + where, params);
    if (!row)
        return std::nullopt;
    return ReadUser(*row);
}

// The signed-in user's record as the account calls answer it.
Json UserPayload(TStandInStore& s, const TUserRow& u, const std::string& sid)
{
    Json user;
    user["id"] = u.id;
    user["email"] = u.email;
    user["name"] = u.name;
    user["avatar"] = u.avatar;
    user["medal"] = u.medal;
    user["phone"] = u.phone;
    user["teamRole"] = u.role;
    user["teamGroup"] = u.group;
    Json payload;
    payload["user"] = user;
    // "team" is left out both for a user without a team and when the team's row cannot be found,
    // so its absence is a normal answer.
    if (u.teamId > 0) {
        if (auto team = s.QueryOne("SELECT id, name, homepage FROM teams WHERE id = ?", { u.teamId }))
            payload["team"] = { { "id", TStandInStore::Int((*team)[0]) }, { "name", TStandInStore::Text((*team)[1]) },
                                { "homepage", TStandInStore::Text((*team)[2]) } };
    }
    // Only a new sign-in or registration passes a token here; an empty sid leaves the key out
    // altogether.
    if (!sid.empty())
        payload["sid"] = sid;
    return payload;
}

// Builds one entry of the member and contact lists. The group's name needs a query of its own for
// each member who has a group; it stays empty without a group or when the group's row is gone.
Json MemberJson(TStandInStore& s, const TUserRow& u)
{
    Json m;
    m["id"] = u.id;
    m["name"] = u.name;
    m["email"] = u.email;
    m["teamRole"] = u.role;
    m["teamGroup"] = u.group;
    std::string groupName;
    if (u.group > 0)
        if (auto g = s.QueryOne("SELECT name FROM groups WHERE id = ?", { u.group }))
            groupName = TStandInStore::Text((*g)[0]);
    m["teamGroupName"] = groupName;
    return m;
}

// Writes UTC with the milliseconds fixed at 000, as the input has whole seconds: 0 becomes
// 1970-01-01T00:00:00.000Z. That is 24 characters plus the end mark, well within the buffer for
// four-digit years.
std::string IsoTime(std::int64_t secs)
{
    std::time_t t = std::time_t(secs);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    return buf;
}

// Asks SQLite's own catalogue. The callers need this before touching a table that another service
// creates, because a statement naming a missing table fails.
bool HasTable(TStandInStore& s, const char* name)
{
    return s.QueryOne("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", { std::string(name) }).has_value();
}

// The design and hand-off services keep tokens of their own (when they are served).
constexpr const char* KServiceTokenTables[] = { "design_tokens", "vexo_tokens" };

// Ends the user's tokens of the design and hand-off services.
void EndServiceTokensOf(TStandInStore& s, std::int64_t userId)
{
    // A table name cannot be bound as a parameter, so it is joined into the SQL; it comes from the
    // fixed list above and not from a request.
    for (const char* table : KServiceTokenTables)
        if (HasTable(s, table))
            s.Exec(std::string("DELETE FROM ") + table + " WHERE user_id = ?", { userId });
}

// Ends the design and hand-off tokens taken with one session: the user's other sessions
// keep theirs, and so do tokens that named no session (taken before tokens were tied to
// one, or by a client that names none), which end with their time.
void EndServiceTokensOfSession(TStandInStore& s, const std::string& sessionHash)
{
    // A token without a session holds NULL in that column, and NULL equals nothing in SQL, which
    // is why such tokens survive this delete.
    for (const char* table : KServiceTokenTables)
        if (HasTable(s, table))
            s.Exec(std::string("DELETE FROM ") + table + " WHERE session = ?", { sessionHash });
}

// The handler of a path that needs a signed-in user: the user is read, then `work`
// answers inside one transaction; a TRefusal becomes its envelope.
using TUserHandler = std::function<StandInReply(const StandInRequest&, TStandInStore&, const TUserRow&)>;

} // namespace

// Starts with the system clock in whole seconds and a log that writes to stderr. Both are held as
// function objects, so they can be exchanged without touching the code that uses them.
TAccountService::TAccountService(const QString& databaseFile)
    : FStore(databaseFile),
      FClock([] { return std::int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch()).count()); }),
      FCodeLog([](const std::string& line) {
          std::fprintf(stderr, "%s\n", line.c_str());
          std::fflush(stderr);
      })
{
    // The store asks this object for the time at each call, so the store's session cutoff and the
    // times written here come from the same clock. The lambda holds this, which ties the store to
    // the service it is a member of.
    FStore.SetClock([this] { return Now(); });
    FStore.SetSessionLifetime(KDefaultSessionSeconds);
}

// Derives 32 raw bytes with PBKDF2 over HMAC-SHA256. The same password, salt and rounds give the
// same key, so checking a password means deriving again with the stored salt and rounds. As the
// rounds are kept per user, changing FRounds leaves existing passwords usable.
std::string TAccountService::HashPassword(const std::string& password, const std::string& salt, int rounds) const
{
    // The size of this string sets how many bytes are derived; stored hashes of another length
    // would no longer match.
    std::string key(32, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                          int(salt.size()), rounds, EVP_sha256(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw std::runtime_error("password hashing failed");
    return key;
}

// Adds a user directly, without the checks of the register path: the caller answers for the form
// of the address and the length of the password. Hashing comes before the transaction, so the
// store is not held during the slow rounds. Team and role are left to the table's defaults.
std::int64_t TAccountService::AddUser(const std::string& email, const std::string& password, const std::string& name)
{
    std::string salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
    const std::string hash = HashPassword(password, salt, FRounds);
    std::int64_t id = 0;
    FStore.Transaction([&] {
        FStore.Exec("INSERT INTO users (email, name, pw_hash, pw_salt, pw_rounds) VALUES (?, ?, ?, ?, ?)",
                    { email, name, hash, salt, std::int64_t(FRounds) });
        // Has to be read inside the same transaction, before another insert replaces the last id.
        id = FStore.LastInsertId();
    });
    return id;
}

// A non-empty message makes later sign-ins fail with that text, even with the right password; an
// empty one lifts the block. Sessions are not touched here.
void TAccountService::SetAbnormal(const std::string& email, const std::string& message)
{
    FStore.Transaction([&] { FStore.Exec("UPDATE users SET abnormal = ? WHERE email = ?", { message, email }); });
}

// Stores a notice at the end of the list: /message/all sorts by seq, and each save takes a new
// one. A notice that replaces a stored one therefore moves to the end as well. An empty addTime is
// filled with the current time.
void TAccountService::AddNotice(const TStandInNotice& n)
{
    FStore.Transaction([&] {
        // With 1, 2 and 3 stored the next seq is 4; with no notices COALESCE turns the missing
        // maximum into 0 and the first gets 1. An aggregate query returns a row even for an empty
        // table, so the result can be read without a check.
        const auto seq = FStore.QueryOne("SELECT COALESCE(MAX(seq), 0) + 1 FROM notices");
        FStore.Exec("INSERT OR REPLACE INTO notices (id, title, content, image, thumb, url, level, add_time, abstract, seq)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    { n.id, n.title, n.content, n.image, n.thumb, n.url, std::int64_t(n.level),
                      n.addTime.empty() ? IsoTime(Now()) : n.addTime, n.abstract, TStandInStore::Int((*seq)[0]) });
    });
}

// Gives the code stored for a number, or empty text when there is none. Its age is not looked at:
// an expired code can still be returned until a sweep deletes it.
std::string TAccountService::LastCode(const std::string& phone)
{
    std::string code;
    FStore.Transaction([&] {
        if (auto row = FStore.QueryOne("SELECT code FROM codes WHERE phone = ?", { phone }))
            code = TStandInStore::Text((*row)[0]);
    });
    return code;
}

// The name becomes part of the SQL, so it must match this list exactly; anything else throws
// before a query is built. A new table has to be added here before it can be counted.
int TAccountService::CountRows(const std::string& table)
{
    static const char* const known[] = { "users", "sessions", "teams", "groups", "notices", "notice_reads",
                                         "projects", "contributors", "lib_shares", "login_failures", "codes",
                                         "cloud_projects", "cloud_revisions", "cloud_entry_spans",
                                         "team_pages", "team_revisions", "page_locks" };
    if (std::find(std::begin(known), std::end(known), table) == std::end(known))
        throw std::invalid_argument("unknown table");
    int n = 0;
    FStore.Transaction([&] { n = int(TStandInStore::Int((*FStore.QueryOne("SELECT COUNT(*) FROM " + table))[0])); });
    return n;
}

std::string TAccountService::IsoTimeText(std::int64_t secs) { return IsoTime(secs); }

// Answers a member's record for callers that hold only an id, and a null Json when no such user
// exists. Runs in the caller's transaction.
nlohmann::ordered_json TAccountService::MemberRecord(TStandInStore& s, std::int64_t userId)
{
    auto u = FindUser(s, "id = ?", { userId });
    return u ? MemberJson(s, *u) : Json();
}

// The form in which sessions.token_hash and the service tables' session columns identify a
// session; whoever compares with them must hash the token this way first.
std::string TAccountService::TokenHash(const std::string& token) { return Sha256Hex(token); }

// The entry for callers outside a transaction: it opens one around SessionUser. 0 stands for no
// valid session, and an empty token is answered without touching the store.
std::int64_t TAccountService::UserOfToken(const std::string& token)
{
    if (token.empty())
        return 0;
    std::int64_t id = 0;
    FStore.Transaction([&] { id = SessionUser(FStore, token); });
    return id;
}

// Sessions created at or before this moment are over. With now at 10000 and a lifetime of 3600 the
// cutoff is 6400: a session from 6400 has ended, one from 6401 still counts. SessionUser,
// TakingSession and Sweep share this boundary, so a sweep does not delete a session the others
// would accept.
std::int64_t TAccountService::SessionCutoff(TStandInStore& s) { return s.Now() - s.SessionLifetime(); }

std::int64_t TAccountService::SessionUser(TStandInStore& s, const std::string& token)
{
    if (token.empty())
        return 0;
    // The age is part of the condition, so an expired session is refused even while its row still
    // waits for the next sweep. Looking it up does not renew it: the lifetime runs from sign-in.
    auto row = s.QueryOne("SELECT user_id FROM sessions WHERE token_hash = ? AND created > ?", { Sha256Hex(token), SessionCutoff(s) });
    return row ? TStandInStore::Int((*row)[0]) : 0;
}

// Counts everyone in the team, guests and owner included. The answer holds only within the
// caller's transaction, so the insert that takes the place belongs in the same one, as in
// /team/createmember.
bool TAccountService::TeamIsFull(TStandInStore& s, std::int64_t teamId)
{
    return TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM users WHERE team_id = ?", { teamId }))[0]) >= KMaxTeamMembers;
}

// Signs the user out everywhere. The service tokens go by user rather than by session here, so
// those tied to no session end too.
void TAccountService::EndSessionsOf(TStandInStore& s, std::int64_t userId)
{
    s.Exec("DELETE FROM sessions WHERE user_id = ?", { userId });
    EndServiceTokensOf(s, userId);
}

// Prepares a service's token table for ending tokens by session and can be run at each start: the
// column is added only if missing, and the index only if absent. Rows already there get NULL and
// so belong to no session. The table must exist, and its name becomes part of the SQL.
void TAccountService::AddTakingSessionColumn(TStandInStore& s, const char* table)
{
    bool tied = false;
    // In the rows of table_info the second column, index 1, holds the column's name.
    for (const TSqlRow& column : s.Query(std::string("PRAGMA table_info(") + table + ")"))
        tied = tied || TStandInStore::Text(column[1]) == "session";
    if (!tied)
        s.Exec(std::string("ALTER TABLE ") + table + " ADD COLUMN session TEXT");
    // Comes after the column is known to exist, since the index is built on it. It spares
    // EndServiceTokensOfSession a scan of the whole table.
    s.Exec(std::string("CREATE INDEX IF NOT EXISTS ") + table + "_session ON " + table + " (session)");
}

// Decides what a new service token stores as its session: the hash when it names a live session of
// this very user, otherwise NULL. Checking the user as well keeps a token from being tied to
// somebody else's session and ending with that one's sign-out.
TSqlValue TAccountService::TakingSession(TStandInStore& s, const std::string& sessionHash, std::int64_t userId)
{
    if (userId == 0 || sessionHash.empty()
        || !s.QueryOne("SELECT 1 FROM sessions WHERE token_hash = ? AND user_id = ? AND created > ?",
                       { sessionHash, userId, SessionCutoff(s) }))
        return nullptr;
    return sessionHash;
}

// Deletes what has expired, at most once per KSweepSeconds, so frequent callers pay for it only
// now and then. It opens no transaction of its own. The readers of sessions check the age
// themselves, so a skipped sweep leaves old rows but no usable session.
void TAccountService::Sweep(TStandInStore& s)
{
    const std::int64_t now = Now();
    // 0 means that no sweep has run yet, or that SweepNow asks for one regardless of the interval.
    const std::int64_t last = FLastSweep;
    // A clock set back (by a test) sweeps too.
    if (last != 0 && now >= last && now - last < KSweepSeconds)
        return;
    FLastSweep = now;
    const std::int64_t cutoff = SessionCutoff(s);
    s.Exec("DELETE FROM sessions WHERE created <= ?", { cutoff });
    s.Exec("DELETE FROM codes WHERE created <= ?", { now - KCodeLifetimeSeconds });
    // The design and hand-off services keep tokens of their own (when they are served); the
    // hand-off service in milliseconds.
    const std::pair<const char*, const char*> tokens[] = { { "design_tokens", "created <= ?" },
                                                           { "vexo_tokens", "add_time <= ? * 1000" } };
    // Both conditions receive the session cutoff in seconds, so service tokens last as long as a
    // session. With a cutoff of 6400 the second table is compared with 6400000.
    for (const auto& [table, expired] : tokens)
        if (HasTable(s, table))
            s.Exec(std::string("DELETE FROM ") + table + " WHERE " + expired, { cutoff });
}

void TAccountService::SweepNow()
{
    FStore.Transaction([&] {
        // Resetting the time first is what makes the call below run even when the last sweep was a
        // moment ago.
        FLastSweep = 0;
        Sweep(FStore);
    });
}

// Stores the hash and returns the token itself, which cannot be read back later: the reply to this
// sign-in is the one chance to hand it out. Both callers here are already inside a transaction, so
// none is opened.
std::string TAccountService::NewSession(std::int64_t userId)
{
    // Hooking the sweep to new sessions clears old rows just when the table would grow, without a
    // timer.
    Sweep(FStore);
    const std::string token = RandomHex(24);
    FStore.Exec("INSERT INTO sessions (token_hash, user_id, created) VALUES (?, ?, ?)", { Sha256Hex(token), userId, Now() });
    return token;
}

// Returns the user's id with refusal 0, or 0 with refusal set to the reason. It works in three
// steps: count the attempt as a failure and read the stored hash, derive the key with no
// transaction open, then delete the count if the password was right. Call it outside a
// transaction, as it opens its own.
std::int64_t TAccountService::CheckPassword(const std::string& account, const std::string& password, int& refusal)
{
    refusal = 0;
    TStandInStore& store = FStore;
    const std::int64_t now = Now();
    // No account has a longer name: refused without keeping a row for it.
    if (account.size() > KMaxAccountBytes) {
        // The same code as a wrong password, so the reply does not depend on the length of the
        // name.
        refusal = KCodeWrongPassword;
        return 0;
    }
    // The lock check and the count of this attempt as a failure are one transaction:
    // of many attempts at once no more than the limit get past to the password check.
    // A right password takes the count back; the hash is computed outside the lock.
    std::optional<TUserRow> user;
    // Filled inside the transaction and used after it, where the slow hashing takes place.
    std::string hash, salt;
    int rounds = 0;
    bool locked = false;
    store.Transaction([&] {
        auto f = store.QueryOne("SELECT count, first_at, locked_until FROM login_failures WHERE account = ?", { account });
        // During a lock nothing is counted, so further attempts do not extend it, and even the
        // right password is refused until the time has passed.
        if (f && TStandInStore::Int((*f)[2]) > now) {
            locked = true;
            return;
        }
        // Starts at 1 because the attempt now being made already counts as a failure.
        std::int64_t count = 1;
        std::int64_t first = now;
        // The window runs from the first failure and does not slide. With 3 failures stored and
        // the window open, this attempt becomes number 4 and keeps the first time; once the window
        // is over it becomes number 1 and starts a new one. If a lock ends while its window is
        // still open, the count goes on and the next attempt locks the account again unless the
        // password is right.
        if (f && now - TStandInStore::Int((*f)[1]) < KFailureWindow) {
            count = TStandInStore::Int((*f)[0]) + 1;
            first = TStandInStore::Int((*f)[1]);
        }
        // Counts that neither lock nor can still add up to a lock go.
        store.Exec("DELETE FROM login_failures WHERE first_at <= ? AND locked_until <= ?", { now - KFailureWindow, now });
        // The attempt that reaches KMaxFailures sets the lock but still has its own password
        // checked, as locked remains false for it. If that password is right, the delete further
        // down removes the lock as well.
        store.Exec("INSERT OR REPLACE INTO login_failures (account, count, first_at, locked_until) VALUES (?, ?, ?, ?)",
                   { account, count, first, count >= KMaxFailures ? now + KLockSeconds : std::int64_t(0) });
        // The account may be an address or a phone number. The second test on phone keeps users
        // without a stored number from matching through the phone column.
        user = FindUser(store, "email = ? OR (phone = ? AND phone <> '')", { account, account });
        if (user) {
            auto pw = store.QueryOne("SELECT pw_hash, pw_salt, pw_rounds FROM users WHERE id = ?", { user->id });
            hash = TStandInStore::Text((*pw)[0]);
            salt = TStandInStore::Text((*pw)[1]);
            rounds = int(TStandInStore::Int((*pw)[2]));
        }
    });
    if (locked) {
        refusal = KCodeLocked;
        return 0;
    }
    // An unknown account is hashed too, with a filler salt and the current rounds, so its refusal
    // takes about as long as that of a known one. Returning early here would let the response time
    // show which accounts exist.
    const std::string given = HashPassword(password, user ? salt : std::string(16, 'x'), user ? rounds : FRounds);
    // The lengths are compared first because CRYPTO_memcmp reads the same number of bytes from
    // both. Its running time does not depend on where the bytes differ, unlike that of an ordinary
    // comparison.
    const bool match = user && given.size() == hash.size()
        && CRYPTO_memcmp(given.data(), hash.data(), hash.size()) == 0;
    if (!match) {
        // An unknown account and a wrong password end in the same code and cannot be told apart by
        // the reply.
        refusal = KCodeWrongPassword;
        return 0;
    }
    // Takes back this attempt and the earlier failures, so somebody who mistypes now and then does
    // not add up to a lock.
    store.Transaction([&] { store.Exec("DELETE FROM login_failures WHERE account = ?", { account }); });
    return user->id;
}

// Attaches every path to the server. The handlers keep references to this service, its store and
// partly the server, so these must live as long as the routes can be called.
void TAccountService::Register(StandInServer& server)
{
    TStandInStore& store = FStore;

    // Paths that need a session: "Token" names it; the work runs in one transaction.
    auto withUser = [&store](TUserHandler work) {
        // Wraps the work in a handler of the kind addRoute takes. The work is copied into it,
        // because the argument is gone by the time a request arrives.
        return [&store, work](const StandInRequest& r, StandInServer&) -> StandInReply {
            const std::string token = Param(r, "Token");
            StandInReply reply;
            try {
                // Checking the session and doing the work share one transaction, so a sign-out or
                // a removal from the team cannot slip in between and the user row stays current
                // for the work.
                store.Transaction([&] {
                    const std::int64_t session = SessionUser(store, token);
                    if (!session)
                        throw TRefusal { KCodeNotSignedIn, "Please sign in again." };
                    // A session can outlast its user's row; this counts as not signed in, just
                    // like an unknown token.
                    auto user = FindUser(store, "id = ?", { session });
                    if (!user)
                        throw TRefusal { KCodeNotSignedIn, "Please sign in again." };
                    reply = work(r, store, *user);
                });
            } catch (const TRefusal& refusal) {
                // Built after the exception has left the transaction. The status usually stays 200
                // and is 403 when /team/createmember finds the team full.
                StandInReply refused = Refuse(refusal.code, refusal.message);
                refused.status = refusal.status;
                return refused;
            }
            return reply;
        };
    };

    // ---- sign-in: signed both ways ----
    server.addRoute("POST", "/user/login", { [this, &store](const StandInRequest& r, StandInServer&) -> StandInReply {
        // "email" comes first and "account" steps in when it is empty. Both are trimmed, while the
        // password is taken as sent, since spaces may belong to it.
        const std::string email = Trim(r.fieldValue("email"));
        const std::string account = email.empty() ? Trim(r.fieldValue("account")) : email;
        const std::string password = r.fieldValue("password");
        if (account.empty())
            return Refuse(KCodeWrongPassword, "Incorrect account or password.");
        int refusal = 0;
        const std::int64_t userId = CheckPassword(account, password, refusal);
        if (refusal == KCodeLocked)
            return Refuse(KCodeLocked, "Too many failed sign-ins. Please try again later.");
        if (!userId)
            return Refuse(KCodeWrongPassword, "Incorrect account or password.");
        // The password check returned only an id and its transaction is over, so the row is read
        // again and may be gone by now.
        std::optional<TUserRow> user;
        store.Transaction([&] { user = FindUser(store, "id = ?", { userId }); });
        if (!user)
            return Refuse(KCodeWrongPassword, "Incorrect account or password.");
        StandInReply reply;
        store.Transaction([&] {
            // Looked at after the password has been accepted, so the message reaches only someone
            // who knows it. No session is made in this case.
            if (!user->abnormal.empty()) {
                reply = Refuse(KCodeAbnormal, user->abnormal);
                return;
            }
            reply = StandInServer::envelope(UserPayload(store, *user, NewSession(user->id)));
        });
        return reply;
    }, true, true });

    // When the accounts registered within the last minute were made, for the whole service.
    struct TRecentRegistrations {
        // Guards times, which all registration requests share.
        std::mutex lock;
        std::deque<std::int64_t> times;
    };
    // Shared ownership keeps the list alive with the handler after Register has returned, and
    // copies of the handler still count together.
    auto recent = std::make_shared<TRecentRegistrations>();
    server.addRoute("POST", "/user/register", { [this, &store, recent](const StandInRequest& r, StandInServer& server) -> StandInReply {
        const std::string email = Trim(r.fieldValue("email"));
        const std::string password = r.fieldValue("password");
        if (!ValidEmail(email))
            return Refuse(KCodeRefused, "Invalid email address");
        if (password.size() < 6)
            return Refuse(KCodeRefused, "The password must be at least 6 characters");
        std::string salt(16, '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
        // Derived before the transaction opens, so other requests need not wait for the rounds,
        // even though the work is wasted when the address turns out to be taken.
        const std::string hash = HashPassword(password, salt, FRounds);
        StandInReply reply;
        store.Transaction([&] {
            // Tested in the same transaction as the insert, so two registrations with one address
            // cannot both find it free.
            if (FindUser(store, "email = ?", { email })) {
                reply = Refuse(KCodeRefused, "This email address is already registered.");
                return;
            }
            // Counts all users, including members created by team managers, and refuses once the
            // number has been reached.
            if (TStandInStore::Int((*store.QueryOne("SELECT COUNT(*) FROM users"))[0]) >= server.quotas().maxAccounts) {
                reply = Refuse(KCodeRefused, "This service holds as many accounts as it may. No more can be registered.");
                return;
            }
            {
                // This lock is taken while the transaction is open; code that needs both should
                // keep that order, as the opposite one could deadlock.
                const std::int64_t now = Now();
                const std::lock_guard<std::mutex> lock(recent->lock);
                while (!recent->times.empty() && now - recent->times.front() >= 60)
                    recent->times.pop_front();
                if (std::int64_t(recent->times.size()) >= server.quotas().registrationsPerMinute) {
                    reply = Refuse(KCodeBusy, "Many accounts were registered just now. Please try again in a few minutes.");
                    return;
                }
                // Reached only after the address and the total were accepted, so refused
                // registrations use up no place in the minute.
                recent->times.push_back(now);
            }
            const std::string company = Trim(r.fieldValue("name"));
            // Without a company name the team stays 0. The user is still stored as 'owner', which
            // gives no rights, because requireTeam refuses a team of 0 before any rank is
            // compared.
            std::int64_t team = 0;
            if (!company.empty()) {
                store.Exec("INSERT INTO teams (name, invitation) VALUES (?, ?)", { company, RandomHex(8) });
                // Saved now, because the insert into users below replaces the last id.
                team = store.LastInsertId();
            }
            // Registration asks for no personal name: the part of the address before the @ becomes
            // the first one, and /user/setname can change it.
            store.Exec("INSERT INTO users (email, name, pw_hash, pw_salt, pw_rounds, experience, profession, team_id, team_role)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'owner')",
                       { email, email.substr(0, email.find('@')), hash, salt, std::int64_t(FRounds),
                         Trim(r.fieldValue("experience")), Trim(r.fieldValue("profession")), team });
            const auto user = FindUser(store, "id = ?", { store.LastInsertId() });
            reply = StandInServer::envelope(UserPayload(store, *user, NewSession(user->id)));
        });
        return reply;
    }, true, true });

    server.addRoute("GET", "/user/userinfo", { withUser([](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        // The token is not handed out again: the client keeps the one it has.
        return StandInServer::envelope(UserPayload(s, u, std::string()));
    }), true, true });

    // Sign-out: the session of this token ends, and with it the design and hand-off tokens
    // the editor took under it; the user's other sessions and their tokens go on.
    server.addRoute("POST", "/user/logout", { withUser([](const StandInRequest& r, TStandInStore& s, const TUserRow&) {
        // withUser has accepted the token already; the hash is made again because the work
        // receives the user but not the session. The row and the service tokens are both found by
        // it.
        const std::string session = Sha256Hex(Param(r, "Token"));
        s.Exec("DELETE FROM sessions WHERE token_hash = ?", { session });
        EndServiceTokensOfSession(s, session);
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("POST", "/user/setname", { withUser([](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const std::string name = Trim(Param(r, "name"));
        // The limit here is 100 bytes, whereas names given by a team manager are counted in
        // characters.
        if (name.empty() || name.size() > 100)
            throw TRefusal { KCodeRefused, "Invalid nickname." };
        s.Exec("UPDATE users SET name = ? WHERE id = ?", { name, u.id });
        return StandInServer::envelope(nullptr);
    }) });

    // Both counters are created once and shared by all requests: this one counts by phone number,
    // the next one for the whole service.
    auto numbers = std::make_shared<standinbounds::TAttemptWindow>(KCodesPerNumber, KCodeNumberWindow, KCodeNumbers);
    auto sent = std::make_shared<TCodesSent>();
    server.addRoute("POST", "/user/sendcode", { [this, &store, numbers, sent](const StandInRequest& r, StandInServer& sv) -> StandInReply {
        const std::string phone = Trim(Param(r, "phone"));
        if (!ValidPhone(phone))
            return Refuse(KCodeRefused, "Invalid phone number.");
        const std::int64_t now = Now();
        char digits[7];
        unsigned char raw[4];
        RAND_bytes(raw, 4);
        // The remainder lies between 0 and 999999 and is padded to six digits: 4000042 leaves 42
        // and becomes "000042". The buffer of 7 holds the digits and the end mark.
        std::snprintf(digits, sizeof digits, "%06u", unsigned((raw[0] << 24 | raw[1] << 16 | raw[2] << 8 | raw[3]) % 1000000u));
        std::optional<StandInReply> refused;
        store.Transaction([&] {
            // The checks run from narrow to wide. The last code's time comes from the database and
            // so outlasts a restart. A number refused by its own count stops there and takes no
            // place in the service's count, and the number's count grows only when all checks have
            // passed.
            auto last = store.QueryOne("SELECT created FROM codes WHERE phone = ?", { phone });
            if (last && now - TStandInStore::Int((*last)[0]) < KCodeIntervalSeconds)
                refused = Refuse(KCodeRefused, "Please wait a minute before asking for another code.");
            else if (numbers->Refuses(phone, now) || !sent->Take(now, sv.quotas().codesPerMinute))
                refused = Refuse(KCodeRefused, "Too many codes were asked for. Please wait a few minutes.");
            else
                numbers->Take(phone, now);
            if (refused)
                return;
            Sweep(store);
            // One row per number: a new code replaces the one before it, which stops being valid.
            // The sweep above removes codes of other numbers that have expired.
            store.Exec("INSERT OR REPLACE INTO codes (phone, code, created) VALUES (?, ?, ?)", { phone, std::string(digits), now });
        });
        // Logging waits until the transaction has stored the code, so a code that appears in the
        // log is one that can be looked up.
        if (refused)
            return *refused;
        // Nothing sends text messages here: the code goes to the log for the local user.
        LogCode("wirefold-services: verification code for " + phone + ": " + digits);
        return StandInServer::envelope(nullptr);
    } });

    server.addRoute("GET", "/user/contacts", { withUser([](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        auto list = Json::array();
        // Leaves out the caller. Someone without a team gets an empty list here, while
        // /team/members refuses.
        if (u.teamId > 0)
            for (const auto& row : s.Query(std::string("SELECT ") + kUserColumns + " FROM users WHERE team_id = ? AND id <> ? ORDER BY id",
                                           { u.teamId, u.id }))
                list.push_back(MemberJson(s, ReadUser(row)));
        return StandInServer::envelope(list);
    }) });

    // ---- notices ----
    server.addRoute("GET", "/message/all", { withUser([](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        auto list = Json::array();
        // The EXISTS column comes last, at index 9, and tells for this user alone whether the
        // notice was read; the notice's own columns hold 0 to 8.
        for (const auto& row : s.Query("SELECT n.id, n.title, n.content, n.image, n.url, n.level, n.thumb, n.add_time, n.abstract,"
                                       " EXISTS (SELECT 1 FROM notice_reads r WHERE r.notice_id = n.id AND r.user_id = ?)"
                                       " FROM notices n ORDER BY n.seq", { u.id })) {
            Json n;
            n["ID"] = TStandInStore::Text(row[0]);
            n["title"] = TStandInStore::Text(row[1]);
            n["content"] = TStandInStore::Text(row[2]);
            n["image"] = TStandInStore::Text(row[3]);
            n["URL"] = TStandInStore::Text(row[4]);
            n["level"] = TStandInStore::Int(row[5]);
            n["readed"] = TStandInStore::Int(row[9]) != 0;
            n["thumb_image"] = TStandInStore::Text(row[6]);
            n["addTime"] = TStandInStore::Text(row[7]);
            n["abstract"] = TStandInStore::Text(row[8]);
            list.push_back(n);
        }
        return StandInServer::envelope(list);
    }) });

    server.addRoute("POST", "/message/setreaded", { withUser([](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const std::string id = Param(r, "messageID");
        // Checked first so that no read mark is stored for an id without a notice.
        if (!s.QueryOne("SELECT 1 FROM notices WHERE id = ?", { id }))
            throw TRefusal { KCodeRefused, "No such notice." };
        // Marking a notice twice is no error: the second insert is ignored.
        s.Exec("INSERT OR IGNORE INTO notice_reads (notice_id, user_id) VALUES (?, ?)", { id, u.id });
        return StandInServer::envelope(nullptr);
    }) });

    // ---- team administration ----
    auto requireTeam = [](const TUserRow& u) {
        // Has to run before any look at the role. A user outside a team is stored as 'owner' with
        // rank 0 and would pass every rank check.
        if (u.teamId <= 0)
            throw TRefusal { KCodeRefused, "You are not a member of a team." };
    };
    // Managing the team: owners and administrators.
    auto requireManager = [requireTeam](const TUserRow& u) {
        requireTeam(u);
        // Ranks 0 and 1, owner and administrator, pass; 2 and 3, member and guest, do not.
        if (RoleRank(u.role) > 1)
            throw TRefusal { KCodeRefused, "You don't have permission to manage the team." };
    };
    auto requireOwner = [requireTeam](const TUserRow& u) {
        requireTeam(u);
        if (RoleRank(u.role) != 0)
            throw TRefusal { KCodeRefused, "Only the team owner may do this." };
    };
    // A member of the caller's team whom the caller outranks.
    auto memberBelow = [requireManager](TStandInStore& s, const TUserRow& u, const std::string& userId) {
        // Returns the target's row for the handlers that change a member, after all checks have
        // passed. The team is part of the search, so a member of another team looks the same as an
        // unknown id.
        requireManager(u);
        auto target = FindUser(s, "id = ? AND team_id = ?", { ToInt(userId, -1), u.teamId });
        if (!target)
            throw TRefusal { KCodeRefused, "No such member." };
        // The target must rank strictly lower. An administrator with rank 1 can reach members and
        // guests but no other administrator, and nobody can reach themselves.
        if (RoleRank(target->role) <= RoleRank(u.role))
            throw TRefusal { KCodeRefused, "You don't have permission to manage the team." };
        return *target;
    };

    server.addRoute("GET", "/team/invitationlink", { withUser([this, &server, requireManager](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        // The link asks for no role: it makes members.
        return StandInServer::envelope(teamjoin::InvitationLink(server, s, u.teamId, "member", Now()));
    }) });

    // A link that went where it should not: made anew, the old one opens nothing.
    server.addRoute("POST", "/team/resetinvitationlink", { withUser([this, &server, requireManager](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        return StandInServer::envelope(teamjoin::ResetInvitationLink(server, s, u.teamId, "member", Now()));
    }) });

    // Whether an address has an account already, asked by the add-member dialog as soon as
    // the address is typed: such a person joins by the invitation link, not as a new account.
    // Only a manager of a team, who may add members, is told.
    server.addRoute("POST", "/team/userinfo", { withUser([requireManager](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        const std::string email = Trim(Param(r, "email"));
        if (!ValidEmail(email))
            throw TRefusal { KCodeRefused, "Invalid email address." };
        const auto found = FindUser(s, "email = ?", { email });
        Json p;
        p["email"] = email;
        p["registered"] = found.has_value();
        // Being registered and being in this team are separate answers: an account in another team
        // gives true and false.
        p["inTeam"] = found.has_value() && found->teamId == u.teamId;
        if (found)
            p["message"] = "This email address belongs to an account already: send it the invitation link "
                           "(Invite) to bring it into the team.";
        return StandInServer::envelope(p);
    }) });

    server.addRoute("POST", "/team/createmember", { withUser([this, requireManager](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        const std::string email = Trim(Param(r, "email"));
        const std::string password = Param(r, "password");
        const std::int64_t roleNumber = ToInt(Param(r, "role"), 3);
        // Role numbers run from 1 to 4, one above the rank. An administrator has rank 1 and may
        // give 3 or 4, since 2 - 1 is not above 1; an owner may give 2 to 4. No one can create an
        // equal. A missing role counts as 3, a member.
        if (roleNumber < 1 || roleNumber > 4 || roleNumber - 1 <= RoleRank(u.role))
            throw TRefusal { KCodeRefused, "You don't have permission to give this role." };
        if (!ValidEmail(email) || password.size() < 6)
            throw TRefusal { KCodeRefused, "Invalid email address or password." };
        if (FindUser(s, "email = ?", { email }))
            throw TRefusal { KCodeRefused, "This email address belongs to an account already: send it the invitation link "
                                           "(Invite) to bring it into the team." };
        // Counted in the transaction that also inserts, so two managers cannot both fill the last
        // place.
        if (TeamIsFull(s, u.teamId))
            throw TRefusal { KCodeRefused, KTeamFullMessage, 403 };
        std::int64_t group = ToInt(Param(r, "groupID"), 0);
        // A group that is unknown or belongs to another team is dropped without a refusal, and the
        // member is created with no group.
        if (group > 0 && !s.QueryOne("SELECT 1 FROM groups WHERE id = ? AND team_id = ?", { group, u.teamId }))
            group = 0;
        std::string salt(16, '\0');
        RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
        const std::string name = Trim(Param(r, "name"));
        if (name.empty() || Utf8Length(name) > kMaxTeamNameLength)
            throw TRefusal { KCodeRefused, "A name has 1 to " + std::to_string(kMaxTeamNameLength) + " characters." };
        s.Exec("INSERT INTO users (email, name, pw_hash, pw_salt, pw_rounds, team_id, team_role, team_group)"
               " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
               { email, name, HashPassword(password, salt, Rounds()), salt, std::int64_t(Rounds()), u.teamId,
                 std::string(kRoles[roleNumber - 1]), group });
        Json p;
        p["id"] = s.LastInsertId();
        p["name"] = name;
        // Answers the number from the request, while the table holds the role as text.
        p["role"] = roleNumber;
        return StandInServer::envelope(p);
    }) });

    server.addRoute("POST", "/team/removeadmin", { withUser([requireOwner](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireOwner(u);
        // The role is part of the condition, so the update changes a row only if the target is an
        // administrator of this team; zero changed rows covers every other case with one refusal.
        if (s.Exec("UPDATE users SET team_role = 'member' WHERE id = ? AND team_id = ? AND team_role = 'admin'",
                   { ToInt(Param(r, "userID"), -1), u.teamId }) == 0)
            throw TRefusal { KCodeRefused, "No such administrator." };
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("POST", "/team/setadmin", { withUser([requireOwner](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireOwner(u);
        // 'owner' is missing from the accepted roles, so owners cannot demote themselves by this
        // path. Naming someone who is an administrator already is refused too.
        if (s.Exec("UPDATE users SET team_role = 'admin' WHERE id = ? AND team_id = ? AND team_role IN ('member', 'guest')",
                   { ToInt(Param(r, "userID"), -1), u.teamId }) == 0)
            throw TRefusal { KCodeRefused, "No such member." };
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("POST", "/team/updateteam", { withUser([requireOwner](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireOwner(u);
        const std::string name = Trim(Param(r, "name"));
        if (name.empty() || Utf8Length(name) > kMaxTeamNameLength)
            throw TRefusal { KCodeRefused, "A team name has 1 to " + std::to_string(kMaxTeamNameLength) + " characters." };
        // Both fields are written each time, so a client that changes just the name must send the
        // homepage along to keep it.
        s.Exec("UPDATE teams SET name = ?, homepage = ? WHERE id = ?", { name, Trim(Param(r, "homepage")), u.teamId });
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("GET", "/team/members", { withUser([requireTeam](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        requireTeam(u);
        auto list = Json::array();
        for (const auto& row : s.Query(std::string("SELECT ") + kUserColumns + " FROM users WHERE team_id = ? ORDER BY id", { u.teamId }))
            list.push_back(MemberJson(s, ReadUser(row)));
        return StandInServer::envelope(list);
    }) });

    server.addRoute("POST", "/team/removemember", { withUser([this, memberBelow](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const TUserRow target = memberBelow(s, u, Param(r, "userID"));
        // Libraries shared with the member by the team's members are theirs no more; the
        // libraries the member shared with the team stay with it: the manager who removed
        // them owns them now, as with projects.
        s.Exec("DELETE FROM lib_shares WHERE user_id = ? AND lib_id IN"
               " (SELECT lib_id FROM libs WHERE owner IN (SELECT id FROM users WHERE team_id = ? AND id <> ?))",
               { target.id, u.teamId, target.id });
        // Passes on only libraries that someone else in the team has a share of; those the member
        // shared with nobody there remain the member's own.
        for (const auto& lib : s.Query("SELECT lib_id FROM libs WHERE owner = ? AND lib_id IN (SELECT lib_id FROM lib_shares"
                                       " WHERE user_id IN (SELECT id FROM users WHERE team_id = ? AND id <> ?))",
                                       { target.id, u.teamId, target.id })) {
            // The manager may have been one of those the library was shared with. That share goes
            // first, so the new owner is not listed as a receiver as well.
            s.Exec("DELETE FROM lib_shares WHERE lib_id = ? AND user_id = ?", { lib[0], u.id });
            s.Exec("UPDATE libs SET owner = ? WHERE lib_id = ?", { u.id, lib[0] });
        }
        // Sets the same state as a registration without a company: no team, no group and a role
        // that means nothing until a team is joined.
        s.Exec("UPDATE users SET team_id = 0, team_role = 'owner', team_group = 0 WHERE id = ?", { target.id });
        s.Exec("DELETE FROM contributors WHERE user_id = ? AND project_id IN (SELECT id FROM projects WHERE team_id = ?)",
               { target.id, u.teamId });
        // The projects the member owned stay with the team: the manager who removed them
        // owns them now (and leaves their contributor rows), so no one outside the team is
        // listed as a project's owner.
        s.Exec("DELETE FROM contributors WHERE user_id = ? AND project_id IN (SELECT id FROM projects WHERE team_id = ? AND owner = ?)",
               { u.id, u.teamId, target.id });
        // Must follow the delete above, which finds the projects by their old owner; after this
        // update it would find none and the manager would be owner and contributor at once.
        s.Exec("UPDATE projects SET owner = ? WHERE team_id = ? AND owner = ?", { u.id, u.teamId, target.id });
        FreeTeamLocksOf(s, target.id, u.teamId);
        // The link the member may have kept does not bring them back.
        teamjoin::RenewLinksAfterRemoval(s, u.teamId, Now());
        // Whatever the member signed in with was given as a member of the team.
        EndSessionsOf(s, target.id);
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("POST", "/team/updatemember", { withUser([this, memberBelow](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const TUserRow target = memberBelow(s, u, Param(r, "userID"));
        const std::int64_t roleNumber = ToInt(Param(r, "role"), 0);
        // A missing or unreadable role became 0 and is refused here, unlike in /team/createmember,
        // where it means a member. The rank rule is the same.
        if (roleNumber < 1 || roleNumber > 4 || roleNumber - 1 <= RoleRank(u.role))
            throw TRefusal { KCodeRefused, "You don't have permission to give this role." };
        const std::string name = Trim(Param(r, "name"));
        if (name.empty() || Utf8Length(name) > kMaxTeamNameLength)
            throw TRefusal { KCodeRefused, "A name has 1 to " + std::to_string(kMaxTeamNameLength) + " characters." };
        s.Exec("UPDATE users SET name = ?, team_role = ? WHERE id = ?", { name, std::string(kRoles[roleNumber - 1]), target.id });
        // Rank 3 is a guest, who may not edit, so pages the member still holds are released for
        // the others.
        if (roleNumber - 1 == 3)
            FreeTeamLocksOf(s, target.id, u.teamId);
        // An empty password keeps the old one.
        const std::string password = Param(r, "password");
        if (!password.empty()) {
            if (password.size() < 6)
                throw TRefusal { KCodeRefused, "The password must be at least 6 characters" };
            std::string salt(16, '\0');
            RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size()));
            // Each new password gets a new salt, and hash, salt and rounds are replaced together,
            // since a check needs all three to match.
            s.Exec("UPDATE users SET pw_hash = ?, pw_salt = ?, pw_rounds = ? WHERE id = ?",
                   { HashPassword(password, salt, Rounds()), salt, std::int64_t(Rounds()), target.id });
            // A new password ends what the old one opened.
            EndSessionsOf(s, target.id);
        }
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("POST", "/team/setrole", { withUser([memberBelow](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const TUserRow target = memberBelow(s, u, Param(r, "userID"));
        const std::string role = Param(r, "role");
        // This path takes the role as text. The list of names is needed besides the rank, because
        // RoleRank gives unknown text rank 3, which would pass the first test and be stored as it
        // stands.
        if (RoleRank(role) <= RoleRank(u.role) || (role != "admin" && role != "member" && role != "guest"))
            throw TRefusal { KCodeRefused, "You don't have permission to give this role." };
        s.Exec("UPDATE users SET team_role = ? WHERE id = ?", { role, target.id });
        if (role == "guest")
            FreeTeamLocksOf(s, target.id, u.teamId);
        return StandInServer::envelope(nullptr);
    }) });

    // ---- groups ----
    server.addRoute("POST", "/group/addgroup", { withUser([requireManager](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        const std::string name = Trim(Param(r, "name"));
        if (name.empty() || Utf8Length(name) > kMaxTeamNameLength)
            throw TRefusal { KCodeRefused, "A group name has 1 to " + std::to_string(kMaxTeamNameLength) + " characters." };
        s.Exec("INSERT INTO groups (team_id, name) VALUES (?, ?)", { u.teamId, name });
        // The payload is the new group's id itself, not an object.
        return StandInServer::envelope(s.LastInsertId());
    }) });

    server.addRoute("GET", "/group/getgroups", { withUser([requireTeam](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        requireTeam(u);
        auto list = Json::array();
        for (const auto& row : s.Query("SELECT id, name FROM groups WHERE team_id = ? ORDER BY id", { u.teamId }))
            list.push_back({ { "id", TStandInStore::Int(row[0]) }, { "name", TStandInStore::Text(row[1]) } });
        return StandInServer::envelope(list);
    }) });

    server.addRoute("POST", "/group/removegroup", { withUser([requireManager](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        const std::int64_t group = ToInt(Param(r, "group"), -1);
        // Deleting with the team in the condition also checks ownership: zero rows means that the
        // group is unknown or another team's.
        if (s.Exec("DELETE FROM groups WHERE id = ? AND team_id = ?", { group, u.teamId }) == 0)
            throw TRefusal { KCodeRefused, "No such group." };
        // Members of the removed group go back to 0, so none keeps the id of a group that no
        // longer exists.
        s.Exec("UPDATE users SET team_group = 0 WHERE team_group = ? AND team_id = ?", { group, u.teamId });
        return StandInServer::envelope(nullptr);
    }) });

    server.addRoute("POST", "/user/setgroup", { withUser([requireManager](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        requireManager(u);
        const std::int64_t group = ToInt(Param(r, "groupID"), -1);
        // Only a positive number is looked up. Zero, a negative or an unreadable value means
        // taking the member out of the group.
        if (group > 0 && !s.QueryOne("SELECT 1 FROM groups WHERE id = ? AND team_id = ?", { group, u.teamId }))
            throw TRefusal { KCodeRefused, "No such group." };
        // max turns the -1 of an unreadable value into 0, the stored form of no group.
        if (s.Exec("UPDATE users SET team_group = ? WHERE id = ? AND team_id = ?",
                   { std::max<std::int64_t>(group, 0), ToInt(Param(r, "userID"), -1), u.teamId }) == 0)
            throw TRefusal { KCodeRefused, "No such member." };
        return StandInServer::envelope(nullptr);
    }) });

    // ---- team projects and contributors ----
    server.addRoute("GET", "/coproject/list", { withUser([requireTeam](const StandInRequest&, TStandInStore& s, const TUserRow& u) {
        requireTeam(u);
        auto list = Json::array();
        for (const auto& row : s.Query("SELECT id, title, update_time, platform, share_url, share_key, password, published, owner,"
                                       " EXISTS (SELECT 1 FROM contributors c WHERE c.project_id = projects.id AND c.user_id = ?)"
                                       " FROM projects WHERE team_id = ? ORDER BY update_time DESC", { u.id, u.teamId })) {
            // The key (and the link made of it) opens the project: only for those who may.
            const bool mayOpen = TStandInStore::Int(row[8]) == u.id || TStandInStore::Int(row[9]) != 0 || RoleRank(u.role) <= 1;
            Json p;
            p["ID"] = TStandInStore::Text(row[0]);
            p["Title"] = TStandInStore::Text(row[1]);
            p["UpdateTime"] = TStandInStore::Text(row[2]);
            p["Platform"] = TStandInStore::Text(row[3]);
            // Every project of the team is listed for every member, with title and owner; those
            // who may not open it get empty text in the three fields that would let them in.
            p["ShareURL"] = mayOpen ? TStandInStore::Text(row[4]) : std::string();
            p["Key"] = mayOpen ? TStandInStore::Text(row[5]) : std::string();
            p["Password"] = mayOpen ? TStandInStore::Text(row[6]) : std::string();
            p["Published"] = TStandInStore::Int(row[7]) != 0;
            // The spelling of this key is part of the answer, so correcting it would change what
            // clients receive.
            p["UsreID"] = TStandInStore::Int(row[8]);
            p["IsMine"] = TStandInStore::Int(row[8]) == u.id;
            p["teamID"] = u.teamId;
            list.push_back(p);
        }
        return StandInServer::envelope(list);
    }) });

    // A project of the caller's team; with `manage`, only its owner or a team manager.
    auto project = [requireTeam](TStandInStore& s, const TUserRow& u, const std::string& id, bool manage) {
        // Gives the owner's id or throws. Reading is open to the owner, contributors and team
        // managers; with manage set, being a contributor is not enough.
        requireTeam(u);
        auto row = s.QueryOne("SELECT owner FROM projects WHERE id = ? AND team_id = ?", { id, u.teamId });
        if (!row)
            throw TRefusal { KCodeRefused, "No such project." };
        const bool isOwner = TStandInStore::Int((*row)[0]) == u.id;
        // Looked up in both modes but used only when manage is false.
        const bool isContributor = s.QueryOne("SELECT 1 FROM contributors WHERE project_id = ? AND user_id = ?", { id, u.id }).has_value();
        if (manage ? !(isOwner || RoleRank(u.role) <= 1) : !(isOwner || isContributor || RoleRank(u.role) <= 1))
            throw TRefusal { KCodeRefused, "You don't have permission to perform the operation for you haven't joined this project." };
        // Guests change nothing, not even a project they still own from before.
        if (manage && RoleRank(u.role) == 3)
            throw TRefusal { KCodeRefused, "Guests of the team cannot change team projects." };
        // Callers use this to mark the owner in a list or to know whom a project is taken from,
        // without a second query.
        return TStandInStore::Int((*row)[0]);
    };

    server.addRoute("GET", "/coprojectsync/contributors", { withUser([project](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const std::string id = Param(r, "id");
        const std::int64_t owner = project(s, u, id, false);
        auto list = Json::array();
        // The owner is asked for by id because an owner normally has no contributor row; the OR
        // still yields each user once. Sorting is by id, so the owner need not come first.
        for (const auto& row : s.Query(std::string("SELECT ") + kUserColumns
                                       + " FROM users WHERE id = ? OR id IN (SELECT user_id FROM contributors WHERE project_id = ?) ORDER BY id",
                                       { owner, id })) {
            const TUserRow m = ReadUser(row);
            Json j = MemberJson(s, m);
            // This is the part played in the project and is separate from "teamRole", which
            // MemberJson has filled in.
            j["role"] = m.id == owner ? "owner" : "contributor";
            // The name set for the contributor ("/user/updatecontractname") is the one shown.
            if (auto named = s.QueryOne("SELECT contract_name FROM users WHERE id = ?", { m.id }))
                if (const std::string name = TStandInStore::Text((*named)[0]); !name.empty())
                    j["name"] = name;
            list.push_back(j);
        }
        Json p;
        p["contributors"] = list;
        p["teamID"] = u.teamId;
        return StandInServer::envelope(p);
    }) });

    // Makes the handler for adding or for removing. Both need the same rights and read the same
    // lists, so a change to those rules applies to both paths.
    auto contributorChange = [withUser, project](bool add) {
        return withUser([project, add](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
            const std::string id = Param(r, "id");
            project(s, u, id, true);
            // The team client sends "emails", the open project's contributor dialog "email".
            std::vector<std::string> emails = personalcloud::SplitList(Param(r, "emails"));
            // Either field may be empty and both may be filled. An address named twice does no
            // harm, as the second insert is ignored and the second delete finds nothing.
            for (const std::string& email : personalcloud::SplitList(Param(r, "email")))
                emails.push_back(email);
            if (emails.empty())
                throw TRefusal { KCodeRefused, "No member named." };
            for (const std::string& email : emails) {
                // Searching within the team keeps outsiders from becoming contributors. The first
                // address that is not found ends the request with that address in the message.
                auto m = FindUser(s, "email = ? AND team_id = ?", { email, u.teamId });
                if (!m)
                    throw TRefusal { KCodeRefused, "Not a member of your team: " + email };
                if (add) {
                    s.Exec("INSERT OR IGNORE INTO contributors (project_id, user_id) VALUES (?, ?)", { id, m->id });
                } else {
                    s.Exec("DELETE FROM contributors WHERE project_id = ? AND user_id = ?", { id, m->id });
                    // A member who leaves a project leaves its pages free.
                    s.Exec("DELETE FROM page_locks WHERE project_id = ? AND user_id = ?", { id, m->id });
                }
            }
            return StandInServer::envelope(nullptr);
        });
    };
    server.addRoute("POST", "/coprojectsync/addcontributor", { contributorChange(true) });
    server.addRoute("POST", "/coprojectsync/removecontributor", { contributorChange(false) });

    server.addRoute("POST", "/coprojectsync/updateowner", { withUser([project](const StandInRequest& r, TStandInStore& s, const TUserRow& u) {
        const std::string id = Param(r, "id");
        // Read before the update, because afterwards the previous owner could no longer be found
        // in the row.
        const std::int64_t oldOwner = project(s, u, id, true);
        auto m = FindUser(s, "id = ? AND team_id = ?", { ToInt(Param(r, "userID"), -1), u.teamId });
        if (!m)
            throw TRefusal { KCodeRefused, "No such member." };
        // Guests are refused by the manage check, so a project owned by one could not be changed
        // by its owner.
        if (RoleRank(m->role) == 3)
            throw TRefusal { KCodeRefused, "A guest of the team cannot own a project." };
        s.Exec("UPDATE projects SET owner = ? WHERE id = ?", { m->id, id });
        // The two roles are exchanged: when user 5 hands over to user 8, the contributor row of 8
        // goes and one for 5 is added, so the previous owner can still open the project.
        s.Exec("DELETE FROM contributors WHERE project_id = ? AND user_id = ?", { id, m->id });
        s.Exec("INSERT OR IGNORE INTO contributors (project_id, user_id) VALUES (?, ?)", { id, oldOwner });
        // The project changes hands with its pages free: the previous owner's locks go.
        if (oldOwner != m->id)
            s.Exec("DELETE FROM page_locks WHERE project_id = ? AND user_id = ?", { id, oldOwner });
        return StandInServer::envelope(nullptr);
    }) });
}
