/*
 * Looks up a vehicle's recorder samples by time, and separately writes computed sensor
 * accelerations as text. The lookup gives either the values of one sample or a mix of values and
 * changes between two. The text output does not read those samples: it fetches the sensor position
 * once, walks the stored positions of each listed car, derives the acceleration from the angles
 * and their rates, and writes one line per position.
 */
#include "program/vehicledata/RecorderAccess.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/MessageBoxes.h"
#include "program/vehicle/Car.h"
#include "program/vehicle/CarList.h"
#include "program/vehicle/DataSet.h"
#include "program/vehicle/SimHelpers.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr uint32_t kStrRecorderWriteFailed = 5102;
constexpr double kGravity = 9.81;

RecorderPositionSource g_positionSource = nullptr;

// The first sample from 1 on whose time is at or after t (n - 1 beyond the
// last), by the recorder's own bisection with its start value of mid.
int32_t FindSample(const CarRecorderData& r, double t, int32_t mid)
{
    int32_t lo = 0;
    int32_t hi = r.SampleCount() - 1;
    // While the loop runs, mid lies strictly between lo and hi, so each pass narrows the range.
    // For times 0, 0.1, 0.2, 0.3 with t = 0.15 and mid = 2, hi becomes 2, then lo becomes 1, and
    // sample 2 is returned.
    while (hi - lo > 1) {
        if (t > r.Time(mid)) {
            lo = mid;
            mid = (mid + hi) / 2;
        } else {
            hi = mid;
            mid = (mid + lo) / 2;
        }
    }
    return hi;
}

struct Mat3 {
    double m[3][3];
    void Apply(const double v[3], double out[3]) const
    {
        for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
    }
};

// A rotation about one axis and its first and second derivative by the angle.
void AxisRotation(int axis, double angle, Mat3 out[3])
{
    const double c = std::cos(angle), s = std::sin(angle);
    // In the plane of the two other axes: R = [[c, -s], [s, c]], R' = [[-s, -c], [c, -s]], R'' = -R.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    const double plane[3][2][2] = {{{c, -s}, {s, c}}, {{-s, -c}, {c, -s}}, {{-c, s}, {-s, -c}}};
    for (int d = 0; d < 3; ++d) {
        Mat3& m = out[d];
        for (auto& row : m.m)
            for (double& v : row) v = 0.0;
        // The rotation leaves its own axis fixed, so this entry is 1 in R and 0 in both
        // derivatives.
        m.m[axis][axis] = d == 0 ? 1.0 : 0.0;
        // The cyclic order of a and b keeps the sense of rotation for every axis; for y, a = 2 and
        // b = 0 put +sin in row x, column z.
        m.m[a][a] = plane[d][0][0];
        m.m[a][b] = plane[d][0][1];
        m.m[b][a] = plane[d][1][0];
        m.m[b][b] = plane[d][1][1];
    }
}

bool WriteAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        // An interrupted call is repeated; a short write continues with the remainder, and a
        // result of 0 counts as failure.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

int CCar::UdsGetData(double t, double dt, double* out1, double* out2, double* out3, double* out4, double* out5,
                     double* out6, double* out7, double* out8, double* out9) const
{
    const CarRecorderData& r = m_Recorder;
    const int32_t n = r.SampleCount();
    double* const out[9] = {out1, out2, out3, out4, out5, out6, out7, out8, out9};
    // The search returns indices from 1 on, so it needs two samples. Null output pointers are
    // skipped.
    if (n < 2) {
        for (double* o : out)
            if (o) *o = 0.0;
        return 0;
    }
    const int32_t k = FindSample(r, t, n / 2);
    double values[9];
    int32_t m = k;
    if (dt == 0.0) {
        values[0] = r.Al(k);
        values[1] = r.Aq(k);
        values[2] = r.Phi(k);
        values[3] = r.V(k);
        values[4] = r.VxInt(k);
        values[5] = r.VyInt(k);
        values[6] = r.Sv(k);
        values[7] = r.Sx(k);
        values[8] = r.Sy(k);
    } else {
        m = FindSample(r, t + dt, (n - 1) / 2);
        // The span is the time between the samples found, which can differ from dt.
        const double span = r.Time(m) - r.Time(k);
        values[0] = r.Al(k);
        values[1] = r.Aq(k);
        values[2] = r.Phi(k);
        values[3] = r.V(m);
        values[4] = r.VxInt(m) - r.VxInt(k);
        values[5] = r.VyInt(m) - r.VyInt(k);
        values[6] = r.Sv(m) - r.Sv(k);
        // The way beyond what the starting velocity alone would cover: Sx growing by 1.5 over 0.1
        // s at VxInt = 12 leaves 1.5 - 1.2 = 0.3.
        values[7] = r.Sx(m) - r.Sx(k) - r.VxInt(k) * span;
        values[8] = r.Sy(m) - r.Sy(k) - r.VyInt(k) * span;
    }
    for (int i = 0; i < 9; ++i)
        if (out[i]) *out[i] = values[i];
    // 0 tells that a search ended on the last sample; the outputs are filled all the same.
    return k == n - 1 || m == n - 1 ? 0 : 1;
}

