#pragma once
// A four-wheel car with default tyres in a slot of the vehicle table that
// brakes, or follows a straight path with the PID driver: the car of the
// benches and of the tests that time or compare whole runs.
#include "program/model/vehicle/Car.h"

#include <new>

namespace bench_cars {

// A fresh car in its slot at startVel along x from (0, y): braking at
// brakeLevel % on every wheel, or (steering) on a straight path along y = pathY
// with the PID driver and no braking.
inline CCar& MakeCar(int slot, double startVel, double y, bool steering, double brakeLevel, double pathY)
{
    CCar& car = g_Cars[slot];
    car.~CCar();
    new (&car) CCar();
    car.SetDefaultValues();
    // Springs and dampers from the static loads (15 cm deflection).
    for (CarWheelData& wheel : car.m_WheelData) wheel.stiffness = wheel.damping = 0.0;
    car.m_AxleData.axles = 2;
    car.m_AxleData.axleDist[0] = 2.7;
    car.m_AxleData.track[0] = car.m_AxleData.track[1] = 1.5;
    car.m_AxleData.emptyMass = 1300.0;
    car.m_AxleData.cogHeight = 0.55;
    car.m_AxleData.cogPos = 45.0;
    car.m_dLength = 4.5;
    car.m_dWidth = 1.8;
    car.m_dHeight = 1.4;
    car.m_dFrontOverhang = 0.9;
    car.m_nTyreModel = 0;
    car.m_AxleData.startVel = {startVel, 0.0, 0.0};
    car.m_AxleData.startPos = {0.0, y, 0.55};
    car.UserToModel();
    car.InitStartPosNewSim();
    CNewSeq50 start;
    start.type = SeqType::StartPoint;
    CNewSeq50 phase;
    phase.type = SeqType::Braking;
    for (int i = 0; i < kSeqWheels; ++i) phase.values[i] = brakeLevel;
    phase.values[28] = 100000.0;
    car.AddSequence(0, start);
    car.AddSequence(1, phase);
    car.SetSeqDuration(0);
    car.RemoveAllTrackPoints();
    if (steering) {
        car.AddTrackPoint({-100.0, pathY});
        car.AddTrackPoint({0.0, pathY});
        car.AddTrackPoint({2000.0, pathY});
        car.GetNumFollowPathPoints();
        car.m_nDriverModel = 2;
        car.m_PID[1].coeff[0] = 2.0;
    }
    car.ReplaceDataSets();
    return car;
}

} // namespace bench_cars
