/*
 * Computes the vertical side of a vehicle: suspension travel, wheel loads, static loads, soft soil
 * and gravity. NewFz intersects each wheel's suspension axis with the ground, turns the travel
 * into a load around m_dStaticLoad, and stores the load, contact point and soil friction that the
 * tyre forces build on. GetSupportForces fills m_dStaticLoad for towed vehicles, and
 * UpdateCarElasti and UpdateCarDaempf derive spring and damper constants from it, so the static
 * loads must be set before those two run.
 */
#include "program/core/AxleLoads.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/terrain/RoadList.h"
#include "program/model/terrain/SlopePolygonList.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kGravity = 9.81;
constexpr double kPi = 3.14159265358979323846;
// The soil sinkage follows its target at most this fast (2.5 km/h).
constexpr double kSinkRate = 0.6944444;

// The step of the previous call, shared by all vehicles; NaN equals no step.
double g_dLastNewFzStep = std::numeric_limits<double>::quiet_NaN();

double Sign(double v)
{
    return v < 0 ? -1.0 : 1.0;
}

// Travel at which the spring alone balances the load: 4000 N at 20000 N/m give 0.2 m. With almost
// no stiffness the result is 0 instead of a huge value.
double StaticTravel(double load, double stiffness)
{
    return std::fabs(stiffness) < 1e-6 ? 0.0 : load / std::max(stiffness, 0.1);
}

} // namespace

double GroundMotionShift(double t)
{
    if (!g_pGroundMotion) return 0.0;
    // The shift is taken from one row without interpolation, so 0.0127 s reads row 12.
    const double row = std::trunc(1000.0 * t);
    // A time that is no number reads the first row, like one before the table.
    const int r = !(row > 0) ? 0 : row > 9999 ? 9999 : static_cast<int>(row);
    return g_pGroundMotion[r][2];
}

