/*
 * Checks the plan drawing, the picking, the view extents and the DXF export of multibody systems.
 * The tests build a few bodies, joints and spring-dampers, draw into a recording context or a DXF
 * writer, and compare the recorded calls or entities with positions worked out by hand. The MBDraw
 * fixture fixes the window mapping, so that expected pixels can be computed, and loads the colour
 * table for the export. Picks run inside a selection, which Select opens and the test closes with
 * EndSelect.
 */
#include "program/model/multibody/MBSystem.h"
#include "program/model/vehicle/DataSet.h"
#include "tests/program/model/multibody/MBTestSupport.h"
#include "zeichna/document/LibSettings.h"
#include "zeichna/entities/DxfOutFaceObjects.h"
#include "zeichna/entities/DxfOutLineObjects.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

using Tensa::Vector3d;
using Tensa::Vector3f;

namespace {

constexpr uint32_t kCornflower = MBRgb(100, 149, 237);
constexpr uint32_t kLightGrey = MBRgb(220, 220, 220);
constexpr uint32_t kRed = MBRgb(255, 0, 0);
constexpr uint32_t kBlue = MBRgb(0, 0, 255);

// The recording context, which also keeps every closed polyline it is given
// before its cull test drops any.
class CountingContext : public Zeichna::RecordingDrawContext {
public:
    using RecordingDrawContext::DrawPolyline;
    // The base class drops culled facets from its record, so the points are copied here first; a
    // test can then count all facets given and compare them with those kept.
    void DrawPolyline(size_t n, const Vector3f* p, bool closed, int cull) override
    {
        if (closed) given.push_back({std::vector<Vector3f>(p, p + n), cull});
        RecordingDrawContext::DrawPolyline(n, p, closed, cull);
    }
    struct Given {
        std::vector<Vector3f> points;
        int facing;
    };
    std::vector<Given> given;
};

// A recorded call with the pen in force when it was made.
struct PenCall {
    const Zeichna::RecordingDrawContext::Call* call;
    uint32_t colour;
};

// Every call except SetPen is kept, the flush included, so positions in the result show the order
// of drawing. The pointers lead into dc.calls and hold only until the context records again or is
// cleared.
std::vector<PenCall> WithPens(const Zeichna::RecordingDrawContext& dc)
{
    std::vector<PenCall> out;
    uint32_t colour = 0xffffffff;
    for (const auto& c : dc.calls) {
        if (c.op == "SetPen")
            colour = c.pen.color;
        else
            out.push_back({&c, colour});
    }
    return out;
}

// The list must not be empty, as the sum is divided by its size.
Vector3d Centre(const std::vector<Vector3d>& pts)
{
    Vector3d c;
    for (const Vector3d& p : pts) c += p;
    return c / double(pts.size());
}

// The library's colour table, which the DXF export maps colours through,
// loaded for the test and put back after it.
class ColourTable {
public:
    // The copy is taken in the initialiser list, before the constructor's body overwrites the
    // global table.
    ColourTable() : m_saved(std::to_array(Zeichna::g_LibSettings.m_aColors))
    {
        Zeichna::g_LibSettings.LoadColorTable();
    }
    ~ColourTable() { std::copy(m_saved.begin(), m_saved.end(), Zeichna::g_LibSettings.m_aColors); }

private:
    std::array<uint32_t, 256> m_saved;
};

class MBDraw : public MBTest {
protected:
    // The plan view's mapping: 100 pixels a metre, window y downwards.
    MBDraw() { dc.SetMapping(Zeichna::fRect(-5, 5, 5, -5), RECT{0, 0, 1000, 1000}, 0); }

    // Picking around the window position of the plan point.
    void Select(double x, double y)
    {
        // The box reaches two pixels, or 2 cm, to each side of the point; (0.2, 0) maps to pixel
        // (520, 500).
        POINT p;
        dc.MapPoint(Vector3d(x, y, 0), p);
        dc.BeginSelect(RECT{p.x - 2, p.y - 2, p.x + 2, p.y + 2});
    }

