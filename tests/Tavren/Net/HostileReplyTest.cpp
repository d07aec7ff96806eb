// The request layer against replies that no sound service sends, served byte for byte by
// a raw loopback server: a body without a length that never ends, a body whose encoding
// inflates without end. Each is refused as soon as it shows what it is, holding little.
#include "NetFixture.h"
#include "support/MessageOverride.h"
#include "support/RawHttpServer.h"
#include "PCommon/Language/UMessageID.h"
#include "Tavren/Service/UServiceClient.h"
#include "Tavren/Tavren.TransferLimits.h"

#include <QFile>
#include <QTemporaryDir>
#include <mutex>
#include <optional>
#include <zlib.h>

using testsupport::RawHttpServer;
using testsupport::waitUntil;

namespace {

// The process's resident memory at its peak since the last reset, in bytes (/proc).
qint64 PeakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Starts measuring the peak afresh from the memory held now.
bool ResetPeakResident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Chunks of a body without a length until the client goes (or two gigabytes went out).
void EndlessChunked(RawHttpServer::Connection& AConnection)
{
    if (!AConnection.Write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"))
        return;
    const std::string chunk = "10000\r\n" + std::string(65536, ' ') + "\r\n";
    for (qint64 sent = 0; sent < (qint64(2) << 30); sent += qint64(chunk.size()))
        if (!AConnection.Write(chunk))
            return;
    AConnection.Write("0\r\n\r\n");
}

// A gzip body of AMegabytes of zeros, weighing about a thousandth of that: one deflated
// megabyte, flushed so that it stands alone, repeated.
std::string GzipOfZeros(int AMegabytes)
{
    const std::vector<unsigned char> zeros(size_t(1) << 20, 0);
    std::vector<unsigned char> buffer(size_t(1) << 16);
    z_stream z {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const auto run = [&](const unsigned char* AData, size_t ASize, int AFlush) {
        std::string out;
        z.next_in = const_cast<unsigned char*>(AData);
        z.avail_in = uInt(ASize);
        do {
            z.next_out = buffer.data();
            z.avail_out = uInt(buffer.size());
            deflate(&z, AFlush);
            out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
        return out;
    };
    const std::string megabyte = run(zeros.data(), zeros.size(), Z_FULL_FLUSH);
    const std::string end = run(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    const uLong one = crc32(0, zeros.data(), uInt(zeros.size()));
    uLong crc = 0;
    std::string body("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    for (int i = 0; i < AMegabytes; ++i) {
        body += megabyte;
        crc = crc32_combine(crc, one, z_off_t(zeros.size()));
    }
    body += end;
    const quint32 size = quint32(quint64(AMegabytes) << 20);
    for (const quint32 v : { quint32(crc), size })
        for (int b = 0; b < 4; ++b)
            body += char((v >> (8 * b)) & 0xFF);
    return body;
}

class HostileReplyTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(AllRequestsGone());
        SetServiceAddress(TServiceAddress::saIntlApiHost, QString());
    }
    testsupport::MessageOverride FMessages {
        { msgReplyTooLarge, "A reply larger than %d MB." },
        { msgDownloadTooLarge, "A download larger than %d MB." },
        { msgRequestFileDownloadError, "File download failed" },
        { msgRequestUnKownError, "Unknown error" },
        { msgReplyEncodedNotAsked, "The service answered in a form that was not asked for (Content-Encoding: %s)." },
        { msgServiceReplyUnreadable, "The service sent a reply that could not be read." },
    };
};

// A reply that announces no length and never ends is stopped at the bound of a text
// reply, and what the process held meanwhile stays far below what was sent at it: the
// server gets little more out than the bound before the client goes.
TEST_F(HostileReplyTest, AReplyWithoutALengthIsStoppedAtItsBoundWithoutBeingHeld)
{
    RawHttpServer server(EndlessChunked);
    ASSERT_GT(server.Port(), 0);
    SetServiceAddress(TServiceAddress::saIntlApiHost, server.Url(QString()));
    QObject owner;
    ASSERT_TRUE(ResetPeakResident());
    const qint64 before = PeakResidentBytes();
    ASSERT_GT(before, 0);
    std::optional<TServiceResult> answer;
    TServiceClient::Send(&owner, TServiceRequest(TServiceAddress::saIntlApiHost, QStringLiteral("/endless")).Busy(false),
                         [&](const TServiceResult& AResult) { answer = AResult; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 120000));
    EXPECT_FALSE(answer->Succeeded());
    EXPECT_EQ(answer->Code, KServiceNoReply);
    EXPECT_EQ(answer->Message, QStringLiteral("A reply larger than 8 MB."));
    const qint64 grown = PeakResidentBytes() - before;
    EXPECT_LT(grown, qint64(256) << 20) << "the process held what it was sent";
    EXPECT_LT(server.BytesSent(), qint64(96) << 20) << "the client read on past its bound";
}

// A body in an encoding that inflates (a gzip bomb) is refused as soon as its headers
// say so, and the user is told it came in a form not asked for - by a text reply, a
// download into memory and one into a file - instead of
// stalling until the read deadline (three minutes here, the default) or being unpacked;
// the request asks for the bytes as they are.
TEST_F(HostileReplyTest, AnInflatingBodyIsRefusedAtOnceByEveryKindOfRequest)
{
    // Each says what came, not that something unknown failed.
    const QString KEncodedUnasked = QStringLiteral("The service answered in a form that was not asked for (Content-Encoding: gzip).");
    const std::string bomb = GzipOfZeros(4096);
    std::mutex lock;
    std::vector<std::string> heads;
    RawHttpServer server([&](RawHttpServer::Connection& c) {
        {
            std::lock_guard<std::mutex> guard(lock);
            heads.push_back(c.RequestHead());
        }
        c.Write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Encoding: gzip\r\nContent-Length: "
                + std::to_string(bomb.size()) + "\r\n\r\n");
        c.Write(bomb);
    });
    ASSERT_GT(server.Port(), 0);
    SetServiceAddress(TServiceAddress::saIntlApiHost, server.Url(QString()));
    const QString url = server.Url(QStringLiteral("/bomb"));
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("kept.zip"));
    QObject owner;
    ASSERT_TRUE(ResetPeakResident());
    const qint64 before = PeakResidentBytes();

    struct TResult {
        bool done = false;
        bool succeeded = false;
        QString message;
    };
    const struct {
        const char* what;
        std::function<void(TResult&)> start;
        QString message;
    } cases[] = {
        { "a service reply",
          [&](TResult& out) {
              TServiceClient::Send(&owner, TServiceRequest(TServiceAddress::saIntlApiHost, QStringLiteral("/bomb")).Busy(false),
                                   [&out](const TServiceResult& AResult) {
                                       out = { true, AResult.Succeeded(), AResult.Message };
                                   });
          },
          KEncodedUnasked },
        { "a download into memory",
          [&](TResult& out) {
              (new TMemoryDownloader(&owner))
                  ->Download(url, [&out](const QByteArray&) { out = { true, true, QString() }; },
                             [&out](const QString& AMessage) { out = { true, false, AMessage }; });
          },
          KEncodedUnasked },
        { "a download into a file",
          [&](TResult& out) {
              (new TFileDownload(&owner))
                  ->Download(url, target, [&out](const QString&) { out = { true, true, QString() }; },
                             [&out](const QString& AMessage) { out = { true, false, AMessage }; });
          },
          KEncodedUnasked },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TResult out;
        c.start(out);
        // Far short of the deadline a stalled reply would wait for.
        ASSERT_TRUE(waitUntil([&] { return out.done; }, 60000));
        EXPECT_FALSE(out.succeeded);
        EXPECT_EQ(out.message, c.message);
        EXPECT_TRUE(AllRequestsGone());
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_LT(PeakResidentBytes() - before, qint64(256) << 20) << "nothing was unpacked";
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(heads.size(), 3u);
    for (const std::string& head : heads)
        EXPECT_NE(head.find("Accept-Encoding: identity\r\n"), std::string::npos) << head;
}

} // namespace
