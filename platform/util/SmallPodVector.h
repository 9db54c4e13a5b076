#pragma once
// A growable array of plain data that keeps its first N elements inside the
// object: a two-point line costs no heap block of its own. Past N it behaves
// as PodVector (same growth, byte-wise copies, elements never constructed).
#include "platform/util/PodVector.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace util {

// A read-only view of contiguous plain data, with the names PodVector uses,
// for code that reads either kind of array.
template <class T>
class PodSpan {
public:
    PodSpan() noexcept = default;
    PodSpan(const T* first, size_t count) noexcept : m_first(first), m_count(count) {}
    template <class Array, class = decltype(std::declval<const Array&>().Data())>
    PodSpan(const Array& array) noexcept : m_first(array.Data()), m_count(array.Size())
    {}

    size_t Size() const noexcept { return m_count; }
    bool Empty() const noexcept { return m_count == 0; }
    const T* Data() const noexcept { return m_first; }
    const T* begin() const noexcept { return m_first; }
    const T* end() const noexcept { return m_first + m_count; }
    const T& operator[](size_t i) const noexcept { return m_first[i]; }
    const T& Front() const noexcept { return m_first[0]; }
    const T& Back() const noexcept { return m_first[m_count - 1]; }

private:
    const T* m_first = nullptr;
    size_t m_count = 0;
};

template <class T, size_t N, class Arg = std::conditional_t<(sizeof(T) <= sizeof(void*)), T, const T&>>
class SmallPodVector {
    static_assert(std::is_trivially_copyable_v<T>, "SmallPodVector holds plain data only");
    static_assert(N > 0, "use PodVector without inline room");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    SmallPodVector() noexcept = default;
    SmallPodVector(const SmallPodVector& other) { Assign(other.begin(), other.end()); }
    SmallPodVector(SmallPodVector&& other) noexcept { TakeFrom(other); }
    ~SmallPodVector() { ReleaseHeap(); }

    // Reuses the storage when it holds the source, as PodVector does.
    SmallPodVector& operator=(const SmallPodVector& other)
    {
        if (this != &other) Assign(other.begin(), other.end());
        return *this;
    }
    SmallPodVector& operator=(SmallPodVector&& other) noexcept
    {
        if (this != &other) {
            Free();
            TakeFrom(other);
        }
        return *this;
    }
    template <class A>
    SmallPodVector& operator=(const PodVector<T, A>& other)
    {
        Assign(other.begin(), other.end());
        return *this;
    }

    size_t Size() const noexcept { return m_size; }
    size_t Capacity() const noexcept { return m_capacity; }
    size_t SizeBytes() const noexcept { return Size() * sizeof(T); }
    size_t CapacityBytes() const noexcept { return Capacity() * sizeof(T); }
    bool Empty() const noexcept { return m_size == 0; }
    // Whether the elements live inside the object.
    bool IsInline() const noexcept { return m_first == Inline(); }

    T* Data() noexcept { return m_first; }
    const T* Data() const noexcept { return m_first; }
    T* begin() noexcept { return m_first; }
    T* end() noexcept { return m_first + m_size; }
    const T* begin() const noexcept { return m_first; }
    const T* end() const noexcept { return m_first + m_size; }
    T& operator[](size_t i) noexcept { return m_first[i]; }
    const T& operator[](size_t i) const noexcept { return m_first[i]; }
    T& Front() noexcept { return m_first[0]; }
    T& Back() noexcept { return m_first[m_size - 1]; }
    const T& Front() const noexcept { return m_first[0]; }
    const T& Back() const noexcept { return m_first[m_size - 1]; }

    // Enlarges the used part by n bytes (a whole number of elements) and
    // returns the first new element; a full vector grows to L + max(L, n)
    // bytes, L being the bytes in use.
    T* Grow(size_t bytes)
    {
        assert(bytes % sizeof(T) == 0);
        const size_t used = SizeBytes();
        if (CapacityBytes() - used < bytes) MoveTo((used + (used > bytes ? used : bytes)) / sizeof(T));
        T* added = end();
        m_size += static_cast<uint32_t>(bytes / sizeof(T));
        return added;
    }

