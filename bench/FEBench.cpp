// The finite-element library: reading a model file of 1,000,000 nodes and
// 1,000,000 elements, beside a plain loop that only converts its numbers; and
// one output interval (ten automatic steps) of a 100,000-element model on 1
// and 4 threads, beside a plain loop over the same edge springs. The model
// window's work on the document: painting 100,000 elements, a rubber band over
// 1,000,000 nodes and the tree of 100,000 nodes and elements, each beside a
// plain loop over the same data.
// And the model document: the project file's model chunk of the 1,000,000-node model
// written and read, beside plain copies of the same arrays; a 100,000-element
// model with results drawn into the plan view's context, beside a plain loop
// that fills the same quadrilaterals.
#include "platform/elastra/ModelSmp.h"
#include "platform/elastra/ResultsData.h"
#include "platform/elastra/SubChunk.h"
#include "platform/fw/CodePage.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/RasterDevice.h"
#include "program/model/coupling/FEData.h"
#include "zeichna/document/ColorHelpers.h"
#include "zeichna/render/DrawContextGDI.h"
#include "zeichna/render/fRect.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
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
    model.PrepareModel();
    // An end far enough for every iteration and near enough for a run of bounded length.
    model.GetControlset().m_dOutputInterval = 10 * model.GetAutoTimeStep();
    model.GetControlset().m_dEndTime = 1e6 * model.GetControlset().m_dOutputInterval;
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
                    const double dx = x[3 * b] - x[3 * a], dy = x[3 * b + 1] - x[3 * a + 1],
                                 dz = x[3 * b + 2] - x[3 * a + 2];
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

// Every quad of the grid: each node belongs to an element, as a loadable model needs.
constexpr size_t AllQuads(int side)
{
    return static_cast<size_t>(side - 1) * static_cast<size_t>(side - 1);
}

