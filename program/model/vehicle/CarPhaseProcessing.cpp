/*
 * Works through a vehicle's list of phases and turns the current one into wheel levels, steering
 * angles and friction in m_Sim. Once per step Delay asks CalcBF whether the phase has been left.
 * If so, EndPhase carries out the effects due at its end, the list moves to the next or previous
 * phase, and StartPhase notes time, way and velocity there. ApplyPhase then sets the inputs for
 * the step. CalcBF also updates the ramp state and reference points in the phase, so calling it is
 * not a mere query.
 */
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/TyreInput.h"
#include "program/model/terrain/SlopePolygonList.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

bool IsDrivingPhase(int type)
{
    return type == SeqType::Braking || type == SeqType::Acceleration || type == SeqType::DriveTrain;
}

// Phase values become integers only inside the 32-bit range.
int ToInt(double v)
{
    // NaN is unequal to itself and becomes 0. Larger values stop at the bounds, so 1e12 gives
    // 2147483520 and the cast stays defined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -2147483520.0, 2147483520.0));
}

double HorizontalSpeed(const Tensa::Vector3d& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Signed distance of p from the line through ref in direction heading, positive to its left.
double LineDistance(const Tensa::Vector2d& ref, double heading, double px, double py)
{
    const double dx = px - ref.x, dy = py - ref.y;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    return std::sqrt(dx * dx + dy * dy) * std::sin(std::atan2(dy, dx) - heading);
}

} // namespace

// Returns 0 while the phase goes on, a positive code to move to the next phase and a negative one
// to move to the previous. Codes 1 and 2 are time limits, 3 and 4 way limits. With a reference of
// 1.0, a limit of 2 and t 3.2, the result is 1 with an overshoot of 0.2.
int CCar::CalcBF(double& wayOvershoot, double& timeOvershoot)
{
    wayOvershoot = timeOvershoot = 0.0;
    if (!m_pActSeq) return 0;
    CNewSeq50& p = m_pActSeq->seq;
    const double T = p.limitTime, S = p.limitWay;
    // A time limit takes precedence over a way limit. With both near zero the phase counts as
    // limited by time, and ends as soon as the clock has moved past its reference.
    const bool byTime = std::fabs(T) >= 0.001 || std::fabs(S) < 0.001;
    const double t = m_dLocalTime, s = m_dLocalWay;
    const bool reverse = p.isPreStart != 0;
    // Counted from the reference as it stood before this step's transition test.
    const double eTime = reverse ? t - p.tBegin : t - p.rampEndTime;
    const double eWay = reverse ? s - p.wayBegin : s - p.rampEndWay;

    const auto recordTransitionEnd = [&] {
        p.rampEndWay = s;
        p.rampEndTime = t;
        p.velRampEnd = m_DynParams.GetVel();
        StoreSeqLine(p.type);
    };
    if (!p.hasRamp) {
        p.rampState = 0;
    } else if (!reverse) {
        // The phase cannot end during its ramp. When the ramp is over, the reference moves to that
        // moment, so the limit counts from the end of the ramp and not from the start of the
        // phase.
        if (p.rampTime > std::fabs(t - p.tBegin)) {
            p.rampState = 1;
            return 0;
        }
        if (p.rampState) recordTransitionEnd();
        p.rampState = 0;
    } else {
        // A phase before the start has its ramp at the far end. Passing the limit marks the
        // reference, and the phase is then held for another rampTime before it can be left.
        const bool past = byTime ? std::fabs(t - p.tBegin) > T : std::fabs(s - p.wayBegin) > S;
        if (past) {
            if (!p.rampState) {
                recordTransitionEnd();
                p.rampState = 1;
                return 0;
            }
            if (p.rampTime > std::fabs(t - p.rampEndTime)) return 0;
        } else {
            p.rampState = 0;
        }
    }

    if (byTime) {
        if (!reverse) {
            if (eTime > T) {
                timeOvershoot = eTime - T;
                return 1;
            }
            if (p.tBegin > t) {
                timeOvershoot = eTime;
                return -1;
            }
        } else {
            if (-T > eTime) {
                timeOvershoot = T + eTime;
                return -2;
            }
            if (t > p.tBegin) {
                timeOvershoot = eTime;
                return 2;
            }
        }
    } else {
        if (!reverse) {
            if (eWay >= S) {
                wayOvershoot = eWay - S;
                return 3;
            }
            if (p.wayBegin > s) {
                wayOvershoot = eWay;
                return -3;
            }
        } else {
            if (-S > eWay) {
                wayOvershoot = S + eWay;
                return -4;
            }
            if (s > p.wayBegin) {
                wayOvershoot = eWay;
                return 4;
            }
        }
    }
    return 0;
}

