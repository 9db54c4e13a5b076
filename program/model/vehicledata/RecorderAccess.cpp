#include "program/model/vehicledata/RecorderAccess.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/MessageBoxes.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarList.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/SimHelpers.h"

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
int32_t FindSample(const util::PodVector<UdsSample>& r, double t, int32_t mid)
{
    int32_t lo = 0;
    int32_t hi = static_cast<int32_t>(r.Size()) - 1;
    while (hi - lo > 1) {
        if (t > r[mid].t) {
            lo = mid;
            mid = (mid + hi) / 2;
        } else {
            hi = mid;
            mid = (mid + lo) / 2;
        }
    }
    return hi;
}

// Sines and cosines of a data set's three angles.
struct Angles {
    double sx, cx, sy, cy, sz, cz;
    explicit Angles(const Tensa::Vector3d& phi)
        : sx(std::sin(phi.x)), cx(std::cos(phi.x)), sy(std::sin(phi.y)), cy(std::cos(phi.y)), sz(std::sin(phi.z)),
          cz(std::cos(phi.z))
    {}
};

struct Vec {
    double x, y, z;
    Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator*(double k) const { return {x * k, y * k, z * k}; }
};

// The rotation about x, y or z and its first and second derivative by the
// angle (R'' = -R in the plane of the other two axes, 0 on the axis).
Vec TurnX(const Vec& v, double s, double c, int d)
{
    switch (d) {
    case 0: return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
    case 1: return {0, -s * v.y - c * v.z, c * v.y - s * v.z};
    default: return {0, -c * v.y + s * v.z, -s * v.y - c * v.z};
    }
}
Vec TurnY(const Vec& v, double s, double c, int d)
{
    switch (d) {
    case 0: return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
    case 1: return {-s * v.x + c * v.z, 0, -c * v.x - s * v.z};
    default: return {-c * v.x - s * v.z, 0, s * v.x - c * v.z};
    }
}
Vec TurnZ(const Vec& v, double s, double c, int d)
{
    switch (d) {
    case 0: return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
    case 1: return {-s * v.x - c * v.y, c * v.x - s * v.y, 0};
    default: return {-c * v.x + s * v.y, -s * v.x - c * v.y, 0};
    }
}

// d²/dt² of Rz(psi) Ry(theta) Rx(phi) p: each angle's acceleration times the
// first partial derivative, each pair of rates times the second (the mixed
// pairs twice). Grouped by the order of the z factor, so that Rz turns three sums.
Vec TurnedPointAcceleration(const double pos[3], const CDataSet& set, const Angles& a)
{
    const Vec p{pos[0], pos[1], pos[2]};
    const Vec x0 = TurnX(p, a.sx, a.cx, 0), x1 = TurnX(p, a.sx, a.cx, 1), x2 = TurnX(p, a.sx, a.cx, 2);
    const Vec b00 = TurnY(x0, a.sy, a.cy, 0), b01 = TurnY(x1, a.sy, a.cy, 0), b02 = TurnY(x2, a.sy, a.cy, 0);
    const Vec b10 = TurnY(x0, a.sy, a.cy, 1), b11 = TurnY(x1, a.sy, a.cy, 1), b20 = TurnY(x0, a.sy, a.cy, 2);
    const double wx = set.avel.x, wy = set.avel.y, wz = set.avel.z;
    const double ex = set.aacc.x, ey = set.aacc.y, ez = set.aacc.z;
    const Vec s0 = b01 * ex + b10 * ey + b02 * (wx * wx) + b20 * (wy * wy) + b11 * (2 * wx * wy);
    const Vec s1 = b00 * ez + b01 * (2 * wx * wz) + b10 * (2 * wy * wz);
    const Vec s2 = b00 * (wz * wz);
    return TurnZ(s0, a.sz, a.cz, 0) + TurnZ(s1, a.sz, a.cz, 1) + TurnZ(s2, a.sz, a.cz, 2);
}

// "%6.3f" of v into out, as printf writes it; the number of characters. The
// digits come from v rounded to thousandths, which printf's own rounding of
// the exact binary value matches away from a half; near one, and for values
// the integer route cannot hold, printf itself writes.
constexpr int kFieldRoom = 330; // "%6.3f" of the largest double and its end

