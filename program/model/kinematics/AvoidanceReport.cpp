/*
 * Prints a vehicle's closed-form avoidance figures as text, and searches by repeated forward
 * simulation for a start speed or braking at which no collision is found. The report converts m/s,
 * m and m/s² to the display units and puts one number into each text. The search drives the
 * simulation through host commands and reads g_bCollisionFound after a run. It changes global
 * switches and vehicle statuses inside an inner block, whose end puts them back before the view is
 * refreshed.
 */
#include "program/model/kinematics/AvoidanceReport.h"

#include "kzvlib/KZVWinApp.h"
#include "program/model/collision/CollDetector.h"
#include "program/model/collision/OptimizerHost.h"
#include "program/model/collision/RurovForwards.h"
#include "program/core/AppHelpers.h"
#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/ForwardRun.h"
#include "program/model/vehicle/SimHelpers.h"
#include "platform/tensa/Units.h"

#include <cmath>
#include <cwctype>

namespace {

enum : uint32_t {
    kStrBrakingA1 = 600,
    kStrBrakingA2 = 601,
    kStrStopSpeed = 602,
    kStrReactionTime = 603,
    kStrStopDistance = 604,
    kStrNeededDecel = 605,
    kStrPermittedCollision = 606,
    kStrNoAvoidance = 620,
    kStrAvoidanceTitle = 40216,
};

std::wstring WithAccelUnit(std::wstring text)
{
    // Without an application object the text keeps the unit it came with.
    if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitString(text, 0);
    return text;
}

std::wstring WithSpeedUnit(std::wstring text)
{
    ReplaceVelUnitStringBr(text);
    return text;
}

std::wstring WithLengthUnit(std::wstring text)
{
    ReplaceWayUnitStringBr(text);
    return text;
}

} // namespace

std::wstring AvoidanceReport(const CCar& car, const std::function<std::wstring(uint32_t)>& text)
{
    double av, a1, trv1, vv1, sv1, a2, trv2, vv2, sv2, vpAct, vpMax;
    if (!car.GetAvoidance(av, a1, trv1, vv1, sv1, a2, trv2, vv2, sv2, vpAct, vpMax)) return text(kStrNoAvoidance);
    const double v1p = vpMax;
    const double vel = g_Mps2Vel, len = g_m2Ft, acc = g_m2Ft;
    auto line = [&](std::wstring format, double value) { return PutNumberAtConversion(format, value) + L"\r\n"; };

    std::wstring title = text(kStrAvoidanceTitle);
    for (wchar_t& c : title) c = static_cast<wchar_t>(std::towupper(c));
    std::wstring r = title + L"\r\n\r\n";
    // Appends one braking stage to r, so the order of the calls is the order in the report. The
    // reaction time stays in seconds; the permitted collision speed v1p is the same in both
    // stages.
    auto block = [&](uint32_t accId, double a, double vv, double sv, double trv) {
        r += line(WithAccelUnit(text(accId)), a * acc);
        r += line(WithSpeedUnit(text(kStrStopSpeed)), vv * vel);
        r += line(WithLengthUnit(text(kStrStopDistance)), sv * len);
        r += line(text(kStrReactionTime), trv);
        r += line(WithSpeedUnit(text(kStrPermittedCollision)), v1p * vel);
        r += L"\r\n";
    };
    block(kStrBrakingA1, a1, vv1, sv1, trv1);
    // The second stage appears only when the first is stronger by more than 0.3 m/s²: 7.5 and 6.0
    // give two blocks, 7.5 and 7.3 give one, and so does a second stage stronger than the first.
    if (std::fabs(a1) - std::fabs(a2) > 0.3) block(kStrBrakingA2, a2, vv2, sv2, trv2);
    r += L"\r\n" + line(WithAccelUnit(text(kStrNeededDecel)), av * acc);
    return r;
}

KineticAvoidanceResult SearchKineticAvoidance(const KineticAvoidanceSearch& s)
{
    KineticAvoidanceResult result;
    result.startSpeed = s.startSpeed;
    // A rejected search returns with runs 0 and avoided false, before any switch, status or
    // vehicle has been touched.
    if (s.vehicle < 0 || s.vehicle >= g_nCars || s.vehicle >= kCarTableSize || !std::isfinite(s.startSpeed))
        return result;
    CCar& car = g_Cars[s.vehicle];
    OptimizerHost& host = GetOptimizerHost();
    OptimizerOperation operation;
    {
        SimStatusBackup statuses;
        statuses.Save();
        for (int i = 0; i < ListedCarCount(); ++i) {
            // takesPart is indexed by position in the vehicle list; a vector shorter than the list
            // leaves the remaining vehicles active.
            const bool take = i >= static_cast<int>(s.takesPart.size()) || s.takesPart[i];
            if (take)
                ListedCar(i)->Activate();
            else
                ListedCar(i)->Deactivate();
        }
        SavedSwitch detection(g_bCollisionDetection), endSim(g_EndSim), undo(g_bUndoOn),
            secondary(g_bAutoSecondaryCollisions);
        g_bCollisionDetection = 1, g_EndSim = 0, g_bUndoOn = 0, g_bAutoSecondaryCollisions = 0;

        // One trial; returns true when the search must end. The collision flag is cleared between
        // reset and run, so that it speaks for this run alone. The abort check is reached only
        // after a collision, and an abort ends the search with avoided still false and without
        // calling collided.
        auto run = [&](double tried) {
            g_CollDetector.Reset();
            host.SendCommand(kCmdResetSimulation);
            g_bCollisionFound = 0;
            host.SendCommand(kCmdRunForward);
            ++result.runs;
            const bool stop = !g_bCollisionFound || CheckUserAbort();
            if (!g_bCollisionFound) result.avoided = true;
            if (!stop && s.collided) s.collided(tried);
            return stop;
        };

        if (s.mode == KineticAvoidanceMode::IncreaseBraking) {
            // counted in tenths: adding 0.1 a hundred times stays below 10
            for (int i = 0; i < 100; ++i) {
                // The trials go from 0 to 9.9 m/s². If all of them collide, result.braking stays
                // at 9.9 and avoided at false.
                const double b = i / 10.0;
                host.SendCommand(kCmdResetSimulation);
                car.SetStartSpeed(s.startSpeed);
                if (s.progress) s.progress(b);
                result.braking = b;
                car.SetBrakingAcc(b);
                UpdateCoupledTrain(s.vehicle);
                if (run(b)) break;
            }
        } else {
            // a search that collides down to the lowest speed ends with the
            // speed one step below it, 0 or just under
            double v = s.startSpeed;
            // Each trial is 1 km/h slower. From 50 km/h, a third run without a collision stops the
            // loop at 48 km/h, since break skips the decrement. A start speed of 0 or less makes
            // no run.
            for (; v > 0; v -= Tensa::kKmhToMs) {
                host.SendCommand(kCmdResetSimulation);
                car.SetStartSpeed(v);
                if (s.progress) s.progress(v);
                UpdateCoupledTrain(s.vehicle);
                if (run(v)) break;
            }
            result.startSpeed = v;
        }
    }
    // The braking search gives the vehicle its start speed again. After a speed search the vehicle
    // keeps the last speed that was simulated.
    if (s.mode == KineticAvoidanceMode::IncreaseBraking) car.SetStartSpeed(s.startSpeed);
    host.SendCommand(kCmdShowFirstStep);
    host.InvalidatePlanView();
    return result;
}
