/*
 * Exercises the numbered parameters of the document: plain ones read and set per vehicle, indexed
 * ones for wheels, axles, follow points and slope polygons, and the read-only values of stored
 * collisions. Each number leads to a field of a vehicle, a global or a polygon, so the tests set a
 * value through the document and look at the field behind it, or the other way round. A bad
 * vehicle, number or index reads as 0 and, with few exceptions, changes nothing. The fixture
 * supplies a profile, refresh parameters and a host that counts repaints, and takes the profile
 * and host out again at the end.
 */
#include "program/core/AutomationLinks.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/app/ColvexDoc.h"
#include "program/core/RefreshParams.h"
#include "program/automation/ParameterNames.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/RoadParams.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "tests/program/model/collision/ImpactTestSupport.h"

#include "platform/fw/Profile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <set>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

// Counts repaint requests, which lets a test tell a parameter that repaints from one that only
// stores.
struct FrameHost : DdeHost {
    void InvalidateMainFrame() override { ++invalidations; }
    int invalidations = 0;
};

// Two vehicles are placed, so 0 and 1 are the valid indices and 2 is the first bad one.
class DocSettingParams : public ImpactTest {
protected:
    DocSettingParams()
    {
        fw::SetAppProfile(&m_profile);
        SetDdeHost(&m_host);
        PlaceCar(0, 0, 0, 0);
        PlaceCar(1, 10, 0, 0);
        // These switches are globals that the impact model parameter changes, so they are cleared
        // before and after each test.
        g_bRolloverContact = g_bMeshContact = g_bCollisionDetection = g_bRurovDetectTrailer = 0;
    }
    // The profile and the host are members of the fixture. They are unhooked here, before the
    // members are destroyed, so that no global is left pointing at them.
    ~DocSettingParams() override
    {
        SetDdeHost(nullptr);
        fw::SetAppProfile(nullptr);
        g_bRolloverContact = g_bMeshContact = g_bCollisionDetection = g_bRurovDetectTrailer = 0;
    }

    // A collision of vehicles 0 and 1 under its number, with the EES of both.
    static void StoreCollision(int no, double ees1, double ees2)
    {
        CRurovData r;
        r.car1 = 0;
        r.car2 = 1;
        r.ees1 = ees1;
        r.ees2 = ees2;
        // Stored under its own number, which is what the parameters later look it up by.
        g_RurovList.SetRurov(no, &r, 1);
    }

    // The path mode that puts follow points in use, and the points.
    static void SetPath(CCar& car, std::initializer_list<Tensa::Vector2d> points)
    {
        car.m_Path.SetSplineMode(1);
        car.m_Path.RemoveAllTrackPoints();
        for (const Tensa::Vector2d& p : points) car.AddTrackPoint(p);
    }

    // m_doc is declared last and so is built after the profile, the refresh parameters and the
    // host, and destroyed before them.
    fw::Profile m_profile;
    CRefreshParams m_refresh;
    FrameHost m_host;
    CColvexDoc m_doc;
};

} // namespace

