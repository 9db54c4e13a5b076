/*
 * Decides what a 3D frame contains and in which order it is drawn, while the drawing itself is
 * left to the Scene3DSteps object passed in. The pointer t splits the work: with a time, vehicles
 * are looked up at that moment, and with null a still picture is built from current states and
 * stored positions. CollectVehiclePoses fills a pose set and ComposeScene3D issues the drawing
 * steps. Both read the global car table and collision list, and the bits of the refresh mode
 * switch the optional content on.
 */
#include "program/windows/view3d/SceneComposition.h"

#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/OpenGLOptions.h"
#include "program/model/manoeuvres/NewSeq50.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/CarContactMesh.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/StepPositions.h"
#include "program/model/vehicledata/CustomVehPositions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Display bits of the refresh mode the 3D frame reads.
enum : uint32_t {
    kBitStoredSteps = 0x1,
    kBitDrawing = 0x10,
    kBitPhaseMarks = 0x80,
    kBitTracks = 0x1C00,
    kBitCollisions = 0x2000,
    kBitEllipsoids = 0x20000,
    kBitFollowPaths = 0x2000000,
};

bool StepsAtTimes(const CRefreshParams& r)
{
    // Only the value 2 in the two low bits counts, so a mode with kBitStoredSteps set never also
    // shows steps at times.
    return (r.m_RefreshMode & 3) == 2;
}

int CarsInUse()
{
    // The count is held to the table size because the loops use it directly as the bound for
    // indexing g_Cars.
    return std::clamp(static_cast<int>(g_nCars), 0, kCarTableSize);
}

// The first n + 1 stored collisions, n the last one calculated.
template <class F>
void ForCalculatedCollisions(F f)
{
    int n = 0;
    // The comparison is inclusive: a last number of 2 visits collisions 0, 1 and 2. A shorter list
    // ends the walk early.
    for (const CRurovData* c = g_RurovList.GetFirst(); c && n <= g_LastCalcRurovNo; c = c->next, ++n) f(*c);
}

bool EllipsoidsShown(const CRefreshParams& r)
{
    return (g_bShowEllipsoids || g_bRolloverContact) && (r.m_RefreshMode & kBitEllipsoids);
}

} // namespace

double FrameTime(double t, bool kinematicsLoaded)
{
    // Rounding down means the frame shown is never later than t: 1.2345 s is 246.9 frames, so
    // frame 246 at 1.23 s is shown.
    return kinematicsLoaded ? std::floor(t * 200.0) / 200.0 : t;
}

