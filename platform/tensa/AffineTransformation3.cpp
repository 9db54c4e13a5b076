/*
 * Builds, composes and inverts affine maps of space, and carries axis-aligned boxes through them.
 * The rotations after the transform go through the full product, while scalings and Local
 * operations change rows or columns in place. The inversions without an argument pass a copy of
 * the object to the overloads that take one. Both box overloads share TransformBox, which works in
 * the transform's own number type. The instantiations at the end supply the bodies that the header
 * declares extern.
 */
#include "platform/tensa/AffineTransformation3.h"

#include "platform/tensa/AxisAlignedBox3.h"
#include "platform/tensa/Line3.h"

namespace Tensa {

namespace {

// Each image coordinate is a sum of independent terms, so its extremes come
// from the extreme term of each axis: the box of the eight transformed corners.
template <class T, class B>
void TransformBox(const AffineTransformation3<T>& a, const AxisAlignedBox3<B>& in, AxisAlignedBox3<B>& out)
{
    // Caught first, because picking the smaller and larger term below would turn limits in reverse
    // order into a box that looks filled.
    if (in.IsEmpty()) {
        out.SetEmpty();
        return;
    }
    const T lo[3] = {static_cast<T>(in.minimum.x), static_cast<T>(in.minimum.y), static_cast<T>(in.minimum.z)};
    const T hi[3] = {static_cast<T>(in.maximum.x), static_cast<T>(in.maximum.y), static_cast<T>(in.maximum.z)};
    AxisAlignedBox3<B> r;
    for (int i = 0; i < 3; ++i) {
        T rmin = a.translation[i];
        T rmax = a.translation[i];
        for (int j = 0; j < 3; ++j) {
            const T p = a.matrix.m[i][j] * lo[j];
            const T q = a.matrix.m[i][j] * hi[j];
            // A negative coefficient swaps the ends: −2 with limits 1 and 3 gives p = −2 and q =
            // −6, so −6 goes to the minimum and −2 to the maximum.
            rmin += p < q ? p : q;
            rmax += p < q ? q : p;
        }
        r.minimum[i] = static_cast<B>(rmin);
        r.maximum[i] = static_cast<B>(rmax);
    }
    out = r;
}

} // namespace

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::SetTranslation(const Vector3<T>& t)
{
    matrix.SetIdentity();
    translation = t;
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::SetScaling(T sx, T sy, T sz, const Vector3<T>& c)
{
    matrix = Matrix3<T>(sx, 0, 0, 0, sy, 0, 0, 0, sz);
    // Chosen so that c maps to itself: with sx = 2 and c.x = 3 the translation is −3, so 3 stays 3
    // and 4 goes to 5.
    translation = Vector3<T>(c.x - sx * c.x, c.y - sy * c.y, c.z - sz * c.z);
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::SetMirroring(const Line3<T>& line)
{
    Vector3<T> d = line.direction;
    // The formula below holds only for a direction of unit length.
    if (!d.Normalize()) return SetIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix.m[r][c] = 2 * d[r] * d[c] - (r == c ? 1 : 0);
    // Keeps the line's origin in place, and with it the whole line, since the matrix maps d to
    // itself.
    translation = line.origin - matrix * line.origin;
    return *this;
}

// Turns about the axis through the coordinate origin, so the translation turns along with the
// matrix.
template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::RotateX(T angle)
{
    Matrix3<T> r;
    r.RotX(angle);
    *this = AffineTransformation3(r, Vector3<T>()) * *this;
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::RotateY(T angle)
{
    Matrix3<T> r;
    r.RotY(angle);
    *this = AffineTransformation3(r, Vector3<T>()) * *this;
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::RotateZ(T angle)
{
    Matrix3<T> r;
    r.RotZ(angle);
    *this = AffineTransformation3(r, Vector3<T>()) * *this;
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::RotateZLocal(T angle)
{
    Matrix3<T> r;
    r.RotZ(angle);
    // Acting before the transform, the rotation leaves the translation alone.
    matrix.MulRight(r);
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::Scale(T sx, T sy, T sz)
{
    const T s[3] = {sx, sy, sz};
    for (int r = 0; r < 3; ++r) {
        // Scaling after the transform multiplies row r, translation included, by its own factor.
        for (int c = 0; c < 3; ++c) matrix.m[r][c] *= s[r];
        translation[r] *= s[r];
    }
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::ScaleXLocal(T s)
{
    // Column 0 is the image of the x axis, so scaling it equals scaling x before the transform;
    // the translation is unaffected.
    for (int r = 0; r < 3; ++r) matrix.m[r][0] *= s;
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::ScaleYLocal(T s)
{
    for (int r = 0; r < 3; ++r) matrix.m[r][1] *= s;
    return *this;
}

template <class T>
bool AffineTransformation3<T>::Invert(const AffineTransformation3& o)
{
    // Inverted into a local, so a singular matrix leaves this object untouched.
    Matrix3<T> inv;
    if (!inv.Invert(o.matrix)) return false;
    translation = -(inv * o.translation);
    matrix = inv;
    return true;
}

template <class T>
bool AffineTransformation3<T>::Invert()
{
    return Invert(AffineTransformation3(*this));
}

// Takes the transpose for the inverse, which holds only when the columns are orthonormal; nothing
// checks this. A scaling by 2 would come back as 2, not 0.5.
template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::InvertOrthonormal(const AffineTransformation3& o)
{
    // Worked out before matrix is overwritten, as o may be this very object.
    const Vector3<T> t = -o.matrix.TransposeTimes(o.translation);
    matrix.Transpose(o.matrix);
    translation = t;
    return *this;
}

template <class T>
AffineTransformation3<T>& AffineTransformation3<T>::InvertOrthonormal()
{
    return InvertOrthonormal(AffineTransformation3(*this));
}

template <class T>
void AffineTransformation3<T>::Transform(const AxisAlignedBox3<float>& in, AxisAlignedBox3<float>& out) const
{
    TransformBox(*this, in, out);
}

template <class T>
void AffineTransformation3<T>::Transform(const AxisAlignedBox3<double>& in, AxisAlignedBox3<double>& out) const
{
    TransformBox(*this, in, out);
}

// Use with another number type needs an instantiation here as well.
template class AffineTransformation3<float>;
template class AffineTransformation3<double>;

} // namespace Tensa
