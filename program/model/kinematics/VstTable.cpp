/*
 * Solves a chain of constant-acceleration phases from whatever cells are known, and moves the
 * table between its working form and the vehicle's record. Phase j runs from boundary j+1 to
 * boundary j, and neighbouring phases share the speed cell between them, which is how a result
 * travels along the chain. The cells' texts are the only working store, so each result is rounded
 * to two decimals before another phase reads it. Inserting or deleting a phase moves only the
 * cells; the speeds before the events and the running sums are stale until SolveVstTable runs
 * again.
 */
#include "program/model/kinematics/VstTable.h"

#include "platform/fw/Profile.h"
#include "platform/tensa/Units.h"
#include "program/model/kinematics/CarKinParams.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace {

using Tensa::kKmhToMs;

double Sign(double x)
{
    // Zero counts as positive.
    return x < 0 ? -1.0 : 1.0;
}

double FiniteOrZero(double x)
{
    return std::isfinite(x) ? x : 0.0;
}

int Boundary(int32_t index)
{
    return index < 0 ? 0 : index > 8 ? 8 : static_cast<int>(index);
}

// One phase of the table during a pass; a cell is known when its text reads
// as a number.
struct Phase {
    VstTable& t;
    int j;

    bool Known(const VstCell& c) const
    {
        double x;
        return ParseVstNumber(c.text, x);
    }
    static double Num(const VstCell& c)
    {
        double x = 0;
        ParseVstNumber(c.text, x);
        return x;
    }
    static void Put(VstCell& c, double x) { c.text = FormatVstNumber(x); }

    // Picks the first pair of known cells that fits and derives the rest from the equations of
    // constant acceleration. The order of the branches therefore decides which values lead when
    // more than two are known. A failed guard returns before anything is written, and the phase
    // stays open for a later pass. Inside, e is the speed at the end of the phase before the
    // event, and b the speed at its start, both in m/s.
    void Solve()
    {
        VstCell& ds = t.ds[j];
        VstCell& a = t.a[j];
        VstCell& dt = t.dt[j];
        VstCell& vEnd = t.vPrime[j];
        VstCell& vStart = t.vPrime[j + 1];
        const double dV = Known(t.dv[j]) ? kKmhToMs * Num(t.dv[j]) : 0.0;
        const bool endKnown = Known(vEnd);
        const bool startKnown = Known(vStart);
        double e = kKmhToMs * Num(vEnd) + dV;

        // Written back in km/h; an empty speed change becomes "0.00".
        auto ends = [&](double end) {
            Put(t.dv[j], dV / kKmhToMs);
            t.v[j] = FormatVstNumber(end / kKmhToMs);
        };

        if (Known(ds) && Known(a)) {
            const double s = Num(ds), acc = Num(a);
            if (endKnown) {
                // From b*b = e*e - 2*a*s. Braking to rest with a = -8 over 25 m gives c = 400, b =
                // 20 m/s, written as 72.00 km/h, and a time of (0 - 20) / -8 = 2.5 s.
                const double c = e * e - 2 * acc * std::fabs(s);
                // No real, non-zero start speed fits these values.
                if (c <= 0) return;
                const double b = Sign(s) * std::sqrt(c);
                // Without acceleration the time is way over speed, and the lower bound on b keeps
                // the divisor above zero.
                const double time = std::fabs(acc) > 0.001 ? (e - b) / acc : s / std::max(b, 0.01);
                Put(dt, time);
                ends(e);
                Put(vStart, b / kKmhToMs);
            } else if (startKnown) {
                const double b = kKmhToMs * Num(vStart);
                const double c = b * b + 2 * acc * s;
                if (c <= 0) return;
                e = std::sqrt(c);
                Put(dt, std::fabs(acc) > 0.001 ? (e - b) / acc : 0.0);
                ends(e);
                Put(vEnd, (e - dV) / kKmhToMs);
            }
        } else if (Known(ds) && Known(dt)) {
            const double s = Num(ds), time = Num(dt);
            if (!endKnown || std::fabs(time) <= 0.001) return;
            // The mean speed s / time is half of e + b. With e = 0, s = 25 and time = 2.5 this
            // gives b = 20 and then a = -8.
            const double b = 2 * s / time - e;
            Put(a, (e - b) / time);
            ends(e);
            Put(vStart, b / kKmhToMs);
        } else if (Known(ds) && endKnown) {
            if (!startKnown) return;
            const double s = Num(ds), b = kKmhToMs * Num(vStart);
            // Both sums are divisors below.
            if (std::fabs(e + b) <= 0.001 || std::fabs(s) <= 0.001) return;
            Put(a, (e * e - b * b) / (2 * s));
            ends(e);
            Put(dt, std::fabs(2 * s / (e + b)));
        } else if (Known(a) && Known(dt)) {
            const double acc = Num(a), time = Num(dt);
            if (endKnown) {
                const double b = e - acc * time;
                Put(vStart, b / kKmhToMs);
                ends(e);
                Put(ds, e * time - acc * time * time / 2);
            } else if (startKnown) {
                const double b = kKmhToMs * Num(vStart);
                e = b + acc * time;
                Put(vEnd, (e - dV) / kKmhToMs);
                ends(e);
                Put(ds, acc * time * time / 2 + b * time);
            }
        } else if (Known(a) && endKnown) {
            // Without an acceleration there is no duration to find: the
            // phase waits for more input like a rule whose guard fails.
            const double acc = Num(a);
            if (!startKnown || std::fabs(acc) <= 0.001) return;
            const double b = kKmhToMs * Num(vStart);
            Put(dt, (e - b) / acc);
            ends(e);
            Put(ds, (e * e - b * b) / (2 * acc));
        } else if (Known(dt) && endKnown) {
            const double time = Num(dt);
            if (!startKnown || std::fabs(time) <= 0.001) return;
            const double b = kKmhToMs * Num(vStart);
            Put(ds, time * (b + e) / 2);
            ends(e);
            Put(a, (e - b) / time);
        }
    }
};

