// The phone preview's web server on loopback: exact replies, the probe, the redirect for
// browsers, the one served file, the session's key that every answer needs, refused
// methods and paths, concurrent phones, slow clients beside normal ones, and a copy
// replaced while it downloads.
#include <gtest/gtest.h>

#include "PCommon/Language/UMessageID.h"
#include "PWirefold/Export/ULocalWbSvr.h"
#include "Tavren/Service/UURLHelper.h"
#include "support/RawConnection.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QUrl>

#include <atomic>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/tcp.h>
#include <thread>

#include "ExportTestSupport.h"
#include <vector>

namespace {

// Swaps the server class's static address source for a fixed list while it lives and clears it on
// destruction. The source is static, so it also applies to further servers a test creates beside
// the fixture's own.
struct LoopbackAddresses {
    LoopbackAddresses(QStringList AList = {QStringLiteral("127.0.0.1")})
    {
        TLocalWebServerManager::SetAddressSource([AList] { return AList; });
    }
    ~LoopbackAddresses() { TLocalWebServerManager::SetAddressSource({}); }
};

// Gives each test its own port, temporary folder and server. SetUp only builds the server; a test
// must call Start before it sends requests, and must put a file at FCopy itself before it can
// download one.
class LocalWebServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port is kept because the clients, the expected addresses and the second servers of
        // some tests all need the same number.
        FPort = quint16(testsupport::FreePort());
        FServer = std::make_unique<TLocalWebServerManager>(FPort, false);
        // Connected before any activation, so that a failure reported by the first SetActive(true)
        // is already collected in FErrors.
        QObject::connect(FServer.get(), &TLocalWebServerManager::ActivationFailed, FServer.get(),
                         [this](const QString& AMessage) { FErrors << AMessage; });
    }
    // Sets the project first and activates afterwards, so the server knows the copy's path before
    // it takes requests. This fills in FCopy but creates no file there.
    void Start(const QString& AName = QStringLiteral("Shop"), bool ATeam = false)
    {
        FCopy = LocalPreviewCopyPath(FDir.path(), QStringLiteral("{A1B2}"), ATeam);
        FServer->SetProject(QStringLiteral("{A1B2}"), AName, ATeam, FCopy);
        FServer->SetActive(true);
        ASSERT_TRUE(FServer->GetActive()) << FServer->ActiveErrLog().toStdString();
    }
    // Returns a new client on each call. The five-second limits turn a server that does not answer
    // into an empty result, which the tests check before they read the response.
    httplib::Client Client() const
    {
        httplib::Client c("127.0.0.1", FPort);
        c.set_connection_timeout(5, 0);
        c.set_read_timeout(5, 0);
        return c;
    }
    // The Referer that marks a request as the app's. The spelling counts: "wirefold" in small
    // letters is redirected like a browser.
    static httplib::Headers App() { return {{"Referer", "Wirefold"}}; }
    // The path below the session's key, as the address in the QR code begins.
    std::string K(const std::string& APath) const { return "/" + FServer->SessionKey().toStdString() + APath; }

    // Declared ahead of the server because members are destroyed in reverse order: the server goes
    // first, while its folder and the address list still exist.
    LoopbackAddresses FAddresses;
    testsupport::TempFolder FDir;
    quint16 FPort = 0;
    std::unique_ptr<TLocalWebServerManager> FServer;
    QStringList FErrors;
    QString FCopy;
};

