/*
 * Connects callers of the optimiser interface to g_Optimizer and shows a run's progress in the
 * status bar. Both adapters are function-local statics without state of their own, so the
 * references handed out stay usable for the rest of the run. A progress report is formatted by
 * OptimizerProgressText, loses its line break and is placed in a loaded string before
 * ShowAppMessage gets it.
 */
#include "program/model/collision/OptimizerLink.h"

#include "kzvlib/CLocaleText.h"
#include "program/model/collision/Optimizer.h"
#include "program/core/AppHelpers.h"
#include "program/model/vehicle/Car.h"

namespace {

class GlobalOptimizerLink : public OptimizerLink {
public:
    double GetCarEES(int car) override { return g_Optimizer.GetCarEES(car); }
    // Indices outside 0 to kOptCars - 1 read as 0 and are ignored by the setter, since they would
    // reach past m_dEESTarget.
    double GetTargetEES(int car) override { return IsCarSlot(car) ? g_Optimizer.m_dEESTarget[car] : 0.0; }
    void SetTargetEES(int car, double ees) override
    {
        if (IsCarSlot(car)) g_Optimizer.m_dEESTarget[car] = ees;
    }
    void ResetToStart(int mode) override { g_Optimizer.ResetToStart(mode); }
    double EvaluateSolution() override { return g_Optimizer.EvaluateSolution(); }
    double EvaluateSolutionFullRotation() override { return g_Optimizer.EvaluateSolutionFullRotation(); }
    void SetCarNewStart(int car) override { g_Optimizer.SetCarNewStart(car); }
    // Without manual abort a random search ends by its own limits; null steps keep the built-in
    // speed steps.
    void Optimize() override { g_Optimizer.Optimize(0, nullptr, nullptr); }

private:
    static bool IsCarSlot(int car) { return car >= 0 && car < kOptCars; }
};

// String 33071: the status line of a running optimiser, the progress for %1.
constexpr uint32_t kStrOptimizerProgress = 33071;

class StatusBarProgress : public OptimizerProgressView {
public:
    void ShowProgress(double error, double bestError, int evaluations) override
    {
        std::wstring text = LoadAppString(kStrOptimizerProgress);
        // The window breaks the line before the count; the status line does not.
        std::wstring progress = OptimizerProgressText(error, bestError, evaluations);
        if (const size_t br = progress.find(L"\r\n"); br != std::wstring::npos) progress.erase(br, 2);
        // If the loaded text has no %1, as when it is empty, the bare progress is shown.
        const size_t at = text.find(L"%1");
        if (at == std::wstring::npos)
            text = progress;
        else
            text.replace(at, 2, progress);
        ShowAppMessage(text, false);
    }
};

} // namespace

OptimizerLink& ApplicationOptimizerLink()
{
    static GlobalOptimizerLink link;
    return link;
}

OptimizerProgressView& StatusBarOptimizerProgress()
{
    static StatusBarProgress progress;
    return progress;
}

std::wstring OptimizerProgressText(double e, double b, int n)
{
    std::string text;
    // A best error below 0.001, such as the 0 at the end of a run, is left out: e = 0.123, b = 0,
    // n = 57 gives "12.3 %, 57", while b = 0.1 adds "(10.0)" after the 12.3.
    if (b < 0.001)
        text = n != 0 ? KZVLib::FormatC("%.1lf %%, %d", e * 100.0, n) : KZVLib::FormatC("%.1lf %%", e * 100.0);
    else
        text = n != 0 ? KZVLib::FormatC("%.1lf (%.1lf) %%, \r\n%d", e * 100.0, b * 100.0, n)
                      : KZVLib::FormatC("%.1lf (%.1lf) %%", e * 100.0, b * 100.0);
    return std::wstring(text.begin(), text.end());
}
