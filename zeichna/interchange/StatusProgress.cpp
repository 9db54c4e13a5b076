/*
 * Keeps one process-wide progress pointer, which CVrmlReader copies when constructed, so install
 * it first.
 */
#include "zeichna/interchange/StatusProgress.h"

namespace Zeichna {

namespace {

StatusProgress* g_defaultProgress = nullptr;

} // namespace

void SetDefaultStatusProgress(StatusProgress* progress)
{
    g_defaultProgress = progress;
}
StatusProgress* GetDefaultStatusProgress()
{
    return g_defaultProgress;
}

} // namespace Zeichna
