/*
 * Solves a vehicle's motion in time and distance, writes it as a text report and copies it into
 * the kinematics record. The analysis checks the input, then takes one of two ways: a single phase
 * of constant acceleration from three given values, or acceleration, reaction, threshold and full
 * braking fitted to a given distance. Both work in metres and seconds and fill the same result,
 * which is checked again before the text is made; display units enter only there. Storing comes
 * last and relies on the analysis having been reported.
 */
#include "program/model/kinematics/AccStopAnalysis.h"

#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/KinReportLines.h"

#include <algorithm>
#include <cmath>

namespace {

using KinReport::Line;

// Serves both as the smallest divisor and as the limit below which an acceleration, speed, time or
// distance counts as zero.
constexpr double kSmall = 0.001;

// A divisor too close to zero is taken as kSmall.
double Divisor(double x)
{
    // The sign is lost for tiny values: -0.0005 becomes +0.001.
    return std::fabs(x) < kSmall ? kSmall : x;
}

bool AllFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}

// One phase v1 = v0 + aa·t, s = v0·t + aa·t²/2 from three of its five values.
bool SolvePureAcc(const AccStopInput& in, AccStopResult& r)
{
    const int given = in.givenV0 + in.givenAa + in.givenS + in.givenV1 + in.givenT;
    // With fewer values the motion is open, with more they could contradict each other.
    if (given != 3) return false;
    AccStopInput& o = r.values;
    double v0 = in.v0, aa = in.aa, s = in.s, v1 = in.v1, t = in.tr;
    if (in.givenT) {
        // Only the divisions use the guarded time; the products keep the time as given.
        const double d = Divisor(t);
        if (in.givenV0 && in.givenAa) {
            v1 = v0 + aa * t;
            s = v0 * t + aa * t * t / 2;
        } else if (in.givenV0 && in.givenS) {
            aa = 2 * (s - v0 * t) / (d * d);
            v1 = 2 * s / d - v0;
        } else if (in.givenV0 && in.givenV1) {
            aa = (v1 - v0) / d;
            s = (v0 + v1) * t / 2;
        } else if (in.givenAa && in.givenS) {
            v1 = (aa * t * t + 2 * s) / (2 * d);
            v0 = (2 * s - aa * t * t) / (2 * d);
        } else if (in.givenAa && in.givenV1) {
            s = v1 * t - aa * t * t / 2;
            v0 = v1 - aa * t;
        } else {
            // Left over are distance and final speed. With v1 = 20, t = 4 and s = 48, aa = 2 * (80
            // - 48) / 16 = 4 and v0 = (96 - 80) / 4 = 4.
            aa = 2 * (v1 * t - s) / (d * d);
            v0 = (2 * s - v1 * t) / d;
        }
        r.ta = t;
    } else if (!in.givenAa) {
        // From here on the time is unknown, so one other missing value settles the case; here both
        // speeds and the distance are given. The replaced values also go into the result.
        if (std::fabs(s) < kSmall) s = kSmall;
        if (std::fabs(v0 + v1) < kSmall) v1 = v0 + kSmall;
        t = 2 * s / (v0 + v1);
        aa = (v1 - v0) * (v1 + v0) / (2 * s);
        r.ta = t;
    } else if (!in.givenS) {
        const double a = Divisor(aa);
        t = (v1 - v0) / a;
        s = (v1 + v0) * (v1 - v0) / (2 * a);
        r.ta = t;
    } else if (!in.givenV0) {
        const double a = Divisor(aa);
        // The square of the initial speed. With v1 = 10, aa = 2 and s = 30 it is -20, so the
        // distance is cut to 25 and the start is from rest, 5 s earlier.
        const double q = v1 * v1 - 2 * aa * s;
        if (q < 0) {
            // the distance is longer than a start from rest allows
            s = v1 * v1 / (2 * a);
            t = v1 / a;
            v0 = 0;
        } else {
            // (v1 − √Q)/aa written without the division by aa, which is 0/0
            // for no acceleration
            const double den = v1 + std::sqrt(q);
            // With v1 = 10, aa = 2 and s = 16, q is 36 and t = 32 / 16 = 2, which gives v0 = 6.
            // Without acceleration this becomes s / v1.
            t = std::fabs(den) > kSmall ? 2 * s / den : (v1 - std::sqrt(q)) / a;
            v0 = v1 - aa * t;
        }
        r.ta = t;
    } else {
        const double a = Divisor(aa);
        // The square of the final speed. With v0 = 10, aa = -5 and s = 20 it is -100, so the
        // vehicle stands after 10 m and 2 s.
        const double u = 2 * aa * s + v0 * v0;
        if (u < 0) {
            // the vehicle stops before the distance is covered
            s = -v0 * v0 / (2 * a);
            t = -v0 / a;
        } else {
            const double den = std::sqrt(u) + v0;
            t = std::fabs(den) > kSmall ? 2 * s / den : (std::sqrt(u) - v0) / a;
        }
        v1 = aa * t + v0;
        r.ta = t;
        // Only this case has an open final speed that a limit can cut. With v0 = 10, aa = 2, s =
        // 150 and vmax = 20, 75 m are covered in 5 s of acceleration and the other 75 m in 3.75 s
        // at the limit.
        if (in.vmaxGiven && in.vmax > 0.1 && v1 > in.vmax) {
            r.ta = (in.vmax - v0) / a;
            r.sc = s - (aa * r.ta * r.ta / 2 + r.ta * v0);
            r.tc = r.sc / in.vmax;
            t = r.ta + r.tc;
            v1 = in.vmax;
        }
    }
    // Deceleration, threshold time and speed limit stay as entered.
    o.v0 = v0;
    o.aa = aa;
    o.s = s;
    o.v1 = v1;
    o.tr = t;
    r.t = t;
    return true;
}

