#pragma once
// Stand-in for the camera record of the 3D view until the view is built: the
// two camera modes the project file keeps and the record's changed flag.
#include <cstdint>

struct CameraModes {
    int32_t relMode = 0;    // RELMODE: 0 none, n follows vehicle n - 1
    int32_t targetMode = 0; // TARGETMODE
    bool changed = false;   // the view reloads the camera when set
};

inline CameraModes g_CameraModes;
