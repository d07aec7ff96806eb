#pragma once
// A loopback server that answers every request with what the test writes, byte for byte:
// for replies no well-behaved service sends (a body without a length that never ends, a
// body whose encoding inflates far beyond what it weighs). Each connection is served on a
// thread of its own; the server stops, and its connections end, when it goes away.
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawHttpServer {
public:
    class Connection {
    public:
        Connection(int ASocket, RawHttpServer& AServer) : FSocket(ASocket), FServer(AServer) {}
        // The request line and headers as received.
        const std::string& RequestHead() const { return FHead; }
        // False once the client is gone (or the server stops): the serving ends then.
        bool Write(const std::string& ABytes)
        {
            size_t done = 0;
            while (done < ABytes.size()) {
                if (FServer.FStopping)
                    return false;
                const ssize_t n = ::send(FSocket, ABytes.data() + done, ABytes.size() - done, MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                    continue;
                if (n <= 0)
                    return false;
                done += size_t(n);
                FServer.FBytesSent += n;
            }
            return true;
        }

    private:
        friend class RawHttpServer;
        int FSocket;
        RawHttpServer& FServer;
        std::string FHead;
    };
    using TServe = std::function<void(Connection&)>;

    explicit RawHttpServer(TServe AServe) : FServe(std::move(AServe))
    {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(FListener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(FListener, 16) != 0
            || ::getsockname(FListener, reinterpret_cast<sockaddr*>(&addr), &length) != 0)
            return;
        FPort = ntohs(addr.sin_port);
        FAcceptor = std::thread([this] { AcceptLoop(); });
    }
    ~RawHttpServer()
    {
        FStopping = true;
        if (FAcceptor.joinable())
            FAcceptor.join();
        std::vector<std::thread> served;
        {
            std::lock_guard<std::mutex> guard(FLock);
            served.swap(FServed);
        }
        for (std::thread& t : served)
            t.join();
        ::close(FListener);
    }
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    int Port() const { return FPort; }
    QString Url(const QString& APath) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(APath); }
    // Every body and header byte the connections got out so far.
    qint64 BytesSent() const { return FBytesSent; }
    int Connections() const { return FConnections; }

private:
    void AcceptLoop()
    {
        while (!FStopping) {
            pollfd p { FListener, POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int socket = ::accept(FListener, nullptr, nullptr);
            if (socket < 0)
                continue;
            ++FConnections;
            std::lock_guard<std::mutex> guard(FLock);
            FServed.emplace_back([this, socket] { Serve(socket); });
        }
    }
    void Serve(int ASocket)
    {
        // A client that stops reading must not hold a write (and the server's end) for long.
        timeval tv { 0, 200000 };
        ::setsockopt(ASocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        ::setsockopt(ASocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        Connection connection(ASocket, *this);
        char buffer[4096];
        while (!FStopping && connection.FHead.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(ASocket, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                break;
            if (n > 0)
                connection.FHead.append(buffer, size_t(n));
        }
        if (!FStopping && connection.FHead.find("\r\n\r\n") != std::string::npos)
            FServe(connection);
        ::shutdown(ASocket, SHUT_RDWR);
        ::close(ASocket);
    }

    TServe FServe;
    int FListener = -1;
    int FPort = 0;
    std::thread FAcceptor;
    std::mutex FLock;
    std::vector<std::thread> FServed;
    std::atomic<bool> FStopping { false };
    std::atomic<qint64> FBytesSent { 0 };
    std::atomic<int> FConnections { 0 };
};

} // namespace testsupport