void CCar::CalcCrashvel(double dv)
{
    const Tensa::Vector3d v = m_DynParams.GetVel();
    Tensa::Vector3d u = v;
    // Near standstill the velocity has no usable direction, so a tiny vector along the heading
    // stands in and the division by len stays possible. Above that, a speed of 10 with dv 4
    // becomes 6, while dv 12 gives 2 in the opposite direction.
    if (!(v.Length() > 0.1)) {
        const double psi = m_DynParams.GetPhi().z;
        u = Tensa::Vector3d(0.001 * std::cos(psi), 0.001 * std::sin(psi), 0.0);
    }
    const double len = u.Length();
    m_DynParams.SetVel(u - u * (dv / len));
}

void CCar::IsCarInPolygon(double* mu) const
{
    // Fills kMaxWheels entries, so mu must have room for them whatever the wheel count. Wheels
    // outside the polygons keep the default.
    std::fill(mu, mu + kMaxWheels, g_dDefMue);
    if (g_FrictionPolygons.GetPolygonCount(false) == 0) return;
    const Tensa::Vector3d& pos = m_DynParams.GetPos();
    const double psi = m_DynParams.GetPhi().z;
    const double c = std::cos(psi), s = std::sin(psi);
    for (int i = 0; i < WheelCount(); ++i) {
        double x, y;
        if (m_nType == 6 && i < 2) {
            // The turntable axle turns with the drawbar.
            x = pos.x + m_dWheelX[i] * c - m_dWheelY[i] * std::sin(psi + m_Sim.steer[i]);
            y = pos.y + m_dWheelX[i] * s + m_dWheelY[i] * std::cos(psi + m_Sim.steer[i]);
        } else {
            const double wx = m_dWheelX[i] + m_Sim.wheelOffset[i].x;
            const double wy = m_dWheelY[i] + m_Sim.wheelOffset[i].y;
            x = pos.x + c * wx - s * wy;
            y = pos.y + s * wx + c * wy;
        }
        if (const SlopePolygon* poly = g_FrictionPolygons.FindPolygonAt(x, y)) mu[i] = poly->m_dMue;
    }
}

