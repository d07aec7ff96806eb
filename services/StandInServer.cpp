#include "StandInServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonScanner.h"
#include <httplib.h>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace {

// What one recorded request keeps of its body and of each file (the rest is cut off),
// and how many requests the record keeps (the oldest go first).
constexpr size_t KRecordedBytes = size_t(1) << 20;
constexpr size_t KRecordedRequests = 1000;
// A pool that starts a worker whenever no worker is free, up to its limit. Every
// connection holds a worker while it is open; past the limit a new connection asks for
// the place of one that only waits or trickles (onFull), so it is served at once.
class TGrowingPool : public httplib::TaskQueue {
public:
    // backlog: how many connections wait for a worker, for whoever frees them.
    TGrowingPool(size_t maxThreads, std::shared_ptr<std::atomic<size_t>> backlog, std::function<void()> onFull)
        : FMax(std::max<size_t>(1, maxThreads)), FBacklog(std::move(backlog)), FOnFull(std::move(onFull))
    {
    }
    ~TGrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        bool full = false;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FJobs.push_back(std::move(fn));
            if (FIdle < FJobs.size() && !FShutdown) {
                if (FThreads.size() < FMax)
                    FThreads.emplace_back([this] { Work(); });
                else
                    full = true;
            }
            CountBacklog();
        }
        FCond.notify_one();
        if (full && FOnFull)
            FOnFull();
    }

    void shutdown() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FShutdown = true;
            threads.swap(FThreads);
        }
        FCond.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(FLock);
                ++FIdle;
                FCond.wait(lock, [&] { return FShutdown || !FJobs.empty(); });
                --FIdle;
                if (FJobs.empty())
                    return; // shut down, nothing left
                job = std::move(FJobs.front());
                FJobs.pop_front();
                CountBacklog();
            }
            job();
        }
    }

    // Called under FLock.
    void CountBacklog()
    {
        FBacklog->store(FThreads.size() >= FMax && FJobs.size() > FIdle ? FJobs.size() - FIdle : 0);
    }

    const size_t FMax;
    const std::shared_ptr<std::atomic<size_t>> FBacklog;
    const std::function<void()> FOnFull;
    std::mutex FLock;
    std::condition_variable FCond;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    size_t FIdle = 0;
    bool FShutdown = false;
};

using Clock = std::chrono::steady_clock;

// What the worker of the calling thread serves, so that handlers can say when the request
// has been read and whether the connection must close after the reply.
struct TCurrentConnection {
    StandInConnections* connections = nullptr;
    int fd = -1;
    bool closeAfterReply = false;
};
thread_local TCurrentConnection tCurrent;

} // namespace

// The open connections and what each is doing: waiting for a request, sending one (the
// deadline runs), or being answered. Sockets are shut down only under the lock, and a
// worker leaves the table before it closes its socket, so a number is never reused here.
class StandInConnections {
public:
    enum class Phase { Idle, Reading, Handling };

    void add(int fd)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FEntries[fd] = { Phase::Idle, Clock::now() };
    }
    void remove(int fd)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FEntries.erase(fd);
    }
    void setPhase(int fd, Phase phase)
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FEntries.find(fd);
        if (it != FEntries.end())
            it->second = { phase, Clock::now() };
    }
    // Frees a worker: the connection that has waited for or sent its request longest
    // goes (a new one is the newest of all). One being answered stays.
    void shedOne()
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto chosen = FEntries.end();
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
            if (it->second.phase == Phase::Handling)
                continue;
            if (chosen == FEntries.end() || it->second.since < chosen->second.since)
                chosen = it;
        }
        if (chosen != FEntries.end())
            Cut(chosen);
    }
    // Ends the requests that did not arrive whole within the deadline.
    void cutOverdue(std::chrono::milliseconds deadline)
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(FLock);
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            if (it->second.phase == Phase::Reading && now - it->second.since > deadline)
                Cut(it);
    }
    void shutdownAll()
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            Cut(it);
    }

