#pragma once
// Intrusive reference counting shared by the drawing library, the program and
// its scene engine. Counts are plain integers: objects belong to one thread.
#include <cstddef>
#include <cstdint>
#include <utility>

namespace util {

class CopyOp;

class RefBase {
public:
    RefBase() noexcept : m_refCount(0) {}
    // A copy is a new object: it starts unreferenced whatever its source had.
    RefBase(const RefBase&) noexcept : m_refCount(0) {}
    RefBase& operator=(const RefBase&) noexcept { return *this; }

    // Deep copy through a copy operation; null for classes that cannot be copied.
    virtual RefBase* Clone(const CopyOp&) const { return nullptr; }
    // Only derived objects are counted: the base is never the whole object,
    // so no delete ever goes through the base's own (offset) address.
    virtual ~RefBase() = 0;

    void AddRef() const noexcept { ++m_refCount; }
    // Drops one reference and destroys the object with its last one.
    void Release() const
    {
        if (--m_refCount == 0) delete this;
    }
    int64_t GetRefCount() const noexcept { return m_refCount; }

    static void Destroy(const RefBase* object) { delete object; }

private:
    mutable int64_t m_refCount;
};

inline RefBase::~RefBase() = default;

// Holds one reference to an object (or nothing). T may have another primary
// base before RefBase; the counting always goes through the RefBase part.
template <class T>
class ref_ptr {
public:
    using element_type = T;

    ref_ptr() noexcept : m_ptr(nullptr) {}
    ref_ptr(std::nullptr_t) noexcept : m_ptr(nullptr) {}
    ref_ptr(T* object) noexcept : m_ptr(object) { Acquire(m_ptr); }
    ref_ptr(const ref_ptr& other) noexcept : m_ptr(other.m_ptr) { Acquire(m_ptr); }
    ref_ptr(ref_ptr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    template <class U>
    ref_ptr(const ref_ptr<U>& other) noexcept : m_ptr(other.get())
    {
        Acquire(m_ptr);
    }
    ~ref_ptr() { Drop(m_ptr); }

    // The new object gains its reference before the old one is released, so
    // assigning an object its own pointer never destroys it.
    ref_ptr& operator=(T* object)
    {
        Acquire(object);
        T* old = m_ptr;
        m_ptr = object;
        Drop(old);
        return *this;
    }
    ref_ptr& operator=(const ref_ptr& other) { return *this = other.m_ptr; }
    ref_ptr& operator=(ref_ptr&& other)
    {
        if (this != &other) {
            T* old = m_ptr;
            m_ptr = std::exchange(other.m_ptr, nullptr);
            Drop(old);
        }
        return *this;
    }
    ref_ptr& operator=(std::nullptr_t) { return *this = static_cast<T*>(nullptr); }

    T* get() const noexcept { return m_ptr; }
    T& operator*() const noexcept { return *m_ptr; }
    T* operator->() const noexcept { return m_ptr; }
    explicit operator bool() const noexcept { return m_ptr != nullptr; }
    void reset() { *this = static_cast<T*>(nullptr); }
    // Gives up the reference without releasing it.
    T* detach() noexcept { return std::exchange(m_ptr, nullptr); }

    friend bool operator==(const ref_ptr& a, const ref_ptr& b) noexcept { return a.m_ptr == b.m_ptr; }
    friend bool operator==(const ref_ptr& a, const T* b) noexcept { return a.m_ptr == b; }
    friend bool operator==(const ref_ptr& a, std::nullptr_t) noexcept { return a.m_ptr == nullptr; }

private:
    static void Acquire(const T* object) noexcept
    {
        if (object) static_cast<const RefBase*>(object)->AddRef();
    }
    static void Drop(const T* object)
    {
        if (object) static_cast<const RefBase*>(object)->Release();
    }

    T* m_ptr;
};

} // namespace util
