#include "StandInServer.h"
#include "StandInLog.h"
#include "AccountService.h"
#include "StandInDisk.h"
#include "StandInStore.h"
#include "StandInWork.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include "Tavren/Tavren.HttpServer.h"
#include "Tavren/Tavren.HttpUtils.h"
#include "Tavren/Tavren.JsonScanner.h"
#include "Tavren/UWireJson.h"
#include <httplib.h>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <nlohmann/json.hpp>

namespace {

// What one recorded request keeps of its body and of each file (the rest is cut off),
// and how many requests the record keeps (the oldest go first).
constexpr size_t KRecordedBytes = size_t(1) << 20;
constexpr size_t KRecordedRequests = 1000;
// Fields (query and form together) and files of one request. The signature check sorts
// every field, so their count is bounded before it runs.
constexpr size_t KMaxFields = 1000;
constexpr size_t KMaxFiles = 100;
// A kept file is sent in pieces of this size, never read whole.
constexpr size_t KFilePiece = size_t(256) << 10;
// A part of a multipart body goes to a file of its own once it is larger than this, or
// once the request holds KInMemoryPerRequest in memory; a body that is no multipart is
// held in memory, and only up to KInMemoryBodyLimit (forms and JSON are far smaller).
constexpr size_t KSpoolAbove = size_t(64) << 10;
constexpr size_t KInMemoryPerRequest = size_t(1) << 20;
constexpr size_t KInMemoryBodyLimit = KReportBodyLimit;
// Text fields of one multipart body together (held in memory; a diff of a project of many
// thousands of entries is some megabytes).
constexpr size_t KFieldBytesLimit = size_t(16) << 20;
// A text from a request that is JSON (starts with "{" or "[") may nest this deep: what
// the routes parse is dumped and freed again, each once per level.
constexpr int KMaxRequestJsonDepth = 256;
void Refuse(httplib::Response& res, int status, const std::string& message)
{
    const StandInReply reply = StandInServer::failure(status, message);
    res.status = reply.status;
    res.set_content(reply.body, reply.contentType);
}
// A refusal after which the connection closes: what follows on it cannot be read.
void RefuseAndClose(httplib::Response& res, int status, const std::string& message)
{
    Refuse(res, status, message);
    res.set_header("Connection", "close");
    TGuardedHttpServer::CloseAfterReply();
}
// A body beyond the route's bound is refused; the rest of it is never read.
void RefuseTooLarge(httplib::Response& res, const std::string& message = "The request body is too large.")
{
    RefuseAndClose(res, 413, message);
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

// Whether the text, when it is JSON, nests deeper than a route may take.
bool NestsTooDeep(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || (text[first] != '{' && text[first] != '['))
        return false;
    return JsonNestingDepth(std::string_view(text).substr(first), KMaxRequestJsonDepth) > KMaxRequestJsonDepth;
}

bool AnyNestsTooDeep(const StandInRequest& r)
{
    if (NestsTooDeep(r.body))
        return true;
    for (const StandInPairs* pairs : { &r.query, &r.fields })
        for (const auto& p : *pairs)
            if (NestsTooDeep(p.second))
                return true;
    for (const StandInFile& f : r.files) {
        if (f.spooled) {
            const QByteArray bytes = f.bytes();
            const size_t first = size_t(std::find_if(bytes.begin(), bytes.end(), [](char c) {
                                            return c != ' ' && c != '\t' && c != '\r' && c != '\n';
                                        }) - bytes.begin());
            if (first < size_t(bytes.size()) && (bytes[qsizetype(first)] == '{' || bytes[qsizetype(first)] == '[')
                && JsonNestingDepth(std::string_view(bytes.constData() + first, size_t(bytes.size()) - first),
                                    KMaxRequestJsonDepth)
                    > KMaxRequestJsonDepth)
                return true;
        } else if (NestsTooDeep(f.content)) {
            return true;
        }
    }
    return false;
}

// Names this server answers to: a page elsewhere whose name was made to point here
// (DNS rebinding) sends its own name and is refused. Only the loopback names, with this
// server's port or none.
bool IsOwnHost(const std::string& host, int port)
{
    if (host.empty())
        return true;
    std::string name = Lower(host);
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos && name.find(']', colon) == std::string::npos) {
        if (name.substr(colon + 1) != std::to_string(port))
            return false;
        name.resize(colon);
    }
    return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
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
                          { "contentType", f.contentType }, { "size", f.size() } });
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
    r.remoteAddress = req.remote_addr;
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