void SetRecorderPositionSource(RecorderPositionSource source) { g_positionSource = source; }

void GetRecorderPosition(double pos[3])
{
    // Without a source the position stays at the origin, where rotation adds no acceleration.
    pos[0] = pos[1] = pos[2] = 0.0;
    if (g_positionSource) g_positionSource(pos);
}

void CalcSensorAcceleration(const double pos[3], const CDataSet& set, double* ax, double* ay, double* az)
{
    // R = Rz(psi) Ry(theta) Rx(phi); v[dz][dy][dx] is R with each factor
    // replaced by its derivative of that order, applied to the point.
    Mat3 rx[3], ry[3], rz[3];
    AxisRotation(0, set.phi.x, rx);
    AxisRotation(1, set.phi.y, ry);
    AxisRotation(2, set.phi.z, rz);
    const auto term = [&](int dz, int dy, int dx, double out[3]) {
        double a[3], b[3];
        rx[dx].Apply(pos, a);
        ry[dy].Apply(a, b);
        rz[dz].Apply(b, out);
    };
    const double wx = set.avel.x, wy = set.avel.y, wz = set.avel.z;
    const double ex = set.aacc.x, ey = set.aacc.y, ez = set.aacc.z;
    // Second time derivative of R applied to pos, by the chain rule: angular accelerations weight
    // the first derivatives, products of rates the second ones, and mixed pairs count twice. With
    // all angles 0, pos = (1, 0, 0) and wz = 2 as the only motion, the sum is (-4, 0, 0), pointing
    // towards the axis.
    const struct {
        int dz, dy, dx;
        double factor;
    } terms[] = {
        {0, 0, 1, ex},          {0, 1, 0, ey},          {1, 0, 0, ez},
        {0, 0, 2, wx * wx},     {0, 2, 0, wy * wy},     {2, 0, 0, wz * wz},
        {0, 1, 1, 2 * wx * wy}, {1, 0, 1, 2 * wx * wz}, {1, 1, 0, 2 * wy * wz},
    };
    double sum[3] = {};
    for (const auto& t : terms) {
        double v[3];
        term(t.dz, t.dy, t.dx, v);
        for (int i = 0; i < 3; ++i) sum[i] += v[i] * t.factor;
    }
    *ax = sum[0];
    *ay = sum[1];
    *az = sum[2] - kGravity;
}

bool WriteCarRecordListText(int fd)
{
    double pos[3];
    GetRecorderPosition(pos);
    // The number format follows the locale, so this must stay in force while the lines are
    // formatted.
    const KZVLib::ScopedCLocale cLocale;
    bool written = true;
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        if (!car) continue;
        for (const CDataSet* set = car->GetFirstPos(); set; set = set->next) {
            if (CheckUserAbort()) break;
            double ax, ay, az;
            CalcSensorAcceleration(pos, *set, &ax, &ay, &az);
            const double phi = set->phi.x, theta = set->phi.y, psi = set->phi.z;
            // Projection on the vehicle's longitudinal axis, the first column of R. Without
            // rotation rates, theta = 0.1 gives sin(0.1) * 9.81, about 0.98.
            const double lon = std::cos(theta) * std::cos(psi) * ax + std::cos(theta) * std::sin(psi) * ay -
                               std::sin(theta) * az;
            const double lat = -std::cos(phi) * std::sin(psi) * ax + std::cos(phi) * std::cos(psi) * ay +
                               std::sin(phi) * az;
            char line[160];
            const int size = std::snprintf(line, sizeof line, "%6.3f  %6.3f  %6.3f  %6.3f\r\n", set->time, lon, lat, psi);
            // snprintf returns the length it wanted, so the size is capped at the 159 characters
            // the buffer can hold before its terminator.
            if (size < 0 || !WriteAll(fd, line, static_cast<size_t>(std::min<int>(size, sizeof line - 1)))) {
                ErrorBox(kStrRecorderWriteFailed);
                written = false;
                break;
            }
        }
    }
    return written;
}
