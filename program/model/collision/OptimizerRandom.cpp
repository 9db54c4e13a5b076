/*
 * Supplies the random search's seed through a replaceable function pointer, which is never null
 * because null selects SecondsNow.
 */
#include "program/model/collision/OptimizerRandom.h"

#include <ctime>

namespace {

uint32_t SecondsNow()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

OptimizerSeedSource g_source = SecondsNow;

} // namespace

void SetOptimizerSeedSource(OptimizerSeedSource source)
{
    g_source = source ? source : SecondsNow;
}

uint32_t OptimizerSeed()
{
    return g_source();
}