StandInServer::StandInServer(const QString& dataFolder)
    : FDataFolder(dataFolder), FSignSecret(GetSignSecret()),
      FHeld(std::make_shared<standinwork::TStandInHeld>(KHeldInMemory, KHeldSpooled))
{
    if (!FDataFolder.isEmpty())
        QDir().mkpath(FDataFolder);
    // The run's work folder lives as long as a server of the process on the data folder.
    FRun = standinwork::HoldRun(FDataFolder);
}

void StandInServer::setHeldLimits(size_t inMemory, size_t spooled)
{
    FHeld = std::make_shared<standinwork::TStandInHeld>(inMemory, spooled);
}

size_t StandInServer::heldBytes() const { return FHeld->Held(); }

QString StandInServer::workFolder() const { return standinwork::RunFolder(FDataFolder); }

size_t StandInFile::size() const { return spooled ? spooled->Size() : content.size(); }

bool StandInFile::startsWith(const char* prefix) const
{
    const size_t n = std::strlen(prefix);
    if (!spooled)
        return content.size() >= n && content.compare(0, n, prefix) == 0;
    return spooled->Head(n) == prefix;
}

QByteArray StandInFile::bytes() const
{
    return spooled ? spooled->Bytes() : QByteArray(content.data(), qsizetype(content.size()));
}