    void PushBack(Arg value)
    {
        if (m_size != m_capacity) {
            m_first[m_size++] = value;
            return;
        }
        // The value may live in this vector: keep it before the storage moves.
        const T copy = value;
        *Grow(sizeof(T)) = copy;
    }
    void PopBack() noexcept { --m_size; }

    void Append(const T* values, size_t n) { pod_edit::Append(*this, values, n); }

    // Opens n uninitialised elements at an index and returns the first of them.
    T* InsertSlots(size_t index, size_t n) { return pod_edit::InsertSlots(*this, index, n); }
    T* Insert(size_t index, Arg value)
    {
        const T copy = value;
        T* at = InsertSlots(index, 1);
        *at = copy;
        return at;
    }
    void Erase(size_t index, size_t n = 1) noexcept { pod_edit::Erase(*this, index, n); }

    // Room for n elements; moves to exactly n only when it holds fewer.
    void Reserve(size_t n)
    {
        if (Capacity() < n) MoveTo(n);
    }
    // New elements within the storage stay uninitialised; beyond it the vector grows.
    void Resize(size_t n)
    {
        if (n <= Capacity())
            m_size = static_cast<uint32_t>(n);
        else
            Grow((n - Size()) * sizeof(T));
    }
    void Clear() noexcept { m_size = 0; }

    // A byte copy of [first, last), which may lie in this vector; the storage
    // is kept when it is large enough.
    void Assign(const T* first, const T* last)
    {
        const size_t n = static_cast<size_t>(last - first);
        if (n > Capacity()) {
            T* storage = Allocate(n);
            std::memcpy(storage, first, n * sizeof(T));
            ReleaseHeap();
            m_first = storage;
            m_capacity = static_cast<uint32_t>(n);
        } else if (n) {
            std::memmove(m_first, first, n * sizeof(T));
        }
        m_size = static_cast<uint32_t>(n);
    }

    // Empties the vector and gives back a heap block.
    void Free() noexcept
    {
        ReleaseHeap();
        m_first = Inline();
        m_size = 0;
        m_capacity = N;
    }

    void Swap(SmallPodVector& other) noexcept
    {
        SmallPodVector held(std::move(other));
        other = std::move(*this);
        *this = std::move(held);
    }

private:
    T* Inline() noexcept { return reinterpret_cast<T*>(m_inline); }
    const T* Inline() const noexcept { return reinterpret_cast<const T*>(m_inline); }

    static T* Allocate(size_t n)
    {
        // Counts are kept in 32 bits.
        if (n > UINT32_MAX) throw std::bad_alloc();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    // Moves the elements to a heap block of n elements (n > N).
    void MoveTo(size_t n)
    {
        T* storage = Allocate(n);
        if (m_size) std::memcpy(storage, m_first, SizeBytes());
        ReleaseHeap();
        m_first = storage;
        m_capacity = static_cast<uint32_t>(n);
    }
    void ReleaseHeap() noexcept
    {
        if (!IsInline()) ::operator delete(m_first);
    }
    // Takes the other's elements; the other is left empty and inline.
    void TakeFrom(SmallPodVector& other) noexcept
    {
        if (other.IsInline()) {
            if (other.m_size) std::memcpy(Inline(), other.m_first, other.SizeBytes());
            m_first = Inline();
            m_capacity = N;
        } else {
            m_first = other.m_first;
            m_capacity = other.m_capacity;
            other.m_first = other.Inline();
            other.m_capacity = N;
        }
        m_size = other.m_size;
        other.m_size = 0;
    }

    T* m_first = Inline();
    uint32_t m_size = 0;
    uint32_t m_capacity = N;
    alignas(T) unsigned char m_inline[N * sizeof(T)];
};

} // namespace util
