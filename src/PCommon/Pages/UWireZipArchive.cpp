#include "PCommon/Pages/UWireZipArchive.h"
#include "Tavren/Tavren.ZipRaw.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QtEndian>
#include <ctime>
#include <zip.h>

namespace {

constexpr quint32 EndOfDirectorySignature = 0x06054b50;
constexpr quint32 Zip64LocatorSignature = 0x07064b50;
constexpr quint32 Zip64EndOfDirectorySignature = 0x06064b50;
constexpr int EndOfDirectorySize = 22;
constexpr int Zip64LocatorSize = 20;

quint32 U32(const QByteArray& ABytes, qint64 AOffset)
{
    return qFromLittleEndian<quint32>(ABytes.constData() + AOffset);
}

QString ZipErrorText(zip_error_t* AError)
{
    return QString::fromUtf8(zip_error_strerror(AError));
}

} // namespace

bool IsSafeZipEntryName(const QString& AName)
{
    // Older writers separated folders with a backslash: it counts as a separator here too.
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('/')) || AName.startsWith(QLatin1Char('\\')))
        return false;
    // A drive letter ("C:") would name another root on some systems.
    if (AName.size() >= 2 && AName.at(1) == QLatin1Char(':'))
        return false;
    for (const QChar c : AName)
        if (c.unicode() < 0x20)
            return false;
    // No part between separators may be "..". Scanned in place: an archive of tens of
    // thousands of entries has every name checked whenever it is opened.
    qsizetype start = 0;
    for (qsizetype i = 0; i <= AName.size(); ++i) {
        if (i < AName.size() && AName.at(i) != QLatin1Char('/') && AName.at(i) != QLatin1Char('\\'))
            continue;
        if (QStringView(AName).sliced(start, i - start) == QLatin1String(".."))
            return false;
        start = i + 1;
    }
    return true;
}

qint64 DeclaredZipEntryCount(const QByteArray& ABytes)
{
    const qint64 size = ABytes.size();
    if (size < EndOfDirectorySize)
        return -1;
    // The end record sits at the end, followed by a comment of at most 65535 bytes.
    const qint64 lowest = qMax<qint64>(0, size - EndOfDirectorySize - 0xFFFF);
    for (qint64 at = size - EndOfDirectorySize; at >= lowest; --at) {
        if (U32(ABytes, at) != EndOfDirectorySignature)
            continue;
        const quint16 count = qFromLittleEndian<quint16>(ABytes.constData() + at + 10);
        if (count != 0xFFFF)
            return count;
        // More entries than the classic record holds: the zip64 record has the count.
        const qint64 locator = at - Zip64LocatorSize;
        if (locator < 0 || U32(ABytes, locator) != Zip64LocatorSignature)
            return count;
        const quint64 recordAt = qFromLittleEndian<quint64>(ABytes.constData() + locator + 8);
        if (recordAt + 56 > quint64(size) || U32(ABytes, qint64(recordAt)) != Zip64EndOfDirectorySignature)
            return count;
        const quint64 total = qFromLittleEndian<quint64>(ABytes.constData() + recordAt + 32);
        return total > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                     : qint64(total);
    }
    return -1;
}

TZipArchive::TZipArchive(const QByteArray& ABytes, bool AWritable) { OpenOrRelease(ABytes, AWritable); }

TZipArchive::TZipArchive() { OpenOrRelease(QByteArray(), true); }

TZipArchive::~TZipArchive() { Release(); }

void TZipArchive::Release()
{
    if (FZip)
        zip_discard(FZip);
    FZip = nullptr;
    if (FSource)
        zip_source_free(FSource);
    FSource = nullptr;
}

// A constructor that throws runs no destructor: an archive refused after it was opened
// (too many entries, too large) must give its library handles back here.
void TZipArchive::OpenOrRelease(const QByteArray& ABytes, bool AWritable)
{
    try {
        Open(ABytes, AWritable);
    } catch (...) {
        Release();
        throw;
    }
}

void TZipArchive::Open(const QByteArray& ABytes, bool AWritable)
{
    if (!ABytes.isEmpty()) {
        const qint64 declared = DeclaredZipEntryCount(ABytes);
        if (declared < 0)
            throw EZipArchiveError(QStringLiteral("Not a zip archive."));
        if (declared > MaxZipEntryCount)
            throw EZipArchiveBoundError(QStringLiteral("The archive holds too many entries (%1).").arg(declared));
    } else if (!AWritable) {
        throw EZipArchiveError(QStringLiteral("Not a zip archive."));
    }
    FWritable = AWritable;
    FOriginal = ABytes;
    zip_error_t error;
    zip_error_init(&error);
    // A writable archive gives the library a copy it owns: when a rewrite keeps the start
    // of the archive it reuses the original buffer and later frees it, which must not be
    // our bytes. Reading never does that, so a read-only archive reads ours directly.
    void* owned = nullptr;
    if (AWritable && !FOriginal.isEmpty()) {
        owned = std::malloc(size_t(FOriginal.size()));
        if (!owned)
            throw std::bad_alloc();
        std::memcpy(owned, FOriginal.constData(), size_t(FOriginal.size()));
    }
    const void* data = owned ? owned : (FOriginal.isEmpty() ? nullptr : FOriginal.constData());
    FSource = zip_source_buffer_create(data, zip_uint64_t(FOriginal.size()), owned ? 1 : 0, &error);
    if (!FSource) {
        std::free(owned);
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw EZipArchiveError(text);
    }
    FZip = zip_open_from_source(FSource, AWritable ? ZIP_CREATE : ZIP_RDONLY, &error);
    if (!FZip) {
        // A failed open leaves the source to us.
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(FSource);
        FSource = nullptr;
        throw EZipArchiveError(text);
    }
    // The source outlives the archive, so that the rewritten bytes can be read back.
    zip_source_keep(FSource);
    zip_error_fini(&error);
    CheckDeclaredContent();
}

