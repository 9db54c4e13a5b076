/*
 * Checks the overlays for a collision: the contact plane with its friction cone, the impulse line,
 * the velocity triangles and the momentum diagram. The drawing functions take vehicle indices and
 * read masses, colours, unit factor and display settings from shared state, which the fixture sets
 * before a test runs. Results are compared with hand-worked coordinates in a recording context.
 * When a DXF writer is passed, the contact plane and the impulse line go to the writer and nothing
 * reaches the context. The conversion of pen widths from millimetres to pixels is tested without
 * the fixture.
 */
#include "program/windows/planview/CollisionOverlays.h"

#include "platform/fw/DeviceMetrics.h"
#include "program/core/AppHelpers.h"
#include "program/app/ColvexApp.h"
#include "program/core/RefreshParams.h"
#include "program/core/RegistryIO.h"
#include "program/model/collision/ImpactModel.h"
#include "program/model/collision/RurovList.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/entities/DxfOutLineObjects.h"
#include "zeichna/interchange/DxfWriter.h"
#include "zeichna/render/RecordingDrawContext.h"
#include "zeichna/tools/DrawHandler.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

namespace {

using Zeichna::RecordingDrawContext;
using V3d = Tensa::Vector3d;

// The masses differ so that scaling by the lighter vehicle, 1000 kg, can be told from scaling by
// the other. An impulse factor of 10 with 3.6 for km/h gives 10 / 100 x 3.6 = 0.36, the scale
// behind the worked coordinates in these tests.
class CollisionOverlays : public CarTest {
protected:
    CollisionOverlays()
    {
        g_Mps2Vel = 3.6; // km/h
        g_bRurovToolActive = 0;
        g_DrawHandler.SetAction(nullptr, 0);
        refresh.m_dImpFactor = 10;
        refresh.m_RefreshMode = 0;
        g_nCars = 2;
        g_Cars[0].m_dMass = 1000;
        g_Cars[1].m_dMass = 1500;
        g_Cars[0].m_Colors[0] = 0x0000AA;
        g_Cars[1].m_Colors[0] = 0x00BB00;
    }
    // The unit factor and the tool action are global and would otherwise carry over into later
    // tests.
    ~CollisionOverlays() override
    {
        g_Mps2Vel = saved;
        g_DrawHandler.SetAction(nullptr, 0);
    }

    // The direction counts: a must be the recorded start and b the end. A wrong number of points
    // ends this helper but not the calling test.
    static void ExpectLine(const RecordingDrawContext::Call& c, const V3d& a, const V3d& b, double tol = 1e-6)
    {
        ASSERT_EQ(c.model.size(), 2u);
        EXPECT_NEAR(c.model[0].x, a.x, tol);
        EXPECT_NEAR(c.model[0].y, a.y, tol);
        EXPECT_NEAR(c.model[0].z, a.z, tol);
        EXPECT_NEAR(c.model[1].x, b.x, tol);
        EXPECT_NEAR(c.model[1].y, b.y, tol);
        EXPECT_NEAR(c.model[1].z, b.z, tol);
    }
    // The caller must know that entity i exists and is a line, because the result of the cast is
    // dereferenced at once.
    static const Zeichna::dxfout::LineObject& DxfLine(const Zeichna::DxfWriter& w, size_t i)
    {
        return *dynamic_cast<const Zeichna::dxfout::LineObject*>(w.GetEntities()[i].get());
    }

    // A plan view of 100 m square round the origin, so that arrow heads are drawn.
    struct MappedContext : RecordingDrawContext {
        // 100 m on 1000 pixels is 10 pixels to the metre.
        MappedContext() { SetMapping(Zeichna::fRect(-50, 50, 50, -50), RECT{0, 0, 1000, 1000}, 0); }
    };

