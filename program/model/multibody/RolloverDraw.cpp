/*
 * Draws the placed ellipsoids in two colours for the 3D view. Each one is tessellated in its own
 * axes and moved into the world by a pushed translation and rotation, so the set must have been
 * placed for the step beforehand.
 */
#include "program/model/multibody/RolloverDetector.h"

#include "program/core/ProgramSettings.h"
#include "program/model/multibody/MultiBodyElement.h"
#include "program/scene/LitDrawing.h"
#include "program/scene/RenderSystem.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "zeichna/render/DrawContext.h"

namespace {

constexpr size_t kCellVertices = 24;

void DrawList(Zeichna::DrawContext& dc, uint32_t colour, const Tensa::Vector3f* points, const Tensa::Vector3f* normals)
{
    dc.SetBrush(Zeichna::BrushStyle{0, 0, colour});
    dc.DrawTriangles(kCellVertices / 3, points, sizeof(Tensa::Vector3f), normals, sizeof(Tensa::Vector3f), 0);
}

} // namespace

void CRolloverDetector::Draw(Zeichna::DrawContext& dc) const
{
    if (m_Ellipsoids.empty()) return;
    if (auto* lit = dynamic_cast<dx::LitDrawing*>(&dc)) {
        lit->SetSpecularPower(20);
        lit->SetSpecularEnable(true);
        lit->SetTwoSidedLighting(true);
    }
    CMBTessellation cells;
    for (const auto& e : m_Ellipsoids) {
        // The contact mesh stands for the body; only the wheels keep their discs.
        if (g_bMeshContact && e->IsBodyEllipsoid()) continue;
        const uint32_t second = e->m_nContact ? GetProgramSettings()->m_Color : e->m_Colour2;
        dc.PushMatrix();
        dc.Translate(float(e->m_Pos.x), float(e->m_Pos.y), float(e->m_Pos.z));
        dc.MultMatrixLocal(e->m_R);
        TessellateEllipsoid(*e, cells);
        // Points go out in full cells of 24, eight triangles each; the bound stops before an
        // incomplete one, so 50 points would give two cells.
        for (size_t k = 0; k + kCellVertices <= cells.pointsA.size(); k += kCellVertices) {
            DrawList(dc, e->m_Colour1, &cells.pointsA[k], &cells.normalsA[k]);
            DrawList(dc, second, &cells.pointsB[k], &cells.normalsB[k]);
        }
        dc.PopMatrix();
    }
    // The world matrix is left at identity, so that no ellipsoid's placement carries over into
    // what is drawn next.
    if (g_pRenderSystem) {
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        g_pRenderSystem->SetWorldMatrix(0, identity);
    }
}
