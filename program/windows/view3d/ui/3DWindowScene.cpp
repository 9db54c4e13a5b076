// The frame around each render of the 3D window's viewport: camera, lights
// and fog before it, the vehicles' nodes for the frame, the grid before the
// default group and the immediate-mode content after it.
#include "program/windows/view3d/ui/3DWindow.h"

#include "program/core/AppFrameLink.h"
#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/model/multibody/MBSystem.h"
#include "program/windows/planview/SceneLinks.h"
#include "program/windows/planview/SceneRendering.h"
#include "program/scene/Camera.h"
#include "program/scene/Light.h"
#include "program/scene/Material.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/Pass.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Technique.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/DataSet.h"
#include "program/model/coupling/OccupantLinks3D.h"
#include "program/windows/view3d/SceneComposition.h"
#include "program/windows/view3d/VehicleMarks.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/document/LibSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Display bits of the refresh mode read here.
enum : uint32_t { kBitModels = 0x8, kBitRasterImages = 0x20 };

// D3DXMATRIX's default constructor sets no elements, so the matrix has to be filled before use.
D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// Without refresh parameters all bits read as off, so neither models nor raster images are shown.
uint32_t RefreshMode()
{
    return g_pRefreshParams ? g_pRefreshParams->m_RefreshMode : 0;
}

} // namespace

// The window's side of the immediate-mode content, in the order the composition calls it.
class C3DWindow::SceneContent : public Scene3DSteps {
public:
    // The camera may be null; then the lights stay as they are and no poses are added. Both the
    // window and the camera must outlive this object.
    SceneContent(C3DWindow& window, dx::Camera* camera) : w(window), m_pCamera(camera) {}

