#include "fuzzy/ExpertSystem.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/model/vehicle/CarDynamics.h"
#include "tests/program/model/vehicle/ModelTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <numbers>

namespace {

using namespace model_test;

using Model = CarTest;

TEST_F(Model, BrakingStopAsTheStepGivesIt)
{
    const double v0 = 20.0, mu = 0.8;
    CCar& car = RunCar(0, v0, {StartPhase(), LevelPhase(100.0, 100.0)});
    const double x0 = car.GetCOGPos().x;
    const int steps = RunToRest(car);

    // By hand: the start phase's step runs unbraked; the braking phase's first
    // step blends to half its level (0.5 g, below the friction limit); then
    // the full level is held at the friction limit μ g. Each step integrates
    // semi-implicitly (velocity first, then position with the new velocity)
    // and the tyre force fades below 1/40 m/s. The vehicle is at rest once it
    // is no faster than 0.5 km/h after more than 0.5 s.
    double v = v0, x = 0.0, t = 0.0;
    int n = 0;
    while (!(v <= 0.5 / 3.6 && t > 0.5)) {
        const double level = n == 0 ? 0.0 : n == 1 ? 0.5 : mu;
        v -= level * kG * std::min(40.0 * v, 1.0) * kDt;
        x += v * kDt;
        t += kDt;
        ++n;
    }
    EXPECT_NEAR(x, v0 * v0 / (2 * mu * kG), 0.1);
    EXPECT_EQ(steps, n);
    EXPECT_NEAR(car.GetCOGPos().x - x0, x, 1e-4);
    EXPECT_NEAR(car.GetLocalWay(), x, 1e-4);
    EXPECT_NEAR(car.GetCOGPos().y, 0.0, 1e-9);
}

// A straight path along the x axis and a vehicle that drives along it.
CCar& PathCar(double yaw, int driverModel)
{
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.GetDynParams().SetPhi(0, 0, yaw);
    car.GetDynParams().SetVel(10 * std::cos(yaw), 10 * std::sin(yaw), 0);
    car.AddTrackPoint({-100, 0});
    car.AddTrackPoint({0, 0});
    car.AddTrackPoint({500, 0});
    car.m_nDriverModel = driverModel;
    car.m_dMaxSteerRate = 40 * kDegToRad;
    car.m_dMaxSteerAngle = 25 * kDegToRad;
    car.m_PID[1].coeff[0] = 0.0;
    return car;
}

TEST_F(Model, PidDriverSteersAtTheRateLimitUpToTheMaximumAngle)
{
    // 100 m right of the path: the distance term asks for far more than 25°
    // to the left; 40°/s at 5 ms allows 0.2° per step.
    CCar& car = PathCar(0.0, 2);
    car.GetDynParams().SetPosXY(0.0, -100.0);
    car.m_PID[1].coeff[0] = 40.0;
    car.model(kDt, 1);
    EXPECT_NEAR(car.m_dLastSteer, 0.2 * kDegToRad, 1e-12);
    car.model(kDt, 1);
    EXPECT_NEAR(car.m_dLastSteer, 0.4 * kDegToRad, 1e-12);
    car.model(kDt, 123);
    EXPECT_NEAR(car.m_dLastSteer, 25 * kDegToRad, 1e-12);
    car.model(kDt, 10);
    EXPECT_NEAR(car.m_dLastSteer, 25 * kDegToRad, 1e-12);
    // The inner (left) wheel takes the larger Ackermann angle.
    EXPECT_GT(car.m_Sim.steer[0], car.m_Sim.steer[1]);
    EXPECT_NEAR(car.m_Sim.steer[1], 25 * kDegToRad, 1e-12);
}

TEST_F(Model, SteeringIsLeftAloneWithoutAWindowOrADriver)
{
    struct Case {
        const char* name;
        int driverModel;
        bool window;
    } const cases[] = {{"unknown driver model", 1, true}, {"outside the window", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        CCar& car = PathCar(30 * kDegToRad, c.driverModel);
        if (!c.window) car.m_TrackParams.tStart = 5.0;
        // The first step of a run clears the steering angles.
        car.model(kDt, 1);
        car.m_Sim.steer[0] = car.m_Sim.steer[1] = 0.01;
        car.model(kDt, 2);
        EXPECT_EQ(car.m_dLastSteer, 0.0);
        EXPECT_NEAR(car.m_Sim.steer[0], 0.01, 1e-12);
        // The rest of the step still runs.
        EXPECT_NEAR(car.GetLocalTime(), 3 * kDt, 1e-12);
        EXPECT_LT(car.GetCOGPos().x, 10 * 3 * kDt + 1e-9);
        EXPECT_GT(car.GetCOGPos().x, 0.0);
    }
}

TEST_F(Model, FuzzyDriverSteersBackTowardsThePath)
{
    ExpertSystem rules;
    AddDefaultDriverRules(rules);
    g_pDriverRuleBase = &rules;
    // Parallel to the path, 2 m to its left: the driver steers right.
    CCar& car = PathCar(0.0, 0);
    car.GetDynParams().SetPosXY(0.0, 2.0);
    car.model(kDt, 1);
    g_pDriverRuleBase = nullptr;
    EXPECT_LT(car.m_dLastSteer, 0.0);
    EXPECT_GE(car.m_dLastSteer, -0.2 * kDegToRad - 1e-12);
}

TEST_F(Model, DecoupledTrailersLeaveTheTrain)
{
    // Tractor, trailer 1 (broken away), trailer 2 behind it.
    CCar& tractor = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    CCar& first = RunCar(1, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    CCar& second = RunCar(2, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    tractor.m_nTowedTrailer = 1;
    first.m_nTowingVehicle = 0;
    first.m_nTowedTrailer = 2;
    second.m_nTowingVehicle = 1;
    first.m_bDecoupled = 1;
    tractor.model(kDt, 2);
    EXPECT_NEAR(tractor.GetLocalTime(), 2 * kDt, 1e-12);
    EXPECT_EQ(first.GetLocalTime(), 0.0);
    EXPECT_EQ(second.GetLocalTime(), 0.0);

    // A decoupled second trailer advances once per run step, by its own step only.
    first.m_bDecoupled = 0;
    second.m_bDecoupled = 1;
    first.m_nType = second.m_nType = 5;
    first.m_dDrawbarLength = second.m_dDrawbarLength = 2.0;
    UpdateCoupledTrain(0);
    for (int step = 0; step < 3; ++step)
        for (CCar* c : {&tractor, &first, &second}) {
            c->ResetSimParams();
            c->GoForwModel(kDt, 1);
        }
    EXPECT_NEAR(second.GetLocalTime(), 3 * kDt, 1e-12);
    EXPECT_NEAR(first.GetLocalTime(), 3 * kDt, 1e-12);
}

} // namespace

namespace {

using namespace model_test;

TEST_F(Model, SteeredRearAxlesFollowTheirCharacteristics)
{
    // Rear axle: slopes 0.5 then 0.1 (A) and 0.4 then 0.2 (B), breakpoint 0.1 rad.
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    car.model(kDt, 2);
    car.m_bSteeredAxles = 1;
    car.m_dSteerCurveA[2] = 0.5;
    car.m_dSteerCurveA[3] = 0.1;
    car.m_dSteerCurveB[2] = 0.4;
    car.m_dSteerCurveB[3] = 0.2;
    car.m_dSteerKnee[1] = 0.1;
    const struct {
        double left, right, rearLeft, rearRight;
    } cases[] = {
        // Left turn: the right front wheel gives the input; rear left B, rear right A.
        {0.06, 0.05, 0.05 * 0.4, 0.05 * 0.5},
        // Right turn beyond the breakpoint: the left wheel's |u| = 0.3; rear left -A, rear right -B.
        {-0.3, -0.25, -(0.2 * 0.1 + 0.1 * 0.5), -(0.2 * 0.2 + 0.1 * 0.4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        // The phase in force holds the front angles.
        double* front = car.GetActSeq()->seq.steerAtBegin;
        front[0] = c.left;
        front[1] = c.right;
        car.model(kDt, 1);
        EXPECT_NEAR(car.m_Sim.steer[2], c.rearLeft, 1e-12);
        EXPECT_NEAR(car.m_Sim.steer[3], c.rearRight, 1e-12);
    }
}

TEST_F(Model, PhaseBoundaryInsideAStepIsMarked)
{
    // The start phase ends in the first step.
    CCar& car = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 0.5)});
    car.model(kDt, 1);
    EXPECT_EQ(g_bPhaseBoundary, 1);
    EXPECT_EQ(car.m_nStepCount, 1);
}

TEST_F(Model, TramBogiesTakeHalfTheArticulationAngles)
{
    CCar& front = RunCar(0, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    CCar& middle = RunCar(1, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    CCar& rear = RunCar(2, 10.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    front.m_nType = 9;
    front.m_nTowedTrailer = 1;
    middle.m_nTowingVehicle = 0;
    middle.m_nTowedTrailer = 2;
    rear.m_nTowingVehicle = 1;
    // The sections stand off the straight line; the middle one is decoupled so
    // that only the tram's own steering is looked at.
    middle.m_bDecoupled = 1;
    front.AddTrackPoint({-100, 0});
    front.AddTrackPoint({0, 0});
    front.AddTrackPoint({500, 0});
    middle.GetDynParams().SetPhi(0, 0, 0.2);
    rear.GetDynParams().SetPhi(0, 0, 0.5);
    front.model(kDt, 1);
    EXPECT_NEAR(front.m_Sim.steer[0], -0.1, 1e-12);
    EXPECT_NEAR(front.m_Sim.steer[2], 0.1, 1e-12);
    EXPECT_EQ(front.m_Sim.steer[4], 0.0);
    EXPECT_NEAR(middle.m_Sim.steer[0], -0.15, 1e-12);
    EXPECT_NEAR(rear.m_Sim.steer[0], -0.15, 1e-12);
    EXPECT_NEAR(rear.m_Sim.steer[2], 0.15, 1e-12);
}

// A figure of eight of 3000 points, 60 m wide, crossing itself at the origin,
// driven from its start at 8 m/s with the PID driver; the vehicle passes the
// crossing, where the nearest path point may lie on either branch.
CCar& FigureOfEightCar(uint8_t splineMode)
{
    CCar& car = RunCar(0, 8.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    const double a = 60.0, t0 = -0.3, t1 = 2 * std::numbers::pi + 0.5;
    const int n = 3000;
    car.m_Path.SetSplineMode(splineMode);
    for (int i = 0; i < n; ++i) {
        const double t = t0 + (t1 - t0) * i / (n - 1);
        car.AddTrackPoint({a * std::sin(t), a * std::sin(t) * std::cos(t)});
    }
    car.GetNumFollowPathPoints();
    const Tensa::Vector2d start = car.GetTrackPoint(0);
    const double yaw = std::atan2(std::cos(2 * t0), std::cos(t0));
    car.GetDynParams().SetPosXY(start.x, start.y);
    car.GetDynParams().SetPhi(0, 0, yaw);
    car.GetDynParams().SetVel(8 * std::cos(yaw), 8 * std::sin(yaw), 0);
    car.m_nDriverModel = 2;
    car.m_dMaxSteerRate = 40 * kDegToRad;
    car.m_dMaxSteerAngle = 35 * kDegToRad;
    car.m_PID[1].coeff[0] = 2.0;
    return car;
}

// The bits of the states, step by step.
class StateDigest {
public:
    void Add(double v)
    {
        const auto bits = std::bit_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) m_hash = (m_hash ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3ull;
    }
    void Add(const CCar& car)
    {
        const Tensa::Vector3d& p = car.GetCOGPos();
        for (const double v : {p.x, p.y, p.z, car.GetOrient().z, car.GetDynParams().GetVel().x,
                               car.GetDynParams().GetVel().y, car.m_Sim.steer[0], car.m_Sim.steer[1]})
            Add(v);
    }
    uint64_t Get() const { return m_hash; }

private:
    uint64_t m_hash = 0xcbf29ce484222325ull;
};

// 6000 steps on the simulation model chosen, the bits of each step's state
// in the digest; the check after each step may end the drive.
uint64_t Drive(CCar& car, int simModel, const std::function<bool(int)>& afterStep)
{
    StateDigest digest;
    for (int i = 0; i < 6000; ++i) {
        if (simModel == 0)
            car.model(kDt, 1);
        else
            car.modelkin(kDt, 1);
        digest.Add(car);
        if (!afterStep(i)) break;
    }
    return digest.Get();
}

TEST_F(Model, LongCurvedPathIsFollowedStepForStepAsBefore)
{
    // Digests of the trajectories as the linear nearest-point search gave them.
    struct Case {
        const char* name;
        int simModel;
        uint8_t splineMode;
        uint64_t digest;
        bool staysOnPath;
    } const cases[] = {
        // The PID driver leaves the figure at its first end; the nearest point
        // then jumps about the figure as the vehicle drives on.
        {"dynamic, quadratic", 0, 1, 0x2f2228915baef60bull, false},
        {"dynamic, cubic curve", 0, 3, 0x1e8312692e7312f5ull, false},
        {"kinematic, quadratic", 1, 1, 0x585178b090dc2755ull, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nSimModel = c.simModel;
        CCar& car = FigureOfEightCar(c.splineMode);
        double maxOff = 0.0;
        const uint64_t digest = Drive(car, c.simModel, [&](int) {
            Tensa::Vector2d nearest;
            const Tensa::Vector3d& p = car.GetCOGPos();
            car.FindNstInterPoint({p.x, p.y}, nearest);
            maxOff = std::max(maxOff, std::hypot(nearest.x - p.x, nearest.y - p.y));
            return true;
        });
        // The kinematic vehicle went round the figure on it.
        if (c.staysOnPath) {
            EXPECT_LT(maxOff, 1e-6);
        }
        EXPECT_EQ(digest, c.digest);
    }
}

// 10,000 points along a trochoid from the top of its first arch: loops 50 m
// high and 23 m wide, 63 m apart, each crossing itself; the vehicle comes
// back to its loop's crossing on the later branch, where the nearer path
// point may lie on the earlier one.
CCar& LoopsCar()
{
    CCar& car = RunCar(0, 8.0, {StartPhase(), LevelPhase(0.0, 1000.0)});
    const double a = 10.0, b = 25.0, t0 = std::numbers::pi, t1 = 17 * std::numbers::pi;
    const int n = 10000;
    for (int i = 0; i < n; ++i) {
        const double t = t0 + (t1 - t0) * i / (n - 1);
        car.AddTrackPoint({a * t - b * std::sin(t), b - b * std::cos(t)});
    }
    EXPECT_EQ(car.GetNumTrackPoints(), size_t(n));
    car.GetNumFollowPathPoints();
    const Tensa::Vector2d start = car.GetTrackPoint(0);
    car.GetDynParams().SetPosXY(start.x, start.y);
    car.GetDynParams().SetPhi(0, 0, 0);
    car.GetDynParams().SetVel(8, 0, 0);
    car.m_nDriverModel = 2;
    car.m_dMaxSteerRate = 40 * kDegToRad;
    car.m_dMaxSteerAngle = 35 * kDegToRad;
    car.m_PID[1].coeff[0] = 2.0;
    return car;
}

TEST_F(Model, PathOfTenThousandPointsIsFollowedAsThePlainScanFollowsIt)
{
    // Digests of the trajectories as the scan of every follow point gave them.
    struct Case {
        const char* name;
        int simModel;
        uint64_t digest;
    } const cases[] = {
        {"dynamic", 0, 0x87cdc67d8d6bca45ull},
        {"kinematic", 1, 0x844e4f5e7db56999ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_nSimModel = c.simModel;
        CCar& car = LoopsCar();
        const auto& f = car.m_Path.GetFollowPathPoints();
        int previous = 0;
        bool jumpedBack = false;
        const uint64_t digest = Drive(car, c.simModel, [&](int i) {
            // Between the steps the nearest point is the scan's, wherever it jumps.
            const Tensa::Vector3d& p = car.GetCOGPos();
            int scan = 0;
            double best = 0.0;
            for (size_t k = 0; k < f.Size(); ++k) {
                const double dx = f[k].x - p.x, dy = f[k].y - p.y, d = dx * dx + dy * dy;
                if (k == 0 || d < best) {
                    best = d;
                    scan = static_cast<int>(k);
                }
            }
            // The chord from there, or the next one the query lies beyond.
            const int n = static_cast<int>(f.Size());
            int b = std::max(scan, 1);
            const double dx = f[b].x - f[b - 1].x, dy = f[b].y - f[b - 1].y;
            const double u = ((p.x - f[b - 1].x) * dx + (p.y - f[b - 1].y) * dy) / (dx * dx + dy * dy);
            b += u > 1 && b < n - 1 ? 1 : u < 0 && b > 1 ? -1 : 0;
            Tensa::Vector2d nearest;
            const int found = car.m_Path.GetNearestPoint({p.x, p.y}, &nearest);
            EXPECT_EQ(found, b - 1) << "step " << i;
            jumpedBack = jumpedBack || scan < previous - 100;
            previous = scan;
            return found == b - 1;
        });
        EXPECT_TRUE(jumpedBack);
        EXPECT_EQ(digest, c.digest);
    }
}

} // namespace
