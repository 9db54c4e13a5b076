#pragma once
// Ellipse: centre, first axis, second axis (unit directions), first radius,
// second radius; eight floats in this order for Ellipse2f, kept raw in files.
// The point at parameter t is centre + r1·cos t·axis1 + r2·sin t·axis2.
#include "platform/tensa/Vector2.h"

namespace Tensa {

template <class T>
class Ellipse2 {
public:
    Vector2<T> center;
    Vector2<T> axis[2] = {Vector2<T>(1, 0), Vector2<T>(0, 1)};
    T radius[2] = {0, 0};

    constexpr Ellipse2() = default;
    constexpr Ellipse2(const Vector2<T>& c, const Vector2<T>& a0, const Vector2<T>& a1, T r0, T r1)
        : center(c), axis{a0, a1}, radius{r0, r1}
    {}

    Vector2<T> GetPoint(T t) const;
    // The parameter t in (-pi, pi] of a point p on the ellipse (for other points,
    // that of the point the ellipse shares with the line from the centre to p
    // once both radii are scaled to 1).
    T Parameter(const Vector2<T>& p) const;
    // Carries the ellipse's frame (axes as unit vectors) to the plane it lies in.
    void GetTransformation(AffineTransformation2<T>& out) const;
};

extern template class Ellipse2<float>;
extern template class Ellipse2<double>;

} // namespace Tensa
