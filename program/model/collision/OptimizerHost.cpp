/*
 * Holds the current host in a pointer that stays valid because null selects g_noWindows.
 */
#include "program/model/collision/OptimizerHost.h"

namespace {
OptimizerHost g_noWindows;
OptimizerHost* g_host = &g_noWindows;
} // namespace

void SetOptimizerHost(OptimizerHost* host)
{
    g_host = host ? host : &g_noWindows;
}

OptimizerHost& GetOptimizerHost()
{
    return *g_host;
}
