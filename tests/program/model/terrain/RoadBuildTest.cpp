#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "program/model/vehicle/Car.h"
#include "tests/support/TempFolder.h"
#include "zeichna/interchange/DxfReader.h"

#include "platform/fw/Profile.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

constexpr uint16_t kId = 32000;

// Gives the curve the value y from 0 to length.
void SetConstant(SlopeCurve* curve, float length, float y)
{
    ASSERT_NE(curve, nullptr);
    curve->RemoveAllPoints();
    curve->Resample(length, 10.0f, y);
}

// Gives the curve straight pieces through the points.
void SetPoints(SlopeCurve* curve, std::initializer_list<std::pair<float, float>> points)
{
    ASSERT_NE(curve, nullptr);
    util::PodVector<Vector3f> p;
    for (const auto& [x, y] : points) p.PushBack(Vector3f(x, y, 0));
    curve->RemoveAllPoints();
    curve->SetPoints(p, SlopeCurve::ConvertNone);
}

struct Trace {
    Vector3f corners[4];
    uint16_t group;
};

class RoadBuild : public ::testing::Test {
protected:
    RoadBuild()
    {
        fw::SetAppProfile(&m_profile);
        m_road = new CRoadParams;
        m_road->InitDefaultProfiles();
        m_road->m_nRoadId = kId;
    }
    ~RoadBuild() override
    {
        m_road = nullptr;
        g_SlopePolygons.RemoveAll();
        fw::SetAppProfile(nullptr);
    }

    void Build() { m_road->BuildInDrawing(&g_SlopePolygons); }

    std::vector<const SlopePolygon*> Polygons(uint16_t group) const
    {
        std::vector<const SlopePolygon*> out;
        for (int i = 0; const SlopePolygon* p = g_SlopePolygons.GetPolygon(i, false); ++i)
            if (p->GetGroupNr() == group) out.push_back(p);
        return out;
    }

    std::vector<Trace> Traces() const
    {
        std::vector<Trace> out;
        for (const auto& e : g_SlopePolygons.GetEntities()) {
            if (e->GetRuntimeClass() != Zeichna::CDxfTrace::GetThisClass()) continue;
            const auto* t = static_cast<const Zeichna::CDxfTrace*>(e.get());
            Trace trace{{t->GetPoint(0), t->GetPoint(1), t->GetPoint(2), t->GetPoint(3)}, t->GetGroupNr()};
            EXPECT_EQ(t->GetColor(), 0x0000FFu);
            out.push_back(trace);
        }
        return out;
    }

    // Plain lines of the drawing (markings and placeholders) of one group.
    std::vector<const Zeichna::CDxfLine*> Lines(uint16_t group) const
    {
        std::vector<const Zeichna::CDxfLine*> out;
        for (const auto& e : g_SlopePolygons.GetEntities()) {
            if (e->GetRuntimeClass() != Zeichna::CDxfLine::GetThisClass()) continue;
            const auto* line = static_cast<const Zeichna::CDxfLine*>(e.get());
            if (line->GetGroupNr() == group) out.push_back(line);
        }
        return out;
    }

    Vector3d Ground(double x, double y, Vector3d* normal = nullptr) const
    {
        Vector3d point;
        EXPECT_TRUE(m_roads.GetGroundHeight(Vector3d(x, y, 0), &point, normal)) << x << ", " << y;
        return point;
    }

    fw::Profile m_profile;
    RoadList m_roads;
    TerrainLists m_terrain;
    util::ref_ptr<CRoadParams> m_road;
};

Vector3d Centre(const Trace& t)
{
    return (Vector3d(t.corners[0]) + Vector3d(t.corners[2])) * 0.5;
}

} // namespace