// The names are what clients write in place of numbers, so both directions have to be unique
// within a list.
TEST(ParameterNames, PublishTheKnownPairsWithoutRepeats)
{
    for (const auto* list : {&automation::ParameterDoubleNames(), &automation::ImpactParameterNames()}) {
        std::set<std::string> names;
        std::set<int32_t> numbers;
        for (const auto& [name, number] : *list) {
            // insert reports false in second when the name is there already, which catches a
            // repeat at the entry that causes it.
            EXPECT_TRUE(names.insert(name).second) << name;
            EXPECT_TRUE(numbers.insert(number).second) << number;
            EXPECT_GE(number, 100);
            EXPECT_LE(number, 645);
        }
    }
    const std::pair<std::string, int32_t> known[] = {
        {"QUALWEIGHTDIST_INTER_3", 350},
        {"INTER_1_POS_YAW", 120},
        {"INTER_10_POS_YAW", 445},
        {"INTERPOSVALID_1", 470},
        {"FXMAX_L2", 172},
        {"STIFFNESS_A2L", 226},
        {"SUSPTRAVEL_2L", 233},
        {"TYRE_FX_A5R", 317},
        {"SXMAX_L1", 242},
        {"TYRE_WCZ6", 292},
        {"PROJECTNAME", 218},
        {"DRIVERMOD_LOOKAHEAD", 645},
        {"PSLOPE_ZREF", 633},
        {"PROZVREAR", 550},
        {"INTERMEDIATE_TIME_10", 487},
    };
    const automation::EnumValues& names = automation::ParameterDoubleNames();
    for (const auto& pair : known) EXPECT_NE(std::find(names.begin(), names.end(), pair), names.end()) << pair.first;
    // Every number of the tables has its name; the gaps are the unnamed ones.
    EXPECT_EQ(names.size(), 448u);

    const automation::EnumValues& impact = automation::ImpactParameterNames();
    // 45 entries for the numbers 100 to 144 without a gap, in order: entry 28 is number 128.
    ASSERT_EQ(impact.size(), 45u);
    EXPECT_EQ(impact.front(), std::make_pair(std::string("IMP_CAR1"), 100));
    EXPECT_EQ(impact[28], std::make_pair(std::string("IMP_RELCOLLANGLE"), 128));
    EXPECT_EQ(impact.back(), std::make_pair(std::string("IMP_DELTAV2_LAT"), 144));
}

// A failed read gives 0 and a failed write is silent, so a caller cannot tell a bad number from a
// value of 0.
TEST_F(DocSettingParams, BadVehicleOrNumberReadsZeroAndChangesNothing)
{
    g_dDefMue = 0.8;
    const struct {
        int car, param;
    } cases[] = {{-1, 149}, {2, 149}, {0, 999}, {0, 99}, {0, 218}};
    // The first two cases have a good number and a bad vehicle, the others a good vehicle and a
    // number without a plain value; 218 has a name in the list but no number to give.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.car) + ", " + std::to_string(c.param));
        EXPECT_EQ(m_doc.GetParameterDouble(c.car, c.param), 0.0);
        m_doc.SetParameterDouble(c.car, c.param, 0.3);
        // 149 is the default friction, a global. A vehicle out of range must not change it,
        // although the value does not belong to a vehicle.
        EXPECT_EQ(g_dDefMue, 0.8);
    }
    // Both vehicles get 0.5, so a 0 read below comes from the refused index and not from an empty
    // field.
    g_Cars[0].m_Sim.mu[0] = g_Cars[1].m_Sim.mu[0] = 0.5;
    EXPECT_EQ(m_doc.GetParameterDouble_2(-1, 522, 0), 0.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(2, 522, 0), 0.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(1, 522, 0), 0.5);
    EXPECT_EQ(m_doc.GetParameterDouble(1, 149), 0.8);
    // Read-only numbers ignore a value.
    m_doc.SetParameterDouble(0, 215, 7);
    EXPECT_EQ(g_nCars, 2);
    // 215 reads the number of vehicles. Setting it to 7 is ignored, otherwise loops over g_nCars
    // would run over vehicles that were not set up.
    EXPECT_EQ(m_doc.GetParameterDouble(0, 215), 2.0);
    // A follow point of no vehicle is neither added nor repainted.
    m_doc.SetParameterDouble_2(2, 523, 0, 1.0);
    EXPECT_EQ(m_host.invalidations, 0);
}

