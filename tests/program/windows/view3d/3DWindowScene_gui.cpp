/*
 * Checks what the 3D scene contains while a frame is drawn and what the frame looks like
 * afterwards. Vehicle nodes exist just during their frame, so a render queue listener counts them
 * from inside it. Other tests call the placing methods directly with a parent node of their own,
 * or read pixels back from an OpenGL device. The refresh settings and options are shared state
 * that has to be set before the redraw that is meant to use them.
 */
#include "platform/d3d/GLDevice.h"
#include "platform/ui/D3DCanvas.h"
#include "program/core/AxleLoads.h"
#include "program/core/ProgramState.h"
#include "program/core/RefreshParams.h"
#include "program/model/multibody/MBSystem.h"
#include "program/scene/Camera.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/DataSet.h"
#include "program/windows/view3d/ui/3DWindow.h"
#include "tests/program/model/vehicle/W61Model.h"
#include "tests/program/windows/view3d/ui/View3DWindowSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace view3d_test;

// What the scene holds while the default group renders, and which groups ended.
struct FrameProbe : dx::RenderQueueListener {
    // Has to be set before the listener is added, because the callback uses it without a check.
    dx::SceneNode* vehicles = nullptr;
    // -1 means that group 0 has not started since the last reset, which is different from 0, a
    // frame without vehicles.
    int vehicleNodes = -1;
    std::set<int32_t> ended;
    bool OnRenderQueueStarted(const dx::RenderQueueEvent& event) override
    {
        if (event.m_nGroupId == 0) vehicleNodes = vehicles->GetChildCount();
        return true;
    }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent& event) override
    {
        ended.insert(event.m_nGroupId);
        return true;
    }
};

class View3DScene : public View3DWindowTest {
protected:
    View3DScene() { Settle(); }
    ~View3DScene() override
    {
        // The probe is a member and is destroyed before the base fixture. The window must not keep
        // a listener that is gone.
        if (m_probeWindow) m_probeWindow->GetSceneManager()->RemoveRenderQueueListener(&probe);
        // The vehicle is an element of a global array, so it is destroyed and built again in
        // place. This also clears the wheels, sizes and model a test has set, and leaves a live
        // object for the array.
        g_Cars[0].~CCar();
        new (&g_Cars[0]) CCar();
        g_nCars = 0;
    }

    // Vehicle 0 with steps at 0 and 1 s, 10 m apart; the last one is current.
    CCar& MovingCar()
    {
        CCar& car = g_Cars[0];
        CDataSet* last = nullptr;
        for (int i = 0; i < 2; ++i) {
            CDataSet* set = car.CreateDataSet();
            set->time = i;
            set->pos = {10.0 * i, 0, 0.5};
            car.AddDataSetAtEnd(set);
            last = set;
        }
        // After the loop last is the step at 1 s with x = 10 m. It is made current and its values
        // are read into the car as well, so both agree.
        car.SetCurrentPos(last);
        car.ReadDataSet(*last);
        g_nCars = 1;
        return car;
    }

    C3DWindow* ShownWithProbe()
    {
        C3DWindow* window = ShowWindow();
        // Without a window nothing is registered and m_probeWindow stays null, so the destructor
        // has nothing to remove.
        if (!window) return nullptr;
        probe.vehicles = window->GetVehicleRoot();
        window->GetSceneManager()->AddRenderQueueListener(&probe);
        m_probeWindow = window;
        return window;
    }

    bool RenderOnce(C3DWindow& window)
    {
        probe.vehicleNodes = -1;
        probe.ended.clear();
        // The counter is read before the redraw, and the probe is emptied first, so the values
        // seen afterwards come from a new frame and not from an earlier one.
        const int frames = window.GetFramesRendered();
        window.Redraw();
        return WaitFor([&] { return window.GetFramesRendered() > frames && !probe.ended.empty(); });
    }

    FrameProbe probe;

private:
    C3DWindow* m_probeWindow = nullptr;
};

TEST_F(View3DScene, VehicleNodesLiveForTheirFrameOnly)
{
    MovingCar();
    C3DWindow* window = ShownWithProbe();
    ASSERT_NE(window, nullptr);
    m_refresh.m_RefreshMode = 0;
    ASSERT_TRUE(RenderOnce(*window));
    EXPECT_EQ(probe.vehicleNodes, 1) << "the current state";
    EXPECT_EQ(window->GetVehicleRoot()->GetChildCount(), 0);

    m_refresh.m_RefreshMode = 0x01; // first, last and initial steps: the last is the current one
    ASSERT_TRUE(RenderOnce(*window));
    // The current state coincides with the last step and is not drawn twice, which leaves the
    // states at 0 s and 1 s.
    EXPECT_EQ(probe.vehicleNodes, 2);

    // Set directly, without playback, so no timer moves the time on. The step mode 0x01 is still
    // in force, and the single node shows that animation time takes its place.
    window->m_bAnimTime = true;
    window->m_tAnim = 0.5;
    ASSERT_TRUE(RenderOnce(*window));
    EXPECT_EQ(probe.vehicleNodes, 1) << "the state at the animation time alone";
    ASSERT_EQ(window->GetVehiclePoses().size(), 1u);
    EXPECT_DOUBLE_EQ(window->GetVehiclePoses().begin()->m_dTime, 0.5);

    m_refresh.m_RefreshMode = 0;
    window->Record().m_Options.m_bDrawCars = 0;
    ASSERT_TRUE(RenderOnce(*window));
    EXPECT_EQ(probe.vehicleNodes, 0);
}

