/*
 * Draws the impact evaluation over the plan view: contact plane with friction cone, impulse
 * vector, velocity triangles and the momentum diagram. Each drawing function checks the display
 * bits for itself and draws nothing when it is switched off; those that take vehicles also stop at
 * an invalid index. Vector lengths share VectorScale, except in the momentum diagram, whose arrows
 * and bands are drawn in tonnes times metres per second. Functions with a DXF writer put plain
 * lines there and return before the screen drawing.
 */
#include "program/windows/planview/CollisionOverlays.h"

#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/RefreshParams.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/OutlineCrossings.h"
#include "program/model/collision/RurovList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/PolygonClip.h"
#include "zeichna/document/LibraryEntryPoints.h"
#include "zeichna/document/TravContext.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/render/DrawContext.h"
#include "zeichna/tools/DrawHandler.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

namespace {

using Zeichna::BrushStyle;
using Zeichna::PenStyle;
using V2d = Tensa::Vector2d;
using V3d = Tensa::Vector3d;

constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kConeColor = 0xFF00C8;    // red 200, blue 255
constexpr uint32_t kImpulseColor = 0xFF0000; // blue
constexpr uint32_t kBandHatchColor = 0xC0C0C0;
constexpr uint32_t kPenDot = 2;
constexpr uint32_t kBrushHatched = 2;
constexpr int32_t kHatchDiagonalCross = 5;

uint32_t DisplayBits()
{
    return g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
}

// The display length factor of impact vectors times metres per second in the display unit.
double VectorScale()
{
    const double factor = g_pRefreshParams ? g_pRefreshParams->m_dImpFactor : 0.0;
    // With g_Mps2Vel at 3.6 a display factor of 10 draws 10 m/s as 0.1 * 3.6 * 10 = 3.6 m. Without
    // refresh parameters the scale is 0 and vectors shrink to points.
    return factor / 100.0 * g_Mps2Vel;
}

// Contact plane and impulse vector show while an impact is worked on or asked for.
bool ImpactGeometryVisible()
{
    const int32_t code = g_DrawHandler.GetCurrDrawAction();
    return code == 28 || code == 29 || (DisplayBits() & (kShowImpulseVectorsBit | kShowAllCollisionsBit)) != 0 ||
           IsRurovToolActive();
}

void AddDxfLine(Zeichna::DxfWriter& writer, const V3d& a, const V3d& b)
{
    DXFLine(&writer, static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z), static_cast<float>(b.x),
            static_cast<float>(b.y), static_cast<float>(b.z), 0);
}

const CCar* CarAt(int index)
{
    return IsCarIndex(index) ? &g_Cars[index] : nullptr;
}

bool InTrain(const CCar& car)
{
    // Links are vehicle indices, so 0 is a valid partner and only a negative value means unlinked.
    return car.m_nTowingVehicle >= 0 || car.m_nTowedTrailer >= 0;
}

// Four corners of a band between the lines through a and b along n,
// counter-clockwise as the polygon clip needs them.
PointVector2f Band(const V2d& a, const V2d& b, const V2d& n)
{
    // Reaches 100 m to both sides along n, so that the band spans the drawing like an endless
    // strip.
    const V2d corners[4] = {a - n * 100.0, a + n * 100.0, b + n * 100.0, b - n * 100.0};
    PointVector2f band;
    for (const V2d& c : corners) band.PushBack(Tensa::Vector2f(c));
    // Which way the corners run depends on the side of a on which b lies, so a negative area is
    // turned round here.
    if (SignedAreaTwice(band) < 0) std::reverse(band.begin(), band.end());
    return band;
}

} // namespace

// Turns a line width in millimetres into device pixels, never below 2. A device with 2400 pixels
// over 200 mm has 12 pixels per millimetre, so 0.5 mm gives 6. A device that reports no size is
// taken as one pixel per millimetre, which also avoids a division by zero.
int MillimetresToPixels(const Zeichna::DrawContext& dc, double millimetres)
{
    int32_t resolution = dc.GetHorizontalResolution();
    if (resolution < 2) resolution = 1;
    int32_t size = dc.GetHorizontalSize();
    if (size < 1) size = resolution;
    const int width = static_cast<int>(static_cast<double>(resolution) / size * std::max(millimetres, 0.1) + 0.5);
    return std::max(width, 2);
}

