// The still picture of the 3D view for 32 vehicles with 10,000 stored steps
// each, tyre marks and centre-of-gravity paths on, positions every 0.5 s:
// the poses of one frame collected (the shared stepped-position walk) and the
// frame's immediate-mode content composed, with the steps counted instead of
// drawn; and the whole frame over the 100,000-entity site plan rendered on
// the recording device counting only, as the window renders it: the
// vehicles' nodes placed, the scene culled and drawn, the drawing, tracks
// and vehicle marks drawn through the 3D context at the default group's end.
// Beside them, a plain loop that walks the same histories back from their
// current steps and keeps the steps at each 0.5 s crossing, and one that
// writes the plan's and the histories' points as vertices of 16 bytes. The
// user's case, the whole frame drawn by the OpenGL device and handed to the
// window, is timed beside the same lines drawn by it in one call.
#include "BenchCars.h"
#include "BenchEngine.h"
#include "SitePlan.h"

#include "program/core/RefreshParams.h"
#include "program/core/SceneDrawing.h"
#include "program/windows/frame/OpenGLOptions.h"
#include "program/scene/Camera.h"
#include "program/scene/RenderQueue.h"
#include "program/scene/RenderTarget.h"
#include "program/scene/RenderWindow.h"
#include "program/scene/SceneManager.h"
#include "program/scene/SceneNode.h"
#include "program/scene/Viewport.h"
#include "program/model/vehicle/CarMeshes.h"
#include "program/model/vehicle/DataSet.h"
#include "program/windows/view3d/DrawContextDX.h"
#include "program/windows/view3d/SceneComposition.h"
#include "program/windows/view3d/SimulationScene.h"
#include "zeichna/entities/DxfLine.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kCars = 32;
constexpr int kSteps = 10000;

struct Scene {
    Scene()
    {
        for (int c = 0; c < kCars; ++c) {
            CCar& car = bench_cars::MakeCar(c, 20.0, 5.0 * c, false, 0.0, 0.0);
            CDataSet* last = nullptr;
            for (int i = 0; i < kSteps; ++i) {
                CDataSet* set = car.CreateDataSet();
                set->time = i / 200.0;
                set->way = i * 0.1;
                set->pos = {i * 0.1, 5.0 * c, 0.55};
                car.AddDataSetAtEnd(set);
                last = set;
            }
            car.SetCurrentPos(last);
            car.ReadDataSet(*last);
        }
        g_nCars = kCars;
        refresh.m_RefreshMode = 0x02 | 0x400 | 0x800;
        refresh.m_nWhen2Save = 2;
        refresh.m_dTIncr = 0.5;
        view.view.m[0][2] = 1;
        view.view.m[1][0] = 1;
        view.view.m[2][1] = 1;
        view.view.m[3][3] = 1;
    }
    CRefreshParams refresh;
    PoseView view{};
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

struct CountingSteps : Scene3DSteps {
    long calls = 0;
    void ApplySceneSettings() override { ++calls; }
    void BeginDraw() override { ++calls; }
    void DrawRasterImages() override { ++calls; }
    void DrawLightMarkers() override { ++calls; }
    void SetDrawingTime(double) override { ++calls; }
    void DrawKinematics(double) override { ++calls; }
    void DrawMultibody(double) override { ++calls; }
    void DrawDrawing3D() override { ++calls; }
    void DrawFrictionPolygons() override { ++calls; }
    void DrawRoads(const double*) override { ++calls; }
    void DrawSightLines(const double*) override { ++calls; }
    void DrawEllipsoids(int, const CDataSet*) override { ++calls; }
    void DrawContactMesh(int, const CDataSet*, double) override { ++calls; }
    void DrawFollowPath(int) override { ++calls; }
    void DrawTracks(double) override { ++calls; }
    void AddVehiclePose(int, const CDataSet&) override { ++calls; }
    void PlaceVehicles() override { ++calls; }
    void DrawCollision(const CRurovData&) override { ++calls; }
    void SetDepthBias(float, float) override { ++calls; }
    void DrawFiniteElements(double) override { ++calls; }
    void EndDraw() override { ++calls; }
};

void StillFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    VehiclePoseSet poses;
    for (auto _ : state) {
        CollectVehiclePoses(poses, nullptr, scene.view, scene.refresh, true);
        CountingSteps steps;
        ComposeScene3D(nullptr, scene.refresh, Scene3DState{}, steps);
        benchmark::DoNotOptimize(steps.calls);
    }
    state.counters["poses"] = double(poses.size());
}
BENCHMARK(StillFrame)->Unit(benchmark::kMillisecond);

