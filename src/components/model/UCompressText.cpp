#include "components/model/UCompressText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <zlib.h>

#include "Tavren/Tavren.Error.h"

namespace {
// Our own data, but a corrupt stream must not make us allocate without end.
constexpr qsizetype kMaxInflatedBytes = qsizetype(512) * 1024 * 1024;

// One deflate stream per window size, kept for the thread and reset for each text: a paste
// of hundreds compresses as many small texts in a row, and setting up and ending a stream
// for each (its allocations, given back and faulted in again) cost several times the
// compression itself. A reset stream writes the very bytes a fresh one would.
class TDeflaters {
public:
    static constexpr int kMinBits = 9, kMaxBits = 15;
    TDeflaters() = default;
    TDeflaters(const TDeflaters&) = delete;
    TDeflaters& operator=(const TDeflaters&) = delete;
    ~TDeflaters()
    {
        for (int i = 0; i <= kMaxBits - kMinBits; ++i)
            if (FReady[i])
                deflateEnd(&FStreams[i]);
    }
    // The stream for the window size, ready for a new text.
    z_stream& For(int AWindowBits)
    {
        const int i = AWindowBits - kMinBits;
        z_stream& zs = FStreams[i];
        if (FReady[i]) {
            const int rc = deflateReset(&zs);
            if (rc != Z_OK)
                throw Exception(QStringLiteral("Compression failed (%1).").arg(rc));
            return zs;
        }
        zs = z_stream{};
        const int memLevel = qBound(1, AWindowBits - 7, 8);
        const int rc = deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, AWindowBits, memLevel, Z_DEFAULT_STRATEGY);
        if (rc != Z_OK)
            throw Exception(QStringLiteral("Compression failed (%1).").arg(rc));
        FReady[i] = true;
        return zs;
    }

private:
    z_stream FStreams[kMaxBits - kMinBits + 1]{};
    bool FReady[kMaxBits - kMinBits + 1]{};
};
} // namespace

QByteArray CompressText(const QString& AText)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    const QByteArray raw = enc.encode(AText);
    // Undo steps compress one component's text at a time, mostly a few kilobytes: a window
    // and hash table sized to the text spare setting up and clearing zlib's full quarter
    // megabyte per call, and the fastest level suits texts that only live in the history.
    // The stream stays an ordinary one that any inflate reads.
    int windowBits = TDeflaters::kMinBits;
    while (windowBits < TDeflaters::kMaxBits && (qsizetype(1) << windowBits) < raw.size())
        ++windowBits;
    thread_local TDeflaters deflaters;
    z_stream& zs = deflaters.For(windowBits);
    QByteArray out(qsizetype(deflateBound(&zs, uLong(raw.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const uLong written = zs.total_out;
    if (rc != Z_STREAM_END)
        throw Exception(QStringLiteral("Compression failed (%1).").arg(rc));
    out.resize(qsizetype(written));
    return out;
}

QString DecompressText(const QByteArray& AData)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Exception(QStringLiteral("Decompression failed."));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.constData()));
    zs.avail_in = uInt(AData.size());
    QByteArray out;
    qsizetype chunk = qMax<qsizetype>(4096, AData.size() * 4);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        const qsizetype old = out.size();
        if (old + chunk > kMaxInflatedBytes) {
            inflateEnd(&zs);
            throw Exception(QStringLiteral("Decompressed text too large."));
        }
        out.resize(old + chunk);
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + old);
        zs.avail_out = uInt(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&zs);
            throw Exception(QStringLiteral("Decompression failed (%1).").arg(rc));
        }
        out.resize(old + chunk - qsizetype(zs.avail_out));
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            inflateEnd(&zs);
            throw Exception(QStringLiteral("Decompression failed: truncated stream."));
        }
        chunk *= 2;
    }
    inflateEnd(&zs);
    QStringDecoder dec(QStringDecoder::Utf16LE);
    return dec.decode(out);
}
