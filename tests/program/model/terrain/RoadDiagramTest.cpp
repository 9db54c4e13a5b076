/*
 * Checks the rules behind the road diagram: which kinds of curve a road offers, how the visible
 * window is rounded, how the axes are labelled, and which curves, spacings and flags belong to a
 * kind. A kind is the key to nearly all of these functions. The window from WorldWindow is what
 * YLabel and XLabel divide into five labels, so its rounding decides whether they come out as
 * round numbers. Windows stay in metres, and a factor converts them to the displayed unit.
 */
#include "program/model/terrain/RoadDiagram.h"

#include "platform/fw/Profile.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/terrain/SlopeCurve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace road_diagram;
using Zeichna::fRect;

namespace {

class RoadDiagram : public ::testing::Test {
protected:
    RoadDiagram() { fw::SetAppProfile(&m_profile); }
    ~RoadDiagram() override { fw::SetAppProfile(nullptr); }

    fw::Profile m_profile;
    RoadList m_roads;
};

std::vector<int32_t> Kinds(const CRoadParams& road)
{
    std::vector<int32_t> kinds;
    for (const Offer& o : OfferedKinds(road)) kinds.push_back(o.kind);
    return kinds;
}

constexpr double kFeetPerMetre = 1.0 / 0.3048;

} // namespace

TEST_F(RoadDiagram, OfferedKindsFollowTheAxisModeAndTheSlopeProfile)
{
    // A new road starts in the axis mode that offers radius and curvature; modes 1 and 2 drop both
    // and keep the rest in order.
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    EXPECT_EQ(Kinds(*road), (std::vector<int32_t>{KindRadius, KindCurvature, KindElevation, KindRotation, KindWidth,
                                                  KindSlopeAngle}));
    EXPECT_EQ(OfferedKinds(*road)[1].textId, 163u);
    for (int32_t mode : {1, 2}) {
        road->m_nAxisMode = mode;
        EXPECT_EQ(Kinds(*road), (std::vector<int32_t>{KindElevation, KindRotation, KindWidth, KindSlopeAngle}));
    }
    // The slope profile takes the last place, where the slope angle stood. The mode is still 2
    // from the loop.
    road->m_bUseSProfile = 1;
    EXPECT_EQ(Kinds(*road).back(), KindSlopeProfile);
    EXPECT_EQ(OfferedKinds(*road).back().textId, 174u);
}

