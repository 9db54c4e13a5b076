// The finite-element library: reading a model file of 1,000,000 nodes and
// 1,000,000 elements, beside a plain loop that only converts its numbers; and
// one output interval (ten automatic steps) of a 100,000-element model on 1
// and 4 threads, beside a plain loop over the same edge springs. The model
// document: the project file's model chunk of the 1,000,000-node model
// written and read, beside plain copies of the same arrays; a 100,000-element
// model with results drawn into the plan view's context, beside a plain loop
// that fills the same quadrilaterals.
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "platform/elastra/SubChunk.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/RasterDevice.h"
#include "program/coupling/FEData.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/render/DrawContextGDI.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A flat sheet of side x side nodes 10 mm apart; `elements` triangles or every quad of the grid;
// an added mass on every node lets the nodes no element reaches run too.
std::unique_ptr<run::ModelSmp> Sheet(int side, size_t elements, bool quads, double nodeMass = 0)
{
    auto m = std::make_unique<run::ModelSmp>(1, "");
    auto steel = std::make_unique<run::Material>();
    steel->m_strName = "Steel";
    m->AddMaterial(std::move(steel));
    auto clamp = std::make_unique<run::Constraint>();
    m->AddConstraint(std::move(clamp));
    auto push = std::make_unique<run::Load>();
    push->m_Force = {0, 0, -0.01};
    m->AddLoad(std::move(push));
    m->GetPartList().push_back({"Sheet", 0x4080FF});
    auto& nodes = m->GetNodeList();
    nodes.reserve(static_cast<size_t>(side) * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            run::Node n;
            n.m_nId = j * side + i + 1;
            n.m_Pos = {10.0 * i, 10.0 * j, 0};
            n.m_dMass = nodeMass;
            n.m_nConstraint = j == 0 ? 0 : -1;
            n.m_nLoad = j == side - 1 ? 0 : -1;
            nodes.push_back(n);
        }
    auto& els = m->GetElementList();
    els.reserve(elements);
    for (int j = 0; j + 1 < side && els.size() < elements; ++j)
        for (int i = 0; i + 1 < side && els.size() < elements; ++i) {
            const int a = j * side + i + 1, b = a + 1, c = a + side + 1, d = a + side;
            run::Element e;
            e.m_dThickness = 1;
            if (quads) {
                e.m_nId = static_cast<int>(els.size()) + 1;
                e.m_nNodeCount = 4;
                e.m_Nodes = {a, b, c, d};
                els.push_back(e);
                continue;
            }
            e.m_nNodeCount = 3;
            e.m_nId = static_cast<int>(els.size()) + 1;
            e.m_Nodes = {a, b, c, 0};
            els.push_back(e);
            if (els.size() == elements) break;
            e.m_nId = static_cast<int>(els.size()) + 1;
            e.m_Nodes = {a, c, d, 0};
            els.push_back(e);
        }
    return m;
}

// Written on first use, removed at exit.
std::string g_bigFile;

const std::string& BigModelFile()
{
    if (g_bigFile.empty()) {
        const auto p = std::filesystem::temp_directory_path() / ("febench-" + std::to_string(getpid()) + ".in");
        Sheet(1000, 1000000, false, 0.001)->SaveModel(p.string());
        g_bigFile = p.string();
    }
    return g_bigFile;
}

