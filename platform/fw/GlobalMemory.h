#pragma once
// Movable global memory blocks, the container in which bitmaps cross library
// borders. A handle owns its block until GlobalFree.
#include <cstddef>
#include <cstdint>

namespace fw {

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

enum : unsigned { GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042 };

// Null when the memory cannot be had.
HGLOBAL GlobalAlloc(unsigned flags, size_t bytes);
// Null on failure; the old block then stays valid.
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, unsigned flags);
size_t GlobalSize(HGLOBAL block);
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);
// Returns null; a null handle is ignored.
HGLOBAL GlobalFree(HGLOBAL block);

// The bytes all blocks hold together, and the most they held since the peak
// was last reset to the present use: tests measure what a reader asked for.
size_t GlobalBytesInUse();
size_t GlobalBytesPeak();
void ResetGlobalBytesPeak();

// Locks a block for one scope.
class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL block) : m_block(block), m_data(GlobalLock(block)) {}
    ~GlobalLockScope()
    {
        if (m_data) GlobalUnlock(m_block);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    void* get() const { return m_data; }
    unsigned char* bytes() const { return static_cast<unsigned char*>(m_data); }

private:
    HGLOBAL m_block;
    void* m_data;
};

} // namespace fw
