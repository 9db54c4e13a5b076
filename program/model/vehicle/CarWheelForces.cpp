/*
 * Works out the horizontal tyre forces of a vehicle for one time step and sums the energy they
 * dissipate. WheelForces hands special vehicle kinds to their own contact laws; for the rest it
 * finds velocity, friction and demand at each wheel and passes them through MakeTyreInput to one
 * of two tyre models. These use the vertical loads and travels that NewFz stores in m_WheelState,
 * so the loads have to be current first.
 */
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DefaultTyreModel.h"
#include "program/model/vehicle/TMEasyTyreModel.h"
#include "program/model/vehicle/SpecialContactLaws.h"

#include <algorithm>
#include <cmath>

namespace {
// Wheels 2a and 2a + 1 share the radius of axle a, so wheels 4 and 5 both read entry 2.
double AxleRadius(const CCar& car, int wheel)
{
    return car.m_dTireRadius[wheel / 2];
}

// Velocity of the moving ground under a wheel, interpolated between the
// millisecond rows of the table.
double GroundMotionVel(double localTime)
{
    const double k = 1000.0 * localTime;
    // Stopping at 9998 keeps row j + 1 inside the table. At 0.0125 s, k is 12.5 and the result is
    // the mean of rows 12 and 13.
    const int j = k < 0.0 ? 0 : static_cast<int>(std::trunc(std::min(k, 9998.0)));
    const double f = k - std::floor(k);
    return (1.0 - f) * g_pGroundMotion[j][1] + f * g_pGroundMotion[j + 1][1];
}
} // namespace

TyreInput CCar::MakeTyreInput(int wheel, double vx, double vy, double steer, double fz, double mu, double demand,
                              double dt, int absUpdate) const
{
    TyreInput in;
    in.vx = vx;
    in.vy = vy;
    in.steer = steer;
    in.fz = fz;
    in.mu = mu;
    in.demand = demand;
    in.dt = dt;
    in.absUpdate = absUpdate;
    // forceFlags is one value for the whole vehicle, so WheelForces has to set it for this wheel
    // just before the call.
    in.mode = static_cast<WheelForceMode>(m_Sim.forceFlags);
    in.driveForwards = m_bDriveForwards;
    in.direction = g_dSimDirection;
    in.radius = AxleRadius(*this, wheel);
    in.mass = m_dMass;
    in.data = &m_WheelData[wheel];
    return in;
}

void CCar::DefaultTireModel(int wheel, double vx, double vy, double steer, double fz, double mu, double demand,
                            double dt, int absUpdate)
{
    DefaultTyreForces(MakeTyreInput(wheel, vx, vy, steer, fz, mu, demand, dt, absUpdate), m_WheelState[wheel]);
}

void CCar::TMEasyTireModel(int wheel, double vx, double vy, double steer, double fz, double mu, double demand,
                           double dt, int absUpdate)
{
    TMEasyTyreForces(MakeTyreInput(wheel, vx, vy, steer, fz, mu, demand, dt, absUpdate), m_WheelState[wheel],
                     m_dAbsHeldForce[wheel]);
}

double CCar::CalcLongLatForce(int wheel, double s, double fz, double mu, double ey, double ex, double* fx, double* fy,
                              double omega, double radius, double vLong, double vLat, const TMEasyParams* params) const
{
    const TMEasyCurve curve =
        params ? TMEasyCurve::FromParams(*params, wheel) : TMEasyCurve::FromWheel(m_WheelData[wheel]);
    return TMEasyCombinedForce(curve, s, fz, mu, ey, ex, fx, fy, omega, radius, vLong, vLat);
}

