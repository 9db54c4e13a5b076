/*
 * Builds a road's geometry from its parameter curves. BuildInDrawing walks along the axis station
 * by station, computes the edges and slope chains, joins them to the previous station with
 * triangles and, if asked, lays spline surfaces through the same points and lifts the markings
 * onto the carriageway. PlaceInDrawing removes the road's former groups, has it built anew, then
 * turns and shifts the result into place by means of the trace that marks the start. A road uses
 * three consecutive group numbers: its id for the carriageway, then one each for the left and
 * right slope.
 */
#include "program/model/terrain/RoadParams.h"

#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopeCurve.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/TrackPoints.h"
#include "zeichna/document/Block.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfTrace.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

using Tensa::Vector2d;
using Tensa::Vector2f;
using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

constexpr size_t kMaxStations = 1000;
constexpr size_t kMaxChainPoints = 100;
constexpr float kStraightCurvature = 1e-4f; // [1/m]
constexpr float kMaxCurvature = 0.4f;       // [1/m]; sharper bends get this radius
// The reciprocal of kMaxCurvature (1 / 0.4 = 2.5); change the two together, or the radius jumps at
// the limit.
constexpr float kTightestRadius = 2.5f;     // [m]
constexpr float kMaxGroundSlope = 20.0f;    // slope length down or up to z = 0 [m]
constexpr float kFixedSlope = 10.0f;        // slope length that does not reach z = 0 [m]
constexpr int kMaxPathIterations = 100;
constexpr double kPathTolerance = 0.01; // [m]
constexpr uint32_t kTraceColour = 0x0000FF;

// One side's slope: the curve it follows and the chain of points from the
// road edge outwards at the current and the previous station.
struct SlopeSide {
    bool on = false;
    bool crossSection = false;           // follows the cross-section curve, not the angle
    const SlopeCurve* angle = nullptr;   // slope gradient [%]
    const SlopeCurve* section = nullptr; // height over the edge [m] against distance from it [m]
    std::vector<Vector2f> samples;       // the cross-section curve sampled
    // The first point is the road edge. The two vectors are swapped after each station, so Build
    // has to replace the old content of chain completely.
    std::vector<Vector3f> chain, chainPrev;
    // Stays false when the side gets no triangles; BuildInDrawing then adds a placeholder for its
    // group.
    bool anyTriangle = false;
    bool surfacePoints = false;   // the chain also becomes a surface
    std::vector<Vector3d> points; // surface poles, station by station

    // The chain at one station: edge point, horizontal unit vector away from the road, distance x.
    void Build(const Vector3f& edge, const Vector3f& out, float x)
    {
        chain.assign(1, edge);
        if (crossSection) {
            // Distances add up from point to point, heights are measured from the edge. With the
            // edge at z = 2, samples (0, 0), (1, -0.5), (3, -1) give points 1 m and 3 m out at z =
            // 1.5 and z = 1.
            for (size_t j = 1; j < samples.size(); ++j) {
                Vector3f a = chain.back() + out * (samples[j].x - samples[j - 1].x);
                a.z = edge.z + samples[j].y;
                chain.push_back(a);
            }
            return;
        }
        float g = angle->Evaluate(x) / 100.0f;
        const float a = std::atan(g);
        // Keeps the division below away from zero. The angle was taken before, so a level slope
        // stays level in the fixed-length branch.
        if (std::fabs(g) < 1e-6f) g = 1e-5f;
        Vector3f s;
        // The slope heads towards z = 0 and ends there: from z = 2 at -50 % it meets the ground 4
        // m out. At -5 % that would be 40 m, so it is cut to a length of 20 m and ends near z = 1.
        if ((g < 0 && edge.z >= 0) || (g > 0 && edge.z < 0)) {
            s = edge + out * std::fabs(edge.z / g);
            s.z = 0.0f;
            const Vector3f d = s - edge;
            const float length = d.Length();
            if (length > kMaxGroundSlope) s = edge + d * (kMaxGroundSlope / length);
        } else {
            // The 10 m are measured along the slope, so the horizontal part is shorter by the
            // cosine.
            s = edge + out * (kFixedSlope * std::cos(a));
            s.z = edge.z + kFixedSlope * std::sin(a);
        }
        chain.push_back(s);
    }
};

Vector3d D(const Vector3f& v)
{
    return Vector3d(v);
}

