/*
 * Turns a wanted acceleration into friction levels per wheel, for planned phases and for the
 * running simulation, and corrects the running levels by a yaw control. Phases hold percent, while
 * m_Sim.level holds fractions that are negative for braking. SetActBrakingLevel overwrites the
 * levels, so StabilityControl has to come after it in a step or its braking is lost.
 */
#include "program/model/vehicle/BrakingLevels.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kG = 9.81;
}

bool IsIntensityPhase(const CNewSeq50& phase)
{
    return phase.type == SeqType::Braking || phase.type == SeqType::Acceleration;
}

// Splits the braking ratio z into a rear part r and a front part z - r, then relates each to its
// axle's static load. With loads 4000 and 3000, z = 0.5 and r = 0.15, the front gets 61.25 % and
// the rear 35 %.
void SetWeightedBrakingLevels(const CCar& car, CNewSeq50& phase, double target, double maxRatio, double maxLevel)
{
    const double ff = car.m_dStaticLoad[0], fr = car.m_dStaticLoad[2];
    const double z = std::clamp(std::fabs(target) / kG, 0.0, maxRatio);
    const double r = car.m_BrakeDist.GetValRear(z);
    // A wheel without static load gets no share instead of a division by zero.
    const double front = std::clamp((ff + fr) * (z - r) / std::max(ff, 0.1), 0.0, maxLevel);
    const double rear = std::clamp((fr + ff) * r / std::max(fr, 0.1), 0.0, maxLevel);
    phase.values[0] = phase.values[1] = front * 100.0;
    phase.values[2] = phase.values[3] = rear * 100.0;
}

// Shifts the target by the remaining error until the car reaches a within 0.001: if 5 is wanted
// and 4.6 results, the next target is 5.4. When the limits prevent that, the levels of the last of
// 100 passes remain.
void FitWeightedBrakingLevels(CCar& car, CNewSeq50& phase, double a, double maxRatio, double maxLevel)
{
    a = std::fabs(a);
    double target = a;
    for (int pass = 0; pass < 100; ++pass) {
        SetWeightedBrakingLevels(car, phase, target, maxRatio, maxLevel);
        const double err = std::fabs(car.GetSeqBrakingAccIntensity(phase)) - a;
        if (std::fabs(err) <= 0.001) break;
        target -= err;
    }
}

void SetPhaseAcceleration(CCar& car, CNewSeq50& phase, double a, bool fit)
{
    // Zero counts as braking.
    phase.type = a > 0.0 ? SeqType::Acceleration : SeqType::Braking;
    if (phase.type == SeqType::Braking && car.m_AxleData.cogHeight > 0.0) {
        // Axle levels up to 200 %, as far as the braking ratio 1 asks.
        if (fit)
            FitWeightedBrakingLevels(car, phase, a, 1.0, 2.0);
        else
            SetWeightedBrakingLevels(car, phase, a, 1.0, 2.0);
        return;
    }
    // Without a weighted split the wheels share one level; 4.905 gives 50 %.
    const double level = std::fabs(a) / kG * 100.0;
    for (int i = 0; i < std::min(car.WheelCount(), kSeqWheels); ++i) phase.SetFriction(i, level);
}

void CCar::SetActBrakingLevel(double a)
{
    // A positive value leaves the current levels untouched.
    if (a > 0.0) return;
    a = std::fabs(a);
    CNewSeq50 phase;
    phase.type = SeqType::Braking;
    const int n = WheelCount();
    if (!(m_AxleData.cogHeight > 0.0)) {
        for (int i = 0; i < std::min(n, kSeqWheels); ++i) phase.values[i] = a / kG * 100.0;
    } else {
        FitWeightedBrakingLevels(*this, phase, a, 5.0, 5.0);
    }
    for (int i = 0; i < n; ++i) m_Sim.level[i] = -std::fabs(phase.GetFriction(i)) / 100.0;
}

void CCar::StabilityControl()
{
    if (!m_bESP) return;
    const int n = WheelCount();
    double muSum = 0.0;
    for (int i = 0; i < n; ++i) muSum += m_Sim.mu[i];
    const double muMean = muSum / std::max(n, 1);

    // The absolute difference also triggers an update when the clock jumps back.
    if (std::fabs(m_dLocalTime - m_dEspLastTime) >= m_dEspInterval) {
        m_dEspLastTime = m_dLocalTime;
        const double delta = m_Sim.steer[0] > 0.0 ? m_Sim.steer[1] : m_Sim.steer[0];
        double target = 0.0;
        if (std::fabs(std::sin(delta)) > 0.001) {
            const double radius = 0.5 * std::fabs(CalcWendekreis(delta, 0.0));
            const double v = m_DynParams.GetVel().Length();
            // Grip limits the target yaw rate: at v = 20, mean friction 0.8 and factor 5, rMin is
            // 100, so a steered radius of 50 gives 0.2 instead of 0.4.
            const double rMin = v * v / std::max(muMean * m_dEspLatAccPerMu, 0.001);
            target = v / std::max(rMin, radius);
            if (delta < 0.0) target = -target;
        }
        const double yawRate = m_DynParams.GetAVel().z;
        double err = yawRate - target;
        if (std::fabs(err) < m_dEspDeadBand) err = 0.0;
        int wheel;
        // Turning faster than the target brakes a front wheel (1 or 0), turning too slowly a rear
        // one (2 or 3).
        if (err > 0.0)
            wheel = yawRate > 0.0 ? 1 : 3;
        else
            wheel = yawRate > 0.0 ? 2 : 0;
        // Inside the dead band err is zero, so the chosen wheel keeps its level.
        m_Sim.level[wheel] -= std::min(std::fabs(err * m_dEspGain), std::min(m_Sim.mu[wheel], 0.8));
        // Held for the steps until the next update.
        for (int i = 0; i < n; ++i) m_dEspLevel[i] = m_Sim.level[i];
    } else {
        // The stronger braking of the phase and the control wins.
        for (int i = 0; i < n; ++i) m_Sim.level[i] = std::min(m_Sim.level[i], m_dEspLevel[i]);
    }
}