TEST_F(RoadBuild, DefaultRoad)
{
    Build();
    // 101 elevation samples give 100 stations, x = 0 .. 99, four triangles per segment.
    const auto road = Polygons(kId);
    EXPECT_EQ(road.size(), 396u);
    EXPECT_EQ(g_SlopePolygons.GetPolygonCount(false), 396);
    double xMax = -1e9, yMin = 1e9, yMax = -1e9;
    for (const SlopePolygon* p : road) {
        EXPECT_EQ(p->GetRoad(), m_road.get());
        EXPECT_EQ(p->GetColor(), m_road->m_crRoadColour);
        EXPECT_EQ(p->GetStyle() & 0x7FFF, 0x1004);
        for (const auto& v : p->GetOutline()) {
            xMax = std::max(xMax, v.x);
            yMin = std::min(yMin, v.y);
            yMax = std::max(yMax, v.y);
        }
    }
    EXPECT_NEAR(xMax, 99.0, 1e-5);
    EXPECT_NEAR(yMin, -2.0, 1e-6);
    EXPECT_NEAR(yMax, 2.0, 1e-6);

    // Start trace across the axis at (0, 0), end trace at (99, 0), both along +x.
    const std::vector<Trace> traces = Traces();
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].corners[0], Vector3f(0.5f, 0, 0));
    EXPECT_EQ(traces[0].corners[1], Vector3f(0.5f, 0, 0));
    EXPECT_EQ(traces[0].corners[2], Vector3f(-0.5f, 0, 0));
    EXPECT_EQ(traces[0].corners[3], Vector3f(-0.5f, 0, 0));
    EXPECT_EQ(traces[1].corners[0], Vector3f(98.5f, 0, 0));
    EXPECT_EQ(traces[1].corners[2], Vector3f(99.5f, 0, 0));
    for (const Trace& t : traces) EXPECT_EQ(t.group, kId);

    // No slopes: one degenerate placeholder for each slope group.
    for (uint16_t group : {uint16_t(kId + 1), uint16_t(kId + 2)}) {
        const auto lines = Lines(group);
        ASSERT_EQ(lines.size(), 1u) << group;
        EXPECT_EQ(lines[0]->GetNumPoints(), 2);
        EXPECT_EQ(lines[0]->GetPoint(0), Vector3f(0, 0, 0));
        EXPECT_EQ(lines[0]->GetPoint(1), Vector3f(0, 0, 0));
        EXPECT_EQ(lines[0]->GetColor(), 0xFFFFFFu);
    }
    // The divider's dashes: 0-6, 15-21, ... 90-96 of 99 m, one piece per metre.
    EXPECT_EQ(Lines(kId).size(), 7u * 6);

    // No surfaces: the ground query finds the triangles.
    for (int slot = 0; slot < CRoadParams::SurfaceCount; ++slot) EXPECT_FALSE(m_road->GetSurface(slot));
    EXPECT_NEAR(Ground(50.3, -1.7).z, 0.0, 1e-9);
}

TEST_F(RoadBuild, AxisFollowsTheCurvature)
{
    // Curvature [1/m] and the radius the axis takes; sharper than 0.4 is built at 2.5 m.
    const struct {
        float curvature;
        double radius;
    } cases[] = {{0.1f, 10.0}, {-0.05f, -20.0}, {0.5f, 2.5}, {-1.0f, -2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curvature);
        g_SlopePolygons.RemoveAll();
        SetConstant(m_road->GetAxisCurve(1), 100, c.curvature);
        m_road->m_fTotalLength = 30;
        SetConstant(m_road->GetElevationCurve(), 30, 0);
        Build();
        const std::vector<Trace> traces = Traces();
        ASSERT_EQ(traces.size(), 2u);
        // The end lies on the circle about (0, r) and is headed along it.
        const Vector3d end = Centre(traces[1]);
        const Vector3d centre(0, c.radius, 0);
        EXPECT_NEAR((end - centre).Length(), std::fabs(c.radius), 1e-3);
        const Vector3d heading = Vector3d(traces[1].corners[2]) - Vector3d(traces[1].corners[0]);
        EXPECT_NEAR(heading.Dot(end - centre), 0.0, 1e-3);
        // 29 m along the arc from the origin.
        const double angle = 29.0 / std::fabs(c.radius);
        EXPECT_NEAR((end - Vector3d(0, 0, 0)).Length(), 2 * std::fabs(c.radius) * std::fabs(std::sin(angle / 2)), 2e-3);
        EXPECT_EQ(Centre(traces[0]), Vector3d(0, 0, 0));
    }
}