TEST_F(LocalWebServerTest, RepliesExactlyToProbesAndPlainRequests)
{
    // The name holds a space and a letter outside ASCII to show the encoding in the reply: the
    // space becomes %20 and the é its two UTF-8 bytes, %C3%A9.
    Start(QStringLiteral("Mon shop é"));
    auto c = Client();
    struct Case {
        std::string Target;
        std::string Body;
    };
    // Each refusal isolates one version. With page version 10.0 the project version 3.0 is above
    // the accepted 2.9, so the page version alone fails; with 5.3 accepted, project version 2.8
    // alone fails.
    const Case cases[] = {
        {"", R"({"success":"ok","version":"3.6.2.1"})"},
        {"/", R"({"success":"ok","version":"3.6.2.1"})"},
        {"?x=1", R"({"success":"ok","version":"3.6.2.1"})"},
        {"/anything/else?x=1", R"({"success":"ok","version":"3.6.2.1"})"},
        // "10.0" sorts before "5.3" as text: the app is told it is too old.
        {"/mobilepreview?pageVersion2=10.0&projectVersion2=3.0", R"({"success":"fail","version":"3.6.2.1"})"},
        {"/mobilepreview?pageVersion2=5.3&projectVersion2=2.8", R"({"success":"fail","version":"3.6.2.1"})"},
        {"/mobilepreview?pageVersion2=5.3&projectVersion2=2.9",
         R"({"success":"ok","version":"3.6.2.1","projectName":"Mon%20shop%20%C3%A9","isTeamProject":false})"},
    };
    for (const Case& k : cases) {
        auto res = c.Get(K(k.Target).c_str());
        ASSERT_TRUE(res) << k.Target;
        // A refused version is still a 200: the app learns of it from "success" in the body, not
        // from the status.
        EXPECT_EQ(res->status, 200) << k.Target;
        EXPECT_EQ(res->body, k.Body) << k.Target;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/json") << k.Target;
    }
    EXPECT_EQ(FServer->GetRoot(), QStringLiteral("http://127.0.0.1:%1").arg(FPort));
    // The root carries no key, so the run address is the one a phone must be given: root, key,
    // then the preview path.
    EXPECT_EQ(FServer->GetRunURL(),
              QStringLiteral("http://127.0.0.1:%1/%2/mobilepreview").arg(FPort).arg(FServer->SessionKey()));
}

TEST_F(LocalWebServerTest, ServesTheCopyToTheAppAndRedirectsBrowsers)
{
    Start(QStringLiteral("Team"), true);
    // The literal has 19 characters, so a length of 20 takes in its terminating zero. Repeated
    // 5000 times this gives 100000 bytes with zeros throughout, which a reply handled as a C
    // string would cut short.
    const QByteArray bytes = QByteArray("PK\x03\x04 project bytes ", 20).repeated(5000);
    testsupport::TempFolder source;
    // Must follow Start, which sets FCopy. The source lies in a folder of its own, apart from the
    // one the server's copy is in.
    ReplaceFileAtomically(source.write(QStringLiteral("p.wf"), bytes), FCopy);
    EXPECT_TRUE(FCopy.endsWith(QLatin1String("/mobilepreview.wft")));
    auto c = Client();

    auto res = c.Get(K("/mobilepreview").c_str(), App());
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(QByteArray::fromStdString(res->body), bytes);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/octet-stream");

    // No Referer, one in the wrong case and one of another site: all three count as browsers. The
    // client does not follow redirects by default, so the 302 itself is seen here.
    for (const httplib::Headers& h : {httplib::Headers{}, httplib::Headers{{"Referer", "wirefold"}},
                                      httplib::Headers{{"Referer", "http://evil/"}}}) {
        auto r = c.Get(K("/mobilepreview").c_str(), h);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 302);
        EXPECT_EQ(r->get_header_value("Location"), WireAddress(TWireAddress::NeedDownloadApp).toStdString());
        EXPECT_TRUE(r->body.empty());
    }
    // Sent without the app's Referer and still answered with JSON: the version parameters make it
    // a probe, which is not redirected.
    auto probe = c.Get(K("/mobilepreview?pageVersion2=5.3&projectVersion2=2.9").c_str());
    ASSERT_TRUE(probe);
    EXPECT_NE(probe->body.find(R"("isTeamProject":true)"), std::string::npos);
}

