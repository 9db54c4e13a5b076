/*
 * Draws the paths that vehicles have covered, from their stored steps. DrawCarTraces reads the
 * display bits and the tyre mark limit once and walks the vehicles; for each one shown,
 * DrawCarHistoryTraces goes through the step list a single time, joining each new point to the one
 * kept from the step before. Trace sends a segment to the DXF writer or to the screen.
 * CCar::DrawFollowPath is separate: it draws the path a vehicle is to follow, computing its points
 * when they are still empty.
 */
#include "program/windows/planview/CarTraces.h"

#include "platform/gdi/DC.h"
#include "program/core/RefreshParams.h"
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/Car.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "zeichna/tools/Viewport.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kBitWheelTraces = 1u << 10;
constexpr uint32_t kBitCogTraces = 1u << 11;
constexpr uint32_t kBitTyreMarks = 1u << 12;
constexpr uint32_t kBitCornerTraces = 1u << 16;
constexpr uint16_t kOccupant = 8;
constexpr uint16_t kTurntableTrailer = 6;
constexpr uint32_t kBlack = 0;

void Trace(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const Tensa::Vector3d& a, const Tensa::Vector3d& b,
           uint32_t color)
{
    if (writer) {
        DXFLine(writer, float(a.x), float(a.y), float(a.z), float(b.x), float(b.y), float(b.z), color);
        return;
    }
    dc.SetPen(Zeichna::PenStyle{0, 0, color});
    dc.DrawLine(a, b);
}

// How much of its friction the wheel uses: stored forces against µ Fz; 0.1
// for a wheel without load.
double Utilisation(const CDataSet& step, int i)
{
    const CarWheelState& w = step.wheelState[i];
    const double mu = step.mu[i];
    // Forces of 3000 and 4000 at a load of 8000 and a friction of 0.8 give 5000 / 6400 = 0.78. The
    // two tests keep a zero friction or a vanishing load out of the division.
    if (w.fz * mu > 0.0 && std::fabs(w.fz) > 1.0) return std::sqrt(w.fx * w.fx + w.fy * w.fy) / (mu * w.fz);
    return 0.1;
}

void DrawCarHistoryTraces(const CCar& car, Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double tMax,
                          uint32_t mode, double limit)
{
    const int wheels = std::min<int>(car.m_nWheels, kMaxWheels);
    const double h = car.m_dCogHeight;
    const double front = car.m_dWheelX[0] + car.m_dFrontOverhang, rear = front - car.m_dLength;
    const double half = car.m_dWidth / 2;
    // Steps are stored for the centre of gravity, so the corners lie h below it, at ground level.
    const Tensa::Vector3d corners[4] = {{front, half, -h}, {front, -half, -h}, {rear, half, -h}, {rear, -half, -h}};
    const bool marks = (mode & kBitTyreMarks) != 0;
    const bool wheelTraces = (mode & (kBitWheelTraces | kBitTyreMarks)) != 0;

    Tensa::Vector3d lastCog, lastCorner[4], lastWheel[kMaxWheels], lastTwin[kMaxWheels];
    const CDataSet* first = car.GetFirstPos();
    for (const CDataSet* step = first; step; step = step->next) {
        const Tensa::AffineTransformation3d M = step->GetLocalToWorld();
        // The first step has no predecessor: it only fills the remembered points, and segments
        // start with the second.
        const bool later = step != first;

        if (mode & kBitCogTraces) {
            if (later) Trace(dc, writer, lastCog, step->pos, car.m_Colors[3]);
            lastCog = step->pos;
        }
        if (mode & kBitCornerTraces)
            for (int k = 0; k < 4; ++k) {
                const Tensa::Vector3d p = M.Transform(corners[k]);
                if (later) Trace(dc, writer, lastCorner[k], p, car.m_Colors[4]);
                lastCorner[k] = p;
            }

        // The vertical part of the vehicle's own z axis. It turns negative once the vehicle is
        // tipped beyond 90 degrees, for example -0.5 at a roll of 120 degrees, and then no marks
        // are drawn. Plain wheel paths use 1.0 and ignore the attitude.
        const double upright = marks ? M.matrix(2, 2) : 1.0;
        for (int i = 0; i < wheels; ++i) {
            if (!car.m_bShowTireMarks[i]) continue;
            // With tyre marks switched on, the utilisation decides about each segment, even if
            // wheel paths are on too. Without them the value is 1.0, so a limit below 1 lets the
            // whole path through.
            const double v = marks ? Utilisation(*step, i) : 1.0;
            const double xi = car.m_dWheelX[i], yi = car.m_dWheelY[i];
            const double down = -h - step->wheelState[i].travel;
            Tensa::Vector3d local, axle(0, 1, 0);
            if (car.m_nType == kTurntableTrailer && i < 2) {
                const double a = step->steer[i];
                // On a turntable trailer the front wheels swing about the axle's centre with the
                // steer angle, as DrawWheels draws them, so that traces and wheels coincide.
                local = Tensa::Vector3d(xi - yi * std::sin(a), yi * std::cos(a), down);
                axle = Tensa::Vector3d(-std::sin(a), std::cos(a), 0.0);
            } else {
                local = Tensa::Vector3d(xi + step->wheelOffset[i].x, yi + step->wheelOffset[i].y, down);
            }
            const Tensa::Vector3d p = M.Transform(local);
            const bool twin = car.m_WheelData[i].twinTires != 0;
            // The twin's offset is a direction, so it is turned by the matrix alone, without the
            // translation.
            const Tensa::Vector3d q =
                p + (M.matrix * axle) * ((i % 2 == 0 ? -1.0 : 1.0) * car.m_WheelData[i].twinSpacing);
            // The segment is judged by the step at its end, not by the one at its start.
            if (v > limit && upright > 0.0 && later && wheelTraces) {
                Trace(dc, writer, lastWheel[i], p, car.m_WheelColors[i]);
                if (twin) Trace(dc, writer, lastTwin[i], q, car.m_WheelColors[i]);
            }
            // Kept even when nothing was drawn, so that a mark setting in again starts at the
            // previous step and does not bridge the gap.
            lastWheel[i] = p;
            lastTwin[i] = q;
        }
        // Step times are relative to the vehicle's own offset: with an offset of 0.5 and tMax 2.0
        // the walk ends at the first step from 1.5 on. Testing at the end of the loop keeps that
        // step in the trace.
        if (step->time + car.m_dTimeOffset >= tMax) break;
    }
}

} // namespace