TEST_F(RoadBuild, CrossFall)
{
    // One cross-fall over the whole width: the left edge rises, the right falls.
    SetConstant(m_road->GetRotationCurve(0), 100, 0.02f);
    m_road->m_bRotLEquR = 1;
    Build();
    EXPECT_NEAR(Ground(50.5, 1.0).z, 0.02, 1e-6);
    EXPECT_NEAR(Ground(50.5, -1.0).z, -0.02, 1e-6);
    // The edges lie wL·sin(atan 0.02) above and below the axis.
    double zMax = -1, zMin = 1;
    for (const SlopePolygon* p : Polygons(kId)) {
        std::vector<Vector3d> v;
        p->GetVertices3D(v);
        for (const Vector3d& q : v) {
            zMax = std::max(zMax, q.z);
            zMin = std::min(zMin, q.z);
        }
    }
    EXPECT_NEAR(zMax, 2 * std::sin(std::atan(0.02)), 1e-6);
    EXPECT_NEAR(zMin, -2 * std::sin(std::atan(0.02)), 1e-6);

    // Separate curves: both edges rise with positive values.
    g_SlopePolygons.RemoveAll();
    m_road->m_bRotLEquR = 0;
    SetConstant(m_road->GetRotationCurve(1), 100, 0.02f);
    Build();
    EXPECT_NEAR(Ground(50.5, -1.0).z, 0.02, 1e-6);
}

TEST_F(RoadBuild, SlopesByAngle)
{
    // Outer slope point for a gradient [%] and a road edge height [m]: down or up
    // to z = 0 at most 20 m along the slope, else 10 m at the slope's angle.
    const double toGround30 = std::hypot(60.0, 30.0);
    const double upFrom2 = std::hypot(20.0, 2.0);
    const struct {
        int side; // 0 left, 1 right
        float gradient;
        float edge;
        double out; // horizontal distance of the outer point from the edge
        double z;
    } cases[] = {
        {0, -50, 3, 6.0, 0.0},
        {0, -50, 30, 20 * 60 / toGround30, 30 - 20 * 30 / toGround30},
        {0, 10, 1, 10 * std::cos(std::atan(0.1)), 1 + 10 * std::sin(std::atan(0.1))},
        {1, -50, 3, 6.0, 0.0},
        // Up to the ground from below: 20 m away horizontally, cut to 20 m of slope.
        {1, 10, -2, 20 * 20 / upFrom2, -2 + 20 * 2 / upFrom2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.gradient << " " << c.edge);
        g_SlopePolygons.RemoveAll();
        m_road->m_bBSLeft = c.side == 0;
        m_road->m_bBSRight = c.side == 1;
        SetConstant(m_road->GetSlopeAngleCurve(c.side), 100, c.gradient);
        SetConstant(m_road->GetElevationCurve(), 100, c.edge);
        Build();
        const uint16_t group = static_cast<uint16_t>(kId + 1 + c.side);
        const auto slope = Polygons(group);
        EXPECT_EQ(slope.size(), 198u);
        Vector3d outer(0, 0, 0);
        for (const SlopePolygon* p : slope) {
            EXPECT_EQ(p->GetColor(), m_road->m_crSlopeColour);
            std::vector<Vector3d> v;
            p->GetVertices3D(v);
            for (const Vector3d& q : v)
                if (std::fabs(q.y) > std::fabs(outer.y)) outer = q;
        }
        EXPECT_NEAR(std::fabs(outer.y), 2 + c.out, 1e-4);
        EXPECT_NEAR(outer.z, c.z, 1e-4);
        EXPECT_EQ(outer.y > 0, c.side == 0);
        // The side without a slope keeps its placeholder; this one has none.
        EXPECT_TRUE(Lines(group).empty());
        EXPECT_EQ(Lines(static_cast<uint16_t>(kId + 2 - c.side)).size(), 1u);
    }
}

