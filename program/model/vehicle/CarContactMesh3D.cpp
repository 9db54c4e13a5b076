/*
 * Renders the contact mesh in the 3D view. Draw gathers the corners of the mesh's triangles from
 * the current or a stored set of nodes, draws them under the vehicle's pose and then adds the
 * recorded forces as lines in world coordinates.
 */
#include "program/model/vehicle/CarContactMesh.h"

#include "program/scene/LitDrawing.h"
#include "zeichna/render/DrawContext.h"

#include <vector>

void CarContactMesh::Draw(Zeichna::DrawContext& dc, const double* t) const
{
    // Only the nodes can come from a stored step; the triangles and the pose are always the mesh's
    // current ones, so the caller has to set a pose that fits the time.
    const util::PodVector<ContactMeshNode>* found = t ? m_TimeData.FindAt(*t) : nullptr;
    const util::PodVector<ContactMeshNode>& nodes = found ? *found : m_Nodes;
    std::vector<Tensa::Vector3f> points, normals;
    points.reserve(m_Triangles.Size() * 3);
    normals.reserve(m_Triangles.Size() * 3);
    for (const ContactMeshTriangle& tri : m_Triangles) {
        bool inside = true;
        for (const int32_t v : tri.v) inside = inside && v >= 0 && size_t(v) < nodes.Size();
        // A stored step may hold fewer nodes than the mesh has triangles for.
        if (!inside) continue;
        for (const int32_t v : tri.v) {
            const ContactMeshNode& n = nodes[size_t(v)];
            points.emplace_back(float(n.deformed.x), float(n.deformed.y), float(n.deformed.z));
            // Using the node's mean normal instead of the triangle's makes the shading run
            // smoothly across edges.
            normals.emplace_back(float(n.normal.x), float(n.normal.y), float(n.normal.z));
        }
    }
    // The nodes are in vehicle axes, so the pose is applied as a matrix around the triangles only.
    dc.PushMatrix();
    dc.Translate(float(m_Pos.x), float(m_Pos.y), float(m_Pos.z));
    dc.MultMatrixLocal(m_Rot);
    dc.SetNullPen();
    dc.SetBrush(Zeichna::BrushStyle{0, 0, 0x99ff0000u});
    if (auto* lit = dynamic_cast<dx::LitDrawing*>(&dc)) {
        lit->SetSpecularPower(20);
        lit->SetSpecularEnable(true);
    }
    if (!points.empty())
        dc.DrawTriangles(points.size() / 3, points.data(), sizeof(Tensa::Vector3f), normals.data(),
                         sizeof(Tensa::Vector3f), 0);
    dc.PopMatrix();
    dc.SetNullBrush();
    dc.SetPen(Zeichna::PenStyle{0, 0, 0x0000ff00u});
    for (const ContactRecord& c : m_Shown) {
        if (!c.valid) continue;
        // 1 m of line per kN.
        const Tensa::Vector3d p = m_Rot * c.point + m_Pos;
        // Point and force need different treatment: the point is converted by hand because the
        // matrix is already popped, while the force is in world axes. A force of 5000 N gives a
        // line of 5 m.
        dc.DrawLine(p, p + c.force * 0.001);
    }
}
