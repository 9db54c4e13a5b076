/*
 * Checks what a 3D scene contains and in which order it is drawn, without drawing anything. The
 * SceneFrame tests cover pure functions that derive grid, frame time, background and fog from the
 * settings. The ScenePoses tests build short vehicle histories in the global car array, collect
 * the poses to show, and let ComposeScene3D call a recorder in place of a window. Cars, stored
 * collisions, custom positions and display flags are globals, so the fixture clears what it uses
 * before and after a test.
 */
#include "program/model/collision/ImpactState.h"
#include "program/model/collision/RurovList.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/windows/frame/OpenGLOptions.h"
#include "program/model/vehicle/DXCarParams.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/vehicle/StepPositions.h"
#include "program/model/vehicledata/CustomVehPositions.h"
#include "program/windows/view3d/SceneComposition.h"
#include "program/windows/view3d/VehicleMarks.h"
#include "tests/program/model/vehicle/HistoryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A camera at the origin looking along +x: depth is x.
PoseView ViewAlongX()
{
    PoseView v{};
    // Direct3D multiplies row vectors from the left, so row 0 says where world x goes: into column
    // 2, the depth. World y becomes the view's x and world z its y. The entries not set here stay
    // 0 from the initialiser.
    v.view.m[0][2] = 1;
    v.view.m[1][0] = 1;
    v.view.m[2][1] = 1;
    v.view.m[3][3] = 1;
    v.eye = D3DXVECTOR3(0, 0, 0);
    return v;
}

std::vector<double> PoseTimes(const VehiclePoseSet& poses)
{
    // The times keep the set's own order. Tests compare them with a full list, so they check the
    // order of the poses as well as their number.
    std::vector<double> times;
    for (const DXCarParams& p : poses) times.push_back(p.m_dTime);
    return times;
}

TEST(SceneFrame, GridExtentFollowsTheEyesDistanceToTheGround)
{
    // Height over the sine of the angle is the distance to the ground along the line of sight. The
    // angle counts as at least 5°, so a level view does not divide by zero, and the result is kept
    // between 50 and 250 m.
    const struct {
        float eyeHeight, phiY, extent;
    } cases[] = {
        {2, 0, 50},             // 2 / sin 5° = 22.9 m, clamped up
        {100, 60, 115.470054f}, // 100 / sin 60°
        {100, 90, 100},
        {1000, 30, 250}, // 2000 m, clamped down
        {-3, 45, 50},    // eye below the ground
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.eyeHeight) + " m at " + std::to_string(c.phiY));
        EXPECT_NEAR(GridExtent(c.eyeHeight, c.phiY), c.extent, 1e-3f);
    }
}

TEST(SceneFrame, GridModeColourAndSpacingComeFromTheRefreshParameters)
{
    CRefreshParams refresh;
    refresh.m_nGridMode = 0;
    refresh.m_dGridSize = 0;
    refresh.m_GridColor = 0x0000FF; // red as a Windows colour
    // Mode 0 ignores the chosen colour and gives black. A size of 0 becomes 0.01, so the spacing
    // cannot be zero.
    GridSetup dots = ChooseGrid(refresh, 2, 0);
    EXPECT_EQ(dots.mode, 1);
    EXPECT_EQ(dots.colour, 0u);
    EXPECT_FLOAT_EQ(dots.spacing, 0.01f);
    refresh.m_nGridMode = 1;
    refresh.m_dGridSize = 5;
    GridSetup lines = ChooseGrid(refresh, 2, 0);
    EXPECT_EQ(lines.mode, 2);
    // Windows colours keep red in the low byte and the scene keeps it in the high one, so red and
    // blue change places.
    EXPECT_EQ(lines.colour, 0xFF0000u);
    EXPECT_FLOAT_EQ(lines.spacing, 5.0f);
}

TEST(SceneFrame, TimeFallsOnOccupantFramesOnlyWhileTheyAreLoaded)
{
    EXPECT_DOUBLE_EQ(FrameTime(1.2371, false), 1.2371);
    // Occupant frames lie 0.005 s apart, and a time falls back to the frame before it.
    EXPECT_DOUBLE_EQ(FrameTime(1.2371, true), 1.235);
    // A time already on a frame must stay there, even though 1.235 / 0.005 need not come out as
    // exactly 247 in doubles.
    EXPECT_DOUBLE_EQ(FrameTime(1.235, true), 1.235);
    // Rounding goes down and not towards zero, so a negative time also lands on the earlier frame.
    EXPECT_DOUBLE_EQ(FrameTime(-0.0012, true), -0.005);
}

