#include "StandInBounds.h"

#include "Tavren/USysUtils.h"

#include <sys/stat.h>
#include <map>
#include <mutex>
#include <zip.h>

namespace standinbounds {

TCloudRefusal BadRequest(const std::string& message)
{
    return TCloudRefusal { personalcloud::KCodeRefused, message, 400 };
}

bool IsSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':'))
        || name.contains(QChar(0)))
        return false;
    for (const QString& part : name.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

qint64 CheckArchive(const QByteArray& archive, const std::string& what, qint64 maxInflated, qint64 maxEntries)
{
    if (archive.isEmpty())
        return 0;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
        if (source)
            zip_source_free(source);
        throw BadRequest("The " + what + " is not a readable archive.");
    }
    // The archive is only looked at: discarded on every way out.
    struct TClose {
        zip_t* zip;
        ~TClose() { zip_discard(zip); }
    } close { zip };
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    if (count > maxEntries)
        throw BadRequest("The " + what + " holds more than " + std::to_string(maxEntries) + " entries.");
    qint64 inflated = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!IsSafeEntryName(name))
            throw BadRequest("The " + what + " names an entry outside its folder: " + name.toStdString());
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(zip, zip_uint64_t(i), 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            throw BadRequest("The " + what + " holds a symbolic link: " + name.toStdString());
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            throw BadRequest("The " + what + " is not a readable archive.");
        inflated += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(maxInflated) + 1));
        if (inflated > maxInflated)
            throw BadRequest("The " + what + " inflates to more than " + std::to_string(maxInflated >> 20) + " MiB.");
    }
    return inflated;
}

namespace {

std::mutex GInflatingLock;
std::map<std::int64_t, qint64> GInflating;   // account -> bytes held inflated now

} // namespace

TInflating::TInflating(std::int64_t account, qint64 bytes) : FAccount(account), FBytes(bytes)
{
    std::lock_guard<std::mutex> lock(GInflatingLock);
    qint64& held = GInflating[account];
    if (held > 0 && held + bytes > KBudget) {
        throw TCloudRefusal { personalcloud::KCodeRefused,
                              "Another upload of yours is being unpacked. Please try again when it is done.", 429 };
    }
    held += bytes;
}

TInflating::~TInflating()
{
    std::lock_guard<std::mutex> lock(GInflatingLock);
    const auto it = GInflating.find(FAccount);
    if (it != GInflating.end() && (it->second -= FBytes) <= 0)
        GInflating.erase(it);
}

qint64 TInflating::Held(std::int64_t account)
{
    std::lock_guard<std::mutex> lock(GInflatingLock);
    const auto it = GInflating.find(account);
    return it == GInflating.end() ? 0 : it->second;
}

void LoadRequestXml(pugi::xml_document& doc, const QByteArray& bytes, const std::string& unreadable)
{
    const TXmlReadResult read = ParseBoundedXml(doc, bytes);
    if (read.TooDeep)
        throw BadRequest(read.Reason().toStdString());
    if (!read)
        throw TCloudRefusal { personalcloud::KCodeRefused, unreadable };
}

} // namespace standinbounds
