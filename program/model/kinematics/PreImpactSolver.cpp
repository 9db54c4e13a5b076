#include "program/model/kinematics/PreImpactSolver.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kGuard = 1e-4;
constexpr double kRoundOff = 1e-9;

enum class Step { Ok, NoSolution, Degenerate };

// The base of an approach; v1, sb and s follow from it.
struct Base {
    double a = 0, tb = 0, tr = 0, ts = 0, v0 = 0;
    double vb() const { return v0 + a * ts / 2; }
};

bool Div(double num, double den, double& out)
{
    if (!(std::fabs(den) >= kGuard)) return false;
    out = num / den;
    return true;
}

// p·t² + q·t + r = 0; the discriminant's magnitude keeps a root where a real
// one is missing, so that the checks decide instead of the algebra.
bool Roots(double p, double q, double r, double& lo, double& hi)
{
    if (std::fabs(p) < kGuard) {
        if (!Div(-r, q, lo)) return false;
        hi = lo;
        return true;
    }
    const double d = std::sqrt(std::fabs(q * q - 4 * p * r));
    lo = (-q - d) / (2 * p);
    hi = (-q + d) / (2 * p);
    if (lo > hi) std::swap(lo, hi);
    return true;
}

// A time: the first passage, the smallest positive root.
bool TimeRoot(double p, double q, double r, double& t)
{
    double lo, hi;
    if (!Roots(p, q, r, lo, hi)) return false;
    t = lo > 0 ? lo : hi;
    return true;
}

// A deceleration: the negative root nearest 0.
bool DecelRoot(double p, double q, double r, double& a)
{
    double lo, hi;
    if (!Roots(p, q, r, lo, hi)) return false;
    a = hi < 0 ? hi : lo;
    return true;
}

Step Ok(bool solved)
{
    return solved ? Step::Ok : Step::Degenerate;
}

// One base value from one relation: v1 (1), sb (2) or the whole distance s (3).
Step SolveFromSpeed(PreImpactValue unknown, Base& b, double v1)
{
    switch (unknown) {
    case PreV0: b.v0 = v1 - b.a * (b.ts / 2 + b.tb); return Step::Ok;
    case PreA: return Ok(Div(v1 - b.v0, b.ts / 2 + b.tb, b.a));
    case PreTs: return Ok(Div(2 * (v1 - b.v0 - b.a * b.tb), b.a, b.ts));
    case PreTb: return Ok(Div(v1 - b.vb(), b.a, b.tb));
    default: return Step::NoSolution;
    }
}

Step SolveFromBrakingDistance(PreImpactValue unknown, Base& b, double sb)
{
    const double tb = b.tb, ts = b.ts, a = b.a;
    switch (unknown) {
    case PreV0: return Ok(Div(sb - a * (ts * tb / 2 + tb * tb / 2), tb, b.v0));
    case PreA: return Ok(Div(sb - b.v0 * tb, ts * tb / 2 + tb * tb / 2, b.a));
    case PreTs: return Ok(Div(2 * (sb - b.v0 * tb - a * tb * tb / 2), a * tb, b.ts));
    case PreTb: return Ok(TimeRoot(a / 2, b.vb(), -sb, b.tb));
    default: return Step::NoSolution;
    }
}

Step SolveFromDistance(PreImpactValue unknown, Base& b, double s)
{
    const double tb = b.tb, ts = b.ts, tr = b.tr, a = b.a, v0 = b.v0;
    const double decelTerm = ts * ts / 4 + ts * tb / 2 + tb * tb / 2;
    switch (unknown) {
    case PreV0: return Ok(Div(s - a * decelTerm, tr + ts + tb, b.v0));
    case PreA: return Ok(Div(s - v0 * (tr + ts + tb), decelTerm, b.a));
    case PreTs: return Ok(TimeRoot(a / 4, v0 + a * tb / 2, v0 * (tr + tb) + a * tb * tb / 2 - s, b.ts));
    case PreTb: return Ok(TimeRoot(a / 2, b.vb(), -(s - v0 * tr - v0 * ts - a * ts * ts / 4), b.tb));
    default: return Step::NoSolution;
    }
}

