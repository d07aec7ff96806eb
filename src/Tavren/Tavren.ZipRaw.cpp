#include "Tavren/Tavren.ZipRaw.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <zip.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// An archive file opened with the flags; raises EZipRawError with AWhat and the reason.
zip_t* OpenZipFile(const QString& AFileName, int AFlags, const char* AWhat)
{
    int code = 0;
    zip_t* zip = zip_open(AFileName.toUtf8().constData(), AFlags, &code);
    if (!zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw EZipRawError(QLatin1String(AWhat) + AFileName + QStringLiteral(": ") + text);
    }
    return zip;
}

// One archive opened read-only over bytes that the caller keeps alive.
class TReadZip {
public:
    // Empty bytes are an archive without entries (libzip writes no bytes for one).
    explicit TReadZip(const QByteArray& ABytes)
    {
        if (ABytes.isEmpty())
            return;
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(ABytes.constData(), zip_uint64_t(ABytes.size()), 0, &error);
        if (source)
            FZip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!FZip) {
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            if (source)
                zip_source_free(source);
            throw EZipRawError(QStringLiteral("Not a readable zip archive: ") + text);
        }
        zip_error_fini(&error);
    }
    // An archive read from its file as its entries are wanted, never loaded whole.
    struct TFromFile {};
    TReadZip(TFromFile, const QString& AFileName) : FZip(OpenZipFile(AFileName, ZIP_RDONLY, "Can not read ")) { }
    ~TReadZip()
    {
        if (FZip)
            zip_discard(FZip);
    }
    TReadZip(const TReadZip&) = delete;
    TReadZip& operator=(const TReadZip&) = delete;

    zip_t* Get() const { return FZip; }
    zip_int64_t Count() const { return FZip ? zip_get_num_entries(FZip, 0) : 0; }
    QString Name(zip_int64_t AIndex) const
    {
        const char* name = zip_get_name(FZip, zip_uint64_t(AIndex), ZIP_FL_ENC_GUESS);
        return name ? QString::fromUtf8(name) : QString();
    }

private:
    zip_t* FZip = nullptr;
};

bool IsFolderEntry(const QString& AName) { return AName.endsWith(QLatin1Char('/')) || AName.endsWith(QLatin1Char('\\')); }

// An archive being written into a buffer of its own; Finish returns its bytes.
class TWriteZip {
public:
    TWriteZip()
    {
        zip_error_t error;
        zip_error_init(&error);
        FSource = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (FSource)
            FZip = zip_open_from_source(FSource, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!FZip) {
            const QString text = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            if (FSource)
                zip_source_free(FSource);
            throw EZipRawError(QStringLiteral("Can not start an archive: ") + text);
        }
        zip_source_keep(FSource);
        zip_error_fini(&error);
    }
    // An archive written to AFileName when finished: the library writes a temporary file
    // beside it and renames it over the old one, so a failure leaves the old file whole.
    explicit TWriteZip(const QString& AFileName)
        : FZip(OpenZipFile(AFileName, ZIP_CREATE | ZIP_TRUNCATE, "Can not write "))
    {
    }
    ~TWriteZip()
    {
        if (FZip)
            zip_discard(FZip);
        if (FSource)
            zip_source_free(FSource);
    }
    TWriteZip(const TWriteZip&) = delete;
    TWriteZip& operator=(const TWriteZip&) = delete;