TEST_F(LocalWebServerTest, NoRequestReachesAnyOtherFile)
{
    Start();
    testsupport::TempFolder source;
    ReplaceFileAtomically(source.write(QStringLiteral("p.wf"), "the copy"), FCopy);
    // Lies in the folder above the copy's own, since the copy is at {A1B2}/mobilepreview.wf below
    // FDir. One step up from the copy would reach it.
    const QString secret = FDir.write(QStringLiteral("secret.txt"), "secret");
    auto c = Client();
    // Whatever the path says, the answer is the copy or the plain JSON reply.
    for (const char* target : {"/mobilepreview/../../etc/passwd", "/mobilepreview/%2e%2e/%2e%2e/etc/passwd",
                               "/..%2f..%2fsecret.txt?x=mobilepreview", "/mobilepreview?file=/etc/passwd",
                               "/mobilepreview/..%2Fsecret.txt", "//etc/passwd?mobilepreview"}) {
        auto r = c.Get(K(target).c_str(), App());
        ASSERT_TRUE(r) << target;
        EXPECT_EQ(r->body.find("secret"), std::string::npos) << target;
        EXPECT_EQ(r->body.find("root:"), std::string::npos) << target;
        // A refusal or the JSON reply is also a good outcome, so the body is compared only when a
        // file was served; that file must then be the copy.
        if (r->status == 200 && std::string(target).find("mobilepreview") != std::string::npos
            && r->get_header_value("Content-Type") != "text/json") {
            EXPECT_EQ(r->body, "the copy") << target;
            }
    }
    // A link put in the copy's place is not followed.
    QFile::remove(FCopy);
    // The link can be made only once the old copy is gone, as QFile::link does not overwrite. Its
    // target exists and is readable, so the 404 below comes from the link itself and not from a
    // missing file.
    ASSERT_TRUE(QFile::link(secret, FCopy));
    auto linked = c.Get(K("/mobilepreview").c_str(), App());
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->status, 404);
    EXPECT_EQ(linked->body.find("secret"), std::string::npos);
    // The missing copy: 404 naming the path as plain text, and the server stays up.
    QFile::remove(FCopy);
    // %3Cb%3E decodes to <b>. The reply repeats the decoded path, and its text/plain type keeps a
    // browser from reading that as markup.
    auto missing = c.Get(K("/mobilepreview%3Cb%3E").c_str(), App());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(QString::fromStdString(missing->body),
              QString::fromStdString(K("/mobilepreview<b>, ")) + MessageTexts[msgWebServerUrlNotFound]);
    EXPECT_TRUE(c.Get(K("/")));
}

TEST_F(LocalWebServerTest, EveryAnswerNeedsTheSessionsKey)
{
    Start(QStringLiteral("Secret shop"));
    testsupport::TempFolder source;
    ReplaceFileAtomically(source.write(QStringLiteral("p.wf"), "the copy"), FCopy);
    // At six bits a character, 256 bits need 256 / 6 = 42.7, so at least 43 characters.
    const std::string key = FServer->SessionKey().toStdString();
    // 256 random bits in URL-safe text; another session has another key.
    ASSERT_GE(key.size(), 43u);
    // Percent-encoding leaves the key unchanged, so it can stand in an address as it is and be
    // compared byte for byte.
    EXPECT_EQ(QUrl::toPercentEncoding(FServer->SessionKey()), QByteArray::fromStdString(key));
    // This server is never activated, so sharing the port does no harm; the key exists from
    // construction.
    const std::string other = TLocalWebServerManager(FPort, false).SessionKey().toStdString();
    EXPECT_NE(other, key);
    // Changes one character and keeps the length: an A becomes B, anything else becomes A, so the
    // result differs whatever the key starts with.
    std::string flipped = key;
    flipped[0] = flipped[0] == 'A' ? 'B' : 'A';
    // In order: no key, another server's key, one character changed, one missing, one too many,
    // and the right key in a later path segment, where it must not count.
    const std::string absent[] = {"", "/" + other, "/" + flipped, "/" + key.substr(0, key.size() - 1),
                                  "/" + key + "A", "/x/" + key, "/mobilepreview/" + key};

    struct Case {
        std::string Path;
        httplib::Headers Headers;
        // Empty stands for the redirect: the test then expects 302, and the search for an empty
        // text succeeds on any body.
        std::string Answer; // a text the right key's answer holds
    };
    const Case cases[] = {
        {"/mobilepreview", App(), "the copy"},
        {"/mobilepreview?pageVersion2=5.3&projectVersion2=2.9", {}, "Secret%20shop"},
        {"/mobilepreview", {}, ""}, // the redirect for browsers
        {"/", {}, R"("version":"3.6.2.1")"},
        {"/anything?mobilepreview", App(), "the copy"},
    };
    auto c = Client();
    for (const Case& k : cases) {
        auto right = c.Get(("/" + key + k.Path).c_str(), k.Headers);
        ASSERT_TRUE(right) << k.Path;
        EXPECT_EQ(right->status, k.Answer.empty() ? 302 : 200) << k.Path;
        EXPECT_NE(right->body.find(k.Answer), std::string::npos) << k.Path;
        for (const std::string& prefix : absent) {
            const std::string target = prefix + k.Path;
            // Each wrong prefix gets the same 404 and body whatever path follows, and no Location,
            // so the answer does not tell which paths exist.
            auto refused = c.Get(target.c_str(), k.Headers);
            ASSERT_TRUE(refused) << target;
            EXPECT_EQ(refused->status, 404) << target;
            EXPECT_EQ(refused->body, "Not found") << target;
            EXPECT_FALSE(refused->has_header("Location")) << target;
        }
    }
    // The key's bytes exactly: no other spelling of it passes.
    for (const std::string& target : {"/" + QUrl::toPercentEncoding(FServer->SessionKey(), {}, "-_").toStdString()
                                          + "/mobilepreview",
                                      "/" + FServer->SessionKey().toLower().toStdString() + "/mobilepreview"}) {
        // The first spelling writes - and _ as %2D and %5F, the second lowers the letters. A key
        // without such characters comes out unchanged and is simply the right address, so it is
        // skipped. The encoded form decodes to the key, so its refusal shows that the raw bytes
        // are compared.
        if (target == "/" + key + "/mobilepreview")
            continue;
        auto refused = c.Get(target.c_str(), App());
        ASSERT_TRUE(refused) << target;
        EXPECT_EQ(refused->status, 404) << target;
    }
}