// Steers a lane change in states: 0 turns the wheels towards the new lane, 1 turns them back, 3
// guides the front axle onto the target line, and 10 is finished. The angles change by increments,
// so the caller must hand in the result of the previous step.
void CCar::LaneChangeSteering(CNewSeq50& p, double dt)
{
    double* delta = m_Sim.steer;
    const double dir = SignOf(p.values[30]);
    const double omega = p.values[33] * std::numbers::pi / 180.0 * dt;
    const Tensa::Vector3d& pos = m_DynParams.GetPos();
    const double psi = m_DynParams.GetPhi().z;
    const double theta0 = m_dLaneChangeHeading;

    const double dv = LineDistance(m_LaneChangeRef, theta0, pos.x, pos.y);
    // dv is the distance still to go to the target line. For a change of 3.5 with 40 percent in
    // values[35], turning back begins once less than 2.1 is left.
    if (m_nLaneChangeState == 0 && p.values[31] * (1.0 - p.values[35] * 0.01) > std::fabs(dv)) m_nLaneChangeState = 1;
    // State 0 turned the wheels against dir, so a positive product means that they have passed
    // straight ahead.
    if (m_nLaneChangeState == 1 && dir * delta[0] > 0.0) m_nLaneChangeState = 3;

    if (m_nLaneChangeState == 0) {
        const Tensa::Vector3d& a = m_DynParams.GetAcc();
        const double aLat = std::cos(psi) * a.y - std::sin(psi) * a.x;
        // In model 0 the wheels stop turning further once the lateral acceleration reaches
        // values[32]; other models have no such limit here.
        if (g_nSimModel != 0 || p.values[32] > std::fabs(aLat)) {
            delta[0] -= dir * omega;
            delta[1] -= dir * omega;
        }
        std::fill(delta + 2, delta + 6, 0.0);
    } else if (m_nLaneChangeState == 1) {
        delta[0] += dir * omega;
        delta[1] += dir * omega;
        std::fill(delta + 2, delta + kMaxWheels, 0.0);
    } else if (m_nLaneChangeState == 3) {
        const double fx = pos.x + m_dWheelX[0] * std::cos(psi);
        const double fy = pos.y + m_dWheelX[0] * std::sin(psi);
        double& R = m_dLaneChangeRadius;
        // R is the distance from the front axle to the target line along the direction the wheels
        // point, so state 3 takes over without a jump in the aim. A value of zero or less means
        // that it is not yet set.
        if (R <= 0.0) {
            const double sn = std::sin(theta0 - (psi + (delta[0] + delta[1]) / 2.0));
            R = sn == 0.0 ? 0.0 : std::fabs(LineDistance(m_LaneChangeRef, theta0, fx, fy) / sn);
        }
        const double df = LineDistance(m_LaneChangeRef, theta0, fx, fy);
        // Keeps df / R within one half, which limits the approach angle to 30 degrees before the
        // shrinking below. That shrinking draws the aim point closer and so tightens the approach,
        // down to 0.4.
        if (std::fabs(df) > R / 2.0) R = 2.0 * std::fabs(df);
        if (g_nSimModel != 0) R = std::max(R - HorizontalSpeed(m_DynParams.GetVel()) * dt / 2.0, 0.4);
        // On the line with no radius yet: straight ahead keeps the vehicle there.
        double w = 0.0;
        if (R > 0.0) {
            // Points the wheels at the spot on the line at distance R. With df 1 and R 4 they aim
            // 14.5 degrees to the right of the line's heading, back towards it.
            w = theta0 - psi - std::asin(std::clamp(df / R, -1.0, 1.0));
            w = std::remainder(w, 2.0 * std::numbers::pi);
        }
        delta[0] = delta[1] = w;
        std::fill(delta + 2, delta + 6, 0.0);
        // Close enough in both position and angle: the small remaining heading error is removed by
        // setting the heading directly, and the wheels go straight.
        if (std::fabs(df) < 0.02 && std::fabs(w) < 0.01) {
            m_nLaneChangeState = 10;
            m_DynParams.SetPhiZ(theta0);
            delta[0] = delta[1] = 0.0;
        }
    }
}

