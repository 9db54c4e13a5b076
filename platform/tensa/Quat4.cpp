/*
 * Converts rotation matrices and axis-angle values to quaternions, and provides length, inversion
 * and spherical interpolation. Matrix conversion runs in double through one shared helper for both
 * matrix types and normalises its result. Interpolate does not normalise its inputs, so callers
 * must pass unit quaternions.
 */
#include "platform/tensa/Quat4.h"

#include "platform/tensa/AxisAngle4.h"
#include "platform/tensa/Matrix3.h"

#include <cmath>

namespace Tensa {

namespace {

// Each branch takes its square root for a component that is large enough to divide by; s is four
// times that component. A half turn about x has the diagonal 1, -1, -1 and trace -1, so the second
// branch gets s = 4 and x = 1, with the rest 0.
template <class T, class M>
void FromMatrix(Quat4<T>& q, const M& mat)
{
    const auto& m = mat.m;
    const double tr = double(m[0][0]) + m[1][1] + m[2][2];
    double x, y, z, w;
    if (tr > 0) {
        const double s = std::sqrt(tr + 1.0) * 2.0;
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2.0;
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2.0;
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2.0;
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    // Takes out rounding and uniform drift of the matrix; a NaN or infinite length falls back to
    // the identity.
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    if (!(n > 0) || !std::isfinite(n)) {
        q = Quat4<T>();
        return;
    }
    q = Quat4<T>(static_cast<T>(x / n), static_cast<T>(y / n), static_cast<T>(z / n), static_cast<T>(w / n));
}

} // namespace

template <class T>
Quat4<T>& Quat4<T>::Set(const Matrix3<float>& m)
{
    FromMatrix(*this, m);
    return *this;
}

template <class T>
Quat4<T>& Quat4<T>::Set(const Matrix3<double>& m)
{
    FromMatrix(*this, m);
    return *this;
}

template <class T>
Quat4<T>& Quat4<T>::Set(const AxisAngle4<T>& a)
{
    const T len = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (!(len > 0)) return *this = Quat4();
    // Dividing by len here lets the axis have any positive length.
    const T s = std::sin(a.angle / 2) / len;
    return *this = Quat4(a.x * s, a.y * s, a.z * s, std::cos(a.angle / 2));
}

template <class T>
T Quat4<T>::Length() const
{
    return std::sqrt(Dot(*this));
}

template <class T>
bool Quat4<T>::Normalize()
{
    const T len = Length();
    if (!(len > 0)) return false;
    x /= len;
    y /= len;
    z /= len;
    w /= len;
    return true;
}

template <class T>
Quat4<T>& Quat4<T>::Invert()
{
    // For a unit quaternion this just negates x, y and z; a zero one is left as it is.
    const T n = Dot(*this);
    if (!(n > 0)) return *this;
    x = -x / n;
    y = -y / n;
    z = -z / n;
    w = w / n;
    return *this;
}

template <class T>
Quat4<T>& Quat4<T>::Interpolate(const Quat4& q1, const Quat4& q2, T t)
{
    if (t == 0) return *this = q1;
    if (t == 1) return *this = q2;
    T c = q1.Dot(q2);
    T sign = 1;
    // q and -q are the same rotation, so a negative dot product means that the shorter arc runs to
    // -q2.
    if (c < 0) {
        c = -c;
        sign = -1;
    }
    T k1, k2;
    // Nearly equal rotations: the sine below would vanish, and the chord is the arc.
    if (c > static_cast<T>(0.9999)) {
        k1 = 1 - t;
        k2 = t;
    } else {
        const T theta = std::acos(c);
        const T s = std::sin(theta);
        k1 = std::sin((1 - t) * theta) / s;
        k2 = std::sin(t * theta) / s;
    }
    k2 *= sign;
    return *this = Quat4(k1 * q1.x + k2 * q2.x, k1 * q1.y + k2 * q2.y, k1 * q1.z + k2 * q2.z, k1 * q1.w + k2 * q2.w);
}

template class Quat4<float>;
template class Quat4<double>;

} // namespace Tensa
