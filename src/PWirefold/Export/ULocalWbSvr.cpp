#include "PWirefold/Export/ULocalWbSvr.h"

#include "PCommon/Language/UMessageID.h"
#include "PWirefold/Caches/UWireCache.h"
#include "Tavren/Service/UURLHelper.h"
#include "Tavren/Tavren.EncryptUtils.h"
#include "Tavren/Tavren.Error.h"
#include "Tavren/Tavren.HandledException.h"
#include "Tavren/Tavren.HttpServer.h"
#include "Tavren/Tavren.Logger.h"
#include "Tavren/Tavren.SystemUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QUrl>

#include <fcntl.h>
#include <optional>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const kAppVersion = "3.6.2.1";
const char* const kAppReferer = "Wirefold";
// Connections wait at most this long for a request, so that idle phones free their worker.
constexpr time_t kTimeoutSeconds = 2;
// Connections served at once: a crowd of phones, each holding a worker while it asks;
// past it the connection that waited or trickled longest gives its worker up.
constexpr size_t kConnectionLimit = 256;
// A request has this long to arrive whole, however slowly it trickles in.
constexpr std::chrono::milliseconds kRequestDeadline {10000};
// Random bytes of a session's key.
constexpr int kSessionKeyBytes = 32;

TLocalWebServerManager::TAddressSource& AddressSource()
{
    static TLocalWebServerManager::TAddressSource source;
    return source;
}

TLogger* ServerLog()
{
    return TLogger::GetInstance(QStringLiteral("LocalWebServer"));
}
} // namespace

// What a request needs, captured on the main thread and never changed afterwards.
struct TLocalWebServerManager::TSnapshot {
    QString ProjectID;
    QString ProjectName;
    bool IsTeamProject = false;
    std::string CopyPath;
    std::string RedirectURL;
    QString NotFoundText;
};

QString LocalPreviewCopyPath(const QString& ATempFolder, const QString& AProjectID, bool AIsTeamProject)
{
    return QDir(QDir(ATempFolder).filePath(WireCache::SafeID(AProjectID)))
        .filePath(AIsTeamProject ? QStringLiteral("mobilepreview.wft") : QStringLiteral("mobilepreview.wf"));
}

void ReplaceFileAtomically(const QString& ASource, const QString& ATarget)
{
    QFile source(ASource);
    if (!source.open(QIODevice::ReadOnly))
        throw ETavrenError(QStringLiteral("Cannot read ") + ASource + QStringLiteral(": ") + source.errorString());
    EnsureFileDirectory(ATarget);
    QSaveFile target(ATarget);
    // The copy is written beside the target and renamed over it: a download that has
    // the old copy open keeps its file whole.
    target.setDirectWriteFallback(false);
    if (!target.open(QIODevice::WriteOnly))
        throw ETavrenError(QStringLiteral("Cannot write ") + ATarget + QStringLiteral(": ") + target.errorString());
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            throw ETavrenError(QStringLiteral("Cannot read ") + ASource + QStringLiteral(": ") + source.errorString());
        if (n == 0)
            break;
        if (target.write(buffer, n) != n)
            throw ETavrenError(QStringLiteral("Cannot write ") + ATarget + QStringLiteral(": ") + target.errorString());
    }
    if (!target.commit())
        throw ETavrenError(QStringLiteral("Cannot write ") + ATarget + QStringLiteral(": ") + target.errorString());
    QFile::setPermissions(ATarget, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList OrderLocalAddresses(const QStringList& AAddresses)
{
    // A stable partition: the comparison "begins with 192 before the rest" is no strict
    // ordering for a sort, but it is exactly a split into two groups.
    QStringList first, rest;
    for (const QString& a : AAddresses)
        (a.startsWith(QLatin1String("192")) ? first : rest).append(a);
    return first + rest;
}

QString ChooseLocalAddress(const QStringList& AAddresses, const QString& ACurrent)
{
    if (AAddresses.isEmpty() || (!ACurrent.isEmpty() && AAddresses.contains(ACurrent)))
        return ACurrent;
    return OrderLocalAddresses(AAddresses).first();
}

QString LocalWebContentType(const QString& AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == QLatin1String("js"))
        return QStringLiteral("application/javascript");
    if (ext == QLatin1String("css"))
        return QStringLiteral("text/css");
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("image/jpeg");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    if (ext == QLatin1String("wf") || ext == QLatin1String("wft"))
        return QStringLiteral("application/octet-stream");
    return QStringLiteral("text/html;Charset=UTF-8");
}

