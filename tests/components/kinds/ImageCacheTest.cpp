/*
 * Exercises a cache that decodes picture files once per content and hands out shared pointers to
 * the result. Entries are keyed by the MD5 of the bytes, not by path; each successful request adds
 * a reference, DecrementReference gives one back, and the last one frees the picture. The tests
 * follow that count through sharing, changed files, unreadable input and several threads at once,
 * each with its own cache and temporary folder.
 */
#include "KindsTestSupport.h"
#include "PictureKindsTestSupport.h"

#include "Tavren/LogCapture.h"
#include "Tavren/Tavren.SystemUtils.h"
#include "components/kinds/UWireImageCache.h"
#include "support/TestSupport.h"

#include <QImageReader>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

TEST(ImageCache, SharesOneBitmapPerContentAndFreesItWithTheLastReference)
{
    testsupport::TempFolder dir;
    const QByteArray red = MakePng(8, 6, Qt::red);
    const QString a = dir.write(QStringLiteral("a.png"), red);
    const QString b = dir.write(QStringLiteral("copy of a.png"), red);
    const QString key = GetFileMD5(a);
    ASSERT_EQ(key.size(), 32);
    TWireImageCache cache;
    // Started before the first request, so the list compared at the end is the complete log.
    TLogCapture log;

    const QImage* first = cache.GetBitmap(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), QSize(8, 6));
    // The same bytes under another name: the same bitmap, no second decode.
    EXPECT_EQ(cache.GetBitmap(b), first);
    // A lookup by key takes a reference too, hence the count of 3 below.
    EXPECT_EQ(cache.GetBitmapByMD5(key), first);
    EXPECT_EQ(cache.RefCount(key), 3);
    EXPECT_EQ(cache.Count(), 1);

    cache.DecrementReference(first);
    cache.DecrementReference(first);
    EXPECT_EQ(cache.RefCount(key), 1);
    // Nothing, or a picture the cache never handed out, changes nothing.
    const QImage foreign(*first);
    cache.DecrementReference(nullptr);
    cache.DecrementReference(&foreign);
    EXPECT_EQ(cache.RefCount(key), 1);
    cache.DecrementReference(first);
    EXPECT_EQ(cache.Count(), 0);
    // The key alone cannot bring the picture back: once freed, it has to be requested by file
    // again.
    EXPECT_EQ(cache.GetBitmapByMD5(key), nullptr);
    EXPECT_EQ(log.Messages(), (QStringList{QStringLiteral("Add image: %1, Count: 1").arg(key),
                                           QStringLiteral("Reference image: %1, Count: 2").arg(key),
                                           QStringLiteral("Reference image: %1, Count: 3").arg(key),
                                           QStringLiteral("Free image: %1").arg(key)}));
}

TEST(ImageCache, ChangedContentGetsItsOwnEntry)
{
    testsupport::TempFolder dir;
    const QString file = dir.write(QStringLiteral("p.png"), MakePng(4, 4, Qt::red));
    TWireImageCache cache;
    const QImage* before = cache.GetBitmap(file);
    // Same path, other bytes, therefore another MD5 and a second entry beside the first.
    dir.write(QStringLiteral("p.png"), MakePng(4, 4, Qt::blue));
    const QImage* after = cache.GetBitmap(file);
    ASSERT_TRUE(before && after);
    EXPECT_NE(before, after);
    EXPECT_EQ(cache.Count(), 2);
    // The old picture lives on until it is given back.
    EXPECT_EQ(QColor(before->pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(after->pixel(0, 0)), QColor(Qt::blue));
    // Given back only after the pixels were read; the pointer must not be used once its last
    // reference is gone.
    cache.DecrementReference(before);
    cache.DecrementReference(after);
    EXPECT_EQ(cache.Count(), 0);
}

TEST(ImageCache, BadFilesGiveNoPictureAndLeaveTheCacheAsItWas)
{
    testsupport::TempFolder dir;
    const QByteArray png = MakePng(64, 64, Qt::green);
    // The 33 bytes of the header-only row are the 8 byte signature and the 25 byte IHDR chunk, so
    // the size is readable but there are no pixels. The wide row has only 200,000 pixels but one
    // very long side.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.png", QByteArray()},
        {"text.png", QByteArray("this is not a picture at all")},
        {"truncated.png", png.left(png.size() / 2)},
        {"header-only.png", png.left(33)},
        // A header that announces 30,000 x 30,000 pixels is refused before any decoding.
        {"huge.png", MakePngHeaderOnly(30000, 30000)},
        {"wide.png", MakePngHeaderOnly(100000, 2)},
    };
    TWireImageCache cache;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = dir.write(QString::fromLatin1(k.name), k.bytes);
        EXPECT_EQ(cache.GetBitmap(file), nullptr);
        EXPECT_EQ(cache.Count(), 0);
    }
    EXPECT_EQ(PeekWireImageSize(MakePngHeaderOnly(30000, 30000)), QSize(30000, 30000));
    EXPECT_TRUE(DecodeWireImage(MakePngHeaderOnly(30000, 30000)).isNull());
    // The decoder's own allocation ceiling is set as well.
    EXPECT_GT(QImageReader::allocationLimit(), 0);
    EXPECT_LE(QImageReader::allocationLimit(), 256);

    TLogCapture log;
    EXPECT_EQ(cache.GetBitmap(dir.file(QStringLiteral("missing.png"))), nullptr);
    EXPECT_EQ(cache.GetBitmap(dir.path()), nullptr); // a folder
    EXPECT_EQ(cache.GetBitmap(QString()), nullptr);
    EXPECT_TRUE(log.Messages().isEmpty());
}

TEST(ImageCache, ThreadsAskingForOneNewPictureShareOneEntry)
{
    testsupport::TempFolder dir;
    const QString file = dir.write(QStringLiteral("shared.png"), MakePng(200, 120, Qt::magenta));
    TWireImageCache cache;
    constexpr int kThreads = 8;
    // One slot per thread, sized beforehand, so the threads write without a lock.
    std::vector<const QImage*> got(kThreads, nullptr);
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    // The index is captured by value because the loop goes on changing it. The gate holds the
    // threads until all are started, so that their requests overlap.
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            got[size_t(i)] = cache.GetBitmap(file);
        });
    go = true;
    // Joining comes first: only then are the slots complete and safe to read.
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(got[0], nullptr);
    for (const QImage* g : got)
        EXPECT_EQ(g, got[0]);
    EXPECT_EQ(cache.Count(), 1);
    // Threads that found the picture already there must count as well, or the releases below would
    // free it too early.
    EXPECT_EQ(cache.RefCount(GetFileMD5(file)), kThreads);
    for (const QImage* g : got)
        cache.DecrementReference(g);
    EXPECT_EQ(cache.Count(), 0);
}
