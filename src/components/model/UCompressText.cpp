#include "components/model/UCompressText.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <zlib.h>

#include "Tavren/Tavren.Error.h"

namespace {
// Our own data, but a corrupt stream must not make us allocate without end.
constexpr qsizetype kMaxInflatedBytes = qsizetype(512) * 1024 * 1024;
} // namespace

QByteArray CompressText(const QString& AText)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    const QByteArray raw = enc.encode(AText);
    // Undo steps compress one component's text at a time, mostly a few kilobytes: a window
    // and hash table sized to the text spare setting up and clearing zlib's full quarter
    // megabyte per call, and the fastest level suits texts that only live in the history.
    // The stream stays an ordinary one that any inflate reads.
    int windowBits = 9;
    while (windowBits < 15 && (qsizetype(1) << windowBits) < raw.size())
        ++windowBits;
    const int memLevel = qBound(1, windowBits - 7, 8);
    z_stream zs{};
    int rc = deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY);
    if (rc != Z_OK)
        throw Exception(QStringLiteral("Compression failed (%1).").arg(rc));
    QByteArray out(qsizetype(deflateBound(&zs, uLong(raw.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    zs.avail_in = uInt(raw.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    rc = deflate(&zs, Z_FINISH);
    const uLong written = zs.total_out;
    deflateEnd(&zs);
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
