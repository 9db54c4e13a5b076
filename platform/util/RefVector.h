#pragma once
// Array of reference pointers: every non-null slot holds one reference.
#include "platform/util/HugePages.h"
#include "platform/util/RefBase.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace util {

template <class T>
class RefVector {
public:
    using value_type = ref_ptr<T>;
    using iterator = ref_ptr<T>*;
    using const_iterator = const ref_ptr<T>*;

    // n null slots with room for n + extra; no storage when both are 0.
    explicit RefVector(size_t n = 0, size_t extra = 0)
    {
        if (n + extra == 0) return;
        m_first = Allocate(n + extra);
        m_end = m_first + n + extra;
        m_last = m_first;
        for (; m_last != m_first + n; ++m_last) new (m_last) ref_ptr<T>();
    }
    // Copies the pointers of [first, last), adding a reference to each.
    template <class It>
    RefVector(It first, It last, size_t extra)
    {
        size_t n = 0;
        for (It it = first; it != last; ++it) ++n;
        if (n + extra == 0) return;
        m_first = m_last = Allocate(n + extra);
        m_end = m_first + n + extra;
        for (; first != last; ++first, ++m_last) new (m_last) ref_ptr<T>(ToPointer(*first));
    }
    RefVector(const RefVector& other) : RefVector(other.begin(), other.end(), 0) {}
    RefVector(RefVector&& other) noexcept { Swap(other); }
    RefVector& operator=(const RefVector& other)
    {
        if (this != &other) {
            RefVector copy(other);
            Swap(copy);
        }
        return *this;
    }
    RefVector& operator=(RefVector&& other) noexcept
    {
        if (this != &other) {
            Free();
            Swap(other);
        }
        return *this;
    }
    ~RefVector() { Free(); }

    size_t Size() const noexcept { return static_cast<size_t>(m_last - m_first); }
    size_t Capacity() const noexcept { return static_cast<size_t>(m_end - m_first); }
    bool Empty() const noexcept { return m_first == m_last; }
    iterator begin() noexcept { return m_first; }
    iterator end() noexcept { return m_last; }
    const_iterator begin() const noexcept { return m_first; }
    const_iterator end() const noexcept { return m_last; }
    ref_ptr<T>& operator[](size_t i) noexcept { return m_first[i]; }
    const ref_ptr<T>& operator[](size_t i) const noexcept { return m_first[i]; }

    // Releases every element and keeps the storage.
    void Clear()
    {
        while (m_last != m_first) (--m_last)->~ref_ptr<T>();
    }
    // Releases every element and frees the storage.
    void Free()
    {
        Clear();
        Release(m_first, Capacity());
        m_first = m_last = m_end = nullptr;
    }

    // Moves the elements into storage of exactly n slots unless it holds n already.
    void Reserve(size_t n)
    {
        if (Capacity() >= n) return;
        Reallocate(n, Size(), 0);
    }

    // Room for n elements at a position; returns that position in the
    // possibly moved storage. Without moving, the opened slots keep the
    // references they had until the caller assigns into them.
    iterator InsertSlots(iterator position, size_t n)
    {
        assert(position >= m_first && position <= m_last);
        const size_t index = static_cast<size_t>(position - m_first);
        if (n == 0) return position;
        if (static_cast<size_t>(m_end - m_last) < n) {
            const size_t used = Size();
            Reallocate(used + (used > n ? used : n), index, n);
            return m_first + index;
        }
        for (size_t i = 0; i < n; ++i) new (m_last++) ref_ptr<T>();
        for (ref_ptr<T>* to = m_last; to - n > position;) {
            --to;
            *to = *(to - n);
        }
        return position;
    }
    iterator Insert(iterator position, const ref_ptr<T>& element)
    {
        ref_ptr<T> keep(element);
        if (position == m_last && m_last != m_end) {
            new (m_last++) ref_ptr<T>(std::move(keep));
            return position;
        }
        iterator at = InsertSlots(position, 1);
        *at = std::move(keep);
        return at;
    }
    void PushBack(const ref_ptr<T>& element) { Insert(m_last, element); }

    // Moves the following elements down by one and releases the removed one.
    iterator Erase(iterator position)
    {
        assert(position >= m_first && position < m_last);
        for (iterator it = position; it + 1 != m_last; ++it) *it = std::move(*(it + 1));
        (--m_last)->~ref_ptr<T>();
        return position;
    }

    void Swap(RefVector& other) noexcept
    {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_end, other.m_end);
    }

private:
    // Large arrays (the entity list of a big drawing) lie on huge pages: a
    // million entities then cost a few page faults instead of thousands.
    static bool IsLarge(size_t n) { return n >= kHugePage / sizeof(ref_ptr<T>); }
    static ref_ptr<T>* Allocate(size_t n)
    {
        if (!IsLarge(n)) return static_cast<ref_ptr<T>*>(::operator new(n * sizeof(ref_ptr<T>)));
        if (n > SIZE_MAX / sizeof(ref_ptr<T>)) throw std::bad_alloc();
        return static_cast<ref_ptr<T>*>(AllocateHugePages(n * sizeof(ref_ptr<T>)));
    }
    // `n` is the capacity the storage was allocated with.
    static void Release(ref_ptr<T>* storage, size_t n) noexcept
    {
        if (!storage) return;
        if (IsLarge(n))
            std::free(storage);
        else
            ::operator delete(storage);
    }
    static T* ToPointer(T* p) { return p; }
    static T* ToPointer(const ref_ptr<T>& p) { return p.get(); }

    // New storage of `capacity` slots: the elements before `index`, `gap` null
    // slots, then the rest. The references move with their pointers: the
    // objects themselves are not touched, which for a large drawing would
    // visit every entity on each growth.
    void Reallocate(size_t capacity, size_t index, size_t gap)
    {
        const size_t used = Size();
        ref_ptr<T>* storage = Allocate(capacity);
        ref_ptr<T>* out = storage;
        for (size_t i = 0; i < index; ++i) new (out++) ref_ptr<T>(std::move(m_first[i]));
        for (size_t i = 0; i < gap; ++i) new (out++) ref_ptr<T>();
        for (size_t i = index; i < used; ++i) new (out++) ref_ptr<T>(std::move(m_first[i]));
        Free();
        m_first = storage;
        m_last = out;
        m_end = storage + capacity;
    }

    ref_ptr<T>* m_first = nullptr;
    ref_ptr<T>* m_last = nullptr;
    ref_ptr<T>* m_end = nullptr;
};

} // namespace util