// One number feeds two contact models that keep the value in different forms, so each is looked at
// separately and then read back.
TEST_F(DocSettingParams, ChassisValuesGoToBothContactModels)
{
    CCar& car = g_Cars[0];
    car.m_dMass = 1500.0;
    m_doc.SetParameterDouble(0, 632, 0.0);
    // The stiffness is weight divided by depth. A depth of 0 is raised to 1e-8 to avoid dividing
    // by zero, and that is also what is read back.
    EXPECT_DOUBLE_EQ(car.m_Rollover.ReferenceStiffness(), 1500.0 * 9.81 / 1e-8);
    EXPECT_EQ(car.m_ContactMesh.m_dAreaStiffness, 0.0);
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 632), 1e-8, 1e-20);
    m_doc.SetParameterDouble(0, 632, 0.1);
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 632), 0.1, 1e-12);

    m_doc.SetParameterDouble(0, 631, 0.3);
    // Stored as the square, 0.3 * 0.3 = 0.09, in both models; reading takes the root again.
    EXPECT_NEAR(car.m_Rollover.m_dHysteresis, 0.09, 1e-15);
    EXPECT_NEAR(car.m_ContactMesh.m_dElasticShare, 0.09, 1e-15);
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 631), 0.3, 1e-15);
    m_doc.SetParameterDouble(0, 630, 0.7);
    EXPECT_EQ(car.m_ContactMesh.m_dFriction, 0.7);
    EXPECT_EQ(m_doc.GetParameterDouble(0, 630), 0.7);
    // The other vehicle keeps its own.
    EXPECT_NE(g_Cars[1].m_ContactMesh.m_dFriction, 0.7);
}

