// Downloads into files and memory against the stand-in over loopback.
#include "NetFixture.h"
#include "Libs/KvComs/UPromptWindows.h"
#include "PCommon/Language/UMessageID.h"
#include "support/MessageOverride.h"
#include "Tavren/Service/UServiceClient.h"
#include "PCommon/Language/UWireLanguage.h"
#include "Tavren/Tavren.TransferLimits.h"
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QWidget>
#include <QScopeGuard>
#include <optional>
#include <zlib.h>

using testsupport::readFile;
using testsupport::waitUntil;

namespace {


// Bytes that differ at every position of a chunk, so that a shifted or cut copy shows.
QByteArray Pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The factor 131 is odd, so the product runs through all 256 byte values before it repeats,
    // and i / 251 shifts the later rounds. Byte 0 is 0, while byte 256 is (33536 + 1) & 0xFF = 1,
    // so a copy that is off by 256 bytes shows too.
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// Filled by the callbacks of StartDownload, which hold it by reference, so it must stay alive
// until the download can no longer call back.
struct TDownloadOutcome {
    int successes = 0;
    int failures = 0;
    QString fileName;
    QString message;
    std::vector<int> progress;
    bool onMainThread = true;
    // Counts both kinds of ending, so a test can wait for whichever comes and then check that it
    // was the right one and came once.
    int deliveries() const { return successes + failures; }
};

// Leftovers of a download in the folder, besides the expected files.
QStringList FolderEntries(const QString& folder)
{
    // Hidden entries are included so that a leftover whose name begins with a dot cannot slip
    // through. Sorting by name makes the result comparable with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class TransferTest : public StandInTest {
protected:
    // Makes a file available to the stand-in's download path.
    QString Serve(const QString& name, const QByteArray& bytes)
    {
        // The name goes into the address as it is, so it must hold no character with a meaning in
        // a query, such as an ampersand.
        FData.write(QStringLiteral("transfer/") + name, bytes);
        return Url(QStringLiteral("/transfer/file?name=") + name);
    }

    // A TFileDownload whose outcome lands in `out`.
    QPointer<TFileDownload> StartDownload(const QString& url, const QString& target, TDownloadOutcome& out,
                                          QObject* owner = nullptr,
                                          std::function<void(int)> onProgress = {})
    {
        // Nobody deletes the component: it frees itself after its delivery or goes with its owner.
        // The QPointer returned shows which moment that was without keeping it alive.
        auto* download = new TFileDownload(owner);
        download->Download(
            url, target,
            [&out](const QString& name) {
                ++out.successes;
                out.fileName = name;
                out.onMainThread = out.onMainThread && OnMainThread();
            },
            [&out](const QString& message) {
                ++out.failures;
                out.message = message;
                out.onMainThread = out.onMainThread && OnMainThread();
            },
            [&out, onProgress](int percent) {
                // Recorded before onProgress is called, because that function may destroy the
                // owner and the download with it. Nothing captured here is touched after it
                // returns.
                out.progress.push_back(percent);
                out.onMainThread = out.onMainThread && OnMainThread();
                if (onProgress)
                    onProgress(percent);
            });
        return download;
    }

    // Known texts for the messages the transfers hand to their callers.
    testsupport::MessageOverride FMessages {
        { msgRequestFileDownloadError, "File download failed" },
        { msgImportDesignDownloadImageError, "Failed to download image." },
        { msgConnectionNetworkError, "Network connection error." },
        { msgServiceReplyUnreadable, "The service sent a reply that could not be read." },
        { msgDownloadTooLarge, "Larger than %d MB." },
    };
    testsupport::TempFolder FTargets;
};

TEST_F(TransferTest, ADownloadReportsProgressAndLandsInTheTargetFile)
{
    const QByteArray content = Pattern(200 * 1024);
    const QString url = Serve("big.bin", content);
    // Qt reports download progress at most about every 100 ms: pieces 40 ms apart give
    // several reports.
    StandInFault slow = MakeFault(StandInFault::Slow, 40);
    // 200 KB in pieces of 16 KB make 13 pieces, about half a second at 40 ms each, which leaves
    // room for several reports.
    slow.chunkBytes = 16 * 1024;
    FServer.injectFault(slow);

    // The target's folder does not exist yet: one level is made.
    const QString target = FTargets.file("new/big.bin");
    TDownloadOutcome out;
    QPointer<TFileDownload> download = StartDownload(url, target, out);
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }, 15000));
    EXPECT_EQ(out.successes, 1);
    EXPECT_EQ(out.fileName, target);
    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(FolderEntries(FTargets.file("new")), QStringList { "big.bin" }) << "no temporary file left";
    EXPECT_TRUE(out.onMainThread);

    ASSERT_GE(out.progress.size(), 2u) << ::testing::PrintToString(out.progress);
    EXPECT_LT(out.progress.front(), 100) << "a slow body reports steps before its end";
    // Sorted, together with no equal neighbours below, means strictly rising: 40, 40, 100 would
    // pass this check but not the next.
    EXPECT_TRUE(std::is_sorted(out.progress.begin(), out.progress.end()));
    EXPECT_EQ(out.progress.back(), 100);
    EXPECT_EQ(std::adjacent_find(out.progress.begin(), out.progress.end()), out.progress.end())
        << "each percentage once";

    // The component is still alive while it delivers, so its end needs a wait of its own.
    EXPECT_TRUE(waitUntil([&] { return download.isNull(); })) << "the component frees itself";
    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].queryValue("clientversion"), "3.6.2.1");
    EXPECT_EQ(rec[0].queryValue("name"), "big.bin");
}

