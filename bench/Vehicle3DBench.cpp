// Vehicles in 3D: the mesh of a body drawing of 16,400 solids, one frame's
// placement of 32 vehicles with models on the recording device, and the VRML
// export of a model of 100,000 triangles, each beside a plain loop over the
// same data. The files live in the temporary folder.
#include "BenchEngine.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/fw/CodePage.h"
#include "platform/fw/MessageService.h"
#include "program/scene/AdapterList.h"
#include "program/scene/Direct3DGlobals.h"
#include "program/scene/HardwareBuffer.h"
#include "program/scene/MaterialManager.h"
#include "program/scene/MeshManager.h"
#include "program/scene/RenderSystem.h"
#include "program/scene/ResourceGroup.h"
#include "program/scene/SceneNode.h"
#include "program/scene/TextureManager.h"
#include "program/model/vehicle/Car.h"
#include "program/model/vehicle/Car3DModel.h"
#include "program/model/vehicle/CarMeshes.h"
#include "program/model/vehicle/DXCarParams.h"
#include "zeichna/document/DxfDraw.h"
#include "zeichna/entities/DxfSolid.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr int kTriangles = 100000;

// Built on the first call and never deleted, so the reference stays valid until the process ends.
// Both export benchmarks read this one model, which makes their byte rates comparable.
C3DCarModel& Model()
{
    static C3DCarModel* model = [] {
        auto* m = new C3DCarModel;
        // Three vertices of its own for each triangle, 300,000 in all, with nothing shared between
        // neighbours. The export loop below depends on this when it derives indices from the
        // triangle number.
        m->m_BodyVertices.resize(size_t(kTriangles) * 3);
        for (size_t i = 0; i < m->m_BodyVertices.size(); ++i) {
            const float a = float(i) * 0.001f;
            // The points run around an ellipse with half axes 2.25 and 0.9 while the height swings
            // between 0.25 and 1.25. The normal (cos a, sin a, 0) has unit length, and the first
            // texture coordinate stays between 0 and 1.
            m->m_BodyVertices[i] = {2.25f * std::cos(a),
                                    0.9f * std::sin(a),
                                    0.75f + 0.5f * std::sin(3 * a),
                                    std::cos(a),
                                    std::sin(a),
                                    0.0f,
                                    0.5f + 0.5f * std::cos(a),
                                    0.5f};
        }
        // The count has to agree with the vertex array, which holds three entries per triangle.
        m->m_nBodyTriangles = kTriangles;
        m->m_nBodyOpaque = kTriangles;
        return m;
    }();
    return *model;
}

// The process id keeps two runs at the same time from writing to one file, and the prefix keeps
// the benchmarks of one run apart.
std::filesystem::path Target(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()) + ".wrl");
}

