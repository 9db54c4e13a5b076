// The multibody system and the rollover ellipsoids in the 3D view: scene
// nodes on the recording device once the meshes exist, and the lines and
// ellipsoid surfaces into a counting drawing context, each beside a plain
// loop over the same data.
#include "BenchCars.h"

#include "BenchEngine.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/MessageService.h"
#include "program/model/multibody/MBSystem.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/Pass.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "zeichna/document/GeometryHelpers.h"
#include "zeichna/render/RecordingDrawContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

using Tensa::Vector3d;

// The recording context that only counts what the drawings give it, so that
// the figures are the drawings' own.
class CountingContext : public Zeichna::RecordingDrawContext {
public:
    using RecordingDrawContext::DrawLine;
    using RecordingDrawContext::DrawTriangles;
    void SetPen(const Zeichna::PenStyle&) override { ++count; }
    void SetBrush(const Zeichna::BrushStyle&) override { ++count; }
    void DrawLine(const Vector3d&, const Vector3d&) override { ++count; }
    void DrawTriangles(size_t n, const Tensa::Vector3f* p, size_t, const Tensa::Vector3f*, size_t, int) override
    {
        count += n;
        sum += p[n * 3 - 1].z;
    }
    size_t count = 0;
    float sum = 0;
};

// The multibody meshes go before the engine that holds them.
struct Engine : BenchEngine {
    ~Engine()
    {
        if (dx::ResourceGroup* g = groups ? groups->FindGroup(dx::NameKey("$MBDef")) : nullptr) g->Clear();
    }
};

// Sixteen spheres in a row joined end to end, each with 200 stored states.
void BuildChain(CMBSystem& s)
{
    for (int i = 0; i < 16; ++i) {
        CMultiBodyElement& b = *s.AddBody();
        b.Index = i;
        b.SetShape(0.1, 0.1, 0.1, 2);
        b.SetInitPos({0.2 * i, 0, 1});
        for (int k = 0; k < 200; ++k) {
            CMBBodyState st;
            b.GetCurrentState(st);
            st.m_dTime = 0.01 * k;
            st.m_Pos = {0.2 * i, 0.001 * k, 1};
            st.m_nContact = k % 2;
            b.m_History.push_back(st);
        }
    }
    for (int i = 0; i + 1 < 16; ++i) {
        CMBJoint& j = *s.AddJoint();
        j.m_nBody1 = i;
        j.m_nBody2 = i + 1;
        j.m_pBody1 = &s.Body(size_t(i));
        j.m_pBody2 = &s.Body(size_t(i + 1));
        j.JointPos1 = {0.1, 0, 0};
        j.JointPos2 = {-0.1, 0, 0};
    }
}

// One frame of the chain: its nodes under a fresh parent and its lines.
void ChainFrame(benchmark::State& state)
{
    Engine engine;
    if (!engine.ready) {
        state.SkipWithError("no device");
        return;
    }
    CMBSystem s;
    BuildChain(s);
    CountingContext dc;
    {
        util::ref_ptr<dx::SceneNode> warm(new dx::SceneNode);
        const double t0 = 0;
        s.CreateDXEntities(warm.get(), &t0); // builds the meshes once
    }
    const size_t meshCount = engine.meshes->GetCount();
    double t = 0;
    for (auto _ : state) {
        util::ref_ptr<dx::SceneNode> parent(new dx::SceneNode);
        t = t < 1.9 ? t + 0.013 : 0;
        s.CreateDXEntities(parent.get(), &t);
        s.DXDraw(dc, t);
        benchmark::DoNotOptimize(parent->GetChildCount());
    }
    if (engine.meshes->GetCount() != meshCount) state.SkipWithError("a mesh was built again");
}
BENCHMARK(ChainFrame)->Unit(benchmark::kMicrosecond);

// The same states and matrices in a plain loop, without the scene.
void ChainFramePlainLoop(benchmark::State& state)
{
    CMBSystem s;
    BuildChain(s);
    double t = 0;
    for (auto _ : state) {
        t = t < 1.9 ? t + 0.013 : 0;
        double sum = 0;
        for (size_t i = 0; i < s.BodyCount(); ++i) {
            CMBBodyState st;
            Tensa::Matrix3d r;
            s.Body(i).GetStateAtTime(t, st, &r);
            sum += r(0, 0) + st.m_Pos.x;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(ChainFramePlainLoop)->Unit(benchmark::kMicrosecond);

// The automatic sets of 32 vehicles drawn in one frame.
void RolloverFrame(benchmark::State& state)
{
    for (int c = 0; c < 32; ++c) {
        CCar& car = bench_cars::MakeCar(c, 10.0, 4.0 * c, false, 0.0, 0.0);
        car.m_Rollover.CreateEllipsoids();
        car.m_Rollover.UpdateEllipsoids(&car);
    }
    CountingContext dc;
    for (auto _ : state) {
        for (int c = 0; c < 32; ++c) g_Cars[c].m_Rollover.Draw(dc);
        benchmark::DoNotOptimize(dc.count);
    }
    size_t ellipsoids = 0;
    for (int c = 0; c < 32; ++c) ellipsoids += g_Cars[c].m_Rollover.GetCount();
    state.counters["ellipsoids"] = double(ellipsoids);
}
BENCHMARK(RolloverFrame)->Unit(benchmark::kMicrosecond);

// The surface points of the same ellipsoids in a plain loop.
void RolloverFramePlainLoop(benchmark::State& state)
{
    for (int c = 0; c < 32; ++c) {
        CCar& car = bench_cars::MakeCar(c, 10.0, 4.0 * c, false, 0.0, 0.0);
        car.m_Rollover.CreateEllipsoids();
    }
    for (auto _ : state) {
        float sum = 0;
        for (int c = 0; c < 32; ++c)
            for (size_t e = 0; e < g_Cars[c].m_Rollover.GetCount(); ++e) {
                const CROEllipsoid& el = g_Cars[c].m_Rollover.GetAt(e);
                for (int i = 0; i <= 5; ++i)
                    for (int j = 0; j <= 5; ++j) {
                        Tensa::Vector3f p, n;
                        CalcEllPoint(i * M_PI / 10, j * M_PI / 10, el.m_dN, p);
                        CalcEllNormal(i * M_PI / 10, j * M_PI / 10, el.m_dN, n);
                        sum += p.x + n.y;
                    }
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(RolloverFramePlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
