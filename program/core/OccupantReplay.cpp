/*
 * Hands out the installed occupant replay or an empty one, so callers need no null test.
 */
#include "program/core/OccupantReplay.h"

namespace {
OccupantReplayAccess g_none;
OccupantReplayAccess* g_replay = &g_none;
} // namespace

OccupantReplayAccess& TheOccupantReplay()
{
    return *g_replay;
}
void SetOccupantReplay(OccupantReplayAccess* replay)
{
    g_replay = replay ? replay : &g_none;
}
