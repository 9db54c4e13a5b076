/*
 * Evaluates an ellipse at a parameter, recovers the parameter of a point, and exports the
 * ellipse's frame as an affine transformation.
 */
#include "platform/tensa/Ellipse2.h"

#include "platform/tensa/AffineTransformation2.h"

#include <cmath>

namespace Tensa {

static_assert(sizeof(Ellipse2<float>) == 8 * sizeof(float), "eight floats, stored raw");

template <class T>
Vector2<T> Ellipse2<T>::GetPoint(T t) const
{
    return center + axis[0] * (radius[0] * std::cos(t)) + axis[1] * (radius[1] * std::sin(t));
}

template <class T>
T Ellipse2<T>::Parameter(const Vector2<T>& p) const
{
    const Vector2<T> d = p - center;
    // atan2(v/r2, u/r1) written without the division, so a zero radius does not give NaN.
    return std::atan2(radius[0] * d.Dot(axis[1]), radius[1] * d.Dot(axis[0]));
}

template <class T>
void Ellipse2<T>::GetTransformation(AffineTransformation2<T>& out) const
{
    // The radii are left out, so the frame is not stretched.
    out.matrix = Matrix2<T>(axis[0].x, axis[1].x, axis[0].y, axis[1].y);
    out.translation = center;
}

template class Ellipse2<float>;
template class Ellipse2<double>;

} // namespace Tensa
