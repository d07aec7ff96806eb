#pragma once
// Writing the stand-in's files where the disk may be full: a write that fails for want of
// room (no space left, the user's quota, a file beyond the process's size limit) is told
// apart from other failures, so that the client is told the server is out of space rather
// than that its request failed.
#include <QString>
#include <functional>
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

// The room of the disk that holds a folder, in bytes; negative when it cannot be read.
struct TDiskSpace {
    qint64 free = -1;    // what this process may still write
    qint64 total = -1;
};
using TSpaceReader = std::function<TDiskSpace(const QString& folder)>;
// The disk's room as the system tells it.
TDiskSpace ReadSpace(const QString& folder);

// The free space kept for sign-in, lists and the store's own small writes when no setting
// says otherwise: 1 GiB, or a twentieth of a larger disk.
qint64 DefaultReserve(qint64 total);

// Whether writing more bytes to the folder's disk would leave less free than the reserve
// (negative: the default one). A disk whose room cannot be read is taken to have it.
bool IntoReserve(const TDiskSpace& space, qint64 reserve, qint64 more);

// Writes size bytes to path whole or not at all: into a new file beside it (0600), synced,
// then renamed over it. Throws as ThrowWriteFailure.
void SaveWholeFile(const QString& path, const char* data, qint64 size);

} // namespace standindisk
