#include "Tavren/Tavren.HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

class TGuardedConnections;

namespace {

// A pool that starts a worker whenever no worker is free, up to its limit. Every
// connection holds a worker while it is open; past the limit a new connection asks for
// the place of one that only waits or trickles (onFull), so it is served at once.
class TGrowingPool : public httplib::TaskQueue {
public:
    // backlog: how many connections wait for a worker, for whoever frees them.
    TGrowingPool(size_t maxThreads, std::shared_ptr<std::atomic<size_t>> backlog, std::function<void()> onFull)
        : FMax(std::max<size_t>(1, maxThreads)), FBacklog(std::move(backlog)), FOnFull(std::move(onFull))
    {
    }
    ~TGrowingPool() override { shutdown(); }

    void enqueue(std::function<void()> fn) override
    {
        bool full = false;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FJobs.push_back(std::move(fn));
            if (FIdle < FJobs.size() && !FShutdown) {
                if (FThreads.size() < FMax)
                    FThreads.emplace_back([this] { Work(); });
                else
                    full = true;
            }
            CountBacklog();
        }
        FCond.notify_one();
        if (full && FOnFull)
            FOnFull();
    }

    void shutdown() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(FLock);
            FShutdown = true;
            threads.swap(FThreads);
        }
        FCond.notify_all();
        for (std::thread& t : threads)
            t.join();
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(FLock);
                ++FIdle;
                FCond.wait(lock, [&] { return FShutdown || !FJobs.empty(); });
                --FIdle;
                if (FJobs.empty())
                    return; // shut down, nothing left
                job = std::move(FJobs.front());
                FJobs.pop_front();
                CountBacklog();
            }
            job();
        }
    }

    // Called under FLock.
    void CountBacklog()
    {
        FBacklog->store(FThreads.size() >= FMax && FJobs.size() > FIdle ? FJobs.size() - FIdle : 0);
    }

    const size_t FMax;
    const std::shared_ptr<std::atomic<size_t>> FBacklog;
    const std::function<void()> FOnFull;
    std::mutex FLock;
    std::condition_variable FCond;
    std::deque<std::function<void()>> FJobs;
    std::vector<std::thread> FThreads;
    size_t FIdle = 0;
    bool FShutdown = false;
};


using Clock = std::chrono::steady_clock;

// What the worker of the calling thread serves, so that handlers can say when the request
// has been read and whether the connection must close after the reply.
struct TCurrentConnection {
    TGuardedConnections* connections = nullptr;
    int fd = -1;
    bool closeAfterReply = false;
};
thread_local TCurrentConnection tCurrent;


} // namespace

// The open connections and what each is doing: waiting for a request, sending one (the
// deadline runs), or being answered. Sockets are shut down only under the lock, and a
// worker leaves the table before it closes its socket, so a number is never reused here.
class TGuardedConnections {
public:
    enum class Phase { Idle, Reading, Handling };

    void add(int fd)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FEntries[fd] = Entry { Phase::Idle, Clock::now() };
    }
    void remove(int fd)
    {
        std::lock_guard<std::mutex> lock(FLock);
        FEntries.erase(fd);
    }
    void setPhase(int fd, Phase phase)
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FEntries.find(fd);
        if (it != FEntries.end())
            it->second = Entry { phase, Clock::now() };
    }
    // Bytes of the request being sent arrived.
    void progress(int fd, size_t bytes)
    {
        std::lock_guard<std::mutex> lock(FLock);
        const auto it = FEntries.find(fd);
        if (it != FEntries.end() && it->second.phase == Phase::Reading) {
            it->second.lastBytes = Clock::now();
            it->second.bytes += bytes;
        }
    }
    // Frees a worker: the connection that has waited for or sent its request longest
    // goes (a new one is the newest of all). One being answered stays.
    void shedOne()
    {
        std::lock_guard<std::mutex> lock(FLock);
        auto chosen = FEntries.end();
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
            if (it->second.phase == Phase::Handling)
                continue;
            if (chosen == FEntries.end() || it->second.since < chosen->second.since)
                chosen = it;
        }
        if (chosen != FEntries.end())
            Cut(chosen);
    }
    // Ends the requests being sent that stalled (no bytes within the deadline) or fell
    // behind: each has the deadline, and each byte that came buys 1/minRate s more. A body
    // that flows is read however large; headers or a body that trickle below the rate
    // cannot hold a worker much past the deadline.
    void cutOverdue(std::chrono::milliseconds deadline, size_t minRate)
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> lock(FLock);
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
            const Entry& e = it->second;
            if (e.phase != Phase::Reading)
                continue;
            const auto earned = std::chrono::milliseconds(minRate ? e.bytes * 1000 / minRate : 0);
            if (now - e.lastBytes > deadline || now - e.since > deadline + earned)
                Cut(it);
        }
    }
    void shutdownAll()
    {
        std::lock_guard<std::mutex> lock(FLock);
        for (auto it = FEntries.begin(); it != FEntries.end(); ++it)
            Cut(it);
    }