    // Member initialisers run before the constructor body, so this holds the factor from before it
    // is set to 3.6.
    double saved = g_Mps2Vel;
    CRegistryIOList registry;
    // The drawing functions get no such argument, yet they follow the fields set here, so it has
    // to exist while a test draws.
    CRefreshParams refresh;
};

// Adding 0.5 before cutting off the fraction rounds to the nearest pixel: 3 mm at 1280 / 338 are
// 11.36 pixels, become 11.86 and end as 11. The lower limit of 2 is applied to the result.
TEST(MillimetresToPixels, WidthFollowsTheDeviceAndIsAtLeastTwo)
{
    struct Case {
        int32_t pixels, millimetres;
        double width;
        int want;
    } cases[] = {
        {5100, 216, 0.5, 12}, // a letter-wide page at 600 dpi: 5100 / 216 × 0.5 + 0.5 = 12.3
        {1280, 338, 0.5, 2},  // 1.39 pixels, raised to 2
        {1280, 338, 3.0, 11}, // 1280 / 338 × 3 + 0.5 = 11.86
        {1280, 338, 0.0, 2},  // below 0.1 mm counts as 0.1
        {1280, 0, 0.5, 2},    // no size: the resolution stands for it
        {0, 0, 5.0, 5},       // no device: one pixel per millimetre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pixels);
        // The replaced metrics last for one pass of the loop, so each case sees its own device.
        fw::ScopedDeviceMetrics metrics(fw::DeviceCaps{c.pixels, 1024, c.millimetres, 270});
        RecordingDrawContext dc;
        EXPECT_EQ(MillimetresToPixels(dc, c.width), c.want);
    }
}

// The display bits are all off here, so the plane can appear only through tool action 28 or 29 or
// through the active tool flag.
TEST_F(CollisionOverlays, ContactPlaneShowsOnlyWhileAnImpactIsWorkedOnOrAskedFor)
{
    MappedContext dc;
    DrawContactPlane(dc, nullptr, V3d(1, 2, 0), Tensa::Vector2d(1, 0), 0, 0.5);
    EXPECT_TRUE(dc.calls.empty());
    for (int code : {28, 29}) {
        g_DrawHandler.SetAction(nullptr, code);
        DrawContactPlane(dc, nullptr, V3d(1, 2, 0), Tensa::Vector2d(1, 0), 0, 0.5);
        EXPECT_FALSE(dc.calls.empty());
        dc.Clear();
    }
    g_DrawHandler.SetAction(nullptr, 0);
    // The action is back at 0, which leaves this flag as the one reason to draw.
    g_bRurovToolActive = 1;
    DrawContactPlane(dc, nullptr, V3d(1, 2, 0), Tensa::Vector2d(1, 0), 0, 0.5);
    EXPECT_FALSE(dc.calls.empty());
}

TEST_F(CollisionOverlays, FrictionlessConeLiesAlongTheNormal)
{
    refresh.m_RefreshMode = kShowImpulseVectorsBit;
    Zeichna::DxfWriter writer;
    MappedContext dc;
    // The plane along y; its normal is -x.
    DrawContactPlane(dc, &writer, V3d(1, 2, 0.5), Tensa::Vector2d(0, 3), 0, 0);
    EXPECT_TRUE(dc.calls.empty());
    // One line for the plane and two for the edges of the cone. With no friction the cone has no
    // opening, so both edges lie along the normal.
    ASSERT_EQ(writer.GetEntities().Size(), 3u);
    const auto& plane = DxfLine(writer, 0);
    EXPECT_NEAR(plane.m_start.x, 1, 1e-6);
    EXPECT_NEAR(plane.m_start.y, -3, 1e-6);
    EXPECT_NEAR(plane.m_end.y, 7, 1e-6);
    // The plane is drawn on the ground, while the cone stays at the height of the impact point,
    // 0.5.
    EXPECT_EQ(plane.m_start.z, 0.0f);
    for (size_t i = 1; i < 3; ++i) {
        const auto& cone = DxfLine(writer, i);
        EXPECT_NEAR(std::fabs(cone.m_start.x - cone.m_end.x), 6, 1e-5);
        EXPECT_NEAR(cone.m_start.y, 2, 1e-6);
        EXPECT_NEAR(cone.m_end.y, 2, 1e-6);
        EXPECT_NEAR(cone.m_start.z, 0.5, 1e-6);
    }

    // On screen: grey dashes along the trace, the cone at ±45° for µ = 1.
    DrawContactPlane(dc, nullptr, V3d(0, 0, 0), Tensa::Vector2d(1, 0), 0, 1);
    const auto dashes = dc.Find("DrawLines");
    ASSERT_FALSE(dashes.empty());
    for (const auto* c : dashes)
        for (const V3d& q : c->model) {
            EXPECT_NEAR(q.y, 0, 1e-6);
            EXPECT_LE(std::fabs(q.x), 5 + 1e-5);
        }
    const auto cone = dc.Find("DrawLine");
    ASSERT_EQ(cone.size(), 2u);
    const double s = 3 * std::sin(std::numbers::pi / 4);
    ExpectLine(*cone[0], V3d(s, s, 0), V3d(-s, -s, 0), 1e-5);
    ExpectLine(*cone[1], V3d(s, -s, 0), V3d(-s, s, 0), 1e-5);
    const auto pens = dc.Find("SetPen");
    // One pen serves the dashes and a second one serves both edges of the cone.
    ASSERT_EQ(pens.size(), 2u);
    EXPECT_EQ(pens[0]->pen.color, 0x808080u);
    EXPECT_EQ(pens[1]->pen, (Zeichna::PenStyle{0, 0, 0xFF00C8}));
}

TEST_F(CollisionOverlays, ImpulseLineIsScaledByTheLighterMass)
{
    refresh.m_RefreshMode = kShowImpulseVectorsBit;
    MappedContext dc;
    // k = 10 / 100 × 3.6; 0.36 / 1000 kg × 10000 N s = 3.6 m either side.
    DrawImpulseVector(dc, nullptr, 0, 1, 0, 0, 10000, 0);
    auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 1u);
    ExpectLine(*lines[0], V3d(-3.6, 0, 0), V3d(3.6, 0, 0));
    EXPECT_EQ(dc.Find("SetPen")[0]->pen, (Zeichna::PenStyle{0, MillimetresToPixels(dc, 0.5), 0xFF0000}));
    ASSERT_EQ(dc.Find("DrawArrowsCV").size(), 1u);
    EXPECT_EQ(dc.Find("DrawArrowsCV")[0]->flags, 1u);

