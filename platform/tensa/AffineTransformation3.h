#pragma once
// A 3x3 matrix followed by a translation: a point p maps to M·p + t.
// Operations named "...Local" act before the transform (on the points it is
// given); the others act after it.
#include "platform/tensa/Matrix3.h"

namespace Tensa {

template <class T>
class AffineTransformation3 {
public:
    Matrix3<T> matrix;
    Vector3<T> translation;

    constexpr AffineTransformation3() = default;
    constexpr AffineTransformation3(const Matrix3<T>& m, const Vector3<T>& t) : matrix(m), translation(t) {}
    template <class U>
    explicit AffineTransformation3(const AffineTransformation3<U>& o)
    {
        Set(o);
    }

    AffineTransformation3& SetIdentity()
    {
        *this = AffineTransformation3();
        return *this;
    }
    AffineTransformation3& Set(const Matrix3<T>& m, const Vector3<T>& t)
    {
        matrix = m;
        translation = t;
        return *this;
    }
    // Conversion between float and double.
    template <class U>
    AffineTransformation3& Set(const AffineTransformation3<U>& o)
    {
        matrix.Set(o.matrix);
        translation = Vector3<T>(o.translation);
        return *this;
    }
    bool IsIdentity() const { return matrix.IsIdentity() && translation == Vector3<T>::ZERO; }

    // The pure translation by t.
    AffineTransformation3& SetTranslation(const Vector3<T>& t);
    // Scaling by the factors about the centre.
    AffineTransformation3& SetScaling(T sx, T sy, T sz, const Vector3<T>& centre);
    AffineTransformation3& SetScaling(const Vector3<T>& factors, const Vector3<T>& centre)
    {
        return SetScaling(factors.x, factors.y, factors.z, centre);
    }
    // The half turn about the line (M = 2·d·dᵀ − I), which mirrors the plane
    // through the line perpendicular to the z axis when the line lies flat.
    // A line without direction gives the identity.
    AffineTransformation3& SetMirroring(const Line3<T>& line);

    AffineTransformation3& Translate(const Vector3<T>& v)
    {
        translation += v;
        return *this;
    }
    AffineTransformation3& TranslateLocal(const Vector3<T>& v)
    {
        translation += matrix * v;
        return *this;
    }
    AffineTransformation3& RotateX(T angle);
    AffineTransformation3& RotateY(T angle);
    AffineTransformation3& RotateZ(T angle);
    AffineTransformation3& RotateZLocal(T angle);
    AffineTransformation3& Scale(T sx, T sy, T sz);
    AffineTransformation3& ScaleXLocal(T s);
    AffineTransformation3& ScaleYLocal(T s);

    // this := a·this (a applied after), this := this·b (b applied first), this := a·b.
    AffineTransformation3& MulLeft(const AffineTransformation3& a)
    {
        *this = a * *this;
        return *this;
    }
    AffineTransformation3& MulRight(const AffineTransformation3& b)
    {
        *this = *this * b;
        return *this;
    }
    AffineTransformation3& Mul(const AffineTransformation3& a, const AffineTransformation3& b)
    {
        *this = a * b;
        return *this;
    }

    // False, leaving the transform unchanged, when the matrix is singular.
    bool Invert();
    bool Invert(const AffineTransformation3& o);
    // The inverse of a rotation with translation: (Mᵀ, −Mᵀ·t).
    AffineTransformation3& InvertOrthonormal();
    AffineTransformation3& InvertOrthonormal(const AffineTransformation3& o);

    Vector3<T> Transform(const Vector3<T>& p) const { return matrix * p + translation; }
    Vector3<T> TransformVector(const Vector3<T>& v) const { return matrix * v; }
    // The box of the image of a box; an empty box stays empty. In and out may be one box.
    void Transform(const AxisAlignedBox3<float>& in, AxisAlignedBox3<float>& out) const;
    void Transform(const AxisAlignedBox3<double>& in, AxisAlignedBox3<double>& out) const;

    friend Vector3<T> operator*(const AffineTransformation3& a, const Vector3<T>& p) { return a.Transform(p); }
    friend AffineTransformation3 operator*(const AffineTransformation3& a, const AffineTransformation3& b)
    {
        return {a.matrix * b.matrix, a.matrix * b.translation + a.translation};
    }
};

extern template class AffineTransformation3<float>;
extern template class AffineTransformation3<double>;

} // namespace Tensa