// Two base values from v1 and sb (relations 1 and 2). Both relations see v0
// and ts only through vb, so that pair stays open.
Step SolveFromSpeedAndBrakingDistance(PreImpactValue x, PreImpactValue y, Base& b, double v1, double sb)
{
    auto is = [&](PreImpactValue p, PreImpactValue q) { return (x == p && y == q) || (x == q && y == p); };
    const double tb = b.tb, ts = b.ts, v0 = b.v0;
    if (is(PreA, PreTb)) {
        // 2·a·sb = v1² − vb², vb = v0 + a·ts/2
        if (!DecelRoot(ts * ts / 4, v0 * ts + 2 * sb, v0 * v0 - v1 * v1, b.a)) return Step::Degenerate;
        if (std::fabs(b.a) < kGuard) {
            b.tb = sb / std::max(v0, 0.001);
            return Step::Ok;
        }
        return Ok(Div(v1 - b.vb(), b.a, b.tb));
    }
    if (is(PreA, PreTs) || is(PreA, PreV0)) {
        // sb = v1·tb − a·tb²/2 holds whatever v0 and ts are
        if (!Div(2 * (v1 * tb - sb), tb * tb, b.a)) return Step::Degenerate;
        if (x == PreTs || y == PreTs) return Ok(Div(2 * (v1 - v0 - b.a * tb), b.a, b.ts));
        b.v0 = v1 - b.a * (ts / 2 + tb);
        return Step::Ok;
    }
    if (is(PreTb, PreV0) || is(PreTb, PreTs)) {
        if (!TimeRoot(b.a / 2, -v1, sb, b.tb)) return Step::Degenerate;
        const double vb = v1 - b.a * b.tb;
        if (x == PreV0 || y == PreV0) {
            b.v0 = vb - b.a * ts / 2;
            return Step::Ok;
        }
        return Ok(Div(2 * (vb - v0), b.a, b.ts));
    }
    return Step::NoSolution;
}

// The base values other than tr from the given ones of v1 and sb.
Step SolveWithoutDistance(const PreImpactValue* unknown, int count, const PreImpactInput& in, Base& b)
{
    const double v1 = in.values[PreV1], sb = in.values[PreSb];
    if (count == 0) return Step::Ok;
    if (count == 1)
        return in.given[PreV1] ? SolveFromSpeed(unknown[0], b, v1) : SolveFromBrakingDistance(unknown[0], b, sb);
    return SolveFromSpeedAndBrakingDistance(unknown[0], unknown[1], b, v1, sb);
}

// Two base values with the whole distance and the braking distance given:
// s − sb = v0·(tr + ts) + a·ts²/4 no longer holds tb.
Step SolveWithDistanceAndBrakingDistance(PreImpactValue x, PreImpactValue y, Base& b, double s, double sb)
{
    auto is = [&](PreImpactValue p, PreImpactValue q) { return (x == p && y == q) || (x == q && y == p); };
    const double rest = s - sb;
    const double tr = b.tr, ts = b.ts, tb = b.tb, v0 = b.v0, a = b.a;
    Step first = Step::NoSolution;
    if (is(PreTb, PreV0))
        first = Ok(Div(rest - a * ts * ts / 4, tr + ts, b.v0));
    else if (is(PreTb, PreA))
        first = Ok(Div(4 * (rest - v0 * (tr + ts)), ts * ts, b.a));
    else if (is(PreTb, PreTs))
        first = Ok(TimeRoot(a / 4, v0, v0 * tr - rest, b.ts));
    if (first != Step::NoSolution) return first == Step::Ok ? SolveFromBrakingDistance(PreTb, b, sb) : first;

    if (is(PreV0, PreA)) {
        // v0·(tr + ts) + a·ts²/4 = s − sb and v0·tb + a·(ts·tb + tb²)/2 = sb
        const double m11 = tr + ts, m12 = ts * ts / 4, m21 = tb, m22 = (ts * tb + tb * tb) / 2;
        const double det = m11 * m22 - m12 * m21;
        return Ok(Div(rest * m22 - m12 * sb, det, b.v0) && Div(m11 * sb - m21 * rest, det, b.a));
    }
    if (is(PreV0, PreTs)) {
        // vb from sb, then v0 = vb − a·ts/2 in s − sb = v0·tr + (v0 + vb)·ts/2
        double vb;
        if (!Div(sb - a * tb * tb / 2, tb, vb)) return Step::Degenerate;
        if (!TimeRoot(a / 4, a * tr / 2 - vb, rest - vb * tr, b.ts)) return Step::Degenerate;
        b.v0 = vb - a * b.ts / 2;
        return Step::Ok;
    }
    if (is(PreA, PreTs)) {
        // a·(ts + tb) = 2·(sb − v0·tb)/tb =: p, put into s − sb
        double p;
        if (!Div(2 * (sb - v0 * tb), tb, p)) return Step::Degenerate;
        const double q = rest - v0 * tr;
        if (!TimeRoot(p + 4 * v0, 4 * v0 * tb - 4 * q, -4 * tb * q, b.ts)) return Step::Degenerate;
        return Ok(Div(p, b.ts + tb, b.a));
    }
    return Step::NoSolution;
}

