#include "platform/Memory.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define DOJO_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOJO_ASAN_ALLOCATOR 1
#endif
#endif

#ifdef DOJO_ASAN_ALLOCATOR
#include <cstddef>
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace platform {

std::int64_t HeapBytesInUse() {
#ifdef DOJO_ASAN_ALLOCATOR
    // The sanitizer's allocator replaces malloc, and glibc's own figures then stay at zero.
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

void KeepOneHeap() {
#ifndef DOJO_ASAN_ALLOCATOR
    ::mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace platform
