// A recording as the vehicle's stored motion: every sample becomes a data set
// with the recorder's path, heading, speed and accelerations, and the whole
// history can be moved and turned as one.
#include "program/core/ProgramState.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarDynamics.h"
#include "program/model/vehicle/DataSet.h"
#include "zeichna/document/GeometryHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kNoTurn = 1e-5; // rad

// Bit rules of the state word between two samples' status words.
int16_t NextStateWord(int16_t w, int now, int before)
{
    for (int bit = 0x1; bit <= 0x8; bit <<= 1) {
        if ((now & bit) && !(before & bit)) w = static_cast<int16_t>(w & ~bit);
        if (!(now & bit) && (before & bit)) w = static_cast<int16_t>(w | bit);
    }
    if ((now & 0xF) != 0 && (before & 0xF) == 0) w = static_cast<int16_t>(w & ~0xF);
    if ((now & 0xF) == 0 && (before & 0xF) != 0) w = static_cast<int16_t>(w | 0xF);
    return w;
}

} // namespace

int CCar::CopyUdsData()
{
    // The recorder sits relative to the rear axle; with more than two axles
    // the rear reference is between the second and the third.
    double rear = -m_dWheelX[2];
    if (m_nWheels > 4) rear = (-m_dWheelX[2] - m_dWheelX[4]) * 0.5;
    const double ox = rear - m_dUdsPosX;
    const double oy = -m_dUdsPosY;

    ReadDataSet(m_pInitialSet);
    const int wheels = std::min<int>(m_nWheels, kMaxWheels);
    int16_t w = 0;
    const size_t n = m_UdsSamples.Size();
    for (size_t k = 0; k < n; ++k) {
        const UdsSample& s = m_UdsSamples[k];
        m_dLocalTime = s.t;
        const double c = std::cos(s.psi);
        const double sn = std::sin(s.psi);
        if (k == 0) {
            m_dLocalWay = 0.0;
            for (int i = 0; i < wheels; ++i) m_WheelState[i].phi = 0.0;
        } else {
            const UdsSample& p = m_UdsSamples[k - 1];
            const double dx = s.wegx - p.wegx;
            const double dy = s.wegy - p.wegy;
            m_dLocalWay += std::sqrt(dx * dx + dy * dy);
            w = NextStateWord(w, static_cast<int>(s.status), static_cast<int>(p.status));
            const double ds = 0.5 * (p.v + s.v) * (s.t - p.t);
            const bool forward = c * dx + sn * dy >= 0.0;
            for (int i = 0; i < wheels; ++i) {
                const double r = m_dTireRadius[i / 2];
                // A wheel without a radius cannot turn by a distance.
                if (r == 0.0) continue;
                m_WheelState[i].phi += forward ? ds / r : -ds / r;
            }
        }
        m_Sim.value16 = w;
        m_DynParams.SetPos(s.wegx + ox * c - oy * sn, s.wegy + ox * sn + oy * c, 0.0);
        m_DynParams.SetPhi(0.0, 0.0, s.psi);
        m_DynParams.SetVel(s.v * c, s.v * sn, 0.0);
        m_DynParams.SetAcc(Tensa::Vector3d(s.al * c - s.aq * sn, s.al * sn + s.aq * c, 0.0));
        WriteDataSet(k == 0 ? 0 : 1, true);
    }
    m_bUdsCar = 1;
    CreateNormalCar();
    return 1;
}

void CCar::TransformCarData(double dx, double dy, double dz, double dpsi, const Tensa::Vector2d& centre)
{
    const bool shift = std::fabs(dpsi) < kNoTurn;
    HistoryChanged();
    for (CDataSet* set = m_pFirstSet; set; set = set->next) {
        if (shift) {
            set->pos += Tensa::Vector3d(dx, dy, dz);
            continue;
        }
        const double rx = set->pos.x - centre.x;
        const double ry = set->pos.y - centre.y;
        const double r = std::sqrt(rx * rx + ry * ry);
        const double a = MyAtan2(ry, rx) + dpsi;
        set->pos.x = centre.x + r * std::cos(a);
        set->pos.y = centre.y + r * std::sin(a);
        set->phi.z += dpsi;
        const double speed = std::sqrt(set->vel.x * set->vel.x + set->vel.y * set->vel.y);
        const double heading = std::atan2(set->vel.y, set->vel.x) + dpsi;
        set->vel.x = speed * std::cos(heading);
        set->vel.y = speed * std::sin(heading);
    }
}
