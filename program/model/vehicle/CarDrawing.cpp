/*
 * Draws the plan view of a vehicle in its own axes: wheels as rectangles with an optional cross,
 * and the body outline and centre line in dashes.
 */
#include "program/core/RefreshParams.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/render/DrawContext.h"

#include <algorithm>
#include <cmath>

namespace {

// 5 cm drawn, 5 cm gap, laid centred on each line.
constexpr double kDash[2] = {0.05, -0.05};
// The sum of dash and gap in kDash, to be changed together with them.
constexpr double kDashPeriod = 0.1;
constexpr double kDashScale = 1.0;

void DrawDashed(Zeichna::DrawContext& dc, const Tensa::Vector2d& from, const Tensa::Vector2d& to)
{
    const Tensa::Vector2d d = to - from;
    const double length = d.Length();
    // A line of zero length gets a zero direction instead of a division by zero.
    const Tensa::Vector2d direction = length > 0.0 ? d / length : Tensa::Vector2d();
    // Has to run directly before DrawLinePattern, which is passed neither the pattern nor the
    // length.
    Zeichna::TravContext::CalcLinePattern(kDash, 2, kDashPeriod, kDashScale, length, true);
    Zeichna::TravContext::DrawLinePattern(dc, from, direction, 0.0f);
}

} // namespace

void CCar::DrawWheels(Zeichna::DrawContext& dc) const
{
    const bool cross = g_pRefreshParams && g_pRefreshParams->m_bDrawWheelCross;
    // Limits the loop to the size of the wheel arrays.
    const int wheels = std::min<int>(m_nWheels, kMaxWheels);
    for (int i = 0; i < wheels; ++i) {
        const float x = static_cast<float>(m_dWheelX[i]), y = static_cast<float>(m_dWheelY[i]);
        // Radii are held per axle: wheels 0 and 1 use entry 0, wheels 2 and 3 entry 1.
        const float r = static_cast<float>(m_dTireRadius[i / 2]);
        const float w = static_cast<float>(m_WheelData[i].tireWidth / 2);
        const Tensa::Vector2f corners[4] = {{x - r, y - w}, {x + r, y - w}, {x + r, y + w}, {x - r, y + w}};
        dc.DrawPolyline(4, corners, 0.0f, true);
        if (cross) {
            dc.DrawLine(corners[0], corners[2], 0.0f);
            dc.DrawLine(corners[1], corners[3], 0.0f);
        }
    }
}

void CCar::DrawRectOutline(Zeichna::DrawContext& dc) const
{
    // The front edge is found from the first wheel, the rear from the total length: a wheel at 1.3
    // with an overhang of 0.9 and a length of 4.5 puts them at 2.2 and -2.3.
    const double front = m_dWheelX[0] + m_dFrontOverhang;
    const double rear = front - m_dLength;
    const double half = m_dWidth / 2;
    const Tensa::Vector2d corners[4] = {{front, -half}, {front, half}, {rear, half}, {rear, -half}};
    for (int k = 0; k < 4; ++k) DrawDashed(dc, corners[k], corners[(k + 1) % 4]);
    // The centre line sticks out 10 cm at both ends.
    DrawDashed(dc, {front + 0.1, 0.0}, {rear - 0.1, 0.0});
}