TEST(SceneFrame, FogColoursTheBackgroundAndMakesALinearFogRecord)
{
    COpenGLOptions options;
    options.m_BackgroundColor = 0x00FF00;
    options.m_FogColor = 0x112233; // Windows colour: red 0x33
    options.m_fFogDist = 80;
    options.m_bFog = 0;
    EXPECT_EQ(SceneBackground(options), 0x00FF00u);
    EXPECT_EQ(SceneFog(options).m_nMode, 0u);
    options.m_bFog = 1;
    // With fog on, the background takes the fog colour, so that distant objects fade into it
    // without an edge. The bytes are swapped here too: 0x112233 becomes 0x332211.
    EXPECT_EQ(SceneBackground(options), 0x332211u);
    const dx::FogParameters fog = SceneFog(options);
    EXPECT_EQ(fog.m_nMode, 3u);
    EXPECT_EQ(fog.m_nColor, 0x332211u);
    // Linear fog is worked out from its start and end, so the fog distance goes into the end.
    EXPECT_FLOAT_EQ(fog.m_fStart, 1.0f);
    EXPECT_FLOAT_EQ(fog.m_fEnd, 80.0f);
    EXPECT_FLOAT_EQ(fog.m_fDensity, 1.0f);
}

// Offers an empty scene on top of the history fixture, with default refresh parameters and an
// empty pose set. The destructor repeats the clearing so that tests outside this fixture do not
// inherit its globals.
class ScenePoses : public HistoryTest {
protected:
    ScenePoses()
    {
        g_pCustomVehPositions->RemoveAll();
        g_RurovList.RemoveAll();
        g_bShowEllipsoids = g_bRolloverContact = g_bMeshContact = 0;
    }
    ~ScenePoses() override
    {
        g_pCustomVehPositions->RemoveAll();
        g_RurovList.RemoveAll();
        g_bShowEllipsoids = g_bRolloverContact = g_bMeshContact = 0;
    }

    // Steps every 0.005 s from 0 to end, x = 10 t; the last one is current.
    CCar& SteppedCar(int index, double end)
    {
        CCar& car = g_Cars[index];
        // The car count grows but never shrinks here, so cars may be built in any order.
        g_nCars = static_cast<int16_t>(std::max<int>(g_nCars, index + 1));
        // Rounding avoids losing a step when the product falls just short of a whole number. An
        // end of 0 still gives one step, because the loop includes n.
        const int n = static_cast<int>(std::lround(end * 200));
        CDataSet* last = nullptr;
        // Times come from a division and not from a running sum, so errors do not build up and 0.5
        // s is exactly 0.5.
        for (int i = 0; i <= n; ++i) last = Append(car, i / 200.0, i / 20.0);
        car.SetCurrentPos(last);
        // The car also takes over the values of its last step, so its current state agrees with
        // the history.
        car.ReadDataSet(*last);
        return car;
    }

    CRefreshParams refresh;
    VehiclePoseSet poses;
};

TEST_F(ScenePoses, OneDataSetAsFirstLastInitialAndCurrentIsOnePose)
{
    // An end of 0 leaves a single data set, which is reached here by several routes. It must still
    // be drawn once.
    SteppedCar(0, 0);
    refresh.m_RefreshMode = 0x01;
    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, true);
    EXPECT_EQ(poses.size(), 1u);
}

TEST_F(ScenePoses, TimeStepsGiveAPoseAtEachCrossingAndAtTheFirstStep)
{
    SteppedCar(0, 2.0);
    refresh.m_RefreshMode = 0x02;
    refresh.m_nWhen2Save = 2;
    refresh.m_dTIncr = 0.5;
    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, true);
    // The first four times come from walking the history, while 2.0 is the current state. That is
    // why the plan view's walk below lacks 2.0; it also runs backwards, from the latest step to
    // the first.
    EXPECT_EQ(PoseTimes(poses), (std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0}));

    // The plan view marks the same steps through the same walk.
    std::vector<double> marked;
    WalkStepPositions(
        refresh, g_nCars, [](int i) -> const CCar* { return &g_Cars[i]; },
        [&](int, const CDataSet& s) { marked.push_back(s.time); });
    EXPECT_EQ(marked, (std::vector<double>{1.5, 1.0, 0.5, 0.0}));
}

