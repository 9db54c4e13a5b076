/*
 * Keeps one global pointer to the couplings in force; it is never null, because installing null
 * selects the built-in default object instead.
 */
#include "program/model/vehicle/RunCouplings.h"

namespace {
RunCouplings g_DefaultCouplings;
RunCouplings* g_pCouplings = &g_DefaultCouplings;
} // namespace

RunCouplings& GetRunCouplings()
{
    return *g_pCouplings;
}

RunCouplings* SetRunCouplings(RunCouplings* couplings)
{
    RunCouplings* previous = g_pCouplings == &g_DefaultCouplings ? nullptr : g_pCouplings;
    g_pCouplings = couplings ? couplings : &g_DefaultCouplings;
    return previous;
}
