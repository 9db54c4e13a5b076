#include "platform/fw/GlobalMemory.h"

#include "platform/fw/HugePages.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace fw {

// Pictures are blocks of tens of megabytes, filled once from a file or a
// conversion: with huge pages the first write faults once per 2 MB instead
// of once per 4 kB, which is most of the time a picture takes to read.
void PreferHugePages(void* data, size_t bytes)
{
    constexpr size_t kLarge = size_t{4} << 20;
    constexpr uintptr_t kPage = 4096;
    if (bytes < kLarge) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    // Only advice: without huge pages the block works as before.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

namespace {

std::atomic<size_t> g_inUse{0};
std::atomic<size_t> g_peak{0};

// A grown block briefly holds its old and its new bytes: the peak counts both.
void Count(size_t added, size_t removed)
{
    const size_t now = g_inUse.fetch_add(added) + added;
    g_inUse.fetch_sub(removed);
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}

} // namespace

struct GlobalBlock {
    void* data = nullptr;
    size_t size = 0;
    unsigned locks = 0;
};

HGLOBAL GlobalAlloc(unsigned flags, size_t bytes)
{
    auto* block = new (std::nothrow) GlobalBlock;
    if (!block) return nullptr;
    // One byte at least, so that an empty block still has an address.
    block->data = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (!block->data) {
        delete block;
        return nullptr;
    }
    PreferHugePages(block->data, bytes);
    block->size = bytes;
    Count(bytes, 0);
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, unsigned flags)
{
    if (!block) return nullptr;
    void* data = std::realloc(block->data, bytes ? bytes : 1);
    if (!data) return nullptr;
    if (bytes > block->size) PreferHugePages(data, bytes);
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
    Count(bytes, block->size);
    block->data = data;
    block->size = bytes;
    return block;
}

size_t GlobalSize(HGLOBAL block)
{
    return block ? block->size : 0;
}

void* GlobalLock(HGLOBAL block)
{
    if (!block) return nullptr;
    ++block->locks;
    return block->data;
}

bool GlobalUnlock(HGLOBAL block)
{
    if (!block || block->locks == 0) return false;
    return --block->locks > 0;
}

size_t GlobalBytesInUse()
{
    return g_inUse.load();
}

size_t GlobalBytesPeak()
{
    return g_peak.load();
}

void ResetGlobalBytesPeak()
{
    g_peak.store(g_inUse.load());
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block) {
        Count(0, block->size);
        std::free(block->data);
        delete block;
    }
    return nullptr;
}

} // namespace fw
