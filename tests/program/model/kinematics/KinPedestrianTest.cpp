/*
 * Checks the reconstruction of a collision between a vehicle and a pedestrian from braking
 * distances and the pedestrian's walk. CalcKinPedestrian does the pure calculation from a data set
 * and two masses. CalculateKinPedestrian takes the masses from the global vehicles and stores the
 * results in the data set, and SimulateKinPedestrian drives two simulation runs with the speeds
 * found. The expected figures are recomputed by hand from the same inputs. For the simulation a
 * recording host stands in for the program, so the order of commands and the global state during
 * each run can be compared.
 */
#include "program/model/kinematics/KinPedestrian.h"

#include "program/model/kinematics/KinReportLines.h"

#include "program/model/collision/OptimizerHost.h"
#include "program/core/AutomationLinks.h"
#include "program/model/vehicle/ForwardRun.h"
#include "tests/program/model/manoeuvres/ManoeuvreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

KinPedData Defaults()
{
    KinPedData d;
    // The vehicle brakes over 30 m in all, 10 m of them after the collision, which leaves 20 m
    // before it. The pedestrian walks 3 m to the impact and needs 2 m more to clear the lane.
    d.aFactor = 0.7, d.am = 7.5, d.sBE = 30, d.sKE = 10, d.tr = 0.8, d.ts = 0.2, d.vE = 0;
    d.vF = 1.5, d.sF1 = 3, d.sF2 = 2, d.avoidDecel = 7.5, d.permittedSpeed = 50 / 3.6;
    return d;
}

// A piece after the last line break is dropped, so a count taken from here covers only lines that
// end with a break.
std::vector<std::wstring> Lines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The report prints speeds through the global conversion factor. It is fixed at 3.6 for the
// expected km/h texts and put back afterwards, so that other tests find their own unit again.
class KinPedestrian : public ManoeuvreTest {
protected:
    KinPedestrian()
    {
        m_vel = g_Mps2Vel;
        g_Mps2Vel = 3.6;
    }
    ~KinPedestrian() override { g_Mps2Vel = m_vel; }
    double m_vel = 0;
};

// Positions in the results array, counted from 0 for Vs to 19 for VKth. The order has to match the
// calculation, since a name inserted or moved shifts all those behind it.
enum { Vs, Vb, Vk, Dvk, Sr, Ss, SRK, Tb, TRK, VFt, SFRK, Svzul, Tvzul, Dsvzm, DtF, SAK, TAK, Avr, Avz, VKth };

TEST_F(KinPedestrian, BrakingBeganBeforeTheCollision)
{
    const KinPedCalc c = CalcKinPedestrian(Defaults(), 1000, 1000);
    ASSERT_TRUE(c.solved);
    // Time to stop over the last 10 m, √(2·10/7.5).
    const double tKE = std::sqrt(20 / 7.5);
    EXPECT_NEAR(tKE, 1.6330, 1e-4);
    EXPECT_NEAR(c.vkPrime, 7.5 * tKE, 1e-9);
    // With equal masses the momentum factor is 1 + 1000·0.7/1000 = 1.7, which lifts 12.247 m/s
    // after the impact to 20.821 before it.
    EXPECT_NEAR(c.vk, 1.7 * 7.5 * tKE, 1e-9);
    EXPECT_NEAR(c.vk, 20.821, 1e-3);
    EXPECT_NEAR(c.results[Tb], 0.8350, 1e-4);
    EXPECT_NEAR(c.results[Vb], 27.083, 1e-3);
    // Half the full deceleration acts on average during the 0.2 s threshold time, so 7.5·0.2/2 =
    // 0.75 m/s is added to vb.
    EXPECT_NEAR(c.results[Vs], 27.833, 1e-3);
    EXPECT_NEAR(c.results[Sr], 0.8 * 27.833, 1e-3);
    EXPECT_NEAR(c.results[TRK], 0.8 + 0.2 + 0.835, 1e-3);
    const auto lines = Lines(c.text);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], L"vr, vb, vk, ve:  \t100.2 \t97.5 \t75.0 \t0.0 \tkm/h");
    EXPECT_EQ(lines[2].substr(0, 17), L"sr, ss, sb, sK-E:");
    EXPECT_NE(lines[2].find(L"\t20.0 \t10.0 \tm"), std::wstring::npos) << std::string(lines[2].begin(), lines[2].end());
    EXPECT_EQ(lines[7].substr(lines[7].size() - 6), L"m, sec");

    // the pedestrian's walk: 2 s to the collision, 1.33 s more to clear the lane
    EXPECT_NEAR(c.results[TAK], 2, 1e-12);
    EXPECT_NEAR(c.results[DtF], 2 / 1.5, 1e-12);
    // set off while the driver was still reacting
    EXPECT_NEAR(c.results[SAK], (2 - c.results[Tb] - 0.2) * c.results[Vs] + 20 + c.results[Ss], 1e-9);

    // stopping from the permitted speed with the avoidance deceleration, by hand
    const double vz = 50 / 3.6, tbz = (vz - 0.75) / 7.5;
    // The three parts are threshold 2.70 m, reaction 11.11 m and braking 11.51 m, about 25.3 m
    // together.
    EXPECT_NEAR(c.results[Svzul], (vz - 0.375) * 0.2 + vz * 0.8 + (vz - 0.75 - 3.75 * tbz) * tbz, 1e-9);
    EXPECT_NEAR(c.results[Tvzul], 1 + tbz, 1e-9);
    // the highest speed that still stops: reacting, threshold at half, then braking within sR-K
    const double v = c.results[Avr], sRK = c.results[SRK];
    // The result is checked backwards: the speed found is put into the stopping distance, which
    // must use up exactly the distance available.
    const double reach = v * 0.8 + (v - 7.5 * 0.2 / 4) * 0.2 + std::pow(v - 7.5 * 0.1, 2) / 15;
    EXPECT_NEAR(reach, sRK, 1e-6);
}

