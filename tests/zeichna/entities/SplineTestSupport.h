#pragma once
// Splines for the spline tests, and the chord-length parameters of a list of
// points worked out here, apart from the fitting code.
#include "zeichna/entities/DxfSpline.h"

#include "tests/zeichna/document/SymbolTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace spline_test {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

inline util::ref_ptr<Zeichna::DxfSpline> Fit(const std::vector<V3f>& points, bool closed = false, V3d start = V3d(),
                                             V3d end = V3d())
{
    return util::ref_ptr<Zeichna::DxfSpline>(
        new Zeichna::DxfSpline(points.data(), static_cast<int>(points.size()), start, end, closed));
}

// Cumulative distance over the total, the last exactly 1.
inline std::vector<double> ChordParams(const std::vector<V3f>& points, double* total = nullptr)
{
    std::vector<double> u{0.0};
    double sum = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double dx = double(points[i].x) - points[i - 1].x;
        const double dy = double(points[i].y) - points[i - 1].y;
        const double dz = double(points[i].z) - points[i - 1].z;
        sum += std::sqrt(dx * dx + dy * dy + dz * dz);
        u.push_back(sum);
    }
    for (double& v : u) v /= sum;
    u.back() = 1.0;
    if (total) *total = sum;
    return u;
}

inline double Distance(const V3d& a, const V3d& b)
{
    return (a - b).Length();
}

inline std::string Le16(uint16_t v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

inline std::string LeDouble(double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return symbol_test::Le32(static_cast<uint32_t>(bits)) + symbol_test::Le32(static_cast<uint32_t>(bits >> 32));
}

inline std::string Doubles(std::initializer_list<double> values)
{
    std::string s;
    for (double v : values) s += LeDouble(v);
    return s;
}

// Every id of the spline's own properties, heard by one listener.
inline void ListenToSplineProperties(Zeichna::DxfSpline& spline, symbol_test::RecordingListener& listener)
{
    for (int id = Zeichna::DxfSpline::PropControlPoints; id <= Zeichna::DxfSpline::PropNormal; ++id)
        spline.Connect(id, &listener, 0);
}

} // namespace spline_test
