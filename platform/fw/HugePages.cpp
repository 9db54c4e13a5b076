#include "platform/fw/HugePages.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>

namespace fw {

namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// What the store below keeps at most.
constexpr size_t kKeptBytes = size_t{128} << 20;

size_t HugeRounded(size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// Blocks given back are kept for the next ones of their size: a project
// opened again fills the same sizes, and a block taken again has its pages
// already, where a new mapping faults and clears every one.
class KeptBlocks {
public:
    void* Take(size_t size)
    {
        const std::lock_guard lock(m_mutex);
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            if (m_blocks[i].size != size) continue;
            void* data = m_blocks[i].data;
            m_bytes -= size;
            m_blocks[i] = m_blocks.back();
            m_blocks.pop_back();
            return data;
        }
        return nullptr;
    }
    bool Keep(void* data, size_t size)
    {
        const std::lock_guard lock(m_mutex);
        if (m_bytes + size > kKeptBytes) return false;
        m_blocks.push_back({data, size});
        m_bytes += size;
        return true;
    }

private:
    struct Block {
        void* data;
        size_t size;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    size_t m_bytes = 0;
};

// Never destroyed: the globals of other libraries give their blocks back
// while the program exits, after a store made here would be gone.
KeptBlocks& Kept()
{
    static KeptBlocks* const kept = new KeptBlocks;
    return *kept;
}

// The mapping is made 2 MB larger than the block and trimmed to a boundary:
// only whole aligned 2 MB pieces can take huge pages.
void* MapAligned(size_t size)
{
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const uintptr_t end = start + size + kHugePage;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    // Only advice: without huge pages the block works as any other.
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

} // namespace

void* MapHugeBlock(size_t bytes, BlockContent content)
{
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) return nullptr;
    const size_t size = HugeRounded(bytes);
    if (void* kept = Kept().Take(size)) {
        if (content == BlockContent::Zero) std::memset(kept, 0, size);
        return kept;
    }
    return MapAligned(size);
}

void UnmapHugeBlock(void* data, size_t bytes)
{
    if (!data || !bytes) return;
    const size_t size = HugeRounded(bytes);
    if (!Kept().Keep(data, size)) ::munmap(data, size);
}

} // namespace fw
