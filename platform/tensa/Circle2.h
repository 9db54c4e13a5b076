#pragma once
// Circle in the plane: centre x, centre y, radius.
#include "platform/tensa/Vector2.h"

namespace Tensa {

template <class T>
class Circle2 {
public:
    Vector2<T> center;
    T radius = 0;

    constexpr Circle2() = default;
    constexpr Circle2(const Vector2<T>& c, T r) : center(c), radius(r) {}

    // The circle through three points: 0 (and unchanged) when they lie on one
    // line or coincide, +1 when a, b, c run counter-clockwise, -1 clockwise.
    int Set3P(const Vector2<T>& a, const Vector2<T>& b, const Vector2<T>& c);
    // The circle with a and b as the ends of a diameter.
    void Set2P(const Vector2<T>& a, const Vector2<T>& b);
    // The angle of p seen from the centre, in (-pi, pi].
    T Parameter(const Vector2<T>& p) const;
};

extern template class Circle2<float>;
extern template class Circle2<double>;

} // namespace Tensa