void PlainWalk(benchmark::State& state)
{
    TheScene();
    std::vector<const CDataSet*> kept;
    for (auto _ : state) {
        kept.clear();
        for (int c = 0; c < kCars; ++c) {
            const CDataSet* current = g_Cars[c].GetCurrentPos();
            double last = current->time;
            for (const CDataSet* s = current->prev; s; s = s->prev)
                if (last - s->time >= 0.5 || !s->prev) {
                    kept.push_back(s);
                    last = s->time;
                }
        }
        benchmark::DoNotOptimize(kept.data());
    }
    state.counters["poses"] = double(kept.size());
}
BENCHMARK(PlainWalk)->Unit(benchmark::kMillisecond);

// The site plan under the same vehicles, the drawing shown beside the tracks.
struct Site {
    Site()
    {
        TheScene();
        plan.refresh.m_RefreshMode = TheScene().refresh.m_RefreshMode | 0x10;
        plan.refresh.m_nWhen2Save = TheScene().refresh.m_nWhen2Save;
        plan.refresh.m_dTIncr = TheScene().refresh.m_dTIncr;
    }
    bench_site::SitePlan plan;
};

Site& TheSite()
{
    static Site site;
    return site;
}

D3DXMATRIX Identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

struct FrameTarget : dx::RenderTarget {
    FrameTarget() : dx::RenderTarget(1, 1280, 1024) {}
    void CreateDeviceObjects() override {}
    void ReleaseDeviceObjects() override {}
};

// The 3D window's canvas as the drawing device sees it: 1280 x 1024 pixels,
// each finished picture handed over as the window's glue takes it.
struct Canvas : d3d::PresentWindow {
    Canvas() { d3d::RegisterPresentWindow(this); }
    ~Canvas() { d3d::UnregisterPresentWindow(this); }
    void ClientSize(uint32_t& width, uint32_t& height) const override
    {
        width = 1280;
        height = 1024;
    }
    void ShowPicture(const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t) override
    {
        benchmark::DoNotOptimize(pixels);
        shown = uint64_t(width) * height;
        ++pictures;
        if (!digestNext) return;
        // FNV-1a over the picture: the same digest before and after a change that must not alter it.
        digest = 2166136261u;
        for (uint64_t i = 0; i < shown * 4; ++i) digest = (digest ^ pixels[i]) * 16777619u;
        digestNext = false;
    }
    uint64_t shown = 0;
    uint64_t pictures = 0;
    bool digestNext = false;
    uint32_t digest = 0;
};

// The engine of the 3D window on the counting recording device: a scene
// manager with a root for the vehicles' nodes, a camera 800 m above the site
// that sees all of it, and the 3D drawing context on that camera.
struct FrameEngine : BenchEngine, dx::RenderQueueListener, Scene3DSteps {
    explicit FrameEngine(const CRefreshParams& shown, BenchDevice device = BenchDevice::Recording)
        : BenchEngine(device), refresh(shown)
    {
        if (!ready) return;
        if (device == BenchDevice::Recording) static_cast<d3d::RecordingDevice*>(g_pD3DDevice)->SetCountOnly(true);
        queue.emplace();
        manager.emplace();
        manager->AddRenderQueueListener(this);
        vehicles = new dx::SceneNode;
        manager->GetRootNode()->AddChild(vehicles.get());
        camera = new dx::Camera;
        camera->SetSceneManager(&*manager);
        manager->GetRootNode()->AttachObject(camera.get());
        camera->SetPosition(0, 0, 800);
        camera->SetFieldOfView(100);
        camera->SetFarDistance(5000);
        viewport = new dx::Viewport(camera.get());
        if (device == BenchDevice::OpenGL) {
            // The window's own swap chain with a depth buffer, as the 3D window has it.
            window.emplace(1000);
            window->SetHWnd(d3d::WindowHandleOf(&canvas));
            window->SetDepthStencilFormat(D3DFMT_D24S8);
            window->SetRect(RECT{0, 0, 1280, 1024});
            window->AddViewport(viewport);
            window->CreateDeviceObjects();
        } else {
            target.AddViewport(viewport);
        }
        viewport->UpdateDimensions();
        dc.emplace();
        dc->SetCamera(camera.get());
        for (int c = 0; c < kCars; ++c) g_Cars[c].CreateNormalCar();
    }
    ~FrameEngine() override
    {
        if (!ready) return;
        ReleaseAllCarMeshes();
        dc.reset();
        if (window) window->ReleaseDeviceObjects();
        viewport->SetCamera(nullptr);
        manager->GetRootNode()->DetachObject(camera.get());
        vehicles = nullptr;
        manager.reset();
        camera = nullptr;
        queue.reset();
    }