void CCar::WheelForces(double dt)
{
    m_dAbsTimer += dt;
    int absUpdate = 0;
    // The reset drops the remainder: with steps of 0.004 s and a cycle of 0.01 s, every third call
    // updates.
    if (m_dAbsTimer > m_AxleData.absCycleTime) {
        m_dAbsTimer = 0.0;
        absUpdate = 1;
    }

    const int self = CarTableIndex(this);
    if ((g_nMabaMode & 2) && IsTrailer() && self >= 1 && self <= 7) {
        ReferenceFrameWheelForces(*this, dt);
        return;
    }
    if (IsTramWay()) {
        RailWheelForces(*this, dt);
        return;
    }
    if (m_nType == 8) {
        OccupantWheelForces(*this, dt);
        return;
    }

    Tensa::Vector3d v;
    m_DynParams.GetLocVel(v);
    const Tensa::Vector3d& omega = m_DynParams.GetAVel();
    for (int i = 0; i < WheelCount(); ++i) {
        if (g_pGroundMotion && m_nWheelInts[i]) {
            Tensa::Vector3d world = m_DynParams.GetVel();
            // The table holds motion along world x, so it is subtracted before the rotation into
            // the body frame.
            world.x -= GroundMotionVel(m_dLocalTime);
            v = m_DynParams.GetWorldToLocalTransform().matrix * world;
        }

        if (m_Sim.level[i] >= 0.0)
            m_Sim.forceFlags = static_cast<uint16_t>(WheelForceMode::Drive);
        else
            m_Sim.forceFlags = static_cast<uint16_t>(m_bABS ? WheelForceMode::AntiLockBrake : WheelForceMode::Brake);

        const Tensa::Vector3d r(m_dWheelX[i] + m_Sim.wheelOffset[i].x, m_dWheelY[i] + m_Sim.wheelOffset[i].y,
                                -m_dCogHeight - m_WheelState[i].travel);
        double vx, vy;
        if (m_nType == 6 && i < 2) {
            // The turntable axle turns with the drawbar about its centre.
            Tensa::Vector3d local;
            m_DynParams.GetLocVel(local);
            // Steering moves the wheel to (x - y sin, y cos), the same place NewFz uses. Only the
            // yaw rate adds to the velocity here.
            vx = local.x - omega.z * m_dWheelY[i] * std::cos(m_Sim.steer[i]);
            vy = local.y + omega.z * (m_dWheelX[i] - m_dWheelY[i] * std::sin(m_Sim.steer[i]));
        } else {
            const Tensa::Vector3d p = v + omega.Cross(r);
            vx = p.x;
            vy = p.y;
        }

        if (m_Sim.wetK != 0.0) {
            const double u = std::sqrt(vx * vx + vy * vy);
            const double e = m_Sim.wetN;
            // With wetN 1 and wetK 50 this gives 0.51 at 20 m/s and 2.04 at 5 m/s, each capped at
            // g_dDefMue. Standstill is handled apart because the formula can divide by zero there.
            m_Sim.mu[i] = u == 0.0
                              ? g_dDefMue
                              : std::min(2.0 * m_Sim.wetK / (std::pow(u, std::fabs(2.0 - e)) * e * 9.81), g_dDefMue);
        }

        // The demand has no sign, since the mode set above tells driving from braking: level -0.5
        // on a static load of 4000 N asks for 2000 N.
        const double demand = std::fabs(m_Sim.level[i]) * m_dStaticLoad[i];
        if (g_dSimDirection == -1.0) {
            vx = -vx;
            vy = -vy;
        }
        const double steer = m_Sim.steer[i];
        if (m_nTyreModel != 0)
            TMEasyTireModel(i, vx, vy, steer, m_WheelState[i].fz, m_Sim.mu[i], demand, dt, absUpdate);
        else
            DefaultTireModel(i, vx, vy, steer, m_WheelState[i].fz, m_Sim.mu[i], demand, dt, absUpdate);

        const CarWheelState& w = m_WheelState[i];
        // A force against the motion has negative power, so subtracting it adds energy: 20 m/s and
        // -3000 N over 0.001 s add 60 J.
        m_dDissEnergy -= (WheelLongVel(vx, vy, steer) * w.fx + WheelLatVel(vx, vy, steer) * w.fy) * dt;
    }
}

void CCar::InitPhiOmegaWheels()
{
    const Tensa::Vector3d& vel = m_AxleData.startVel;
    const double heading = m_AxleData.startPhi.z;
    for (int i = 0; i < kMaxWheels; ++i) {
        CarWheelState& w = m_WheelState[i];
        w.fy = w.fx = w.slipVelX = w.slipVelY = w.slip = w.phi = 0.0;
        const double r = AxleRadius(*this, i) > 0.01 ? AxleRadius(*this, i) : 0.01;
        w.spin = (vel.x * std::cos(heading) + vel.y * std::sin(heading)) / r;
    }
}

void CCar::SetAllTireRadius(double r)
{
    std::fill(std::begin(m_dTireRadius), std::end(m_dTireRadius), r);
}

double GetTyreWidth(const CarWheelData& wheel)
{
    return wheel.twinTires ? 2.0 * wheel.tireWidth + wheel.twinSpacing : wheel.tireWidth;
}
