#pragma once
// (x, y) pairs kept sorted by x, for resampling curves whose x values may
// repeat or go back.
#include <algorithm>
#include <utility>
#include <vector>

class SortedPairs {
public:
    void Reserve(size_t n) { m_Pairs.reserve(n); }
    // After the pairs of equal x already there.
    void Insert(double x, double y);
    // Linear between the two pairs around s, from the end pairs outside;
    // x steps below 1e-4 count as 1e-4. Needs at least one pair.
    double Interpolate(double s) const;
    size_t Size() const { return m_Pairs.size(); }

private:
    std::vector<std::pair<double, double>> m_Pairs;
};
