/*
 * Gathers independent helpers: an inertia estimate, the abort poll of long loops, geometry queries
 * on the vehicle table and the friction conversion of old phase records. The geometry helpers read
 * the global vehicle table and check or limit the index against both the vehicle count and the
 * table size. The abort poll also dispatches the pending events, so event handlers run inside the
 * loop that polls.
 */
#include "program/model/vehicle/SimHelpers.h"

#include "platform/fw/EventPump.h"
#include "program/core/ProgramState.h"
#include "program/core/UnitTexts.h"
#include "program/model/vehicle/Car.h"
#include "program/model/manoeuvres/LegacyPhaseTable.h"

#include <cmath>
#include <cstring>

int32_t g_bUserAbort = 0;

namespace {

bool g_bHasMainWindow = true;

constexpr int32_t kVkLButton = 0x01;
constexpr int32_t kVkRButton = 0x02;
constexpr int32_t kVkEscape = 27;

} // namespace

void EstimateInertia(int type, double m, double wheelbase, double length, double width, double* roll, double* pitch,
                     double* yaw)
{
    double r, p, y;
    if (type == 1 || type == 5 || type == 6 || type == 7 || type == 9 || type == 10) {
        // For these types roll uses twice the width term: 1200 kg and 2 m give 2·1200·4/12 = 800
        // kg·m².
        r = 2 * m * width * width / 12;
        p = y = m * (length * length + width * width) / 12;
    } else {
        // Here the width plays no part: 1500 kg, wheelbase 2.5 m and length 4 m give 1903.5 kg·m²
        // for pitch and yaw, and 571 for roll.
        p = y = 0.1269 * m * wheelbase * length;
        r = 0.3 * y;
    }
    // A caller passes null for a moment it does not need.
    if (roll) *roll = r;
    if (pitch) *pitch = p;
    if (yaw) *yaw = y;
}

void SetHasMainWindow(bool has)
{
    g_bHasMainWindow = has;
}

bool CheckUserAbort()
{
    bool result = false;
    for (;;) {
        const fw::PendingEvent event = fw::PeekEvent();
        if (event.kind == fw::PendingEvent::None) break;
        if (event.kind == fw::PendingEvent::MouseDown && (event.key == kVkLButton || event.key == kVkRButton))
            result = true;
        // Only Esc also sets the global flag; a mouse button shows in the return value alone. The
        // loop goes on after either, so the remaining events are still dispatched.
        if (event.kind == fw::PendingEvent::KeyDown && event.key == kVkEscape) {
            result = true;
            g_bUserAbort = 1;
        }
        if (!g_bHasMainWindow) return true;
        if (!fw::DispatchEvent()) break;
    }
    return result;
}

bool CalcCarBodyCorners(unsigned vehicle, const double pos[2], double heading, float out[10])
{
    // An index from a dialog or automation may be anything.
    if (!pos || !out || vehicle >= static_cast<unsigned>(std::max<int>(g_nCars, 0)) || vehicle >= kMaxCars)
        return false;
    const CCar& car = g_Cars[vehicle];
    // The x positions count from the vehicle's reference point: a front wheel at 1.2, an overhang
    // of 0.8 and a length of 4.5 put the front at 2.0 and the rear at -2.5.
    const double front = car.m_dWheelX[0] + car.m_dFrontOverhang;
    const double rear = front - car.m_dLength;
    const double half = car.m_dWidth / 2;
    const double corners[4][2] = {{rear, -half}, {front, -half}, {front, half}, {rear, half}};
    const double c = std::cos(heading), s = std::sin(heading);
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = static_cast<float>(pos[0] + c * corners[k][0] - s * corners[k][1]);
        out[2 * k + 1] = static_cast<float>(pos[1] + s * corners[k][0] + c * corners[k][1]);
    }
    out[8] = static_cast<float>(pos[0]);
    out[9] = static_cast<float>(pos[1]);
    return true;
}

void FindNearestCar(Tensa::Vector2f point, int* index, float* distance)
{
    int best = -1;
    float bestDistance = 1e30f;
    const int count = std::min<int>(g_nCars, kMaxCars);
    for (int i = 0; i < count; ++i) {
        const Tensa::Vector3d& p = g_Cars[i].GetCOGPos();
        const float dx = point.x - static_cast<float>(p.x);
        const float dy = point.y - static_cast<float>(p.y);
        const float d = std::sqrt(dx * dx + dy * dy);
        // The strict comparison gives a tie to the lower index.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    if (index) *index = best;
    if (distance) *distance = bestDistance;
}

float OutlineArea(const util::PodVector<Tensa::Vector2f>& points)
{
    if (points.Empty()) return 0.0f;
    return PolygonArea(points.Data(), static_cast<int>(points.Size()));
}

void ApplyOldPhaseFriction()
{
    double friction[kMaxWheels];
    for (double& f : friction) f = g_dDefMue;
    // Record order matters: a type 20 record replaces the friction for the records after it, and
    // before the first one the default applies. A value of 50 behind a friction of 0.8 becomes 40.
    // The values are changed in place, so a second call would scale them again.
    for (OldPhaseRecord& record : g_OldPhaseTable) {
        if (record.type == 20) {
            for (int k = 0; k < kOldPhaseValues; ++k) friction[k] = record.values[k];
        } else if (record.type == 10 || record.type == 12) {
            for (int k = 0; k < kOldPhaseValues; ++k) record.values[k] *= friction[k];
        }
    }
}
