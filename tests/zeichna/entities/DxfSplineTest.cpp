/*
 * Edits splines through their properties and checks the resulting state together with the changes
 * announced to listeners. A spline carries fit data and the curve made from them. Changing the fit
 * data marks the curve for a new fit, while editing the curve directly drops the fit data, which
 * no longer describe it. A RecordingListener attached before the edit shows which properties are
 * reported, and that edits without effect stay silent.
 */
#include "tests/zeichna/entities/SplineTestSupport.h"

#include "platform/util/CopyOp.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zeichna;
using namespace spline_test;
using symbol_test::RecordingListener;

namespace {

const std::vector<V3f> kFour = {V3f(0, 0, 0), V3f(1, 2, 0), V3f(3, 3, 0), V3f(5, 1, 0)};

// Gives a point type with weights, but with all weights 1, so the spline starts out as not
// rational. Its ends are clamped and it has no interior knot.
util::ref_ptr<DxfSpline> Bezier()
{
    const R3POINT points[4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}};
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    return util::ref_ptr<DxfSpline>(new DxfSpline(points, 4, sizeof(R3POINT), knots, 3));
}

} // namespace

TEST(DxfSpline, DefaultsAndConstruction)
{
    util::ref_ptr<DxfSpline> s(new DxfSpline);
    EXPECT_EQ(s->GetSplineFlags(), 0);
    EXPECT_EQ(s->GetNormal(), V3d(0, 0, 1));
    EXPECT_FALSE(s->HasNormal());
    EXPECT_EQ(s->GetDimTextHeight(), 0.6f);
    EXPECT_EQ(s->GetDimArrowLength(), 0.01f);
    EXPECT_EQ(s->GetNumControlPoints(), 0);
    EXPECT_FALSE(s->IsCurveConsistent());
    // The menu depends on the fit points: 0xF1 without them, 0xF0 for the fitted spline further
    // down.
    EXPECT_EQ(s->GetLocalMenuID(), 0xF1u);
    EXPECT_STREQ(s->GetRuntimeClass()->m_lpszClassName, "DxfSpline");

    const E2POINT plan[2] = {{0, 0}, {2, 0}};
    const double knots[4] = {0, 0, 1, 1};
    util::ref_ptr<DxfSpline> planar(new DxfSpline(plan, 2, sizeof(E2POINT), knots, 1));
    // Points without a z make the spline planar from the start.
    EXPECT_TRUE(planar->IsPlanar());
    const R2POINT weighted[2] = {{0, 0, 1}, {2, 0, 3}};
    util::ref_ptr<DxfSpline> rational(new DxfSpline(weighted, 2, sizeof(R2POINT), knots, 1));
    EXPECT_TRUE(rational->IsRational());
    // The coordinates passed in are the plain position, not already multiplied by the weight: (2,
    // 0) with weight 3 stays at x = 2.
    EXPECT_EQ(rational->GetControlPoint(1), V3d(2, 0, 0));
    EXPECT_EQ(rational->GetWeight(1), 3.0);

    auto fitted = Fit(kFour, true, V3d(1, 0, 0));
    EXPECT_TRUE(fitted->IsClosed());
    EXPECT_EQ(fitted->GetLocalMenuID(), 0xF0u);
    const util::ref_ptr<DxfSpline> copy(static_cast<DxfSpline*>(fitted->Clone(util::CopyOp())));
    EXPECT_EQ(copy->GetNumFitPoints(), 4u);
    EXPECT_EQ(copy->GetStartTangent(), V3d(1, 0, 0));
    EXPECT_EQ(copy->GetNumControlPoints(), fitted->GetNumControlPoints());
}