int FormatFixed3(double v, char* out)
{
    const double scaled = std::fabs(v) * 1000.0;
    const double frac = scaled - std::floor(scaled);
    if (!(scaled < 1e12) || std::fabs(frac - 0.5) < 1e-3) {
        const int n = std::snprintf(out, kFieldRoom, "%6.3f", v);
        return std::clamp(n, 0, kFieldRoom - 1);
    }
    const auto units = static_cast<uint64_t>(std::llround(scaled));
    char digits[32];
    int n = 0;
    uint64_t whole = units / 1000;
    const auto thousandths = static_cast<unsigned>(units % 1000);
    digits[n++] = static_cast<char>('0' + thousandths % 10);
    digits[n++] = static_cast<char>('0' + thousandths / 10 % 10);
    digits[n++] = static_cast<char>('0' + thousandths / 100);
    digits[n++] = '.';
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(v)) digits[n++] = '-';
    int len = 0;
    for (int pad = 6 - n; pad > 0; --pad) out[len++] = ' ';
    while (n > 0) out[len++] = digits[--n];
    out[len] = '\0';
    return len;
}

bool WriteAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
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
    const util::PodVector<UdsSample>& r = m_UdsSamples;
    const auto n = static_cast<int32_t>(r.Size());
    double* const out[9] = {out1, out2, out3, out4, out5, out6, out7, out8, out9};
    if (n < 2) {
        for (double* o : out)
            if (o) *o = 0.0;
        return 0;
    }
    const int32_t k = FindSample(r, t, n / 2);
    double values[9];
    int32_t m = k;
    if (dt == 0.0) {
        values[0] = r[k].al;
        values[1] = r[k].aq;
        values[2] = r[k].phi;
        values[3] = r[k].v;
        values[4] = r[k].vxint;
        values[5] = r[k].vyint;
        values[6] = r[k].sv;
        values[7] = r[k].sx;
        values[8] = r[k].sy;
    } else {
        m = FindSample(r, t + dt, (n - 1) / 2);
        const double span = r[m].t - r[k].t;
        values[0] = r[k].al;
        values[1] = r[k].aq;
        values[2] = r[k].phi;
        values[3] = r[m].v;
        values[4] = r[m].vxint - r[k].vxint;
        values[5] = r[m].vyint - r[k].vyint;
        values[6] = r[m].sv - r[k].sv;
        values[7] = r[m].sx - r[k].sx - r[k].vxint * span;
        values[8] = r[m].sy - r[k].sy - r[k].vyint * span;
    }
    for (int i = 0; i < 9; ++i)
        if (out[i]) *out[i] = values[i];
    return k == n - 1 || m == n - 1 ? 0 : 1;
}

void SetRecorderPositionSource(RecorderPositionSource source)
{
    g_positionSource = source;
}

void GetRecorderPosition(double pos[3])
{
    pos[0] = pos[1] = pos[2] = 0.0;
    if (g_positionSource) g_positionSource(pos);
}

void CalcSensorAcceleration(const double pos[3], const CDataSet& set, double* ax, double* ay, double* az)
{
    const Vec a = TurnedPointAcceleration(pos, set, Angles(set.phi));
    *ax = a.x;
    *ay = a.y;
    *az = a.z - kGravity;
}

bool WriteCarRecordListText(int fd)
{
    double pos[3];
    GetRecorderPosition(pos);
    // printf writes the numbers the fast route cannot, always with a point.
    const KZVLib::ScopedCLocale cLocale;
    bool written = true;
    for (int i = 0; i < ListedCarCount(); ++i) {
        const CCar* car = ListedCar(i);
        if (!car) continue;
        for (const CDataSet* set = car->GetFirstPos(); set; set = set->next) {
            if (CheckUserAbort()) break;
            const Angles t(set->phi);
            const Vec acc = TurnedPointAcceleration(pos, *set, t);
            const double ax = acc.x, ay = acc.y, az = acc.z - kGravity;
            const double psi = set->phi.z;
            const double lon = t.cy * t.cz * ax + t.cy * t.sz * ay - t.sy * az;
            const double lat = -t.cx * t.sz * ax + t.cx * t.cz * ay + t.sx * az;
            char line[4 * kFieldRoom + 8];
            int size = 0;
            for (const double value : {set->time, lon, lat, psi}) {
                size += FormatFixed3(value, line + size);
                line[size++] = ' ';
                line[size++] = ' ';
            }
            size -= 2;
            line[size++] = '\r';
            line[size++] = '\n';
            if (!WriteAll(fd, line, static_cast<size_t>(size))) {
                ErrorBox(kStrRecorderWriteFailed);
                written = false;
                break;
            }
        }
    }
    return written;
}