TEST_F(TransferTest, ANameClashReplacesOrNumbersAndReportsTheNameWritten)
{
    const QByteArray content = "new content";
    const QString url = Serve("report.pdf", content);
    // A directory at a path stands for a file that cannot be deleted.
    const struct {
        const char* name;
        QString target;
        QStringList blocked;     // made directories: these names cannot be replaced
        QStringList present;     // plain files that exist beforehand
        // A number goes in front of the last dot, so "a.tar.gz" becomes "a.tar(1).gz", and it
        // counts up until a name is free: with "report(1).pdf" taken, "report(2).pdf" is written.
        // A file that can be replaced is overwritten and not numbered.
        QString written;
    } cases[] = {
        { "no clash", "report.pdf", {}, {}, "report.pdf" },
        { "replaceable file", "report.pdf", {}, { "report.pdf" }, "report.pdf" },
        { "undeletable", "report.pdf", { "report.pdf" }, {}, "report(1).pdf" },
        { "undeletable, first number taken", "report.pdf", { "report.pdf" }, { "report(1).pdf" }, "report(2).pdf" },
        { "without extension", "report", { "report" }, {}, "report(1)" },
        { "two dots", "a.tar.gz", { "a.tar.gz" }, {}, "a.tar(1).gz" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = FTargets.file(QStringLiteral("case%1").arg(++n));
        QDir().mkpath(folder);
        // The directory gets a folder inside it, since an empty directory could be removed and
        // would then no longer block the name.
        for (const QString& b : c.blocked)
            QDir().mkpath(folder + "/" + b + "/inside");
        for (const QString& p : c.present)
            FTargets.write(QStringLiteral("case%1/").arg(n) + p, "old");

        TDownloadOutcome out;
        StartDownload(url, folder + "/" + c.target, out);
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
        EXPECT_EQ(out.successes, 1) << qPrintable(out.message);
        // The name reported is the one written, not the one asked for. A caller that opens the
        // file has to use this name.
        EXPECT_EQ(out.fileName, folder + "/" + c.written);
        EXPECT_EQ(readFile(folder + "/" + c.written), content);
        for (const QString& p : c.present) {
            // A file already there under any name other than the one written must keep its bytes.
            // The replaced file is left out, as its content was checked above.
            if (p != c.written) {
                EXPECT_EQ(readFile(folder + "/" + p), "old") << qPrintable(p);
            }
        }
        // The blocked directories are still in the folder, so the listing is searched for the mark
        // of a temporary file instead of being compared as a whole.
        EXPECT_FALSE(FolderEntries(folder).join(',').contains(".part"));
    }
}

TEST_F(TransferTest, WithoutAutoRenameAnUndeletableTargetFailsTheDownload)
{
    const QString url = Serve("report.pdf", "new content");
    QDir().mkpath(FTargets.file("report.pdf/inside"));
    auto* r = new TFileDownloader(url);
    // Both settings are made before Start, as the request then runs on another thread. With
    // renaming off, a blocked name ends in failure where the previous test got "report(1).pdf".
    r->SetAutoRename(false);
    r->SetSavePath(FTargets.file("report.pdf"));
    int completed = 0, failed = 0;
    r->OnCompleteProc = [&] { ++completed; };
    // The handler gets the request itself, so the message is read here, while the request is sure
    // to exist.
    r->OnFailed = [&](TDownloader* sender) {
        ++failed;
        EXPECT_EQ(sender, r);
        EXPECT_TRUE(sender->ErrorMessage().contains("Cannot replace")) << qPrintable(sender->ErrorMessage());
    };
    r->Start();
    ASSERT_TRUE(waitUntil([&] { return completed + failed > 0; }));
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(completed, 0);
    // The listing includes directories, so the single entry is the blocking one made above.
    EXPECT_EQ(FolderEntries(FTargets.path()), QStringList { "report.pdf" }) << "nothing else written";
}

TEST_F(TransferTest, AnInterruptedDownloadLeavesTheOldFileAndNoPartialOne)
{
    const QByteArray content = Pattern(64 * 1024);
    const QString url = Serve("data.bin", content);
    const struct {
        const char* name;
        std::optional<StandInFault> fault;
        QString url;
        bool destroyOwner;   // the owner goes while the body arrives: a cancel
    } cases[] = {
        { "dropped", MakeFault(StandInFault::Drop), url, false },
        { "truncated", MakeFault(StandInFault::Truncate), url, false },
        { "not found", std::nullopt, Url("/transfer/file?name=missing.bin"), false },
        { "server error", MakeFault(StandInFault::Status, 0, 500), url, false },
        { "owner destroyed", MakeFault(StandInFault::Slow, 30), url, true },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = FTargets.file(QStringLiteral("case%1").arg(++n));
        // The target exists beforehand, so each row can show that the old bytes survive until a
        // complete download replaces them.
        const QString target = FTargets.write(QStringLiteral("case%1/data.bin").arg(n), "the old file");
        FServer.clearFaults();
        if (c.fault) {
            StandInFault f = *c.fault;
            // 64 KB in pieces of 4096 bytes make 16 pieces. At 30 ms each the body takes close to
            // half a second, so the first progress report comes while most rows' worth of waiting
            // is still ahead and the owner can be destroyed in mid-transfer.
            f.chunkBytes = 4096;
            FServer.injectFault(f);
        }
        // A bare pointer because two places may end it: the progress callback in the cancel row,
        // or the delete after the checks in the other rows. Exactly one of them runs when a row
        // completes.
        auto* owner = new QObject;
        TDownloadOutcome out;
        QPointer<TFileDownload> download = StartDownload(c.url, target, out, owner, [&](int) {
            if (c.destroyOwner)
                delete owner;   // from inside a progress delivery
        });
        if (c.destroyOwner) {
            ASSERT_TRUE(waitUntil([&] { return !out.progress.empty(); }));
            EXPECT_TRUE(download.isNull()) << "the component goes with its owner";
            ASSERT_TRUE(AllRequestsGone());
            EXPECT_EQ(out.deliveries(), 0) << "nothing after a cancel";
            // The report that destroyed the owner is the last one: further pieces must not reach a
            // component that is gone.
            EXPECT_EQ(out.progress.size(), 1u);
        } else {
            ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
            EXPECT_EQ(out.failures, 1);
            EXPECT_EQ(out.successes, 0);
            EXPECT_EQ(out.message, "File download failed");
            EXPECT_TRUE(out.onMainThread);
            ASSERT_TRUE(AllRequestsGone());
            // Counted again once the requests are gone, because a second delivery could arrive
            // only after the wait above had ended.
            EXPECT_EQ(out.deliveries(), 1) << "one delivery only";
            delete owner;
        }
        EXPECT_EQ(readFile(target), "the old file");
        EXPECT_EQ(FolderEntries(folder), QStringList { "data.bin" }) << "no temporary file left";
    }
}

TEST_F(TransferTest, AnEmptyAddressFailsWithoutTraffic)
{
    TDownloadOutcome out;
    StartDownload(QString(), FTargets.file("x.bin"), out);
    // The failure is awaited and not expected inside the call, so the test holds whether it is
    // delivered at once or by a later event.
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }));
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.message, "File download failed");
    EXPECT_TRUE(FServer.recorded().empty());
    // Not even an empty file may be left where the target would have been.
    EXPECT_FALSE(QFile::exists(FTargets.file("x.bin")));
}