void CCar::NewFz(double dt)
{
    // A step unlike the previous call's, as on the first call, gives no usable rate. Dividing by 1
    // s then makes a travel change of 0.001 m count as 0.001 m/s, where a repeated step of 0.001 s
    // gives 1 m/s. The 1e-7 avoids a division by zero.
    double rateTime = 1.0;
    if (dt == g_dLastNewFzStep) rateTime = dt == 0.0 ? 1e-7 : dt;
    g_dLastNewFzStep = dt;

    const double fzMax = m_dMass * kGravity * g_dFzMaxFactor;
    const Tensa::AffineTransformation3d& toWorld = m_DynParams.GetLocalToWorldTransform();
    const Tensa::Vector3d bodyZ = toWorld.matrix.GetColumn(2);
    const Tensa::Vector3d down = -bodyZ;
    m_DownAxis = down;
    const bool trailer = IsTrailer() != 0;
    const bool trailerUnclamped = trailer && (g_nMabaMode & 2);

    const int wheels = WheelCount();
    for (int i = 0; i < wheels; ++i) {
        const double c = m_WheelData[i].stiffness;
        const double kd = m_WheelData[i].damping;
        const double f0 = m_dStaticLoad[i];
        const double uOld = m_WheelState[i].travel;
        CarWheelState& state = m_WheelState[i];

        m_bOnSlopePolygon[i] = 0;
        const Tensa::Vector3d& offset = m_Sim.wheelOffset[i];
        Tensa::Vector3d local(m_dWheelX[i] + offset.x, m_dWheelY[i] + offset.y, offset.z - m_dCogHeight);
        if (m_nType == 6 && i < 2) {
            // The front axle of a turntable trailer turns with the turntable.
            const double delta = m_Sim.steer[i] + kPi / 2;
            local.x = m_dWheelX[i] + std::cos(delta) * m_dWheelY[i];
            local.y = std::sin(delta) * m_dWheelY[i];
        }
        const Tensa::Vector3d attach = toWorld.Transform(local);
        // The new travel is not known yet, so the last one estimates where the wheel meets the
        // ground.
        Tensa::Vector3d lookup = attach - bodyZ * uOld;

        Tensa::Vector3d normal(0, 0, 1);
        double planeD = 0.0;
        double sinkTarget = 0.0;
        const SlopePolygon* polygon = nullptr;
        // Trailers with bit 1 set skip the polygons and stand on the plane z = 0 unless the road
        // list reports a hit.
        if (!((g_nMabaMode & 1) && trailer)) {
            double shift = 0.0;
            if (g_pGroundMotion) {
                shift = GroundMotionShift(m_dLocalTime);
                lookup.x -= shift;
            }
            polygon = g_SlopePolygons.FindPolygonAt(lookup.x, lookup.y);
            if (polygon) {
                m_bOnSlopePolygon[i] = 1;
                sinkTarget = CalcSoftSoilDeflection(f0 - c * uOld, i, polygon);
                normal = polygon->GetPlaneNormal();
                // The lookup ran in the polygon's unshifted frame; adding normal.x * shift moves
                // its plane along world x by the same amount.
                planeD = polygon->GetPlaneD() + (g_pGroundMotion ? normal.x * shift : 0.0);
            }
        }

        double s = normal.Dot(down);
        double u;
        if (std::fabs(s) > 1e-9) {
            // Distance from the attachment to the plane along the downward body axis. On level
            // ground at height 0, s is -1 and an attachment 0.1 m up gives 0.1.
            u = (planeD - normal.Dot(attach)) / s;
            double hit = u;
            Tensa::Vector3d roadNormal = normal;
            if (g_pRoadList && g_pRoadList->IntersectGround(attach, down, &hit, nullptr, &roadNormal)) {
                u = hit;
                normal = roadNormal;
                s = normal.Dot(down);
            }
            double& sink = m_dSoilSinkage[i];
            const double gap = sinkTarget - sink;
            // With a rate time of 0.001 s, a gap of 0.01 m closes by only 0.00069 m per call. Off
            // soft soil the target is 0, so the sinkage fades under the same limit.
            sink += Sign(gap) * std::min(std::fabs(gap) / rateTime, kSinkRate) * rateTime;
            m_GroundNormal[i] = normal;
            u += sink;
            m_GroundPoint[i] = attach + down * u;
            state.travel = u;
        } else {
            // The body axis runs parallel to the ground and has no intersection; contact point and
            // normal keep their earlier values.
            u = StaticTravel(f0, c);
            state.travel = u;
        }

        // s is minus the cosine of the angle between body axis and ground normal, so contact ends
        // beyond 60 degrees. At 45 degrees s is -0.71 and the wheel still carries load.
        if (s > -0.5) {
            // The body axis is far from the ground normal, or the body lies upside down.
            state.travel = StaticTravel(f0, c);
            m_bNoGroundContact = 1;
            state.fz = 0.0;
        } else {
            m_bNoGroundContact = 0;
            double spring;
            if (trailerUnclamped) {
                spring = c * u;
                if (c * u > 0) spring += f0;
            } else {
                if (c * u > f0 && c != 0.0) {
                    // The spring would pull: the wheel hangs free.
                    u = f0 / c;
                    // The load reaches zero at f0 / c, 0.2 m for 4000 N and 20000 N/m. The stored
                    // travel has to match, as the anti-roll step and the next call's rate read it.
                    state.travel = u;
                }
                const double h = m_dTravelLimit;
                // Past the limit the stiffness doubles without a jump, as both branches give -c *
                // h at u = -h. With c 20000, h 0.1 and u -0.15 the result is -4000 N instead of
                // -3000 N.
                spring = u < -h ? 2 * c * (u + h) - c * h : c * u;
            }
            const double rate = (u - uOld) / rateTime;
            // Extension has a positive rate and lowers the load, compression raises it. The 5 m/s
            // cap bounds the damper force when the travel jumps.
            const double damper = kd * Sign(rate) * std::min(std::fabs(rate), 5.0);
            double fz = f0 - damper - spring;
            // std::clamp needs ordered bounds, so a negative maximum is raised to 0.
            if (!trailerUnclamped) fz = std::clamp(fz, 0.0, std::max(fzMax, 0.0));
            state.fz = fz;
        }

        // Off the polygons the entry point follows the wheel, so on entering one it still holds
        // the last contact point before it, from which CalcSoftSoilFriction measures.
        if (m_bOnSlopePolygon[i])
            CalcSoftSoilFriction(i, polygon);
        else
            m_SoilEntry[i] = m_GroundPoint[i];
    }

    // This needs the final travel of both wheels, hence a second pass. The more extended wheel
    // loses what the other gains: 0.02 m at 50000 N/m shifts 1000 N and leaves the axle sum
    // unchanged.
    if (m_bAntiRoll) {
        for (int a = 0; a < wheels / 2; ++a) {
            const double delta = m_WheelState[2 * a].travel - m_WheelState[2 * a + 1].travel;
            m_WheelState[2 * a].fz -= delta * m_dRollStiffness[a];
            m_WheelState[2 * a + 1].fz += delta * m_dRollStiffness[a];
        }
    }
}

