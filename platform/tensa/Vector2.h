#pragma once
// Two-component vector, float and double (x first, as stored in files).
#include "platform/tensa/TensaFwd.h"

#include <cmath>

namespace Tensa {

template <class T>
class Vector2 {
public:
    T x = 0;
    T y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    template <class U>
    constexpr explicit Vector2(const Vector2<U>& v) : x(static_cast<T>(v.x)), y(static_cast<T>(v.y))
    {}

    static const Vector2 ZERO;
    static const Vector2 UNIT_X;
    static const Vector2 UNIT_Y;

    void Set(T x_, T y_)
    {
        x = x_;
        y = y_;
    }
    T& operator[](int i) { return i == 0 ? x : y; }
    T operator[](int i) const { return i == 0 ? x : y; }

    T Dot(const Vector2& v) const { return x * v.x + y * v.y; }
    // The z component of the 3D cross product: positive when v lies counter-clockwise.
    T Cross(const Vector2& v) const { return x * v.y - y * v.x; }
    T SquaredLength() const { return x * x + y * y; }
    T Length() const { return std::sqrt(SquaredLength()); }
    // The square of Cross(v), the squared area of the parallelogram of the two.
    T CrossSquaredLength(const Vector2& v) const
    {
        const T c = Cross(v);
        return c * c;
    }
    // The vector turned by +90 degrees.
    Vector2 Perp() const { return {-y, x}; }

    // Unit length; false (and unchanged) when the length is 0.
    bool Normalize()
    {
        const T len = Length();
        if (!(len > 0)) return false;
        x /= len;
        y /= len;
        return true;
    }
    bool Normalize(const Vector2& v)
    {
        *this = v;
        return Normalize();
    }

    Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(const Vector2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2& operator/=(T s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    friend Vector2 operator+(Vector2 a, const Vector2& b) { return a += b; }
    friend Vector2 operator-(Vector2 a, const Vector2& b) { return a -= b; }
    friend Vector2 operator*(Vector2 a, T s) { return a *= s; }
    friend Vector2 operator*(T s, Vector2 a) { return a *= s; }
    friend Vector2 operator/(Vector2 a, T s) { return a /= s; }
    friend bool operator==(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const Vector2& a, const Vector2& b) { return !(a == b); }
};

template <class T>
inline const Vector2<T> Vector2<T>::ZERO{0, 0};
template <class T>
inline const Vector2<T> Vector2<T>::UNIT_X{1, 0};
template <class T>
inline const Vector2<T> Vector2<T>::UNIT_Y{0, 1};

template <class T>
inline T CrossProd(const Vector2<T>& a, const Vector2<T>& b)
{
    return a.Cross(b);
}

} // namespace Tensa