// Local time exactly zero marks the start of a run and resets the phase pointer, limits and
// friction mode. A phase change is handled at most once per call, so several short phases in a row
// take several steps.
void CCar::Delay()
{
    const int n = WheelCount();
    const double dt = g_dCurTimeStep;
    if (m_dLocalTime == 0.0) InitActSeqPtr();
    if (!m_pActSeq) {
        m_SimStatus = Deactivated;
        return;
    }
    if (m_dLocalTime == 0.0) {
        CNewSeq50& p = m_pActSeq->seq;
        StoreSeqLine(p.type);
        for (int i = 0; i < n; ++i) m_Sim.steer[i] = m_Sim.level[i] = 0.0;
        m_dMinSpeed = 0.0;
        m_dMaxSpeed = 500.0;
        std::fill(std::begin(m_Sim.mu), std::end(m_Sim.mu), g_dDefMue);
        if (g_dSimDirection == 1.0) {
            m_nEndValues[0] = 1;
            m_nEndValues[2] = 0;
        } else {
            m_nEndValues[1] = 1;
            m_nEndValues[3] = 0;
        }
        p.tBegin = p.wayBegin = p.rampEndTime = p.rampEndWay = 0.0;
        m_nLaneChangeState = 0;
        m_nFrictionMode = 2;
        m_Engine.CalcGearRpm(CarTableIndex(this), HorizontalSpeed(m_AxleData.startVel));
    }

    {
        CNewSeq50& p = m_pActSeq->seq;
        p.tLast = g_dSimDirection > 0.0 ? m_dLocalTime - dt : m_dLocalTime + dt;
        p.wayLast = m_dLocalWay;
        p.velLast = m_DynParams.GetVel();
    }

    double wayOver, timeOver;
    const int r = CalcBF(wayOver, timeOver);
    if (r != 0) {
        // EndPhase must run while m_pActSeq still points to the phase being left, because it takes
        // its values from there.
        CNewSeq50& p = m_pActSeq->seq;
        m_dAbsTimer = m_AxleData.absCycleTime + 0.1;
        if (p.type != SeqType::StartPoint) StoreSeqLine(p.type);
        EndPhase(p, r);
        if (r > 0) {
            SetActSeq(m_pActSeq->next);
            if (m_pActSeq) {
                // The first step of every new phase blends from its start values.
                m_pActSeq->seq.rampState = 1;
                std::copy(std::begin(m_Sim.steer), std::end(m_Sim.steer), m_pActSeq->seq.steerAtBegin);
            }
        } else {
            // Going back copies no steering: the earlier phase still holds its own start angles.
            SetActSeq(m_pActSeq->prev);
        }
        if (!m_pActSeq) {
            m_SimStatus = Deactivated;
            return;
        }
        StartPhase(m_pActSeq->seq);
    }
    ApplyPhase(m_pActSeq->seq, dt);
}

// Event phases take effect when they are left, not when they are entered. A friction phase, for
// example, sets the values that apply from the following phase on.
void CCar::EndPhase(CNewSeq50& p, int r)
{
    const double t = m_dLocalTime, s = m_dLocalWay;
    const int dir = g_dSimDirection < 0.0 ? -1 : 1;
    const double nudge = r > 0 ? 1e-6 : -1e-6;
    switch (p.type) {
    case SeqType::DiagramZero:
        // Negated so that adding the offset makes this moment zero: at t 2.5 the offset is -2.5.
        m_dTimeOffset = -t;
        m_dWayOffset = -s;
        break;
    case SeqType::Synchronisation:
        if (CarTableIndex(this) == 0) {
            g_dSyncTimeShift = -t;
            g_dSyncOffset = p.values[0] - s;
        } else {
            m_dTimeOffset = -t;
            m_dWayOffset = p.values[0] - s;
        }
        break;
    case SeqType::EndOfMotion: {
        const auto stop = [&](CCar& car) {
            // Two records are written, separated by a nudge in the direction of the phase change,
            // so that they do not share one time.
            car.WriteDataSet(dir, true);
            car.m_dLocalTime += nudge;
            car.WriteDataSet(dir, true);
            car.StoreSeqLine(p.type);
            car.m_SimStatus = Deactivated;
        };
        stop(*this);
        if (CCar* trailer = LinkedCar(this, m_nTowedTrailer)) stop(*trailer);
        if (CCar* towing = LinkedCar(this, m_nTowingVehicle)) stop(*towing);
        break;
    }
    case SeqType::SpeedLimits:
        m_dMinSpeed = p.GetVMin();
        m_dMaxSpeed = p.GetVMax();
        break;
    case SeqType::Uncouple:
        if (LinkedCar(this, m_nTowingVehicle)) m_bDecoupled = 1;
        break;
    case SeqType::WheelGeometry:
        for (int k = 0; k < kSeqWheels; ++k) {
            // Heights for even and odd wheels lie in separate blocks: wheel 3 takes x and y from
            // values 6 and 7 and its height from value 26.
            const double z = k % 2 == 0 ? p.values[20 + k / 2] : p.values[25 + (k - 1) / 2];
            m_Sim.wheelOffset[k] = Tensa::Vector3d(p.values[2 * k], p.values[2 * k + 1], z);
        }
        break;
    case SeqType::DeltaV: {
        // A phase before the start is run through backwards, so the sign flips and the speed lost
        // in the event is given back.
        const double dv = p.isPreStart ? -p.values[0] / Tensa::kMsToKmh : p.values[0] / Tensa::kMsToKmh;
        const double step = p.isPreStart ? -1e-6 : 1e-6;
        const auto change = [&](CCar& car) {
            car.WriteDataSet(dir, true);
            car.CalcCrashvel(dv);
            car.m_dLocalTime += step;
            car.WriteDataSet(dir, true);
            car.StoreSeqLine(p.type);
        };
        change(*this);
        p.velLast = m_DynParams.GetVel();
        if (CCar* trailer = LinkedCar(this, m_nTowedTrailer)) change(*trailer);
        break;
    }
    case SeqType::WheelFriction:
        for (int i = 0; i < kMaxWheels; ++i) m_Sim.mu[i] = p.GetFriction(i);
        m_Sim.wetK = 0.0;
        // With a mode other than 2, ApplyPhase no longer looks up the friction polygons, so the
        // friction set here persists. Delay returns to mode 2 at local time zero.
        m_nFrictionMode = 0;
        break;
    case SeqType::WetFriction:
        std::fill(std::begin(m_Sim.mu), std::end(m_Sim.mu), g_dDefMue);
        m_Sim.wetK = p.values[1];
        m_Sim.wetN = p.values[2];
        m_nFrictionMode = 1;
        break;
    default: break;
    }
}