    // Copies entry AIndex of AFrom as it is stored, compression and time included.
    void CopyRaw(const TReadZip& AFrom, zip_int64_t AIndex, const QString& AName)
    {
        zip_source_t* entry = zip_source_zip(FZip, AFrom.Get(), zip_uint64_t(AIndex), ZIP_FL_COMPRESSED, 0, -1);
        if (!entry)
            throw EZipRawError(QStringLiteral("Can not copy entry ") + AName + QStringLiteral(": ")
                               + QString::fromUtf8(zip_strerror(FZip)));
        const QByteArray name = AName.toUtf8();
        const zip_int64_t at = zip_file_add(FZip, name.constData(), entry, ZIP_FL_ENC_UTF_8);
        if (at < 0) {
            zip_source_free(entry);
            throw EZipRawError(QStringLiteral("Can not add entry ") + AName + QStringLiteral(": ")
                               + QString::fromUtf8(zip_strerror(FZip)));
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(AFrom.Get(), zip_uint64_t(AIndex), 0, &stat) != 0)
            return;
        if (stat.valid & ZIP_STAT_MTIME)
            zip_file_set_mtime(FZip, zip_uint64_t(at), stat.mtime, 0);
        // The library deflates an added entry whose bytes come uncompressed unless told
        // otherwise: a stored one (a picture, compressed already) stays stored.
        if ((stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE)
            zip_set_file_compression(FZip, zip_uint64_t(at), ZIP_CM_STORE, 0);
    }

    // Adds AData deflated under AName; the bytes must stay alive until the archive is finished.
    void AddBytes(const QByteArray& AData, const QString& AName)
    {
        zip_source_t* entry = zip_source_buffer(FZip, AData.constData(), zip_uint64_t(AData.size()), 0);
        const QByteArray name = AName.toUtf8();
        const zip_int64_t at = entry ? zip_file_add(FZip, name.constData(), entry, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            if (entry)
                zip_source_free(entry);
            throw EZipRawError(QStringLiteral("Can not add entry ") + AName + QStringLiteral(": ")
                               + QString::fromUtf8(zip_strerror(FZip)));
        }
        zip_set_file_compression(FZip, zip_uint64_t(at), ZIP_CM_DEFLATE, 0);
    }

    // Adds the content of AFile deflated under AName; the file is read when the archive is finished.
    void AddFile(const QString& AFile, const QString& AName)
    {
        zip_source_t* entry = zip_source_file(FZip, QFile::encodeName(AFile).constData(), 0, 0);
        const QByteArray name = AName.toUtf8();
        const zip_int64_t at = entry ? zip_file_add(FZip, name.constData(), entry, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            if (entry)
                zip_source_free(entry);
            throw EZipRawError(QStringLiteral("Can not add entry ") + AName + QStringLiteral(" from ") + AFile
                               + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(FZip)));
        }
        zip_set_file_compression(FZip, zip_uint64_t(at), ZIP_CM_DEFLATE, 0);
    }

    void Discard()
    {
        if (FZip)
            zip_discard(FZip);
        FZip = nullptr;
    }

    // Writes the file of an archive made for one; refuses to write one without entries
    // (the library would delete the file).
    void FinishFile()
    {
        if (zip_get_num_entries(FZip, 0) == 0)
            throw EZipRawError(QStringLiteral("The archive would hold no entries."));
        Close();
    }

    // An archive without entries comes back as no bytes, as the library writes it.
    QByteArray Finish()
    {
        if (zip_get_num_entries(FZip, 0) == 0) {
            zip_discard(FZip);
            FZip = nullptr;
            return {};
        }
        Close();
        return ReadZipSourceBytes(FSource);
    }

private:
    // Writes the archive out; on failure it is discarded and the reason raised.
    void Close()
    {
        if (zip_close(FZip) != 0) {
            const QString reason = QString::fromUtf8(zip_strerror(FZip));
            zip_discard(FZip);
            FZip = nullptr;
            throw EZipRawError(QStringLiteral("Can not write the archive: ") + reason);
        }
        FZip = nullptr;
    }

    zip_source_t* FSource = nullptr;
    zip_t* FZip = nullptr;
};

// Discards an archive being written whose copies read from inputs that go before it,
// unless it was finished (Done).
struct TDiscardOnThrow {
    TWriteZip& Out;
    bool Done = false;
    ~TDiscardOnThrow()
    {
        if (!Done)
            Out.Discard();
    }
};

// Reads entry AIndex in pieces, never past the size it declares, handing each to AUse.
void ReadEntry(const TReadZip& AArchive, zip_int64_t AIndex, const QString& AName, qint64 AMaxBytes,
               const std::function<void(const char* AData, qint64 ASize)>& AUse)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(AArchive.Get(), zip_uint64_t(AIndex), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw EZipRawError(QStringLiteral("Can not read entry ") + AName);
    if (qint64(stat.size) > AMaxBytes)
        throw EZipRawError(QStringLiteral("The entry %1 is too large.").arg(AName));
    zip_file_t* file = zip_fopen_index(AArchive.Get(), zip_uint64_t(AIndex), 0);
    if (!file)
        throw EZipRawError(QStringLiteral("Can not open entry ") + AName + QStringLiteral(": ")
                           + QString::fromUtf8(zip_strerror(AArchive.Get())));
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {
            const QString detail = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw EZipRawError(QStringLiteral("Damaged entry ") + AName + QStringLiteral(": ") + detail);
        }
        if (got == 0)
            break;
        total += got;
        if (total > qint64(stat.size)) {
            zip_fclose(file);
            throw EZipRawError(QStringLiteral("The entry %1 inflates past its size.").arg(AName));
        }
        AUse(buffer.constData(), qint64(got));
    }
    zip_fclose(file);
    if (total != qint64(stat.size))
        throw EZipRawError(QStringLiteral("The entry %1 is cut short.").arg(AName));
}

} // namespace

