/*
 * Checks the calculations around an impact: sharing deformation energy, setting speeds, measuring
 * overlap and depth, velocities at the impact point, the vehicle lists of the dialog and the
 * stored poses after the impact. Vehicles live in g_Cars, while the current pair and point live in
 * globals that some functions read and others rewrite, so a test sets them again before a step
 * that depends on them. Most expected values are worked out by hand from small numbers. The dialog
 * is replaced by recording classes that implement its list and view interfaces.
 */
#include "program/model/collision/ImpactState.h"
#include "tests/program/model/collision/ImpactTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

using Tensa::Vector2d;
using Tensa::Vector3d;

namespace {

constexpr double kTol = 1e-9;

// Takes the expected vector first. The checks are not fatal, so one call can report several wrong
// components.
void ExpectVector(const Vector3d& expected, const Vector3d& actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTol);
    EXPECT_NEAR(expected.y, actual.y, kTol);
    EXPECT_NEAR(expected.z, actual.z, kTol);
}

} // namespace

// Energy and speed are tied by E = m v² / 2. A negative input speed marks that vehicle as fixed at
// its absolute value: -1 with 1000 kg takes 500 J, and the rest goes to the other vehicle. A free
// input is overwritten with the speed found, while a fixed one keeps its negative value unless a
// mass is 0. Depths matter only by their ratio, so 0.2 to 0.6 splits 1000 J into 250 J and 750 J.
TEST(SplitEES, SharesByDepthOrGivesTheRestToTheOtherVehicle)
{
    struct Case {
        const char* name;
        double energy, m1, m2, def1, def2, in1, in2;
        double outIn1, outIn2, ees1, ees2;
    };
    const Case cases[] = {
        // 250 J and 750 J: v = sqrt(2 E / m).
        {"by depth", 1000, 1000, 1000, 0.2, 0.6, 0, 0, std::sqrt(0.5), std::sqrt(1.5), std::sqrt(0.5), std::sqrt(1.5)},
        {"no depths split evenly", 1000, 1000, 1000, 0, 0, 0, 0, 1, 1, 1, 1},
        // 500 J fixed for vehicle 1, the other 500 J to vehicle 2.
        {"first fixed", 1000, 1000, 1000, 0.2, 0.6, -1, 0, -1, 1, 1, 1},
        // The fixed 500 J exceed the 400 J: all to vehicle 1, marked negative.
        {"first fixed beyond the energy", 400, 1000, 1000, 0.2, 0.6, -1, 0, -1, 0, -std::sqrt(0.8), 0},
        {"second fixed beyond the energy", 400, 1000, 1000, 0.2, 0.6, 0, -1, 0, -1, 0, -std::sqrt(0.8)},
        // 1000 J fixed for vehicle 2, the other 1000 J to vehicle 1.
        {"second fixed", 2000, 1000, 2000, 0.2, 0.6, 0, -1, std::sqrt(2.0), -1, std::sqrt(2.0), 1},
        {"no mass", 1000, 0, 1000, 0.2, 0.6, -1, 0, 0, 0, 0, 0},
        // An energy gain is no deformation.
        {"negative energy", -500, 1000, 1000, 0.2, 0.6, 0, 0, 0, 0, 0, 0},
        {"negative energy, first fixed", -500, 1000, 1000, 0.2, 0.6, -1, 0, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting the results at 99 shows that they are written even in the cases that end in 0.
        double in1 = c.in1, in2 = c.in2, ees1 = 99, ees2 = 99;
        SplitEESByDeformation(c.energy, c.m1, c.m2, c.def1, c.def2, &in1, &in2, &ees1, &ees2);
        EXPECT_NEAR(c.outIn1, in1, kTol);
        EXPECT_NEAR(c.outIn2, in2, kTol);
        EXPECT_NEAR(c.ees1, ees1, kTol);
        EXPECT_NEAR(c.ees2, ees2, kTol);
    }
}

TEST_F(ImpactTest, SetCarSpeedKeepsTheDirectionAndStartsAlongXAtRest)
{
    PlaceCar(0, 0, 0, 0);
    // The speed is given in the displayed unit, here km/h, and stored in m/s: 36 / 3.6 = 10.
    SetCarSpeed(0, 36.0);
    ExpectVector({10, 0, 0}, g_Cars[0].GetVel());
    // The length of (3, -4) is 5 m/s, which is 18 km/h, so the same vector must come back with its
    // signs kept.
    g_Cars[0].GetVel().Set(3, -4, 0);
    SetCarSpeed(0, 18.0);
    ExpectVector({3, -4, 0}, g_Cars[0].GetVel());
    // A speed of 5e-6 m/s counts as rest. Its direction along y is dropped and the vehicle starts
    // along x.
    g_Cars[0].GetVel().Set(0, 5e-6, 0);
    SetCarSpeed(0, 3.6);
    ExpectVector({1, 0, 0}, g_Cars[0].GetVel());
}

TEST_F(ImpactTest, DefaultPairNeedsTwoVehicles)
{
    // Starting at 7 shows that a failed call writes -1 to both and does not leave old indices
    // behind.
    int a = 7, b = 7;
    PlaceCar(0, 0, 0, 0);
    EXPECT_EQ(0, GetDefaultRurovPair(a, b));
    EXPECT_EQ(-1, a);
    EXPECT_EQ(-1, b);
    // The vehicles stand 10 m apart and do not touch; being present is enough for the default
    // pair.
    PlaceCar(1, 10, 0, 0);
    EXPECT_EQ(1, GetDefaultRurovPair(a, b));
    EXPECT_EQ(0, a);
    EXPECT_EQ(1, b);
}

// The depth is measured along the line through the point, in both senses, and the shorter way out
// counts. From (1.8, 0) the front at x = 2 is 0.2 away even when the direction is (-5, 0), so
// neither the sign nor the length of the direction matters. A point outside the box has depth 0,
// even when its line crosses the box.
TEST_F(ImpactTest, DeformationDepthIsTheNearestCrossingFromInside)
{
    // The box reaches x = -2 .. 2, y = -1 .. 1; turned by 90 degrees it
    // reaches y = -2 .. 2 instead.
    PlaceCar(0, 0, 0, 0);
    PlaceCar(1, 0, 0, M_PI / 2);
    struct Case {
        const char* name;
        int car;
        Vector2d point, dir;
        double depth;
    };
    const Case cases[] = {
        {"front, along x", 0, {1.8, 0}, {1, 0}, 0.2},     {"front, against x", 0, {1.8, 0}, {-5, 0}, 0.2},
        {"side, oblique", 0, {0, 0.5}, {0, 1}, 0.5},      {"outside, the line crossing the box", 0, {3, 0}, {1, 0}, 0},
        {"outside beside the box", 0, {0, 3}, {1, 0}, 0}, {"zero direction", 0, {1.8, 0}, {0, 0}, 0},
        {"turned vehicle", 1, {0, 1.5}, {0, 1}, 0.5},     {"no vehicle", 5, {0, 0}, {1, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.depth, CalcDeformationDepth(c.car, c.point, c.dir), 1e-5);
    }
}

// The call returns 1 when the point stays as it was and 0 when it was moved. The second argument
// forces snapping while g_bClipCol is off, and the third asks for the centroid of the overlap
// instead of just some point inside it.
TEST_F(ImpactTest, SnappingMovesThePointIntoTheOverlap)
{
    // Boxes x -2 .. 2, y -1 .. 1 and x 1 .. 5, y -0.5 .. 1.5 overlap in
    // x 1 .. 2, y -0.5 .. 1 (centroid (1.5, 0.25)); vehicle 2 lies apart.
    PlaceCar(0, 0, 0, 0);
    PlaceCar(1, 3, 0.5, 0);
    PlaceCar(2, 0, 20, 0);
    // Compares along the world axes with half sizes 2 and 1, so it holds only for vehicles with
    // yaw 0, as both are here.
    const auto inside = [](int car, Tensa::Vector2f p) {
        return std::fabs(p.x - g_Cars[car].GetCOGPos().x) < 2 && std::fabs(p.y - g_Cars[car].GetCOGPos().y) < 1;
    };
    g_bClipCol = 1;
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    Tensa::Vector2f p(1.5f, 0.5f);
    EXPECT_EQ(1, SnapImpactPointToOverlap(&p, 0, 0));
    EXPECT_EQ(1.5f, p.x);
    EXPECT_EQ(0.5f, p.y);

    p = Tensa::Vector2f(-1, 0);
    EXPECT_EQ(0, SnapImpactPointToOverlap(&p, 0, 0));
    EXPECT_TRUE(inside(0, p) && inside(1, p)) << p.x << " " << p.y;
    // The previous call moved the point into the overlap, so it is put outside again; otherwise
    // there would be nothing to snap.
    p = Tensa::Vector2f(-1, 0);
    EXPECT_EQ(0, SnapImpactPointToOverlap(&p, 0, 1));
    EXPECT_NEAR(1.5f, p.x, 1e-5);
    EXPECT_NEAR(0.25f, p.y, 1e-5);

    // A pair that does not overlap becomes the one that does.
    g_RurovCar1 = 2;
    g_RurovCar2 = 0;
    // The point lies on vehicle 2, which overlaps nothing, so the search has to change the pair as
    // well as the point.
    p = Tensa::Vector2f(0, 20);
    EXPECT_EQ(0, SnapImpactPointToOverlap(&p, 0, 1));
    EXPECT_EQ(0, g_RurovCar1);
    EXPECT_EQ(1, g_RurovCar2);
    EXPECT_NEAR(1.5f, p.x, 1e-5);

    // Snapping off: nothing changes unless forced.
    g_bClipCol = 0;
    p = Tensa::Vector2f(-1, 0);
    EXPECT_EQ(1, SnapImpactPointToOverlap(&p, 0, 1));
    EXPECT_EQ(-1.0f, p.x);
    EXPECT_EQ(0, SnapImpactPointToOverlap(&p, 1, 1));
    EXPECT_NEAR(1.5f, p.x, 1e-5);
    // Needed by the last call below, which does not force snapping and would otherwise return at
    // once.
    g_bClipCol = 1;

    // No two outlines overlap: the pair becomes (0, 0) and the point the
    // mean of vehicle 0's corners, its centre.
    g_Cars[1].GetDynParams().SetPos(30, 0, 0);
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    p = Tensa::Vector2f(7, 7);
    EXPECT_EQ(0, SnapImpactPointToOverlap(&p, 0, 0));
    EXPECT_EQ(0, g_RurovCar1);
    EXPECT_EQ(0, g_RurovCar2);
    EXPECT_NEAR(0.0f, p.x, 1e-5);
    EXPECT_NEAR(0.0f, p.y, 1e-5);
}

// The result is the velocity of the first vehicle's point minus that of the second, each being v +
// w x r with r from the centre of gravity to the impact point. Here r = (0, 1, 0) - (-2, 0, 0) =
// (2, 1, 0), which gives (10, 0, 0) + (-1, 2, 0) = (9, 2, 0).
TEST_F(ImpactTest, RelativeVelocityAtTheImpactPointTurnsBodyRatesIntoTheWorld)
{
    CCar& a = PlaceCar(0, -2, 0, 0);
    PlaceCar(1, 2, 0, 0);
    a.GetVel().Set(10, 0, 0);
    a.GetAVel().Set(0, 0, 1);
    g_ImpactPoint.Set(0, 1, 0);
    Vector3d rel;
    // w x r = (0, 0, 1) x (2, 1, 0) = (-1, 2, 0).
    CalcRelVelAtImpactPoint(0, 1, rel);
    ExpectVector({9, 2, 0}, rel);
    // A roll rate of a vehicle heading along y turns about world y:
    // (0, 1, 0) x (2, 1, 0) = (0, 0, -2); vehicle 1 moves along x.
    a.GetDynParams().SetPhi(0, 0, M_PI / 2);
    // Replaces the earlier yaw rate. The rate is given about the body's own x axis, which now
    // points along world y; used without turning it, the expected z of -2 would not come out.
    a.GetAVel().Set(1, 0, 0);
    // The second velocity is subtracted, so -4 raises the x component from 10 to 14.
    g_Cars[1].GetVel().Set(-4, 0, 0);
    CalcRelVelAtImpactPoint(0, 1, rel);
    ExpectVector({14, 0, -2}, rel);
}

TEST_F(ImpactTest, ImpactPointVelocitiesComeFromTheStoredPostImpactMotion)
{
    CCar& a = PlaceCar(0, -2, 0, 0);
    CCar& b = PlaceCar(1, 2, 0, 0);
    // A current velocity that must not enter the result: with it, s1 would be far above the
    // expected sqrt(5).
    a.GetVel().Set(50, 0, 0);
    a.m_ImpactVel = Vector3d(1, 0, 0);
    a.m_ImpactAVel = Vector3d(0, 0, 1);
    b.m_ImpactVel = Vector3d(-1, 0, 0);
    // The pair is taken from these globals here, unlike CalcRelVelAtImpactPoint, which gets its
    // indices as arguments.
    g_RurovCar1 = 0;
    g_RurovCar2 = 1;
    g_ImpactPoint.Set(0, 0, 0.5);
    double s1 = 0, s2 = 0;
    Vector3d rel, u1, u2;
    // u1 = (1, 0, 0) + (0, 0, 1) x (2, 0, 0.5) = (1, 2, 0); u2 = (-1, 0, 0).
    EXPECT_NEAR(std::sqrt(8.0), CalcImpactPointVel(&s1, &s2, &rel, 1, &u1, &u2), kTol);
    EXPECT_NEAR(std::sqrt(5.0), s1, kTol);
    EXPECT_NEAR(1.0, s2, kTol);
    ExpectVector({2, 2, 0}, rel);
    ExpectVector({1, 2, 0}, u1);
    ExpectVector({-1, 0, 0}, u2);
    // The three vector results are optional; the speeds and the returned length of the relative
    // velocity do not depend on them.
    EXPECT_NEAR(std::sqrt(8.0), CalcImpactPointVel(&s1, &s2, nullptr, 1, nullptr, nullptr), kTol);
}

namespace {

// Keeps list entries in memory and counts how often the list is cleared, which tells a rebuild
// from a mere change of selection. Texts and values are parallel, so a position refers to both.
class RecordingList : public VehicleChoiceList {
public:
    int GetSelectedData() const override
    {
        // Covers an empty list and a position past the end as well as no selection, and answers -1
        // for each.
        return selected >= 0 && selected < static_cast<int>(data.size()) ? data[selected] : -1;
    }
    void Clear() override
    {
        texts.clear();
        data.clear();
        selected = -1;
        ++clears;
    }
    void Add(const std::wstring& text, int value) override
    {
        texts.push_back(text);
        data.push_back(value);
    }
    void Select(int position) override { selected = position; }

    std::vector<std::wstring> texts;
    std::vector<int> data;
    int selected = -1;
    int clears = 0;
};

// Hands out lists it does not own, so they must outlive it. A null pointer stands for a dialog
// without that list.
class RecordingView : public RurovDialogView {
public:
    void ShowSeparationSpeedText(const std::wstring& text) override { lastText = text; }
    VehicleChoiceList* GetCarList(int which) override
    {
        if (which == 0) return list1;
        return which == 1 ? list2 : nullptr;
    }

    VehicleChoiceList* list1 = nullptr;
    VehicleChoiceList* list2 = nullptr;
    std::wstring lastText;
};

} // namespace

TEST_F(ImpactTest, CarListsShowEveryVehicleAndSelectThePair)
{
    for (int i = 0; i < 3; ++i) {
        PlaceCar(i, 10.0 * i, 0, 0);
        g_Cars[i].m_strBoxName = L"car " + std::to_wstring(i);
    }
    RecordingList l1, l2;
    RecordingView view;
    view.list1 = &l1;
    view.list2 = &l2;
    g_RurovCar1 = 2;
    g_RurovCar2 = 0;
    FillRurovCarCombos(&view);
    EXPECT_EQ((std::vector<std::wstring>{L"car 0", L"car 1", L"car 2"}), l1.texts);
    // The value behind an entry is the vehicle's index in g_Cars, and the selection is read back
    // through it.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), l2.data);
    EXPECT_EQ(2, l1.GetSelectedData());
    EXPECT_EQ(0, l2.GetSelectedData());
    // Already showing the pair: the lists are not rebuilt.
    FillRurovCarCombos(&view);
    EXPECT_EQ(1, l1.clears);
    // A missing list leaves the other alone.
    view.list2 = nullptr;
    // The pair changes, yet with one list missing the other is neither rebuilt nor reselected: it
    // still shows vehicle 2.
    g_RurovCar1 = 1;
    FillRurovCarCombos(&view);
    EXPECT_EQ(1, l1.clears);
    EXPECT_EQ(2, l1.GetSelectedData());
    // Has no check of its own; the call only has to return when there is no view.
    FillRurovCarCombos(nullptr);
}

TEST_F(ImpactTest, PostImpactPosesAreStoredAndCleared)
{
    double steer[40] = {};
    // First and last of the 40 steering values; the last one is read back below to show that the
    // copy reaches the end.
    steer[0] = 0.1;
    steer[39] = -0.2;
    // Set beforehand to show that storing a pose clears it.
    g_bCarMoved = 1;
    SetCarPostImpactState(3, 1, 2, 3, 0.1, 0.2, 0.3, 4, 5, 6, steer, 0.2);
    const PostImpactState& s = g_Cars[3].m_PostImpact;
    EXPECT_EQ(1, s.valid);
    EXPECT_EQ(0, g_bCarMoved);
    EXPECT_DOUBLE_EQ(2, s.y);
    EXPECT_DOUBLE_EQ(0.3, s.yaw);
    EXPECT_DOUBLE_EQ(6, s.vz);
    EXPECT_DOUBLE_EQ(-0.2, s.steer[39]);
    EXPECT_DOUBLE_EQ(0.2, s.time);
    // Index 31 is the last one served and 32 is ignored, although g_Cars itself goes on past it.
    SetCarPostImpactState(31, 0, 0, 0, 0, 0, 0, 0, 0, 0, steer, 0);
    SetCarPostImpactState(32, 0, 0, 0, 0, 0, 0, 0, 0, 0, steer, 0);
    EXPECT_EQ(0, g_Cars[32].m_PostImpact.valid);
    ClearAllPostImpactStates();
    EXPECT_EQ(0, g_Cars[3].m_PostImpact.valid);
    EXPECT_EQ(0, g_Cars[31].m_PostImpact.valid);
}
