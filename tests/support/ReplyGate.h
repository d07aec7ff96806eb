#pragma once
// A gate that a stand-in route waits at, so that a test holds a reply back while it acts
// on the request that is under way, and then lets the reply go.
#include <condition_variable>
#include <memory>
#include <mutex>

namespace testsupport {

class ReplyGate {
public:
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(FLock);
            FOpen = true;
        }
        FOpened.notify_all();
    }
    // The route's side: blocks until the test opened the gate.
    void Wait()
    {
        std::unique_lock<std::mutex> guard(FLock);
        FOpened.wait(guard, [&] { return FOpen; });
    }

private:
    std::mutex FLock;
    std::condition_variable FOpened;
    bool FOpen = false;
};

// Opens the gate when it goes away, so that no route waits past the end of its test.
struct OpenGateAtEnd {
    std::shared_ptr<ReplyGate> gate;
    ~OpenGateAtEnd() { gate->Open(); }
};

} // namespace testsupport
