#include "platform/fw/GlobalMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace fw {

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
    block->size = bytes;
    return block;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, unsigned flags)
{
    if (!block) return nullptr;
    void* data = std::realloc(block->data, bytes ? bytes : 1);
    if (!data) return nullptr;
    if ((flags & GMEM_ZEROINIT) && bytes > block->size)
        std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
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

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block) {
        std::free(block->data);
        delete block;
    }
    return nullptr;
}

} // namespace fw