    // One frame as the window has it: the poses and their nodes before the
    // render, the content at the default group's end, the nodes gone after.
    void Frame()
    {
        poses.clear();
        CollectVehiclePoses(poses, nullptr, PoseView{camera->GetViewMatrix(), camera->GetWorldPosition()}, refresh,
                            true);
        for (const DXCarParams& pose : poses) {
            const CCar& car = g_Cars[pose.m_nCar];
            util::ref_ptr<dx::SceneNode> node = car.CreateCarNode(pose);
            node->SetLocalMatrix(VehicleWorldMatrix(pose, car.m_dCogHeight));
            car.CreateWheelNodes(*node, pose, options.m_bDetailedWheels);
            vehicles->AddChild(node.get());
        }
        if (window) g_pRenderSystem->SetRenderTarget(&*window);
        manager->RenderScene(*camera, *viewport);
        if (window) window->Present();
        vehicles->RemoveAllChildren();
    }

    bool OnRenderQueueStarted(const dx::RenderQueueEvent& event) override
    {
        if (event.m_nGroupId != 0) return true;
        dc->SetClipRect(RECT{0, 0, viewport->GetWidth(), viewport->GetHeight()});
        dc->SetWorldMatrix(Identity());
        dc->SetProjectionMatrix(camera->GetProjectionMatrix());
        dc->SetViewMatrix(camera->GetViewMatrix());
        return true;
    }
    bool OnRenderQueueEnded(const dx::RenderQueueEvent& event) override
    {
        if (event.m_nGroupId != 0) return true;
        Scene3DState state;
        state.drawingHasElements = !SceneDrawing().IsEmpty();
        ComposeScene3D(nullptr, refresh, state, *this);
        return true;
    }

