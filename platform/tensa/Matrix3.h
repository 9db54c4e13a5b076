#pragma once
// 3x3 matrix, row by row; a vector v maps to M·v (column vector).
#include "platform/tensa/Vector3.h"

namespace Tensa {

template <class T>
class Matrix3 {
public:
    T m[3][3];

    // The identity.
    constexpr Matrix3() : m{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}
    constexpr Matrix3(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
    {}
    template <class U>
    explicit Matrix3(const Matrix3<U>& o)
    {
        Set(o);
    }

    T& operator()(int r, int c) { return m[r][c]; }
    T operator()(int r, int c) const { return m[r][c]; }

    Matrix3& SetIdentity()
    {
        *this = Matrix3();
        return *this;
    }
    Matrix3& SetZero()
    {
        *this = Matrix3(0, 0, 0, 0, 0, 0, 0, 0, 0);
        return *this;
    }
    // Element-wise conversion between float and double.
    template <class U>
    Matrix3& Set(const Matrix3<U>& o)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] = static_cast<T>(o.m[r][c]);
        return *this;
    }
    // The rotation of a quaternion (need not be of unit length, must not be zero).
    Matrix3& Set(const Quat4<float>& q);
    Matrix3& Set(const Quat4<double>& q);
    Matrix3& Set(const AxisAngle4<T>& a);

    Vector3<T> GetRow(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
    Vector3<T> GetColumn(int c) const { return {m[0][c], m[1][c], m[2][c]}; }
    void SetRow(int r, const Vector3<T>& v)
    {
        m[r][0] = v.x;
        m[r][1] = v.y;
        m[r][2] = v.z;
    }
    void SetColumn(int c, const Vector3<T>& v)
    {
        m[0][c] = v.x;
        m[1][c] = v.y;
        m[2][c] = v.z;
    }

    Matrix3& Transpose();
    Matrix3& Transpose(const Matrix3& o)
    {
        *this = o;
        return Transpose();
    }
    T Determinant() const;
    // False, leaving the matrix unchanged, when it is singular.
    bool Invert();
    bool Invert(const Matrix3& o);
    // Exactly the identity.
    bool IsIdentity() const;
    // Every element within eps of the other's.
    bool EpsilonEquals(const Matrix3& o, T eps) const;

    // this := a·b, this := a·this, this := this·b.
    Matrix3& Mul(const Matrix3& a, const Matrix3& b)
    {
        *this = a * b;
        return *this;
    }
    Matrix3& MulLeft(const Matrix3& a)
    {
        *this = a * *this;
        return *this;
    }
    Matrix3& MulRight(const Matrix3& b)
    {
        *this = *this * b;
        return *this;
    }

    // Rotations by an angle in radians, counter-clockwise about the axis.
    Matrix3& RotX(T angle);
    Matrix3& RotY(T angle);
    Matrix3& RotZ(T angle);
    // Rz(z)·Ry(y)·Rx(x): roll x, pitch y, yaw z.
    Matrix3& RotZYX(T x, T y, T z);
    // Rx(x)·Ry(y)·Rz(z): the same turns taken in the other order.
    Matrix3& RotXYZ(T x, T y, T z);
    // The angles of RotZYX read back: pitch in [-pi/2, pi/2], roll and yaw in
    // (-pi, pi]. False at gimbal lock (pitch +-pi/2), where yaw is given as 0.
    bool ToEulerAnglesZYX(T& x, T& y, T& z) const;
    // The object frame of a normal by the DXF arbitrary-axis rule: columns object
    // x, object y and the normalised normal. A zero normal gives the identity.
    Matrix3& ArbAxis(const Vector3<T>& normal);

    // Mᵀ·v, the inverse mapping of an orthonormal matrix.
    Vector3<T> TransposeTimes(const Vector3<T>& v) const
    {
        return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
    }

    friend Vector3<T> operator*(const Matrix3& a, const Vector3<T>& v)
    {
        return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
                a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
                a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
    }
    friend Matrix3 operator*(const Matrix3& a, const Matrix3& b)
    {
        Matrix3 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        return r;
    }
    friend bool operator==(const Matrix3& a, const Matrix3& b)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (a.m[i][j] != b.m[i][j]) return false;
        return true;
    }
    friend bool operator!=(const Matrix3& a, const Matrix3& b) { return !(a == b); }
};

extern template class Matrix3<float>;
extern template class Matrix3<double>;

} // namespace Tensa