void StandInFile::keepAs(const QString& path) const
{
    if (spooled) {
        spooled->MoveTo(path);
        return;
    }
    standindisk::SaveWholeFile(path, content.data(), qint64(content.size()));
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
    // A path ending in "/*" serves every path below it.
    for (const auto& r : FRoutes)
        if (r.path.size() > 1 && r.path.compare(r.path.size() - 2, 2, "/*") == 0
            && path.size() > r.path.size() - 1 && path.compare(0, r.path.size() - 1, r.path, 0, r.path.size() - 1) == 0
            && (r.method == m || r.method == "*"))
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
        copy.files.push_back({ f.field, f.filename, f.contentType,
                               f.spooled ? f.spooled->Head(KRecordedBytes) : f.content.substr(0, KRecordedBytes), nullptr });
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

void StandInServer::setBeforeCommit(std::function<void(const std::string& path)> hook)
{
    std::lock_guard<std::mutex> lock(FLock);
    FBeforeCommit = std::move(hook);
}

void StandInServer::beforeCommit(const std::string& path) const
{
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(FLock);
        hook = FBeforeCommit;
    }
    if (hook)
        hook(path);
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

StandInReply StandInServer::busy()
{
    return envelope(nullptr, KCodeBusy, KBusyMessage);
}

StandInReply StandInServer::fileReply(const QString& path, const std::string& contentType)
{
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return failure(404, "No such file.");
    StandInReply reply;
    reply.contentType = contentType;
    reply.file = std::move(file);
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
    // What expired while no one served the records goes before anyone is served (with the
    // session lifetime in force by now).
    if (FAccounts)
        FAccounts->SweepNow();
    // A client that gave up (time-out, cancel) must not take the process down with it
    // when the reply is written to its closed socket.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor a file that grows past the process's size limit: its write fails, and the client
    // is told the server is out of space.
    std::signal(SIGXFSZ, SIG_IGN);
    FServer = std::make_unique<TGuardedHttpServer>(FConnectionLimit, FRequestDeadline, FRequestMinRate);
    FServer->set_keep_alive_max_count(100);
    FServer->set_keep_alive_timeout(2);
    FServer->set_read_timeout(5);
    // No body is read beyond the largest a route takes; each route's own bound is
    // applied below, to the announced length before reading and to what arrives.
    FServer->set_payload_max_length(KTransferBodyLimit);
    // Header and body go out in separate writes: without this each request on a kept-alive
    // connection would wait for the client's delayed acknowledgement.
    FServer->set_tcp_nodelay(true);
    FServer->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // A target in absolute form is a client using this server as its proxy; every
        // other request names this server.
        const bool absolute = req.target.rfind("http://", 0) == 0 || req.target.rfind("https://", 0) == 0;
        if (!absolute && !IsOwnHost(req.get_header_value("Host"), FPort)) {
            Refuse(res, 421, "This server does not answer to that host name.");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string length = req.get_header_value("Content-Length");
        // Lengths that disagree leave the body's end to whoever reads it: a proxy in front
        // and this server could each take a different request from the same bytes.
        for (size_t i = 1; i < req.get_header_value_count("Content-Length"); ++i) {
            if (req.get_header_value("Content-Length", i) != length) {
                RefuseAndClose(res, 400, "The request has more than one Content-Length.");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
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
        TGuardedHttpServer::MarkRequestRead();
        StandInRequest r = ReceivedRequest(req);
        r.body = req.body;
        serve(r, &res);
    };
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        StandInRequest r = ReceivedRequest(req);
        // Counted as it arrives: a body without an announced length (chunked) stops at
        // the route's bound, before memory or disk holds more.
        const size_t limit = bodyLimit(req.method, req.path);
        const bool multipart = req.is_multipart_form_data();
        size_t received = 0;
        bool tooLarge = false;
        const auto take = [&](size_t n) {
            received += n;
            tooLarge = tooLarge || received > limit || (!multipart && received > KInMemoryBodyLimit);
            return !tooLarge;
        };
        // What this body holds of the bytes all bodies may hold at once. A body that would
        // go beyond is read to its end and dropped, so that its answer reaches the client.
        struct THold {
            standinwork::TStandInHeld& held;
            size_t taken[2] = { 0, 0 };
            bool refused = false;
            bool Take(bool spooled, size_t n)
            {
                if (!refused && held.Take(spooled, n))
                    taken[spooled ? 1 : 0] += n;
                else
                    refused = true;
                return !refused;
            }
            // Bytes held in memory that go to a spool file.
            bool Spool(size_t n)
            {
                held.Give(false, n);
                taken[0] -= n;
                return Take(true, n);
            }
            ~THold()
            {
                held.Give(false, taken[0]);
                held.Give(true, taken[1]);
            }
        } hold { *FHeld };
        bool complete = true;
        bool tooMany = false;
        // An upload that would go into the disk's reserve keeps nothing: it is read to its
        // end and answered as a full disk, so that sign-in and the store's own small writes
        // always find room.
        bool unwritable = limit > KJsonBodyLimit
            && intoDiskReserve(qint64(std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10)));
        if (multipart) {
            std::vector<StandInFile> parts;
            size_t inMemory = 0, fieldBytes = 0;
            // A part with neither a file name nor a type is a text field, held in memory.
            const auto isField = [](const StandInFile& p) { return p.filename.empty() && p.contentType.empty(); };
            const auto store = [&](StandInFile& part, const char* data, size_t n) {
                if (isField(part)) {
                    fieldBytes += n;
                    tooLarge = tooLarge || fieldBytes > KFieldBytesLimit;
                    if (tooLarge || !hold.Take(false, n))
                        return;
                    part.content.append(data, n);
                    return;
                }
                if (!part.spooled && (part.content.size() + n > KSpoolAbove || inMemory + n > KInMemoryPerRequest)) {
                    try {
                        part.spooled = std::make_shared<StandInSpooled>(workFolder());
                    } catch (const std::runtime_error& e) {
                        std::fprintf(stderr, "wirefold-services: %s\n", e.what());
                        unwritable = true;
                        return;
                    }
                    inMemory -= part.content.size();
                    if (!hold.Spool(part.content.size()))
                        return;
                    unwritable = !part.spooled->Write(part.content.data(), part.content.size());
                    part.content = std::string();
                }
                if (unwritable || !hold.Take(bool(part.spooled), n))
                    return;
                if (part.spooled) {
                    unwritable = !part.spooled->Write(data, n);
                } else {
                    part.content.append(data, n);
                    inMemory += n;
                }
            };
            complete = reader([&](const httplib::MultipartFormData& part) {
                                  tooMany = parts.size() >= KMaxFields + KMaxFiles;
                                  if (!tooMany && !hold.refused && !unwritable)
                                      parts.push_back({ part.name, part.filename, part.content_type, std::string(), nullptr });
                                  return !tooMany;
                              },
                              [&](const char* data, size_t n) {
                                  if (!take(n))
                                      return false;
                                  // Once refused (or once a part cannot be written), the rest
                                  // is read and nothing kept, so that the answer reaches the client.
                                  if (!hold.refused && !unwritable)
                                      store(parts.back(), data, n);
                                  if (hold.refused || unwritable)
                                      parts.clear();
                                  return !tooLarge;
                              });
            for (StandInFile& p : parts) {
                if (p.spooled && !p.spooled->Finish())
                    unwritable = true;
                if (isField(p))
                    r.fields.emplace_back(p.field, std::move(p.content));
                else
                    r.files.push_back(std::move(p));
            }
        } else {
            complete = reader([&](const char* data, size_t n) {
                if (!take(n))
                    return false;
                if (!unwritable && hold.Take(false, n))
                    r.body.append(data, n);
                return true;
            });
            if (hold.refused)
                r.body.clear();
            if (Lower(req.get_header_value("Content-Type")).rfind("application/x-www-form-urlencoded", 0) == 0)
                r.fields = ParsePairs(r.body);
        }
        TGuardedHttpServer::MarkRequestRead();
        if (tooLarge || tooMany) {
            RefuseTooLarge(res, tooMany ? "The request has too many fields." : "The request body is too large.");
            return;
        }
        if (unwritable) {
            // The body could not be spooled (a full disk): a refusal whose message the client shows.
            const StandInReply reply = envelope(nullptr, standindisk::KCode, standindisk::KMessage);
            res.status = reply.status;
            res.set_content(reply.body, reply.contentType);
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
        if (hold.refused) {
            const StandInReply reply = busy();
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

    // The port is known to the handlers before the first request can reach them: its Host
    // check compares against it.
    const int bound = FServer->Start("127.0.0.1", port, {}, [this](int APort) { FPort = APort; });
    if (bound <= 0) {
        FServer.reset();
        FPort = -1;
        return -1;
    }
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
    FServer->Stop();
    FServer.reset();
}

bool StandInServer::intoDiskReserve(qint64 more) const
{
    return !FDataFolder.isEmpty() && standindisk::IntoReserve(FSpaceReader(FDataFolder), FDiskReserve, more);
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
    // Control paths of the service families (such as "/__standin/update").
    if (const StandInRoute* route = findRoute(r.method, r.path))
        return route->handler(r, *this);
    return envelope(nullptr, 404, "no such control path");
}

void StandInServer::serve(StandInRequest& r, void* response)
{
    // Before the request writes to the log: what it writes goes under the log's name.
    standinlog::Bound();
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
    } else if (r.query.size() + r.fields.size() > KMaxFields || r.files.size() > KMaxFiles) {
        reply = failure(413, "The request has too many fields.");
    } else if (AnyNestsTooDeep(r)) {
        reply = failure(400, "The request's JSON is nested too deeply.");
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
            } catch (const EStandInBusy& e) {
                std::fprintf(stderr, "wirefold-services: %s %s waited too long: %s\n", r.method.c_str(), r.path.c_str(), e.what());
                reply = busy();
            } catch (const standindisk::TOutOfSpace& e) {
                // A refusal of the service, as the client shows its message: in the envelope.
                std::fprintf(stderr, "wirefold-services: %s %s failed: %s\n", r.method.c_str(), r.path.c_str(), e.what());
                reply = envelope(nullptr, standindisk::KCode, standindisk::KMessage);
            } catch (const std::exception& e) {
                // The internal text (a library's message, a file name) stays here.
                std::fprintf(stderr, "wirefold-services: %s %s failed: %s\n", r.method.c_str(), r.path.c_str(), e.what());
                reply = failure(500, "The request could not be served.");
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
    // A fault that changes the body works on the whole of it.
    if (faulty && fault.kind != StandInFault::Delay && reply.file) {
        const QByteArray bytes = reply.file->readAll();
        reply.body.assign(bytes.constData(), size_t(bytes.size()));
        reply.file.reset();
    }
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
    // What users uploaded (an SVG with a script, an HTML file) is served from this origin:
    // a browser opening it runs nothing and guesses no other type. A page of our own sets
    // its own policy.
    if (!res.has_header("Content-Security-Policy"))
        res.set_header("Content-Security-Policy", "sandbox");
    res.set_header("X-Content-Type-Options", "nosniff");
    if (reply.file && (!faulty || fault.kind == StandInFault::Delay)) {
        const std::shared_ptr<QFile> file = reply.file;
        res.set_content_provider(size_t(file->size()), reply.contentType,
            [file](size_t offset, size_t length, httplib::DataSink& sink) {
                std::string piece(std::min(length, KFilePiece), '\0');
                const qint64 got = file->seek(qint64(offset)) ? file->read(piece.data(), qint64(piece.size())) : -1;
                return got > 0 && sink.write(piece.data(), size_t(got));
            });
        return;
    }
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
