#include "PWirefold/Export/UPngEncoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

struct TCode {
    quint32 Bits = 0;
    quint32 Len = 0;
};

quint32 Reverse(quint32 AValue, int ABits)
{
    quint32 r = 0;
    for (int i = 0; i < ABits; ++i) {
        r = (r << 1) | (AValue & 1);
        AValue >>= 1;
    }
    return r;
}

// The fixed Huffman codes of deflate (bits reversed, as the stream is written from the
// lowest bit): literals, and each match length with its extra bits.
struct TTables {
    std::array<TCode, 256> Literal{};
    std::array<TCode, 259> Length{};
    TTables()
    {
        const auto symbol = [](int s) -> TCode {
            if (s < 144)
                return {Reverse(quint32(0x30 + s), 8), 8};
            if (s < 256)
                return {Reverse(quint32(0x190 + s - 144), 9), 9};
            if (s < 280)
                return {Reverse(quint32(s - 256), 7), 7};
            return {Reverse(quint32(0xC0 + s - 280), 8), 8};
        };
        for (int b = 0; b < 256; ++b)
            Literal[size_t(b)] = symbol(b);
        static constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int len = 3; len <= 258; ++len) {
            int i = 28;
            while (base[i] > len)
                --i;
            const TCode c = symbol(257 + i);
            Length[size_t(len)] = {c.Bits | (quint32(len - base[i]) << c.Len), c.Len + quint32(extra[i])};
        }
    }
};

const TTables& Tables()
{
    static const TTables tables;
    return tables;
}

class TBitWriter {
public:
    explicit TBitWriter(uchar* AOut) : FOut(AOut) {}
    void Put(quint32 ABits, quint32 ALen)
    {
        FAcc |= quint64(ABits) << FCount;
        FCount += ALen;
        if (FCount >= 32) {
            const quint32 word = quint32(FAcc);
            std::memcpy(FOut, &word, 4);
            FOut += 4;
            FAcc >>= 32;
            FCount -= 32;
        }
    }
    uchar* Finish()
    {
        while (FCount > 0) {
            *FOut++ = uchar(FAcc);
            FAcc >>= 8;
            FCount = FCount > 8 ? FCount - 8 : 0;
        }
        return FOut;
    }

private:
    uchar* FOut;
    quint64 FAcc = 0;
    quint32 FCount = 0;
};

// The filtered bytes as runs of pixels with one difference to the pixel above, with the
// Adler-32 sum of the zlib stream kept on the way (a run of zeros adds in one step).
class TRunCoder {
public:
    TRunCoder(TBitWriter& AWriter, int ABytesPerPixel)
        : FWriter(AWriter), FTables(Tables()), FBpp(ABytesPerPixel),
          FPixelDistance{Reverse(quint32(ABytesPerPixel - 1), 5), 5}
    {
    }
    void Byte(uchar AByte)
    {
        Flush();
        FS1 += AByte;
        FS2 += FS1;
        Literal(AByte);
    }
    // ACount pixels whose bytes differ from the row above by ADiff (lowest byte first).
    void Pixels(quint32 ADiff, quint64 ACount)
    {
        if (ADiff == 0) {
            FS2 += FS1 * ACount * quint64(FBpp);
        } else {
            for (quint64 k = 0; k < ACount; ++k)
                for (int i = 0; i < FBpp; ++i) {
                    FS1 += (ADiff >> (8 * i)) & 0xFF;
                    FS2 += FS1;
                }
        }
        if (FCount && ADiff == FDiff) {
            FCount += ACount;
            return;
        }
        Flush();
        FDiff = ADiff;
        FCount = ACount;
    }
    // At the end of each row: the sums stay far from overflowing.
    void Reduce()
    {
        FS1 %= 65521;
        FS2 %= 65521;
    }
    void Flush()
    {
        if (!FCount)
            return;
        const uchar first = uchar(FDiff);
        bool uniform = true;
        for (int i = 1; i < FBpp; ++i)
            uniform = uniform && uchar(FDiff >> (8 * i)) == first;
        const quint64 total = FCount * quint64(FBpp);
        if (uniform) {
            Literal(first);
            Copy(total - 1, {0, 5}, 1);
        } else {
            for (int i = 0; i < FBpp; ++i)
                Literal(uchar(FDiff >> (8 * i)));
            Copy(total - quint64(FBpp), FPixelDistance, quint64(FBpp));
        }
        FCount = 0;
    }
    quint32 Adler()
    {
        Reduce();
        return quint32((FS2 << 16) | FS1);
    }

private:
    void Literal(uchar AByte)
    {
        const TCode c = FTables.Literal[AByte];
        FWriter.Put(c.Bits, c.Len);
    }
    // ARest more bytes of the run, copied from ADistance back in matches of 3 to 258
    // bytes; a tail under 3 goes as literals.
    void Copy(quint64 ARest, TCode ADistance, quint64 AWritten)
    {
        quint64 done = 0;
        while (ARest - done >= 3) {
            quint64 n = std::min<quint64>(ARest - done, 258);
            const quint64 left = ARest - done - n;
            if (left == 1 || left == 2)
                n -= 3;
            const TCode c = FTables.Length[size_t(n)];
            FWriter.Put(c.Bits, c.Len);
            FWriter.Put(ADistance.Bits, ADistance.Len);
            done += n;
        }
        for (; done < ARest; ++done)
            Literal(uchar(FDiff >> (8 * ((AWritten + done) % quint64(FBpp)))));
    }

