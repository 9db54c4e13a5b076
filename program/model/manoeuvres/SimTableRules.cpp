/*
 * Derives the per-wheel columns of a steering or braking table row from its driving value. In both
 * cases items[1] is the input and the wheel results go to items[2] onwards, in degrees or percent.
 * Rows that are too short or name an invalid vehicle are left unchanged.
 */
#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kG = 9.81;

void WriteWheelItems(SimTableRecordItems& record, const std::vector<double>& wheels, double factor)
{
    // The smaller of the free columns and the wheel count limits the writing: 6 items and 8 wheels
    // fill 4 columns. The vector passed in must hold at least record.wheels entries.
    const int n = std::min(static_cast<int>(record.items.size()) - 2, record.wheels);
    for (int i = 0; i < n; ++i) record.items[static_cast<size_t>(2 + i)] = wheels[static_cast<size_t>(i)] * factor;
}

} // namespace

void CSimSteeringData::UpdateRecordAngles(SimTableRecordItems& record, int vehicle)
{
    if (record.items.size() < 2 || record.wheels < 0 || !IsCarIndex(vehicle)) return;
    const CCar& car = g_Cars[vehicle];
    // Room for the two front wheels that the steering geometry reads.
    std::vector<double> angles(static_cast<size_t>(std::max(record.wheels, 2)), 0.0);
    const double ratio = car.m_dSteeringRatio > 0.1 ? car.m_dSteeringRatio : 0.1;
    // Steering wheel degrees become road wheel radians: 180 at a ratio of 16 gives 11.25 degrees,
    // about 0.196 rad. The ratio's floor of 0.1 keeps the division finite.
    angles[0] = angles[1] = record.items[1] * std::numbers::pi / 180.0 / ratio;
    car.UpdateLenkungAcker(angles.data());
    WriteWheelItems(record, angles, Tensa::kRadToDeg);
}

void CSimBrakingData::UpdateRecordLevels(SimTableRecordItems& record, int vehicle)
{
    if (record.items.size() < 2 || record.wheels < 0 || !IsCarIndex(vehicle)) return;
    CCar& car = g_Cars[vehicle];
    const double a = record.items[1];
    std::vector<double> levels(static_cast<size_t>(record.wheels), 0.0);
    // Here every wheel gets the same level: 4.905 m/s² gives 0.5, shown as 50 %. Only a
    // deceleration with a known centre of gravity height needs the axle distribution below.
    if (a >= 0.0 || !(car.m_dCogHeight > 0.0)) {
        std::fill(levels.begin(), levels.end(), a / kG);
    } else {
        CNewSeq50 phase;
        phase.type = SeqType::Braking;
        const double target = std::fabs(a);
        double d = target;
        // A wheel without static load must not divide the share by zero.
        const double lf = std::max(car.m_dStaticLoad[0], 0.1);
        const double lr = std::max(car.m_dStaticLoad[2], 0.1);
        const double l = lf + lr;
        double diff = 0.0;
        int k = 0;
        // Searches for the demand d at which the phase really yields the target, correcting d by
        // the error each pass: a target of 5 that yields 4.6 raises d to 5.4. The limit of 100
        // passes ends the loop when the target cannot be reached.
        do {
            const double z = std::max(std::min(std::fabs(d) / kG, 1.0), 0.0);
            const double r = car.m_BrakeDist.GetValRear(z);
            // The share is scaled by the axle's part of the load: z = 0.5, r = 0.1 and loads 6000
            // and 4000 give 0.667 in front and 0.25 behind. Levels are capped at 200 %.
            const double front = std::max(std::min((z - r) * l / lf, 2.0), 0.0);
            const double rear = std::max(std::min(l * r / lr, 2.0), 0.0);
            phase.SetFriction(0, front * 100.0);
            phase.SetFriction(1, front * 100.0);
            for (int i = 2; i < car.WheelCount(); ++i) phase.SetFriction(i, rear * 100.0);
            diff = std::fabs(car.GetSeqBrakingAccIntensity(phase)) - target;
            d -= diff;
            ++k;
        } while (std::fabs(diff) > 0.001 && k < 100);
        // The phase holds positive percentages, while the table marks braking by a negative sign.
        for (int i = 0; i < record.wheels; ++i) levels[static_cast<size_t>(i)] = -phase.GetFriction(i) / 100.0;
    }
    WriteWheelItems(record, levels, 100.0);
}
