/*
 * Writes one entity object as a run of DXF groups, each a code and a value. WriteEntity puts out
 * what entities of every kind share, such as handle and layer, then switches on the kind for the
 * geometry. Polylines go on to WritePolyline, which adds a head, then vertices and faces as
 * records opened by WriteVertexHead, and a closing SEQEND. Many groups are left out when their
 * value is the format's default. The order of calls is the order in the file, and a group's
 * meaning depends on the type word and marker before it.
 */
#include "zeichna/interchange/DxfWriter.h"

#include "zeichna/document/Layer.h"
#include "zeichna/document/Linetype.h"
#include "zeichna/document/Symbol.h"
#include "zeichna/entities/DxfOutCurveObjects.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "zeichna/entities/DxfOutInsertObject.h"
#include "zeichna/entities/DxfOutSplineObject.h"
#include "platform/tensa/Units.h"

#include <algorithm>

namespace Zeichna {

namespace {

using namespace dxfout;

using Tensa::kRadToDeg;

const std::wstring& OrDefault(const std::wstring& name, const std::wstring& fallback)
{
    return name.empty() ? fallback : name;
}

} // namespace

// The kind picks the cast, so GetKind must match the object's real class; the static_casts check
// nothing. A kind without a case ends with the common groups alone.
void DxfWriter::WriteEntity(const EntityObject& e)
{
    WriteGroup(0, e.GetTypeWord());
    WriteGroupHandle(5, static_cast<uint32_t>(e.GetHandle()));
    WriteMarker("AcDbEntity");
    WriteGroupName(8, OrDefault(e.m_strLayer, Layer::GetDefaultName()));
    if (e.m_nColor != EntityObject::kByLayer) WriteGroupInt(62, e.m_nColor);
    // A reader assumes BYLAYER when group 6 is absent. An empty name is not the same thing: it
    // goes out as the default linetype.
    if (CompareNameNoCase(e.m_strLinetype, L"BYLAYER") != 0)
        WriteGroupName(6, OrDefault(e.m_strLinetype, Linetype::GetDefaultName()));
    if (e.m_dLinetypeScale != 1.0) WriteGroupDouble(48, e.m_dLinetypeScale);
    if (e.m_bInvisible) WriteGroupInt(60, 1);

    switch (e.GetKind()) {
    case EntityObject::KindLine: {
        const auto& l = static_cast<const LineObject&>(e);
        WriteMarker("AcDbLine");
        WriteGroupPoint(10, l.m_start);
        WriteGroupPoint(11, l.m_end);
        if (l.m_fThickness != 0.0f) WriteGroupFloat(39, l.m_fThickness);
        WriteExtrusion(l.m_extrusion);
        break;
    }
    case EntityObject::KindPolyline: WritePolyline(static_cast<const PolylineObject&>(e)); break;
    case EntityObject::KindPoint:
        WriteMarker("AcDbPoint");
        WriteGroupPoint(10, static_cast<const PointObject&>(e).m_position);
        break;
    case EntityObject::KindCircle: {
        const auto& c = static_cast<const CircleObject&>(e);
        WriteMarker("AcDbCircle");
        if (c.m_fThickness != 0.0f) WriteGroupFloat(39, c.m_fThickness);
        WriteGroupPoint(10, c.m_center);
        WriteGroupFloat(40, c.m_fRadius);
        WriteExtrusion(c.m_extrusion);
        break;
    }
    case EntityObject::KindArc: {
        const auto& a = static_cast<const ArcObject&>(e);
        // Centre and radius belong to the circle's marker, the angles to the arc's own. Angles are
        // held in radians and written in degrees, so a start of pi/2 becomes 90.
        WriteMarker("AcDbCircle");
        if (a.m_fThickness != 0.0f) WriteGroupFloat(39, a.m_fThickness);
        WriteGroupPoint(10, a.m_center);
        WriteGroupFloat(40, a.m_fRadius);
        WriteExtrusion(a.m_extrusion);
        WriteMarker("AcDbArc");
        WriteGroupDouble(50, a.m_dStart * kRadToDeg);
        WriteGroupDouble(51, a.m_dEnd * kRadToDeg);
        break;
    }
    case EntityObject::KindEllipse: {
        const auto& el = static_cast<const EllipseObject&>(e);
        WriteMarker("AcDbEllipse");
        WriteGroupPoint(10, el.m_center);
        WriteGroupPoint(11, el.m_majorAxis);
        // Group 40 is the ratio of minor to major axis here, not a radius. Groups 41 and 42 are
        // parameters in radians and, unlike an arc's angles, are not converted.
        WriteGroupDouble(40, el.m_dRatio);
        WriteGroupDouble(41, el.m_dStart);
        WriteGroupDouble(42, el.m_dEnd);
        WriteExtrusion(el.m_extrusion);
        break;
    }
    case EntityObject::KindText: {
        const auto& t = static_cast<const TextObject&>(e);
        WriteMarker("AcDbText");
        WriteGroupText(1, t.m_strText);
        WriteGroupPoint(10, t.m_first);
        WriteGroupFloat(40, t.m_fHeight);
        if (t.m_dRotation != 0.0) WriteGroupDouble(50, t.m_dRotation * kRadToDeg);
        WriteGroupPoint(11, t.m_second);
        WriteExtrusion(t.m_extrusion);
        WriteGroupInt(72, t.m_nHorizontal);
        // The format names the text's subclass twice and expects the vertical alignment, group 73,
        // below the second marker.
        WriteMarker("AcDbText");
        WriteGroupInt(73, t.m_nVertical);
        break;
    }
    case EntityObject::KindFace3D: {
        const auto& f = static_cast<const Face3DObject&>(e);
        WriteMarker("AcDbFace");
        for (int i = 0; i < 4; ++i) WriteGroupPoint(10 + i, f.m_corners[i]);
        if (f.m_nEdgeFlags != 0) WriteGroupInt(70, f.m_nEdgeFlags);
        break;
    }
    case EntityObject::KindTrace: {
        const auto& t = static_cast<const TraceObject&>(e);
        WriteMarker("AcDbTrace");
        for (int i = 0; i < 4; ++i) WriteGroupPoint(10 + i, t.m_corners[i]);
        if (t.m_fThickness != 0.0f) WriteGroupFloat(39, t.m_fThickness);
        WriteExtrusion(t.m_extrusion);
        break;
    }
    case EntityObject::KindInsert: {
        const auto& in = static_cast<const InsertObject&>(e);
        WriteMarker("AcDbBlockReference");
        WriteGroupName(2, in.m_strBlockName);
        WriteGroupPoint(10, in.m_insertPoint);
        if (in.m_dScaleX != 1.0) WriteGroupDouble(41, in.m_dScaleX);
        if (in.m_dScaleY != 1.0) WriteGroupDouble(42, in.m_dScaleY);
        if (in.m_dScaleZ != 1.0) WriteGroupDouble(43, in.m_dScaleZ);
        if (in.m_dRotation != 0.0) WriteGroupDouble(50, in.m_dRotation * kRadToDeg);
        if (in.m_nColumns != 1) WriteGroupInt(70, in.m_nColumns);
        if (in.m_nRows != 1) WriteGroupInt(71, in.m_nRows);
        if (in.m_dColumnSpacing != 0.0) WriteGroupDouble(44, in.m_dColumnSpacing);
        if (in.m_dRowSpacing != 0.0) WriteGroupDouble(45, in.m_dRowSpacing);
        if (in.HasExtrusion()) WriteGroupPoint(210, in.m_extrusion);
        break;
    }
    case EntityObject::KindSpline: {
        // Release 12 has no splines: the entity keeps its common groups alone.
        if (IsR12()) break;
        const auto& s = static_cast<const SplineObject&>(e);
        // Release 12 has left the case above, so the marker can be written as a plain group 100.
        WriteGroup(100, "AcDbSpline");
        WriteGroupInt(70, s.m_nFlags);
        WriteGroupInt(71, s.m_nDegree);
        WriteGroupInt(72, static_cast<int>(s.m_knots.size()));
        WriteGroupInt(73, static_cast<int>(s.m_controlPoints.size()));
        WriteGroupInt(74, static_cast<int>(s.m_fitPoints.size()));
        if (s.m_nFlags & 8) WriteGroupPoint(210, s.m_normal);
        const Tensa::Vector3d zero(0.0, 0.0, 0.0);
        // A zero vector stands for no tangent, so its group is left out rather than written as a
        // direction without length.
        if (!(s.m_startTangent == zero)) WriteGroupPoint(12, s.m_startTangent);
        if (!(s.m_endTangent == zero)) WriteGroupPoint(13, s.m_endTangent);
        for (double k : s.m_knots) WriteGroupDouble(40, k);
        // Either every control point gets a weight or none does. An empty list or all ones writes
        // none; weights 1 and 2 for three points write 1, 2 and 1, the missing one counting as 1.
        const bool weighted = std::any_of(s.m_weights.begin(), s.m_weights.end(), [](double w) { return w != 1.0; });
        for (size_t i = 0; i < s.m_controlPoints.size(); ++i) {
            if (weighted) WriteGroupDouble(41, i < s.m_weights.size() ? s.m_weights[i] : 1.0);
            WriteGroupPoint(10, s.m_controlPoints[i]);
        }
        for (const Tensa::Vector3f& p : s.m_fitPoints) WriteGroupPoint(11, p);
        break;
    }
    default: break;
    }
}

// Opens a record that belongs to a polyline, with a handle of its own. Vertices and faces are
// given the polyline's layer, SEQEND its own; an empty layer becomes the default one.
void DxfWriter::WriteVertexHead(const DxfObject& v, const char* type, std::wstring_view layer)
{
    WriteGroup(0, type);
    WriteGroupHandle(5, static_cast<uint32_t>(v.GetHandle()));
    WriteMarker("AcDbEntity");
    WriteGroupName(8, layer.empty() ? std::wstring_view(Layer::GetDefaultName()) : layer);
}

// Continues after the common groups, which WriteEntity has already written. The flags are tested
// from polyface mesh over polygon mesh to 3D, so the first one set decides when several are.
void DxfWriter::WritePolyline(const PolylineObject& p)
{
    const Tensa::Vector3f origin(0.0f, 0.0f, 0.0f);
    const auto& vertices = p.m_vertices;
    if (p.m_nFlags & PolylineObject::FlagPolyfaceMesh) {
        WriteMarker("AcDbPolyFaceMesh");
        // Group 66 announces that vertex records follow, which a reader collects up to SEQEND.
        WriteGroupInt(66, 1);
        WriteGroupInt(70, p.m_nFlags);
        WriteGroupInt(71, static_cast<int>(vertices.Size()));
        WriteGroupInt(72, static_cast<int>(p.m_faces.Size()));
        WriteGroupPoint(10, origin);
    } else if (p.m_nFlags & PolylineObject::FlagPolygonMesh) {
        WriteMarker("AcDbPolygonMesh");
        WriteGroupInt(66, 1);
        WriteGroupInt(70, p.m_nFlags);
        // Here 71 and 72 are the sides of the grid, not counts of records: M 4 and N 3 describe 12
        // vertices. They are written as stored, without a comparison with the vertex list.
        WriteGroupInt(71, p.m_nM);
        WriteGroupInt(72, p.m_nN);
        WriteGroupPoint(10, origin);
    } else if (p.m_nFlags & PolylineObject::Flag3D) {
        WriteMarker("AcDb3dPolyline");
        WriteGroupInt(66, 1);
        WriteGroupPoint(10, origin);
        if (p.m_nFlags != 0) WriteGroupInt(70, p.m_nFlags);
    }
    if (!p.IsTwoDimensional()) {
        const char* marker = (p.m_nFlags & PolylineObject::FlagPolyfaceMesh)  ? "AcDbPolyFaceMeshVertex"
                             : (p.m_nFlags & PolylineObject::FlagPolygonMesh) ? "AcDbPolygonMeshVertex"
                                                                              : "AcDb3dPolylineVertex";
        for (const auto& v : vertices) {
            WriteVertexHead(*v, "VERTEX", p.m_strLayer);
            WriteMarker("AcDbVertex");
            WriteMarker(marker);
            WriteGroupPoint(10, v->m_point);
            WriteGroupInt(70, v->m_nVertexFlags);
        }
        // Faces follow the vertices because they name their corners by position in that list. The
        // four indices go out unchanged as groups 71 to 74.
        for (const auto& f : p.m_faces) {
            WriteVertexHead(*f, "VERTEX", p.m_strLayer);
            WriteMarker("AcDbFaceRecord");
            WriteGroupPoint(10, origin);
            WriteGroupInt(70, f->m_nVertexFlags);
            for (int i = 0; i < 4; ++i) WriteGroupInt(71 + i, f->m_nIndices[i]);
        }
    } else {
        // A width that every vertex shares is written once, in the polyline.
        auto plane = [&](size_t i) -> const Polyline2dVertex& {
            // The cast is unchecked: a two-dimensional polyline may hold only Polyline2dVertex
            // objects.
            return static_cast<const Polyline2dVertex&>(*vertices[i]);
        };
        bool commonStart = true, commonEnd = true, bulged = false;
        // Each vertex is compared with vertex 0. Start widths 0.5, 0.5, 0.5 give a single group 40
        // in the head; 0.5, 0.5, 0.7 put a 40 into every vertex; all zeros write none. One bulge
        // other than zero makes every vertex carry group 42, zeros included.
        for (size_t i = 0; i < vertices.Size(); ++i) {
            commonStart = commonStart && plane(i).m_fStartWidth == plane(0).m_fStartWidth;
            commonEnd = commonEnd && plane(i).m_fEndWidth == plane(0).m_fEndWidth;
            bulged = bulged || plane(i).m_fBulge != 0.0f;
        }
        WriteMarker("AcDb2dPolyline");
        WriteGroupInt(66, 1);
        // The elevation is the z of the head's point; the vertices below write only x and y, as
        // groups 10 and 20.
        WriteGroupPoint(10, Tensa::Vector3f(0.0f, 0.0f, p.m_fElevation));
        WriteGroupInt(70, p.m_nFlags);
        if (p.m_fThickness != 0.0f) WriteGroupFloat(39, p.m_fThickness);
        WriteExtrusion(p.m_extrusion);
        // With no vertices both flags are still true, and plane(0) would read past the empty list.
        if (!vertices.Empty()) {
            if (commonStart && plane(0).m_fStartWidth != 0.0f) WriteGroupFloat(40, plane(0).m_fStartWidth);
            if (commonEnd && plane(0).m_fEndWidth != 0.0f) WriteGroupFloat(41, plane(0).m_fEndWidth);
        }
        for (size_t i = 0; i < vertices.Size(); ++i) {
            const Polyline2dVertex& v = plane(i);
            WriteVertexHead(v, "VERTEX", p.m_strLayer);
            WriteMarker("AcDbVertex");
            WriteMarker("AcDb2dVertex");
            WriteGroupFloat(10, v.m_point.x);
            WriteGroupFloat(20, v.m_point.y);
            if (!commonStart) WriteGroupFloat(40, v.m_fStartWidth);
            if (!commonEnd) WriteGroupFloat(41, v.m_fEndWidth);
            if (bulged) WriteGroupFloat(42, v.m_fBulge);
            if (v.m_nVertexFlags != 0) WriteGroupInt(70, v.m_nVertexFlags);
        }
    }
    // SEQEND ends the list announced by group 66, so it has to come after the last vertex and
    // face.
    if (p.m_end) WriteVertexHead(*p.m_end, "SEQEND", p.m_end->m_strLayer);
}

} // namespace Zeichna
