#pragma once
// A fixed-size table indexed from chosen lower bounds of rows and columns (1
// in every call the geometry takes). Indices outside throw std::out_of_range.
#include <stdexcept>
#include <vector>

namespace math {

template <class T>
class Array2 {
public:
    Array2() = default;
    Array2(int rowLower, int rowUpper, int colLower, int colUpper)
        : m_rowLower(rowLower), m_colLower(colLower), m_rows(rowUpper >= rowLower ? rowUpper - rowLower + 1 : 0),
          m_cols(colUpper >= colLower ? colUpper - colLower + 1 : 0), m_data(size_t(m_rows) * size_t(m_cols))
    {}

    int LowerRow() const { return m_rowLower; }
    int UpperRow() const { return m_rowLower + m_rows - 1; }
    int LowerCol() const { return m_colLower; }
    int UpperCol() const { return m_colLower + m_cols - 1; }
    int NbRows() const { return m_rows; }
    int NbColumns() const { return m_cols; }
    // Row length is the number of columns, column length the number of rows.
    int RowLength() const { return m_cols; }
    int ColLength() const { return m_rows; }

    void Init(const T& v)
    {
        for (T& e : m_data) e = v;
    }

    const T& Value(int r, int c) const { return m_data[Offset(r, c)]; }
    T& ChangeValue(int r, int c) { return m_data[Offset(r, c)]; }
    void SetValue(int r, int c, const T& v) { m_data[Offset(r, c)] = v; }
    const T& operator()(int r, int c) const { return Value(r, c); }
    T& operator()(int r, int c) { return ChangeValue(r, c); }

private:
    size_t Offset(int r, int c) const
    {
        if (r < m_rowLower || r - m_rowLower >= m_rows || c < m_colLower || c - m_colLower >= m_cols)
            throw std::out_of_range("math::Array2 index out of range");
        return size_t(r - m_rowLower) * size_t(m_cols) + size_t(c - m_colLower);
    }

    int m_rowLower = 1;
    int m_colLower = 1;
    int m_rows = 0;
    int m_cols = 0;
    std::vector<T> m_data;
};

} // namespace math