TEST_F(DocSettingParams, WholeNumbersTruncateAndIgnoreWhatTheFieldCannotHold)
{
    CCar& car = g_Cars[0];
    const struct {
        // The rows build on one another: -2.7 stores -2, and the values after it do not fit 32
        // bits or are no number, so the -2 has to stay.
        double value;
        int32_t stored;
    } cases[] = {{5.9, 5}, {-2.7, -2}, {3e9, -2}, {-3e9, -2}, {std::numeric_limits<double>::quiet_NaN(), -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        m_doc.SetParameterDouble(0, 620, c.value);
        EXPECT_EQ(car.m_bFixedContactPlane, c.stored);
    }
    // The driver's stop flag is a switch at one half.
    const struct {
        // Above one half counts as on, so 0.5 itself is still off and -4 is off too.
        double value, read;
    } stops[] = {{0.5, 0}, {0.51, 1}, {-4, 0}, {7, 1}};
    for (const auto& c : stops) {
        m_doc.SetParameterDouble(1, 602, c.value);
        EXPECT_EQ(m_doc.GetParameterDouble(1, 602), c.read) << c.value;
    }
    // The flag was set on vehicle 1; vehicle 0 has to keep its own.
    EXPECT_FALSE(car.m_TrackParams.endAtCollision);
}

// Parameter 220 reads 1 while painting is on, the reverse of m_bNoRedraw behind it.
TEST_F(DocSettingParams, ScreenSwitches)
{
    ASSERT_EQ(g_pRefreshParams, &m_refresh);
    EXPECT_EQ(m_doc.GetParameterDouble(0, 220), 1.0);
    // 0.5 is not above one half, so painting is switched off.
    m_doc.SetParameterDouble(0, 220, 0.5);
    EXPECT_EQ(m_refresh.m_bNoRedraw, 1);
    EXPECT_EQ(m_doc.GetParameterDouble(0, 220), 0.0);
    m_doc.SetParameterDouble(0, 220, 2);
    EXPECT_EQ(m_refresh.m_bNoRedraw, 0);
    EXPECT_EQ(m_doc.GetParameterDouble(0, 220), 1.0);
    // Switching painting on or off does not ask for a repaint by itself; 293 further down does.
    EXPECT_EQ(m_host.invalidations, 0);
    EXPECT_EQ(m_doc.GetParameterDouble(0, 293), 0.0);

    // Whatever the value: painting stops and one full repaint is asked for.
    m_doc.SetParameterDouble(1, 293, 1);
    EXPECT_EQ(m_refresh.m_bNoRedraw, 1);
    EXPECT_EQ(m_host.invalidations, 1);
}

TEST_F(DocSettingParams, ImpactModelSwitch)
{
    // The value is cut to a whole number, so 1.7 acts as 1. A value of 3 or -1 names no model and
    // leaves all four switches alone.
    const struct {
        double value;
        int32_t rollover, mesh, detection, trailer;
    } cases[] = {
        {0, 0, 0, 1, 1}, {1.7, 1, 0, 0, 0}, {2, 0, 1, 1, 1}, {3, 1, 1, 1, 1}, {-1, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // All switches start at 1, so the ones a model turns off stand out and those it leaves are
        // seen to be left.
        g_bRolloverContact = g_bMeshContact = g_bCollisionDetection = g_bRurovDetectTrailer = 1;
        m_doc.SetParameterDouble(0, 527, c.value);
        EXPECT_EQ(g_bRolloverContact, c.rollover);
        EXPECT_EQ(g_bMeshContact, c.mesh);
        EXPECT_EQ(g_bCollisionDetection, c.detection);
        EXPECT_EQ(g_bRurovDetectTrailer, c.trailer);
        // Reading returns just the rollover switch: after 2 was set it gives 0, not 2.
        EXPECT_EQ(m_doc.GetParameterDouble(0, 527), c.rollover);
    }
}

// A step outside the range is refused and not moved to the nearest limit, so 0.005 stays after
// each bad value.
TEST_F(DocSettingParams, IntegrationStepKeepsToTheSimulationDialogsRange)
{
    // The set step and the current one are separate globals and have to change together.
    g_dTimeStep = g_dCurTimeStep = 0.001;
    m_doc.SetParameterDouble(0, 106, 0.005);
    EXPECT_EQ(g_dTimeStep, 0.005);
    EXPECT_EQ(g_dCurTimeStep, 0.005);
    for (const double bad : {0.0, -0.01, 1e-300, 9e-6, 0.011, std::numeric_limits<double>::infinity()}) {
        m_doc.SetParameterDouble(0, 106, bad);
        EXPECT_EQ(g_dTimeStep, 0.005) << bad;
        EXPECT_EQ(g_dCurTimeStep, 0.005) << bad;
    }
    EXPECT_EQ(m_doc.GetParameterDouble(0, 106), 0.005);
}

TEST_F(DocSettingParams, ContactPlaneAndWindDirections)
{
    // This angle is in degrees, 90 giving the direction (0, 1); the wind direction 558 below is in
    // radians.
    m_doc.SetParameterDouble(0, 201, 90);
    EXPECT_NEAR(g_ContactPlaneDir.x, 0.0, 1e-15);
    EXPECT_NEAR(g_ContactPlaneDir.y, 1.0, 1e-15);
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 201), 90.0, 1e-12);

    // A calm wind gets its speed along +x.
    m_doc.SetParameterDouble(0, 557, 5);
    // A wind of length 0 has no direction to keep, so +x is taken.
    EXPECT_EQ(g_vWindVel, Tensa::Vector3d(5, 0, 0));
    g_vWindVel = Tensa::Vector3d(3, 4, 1);
    // (3, 4, 1) has the length sqrt(26). Asking for twice that scales all three components and
    // gives (6, 8, 2).
    m_doc.SetParameterDouble(0, 557, 10 * std::sqrt(26.0) / 5);
    EXPECT_NEAR(g_vWindVel.x, 6, 1e-12);
    EXPECT_NEAR(g_vWindVel.y, 8, 1e-12);
    EXPECT_NEAR(g_vWindVel.z, 2, 1e-12);
    // Turning keeps the length and lays the wind flat.
    m_doc.SetParameterDouble(0, 558, kPi / 2);
    EXPECT_NEAR(g_vWindVel.x, 0, 1e-12);
    // The full length sqrt(36 + 64 + 4) = sqrt(104) goes into the horizontal, including the part
    // that was vertical.
    EXPECT_NEAR(g_vWindVel.y, std::sqrt(104.0), 1e-12);
    EXPECT_EQ(g_vWindVel.z, 0);
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 558), kPi / 2, 1e-12);
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 557), std::sqrt(104.0), 1e-12);

    // The coefficients are the vehicle's own, in their order.
    m_doc.SetParameterDouble(1, 550, 0.25);
    EXPECT_EQ(g_Cars[1].m_Wind.krz, 0.25);
    m_doc.SetParameterDouble(1, 540, 0.75);
    EXPECT_EQ(g_Cars[1].m_Wind.cf, 0.75);
    // Vehicle 0 still has the default, so the coefficient went to vehicle 1 alone.
    EXPECT_EQ(m_doc.GetParameterDouble(0, 550), CarWindParams().krz);
}

