/*
 * Converts between a requested deceleration and the brake levels of the wheels, and fills the
 * dialog's fields from a phase. For a two-axle vehicle with a usable distribution the levels
 * follow its rear share, and the request is corrected until the mean deceleration matches. The
 * request that results stays in g_BrakeDlgRequest, from which the pedal position and the
 * drive-train defaults are later taken.
 */
#include "program/model/manoeuvres/BrakeForcesLevels.h"

#include "program/core/AppHelpers.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>

double g_BrakeDlgRequest = 0.0;
double g_BrakeDlgMeanAcc = 0.0;
int32_t g_BrakeDlgPedalPos = 0;

namespace {

constexpr double kG = 9.81;
constexpr int kMaxIterations = 1000;
constexpr double kMaxLevel = 5.0;

// A wheel's level from an axle's share of the weight; a wheel without static
// load takes none rather than an undefined level.
double LevelOfShare(double share, double total, double load)
{
    // For a share of 0.18, a total of 14000 and a load of 6000 the level is 0.42.
    if (!(load > 0.0)) return 0.0;
    return std::clamp(share * total / load, 0.0, kMaxLevel);
}

bool FollowsDistribution(const CCar& car, bool accelerating)
{
    return car.m_AxleData.axles == 2 && car.m_dCogHeight > 0.0 && !accelerating && !car.IsTrailer();
}

} // namespace

int BrakeDlgAxles(const CCar& car)
{
    return std::clamp<int>(car.m_AxleData.axles, 1, 5);
}

void SetRealAccPhaseDefaults(CNewSeq50& phase)
{
    phase.type = SeqType::DriveTrain;
    phase.values[0] = g_BrakeDlgRequest / 10.0;
    phase.values[1] = 1.0;
    phase.values[2] = 4000.0;
    phase.values[3] = 1500.0;
}

double DecelFromRearLevel(bool accelerating, const CCar& car, double x)
{
    if (!FollowsDistribution(car, accelerating)) return x;
    const double lf = car.m_dStaticLoad[0];
    const double lr = car.m_dStaticLoad[2];
    if (std::fabs(lf + lr) < 0.01) return 0.0;
    const BrakeForceDist& dist = car.m_BrakeDist;
    const double share = lr * car.m_Sim.level[2] / (lf + lr);
    // Inverts GetValRear. A flat first piece cannot be inverted, so z is put past the knee to
    // select the second. With k1 = 0.361, k2 = 0.143 and z0 = 0.5, a share of 0.2 first gives
    // 0.554, beyond the knee, and then 0.636.
    double z = std::fabs(dist.k1) < 0.001 ? dist.z0 + 0.1 : share / dist.k1;
    if (z > dist.z0) z = std::fabs(dist.k2) < 0.001 ? 0.0 : (share - (dist.k1 - dist.k2) * dist.z0) / dist.k2;
    return std::clamp(z * 10.0, 0.0, kMaxBrakeDlgDecel);
}

double MeanAccOfLevels(CCar& car, bool braking)
{
    if (!braking) return car.CalcMeanAcc();
    double* level = car.m_Sim.level;
    // The levels are held positive for braking and negated only for this call; the second loop
    // restores them.
    for (int i = 0; i < kMaxWheels; ++i) level[i] = -level[i];
    const double mean = std::fabs(car.CalcMeanAcc());
    for (int i = 0; i < kMaxWheels; ++i) level[i] = -level[i];
    return mean;
}

void SetLevelsFromDecel(CCar& car, CNewSeq50* phase, double a, bool noIteration)
{
    // A drive-train phase keeps other figures in values, which wheel percentages would overwrite.
    if (phase && phase->type == SeqType::DriveTrain) return;
    const bool accelerating = phase && phase->type != SeqType::Braking;
    const double b = std::min(a, kMaxBrakeDlgDecel);
    const double d = b / kG;
    double* level = car.m_Sim.level;
    const int axles = car.m_AxleData.axles;
    if (axles <= 1) {
        level[0] = level[1] = d;
    } else if (axles == 2 && !FollowsDistribution(car, accelerating)) {
        std::fill(level, level + 4, d);
        g_BrakeDlgRequest = b;
    } else if (axles == 2) {
        const double lf = car.m_dStaticLoad[0];
        const double lr = car.m_dStaticLoad[2];
        double g = b;
        // Each round adds the remaining error to the request: a target of 5 with a mean of 4.8
        // raises g to 5.2. The break comes before the correction, so g then still belongs to the
        // levels just set.
        for (int k = 0; k < kMaxIterations; ++k) {
            const double z = g / kG;
            const double r = car.m_BrakeDist.GetValRear(z);
            level[0] = level[1] = LevelOfShare(z - r, lf + lr, lf);
            level[2] = level[3] = LevelOfShare(r, lf + lr, lr);
            const double m = MeanAccOfLevels(car, true);
            if (std::fabs(b - m) < 0.001 || noIteration) break;
            g = std::min(g + (b - m), kMaxBrakeDlgDecel);
        }
        g_BrakeDlgRequest = g;
    } else {
        std::fill(level, level + kMaxWheels, d);
    }
    if (phase)
        for (int i = 0; i < kSeqWheels; ++i) phase->values[i] = level[i] * 100.0;
}

BrakeTimeFields FillBrakeTimeFields(const CNewSeq50& phase)
{
    BrakeTimeFields f;
    f.ramp = phase.values[26];
    const double length = phase.values[28];
    // The sign tells the kind: from 0 up it is a distance and is converted to the display unit,
    // below 0 the magnitude is taken as it is. So -2.5 gives a length of 2.5 and a position of 2.
    if (length >= 0.0) {
        f.length = std::fabs(length) * g_m2Ft;
        f.lengthPos = static_cast<int>(std::fabs(length * g_m2Ft + 0.5));
    } else {
        f.length = std::fabs(length);
        f.lengthPos = static_cast<int>(std::fabs(length));
    }
    f.pedalPos = static_cast<int>(g_BrakeDlgRequest * 1000.0);
    return f;
}

BrakeLevelFields FillBrakeLevelFields(const CNewSeq50& phase, const CCar& car)
{
    BrakeLevelFields f;
    f.seconds = !(phase.values[28] > 0.0);
    f.axles = BrakeDlgAxles(car);
    // Two wheels per axle, at most ten through the limit in BrakeDlgAxles.
    for (int i = 0; i < 2 * f.axles; ++i) {
        f.percent[i] = car.m_Sim.level[i] * 100.0;
        f.pos[i] = static_cast<int>(std::lround(f.percent[i]));
    }
    return f;
}