// Clamped knots and multiplicities of one direction from its distinct knots.
void Multiplicities(const std::vector<double>& knots, int degree, math::Array1<double>& k, math::Array1<int>& m)
{
    const int count = static_cast<int>(knots.size());
    k = math::Array1<double>(1, count);
    m = math::Array1<int>(1, count);
    for (int i = 0; i < count; ++i) {
        k(i + 1) = knots[static_cast<size_t>(i)];
        // End knots repeated degree + 1 times make the surface start and end on its outer poles.
        // The multiplicities then add up to poles + degree + 1, as a B-spline requires.
        m(i + 1) = i == 0 || i == count - 1 ? degree + 1 : 1;
    }
}

// The surface whose pole (i, j) is points[i·cols + j]; null when the points
// span no area or give no distinct knots (coinciding stations).
util::ref_ptr<Geom::BSplineSurface> MakeSurface(const std::vector<Vector3d>& points, size_t rows, size_t cols,
                                                int uDegree, const std::vector<double>& uKnots, int vDegree)
{
    // The poles must form a full grid; chains whose length changed between stations would fail the
    // size test.
    if (rows < 2 || cols < 2 || points.size() != rows * cols) return nullptr;
    std::vector<double> vKnots;
    // The knots across the road come from the first station's row and serve for all rows.
    ChordLengthKnots(points.data(), static_cast<int>(cols), 1, vDegree, vKnots);
    auto increasing = [](const std::vector<double>& knots) {
        // Written as a negation so that NaN, which coinciding points can produce, is refused as
        // well.
        for (size_t k = 1; k < knots.size(); ++k)
            if (!(knots[k] > knots[k - 1])) return false;
        return true;
    };
    if (!increasing(uKnots) || !increasing(vKnots)) return nullptr;
    math::Array2<gp::Pnt> poles(1, static_cast<int>(rows), 1, static_cast<int>(cols));
    for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < cols; ++j) {
            const Vector3d& p = points[i * cols + j];
            poles(static_cast<int>(i) + 1, static_cast<int>(j) + 1) = gp::Pnt(p.x, p.y, p.z);
        }
    math::Array1<double> uk, vk;
    math::Array1<int> um, vm;
    Multiplicities(uKnots, uDegree, uk, um);
    Multiplicities(vKnots, vDegree, vk, vm);
    try {
        return new Geom::BSplineSurface(poles, uk, vk, um, vm, uDegree, vDegree, false, false);
    } catch (const std::invalid_argument&) {
        // Data the spline class rejects means no surface rather than an aborted build.
        return nullptr;
    }
}

void AddTrace(Zeichna::CDxfDraw& drawing, const Vector3f& a, const Vector3f& b, uint16_t group)
{
    // Doubled corners make a trace of no width. The order matters: FindStartTrace reads the
    // direction from b to a.
    const Vector3f corners[4] = {a, a, b, b};
    util::ref_ptr<Zeichna::CDxfTrace> trace(new Zeichna::CDxfTrace(corners, Vector3f(0, 0, 1), 0.0f));
    trace->SetColor(kTraceColour);
    trace->SetGroupNr(group);
    drawing.AddEntityImpl(trace.get(), false);
}

} // namespace

// Knots for a curve through every stride-th point, spaced by chord length; each inner knot is the
// mean of degree consecutive parameters. Four points at distances 0, 1, 2 and 4 have parameters 0,
// 0.25, 0.5 and 1, which for degree 2 gives the knots 0, 0.375, 1. Returns the number of inner
// knots, here 1.
int ChordLengthKnots(const Vector3d* points, int count, int stride, int degree, std::vector<double>& knots)
{
    knots.clear();
    // Too few points for the degree leave the knots empty.
    if (degree < 1 || count - degree < 1) return 0;
    std::vector<double> t(static_cast<size_t>(count), 0.0);
    for (int k = 1; k < count; ++k)
        t[k] =
            t[k - 1] + (points[static_cast<size_t>(k) * stride] - points[static_cast<size_t>(k - 1) * stride]).Length();
    // The last parameter is the divisor, so it is set to exactly 1 after the loop and not divided
    // in it.
    for (int k = 1; k < count - 1; ++k) t[k] /= t[count - 1];
    t[count - 1] = 1.0;
    knots.push_back(0.0);
    for (int j = 1; j <= count - degree - 1; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + degree; ++i) sum += t[i];
        knots.push_back(sum / degree);
    }
    knots.push_back(1.0);
    return count - degree - 1;
}

