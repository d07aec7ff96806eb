// The messages one start of the program sends to a running instance over its local
// socket: what is accepted, what is refused, and what the receiver announces.
#include "app/UMultiInstanceService.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtEndian>
#include <gtest/gtest.h>

#include <future>

namespace {

// Sends from a thread of its own: the receiver needs this thread's event loop meanwhile.
bool SendWhileServing(const QString& AName, const TInstanceMessage& AMessage)
{
    // The lambda copies the name and the message, so the worker thread holds no reference into the
    // caller.
    auto sent = std::async(std::launch::async, [=] { return TInstanceMessages::Send(AName, AMessage, 5000); });
    // A zero wait only asks whether the future is ready, so this thread stays free to serve the
    // receiver. Calling get() right away would block it, and the message could not be answered.
    testsupport::waitUntil([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
    return sent.get();
}

// Writes raw bytes to the socket from a thread and reports what came back.
QByteArray RawExchange(const QString& AName, const QByteArray& ABytes)
{
    // The socket is created inside the lambda because it must belong to the thread that uses it.
    // The waitFor calls drive it there without an event loop.
    auto reply = std::async(std::launch::async, [=] {
        QLocalSocket socket;
        TInstanceMessages::ConnectTo(socket, AName);
        if (!socket.waitForConnected(5000))
            return QByteArray("<no connection>");
        socket.write(ABytes);
        socket.waitForBytesWritten(5000);
        QByteArray got;
        // Reading goes on until the peer closes the connection or stays silent for 5000 ms. The
        // last readAll picks up bytes still buffered when the loop ends.
        while (socket.waitForReadyRead(5000))
            got += socket.readAll();
        return got + socket.readAll();
    });
    testsupport::waitUntil([&] { return reply.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
    return reply.get();
}

// Builds a message as it travels: a four-byte big-endian length, then the text. The length is
// passed separately so that a test can announce one the text does not have. Frame("quit", 4) gives
// the bytes 00 00 00 04 followed by "quit".
QByteArray Frame(const QByteArray& AText, quint32 ALength)
{
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(ALength, frame.data());
    return frame + AText;
}

} // namespace

TEST(InstanceMessages, OnlyTheKnownKindsWithSafeArgumentsAreTaken)
{
    // Each row pairs a bare text, without its length prefix, with the message it must decode to;
    // nullopt means refused. The literal with \x01 is split because the hex escape would otherwise
    // take the following b as another digit.
    const struct {
        const char* what;
        QByteArray text;
        std::optional<TInstanceMessage> expected;
    } cases[] = {
        {"activate", "activate", TInstanceMessage{TInstanceMessageKind::imActivate, {}}},
        {"open an absolute path", "open\n/home/ann/Shop App.wfp",
         TInstanceMessage{TInstanceMessageKind::imOpen, QStringLiteral("/home/ann/Shop App.wfp")}},
        {"open a path in UTF-8", QByteArray("open\n/home/ann/\xc3\xa9t\xc3\xa9.wfp"),
         TInstanceMessage{TInstanceMessageKind::imOpen, QStringLiteral("/home/ann/\u00e9t\u00e9.wfp")}},
        {"activate with an argument", "activate\n/x", std::nullopt},
        {"open without a path", "open\n", std::nullopt},
        {"open a relative path", "open\nShop.wfp", std::nullopt},
        {"open a path with a line break", "open\n/a\nb.wfp", std::nullopt},
        {"open a path with a control character", QByteArray("open\n/a\x01" "b.wfp"), std::nullopt},
        {"open a path that is not UTF-8", QByteArray("open\n/a\xff\xfe.wfp"), std::nullopt},
        {"open a path longer than any file name", "open\n/" + QByteArray(5000, 'a'), std::nullopt},
        {"another kind", "quit", std::nullopt},
        {"a kind in another case", "OPEN\n/x.wfp", std::nullopt},
        {"nothing", "", std::nullopt},
        {"more than the limit", "activate" + QByteArray(KInstanceMessageMaxBytes, ' '), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeInstanceMessage(c.text), c.expected);
        if (c.expected) {
            // The encoder puts the four length bytes in front and the decoder expects the text
            // alone, so mid(4) cuts them off before decoding again.
            EXPECT_EQ(DecodeInstanceMessage(EncodeInstanceMessage(*c.expected).mid(4)), c.expected) << "round trip";
        }
    }
}

TEST(InstanceMessages, TheReceiverConfirmsAndAnnouncesWhatItTook)
{
    testsupport::TempFolder folder;
    TInstanceMessages receiver;
    const QString name = TInstanceMessages::ServerName(folder.path(), 4242);
    ASSERT_TRUE(receiver.Listen(name));
    // The socket is for this user only: a file, where its path fits a socket address (a
    // deep temporary folder leaves it none, see below).
    if (receiver.Name() == name) {
        const QFileInfo socketFile(name);
        EXPECT_TRUE(socketFile.exists());
        // The mask yields a nonzero value if even one group or other read or write bit is set. The
        // owner's bits are not looked at.
        EXPECT_FALSE(socketFile.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    }

    // The spies must be connected before the first message is sent, since a spy records only what
    // is emitted after its creation.
    QSignalSpy activated(&receiver, &TInstanceMessages::ActivateRequested);
    QSignalSpy opened(&receiver, &TInstanceMessages::OpenProjectRequested);
    QSignalSpy rejected(&receiver, &TInstanceMessages::MessageRejected);

    EXPECT_TRUE(SendWhileServing(name, {TInstanceMessageKind::imActivate, {}}));
    // Send's result and the signal are checked separately, and the wait allows for the signal
    // coming after the sender has its answer.
    ASSERT_TRUE(testsupport::waitUntil([&] { return activated.size() == 1; }));
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_TRUE(SendWhileServing(name, {TInstanceMessageKind::imOpen, QStringLiteral("/home/ann/a.wfp")}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/home/ann/a.wfp"));
    EXPECT_EQ(activated.size(), 2) << "an open brings the window to the front too";

    // The first and last frames carry their true length ("open", a line break and "x.wfp" make 4 +
    // 1 + 5 = 10), so they are refused for their content. The middle one announces 1073741824
    // bytes but brings only 8, so it has to be refused without waiting for the rest.
    const struct {
        const char* what;
        QByteArray bytes;
    } refused[] = {
        {"an unknown kind", Frame("quit", 4)},
        {"a frame announcing more than the limit", Frame("activate", 1u << 30)},
        {"a relative path", Frame("open\nx.wfp", 10)},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // The count is taken anew for each row, so every refused frame must add exactly one
        // rejection.
        const int before = int(rejected.size());
        EXPECT_FALSE(RawExchange(name, r.bytes).startsWith("ok"));
        EXPECT_TRUE(testsupport::waitUntil([&] { return rejected.size() == before + 1; }));
    }
    // The counts from before the refused frames still stand: one open, and two activations, one of
    // them from the open message.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(activated.size(), 2);

    receiver.Close();
    // Send can run on this thread here, because no receiver is left that needs its event loop.
    EXPECT_FALSE(TInstanceMessages::Send(name, {TInstanceMessageKind::imActivate, {}}, 500)) << "nobody listens";
}

TEST(InstanceMessages, AnInstanceInAFolderTooDeepForASocketPathIsReachedToo)
{
    testsupport::TempFolder folder;
    // The folder's own name of 120 characters already exceeds the 108 bytes checked below, however
    // short the temporary path is.
    const QString deep = folder.file(QString(120, QLatin1Char('d')));
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString name = TInstanceMessages::ServerName(deep, 4194303);
    // The limit counts bytes, so the name is measured in its file system encoding and not in
    // characters.
    ASSERT_GT(QFile::encodeName(name).size(), 108) << "longer than a socket address holds";
    TInstanceMessages receiver;
    ASSERT_TRUE(receiver.Listen(name));
    QSignalSpy opened(&receiver, &TInstanceMessages::OpenProjectRequested);

    EXPECT_TRUE(SendWhileServing(name, {TInstanceMessageKind::imOpen, QStringLiteral("/home/ann/a.wfp")}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), QStringLiteral("/home/ann/a.wfp"));
    // The two names differ only in the number, by one. Shortening a long name by merely cutting it
    // could make both instances answer to the same address.
    EXPECT_FALSE(TInstanceMessages::Send(TInstanceMessages::ServerName(deep, 4194302), {TInstanceMessageKind::imActivate, {}}, 500))
        << "another instance of the folder has a name of its own";

    receiver.Close();
    EXPECT_FALSE(TInstanceMessages::Send(name, {TInstanceMessageKind::imActivate, {}}, 500)) << "nobody listens";
}

// Two managers in one process play the running instance and the new start. They share the folders
// but have different handles, and IsAlive answers true for whatever it is asked about.
TEST(InstanceMessages, TheStartUpHandOverReachesTheHolder)
{
    testsupport::TempFolder folder;
    const QString project = folder.write(QStringLiteral("held.wfp"), "PK");
    TMultiInstanceOptions options;
    options.Folder = folder.path();
    options.ConfigFolder = folder.file(QStringLiteral("config"));
    options.IsAlive = [](qint64) { return true; };
    options.HasMainForm = [] { return true; };
    options.Handle = 501;
    TMultiInstanceManager holder(options);
    QSignalSpy opened(holder.Messages(), &TInstanceMessages::OpenProjectRequested);
    EXPECT_FALSE(holder.Messages()->IsListening()) << "not reachable before it registered";
    // Registering is what starts the listening, and DecrementProcessCount at the end stops it
    // again.
    holder.IncrementProcessCount();
    EXPECT_TRUE(holder.Messages()->IsListening());
    holder.SetOpenProject(project);

    options.Handle = 502;
    options.HasMainForm = [] { return false; };
    auto starter = std::make_unique<TMultiInstanceManager>(options);
    // The starter has not registered itself, yet it must already see the project that the holder
    // announced.
    ASSERT_TRUE(starter->IsProjectOpened(project));
    // The hand-over runs on another thread because the holder receives on this one. The lambda
    // refers to starter, which stays valid even if the next assertion leaves the test: handed is
    // destroyed first, and the future of std::async waits for its thread.
    auto handed = std::async(std::launch::async, [&] { starter->OpenProjectByExternalInstance(project); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }, 10000));
    handed.get();
    // The project arrives as its canonical path, so the comparison also holds where the temporary
    // folder is reached through a symbolic link.
    EXPECT_EQ(opened.at(0).at(0).toString(), QFileInfo(project).canonicalFilePath());

    holder.DecrementProcessCount();
    EXPECT_FALSE(holder.Messages()->IsListening());
}

TEST(InstanceMessages, SilentAndSurplusConnectionsAreDropped)
{
    testsupport::TempFolder folder;
    TInstanceMessages receiver;
    const QString name = TInstanceMessages::ServerName(folder.path(), 4343);
    ASSERT_TRUE(receiver.Listen(name));
    QSignalSpy rejected(&receiver, &TInstanceMessages::MessageRejected);

    // Connections that say nothing: the ones over the limit are refused at once.
    std::vector<std::unique_ptr<QLocalSocket>> silent;
    // Two connections more than KMaxConnections are opened, hence exactly two rejections. The list
    // keeps the sockets alive, as destroying one would close it and free its place.
    for (int i = 0; i < TInstanceMessages::KMaxConnections + 2; ++i) {
        silent.push_back(std::make_unique<QLocalSocket>());
        TInstanceMessages::ConnectTo(*silent.back(), name);
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return rejected.size() == 2; }));
    for (const QList<QVariant>& r : rejected)
        EXPECT_EQ(r.at(0).toString(), QStringLiteral("too many connections"));

    // The others are dropped once their time is up.
    receiver.SetReadTimeout(20);
    QLocalSocket late;
    silent.clear();
    // Clearing the list closed the clients' ends. The receiver must have let go of its own sockets
    // before the late one connects, or that one could be refused as surplus instead of timing out.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return receiver.findChildren<QLocalSocket*>().isEmpty();
    }));
    TInstanceMessages::ConnectTo(late, name);
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return rejected.size() == 3;
    }));
    EXPECT_EQ(rejected.at(2).at(0).toString(), QStringLiteral("no message in time"));
    // The rejection alone does not show that the line was cut, so the client's end is checked as
    // well.
    EXPECT_TRUE(testsupport::waitUntil([&] { return late.state() == QLocalSocket::UnconnectedState; }));
}
