#pragma once
// Quaternion x, y, z, w (w last); (0, 0, 0, 1) is the identity.
#include "platform/tensa/TensaFwd.h"

namespace Tensa {

template <class T>
class Quat4 {
public:
    T x = 0;
    T y = 0;
    T z = 0;
    T w = 1;

    constexpr Quat4() = default;
    constexpr Quat4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    // The unit quaternion of a rotation matrix.
    Quat4& Set(const Matrix3<float>& m);
    Quat4& Set(const Matrix3<double>& m);
    Quat4& Set(const AxisAngle4<T>& a);
    Quat4& Set(T x_, T y_, T z_, T w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
        return *this;
    }

    T Dot(const Quat4& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    T Length() const;
    // Unit length; false (and unchanged) for the zero quaternion.
    bool Normalize();
    // Exactly equal components.
    bool Equals(const Quat4& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }

    // The inverse rotation (the conjugate divided by the squared length).
    Quat4& Invert();
    Quat4& Invert(const Quat4& q)
    {
        *this = q;
        return Invert();
    }

    // this := this·q, this := a·b, this := q·this (the product applies the right factor first).
    Quat4& Mul(const Quat4& q)
    {
        *this = *this * q;
        return *this;
    }
    Quat4& Mul(const Quat4& a, const Quat4& b)
    {
        *this = a * b;
        return *this;
    }
    Quat4& MulLeft(const Quat4& q)
    {
        *this = q * *this;
        return *this;
    }

    // Spherical interpolation along the shorter arc: q1 at t = 0, the rotation of q2 at t = 1.
    Quat4& Interpolate(const Quat4& q1, const Quat4& q2, T t);

    friend Quat4 operator*(const Quat4& a, const Quat4& b)
    {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
};

extern template class Quat4<float>;
extern template class Quat4<double>;

} // namespace Tensa
