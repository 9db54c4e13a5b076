/*
 * Hands out entity storage by size class and takes it back for reuse. Allocate pops a freed slot
 * from its class's list, or else has Carve cut a piece from the class's current slab, which
 * NewSlab replaces when it runs out. Free pushes the piece back, keeping the link in the object's
 * own bytes. One spin lock guards the lists, carve positions and slab chain.
 */
#include "zeichna/entities/EntityMemory.h"

#include "platform/util/HugePages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace Zeichna {

using util::kHugePage;

SizeClassPool::Slab* SizeClassPool::NewSlab(size_t bytes)
{
    void* at = nullptr;
    if (bytes == kSlabBytes) {
        at = ::operator new(bytes);
    } else {
        // Mapped with a huge page's slack in front, and cut to an aligned start.
        void* p = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const auto base = reinterpret_cast<uintptr_t>(p);
        // Rounds base up to a huge page boundary. Front and tail together are the slack, so
        // exactly bytes stay mapped and DeleteSlab can unmap by the slab's start and size.
        const uintptr_t aligned = (base + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
        if (aligned > base) ::munmap(p, aligned - base);
        if (const size_t tail = base + kHugePage - aligned) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
        at = reinterpret_cast<void*>(aligned);
        // Only advice: without huge pages the slab works the same.
        ::madvise(at, bytes, MADV_HUGEPAGE);
    }
    auto* slab = static_cast<Slab*>(at);
    slab->bytes = bytes;
    return slab;
}

void SizeClassPool::DeleteSlab(Slab* slab) noexcept
{
    if (slab->bytes == kSlabBytes)
        ::operator delete(slab);
    else
        ::munmap(slab, slab->bytes);
}

SizeClassPool::~SizeClassPool()
{
    while (m_slabs) {
        Slab* previous = m_slabs->previous;
        DeleteSlab(m_slabs);
        m_slabs = previous;
    }
}

// Waiting threads spin on a plain read, which spares the cache line. Not recursive: a holder
// calling Lock again would spin for ever.
void SizeClassPool::Lock() const noexcept
{
    while (m_locked.exchange(true, std::memory_order_acquire))
        while (m_locked.load(std::memory_order_relaxed)) {}
}

void* SizeClassPool::Carve(size_t cls)
{
    const size_t bytes = cls * kGranule;
    // Both pointers start null, so a class's first request also lands here. Four small slabs reach
    // kLargeAfter, so the fifth is large.
    if (static_cast<size_t>(m_end[cls] - m_next[cls]) < bytes) {
        // What is left of the old slab stays unused; it is less than one object.
        const size_t slabBytes = m_taken[cls] >= kLargeAfter ? kLargeSlabBytes : kSlabBytes;
        Slab* slab = NewSlab(slabBytes);
        slab->previous = m_slabs;
        m_slabs = slab;
        m_taken[cls] += slabBytes;
        m_next[cls] = reinterpret_cast<char*>(slab) + kHeadBytes;
        m_end[cls] = reinterpret_cast<char*>(slab) + slabBytes;
    }
    void* p = m_next[cls];
    m_next[cls] += bytes;
    return p;
}

void* SizeClassPool::Allocate(size_t size)
{
    if (size > kLargest) return ::operator new(size);
    const size_t cls = ClassOf(size == 0 ? 1 : size);
    Lock();
    void* p = nullptr;
    if (Slot* slot = m_free[cls]) {
        m_free[cls] = slot->next;
        p = slot;
    } else {
        // A failed slab must still release the lock, or the next Lock would never return.
        try {
            p = Carve(cls);
        } catch (...) {
            Unlock();
            throw;
        }
    }
    Unlock();
    return p;
}

void SizeClassPool::Free(void* p, size_t size) noexcept
{
    if (!p) return;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    // Has to be the class Allocate used: sizes 17 and 32 both give class 2, but a size from a
    // higher class would later hand out a piece that is too short.
    const size_t cls = ClassOf(size == 0 ? 1 : size);
    Lock();
    Slot* slot = static_cast<Slot*>(p);
    slot->next = m_free[cls];
    m_free[cls] = slot;
    Unlock();
}

size_t SizeClassPool::FreeCount(size_t size) const noexcept
{
    if (size > kLargest) return 0;
    Lock();
    size_t n = 0;
    for (const Slot* s = m_free[ClassOf(size == 0 ? 1 : size)]; s; s = s->next) ++n;
    Unlock();
    return n;
}

size_t SizeClassPool::SlabCount() const noexcept
{
    Lock();
    size_t n = 0;
    for (const Slab* s = m_slabs; s; s = s->previous) ++n;
    Unlock();
    return n;
}

SizeClassPool& EntityPool()
{
    static SizeClassPool* const pool = new SizeClassPool;
    return *pool;
}

} // namespace Zeichna