TEST_F(KinPedestrian, MomentumFactorFollowsTheMasses)
{
    KinPedData d = Defaults();
    const double vkp = CalcKinPedestrian(d, 1000, 80).vkPrime;
    EXPECT_NEAR(CalcKinPedestrian(d, 1000, 80).vk, (1 + 80 * 0.7 / 1000) * vkp, 1e-9);
    // no vehicle mass counts as 0.001 kg
    EXPECT_NEAR(CalcKinPedestrian(d, 0, 80).vk, (1 + 80 * 0.7 / 0.001) * vkp, 1e-6);
}

TEST_F(KinPedestrian, CollisionDuringTheReactionOrThresholdTime)
{
    // sBE ≤ sKE, far beyond the braking marks: during the reaction
    KinPedData d = Defaults();
    d.sBE = 10, d.sKE = 40;
    KinPedCalc c = CalcKinPedestrian(d, 1000, 1000);
    ASSERT_TRUE(c.solved);
    // The collision lies 30 m before the braking marks begin. A negative Tb marks that braking had
    // not started, and no speed was lost before the impact, so vs equals vk.
    EXPECT_LT(c.results[Tb], 0);
    EXPECT_EQ(c.results[Vs], c.results[Vk]);
    const auto lines = Lines(c.text);
    const std::wstring vk = KinReport::Line(L"%.1lf", {c.results[Vk] * 3.6});
    EXPECT_EQ(lines[0].substr(0, 18 + vk.size()), L"vr, vb, vk, ve:  \t" + vk);

    // just beyond the marks: during the threshold time
    d.sKE = 10.5;
    c = CalcKinPedestrian(d, 1000, 1000);
    ASSERT_TRUE(c.solved);
    EXPECT_LT(c.results[Tb], 0);
    EXPECT_GT(c.results[Tb], -0.2);
    // Here the magnitude of Tb is the part of the threshold time that had passed, so subtracting
    // the negative value adds it to the 0.8 s of reaction.
    EXPECT_NEAR(c.results[TRK], 0.8 - c.results[Tb], 1e-12);
}

TEST_F(KinPedestrian, StandingPedestrianAndNoAvoidanceDeceleration)
{
    KinPedData d = Defaults();
    d.vF = 0;
    KinPedCalc c = CalcKinPedestrian(d, 1000, 80);
    // These five results rest on the walking speed, which would otherwise be a divisor of zero.
    // They are set to 0 instead.
    for (int i : {DtF, TAK, SAK, Avz, VKth}) EXPECT_EQ(c.results[i], 0) << i;

    d = Defaults();
    d.avoidDecel = 0;
    c = CalcKinPedestrian(d, 1000, 80);
    ASSERT_TRUE(c.solved);
    for (double r : c.results) EXPECT_TRUE(std::isfinite(r));
    // Without an avoidance deceleration there is no stopping distance to state, and 0 takes the
    // place of an infinite one.
    EXPECT_EQ(c.results[Svzul], 0);
    EXPECT_EQ(c.results[Tvzul], 0);
    EXPECT_EQ(c.results[Dsvzm], 0);
}

