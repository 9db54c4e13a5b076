#pragma once
// What one frame of the 3D window shows, worked out without the window: the
// time shown, background, fog and grid, the vehicle poses of a frame, and the
// order in which the immediate-mode content is drawn.
#include "platform/d3d/D3DXMath.h"
#include "program/scene/RenderSystem.h"
#include "program/model/vehicle/DXCarParams.h"

#include <cstdint>
#include <vector>

class CCar;
class COpenGLOptions;
class CRefreshParams;
struct CDataSet;
struct CRurovData;

// With occupant kinematics loaded the time shown falls on their 1/200 s frames.
double FrameTime(double t, bool kinematicsLoaded);

// Both 0x00RRGGBB; the background takes the fog colour while fog is on.
uint32_t SceneBackground(const COpenGLOptions& options);
dx::FogParameters SceneFog(const COpenGLOptions& options);

// Windows colours keep red in the low byte; the engine takes 0x00RRGGBB.
uint32_t EngineColour(uint32_t colorref);

struct GridSetup {
    int32_t mode = 1;     // dx::Grid::MODE_DOTS or MODE_LINES
    uint32_t colour = 0;  // 0x00RRGGBB
    float spacing = 1.0f; // [m], in x and y
    float extent = 50.0f; // [m]
};
// The eye's distance to the ground along the view, 50..250 m; phiY [deg] is
// the view's downward elevation, taken as at least 5 degrees.
float GridExtent(float eyeHeight, float phiY);
GridSetup ChooseGrid(const CRefreshParams& refresh, float eyeHeight, float phiY);

// Where the poses' depths are measured from.
struct PoseView {
    D3DXMATRIX view;
    D3DXVECTOR3 eye;
};

// Vehicles in use that are active, or all of them when inactive ones are shown.
bool IsShownVehicle(const CCar& car, const CRefreshParams& refresh);

// The poses of one frame into the emptied set: at time t, or without t the
// still picture's current states and the positions the plan view's display
// settings ask for.
void CollectVehiclePoses(VehiclePoseSet& poses, const double* t, const PoseView& view, const CRefreshParams& refresh,
                         bool drawCars);

// The still picture's extra multibody times 0, dT, 2 dT, ... below end; none
// unless stepped positions at time steps are shown.
std::vector<double> MultibodyStepTimes(const CRefreshParams& refresh, double end);

// The steps of the immediate-mode content, which the window carries out.
class Scene3DSteps {
public:
    virtual ~Scene3DSteps() = default;
    virtual void ApplySceneSettings() = 0;
    virtual void BeginDraw() = 0;
    virtual void DrawRasterImages() = 0;
    virtual void DrawLightMarkers() = 0;
    virtual void SetDrawingTime(double t) = 0;
    virtual void DrawKinematics(double t) = 0;
    virtual void DrawMultibody(double t) = 0;
    virtual void DrawDrawing3D() = 0;
    virtual void DrawFrictionPolygons() = 0;
    // Null: the roads as they lie, else moved by the ground motion of time *t.
    virtual void DrawRoads(const double* t) = 0;
    virtual void DrawSightLines(const double* t) = 0;
    // Null set: from the vehicle's current state.
    virtual void DrawEllipsoids(int car, const CDataSet* set) = 0;
    virtual void DrawContactMesh(int car, const CDataSet* set, double t) = 0;
    virtual void DrawFollowPath(int car) = 0;
    virtual void DrawTracks(double t) = 0;
    virtual void AddVehiclePose(int car, const CDataSet& set) = 0;
    virtual void PlaceVehicles() = 0;
    virtual void DrawCollision(const CRurovData& collision) = 0;
    virtual void SetDepthBias(float bias, float slopeScaledBias) = 0;
    virtual void DrawFiniteElements(double t) = 0;
    virtual void EndDraw() = 0;
};

// What the content depends on beyond the vehicles, collisions and refresh parameters.
struct Scene3DState {
    bool lightSources = false; // OGLLIGHTSOURCES
    bool drawCars = true;      // DRAWCARS
    bool drawingHasElements = false;
    bool forwardImpactShown = false;
    bool hasMainFrame = false;
    double timeEdit = 0;     // [s], the main frame's time
    double multibodyEnd = 0; // [s], the end of the multibody history
};

void ComposeScene3D(const double* t, const CRefreshParams& refresh, const Scene3DState& state, Scene3DSteps& steps);