namespace {
std::string NewSessionKey()
{
    return CryptoRandomBytes(kSessionKeyBytes)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// The rest of the request's target after "/<key>", or nothing when its first path
// segment is not the key. The key's length is no secret; its bytes compare in constant time.
std::optional<std::string> AfterSessionKey(const std::string& ATarget, const std::string& AKey)
{
    if (ATarget.empty() || ATarget[0] != '/')
        return std::nullopt;
    const size_t end = ATarget.find_first_of("/?", 1);
    const size_t length = (end == std::string::npos ? ATarget.size() : end) - 1;
    if (AKey.empty() || length != AKey.size() || CRYPTO_memcmp(ATarget.data() + 1, AKey.data(), AKey.size()) != 0)
        return std::nullopt;
    return ATarget.substr(1 + length);
}
} // namespace

TLocalWebServerManager::TLocalWebServerManager(quint16 APort, bool AIsEncryptContent)
    : FPort(APort), FIsEncryptContent(AIsEncryptContent), FSessionKey(NewSessionKey()),
      FSnapshot(std::make_shared<TSnapshot>())
{
}

TLocalWebServerManager::~TLocalWebServerManager()
{
    Deactivate();
}

void TLocalWebServerManager::SetAddressSource(TAddressSource ASource)
{
    AddressSource() = std::move(ASource);
}

QStringList TLocalWebServerManager::DefaultLocalAddresses()
{
    QStringList out;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
        const auto flags = i.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback())
                out.append(e.ip().toString());
    }
    return out;
}

bool TLocalWebServerManager::GetActive() const
{
    return FServer != nullptr;
}

void TLocalWebServerManager::SetActive(bool AValue)
{
    if (AValue == GetActive())
        return;
    if (AValue)
        Activate();
    else {
        FActiveErrLog.clear();
        Deactivate();
    }
}

QString TLocalWebServerManager::GetRoot() const
{
    return QStringLiteral("http://") + FIP + u':' + QString::number(FPort);
}

QString TLocalWebServerManager::GetRunURL() const
{
    return GetRoot() + u'/' + SessionKey() + QStringLiteral("/mobilepreview");
}

void TLocalWebServerManager::SetProject(const QString& AProjectID, const QString& AProjectName, bool AIsTeamProject,
                                        const QString& ACopyPath)
{
    auto s = std::make_shared<TSnapshot>();
    s->ProjectID = AProjectID;
    s->ProjectName = AProjectName;
    s->IsTeamProject = AIsTeamProject;
    s->CopyPath = QFile::encodeName(ACopyPath).toStdString();
    s->RedirectURL = WireAddress(TWireAddress::NeedDownloadApp).toStdString();
    s->NotFoundText = MessageTexts[msgWebServerUrlNotFound];
    std::lock_guard<std::mutex> lock(FLock);
    FSnapshot = std::move(s);
}

QString TLocalWebServerManager::ProjectID() const
{
    return Snapshot()->ProjectID;
}

QString TLocalWebServerManager::ProjectName() const
{
    return Snapshot()->ProjectName;
}

std::shared_ptr<const TLocalWebServerManager::TSnapshot> TLocalWebServerManager::Snapshot() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FSnapshot;
}

void TLocalWebServerManager::OpenHtml(const QString& AFileName) const
{
    try {
        ShellOpenEx(GetRoot() + u'/' + AFileName, false);
    } catch (...) {
        LogHandledException(QStringLiteral("TLocalWebServerManager.OpenHtml"));
    }
}

void TLocalWebServerManager::HelpError()
{
    ShellOpenEx(WireAddress(TWireAddress::PreviewErrorHelp), false);
}

void TLocalWebServerManager::HelpHowToFullScreen()
{
    ShellOpenEx(WireAddress(TWireAddress::PreviewFullScreenHelp), false);
}

void TLocalWebServerManager::HelpWhatIsSprite()
{
    ShellOpenEx(WireAddress(TWireAddress::SpriteHelp), false);
}

void TLocalWebServerManager::Fail(const QString& AText)
{
    if (!FActiveErrLog.isEmpty())
        FActiveErrLog += QStringLiteral("\r\n");
    FActiveErrLog += AText;
    ServerLog()->Error(AText);
    Deactivate();
    emit ActivationFailed(MessageTexts[msgWebServerCannotRun]);
}

void TLocalWebServerManager::Deactivate()
{
    if (!FServer)
        return;
    FServer->Stop();
    FServer.reset();
}