    TBitWriter& FWriter;
    const TTables& FTables;
    int FBpp;
    TCode FPixelDistance;
    quint32 FDiff = 0;
    quint64 FCount = 0;
    quint64 FS1 = 1, FS2 = 0;
};

void PutChunk(QByteArray& AOut, const char* AType, const char* AData, qsizetype ASize)
{
    const quint32 n = quint32(ASize);
    const char length[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    AOut.append(length, 4);
    const qsizetype start = AOut.size();
    AOut.append(AType, 4);
    if (ASize > 0)
        AOut.append(AData, ASize);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(AOut.constData() + start), uInt(AOut.size() - start));
    const char c[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    AOut.append(c, 4);
}

// AImage holds 32-bit pixels: 0xAARRGGBB written as RGB, or RGBA8888 written as it lies.
// Written as RGB, the first pixel that is not opaque ends the work: the result is empty.
// (The first row is looked at whole; below it each pixel is either looked at or equal to
// the one above it.)
QByteArray EncodePixels(const QImage& AImage, bool ARgba)
{
    const int w = AImage.width(), h = AImage.height(), bpp = ARgba ? 4 : 3;
    const qsizetype raw = qsizetype(h) * (qsizetype(w) * bpp + 1);
    // Room for every byte as a 9-bit literal, the headers and the sum.
    std::vector<uchar> stream(size_t(raw + raw / 8 + 64));
    uchar* out = stream.data();
    *out++ = 0x78; // deflate, 32 KB window
    *out++ = 0x01; // fastest, no dictionary
    TBitWriter writer(out);
    writer.Put(3, 3); // the last block, fixed codes
    TRunCoder coder(writer, bpp);
    const std::vector<quint32> none(size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        const quint32* row = reinterpret_cast<const quint32*>(AImage.constScanLine(y));
        const quint32* above = y > 0 ? reinterpret_cast<const quint32*>(AImage.constScanLine(y - 1)) : none.data();
        coder.Byte(2); // Up
        // The first row is compared with nothing: a transparent black pixel would pass.
        if (y == 0 && !ARgba)
            for (int x = 0; x < w; ++x)
                if (row[x] < 0xFF000000u)
                    return QByteArray();
        int x = 0;
        while (x < w) {
            const int from = x;
            while (x + 2 <= w) {
                quint64 a, b;
                std::memcpy(&a, row + x, 8);
                std::memcpy(&b, above + x, 8);
                if (a != b)
                    break;
                x += 2;
            }
            while (x < w && row[x] == above[x])
                ++x;
            if (x > from)
                coder.Pixels(0, quint64(x - from));
            if (x >= w)
                break;
            quint32 diff = 0;
            if (ARgba) {
                const auto* p = reinterpret_cast<const uchar*>(row + x);
                const auto* q = reinterpret_cast<const uchar*>(above + x);
                for (int i = 0; i < 4; ++i)
                    diff |= quint32(uchar(p[i] - q[i])) << (8 * i);
            } else {
                const quint32 p = row[x], q = above[x];
                if (p < 0xFF000000u)
                    return QByteArray();
                diff = quint32(uchar((p >> 16) - (q >> 16))) | quint32(uchar((p >> 8) - (q >> 8))) << 8
                       | quint32(uchar(p - q)) << 16;
            }
            coder.Pixels(diff, 1);
            ++x;
        }
        coder.Reduce();
    }
    coder.Flush();
    writer.Put(0, 7); // end of block
    out = writer.Finish();
    const quint32 adler = coder.Adler();
    *out++ = uchar(adler >> 24);
    *out++ = uchar(adler >> 16);
    *out++ = uchar(adler >> 8);
    *out++ = uchar(adler);

    char header[13];
    const quint32 dims[2] = {quint32(w), quint32(h)};
    for (int k = 0; k < 2; ++k)
        for (int b = 0; b < 4; ++b)
            header[k * 4 + b] = char(dims[k] >> (24 - 8 * b));
    header[8] = 8;                 // bits per channel
    header[9] = char(ARgba ? 6 : 2); // RGBA or RGB
    header[10] = header[11] = header[12] = 0;
    const qsizetype idat = out - stream.data();
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(8 + 25 + idat + 12 + 12);
    PutChunk(png, "IHDR", header, 13);
    PutChunk(png, "IDAT", reinterpret_cast<const char*>(stream.data()), idat);
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

bool IsArgb32(const QImage& AImage)
{
    const QImage::Format f = AImage.format();
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32 || f == QImage::Format_RGB32;
}

} // namespace

namespace PngEncoder {

QByteArray Encode(const QImage& AImage, bool AOpaque)
{
    if (AImage.isNull())
        return QByteArray();
    if (!AOpaque)
        return EncodePixels(AImage.convertToFormat(QImage::Format_RGBA8888), true);
    // An opaque picture's 32-bit pixels are its colours as they are; any other is first
    // reduced to RGB the way a conversion does it.
    if (IsArgb32(AImage))
        if (QByteArray png = EncodePixels(AImage, false); !png.isEmpty())
            return png;
    return EncodePixels(AImage.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32), false);
}

QByteArray Encode(const QImage& AImage)
{
    if (AImage.isNull())
        return QByteArray();
    const QImage pixels = IsArgb32(AImage) ? AImage : AImage.convertToFormat(QImage::Format_ARGB32);
    if (QByteArray png = EncodePixels(pixels, false); !png.isEmpty())
        return png;
    return EncodePixels(AImage.convertToFormat(QImage::Format_RGBA8888), true);
}

} // namespace PngEncoder
