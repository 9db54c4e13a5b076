#pragma once
// Growable arrays of plain data, copied and moved byte-wise: elements are
// never constructed or destroyed.
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace util {

// The byte-wise edits both plain-data arrays (PodVector, SmallPodVector) make
// through their Grow, Data, Capacity and Resize.
namespace pod_edit {

// Appends n values, which may lie in the array's own storage.
template <class V, class T>
void Append(V& v, const T* values, size_t n)
{
    if (!n) return;
    if (values >= v.Data() && values < v.Data() + v.Capacity()) {
        const size_t offset = static_cast<size_t>(values - v.Data());
        T* target = v.Grow(n * sizeof(T));
        std::memmove(target, v.Data() + offset, n * sizeof(T));
    } else {
        std::memcpy(v.Grow(n * sizeof(T)), values, n * sizeof(T));
    }
}

// Opens n uninitialised elements at an index and returns the first of them.
template <class V>
auto* InsertSlots(V& v, size_t index, size_t n)
{
    assert(index <= v.Size());
    using T = typename V::value_type;
    const size_t tail = v.Size() - index;
    v.Grow(n * sizeof(T));
    T* at = v.Data() + index;
    if (tail) std::memmove(at + n, at, tail * sizeof(T));
    return at;
}

template <class V>
void Erase(V& v, size_t index, size_t n) noexcept
{
    assert(index + n <= v.Size());
    using T = typename V::value_type;
    T* at = v.Data() + index;
    std::memmove(at, at + n, (v.Size() - index - n) * sizeof(T));
    // Within the storage: only the size changes.
    v.Resize(v.Size() - n);
}

} // namespace pod_edit

// Arg is the type in which an element is handed in: the element itself when
// it is small, a constant reference for larger records.
template <class T, class Arg = std::conditional_t<(sizeof(T) <= sizeof(void*)), T, const T&>>
class PodVector {
    static_assert(std::is_trivially_copyable_v<T>, "PodVector holds plain data only");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    PodVector() noexcept = default;
    PodVector(const PodVector& other) { *this = other; }
    PodVector(PodVector&& other) noexcept
        : m_first(std::exchange(other.m_first, nullptr)), m_last(std::exchange(other.m_last, nullptr)),
          m_end(std::exchange(other.m_end, nullptr))
    {}
    ~PodVector() { Free(); }

    // Reuses the storage when it holds the source, otherwise allocates exactly
    // the source's size.
    PodVector& operator=(const PodVector& other)
    {
        if (this == &other) return *this;
        const size_t bytes = other.SizeBytes();
        if (CapacityBytes() >= bytes) {
            if (bytes) std::memcpy(m_first, other.m_first, bytes);
            m_last = m_first + other.Size();
            return *this;
        }
        T* storage = static_cast<T*>(::operator new(bytes));
        std::memcpy(storage, other.m_first, bytes);
        Release(m_first);
        m_first = storage;
        m_last = m_end = storage + other.Size();
        return *this;
    }
    PodVector& operator=(PodVector&& other) noexcept
    {
        if (this != &other) {
            Free();
            std::swap(m_first, other.m_first);
            std::swap(m_last, other.m_last);
            std::swap(m_end, other.m_end);
        }
        return *this;
    }

    size_t Size() const noexcept { return static_cast<size_t>(m_last - m_first); }
    size_t Capacity() const noexcept { return static_cast<size_t>(m_end - m_first); }
    size_t SizeBytes() const noexcept { return Size() * sizeof(T); }
    size_t CapacityBytes() const noexcept { return Capacity() * sizeof(T); }
    bool Empty() const noexcept { return m_first == m_last; }

    T* Data() noexcept { return m_first; }
    const T* Data() const noexcept { return m_first; }
    T* begin() noexcept { return m_first; }
    T* end() noexcept { return m_last; }
    const T* begin() const noexcept { return m_first; }
    const T* end() const noexcept { return m_last; }
    T& operator[](size_t i) noexcept { return m_first[i]; }
    const T& operator[](size_t i) const noexcept { return m_first[i]; }
    T& Front() noexcept { return *m_first; }
    T& Back() noexcept { return m_last[-1]; }
    const T& Front() const noexcept { return *m_first; }
    const T& Back() const noexcept { return m_last[-1]; }

    // Enlarges the used part by n bytes (a whole number of elements) and
    // returns the first new element. A full vector grows to L + max(L, n)
    // bytes, L being the bytes in use, so it doubles from the first element on.
    T* Grow(size_t bytes)
    {
        assert(bytes % sizeof(T) == 0);
        const size_t used = SizeBytes();
        if (CapacityBytes() - used < bytes) {
            const size_t capacity = used + (used > bytes ? used : bytes);
            T* storage = static_cast<T*>(::operator new(capacity));
            if (used) std::memcpy(storage, m_first, used);
            Release(m_first);
            m_first = storage;
            m_last = storage + used / sizeof(T);
            m_end = storage + capacity / sizeof(T);
        }
        T* added = m_last;
        m_last += bytes / sizeof(T);
        return added;
    }

    void PushBack(Arg value)
    {
        if (m_last != m_end) {
            *m_last++ = value;
            return;
        }
        // The value may live in this vector: keep it before the storage moves.
        const T copy = value;
        *Grow(sizeof(T)) = copy;
    }
    void PopBack() noexcept { --m_last; }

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

    // Storage for n elements; reallocates to exactly n only when it holds fewer.
    void Reserve(size_t n)
    {
        if (Capacity() >= n) return;
        T* storage = static_cast<T*>(::operator new(n * sizeof(T)));
        const size_t count = Size();
        if (count) std::memcpy(storage, m_first, count * sizeof(T));
        Release(m_first);
        m_first = storage;
        m_last = storage + count;
        m_end = storage + n;
    }
    // New elements within the storage stay uninitialised; beyond it the vector grows.
    void Resize(size_t n)
    {
        const size_t count = Size();
        if (n <= Capacity())
            m_last = m_first + n;
        else
            Grow((n - count) * sizeof(T));
    }
    void Clear() noexcept { m_last = m_first; }

    // A byte copy of [first, last) with room for extraBytes more (rounded up to
    // whole elements); no storage at all when both are 0.
    void Assign(const T* first, const T* last, size_t extraBytes = 0)
    {
        const size_t bytes = static_cast<size_t>(last - first) * sizeof(T);
        const size_t extra = (extraBytes + sizeof(T) - 1) / sizeof(T) * sizeof(T);
        T* storage = nullptr;
        if (bytes + extra) {
            storage = static_cast<T*>(::operator new(bytes + extra));
            if (bytes) std::memcpy(storage, first, bytes);
        }
        Release(m_first);
        m_first = storage;
        m_last = storage + bytes / sizeof(T);
        m_end = storage + (bytes + extra) / sizeof(T);
    }

    void Free() noexcept
    {
        Release(m_first);
        m_first = m_last = m_end = nullptr;
    }

    void Swap(PodVector& other) noexcept
    {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_end, other.m_end);
    }

private:
    static void Release(T* storage) noexcept
    {
        if (storage) ::operator delete(storage);
    }

    T* m_first = nullptr;
    T* m_last = nullptr;
    T* m_end = nullptr;
};

// Raw pointers that the vector does not own: destroying it frees only its storage.
template <class T>
class PtrVector : public PodVector<T*, T*> {};

} // namespace util