TEST_F(KinPedestrian, DamagedRecordStaysFinite)
{
    struct Case {
        const char* name;
        double KinPedData::*field;
        double value;
    } cases[] = {
        {"nan deceleration", &KinPedData::am, NAN},     {"infinite avoidance", &KinPedData::avoidDecel, INFINITY},
        {"nan distance", &KinPedData::sBE, NAN},        {"negative distance", &KinPedData::sBE, -50},
        {"infinite speed", &KinPedData::vF, -INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KinPedData d = Defaults();
        // The member access c.field binds tighter than the pointer-to-member operator, so this
        // sets the field of d that the case names.
        d.*c.field = c.value;
        const KinPedCalc r = CalcKinPedestrian(d, NAN, INFINITY);
        for (double x : r.results) EXPECT_TRUE(std::isfinite(x));
        EXPECT_EQ(r.text.find(L"nan"), std::wstring::npos);
        EXPECT_EQ(r.text.find(L"inf"), std::wstring::npos);
    }
    // no deceleration and no speed at rest: nothing to solve, nothing stored
    KinPedData d = Defaults();
    d.am = 0;
    g_nCars = 1;
    // The 42 is a marker: a calculation without a solution must leave the earlier results as they
    // were.
    d.results[0] = 42;
    EXPECT_FALSE(CalculateKinPedestrian(d).solved);
    EXPECT_EQ(d.results[0], 42);
}

TEST_F(KinPedestrian, IndicesBeyondTheVehiclesTakeTheLast)
{
    g_nCars = 3;
    g_Cars[0].m_dMass = 1200;
    g_Cars[2].m_dMass = 80;
    KinPedData d = Defaults();
    d.carIndex = 0;
    d.pedIndex = 17;
    const KinPedCalc c = CalculateKinPedestrian(d);
    ASSERT_TRUE(c.solved);
    // The corrected index is written back into the data set, so 17 becomes 2 with three vehicles.
    // The pedestrian's mass of 80 kg then comes from that last one.
    EXPECT_EQ(d.pedIndex, 2);
    EXPECT_NEAR(c.vk, (1 + 80 * 0.7 / 1200) * c.vkPrime, 1e-9);
    EXPECT_EQ(d.results[Vk], c.results[Vk]);
    EXPECT_EQ(KinPedVehicle(-3), 0);
    g_nCars = 0;
    // With no vehicles the last index would be −1, so 0 is returned instead.
    EXPECT_EQ(KinPedVehicle(5), 0);
}

// Registers itself for as long as it lives, so it must exist before the simulation starts. The
// global state is copied at the moment a run command arrives, because the simulation puts it back
// before it returns. Three vehicles have to be set up, as the copy reads all three.
class Host : public OptimizerHost {
public:
    Host() { SetOptimizerHost(this); }
    ~Host() override { SetOptimizerHost(nullptr); }
    void SendCommand(int id) override
    {
        commands.push_back(id);
        if (id == kCmdRunForward || id == 32792) {
            speeds.push_back(std::hypot(g_Cars[0].m_AxleData.startVel.x, g_Cars[0].m_AxleData.startVel.y));
            active.push_back({g_Cars[0].IsActive(), g_Cars[1].IsActive(), g_Cars[2].IsActive()});
            detection.push_back(g_bCollisionDetection);
        }
    }
    std::vector<int> commands, detection;
    std::vector<double> speeds;
    std::vector<std::vector<bool>> active;
};

class Windows : public KinResultWindows {
public:
    void ShowDiagrams() override { ++shows; }
    int shows = 0;
};

TEST_F(KinPedestrian, SimulateRunsBothRecordsAndRestoresTheSwitches)
{
    LoadedCar().InitSequences(1);
    g_nCars = 3;
    MakeCar(g_Cars[1]);
    MakeCar(g_Cars[2]);
    g_Cars[2].InitSequences(1);
    g_Cars[2].m_dMass = 80;
    // The small speed along +x gives the vehicle a direction. Its length of 1 differs from both
    // expected run speeds, so a run without a newly set speed would be noticed.
    g_Cars[0].m_AxleData.startVel = {1, 0, 0};
    g_Cars[1].Deactivate();
    g_Cars[2].Deactivate();
    // The switches start at 1 because the detection must be 0 during the runs, and only a start
    // value other than 0 shows that it was restored.
    g_bCollisionDetection = 1, g_bKeepForwardResults = 1, g_bKeepBackwardResults = 1;
    KinPedData d = Defaults();
    d.carIndex = 0, d.pedIndex = 2;

    Host host;
    Windows windows;
    ASSERT_TRUE(SimulateKinPedestrian(d, windows));
    EXPECT_EQ(host.commands, (std::vector<int>{32788, 32788, 32790, 32802, 32792, 32802}));
    ASSERT_EQ(host.speeds.size(), 2u);
    const KinPedCalc c = CalcKinPedestrian(d, g_Cars[0].m_dMass, 80);
    // The first run starts with the speed after the impact, about 12.25 m/s, and the second with
    // the higher one before it.
    EXPECT_NEAR(host.speeds[0], c.vkPrime, 1e-9);
    EXPECT_NEAR(host.speeds[1], c.vk, 1e-9);
    // The pedestrian was switched off beforehand and is active only for the run, while the
    // uninvolved vehicle between the two stays off.
    EXPECT_EQ(host.active[0], (std::vector<bool>{true, false, true}));
    EXPECT_EQ(host.detection, (std::vector<int>{0, 0}));
    EXPECT_EQ(windows.shows, 1);
    EXPECT_FALSE(g_Cars[1].IsActive());
    EXPECT_FALSE(g_Cars[2].IsActive());
    EXPECT_EQ(g_bCollisionDetection, 1);
    EXPECT_EQ(g_bKeepForwardResults, 1);
    EXPECT_EQ(g_bKeepBackwardResults, 1);
    EXPECT_EQ(g_nSimModel, 0);

    g_nCars = 0;
    EXPECT_FALSE(SimulateKinPedestrian(d, windows));
    // A refused simulation must not open the diagrams, so the count stays at the one from the run
    // above.
    EXPECT_EQ(windows.shows, 1);
}

} // namespace