TEST_F(RoadBuild, SlopeByCrossSectionWithSurfaces)
{
    // The left cross-section falls 0.5 m per metre for 4 m; fitted, so it also makes a surface.
    m_road->m_bBSLeft = 1;
    m_road->m_bUseSProfile = 1;
    m_road->m_bUseBSplineSurface = 1;
    SlopeCurve* section = m_road->GetSlopeProfileCurve(0);
    SetPoints(section, {{0, 0}, {2, -1}, {4, -2}});
    section->SetSplineMode(1);
    SetConstant(m_road->GetElevationCurve(), 100, 3);
    Build();
    const auto slope = Polygons(kId + 1);
    ASSERT_FALSE(slope.empty());
    EXPECT_EQ(slope.size() % 198, 0u);
    double yMax = 0, zMin = 10;
    for (const SlopePolygon* p : slope) {
        std::vector<Vector3d> v;
        p->GetVertices3D(v);
        for (const Vector3d& q : v) {
            yMax = std::max(yMax, q.y);
            zMin = std::min(zMin, q.z);
        }
    }
    EXPECT_NEAR(yMax, 6.0, 1e-3);
    EXPECT_NEAR(zMin, 1.0, 1e-3);

    ASSERT_TRUE(m_road->GetSurface(CRoadParams::SurfaceLeftSlope));
    EXPECT_FALSE(m_road->GetSurface(CRoadParams::SurfaceRightSlope));
    // Beside the carriageway the left slope surface answers with an upward normal.
    Vector3d normal;
    const Vector3d p = Ground(50, 4, &normal);
    EXPECT_NEAR(p.z, 2.0, 1e-2);
    EXPECT_NEAR(normal.y, 0.5 / std::sqrt(1.25), 1e-2);
    EXPECT_NEAR(normal.z, 1 / std::sqrt(1.25), 1e-2);
}

TEST_F(RoadBuild, CarriagewaySurface)
{
    // An axis rising 0.1 m per metre: the surface lies in that plane.
    m_road->m_bUseBSplineSurface = 1;
    SetPoints(m_road->GetElevationCurve(), {{0, 0}, {100, 10}});
    Build();
    const auto& surface = m_road->GetSurface(CRoadParams::SurfaceRoad);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->NbUPoles(), 100);
    EXPECT_EQ(surface->NbVPoles(), 3);
    EXPECT_EQ(surface->UDegree(), 3);
    EXPECT_EQ(surface->VDegree(), 2);
    Vector3d normal;
    const Vector3d p = Ground(40.25, -1.5, &normal);
    EXPECT_NEAR(p.z, 4.025, 1e-5);
    const double a = std::atan(0.1);
    EXPECT_NEAR(normal.x, -std::sin(a), 1e-5);
    EXPECT_NEAR(normal.y, 0.0, 1e-5);
    EXPECT_NEAR(normal.z, std::cos(a), 1e-5);

    // The display copy holds the same poles with weight 1 and the full knot sequences.
    const Zeichna::NurbSurface& display = m_road->GetDisplaySurface(CRoadParams::SurfaceRoad);
    EXPECT_EQ(display.GetNumControlPointsU(), 100);
    EXPECT_EQ(display.GetNumControlPointsV(), 3);
    EXPECT_EQ(display.GetDegreeU(), 3);
    ASSERT_EQ(display.GetKnotsU().GetCount(), 104);
    EXPECT_EQ(display.GetKnotU(3), 0.0);
    EXPECT_EQ(display.GetKnotU(100), 1.0);
    const Zeichna::H3POINT& cp = display.GetControlPoint(10, 0);
    const gp::Pnt pole = surface->Pole(11, 1);
    EXPECT_EQ(cp.x, pole.X());
    EXPECT_EQ(cp.z, pole.Z());
    EXPECT_EQ(cp.w, 1.0);
    EXPECT_EQ(display.GetKnotV(2), 0.0);
    EXPECT_EQ(display.GetKnotV(3), 1.0);
    EXPECT_EQ(m_road->GetDisplaySurface(CRoadParams::SurfaceLeftSlope).GetControlPoints().Size(), 0u);

    // Three stations give a quadratic along the road.
    g_SlopePolygons.RemoveAll();
    SetConstant(m_road->GetElevationCurve(), 3, 0);
    Build();
    ASSERT_TRUE(m_road->GetSurface(CRoadParams::SurfaceRoad));
    EXPECT_EQ(m_road->GetSurface(CRoadParams::SurfaceRoad)->UDegree(), 2);
}

