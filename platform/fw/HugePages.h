#pragma once
#include <cstddef>
#include <limits>
#include <memory>
#include <new>

namespace fw {

// Asks for huge pages on a block of some megabytes not yet written, so that
// filling it faults once per 2 MB; only advice.
void PreferHugePages(void* data, size_t bytes);

enum class BlockContent { Zero, Any };

// A block mapped on its own on a 2 MB boundary, whole 2 MB pieces with huge
// pages asked for: its first writes fault once per 2 MB instead of once per
// 4 kB. It reads as zero unless Any is asked for, when it may hold the bytes
// of a block given back before. Null when there is no memory.
void* MapHugeBlock(size_t bytes, BlockContent content = BlockContent::Zero);
// Gives back a block of MapHugeBlock with the size it was asked for; some
// megabytes of them are kept for the next blocks of their size.
void UnmapHugeBlock(void* data, size_t bytes);

// Blocks from this size on are worth a mapping of their own.
constexpr size_t kHugeBlockMinimum = size_t{1} << 20;

// For containers filled with many thousand elements at once: storage of
// kHugeBlockMinimum and more comes from MapHugeBlock, smaller from the heap.
template <class T>
class HugeBlockAllocator {
public:
    using value_type = T;

    HugeBlockAllocator() = default;
    template <class U>
    HugeBlockAllocator(const HugeBlockAllocator<U>&) noexcept
    {}

    T* allocate(size_t n)
    {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        if (n * sizeof(T) < kHugeBlockMinimum) return std::allocator<T>().allocate(n);
        void* data = MapHugeBlock(n * sizeof(T), BlockContent::Any);
        if (!data) throw std::bad_alloc();
        return static_cast<T*>(data);
    }
    void deallocate(T* data, size_t n) noexcept
    {
        if (n * sizeof(T) < kHugeBlockMinimum)
            std::allocator<T>().deallocate(data, n);
        else
            UnmapHugeBlock(data, n * sizeof(T));
    }

    friend bool operator==(const HugeBlockAllocator&, const HugeBlockAllocator&) { return true; }
};

// Gives the storage of count elements back to HugeBlockAllocator: the
// deleter of a unique_ptr to an array it gave.
template <class T>
struct HugeBlockDeleter {
    size_t count = 0;
    void operator()(T* data) const noexcept { HugeBlockAllocator<T>().deallocate(data, count); }
};

} // namespace fw
