#pragma once
// The HTTP library's server made to stand up to slow and crowded clients: every
// connection has a worker of a pool that grows up to a limit, so a client that sends its
// request slowly holds one worker and never a normal client's; a request that stalls or
// trickles is cut at a deadline however its bytes are spread (the library's time-out
// holds for one read only), while a large body that keeps flowing is read whole; past the limit a new connection takes the place of the one that waited or
// trickled longest; and the listening queue takes a crowd's burst of connections, where
// the library's queue of five would drop them and make each client wait for its
// connection to be tried again.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class TGuardedConnections;

class TGuardedHttpServer : public httplib::Server {
public:
    // Connections that wait to be taken in, as the kernel queues them.
    static constexpr int KListenQueue = 256;

    // Bytes per second a request must arrive at on average, past its deadline.
    static constexpr size_t KDefaultMinRate = size_t(32) << 10;

    // AConnectionLimit: connections served at once. ARequestDeadline: the time a request
    // has for its first bytes and at most between two reads of it, and for the whole of it
    // at least; each byte that arrived adds 1/AMinRate seconds to the whole (0: none), so
    // a body that flows at AMinRate or faster is never cut, one that stalls or trickles is.
    TGuardedHttpServer(size_t AConnectionLimit, std::chrono::milliseconds ARequestDeadline,
                       size_t AMinRate = KDefaultMinRate);
    ~TGuardedHttpServer() override;
    TGuardedHttpServer(const TGuardedHttpServer&) = delete;
    TGuardedHttpServer& operator=(const TGuardedHttpServer&) = delete;

    // Binds AHost:APort (0: any free port) with the socket options given (the library's
    // own when none) and serves on threads of its own. Returns the port, or -1 when it
    // cannot bind (errno says why). AOnBound learns the port once it is bound, before the
    // first connection is taken in, so that handlers never see a port not yet known.
    int Start(const std::string& AHost, int APort, std::function<void(socket_t)> ASocketOptions = {},
              const std::function<void(int)>& AOnBound = {});
    // Stops listening and ends every connection now, waiting ones included; returns when
    // every thread has ended.
    void Stop();

    // For a handler on the worker's thread: the request has been read, its deadline no
    // longer runs and the connection is not given up for another.
    static void MarkRequestRead();
    // For a handler: the connection closes after this reply.
    static void CloseAfterReply();

private:
    bool process_and_close_socket(socket_t ASock) override;
    bool WaitForRequest(socket_t ASock, std::chrono::milliseconds AWait) const;
    void WatchDeadlines();

    const size_t FConnectionLimit;
    const std::chrono::milliseconds FRequestDeadline;
    const size_t FMinRate;
    const std::shared_ptr<TGuardedConnections> FConnections;
    const std::shared_ptr<std::atomic<size_t>> FBacklog;
    std::thread FThread;
    std::thread FWatchdog;
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FStopping = false;
};
