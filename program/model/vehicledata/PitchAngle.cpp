/*
 * Copies one pair of deceleration and pitch per listed vehicle into a plain array and writes an
 * edited array back. Pairs and vehicles are matched by list index alone, so the list has to keep
 * its order between LoadPitchPairs and ApplyPitchPairs. PitchForDeceleration computes a single
 * pitch and changes no vehicle.
 */
#include "program/model/vehicledata/PitchAngle.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <algorithm>
#include <cmath>

PitchPairs LoadPitchPairs()
{
    PitchPairs pairs;
    // Vehicles past the array's 32 places get no pair, and ApplyPitchPairs then leaves them as
    // they are.
    pairs.count = std::clamp(ListedCarCount(), 0, kPitchCars);
    for (int i = 0; i < pairs.count; ++i) {
        const CCar& car = *ListedCar(i);
        PitchPair& p = pairs.pair[i];
        p.decel = car.m_dPitchDecel;
        // NaN counts as nothing stored.
        if (!(std::fabs(p.decel) >= 0.001)) p.decel = car.CalcInitialSeqAcc();
        p.pitch = car.GetInitialPitchAngle(p.decel);
    }
    return pairs;
}

double PitchForDeceleration(int car, double decel)
{
    const CCar* c = car >= 0 && car < ListedCarCount() ? ListedCar(car) : nullptr;
    return c ? c->GetInitialPitchAngle(decel) : 0.0;
}

void ApplyPitchPairs(const PitchPairs& pairs)
{
    const int count = std::min(pairs.count, ListedCarCount());
    for (int i = 0; i < count; ++i) {
        CCar& car = *ListedCar(i);
        if (!car.CarInStartPos() || !car.IsActive()) continue;
        const PitchPair& p = pairs.pair[i];
        // A pair that is no number leaves the vehicle alone.
        if (!std::isfinite(p.pitch) || !std::isfinite(p.decel)) continue;
        car.m_AxleData.startPhi.y = p.pitch;
        car.ApplyUserValues();
        car.WriteDataSet(0, true);
        car.m_dPitchDecel = p.decel;
        car.m_dPitchAngle = p.pitch;
    }
}