TEST_F(TransferTest, AMemoryDownloadHandsOverTheData)
{
    const QByteArray content = Pattern(50000);
    const struct {
        const char* name;
        QString url;
        bool succeeds;
    } cases[] = {
        { "served", Serve("mem.bin", content), true },
        { "not found", Url("/transfer/file?name=none.bin"), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray kept;
        QString message;
        int deliveries = 0;
        // -1 stands for no report at all, which differs from a report of 0 percent.
        int lastPercent = -1;
        QPointer<TMemoryDownloader> d = new TMemoryDownloader;
        d->Download(
            c.url, [&](const QByteArray& data) { kept = data; ++deliveries; },
            [&](const QString& m) { message = m; ++deliveries; }, [&](int p) { lastPercent = p; });
        // Waits for the component's end as well as the delivery, so the bytes compared below are
        // read after the download that supplied them is gone.
        ASSERT_TRUE(waitUntil([&] { return deliveries > 0 && d.isNull(); }));
        ASSERT_TRUE(AllRequestsGone());
        EXPECT_EQ(deliveries, 1);
        if (c.succeeds) {
            EXPECT_EQ(kept, content) << "the copy outlives the request";
            EXPECT_EQ(lastPercent, 100);
        } else {
            EXPECT_EQ(message, "File download failed");
        }
    }
}

// A PNG of grey pixels made byte by byte, whatever its size: its rows of zeros deflate to
// next to nothing, so a large one weighs little.
QByteArray GreyPng(quint32 width, quint32 height)
{
    // Builds one PNG chunk: the length of the data, the four-letter type, the data and a checksum.
    // The checksum covers type and data but not the length, which is why the two are joined in
    // body first.
    const auto chunk = [](const char* type, const QByteArray& data) {
        QByteArray out;
        // Highest byte first, as PNG requires: a length of 13 is written as 0, 0, 0, 13.
        for (int b = 3; b >= 0; --b)
            out += char((quint32(data.size()) >> (8 * b)) & 0xFF);
        const QByteArray body = QByteArray(type, 4) + data;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
        out += body;
        for (int b = 3; b >= 0; --b)
            out += char((crc >> (8 * b)) & 0xFF);
        return out;
    };
    QByteArray header;
    // Width comes before height, each as four bytes with the highest first: 6000 is 0x1770 and
    // becomes 00 00 17 70.
    for (const quint32 v : { width, height })
        for (int b = 3; b >= 0; --b)
            header += char((v >> (8 * b)) & 0xFF);
    // The length is given explicitly because the text contains zero bytes, which would otherwise
    // end it after the first byte.
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey, no interlace
    // Each row has one filter byte in front of its pixels, hence width + 1. For 6000 by 6000 that
    // makes 36,006,000 zero bytes before packing.
    const QByteArray rows(qsizetype(height) * (width + 1), '\0');
    QByteArray packed(qsizetype(compressBound(uLong(rows.size()))), '\0');
    // Passed in as the room available and changed by compress2 to the bytes used, so the buffer
    // has to be cut to it afterwards. compressBound gives enough room for the worst case.
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.constData()),
              uLong(rows.size()), 9);
    packed.resize(qsizetype(packedSize));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", packed) + chunk("IEND", {});
}