// 523 is the x and 524 the y of a follow point, so a client needs two calls for a point: x appends
// it and y completes it.
TEST_F(DocSettingParams, FollowPointsBuildAPathPointByPoint)
{
    CCar& car = g_Cars[0];
    SetPath(car, {{1, 1}, {2, 2}, {3, 3}});
    // Index 3 equals the number of points, so (7, 0) is appended.
    m_doc.SetParameterDouble_2(0, 523, 3, 7.0);
    ASSERT_EQ(car.GetNumTrackPoints(), 4u);
    EXPECT_EQ(car.m_Path.GetTrackPoint(3), Tensa::Vector2d(7, 0));
    m_doc.SetParameterDouble_2(0, 524, 3, 8.0);
    EXPECT_EQ(car.m_Path.GetTrackPoint(3), Tensa::Vector2d(7, 8));

    // Beyond the end only a point (0, 0) is added.
    m_doc.SetParameterDouble_2(0, 523, 5, 5.0);
    ASSERT_EQ(car.GetNumTrackPoints(), 5u);
    EXPECT_EQ(car.m_Path.GetTrackPoint(4), Tensa::Vector2d(0, 0));
    // A negative index changes no point but still repaints.
    m_doc.SetParameterDouble_2(0, 523, -1, 5.0);
    EXPECT_EQ(car.GetNumTrackPoints(), 5u);
    EXPECT_EQ(car.m_Path.GetTrackPoint(0), Tensa::Vector2d(1, 1));
    // Four calls so far and four repaints, including the one that changed nothing.
    EXPECT_EQ(m_host.invalidations, 4);

    // Reading clamps the index into the points.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 523, 1), 2.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 524, 3), 8.0);
    // 99 is clamped to the last point, which is (0, 0); the 0 is its x and not a sign of failure.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 523, 99), 0.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 524, -5), 1.0);
    // Without a path mode the points are not in use.
    car.m_Path.SetSplineMode(0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 523, 1), 0.0);
}

TEST_F(DocSettingParams, IndexedWheelAndAxleTablesStayInside)
{
    CCar& car = g_Cars[0];
    car.m_nWheels = 4;
    car.m_Sim.mu[39] = 0.45;
    car.m_dRollStiffness[1] = 1200.0;
    car.m_dRollStiffness[2] = 99.0;
    // The friction table is read up to its last place 39, although the car has four wheels.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 522, 39), 0.45);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 522, 40), 0.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 522, -1), 0.0);
    m_doc.SetParameterDouble_2(0, 522, 39, 0.9);
    // Friction by wheel can be read but not set through this number.
    EXPECT_EQ(car.m_Sim.mu[39], 0.45);

    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 611, 1), 1200.0);
    // Slot 2 holds 99 but lies outside the two axles, so it reads 0 and the write below must not
    // reach it.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 611, 2), 0.0);
    m_doc.SetParameterDouble_2(0, 611, 0, 800.0);
    m_doc.SetParameterDouble_2(0, 611, 2, 5.0);
    m_doc.SetParameterDouble_2(0, 611, -1, 5.0);
    EXPECT_EQ(car.m_dRollStiffness[0], 800.0);
    EXPECT_EQ(car.m_dRollStiffness[2], 99.0);
    // The indexed numbers have no plain accessor.
    EXPECT_EQ(m_doc.GetParameterDouble(0, 611), 0.0);
}

TEST_F(DocSettingParams, OverallEESSumsTheCollisionsOfTheRun)
{
    g_LastRurovNo = 1;
    EXPECT_EQ(m_doc.GetParameterDouble(0, 307), 0.0);
    StoreCollision(0, 5.0, 1.0);
    StoreCollision(1, 12.0, 0.0);
    StoreCollision(2, 100.0, 100.0);
    // The values are combined as energies, by the root of the sum of squares, and given in km/h:
    // sqrt(5² + 12²) = 13 m/s, times 3.6 is 46.8. Collision 2 lies behind g_LastRurovNo and is
    // left out.
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 307), 46.8, 1e-12);
    EXPECT_NEAR(m_doc.GetParameterDouble(1, 307), 3.6, 1e-12);
    g_LastRurovNo = 0;
    // The last number is included in the run, so with 0 the first collision still counts: 5 * 3.6
    // = 18.
    EXPECT_NEAR(m_doc.GetParameterDouble(0, 307), 18.0, 1e-12);
}

