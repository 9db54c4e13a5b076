#pragma once
// Stand-in for the 3D window until the 3D view is built: its eight light
// sources and the texture file name it keeps, as the project file stores them.
#include "program/scene/LightSourceParams.h"

#include <string>

struct View3DRecords {
    LightSourceParams lights[8];
    std::wstring fileName;
};

inline View3DRecords g_View3DRecords;