// Two base values with the whole distance and v1 given.
Step SolveWithDistanceAndSpeed(PreImpactValue x, PreImpactValue y, Base& b, double s, double v1)
{
    auto is = [&](PreImpactValue p, PreImpactValue q) { return (x == p && y == q) || (x == q && y == p); };
    const double tr = b.tr, ts = b.ts, v0 = b.v0, a = b.a;
    if (is(PreTb, PreV0)) {
        // v0 = v1 − a·(ts/2 + tb) put into the whole distance
        if (!TimeRoot(-a / 2, v1 - a * (tr + ts), (v1 - a * ts / 2) * (tr + ts) + a * ts * ts / 4 - s, b.tb))
            return Step::Degenerate;
        b.v0 = v1 - a * (ts / 2 + b.tb);
        return Step::Ok;
    }
    if (is(PreTb, PreA)) {
        // x = ts/2 + tb, a = (v1 − v0)/x: (v0 + w/2)·x² − r·x + w·ts²/8 = 0
        const double w = v1 - v0, r = s - v0 * tr - v0 * ts / 2;
        double lo, hi;
        if (!Roots(v0 + w / 2, -r, w * ts * ts / 8, lo, hi)) return Step::Degenerate;
        double aLo = 0, aHi = 0;
        const bool okLo = Div(w, lo, aLo), okHi = Div(w, hi, aHi);
        if (!okLo && !okHi) return Step::Degenerate;
        double xr;
        if (okLo && okHi) {
            const bool loBetter = (aLo < 0 && (aHi >= 0 || aLo > aHi)) || (aLo >= 0 && aHi >= 0 && aLo < aHi);
            xr = loBetter ? lo : hi;
        } else {
            xr = okLo ? lo : hi;
        }
        b.a = w / xr;
        b.tb = xr - ts / 2;
        return Step::Ok;
    }
    const double tb = b.tb;
    if (is(PreV0, PreA)) {
        // v0 + a·(ts/2 + tb) = v1 and v0·(tr + ts + tb) + a·(ts²/4 + ts·tb/2 + tb²/2) = s
        const double m11 = 1, m12 = ts / 2 + tb, m21 = tr + ts + tb, m22 = ts * ts / 4 + ts * tb / 2 + tb * tb / 2;
        const double det = m11 * m22 - m12 * m21;
        return Ok(Div(v1 * m22 - m12 * s, det, b.v0) && Div(m11 * s - m21 * v1, det, b.a));
    }
    if (is(PreTb, PreTs)) {
        // with ts = 2·(vb − v0)/a and tb = (v1 − vb)/a: 2·a·(s − v0·tr) = vb² − 2·v0² + v1²
        const double vb = std::sqrt(std::fabs(2 * a * (s - v0 * tr) + 2 * v0 * v0 - v1 * v1));
        return Ok(Div(2 * (vb - v0), a, b.ts) && Div(v1 - vb, a, b.tb));
    }
    if (is(PreA, PreTs)) {
        // a = 2·w/(ts + 2·tb) with w = v1 − v0, put into the whole distance
        const double w = v1 - v0, q = s - v0 * tr - v1 * tb;
        if (!TimeRoot(v0 + w / 2, 2 * v0 * tb - q, -(2 * q * tb + w * tb * tb), b.ts)) return Step::Degenerate;
        return Ok(Div(2 * w, b.ts + 2 * tb, b.a));
    }
    if (is(PreV0, PreTs)) {
        // vb = v1 − a·tb is known; v0 = vb − a·ts/2
        const double vb = v1 - a * tb;
        if (!TimeRoot(a / 4, a * tr / 2 - vb, s - vb * tr - (vb + v1) * tb / 2, b.ts)) return Step::Degenerate;
        b.v0 = vb - a * b.ts / 2;
        return Step::Ok;
    }
    return Step::NoSolution;
}

