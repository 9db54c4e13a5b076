/*
 * Computes the horizontal wheel forces for three special cases: a vehicle guided along another
 * one's track, an occupant sliding on the ground or inside a vehicle, and a body pulled towards a
 * moving reference frame. Each law goes through the wheels and writes fx and fy into the wheel
 * state; the rail and occupant laws take the wheel load fz from there, so it must be up to date
 * first. The rail and reference-frame laws share one memory per vehicle slot but store different
 * quantities in it, so a slot needs a reset before it changes from one law to the other.
 */
#include "program/model/vehicle/SpecialContactLaws.h"

#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// One value per vehicle slot and wheel: the rail guidance keeps each wheel's
// last guide factor, the reference-frame law its last displacement.
double g_WheelGuide[kMaxCars][kMaxWheels] = {};

// Zero counts as positive, so the result is never 0.
double SignOf(double x)
{
    return x >= 0.0 ? 1.0 : -1.0;
}

// Speed below which a wheel's lateral guide force is not reduced by its angle to the rail [m/s].
constexpr double kGuideReliefSpeed = 3.0;
// Friction coefficient of an occupant against a vehicle interior.
constexpr double kInteriorFriction = 2.0;

// A car outside the table gets null, and the laws then work without a stored previous value.
double* GuideMemory(const CCar& car)
{
    const int slot = CarTableIndex(&car);
    return slot >= 0 && slot < kMaxCars ? g_WheelGuide[slot] : nullptr;
}

} // namespace

// The deviation is in centimetres. 0.5 gives 0.005 and 5 gives 0.3·4 + 0.01 = 1.21; both branches
// meet at 0.01 for 1 cm. From 15 cm on there is no guidance and the factor is 0.
double RailGuideFactor(double dev)
{
    const double a = std::fabs(dev);
    if (a < 1.0) return 0.01 * dev;
    if (a < 15.0) return SignOf(dev) * (0.3 * (a - 1.0) + 0.01);
    return 0.0;
}

// The displacement is in metres: 0.01 gives 10, while 0.03 gives 100000·0.03 + 1000 = 4000. The
// sign follows the displacement.
double ReferenceFrameSpring(double d)
{
    // The law jumps at 2 cm.
    return std::fabs(d) < 0.02 ? 1000.0 * d : SignOf(d) * (100000.0 * std::fabs(d) + 1000.0);
}

void ResetWheelGuideMemory(int slot)
{
    if (slot >= 0 && slot < kMaxCars) std::fill(std::begin(g_WheelGuide[slot]), std::end(g_WheelGuide[slot]), 0.0);
}

// The wheel's x offset turns with the heading alone, its y offset with heading plus steering
// angle. Out is cleared first, so an index out of range yields a zero offset.
void GetWheelOffsetWorld(int vehicle, int wheel, Tensa::Vector2d& out)
{
    out = Tensa::Vector2d();
    if (wheel > 5 || wheel < 0 || vehicle < 0 || vehicle >= kCarTableSize) return;
    const CCar& car = g_Cars[vehicle];
    const double psi = car.GetOrient().z, delta = car.m_Sim.steer[wheel];
    const double x = car.m_dWheelX[wheel], y = car.m_dWheelY[wheel];
    out.Set(std::cos(psi) * x - std::sin(psi + delta) * y, std::sin(psi) * x + std::cos(psi + delta) * y);
}