// A document holding the sheet, loaded through its model file as the window finds it.
struct SheetDocument {
    std::filesystem::path file;
    CFEData doc;
    SheetDocument(int side, size_t elements, bool quads)
    {
        file = std::filesystem::temp_directory_path() / ("febench-doc-" + std::to_string(getpid()) + ".in");
        Sheet(side, elements, quads)->SaveModel(file.string());
        doc.LoadModel(file.wstring());
        if (!doc.Model()) std::abort();
    }
    ~SheetDocument()
    {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    run::ModelSmp& Model() { return *doc.Model(); }
};

constexpr int kW = 1280, kH = 1024;
// The sheet of 318 x 318 nodes 10 mm apart (100,489 quads) fitted into the window.
const Zeichna::fRect kSheetView(-20, 3200, 3200, -20);

// Every tenth node and element selected, the bottom row clamped, the top loaded.
void SelectSome(run::ModelSmp& m)
{
    for (size_t i = 0; i < m.GetNodeList().size(); i += 10) m.GetNodeList()[i].m_bSelected = true;
    for (size_t i = 0; i < m.GetElementList().size(); i += 10) m.GetElementList()[i].m_bSelected = true;
}

// One paint of the model window, the flags as argument (1 nodes, 31 everything).
void PaintWindow(benchmark::State& state)
{
    SheetDocument sheet(318, AllQuads(318), true);
    SelectSome(sheet.Model());
    const unsigned flags = static_cast<unsigned>(state.range(0));
    CDC cdc(std::make_unique<gdi::RasterDevice>(kW, kH));
    Zeichna::DrawContextGDI dc;
    dc.SetMapping(kSheetView, RECT{0, 0, kW, kH}, 0);
    const RECT all{0, 0, kW, kH};
    for (auto _ : state) {
        cdc.FillSolidRect(all, gdi::RGB(255, 255, 255));
        dc.BeginDraw(&cdc);
        sheet.doc.DrawElements(dc, flags);
        sheet.doc.DrawConstraintNames(dc, flags);
        sheet.doc.DrawLoadNames(dc, flags);
        sheet.doc.DrawNodes(dc, flags);
        dc.EndDraw();
    }
    state.counters["elements"] = static_cast<double>(sheet.Model().GetElementList().size());
}
BENCHMARK(PaintWindow)->Arg(1)->Arg(31)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same outlines and markers straight onto the device: pixel points once
// per paint, outlines as polylines, markers as small rectangles, ids as text.
void PlainPaintLoop(benchmark::State& state)
{
    SheetDocument sheet(318, AllQuads(318), true);
    SelectSome(sheet.Model());
    const bool texts = state.range(0) == 31;
    const auto& nodes = sheet.Model().GetNodeList();
    const auto& elements = sheet.Model().GetElementList();
    gdi::RasterDevice dev(kW, kH);
    const double sx = kW / (kSheetView.right - kSheetView.left), sy = kH / (kSheetView.top - kSheetView.bottom);
    std::vector<POINT> at(nodes.size());
    for (auto _ : state) {
        dev.PatBlt(0, 0, kW, kH, gdi::WHITENESS);
        for (size_t i = 0; i < nodes.size(); ++i)
            at[i] = POINT{static_cast<int32_t>((nodes[i].m_Pos.x - kSheetView.left) * sx),
                          static_cast<int32_t>((kSheetView.top - nodes[i].m_Pos.y) * sy)};
        dev.SelectObject(gdi::GetStockObject(gdi::BLACK_PEN));
        for (const run::Element& e : elements) {
            POINT p[5];
            // Node ids are their index plus one in the sheet.
            for (int k = 0; k < e.m_nNodeCount; ++k) p[k] = at[static_cast<size_t>(e.m_Nodes[k] - 1)];
            p[e.m_nNodeCount] = p[0];
            dev.Polyline(p, e.m_nNodeCount + 1);
        }
        wchar_t text[16];
        for (size_t i = 0; i < nodes.size(); ++i) {
            dev.Rectangle(at[i].x - 1, at[i].y - 1, at[i].x + 2, at[i].y + 2);
            if (texts) dev.TextOutW(at[i].x, at[i].y, text, std::swprintf(text, 16, L"%d", nodes[i].m_nId));
        }
        benchmark::DoNotOptimize(dev.Target());
    }
}
BENCHMARK(PlainPaintLoop)->Arg(1)->Arg(31)->Unit(benchmark::kMillisecond)->UseRealTime();

// A view turned about all three axes.
FERotation TurnedView()
{
    const double a = 0.3, b = -0.4, c = 0.5;
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
                 sc = std::sin(c);
    return {{{cb * cc, sa * sb * cc - ca * sc, ca * sb * cc + sa * sc},
             {cb * sc, sa * sb * sc + ca * cc, ca * sb * sc - sa * cc},
             {-sb, sa * cb, ca * cb}}};
}

// A rubber band over a sheet of 1,000,000 nodes.
void RubberBand(benchmark::State& state)
{
    SheetDocument sheet(1000, AllQuads(1000), true);
    const FERotation r = TurnedView();
    const Zeichna::fRect band(0, 5000, 5000, 0);
    for (auto _ : state) {
        sheet.doc.SelectNodesInRect(band, r);
        benchmark::DoNotOptimize(sheet.Model().GetNodeList().data());
    }
    state.counters["nodes"] = static_cast<double>(sheet.Model().GetNodeList().size());
}
BENCHMARK(RubberBand)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same turn and test over plain arrays of positions and flags.
void PlainRubberBandLoop(benchmark::State& state)
{
    const auto m = Sheet(1000, AllQuads(1000), true);
    const auto& nodes = m->GetNodeList();
    std::vector<double> x(3 * nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        x[3 * i] = nodes[i].m_Pos.x;
        x[3 * i + 1] = nodes[i].m_Pos.y;
        x[3 * i + 2] = nodes[i].m_Pos.z;
    }
    std::vector<uint8_t> selected(nodes.size());
    const FERotation r = TurnedView();
    for (auto _ : state) {
        for (size_t i = 0; i < selected.size(); ++i) {
            const double* p = &x[3 * i];
            const double u = r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2];
            const double v = r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2];
            if (u >= 0 && u <= 5000 && v >= 0 && v <= 5000) selected[i] = 1;
        }
        benchmark::DoNotOptimize(selected.data());
    }
}
BENCHMARK(PlainRubberBandLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The object tree of 101,124 nodes and 100,489 elements, without a window.
void FillObjectTree(benchmark::State& state)
{
    SheetDocument sheet(318, AllQuads(318), true);
    for (auto _ : state) {
        std::vector<FETreeItem> roots;
        sheet.doc.FillTree(roots);
        benchmark::DoNotOptimize(roots.data());
    }
    state.counters["nodes"] = static_cast<double>(sheet.Model().GetNodeList().size());
    state.counters["elements"] = static_cast<double>(sheet.Model().GetElementList().size());
}
BENCHMARK(FillObjectTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same texts and tags into two plain vectors.
void PlainTreeLoop(benchmark::State& state)
{
    const auto m = Sheet(318, AllQuads(318), true);
    for (auto _ : state) {
        std::vector<std::pair<std::wstring, uint32_t>> nodes, elements;
        nodes.reserve(m->GetNodeList().size());
        elements.reserve(m->GetElementList().size());
        wchar_t text[32];
        uint32_t i = 0;
        for (const run::Node& n : m->GetNodeList()) {
            std::swprintf(text, 32, L"Node ID=%d", n.m_nId);
            nodes.emplace_back(text, FETag(kFENode, i++));
        }
        i = 0;
        for (const run::Element& e : m->GetElementList()) {
            std::swprintf(text, 32, L"%s ID=%d", e.m_nNodeCount == 4 ? L"Quad" : L"Tria", e.m_nId);
            elements.emplace_back(text, FETag(kFEElement, i++));
        }
        benchmark::DoNotOptimize(nodes.data());
        benchmark::DoNotOptimize(elements.data());
    }
}
BENCHMARK(PlainTreeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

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
            std::memcpy(out.data() + nodeBytes, elements.data(),
                        std::min(n - nodeBytes, elements.size() * sizeof(run::Element)));
        std::memcpy(back.data(), out.data(), n);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
}
BENCHMARK(PlainChunkCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int32_t kPlanW = 1920, kPlanH = 1080;

// A 100,000-quad sheet of 3.16 m with two stored result steps, and a full-screen plan view's context on it.
struct DrawScene {
    std::string path;
    CFEData doc;
    CDC cdc{std::make_unique<gdi::RasterDevice>(kPlanW, kPlanH)};
    Zeichna::DrawContextGDI dc;

    DrawScene()
    {
        path = (std::filesystem::temp_directory_path() / ("febench-draw-" + std::to_string(getpid()) + ".in")).string();
        Sheet(317, 100000, true)->SaveModel(path);
        doc.LoadModel(fw::FromUtf8(path));
        doc.StoreStep();
        doc.Model()->Simulate(10 * doc.Model()->GetAutoTimeStep());
        doc.StoreStep();
        dc.SetMapping(Zeichna::fRect(-0.1f, 3.3f, 3.3f, -0.1f), RECT{0, 0, kPlanW, kPlanH}, 0);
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
            scene.dc.SetBrush(
                Zeichna::BrushStyle{0, 0, static_cast<uint32_t>(GetFalseColor(static_cast<double>(q) / n))});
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