TEST_F(ScenePoses, AStepOfZeroMarksOnlyTheEndsOfTheWalk)
{
    SteppedCar(0, 0.1);
    refresh.m_RefreshMode = 0x02;
    refresh.m_nWhen2Save = 2;
    // An interval of 0 must neither loop forever nor mark all 21 steps. The walk adds the first
    // step, and 0.1 is the current state.
    refresh.m_dTIncr = 0;
    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, true);
    EXPECT_EQ(PoseTimes(poses), (std::vector<double>{0.0, 0.1}));
}

TEST_F(ScenePoses, WhichVehiclesAndPositionsTheStillPictureShows)
{
    CCar& car = SteppedCar(0, 1.0);
    SteppedCar(1, 1.0).Deactivate();
    g_pCustomVehPositions->Add(0.25);
    // Records gives read access only, so the cast lets the test change the stored mask in place.
    // Each bit of the mask stands for a vehicle.
    CCustomVehPos& position = const_cast<CCustomVehPos&>(g_pCustomVehPositions->Records().back());
    position.mask = 1; // the first vehicle only

    refresh.m_bShowInactiveCars = 0;
    refresh.m_bShowCustomVehPos = 1;
    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, true);
    // The second vehicle is inactive and hidden, so neither its current state nor a custom
    // position of it appears.
    EXPECT_EQ(PoseTimes(poses), (std::vector<double>{0.25, 1.0}));

    refresh.m_bShowCustomVehPos = 0;
    refresh.m_bShowInactiveCars = 1;
    // The same set is passed again without being emptied. A count of 2 shows that the function
    // clears it first; otherwise the pose at 0.25 would still be there.
    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, true);
    EXPECT_EQ(poses.size(), 2u) << "both current states";

    // A stored collision shows where its record's step is still in the history.
    CRurovData collision;
    collision.car1 = 0;
    collision.car2 = 1;
    collision.dataSet1 = car.GetFirstPos()->next;
    // The serial number is stored beside the pointer so that the step can be recognised in the
    // history. A pointer alone could meanwhile refer to a different step.
    collision.dataSetSerial1 = collision.dataSet1->serial.Get();
    ASSERT_TRUE(g_RurovList.SetRurov(0, &collision, 0));
    // This is the index of the last record, so 0 means one stored collision and not an empty list.
    g_LastCalcRurovNo = 0;
    refresh.m_RefreshMode = 0x2000;
    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, true);
    // Two current states plus one collision pose: the second vehicle's data set was left unset in
    // the record and adds nothing.
    EXPECT_EQ(poses.size(), 3u);

    CollectVehiclePoses(poses, nullptr, ViewAlongX(), refresh, false);
    EXPECT_TRUE(poses.empty()) << "vehicles not drawn";
}

TEST_F(ScenePoses, AnAnimationTimeGivesEachShownVehicleItsStateThen)
{
    SteppedCar(0, 1.0);
    SteppedCar(1, 0.5);
    const double t = 0.75;
    CollectVehiclePoses(poses, &t, ViewAlongX(), refresh, true);
    ASSERT_EQ(poses.size(), 2u);
    // The second history ends at 0.5 s, so at 0.75 s that vehicle stays in its last state instead
    // of vanishing or being extrapolated.
    for (const DXCarParams& p : poses) EXPECT_NEAR(p.m_dTime, p.m_nCar == 0 ? 0.75 : 0.5, 1e-9);
}

// Records the steps as the window would carry them out.
class RecordingSteps : public Scene3DSteps {
public:
    std::vector<std::string> calls;
    void Add(std::string s) { calls.push_back(std::move(s)); }
    // A null time is written as a dash, which keeps a call without a time apart from one at time
    // 0.
    static std::string Time(const double* t) { return t ? std::to_string(*t) : std::string("-"); }