namespace {

void ReplyJson(httplib::Response& ARes, const nlohmann::ordered_json& AJson)
{
    ARes.set_content(AJson.dump(-1), "text/json");
}

// Serves the prepared copy and nothing else: the path comes from the project alone, never
// from the request. A link in its place is refused, and the file is held open by its
// descriptor, so a copy replaced meanwhile is still sent whole.
bool ServeCopy(const std::string& APath, httplib::Response& ARes, const QString& AContentType)
{
    if (APath.empty())
        return false;
    const int fd = ::open(APath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    ARes.set_content_provider(
        size, AContentType.toStdString(),
        [fd, size](size_t AOffset, size_t ALength, httplib::DataSink& ASink) {
            char buffer[1 << 16];
            const size_t want = std::min(ALength, sizeof buffer);
            const ssize_t n = ::pread(fd, buffer, want, off_t(AOffset));
            if (n <= 0 || AOffset + size_t(n) > size)
                return false;
            return ASink.write(buffer, size_t(n));
        },
        [fd](bool) { ::close(fd); });
    return true;
}

} // namespace

void TLocalWebServerManager::Activate()
{
    FActiveErrLog.clear();
    try {
        FIPList = AddressSource() ? AddressSource()() : DefaultLocalAddresses();
    } catch (...) {
        Fail(QStringLiteral("Can not get IP address list."));
        return;
    }
    if (FIPList.isEmpty())
        Fail(QStringLiteral("IP address not found."));
    FIP = ChooseLocalAddress(FIPList, FIP);

    auto server = std::make_unique<TGuardedHttpServer>(kConnectionLimit, kRequestDeadline);
    server->set_read_timeout(kTimeoutSeconds, 0);
    server->set_write_timeout(kTimeoutSeconds * 5, 0);
    server->set_keep_alive_timeout(kTimeoutSeconds);
    server->set_payload_max_length(64 * 1024);
    // Reading is all a phone does: every other method is refused before routing.
    server->set_pre_routing_handler([](const httplib::Request& AReq, httplib::Response& ARes) {
        if (AReq.method == "GET" || AReq.method == "HEAD")
            return httplib::Server::HandlerResponse::Unhandled;
        ARes.status = 405;
        ARes.set_header("Allow", "GET, HEAD");
        ARes.set_content("Method not allowed", "text/plain; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    });
    server->Get(".*", [this](const httplib::Request& AReq, httplib::Response& ARes) {
        TGuardedHttpServer::MarkRequestRead();
        // Without the session's key nothing is answered: not the project, not its name,
        // not even the version.
        const std::optional<std::string> rest =
            AfterSessionKey(AReq.target.empty() ? AReq.path : AReq.target, FSessionKey);
        if (!rest) {
            ARes.status = 404;
            ARes.set_content("Not found", "text/plain; charset=utf-8");
            return;
        }
        const std::shared_ptr<const TSnapshot> s = Snapshot();
        nlohmann::ordered_json json;
        json["success"] = "ok";
        json["version"] = kAppVersion;
        const std::string& uri = *rest;
        if (uri.find("mobilepreview") == std::string::npos) {
            ReplyJson(ARes, json);
            return;
        }
        const std::string pageVersion = AReq.get_param_value("pageVersion2");
        if (!pageVersion.empty()) {
            // The phone app's probe; versions compare as plain text, as the app expects.
            const QString page = QString::fromStdString(pageVersion);
            const QString project = QString::fromStdString(AReq.get_param_value("projectVersion2"));
            if (QString::compare(page, QLatin1String("5.3"), Qt::CaseSensitive) < 0
                || QString::compare(project, QLatin1String("2.9"), Qt::CaseSensitive) < 0) {
                json["success"] = "fail";
            } else {
                const QByteArray encoded = QUrl::toPercentEncoding(s->ProjectName);
                json["projectName"] = encoded.isEmpty() ? s->ProjectName.toStdString() : encoded.toStdString();
                json["isTeamProject"] = s->IsTeamProject;
            }
            ReplyJson(ARes, json);
            return;
        }
        if (AReq.get_header_value("Referer") != kAppReferer) {
            ARes.set_redirect(s->RedirectURL, 302);
            return;
        }
        if (ServeCopy(s->CopyPath, ARes, LocalWebContentType(QString::fromStdString(s->CopyPath))))
            return;
        // The request's path is echoed as plain text, never as markup.
        ARes.status = 404;
        ARes.set_content((QString::fromStdString(AReq.path) + QStringLiteral(", ") + s->NotFoundText).toStdString(),
                         "text/plain; charset=utf-8");
    });

    if (FIP.isEmpty()) {
        FActiveErrLog += (FActiveErrLog.isEmpty() ? QString() : QStringLiteral("\r\n")) + QStringLiteral("No address to bind.");
        Fail(QStringLiteral("Can not active service."));
        return;
    }
    // Only this process may own the port: no SO_REUSEPORT, which would let another
    // program bind the same port and take the phone's connections.
    const auto reuseAddressOnly = [](socket_t ASock) {
        int yes = 1;
        ::setsockopt(ASock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    };
    if (server->Start(FIP.toStdString(), FPort, reuseAddressOnly) < 0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        FActiveErrLog += (FActiveErrLog.isEmpty() ? QString() : QStringLiteral("\r\n"))
            + QStringLiteral("Bind %1:%2 failed: %3").arg(FIP).arg(FPort).arg(reason);
        Fail(QStringLiteral("Can not active service."));
        return;
    }
    FServer = std::move(server);
    ServerLog()->Info(QStringLiteral("Phone preview server on ") + GetRoot());
}