// A picture downloaded to be shown (a notice's picture, a library's thumbnail, an avatar)
// has a bound of its own and is read as a picture on the request's thread: a picture
// heavier than a picture may be, one whose pixels would fill memory, and what is no
// picture at all fail, by the image loader, by a download of a picture into memory and by
// one into a file, which then keeps nothing.
TEST_F(TransferTest, PictureDownloadsAreBoundedAndReadAsPictures)
{
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 200, 30, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    // Noise does not pack: a real picture, heavier than the bound.
    QImage noise(1400, 1400, QImage::Format_ARGB32);
    // The colours come from a fixed formula and not from a random source, so the picture weighs
    // the same on every run.
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgba((x * 7919 + y * 104729) & 0xFF, (x * y + 13) & 0xFF, (x ^ (y * 31)) & 0xFF, 255));
    QByteArray heavy;
    QBuffer heavyBuffer(&heavy);
    heavyBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noise.save(&heavyBuffer, "PNG", 100));
    // These two checks keep the rows apart: the noise must be over the byte limit, and the grey
    // picture must be under it, so that only its 36 million pixels can be the reason it is
    // refused.
    ASSERT_GT(heavy.size(), MaxPictureBytes);
    const QByteArray vast = GreyPng(6000, 6000);
    ASSERT_LT(vast.size(), MaxPictureBytes);

    const struct {
        const char* name;
        QString url;
        bool succeeds;
        // Only the picture that is too heavy gets a text naming the bound. One with too many
        // pixels fails with the same text as something that is no picture.
        QString memoryFailure;   // the message of a picture download into memory
    } cases[] = {
        { "a picture", Serve("pic.png", png), true, QString() },
        { "no picture", Serve("notes.txt", "just words"), false, "File download failed" },
        { "a page", Serve("page.html", "<html><body>502 Bad Gateway</body></html>"), false, "File download failed" },
        { "not found", Url("/transfer/file?name=none.png"), false, "File download failed" },
        { "heavier than a picture may be", Serve("heavy.png", heavy), false, "Larger than 4 MB." },
        { "more pixels than a picture may have", Serve("vast.png", vast), false, "File download failed" },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QImage image;
            QString message;
            int deliveries = 0;
            auto* loader = new TImageLoader;
            loader->Load(c.url, [&](const QImage& i) { image = i; ++deliveries; },
                         [&](const QString& m) { message = m; ++deliveries; });
            ASSERT_TRUE(waitUntil([&] { return deliveries > 0; }));
            // The callbacks refer to locals of this block, so the requests have to be gone before
            // it ends. The wait also gives a second delivery the chance to show.
            ASSERT_TRUE(AllRequestsGone());
            EXPECT_EQ(deliveries, 1);
            if (c.succeeds) {
                EXPECT_EQ(image.size(), QSize(7, 5));
                EXPECT_EQ(image.pixel(3, 2), qRgba(10, 200, 30, 255));
            } else {
                // The image loader reports one text for every cause, even for a picture that is
                // too heavy.
                EXPECT_EQ(message, "Failed to download image.");
            }
        }
        {
            QByteArray kept;
            QString message;
            int deliveries = 0;
            (new TMemoryDownloader)
                ->Download(c.url, [&](const QByteArray& data) { kept = data; ++deliveries; },
                           [&](const QString& m) { message = m; ++deliveries; }, {}, TDownloadKind::Picture);
            ASSERT_TRUE(waitUntil([&] { return deliveries > 0; }));
            ASSERT_TRUE(AllRequestsGone());
            // The bytes are handed over as they were sent. They are read as a picture only to
            // check them, not written out anew.
            EXPECT_EQ(kept, c.succeeds ? png : QByteArray());
            EXPECT_EQ(message, c.memoryFailure);
        }
        {
            // The folder does not exist yet and differs from row to row. The counter is raised
            // here only, once per row.
            const QString target = FTargets.file(QStringLiteral("pictures%1/avatar.png").arg(++n));
            int deliveries = 0;
            auto* download = new TFileDownloader(c.url);
            download->SetSavePath(target);
            // Turns an ordinary file download into one that must be a picture. It has to come
            // before Start, as the check is part of the running request.
            ExpectPicture(download);
            download->OnCompleteProc = [&] { ++deliveries; };
            // Failures count 100 and completions 1, so a single number shows both kind and count:
            // 101 would mean one of each, 200 two failures.
            download->OnFailedProc = [&] { deliveries += 100; };
            download->Start();
            ASSERT_TRUE(waitUntil([&] { return deliveries > 0; }));
            ASSERT_TRUE(AllRequestsGone());
            EXPECT_EQ(deliveries, c.succeeds ? 1 : 100);
            EXPECT_EQ(readFile(target), c.succeeds ? png : QByteArray());
            // A failed row expects an empty list, which QDir gives both for an empty folder and
            // for one that does not exist.
            EXPECT_EQ(FolderEntries(QFileInfo(target).path()), c.succeeds ? QStringList { "avatar.png" } : QStringList {})
                << "nothing left beside it";
        }
    }
}

