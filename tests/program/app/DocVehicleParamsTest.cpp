/*
 * Pins down how CColvexDoc reads and writes a vehicle through numbered parameters. A test sets a
 * number in the client's unit and checks the stored field, or fills the field and checks what the
 * number reads. The car and the optimizer settings are globals, so the fixture sets both up again
 * for each test. Two outcomes differ throughout: false means the number is not handled in that
 * direction, while true can still leave the data unchanged.
 */
#include "program/app/ColvexDoc.h"
#include "program/model/collision/Optimizer.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "tests/program/model/vehicle/HistoryTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

// The document's private vehicle accessors, for these tests.
class DocParamsTestAccess {
public:
    // A false return leaves value as it was; the last test relies on this by passing 7.0 through a
    // series of refused numbers.
    static bool Get(CColvexDoc& doc, int car, int param, double& value)
    {
        return doc.GetVehicleParam(car, param, value);
    }
    static bool Set(CColvexDoc& doc, int car, int param, double value)
    {
        return doc.SetVehicleParam(car, param, value);
    }
};

namespace {

constexpr double kPi = 3.14159265358979323846;

class DocVehicleParams : public HistoryTest {
protected:
    DocVehicleParams()
    {
        ResetOptimizer();
        g_nCars = 1;
        MakeCar(Car());
        Car().m_dTireRadius[0] = Car().m_dTireRadius[1] = 0.3;
        // Carries the user's vehicle data into the model. A test that changes the axle count calls
        // it again before relying on WheelCount().
        Car().UserToModel();
    }
    // Tests write weights and end states into the global optimizer, so it is cleared here as well
    // for whatever runs next in the process.
    ~DocVehicleParams() override { ResetOptimizer(); }

    static void ResetOptimizer()
    {
        g_Optimizer.ResetSettings();
        for (COptEndState& end : g_Optimizer.m_EndState) end = COptEndState();
    }

    static CCar& Car() { return g_Cars[0]; }

    // The value read, failing the test when the number is not the vehicle's.
    double Get(int param)
    {
        // A mark that no case expects, so a refused read cannot pass for a real zero.
        double value = -12345.0;
        EXPECT_TRUE(DocParamsTestAccess::Get(doc, 0, param, value)) << param;
        return value;
    }
    // True only says that the number was accepted. Values outside the field and slots the vehicle
    // lacks pass here too, so tests must check the field itself.
    void Set(int param, double value) { EXPECT_TRUE(DocParamsTestAccess::Set(doc, 0, param, value)) << param; }