TEST_F(LocalWebServerTest, ThePhoneReachesTheCopyThroughTheAddressItIsGiven)
{
    Start(QStringLiteral("Shop"));
    testsupport::TempFolder source;
    ReplaceFileAtomically(source.write(QStringLiteral("p.wf"), "the copy"), FCopy);
    const QString key = FServer->SessionKey();
    // A restart (another address chosen) keeps the session's key.
    FServer->SetActive(false);
    FServer->SetActive(true);
    ASSERT_TRUE(FServer->GetActive());
    EXPECT_EQ(FServer->SessionKey(), key);
    // The phone takes the scanned address as it is, probes it with its versions and
    // downloads it with its Referer.
    const QUrl run(FServer->GetRunURL());
    ASSERT_EQ(run.host(), QStringLiteral("127.0.0.1"));
    ASSERT_EQ(run.port(), FPort);
    EXPECT_TRUE(run.path().contains(key));
    auto c = Client();
    // The encoded path is sent just as the address spells it. Only the versions are added, and no
    // Referer, as a probe needs none.
    auto probe = c.Get((run.path(QUrl::FullyEncoded) + QStringLiteral("?pageVersion2=5.3&projectVersion2=2.9")).toStdString());
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->body, R"({"success":"ok","version":"3.6.2.1","projectName":"Shop","isTeamProject":false})");
    auto copy = c.Get(run.path(QUrl::FullyEncoded).toStdString(), App());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->status, 200);
    EXPECT_EQ(copy->body, "the copy");
}

