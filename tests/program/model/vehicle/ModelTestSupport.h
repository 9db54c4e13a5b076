#pragma once
// Vehicles set up for runs of the dynamic model: geometry, phases, start state.
#include "program/model/vehicle/CarWindParams.h"
#include "tests/program/model/vehicle/CarTestSupport.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <initializer_list>
#include <numbers>

namespace model_test {

constexpr double kDt = 0.005;
constexpr double kG = 9.81;
using Tensa::kDegToRad;

// A phase that sets every wheel's level in % and lasts for a way [m].
inline CNewSeq50 LevelPhase(double percent, double way)
{
    CNewSeq50 p;
    p.type = SeqType::Braking;
    for (int i = 0; i < kSeqWheels; ++i) p.values[i] = percent;
    p.values[26] = 0.0;
    p.values[28] = way;
    return p;
}

inline CNewSeq50 StartPhase()
{
    CNewSeq50 p;
    p.type = SeqType::StartPoint;
    return p;
}

// Two axles at x = ±1.25 m, the centre of gravity on the ground, default
// tyres, no wind; the phases given, ready for a run at v0 along x.
inline CCar& RunCar(int slot, double v0, std::initializer_list<CNewSeq50> phases)
{
    g_nCars = static_cast<int16_t>(std::max<int>(g_nCars, slot + 1));
    g_dCurTimeStep = kDt;
    g_bAirDrag = 0;
    CCar& car = g_Cars[slot];
    car.m_AxleData.axles = 2;
    car.m_AxleData.axleDist[0] = 2.5;
    car.m_AxleData.track[0] = car.m_AxleData.track[1] = 1.5;
    car.m_AxleData.emptyMass = 1000.0;
    car.m_AxleData.cogHeight = 0.0;
    car.m_AxleData.cogPos = 50.0;
    car.m_dLength = 4.0;
    car.m_dWidth = 1.8;
    car.m_dHeight = 1.4;
    car.m_dFrontOverhang = 0.75;
    car.m_bABS = 0;
    car.m_nTyreModel = 0;
    car.m_AxleData.startVel = {v0, 0, 0};
    car.UserToModel();
    car.InitStartPosNewSim();
    for (const CNewSeq50& p : phases) car.AddSequence(car.GetNrOfSequences(), p);
    car.SetSeqDuration(0);
    car.ReplaceDataSets();
    return car;
}

// Steps the vehicle as the run loop does until it comes to rest.
inline int RunToRest(CCar& car, int limit = 100000)
{
    int steps = 0;
    while (car.IsActive() && !car.SimStopCriterion(1) && steps < limit) {
        car.ResetSimParams();
        car.GoForwModel(kDt, 1);
        ++steps;
    }
    return steps;
}

} // namespace model_test