    CColvexDoc doc;
};

// Angles are stored in radians, speeds in m/s and percentages as fractions, so 36 km/h is kept as
// 10.0 and 90 % as 0.9. Wheel names map to slot 2 * (axle - 1), plus 1 on the right: R2 is slot 3.
TEST_F(DocVehicleParams, ConvertsBetweenClientAndStoredUnits)
{
    CCar& c = Car();
    struct Case {
        const char* name;
        int param;
        double client;
        // Returns a reference, so the lambdas need their explicit double& return type: a deduced
        // one would be a plain double, which cannot bind to it.
        std::function<double&()> stored;
        double expected;
    };
    const Case cases[] = {
        {"ANGLE_YAW deg", 141, 90.0, [&]() -> double& { return c.m_AxleData.startPhi.z; }, kPi / 2},
        {"ANGLE_ROLL deg", 134, -45.0, [&]() -> double& { return c.m_AxleData.startPhi.x; }, -kPi / 4},
        {"TAR_POS_PITCH deg", 112, 30.0, [&]() -> double& { return c.m_RestTarget.Phi.y; }, kPi / 6},
        {"INTER_1_POS_ROLL deg", 119, 180.0, [&]() -> double& { return c.m_Targets[0].Phi.x; }, kPi},
        {"INTER_3_POS_X m", 370, 7.5, [&]() -> double& { return c.m_Targets[2].Pos.x; }, 7.5},
        {"VEL_Z km/h", 301, 36.0, [&]() -> double& { return c.m_AxleData.startVel.z; }, 10.0},
        {"FXMAX_L1 %", 171, 90.0, [&]() -> double& { return c.m_WheelData[0].fxMax; }, 0.9},
        {"SXMAX_L1 %", 242, 12.0, [&]() -> double& { return c.m_WheelData[0].sxMax; }, 0.12},
        {"SXMAX_R2 %", 240, 15.0, [&]() -> double& { return c.m_WheelData[3].sxMax; }, 0.15},
        {"FYSLIP_R1 %", 198, 70.0, [&]() -> double& { return c.m_WheelData[1].fySlip; }, 0.7},
        {"DAMPING_A2R plain", 161, 3000.0, [&]() -> double& { return c.m_WheelData[3].damping; }, 3000.0},
        {"MOMENT_PITCH plain", 212, 2100.0, [&]() -> double& { return c.m_AxleData.inertia[1]; }, 2100.0},
        {"STOPCRIT_VMIN plain", 127, 0.3, [&]() -> double& { return c.m_dStopSpeed; }, 0.3},
        {"TAR_EES plain", 261, 33.0, [&]() -> double& { return g_Optimizer.m_dEESTarget[0]; }, 33.0},
        {"QUALWEIGHTDIST_INTER_10", 357, 4.0, [&]() -> double& { return g_Optimizer.m_dInterDistWeight[0][9]; }, 4.0},
        {"QUALWEIGHTROT_INTER_2", 108, 2.0, [&]() -> double& { return g_Optimizer.m_dInterAngleWeight[0][1]; }, 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Set(k.param, k.client);
        EXPECT_NEAR(k.stored(), k.expected, 1e-12);
        EXPECT_NEAR(Get(k.param), k.client, 1e-9);
    }
}

// Conversion drops the fraction towards zero, so 3.9 becomes 3 and -2.5 becomes -2. A value that
// does not fit leaves the previous one in place instead of wrapping or clamping.
TEST_F(DocVehicleParams, WholeNumbersTruncateAndValuesOutsideTheFieldAreIgnored)
{
    CCar& c = Car();
    c.m_nType = 4;
    Set(504, 3.9);
    EXPECT_EQ(c.m_nType, 3);
    for (const double bad : {70000.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        Set(504, bad);
        EXPECT_EQ(c.m_nType, 3) << bad;
    }
    Set(574, -2.5);
    EXPECT_EQ(c.m_bABS, -2);
    // 3e9 lies beyond the 32-bit limit of 2147483647, so converting it unchecked would be
    // undefined, as it would for infinity.
    for (const double bad : {3e9, -3e9, std::numeric_limits<double>::infinity()}) {
        Set(574, bad);
        EXPECT_EQ(c.m_bABS, -2) << bad;
    }
    Set(129, 5.7); // FULLROTMODE_INTER_1
    EXPECT_EQ(g_Optimizer.m_nInterAngleFlags[0][0], 5);
    // This number has the opposite sense to IsActive(): 1 switches the vehicle off.
    Set(576, 1.0);
    EXPECT_FALSE(c.IsActive());
    EXPECT_EQ(Get(576), 1.0);

    // The wheel count is read only.
    EXPECT_EQ(Get(609), 4.0);
    // Unlike an ignored value, a write to a read-only number is reported with false.
    EXPECT_FALSE(DocParamsTestAccess::Set(doc, 0, 609, 6.0));
    EXPECT_EQ(c.m_nWheels, 4);
}

TEST_F(DocVehicleParams, SlotNamesAddressTheirWheels)
{
    // A five-axle vehicle, so that the fifth axle's slots exist.
    CCar& c = Car();
    c.m_AxleData.axles = 5;
    c.UserToModel();
    ASSERT_EQ(c.WheelCount(), 10);
    Set(172, 80.0);    // FXMAX_L2
    Set(226, 21000.0); // STIFFNESS_A2L
    c.m_WheelState[2].travel = 0.02;
    c.m_WheelState[9].fx = -1500.0;
    c.m_WheelState[9].fz = 4000.0;
    EXPECT_DOUBLE_EQ(c.m_WheelData[2].fxMax, 0.8);
    EXPECT_DOUBLE_EQ(c.m_WheelData[2].stiffness, 21000.0);
    EXPECT_DOUBLE_EQ(Get(233), 0.02);    // SUSPTRAVEL_2L
    EXPECT_DOUBLE_EQ(Get(317), -1500.0); // TYRE_FX_A5R
    EXPECT_DOUBLE_EQ(Get(337), 4000.0);  // TYRE_FZ_A5R
    // Only slot 9 was given a force, so a lookup that mixed up left and right would read -1500
    // here.
    EXPECT_DOUBLE_EQ(Get(312), 0.0);     // TYRE_FX_A5L: slot 8
}

TEST_F(DocVehicleParams, SlotsBeyondTheVehicleReadZeroAndChangeNothing)
{
    CCar& c = Car();
    ASSERT_EQ(c.WheelCount(), 4);
    // The unused slots get non-zero contents first. A later zero then shows that the read was cut
    // off at the vehicle's size, and unchanged values show that the writes were dropped.
    c.m_WheelData[4].fxMax = 0.5;
    c.m_WheelState[9].fx = 99.0;
    c.m_dTireRadius[2] = 0.4;
    c.m_AxleData.track[2] = 2.0;
    c.m_AxleData.axleDist[1] = 1.3;
    Set(173, 90.0); // FXMAX_L3: slot 4
    Set(584, 0.9);  // TYRE_DIAM_5: axle 3
    Set(516, 1.0);  // TRACKWIDTH_3
    Set(578, 1.4);  // WHEELBASE_2_3
    EXPECT_DOUBLE_EQ(c.m_WheelData[4].fxMax, 0.5);
    EXPECT_DOUBLE_EQ(c.m_dTireRadius[2], 0.4);
    EXPECT_DOUBLE_EQ(c.m_AxleData.track[2], 2.0);
    EXPECT_DOUBLE_EQ(c.m_AxleData.axleDist[1], 1.3);
    for (const int param : {173, 584, 516, 578, 317, 268}) EXPECT_EQ(Get(param), 0.0) << param;
}

TEST_F(DocVehicleParams, TargetNumbersReachTheirPosition)
{
    CCar& c = Car();
    // Target 1 gets a yaw of its own, which would be overwritten if number 10 were taken for
    // number 1. It reads back as about 14.32 degrees.
    c.m_Targets[0].Phi.z = 0.25;
    Set(445, 90.0); // INTER_10_POS_YAW
    EXPECT_NEAR(Get(445), 90.0, 1e-12);
    EXPECT_NEAR(c.m_Targets[9].Phi.z, kPi / 2, 1e-15);
    EXPECT_DOUBLE_EQ(c.m_Targets[0].Phi.z, 0.25); // INTER_1_POS_YAW's
    EXPECT_NEAR(Get(120), 0.25 * 57.29577951308232, 1e-12);

    // INTERPOSVALID and INTERPOSVALID_1 are one flag.
    Set(205, 1.0);
    EXPECT_EQ(Get(470), 1.0);
    // 479 is nine above 470 and reaches index 9; the neighbour at index 8 must stay clear.
    Set(479, 1.0);
    EXPECT_EQ(c.m_Targets[9].bValid, 1);
    EXPECT_EQ(c.m_Targets[8].bValid, 0);
}

// Diameter numbers come in pairs that share an axle: (581 - 580) / 2 gives index 0 and (582 - 580)
// / 2 gives index 1. The axle numbers in the notes below count from 1, the array from 0.
TEST_F(DocVehicleParams, TyreDiameterIsTwiceTheAxlesRadius)
{
    CCar& c = Car();
    c.m_dTireRadius[0] = 0.28;
    EXPECT_DOUBLE_EQ(Get(580), 0.56);
    Set(581, 0.6); // TYRE_DIAM_2: axle 1
    EXPECT_DOUBLE_EQ(Get(580), 0.6);
    EXPECT_DOUBLE_EQ(Get(581), 0.6);
    EXPECT_DOUBLE_EQ(c.m_dTireRadius[0], 0.3);
    Set(582, 0.64); // TYRE_DIAM_3: axle 2
    EXPECT_DOUBLE_EQ(c.m_dTireRadius[1], 0.32);
    EXPECT_DOUBLE_EQ(c.m_dTireRadius[0], 0.3);
}

TEST_F(DocVehicleParams, StartSpeedAndDirection)
{
    Tensa::Vector3d& v = Car().m_AxleData.startVel;

    // VEL on a vehicle at rest points along +x.
    v = Tensa::Vector3d(0, 0, 1);
    Set(295, 36.0);
    EXPECT_NEAR(v.x, 10.0, 1e-12);
    EXPECT_NEAR(v.y, 0.0, 1e-12);
    EXPECT_EQ(v.z, 1.0);

    // Zero keeps a crawl, so the direction survives.
    v = Tensa::Vector3d(0, 5, 0);
    Set(295, 0.0);
    // The crawl is 0.01 m/s, which reads as 0.036 km/h.
    EXPECT_NEAR(Get(295), 0.036, 1e-12);
    EXPECT_NEAR(Get(296), 90.0, 1e-9);

    // VEL_PRE_IMP has no lower bound.
    Set(298, 0.0);
    EXPECT_EQ(Get(298), 0.0);
    EXPECT_EQ(Get(296), 0.0);

    v = Tensa::Vector3d(3, 4, 0);
    // The vector (3, 4) has length 5, so turning it to 180 degrees gives (-5, 0).
    Set(296, 180.0); // VEL_DIR keeps the length
    EXPECT_NEAR(v.x, -5.0, 1e-12);
    EXPECT_NEAR(v.y, 0.0, 1e-12);
    Set(298, 72.0);
    EXPECT_NEAR(v.x, -20.0, 1e-12);
    EXPECT_NEAR(Get(295), 72.0, 1e-12);
}

TEST_F(DocVehicleParams, CentreOfGravityAlongTheWheelbase)
{
    CCar& c = Car();
    CarAxleData& ax = c.m_AxleData;
    EXPECT_NEAR(Get(153), 2.7 * 0.45, 1e-12);
    // The client gives metres and the field holds a percentage of the 2.7 m wheelbase: 1.35 / 2.7
    // is 50 %. This number leaves the start position alone, unlike 510 below.
    Set(153, 1.35); // COG_AXLE
    EXPECT_NEAR(ax.cogPos, 50.0, 1e-12);
    EXPECT_EQ(ax.startPos.x, 0.0);

    // COG_AXLE_2 first moves the start along the heading: heading 90 degrees,
    // (50 % - 60 %) of 2.7 m is 0.27 m backwards.
    c.GetDynParams().SetPhi(0, 0, kPi / 2);
    Set(510, 1.62);
    EXPECT_NEAR(ax.cogPos, 60.0, 1e-12);
    EXPECT_NEAR(ax.startPos.x, 0.0, 1e-12);
    EXPECT_NEAR(ax.startPos.y, -0.27, 1e-12);

    // COG_HEIGHT moves the start height by the change.
    ax.startPos.z = 0.55;
    // The height goes from 0.55 to 0.6, so 0.05 is added to the start height. 598 then takes 0.1
    // off again, and 154 reads the same height back.
    Set(154, 0.6);
    EXPECT_NEAR(ax.startPos.z, 0.6, 1e-12);
    Set(598, 0.5);
    EXPECT_NEAR(ax.startPos.z, 0.5, 1e-12);
    EXPECT_EQ(Get(154), 0.5);
}

// A share of a zero wheelbase cannot be computed, so both setters accept the number but change
// neither the percentage nor the start position.
TEST_F(DocVehicleParams, NoWheelbaseLeavesTheCentreOfGravityAlone)
{
    CarAxleData& ax = Car().m_AxleData;
    ax.axleDist[0] = 0.0;
    ax.startPos = Tensa::Vector3d(1, 2, 0.5);
    Set(153, 1.0);
    Set(510, 1.0);
    EXPECT_EQ(ax.cogPos, 45.0);
    EXPECT_EQ(ax.startPos, Tensa::Vector3d(1, 2, 0.5));
    EXPECT_EQ(Get(153), 0.0);
}

TEST_F(DocVehicleParams, BrakingAndSteeringNeedStartThenBraking)
{
    CCar& c = Car();
    CNewSeq50 start, braking, reaction;
    start.type = SeqType::StartPoint;
    braking.type = SeqType::Braking;
    reaction.type = SeqType::Reaction;
    // With a reaction in front, the start point is not the first sequence, so the braking entry is
    // not found and the writes have no effect.
    c.AddSequence(0, reaction);
    c.AddSequence(1, start);
    c.AddSequence(2, braking);
    Set(145, 60.0); // BRAKING_R1
    Set(221, 5.0);  // STEERING_1
    EXPECT_EQ(c.GetSeqPointer(2)->values[1], 0.0);
    EXPECT_EQ(c.GetSeqPointer(2)->values[30], 0.0);
    EXPECT_EQ(Get(145), 0.0);

    // Moves the start point to index 0 and the braking sequence to index 1, the order the
    // accessors need.
    c.DeleteSequence(0);
    ASSERT_EQ(c.GetSeqs()->seq.type, SeqType::StartPoint);
    Set(145, 60.0);
    Set(143, 30.0); // BRAKING_L2: slot 2
    // Brake values are kept as given, indexed by wheel slot, without conversion to a fraction.
    EXPECT_EQ(c.GetSeqPointer(1)->values[1], 60.0);
    EXPECT_EQ(c.GetSeqPointer(1)->values[2], 30.0);
    EXPECT_EQ(Get(145), 60.0);
    Set(221, 5.0);
    // Writing a steering value also switches the sequence to steering by angles.
    EXPECT_EQ(c.GetSeqPointer(1)->values[27], SteerMode::Angles);
    EXPECT_NE(Get(221), 0.0);
}

TEST_F(DocVehicleParams, WorldPositionsFollowTheCurrentPose)
{
    CCar& c = Car();
    DynParams& dyn = c.GetDynParams();
    dyn.SetPos(10, 5, 0.55);
    dyn.SetPhi(0, 0, kPi / 2);
    // The point is given in the car's own axes: 1 m ahead and 0.25 m up. At a heading of 90
    // degrees, ahead is +y, which gives (10, 6, 0.8).
    doc.m_dTargetPos[0] = 1.0;
    doc.m_dTargetPos[2] = 0.25;
    EXPECT_NEAR(Get(340), 10.0, 1e-12);
    EXPECT_NEAR(Get(341), 6.0, 1e-12);
    EXPECT_NEAR(Get(342), 0.8, 1e-12);

    // Wheel slot 0, 1.215 m ahead and 0.75 m left of the centre of gravity,
    // its centre at the tyre radius over the ground: turned by 90 degrees.
    ASSERT_NEAR(c.m_dCogHeight, 0.55, 1e-12);
    ASSERT_GT(c.GetDxStatic(0), 0.0);
    c.m_WheelState[0].travel = 0.0;
    EXPECT_NEAR(Get(275), 10.0 - 0.75, 1e-12);
    EXPECT_NEAR(Get(281), 5.0 + 1.215, 1e-12);
    EXPECT_NEAR(Get(287), 0.3, 1e-12);
    // A compressed suspension lifts the wheel centre towards the body.
    c.m_WheelState[0].travel = -0.05;
    EXPECT_NEAR(Get(287), 0.35, 1e-12);
}

// Each target picks the stored state closest to it in position. Target 2 at (8, 1) is nearest to
// the state at x = 9, whose velocity (6, 8) gives 10; this speed stays in m/s.
TEST_F(DocVehicleParams, NearestStoredStateOfTheTargets)
{
    CCar& c = Car();
    EXPECT_EQ(Get(131), 0.0); // no stored motion
    Append(c, 0.0, 0.0)->vel = Tensa::Vector3d(10, 0, 0);
    Append(c, 1.0, 9.0)->vel = Tensa::Vector3d(6, 8, 0);
    Append(c, 2.0, 15.0)->vel = Tensa::Vector3d(1, 0, 0);
    c.m_Targets[1].Pos = Tensa::Vector3d(8, 1, 0);
    c.m_Targets[9].Pos = Tensa::Vector3d(20, 0, 0);
    // The stop position comes from the optimizer's end state, not from the targets: 14 is closest
    // to the state at x = 15, stored at time 2.
    g_Optimizer.m_EndState[0].Pos = Tensa::Vector3d(14, 0, 0);
    EXPECT_DOUBLE_EQ(Get(132), 10.0); // INTERMEDIATE_VEL_2
    EXPECT_DOUBLE_EQ(Get(305), 1.0);  // INTERMEDIATE_TIME_2
    EXPECT_DOUBLE_EQ(Get(467), 1.0);  // INTERMEDIATE_VEL_10
    EXPECT_DOUBLE_EQ(Get(487), 2.0);  // INTERMEDIATE_TIME_10
    EXPECT_DOUBLE_EQ(Get(306), 2.0);  // STOPPOS_TIME
    EXPECT_FALSE(DocParamsTestAccess::Set(doc, 0, 132, 5.0));
}

TEST_F(DocVehicleParams, OtherNumbersAreLeftToTheSettings)
{
    double value = 7.0;
    // Not the vehicle record's: impact, settings, driver model, wind, indexed
    // and unknown numbers; set-only COG_AXLE_2 reads nothing.
    for (const int param :
         {99, 105, 149, 215, 218, 220, 307, 510, 512, 522, 527, 540, 602, 611, 620, 632, 633, 646, 999}) {
        EXPECT_FALSE(DocParamsTestAccess::Get(doc, 0, param, value)) << param;
        // 510 can be written but not read, so only its read is expected to fail.
        if (param != 510) {
            EXPECT_FALSE(DocParamsTestAccess::Set(doc, 0, param, 1.0)) << param;
        }
    }
    EXPECT_EQ(value, 7.0);
    // Read-only numbers are not written.
    for (const int param : {231, 263, 269, 275, 306, 308, 340, 503, 519, 599, 609})
        EXPECT_FALSE(DocParamsTestAccess::Set(doc, 0, param, 1.0)) << param;
}

} // namespace