void DrawArrowLine(Zeichna::DrawContext& dc, const V3d& from, const V3d& to, uint32_t color)
{
    dc.SetPen(PenStyle{0, 0, color});
    dc.DrawLine(from, to);
    dc.SetBrush(BrushStyle{0, 0, color});
    // The arrowhead is filled without an outline. The null pen stays set afterwards, so a caller
    // that goes on to draw lines must set its own pen first.
    dc.SetNullPen();
    dc.DrawArrows(from, to, 0.01f, Zeichna::DrawContext::ArrowAtEnd);
}

// The text sits at the middle of the arrow; length must match the number of characters in text.
void DrawLabelledArrow(Zeichna::DrawContext& dc, const V3d& from, const V3d& to, uint32_t color, const wchar_t* text,
                       int length)
{
    DrawArrowLine(dc, from, to, color);
    Zeichna::FontStyle font;
    font.Height(dc, 0.5f, Tensa::Vector3f(0, 1, 0));
    dc.SetFont(font);
    dc.SetTextColor(color);
    dc.DrawTextW(Tensa::Vector3f((from + to) * 0.5), text, length);
}

// Shows the contact plane's trace, 5 m to each side of the point, and the friction cone as two
// lines crossing there. Only the angle of direction counts, not its length.
void DrawContactPlane(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, const V3d& point, const V2d& direction,
                      double psi, double mu)
{
    if (!ImpactGeometryVisible()) return;
    const double phi = std::atan2(direction.y, direction.x);
    const double beta = std::atan(mu);
    const V2d d(std::cos(phi), std::sin(phi));
    // The plane frame: x along the trace, y its normal, tilted by psi about the trace.
    auto toWorld = [&](double x, double y) {
        const double yt = y * std::cos(psi), zt = y * std::sin(psi);
        return V3d(point.x + x * d.x - yt * d.y, point.y + x * d.y + yt * d.x, point.z + zt);
    };
    const V3d a = point - V3d(d.x, d.y, 0) * 5.0, b = point + V3d(d.x, d.y, 0) * 5.0;
    // The cone lines stand at the friction angle on either side of the normal and reach 3 m both
    // ways. For mu = 0.5 the angle is 26.6 degrees, with sb = 1.34 and cb = 2.68.
    const double sb = 3 * std::sin(beta), cb = 3 * std::cos(beta);
    const V3d cone[2][2] = {{toWorld(sb, cb), toWorld(-sb, -cb)}, {toWorld(sb, -cb), toWorld(-sb, cb)}};

    if (writer) {
        // The trace goes to the writer at height 0, while the cone lines keep their height.
        AddDxfLine(*writer, V3d(a.x, a.y, 0), V3d(b.x, b.y, 0));
        for (const auto& line : cone) AddDxfLine(*writer, line[0], line[1]);
        return;
    }
    dc.SetNullBrush();
    dc.SetPen(PenStyle{0, 0, kGrey});
    const double pattern[2] = {0.15, -0.15};
    // The pattern has to be calculated before DrawLinePattern uses it; its length of 10.0 matches
    // the distance from a to b.
    Zeichna::TravContext::CalcLinePattern(pattern, 2, 0.3, 0.3, 10.0, false);
    Zeichna::TravContext::DrawLinePattern(dc, a, V3d(d.x, d.y, 0));
    dc.SetPen(PenStyle{0, 0, kConeColor});
    for (const auto& line : cone) dc.DrawLine(line[0], line[1]);
}