    // A mass of zero must not lead to a division by zero. The result matches a mass of 0.001 kg:
    // 0.36 / 0.001 x 1 = 360.
    g_Cars[0].m_dMass = 0;
    dc.Clear();
    DrawImpulseVector(dc, nullptr, 0, 1, 0, 0, 1, 0);
    ExpectLine(*dc.Find("DrawLine")[0], V3d(-360, 0, 0), V3d(360, 0, 0), 1e-4);

    Zeichna::DxfWriter writer;
    dc.Clear();
    DrawImpulseVector(dc, &writer, 0, 1, 0, 0, 1, 0);
    EXPECT_TRUE(dc.calls.empty());
    // The file receives the line alone, without an arrow head.
    EXPECT_EQ(writer.GetEntities().Size(), 1u);
}

TEST_F(CollisionOverlays, CrossingsOfOverlappingOutlinesAreJoinedToTheImpactPoint)
{
    // Two 2 m squares centred at (0, 0) and (1, 1): their outlines cross at (1, 0) and (0, 1).
    for (int i = 0; i < 2; ++i) {
        CCar& car = g_Cars[i];
        car.m_dLength = car.m_dWidth = 2;
        // With a length of 2 the front lies 1 ahead of the position and the rear 1 behind it, so
        // the position is the centre of the square.
        car.m_dFrontOverhang = 1;
        car.GetDynParams().SetPos(i, i, 0);
    }
    refresh.m_RefreshMode = kShowImpulseVectorsBit | kShowOutlineCrossingsBit;
    MappedContext dc;
    DrawImpulseVector(dc, nullptr, 0, 1, 0.5, 0.5, 1000, 0);
    const auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 3u);
    std::vector<Tensa::Vector2d> ends;
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_NEAR(lines[i]->model[1].x, 0.5, 1e-6);
        EXPECT_NEAR(lines[i]->model[1].y, 0.5, 1e-6);
        ends.emplace_back(lines[i]->model[0].x, lines[i]->model[0].y);
    }
    // Sorting by x keeps the test independent of the order in which the crossings are found.
    std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    EXPECT_NEAR(ends[0].x, 0, 1e-6);
    EXPECT_NEAR(ends[0].y, 1, 1e-6);
    EXPECT_NEAR(ends[1].x, 1, 1e-6);
    EXPECT_NEAR(ends[1].y, 0, 1e-6);
    const auto pens = dc.Find("SetPen");
    EXPECT_EQ(pens.back()->pen, (Zeichna::PenStyle{0, MillimetresToPixels(dc, 0.5), 0x808080}));

    // Apart, nothing is joined.
    g_Cars[1].GetDynParams().SetPos(10, 10, 0);
    dc.Clear();
    DrawImpulseVector(dc, nullptr, 0, 1, 0.5, 0.5, 1000, 0);
    EXPECT_EQ(dc.Find("DrawLine").size(), 1u);
}