private:
    struct Entry {
        Entry() = default;
        Entry(Phase p, Clock::time_point at) : phase(p), since(at), lastBytes(at) {}
        Phase phase = Phase::Idle;
        Clock::time_point since;       // when the phase began
        Clock::time_point lastBytes;   // while reading: when bytes last came
        size_t bytes = 0;              // while reading: bytes that came
    };
    // The worker's wait ends at once and its read finds the end.
    void Cut(std::unordered_map<int, Entry>::iterator it)
    {
        ::shutdown(it->first, SHUT_RDWR);
        it->second = Entry { Phase::Handling, Clock::now() };
    }

    std::mutex FLock;
    std::unordered_map<int, Entry> FEntries;
};

namespace {

// -1 when the socket did not become ready within the time, else poll's answer.
int WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

int Millis(time_t sec, time_t usec) { return int(sec * 1000 + usec / 1000); }

void AddressOf(int fd, bool peer, std::string& ip, int& port)
{
    sockaddr_storage addr {};
    socklen_t len = sizeof addr;
    const int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len)
                        : ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ip.clear();
    port = 0;
    if (rc != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
        port = ntohs(a->sin6_port);
    }
    ip = text;
}

// The connection's socket, read through a buffer, each wait bounded by the time-outs;
// what arrives is told to the connections' table, whose deadline watches the progress.
class TSocketStream : public httplib::Stream {
public:
    TSocketStream(int fd, int readMs, int writeMs, TGuardedConnections* connections)
        : FSocket(fd), FReadMs(readMs), FWriteMs(writeMs), FConnections(connections)
    {
    }

    bool is_readable() const override { return FAt < FEnd || WaitFor(FSocket, POLLIN, FReadMs) > 0; }
    bool is_writable() const override { return WaitFor(FSocket, POLLOUT, FWriteMs) > 0; }

    ssize_t read(char* ptr, size_t size) override
    {
        if (FAt < FEnd) {
            const size_t n = std::min(size, FEnd - FAt);
            std::memcpy(ptr, FBuffer + FAt, n);
            FAt += n;
            return ssize_t(n);
        }
        if (!is_readable())
            return -1;
        if (size >= sizeof FBuffer)
            return Receive(ptr, size);
        const ssize_t got = Receive(FBuffer, sizeof FBuffer);
        if (got <= 0)
            return got;
        FAt = 0;
        FEnd = size_t(got);
        return read(ptr, size);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t n = ::send(FSocket, ptr, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { AddressOf(FSocket, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { AddressOf(FSocket, false, ip, port); }
    socket_t socket() const override { return FSocket; }

private:
    ssize_t Receive(char* into, size_t size)
    {
        for (;;) {
            const ssize_t n = ::recv(FSocket, into, size, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0 && FConnections)
                FConnections->progress(FSocket, size_t(n));
            return n;
        }
    }

    const int FSocket;
    const int FReadMs;
    const int FWriteMs;
    TGuardedConnections* const FConnections;
    char FBuffer[4096];
    size_t FAt = 0;
    size_t FEnd = 0;
};


} // namespace

TGuardedHttpServer::TGuardedHttpServer(size_t AConnectionLimit, std::chrono::milliseconds ARequestDeadline, size_t AMinRate)
    : FConnectionLimit(AConnectionLimit), FRequestDeadline(ARequestDeadline), FMinRate(AMinRate),
      FConnections(std::make_shared<TGuardedConnections>()), FBacklog(std::make_shared<std::atomic<size_t>>(0))
{
    const std::shared_ptr<TGuardedConnections> connections = FConnections;
    const std::shared_ptr<std::atomic<size_t>> backlog = FBacklog;
    const size_t limit = FConnectionLimit;
    new_task_queue = [connections, backlog, limit] {
        return new TGrowingPool(limit, backlog, [connections] { connections->shedOne(); });
    };
}

TGuardedHttpServer::~TGuardedHttpServer()
{
    Stop();
}

int TGuardedHttpServer::Start(const std::string& AHost, int APort, std::function<void(socket_t)> ASocketOptions,
                              const std::function<void(int)>& AOnBound)
{
    // The library listens with a queue of five; a burst of new connections (every phone
    // or client request opens one) overflows it, and each connection dropped there waits
    // a second or more for its next try. Keep the socket and listen again with a deep queue.
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    set_socket_options([listening, options = std::move(ASocketOptions)](socket_t ASock) {
        if (options)
            options(ASock);
        else
            httplib::default_socket_options(ASock);
        *listening = ASock;
    });
    const int port = APort == 0 ? bind_to_any_port(AHost) : (bind_to_port(AHost, APort) ? APort : -1);
    if (port <= 0)
        return -1;
    if (*listening != INVALID_SOCKET)
        ::listen(*listening, KListenQueue);
    // Connections wait in the kernel's queue until the accept loop below starts.
    if (AOnBound)
        AOnBound(port);
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStopping = false;
    }
    FThread = std::thread([this] { listen_after_bind(); });
    FWatchdog = std::thread([this] { WatchDeadlines(); });
    // The socket listens once bound; wait until the accept loop runs too, so that a Stop
    // right after Start cannot slip in before it and be missed.
    while (!is_running() && FThread.joinable() && svr_sock_ != INVALID_SOCKET)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port;
}

void TGuardedHttpServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStopping = true;
    }
    FChanged.notify_all();
    stop();
    // Workers waiting on slow or idle clients end now rather than at their time-outs.
    FConnections->shutdownAll();
    if (FThread.joinable())
        FThread.join();
    if (FWatchdog.joinable())
        FWatchdog.join();
}