TEST_F(DocSettingParams, StoredCollisionFields)
{
    CRurovData r;
    // The first partner is vehicle 1 and the second vehicle 0, so a mix-up of partner and vehicle
    // index shows in the results.
    r.car1 = 1;
    r.car2 = 0;
    r.preVel1[0] = 3;
    r.preVel1[1] = 4;
    r.postVel2[2] = -2;
    r.ees1 = 2;
    r.ees2 = 4;
    r.contactPlaneDir[0] = 0;
    r.contactPlaneDir[1] = -1;
    r.impulse[0] = 100;
    r.impulse[1] = 100;
    r.separationSpeed = 1.5;
    g_RurovList.SetRurov(3, &r, 1);
    // Different masses, because the energy under 122 needs each partner's own: 0.5 * 2000 * 2² +
    // 0.5 * 1000 * 4² = 12000.
    g_Cars[0].m_dMass = 1000;
    g_Cars[1].m_dMass = 2000;

    // Speeds are lengths of the stored vectors, (3, 4) giving 5. Directions are angles in radians:
    // (0, -1) gives -pi/2 and the impulse (100, 100) gives pi/4.
    const struct {
        int param;
        double value;
    } cases[] = {
        {100, 1},
        {101, 0},
        {104, 5},
        {110, 2},
        {107, 2},
        {115, 1.5},
        {120, -kPi / 2},
        {123, 100 * std::sqrt(2.0)},
        {127, kPi / 4},
        {122, 0.5 * 2000 * 4 + 0.5 * 1000 * 16},
        // Without the data sets the record kept, the vehicle-frame values are 0.
        {102, 0},
        {128, 0},
        {129, 0},
        {138, 0},
        {144, 0},
        {145, 0},
        {99, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(m_doc.GetImpactParameter(3, c.param), c.value, 1e-12) << c.param;
    // Nothing was stored under 2, so the value is 0; collision 3 would have given 1 here.
    EXPECT_EQ(m_doc.GetImpactParameter(2, 100), 0.0);
}

TEST_F(DocSettingParams, StoredCollisionInTheVehiclesFrames)
{
    // Vehicle 0 heads along +y at (10, 0); vehicle 1 just short of a full turn.
    CDataSet* set1 = Append(g_Cars[0], 1.5, 10.0);
    // A full turn too much on purpose: the angle between the vehicles has to come out as pi/2 +
    // 0.1, without whole turns.
    set1->phi = Tensa::Vector3d(0, 0, kPi / 2 + 2 * kPi);
    CDataSet* set2 = Append(g_Cars[1], 1.25, 0.0);
    set2->phi = Tensa::Vector3d(0, 0, 2 * kPi - 0.1);
    CRurovData r;
    r.car1 = 0;
    r.car2 = 1;
    r.impactPoint[0] = 10;
    r.impactPoint[1] = 2;
    r.impactPoint[2] = 0.5;
    r.impulse[0] = 100;
    r.preVel1[1] = 10;
    r.postVel1[0] = 3;
    r.postVel1[1] = 4;
    r.dataSet1 = set1;
    // The record keeps a serial number next to the pointer, by which a data set that has been
    // discarded is recognised without reading through the pointer.
    r.dataSetSerial1 = set1->serial.Get();
    r.dataSet2 = set2;
    r.dataSetSerial2 = set2->serial.Get();
    g_RurovList.SetRurov(0, &r, 1);

    // World vectors are turned into the frame of each vehicle, x forward and y to the left.
    // Vehicle 0 heads along +y, so the impulse (100, 0) becomes (0, -100) for it.
    const struct {
        int param;
        double value;
    } cases[] = {
        {102, 1.5},
        {103, 1.25},
        {128, kPi / 2 + 0.1},
        {129, 2},
        {130, 0},
        {131, 0.5}, // (10, 2) lies 2 m ahead of vehicle 0
        {132, 10 * std::cos(0.1) - 2 * std::sin(0.1)},
        {133, 10 * std::sin(0.1) + 2 * std::cos(0.1)},
        {134, 0.5},
        {135, 0},
        {136, -100},
        {137, 0}, // the impulse along +x comes from vehicle 0's right
        {141, -6},
        {142, -3}, // velocity change (3, -6) world
    };
    for (const auto& c : cases) EXPECT_NEAR(m_doc.GetImpactParameter(0, c.param), c.value, 1e-9) << c.param;
    // The second vehicle receives the opposite impulse, (-100, 0), seen from a heading of -0.1
    // rad.
    EXPECT_NEAR(m_doc.GetImpactParameter(0, 138), -100 * std::cos(0.1), 1e-9);
    EXPECT_NEAR(m_doc.GetImpactParameter(0, 139), -100 * std::sin(0.1), 1e-9);

    // A data set the history has discarded since is not read.
    g_Cars[1].RemoveAllDataSets();
    // Values that need the second data set fall to 0, also the angle 128, which needs both. The
    // contact point in vehicle 0's frame is still available.
    EXPECT_EQ(m_doc.GetImpactParameter(0, 103), 0.0);
    EXPECT_EQ(m_doc.GetImpactParameter(0, 128), 0.0);
    EXPECT_NEAR(m_doc.GetImpactParameter(0, 129), 2.0, 1e-9);
}

TEST_F(DocSettingParams, SlopePolygonValues)
{
    // The plane z = 1 + 0.5 x: -0.5 x + z = 1.
    SlopePolygon* plane = g_SlopePolygons.AddPolygon(0.8, 0, 0, Tensa::Vector3d(-0.5, 0, 1), 1);
    // The first point (2, 1) is the reference for heights and slopes; the plane is 1 + 0.5 * 2 = 2
    // high there.
    for (const auto& [x, y] : {std::pair{2.0, 1.0}, {6.0, 1.0}, {6.0, 5.0}}) plane->AddPoint(x, y);
    SlopePolygon* empty = g_SlopePolygons.AddFlatPolygon(0.8);
    ASSERT_EQ(g_SlopePolygons.GetPolygonCount(false), 2);

    EXPECT_NEAR(m_doc.GetParameterDouble_2(0, 633, 0), 2.0, 1e-12);
    // Two polygons exist, so index 2 is the first without one.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 633, 2), 0.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 633, -1), 0.0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(-1, 633, 0), 0.0);

    // Setting needs no vehicle; the plane moves to the height at the first point.
    // The polygon keeps its plane in single precision.
    m_doc.SetParameterDouble_2(-1, 633, 0, 3.0);
    EXPECT_NEAR(plane->HeightAt(2, 1), 3.0, 1e-6);
    // The slope is kept while the plane is lifted: four metres further on it is 3 + 0.5 * 4 = 5.
    EXPECT_NEAR(plane->HeightAt(6, 1), 5.0, 1e-6);

    // A polygon without points has no height to read or move.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 633, 1), 0.0);
    m_doc.SetParameterDouble_2(0, 633, 1, 4.0);
    EXPECT_EQ(empty->GetPlaneD(), 0.0);

    // Each number is paired with the member it has to reach, so a swapped pair in the document is
    // found.
    const struct {
        int param;
        double value;
        double SlopePolygon::*field;
    } soil[] = {{637, 900, &SlopePolygon::m_dK},      {638, 1.5, &SlopePolygon::m_dN},
                {639, 0.02, &SlopePolygon::m_dZ0},    {640, 0.3, &SlopePolygon::m_dMueMin},
                {641, 1.1, &SlopePolygon::m_dMueMax}, {642, 2.5, &SlopePolygon::m_dFrictionLength}};
    for (const auto& c : soil) {
        m_doc.SetParameterDouble_2(0, c.param, 1, c.value);
        EXPECT_EQ(empty->*c.field, c.value) << c.param;
        // Written as vehicle 0 and read as vehicle 1: the value belongs to the polygon, and the
        // vehicle only has to be valid for reading.
        EXPECT_EQ(m_doc.GetParameterDouble_2(1, c.param, 1), c.value) << c.param;
    }
    m_doc.SetParameterDouble_2(0, 636, 1, 1.9);
    EXPECT_EQ(empty->m_bSoftSoil, 1);

    // Slope angles turn the plane about its first point.
    m_doc.SetParameterDouble_2(0, 634, 0, 0.1);
    EXPECT_NEAR(m_doc.GetParameterDouble_2(0, 634, 0), 0.1, 1e-12);
    EXPECT_NEAR(plane->HeightAt(2, 1), 3.0, 1e-6);
    // The angle is in radians and the first point is the pivot, so the height there stays 3 and
    // rises by tan(0.1) one metre on.
    EXPECT_NEAR(plane->HeightAt(3, 1), 3.0 + std::tan(0.1), 1e-6);
    // Values the polygon dialog would not take leave the polygon as it is.
    m_doc.SetParameterDouble_2(0, 634, 0, 1.6);
    EXPECT_NEAR(m_doc.GetParameterDouble_2(0, 634, 0), 0.1, 1e-12);
    // 1e300 fits a double but not the single precision the plane is kept in, where it would become
    // infinite.
    m_doc.SetParameterDouble_2(0, 633, 0, 1e300);
    EXPECT_NEAR(plane->HeightAt(2, 1), 3.0, 1e-6);
    m_doc.SetParameterDouble_2(0, 640, 1, -0.3);
    EXPECT_EQ(empty->m_dMueMin, 0.3);
    // Without a road there is no ditch slope.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 643, 0), 0.0);
    m_doc.SetParameterDouble_2(0, 643, 0, 12.0);
    EXPECT_EQ(g_SlopePolygons.GetPolygonCount(false), 2);
}

// Setting the ditch slope builds the road's polygons anew, and that must not undo what the user
// did to the road's place in the drawing.
TEST_F(DocSettingParams, DitchSlopeRebuildsTheRoadWhereItLies)
{
    RoadList roads;
    util::ref_ptr<CRoadParams> road(new CRoadParams);
    road->InitDefaultProfiles();
    road->PlaceInDrawing(&g_SlopePolygons, 0.0, Tensa::Vector3f(0, 0, 0));
    // The number is noted while the road is still held here; it is needed at the end to find the
    // rebuilt road.
    const uint16_t id = road->m_nRoadId;
    // The user turned the road by 0.5 rad and moved it to (10, 20).
    g_SlopePolygons.SelectAll(0, 0);
    // The turn is about the origin, where the road starts, and comes before the shift, so the
    // start ends up at exactly (10, 20).
    g_SlopePolygons.RotateSelected(0.5, Tensa::Vector2f(0, 0));
    g_SlopePolygons.ShiftSelected(Tensa::Vector3f(0, 0, 0), Tensa::Vector3f(10, 20, 0));
    g_SlopePolygons.SelectNone();
    // Gives up the test's own reference, so the document has to find the road without its help.
    road = nullptr;
    ASSERT_GT(g_SlopePolygons.GetPolygonCount(false), 0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 643, 0), 5.0);

    m_doc.SetParameterDouble_2(0, 643, 0, 12.0);
    // The rebuilt road takes the place of the old one; a second entry would mean the old road was
    // left behind.
    EXPECT_EQ(roads.GetCount(), 1u);
    ASSERT_GT(g_SlopePolygons.GetPolygonCount(false), 0);
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 643, 0), 12.0);
    // 644 is a separate slope and keeps its 5 when 643 is set.
    EXPECT_EQ(m_doc.GetParameterDouble_2(0, 644, 0), 5.0);
    Tensa::Vector3f centre;
    double direction = 0;
    // Found under the old number, so the road keeps its identity through the rebuilding.
    ASSERT_TRUE(CRoadParams::FindStartTrace(g_SlopePolygons, id, centre, direction));
    EXPECT_NEAR(centre.x, 10, 1e-4);
    EXPECT_NEAR(centre.y, 20, 1e-4);
    EXPECT_NEAR(direction, 0.5, 1e-5);
}
