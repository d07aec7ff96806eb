#pragma once
// What the kernel says of a process, for tests and tools that watch one from outside.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

// One line of /proc/<pid>/status in KiB ("VmRSS", "VmHWM", "RssAnon"); 0 when it is gone.
inline long StatusKiB(std::int64_t APid, const char* AField)
{
    std::ifstream status("/proc/" + std::to_string(APid) + "/status");
    std::string line;
    const std::string wanted = std::string(AField) + ":";
    while (std::getline(status, line))
        if (line.rfind(wanted, 0) == 0)
            return std::atol(line.c_str() + wanted.size());
    return 0;
}

} // namespace testsupport
