/*
 * Turns quaternions, axis and angle, Euler angles or a plane normal into rotation matrices, reads
 * Euler angles back, and supplies transpose, determinant and inverse. The setters replace the
 * whole matrix and return it for chaining; a zero quaternion, or an axis or normal that fails to
 * normalise, gives the identity. ToEulerAnglesZYX relies on the element layout that RotZYX writes,
 * so the two must change together.
 */
#include "platform/tensa/Matrix3.h"

#include "platform/tensa/AxisAngle4.h"
#include "platform/tensa/Quat4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tensa {

namespace {

// Works in double whatever the element types are. Scaling by 2/n divides the squared length out,
// so q need not be a unit: (0, 0, 2, 2) has n = 8 and s = 0.25, which gives m00 = 1 - 0.25·4 = 0
// and m10 = 0.25·4 = 1, a quarter turn about z.
template <class T, class Q>
void FromQuaternion(Matrix3<T>& r, const Q& q)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = x * x + y * y + z * z + w * w;
    // Written as a negation so that a NaN length also ends up as the identity.
    if (!(n > 0) || !std::isfinite(n)) {
        r.SetIdentity();
        return;
    }
    const double s = 2.0 / n;
    r = Matrix3<T>(static_cast<T>(1 - s * (y * y + z * z)), static_cast<T>(s * (x * y - z * w)),
                   static_cast<T>(s * (x * z + y * w)), static_cast<T>(s * (x * y + z * w)),
                   static_cast<T>(1 - s * (x * x + z * z)), static_cast<T>(s * (y * z - x * w)),
                   static_cast<T>(s * (x * z - y * w)), static_cast<T>(s * (y * z + x * w)),
                   static_cast<T>(1 - s * (x * x + y * y)));
}

} // namespace

