/*
 * Tests the arrows that show a vehicle's axle loads, masses, single loads and coupling load, first
 * as plain data and then as drawing calls. The fixture fills two equal cars with round numbers, a
 * test changes the few values it needs, and AxleLoadArrows turns the car into a list of arrows
 * with text, tail, tip and colour. Colour tells the kinds apart, so most tests filter the list
 * with OfColor. The last two tests cover the recorded drawing under the vehicle's transform and
 * the text format.
 */
#include "program/model/vehicledata/AxleLoadArrows.h"

#include "platform/gdi/Gdi.h"
#include "program/model/vehicle/Car.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <cmath>

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr uint32_t kRed = gdi::RGB(255, 0, 0), kBlue = gdi::RGB(0, 0, 255), kViolet = gdi::RGB(132, 112, 255),
                   kGreen = gdi::RGB(0, 255, 0);

// Two axles at x = 1.25 and -1.25 m, track 1.5 m, loads of 7848 N and 5886 N.
class AxleLoadArrowsTest : public CarTest {
protected:
    // Both cars are in the list, so car 0 can tow car 1. MakeCar runs first because the values
    // below replace some of what it sets.
    AxleLoadArrowsTest()
    {
        g_nCars = 2;
        for (int c = 0; c < 2; ++c) {
            CCar& car = g_Cars[c];
            MakeCar(car);
            car.m_nWheels = 4;
            car.m_AxleData.axleDist[0] = 2.5;
            const double x[4] = {1.25, 1.25, -1.25, -1.25}, y[4] = {0.75, -0.75, 0.75, -0.75};
            const double fz[4] = {3924.0, 3924.0, 2943.0, 2943.0};
            for (int w = 0; w < 4; ++w) {
                car.m_dWheelX[w] = x[w];
                car.m_dWheelY[w] = y[w];
                // An axle's mass is the sum of its two wheel loads over 9.81: 2 · 3924 / 9.81 =
                // 800 kg in front and 2 · 2943 / 9.81 = 600 kg behind.
                car.m_WheelState[w].fz = fz[w];
            }
            car.m_AxleData.emptyMass = 1300.0;
            // The 100 kg above the empty mass are what makes the separate total mass arrow appear.
            car.m_dMass = 1400.0;
            car.m_AxleData.cogPos = 45.0;
            car.m_AxleData.loadedCogPos = 50.0;
        }
    }

    // Keeps the order of the list, which the tests rely on: red arrows come axle by axle, with the
    // coupling arrow after them.
    static std::vector<AxleLoadArrow> OfColor(const std::vector<AxleLoadArrow>& all, uint32_t color)
    {
        std::vector<AxleLoadArrow> out;
        for (const AxleLoadArrow& a : all)
            if (a.color == color) out.push_back(a);
        return out;
    }
};

TEST_F(AxleLoadArrowsTest, AxleAndMassArrows)
{
    const std::vector<AxleLoadArrow> arrows = AxleLoadArrows(g_Cars[0]);
    const auto axles = OfColor(arrows, kRed);
    ASSERT_EQ(axles.size(), 2u);
    EXPECT_EQ(axles[0].text, L"800 kg");
    EXPECT_EQ(axles[1].text, L"600 kg");
    // Up to the left wheel's contact point.
    EXPECT_EQ(axles[0].tail, Tensa::Vector3d(1.25, 0.75, -1.0));
    EXPECT_EQ(axles[0].tip, Tensa::Vector3d(1.25, 0.75, 0.0));
    EXPECT_EQ(axles[1].tip, Tensa::Vector3d(-1.25, 0.75, 0.0));

    const auto empty = OfColor(arrows, kBlue);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].text, L"1300 kg");
    const double x = g_Cars[0].GetCOGPosition(1) - g_Cars[0].GetCOGPosition(0);
    // The two centre of gravity settings, 45 and 50, must give different positions. With an offset
    // of zero, the checks below would also pass for an arrow that ignores it.
    EXPECT_NE(x, 0.0);
    EXPECT_EQ(empty[0].tail, Tensa::Vector3d(x, 0.0, 0.3 + 2.5));
    EXPECT_EQ(empty[0].tip, Tensa::Vector3d(x, 0.0, 0.3 + 1.5));

    const auto total = OfColor(arrows, kViolet);
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(total[0].text, L"1400 kg");
    // The total mass arrow is also 1 m long but stands 0.3 m higher than the empty mass arrow,
    // whose tail is at 2.8 m.
    EXPECT_NEAR(total[0].tail.z, 3.1, 1e-12);
    EXPECT_NEAR(total[0].tip.z, 2.1, 1e-12);
    EXPECT_EQ(total[0].tail.x, 0.0);
    EXPECT_TRUE(OfColor(arrows, kGreen).empty());
}

TEST_F(AxleLoadArrowsTest, MassWithinOneKilogramShowsOnlyTheEmptyMass)
{
    // The limit of one kilogram is inclusive and holds in both directions, so 1299 and 1301 still
    // count as empty.
    for (double mass : {1300.0, 1301.0, 1299.0}) {
        g_Cars[0].m_dMass = mass;
        const auto arrows = AxleLoadArrows(g_Cars[0]);
        EXPECT_EQ(OfColor(arrows, kBlue).size(), 1u) << mass;
        EXPECT_TRUE(OfColor(arrows, kViolet).empty()) << mass;
    }
    g_Cars[0].m_dMass = 1301.5;
    EXPECT_EQ(OfColor(AxleLoadArrows(g_Cars[0]), kViolet).size(), 1u);
}

