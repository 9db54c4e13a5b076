/*
 * Constructs circles from three points or from a diameter, and finds the angle of a point about
 * the centre.
 */
#include "platform/tensa/Circle2.h"

#include <cmath>

namespace Tensa {

template <class T>
int Circle2<T>::Set3P(const Vector2<T>& a, const Vector2<T>& b, const Vector2<T>& c)
{
    // Relative to a, so that far-off coordinates keep their precision.
    const Vector2<T> u = b - a;
    const Vector2<T> v = c - a;
    const T cross = u.Cross(v);
    if (cross == 0 || !std::isfinite(cross)) return 0;
    const T uu = u.SquaredLength();
    const T vv = v.SquaredLength();
    const T d = 2 * cross;
    // Solves for the point equally far from a, b and c. With a = (0, 0), b = (2, 0), c = (0, 2),
    // cross is 4 and d is 8, giving the centre (1, 1) and the result +1.
    const Vector2<T> rel((v.y * uu - u.y * vv) / d, (u.x * vv - v.x * uu) / d);
    center = a + rel;
    radius = rel.Length();
    return cross > 0 ? 1 : -1;
}

template <class T>
void Circle2<T>::Set2P(const Vector2<T>& a, const Vector2<T>& b)
{
    center = (a + b) * static_cast<T>(0.5);
    radius = (b - a).Length() * static_cast<T>(0.5);
}

template <class T>
T Circle2<T>::Parameter(const Vector2<T>& p) const
{
    return std::atan2(p.y - center.y, p.x - center.x);
}

template class Circle2<float>;
template class Circle2<double>;

} // namespace Tensa