// Each triangle starts at the impact point P, goes back by the scaled velocity before the impact
// and from there forward by the one after it. A vehicle in a train gets no triangles.
TEST_F(CollisionOverlays, VelocityTrianglesShareTheirTailAndSkipTrains)
{
    refresh.m_RefreshMode = kShowImpulseVectorsBit;
    const double v1[3] = {10, 0, 0}, w1[3] = {5, 0, 0}, v2[3] = {0, -20, 0}, w2[3] = {2, -4, 0};
    MappedContext dc;
    DrawVelocityTriangles(dc, nullptr, 0, 1, 1, 1, v1, v2, w1, w2);
    const auto lines = dc.Find("DrawLine");
    ASSERT_EQ(lines.size(), 4u);
    // s = 0.36: Q1 = P - s V1 = (-2.6, 1), E1 = Q1 + s W1 = (-0.8, 1); Q2 = (1, 8.2), E2 = (1.72, 6.76).
    ExpectLine(*lines[0], V3d(1, 1, 0), V3d(-2.6, 1, 0));
    ExpectLine(*lines[1], V3d(-2.6, 1, 0), V3d(-0.8, 1, 0));
    ExpectLine(*lines[2], V3d(1, 1, 0), V3d(1, 8.2, 0));
    ExpectLine(*lines[3], V3d(1, 8.2, 0), V3d(1.72, 6.76, 0));
    const auto pens = dc.Find("SetPen");
    EXPECT_EQ(pens[0]->pen.color, 0x0000AAu);
    EXPECT_EQ(pens[1]->pen.color, 0x00BB00u);

    // A towed vehicle: no triangles, but the impulse line still.
    g_Cars[1].m_nTowingVehicle = 0;
    g_Cars[0].m_nTowedTrailer = 1;
    dc.Clear();
    DrawVelocityTriangles(dc, nullptr, 0, 1, 1, 1, v1, v2, w1, w2);
    EXPECT_TRUE(dc.calls.empty());
    DrawImpulseVector(dc, nullptr, 0, 1, 1, 1, 100, 0);
    EXPECT_EQ(dc.Find("DrawLine").size(), 1u);

    refresh.m_RefreshMode = 0;
    // Undoing the train first makes sure that the empty result below comes from the missing
    // display bit.
    g_Cars[1].m_nTowingVehicle = g_Cars[0].m_nTowedTrailer = -1;
    dc.Clear();
    DrawVelocityTriangles(dc, nullptr, 0, 1, 1, 1, v1, v2, w1, w2);
    EXPECT_TRUE(dc.calls.empty());
}

