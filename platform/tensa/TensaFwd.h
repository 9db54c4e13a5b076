/*
 * Declares the geometry class templates and names their float and double instances with the
 * suffixes f and d. Naming an alias instantiates nothing, so references, pointers and function
 * declarations work with this header alone. Code that creates a value, reads a member or calls a
 * method needs the header that defines the type.
 */
#pragma once
// Forward declarations of the geometry types, for headers that only pass them
// by reference or pointer.

namespace Tensa {

template <class T>
class Vector2;
template <class T>
class Vector3;
template <class T>
class Matrix2;
template <class T>
class Matrix3;
template <class T>
class Quat4;
template <class T>
class AxisAngle4;
template <class T>
class AffineTransformation2;
template <class T>
class AffineTransformation3;
template <class T>
class AxisAlignedBox2;
template <class T>
class AxisAlignedBox3;
template <class T>
class Ellipse2;
template <class T>
class Circle2;
template <class T>
class Line3;
template <class T>
class LinComp;
// That LinComp2 derives from LinComp is not visible here, so converting a pointer or reference
// between them needs LinComp.h.
template <class T>
class LinComp2;
template <class T>
class IntrLinComp2LinComp2;
// A plain class rather than a template, hence without aliases below.
class Vector3fNoInit;

using Vector2f = Vector2<float>;
using Vector2d = Vector2<double>;
using Vector3f = Vector3<float>;
using Vector3d = Vector3<double>;
using Matrix2f = Matrix2<float>;
using Matrix2d = Matrix2<double>;
using Matrix3f = Matrix3<float>;
using Matrix3d = Matrix3<double>;
using Quat4f = Quat4<float>;
using Quat4d = Quat4<double>;
using AxisAngle4f = AxisAngle4<float>;
using AxisAngle4d = AxisAngle4<double>;
using AffineTransformation2f = AffineTransformation2<float>;
using AffineTransformation2d = AffineTransformation2<double>;
using AffineTransformation3f = AffineTransformation3<float>;
using AffineTransformation3d = AffineTransformation3<double>;
using AxisAlignedBox2f = AxisAlignedBox2<float>;
using AxisAlignedBox2d = AxisAlignedBox2<double>;
using AxisAlignedBox3f = AxisAlignedBox3<float>;
using AxisAlignedBox3d = AxisAlignedBox3<double>;
using Ellipse2f = Ellipse2<float>;
using Ellipse2d = Ellipse2<double>;
using Circle2f = Circle2<float>;
using Circle2d = Circle2<double>;
using Line3f = Line3<float>;
using Line3d = Line3<double>;
using LinCompf = LinComp<float>;
using LinCompd = LinComp<double>;
using LinComp2f = LinComp2<float>;
using LinComp2d = LinComp2<double>;
using IntrLinComp2LinComp2f = IntrLinComp2LinComp2<float>;
using IntrLinComp2LinComp2d = IntrLinComp2LinComp2<double>;

} // namespace Tensa
