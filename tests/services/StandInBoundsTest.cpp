// The stand-in against bad and heavy clients over loopback: texts that are no UTF-8,
// bodies cut short, idle and trickling connections, large uploads.
#include "AccountService.h"
#include "HandOffRoutes.h"
#include "LocalClient.h"
#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInServer.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Tavren.ZipRaw.h"
#include "support/HeapBytes.h"
#include "support/RawConnection.h"
#include "support/RawZip.h"
#include "support/SignedForm.h"
#include "support/TeamIndex.h"
#include "support/TestSupport.h"
#include "support/ZipEntries.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <QFileInfo>
#include <httplib.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <fcntl.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using testsupport::RawConnection;

int StatusOf(const std::string& response)
{
    const size_t blank = response.find(' ');
    return blank == std::string::npos ? 0 : std::atoi(response.c_str() + blank + 1);
}

nlohmann::json BodyOf(const std::string& response)
{
    const size_t start = response.find("\r\n\r\n");
    return nlohmann::json::parse(start == std::string::npos ? std::string() : response.substr(start + 4), nullptr, false);
}

// Polls until the condition holds, for at most a minute: a wait for a state, never a measure
// of speed.
bool BoundsEventually(const std::function<bool()>& holds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// What the process holds, after handing freed memory back to the system. A sanitizer's
// allocator keeps freed memory aside a while, where the resident size would count it: its
// own count of the bytes handed out and not had back is taken there.
long ResidentKiB()
{
#ifdef WIREFOLD_SANITIZED_HEAP
    return long(testsupport::AllocatedBytes() >> 10);
#else
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
#endif
}

// Sets a file's modification time this many seconds back: its age, without waiting.
void AgeFile(const QString& path, std::int64_t seconds)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
}

class StandInBounds : public ::testing::Test {
protected:
    void Start(bool control)
    {
        AddStandardRoutes(FServer);
        FServer.setControlEnabled(control);
        ASSERT_GT(FServer.start(0), 0);
    }
    void TearDown() override { FServer.stop(); }
    // Starts with these bounds; Ann ("secret-1") owns the team Acme. Her ID and a session.
    std::pair<std::int64_t, std::string> StartAsTeamOwner(const TStandInQuotas& quotas)
    {
        FServer.setQuotas(quotas);
        Start(false);
        TAccountService& accounts = *FServer.accounts();
        accounts.SetPasswordRounds(1000);
        const std::int64_t ann = accounts.AddUser("ann@example.com", "secret-1", "Ann");
        TStandInStore& s = accounts.Store();
        s.Transaction([&] {
            s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
            s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { s.LastInsertId(), ann });
        });
        return { ann, accounts.NewSession(ann) };
    }

    testsupport::TempFolder FData;
    StandInServer FServer { FData.path() };
};