private:
    struct Entry {
        Phase phase;
        Clock::time_point since;
    };
    // The worker's wait ends at once and its read finds the end.
    void Cut(std::unordered_map<int, Entry>::iterator it)
    {
        ::shutdown(it->first, SHUT_RDWR);
        it->second = { Phase::Handling, Clock::now() };
    }

    std::mutex FLock;
    std::unordered_map<int, Entry> FEntries;
};

namespace {

// -1 when the socket did not become ready within the time, else poll's answer.
int WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

int Millis(time_t sec, time_t usec) { return int(sec * 1000 + usec / 1000); }

void AddressOf(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage addr {};
    socklen_t len = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ip.clear();
    port = 0;
    if (rc != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// The connection's socket, read through a buffer, each wait bounded by the time-outs.
class TSocketStream : public httplib::Stream {
public:
    TSocketStream(int fd, int readMs, int writeMs) : FSocket(fd), FReadMs(readMs), FWriteMs(writeMs) {}

    bool is_readable() const override { return FAt < FEnd || WaitFor(FSocket, POLLIN, FReadMs) > 0; }
    bool is_writable() const override { return WaitFor(FSocket, POLLOUT, FWriteMs) > 0; }

    ssize_t read(char* ptr, size_t size) override
    {
        if (FAt < FEnd) {
            const size_t n = std::min(size, FEnd - FAt);
            std::memcpy(ptr, FBuffer + FAt, n);
            FAt += n;
            return ssize_t(n);
        }
        if (!is_readable())
            return -1;
        if (size >= sizeof FBuffer)
            return Receive(ptr, size);
        const ssize_t got = Receive(FBuffer, sizeof FBuffer);
        if (got <= 0)
            return got;
        FAt = 0;
        FEnd = size_t(got);
        return read(ptr, size);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t n = ::send(FSocket, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(FSocket, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(FSocket, false, ip, port); }
    socket_t socket() const override { return FSocket; }

private:
    ssize_t Receive(char* into, size_t size)
    {
        for (;;) {
            const ssize_t n = ::recv(FSocket, into, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    const int FSocket;
    const int FReadMs;
    const int FWriteMs;
    char FBuffer[4096];
    size_t FAt = 0;
    size_t FEnd = 0;
};

// The library's server with a connection loop of our own: each connection is known to
// the table above, so a request that trickles can be given a deadline and a waiting
// connection can give its worker up.
class TStandInHttpServer : public httplib::Server {
public:
    explicit TStandInHttpServer(std::shared_ptr<StandInConnections> connections) : FConnections(std::move(connections)) {}

private:
    bool process_and_close_socket(socket_t sock) override
    {
        FConnections->add(sock);
        tCurrent = { FConnections.get(), sock, false };
        bool ok = false;
        for (size_t count = keep_alive_max_count_; count > 0 && WaitForRequest(sock); --count) {
            FConnections->setPhase(sock, StandInConnections::Phase::Reading);
            tCurrent.closeAfterReply = false;
            TSocketStream stream(sock, Millis(read_timeout_sec_, read_timeout_usec_),
                                 Millis(write_timeout_sec_, write_timeout_usec_));
            bool closed = false;
            ok = process_request(stream, count == 1, closed, nullptr);
            FConnections->setPhase(sock, StandInConnections::Phase::Idle);
            if (!ok || closed || tCurrent.closeAfterReply)
                break;
        }
        tCurrent = {};
        FConnections->remove(sock);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return ok;
    }

    // The next request's first byte within the keep-alive time, unless the server stops.
    bool WaitForRequest(int sock) const
    {
        const Clock::time_point until = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET) {
            const int n = WaitFor(sock, POLLIN, 100);
            if (n != 0)
                return n > 0;
            if (Clock::now() >= until)
                return false;
        }
        return false;
    }

    const std::shared_ptr<StandInConnections> FConnections;
};

// The request has been read: its deadline no longer runs.
void MarkHandling()
{
    if (tCurrent.connections)
        tCurrent.connections->setPhase(tCurrent.fd, StandInConnections::Phase::Handling);
}

// A body beyond the route's bound is refused; the rest of it is never read.
void RefuseTooLarge(httplib::Response& res)
{
    const StandInReply reply = StandInServer::failure(413, "The request body is too large.");
    res.status = reply.status;
    res.set_header("Connection", "close");
    res.set_content(reply.body, reply.contentType);
    tCurrent.closeAfterReply = true;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded and "+" read as a blank; a broken escape stays as it is.
std::string UrlDecode(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out.push_back(char(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2])));
            i += 2;
        } else if (c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// "a=1&b=x%20y" -> {a,1},{b,"x y"}; order kept, empty pieces skipped.
StandInPairs ParsePairs(const std::string& text)
{
    StandInPairs pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            if (eq == std::string::npos)
                pairs.emplace_back(UrlDecode(piece), std::string());
            else
                pairs.emplace_back(UrlDecode(piece.substr(0, eq)), UrlDecode(piece.substr(eq + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

const std::string* FindPair(const StandInPairs& pairs, const std::string& name)
{
    for (const auto& p : pairs)
        if (p.first == name)
            return &p.second;
    return nullptr;
}

// The service path: without scheme and host (absolute-form targets reach a proxy) and
// without the API version prefix, so that one table serves every region.
std::string ServicePath(std::string path, bool& viaProxy)
{
    viaProxy = false;
    for (const char* scheme : { "http://", "https://" }) {
        if (path.rfind(scheme, 0) == 0) {
            viaProxy = true;
            const size_t slash = path.find('/', std::strlen(scheme));
            path = slash == std::string::npos ? std::string("/") : path.substr(slash);
            break;
        }
    }
    for (const char* version : { "/v6", "/v7" }) {
        const size_t n = std::strlen(version);
        if (path.rfind(version, 0) == 0 && (path.size() == n || path[n] == '/')) {
            path = path.size() == n ? std::string("/") : path.substr(n);
            break;
        }
    }
    return path;
}

// Signature over the pairs as the client computes it, "sign" itself left out.
bool SignatureValid(const StandInPairs& pairs, const QString& secret)
{
    const QString key = THttpRequestSetting::Instance().SignatureKey();
    TParamHeaders list;
    QString received;
    for (const auto& p : pairs) {
        if (QString::fromStdString(p.first) == key)
            received = QString::fromStdString(p.second);
        else
            list.Add(QString::fromStdString(p.first), QString::fromStdString(p.second), true);
    }
    const QString expected = TMD5Signature().Signature(TSortSignatureSource().SortUriSource(list), secret);
    return !received.isEmpty() && received == expected;
}

// Adds a top-level "sign" member to a JSON object text without re-serialising it, so
// that the numbers keep the exact text the signature was computed over.
std::string AddSignMember(const std::string& body, const QString& sign)
{
    const size_t close = body.find_last_of('}');
    if (close == std::string::npos)
        return body;
    const TJsonRawValue v = ScanJson(QByteArray::fromStdString(body));
    const std::string member = "\"" + THttpRequestSetting::Instance().SignatureKey().toStdString()
        + "\":\"" + sign.toStdString() + "\"";
    return body.substr(0, close) + (v.members.empty() ? "" : ",") + member + body.substr(close);
}

nlohmann::ordered_json PairsJson(const StandInPairs& pairs)
{
    auto a = nlohmann::ordered_json::array();
    for (const auto& p : pairs)
        a.push_back(nlohmann::ordered_json::array({ p.first, p.second }));
    return a;
}

nlohmann::ordered_json RequestJson(const StandInRequest& r)
{
    nlohmann::ordered_json j;
    j["method"] = r.method;
    j["path"] = r.path;
    j["target"] = r.target;
    j["query"] = PairsJson(r.query);
    j["headers"] = PairsJson(r.headers);
    j["fields"] = PairsJson(r.fields);
    auto files = nlohmann::ordered_json::array();
    for (const auto& f : r.files)
        files.push_back({ { "field", f.field }, { "filename", f.filename },
                          { "contentType", f.contentType }, { "size", f.content.size() } });
    j["files"] = files;
    j["bodySize"] = r.body.size();
    j["viaProxy"] = r.viaProxy;
    if (r.signatureChecked)
        j["signatureValid"] = r.signatureValid;
    return j;
}

// The request line and the headers, as received.
StandInRequest ReceivedRequest(const httplib::Request& req)
{
    StandInRequest r;
    r.method = req.method;
    r.target = req.target;
    r.path = req.path;
    for (const auto& h : req.headers)
        r.headers.emplace_back(h.first, h.second);
    return r;
}

StandInFault::Kind FaultKindByName(const std::string& name)
{
    static const std::map<std::string, StandInFault::Kind> kinds {
        { "delay", StandInFault::Delay }, { "drop", StandInFault::Drop },
        { "truncate", StandInFault::Truncate }, { "garble", StandInFault::Garble },
        { "status", StandInFault::Status }, { "badsignature", StandInFault::BadSignature },
        { "slow", StandInFault::Slow } };
    const auto it = kinds.find(Lower(name));
    if (it == kinds.end())
        throw std::invalid_argument("unknown fault kind: " + name);
    return it->second;
}

} // namespace

nlohmann::ordered_json PairsObject(const StandInPairs& pairs)
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& p : pairs)
        j[p.first] = p.second;
    return j;
}

std::string StandInRequest::queryValue(const std::string& name) const
{
    const std::string* v = FindPair(query, name);
    return v ? *v : std::string();
}

std::string StandInRequest::fieldValue(const std::string& name) const
{
    const std::string* v = FindPair(fields, name);
    return v ? *v : std::string();
}

bool StandInRequest::hasQuery(const std::string& name) const { return FindPair(query, name) != nullptr; }
bool StandInRequest::hasField(const std::string& name) const { return FindPair(fields, name) != nullptr; }

std::string StandInRequest::header(const std::string& name) const
{
    const std::string wanted = Lower(name);
    for (const auto& h : headers)
        if (Lower(h.first) == wanted)
            return h.second;
    return std::string();
}

StandInServer::StandInServer(const QString& dataFolder) : FDataFolder(dataFolder), FSignSecret(GetSignSecret())
{
    if (!FDataFolder.isEmpty())
        QDir().mkpath(FDataFolder);
}

StandInServer::~StandInServer() { stop(); }

void StandInServer::setSignSecret(const QString& secret)
{
    std::lock_guard<std::mutex> lock(FLock);
    FSignSecret = secret;
}

QString StandInServer::signSecret() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSignSecret;
}

QString StandInServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(FPort);
}

void StandInServer::addRoute(const std::string& method, const std::string& path, StandInRoute route)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (auto& r : FRoutes) {
        if (r.method == method && r.path == path) {
            r.route = std::move(route);
            return;
        }
    }
    FRoutes.push_back({ method, path, std::move(route) });
}

const StandInRoute* StandInServer::findRoute(const std::string& method, const std::string& path) const
{
    const std::string m = method == "HEAD" ? std::string("GET") : method;
    std::lock_guard<std::mutex> lock(FLock);
    for (const auto& r : FRoutes)
        if (r.path == path && (r.method == m || r.method == "*"))
            return &r.route;
    return nullptr;
}

void StandInServer::injectFault(const StandInFault& fault)
{
    std::lock_guard<std::mutex> lock(FLock);
    FFaults.push_back(fault);
}

void StandInServer::clearFaults()
{
    std::lock_guard<std::mutex> lock(FLock);
    FFaults.clear();
}

bool StandInServer::takeFault(const std::string& path, StandInFault& out)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (auto it = FFaults.begin(); it != FFaults.end(); ++it) {
        if (!it->path.empty() && it->path != path)
            continue;
        out = *it;
        if (it->times > 0 && --it->times == 0)
            FFaults.erase(it);
        return true;
    }
    return false;
}

std::vector<StandInRequest> StandInServer::recorded() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FRecorded;
}

void StandInServer::clearRecorded()
{
    std::lock_guard<std::mutex> lock(FLock);
    FRecorded.clear();
}

bool StandInServer::waitForRequests(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(FLock);
    return FChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return FRecorded.size() >= count; });
}

void StandInServer::record(const StandInRequest& request)
{
    // Only tests look at the record, and only a bounded copy: a long-running stand-in
    // receives large uploads.
    if (!FControlEnabled)
        return;
    StandInRequest copy;
    copy.method = request.method;
    copy.path = request.path;
    copy.target = request.target;
    copy.rawQuery = request.rawQuery;
    copy.query = request.query;
    copy.headers = request.headers;
    copy.fields = request.fields;
    copy.body = request.body.substr(0, KRecordedBytes);
    for (const StandInFile& f : request.files)
        copy.files.push_back({ f.field, f.filename, f.contentType, f.content.substr(0, KRecordedBytes) });
    copy.viaProxy = request.viaProxy;
    copy.signatureChecked = request.signatureChecked;
    copy.signatureValid = request.signatureValid;
    {
        std::lock_guard<std::mutex> lock(FLock);
        if (FRecorded.size() >= KRecordedRequests)
            FRecorded.erase(FRecorded.begin(), FRecorded.begin() + std::ptrdiff_t(FRecorded.size() - KRecordedRequests + 1));
        FRecorded.push_back(std::move(copy));
    }
    FChanged.notify_all();
}

void StandInServer::pause(int delayMs)
{
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait_for(lock, std::chrono::milliseconds(delayMs), [&] { return FStopping.load(); });
}

StandInReply StandInServer::envelope(const nlohmann::ordered_json& payload, int code, const std::string& message)
{
    nlohmann::ordered_json j;
    j["code"] = code;
    j["message"] = message;
    j["payload"] = payload;
    StandInReply reply;
    // Texts from the request (a path, a name) need not be UTF-8: replaced, never thrown on.
    reply.body = j.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return reply;
}

StandInReply StandInServer::failure(int status, const std::string& message)
{
    StandInReply reply = envelope(nullptr, status, message);
    reply.status = status;
    return reply;
}

StandInReply StandInServer::plainText(const std::string& text, int status)
{
    StandInReply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = text;
    return reply;
}

int StandInServer::start(int port)
{
    if (FServer)
        return FPort;
    FStopping = false;
    // A client that gave up (time-out, cancel) must not take the process down with it
    // when the reply is written to its closed socket.
    std::signal(SIGPIPE, SIG_IGN);
    FConnections = std::make_shared<StandInConnections>();
    FServer = std::make_unique<TStandInHttpServer>(FConnections);
    FBacklog = std::make_shared<std::atomic<size_t>>(0);
    const std::shared_ptr<StandInConnections> connections = FConnections;
    const std::shared_ptr<std::atomic<size_t>> backlog = FBacklog;
    const size_t limit = FConnectionLimit;
    FServer->new_task_queue = [connections, backlog, limit] {
        return new TGrowingPool(limit, backlog, [connections] { connections->shedOne(); });
    };
    FServer->set_keep_alive_max_count(100);
    FServer->set_keep_alive_timeout(2);
    FServer->set_read_timeout(5);
    // No body is read beyond the largest a route takes; each route's own bound is
    // applied below, to the announced length before reading and to what arrives.
    FServer->set_payload_max_length(KTransferBodyLimit);
    FServer->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string length = req.get_header_value("Content-Length");
        if (!length.empty()) {
            errno = 0;
            char* end = nullptr;
            const unsigned long long announced = std::strtoull(length.c_str(), &end, 10);
            if (errno == ERANGE || (end && *end) || announced > bodyLimit(req.method, req.path)) {
                RefuseTooLarge(res);
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Whatever a handler lets through is answered as an envelope, without the internal text.
    FServer->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        const StandInReply reply = failure(500, "The request could not be served.");
        res.status = reply.status;
        res.set_content(reply.body, reply.contentType);
    });

    auto plain = [this](const httplib::Request& req, httplib::Response& res) {
        MarkHandling();
        StandInRequest r = ReceivedRequest(req);
        r.body = req.body;
        serve(r, &res);
    };
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        StandInRequest r = ReceivedRequest(req);
        // Counted as it arrives: a body without an announced length (chunked) stops at
        // the route's bound, before memory or disk holds more.
        const size_t limit = bodyLimit(req.method, req.path);
        size_t received = 0;
        bool tooLarge = false;
        const auto take = [&](size_t n) {
            received += n;
            tooLarge = tooLarge || received > limit;
            return !tooLarge;
        };
        bool complete = true;
        if (req.is_multipart_form_data()) {
            std::vector<httplib::MultipartFormData> parts;
            complete = reader([&](const httplib::MultipartFormData& part) { parts.push_back(part); return true; },
                              [&](const char* data, size_t n) {
                                  if (!take(n))
                                      return false;
                                  parts.back().content.append(data, n);
                                  return true;
                              });
            for (auto& p : parts) {
                if (p.filename.empty() && p.content_type.empty())
                    r.fields.emplace_back(p.name, p.content);
                else
                    r.files.push_back({ p.name, p.filename, p.content_type, std::move(p.content) });
            }
        } else {
            complete = reader([&](const char* data, size_t n) {
                if (!take(n))
                    return false;
                r.body.append(data, n);
                return true;
            });
            if (Lower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0)
                r.fields = ParsePairs(r.body);
        }
        MarkHandling();
        if (tooLarge) {
            RefuseTooLarge(res);
            return;
        }
        // A body cut short (a closed connection, a multipart body without its end) is
        // refused, never stored as if whole.
        if (!complete) {
            const StandInReply reply = failure(400, "The request body is incomplete.");
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType);
            return;
        }
        serve(r, &res);
    };
    FServer->Get(".*", plain);
    FServer->Delete(".*", withBody);
    FServer->Post(".*", withBody);
    FServer->Put(".*", withBody);

    // The library listens with a backlog of 5; bursts of new connections (every client
    // request opens one) then overflow it and wait a full second for the SYN to be
    // sent again. Keep the socket and listen again with a deeper queue.
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    FServer->set_socket_options([listening](socket_t sock) {
        httplib::default_socket_options(sock);
        *listening = sock;
    });
    FPort = port == 0 ? FServer->bind_to_any_port("127.0.0.1") : (FServer->bind_to_port("127.0.0.1", port) ? port : -1);
    if (FPort <= 0) {
        FServer.reset();
        FPort = -1;
        return -1;
    }
    if (*listening != INVALID_SOCKET)
        ::listen(*listening, 256);
    FThread = std::thread([this] { FServer->listen_after_bind(); });
    FWatchdog = std::thread([this] { watchDeadlines(); });
    // The socket listens once bound; wait until the accept loop runs too, so that a
    // stop() right after start() cannot slip in before it and be missed.
    while (!FServer->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return FPort;
}