void CCar::StartPhase(CNewSeq50& p)
{
    p.tBegin = p.rampEndTime = m_dLocalTime;
    p.wayBegin = p.rampEndWay = m_dLocalWay;
    p.velBegin = m_DynParams.GetVel();
    if (p.type == SeqType::DriveTrain) {
        // The third value is the shift-up engine speed, not a gear.
        m_Engine.shiftUpRpm = ToInt(p.values[2]);
        m_Engine.CalcGearRpm(CarTableIndex(this), HorizontalSpeed(m_AxleData.startVel));
    }
    if (IsDrivingPhase(p.type) && p.GetSteeringLaneChange() == SteerMode::LaneChange) {
        const Tensa::Vector3d& pos = m_DynParams.GetPos();
        const double psi = m_DynParams.GetPhi().z;
        const double off = SignOf(p.values[30]) * p.values[31];
        // The target line is parallel to the present heading, to the right for a positive off:
        // with heading 0 and off 3.5 it lies 3.5 lower in y.
        m_LaneChangeRef = Tensa::Vector2d(pos.x + off * std::sin(psi), pos.y - off * std::cos(psi));
        m_dLaneChangeHeading = psi;
        m_dLaneChangeRadius = 0.0;
        m_nLaneChangeState = 0;
    }
}

