#pragma once
// How much heap memory the program's objects use right now (for analytics).
#include <cstdint>

namespace platform {

// Bytes allocated on the heap and not yet freed; 0 when the allocator cannot tell.
std::int64_t HeapBytesInUse();

}  // namespace platform
