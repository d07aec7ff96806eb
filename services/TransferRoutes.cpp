// File downloads, multipart uploads and error reports of the stand-in (template uploads
// are the template service's, TemplateRoutes.cpp).
// Files are served from, and uploads kept in, the folder "transfer" of the data folder
// (for a day, and within a bound of files and bytes); error reports as JSON files in the
// folder "feedback".
#include "AccountService.h"
#include "PersonalCloudRoutes.h"
#include "StandInBounds.h"
#include "StandInQuotas.h"
#include "StandInServer.h"
#include "StandInDisk.h"
#include <QDir>
#include <QFile>
#include <atomic>
#include <ctime>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace {

std::atomic<int> GReportCount { 0 };

// Uploads one account may send within KUploadWindowSecs seconds; uploads without a
// session count together. Every local client has the loopback address: only a session
// tells them apart.
constexpr size_t KUploadsPerAccount = 120;
constexpr std::int64_t KUploadWindowSecs = 600;

// A name that stays inside the folder: no separators, no "." or "..".
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

// The last component of a client's file name, with only harmless characters.
std::string SafeFileName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : base) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '-' || c == '_' || c == '(' || c == ')';
        if (!ok)
            c = '_';
    }
    if (base.empty() || base == "." || base == "..")
        base = "file";
    return base;
}

QString TransferFolder(const StandInServer& server)
{
    const QString folder = server.dataFolder() + QStringLiteral("/transfer");
    QDir().mkpath(folder);
    return folder;
}

void WriteFile(const QString& path, const std::string& bytes)
{
    standindisk::SaveWholeFile(path, bytes.data(), qint64(bytes.size()));
}

StandInReply ServeFile(const StandInRequest& r, StandInServer& server)
{
    const std::string name = r.queryValue("name");
    if (!IsPlainFileName(name))
        return StandInServer::failure(400, "Bad file name.");
    return StandInServer::fileReply(TransferFolder(server) + QLatin1Char('/') + QString::fromStdString(name),
                                    "application/octet-stream");
}

// Keeps every file under a new name that no one guesses, which the reply gives, so that it
// can be read back through /transfer/file.
StandInReply KeepUpload(const StandInRequest& r, StandInServer& server, standinbounds::TAttemptWindow& clients)
{
    const std::int64_t user = server.accounts() ? server.accounts()->UserOfToken(personalcloud::Param(r, "Token")) : 0;
    if (!clients.Take(user ? "account " + std::to_string(user) : std::string("no session"), std::int64_t(std::time(nullptr))))
        return StandInServer::failure(429, "Too many uploads. Please wait a few minutes.");
    if (r.files.empty())
        return StandInServer::envelope(nullptr, 1001, "No file received.");
    // What is kept is checked against the bounds and kept under one lock: uploads at once
    // do not each find room for themselves in the same room.
    static std::mutex keeping;
    const std::lock_guard<std::mutex> lock(keeping);
    const QString folder = TransferFolder(server);
    standinquota::Expire(folder, server.quotas().transferAgeSecs, server.quotas().maxTransferFiles, server.quotas().maxTransferBytes);
    qint64 bytes = 0;
    for (const StandInFile& f : r.files)
        bytes += qint64(f.size());
    const QFileInfoList held = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& f : held)
        bytes += f.size();
    if (held.size() + qsizetype(r.files.size()) > server.quotas().maxTransferFiles || bytes > server.quotas().maxTransferBytes)
        return StandInServer::envelope(nullptr, 1002, "The service holds as many transfers as it keeps. Please try again later.");
    auto files = nlohmann::ordered_json::array();
    QStringList kept;
    try {
        for (const StandInFile& f : r.files) {
            const std::string stored = personalcloud::RandomName() + "-" + SafeFileName(f.filename);
            kept << folder + QLatin1Char('/') + QString::fromStdString(stored);
            f.keepAs(kept.back());
            files.push_back({ { "field", f.field }, { "filename", f.filename }, { "size", f.size() },
                              { "name", stored } });
        }
    } catch (...) {
        // An upload is kept whole or not at all.
        for (const QString& path : kept)
            QFile::remove(path);
        throw;
    }
    return StandInServer::envelope({ { "files", files }, { "fields", PairsObject(r.fields) } });
}

// What is kept of error reports: each field up to its bound, and the newest reports.
constexpr size_t KMaxReportFieldBytes = size_t(64) << 10;
constexpr int KMaxReports = 200;

// Error reports are kept and answered with an empty envelope, which the client ignores.
StandInReply KeepReport(const StandInRequest& r, StandInServer& server)
{
    StandInPairs fields = r.fields;
    for (auto& field : fields)
        if (field.second.size() > KMaxReportFieldBytes)
            field.second.resize(KMaxReportFieldBytes);
    const nlohmann::ordered_json report = PairsObject(fields);
    const QString folder = server.dataFolder() + QStringLiteral("/feedback");
    QDir().mkpath(folder);
    // Texts that are no UTF-8 (or were cut inside a character) are kept replaced.
    WriteFile(folder + QStringLiteral("/report-%1.json").arg(++GReportCount),
              report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const QFileInfoList kept = QDir(folder).entryInfoList({ QStringLiteral("report-*.json") }, QDir::Files, QDir::Time);
    for (qsizetype i = KMaxReports; i < kept.size(); ++i)
        QFile::remove(kept[i].filePath());
    return StandInServer::envelope(nullptr);
}

} // namespace

void AddTransferRoutes(StandInServer& server)
{
    server.addRoute("GET", "/transfer/file", { ServeFile });
    auto clients = std::make_shared<standinbounds::TAttemptWindow>(KUploadsPerAccount, KUploadWindowSecs);
    server.addRoute("POST", "/transfer/upload", { [clients](const StandInRequest& r, StandInServer& sv) {
                                                     return KeepUpload(r, sv, *clients);
                                                 },
                                                  false, false, KTransferBodyLimit });
    server.addRoute("POST", "/feedback/error", { KeepReport, false, false, KReportBodyLimit });
}
