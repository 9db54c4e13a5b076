/*
 * Pins down small accessors of several classes: control points, knots and weights of curves, the
 * global traffic light table, the transform root of entities and the dump file object. The tests
 * do not build on one another. Curve values are compared exactly, except after a round trip
 * through a weight of 3, where rounding is allowed for.
 */
#include "zeichna/entities/BlockRef.h"
#include "zeichna/entities/DxfArc.h"
#include "zeichna/entities/DxfLine.h"
#include "zeichna/entities/DxfSpline.h"
#include "zeichna/entities/NurbCurve.h"
#include "zeichna/survey/DxfTrafficLight.h"
#include "zeichna/tools/DumpFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

namespace {

using namespace Zeichna;

// A set point read back in every form; the expected values are the set
// coordinates themselves, the stored ones the set coordinates times w.
TEST(CurveAccessors, ControlPointsGoInAndOutInEveryForm)
{
    NurbCurve c;
    // Three control points of degree 2.
    c.Resize(3, 2);

    c.SetControlPoint(0, E2POINT{2, 3});
    R3POINT r3{};
    c.GetControlPoint(0, r3);
    EXPECT_EQ(r3.x, 2.0);
    EXPECT_EQ(r3.y, 3.0);
    EXPECT_EQ(r3.z, 0.0);
    // A plain 2D point brings neither z nor weight, so it is stored with z = 0 and w = 1.
    EXPECT_EQ(r3.w, 1.0);

    c.SetControlPoint(1, R2POINT{2, 3, 0.5});
    const H3POINT& h = c.GetControlPoint(1);
    // 2 · 0.5 = 1 and 3 · 0.5 = 1.5; both are exact in binary, so no tolerance is needed.
    EXPECT_EQ(h.x, 1.0);
    EXPECT_EQ(h.y, 1.5);
    EXPECT_EQ(h.z, 0.0);
    EXPECT_EQ(h.w, 0.5);
    E2POINT e2{};
    c.GetControlPoint(1, e2);
    EXPECT_EQ(e2.x, 2.0);
    EXPECT_EQ(e2.y, 3.0);
    R2POINT r2{};
    c.GetControlPoint(1, r2);
    EXPECT_EQ(r2.x, 2.0);
    EXPECT_EQ(r2.y, 3.0);
    EXPECT_EQ(r2.w, 0.5);

    c.SetControlPoint(2, R3POINT{1, -2, 4, 3});
    E3POINT e3{};
    c.GetControlPoint(2, e3);
    // Stored as (3, -6, 12) with w = 3, and brought back to set coordinates on reading.
    EXPECT_NEAR(e3.x, 1.0, 1e-15);
    EXPECT_NEAR(e3.y, -2.0, 1e-15);
    EXPECT_NEAR(e3.z, 4.0, 1e-15);
    c.SetControlPoint(2, E3POINT{5, 6, 7});
    // Setting a point without a weight puts w back to 1; the 3 from before must not remain.
    EXPECT_EQ(c.GetControlPoint(2).w, 1.0);
    EXPECT_EQ(c.GetControlPoint(2).z, 7.0);

    // The writable and the read-only point are the same storage.
    c.ControlPoint(0).x = 9;
    EXPECT_EQ(&c.ControlPoint(0), &c.GetControlPoint(0));
    // Point 0 has weight 1, so the stored 9 is also the coordinate that is read.
    c.GetControlPoint(0, e2);
    EXPECT_EQ(e2.x, 9.0);
}

TEST(CurveAccessors, ParameterRangeOfACubicFollowsItsKnots)
{
    NurbCurve c;
    c.Resize(5, 3);
    ASSERT_EQ(c.GetNumControlPoints(), 5);
    // Control points plus degree plus one: 5 + 3 + 1 = 9.
    ASSERT_EQ(c.GetNumKnots(), 9);
    for (int i = 0; i < 9; ++i) c.Knot(i) = 10.0 * i;
    // The range runs from the knot at the degree, index 3, to the knot at the number of control
    // points, index 5: 30 to 50.
    EXPECT_EQ(c.GetFirstParameter(), 30.0);
    EXPECT_EQ(c.GetLastParameter(), 50.0);

    // References, not copies: a knot written afterwards shows through.
    const double& first = c.GetFirstParameter();
    const double& last = c.GetLastParameter();
    EXPECT_EQ(&first, &c.GetKnot(3));
    EXPECT_EQ(&last, &c.GetKnot(5));
    c.Knot(3) = 31;
    c.Knot(5) = 49;
    EXPECT_EQ(c.GetKnot(3), 31.0);
    EXPECT_EQ(first, 31.0);
    EXPECT_EQ(last, 49.0);
}

TEST(CurveAccessors, SplineCountsAndWeights)
{
    const E3POINT points[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    util::ref_ptr<DxfSpline> s(new DxfSpline(points, 4, sizeof(E3POINT), knots, 3));
    // Fixes the return type at compile time; another integer type would stop the build here.
    static_assert(std::is_same_v<decltype(s->GetNumFitPoints()), uint64_t>);
    EXPECT_EQ(s->GetNumFitPoints(), 0u);
    ASSERT_EQ(s->GetNumControlPoints(), 4);
    // The constructor was given no weights, so each one reads as 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s->GetWeight(i), 1.0) << i;
}

TEST(TrafficLightTable, ResetEmptiesTheTableAndKeepsItsStorage)
{
    auto& table = CDxfTrafficLight::GetGlobTrafficLights();
    for (int i = 0; i < 3; ++i) {
        CTrafficLightUnit plan;
        plan.m_strName = L"plan";
        plan.m_Phases.PushBack(CTrafficLightDef{});
        table.push_back(plan);
    }
    // Taken while the table still holds its entries, to show that the reset drops the entries but
    // not the memory.
    const size_t capacity = table.capacity();
    ResetGlobTrafficLightDefinition();
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.capacity(), capacity);
    // A reset of a table that is already empty must do no harm, through the free function or the
    // static member.
    ResetGlobTrafficLightDefinition();
    CDxfTrafficLight::ResetGlobTrafficLightDefinition();
    EXPECT_TRUE(table.empty());
}

TEST(TransformRoot, PlainEntitiesAnswerThemselves)
{
    util::ref_ptr<Entity> entities[] = {util::ref_ptr<Entity>(new CDxfLine), util::ref_ptr<Entity>(new CDxfArc),
                                        util::ref_ptr<Entity>(new BlockRef)};
    for (auto& e : entities) {
        // The answer is the entity itself for both values of the flag, even for a block reference.
        EXPECT_EQ(e->GetTransformRoot(false), e.get());
        EXPECT_EQ(e->GetTransformRoot(true), e.get());
    }
}

TEST(DumpFile, HoldsNoFile)
{
    CDumpFile dump;
    CDumpFile copy = dump;
    // Copying, assigning and dumping leave the handle null.
    copy = dump;
    copy.Dump();
    EXPECT_EQ(copy.GetFileHandle(), nullptr);
}

} // namespace
