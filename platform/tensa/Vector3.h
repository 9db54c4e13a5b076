/*
 * Holds three components in public fields and does vector arithmetic on them in the precision of
 * T. The compound operators change the object in place; the binary ones take their left operand by
 * value and run the compound one on that copy, so the arithmetic is written once. A derived float
 * type leaves out the zeroing that the default constructor does.
 */
#pragma once
// Three-component vector, float and double (x, y, z in this order).
#include "platform/tensa/TensaFwd.h"

#include <cmath>

namespace Tensa {

template <class T>
class Vector3 {
public:
    // No default initialisers on the fields: they would also run in the protected tag constructor
    // below, which has to leave the memory untouched.
    T x;
    T y;
    T z;

    constexpr Vector3() : x(0), y(0), z(0) {}
    constexpr Vector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    template <class U>
    constexpr explicit Vector3(const Vector3<U>& v)
        : x(static_cast<T>(v.x)), y(static_cast<T>(v.y)), z(static_cast<T>(v.z))
    {}

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;

    void Set(T x_, T y_, T z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    // Index 0 is x, 1 is y and every other value gives z; there is no range check.
    T& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    T operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    T Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // Right-handed: (1, 0, 0) crossed with (0, 1, 0) gives (0, 0, 1), and swapping the operands
    // flips the sign.
    Vector3 Cross(const Vector3& v) const { return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x}; }
    T SquaredLength() const { return x * x + y * y + z * z; }
    T Length() const { return std::sqrt(SquaredLength()); }

    // Unit length; false (and unchanged) when the length is 0.
    bool Normalize()
    {
        const T len = Length();
        // Negated so that a NaN length also returns false, which a test for len <= 0 would let
        // through.
        if (!(len > 0)) return false;
        x /= len;
        y /= len;
        z /= len;
        return true;
    }
    bool Normalize(const Vector3& v)
    {
        *this = v;
        // The copy comes first, so after a false return this object holds v and not its former
        // value.
        return Normalize();
    }

    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(const Vector3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3& operator/=(T s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    friend Vector3 operator+(Vector3 a, const Vector3& b) { return a += b; }
    friend Vector3 operator-(Vector3 a, const Vector3& b) { return a -= b; }
    friend Vector3 operator*(Vector3 a, T s) { return a *= s; }
    friend Vector3 operator*(T s, Vector3 a) { return a *= s; }
    friend Vector3 operator/(Vector3 a, T s) { return a /= s; }
    // Exact comparison without a tolerance; a vector with a NaN component is unequal even to
    // itself.
    friend bool operator==(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend bool operator!=(const Vector3& a, const Vector3& b) { return !(a == b); }

protected:
    // The empty tag picks a constructor without initialisers, so x, y and z are indeterminate and
    // must be written before they are read.
    struct NoInitTag {};
    explicit Vector3(NoInitTag) {}
};

template <class T>
inline const Vector3<T> Vector3<T>::ZERO{0, 0, 0};
template <class T>
inline const Vector3<T> Vector3<T>::UNIT_X{1, 0, 0};
template <class T>
inline const Vector3<T> Vector3<T>::UNIT_Y{0, 1, 0};
template <class T>
inline const Vector3<T> Vector3<T>::UNIT_Z{0, 0, 1};

template <class T>
inline Vector3<T> CrossProd(const Vector3<T>& a, const Vector3<T>& b)
{
    return a.Cross(b);
}

// A float vector left uninitialised on construction, for large point arrays
// that are filled right after they are allocated.
class Vector3fNoInit : public Vector3<float> {
public:
    Vector3fNoInit() : Vector3<float>(NoInitTag{}) {}
    // Not explicit, so the Vector3<float> that the operators return can be assigned directly to an
    // element of this type.
    Vector3fNoInit(const Vector3<float>& v) : Vector3<float>(v) {}
    Vector3fNoInit(float x_, float y_, float z_) : Vector3<float>(x_, y_, z_) {}
};

} // namespace Tensa