namespace {

// Ends with an empty token and not with the one set before, so two of these scopes must not be
// nested.
struct TokenScope {
    explicit TokenScope(const QString& token) { SetHttpToken(token); }
    ~TokenScope() { SetHttpToken(QString()); }
};

struct TUploadOutcome {
    int successes = 0;
    int failures = 0;
    TWireJson reply;
    QString message;
    std::vector<int> progress;
    bool onMainThread = true;
    int deliveries() const { return successes + failures; }
};

// An upload through the service client whose outcome lands in `out`; the running call.
QPointer<TServiceCall> StartUpload(TServiceRequest request, const THeaderParams& params, TUploadOutcome& out,
                                   QObject* owner, bool showIndicator = false)
{
    // Method, body kind and progress callback are set here, so a caller supplies only the address
    // and the parameters. The callback refers to the outcome, which has to outlive the call.
    request.Post().Body(TServiceBody::Upload).Params(params).Busy(showIndicator).Progress([&out](int percent) {
        out.progress.push_back(percent);
        out.onMainThread = out.onMainThread && OnMainThread();
    });
    TServiceClient::Send(owner, std::move(request), [&out](const TServiceResult& AResult) {
        // The condition picks one of the two counters itself, not a copy of it, and the increment
        // acts on that counter.
        ++(AResult.Succeeded() ? out.successes : out.failures);
        out.reply = AResult.Reply;
        out.message = AResult.Message;
        out.onMainThread = out.onMainThread && OnMainThread();
    });
    // Looked up after Send. The result is null if no call is left under the owner, and turns null
    // later when the call ends.
    const auto calls = owner->findChildren<TServiceCall*>(Qt::FindDirectChildrenOnly);
    return calls.isEmpty() ? nullptr : calls.back();
}

// The stand-in as the service API, for the uploads of one test.
struct ApiScope {
    explicit ApiScope(const StandInServer& server)
    {
        // The host comes first, because RefreshURLs builds the service addresses from it.
        SetServiceAddress(TServiceAddress::saIntlApiHost, server.baseUrl());
        TURLHelper::RefreshURLs(mslEnglish);
    }
    ~ApiScope() { SetServiceAddress(TServiceAddress::saIntlApiHost, QString()); }
};

TServiceRequest ApiUpload(const QString& path)
{
    return TServiceRequest::Below(TWireAddress::ApiBase, path);
}

} // namespace

