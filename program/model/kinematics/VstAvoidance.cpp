/*
 * Judges from a solved table whether the collision could have been avoided, and sets such figures
 * side by side for several vehicles. The evaluation takes the reaction and threshold times and the
 * way and time from reaction to collision. It puts them into closed formulas for constant speed
 * while reacting, half deceleration during the threshold and full deceleration after it. The
 * comparison loads each vehicle's stored table, reduces it to approach figures and hands them to
 * CalcStopKinematics. Both paths read the running sums siE and tiE, so SolveVstTable has to fill
 * these first.
 */
#include "program/model/kinematics/VstAvoidance.h"

#include "kzvlib/KZVWinApp.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/KinReportLines.h"
#include "program/model/kinematics/StopKinematics.h"
#include "program/model/vehicle/Car.h"
#include "platform/tensa/Units.h"

#include <algorithm>
#include <cmath>

namespace {

using Tensa::kKmhToMs;
constexpr int kColumns = 5;

int P(int x)
{
    return std::max(x, 0);
}

int Q(int x)
{
    return std::min(x, 7);
}

double Num(const std::wstring& text)
{
    // Stays 0 for an unknown cell, because ParseVstNumber leaves its output alone when it fails.
    double x = 0;
    ParseVstNumber(text, x);
    return x;
}

// The reaction or threshold time: the typed value of an input cell, else the
// duration of the phase the table gives for it.
double TimeOf(const VstCell& cell, const VstTable& t, int phase)
{
    return cell.input ? Num(cell.text) : Num(t.dt[phase].text);
}

// The sums run to the rest position and siE[j] belongs to boundary j+1, so boundary r is read at
// r-1. With reaction 4 and origin 1 the result is siE[3] - siE[0]. An origin at boundary 0 is the
// rest position itself, and nothing is subtracted. Both indices must already lie in 0..8.
double Distance(const VstTable& t)
{
    const int r = t.reaction, z = t.timeOrigin;
    if (r <= z) return 0;
    return z >= 1 ? Num(t.siE[P(r - 1)]) - Num(t.siE[P(z - 1)]) : Num(t.siE[P(r - 1)]);
}

// A value that is no finite number is not available.
std::wstring Text(double x)
{
    return std::isfinite(x) ? FormatVstNumber(x) : std::wstring();
}

std::wstring Kmh(double mps)
{
    return Text(mps / kKmhToMs);
}

double Finite(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

std::wstring Padded(std::wstring text, size_t width)
{
    if (text.size() < width) text.insert(0, width - text.size(), L' ');
    return text;
}

std::wstring AccelUnitWord()
{
    std::wstring word = L"m/s²";
    if (const KZVLib::CKZVWinApp* app = AppObject()) app->ReplaceAccelUnitString(word, 0);
    return word;
}

} // namespace

VstAvoidance EvaluateVstAvoidability(VstTable& t)
{
    const int r = std::clamp(t.reaction, 0, 8), z = std::clamp(t.timeOrigin, 0, 8);
    // Written back because Distance reads the indices from the table and not from r and z.
    t.reaction = r, t.timeOrigin = z;
    // Phase r-1 starts at the reaction boundary, so it supplies the driven speed and the reaction
    // time; the phase after it in time, r-2, supplies the threshold time.
    const double v0 = kKmhToMs * Num(t.v[P(r - 1)]);
    const double c = TimeOf(t.reactionTime, t, P(r - 1));
    const double d = TimeOf(t.thresholdTime, t, P(r - 2));

    double f = 0;
    // This value of f lasts only if the reaction does not lie before the time origin; otherwise
    // the block below replaces it and also gives l a value other than 0.
    if (z >= 1)
        f = z == 7 ? Num(t.dt[7].text) : Num(t.tiE[P(r - 1)]) - Num(t.tiE[Q(z - 1)]);
    else
        f = Num(t.tiE[P(r - 1)]);
    double l = 0;
    if (r > z) {
        l = Distance(t);
        f = z >= 1 ? Num(t.tiE[P(r - 1)]) - Num(t.tiE[P(z - 1)]) : Num(t.tiE[P(r - 1)]);
    }

    VstAvoidance out;
    t.reactionTime.text = Text(c);
    t.thresholdTime.text = Text(d);
    out.distance = Text(l);
    out.time = Text(f);

    const double m = -std::fabs(Finite(t.avoidDecel)), o = Finite(t.permittedSpeed);
    double stop = 0;
    if (m < -0.1) {
        // Equals o*c + o*d/2 + m*d*d/8 - o*o/(2*m): reaction way, threshold at half deceleration,
        // then full braking. For o = 10, c = 1, d = 0.2 and m = -8 that is 10 + 1 - 0.04 + 6.25 =
        // 17.21 m.
        stop = (8 * o * c * m + 4 * o * d * m + m * m * d * d - 4 * o * o) * 0.125 / m;
        out.stopDistance = Text(stop);
    }

    double x1 = 0, x2 = 0;
    // The order matters: a stop in time gives 0, and a reaction longer than the time available
    // means no braking at all. Only then is the full braking time x2 sought at which the way
    // covered equals l; the speed left is o + m*d/2 + m*x2.
    if (l >= stop)
        out.collisionSpeed = L"0";
    else if (c > f)
        out.collisionSpeed = Kmh(o);
    else if (SolveQuadratic(2 * m, 2 * m * d + 4 * o, 4 * o * c + 4 * o * d + m * d * d - 4 * l, x1, x2))
        out.collisionSpeed = Kmh(x2 * m + o + m * d / 2);

    // The stopping formula set equal to l and multiplied by 8x, with the signed deceleration x as
    // the unknown. The next equation does the same from the driven speed v0.
    if (SolveQuadratic(d * d, 4 * o * d - 8 * l + 8 * o * c, -4 * o * o, x1, x2) && l > 0)
        out.decelFromPermitted = Text(x2);
    if (SolveQuadratic(d * d, 4 * v0 * d - 8 * l + 8 * v0 * c, -4 * v0 * v0, x1, x2) && l > 0)
        out.decelFromV0 = Text(x2);
    // Here the unknown is the full braking time x1 down to rest, so the speed before braking is -m
    // * (d/2 + x1).
    if (SolveQuadratic(2 * m, 4 * m * d + 4 * c * m, 2 * c * m * d + m * d * d + 4 * l, x1, x2) && l > 0)
        out.highestStopSpeed = Kmh(-m * d / 2 - x1 * m);

    // Of the time k until the other party has left, j remains for full braking once reaction and
    // threshold are over.
    const double j = f - d - c + Finite(t.escapeTime);
    const double k = f + Finite(t.escapeTime);
    const double mk = k > 0.1 ? k : 0.1;
    // The speed that covers just l within k, and below it what is left of that speed after m*d/2 +
    // m*j. For l = 20, m = -8, c = 1, d = 0.2 and k = 2.3, j is 1.1, vz about 11.22 m/s and vp
    // about 1.62 m/s.
    const double vz = -(2 * m * d * j + m * d * d - 4 * l + 2 * m * j * j) / (4 * mk);
    const double vp = (4 * m * d * j + m * d * d + 4 * l + 2 * m * j * j + 4 * c * m * j + 2 * c * m * d) / (4 * mk);
    if (vz > 0 && vp > 0 && l > 0 && v0 >= vz) {
        out.timeAvoidSpeed = Kmh(vz);
        out.timeAvoidCollisionSpeed = Kmh(vp);
    }
    return out;
}

VstApproach VstApproachOf(const VstTable& t)
{
    const int r = std::clamp(t.reaction, 0, 8);
    VstApproach a;
    a.v0 = kKmhToMs * Num(t.v[P(r - 1)]);
    a.tr = TimeOf(t.reactionTime, t, P(r - 1));
    a.ts = TimeOf(t.thresholdTime, t, P(r - 2));
    a.s = Distance(t);
    a.a = -std::fabs(Finite(t.avoidDecel));
    a.v0p = Finite(t.permittedSpeed);
    return a;
}

std::vector<int> VstComparisonVehicles(int selected)
{
    std::vector<int> list;
    if (selected < 0 || selected >= g_nCars || selected >= kCarTableSize) return list;
    list.push_back(selected);
    const std::wstring& name = g_Cars[selected].m_strName;
    for (int i = selected + 1; i < g_nCars && i < kCarTableSize && list.size() < kColumns; ++i) {
        // An empty name is contained in every name, so the vehicles that follow an unnamed one all
        // match until the columns are full.
        if (g_Cars[i].m_strName.find(name) == std::wstring::npos) break;
        list.push_back(i);
    }
    return list;
}

std::wstring VstComparisonText(int selected)
{
    const std::vector<int> cars = VstComparisonVehicles(selected);
    struct Column {
        VstApproach in;
        StopKinematicsResult out;
    };
    std::vector<Column> cols;
    for (int index : cars) {
        Column col;
        col.in = VstApproachOf(LoadVstTable(g_Cars[index].m_KinParams));
        CalcStopKinematics(col.in.ts, col.in.v0, col.in.tr, col.in.s, col.in.a, col.in.v0p, col.out.av, col.out.trv,
                           col.out.vv, col.out.sv, col.out.v1p);
        cols.push_back(col);
    }

    const double vel = g_Mps2Vel, len = g_m2Ft;
    const std::wstring speed = KinReport::WithSpeedUnit(L"km/h"), length = KinReport::LengthUnitWord(),
                       accel = AccelUnitWord();
    std::wstring text;
    auto line = [&](const wchar_t* head, auto value, const std::wstring& unit) {
        text += head;
        text += L'\t';
        for (int c = 0; c < kColumns; ++c) {
            // Missing vehicles get a dash, so each row has five columns; the value function is
            // never called beyond cols.
            text += c < static_cast<int>(cols.size()) ? value(c) : std::wstring(L"-");
            text += L'\t';
        }
        text += unit + L"\r\n";
    };
    line(
        L"",
        [&](int c) {
            std::wstring number = std::to_wstring(cars[c] + 1);
            if (number.size() < 2) number.insert(0, 1, L'0');
            return number + L" " + Padded(g_Cars[cars[c]].m_strName, 10);
        },
        L"");
    auto value = [&](double (*pick)(const Column&), double factor) {
        // pick and factor are captured by copy because the returned function outlives this call.
        return [&cols, pick, factor](int c) { return FormatVstNumber(pick(cols[c]) * factor); };
    };
    line(L"v0", value([](const Column& c) { return c.in.v0; }, vel), speed);
    line(L"s", value([](const Column& c) { return c.in.s; }, len), length);
    line(L"a", value([](const Column& c) { return c.in.a; }, len), accel);
    line(L"tr", value([](const Column& c) { return c.in.tr; }, 1), L"s");
    line(L"ts", value([](const Column& c) { return c.in.ts; }, 1), L"s");
    line(L"vZul", value([](const Column& c) { return c.in.v0p; }, vel), speed);
    line(L"v-a", value([](const Column& c) { return -c.out.av; }, len), accel);
    line(L"v-tr", value([](const Column& c) { return c.out.trv; }, 1), L"s");
    line(L"v-v", value([](const Column& c) { return c.out.vv; }, vel), speed);
    line(L"v-s", value([](const Column& c) { return c.out.sv; }, len), length);
    line(L"vk-Zul", value([](const Column& c) { return c.out.v1p; }, vel), speed);
    return text;
}