TEST_F(AxleLoadArrowsTest, OneWheelHasNoAxleArrowAndSumZero)
{
    CCar& car = g_Cars[0];
    car.m_nWheels = 1;
    // Car 1 is a valid towed vehicle, so the coupling arrow appears even though no axle
    // contributes to the sum.
    car.m_nTowedTrailer = 1;
    const auto red = OfColor(AxleLoadArrows(car), kRed);
    // Only the coupling arrow, carrying S - empty mass with S = 0.
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].text, L"-1300 kg");
    EXPECT_EQ(red[0].tip.z, 1.5);
}

TEST_F(AxleLoadArrowsTest, LoadsStandBehindTheFirstAxle)
{
    CLoadObject load;
    // The load's x counts backwards from the first axle, so 0.8 m puts the arrow at 1.25 - 0.8 =
    // 0.45 m in the car's own coordinates.
    load.x = 0.8;
    load.mass = 75.4;
    g_Cars[0].m_AxleData.loads.push_back(load);
    const auto green = OfColor(AxleLoadArrows(g_Cars[0]), kGreen);
    ASSERT_EQ(green.size(), 1u);
    EXPECT_EQ(green[0].text, L"75 kg");
    EXPECT_EQ(green[0].tail, Tensa::Vector3d(1.25 - 0.8, 0.0, 2.5));
    EXPECT_EQ(green[0].tip, Tensa::Vector3d(1.25 - 0.8, 0.0, 1.5));
}

TEST_F(AxleLoadArrowsTest, CouplingArrowOnlyForATowedVehicleInTheList)
{
    CCar& tractor = g_Cars[0];
    g_Cars[1].m_dHitchOverhang = 0.3;
    struct Case {
        int towed;
        uint16_t type;
        // With two cars in the list, index 2 is the first one past its end and -1 lies before it.
        // The last case has a valid index, but a vehicle of type 5 gets no coupling arrow.
        bool shown;
    } cases[] = {{1, 0, true}, {5, 0, false}, {2, 0, false}, {-1, 0, false}, {1, 5, false}};
    for (const Case& c : cases) {
        tractor.m_nTowedTrailer = c.towed;
        tractor.m_nType = c.type;
        const auto red = OfColor(AxleLoadArrows(tractor), kRed);
        const size_t axles = 2;
        ASSERT_EQ(red.size(), axles + (c.shown ? 1 : 0)) << c.towed << " " << c.type;
        if (!c.shown) continue;
        // S = 800 + 600 kg, less the empty mass.
        EXPECT_EQ(red[2].text, L"100 kg");
        // The front end is at 1.25 + 0.9 = 2.15 m, the rear end 4.5 m behind it at -2.35 m, and
        // the hitch another 0.3 m back at -2.65 m.
        EXPECT_DOUBLE_EQ(red[2].tail.x, 1.25 + 0.9 - 4.5 - 0.3);
        EXPECT_EQ(red[2].tail.z, 2.5);
    }
}

TEST_F(AxleLoadArrowsTest, DrawnUnderEachVehiclesTransform)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.m_dCogHeight = 0.5;
    // The centre of gravity stands at its own height above the ground, so the wheel contact points
    // come out at world z = 0.
    car.GetDynParams().SetPos(10.0, 0.0, 0.5);
    car.GetDynParams().SetPhi(0.0, 0.0, M_PI / 2);
    Zeichna::RecordingDrawContext dc;
    DrawAxleLoadArrows(nullptr, dc);
    ASSERT_FALSE(dc.calls.empty());
    EXPECT_EQ(dc.calls.front().op, "BeginDraw");
    EXPECT_EQ(dc.calls.back().op, "EndDraw");

    const auto texts = dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 4u); // two axles, empty mass, total mass
    EXPECT_EQ(texts[0]->text, L"800 kg");
    EXPECT_EQ(texts[3]->text, L"1400 kg");
    // The first head points at the front left wheel's contact point, which
    // the quarter turn puts at (10 - 0.75, 1.25, 0).
    const auto polygons = dc.Find("DrawPolygon");
    // Two polygons for each of the four arrows; the second one of an arrow is its head, and the
    // head's first point is the tip.
    ASSERT_EQ(polygons.size(), 8u);
    const Tensa::Vector3d tip = polygons[1]->model[0];
    EXPECT_NEAR(tip.x, 9.25, 1e-5);
    EXPECT_NEAR(tip.y, 1.25, 1e-5);
    EXPECT_NEAR(tip.z, 0.0, 1e-5);
}

// The text is rounded to whole kilograms and has no thousands separators. The value 1e300 needs
// 301 digits plus the three characters of the unit, so the length must not be capped by a small
// buffer.
TEST(AxleLoadText, WholeKilogramsInTheCLocale)
{
    EXPECT_EQ(AxleLoadText(799.6), L"800 kg");
    EXPECT_EQ(AxleLoadText(1234567.0), L"1234567 kg");
    EXPECT_EQ(AxleLoadText(-12.4), L"-12 kg");
    EXPECT_EQ(AxleLoadText(1e300).size(), 301u + 3u);
    EXPECT_EQ(AxleLoadText(std::numeric_limits<double>::quiet_NaN()), L"nan kg");
}

} // namespace