TEST_F(TransferTest, AnUploadSendsFieldsAndFilesAndHandsOverTheWholeReply)
{
    // Large enough to be sent in many pieces, and patterned so that a piece lost or moved on the
    // way shows in the comparison.
    const QByteArray content = Pattern(300 * 1024);
    const QString path = FTargets.write("photo one.png", content);
    TokenScope token("tok-1");
    QWidget form;
    form.resize(300, 200);

    ApiScope api(FServer);
    TUploadOutcome out;
    QPointer<TServiceCall> upload
        = StartUpload(ApiUpload("/transfer/upload"),
                      { MakeHeaderParam("title", QString::fromUtf8("M\u00fcnster & more")), MakeHeaderParam("count", 3),
                        MakeHeaderParam("flag", true), MakeHeaderParam("file", path, TParamValueKind::FhFile),
                        MakeHeaderParam("  ", "no name, not sent") },
                      out, &form, true);
    EXPECT_EQ(ProgressIndicator()->Parent(), &form) << "busy over the owner until sending begins";
    ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }, 15000));
    ASSERT_EQ(out.successes, 1) << qPrintable(out.message);
    EXPECT_TRUE(out.onMainThread);
    EXPECT_EQ(ProgressIndicator()->Parent(), nullptr);
    ASSERT_FALSE(out.progress.empty());
    EXPECT_EQ(out.progress.back(), 100) << ::testing::PrintToString(out.progress);
    EXPECT_TRUE(std::is_sorted(out.progress.begin(), out.progress.end()));
    EXPECT_TRUE(waitUntil([&] { return upload.isNull(); }));

    // The whole envelope, as the service sent it.
    EXPECT_EQ(out.reply.value("code", -1), 0);
    ASSERT_TRUE(out.reply.contains("payload"));
    // A reference into the recorded reply, used again for the download at the end, so the outcome
    // must not be changed in between.
    const TWireJson& file = out.reply["payload"]["files"][0];
    EXPECT_EQ(file.value("field", ""), "file");
    EXPECT_EQ(file.value("filename", ""), "photo one.png");
    EXPECT_EQ(file.value("size", qint64(0)), content.size());

    const auto rec = FServer.recorded();
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].method, "POST");
    EXPECT_EQ(rec[0].queryValue("Token"), "tok-1");
    EXPECT_EQ(rec[0].queryValue("clientversion"), "3.6.2.1");
    // The exact list proves three things: the blank name was not sent, the file is not repeated as
    // a field, and the umlaut travels as the two UTF-8 bytes C3 BC.
    EXPECT_EQ(rec[0].fields, (StandInPairs { { "title", "M\xC3\xBCnster & more" }, { "count", "3" }, { "flag", "True" } }));
    ASSERT_EQ(rec[0].files.size(), 1u);
    EXPECT_EQ(rec[0].files[0].content, content.toStdString());

    // What the stand-in kept reads back through a download.
    QByteArray back;
    auto* d = new TMemoryDownloader;
    d->Download(Url("/transfer/file?name=") + QString::fromStdString(file.value("name", "")),
                [&](const QByteArray& data) { back = data; }, [&](const QString& m) { back = m.toUtf8(); });
    // A failure puts its message into the same buffer, so the wait ends either way and the
    // comparison shows the message instead of running into the time limit.
    ASSERT_TRUE(waitUntil([&] { return !back.isEmpty(); }));
    EXPECT_EQ(back, content);
}