TEST(DxfSpline, FitPointEditing)
{
    auto s = Fit({V3f(0, 0, 0), V3f(4, 0, 0)});
    RecordingListener heard;
    ListenToSplineProperties(*s, heard);
    // A new point goes before the end: A, P, B.
    s->AddFitPoint(V3f(2, 1, 0));
    ASSERT_EQ(s->GetNumFitPoints(), 3u);
    EXPECT_EQ(s->GetFitPoint(1), V3d(2, 1, 0));
    EXPECT_EQ(s->GetEndPoint(), V3d(4, 0, 0));
    EXPECT_TRUE(s->GetFlags() & DxfSpline::FlagRefitPending);

    // Writes the value already there, as does the tolerance of 0 after it. The single announcement
    // comes from AddFitPoint.
    s->SetFitPoint(1, V3f(2, 1, 0));
    s->SetFitTolerance(0);
    EXPECT_EQ(heard.Ids(), (std::vector<int>{DxfSpline::PropFitPoints}));

    // The range reaches past the end, and all three points go.
    s->RemoveFitPoint(0, 5);
    EXPECT_EQ(s->GetNumFitPoints(), 0u);
    auto two = Fit({V3f(0, 0, 0), V3f(4, 0, 0)});
    // With just two points left the same call is refused.
    two->RemoveFitPoint(0, 5);
    EXPECT_EQ(two->GetNumFitPoints(), 2u);
    auto five = Fit({V3f(0, 0, 0), V3f(1, 0, 0), V3f(2, 0, 0), V3f(3, 0, 0), V3f(4, 0, 0)});
    five->RemoveLastFitPoint(2);
    ASSERT_EQ(five->GetNumFitPoints(), 3u);
    EXPECT_EQ(five->GetEndPoint(), V3d(2, 0, 0));
    // Four is more than the three points left, and the call removes nothing instead of as many as
    // it can.
    five->RemoveLastFitPoint(4);
    EXPECT_EQ(five->GetNumFitPoints(), 3u);
}

TEST(DxfSpline, ClosedStartTangentAlsoSetsTheEnd)
{
    auto s = Fit(kFour, true);
    RecordingListener heard;
    ListenToSplineProperties(*s, heard);
    s->SetStartTangent(V3d(0, 1, 0));
    // The end tangent changes along with the start but is not announced on its own.
    EXPECT_EQ(heard.Ids(), (std::vector<int>{DxfSpline::PropStartTangent}));
    EXPECT_EQ(s->GetStartTangent(), V3d(0, 1, 0));
    // A curve leaves against its start tangent and arrives along its end tangent. It passes
    // smoothly through the closing point only if the two are opposite.
    EXPECT_EQ(s->GetEndTangent(), V3d(0, -1, 0));
}

TEST(DxfSpline, PlanarFlagConvertsToThePlaneOfTheNormal)
{
    const std::vector<V3f> wall = {V3f(2, 0, 0), V3f(2, 1, 1), V3f(2, 3, 0), V3f(2, 4, 2)};
    auto s = Fit(wall);
    s->SetNormal(V3d(1, 0, 0));
    const V3d controlBefore = s->GetWorldControlPoint(1);
    RecordingListener heard;
    ListenToSplineProperties(*s, heard);
    s->SetPlanar(true);
    // The point lists are rewritten in the new frame, yet only the flag is announced, because the
    // curve stays where it is in the world.
    EXPECT_EQ(heard.Ids(), (std::vector<int>{DxfSpline::PropPlanar}));
    Tensa::Matrix3d m;
    m.ArbAxis(V3d(1, 0, 0));
    for (int i = 0; i < 4; ++i) {
        // Stored in the plane: the plane's z is the distance along the normal.
        EXPECT_NEAR(s->GetFitPoints()[i].z, 2.0, 1e-6);
        // GetFitPoint answers in world coordinates and GetFitPoints gives the stored ones. World
        // (2, 1, 1), for instance, is stored with z = 2.
        EXPECT_LT(Distance(s->GetFitPoint(i), V3d(wall[size_t(i)])), 1e-6);
    }
    EXPECT_LT(Distance(s->GetWorldControlPoint(1), controlBefore), 1e-12);

    // With the default normal (0, 0, 1) the plane's frame is the world's, so the stored floats
    // must not change at all.
    auto flat = Fit(kFour);
    const V3f stored = flat->GetFitPoints()[2];
    flat->SetPlanar(true);
    EXPECT_EQ(flat->GetFitPoints()[2], stored);
}