void Copy(VstCell* cells, const std::wstring* texts, const int32_t* entered, int n)
{
    // Only a stored 1 marks an input; any other number makes the cell a result.
    for (int i = 0; i < n; ++i) cells[i] = {texts[i], entered[i] == 1};
}

void Copy(std::wstring* texts, int32_t* entered, const VstCell* cells, int n)
{
    for (int i = 0; i < n; ++i) {
        texts[i] = cells[i].text;
        entered[i] = cells[i].input ? 1 : 0;
    }
}

void Empty(VstCell& c)
{
    // A default cell is also no input, so the user's mark goes with the text.
    c = {};
}

} // namespace

bool ParseVstNumber(const std::wstring& text, double& value)
{
    // The texts are ours or came through a file: ASCII decimal in the C locale.
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (i < text.size() && text[i] == L'+') ++i;
    char small[64];
    std::string large;
    char* narrow = small;
    const size_t n = text.size() - i;
    if (n > sizeof small) {
        large.resize(n);
        narrow = large.data();
    }
    size_t len = 0;
    // Stops at the first character outside ASCII, which keeps the narrowing cast exact.
    for (; i < text.size() && text[i] >= 0 && text[i] <= 127; ++i) narrow[len++] = static_cast<char>(text[i]);
    double x = 0;
    const auto [end, ec] = std::from_chars(narrow, narrow + len, x);
    // Characters after the number are ignored: "12.5 m" reads as 12.5. On failure value is left
    // untouched, and callers rely on this by presetting it to 0.
    if (ec != std::errc() || end == narrow || !std::isfinite(x)) return false;
    value = x;
    return true;
}

std::wstring FormatVstNumber(double value)
{
    // "%.2lf" in the C locale
    char buffer[400];
    // The largest double needs 309 digits before the point, so the buffer is ample. A value that
    // is not finite becomes "inf" or "nan", which ParseVstNumber rejects, so such a cell counts as
    // unknown.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return std::wstring();
    // to_chars writes no terminating zero, hence the explicit end.
    return std::wstring(buffer, end);
}

int VstPassesFromProfile()
{
    const int passes = fw::AppProfile().GetInt(L"VST", L"IKMAX", 1);
    // With 0 passes SolveVstTable still clears the results and forms the sums, but solves no
    // phase.
    return passes < 1 ? 0 : passes;
}

VstTable LoadVstTable(const CarKinParams& kin)
{
    VstTable t;
    Copy(t.ds, kin.vstDs, kin.vstDsEntered, VstTable::kPhases);
    Copy(t.a, kin.vstA, kin.vstAEntered, VstTable::kPhases);
    Copy(t.dt, kin.vstDt, kin.vstDtEntered, VstTable::kPhases);
    Copy(t.vPrime, kin.vstVPrime, kin.vstVPrimeEntered, VstTable::kBoundaries);
    Copy(t.dv, kin.vstDv, kin.vstDvEntered, VstTable::kBoundaries);
    for (int i = 0; i < VstTable::kBoundaries; ++i) t.v[i] = kin.vstV[i];
    for (int j = 0; j < VstTable::kPhases; ++j) {
        t.siE[j] = kin.vstSiE[j];
        t.tiE[j] = kin.vstTiE[j];
    }
    t.timeOrigin = Boundary(kin.vstTimeOriginBoundary);
    t.reaction = Boundary(kin.vstReactionBoundary);
    t.permittedSpeed = FiniteOrZero(kin.vstPermittedSpeed);
    // Forced negative whatever sign was stored; StoreVstTable does the same on the way back.
    t.avoidDecel = -std::fabs(FiniteOrZero(kin.vstAvoidDecel));
    t.escapeTime = FiniteOrZero(kin.vstEscapeTime);
    t.comment = kin.vstComment;
    t.reactionTime = {kin.vstReactionTime, kin.vstReactionEntered == 1};
    t.thresholdTime = {kin.vstThresholdTime, kin.vstThresholdEntered == 1};
    return t;
}