uint32_t EngineColour(uint32_t colorref)
{
    // Red and blue swap places, green stays and the top byte is dropped: 0x00112233 becomes
    // 0x00332211.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

uint32_t SceneBackground(const COpenGLOptions& options)
{
    return EngineColour(options.m_bFog ? options.m_FogColor : options.m_BackgroundColor);
}

dx::FogParameters SceneFog(const COpenGLOptions& options)
{
    dx::FogParameters fog;
    fog.m_nMode = options.m_bFog ? 3 : 0; // linear
    // SceneBackground returns this same colour while fog is on, so distant objects fade into the
    // background instead of standing out against it.
    fog.m_nColor = EngineColour(options.m_FogColor);
    fog.m_fStart = 1.0f;
    fog.m_fEnd = options.m_fFogDist;
    fog.m_fDensity = 1.0f;
    return fog;
}

float GridExtent(float eyeHeight, float phiY)
{
    // The 5 degree minimum keeps the sine away from zero for a level view. An eye 20 m up looking
    // down 10 degrees gives 20 / 0.174, about 115 m. At 100 m and 5 degrees the result is about
    // 1147 m and is cut to 250. The negated comparison below also sends NaN to 50.
    const float angle = std::max(phiY, 5.0f) * std::numbers::pi_v<float> / 180.0f;
    const float extent = eyeHeight / std::sin(angle);
    // An eye below the ground or a view upwards still gets the nearest extent.
    if (!(extent >= 50.0f)) return 50.0f;
    return std::min(extent, 250.0f);
}

GridSetup ChooseGrid(const CRefreshParams& refresh, float eyeHeight, float phiY)
{
    GridSetup grid;
    // Mode and colour must be chosen by the same test: dots take their colour from a global, lines
    // from the refresh parameters.
    grid.mode = refresh.m_nGridMode == 0 ? 1 : 2;
    grid.colour = EngineColour(refresh.m_nGridMode == 0 ? g_GridDotColor : refresh.m_GridColor);
    // A grid size of zero or less would leave no usable spacing, so 0.01 m is the least.
    grid.spacing = static_cast<float>(std::max(refresh.m_dGridSize, 0.01));
    grid.extent = GridExtent(eyeHeight, phiY);
    return grid;
}

bool IsShownVehicle(const CCar& car, const CRefreshParams& refresh)
{
    return car.IsActive() || refresh.m_bShowInactiveCars;
}

void CollectVehiclePoses(VehiclePoseSet& poses, const double* t, const PoseView& view, const CRefreshParams& refresh,
                         bool drawCars)
{
    // The set is emptied before the drawCars test, so that hiding the cars does not leave the
    // previous frame's poses standing.
    poses.clear();
    if (!drawCars) return;
    const int cars = CarsInUse();
    const auto add = [&](int i, const CDataSet& set) { AddVehiclePose(poses, i, set, view.view, view.eye); };
    if (t) {
        for (int i = 0; i < cars; ++i) {
            CCar& car = g_Cars[i];
            CDataSet at;
            // A vehicle without data at this time is left out of the frame.
            if (IsShownVehicle(car, refresh) && car.GetCarDataForTime(*t, at)) add(i, at);
        }
        return;
    }
    const uint32_t mode = refresh.m_RefreshMode;
    for (int i = 0; i < cars; ++i) {
        CCar& car = g_Cars[i];
        if (!IsShownVehicle(car, refresh)) continue;
        // The current state goes in whatever the mode bits say; the stored positions after it
        // depend on them.
        AddVehiclePose(poses, i, car, view.view, view.eye);
        if (!(mode & (kBitStoredSteps | kBitPhaseMarks))) continue;
        // Each of the three may be null. They are added for either bit, whereas the sequence lines
        // below need the phase marks bit.
        for (const CDataSet* set : {car.GetFirstPos(), car.GetLastPos(), car.GetInitialPos()})
            if (set) add(i, *set);
        if (mode & kBitPhaseMarks)
            for (const SeqLine& line : car.GetSeqLines())
                if (line.set) add(i, *line.set);
    }
    if (StepsAtTimes(refresh))
        WalkStepPositions(
            refresh, cars,
            [&](int i) -> const CCar* { return IsShownVehicle(g_Cars[i], refresh) ? &g_Cars[i] : nullptr; }, add);
    if (refresh.m_bShowCustomVehPos && g_pCustomVehPositions)
        for (const CCustomVehPos& position : g_pCustomVehPositions->Records())
            for (int i = 0; i < cars; ++i) {
                // IsShownVehicle is not asked here: the custom position's own selection decides
                // which cars appear, inactive ones included.
                CCar& car = g_Cars[i];
                const CDataSet* from = car.GetFirstPos();
                CDataSet at;
                if (position.IsCarIncluded(i) && car.GetCarDataForTime(position.time, &from, at)) add(i, at);
            }
    // The car numbers are checked against the cars in use before indexing, since a collision can
    // name a number outside that range. Each side is tested separately, so one car still appears
    // when the other has no live step.
    if (mode & kBitCollisions)
        ForCalculatedCollisions([&](const CRurovData& c) {
            // A step the history gave away since is not that collision's any more.
            if (c.car1 >= 0 && c.car1 < cars)
                if (const CDataSet* set = LiveDataSet(g_Cars[c.car1], c.dataSet1, c.dataSetSerial1)) add(c.car1, *set);
            if (c.car2 >= 0 && c.car2 < cars)
                if (const CDataSet* set = LiveDataSet(g_Cars[c.car2], c.dataSet2, c.dataSetSerial2)) add(c.car2, *set);
        });
}

std::vector<double> MultibodyStepTimes(const CRefreshParams& refresh, double end)
{
    std::vector<double> times;
    const double dt = refresh.m_dTIncr;
    // A step of zero or less would never end.
    if (!StepsAtTimes(refresh) || !(refresh.m_nWhen2Save & 2) || !(dt > 0)) return times;
    // Times are multiplied out rather than summed, so rounding errors do not build up. The end is
    // excluded: dt 0.5 and end 1.5 give 0, 0.5 and 1.0. The cap of 10000 bounds the work when dt
    // is tiny.
    for (int k = 0; k < 10000 && k * dt < end; ++k) times.push_back(k * dt);
    return times;
}

void ComposeScene3D(const double* t, const CRefreshParams& refresh, const Scene3DState& state, Scene3DSteps& steps)
{
    const uint32_t mode = refresh.m_RefreshMode;
    const int cars = CarsInUse();
    const bool ellipsoids = EllipsoidsShown(refresh);
    const bool groundMotion = g_pGroundMotion != nullptr;

    steps.ApplySceneSettings();
    steps.BeginDraw();
    steps.DrawRasterImages();
    if (state.lightSources) steps.DrawLightMarkers();

    // An explicit time wins, then the main frame's time, and 0 when there is no main frame.
    const double shown = t ? *t : (state.hasMainFrame ? state.timeEdit : 0.0);
    steps.SetDrawingTime(shown);

    steps.DrawKinematics(shown);
    steps.DrawMultibody(shown);
    if (!t)
        for (const double step : MultibodyStepTimes(refresh, state.multibodyEnd)) steps.DrawMultibody(step);

    if (state.drawingHasElements && (mode & kBitDrawing)) steps.DrawDrawing3D();

    steps.DrawFrictionPolygons();
    steps.DrawRoads(nullptr);
    steps.DrawSightLines(t);

    for (int i = 0; i < cars; ++i) {
        const CCar& car = g_Cars[i];
        if (!IsShownVehicle(car, refresh)) continue;
        if (!t) {
            // In the still picture each car may stand at its own local time, so the moved roads
            // are drawn once for each shown car.
            if (groundMotion) {
                const double now = car.GetLocalTime();
                steps.DrawRoads(&now);
            }
            if (ellipsoids) steps.DrawEllipsoids(i, nullptr);
            if (g_bMeshContact) steps.DrawContactMesh(i, nullptr, car.GetLocalTime());
        }
        if (mode & kBitFollowPaths) steps.DrawFollowPath(i);
    }

    if (mode & kBitTracks) steps.DrawTracks(t ? *t : 10000.0);

    if (t)
        for (int i = 0; i < cars; ++i) {
            CCar& car = g_Cars[i];
            CDataSet at;
            if (!IsShownVehicle(car, refresh) || !car.GetCarDataForTime(*t, at)) continue;
            // These poses have to be added before PlaceVehicles is called further down.
            steps.AddVehiclePose(i, at);
            if (ellipsoids) steps.DrawEllipsoids(i, &at);
            if (g_bMeshContact) steps.DrawContactMesh(i, &at, *t);
            // With a given time, one set of moved roads is enough, and it is tied to the first
            // car's step.
            if (i == 0 && groundMotion) steps.DrawRoads(&at.time);
        }

    if (state.drawCars) steps.PlaceVehicles();

    // The current collision is drawn whether or not the collisions bit is set.
    if (state.forwardImpactShown) {
        CRurovData current;
        if (g_RurovList.GetRurov(g_CurRurovNo, &current)) steps.DrawCollision(current);
    }
    if (mode & kBitCollisions) ForCalculatedCollisions([&](const CRurovData& c) { steps.DrawCollision(c); });

    // The depth bias is meant for the finite elements alone, so it is set back to zero before the
    // frame ends and does not carry over to other drawing.
    steps.SetDepthBias(1.0e-7f, 0.5f);
    steps.DrawFiniteElements(shown);
    steps.SetDepthBias(0, 0);
    steps.EndDraw();
}
