#pragma once
// The program's scene link: the one object through which the plan view's
// scene reaches the layers other subsystems own. The windowed start installs
// it; each subsystem fills its members here as it comes.
#include "program/planview/SceneLinks.h"

class AppSceneLink : public PlanViewSceneLink {
public:
    // The corners of every background picture that has pixels.
    std::vector<Tensa::Vector2d> RasterImageCorners() override;
};