void TZipArchive::CheckDeclaredContent()
{
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    if (count > MaxZipEntryCount)
        throw EZipArchiveBoundError(QStringLiteral("The archive holds too many entries (%1).").arg(count));
    qint64 total = 0;
    // Names as Read finds them: the same bytes, letter case counting. Of two entries with
    // one name a write would replace only one, and the stale one could be read back.
    QSet<QByteArray> names;
    names.reserve(qsizetype(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(FZip, zip_uint64_t(i), 0, &stat) != 0)
            RaiseZipError(QStringLiteral("Damaged archive entry"));
        // Checked as stored and as read: a name not marked UTF-8 is converted from the
        // old code page, which turns control bytes into printable characters.
        const char* raw = zip_get_name(FZip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const QString name = QString::fromUtf8(stat.name);
        if (!IsSafeZipEntryName(name) || !raw || !IsSafeZipEntryName(QString::fromLatin1(raw)))
            throw EZipArchiveError(QStringLiteral("The archive holds an entry with a forbidden name: ") + name);
        // A link entry would make its extraction write wherever the link points.
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(FZip, zip_uint64_t(i), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000)
            throw EZipArchiveError(QStringLiteral("The archive holds a link entry: ") + name);
        const QByteArray key(stat.name);
        if (names.contains(key))
            throw EZipArchiveError(QStringLiteral("The archive holds two entries named ") + name);
        names.insert(key);
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(MaxZipEntrySize))
            throw EZipArchiveBoundError(QStringLiteral("The archive entry is too large: ") + name);
        // The stored size is taken as declared only when the archive can hold it.
        if ((stat.valid & ZIP_STAT_COMP_SIZE) && stat.comp_size > zip_uint64_t(FOriginal.size()))
            throw EZipArchiveError(QStringLiteral("The archive entry claims more bytes than the archive has: ") + name);
        // More than MaxZipInflateRatio times the stored size, written without overflow.
        if ((stat.valid & ZIP_STAT_SIZE) && (stat.valid & ZIP_STAT_COMP_SIZE)
            && stat.size > zip_uint64_t(MaxZipPlainInflatedSize)
            && stat.comp_size <= (stat.size - 1) / zip_uint64_t(MaxZipInflateRatio))
            throw EZipArchiveBoundError(QStringLiteral("The archive entry inflates too far: ") + name);
        total += qint64(stat.size);
        if (total > MaxZipTotalSize)
            throw EZipArchiveBoundError(QStringLiteral("The archive unpacks to more than the allowed size."));
    }
    // Entries each small enough to pass alone may still add up to a bomb: the total is
    // bounded by the archive's own size as one entry's is by its stored size.
    if (total > MaxZipPlainTotalSize && (total - 1) / MaxZipInflateRatio >= FOriginal.size())
        throw EZipArchiveBoundError(QStringLiteral("The archive inflates too far: %1 bytes from %2.").arg(total).arg(FOriginal.size()));
}

bool TZipArchive::DeleteAllNoCase(const QByteArray& AName)
{
    if (!FNoCaseIndexMade) {
        const zip_int64_t count = zip_get_num_entries(FZip, 0);
        FNoCaseIndex.reserve(qsizetype(count));
        for (zip_int64_t i = 0; i < count; ++i)
            if (const char* name = zip_get_name(FZip, zip_uint64_t(i), 0))
                FNoCaseIndex[QByteArray(name).toLower()].append(quint64(i));
        FNoCaseIndexMade = true;
    }
    const auto found = FNoCaseIndex.find(AName.toLower());
    if (found == FNoCaseIndex.end())
        return false;
    const QList<quint64> indexes = found.value();
    FNoCaseIndex.erase(found);
    for (const quint64 index : indexes)
        if (zip_delete(FZip, index) != 0)
            RaiseZipError(QString::fromUtf8(AName));
    return true;
}

void TZipArchive::RaiseZipError(const QString& AWhat) const
{
    throw EZipArchiveError(AWhat + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(FZip)));
}