    void ApplySceneSettings() override { w.ApplySceneSettings(m_pCamera); }
    void BeginDraw() override
    {
        const COpenGLOptions& options = w.m_Record.m_Options;
        DrawContextDX& dc = w.m_DrawContext;
        dc.BeginDraw(nullptr);
        // The diffuse colour is taken from the first vertex colour and the ambient one from the
        // second, while the specular part comes from the material.
        dc.SetDiffuseMaterialSource(D3DMCS_COLOR1);
        dc.SetAmbientMaterialSource(D3DMCS_COLOR2);
        dc.SetSpecularMaterialSource(D3DMCS_MATERIAL);
        dc.SetFillMode(options.m_bWireFrame ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
        dc.SetShadeMode(options.m_bGouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
        dc.SetTwoSidedLighting(true);
        // Uses the first light of the list that ApplySceneSettings builds, or none when the list
        // is empty.
        dc.SetLightSource(w.m_SceneLights.empty() ? nullptr : w.m_SceneLights.front());
    }
    void DrawRasterImages() override { w.DrawRasterImages(); }
    void DrawLightMarkers() override { w.DrawLightMarkers(); }
    void SetDrawingTime(double t) override { DxfSetActTime(static_cast<float>(t)); }
    void DrawKinematics(double t) override { KinematicsLink3D::Get().Draw3D(w.m_DrawContext, t); }
    void DrawMultibody(double t) override
    {
        if (g_pMBSystem) g_pMBSystem->DXDraw(w.m_DrawContext, t);
    }
    void DrawDrawing3D() override { C3DWindow::DrawDrawing3D(&w, g_DxfDraw, Identity(), true); }
    void DrawFrictionPolygons() override { w.DrawFrictionPolygons(); }
    // A null time draws the roads in their own place; with a time they are shifted by the ground
    // motion of that moment.
    void DrawRoads(const double* t) override
    {
        if (t)
            w.DrawRoadsAt(*t);
        else
            w.DrawRoads();
    }
    void DrawSightLines(const double*) override
    {
        // The leading :: is needed: without it the name would find this member and not the free
        // function.
        if (g_pRefreshParams && g_pRefreshParams->m_bShowSightLines) ::DrawSightLines(w.m_DrawContext);
    }
    // With a data set the ellipsoids take the stored state, without one the car's current state.
    // The update writes to the detector kept in the car table, so it has to come before Draw. The
    // index is not checked here.
    void DrawEllipsoids(int car, const CDataSet* set) override
    {
        CRolloverDetector& detector = g_Cars[car].m_Rollover;
        if (set)
            detector.UpdateEllipsoidsFromState(*set);
        else
            detector.UpdateEllipsoids(&g_Cars[car]);
        w.m_DrawContext.SetShadeMode(w.m_Record.m_Options.m_bGouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
        detector.Draw(w.m_DrawContext);
    }
    // The mesh is posed like the ellipsoids, from the stored state or from the car itself, and
    // keeps that pose in the car table until the next update.
    void DrawContactMesh(int car, const CDataSet* set, double t) override
    {
        CarContactMesh& mesh = g_Cars[car].m_ContactMesh;
        if (set)
            mesh.SetPoseFromDataSet(*set);
        else
            mesh.SetPoseFromCar(g_Cars[car]);
        mesh.Draw(w.m_DrawContext, &t);
    }
    void DrawFollowPath(int car) override { g_Cars[car].DrawFollowPath(w.m_DrawContext, nullptr); }
    void DrawTracks(double t) override { w.DrawTracks(t); }
    void AddVehiclePose(int car, const CDataSet& set) override
    {
        // A pose needs the camera's view matrix and position, so without a camera none is added.
        if (m_pCamera) w.AddVehiclePose(car, set, *m_pCamera);
    }
    // The null parent selects immediate drawing in PlaceVehicle; UpdateVehicleNodes passes a node
    // for the other way.
    void PlaceVehicles() override { w.PlaceVehicles(nullptr); }
    void DrawCollision(const CRurovData& collision) override
    {
        w.DrawContactPlane(collision);
        w.DrawImpulse(collision);
    }
    void SetDepthBias(float bias, float slopeScaledBias) override
    {
        w.m_DrawContext.SetDepthBias(bias, slopeScaledBias);
    }
    void DrawFiniteElements(double t) override { FiniteElementLink3D::Get().Draw(w.m_DrawContext, t); }
    void EndDraw() override { w.m_DrawContext.EndDraw(); }

private:
    C3DWindow& w;
    dx::Camera* m_pCamera;
};

double C3DWindow::GetShownTime() const
{
    return FrameTime(m_tAnim, KinematicsLink3D::Get().HasFrames());
}

// Prepares one render. The camera is moved first, because the lights and the vehicle poses are
// worked out from its position and direction.
void C3DWindow::OnPreViewportUpdate(dx::Viewport* viewport)
{
    if (!viewport) return;
    // Only renders of the window's own viewport are counted; other viewports go through the same
    // preparation without changing the count.
    if (viewport == &m_Viewport) ++m_nFramesRendered;
    viewport->m_nBackground = SceneBackground(m_Record.m_Options);
    const double t = GetShownTime();
    dx::Camera* camera = viewport->GetCamera();
    if (camera) m_Record.m_Camera.UpdateCamera(*camera, m_bAnimTime, t);
    ApplySceneSettings(camera);
    // The time is passed by pointer so that null can stand for the current state outside an
    // animation.
    UpdateVehicleNodes(m_bAnimTime ? &t : nullptr, camera);
}

// The vehicle and multibody nodes live for one render. If they stayed, the next preparation would
// add a second set beside them.
void C3DWindow::OnPostViewportUpdate(dx::Viewport*)
{
    if (m_pVehicleRoot) m_pVehicleRoot->RemoveAllChildren();
    if (m_pMBRoot) m_pMBRoot->RemoveAllChildren();
}

// Runs several times within a render, before the viewport's update and again at a render group, so
// it has to give the same result when repeated. The fog is set even without a camera; the lights
// then stay as they were.
void C3DWindow::ApplySceneSettings(dx::Camera* camera)
{
    if (!g_pRenderSystem) return;
    dx::RenderSystem& rs = *g_pRenderSystem;
    rs.SetWorldMatrix(0, Identity());
    rs.SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    if (camera) {
        // The list is rebuilt from the start, otherwise each repeated call would add the same
        // lights again.
        m_SceneLights.clear();
        LightCameraView view;
        const D3DXVECTOR3 eye = camera->GetWorldPosition();
        const D3DXVECTOR3 direction = camera->GetWorldDirection();
        for (int i = 0; i < 3; ++i) {
            // Reads x, y and z as three consecutive floats, starting at the address of x.
            view.eye[i] = (&eye.x)[i];
            view.direction[i] = (&direction.x)[i];
        }
        for (LightSourceParams& source : m_Record.m_Lights) {
            // The lambda is the factory CreateDxLight is given for making a light. A result that
            // is not a dx::Light is skipped, so the list holds no null pointers.
            auto* light = dynamic_cast<dx::Light*>(source.CreateDxLight(view, [] { return dx::CreateSceneLight(); }));
            if (!light) continue;
            light->SetSceneManager(camera->GetSceneManager());
            m_SceneLights.push_back(light);
        }
        const auto n = static_cast<uint32_t>(m_SceneLights.size());
        rs.SetLights(m_SceneLights.data(), n, n);
    }
    const dx::FogParameters fog = SceneFog(m_Record.m_Options);
    rs.SetFog(fog);
    // The scene manager gets the same fog as the render system, so the two agree.
    if (camera && camera->GetSceneManager()) camera->GetSceneManager()->m_Fog = fog;
}

// Empties the list of plain pointers and detaches the lights, which remain with the record's
// sources, so that none still refers to a scene manager.
void C3DWindow::ReleaseSceneLights()
{
    m_SceneLights.clear();
    for (LightSourceParams& source : m_Record.m_Lights)
        if (auto* light = dynamic_cast<dx::Light*>(source.scene.light.get())) light->SetSceneManager(nullptr);
}

// Collects the poses anew for this render and turns them into nodes. Without a camera or refresh
// parameters the pose list stays empty and no vehicle is added. The same list serves the immediate
// drawing later in the render.
void C3DWindow::UpdateVehicleNodes(const double* t, dx::Camera* camera)
{
    m_VehiclePoses.clear();
    if (camera && g_pRefreshParams) {
        const PoseView view{camera->GetViewMatrix(), camera->GetWorldPosition()};
        CollectVehiclePoses(m_VehiclePoses, t, view, *g_pRefreshParams, m_Record.m_Options.m_bDrawCars != 0);
    }
    if (m_pVehicleRoot) PlaceVehicles(m_pVehicleRoot);
    if (!m_pMBRoot || !g_pMBSystem) return;
    g_pMBSystem->CreateDXEntities(m_pMBRoot, t);
    // Outside an animation the multibody system is added once more for each step time up to its
    // latest time, so several positions appear together. Each pointer to a step is meant only for
    // the duration of its call.
    if (!t && g_pRefreshParams)
        for (const double step : MultibodyStepTimes(*g_pRefreshParams, g_pMBSystem->m_dLatestTime))
            g_pMBSystem->CreateDXEntities(m_pMBRoot, &step);
}

// This overload takes the vehicle's present state, the other a stored data set; both work on the
// window's pose list.
void C3DWindow::AddVehiclePose(int car, const CCar& vehicle, dx::Camera& camera)
{
    ::AddVehiclePose(m_VehiclePoses, car, vehicle, camera.GetViewMatrix(), camera.GetWorldPosition());
}

void C3DWindow::AddVehiclePose(int car, const CDataSet& set, dx::Camera& camera)
{
    ::AddVehiclePose(m_VehiclePoses, car, set, camera.GetViewMatrix(), camera.GetWorldPosition());
}

// Called before each render group. Group -900 has the scene settings applied again; group 0 gets
// the draw context's matrices, the rear photograph and the grid. Other groups pass through
// untouched.
bool C3DWindow::OnRenderQueueStarted(const dx::RenderQueueEvent& event)
{
    dx::SceneManager* scene = event.m_pSceneManager;
    dx::Camera* camera = scene ? scene->GetCurrentCamera() : nullptr;
    if (event.m_nGroupId == -900) ApplySceneSettings(camera);
    if (event.m_nGroupId != 0) return true;
    dx::Viewport* viewport = scene ? scene->GetCurrentViewport() : nullptr;
    if (camera && viewport) {
        // These settings also serve the immediate drawing after the group has ended, since
        // DrawScene3D sets no view or projection itself.
        m_DrawContext.SetClipRect(RECT{0, 0, viewport->GetWidth(), viewport->GetHeight()});
        m_DrawContext.SetWorldMatrix(Identity());
        m_DrawContext.SetProjectionMatrix(camera->GetProjectionMatrix());
        m_DrawContext.SetViewMatrix(camera->GetViewMatrix());
    }
    // The photograph behind the scene has to come before the grid and the group's objects, so that
    // they are drawn over it.
    if (PhotoDrawnAt(false)) DrawPhoto();
    if (!g_pRefreshParams || !g_pRefreshParams->m_bShowGrid || !camera || !viewport || !g_pRenderSystem) return true;
    // The grid's mode, colour, spacing and extent are chosen anew at each render from the camera's
    // height and its m_fPhiY, so the grid adapts as the camera moves.
    const GridSetup grid = ChooseGrid(*g_pRefreshParams, camera->GetWorldPosition().z, m_Record.m_Camera.m_fPhiY);
    m_Grid.SetMode(grid.mode);
    m_Grid.m_nColour = grid.colour;
    m_Grid.m_fSpacingX = m_Grid.m_fSpacingY = grid.spacing;
    m_Grid.m_fDistanceLimit = grid.extent;
    if (g_pMaterialManager)
        if (dx::Technique* technique = g_pMaterialManager->GetDefaultNoLightingMaterial()->GetBestTechnique())
            if (dx::Pass* pass = technique->GetPass(0)) scene->SetPass(*pass);
    D3DXMATRIX lift = Identity();
    // Row 4, column 3 is the z part of the translation: a grid point at z = 0 is drawn at z =
    // 0.02.
    lift._43 = 0.02f; // 2 cm above the ground level, 7 cm above the ground plane
    g_pRenderSystem->SetWorldMatrix(0, lift);
    m_Grid.Render(*viewport);
    return true;
}

// After group 0 come the immediate-mode content and then the front photograph, which must be last
// to lie over everything drawn before it.
bool C3DWindow::OnRenderQueueEnded(const dx::RenderQueueEvent& event)
{
    if (event.m_nGroupId != 0) return true;
    dx::Camera* camera = event.m_pSceneManager ? event.m_pSceneManager->GetCurrentCamera() : nullptr;
    const double t = GetShownTime();
    DrawScene3D(m_bAnimTime ? &t : nullptr, camera);
    if (PhotoDrawnAt(true)) DrawPhoto();
    return true;
}

// For a photograph that is shown, exactly one of the two calls in a render answers true. With
// m_bGroup388A = 1, for example, the call with false gives false and the call with true gives
// true, so it is drawn once, in front.
bool C3DWindow::PhotoDrawnAt(bool front) const
{
    const COpenGLOptions& options = m_Record.m_Options;
    // The options keep the photograph's two flags: shown, and in front of the scene.
    return (RefreshMode() & kBitRasterImages) && options.m_bGroup388B != 0 && (options.m_bGroup388A != 0) == front;
}

// Gathers what the composition has to know into one state and lets ComposeScene3D decide which
// steps of SceneContent to call.
void C3DWindow::DrawScene3D(const double* t, dx::Camera* camera)
{
    if (!g_pRefreshParams) return;
    const COpenGLOptions& options = m_Record.m_Options;
    Scene3DState state;
    state.lightSources = options.m_bLightSources != 0;
    state.drawCars = options.m_bDrawCars != 0;
    state.drawingHasElements = !g_DxfDraw.IsEmpty();
    state.forwardImpactShown = SceneLink::Get().IsForwardDlgVisible();
    state.hasMainFrame = FrameLink().HasMainFrame();
    // The time field is asked for only when there is a main frame; otherwise the time is 0.
    state.timeEdit = state.hasMainFrame ? FrameLink().GetTimeEdit(false) : 0.0;
    state.multibodyEnd = g_pMBSystem ? g_pMBSystem->m_dLatestTime : 0.0;
    SceneContent content(*this, camera);
    ComposeScene3D(t, *g_pRefreshParams, state, content);
}

// Places all collected poses. PlaceVehicle may leave the last vehicle's matrix set in the draw
// context and the render system, so both go back to identity; otherwise whatever follows would be
// drawn in that vehicle's frame.
void C3DWindow::PlaceVehicles(dx::SceneNode* parent)
{
    for (const DXCarParams& pose : m_VehiclePoses) PlaceVehicle(pose, parent);
    const D3DXMATRIX identity = Identity();
    m_DrawContext.SetWorldMatrix(identity);
    if (g_pRenderSystem) g_pRenderSystem->SetWorldMatrix(0, identity);
}

// Works in two ways: with a parent it adds the body and wheels as nodes, without one it draws the
// marks, the mesh drawing and the sensors directly.
void C3DWindow::PlaceVehicle(const DXCarParams& pose, dx::SceneNode* parent)
{
    // The pose's number is used as an index into g_Cars, so one outside the table is dropped here.
    if (pose.m_nCar < 0 || pose.m_nCar >= kCarTableSize) return;
    const CCar& car = g_Cars[pose.m_nCar];
    const COpenGLOptions& options = m_Record.m_Options;
    const D3DXMATRIX world = VehicleWorldMatrix(pose, car.m_dCogHeight);
    if (parent) {
        const C3DCarModel* model = car.m_DxfTime.Get3DModel();
        // The loaded model is used only when the display of models is switched on; otherwise the
        // prototype body is built below.
        if ((RefreshMode() & kBitModels) && model && model->IsLoaded()) {
            model->AddToScene(car, &pose, world, parent);
            if (!car.GetDrawWheels() || !model->HasWheel()) return;
            // No more wheels are handled than a pose has room for, even if the car has more.
            const int wheels = std::min(car.WheelCount(), kPoseWheels);
            for (int i = 0; i < wheels; ++i) {
                D3DXMATRIX tyres[2];
                const int n = WheelTyreMatrices(car, pose, i, tyres);
                for (int k = 0; k < n; ++k) {
                    D3DXMATRIX carried;
                    // With row vectors the left matrix acts first: the tyre is placed on the
                    // vehicle and then carried into the world with it.
                    D3DXMatrixMultiply(&carried, &tyres[k], &world);
                    model->AddWheelToScene(i, carried, parent);
                }
            }
            return;
        }
        // The prototype body and wheels; a throw while adding the wheels drops the node.
        util::ref_ptr<dx::SceneNode> node = car.CreateCarNode(pose);
        // The wheels are created under the body's node and so take over its world matrix. The node
        // joins the scene only when it is complete.
        node->SetLocalMatrix(world);
        car.CreateWheelNodes(*node, pose, options.m_bDetailedWheels);
        parent->AddChild(node.get());
        return;
    }

    // The velocity line is given in world coordinates, so the vehicle's matrix must not be in
    // force yet.
    const D3DXMATRIX identity = Identity();
    m_DrawContext.SetWorldMatrix(identity);
    if (g_pRenderSystem) g_pRenderSystem->SetWorldMatrix(0, identity);
    m_DrawContext.SetPen(Zeichna::PenStyle{});
    if (options.m_bDrawVelVector) {
        const float* v = pose.m_vVel;
        const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // The line has length 1 at any speed and shows only the direction: for v = (3, 4, 0) the
        // speed is 5 and the line ends 0.6 along x and 0.8 along y from the position. A standing
        // vehicle is skipped, which avoids a division by zero.
        if (speed > 0) {
            const Tensa::Vector3f from(pose.m_vPos[0], pose.m_vPos[1], pose.m_vPos[2]);
            m_DrawContext.DrawLine(
                from, Tensa::Vector3f(from.x + v[0] / speed, from.y + v[1] / speed, from.z + v[2] / speed));
        }
    }

    // From here on everything is drawn in the vehicle's own coordinates.
    m_DrawContext.SetWorldMatrix(world);
    if (g_pRenderSystem) g_pRenderSystem->SetWorldMatrix(0, world);
    if (RefreshMode() & kBitModels)
        if (Zeichna::CDxfDraw* drawing = car.m_DxfTime.GetMeshDrawingAt(pose.m_dTime))
            drawing->Draw3D(m_DrawContext, 0x1000);
    if (g_pRefreshParams && g_pRefreshParams->m_bDrawSensorPos) car.DXDrawSensorPos(m_DrawContext);
    car.DXDrawSensorCone(m_DrawContext);
    // Back to the default pen, so the drawbar and coupling do not depend on what the sensor
    // drawing has set.
    m_DrawContext.SetPen(Zeichna::PenStyle{});

    DrawbarMark drawbar;
    if (DrawbarMarkOf(car, pose, drawbar)) {
        if (drawbar.triangle) {
            const Tensa::Vector3f triangle[3] = {drawbar.p1, drawbar.p2, drawbar.tip};
            m_DrawContext.DrawPolyline(3, triangle, true, 0);
        }
        Zeichna::DrawLogicCircle(m_DrawContext, drawbar.tip, 0.1f, false);
    }
    const int towed = car.m_nTowedTrailer;
    // An index outside the car table means there is no coupling to draw; the test has to precede
    // the access to g_Cars.
    if (towed >= 0 && towed < kCarTableSize) {
        const CouplingMark coupling = CouplingMarkOf(car, g_Cars[towed]);
        m_DrawContext.DrawLine(coupling.line[0], coupling.line[1]);
        m_DrawContext.DrawLine(coupling.bar[0], coupling.bar[1]);
    }
}
