#pragma once
// The image of an ellipse c + cos t·U + sin t·V under a linear map, brought
// back to principal axes: cos t·U + sin t·V = cos(t − t0)·A + sin(t − t0)·B
// with A ⟂ B and |A| ≥ |B|. V is gp::XY or gp::XYZ.
#include <cmath>

namespace Tensa::ConicImage {

template <class V>
struct Axes {
    V major;      // A
    V minor;      // B
    double shift; // t0
    bool circle;  // |A| = |B| within rounding
};

template <class V>
Axes<V> Principal(const V& u, const V& v)
{
    const double uu = u.Dot(u);
    const double vv = v.Dot(v);
    const double uv = u.Dot(v);
    const double r = std::hypot(uu - vv, 2 * uv);
    if (r <= 1e-12 * (uu + vv)) return {u, v, 0.0, true};
    const double t0 = 0.5 * std::atan2(2 * uv, uu - vv);
    const double c = std::cos(t0);
    const double s = std::sin(t0);
    return {u * c + v * s, v * c - u * s, t0, false};
}

} // namespace Tensa::ConicImage
