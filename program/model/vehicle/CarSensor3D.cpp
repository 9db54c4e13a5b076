// The sensor's mark and detection cone in the 3D view, in the vehicle's own
// frame, which the caller has set as the world matrix.
#include "program/model/vehicle/Car.h"

#include "program/scene/LitDrawing.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/render/DrawStyles.h"

#include <cmath>

void CCar::DXDrawSensorPos(Zeichna::DrawContext& dc) const
{
    Zeichna::PenStyle pen;
    pen.color = m_Colors[0];
    dc.SetPen(pen);
    // The three doubles behind the rollover flag hold the sensor position,
    // its z measured from the centre of gravity.
    const Tensa::Vector3f s(static_cast<float>(m_dAfterRollover[0]), static_cast<float>(m_dAfterRollover[1]),
                            static_cast<float>(GetCOGHeight() + m_dAfterRollover[2]));
    Zeichna::DrawLogicCircle(dc, s, 0.15f, false);
    const float d = 0.106065f; // the circle's 45° points
    dc.DrawLine(Tensa::Vector3f(s.x - d, s.y - d, s.z), Tensa::Vector3f(s.x + d, s.y + d, s.z));
    dc.DrawLine(Tensa::Vector3f(s.x - d, s.y + d, s.z), Tensa::Vector3f(s.x + d, s.y - d, s.z));
}

void CCar::DXDrawSensorCone(Zeichna::DrawContext& dc) const
{
    if (!m_bSensor) return;
    dc.SetNullPen();
    Zeichna::BrushStyle brush;
    brush.color = m_SensorColor;
    dc.SetBrush(brush);
    if (auto* lit = dynamic_cast<dx::LitDrawing*>(&dc)) lit->SetSpecularColor(0x66FFFFFF);

    const double h = m_fSensorAngle / 2.0;
    const double length = m_fSensorRange * std::cos(h), radius = m_fSensorRange * std::sin(h);
    const Tensa::Vector3d apex(m_fSensorApex[0], m_fSensorApex[1], GetCOGHeight() + m_fSensorApex[2]);
    // The rim turns by 10° a step, carried in double.
    const double c10 = std::cos(M_PI / 18), s10 = std::sin(M_PI / 18);
    double c = 1, s = 0;
    for (int k = 0; k < 36; ++k) {
        const double cn = c * c10 - s * s10, sn = s * c10 + c * s10;
        const Tensa::Vector3d triangle[3] = {
            apex,
            apex + Tensa::Vector3d(length, radius * c, radius * s),
            apex + Tensa::Vector3d(length, radius * cn, radius * sn),
        };
        dc.DrawPolygon(3, triangle, 0);
        c = cn, s = sn;
    }
}