TEST_F(TransferTest, AFailedUploadHandsOverOneMessage)
{
    const QString file = FTargets.write("a.txt", "words");
    ApiScope api(FServer);
    // A host that nobody configured: no address at all.
    const TServiceRequest nowhere(TServiceAddress::saSupportChatGroup, QString());
    // Checks the premise of the last row: the request really has no address. With one, that row
    // would test a failed connection instead.
    ASSERT_TRUE(nowhere.URL().isEmpty());
    const struct {
        const char* name;
        TServiceRequest url;
        THeaderParams params;
        std::optional<StandInFault> fault;
        QString message;
        bool reachesService;
    } cases[] = {
        { "refused by the service",
          ApiUpload("/transfer/upload"),
          { MakeHeaderParam("title", "no file") },
          std::nullopt,
          "No file received.",
          true },
        { "server error",
          ApiUpload("/transfer/upload"),
          { MakeHeaderParam("f", file, TParamValueKind::FhFile) },
          MakeFault(StandInFault::Status, 0, 500),
          "Network connection error.",
          true },
        { "reply not JSON",
          ApiUpload("/transfer/upload"),
          { MakeHeaderParam("f", file, TParamValueKind::FhFile) },
          MakeFault(StandInFault::Garble),
          "The service sent a reply that could not be read.",
          true },
        { "connection dropped",
          ApiUpload("/transfer/upload"),
          { MakeHeaderParam("f", file, TParamValueKind::FhFile) },
          MakeFault(StandInFault::Drop),
          "Network connection error.",
          true },
        { "file missing",
          ApiUpload("/transfer/upload"),
          { MakeHeaderParam("f", FTargets.file("gone.txt"), TParamValueKind::FhFile) },
          std::nullopt,
          "Network connection error.",
          false },
        { "empty address",
          nowhere,
          { MakeHeaderParam("f", file, TParamValueKind::FhFile) },
          std::nullopt,
          "Network connection error.",
          false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FServer.clearFaults();
        FServer.clearRecorded();
        if (c.fault)
            FServer.injectFault(*c.fault);
        TUploadOutcome out;
        // Declared after the outcome and so destroyed before it. If a check leaves the loop early,
        // the owner takes a running call along while the outcome it writes to still exists.
        QObject owner;
        QPointer<TServiceCall> upload = StartUpload(c.url, c.params, out, &owner);
        // Waits for the call's end too, which shows that every kind of failure releases the call
        // and not only a normal reply.
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0 && upload.isNull(); }));
        ASSERT_TRUE(AllRequestsGone());
        EXPECT_EQ(out.failures, 1);
        EXPECT_EQ(out.successes, 0);
        EXPECT_EQ(out.message, c.message);
        EXPECT_TRUE(out.onMainThread);
        EXPECT_EQ(FServer.recorded().size(), c.reachesService ? 1u : 0u);
    }
}