void DrawImpulseVector(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, int car1, int car2, double px, double py,
                       double ix, double iy)
{
    if (!ImpactGeometryVisible()) return;
    const CCar* a = CarAt(car1);
    const CCar* b = CarAt(car2);
    if (!a || !b) return;
    const int wpx = MillimetresToPixels(dc, 0.5);
    // Dividing the impulse by the smaller mass gives the velocity change of the lighter vehicle,
    // so the arrow shares the scale of velocities: 6000 Ns on 1500 kg and 2000 kg counts as 4 m/s.
    // The lower bound prevents a division by zero.
    const double mass = std::max(std::min(a->m_dMass, b->m_dMass), 0.001);
    const double s = VectorScale() / mass;
    // The line extends by the scaled impulse to both sides of the point, so its full length is
    // twice that.
    const V3d from(px - s * ix, py - s * iy, 0), to(px + s * ix, py + s * iy, 0);
    if (writer) {
        AddDxfLine(*writer, from, to);
        return;
    }
    dc.SetPen(PenStyle{0, wpx, kImpulseColor});
    dc.DrawLine(from, to);
    dc.SetBrush(BrushStyle{0, 0, kImpulseColor});
    dc.SetNullPen();
    dc.DrawArrows(from, to, 0.01f, Zeichna::DrawContext::ArrowAtStart);

    if (!(DisplayBits() & kShowOutlineCrossingsBit)) return;
    PointVector2f outlineA, outlineB, overlap;
    a->MyCalcCarBody(outlineA);
    b->MyCalcCarBody(outlineB);
    ClipPolygonConvex(outlineA, outlineB, overlap);
    // Vehicles whose outlines do not overlap have no crossings to join to the impact point.
    if (overlap.Empty()) return;
    Tensa::Vector2f cross[2];
    const int n = FindOutlineCrossings(outlineA, outlineB, overlap, cross);
    dc.SetPen(PenStyle{0, wpx, kGrey});
    for (int i = 0; i < n; ++i) dc.DrawLine(V3d(cross[i].x, cross[i].y, 0), V3d(px, py, 0));
}

void DrawVelocityTriangles(Zeichna::DrawContext& dc, Zeichna::DxfWriter* writer, int car1, int car2, double px,
                           double py, const double v1[3], const double v2[3], const double w1[3], const double w2[3])
{
    if (!(DisplayBits() & kShowImpulseVectorsBit)) return;
    const CCar* cars[2] = {CarAt(car1), CarAt(car2)};
    // If either vehicle is linked to a trailer or a towing vehicle, the triangles of both are left
    // out.
    if (!cars[0] || !cars[1] || InTrain(*cars[0]) || InTrain(*cars[1])) return;
    const int wpx = MillimetresToPixels(dc, 0.5);
    const double s = VectorScale();
    const double* pre[2] = {v1, v2};
    const double* post[2] = {w1, w2};
    const V3d p(px, py, 0);
    for (int k = 0; k < 2; ++k) {
        // From p back along the velocity before the impact to q, then along the velocity after it
        // to e; the open side from p to e is the velocity change. With s = 0.1, (10, 0) before and
        // (4, 2) after, q is p - (1, 0) and e is p + (-0.6, 0.2).
        const V3d q(px - s * pre[k][0], py - s * pre[k][1], 0);
        const V3d e(q.x + s * post[k][0], q.y + s * post[k][1], 0);
        if (writer) {
            AddDxfLine(*writer, p, q);
            AddDxfLine(*writer, q, e);
            continue;
        }
        dc.SetPen(PenStyle{0, wpx, cars[k]->m_Colors[0]});
        dc.DrawLine(p, q);
        dc.DrawLine(q, e);
    }
}