QByteArray ReadZipSourceBytes(zip_source* ASource)
{
    QByteArray result;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(ASource, &stat) != 0 || zip_source_open(ASource) != 0)
        throw EZipRawError(QStringLiteral("Can not read the written archive back."));
    result.resize(qsizetype(stat.size));
    qint64 done = 0;
    while (done < result.size()) {
        const zip_int64_t got = zip_source_read(ASource, result.data() + done, zip_uint64_t(result.size() - done));
        if (got <= 0)
            break;
        done += got;
    }
    zip_source_close(ASource);
    if (done != result.size())
        throw EZipRawError(QStringLiteral("Can not read the written archive back."));
    return result;
}

namespace {

QByteArray EntryBytes(const TReadZip& archive, const QString& AName, qint64 AMaxBytes)
{
    const zip_int64_t index =
        archive.Get() ? zip_name_locate(archive.Get(), AName.toUtf8().constData(), ZIP_FL_ENC_GUESS) : -1;
    if (index < 0)
        throw EZipRawError(QStringLiteral("The archive holds no entry ") + AName);
    QByteArray out;
    ReadEntry(archive, index, AName, AMaxBytes, [&out](const char* AData, qint64 ASize) { out.append(AData, ASize); });
    return out;
}

} // namespace

QByteArray ZipEntryBytes(const QByteArray& AArchive, const QString& AName, qint64 AMaxBytes)
{
    return EntryBytes(TReadZip(AArchive), AName, AMaxBytes);
}

QByteArray ZipFileEntryBytes(const QString& AArchiveFile, const QString& AName, qint64 AMaxBytes)
{
    return EntryBytes(TReadZip(TReadZip::TFromFile {}, AArchiveFile), AName, AMaxBytes);
}

