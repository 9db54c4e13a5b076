/*
 * Computes and draws a survey quadrilateral and the chain attached to its sides. Four sides and
 * one diagonal split it into two triangles, which UpdateMeshPoints solves one after the other,
 * starting from an edge whose ends are known. For a root that edge comes from the offset point and
 * rotation, for a sub-mesh from the parent's corners. Picking and drawing read the finished
 * corners, so they depend on that update having run.
 */
#include "zeichna/survey/Mesh4Object.h"

#include "platform/util/CopyOp.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>
#include <cwchar>

namespace Zeichna {

FW_IMPLEMENT_SERIAL(CMesh4Object, CMeshObject, fw::VERSIONABLE_SCHEMA | 0)

namespace {
using V2d = Tensa::Vector2d;
constexpr int kTextAlignBottomCentre = 14;

double Dist(const V2d& a, const V2d& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}
} // namespace

CMesh4Object::CMesh4Object() : CMeshObject(4, Side3)
{
    UpdateMeshPoints();
}

// The mesh type chooses the measured diagonal: DiagonalP0P2 joins P0 and P2, and another value is
// treated as P1 to P3.
CMesh4Object::CMesh4Object(int32_t insertionPos, double length, int32_t meshType)
    : CMeshObject(4, insertionPos), m_Data(length, meshType)
{
    UpdateMeshPoints();
}

// As in the three-point mesh, a negative mode of op restricts the copy to selected children, and
// the copied children are linked to this object, not to the source.
CMesh4Object::CMesh4Object(const CMesh4Object& other, const util::CopyOp& op) : CMeshObject(other), m_Data(other.m_Data)
{
    for (CMeshObject* s = other.m_pFirstChild; s; s = s->GetNextSibling()) {
        if (op.GetMode() < 0 && !s->IsSelected()) continue;
        if (auto* copy = static_cast<CMesh4Object*>(op.Copy(static_cast<const util::RefBase*>(s)))) {
            util::ref_ptr<CMesh4Object> hold(copy);
            copy->SetParentMesh(this);
        }
    }
}

void CMesh4Object::SetData(const CMesh4Data& data)
{
    m_Data = data;
    UpdateMeshPoints();
}

// Needs no mirror switch: the corners are counter-clockwise in parent and child alike, so a child
// built on a shared side falls outside the parent.
void CMesh4Object::AddSubObject(CMesh4Object* sub)
{
    if (!sub || sub == this) return;
    PrepareSubObject(*sub);
    sub->SetParentMesh(this);
    BoundsChanged();
}

// Works in two stages: the first switch fixes two corners of a sub-mesh on the parent's side, the
// second finds the other two. The triangle on the known edge comes first because it yields the far
// end of the diagonal, which is the base of the second triangle.
void CMesh4Object::UpdateMeshPoints()
{
    double* s = m_Data.m_dSide;
    const double g = m_Data.m_dDiagonal;
    const bool type0 = m_Data.m_nMeshType == CMesh4Data::DiagonalP0P2;
    V2d* P = m_Corner;
    if (!m_pParent) {
        P[0] = m_OffsetPoint;
        // With P0 at (0, 0), rotation 0, sides of 10 and a diagonal of about 14.142, P1 is (0,
        // -10), P2 is (10, -10) and P3 is (10, 0).
        P[1] = V2d(P[0].x + s[0] * std::sin(m_dRotation), P[0].y - s[0] * std::cos(m_dRotation));
        if (type0) {
            P[2] = CalcPoint(P[0], P[1], g, s[1]);
            P[3] = CalcPoint(P[0], P[2], s[3], s[2]);
        } else {
            P[3] = CalcPoint(P[0], P[1], s[3], g);
            P[2] = CalcPoint(P[3], P[1], s[2], s[1]);
        }
    } else {
        const V2d* Q = CornersOf(*m_pParent);
        // The child runs along the shared side against the parent's direction, which keeps both
        // counter-clockwise. On Side3 of the square above, the child's P0 is (10, 0) and its P1 is
        // (10, -10). The child's length for that side is replaced by the distance found.
        switch (m_nInsertionPos) {
        case Side1:
            P[2] = Q[1];
            P[3] = Q[0];
            s[2] = Dist(P[2], P[3]);
            break;
        case Side2:
            P[0] = Q[1];
            P[3] = Q[2];
            s[3] = Dist(P[3], P[0]);
            break;
        case Side3:
            P[0] = Q[3];
            P[1] = Q[2];
            s[0] = Dist(P[0], P[1]);
            break;
        // Takes Side4 and also a position outside the enum, so two corners are set whatever value
        // was read.
        default:
            P[1] = Q[0];
            P[2] = Q[3];
            s[1] = Dist(P[1], P[2]);
            break;
        }
    }
    // Also runs for a root, where it derives two corners again from the other two and the same
    // lengths. With the default Side3 it repeats the root's own two calls.
    switch (m_nInsertionPos) {
    case Side1:
        if (type0) {
            P[0] = CalcPoint(P[2], P[3], g, s[3]);
            P[1] = CalcPoint(P[2], P[0], s[1], s[0]);
        } else {
            P[1] = CalcPoint(P[2], P[3], s[1], g);
            P[0] = CalcPoint(P[1], P[3], s[0], s[3]);
        }
        break;
    case Side2:
        if (type0) {
            P[2] = CalcPoint(P[3], P[0], s[2], g);
            P[1] = CalcPoint(P[2], P[0], s[1], s[0]);
        } else {
            P[1] = CalcPoint(P[3], P[0], g, s[0]);
            P[2] = CalcPoint(P[3], P[1], s[2], s[1]);
        }
        break;
    case Side3:
        if (type0) {
            P[2] = CalcPoint(P[0], P[1], g, s[1]);
            P[3] = CalcPoint(P[0], P[2], s[3], s[2]);
        } else {
            P[3] = CalcPoint(P[0], P[1], s[3], g);
            P[2] = CalcPoint(P[3], P[1], s[2], s[1]);
        }
        break;
    default:
        if (type0) {
            P[0] = CalcPoint(P[1], P[2], s[0], g);
            P[3] = CalcPoint(P[0], P[2], s[3], s[2]);
        } else {
            P[3] = CalcPoint(P[1], P[2], g, s[2]);
            P[0] = CalcPoint(P[1], P[3], s[0], s[3]);
        }
        break;
    }
    FinishUpdate();
}

// The caller's array needs room for five segments: the four sides and then the measured diagonal,
// which can thus be picked too.
size_t CMesh4Object::GetPickSegments(Tensa::Vector2d (*segments)[2]) const
{
    const int order[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (int i = 0; i < 4; ++i) {
        segments[i][0] = m_Corner[order[i][0]];
        segments[i][1] = m_Corner[order[i][1]];
    }
    const bool type0 = m_Data.m_nMeshType == CMesh4Data::DiagonalP0P2;
    segments[4][0] = m_Corner[type0 ? 0 : 1];
    segments[4][1] = m_Corner[type0 ? 2 : 3];
    return 5;
}

void CMesh4Object::Draw2D(DrawContext& dc, const TravContext& ctx, const TravState& state)
{
    const bool texts = DrawsTexts(dc);
    const int oldAlign = dc.SetTextAlign(kTextAlignBottomCentre);
    SetLinePen(dc, ctx);
    int32_t& counter = MeshCounter(ctx);
    // Taken before the counter advances, so the point names and the mesh number agree: the third
    // corner of mesh 2 is P2.3.
    const int number = counter + 1;
    const Tensa::Vector3d c = GetBasePoint();
    const int order[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (const auto& side : order) DrawSide(dc, texts, m_Corner[side[0]], m_Corner[side[1]]);
    if (texts && m_bShowPointNames) {
        for (int k = 0; k < 4; ++k) {
            const V2d& p = m_Corner[k];
            // Moves the name from the corner towards the base point, so that it keeps clear of the
            // sides. With text size 1, a corner at (0, 0) and the base point at (3, 4), the
            // direction is (0.6, 0.8) and the label goes to (1.08, 0.46). A corner on the base
            // point gets direction zero, which avoids a division by zero.
            const double dx = c.x - p.x, dy = c.y - p.y, len = std::hypot(dx, dy);
            const double nx = len > 0.0 ? dx / len : 0.0, ny = len > 0.0 ? dy / len : 0.0;
            wchar_t name[32];
            std::swprintf(name, 32, L"P%d.%d", number, k + 1);
            DrawLabel(dc, V2d(p.x + 1.8 * m_fTextSize * nx, p.y + 1.2 * m_fTextSize * ny - 0.5 * m_fTextSize), name,
                      m_crPointName);
        }
    }
    if (texts && m_bShowMeshNumber) DrawMeshNumber(dc, number);
    const bool type0 = m_Data.m_nMeshType == CMesh4Data::DiagonalP0P2;
    DrawSide(dc, texts, m_Corner[type0 ? 0 : 1], m_Corner[type0 ? 2 : 3]);
    // Advances before the sub-meshes are drawn, as they take their numbers from the same counter.
    ++counter;
    dc.SetTextAlign(oldAlign);
    DrawSubMeshesIfNotLive(dc, ctx, state);
}

} // namespace Zeichna