void StandInServer::stop()
{
    if (!FServer)
        return;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStopping = true;
    }
    FChanged.notify_all();
    FServer->stop();
    // Workers waiting on slow or idle clients end now rather than at their time-outs.
    FConnections->shutdownAll();
    if (FThread.joinable())
        FThread.join();
    if (FWatchdog.joinable())
        FWatchdog.join();
    FServer.reset();
    FConnections.reset();
}

void StandInServer::watchDeadlines()
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
        FChanged.wait_for(lock, std::chrono::milliseconds(100), [&] { return FStopping.load(); });
        lock.unlock();
        FConnections->cutOverdue(FRequestDeadline);
        // Connections still waiting for a worker (those that came before the ones that
        // hold the workers were known) each get the place of a waiting or trickling one.
        for (size_t waiting = FBacklog->load(); waiting > 0; --waiting)
            FConnections->shedOne();
        lock.lock();
    }
}

size_t StandInServer::bodyLimit(const std::string& method, const std::string& target) const
{
    bool viaProxy = false;
    const std::string path = ServicePath(target.substr(0, target.find('?')), viaProxy);
    const StandInRoute* route = findRoute(method, path);
    return route ? route->maxBody : KJsonBodyLimit;
}

StandInReply StandInServer::control(const StandInRequest& r)
{
    const std::string what = r.path.substr(std::strlen("/__standin"));
    if (what == "/requests") {
        auto a = nlohmann::ordered_json::array();
        for (const auto& rec : recorded())
            a.push_back(RequestJson(rec));
        return envelope(a);
    }
    if (what == "/reset") {
        clearFaults();
        clearRecorded();
        return envelope(nullptr);
    }
    if (what == "/faults" && r.method == "POST") {
        try {
            const auto j = nlohmann::json::parse(r.body);
            StandInFault f;
            f.kind = FaultKindByName(j.value("kind", std::string("delay")));
            f.path = j.value("path", std::string());
            f.delayMs = j.value("delayMs", 0);
            f.status = j.value("status", 500);
            f.chunkBytes = std::max(1, j.value("chunkBytes", 1024));
            f.times = j.value("times", 1);
            injectFault(f);
            return envelope(nullptr);
        } catch (const std::exception& e) {
            return envelope(nullptr, 400, e.what());
        }
    }
    if (what == "/echo")
        return envelope(RequestJson(r));
    return envelope(nullptr, 404, "no such control path");
}