    ColourTable m_colours;
    CountingContext dc;
};

// Subsystem 1 holds just the first body, so the 128 facets are one body's, yet the joint and the
// spring-damper leading to the other body are still drawn.
TEST_F(MBDraw, SphereShowsTheHalfAwayFromTheViewerInChequeredQuadrantsThenTheLines)
{
    CMultiBodyElement& sphere = Add({0, 0, 0});
    sphere.System = 1;
    CMultiBodyElement& other = Add({3, 0, 0});
    other.System = 2;
    Join(0, 1, {1, 0, 0}, {-1, 0, 0});
    Spring(0, 1, {0, 1, 0}, {0, 1, 0});
    const D3DXMATRIX world = dc.GetWorldMatrix();

    system.Draw(1, dc, 0.0, true);

    // Every facet reaches the context, the signs alternating.
    ASSERT_EQ(dc.given.size(), 128u);
    for (size_t k = 0; k < dc.given.size(); ++k) {
        EXPECT_EQ(dc.given[k].points.size(), 4u);
        EXPECT_EQ(dc.given[k].facing, k % 2 ? -1 : 1) << k;
    }
    // Half of them reach the device: each facet of z < 0 exactly once, in the
    // colour of its quadrant.
    const std::vector<PenCall> calls = WithPens(dc);
    std::set<std::tuple<long, long, long>> centres;
    size_t facets = 0;
    for (const PenCall& pc : calls) {
        if (pc.call->op != "DrawPolyline") continue;
        ++facets;
        const Vector3d c = Centre(pc.call->model);
        EXPECT_LT(c.z, 0.0);
        for (const Vector3d& p : pc.call->model) EXPECT_LE(p.z, 1e-6);
        // Rounded to a tenth of a millimetre, the centres serve as keys: 64 facets with 64
        // distinct centres mean that none was drawn twice.
        centres.insert({std::lround(c.x * 1e4), std::lround(c.y * 1e4), std::lround(c.z * 1e4)});
        EXPECT_EQ(pc.colour, c.x * c.y > 0 ? kLightGrey : kCornflower) << c.x << " " << c.y;
        // The kept facets face the viewer by the context's own rule.
        const auto& w = pc.call->window;
        // The sign of this cross product is the facet's turning sense in the window, which must
        // agree with the sign of its cull value.
        const float cross = (w[1].x - w[0].x) * (w[2].y - w[0].y) - (w[2].x - w[0].x) * (w[1].y - w[0].y);
        EXPECT_GE(cross * pc.call->cull, 0.0f);
    }
    EXPECT_EQ(facets, 64u);
    EXPECT_EQ(centres.size(), 64u);

    // Then the flush, the joint's two lines in red and the spring-damper's line in blue.
    size_t flush = 0;
    while (flush < calls.size() && calls[flush].call->op != "Flush") ++flush;
    ASSERT_EQ(calls.size(), flush + 4);
    const Vector3d expected[3][2] = {{{0, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {3, 1, 0}}};
    for (int k = 0; k < 3; ++k) {
        const PenCall& pc = calls[flush + 1 + size_t(k)];
        EXPECT_EQ(pc.call->op, "DrawLine");
        EXPECT_EQ(pc.colour, k < 2 ? kRed : kBlue);
        for (int e = 0; e < 2; ++e) {
            EXPECT_NEAR(pc.call->model[size_t(e)].x, expected[k][e].x, 1e-6);
            EXPECT_NEAR(pc.call->model[size_t(e)].y, expected[k][e].y, 1e-6);
        }
    }
    // Draw must leave the context as it found it, with its matrix pushes undone and the world
    // matrix back.
    EXPECT_EQ(dc.GetMatrixStackDepth(), 0u);
    EXPECT_TRUE(dc.GetWorldMatrix() == world);
}

TEST_F(MBDraw, WithoutBodiesNothingIsDrawnEvenWithSpringDampers)
{
    // A second body of -1 names vehicle 0, so this spring-damper does not ask for a second body;
    // still nothing may be drawn.
    system.AddSpringDamper()->m_nBody2 = -1;
    system.Draw(-1, dc, 0.0, true);
    system.Draw(-1, dc, 0.0, false);
    EXPECT_TRUE(dc.calls.empty());
}

// With exponent 1 the surface is |x/a| + |y/b| + |z/c| = 1; the tip (2, 0, 0) gives 1 + 0 + 0. The
// check runs over all facets given, the culled ones too.
TEST_F(MBDraw, ExponentOneGivesAnOctahedron)
{
    CMultiBodyElement& body = Add({0, 0, 0});
    body.SetShape(2, 1, 0.5, 1);
    system.Draw(-1, dc, 0.0, true);
    ASSERT_EQ(dc.given.size(), 128u);
    for (const auto& g : dc.given)
        for (const Vector3f& p : g.points)
            EXPECT_NEAR(std::fabs(p.x / 2) + std::fabs(p.y) + std::fabs(p.z / 0.5), 1.0, 1e-5);
}

// The body is left at x = 2 after the loop, so a box drawn from the current state would have its
// face x = +a at 3, or 800 pixels, instead of 700.
TEST_F(MBDraw, ShapeOffDrawsTheBoxAtTheStoredStateOfTheTime)
{
    CMultiBodyElement& body = Add({0, 0, 0});
    body.SetShape(1, 0.5, 0.25, 2);
    // Stored states at 0 and 1 s; half way the box stands at x = 1.
    for (const double x : {0.0, 2.0}) {
        body.m_Pos = Vector3d(x, 0, 0);
        body.m_dTime = x / 2;
        body.AppendState();
    }
    system.Draw(-1, dc, 0.5, false);
    const std::vector<PenCall> calls = WithPens(dc);
    ASSERT_EQ(calls.size(), 7u); // two faces, four edges, the flush
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(calls[size_t(k)].colour, kCornflower);
        EXPECT_EQ(calls[size_t(k)].call->op, k < 2 ? "DrawPolyline" : "DrawLine");
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(calls[size_t(k)].call->count, 4u);
        EXPECT_TRUE(calls[size_t(k)].call->closed);
        EXPECT_EQ(calls[size_t(k)].call->cull, 0);
    }
    // Face x = +a at world x = 2: 700 pixels, x = -a at 0: 500; y from -0.5 to 0.5: 550 up to 450.
    for (const Tensa::Vector2f& w : calls[0].call->window) EXPECT_NEAR(w.x, 700, 1e-3);
    for (const Tensa::Vector2f& w : calls[1].call->window) EXPECT_NEAR(w.x, 500, 1e-3);
    EXPECT_NEAR(calls[0].call->window[0].y, 550, 1e-3);
    EXPECT_NEAR(calls[0].call->window[2].y, 450, 1e-3);
    EXPECT_EQ(calls[6].call->op, "Flush");
}

// The last argument is the body picked before: the search goes on after it and wraps round. At x =
// 0.2 bodies 0, 2 and 3 are hit, so subsystem 7 gives 0, then 3, then 0 again; -1 as subsystem
// does not filter and finds 2 after 0.
TEST_F(MBDraw, RepeatedPicksCycleThroughOverlappingBodiesOfTheSubsystem)
{
    Add({0, 0, 0}).System = 7;
    Add({3, 0, 0}).System = 7;
    Add({0.5, 0, 0}).System = 8;
    Add({0.3, 0, 0}).System = 7;
    Select(0.2, 0);
    EXPECT_EQ(system.PickBody(dc, 7, -1), 0);
    EXPECT_EQ(system.PickBody(dc, 7, 0), 3);
    EXPECT_EQ(system.PickBody(dc, 7, 3), 0);
    EXPECT_EQ(system.PickBody(dc, -1, 0), 2);
    EXPECT_EQ(system.PickBody(dc, 9, -1), -1);
    dc.EndSelect();
    Select(-4, 4);
    EXPECT_EQ(system.PickBody(dc, -1, -1), -1);
    dc.EndSelect();
    EXPECT_EQ(dc.GetMatrixStackDepth(), 0u);
}

// The small shapes leave the lines free: (0.5, 0) touches only the first half of the joint, (1, 1)
// only the spring-damper.
TEST_F(MBDraw, PicksTakeTheInitialPoses)
{
    CMultiBodyElement& a = Add({0, 0, 0});
    a.SetShape(0.2, 0.2, 0.2, 2);
    CMultiBodyElement& b = Add({2, 0, 0});
    b.SetShape(0.2, 0.2, 0.2, 2);
    Join(0, 1, {1, 0, 0}, {-1, 0, 0});
    Spring(0, 1, {0, 1, 0}, {0, 1, 0});
    // The current states lie elsewhere: the picks do not look at them.
    a.m_Pos = b.m_Pos = Vector3d(-4, -4, 0);

    Select(0.5, 0);
    EXPECT_EQ(system.PickJoint(dc, -1, -1), 0);
    EXPECT_EQ(system.PickSpringDamper(dc, -1, -1), -1);
    EXPECT_EQ(system.PickBody(dc, -1, -1), -1);
    dc.EndSelect();
    Select(1, 1);
    EXPECT_EQ(system.PickSpringDamper(dc, -1, -1), 0);
    // The search wraps round to the element it started from, so a single hit is found again.
    EXPECT_EQ(system.PickSpringDamper(dc, -1, 0), 0);
    EXPECT_EQ(system.PickJoint(dc, -1, -1), -1);
    system.m_SpringDampers[0]->m_nBroken = 1;
    EXPECT_EQ(system.PickSpringDamper(dc, -1, -1), -1);
    dc.EndSelect();
    Select(1.5, 0); // on the second body's half of the joint
    EXPECT_EQ(system.PickJoint(dc, -1, -1), 0);
    dc.EndSelect();
}

TEST_F(MBDraw, ViewExtentsOfTheSubsystemAndTheNamedBody)
{
    CMultiBodyElement& body = Add({0, 0, 0});
    body.SetShape(2, 1, 0.5, 2);
    body.System = 3;
    // Current state: at (10, 20, 1), turned by 90° about z.
    body.m_Pos = Vector3d(10, 20, 1);
    body.m_Quat.Set(0, 0, std::sin(M_PI / 4), std::cos(M_PI / 4));
    D3DXMATRIX identity;
    identity._11 = identity._22 = identity._33 = identity._44 = 1;

    float extents[4] = {};
    Vector3d corners[8];
    Vector3d point(1, 0, 0);
    // No body belongs to subsystem 4, so the extents come back as 0, 1, 1, 0, while the corners
    // and the point still follow body 0. The point goes in as body coordinates and comes out in
    // world axes: (1, 0, 0) turns to (0, 1, 0) and lands at x = 10, y = 21.
    system.GetViewExtents(4, 0, identity, extents, corners, &point);
    EXPECT_EQ(extents[0], 0.0f);
    EXPECT_EQ(extents[1], 1.0f);
    EXPECT_EQ(extents[2], 1.0f);
    EXPECT_EQ(extents[3], 0.0f);
    // Still the corners of body 0: (a, b, -c) turned to (-b, a, -c).
    EXPECT_NEAR(corners[0].x, 9, 1e-9);
    EXPECT_NEAR(corners[0].y, 22, 1e-9);
    EXPECT_NEAR(corners[0].z, 0.5, 1e-9);
    EXPECT_NEAR(corners[6].x, 11, 1e-9);
    EXPECT_NEAR(corners[6].y, 18, 1e-9);
    EXPECT_NEAR(corners[6].z, 1.5, 1e-9);
    EXPECT_NEAR(point.x, 10, 1e-9);
    EXPECT_NEAR(point.y, 21, 1e-9);

    // The view halves x and moves y by 5: {left, top, right, bottom}.
    D3DXMATRIX view = identity;
    view._11 = 0.5f;
    view._42 = 5;
    // No body has index -5, and the extents come from subsystem 3 alone. The turned body spans x
    // from 9 to 11 and y from 18 to 22, which the view maps to 4.5 to 5.5 and 23 to 27.
    system.GetViewExtents(3, -5, view, extents, corners, nullptr);
    EXPECT_FLOAT_EQ(extents[0], 4.5f);
    EXPECT_FLOAT_EQ(extents[1], 27.0f);
    EXPECT_FLOAT_EQ(extents[2], 5.5f);
    EXPECT_FLOAT_EQ(extents[3], 23.0f);
}

// The writer's entities of one kind.
template <class T>
std::vector<const T*> Objects(const Zeichna::DxfWriter& writer, int kind)
{
    // The cast below is unchecked, so T must be the class that belongs to kind. The writer keeps
    // ownership, and the pointers end with it.
    std::vector<const T*> out;
    for (size_t i = 0; i < writer.GetEntities().Size(); ++i) {
        const Zeichna::dxfout::EntityObject* e = writer.GetEntities()[i].get();
        if (e->GetKind() == kind) out.push_back(static_cast<const T*>(e));
    }
    return out;
}

int ColourIndex(uint32_t colour)
{
    return Zeichna::GetNearestDxfColorIndex(static_cast<int32_t>(colour));
}

TEST_F(MBDraw, SpringDamperEndsOnBodiesAndVehicles)
{
    // Vehicle 0 has stored states, turned by 90°: its point (1, 0, 0) lies at (5, 1, 0).
    CCar& car = g_Cars[0];
    for (const double t : {0.0, 1.0}) {
        CDataSet* set = car.CreateDataSet();
        set->time = t;
        set->pos = Vector3d(5, 0, 0);
        set->phi = Vector3d(0, 0, M_PI / 2);
        car.AddDataSetAtEnd(set);
    }
    g_nCars = 2;
    // A second index of 0 or more is a body, a negative one is vehicle -1 - second: -1 is vehicle
    // 0, -2 vehicle 1, and -(kCarTableSize + 1) lies one past the table's end. Vehicle 1 is
    // counted in g_nCars but gets no stored states here.
    struct Case {
        const char* name;
        int32_t second;
        bool broken;
        bool shown;
        Vector3d end;
    } const cases[] = {
        {"to a body", 1, false, true, {4, 0, 0}},
        {"broken", 1, true, false, {4, 0, 0}},
        {"to a vehicle", -1, false, true, {5, 1, 0}},
        {"to a vehicle without stored states", -2, false, false, {}},
        {"to a vehicle outside the table", -(kCarTableSize + 1), false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        system.Clear();
        Add({0, 0, 0}).SetShape(0.1, 0.1, 0.1, 2);
        Add({4, 0, 0}).SetShape(0.1, 0.1, 0.1, 2);
        Spring(0, c.second, {}, {1, 0, 0}).m_nBroken = c.broken ? 1 : 0;
        // With the joint point at the body's centre the line ends at (4, 0, 0); for a vehicle the
        // point (1, 0, 0) stays.
        if (c.second == 1) system.m_SpringDampers[0]->JointPos2 = Vector3d();

        dc.Clear();
        system.Draw(-1, dc, 0.0, false);
        std::vector<const Zeichna::RecordingDrawContext::Call*> lines;
        for (const PenCall& pc : WithPens(dc))
            if (pc.call->op == "DrawLine" && pc.colour == kBlue) lines.push_back(pc.call);
        ASSERT_EQ(lines.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_NEAR((lines[0]->model[0] - Vector3d()).Length(), 0, 1e-6);
            EXPECT_NEAR((lines[0]->model[1] - c.end).Length(), 0, 1e-6);
        }

        Zeichna::DxfWriter writer(1);
        system.DrawToDxf(writer, 0.0, true);
        const auto exported = Objects<Zeichna::dxfout::LineObject>(writer, Zeichna::dxfout::EntityObject::KindLine);
        ASSERT_EQ(exported.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            EXPECT_NEAR((Vector3d(exported[0]->m_end) - c.end).Length(), 0, 1e-6);
            EXPECT_EQ(exported[0]->m_nColor, ColourIndex(kBlue));
        }

        // The middle of the line, (2, 0) or (2.5, 0.5), lies well away from the bodies; when no
        // line is shown, the spot half way between them must give no hit.
        const Vector3d middle = (c.shown ? c.end : Vector3d(4, 0, 0)) * 0.5;
        Select(middle.x, middle.y);
        EXPECT_EQ(system.PickSpringDamper(dc, -1, -1), c.shown ? 0 : -1);
        dc.EndSelect();
    }
}

// Only states earlier than t count, and fewer than two give no track: at t = 2 the state at 2 s is
// still left out, so two points remain, and at 10 all three appear.
TEST_F(MBDraw, TrackOfTheFirstBodyUpToTheTime)
{
    CMultiBodyElement& first = Add({0, 0, 0});
    for (int k = 0; k < 3; ++k) {
        first.m_Pos = Vector3d(k, 0.5 * k, 0);
        first.m_dTime = k;
        first.AppendState();
    }
    CMultiBodyElement& second = Add({0, 3, 0});
    for (int k = 0; k < 3; ++k) {
        second.m_Pos = Vector3d(-k, 3, 0);
        second.m_dTime = k;
        second.AppendState();
    }
    struct Case {
        double t;
        size_t points;
    } const cases[] = {{-1, 0}, {0, 0}, {0.5, 0}, {1.5, 2}, {2, 2}, {10, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        dc.Clear();
        system.DrawTracks(dc, nullptr, c.t);
        const auto polylines = dc.Find("DrawPolyline");
        ASSERT_EQ(polylines.size(), c.points ? 1u : 0u);
        if (c.points) {
            EXPECT_FALSE(polylines[0]->closed);
            EXPECT_EQ(polylines[0]->cull, 0);
            ASSERT_EQ(polylines[0]->model.size(), c.points);
            for (size_t k = 0; k < c.points; ++k) EXPECT_EQ(polylines[0]->model[k], Vector3d(double(k), 0.5 * k, 0));
            EXPECT_EQ(WithPens(dc).back().colour, 0u);
        }
        Zeichna::DxfWriter writer(1);
        // Given a writer, the track goes there alone and the context stays empty; n points become
        // n - 1 separate lines.
        dc.Clear();
        system.DrawTracks(dc, &writer, c.t);
        EXPECT_TRUE(dc.calls.empty());
        const auto lines = Objects<Zeichna::dxfout::LineObject>(writer, Zeichna::dxfout::EntityObject::KindLine);
        ASSERT_EQ(lines.size(), c.points ? c.points - 1 : 0u);
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(Vector3d(lines[k]->m_start), Vector3d(double(k), 0.5 * k, 0));
            EXPECT_EQ(Vector3d(lines[k]->m_end), Vector3d(k + 1.0, 0.5 * (k + 1), 0));
        }
    }
    CMBSystem empty;
    Zeichna::DxfWriter writer(1);
    empty.DrawTracks(dc, &writer, 10);
    EXPECT_EQ(writer.GetEntities().Size(), 0u);
}

TEST_F(MBDraw, ExportHoldsEveryFacetOrTheBoxAndTheLines)
{
    CMultiBodyElement& a = Add({1, 2, 3});
    a.SetShape(1, 0.5, 0.25, 2);
    Add({4, 2, 3}).System = 5;
    Join(0, 1, {1, 0, 0}, {-1, 0, 0});
    Spring(0, 1, {0, 0.5, 0}, {0, 0.5, 0});

    Zeichna::DxfWriter writer(1);
    system.DrawToDxf(writer, 0.0, true);
    const auto faces = Objects<Zeichna::dxfout::Face3DObject>(writer, Zeichna::dxfout::EntityObject::KindFace3D);
    // That is 128 for each of the two bodies. The export takes no subsystem, so the body of
    // subsystem 5 is included.
    ASSERT_EQ(faces.size(), 256u); // none culled
    // Were the two indices equal, the alternation tested below would prove nothing.
    ASSERT_NE(ColourIndex(kLightGrey), ColourIndex(kCornflower));
    for (size_t k = 0; k < faces.size(); ++k) {
        EXPECT_EQ(faces[k]->m_nColor, ColourIndex(k % 2 ? kLightGrey : kCornflower)) << k;
        // The first body's corners in world axes: within its semi-axes about (1, 2, 3).
        if (k < 128)
            for (const Vector3f& p : faces[k]->m_corners) {
                // On the surface the squares of the offsets over the semi-axes add up to 1; the
                // first 128 faces belong to body 0.
                const double r = std::pow(p.x - 1, 2) + std::pow((p.y - 2) / 0.5, 2) + std::pow((p.z - 3) / 0.25, 2);
                EXPECT_NEAR(r, 1.0, 1e-5);
            }
    }
    auto lines = Objects<Zeichna::dxfout::LineObject>(writer, Zeichna::dxfout::EntityObject::KindLine);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->m_nColor, ColourIndex(kRed));
    EXPECT_EQ(lines[1]->m_nColor, ColourIndex(kRed));
    EXPECT_EQ(lines[2]->m_nColor, ColourIndex(kBlue));
    EXPECT_EQ(Vector3d(lines[1]->m_start), Vector3d(4, 2, 3));
    EXPECT_EQ(Vector3d(lines[1]->m_end), Vector3d(3, 2, 3));

    // The joint and the spring-damper refer to the second body, so they go before it.
    system.m_Joints.clear();
    system.m_SpringDampers.clear();
    system.RemoveBody(1);
    Zeichna::DxfWriter boxes(1);
    system.DrawToDxf(boxes, 0.0, false);
    const auto faces2 = Objects<Zeichna::dxfout::PolylineObject>(boxes, Zeichna::dxfout::EntityObject::KindPolyline);
    ASSERT_EQ(faces2.size(), 2u);
    for (size_t f = 0; f < 2; ++f) {
        // The ring is closed by repeating the first vertex, not by the closed flag. That vertex
        // lies at y = 2 - 0.5 and z = 3 - 0.25.
        ASSERT_EQ(faces2[f]->m_vertices.Size(), 5u);
        EXPECT_EQ(faces2[f]->m_nFlags & Zeichna::dxfout::PolylineObject::FlagClosed, 0);
        EXPECT_EQ(faces2[f]->m_nColor, ColourIndex(kCornflower));
        const float x = f == 0 ? 2.0f : 0.0f;
        for (size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(faces2[f]->m_vertices[k]->m_point.x, x);
        EXPECT_EQ(faces2[f]->m_vertices[0]->m_point, faces2[f]->m_vertices[4]->m_point);
        EXPECT_EQ(faces2[f]->m_vertices[0]->m_point, Vector3f(x, 1.5f, 2.75f));
    }
    lines = Objects<Zeichna::dxfout::LineObject>(boxes, Zeichna::dxfout::EntityObject::KindLine);
    // The four edges join the face at x = 1 + 1 to the one at x = 1 - 1.
    ASSERT_EQ(lines.size(), 4u);
    for (const auto* line : lines) {
        EXPECT_EQ(line->m_nColor, ColourIndex(kCornflower));
        EXPECT_FLOAT_EQ(line->m_start.x, 2.0f);
        EXPECT_FLOAT_EQ(line->m_end.x, 0.0f);
    }
}

} // namespace