// Spreads the vehicle's weight over its supports and, for some types, returns the coupling load in
// force and the coupling's x position on the towing vehicle in lever. Without a towing vehicle
// both are 0 and the static loads stay as they were.
void CCar::GetSupportForces(double& force, double& lever, int which)
{
    force = 0.0;
    lever = 0.0;
    const CCar* towing = LinkedCar(this, m_nTowingVehicle);
    if (!towing) return;

    const int axles = std::clamp(m_AxleData.axles, 0, kMaxAxles);
    const double weight = m_dMass * kGravity;
    const double x0 = m_dWheelX[0];
    double x[kAxleLoadSlots] = {};
    double loads[kAxleLoadSlots] = {};
    const double towingLever = (towing->m_dWheelX[0] + towing->m_dFrontOverhang - towing->m_dLength) - m_dHitchOverhang;

    auto axleLoadsToWheels = [&](int first) {
        for (int a = 0; a < axles; ++a) m_dStaticLoad[2 * a] = m_dStaticLoad[2 * a + 1] = loads[first + a] / 2;
    };

    if (m_nType == 5 || m_nType == 7) {
        if (towing->m_nType == 10) {
            double loadForce = 0.0, loadLever = 0.0;
            // With which 0 the type 10 vehicle in front returns its loads[1], which enters the
            // balance here at the drawbar point.
            g_Cars[m_nTowingVehicle].GetSupportForces(loadForce, loadLever, 0);
            for (int a = 0; a < axles; ++a) x[a] = m_dWheelX[2 * a];
            CalcAxleLoads(axles, weight, x, loadForce, x0 + m_dDrawbarLength, loads, 0);
            axleLoadsToWheels(0);
        } else {
            const int supports = std::min(axles + 1, kAxleLoadSlots);
            // The coupling counts as an extra support in slot 0, so axle loads start at slot 1 and
            // loads[0] is the share the towing vehicle carries.
            x[0] = x0 + m_dDrawbarLength;
            for (int a = 0; a + 1 < supports; ++a) x[a + 1] = m_dWheelX[2 * a];
            CalcAxleLoads(supports, weight, x, 0.0, 0.0, loads, 1);
            axleLoadsToWheels(1);
            force = loads[0];
            lever = towingLever;
        }
    } else if (m_nType == 10) {
        const CCar* towed = LinkedCar(this, m_nTowedTrailer);
        if (!towed) return;
        x[0] = x0 + m_dDrawbarLength;
        x[1] = x0 + m_dFrontOverhang - m_dLength - towed->m_dHitchOverhang;
        CalcAxleLoads(2, weight, x, 0.0, 0.0, loads, 0);
        const double perWheel = weight / std::max(WheelCount(), 1);
        for (double& load : m_dStaticLoad) load = perWheel;
        // Support 0 is the drawbar point and support 1 the place where the towed vehicle couples
        // on.
        force = which != 0 ? loads[0] : loads[1];
        lever = towingLever;
    } else if (m_nType == 6) {
        for (int a = 0; a < axles; ++a) x[a] = m_dWheelX[2 * a];
        CalcAxleLoads(axles, weight, x, 0.0, 0.0, loads, 0);
        axleLoadsToWheels(0);
    }
}

// Picks the stiffness at which the static load deflects the spring by the given amount: 4000 N
// over 0.2 m, the value used for 0, give 20000 N/m. Types 5, 7 and 10 use the mean load for all
// wheels.
void CCar::UpdateCarElasti(double deflection)
{
    if (deflection == 0.0) deflection = 0.2;
    if (m_nType == 5 || m_nType == 7 || m_nType == 10) {
        const int n = std::min(2 * std::clamp(m_AxleData.axles, 0, kMaxAxles), kMaxWheels);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += m_dStaticLoad[i];
        const double stiffness = n > 0 ? sum / (n * deflection) : 0.0;
        for (CarWheelData& wheel : m_WheelData) wheel.stiffness = stiffness;
    } else {
        for (int i = 0; i < kMaxWheels; ++i) m_WheelData[i].stiffness = m_dStaticLoad[i] / deflection;
    }
}

// Damping is proportional to static load: 4000 N with 0.5, the factor used for 0, give 2000 Ns/m.
void CCar::UpdateCarDaempf(double factor)
{
    if (factor == 0.0) factor = 0.5;
    if (m_nType == 5 || m_nType == 7 || m_nType == 10) {
        const int n = std::min(2 * std::clamp(m_AxleData.axles, 0, kMaxAxles), kMaxWheels);
        double sum = 0.0;
        for (int i = 0; i < n; ++i) sum += m_dStaticLoad[i];
        const double damping = n > 0 ? sum / n * factor : 0.0;
        for (CarWheelData& wheel : m_WheelData) wheel.damping = damping;
    } else {
        for (int i = 0; i < kMaxWheels; ++i) m_WheelData[i].damping = factor * m_dStaticLoad[i];
    }
}

