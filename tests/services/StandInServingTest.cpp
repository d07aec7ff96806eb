// How the stand-in takes requests in: one that comes in its first moments is answered as
// any other, one whose length is given twice, differently, is refused, and one that finds
// the disk full is told the server is out of space while the server serves on.
#include "AccountService.h"
#include "StandInServer.h"
#include "support/RawConnection.h"
#include "support/RawZip.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

namespace {

int ServingStatusOf(const std::string& AResponse)
{
    return AResponse.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(AResponse.c_str() + 9) : 0;
}

} // namespace

// A client that connects the moment the port takes connections, and asks at once, is
// answered as the server answers later ones: the port its host check compares with is
// known before the first connection is taken in.
TEST(StandInServing, ARequestInTheServersFirstMomentsIsAnswered)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const int port = testsupport::FreePort();
        StandInServer server;
        AddStandardRoutes(server);
        std::atomic<bool> gaveUp { false };
        std::string response;
        std::thread client([&] {
            while (!gaveUp) {
                testsupport::RawConnection conn(port);
                if (!conn.connected())
                    continue;
                conn.send("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n\r\n");
                response = conn.receiveAll();
                return;
            }
        });
        const bool started = server.start(port) == port;
        if (!started)
            gaveUp = true;
        client.join();
        ASSERT_TRUE(started) << "the port was taken meanwhile";
        EXPECT_EQ(ServingStatusOf(response), 200) << response;
        server.stop();
    }
}

// Two lengths that disagree leave the body's end to whoever reads it: refused, and the
// connection closed. The same length twice is one length.
TEST(StandInServing, ARequestWithTwoDifferentLengthsIsRefused)
{
    testsupport::TempFolder data;
    StandInServer server(data.path());
    AddStandardRoutes(server);
    ASSERT_GT(server.start(0), 0);
    const struct {
        const char* what;
        const char* lengths;
        int status;
    } cases[] = {
        { "5, then 50", "Content-Length: 5\r\nContent-Length: 50\r\n", 400 },
        { "50, then 5", "Content-Length: 50\r\nContent-Length: 5\r\n", 400 },
        { "5 twice", "Content-Length: 5\r\nContent-Length: 5\r\n", 200 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::RawConnection conn(server.port());
        ASSERT_TRUE(conn.connected());
        conn.send(std::string("POST /v6/transfer/upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n")
                  + c.lengths + "\r\nhello");
        const std::string response = conn.receiveAll();
        EXPECT_EQ(ServingStatusOf(response), c.status) << response;
        if (c.status == 400) {
            EXPECT_NE(response.find("Connection: close"), std::string::npos) << response;
            EXPECT_NE(response.find("more than one Content-Length"), std::string::npos) << response;
        }
    }
    server.stop();
}

// The real stand-in with a limit on the size of the files it writes (as a full disk would
// stop it): an upload that does not fit is refused with a message that says so, nothing of
// it is kept, and the server lives on and keeps what fits.
TEST(StandInServing, AFullDiskIsToldPlainlyAndTheServerServesOn)
{
    const QString bin = qEnvironmentVariable("WIREFOLD_SERVICES_BIN");
    if (bin.isEmpty() || !QFileInfo(bin).isExecutable())
        GTEST_SKIP() << "WIREFOLD_SERVICES_BIN does not name the stand-in";
    testsupport::TempFolder data, logs;
    std::string token;
    {
        StandInServer seed(data.path());
        AddStandardRoutes(seed);
        seed.accounts()->SetPasswordRounds(1000);
        token = seed.accounts()->NewSession(seed.accounts()->AddUser("ann@example.com", "secret-1", "Ann"));
    }
    constexpr rlim_t KFileLimit = rlim_t(4) << 20;
    QProcess standin;
    standin.setStandardErrorFile(logs.file(QStringLiteral("stand-in.log")));
    standin.setChildProcessModifier([] {
        const rlimit limit { KFileLimit, KFileLimit };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    standin.start(bin, { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path() });
    ASSERT_TRUE(standin.waitForStarted(30000));
    std::string line;
    while (line.find('\n') == std::string::npos && standin.waitForReadyRead(30000))
        line += standin.readAllStandardOutput().toStdString();
    const int port = std::atoi(line.c_str() + line.rfind(':') + 1);
    ASSERT_GT(port, 0) << line;
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60);
    client.set_write_timeout(60);

    // Bytes that no archive writer can shrink below the limit.
    std::string big(8 << 20, '\0');
    std::mt19937 random(7);
    for (char& c : big)
        c = char(random());
    const QByteArray project = testsupport::RawZip({ testsupport::StoredEntry("Main.wfk", "<project name=\"Big\"><pages/></project>"),
                                                     testsupport::StoredEntry("WFX/big.wfx", QByteArray::fromStdString(big)) });
    const struct {
        const char* what;
        std::function<httplib::Result()> send;
    } cases[] = {
        { "a transfer upload",
          [&] { return client.Post("/v6/transfer/upload", httplib::MultipartFormDataItems { { "file", big, "big.bin", "" } }); } },
        { "a personal cloud push",
          [&] {
              return client.Post("/v6/sync/push?Token=" + token,
                                 httplib::MultipartFormDataItems { { "title", "Big", "", "" }, { "id", "L-big", "", "" },
                                                                   { "patch", project.toStdString(), "patch.zip", "application/zip" },
                                                                   { "diff", "", "", "" }, { "message", "m", "", "" } });
          } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const httplib::Result res = c.send();
        ASSERT_TRUE(res) << "no answer: the stand-in died";
        const auto reply = nlohmann::json::parse(res->body, nullptr, false);
        ASSERT_TRUE(reply.is_object()) << res->body;
        EXPECT_EQ(reply.value("code", 0), 507) << res->body;
        EXPECT_NE(reply.value("message", std::string()).find("out of disk space"), std::string::npos) << res->body;
    }
    for (const char* folder : { "transfer", "cloud" })
        EXPECT_TRUE(QDir(data.path() + QLatin1Char('/') + QLatin1String(folder)).entryList(QDir::Files | QDir::Hidden).isEmpty())
            << folder << ": nothing of a refused upload is kept";
    const httplib::Result small = client.Post("/v6/transfer/upload",
                                              httplib::MultipartFormDataItems { { "file", "small", "small.txt", "" } });
    ASSERT_TRUE(small);
    EXPECT_EQ(small->status, 200) << small->body;
    standin.terminate();
    EXPECT_TRUE(standin.waitForFinished(30000));
}