TEST_F(CollisionOverlays, MomentumBandsOverlapInHatchedRectangles)
{
    CRurovData c;
    c.car1 = 0;
    c.car2 = 1;
    c.impactPoint[0] = 2;
    c.impactPoint[1] = 3;
    // Vehicle 1 stands still, facing +y: its bands take the yaw. Vehicle 2
    // comes along +x and stops: w = 0 for both.
    g_Cars[0].GetDynParams().SetPhi(0, 0, std::numbers::pi / 2);
    c.preVel2[0] = 10;
    // At the scale of 0.36 a velocity of 2 gives 0.72, so the arrow runs from x = 2 to x = 2.72.
    c.impactPointVel1[0] = 2;
    refresh.m_RefreshMode = kShowMomentumBandsBit | kShowImpactVelocitiesBit;

    MappedContext dc;
    DrawMomentumDiagram(dc, c);
    const auto arrows = dc.Find("DrawArrowsCV");
    ASSERT_EQ(arrows.size(), 2u + 6u);
    EXPECT_EQ(arrows[0]->flags, 2u);
    ExpectLine(*dc.Find("DrawLine")[0], V3d(2, 3, 0), V3d(2.72, 3, 0));
    const auto texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[1]->text, L"P'");

    // Band half widths m / 3.6 / 1000: vehicle 1 across x, vehicle 2 across y.
    const double h1 = 1000 / 3.6 / 1000, h2 = 1500 / 3.6 / 1000;
    int dotted = 0;
    for (size_t i = 0; i < dc.calls.size(); ++i) {
        const auto& call = dc.calls[i];
        // Pen style 2 marks the edges of the bands. The DrawLine calls that follow directly belong
        // to that pen, and the inner loop stops at the first call of another kind.
        if (call.op != "SetPen" || call.pen.style != 2) continue;
        for (size_t j = i + 1; j < dc.calls.size() && dc.calls[j].op == "DrawLine"; ++j) {
            const auto& m = dc.calls[j].model;
            const bool vertical = std::fabs(m[0].x - m[1].x) < 1e-6;
            EXPECT_NEAR(std::hypot(m[1].x - m[0].x, m[1].y - m[0].y), 200, 1e-3);
            // A vertical edge must lie h1 from x = 2 and a horizontal one h2 from y = 3, the
            // coordinates of the impact point.
            EXPECT_NEAR(vertical ? std::fabs(m[0].x - 2) : std::fabs(m[0].y - 3), vertical ? h1 : h2, 1e-5);
            ++dotted;
        }
    }
    EXPECT_EQ(dotted, 8);

    const auto polygons = dc.Find("DrawPolygon");
    ASSERT_EQ(polygons.size(), 2u);
    for (const auto* p : polygons) {
        ASSERT_EQ(p->model.size(), 4u);
        for (const V3d& q : p->model) {
            // Both rectangles have their corners at 2 ± 0.278 and 3 ± 0.417, where the vertical
            // and horizontal bands cross.
            EXPECT_NEAR(std::fabs(q.x - 2), h1, 1e-4);
            EXPECT_NEAR(std::fabs(q.y - 3), h2, 1e-4);
        }
    }
    const auto brushes = dc.Find("SetBrush");
    EXPECT_EQ(brushes.back()->brush, (Zeichna::BrushStyle{2, 5, 0xC0C0C0}));
}

// The labels have a switch of their own: with m_RefreshMode still 0 it brings six texts but no
// hatched rectangle.
TEST_F(CollisionOverlays, MomentumDiagramIsQuietWithoutItsBits)
{
    CRurovData c;
    c.car2 = 1;
    MappedContext dc;
    DrawMomentumDiagram(dc, c);
    EXPECT_TRUE(dc.calls.empty());
    refresh.m_bShowMomentumLabels = 1;
    DrawMomentumDiagram(dc, c);
    EXPECT_EQ(dc.Find("DrawTextW").size(), 6u);
    EXPECT_TRUE(dc.Find("DrawPolygon").empty());
}

} // namespace
