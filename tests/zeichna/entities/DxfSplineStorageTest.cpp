/*
 * Compares the stored bytes of a spline with records built by hand, loads them back, and checks
 * what reaches the DXF writer. A record is a series of tagged fields closed by a 0 byte; fields at
 * their defaults are left out, while the curve is written even when empty. Loading must take the
 * tags in any order and must leave the spline as it was when a record is damaged. The hand-off to
 * the writer turns plane coordinates into world coordinates.
 */
#include "tests/zeichna/entities/SplineTestSupport.h"

#include "zeichna/entities/DxfOutSplineObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zeichna;
using namespace spline_test;
using symbol_test::Bytes;
using symbol_test::Le32;
using symbol_test::LeFloat;
using symbol_test::Load;
using symbol_test::Store;

namespace {

// The entity's and the common object's records, both empty.
const std::string kHead = Bytes({0, 0});
// The curve record of a curve without control points: degree 0, no points, one knot.
const std::string kEmptyCurve = Bytes({1}) + Le32(0) + Bytes({2}) + Le32(0) + LeDouble(0.0) + Bytes({0});

// Fit points are stored as three floats, 12 bytes each, unlike the curve, the tangents and the
// normal, which are stored as doubles.
std::string Floats(float x, float y, float z)
{
    return LeFloat(x) + LeFloat(y) + LeFloat(z);
}

} // namespace

TEST(DxfSplineStorage, NewSplineStoresOnlyItsCurve)
{
    util::ref_ptr<DxfSpline> s(new DxfSpline);
    const std::string bytes = Store([&](fw::CArchive& ar) { s->Serialize(ar); });
    // Between the two heads and the end byte there is only tag 10, the curve.
    EXPECT_EQ(bytes, kHead + Bytes({10}) + kEmptyCurve + Bytes({0}));
    util::ref_ptr<DxfSpline> back(new DxfSpline);
    Load(bytes, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetSplineFlags(), 0);
    EXPECT_EQ(back->GetNumFitPoints(), 0u);
    EXPECT_EQ(back->GetNormal(), V3d(0, 0, 1));
    EXPECT_EQ(back->GetNumControlPoints(), 0);
    // A field missing from the record leaves the default of the new object in place.
    EXPECT_EQ(back->GetDimTextHeight(), 0.6f);
}

TEST(DxfSplineStorage, EveryFieldInItsTag)
{
    // Each value set below differs from its default, as a default would not be written and its tag
    // would go untested. The spline is not planar, so the new normal does not change the stored
    // points.
    auto s = Fit({V3f(0, 0, 0), V3f(3, 4, 0)});
    s->SetSplineFlags(DxfSpline::SplinePeriodic | DxfSpline::SplineLinear);
    s->SetFitTolerance(0.5);
    s->SetStartTangent(V3d(1, 0, 0));
    s->SetNormal(V3d(0, 1, 0));
    s->SetDimTextHeight(1.0f);
    s->SetDimArrowLength(0.5f);
    ASSERT_TRUE(s->GetFlags() & DxfSpline::FlagRefitPending);
    const std::string bytes = Store([&](fw::CArchive& ar) { s->Serialize(ar); });
    // Storing refits first; two points make the same straight line again.
    EXPECT_FALSE(s->GetFlags() & DxfSpline::FlagRefitPending);
    // Degree 1 and two control points imply 2 + 1 + 1 = 4 knots. Each control point then takes
    // four doubles, the last being its weight.
    const std::string curve = Bytes({1}) + Le32(1) + Bytes({2}) + Le32(2) + Doubles({0, 0, 1, 1}) +
                              Doubles({0, 0, 0, 1, 3, 4, 0, 1}) + Bytes({0});
    // The flags 0x12 are stored in two bytes, and the tags come in rising order.
    EXPECT_EQ(bytes, kHead + Bytes({1}) + Le16(0x12) + Bytes({2}) + Le32(2) + Floats(0, 0, 0) + Floats(3, 4, 0) +
                         Bytes({3}) + LeDouble(0.5) + Bytes({4}) + Doubles({1, 0, 0}) + Bytes({6}) +
                         Doubles({0, 1, 0}) + Bytes({10}) + curve + Bytes({11}) + LeFloat(1.0f) + Bytes({12}) +
                         LeFloat(0.5f) + Bytes({0}));

    // Tags in another order load all the same, without a refit.
    const std::string shuffled = kHead + Bytes({12}) + LeFloat(0.5f) + Bytes({10}) + curve + Bytes({6}) +
                                 Doubles({0, 1, 0}) + Bytes({2}) + Le32(2) + Floats(0, 0, 0) + Floats(3, 4, 0) +
                                 Bytes({1}) + Le16(0x12) + Bytes({0});
    // The curve comes before the fit points here. Reading fit points must neither discard a curve
    // already read nor ask for a new fit.
    util::ref_ptr<DxfSpline> back(new DxfSpline);
    Load(shuffled, [&](fw::CArchive& ar) { back->Serialize(ar); });
    EXPECT_EQ(back->GetSplineFlags(), 0x12);
    EXPECT_EQ(back->GetFitPoint(1), V3d(3, 4, 0));
    EXPECT_EQ(back->GetNormal(), V3d(0, 1, 0));
    EXPECT_EQ(back->GetDegree(), 1);
    EXPECT_EQ(back->GetControlPoint(1), V3d(3, 4, 0));
    EXPECT_EQ(back->GetDimArrowLength(), 0.5f);
    // Tag 11 is missing from the shuffled record, so the text height keeps its default.
    EXPECT_EQ(back->GetDimTextHeight(), 0.6f);
    EXPECT_FALSE(back->GetFlags() & DxfSpline::FlagRefitPending);
}

