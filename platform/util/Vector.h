/*
 * Keeps constructed elements at the front of one heap block and raw memory behind them, so
 * elements are built with placement new and destroyed by explicit calls. Both Insert and PushBack
 * go through InsertDefault, which alone decides whether to grow or to shift, so T must be
 * default-constructible, copyable and assignable. Growth moves the elements to a new block, after
 * which earlier iterators and references dangle.
 */
#pragma once
// Growable array of objects with constructors and destructors, and a plain pair.
#include <cassert>
#include <cstddef>
#include <new>
#include <utility>

namespace util {

template <class A, class B>
struct Pair {
    A first;
    B second;
};

template <class T>
class Vector {
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    Vector() noexcept = default;
    // The block fits the source's size exactly, not its capacity: a copy of 3 elements is full and
    // goes to 6 on its next insertion.
    Vector(const Vector& other)
    {
        if (other.Empty()) return;
        T* storage = Allocate(other.Size());
        T* built = storage;
        try {
            for (const T& e : other) {
                new (built) T(e);
                ++built;
            }
        } catch (...) {
            // A constructor that throws gets no destructor call, so the elements built so far and
            // the block must be given back here.
            Destroy(storage, built);
            ::operator delete(storage);
            throw;
        }
        m_first = storage;
        m_last = built;
        m_end = storage + other.Size();
    }
    Vector(Vector&& other) noexcept { Swap(other); }
    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            // Copying first means that a throwing copy leaves this vector as it was; the old
            // elements go when the local is destroyed.
            Vector copy(other);
            Swap(copy);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            Free();
            Swap(other);
        }
        return *this;
    }
    ~Vector() { Free(); }

    size_t Size() const noexcept { return static_cast<size_t>(m_last - m_first); }
    size_t Capacity() const noexcept { return static_cast<size_t>(m_end - m_first); }
    bool Empty() const noexcept { return m_first == m_last; }
    T* begin() noexcept { return m_first; }
    T* end() noexcept { return m_last; }
    const T* begin() const noexcept { return m_first; }
    const T* end() const noexcept { return m_last; }
    T& operator[](size_t i) noexcept { return m_first[i]; }
    const T& operator[](size_t i) const noexcept { return m_first[i]; }
    T& Back() noexcept { return m_last[-1]; }
    const T& Back() const noexcept { return m_last[-1]; }

    // Opens a default element at a position and returns it. A full vector
    // moves to twice its element count (2 when empty); if a copy fails there
    // the vector stays unchanged.
    iterator InsertDefault(iterator position)
    {
        assert(position >= m_first && position <= m_last);
        if (m_last == m_end) {
            // The index is taken now because position points into the block that Free releases
            // below.
            const size_t index = static_cast<size_t>(position - m_first);
            const size_t capacity = Empty() ? 2 : 2 * Size();
            T* storage = Allocate(capacity);
            T* built = storage;
            try {
                // Counted only once built, so a failing copy is not destroyed.
                for (T* p = m_first; p != position; ++p, ++built) new (built) T(*p);
                new (built) T();
                ++built;
                for (T* p = position; p != m_last; ++p, ++built) new (built) T(*p);
            } catch (...) {
                Destroy(storage, built);
                ::operator delete(storage);
                throw;
            }
            Free();
            m_first = storage;
            m_last = built;
            m_end = storage + capacity;
            return m_first + index;
        }
        if (position == m_last) {
            new (m_last) T();
            return m_last++;
        }
        // The slot past the end is raw memory, so it is constructed, while the later steps assign
        // to live elements. With [a, b, c] and an insertion at index 1, c is constructed in slot
        // 3, b is assigned to slot 2, and slot 1 is reset to a default value.
        new (m_last) T(m_last[-1]);
        ++m_last;
        for (T* p = m_last - 2; p != position; --p) *p = p[-1];
        *position = T();
        return position;
    }
    iterator Insert(iterator position, const T& value)
    {
        // The value may be an element of this vector, which the insertion would shift or destroy.
        T copy(value);
        iterator at = InsertDefault(position);
        *at = std::move(copy);
        return at;
    }
    void PushBack(const T& value) { Insert(m_last, value); }
    T& PushBack() { return *InsertDefault(m_last); }

    // The returned position holds the element that followed the erased one, or equals end() if the
    // last was erased. The capacity stays.
    iterator Erase(iterator position)
    {
        assert(position >= m_first && position < m_last);
        for (T* p = position; p + 1 != m_last; ++p) *p = std::move(p[1]);
        (--m_last)->~T();
        return position;
    }
    void Clear() noexcept
    {
        Destroy(m_first, m_last);
        m_last = m_first;
    }
    void Free() noexcept
    {
        Clear();
        if (m_first) ::operator delete(m_first);
        m_first = m_last = m_end = nullptr;
    }
    void Swap(Vector& other) noexcept
    {
        std::swap(m_first, other.m_first);
        std::swap(m_last, other.m_last);
        std::swap(m_end, other.m_end);
    }

private:
    static T* Allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    // Destroys [first, last) from the back.
    static void Destroy(T* first, T* last) noexcept
    {
        while (last != first) (--last)->~T();
    }

    // Elements live in [m_first, m_last) and raw room in [m_last, m_end); all three are null when
    // there is no block.
    T* m_first = nullptr;
    T* m_last = nullptr;
    T* m_end = nullptr;
};

} // namespace util