void StoreVstTable(const VstTable& t, CarKinParams& kin)
{
    Copy(kin.vstDs, kin.vstDsEntered, t.ds, VstTable::kPhases);
    Copy(kin.vstA, kin.vstAEntered, t.a, VstTable::kPhases);
    Copy(kin.vstDt, kin.vstDtEntered, t.dt, VstTable::kPhases);
    Copy(kin.vstVPrime, kin.vstVPrimeEntered, t.vPrime, VstTable::kBoundaries);
    Copy(kin.vstDv, kin.vstDvEntered, t.dv, VstTable::kBoundaries);
    for (int i = 0; i < VstTable::kBoundaries; ++i) kin.vstV[i] = t.v[i];
    for (int j = 0; j < VstTable::kPhases; ++j) {
        kin.vstSiE[j] = t.siE[j];
        kin.vstTiE[j] = t.tiE[j];
    }
    kin.vstTimeOriginBoundary = t.timeOrigin;
    kin.vstReactionBoundary = t.reaction;
    kin.vstPermittedSpeed = t.permittedSpeed;
    kin.vstAvoidDecel = -std::fabs(t.avoidDecel);
    kin.vstEscapeTime = t.escapeTime;
    kin.vstComment = t.comment;
    kin.vstReactionTime = t.reactionTime.text;
    kin.vstReactionEntered = t.reactionTime.input ? 1 : 0;
    kin.vstThresholdTime = t.thresholdTime.text;
    kin.vstThresholdEntered = t.thresholdTime.input ? 1 : 0;
}

void SolveVstTable(VstTable& t, int passes)
{
    auto clearResult = [](VstCell& c) {
        // Old results must go first, or they would count as known and lead the new solution.
        if (!c.input) c.text.clear();
    };
    for (int j = 0; j < VstTable::kPhases; ++j) {
        clearResult(t.ds[j]);
        clearResult(t.a[j]);
        clearResult(t.dt[j]);
    }
    for (int i = 0; i < VstTable::kBoundaries; ++i) {
        clearResult(t.vPrime[i]);
        clearResult(t.dv[i]);
        t.v[i].clear();
    }

    // A pass runs from the rest position back in time, so a start speed found in phase j serves
    // phase j+1 at once. An end speed found in phase j serves phase j-1 only in the next pass.
    for (int pass = 0; pass < passes; ++pass)
        for (int j = 0; j < VstTable::kPhases; ++j) Phase{t, j}.Solve();

    double last = 0;
    // No phase ends at boundary 8, so Solve never writes its speed before the event. The sum is in
    // km/h on both sides.
    if (ParseVstNumber(t.vPrime[8].text, last)) {
        double change = 0;
        ParseVstNumber(t.dv[8].text, change);
        t.dv[8].text = FormatVstNumber(change);
        t.v[8] = FormatVstNumber(last + change);
    }

    double s = 0, time = 0;
    for (int j = 0; j < VstTable::kPhases; ++j) {
        double x;
        // An unknown cell adds nothing and the sum carries on: distances of 10, unknown and 15
        // give 10.00, 10.00 and 25.00.
        if (ParseVstNumber(t.ds[j].text, x)) s += x;
        if (ParseVstNumber(t.dt[j].text, x)) time += x;
        t.siE[j] = FormatVstNumber(s);
        t.tiE[j] = FormatVstNumber(time);
    }
}

void ClearVstTable(VstTable& t)
{
    for (int j = 0; j < VstTable::kPhases; ++j) {
        Empty(t.ds[j]);
        Empty(t.a[j]);
        Empty(t.dt[j]);
        t.siE[j].clear();
        t.tiE[j].clear();
    }
    for (int i = 0; i < VstTable::kBoundaries; ++i) {
        Empty(t.vPrime[i]);
        Empty(t.dv[i]);
        t.v[i].clear();
    }
}

void InsertVstPhase(VstTable& t, int k)
{
    if (k < 1 || k > 6) return;
    // Runs downwards so that each phase is copied before it is overwritten. For k = 2, phase 6
    // moves to 7 and the old phase 7 is lost; boundary 8 keeps its cells.
    for (int e = 7; e >= k + 1; --e) {
        t.ds[e] = t.ds[e - 1];
        t.a[e] = t.a[e - 1];
        t.dt[e] = t.dt[e - 1];
        t.vPrime[e] = t.vPrime[e - 1];
        t.dv[e] = t.dv[e - 1];
    }
    Empty(t.ds[k]);
    Empty(t.a[k]);
    Empty(t.dt[k]);
    Empty(t.vPrime[k]);
    Empty(t.dv[k]);
}

void DeleteVstPhase(VstTable& t, int k)
{
    if (k < 0 || k > 7) return;
    // Runs upwards, for the same reason. For k = 7 nothing moves, and only the last phase and
    // boundary 8 are emptied.
    for (int i = k; i <= 6; ++i) {
        t.ds[i] = t.ds[i + 1];
        t.a[i] = t.a[i + 1];
        t.dt[i] = t.dt[i + 1];
        t.vPrime[i] = t.vPrime[i + 1];
        t.dv[i] = t.dv[i + 1];
    }
    Empty(t.ds[7]);
    Empty(t.a[7]);
    Empty(t.dt[7]);
    Empty(t.vPrime[8]);
    Empty(t.dv[8]);
}