TEST(DxfSplineStorage, DamagedRecordsChangeNothing)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The large count would need 0xFFFFFFFF times 12 bytes, more than 32 bits can hold, so it has
    // to be refused before it serves as a size. The short curve needs four knots but has bytes for
    // only two. The last record holds a good tolerance and lacks just the end byte.
    const std::vector<Case> cases = {
        {"unknown tag", kHead + Bytes({7, 0})},
        {"more fit points than bytes", kHead + Bytes({2}) + Le32(1000) + Floats(1, 1, 1) + Bytes({0})},
        {"fit count beyond any file", kHead + Bytes({2}) + Le32(0xFFFFFFFFu) + Bytes({0})},
        {"zero normal", kHead + Bytes({6}) + Doubles({0, 0, 0}) + Bytes({0})},
        {"knots cut short", kHead + Bytes({10, 1}) + Le32(1) + Bytes({2}) + Le32(2) + Doubles({0, 0}) + Bytes({0})},
        {"no end tag", kHead + Bytes({3}) + LeDouble(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Fit({V3f(0, 0, 0), V3f(1, 1, 0), V3f(2, 0, 0)});
        EXPECT_THROW(Load(c.bytes, [&](fw::CArchive& ar) { s->Serialize(ar); }), fw::ArchiveException);
        EXPECT_EQ(s->GetNumFitPoints(), 3u);
        // The record without an end tag has already delivered 2.0 when it fails. The old 0.0 shows
        // that values read are not applied before the whole record is through.
        EXPECT_EQ(s->GetFitTolerance(), 0.0);
        EXPECT_EQ(s->GetNormal(), V3d(0, 0, 1));
        EXPECT_EQ(s->GetDegree(), 2);
        EXPECT_EQ(s->GetNumControlPoints(), 3);
    }
}

TEST(DxfSplineStorage, HandOffToTheDxfWriterInWorldCoordinates)
{
    const std::vector<V3f> wall = {V3f(2, 0, 0), V3f(2, 1, 1), V3f(2, 3, 0), V3f(2, 4, 2)};
    auto s = Fit(wall, false, V3d(0, 1, 0));
    // The normal is set before the planar flag, as the flag converts the points to the frame of
    // the current normal.
    s->SetNormal(V3d(1, 0, 0));
    s->SetPlanar(true);
    // This edit comes last: it makes the spline rational and gives up the fit points, so the fit
    // has to be done by then.
    s->SetWeight(1, 2.0);
    util::ref_ptr<dxfout::EntityObject> out(s->DxfOut());
    // The reference held by out keeps the object alive; spline is only a view of it.
    auto* spline = dynamic_cast<dxfout::SplineObject*>(out.get());
    ASSERT_TRUE(spline);
    EXPECT_STREQ(spline->GetTypeWord(), "SPLINE");
    EXPECT_EQ(spline->GetKind(), dxfout::EntityObject::KindSpline);
    EXPECT_EQ(spline->m_nFlags, DxfSpline::SplinePlanar | DxfSpline::SplineRational);
    // Five control points + degree 3 + 1 give the nine knots checked next.
    EXPECT_EQ(spline->m_nDegree, 3);
    // Four points and a start derivative: five control points.
    EXPECT_EQ(spline->m_knots.size(), 9u);
    ASSERT_EQ(spline->m_controlPoints.size(), 5u);
    // The first and last control points of the fitted cubic are its end fit points.
    EXPECT_LT(Distance(spline->m_controlPoints[0], V3d(2, 0, 0)), 1e-6);
    EXPECT_LT(Distance(spline->m_controlPoints[4], V3d(2, 4, 2)), 1e-6);
    EXPECT_EQ(spline->m_weights[1], 2.0);
    EXPECT_TRUE(spline->m_fitPoints.empty()); // a weight edit dropped the fit data
    EXPECT_EQ(spline->m_normal, V3d(1, 0, 0));

    // The same spline without the weight edit keeps its fit data, so that their conversion can be
    // checked too.
    auto fitted = Fit(wall, false, V3d(0, 1, 0));
    fitted->SetNormal(V3d(1, 0, 0));
    fitted->SetPlanar(true);
    util::ref_ptr<dxfout::EntityObject> out2(fitted->DxfOut());
    auto* withFit = dynamic_cast<dxfout::SplineObject*>(out2.get());
    ASSERT_TRUE(withFit);
    ASSERT_EQ(withFit->m_fitPoints.size(), 4u);
    EXPECT_LT(Distance(V3d(withFit->m_fitPoints[1]), V3d(2, 1, 1)), 1e-6);
    EXPECT_LT(Distance(withFit->m_startTangent, V3d(0, 1, 0)), 1e-12);
    Tensa::AffineTransformation3d shift;
    shift.translation = V3d(1, 0, 0);
    // A tangent is a direction: the shift moves the fit point from x = 2 to x = 3 and must leave
    // the tangent alone.
    withFit->Transform(shift);
    EXPECT_LT(Distance(V3d(withFit->m_fitPoints[1]), V3d(3, 1, 1)), 1e-6);
    EXPECT_LT(Distance(withFit->m_startTangent, V3d(0, 1, 0)), 1e-12);
}
