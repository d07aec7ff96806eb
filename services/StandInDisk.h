#pragma once
// Writing the stand-in's files where the disk may be full: a write that fails for want of
// room (no space left, the user's quota, a file beyond the process's size limit) is told
// apart from other failures, so that the client is told the server is out of space rather
// than that its request failed.
#include <QString>
#include <stdexcept>
#include <string>

namespace standindisk {

// Answered as a refusal of the service (an envelope with KCode and KMessage), whose message
// the client shows.
struct TOutOfSpace : std::runtime_error {
    using std::runtime_error::runtime_error;
};
constexpr int KCode = 507;
constexpr const char* KMessage = "The server is out of disk space: nothing was kept. Free some space and try again.";

// Whether an errno value tells of no room to write.
bool IsNoRoom(int error);
// Throws TOutOfSpace when error tells of no room, else std::runtime_error; what names the
// file or the action.
[[noreturn]] void ThrowWriteFailure(int error, const std::string& what);

// Writes size bytes to path whole or not at all: into a new file beside it (0600), synced,
// then renamed over it. Throws as ThrowWriteFailure.
void SaveWholeFile(const QString& path, const char* data, qint64 size);

} // namespace standindisk