void TGuardedHttpServer::MarkRequestRead()
{
    if (tCurrent.connections)
        tCurrent.connections->setPhase(tCurrent.fd, TGuardedConnections::Phase::Handling);
}

void TGuardedHttpServer::CloseAfterReply()
{
    tCurrent.closeAfterReply = true;
}

bool TGuardedHttpServer::process_and_close_socket(socket_t ASock)
{
    FConnections->add(ASock);
    tCurrent = {FConnections.get(), ASock, false};
    bool ok = false;
    // A new connection has the request's deadline for its first byte too: a client that
    // connected is about to ask, however busy its machine or network; only between the
    // requests of a kept connection does the short keep-alive time apply.
    std::chrono::milliseconds wait = FRequestDeadline;
    for (size_t count = keep_alive_max_count_; count > 0 && WaitForRequest(ASock, wait); --count) {
        wait = std::chrono::seconds(keep_alive_timeout_sec_);
        FConnections->setPhase(ASock, TGuardedConnections::Phase::Reading);
        tCurrent.closeAfterReply = false;
        TSocketStream stream(ASock, Millis(read_timeout_sec_, read_timeout_usec_),
                             Millis(write_timeout_sec_, write_timeout_usec_), FConnections.get());
        bool closed = false;
        ok = process_request(stream, count == 1, closed, nullptr);
        FConnections->setPhase(ASock, TGuardedConnections::Phase::Idle);
        if (!ok || closed || tCurrent.closeAfterReply)
            break;
    }
    tCurrent = {};
    FConnections->remove(ASock);
    ::shutdown(ASock, SHUT_RDWR);
    ::close(ASock);
    return ok;
}

// The next request's first byte within the time, unless the server stops.
bool TGuardedHttpServer::WaitForRequest(socket_t ASock, std::chrono::milliseconds AWait) const
{
    const Clock::time_point until = Clock::now() + AWait;
    while (svr_sock_ != INVALID_SOCKET) {
        const int n = WaitFor(ASock, POLLIN, 100);
        if (n != 0)
            return n > 0;
        if (Clock::now() >= until)
            return false;
    }
    return false;
}

void TGuardedHttpServer::WatchDeadlines()
{
    std::unique_lock<std::mutex> lock(FLock);
    while (!FStopping) {
        FChanged.wait_for(lock, std::chrono::milliseconds(100), [&] { return FStopping; });
        lock.unlock();
        FConnections->cutOverdue(FRequestDeadline, FMinRate);
        // Connections still waiting for a worker (those that came before the ones that
        // hold the workers were known) each get the place of a waiting or trickling one.
        for (size_t waiting = FBacklog->load(); waiting > 0; --waiting)
            FConnections->shedOne();
        lock.lock();
    }
}
