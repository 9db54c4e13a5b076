/*
 * Reads and changes the running state of a vehicle for automation clients, singly or in arrays.
 * GetState takes its values from the live vehicle, while SetState alters only the acceleration of
 * the phase being driven. The array methods route each element by its code to the parameter,
 * polygon friction or phase accessors of CColvexDoc. SetParameterArray2 also sends commands to the
 * main frame around its writes and then asks for a solution, so the order of its calls matters.
 */
#include "program/app/ColvexDoc.h"

#include "program/core/AutomationLinks.h"
#include "program/core/ProgramState.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/model/vehicle/BrakingLevels.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "zeichna/document/GeometryHelpers.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

namespace {

// The numbers of GetState and SetState.
enum StateIndex : int16_t {
    STATE_COG_X = 0,
    STATE_COG_Y = 1,
    STATE_VEL = 2,
    STATE_VELDIR = 3,
    STATE_ACCBRAKING = 4,
    STATE_STEERING_LF = 5,
    STATE_STEERING_RF = 6,
    STATE_ACCEL = 7,
};

// What an element of the parameter arrays addresses; codes above 0 name phase value code - 1.
enum ArrayCode : int16_t { kCodeFrictionPolygon = -1, kCodeParameter = 0 };

using Tensa::kMsToKmh;

// The phase's mean wheel level in g, negative when it brakes; a phase of
// another kind gives the mean of the same value slots.
double PhaseLevel(const CNewSeq50& phase, int wheels)
{
    // At least one slot is read, which keeps the division below from dividing by zero.
    const int n = std::max(wheels, 1);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += std::fabs(phase.GetFriction(i));
    // The slots hold percentages: four wheels at 80 give 320 / 4 / 100 = 0.8, which a braking
    // phase returns as -0.8.
    const double level = sum / n / 100.0;
    return phase.type == SeqType::Braking ? -level : level;
}

// The level the active phase demands now, its transition from the phase
// before included.
double ActivePhaseLevel(const CCar& car)
{
    const SeqList* active = car.GetActSeq();
    if (!active) return 0.0;
    const CNewSeq50& phase = active->seq;
    const double level = PhaseLevel(phase, car.WheelCount());
    const double since = std::fabs(car.GetLocalTime() - phase.tBegin);
    // Written as a negation so that a time that is not a number also ends in the full level.
    if (!(since < phase.rampTime)) return level;
    // Without the linear lag, the whole transition counts as half the level.
    if (!g_LinBrakeLag) return level * 0.5;
    const double lag = std::fabs(phase.values[26]);
    // So short a lag counts as over, and the division by it below is avoided.
    if (lag <= 0.001) return level;
    double earlier = 0.0;
    // Walks back over phases of other kinds to the last one that set a level; if there is none,
    // the transition starts from 0.
    for (const SeqList* n = active->prev; n; n = n->prev)
        if (IsIntensityPhase(n->seq)) {
            earlier = PhaseLevel(n->seq, car.WheelCount());
            break;
        }
    const double k = std::clamp(since / lag, 0.0, 1.0);
    // Linear blend between the two levels: from -0.2 to -0.8 with a lag of 0.2 s, 0.1 s into the
    // phase gives k = 0.5 and a level of -0.5.
    return (level - earlier) * k + earlier;
}

bool ArraysCover(int count, size_t cars, size_t codes, size_t numbers, size_t values)
{
    // A negative count is taken as 0, since the cast would otherwise make it huge; the loops of
    // the callers then do nothing.
    const size_t n = static_cast<size_t>(std::max(count, 0));
    return cars >= n && codes >= n && numbers >= n && values >= n;
}

void SendToFrame(int id)
{
    Dde().SendCommand(DdeHost::Target::MainFrame, id);
}

} // namespace

