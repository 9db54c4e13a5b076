// The finite-element library: reading a model file of 1,000,000 nodes and
// 1,000,000 elements, beside a plain loop that only converts its numbers; and
// one output interval (ten automatic steps) of a 100,000-element model on 1
// and 4 threads, beside a plain loop over the same edge springs.
#include "platform/elastra/ModelSmp.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// A flat sheet of side x side nodes 10 mm apart; `elements` triangles or every quad of the grid.
std::unique_ptr<run::ModelSmp> Sheet(int side, size_t elements, bool quads)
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
        Sheet(1000, 1000000, false)->SaveModel(p.string());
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

struct RemoveBigFile {
    ~RemoveBigFile()
    {
        std::error_code ec;
        if (!g_bigFile.empty()) std::filesystem::remove(g_bigFile, ec);
    }
} g_removeBigFile;

} // namespace
