#pragma once
// A fixed-length array indexed from a chosen lower bound (1 in every call the
// geometry takes). Indices outside the bounds throw std::out_of_range.
#include <stdexcept>
#include <vector>

namespace math {

template <class T>
class Array1 {
public:
    Array1() = default;
    // An array of upper - lower + 1 elements; empty when upper < lower.
    Array1(int lower, int upper) : m_lower(lower), m_data(upper >= lower ? size_t(upper - lower) + 1 : 0) {}
    Array1(int lower, int upper, const T& init) : Array1(lower, upper) { Init(init); }

    int Lower() const { return m_lower; }
    int Upper() const { return m_lower + Length() - 1; }
    int Length() const { return static_cast<int>(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }

    void Init(const T& v)
    {
        for (T& e : m_data) e = v;
    }
    // Discards the contents.
    void Resize(int lower, int upper)
    {
        m_lower = lower;
        m_data.assign(upper >= lower ? size_t(upper - lower) + 1 : 0, T());
    }

    const T& Value(int i) const { return m_data[Offset(i)]; }
    T& ChangeValue(int i) { return m_data[Offset(i)]; }
    void SetValue(int i, const T& v) { m_data[Offset(i)] = v; }
    const T& operator()(int i) const { return Value(i); }
    T& operator()(int i) { return ChangeValue(i); }

    const T& First() const { return Value(Lower()); }
    const T& Last() const { return Value(Upper()); }

    // The elements in order, for the library's own loops.
    const std::vector<T>& Data() const { return m_data; }

private:
    size_t Offset(int i) const
    {
        if (i < m_lower || i - m_lower >= Length()) throw std::out_of_range("math::Array1 index out of range");
        return size_t(i - m_lower);
    }

    int m_lower = 1;
    std::vector<T> m_data;
};

} // namespace math
