#include "zeichna/entities/EntityMemory.h"

#include <new>

namespace Zeichna {

SizeClassPool::~SizeClassPool()
{
    while (m_slabs) {
        Slab* previous = m_slabs->previous;
        ::operator delete(m_slabs);
        m_slabs = previous;
    }
}

void SizeClassPool::Lock() const noexcept
{
    while (m_locked.exchange(true, std::memory_order_acquire))
        while (m_locked.load(std::memory_order_relaxed)) {
        }
}

void* SizeClassPool::Carve(size_t cls)
{
    const size_t bytes = cls * kGranule;
    if (static_cast<size_t>(m_end[cls] - m_next[cls]) < bytes) {
        // What is left of the old slab stays unused; it is less than one object.
        auto* slab = static_cast<Slab*>(::operator new(kSlabBytes));
        slab->previous = m_slabs;
        m_slabs = slab;
        m_next[cls] = reinterpret_cast<char*>(slab) + kHeadBytes;
        m_end[cls] = reinterpret_cast<char*>(slab) + kSlabBytes;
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
        ::operator delete(p, size);
        return;
    }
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