bool TZipArchive::Contains(const QString& AName) const
{
    return FZip && zip_name_locate(FZip, AName.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

bool TZipArchive::ContainsNoCase(const QString& AName) const
{
    return FZip && zip_name_locate(FZip, AName.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QStringList TZipArchive::Names() const
{
    QStringList names;
    if (!FZip)
        return names;
    const zip_int64_t count = zip_get_num_entries(FZip, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(FZip, zip_uint64_t(i), 0))
            names.append(QString::fromUtf8(name));
    return names;
}

QByteArray TZipArchive::Read(const QString& AName) const
{
    if (!FZip)
        throw EZipArchiveError(QStringLiteral("The archive is closed."));
    const auto overlay = FOverlay.constFind(AName.toLower());
    if (overlay != FOverlay.cend())
        return overlay.value();
    const QByteArray name = AName.toUtf8();
    const zip_int64_t index = zip_name_locate(FZip, name.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0)
        throw EZipArchiveError(QStringLiteral("No entry \"%1\" in the archive.").arg(AName));
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(FZip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        RaiseZipError(AName);
    if (stat.size > zip_uint64_t(MaxZipEntrySize))
        throw EZipArchiveError(QStringLiteral("The archive entry is too large: ") + AName);
    zip_file_t* file = zip_fopen_index(FZip, zip_uint64_t(index), 0);
    if (!file)
        RaiseZipError(AName);
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    qint64 done = 0;
    QString problem;
    while (done < bytes.size()) {
        const zip_int64_t got = zip_fread(file, bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (got < 0)
            problem = QString::fromUtf8(zip_file_strerror(file));
        else if (got == 0)
            problem = QStringLiteral("shorter than declared");
        if (got <= 0)
            break;
        done += got;
    }
    // One more byte must find the end: an entry that inflates beyond its declared size
    // is refused rather than followed. The check sum is tested at that end.
    if (problem.isEmpty()) {
        char extra = 0;
        const zip_int64_t more = zip_fread(file, &extra, 1);
        if (more > 0)
            problem = QStringLiteral("larger than declared");
        else if (more < 0)
            problem = QString::fromUtf8(zip_file_strerror(file));
    }
    zip_fclose(file);
    if (!problem.isEmpty())
        throw EZipArchiveError(QStringLiteral("Damaged archive entry \"%1\": %2").arg(AName, problem));
    return bytes;
}

void TZipArchive::Write(const QString& AName, const QByteArray& AData, int ALevel, quint32 AUnixMode)
{
    if (!FZip || !FWritable)
        throw EZipArchiveError(QStringLiteral("The archive is not open for writing."));
    const QByteArray name = AName.toUtf8();
    DeleteAllNoCase(name);
    FAdded.append(AData);
    const QByteArray& kept = FAdded.constLast();
    zip_source_t* source = zip_source_buffer(FZip, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        RaiseZipError(AName);
    const zip_int64_t index = zip_file_add(FZip, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        RaiseZipError(AName);
    }
    FNoCaseIndex[name.toLower()].append(quint64(index));
    if (ALevel <= 0)
        zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    else
        zip_set_file_compression(FZip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(ALevel));
    zip_file_set_mtime(FZip, zip_uint64_t(index), std::time(nullptr), 0);
    if (AUnixMode != 0)
        zip_file_set_external_attributes(FZip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(AUnixMode) << 16);
    FOverlay.insert(AName.toLower(), AData);
    FChanged = true;
}

void TZipArchive::Remove(const QString& AName)
{
    if (!FZip || !FWritable)
        throw EZipArchiveError(QStringLiteral("The archive is not open for writing."));
    if (DeleteAllNoCase(AName.toUtf8()))
        FChanged = true;
    FOverlay.remove(AName.toLower());
}

QByteArray TZipArchive::Commit()
{
    if (!FZip)
        throw EZipArchiveError(QStringLiteral("The archive is closed."));
    // Nothing changed: the archive stays byte for byte what it was.
    if (!FWritable || (!FChanged && !FOriginal.isEmpty())) {
        zip_discard(FZip);
        FZip = nullptr;
        return FOriginal;
    }
    if (zip_close(FZip) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(FZip));
        zip_discard(FZip);
        FZip = nullptr;
        throw EZipArchiveError(QStringLiteral("Can not write the archive: ") + reason);
    }
    FZip = nullptr;
    FOverlay.clear();
    try {
        return ReadZipSourceBytes(FSource);
    } catch (const EZipRawError& e) {
        throw EZipArchiveError(e.Message());
    }
}

int ExtractArchiveInto(const TZipArchive& AArchive, const QString& AFolder,
                       const std::function<bool(const QString& AEntryName)>& AFilter)
{
    const QString root = QDir::cleanPath(QDir(AFolder).absolutePath());
    int written = 0;
    for (const QString& name : AArchive.Names()) {
        if (AFilter && !AFilter(name))
            continue;
        const QString relative = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + relative);
        if (!IsSafeZipEntryName(name) || !target.startsWith(root + QLatin1Char('/')))
            throw EZipArchiveError(QStringLiteral("The entry \"%1\" would be written outside the folder.").arg(name));
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(target);
            continue;
        }
        const QByteArray bytes = AArchive.Read(name);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw EZipArchiveError(QStringLiteral("The folder of \"%1\" cannot be made.").arg(target));
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw EZipArchiveError(QStringLiteral("\"%1\" cannot be written.").arg(target));
        ++written;
    }
    return written;
}
