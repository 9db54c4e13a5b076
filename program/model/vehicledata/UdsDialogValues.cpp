/*
 * Finds the vehicle selected in the recorder window and turns its start values to a recorded
 * heading.
 */
#include "program/model/vehicledata/UdsDialogValues.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"

#include <cmath>

UdsWindowLink* g_pUDSWnd = nullptr;

CCar* UdsSelectedCar()
{
    return g_pUDSWnd ? ListedCar(g_pUDSWnd->SelectedCar()) : nullptr;
}

bool ApplyUdsStartTime(CCar& car, double t)
{
    double phi = 0;
    if (!car.UdsGetData(t, 0.0, nullptr, nullptr, &phi, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return false;
    // Tested before the first write, so that a NaN heading cannot reach the start velocity.
    if (!std::isfinite(phi)) return false;
    SetVelocityAngle(car.m_AxleData, phi);
    car.m_AxleData.startPhi.z = phi;
    car.UserToModel();
    return true;
}
