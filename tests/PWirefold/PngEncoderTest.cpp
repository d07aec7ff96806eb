// The fast page picture writer: every kind of picture reads back to the same pixels, and
// the stream is valid to a strict reader (chunk sums and the zlib sum checked).
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <zlib.h>

#include "PWirefold/Export/UPngEncoder.h"

namespace {

quint32 BigEndian(const QByteArray& AData, qsizetype AAt)
{
    const auto* p = reinterpret_cast<const uchar*>(AData.constData() + AAt);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The unfiltered size of the image data, after checking every chunk's CRC and inflating the
// image data with its Adler-32 sum checked; -1 on any fault.
qint64 StrictlyInflatedSize(const QByteArray& APng, int AExpected)
{
    if (!APng.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)))
        return -1;
    QByteArray idat;
    for (qsizetype at = 8; at < APng.size();) {
        if (at + 12 > APng.size())
            return -1;
        const quint32 n = BigEndian(APng, at);
        if (at + 12 + qsizetype(n) > APng.size())
            return -1;
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(APng.constData() + at + 4), uInt(n + 4));
        if (crc != BigEndian(APng, at + 8 + n))
            return -1;
        if (APng.mid(at + 4, 4) == "IDAT")
            idat += APng.mid(at + 8, n);
        at += 12 + qsizetype(n);
    }
    QByteArray raw(AExpected + 16, Qt::Uninitialized);
    uLongf size = uLongf(raw.size());
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, reinterpret_cast<const Bytef*>(idat.constData()),
                   uLong(idat.size()))
        != Z_OK)
        return -1;
    return qint64(size);
}

// Rows of runs: the run lengths, colours and alphas the case asks for, some rows copied
// from the row above.
QImage Picture(QRandomGenerator& ARandom, int AW, int AH, QImage::Format AFormat, int AMaxRun, bool AAlpha, bool AGrey)
{
    QImage image(AW, AH, QImage::Format_ARGB32);
    quint32 palette[5];
    for (quint32& c : palette)
        c = ARandom.generate();
    for (int y = 0; y < AH; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        const auto* above = y > 0 ? reinterpret_cast<const quint32*>(image.constScanLine(y - 1)) : nullptr;
        for (int x = 0; x < AW;) {
            int run = 1 + int(ARandom.bounded(AMaxRun));
            const bool copy = above && ARandom.bounded(3) == 0;
            quint32 c = palette[ARandom.bounded(5)];
            if (AGrey) {
                const quint32 g = ARandom.bounded(256);
                c = (c & 0xFF000000u) | g << 16 | g << 8 | g;
            }
            if (!AAlpha)
                c |= 0xFF000000u;
            else if (ARandom.bounded(3) == 0)
                c &= 0x00FFFFFFu;
            for (; run-- > 0 && x < AW; ++x)
                row[x] = copy ? above[x] : c;
        }
    }
    return image.convertToFormat(AFormat);
}

TEST(PngEncoder, PicturesReadBackToTheSamePixels)
{
    struct TCase {
        int W, H, MaxRun;
        QImage::Format Format;
        bool Alpha, Grey;
    };
    const TCase cases[] = {
        {1, 1, 1, QImage::Format_ARGB32_Premultiplied, false, false},
        {1, 40, 1, QImage::Format_RGB32, false, false},
        {2, 3, 2, QImage::Format_ARGB32, true, false},
        {3, 1, 600, QImage::Format_ARGB32_Premultiplied, true, true},
        {87, 19, 1, QImage::Format_ARGB32_Premultiplied, false, false},
        {257, 9, 300, QImage::Format_ARGB32_Premultiplied, false, true},
        {700, 6, 700, QImage::Format_ARGB32_Premultiplied, false, false},
        {700, 6, 700, QImage::Format_ARGB32_Premultiplied, true, true},
        {301, 12, 40, QImage::Format_RGB888, false, false},
        {95, 30, 90, QImage::Format_RGBA8888, true, false},
        {130, 17, 8, QImage::Format_Grayscale8, false, true},
    };
    QRandomGenerator random(7);
    for (const TCase& c : cases)
        for (int round = 0; round < 25; ++round) {
            SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " format " << int(c.Format) << " round " << round);
            const QImage image = Picture(random, c.W, c.H, c.Format, c.MaxRun, c.Alpha, c.Grey);
            const QByteArray png = PngEncoder::Encode(image);
            // RGB exactly when every pixel is opaque.
            const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
            bool opaque = true;
            for (int y = 0; y < argb.height(); ++y)
                for (int x = 0; x < argb.width(); ++x)
                    opaque = opaque && qAlpha(argb.pixel(x, y)) == 255;
            ASSERT_GT(png.size(), 25);
            EXPECT_EQ(int(png[25]), opaque ? 2 : 6);
            ASSERT_EQ(StrictlyInflatedSize(png, c.H * (c.W * (opaque ? 3 : 4) + 1)), c.H * (c.W * (opaque ? 3 : 4) + 1));
            QImage back;
            ASSERT_TRUE(back.loadFromData(png, "PNG"));
            EXPECT_TRUE(back.convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32));

            // Written as RGB, a translucent picture loses its alpha as a conversion to RGB does.
            const QByteArray rgb = PngEncoder::Encode(image, true);
            ASSERT_EQ(StrictlyInflatedSize(rgb, c.H * (c.W * 3 + 1)), c.H * (c.W * 3 + 1));
            ASSERT_TRUE(back.loadFromData(rgb, "PNG"));
            EXPECT_TRUE(back.convertToFormat(QImage::Format_RGB888) == image.convertToFormat(QImage::Format_RGB888));
        }
    // Transparent pixels that equal the row above, or nothing above: still written as such.
    for (const int row : {0, 5}) {
        QImage image(9, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        for (int x = 2; x < 6; ++x)
            image.setPixel(x, row, 0);
        if (row > 0)
            image.setPixel(3, row + 1, 0);
        QImage back;
        ASSERT_TRUE(back.loadFromData(PngEncoder::Encode(image), "PNG"));
        EXPECT_TRUE(back.convertToFormat(QImage::Format_ARGB32) == image.convertToFormat(QImage::Format_ARGB32)) << row;
    }
    EXPECT_TRUE(PngEncoder::Encode(QImage()).isEmpty());
}

TEST(PngEncoder, AFlatPageIsSmall)
{
    // A white page with a grey bar: rows like the row above cost almost nothing.
    QImage page(750, 1334, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    for (int y = 100; y < 180; ++y)
        for (int x = 40; x < 700; ++x)
            page.setPixel(x, y, 0xFF808080u);
    const QByteArray png = PngEncoder::Encode(page);
    EXPECT_LT(png.size(), 30 * 1024);
    QImage back;
    ASSERT_TRUE(back.loadFromData(png, "PNG"));
    EXPECT_TRUE(back.convertToFormat(QImage::Format_ARGB32) == page.convertToFormat(QImage::Format_ARGB32));
}

} // namespace
