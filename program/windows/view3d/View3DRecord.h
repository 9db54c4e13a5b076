#pragma once
// What the 3D view keeps of the project: its camera, eight lights, texture
// picture, the settings stored with the project and the display state the
// program reset puts back. The 3D window works on the program's one record,
// so a project read or written without the window keeps its values here.
#include "program/core/AutomationLinks.h"
#include "program/windows/frame/OpenGLOptions.h"
#include "program/scene/LightSourceParams.h"
#include "program/windows/view3d/3DCameraParams.h"
#include "program/windows/view3d/3DStatusTextOptions.h"

#include <string>

class CView3DRecord {
public:
    // What the program reset puts back besides the lights and the camera: no
    // texture picture, its angle 0 and shown, the vehicles shown, no caption.
    void ResetDisplay();

    C3DCameraParams m_Camera;
    LightSourceParams m_Lights[8];
    std::wstring m_strPhotoFile; // the texture picture
    float m_fViewValues[4] = {}; // kept with the project, unchanged
    std::wstring m_strSceneFile;
    COpenGLOptions m_Options; // colours, animation limits, the texture group
    C3DStatusTextOptions m_StatusOptions;
    double m_dScale = 1.0;     // 1 / n for the ratio n:1
    float m_fTextureAngle = 0; // [deg]
    bool m_bTextureShown = true;
    bool m_bShowVehicles = true;
};

CView3DRecord& The3DViewRecord();

// The automation's camera calls on the program's record. Setting takes the
// values as the camera's setters do and the relative mode (below 0 none);
// true when anything differed, so that the window redraws.
void GetAutomationCamera(DdeHost::Camera& camera);
bool SetAutomationCamera(const DdeHost::Camera& camera);
