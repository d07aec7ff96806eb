#pragma once
// A raw loopback connection, for what no well-behaved client sends: a request cut short,
// one that trickles, a connection that only waits.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

namespace testsupport {

class RawConnection {
public:
    explicit RawConnection(int port)
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = ::connect(FSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        timeval tv { 10, 0 };
        ::setsockopt(FSocket, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(FSocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    ~RawConnection() { ::close(FSocket); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return FConnected; }
    // False once the server no longer takes what is sent (it closed the connection).
    bool send(const std::string& bytes)
    {
        return ::send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Whether the server closed the connection, waiting at most timeoutMs for it.
    bool closedWithin(int timeoutMs)
    {
        pollfd p { FSocket, POLLIN, 0 };
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char c;
        return ::recv(FSocket, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0 || (p.revents & (POLLHUP | POLLERR));
    }
    // Closes the sending half: the server sees the end of the body.
    void finishSending() { ::shutdown(FSocket, SHUT_WR); }
    // Everything the server sends until it closes (or 10 s pass).
    std::string receiveAll()
    {
        std::string out;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, 0);
            if (n <= 0)
                return out;
            out.append(buffer, size_t(n));
        }
    }

    // Whether the server closed the connection within timeoutMs; what it sent before
    // goes to answer.
    bool closedAfterAnswer(int timeoutMs, std::string& answer)
    {
        char buffer[4096];
        for (int waited = 0; waited < timeoutMs; waited += 100) {
            pollfd p { FSocket, POLLIN, 0 };
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(FSocket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0)
                answer.append(buffer, size_t(n));
            else if (n == 0 || (p.revents & (POLLHUP | POLLERR)))
                return true;
        }
        return false;
    }

private:
    int FSocket = -1;
    bool FConnected = false;
};

} // namespace testsupport
