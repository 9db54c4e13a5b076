#include "kzvlib/CFC.h"
#include "program/project/diagrams/DiaWindow.h"
#include "program/project/diagrams/DiaInterpolation.h"

#include <cmath>
#include <cwchar>

namespace {

// Filter step: the CFC filters are specified for 1 ms.
constexpr double kStep = 0.001;
// Longer curves stay unfiltered: imported x values come from files, and
// resampling 10,000 s would give ten million values.
constexpr double kMaxFilteredSpan = 10000.0;
// Far from 0 the 1 ms step is rounded and may stop advancing; this bounds the
// loop whatever the x values are.
constexpr size_t kMaxResampled = 10000002;

} // namespace

void SortedPairs::Insert(double x, double y)
{
    if (m_Pairs.empty() || !(x < m_Pairs.back().first)) {
        m_Pairs.emplace_back(x, y);
        return;
    }
    // Before the first greater x, so pairs of equal x keep their order.
    const auto at = std::upper_bound(m_Pairs.begin(), m_Pairs.end(), x,
                                     [](double v, const std::pair<double, double>& p) { return v < p.first; });
    m_Pairs.insert(at, {x, y});
}

double SortedPairs::Interpolate(double s) const
{
    size_t lo = 0, hi = m_Pairs.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (hi + lo) / 2;
        if (s < m_Pairs[mid].first)
            hi = mid;
        else
            lo = mid;
    }
    double dx = m_Pairs[hi].first - m_Pairs[lo].first;
    if (!(dx > 1e-4)) dx = 1e-4;
    return (m_Pairs[hi].second - m_Pairs[lo].second) * ((s - m_Pairs[lo].first) / dx) + m_Pairs[lo].second;
}

void CDiaWindow::PrepareFilteredCurves()
{
    m_FilteredCurves = m_YCurves;
    // Without a class the copies are never shown, and a filter of class 0
    // has no defined response.
    if (m_nCFCClass == 0) return;
    if (DiaXAxis() != 0 && m_bImported == 0 && m_bMultibody == 0) return;

    wchar_t suffix[32];
    std::swprintf(suffix, 32, L" CFC%d", m_nCFCClass);
    const size_t n = std::min(m_FilteredCurves.size(), m_XCurves.size());
    std::vector<double> resampled;
    for (size_t i = 0; i < n; ++i) {
        const std::vector<double>& x = m_XCurves[i].m_Values;
        const std::vector<double>& y = m_YCurves[i].m_Values;
        CDiaCurve& copy = m_FilteredCurves[i];
        const size_t count = std::min(x.size(), y.size());
        if (count < 10) continue;
        const double first = x[0], last = x[count - 1];
        if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMaxFilteredSpan) continue;

        SortedPairs pairs;
        pairs.Reserve(count);
        for (size_t k = 0; k < count; ++k) pairs.Insert(x[k], y[k]);
        resampled.clear();
        for (double s = first; s < last && resampled.size() <= kMaxResampled; s += kStep)
            resampled.push_back(pairs.Interpolate(s));
        if (resampled.empty() || resampled.size() > kMaxResampled) continue;

        copy.m_strName += suffix;
        KZVLib::CCFC filter;
        filter.Init(m_nCFCClass, kStep, resampled.front());
        for (double& v : resampled) v = filter.GetOutput(v);
        filter.Init(m_nCFCClass, kStep, resampled.back());
        for (auto it = resampled.rbegin(); it != resampled.rend(); ++it) *it = filter.GetOutput(*it);

        SortedPairs filtered;
        filtered.Reserve(resampled.size());
        double s = first;
        for (const double v : resampled) {
            filtered.Insert(s, v);
            s += kStep;
        }
        for (size_t k = 0; k < count; ++k) copy.SetValue(k, filtered.Interpolate(x[k]));
    }
}