TEST_F(View3DScene, PosesOfOneKeyArePlacedOnceAndTheWorldMatrixIsResetAfter)
{
    CCar& car = MovingCar();
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    dx::Camera& camera = *window->GetEngineCamera();
    // Showing the window may already have drawn frames, and the poses they left would spoil the
    // counts.
    window->m_VehiclePoses.clear();
    // A copy, so that changing its time below leaves the vehicle's stored step alone.
    CDataSet standing = *car.GetFirstPos();
    window->AddVehiclePose(0, standing, camera);
    window->AddVehiclePose(0, standing, camera);
    EXPECT_EQ(window->GetVehiclePoses().size(), 1u);
    // The position stays the same and just the time changes, yet the pose is kept separately: the
    // time is part of the key.
    standing.time = 7; // standing still at another time
    window->AddVehiclePose(0, standing, camera);
    ASSERT_EQ(window->GetVehiclePoses().size(), 2u);

    // A parent outside the window's own scene, so the count holds nothing but what this call
    // places.
    util::ref_ptr<dx::SceneNode> parent = new dx::SceneNode;
    window->PlaceVehicles(parent.get());
    ASSERT_EQ(parent->GetChildCount(), 2);
    const D3DXMATRIX& placed = static_cast<dx::Node*>(parent->GetFirstChild())->GetLocalMatrix();
    // The step's z of 0.5 is the height of the centre of gravity; taking off the car's own height
    // of it gives the ground.
    EXPECT_FLOAT_EQ(placed.m[3][2], 0.5f - float(car.m_dCogHeight)) << "the frame's origin at ground level";
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The matrix belongs to the shared render system, so one left behind would move whatever is
    // drawn next with it.
    EXPECT_TRUE(g_pRenderSystem->GetMatrix(dx::RenderSystem::kWorld) == identity);
}

TEST_F(View3DScene, GridExtentAndHiddenOverlayLeaveTheSceneDrawn)
{
    C3DWindow* window = ShownWithProbe();
    ASSERT_NE(window, nullptr);
    m_refresh.m_bShowGrid = 1;
    m_refresh.m_nGridMode = 1;
    window->Record().m_StatusOptions.m_nTextPos = 4; // hidden
    window->StatusOverlay().ReadKin3Settings(window->GetViewport());
    ASSERT_TRUE(RenderOnce(*window));
    // The two numberings differ: the setting 1 arrives in the grid as mode 2.
    EXPECT_EQ(window->GetGrid().GetMode(), 2);
    EXPECT_FLOAT_EQ(window->GetGrid().m_fDistanceLimit, 50.0f) << "an eye 1.8 m high looking level";
    // The viewport queues no overlay, while the default group and the content after it still run.
    EXPECT_FALSE(window->GetViewport().m_bShowOverlays);
    EXPECT_EQ(probe.ended.count(0), 1u);
}

TEST_F(View3DScene, ThePhotographIsDrawnBehindOrInFrontAsTheOptionsSay)
{
    C3DWindow* window = ShownWithProbe();
    ASSERT_NE(window, nullptr);
    COpenGLOptions& options = window->Record().m_Options;
    struct Case {
        uint32_t mode;
        int32_t shown, inFront;
        bool behind, front;
    };
    // Mode bit 0x20 and m_bGroup388B must both be set for the photograph to appear. m_bGroup388A
    // then picks one of the two places, so it is never drawn at both.
    for (const Case& c : {Case{0x20, 1, 0, true, false}, Case{0x20, 1, 1, false, true}, Case{0x20, 0, 1, false, false},
                          Case{0x00, 1, 0, false, false}}) {
        m_refresh.m_RefreshMode = c.mode;
        options.m_bGroup388B = c.shown;
        options.m_bGroup388A = c.inFront;
        EXPECT_EQ(window->PhotoDrawnAt(false), c.behind) << c.mode << c.shown << c.inFront;
        EXPECT_EQ(window->PhotoDrawnAt(true), c.front) << c.mode << c.shown << c.inFront;
    }
}

