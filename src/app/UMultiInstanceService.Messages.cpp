// The local socket through which one start of the program talks to a running instance.
#include "app/UMultiInstanceService.h"

#include "Tavren/Tavren.Logger.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray KInstanceActivateWord = QByteArrayLiteral("activate");
const QByteArray KInstanceOpenWord = QByteArrayLiteral("open");
const QByteArray KInstanceConfirmation = QByteArrayLiteral("ok");
// Longer than any path the system can open.
constexpr int KInstanceMaxPathLength = 4096;
const char* const KInstanceDoneProperty = "wfMessageDone";
// The longest socket path that Qt binds (the address holds 108 bytes).
constexpr int KSocketPathMaxBytes = 106;

bool IsPeerOfThisUser(QLocalSocket* ASocket)
{
    struct ucred peer {};
    socklen_t size = sizeof(peer);
    if (::getsockopt(int(ASocket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    return peer.uid == ::getuid();
}

// A runtime folder deep enough (a test sandbox in a deep checkout, and a process id of
// seven digits) leaves no room for the socket's path: the instance would listen nowhere
// and a second start would hand it the project in vain. Such a name goes to the abstract
// namespace as a digest of the path; any user's process could take or reach that name,
// so both ends check that the other runs as this user.
bool IsAbstractName(const QString& AName)
{
    return QFile::encodeName(AName).size() > KSocketPathMaxBytes;
}

// What a socket of that name binds or connects to.
QString SocketAddress(const QString& AName)
{
    if (!IsAbstractName(AName))
        return AName;
    return QStringLiteral("wirefold-") +
           QString::fromLatin1(QCryptographicHash::hash(AName.toUtf8(), QCryptographicHash::Sha256).toHex().left(40));
}

} // namespace

QByteArray EncodeInstanceMessage(const TInstanceMessage& AMessage)
{
    QByteArray text = AMessage.Kind == TInstanceMessageKind::imOpen ? KInstanceOpenWord + '\n' + AMessage.Path.toUtf8()
                                                                    : KInstanceActivateWord;
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(text.size()), frame.data());
    return frame + text;
}

std::optional<TInstanceMessage> DecodeInstanceMessage(const QByteArray& AText)
{
    if (AText.size() > KInstanceMessageMaxBytes)
        return std::nullopt;
    if (AText == KInstanceActivateWord)
        return TInstanceMessage{TInstanceMessageKind::imActivate, QString()};
    if (!AText.startsWith(KInstanceOpenWord + '\n'))
        return std::nullopt;
    const QByteArray raw = AText.mid(KInstanceOpenWord.size() + 1);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString path = decoder(raw);
    if (decoder.hasError() || path.isEmpty() || path.size() > KInstanceMaxPathLength || !QDir::isAbsolutePath(path))
        return std::nullopt;
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return std::nullopt;
    return TInstanceMessage{TInstanceMessageKind::imOpen, path};
}

TInstanceMessages::TInstanceMessages(QObject* AParent) : QObject(AParent) {}

TInstanceMessages::~TInstanceMessages()
{
    Close();
}

QString TInstanceMessages::ServerName(const QString& AFolder, qint64 AHandle)
{
    return QDir(AFolder).filePath(QStringLiteral("Wirefold-%1").arg(AHandle));
}

bool TInstanceMessages::Listen(const QString& AName)
{
    Close();
    FServer = new QLocalServer(this);
    connect(FServer, &QLocalServer::newConnection, this, &TInstanceMessages::AcceptConnections);
    const bool abstract = IsAbstractName(AName);
    // A socket file is for this user only; the peer check below covers the rest.
    FServer->setSocketOptions(abstract ? QLocalServer::AbstractNamespaceOption : QLocalServer::UserAccessOption);
    // A file of that name is left by an earlier process with this id, which has ended.
    if (!abstract)
        QLocalServer::removeServer(AName);
    if (FServer->listen(SocketAddress(AName)))
        return true;
    delete FServer;
    FServer = nullptr;
    return false;
}

void TInstanceMessages::Close()
{
    if (!FServer)
        return;
    FServer->close();
    delete FServer;
    FServer = nullptr;
}

bool TInstanceMessages::IsListening() const
{
    return FServer && FServer->isListening();
}

QString TInstanceMessages::Name() const
{
    return FServer ? FServer->fullServerName() : QString();
}

void TInstanceMessages::AcceptConnections()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        if (FServer->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size() > KMaxConnections) {
            Reject(socket, QStringLiteral("too many connections"));
            continue;
        }
        if (!IsPeerOfThisUser(socket)) {
            Reject(socket, QStringLiteral("a process of another user"));
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        QTimer::singleShot(FReadTimeoutMs, socket, [this, socket] {
            if (!socket->property(KInstanceDoneProperty).toBool())
                Reject(socket, QStringLiteral("no message in time"));
        });
        ReadFrom(socket);
    }
}

void TInstanceMessages::ReadFrom(QLocalSocket* ASocket)
{
    if (ASocket->property(KInstanceDoneProperty).toBool() || ASocket->bytesAvailable() < 4)
        return;
    char head[4];
    ASocket->peek(head, 4);
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length > quint32(KInstanceMessageMaxBytes)) {
        Reject(ASocket, QStringLiteral("a message of %1 bytes").arg(length));
        return;
    }
    if (ASocket->bytesAvailable() < qint64(4 + length))
        return;
    ASocket->read(4);
    const std::optional<TInstanceMessage> message = DecodeInstanceMessage(ASocket->read(length));
    if (!message) {
        Reject(ASocket, QStringLiteral("an unknown message"));
        return;
    }
    ASocket->setProperty(KInstanceDoneProperty, true);
    ASocket->write(KInstanceConfirmation);
    ASocket->flush();
    ASocket->disconnectFromServer();
    // Announced once the socket is done with: a receiver may open a project and show
    // dialogs.
    const TInstanceMessage received = *message;
    QTimer::singleShot(0, this, [this, received] {
        Q_EMIT ActivateRequested();
        if (received.Kind == TInstanceMessageKind::imOpen)
            Q_EMIT OpenProjectRequested(received.Path);
    });
}

void TInstanceMessages::Reject(QLocalSocket* ASocket, const QString& AReason)
{
    ASocket->setProperty(KInstanceDoneProperty, true);
    TLogger::GetInstance()->Warn(QStringLiteral("TInstanceMessages: refused %1.").arg(AReason));
    ASocket->abort();
    ASocket->deleteLater();
    Q_EMIT MessageRejected(AReason);
}

void TInstanceMessages::ConnectTo(QLocalSocket& ASocket, const QString& AName)
{
    if (IsAbstractName(AName))
        ASocket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    ASocket.connectToServer(SocketAddress(AName));
}

bool TInstanceMessages::Send(const QString& AName, const TInstanceMessage& AMessage, int ATimeoutMs)
{
    QDeadlineTimer deadline(ATimeoutMs);
    QLocalSocket socket;
    ConnectTo(socket, AName);
    if (!socket.waitForConnected(int(deadline.remainingTime())) || !IsPeerOfThisUser(&socket))
        return false;
    socket.write(EncodeInstanceMessage(AMessage));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    QByteArray reply;
    while (reply.size() < KInstanceConfirmation.size() && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        reply += socket.readAll();
    }
    reply += socket.readAll();
    return reply.startsWith(KInstanceConfirmation);
}

#include "moc_UMultiInstanceService.cpp"