void ReadModelFile(benchmark::State& state)
{
    const std::string& path = BigModelFile();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        run::ModelSmp model(1, "");
        model.ReadModel(path);
        benchmark::DoNotOptimize(model.GetElementList().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(ReadModelFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// Only the file read and the number conversion, no checks and no objects.
void PlainNumberLoop(benchmark::State& state)
{
    const std::string& path = BigModelFile();
    const auto bytes = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = std::move(s).str();
        double sum = 0;
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            double v = 0;
            const auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc()) {
                sum += v;
                p = r.ptr;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(PlainNumberLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// One output interval of ten automatic steps.
void OutputInterval(benchmark::State& state)
{
    const auto sheet = Sheet(317, 100000, true);
    run::ModelSmp model(static_cast<int>(state.range(0)), "");
    model.AppendModel(*sheet);
    model.GetControlset().m_dEndTime = 1e6;
    model.PrepareModel();
    model.GetControlset().m_dOutputInterval = 10 * model.GetAutoTimeStep();
    model.InitSimulation();
    for (auto _ : state) model.Simulate(model.GetControlset().m_dOutputInterval);
    state.counters["elements"] = static_cast<double>(model.GetElementList().size());
}
BENCHMARK(OutputInterval)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same springs in a plain loop: positions, edges and node forces only, ten times.
void PlainSpringLoop(benchmark::State& state)
{
    const auto sheet = Sheet(317, 100000, true);
    const auto& nodes = sheet->GetNodeList();
    std::vector<double> x(3 * nodes.size()), f(3 * nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        x[3 * i] = nodes[i].m_Pos.x;
        x[3 * i + 1] = nodes[i].m_Pos.y;
    }
    std::vector<int> idx;
    for (const auto& e : sheet->GetElementList())
        for (int k = 0; k < 4; ++k) idx.push_back(e.m_Nodes[k] - 1);
    for (auto _ : state)
        for (int step = 0; step < 10; ++step) {
            std::fill(f.begin(), f.end(), 0.0);
            for (size_t e = 0; e < idx.size(); e += 4)
                for (int k = 0; k < 4; ++k) {
                    const int a = idx[e + k], b = idx[e + (k + 1) % 4];
                    const double dx = x[3 * b] - x[3 * a], dy = x[3 * b + 1] - x[3 * a + 1], dz = x[3 * b + 2] - x[3 * a + 2];
                    const double l = std::sqrt(dx * dx + dy * dy + dz * dz);
                    const double s = 105 * (l - 10) / l;
                    f[3 * a] += s * dx;
                    f[3 * a + 1] += s * dy;
                    f[3 * a + 2] += s * dz;
                    f[3 * b] -= s * dx;
                    f[3 * b + 1] -= s * dy;
                    f[3 * b + 2] -= s * dz;
                }
            for (size_t i = 0; i < x.size(); ++i) x[i] += 1e-9 * f[i];
            benchmark::DoNotOptimize(x.data());
        }
}
BENCHMARK(PlainSpringLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The document holding the 1,000,000-node model, loaded once.
CFEData& BigDocument()
{
    static CFEData* doc = [] {
        auto* d = new CFEData;
        d->LoadModel(fw::FromUtf8(BigModelFile()));
        return d;
    }();
    return *doc;
}

void ModelChunkWrite(benchmark::State& state)
{
    CFEData& doc = BigDocument();
    std::vector<uint8_t> body;
    for (auto _ : state) {
        body.clear();
        doc.WriteToProFile(body, 0);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
    state.counters["MB"] = static_cast<double>(body.size()) / 1e6;
}
BENCHMARK(ModelChunkWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reading builds the model and prepares it for its run, as opening a project does.
void ModelChunkRead(benchmark::State& state)
{
    CFEData& doc = BigDocument();
    std::vector<uint8_t> body;
    doc.WriteToProFile(body, 0);
    for (auto _ : state) {
        doc.ReadFromProFile(body.data(), body.size());
        benchmark::DoNotOptimize(doc.Model());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(ModelChunkRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sub-chunks alone handed to the library's readers, without the preparation a read ends with.
void ModelChunkSubChunksOnly(benchmark::State& state)
{
    std::vector<uint8_t> body;
    BigDocument().WriteToProFile(body, 0);
    for (auto _ : state) {
        int32_t nameLength;
        std::memcpy(&nameLength, body.data(), 4);
        run::ModelSmp model(1, "");
        for (size_t pos = 4 + static_cast<size_t>(nameLength); pos + run::kSubChunkHeader <= body.size();) {
            int32_t h[3];
            std::memcpy(h, body.data() + pos, sizeof h);
            const uint8_t* data = body.data() + pos + run::kSubChunkHeader;
            const size_t n = static_cast<size_t>(h[2]) - run::kSubChunkHeader;
            switch (h[0]) {
            case run::kChunkNodes: model.ReadNode(h[1], data, n); break;
            case run::kChunkElements: model.ReadElement(h[1], data, n); break;
            case run::kChunkTrackers: model.ReadTracker(h[1], data, n); break;
            case run::kChunkMaterials: model.ReadMaterial(h[1], data, n); break;
            case run::kChunkConstraints: model.ReadConstraint(h[1], data, n); break;
            case run::kChunkLoads: model.ReadLoad(h[1], data, n); break;
            case run::kChunkControlset: model.ReadControlset(h[1], data, n); break;
            case run::kChunkParts: model.ReadParts(h[1], data, n); break;
            default: break;
            }
            pos += static_cast<size_t>(h[2]);
        }
        benchmark::DoNotOptimize(model.GetElementList().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * body.size()));
}
BENCHMARK(ModelChunkSubChunksOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preparation alone that every read ends with.
void ModelPrepare(benchmark::State& state)
{
    run::ModelSmp& model = *BigDocument().Model();
    for (auto _ : state) {
        model.PrepareModel();
        model.InitSimulation();
    }
}
BENCHMARK(ModelPrepare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The node and element arrays copied out to bytes and back, as much as the chunk holds.
void PlainChunkCopy(benchmark::State& state)
{
    const run::ModelSmp& model = *BigDocument().Model();
    std::vector<uint8_t> body;
    BigDocument().WriteToProFile(body, 0);
    const size_t n = body.size();
    std::vector<uint8_t> out(n), back(n);
    const auto& nodes = model.GetNodeList();
    const auto& elements = model.GetElementList();
    const size_t nodeBytes = nodes.size() * sizeof(run::Node);
    for (auto _ : state) {
        std::memcpy(out.data(), nodes.data(), std::min(n, nodeBytes));
        if (n > nodeBytes)
            std::memcpy(out.data() + nodeBytes, elements.data(), std::min(n - nodeBytes, elements.size() * sizeof(run::Element)));
        std::memcpy(back.data(), out.data(), n);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(PlainChunkCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int32_t kW = 1920, kH = 1080;

// A 100,000-quad sheet of 3.16 m with two stored result steps, and a full-screen plan view's context on it.
struct DrawScene {
    std::string path;
    CFEData doc;
    CDC cdc{std::make_unique<gdi::RasterDevice>(kW, kH)};
    Zeichna::DrawContextGDI dc;

    DrawScene()
    {
        path = (std::filesystem::temp_directory_path() / ("febench-draw-" + std::to_string(getpid()) + ".in")).string();
        Sheet(317, 100000, true)->SaveModel(path);
        doc.LoadModel(fw::FromUtf8(path));
        doc.StoreStep();
        doc.Model()->Simulate(10 * doc.Model()->GetAutoTimeStep());
        doc.StoreStep();
        dc.SetMapping(Zeichna::fRect(-0.1f, 3.3f, 3.3f, -0.1f), RECT{0, 0, kW, kH}, 0);
    }
    ~DrawScene()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

void DrawModelWithResults(benchmark::State& state)
{
    DrawScene scene;
    // Between the two steps stored.
    const double t = 5 * scene.doc.Model()->GetAutoTimeStep() / 1000;
    for (auto _ : state) {
        scene.dc.BeginDraw(&scene.cdc);
        scene.doc.Draw(scene.dc, &t);
        scene.dc.EndDraw();
    }
    state.counters["elements"] = static_cast<double>(scene.doc.Model()->GetElementList().size());
    state.counters["steps"] = static_cast<double>(scene.doc.Results()->StepCount());
}
BENCHMARK(DrawModelWithResults)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same quadrilaterals in metres, each filled with a false colour that changes
// slowly over the sheet as results do, without the model or its results.
void PlainQuadFill(benchmark::State& state)
{
    DrawScene scene;
    const run::ModelSmp& model = *scene.doc.Model();
    const auto index = model.NodeIndexMap();
    std::vector<Tensa::Vector3d> quads;
    for (size_t e = 0; e < model.GetElementList().size(); ++e) {
        run::Vec3 p[4];
        model.ElementPoints(e, p, true, index);
        for (const run::Vec3& v : p) quads.emplace_back(v.x * 0.001, v.y * 0.001, v.z * 0.001);
    }
    const double n = static_cast<double>(quads.size());
    for (auto _ : state) {
        scene.dc.BeginDraw(&scene.cdc);
        for (size_t q = 0; q < quads.size(); q += 4) {
            scene.dc.SetBrush(Zeichna::BrushStyle{0, 0, static_cast<uint32_t>(GetFalseColor(static_cast<double>(q) / n))});
            scene.dc.DrawPolygon(4, &quads[q], 0);
        }
        scene.dc.EndDraw();
    }
}
BENCHMARK(PlainQuadFill)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RemoveBigFile {
    ~RemoveBigFile()
    {
        std::error_code ec;
        if (!g_bigFile.empty()) std::filesystem::remove(g_bigFile, ec);
    }
} g_removeBigFile;

} // namespace