TEST(DxfSpline, ControlPointEditingDropsTheFitData)
{
    auto s = Fit(kFour, false, V3d(1, 0, 0));
    RecordingListener heard;
    ListenToSplineProperties(*s, heard);
    const V3d p = s->GetControlPoint(1);
    // Differences of 1e-6 in position and weight count as no change. Without that margin, writing
    // back a slightly rounded value would cost the spline its fit data.
    s->SetControlPoint(1, p + V3d(1e-6, -1e-6, 0), 1.0 + 1e-6);
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(s->GetNumFitPoints(), 4u);

    s->SetControlPoint(1, p + V3d(0, 1, 0));
    // The fit points and the tangent go as well, but only the control points are announced.
    EXPECT_EQ(heard.Ids(), (std::vector<int>{DxfSpline::PropControlPoints}));
    EXPECT_EQ(s->GetNumFitPoints(), 0u);
    EXPECT_EQ(s->GetStartTangent(), V3d());
    EXPECT_EQ(s->GetLocalMenuID(), 0xF1u);
}

TEST(DxfSpline, WeightsAndTheRationalFlag)
{
    auto s = Bezier();
    EXPECT_FALSE(s->IsRational());
    s->SetWeight(1, 2.0);
    EXPECT_TRUE(s->IsRational());
    EXPECT_EQ(s->GetControlPoint(1), V3d(1, 2, 0));
    // The curve keeps its points multiplied by the weight, y = 2 × 2 = 4, while the spline's own
    // getter divides again.
    EXPECT_EQ(s->GetCurve().GetControlPoint(1).y, 4.0);
    s->SetWeight(1, 1.0);
    // Cleared only when the next evaluation checks the weights.
    EXPECT_TRUE(s->IsRational());
    // Called for its side effect: evaluating looks at the weights and drops the flag once they are
    // all 1.
    s->GetPointAtParam(0.5);
    EXPECT_FALSE(s->IsRational());
}

TEST(DxfSpline, AddingAndRemovingControlPoints)
{
    auto s = Bezier();
    // The outermost removals, at 0 and at n - 2, are refused, so the count stays at 4.
    s->RemoveControlPoint(0);
    s->RemoveControlPoint(2); // n - 2
    EXPECT_EQ(s->GetNumControlPoints(), 4);

    const auto before = Bezier();
    // Inserting a knot leaves the shape alone but replaces the two inner control points by three:
    // (0.5, 1), (2, 2) and (3.5, 1).
    s->AddControlPoint(0.5);
    ASSERT_EQ(s->GetNumControlPoints(), 5);
    EXPECT_LT(Distance(s->GetPointAtParam(0.3), before->GetPointAtParam(0.3)), 1e-12);
    // The knot inserted at 0.5 is the one that goes: the curve is the Bézier again.
    s->GetBounds();
    // Taking out the point (2, 2) alone would not do: its neighbours have to move back to (1, 2)
    // and (3, 2) for the old curve to return.
    s->RemoveControlPoint(2);
    EXPECT_FALSE(s->AreBoundsValid());
    ASSERT_EQ(s->GetNumControlPoints(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_LT(Distance(s->GetControlPoint(i), before->GetControlPoint(i)), 1e-12);
    // The first knot after the clamped start would shorten the curve: refused.
    s->AddControlPoint(0.5);
    s->RemoveControlPoint(1);
    EXPECT_EQ(s->GetNumControlPoints(), 5);
}

TEST(DxfSpline, OnlyFitDataChangesAskForARefit)
{
    auto s = Fit(kFour);
    ASSERT_FALSE(s->GetFlags() & DxfSpline::FlagRefitPending);
    s->SetDimTextHeight(1.0f);
    // The normal and the dimension sizes play no part in the fit, so changing them leaves the
    // curve as it is.
    s->SetNormal(V3d(0, 1, 0));
    EXPECT_FALSE(s->GetFlags() & DxfSpline::FlagRefitPending);
    // Relies on the ids from PropFitPoints to PropPlanar being consecutive and all belonging to
    // the fit data; an unrelated id placed between them would fail here.
    for (int id = DxfSpline::PropFitPoints; id <= DxfSpline::PropPlanar; ++id) {
        // Clears the flag left by the previous pass, without which every id after the first would
        // pass unchecked.
        s->Refit();
        s->PropertyChanged(id, 0);
        EXPECT_TRUE(s->GetFlags() & DxfSpline::FlagRefitPending) << id;
    }
}
