#pragma once
// What the 3D view keeps of the project: its camera, eight lights, texture
// picture, the settings stored with the project and the display state the
// program reset puts back. The 3D window works on the program's one record,
// so a project read or written without the window keeps its values here.
#include "program/frame/OpenGLOptions.h"
#include "program/scene/LightSourceParams.h"
#include "program/view3d/3DCameraParams.h"
#include "program/view3d/3DStatusTextOptions.h"

#include <string>

class CView3DRecord {
public:
    // The state of an empty project: camera at its defaults, lights reset,
    // no texture picture, vehicles and texture shown.
    void Reset();

    C3DCameraParams m_Camera;
    LightSourceParams m_Lights[8];
    std::wstring m_strPhotoFile;       // the texture picture
    float m_fViewValues[4] = {};       // kept with the project, unchanged
    std::wstring m_strSceneFile;
    COpenGLOptions m_Options;          // colours, animation limits, the texture group
    C3DStatusTextOptions m_StatusOptions;
    double m_dScale = 1.0;             // 1 / n for the ratio n:1
    float m_fTextureAngle = 0;         // [deg]
    bool m_bTextureShown = true;
    bool m_bShowVehicles = true;
};

CView3DRecord& The3DViewRecord();