// Acceleration, reaction, threshold and full braking; false without a solution.
bool SolveAccStop(const AccStopInput& in, AccStopResult& r)
{
    const double v0 = in.v0, aa = in.aa, ab = in.ab, tr = in.tr, s = in.s, v1 = in.v1;
    double ts = in.ts;
    double ta = 0, tb = 0;
    bool found = false;
    if (std::fabs(aa) > kSmall) {
        // All phases are written in terms of tb, working back from v1, and their distances set
        // equal to s; multiplying by 8 * aa gives this quadratic. With v0 = 10, aa = 2, ab = 8, tr
        // = 1, ts = 0.2, v1 = 0 and s = 64.84, tb is 2 and ta is 2.4.
        const double qa = 4 * ab * aa + 4 * ab * ab;
        const double qb = 8 * aa * v1 + 4 * ab * ab * ts + 8 * v1 * ab + 8 * ab * ts * aa;
        const double qc = 8 * ts * aa * v1 - 8 * s * aa + 4 * v1 * v1 - 4 * v0 * v0 + ab * ab * ts * ts +
                          4 * v1 * ab * ts + 2 * ab * ts * ts * aa;
        double x1 = 0, x2 = 0;
        if (SolveQuadratic(qa, qb, qc, x1, x2)) {
            // With positive aa and ab and no negative v1 or ts, at most one root can be positive,
            // so the larger is the one to try.
            tb = std::max(x1, x2);
            ta = (v1 + ab * ts / 2 + ab * tb - v0) / aa - tr;
            found = true;
        }
    } else if (std::fabs(ab) > kSmall && std::fabs(v0) > kSmall) {
        // constant speed before the reaction
        ta = (8 * s * ab - 8 * v0 * tr * ab - 4 * v0 * ts * ab + ab * ab * ts * ts - 4 * v0 * v0 + 4 * v1 * v1) /
             (8 * v0 * ab);
        tb = (2 * v0 - 2 * v1 - ab * ts) / (2 * ab);
        found = true;
    }
    // Kept because the checks below may clear ta, while the speed limit is tested against the
    // speed this solution would reach.
    const double solvedTa = ta;

    // Speeds and distances are run forwards from v0, so their sum also tests the solved times
    // against s. The threshold phase brakes at ab / 2, losing ab * ts / 2 of speed.
    double vr = v0 + aa * ta, sa = v0 * ta + aa * ta * ta / 2;
    double vs = vr + aa * tr, sr = vr * tr + aa * tr * tr / 2;
    double vb = vs - ab * ts / 2, ss = vs * ts - ab * ts * ts / 4;
    double sb = vb * tb - ab * tb * tb / 2;
    double tc = 0, sc = 0;
    if (std::fabs(sa + sr + ss + sb - s) > 0.1) {
        ta = tb = sa = sb = 0;
    } else if (ta < 0 || tb < 0) {
        // A negative time means the phases do not fit into the distance. The speed limit below can
        // still give a solution.
        ta = tb = sa = sb = sr = vr = vs = vb = 0;
        found = false;
    }

    const double vmax = in.vmax;
    bool toReport = false;
    if (in.vmaxGiven && v0 + aa * solvedTa + aa * tr >= vmax) {
        if (std::fabs(aa) > kSmall) {
            ta = (vmax - v0) / aa;
            sa = aa * ta * ta / 2 + v0 * ta;
            found = true;
        } else {
            ta = sa = 0;
            if (std::fabs(v0 - vmax) >= 0.1) found = true;
        }
        if (std::fabs(ab) > kSmall) {
            // Speed left after a whole threshold phase begun at the limit. With vmax = 20, ab = 8
            // and ts = 0.2 it is 19.2; a final speed of 19.6 shortens the threshold to 0.1 s.
            const double w = vmax - ab * ts / 2;
            if (v1 > w) {
                // full braking is never reached: the threshold ends at v1
                tb = sb = 0;
                ts = 2 * (vmax - v1) / ab;
            } else {
                tb = (w - v1) / ab;
                sb = w * tb - ab * tb * tb / 2;
            }
        } else {
            tb = sb = 0;
            // With neither acceleration nor braking and a speed already at the limit, nothing is
            // left to split, so the values from above stay.
            toReport = !found;
        }
        if (!toReport) {
            vb = v1 + ab * tb;
            vs = vb + ab * ts / 2;
            ss = vs * ts - ab * ts * ts / 4;
            // Distance left for the reaction and for driving at the limit. In the example above
            // with vmax = 15 it is about 18.07 m: 15 m go to the reaction and 3.07 m to constant
            // speed.
            const double y = s - sa - ss - sb;
            if (vmax * tr <= y) {
                vr = vmax;
                sr = vmax * tr;
                sc = y - vmax * tr;
                tc = std::fabs(vmax) > kSmall ? sc / vmax : 0;
            } else {
                // the limit is reached during the reaction
                if (std::fabs(vmax) <= kSmall) {
                    vr = sr = 0;
                } else {
                    // Part of the reaction time spent still accelerating; the rest is y / vmax.
                    // With vmax = 20, tr = 1 and y = 15 it is 0.25 s.
                    const double d = tr - y / vmax;
                    sr = d * vmax + y - aa * d * d / 2;
                    vr = vmax - d * aa;
                }
                tc = 0;
            }
        }
    }
    r.ta = ta;
    r.tb = tb;
    r.tc = tc;
    r.sa = sa;
    r.sb = sb;
    r.sc = sc;
    r.sr = sr;
    r.ss = ss;
    r.vr = vr;
    r.vs = vs;
    r.vb = vb;
    r.values.ts = ts;
    return found;
}