std::vector<TZipEntryDigest> ZipEntryDigests(const QByteArray& AArchive, const QSet<QString>& AExcludeFolders,
                                             qint64 AMaxEntries, qint64 AMaxEntryBytes)
{
    TReadZip archive(AArchive);
    const zip_int64_t count = archive.Count();
    if (count > AMaxEntries)
        throw EZipRawError(QStringLiteral("The archive holds too many entries (%1).").arg(count));
    std::vector<TZipEntryDigest> out;
    out.reserve(size_t(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = archive.Name(i);
        if (name.isEmpty() || IsFolderEntry(name))
            continue;
        const QString top = name.section(QLatin1Char('/'), 0, 0);
        if (name.contains(QLatin1Char('/')) && AExcludeFolders.contains(top))
            continue;
        QCryptographicHash hash(QCryptographicHash::Md5);
        ReadEntry(archive, i, name, AMaxEntryBytes,
                  [&hash](const char* AData, qint64 ASize) { hash.addData(QByteArrayView(AData, qsizetype(ASize))); });
        out.push_back({ name, QString::fromLatin1(hash.result().toHex().toUpper()) });
    }
    return out;
}

namespace {

// The merge of MergeZipRaw into AOut, which is finished by AFinish while the inputs are open.
template <typename TFinish>
auto MergeInto(const QByteArray& ABase, const QByteArray& APatch, const QSet<QString>& ARemove, TWriteZip& AOut,
               TFinish AFinish)
{
    TReadZip patch(APatch);
    TReadZip base(ABase);
    // The output's copies read from both inputs: on a failure it goes before they do.
    TDiscardOnThrow guard { AOut };
    QHash<QString, zip_int64_t> patchIndex;
    QList<QString> patchOrder;
    for (zip_int64_t i = 0; i < patch.Count(); ++i) {
        const QString name = patch.Name(i);
        if (!name.isEmpty() && !patchIndex.contains(name)) {
            patchIndex.insert(name, i);
            patchOrder.append(name);
        }
    }
    QSet<QString> written;
    for (zip_int64_t i = 0; i < base.Count(); ++i) {
        const QString name = base.Name(i);
        if (name.isEmpty() || written.contains(name))
            continue;
        if (auto it = patchIndex.constFind(name); it != patchIndex.constEnd())
            AOut.CopyRaw(patch, it.value(), name);
        else if (ARemove.contains(name))
            continue;
        else
            AOut.CopyRaw(base, i, name);
        written.insert(name);
    }
    for (const QString& name : patchOrder)
        if (!written.contains(name)) {
            AOut.CopyRaw(patch, patchIndex.value(name), name);
            written.insert(name);
        }
    guard.Done = true;
    return AFinish(AOut);
}

} // namespace

QByteArray MergeZipRaw(const QByteArray& ABase, const QByteArray& APatch, const QSet<QString>& ARemove)
{
    TWriteZip out;
    return MergeInto(ABase, APatch, ARemove, out, [](TWriteZip& AZip) { return AZip.Finish(); });
}

void MergeZipRawToFile(const QByteArray& ABase, const QByteArray& APatch, const QSet<QString>& ARemove,
                       const QString& AFileName)
{
    TWriteZip out(AFileName);
    MergeInto(ABase, APatch, ARemove, out, [](TWriteZip& AZip) { AZip.FinishFile(); });
}

QByteArray SelectZipEntriesRaw(const QByteArray& ASource, const QSet<QString>& ANames)
{
    TReadZip source(ASource);
    TWriteZip out;
    QSet<QString> written;
    for (zip_int64_t i = 0; i < source.Count(); ++i) {
        const QString name = source.Name(i);
        if (ANames.contains(name) && !written.contains(name)) {
            out.CopyRaw(source, i, name);
            written.insert(name);
        }
    }
    return out.Finish();
}

QByteArray ReplaceZipEntry(const QByteArray& ABase, const QString& AName, const QByteArray& AData)
{
    TReadZip base(ABase);
    TWriteZip out;
    QSet<QString> written { AName };
    for (zip_int64_t i = 0; i < base.Count(); ++i) {
        const QString name = base.Name(i);
        if (!name.isEmpty() && !written.contains(name)) {
            out.CopyRaw(base, i, name);
            written.insert(name);
        }
    }
    out.AddBytes(AData, AName);
    return out.Finish();
}

QByteArray MakeZipArchive(const QList<QPair<QString, QByteArray>>& AEntries)
{
    if (AEntries.isEmpty())
        return EmptyZipArchive();
    TWriteZip out;
    for (const auto& entry : AEntries)
        out.AddBytes(entry.second, entry.first);
    return out.Finish();
}

void WriteZipArchiveFile(const QString& AFileName, const std::vector<TZipFileEntry>& AEntries)
{
    // The archives entries are copied from, each opened once; they outlive the output,
    // whose copies read from them until it is finished.
    std::map<QString, std::unique_ptr<TReadZip>> sources;
    TWriteZip out(AFileName);
    TDiscardOnThrow guard { out };
    QSet<QString> written;
    for (const TZipFileEntry& entry : AEntries) {
        if (written.contains(entry.Name))
            continue;
        if (entry.FromArchive) {
            auto& source = sources[entry.File];
            if (!source)
                source = std::make_unique<TReadZip>(TReadZip::TFromFile {}, entry.File);
            const zip_int64_t index = zip_name_locate(source->Get(), entry.Name.toUtf8().constData(), ZIP_FL_ENC_GUESS);
            if (index < 0)
                continue;
            out.CopyRaw(*source, index, entry.Name);
        } else if (entry.File.isEmpty()) {
            out.AddBytes(entry.Bytes, entry.Name);
        } else {
            out.AddFile(entry.File, entry.Name);
        }
        written.insert(entry.Name);
    }
    guard.Done = true;
    if (written.isEmpty()) {
        // As an archive without entries is written elsewhere: no bytes.
        out.Discard();
        QFile empty(AFileName);
        if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EZipRawError(QStringLiteral("Can not write ") + AFileName);
        return;
    }
    out.FinishFile();
}

QByteArray EmptyZipArchive()
{
    // The end-of-central-directory record alone: no entries, no comment.
    QByteArray bytes(22, '\0');
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[2] = 5;
    bytes[3] = 6;
    return bytes;
}