void StandInServer::serve(StandInRequest& r, void* response)
{
    auto& res = *static_cast<httplib::Response*>(response);
    const size_t q = r.target.find('?');
    if (q != std::string::npos) {
        r.rawQuery = r.target.substr(q + 1);
        r.query = ParsePairs(r.rawQuery);
    }
    r.path = ServicePath(r.path, r.viaProxy);

    StandInReply reply;
    bool signReply = false;
    const bool isControl = r.path.rfind("/__standin/", 0) == 0;
    if (isControl && FControlEnabled) {
        reply = control(r);
        if (r.path == "/__standin/echo")
            record(r);
    } else if (const StandInRoute* route = isControl ? nullptr : findRoute(r.method, r.path)) {
        if (route->checkSignature) {
            r.signatureChecked = true;
            r.signatureValid = SignatureValid(r.method == "POST" ? r.fields : r.query, signSecret());
        }
        record(r);
        signReply = route->signReply;
        if (r.signatureChecked && !r.signatureValid) {
            reply = envelope(nullptr, 10003, "Signature check failed.");
        } else {
            try {
                reply = route->handler(r, *this);
            } catch (const std::exception& e) {
                reply = failure(500, e.what());
            }
        }
    } else {
        record(r);
        reply = failure(404, "No service at " + r.path + ".");
    }

    StandInFault fault;
    const bool faulty = !isControl && takeFault(r.path, fault);
    if (faulty && fault.kind == StandInFault::Delay)
        pause(fault.delayMs);
    if (faulty && fault.kind == StandInFault::Status) {
        reply.status = fault.status;
        reply.body = envelope(nullptr, fault.status, "Injected status.").body;
    }
    const bool jsonObject = !reply.body.empty() && reply.body.front() == '{';
    if ((signReply || (faulty && fault.kind == StandInFault::BadSignature)) && jsonObject) {
        QString received;
        QString sign = TMD5Signature().Signature(
            TSortSignatureSource().SortJsonSource(QString::fromStdString(reply.body), received), signSecret());
        if (faulty && fault.kind == StandInFault::BadSignature)
            sign = QString(32, QLatin1Char('0'));
        reply.body = AddSignMember(reply.body, sign);
    }
    if (faulty && fault.kind == StandInFault::Garble)
        reply.body = "\xff\xfe<garbled>" + reply.body.substr(0, reply.body.size() / 2);

    res.status = reply.status;
    for (const auto& h : reply.headers)
        res.set_header(h.first, h.second);
    if (!faulty || fault.kind == StandInFault::Delay || fault.kind == StandInFault::Status
        || fault.kind == StandInFault::Garble || fault.kind == StandInFault::BadSignature) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    const auto body = std::make_shared<std::string>(reply.body);
    const size_t length = std::max<size_t>(body->size(), 1);
    if (fault.kind == StandInFault::Drop) {
        res.set_content_provider(length, reply.contentType, [](size_t, size_t, httplib::DataSink&) { return false; });
    } else if (fault.kind == StandInFault::Truncate) {
        res.set_content_provider(length, reply.contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset == 0 && body->size() > 1)
                sink.write(body->data(), body->size() / 2);
            return false;
        });
    } else { // Slow
        const int chunk = std::max(1, fault.chunkBytes);
        const int delay = fault.delayMs;
        res.set_content_provider(body->size(), reply.contentType,
            [this, body, chunk, delay](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset > 0)
                    pause(delay);
                if (FStopping)
                    return false;
                const size_t n = std::min<size_t>(size_t(chunk), body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
    }
}
