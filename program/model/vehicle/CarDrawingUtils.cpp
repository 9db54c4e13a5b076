/*
 * Colours, builds and clears vehicle drawings and draws some vehicle overlays. The palette
 * g_CarPartColors decides the colours of part groups, and SetCarDrawingColors applies it to the
 * entities while the remaining ones take the body colour. The functions for all vehicles loop over
 * the global table g_Cars, and the two CCar methods draw the contact outline with the crush
 * profile and the sensor position.
 */
#include "program/model/vehicle/CarDrawingUtils.h"

#include "program/core/AppHelpers.h"
#include "program/core/SceneDrawing.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfObject.h"
#include "zeichna/render/DrawContext.h"

#include <cmath>

Colors3D g_CarPartColors = {
    .signal = 0x0080FF,
    .lights = 0xADFEFC,
    .brake = 0x0000FF,
    .bumper = 0x404040,
    .window = 0xFFFF00,
    .white = 0xC0C0C0,
};

namespace {

// The colour of a part group, or false for the body.
bool PartColor(uint16_t group, uint32_t& color)
{
    switch (group) {
    case 20: color = g_CarPartColors.brake; return true;
    case 40:
    case 41: color = g_CarPartColors.signal; return true;
    case 50: color = g_CarPartColors.lights; return true;
    case 131: color = g_CarPartColors.white; return true;
    case 151: color = g_CarPartColors.window; return true;
    case 253:
    case 254: color = g_CarPartColors.bumper; return true;
    default: return false;
    }
}

} // namespace

void SetCarDrawingColors(Zeichna::CDxfDraw& drawing, uint32_t color, int filled)
{
    for (const auto& e : drawing.GetEntities()) {
        auto* object = dynamic_cast<Zeichna::CDxfObject*>(e.get());
        // Entities that are not a CDxfObject count as group 0 and so get the body colour.
        const uint16_t group = object ? object->GetGroupNr() : 0;
        uint32_t chosen = color;
        if (PartColor(group, chosen)) {
            // Windows are made transparent whatever the body colour; the other part groups keep
            // the transparency they have.
            if (group == 151 && object) object->SetTransparent(1);
        } else if (object) {
            object->SetTransparent(color == kTransparentBodyColor ? 1 : 0);
        }
        e->SetColor(chosen);
        if (!object) continue;
        object->SetFillColor(chosen);
        object->SetFilled(filled);
    }
}

void AddRectangleToDrawing(Zeichna::CDxfDraw& drawing, float x, float y, float right, float down, float left, float up)
{
    // The four extents are distances from the point (x, y), not coordinates: x = 1 with left = 0.5
    // and right = 2 spans 0.5 to 3. The first corner is repeated as the fifth so that four lines
    // close the outline.
    const float x1 = x - left, y1 = y - down, x2 = x + right, y2 = y + up;
    const float corners[5][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
    for (int i = 0; i < 4; ++i)
        drawing.AppendToLine(corners[i][0], corners[i][1], 0.0f, corners[i + 1][0], corners[i + 1][1], 0.0f, 0,
                             i == 0 ? 0x80 : 0, 0, 0.0f, 0.0f, 0.0f, 0, 0, nullptr, 0, 0);
}

void CenterDxfDrawing(Zeichna::CDxfDraw& drawing)
{
    // An empty drawing has no extent to take a centre from.
    if (drawing.IsEmpty()) return;
    const Zeichna::fRect r = drawing.GetEnclosingRect();
    const float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f;
    drawing.ShiftDXFDrawing(cx, cy, 0.0f, 0.0f, 0.0f, 0.0f);
}

void ClearAllDrawings()
{
    g_DxfDraw.ClearAll();
    g_DxfDraw.m_nState = 1;
    // Runs over the whole table and not just the g_nCars vehicles in use, so both drawings must
    // exist in every slot.
    for (int i = 0; i < kMaxCars; ++i) {
        CCar& car = g_Cars[i];
        car.m_pDxfCar->ClearAll();
        car.m_pDxfCar->m_nState = 0;
        car.m_pDxfCar3D->ClearAll();
        car.m_pDxfCar3D->m_nState = 0;
    }
}

void UpdateAllNormalCars()
{
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) g_Cars[i].CreateNormalCar();
}

void RenewAllNormalCars()
{
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) g_Cars[i].RenewNormalCar();
}

void RecolourVehicles3D()
{
    // Comes first because PartColor takes its colours from this palette; drawings coloured before
    // it would keep the old ones.
    ReadColors3D(g_CarPartColors);
    UpdateAllNormalCars();
    for (int i = 0; i < g_nCars && i < kMaxCars; ++i) g_Cars[i].Recolour3D();
}

void CCar::DrawRurovDetectShape(Zeichna::DrawContext& dc) const
{
    dc.SetPen(Zeichna::PenStyle{0, 0, m_Colors[0]});
    if (!m_ContactOutline.Empty()) dc.DrawPolyline(m_ContactOutline.Size(), m_ContactOutline.Data(), 0.0f, false);
    // A profile of two records or fewer is not drawn.
    if (m_CrushProfile.Size() <= 2) return;
    for (const CrushRecord& r : m_CrushProfile)
        dc.DrawLine(Tensa::Vector3f(r.a[0], r.a[1], r.a[2]), Tensa::Vector3f(r.b[0], r.b[1], r.b[2]));
}

void CCar::DrawSensorPos(Zeichna::DrawContext& dc) const
{
    // The three doubles behind the rollover flag hold the sensor position,
    // its z measured from the centre of gravity.
    const Tensa::Vector3d s(m_dAfterRollover[0], m_dAfterRollover[1], m_dAfterRollover[2]);
    // Only the drawn position is raised by the height of the centre of gravity; s stays the lever
    // arm from the centre of gravity.
    const Tensa::Vector3d p(s.x, s.y, s.z + GetCOGHeight());
    const Tensa::Vector3f pf(p);
    Zeichna::DrawLogicCircle(dc, pf, 0.15f, false);
    const double d = 0.106065; // the circle's 45° points
    dc.DrawLine(Tensa::Vector3d(p.x + d, p.y + d, p.z), Tensa::Vector3d(p.x - d, p.y - d, p.z));
    dc.DrawLine(Tensa::Vector3d(p.x - d, p.y + d, p.z), Tensa::Vector3d(p.x + d, p.y - d, p.z));

    Tensa::Vector3d u;
    m_DynParams.GetLocVel(u);
    // Velocity of the sensor in vehicle axes: that of the centre of gravity plus the share from
    // the rotation about it.
    u += m_DynParams.GetAVel().Cross(s);
    // Without motion there is no direction to show, and the circle with its cross stands alone.
    if (!u.Normalize()) return;
    // The line shows direction, not speed: it is scaled to 0.5 m and drawn level, so a vertical
    // share of the motion makes it shorter.
    u *= 0.5;
    dc.DrawLine(p, Tensa::Vector3d(p.x + u.x, p.y + u.y, p.z));
}