TEST_F(LocalWebServerTest, SlowClientsDoNotHoldANormalRequest)
{
    Start();
    testsupport::TempFolder source;
    ReplaceFileAtomically(source.write(QStringLiteral("p.wf"), "the copy"), FCopy);
    // Thirty clients begin a request and send one header line at a time, each line well
    // within the time a single read may take, far more clients than the server once had
    // workers.
    constexpr int KSlow = 30;
    std::vector<std::unique_ptr<testsupport::RawConnection>> slow;
    for (int i = 0; i < KSlow; ++i) {
        slow.push_back(std::make_unique<testsupport::RawConnection>(FPort));
        ASSERT_TRUE(slow.back()->connected());
        // The blank line that ends the headers is left out and never sent, so the server has to go
        // on waiting for the rest of the request.
        ASSERT_TRUE(slow.back()->send("GET " + K("/mobilepreview") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    std::atomic<bool> trickling {true};
    // No ASSERT may stand between here and the join: it would return from the test and destroy a
    // running thread object, which ends the whole process. That is why the loop below only counts
    // its successes.
    std::thread trickle([&] {
        while (trickling) {
            for (auto& conn : slow)
                conn->send("Referer: Wirefold\r\n");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // Normal requests, each a new phone on a connection of its own, are answered while
    // the slow ones still wait.
    int served = 0;
    // A request stuck behind the slow clients runs into its five-second read limit and is not
    // counted, so the test fails instead of hanging.
    for (int i = 0; i < 5; ++i) {
        auto c = Client();
        auto r = c.Get(K("/mobilepreview").c_str(), App());
        if (r && r->status == 200 && r->body == "the copy")
            ++served;
    }
    trickling = false;
    // After the join this thread alone uses the connections, so they can be examined below without
    // a lock.
    trickle.join();
    EXPECT_EQ(served, 5) << "a normal request waited behind clients that never finish";
    int open = 0;
    // Asks for the state at this moment, without waiting. All thirty must still be open, which
    // rules out that the normal requests got through because slow clients were cut off.
    for (auto& conn : slow)
        open += conn->closedWithin(0) ? 0 : 1;
    EXPECT_EQ(open, KSlow) << "the slow clients were still sending";
}

TEST_F(LocalWebServerTest, ABurstOfConnectionsIsQueuedNotDropped)
{
    Start();
    // A hundred phones connect at once, faster than connections are taken in: the kernel
    // queues them all, and none has to send its opening again.
    constexpr int KPhones = 100;
    std::vector<int> sockets;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(FPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < KPhones; ++i) {
        // Non-blocking, so connect returns at once with EINPROGRESS. With blocking sockets each
        // connection would finish before the next began, and there would be no burst.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
        const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ASSERT_TRUE(rc == 0 || errno == EINPROGRESS) << strerror(errno);
    }
    unsigned retransmitted = 0;
    int connected = 0;
    for (int fd : sockets) {
        pollfd p {fd, POLLOUT, 0};
        // A socket turns writable when its connection is made or has failed. One that does neither
        // within 30 seconds is skipped, which leaves the count below KPhones.
        if (::poll(&p, 1, 30000) <= 0)
            continue;
        // Writable alone does not mean connected; SO_ERROR is zero only if the attempt succeeded.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        tcp_info info {};
        // Set again because the call before wrote the size of an int into it.
        length = sizeof info;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length), 0);
        connected += error == 0 ? 1 : 0;
        // A dropped opening is sent again by the kernel and may well succeed later, so the count
        // of connections would not show it. This counter does.
        retransmitted += info.tcpi_total_retrans;
    }
    for (int fd : sockets)
        ::close(fd);
    EXPECT_EQ(connected, KPhones);
    EXPECT_EQ(retransmitted, 0u) << "connections were dropped and tried again";
}

TEST_F(LocalWebServerTest, RefusesEveryMethodButReading)
{
    Start();
    auto c = Client();
    // The paths carry the key, so the 405 is about the method; without the key the answer would be
    // 404. HEAD counts as reading and passes.
    auto post = c.Post(K("/mobilepreview").c_str(), App(), "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 405);
    auto put = c.Put(K("/").c_str(), "x", "text/plain");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
    auto del = c.Delete(K("/mobilepreview").c_str());
    ASSERT_TRUE(del);
    EXPECT_EQ(del->status, 405);
    auto head = c.Head(K("/").c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
}

TEST_F(LocalWebServerTest, AHundredPhonesAtOnceAllGetTheirAnswer)
{
    Start();
    const QByteArray bytes = QByteArray(300 * 1024, 'w');
    testsupport::TempFolder source;
    ReplaceFileAtomically(source.write(QStringLiteral("p.wf"), bytes), FCopy);
    const std::string expected = bytes.toStdString();
    // Built before the threads start, so they share finished strings and do not call the server
    // object.
    const std::string copy = K("/mobilepreview"), probe = K("/");
    std::atomic<int> good {0}, bad {0};
    std::vector<std::thread> phones;
    for (int i = 0; i < 100; ++i)
        phones.emplace_back([&, i] {
            // Twenty seconds in place of the fixture's five, since a request may have to wait its
            // turn among a hundred.
            httplib::Client c("127.0.0.1", FPort);
            c.set_connection_timeout(20, 0);
            c.set_read_timeout(20, 0);
            for (int k = 0; k < 3; ++k) {
                // The parity of i + k mixes both kinds at any time: phone 0 asks for probe, copy,
                // probe and phone 1 for copy, probe, copy. Over all phones that makes 150 of each.
                auto r = (i + k) % 2 ? c.Get(copy.c_str(), App()) : c.Get(probe.c_str());
                const bool ok = r && r->status == 200
                    && ((i + k) % 2 ? r->body == expected : r->get_header_value("Content-Type") == "text/json");
                (ok ? good : bad)++;
            }
        });
    for (std::thread& t : phones)
        t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(good.load(), 300);
    EXPECT_TRUE(FServer->GetActive());
}

TEST_F(LocalWebServerTest, ADownloadIsAlwaysOneWholeCopyWhileItIsReplaced)
{
    Start();
    testsupport::TempFolder source;
    // The two copies differ in length as well as in content, so a reply that takes its length from
    // one and its bytes from the other matches neither hash.
    const QByteArray oldBytes = QByteArray(2 * 1024 * 1024, 'a');
    const QByteArray newBytes = QByteArray(3 * 1024 * 1024 + 7, 'b');
    const QString oldFile = source.write(QStringLiteral("old.wf"), oldBytes);
    const QString newFile = source.write(QStringLiteral("new.wf"), newBytes);
    const QByteArray oldHash = QCryptographicHash::hash(oldBytes, QCryptographicHash::Sha256);
    const QByteArray newHash = QCryptographicHash::hash(newBytes, QCryptographicHash::Sha256);
    // A copy must be in place before the readers start, because a 404 counts as torn.
    ReplaceFileAtomically(oldFile, FCopy);
    std::atomic<bool> done {false};
    std::atomic<int> whole {0}, torn {0};
    const std::string copy = K("/mobilepreview");
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            httplib::Client c("127.0.0.1", FPort);
            c.set_read_timeout(20, 0);
            while (!done.load()) {
                auto r = c.Get(copy.c_str(), App());
                // A failed request counts as torn too: at no moment during a replacement may the
                // copy be missing.
                if (!r || r->status != 200) {
                    torn++;
                    continue;
                }
                const QByteArray h =
                    QCryptographicHash::hash(QByteArray::fromStdString(r->body), QCryptographicHash::Sha256);
                (h == oldHash || h == newHash ? whole : torn)++;
            }
        });
    // Starts with the new file because the old one is already in place, so each of the 50 rounds
    // really changes the content.
    for (int i = 0; i < 50; ++i)
        ReplaceFileAtomically(i % 2 ? oldFile : newFile, FCopy);
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    // Without this the test would also pass if no reader had completed a download.
    EXPECT_GT(whole.load(), 0);
}

TEST_F(LocalWebServerTest, StopsWithThePreviewAndFreesThePort)
{
    Start();
    FServer->SetActive(false);
    EXPECT_FALSE(FServer->GetActive());
    auto c = Client();
    c.set_connection_timeout(1, 0);
    EXPECT_FALSE(c.Get(K("/")));
    // The same port binds again, in this process or another.
    TLocalWebServerManager again(FPort, false);
    // The first server still exists at this point and is only inactive, so it is the deactivation
    // that must have released the port.
    again.SetActive(true);
    EXPECT_TRUE(again.GetActive()) << again.ActiveErrLog().toStdString();
    // Destroyed before the errors are checked, so that stopping it is covered as well.
    FServer.reset();
    EXPECT_TRUE(FErrors.isEmpty());
}

TEST_F(LocalWebServerTest, APortTakenByAnotherServerIsNotShared)
{
    Start();
    // Without SO_REUSEPORT a second server cannot bind the same address and port.
    TLocalWebServerManager second(FPort, false);
    QStringList errors;
    QObject::connect(&second, &TLocalWebServerManager::ActivationFailed, &second,
                     [&](const QString& AMessage) { errors << AMessage; });
    second.SetActive(true);
    EXPECT_FALSE(second.GetActive());
    // The failure is reported twice: the signal carries the message for the user, the log the
    // technical reason.
    EXPECT_EQ(errors, QStringList{MessageTexts[msgWebServerCannotRun]});
    EXPECT_TRUE(second.ActiveErrLog().contains(QLatin1String("Can not active service.")));
    EXPECT_TRUE(FServer->GetActive());
}

TEST(LocalWebServerAddresses, PrefersThe192RangeAndKeepsTheUsersChoice)
{
    EXPECT_EQ(OrderLocalAddresses({"10.0.0.5", "172.16.0.2", "192.168.1.4", "192.168.0.9"}),
              QStringList({"192.168.1.4", "192.168.0.9", "10.0.0.5", "172.16.0.2"}));
    EXPECT_EQ(ChooseLocalAddress({"10.0.0.5", "192.168.1.4"}, QString()), QStringLiteral("192.168.1.4"));
    EXPECT_EQ(ChooseLocalAddress({"10.0.0.5", "192.168.1.4"}, QStringLiteral("10.0.0.5")), QStringLiteral("10.0.0.5"));
    // A choice that is no longer in the list gives way to the preferred address, but with an empty
    // list, as in the next check, it is returned as it is.
    EXPECT_EQ(ChooseLocalAddress({"10.0.0.5", "192.168.1.4"}, QStringLiteral("10.9.9.9")), QStringLiteral("192.168.1.4"));
    EXPECT_EQ(ChooseLocalAddress({}, QStringLiteral("10.9.9.9")), QStringLiteral("10.9.9.9"));
}

TEST(LocalWebServerAddresses, NoAddressOrAnUnreadableListFailsWithTheUsersMessage)
{
    struct Case {
        TLocalWebServerManager::TAddressSource Source;
        const char* Log;
    };
    // One source finds nothing, the other throws. The exception must not leave SetActive; it has
    // to end as a failed activation with its own log text.
    const Case cases[] = {
        {[] { return QStringList(); }, "IP address not found."},
        {[]() -> QStringList { throw std::runtime_error("no sockets"); }, "Can not get IP address list."},
    };
    for (const Case& k : cases) {
        TLocalWebServerManager::SetAddressSource(k.Source);
        TLocalWebServerManager server(quint16(testsupport::FreePort()), false);
        QStringList errors;
        QObject::connect(&server, &TLocalWebServerManager::ActivationFailed, &server,
                         [&](const QString& AMessage) { errors << AMessage; });
        server.SetActive(true);
        EXPECT_FALSE(server.GetActive()) << k.Log;
        EXPECT_TRUE(server.ActiveErrLog().startsWith(QLatin1String(k.Log))) << server.ActiveErrLog().toStdString();
        // Stops here when nothing was reported, as first() may not be called on an empty list.
        ASSERT_FALSE(errors.isEmpty());
        EXPECT_EQ(errors.first(), MessageTexts[msgWebServerCannotRun]);
    }
    // The source is static and would otherwise stay in force for the tests that follow.
    TLocalWebServerManager::SetAddressSource({});
}

TEST(LocalWebServerFiles, ContentTypesAndTheCopysSafeName)
{
    // Extensions match in either case, and a name without one gets the HTML type.
    const std::pair<const char*, const char*> types[] = {
        {"a.js", "application/javascript"}, {"a.CSS", "text/css"},           {"a.png", "image/png"},
        {"a.jpg", "image/jpeg"},            {"a.JPEG", "image/jpeg"},        {"a.gif", "image/gif"},
        {"a.wf", "application/octet-stream"}, {"a.wft", "application/octet-stream"},
        {"a.html", "text/html;Charset=UTF-8"}, {"noext", "text/html;Charset=UTF-8"}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(LocalWebContentType(QString::fromLatin1(name)), QString::fromLatin1(type)) << name;
    // The project's ID becomes a folder name with its braces kept, and the last argument chooses
    // between .wf and .wft.
    EXPECT_EQ(LocalPreviewCopyPath(QStringLiteral("/t"), QStringLiteral("{ABC-1}"), false),
              QStringLiteral("/t/{ABC-1}/mobilepreview.wf"));
    // An ID from a hostile project cannot climb out of the temporary folder.
    const QString hostile = LocalPreviewCopyPath(QStringLiteral("/t"), QStringLiteral("../../x"), true);
    EXPECT_TRUE(hostile.startsWith(QLatin1String("/t/"))) << hostile.toStdString();
    EXPECT_FALSE(hostile.contains(QLatin1String(".."))) << hostile.toStdString();
    EXPECT_TRUE(hostile.endsWith(QLatin1String("/mobilepreview.wft")));
}

} // namespace
