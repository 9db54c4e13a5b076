/*
 * Moves a vehicle through equal time steps: the mean acceleration gives the speed, and the path or
 * the steering gives the direction. Each step takes its acceleration from CalcMeanAcc, which can
 * also rewrite the friction values that the wheel spin is tested against later in the same step.
 * Without track points the radius from CalcMeanCurv bends the course; with an active path the
 * vehicle is aligned to it once, after the loop. The result is 4 when a step met the stop
 * criterion or had to set the status to active, else 0.
 */
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/NormalizeArcNear.h"
#include "program/model/vehicle/ModelServices.h"
#include "zeichna/document/GeometryHelpers.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kG = 9.81;

} // namespace

int CCar::modelkin(double dt0, int steps)
{
    NoteSimDirection();

    const bool onPath = HasTrackPoints(1);
    // Evaluated anew at each call, because m_dLocalTime moves on inside the loop and the path can
    // become active or inactive between steps.
    const auto pathActive = [&] { return onPath && m_TrackParams.IsActive(m_dLocalTime); };
    const auto followPoint = [&] {
        Tensa::Vector2d offset;
        CalcFollowPoint(offset);
        const Tensa::Vector3d& p = m_DynParams.GetPos();
        return Tensa::Vector2d(p.x + offset.x, p.y + offset.y);
    };
    const auto pathRadius = [&] {
        if (m_Path.GetNumFollowPathPoints() == 0) m_Path.UpdateFollowPathPoints();
        Tensa::Vector2d nearest;
        double radius = 0.0;
        m_Path.GetNearestPoint(followPoint(), &nearest, nullptr, &radius);
        return radius;
    };

    double R = g_nSimModel != 0 && pathActive() ? pathRadius() : 0.0;
    bool boundary = false;
    int code = 0;
    // Starting from the present heading leaves it unchanged at the end if no step runs.
    double lastCourse = m_DynParams.GetPhi().z;
    CCar* const lead = LinkedCar(this, m_nTowingVehicle);

    for (int k = 0; k < steps; ++k) {
        double dt = dt0;
        // A boundary found in one step is stored at the start of the next, when position, speed
        // and time have been moved on.
        if (boundary) WriteDataSet(g_dSimDirection < 0 ? -1 : 1, true);
        boundary = false;
        Delay();
        code = 0;

        const double psi = m_DynParams.GetPhi().z;
        if (!IsTrailer() && pathActive()) {
            const Tensa::Vector3d& pos = m_DynParams.GetPos();
            const Tensa::Vector2d front(pos.x + m_dWheelX[0] * std::cos(psi), pos.y + m_dWheelX[0] * std::sin(psi));
            Tensa::Vector2d nearest;
            double theta = 0.0;
            FindNstInterPoint(front, nearest, &theta);
            // Both front wheels first get the same angle, path direction minus heading;
            // UpdateLenkungAcker then makes the inner wheel steeper.
            m_Sim.steer[0] = m_Sim.steer[1] = dNormalizeArc(theta - psi, 1);
            UpdateLenkungAcker(m_Sim.steer);
        }

        if (m_SimStatus != Active) {
            m_SimStatus = Active;
            code = 4;
            // With so short a dt the acceleration leaves the speed practically unchanged; code 4
            // ends the loop after this step.
            dt = 1e-10;
        }

        double levels = 0.0;
        for (int i = 0; i < WheelCount(); ++i) levels += m_Sim.level[i];
        // Bit 0x400 is carried over and the rest rebuilt: 0x1 for a level sum of zero or more, 0x2
        // for a negative one.
        m_Sim.forceFlags = static_cast<uint16_t>((m_Sim.forceFlags & 0x400) | (levels >= 0.0 ? 0x1 : 0x2));
        UpdateCurrentEnergy();

        const CCar& head = lead ? *lead : *this;
        const bool driving = (g_dSimDirection == 1.0 && (m_Sim.forceFlags == 1 || head.m_Sim.forceFlags == 1)) ||
                             (g_dSimDirection == -1.0 && (m_Sim.forceFlags == 2 || head.m_Sim.forceFlags == 2));
        // The stop criterion is asked only while neither this vehicle nor the one towing it is
        // driven in the direction of the simulation.
        if (!driving && SimStopCriterion(1)) code = 1;
        ++m_nStepCount;

        const double a = CalcMeanAcc();
        for (int j = 0; j < WheelCount(); ++j) {
            m_WheelState[j].fy = 0.0;
            // Each wheel carries a share of the force in proportion to its load: at -4.905 m/s² a
            // load of 3000 N gives -1500 N.
            m_WheelState[j].fx = a * m_WheelState[j].fz / kG;
        }

        const Tensa::Vector3d vel = m_DynParams.GetVel();
        const double v = std::hypot(vel.x, vel.y);
        double rho = 0.0;
        if (!onPath && g_nSimModel != 0) {
            rho = CalcMeanCurv();
            // Moving against the heading, the same steering turns the course the other way.
            if (v > 0.0 && (vel.x * std::cos(psi) + vel.y * std::sin(psi)) / v < 0.0) rho = -rho;
        }
        double v1 = v + a * dt;
        // Braking brings a moving vehicle to rest; it must not drive it backwards.
        if (std::fabs(v1) < 1e-10 || (v > 0.0 && v1 < 0.0)) v1 = 0.0;

        if (k > 0 && HasTrackPoints(2) && g_nSimModel != 0 && pathActive()) R = pathRadius();
        const double ac = std::fabs(R) > 0.001 ? v1 * v1 / R : 0.0;

        // At rest the velocity has no direction: the vehicle sets off along its heading.
        const double phi = v > 0.0 ? std::atan2(vel.y, vel.x) : psi;
        lastCourse = phi;
        // The arc covered at the mean speed, divided by the radius, is the change of course: 10
        // and 9.9 m/s over 0.01 s at 50 m give 0.00199 rad. A radius of 0 stands for straight on.
        const double phi1 = std::fabs(rho) < 1e-6 ? phi : phi + (v1 + v) / 2 * dt / rho;

        // CalcBF has to see time and distance as they are at the end of the step, so both are
        // moved on for the call and then put back.
        const double t = m_dLocalTime, s = m_dLocalWay;
        m_dLocalTime += dt;
        m_dLocalWay += v1 * dt;
        double wayOver = 0.0, timeOver = 0.0;
        const int bf = CalcBF(wayOver, timeOver);
        boundary = bf != 0 && bf >= -4 && bf <= 4;
        m_dLocalTime = t;
        m_dLocalWay = s;

        const double c = std::cos(phi1), sn = std::sin(phi1);
        m_DynParams.SetVel(v1 * c, v1 * sn, 0.0);
        const Tensa::Vector3d& pos = m_DynParams.GetPos();
        m_DynParams.SetPosXY(pos.x + v1 * c * dt0, pos.y + v1 * sn * dt0);
        m_DynParams.SetAcc(Tensa::Vector3d(a * c - ac * sn, a * sn + ac * c, 0.0));
        m_dLocalWay += v1 * dt0;
        m_dLocalTime += dt0;

        for (int j = 0; j < WheelCount(); ++j) {
            const double r0 = m_dTireRadius[std::min(j / 2, kMaxAxles - 1)];
            const double r = r0 > 0.01 ? r0 : 0.01;
            // A wheel rolls only while 95 % of its friction covers the acceleration, 7.46 m/s² at
            // a friction of 0.8. Beyond that it keeps its former spin and angle.
            if (m_Sim.mu[j] * kG * 0.95 >= std::fabs(a)) {
                m_WheelState[j].spin = v1 / r;
                m_WheelState[j].phi += m_WheelState[j].spin * dt0;
            }
        }
        UpdateCurrentEnergy();
        m_bDirChanged = 0;

        if (code == 1 || code == 4) {
            // The steps left out still count as time: stopping at k = 3 of 10 adds the remaining
            // 6.
            m_dLocalTime += (steps - k - 1) * dt0;
            break;
        }
    }

    if (g_nSimModel != 0 && pathActive()) {
        const Tensa::Vector2d f = followPoint();
        Tensa::Vector2d nearest;
        double theta = 0.0;
        FindNstInterPoint(f, nearest, &theta);
        m_DynParams.SetPhiZ(theta);
        const Tensa::Vector3d vel = m_DynParams.GetVel();
        const double v = std::hypot(vel.x, vel.y);
        // Below 0.1 the direction of the velocity says little, so m_bDriveForwards decides. Above
        // it, a velocity more than a quarter turn off the path direction is kept pointing
        // backwards along the path.
        if (v < 0.1) {
            const double along = m_bDriveForwards ? theta : theta + kPi;
            m_DynParams.SetVelXY(v * std::cos(along), v * std::sin(along));
        } else {
            double t1 = dNormalizeArc(theta, 0);
            if (std::fabs(NormalizeArcNear(MyAtan2(vel.y, vel.x), t1) - t1) > kPi / 2) t1 += kPi;
            m_DynParams.SetVelXY(v * std::cos(t1), v * std::sin(t1));
        }
        const Tensa::Vector3d& pos = m_DynParams.GetPos();
        // The vehicle is shifted by the gap between the followed point and the path, not set onto
        // the path, since that point can lie away from its position.
        m_DynParams.SetPosXY(pos.x + nearest.x - f.x, pos.y + nearest.y - f.y);
    } else if (g_nSimModel != 0) {
        const Tensa::Vector3d& vel = m_DynParams.GetVel();
        const double psi = m_DynParams.GetPhi().z;
        // Off the path the heading follows the course. In reverse half a turn is added, so that
        // the front does not swing round to the direction of travel.
        if (vel.x * std::cos(psi) + vel.y * std::sin(psi) < 0.0)
            m_DynParams.SetPhiZ(std::atan2(vel.y, vel.x) + kPi);
        else
            m_DynParams.SetPhiZ(lastCourse);
    }
    PositionOntoSlopePolygon(0);
    return code == 1 || code == 4 ? 4 : 0;
}
