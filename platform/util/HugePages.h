#pragma once
// Large blocks on huge pages: an array touched all over then costs a few
// page faults and address-cache entries instead of thousands.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace util {

inline constexpr size_t kHugePage = size_t{2} << 20;

// bytes rounded up to whole huge pages.
inline size_t HugePageBytes(size_t bytes)
{
    if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// A block of HugePageBytes(bytes) aligned to a huge page; give it back with std::free.
inline void* AllocateHugePages(size_t bytes)
{
    const size_t rounded = HugePageBytes(bytes);
    void* p = std::aligned_alloc(kHugePage, rounded);
    if (!p) throw std::bad_alloc();
    // Only advice: without huge pages the block works the same.
    ::madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

} // namespace util