double CColvexDoc::GetState(int16_t car, int16_t number)
{
    if (!IsCarIndex(car)) return 0.0;
    CCar& vehicle = g_Cars[car];
    const Tensa::Vector3d& pos = vehicle.GetDynParams().GetPos();
    const Tensa::Vector3d& vel = vehicle.GetDynParams().GetVel();
    switch (number) {
    case STATE_COG_X: return pos.x;
    case STATE_COG_Y: return pos.y;
    // Horizontal speed only: the vertical part is left out.
    case STATE_VEL: return std::sqrt(vel.x * vel.x + vel.y * vel.y) * kMsToKmh;
    case STATE_VELDIR: return MyAtan2(vel.y, vel.x);
    case STATE_ACCBRAKING: return ActivePhaseLevel(vehicle);
    case STATE_STEERING_LF: return vehicle.m_Sim.steer[0];
    case STATE_STEERING_RF: return vehicle.m_Sim.steer[1];
    case STATE_ACCEL: return vehicle.CalcMeanAcc();
    default: return 0.0;
    }
}

void CColvexDoc::SetState(int16_t car, int16_t number, double value)
{
    if (number != STATE_ACCEL || !IsCarIndex(car)) return;
    SeqList* active = g_Cars[car].GetActSeq();
    // Phases of other kinds carry no acceleration demand, so they stay as they are.
    if (!active || !IsIntensityPhase(active->seq)) return;
    // The running phase itself: the next step brakes or drives with it.
    SetPhaseAcceleration(g_Cars[car], active->seq, value, false);
}

void CColvexDoc::GetParameterArray2(int16_t count, const std::vector<int16_t>& cars, const std::vector<int16_t>& codes,
                                    const std::vector<int16_t>& numbers, std::vector<double>& values)
{
    if (!ArraysCover(count, cars.size(), codes.size(), numbers.size(), values.size())) return;
    for (int i = 0; i < count; ++i) {
        const int16_t code = codes[i];
        if (code == kCodeParameter)
            values[i] = GetParameterDouble(cars[i], numbers[i]);
        else if (code == kCodeFrictionPolygon)
            values[i] = GetPolyFriction(numbers[i]);
        else if (code > 0)
            values[i] = GetSequenceVal_1(cars[i], numbers[i], static_cast<int16_t>(code - 1));
    }
}

void CColvexDoc::SetParameterArray2(int16_t count, const std::vector<int16_t>& cars, const std::vector<int16_t>& codes,
                                    const std::vector<int16_t>& numbers, const std::vector<double>& values,
                                    int16_t word, const std::string& text, int32_t longWord)
{
    // All or nothing: one array that is too short stops the call before any value is written or
    // command sent.
    if (!ArraysCover(count, cars.size(), codes.size(), numbers.size(), values.size())) return;
    m_nArrayWord = word;
    m_strArrayText = text;
    m_lArrayLong = longWord;
    SendToFrame(kCmdPlanViewStartPos);
    SendToFrame(kCmdPlanViewNewSim);
    for (int i = 0; i < count; ++i) {
        const int16_t code = codes[i];
        if (code == kCodeParameter) {
            SetParameterDouble(cars[i], numbers[i], values[i]);
        } else if (code == kCodeFrictionPolygon) {
            SetPolyFriction(numbers[i], values[i]);
        } else if (code > 0) {
            // SetSequenceVal writes the type along with the value, so the present type is read
            // first and passed back. Code 1 addresses value 0 of the phase.
            const int16_t type = GetSequenceType(cars[i], numbers[i]);
            SetSequenceVal(cars[i], numbers[i], static_cast<int16_t>(code - 1), type, values[i]);
        }
    }
    // The client waits for BUSY to drop: the solution of the changed start is posted.
    Execute("[SETBUSY]");
    // The same two commands went out before the loop; they are repeated now that the new values
    // are in place and before the solution is requested.
    SendToFrame(kCmdPlanViewStartPos);
    SendToFrame(kCmdPlanViewNewSim);
    Execute("[SETBUSY]");
    Execute("[CALCULATESOLUTION]");
}