void BM_ExportVrml(benchmark::State& state)
{
    const C3DCarModel& model = Model();
    const std::filesystem::path file = Target("vehicle3d-");
    const std::wstring path = fw::FromUtf8(file.string());
    for (auto _ : state) benchmark::DoNotOptimize(model.Export(path));
    // The size is read once after the loop and multiplied by the passes, as each pass exports the
    // same model to the same path. It must come before the removal, because this form of file_size
    // throws when the file is gone.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
BENCHMARK(BM_ExportVrml)->Unit(benchmark::kMillisecond);

// The same numbers through snprintf into one buffer, written in one go.
void BM_PlainLoop(benchmark::State& state)
{
    const C3DCarModel& model = Model();
    const std::filesystem::path file = Target("vehicle3d-plain-");
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        char line[96];
        for (int t = 0; t < kTriangles; ++t) {
            // Each triangle lists its corners backwards and closes with -1, the end mark of a VRML
            // face: t = 1 gives "5, 4, 3, -1". The returned length is used for the append, so
            // every line has to fit the 96 characters; with this model's small coordinates they
            // do.
            const int n = std::snprintf(line, sizeof line, "      %d, %d, %d, -1,\r\n", 3 * t + 2, 3 * t + 1, 3 * t);
            out.append(line, size_t(n));
        }
        for (const ModelVertex& v : model.m_BodyVertices) {
            int n = std::snprintf(line, sizeof line, "        %f %f %f,\r\n", v.x, v.y, v.z);
            out.append(line, size_t(n));
            n = std::snprintf(line, sizeof line, "        %f %f %f,\r\n", v.nx, v.ny, v.nz);
            out.append(line, size_t(n));
            n = std::snprintf(line, sizeof line, "        %f %f,\r\n", v.u, v.v);
            out.append(line, size_t(n));
        }
        // Binary mode keeps the CR LF pairs as they were formatted.
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f) {
            std::fwrite(out.data(), 1, out.size(), f);
            std::fclose(f);
        }
        bytes = out.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    std::filesystem::remove(file);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

// The vehicles' meshes go before the engine that holds them.
struct Engine : BenchEngine {
    // A derived destructor runs before that of its base, so the meshes are released while
    // BenchEngine still exists.
    ~Engine() { ReleaseAllCarMeshes(); }
};

// 16,400 solids in a grid, each a quad of its own.
Zeichna::CDxfDraw& BodyDrawing()
{
    static Zeichna::CDxfDraw* drawing = [] {
        auto* d = new Zeichna::CDxfDraw;
        for (int i = 0; i < 16400; ++i) {
            // 164 columns by 100 rows. Solid 165 is in column 1 of row 1, at x = 0.03 and y =
            // 0.02.
            const float x = float(i % 164) * 0.03f, y = float(i / 164) * 0.02f;
            // The corners go round the quad in order, and the far edge is raised by 0.1, so every
            // solid is tilted. Neighbours touch but repeat their corner points.
            const Tensa::Vector3f corners[4] = {
                {x, y, 0}, {x + 0.03f, y, 0}, {x + 0.03f, y + 0.02f, 0.1f}, {x, y + 0.02f, 0.1f}};
            // The first value cycles through seven steps from 0 to 0xC0C0C0 and the later one
            // through five, so a pair of them recurs after 35 solids.
            d->AppendToSolidP3D(corners, uint32_t(i % 7) * 0x202020u, 0, uint16_t(i % 5), nullptr, nullptr);
        }
        return d;
    }();
    return *drawing;
}

void BM_BodyMesh(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the car and the meshes made in the loop.
    Engine engine;
    CCar car;
    car.m_strObjectName = "bench";
    const Zeichna::CDxfDraw& drawing = BodyDrawing();
    for (auto _ : state) {
        util::ref_ptr<dx::Mesh> mesh = car.CreateMeshFromDxfDraw(drawing, true);
        benchmark::DoNotOptimize(mesh.get());
    }
}
BENCHMARK(BM_BodyMesh)->Unit(benchmark::kMillisecond);

// The same corners copied into one vertex array with two triangles a solid.
void BM_BodyMeshPlainLoop(benchmark::State& state)
{
    const Zeichna::CDxfDraw& drawing = BodyDrawing();
    for (auto _ : state) {
        std::vector<float> vertices;
        std::vector<uint32_t> indices;
        for (const auto& e : drawing.GetEntities()) {
            // The cast is unchecked and holds because BodyDrawing appends nothing but solids.
            const auto* solid = static_cast<const Zeichna::CDxfSolid*>(e.get());
            // A vertex is six floats, so this is the index of the solid's first corner. It has to
            // be taken before the corners are appended: for the second solid, 24 / 6 = 4.
            const uint32_t q = uint32_t(vertices.size() / 6);
            for (int k = 0; k < 4; ++k) {
                const Tensa::Vector3f& p = solid->GetPoints()[k];
                vertices.insert(vertices.end(), {p.x, p.y, p.z, 0, 0, 1});
            }
            // Both triangles share the diagonal from q to q + 2 and turn the same way. The second
            // solid gives 4, 5, 6 and 7, 4, 6.
            indices.insert(indices.end(), {q, q + 1, q + 2, q + 3, q, q + 2});
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_BodyMeshPlainLoop)->Unit(benchmark::kMillisecond);

// A W61 model of 2,000 triangles, as a file for the model to load.
std::filesystem::path W61File()
{
    const std::filesystem::path file = Target("vehicle3d-model-").replace_extension(".w61");
    std::ofstream out(file, std::ios::binary);
    const int corners = 1200, triangles = 2000;
    out << "V62CAR\n" << corners << " " << triangles << " " << triangles - 100 << "\n0.5 0.5 0.25\n--\n";
    for (int i = 0; i < corners; ++i)
        out << std::sin(i * 0.1) << " " << (i % 20) * 0.07 << " " << std::cos(i * 0.1) * 2 << "\n";
    out << "--\n";
    for (int i = 0; i < corners; ++i) out << "0 1 0\n";
    out << "--\n";
    // The modulo wraps the indices, so 2,000 triangles make do with 1,200 corners and no index
    // reaches 1,200: triangle 1199 uses 1199, 0 and 1.
    for (int t = 0; t < triangles; ++t)
        out << t % corners << " " << (t + 1) % corners << " " << (t + 2) % corners << " 0 0 0 0 0 0\n";
    // The stream is closed as the function returns, so the file is complete before a caller loads
    // it.
    return file;
}

// One frame: 32 vehicles, each a fitted copy of its model and four wheels.
void BM_PlaceModels(benchmark::State& state)
{
    // Declared before the cars and models, which are therefore destroyed while the engine is still
    // there.
    Engine engine;
    const std::filesystem::path file = W61File();
    std::vector<std::unique_ptr<C3DCarModel>> models;
    std::vector<std::unique_ptr<CCar>> cars;
    for (int v = 0; v < 32; ++v) {
        cars.push_back(std::make_unique<CCar>());
        CCar& car = *cars.back();
        car.m_nWheels = 4;
        car.m_dLength = 4.5;
        car.m_dWidth = 1.8;
        car.m_dHeight = 1.5;
        car.m_dFrontOverhang = 0.9;
        for (int w = 0; w < 4; ++w) car.m_dWheelX[w] = w < 2 ? 1.35 : -1.35;
        // The dimensions and wheel positions are filled in first, because the car is the only
        // input to this call.
        C3DCarModel::SetBoxFromCar(car);
        models.push_back(std::make_unique<C3DCarModel>());
        models.back()->Load(car, fw::FromUtf8(file.string()));
    }
    DXCarParams pose;
    D3DXMATRIX world, wheel;
    D3DXMatrixTranslation(&world, 10, 5, 0);
    D3DXMatrixTranslation(&wheel, 1.35f, 0.8f, 0.3f);
    int32_t placed = 0;
    for (auto _ : state) {
        // A new root for each pass starts with no children, so the node count is that of one frame
        // and does not grow with the iterations. Making and dropping the scene is part of the
        // measured time.
        util::ref_ptr<dx::SceneNode> scene(new dx::SceneNode);
        for (int v = 0; v < 32; ++v) {
            models[size_t(v)]->AddToScene(*cars[size_t(v)], &pose, world, scene.get());
            for (int w = 0; w < 4; ++w) models[size_t(v)]->AddWheelToScene(w, wheel, scene.get());
        }
        placed = scene->GetChildCount();
    }
    state.counters["nodes"] = double(placed);
    models.clear();
    std::filesystem::remove(file);
}
BENCHMARK(BM_PlaceModels)->Unit(benchmark::kMicrosecond);

// The same number of nodes made and matrices set, without cloning.
void BM_PlaceModelsPlainLoop(benchmark::State& state)
{
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 10, 5, 0);
    for (auto _ : state) {
        util::ref_ptr<dx::SceneNode> scene(new dx::SceneNode);
        // 160 nodes: a body and four wheels for each of the 32 vehicles.
        for (int n = 0; n < 32 * 5; ++n) {
            util::ref_ptr<dx::SceneNode> node(new dx::SceneNode);
            node->SetLocalMatrix(world);
            scene->AddChild(node.get());
        }
        benchmark::DoNotOptimize(scene->GetChildCount());
    }
}
BENCHMARK(BM_PlaceModelsPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