void DrawCarTraces(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, double tMax)
{
    if (!g_pRefreshParams) return;
    const CRefreshParams& refresh = *g_pRefreshParams;
    const uint32_t mode = refresh.m_RefreshMode;
    dc.SetPen(Zeichna::PenStyle{0, 0, kBlack});
    if ((mode & kBitCogTraces) && g_pMBSystem && (g_pMBSystem->IsActive() || refresh.m_bShowInactiveCars))
        g_pMBSystem->DrawTracks(dc, writer, tMax);
    // Clamped to the table size, so that a bad count cannot run past g_Cars.
    const int cars = std::clamp<int>(g_nCars, 0, kMaxCars);
    for (int i = 0; i < cars; ++i) {
        const CCar& car = g_Cars[i];
        if (car.m_nType == kOccupant) continue;
        if (!refresh.m_bShowInactiveCars && !car.IsActive()) continue;
        DrawCarHistoryTraces(car, dc, writer, tMax, mode, refresh.m_dTireMarkLimit);
    }
}

void CCar::DrawFollowPath(Zeichna::DrawContext& dc, Zeichna::Viewport* viewport)
{
    const uint32_t color = m_Colors[4];
    const size_t controls = m_Path.GetNumTrackPoints();
    // The letters at the first and last control point appear only in an orthographic view on a
    // device context that is not printing, and need at least two control points.
    if (dc.HasOrthoProjection() && dc.GetDC() && !dc.GetDC()->IsPrinting() && controls >= 2) {
        dc.SetVariableFont();
        dc.SetTextColor(color);
        const Tensa::Vector2d& a = m_Path.GetTrackPoint(0);
        const Tensa::Vector2d& e = m_Path.GetTrackPoint(controls - 1);
        dc.DrawTextW(Tensa::Vector3f(float(a.x), float(a.y), 0.0f), std::wstring(L"A"));
        dc.DrawTextW(Tensa::Vector3f(float(e.x), float(e.y), 0.0f), std::wstring(L"E"));
    }
    // The points are computed on demand; whoever changes the path has to empty them or update
    // them, or the old line is drawn again.
    if (m_Path.GetFollowPathPoints().Empty()) m_Path.UpdateFollowPathPoints();
    const auto& points = m_Path.GetFollowPathPoints();
    if (points.Size() < 2) return;
    dc.SetPen(Zeichna::PenStyle{0, 0, color});
    dc.MoveTo(Tensa::Vector2d(points[0].x, points[0].y));
    for (size_t k = 1; k < points.Size(); ++k) dc.LineTo(Tensa::Vector2d(points[k].x, points[k].y));

    if (!viewport) return;
    Zeichna::CDxfDraw& editing = m_Path.GetTrackDxf();
    if (editing.IsEmpty()) m_Path.UpdateTrackDxf();
    // The track's editing drawing appears only while this viewport's draw handler is working on
    // it.
    if (viewport->GetDrawHandler().GetDxfPointer() == &editing) viewport->Draw2D(dc, 2, nullptr);
}