TEST_F(StandInBounds, TextsThatAreNoUtf8GetAnEnvelopeNotAnInternalError)
{
    Start(true);
    const struct { const char* name; std::string target; int status; } cases[] = {
        { "path", "/v6/no\xff\xfe/where", 404 },
        { "query of an unknown path", "/v6/nowhere?x=%ff%fe&\xc3(=1", 404 },
        { "query echoed back", "/__standin/echo?x=%ff%fe&y=%c3%28", 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(FServer.port());
        ASSERT_TRUE(conn.connected());
        conn.send("GET " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        const std::string response = conn.receiveAll();
        EXPECT_EQ(StatusOf(response), c.status) << response;
        const nlohmann::json body = BodyOf(response);
        ASSERT_TRUE(body.is_object()) << response;
        EXPECT_EQ(body.value("code", -1), c.status == 200 ? 0 : c.status);
        EXPECT_EQ(response.find("type_error"), std::string::npos) << "no internal text";
    }
}

TEST_F(StandInBounds, OnlyRequestsThatNameThisServerAreServed)
{
    Start(false);
    const std::string port = std::to_string(FServer.port());
    // A page elsewhere whose name was pointed at loopback sends its own name: refused.
    const struct { std::string target, host; int status; } cases[] = {
        { "/v6/nowhere", "127.0.0.1", 404 },
        { "/v6/nowhere", "127.0.0.1:" + port, 404 },
        { "/v6/nowhere", "LocalHost:" + port, 404 },
        { "/v6/nowhere", "[::1]:" + port, 404 },
        { "/v6/nowhere", "attacker.example:" + port, 421 },
        { "/v6/nowhere", "127.0.0.1:1", 421 },
        { "/v6/nowhere", "127.0.0.1.attacker.example", 421 },
        // A client using the server as its proxy names the service it means.
        { "http://service.wirefold.invalid/v6/nowhere", "service.wirefold.invalid", 404 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        RawConnection conn(FServer.port());
        ASSERT_TRUE(conn.connected());
        conn.send("GET " + c.target + " HTTP/1.1\r\nHost: " + c.host + "\r\nConnection: close\r\n\r\n");
        const std::string response = conn.receiveAll();
        EXPECT_EQ(StatusOf(response), c.status) << response;
        EXPECT_EQ(BodyOf(response).value("code", 0), c.status) << response;
    }
}

TEST_F(StandInBounds, ABodyCutShortIsRefusedAndNothingIsStored)
{
    Start(true);
    const std::string boundary = "XyZ";
    const std::string whole = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n" + std::string(4000, 'a') + "\r\n--" + boundary + "--\r\n";
    const struct { const char* name; std::string sent; size_t announced; } cases[] = {
        { "connection closed before the announced length", whole.substr(0, 2000), whole.size() },
        { "multipart body without its end", whole.substr(0, whole.size() - boundary.size() - 8),
          whole.size() - boundary.size() - 8 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection conn(FServer.port());
        ASSERT_TRUE(conn.connected());
        conn.send("POST /v6/transfer/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                  "Content-Type: multipart/form-data; boundary=" + boundary + "\r\nContent-Length: "
                  + std::to_string(c.announced) + "\r\n\r\n" + c.sent);
        conn.finishSending();
        const std::string response = conn.receiveAll();
        if (!response.empty()) {
            EXPECT_EQ(StatusOf(response), 400) << response;
        }
    }
    EXPECT_TRUE(QDir(FData.path() + QStringLiteral("/transfer")).entryList(QDir::Files).isEmpty())
        << "no empty or partial file kept";
    EXPECT_TRUE(FServer.recorded().empty());

    // The whole body is kept.
    httplib::Client client("127.0.0.1", FServer.port());
    const auto res = client.Post("/v6/transfer/upload", httplib::Headers(), whole,
                                 ("multipart/form-data; boundary=" + boundary).c_str());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(QDir(FData.path() + QStringLiteral("/transfer")).entryList(QDir::Files).size(), 1);
}

TEST_F(StandInBounds, NormalRequestsAreServedWhileAHundredConnectionsIdleOrTrickle)
{
    Start(false);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 100; ++i) {
        held.push_back(std::make_unique<RawConnection>(FServer.port()));
        ASSERT_TRUE(held.back()->connected());
        if (i % 2)   // half of them begin a request and never finish it
            held.back()->send("GET /v6/transfer/file?name=x HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    // The held connections came first: once a request after them is answered, however
    // slowly a sanitizer build starts its workers, the server has taken up every one of
    // them, and the requests timed below meet them all.
    ASSERT_TRUE(LocalClient(FServer.port()).Get("/v6/transfer/file?name=none"));
    httplib::Client client("127.0.0.1", FServer.port());
    client.set_connection_timeout(2);
    client.set_read_timeout(2);
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        const auto res = client.Get("/v6/transfer/file?name=none");
        ASSERT_TRUE(res) << "request " << i;
        EXPECT_EQ(res->status, 404);
        // One trickled byte more on every held connection keeps them busy.
        for (size_t k = 1; k < held.size(); k += 2)
            held[k]->send("X");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    held.clear();
}

TEST_F(StandInBounds, RecordingIsForTestControlOnlyAndBounded)
{
    Start(false);
    httplib::Client client("127.0.0.1", FServer.port());
    const std::string body(3 << 20, 'b');
    ASSERT_TRUE(client.Post("/v6/transfer/upload", body, "application/octet-stream"));
    EXPECT_TRUE(FServer.recorded().empty()) << "nothing is recorded outside the test-control mode";
    FServer.stop();

    StandInServer control(FData.path());
    AddStandardRoutes(control);
    control.setControlEnabled(true);
    ASSERT_GT(control.start(0), 0);
    httplib::Client controlled("127.0.0.1", control.port());
    // Bodies are kept up to 1 MiB: at the bound whole, beyond it cut there.
    for (const size_t size : { size_t(1) << 20, (size_t(1) << 20) + 1, size_t(3) << 20 })
        ASSERT_TRUE(controlled.Post("/v6/transfer/upload", std::string(size, 'c'), "application/octet-stream"));
    std::vector<StandInRequest> rec = control.recorded();
    ASSERT_EQ(rec.size(), 3u);
    for (const StandInRequest& r : rec)
        EXPECT_EQ(r.body.size(), size_t(1) << 20);
    // And the last thousand requests.
    for (int i = 0; i < 1005; ++i)
        ASSERT_TRUE(controlled.Get("/v6/nowhere?i=" + std::to_string(i)));
    rec = control.recorded();
    ASSERT_EQ(rec.size(), 1000u);
    EXPECT_EQ(rec.back().queryValue("i"), "1004");
    EXPECT_EQ(rec.front().queryValue("i"), "5");
    control.stop();
}

TEST_F(StandInBounds, MemoryStaysFlatAcrossLargeUploads)
{
    Start(true);
    httplib::Client client("127.0.0.1", FServer.port());
    client.set_read_timeout(60);
    client.set_write_timeout(60);
    // 20 MiB each here; bench/StandInUploadBench sends 200 MiB ones.
    constexpr size_t KUpload = 20u << 20;
    // The multipart body is made once and streamed from there: the server drops a
    // connection that stays silent for two seconds, and the client library would copy a
    // large body after connecting, which can take longer on a busy machine.
    const std::string boundary = "----wirefold-bounds";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
                       "Content-Type: application/octet-stream\r\n\r\n";
    body.append(KUpload, 'u');
    body += "\r\n--" + boundary + "--\r\n";
    const QString stored = FData.path() + QStringLiteral("/transfer");
    const auto upload = [&] {
        const auto res = client.Post(
            "/v6/transfer/upload", body.size(),
            [&](size_t offset, size_t length, httplib::DataSink& sink) {
                return sink.write(body.data() + offset, std::min<size_t>(length, 1u << 20));
            },
            ("multipart/form-data; boundary=" + boundary).c_str());
        ASSERT_TRUE(res) << httplib::to_string(res.error());
        ASSERT_EQ(res->status, 200);
        // What the server keeps on disk is not the point here; the disk is spared.
        const QStringList files = QDir(stored).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(QFileInfo(QDir(stored).filePath(files.front())).size(), qint64(KUpload));
        QDir(stored).removeRecursively();
    };
    upload();   // the first one settles the allocator
    const long before = ResidentKiB();
    for (int i = 0; i < 10; ++i)
        upload();
    const long grown = ResidentKiB() - before;
    // Ten uploads, recorded: 10 MiB of record at most, and room for the allocator's
    // per-thread pools; far below the 200 MiB that keeping them would take.
    EXPECT_LT(grown, long(64u << 10)) << grown << " KiB";
    for (const StandInRequest& r : FServer.recorded())
        for (const StandInFile& f : r.files)
            EXPECT_LE(f.content.size(), size_t(1) << 20);
}

TEST_F(StandInBounds, TemplateUploadsAreKeptWithTheirFields)
{
    Start(false);
    const std::string token = FServer.accounts()->NewSession(FServer.accounts()->AddUser("ann@example.com", "secret-1"));
    httplib::Client client("127.0.0.1", FServer.port());
    const std::string zip = MakeZipArchive({ { QStringLiteral("a.txt"), "z" } }).toStdString();
    httplib::MultipartFormDataItems items { { "file", zip, "../../x.zip", "application/zip" },
                                            { "title", "Shop", "", "" } };
    // Only a signed-in user uploads, and nothing of a refused upload is kept.
    const auto anonymous = client.Post("/v6/template/upload", items);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(nlohmann::json::parse(anonymous->body, nullptr, false).value("code", 0), TAccountService::KCodeNotSignedIn);
    EXPECT_TRUE(QDir(FData.path() + QStringLiteral("/templates")).entryList(QDir::Files).isEmpty());
    const auto res = client.Post("/v6/template/upload?Token=" + token, items);
    ASSERT_TRUE(res);
    const auto body = nlohmann::json::parse(res->body, nullptr, false);
    ASSERT_EQ(body.value("code", -1), 0) << res->body;
    const std::string name = body["payload"]["name"];
    QFile kept(FData.path() + QStringLiteral("/templates/") + QString::fromStdString(name) + QStringLiteral(".zip"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().toStdString(), zip);
    QFile fields(FData.path() + QStringLiteral("/templates/") + QString::fromStdString(name) + QStringLiteral(".json"));
    ASSERT_TRUE(fields.open(QIODevice::ReadOnly));
    EXPECT_TRUE(fields.readAll().contains("Shop"));
    EXPECT_FALSE(QFile::exists(FData.path() + QStringLiteral("/../x.zip")));

    httplib::MultipartFormDataItems none { { "file", "not a zip", "a.txt", "text/plain" } };
    const auto refused = client.Post("/v6/template/upload?Token=" + token, none);
    ASSERT_TRUE(refused);
    EXPECT_NE(nlohmann::json::parse(refused->body, nullptr, false).value("code", 0), 0);
}

TEST_F(StandInBounds, BodiesBeyondTheirRoutesBoundAreRefusedBeforeTheyAreKept)
{
    Start(false);
    const QString reports = FData.path() + QStringLiteral("/feedback");
    // Announced lengths beyond the bound: refused before a byte of the body is read.
    const struct { const char* name; std::string path; unsigned long long length; } announced[] = {
        { "JSON sign-in", "/v6/user/login", KJsonBodyLimit + 1 },
        { "a 1 GiB report form", "/v6/feedback/error", 1ull << 30 },
        { "a 3 GiB upload", "/v6/transfer/upload", 3ull << 30 },
        { "an unknown path", "/v6/nowhere", KJsonBodyLimit + 1 },
        { "a length that does not fit", "/v6/user/login", 0 },
    };
    for (const auto& c : announced) {
        SCOPED_TRACE(c.name);
        RawConnection conn(FServer.port());
        ASSERT_TRUE(conn.connected());
        const std::string length = c.length ? std::to_string(c.length) : std::string("99999999999999999999999");
        conn.send("POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: " + length + "\r\n\r\nmessage=" + std::string(1000, 'm'));
        const std::string response = conn.receiveAll();
        EXPECT_EQ(StatusOf(response), 413) << response;
        EXPECT_EQ(BodyOf(response).value("code", 0), 413) << response;
    }

    // Chunked bodies carry no length: they are counted as they come and cut at the bound,
    // so the server stops taking them long before the 64 MiB a client could send.
    const struct { const char* name; std::string path; size_t limit; } chunked[] = {
        { "form to a JSON path", "/v6/test/envelope", KJsonBodyLimit },
        { "report form", "/v6/feedback/error", KReportBodyLimit },
    };
    for (const auto& c : chunked) {
        SCOPED_TRACE(c.name);
        RawConnection conn(FServer.port());
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send("POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"));
        const std::string piece(64 << 10, 'x');
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        const std::string chunk = std::string(size) + piece + "\r\n";
        size_t sent = 0;
        while (sent < (size_t(64) << 20) && conn.send(chunk))
            sent += piece.size();
        EXPECT_LT(sent, size_t(32) << 20) << "the server went on reading";
        EXPECT_GE(sent, c.limit);
        const std::string response = conn.receiveAll();
        if (!response.empty()) {
            EXPECT_EQ(StatusOf(response), 413) << response.substr(0, 200);
        }
    }
    EXPECT_TRUE(QDir(reports).entryList(QDir::Files).isEmpty()) << "nothing of a refused report is kept";

    // Within its own bound a report larger than a JSON body is kept.
    httplib::Client client("127.0.0.1", FServer.port());
    const auto res = client.Post("/v6/feedback/error", "text=" + std::string(2 << 20, 'r'),
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const QFileInfoList kept = QDir(reports).entryInfoList(QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    // Of its text the first 64 KiB are kept, and only the newest 200 reports.
    EXPECT_LT(kept.front().size(), 80 << 10);
    for (int i = 0; i < 205; ++i)
        ASSERT_TRUE(client.Post("/v6/feedback/error", "text=r" + std::to_string(i), "application/x-www-form-urlencoded"));
    EXPECT_EQ(QDir(reports).entryList(QDir::Files).size(), 200);
}

TEST_F(StandInBounds, RepliesGoOutWithoutWaitingForAcknowledgements)
{
    Start(false);
    httplib::Client client("127.0.0.1", FServer.port());
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/v6/nowhere"));
    // The server's end of the kept-alive connection, among this process's descriptors:
    // header and body are written apart, so Nagle's wait for the client's delayed
    // acknowledgement must be off, or every request on it waits tens of milliseconds.
    int connections = 0, delayed = 0;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const int fd = name.toInt();
        sockaddr_in local {}, peer {};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET
            || ntohs(local.sin_port) != FServer.port())
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
            continue;   // the listening socket
        int on = 0;
        length = sizeof on;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length), 0);
        ++connections;
        if (!on)
            ++delayed;
    }
    EXPECT_GE(connections, 1);
    EXPECT_EQ(delayed, 0);
}

TEST_F(StandInBounds, AFailingHandlerAnswersA500WithoutItsInternalText)
{
    FServer.addRoute("GET", "/test/fails", { [](const StandInRequest&, StandInServer&) -> StandInReply {
        throw std::runtime_error("cannot read /secret/place/standin.db");
    } });
    Start(false);
    httplib::Client client("127.0.0.1", FServer.port());
    const auto res = client.Get("/v6/test/fails");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    const nlohmann::json body = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_EQ(body.value("code", 0), 500) << res->body;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << res->body;
}

TEST_F(StandInBounds, ARequestThatTricklesIsCutAtItsDeadline)
{
    FServer.setRequestDeadline(std::chrono::milliseconds(1000));
    Start(false);
    RawConnection conn(FServer.port());
    ASSERT_TRUE(conn.connected());
    ASSERT_TRUE(conn.send("GET /v6/transfer/file?name=x HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // A byte every 200 ms keeps every single read well within its own time-out; only the
    // deadline of the whole request ends it. Ten seconds bound the test, not the server.
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) {
        conn.send("X");
        closed = conn.closedWithin(200);
    }
    EXPECT_TRUE(closed) << "a request may not trickle for ever";

    // A request sent whole is served as before.
    httplib::Client client("127.0.0.1", FServer.port());
    const auto res = client.Get("/v6/transfer/file?name=none");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
}

// The deadline runs on a body's progress: one that keeps flowing is read whole however far
// past the deadline it goes, one that stalls or trickles below the minimum rate is cut as
// before.
TEST_F(StandInBounds, ABodyThatFlowsPastTheDeadlineIsReadWholeOneThatStallsOrTricklesIsCut)
{
    // Long enough that a loaded machine's pauses between the pieces stay well within it.
    const std::chrono::milliseconds deadline(2000);
    FServer.setRequestDeadline(deadline);
    FServer.setRequestMinRate(size_t(8) << 10);
    FServer.addRoute("POST", "/test/sink", { [](const StandInRequest& r, StandInServer&) {
                                                return StandInServer::plainText("got " + std::to_string(r.body.size()));
                                            },
                                             false, false, size_t(4) << 20 });
    Start(false);
    constexpr size_t KBody = size_t(3) << 20;
    const std::string head = "POST /v6/test/sink HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                             "Content-Type: application/octet-stream\r\nContent-Length: " + std::to_string(KBody) + "\r\n\r\n";
    const struct {
        const char* what;
        size_t piece;   // bytes sent at a time
        int gapMs;      // between pieces
        bool flows;     // sends on for two and a half deadlines, then the rest at once; else stops
    } cases[] = {
        { "flows: 16 KiB every 50 ms", size_t(16) << 10, 50, true },
        { "stalls after a first part", size_t(256) << 10, 60000, false },
        { "trickles: a byte every 100 ms", 1, 100, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawConnection conn(FServer.port());
        ASSERT_TRUE(conn.connected());
        ASSERT_TRUE(conn.send(head));
        const auto start = std::chrono::steady_clock::now();
        size_t sent = 0;
        std::string answer;
        bool closed = false;
        if (c.flows) {
            while (std::chrono::steady_clock::now() - start < deadline * 5 / 2) {
                ASSERT_TRUE(conn.send(std::string(c.piece, 'f'))) << "cut after " << sent << " bytes";
                sent += c.piece;
                std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
            }
            ASSERT_TRUE(conn.send(std::string(KBody - sent, 'f'))) << "cut after " << sent << " bytes";
            closed = conn.closedAfterAnswer(60000, answer);
            EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
            EXPECT_NE(answer.find("got " + std::to_string(KBody)), std::string::npos) << answer;
        } else {
            // Sixty seconds bound the test, not the server.
            while (!closed && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
                conn.send(std::string(c.piece, 't'));
                sent += c.piece;
                closed = conn.closedAfterAnswer(std::min(c.gapMs, 60000), answer);
            }
            EXPECT_EQ(answer.find(" 200 "), std::string::npos) << answer;
        }
        EXPECT_TRUE(closed);
    }
}

TEST_F(StandInBounds, MoreSlowClientsThanWorkersDoNotStopANormalRequest)
{
    // Few workers, so that the test stays within a few hundred sockets; the rule is the
    // same at the stand-in's 512.
    constexpr int KWorkers = 16;
    constexpr int KSlow = 64;
    FServer.setConnectionLimit(KWorkers);
    Start(false);
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < KSlow; ++i) {
        slow.push_back(std::make_unique<RawConnection>(FServer.port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->send("GET /v6/transfer/file?name=x HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    // They go on trickling a byte at a time, each within every time-out, while normal
    // requests come in.
    std::atomic<bool> trickling { true };
    std::thread trickle([&] {
        while (trickling) {
            for (auto& c : slow)
                c->send("X");
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    int served = 0;
    for (int i = 0; i < 5; ++i) {
        // Each a new client on a connection of its own.
        httplib::Client client("127.0.0.1", FServer.port());
        client.set_connection_timeout(3);
        client.set_read_timeout(3);
        const auto res = client.Get("/v6/transfer/file?name=none");
        if (res && res->status == 404)
            ++served;
    }
    trickling = false;
    trickle.join();
    EXPECT_EQ(served, 5) << "a normal request waited behind clients that never finish";
}

TEST_F(StandInBounds, TheDatabaseIsForTheUserAlone)
{
    // Made by the server, and made so again when an older file was open to others.
    for (const bool existed : { false, true }) {
        SCOPED_TRACE(existed ? "existing file" : "new file");
        testsupport::TempFolder data;
        const QString file = data.path() + QStringLiteral("/standin.db");
        if (existed) {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            ASSERT_EQ(::chmod(file.toLocal8Bit().constData(), 0644), 0);
        }
        StandInServer server(data.path());
        AddStandardRoutes(server);
        ASSERT_GT(server.start(0), 0);
        server.accounts()->AddUser("ann@example.com", "secret1");
        for (const QString& name : { file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm") }) {
            struct stat st {};
            if (::stat(name.toLocal8Bit().constData(), &st) != 0)
                continue;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
        }
        server.stop();
    }
}

// However many uploads one account sends at once, what they hold inflated together stays
// within one budget; another account has its own, and a finished upload gives its back.
TEST(StandInInflating, OneAccountsUploadsShareOneBudget)
{
    using standinbounds::TInflating;
    constexpr std::int64_t ann = 9001, bob = 9002;
    {
        const TInflating first(ann, qint64(40) << 20);
        try {
            const TInflating second(ann, qint64(40) << 20);
            ADD_FAILURE() << "two 40 MiB archives of one account at once";
        } catch (const TCloudRefusal& refusal) {
            EXPECT_EQ(refusal.status, 429);
        }
        const TInflating small(ann, qint64(10) << 20);
        const TInflating others(bob, qint64(40) << 20);
        EXPECT_EQ(TInflating::Held(ann), qint64(50) << 20);
        EXPECT_EQ(TInflating::Held(bob), qint64(40) << 20);
    }
    EXPECT_EQ(TInflating::Held(ann), 0);
    EXPECT_EQ(TInflating::Held(bob), 0);
    const TInflating again(ann, qint64(60) << 20);
    EXPECT_EQ(TInflating::Held(ann), qint64(60) << 20);
}

// What one account keeps is bounded: its cloud projects, libraries and templates up to a
// number, and of each project the newest revisions (the oldest go, with their archives).
TEST_F(StandInBounds, WhatOneAccountKeepsIsBounded)
{
    Start(false);
    TAccountService& accounts = *FServer.accounts();
    accounts.SetPasswordRounds(1000);
    const std::int64_t ann = accounts.AddUser("ann@example.com", "secret-1");
    const std::string token = accounts.NewSession(ann);
    httplib::Client client("127.0.0.1", FServer.port());
    const auto post = [&](const std::string& path, const httplib::MultipartFormDataItems& items) {
        const auto res = client.Post("/v6" + path + "?Token=" + token, items);
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    const auto push = [&](const std::string& localId, const QByteArray& page) {
        const QByteArray zip = MakeZipArchive({ { QStringLiteral("Main.wfk"), "<project><pages/></project>" },
                                                { QStringLiteral("WFX/p1.wfx"), page } });
        return post("/sync/push", { { "patch", zip.toStdString(), "patch.zip", "application/zip" }, { "id", localId, "", "" },
                                    { "title", "T", "", "" } });
    };
    TStandInStore& s = accounts.Store();
    const auto count = [&](const std::string& sql) {
        std::int64_t n = 0;
        s.Transaction([&] { n = TStandInStore::Int((*s.QueryOne(sql, { ann }))[0]); });
        return n;
    };

    // Revisions: 205 pushes keep the newest 200 and their archives.
    for (int i = 0; i < 205; ++i)
        ASSERT_EQ(push("L-many", QByteArray::number(i)).value("code", -1), 0) << i;
    EXPECT_EQ(count("SELECT COUNT(*) FROM cloud_revisions AS r JOIN cloud_projects AS p ON p.id = r.project_id"
                    " WHERE p.owner = ?"), 200);
    EXPECT_EQ(count("SELECT MIN(r.rev) FROM cloud_revisions AS r JOIN cloud_projects AS p ON p.id = r.project_id"
                    " WHERE p.owner = ?"), 6);
    EXPECT_EQ(QDir(FData.path() + QStringLiteral("/cloud")).entryList(QDir::Files).size(), 200);

    // A pulled patch older than an hour goes when another is kept.
    const QString stale = FData.path() + QStringLiteral("/cloud/0123456789abcdef01234567~pull-1-0000aaaa.zip");
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        ASSERT_TRUE(file.flush());
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-7200), QFileDevice::FileModificationTime));
    }
    const auto pulled = client.Post("/v6/sync/pull?Token=" + token,
                                    httplib::Params { { "id", "L-many" },
                                                      { "diff", R"({"index":{"added":[{"name":"WFX/p1.wfx"}]}})" } });
    ASSERT_TRUE(pulled);
    EXPECT_EQ(nlohmann::json::parse(pulled->body, nullptr, false).value("code", -1), 0) << pulled->body;
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(QDir(FData.path() + QStringLiteral("/cloud")).entryList({ QStringLiteral("*~pull-*") }, QDir::Files).size(), 1);

    // Projects, libraries and templates: the account is at its limit, the next is refused.
    s.Transaction([&] {
        for (int i = 1; i < 500; ++i)
            s.Exec("INSERT INTO cloud_projects (id, owner, local_id) VALUES (?, ?, ?)",
                   { "filler" + std::to_string(i), ann, "F" + std::to_string(i) });
        for (int i = 0; i < 200; ++i) {
            s.Exec("INSERT INTO libs (lib_id, owner) VALUES (?, ?)", { "lib-filler-" + std::to_string(i), ann });
            s.Exec("INSERT INTO templates (id, kind, name, platform, width, height, is_landscape, description, author_name,"
                   " project_version, page_version, thumb, file, category_id, page_count, content_category_id,"
                   " layout_category_id, add_time, update_time, owner) VALUES (?, 'template', '', '', 0, 0, 0, '', '', '', '',"
                   " '', '', 0, 0, 0, 0, 0, 0, ?)",
                   { "tpl-filler-" + std::to_string(i), ann });
        }
    });
    const nlohmann::json project = push("L-one-more", "x");
    EXPECT_NE(project.value("code", 0), 0) << project.dump();
    const QByteArray library = MakeZipArchive({ { QStringLiteral("index.xml"), "<lib id=\"l\" name=\"L\"/>" } });
    const nlohmann::json lib = post("/lib/upload", { { "file", library.toStdString(), "lib.zip", "application/zip" } });
    EXPECT_NE(lib.value("code", 0), 0) << lib.dump();
    const QByteArray templ = MakeZipArchive({ { QStringLiteral("data.wf"), "project" } });
    const nlohmann::json tpl = post("/template/upload", { { "file", templ.toStdString(), "t.zip", "application/zip" } });
    EXPECT_NE(tpl.value("code", 0), 0) << tpl.dump();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cloud_projects WHERE owner = ?"), 500);
    EXPECT_EQ(count("SELECT COUNT(*) FROM libs WHERE owner = ?"), 200);
    EXPECT_EQ(count("SELECT COUNT(*) FROM templates WHERE owner = ?"), 200);
    EXPECT_TRUE(QDir(FData.path() + QStringLiteral("/templates")).entryList(QDir::Files).isEmpty()) << "nothing of a refused template";
}

// Counts of failed sign-ins go once they can no longer add up to a lock, so that
// anonymous failures under ever new names keep no more rows than one window holds.
TEST(StandInSignInFailures, CountsThatCanNoLongerLockGo)
{
    testsupport::TempFolder data;
    TAccountService accounts(data.path() + QStringLiteral("/standin.db"));
    accounts.SetPasswordRounds(1000);
    std::int64_t now = 1'800'000'000;
    accounts.SetClock([&] { return now; });
    int refusal = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(accounts.CheckPassword("nobody" + std::to_string(i) + "@example.com", "x", refusal), 0);
    EXPECT_EQ(accounts.CountRows("login_failures"), 5);
    now += TAccountService::KFailureWindow + 1;
    EXPECT_EQ(accounts.CheckPassword("later@example.com", "x", refusal), 0);
    EXPECT_EQ(refusal, TAccountService::KCodeWrongPassword);
    EXPECT_EQ(accounts.CountRows("login_failures"), 1);
}

TEST_F(StandInBounds, AnUploadIsKeptWholeOrNotAtAll)
{
    Start(false);
    httplib::Client client("127.0.0.1", FServer.port());
    // The second file's name is longer than a file system takes: it cannot be kept.
    const auto res = client.Post("/v6/transfer/upload",
                                 httplib::MultipartFormDataItems { { "file", "one", "a.txt", "text/plain" },
                                                                   { "file", "two", std::string(300, 'b') + ".txt", "text/plain" } });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 500);
    EXPECT_TRUE(QDir(FData.path() + QStringLiteral("/transfer")).entryList(QDir::Files).isEmpty()) << "nothing of it is kept";
}

// A style library's archive is inflated, read and kept while the store is free for others:
// the store's lock is taken to know the caller, and again, once the files are kept, to
// check the caller once more and add the rows. Each check reads the clock, inside its
// transaction: what the upload has done by then is seen from there.
TEST_F(StandInBounds, AStyleUploadKeepsItsFilesBetweenTwoHoldsOfTheStoresLock)
{
    Start(false);
    TAccountService& accounts = *FServer.accounts();
    accounts.SetPasswordRounds(1000);
    const std::int64_t ann = accounts.AddUser("ann@example.com", "secret-1");
    const std::string token = accounts.NewSession(ann);
    TStandInStore& store = accounts.Store();
    const QDir styles(FData.path() + QStringLiteral("/styles"));

    std::atomic<bool> armed { false };
    std::mutex seenLock;
    std::vector<std::pair<bool, bool>> seen;   // at each check: (files kept, rows added)
    accounts.SetClock([&] {
        if (armed) {
            // The store's lock is held here, by the upload's own transaction.
            const bool kept = !styles.entryList(QDir::Files).isEmpty();
            const bool rows = store.QueryOne("SELECT 1 FROM style_libs WHERE owner = ?", { ann }).has_value();
            std::lock_guard<std::mutex> lock(seenLock);
            seen.emplace_back(kept, rows);
        }
        return std::int64_t(QDateTime::currentSecsSinceEpoch());
    });
    const QByteArray archive = MakeZipArchive({ { QStringLiteral("index.xml"), "<lib id=\"s1\" name=\"Styles\"><style id=\"st0\" name=\"S\"/></lib>" },
                                                { QStringLiteral("st0.xml"), "<style/>" },
                                                { QStringLiteral("thumbs/st0.png"), "png" } });
    armed = true;
    httplib::Client client("127.0.0.1", FServer.port());
    const auto res = client.Post("/v6/style/upload?Token=" + token,
                                 httplib::MultipartFormDataItems { { "file", archive.toStdString(), "s.zip", "application/zip" } });
    armed = false;
    ASSERT_TRUE(res);
    const nlohmann::json reply = nlohmann::json::parse(res->body, nullptr, false);
    ASSERT_EQ(reply.value("code", -1), 0) << res->body;
    {
        std::lock_guard<std::mutex> lock(seenLock);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), std::make_pair(false, false)) << "the caller is known before anything is unpacked";
        EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(true, false)), seen.end())
            << "the files were kept under the same hold of the lock as the rows";
    }
    EXPECT_EQ(styles.entryList(QDir::Files).size(), 2) << "its style file and its thumbnail";
    int count = 0;
    store.Transaction([&] {
        count = int(TStandInStore::Int((*store.QueryOne("SELECT COUNT(*) FROM style_items WHERE lib_id = ?",
                                                         { reply["payload"].value("id", std::string()) }))[0]));
    });
    EXPECT_EQ(count, 1);

    // A session that ends while the archive is unpacked adds nothing and keeps nothing: the
    // second check ends it, inside the transaction that would add the rows.
    std::atomic<int> checks { 0 };
    accounts.SetClock([&] {
        if (armed && ++checks == 2)
            TAccountService::EndSessionsOf(store, ann);
        return std::int64_t(QDateTime::currentSecsSinceEpoch());
    });
    armed = true;
    const auto ended = client.Post("/v6/style/upload?Token=" + token,
                                   httplib::MultipartFormDataItems { { "file", archive.toStdString(), "s.zip", "application/zip" } });
    armed = false;
    ASSERT_TRUE(ended);
    EXPECT_EQ(nlohmann::json::parse(ended->body, nullptr, false).value("code", -1), TAccountService::KCodeNotSignedIn) << ended->body;
    EXPECT_EQ(styles.entryList(QDir::Files).size(), 2) << "nothing of the refused upload is kept";
    EXPECT_TRUE(QDir(FServer.workFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A team takes members up to its bound, whether a manager creates them or they join by the
// invitation link: beyond it both are refused with a reason and the team stays as it was,
// while its other requests are answered; a place that comes free is taken again.
TEST_F(StandInBounds, ATeamTakesMembersUpToItsBound)
{
    Start(false);
    TAccountService& accounts = *FServer.accounts();
    accounts.SetPasswordRounds(1000);
    const std::int64_t olga = accounts.AddUser("olga@example.com", "secret-0");
    accounts.AddUser("zed@example.com", "secret-9");
    TStandInStore& s = accounts.Store();
    std::int64_t team = 0;
    s.Transaction([&] {
        s.Exec("INSERT INTO teams (name) VALUES ('Acme')");
        team = s.LastInsertId();
        s.Exec("UPDATE users SET team_id = ?, team_role = 'owner' WHERE id = ?", { team, olga });
        for (std::int64_t i = 1; i < TAccountService::KMaxTeamMembers; ++i)
            s.Exec("INSERT INTO users (email, pw_hash, pw_salt, pw_rounds, team_id, team_role) VALUES (?, '', '', 1, ?, 'member')",
                   { "filler" + std::to_string(i) + "@example.com", team });
    });
    const std::string token = accounts.NewSession(olga);
    httplib::Client client("127.0.0.1", FServer.port());
    const auto members = [&] {
        std::int64_t n = 0;
        s.Transaction([&] { n = TStandInStore::Int((*s.QueryOne("SELECT COUNT(*) FROM users WHERE team_id = ?", { team }))[0]); });
        return n;
    };
    const auto link = nlohmann::json::parse(client.Get("/v6/team/invitationlink?Token=" + token)->body).value("payload", std::string());
    const std::string code = link.substr(link.find("code=") + 5);
    const struct {
        const char* way;
        std::function<std::pair<int, std::string>()> send;   // status and body
    } ways[] = {
        { "created by the owner",
          [&] {
              const auto res = client.Post("/v6/team/createmember?Token=" + token,
                                           httplib::Params { { "email", "new@example.com" }, { "password", "secret-n" },
                                                             { "name", "New" }, { "role", "3" } });
              return std::make_pair(res ? res->status : 0, res ? res->body : std::string());
          } },
        { "joined by the invitation link",
          [&] {
              const auto res = client.Post("/team/join", httplib::Params { { "code", code }, { "email", "zed@example.com" },
                                                                          { "password", "secret-9" } });
              return std::make_pair(res ? res->status : 0, res ? res->body : std::string());
          } },
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const auto [status, body] = w.send();
        EXPECT_EQ(status, 403) << body;
        EXPECT_NE(body.find(TAccountService::KTeamFullMessage), std::string::npos) << body;
        EXPECT_EQ(members(), TAccountService::KMaxTeamMembers);
        const auto listed = nlohmann::json::parse(client.Get("/v6/team/members?Token=" + token)->body, nullptr, false);
        EXPECT_EQ(listed.value("code", -1), 0);
    }
    int freed = 0;
    for (const auto& w : ways) {
        SCOPED_TRACE(std::string(w.way) + " once a place is free");
        s.Transaction([&] { s.Exec("DELETE FROM users WHERE email = ?", { "filler" + std::to_string(++freed) + "@example.com" }); });
        const auto [status, body] = w.send();
        EXPECT_EQ(status, 200) << body;
        EXPECT_EQ(members(), TAccountService::KMaxTeamMembers);
    }
}

// What the bodies of all requests hold at once stays within two bounds, in memory and
// spooled to files: a body that would go beyond is read to its end, kept nowhere and
// answered "busy, try again" as an envelope the editor's client shows; once the body that
// holds the room is done, the other is taken.
TEST_F(StandInBounds, BodiesHeldAtOnceStayWithinTheirBoundsAndTheRestAreAskedToTryAgain)
{
    FServer.setHeldLimits(size_t(4) << 20, size_t(8) << 20);
    // The held request waits while the other is answered: a deadline a loaded machine meets.
    FServer.setRequestDeadline(std::chrono::minutes(2));
    Start(false);
    const auto multipart = [](size_t size, char fill) {
        return "--held\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f.bin\"\r\n"
               "Content-Type: application/octet-stream\r\n\r\n" + std::string(size, fill) + "\r\n--held--\r\n";
    };
    const auto form = [](size_t size, char fill) { return "text=" + std::string(size, fill); };
    const struct {
        const char* name;
        std::string path, contentType, holding, refused;
        QString kept;   // where the route keeps what it takes
    } cases[] = {
        { "large parts, spooled", "/v6/transfer/upload", "multipart/form-data; boundary=held", multipart(6 << 20, 'a'),
          multipart(4 << 20, 'b'), FData.path() + QStringLiteral("/transfer") },
        { "forms, in memory", "/v6/feedback/error", "application/x-www-form-urlencoded", form(3 << 20, 'c'), form(2 << 20, 'd'),
          FData.path() + QStringLiteral("/feedback") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype keptBefore = QDir(c.kept).entryList(QDir::Files).size();
        RawConnection holding(FServer.port());
        ASSERT_TRUE(holding.connected());
        const size_t sent = c.holding.size() - (size_t(256) << 10);
        ASSERT_TRUE(holding.send("POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
                                 + c.contentType + "\r\nContent-Length: " + std::to_string(c.holding.size()) + "\r\n\r\n"
                                 + c.holding.substr(0, sent)));
        ASSERT_TRUE(BoundsEventually([&] { return FServer.heldBytes() + (size_t(64) << 10) >= sent; })) << FServer.heldBytes();

        httplib::Client client("127.0.0.1", FServer.port());
        const auto refused = client.Post(c.path, c.refused, c.contentType);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 200);
        const TServiceReply read = ReadServiceReply(QString::fromStdString(refused->body));
        EXPECT_FALSE(read.Succeeded);
        EXPECT_EQ(read.Code, KCodeBusy) << refused->body;
        EXPECT_EQ(read.Message.toStdString(), KBusyMessage) << "the editor shows the service's own words";
        EXPECT_EQ(QDir(c.kept).entryList(QDir::Files).size(), keptBefore) << "nothing of the refused body is kept";

        ASSERT_TRUE(holding.send(c.holding.substr(sent)));
        const std::string answer = holding.receiveAll();
        EXPECT_EQ(StatusOf(answer), 200) << answer.substr(0, 300);
        EXPECT_EQ(BodyOf(answer).value("code", -1), 0) << answer.substr(0, 300);
        ASSERT_TRUE(BoundsEventually([&] { return FServer.heldBytes() == 0; })) << FServer.heldBytes();
        const auto again = client.Post(c.path, c.refused, c.contentType);
        ASSERT_TRUE(again);
        EXPECT_EQ(nlohmann::json::parse(again->body, nullptr, false).value("code", -1), 0) << again->body.substr(0, 300);
        EXPECT_EQ(QDir(c.kept).entryList(QDir::Files).size(), keptBefore + 2);
    }
    EXPECT_TRUE(BoundsEventually([&] { return QDir(FServer.workFolder()).entryList({ QStringLiteral("part-*") }, QDir::Files).isEmpty(); }))
        << "spooled parts outlived their requests";
}

// Each kind of thing the stand-in keeps stays within its bound (small ones here): uploads
// that would go beyond are refused with a reason, or the oldest go, and what an upload
// kept is counted whether or not it was listed.
TEST_F(StandInBounds, EachKindKeptStaysWithinItsBound)
{
    TStandInQuotas quotas;
    quotas.maxTemplateUploads = 3;
    quotas.maxTemplateBytes = qint64(1) << 20;
    quotas.maxTransferFiles = 3;
    quotas.maxRevisions = 3;
    quotas.maxTeamProjects = 2;
    quotas.maxStyleLibraries = 1;
    quotas.maxDesignFiles = 2;
    quotas.maxDesignBytes = qint64(1) << 20;
    quotas.maxHandOffVersions = 2;
    quotas.maxTemporariesPerAccount = 2;
    quotas.maxIconsPerAccount = 2;
    const auto [ann, token] = StartAsTeamOwner(quotas);
    TAccountService& accounts = *FServer.accounts();
    TStandInStore& s = accounts.Store();
    httplib::Client client("127.0.0.1", FServer.port());
    using Json = nlohmann::json;
    const auto parse = [](const httplib::Result& res) { return res ? Json::parse(res->body, nullptr, false) : Json(); };
    const auto post = [&](const std::string& path, const httplib::MultipartFormDataItems& items) {
        return parse(client.Post("/v6" + path + "?Token=" + token, items));
    };
    const auto files = [&](const char* folder, const QString& pattern = QStringLiteral("*")) {
        return QDir(FData.path() + QLatin1Char('/') + QLatin1String(folder)).entryList({ pattern }, QDir::Files).size();
    };
    const auto refusedFor = [](const Json& reply, const char* reason) {
        return reply.value("code", 0) != 0 && reply.value("message", std::string()).find(reason) != std::string::npos;
    };
    const auto count = [&](const std::string& sql) {
        std::int64_t n = 0;
        s.Transaction([&] { n = TStandInStore::Int((*s.QueryOne(sql))[0]); });
        return n;
    };

    const struct {
        const char* kind;
        std::function<void()> check;
    } kinds[] = {
        { "template uploads, listed or not",
          [&] {
              const auto upload = [&](const QByteArray& zip) { return post("/template/upload", { { "file", zip.toStdString(), "t.zip", "application/zip" } }); };
              EXPECT_TRUE(refusedFor(upload(testsupport::RawZip({ testsupport::StoredEntry("a.bin", QByteArray(2 << 20, 'x')) })),
                                     "as much room"));
              for (int i = 0; i < 3; ++i)
                  EXPECT_EQ(upload(MakeZipArchive({ { QStringLiteral("notes.txt"), "not a project" } })).value("code", -1), 0) << i;
              EXPECT_TRUE(refusedFor(upload(MakeZipArchive({ { QStringLiteral("data.wf"), "project" } })), "as many templates"));
              EXPECT_EQ(files("templates"), 6) << "each upload's archive and fields, none of the refused ones";
              EXPECT_EQ(count("SELECT COUNT(*) FROM template_uploads"), 3);
          } },
        { "anonymous transfers, with an age",
          [&] {
              QDir().mkpath(FData.path() + QStringLiteral("/transfer"));
              QFile stale(FData.path() + QStringLiteral("/transfer/stale-file.bin"));
              ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
              stale.write("old");
              stale.close();
              ASSERT_TRUE(stale.open(QIODevice::ReadWrite));
              ASSERT_TRUE(stale.setFileTime(QDateTime::currentDateTimeUtc().addDays(-2), QFileDevice::FileModificationTime));
              stale.close();
              const auto upload = [&] {
                  return parse(client.Post("/v6/transfer/upload", httplib::MultipartFormDataItems { { "file", "bytes", "a.txt", "text/plain" } }));
              };
              for (int i = 0; i < 3; ++i)
                  EXPECT_EQ(upload().value("code", -1), 0) << i;
              EXPECT_FALSE(stale.exists()) << "a transfer older than a day is gone";
              EXPECT_TRUE(refusedFor(upload(), "as many transfers"));
              EXPECT_EQ(files("transfer"), 3);
          } },
        { "team projects and their revisions",
          [&] {
              const auto push = [&](const std::string& page) {
                  return post("/coprojectsync/push",
                              { { "file", testsupport::ZipOf({ { "Main.wfk", testsupport::TeamMain({ { "p1", 0 } }, 0, "") }, { "WFX/p1.wfx", page } })
                                              .toStdString(),
                                  "p.wft", "application/zip" } });
              };
              const Json first = push("one");
              ASSERT_EQ(first.value("code", -1), 0) << first.dump();
              const std::string id = first["payload"].value("projectID", std::string());
              for (int base = 1; base <= 4; ++base) {
                  const Json diff = { { "page", { { "local", { { "add", Json::array() }, { "update", Json::array() }, { "remove", Json::array() } } },
                                                  { "remote", { { "add", Json::array() }, { "update", { "p1" } }, { "remove", Json::array() } } } } },
                                      { "master", { { "local", Json::object() }, { "remote", Json::object() } } } };
                  const QByteArray patch = testsupport::ZipOf({ { "Main.wfk", testsupport::TeamMain({ { "p1", base, true } }, base, id) },
                                                               { "WFX/p1.wfx", "page " + std::to_string(base) } });
                  const Json merged = post("/coprojectsync/merge", { { "id", id, "", "" }, { "baseVersion", std::to_string(base), "", "" },
                                                                      { "diff", diff.dump(), "diff.json", "application/json" },
                                                                      { "file", patch.toStdString(), "patch.zip", "application/zip" } });
                  ASSERT_EQ(merged.value("code", -1), 0) << merged.dump();
              }
              EXPECT_EQ(count("SELECT COUNT(*) FROM team_revisions"), 3);
              EXPECT_EQ(count("SELECT MIN(rev) FROM team_revisions"), 3) << "the oldest went";
              EXPECT_EQ(files("team"), 6) << "three archives and three indexes, those of the revisions gone removed";
              EXPECT_EQ(push("two").value("code", -1), 0);
              EXPECT_TRUE(refusedFor(push("three"), "as many projects"));
              EXPECT_EQ(count("SELECT COUNT(*) FROM projects"), 2);
          } },
        { "style libraries",
          [&] {
              const QByteArray archive = MakeZipArchive({ { QStringLiteral("index.xml"), "<lib id=\"s1\" name=\"Styles\"><style id=\"st0\" name=\"S\"/></lib>" },
                                                          { QStringLiteral("st0.xml"), "<style/>" } });
              EXPECT_EQ(post("/style/upload", { { "file", archive.toStdString(), "s.zip", "application/zip" } }).value("code", -1), 0);
              EXPECT_TRUE(refusedFor(post("/style/upload", { { "file", archive.toStdString(), "s.zip", "application/zip" } }),
                                     "as many style libraries"));
              EXPECT_EQ(count("SELECT COUNT(*) FROM style_libs"), 1);
          } },
        { "design uploads",
          [&] {
              const Json signIn = parse(client.Post("/design/v1/user/signin", httplib::Params { { "email", "ann@example.com" }, { "password", "secret-1" } }));
              const std::string bearer = "Bearer " + signIn["payload"].value("token", std::string());
              const auto upload = [&](const std::string& bytes) {
                  return parse(client.Post("/design/v1/uploadFiles", httplib::Headers { { "Authorization", bearer } },
                                           httplib::MultipartFormDataItems { { "file", bytes, "shot.png", "image/png" } }));
              };
              EXPECT_TRUE(refusedFor(upload(std::string(2 << 20, 'p')), "as much room"));
              EXPECT_EQ(upload("\x89PNG one").value("code", -1), 0);
              EXPECT_EQ(upload("\x89PNG two").value("code", -1), 0);
              EXPECT_TRUE(refusedFor(upload("\x89PNG three"), "as many files"));
              EXPECT_EQ(count("SELECT COUNT(*) FROM design_files"), 2);
          } },
        { "hand-off versions",
          [&] {
              const httplib::Headers app { { "X-WIREFOLD-APP", "vexo-for-wirefold|3.6.2.1|linux" } };
              const Json signIn = parse(client.Post("/vexo/api/user/signin", app, httplib::Params { { "email", "ann@example.com" }, { "password", "secret-1" } }));
              httplib::Headers headers = app;
              headers.emplace("Authorization", "Bearer " + signIn["payload"].value("token", std::string()));
              const std::string appId = handoff::AddApp(accounts, handoff::AddTeam(accounts, ann, "Team"), "", "Shop", false);
              const auto upload = [&](const std::string& path) {
                  return parse(client.Post("/vexo/api/wirefold/prototype/" + path, headers,
                                           httplib::MultipartFormDataItems { { "file", "prototype " + path, "Shop.wf", "application/octet-stream" },
                                                                             { "name", "Home", "", "" } }));
              };
              const Json made = upload("new-wirefold/" + appId);
              ASSERT_EQ(made.value("code", -1), 0) << made.dump();
              for (int i = 0; i < 3; ++i)
                  EXPECT_EQ(upload("update-wirefold/" + appId + "/" + made["payload"].value("_id", std::string())).value("code", -1), 0);
              EXPECT_EQ(handoff::VersionCount(accounts, appId, "Home"), 2);
              EXPECT_EQ(files("handoff"), 2) << "the files of the versions gone went with them";
          } },
        { "pulled patches of one project",
          [&] {
              const QByteArray zip = MakeZipArchive({ { QStringLiteral("Main.wfk"), "<project><pages/></project>" }, { QStringLiteral("WFX/p1.wfx"), "one" } });
              ASSERT_EQ(post("/sync/push", { { "patch", zip.toStdString(), "patch.zip", "application/zip" }, { "id", "L-pull", "", "" } })
                            .value("code", -1), 0);
              const auto pull = [&] {
                  return parse(client.Post("/v6/sync/pull?Token=" + token,
                                           httplib::Params { { "id", "L-pull" }, { "diff", R"({"index":{"added":[{"name":"WFX/p1.wfx"}]}})" } }))
                      .value("code", -1);
              };
              for (int i = 0; i < 2; ++i)
                  EXPECT_EQ(pull(), 0) << i;
              // Both are fresh, not fetched yet: the third waits for one of them.
              EXPECT_EQ(pull(), KCodeBusy);
              EXPECT_EQ(files("cloud", QStringLiteral("*~pull-*")), 2);
              // Once the older had its time to be fetched, it makes room.
              const QDir cloud(FData.path() + QStringLiteral("/cloud"));
              QStringList pulled = cloud.entryList({ QStringLiteral("*~pull-*") }, QDir::Files, QDir::Time);
              ASSERT_EQ(pulled.size(), 2);
              AgeFile(cloud.filePath(pulled.back()), quotas.temporaryFetchSecs + 60);
              EXPECT_EQ(pull(), 0);
              EXPECT_EQ(files("cloud", QStringLiteral("*~pull-*")), 2);
              EXPECT_FALSE(cloud.entryList({ QStringLiteral("*~pull-*") }, QDir::Files).contains(pulled.back()));
          } },
        { "publishing icons",
          [&] {
              for (int i = 0; i < 3; ++i)
                  EXPECT_EQ(post("/upload/image", { { "file", "\x89PNG icon " + std::to_string(i), "icon.png", "image/png" } }).value("code", -1), 0);
              EXPECT_EQ(files("cloud", QStringLiteral("icon-*")), 2);
          } },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        k.check();
    }
}

// A download's archive waits for its fetch under a bound of the account that asked for it:
// another member's downloads of the same library, left unfetched past their own count or
// bytes or the family's bytes, are answered busy and never take away one that had no time
// to be fetched yet; once the member's own have had their time, or were fetched, the oldest
// of theirs make room, so that a client that fetches what it asks for never waits.
TEST_F(StandInBounds, ADownloadWaitsForItsFetchWhateverOthersDownload)
{
    TStandInQuotas quotas;
    quotas.maxTemporariesPerAccount = 2;
    const auto [ann, annToken] = StartAsTeamOwner(quotas);
    TAccountService& accounts = *FServer.accounts();
    const std::int64_t bob = accounts.AddUser("bob@example.com", "secret-2", "Bob");
    TStandInStore& s = accounts.Store();
    s.Transaction([&] {
        s.Exec("UPDATE users SET team_id = (SELECT team_id FROM users WHERE id = ?), team_role = 'member' WHERE id = ?", { ann, bob });
    });
    const std::string bobToken = accounts.NewSession(bob);
    httplib::Client client("127.0.0.1", FServer.port());
    using Json = nlohmann::json;
    const auto parse = [](const httplib::Result& res) { return res ? Json::parse(res->body, nullptr, false) : Json(); };
    // Some 256 KiB that no archive writer shrinks, so that the family's bytes are reached.
    const QByteArray library = testsupport::RawZip({ testsupport::StoredEntry("index.xml", "<lib id=\"L\" name=\"Kit\"/>"),
                                                     testsupport::StoredEntry("thumb.png", testsupport::Incompressible(256 << 10, 5)) });
    const Json made = parse(client.Post("/v6/lib/upload?Token=" + annToken,
                                        httplib::MultipartFormDataItems { { "file", library.toStdString(), "lib.zip", "application/zip" } }));
    ASSERT_EQ(made.value("code", -1), 0) << made.dump();
    const std::string libId = made.value("id", std::string());
    ASSERT_EQ(parse(client.Post("/v6/lib/share?Token=" + annToken, httplib::Params { { "id", libId }, { "emails", "bob@example.com" } }))
                  .value("code", -1), 0);
    const auto download = [&](const std::string& token) { return parse(client.Get("/v6/lib/download?Token=" + token + "&id=" + libId)); };
    const auto fetches = [&](const std::string& url) {
        if (url.find("/files/") == std::string::npos)
            return false;
        const auto res = client.Get(url.substr(url.find("/files/")));
        return res && res->status == 200 && res->body.size() > size_t(256 << 10);
    };
    const QDir libs(FData.path() + QStringLiteral("/libfiles"));
    const auto bobsFiles = [&] { return libs.entryList({ QStringLiteral("*-a%1-*").arg(bob) }, QDir::Files, QDir::Time); };

    const struct {
        const char* name;
        int perAccount;
        qint64 bytesPerAccount, familyBytes;
    } cases[] = {
        { "Bob past his own count", 2, qint64(1) << 30, qint64(2) << 30 },
        { "Bob past his own bytes", 8, qint64(450) << 10, qint64(2) << 30 },
        { "Bob past the bytes of the family", 8, qint64(1) << 30, qint64(700) << 10 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bob's earlier downloads had their time.
        for (const QString& name : bobsFiles())
            AgeFile(libs.filePath(name), quotas.temporaryFetchSecs + 60);
        quotas.maxTemporariesPerAccount = c.perAccount;
        quotas.maxTemporaryBytesPerAccount = c.bytesPerAccount;
        quotas.maxTemporaryBytes = c.familyBytes;
        FServer.setQuotas(quotas);
        const Json annsDownload = download(annToken);
        ASSERT_EQ(annsDownload.value("code", -1), 0) << annsDownload.dump();
        int served = 0, busy = 0;
        std::string lastServed;
        for (int i = 0; i < 9; ++i) {
            const Json reply = download(bobToken);
            if (reply.value("code", -1) == 0) {
                ++served;
                lastServed = reply.value("URL", std::string());
            } else {
                EXPECT_EQ(reply.value("code", -1), KCodeBusy) << reply.dump();
                ++busy;
            }
        }
        EXPECT_GE(served, 1);
        EXPECT_GE(busy, 1);
        EXPECT_LE(bobsFiles().size(), 2);
        EXPECT_TRUE(fetches(lastServed));
        EXPECT_TRUE(fetches(annsDownload.value("URL", std::string()))) << "Ann's download went before she fetched it";
    }

    // Fetched as it comes, one download after another never waits however many there are;
    // left unfetched, they hold Bob's place again.
    for (const QString& name : bobsFiles())
        AgeFile(libs.filePath(name), quotas.temporaryFetchSecs + 60);
    quotas.maxTemporariesPerAccount = 2;
    quotas.maxTemporaryBytesPerAccount = qint64(1) << 30;
    quotas.maxTemporaryBytes = qint64(2) << 30;
    FServer.setQuotas(quotas);
    for (int i = 0; i < 6; ++i) {
        const Json reply = download(bobToken);
        ASSERT_EQ(reply.value("code", -1), 0) << i << " " << reply.dump();
        EXPECT_TRUE(fetches(reply.value("URL", std::string()))) << i;
    }
    EXPECT_LE(bobsFiles().size(), 2);
    EXPECT_EQ(download(bobToken).value("code", -1), 0);
    EXPECT_EQ(download(bobToken).value("code", -1), 0);
    EXPECT_EQ(download(bobToken).value("code", -1), KCodeBusy);
}

// Registration makes accounts up to the service's bound; beyond it a new one is refused
// with a reason, and those there sign in as before.
TEST_F(StandInBounds, RegistrationStopsAtTheServicesBound)
{
    TStandInQuotas quotas;
    quotas.maxAccounts = 2;
    FServer.setQuotas(quotas);
    Start(false);
    FServer.accounts()->SetPasswordRounds(1000);
    FServer.accounts()->AddUser("ann@example.com", "secret-1");
    httplib::Client client("127.0.0.1", FServer.port());
    const auto call = [&](const char* path, const QString& email) {
        const auto res = client.Post(path, testsupport::SignedForm({ { QStringLiteral("email"), email }, { QStringLiteral("password"), QStringLiteral("secret-9") } }),
                                     "application/x-www-form-urlencoded");
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    EXPECT_EQ(call("/v6/user/register", QStringLiteral("bob@example.com")).value("code", -1), 0);
    const nlohmann::json refused = call("/v6/user/register", QStringLiteral("cid@example.com"));
    EXPECT_NE(refused.value("code", 0), 0);
    EXPECT_NE(refused.value("message", std::string()).find("No more can be registered"), std::string::npos) << refused.dump();
    EXPECT_EQ(FServer.accounts()->CountRows("users"), 2);
    EXPECT_EQ(call("/v6/user/login", QStringLiteral("bob@example.com")).value("code", -1), 0);
}

// Registration makes only so many accounts a minute for the whole service, well below what
// would fill the service's bound within a day: past them a new account is asked to try
// again in a while, and a minute later registering goes on; those registered sign in.
TEST_F(StandInBounds, RegistrationsAreBoundedPerMinuteForTheWholeService)
{
    const TStandInQuotas defaults;
    ASSERT_GT(defaults.registrationsPerMinute, 0);
    EXPECT_LT(defaults.registrationsPerMinute * 24 * 60, defaults.maxAccounts) << "a day at the bound fills the service";
    Start(false);
    std::atomic<std::int64_t> now { 1'800'000'000 };
    FServer.accounts()->SetClock([&] { return now.load(); });
    FServer.accounts()->SetPasswordRounds(1000);
    httplib::Client client("127.0.0.1", FServer.port());
    const auto call = [&](const char* path, const std::string& email, const char* from) {
        const auto res = client.Post(path, httplib::Headers { { "X-Forwarded-For", from } },
                                     testsupport::SignedForm({ { QStringLiteral("email"), QString::fromStdString(email) },
                                                               { QStringLiteral("password"), QStringLiteral("secret-9") } }),
                                     "application/x-www-form-urlencoded");
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    int made = 0;
    for (; made < defaults.registrationsPerMinute; ++made)
        ASSERT_EQ(call("/v6/user/register", "user" + std::to_string(made) + "@example.com", "127.0.0.1").value("code", -1), 0) << made;
    for (const char* from : { "127.0.0.1", "10.0.0.7" }) {
        SCOPED_TRACE(from);
        const nlohmann::json refused = call("/v6/user/register", std::string("late@example.com"), from);
        EXPECT_EQ(refused.value("code", 0), KCodeBusy) << refused.dump();
        EXPECT_NE(refused.value("message", std::string()).find("try again"), std::string::npos) << refused.dump();
    }
    EXPECT_EQ(FServer.accounts()->CountRows("users"), made);
    EXPECT_EQ(call("/v6/user/login", "user0@example.com", "127.0.0.1").value("code", -1), 0);
    now += 60;
    EXPECT_EQ(call("/v6/user/register", "late@example.com", "127.0.0.1").value("code", -1), 0) << "a minute later";
}

// The free space the data folder's disk keeps, when no setting says otherwise: 1 GiB, or a
// twentieth of a disk beyond 20 GiB; a disk whose room is unknown refuses nothing.
TEST(StandInDiskReserve, TheDefaultReserveAndWhatGoesIntoIt)
{
    constexpr qint64 GiB = qint64(1) << 30;
    const struct {
        qint64 free, total, reserve, more;
        bool into;
    } cases[] = {
        { 2 * GiB, 10 * GiB, -1, 0, false },
        { GiB - 1, 10 * GiB, -1, 0, true },
        { 2 * GiB, 10 * GiB, -1, GiB + 1, true },
        { 6 * GiB, 100 * GiB, -1, 0, false },
        { 5 * GiB - 1, 100 * GiB, -1, 0, true },
        { 5 * GiB - 1, 100 * GiB, GiB, 0, false },   // a reserve of its own
        { 0, 10 * GiB, 0, 0, false },
        { -1, -1, -1, GiB, false },                  // unknown room
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.free) + " of " + std::to_string(c.total) + ", " + std::to_string(c.more) + " more");
        EXPECT_EQ(standindisk::IntoReserve({ c.free, c.total }, c.reserve, c.more), c.into);
    }
}

// Below the disk's reserve uploads are refused as a full disk, read to their end and
// nothing of them kept, whoever sends them; sign-in, lists and downloads go on. An upload
// that would take the disk below the reserve is refused too, a smaller one is not.
TEST_F(StandInBounds, BelowTheDisksReserveUploadsAreRefusedWhileSignInListsAndDownloadsGoOn)
{
    constexpr qint64 GiB = qint64(1) << 30;
    std::atomic<qint64> freeBytes { 50 * GiB };
    // A disk of 100 GiB: the default reserve is 5 GiB.
    FServer.setSpaceReader([&](const QString&) { return standindisk::TDiskSpace { freeBytes.load(), 100 * GiB }; });
    Start(false);
    FServer.accounts()->SetPasswordRounds(1000);
    const std::int64_t ann = FServer.accounts()->AddUser("ann@example.com", "secret-1", "Ann");
    const std::string token = FServer.accounts()->NewSession(ann);
    httplib::Client client("127.0.0.1", FServer.port());
    const auto parse = [](const httplib::Result& res) { return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json(); };
    const auto transfer = [&](const std::string& bytes) {
        return parse(client.Post("/v6/transfer/upload", httplib::MultipartFormDataItems { { "file", bytes, "f.bin", "" } }));
    };
    const nlohmann::json kept = transfer("kept before");
    ASSERT_EQ(kept.value("code", -1), 0) << kept.dump();
    const std::string keptName = kept["payload"]["files"][0].value("name", std::string());
    const QString transferFolder = FData.path() + QStringLiteral("/transfer");
    const qsizetype transfersBefore = QDir(transferFolder).entryList(QDir::Files).size();

    freeBytes = 5 * GiB - 1;
    const std::string project = MakeZipArchive({ { QStringLiteral("Main.wfk"), "<project><pages/></project>" } }).toStdString();
    const struct {
        const char* what;
        std::function<nlohmann::json()> send;
    } uploads[] = {
        { "a transfer upload", [&] { return transfer(std::string(size_t(300) << 10, 't')); } },
        { "a personal cloud push",
          [&] {
              return parse(client.Post("/v6/sync/push?Token=" + token,
                                       httplib::MultipartFormDataItems { { "patch", project, "patch.zip", "application/zip" },
                                                                         { "id", "L-1", "", "" }, { "title", "P", "", "" } }));
          } },
        { "an error report", [&] { return parse(client.Post("/v6/feedback/error", httplib::Params { { "text", "report" } })); } },
    };
    for (const auto& u : uploads) {
        SCOPED_TRACE(u.what);
        const nlohmann::json reply = u.send();
        EXPECT_EQ(reply.value("code", 0), standindisk::KCode) << reply.dump();
        EXPECT_NE(reply.value("message", std::string()).find("out of disk space"), std::string::npos) << reply.dump();
    }
    EXPECT_EQ(QDir(transferFolder).entryList(QDir::Files).size(), transfersBefore) << "nothing of a refused upload is kept";
    EXPECT_FALSE(QDir(FData.path() + QStringLiteral("/feedback")).exists()
                 && !QDir(FData.path() + QStringLiteral("/feedback")).entryList(QDir::Files).isEmpty());

    const struct {
        const char* what;
        std::function<bool()> served;
    } goOn[] = {
        { "sign-in",
          [&] {
              return parse(client.Post("/v6/user/login", testsupport::SignedForm({ { QStringLiteral("email"), QStringLiteral("ann@example.com") },
                                                                                    { QStringLiteral("password"), QStringLiteral("secret-1") } }),
                                       "application/x-www-form-urlencoded"))
                         .value("code", -1)
                  == 0;
          } },
        { "a list", [&] { return parse(client.Get("/v6/sync/list?Token=" + token)).value("code", -1) == 0; } },
        { "a download",
          [&] {
              const auto res = client.Get("/v6/transfer/file?name=" + keptName);
              return res && res->status == 200 && res->body == "kept before";
          } },
    };
    for (const auto& g : goOn) {
        SCOPED_TRACE(g.what);
        EXPECT_TRUE(g.served());
    }

    // Just above the reserve: what fits is kept, what would go below is not.
    freeBytes = 5 * GiB + (qint64(1) << 20);
    EXPECT_EQ(transfer(std::string(size_t(2) << 20, 'b')).value("code", 0), standindisk::KCode);
    EXPECT_EQ(transfer(std::string(size_t(100) << 10, 's')).value("code", -1), 0);
}

// The whole service sends at most so many verification codes a minute, whatever the
// numbers: past the bound each is refused (and logged nowhere) until the minute passes; a
// number refused so is not counted against its own limit. The bound is a setting.
TEST_F(StandInBounds, VerificationCodesOfTheWholeServiceAreBoundedPerMinute)
{
    std::atomic<std::int64_t> now { 1'900'000'000 };
    std::mutex lock;
    std::vector<std::string> logged;
    // Routes first, then the clock and the log, and only then requests.
    AddStandardRoutes(FServer);
    TAccountService& accounts = *FServer.accounts();
    accounts.SetClock([&] { return now.load(); });
    accounts.SetCodeLog([&](const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        logged.push_back(line);
    });
    const int bound = TStandInQuotas().codesPerMinute;
    ASSERT_GT(bound, 0);
    ASSERT_LE(bound, 60) << "the default bound protects the log";
    ASSERT_GT(FServer.start(0), 0);
    httplib::Client client("127.0.0.1", FServer.port());
    const auto send = [&](int number) {
        const auto res = client.Post("/v6/user/sendcode", httplib::Params { { "phone", std::to_string(13700000000LL + number) } });
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    const auto loggedCount = [&] {
        std::lock_guard<std::mutex> hold(lock);
        return logged.size();
    };

    // Many numbers at once, from one client: the bound's worth go out, spread over the
    // minute or not.
    for (int i = 0; i < bound; ++i) {
        ASSERT_EQ(send(i).value("code", -1), 0) << i;
        if (i == bound / 2)
            now += 30;
    }
    // Past it, a number asked for again and again, and others: all refused.
    for (const int number : { bound, bound, bound, bound, bound, bound + 1, bound + 2 }) {
        const nlohmann::json refused = send(number);
        EXPECT_EQ(refused.value("code", -1), TAccountService::KCodeRefused) << refused.dump();
        EXPECT_NE(refused.value("message", std::string()).find("Too many codes"), std::string::npos) << refused.dump();
    }
    EXPECT_EQ(loggedCount(), size_t(bound)) << "a refused code is written nowhere";
    EXPECT_EQ(accounts.LastCode(std::to_string(13700000000LL + bound)), "");
    // A minute after the first half, their room is free again, and only theirs. The number
    // refused five times is sent its code: refusals of the service were not counted as its
    // own attempts, of which it has five.
    now += 31;
    for (int i = bound; i < bound + bound / 2 + 1; ++i)
        EXPECT_EQ(send(i).value("code", -1), 0) << i;
    EXPECT_EQ(accounts.LastCode(std::to_string(13700000000LL + bound)).size(), 6u);
    EXPECT_NE(send(bound * 2).value("code", -1), 0);
    now += 60;
    EXPECT_EQ(send(bound * 2).value("code", -1), 0);
    EXPECT_EQ(loggedCount(), size_t(bound + bound / 2 + 2));
}

// A service set to send fewer codes a minute sends no more than that.
TEST_F(StandInBounds, TheWholeServicesCodesPerMinuteIsASetting)
{
    TStandInQuotas quotas;
    quotas.codesPerMinute = 3;
    FServer.setQuotas(quotas);
    AddStandardRoutes(FServer);
    FServer.accounts()->SetClock([] { return std::int64_t(1'900'000'000); });
    FServer.accounts()->SetCodeLog([](const std::string&) {});
    ASSERT_GT(FServer.start(0), 0);
    httplib::Client client("127.0.0.1", FServer.port());
    std::vector<int> codes;
    for (int i = 0; i < 5; ++i) {
        const auto res = client.Post("/v6/user/sendcode", httplib::Params { { "phone", std::to_string(13600000000LL + i) } });
        codes.push_back(res ? nlohmann::json::parse(res->body, nullptr, false).value("code", -1) : -1);
    }
    const int refused = TAccountService::KCodeRefused;
    EXPECT_EQ(codes, (std::vector<int> { 0, 0, 0, refused, refused }));
}

// A project, personal or team, keeps an archive up to its bound, and of its revisions only
// as many bytes as its bound: the oldest go first, the newest always stays.
TEST_F(StandInBounds, AProjectKeepsItsArchiveAndRevisionsWithinTheirSize)
{
    TStandInQuotas quotas;
    quotas.maxProjectBytes = qint64(3) << 20;
    quotas.maxProjectKeptBytes = qint64(5) << 20;
    const auto [ann, token] = StartAsTeamOwner(quotas);
    TAccountService& accounts = *FServer.accounts();
    TStandInStore& s = accounts.Store();
    httplib::Client client("127.0.0.1", FServer.port());
    client.set_read_timeout(60);
    client.set_write_timeout(60);
    const auto post = [&](const std::string& path, const httplib::MultipartFormDataItems& items) {
        const auto res = client.Post("/v6" + path + "?Token=" + token, items);
        return res ? nlohmann::json::parse(res->body, nullptr, false) : nlohmann::json();
    };
    const QByteArray index = testsupport::TeamMain({ { "p1", 0 } }, 0, "").c_str();
    const auto project = [&](qsizetype size, unsigned seed) {
        return testsupport::RawZip({ testsupport::StoredEntry("Main.wfk", index), testsupport::StoredEntry("WFX/p1.wfx", testsupport::Incompressible(size, seed)) })
            .toStdString();
    };
    const auto keptBytes = [&](const char* folder) {
        qint64 total = 0;
        for (const QFileInfo& f : QDir(FData.path() + QLatin1Char('/') + QLatin1String(folder)).entryInfoList(QDir::Files))
            total += f.size();
        return total;
    };
    const struct {
        const char* kind;
        const char* folder;
        std::function<nlohmann::json(const std::string& archive)> push;
    } kinds[] = {
        { "personal", "cloud",
          [&](const std::string& archive) {
              return post("/sync/push", { { "patch", archive, "patch.zip", "application/zip" }, { "id", "L-sized", "", "" } });
          } },
        { "team", "team",
          [&](const std::string& archive) { return post("/coprojectsync/push", { { "file", archive, "p.wft", "application/zip" } }); } },
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const nlohmann::json tooLarge = k.push(project(4 << 20, 1));
        EXPECT_NE(tooLarge.value("code", 0), 0);
        EXPECT_NE(tooLarge.value("message", std::string()).find("larger than"), std::string::npos) << tooLarge.dump();
        EXPECT_EQ(keptBytes(k.folder), 0) << "nothing of a refused archive is kept";
    }
    // Personal revisions of 2 MiB each: at most two of them fit the 5 MiB.
    for (unsigned i = 0; i < 4; ++i)
        ASSERT_EQ(kinds[0].push(project(2 << 20, 10 + i)).value("code", -1), 0) << i;
    std::int64_t revisions = 0, newest = 0;
    s.Transaction([&] {
        const TSqlRow row = *s.QueryOne("SELECT COUNT(*), MAX(rev) FROM cloud_revisions");
        revisions = TStandInStore::Int(row[0]);
        newest = TStandInStore::Int(row[1]);
    });
    EXPECT_EQ(revisions, 2);
    EXPECT_EQ(newest, 4);
    EXPECT_LE(keptBytes("cloud"), qint64(5) << 20);
    // The newest is whole.
    const nlohmann::json listed = nlohmann::json::parse(client.Get("/v6/sync/list?Token=" + token)->body, nullptr, false);
    const std::string id = listed["projects"][0].value("ID", std::string());
    const std::string url = nlohmann::json::parse(client.Get("/v6/sync/download?Token=" + token + "&ID=" + id)->body).value("URL", std::string());
    const auto download = client.Get(url.substr(url.find("/files/")));
    ASSERT_TRUE(download);
    EXPECT_EQ(testsupport::UnzipAll(QByteArray::fromStdString(download->body)).at("WFX/p1.wfx"), testsupport::Incompressible(2 << 20, 13).toStdString());
}

// A run's unpacked archive is its own while it lives: another run starting on the same data
// folder (as scripts/run.sh starts one per editor) leaves it alone, so an upload being
// unpacked when the other starts is taken whole. The other run is started from inside this
// run's upload, between unpacking and keeping the library's files.
TEST_F(StandInBounds, AnotherRunStartingLeavesThisRunsUnpackedArchiveAlone)
{
    const QByteArray bin = qgetenv("WIREFOLD_SERVICES_BIN");
    if (bin.isEmpty() || !QFileInfo(QString::fromLocal8Bit(bin)).isExecutable())
        GTEST_SKIP() << "WIREFOLD_SERVICES_BIN does not name the stand-in";
    Start(false);
    FServer.accounts()->SetPasswordRounds(1000);
    const std::string token = FServer.accounts()->NewSession(FServer.accounts()->AddUser("ann@example.com", "secret-1"));
    const std::string log = FData.path().toStdString() + "/other-run.log";
    const std::string data = FData.path().toStdString();
    pid_t other = 0;
    // Whether the other process has the store open: its start has cleared what it clears.
    const auto opened = [&] {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(other));
        for (const QFileInfo& fd : fds.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().endsWith(QStringLiteral("/standin.db")))
                return true;
        return false;
    };
    std::atomic<bool> armed { false };
    std::atomic<bool> started { false };
    personalcloud::SetClockMs([&]() -> std::int64_t {
        if (armed.exchange(false)) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
            const char* argv[] = { bin.constData(), "--port", "0", "--data", data.c_str(), nullptr };
            started = posix_spawn(&other, bin.constData(), &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
            posix_spawn_file_actions_destroy(&actions);
            started = started && BoundsEventually(opened);
        }
        return QDateTime::currentMSecsSinceEpoch();
    });
    const QByteArray archive = MakeZipArchive({ { QStringLiteral("index.xml"), "<lib id=\"L\" name=\"Kit\"><component id=\"c1\" name=\"One\"/></lib>" },
                                                { QStringLiteral("c1.xml"), "<sheet/>" } });
    httplib::Client client("127.0.0.1", FServer.port());
    client.set_read_timeout(120);
    armed = true;
    const auto res = client.Post("/v6/lib/upload?Token=" + token,
                                 httplib::MultipartFormDataItems { { "file", archive.toStdString(), "lib.zip", "application/zip" } });
    personalcloud::SetClockMs(nullptr);
    EXPECT_TRUE(started) << "the other run was not started from inside the upload";
    ASSERT_TRUE(res);
    const nlohmann::json reply = nlohmann::json::parse(res->body, nullptr, false);
    EXPECT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(reply.value("code", -1), 0) << res->body;
    const std::string lib = reply.value("id", std::string());
    EXPECT_TRUE(QFileInfo::exists(FData.path() + QStringLiteral("/libs/") + QString::fromStdString(lib) + QStringLiteral("/c1.xml")));
    if (other > 0) {
        // The other run comes up once this one's transaction is done, and serves.
        EXPECT_TRUE(BoundsEventually([&] {
            QFile f(QString::fromStdString(log));
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("listening on 127.0.0.1:");
        }));
        ::kill(other, SIGTERM);
        int status = 0;
        ::waitpid(other, &status, 0);
    }
    EXPECT_TRUE(QDir(FServer.workFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "what this run unpacked went with its request";
}
} // namespace
