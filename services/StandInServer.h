#pragma once
// wirefold-services: the local stand-in for the maker's web services. It listens on
// 127.0.0.1 only, answers from a path -> handler table, checks request signatures and
// signs replies where the real services do, records requests (bounded copies, in the
// test-control mode only), and can be told to
// misbehave (delay, drop, truncate, garble, other statuses) so that the client's failure
// paths run against a real socket.
#include "StandInDisk.h"
#include "StandInQuotas.h"
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <nlohmann/json_fwd.hpp>

class TGuardedHttpServer;
class TAccountService;
class QByteArray;
class StandInSpooled;
namespace standinwork {
class TStandInHeld;
struct TRunHold;
}

using StandInPairs = std::vector<std::pair<std::string, std::string>>;

struct StandInFile {
    std::string field;
    std::string filename;
    std::string contentType;
    std::string content;   // a small part's bytes; empty when the part is spooled
    // A large part, in a file of this run's work folder for as long as the request lasts.
    std::shared_ptr<StandInSpooled> spooled;

    size_t size() const;
    bool empty() const { return size() == 0; }
    bool startsWith(const char* prefix) const;
    // The part's bytes; a spooled one mapped from its file, not copied into memory. Valid
    // while the request lasts.
    QByteArray bytes() const;
    // Keeps the part as the file at path (a spooled one is moved there, not copied),
    // replacing what is there; throws when it cannot.
    void keepAs(const QString& path) const;
};

struct StandInRequest {
    std::string method;
    std::string path;          // the service path, without a "/v6" or "/v7" version prefix
    std::string target;        // the request line's target as received
    std::string rawQuery;      // the query as received, still URL-encoded
    StandInPairs query;        // decoded, in received order
    StandInPairs headers;
    StandInPairs fields;       // text fields of a multipart or URL-encoded body, in order
    std::vector<StandInFile> files;
    std::string body;          // the body as received (empty for multipart bodies)
    std::string remoteAddress; // the client's address
    bool viaProxy = false;     // the target was an absolute URL, as a client sends it to a proxy
    bool signatureChecked = false;
    bool signatureValid = false;

    std::string queryValue(const std::string& name) const;
    std::string fieldValue(const std::string& name) const;
    std::string header(const std::string& name) const;   // case-insensitive name
    bool hasQuery(const std::string& name) const;
    bool hasField(const std::string& name) const;
};

class QFile;

struct StandInReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    StandInPairs headers;
    // When set, the body is this open file, sent piece by piece as it is read.
    std::shared_ptr<QFile> file;
};

class StandInServer;
using StandInHandler = std::function<StandInReply(const StandInRequest&, StandInServer&)>;

// Bodies a route accepts at most; a larger one is answered with 413 before it is stored.
constexpr size_t KJsonBodyLimit = size_t(1) << 20;        // forms, JSON, control paths
constexpr size_t KReportBodyLimit = size_t(4) << 20;      // error reports
constexpr size_t KTransferBodyLimit = size_t(256) << 20;  // uploads

// What request bodies may hold at once, all requests together: in memory (small parts,
// forms) and spooled to files (large parts). A body that would go beyond is read and
// dropped, and answered with KCodeBusy.
constexpr size_t KHeldInMemory = size_t(128) << 20;
constexpr size_t KHeldSpooled = size_t(2) << 30;
// The answer when the service cannot take a request now (bodies held, a store kept busy by
// another run): an envelope with HTTP 200, so that the client shows its message.
constexpr int KCodeBusy = 503;
constexpr const char* KBusyMessage = "The service is busy. Please try again in a moment.";

struct StandInRoute {
    StandInHandler handler;
    bool checkSignature = false;   // a request whose signature does not verify gets a code != 0
    bool signReply = false;        // the JSON reply gets a top-level "sign"
    size_t maxBody = KJsonBodyLimit;
};

// What the next matching request(s) should suffer.
struct StandInFault {
    enum Kind {
        Delay,          // wait delayMs, then answer normally
        Drop,           // send the headers, then close before any body byte
        Truncate,       // announce the full length, send half the body, close
        Garble,         // replace the body by bytes that are not JSON
        Status,         // answer with another HTTP status
        BadSignature,   // a wrong "sign" in the reply
        Slow,           // send the body in chunkBytes pieces, delayMs apart
    };
    Kind kind = Delay;
    std::string path;   // service path to match; empty = every request
    int delayMs = 0;
    int status = 500;
    int chunkBytes = 1024;
    int times = 1;      // how many requests it applies to; < 0 = until cleared
};

inline StandInFault MakeFault(StandInFault::Kind kind, int delayMs = 0, int status = 500)
{
    StandInFault f;
    f.kind = kind;
    f.delayMs = delayMs;
    f.status = status;
    return f;
}

class StandInServer {
public:
    explicit StandInServer(const QString& dataFolder = QString());
    ~StandInServer();
    StandInServer(const StandInServer&) = delete;
    StandInServer& operator=(const StandInServer&) = delete;

    // Binds 127.0.0.1:port (0 = any free port) and serves on a thread of its own.
    // Returns the port, or -1 when it cannot bind.
    int start(int port = 0);
    void stop();
    int port() const { return FPort; }
    QString baseUrl() const;                  // "http://127.0.0.1:<port>"
    QString dataFolder() const { return FDataFolder; }