void RailWheelForces(CCar& car, double)
{
    const CCar& lead = g_Cars[car.GetTowCar()];
    // Without track points the wheel forces stay as they were.
    if (!lead.HasTrackPoints(0)) return;
    double* memory = GuideMemory(car);
    const int self = CarTableIndex(&car);
    const DynParams& dyn = car.GetDynParams();
    Tensa::Vector3d v;
    dyn.GetLocVel(v);
    const double wz = dyn.GetAVel().z, psi = dyn.GetPhi().z;
    const Tensa::Vector3d& pos = dyn.GetPos();

    for (int i = 0; i < car.WheelCount(); ++i) {
        CarWheelState& w = car.m_WheelState[i];
        Tensa::Vector2d offset;
        GetWheelOffsetWorld(self, i, offset);
        const Tensa::Vector2d wheel(offset.x + pos.x, offset.y + pos.y);
        Tensa::Vector2d nearest;
        double theta = 0.0;
        lead.FindNstInterPoint(wheel, nearest, &theta);
        const double d = std::hypot(wheel.x - nearest.x, wheel.y - nearest.y);
        theta = dNormalizeArc(theta, 1);

        const double x = car.m_dWheelX[i], y = car.m_dWheelY[i], delta = car.m_Sim.steer[i];
        // Velocity of the wheel's point on the rigid body, yaw rotation included; the next two
        // lines turn it into the wheel's own axes.
        const double px = v.x - wz * y, py = v.y + wz * x;
        const double vLong = px * std::cos(delta) + py * std::sin(delta);
        const double vLat = -px * std::sin(delta) + py * std::cos(delta);
        const double level = car.m_Sim.level[i], fz = w.fz, mu = car.m_Sim.mu[i];
        const double demand = std::fabs(level) * car.m_dStaticLoad[i];
        // The demanded share of the static load is capped by friction: level -0.5 on 4000 N
        // demands 2000 N, but 3000 N at 0.6 allows 1800, so fx is -1800 when rolling forward.
        w.fx = SignOf(level) * SignOf(vLong) * std::min(fz * mu, demand);

        if (v.x * v.x + v.y * v.y > 0.0) {
            // Half the gauge less the distance from the track line, in centimetres: a wheel at y =
            // 0.75 that is 0.72 m from the line deviates by 3, for a factor of 0.61.
            const double dev = (std::fabs(y) - d) * 100.0;
            const double beta = dNormalizeArc(dNormalizeArc(psi + delta, 1) - theta, 1);
            const double k = RailGuideFactor(dev);
            if (std::fabs(dev) >= 15.0) {
                // Off the rail the wheel just slides: full friction against its direction of
                // motion, which also replaces the fx computed above.
                Tensa::Vector2d e(vLong, vLat);
                e.Normalize();
                w.fx = -fz * mu * e.x;
                w.fy = -fz * mu * e.y;
            } else {
                const double f1 = SignOf(y) * fz * k;
                double q = 0.0;
                // For these combinations of deviation side and wheel angle, part of the load is
                // taken off before the factor applies. With 3000 N and k = 0.61, q is 732 and the
                // guide force 2268·0.61, about 1383 N.
                if ((dev < 0 && beta * y > 0) || (dev >= 0 && beta * y < 0)) q = 0.4 * std::fabs(f1);
                if (std::hypot(v.x, v.y) < kGuideReliefSpeed) q = 0.0;
                w.fy = SignOf(y) * std::max(fz - q, 0.0) * k;
                const double p = memory ? memory[i] : 0.0;
                // A change of the factor since the last call adds a force of its own, limited to
                // 0.2 of the static load: from 0.5 to 0.61 on 4000 N it is 440 N towards the
                // wheel's side, and a falling factor reverses it.
                const double change = std::min(std::fabs(p - k), 0.2);
                if (k > p) w.fy += SignOf(y) * change * car.m_dStaticLoad[i];
                if (k < p) w.fy -= SignOf(y) * change * car.m_dStaticLoad[i];
            }
            if (memory) memory[i] = k;
        } else {
            w.fy = -SignOf(vLat) * fz * mu;
        }
    }
}

