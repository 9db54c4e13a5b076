/*
 * Checks how coupled vehicles are lined up and how start positions, targets and start velocities
 * are entered. The trailer tests build a Pair on the first two slots of g_Cars, place both
 * vehicles, preset the drawbar angle and look at it after AlignTrailer. The other tests write a
 * start state into a CCar or CarAxleData, call a setter and compare the result with hand-worked
 * numbers. Since g_Cars is global, Pair and the car references work on the same records that
 * AlignTrailer reaches by index.
 */
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "program/model/vehicle/CarDynamics.h"

#include <cmath>
#include <numbers>
#include <optional>

namespace {

using Tensa::Vector3d;
using CarPositioning = CarTest;
constexpr double kPi = std::numbers::pi;

// The towing vehicle T in slot 0 and a trailer R in slot 1 coupled behind it:
// T's wheel 1 at x = 1.5, front overhang 1.0, length 5.0 (hitch 3 m behind
// its centre less R's hitch overhang 0.5); R's wheel 1 at x = 1.0.
struct Pair {
    // Both members refer to the global array, so a new Pair sets up the same two slots again; a
    // field the constructor does not assign keeps what it held.
    CCar& towing = g_Cars[0];
    CCar& trailer = g_Cars[1];
    // Type 6 is the turntable trailer that AlignTrailer turns; type 5 is passed in where the
    // drawbar must stay. The links have to agree in both directions: slot 0 names 1 as its trailer
    // and slot 1 names 0 as its towing vehicle.
    explicit Pair(uint16_t type = 6)
    {
        g_nCars = 2;
        towing.m_dWheelX[1] = 1.5;
        towing.m_dFrontOverhang = 1.0;
        towing.m_dLength = 5.0;
        towing.m_nTowedTrailer = 1;
        trailer.m_nType = type;
        trailer.m_dWheelX[1] = 1.0;
        trailer.m_dHitchOverhang = 0.5;
        trailer.m_nTowingVehicle = 0;
    }
    // Height and the first two angles are zero, so the expected drawbar angles can be worked out
    // in the x, y plane.
    void Place(double tx, double ty, double tPsi, double rx, double ry, double rPsi)
    {
        towing.GetDynParams().SetPos(tx, ty, 0.0);
        towing.GetDynParams().SetPhi(0.0, 0.0, tPsi);
        trailer.GetDynParams().SetPos(rx, ry, 0.0);
        trailer.GetDynParams().SetPhi(0.0, 0.0, rPsi);
    }
    // Presets the entered angle and both simulated ones together, so that ExpectDrawbar can tell
    // whether all three moved or all three stayed.
    void SetDrawbar(double a) { trailer.m_dInitSteer = trailer.m_Sim.steer[0] = trailer.m_Sim.steer[1] = a; }
    void ExpectDrawbar(double a) const
    {
        EXPECT_NEAR(trailer.m_dInitSteer, a, 1e-7);
        EXPECT_NEAR(trailer.m_Sim.steer[0], a, 1e-7);
        EXPECT_NEAR(trailer.m_Sim.steer[1], a, 1e-7);
    }
};

TEST_F(CarPositioning, AlignTrailerTurnsTheDrawbarOfATurntableTrailerTowardsTheHitch)
{
    // The hitch at (-3, 0), the turntable point at (-5, 0.5): atan2(-0.5, 2).
    for (const bool trailerFirst : {false, true}) {
        SCOPED_TRACE(trailerFirst);
        Pair pair;
        pair.Place(0, 0, 0, -6, 0.5, 0);
        // 0.7 is far from the expected angle, so a call that changes nothing fails the check.
        pair.SetDrawbar(0.7);
        // The two indices may come in either order; the links, not the argument positions, decide
        // which vehicle is the trailer.
        if (trailerFirst)
            AlignTrailer(1, 0);
        else
            AlignTrailer(0, 1);
        pair.ExpectDrawbar(-0.2449787);
        EXPECT_EQ(pair.trailer.GetCOGPos(), Vector3d(-6, 0.5, 0)) << "the trailer itself stays";
        EXPECT_NEAR(pair.trailer.GetOrient().z, 0.0, 1e-15);
    }

    // Turned vehicles with lateral offsets: T heading 90°, the hitch 0.2 m to
    // its left; R heading 90° + 0.1, the turntable point 0.1 m to its left.
    Pair pair;
    pair.trailer.m_dHitchLateral = 0.2;
    pair.trailer.m_dEyeLateral = 0.1;
    const double psiR = kPi / 2 + 0.1;
    pair.Place(1, 2, kPi / 2, 1.3, -3.5, psiR);
    AlignTrailer(0, 1);
    // C = (1, 2) + (-3)(0, 1) + 0.2(-1, 0); Q = (1.3, -3.5) + (cos, sin)(psiR) + 0.1(-sin, cos)(psiR).
    const double cx = 0.8, cy = -1.0;
    const double qx = 1.3 + std::cos(psiR) - 0.1 * std::sin(psiR);
    const double qy = -3.5 + std::sin(psiR) + 0.1 * std::cos(psiR);
    // atan2 gives the direction from Q to C in world axes, while the drawbar angle counts from the
    // trailer's own heading, so psiR is taken off.
    pair.ExpectDrawbar(std::atan2(cy - qy, cx - qx) - psiR);
}

// The preset 0.7 must survive every case. With the trailer at (-6, 0) the turntable point is (-5,
// 0), with no lateral distance to the hitch at (-3, 0); at (-4, 0.5) it is (-3, 0.5), with no
// longitudinal distance. The remaining cases use the other trailer type and the index -1 on either
// side.
TEST_F(CarPositioning, AlignTrailerLeavesTheDrawbarAloneWhenItCannotOrMayNot)
{
    struct Case {
        const char* name;
        uint16_t type;
        double rx, ry;
        int16_t a, b;
    };
    const Case cases[] = {
        {"coupling point level with the turntable point", 6, -6.0, 0.0, 0, 1},
        {"coupling point abeam of the turntable point", 6, -4.0, 0.5, 0, 1},
        {"rigid drawbar trailer", 5, -6.0, 0.5, 0, 1},
        {"no towing vehicle", 6, -6.0, 0.5, -1, 1},
        {"no trailer", 6, -6.0, 0.5, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(c.type);
        pair.Place(0, 0, 0, c.rx, c.ry, 0);
        pair.SetDrawbar(0.7);
        AlignTrailer(c.a, c.b);
        pair.ExpectDrawbar(0.7);
    }
}

TEST_F(CarPositioning, StartPositionCarriesTheTargetsNotYetInUse)
{
    g_nCars = 1;
    CCar& car = g_Cars[0];
    car.m_AxleData.startPos = Vector3d(1, 2, 0.4);
    car.SetTargetPos(Vector3d(9, 9, 0), Vector3d(0, 0, 1), kTargetRest, 0);
    const Vector3d pos(5, 6, 0.3), phi(0.01, 0.02, 0.5);

    // Mode 0 places the vehicle itself. The height 0.3 reaches the current position, while
    // startPos takes only x and y and keeps its 0.4.
    car.SetupPosValues(pos, phi, 0);
    EXPECT_EQ(car.GetCOGPos(), pos);
    EXPECT_NEAR(car.GetOrient().z, 0.5, 1e-12);
    EXPECT_NEAR(car.GetOrient().x, 0.01, 1e-12);
    EXPECT_EQ(car.m_AxleData.startPos, Vector3d(5, 6, 0.4)) << "the entered height stays";
    // The valid rest position stays; the others follow the start and stay off.
    EXPECT_EQ(car.m_RestTarget.Pos, Vector3d(9, 9, 0));
    EXPECT_EQ(car.m_RestTarget.bValid, 1);
    for (const CarTargetPos& t : car.m_Targets) {
        EXPECT_EQ(t.Pos, pos);
        EXPECT_EQ(t.Phi, phi);
        EXPECT_EQ(t.bValid, 0);
    }

    // Placing a target switches it on, at the kind's own slot.
    const struct {
        int mode;
        const CarTargetPos* target;
    } targets[] = {{1, &car.m_RestTarget}, {2, &car.m_Targets[0]}, {4, &car.m_Targets[1]}, {12, &car.m_Targets[9]}};
    for (const auto& t : targets) {
        SCOPED_TRACE(t.mode);
        // x is 21, 22, 24 and 32 in turn, so a value left by an earlier mode cannot pass for the
        // new one.
        const Vector3d at(20.0 + t.mode, 1, 0);
        car.SetupPosValues(at, phi, t.mode);
        EXPECT_EQ(t.target->Pos, at);
        EXPECT_EQ(t.target->bValid, 1);
        EXPECT_EQ(car.GetCOGPos(), pos) << "the state stays";
    }
}

TEST_F(CarPositioning, SetVelocityAngleKeepsTheSpeedOfTheEnteredStartVelocity)
{
    CarAxleData start;
    start.startVel = Vector3d(3, 4, 0.5);
    SetVelocityAngle(start, kPi / 2);
    EXPECT_NEAR(start.startVel.x, 0.0, 1e-12);
    EXPECT_NEAR(start.startVel.y, 5.0, 1e-12);
    EXPECT_EQ(start.startVel.z, 0.5);
    // Starts from the (0, 5) left by the first call, so the speed 5 has to survive a second turn;
    // each component becomes -5 / sqrt(2), about -3.54.
    SetVelocityAngle(start, -3 * kPi / 4);
    EXPECT_NEAR(start.startVel.x, -5.0 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(start.startVel.y, -5.0 / std::sqrt(2.0), 1e-12);
}

// The horizontal setter turns nothing: the x, y part keeps its angle, z its
// value, and a floor lifts every speed not above it.
TEST_F(CarPositioning, SetStartSpeedKeepsTheHeadingAndLiftsSpeedsToTheFloor)
{
    struct Case {
        const char* name;
        Vector3d start;
        double speed;
        // Without a value there is no lower limit and a speed of 0 gives a zero vector, which no
        // longer holds a heading.
        std::optional<double> floor;
        Vector3d expected;
    } cases[] = {
        {"scaled along 3-4-5", {3, 4, 2}, 10, std::nullopt, {6, 8, 2}},
        {"at rest along +x", {0, 0, 1}, 5, std::nullopt, {5, 0, 1}},
        {"zero without a floor", {0, -2, 0}, 0, std::nullopt, {0, 0, 0}},
        {"below the floor", {0, -2, 0}, 0.001, 0.01, {0, -0.01, 0}},
        {"at the floor", {-1, 0, 0}, 0.01, 0.01, {-0.01, 0, 0}},
        {"negative is lifted", {1, 1, 0}, -3, 0.01, {0.01 / std::sqrt(2.0), 0.01 / std::sqrt(2.0), 0}},
        {"above the floor stays", {1, 0, 0}, 0.02, 0.01, {0.02, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = g_Cars[0];
        car.m_AxleData.startVel = c.start;
        car.SetStartSpeed(c.speed, c.floor);
        EXPECT_NEAR(car.m_AxleData.startVel.x, c.expected.x, 1e-12);
        EXPECT_NEAR(car.m_AxleData.startVel.y, c.expected.y, 1e-12);
        EXPECT_EQ(car.m_AxleData.startVel.z, c.expected.z);
    }
}

TEST_F(CarPositioning, SetStartSpeedInFloorsInTheCallersUnitAndConvertsEachComponent)
{
    CCar& car = g_Cars[0];
    car.m_AxleData.startVel = Vector3d(0, 2, 0);
    car.SetStartSpeedIn(72, 0.001, [](double kmh) { return kmh / 3.6; });
    EXPECT_NEAR(car.m_AxleData.startVel.y, 20, 1e-12);
    // The floor applies before the conversion: 0 is lifted to 0.001 km/h and then becomes about
    // 0.00028 m/s. A floor applied afterwards would give 0.001.
    car.SetStartSpeedIn(0, 0.001, [](double kmh) { return kmh / 3.6; });
    EXPECT_NEAR(car.m_AxleData.startVel.y, 0.001 / 3.6, 1e-18);
    EXPECT_NEAR(car.m_AxleData.startVel.x, 0, 1e-18);
}

// The spatial setter scales the whole vector; a negative speed reverses it.
TEST_F(CarPositioning, SetStartSpeedAlongScalesTheWholeVelocity)
{
    struct Case {
        const char* name;
        Vector3d start;
        // The floor is compared with the size of a negative speed: -5 passes and reverses the
        // vector, -1e-4 is replaced by +0.001. A start vector shorter than rest has no usable
        // direction, so +x is taken; 9e-6 counts as rest at 1e-5 but not at 1e-6.
        double speed, floor, rest;
        Vector3d expected;
    } cases[] = {
        {"scaled with its slope", {0, 3, 4}, 10, 0, 1e-5, {0, 6, 8}},
        {"negative points back", {0, 3, 4}, -5, 0.001, 1e-5, {0, -3, -4}},
        {"tiny negative becomes the floor forwards", {0, 3, 4}, -1e-4, 0.001, 1e-5, {0, 0.0006, 0.0008}},
        {"shorter than rest along +x", {0, 9e-6, 0}, 2, 0.001, 1e-5, {2, 0, 0}},
        {"rest is the caller's", {0, 9e-6, 0}, 2, 0, 1e-6, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCar& car = g_Cars[0];
        car.m_AxleData.startVel = c.start;
        car.SetStartSpeedAlong(c.speed, c.floor, c.rest);
        EXPECT_NEAR(car.m_AxleData.startVel.x, c.expected.x, 1e-12);
        EXPECT_NEAR(car.m_AxleData.startVel.y, c.expected.y, 1e-12);
        EXPECT_NEAR(car.m_AxleData.startVel.z, c.expected.z, 1e-12);
    }
}

} // namespace