void CCar::UpdateCarDaempfElast()
{
    UpDateCarSize();
    UserToModel();
    for (int i = 0; i < WheelCount(); ++i) m_WheelState[i].fz = m_dStaticLoad[i];
    m_nSuspState = 2;
    // For 4000 N on a wheel these values give 26667 N/m and 3000 Ns/m.
    UpdateCarElasti(0.15);
    UpdateCarDaempf(0.75);
    UpdateRollStiffness();
}

// Solves load = K * (z / Z0)^N for z: load 4000, K 1000, N 2 and Z0 0.05 give 0.1. K or N near 0
// would mean a division by zero, and a negative load causes no sinkage.
double CCar::CalcSoftSoilDeflection(double load, int, const SlopePolygon* polygon) const
{
    if (!polygon || !polygon->m_bSoftSoil || load < 0) return 0.0;
    if (std::fabs(polygon->m_dK) < 1e-6 || std::fabs(polygon->m_dN) <= 1e-6) return 0.0;
    return polygon->m_dZ0 * std::pow(load / polygon->m_dK, 1.0 / polygon->m_dN);
}

void CCar::CalcSoftSoilFriction(int wheel, const SlopePolygon* polygon)
{
    if (wheel < 0 || wheel >= kMaxWheels) return;
    if (!polygon || !polygon->m_bSoftSoil || !m_bOnSlopePolygon[wheel]) return;
    const double travelled = (m_GroundPoint[wheel] - m_SoilEntry[wheel]).Length();
    // A friction length of 0 switches to mu max at once.
    const double length = polygon->m_dFrictionLength;
    const double change = length > 0.0 ? 1.0 - std::exp(-travelled / length) : (travelled > 0.0 ? 1.0 : 0.0);
    // One friction length from the entry point, 63 % of the change is done: between 0.3 and 0.7,
    // mu is then 0.55.
    m_Sim.mu[wheel] = polygon->m_dMueMin + (polygon->m_dMueMax - polygon->m_dMueMin) * change;
}

// The pitch follows from the difference of front and rear spring deflection over the axle
// distance; a positive a loads the front. For two axles, mass 1000, height 0.5, distance 2.5 and a
// 5 shift 500 N per wheel. If the static loads match the case a = 0, springs of 20000 N/m then
// differ by 0.05 m, or 0.02 rad.
double CCar::GetInitialPitchAngle(double a) const
{
    const int axles = m_AxleData.axles;
    if (!(m_AxleData.cogHeight > 0.0) || (axles != 2 && axles != 3)) return 0.0;
    const double m = m_dMass;
    const double l = m_AxleData.axleDist[0];
    const double d = axles == 2 ? l : l + 0.5 * m_AxleData.axleDist[1];
    const double xg = l * m_AxleData.loadedCogPos / 100.0;
    const double h = m_dCogHeight;
    double dRear = 0.0, dFront = 0.0;
    if (std::fabs(d) > 1e-6) {
        dRear = 0.5 * (m * kGravity * xg / d - m * a * h / d) - m_dStaticLoad[2];
        dFront = 0.5 * ((1 - xg / d) * m * kGravity + m * a * h / d) - m_dStaticLoad[0];
    }
    const double c0 = m_WheelData[0].stiffness;
    const double cr = axles == 2 ? m_WheelData[2].stiffness : m_WheelData[2].stiffness + m_WheelData[4].stiffness;
    return std::atan2(dFront / std::max(c0, 0.001) - dRear / std::max(cr, 0.001), d);
}

// Puts the start state level at centre of gravity height; horizontal position, horizontal velocity
// and heading keep their values.
void CCar::InitRandbedigung()
{
    m_AxleData.startPos.z = m_dCogHeight;
    m_AxleData.startVel.z = 0.0;
    m_AxleData.startPhi.x = 0.0;
    m_AxleData.startPhi.y = 0.0;
    m_AxleData.startAVel = Tensa::Vector3d();
    m_Sim.value16 = 0;
}

// Adds to the acceleration instead of setting it, so it must run once per step on a sum that was
// cleared before.
void CCar::Gravity()
{
    m_DynParams.GetAcc().z -= kGravity;
}