void OccupantWheelForces(CCar& car, double)
{
    const Tensa::Vector2f at(static_cast<float>(car.GetCOGPos().x), static_cast<float>(car.GetCOGPos().y));
    const CCar* host = nullptr;
    {
        util::PodVector<Tensa::Vector2f> outline;
        // The first other vehicle whose outline contains the occupant's centre of gravity becomes
        // the host, so with overlapping vehicles the lowest index wins.
        for (int h = 0; h < g_nCars && h < kMaxCars && !host; ++h) {
            if (&g_Cars[h] == &car) continue;
            outline.Clear();
            g_Cars[h].MyCalcCarBody(outline);
            if (!outline.Empty() && PtIsInsideConvexPoly(outline, at)) host = &g_Cars[h];
        }
    }

    const DynParams& dyn = car.GetDynParams();
    Tensa::Vector3d v;
    dyn.GetLocVel(v);
    const double wz = dyn.GetAVel().z;
    for (int i = 0; i < car.WheelCount(); ++i) {
        CarWheelState& w = car.m_WheelState[i];
        // A lifted wheel carries no force, and a negative load is set to 0 as well.
        if (w.fz <= 0.0) {
            w.fz = w.fx = w.fy = 0.0;
            continue;
        }
        const double x = car.m_dWheelX[i], y = car.m_dWheelY[i];
        double f, vx, vy;
        if (!host) {
            f = std::fabs(w.fz * car.m_Sim.mu[i]);
            vx = v.x - wz * y;
            vy = v.y + wz * x;
        } else {
            f = std::fabs(kInteriorFriction * w.fz);
            // The two bodies have different axes, so both velocities go to world axes for the
            // subtraction and the difference comes back into the occupant's axes, in which fx and
            // fy are given.
            const Tensa::Vector3d own =
                dyn.GetLocalToWorldTransform().matrix * Tensa::Vector3d(v.x - wz * y, v.y + wz * x, v.z);
            const DynParams& hd = host->GetDynParams();
            Tensa::Vector3d hv;
            hd.GetLocVel(hv);
            const double hwz = hd.GetAVel().z;
            const Tensa::Vector3d other =
                hd.GetLocalToWorldTransform().matrix *
                Tensa::Vector3d(hv.x - hwz * host->m_dWheelY[i], hv.y + hwz * host->m_dWheelX[i], hv.z);
            const Tensa::Vector3d rel = dyn.GetWorldToLocalTransform().matrix * (own - other);
            vx = rel.x;
            vy = rel.y;
        }
        // In a backward run the velocities are reversed, which also turns the friction force
        // round.
        if (g_dSimDirection == -1.0) {
            vx = -vx;
            vy = -vy;
        }
        const double u = std::hypot(vx, vy);
        if (u > 0.001) {
            // Friction rises linearly with the sliding speed and is full from 0.2 m/s; at 0.1 m/s
            // it is half. This avoids a jump in force when the direction of sliding changes.
            const double scale = f / u * std::min(5.0 * u, 1.0);
            w.fx = -vx * scale;
            w.fy = -vy * scale;
        } else {
            w.fx = w.fy = 0.0;
        }
    }
}

void ReferenceFrameWheelForces(CCar& car, double dt)
{
    Tensa::Matrix3d frame;
    frame.RotZYX(car.m_RefFrameAngles[0], car.m_RefFrameAngles[1], car.m_RefFrameAngles[2]);
    const Tensa::Vector3d framePos(car.m_RefFramePos[0], car.m_RefFramePos[1], car.m_RefFramePos[2]);
    const Tensa::Vector3d ex = frame * Tensa::Vector3d(1, 0, 0);
    const DynParams& dyn = car.GetDynParams();
    // The frame's x axis in the car's axes, needed because the force acts along that axis but is
    // stored in car components.
    const Tensa::Vector3d exLocal = dyn.GetWorldToLocalTransform().matrix * ex;
    double* memory = GuideMemory(car);

    for (int i = 0; i < car.WheelCount(); ++i) {
        const Tensa::Vector3d p(car.m_dWheelX[i], car.m_dWheelY[i], car.m_dCogHeight);
        const Tensa::Vector3d target = frame * p + framePos;
        const Tensa::Vector3d current = dyn.GetLocalToWorldTransform().matrix * p + dyn.GetPos();
        // Only the offset along the frame's x axis counts; sideways and vertical offsets cause no
        // force.
        const double d = (target - current).Dot(ex);
        const double f = ReferenceFrameSpring(d);
        CarWheelState& w = car.m_WheelState[i];
        w.fx = f * exLocal.x;
        w.fy = f * exLocal.y;
        if (!memory) continue;
        // At local time 0 there is no earlier displacement, so the current one is stored first and
        // the difference below starts at zero.
        if (car.GetLocalTime() == 0.0) memory[i] = d;
        if (dt != 0.0) w.fx -= (d - memory[i]) / dt * 10000.0;
        memory[i] = d;
    }
}