void CRoadParams::BuildInDrawing(Zeichna::CDxfDraw* drawing)
{
    // The negated comparison also turns away a NaN resolution.
    if (!drawing || !(std::fabs(m_fResolution) >= 0.001f)) return;

    // A road that follows a path takes the path of the vehicle in slot 0;
    // one too short to give a start point and heading counts as none.
    const TrackPoints* path = &g_Cars[0].m_Path;
    // The change of mode stays in the member, so PlaceInDrawing afterwards treats the road like
    // any straight one and moves it into place.
    if (m_nAxisMode == 2 && !(path->HasTrackPoints(1) && path->GetNumFollowPathPoints() >= 2)) m_nAxisMode = 1;

    // A road read without some of its curves has nothing to build from.
    const SlopeCurve* curvature = GetAxisCurve(1);
    const SlopeCurve* elevation = GetElevationCurve();
    const SlopeCurve* rotation[2] = {GetRotationCurve(0), m_bRotLEquR ? GetRotationCurve(0) : GetRotationCurve(1)};
    const SlopeCurve* width[2] = {GetWidthCurve(0), m_bWidthLEquR ? GetWidthCurve(0) : GetWidthCurve(1)};
    SlopeSide sides[2];
    const int32_t slopeOn[2] = {m_bBSLeft, m_bBSRight};
    const float sectionStep[2] = {m_fDiaResolutionSLeft, m_fDiaResolutionSRight};
    // The curvature curve is needed only in mode 0; the other modes do not read it.
    bool complete = elevation && rotation[0] && rotation[1] && width[0] && width[1] && (m_nAxisMode != 0 || curvature);
    for (int s = 0; s < 2; ++s) {
        SlopeSide& side = sides[s];
        side.on = slopeOn[s] != 0;
        side.crossSection = side.on && m_bUseSProfile;
        side.angle = GetSlopeAngleCurve(m_bSlopeAngleLEquR ? 0 : s);
        side.section = GetSlopeProfileCurve(m_bSlopeProfileLEquR ? 0 : s);
        if (side.on) complete = complete && (side.crossSection ? side.section != nullptr : side.angle != nullptr);
    }
    if (!complete) return;

    std::vector<Vector2f> heights;
    elevation->Sample(heights, m_fResolution);
    // The last sample gets no station: 11 samples make 10 stations and 9 segments.
    const size_t n = std::min(heights.empty() ? 0 : heights.size() - 1, kMaxStations);
    if (n == 0) return;
    for (int s = 0; s < 2; ++s) {
        SlopeSide& side = sides[s];
        if (!side.crossSection) continue;
        side.section->Sample(side.samples, sectionStep[s]);
        if (side.samples.size() > kMaxChainPoints) side.samples.resize(kMaxChainPoints);
        side.surfacePoints = m_bUseBSplineSurface && side.section->GetSplineMode() != 0;
    }

    const size_t firstAppended = static_cast<size_t>(drawing->GetNumEntities());
    const uint16_t id = m_nRoadId;
    const uint16_t style = m_bFillAreas ? 0x1004 : 0x1000;
    // With one shared curve the right side takes the opposite sign, so the road tilts as one
    // plane: a gradient of 0.03 raises the left edge and lowers the right one.
    const float rotationSign = m_bRotLEquR ? -1.0f : 1.0f;
    MarkingState marking;
    std::vector<Vector3d> roadPoints, axisPoints;

    // Triangles are added through the global polygon list, not through the drawing passed in. On a
    // road running forward, the calls below list the corners counter-clockwise seen from above;
    // keep that order when changing them.
    auto triangle = [&](const Vector3f& a, const Vector3f& b, const Vector3f& c, uint16_t group, uint32_t colour) {
        const Vector3d corners[3] = {D(a), D(b), D(c)};
        SlopePolygon* polygon = g_SlopePolygons.AddRoadTriangle(corners, group, this);
        polygon->SetColor(colour);
        polygon->SetFillColor(colour);
        polygon->SetStyle(style);
    };

    // Station 0.
    Vector3f p(0, 0, heights[0].y), t(1, 0, 0), nrm(0, 1, 0);
    if (m_nAxisMode == 2) {
        const Vector2d start = path->GetFollowPathPoint(1);
        double heading = 0.0;
        path->GetNearestPoint(start, nullptr, &heading);
        p = Vector3f(static_cast<float>(start.x), static_cast<float>(start.y), heights[0].y);
        t = Vector3f(static_cast<float>(std::cos(heading)), static_cast<float>(std::sin(heading)), 0);
        nrm = Vector3f(-t.y, t.x, 0);
    }
    Vector3f pPrev, tPrev, nPrev, l, r, lPrev, rPrev;
    for (size_t i = 0; i < n; ++i) {
        const float x = heights[i].x;
        if (i > 0) {
            const float ds = x - heights[i - 1].x;
            // The curvature at the previous station holds for the whole step, which makes the step
            // a circular arc.
            const float kappa = m_nAxisMode == 0 ? curvature->Evaluate(heights[i - 1].x) : 0.0f;
            if (m_nAxisMode == 2) {
                Vector2d d(tPrev.x, tPrev.y);
                const Vector2d from(pPrev.x, pPrev.y);
                // Looks for the direction in which the path is ds away: aim ds ahead, take the
                // nearest path point, aim at that and repeat until its distance matches. The
                // search starts from the previous direction.
                for (int k = 0; k < kMaxPathIterations; ++k) {
                    Vector2d nearest;
                    path->GetNearestPoint(from + d * double(ds), &nearest);
                    Vector2d next = nearest - from;
                    const double length = next.Length();
                    // The nearest point coincides with the start, so the last usable direction is
                    // kept.
                    if (!next.Normalize()) break;
                    d = next;
                    if (std::fabs(length - ds) <= kPathTolerance) break;
                }
                t = Vector3f(static_cast<float>(d.x), static_cast<float>(d.y), 0);
                nrm = Vector3f(-t.y, t.x, 0);
                // Steps exactly ds even if the search did not converge, so station spacing stays
                // as sampled.
                p = pPrev + t * ds;
            } else if (m_nAxisMode == 1 || std::fabs(kappa) <= kStraightCurvature) {
                // t and nrm keep their values from the previous station.
                p = pPrev + tPrev * ds;
            } else {
                // The radius carries the sign of the curvature, positive for a left bend: 0.1
                // gives 10 m, -0.5 is limited to -2.5 m.
                const float radius =
                    std::fabs(kappa) > kMaxCurvature ? std::copysign(kTightestRadius, kappa) : 1.0f / kappa;
                const Vector3f centre = pPrev + nPrev * radius;
                // Turns the normal about the centre. From the origin heading along x, with radius
                // 10 and a 1 m step, it turns by 0.1 rad and the new point is about (0.998,
                // 0.050).
                const float phi = std::atan2(nPrev.y, nPrev.x) + ds / radius;
                nrm = Vector3f(std::cos(phi), std::sin(phi), 0);
                p = centre - nrm * radius;
                t = Vector3f(std::sin(phi), -std::cos(phi), 0);
            }
            p.z = heights[i].y;
            // Marks station 0, with the first corners ahead so that its direction is that of
            // travel. It must precede the closing trace, because FindStartTrace takes the first
            // one it meets.
            if (i == 1) AddTrace(*drawing, pPrev + tPrev * 0.5f, pPrev - tPrev * 0.5f, id);
        }

        // The curve gives a gradient and the width is measured along the tilted surface: 3.5 m at
        // 0.03 puts the edge about 3.498 m out and 0.105 m up.
        const float rhoL = std::atan(rotation[0]->Evaluate(x));
        const float rhoR = std::atan(rotationSign * rotation[1]->Evaluate(x));
        const float wL = width[0]->Evaluate(x), wR = width[1]->Evaluate(x);
        l = p + nrm * (wL * std::cos(rhoL));
        l.z = p.z + wL * std::sin(rhoL);
        r = p - nrm * (wR * std::cos(rhoR));
        r.z = p.z + wR * std::sin(rhoR);

        SlopeSide& left = sides[0];
        if (left.on) {
            left.Build(l, nrm, x);
            // Station 0 has no predecessor to join to. Stopping at the shorter chain keeps both
            // indices valid if the lengths differ.
            for (size_t j = 1; i > 0 && j < left.chain.size() && j < left.chainPrev.size(); ++j) {
                triangle(left.chainPrev[j - 1], left.chain[j - 1], left.chain[j], id + 1, m_crSlopeColour);
                triangle(left.chainPrev[j - 1], left.chain[j], left.chainPrev[j], id + 1, m_crSlopeColour);
                left.anyTriangle = true;
            }
        }
        if (i > 0) {
            triangle(lPrev, pPrev, l, id, m_crRoadColour);
            triangle(l, pPrev, p, id, m_crRoadColour);
            triangle(pPrev, rPrev, p, id, m_crRoadColour);
            triangle(p, rPrev, r, id, m_crRoadColour);
        }
        SlopeSide& right = sides[1];
        if (right.on) {
            right.Build(r, -nrm, x);
            const std::vector<Vector3f>& b = right.chain;
            const std::vector<Vector3f>& bp = right.chainPrev;
            for (size_t j = 1; i > 0 && j < b.size() && j < bp.size(); ++j) {
                if (right.crossSection) {
                    triangle(b[j - 1], bp[j - 1], b[j], id + 2, m_crSlopeColour);
                    triangle(b[j], bp[j - 1], bp[j], id + 2, m_crSlopeColour);
                } else {
                    // An angle slope has just two chain points, so j is 1 here and fixed indices
                    // will do.
                    triangle(bp[0], b[1], b[0], id + 2, m_crSlopeColour);
                    triangle(bp[0], bp[1], b[1], id + 2, m_crSlopeColour);
                }
                right.anyTriangle = true;
            }
        }
        // marking is declared outside the loop so that its state passes from one segment to the
        // next.
        if (i > 0) AddSegmentMarkings(*drawing, marking, D(lPrev), D(pPrev), D(rPrev), D(l), D(p), D(r));

        if (m_bUseBSplineSurface) {
            // One row of three poles per station, in the order MakeSurface expects for three
            // columns.
            roadPoints.insert(roadPoints.end(), {D(l), D(p), D(r)});
            axisPoints.push_back(D(p));
            for (SlopeSide& side : sides)
                if (side.surfacePoints)
                    for (const Vector3f& a : side.chain) side.points.push_back(D(a));
        }
        pPrev = p;
        tPrev = t;
        nPrev = nrm;
        lPrev = l;
        rPrev = r;
        // Has to follow the collecting of surface points, which reads chain.
        for (SlopeSide& side : sides) side.chainPrev.swap(side.chain);
    }

    // Old surfaces go even when splines are now switched off, so UpdateSurface sees the cleared
    // slots.
    for (auto& surface : m_surfaces) surface = nullptr;
    if (m_bUseBSplineSurface) {
        // Cubic where possible; with fewer than four stations the degree is one less than their
        // number, so three give degree 2.
        const int p3 = n < 4 ? static_cast<int>(n) - 1 : 3;
        std::vector<double> uKnots;
        ChordLengthKnots(axisPoints.data(), static_cast<int>(n), 1, p3, uKnots);
        m_surfaces[SurfaceRoad] = MakeSurface(roadPoints, n, 3, p3, uKnots, 2);
        for (int s = 0; s < 2; ++s) {
            // Build makes one chain point per sample, so the sample count is also the number of
            // columns.
            const size_t m = sides[s].samples.size();
            if (!sides[s].surfacePoints || m < 1) continue;
            const int q = m < 4 ? static_cast<int>(m) - 1 : 3;
            // The slopes reuse the knots of the axis, so the same parameter means the same station
            // on all three surfaces.
            m_surfaces[s == 0 ? SurfaceLeftSlope : SurfaceRightSlope] =
                MakeSurface(sides[s].points, n, m, p3, uKnots, q);
        }
    }
    for (int slot = 0; slot < SurfaceCount; ++slot) UpdateSurface(slot);

    // Lifting the markings onto the carriageway: only this build's, since
    // other roads' markings may lie where this one was built.
    if (m_bUseBSplineSurface && m_surfaces[SurfaceRoad]) {
        IntCurveSurface::Intersection& intersector = m_intersectors[SurfaceRoad];
        const size_t count = static_cast<size_t>(drawing->GetNumEntities());
        for (size_t e = firstAppended; e < count; ++e) {
            Zeichna::Entity* entity = drawing->GetEntity(e);
            // Compares the exact class, which keeps out polygons derived from the line class.
            if (entity->GetRuntimeClass() != Zeichna::CDxfLine::GetThisClass()) continue;
            auto* line = static_cast<Zeichna::CDxfLine*>(entity);
            if (line->GetColor() != marking.colour) continue;
            for (size_t k = 0; k < static_cast<size_t>(line->GetNumPoints()); ++k) {
                Vector3f q = line->GetPoint(k);
                intersector.Perform(gp::Lin(gp::Pnt(q.x, q.y, 0.0), gp::Dir(0.0, 0.0, 1.0)));
                // Points the vertical line finds no surface for keep their height.
                if (!intersector.IsDone() || intersector.NbPoints() < 1) continue;
                // The markings sit 0.025 above the surface rather than in it.
                q.z = static_cast<float>(intersector.Point(0).Pnt().Z() + 0.025);
                line->SetPoint(k, q);
            }
        }
    }

    for (int s = 0; s < 2; ++s) {
        if (sides[s].anyTriangle) continue;
        // A line of no length, so that the group of a side without triangles still has an entity.
        util::ref_ptr<Zeichna::CDxfLine> placeholder(
            new Zeichna::CDxfLine(Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0.0f));
        placeholder->SetColor(0xFFFFFF);
        placeholder->SetGroupNr(static_cast<uint16_t>(id + 1 + s));
        placeholder->SetLinetype(drawing->GetDefaultLinetype());
        drawing->AddEntityImpl(placeholder.get(), false);
    }
    // The closing trace has its corners the other way round from the start trace, so it points
    // back along the road.
    AddTrace(*drawing, pPrev - tPrev * 0.5f, pPrev + tPrev * 0.5f, id);
    if (Zeichna::Block* block = drawing->GetMainBlock()) block->BoundsChanged();
}

