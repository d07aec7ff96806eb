#pragma once
// Zip archives written field by field, so that tests can declare what a real writer never
// would (sizes, counts, names) and write many entries at once.
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstring>
#include <random>
#include <zlib.h>

namespace testsupport {

// An archive written field by field, so that tests can declare what a real writer never
// would (sizes, counts, names).
struct TRawEntry {
    QByteArray Name;
    QByteArray Data;           // as stored (deflated when Method is 8)
    quint16 Method = 0;
    quint32 Crc = 0;
    quint32 DeclaredSize = 0;  // the unpacked size the headers claim
};

inline void PutU16(QByteArray& A, quint16 V) { A.append(char(V & 0xFF)).append(char(V >> 8)); }
inline void PutU32(QByteArray& A, quint32 V) { PutU16(A, quint16(V & 0xFFFF)); PutU16(A, quint16(V >> 16)); }
inline void PutU64(QByteArray& A, quint64 V) { PutU32(A, quint32(V & 0xFFFFFFFFu)); PutU32(A, quint32(V >> 32)); }

inline QByteArray RawZip(const QList<TRawEntry>& AEntries)
{
    QByteArray out;
    QByteArray central;
    for (const TRawEntry& e : AEntries) {
        const quint32 offset = quint32(out.size());
        PutU32(out, 0x04034b50); PutU16(out, 20); PutU16(out, 0); PutU16(out, e.Method);
        PutU32(out, 0); PutU32(out, e.Crc); PutU32(out, quint32(e.Data.size())); PutU32(out, e.DeclaredSize);
        PutU16(out, quint16(e.Name.size())); PutU16(out, 0);
        out.append(e.Name).append(e.Data);
        PutU32(central, 0x02014b50); PutU16(central, 20); PutU16(central, 20); PutU16(central, 0);
        PutU16(central, e.Method); PutU32(central, 0); PutU32(central, e.Crc); PutU32(central, quint32(e.Data.size()));
        PutU32(central, e.DeclaredSize); PutU16(central, quint16(e.Name.size())); PutU16(central, 0); PutU16(central, 0);
        PutU16(central, 0); PutU16(central, 0); PutU32(central, 0); PutU32(central, offset);
        central.append(e.Name);
    }
    const quint64 centralAt = quint64(out.size());
    out.append(central);
    const quint64 count = quint64(AEntries.size());
    if (count > 0xFFFE) {
        const quint64 recordAt = quint64(out.size());
        PutU32(out, 0x06064b50); PutU64(out, 44); PutU16(out, 45); PutU16(out, 45); PutU32(out, 0); PutU32(out, 0);
        PutU64(out, count); PutU64(out, count); PutU64(out, quint64(central.size())); PutU64(out, centralAt);
        PutU32(out, 0x07064b50); PutU32(out, 0); PutU64(out, recordAt); PutU32(out, 1);
    }
    PutU32(out, 0x06054b50); PutU16(out, 0); PutU16(out, 0);
    PutU16(out, quint16(qMin<quint64>(count, 0xFFFF))); PutU16(out, quint16(qMin<quint64>(count, 0xFFFF)));
    PutU32(out, quint32(central.size())); PutU32(out, quint32(qMin<quint64>(centralAt, 0xFFFFFFFFu))); PutU16(out, 0);
    return out;
}

// Bytes that no archive writer can shrink, the same for the same seed.
inline QByteArray Incompressible(qsizetype ASize, unsigned ASeed)
{
    QByteArray bytes(ASize, Qt::Uninitialized);
    std::mt19937 random(ASeed);
    for (qsizetype i = 0; i + 4 <= ASize; i += 4) {
        const std::uint32_t word = random();
        std::memcpy(bytes.data() + i, &word, 4);
    }
    return bytes;
}

inline TRawEntry StoredEntry(const QByteArray& AName, const QByteArray& AData)
{
    TRawEntry e;
    e.Name = AName;
    e.Data = AData;
    e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
    e.DeclaredSize = quint32(AData.size());
    return e;
}

// Raw deflate of the bytes, as an archive entry stores them.
inline QByteArray Deflated(const QByteArray& ABytes, int ALevel = Z_DEFAULT_COMPRESSION)
{
    z_stream z {};
    deflateInit2(&z, ALevel, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&z, uLong(ABytes.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ABytes.constData()));
    z.avail_in = uInt(ABytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

// An entry deflated as archive writers store it. Many entries of the same bytes share one
// deflating: copy the entry and rename the copy.
inline TRawEntry DeflatedEntry(const QByteArray& AName, const QByteArray& AData)
{
    TRawEntry e;
    e.Name = AName;
    e.Crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(AData.constData()), uInt(AData.size())));
    e.DeclaredSize = quint32(AData.size());
    e.Method = 8;
    e.Data = Deflated(AData);
    return e;
}

// The entry under another name.
inline TRawEntry Renamed(TRawEntry AEntry, const QByteArray& AName)
{
    AEntry.Name = AName;
    return AEntry;
}

} // namespace testsupport
