/*
 * Passes the calls of the OptimizerLink interface on to the global g_Optimizer, so callers need
 * only the interface. The adapter holds no data of its own.
 */
#include "program/collision/OptimizerLink.h"

#include "program/collision/Optimizer.h"
#include "program/vehicle/Car.h"

namespace {

class GlobalOptimizerLink : public OptimizerLink {
public:
    double GetCarEES(int car) override { return g_Optimizer.GetCarEES(car); }
    // The target values are read straight from an array, so the index is checked first; an index
    // outside 0 to kOptCars - 1 reads as 0 and is ignored on writing.
    double GetTargetEES(int car) override { return IsCarSlot(car) ? g_Optimizer.m_dEESTarget[car] : 0.0; }
    void SetTargetEES(int car, double ees) override
    {
        if (IsCarSlot(car)) g_Optimizer.m_dEESTarget[car] = ees;
    }
    void ResetToStart(int mode) override { g_Optimizer.ResetToStart(mode); }
    double EvaluateSolution() override { return g_Optimizer.EvaluateSolution(); }
    double EvaluateSolutionFullRotation() override { return g_Optimizer.EvaluateSolutionFullRotation(); }
    void SetCarNewStart(int car) override { g_Optimizer.SetCarNewStart(car); }
    void Optimize() override { g_Optimizer.Optimize(0, nullptr, nullptr); }

private:
    static bool IsCarSlot(int car) { return car >= 0 && car < kOptCars; }
};

} // namespace

OptimizerLink& ApplicationOptimizerLink()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid in between.
    static GlobalOptimizerLink link;
    return link;
}
