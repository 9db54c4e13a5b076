/*
 * Creates the program's single occupant replay on first use and registers it with its four access
 * points.
 */
#include "program/model/coupling/MadymoReplay.h"

MadymoReplay& TheMadymoReplay()
{
    static MadymoReplay replay;
    return replay;
}

void InstallMadymoReplay()
{
    MadymoReplay& replay = TheMadymoReplay();
    SetKin3Reader(&replay);
    SetOccupantReplayLink(&replay);
    SetOccupantReplay(&replay);
    KinematicsLink3D::Set(&replay);
}