std::wstring PureAccText(const AccStopInput& in, const AccStopResult& r)
{
    const AccStopInput& o = r.values;
    const double vel = g_Mps2Vel, len = g_m2Ft;
    // One value per quantity is enough unless a limit was applied to an open final speed; the
    // additional tabs then keep the units in one column.
    const bool simple = in.givenV1 || !in.vmaxGiven;
    std::wstring t;
    t += KinReport::WithSpeedUnit(Line(simple ? L"v0, v1: \t%.1lf \t%.1lf \tkm/h" : L"v0, v1: \t%.1lf \t%.1lf \t\tkm/h",
                                       {o.v0 * vel, o.v1 * vel})) +
         L"\r\n";
    t += Line(simple ? L"aa: \t%.2lf \t\tm/s²" : L"aa: \t%.2lf \t\t\tm/s²", {o.aa}) + L"\r\n";
    if (simple)
        t += Line(L"t: \t%.2lf \t\ts", {r.t});
    else
        t += Line(L"t, ta, tc: \t%.2lf \t%.2lf \t%.2lf \ts", {r.t, r.ta, r.tc});
    t += L"\r\n";
    if (in.vmaxGiven && !in.givenV1)
        t += Line(L"s, sa, sc: \t%.2lf \t%.2lf \t%.2lf \t", {o.s * len, (o.s - r.sc) * len, r.sc * len});
    else
        t += Line(L"s: \t%.2lf \t\t", {o.s * len});
    return t + KinReport::LengthUnitWord();
}