    // The path -> handler table. The method is "GET", "POST", "PUT", "DELETE" or "*";
    // HEAD requests use the GET handler. A path ending in "/*" serves every path below it
    // that no route names exactly.
    void addRoute(const std::string& method, const std::string& path, StandInRoute route);

    // The secret shared with the client (by default the client's own setting).
    void setSignSecret(const QString& secret);
    QString signSecret() const;

    // The test-only control paths below "/__standin/" (recorded requests, faults, echo).
    void setControlEnabled(bool enabled) { FControlEnabled = enabled; }

    // Connections served at once (before start). When all are taken, a new connection
    // takes the place of the one that has been idle or sending its request longest.
    void setConnectionLimit(size_t limit) { FConnectionLimit = limit; }
    // The time a request has for its first bytes, at most between two reads of it, and for
    // the whole of it at least; past it a request must have come at the minimum rate in
    // bytes per second on average, so that a large body that flows is read whole while one
    // that stalls or trickles is cut (before start).
    void setRequestDeadline(std::chrono::milliseconds deadline) { FRequestDeadline = deadline; }
    void setRequestMinRate(size_t bytesPerSecond) { FRequestMinRate = bytesPerSecond; }
    // The bytes request bodies may hold at once, in memory and spooled (before start).
    void setHeldLimits(size_t inMemory, size_t spooled);
    // What bodies hold now, in memory and spooled together (for tests).
    size_t heldBytes() const;
    // This run's own folder below the data folder, for spooled parts and unpacked archives.
    QString workFolder() const;
    // The free space an upload must leave on the data folder's disk (negative: the
    // default, see standindisk::DefaultReserve); below it uploads are refused while
    // sign-in, lists and downloads go on. And where the disk's room is read from (tests).
    void setDiskReserve(qint64 bytes) { FDiskReserve = bytes; }
    void setSpaceReader(standindisk::TSpaceReader reader) { FSpaceReader = std::move(reader); }
    // Whether writing more bytes would go into the reserve.
    bool intoDiskReserve(qint64 more) const;
    // The bounds of what the service keeps (before start).
    void setQuotas(const TStandInQuotas& quotas) { FQuotas = quotas; }
    const TStandInQuotas& quotas() const { return FQuotas; }

    // The account, notice and team service and its database ("standin.db" in the data
    // folder, in memory without one); made by AddStandardRoutes.
    TAccountService* accounts() const { return FAccounts.get(); }
    void setAccounts(std::shared_ptr<TAccountService> accounts) { FAccounts = std::move(accounts); }

    void injectFault(const StandInFault& fault);
    void clearFaults();

    std::vector<StandInRequest> recorded() const;
    void clearRecorded();
    // Blocks until at least count requests arrived or timeoutMs passed.
    bool waitForRequests(size_t count, int timeoutMs) const;

    // Waits delayMs, or less when the server stops meanwhile.
    void pause(int delayMs);

    // For tests: called with the route's path by a route that works out a change outside
    // the store's lock, just before the transaction that commits it, so that a test can
    // change what the route checked at its start.
    void setBeforeCommit(std::function<void(const std::string& path)> hook);
    void beforeCommit(const std::string& path) const;

    // The envelope the services answer with.
    static StandInReply envelope(const nlohmann::ordered_json& payload, int code = 0,
                                 const std::string& message = std::string());
    // An envelope whose code is the HTTP status it is sent with.
    static StandInReply failure(int status, const std::string& message);
    // The "busy, try again" answer.
    static StandInReply busy();
    static StandInReply plainText(const std::string& text, int status = 200);
    // A kept file as the body, streamed; a 404 envelope when it cannot be opened.
    static StandInReply fileReply(const QString& path, const std::string& contentType);

private:
    struct Route { std::string method, path; StandInRoute route; };
    void serve(StandInRequest& request, void* response);
    const StandInRoute* findRoute(const std::string& method, const std::string& path) const;
    size_t bodyLimit(const std::string& method, const std::string& target) const;
    bool takeFault(const std::string& path, StandInFault& out);
    StandInReply control(const StandInRequest& request);
    void record(const StandInRequest& request);

    QString FDataFolder;
    QString FSignSecret;
    std::unique_ptr<TGuardedHttpServer> FServer;
    size_t FConnectionLimit = 512;
    std::chrono::milliseconds FRequestDeadline { 20000 };
    size_t FRequestMinRate = size_t(32) << 10;
    qint64 FDiskReserve = -1;
    standindisk::TSpaceReader FSpaceReader = standindisk::ReadSpace;
    std::shared_ptr<TAccountService> FAccounts;
    std::shared_ptr<standinwork::TStandInHeld> FHeld;
    std::shared_ptr<standinwork::TRunHold> FRun;
    TStandInQuotas FQuotas;
    std::thread FThread;
    int FPort = -1;
    std::atomic<bool> FControlEnabled { false };
    std::atomic<bool> FStopping { false };

    mutable std::mutex FLock;
    mutable std::condition_variable FChanged;
    std::vector<Route> FRoutes;
    std::vector<StandInFault> FFaults;
    std::vector<StandInRequest> FRecorded;
    std::function<void(const std::string&)> FBeforeCommit;
};

// The pairs as one JSON object (a later pair of the same name wins).
nlohmann::ordered_json PairsObject(const StandInPairs& pairs);

// Registers the service paths that the client uses (see StandInRoutes.cpp).
void AddStandardRoutes(StandInServer& server);
