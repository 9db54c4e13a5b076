/*
 * Holds one unowned link pointer, null until installed, which callers must test.
 */
#include "program/model/coupling/FEModelChunkLink.h"

namespace {
FEModelChunkLink* s_link = nullptr;
} // namespace

void SetFEModelChunkLink(FEModelChunkLink* link)
{
    s_link = link;
}

FEModelChunkLink* InstalledFEModelChunkLink()
{
    return s_link;
}