bool CRoadParams::FindStartTrace(const Zeichna::CDxfDraw& drawing, uint16_t id, Vector3f& centre, double& direction)
{
    for (const auto& e : drawing.GetEntities()) {
        if (e->GetRuntimeClass() != Zeichna::CDxfTrace::GetThisClass()) continue;
        const auto* trace = static_cast<const Zeichna::CDxfTrace*>(e.get());
        if (trace->GetGroupNr() != id) continue;
        const Vector3f c0 = trace->GetPoint(0), c2 = trace->GetPoint(2);
        // The corners coincide in pairs, so their mean is the midpoint of the trace, which is the
        // road's first axis point.
        centre = (c0 + trace->GetPoint(1) + c2 + trace->GetPoint(3)) * 0.25f;
        direction = std::atan2(double(c0.y) - c2.y, double(c0.x) - c2.x);
        return true;
    }
    return false;
}

void CRoadParams::PlaceInDrawing(Zeichna::CDxfDraw* drawing, double direction, const Vector3f& centre)
{
    if (!drawing) return;
    // An id of 0 means the road was not placed yet. In that case the direction and centre passed
    // in are not used and the road stays where it was built.
    const bool placedBefore = m_nRoadId != 0;
    if (placedBefore) {
        for (int g = 0; g < 3; ++g) drawing->DeleteGroup(static_cast<uint16_t>(m_nRoadId + g));
    } else {
        m_nRoadId = static_cast<uint16_t>(g_pRoadList ? g_pRoadList->NewRoadId() : RoadList::kFirstRoadId);
    }
    // Turning and shifting act on the selection, so it is emptied first and then filled with the
    // new entities alone.
    drawing->SelectNone();
    const size_t first = static_cast<size_t>(drawing->GetNumEntities());
    BuildInDrawing(drawing);
    drawing->SelectAll(first, 0);
    // A road along a path stays where the path put it.
    if (placedBefore && m_nAxisMode != 2) {
        Vector3f start;
        double built = 0.0;
        if (FindStartTrace(*drawing, m_nRoadId, start, built)) {
            // Turning about the start leaves that point where it is, so the shift from start to
            // centre still fits afterwards.
            drawing->RotateSelected(direction - built, Vector2f(start.x, start.y));
            drawing->ShiftSelected(start, centre);
        } else {
            // With no start trace, the origin, where a road off a path begins, serves as the
            // pivot.
            drawing->RotateSelected(direction, Vector2f(0, 0));
            drawing->ShiftSelected(Vector3f(0, 0, 0), centre);
        }
    }
    drawing->Update();
}
