/*
 * Takes one column from its input to the report text and copies a finished analysis into a car
 * record. AnalysePreImpact solves the column, feeds the solved values and the permitted speed to
 * the stopping model and formats both; StorePreImpact then needs the same input together with that
 * analysis. Values stay in m and m/s throughout, and the display factors are applied only while
 * the text is built.
 */
#include "program/model/kinematics/PreImpactReport.h"

#include "kzvlib/CLocaleText.h"
#include "program/core/AppHelpers.h"
#include "program/core/UnitTexts.h"
#include "program/model/kinematics/CarKinParams.h"
#include "program/model/kinematics/KinReportLines.h"

#include <cmath>
#include <cwctype>

namespace {

constexpr uint32_t kBrakingDistanceTooLong = 6330;

using KinReport::Line;

std::wstring ReportText(const PreImpactSolution& r, double v0p, const StopKinematicsResult& stop, bool german)
{
    const auto& v = r.values;
    // Only speeds and lengths are scaled; accelerations and times are printed in m/s² and s.
    const double vel = g_Mps2Vel, len = g_m2Ft;
    const std::wstring lengthUnit = KinReport::LengthUnitWord();
    std::wstring t;
    t += KinReport::WithSpeedUnit(
             Line(L"v0, vb, v1: \t%.1lf \t%.1lf \t%.1lf \t\tkm/h", {v[PreV0] * vel, r.vb * vel, v[PreV1] * vel})) +
         L"\r\n";
    t += Line(german ? L"a: \t%.2lf \t\t\t\tm/s²" : L"ab: \t%.2lf \t\t\t\tm/s²", {v[PreA]}) + L"\r\n";
    t += Line(german ? L"t, tr, ts, tb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \ts"
                     : L"t, tr, tl, tb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \ts",
              {v[PreTr] + v[PreTs] + v[PreTb], v[PreTr], v[PreTs], v[PreTb]}) +
         L"\r\n";
    t += Line(german ? L"s, sr, ss, sb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t"
                     : L"s, sr, sl, sb: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \t",
              {v[PreS] * len, r.sr * len, r.ss * len, v[PreSb] * len}) +
         lengthUnit + L"\r\n";
    t += KinReport::WithSpeedUnit(Line(german ? L"av, trv, vv, sv: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \tm/s², s, km/h"
                                              : L"aa, atr, av, as: \t%.2lf \t%.2lf \t%.2lf \t%.2lf \tm/s², s, km/h",
                                       {stop.av, stop.trv, stop.vv * vel, stop.sv * len})) +
         L", " + lengthUnit + L"\r\n";
    t += KinReport::WithSpeedUnit(Line(L"v0',v1' \t%.2lf \t%.2lf \t\t\tkm/h", {v0p * vel, stop.v1p * vel}));
    return t;
}

} // namespace

// Compares the whole name, so a path in front of it gives false.
bool UsesGermanLabels(const std::wstring& langFile)
{
    static const std::wstring german = L"ger64.dll";
    if (langFile.size() != german.size()) return false;
    for (size_t i = 0; i < german.size(); ++i) {
        const wchar_t c = langFile[i];
        // Only ASCII is lowered, since towlower depends on the C locale for other characters;
        // those are compared as they are and cannot match.
        if ((c < 0x80 ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))) : c) != german[i]) return false;
    }
    return true;
}

PreImpactAnalysis AnalysePreImpact(const PreImpactInput& in, double v0p, bool germanLabels)
{
    PreImpactAnalysis out;
    out.solution = SolvePreImpact(in);
    switch (out.solution.outcome) {
    case PreImpactOutcome::Incomplete:
    // result is still 0 here, which makes StorePreImpact leave the record alone.
    case PreImpactOutcome::Degenerate: return out;
    // The solver reports this when sb exceeds vb²/(2·|a|) by more than 0.1 m: with vb = 20 and a =
    // −8 the limit is 25.1 m.
    case PreImpactOutcome::Error: out.text = LoadAppString(kBrakingDistanceTooLong); break;
    case PreImpactOutcome::Reported: {
        if (!std::isfinite(v0p)) return out;
        const auto& v = out.solution.values;
        out.stop = ComputeStopKinematics({v[PreTs], v[PreV0], v[PreTr], v[PreS], v[PreA], v0p}, false);
        // huge finite values can overflow here; nothing non-finite may reach the record
        const StopKinematicsResult& k = out.stop;
        // After a failed check out.stop is already filled, so stopModelRan and not its contents
        // tells whether the figures count.
        for (double x : {k.av, k.trv, k.vv, k.sv, k.v1p, out.solution.sr, out.solution.ss, out.solution.vb})
            if (!std::isfinite(x)) return out;
        out.stopModelRan = true;
        out.text = ReportText(out.solution, v0p, out.stop, germanLabels);
        break;
    }
    // These count as finished without a text: result becomes 1 and the record is written, with 0
    // for the values that were not given.
    case PreImpactOutcome::Invalid:
    case PreImpactOutcome::StoredAsIs: break;
    }
    out.result = 1;
    return out;
}

void StorePreImpact(CarKinParams& record, const PreImpactInput& in, const PreImpactAnalysis& analysis)
{
    if (analysis.result == 0) return;
    const PreImpactSolution& r = analysis.solution;
    const auto& v = r.recordValues;
    // The slots follow the key order in LoadKinematicsSettings; an index changed here must change
    // there too.
    double* d = record.preValues;
    d[0] = v[PreA];
    d[1] = v[PreS];
    d[2] = v[PreSb];
    d[3] = r.recordSr;
    d[4] = r.recordSs;
    d[5] = v[PreTb];
    d[6] = v[PreTr];
    d[7] = v[PreTs];
    d[8] = v[PreV0];
    d[9] = v[PreV1];
    // Without a run of the model, slots 10 to 14 keep what they held.
    if (analysis.stopModelRan) {
        d[10] = analysis.stop.av;
        d[11] = analysis.stop.trv;
        d[12] = analysis.stop.vv;
        d[13] = analysis.stop.sv;
        d[14] = analysis.stop.v1p;
    }
    int32_t* f = record.preFlags;
    // The flags mark the slots that hold given values; the others hold solved ones, or 0 where
    // there was no valid solution.
    f[0] = in.given[PreA];
    f[1] = in.given[PreS];
    f[2] = in.given[PreSb];
    // sr and ss are derived and cannot be given.
    f[3] = 0;
    f[4] = 0;
    f[5] = in.given[PreTb];
    f[6] = in.given[PreTr];
    f[7] = in.given[PreTs];
    f[8] = in.given[PreV0];
    f[9] = in.given[PreV1];
}