    // The steps this scene takes, as the window carries them out.
    void ApplySceneSettings() override
    {
        g_pRenderSystem->SetWorldMatrix(0, Identity());
        g_pRenderSystem->SetRenderState(D3DRS_NORMALIZENORMALS, 1);
    }
    void BeginDraw() override
    {
        dc->BeginDraw(nullptr);
        dc->SetDiffuseMaterialSource(D3DMCS_COLOR1);
        dc->SetAmbientMaterialSource(D3DMCS_COLOR2);
        dc->SetSpecularMaterialSource(D3DMCS_MATERIAL);
        dc->SetFillMode(D3DFILL_SOLID);
        dc->SetShadeMode(options.m_bGouraud ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
        dc->SetTwoSidedLighting(true);
    }
    void DrawRasterImages() override {}
    void DrawLightMarkers() override {}
    void SetDrawingTime(double) override {}
    void DrawKinematics(double) override {}
    void DrawMultibody(double) override {}
    void DrawDrawing3D() override
    {
        simscene::DrawDrawing3D(*dc, SceneDrawing(), Identity(), true, options.m_bTexts != 0);
    }
    void DrawFrictionPolygons() override {}
    void DrawRoads(const double*) override {}
    void DrawSightLines(const double*) override {}
    void DrawEllipsoids(int, const CDataSet*) override {}
    void DrawContactMesh(int, const CDataSet*, double) override {}
    void DrawFollowPath(int) override {}
    void DrawTracks(double t) override
    {
        for (int c = 0; c < kCars; ++c) g_Cars[c].DXDrawTracks(*dc, t, options.m_bSkidMarks);
    }
    void AddVehiclePose(int, const CDataSet&) override {}
    // The marks each pose carries beside its nodes.
    void PlaceVehicles() override
    {
        for (const DXCarParams& pose : poses) {
            const CCar& car = g_Cars[pose.m_nCar];
            dc->SetWorldMatrix(VehicleWorldMatrix(pose, car.m_dCogHeight));
            car.DXDrawSensorCone(*dc);
        }
        dc->SetWorldMatrix(Identity());
    }
    void DrawCollision(const CRurovData&) override {}
    void SetDepthBias(float bias, float slopeScaledBias) override { dc->SetDepthBias(bias, slopeScaledBias); }
    void DrawFiniteElements(double) override {}
    void EndDraw() override { dc->EndDraw(); }

    const CRefreshParams& refresh;
    COpenGLOptions options;
    std::optional<dx::RenderQueue> queue;
    std::optional<dx::SceneManager> manager;
    util::ref_ptr<dx::SceneNode> vehicles;
    util::ref_ptr<dx::Camera> camera;
    FrameTarget target;
    Canvas canvas;
    std::optional<dx::RenderWindow> window;
    dx::Viewport* viewport = nullptr;
    std::optional<DrawContextDX> dc;
    VehiclePoseSet poses;
};

void WholeFrame(benchmark::State& state)
{
    Site& site = TheSite();
    FrameEngine engine(site.plan.refresh);
    if (!engine.ready) {
        state.SkipWithError("no recording device");
        return;
    }
    auto* device = static_cast<d3d::RecordingDevice*>(g_pD3DDevice);
    engine.Frame(); // buffers and meshes made once
    const uint64_t before = device->CountOf("DrawPrimitive") + device->CountOf("DrawIndexedPrimitive") +
                            device->CountOf("DrawPrimitiveUP") + device->CountOf("DrawIndexedPrimitiveUP");
    for (auto _ : state) engine.Frame();
    const uint64_t draws = device->CountOf("DrawPrimitive") + device->CountOf("DrawIndexedPrimitive") +
                           device->CountOf("DrawPrimitiveUP") + device->CountOf("DrawIndexedPrimitiveUP") - before;
    state.counters["poses"] = double(engine.poses.size());
    state.counters["draws/frame"] = double(draws) / double(state.iterations());
}
BENCHMARK(WholeFrame)->Unit(benchmark::kMillisecond);

// The least the whole frame must do: every point of the plan's lines, and
// for every stored step of the vehicles the centre of gravity and the four
// wheels' points turned by the step's heading, taken through the view and
// projection and written as vertices of 16 bytes.
void WholeFramePlainLoop(benchmark::State& state)
{
    TheSite();
    std::vector<Tensa::Vector3f> plan;
    for (const auto& e : SceneDrawing().GetEntities())
        if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(e.get()))
            for (int i = 0; i < line->GetNumPoints(); ++i) plan.push_back(line->GetPoint(size_t(i)));
    D3DXMATRIX view, projection, both;
    const D3DXVECTOR3 eye(0, 0, 800), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovRH(&projection, 100.0f * 3.14159265f / 180.0f, 1.25f, 1.0f, 5000.0f);
    D3DXMatrixMultiply(&both, &view, &projection);
    struct Vertex {
        float x, y, z;
        uint32_t c;
    };
    const auto project = [&both](float x, float y, float z) {
        const float w = x * both._14 + y * both._24 + z * both._34 + both._44;
        return Vertex{(x * both._11 + y * both._21 + z * both._31 + both._41) / w,
                      (x * both._12 + y * both._22 + z * both._32 + both._42) / w,
                      (x * both._13 + y * both._23 + z * both._33 + both._43) / w, 0xFF000000u};
    };
    std::vector<Vertex> out;
    out.reserve(plan.size() + size_t(kCars) * kSteps * 5);
    const double wheels[4][2] = {{1.35, 0.75}, {1.35, -0.75}, {-1.35, 0.75}, {-1.35, -0.75}};
    std::vector<std::array<double, 4>> steps;
    steps.reserve(size_t(kCars) * kSteps);
    for (auto _ : state) {
        out.clear();
        for (const Tensa::Vector3f& p : plan) out.push_back(project(p.x, p.y, p.z));
        // The histories side by side, a step of each in turn, with little
        // work per step, so that their cache misses overlap; then the points.
        steps.clear();
        const CDataSet* at[kCars];
        for (int c = 0; c < kCars; ++c) at[c] = g_Cars[c].GetFirstPos();
        for (bool any = true; any;) {
            any = false;
            for (const CDataSet*& s : at) {
                if (!s) continue;
                any = true;
                steps.push_back({s->pos.x, s->pos.y, s->pos.z, s->phi.z});
                s = s->next;
            }
        }
        for (const auto& s : steps) {
            out.push_back(project(float(s[0]), float(s[1]), float(s[2])));
            const double cz = std::cos(s[3]), sz = std::sin(s[3]);
            for (const auto& w : wheels)
                out.push_back(project(float(s[0] + cz * w[0] - sz * w[1]), float(s[1] + sz * w[0] + cz * w[1]), 0.02f));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = double(out.size());
}
BENCHMARK(WholeFramePlainLoop)->Unit(benchmark::kMillisecond);

// The user's case: the same whole frame drawn by the OpenGL drawing device
// into the window's 1280 x 1024 swap chain and handed to the window, as the
// 3D window shows it. Goal: the frame at most 3x the anchor below.
void WholeFrameOnOpenGL(benchmark::State& state)
{
    Site& site = TheSite();
    FrameEngine engine(site.plan.refresh, BenchDevice::OpenGL);
    if (!engine.ready) {
        state.SkipWithError("no OpenGL 4.5 device");
        return;
    }
    engine.Frame(); // buffers, meshes and programs made once
    for (auto _ : state) engine.Frame();
    engine.canvas.digestNext = true;
    engine.Frame();
    state.counters["draws/frame"] = double(g_pRenderSystem->m_nBatches); // counted anew by each scene
    state.counters["poses"] = double(engine.poses.size());
    state.counters["pixels"] = double(engine.canvas.shown);
    state.counters["pictures"] = double(engine.canvas.pictures);
    state.counters["digest"] = double(engine.canvas.digest);
    // The counter shows six digits; the label every one of them.
    state.SetLabel("digest " + std::to_string(engine.canvas.digest));
}
BENCHMARK(WholeFrameOnOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// Its anchor: the plain loop's vertices, already projected, drawn as one
// list of lines by the same device into the same swap chain and handed to
// the window: what any frame of this content costs on this device.
void PlainLinesOnOpenGL(benchmark::State& state)
{
    Site& site = TheSite();
    FrameEngine engine(site.plan.refresh, BenchDevice::OpenGL);
    if (!engine.ready) {
        state.SkipWithError("no OpenGL 4.5 device");
        return;
    }
    struct Vertex {
        float x, y, z;
        uint32_t c;
    };
    std::vector<Vertex> lines;
    for (const auto& e : SceneDrawing().GetEntities())
        if (const auto* line = dynamic_cast<const Zeichna::CDxfLine*>(e.get()))
            for (int i = 0; i + 1 < line->GetNumPoints(); ++i)
                for (const int k : {i, i + 1}) {
                    const Tensa::Vector3f p = line->GetPoint(size_t(k));
                    lines.push_back({p.x / 600.0f, p.y / 600.0f, 0.5f, 0xFF000000u});
                }
    for (int c = 0; c < kCars; ++c)
        for (const CDataSet* s = g_Cars[c].GetFirstPos(); s && s->next; s = s->next) {
            lines.push_back({float(s->pos.x) / 600.0f, float(s->pos.y) / 600.0f, 0.5f, 0xFF202020u});
            lines.push_back({float(s->next->pos.x) / 600.0f, float(s->next->pos.y) / 600.0f, 0.5f, 0xFF202020u});
        }
    IDirect3DDevice9* device = g_pD3DDevice;
    const D3DXMATRIX identity = Identity();
    const auto frame = [&] {
        device->SetRenderTarget(0, engine.window->GetRenderSurface());
        device->SetDepthStencilSurface(engine.window->GetDepthStencilSurface());
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFFu, 1.0f, 0);
        device->BeginScene();
        for (const D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            device->SetTransform(t, &identity);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_LINELIST, UINT(lines.size() / 2), lines.data(), sizeof(Vertex));
        device->EndScene();
        engine.window->Present();
    };
    frame();
    for (auto _ : state) frame();
    state.counters["vertices"] = double(lines.size());
    state.counters["pixels"] = double(engine.canvas.shown);
}
BENCHMARK(PlainLinesOnOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
