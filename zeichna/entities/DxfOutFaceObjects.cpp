/*
 * Copies a solid, trace or text into a record for the DXF writer and moves that record in place by
 * an affine map. The constructors read the entity once, and Transform then works on the copied
 * values alone. Corners of a face go straight through the map, while those of a trace need the
 * axes of the old extrusion before it and those of the new one after it.
 */
#include "zeichna/entities/DxfOutFaceObjects.h"

#include "platform/tensa/Angle.h"
#include "platform/tensa/Matrix3.h"
#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include <cmath>

namespace Zeichna::dxfout {

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

V3f Apply(const Tensa::AffineTransformation3d& t, const V3f& p)
{
    return V3f(t.Transform(V3d(p)));
}

} // namespace

Face3DObject::Face3DObject(const CDxfSolid& solid)
    : EntityObject(KindFace3D, "3DFACE", solid), m_nEdgeFlags(solid.GetEdgeFlags())
{
    for (int i = 0; i < 4; ++i) m_corners[i] = solid.GetPoint(i);
}

void Face3DObject::Transform(const Tensa::AffineTransformation3d& t)
{
    for (V3f& c : m_corners) c = Apply(t, c);
}

TraceObject::TraceObject(const CDxfTrace& trace)
    : EntityObject(KindTrace, "TRACE", trace), m_fThickness(trace.GetThickness()), m_extrusion(trace.GetNormal())
{
    for (int i = 0; i < 4; ++i) m_corners[i] = trace.GetPoint(i);
}

void TraceObject::Transform(const Tensa::AffineTransformation3d& t)
{
    // The corners lie in the plane of the extrusion: to world, through t,
    // back into the plane of the new extrusion, in single precision.
    Tensa::Matrix3f from, to;
    if (!IsDefaultExtrusion(m_extrusion)) from.ArbAxis(m_extrusion);
    V3f world[4];
    for (int i = 0; i < 4; ++i) world[i] = Apply(t, from * m_corners[i]);
    // The world corners must exist by now, since this overwrites the extrusion that their old axes
    // came from.
    m_extrusion = V3f(t.TransformVector(V3d(m_extrusion)));
    if (!IsDefaultExtrusion(m_extrusion)) to.ArbAxis(m_extrusion);
    // The transpose serves as the inverse, which holds for perpendicular unit axes.
    for (int i = 0; i < 4; ++i) m_corners[i] = to.TransposeTimes(world[i]);
}

TextObject::TextObject(const CDxfText& text)
    : EntityObject(KindText, "TEXT", text), m_strStyle(L"STANDARD"), m_strText(text.GetContents()),
      m_nHorizontal(text.GetHorizontalAlignment()), m_nVertical(text.GetVerticalAlignment()),
      m_first(text.GetPosition()), m_second(text.GetPosition()), m_fHeight(text.GetHeight()),
      m_dRotation(text.GetAngle())
{}

// For a quarter turn about z, m[0][0] is 0 and m[1][0] is 1, so atan2 adds π/2 to the rotation.
void TextObject::Transform(const Tensa::AffineTransformation3d& t)
{
    m_first = Apply(t, m_first);
    m_second = Apply(t, m_second);
    m_extrusion = V3f(t.TransformVector(V3d(m_extrusion)));
    // The angle of the image of the x axis is added; the height stays.
    m_dRotation = Tensa::AdjustAngle(m_dRotation + std::atan2(t.matrix.m[1][0], t.matrix.m[0][0]));
}

} // namespace Zeichna::dxfout