// v0 and ts from the speed vb at the start of full braking and s − sb, with
// v0 = vb − a·ts/2 in s − sb = v0·tr + (v0 + vb)·ts/2.
Step SolveStartFromBrakingSpeed(Base& b, double vb, double rest)
{
    if (!TimeRoot(b.a / 4, b.a * b.tr / 2 - vb, rest - vb * b.tr, b.ts)) return Step::Degenerate;
    b.v0 = vb - b.a * b.ts / 2;
    return Step::Ok;
}

// Three base values with s, sb and v1 all given; sb = (vb + v1)·tb/2 and
// 2·a·sb = v1² − vb² link the braking phase.
Step SolveWithAllDistances(const PreImpactValue* open, Base& b, double s, double sb, double v1)
{
    auto has = [&](PreImpactValue v) { return open[0] == v || open[1] == v || open[2] == v; };
    const double rest = s - sb, tr = b.tr;
    if (!has(PreTb)) {
        if (!Div(2 * (v1 * b.tb - sb), b.tb * b.tb, b.a)) return Step::Degenerate;
        return SolveStartFromBrakingSpeed(b, v1 - b.a * b.tb, rest);
    }
    if (!has(PreA)) {
        const double vb = std::sqrt(std::fabs(v1 * v1 - 2 * b.a * sb));
        if (!Div(v1 - vb, b.a, b.tb)) return Step::Degenerate;
        return SolveStartFromBrakingSpeed(b, vb, rest);
    }
    if (!has(PreTs)) {
        // v0 from s − sb, so vb = alpha + beta·a
        const double ts = b.ts;
        double alpha;
        if (!Div(rest, tr + ts, alpha)) return Step::Degenerate;
        const double beta = ts / 2 - ts * ts / (4 * (tr + ts));
        if (!DecelRoot(beta * beta, 2 * alpha * beta + 2 * sb, alpha * alpha - v1 * v1, b.a)) return Step::Degenerate;
        b.v0 = alpha - b.a * ts * ts / (4 * (tr + ts));
        if (std::fabs(b.a) < kGuard) {
            b.tb = sb / std::max(b.v0, 0.001);
            return Step::Ok;
        }
        return Ok(Div(v1 - b.vb(), b.a, b.tb));
    }
    // v0 given: q = s − sb − v0·tr, vb = 2·q/ts − v0, a = 4·(q − v0·ts)/ts²
    const double v0 = b.v0, q = rest - v0 * tr;
    if (!TimeRoot(v1 * v1 - v0 * v0, 4 * q * v0 + 8 * sb * v0, -4 * q * q - 8 * sb * q, b.ts)) return Step::Degenerate;
    if (!Div(4 * (q - v0 * b.ts), b.ts * b.ts, b.a)) return Step::Degenerate;
    if (std::fabs(b.a) < kGuard) {
        b.tb = sb / std::max(v0, 0.001);
        return Step::Ok;
    }
    return Ok(Div(v1 - b.vb(), b.a, b.tb));
}

bool AllFinite(const PreImpactInput& in)
{
    for (int i = 0; i < PreValueCount; ++i)
        if (in.given[i] && !std::isfinite(in.values[i])) return false;
    return true;
}

} // namespace