TEST_F(RoadBuild, MarkingsLiftedOntoTheSurfaceOfThisBuildOnly)
{
    // Another road's white marking already lies where this one is built.
    const Vector3f foreignCorners[4] = {{10, -1, 0}, {11, -1, 0}, {11, 1, 0}, {10, 1, 0}};
    util::ref_ptr<Zeichna::CDxfLine> foreign(new Zeichna::CDxfLine(foreignCorners, 4, true));
    foreign->SetColor(0xFFFFFF);
    foreign->SetGroupNr(kId + 3);
    g_SlopePolygons.AddEntityImpl(foreign.get(), false);

    // A crest at 50 m: the cubic surface rounds it off below the stations.
    m_road->m_bUseBSplineSurface = 1;
    SetPoints(m_road->GetElevationCurve(), {{0, 1}, {50, 6}, {100, 1}});
    Build();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(foreign->GetPoint(static_cast<size_t>(k)).z, 0.0f);

    const auto pieces = Lines(kId);
    ASSERT_FALSE(pieces.empty());
    bool crest = false;
    for (const Zeichna::CDxfLine* piece : pieces)
        for (int k = 0; k < piece->GetNumPoints(); ++k) {
            const Vector3f& q = piece->GetPoint(static_cast<size_t>(k));
            EXPECT_NEAR(q.z, Ground(q.x, q.y).z + 0.025, 1e-4) << q.x;
            crest = crest || (q.x > 45 && q.x < 52);
        }
    EXPECT_TRUE(crest);
    // The surface does round the crest off: lifting was not a no-op there.
    EXPECT_LT(Ground(50, -0.1).z, 6.0 - 1e-3);
}

TEST_F(RoadBuild, NothingIsBuiltFromAnIncompleteRoad)
{
    m_road->m_bUseBSplineSurface = 1;
    Build();
    const util::ref_ptr<Geom::BSplineSurface> kept = m_road->GetSurface(CRoadParams::SurfaceRoad);
    ASSERT_TRUE(kept);
    g_SlopePolygons.RemoveAll();

    // A resolution below 1 mm builds nothing and keeps the surfaces.
    m_road->m_fResolution = 0.0005f;
    Build();
    EXPECT_EQ(g_SlopePolygons.GetNumEntities(), 0u);
    EXPECT_EQ(m_road->GetSurface(CRoadParams::SurfaceRoad).get(), kept.get());
    m_road->m_fResolution = 1.0f;

    // Stored drawings without curves: nothing to build from.
    util::ref_ptr<CRoadParams> bare(new CRoadParams);
    bare->m_nRoadId = kId + 3;
    bare->BuildInDrawing(&g_SlopePolygons);
    // A road whose width curves were lost, and a null drawing.
    m_road->m_WidthDraw.RemoveAllEntities();
    Build();
    m_road->InitDefaultProfiles();
    m_road->BuildInDrawing(nullptr);
    EXPECT_EQ(g_SlopePolygons.GetNumEntities(), 0u);
}

