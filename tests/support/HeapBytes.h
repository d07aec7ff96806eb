#pragma once
// What the process's C allocator holds, for tests that bound what code keeps in memory.
#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define WIREFOLD_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define WIREFOLD_SANITIZED_HEAP 1
#endif
#endif
#ifdef WIREFOLD_SANITIZED_HEAP
// The sanitizer runtimes' allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

// The bytes the C allocator has handed out and not had back. A sanitizer's allocator takes
// malloc's place, and mallinfo then sees only glibc's idle heap, so it is asked instead.
inline size_t AllocatedBytes()
{
#ifdef WIREFOLD_SANITIZED_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks (a picture's pixels) are mapped on their own, outside the heap's arenas.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace testsupport