// The half range is 1.2 times the larger of the top and bottom magnitudes, rounded up in the
// displayed unit and converted back to metres. The length is rounded without the 1.2, so 100 stays
// 100. The left edge passes through: an extent from 10 to 70 gives 10 to 100, as the right end is
// rounded and not the distance of 60.
TEST_F(RoadDiagram, WorldWindowIsASymmetricOneTwoFiveRange)
{
    struct Case {
        const char* name;
        int32_t kind;
        fRect extent; // left, top, right, bottom
        double factor;
        fRect expected;
    } cases[] = {
        // 1.2 × 0.3 is below the smallest half range 1.
        {"elevation within 0.3", KindElevation, {0, 0.3f, 100, -0.3f}, 1.0, {0, 1, 100.0001f, -1}},
        // 1.2 × 4.3 = 5.16 becomes 10, and the bottom follows.
        {"elevation up to 4.3", KindElevation, {0, 4.3f, 100, 0}, 1.0, {0, 10, 100.0001f, -10}},
        // The library's 1-2-5 steps take 5 itself up to 10.
        {"flat radius", KindRadius, {0, 0, 100, 0}, 1.0, {0, 10, 100.0001f, -10}},
        // 1.2 × 80 = 96 becomes 100; the length 70 becomes 100.
        {"radius down to -80", KindRadius, {10, 0, 70, -80}, 1.0, {10, 100, 100.0001f, -100}},
        // 0.012 × 100 = 1.2 becomes 2: 0.02; the bottom -0.001 × 100 stays -0.1.
        {"curvature", KindCurvature, {0, 0.01f, 100, 0}, 1.0, {0, 0.02f, 100.0001f, -0.02f}},
        // 100 m are 328.08 ft, which become 500 ft = 152.4 m; the half range
        // 1 m = 3.28 ft becomes 5 ft = 1.524 m.
        {"imperial length", KindElevation, {0, 0.3f, 100, 0}, kFeetPerMetre, {0, 1.524f, 152.4001f, -1.524f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const fRect w = WorldWindow(k.extent, k.kind, k.factor);
        EXPECT_FLOAT_EQ(w.left, k.expected.left);
        EXPECT_NEAR(w.right, k.expected.right, 1e-3);
        EXPECT_NEAR(w.top, k.expected.top, 1e-5);
        EXPECT_NEAR(w.bottom, k.expected.bottom, 1e-5);
    }
}

TEST_F(RoadDiagram, AxisLabels)
{
    // Label 0 is at the bottom and label 4 at the top, a quarter of the window apart: from -10 to
    // 10 the step is 5.
    const auto ys = [](const fRect& w, int32_t kind, double f) {
        std::vector<std::wstring> labels;
        for (int i = 0; i < 5; ++i) labels.push_back(YLabel(w, i, kind, f, L"straight"));
        return labels;
    };
    using L = std::vector<std::wstring>;
    EXPECT_EQ(ys({0, 1, 100, -1}, KindElevation, 1.0), (L{L"-1.00", L"-0.50", L"0.00", L"0.50", L"1.00"}));
    EXPECT_EQ(ys({0, 10, 100, -10}, KindElevation, 1.0), (L{L"-10.0", L"-5.0", L"0.0", L"5.0", L"10.0"}));
    // The middle label of a radius axis is the given word instead of a number, since a radius of 0
    // stands for a straight road.
    EXPECT_EQ(ys({0, 5, 100, -5}, KindRadius, 1.0), (L{L"-5.0", L"-2.5", L"straight", L"2.5", L"5.0"}));
    // Cross-fall shows percent; a step of 0.05 takes three decimals.
    EXPECT_EQ(ys({0, 0.1f, 100, -0.1f}, KindRotation, 1.0)[4], L"10.000");
    // Curvature labels are per length unit: 1/m in feet is smaller.
    EXPECT_EQ(ys({0, 0.02f, 100, -0.02f}, KindCurvature, kFeetPerMetre)[4], L"0.006");

    std::vector<std::wstring> xs;
    for (int i = 0; i < 5; ++i) xs.push_back(XLabel({0, 1, 100.0001f, -1}, i, 1.0));
    EXPECT_EQ(xs, (L{L"0.0", L"25.0", L"50.0", L"75.0", L"100.0"}));
    // 152.4001 m times 3.2808 is 500.0003 ft, so the small surplus on the right edge vanishes in
    // the one decimal.
    EXPECT_EQ(XLabel({0, 1, 152.4001f, -1}, 4, kFeetPerMetre), L"500.0");
}

TEST_F(RoadDiagram, KindsReachTheirCurvesSpacingsAndFlags)
{
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->InitDefaultProfiles();
    // Comparing addresses shows that the road's own member is returned and not a copy, so a change
    // made through it reaches the road.
    EXPECT_EQ(&DrawingOf(*road, KindCurvature), &road->m_AxisDraw);
    EXPECT_EQ(FirstCurve(*road, KindRadius)->GetProfileType(), SlopeCurve::ProfileRadius);
    EXPECT_EQ(SecondCurve(*road, KindCurvature)->GetProfileType(), SlopeCurve::ProfileCurvature);
    EXPECT_EQ(SecondCurve(*road, KindElevation), nullptr);

    // Radius and curvature share the axis pair, so showing one must hide the other. Calling it
    // both ways round proves that an earlier flag is reset.
    ShowCurves(*road, KindRadius);
    EXPECT_FALSE(road->GetAxisCurve(0)->IsHidden());
    EXPECT_TRUE(road->GetAxisCurve(1)->IsHidden());
    ShowCurves(*road, KindCurvature);
    EXPECT_TRUE(road->GetAxisCurve(0)->IsHidden());
    EXPECT_FALSE(road->GetAxisCurve(1)->IsHidden());
    // For the slope profile the road's side flag, not the kind, selects which of the two curves is
    // visible.
    road->m_bBSLeft = 1;
    ShowCurves(*road, KindSlopeProfile);
    EXPECT_FALSE(road->GetSlopeProfileCurve(0)->IsHidden());
    EXPECT_TRUE(road->GetSlopeProfileCurve(1)->IsHidden());

    EXPECT_EQ(PointSpacing(*road, KindSlopeProfile), 1.0f);
    // Setting the spacing also resamples the curve: 100 m / 5 m + 1 = 21 points.
    SetPointSpacing(*road, KindElevation, 5.0f);
    EXPECT_EQ(road->m_fDiaResolutionIncl, 5.0f);
    EXPECT_EQ(road->GetElevationCurve()->GetNumPoints(), 21); // 0, 5, ..., 100
    EXPECT_EQ(LeftEqualsRight(*road, KindWidth), &road->m_bWidthLEquR);
    EXPECT_EQ(LeftEqualsRight(*road, KindElevation), nullptr);

    // 910 is the common mask. Elevation lacks bit 512 (910 - 512 = 398), rotation adds 16 (926),
    // and the slope angle adds 16 and 64 (990).
    const struct {
        int32_t kind;
        int32_t mask;
    } masks[] = {{KindElevation, 398}, {KindRotation, 926},     {KindSlopeAngle, 990}, {KindRadius, 910},
                 {KindWidth, 910},     {KindSlopeProfile, 910}, {KindCurvature, 910}};
    for (const auto& m : masks) EXPECT_EQ(ChangeSelectionMask(m.kind), m.mask) << m.kind;
}
