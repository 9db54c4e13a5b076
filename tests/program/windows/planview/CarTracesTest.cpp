/*
 * Checks the lines that DrawCarTraces draws between the recorded steps of a vehicle, and the path
 * drawn by DrawFollowPath. Steps fills the car with data sets, bits of m_RefreshMode choose which
 * traces appear, and the tests count the recorded lines by pen colour. A traced point gives one
 * line fewer than it has steps in range. The data sets stay on the car until the next call of
 * Steps, so several drawings can share them.
 */
#include "program/windows/planview/CarTraces.h"
#include "tests/program/windows/planview/PlanViewTestSupport.h"

#include <numbers>

namespace {

using V3 = Tensa::Vector3d;

class Traces : public PlanViewTest {
protected:
    // Steps at the given times along x, every wheel loaded with Fz and µ and
    // pushing with Fx.
    static void Steps(CCar& car, std::initializer_list<double> times, double fx = 0, double roll = 0)
    {
        // Without this the new steps would be added to those of the previous case and the line
        // counts would grow.
        car.FreeAllDataSets();
        for (const double t : times) {
            CDataSet* set = car.CreateDataSet();
            set->time = t;
            set->pos = V3(10 * t, 0, 0.5);
            set->phi = V3(roll, 0, 0);
            for (int i = 0; i < 4; ++i) {
                set->wheelState[i].fz = 4000;
                set->wheelState[i].fx = fx;
                set->mu[i] = 0.8;
            }
            car.AddDataSetAtEnd(set);
        }
    }
    // Counts lines by exact pen colour, wherever they lie. This separates the traces of wheels
    // that have their own colours.
    size_t LinesOf(uint32_t color) const
    {
        size_t n = 0;
        for (const auto& [c, pen] : WithPens("DrawLine")) n += pen == color;
        return n;
    }
};

// Bit 11 shows the path of the centre of gravity. Three steps make two lines; with tMax = 0.1 the
// steps at 0 and 0.1 count and make one.
TEST_F(Traces, CentreOfGravityFromTheSecondStepUpToTMax)
{
    CCar& car = WorkedExample(0);
    Refresh().m_RefreshMode = 1u << 11;
    const struct {
        const char* what;
        std::initializer_list<double> times;
        double tMax;
        size_t lines;
    } cases[] = {
        {"three steps", {0.0, 0.1, 0.2}, 99, 2},
        {"one step", {0.0}, 99, 0},
        {"tMax on a step includes it", {0.0, 0.1, 0.2}, 0.1, 1},
        {"tMax before the first step", {0.0, 0.1, 0.2}, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Steps(car, c.times);
        m_dc.Clear();
        DrawCarTraces(m_dc, nullptr, c.tMax);
        EXPECT_EQ(m_dc.Find("DrawLine").size(), c.lines);
        // Matching the total and the count by colour shows that no other trace is drawn along with
        // this one.
        EXPECT_EQ(LinesOf(0x111111), c.lines);
    }
    Steps(car, {0.0, 0.1});
    m_dc.Clear();
    DrawCarTraces(m_dc, nullptr, 99);
    EXPECT_TRUE(HasLine(V3(0, 0, 0.5), V3(1, 0, 0.5)));
    // The vehicle's time offset counts towards tMax.
    car.m_dTimeOffset = 0.1;
    Steps(car, {0.0, 0.1, 0.2});
    m_dc.Clear();
    DrawCarTraces(m_dc, nullptr, 0.1);
    EXPECT_EQ(m_dc.Find("DrawLine").size(), 0u);
    // Occupants and, unless shown, deactivated vehicles have none.
    car.m_dTimeOffset = 0;
    Refresh().m_bShowInactiveCars = 0;
    // The three steps are still stored and tMax = 99 would allow two lines, so the empty result
    // comes from the deactivation.
    car.Deactivate();
    m_dc.Clear();
    DrawCarTraces(m_dc, nullptr, 99);
    EXPECT_TRUE(m_dc.Find("DrawLine").empty());
}

TEST_F(Traces, BodyCornersAtGroundLevel)
{
    CCar& car = WorkedExample(0);
    Refresh().m_RefreshMode = 1u << 16;
    Steps(car, {0.0, 0.1});
    DrawCarTraces(m_dc, nullptr, 99);
    // Two steps give one line for each of the four corners.
    EXPECT_EQ(LinesOf(0x222222), 4u);
    // Front left corner (2.25, 0.9) at the ground, z = 0.5 - 0.5, moving 1 m along x.
    EXPECT_TRUE(HasLine(V3(2.25, 0.9, 0), V3(3.25, 0.9, 0)));
    EXPECT_TRUE(HasLine(V3(-2.25, -0.9, 0), V3(-1.25, -0.9, 0)));
}

// Bit 10 alone shows whole wheel paths. Adding bit 12 limits them to the stretches where the tyre
// uses more than the limit, and an upside-down car leaves no marks.
TEST_F(Traces, TyreMarksWhereTheTyreUsesMoreThanTheLimit)
{
    CCar& car = WorkedExample(0);
    // A different colour for each wheel lets the checks after the loop count them separately.
    // Wheel 3 has a twin tyre, which makes five traces from four wheels.
    for (int i = 0; i < 4; ++i) car.m_WheelColors[i] = 0x300 + i;
    car.m_WheelData[3].twinTires = 1;
    car.m_WheelData[3].twinSpacing = 0.3;
    const struct {
        const char* what;
        uint32_t mode;
        double fx, roll;
        size_t lines;
    } cases[] = {
        // µ Fz = 0.8 x 4000 = 3200 N: Fx 3200 uses all of it (1.0 > 0.95), 2000 N only 0.625.
        {"marks at 3200 N", (1u << 10) | (1u << 12), 3200, 0, 5},
        {"none at 2000 N", (1u << 10) | (1u << 12), 2000, 0, 0},
        {"none upside down", (1u << 12), 3200, std::numbers::pi, 0},
        {"whole paths with bit 10 alone", (1u << 10), 0, 0, 5},
        {"no wheel bits", 0, 3200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Refresh().m_RefreshMode = c.mode;
        Steps(car, {0.0, 0.1}, c.fx, c.roll);
        m_dc.Clear();
        DrawCarTraces(m_dc, nullptr, 99);
        EXPECT_EQ(m_dc.Find("DrawLine").size(), c.lines);
    }
    // The wheel's own colour; the twin tyre of right wheel 3 lies 0.3 m further in.
    Refresh().m_RefreshMode = 1u << 10;
    m_dc.Clear();
    DrawCarTraces(m_dc, nullptr, 99);
    EXPECT_EQ(LinesOf(0x300), 1u);
    EXPECT_EQ(LinesOf(0x303), 2u);
    // Wheel 3 runs at y = -0.75, so its twin runs at -0.75 + 0.3 = -0.45, from x = -1.35 to -0.35.
    EXPECT_TRUE(HasLine(V3(-1.35, -0.45, 0), V3(-0.35, -0.45, 0)));
    // A wheel whose marks are switched off.
    car.SetShowTireMarks(0, false);
    m_dc.Clear();
    DrawCarTraces(m_dc, nullptr, 99);
    EXPECT_EQ(LinesOf(0x300), 0u);
}

// A single track point draws nothing. From two points on there is a curve, recorded as LineTo
// calls, with "A" at its start and "E" at its last point.
TEST_F(Traces, FollowPathWithStartAndEndLabels)
{
    CCar& car = WorkedExample(0);
    car.AddTrackPoint({0, 0});
    car.DrawFollowPath(m_dc, nullptr);
    EXPECT_TRUE(m_dc.Find("DrawTextW").empty());
    EXPECT_TRUE(m_dc.Find("LineTo").empty());
    car.AddTrackPoint({10, 0});
    car.AddTrackPoint({20, 5});
    m_dc.Clear();
    car.DrawFollowPath(m_dc, nullptr);
    const auto texts = m_dc.Find("DrawTextW");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, L"A");
    EXPECT_EQ(texts[1]->text, L"E");
    EXPECT_NEAR(texts[1]->model[0].x, 20, 1e-6);
    // The mask drops the top byte, so that just the colour itself is compared.
    EXPECT_EQ(m_dc.GetTextColor() & 0xFFFFFF, 0x222222u);
    EXPECT_FALSE(m_dc.Find("LineTo").empty());
    // No labels on paper.
    m_cdc.m_bPrinting = true;
    m_dc.Clear();
    car.DrawFollowPath(m_dc, nullptr);
    EXPECT_TRUE(m_dc.Find("DrawTextW").empty());
}

} // namespace