template <class T>
Matrix3<T>& Matrix3<T>::Set(const Quat4<float>& q)
{
    FromQuaternion(*this, q);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::Set(const Quat4<double>& q)
{
    FromQuaternion(*this, q);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::Set(const AxisAngle4<T>& a)
{
    Vector3<T> u(a.x, a.y, a.z);
    if (!u.Normalize()) return SetIdentity();
    const T c = std::cos(a.angle);
    const T s = std::sin(a.angle);
    // Rodrigues' formula: k·u·uᵀ + c·I + s·[u]×, valid for a unit axis, hence the normalisation
    // above.
    const T k = 1 - c;
    *this = Matrix3(k * u.x * u.x + c, k * u.x * u.y - s * u.z, k * u.x * u.z + s * u.y, k * u.x * u.y + s * u.z,
                    k * u.y * u.y + c, k * u.y * u.z - s * u.x, k * u.x * u.z - s * u.y, k * u.y * u.z + s * u.x,
                    k * u.z * u.z + c);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::Transpose()
{
    std::swap(m[0][1], m[1][0]);
    std::swap(m[0][2], m[2][0]);
    std::swap(m[1][2], m[2][1]);
    return *this;
}

template <class T>
T Matrix3<T>::Determinant() const
{
    // Expansion along the first row; the middle cofactor has its minus sign folded in by swapping
    // its two products.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) + m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

template <class T>
bool Matrix3<T>::Invert(const Matrix3& o)
{
    const auto& a = o.m;
    // The cofactors of the first row serve twice: they give the determinant and, divided by it,
    // the first column of the inverse.
    const T c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const T c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const T c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const T det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det == 0 || !std::isfinite(det)) return false;
    const T d = 1 / det;
    *this = Matrix3(c00 * d, (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * d, (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * d,
                    c01 * d, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * d, (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * d,
                    c02 * d, (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * d, (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * d);
    return true;
}

template <class T>
bool Matrix3<T>::Invert()
{
    return Invert(Matrix3(*this));
}

template <class T>
bool Matrix3<T>::IsIdentity() const
{
    return *this == Matrix3();
}

template <class T>
bool Matrix3<T>::EpsilonEquals(const Matrix3& o, T eps) const
{
    // The negated <= makes a NaN element count as a difference.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!(std::abs(m[r][c] - o.m[r][c]) <= eps)) return false;
    return true;
}

template <class T>
Matrix3<T>& Matrix3<T>::RotX(T angle)
{
    const T c = std::cos(angle), s = std::sin(angle);
    *this = Matrix3(1, 0, 0, 0, c, -s, 0, s, c);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::RotY(T angle)
{
    const T c = std::cos(angle), s = std::sin(angle);
    *this = Matrix3(c, 0, s, 0, 1, 0, -s, 0, c);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::RotZ(T angle)
{
    const T c = std::cos(angle), s = std::sin(angle);
    *this = Matrix3(c, -s, 0, s, c, 0, 0, 0, 1);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::RotZYX(T x, T y, T z)
{
    // This is Rz·Ry·Rx multiplied out, so the roll about x reaches a vector first.
    const T cx = std::cos(x), sx = std::sin(x);
    const T cy = std::cos(y), sy = std::sin(y);
    const T cz = std::cos(z), sz = std::sin(z);
    *this = Matrix3(cz * cy, cz * sy * sx - sz * cx, cz * sy * cx + sz * sx, sz * cy, sz * sy * sx + cz * cx,
                    sz * sy * cx - cz * sx, -sy, cy * sx, cy * cx);
    return *this;
}

template <class T>
Matrix3<T>& Matrix3<T>::RotXYZ(T x, T y, T z)
{
    Matrix3 rx, ry, rz;
    rx.RotX(x);
    ry.RotY(y);
    rz.RotZ(z);
    *this = rx * ry * rz;
    return *this;
}

template <class T>
bool Matrix3<T>::ToEulerAnglesZYX(T& x, T& y, T& z) const
{
    // m[2][0] = -sin(pitch) and the rest of the first column carries cos(pitch).
    // The pitch from both keeps its precision near +-pi/2, where asin of a
    // value near 1 (in float 3.5e-4 rad short of it already exactly 1) would not.
    const T cosPitch = std::hypot(m[0][0], m[1][0]);
    // All four elements read by the two atan2 calls for roll and yaw carry cos(pitch) as a factor;
    // when it vanishes, their ratios are rounding noise.
    if (cosPitch > std::numeric_limits<T>::epsilon()) {
        y = std::atan2(-m[2][0], cosPitch);
        x = std::atan2(m[2][1], m[2][2]);
        z = std::atan2(m[1][0], m[0][0]);
        return true;
    }
    // Only x - z (pitch +pi/2) or x + z (pitch -pi/2) is defined here.
    const T half = static_cast<T>(1.5707963267948966);
    y = m[2][0] < 0 ? half : -half;
    // With yaw fixed at 0, the remaining turn goes wholly into x. Roll 0.5 and yaw 0.2 at pitch
    // +pi/2 read back as roll 0.3 and yaw 0, which RotZYX turns into the same matrix.
    x = std::atan2(-m[1][2], m[1][1]);
    z = 0;
    return false;
}

template <class T>
Matrix3<T>& Matrix3<T>::ArbAxis(const Vector3<T>& normal)
{
    Vector3<T> n = normal;
    if (!n.Normalize()) return SetIdentity();
    // Close to the z axis, crossing with UNIT_Z would give a nearly zero vector, so UNIT_Y is used
    // there. The normal (0, 0, 1) gives x = (1, 0, 0) and y = (0, 1, 0).
    const T limit = static_cast<T>(1) / 64;
    Vector3<T> ax =
        (std::abs(n.x) < limit && std::abs(n.y) < limit) ? Vector3<T>::UNIT_Y.Cross(n) : Vector3<T>::UNIT_Z.Cross(n);
    ax.Normalize();
    Vector3<T> ay = n.Cross(ax);
    ay.Normalize();
    SetColumn(0, ax);
    SetColumn(1, ay);
    SetColumn(2, n);
    return *this;
}

// The method bodies live in this source file, so other element types would not link without a line
// here.
template class Matrix3<float>;
template class Matrix3<double>;

} // namespace Tensa
