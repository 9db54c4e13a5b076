/*
 * Condenses the state of the single wheels into values for the whole vehicle: a mean acceleration,
 * a mean turn radius and a matching pair of front steering angles. The kinematic model spreads the
 * steering with UpdateLenkungAcker, then takes the acceleration, and reads the radius when it has
 * no path. CalcMeanAcc is more than a query, as it overwrites the wheels' friction values when
 * wetK is set.
 */
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kG = 9.81;

double Signum(double x)
{
    return x < 0.0 ? -1.0 : 1.0;
}

} // namespace

double CCar::CalcMeanAcc()
{
    if (m_Sim.wetK != 0.0) {
        const double v = m_DynParams.GetVel().Length();
        double mu = g_dDefMue;
        if (v != 0.0) {
            const double n = m_Sim.wetN;
            // Friction falls with speed and is capped at the default: wetK 20 and wetN 1 at 10 m/s
            // give 40 / (10 · 1 · 9.81) = 0.41.
            const double wet = 2.0 * m_Sim.wetK / (std::pow(v, std::fabs(2.0 - n)) * n * kG);
            // An exponent of 0 leaves no law: the default friction stands.
            if (std::isfinite(wet)) mu = std::min(wet, g_dDefMue);
        }
        for (int i = 0; i < 6; ++i) m_Sim.mu[i] = mu;
    }
    const double* l = m_Sim.level;
    const double* fz = m_dStaticLoad;
    const double* mu = m_Sim.mu;
    const int axles = m_AxleData.axles;
    if (axles <= 0) return 0.0;
    if (axles == 1) {
        double sum = fz[0] + fz[1];
        // Keeps the division defined for a vehicle without load; the result is then 0.
        if (sum == 0.0) sum = 1e-20;
        return (Signum(l[0]) * fz[0] * std::min(std::fabs(l[0]), mu[0]) +
                Signum(l[1]) * fz[1] * std::min(std::fabs(l[1]), mu[1])) *
               kG / sum;
    }
    if (axles == 2) {
        double sum = fz[0] + fz[1] + fz[2] + fz[3];
        if (sum == 0.0) sum = 1e-20;
        const double h = m_dCogHeight;
        const double wheelbase = m_AxleData.axleDist[0];
        double a = 0.0;
        // Load transfer depends on the acceleration and the acceleration on the loads, so both are
        // approached in five passes, the first without transfer. Braking at -4.905 m/s² with 12000
        // N, a height of 0.5 and a wheelbase of 2.5 moves 600 N onto each front wheel.
        for (int pass = 0; pass < 5; ++pass) {
            // Without a wheelbase there is no load transfer.
            const double u = wheelbase > 0.0 ? sum / -kG * a * h / wheelbase * 0.5 : 0.0;
            const double cap[4] = {std::max((fz[0] + u) * mu[0], 0.0), std::max((fz[1] + u) * mu[1], 0.0),
                                   std::max((fz[2] - u) * mu[2], 0.0), std::max((fz[3] - u) * mu[3], 0.0)};
            double next = 0.0;
            // The demanded force comes from the static load, its limit from the shifted one; an
            // unloaded wheel has limit 0.
            for (int i = 0; i < 4; ++i) next += Signum(l[i]) * std::min(std::fabs(l[i] * fz[i]), cap[i]);
            a = next * kG / sum;
        }
        // The load transfer counts for braking only; otherwise the static loads decide.
        if (a < 0.0) return a;
        double plain = 0.0;
        for (int i = 0; i < 4; ++i) plain += Signum(l[i]) * fz[i] * std::min(std::fabs(l[i]), mu[i]);
        return plain * kG / sum;
    }
    double sum = 0.0;
    double weight = 0.0;
    for (int i = 0; i < WheelCount(); ++i) {
        sum += Signum(l[i]) * fz[i] * std::min(std::fabs(l[i]), mu[i]);
        weight += fz[i];
    }
    return std::fabs(weight) > 1e-4 ? sum * kG / weight : 0.0;
}

// Returns a radius, positive for a left turn, with 0 for straight on or when front and rear steer
// alike. It is the mean of the front and rear axle centres' distances from the turning centre: a
// length of 2.7 and a front angle of 0.1 give about 27.0.
double CCar::CalcMeanCurv() const
{
    const int axles = m_AxleData.axles;
    if (axles <= 1) return 0.0;
    const double* d = m_Sim.steer;
    const double front = (d[0] + d[1]) / 2.0;
    double rear, length;
    if (axles == 2) {
        rear = (d[2] + d[3]) / 2.0;
        length = m_dWheelX[0] - m_dWheelX[2];
    } else {
        rear = (d[2] + d[3] + d[4] + d[5]) / 4.0;
        length = m_dWheelX[0] - (m_dWheelX[2] + m_dWheelX[4]) / 2.0;
    }
    const double s = std::sin(std::numbers::pi - std::fabs(front - rear));
    if (std::fabs(s) <= 1e-5) return 0.0;
    const double r = length / s;
    const double mean = (std::fabs(r * std::cos(front)) + std::fabs(r * std::cos(rear))) / 2.0;
    return front + rear < 0.0 ? -mean : mean;
}

void CCar::UpdateLenkungAcker(double* angles) const
{
    if (IsTrailer() || std::fabs(angles[0]) <= 1e-6) return;
    // In a left turn the right wheel is the outer one and gives the angle.
    if (angles[0] > 0.0) angles[0] = angles[1];
    const double b =
        m_AxleData.axles > 2 ? m_dWheelX[0] - (m_dWheelX[2] + m_dWheelX[4]) / 2.0 : m_dWheelX[0] - m_dWheelX[2];
    const double c = std::fabs(m_dWheelY[0] - m_dWheelY[1]);
    if (c == 0.0) return;
    const double a = angles[0];
    // The turning centre would lie at or inside the inner wheel, which then stands at a right
    // angle.
    if (std::fabs(a) >= std::atan(b / c)) {
        if (a < 0.0)
            angles[1] = -std::numbers::pi / 2.0;
        else
            angles[0] = std::numbers::pi / 2.0;
    } else if (std::fabs(a) > 1e-6) {
        // Distance from the turning centre to the inner wheel, measured along the rear axle line.
        // With b = 2.7, c = 1.5 and an outer angle of 0.2 it is 11.82, and the inner angle becomes
        // 0.225.
        const double inner = std::fabs(b / std::tan(a)) - c;
        if (inner != 0.0) {
            if (a < 0.0)
                angles[1] = -std::atan(b / inner);
            else
                angles[0] = std::atan(b / inner);
        }
    }
}
