/*
 * Keeps the optimiser and window interfaces in pointers that start at do-nothing objects and
 * return to them on null, so callers need no null test.
 */
#include "program/core/AutomationLinks.h"

namespace {
OptimizerLink g_noOptimizer;
OptimizerLink* g_optimizer = &g_noOptimizer;
DdeHost g_noWindows;
DdeHost* g_host = &g_noWindows;
} // namespace

void SetOptimizerLink(OptimizerLink* link)
{
    g_optimizer = link ? link : &g_noOptimizer;
}

OptimizerLink& Optimizer()
{
    return *g_optimizer;
}

void SetDdeHost(DdeHost* host)
{
    g_host = host ? host : &g_noWindows;
}

DdeHost& Dde()
{
    return *g_host;
}
