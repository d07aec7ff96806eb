#pragma once
// The local web server of the phone preview: it binds to one local IPv4 address of this
// computer (addresses of the 192 range preferred) on the port it was given, answers the
// phone app's version probe and serves the prepared copy of the open project, and only
// that file. Other computers of the network reach the address too: each preview session
// has a random key, the first segment of every path it answers ("/<key>/mobilepreview"),
// which only the address shown in the QR code carries; a request without it learns
// nothing. Requests are handled on the server's own threads, which read an immutable
// snapshot of the project's identity and never touch a Qt object.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class TGuardedHttpServer;

// The path of the prepared copy: "<temp>/<project ID>/mobilepreview.wf" (".wft" for a
// team project). The ID comes from project content, so it is made a safe name first.
QString LocalPreviewCopyPath(const QString& ATempFolder, const QString& AProjectID, bool AIsTeamProject);
// Writes ASource's bytes to ATarget through a temporary file beside it and a rename: a
// reader that has the old file open keeps reading the whole old file. Raises ETavrenError.
void ReplaceFileAtomically(const QString& ASource, const QString& ATarget);

// Addresses that begin with "192" first, every other address after them, each group in
// its given order (the preferred private range of a home network comes first).
QStringList OrderLocalAddresses(const QStringList& AAddresses);
// The address to bind: the current one while it is still in the list, else the first of
// the ordered list; the current one when the list is empty.
QString ChooseLocalAddress(const QStringList& AAddresses, const QString& ACurrent);
// The content type of a served file, by its lower-cased extension.
QString LocalWebContentType(const QString& AFileName);

class TLocalWebServerManager : public QObject {
    Q_OBJECT
public:
    // The computer's local IPv4 addresses; raises when they cannot be read. By default
    // the interfaces that are up and running, loopback excepted; tests set their own.
    using TAddressSource = std::function<QStringList()>;

    TLocalWebServerManager(quint16 APort, bool AIsEncryptContent);
    ~TLocalWebServerManager();
    TLocalWebServerManager(const TLocalWebServerManager&) = delete;
    TLocalWebServerManager& operator=(const TLocalWebServerManager&) = delete;

    void SetActive(bool AValue);
    bool GetActive() const;
    QString GetIP() const { return FIP; }
    // Does not rebind: the caller switches the server off, sets the address and on again.
    void SetIP(const QString& AValue) { FIP = AValue; }
    quint16 Getport() const { return FPort; }
    // "http://<address>:<port>".
    QString GetRoot() const;
    // The session's key: 256 random bits, URL-safe, made with the manager and kept across
    // restarts of the server (a new address keeps the key; a new preview makes a new one).
    QString SessionKey() const { return QString::fromLatin1(FSessionKey.c_str()); }
    // The address the phone is given: the root, "/", the key and "/mobilepreview".
    QString GetRunURL() const;
    QStringList IPList() const { return FIPList; }
    // The English details of the last activation's failures, CR LF between them.
    QString ActiveErrLog() const { return FActiveErrLog; }
    bool IsEncryptContent() const { return FIsEncryptContent; }
    // The project the server reports and serves (main thread; requests see it whole).
    void SetProject(const QString& AProjectID, const QString& AProjectName, bool AIsTeamProject,
                    const QString& ACopyPath);
    QString ProjectID() const;
    QString ProjectName() const;
    // Opens the default browser at the root, "/" and the file name.
    void OpenHtml(const QString& AFileName) const;
    static void HelpError();
    static void HelpHowToFullScreen();
    static void HelpWhatIsSprite();

signals:
    // An activation failed; the user's message.
    void ActivationFailed(const QString& AMessage);

public:
    static void SetAddressSource(TAddressSource ASource);
    static QStringList DefaultLocalAddresses();

private:
    struct TSnapshot;
    void Activate();
    void Deactivate();
    void Fail(const QString& AText);
    std::shared_ptr<const TSnapshot> Snapshot() const;

    quint16 FPort;
    bool FIsEncryptContent;
    QString FIP;
    QStringList FIPList;
    QString FActiveErrLog;
    const std::string FSessionKey;
    std::unique_ptr<TGuardedHttpServer> FServer;
    mutable std::mutex FLock;
    std::shared_ptr<const TSnapshot> FSnapshot;
};