// Draws up to three layers under separate switches: the velocities of the impact point, the
// momentum arrows and the hatched bands. The arrows appear for the labels as well as for the
// bands; the bands need their own bit.
void DrawMomentumDiagram(Zeichna::DrawContext& dc, const CRurovData& collision)
{
    const CCar* cars[2] = {CarAt(collision.car1), CarAt(collision.car2)};
    if (!cars[0] || !cars[1]) return;
    const uint32_t bits = DisplayBits();
    const double k = VectorScale();
    const V3d p(collision.impactPoint[0], collision.impactPoint[1], collision.impactPoint[2]);
    const double* u[2] = {collision.impactPointVel1, collision.impactPointVel2};
    const double* pre[2] = {collision.preVel1, collision.preVel2};
    const double* post[2] = {collision.postVel1, collision.postVel2};

    if (bits & kShowImpactVelocitiesBit)
        for (int i = 0; i < 2; ++i) DrawArrowLine(dc, p, p + V3d(u[i][0], u[i][1], u[i][2]) * k, cars[i]->m_Colors[0]);
    const bool labels = g_pRefreshParams && g_pRefreshParams->m_bShowMomentumLabels;
    if (!(bits & kShowMomentumBandsBit) && !labels) return;

    V3d n[2];
    for (int i = 0; i < 2; ++i) {
        n[i] = V3d(pre[i][0], pre[i][1], pre[i][2]);
        if (!n[i].Normalize()) {
            // A vehicle standing before the impact has no direction of travel, so its heading
            // takes that place; the bands need a direction to run along.
            const double yaw = cars[i]->GetOrient().z;
            n[i] = V3d(std::cos(yaw), std::sin(yaw), 0);
        }
    }
    for (int i = 0; i < 2; ++i) {
        const double m = cars[i]->m_dMass / 1000;
        const V3d v(pre[i][0], pre[i][1], pre[i][2]), w(post[i][0], post[i][1], post[i][2]);
        // Lengths are in tonnes times metres per second: 1500 kg at 10 m/s draws 15 m. P ends at
        // the impact point, P' starts where P starts, and S from p to e is therefore the change of
        // momentum m (w - v).
        const V3d q = p - v * m, e = q + w * m;
        const uint32_t color = cars[i]->m_Colors[0];
        DrawLabelledArrow(dc, q, p, color, L"P", 1);
        DrawLabelledArrow(dc, q, e, color, L"P'", 2);
        DrawLabelledArrow(dc, p, e, color, L"S", 1);
    }
    if (!(bits & kShowMomentumBandsBit)) return;

    // Per vehicle the band on the +q side and the one on the -q side.
    PointVector2f bands[2][2];
    for (int i = 0; i < 2; ++i) {
        const double m = cars[i]->m_dMass;
        const V3d& ni = n[i];
        const V2d dir(ni.x, ni.y), q(-ni.y, ni.x), centre(p.x, p.y);
        // The n_z W_z term stays as it is: zero for velocities in the plane.
        const double w = m * (ni.x * post[i][1] - ni.y * post[i][0] + ni.z * post[i][2]);
        // Takes the momentum across the approach direction after the impact and widens it by 1
        // km/h either way. For 1500 kg leaving at 2 m/s sideways, w is 3000 and the limits are
        // about 2583 and 3417, so the band lies 2.58 to 3.42 m from the point.
        const double o[2] = {w - m / Tensa::kMsToKmh, w + m / Tensa::kMsToKmh};
        dc.SetPen(PenStyle{kPenDot, 0, cars[i]->m_Colors[0]});
        for (int side = 0; side < 2; ++side) {
            const double sign = side == 0 ? 1.0 : -1.0;
            V2d c[2];
            for (int j = 0; j < 2; ++j) {
                c[j] = centre + q * (sign * o[j] / 1000);
                dc.DrawLine(c[j] + dir * 100.0, c[j] - dir * 100.0, 0.0);
            }
            bands[i][side] = Band(c[0], c[1], dir);
        }
    }
    // Brush and pen are set after the loop above, which leaves the dotted vehicle pen behind.
    dc.SetBrush(BrushStyle{kBrushHatched, kHatchDiagonalCross, kBandHatchColor});
    dc.SetPen(PenStyle{0, 0, 0});
    for (int side = 0; side < 2; ++side) {
        PointVector2f overlap;
        // The +q band of one vehicle is cut with the -q band of the other, giving up to two
        // hatched fields.
        ClipPolygonConvex(bands[0][side], bands[1][1 - side], overlap);
        // The clip result is closed: its last point repeats the first.
        if (overlap.Size() > 3) dc.DrawPolygon(overlap.Size() - 1, overlap.Data(), 0.0f);
    }
}