std::wstring AccStopText(const AccStopInput& in, const AccStopResult& r, bool german)
{
    const AccStopInput& o = r.values;
    const double vel = g_Mps2Vel, len = g_m2Ft;
    std::wstring t;
    t += KinReport::WithSpeedUnit(Line(german ? L"v0, vr, vs, vb, v1: \t%.1lf \t%.1lf \t%.1lf \t%.1lf \t%.1lf \t\tkm/h"
                                              : L"v0, vr, vl, vb, v1: \t%.1lf \t%.1lf \t%.1lf \t%.1lf \t%.1lf \t\tkm/h",
                                       {o.v0 * vel, r.vr * vel, r.vs * vel, r.vb * vel, o.v1 * vel})) +
         L"\r\n";
    if (in.vmaxGiven) t += KinReport::WithSpeedUnit(Line(L"vmax: \t%.1lf \t\t\t\t\t\tkm/h", {o.vmax * vel})) + L"\r\n";
    t += Line(L"aa, ab: \t%.2lf \t%.2lf \t\t\t\t\tm/s²", {o.aa, o.ab}) + L"\r\n";
    // The whole time is summed here because this mode leaves r.t at zero. The constant-speed
    // column appears only if that phase exists.
    if (std::fabs(r.tc) > kSmall)
        t += Line(german ? L"t, ta, tk, tr, ts, tb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \ts"
                         : L"t, ta, tc, tr, tl, tb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \ts",
                  {r.tc + r.ta + o.tr + o.ts + r.tb, r.ta, r.tc, o.tr, o.ts, r.tb});
    else
        t += Line(german ? L"t, ta, tr, ts, tb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t\ts"
                         : L"t, ta, tr, tl, tb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t\ts",
                  {r.ta + o.tr + o.ts + r.tb, r.ta, o.tr, o.ts, r.tb});
    t += L"\r\n";
    if (std::fabs(r.sc) > kSmall)
        t += Line(german ? L"s, sa, sk, sr, ss, sb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t"
                         : L"s, sa, sc, sr, sl, sb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t",
                  {o.s * len, r.sa * len, r.sc * len, r.sr * len, r.ss * len, r.sb * len});
    else
        t += Line(german ? L"s, sa, sr, ss, sb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t\t"
                         : L"s, sa, sr, sl, sb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t\t",
                  {o.s * len, r.sa * len, r.sr * len, r.ss * len, r.sb * len});
    return t + KinReport::LengthUnitWord();
}

// Not-a-number makes comparisons false and so passes the branches of the solvers unnoticed; it has
// to be caught before the text is written.
bool ResultFinite(const AccStopResult& r)
{
    const AccStopInput& o = r.values;
    return AllFinite({o.v0, o.aa, o.ab, o.tr, o.ts, o.s,  o.v1, o.vmax, r.ta, r.tb,
                      r.tc, r.sa, r.sb, r.sc, r.sr, r.ss, r.vr, r.vs,   r.vb, r.t});
}

} // namespace

AccStopAnalysis AnalyseAccStop(const AccStopInput& in, bool germanLabels)
{
    AccStopAnalysis out;
    if (!AllFinite({in.v0, in.aa, in.ab, in.tr, in.ts, in.s, in.v1, in.vmax})) return out;
    AccStopResult r;
    // The solvers overwrite only what they change, so the remaining input reaches the report and
    // the record from this copy.
    r.values = in;
    bool solved = false;
    if (in.pureAcc) {
        if (!SolvePureAcc(in, r)) return out;
        solved = true;
    } else {
        solved = SolveAccStop(in, r);
    }
    // huge finite input can overflow on the way
    if (!ResultFinite(r)) return out;
    // Braking without a solution is still reported, with solved false; pure acceleration gets here
    // only when solved.
    out.reported = true;
    out.solved = solved;
    out.result = r;
    out.text = in.pureAcc ? PureAccText(in, r) : AccStopText(in, r, germanLabels);
    return out;
}

// The positions are the record's layout and must stay as they are. In pure acceleration slot 5
// takes the whole time instead of ta, and the reaction and braking speeds are zero.
void StoreAccStop(CarKinParams& record, const AccStopInput& in, const AccStopAnalysis& analysis)
{
    if (!analysis.reported) return;
    const AccStopResult& r = analysis.result;
    const AccStopInput& o = r.values;
    const bool pure = in.pureAcc;
    double* d = record.accStopValues;
    d[0] = o.aa;
    d[1] = o.ab;
    d[2] = o.s;
    d[3] = r.sa;
    d[4] = r.sb;
    d[5] = pure ? r.t : r.ta;
    d[6] = r.tb;
    d[7] = o.tr;
    // The threshold time as entered, even where the solution shortened it.
    d[8] = in.ts;
    d[9] = o.v0;
    d[10] = o.v1;
    d[11] = o.vmax;
    d[12] = pure ? 0 : r.vr;
    d[13] = pure ? 0 : r.vs;
    d[14] = pure ? 0 : r.vb;
    d[15] = r.tc;
    d[16] = pure ? 0 : r.sr;
    d[17] = pure ? 0 : r.ss;
    d[18] = r.sc;
    int32_t* f = record.accStopFlags;
    f[0] = in.vmaxGiven;
    f[1] = in.givenAa;
    f[2] = in.pureAcc;
    f[3] = in.givenS;
    f[4] = in.givenV0;
    f[5] = in.givenV1;
    f[6] = in.givenT;
}
