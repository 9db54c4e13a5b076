/*
 * Holds the one installed dialog function and runs it on a copy of slot 0's settings. The cars are
 * written only after the dialog returns true, so a cancel changes neither them nor the profile.
 */
#include "program/model/manoeuvres/DriverModelEdit.h"

#include "platform/fw/Profile.h"
#include "program/model/manoeuvres/DriverRuleBase.h"
#include "program/model/vehicle/Car.h"

#include <utility>

namespace {

// A local static is built on first use, so the dialog can be installed at any point of start-up;
// until then the function is empty.
DriverModelDialog& Dialog()
{
    static DriverModelDialog dialog;
    return dialog;
}

constexpr int32_t kFuzzyDriver = 0, kPidDriver = 2;
// The PID driver steers by the second controller, on the lateral offset.
constexpr int kOffsetController = 1;

} // namespace

void SetDriverModelDialog(DriverModelDialog dialog)
{
    Dialog() = std::move(dialog);
}

bool EditDriverModel()
{
    const CCar& first = g_Cars[0];
    const CPIDCtrl& pid = first.m_PID[kOffsetController];
    DriverModelValues values;
    values.lookAhead = first.m_dLookAhead;
    values.maxSteerAngle = first.m_dMaxSteerAngle;
    values.maxSteerRate = first.m_dMaxSteerRate;
    values.p = pid.coeff[0];
    values.i = pid.coeff[1];
    values.d = pid.coeff[2];
    values.steeringRatio = first.m_dSteeringRatio;
    // Any kind other than the PID driver shows as 0 and is stored as the fuzzy driver on OK.
    values.modelChoice = first.m_nDriverModel == kPidDriver ? 1 : 0;

    // Calling an empty std::function would throw, hence the test before the call.
    if (!Dialog() || !Dialog()(values)) return false;

    for (int slot = 0; slot < kDriverModelSlots; ++slot) {
        CCar& car = g_Cars[slot];
        car.m_dLookAhead = values.lookAhead;
        car.m_dMaxSteerAngle = values.maxSteerAngle;
        car.m_dMaxSteerRate = values.maxSteerRate;
        double* gains = car.m_PID[kOffsetController].coeff;
        gains[0] = values.p;
        gains[1] = values.i;
        gains[2] = values.d;
        car.m_nDriverModel = values.modelChoice == 1 ? kPidDriver : kFuzzyDriver;
    }
    fw::AppProfile().WriteInt(L"DRIVERMODEL", L"DRIVERMODEL", g_Cars[0].m_nDriverModel);
    return true;
}