TEST_F(TransferTest, ADownloaderCallsItsEventsBeforeItsClosuresAndNothingAfterACancel)
{
    const QByteArray content = Pattern(20000);
    const QString url = Serve("events.bin", content);
    std::vector<std::string> order;
    QByteArray received;
    auto* r = new TMemoryDownload(url);
    // Both the event, which names its sender, and the closure, which does not, are set for the
    // same step, so the recorded order shows which is called first.
    r->OnProgress = [&](TDownloader* sender, int percent) {
        EXPECT_EQ(sender, r);
        order.push_back("event " + std::to_string(percent));
    };
    r->OnProgressProc = [&](int percent) { order.push_back("closure " + std::to_string(percent)); };
    r->OnComplete = [&](TDownloader* sender) {
        // The bytes are copied while the handler runs, because the request does not outlive its
        // deliveries.
        received = static_cast<TMemoryDownload*>(sender)->MemoryStream();
        order.emplace_back("complete event");
    };
    r->OnCompleteProc = [&] { order.emplace_back("complete closure"); };
    r->Start();
    ASSERT_TRUE(AllRequestsGone());
    EXPECT_EQ(received, content);
    // Only the last four entries are fixed. How many progress reports come before them depends on
    // timing, so the checks count from the end.
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[order.size() - 4], "event 100");
    EXPECT_EQ(order[order.size() - 3], "closure 100");
    EXPECT_EQ(order[order.size() - 2], "complete event");
    EXPECT_EQ(order.back(), "complete closure");

    // Cancelled while the service holds its answer: nothing arrives, the request still goes.
    FServer.injectFault(MakeFault(StandInFault::Delay, 3000));
    int deliveries = 0;
    auto* cancelled = new TFileDownloader(url);
    cancelled->SetSavePath(FTargets.file("cancelled.bin"));
    cancelled->OnCompleteProc = [&] { ++deliveries; };
    cancelled->OnFailedProc = [&] { ++deliveries; };
    cancelled->Start();
    ASSERT_TRUE(FServer.waitForRequests(2, 5000));
    cancelled->Cancel();
    ASSERT_TRUE(AllRequestsGone(2500)) << "the cancel ends the exchange before the answer";
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(FolderEntries(FTargets.path()).isEmpty());
}

// A download beyond the bound of its kind ends and says so: the target keeps its old
// bytes and nothing is left beside it; below the bound the data arrives whole.
TEST_F(TransferTest, ADownloadBeyondItsBoundIsRefusedWithoutHarm)
{
    SetDownloadByteLimit(qint64(1) << 20);
    // The limit applies to downloads in general, so it has to be reset on every way out, including
    // the early return of a failed ASSERT.
    const auto restore = qScopeGuard([] { SetDownloadByteLimit(0); });
    const QByteArray large = Pattern(3 << 20);
    // 900 KB is 921,600 bytes, below the limit of 1,048,576, while the large body is three times
    // the limit.
    const QByteArray small = Pattern(900 * 1024);
    const QString largeUrl = Serve("large.bin", large);
    StandInFault slow = MakeFault(StandInFault::Slow, 5);
    // Four pieces of 256 KB make exactly the limit, so the fifth of twelve is the first to exceed
    // it and the download should end well before the body does.
    slow.chunkBytes = 256 * 1024;
    const struct {
        const char* name;
        QString url;
        std::optional<StandInFault> fault;
        bool fits;
    } cases[] = {
        { "announced", largeUrl, std::nullopt, false },
        { "sent slowly in pieces", largeUrl, slow, false },
        { "within the bound", Serve("small.bin", small), std::nullopt, true },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FServer.clearFaults();
        if (c.fault)
            FServer.injectFault(*c.fault);
        const QString folder = FTargets.file(QStringLiteral("bound%1").arg(++n));
        // The old file makes harm visible: had the refused bytes gone straight into the target,
        // its former content would be lost.
        const QString target = FTargets.write(QStringLiteral("bound%1/data.bin").arg(n), "the old file");
        TDownloadOutcome out;
        StartDownload(c.url, target, out);
        ASSERT_TRUE(waitUntil([&] { return out.deliveries() > 0; }, 30000));
        ASSERT_TRUE(AllRequestsGone());
        if (c.fits) {
            EXPECT_EQ(out.successes, 1);
            EXPECT_EQ(readFile(target), small);
        } else {
            EXPECT_EQ(out.failures, 1);
            // The number is the limit in whole megabytes, 1,048,576 bytes giving 1, put in place
            // of %d in the message.
            EXPECT_EQ(out.message, "Larger than 1 MB.");
            EXPECT_EQ(readFile(target), "the old file");
        }
        EXPECT_EQ(FolderEntries(folder), QStringList { "data.bin" }) << "no temporary file left";
    }

    QByteArray kept;
    QString message;
    int deliveries = 0;
    auto* memory = new TMemoryDownloader;
    // The same limit holds for downloads into memory. The empty last argument leaves out the
    // progress callback, which is optional.
    memory->Download(largeUrl, [&](const QByteArray& data) { kept = data; ++deliveries; },
                     [&](const QString& m) { message = m; ++deliveries; }, {});
    ASSERT_TRUE(waitUntil([&] { return deliveries > 0; }, 30000));
    // A refused download hands over nothing, not even the part that had arrived before the limit
    // was passed.
    EXPECT_TRUE(kept.isEmpty());
    EXPECT_EQ(message, "Larger than 1 MB.");
}

} // namespace