TEST_F(View3DScene, WithModelsShownALoadedModelIsPlacedWithItsOwnWheels)
{
    CCar& car = MovingCar();
    car.m_nWheels = 4;
    car.m_dLength = 4;
    car.m_dWidth = 1.8;
    car.m_dHeight = 1.5;
    for (int i = 0; i < 4; ++i) {
        car.m_dWheelX[i] = i < 2 ? 2.5 : 0;
        car.m_dWheelY[i] = (i & 1) ? -0.8 : 0.8;
        car.m_WheelData[i].tireWidth = 0.2;
    }
    car.m_dTireRadius[0] = car.m_dTireRadius[1] = 0.3;
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    test_support::TempFolder dir;
    dir.Write("car.w61", test_vehicle::W61Model());
    ASSERT_TRUE(car.m_DxfTime.Load3DModel(car, dir.Wide("car.w61")));
    const C3DCarModel* model = car.m_DxfTime.Get3DModel();
    ASSERT_TRUE(model && model->IsLoaded());
    ASSERT_TRUE(model->HasWheel());

    window->m_VehiclePoses.clear();
    window->AddVehiclePose(0, *car.GetFirstPos(), *window->GetEngineCamera());
    for (const uint32_t mode : {0u, 0x8u}) {
        SCOPED_TRACE(mode);
        m_refresh.m_RefreshMode = mode;
        // A new parent in each round, so the nodes of the first mode are not counted again in the
        // second: one body, then one body plus four wheels.
        util::ref_ptr<dx::SceneNode> parent = new dx::SceneNode;
        window->PlaceVehicles(parent.get());
        // Without models the prototype body, which brings no wheels here; with
        // them the model's body and one copy of its wheel per tyre beside it.
        EXPECT_EQ(parent->GetChildCount(), mode ? 5 : 1);
    }
    car.m_DxfTime.Clear3DModel();
}

// The program's device on OpenGL, with no sky picture, before the window is made.
struct OpenGLWithoutSky {
    OpenGLWithoutSky()
    {
        // The folder is empty, so the file does not exist. The global pointer refers to this
        // member, and the destructor puts the old one back before the string goes.
        sky = folder.Wide("missing.png");
        saved = g_pSkyTexturePath;
        g_pSkyTexturePath = &sky;
    }
    ~OpenGLWithoutSky() { g_pSkyTexturePath = saved; }

    d3d::ScopedGLDirect3D gl;
    test_support::TempFolder folder;
    std::wstring sky;
    std::wstring* saved = nullptr;
};

// The order of the bases matters. They are built from left to right, so device and sky path are in
// place before the window is made, and destroyed in reverse, so they outlast it.
class View3DSceneOnOpenGL : public OpenGLWithoutSky, public View3DScene {};

TEST_F(View3DSceneOnOpenGL, WithFogTheBackgroundClearsToTheFogColour)
{
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    COpenGLOptions& options = window->Record().m_Options;
    options.m_bFog = 1;
    options.m_FogColor = 0x203040; // Windows colour: red 0x40
    const int frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] { return window->GetCanvas()->ReadBack(pixels, w, h) && w > 0 && h > 0; }));
    // The Windows colour holds blue in its high byte, and the pixel holds red there: 0x203040 is
    // read back as 0x403020. The mask drops the top byte.
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x403020u) << "the top left corner";
}

TEST_F(View3DSceneOnOpenGL, AMultibodyBodyShowsItsColourInTheFrame)
{
    // The multibody system is global, so bodies left by others are removed before the test and
    // this one after it.
    g_pMBSystem->Clear();
    CMultiBodyElement& body = *g_pMBSystem->AddBody();
    body.Index = 0;
    body.SetShape(1, 1, 1, 2);
    // Both colours are the same, so the result does not depend on which of them the visible part
    // uses.
    body.m_Colour1 = body.m_Colour2 = MBRgb(255, 0, 0);
    body.SetInitPos({10, 0, 1.8}); // straight ahead of the eye
    C3DWindow* window = ShowWindow();
    ASSERT_NE(window, nullptr);
    const int frames = window->GetFramesRendered();
    window->Redraw();
    ASSERT_TRUE(WaitFor([&] { return window->GetFramesRendered() > frames; }));
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] { return window->GetCanvas()->ReadBack(pixels, w, h) && w > 0 && h > 0; }));
    // The middle pixel, row h / 2 and column w / 2. The body stands at the eye's height and
    // therefore covers it.
    const uint32_t c = pixels[size_t(h / 2) * size_t(w) + size_t(w / 2)];
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    // Shading changes the exact value, so red just has to exceed the other two channels by more
    // than 16.
    EXPECT_GT(r, g + 16) << std::hex << c;
    EXPECT_GT(r, b + 16) << std::hex << c;
    g_pMBSystem->Clear();
}

} // namespace
