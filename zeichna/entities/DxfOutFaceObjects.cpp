#include "zeichna/entities/DxfOutFaceObjects.h"

#include "zeichna/entities/DxfSolid.h"
#include "zeichna/entities/DxfText.h"
#include "zeichna/entities/DxfTrace.h"

#include <cmath>

namespace Zeichna::dxfout {

namespace {

using V3d = Tensa::Vector3d;
using V3f = Tensa::Vector3f;

V3f Apply(const Tensa::AffineTransformation3d& t, const V3f& p) { return V3f(t.Transform(V3d(p))); }

void TransformDirection(const Tensa::AffineTransformation3d& t, V3f& direction)
{
    const V3d e = t.TransformVector(V3d(direction));
    const double len = e.Length();
    if (len > 0.0) direction = V3f(e * (1.0 / len));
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
    for (V3f& c : m_corners) c = Apply(t, c);
    TransformDirection(t, m_extrusion);
}

TextObject::TextObject(const CDxfText& text)
    : EntityObject(KindText, "TEXT", text), m_strText(text.GetContents()),
      m_nHorizontal(text.GetHorizontalAlignment()), m_nVertical(text.GetVerticalAlignment()),
      m_insertion(text.GetPosition()), m_alignment(text.GetPosition()), m_fHeight(text.GetHeight()),
      m_fAngle(text.GetAngle())
{
}

void TextObject::Transform(const Tensa::AffineTransformation3d& t)
{
    // The baseline and the up direction go through the matrix: the angle
    // follows the baseline, the height the up direction's length.
    const V3d along = t.TransformVector(V3d(std::cos(m_fAngle), std::sin(m_fAngle), 0.0));
    const V3d up = t.TransformVector(V3d(-std::sin(m_fAngle), std::cos(m_fAngle), 0.0));
    if (along.x != 0.0 || along.y != 0.0) m_fAngle = static_cast<float>(std::atan2(along.y, along.x));
    m_fHeight = static_cast<float>(m_fHeight * up.Length());
    m_insertion = Apply(t, m_insertion);
    m_alignment = Apply(t, m_alignment);
}

} // namespace Zeichna::dxfout