    void ApplySceneSettings() override { Add("settings"); }
    void BeginDraw() override { Add("begin"); }
    void DrawRasterImages() override { Add("raster images"); }
    void DrawLightMarkers() override { Add("light markers"); }
    void SetDrawingTime(double t) override { Add("time " + std::to_string(t)); }
    void DrawKinematics(double t) override { Add("kinematics " + std::to_string(t)); }
    void DrawMultibody(double t) override { Add("multibody " + std::to_string(t)); }
    void DrawDrawing3D() override { Add("drawing"); }
    void DrawFrictionPolygons() override { Add("friction polygons"); }
    void DrawRoads(const double* t) override { Add("roads " + Time(t)); }
    void DrawSightLines(const double* t) override { Add("sight lines " + Time(t)); }
    void DrawEllipsoids(int car, const CDataSet* set) override
    {
        // A null data set stands for the car's current state, a non-null one for a state taken
        // from the history.
        Add("ellipsoids " + std::to_string(car) + (set ? " stored" : " current"));
    }
    void DrawContactMesh(int car, const CDataSet*, double) override { Add("contact mesh " + std::to_string(car)); }
    void DrawFollowPath(int car) override { Add("follow path " + std::to_string(car)); }
    void DrawTracks(double t) override { Add("tracks " + std::to_string(t)); }
    void AddVehiclePose(int car, const CDataSet& set) override
    {
        Add("pose " + std::to_string(car) + " " + std::to_string(set.time));
    }
    void PlaceVehicles() override { Add("place"); }
    void DrawCollision(const CRurovData& c) override { Add("collision " + std::to_string(c.car2)); }
    void SetDepthBias(float bias, float slope) override
    {
        // std::to_string prints six decimals, so a bias of 1e-7 would look like 0. Scaled by 1e7
        // it appears as 1.000000.
        Add("bias " + std::to_string(bias * 1e7f) + " " + std::to_string(slope));
    }
    void DrawFiniteElements(double t) override { Add("finite elements " + std::to_string(t)); }
    void EndDraw() override { Add("end"); }
};

TEST_F(ScenePoses, ImmediateContentComesInItsOrder)
{
    SteppedCar(0, 1.0);
    CRurovData collision;
    // The recorder writes out car2, so 7 is just a number that is easy to recognise in the list of
    // calls.
    collision.car2 = 7;
    ASSERT_TRUE(g_RurovList.SetRurov(0, &collision, 0));
    g_LastCalcRurovNo = 0;
    g_bShowEllipsoids = 1;
    refresh.m_RefreshMode = 0x10 | 0x400 | 0x2000 | 0x20000 | 0x2000000;
    Scene3DState state;
    state.lightSources = true;
    state.drawingHasElements = true;

    RecordingSteps animated;
    const double t = 0.5;
    ComposeScene3D(&t, refresh, state, animated);
    // The order is part of the contract. Settings come before the drawing begins, the time is set
    // before the content that depends on it, and vehicle poses are gathered before they are
    // placed. The depth bias is raised for the finite elements and put back to 0 afterwards, so
    // that it does not affect what is drawn next.
    const std::vector<std::string> expected = {"settings",
                                               "begin",
                                               "raster images",
                                               "light markers",
                                               "time 0.500000",
                                               "kinematics 0.500000",
                                               "multibody 0.500000",
                                               "drawing",
                                               "friction polygons",
                                               "roads -",
                                               "sight lines 0.500000",
                                               "follow path 0",
                                               "tracks 0.500000",
                                               "pose 0 0.500000",
                                               "ellipsoids 0 stored",
                                               "place",
                                               "collision 7",
                                               "bias 1.000000 0.500000",
                                               "finite elements 0.500000",
                                               "bias 0.000000 0.000000",
                                               "end"};
    EXPECT_EQ(animated.calls, expected);

    // The still picture: the frame's time, current states, roads moved by
    // the ground motion, the multibody system at each time step, all tracks.
    double groundMotion[1][3] = {};
    // The array lives on this test's stack, so the global pointer is set back to null right after
    // composing, before the comparison.
    g_pGroundMotion = groundMotion;
    refresh.m_RefreshMode = 0x02 | 0x400 | 0x20000;
    refresh.m_nWhen2Save = 2;
    refresh.m_dTIncr = 0.5;
    state.lightSources = false;
    // With the cars off there are no pose and place calls, but the ellipsoids are still drawn, now
    // for the current state.
    state.drawCars = false;
    state.hasMainFrame = true;
    state.timeEdit = 0.25;
    // After the frame's own 0.25 s the multibody system is repeated at 0 and 0.5 s; the end at 1.0
    // s is not drawn. The roads come twice: once unmoved, and once at 1.0 s, the car's current
    // time.
    state.multibodyEnd = 1.0;
    RecordingSteps still;
    ComposeScene3D(nullptr, refresh, state, still);
    g_pGroundMotion = nullptr;
    const std::vector<std::string> stillExpected = {"settings",
                                                    "begin",
                                                    "raster images",
                                                    "time 0.250000",
                                                    "kinematics 0.250000",
                                                    "multibody 0.250000",
                                                    "multibody 0.000000",
                                                    "multibody 0.500000",
                                                    "friction polygons",
                                                    "roads -",
                                                    "sight lines -",
                                                    "roads 1.000000",
                                                    "ellipsoids 0 current",
                                                    "tracks 10000.000000",
                                                    "bias 1.000000 0.500000",
                                                    "finite elements 0.250000",
                                                    "bias 0.000000 0.000000",
                                                    "end"};
    EXPECT_EQ(still.calls, stillExpected);
}

