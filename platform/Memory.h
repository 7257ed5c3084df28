#pragma once
// How much heap memory the program's objects use right now (for analytics), and how the heap is kept.
#include <cstdint>

namespace platform {

// Bytes allocated on the heap and not yet freed; 0 when the allocator cannot tell.
std::int64_t HeapBytesInUse();

// Makes every thread allocate from the one heap the program starts with. The allocator would give
// each thread a heap of its own, each keeping its own freed memory, which a program of a few
// threads pays for in memory and does not gain from in speed. Call before any thread starts.
void KeepOneHeap();

}  // namespace platform
