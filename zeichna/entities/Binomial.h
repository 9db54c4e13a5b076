#pragma once
// Binomial coefficients C(i, j) for 0 <= j <= i <= 25, read as Bin[i][j]: the
// rational derivative formulas and the wide-segment geometry share this one
// table. It is built by the additive rule at compile time, so it is complete
// before any code of the library runs.
namespace Zeichna {

class BinomialTable {
public:
    static constexpr int kRows = 26;
    static constexpr int kValues = kRows * (kRows + 1) / 2; // 351

    constexpr BinomialTable() : m_values{}, m_rows{}
    {
        for (int i = 0; i < kRows; ++i) m_rows[i] = i * (i + 1) / 2;
        m_values[0] = 1.0;
        for (int i = 1; i < kRows; ++i) {
            for (int j = 0; j <= i; ++j) {
                const double left = j > 0 ? m_values[m_rows[i - 1] + j - 1] : 0.0;
                const double above = j < i ? m_values[m_rows[i - 1] + j] : 0.0;
                m_values[m_rows[i] + j] = left + above;
            }
        }
    }

    // Row i; indices outside 0..25 are the caller's fault.
    constexpr const double* operator[](int i) const { return m_values + m_rows[i]; }

private:
    double m_values[kValues];
    int m_rows[kRows];
};

inline constexpr BinomialTable Bin{};

} // namespace Zeichna
