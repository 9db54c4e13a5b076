#pragma once
// The marks the 3D view draws at a trailer's front and at a towing vehicle's
// rear, in vehicle coordinates [m].
#include "platform/tensa/Vector3.h"

class CCar;
struct DXCarParams;

struct DrawbarMark {
    Tensa::Vector3f p1, p2, tip;
    bool triangle = true; // semitrailers and trailer loads show only the tip
};
// False for a vehicle that is no trailer.
bool DrawbarMarkOf(const CCar& trailer, const DXCarParams& pose, DrawbarMark& mark);

// A line back from the towing vehicle's rear to the hitch and a bar across it.
struct CouplingMark {
    Tensa::Vector3f line[2], bar[2];
};
CouplingMark CouplingMarkOf(const CCar& towing, const CCar& trailer);