void CCar::ApplyPhase(CNewSeq50& p, double dt)
{
    const int n = WheelCount();
    const double t = m_dLocalTime;
    const bool reverse = p.isPreStart != 0;
    const auto clearBeyondWheels = [&] {
        for (int i = n; i < kMaxWheels; ++i) m_Sim.level[i] = m_Sim.steer[i] = 0.0;
    };
    // Begins from the values stored at the phase start; the blocks below overwrite them in order,
    // so a later one wins. The speed limits must therefore come after the braking and acceleration
    // levels.
    for (int i = 0; i < n; ++i) {
        m_Sim.level[i] = p.levelsAtBegin[i];
        m_Sim.steer[i] = p.steerAtBegin[i];
    }
    clearBeyondWheels();

    const Tensa::Vector3d& vel = m_DynParams.GetVel();
    const double v = HorizontalSpeed(vel);
    if (p.type == SeqType::DriveTrain)
        CalcRealAcceleration(v, std::fabs(p.values[0]), p.values[1], ToInt(p.values[2]), ToInt(p.values[3]),
                             m_Sim.level);

    if (p.type == SeqType::Braking || p.type == SeqType::Acceleration) {
        const double sign = p.type == SeqType::Braking ? -1.0 : 1.0;
        const double tau = std::fabs(p.values[26]);
        for (int i = 0; i < n; ++i) {
            const double target = sign * p.GetFriction(i) / 100.0;
            const double start = p.levelsAtBegin[i];
            if (!p.rampState) {
                m_Sim.level[i] = target;
            } else if (g_LinBrakeLag == 0) {
                // Without the linear build-up the whole ramp runs at the mean: from 0 to a target
                // of -0.8 the level is -0.4.
                m_Sim.level[i] = (start + target) / 2.0;
            } else if (tau > 0.001) {
                // Linear blend: 0.05 into a tau of 0.2 gives u 0.25, and -0.2 on the way from 0 to
                // -0.8. A phase before the start blends from target to start values, since its
                // ramp is crossed in the opposite direction.
                if (!reverse) {
                    const double u = std::clamp(std::fabs(t - p.tBegin) / tau, 0.0, 1.0);
                    m_Sim.level[i] = (1.0 - u) * start + u * target;
                } else {
                    const double u = std::clamp(std::fabs(t - p.rampEndTime) / tau, 0.0, 1.0);
                    m_Sim.level[i] = u * start + (1.0 - u) * target;
                }
            }
        }
    }

    const bool driving = IsDrivingPhase(p.type);
    const int steerMode = driving ? p.GetSteeringLaneChange() : SteerMode::None;
    if (driving) m_bDriveForwards = p.type == SeqType::Braking ? 1 : (p.values[29] == 1.0 ? 0 : 1);

    if (steerMode == SteerMode::Angles) {
        double target[kSeqTableWheels];
        PhaseSteerAngles(p, target);
        const double tau = std::fabs(p.values[33]);
        for (int w = 0; w < kSeqTableWheels; ++w) {
            if (tau > 0.001) {
                double h = std::clamp(std::fabs(t - p.tBegin) / tau, 0.0, 1.0);
                // Before the start the full angle holds until the far-end ramp begins, and then
                // falls back to the stored start angle.
                if (reverse) h = p.rampState ? 1.0 - std::clamp(std::fabs(t - p.rampEndTime) / tau, 0.0, 1.0) : 1.0;
                m_Sim.steer[w] = p.steerAtBegin[w] + (target[w] - p.steerAtBegin[w]) * h;
            } else {
                m_Sim.steer[w] = target[w];
            }
        }
        clearBeyondWheels();
    }

    const double valueSign = p.type == SeqType::Braking ? -1.0 : 1.0;
    const bool forwardRun = g_dSimDirection > 0.0;
    // Below the minimum speed braking is cut, so a braking value of 80 gives max(-0.8, 0) = 0. In
    // a backward run a driving level would lower the speed from step to step, so there the
    // positive side is cut instead. The upper limit works the other way round.
    if (m_dMinSpeed > v)
        for (int i = 0; i < n; ++i) {
            const double value = valueSign * p.GetFriction(i) / 100.0;
            m_Sim.level[i] = forwardRun ? std::max(value, 0.0) : std::min(value, 0.0);
        }
    if (v > m_dMaxSpeed)
        for (int i = 0; i < n; ++i) {
            const double value = valueSign * p.GetFriction(i) / 100.0;
            m_Sim.level[i] = forwardRun ? std::min(value, 0.0) : std::max(value, 0.0);
        }

    if (m_nFrictionMode == 2) {
        IsCarInPolygon(m_Sim.mu);
        m_Sim.wetK = 0.0;
    }

    if (steerMode == SteerMode::LaneChange) {
        LaneChangeSteering(p, dt);
        UpdateLenkungAcker(m_Sim.steer);
        // Carries the angles over to the next step. ApplyPhase reloads the steering from
        // steerAtBegin at its start, so without this copy the increments would not add up.
        std::copy(std::begin(m_Sim.steer), std::end(m_Sim.steer), p.steerAtBegin);
    }

    UseSimTableSettings();
}