TEST_F(ScenePoses, DrawbarAndCouplingMarks)
{
    CCar& trailer = g_Cars[1];
    // The type decides which mark a trailer gets, so the test changes it on the same car and goes
    // on using the dimensions set before.
    trailer.m_nType = 5;
    trailer.m_dWheelX[0] = 0;
    trailer.m_dWheelY[0] = 1.0;
    trailer.m_dHitchHeight = 0.5;
    DXCarParams pose;
    DrawbarMark mark;
    ASSERT_TRUE(DrawbarMarkOf(trailer, pose, mark));
    // Without a drawbar length the tip lies on the axle line.
    EXPECT_FLOAT_EQ(mark.tip.x, 0.0f);
    EXPECT_FLOAT_EQ(mark.p1.y, 0.7f);
    EXPECT_FLOAT_EQ(mark.p2.y, -0.7f);
    EXPECT_TRUE(mark.triangle);

    // A turntable trailer's drawbar turns with the turntable: at 90° it lies across the vehicle.
    trailer.m_nType = 6;
    trailer.m_dDrawbarLength = 2;
    pose.m_fSteer[0] = static_cast<float>(M_PI / 2);
    ASSERT_TRUE(DrawbarMarkOf(trailer, pose, mark));
    // A turn of 90° takes (0, 0.7) to (-0.7, 0), and the tip, 2 m ahead, moves to the side. The
    // steering angle is read from the pose and not from the car.
    EXPECT_NEAR(mark.p1.x, -0.7f, 1e-6f);
    EXPECT_NEAR(mark.tip.x, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(mark.tip.y), 2.0f, 1e-6f);

    trailer.m_nType = 7;
    ASSERT_TRUE(DrawbarMarkOf(trailer, pose, mark));
    EXPECT_FALSE(mark.triangle) << "a semitrailer shows only the tip";
    trailer.m_nType = 0;
    // Type 0 has no drawbar, which the return value reports.
    EXPECT_FALSE(DrawbarMarkOf(trailer, pose, mark));

    CCar& towing = g_Cars[0];
    towing.m_dWheelX[0] = 3;
    towing.m_dFrontOverhang = 1;
    towing.m_dLength = 5;
    // The position of the coupling is read from the trailer although it is marked on the towing
    // vehicle. It lies 0.4 m behind the rear end, at -1.4, and 0.1 m to the side.
    trailer.m_dHitchOverhang = 0.4;
    trailer.m_dHitchLateral = 0.1;
    const CouplingMark coupling = CouplingMarkOf(towing, trailer);
    EXPECT_FLOAT_EQ(coupling.line[0].x, -1.0f); // 3 + 1 - 5
    // The line runs 0.15 m past the coupling point, -1.4 - 0.15. The bar reaches equally far to
    // both sides of it: 0.1 - 0.15 = -0.05 and 0.1 + 0.15 = 0.25.
    EXPECT_FLOAT_EQ(coupling.line[1].x, -1.55f);
    EXPECT_FLOAT_EQ(coupling.bar[0].x, -1.4f);
    EXPECT_FLOAT_EQ(coupling.bar[0].y, -0.05f);
    EXPECT_FLOAT_EQ(coupling.bar[1].y, 0.25f);
    // The height is the trailer's hitch height, set at the start of the test.
    EXPECT_FLOAT_EQ(coupling.line[0].z, 0.5f);
}

} // namespace
