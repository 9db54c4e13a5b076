#pragma once
// Memory for entities. Objects of one size share slabs, and the memory of a
// deleted object is kept for the next object of its size instead of going
// back to the system: loading or building a large drawing again reuses what
// the last one left, without the system mapping and clearing fresh pages for
// every object. Slabs are never returned. A size that has taken a few slabs
// gets large ones on huge pages: a drawing of a million lines then costs a
// few hundred page faults instead of a hundred thousand.
#include <atomic>
#include <cstddef>

// Under the address sanitizer entities take the global heap instead, so that
// leaks and uses after delete show in the tests.
#if defined(__SANITIZE_ADDRESS__)
#define ZEICHNA_ENTITY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEICHNA_ENTITY_POOL 0
#endif
#endif
#ifndef ZEICHNA_ENTITY_POOL
#define ZEICHNA_ENTITY_POOL 1
#endif

namespace Zeichna {

class SizeClassPool {
public:
    static constexpr size_t kGranule = 16;
    // Larger objects come from the global operator new.
    static constexpr size_t kLargest = 1024;
    static constexpr size_t kSlabBytes = size_t{256} * 1024;
    // Once a size has taken this much, its slabs are kLargeSlabBytes each.
    static constexpr size_t kLargeAfter = size_t{1} << 20;
    static constexpr size_t kLargeSlabBytes = size_t{4} << 20;

    SizeClassPool() = default;
    SizeClassPool(const SizeClassPool&) = delete;
    SizeClassPool& operator=(const SizeClassPool&) = delete;
    // Only for pools whose objects are all gone: the slabs are freed.
    ~SizeClassPool();

    // Storage for `size` bytes, aligned for any object of the global operator new.
    void* Allocate(size_t size);
    // `size` is the size the storage was allocated with.
    void Free(void* p, size_t size) noexcept;
    // Freed objects of that size waiting to be reused.
    size_t FreeCount(size_t size) const noexcept;
    size_t SlabCount() const noexcept;

private:
    struct Slot {
        Slot* next;
    };
    struct Slab {
        Slab* previous;
        size_t bytes;
    };
    static constexpr size_t kClasses = kLargest / kGranule + 1;
    static constexpr size_t kHeadBytes = 16;
    static size_t ClassOf(size_t size) noexcept { return (size + kGranule - 1) / kGranule; }

    void* Carve(size_t cls);
    static Slab* NewSlab(size_t bytes);
    static void DeleteSlab(Slab* slab) noexcept;
    void Lock() const noexcept;
    void Unlock() const noexcept { m_locked.store(false, std::memory_order_release); }

    Slot* m_free[kClasses] = {};
    // The rest of the newest slab of each size, not handed out yet.
    char* m_next[kClasses] = {};
    char* m_end[kClasses] = {};
    size_t m_taken[kClasses] = {}; // slab bytes of each size
    Slab* m_slabs = nullptr;
    mutable std::atomic<bool> m_locked{false};
};

// The pool every entity is allocated from (never destroyed: entities may
// outlive static objects).
SizeClassPool& EntityPool();

} // namespace Zeichna