TEST_F(RoadBuild, AxisAlongThePathOfTheFirstVehicle)
{
    TrackPoints& path = g_Cars[0].m_Path;
    path.RemoveAllTrackPoints();
    // Without a usable path the road is built straight and stays straight:
    // no points, no spline, or a single point, which gives no start heading.
    SetConstant(m_road->GetAxisCurve(1), 100, 0.1f);
    for (int points : {0, 2, 1}) {
        SCOPED_TRACE(points);
        g_SlopePolygons.RemoveAll();
        path.RemoveAllTrackPoints();
        for (int i = 0; i < points; ++i) path.AddTrackPoint({10.0 * i, 5.0});
        path.SetSplineMode(points == 2 ? 0 : 1);
        m_road->m_nAxisMode = 2;
        Build();
        EXPECT_EQ(m_road->m_nAxisMode, 1);
        EXPECT_NEAR(Centre(Traces()[1]).x, 99.0, 1e-4);
    }
    path.SetSplineMode(1);

    // Vehicle 0 drives along y = 5, either way: the road starts where the
    // path starts and runs along it, 99 stations of 1 m.
    const struct {
        Tensa::Vector2d from, to;
        Vector3d start, end;
    } cases[] = {
        {{0, 5}, {100, 5}, {0, 5, 0}, {99, 5, 0}},
        {{100, 5}, {0, 5}, {100, 5, 0}, {1, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.x);
        g_SlopePolygons.RemoveAll();
        path.RemoveAllTrackPoints();
        path.AddTrackPoint(c.from);
        path.AddTrackPoint(c.to);
        m_road->m_nAxisMode = 2;
        Build();
        EXPECT_EQ(m_road->m_nAxisMode, 2);
        const std::vector<Trace> traces = Traces();
        ASSERT_EQ(traces.size(), 2u);
        EXPECT_NEAR((Centre(traces[0]) - c.start).Length(), 0.0, 1e-4);
        EXPECT_NEAR((Centre(traces[1]) - c.end).Length(), 0.0, 1e-3);
        // The surface lies across the path: 4 m wide about y = 5.
        double low = 1e9, high = -1e9;
        for (const SlopePolygon* p : Polygons(kId))
            for (const Tensa::Vector2d& v : p->GetOutline()) {
                low = std::min(low, v.y);
                high = std::max(high, v.y);
            }
        EXPECT_NEAR(low, 3.0, 1e-3);
        EXPECT_NEAR(high, 7.0, 1e-3);
    }
    path.RemoveAllTrackPoints();
}

TEST_F(RoadBuild, PlacementKeepsAPlacedRoadWhereItWas)
{
    // A new road gets the first id and stays where the build puts it.
    m_road->m_nRoadId = 0;
    m_road->m_bUseBSplineSurface = 1;
    m_road->PlaceInDrawing(&g_SlopePolygons, 1.0, Vector3f(5, 5, 0));
    EXPECT_EQ(m_road->m_nRoadId, kId);
    EXPECT_NEAR(Centre(Traces()[1]).x, 99.0, 1e-4);

    // The user turns it by 0.5 rad and moves it to (10, 20).
    g_SlopePolygons.SelectAll(0, 0);
    g_SlopePolygons.RotateSelected(0.5, Tensa::Vector2f(0, 0));
    g_SlopePolygons.ShiftSelected(Vector3f(0, 0, 0), Vector3f(10, 20, 0));
    g_SlopePolygons.SelectNone();
    Vector3f centre;
    double direction = 0;
    ASSERT_TRUE(CRoadParams::FindStartTrace(g_SlopePolygons, kId, centre, direction));
    EXPECT_NEAR(centre.x, 10, 1e-5);
    EXPECT_NEAR(centre.y, 20, 1e-5);
    EXPECT_NEAR(direction, 0.5, 1e-5);

    // Editing: a wider copy takes the place of the road, which goes with its polygons.
    util::ref_ptr<CRoadParams> copy(new CRoadParams(*m_road));
    copy->SetWidth(6);
    m_road = nullptr;
    copy->PlaceInDrawing(&g_SlopePolygons, direction, centre);
    EXPECT_EQ(m_roads.GetCount(), 1u);
    EXPECT_EQ(copy->m_nRoadId, kId);
    EXPECT_EQ(Polygons(kId).size(), 396u);
    Vector3f again;
    double turned = 0;
    ASSERT_TRUE(CRoadParams::FindStartTrace(g_SlopePolygons, kId, again, turned));
    EXPECT_NEAR(again.x, 10, 1e-4);
    EXPECT_NEAR(again.y, 20, 1e-4);
    EXPECT_NEAR(turned, 0.5, 1e-5);
    EXPECT_EQ(Traces().size(), 2u);

    // 50 m along the turned axis and 2.5 m to its left lies on the new carriageway,
    // and its surface moved with it.
    const double c = std::cos(0.5), s = std::sin(0.5);
    const Vector3d q(10 + 50 * c - 2.5 * s, 20 + 50 * s + 2.5 * c, 0);
    double parameter = 0;
    EXPECT_TRUE(m_roads.IntersectGround(q + Vector3d(0, 0, 5), Vector3d(0, 0, -1), &parameter, nullptr, nullptr));
    EXPECT_NEAR(parameter, 5.0, 1e-6);
    EXPECT_FALSE(m_roads.IntersectGround(q + Vector3d(0, 0, 5) + Vector3d(-s, c, 0), Vector3d(0, 0, -1), &parameter,
                                         nullptr, nullptr));
}

// One solid at (200..210, 0..10) and one closed four-point polyline at
// (300..310, 0..10), as a drawing program writes them.
constexpr char kImportDxf[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nSOLID\n8\n0\n10\n200\n20\n0\n11\n210\n21\n0\n12\n200\n22\n10\n13\n210\n23\n10\n"
    "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n10\n300\n20\n0\n10\n310\n20\n0\n10\n310\n20\n10\n10\n300\n20\n10\n"
    "0\nENDSEC\n0\nEOF\n";

TEST_F(RoadBuild, ImportingADrawingKeepsTheRoadsAndPolygonsThere)
{
    Build();
    const Vector3d square[4] = {{-50, -50, 0}, {-40, -50, 0}, {-40, -40, 0}, {-50, -40, 0}};
    const SlopePolygon* own = g_SlopePolygons.AddPolygonFromPoints(0.6, square, 4, 5);
    const size_t surface = Polygons(kId).size();
    ASSERT_GT(surface, 0u);
    const size_t entities = g_SlopePolygons.GetNumEntities();
    const int polygons = g_SlopePolygons.GetPolygonCount(false);

    test_support::TempFolder dir;
    // A damaged file: an error, and the drawing as it was.
    std::string damaged = kImportDxf;
    damaged.replace(damaged.find("210"), 3, "nan");
    dir.Write("colvex-damaged.dxf", damaged);
    EXPECT_THROW(g_SlopePolygons.ImportDxfFile(dir.Wide("colvex-damaged.dxf").c_str()), Zeichna::DxfFormatException);
    EXPECT_EQ(g_SlopePolygons.GetNumEntities(), entities);

    dir.Write("colvex-import.dxf", kImportDxf);
    g_SlopePolygons.ImportDxfFile(dir.Wide("colvex-import.dxf").c_str());
    // The road keeps its triangles, traces and id, the polygon stays, and
    // the solid and the polyline become two polygons of a group of their own.
    EXPECT_EQ(m_road->m_nRoadId, kId);
    EXPECT_EQ(Polygons(kId).size(), surface);
    for (const SlopePolygon* p : Polygons(kId)) EXPECT_EQ(p->GetRoad(), m_road.get());
    EXPECT_EQ(Traces().size(), 2u);
    EXPECT_EQ(g_SlopePolygons.FindPolygonAt(-45, -45), own);
    EXPECT_EQ(g_SlopePolygons.GetPolygonCount(false), polygons + 2);
    EXPECT_EQ(g_SlopePolygons.GetNumEntities(), entities + 2);
    for (double x : {205.0, 305.0}) {
        SCOPED_TRACE(x);
        const SlopePolygon* added = g_SlopePolygons.FindPolygonAt(x, 5);
        ASSERT_NE(added, nullptr);
        EXPECT_GE(added->GetGroupNr(), 32000);
        EXPECT_GT(added->GetGroupNr(), kId + 2);
        EXPECT_EQ(added->GetRoad(), nullptr);
    }
}

TEST(ChordLengthKnots, AveragesTheChordLengths)
{
    // Chords 1, 2, 3: t = 0, 1/6, 1/2, 1; degree 2 averages t1 and t2.
    const Vector3d points[4] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {6, 0, 0}};
    std::vector<double> knots;
    EXPECT_EQ(ChordLengthKnots(points, 4, 1, 2, knots), 1);
    ASSERT_EQ(knots.size(), 3u);
    EXPECT_EQ(knots[0], 0.0);
    EXPECT_NEAR(knots[1], (1.0 / 6 + 0.5) / 2, 1e-15);
    EXPECT_EQ(knots[2], 1.0);

    // Every third point of a station array (L, P, R), degree 1 keeps the t values.
    const Vector3d stations[9] = {{0, 1, 0},  {0, 0, 0}, {0, -1, 0}, {3, 1, 0}, {3, 0, 0},
                                  {3, -1, 0}, {4, 1, 0}, {4, 0, 0},  {4, -1, 0}};
    EXPECT_EQ(ChordLengthKnots(stations + 1, 3, 3, 1, knots), 1);
    ASSERT_EQ(knots.size(), 3u);
    EXPECT_NEAR(knots[1], 0.75, 1e-15);

    // Three points of degree 2: just the ends.
    EXPECT_EQ(ChordLengthKnots(stations, 3, 1, 2, knots), 0);
    EXPECT_EQ(knots, (std::vector<double>{0.0, 1.0}));
}