// v0, a, ts, tb and tr fix the approach; v1, sb and s follow from them, so
// the open base values are solved from the given ones of v1, sb and s and
// the rest is computed forward. With vb = v0 + a·ts/2:
//
// open base      given of v1, sb, s   closed form
// (none)         -                    forward
// tr + k others  s and k of v1, sb    the others as without tr, then tr = (s − ss − sb)/v0
// one            v1                   v0 = v1 − a·(ts/2 + tb); a = (v1 − v0)/(ts/2 + tb);
//                                     ts = 2·(v1 − v0 − a·tb)/a; tb = (v1 − vb)/a
// one            sb                   v0, a, ts linear in sb = v0·tb + a·(ts·tb + tb²)/2;
//                                     tb: a/2·tb² + vb·tb − sb = 0
// one            s                    v0, a linear in s = v0·(tr + ts + tb) + a·(ts²/4 + ts·tb/2 + tb²/2);
//                                     ts: a/4·ts² + (v0 + a·tb/2)·ts + v0·(tr + tb) + a·tb²/2 − s = 0;
//                                     tb: as from sb with sb = s − sr − ss
// a, tb          v1, sb               ts²/4·a² + (v0·ts + 2·sb)·a + v0² − v1² = 0, tb = (v1 − vb)/a
// a with v0|ts   v1, sb               a = 2·(v1·tb − sb)/tb², then v0 or ts from v1
// tb with v0|ts  v1, sb               a/2·tb² − v1·tb + sb = 0, vb = v1 − a·tb, then v0 or ts
// tb with v0|a|ts  s, sb              v0, a or ts from s − sb = v0·(tr + ts) + a·ts²/4, tb from sb
// v0, a          s, sb                2 × 2 linear
// v0, ts         s, sb                vb = (sb − a·tb²/2)/tb; a/4·ts² + (a·tr/2 − vb)·ts + s − sb − vb·tr = 0
// a, ts          s, sb                p = 2·(sb − v0·tb)/tb, q = s − sb − v0·tr:
//                                     (p + 4·v0)·ts² + 4·(v0·tb − q)·ts − 4·tb·q = 0, a = p/(ts + tb)
// tb, v0         s, v1                −a/2·tb² + (v1 − a·(tr + ts))·tb + (v1 − a·ts/2)·(tr + ts) + a·ts²/4 − s = 0
// tb, a          s, v1                x = ts/2 + tb: (v0 + w/2)·x² − (s − v0·tr − v0·ts/2)·x + w·ts²/8 = 0,
//                                     w = v1 − v0, a = w/x
// v0, a          s, v1                2 × 2 linear
// tb, ts         s, v1                vb² = 2·a·(s − v0·tr) + 2·v0² − v1², ts = 2·(vb − v0)/a, tb = (v1 − vb)/a
// a, ts          s, v1                q = s − v0·tr − v1·tb:
//                                     (v0 + w/2)·ts² + (2·v0·tb − q)·ts − 2·q·tb − w·tb² = 0, a = 2·w/(ts + 2·tb)
// v0, ts         s, v1                vb = v1 − a·tb; a/4·ts² + (a·tr/2 − vb)·ts + s − vb·tr − (vb + v1)·tb/2 = 0
// three          s, sb, v1            a from tb, or vb = √|v1² − 2·a·sb|, or v0 = (s − sb − a·ts²/4)/(tr + ts)
//                                     with a root of 2·a·sb = v1² − vb²; v0 given: q = s − sb − v0·tr,
//                                     (v1² − v0²)·ts² + 4·v0·(q + 2·sb)·ts − 4·q·(q + 2·sb) = 0
// Undetermined: s and tr both open; v0 and ts both open with s or tr (v1 and sb see them only through vb).
PreImpactSolution SolvePreImpact(const PreImpactInput& in)
{
    PreImpactSolution out;
    const int given = static_cast<int>(std::count(in.given.begin(), in.given.end(), true));
    if (given != 5) return out;
    out.outcome = PreImpactOutcome::Degenerate;
    if (!AllFinite(in)) return out;

    auto val = [&](PreImpactValue v) { return in.given[v] ? in.values[v] : 0.0; };
    Base b{val(PreA), val(PreTb), val(PreTr), val(PreTs), val(PreV0)};
    const bool trOpen = !in.given[PreTr], sOpen = !in.given[PreS];
    const bool undetermined = (trOpen && sOpen) || (!in.given[PreV0] && !in.given[PreTs] && (trOpen || sOpen));

    Step step = Step::NoSolution;
    if (!undetermined) {
        PreImpactValue open[3];
        int count = 0;
        for (PreImpactValue v : {PreA, PreTb, PreTs, PreV0})
            if (!in.given[v]) open[count++] = v;
        if (trOpen || sOpen) {
            step = SolveWithoutDistance(open, count, in, b);
        } else if (count == 1) {
            step = SolveFromDistance(open[0], b, in.values[PreS]);
        } else if (count == 2 && in.given[PreSb]) {
            step = SolveWithDistanceAndBrakingDistance(open[0], open[1], b, in.values[PreS], in.values[PreSb]);
        } else if (count == 2) {
            step = SolveWithDistanceAndSpeed(open[0], open[1], b, in.values[PreS], in.values[PreV1]);
        } else if (count == 3) {
            step = SolveWithAllDistances(open, b, in.values[PreS], in.values[PreSb], in.values[PreV1]);
        }
        if (step == Step::NoSolution) step = Step::Degenerate;
        if (step == Step::Degenerate) return out;
        if (!in.given[PreA] && !in.given[PreTb] && in.given[PreSb] && std::fabs(b.a) < kGuard)
            b.tb = val(PreSb) / std::max(b.v0, 0.001);
    }

    std::array<double, PreValueCount>& v = out.values;
    v = in.values;
    for (int i = 0; i < PreValueCount; ++i)
        if (!in.given[i]) v[i] = 0;
    bool solved = false;
    if (step == Step::Ok) {
        v[PreA] = b.a;
        v[PreTb] = b.tb;
        v[PreTs] = b.ts;
        v[PreV0] = b.v0;
        const double vb = b.vb();
        if (!in.given[PreV1]) v[PreV1] = vb + b.a * b.tb;
        if (!in.given[PreSb]) v[PreSb] = vb * b.tb + b.a * b.tb * b.tb / 2;
        const double ss = b.v0 * b.ts + b.a * b.ts * b.ts / 4;
        if (trOpen && !Div(v[PreS] - ss - v[PreSb], b.v0, b.tr)) return out;
        v[PreTr] = b.tr;
        if (sOpen) v[PreS] = b.v0 * b.tr + ss + v[PreSb];
        // round-off around 0 (an approach ending at rest) must not read as a negative value
        for (int i = 0; i < PreValueCount; ++i)
            if (!in.given[i] && std::fabs(v[i]) < kRoundOff) v[i] = 0;
        solved = true;
    }
    for (double x : v)
        if (!std::isfinite(x)) return out;

    out.sr = v[PreV0] * v[PreTr];
    out.ss = v[PreV0] * v[PreTs] + v[PreA] * v[PreTs] * v[PreTs] / 4;
    out.vb = v[PreV0] + v[PreA] * v[PreTs] / 2;

    const double a = v[PreA];
    if (std::fabs(a) > kGuard) {
        const bool negative =
            std::any_of(v.begin() + PreS, v.end(), [](double x) { return x < 0; }) || out.sr < 0 || out.ss < 0;
        if (a > 0 || negative)
            out.outcome = PreImpactOutcome::Invalid;
        else if (v[PreSb] > out.vb * out.vb / (2 * std::fabs(a)) + 0.1)
            out.outcome = PreImpactOutcome::Error;
        else
            out.outcome = solved ? PreImpactOutcome::Reported : PreImpactOutcome::Invalid;
    } else {
        out.outcome = solved ? PreImpactOutcome::Reported : PreImpactOutcome::StoredAsIs;
    }

    out.recordValues = v;
    out.recordSr = out.sr;
    out.recordSs = out.ss;
    if (out.outcome == PreImpactOutcome::Invalid || out.outcome == PreImpactOutcome::Error) {
        for (int i = 0; i < PreValueCount; ++i)
            if (!in.given[i]) out.recordValues[i] = 0;
        out.recordSr = 0;
        out.recordSs = 0;
    }
    return out;
}
